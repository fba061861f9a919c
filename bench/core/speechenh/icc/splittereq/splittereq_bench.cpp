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

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/splittereq/splittereq.h"

namespace
{
std::atomic<long> g_news(0);
}

void* operator new(std::size_t n)
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

struct Size
{
    int K;
    std::vector<T_INT> talkers;
    std::vector<T_INT> listeners;
    int L;
    int iSlots;  // loudspeakers per listener seat
};
const Size kSizes[] = {{129, {2}, {2}, 4, 1}, {257, {3, 3}, {2, 2}, 8, 2}, {129, {3, 3}, {2, 2}, 8, 2}};

std::string configFolder()
{
    static std::string s;
    if (s.empty())
    {
        char tmpl[] = "/tmp/tovix_bench_splittereq_XXXXXX";
        s = std::string(mkdtemp(tmpl)) + "/";
    }
    return s;
}

// The ICC configuration of one size: every stage of this path on, each
// listener seat on its own loudspeakers, every talker heard by every
// listener seat (the splitter's worst case).
std::string iniText(const Size& z, bool bDeEsser)
{
    std::string s = "EnabledPhaseEq = 1\nEnabledDecorrelation = 1\n";
    s += bDeEsser ? "EnabledDeEsserFd = 1\n" : "";
    int iLsp = 0, iSeats = 0;
    for (size_t r = 0; r < z.listeners.size(); ++r)
        for (int p = 0; p < z.listeners[r]; ++p, ++iSeats)
        {
            const std::string seat = "ListenerRow" + std::to_string(r) + "Pos" + std::to_string(p);
            s += seat + "NumLoudspeakers = " + std::to_string(z.iSlots) + "\n";
            for (int k = 0; k < z.iSlots; ++k)
                s += seat + "Loudspeaker" + std::to_string(k) + " = " + std::to_string(iLsp++ % z.L) + "\n";
        }
    for (size_t r = 0; r < z.talkers.size(); ++r)
        for (int t = 0; t < z.talkers[r]; ++t)
        {
            const std::string seat = "TalkerRow" + std::to_string(r) + "Pos" + std::to_string(t);
            s += seat + "NumListeners = " + std::to_string(iSeats) + "\n";
            int l = 0;
            for (size_t lr = 0; lr < z.listeners.size(); ++lr)
                for (int lp = 0; lp < z.listeners[lr]; ++lp, ++l)
                {
                    s += seat + "Listener" + std::to_string(l) + "Row = " + std::to_string(lr) + "\n";
                    s += seat + "Listener" + std::to_string(l) + "Pos = " + std::to_string(lp) + "\n";
                }
        }
    return s;
}

void writeFile(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        abort();
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

struct Harness
{
    Harness(const Size& s, bool bDeEsser) : z(s)
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);
        TovixAlgCoreResmanSetDefaults();
        static char folder[TOVIX_CONFIG_TEXT_SIZE];
        snprintf(folder, sizeof folder, "%s", configFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = folder;
        mkdir((configFolder() + "parameters").c_str(), 0700);
        std::string phase;
        for (int i = 0; i < z.L; ++i)
            for (int k = 0; k < z.K; ++k)
                phase += "Loudspeaker" + std::to_string(i) + "Subband" + std::to_string(k) + " = 2.5\n";
        writeFile(configFolder() + "parameters/frequency_domain_eq_phase.par", phase);
        writeFile(configFolder() + "speechenh_icc.ini", iniText(z, bDeEsser));
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
        const int R = static_cast<int>(z.talkers.size());
        ps = TovixAlgCoreSpeechenhIccSplitterEqInit(psConfig, psRoot, nullptr, 64, 16000.0f, 2 * (z.K - 1), z.K, 2,
                                                    z.L, R, z.talkers.data(), z.listeners.data(), 1);
        TovixAlgCoreConfigFree(psConfig);
        if (ps == nullptr)
            abort();
        unsigned u = 3;
        for (int r = 0; r < R; ++r)
        {
            x.emplace_back(z.talkers[r], std::vector<tTovixAlgCoreComplex>(z.K));
            v.emplace_back(z.talkers[r], r == 0 ? 1 : 0);
            for (auto& row : x.back())
                for (auto& c : row)
                {
                    u = u * 1664525u + 1013904223u;
                    c = tTovixAlgCoreComplex{float(u >> 9) / 8388608.0f - 1.0f, float(u >> 10) / 4194304.0f - 1.0f};
                }
        }
        for (int r = 0; r < R; ++r)
        {
            xr.emplace_back();
            for (auto& row : x[r])
                xr.back().push_back(row.data());
        }
        for (int r = 0; r < R; ++r)
        {
            xt.push_back(xr[r].data());
            vt.push_back(v[r].data());
        }
        noise.assign(z.K, 0);
        mic.assign(2, std::vector<float>(z.K, 1.0f));
        mt = {mic[0].data(), mic[1].data()};
        ref.assign(z.K, tTovixAlgCoreComplex{0.0f, 0.0f});
        rt = {ref.data()};
        o1.assign(z.L, std::vector<tTovixAlgCoreComplex>(z.K));
        o2 = o1;
        for (int l = 0; l < z.L; ++l)
        {
            p1.push_back(o1[l].data());
            p2.push_back(o2[l].data());
        }
    }
    ~Harness()
    {
        TovixAlgCoreSpeechenhIccSplitterEqFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    void frame()
    {
        TovixAlgCoreSpeechenhIccSplitterEqProcess(ps, mt.data(), vt.data(), noise.data(), xt.data(), rt.data(),
                                                  p1.data(), p2.data());
    }
    Size z;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = nullptr;
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> x;
    std::vector<std::vector<tTovixAlgCoreComplex*>> xr;
    std::vector<tTovixAlgCoreComplex**> xt;
    std::vector<std::vector<T_BOOL>> v;
    std::vector<T_BOOL*> vt;
    std::vector<T_BOOL> noise;
    std::vector<std::vector<float>> mic;
    std::vector<float*> mt;
    std::vector<tTovixAlgCoreComplex> ref;
    std::vector<tTovixAlgCoreComplex*> rt;
    std::vector<std::vector<tTovixAlgCoreComplex>> o1, o2;
    std::vector<tTovixAlgCoreComplex*> p1, p2;
};

void runFrames(benchmark::State& state, bool bDeEsser)
{
    Harness h(kSizes[state.range(0)], bDeEsser);
    h.frame();
    const long iNews = g_news.load();
    const int iBlocks = TovixAlgCoreMemmanGetBlockCount();
    for (auto _ : state)
    {
        h.frame();
        benchmark::DoNotOptimize(h.o1[0][0]);
    }
    state.counters["allocs"] = double(g_news.load() - iNews + (TovixAlgCoreMemmanGetBlockCount() - iBlocks));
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
    explicit Peer(const Size& s) : z(s)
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
    Size z;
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
