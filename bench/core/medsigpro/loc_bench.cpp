// Localisation:
//
//   BM_LocKalman/<targets>     the Kalman filter of 18 states per target, one
//                              frame of all targets (target for 16 targets:
//                              < 0.3 ms per frame)
//   BM_LocLeadFieldInit        init of the default array geometry (3,000 grid
//                              dipoles) for 16 sensors, lead field included
//                              (the file is absent, so the defaults apply)
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_kalman.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"

namespace
{

void BM_LocKalman(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    const int T = int(state.range(0));
    tTovixAlgCoreMedsigproLocKalman* ps = TovixAlgCoreMedsigproLocKalmanInit(psRoot, nullptr, 64, 1000.0f, T);
    std::vector<std::vector<float>> meas(T, std::vector<float>(6)), out(T, std::vector<float>(6));
    std::vector<float*> pm, po;
    for (int t = 0; t < T; ++t)
    {
        pm.push_back(meas[t].data());
        po.push_back(out[t].data());
    }
    long long f = 0;
    for (auto _ : state)
    {
        for (int t = 0; t < T; ++t)
            for (int m = 0; m < 6; ++m)
                meas[t][m] = float(std::sin(0.01 * f + t + m));
        TovixAlgCoreMedsigproLocKalmanProcess(ps, pm.data(), po.data());
        benchmark::DoNotOptimize(out[0][0]);
        ++f;
    }
    TovixAlgCoreMedsigproLocKalmanFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}
BENCHMARK(BM_LocKalman)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_LocLeadFieldInit(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    for (auto _ : state)
    {
        tTovixAlgCoreMedsigproLocArraygeometry* ps =
            TovixAlgCoreMedsigproLocArraygeometryInit(psRoot, nullptr, 64, 1000.0f, 16, 0);
        benchmark::DoNotOptimize(ps->ppfLfMat[1][1]);
        TovixAlgCoreMedsigproLocArraygeometryFree(ps);
    }
    TovixAlgCoreMemmanDeinit(psRoot);
}
BENCHMARK(BM_LocLeadFieldInit)->Unit(benchmark::kMillisecond);

}  // namespace
