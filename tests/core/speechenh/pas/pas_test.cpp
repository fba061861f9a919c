// Public-address top: sizes from "speechenh_pas.ini" (subbands from the
// bandwidth and the decimation grid, the bandwidth clamp), the bridges of
// absent parts, and the failures that make the whole init fail.
#include "pas_fixture.h"

#include <cmath>

#include "core/common/filterbank_analysis.h"
#include "core/speechenh/pas/postproc.h"
#include "core/speechenh/pas/preproc.h"
#include "core/speechenh/pas/sigenh.h"

namespace core_speechenh_pas_pas_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

// Quiet noise: both parts within +-1e-10 (and not all zero).
bool quietNoise(const Cx* pc, int n)
{
    bool bAnyNonZero = false;
    for (int k = 0; k < n; ++k)
    {
        if (!(std::fabs(pc[k].re) <= 1e-10f && std::fabs(pc[k].im) <= 1e-10f))
            return false;
        bAnyNonZero = bAnyNonZero || pc[k].re != 0.0f || pc[k].im != 0.0f;
    }
    return bAnyNonZero;
}

}  // namespace

TEST_F(SpeechenhTest, WithoutAFileThePasTakesTheCallersSettings)
{
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 2, 4);
    ASSERT_NE(d.ps, nullptr);
    const tTovixAlgCoreSpeechenhPas* p = d.ps;
    EXPECT_EQ(p->iPasFrameShift, 64);
    EXPECT_EQ(p->fPasSampleRate, 16000.0f);
    EXPECT_EQ(p->iNumMicIn, 2);
    EXPECT_EQ(p->iNumLspOut, 4);
    EXPECT_EQ(p->iPasFftSize, 256);
    EXPECT_EQ(p->iNumBins, 129);
    EXPECT_EQ(p->iNumSubbands, 129);
    EXPECT_NE(p->psPreproc, nullptr);
    EXPECT_NE(p->psSigenh, nullptr);
    EXPECT_NE(p->psPostproc, nullptr);
    EXPECT_EQ(p->psRoomEffects, nullptr);
}

struct BandCase
{
    float fs;
    const char* pcBandwidth;
    int iSubbands;
    float fBandwidth;
    const char* pcWarning;  // or ""
};

class PasBandTest : public SpeechenhTest, public ::testing::WithParamInterface<BandCase>
{
};

// trunc(B / fs * N + 0.5) + 1 subbands; a bandwidth above fs/2 is clamped
// with the warning naming both values.
TEST_P(PasBandTest, SubbandsFollowTheBandwidth)
{
    const BandCase& c = GetParam();
    writeConfigFile("speechenh_pas.ini", iniLines({std::string("PasProcessingBandwidth = ") + c.pcBandwidth}));
    MessageCapture messages;
    PasDriver d(psRoot, psRootProfiler, 64, c.fs, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    EXPECT_EQ(d.ps->iNumSubbands, c.iSubbands);
    EXPECT_EQ(d.ps->fProcessingBandwidth, c.fBandwidth);
    if (*c.pcWarning != 0)
    {
        EXPECT_TRUE(messages.contains(c.pcWarning, 2)) << messages.dump();
    }
    else
    {
        EXPECT_FALSE(messages.contains("larger than half the sample rate")) << messages.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasBandTest,
    ::testing::Values(BandCase{16000.0f, "4000", 65, 4000.0f, ""}, BandCase{16000.0f, "8000", 129, 8000.0f, ""},
                      BandCase{16000.0f, "3990", 65, 3990.0f, ""}, BandCase{16000.0f, "3960", 64, 3960.0f, ""},
                      BandCase{44100.0f, "30000", 129, 22050.0f,
                               "PAS signal processing bandwidth 30000 Hz larger than half the sample rate. Reset to "
                               "the maximum possible value of 22050 Hz."},
                      // Beyond the int range: named saturated (the conversion was undefined).
                      BandCase{44100.0f, "73145666666666666", 129, 22050.0f,
                               "PAS signal processing bandwidth 2147483647 Hz larger than half the sample rate. Reset "
                               "to the maximum possible value of 22050 Hz."},
                      BandCase{16000.0f, "inf", 129, 8000.0f,
                               "PAS signal processing bandwidth 2147483647 Hz larger than half the sample rate. Reset "
                               "to the maximum possible value of 8000 Hz."}));

// With decimation the subbands end at the last grid entry at or below the
// bandwidth bin (the grid as the filterbanks compute it).
TEST_F(SpeechenhTest, WithDecimationTheSubbandsEndAtTheBandwidthBinOfTheGrid)
{
    writeConfigFile("speechenh_pas.ini",
                    iniLines({"FbDecEnabled = true", "PasProcessingBandwidth = 7000", "PasFftOrder = 512"}));
    PasDriver d(psRoot, psRootProfiler, 128, 16000.0f, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    float fCutoff = 6000.0f;
    T_INT iFull = 0, iDec = 0, iGrid = 0, iCenter = 0;
    TovixAlgCoreCommonFilterbankCalcDecGridSize(3.37f, &fCutoff, 0, 16000.0f, 512, &iFull, &iDec, &iGrid, &iCenter);
    std::vector<T_INT> grid(static_cast<size_t>(iGrid));
    TovixAlgCoreCommonFilterbankCalcDecGrid(grid.data(), iFull, iDec, 0, 512, fCutoff, 16000.0f);
    const int w = int(7000.0 / 16000.0 * 512 + 0.5);  // 224
    int iLast = 0;
    for (int i = 0; i < iGrid; ++i)
        if (grid[size_t(i)] <= w)
            iLast = i;
    EXPECT_EQ(d.ps->iNumSubbands, iLast + 1);
    EXPECT_LT(d.ps->iNumSubbands, iGrid);
    EXPECT_EQ(d.ps->fMainCutoffFreq, fCutoff);
}

TEST_F(SpeechenhTest, WithoutMicrophonesThePreprocessingIsOffAndTheSpectraQuietNoise)
{
    writeConfigFile("speechenh_pas.ini", iniLines({"PasNumMicIn = 0"}));
    MessageCapture messages;
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    EXPECT_TRUE(messages.contains("Number of PAS mic inputs is 0. Preprocessing disabled.", 2)) << messages.dump();
    EXPECT_EQ(d.ps->psPreproc, nullptr);
    d.process();
    // No microphone row exists to be read: the loudspeakers get quiet noise.
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < d.ps->iNumSubbands; ++k)
            EXPECT_LE(std::fabs(d.ps->ppcLspOutSpecEnh[j][k].re), 1e-10f);
    for (const auto& row : d.out->data)
        for (float v : row)
            EXPECT_TRUE(std::isfinite(v) && std::fabs(v) < 1e-6f) << v;
}

struct BridgeCase
{
    int iMics;
    int iLsps;
};

class PasBridgeTest : public SpeechenhTest, public ::testing::WithParamInterface<BridgeCase>
{
};

// Without post-processing output j carries input j, or input 0 beyond the
// inputs; without inputs it is quiet noise.  With more inputs than outputs
// only the outputs are written.
TEST_P(PasBridgeTest, WithoutPostprocessingTheInputsReachTheOutputs)
{
    const BridgeCase& c = GetParam();
    writeConfigFile("speechenh_pas.ini", iniLines({"EnabledPostproc = false", "EnabledSigenh = false"}));
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, c.iMics, c.iLsps);
    ASSERT_NE(d.ps, nullptr);
    for (int m = 0; m < c.iMics; ++m)
        for (int n = 0; n < 64; ++n)
            d.in->data[size_t(m)][size_t(n)] = float(m + 1) + 0.001f * float(n);
    // The high-pass filters the inputs in place; the outputs take the
    // filtered rows, so the expected rows are taken after the frame.
    d.process();
    for (int j = 0; j < c.iLsps; ++j)
        for (int n = 0; n < 64; ++n)
        {
            const float v = d.out->data[size_t(j)][size_t(n)];
            if (c.iMics == 0)
            {
                EXPECT_LE(std::fabs(v), 1e-10f);
            }
            else
            {
                EXPECT_EQ(v, d.in->data[size_t(j < c.iMics ? j : 0)][size_t(n)]) << j << " " << n;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Table, PasBridgeTest,
                         ::testing::Values(BridgeCase{2, 4}, BridgeCase{3, 2}, BridgeCase{2, 2}, BridgeCase{0, 3}));

// A failing child fails the PAS with the child's message.
TEST_F(SpeechenhTest, AFailingChildFailsThePas)
{
    writeConfigFile("speechenh_pas.ini", iniLines({"EnabledRoomeffects = true"}));
    MessageCapture messages;
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 4, 8);
    EXPECT_EQ(d.ps, nullptr);
    EXPECT_TRUE(messages.contains("Number of microphones is not correct!", 2)) << messages.dump();
    EXPECT_TRUE(messages.contains("Initialization of the PAS room effects module has not been successful", 3))
        << messages.dump();
}

TEST_F(SpeechenhTest, CountsAndSizesFromTheFileAreChecked)
{
    writeConfigFile("speechenh_pas.ini", iniLines({"PasNumMicIn = -3", "PasNumLspOut = 100000", "PasFftOrder = 300"}));
    MessageCapture messages;
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
    ASSERT_NE(d.ps, nullptr);
    EXPECT_EQ(d.ps->iNumMicIn, 2);
    EXPECT_EQ(d.ps->iNumLspOut, 2);
    EXPECT_EQ(d.ps->iPasFftSize, 256);
    EXPECT_EQ(messages.count("speechenh_pas.ini", 2), 3) << messages.dump();
}

// ------------------------------------------------------ pre-processing

TEST_F(SpeechenhTest, WithoutTheAnalysisTheMicrophoneSpectraHoldQuietNoiseEveryFrame)
{
    writeConfigFile("speechenh_pas.ini", iniLines({"EnabledAnaFBMic = false", "PasProcessingBandwidth = 4000"}));
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
    ASSERT_NE(d.ps, nullptr);
    for (int f = 0; f < 3; ++f)
    {
        for (auto& row : d.in->data)
            row.assign(row.size(), 0.5f);
        d.process();
        for (int m = 0; m < 2; ++m)
            EXPECT_TRUE(quietNoise(d.ps->ppcMicInSpec[m], d.ps->iNumSubbands)) << f;
    }
}

// ----------------------------------------------------- post-processing

TEST_F(SpeechenhTest, WithoutTheSynthesisTheLoudspeakerFramesAreZero)
{
    writeConfigFile("speechenh_pas.ini", iniLines({"EnabledSynFBLspOut = false", "EnabledEqualizer = false"}));
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 2);
    ASSERT_NE(d.ps, nullptr);
    for (int f = 0; f < 4; ++f)
    {
        for (int n = 0; n < 64; ++n)
            d.in->data[0][size_t(n)] = 0.5f * std::sin(0.3f * float(f * 64 + n));
        d.process();
        for (const auto& row : d.out->data)
            for (float v : row)
                EXPECT_EQ(v, 0.0f);
    }
}

// Bins above the processed band reach the synthesis as quiet noise, never
// as values of earlier frames.
TEST_F(SpeechenhTest, BinsAboveTheBandCarryQuietNoiseIntoTheSynthesis)
{
    writeConfigFile("speechenh_pas.ini", iniLines({"PasProcessingBandwidth = 4000"}));
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    const int K = d.ps->iNumSubbands;
    ASSERT_EQ(K, 65);
    for (int k = K; k < d.ps->iNumBins; ++k)
        d.ps->ppcLspOutSpecEnh[0][k] = Cx{3.0f, -3.0f};
    for (auto& row : d.in->data)
        row.assign(row.size(), 0.25f);
    d.process();
    EXPECT_TRUE(quietNoise(d.ps->ppcLspOutSpecEnh[0] + K, d.ps->iNumBins - K));
}

struct LimiterCase
{
    const char* pcLines;
    float fSoftDb;
    float fHardDb;
};

class PasLimiterTest : public SpeechenhTest, public ::testing::WithParamInterface<LimiterCase>
{
};

// One working value from 0 dB: a missing hard key repeats the soft one.  The
// dB fields carry the values read, so a saved file keeps them.
TEST_P(PasLimiterTest, ThresholdsFromTheFileSetTheFactorsAndTheDecibels)
{
    writeConfigFile("speechenh_pas.ini", GetParam().pcLines);
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    const tTovixAlgCoreCommonLimiterHybrid* l = d.ps->psPostproc->psLimiter;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->fSoftThreshold, GetParam().fSoftDb);
    EXPECT_EQ(l->fHardThreshold, GetParam().fHardDb);
    EXPECT_NEAR(l->fSoftThresholdLin, std::pow(10.0, -GetParam().fSoftDb / 20.0), 1e-6);
    EXPECT_NEAR(l->fHardThresholdLin, std::pow(10.0, -GetParam().fHardDb / 20.0), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, PasLimiterTest,
                         ::testing::Values(LimiterCase{"SoftlimiterThreshold = 6\r\n", 6.0f, 6.0f},
                                           LimiterCase{"SoftlimiterThreshold = 3\r\nHardlimiterThreshold = 1\r\n",
                                                       3.0f, 1.0f},
                                           LimiterCase{"ActivePAS = true\r\n", 0.0f, 0.0f}));

TEST_F(SpeechenhTest, LowDelaySynthesisWindowIsHalfTheFftSize)
{
    PasDriver d(psRoot, psRootProfiler, 64, 16000.0f, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    ASSERT_NE(d.ps->psPostproc->psSynFBLspOut, nullptr);
    EXPECT_EQ(d.ps->psPostproc->psSynFBLspOut->iWindowLength, 128);
}

// The speech-enhancement top builds the PAS, reads its counts back and adds
// its loudspeaker output: with the post-processing off the PAS passes its
// (high-passed) microphone frames, so a 1 kHz tone reaches the outputs.
TEST_F(SpeechenhTest, TheTopRunsThePasAndAddsItsOutput)
{
    writeConfigFile("speechenh.ini", iniLines({"bPasEnabled = true"}));
    writeConfigFile("speechenh_pas.ini", iniLines({"EnabledPostproc = false", "PasNumLspOut = 3"}));
    MessageCapture messages;
    TopDriver d(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 1, 0, 3, 1, 1);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    EXPECT_TRUE(messages.contains("Public address system init successful.", 0));
    EXPECT_EQ(d.ps->iNumPasMicIn, 2);
    EXPECT_EQ(d.ps->iNumPasLspOut, 3);
    double dPower = 0.0;
    for (int f = 0; f < 50; ++f)
    {
        for (int n = 0; n < 64; ++n)
            d.mic.data[0][size_t(n)] = 0.5f * std::sin(2.0f * float(M_PI) * 1000.0f * float(f * 64 + n) / 16000.0f);
        d.process();
        if (f >= 40)
            for (float v : d.lsp.data[2])
                dPower += double(v) * v;
    }
    // Loudspeaker 2 takes microphone 0; the 100 Hz high-pass leaves the
    // 1 kHz tone within 0.1 dB: power 0.125 per sample.
    EXPECT_NEAR(10.0 * std::log10(dPower / 640.0 / 0.125), 0.0, 0.1);
}

}  // namespace core_speechenh_pas_pas_test
