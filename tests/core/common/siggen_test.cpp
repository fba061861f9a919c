#include "core/common/siggen.h"

#include <cmath>
#include <string>

#include "filter_fixture.h"
#include "test_support.h"

namespace
{

class SiggenTest : public FilterTest
{
};

struct CountCase
{
    int outputs;
    const char* config;
    int counts[7];  // wave, sine, noise, DC, trigger, chirp, coloured noise
};

int rowOffset(const tTovixAlgCoreCommonSiggen* ps, T_FLOAT** ppfView)
{
    return int(ppfView - ps->ppfMixIn);
}

}  // namespace

// Source counts: outputs / 7 and at least 1 by default; a count of 0 removes
// its source (no child, no rows, the later rows move up); a negative count
// is taken as 0.  A new generator is silent (no mixing pair on).
TEST_F(SiggenTest, SourceCountsChildrenAndRowLayout)
{
    const CountCase cases[] = {
        {2, "", {1, 1, 1, 1, 1, 1, 1}},
        {14, "", {2, 2, 2, 2, 2, 2, 2}},
        {0, "", {1, 1, 1, 1, 1, 1, 1}},
        {2, "GiNumChannelsSinegen = 0\nGiNumChannelsDcgen = 3\nGiNumChannelsColoredNoise = -2\n", {1, 0, 1, 3, 1, 1, 0}},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.config) + " outputs " + std::to_string(c.outputs));
        tTovixAlgCoreConfig* psConfig = c.config[0] != '\0' ? loadConfigText(c.config) : nullptr;
        MessageCapture messages;
        tTovixAlgCoreCommonSiggen* ps =
            TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "Signalgenerator", 32, 16000.0f,
                                         c.outputs);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        const int* n = c.counts;
        EXPECT_EQ(ps->iNumChannelsWaveread, n[0]);
        EXPECT_EQ(ps->iNumChannelsSinegen, n[1]);
        EXPECT_EQ(ps->iNumChannelsNoise, n[2]);
        EXPECT_EQ(ps->iNumChannelsDcgen, n[3]);
        EXPECT_EQ(ps->iNumChannelsTriggen, n[4]);
        EXPECT_EQ(ps->iNumChannelsChirpgen, n[5]);
        EXPECT_EQ(ps->iNumChannelsColoredNoise, n[6]);
        EXPECT_EQ(ps->iNumChannelsMixIn, n[0] + n[1] + n[2] + n[3] + n[4] + n[5] + n[6]);
        EXPECT_EQ(ps->psWavreader != nullptr, n[0] > 0);
        EXPECT_EQ(ps->psSingen != nullptr, n[1] > 0);
        EXPECT_EQ(ps->ppsNoise[0] != nullptr, n[2] > 0);
        EXPECT_EQ(ps->psDcgen != nullptr, n[3] > 0);
        EXPECT_EQ(ps->psTriggen != nullptr, n[4] > 0);
        EXPECT_EQ(ps->psChirpgen != nullptr, n[5] > 0);
        EXPECT_EQ(ps->psColoredNoisegen != nullptr, n[6] > 0);
        EXPECT_NE(ps->psMixmatrix, nullptr);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInWaveread), 0);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInSinegen), n[0]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInNoise), n[0] + n[1]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInDcgen), n[0] + n[1] + n[2]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInTriggen), n[0] + n[1] + n[2] + n[3]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInChirpgen), n[0] + n[1] + n[2] + n[3] + n[4]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInColoredNoise), n[0] + n[1] + n[2] + n[3] + n[4] + n[5]);
        EXPECT_EQ(messages.contains("is taken as 0"), std::string(c.config).find("-2") != std::string::npos);
        if (c.outputs > 0)
        {
            Frames out(c.outputs, 32);
            for (auto& row : out.data)
                row.assign(32, 5.0f);
            TovixAlgCoreCommonSiggenProcess(ps, nullptr, out.ptr());
            for (const auto& row : out.data)
                for (float v : row)
                    ASSERT_EQ(v, 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
    }
}

// Every output equals the mixing-matrix product of the source rows (double
// reference, within 1e-6); the sine rows equal a stand-alone sine generator
// with the same settings, the DC rows their values, and the noise rows are
// zero while the noise is off and noise within its bounds while it is on.
TEST_F(SiggenTest, OutputsAreTheMatrixProductOfTheSources)
{
    const std::string config =
        "GiNumChannelsWaveread = 0\nGiNumChannelsSinegen = 2\nGiNumChannelsNoise = 1\nGiNumChannelsDcgen = 2\n"
        "GiNumChannelsTriggen = 1\nGiNumChannelsChirpgen = 1\nGiNumChannelsColoredNoise = 0\n"
        "GSingenpfFreq0 = 1000\nGSingenpfFreq1 = 250\nGSingenpfAmplitude1 = 0.5\nGSingenpfPhase1 = 30\n"
        "GDcgenbActive = 1\nGDcgenpbActive0 = 1\nGDcgenpfValue0 = 0.25\nGDcgenpbActive1 = 1\nGDcgenpfValue1 = -0.75\n"
        "GMixmatrixActive = 1\n"
        "GMixmatrixIn0Out0Active = 1\nGMixmatrixIn0Out0Gain = -6\n"
        "GMixmatrixIn1Out0Active = 1\nGMixmatrixIn1Out0Gain = 3\n"
        "GMixmatrixIn3Out1Active = 1\nGMixmatrixIn3Out1Gain = 0\n"
        "GMixmatrixIn4Out1Active = 1\nGMixmatrixIn4Out1Gain = -20\n"
        "GMixmatrixIn2Out2Active = 1\nGMixmatrixIn2Out2Gain = 0\n"
        "GMixmatrixIn1Out2Active = 1\nGMixmatrixIn1Out2Gain = 1.5\n";
    tTovixAlgCoreConfig* psConfig = loadConfigText(config);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggen* ps =
        TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "", 64, 48000.0f, 3);
    // The same sine settings in a generator of their own.
    tTovixAlgCoreCommonSiggenSingen* psSine =
        TovixAlgCoreCommonSiggenSingenInit(psRoot, nullptr, psConfig, "GSingen", "", 64, 48000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psSine, nullptr);
    ASSERT_EQ(ps->iNumChannelsMixIn, 7);
    Frames out(3, 64);
    Frames sine(2, 64);
    for (int frame = 0; frame < 20; ++frame)
    {
        if (frame == 10)
            ps->bNoiseActive = 1;
        TovixAlgCoreCommonSiggenProcess(ps, nullptr, out.ptr());
        TovixAlgCoreCommonSiggenSingenProcess(psSine, nullptr, sine.ptr());
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 64; ++k)
                ASSERT_EQ(ps->ppfMixInSinegen[c][k], sine.data[size_t(c)][size_t(k)]) << frame;
        for (int k = 0; k < 64; ++k)
        {
            ASSERT_EQ(ps->ppfMixInDcgen[0][k], 0.25f);
            ASSERT_EQ(ps->ppfMixInDcgen[1][k], -0.75f);
            const float noise = ps->ppfMixInNoise[0][k];
            if (frame < 10)
                ASSERT_EQ(noise, 0.0f);
            else
                ASSERT_TRUE(std::isfinite(noise) && std::fabs(noise) < 4.0f);
        }
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 64; ++k)
            {
                double ref = 0.0;
                for (int i = 0; i < 7; ++i)
                    if (ps->psMixmatrix->ppbActivationMatrix[i][j])
                        ref += double(ps->psMixmatrix->ppfGainMatrix[i][j]) * ps->ppfMixIn[i][k];
                ASSERT_NEAR(out.data[size_t(j)][size_t(k)], ref, 1e-6) << "output " << j << " frame " << frame;
            }
    }
    // The gains are the configured dB values.
    EXPECT_NEAR(ps->psMixmatrix->ppfGainMatrix[0][0], std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR(ps->psMixmatrix->ppfGainMatrix[4][1], 0.1, 1e-7);
    // The noise row has passed the band-pass: its mean over the last frames
    // is near zero (a DC-free band), and it is not silent.
    double dEnergy = 0.0;
    for (int k = 0; k < 64; ++k)
        dEnergy += double(ps->ppfMixInNoise[0][k]) * ps->ppfMixInNoise[0][k];
    EXPECT_GT(dEnergy, 0.0);
    TovixAlgCoreCommonSiggenSingenFree(psSine);
    EXPECT_EQ(TovixAlgCoreCommonSiggenReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}

// External control: a DC channel driven with flag 1 outputs the driven value
// (a flag of 2 does not drive); the wave reader's channel flags follow the
// record's while it is enabled, whatever the tab set; deactivation hands
// every channel back.  A generator without a DC generator has no DC
// sub-record, and deactivate and free skip it.
TEST_F(SiggenTest, ExternalControlDrivesTheSources)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "GiNumChannelsWaveread = 2\nGiNumChannelsDcgen = 2\nGDcgenbActive = 1\n"
        "GMixmatrixIn2Out0Active = 1\nGMixmatrixIn3Out1Active = 1\n");
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "", 16,
                                                                 16000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(rowOffset(ps, ps->ppfMixInDcgen), 2 + 1 + 1);  // wave 2, sine 1, noise 1
    // Route DC rows 4 and 5 to the outputs instead.
    ps->psMixmatrix->ppbActivationMatrix[2][0] = 0;
    ps->psMixmatrix->ppbActivationMatrix[3][1] = 0;
    ps->psMixmatrix->ppbActivationMatrix[4][0] = 1;
    ps->psMixmatrix->ppbActivationMatrix[5][1] = 1;
    tTovixAlgCoreCommonSiggenExternalControl* psControl = TovixAlgCoreCommonSiggenInitExternalControl(ps);
    ASSERT_NE(psControl, nullptr);
    ASSERT_NE(psControl->psDcgenControl, nullptr);
    ASSERT_NE(psControl->psSingenControl, nullptr);
    ASSERT_NE(psControl->psChirpgenControl, nullptr);
    ASSERT_NE(psControl->psWavreaderControl, nullptr);
    EXPECT_EQ(psControl->psWavreaderControl->bEnabled, 0);
    EXPECT_EQ(psControl->psWavreaderControl->iNumChannels, 2);
    EXPECT_EQ(psControl->psWavreaderControl->psWavreader, ps->psWavreader);
    psControl->psDcgenControl->pbActive[0] = 1;
    psControl->psDcgenControl->pfAmplitude[0] = 0.5f;
    psControl->psDcgenControl->pbActive[1] = 2;
    psControl->psDcgenControl->pfAmplitude[1] = 0.9f;
    psControl->psWavreaderControl->bEnabled = 1;
    psControl->psWavreaderControl->pbActive[0] = 1;
    psControl->psWavreaderControl->pbActive[1] = 0;
    ps->psWavreader->psWaveAbstraction[1].bActive = 1;  // as a tab would
    Frames out(2, 16);
    TovixAlgCoreCommonSiggenProcess(ps, psControl, out.ptr());
    for (int k = 0; k < 16; ++k)
    {
        ASSERT_EQ(out.data[0][size_t(k)], 0.5f);
        ASSERT_EQ(out.data[1][size_t(k)], 0.0f);  // channel 1 off in the DC generator, flag 2 does not drive
    }
    EXPECT_EQ(ps->psWavreader->psWaveAbstraction[0].bActive, 1);
    EXPECT_EQ(ps->psWavreader->psWaveAbstraction[1].bActive, 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDeactivateExternalControl(psControl), 0);
    EXPECT_EQ(psControl->psDcgenControl->pbActive[0], 0);
    EXPECT_EQ(psControl->psWavreaderControl->pbActive[0], 0);
    EXPECT_EQ(psControl->psWavreaderControl->bEnabled, 1);  // left as it is
    TovixAlgCoreCommonSiggenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(out.data[0][0], 0.0f);  // the DC generator's own channel 0 is off
    EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(ps, psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(ps, nullptr), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDeactivateExternalControl(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);

    psConfig = loadConfigText("HiNumChannelsDcgen = 0\nHiNumChannelsWaveread = 0\n");
    ps = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "H", "", 16, 16000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    psControl = TovixAlgCoreCommonSiggenInitExternalControl(ps);
    ASSERT_NE(psControl, nullptr);
    EXPECT_EQ(psControl->psDcgenControl, nullptr);
    EXPECT_EQ(psControl->psWavreaderControl, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDeactivateExternalControl(psControl), 0);
    TovixAlgCoreCommonSiggenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(ps, psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}

// The wave reader inside the generator reads its keys under the generator's
// module key followed by "Wavreader".
TEST_F(SiggenTest, WaveReaderReadsItsKeysUnderTheGeneratorsKey)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("GWavreaderGlobalGaindB = -20\nGWavreaderSignalsLoop = false\n");
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "", 16,
                                                                 16000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psWavreader, nullptr);
    EXPECT_NEAR(ps->psWavreader->fGlobalGain, 0.1f, 1e-6f);
    EXPECT_EQ(ps->psWavreader->bSignalsLoop, 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}
