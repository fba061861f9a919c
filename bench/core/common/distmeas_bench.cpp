// Distance measurement per frame of four microphones at 44.1 kHz, measured
// in alternating turns with a plain peer in one run.  The cost is the
// per-sample update of the smoothed cross-correlations of all pairs,
// M (M + 1) / 2 (2L + 1) multiply-adds per sample in active frames.  The
// module keeps the last 2L + 1 samples of each channel in a ring (as its
// data model has it) and lays them out newest first behind each active
// frame for the update; the peer keeps each channel's last 2L samples in
// front of the frame, so the lags of a pair are one contiguous run, then
// normalises and smooths the lags the same way.  Both run on the same frames
// and update only in frames the module finds active.  The band-pass is off
// (the peer has none).  Sizes: arrays of 0.3 m (L = 39) and 0.74 m (L = 95)
// largest microphone distance, 64- and 256-sample frames.  Counters: us per frame of each (active frames),
// the ratio ours / peer and the largest difference of the smoothed lags.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/distmeas.h"
#include "core/common/noiseest.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"

namespace
{

const int M = 4;
const float kFs = 44100.0f;

struct Peer
{
    Peer(int N, int L) : N(N), L(L), hist(M, std::vector<float>(static_cast<size_t>(2 * L + N), 0.0f)),
                         corr(static_cast<size_t>(M * M) * static_cast<size_t>(2 * L + 1), 0.0f), norm(corr.size(), 0.0f),
                         lag(static_cast<size_t>(M * M), 0.0f) {}
    float* pair(int j, int m) { return &corr[(static_cast<size_t>(j) * M + static_cast<size_t>(m)) * static_cast<size_t>(2 * L + 1)]; }
    void frame(float** ppfIn, bool bActive, float a, float g, float alpha)
    {
        const int W = 2 * L + 1;
        for (int j = 0; j < M; ++j)
            std::copy(ppfIn[j], ppfIn[j] + N, hist[static_cast<size_t>(j)].begin() + 2 * L);
        if (bActive)
        {
            for (int n = 0; n < N; ++n)
            {
                const int t = 2 * L + n;
                for (int j = 0; j < M; ++j)
                {
                    const float* pfJ = hist[static_cast<size_t>(j)].data() + t;  // pfJ[-l]: channel j delayed by l
                    for (int m = j; m < M; ++m)
                    {
                        const float fRef = hist[static_cast<size_t>(m)][static_cast<size_t>(t - L)];
                        float* pfC = pair(j, m);
                        for (int l = 0; l < W; ++l)
                            pfC[l] += (pfJ[-l] * fRef - pfC[l]) * a;
                    }
                }
            }
        }
        else
            for (float& c : corr)
                c *= g;
        for (int j = 0; j < M; ++j)
            std::copy(hist[static_cast<size_t>(j)].begin() + N, hist[static_cast<size_t>(j)].begin() + N + 2 * L, hist[static_cast<size_t>(j)].begin());
        for (int i = 0; i < M; ++i)
            for (int j = i; j < M; ++j)
            {
                const float* pfC = pair(i, j);
                const float s = 1.0f / (std::sqrt(pair(i, i)[L] * pair(j, j)[L]) + 1e-10f);
                float* pfN = &norm[(static_cast<size_t>(i) * M + static_cast<size_t>(j)) * static_cast<size_t>(W)];
                for (int l = 0; l < W; ++l)
                    pfN[l] = pfC[l] * s;
                const int k = int(std::max_element(pfC, pfC + W) - pfC);
                float& f = lag[static_cast<size_t>(i) * M + static_cast<size_t>(j)];
                f += (float(k - L) - f) * alpha;
                lag[static_cast<size_t>(j) * M + static_cast<size_t>(i)] = -f;
            }
    }
    int N, L;
    std::vector<std::vector<float>> hist;
    std::vector<float> corr, norm, lag;
};

tTovixAlgCoreConfig* config(double dSpan)
{
    std::ostringstream s;
    s.precision(9);
    s << "DISTMEAS iNumDim = 3\nDISTMEAS bBandpassFilterEnabled = false\n";
    s << "DISTMEASNoiseestBasic NoiseestDecrease = 100\nDISTMEASNoiseestBasic NoiseestIncrease = 1\n";
    // The largest distance, between the second and the third microphone, is
    // the span.
    const double dirs[M][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 0.5}};
    for (int i = 0; i < M; ++i)
        for (int c = 0; c < 3; ++c)
            s << "DISTMEAS ppfPosition " << i << " " << c << " = " << dSpan / std::sqrt(2.0) * dirs[i][c] << "\n";
    char pcName[] = "/tmp/tovix_distmeas_bench_XXXXXX";
    const int fd = mkstemp(pcName);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "w");
    std::fputs(s.str().c_str(), f);
    std::fclose(f);
    tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad(pcName);
    std::remove(pcName);
    return ps;
}

void distmeasAlternating(benchmark::State& state)
{
    const int N = int(state.range(0));
    const double dSpan = double(state.range(1)) / 100.0;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreConfig* psConfig = config(dSpan);
    tTovixAlgCoreCommonDistmeas* ps =
        psConfig != nullptr ? TovixAlgCoreCommonDistmeasInitWith(psRoot, nullptr, psConfig, N, kFs, M) : nullptr;
    TovixAlgCoreConfigFree(psConfig);
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    TovixAlgCoreCommonDistmeasReset(ps);
    Peer peer(N, ps->iMaxLag);
    // A noise source reaching the microphones 0, 5, 9 and 14 samples apart.
    // Every frame is made active: the noise floor is put far below the
    // signal before each (outside the timing), so the correlations update.
    const int kFrames = 64;
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<float> src(static_cast<size_t>(kFrames * N + 32));
    for (float& x : src)
        x = u(gen);
    const int delays[M] = {0, 5, 9, 14};
    std::vector<std::vector<float>> frames(static_cast<size_t>(kFrames) * M, std::vector<float>(static_cast<size_t>(N)));
    for (int f = 0; f < kFrames; ++f)
        for (int i = 0; i < M; ++i)
            for (int n = 0; n < N; ++n)
                frames[static_cast<size_t>(f) * M + static_cast<size_t>(i)][static_cast<size_t>(n)] = src[static_cast<size_t>(f * N + n + 16 - delays[i])];
    std::vector<float*> rows(M);
    float fDistance = 0.5f;
    int iClosest = 0, iFrame = 0;
    long lActive = 0, lFrames = 0;
    using Clock = std::chrono::steady_clock;
    double dOurs = 0.0, dPeer = 0.0;
    const int kBatch = 4;
    for (auto _ : state)
    {
        double dThis = 0.0;
        for (int k = 0; k < kBatch; ++k)
        {
            for (int i = 0; i < M; ++i)
                rows[static_cast<size_t>(i)] = frames[static_cast<size_t>(iFrame) * M + static_cast<size_t>(i)].data();
            iFrame = iFrame + 1 < kFrames ? iFrame + 1 : 0;
            for (int i = 0; i < M; ++i)
                ps->psNoiseest->ppfNoiseEstMag[i][0] = 1e-6f;
            const Clock::time_point t0 = Clock::now();
            TovixAlgCoreCommonDistmeasProcess(ps, rows.data(), &fDistance, &iClosest);
            const Clock::time_point t1 = Clock::now();
            peer.frame(rows.data(), ps->bSpeechAct != 0, ps->fSmCorrDuringActivity,
                       1.0f - ps->fDecreaseCorrDuringNoActivity, ps->fSmCorrArgMaxLagProgress);
            const Clock::time_point t2 = Clock::now();
            dThis += std::chrono::duration<double>(t1 - t0).count();
            dPeer += std::chrono::duration<double>(t2 - t1).count();
            lActive += ps->bSpeechAct ? 1 : 0;
            ++lFrames;
        }
        benchmark::DoNotOptimize(fDistance);
        benchmark::DoNotOptimize(peer.lag.data());
        dOurs += dThis;
        state.SetIterationTime(dThis);
    }
    double dLagDiff = 0.0;
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
            dLagDiff = std::max(dLagDiff, double(std::fabs(ps->ppfCorrArgMaxLag[i][j] - peer.lag[static_cast<size_t>(i) * M + static_cast<size_t>(j)])));
    const double dFrames = double(lFrames);
    state.counters["lags"] = 2 * ps->iMaxLag + 1;
    state.counters["active_fraction"] = dFrames > 0 ? double(lActive) / dFrames : 0.0;
    state.counters["us_per_frame"] = 1e6 * dOurs / dFrames;
    state.counters["plain_us_per_frame"] = 1e6 * dPeer / dFrames;
    state.counters["ours_over_plain"] = dPeer > 0.0 ? dOurs / dPeer : 0.0;
    state.counters["frame_budget_percent"] = 100.0 * (dOurs / dFrames) / (double(N) / kFs);
    state.counters["max_lag_difference"] = dLagDiff;
    TovixAlgCoreCommonDistmeasFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

}  // namespace

// {frame length, array span in cm}
BENCHMARK(distmeasAlternating)->Args({64, 30})->Args({256, 30})->Args({64, 74})->UseManualTime();
