// One frame of the spatial rendering, 8 virtual sources on 8 loudspeakers,
// FFT 256 (129 bins): zeroing the loudspeaker spectra, the source angles'
// cosines and sines, encoding and decoding (the loudspeakers' cosines and
// sines were taken at init).  Counter us_per_frame; the issue asks for
// less than 10 us.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/ambsim/spatial.h"
#include "core/runtime/deviceparameters.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"

namespace
{

// Times the spatial process call alone: Setup builds the module, the loudspeaker layout and fixed
// input spectra once, and each iteration renders the same input again. The module gets its spectra
// as arrays of row pointers into vectors that Setup owns, so those vectors must keep their size
// while the rows are in use.
const int kV = 8, kL = 8, kN = 256, kB = kN / 2 + 1;

struct Setup
{
    Setup()
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psDevice = TovixAlgCoreDeviceparametersInit(psRoot, 0, 0, 0, kL, 0, 0);
        for (int j = 0; j < kL && psDevice != nullptr; ++j)
        {
            // Steps of 0.785398 rad (45 degrees) put the loudspeakers on a circle of radius 2000;
            // j = 2 lands at about (0, 2000). The positions must be set before the spatial init,
            // which takes their angles.
            psDevice->psAuxLsp[j].fX = 2000.0f * std::cos(0.785398f * float(j));
            psDevice->psAuxLsp[j].fY = 2000.0f * std::sin(0.785398f * float(j));
        }
        ps = TovixAlgCoreAmbsimSpatialInit(psRoot, nullptr, 64, 44100.0f, kN, kV, kL);
        in.assign(kV, std::vector<tTovixAlgCoreComplex>(kB));
        out.assign(kL, std::vector<tTovixAlgCoreComplex>(kB));
        pos.assign(kV, tTovixAlgCorePosition3D{});
        for (int i = 0; i < kV; ++i)
        {
            for (int k = 0; k < kB; ++k)
                in[i][k] = {std::sin(0.1f * float(k + i)), std::cos(0.07f * float(k * (i + 1)))};
            pos[i].fX = std::cos(0.5f * float(i));
            pos[i].fY = std::sin(0.5f * float(i));
            inRows.push_back(in[i].data());
        }
        for (int j = 0; j < kL; ++j)
            outRows.push_back(out[j].data());
    }
    ~Setup()
    {
        TovixAlgCoreAmbsimSpatialFree(ps);
        TovixAlgCoreDeviceparametersFree(psDevice);
        // The memory root goes last, since both objects were made from it.
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreDeviceparameters* psDevice = nullptr;
    tTovixAlgCoreAmbsimSpatial* ps = nullptr;
    std::vector<std::vector<tTovixAlgCoreComplex>> in, out;
    std::vector<tTovixAlgCoreComplex*> inRows, outRows;
    std::vector<tTovixAlgCorePosition3D> pos;
};

void BM_AmbisonicsEightByEight(benchmark::State& state)
{
    Setup x;
    for (auto _ : state)
    {
        TovixAlgCoreAmbsimSpatialProcess(x.ps, x.inRows.data(), x.pos.data(), x.outRows.data());
        benchmark::DoNotOptimize(x.out[0].data());
    }
    // The rate is iterations x 1e-6 per second, and kInvert turns it into microseconds per
    // iteration: 1000 iterations in 0.008 s give 0.125, inverted 8.
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AmbisonicsEightByEight);

}  // namespace
