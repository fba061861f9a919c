// Nerve analysis, 8 nerve channels at 44.1 kHz with 64-sample frames:
//
//   BM_NerveEdgeFrame         the averaging's frame that meets a trigger edge
//                             (8 x 5,568 samples added and divided), every
//                             other frame an edge; counters max_us, p99_us
//                             and mean_us of the edge frames' thread CPU
//                             time (target: max < 300 us), max_wall_us (with
//                             the preemption of a shared machine), peer_us:
//                             a plain loop doing the same additions and
//                             divisions, alternated with it
//   BM_NerveCorrelationFrame  the conduction speed's frame that completes a
//                             window (4,416 samples, correlation over 8,831
//                             lags); counters as above (target: max
//                             < 500 us), fftw_us: the three real
//                             transforms of 16,384 points the correlation
//                             needs, FFTW measured plans, alternated with it
//   BM_NerveSpeedQuality      one pass: speed RMS error and outlier rate
//                             (lag error above 2 samples) for D = 5 ... 60
//                             samples at -10 ... +20 dB SNR, one window and
//                             the mean of 100 windows, beside scipy's
//                             correlation with parabolic refinement
//                             (nerve_speed_peer.py beside this file); the
//                             table goes to standard output
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "core/medsigpro/neuro/nerve_analysis_averaging.h"
#include "core/medsigpro/neuro/nerve_analysis_nerveconductionspeed.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"

namespace
{

using Clock = std::chrono::steady_clock;

double microseconds(Clock::time_point a, Clock::time_point b)
{
    return 1e6 * std::chrono::duration<double>(b - a).count();
}

// CPU time of this thread in microseconds: the frame's own work, without
// the time other programs of the shared machine take the core away.
double threadCpuMicroseconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return 1e6 * double(ts.tv_sec) + 1e-3 * double(ts.tv_nsec);
}

// Counters of the timed frames: max and p99 of the thread's CPU time, the
// mean, and the largest wall time (which includes preemption).
void frameCounters(benchmark::State& state, std::vector<double> cpu, double dMaxWall)
{
    if (cpu.empty())
        return;
    std::sort(cpu.begin(), cpu.end());
    double dSum = 0.0;
    for (double d : cpu)
        dSum += d;
    state.counters["max_us"] = cpu.back();
    state.counters["p99_us"] = cpu[size_t(0.99 * double(cpu.size() - 1))];
    state.counters["mean_us"] = dSum / double(cpu.size());
    state.counters["max_wall_us"] = dMaxWall;
}

void BM_NerveEdgeFrame(benchmark::State& state)
{
    const int F = 64, C = 8;
    tTovixAlgCoreNeuroNerveAnalysisAveraging* ps =
        TovixAlgCoreNeuroNerveAnalysisAveragingInit(medicalBenchRoot(), nullptr, F, 44100.0f, C, 0);
    if (ps == nullptr)
    {
        state.SkipWithError("averaging not created");
        return;
    }
    const int L = ps->iBufferLength;
    MedicalBenchRows in(C, F), out(C, F), low(1, F), high(1, F);
    std::mt19937 gen(1);
    std::normal_distribution<float> noise;
    for (auto& row : in.data)
        for (float& v : row)
            v = noise(gen);
    std::fill(high.data[0].begin(), high.data[0].end(), 1.0f);
    // The peer: the same sums and means over a ring of its own.
    MedicalBenchRows ring(C, L), sums(C, L), means(C, L);
    int iPeerCount = 0;
    std::vector<double> cpu;
    double dMaxWall = 0.0, dPeer = 0.0;
    long lEdges = 0;
    bool bEdge = false;
    for (auto _ : state)
    {
        // Alternating frames: a low trigger, then a rising edge.
        bEdge = !bEdge;
        const double c0 = threadCpuMicroseconds();
        const auto t0 = Clock::now();
        TovixAlgCoreNeuroNerveAnalysisAveragingProcess(ps, in.rows(), out.rows(), bEdge ? high.rows() : low.rows());
        const auto t1 = Clock::now();
        const double c1 = threadCpuMicroseconds();
        if (bEdge)
        {
            cpu.push_back(c1 - c0);
            dMaxWall = std::max(dMaxWall, microseconds(t0, t1));
            ++lEdges;
            // The peer: the window in time order (two runs of the ring)
            // added to the sums, then the means.
            const double p0 = threadCpuMicroseconds();
            ++iPeerCount;
            const float fInv = 1.0f / float(iPeerCount);
            const int iStart = int((lEdges * F) % L);
            for (int c = 0; c < C; ++c)
            {
                const float* pr = ring.ptr[c];
                float* pfSum = sums.ptr[c];
                float* pm = means.ptr[c];
                for (int k = 0; k < L - iStart; ++k)
                    pfSum[k] += pr[iStart + k];
                for (int k = L - iStart; k < L; ++k)
                    pfSum[k] += pr[k - (L - iStart)];
                for (int k = 0; k < L; ++k)
                    pm[k] = pfSum[k] * fInv;
            }
            dPeer += threadCpuMicroseconds() - p0;
            benchmark::DoNotOptimize(means.ptr[0][3]);
        }
        benchmark::DoNotOptimize(out.ptr[0][0]);
    }
    frameCounters(state, cpu, dMaxWall);
    state.counters["peer_us"] = lEdges > 0 ? dPeer / double(lEdges) : 0.0;
    state.counters["edges"] = double(lEdges);
    TovixAlgCoreNeuroNerveAnalysisAveragingFree(ps);
}
BENCHMARK(BM_NerveEdgeFrame)->Iterations(4000)->Unit(benchmark::kMicrosecond);

void BM_NerveCorrelationFrame(benchmark::State& state)
{
    const int F = 64, C = 8;
    tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps =
        TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedInit(medicalBenchRoot(), nullptr, F, 44100.0f, C, 0);
    if (ps == nullptr)
    {
        state.SkipWithError("conduction speed not created");
        return;
    }
    const int iFft = ps->psCrossCorrelation->iFftSize;
    MedicalBenchRows in(C, F);
    std::mt19937 gen(2);
    std::normal_distribution<float> noise;
    // The peer: two forward and one inverse real transform of the same size.
    float* pfTime = fftwf_alloc_real(size_t(iFft));
    fftwf_complex* pcA = fftwf_alloc_complex(size_t(iFft / 2 + 1));
    fftwf_complex* pcB = fftwf_alloc_complex(size_t(iFft / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(iFft, pfTime, pcA, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(iFft, pcB, pfTime, FFTW_MEASURE);
    std::fill(pfTime, pfTime + iFft, 0.25f);
    std::vector<double> cpu;
    double dMaxWall = 0.0, dPeer = 0.0;
    long lWindows = 0;
    for (auto _ : state)
    {
        for (auto& row : in.data)
            for (float& v : row)
                v = noise(gen);
        const int iBlocks = ps->iNumBlocks;
        const double c0 = threadCpuMicroseconds();
        const auto t0 = Clock::now();
        TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedProcess(ps, in.rows());
        const auto t1 = Clock::now();
        const double c1 = threadCpuMicroseconds();
        if (ps->iNumBlocks != iBlocks && ps->iNumBlocks > 1)
        {
            cpu.push_back(c1 - c0);
            dMaxWall = std::max(dMaxWall, microseconds(t0, t1));
            ++lWindows;
            const double p0 = threadCpuMicroseconds();
            fftwf_execute_dft_r2c(forward, pfTime, pcA);
            fftwf_execute_dft_r2c(forward, pfTime, pcB);
            fftwf_execute_dft_c2r(inverse, pcB, pfTime);
            dPeer += threadCpuMicroseconds() - p0;
            std::fill(pfTime, pfTime + iFft, 0.25f);
        }
    }
    frameCounters(state, cpu, dMaxWall);
    state.counters["fftw_us"] = lWindows > 0 ? dPeer / double(lWindows) : 0.0;
    state.counters["windows"] = double(lWindows);
    state.counters["fft_points"] = double(iFft);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(pfTime);
    fftwf_free(pcA);
    fftwf_free(pcB);
    TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(ps);
}
// 69 frames per window: about 100 correlation frames.
BENCHMARK(BM_NerveCorrelationFrame)->Iterations(69 * 102)->Unit(benchmark::kMicrosecond);

// Biphasic compound action potential of peak about 1 (48 samples).
double capTemplate(int t)
{
    if (t < 0 || t >= 48)
        return 0.0;
    const double u = (t - 24) / 8.0;
    return -1.6487 * u * std::exp(-0.5 * u * u);
}

void BM_NerveSpeedQuality(benchmark::State& state)
{
    const int F = 32;
    const float fs = 22050.0f;
    const int aD[] = {5, 10, 20, 40, 60};
    const double aSnr[] = {-10.0, -5.0, 0.0, 5.0, 10.0, 20.0};
    const int iTrials = 20, iAverages = 100;
    tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps =
        TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedInit(medicalBenchRoot(), nullptr, F, fs, 2, 0);
    if (ps == nullptr)
    {
        state.SkipWithError("conduction speed not created");
        return;
    }
    const int N = ps->iBufferLength;
    // Template power over its support, the reference of the SNR.
    double dPower = 0.0;
    for (int t = 0; t < 48; ++t)
        dPower += capTemplate(t) * capTemplate(t);
    dPower /= 48.0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tovix_nerve_quality_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    std::ofstream signals(folder / "signals.f32", std::ios::binary);
    std::ofstream ours(folder / "ours.txt");
    std::mt19937 gen(3);
    std::normal_distribution<double> normal;
    MedicalBenchRows in(2, F);
    for (auto _ : state)
    {
        for (int iAvg : {1, iAverages})
            for (double dSnr : aSnr)
                for (int D : aD)
                    for (int trial = 0; trial < iTrials; ++trial)
                    {
                        const double dSigma = std::sqrt(dPower / std::pow(10.0, dSnr / 10.0)) / std::sqrt(double(iAvg));
                        const int iStart = 600 + int(gen() % 400);
                        std::vector<float> a(static_cast<size_t>(N)), b(static_cast<size_t>(N));
                        for (int t = 0; t < N; ++t)
                        {
                            a[size_t(t)] = float(capTemplate(t - iStart) + dSigma * normal(gen));
                            b[size_t(t)] = float(capTemplate(t - iStart - D) + dSigma * normal(gen));
                        }
                        // Two windows: the second is correlated.
                        for (int w = 0; w < 2; ++w)
                            for (int s = 0; s < N; s += F)
                            {
                                std::copy(a.begin() + s, a.begin() + s + F, in.data[0].begin());
                                std::copy(b.begin() + s, b.begin() + s + F, in.data[1].begin());
                                TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedProcess(ps, in.rows());
                            }
                        signals.write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size() * 4));
                        signals.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size() * 4));
                        ours << iAvg << ' ' << dSnr << ' ' << D << ' ' << -ps->fDelay * fs << '\n';
                    }
    }
    signals.close();
    ours.close();
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "nerve_speed_peer.py").string();
    const std::string command = "/usr/bin/python3 '" + script + "' '" + folder.string() + "' " + std::to_string(N);
    if (std::system(command.c_str()) != 0)
        state.SkipWithError("the scipy peer did not run");
    std::filesystem::remove_all(folder);
    TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(ps);
}
BENCHMARK(BM_NerveSpeedQuality)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
