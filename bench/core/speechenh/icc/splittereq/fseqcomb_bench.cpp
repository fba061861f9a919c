// One frame of the frequency-shift equaliser combination (automatic
// equaliser control, then the shifted fill-in) for two rows of three talkers
// at K = 257 (16 kHz, FFT 512, frame shift 64), on three inputs:
//   Flat  - no peak, no notch: the four passes over K per talker;
//   Peak  - one strong peak: one notch per talker;
//   Comb  - a peak in every other subband, the worst case of the notch loops
//           (K/2 peaks, each notch 2W + 1 wide).  Target below 15 us.
// Next to it a peer written as plain loops over std::complex doing the
// floor of the same work (magnitude, two smoothers, gain, product), so the
// ratio shows what the detection and the notch loops add.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>
#include <xmmintrin.h>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/splittereq/fseqcomb.h"

namespace
{
const int kK = 257;

enum Input
{
    kFlat,
    kPeak,
    kComb
};

double magnitudeAt(Input e, int k)
{
    switch (e)
    {
    case kFlat:
        return 0.1;
    case kPeak:
        return k == 100 ? 5.0 : 0.01;
    default:
        return (k % 2) == 1 ? 5.0 : 0.01;
    }
}

struct Harness
{
    explicit Harness(Input e)
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
        ps = TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(nullptr, psRoot, nullptr, 2, talkers, 512, kK, 16000.0f,
                                                            64);
        if (ps == nullptr)
            abort();
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 3; ++s)
            {
                in[r][s].resize(kK);
                out[r][s].resize(kK);
                for (int k = 0; k < kK; ++k)
                {
                    const double ph = 0.37 * k + s;
                    in[r][s][size_t(k)] = {float(magnitudeAt(e, k) * std::cos(ph)),
                                           float(magnitudeAt(e, k) * std::sin(ph))};
                }
                inRows[r][s] = in[r][s].data();
                outRows[r][s] = out[r][s].data();
            }
        inTable[0] = inRows[0];
        inTable[1] = inRows[1];
        outTable[0] = outRows[0];
        outTable[1] = outRows[1];
        // Settle the smoothers and notches.
        for (int n = 0; n < 200; ++n)
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(ps, inTable, outTable);
    }
    ~Harness()
    {
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps = nullptr;
    T_INT talkers[2] = {3, 3};
    std::vector<tTovixAlgCoreComplex> in[2][3], out[2][3];
    tTovixAlgCoreComplex* inRows[2][3] = {};
    tTovixAlgCoreComplex* outRows[2][3] = {};
    tTovixAlgCoreComplex** inTable[2] = {};
    tTovixAlgCoreComplex** outTable[2] = {};
};

void BM_Fseqcomb(benchmark::State& state)
{
    Harness h(static_cast<Input>(state.range(0)));
    for (auto _ : state)
    {
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(h.ps, h.inTable, h.outTable);
        benchmark::ClobberMemory();
    }
    int iPeaks = 0;
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < kK; ++k)
                iPeaks += h.ps->pppbPeakDec[r][s][k] != 0;
    state.counters["peaks"] = iPeaks;
}
BENCHMARK(BM_Fseqcomb)->Arg(kFlat)->Arg(kPeak)->Arg(kComb)->ArgNames({"input"})->Unit(benchmark::kMicrosecond);

// Peer: magnitude, slow and fast smoothing, gain recovery and the product,
// for the same six talkers, as plain loops.
void BM_FseqcombPlainFloor(benchmark::State& state)
{
    const Input e = static_cast<Input>(state.range(0));
    std::vector<std::complex<float>> x[6], y[6];
    std::vector<float> ss[6], sf[6], g[6];
    for (int t = 0; t < 6; ++t)
    {
        x[t].resize(kK);
        y[t].resize(kK);
        ss[t].assign(kK, 0.01f);
        sf[t].assign(kK, 0.0f);
        g[t].assign(kK, 0.9f);
        for (int k = 0; k < kK; ++k)
            x[t][size_t(k)] = std::polar(float(magnitudeAt(e, k)), 0.37f * k + t);
    }
    for (auto _ : state)
    {
        for (int t = 0; t < 6; ++t)
            for (int k = 0; k < kK; ++k)
            {
                const float a = std::abs(x[t][size_t(k)]);
                float& s = ss[t][size_t(k)];
                s = a > s ? s + 2.8e-5f * (a - s) : s * 0.9977f;
                sf[t][size_t(k)] += 0.045f * (a - sf[t][size_t(k)]);
                g[t][size_t(k)] = 1.0f - (1.0f - g[t][size_t(k)]) * 0.99977f;
                y[t][size_t(k)] = x[t][size_t(k)] * g[t][size_t(k)];
            }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FseqcombPlainFloor)->Arg(kFlat)->Arg(kComb)->ArgNames({"input"})->Unit(benchmark::kMicrosecond);
}  // namespace
