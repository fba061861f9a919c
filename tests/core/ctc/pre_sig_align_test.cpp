#include "core/ctc/pre_sig_align.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "core/runtime/message.h"
#include "ctc_fixture.h"

namespace core_ctc_pre_sig_align_test {

namespace
{

const float kFs = 44100.0f;
const int kR = 64;
const int kN = 256;
const int kK = kN / 2 + 1;

// Milliseconds of a whole number of samples at 44.1 kHz.
float msOf(int iSamples)
{
    return static_cast<float>(iSamples * 1000.0 / 44100.0);
}

// Spectrum of frame m, channel c: distinct in every frame, bin and channel.
tTovixAlgCoreComplex cell(int m, int c, int k)
{
    return tTovixAlgCoreComplex{static_cast<float>(m * 1000 + c * 200 + k), static_cast<float>(-m - 0.25f * k)};
}

}  // namespace

class SigAlignTest : public CtcTest
{
protected:
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* make(int C, float fMaxMs, float fStepMs)
    {
        return TovixAlgCoreCtcPreCombDelayCorrectionSigAlignInit(nullptr, psRoot, psRootProfiler, kR, kFs, kN, C, 1,
                                                                 2, fMaxMs, fStepMs);
    }
};

// The ring of the defaults: F = round(500 ms * 44.1 kHz / 64) = 345 frames of
// 129 bins, 44505 values, one more slot for the current spectrum.
TEST_F(SigAlignTest, TheDefaultRingHoldsF345Frames)
{
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps = make(2, 500.0f, 50.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumMemFrames, 345);
    EXPECT_EQ(ps->iMemoryLength, 44505);
    EXPECT_EQ(ps->iWriteFrame, 0);
    EXPECT_EQ(TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(ps), 0);
}

// Whole-frame delays are exact: with targets that are whole frames (the phase
// factor is exactly 1) channel c at frame m holds the input of frame m - D.
// Estimated targets below zero shift every channel up (channel 0 gets the
// largest lead); the applied delay slews by at most the compensation per
// frame; a delay beyond the ring is clamped to its F frames with a warning.
TEST_F(SigAlignTest, WholeFramesComeExactlyFromTheRing)
{
    struct Case
    {
        const char* pcName;
        std::vector<float> estimates;  // ms
        float fMaxMs;
        float fStepMs;
        std::vector<int> wantFrames;   // applied whole frames once settled
        bool bWarn;
    };
    const float f1 = msOf(kR);  // one frame
    const Case cases[] = {
        {"zero", {0.0f, 0.0f}, 500.0f, 50.0f, {0, 0}, false},
        {"three frames", {0.0f, 3 * f1}, 500.0f, 50.0f, {0, 3}, false},
        {"negative estimate", {0.0f, 2 * f1, -3 * f1}, 500.0f, 50.0f, {3, 5, 0}, false},
        {"slow slew", {0.0f, 7 * f1}, 500.0f, 0.5f, {0, 7}, false},
        {"beyond the ring", {0.0f, 12 * f1}, 10 * f1, 50.0f, {0, 10}, true},
    };
    for (const Case& t : cases)
    {
        const int C = static_cast<int>(t.estimates.size());
        MessageCapture capture;
        tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps = make(C, t.fMaxMs, t.fStepMs);
        ASSERT_NE(ps, nullptr) << t.pcName;
        TestRows<tTovixAlgCoreComplex> x(C, kK);
        float fPrevious = 0.0f;
        const int iFrames = 40;
        for (int m = 0; m < iFrames; ++m)
        {
            for (int c = 0; c < C; ++c)
                for (int k = 0; k < kK; ++k)
                    x.data[c][k] = cell(m, c, k);
            TovixAlgCoreCtcPreCombDelayCorrectionSigAlignProcess(ps, x.ptr(), t.estimates.data());
            // Slew: never more than the step per frame.
            const float fApplied = ps->pfDelayActual[C - 1];
            EXPECT_LE(std::fabs(fApplied - fPrevious), t.fStepMs + 1e-4f) << t.pcName << " frame " << m;
            fPrevious = fApplied;
            if (m < 30)
                continue;
            for (int c = 0; c < C; ++c)
            {
                const int D = t.wantFrames[static_cast<size_t>(c)];
                EXPECT_EQ(ps->piDelayInFrames[c], D) << t.pcName << " channel " << c;
                for (int k = 0; k < kK; k += 16)
                {
                    const tTovixAlgCoreComplex w = cell(m - D, c, k);
                    EXPECT_EQ(x.data[c][k].re, w.re) << t.pcName << " frame " << m << " channel " << c;
                    EXPECT_EQ(x.data[c][k].im, w.im) << t.pcName << " frame " << m << " channel " << c;
                }
            }
        }
        EXPECT_EQ(capture.contains("was clamped", TOVIX_MESSAGE_WARNING), t.bWarn) << t.pcName;
        EXPECT_EQ(TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(ps), 0);
    }
}

// The rest of a frame: a delay of 19 samples (f = 19/64, a further delay)
// and of 45 samples (f = 45/64 >= 0.5: one whole frame and an advance of
// 19/64) against the exact frame model of pre_ref.py (float64), within 1e-6
// on bins of magnitude up to 1 (the phase is computed in double; the float32
// product adds about 1e-7).
TEST_F(SigAlignTest, TheFractionIsTheExactLinearPhase)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(-0.7f, 0.7f);
    std::vector<tTovixAlgCoreComplex> spectrum(kK);
    std::vector<double> pairs;
    for (auto& v : spectrum)
    {
        v = tTovixAlgCoreComplex{u(gen), u(gen)};
        pairs.push_back(v.re);
        pairs.push_back(v.im);
    }
    const std::string path = writeTempDoubles(pairs, "spectrum");
    for (int iSamples : {19, 45, 32})
    {
        tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps = make(2, 500.0f, 50.0f);
        ASSERT_NE(ps, nullptr);
        const float manual[2] = {0.0f, msOf(iSamples)};
        ASSERT_EQ(TovixAlgCoreCtcPreCombDelayCorrectionSigAlignSetManualDelays(ps, manual, 2), 0);
        ps->bUseManualDelays = 1;
        const float estimates[2] = {0.0f, 0.0f};
        TestRows<tTovixAlgCoreComplex> x(2, kK);
        for (int m = 0; m < 3; ++m)
        {
            for (int c = 0; c < 2; ++c)
                x.data[c] = spectrum;
            TovixAlgCoreCtcPreCombDelayCorrectionSigAlignProcess(ps, x.ptr(), estimates);
        }
        EXPECT_EQ(ps->piDelayActual[1], iSamples);
        const double frac = iSamples / 64.0;
        std::ostringstream cmd;
        cmd << "/usr/bin/python3 " << TOVIX_TEST_SOURCE_DIR << "/pre_ref.py align " << kR << " " << kN << " 0 "
            << frac << " " << path;
        std::string out;
        ASSERT_EQ(runCommand(cmd.str(), &out), 0);
        std::istringstream s(out);
        double re = 0, im = 0;
        double dMax = 0;
        for (int k = 0; k < kK; ++k)
        {
            ASSERT_TRUE(static_cast<bool>(s >> re >> im));
            dMax = std::max(dMax, std::hypot(x.data[1][k].re - re, x.data[1][k].im - im));
            // Channel 0 is not delayed at all.
            EXPECT_EQ(x.data[0][k].re, spectrum[static_cast<size_t>(k)].re);
        }
        EXPECT_LT(dMax, 1e-6) << iSamples << " samples";
        EXPECT_EQ(TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(ps), 0);
    }
    std::remove(path.c_str());
}

// Manual delays reach the processing as one block at a frame boundary:
// before the next process call nothing changes; after it all values are
// there.  Switching back to the estimates takes the estimates again.
TEST_F(SigAlignTest, ManualDelaysArriveWholeAtTheNextFrame)
{
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps = make(3, 500.0f, 50.0f);
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> x(3, kK);
    const float estimates[3] = {0.0f, 1.0f, 2.0f};
    ps->bUseManualDelays = 1;
    for (int iChange = 0; iChange < 12; ++iChange)
    {
        const float manual[3] = {1.0f * iChange, 2.0f * iChange, 3.0f * iChange};
        ASSERT_EQ(TovixAlgCoreCtcPreCombDelayCorrectionSigAlignSetManualDelays(ps, manual, 3), 0);
        if (iChange > 0)
        {
            EXPECT_EQ(ps->pfDelayUserDefined[2], 3.0f * (iChange - 1));
        }
        TovixAlgCoreCtcPreCombDelayCorrectionSigAlignProcess(ps, x.ptr(), estimates);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(ps->pfDelayUserDefined[c], manual[c]);
            EXPECT_EQ(ps->pfDelayTarget[c], manual[c]);
        }
    }
    ps->bUseManualDelays = 0;
    TovixAlgCoreCtcPreCombDelayCorrectionSigAlignProcess(ps, x.ptr(), estimates);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(ps->pfDelayTarget[c], estimates[c]);
    EXPECT_EQ(TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(ps), 0);
}

}  // namespace core_ctc_pre_sig_align_test
