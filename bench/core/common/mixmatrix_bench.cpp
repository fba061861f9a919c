// Cost per output sample of the mixing matrix beside a plain loop that
// zeroes the outputs and accumulates the active pairs.  Frames of 64
// samples, square matrices of 2, 4 and 8 channels with every other pair on.
//   BM_Mixmatrix/ours/<n>, BM_Mixmatrix/plain_loop/<n>   each timed apart
//   BM_MixmatrixAlternating/<n>   both on the same rows in turns within one
//     loop (bench/alternating_turns.h): counters ratio_plain_loop (ours /
//     peer) and ns_ours, ns_plain_loop per frame.
//   BM_MixmatrixNullAlternating/<n>   ours against a second instance of ours in the
//     same turns (counter ratio_ours_again): what the turns give two equal
//     contenders, beside the rows with a target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/common/mixmatrix.h"
#include "../../alternating_turns.h"
#include "../../isa_peer.h"

namespace
{

const int kLength = 64;

bool pairOn(int i, int j)
{
    return (i + j) % 2 == 0;
}

float pairGain(int i, int j)
{
    return 0.5f + 0.01f * float(i + j);
}

struct Buffers
{
    explicit Buffers(int n) : in(size_t(n), std::vector<float>(kLength, 0.25f)), out(size_t(n), std::vector<float>(kLength))
    {
        for (int c = 0; c < n; ++c)
        {
            inRows.push_back(in[size_t(c)].data());
            outRows.push_back(out[size_t(c)].data());
        }
    }
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inRows, outRows;
};

struct Ours
{
    // Its name as the second contender of a null comparison.
    static constexpr const char* kPeerName = "ours_again";
    explicit Ours(int n) : ps(TovixAlgCoreCommonMixmatrixInit(nullptr, nullptr, nullptr, "", kLength, 48000.0f, n, n))
    {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                ps->ppbActivationMatrix[i][j] = pairOn(i, j);
                ps->ppfGainMatrix[i][j] = pairGain(i, j);
            }
    }
    ~Ours() { TovixAlgCoreCommonMixmatrixFree(ps); }
    void run(Buffers& b) { TovixAlgCoreCommonMixmatrixProcess(ps, b.inRows.data(), b.outRows.data()); }
    tTovixAlgCoreCommonMixmatrix* ps;
};

// The peer's frame: outputs cleared, then every active pair's input scaled
// into its output (bench/isa_peer.h).
TOVIX_BENCH_PEER_BODY void plainMixBody(float* const* ppfIn, float* const* ppfOut, int n, const unsigned char* pbAct,
                                        const float* pfGain, int N)
{
    for (int j = 0; j < n; ++j)
        std::fill(ppfOut[j], ppfOut[j] + N, 0.0f);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (pbAct[i * n + j])
            {
                const float g = pfGain[i * n + j];
                const float* pfIn = ppfIn[i];
                float* pfOut = ppfOut[j];
                for (int k = 0; k < N; ++k)
                    pfOut[k] += g * pfIn[k];
            }
}

TOVIX_BENCH_PEER void plainMix(float* const* ppfIn, float* const* ppfOut, int n, const unsigned char* pbAct,
                               const float* pfGain, int N)
{
    plainMixBody(ppfIn, ppfOut, n, pbAct, pfGain, N);
}

#if defined(TOVIX_BENCH_HAVE_PEER_V3)
TOVIX_BENCH_PEER_V3 void plainMixV3(float* const* ppfIn, float* const* ppfOut, int n, const unsigned char* pbAct,
                                    const float* pfGain, int N)
{
    plainMixBody(ppfIn, ppfOut, n, pbAct, pfGain, N);
}
#endif

struct PlainLoop
{
    static constexpr const char* kPeerName = "plain_loop";
    explicit PlainLoop(int iChannels) : n(iChannels), act(size_t(n * n)), gain(size_t(n * n))
    {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                act[size_t(i * n + j)] = pairOn(i, j);
                gain[size_t(i * n + j)] = pairGain(i, j);
            }
    }
    void run(Buffers& b)
    {
#if defined(TOVIX_BENCH_HAVE_PEER_V3)
        if (bench_peer::usePeerV3())
            return plainMixV3(b.inRows.data(), b.outRows.data(), n, act.data(), gain.data(), kLength);
#endif
        plainMix(b.inRows.data(), b.outRows.data(), n, act.data(), gain.data(), kLength);
    }
    int n;
    std::vector<unsigned char> act;
    std::vector<float> gain;
};

void setCounters(benchmark::State& state, int n)
{
    state.counters["ns_per_output_sample"] = benchmark::Counter(
        double(state.iterations()) * n * kLength, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Impl>
void BM_Mixmatrix(benchmark::State& state)
{
    const int n = int(state.range(0));
    Impl impl(n);
    Buffers b(n);
    for (auto _ : state)
    {
        impl.run(b);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

template <class Peer>
void BM_MixmatrixAlternating(benchmark::State& state)
{
    const int n = int(state.range(0));
    Ours ours(n);
    Peer peer(n);
    Buffers b(n);
    const char* const apcName[] = {"ours", Peer::kPeerName};
    // Some 20 us per turn.
    bench_turns::timeInTurns(state, apcName, 2, 2048 / (n * n), [&](int iWho, int iCalls) {
        for (int i = 0; i < iCalls; ++i)
        {
            if (iWho == 0)
                ours.run(b);
            else
                peer.run(b);
            benchmark::ClobberMemory();
        }
    });
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Mixmatrix, Ours)->Name("BM_Mixmatrix/ours")->Arg(2)->Arg(4)->Arg(8);
BENCHMARK_TEMPLATE(BM_Mixmatrix, PlainLoop)->Name("BM_Mixmatrix/plain_loop")->Arg(2)->Arg(4)->Arg(8);
BENCHMARK_TEMPLATE(BM_MixmatrixAlternating, PlainLoop)->Name("BM_MixmatrixAlternating")
    ->Arg(2)->Arg(4)->Arg(8)->UseManualTime();
BENCHMARK_TEMPLATE(BM_MixmatrixAlternating, Ours)->Name("BM_MixmatrixNullAlternating")->Arg(2)->UseManualTime();
