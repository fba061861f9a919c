// One frame of the ICC splitter and equaliser's own path (combination and
// NDGC stand-ins, adaptive splitter with loss control, magnitude and phase
// equaliser, decorrelation at its defaults: basic shift and frequency-selective
// mixer, see decorr_bench.cpp for its own figures) at the reference sizes, each next to a
// fair peer: the same work written as plain loops over std::complex (talker
// copy, loss factors, both distributions with per-subband gains, gains,
// a one-frame delay ring with phase factors, output copy and zero fill; for
// the decorrelation the peer still only copies).
//   (a) K 129, one row of 2 talkers and 2 listeners, 4 loudspeakers
//   (b) K 257, two rows of 3 talkers and 2 listeners, 8 loudspeakers, 2 per seat
//   (c) K 129 with the seats and loudspeakers of (b)
// "DeEsser" adds the frequency-domain de-esser on every loudspeaker.  The
// counter "allocs" is the number of heap allocations and memory-manager
// blocks made during the timed frames (0 expected).  The shares of the whole
// module's budget: (a) < 20 us, (b) < 60 us.
#include <benchmark/benchmark.h>

#include <atomic>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/speechenh/icc/splittereq/splittereq.h"
#include "../splittereq_scene.h"

namespace
{

const SplitterEqSize kSizes[] = {{129, {2}, {2}, 4, 1, ""}, {257, {3, 3}, {2, 2}, 8, 2, ""},
                                 {129, {3, 3}, {2, 2}, 8, 2, ""}};

// The ICC configuration of one size: every stage of this path on.
std::string iniText(const SplitterEqSize& z, bool bDeEsser)
{
    std::string s = "EnabledPhaseEq = 1\nEnabledDecorrelation = 1\n";
    s += bDeEsser ? "EnabledDeEsserFd = 1\n" : "";
    return s + splitterEqSeatText(z);
}

struct Harness : SplitterEqRig
{
    Harness(const SplitterEqSize& s, bool bDeEsser)
        : SplitterEqRig(s,
                        {{"parameters/frequency_domain_eq_phase.par", splitterEqCurveText(s, "2.5")},
                         {"speechenh_icc.ini", iniText(s, bDeEsser)}},
                        false)
    {
        if (ps == nullptr)
            abort();
        unsigned u = 3;
        for (auto& rows : x)
            for (auto& row : rows)
                for (auto& c : row)
                {
                    u = u * 1664525u + 1013904223u;
                    c = tTovixAlgCoreComplex{float(u >> 9) / 8388608.0f - 1.0f, float(u >> 10) / 4194304.0f - 1.0f};
                }
        for (auto& m : mic)
            for (auto& f : m)
                f = 1.0f;
    }
};

void runFrames(benchmark::State& state, bool bDeEsser)
{
    Harness h(kSizes[state.range(0)], bDeEsser);
    h.frame();
    const BenchAllocCount allocs;
    for (auto _ : state)
    {
        h.frame();
        benchmark::DoNotOptimize(h.o1[0][0]);
    }
    state.counters["allocs"] = allocs.since();
}

void BM_SplitterEqFrame(benchmark::State& state)
{
    runFrames(state, false);
}

void BM_SplitterEqFrameDeEsser(benchmark::State& state)
{
    runFrames(state, true);
}

// The same frame as plain loops: the peer.
struct Peer
{
    explicit Peer(const SplitterEqSize& s) : z(s)
    {
        for (int t : z.talkers)
            T += t;
        for (int l : z.listeners)
            Lis += l;
        x.assign(T, std::vector<std::complex<float>>(z.K, {0.5f, -0.25f}));
        fseq = x;
        att = x;
        lis.assign(Lis, std::vector<std::complex<float>>(z.K));
        gains.assign(Lis * z.iSlots, std::vector<float>(z.K, 0.9f));
        lsp.assign(z.L, std::vector<std::complex<float>>(z.K));
        eq.assign(z.L, std::vector<float>(z.K, 1.1f));
        ring.assign(2, lsp);
        phase.assign(z.L, std::vector<std::complex<float>>(z.K, std::polar(1.0f, 0.3f)));
        out = lsp;
        uncorr = lsp;
        factors.assign(T, 1.0f);
        attDb.assign(T, 0.0f);
    }
    void frame()
    {
        for (int t = 0; t < T; ++t)
            fseq[t] = x[t];
        for (int t = 0; t < T; ++t)
        {
            const float goal = t % 2 ? 6.0f : 0.0f;
            attDb[t] += goal > attDb[t] ? 0.096f : -0.096f;
            factors[t] = std::pow(10.0f, attDb[t] / -20.0f);
        }
        for (auto& row : lis)
            std::fill(row.begin(), row.end(), std::complex<float>());
        for (auto& row : lsp)
            std::fill(row.begin(), row.end(), std::complex<float>());
        for (int t = 0; t < T; ++t)
        {
            for (int k = 0; k < z.K; ++k)
                att[t][k] = fseq[t][k] * factors[t];
            for (int l = 0; l < Lis; ++l)
                for (int k = 0; k < z.K; ++k)
                    lis[l][k] += att[t][k];
        }
        int slot = 0;
        for (int l = 0; l < Lis; ++l)
            for (int s = 0; s < z.iSlots; ++s, ++slot)
                for (int k = 0; k < z.K; ++k)
                    lsp[slot % z.L][k] += lis[l][k] * gains[slot][k];
        for (int i = 0; i < z.L; ++i)
            for (int k = 0; k < z.K; ++k)
                lsp[i][k] *= eq[i][k];
        ring[iRing] = lsp;
        const int iOld = 1 - iRing;
        for (int i = 0; i < z.L; ++i)
            for (int k = 0; k < z.K; ++k)
                lsp[i][k] = ring[iOld][i][k] * phase[i][k];
        iRing = iOld;
        for (int i = 0; i < z.L; ++i)
        {
            out[i] = lsp[i];
            std::fill(uncorr[i].begin(), uncorr[i].end(), std::complex<float>());
        }
    }
    SplitterEqSize z;
    int T = 0, Lis = 0, iRing = 0;
    std::vector<std::vector<std::complex<float>>> x, fseq, att, lis, lsp, out, uncorr, phase;
    std::vector<std::vector<std::vector<std::complex<float>>>> ring;
    std::vector<std::vector<float>> gains, eq;
    std::vector<float> factors, attDb;
};

void BM_SplitterEqPlainLoopsPeer(benchmark::State& state)
{
    Peer p(kSizes[state.range(0)]);
    p.frame();
    for (auto _ : state)
    {
        p.frame();
        benchmark::DoNotOptimize(p.out[0][0]);
    }
}

}  // namespace

BENCHMARK(BM_SplitterEqFrame)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqPlainLoopsPeer)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqFrameDeEsser)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqFrame)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqPlainLoopsPeer)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqFrameDeEsser)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqFrame)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqPlainLoopsPeer)->Arg(2)->Unit(benchmark::kMicrosecond);
