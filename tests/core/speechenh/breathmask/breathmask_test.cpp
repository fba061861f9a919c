// Breathing-mask top: rates and framing from the parent rate, the keys of
// "speechenh_breathmask.ini", the fixed routings, the zeroed outputs, the
// reference of the next frame and the reset; end to end inside the
// speech-enhancement top.
#include "breathmask_fixture.h"

#include <QDir>

#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/postproc.h"
#include "core/speechenh/breathmask/preproc.h"
#include "core/speechenh/breathmask/sigenh.h"

namespace core_speechenh_breathmask_breathmask_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

struct FramingCase
{
    float fParent;
    float fMain, fTts;
    int iFft, iFrameshift, iFrameshiftTts;
    int iMainRatio;  // parent frames of 64 per mask frame (both paths)
};

class BreathmaskFramingTest : public SpeechenhTest, public ::testing::WithParamInterface<FramingCase>
{
};

// Closed form: main fs/2, TTS fs/4; FFT and frame shift 256/64 up to
// 11025 Hz, 512/128 up to 22050 Hz, 1024/256 above; the TTS frame shift
// spans the main frame's time (F x fs_tts / fs_main), so both paths share
// the call ratio F_mask x fs / (64 x fs_mask).
TEST_P(BreathmaskFramingTest, DefaultsFollowTheParentRate)
{
    const FramingCase& c = GetParam();
    MaskDriver d(psRoot, psRootProfiler, c.fParent, 1, 1, 1, 2, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    EXPECT_EQ(d.ps->fSampleRate, c.fMain);
    EXPECT_EQ(d.ps->fSampleRateTts, c.fTts);
    EXPECT_EQ(d.ps->iFftSize, c.iFft);
    EXPECT_EQ(d.ps->iNumBins, c.iFft / 2 + 1);
    EXPECT_EQ(d.ps->iFrameshift, c.iFrameshift);
    EXPECT_EQ(d.ps->iFrameshiftTts, c.iFrameshiftTts);
    EXPECT_EQ(d.ps->bActive, 0);
    T_INT iRatio = 0, iSub = 0, iRatioTts = 0, iSubTts = 0;
    ASSERT_EQ(TovixAlgCoreSpeechenhCallRatio(64, c.fParent, d.ps->iFrameshift, d.ps->fSampleRate, &iRatio, &iSub), 0);
    ASSERT_EQ(TovixAlgCoreSpeechenhCallRatio(64, c.fParent, d.ps->iFrameshiftTts, d.ps->fSampleRateTts, &iRatioTts,
                                             &iSubTts),
              0);
    EXPECT_EQ(iRatio, c.iMainRatio);
    EXPECT_EQ(iRatioTts, c.iMainRatio);
}

INSTANTIATE_TEST_SUITE_P(Table, BreathmaskFramingTest,
                         ::testing::Values(FramingCase{16000.0f, 8000.0f, 4000.0f, 256, 64, 32, 2},
                                           FramingCase{44100.0f, 22050.0f, 11025.0f, 512, 128, 64, 4},
                                           FramingCase{48000.0f, 24000.0f, 12000.0f, 1024, 256, 128, 8}));

// The family enabled under a 16 kHz / 64 parent without any frame-shift key
// initialises (the TTS path follows the main path's ratio).
TEST_F(SpeechenhTest, BreathingMaskUnderA16kHzParentInitialises)
{
    writeConfigFile("speechenh.ini", "bBreathmaskEnabled = true\r\n");
    writeConfigFile("speechenh_breathmask.ini", "Active = true\r\n");
    MessageCapture messages;
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 1, 1, 0, 2, 1, 1);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    EXPECT_TRUE(messages.contains("Breathing mask init successful.", 0));
    EXPECT_EQ(d.ps->iBreathmaskCallRatio, 2);
    EXPECT_EQ(d.ps->iBreathmaskTtsCallRatio, 2);
    EXPECT_EQ(d.ps->iBreathmaskTtsFrameshift, 32);
    for (int m = 0; m < 8; ++m)
        d.process();
}

// Configured frame shifts whose ratios differ fail with a message that
// names both ratios.
TEST_F(SpeechenhTest, BreathingMaskWithDifferentCallRatiosFailsNamingBoth)
{
    writeConfigFile("speechenh.ini", "bBreathmaskEnabled = true\r\n");
    writeConfigFile("speechenh_breathmask.ini", "FrameshiftTts = 64\r\n");
    MessageCapture messages;
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 1, 1, 0, 2, 1, 1);
    EXPECT_EQ(d.ps, nullptr);
    EXPECT_TRUE(messages.contains("every 2 main frames, its TTS path every 4", 3)) << messages.dump();
}

struct KeyCase
{
    const char* pcIni;
    int iLsps;
    bool bInits;
    int iBins, iLspIn;
};

class BreathmaskKeyTest : public SpeechenhTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(BreathmaskKeyTest, KeysSizeTheModule)
{
    const KeyCase& c = GetParam();
    writeConfigFile("speechenh_breathmask.ini", c.pcIni);
    MessageCapture messages;
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 1, c.iLsps, 1, 1);
    ASSERT_EQ(d.ps != nullptr, c.bInits) << messages.dump();
    if (!c.bInits)
    {
        EXPECT_TRUE(messages.contains("cannot be used", 3)) << messages.dump();
        return;
    }
    EXPECT_EQ(d.ps->iNumBins, c.iBins);
    EXPECT_EQ(d.ps->iNumLspIn, c.iLspIn);
}

INSTANTIATE_TEST_SUITE_P(Table, BreathmaskKeyTest,
                         ::testing::Values(KeyCase{"FftOrder = 1024\r\n", 2, true, 513, 1},
                                           KeyCase{"", 1, true, 257, 0}, KeyCase{"", 2, true, 257, 1},
                                           KeyCase{"NumLspIn = 5\r\n", 2, true, 257, 2},
                                           KeyCase{"Frameshift = 0\r\n", 2, false, 0, 0},
                                           KeyCase{"FrameshiftTts = -3\r\n", 2, false, 0, 0},
                                           KeyCase{"SampleRate = inf\r\n", 2, false, 0, 0},
                                           KeyCase{"FftOrder = 8192\r\n", 2, true, 4097, 1},
                                           KeyCase{"FftOrder = 7001\r\n", 2, false, 0, 0},
                                           KeyCase{"FftOrder = 6998\r\n", 2, false, 0, 0}));

// A mask with its three stages enabled; the spectra are written directly so
// that the routing is seen without filterbanks.
class BreathmaskRoutingTest : public SpeechenhTest
{
protected:
    void make(const std::string& ini, int iMics, int iRadios, int iLsps, int iRadioOut)
    {
        writeConfigFile("speechenh_breathmask.ini", ini);
        d.reset(new MaskDriver(psRoot, psRootProfiler, 44100.0f, iMics, iRadios, 0, iLsps, iRadioOut, 1));
        ASSERT_NE(d->ps, nullptr);
        K = d->ps->iNumBins;
        for (int k = 0; k < K; ++k)
        {
            for (int m = 0; m < iMics; ++m)
                d->ps->ppcMicIn[m][k] = Cx{float(k) + 0.25f + float(m), -0.5f * float(k)};
            for (int r = 0; r < iRadios; ++r)
                d->ps->ppcRadioIn[r][k] = Cx{3.0f - 0.125f * float(k) + float(r), 0.75f};
        }
    }
    void TearDown() override
    {
        d.reset();
        SpeechenhTest::TearDown();
    }
    bool rowIs(const Cx* pc, const Cx* pcA, const Cx* pcB = nullptr) const
    {
        for (int k = 0; k < K; ++k)
        {
            const float re = pcA[k].re + (pcB ? pcB[k].re : 0.0f);
            const float im = pcA[k].im + (pcB ? pcB[k].im : 0.0f);
            if (pc[k].re != re || pc[k].im != im)
                return false;
        }
        return true;
    }
    bool rowIsZero(const Cx* pc) const
    {
        for (int k = 0; k < K; ++k)
            if (pc[k].re != 0.0f || pc[k].im != 0.0f)
                return false;
        return true;
    }
    std::unique_ptr<MaskDriver> d;
    int K = 0;
};

// Signal enhancement enabled but switched off: loudspeaker 0 = microphone
// 0, loudspeaker 1 = microphone 0 + radio 0 (exact sums of the floats),
// radio uplink 0 = microphone 0.
TEST_F(BreathmaskRoutingTest, BypassOfASwitchedOffSignalEnhancementIsExact)
{
    make("SigenhEnabled = true\r\nBasestationEnabled = true\r\n", 1, 1, 2, 1);
    d->process();
    EXPECT_TRUE(rowIs(d->ps->ppcLspOut[0], d->ps->ppcMicIn[0]));
    EXPECT_TRUE(rowIs(d->ps->ppcLspOut[1], d->ps->ppcMicIn[0], d->ps->ppcRadioIn[0]));
    EXPECT_TRUE(rowIs(d->ps->ppcRadioOut[0], d->ps->ppcMicIn[0]));
}

// Base station with the signal enhancement absent: the uplink is the
// microphone, both loudspeakers carry the radio.
TEST_F(BreathmaskRoutingTest, BaseStationRoutesTheRadioToBothLoudspeakers)
{
    make("BasestationEnabled = true\r\n", 2, 2, 2, 1);
    d->process();
    EXPECT_TRUE(rowIs(d->ps->ppcRadioOut[0], d->ps->ppcMicIn[0]));
    EXPECT_TRUE(rowIs(d->ps->ppcLspOut[0], d->ps->ppcRadioIn[0]));
    EXPECT_TRUE(rowIs(d->ps->ppcLspOut[1], d->ps->ppcRadioIn[0]));
}

// Copies to rows that do not exist are skipped: one loudspeaker, no radio
// uplink, no radio input.
TEST_F(BreathmaskRoutingTest, CopiesToMissingRowsAreSkipped)
{
    make("SigenhEnabled = true\r\nBasestationEnabled = true\r\n", 1, 0, 1, 0);
    d->process();
    EXPECT_TRUE(rowIs(d->ps->ppcLspOut[0], d->ps->ppcMicIn[0]));
    make("BasestationEnabled = true\r\n", 1, 0, 2, 0);
    d->process();
    EXPECT_TRUE(rowIsZero(d->ps->ppcLspOut[0]));
    EXPECT_TRUE(rowIsZero(d->ps->ppcLspOut[1]));
}

// All three stages there and switched off, or the post-processing alone
// switched off: every output frame is zero, also when it held samples.
TEST_F(BreathmaskRoutingTest, OutputsAreZeroWhenThePostProcessingDoesNotRun)
{
    for (const char* pcIni : {"PreprocEnabled = true\r\nSigenhEnabled = true\r\nPostprocEnabled = true\r\n",
                              "PreprocEnabled = true\r\nPreprocActive = true\r\nSigenhEnabled = true\r\n"
                              "SigenhActive = true\r\nPostprocEnabled = true\r\n"})
    {
        make(pcIni, 1, 1, 2, 1);
        for (Rows* r : {d->lsp.get(), d->radioOut.get(), d->recognizer.get()})
            for (auto& row : r->data)
                for (float& x : row)
                    x = 0.5f;
        d->process();
        for (Rows* r : {d->lsp.get(), d->radioOut.get(), d->recognizer.get()})
            for (auto& row : r->data)
                for (float x : row)
                    ASSERT_EQ(x, 0.0f) << pcIni;
    }
}

// The loudspeaker outputs of a frame are the next frame's reference, and a
// reset clears it with every spectrum (the radio downlink's included).
TEST_F(BreathmaskRoutingTest, LoudspeakerOutputsBecomeTheReferenceAndResetClearsEverything)
{
    make("SigenhEnabled = true\r\nPostprocEnabled = true\r\nPostprocActive = true\r\nPostprocGainEnabled = "
         "true\r\n",
         1, 1, 3, 1);
    ASSERT_EQ(d->ps->iNumLspIn, 2);
    d->process();
    for (int l = 0; l < 2; ++l)
        for (int n = 0; n < d->ps->iFrameshift; ++n)
            ASSERT_EQ(d->ps->ppfLspIn[l][n], d->lsp->data[size_t(l)][size_t(n)]);
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskReset(d->ps), 0);
    EXPECT_TRUE(rowIsZero(d->ps->ppcRadioIn[0]));
    EXPECT_TRUE(rowIsZero(d->ps->ppcMicIn[0]));
    EXPECT_TRUE(rowIsZero(d->ps->ppcLspOut[1]));
    EXPECT_TRUE(rowIsZero(d->ps->ppcRadioOut[0]));
}

// Counts of 0 switch a stage off with its warning.
TEST_F(SpeechenhTest, BreathmaskStagesWithoutChannelsAreSwitchedOff)
{
    writeConfigFile("speechenh_breathmask.ini",
                    "PreprocEnabled = true\r\nSigenhEnabled = true\r\nPostprocEnabled = true\r\n");
    MessageCapture messages;
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    EXPECT_EQ(d.ps->psPreproc, nullptr);
    EXPECT_EQ(d.ps->psSigenh, nullptr);
    EXPECT_EQ(d.ps->psPostproc, nullptr);
    EXPECT_TRUE(messages.contains("Number of Breathmask mic inputs is 0. Preprocessing disabled.", 2));
    EXPECT_TRUE(
        messages.contains("Number of Breathmask inputs for signal enhancement are 0. Signalenhancement disabled.", 2));
    EXPECT_TRUE(messages.contains("Number of Breathmask loudspeaker outputs is 0. Postprocessing disabled.", 2));
}

// The mask alone at 22050 Hz / 128 (no converters): analysis with the
// pre-emphasis, bypass routing, synthesis with the de-emphasis.  A steady
// tone leaves at its input amplitude within 0.05 dB (float arithmetic and
// the windows' overlap-add; the emphasis pair cancels exactly for a steady
// tone).
TEST_F(SpeechenhTest, MaskAlonePassesTonesAtTheirAmplitude)
{
    writeConfigFile("speechenh_breathmask.ini",
                    "PreprocEnabled = true\r\nPreprocActive = true\r\nPreprocAnaFBEnabled = true\r\n"
                    "PreprocAnafbActive = true\r\nSigenhEnabled = true\r\nPostprocEnabled = true\r\n"
                    "PostprocActive = true\r\nPostprocSynfbEnabled = true\r\nPostprocSynfbActive = true\r\n");
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 0, 2, 1, 0);
    ASSERT_NE(d.ps, nullptr);
    const int F = d.ps->iFrameshift;
    const double fs = d.ps->fSampleRate, A = 0.3;
    std::vector<float> lsp1;
    long n = 0;
    for (int m = 0; m < 100; ++m)
    {
        for (int i = 0; i < F; ++i, ++n)
        {
            d.mic->data[0][size_t(i)] = float(A * std::sin(2.0 * M_PI * 500.0 * double(n) / fs));
            d.radio->data[0][size_t(i)] = float(A * std::sin(2.0 * M_PI * 1000.0 * double(n) / fs));
        }
        d.process();
        lsp1.insert(lsp1.end(), d.lsp->data[1].begin(), d.lsp->data[1].end());
    }
    const int W = 2205;
    for (double f : {500.0, 1000.0})
        EXPECT_NEAR(20.0 * std::log10(toneAmplitude(lsp1.data() + lsp1.size() - W, W, f, fs) / A), 0.0, 0.05) << f;
}

// Magnitude (dB) at f of the parent's rate-2 converter cascade (the fixed
// elliptic sections of the common converter, y = b0 x + b1 x1 + b2 x2 +
// a1 y1 + a2 y2), evaluated in double precision on the unit circle.  Its
// passband sits 0.5 dB down at DC (-0.48 dB at 500 Hz, -0.42 dB at 1 kHz).
double converterGainDb(double f, double fs)
{
    const double s[3][5] = {{0.288789481, 0.506744921, 0.288789481, 0.976184011, -0.343558758},
                            {0.288789481, 0.236829504, 0.288789481, 0.557487905, -0.650689304},
                            {0.288789481, 0.110881254, 0.288789481, 0.297781736, -0.901288092}};
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / fs);
    std::complex<double> h = 1.0;
    for (const auto& c : s)
        h *= (c[0] + c[1] * z1 + c[2] * z1 * z1) / (1.0 - c[3] * z1 - c[4] * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

// A TTS prompt runs at half the mask rate; the pre-processing brings it up
// to the mask rate (the rate-2 converter cascade) before its analysis, so
// mixed into the mask loudspeaker it keeps its pitch: a 500 Hz TTS tone
// leaves the mask loudspeaker at 500 Hz at its amplitude times the
// cascade's response at the mask rate, within 0.1 dB (as the main path, see
// MaskAlonePassesTonesAtTheirAmplitude), and nothing lands at 1 kHz.
TEST_F(SpeechenhTest, TtsToneReachesTheMaskLoudspeakerAtItsOwnFrequency)
{
    writeConfigFile("speechenh_breathmask.ini",
                    "PreprocEnabled = true\r\nPreprocActive = true\r\nPreprocAnaFBEnabled = true\r\n"
                    "PreprocAnafbActive = true\r\nSigenhEnabled = true\r\nSigenhActive = true\r\n"
                    "SigenhEqEnabled = true\r\nSigenhEqualizerCombinerActive = true\r\nSigenhMixerEnabled = true\r\n"
                    "PostprocEnabled = true\r\nPostprocActive = true\r\nPostprocSynfbEnabled = true\r\n"
                    "PostprocSynfbActive = true\r\n");
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 1, 2, 1, 0);
    ASSERT_NE(d.ps, nullptr);
    ASSERT_EQ(d.ps->fSampleRateTts * 2.0f, d.ps->fSampleRate);
    const int Ft = d.ps->iFrameshiftTts;
    const double fsTts = d.ps->fSampleRateTts, fs = d.ps->fSampleRate, A = 0.3;
    std::vector<float> lsp0;
    long n = 0;
    for (int m = 0; m < 100; ++m)
    {
        for (int i = 0; i < Ft; ++i, ++n)
            d.tts->data[0][size_t(i)] = float(A * std::sin(2.0 * M_PI * 500.0 * double(n) / fsTts));
        d.process();
        lsp0.insert(lsp0.end(), d.lsp->data[0].begin(), d.lsp->data[0].end());
    }
    const int W = 2205;
    const float* x = lsp0.data() + lsp0.size() - W;
    ASSERT_EQ(d.ps->psPreproc->bTtsAtMainRate, 1);
    EXPECT_NEAR(20.0 * std::log10(toneAmplitude(x, W, 500.0, fs) / A), converterGainDb(500.0, fs), 0.1);
    EXPECT_LT(toneAmplitude(x, W, 1000.0, fs), A * 0.01);
}

// The bin mapping itself: ratio 2 takes every second bin and zeroes the
// upper half; ratio 1/2 spreads the bins (nearest, halves up).
TEST(BreathmaskTtsBins, MappingOntoTheMainGrid)
{
    std::vector<Cx> v(9);
    for (int k = 0; k < 9; ++k)
        v[size_t(k)] = Cx{float(k), -float(k)};
    TovixAlgCoreSpeechenhBreathmaskTtsToMainBins(v.data(), 9, 16000.0f, 8000.0f);
    const float afUp[9] = {0, 2, 4, 6, 8, 0, 0, 0, 0};
    for (int k = 0; k < 9; ++k)
        EXPECT_TRUE(v[size_t(k)].re == afUp[k] && v[size_t(k)].im == -afUp[k]) << k;
    for (int k = 0; k < 9; ++k)
        v[size_t(k)] = Cx{float(k), -float(k)};
    TovixAlgCoreSpeechenhBreathmaskTtsToMainBins(v.data(), 9, 8000.0f, 16000.0f);
    const float afDown[9] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int k = 0; k < 9; ++k)
        EXPECT_TRUE(v[size_t(k)].re == afDown[k]) << k;
}

// End to end inside the speech-enhancement top: parent 44.1 kHz / 64, mask
// 22050 Hz / 128 (ratio 4), 1 microphone (500 Hz), 1 radio downlink
// (1 kHz), 2 loudspeakers, 1 radio uplink.  Amplitudes of the two tones are
// measured by projection over the last 4410 samples (whole periods of
// both), after 0.7 s of settling, so the latency of the converters and
// filterbanks drops out.  A tone that passes arrives at the input amplitude
// times the converter's response twice (down and up; -0.96 dB at 500 Hz),
// within 0.1 dB (the mask alone is within 0.05 dB, see above), and so within
// 0.5 dB of the converted level; a tone that must not be there stays 40 dB
// below.
struct EndToEndCase
{
    const char* pcName;
    const char* pcStages;
    // Expected amplitude (0 or the input's) of 500 Hz / 1 kHz per output.
    bool abLsp0[2], abLsp1[2], abUplink[2];
};

class BreathmaskEndToEndTest : public SpeechenhTest, public ::testing::WithParamInterface<EndToEndCase>
{
};

TEST_P(BreathmaskEndToEndTest, TonesReachTheRoutedOutputs)
{
    const EndToEndCase& c = GetParam();
    writeConfigFile("speechenh.ini", "bBreathmaskEnabled = true\r\n");
    writeConfigFile("speechenh_breathmask.ini",
                    std::string("Active = true\r\nPreprocEnabled = true\r\nPreprocActive = true\r\n"
                                "PreprocAnaFBEnabled = true\r\nPreprocAnafbActive = true\r\n"
                                "PostprocEnabled = true\r\nPostprocActive = true\r\n"
                                "PostprocSynfbEnabled = true\r\nPostprocSynfbActive = true\r\n") +
                        c.pcStages);
    MessageCapture messages;
    TopDriver d(psRoot, psRootProfiler, 64, 44100.0f, 1, 1, 0, 0, 2, 1, 0);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    ASSERT_EQ(d.ps->iBreathmaskCallRatio, 4);
    const double fs = 44100.0, A = 0.3;
    const int iFrames = 560, F = 64;
    std::vector<float> lsp0, lsp1, up;
    long n = 0;
    for (int m = 0; m < iFrames; ++m)
    {
        for (int i = 0; i < F; ++i, ++n)
        {
            d.mic.data[0][size_t(i)] = float(A * std::sin(2.0 * M_PI * 500.0 * double(n) / fs));
            d.phone.data[0][size_t(i)] = float(A * std::sin(2.0 * M_PI * 1000.0 * double(n) / fs));
        }
        d.process();
        lsp0.insert(lsp0.end(), d.lsp.data[0].begin(), d.lsp.data[0].end());
        lsp1.insert(lsp1.end(), d.lsp.data[1].begin(), d.lsp.data[1].end());
        up.insert(up.end(), d.phoneOut.data[0].begin(), d.phoneOut.data[0].end());
    }
    const int W = 4410;
    const size_t start = lsp0.size() - size_t(W);
    struct Out
    {
        const char* pcName;
        const std::vector<float>* pv;
        const bool* pbExpect;
    };
    for (const Out& o : {Out{"loudspeaker 0", &lsp0, c.abLsp0}, Out{"loudspeaker 1", &lsp1, c.abLsp1},
                         Out{"radio uplink", &up, c.abUplink}})
    {
        const double afFreq[2] = {500.0, 1000.0};
        for (int t = 0; t < 2; ++t)
        {
            const double a = toneAmplitude(o.pv->data() + start, W, afFreq[t], fs);
            if (o.pbExpect[t])
                EXPECT_NEAR(20.0 * std::log10(a / A), 2.0 * converterGainDb(afFreq[t], fs), 0.1)
                    << o.pcName << " at " << afFreq[t] << " Hz";
            else
                EXPECT_LT(a, A * 0.01) << o.pcName << " at " << afFreq[t] << " Hz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BreathmaskEndToEndTest,
    ::testing::Values(EndToEndCase{"SwitchedOffEnhancement", "SigenhEnabled = true\r\nSigenhEqEnabled = true\r\n",
                                   {true, false}, {true, true}, {true, false}},
                      EndToEndCase{"EqualiserBypass",
                                   "SigenhEnabled = true\r\nSigenhActive = true\r\nSigenhEqEnabled = true\r\n",
                                   {true, false}, {true, true}, {true, false}},
                      EndToEndCase{"BaseStation", "BasestationEnabled = true\r\n", {false, true}, {false, true},
                                   {true, false}}),
    [](const ::testing::TestParamInfo<EndToEndCase>& i) { return std::string(i.param.pcName); });

// A simulated mask scene (mask_scene.py): harmonic speech, pink noise 5 dB
// below it, breathing bursts 10 dB above the noise, at 22050 Hz.  The
// detection's codebooks are trained (kmeans2) on the features the mask
// itself computes on a training scene; a second scene (another seed) then
// runs through the whole mask with noise estimation, breathing detection
// and suppression.  Over frames whose analysis window holds one class:
// breathing detected with Pd >= 0.9 and Pfa <= 0.05; on the radio uplink
// (the suppressed microphone 0, equal to it bin for bin every frame) the
// breathing segments drop by >= 20 dB and the speech segments by <= 3 dB
// (segment interiors, output aligned by its measured latency).
struct SceneRun
{
    std::vector<float> out;      // radio uplink samples
    std::vector<int> decisions;  // per frame
    std::vector<int> pure;       // per frame: the window's class, or -1
    int iFramesChecked = 0;
};

class BreathmaskSceneTest : public SpeechenhTest
{
protected:
    static const char* ini()
    {
        return "Active = true\r\nPreprocEnabled = true\r\nPreprocActive = true\r\nPreprocAnaFBEnabled = true\r\n"
               "PreprocAnafbActive = true\r\nSigenhEnabled = true\r\nSigenhActive = true\r\n"
               "SigenhMicsigenhEnabled = true\r\nSigenhMicsisgenhActive = true\r\n"
               "SigenhMicsigenhNoiseestEnabled = true\r\nEnabledSigenhMicsigenhNoiseestBasic = true\r\n"
               "SigenhMicsigenhBreathdetEnabled = true\r\nSigenhMicsigenhBreathdetActive = true\r\n"
               "SigenhMicsigenhBreathdetSampleRateInCodebook = 22050\r\n"
               "SigenhMicsigenhNoisefeedbsuppEnabled = true\r\nSigenhMicsigenhNoisefeedbsuppActive = true\r\n"
               "PostprocEnabled = true\r\nPostprocActive = true\r\nPostprocSynfbEnabled = true\r\n"
               "PostprocSynfbActive = true\r\n";
    }
    // Runs the scene of the folder; with pFeatures, the features of every
    // pure frame go there as "class f0 ... f10" lines.
    void run(const std::string& folder, SceneRun* r, std::ostringstream* pFeatures)
    {
        const std::string mic = readFileBytes(folder + "mic.f32"), lab = readFileBytes(folder + "labels.u8");
        ASSERT_EQ(mic.size(), lab.size() * sizeof(float));
        const float* x = reinterpret_cast<const float*>(mic.data());
        const unsigned char* y = reinterpret_cast<const unsigned char*>(lab.data());
        MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 0, 0, 1, 1, 0);
        ASSERT_NE(d.ps, nullptr);
        const int F = d.ps->iFrameshift, N = d.ps->iFftSize;
        ASSERT_EQ(F, 128);
        tTovixAlgCoreSpeechenhBreathmaskMicsigenh* m = d.ps->psSigenh->psMicsigenh;
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->psBreathdet, nullptr);
        ASSERT_EQ(m->psBreathdet->bActive, 1);
        const size_t n = lab.size();
        for (size_t end = F; end <= n; end += size_t(F))
        {
            std::memcpy(d.mic->data[0].data(), x + end - F, sizeof(float) * size_t(F));
            d.process();
            r->out.insert(r->out.end(), d.radioOut->data[0].begin(), d.radioOut->data[0].end());
            const Cx* up = d.ps->ppcRadioOut[0];
            const Cx* sup = d.ps->psSigenh->ppcMicIn[0];
            ASSERT_EQ(std::memcmp(up, sup, sizeof(Cx) * size_t(d.ps->iNumBins)), 0) << "frame " << r->pure.size();
            r->decisions.push_back(m->psBreathdet->iBreathing);
            int c = -1;
            if (end >= size_t(N))
            {
                c = y[end - 1];
                for (size_t i = end - size_t(N); i < end && c >= 0; ++i)
                    if (y[i] != c)
                        c = -1;
            }
            r->pure.push_back(c);
            if (pFeatures != nullptr && c >= 0)
            {
                const T_FLOAT* f = m->psBreathdet->ppfFeatures[0];
                bool bFinite = true;
                for (int i = 0; i < 11; ++i)
                    bFinite = bFinite && std::isfinite(f[i]);
                if (!bFinite)
                    continue;
                *pFeatures << c;
                for (int i = 0; i < 11; ++i)
                    *pFeatures << ' ' << f[i];
                *pFeatures << '\n';
            }
        }
    }
};

TEST_F(BreathmaskSceneTest, BreathingIsDetectedAndSuppressedSpeechPasses)
{
    const std::string train = m_folder + "train/", test = m_folder + "test/";
    QDir().mkpath(QString::fromStdString(train));
    QDir().mkpath(QString::fromStdString(test));
    ASSERT_FALSE(runMaskRef(m_folder, "mask_scene.py", "scene " + train + " 11 30").empty());
    ASSERT_FALSE(runMaskRef(m_folder, "mask_scene.py", "scene " + test + " 12 20").empty());
    writeConfigFile("speechenh_breathmask.ini", ini());
    // Stand-in codebooks so that the detection runs and computes its
    // features on the training scene.
    static const char* const kBooks[4] = {"breathing_codebook", "outbreathing_codebook", "speech_codebook",
                                          "pause_codebook"};
    for (int b = 0; b < 4; ++b)
    {
        const std::string dir = m_folder + "code_book/" + kBooks[b] + "/";
        QDir().mkpath(QString::fromStdString(dir));
        for (int v = 0; v < (b == 2 ? 64 : 16); ++v)
            writeFileBytes(dir + "codebook_col" + std::to_string(v) + ".txt",
                           "1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n" + std::to_string(v + 1) + "\n");
    }
    std::ostringstream features;
    {
        SceneRun r;
        run(train, &r, &features);
    }
    if (HasFatalFailure())
        return;
    writeConfigFile("features.txt", features.str());
    const std::string counts = runMaskRef(m_folder, "mask_scene.py", "train " + m_folder);
    ASSERT_FALSE(counts.empty());

    SceneRun r;
    run(test, &r, nullptr);
    if (HasFatalFailure())
        return;
    int iBreath = 0, iHit = 0, iOther = 0, iFalse = 0;
    for (size_t f = 0; f < r.pure.size(); ++f)
    {
        if (r.pure[f] < 0)
            continue;
        const bool bTruth = r.pure[f] <= 1, bSaid = r.decisions[f] <= 1;
        (bTruth ? iBreath : iOther) += 1;
        (bTruth ? iHit : iFalse) += bTruth == bSaid ? (bTruth ? 1 : 0) : (bTruth ? 0 : 1);
    }
    ASSERT_GT(iBreath, 100);
    ASSERT_GT(iOther, 100);
    const double Pd = double(iHit) / iBreath, Pfa = double(iFalse) / iOther;
    EXPECT_GE(Pd, 0.9) << "training frames per class: " << counts;
    EXPECT_LE(Pfa, 0.05) << "training frames per class: " << counts;

    // Energies of input and output per class over segment interiors.
    const std::string mic = readFileBytes(test + "mic.f32"), lab = readFileBytes(test + "labels.u8");
    const float* x = reinterpret_cast<const float*>(mic.data());
    const unsigned char* y = reinterpret_cast<const unsigned char*>(lab.data());
    const size_t n = r.out.size();
    // Latency: the lag of the largest cross-correlation over the speech.
    size_t iLag = 0;
    double dBest = -1.0;
    for (size_t L = 0; L < 2048; ++L)
    {
        double c = 0.0;
        for (size_t i = 0; i + L < n; i += 3)
            if (y[i] == 2)
                c += double(x[i]) * double(r.out[i + L]);
        if (c > dBest)
        {
            dBest = c;
            iLag = L;
        }
    }
    const size_t M = 2205;  // 0.1 s margin inside each segment
    double eIn[4] = {0, 0, 0, 0}, eOut[4] = {0, 0, 0, 0};
    for (size_t i = M; i + M + iLag < n; ++i)
        if (y[i - M] == y[i] && y[i + M] == y[i])
        {
            eIn[y[i]] += double(x[i]) * x[i];
            eOut[y[i]] += double(r.out[i + iLag]) * r.out[i + iLag];
        }
    const double dIn = 10.0 * std::log10((eIn[0] + eIn[1]) / (eOut[0] + eOut[1]));
    const double dSpeech = 10.0 * std::log10(eIn[2] / eOut[2]);
    EXPECT_GE(dIn, 20.0) << "latency " << iLag << ", Pd " << Pd << ", Pfa " << Pfa;
    EXPECT_LE(dSpeech, 3.0) << "latency " << iLag;
    RecordProperty("Pd", std::to_string(Pd));
    RecordProperty("Pfa", std::to_string(Pfa));
    RecordProperty("BreathingAttenuationDb", std::to_string(dIn));
    RecordProperty("SpeechAttenuationDb", std::to_string(dSpeech));
    std::printf("scene: Pd %.3f Pfa %.3f breathing -%.1f dB speech -%.1f dB latency %zu\n", Pd, Pfa, dIn, dSpeech,
                iLag);
}

}  // namespace

}  // namespace core_speechenh_breathmask_breathmask_test
