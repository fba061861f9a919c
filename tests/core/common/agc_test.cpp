#include "core/common/agc.h"

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_agc_test {

namespace
{

const float kFs = 16000.0f;
const int kFrameshift = 128;
const int kBins = 129;

// The mel weights as the filterbank applies them (the last stored weight of
// each band is not applied), dense [band][bin].
std::vector<double> appliedWeights(const tTovixAlgCoreCommonMelFilterbank* psMel)
{
    std::vector<double> w(static_cast<size_t>(psMel->iNumMelBands * psMel->iNumBins), 0.0);
    for (int j = 0; j < psMel->iNumMelBands; ++j)
        for (int i = 0; i < psMel->piMelBandLengths[j] - 1; ++i)
            w[static_cast<size_t>(j * psMel->iNumBins + psMel->piMelBandEdges[j] + i)] = psMel->ppfMelFilters[j][i];
    return w;
}

}  // namespace

class AgcTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonAgc* make(const std::string& text, const char* pcBefore, const char* pcAfter, int iChannels,
                                 bool bExtNoise, bool bExtVad, int iBins = kBins)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        tTovixAlgCoreCommonAgc* ps = TovixAlgCoreCommonAgcInit(psRoot, psRootProfiler, psConfig, pcBefore, pcAfter,
                                                               kFrameshift, kFs, iBins, iChannels, bExtNoise ? 1 : 0,
                                                               bExtVad ? 1 : 0);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// The derived values of the defaults at 16 kHz and frameshift 128, to 1e-6
// relative (float pow of exact decimal inputs).
TEST_F(AgcTest, DerivedFactorsOfTheDefaults)
{
    tTovixAlgCoreCommonAgc* ps = make("", "Postproc", "Radio", 1, false, false);
    ASSERT_NE(ps, nullptr);
    struct Row
    {
        const char* name;
        float value;
        double expected;
    };
    const Row rows[] = {
        {"fPeakInc", ps->fPeakInc, 1.047129},
        {"fPeakDec", ps->fPeakDec, 0.999079},
        {"fGainInc", ps->fGainInc, 1.001383},
        {"fGainDec", ps->fGainDec, 0.997241},
        {"fSNRThreshold", ps->fSNRThreshold, 5.623413},
        {"fUpperGainLimit", ps->fUpperGainLimit, 3.162278},
        {"fLowerGainLimit", ps->fLowerGainLimit, 0.316228},
        {"fPeakDes", ps->fPeakDes, 1.0},
        {"fSmoothConst", ps->fSmoothConst, 1.0 - std::pow(10.0, -100.0 / 20.0 * 0.008)},
        {"fInvNumMelFB", ps->fInvNumMelFB, 0.1},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(r.value, r.expected, 1e-6 * r.expected) << r.name;
    EXPECT_EQ(ps->iNumMelFB, 10);
    EXPECT_FLOAT_EQ(ps->fPercentageTreshold, 0.7f);
    EXPECT_EQ(ps->bActive, 1);
    ASSERT_NE(ps->psNoiseest, nullptr);
    EXPECT_EQ(ps->psMelFbExt, nullptr);
    EXPECT_EQ(ps->ppfSmoothedMag, nullptr);
    EXPECT_EQ(ps->ppfMelVad, nullptr);
    // Peaks and gains start as after a reset.
    EXPECT_EQ(ps->ppfPeak[0][9], 0.01f);
    EXPECT_EQ(ps->pfGain[0], 1.0f);
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

// Keys under the two key parts, the estimator's rates under the same parts,
// and a band count of 20 (1/20 in the mean, 14 speech bands needed).
TEST_F(AgcTest, ReadsItsKeysAroundAgc)
{
    tTovixAlgCoreCommonAgc* ps = make("Nele AGC PeakDesdB = -6\n"
                                      "NeleAGCNumMelFB = 20\n"
                                      "NeleAGCGainIncdBPerSecond = 6\n"
                                      "NeleAGCLowerGainLimitdB = -20\n"
                                      "NeleAGCActive = false\n"
                                      "NeleAGCNoiseestIncrease = 6\n"
                                      "NeleAGCSmoothingTimeCostantMagnitude = 200\n"
                                      "PeakDesdB = 5\n",
                                      "Nele", "", 1, false, false);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->fPeakDesdB, -6.0f);
    EXPECT_NEAR(ps->fPeakDes, 0.501187, 1e-6);
    EXPECT_NEAR(ps->fGainInc, 1.005541, 1e-6);
    EXPECT_NEAR(ps->fLowerGainLimit, 0.1, 1e-7);
    EXPECT_EQ(ps->iNumMelFB, 20);
    EXPECT_EQ(ps->psMelFb->iNumMelBands, 20);
    EXPECT_NEAR(ps->fInvNumMelFB, 0.05, 1e-9);
    EXPECT_EQ(ps->psNoiseest->iNumSubbands, 20);
    EXPECT_EQ(ps->psNoiseest->fNoiseestIncrease, 6.0f);
    EXPECT_EQ(ps->psNoiseest->fNoiseestDecrease, 10.0f);
    EXPECT_NEAR(ps->psNoiseest->fIncreaseFactor, std::pow(10.0, 6.0 / 20.0 * 0.008), 1e-6);
    EXPECT_NEAR(ps->psNoiseest->fSmoothingFactor, 1.0 - std::pow(10.0, -200.0 / 20.0 * 0.008), 1e-6);
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

// Per-frame gains against the numpy model fed with the module's own mel
// weights and derived factors, for the own estimator and the external noise
// and activity variants, 2 channels, 240 frames of bursts over a noise floor.
// Gains are float products of at most 240 factors: 1e-5 relative covers
// their rounding.  A frame with a gain step scales its spectrum by the gain
// (bit for bit); any other frame passes unchanged.
TEST_F(AgcTest, GainsMatchTheNumpyModel)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool bExtNoise, bExtVad;
    };
    const Case cases[] = {
        {"defaults", "", false, false},
        {"fast gains, 20 bands",
         "PostprocAGCLspGainIncdBPerSecond = 40\nPostprocAGCLspGainDecdBPerSecond = -40\n"
         "PostprocAGCLspUpperGainLimitdB = 4\nPostprocAGCLspLowerGainLimitdB = -5\nPostprocAGCLspPeakDesdB = -30\n"
         "PostprocAGCLspNumMelFB = 20\nPostprocAGCLspPercentageTreshold = 0.5\n"
         "PostprocAGCLspNoiseestIncrease = 20\nPostprocAGCLspSmoothingTimeCostantMagnitude = 500\n",
         false, false},
        {"external noise",
         "PostprocAGCLspGainIncdBPerSecond = 30\nPostprocAGCLspGainDecdBPerSecond = -30\n"
         "PostprocAGCLspPeakDesdB = -6\nPostprocAGCLspNoiseEstSmoothConstdbPerSecond = 300\n",
         true, false},
        {"external activity",
         "PostprocAGCLspGainIncdBPerSecond = 30\nPostprocAGCLspGainDecdBPerSecond = -30\n"
         "PostprocAGCLspPercentageTreshold = 0.6\n",
         true, true},
    };
    const int F = 240, C = 2, K = kBins;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonAgc* ps = make(c.text, "Postproc", "Lsp", C, c.bExtNoise, c.bExtVad);
        ASSERT_NE(ps, nullptr);
        const int B = ps->iNumMelFB;
        std::vector<double> input = appliedWeights(ps->psMelFb);
        if (c.bExtNoise)
        {
            ASSERT_EQ(appliedWeights(ps->psMelFbExt), input);
        }
        // Bursts of 30 frames on, 30 off; levels per channel and band.
        const std::vector<float> x = noise(F * C * K * 2, 17);
        const std::vector<float> lev = noise(C * K, 18);
        std::vector<SpectraRows> frames(F, SpectraRows(C, K));
        for (int f = 0; f < F; ++f)
            for (int ch = 0; ch < C; ++ch)
                for (int k = 0; k < K; ++k)
                {
                    const bool bOn = (f / 30) % 2 == 1;
                    const float fLevel = bOn ? (ch == 0 ? 0.3f : 3.0f) * (1.2f + lev[ch * K + k]) : 0.01f;
                    const size_t i = static_cast<size_t>(((f * C + ch) * K + k) * 2);
                    frames[f].data[ch][k] = {fLevel * x[i], fLevel * x[i + 1]};
                }
        for (int f = 0; f < F; ++f)
            for (int ch = 0; ch < C; ++ch)
                for (int k = 0; k < K; ++k)
                {
                    input.push_back(frames[f].data[ch][k].re);
                    input.push_back(frames[f].data[ch][k].im);
                }
        std::vector<Frames> noiseSpec, vadSpec;
        if (c.bExtNoise)
        {
            const std::vector<float> v = noise(F * C * K, 19);
            for (int f = 0; f < F; ++f)
            {
                noiseSpec.emplace_back(C, K);
                vadSpec.emplace_back(C, K);
                for (int ch = 0; ch < C; ++ch)
                    for (int k = 0; k < K; ++k)
                    {
                        noiseSpec[f].data[ch][k] = 0.02f * (1.5f + lev[ch * K + k]);
                        vadSpec[f].data[ch][k] = v[(f * C + ch) * K + k] + ((f / 30) % 2 == 1 ? 0.4f : -0.4f);
                    }
            }
            for (int f = 0; f < F; ++f)
                for (int ch = 0; ch < C; ++ch)
                    input.insert(input.end(), noiseSpec[f].data[ch].begin(), noiseSpec[f].data[ch].end());
            for (int f = 0; f < F; ++f)
                for (int ch = 0; ch < C; ++ch)
                    input.insert(input.end(), vadSpec[f].data[ch].begin(), vadSpec[f].data[ch].end());
        }
        const tTovixAlgCoreCommonNoiseestBasic* psEst = ps->psNoiseest;
        const int iNeeded = static_cast<int>(static_cast<float>(B) * ps->fPercentageTreshold);
        const std::vector<double> args = {double(F), double(C), double(K), double(B), double(c.bExtNoise),
                                          double(c.bExtVad), psEst ? psEst->fSmoothingFactor : 0.0,
                                          psEst ? psEst->fIncreaseFactor : 0.0, psEst ? psEst->fDecreaseFactor : 0.0,
                                          ps->fSmoothConst, ps->fPeakInc, ps->fPeakDec, ps->fGainInc, ps->fGainDec,
                                          ps->fSNRThreshold, ps->fUpperGainLimit, ps->fLowerGainLimit, ps->fPeakDes,
                                          double(iNeeded)};
        const std::vector<double> ref = runReferenceScript("agc_ref.py", "gains", input, args);
        ASSERT_EQ(ref.size(), size_t(F * C * 2));
        int iSteps = 0, iUp = 0, iDown = 0;
        for (int f = 0; f < F; ++f)
        {
            SpectraRows spec = frames[f];
            const std::vector<float> gainsBefore(ps->pfGain, ps->pfGain + C);
            TovixAlgCoreCommonAgcProcess(ps, spec.ptr(), c.bExtNoise ? vadSpec[f].ptr() : nullptr,
                                         c.bExtNoise ? noiseSpec[f].ptr() : nullptr);
            for (int ch = 0; ch < C; ++ch)
            {
                const double g = ref[(f * C + ch) * 2];
                const bool bStep = ref[(f * C + ch) * 2 + 1] != 0.0;
                ASSERT_NEAR(ps->pfGain[ch], g, 1e-5 * g) << "frame " << f << " channel " << ch;
                iSteps += bStep;
                iUp += ps->pfGain[ch] > gainsBefore[ch];
                iDown += ps->pfGain[ch] < gainsBefore[ch];
                const float fScale = bStep ? ps->pfGain[ch] : 1.0f;
                for (int k = 0; k < K; ++k)
                {
                    ASSERT_EQ(spec.data[ch][k].re, frames[f].data[ch][k].re * fScale) << f << " " << ch << " " << k;
                    ASSERT_EQ(spec.data[ch][k].im, frames[f].data[ch][k].im * fScale) << f << " " << ch << " " << k;
                }
            }
        }
        // The signal exercises both directions and frames without a step.
        EXPECT_GT(iSteps, 20);
        EXPECT_LT(iSteps, F * C);
        EXPECT_GT(iUp, 0);
        EXPECT_GT(iDown, 0);
        EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
    }
}

// External activity decides the speech bands: with 10 bands and 0.7, 7
// bands carry a gain step and 6 do not (the spectrum then passes unchanged
// although the gain is far from 1); with 20 bands 14 are needed.
TEST_F(AgcTest, ShareOfSpeechBandsNeededForAStep)
{
    struct Case
    {
        int iBands, iSpeech;
        bool bStep;
    };
    const Case cases[] = {{10, 7, true}, {10, 6, false}, {20, 14, true}, {20, 13, false}, {10, 10, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.iSpeech << " of " << c.iBands);
        const std::string text = "AGCNumMelFB = " + std::to_string(c.iBands) + "\n";
        tTovixAlgCoreCommonAgc* ps = make(text, "", "", 1, true, true, 257);
        ASSERT_NE(ps, nullptr);
        ps->pfGain[0] = 2.5f;
        // Activity on every bin below the first bin of band iSpeech: bands
        // 0 ... iSpeech-1 see positive activity, the others none.
        Frames vad(1, 257);
        for (int k = 0; k < ps->psMelFbExt->piMelBandEdges[c.iSpeech] && c.iSpeech < c.iBands; ++k)
            vad.data[0][k] = 1.0f;
        if (c.iSpeech == c.iBands)
            std::fill(vad.data[0].begin(), vad.data[0].end(), 1.0f);
        SpectraRows spec(1, 257);
        for (int k = 0; k < 257; ++k)
            spec.data[0][k] = {0.25f, -0.5f};
        const SpectraRows in = spec;
        TovixAlgCoreCommonAgcProcess(ps, spec.ptr(), vad.ptr(), nullptr);
        int iPositive = 0;
        for (int b = 0; b < c.iBands; ++b)
            iPositive += ps->ppfMelVad[0][b] > 0.0f;
        ASSERT_EQ(iPositive, c.iSpeech);
        if (c.bStep)
        {
            // Mean peak 0.01 x 2.5 stays below 1: one increment.
            EXPECT_FLOAT_EQ(ps->pfGain[0], std::min(2.5f * ps->fGainInc, ps->fUpperGainLimit));
            EXPECT_EQ(spec.data[0][3].re, 0.25f * ps->pfGain[0]);
        }
        else
        {
            EXPECT_EQ(ps->pfGain[0], 2.5f);
            for (int k = 0; k < 257; ++k)
            {
                EXPECT_EQ(spec.data[0][k].re, in.data[0][k].re);
                EXPECT_EQ(spec.data[0][k].im, in.data[0][k].im);
            }
        }
        EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
    }
}

// The limits: a gain at the upper limit stays there; the lower limit is
// applied after the upper one (so it wins when the limits cross).  After a
// reset the mean band peak is 0.01 and the gain rises by fGainInc per speech
// frame while gain x 0.01 stays at or below the desired peak.
TEST_F(AgcTest, LimitsAndTheRiseAfterReset)
{
    tTovixAlgCoreCommonAgc* ps = make("", "", "", 1, true, true);
    ASSERT_NE(ps, nullptr);
    Frames vad(1, kBins);
    std::fill(vad.data[0].begin(), vad.data[0].end(), 1.0f);
    SpectraRows spec(1, kBins);
    struct Case
    {
        float fGain, fUpper, fLower, fExpected;
    };
    const Case cases[] = {
        {3.162278f, 3.162278f, 0.316228f, 3.162278f},  // at the upper limit: stays
        {5.0f, 3.0f, 0.5f, 3.0f},
        {0.1f, 3.0f, 0.5f, 0.5f},
        {1.0f, 0.5f, 0.8f, 0.8f},  // crossed limits: the lower one wins
    };
    for (const Case& c : cases)
    {
        ps->pfGain[0] = c.fGain;
        ps->fUpperGainLimit = c.fUpper;
        ps->fLowerGainLimit = c.fLower;
        TovixAlgCoreCommonAgcProcess(ps, spec.ptr(), vad.ptr(), nullptr);
        EXPECT_EQ(ps->pfGain[0], c.fExpected) << c.fGain;
    }
    TovixAlgCoreCommonAgcUpdateDerived(ps);
    EXPECT_EQ(TovixAlgCoreCommonAgcReset(ps), 0);
    EXPECT_EQ(ps->pfGain[0], 1.0f);
    // Zero spectra: band values 0 never exceed the peaks, which fall.
    float fGain = 1.0f;
    for (int f = 0; f < 5; ++f)
    {
        TovixAlgCoreCommonAgcProcess(ps, spec.ptr(), vad.ptr(), nullptr);
        fGain *= ps->fGainInc;
        EXPECT_FLOAT_EQ(ps->pfGain[0], fGain);
    }
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

// With every band carrying speech and stationary band values, gain x peak
// settles within one gain step of the desired peak (peaks and gains at the
// tab's fastest rates), clamped by the limits when the desired gain lies
// beyond them.
TEST_F(AgcTest, ConvergesToTheDesiredPeak)
{
    struct Case
    {
        float fLevel;      // magnitude of every bin
        float fPeakDesdB;
        bool bClamped;
    };
    const Case cases[] = {{0.05f, -20.0f, false}, {0.4f, -6.0f, false}, {0.001f, 0.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fLevel);
        const std::string text = "AGCPeakDesdB = " + std::to_string(c.fPeakDesdB) +
                                 "\nAGCGainIncdBPerSecond = 50\nAGCGainDecdBPerSecond = -50\n"
                                 "AGCPeakIncdBPerSecond = 60\nAGCPeakDecdBPerSecond = -1\n";
        tTovixAlgCoreCommonAgc* ps = make(text, "", "", 1, true, false);
        ASSERT_NE(ps, nullptr);
        Frames zeroNoise(1, kBins);
        SpectraRows spec(1, kBins);
        for (int f = 0; f < 3000; ++f)
        {
            for (int k = 0; k < kBins; ++k)
                spec.data[0][k] = {c.fLevel, 0.0f};
            TovixAlgCoreCommonAgcProcess(ps, spec.ptr(), nullptr, zeroNoise.ptr());
        }
        // Peaks have reached their band values (within one peak step).
        for (int b = 0; b < ps->iNumMelFB; ++b)
        {
            EXPECT_GE(ps->ppfPeak[0][b], ps->ppfMelOutPow[0][b] * ps->fPeakDec * 0.9999f);
            EXPECT_LE(ps->ppfPeak[0][b], ps->ppfMelOutPow[0][b] * ps->fPeakInc * 1.0001f);
        }
        for (int f = 0; f < 200; ++f)
        {
            for (int k = 0; k < kBins; ++k)
                spec.data[0][k] = {c.fLevel, 0.0f};
            TovixAlgCoreCommonAgcProcess(ps, spec.ptr(), nullptr, zeroNoise.ptr());
            const double dRatio = double(ps->pfGain[0]) * ps->pfPeakEst[0] / ps->fPeakDes;
            if (c.bClamped)
                EXPECT_EQ(ps->pfGain[0], ps->fUpperGainLimit);
            else
            {
                // The peak itself moves by up to one peak step per frame.
                EXPECT_GE(dRatio, ps->fGainDec * ps->fPeakDec * 0.9999) << f;
                EXPECT_LE(dRatio, ps->fGainInc * ps->fPeakInc * 1.0001) << f;
            }
        }
        EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
    }
}

// External activity without external noise has no activity bands: init
// switches it off with a warning and decides from the band SNR.
TEST_F(AgcTest, ExternalActivityNeedsExternalNoise)
{
    MessageCapture cap;
    tTovixAlgCoreCommonAgc* ps = make("", "", "", 2, false, true);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bExternalVad, 0);
    EXPECT_EQ(cap.count("AGC: external voice activity needs external noise spectra", TOVIX_MESSAGE_WARNING), 1);
    SpectraRows spec(2, kBins);
    Frames vad(2, kBins);
    TovixAlgCoreCommonAgcProcess(ps, spec.ptr(), vad.ptr(), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

// Sizes and band counts that cannot be used are refused.
TEST_F(AgcTest, RefusesUnusableSizes)
{
    EXPECT_EQ(make("", "", "", 0, false, false), nullptr);
    EXPECT_EQ(make("", "", "", 1, false, false, 0), nullptr);
    MessageCapture cap;
    tTovixAlgCoreCommonAgc* ps = make("AGCNumMelFB = 0\n", "", "", 1, false, false);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumMelFB, 10);
    EXPECT_TRUE(cap.contains("NumMelFB", TOVIX_MESSAGE_WARNING)) << cap.dump();
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

// The tab stores configured values and derived factors while frames run on
// another thread: gains stay finite and within the limits in force.
TEST_F(AgcTest, EditsWhileProcessingKeepGainsInBounds)
{
    tTovixAlgCoreCommonAgc* ps = make("", "", "", 2, false, false);
    ASSERT_NE(ps, nullptr);
    std::atomic<bool> bStop{false}, bBad{false};
    std::atomic<long> lFrames{0};
    std::thread worker([&]() {
        SpectraRows spec(2, kBins);
        const std::vector<float> x = noise(2 * kBins * 2, 5);
        long f = 0;
        while (!bStop.load())
        {
            const float fLevel = (f++ / 20) % 2 == 0 ? 0.001f : 1.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < kBins; ++k)
                    spec.data[ch][k] = {fLevel * x[(ch * kBins + k) * 2], fLevel * x[(ch * kBins + k) * 2 + 1]};
            TovixAlgCoreCommonAgcProcess(ps, spec.ptr(), nullptr, nullptr);
            for (int ch = 0; ch < 2; ++ch)
            {
                // Limits only ever move between 0.1 .. 0.5 (lower) and 2 .. 10 (upper).
                const float g = ps->pfGain[ch];
                if (!std::isfinite(g) || g < 0.1f || g > 10.0f)
                    bBad.store(true);
                for (int k = 0; k < kBins; ++k)
                    if (!std::isfinite(spec.data[ch][k].re))
                        bBad.store(true);
            }
            lFrames.fetch_add(1);
        }
    });
    for (int iEdit = 0; iEdit < 200; ++iEdit)
    {
        const long lSeen = lFrames.load();
        const float fStep = float(iEdit % 10);
        TovixAlgCoreFieldStore(&ps->fGainIncdBPerSecond, 1.0f + 5.0f * fStep);
        TovixAlgCoreFieldStore(&ps->fGainInc,
                               TovixAlgCoreMathDbPerSecondToFactor(1.0f + 5.0f * fStep, kFs, kFrameshift));
        TovixAlgCoreFieldStore(&ps->fUpperGainLimit, 2.0f + 0.8f * fStep);
        TovixAlgCoreFieldStore(&ps->fLowerGainLimit, 0.1f + 0.04f * fStep);
        TovixAlgCoreFieldStore(&ps->fPeakDes, 0.1f + 0.1f * fStep);
        while (lFrames.load() == lSeen)
            std::this_thread::yield();
    }
    bStop.store(true);
    worker.join();
    EXPECT_FALSE(bBad.load());
    EXPECT_EQ(TovixAlgCoreCommonAgcFree(ps), 0);
}

}  // namespace core_common_agc_test
