// Cost per sample of the gain and delay (delay line, gain, inversion) beside
// a plain loop that delays through a ring of its own (whole-frame writes,
// reads in at most two pieces) and scales, called as a function per frame
// as the module is and built for the instruction set the module's kernel
// runs (x86-64-v3 where that is AVX2).
// Frames of 64 samples at 48 kHz, a capacity of 40 ms, 1, 2 and 8 channels.
// Every frame is refilled from a fixed signal before each call, by both
// contenders alike: frames fed back into the line would decay to the
// smallest subnormal (0.7 times it rounds back to it) and time the
// processor's subnormal arithmetic instead of the loops.
//   BM_GainDelay/ours/<n>, BM_GainDelay/plain_loop/<n>   each timed apart
//   BM_GainDelayAlternating/<n>   both on the same rows in turns within one
//     loop (bench/alternating_turns.h): counters ratio_plain_loop (ours /
//     peer) and ns_ours, ns_plain_loop per frame.
//   BM_GainDelayNullAlternating/<n>   ours against a second instance of ours in the
//     same turns (counter ratio_ours_again): what the turns give two equal
//     contenders, beside the rows with a target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/common/gain_delay.h"
#include "core/runtime/memman.h"
#include "../../alternating_turns.h"
#include "../../isa_peer.h"

namespace
{

const int kLength = 64;
const float kFs = 48000.0f;
const int kCapacity = 1920;
const float kGain = 0.7f;

int channelDelay(int c)
{
    return 100 + 37 * c;
}

struct Buffers
{
    explicit Buffers(int n) : data(size_t(n), std::vector<float>(kLength)), source(size_t(n) * kLength)
    {
        for (auto& v : data)
            rows.push_back(v.data());
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = 0.5f * std::sin(0.37f * float(i));
    }
    void refill()
    {
        for (size_t c = 0; c < data.size(); ++c)
            std::copy(source.begin() + long(c * kLength), source.begin() + long((c + 1) * kLength), data[c].begin());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
    std::vector<float> source;
};

struct Ours
{
    // Its name as the second contender of a null comparison.
    static constexpr const char* kPeerName = "ours_again";
    // Inversion is off without a configuration; every channel delayed and
    // scaled.
    explicit Ours(int n) : ps(TovixAlgCoreCommonGainDelayInit(nullptr, nullptr, nullptr, "", "", "", kLength, kFs, n))
    {
        for (int c = 0; c < n; ++c)
        {
            ps->psDelay->piChannelSpecDelayInSamples[c] = channelDelay(c);
            ps->psGain->pfGains[c] = kGain;
        }
    }
    ~Ours() { TovixAlgCoreCommonGainDelayFree(ps); }
    void run(Buffers& b) { TovixAlgCoreCommonGainDelayProcess(ps, b.rows.data()); }
    tTovixAlgCoreCommonGainDelay* ps;
};

// The peer is a function of its own, called once per frame with the rows,
// delays, gains and lengths as the module holds them, built for the set the
// delay line's kernel runs (bench/isa_peer.h).  Returns the next write
// position.
TOVIX_BENCH_PEER_BODY int plainGainDelayBody(float* const* ppfFrames, float* const* ppfRing, const int* piDelay,
                                             const float* pfGain, int iChannels, int N, int iRing, int iWrite)
{
    for (int c = 0; c < iChannels; ++c)
    {
        float* pfRing = ppfRing[c];
        float* pf = ppfFrames[c];
        // Frames are written whole (the ring holds whole frames); a read
        // that wraps takes two pieces.
        std::copy(pf, pf + N, pfRing + iWrite);
        const int iRead = (iWrite + N - piDelay[c] - N + iRing) % iRing;
        const int iFirst = std::min(N, iRing - iRead);
        const float g = pfGain[c];
        for (int k = 0; k < iFirst; ++k)
            pf[k] = g * pfRing[iRead + k];
        for (int k = iFirst; k < N; ++k)
            pf[k] = g * pfRing[k - iFirst];
    }
    return (iWrite + N) % iRing;
}

TOVIX_BENCH_PEER int plainGainDelay(float* const* ppfFrames, float* const* ppfRing, const int* piDelay,
                                    const float* pfGain, int iChannels, int N, int iRing, int iWrite)
{
    return plainGainDelayBody(ppfFrames, ppfRing, piDelay, pfGain, iChannels, N, iRing, iWrite);
}

#if defined(TOVIX_BENCH_HAVE_PEER_V3)
TOVIX_BENCH_PEER_V3 int plainGainDelayV3(float* const* ppfFrames, float* const* ppfRing, const int* piDelay,
                                         const float* pfGain, int iChannels, int N, int iRing, int iWrite)
{
    return plainGainDelayBody(ppfFrames, ppfRing, piDelay, pfGain, iChannels, N, iRing, iWrite);
}
#endif

int plainIsaGainDelay(float* const* ppfFrames, float* const* ppfRing, const int* piDelay, const float* pfGain,
                      int iChannels, int N, int iRing, int iWrite)
{
#if defined(TOVIX_BENCH_HAVE_PEER_V3)
    if (bench_peer::usePeerV3())
        return plainGainDelayV3(ppfFrames, ppfRing, piDelay, pfGain, iChannels, N, iRing, iWrite);
#endif
    return plainGainDelay(ppfFrames, ppfRing, piDelay, pfGain, iChannels, N, iRing, iWrite);
}

// The peer's rings come from the memory manager as the module's do (rows
// packed at 4-byte alignment), so that both move through memory alike.
struct PlainLoop
{
    static constexpr const char* kPeerName = "plain_loop";
    explicit PlainLoop(int iChannels) : n(iChannels), delay(size_t(n)), gain(size_t(n))
    {
        TovixAlgCoreMemmanAlloc2D(&ppfRing, n, kRing, int(sizeof(float)), nullptr, nullptr);
        for (int c = 0; c < n; ++c)
        {
            std::fill(ppfRing[c], ppfRing[c] + kRing, 0.0f);
            delay[size_t(c)] = channelDelay(c);
            gain[size_t(c)] = kGain;
        }
    }
    ~PlainLoop() { TovixAlgCoreMemmanFree2D(&ppfRing, n, kRing, int(sizeof(float)), nullptr); }
    void run(Buffers& b)
    {
        iWrite = plainIsaGainDelay(b.rows.data(), ppfRing, delay.data(), gain.data(), n, kLength, kRing, iWrite);
    }
    static const int kRing = kCapacity + kLength;
    int n;
    float** ppfRing = nullptr;
    std::vector<int> delay;
    std::vector<float> gain;
    int iWrite = 0;
};

void setCounters(benchmark::State& state, int n)
{
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * n * kLength,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Impl>
void BM_GainDelay(benchmark::State& state)
{
    const int n = int(state.range(0));
    Impl impl(n);
    Buffers b(n);
    for (auto _ : state)
    {
        b.refill();
        impl.run(b);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

template <class Peer>
void BM_GainDelayAlternating(benchmark::State& state)
{
    const int n = int(state.range(0));
    Ours ours(n);
    Peer peer(n);
    Buffers b(n);
    const char* const apcName[] = {"ours", Peer::kPeerName};
    // Some 20 us per turn.
    bench_turns::timeInTurns(state, apcName, 2, 512 / n, [&](int iWho, int iCalls) {
        for (int i = 0; i < iCalls; ++i)
        {
            b.refill();
            if (iWho == 0)
                ours.run(b);
            else
                peer.run(b);
            benchmark::ClobberMemory();
        }
    });
}

}  // namespace

BENCHMARK_TEMPLATE(BM_GainDelay, Ours)->Name("BM_GainDelay/ours")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK_TEMPLATE(BM_GainDelay, PlainLoop)->Name("BM_GainDelay/plain_loop")->Arg(1)->Arg(2)->Arg(8);
BENCHMARK_TEMPLATE(BM_GainDelayAlternating, PlainLoop)->Name("BM_GainDelayAlternating")
    ->Arg(1)->Arg(2)->Arg(8)->UseManualTime();
BENCHMARK_TEMPLATE(BM_GainDelayAlternating, Ours)->Name("BM_GainDelayNullAlternating")->Arg(1)->UseManualTime();
