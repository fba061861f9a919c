// Input spectrum analyser: band width and checks of the configuration, the
// band PSD of white noise and of a sine against closed forms, the floor of
// a silent input, the bounds that keep every band inside the spectrum, and
// the transforms on the job pool against the same analyser run inline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/inputspec.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "blockable_pool.h"
#include "medsigpro_fixture.h"

namespace inputspec_tests
{

typedef tTovixAlgCoreMagsigenhInputspec tInputspec;

class InputspecTest : public CoreRootTest
{
protected:
    tInputspec* init(int F, float fs, int iChannels)
    {
        return TovixAlgCoreMagsigenhInputspecInit(psRoot, psRootProfiler, "Inputspec", F, fs, iChannels, 2);
    }
};

// Defaults at 48 kHz: 262144 points, nb = ceil(300 / 48000 * 262144) = 1639,
// one analysis of three bands around N/4, HFT144D (ENBW 4.5386 bins).
TEST_F(InputspecTest, DefaultsAndBandWidth)
{
    tInputspec* ps = init(256, 48000.0f, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFftOrder, 262144);
    EXPECT_EQ(ps->iNumBins, 131073);
    EXPECT_EQ(ps->iNumBinsBand, 1639);
    EXPECT_EQ(ps->iNumFft, 1);
    EXPECT_EQ(ps->iNumChAFft, 3);
    EXPECT_FLOAT_EQ(ps->fSmoothingConstant, 0.9f);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(ps->ppiCenterBin[0][a], 65536);
    EXPECT_NEAR(ps->fEnbwBins, 4.5386, 5e-4);
    EXPECT_EQ(ps->iReference, 2);
    EXPECT_EQ(TovixAlgCoreMagsigenhInputspecFree(ps), 0);
}

// A channel outside the inputs becomes channel 0, a centre bin too close to
// either end for a whole band becomes N/4; counts and the band width are
// bounded (with a message naming the value used).
TEST_F(InputspecTest, OutOfRangeSelectionsAreReplaced)
{
    struct Case
    {
        const char* pcIni;
        int iChannel0, iCentre00, iNumFft, iNumChAFft, nb;
        const char* pcMessage;
    };
    // N = 4096 at 48 kHz: nb = ceil(300 / 48000 * 4096) = 26, bins 2049.
    const Case cases[] = {
        {"InputspecpiChannelSelectionFft0 = 5\n", 0, 1024, 1, 3, 26, nullptr},
        {"InputspecpiChannelSelectionFft0 = -1\n", 0, 1024, 1, 3, 26, nullptr},
        {"InputspecpiChannelSelectionFft0 = 1\nInputspecppiCenterBinFft0Sub0 = 12\n", 1, 1024, 1, 3, 26, nullptr},
        {"InputspecppiCenterBinFft0Sub0 = 13\n", 0, 13, 1, 3, 26, nullptr},
        {"InputspecppiCenterBinFft0Sub0 = 2036\n", 0, 2036, 1, 3, 26, nullptr},
        {"InputspecppiCenterBinFft0Sub0 = 2037\n", 0, 1024, 1, 3, 26, nullptr},
        {"InputspecppiCenterBinFft0Sub0 = -7\n", 0, 1024, 1, 3, 26, nullptr},
        {"InputspecfFrequencyAna = 30000\n", 0, 1024, 1, 3, 2048, "fFrequencyAna = 30000"},
        {"InputspecfFrequencyAna = 0\n", 0, 1024, 1, 3, 1, "fFrequencyAna = 0"},
        {"InputspeciNumFft = 1000\nInputspeciNumChAFft = 0\n", 0, 1024, 16, 1, 26, "iNumFft = 1000"},
        {"InputspeciFftOrder = 5000\n", 0, 65536, 1, 3, 1639, "iFftOrder = 5000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        std::string ini = c.pcIni;
        if (ini.find("iFftOrder") == std::string::npos)
            ini += "InputspeciFftOrder = 4096\n";
        writeConfigFile("medsigpro_mesigpro.ini", ini);
        MessageCapture capture;
        tInputspec* ps = init(64, 48000.0f, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->piChannelSelection[0], c.iChannel0);
        EXPECT_EQ(ps->ppiCenterBin[0][0], c.iCentre00);
        EXPECT_EQ(ps->iNumFft, c.iNumFft);
        EXPECT_EQ(ps->iNumChAFft, c.iNumChAFft);
        EXPECT_EQ(ps->iNumBinsBand, c.nb);
        if (c.pcMessage != nullptr)
        {
            EXPECT_TRUE(capture.contains(c.pcMessage, TOVIX_MESSAGE_WARNING)) << capture.dump();
        }
        // Every band lies inside the spectrum (ASan checks the frames).
        for (int f = 0; f < ps->iNumFft; ++f)
            for (int a = 0; a < ps->iNumChAFft; ++a)
            {
                EXPECT_GE(ps->ppiCenterBin[f][a] - ps->iNumBinsBand / 2, 0);
                EXPECT_LE(ps->ppiCenterBin[f][a] - ps->iNumBinsBand / 2 + ps->iNumBinsBand, ps->iNumBins);
            }
        Rows in(2, 64);
        for (int k = 0; k < 4; ++k)
            TovixAlgCoreMagsigenhInputspecProcess(ps, in.rows());
        EXPECT_EQ(TovixAlgCoreMagsigenhInputspecFree(ps), 0);
    }
}

// A silent input keeps the smoothed PSD at 1e-15 (never 0); white noise of
// sigma gives 2 sigma^2 / fs within 0.3 dB; a sine centred in a band's
// centre bin has the peak PSD A^2 / (2 ENBW_Hz).
TEST_F(InputspecTest, BandPsdOfSilenceNoiseAndSine)
{
    const int F = 256, N = 8192;
    const float fs = 48000.0f;
    writeConfigFile("medsigpro_mesigpro.ini",
                    "InputspeciFftOrder = 8192\nInputspeciNumFft = 2\nInputspecpiChannelSelectionFft0 = 1\n"
                    "InputspecpiChannelSelectionFft1 = 0\nInputspecfSmoothingConstant = 0.05\n"
                    "InputspecppiCenterBinFft1Sub1 = 1000\n");
    tInputspec* ps = init(F, fs, 2);
    ASSERT_NE(ps, nullptr);
    const int nb = ps->iNumBinsBand;
    Rows in(2, F);
    // Silence: the filterbank's tiny noise, never 0.
    TovixAlgCoreMagsigenhInputspecProcess(ps, in.rows());
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < nb; ++k)
        {
            ASSERT_GT(ps->pppfSpecSmoothed[0][a][k], 0.0f);
            ASSERT_LT(ps->pppfSpecSmoothed[0][a][k], 1e-20f);
        }
    std::mt19937 rng(9);
    const float sigma = 0.2f, A = 0.5f;
    std::normal_distribution<float> noise(0.0f, sigma);
    const double f0 = 1000.0 * fs / N;
    double dSum = 0.0;
    int iCount = 0;
    for (int f = 0; f < 1200; ++f)
    {
        for (int n = 0; n < F; ++n)
        {
            in.data[1][n] = noise(rng);
            in.data[0][n] = float(A * std::sin(2.0 * M_PI * f0 * double(f * F + n) / fs));
        }
        TovixAlgCoreMagsigenhInputspecProcess(ps, in.rows());
        if (f > 300 && f % 4 == 0)
        {
            for (int k = 0; k < nb; ++k)
                dSum += ps->pppfSpecSmoothed[0][0][k];
            ++iCount;
        }
    }
    const double dPsd = dSum / (double(iCount) * nb), dTheory = 2.0 * sigma * sigma / fs;
    std::printf("noise band PSD %.4e of %.4e (%+.3f dB)\n", dPsd, dTheory, 10.0 * std::log10(dPsd / dTheory));
    EXPECT_LT(std::fabs(10.0 * std::log10(dPsd / dTheory)), 0.3);
    const double dPeak = ps->pppfSpecSmoothed[1][1][nb / 2];
    const double dSine = double(A) * A / (2.0 * ps->fEnbwHz);
    std::printf("sine peak PSD %.6e of %.6e (%+.4f dB)\n", dPeak, dSine, 10.0 * std::log10(dPeak / dSine));
    EXPECT_LT(std::fabs(10.0 * std::log10(dPeak / dSine)), 0.01);
    EXPECT_EQ(TovixAlgCoreMagsigenhInputspecReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreMagsigenhInputspecFree(ps), 0);
}

// With its filterbank switched off ("AnaFBbActive" = 0) the spectra stay
// zero: the smoothed PSD is held at 1e-15; so is a NaN that a tab's
// smoothing constant brings in.
TEST_F(InputspecTest, ZeroSpectrumGivesTheFloorValue)
{
    writeConfigFile("medsigpro_mesigpro.ini", "InputspeciFftOrder = 1024\nInputspecAnaFBbActive = 0\n");
    tInputspec* ps = init(64, 48000.0f, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->psFbAna->bActive);
    Rows in(1, 64);
    in.data[0].assign(64, 1.0f);
    TovixAlgCoreMagsigenhInputspecProcess(ps, in.rows());
    for (int a = 0; a < ps->iNumChAFft; ++a)
        for (int k = 0; k < ps->iNumBinsBand; ++k)
            ASSERT_EQ(ps->pppfSpecSmoothed[0][a][k], 1e-15f);
    ps->psFbAna->bActive = 1;
    ps->fSmoothingConstant = std::nanf("");
    TovixAlgCoreMagsigenhInputspecProcess(ps, in.rows());
    for (int k = 0; k < ps->iNumBinsBand; ++k)
        ASSERT_EQ(ps->pppfSpecSmoothed[0][0][k], 1e-15f);
    EXPECT_EQ(TovixAlgCoreMagsigenhInputspecFree(ps), 0);
}

// Every result of analysis f of a against b: 0 when all bits agree, else a
// text naming the first difference.
std::string firstDifference(const tInputspec* a, const tInputspec* b)
{
    for (int f = 0; f < a->iNumFft; ++f)
    {
        if (std::memcmp(a->ppcSpec[f], b->ppcSpec[f], sizeof(tTovixAlgCoreComplex) * size_t(a->iNumBins)) != 0)
            return "ppcSpec of analysis " + std::to_string(f);
        for (int k = 0; k < a->iNumChAFft; ++k)
        {
            const size_t nb = size_t(a->iNumBinsBand);
            if (std::memcmp(a->pppcSpecCurrent[f][k], b->pppcSpecCurrent[f][k], sizeof(tTovixAlgCoreComplex) * nb) != 0)
                return "pppcSpecCurrent " + std::to_string(f) + "/" + std::to_string(k);
            if (std::memcmp(a->pppfSpecCurrent[f][k], b->pppfSpecCurrent[f][k], sizeof(float) * nb) != 0)
                return "pppfSpecCurrent " + std::to_string(f) + "/" + std::to_string(k);
            if (std::memcmp(a->pppfSpecSmoothed[f][k], b->pppfSpecSmoothed[f][k], sizeof(float) * nb) != 0)
                return "pppfSpecSmoothed " + std::to_string(f) + "/" + std::to_string(k);
        }
    }
    return "";
}

// Two analyses, N = 4096 and frames of 100 samples (the history ring wraps
// in two pieces), the tab changing the smoothing constant, a centre bin and
// the filterbank's switch between frames.
class InputspecJobTest : public InputspecTest
{
protected:
    static const int F = 100;
    void SetUp() override
    {
        InputspecTest::SetUp();
        writeConfigFile("medsigpro_mesigpro.ini",
                        "InputspeciFftOrder = 4096\nInputspeciNumFft = 2\nInputspecpiChannelSelectionFft0 = 1\n"
                        "InputspecfSmoothingConstant = 0.3\nInputspecppiCenterBinFft1Sub2 = 700\n");
        psInline = init(F, 48000.0f, 2);
        psPooled = init(F, 48000.0f, 2);
        ASSERT_NE(psInline, nullptr);
        ASSERT_NE(psPooled, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreMagsigenhInputspecFree(psInline), 0);
        EXPECT_EQ(TovixAlgCoreMagsigenhInputspecFree(psPooled), 0);
        InputspecTest::TearDown();
    }
    // Frame n of both analysers with the same input and tab changes: inline
    // with no pool published, then the other with pPool published (which
    // stays published).
    void frame(int n, TovixJobPool* pPool)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < F; ++i)
                in.data[c][i] = float(std::sin(0.0123 * (n * F + i) * (c + 1))) + 0.01f * float((n * 31 + i * 7) % 13);
        for (tInputspec* ps : {psInline, psPooled})
        {
            if (n % 7 == 3)
                TovixAlgCoreFieldStore(&ps->fSmoothingConstant, 0.2f + 0.1f * float(n % 5));
            if (n % 11 == 5)
                TovixAlgCoreFieldStore(&ps->ppiCenterBin[0][1], 300 + n % 200);
            TovixAlgCoreFieldStore(&ps->psFbAna->bActive, T_BOOL(n % 17 != 9));
        }
        setTovixJobPool(nullptr);
        TovixAlgCoreMagsigenhInputspecProcess(psInline, in.rows());
        setTovixJobPool(pPool);
        TovixAlgCoreMagsigenhInputspecProcess(psPooled, in.rows());
    }
    tInputspec* psInline = nullptr;
    tInputspec* psPooled = nullptr;
    Rows in{2, F};
};

// Jobs held back for one to three frames (a frame that finds its job still
// queued only stages its samples), then let go: once they are finished the
// results equal the inline ones bit for bit, every 5 cycles and at the end,
// also across a reset.
TEST_F(InputspecJobTest, PooledTransformsEqualTheInlineOnesBitForBit)
{
    BlockablePool pool;
    int n = 0;
    for (int iCycle = 0; iCycle < 60; ++iCycle)
    {
        pool.pool()->waitUntilPendingAtMost(0);
        pool.close();
        for (int k = 0; k <= iCycle % 3; ++k)
            frame(n++, pool.pool());
        pool.open();
        if (iCycle % 5 == 4)
        {
            TovixAlgCoreMagsigenhInputspecFinishJobs(psPooled);
            ASSERT_EQ(firstDifference(psInline, psPooled), "") << "after frame " << n;
        }
        if (iCycle == 30)
        {
            EXPECT_EQ(TovixAlgCoreMagsigenhInputspecReset(psInline), 0);
            EXPECT_EQ(TovixAlgCoreMagsigenhInputspecReset(psPooled), 0);
        }
    }
    TovixAlgCoreMagsigenhInputspecFinishJobs(psPooled);
    EXPECT_EQ(firstDifference(psInline, psPooled), "");
    EXPECT_EQ(psPooled->psJobs[0].iSkippedTransforms + psPooled->psJobs[1].iSkippedTransforms, 0);
    EXPECT_EQ(psPooled->iDroppedFrames, 0);
}

// A job held back for 10 frames finds them all waiting: it puts the samples
// of the first 9 into the history and transforms the newest, so the
// spectrum is the inline one bit for bit and the smoothed PSD has taken one
// step from 0.  Held back for 40 more, 32 frames wait and 8 are not staged
// (counted, with a warning); the jobs catch up once let go.
TEST_F(InputspecJobTest, AJobThatFellBehindTransformsTheNewestFrameOfAWholeHistory)
{
    BlockablePool pool;
    pool.close();
    int n = 20;  // frame 26 with the filterbank off, tab changes in frames 24 and 27
    for (int k = 0; k < 10; ++k)
        frame(n++, pool.pool());
    pool.open();
    TovixAlgCoreMagsigenhInputspecFinishJobs(psPooled);
    for (int f = 0; f < 2; ++f)
    {
        EXPECT_EQ(psPooled->psJobs[f].iSkippedTransforms, 9);
        EXPECT_EQ(std::memcmp(psInline->ppcSpec[f], psPooled->ppcSpec[f],
                              sizeof(tTovixAlgCoreComplex) * size_t(psInline->iNumBins)),
                  0);
        const float a = psPooled->fSmoothingConstant;
        for (int b = 0; b < psPooled->iNumChAFft; ++b)
            for (int k = 0; k < psPooled->iNumBinsBand; ++k)
            {
                const float v = a * psPooled->pppfSpecCurrent[f][b][k];
                ASSERT_EQ(psPooled->pppfSpecSmoothed[f][b][k], v > 0.0f ? v : 1e-15f) << f << " " << b << " " << k;
            }
    }
    MessageCapture capture;
    pool.close();
    for (int k = 0; k < 40; ++k)
        frame(n++, pool.pool());
    EXPECT_EQ(psPooled->iDroppedFrames, 2 * 8);
    pool.open();
    TovixAlgCoreMagsigenhInputspecFinishJobs(psPooled);
    EXPECT_TRUE(capture.contains("Input spectrum analyzer: the transforms fall behind, frames are left out.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_EQ(psPooled->psJobs[0].iSkippedTransforms, 9 + 31);
}

// Jobs on two free workers running beside the frames (the race this module
// must be clean of under ThreadSanitizer): once finished, the spectrum is the
// inline one bit for bit (the newest frame is always transformed from a
// whole history), and so is every result when no job had fallen behind; a
// machine too busy to keep the workers running shows as skipped or dropped
// frames, printed.
TEST_F(InputspecJobTest, JobsRunningBesideTheFramesGiveTheInlineResults)
{
    std::unique_ptr<TovixJobPool> pool(createJobPool(2, 64));
    for (int n = 0; n < 300; ++n)
        frame(n, pool.get());
    TovixAlgCoreMagsigenhInputspecFinishJobs(psPooled);
    setTovixJobPool(nullptr);
    const int iSkipped = psPooled->psJobs[0].iSkippedTransforms + psPooled->psJobs[1].iSkippedTransforms;
    std::printf("skipped %d, dropped %d of 600 analysis frames\n", iSkipped, psPooled->iDroppedFrames);
    if (psPooled->iDroppedFrames == 0)
    {
        for (int f = 0; f < 2; ++f)
        {
            EXPECT_EQ(std::memcmp(psInline->ppcSpec[f], psPooled->ppcSpec[f],
                                  sizeof(tTovixAlgCoreComplex) * size_t(psInline->iNumBins)),
                      0)
                << f;
        }
    }
    if (psPooled->iDroppedFrames == 0 && iSkipped == 0)
    {
        EXPECT_EQ(firstDifference(psInline, psPooled), "");
    }
}

}  // namespace inputspec_tests
