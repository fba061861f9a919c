#include "core/ctc/pre_delay_est.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "core/common/filterbank_analysis.h"
#include "core/ctc/pre.h"
#include "core/runtime/message.h"
#include "ctc_fixture.h"

namespace core_ctc_pre_delay_est_test {

namespace
{

const double kFs = 44100.0;
const int kR = 64;
const int kN = 256;
const int kBins = kN / 2 + 1;

std::string preRef()
{
    return std::string("/usr/bin/python3 ") + TOVIX_TEST_SOURCE_DIR + "/pre_ref.py ";
}

// White noise (fixed seed) on channel 0; channel c is channel 0 delayed by
// piDelay[c] samples (negative: advanced).
std::vector<std::vector<double>> delayedNoise(int iFrames, const std::vector<int>& delays, unsigned seed)
{
    const int n = iFrames * kR;
    int iMax = 0;
    for (int d : delays)
        iMax = std::max(iMax, std::abs(d));
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<double> src(static_cast<size_t>(n + 2 * iMax));
    for (double& v : src)
        v = u(gen);
    std::vector<std::vector<double>> x(delays.size(), std::vector<double>(static_cast<size_t>(n)));
    for (size_t c = 0; c < delays.size(); ++c)
        for (int i = 0; i < n; ++i)
            x[c][static_cast<size_t>(i)] = src[static_cast<size_t>(i + iMax - delays[c])];
    return x;
}

struct Estimate
{
    int frame;
    int channel;
    double delay;
};

}  // namespace

class DelayEstTest : public CtcTest
{
protected:
    // Analysis spectra of the signals through the real filterbank (one row of
    // float64 pairs per frame, channel and bin).
    std::vector<double> spectra(const std::vector<std::vector<double>>& x)
    {
        const int C = static_cast<int>(x.size());
        tTovixAlgCoreCommonFilterbankAnalysis* psFb = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, nullptr, nullptr, "", "FB", "", 0, kN, kR, static_cast<float>(kFs), C, 1);
        EXPECT_NE(psFb, nullptr);
        std::vector<double> out;
        if (psFb == nullptr)
            return out;
        TestRows<float> in(C, kR);
        TestRows<tTovixAlgCoreComplex> spec(C, kBins);
        const int M = static_cast<int>(x[0].size()) / kR;
        for (int m = 0; m < M; ++m)
        {
            for (int c = 0; c < C; ++c)
                for (int i = 0; i < kR; ++i)
                    in.data[c][i] = static_cast<float>(x[c][static_cast<size_t>(m * kR + i)]);
            TovixAlgCoreCommonFilterbankAnalysisProcess(psFb, in.ptr(), spec.ptr());
            for (int c = 0; c < C; ++c)
                for (int k = 0; k < kBins; ++k)
                {
                    out.push_back(spec.data[c][k].re);
                    out.push_back(spec.data[c][k].im);
                }
        }
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psFb), 0);
        return out;
    }
};

// The module against the numpy model of the same steps (pre_ref.py
// delayest), fed the same analysis spectra: every completed estimate at the
// same frame, within 1e-3 ms (the float32 averages differ from the float64
// ones by about 1e-6 relative; the parabola moves by far less than a
// thousandth of the 1.45 ms correlation step).  Three channels, one lagging
// by 5 ms and one leading by 3 ms; a short ring (100 ms) and repetition
// (0.5 s) so that every channel completes three estimates in 1200 frames; with
// and without whitening and phase normalisation.
TEST_F(DelayEstTest, EstimatesEqualTheNumpyModelStepByStep)
{
    const int iFrames = 1200;
    const auto x = delayedNoise(iFrames, {0, 221, -132}, 7);
    const std::vector<double> spec = spectra(x);
    ASSERT_EQ(spec.size(), static_cast<size_t>(iFrames) * 3 * kBins * 2);
    const std::string path = writeTempDoubles(spec, "spectra");
    struct Case
    {
        T_BOOL bWhiten;
        T_BOOL bRotate;
    };
    for (const Case& k : {Case{1, 1}, Case{0, 0}, Case{1, 0}})
    {
        tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps = TovixAlgCoreCtcPreCombDelayCorrectionDelayEstInit(
            nullptr, psRootProfiler, psRoot, kR, static_cast<float>(kFs), kN, 3, 3, 20, -2.99f, 0.5f, 100.0f, 6);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iCCFftOrder, 4);
        EXPECT_EQ(ps->iCCHop, 1);
        EXPECT_EQ(ps->iNumMemFrames, 69);
        EXPECT_EQ(ps->iCCEstRepetitionInFrames, 345);
        ps->bPrewhitening = k.bWhiten;
        ps->bPhaseNormalization = k.bRotate;
        std::vector<Estimate> got;
        TestRows<tTovixAlgCoreComplex> in(3, kBins);
        std::vector<float> delays(3, -99.0f);
        for (int m = 0; m < iFrames; ++m)
        {
            for (int c = 0; c < 3; ++c)
                for (int b = 0; b < kBins; ++b)
                {
                    const size_t o = ((static_cast<size_t>(m) * 3 + c) * kBins + b) * 2;
                    in.data[c][b] = tTovixAlgCoreComplex{static_cast<float>(spec[o]), static_cast<float>(spec[o + 1])};
                }
            // A channel whose count stands at 2M - 1 completes its estimate
            // in this frame.
            std::vector<int> counts(ps->piCount, ps->piCount + 2);
            std::vector<int> starts(ps->piStartDelayEst, ps->piStartDelayEst + 2);
            TovixAlgCoreCtcPreCombDelayCorrectionDelayEstProcess(in.ptr(), delays.data(), ps);
            for (int c = 1; c < 3; ++c)
                if (counts[c - 1] == 2 * ps->iNumMemFrames - 1 && starts[c - 1] == 0)
                {
                    got.push_back(Estimate{m, c, delays[c]});
                    EXPECT_EQ(ps->pfDelayGUI[c - 1], delays[c]);
                    EXPECT_EQ(delays[0], 0.0f);
                }
        }
        EXPECT_EQ(TovixAlgCoreCtcPreCombDelayCorrectionDelayEstFree(ps), 0);

        std::ostringstream cmd;
        cmd << preRef() << "delayest " << kFs << "," << kR << "," << kN << ",3,3,6,-2.99,0.5,100," << int(k.bWhiten)
            << "," << int(k.bRotate) << " " << path;
        std::string out;
        ASSERT_EQ(runCommand(cmd.str(), &out), 0) << out;
        std::istringstream s(out);
        std::vector<Estimate> want;
        Estimate e{};
        while (s >> e.frame >> e.channel >> e.delay)
            want.push_back(e);
        ASSERT_EQ(want.size(), 6u) << out;  // frames 481, 826, 1171
        for (const Estimate& w : want)
        {
            bool bFound = false;
            for (const Estimate& g : got)
                if (g.frame == w.frame && g.channel == w.channel)
                {
                    bFound = true;
                    EXPECT_NEAR(g.delay, w.delay, 1e-3) << "frame " << w.frame << " channel " << w.channel;
                }
            EXPECT_TRUE(bFound) << "no estimate at frame " << w.frame << " channel " << w.channel;
        }
        std::printf("whiten %d rotate %d: model %.4f / %.4f ms (true -5.01 / +2.99 ms)\n", k.bWhiten, k.bRotate,
                    want[0].delay, want[1].delay);
    }
    std::remove(path.c_str());
}

}  // namespace core_ctc_pre_delay_est_test
