#include "core/common/equalizer_peak.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <thread>

#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_equalizer_peak_test {

namespace
{

const double kPi = 3.14159265358979323846;
typedef std::complex<double> cplx;

// One filter of the equaliser as the closed form sees it.
struct Band
{
    enum Kind
    {
        Low,
        Peak,
        High
    } kind;
    double gainDb, freq, bandwidth;
};

// Transfer function of the allpass-based shelving and peak filters, in
// double precision with the exact pi:
//   A1(z) = (a + z^-1) / (1 + a z^-1)
//   A2(z) = (-a + b z^-1 + z^-2) / (1 + b z^-1 - a z^-2),  b = -cos(w0) (1 - a)
//   low  H = 1 + g (1 + A1),  high H = 1 + g (1 - A1),  peak H = 1 + g (1 - A2)
cplx closedForm(const Band& band, double f, double fs)
{
    const double V = std::pow(10.0, band.gainDb / 20.0);
    const double g = (V - 1.0) / 2.0;
    const cplx z1 = std::polar(1.0, -2.0 * kPi * f / fs);
    if (band.kind == Band::Low || band.kind == Band::High)
    {
        double a;
        if (band.kind == Band::Low)
        {
            const double t = std::tan(kPi * band.freq / fs);
            a = V >= 1.0 ? (t - 1.0) / (t + 1.0) : (t - V) / (t + V);
        }
        else
        {
            const double t = std::tan(kPi * (0.5 * fs - band.freq) / fs);
            a = V >= 1.0 ? (t - 1.0) / (t + 1.0) : (V * t - 1.0) / (V * t + 1.0);
        }
        const cplx A = (a + z1) / (1.0 + a * z1);
        return band.kind == Band::Low ? 1.0 + g * (1.0 + A) : 1.0 + g * (1.0 - A);
    }
    const double t = std::tan(kPi * band.bandwidth / fs);
    const double a = V >= 1.0 ? (t - 1.0) / (t + 1.0) : (t - V) / (t + V);
    const double b = -std::cos(2.0 * kPi * band.freq / fs) * (1.0 - a);
    const cplx A = (-a + b * z1 + z1 * z1) / (1.0 + b * z1 - a * z1 * z1);
    return 1.0 + g * (1.0 - A);
}

double dB(cplx h)
{
    return 20.0 * std::log10(std::abs(h));
}

// Response of a float impulse response at f by a direct DFT in double.
cplx measured(const std::vector<float>& h, double f, double fs)
{
    cplx acc = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        acc += double(h[n]) * std::polar(1.0, -2.0 * kPi * f * double(n) / fs);
    return acc;
}

}  // namespace

class ShelvingEqTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonEqualizerPeak* make(int iChannels, int iFrame, float fs = 48000.0f,
                                           const tTovixAlgCoreConfig* psConfig = nullptr, const char* pcName = "Test",
                                           const char* pcPrefix = "Channel")
    {
        return TovixAlgCoreCommonEqualizerPeakInit(psRoot, psConfig, pcName, pcPrefix, iFrame, iChannels, fs);
    }

    // Impulse response of channel 0 over iLen samples.
    static std::vector<float> impulse(tTovixAlgCoreCommonEqualizerPeak* ps, int iLen)
    {
        const int L = ps->iFrameshift;
        Frames f(ps->iNumChannels, L);
        std::vector<float> h;
        for (int i = 0; i < iLen; i += L)
        {
            for (auto& row : f.data)
                std::fill(row.begin(), row.end(), 0.0f);
            if (i == 0)
                f.data[0][0] = 1.0f;
            TovixAlgCoreCommonEqualizerPeakProcess(ps, f.ptr());
            h.insert(h.end(), f.data[0].begin(), f.data[0].end());
        }
        return h;
    }

    // Sets the bands on channel 0 (peaks in order, as many as needed).
    static void apply(tTovixAlgCoreCommonEqualizerPeak* ps, const std::vector<Band>& bands)
    {
        int iPeaks = 0;
        for (const Band& b : bands)
            iPeaks += b.kind == Band::Peak;
        ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, 0, iPeaks), 0);
        int j = 0;
        for (const Band& b : bands)
        {
            if (b.kind == Band::Low)
                ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, 0, float(b.gainDb), float(b.freq)), 0);
            else if (b.kind == Band::High)
                ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, 0, float(b.gainDb), float(b.freq)), 0);
            else
                ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, j++, float(b.gainDb), float(b.freq),
                                                                       float(b.bandwidth)),
                          0);
        }
    }
};

// The module's impulse response (8192 samples, all poles decay to far below
// float resolution) against the closed-form transfer function: within
// 0.01 dB at the characteristic points and on a log grid.  The coefficients
// are float (pi = 3.1415927) and the recursion float; the resulting errors
// are below 1e-4 dB, so 0.01 dB leaves room without hiding a wrong formula
// (a wrong cut form is off by decibels).
TEST_F(ShelvingEqTest, ResponseMatchesClosedForm)
{
    const double fs = 48000.0;
    struct Case
    {
        const char* name;
        std::vector<Band> bands;
        std::vector<std::pair<double, double>> points;  // frequency, expected dB (NAN: closed form only)
    };
    const Case cases[] = {
        {"low shelf +6 dB at 100 Hz", {{Band::Low, 6.0, 100.0, 0.0}}, {{0.0, 6.0}, {24000.0, 0.0}}},
        {"low shelf -6 dB at 100 Hz (cut form)", {{Band::Low, -6.0, 100.0, 0.0}}, {{0.0, -6.0}, {24000.0, 0.0}}},
        {"peak +12 dB at 1 kHz, 100 Hz wide", {{Band::Peak, 12.0, 1000.0, 100.0}},
         {{1000.0, 12.0}, {0.0, 0.0}, {24000.0, 0.0}}},
        {"peak -12 dB at 1 kHz, 100 Hz wide", {{Band::Peak, -12.0, 1000.0, 100.0}},
         {{1000.0, -12.0}, {0.0, 0.0}, {24000.0, 0.0}}},
        {"high shelf +9 dB at 6 kHz", {{Band::High, 9.0, 6000.0, 0.0}}, {{24000.0, 9.0}, {0.0, 0.0}}},
        {"high shelf -4 dB at 3 kHz", {{Band::High, -4.0, 3000.0, 0.0}}, {{24000.0, -4.0}, {0.0, 0.0}}},
    };
    std::vector<double> grid;
    for (int i = 0; i <= 48; ++i)
        grid.push_back(20.0 * std::pow(23900.0 / 20.0, i / 48.0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonEqualizerPeak* ps = make(1, 256);
        ASSERT_NE(ps, nullptr);
        apply(ps, c.bands);
        const std::vector<float> h = impulse(ps, 8192);
        for (const auto& p : c.points)
        {
            EXPECT_NEAR(dB(measured(h, p.first, fs)), p.second, 0.01) << "at " << p.first << " Hz";
            EXPECT_NEAR(dB(closedForm(c.bands[0], p.first, fs)), p.second, 1e-9) << "closed form at " << p.first;
        }
        for (double f : grid)
            EXPECT_NEAR(dB(measured(h, f, fs)), dB(closedForm(c.bands[0], f, fs)), 0.01) << "at " << f << " Hz";
        EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);
    }

    // All three stages together multiply; a cut mirrors its boost (same
    // width): its response in dB is the boost's negated.
    const std::vector<Band> chain = {
        {Band::Low, 4.0, 200.0, 0.0}, {Band::Peak, 12.0, 1000.0, 100.0}, {Band::Peak, -7.0, 5000.0, 800.0},
        {Band::High, -3.0, 10000.0, 0.0}};
    tTovixAlgCoreCommonEqualizerPeak* ps = make(1, 64);
    ASSERT_NE(ps, nullptr);
    apply(ps, chain);
    const std::vector<float> h = impulse(ps, 8192);
    for (double f : grid)
    {
        cplx ref = 1.0;
        for (const Band& b : chain)
            ref *= closedForm(b, f, fs);
        EXPECT_NEAR(dB(measured(h, f, fs)), dB(ref), 0.01) << "chain at " << f << " Hz";
        const Band boost = {Band::Peak, 12.0, 1000.0, 100.0}, cut = {Band::Peak, -12.0, 1000.0, 100.0};
        EXPECT_NEAR(dB(closedForm(cut, f, fs)), -dB(closedForm(boost, f, fs)), 1e-9);
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);
}

// 0 dB everywhere passes the frame untouched; 0.005 dB activates a filter
// whose gain factor (about 0.00029) lies in the dead band, so it does not
// run either; new peak filters are inactive until set.
TEST_F(ShelvingEqTest, NeutralSettingsPassUnchanged)
{
    tTovixAlgCoreCommonEqualizerPeak* ps = make(2, 64);
    ASSERT_NE(ps, nullptr);
    const std::vector<float> x = noise(64, 11);
    Frames f(2, 64);
    auto passes = [&]() {
        f.data[0] = x;
        f.data[1] = x;
        TovixAlgCoreCommonEqualizerPeakProcess(ps, f.ptr());
        return f.data[0] == x && f.data[1] == x;
    };
    EXPECT_TRUE(passes());
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, 0, 0.005f, 100.0f), 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, 0, 0.005f, 1000.0f, 100.0f), 0);
    EXPECT_EQ(ps->pbLowShelvActivation[0], 1);
    EXPECT_EQ(ps->ppbPeakFiltActivation[0][0], 1);
    EXPECT_NEAR(ps->pfLowShelvGain[0], 0.000288, 0.000002);
    EXPECT_TRUE(passes());
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, 0, 0.0005f, 100.0f), 0);
    EXPECT_EQ(ps->pbLowShelvActivation[0], 0);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, 1, 3), 0);
    EXPECT_EQ(ps->piNumPeakFilters[1], 3);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ(ps->ppbPeakFiltActivation[1][j], 0);
        EXPECT_EQ(ps->ppfPeakFiltCenterFreq_Hz[1][j], 0.0f);
    }
    EXPECT_TRUE(passes());
    // Switching the filter on by its flag with 0 dB keeps it silent; with
    // gain it filters, and bActive 0 stops the whole equaliser.
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(ps, 1, 2, 1), 0);
    EXPECT_TRUE(passes());
    ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 1, 2, 6.0f, 2000.0f, 300.0f), 0);
    EXPECT_FALSE(passes());
    ps->bActive = 0;
    EXPECT_TRUE(passes());
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);
}

// Keys through the real INI reader (blanks dropped from keys), activation by
// gain at init and the level-2 replacements of frequencies at or above fs/2.
TEST_F(ShelvingEqTest, IniKeysAndInitReplacements)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "ActiveOutEqualizer = true\n"
        "OutChannel0LowShelv Gain = 6\nOutChannel0LowShelv Bandwidth = 30000\n"
        "OutChannel0NumPeakFilters = 2\n"
        "OutChannel0PeakFilt0 Gain = 3\nOutChannel0PeakFilt0 CenterFreq = 30000\nOutChannel0PeakFilt0 Bandwidth = 100\n"
        "OutChannel0PeakFilt1 CenterFreq = 1000\nOutChannel0PeakFilt1 Bandwidth = 25000\n"
        "OutChannel1HighShelv Gain = -3.5\nOutChannel1HighShelv Bandwidth = 4000\n"
        "OutChannel1NumPeakFilters = -2\n");
    ASSERT_NE(psConfig, nullptr);
    MessageCapture cap;
    tTovixAlgCoreCommonEqualizerPeak* ps = make(3, 32, 48000.0f, psConfig, "Out", "Channel");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(cap.contains("Initialization of the time domain equalizer module...", 0));
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Out");
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->fSampleRate, 48000.0f);
    EXPECT_TRUE(cap.contains("Low shelving filter of channel 0: invalid bandwidth of 30000.0 Hz. Reset to 23520.0 Hz.",
                             2))
        << cap.dump();
    EXPECT_TRUE(cap.contains("Peak filter 1 of channel 0: invalid bandwidth of 25000.0 Hz. Reset to 23520.0 Hz.", 2));
    EXPECT_TRUE(cap.contains("Equalizer channel 1: invalid number of peak filters -2. Reset to 0.", 2));
    EXPECT_EQ(ps->pfLowShelvBandwidth_Hz[0], 23520.0f);
    EXPECT_EQ(ps->pbLowShelvActivation[0], 1);
    EXPECT_EQ(ps->pfLowShelvGain_dB[0], 6.0f);
    ASSERT_EQ(ps->piNumPeakFilters[0], 2);
    EXPECT_EQ(ps->piNumPeakFilters[1], 0);
    EXPECT_EQ(ps->piNumPeakFilters[2], 1);  // default
    EXPECT_EQ(ps->ppfPeakFiltCenterFreq_Hz[0][0], 23520.0f);
    EXPECT_EQ(ps->ppfPeakFiltBandwidth_Hz[0][0], 100.0f);
    EXPECT_EQ(ps->ppbPeakFiltActivation[0][0], 1);
    EXPECT_EQ(ps->ppbPeakFiltActivation[0][1], 0);  // 0 dB
    EXPECT_EQ(ps->ppfPeakFiltBandwidth_Hz[0][1], 23520.0f);
    EXPECT_EQ(ps->pfHighShelvGain_dB[1], -3.5f);
    EXPECT_EQ(ps->pfHighShelvBandwidth_Hz[1], 4000.0f);
    EXPECT_EQ(ps->pbHighShelvActivation[1], 1);
    EXPECT_EQ(ps->pbHighShelvActivation[0], 0);
    // Derived values of the formulas (single precision, pi = 3.1415927).
    const float fV = std::pow(10.0f, -3.5f / 20.0f);
    const float t = std::tan(3.1415927f * (24000.0f - 4000.0f) / 48000.0f);
    EXPECT_FLOAT_EQ(ps->pfHighShelvAlpha[1], (fV * t - 1.0f) / (fV * t + 1.0f));
    EXPECT_FLOAT_EQ(ps->pfHighShelvGain[1], (fV - 1.0f) / 2.0f);
    // Unknown channels of keys leave the defaults: 0 dB, nothing runs.
    EXPECT_EQ(ps->pbLowShelvActivation[2], 0);
    Frames f(3, 32);
    const std::vector<float> x2 = noise(32, 5);
    f.data[2] = x2;  // copy into the row the frame pointers refer to
    TovixAlgCoreCommonEqualizerPeakProcess(ps, f.ptr());
    EXPECT_EQ(f.data[2], x2);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);

    TovixAlgCoreConfigFree(psConfig);
    psConfig = loadConfigText("ActiveEqualizer = false\n0LowShelv Gain = 6\n0LowShelv Bandwidth = 100\n");
    ASSERT_NE(psConfig, nullptr);
    ps = TovixAlgCoreCommonEqualizerPeakInit(psRoot, psConfig, nullptr, nullptr, 16, 1, 16000.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Equalizer");
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->pfLowShelvGain_dB[0], 6.0f);
    Frames g(1, 16);
    const std::vector<float> x0 = noise(16, 9);
    g.data[0] = x0;
    TovixAlgCoreCommonEqualizerPeakProcess(ps, g.ptr());
    EXPECT_EQ(g.data[0], x0);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);
    TovixAlgCoreConfigFree(psConfig);
}

// The setters refuse frequencies the allpasses cannot take: at or above fs/2
// (tan beyond pi/2, |alpha| > 1) they become 0.49 fs, at or below 0 Hz they
// become 1 Hz, each with a warning, and the output stays finite.  Indices out
// of range change nothing.
TEST_F(ShelvingEqTest, SettersClampFrequenciesAndCheckIndices)
{
    tTovixAlgCoreCommonEqualizerPeak* ps = make(1, 64);
    ASSERT_NE(ps, nullptr);
    MessageCapture cap;
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, 0, 12.0f, 30000.0f, 24000.0f), 0);
    EXPECT_TRUE(cap.contains("Peak filter 0 of channel 0: invalid center frequency of 30000.0 Hz. Reset to 23520.0 Hz.",
                             2))
        << cap.dump();
    EXPECT_TRUE(cap.contains("Peak filter 0 of channel 0: invalid bandwidth of 24000.0 Hz. Reset to 23520.0 Hz.", 2));
    EXPECT_EQ(ps->ppfPeakFiltCenterFreq_Hz[0][0], 23520.0f);
    EXPECT_EQ(ps->ppfPeakFiltBandwidth_Hz[0][0], 23520.0f);
    EXPECT_LT(std::abs(ps->ppfPeakFiltAlpha[0][0]), 1.0f);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, 0, 6.0f, 24000.0f), 0);
    EXPECT_TRUE(cap.contains("Low shelving filter of channel 0: invalid bandwidth of 24000.0 Hz. Reset to 23520.0 Hz.",
                             2));
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, 0, -6.0f, 0.0f), 0);
    EXPECT_TRUE(cap.contains("High shelving filter of channel 0: invalid bandwidth of 0.0 Hz. Reset to 1.0 Hz.", 2));
    EXPECT_EQ(ps->pfHighShelvBandwidth_Hz[0], 1.0f);
    for (float* pf : {&ps->pfLowShelvAlpha[0], &ps->pfHighShelvAlpha[0]})
        EXPECT_LT(std::abs(*pf), 1.0f);
    Frames f(1, 64);
    for (int i = 0; i < 200; ++i)
    {
        const std::vector<float> x = noise(64, unsigned(i));
        f.data[0] = x;
        TovixAlgCoreCommonEqualizerPeakProcess(ps, f.ptr());
        for (float v : f.data[0])
            ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 100.0f) << "frame " << i << " value " << v;
    }
    // A cleared filter (0 dB at 0 Hz) is stored as given, without a warning.
    const int iWarnings = cap.count("invalid");
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, 0, 0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(cap.count("invalid"), iWarnings);
    EXPECT_EQ(ps->ppfPeakFiltCenterFreq_Hz[0][0], 0.0f);

    const float fBefore = ps->pfLowShelvGain_dB[0];
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, 1, 3.0f, 100.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, -1, 3.0f, 100.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, 1, 3.0f, 100.0f, 10.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 1, 0, 3.0f, 100.0f, 10.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(ps, 0, 1, 1), 1);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, 1, 4), 0);
    EXPECT_EQ(ps->piNumPeakFilters[0], 1);
    EXPECT_EQ(ps->pfLowShelvGain_dB[0], fBefore);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);
}

// Peak counts from the file and from the setter stay within
// 0 .. TOVIX_EQUALIZER_PEAK_MAX_FILTERS: a count of ten million (read
// from a file) built as many filters before.  Out-of-range file counts get
// the channel's warning; the filters built are usable (every one reachable
// by the setter) and the channel still filters.
TEST_F(ShelvingEqTest, PeakCountsFromFileAndSetterStayBounded)
{
    const int kMax = TOVIX_EQUALIZER_PEAK_MAX_FILTERS;
    struct Case
    {
        const char* pcValue;
        int iExpected;
        const char* pcWarning;  // nullptr: none
    } cases[] = {
        {"0", 0, nullptr},
        {"5", 5, nullptr},
        {"64", kMax, nullptr},
        {"65", kMax, "Equalizer channel 0: invalid number of peak filters 65. Reset to 64."},
        {"10111011", kMax, "Equalizer channel 0: invalid number of peak filters 10111011. Reset to 64."},
        {"2147483647", kMax, "Equalizer channel 0: invalid number of peak filters 2147483647. Reset to 64."},
        {"-2", 0, "Equalizer channel 0: invalid number of peak filters -2. Reset to 0."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcValue);
        tTovixAlgCoreConfig* psConfig = loadConfigText(std::string("ResChannel0NumPeakFilters = ") + c.pcValue + "\n");
        ASSERT_NE(psConfig, nullptr);
        MessageCapture cap;
        tTovixAlgCoreCommonEqualizerPeak* ps = make(1, 16, 48000.0f, psConfig, "Res", "Channel");
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->piNumPeakFilters[0], c.iExpected);
        if (c.pcWarning != nullptr)
        {
            EXPECT_TRUE(cap.contains(c.pcWarning, TOVIX_MESSAGE_WARNING)) << cap.dump();
        }
        else
        {
            EXPECT_EQ(cap.count("invalid number of peak filters"), 0) << cap.dump();
        }
        if (c.iExpected > 0)
        {
            EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, c.iExpected - 1, 6.0f, 1000.0f, 200.0f), 0);
            EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, c.iExpected, 6.0f, 1000.0f, 200.0f), 1);
            Frames f(1, 16);
            f.data[0][0] = 1.0f;
            TovixAlgCoreCommonEqualizerPeakProcess(ps, f.ptr());
            EXPECT_NE(f.data[0][1], 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);
    }

    tTovixAlgCoreCommonEqualizerPeak* ps = make(2, 16);
    ASSERT_NE(ps, nullptr);
    const int setter[][2] = {{3, 3}, {kMax, kMax}, {kMax + 1, kMax}, {10111011, kMax}, {-4, 0}};
    for (const auto& c : setter)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, 1, c[0]), 0);
        EXPECT_EQ(ps->piNumPeakFilters[1], c[1]);
        EXPECT_EQ(ps->piNumPeakFilters[0], 1);
    }
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);
}

// One frame of 2L equals two frames of L bit-exactly (the memories carry the
// state); a reset gives the output of a fresh start; the double peak stage
// follows the float one within float rounding.
TEST_F(ShelvingEqTest, FrameSplittingResetAndDoubleStage)
{
    const int L = 48, n = 48 * 40;
    auto setUp = [&](tTovixAlgCoreCommonEqualizerPeak* ps) {
        for (int c = 0; c < 2; ++c)
        {
            TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, c, 2);
            TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, c, 5.0f - c, 150.0f);
            TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, c, 0, 9.0f, 800.0f + 100.0f * c, 120.0f);
            TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, c, 1, -6.0f, 3000.0f, 900.0f);
            TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, c, -4.0f, 9000.0f);
        }
    };
    tTovixAlgCoreCommonEqualizerPeak* psA = make(2, L);
    tTovixAlgCoreCommonEqualizerPeak* psB = make(2, 2 * L);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psB, nullptr);
    setUp(psA);
    setUp(psB);
    const std::vector<float> x0 = noise(n, 21), x1 = noise(n, 22);
    auto run = [&](tTovixAlgCoreCommonEqualizerPeak* ps, int iLen) {
        std::vector<std::vector<float>> y(2);
        Frames f(2, iLen);
        for (int i = 0; i < n; i += iLen)
        {
            std::copy(x0.begin() + i, x0.begin() + i + iLen, f.data[0].begin());
            std::copy(x1.begin() + i, x1.begin() + i + iLen, f.data[1].begin());
            TovixAlgCoreCommonEqualizerPeakProcess(ps, f.ptr());
            for (int c = 0; c < 2; ++c)
                y[c].insert(y[c].end(), f.data[c].begin(), f.data[c].end());
        }
        return y;
    };
    const auto yA = run(psA, L);
    const auto yB = run(psB, 2 * L);
    EXPECT_EQ(yA[0], yB[0]);
    EXPECT_EQ(yA[1], yB[1]);
    EXPECT_NE(yA[0], x0);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakReset(psA), 0);
    EXPECT_EQ(run(psA, L), yA);
    TovixAlgCoreCommonEqualizerPeakFree(psA);
    TovixAlgCoreCommonEqualizerPeakFree(psB);

    // Peak stage only: float process and double process agree.
    tTovixAlgCoreCommonEqualizerPeak* psF = make(1, L);
    tTovixAlgCoreCommonEqualizerPeak* psD = make(1, L);
    ASSERT_NE(psF, nullptr);
    ASSERT_NE(psD, nullptr);
    for (auto* ps : {psF, psD})
    {
        TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, 0, 2);
        TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, 0, 9.0f, 800.0f, 120.0f);
        TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, 0, 1, -6.0f, 3000.0f, 900.0f);
        TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, 0, 0.0f, 100.0f);
    }
    Frames f(1, L);
    std::vector<double> d(L);
    double* pd = d.data();
    double maxErr = 0.0;
    for (int i = 0; i < n; i += L)
    {
        for (int j = 0; j < L; ++j)
        {
            f.data[0][j] = x0[i + j];
            d[j] = x0[i + j];
        }
        TovixAlgCoreCommonEqualizerPeakProcess(psF, f.ptr());
        TovixAlgCoreCommonEqualizerPeakProcessDouble(psD, &pd);
        for (int j = 0; j < L; ++j)
            maxErr = std::max(maxErr, std::abs(d[j] - f.data[0][j]));
    }
    // Gains up to 2.8 and poles at radius 0.99: float rounding stays below 1e-5.
    EXPECT_LT(maxErr, 1e-5);
    EXPECT_GT(maxErr, 0.0);
    TovixAlgCoreCommonEqualizerPeakFree(psF);
    TovixAlgCoreCommonEqualizerPeakFree(psD);
}

// Edits from a builder thread reach the processing thread exactly at the
// frame they were made for: the output equals, bit for bit, a sequential run
// with the same edits before the same frames.  Peak counts, peak, low and
// high shelving settings, switches, resets and direct writes of the
// parameter arrays (while the previous frame is filtered) followed by a
// commit.
TEST_F(ShelvingEqTest, EditsFromABuilderThreadMatchASequentialRun)
{
    const int L = 32, iFrames = 240;
    const std::vector<float> x = noise(2 * L * iFrames, 31);
    auto scheduleFor = [&](tTovixAlgCoreCommonEqualizerPeak* ps) {
        EditSchedule e;
        e.iChannels = 2;
        e.iLength = L;
        e.iFrames = iFrames;
        e.fill = framesFrom(x, 2, L);
        e.process = [ps](float** ppf) { TovixAlgCoreCommonEqualizerPeakProcess(ps, ppf); };
        e.during = [ps](int f) {
            if (f % 10 != 7)
                return;
            for (int c = 0; c < 2; ++c)
            {
                ps->pbLowShelvActivation[c] = 1;
                ps->pfLowShelvGain[c] = 0.05f * float(f % 9) - 0.2f;
                if (ps->piNumPeakFilters[c] > 0)
                    ps->ppfPeakFiltGain[c][0] = 0.1f * float(f % 5);
            }
        };
        e.between = [ps](int f) {
            const int c = (f / 10) % 2;
            const float fGain = float(f % 25) - 12.0f;
            switch (f % 10)
            {
            case 0: TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, c, 1 + (f / 10) % 3); break;
            case 1:
                TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, c, 0, fGain, 500.0f + float(f * 37 % 15000),
                                                             50.0f + float(f % 400));
                break;
            case 2: TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, c, fGain, 100.0f + float(f * 13 % 2000)); break;
            case 3: TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, c, -fGain, 4000.0f + float(f * 29 % 15000)); break;
            case 4: TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(ps, c, 0, T_BOOL(f % 20 == 4)); break;
            case 5: TovixAlgCoreCommonEqualizerPeakReset(ps); break;
            case 7: TovixAlgCoreCommonEqualizerPeakCommit(ps); break;
            default: break;
            }
        };
        return e;
    };
    tTovixAlgCoreCommonEqualizerPeak* psSequential = make(2, L);
    tTovixAlgCoreCommonEqualizerPeak* psThreaded = make(2, L);
    ASSERT_NE(psSequential, nullptr);
    ASSERT_NE(psThreaded, nullptr);
    EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(psSequential), 0);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(psThreaded), 0);
}

// A builder thread changes gains, frequencies (including out-of-range ones)
// and peak counts while the processing thread filters: no NaN, no runaway,
// and no sanitizer finding (snapshots change hands at frame boundaries).
TEST_F(ShelvingEqTest, ConcurrentChangesWhileProcessing)
{
    tTovixAlgCoreCommonEqualizerPeak* ps = make(2, 32);
    ASSERT_NE(ps, nullptr);
    NoiseProcessingThread proc(2, 32, 1000.0f,
                               [ps](float** ppf) { TovixAlgCoreCommonEqualizerPeakProcess(ps, ppf); });
    for (int i = 0; i < 2000; ++i)
    {
        const int c = i % 2;
        const float fGain = float(i % 25) - 12.0f;
        switch (i % 5)
        {
        case 0:
            TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, c, 1 + i % 4);
            break;
        case 1:
            TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps, c, 0, fGain, float(i * 37 % 30000), float(i % 500));
            break;
        case 2:
            TovixAlgCoreCommonEqualizerPeakSetLowShelv(ps, c, fGain, float(i * 13 % 26000) - 1000.0f);
            break;
        case 3:
            TovixAlgCoreCommonEqualizerPeakSetHighShelv(ps, c, -fGain, float(i * 29 % 26000));
            break;
        default:
            TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(ps, c, 0, T_BOOL(i % 2));
            if (i % 50 == 4)
                TovixAlgCoreCommonEqualizerPeakReset(ps);
            break;
        }
        if (i % 50 == 0)
            std::this_thread::yield();
    }
    proc.finish();
    EXPECT_FALSE(proc.bad());
    EXPECT_GT(proc.frames(), 10);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerPeakFree(ps), 0);
}

}  // namespace core_common_equalizer_peak_test
