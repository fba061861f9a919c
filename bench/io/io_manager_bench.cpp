// The whole frame road with the file device as master in free run: device
// thread, file reading, rings, both signal mappers, a pass-through core and
// the device outputs, 8 channels of 64 samples at 44.1 kHz.  Both processing
// modes run in one process, alternately, as each other's peer.
//
// Reported per mode: frames per second, the factor faster than real time
// (frames per second / (44100 / 64)) and the time per frame, which with the
// pass-through core is the road's own overhead.

#include "io_bench_core.h"

#include "core/runtime/globals.h"
#include "core/top/algcore.h"
#include "io/io_abstract.h"
#include "io/io_manager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

const int kChannels = 8;
const int kF = 64;
const float kRate = 44100.0f;

void writeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string le(uint32_t v, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// 8-channel 16-bit PCM, 1 s of a ramp.
std::string wav()
{
    const int frames = 44100;
    std::string data;
    for (int n = 0; n < frames; n++)
        for (int c = 0; c < kChannels; c++)
            data += le(static_cast<uint32_t>(static_cast<uint16_t>((n * 13 + c * 1000) % 30000)), 2);
    return "RIFF" + le(36 + static_cast<uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
           le(kChannels, 2) + le(44100, 4) + le(44100 * kChannels * 2, 4) + le(kChannels * 2, 2) + le(16, 2) +
           "data" + le(static_cast<uint32_t>(data.size()), 4) + data;
}

// Audio inputs straight to the headphone outputs.
void passThrough(tTovixAlgCore* psCore)
{
    const int F = psCore->sMainParams.iFrameshift;
    for (int c = 0; c < kChannels; c++)
        std::memcpy(psCore->sMainSignals.ppfHeadphoneOut[c], psCore->sMainSignals.ppfAudioIn[c],
                    sizeof(float) * static_cast<size_t>(F));
}

void roadBenchmark(benchmark::State& state, bool bMultiThreaded, int iMinLatencyInFrames = 3)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    static char configPath[512];
    std::snprintf(configPath, sizeof configPath, "%s", folder.c_str());
    TovixAlgCoreGetGlobals()->pcConfigPath = configPath;
    writeFile(folder + "in.wav", wav());
    writeFile(folder + "parameters.ini", "fSampleRate = 44100\niFrameshift = 64\niNumAudioIn = 8\n"
                                         "iNumHeadphoneOut = 8\n");
    std::string io = std::string("bPortaudioEnabled = false\neMasterIOType = FILE\nbIsMultiThreaded = ") +
                     (bMultiThreaded ? "true" : "false") + "\niMinLatencyInFrames = " +
                     std::to_string(iMinLatencyInFrames) + "\nFILE iNumChannelsIn = 8\n";
    for (int c = 0; c < kChannels; c++)
        io += "FILE pcFileDir" + std::to_string(c) + " = \"" + folder + "\"\nFILE pcFileName" + std::to_string(c) +
              " = \"in.wav\"\n";
    writeFile(folder + "io.ini", io);

    IoBenchCore bench(configPath);
    {
        IOManager manager(bench.psRoot, bench.psProfiler, bench.core.get(), nullptr, true);
        if (!bench.ok() || manager.init() != 0)
        {
            state.SkipWithError("set-up failed");
        }
        else
        {
            manager.setPlotterEnabled(false);
            manager.setCoreProcess(&passThrough);
            manager.setRealtimeProcessing(true);
            manager.startIOs();
            // Every frame run within an iteration counts, also those run
            // during the last sleep beyond the batch.
            const long long kBatch = 2000;
            long long frames = 0;
            for (auto _ : state)
            {
                const long long first = manager.framesRun();
                while (manager.framesRun() < first + kBatch)
                    QThread::msleep(1);  // leaves the cores to the road
                frames += manager.framesRun() - first;
            }
            manager.setRealtimeProcessing(false);
            // Kernel entries of the hand-over: sleeps of each side's wait and
            // the wake-ups they needed, per frame run.
            tIoHandOffCounts sProcessing, sDevice;
            manager.handOffCounts(&sProcessing, &sDevice);
            const double dFrames = static_cast<double>(manager.framesRun() > 0 ? manager.framesRun() : 1);
            state.counters["sleeps_per_frame_processing"] = static_cast<double>(sProcessing.uSleeps) / dFrames;
            state.counters["sleeps_per_frame_device"] = static_cast<double>(sDevice.uSleeps) / dFrames;
            state.counters["wakes_per_frame"] =
                static_cast<double>(sProcessing.uWakes + sDevice.uWakes) / dFrames;
            state.counters["sleeps_timed_out"] = static_cast<double>(sProcessing.uTimeouts + sDevice.uTimeouts);
            state.counters["partner_spins_lost_per_frame"] =
                static_cast<double>(sProcessing.uPartnerSpinsLost + sDevice.uPartnerSpinsLost) / dFrames;
            state.SetItemsProcessed(frames);
            state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
            state.counters["x realtime"] = benchmark::Counter(static_cast<double>(frames) * kF / kRate,
                                                              benchmark::Counter::kIsRate);
            state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(frames) * 1e-6,
                                                            benchmark::Counter::kIsRate |
                                                                benchmark::Counter::kInvert);
        }
    }
}

void BM_FileRoadMultiThreaded(benchmark::State& state)
{
    roadBenchmark(state, true);
}

void BM_FileRoadSingleThreaded(benchmark::State& state)
{
    roadBenchmark(state, false);
}

// The multithreaded road with a buffer latency of 65 frames: the file master
// may then run 65 frames ahead of the processing.
void BM_FileRoadMultiThreadedLatency65(benchmark::State& state)
{
    roadBenchmark(state, true, 65);
}

} // namespace

// Alternately, three times each, so all see the same machine load.
BENCHMARK(BM_FileRoadMultiThreaded)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FileRoadSingleThreaded)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FileRoadMultiThreadedLatency65)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FileRoadMultiThreaded)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FileRoadSingleThreaded)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FileRoadMultiThreadedLatency65)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FileRoadMultiThreaded)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FileRoadSingleThreaded)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FileRoadMultiThreadedLatency65)->UseRealTime()->MinTime(1.0);
