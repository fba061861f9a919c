// Generalised sidelobe canceller of one seat, beside a plain complex
// multiply-accumulate loop of the same size.
//
//   BM_GscStages
//       one frame of the adaptive blocking matrix and the interference
//       canceller, both adapting: type 3, U = 3 outputs and signals, N = 5
//       frames, K = 129 subbands.  Counter us_per_frame.
//   BM_ComplexMacPeer
//       the arithmetic the two stages cannot avoid: per stage and signal a
//       filter (N K conjugate MACs) and an update (N K MACs) on the same
//       arrays, written as plain loops.  Counter us_per_frame.
// Both run alternately in one run on a ring of 16 frames of noise.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"

namespace
{

// The peer reads kN consecutive ring frames modulo kRing, so kRing must stay at least kN for those
// frames to be distinct.
const int kK = 129, kU = 3, kN = 5, kRing = 16;

// X holds one spectrum per frame and Y holds kU of them. The fixed seed gives both benchmarks
// identical data.
struct Input
{
    Input() : X(kRing, std::vector<tTovixAlgCoreComplex>(kK)), Y(kRing, std::vector<std::vector<tTovixAlgCoreComplex>>(
                                                                             kU, std::vector<tTovixAlgCoreComplex>(kK)))
    {
        std::mt19937 rng(3u);
        std::normal_distribution<float> g(0.0f, 1.0f);
        for (int f = 0; f < kRing; ++f)
            for (int k = 0; k < kK; ++k)
            {
                // Braced initialisers evaluate left to right, so the real part is always drawn
                // before the imaginary part and the sequence is reproducible.
                X[f][k] = {g(rng), g(rng)};
                for (int b = 0; b < kU; ++b)
                    Y[f][b][k] = {g(rng), g(rng)};
            }
    }
    std::vector<std::vector<tTovixAlgCoreComplex>> X;
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> Y;
};

// Both stages are created once, outside the timed loop, so the same two instances run through all
// iterations and setup is not measured.
void BM_GscStages(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    const T_INT U = kU;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* psB = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockInit(
        nullptr, psRoot, nullptr, 256, kK, 16000.0f, 64, &U, U - 1, 3, 0, 0);
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* psI = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcInit(
        nullptr, psRoot, nullptr, 256, kK, 16000.0f, 64, &U, U - 1, 3, 0, 0);
    Input in;
    // yRows is repointed every frame, while eRows stays valid throughout because E is never
    // resized.
    std::vector<tTovixAlgCoreComplex*> yRows(kU), eRows(kU);
    std::vector<std::vector<tTovixAlgCoreComplex>> E(kU, std::vector<tTovixAlgCoreComplex>(kK));
    for (int b = 0; b < kU; ++b)
        eRows[b] = E[b].data();
    std::vector<tTovixAlgCoreComplex> out(kK), res(kK);
    std::vector<T_BOOL> longFlags(kU + 1, 0), sbb(kK, 1);
    int f = 0;
    for (auto _ : state)
    {
        // Only kU pointers change per frame; no samples are copied inside the timed loop.
        for (int b = 0; b < kU; ++b)
            yRows[b] = in.Y[f][b].data();
        // Must precede the canceller, which takes the same eRows: nothing else in the loop fills
        // E.
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(psB, 1, longFlags.data(), yRows.data(),
                                                                        in.X[f].data(), eRows.data());
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcProcess(psI, 1, longFlags.data(), in.X[f].data(),
                                                                  eRows.data(), out.data(), res.data(), sbb.data());
        benchmark::DoNotOptimize(out.data());
        f = (f + 1) % kRing;
    }
    // kIsRate divides by the elapsed seconds and kInvert takes the reciprocal. For 1000 iterations
    // in 0.05 s: 0.001 / 0.05 = 0.02, inverted to 50 us per frame.
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Both stages were built on psRoot, so they are released before it.
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(psI);
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(psB);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_ComplexMacPeer(benchmark::State& state)
{
    Input in;
    // One row per stage, signal and frame lag, indexed s * kN + j: s = 4, j = 2 is row 22 of 30.
    std::vector<std::vector<tTovixAlgCoreComplex>> W(2 * kU * kN, std::vector<tTovixAlgCoreComplex>(kK));
    std::vector<tTovixAlgCoreComplex> acc(kK), u(kK);
    int f = 0;
    for (auto _ : state)
    {
        // s = 0..2 stands for the first stage and 3..5 for the second; s % kU makes both read the
        // same signals.
        for (int s = 0; s < 2 * kU; ++s)
        {
            for (int k = 0; k < kK; ++k)
                acc[k] = {0.0f, 0.0f};
            for (int j = 0; j < kN; ++j)
            {
                // The index wraps: f = 14 reads frames 14, 15, 0, 1 and 2.
                const tTovixAlgCoreComplex* x = in.Y[(f + j) % kRing][s % kU].data();
                tTovixAlgCoreComplex* w = W[s * kN + j].data();
                for (int k = 0; k < kK; ++k)
                {
                    // Accumulates x * conj(w).
                    acc[k].re += x[k].re * w[k].re + x[k].im * w[k].im;
                    acc[k].im += x[k].im * w[k].re - x[k].re * w[k].im;
                }
            }
            // u is the scaled conjugate of acc, computed once per subband so that the update costs
            // one MAC per weight.
            for (int k = 0; k < kK; ++k)
                u[k] = {1e-3f * acc[k].re, -1e-3f * acc[k].im};
            // A separate pass, because acc is complete only after all kN frames are summed.
            for (int j = 0; j < kN; ++j)
            {
                const tTovixAlgCoreComplex* x = in.Y[(f + j) % kRing][s % kU].data();
                tTovixAlgCoreComplex* w = W[s * kN + j].data();
                for (int k = 0; k < kK; ++k)
                {
                    w[k].re += x[k].re * u[k].re - x[k].im * u[k].im;
                    w[k].im += x[k].re * u[k].im + x[k].im * u[k].re;
                }
            }
        }
        benchmark::DoNotOptimize(W[0].data());
        f = (f + 1) % kRing;
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Registered twice in alternation, so slow drift of the machine's speed shows up in both
// benchmarks.
BENCHMARK(BM_GscStages);
BENCHMARK(BM_ComplexMacPeer);
BENCHMARK(BM_GscStages);
BENCHMARK(BM_ComplexMacPeer);
