// The recorded-ping reader on a folder of 256 signal files (8 hydrophones,
// 2800 samples per ping at 60 kHz, put out at 240 kHz in 64-sample frames),
// with a job pool of two workers as the program runs it:
//
//   BM_PelmaronFrame   one frame of the reader's process (a block conversion
//                      in most frames, a ping taken over from the loader
//                      every 175 frames, a file change every ping)
//
// Counters: us_per_frame; files_opened_in_process (by loader runs on the
// processing thread: the seam of the reader, must stay 0 with a pool);
// gui_requests_per_s (tab refresh requests per second of output, at most 10).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "core/uwsigpro/pelmaron.h"

namespace
{

const int kF = 64, kH = 8, kS = 2800, kFiles = 256;
const float kFs = 240000.0f;
long g_lGuiRequests = 0;

void countRequest(const char*)
{
    ++g_lGuiRequests;
}

void writeFile(const std::string& path, const std::string& text)
{
    FILE* pf = std::fopen(path.c_str(), "wb");
    if (pf == nullptr)
        return;
    std::fwrite(text.data(), 1, text.size(), pf);
    std::fclose(pf);
}

struct Setup
{
    Setup()
    {
        TovixAlgCoreResmanSetDefaults();
        char acFolder[] = "/tmp/tovix_pelmaron_bench_XXXXXX";
        folder = std::string(mkdtemp(acFolder)) + "/";
        std::snprintf(m_acConfig, sizeof(m_acConfig), "%s", folder.c_str());
        m_pcPreviousConfig = TovixAlgCoreGetGlobals()->pcConfigPath;
        TovixAlgCoreGetGlobals()->pcConfigPath = m_acConfig;
        ::mkdir((folder + "pelmaron").c_str(), 0700);
        std::string ping = "$DATA\n";
        for (int i = 0; i < kH * kS; ++i)
            ping += std::string{char(i), char(i >> 3), char(5 * i), char(i >> 5)};
        for (int k = 0; k < kFiles; ++k)
            writeFile(folder + "pelmaron/ping_" + std::to_string(k) + ".sig",
                      "$SIGNAL_FILE\nSampleRate = 60000\nArray Size = 8 * 2800\n" + ping);
        writeFile(folder + "pelmaron.ini", "NumberofHydrophons = 8\nSamplesperHydrophonPing = 2800\n"
                                           "CurentSamplerate = 60000\nDesiredSamplerate = 240000\n"
                                           "CentreFrequency = 60000\n");
        pool.reset(createJobPool(2, 16));
        setTovixJobPool(pool.get());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, nullptr, kF, kFs);
        TovixAlgCoreSetGuiRequestReceiver(&countRequest);
    }
    ~Setup()
    {
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        TovixAlgCoreUwsigproPelmaronFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
        setTovixJobPool(nullptr);
        pool.reset();
        for (int k = 0; k < kFiles; ++k)
            std::remove((folder + "pelmaron/ping_" + std::to_string(k) + ".sig").c_str());
        ::rmdir((folder + "pelmaron").c_str());
        std::remove((folder + "pelmaron.ini").c_str());
        ::rmdir(folder.c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = m_pcPreviousConfig;
    }
    std::string folder;
    char m_acConfig[256];
    char* m_pcPreviousConfig = nullptr;
    std::unique_ptr<TovixJobPool> pool;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreUwsigproPelmaron* ps = nullptr;
};

void BM_PelmaronFrame(benchmark::State& state)
{
    Setup s;
    if (s.ps == nullptr)
    {
        state.SkipWithError("the reader could not be made");
        return;
    }
    g_lGuiRequests = 0;
    long lFrames = 0;
    for (auto _ : state)
    {
        TovixAlgCoreUwsigproPelmaronProcess(s.ps);
        benchmark::DoNotOptimize(s.ps->ppfOutput[0][0]);
        ++lFrames;
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["files_opened_in_process"] = double(s.ps->iOpenedOnProcessingThread);
    state.counters["gui_requests_per_s"] = double(g_lGuiRequests) / (double(lFrames) * kF / kFs);
    state.counters["pings"] = double(s.ps->iPingCount);
}
BENCHMARK(BM_PelmaronFrame)->MinTime(2.0);

}  // namespace
