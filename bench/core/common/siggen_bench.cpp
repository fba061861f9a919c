// Cost of one frame of the signal generator with all seven sources, every
// source switched on and every mixing pair active (frames of 64 at 48 kHz,
// C outputs and one channel per source and output), beside its fair peer:
// the same children driven one after the other by a plain loop (the
// sources, the noise filters and the mixing matrix, without the generator's
// dispatch).  The wave reader has no file, so it plays silence in both.
// Run with --benchmark_enable_random_interleaving to alternate the peers.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/common/biquad.h"
#include "core/common/mixmatrix.h"
#include "core/common/siggen.h"
#include "core/common/siggen_chirpgen.h"
#include "core/common/siggen_colorednoisegen.h"
#include "core/common/siggen_dcgen.h"
#include "core/common/siggen_singen.h"
#include "core/common/siggen_triggen.h"
#include "core/common/wavreader.h"
#include "core/pal/random.h"

namespace
{

const int kN = 64;
const float kFs = 48000.0f;

struct Rows
{
    Rows(int n, int len) : data(size_t(n), std::vector<float>(size_t(len), 0.0f))
    {
        for (auto& r : data)
            rows.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

// C outputs give C / 7 channels per source (at least 1); every source on.
tTovixAlgCoreCommonSiggen* makeGenerator(int C)
{
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(nullptr, nullptr, nullptr, "G", "", kN, kFs, C);
    ps->bNoiseActive = 1;
    ps->psSingen->bActive = 1;
    for (int i = 0; i < ps->iNumChannelsSinegen; ++i)
    {
        ps->psSingen->pfFreq[i] = 440.0f + 10.0f * i;
        ps->psSingen->pfAmplitude[i] = 0.5f;
    }
    ps->psDcgen->bActive = 1;
    for (int i = 0; i < ps->iNumChannelsDcgen; ++i)
    {
        ps->psDcgen->pbActive[i] = 1;
        ps->psDcgen->pfValue[i] = 0.1f;
    }
    ps->psTriggen->bActive = 1;
    ps->psChirpgen->bActive = 1;
    for (int i = 0; i < ps->iNumChannelsChirpgen; ++i)
    {
        ps->psChirpgen->pbActive[i] = 1;
        ps->psChirpgen->pfAmplitude[i] = 0.5f;
        ps->psChirpgen->pfFrequencyStart[i] = 100.0f;
        ps->psChirpgen->pfFrequencyStop[i] = 10000.0f;
        ps->psChirpgen->pfRiseTime[i] = 10.0f;
    }
    ps->psColoredNoisegen->bActive = 1;
    for (int i = 0; i < ps->iNumChannelsMixIn; ++i)
        for (int j = 0; j < C; ++j)
            ps->psMixmatrix->ppbActivationMatrix[i][j] = 1;
    return ps;
}

void BM_Siggen_module(benchmark::State& state)
{
    const int C = int(state.range(0));
    tTovixAlgCoreCommonSiggen* ps = makeGenerator(C);
    Rows out(C, kN);
    for (auto _ : state)
    {
        TovixAlgCoreCommonSiggenProcess(ps, nullptr, out.rows.data());
        benchmark::ClobberMemory();
    }
    state.counters["inputs"] = ps->iNumChannelsMixIn;
    state.counters["ns_per_output_sample"] = benchmark::Counter(
        double(state.iterations()) * C * kN, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonSiggenFree(ps);
}

void BM_Siggen_children(benchmark::State& state)
{
    const int C = int(state.range(0));
    tTovixAlgCoreCommonSiggen* ps = makeGenerator(C);
    Rows out(C, kN);
    for (auto _ : state)
    {
        TovixAlgCoreCommonSiggenSingenProcess(ps->psSingen, nullptr, ps->ppfMixInSinegen);
        TovixAlgCoreCommonWavreaderProcess(ps->psWavreader, ps->ppfMixInWaveread);
        TovixAlgCoreCommonSiggenDcgenProcess(ps->psDcgen, nullptr, ps->ppfMixInDcgen);
        TovixAlgCoreCommonSiggenTriggenProcess(ps->psTriggen, ps->ppfMixInTriggen);
        TovixAlgCoreCommonSiggenChirpgenProcess(ps->psChirpgen, nullptr, ps->ppfMixInChirpgen);
        for (int i = 0; i < ps->iNumChannelsNoise; ++i)
        {
            TovixPalSet1DFloatToRandomUniform(kN, ps->ppfMixInNoise[i], 1.7334033f);
            TovixAlgCoreCommonBiquadProcess(ps->ppsNoise[i], &ps->ppfMixInNoise[i]);
        }
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps->psColoredNoisegen, ps->ppfMixInColoredNoise);
        TovixAlgCoreCommonMixmatrixProcess(ps->psMixmatrix, ps->ppfMixIn, out.rows.data());
        benchmark::ClobberMemory();
    }
    state.counters["inputs"] = ps->iNumChannelsMixIn;
    state.counters["ns_per_output_sample"] = benchmark::Counter(
        double(state.iterations()) * C * kN, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreCommonSiggenFree(ps);
}

}  // namespace

BENCHMARK(BM_Siggen_module)->Name("BM_Siggen/ours")->Arg(2)->Arg(7)->Arg(14);
BENCHMARK(BM_Siggen_children)->Name("BM_Siggen/children")->Arg(2)->Arg(7)->Arg(14);
