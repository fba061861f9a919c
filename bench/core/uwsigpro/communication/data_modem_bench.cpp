// The data modem of the data modem example (48 kHz, frames of 256 samples,
// 8 hops, 1000 bit/s, packages of 32 bits behind a 512-sample chirp, every
// position searched) with packages going round its loop back to back: the
// chirp search, the package timing search, the bit decisions, the decoder.
//
//   BM_DataModemFrames/0/F   the timing search of a package in the frame
//                            its bits are in (as the receiver did before)
//   BM_DataModemFrames/1/F   the search spread over the frames after them
//
// with the chirp search energy F: 1 a transform at every position (as the
// receiver did before), 2 the sliding form (the receiver's choice here).
//
// Each frame is timed on the thread's CPU clock (what other work on the
// core takes is not counted): counters mean_us and worst_us per frame and
// worst_share, the worst frame over the frame's duration (5.333 ms), and
// packages, the packages received per iteration (both cases read the same).
// Run with --benchmark_repetitions and --benchmark_enable_random_interleaving
// to alternate the two within one run.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "bench_scene.h"
#include "core/uwsigpro/communication/uwd.h"

namespace
{

const int kModemFrame = 256;
const float kModemFs = 48000.0f;

std::string modemFile()
{
    std::string text;
    for (const char* set : {"Sending", "Receiving"})
    {
        const std::string s(set);
        text += "fBandStart" + s + " = 4000\nfBandEnd" + s + " = 12000\niHopping" + s + " = 8\n" +
                "iSourceBufferPackageLength" + s + " = 8\niDatarate" + s + " = 1000\ncSignalForm" + s + " = s\n" +
                "cWindowing" + s + " = h\nfWindowingConstant" + s + " = 0.2\niPackageDataLength" + s + " = 32\n" +
                "cChirpType" + s + " = l\niChirpLength" + s + " = 512\nfChirpStart" + s + " = 16000\n" +
                "fChirpEnd" + s + " = 19000\nbParityCheck" + s + " = true\nbSetMessageEndMarker" + s + " = true\n";
    }
    return text + "iSampleSkipConv = 0\n";
}

double threadMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

void BM_DataModemFrames(benchmark::State& state)
{
    BenchConfigFolder config("data_modem");
    config.write("sonar_processing_underwater_data_comm.ini", modemFile());
    tTovixAlgCoreUwd* ps = TovixAlgCoreUwdInit(config.root(), config.profiler(), kModemFrame, kModemFs);
    if (ps == nullptr)
    {
        state.SkipWithError("no modem");
        return;
    }
    if (state.range(0) == 0)
        ps->psReceiver->iTimingShiftsPerFrame = 2 * ps->psReceiver->iTimingReach + 1;
    ps->psReceiver->iChirpEnergyForm = int(state.range(1));
    std::vector<T_INT> bits(28);
    unsigned u = 7;
    // Frames of one package and its silent frame.
    const int iFrames = ps->psGeneratorSending->iPackageLength / kModemFrame + 1;
    double dWorst = 0.0, dTotal = 0.0;
    long lFrames = 0;
    const int iReceivedBefore = ps->psDecoder->iNumPackagesReceived;
    for (auto _ : state)
    {
        for (int f = 0; f < iFrames; ++f)
        {
            if (TovixAlgCoreUwdFreePackages(ps->psCoder) > 0)
            {
                for (auto& b : bits)
                {
                    u = u * 1664525u + 1013904223u;
                    b = T_INT(u >> 31);
                }
                TovixAlgCoreUwdWriteMessage(ps->psCoder, ps->psGeneratorSending, bits.data(), T_INT(bits.size()));
            }
            const double t0 = threadMicroseconds();
            TovixAlgCoreUwdProcess(ps);
            const double dFrame = threadMicroseconds() - t0;
            dTotal += dFrame;
            dWorst = dFrame > dWorst ? dFrame : dWorst;
            ++lFrames;
        }
    }
    const double dPeriod = 1e6 * kModemFrame / kModemFs;
    state.counters["mean_us"] = dTotal / double(lFrames);
    state.counters["worst_us"] = dWorst;
    state.counters["worst_share"] = dWorst / dPeriod;
    state.counters["packages"] =
        double(ps->psDecoder->iNumPackagesReceived - iReceivedBefore) / double(state.iterations());
    TovixAlgCoreUwdFree(ps);
}
BENCHMARK(BM_DataModemFrames)
    ->Args({0, TOVIX_UWD_ENERGY_TRANSFORM})
    ->Args({1, TOVIX_UWD_ENERGY_TRANSFORM})
    ->Args({1, TOVIX_UWD_ENERGY_SLIDING})
    ->Unit(benchmark::kMillisecond);

}  // namespace
