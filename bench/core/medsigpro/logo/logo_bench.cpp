// Logopedic module with the Parkinson top in state 3 (a running analysis
// task): 4 microphones, 2 medical inputs, 2 loudspeakers, at the
// down-sampling factors 1 and 4.  Every child of the top is on (speech
// therapy with the n-puzzle, loudspeaker selection, both generators,
// medical filterbank, recording, pre-processing, signal analysis).  Mean
// and maximum frame time (thread CPU time is not used: the spikes matter)
// against the target of 25 % of one 64-sample frame at 44.1 kHz.  Every
// frame's page faults, context switches, heap allocations and thread CPU
// time are counted, and the paced run times a fixed control work next to
// the frames: on a shared virtual machine the host stalls both alike.

#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

#include "alloc_counter.h"
#include "scoped_globals.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace
{

const double kFrameUs = 64.0 / 44100.0 * 1e6;
// Frames over the target listed (on stderr) per run; all are counted.
const long kListedSlowFrames = 40;

void writeText(const std::string& path, const std::string& text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

// The Parkinson top's children; a run may leave one of them out, so that
// the difference shows what it costs.
const char* const kChildren[] = {"bSpeechTherapyEnabled", "bSigselEnabled",    "bSiggenEnabledLsp",
                                 "bSiggenEnabledMed",     "bFbAnaEnabled",     "bRecordingEnabled",
                                 "bSiganaPreproEnabled",  "bSigAnaEnabled"};

struct LogoRig
{
    LogoRig(int factor, int without) : globals(dir.path().toStdString() + "/")
    {
        const std::string folder = dir.path().toStdString() + "/";
        writeText(folder + "medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\nLOGO iDownSampleFactorMicLsp = " +
                                                std::to_string(factor) + "\r\nLOGO iDownSampleFactorMed = " +
                                                std::to_string(factor) + "\r\n");
        std::string switches = "bManagerEnabled = 1\r\n";
        for (int c = 0; c < int(sizeof(kChildren) / sizeof(kChildren[0])); c++)
            switches += std::string(kChildren[c]) + (c == without ? " = 0\r\n" : " = 1\r\n");
        writeText(folder + "parksigpro.ini", switches);
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        logo = TovixAlgCoreLogoInit(root, profiler, 64, 44100.0f, 4, 2, 2, 2, nullptr);
        for (auto* g : {&mic, &med, &amb, &lsp, &medOut})
        {
            const int rows = g == &mic ? 4 : 2;
            g->assign(size_t(rows), std::vector<float>(64, 0.0f));
        }
        for (int r = 0; r < 4; r++)
            micRows.push_back(mic[size_t(r)].data());
        for (int r = 0; r < 2; r++)
        {
            medRows.push_back(med[size_t(r)].data());
            ambRows.push_back(amb[size_t(r)].data());
            lspRows.push_back(lsp[size_t(r)].data());
            medOutRows.push_back(medOut[size_t(r)].data());
        }
    }
    ~LogoRig()
    {
        if (logo != nullptr)
            TovixAlgCoreLogoFree(logo);
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
    }
    void frame()
    {
        for (int r = 0; r < 4; r++)
            for (int n = 0; n < 64; n++)
            {
                const double t = double(k * 64 + n) / 44100.0;
                mic[size_t(r)][size_t(n)] = float(0.3 * std::sin(2 * M_PI * 180.0 * t) + 0.05 * std::sin(7.0 * t * r));
            }
        for (int r = 0; r < 2; r++)
            for (int n = 0; n < 64; n++)
                med[size_t(r)][size_t(n)] = float(1e-3 * std::sin(0.01 * double(k * 64 + n) * (r + 1)));
        k++;
        TovixAlgCoreLogoProcess(logo, micRows.data(), medRows.data(), ambRows.data(), lspRows.data(),
                                medOutRows.data());
    }
    // Brings the manager to a running analysis task.
    bool run()
    {
        if (logo == nullptr || logo->psParksigpro == nullptr || logo->psParksigpro->psMan == nullptr)
            return false;
        tTovixAlgCoreLogoParkMan* man = logo->psParksigpro->psMan;
        TovixAlgCoreLogoReset(logo);
        frame();
        TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
        frame();
        std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "Analysis");
        std::snprintf(man->pcTestName, sizeof(man->pcTestName), "Vowel");
        std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "Silence");
        man->iGroupKind = 1;
        man->iTaskCode = 1;
        man->bScenarioReady = 1;
        man->bNewMeasRequested = 1;
        frame();
        TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
        frame();
        return man->iState == PARKMAN_STATE_RUNNING;
    }
    QTemporaryDir dir;
    ScopedGlobals globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    tTovixAlgCoreLogo* logo = nullptr;
    std::vector<std::vector<float>> mic, med, amb, lsp, medOut;
    std::vector<float*> micRows, medRows, ambRows, lspRows, medOutRows;
    long k = 0;
    std::vector<double> frameUs;  // every timed frame, in order
};

// What one frame cost the thread besides time: page faults, context
// switches and heap allocations, read before and after it.
struct FrameCosts
{
    long minorFaults = 0, majorFaults = 0, voluntarySwitches = 0, involuntarySwitches = 0, allocations = 0;
    double cpuUs = 0.0, waitUs = 0.0;
    static FrameCosts now(int schedstat)
    {
        FrameCosts c;
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        c.cpuUs = double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
        if (schedstat >= 0)
        {
            char text[96] = {};
            if (pread(schedstat, text, sizeof(text) - 1, 0) > 0)
            {
                unsigned long long run = 0, wait = 0;
                if (std::sscanf(text, "%llu %llu", &run, &wait) == 2)
                    c.waitUs = double(wait) * 1e-3;
            }
        }
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        c.minorFaults = u.ru_minflt;
        c.majorFaults = u.ru_majflt;
        c.voluntarySwitches = u.ru_nvcsw;
        c.involuntarySwitches = u.ru_nivcsw;
        c.allocations = tovixTestThreadAllocations();
        return c;
    }
    FrameCosts operator-(const FrameCosts& o) const
    {
        FrameCosts d;
        d.minorFaults = minorFaults - o.minorFaults;
        d.majorFaults = majorFaults - o.majorFaults;
        d.voluntarySwitches = voluntarySwitches - o.voluntarySwitches;
        d.involuntarySwitches = involuntarySwitches - o.involuntarySwitches;
        d.allocations = allocations - o.allocations;
        d.cpuUs = cpuUs - o.cpuUs;
        d.waitUs = waitUs - o.waitUs;
        return d;
    }
};

// The deepest profiler section that ran in the last frame and took more than
// half of the time its root took: where a slow frame spent it.
struct SectionWatch
{
    explicit SectionWatch(tTovixAlgCoreProfiler* root) : root(root)
    {
        for (tTovixAlgCoreProfiler* p = root; p != nullptr; p = p->psNext)
            counts.push_back(p->iCallCount);
    }
    std::string slowest()
    {
        std::string where;
        float rootUs = 0.0f;
        size_t i = 0;
        for (tTovixAlgCoreProfiler* p = root; p != nullptr && i < counts.size(); p = p->psNext, i++)
        {
            const bool ran = p->iCallCount != counts[i];
            counts[i] = p->iCallCount;
            if (!ran)
                continue;
            if (p->iDepth == 1 && p->fLastTime > rootUs)
                rootUs = p->fLastTime;
        }
        int depth = -1;
        i = 0;
        for (tTovixAlgCoreProfiler* p = root; p != nullptr && i < counts.size(); p = p->psNext, i++)
        {
            if (p->iDepth > depth && p->fLastTime > 0.5f * rootUs && p->i64StopStamp >= lastStop)
            {
                depth = p->iDepth;
                char text[320];
                std::snprintf(text, sizeof(text), "%s(%.0f us)", p->pcName, double(p->fLastTime));
                where = text;
            }
        }
        for (tTovixAlgCoreProfiler* p = root; p != nullptr; p = p->psNext)
            lastStop = std::max(lastStop, p->i64StopStamp);
        return where;
    }
    tTovixAlgCoreProfiler* root;
    std::vector<int> counts;
    int64_t lastStop = 0;
};

// Times one frame per iteration (after the wait the caller passes, if any)
// and writes mean, maximum and percentiles as counters.  Percentiles tell a
// frame that is always slow from the scheduler's rare interruptions of a
// shared machine.  Each frame's page faults, context switches and
// allocations are counted too (the first 100 frames are the warm-up), and
// every frame over the target is listed with them and with the section that
// took its time.
template <class Wait>
void timeFrames(benchmark::State& state, LogoRig& rig, Wait wait)
{
    double sumUs = 0.0, maxUs = 0.0;
    long frames = 0;
    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    rig.frameUs.reserve(size_t(state.max_iterations));
    FrameCosts afterWarmup;
    long slowFrames = 0, faultedFrames = 0, switchedFrames = 0, allocatingFrames = 0;
    SectionWatch sections(rig.profiler);
    sections.slowest();
    const long warmup = 100;
    const int schedstat = open("/proc/thread-self/schedstat", O_RDONLY);
    double offCpuMaxUs = 0.0, cpuMaxUs = 0.0;
    for (auto _ : state)
    {
        wait();
        const FrameCosts before = FrameCosts::now(schedstat);
        const auto t0 = std::chrono::steady_clock::now();
        rig.frame();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        const FrameCosts cost = FrameCosts::now(schedstat) - before;
        cpuMaxUs = std::max(cpuMaxUs, cost.cpuUs);
        offCpuMaxUs = std::max(offCpuMaxUs, us - cost.cpuUs);
        const std::string where = sections.slowest();
        if (frames >= warmup)
        {
            faultedFrames += cost.minorFaults + cost.majorFaults > 0 ? 1 : 0;
            switchedFrames += cost.voluntarySwitches + cost.involuntarySwitches > 0 ? 1 : 0;
            allocatingFrames += cost.allocations > 0 ? 1 : 0;
        }
        if (us > 0.25 * kFrameUs && slowFrames++ < kListedSlowFrames)
        {
            std::fprintf(stderr,
                         "slow frame %ld: %.0f us (on the CPU %.0f, runnable %.0f), faults %ld minor %ld major, switches %ld voluntary %ld "
                         "involuntary, allocations %ld, in %s\n",
                         frames, us, cost.cpuUs, cost.waitUs, cost.minorFaults, cost.majorFaults, cost.voluntarySwitches,
                         cost.involuntarySwitches, cost.allocations, where.c_str());
        }
        sumUs += us;
        maxUs = std::max(maxUs, us);
        times.push_back(us);
        rig.frameUs.push_back(us);
        frames++;
    }
    if (schedstat >= 0)
        close(schedstat);
    std::sort(times.begin(), times.end());
    auto percentile = [&](double p) { return times.empty() ? 0.0 : times[size_t(p * double(times.size() - 1))]; };
    state.counters["p99_us"] = percentile(0.99);
    state.counters["p999_us"] = percentile(0.999);
    const double meanUs = sumUs / double(frames > 0 ? frames : 1);
    state.counters["mean_us"] = meanUs;
    state.counters["max_us"] = maxUs;
    state.counters["mean_pct_of_frame"] = 100.0 * meanUs / kFrameUs;
    state.counters["max_pct_of_frame"] = 100.0 * maxUs / kFrameUs;
    state.counters["max_cpu_us"] = cpuMaxUs;
    state.counters["max_off_cpu_us"] = offCpuMaxUs;
    state.counters["slow_frames"] = double(slowFrames);
    state.counters["faulting_frames"] = double(faultedFrames);
    state.counters["switching_frames"] = double(switchedFrames);
    state.counters["allocating_frames"] = double(allocatingFrames);
}

void BM_LogoParkinsonRunning(benchmark::State& state)
{
    const int factor = int(state.range(0));
    const int without = int(state.range(1));
    LogoRig rig(factor, without);
    state.SetLabel(without < 0 ? "all children" : std::string("without ") + kChildren[without]);
    if (!rig.run())
    {
        state.SkipWithError("the Parkinson task did not start");
        return;
    }
    timeFrames(state, rig, [] {});
    state.counters["frame_at_top"] = rig.logo->iFrameshiftParkMicLsp;
}

// A fixed piece of arithmetic on data that stays in the first-level cache:
// no allocation, no system call, no new page, the same work every time.  Run
// in each period next to the frame, it shows what the machine itself does to
// a frame's time: when it stalls as long and as often as the frames do, the
// stalls are not the frame's code.
struct ControlWork
{
    ControlWork()
    {
        for (size_t n = 0; n < x.size(); n++)
            x[n] = float(std::sin(0.01 * double(n)));
        for (size_t t = 0; t < h.size(); t++)
            h[t] = 1.0f / float(t + 2);
    }
    // rounds 32-tap filters over 512 samples.
    float run(int rounds)
    {
        float acc = 0.0f;
        for (int r = 0; r < rounds; r++)
        {
            for (size_t n = h.size(); n < x.size(); n++)
            {
                float y = 0.0f;
                for (size_t t = 0; t < h.size(); t++)
                    y += h[t] * x[n - t];
                acc += y;
            }
            x[size_t(r) % x.size()] += 1e-7f * acc;
        }
        return acc;
    }
    // Rounds that take about the given time (median of a few tries).
    int calibrate(double targetUs)
    {
        std::vector<double> us;
        for (int i = 0; i < 9; i++)
        {
            const auto t0 = std::chrono::steady_clock::now();
            sink += run(8);
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(us.begin(), us.end());
        const double perRound = us[us.size() / 2] / 8.0;
        return std::max(1, int(targetUs / std::max(perRound, 1e-3)));
    }
    std::vector<float> x = std::vector<float>(512), h = std::vector<float>(32);
    volatile float sink = 0.0f;
};

// Steal time of the whole machine so far (ms, all processors; from
// /proc/stat): time the host did not run the guest's processors.
double machineStealMs()
{
    double steal = 0.0;
    if (FILE* f = std::fopen("/proc/stat", "r"))
    {
        unsigned long long v[8] = {};
        if (std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &v[6], &v[7]) == 8)
            steal = double(v[7]) * 1000.0 / double(sysconf(_SC_CLK_TCK));
        std::fclose(f);
    }
    return steal;
}

// Share of the values above factor × their median.
double spikeShare(std::vector<double> v, double factor)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const double limit = factor * v[v.size() / 2];
    return double(v.end() - std::upper_bound(v.begin(), v.end(), limit)) / double(v.size());
}

// The same rig as a sound card drives it: each frame starts at its device
// time (64 / 44100 s after the last) on a thread at real-time priority when
// the system allows it (a card's callback thread runs so).  Frames back to
// back at real-time priority would run into the kernel's real-time
// throttling (950 ms of every second), which stalls them for about 50 ms.
// The second argument 0 leaves the blocks to the kernel's first touch (as
// the allocator did before it touched every page): the old and the new way
// alternate in one run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving.  The control work runs after each
// frame in the same period.
void BM_LogoParkinsonPaced(benchmark::State& state)
{
    const int factor = int(state.range(0));
    const bool touched = state.range(1) != 0;
    // Large blocks always come fresh from the kernel (no reuse of a block an
    // earlier run touched).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    TovixAlgCoreMemmanSetTouchPages(touched);
    LogoRig rig(factor, -1);
    TovixAlgCoreMemmanSetTouchPages(true);
    if (!rig.run())
    {
        state.SkipWithError("the Parkinson task did not start");
        return;
    }
    ControlWork control;
    const int rounds = control.calibrate(factor == 1 ? 150.0 : 100.0);
    std::vector<double> controlUs, frameUs;
    controlUs.reserve(size_t(state.max_iterations));
    int policy = 0;
    sched_param previous{};
    pthread_getschedparam(pthread_self(), &policy, &previous);
    sched_param fifo{};
    fifo.sched_priority = 10;
    const bool raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::micro>(kFrameUs));
    const double stealBefore = machineStealMs();
    auto next = std::chrono::steady_clock::now();
    bool first = true;
    timeFrames(state, rig, [&] {
        if (!first)
        {
            const auto t0 = std::chrono::steady_clock::now();
            control.sink = control.run(rounds);
            controlUs.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        first = false;
        next += period;
        std::this_thread::sleep_until(next);
    });
    const double stealMs = machineStealMs() - stealBefore;
    if (raised)
        pthread_setschedparam(pthread_self(), policy, &previous);
    double loads[1] = {0.0};
    getloadavg(loads, 1);
    const double meanUs = state.counters["mean_us"];
    const double maxUs = state.counters["max_us"];
    double controlMax = 0.0, controlSum = 0.0;
    for (double us : controlUs)
    {
        controlMax = std::max(controlMax, us);
        controlSum += us;
    }
    const double controlMean = controlUs.empty() ? 0.0 : controlSum / double(controlUs.size());
    state.counters["realtime"] = raised ? 1 : 0;
    state.counters["touched"] = touched ? 1 : 0;
    state.counters["control_mean_us"] = controlMean;
    state.counters["control_max_us"] = controlMax;
    state.counters["control_max_over_mean"] = controlMean > 0.0 ? controlMax / controlMean : 0.0;
    state.counters["frame_max_over_mean"] = meanUs > 0.0 ? maxUs / meanUs : 0.0;
    state.counters["control_spikes_pct"] = 100.0 * spikeShare(controlUs, 2.5);
    state.counters["frame_spikes_pct"] = 100.0 * spikeShare(rig.frameUs, 2.5);
    state.counters["steal_ms"] = stealMs;
    state.counters["load1"] = loads[0];
    state.SetLabel(maxUs <= 0.25 * kFrameUs && meanUs <= 0.25 * kFrameUs ? "target met" : "TARGET MISSED");
}

}  // namespace

// About 4.4 s of paced frames per run, every child on; blocks touched at
// their allocation (1) or left to the first touch (0).
BENCHMARK(BM_LogoParkinsonPaced)
    ->ArgsProduct({{1, 4}, {1, 0}})
    ->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// About 14 s of audio per run (inside the recording's 2 minutes); every
// child on, then each left out once.
BENCHMARK(BM_LogoParkinsonRunning)
    ->ArgsProduct({{1, 4}, {-1, 0, 1, 2, 3, 4, 5, 6, 7}})
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond);
