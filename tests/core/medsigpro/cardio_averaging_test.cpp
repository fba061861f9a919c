// ME averaging: the R-aligned averages against a direct computation from the
// known beats, the sigma / sqrt(N) law of averaging, the power weighting, the
// time-equalised record, the guards of this implementation and the reset
// request, configured through "medsigpro_cardio.ini".
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/cardio_averaging.h"
#include "medsigpro_fixture.h"

namespace
{

typedef tTovixAlgCoreCardioAveraging tAvg;

const char kAvgKey[] = "FeatExtMcgaveraging";

// Input rows of a whole run: ME channels, the ECG row and the marker row.
struct AvgRun
{
    AvgRun(int iMe, int n) : me(iMe, std::vector<float>(n, 0.0f)), ecg(n, 0.0f), marker(n, 0.0f) {}
    std::vector<std::vector<float>> me;
    std::vector<float> ecg;
    std::vector<float> marker;
};

// Frame by frame through the module; calls pfFrame(frame index) after each.
template <typename Fn>
void runAveraging(tAvg* ps, const AvgRun& in, Fn pfFrame)
{
    const int ME = ps->iNumMeChannels, F = ps->iFrameshift;
    Rows me(ME, F), ecg(1, F), marker(1, F), out(ME, ps->iAveragedBufferLength);
    const int n = int(in.ecg.size());
    for (int s = 0, f = 0; s + F <= n; s += F, ++f)
    {
        for (int j = 0; j < F; ++j)
        {
            for (int i = 0; i < ME; ++i)
                me.data[i][j] = in.me[i][s + j];
            ecg.data[0][j] = in.ecg[s + j];
            marker.data[0][j] = in.marker[s + j];
        }
        TovixAlgCoreCardioAveragingProcess(ps, me.rows(), ecg.rows(), marker.rows(), out.rows());
        pfFrame(f);
    }
}

// Beat template: a narrow peak and a wider wave after it.
double beatShape(double t)
{
    return std::exp(-0.5 * (t / 0.01) * (t / 0.01)) + 0.3 * std::exp(-0.5 * ((t - 0.25) / 0.04) * ((t - 0.25) / 0.04));
}

}  // namespace

// Types 0 and 1 and the ECG average equal the mean of the +-r windows around
// every marker after the first ten, computed directly (1e-6); with type 2 a
// channel whose noise power jumps 100-fold for 10 s gives those beats an
// impact below 0.1, the others stay near 1.
TEST_F(CardioTest, AveragingEqualsTheDirectMeanOfTheBeatWindows)
{
    writeCardioIni("FeatExtMcgaveragingpeAveragedTypeMeChOut1 = 1\nFeatExtMcgaveragingpeAveragedTypeMeChOut2 = 2\n"
                   "FeatExtMcgaveragingbTimeEqualizedEnable = 0\n");
    tAvg* ps = TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, kAvgKey, kF, kFs, 3, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iAveragedBufferLength, 1536);
    EXPECT_EQ(ps->iDelayBufferSize, 5120);
    EXPECT_EQ(ps->iPreDelayPowerShortBufferSize, 512);
    const int n = 120 * int(kFs);
    AvgRun in(3, n);
    std::mt19937 gen(3);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int t = 0; t < n; ++t)
    {
        for (int i = 0; i < 3; ++i)
            in.me[i][t] = noise(gen);
        in.ecg[t] = noise(gen);
        if (t >= 60000 && t < 70000)
            in.me[2][t] *= 10.0f;
    }
    std::vector<int> beats;
    for (int t = 1000; t < n - 4000; t += 700 + (t / 700 % 5) * 37)
    {
        beats.push_back(t);
        in.marker[t] = 1.0f;
    }
    std::vector<float> impact;
    runAveraging(ps, in, [&](int) {
        if (ps->iNumAveraged > int(impact.size()))
            impact.push_back(ps->pfRPeakImpact[2]);
    });
    // Beats whose window was taken: every marker that reached the search
    // window (R/2 behind the newest sample) before the end, minus ten.
    const int iTaken = int(std::count_if(beats.begin(), beats.end(), [&](int b) {
        return b + ps->iDelayBufferSize / 2 + kF <= n;
    }));
    ASSERT_EQ(ps->iNumAveraged, iTaken - 10);
    const int A = ps->iAveragedBufferLength, c = A / 2, r = 750;
    for (int k = 0; k < 2; ++k)
    {
        double dWorst = 0.0;
        for (int j = 0; j < A; ++j)
        {
            double dRef = 0.0;
            if (j >= c - r && j <= c + r)
            {
                for (int b = 10; b < iTaken; ++b)
                    dRef += k == 0 ? in.me[0][beats[b] + j - c] : in.ecg[beats[b] + j - c];
                dRef /= iTaken - 10;
            }
            const float fGot = k == 0 ? ps->ppfAverageBufferMe[0][j] : ps->ppfAverageBufferEcg[0][j];
            dWorst = std::max(dWorst, std::fabs(fGot - dRef));
        }
        EXPECT_LT(dWorst, 1e-6) << (k == 0 ? "ME type 0" : "ECG");
    }
    // Type 1 (recursive mean) on channel 1.
    double dWorst1 = 0.0;
    for (int j = c - r; j <= c + r; ++j)
    {
        double dRef = 0.0;
        for (int b = 10; b < iTaken; ++b)
            dRef += in.me[1][beats[b] + j - c];
        dWorst1 = std::max(dWorst1, std::fabs(ps->ppfAverageBufferMe[1][j] - dRef / (iTaken - 10)));
    }
    EXPECT_LT(dWorst1, 1e-6) << "ME type 1";
    // Type 2: beats inside the burst weigh about 1/100 of the others.
    int iLow = 0, iNormal = 0;
    for (float f : impact)
    {
        iLow += f < 0.1f ? 1 : 0;
        iNormal += f > 0.5f && f < 2.0f ? 1 : 0;
    }
    std::printf("type 2: %d beats down-weighted, %d near 1 of %zu\n", iLow, iNormal, impact.size());
    EXPECT_GE(iLow, 8);
    EXPECT_GE(iNormal, int(impact.size()) * 3 / 4);
    EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
}

// Averaging N beats of a fixed template plus white noise sigma leaves noise
// sigma / sqrt(N) (within +-15 % at N >= 100) and a correlation with the
// template of at least 0.99.
TEST_F(CardioTest, AveragingLeavesSigmaOverRootN)
{
    writeCardioIni("");
    tAvg* ps = TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, kAvgKey, kF, kFs, 12, 1);
    ASSERT_NE(ps, nullptr);
    const float fSigma = 0.2f;
    const int n = 110 * 800 + 12000;
    AvgRun in(12, n);
    std::mt19937 gen(11);
    std::normal_distribution<float> noise(0.0f, fSigma);
    std::vector<int> beats;
    for (int t = 2000; t + 4000 < n; t += 800)
        beats.push_back(t);
    for (int t = 0; t < n; ++t)
        for (int i = 0; i < 12; ++i)
            in.me[i][t] = noise(gen);
    for (int b : beats)
    {
        in.marker[b] = 1.0f;
        for (int t = b - 300; t < b + 500; ++t)
            for (int i = 0; i < 12; ++i)
                in.me[i][t] += float((1.0 + 0.1 * i) * beatShape((t - b) / 1000.0));
    }
    runAveraging(ps, in, [](int) {});
    const int N = ps->iNumAveraged;
    ASSERT_GE(N, 100);
    const int c = ps->iAveragedBufferLength / 2;
    for (int i = 0; i < 12; ++i)
    {
        double dRes = 0.0, sxy = 0.0, sxx = 0.0, syy = 0.0;
        int m = 0;
        for (int j = c - 300; j < c + 400; ++j, ++m)
        {
            const double dT = (1.0 + 0.1 * i) * beatShape((j - c) / 1000.0);
            const double d = ps->ppfAverageBufferMe[i][j] - dT;
            dRes += d * d;
            sxy += ps->ppfAverageBufferMe[i][j] * dT;
            sxx += double(ps->ppfAverageBufferMe[i][j]) * ps->ppfAverageBufferMe[i][j];
            syy += dT * dT;
        }
        const double dRatio = std::sqrt(dRes / m) / (fSigma / std::sqrt(double(N)));
        EXPECT_NEAR(dRatio, 1.0, 0.15) << "channel " << i;
        EXPECT_GE(sxy / std::sqrt(sxx * syy), 0.99) << "channel " << i;
        if (i == 0)
            std::printf("N = %d, residual / (sigma / sqrt N) = %.3f\n", N, dRatio);
    }
    EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
}

// The time-equalised record holds the last three beats with their R peaks
// exactly D apart, at D/2 + Wp + k D, whatever the RR intervals were.
TEST_F(CardioTest, AveragingTimeEqualisedPeaksLieDApart)
{
    writeCardioIni("FeatExtMcgaveragingiNumRWavesToIgnore = 0\n");
    tAvg* ps = TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, kAvgKey, kF, kFs, 2, 1);
    ASSERT_NE(ps, nullptr);
    const int D = ps->iDesiredRWaveDistance, T = ps->iTimeEqualizedBufferSize;
    ASSERT_EQ(D, 500);
    ASSERT_EQ(T, 1500);
    const int n = 40000;
    AvgRun in(2, n);
    std::vector<int> beats;
    for (int t = 1500, k = 0; t + 4000 < n; t += 650 + 90 * (k++ % 4))
        beats.push_back(t);
    for (int b : beats)
    {
        in.marker[b] = 1.0f;
        for (int t = b - 100; t < b + 100; ++t)
            in.ecg[t] += float(beatShape((t - b) / 1000.0));
    }
    runAveraging(ps, in, [](int) {});
    ASSERT_GE(ps->iTimeEqualizedNumAveraged, 10);
    const int Wp = ps->iTimeEqualizedWritePos;
    for (int k = 0; k < 3; ++k)
    {
        const int iPeak = (D / 2 + Wp + k * D) % T;
        const float* pf = ps->ppfTimeEqualizedBuffer[2];
        EXPECT_FLOAT_EQ(pf[iPeak], 1.0f) << k;
        EXPECT_LT(pf[(iPeak + 1) % T], 1.0f);
        EXPECT_LT(pf[(iPeak + T - 1) % T], 1.0f);
        // The averaged record peaks at the same places (its first records,
        // before three beats were held, had fewer peaks).
        const float* pfAvg = ps->ppfTimeEqualizedAverageBufferEcg[0];
        EXPECT_GT(pfAvg[iPeak], 0.9f) << k;
        EXPECT_GT(pfAvg[iPeak], pfAvg[(iPeak + 1) % T]);
        EXPECT_GT(pfAvg[iPeak], pfAvg[(iPeak + T - 1) % T]);
    }
    EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
}

// Guards: at fs 1024 Hz the radius is held inside the averaged buffer
// (window ends at A - 1); D = 0 switches the time equalisation off with a
// warning; digital silence with beats and a type-2 channel stays finite
// over 200,000 frames; a reset request is served at the next frame and the
// first ten R waves after it are not averaged.
TEST_F(CardioTest, AveragingGuardsAndResetRequest)
{
    {
        writeCardioIni("");
        tAvg* ps = TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, kAvgKey, kF, 1024.0f, 1, 1);
        ASSERT_NE(ps, nullptr);
        const int A = ps->iAveragedBufferLength;
        ASSERT_EQ(A, 1536);
        AvgRun in(1, 30000);
        for (int t = 0; t < 30000; ++t)
            in.me[0][t] = 1.0f;
        for (int t = 1000; t < 24000; t += 900)
            in.marker[t] = 1.0f;
        runAveraging(ps, in, [](int) {});
        ASSERT_GT(ps->iNumAveraged, 0);
        EXPECT_EQ(ps->ppfAverageBufferMe[0][A - 1], 1.0f);
        EXPECT_EQ(ps->ppfAverageBufferMe[0][0], 0.0f);
        EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
    }
    {
        writeCardioIni("FeatExtMcgaveragingfDesiredRWaveDistanceInSec = 0\n");
        MessageCapture capture;
        tAvg* ps = TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, kAvgKey, kF, kFs, 1, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_FALSE(ps->bTimeEqualizedEnable);
        EXPECT_EQ(ps->ppfTimeEqualizedBuffer, nullptr);
        EXPECT_TRUE(capture.contains("Time equalization switched off", 2)) << capture.dump();
        EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
    }
    {
        writeCardioIni("FeatExtMcgaveragingpeAveragedTypeMeChOut0 = 2\nFeatExtMcgaveragingpeAveragedTypeMeChOut1 = 1\n");
        tAvg* ps = TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, kAvgKey, kF, kFs, 2, 1);
        ASSERT_NE(ps, nullptr);
        Rows me(2, kF), ecg(1, kF), marker(1, kF), out(2, ps->iAveragedBufferLength);
        for (int f = 0; f < 200000; ++f)
        {
            marker.data[0][0] = f % 12 == 0 ? 1.0f : 0.0f;
            TovixAlgCoreCardioAveragingProcess(ps, me.rows(), ecg.rows(), marker.rows(), out.rows());
        }
        EXPECT_GT(ps->iNumAveraged, 1000);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < ps->iAveragedBufferLength; ++j)
                ASSERT_TRUE(std::isfinite(out.data[i][j]) && std::isfinite(ps->ppfTimeEqualizedAverageBufferMe[i][j % ps->iTimeEqualizedBufferSize]));
        EXPECT_EQ(ps->pfRPeakImpact[0], 0.0f);

        ps->bReset = 1;
        marker.data[0][0] = 0.0f;
        TovixAlgCoreCardioAveragingProcess(ps, me.rows(), ecg.rows(), marker.rows(), out.rows());
        EXPECT_EQ(ps->bReset, 0);
        EXPECT_EQ(ps->iNumAveraged, 0);
        for (int f = 0; f < 12 * 11 + (ps->iDelayBufferSize / 2) / kF + 2; ++f)
        {
            marker.data[0][0] = f % 12 == 0 && f < 12 * 11 ? 1.0f : 0.0f;
            TovixAlgCoreCardioAveragingProcess(ps, me.rows(), ecg.rows(), marker.rows(), out.rows());
        }
        // Eleven beats after the reset, every one past the search window
        // (half the history behind the newest sample): one is averaged.
        EXPECT_EQ(ps->iNumRWavesIgnored, 10);
        EXPECT_EQ(ps->iNumAveraged, 1);
        EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
    }
}
