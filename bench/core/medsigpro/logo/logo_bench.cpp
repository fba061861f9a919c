// Logopedic module with the Parkinson top in state 3 (a running analysis
// task): 4 microphones, 2 medical inputs, 2 loudspeakers, at the
// down-sampling factors 1 and 4.  Every child of the top is on (speech
// therapy with the n-puzzle, loudspeaker selection, both generators,
// medical filterbank, recording, pre-processing, signal analysis).  Mean
// and maximum frame time (thread CPU time is not used: the spikes matter)
// against the target of 25 % of one 64-sample frame at 44.1 kHz.

#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

#include "scoped_globals.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace
{

const double kFrameUs = 64.0 / 44100.0 * 1e6;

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
};

// Times one frame per iteration (after the wait the caller passes, if any)
// and writes mean, maximum and percentiles as counters.  Percentiles tell a
// frame that is always slow from the scheduler's rare interruptions of a
// shared machine.
template <class Wait>
void timeFrames(benchmark::State& state, LogoRig& rig, Wait wait)
{
    double sumUs = 0.0, maxUs = 0.0;
    long frames = 0;
    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    for (auto _ : state)
    {
        wait();
        const auto t0 = std::chrono::steady_clock::now();
        rig.frame();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        sumUs += us;
        maxUs = std::max(maxUs, us);
        times.push_back(us);
        frames++;
    }
    std::sort(times.begin(), times.end());
    auto percentile = [&](double p) { return times.empty() ? 0.0 : times[size_t(p * double(times.size() - 1))]; };
    state.counters["p99_us"] = percentile(0.99);
    state.counters["p999_us"] = percentile(0.999);
    const double meanUs = sumUs / double(frames > 0 ? frames : 1);
    state.counters["mean_us"] = meanUs;
    state.counters["max_us"] = maxUs;
    state.counters["mean_pct_of_frame"] = 100.0 * meanUs / kFrameUs;
    state.counters["max_pct_of_frame"] = 100.0 * maxUs / kFrameUs;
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

// The same rig as a sound card drives it: each frame starts at its device
// time (64 / 44100 s after the last) on a thread at real-time priority when
// the system allows it (a card's callback thread runs so).  Frames back to
// back at real-time priority would run into the kernel's real-time
// throttling (950 ms of every second), which stalls them for about 50 ms.
void BM_LogoParkinsonPaced(benchmark::State& state)
{
    const int factor = int(state.range(0));
    LogoRig rig(factor, -1);
    if (!rig.run())
    {
        state.SkipWithError("the Parkinson task did not start");
        return;
    }
    int policy = 0;
    sched_param previous{};
    pthread_getschedparam(pthread_self(), &policy, &previous);
    sched_param fifo{};
    fifo.sched_priority = 10;
    const bool raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::micro>(kFrameUs));
    auto next = std::chrono::steady_clock::now();
    timeFrames(state, rig, [&] {
        next += period;
        std::this_thread::sleep_until(next);
    });
    if (raised)
        pthread_setschedparam(pthread_self(), policy, &previous);
    const double meanUs = state.counters["mean_us"];
    const double maxUs = state.counters["max_us"];
    state.counters["realtime"] = raised ? 1 : 0;
    state.SetLabel(maxUs <= 0.25 * kFrameUs && meanUs <= 0.25 * kFrameUs ? "target met" : "TARGET MISSED");
}

}  // namespace

// About 4.4 s of paced frames per run, every child on.
BENCHMARK(BM_LogoParkinsonPaced)->Arg(1)->Arg(4)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// About 14 s of audio per run (inside the recording's 2 minutes); every
// child on, then each left out once.
BENCHMARK(BM_LogoParkinsonRunning)
    ->ArgsProduct({{1, 4}, {-1, 0, 1, 2, 3, 4, 5, 6, 7}})
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond);
