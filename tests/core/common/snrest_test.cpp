#include "core/common/snrest.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/smoothing.h"
#include "core/pal/pal.h"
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

namespace
{

// Speech spectra whose level wanders over bins and frames (some bins below
// the activity threshold), noise spectra with a few silent bins.
void fillSpectra(SpectraRows& sp, SpectraRows& nz, int f)
{
    const int C = int(sp.data.size()), K = int(sp.data[0].size());
    for (int c = 0; c < C; c++)
    {
        const std::vector<float> a = noise(4 * K, unsigned(9000 + 31 * f + c));
        for (int k = 0; k < K; k++)
        {
            const float level = 0.5f + 0.49f * std::sin(0.05f * float(k) + 0.3f * float(f) + float(c));
            sp.data[size_t(c)][size_t(k)] = tTovixAlgCoreComplex{level * a[size_t(4 * k)], level * a[size_t(4 * k + 1)]};
            const float g = (k % 37) == 5 ? 0.0f : 0.01f;
            nz.data[size_t(c)][size_t(k)] = tTovixAlgCoreComplex{g * a[size_t(4 * k + 2)], g * a[size_t(4 * k + 3)]};
        }
    }
}

}  // namespace

// Every output and state of the calculation, bit for bit, over sizes of the
// benchmarks and odd ones and every combination of the smoothing stages, in
// each instruction set the machine offers: digests of the estimates, means,
// smoothed magnitudes and the smoothing's stage arrays of every frame as
// they were first computed.  A change of arithmetic order shows here.
TEST_F(SnrestTest, ResultsStayBitForBitTheSame)
{
    struct Case
    {
        int bins, channels;
        bool freq, variable, incdec;
        uint64_t digest;
    };
    const Case cases[] = {
        {513, 2, true, false, true, 0x2c5812e6b970de2aull},   {1025, 4, true, false, true, 0x386f3fe66ff88d52ull},
        {257, 3, true, true, true, 0x1f3ad369701423b4ull},    {100, 1, false, false, false, 0x2613b4f7ec8c9a42ull},
        {33, 2, true, false, false, 0xddba3c441fc5a9c1ull},   {31, 2, false, true, true, 0xc0d4f5ce6d92b727ull},
    };
    const int iBest = TovixPalGetIsa();
    for (int isa = iBest; isa >= TOVIX_PAL_ISA_PLAIN; isa--)
    {
        TovixPalLimitIsa(isa);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "isa " << isa << ", " << c.bins << " bins, " << c.channels
                                              << " channels, stages " << c.freq << c.variable << c.incdec);
            const int K = c.bins, C = c.channels;
            tTovixAlgCoreCommonSnrestCalc* ps =
                TovixAlgCoreCommonSnrestCalcInit(psRoot, psRootProfiler, nullptr, 256, C, 16000.0f, K, "Snrest");
            ASSERT_NE(ps, nullptr);
            tTovixAlgCoreCommonSmoothing* psSm = ps->psSmoothing;
            psSm->bFrequencyActive = c.freq ? 1 : 0;
            psSm->bFrequencyVariableActive = c.variable ? 1 : 0;
            psSm->bIncdecActive = c.incdec ? 1 : 0;
            ps->fSpeechActivityThreshold = 0.05f;
            SpectraRows sp(C, K), nz(C, K);
            Fnv h;
            for (int f = 0; f < 60; f++)
            {
                if (f == 40)
                    TovixAlgCoreCommonSnrestCalcReset(ps);
                fillSpectra(sp, nz, f);
                TovixAlgCoreCommonSnrestCalcProcess(ps, sp.ptr(), nz.ptr());
                h.add(ps->pfSnrEstMean, sizeof(float) * size_t(C));
                for (int i = 0; i < C; i++)
                {
                    h.add(ps->ppfSnrEst[i], sizeof(float) * size_t(K));
                    h.add(ps->ppfSpeechSmoothedMag[i], sizeof(float) * size_t(K));
                    h.add(ps->ppfNoiseSmoothedMag[i], sizeof(float) * size_t(K));
                    for (int g = 0; g < 2; g++)
                    {
                        h.add(psSm->pSignals[g].ppfSmoothedTime[i], sizeof(float) * size_t(K));
                        h.add(psSm->pSignals[g].ppfSmoothedFreq[i], sizeof(float) * size_t(K));
                        h.add(psSm->pSignals[g].ppfSmoothedIncdec[i], sizeof(float) * size_t(K));
                    }
                }
            }
            EXPECT_EQ(h.h, c.digest) << "0x" << std::hex << h.h << std::dec << "ull";
            EXPECT_EQ(TovixAlgCoreCommonSnrestCalcFree(ps), 0);
        }
    }
    TovixPalLimitIsa(iBest);
}
