// One frame of the whole ICC splitter and equaliser with every sub-module
// created and switched on: frequency-shift equaliser combination (automatic
// equaliser control and equaliser-based shift), NDGC with its music part,
// adaptive splitter with loss control, magnitude and phase equaliser,
// de-esser and decorrelation.  Sizes (16 kHz, R 64):
//   (a) K 129, one row of 2 talkers and 2 listeners, 4 loudspeakers;
//       decorrelation with the basic shift and the mixer; NDGC 1 band,
//       1 mel band, 2 points
//   (b) K 257, two rows of 3 talkers and 2 listeners, 8 loudspeakers (2 per
//       seat); decorrelation with every branch (extended shift, nonlinear
//       copy, perceptual-entropy noise, VAD-controlled mixer); NDGC 3 bands,
//       8 mel bands, 5 points
// Every talker is heard by every listener seat (the splitter's worst case).
// Targets: (a) < 20 us, (b) < 60 us per frame.  Counters: "allocs" counts
// heap allocations and memory-manager blocks made during the timed frames (0
// expected); "<key> us" is the mean time per frame of each profiler node
// over the timed frames (the module and its sub-modules, nested).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include <stdio.h>
#include <sys/stat.h>

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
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
    int iSlots;
    const char* pcExtra;  // sub-module settings of the size
};
const Size kSizes[] = {
    {129, {2}, {2}, 4, 1,
     "NDGCNumAccumulationBands = 1\nNDGCNumMelBands = 1\nNDGCNumMappingPoints = 2\n"},
    {257, {3, 3}, {2, 2}, 8, 2,
     "NDGCNumAccumulationBands = 3\nNDGCNumMelBands = 8\nNDGCNumMappingPoints = 5\n"
     "EnabledDecorrelationFrequencyShiftExtended = 1\nEnabledDecorrelationNonlinearProcessing = 1\n"
     "EnabledDecorrelationNoiseGenerator = 1\nEnabledDecorrelationNoiseEstVad = 1\n"
     "DecorrelationNoiseGenMaskingType = 3\nDecorrelationMixType = 4\n"},
};

std::string configFolder()
{
    static std::string s;
    if (s.empty())
    {
        char tmpl[] = "/tmp/tovix_bench_splittereq_frame_XXXXXX";
        s = std::string(mkdtemp(tmpl)) + "/";
    }
    return s;
}

std::string iniText(const Size& z)
{
    std::string s = "EnabledFreqshiftEqComb = 1\nEnabledNoiseDepGainControl = 1\nEnabledSplitter = 1\n"
                    "EnabledFreqEqualizer = 1\nEnabledDeEsserFd = 1\nEnabledDecorrelation = 1\n"
                    "EnabledMagnitudeEq = 1\nEnabledPhaseEq = 1\nNDGCbEnabledMDGC = 1\nEnabledLossControl = 1\n";
    s += z.pcExtra;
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

unsigned g_u = 3;
float uniform()
{
    g_u = g_u * 1664525u + 1013904223u;
    return float(g_u >> 8) / 16777216.0f;
}

struct Harness
{
    explicit Harness(const Size& s) : z(s)
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);  // flush denormals, as the processing thread does
        TovixAlgCoreResmanSetDefaults();
        static char folder[TOVIX_CONFIG_TEXT_SIZE];
        snprintf(folder, sizeof folder, "%s", configFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = folder;
        mkdir((configFolder() + "parameters").c_str(), 0700);
        std::string mag, phase;
        for (int i = 0; i < z.L; ++i)
            for (int k = 0; k < z.K; ++k)
            {
                const std::string key = "Loudspeaker" + std::to_string(i) + "Subband" + std::to_string(k);
                mag += key + " = 0.8\n";
                phase += key + " = 2.5\n";
            }
        writeFile(configFolder() + "parameters/frequency_domain_eq_mag.par", mag);
        writeFile(configFolder() + "parameters/frequency_domain_eq_phase.par", phase);
        writeFile(configFolder() + "speechenh_icc.ini", iniText(z));
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 16000.0f);
        const int R = static_cast<int>(z.talkers.size());
        ps = TovixAlgCoreSpeechenhIccSplitterEqInit(psConfig, psRoot, psProfiler, 64, 16000.0f, 2 * (z.K - 1), z.K, 2,
                                                    z.L, R, z.talkers.data(), z.listeners.data(), 1);
        TovixAlgCoreConfigFree(psConfig);
        if (ps == nullptr || ps->psFseqcomb == nullptr || ps->psNdgc == nullptr || ps->psSplitter == nullptr ||
            ps->psFreqEq == nullptr || ps->psDeEsserFd == nullptr || ps->psDecorr == nullptr)
            abort();
        TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(ps->psDecorr, 1);
        for (int r = 0; r < R; ++r)
        {
            x.emplace_back(z.talkers[r], std::vector<tTovixAlgCoreComplex>(z.K));
            v.emplace_back(z.talkers[r], r == 0 ? 1 : 0);
            for (auto& row : x.back())
                for (auto& c : row)
                    c = tTovixAlgCoreComplex{2.0f * uniform() - 1.0f, 2.0f * uniform() - 1.0f};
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
        for (int k = 0; k < z.K; k += 7)
            noise[k] = 1;
        mic.assign(2, std::vector<float>(z.K));
        for (auto& m : mic)
            for (auto& f : m)
                f = 0.01f + 0.1f * uniform();
        mt = {mic[0].data(), mic[1].data()};
        ref.assign(z.K, tTovixAlgCoreComplex{0.0f, 0.0f});
        for (auto& c : ref)
            c = tTovixAlgCoreComplex{0.1f * uniform(), 0.1f * uniform()};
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
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    void frame()
    {
        TovixAlgCoreSpeechenhIccSplitterEqProcess(ps, mt.data(), vt.data(), noise.data(), xt.data(), rt.data(),
                                                  p1.data(), p2.data());
    }
    Size z;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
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

// Total time and call count of every profiler node, by its key path.
struct NodeTimes
{
    std::vector<const tTovixAlgCoreProfiler*> nodes;
    std::vector<double> total;
    std::vector<int> calls;
};
NodeTimes nodeTimes(const tTovixAlgCoreProfiler* psFirst)
{
    NodeTimes t;
    for (const tTovixAlgCoreProfiler* p = psFirst; p != nullptr; p = TovixAlgCoreProfilerGetNext(p))
    {
        t.nodes.push_back(p);
        t.total.push_back(p->fTotalTime);
        t.calls.push_back(p->iCallCount);
    }
    return t;
}

void BM_SplitterEqWholeFrame(benchmark::State& state)
{
    Harness h(kSizes[state.range(0)]);
    for (int i = 0; i < 20; ++i)
        h.frame();
    const NodeTimes before = nodeTimes(h.ps->psProfiler);
    const long iNews = g_news.load();
    const int iBlocks = TovixAlgCoreMemmanGetBlockCount();
    for (auto _ : state)
    {
        h.frame();
        benchmark::DoNotOptimize(h.o1[0][0]);
    }
    state.counters["allocs"] = double(g_news.load() - iNews + (TovixAlgCoreMemmanGetBlockCount() - iBlocks));
    const NodeTimes after = nodeTimes(h.ps->psProfiler);
    const double dFrames = double(state.iterations());
    for (size_t i = 0; i < after.nodes.size() && i < before.nodes.size(); ++i)
    {
        const tTovixAlgCoreProfiler* p = after.nodes[i];
        if (after.calls[i] == before.calls[i] || p->iDepth < h.ps->psProfiler->iDepth)
            continue;
        std::string name(size_t(p->iDepth - h.ps->psProfiler->iDepth), '.');
        name += TovixAlgCoreProfilerGetName(p);
        state.counters[name + " us"] = (after.total[i] - before.total[i]) / dFrames;
    }
}
}  // namespace

BENCHMARK(BM_SplitterEqWholeFrame)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitterEqWholeFrame)->Arg(1)->Unit(benchmark::kMicrosecond);
