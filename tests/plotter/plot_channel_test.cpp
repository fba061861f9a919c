// Plot channels: colours, selection over N-D buffers, the conversion table
// and the capture routines.

#include <cmath>

#include "plotter_fixture.h"
#include "test_support.h"

using PlotChannel = PlotterTest;

// Each row converts a single element. For a type, scale or mode that is not supported the
// conversion must return false and leave the output alone, so those rows expect the initial 0.0.
TEST(PlotConversion, EveryRowOfTheTable)
{
    // 6 dB as a linear factor, about 1.995.
    const double g6 = std::pow(10.0, 6.0 / 20.0);
    struct Case
    {
        const char* name;
        int type;
        double raw;   // real value (or real part)
        double im;    // imaginary part of complex values
        int scale;
        int mode;
        double gain;
        double offset;
        bool written;
        double expected;  // double-precision reference
    };
    // In dB modes the gain multiplies the dB value and the offset is added afterwards: -20 dB with
    // gain 2 and offset 1 gives -39. In linear modes the data is first brought to an amplitude:
    // power 4 becomes 2, and -20 dB becomes 0.1. Complex values enter by their magnitude, so 3+4i
    // counts as 5.
    const Case cases[] = {
        {"1.0 linear in dB, 6 dB gain", TOVIX_SAL_TYPE_FLOAT, 1.0, 0, 0, 2, g6, 0.0, true, 0.0},
        {"0.1 linear in dB, 6 dB gain", TOVIX_SAL_TYPE_FLOAT, 0.1, 0, 0, 2, g6, 0.0, true, 20.0 * g6 * -1.0},
        {"0.1 linear in dB mode 3 with offset", TOVIX_SAL_TYPE_FLOAT, 0.1, 0, 0, 3, 1.0, 5.0, true, -15.0},
        {"power 4 in dB", TOVIX_SAL_TYPE_FLOAT, 4.0, 0, 1, 2, 1.0, 0.0, true, 10.0 * std::log10(4.0)},
        {"dB data in dB mode", TOVIX_SAL_TYPE_FLOAT, -20.0, 0, 2, 2, 2.0, 1.0, true, -39.0},
        {"dB/s data in dB mode", TOVIX_SAL_TYPE_FLOAT, -3.0, 0, 3, 3, 1.0, 0.0, true, -3.0},
        {"linear data, linear mode", TOVIX_SAL_TYPE_FLOAT, 0.25, 0, 0, 0, 2.0, 0.5, true, 1.0},
        {"power data, linear mode 1", TOVIX_SAL_TYPE_FLOAT, 4.0, 0, 1, 1, 1.0, 0.0, true, 2.0},
        {"-20 dB in linear mode", TOVIX_SAL_TYPE_FLOAT, -20.0, 0, 2, 0, 1.0, 0.0, true, 0.1},
        {"-20 dB in linear mode, gain and offset", TOVIX_SAL_TYPE_FLOAT, -20.0, 0, 2, 4, g6, 1.0, true, 0.1 * g6 + 1.0},
        {"dB/s in linear mode", TOVIX_SAL_TYPE_FLOAT, 20.0, 0, 3, 0, 1.0, 0.0, true, 10.0},
        {"complex 3+4i linear", TOVIX_SAL_TYPE_COMPLEX, 3.0, 4.0, 0, 0, 1.0, 0.0, true, 5.0},
        {"complex 3+4i in dB", TOVIX_SAL_TYPE_COMPLEX, 3.0, 4.0, 0, 2, 1.0, 0.0, true, 20.0 * std::log10(5.0)},
        {"int", TOVIX_SAL_TYPE_INT, 7.0, 0, 0, 0, 1.0, 0.0, true, 7.0},
        {"double", TOVIX_SAL_TYPE_DOUBLE, 0.125, 0, 0, 0, 1.0, 0.0, true, 0.125},
        {"char", TOVIX_SAL_TYPE_CHAR, 5.0, 0, 0, 0, 1.0, 0.0, true, 5.0},
        {"bool", TOVIX_SAL_TYPE_BOOL, 1.0, 0, 0, 0, 1.0, 0.0, true, 1.0},
        {"short is not converted", TOVIX_SAL_TYPE_SHORT, 3.0, 0, 0, 0, 1.0, 0.0, false, 0.0},
        {"unsigned is not converted", TOVIX_SAL_TYPE_UNSIGNED, 3.0, 0, 0, 0, 1.0, 0.0, false, 0.0},
        {"unknown display mode", TOVIX_SAL_TYPE_FLOAT, 3.0, 0, 0, 5, 1.0, 0.0, false, 0.0},
        {"unknown scale", TOVIX_SAL_TYPE_FLOAT, 3.0, 0, 4, 0, 1.0, 0.0, false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        unsigned char raw[16] = {0};
        // The value is stored in the binary form of its type, because the conversion reads raw
        // memory and goes by the type code alone. The default branch covers the one-byte types,
        // char and bool.
        switch (c.type)
        {
        case TOVIX_SAL_TYPE_FLOAT: *reinterpret_cast<float*>(raw) = static_cast<float>(c.raw); break;
        case TOVIX_SAL_TYPE_COMPLEX:
            reinterpret_cast<float*>(raw)[0] = static_cast<float>(c.raw);
            reinterpret_cast<float*>(raw)[1] = static_cast<float>(c.im);
            break;
        case TOVIX_SAL_TYPE_INT: *reinterpret_cast<int32_t*>(raw) = static_cast<int32_t>(c.raw); break;
        case TOVIX_SAL_TYPE_DOUBLE: *reinterpret_cast<double*>(raw) = c.raw; break;
        case TOVIX_SAL_TYPE_SHORT: *reinterpret_cast<short*>(raw) = static_cast<short>(c.raw); break;
        case TOVIX_SAL_TYPE_UNSIGNED: *reinterpret_cast<unsigned*>(raw) = static_cast<unsigned>(c.raw); break;
        default: raw[0] = static_cast<unsigned char>(c.raw); break;
        }
        double out = 0.0;
        const bool written = tovixPlotConvert(raw, c.type, 1, 1, tovixPlotConversion(c.mode, c.scale, false), c.gain,
                                              c.offset, &out);
        EXPECT_EQ(written, c.written);
        // Logarithms and roots in single precision: 1e-5 relative to the
        // value's size (float epsilon is 1.2e-7, times a factor up to 40).
        EXPECT_NEAR(out, c.expected, 1e-5 * (1.0 + std::fabs(c.expected)));
    }
    // The time plot of power data takes sqrt(x + 1e-15): finite for 0.
    float zero = 0.0f;
    // The start value of -1 would reveal a conversion that wrote nothing. The expected root is
    // about 3.2e-8, well above the tolerance of 1e-9, so a plain 0 would fail too.
    double out = -1.0;
    tovixPlotConvert(&zero, TOVIX_SAL_TYPE_FLOAT, 1, 1, tovixPlotConversion(0, 1, true), 1.0, 0.0, &out);
    EXPECT_NEAR(out, std::sqrt(1e-15), 1e-9);
}

TEST_F(PlotChannel, FreshChannelsTakeTheColourRamp)
{
    TovixPlotterScenario* s = new TovixPlotterScenario("S", nullptr, true, nullptr);
    // Red, green and blue of the three channels a new scenario starts with.
    const int expected[3][3] = {{0, 25, 255}, {0, 102, 169}, {85, 178, 84}};
    for (int c = 0; c < 3; c++)
    {
        const QColor col = s->getChannel(c)->getColor();
        EXPECT_EQ(col.red(), expected[c][0]) << c;
        EXPECT_EQ(col.green(), expected[c][1]) << c;
        EXPECT_EQ(col.blue(), expected[c][2]) << c;
        EXPECT_EQ(col.alpha(), 255);
        EXPECT_EQ(s->getChannel(c)->getSignalIndex(), -1);
        EXPECT_FALSE(s->getChannel(c)->isActive());
    }
    s->addChannel();
    // The fourth channel begins the ramp again with the colour of the first.
    EXPECT_EQ(s->getChannel(3)->getColor(), QColor(0, 25, 255));
    EXPECT_EQ(s->getNumChannels(), 4);
}

TEST_F(PlotChannel, SelectionIsKeptAndClampedAcrossSignals)
{
    // The three signals differ in what matters for the selection: four channels, two channels, and
    // a single dimension.
    float** four = addFloat2D("ppfFour", 4, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    float** two = addFloat2D("ppfTwo", 2, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    float* one = static_cast<float*>(
        add1D("pfOne", TOVIX_SAL_TYPE_FLOAT, 64, TOVIX_SAL_AXIS_SAMPLE, TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_SCALE_LINEAR));
    TovixPlotterScenario* s = new TovixPlotterScenario("S", nullptr, true, nullptr);
    s->addSignal(psMem, four);
    s->addSignal(psMem, two);
    s->addSignal(psMem, one);
    TovixPlotterChannel* ch = s->getChannel(0);
    // Both selections are set to the last valid index, so that a smaller signal forces clamping.
    s->setChannelDimSelection(0, 0, 3);
    s->setChannelDimSelection(0, 1, 63);
    EXPECT_EQ(*ch->getDimSelection(0), 3);
    s->setChannelDimSelection(0, 0, 4);  // beyond the size: ignored
    s->setChannelDimSelection(0, 2, 0);  // no such dimension: ignored
    EXPECT_EQ(*ch->getDimSelection(0), 3);
    // The address is remembered to tell whether the next signal change reuses the selection array
    // or replaces it.
    int* before = ch->getDimSelection(0);
    s->setChannelSignal(0, 1);
    EXPECT_EQ(ch->getDimSelection(0), before);  // same number of dimensions: same array
    EXPECT_EQ(*ch->getDimSelection(0), 1);      // clamped to size - 1
    // The second dimension has 64 entries in both signals, so its selection survives the change.
    EXPECT_EQ(*ch->getDimSelection(1), 63);
    s->setChannelSignal(0, 2);  // one dimension: new array, entry carried over and clamped
    EXPECT_EQ(ch->getNumDims(), 1);
    EXPECT_EQ(*ch->getDimSelection(0), 1);
    EXPECT_EQ(ch->getDimSelection(1), nullptr);
    s->setChannelSignal(0, 7);  // beyond the last signal: nothing
    EXPECT_EQ(ch->getSignalIndex(), 2);
    // Selecting by axis kind finds the dimension itself. The one-dimensional signal has its
    // samples in dimension 0; in the earlier signals they were in dimension 1.
    s->setChannelDimSelectionByKind(0, TOVIX_SAL_AXIS_SAMPLE, 10);
    EXPECT_EQ(*ch->getDimSelection(0), 10);
    EXPECT_EQ(ch->getDimSize(0), 64);
    // A dimension that does not exist answers with size 0 and axis kind 15, and above with a null
    // selection, so callers need no range check of their own.
    EXPECT_EQ(ch->getDimSize(1), 0);
    EXPECT_EQ(ch->getAxisKind(1), 15);
    // Index -1 detaches the signal and puts the channel back into the inactive state of a fresh
    // one.
    s->setChannelSignal(0, -1);
    EXPECT_EQ(ch->getSignalIndex(), -1);
    EXPECT_FALSE(ch->isActive());
}

TEST_F(PlotChannel, LabelFallsBackToTheDescription)
{
    float* one = static_cast<float*>(
        add1D("pfOne", TOVIX_SAL_TYPE_FLOAT, 8, TOVIX_SAL_AXIS_SAMPLE, TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_SCALE_LINEAR));
    TovixPlotterScenario* s = new TovixPlotterScenario("S", nullptr, true, nullptr);
    s->addSignal(psMem, one);
    TovixPlotterChannel* ch = s->getChannel(0);
    EXPECT_EQ(ch->getLabel(), "pfOne");
    ch->setLabel("Mine");
    EXPECT_EQ(ch->getLabel(), "Mine");
    EXPECT_STREQ(ch->getLabelText(), "Mine");
    // A label equal to the description does not count as the channel's own, so the channel returns
    // to the fallback.
    ch->setLabel("pfOne");
    EXPECT_FALSE(ch->hasOwnLabel());
    // Channel 1 has no signal and therefore no description to fall back to.
    EXPECT_EQ(s->getChannel(1)->getLabel(), "");
}

TEST_F(PlotChannel, SpectrumSubbandMatrixAndFreeze)
{
    // [2 channels][8 bins] complex, bins k of channel r hold (k + 10 r, 0).
    tTovixAlgCoreComplex** spec = addSpectrum("ppcSpec", 2, 8);
    for (int r = 0; r < 2; r++)
        for (int k = 0; k < 8; k++)
            spec[r][k] = {static_cast<float>(k + 10 * r), 0.0f};
    TovixPlotterScenario* s = new TovixPlotterScenario("S", nullptr, true, nullptr);
    s->addSignal(psMem, spec);
    // Linear display lets the buffers be compared with the bin values directly.
    s->setSignalDisplayMode(0, 0);
    TovixPlotterChannel* ch = s->getChannel(0);
    // Channel 1 of the spectrum is selected, so spectrum and history must show values from 10
    // upwards. captureMatrixRow gets its row as an argument and does not follow this selection.
    s->setChannelDimSelection(0, 0, 1);
    TovixPlotBufferLengths lengths;
    lengths.frequency = 6;  // shorter than the row: 6 values
    lengths.subband = 4;
    lengths.colorRows = 3;
    lengths.colorColumns = 8;
    ASSERT_TRUE(ch->allocateBuffers(lengths));
    {
        // The captures run under the plot mutex; the inner block releases it before the buffers
        // are checked.
        TovixPlotLock lock(*plotMutex());
        ch->captureSpectrum(6);
        ch->captureSubbandHistory(2, 2000.0f, 7000.0f);  // bin int(2000/7000*7 + 0.5) = 2
        ch->captureSubbandHistory(3, -500.0f, 7000.0f);  // negative: bin 0, not before the row
        ch->captureSubbandHistory(1, 1000.0f, 0.0f);     // no frequency axis: nothing
        ch->captureMatrixRow(0, 3);
    }
    const double* f = ch->getBuffer(TOVIX_PLOT_BUFFER_FREQUENCY);
    // Six points were asked for, so bins 6 and 7 of the row are left out.
    for (int k = 0; k < 6; k++)
        EXPECT_DOUBLE_EQ(f[k], 10.0 + k);
    const double* h = ch->getBuffer(TOVIX_PLOT_BUFFER_SUBBAND);
    // Point 2 holds bin 2 of channel 1, 2 + 10 = 12, and point 3 holds bin 0, which is 10. Point 1
    // keeps its zero because that call had no frequency axis.
    EXPECT_DOUBLE_EQ(h[2], 12.0);
    EXPECT_DOUBLE_EQ(h[3], 10.0);
    EXPECT_DOUBLE_EQ(h[1], 0.0);
    // Matrix row 0 with row selection 0: channel 0's bins.
    EXPECT_DOUBLE_EQ(ch->getMatrix()[7], 7.0);
    EXPECT_EQ(ch->getRingRow(), 1);
    // Frozen: buffers stay, the ring row still moves.
    ch->setFrozen(true);
    // If freezing failed, this value would appear as f[0].
    spec[1][0] = {99.0f, 0.0f};
    {
        TovixPlotLock lock(*plotMutex());
        ch->captureSpectrum(6);
        ch->captureMatrixRow(1, 3);
        // The ring row goes from 1 to 2 and then wraps to 0. Keeping it moving while frozen leaves
        // the channel in step with the frames that pass.
        ch->captureMatrixRow(1, 3);
    }
    EXPECT_DOUBLE_EQ(f[0], 10.0);
    // Row 1, column 1 would hold 11, bin 1 of channel 1, if a frozen channel still wrote its
    // matrix.
    EXPECT_DOUBLE_EQ(ch->getMatrix()[8 + 1], 0.0);
    EXPECT_EQ(ch->getRingRow(), 0);  // wrapped at 3
}

TEST_F(PlotChannel, TimeWindowDecimatesLongSpans)
{
    // a = 64 samples per frame, T = 5 s at 44100 Hz, N = 8192 points.
    float* x = static_cast<float*>(
        add1D("pfX", TOVIX_SAL_TYPE_FLOAT, 64, TOVIX_SAL_AXIS_SAMPLE, TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_SCALE_LINEAR));
    // Each sample equals its index, so a plotted value directly names the source element it was
    // taken from.
    for (int i = 0; i < 64; i++)
        x[i] = static_cast<float>(i);
    TovixPlotterScenario* s = new TovixPlotterScenario("S", nullptr, true, nullptr);
    s->addSignal(psMem, x);
    TovixPlotterChannel* ch = s->getChannel(0);
    TovixPlotBufferLengths lengths;
    lengths.time = 8192;
    ASSERT_TRUE(ch->allocateBuffers(lengths));
    double* t = ch->getBuffer(TOVIX_PLOT_BUFFER_TIME);
    // The marker is -1 because 0 is a valid sample here; points still at -1 were not written.
    for (int i = 0; i < 8192; i++)
        t[i] = -1.0;
    {
        TovixPlotLock lock(*plotMutex());
        // The arguments are samples per frame, points, frame number and window length in samples:
        // 5 s * 44100 Hz = 220500.
        ch->captureTime(64, 8192, 0, 220500);
    }
    // Frame 0 covers points 0, 1, 2: source elements k T / N - 0.
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    // Positions are cut, not rounded: point 1 lies at 26.9 and point 2 at 53.8. Point 3 lies at
    // 80.7, beyond the 64 samples of this frame, and is left to the next one.
    EXPECT_DOUBLE_EQ(t[1], 26.0);  // 1 * 220500 / 8192 = 26
    EXPECT_DOUBLE_EQ(t[2], 53.0);  // 2 * 220500 / 8192 = 53
    EXPECT_DOUBLE_EQ(t[3], -1.0);
    {
        TovixPlotLock lock(*plotMutex());
        ch->captureTime(64, 8192, 1, 220500);
    }
    // Frame 1 covers points 3 and 4: 3 T / N - 64 = 16, 4 T / N - 64 = 43.
    EXPECT_DOUBLE_EQ(t[3], 16.0);
    EXPECT_DOUBLE_EQ(t[4], 43.0);
    // Point 5 lies at sample 134, which belongs to frame 2.
    EXPECT_DOUBLE_EQ(t[5], -1.0);
    // Independent check of the covered points for every frame of the window:
    // each point is written by exactly one frame.
    std::vector<int> hits(8192, 0);
    // 3445 frames are enough although the window holds 3445.3: the last point, 8191, lies at
    // sample 220473, and the frames reach up to 220480.
    for (long long c = 0; c < 3445; c++)
    {
        // This is a division rounded up in integers, giving the first point at or after the start
        // of the frame. For frame 1 it is (524288 - 1) / 220500 + 1 = 3. Frame 0 needs its own
        // case, because -1 / 220500 is cut to 0 and the formula would give 1, skipping point 0.
        const long long first = c == 0 ? 0 : (c * 8192 * 64 - 1) / 220500 + 1;
        // The end is the start of the next frame by the same formula, so neighbouring frames
        // neither overlap nor leave a gap. The limit keeps the index within the buffer.
        const long long last = std::min<long long>(8192, ((c + 1) * 8192 * 64 - 1) / 220500 + 1);
        for (long long k = first; k < last; k++)
            hits[static_cast<size_t>(k)]++;
    }
    // A count of 0 would be a gap in the curve, and 2 a point that a later frame overwrites.
    for (int k = 0; k < 8192; k++)
        ASSERT_EQ(hits[static_cast<size_t>(k)], 1) << k;
}
