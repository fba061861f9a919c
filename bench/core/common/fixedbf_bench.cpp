// Fixed beamformer, one frame of delay-and-sum: one array of M microphones
// (4 and 8), 3 beams, K = 257 bins.  Counter ns_per_beam_mic_bin (one
// steering product and one weighted accumulation).  Run with
// --benchmark_enable_random_interleaving=true and repetitions so that the
// contenders alternate.
//   BM_FixedbfFrame/ours/<M>        the module on the best instruction set
//   BM_FixedbfFrame/ours_plain/<M>  the module limited to the vector
//                                   layer's plain loops
//   BM_FixedbfFrame/plain_loop/<M>  Y_b[k] = sum_m w_m[k] D_bm[k] X_m[k] as
//                                   one fused loop over contiguous (re, im)
//                                   pairs, vectoriser on, built for the set
//                                   the module runs (x86-64-v3 for AVX2)
//   BM_FixedbfFrameAlternating/<M>  ours (best set) and plain_loop on the
//                                   same spectra in turns within one loop
//                                   (bench/alternating_turns.h): counters
//                                   ratio_plain_loop (ours / peer) and
//                                   ns_ours, ns_plain_loop per frame.  The
//                                   peer keeps no steered spectra; the
//                                   module also stores them (its scratch
//                                   table) on the way.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/common/fixedbf.h"
#include "core/runtime/message_list.h"
#include "../../alternating_turns.h"
#include "../../isa_peer.h"

namespace
{

typedef tTovixAlgCoreComplex Cx;

const int kBins = 257;
const int kBeams = 3;

std::vector<float> noise(size_t n, unsigned uSeed)
{
    std::mt19937 gen(uSeed);
    std::normal_distribution<float> g(0.0f, 0.7f);
    std::vector<float> v(n);
    for (float& f : v)
        f = g(gen);
    return v;
}

void perBeamMicBin(benchmark::State& state, int M)
{
    state.counters["ns_per_beam_mic_bin"] = benchmark::Counter(double(state.iterations()) * kBeams * M * kBins,
                                                               benchmark::Counter::kIsRate |
                                                                   benchmark::Counter::kInvert);
}

// The module on one array of M microphones and its per-array row tables.
struct ModuleFrame
{
    explicit ModuleFrame(int M)
        : x(noise(size_t(M) * kBins * 2, 3)), y(size_t(kBeams) * kBins * 2)
    {
        const T_INT piSensors[] = {M};
        const T_INT piBeams[] = {kBeams};
        ps = TovixAlgCoreCommonFixedbfInit(nullptr, nullptr, nullptr, "", 128, 16000.0f, 343.0f, kBins, 512, M, 1,
                                           piSensors, kBeams, piBeams);
        for (int m = 0; m < M; ++m)
            mics.push_back(reinterpret_cast<Cx*>(x.data()) + size_t(m) * kBins);
        for (int b = 0; b < kBeams; ++b)
            beams.push_back(reinterpret_cast<Cx*>(y.data()) + size_t(b) * kBins);
        ppcIn = mics.data();
        ppcOut = beams.data();
    }
    ~ModuleFrame() { TovixAlgCoreCommonFixedbfFree(ps); }
    void run() { TovixAlgCoreCommonFixedbfProcess(ps, &ppcIn, &ppcOut); }
    tTovixAlgCoreCommonFixedbf* ps = nullptr;
    std::vector<float> x, y;
    std::vector<Cx*> mics, beams;
    Cx** ppcIn = nullptr;
    Cx** ppcOut = nullptr;
};

// Y_b[k] = sum_m w_m[k] D_bm[k] X_m[k] as one fused loop, built for the set
// the module's kernels run (bench/isa_peer.h).
TOVIX_BENCH_PEER_BODY void plainFrameBody(int M, int iBeams, int K, const float* __restrict x,
                                          const float* __restrict d, const float* __restrict w, float* __restrict y)
{
    for (int b = 0; b < iBeams; ++b)
    {
        float* __restrict yb = y + size_t(b) * K * 2;
        for (int k = 0; k < 2 * K; ++k)
            yb[k] = 0.0f;
        for (int m = 0; m < M; ++m)
        {
            const float* __restrict xm = x + size_t(m) * K * 2;
            const float* __restrict dm = d + (size_t(b) * M + m) * K * 2;
            const float* __restrict wm = w + size_t(m) * K;
            for (int k = 0; k < K; ++k)
            {
                const float re = xm[2 * k] * dm[2 * k] - xm[2 * k + 1] * dm[2 * k + 1];
                const float im = xm[2 * k] * dm[2 * k + 1] + xm[2 * k + 1] * dm[2 * k];
                yb[2 * k] += wm[k] * re;
                yb[2 * k + 1] += wm[k] * im;
            }
        }
    }
}

TOVIX_BENCH_PEER void plainFrameLoop(int M, int iBeams, int K, const float* x, const float* d, const float* w,
                                     float* y)
{
    plainFrameBody(M, iBeams, K, x, d, w, y);
}

#if defined(TOVIX_BENCH_HAVE_PEER_V3)
TOVIX_BENCH_PEER_V3 void plainFrameLoopV3(int M, int iBeams, int K, const float* x, const float* d, const float* w,
                                          float* y)
{
    plainFrameBody(M, iBeams, K, x, d, w, y);
}
#endif

// Steering factors and weights of the same sizes as the module's (their
// values do not change the cost).
struct PlainFrame
{
    explicit PlainFrame(int iMics)
        : M(iMics), x(noise(size_t(M) * kBins * 2, 3)), d(noise(size_t(kBeams) * M * kBins * 2, 5)),
          w(size_t(M) * kBins, 1.0f / float(M)), y(size_t(kBeams) * kBins * 2)
    {
    }
    void run()
    {
#if defined(TOVIX_BENCH_HAVE_PEER_V3)
        if (bench_peer::usePeerV3())
            return plainFrameLoopV3(M, kBeams, kBins, x.data(), d.data(), w.data(), y.data());
#endif
        plainFrameLoop(M, kBeams, kBins, x.data(), d.data(), w.data(), y.data());
    }
    int M;
    std::vector<float> x, d, w, y;
};

void moduleFrame(benchmark::State& state, int iIsa, int M)
{
    if (TovixPalLimitIsa(iIsa) != iIsa)
    {
        state.SkipWithError("instruction set not available");
        return;
    }
    {
        ModuleFrame f(M);
        for (auto _ : state)
        {
            f.run();
            benchmark::ClobberMemory();
        }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    perBeamMicBin(state, M);
}

void plainFrame(benchmark::State& state, int M)
{
    PlainFrame f(M);
    for (auto _ : state)
    {
        f.run();
        benchmark::ClobberMemory();
    }
    perBeamMicBin(state, M);
}

void frameAlternating(benchmark::State& state, int M)
{
    ModuleFrame ours(M);
    PlainFrame plain(M);
    const char* const apcName[] = {"ours", "plain_loop"};
    // About 100 us per turn.
    bench_turns::timeInTurns(state, apcName, 2, 32 / M * 4, [&](int iWho, int iCalls) {
        for (int i = 0; i < iCalls; ++i)
        {
            if (iWho == 0)
                ours.run();
            else
                plain.run();
            benchmark::ClobberMemory();
        }
    });
}

bool registerAll()
{
    tovixMessageList().setEcho(false);
    for (int M : {4, 8})
    {
        const std::string size = "/" + std::to_string(M);
        benchmark::RegisterBenchmark(("BM_FixedbfFrame/ours" + size).c_str(), moduleFrame, int(TOVIX_PAL_ISA_AVX2),
                                     M);
        benchmark::RegisterBenchmark(("BM_FixedbfFrame/ours_plain" + size).c_str(), moduleFrame,
                                     int(TOVIX_PAL_ISA_PLAIN), M);
        benchmark::RegisterBenchmark(("BM_FixedbfFrame/plain_loop" + size).c_str(), plainFrame, M);
        benchmark::RegisterBenchmark(("BM_FixedbfFrameAlternating" + size).c_str(), frameAlternating, M)
            ->UseManualTime();
    }
    return true;
}

const bool g_bRegistered = registerAll();

}  // namespace
