#include "core/common/histogram.h"

#include <cmath>
#include <random>
#include <vector>

#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

class HistogramTest : public FilterTest
{
};

namespace
{

// Values away from the bin edges (a quarter bin at least), with some below
// the range and some above its last edge.
std::vector<float> eventValues(int n, unsigned seed, float fMin, float fRes, int Nb)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(Nb * 0.45, Nb * 0.15);
    std::uniform_real_distribution<double> frac(0.25, 0.75);
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
    {
        double bin = std::floor(dist(gen));
        if (i % 37 == 5)
            bin = -3;  // below fBinMin: bin 0
        if (i % 53 == 7)
            bin = Nb + 2;  // above the last edge: no bin
        x[size_t(i)] = float(fMin + fRes * (bin + frac(gen)));
    }
    return x;
}

}  // namespace

// Counts, mean, mean square and variance of every window against numpy over
// the last u values, value after value while the ring fills and over three
// turns of the ring.  Windows are multiples of the block length.  The means
// sum at most R + N/R float terms of magnitude ~1: relative 1e-5; the
// variance is a difference of such sums: absolute 1e-5 of the mean square.
TEST_F(HistogramTest, WindowsMatchNumpy)
{
    const int N = 240, R = 20, K = 4, M = 2;
    const float fMin = 0.25f, fMax = 2.0f, fRes = 0.0125f;
    tTovixAlgCoreCommonHistogram* ps = TovixAlgCoreCommonHistogramInit(
        psRoot, psRootProfiler, nullptr, "", "", 64, 44100.0f, M, "RR in s", K, N, R, fMax, fMin, fRes);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumBins, 140);
    EXPECT_EQ(ps->iNumBlocks, 12);
    EXPECT_FLOAT_EQ(TovixAlgCoreCommonHistogramEdge(ps, 139), 1.9875f);
    const int T = 3 * N + 37;
    const std::vector<float> x = eventValues(T, 11, fMin, fRes, ps->iNumBins);

    std::vector<std::vector<double>> ref(static_cast<size_t>(K));
    const std::vector<double> in(x.begin(), x.end());
    for (int k = 1; k <= K; k++)
    {
        ref[size_t(k - 1)] = runReferenceScript("estimators_ref.py", "histwin", in,
                                                {double(N), double(k * N / K), 140.0, double(fMin), double(fRes)});
        ASSERT_EQ(ref[size_t(k - 1)].size(), size_t(T * (140 + 3)));
    }
    const int Nb = ps->iNumBins;
    for (int t = 0; t < T; t++)
    {
        // Channel 1 gets a value every step, channel 0 only every other step
        // (its data are checked on channel 1 alone).
        const float values[M] = {0.5f, x[size_t(t)]};
        const unsigned char flags[M] = {static_cast<unsigned char>(t % 2), 1};
        TovixAlgCoreCommonHistogramProcess(ps, values, flags);
        for (int k = 0; k < K; k++)
        {
            const double* pr = &ref[size_t(k)][size_t(t * (Nb + 3))];
            for (int m = 0; m < Nb; m++)
                ASSERT_EQ(ps->ppfHist[1][k][m], float(pr[m])) << "step " << t << " window " << k << " bin " << m;
            const float* pfStats = ps->pppfMeanVarianceHist[1][k];
            ASSERT_NEAR(pfStats[0], pr[Nb], 1e-5 * std::abs(pr[Nb]) + 1e-7) << "step " << t << " window " << k;
            ASSERT_NEAR(pfStats[1], pr[Nb + 1], 1e-5 * pr[Nb + 1] + 1e-7) << "step " << t << " window " << k;
            ASSERT_NEAR(pfStats[2], pr[Nb + 2], 1e-5 * pr[Nb + 1] + 1e-7) << "step " << t << " window " << k;
        }
    }
    EXPECT_EQ(ps->iNumSteps, T);
    // Channel 0 saw a constant only: every value in one bin, no spread, no
    // Gaussian (zeros rather than a division by zero).
    const int iBin = TovixAlgCoreCommonHistogramBinOf(ps, 0.5f);
    const int iSeen0 = T / 2;
    for (int k = 0; k < K; k++)
    {
        const int u = (k + 1) * N / K;
        EXPECT_EQ(ps->ppfHist[0][k][iBin], float(std::min(u, iSeen0)));
        EXPECT_NEAR(ps->pppfMeanVarianceHist[0][k][2], 0.0f, 1e-6f);
        for (int m = 0; m < Nb; m++)
            ASSERT_TRUE(std::isfinite(ps->ppfGaussianFunction[0][k][m]));
    }
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(ps), 0);
}

// The Gaussian is the normal density with the window's mean and variance at
// the bins' lower edges (closed form in double precision, relative 1e-4 for
// the float exponent).
TEST_F(HistogramTest, GaussianAtLowerEdges)
{
    tTovixAlgCoreCommonHistogram* ps = TovixAlgCoreCommonHistogramInit(psRoot, psRootProfiler, nullptr, "", "", 64,
                                                                       44100.0f, 1, "x", 1, 10, 5, 2.0f, 0.0f, 0.1f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumBins, 20);
    const float v[] = {0.7f, 1.1f, 0.9f, 1.3f, 0.6f, 1.0f, 0.8f, 1.2f, 0.95f, 1.05f};
    const unsigned char flag = 1;
    for (float f : v)
        TovixAlgCoreCommonHistogramProcess(ps, &f, &flag);
    double dMean = 0.0, dMsq = 0.0;
    for (float f : v)
    {
        dMean += f / 10.0;
        dMsq += double(f) * f / 10.0;
    }
    const double dVar = dMsq - dMean * dMean;
    EXPECT_NEAR(ps->pppfMeanVarianceHist[0][0][0], dMean, 1e-6);
    EXPECT_NEAR(ps->pppfMeanVarianceHist[0][0][2], dVar, 1e-5 * dMsq);
    for (int m = 0; m < 20; m++)
    {
        const double x = 0.1 * m - dMean;
        const double g = std::exp(-x * x / (2.0 * dVar)) / std::sqrt(2.0 * M_PI * dVar);
        EXPECT_NEAR(ps->ppfGaussianFunction[0][0][m], g, 1e-3 * g + 1e-6) << m;
    }
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(ps), 0);
}

// Flags of zero only count the call; reset empties everything; the
// configuration switch is read under the module key; settings that hold no
// bin or no block are refused.
TEST_F(HistogramTest, StepsResetKeyAndRefusals)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("RrHist bActive = false\n");
    tTovixAlgCoreCommonHistogram* ps = TovixAlgCoreCommonHistogramInit(
        psRoot, psRootProfiler, psConfig, "RrHist", "RR durations", 64, 44100.0f, 1, "RR", 2, 8, 4, 2.0f, 0.0f, 0.5f);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "RrHist");
    const float v = 0.7f;
    unsigned char flag = 0;
    TovixAlgCoreCommonHistogramProcess(ps, &v, &flag);
    EXPECT_EQ(ps->iNumSteps, 1);
    EXPECT_EQ(ps->piPointBuffer[0], 0);
    flag = 1;
    TovixAlgCoreCommonHistogramProcess(ps, &v, &flag);
    EXPECT_EQ(ps->ppfHist[0][1][TovixAlgCoreCommonHistogramBinOf(ps, v)], 1.0f);
    EXPECT_EQ(TovixAlgCoreCommonHistogramReset(ps), 0);
    EXPECT_EQ(ps->iNumSteps, 0);
    EXPECT_EQ(ps->piPointBuffer[0], 0);
    for (int k = 0; k < 2; k++)
        for (int m = 0; m < ps->iNumBins; m++)
            ASSERT_EQ(ps->ppfHist[0][k][m], 0.0f);
    EXPECT_EQ(ps->ppfBuffer[0][0], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(ps), 0);

    struct Bad
    {
        int M, K, N, R;
        float fMax, fMin, fRes;
    };
    const Bad bad[] = {{0, 2, 8, 4, 2, 0, 0.5f}, {1, 0, 8, 4, 2, 0, 0.5f}, {1, 2, 8, 0, 2, 0, 0.5f},
                       {1, 2, 4, 8, 2, 0, 0.5f}, {1, 2, 8, 4, 2, 0, 0.0f}, {1, 2, 8, 4, 0, 2, 0.5f}};
    for (const Bad& b : bad)
    {
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreCommonHistogramInit(psRoot, psRootProfiler, nullptr, "", "", 64, 44100.0f, b.M, "x", b.K,
                                                  b.N, b.R, b.fMax, b.fMin, b.fRes),
                  nullptr);
        EXPECT_TRUE(cap.contains("Histogram:", TOVIX_MESSAGE_ERROR));
    }
}
