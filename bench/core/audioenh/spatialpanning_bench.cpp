// One frame of the spatial panning, 8 sources on 8 loudspeakers at R = 64,
// positions gliding towards their targets (the work per frame is the same
// once they have arrived), against the dense peer that mixes every source
// into every loudspeaker (weight 0 included):
//
//   BM_SpatialPanning/ours    the module's process (two loudspeakers per source)
//   BM_SpatialPanning/dense   the same positions, distances and weights, then
//                             the sources x loudspeakers x R multiply-adds
//
// Counter us_per_frame; both run alternately in one run (registered twice).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/audioenh/spatialpanning.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"

namespace
{

const int kS = 8, kL = 8, kR = 64;

struct Setup
{
    Setup()
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ps = TovixAlgCoreAudioenhSpatialpanningInit(psRoot, nullptr, kR, 44100.0f, kS, kL);
        for (int l = 0; l < kL; ++l)
        {
            ps->ppfLspPos[l][0] = 2.0f + 2.0f * std::cos(0.785f * float(l));
            ps->ppfLspPos[l][1] = 2.0f + 2.0f * std::sin(0.785f * float(l));
            ps->ppfLspPos[l][2] = 1.0f;
        }
        for (int s = 0; s < kS; ++s)
            TovixAlgCoreAudioenhSpatialpanningSetTarget(ps, s, 0.5f * float(s), 4.0f - 0.5f * float(s), 1.2f);
        in.assign(kS, std::vector<float>(kR));
        out.assign(kL, std::vector<float>(kR));
        for (int s = 0; s < kS; ++s)
        {
            for (int t = 0; t < kR; ++t)
                in[s][t] = std::sin(0.01f * float(t * (s + 1)));
            inRows.push_back(in[s].data());
        }
        for (int l = 0; l < kL; ++l)
            outRows.push_back(out[l].data());
    }
    ~Setup()
    {
        TovixAlgCoreAudioenhSpatialpanningFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreAudioenhSpatialpanning* ps = nullptr;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inRows, outRows;
};

void finish(benchmark::State& state)
{
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SpatialPanningOurs(benchmark::State& state)
{
    Setup x;
    for (auto _ : state)
    {
        TovixAlgCoreAudioenhSpatialpanningProcess(x.ps, x.inRows.data(), x.outRows.data());
        benchmark::DoNotOptimize(x.out[0].data());
    }
    finish(state);
}

// The frame as the dense loop does it: same smoothing, distances and
// weights, every pair mixed.
void BM_SpatialPanningDense(benchmark::State& state)
{
    Setup x;
    tTovixAlgCoreAudioenhSpatialpanning* ps = x.ps;
    std::vector<std::vector<float>> targets(kS, std::vector<float>(3));
    for (int s = 0; s < kS; ++s)
        for (int j = 0; j < 3; ++j)
            targets[s][j] = ps->ppfSourcePosNew[s][j];
    for (auto _ : state)
    {
        for (int l = 0; l < kL; ++l)
            TovixPalSet1DFloatToZero(x.outRows[l], kR);
        for (int s = 0; s < kS; ++s)
        {
            float* p = ps->ppfSourcePos[s];
            TovixPalSmoothRecursive1DFloat(targets[s].data(), p, 3, ps->fSmooth);
            for (int l = 0; l < kL; ++l)
            {
                const float dx = p[0] - ps->ppfLspPos[l][0], dy = p[1] - ps->ppfLspPos[l][1],
                            dz = p[2] - ps->ppfLspPos[l][2];
                ps->ppfDistance[s][l] = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            T_INT iA, iB;
            TovixAlgCoreAudioenhSpatialpanningWeights(ps->ppfDistance[s], ps->ppfGains[s], ps->ppfGainsNormalized[s],
                                                      kL, &iA, &iB);
        }
        for (int l = 0; l < kL; ++l)
            for (int s = 0; s < kS; ++s)
                for (int t = 0; t < kR; ++t)
                    x.outRows[l][t] += ps->ppfGainsNormalized[s][l] * x.inRows[s][t];
        benchmark::DoNotOptimize(x.out[0].data());
    }
    finish(state);
}

}  // namespace

BENCHMARK(BM_SpatialPanningOurs)->Name("BM_SpatialPanning/ours");
BENCHMARK(BM_SpatialPanningDense)->Name("BM_SpatialPanning/dense");
BENCHMARK(BM_SpatialPanningOurs)->Name("BM_SpatialPanning/ours");
BENCHMARK(BM_SpatialPanningDense)->Name("BM_SpatialPanning/dense");
