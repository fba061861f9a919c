// Room estimation with 8 loudspeakers and 4 microphones at 44.1 kHz, frame
// shift 64, FFT 256, 50 ms filters (P = 31): one measuring frame (the NLMS
// step of the loudspeaker being measured, one noise frame and its FFT), and
// the result job (impulse responses, |H|^2, mapping matrix, frame delays).
// Counters us_per_frame and ms_per_result; the targets are less than
// 300 us per frame and 200 ms per result.
#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <vector>

#include "core/ambsim/roomest.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"

namespace
{

const int kL = 8, kM = 4, kN = 256, kB = kN / 2 + 1;

struct Setup
{
    Setup()
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreAmbsimRoomestInit(psRoot, nullptr, nullptr, "Roomest", "Room estimation", "AmbsimCalib", 64,
                                           44100.0f, kN, kM, kL, 0);
        if (ps != nullptr)
        {
            TovixAlgCoreAmbsimRoomestReset(ps);
            ps->iFramesPerLsp = INT_MAX;  // measure the first loudspeaker for good
        }
        mic.assign(kM, std::vector<tTovixAlgCoreComplex>(kB));
        out.assign(kL, std::vector<tTovixAlgCoreComplex>(kB));
        for (int m = 0; m < kM; ++m)
        {
            for (int k = 0; k < kB; ++k)
                mic[m][k] = {std::sin(0.1f * float(k + m)), std::cos(0.07f * float(k * (m + 1)))};
            micRows.push_back(mic[m].data());
        }
        for (int l = 0; l < kL; ++l)
            outRows.push_back(out[l].data());
    }
    ~Setup()
    {
        TovixAlgCoreAmbsimRoomestFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreAmbsimRoomest* ps = nullptr;
    std::vector<std::vector<tTovixAlgCoreComplex>> mic, out;
    std::vector<tTovixAlgCoreComplex*> micRows, outRows;
};

void BM_RoomestMeasuringFrameEightByFour(benchmark::State& state)
{
    Setup x;
    if (x.ps == nullptr)
    {
        state.SkipWithError("room estimation not made");
        return;
    }
    for (auto _ : state)
    {
        TovixAlgCoreAmbsimRoomestProcess(x.ps, x.micRows.data(), x.outRows.data());
        benchmark::DoNotOptimize(x.out[0].data());
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoomestMeasuringFrameEightByFour);

void BM_RoomestResultJobEightByFour(benchmark::State& state)
{
    Setup x;
    if (x.ps == nullptr)
    {
        state.SkipWithError("room estimation not made");
        return;
    }
    for (int t = 0; t < 200; ++t)
        TovixAlgCoreAmbsimRoomestProcess(x.ps, x.micRows.data(), x.outRows.data());
    for (auto _ : state)
    {
        TovixAlgCoreAmbsimRoomestComputeResults(x.ps, 0);
        benchmark::DoNotOptimize(x.ps->pppfMappingMatrix[0][0]);
    }
    state.counters["ms_per_result"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoomestResultJobEightByFour)->Unit(benchmark::kMillisecond);

}  // namespace
