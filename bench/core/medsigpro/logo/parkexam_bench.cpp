// Parkinson chain: the frame times of a scripted examination (three tasks
// with their starts and ends: recording reset, WAV start and end, vowel-
// duration job) against the frame budget of 64 samples at 44.1 kHz,
// 1.45 ms, with the allocations of the processing thread counted; and the
// vowel-duration scan of a 2-minute recording (goal < 20 ms) beside a
// std::max_element scan of the same blocks, alternating in one run.

#include "core/medsigpro/logo/parksigana.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"

// From tests/: the allocation counter, the scripted examination and the
// globals of a temporary folder.
#include "alloc_counter.h"
#include "core/medsigpro/logo/parkexam_script.h"
#include "scoped_globals.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace
{

const double kBudgetMs = 64.0 / 44100.0 * 1000.0;

void BM_ParkExamination(benchmark::State& state)
{
    // Without a pool the recordings module's jobs (opening the WAV files)
    // would run inside the frame: that run records no WAV.
    const int threads = int(state.range(0));
    // Paced: each frame starts at its device time (64 / 44100 s after the
    // last), as a sound card gives them, so the jobs share the machine as in
    // the program; unpaced: frames back to back.
    const bool paced = state.range(1) != 0;
    std::unique_ptr<TovixJobPool> pool(threads > 0 ? createJobPool(threads, 64) : nullptr);
    setTovixJobPool(pool.get());
    // The frames run at real-time priority when the system allows it, as a
    // sound card's callback thread does; the workers, made before, keep the
    // normal priority.  Otherwise a worker woken by a job submission can take
    // the processing thread's processor for the length of its job.
    const bool realtime = state.range(2) != 0;
    int policy = 0;
    sched_param previous{};
    pthread_getschedparam(pthread_self(), &policy, &previous);
    sched_param fifo{};
    fifo.sched_priority = 10;
    const bool raised = realtime && pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0;
    double maxAll = 0.0, maxTransition = 0.0, sum = 0.0;
    // The frame split in two: the chain, then the recordings module (which
    // serves a task's start and end by submitting its jobs).  Maxima over the
    // transition frames, and the two parts of the slowest one.
    double maxChainT = 0.0, maxRecordingsT = 0.0, worstChainT = 0.0, worstRecordingsT = 0.0;
    std::vector<double> times;
    long frames = 0, allocations = 0, transitions = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        ScopedGlobals globals(folder);
        std::unique_ptr<ParkExamScript> exam(new ParkExamScript());
        if (!exam->init(folder, 64, 44100.0f))
        {
            state.SkipWithError("init failed");
            break;
        }
        exam->wav = threads > 0;
        // Frames come far faster than a device gives them: the recordings
        // module drops what its writer has not taken rather than waiting.
        exam->measrec->bWaitForWriter = 0;
        exam->taskFrames = paced ? 350 : ParkExamScript::kTaskFrames;
        state.ResumeTiming();
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::nanoseconds(1451247);
        while (!exam->finished())
        {
            exam->gui();
            if (paced)
            {
                next += period;
                std::this_thread::sleep_until(next);
            }
            const long before = tovixTestThreadAllocations();
            const auto t0 = std::chrono::steady_clock::now();
            const bool transition = exam->chain();
            const auto t1 = std::chrono::steady_clock::now();
            exam->recordings();
            const auto t2 = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(t2 - t0).count();
            const double chainMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
            const double recordingsMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
            allocations += tovixTestThreadAllocations() - before;
            maxAll = std::max(maxAll, ms);
            if (transition)
            {
                if (ms > maxTransition)
                {
                    worstChainT = chainMs;
                    worstRecordingsT = recordingsMs;
                }
                maxChainT = std::max(maxChainT, chainMs);
                maxRecordingsT = std::max(maxRecordingsT, recordingsMs);
                maxTransition = std::max(maxTransition, ms);
                transitions++;
            }
            sum += ms;
            times.push_back(ms);
            frames++;
        }
        state.PauseTiming();
        if (pool)
            pool->waitUntilPendingAtMost(0);
        exam.reset();
        state.ResumeTiming();
    }
    if (raised)
        pthread_setschedparam(pthread_self(), policy, &previous);
    setTovixJobPool(nullptr);
    state.counters["realtime"] = raised ? 1.0 : 0.0;
    state.counters["frames"] = double(frames);
    state.counters["transitions"] = double(transitions);
    state.counters["mean_frame_ms"] = frames ? sum / double(frames) : 0.0;
    state.counters["max_frame_ms"] = maxAll;
    if (!times.empty())
    {
        std::sort(times.begin(), times.end());
        state.counters["p999_frame_ms"] = times[size_t(double(times.size() - 1) * 0.999)];
    }
    state.counters["max_transition_frame_ms"] = maxTransition;
    state.counters["max_transition_chain_ms"] = maxChainT;
    state.counters["max_transition_recordings_ms"] = maxRecordingsT;
    state.counters["worst_transition_chain_ms"] = worstChainT;
    state.counters["worst_transition_recordings_ms"] = worstRecordingsT;
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["allocations_after_init"] = double(allocations);
    state.SetLabel(maxTransition <= kBudgetMs && allocations == 0 ? "gate met" : "GATE MISSED");
}
// Arguments: worker threads (0: jobs run at once), paced, real-time priority.
BENCHMARK(BM_ParkExamination)
    ->Args({0, 0, 0})
    ->Args({2, 0, 0})
    ->Args({2, 1, 0})
    ->Args({2, 1, 1})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// A 2-minute recording at 44.1 kHz: 1 s silence, a vowel, silence.
struct Recording
{
    Recording() : x(size_t(120) * 44100), env(size_t(12001)), idx(size_t(12001))
    {
        for (size_t n = 44100; n < x.size() - 44100; n++)
            x[n] = float(0.5 * std::sin(2 * 3.14159265358979 * 150.0 * double(n) / 44100.0));
    }
    std::vector<float> x;
    std::vector<float> env;
    std::vector<int> idx;
};

void BM_VowelDurationScan2min(benchmark::State& state)
{
    Recording r;
    float result = 0.0f;
    tTovixAlgCoreLogoParkVowelDuration scan{};
    scan.pfSignal = r.x.data();
    scan.iNumSamples = int(r.x.size());
    scan.fSampleRate = 44100.0f;
    scan.fOffanaBlockLengthMs = 10.0f;
    scan.iMaxBlocks = int(r.env.size());
    scan.pfTimeEnvelope = r.env.data();
    scan.piTimeEnvelopeIndex = r.idx.data();
    scan.pfResult = &result;
    for (auto _ : state)
        benchmark::DoNotOptimize(TovixAlgCoreLogoParkVowelDurationScan(&scan));
    state.counters["duration_s"] = double(result);
}
BENCHMARK(BM_VowelDurationScan2min)->Unit(benchmark::kMillisecond);

// Peer: the block maxima alone with std::max_element.
void BM_BlockMaximaMaxElement2min(benchmark::State& state)
{
    Recording r;
    for (auto _ : state)
    {
        for (size_t b = 0; b * 441 < r.x.size(); b++)
        {
            const auto first = r.x.begin() + long(b * 441);
            const auto last = r.x.begin() + long(std::min(r.x.size(), b * 441 + 441));
            const auto m = std::max_element(first, last);
            r.env[b] = *m;
            r.idx[b] = int(m - r.x.begin());
        }
        benchmark::DoNotOptimize(r.env.data());
    }
}
BENCHMARK(BM_BlockMaximaMaxElement2min)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VowelDurationScan2min)->Unit(benchmark::kMillisecond);

}  // namespace
