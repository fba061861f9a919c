// Pitch estimation per frame, measured in alternating turns with a direct
// peer in one run: centre clipping, the energy-normalised autocorrelation and
// the peak search with its parabola, where the peer sums the products of
// only the searched lags directly (the zero lag and fs/400 ... fs/80 Hz,
// about 160 lags at 16 kHz) instead of every lag through FFTs.  Frames of a
// 150 Hz harmonic complex in noise; both must find the same pitch (counter
// max_pitch_difference_hz).  Sizes: 32 and 64 ms at 16 kHz, 46 ms at
// 44.1 kHz, one and two channels.  Counters: us per frame of each and the
// ratio ours / peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "core/common/pitchest.h"
#include "core/runtime/maths.h"
#include "core/runtime/memman.h"

namespace
{

std::vector<std::vector<float>> voiced(int iChannels, int N, float fs, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<std::vector<float>> x(static_cast<size_t>(iChannels), std::vector<float>(static_cast<size_t>(N)));
    for (int c = 0; c < iChannels; ++c)
        for (int n = 0; n < N; ++n)
        {
            const double t = double(n) / fs;
            double v = 0.0;
            for (int h = 1; h <= 8; ++h)
                v += std::sin(2.0 * M_PI * 150.0 * h * t + 0.3 * h + c) / h;
            x[static_cast<size_t>(c)][static_cast<size_t>(n)] = float(0.3 * v) + noise(gen);
        }
    return x;
}

// The same steps with the products of the searched lags summed directly.
float directPitch(const float* pfIn, float* pfWork, int N, float fs, float fClipThreshold, float fPeakHeight,
                  float fFreqMin, float fFreqMax)
{
    float fMax = pfIn[0];
    for (int i = 1; i < N; ++i)
        fMax = std::max(fMax, pfIn[i]);
    const float c = fMax * fClipThreshold;
    for (int i = 0; i < N; ++i)
    {
        const float x = pfIn[i];
        pfWork[i] = x > c ? x - c : (x < -c ? x + c : 0.0f);
    }
    float e0 = 0.0f;
    for (int i = 0; i < N; ++i)
        e0 += pfWork[i] * pfWork[i];
    if (!(e0 > 0.0f))
        return -1.0f;
    const int iLagMin = std::max(1, TovixAlgCoreMathRound(fs / fFreqMax));
    const int iLagMax = std::min(N - 1, TovixAlgCoreMathRound(fs / fFreqMin));
    if (iLagMax <= iLagMin)
        return -1.0f;
    float r[2048];
    for (int l = iLagMin; l < iLagMax; ++l)
    {
        float s = 0.0f;
        for (int i = 0; i + l < N; ++i)
            s += pfWork[i] * pfWork[i + l];
        r[l] = s / e0;
    }
    int f = iLagMin;
    for (int l = iLagMin + 1; l < iLagMax; ++l)
        if (r[l] > r[f])
            f = l;
    float g = float(f);
    if (f > iLagMin && f + 1 < iLagMax)
    {
        const float l0 = r[f - 1], l1 = r[f], l2 = r[f + 1];
        const float d = 2.0f * l0 - 4.0f * l1 + 2.0f * l2;
        if (d != 0.0f && std::fabs((l0 - l2) / d) <= 1.0f)
            g += (l0 - l2) / d;
    }
    return r[f] > fPeakHeight && g > 0.0f ? fs / g : -1.0f;
}

void pitchAlternating(benchmark::State& state)
{
    const int N = int(state.range(0));
    const float fs = float(state.range(1));
    const int C = int(state.range(2));
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreCommonPitchest* ps = TovixAlgCoreCommonPitchestInit(psRoot, nullptr, N, fs, C);
    if (ps == nullptr || N > 2048)
    {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<std::vector<float>> x = voiced(C, N, fs, 3);
    std::vector<float*> rows(static_cast<size_t>(C));
    for (int c = 0; c < C; ++c)
        rows[static_cast<size_t>(c)] = x[static_cast<size_t>(c)].data();
    std::vector<float> pitchOurs(static_cast<size_t>(C)), pitchPeer(static_cast<size_t>(C)), work(static_cast<size_t>(N));
    const int kBatch = 8;
    using Clock = std::chrono::steady_clock;
    double dOurs = 0.0, dPeer = 0.0, dDiff = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            TovixAlgCoreCommonPitchestProcess(ps, rows.data(), pitchOurs.data());
        const Clock::time_point t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            for (int c = 0; c < C; ++c)
                pitchPeer[static_cast<size_t>(c)] = directPitch(rows[static_cast<size_t>(c)], work.data(), N, fs, ps->fClipThreshold,
                                                   ps->fPeakHeight, ps->fFreqMin, ps->fFreqMax);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(pitchOurs.data());
        benchmark::DoNotOptimize(pitchPeer.data());
        for (int c = 0; c < C; ++c)
            dDiff = std::max(dDiff, double(std::fabs(pitchOurs[static_cast<size_t>(c)] - pitchPeer[static_cast<size_t>(c)])));
        const double dThis = std::chrono::duration<double>(t1 - t0).count();
        dOurs += dThis;
        dPeer += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(dThis);
    }
    const double dFrames = double(state.iterations()) * kBatch;
    state.counters["us_per_frame"] = 1e6 * dOurs / dFrames;
    state.counters["direct_us_per_frame"] = 1e6 * dPeer / dFrames;
    state.counters["ours_over_direct"] = dPeer > 0.0 ? dOurs / dPeer : 0.0;
    state.counters["pitch_hz"] = pitchOurs[0];
    state.counters["max_pitch_difference_hz"] = dDiff;
    state.counters["frame_budget_percent"] = 100.0 * (dOurs / dFrames) / (double(N) / fs);
    TovixAlgCoreCommonPitchestFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

}  // namespace

// {frame length, sample rate, channels}
BENCHMARK(pitchAlternating)
    ->Args({512, 16000, 1})
    ->Args({1024, 16000, 1})
    ->Args({1024, 16000, 2})
    ->Args({2048, 44100, 1})
    ->UseManualTime();
