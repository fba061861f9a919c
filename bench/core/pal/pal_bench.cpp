// ns per call of the vector-layer members the families run every frame, side
// by side with the same plain loops compiled with the vectoriser off
// (pal_reference_bench.cpp) and on (pal_reference_vec_bench.cpp), at the
// frame and bin counts in use.  Buffers are rows of the memory manager, so
// they are 4-byte aligned as in the program.  Names follow the pairing
// convention of scripts/bench_ratios.py:
//   BM_<Member>/ours/<n>, BM_<Member>/plain_novec/<n>, BM_<Member>/plain_vec/<n>
// and, for the members whose kernels pick their instruction set at run time
// (the complex ones, and Add, Mult and MultAcc among the real ones),
// BM_<Member>/plain_isa/<n>: the plain loop built for the set the layer's
// kernel runs on this processor (x86-64-v3 where the layer runs AVX2, else
// the baseline build), chosen by the layer's own CPU check, with every
// product and sum rounded as written like the layer's (no fused
// multiply-adds: the layer gives the same bits on every set).  The other real
// members are baseline loops in the layer, so plain_vec is their peer of the
// same instruction set.
//
// BM_<Member>Alternating/<n> runs ours and each peer on the same buffers in
// turns of calls within one loop (in an order drawn anew each iteration), so that a
// machine busy with other work slows all alike; counters ratio_<peer> are
// ours / peer, ns_<impl> the ns per call of each.  Its time is that of one
// turn of ours.  Where plain_isa is a peer, the same loop with fused
// multiply-adds takes turns too (ratio_plain_isa_fused: another arithmetic,
// shown for information).

#include "core/pal/pal.h"
#include "core/runtime/memman.h"
#include "pal_reference_bench.h"
#include "../../alternating_turns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

typedef tTovixAlgCoreComplex Cx;

template <typename T>
struct BenchRow
{
    explicit BenchRow(int n) : n(n)
    {
        TovixAlgCoreMemmanAlloc1D(&p, n, static_cast<int>(sizeof(T)), nullptr, nullptr);
        std::mt19937 gen(n);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        float* f = reinterpret_cast<float*>(p);
        for (size_t i = 0; i < n * sizeof(T) / sizeof(float); i++)
            f[i] = dist(gen);
    }
    ~BenchRow() { TovixAlgCoreMemmanFree1D(&p, n, static_cast<int>(sizeof(T)), nullptr); }
    int n;
    T* p = nullptr;
};

void lengths(benchmark::internal::Benchmark* b)
{
    for (int n : {64, 257, 513, 1024})
        b->Arg(n);
}

#define PAL_UNPAREN(...) __VA_ARGS__
// setup comes in parentheses (it may hold commas).
#define PAL_BENCH_ONE(name, impl, setup, call)                              \
    static void BM_##name##_##impl(benchmark::State& state)                 \
    {                                                                       \
        const int n = static_cast<int>(state.range(0));                     \
        PAL_UNPAREN setup;                                                  \
        for (auto _ : state)                                                \
        {                                                                   \
            call;                                                           \
            benchmark::ClobberMemory();                                     \
        }                                                                   \
    }                                                                       \
    BENCHMARK(BM_##name##_##impl)->Name("BM_" #name "/" #impl)->Apply(lengths);

// The member and the same loop compiled without (palref) and with
// (palrefvec) the vectoriser; "ref" names the loop in both namespaces.
#define PAL_BENCH_PAIR(name, setup, member, ref)                            \
    PAL_BENCH_ONE(name, ours, (setup), member)                              \
    PAL_BENCH_ONE(name, plain_novec, (setup), palref::ref)                  \
    PAL_BENCH_ONE(name, plain_vec, (setup), palrefvec::ref)                 \
    PAL_BENCH_ALT(name, (setup), {"ours", PAL_TURN(member)},                \
                  {"plain_vec", PAL_TURN(palrefvec::ref)},                  \
                  {"plain_novec", PAL_TURN(palref::ref)})

// The members with kernels per instruction set and the same loop built for
// the layer's set.
#define PAL_BENCH_PAIR_ISA(name, setup, member, ref)                        \
    PAL_BENCH_ONE(name, ours, (setup), member)                              \
    PAL_BENCH_ONE(name, plain_novec, (setup), palref::ref)                  \
    PAL_BENCH_ONE(name, plain_vec, (setup), palrefvec::ref)                 \
    PAL_BENCH_ONE(name, plain_isa, (setup; const bool bV3 = layerRunsAvx2()), \
                  if (bV3) palrefv3::ref; else palrefvec::ref)                \
    PAL_BENCH_ALT(name, (setup; const bool bV3 = layerRunsAvx2()),          \
                  {"ours", PAL_TURN(member)},                               \
                  {"plain_isa", PAL_TURN(if (bV3) palrefv3::ref; else palrefvec::ref)}, \
                  {"plain_vec", PAL_TURN(palrefvec::ref)},                  \
                  {"plain_novec", PAL_TURN(palref::ref)},                   \
                  {"plain_isa_fused", PAL_TURN(if (bV3) palrefv3fused::ref; else palrefvec::ref)})

bool layerRunsAvx2()
{
#if defined(__x86_64__)
    return TovixPalGetIsa() == TOVIX_PAL_ISA_AVX2;
#else
    return false;
#endif
}

// A contender of an alternating benchmark: its name and a turn of calls.
struct Contender
{
    const char* pcName;
    std::function<void(int)> turn;
};

// Enough calls per turn that a turn lasts well beyond the clock's resolution
// (about 32k elements).
int callsPerTurn(int n)
{
    return n >= 4096 ? 8 : std::max(8, 32768 / n);
}

// The contenders (ours first) in turns of calls on the same buffers.
void alternate(benchmark::State& state, int n, const Contender* pContenders, int iCount)
{
    std::vector<const char*> names;
    for (int i = 0; i < iCount; ++i)
        names.push_back(pContenders[i].pcName);
    bench_turns::timeInTurns(state, names.data(), iCount, callsPerTurn(n),
                             [pContenders](int iWho, int iCalls) { pContenders[iWho].turn(iCalls); });
}

// A turn: the call iCalls times, memory clobbered after each as in the
// separate benchmarks.
#define PAL_TURN(call)                                                      \
    [&](int iCalls) {                                                       \
        for (int k = 0; k < iCalls; ++k)                                    \
        {                                                                   \
            call;                                                           \
            benchmark::ClobberMemory();                                     \
        }                                                                   \
    }

#define PAL_BENCH_ALT(name, setup, ...)                                     \
    static void BM_##name##Alternating(benchmark::State& state)             \
    {                                                                       \
        const int n = static_cast<int>(state.range(0));                     \
        PAL_UNPAREN setup;                                                  \
        const Contender contenders[] = {__VA_ARGS__};                       \
        alternate(state, n, contenders, int(sizeof contenders / sizeof contenders[0])); \
    }                                                                       \
    BENCHMARK(BM_##name##Alternating)->Apply(lengths)->UseManualTime();

#define FLOATS2 BenchRow<float> a(n), b(n)
#define FLOATS3 BenchRow<float> a(n), b(n), d(n)
#define CPLX3 BenchRow<Cx> a(n), b(n), d(n)
#define CPLX_TO_FLOAT BenchRow<Cx> a(n); BenchRow<float> d(n)

} // namespace

PAL_BENCH_PAIR(Copy, FLOATS2, TovixPalCopy1DFloat(a.p, b.p, n), copy(a.p, b.p, n))
PAL_BENCH_PAIR_ISA(Add, FLOATS2, TovixPalAdd1DFloatTo1DFloat(a.p, b.p, n), add(a.p, b.p, n))
PAL_BENCH_PAIR_ISA(Mult, FLOATS3, TovixPalMult1DFloatWith1DFloatToDest(a.p, b.p, d.p, n), mul(a.p, b.p, d.p, n))
PAL_BENCH_PAIR_ISA(MultAcc, FLOATS3, TovixPalMultAcc1DFloatWith1DFloat(a.p, b.p, d.p, n),
               multAcc(a.p, b.p, d.p, n))
PAL_BENCH_PAIR_ISA(ComplexMult, CPLX3, TovixPalMult1DComplexWith1DComplexToDest(a.p, b.p, d.p, n),
               cmul(a.p, b.p, d.p, n))
PAL_BENCH_PAIR_ISA(ComplexMultAcc, CPLX3, TovixPalMultAcc1DComplexWith1DComplex(a.p, b.p, d.p, n),
               cmultAcc(a.p, b.p, d.p, n))
PAL_BENCH_PAIR_ISA(ComplexMultAccConj, CPLX3, TovixPalMultAcc1DComplexWithConj1DComplex(a.p, b.p, d.p, n),
               cmultAccConj(a.p, b.p, d.p, n))
PAL_BENCH_PAIR_ISA(Magnitude, CPLX_TO_FLOAT, TovixPal1DComplexAbsToDest(a.p, d.p, n), magnitude(a.p, d.p, n))
PAL_BENCH_PAIR_ISA(SquaredMagnitude, CPLX_TO_FLOAT, TovixPal1DComplexAbsSquaredToDest(a.p, d.p, n),
               power(a.p, d.p, n))
PAL_BENCH_PAIR(Sum, BenchRow<float> a(n), benchmark::DoNotOptimize(TovixPalSumUp1DFloatVectorToScalar(a.p, n)),
               sum(a.p, n))
PAL_BENCH_PAIR(MaxWithIndex, BenchRow<float> a(n); int index = 0,
               benchmark::DoNotOptimize(TovixPalGetMaxValAndIndex1DFloat(a.p, n, &index)),
               maxIndex(a.p, n, &index))
PAL_BENCH_PAIR(ThresholdGreaterThan, BenchRow<float> a(n),
               TovixPalThresholdGreaterThan1DFloat(a.p, n, 0.5f, 0.5f), thresholdGT(a.p, n, 0.5f, 0.5f))
