#include "core/common/snrest.h"

#include <cmath>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/smoothing.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

class SnrestTest : public FilterTest
{
};

// Speech that is the noise scaled by g gives the estimate g in every bin,
// and the mean g, per channel: filterbank and time smoothing are linear, so
// only float rounding separates the ratio from g (relative 1e-5).  The
// rise/fall limit is not linear (it steps by fixed factors) and is off here.
TEST_F(SnrestTest, ScaledNoiseGivesTheScaleInEveryBin)
{
    const int N = 3, R = 64;
    tTovixAlgCoreConfig* psConfig = loadConfigText("AcsSnrest iFftOrder = 512\nAcsSnrestSmoothingIncdecActive = 0\n");
    tTovixAlgCoreCommonSnrest* ps = TovixAlgCoreCommonSnrestInit(psRoot, psRootProfiler, psConfig, R, N, 16000.0f, "Acs");
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFftOrder, 512);
    EXPECT_EQ(ps->iNumBins, 257);
    ASSERT_NE(ps->psAnaFB, nullptr);
    ASSERT_NE(ps->psSnrCalc, nullptr);
    EXPECT_EQ(ps->psSnrCalc->psSmoothing->bIncdecActive, 0);
    EXPECT_NEAR(ps->psSnrCalc->fSpeechActivityThreshold, 1e-5f, 1e-10f);
    const float g[N] = {2.0f, 0.5f, 31.6227766f};
    Frames speech(N, R), noiseRows(N, R);
    for (int f = 0; f < 40; f++)
    {
        for (int c = 0; c < N; c++)
        {
            const std::vector<float> x = noise(R, unsigned(1000 * c + f));
            for (int n = 0; n < R; n++)
            {
                noiseRows.data[size_t(c)][size_t(n)] = x[size_t(n)];
                speech.data[size_t(c)][size_t(n)] = g[c] * x[size_t(n)];
            }
        }
        TovixAlgCoreCommonSnrestProcess(ps, speech.ptr(), noiseRows.ptr());
    }
    for (int c = 0; c < N; c++)
    {
        for (int j = 0; j < 257; j++)
            ASSERT_NEAR(ps->psSnrCalc->ppfSnrEst[c][j], g[c], 1e-5f * g[c]) << "channel " << c << " bin " << j;
        EXPECT_NEAR(ps->psSnrCalc->pfSnrEstMean[c], g[c], 1e-5f * g[c]);
    }
    EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);
}

// Silent speech is inactive everywhere: every estimate and the mean are 1.
// A silent noise path with speech gives large but finite estimates.  (The
// rise/fall limit, off here, starts from its reset level and needs seconds to
// fall below the threshold.)
TEST_F(SnrestTest, SilentSpeechAndSilentNoise)
{
    const int R = 64;
    tTovixAlgCoreConfig* psConfig = loadConfigText("SnrestSmoothingIncdecActive = 0\n");
    tTovixAlgCoreCommonSnrest* ps = TovixAlgCoreCommonSnrestInit(psRoot, psRootProfiler, psConfig, R, 1, 16000.0f, "");
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumBins, 513);
    EXPECT_EQ(ps->eSnrEstimationType, TOVIX_SNREST_INPUT_TIME_SIGNALS);
    Frames speech(1, R), noiseRows(1, R);
    for (int f = 0; f < 20; f++)
    {
        const std::vector<float> x = noise(R, unsigned(f));
        std::copy(x.begin(), x.end(), noiseRows.data[0].begin());
        TovixAlgCoreCommonSnrestProcess(ps, speech.ptr(), noiseRows.ptr());
    }
    for (int j = 0; j < 513; j++)
        ASSERT_EQ(ps->psSnrCalc->ppfSnrEst[0][j], 1.0f) << j;
    EXPECT_EQ(ps->psSnrCalc->pfSnrEstMean[0], 1.0f);

    EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);

    // A calculation of its own fed noise spectra of exact zeros.
    psConfig = loadConfigText("ZSmoothingIncdecActive = 0\n");
    tTovixAlgCoreCommonSnrestCalc* psCalc =
        TovixAlgCoreCommonSnrestCalcInit(psRoot, psRootProfiler, psConfig, R, 1, 16000.0f, 513, "Z");
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psCalc, nullptr);
    SpectraRows sp(1, 513), nz(1, 513);
    for (int j = 0; j < 513; j++)
        sp.data[0][size_t(j)] = tTovixAlgCoreComplex{0.5f, -0.25f};
    for (int f = 0; f < 5; f++)
        TovixAlgCoreCommonSnrestCalcProcess(psCalc, sp.ptr(), nz.ptr());
    for (int j = 0; j < 513; j++)
        ASSERT_TRUE(std::isfinite(psCalc->ppfSnrEst[0][j])) << j;
    EXPECT_TRUE(std::isfinite(psCalc->pfSnrEstMean[0]));
    EXPECT_GT(psCalc->pfSnrEstMean[0], 1e3f);
    EXPECT_EQ(TovixAlgCoreCommonSnrestCalcFree(psCalc), 0);
}

// The switches: the type texts, an unknown text, no filterbank (the
// calculation sees the zeroed spectra: every estimate 1), no calculation.
TEST_F(SnrestTest, ConfigurationSwitches)
{
    struct Case
    {
        const char* text;
        int type;
        bool fb, calc;
    };
    const Case cases[] = {
        {"Snrest eSnrEstimationType = InputSpectra\n", 0, true, true},
        {"Snrest eSnrEstimationType = Spectra\n", 1, true, true},
        {"Snrest bAnaFBEnabled = false\n", 1, false, true},
        {"Snrest bSnrCalcEnabled = false\nSnrest bNoiseEstEnabled = false\n", 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tTovixAlgCoreConfig* psConfig = loadConfigText(c.text);
        tTovixAlgCoreCommonSnrest* ps = TovixAlgCoreCommonSnrestInit(psRoot, psRootProfiler, psConfig, 32, 2, 8000.0f, "");
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->eSnrEstimationType, c.type);
        EXPECT_EQ(ps->psAnaFB != nullptr, c.fb);
        EXPECT_EQ(ps->psSnrCalc != nullptr, c.calc);
        Frames speech(2, 32), noiseRows(2, 32);
        for (int f = 0; f < 4; f++)
        {
            const std::vector<float> x = noise(32, unsigned(f));
            std::copy(x.begin(), x.end(), speech.data[0].begin());
            std::copy(x.begin(), x.end(), noiseRows.data[1].begin());
            TovixAlgCoreCommonSnrestProcess(ps, speech.ptr(), noiseRows.ptr());
        }
        if (!c.fb)
        {
            for (int j = 0; j < ps->iNumBins; j++)
                ASSERT_EQ(ps->psSnrCalc->ppfSnrEst[0][j], 1.0f);
        }
        else
        {
            float fPeak = 0.0f;
            for (int j = 0; j < ps->iNumBins; j++)
                fPeak = std::max(fPeak, std::abs(ps->ppcAnaFbOutput[0][j].re));
            EXPECT_GT(fPeak, 0.01f);
        }
        EXPECT_EQ(TovixAlgCoreCommonSnrestReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreCommonSnrestFree(ps), 0);
    }
}
