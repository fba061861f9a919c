// Cardiology chain:
//
//   BM_HrvFrameWithoutBeat     R-wave analysis with the HRV extraction, ring
//                              full (2000 beats at 60 BPM), a frame without a
//                              beat (target <= 5 us); counter s_per_frame
//   BM_HrvFullRecomputation    the same extraction forced to recompute all
//                              eight windows (1 ms tachogram of about 8.75 M
//                              points); counter points_per_s, to be set beside
//                              numpy.interp on the same point count
//                              (hrv_interp_floor.py beside this file)
//   BM_Pipeline/<fs>           pre-processing and feature extraction of 13
//                              channels, frameshift 64, on a synthetic beat
//                              train; counter budget_share = time per frame /
//                              (64 / fs), a plain ratio (printed with an "s")
//   BM_ReportMinute/<fs>/<pool>  the HTML report, one iteration = one minute
//                              of frames (frameshift 64) under a temporary
//                              root; counters: p50 / p99 of the processing
//                              thread's CPU time in the minute-step frame
//                              (us) beside the frame budget, the wall-clock
//                              p99 (the writer shares core 7 here), and bytes
//                              written per week
//                              (extrapolated); pool 1: the writer runs on a
//                              job of a one-worker pool, pool 0: no pool, on
//                              the report's own writer thread, pool 2: no
//                              pool, the writer put back inside the frame as
//                              it was before that thread (so the minute step
//                              is the writer's time per minute)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_report.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"

namespace
{

const int kF = 64;

struct Rows
{
    Rows(int r, int n) : data(r, std::vector<float>(n, 0.0f))
    {
        for (auto& v : data)
            ptr.push_back(v.data());
    }
    float** rows() { return ptr.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptr;
};

struct HrvSetup
{
    HrvSetup()
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreCardioRwaveanalysisInit(psRoot, nullptr, "Bench", kF, 1000.0f, 1);
        ps->psParameterExtraction->bActive = 0;
        Rows r(1, kF);
        // 2001 markers 1000 samples apart (60 BPM): the ring of 2000 is full.
        long long pos = 0;
        for (int beat = 0; beat <= 2000; ++beat)
        {
            const long long next = 100 + 1000LL * beat;
            while (pos + kF <= next)
            {
                TovixAlgCoreCardioRwaveanalysisProcess(ps, r.rows());
                pos += kF;
            }
            r.data[0][next - pos] = 1.0f;
            TovixAlgCoreCardioRwaveanalysisProcess(ps, r.rows());
            r.data[0][next - pos] = 0.0f;
            pos += kF;
        }
        ps->psParameterExtraction->bActive = 1;
        TovixAlgCoreCardioRwaveanalysisProcess(ps, r.rows());
        marker = r;
    }
    ~HrvSetup()
    {
        TovixAlgCoreCardioRwaveanalysisFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreCardioRwaveanalysis* ps = nullptr;
    Rows marker{1, kF};
};

void BM_HrvFrameWithoutBeat(benchmark::State& state)
{
    HrvSetup s;
    for (auto _ : state)
        TovixAlgCoreCardioRwaveanalysisProcess(s.ps, s.marker.rows());
    state.counters["s_per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HrvFrameWithoutBeat)->Unit(benchmark::kMicrosecond);

void BM_HrvFullRecomputation(benchmark::State& state)
{
    HrvSetup s;
    tTovixAlgCoreCardioParameterExtraction* pe = s.ps->psParameterExtraction;
    // Points of the 1 ms grids of the windows that get a spectrum.
    double dPoints = 0.0;
    for (int k = 0; k < pe->iNumIntervals; ++k)
    {
        const double dSpan = (pe->iLengthBuffer / pe->iNumIntervals) * (k + 1) * 1000.0;
        dPoints += dSpan / 1000.0 >= pe->iFftLength ? dSpan : 0.0;
    }
    for (auto _ : state)
    {
        pe->piLastPoint[0] = -1;
        TovixAlgCoreCardioRwaveanalysisProcess(s.ps, s.marker.rows());
    }
    state.counters["points_per_s"] = benchmark::Counter(dPoints * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points"] = dPoints;
}
BENCHMARK(BM_HrvFullRecomputation)->Unit(benchmark::kMillisecond);

void BM_Pipeline(benchmark::State& state)
{
    const float fs = float(state.range(0));
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreCardioPrepro* psPre = TovixAlgCoreCardioPreproInit(psRoot, nullptr, kF, fs, 13);
    tTovixAlgCoreCardioFeatureextraction* psFe =
        TovixAlgCoreCardioFeatureextractionInit(psRoot, nullptr, "BenchFeatExt", kF, fs, 13, 13);
    Rows in(13, kF), pre(13, kF);
    long long t = 0;
    const int iPeriod = int(0.8f * fs);
    for (auto _ : state)
    {
        for (int j = 0; j < kF; ++j, ++t)
        {
            const double u = double(t % iPeriod) / fs - 0.4;
            const float x = float(std::exp(-0.5 * (u / 0.01) * (u / 0.01)));
            for (int r = 0; r < 13; ++r)
                in.data[r][j] = x * (1.0f + 0.1f * r);
        }
        TovixAlgCoreCardioPreproProcess(psPre, in.rows(), pre.rows());
        TovixAlgCoreCardioFeatureextractionProcess(psFe, pre.rows(), pre.rows());
    }
    const double dBudget = double(kF) / fs;
    state.counters["budget_share"] = benchmark::Counter(double(state.iterations()) * dBudget,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCardioFeatureextractionFree(psFe);
    TovixAlgCoreCardioPreproFree(psPre);
    TovixAlgCoreMemmanDeinit(psRoot);
}
BENCHMARK(BM_Pipeline)->Arg(1000)->Arg(44100)->Unit(benchmark::kMicrosecond);

// CPU time of the calling thread: the minute step's own cost, without the
// time the writer job (on the same core here) takes from it.
double threadCpuMicroseconds()
{
    timespec s;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &s);
    return 1e6 * double(s.tv_sec) + 1e-3 * double(s.tv_nsec);
}

void BM_ReportMinute(benchmark::State& state)
{
    const float fs = float(state.range(0));
    const bool bPool = state.range(1) == 1;
    TovixAlgCoreCardioReportSetOwnWriter(state.range(1) != 2);
    TovixAlgCoreResmanSetDefaults();
    char pcRoot[] = "/tmp/tovix_cardio_report_bench_XXXXXX";
    if (mkdtemp(pcRoot) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("TZ", "UTC0", 1);
    tzset();
    TovixJobPool* psPool = bPool ? createJobPool(1, 64) : nullptr;
    setTovixJobPool(psPool);
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    char* pcPrevious = psGlobals->pcCardioReportsPath;
    psGlobals->pcCardioReportsPath = pcRoot;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreCardioReport* ps = TovixAlgCoreCardioReportInit(psRoot, nullptr, nullptr, kF, fs, 1, 0);
    psGlobals->pcCardioReportsPath = pcPrevious;
    ps->tCurrentTime = 1715004000;  // a Monday, 14:00 UTC
    Rows in(1, kF);
    long long t = 0;
    std::vector<double> steps, wall;
    const int iFramesPerMinute = int(std::ceil(60.0 * fs / kF));
    for (auto _ : state)
    {
        for (int f = 0; f < iFramesPerMinute; ++f)
        {
            for (int j = 0; j < kF; ++j, ++t)
                in.data[0][j] = float(std::sin(0.01 * double(t)));
            const int iFill = ps->bStartNewReport ? 0 : ps->iTimeSignalBufferFill;
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = threadCpuMicroseconds();
            TovixAlgCoreCardioReportProcess(ps, in.rows());
            const double c1 = threadCpuMicroseconds();
            const auto t1 = std::chrono::steady_clock::now();
            if (ps->iTimeSignalBufferFill < iFill + kF)
            {
                steps.push_back(c1 - c0);
                wall.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
        }
    }
    // Frames here come faster than real time: a minute that completes while
    // the writer is still busy is skipped, not waited for.
    state.counters["minutes_skipped"] = double(ps->iNumMinutesSkipped);
    TovixAlgCoreCardioReportFree(ps);  // waits for the writer
    std::sort(steps.begin(), steps.end());
    std::sort(wall.begin(), wall.end());
    if (!steps.empty())
    {
        state.counters["step_p50_us"] = steps[steps.size() / 2];
        state.counters["step_p99_us"] = steps[std::min(steps.size() - 1, steps.size() * 99 / 100)];
        state.counters["wall_p99_us"] = wall[std::min(wall.size() - 1, wall.size() * 99 / 100)];
    }
    state.counters["budget_us"] = 1e6 * double(kF) / fs;
    std::uintmax_t uBytes = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pcRoot))
        if (e.is_regular_file())
            uBytes += e.file_size();
    state.counters["bytes_per_week"] = double(uBytes) * 10080.0 / double(std::max<size_t>(steps.size(), 1));
    std::filesystem::remove_all(pcRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    setTovixJobPool(nullptr);
    delete psPool;
    TovixAlgCoreCardioReportSetOwnWriter(true);
}
BENCHMARK(BM_ReportMinute)
    ->Args({1000, 1})
    ->Args({44100, 1})
    ->Args({44100, 0})
    ->Args({44100, 2})
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

}  // namespace
