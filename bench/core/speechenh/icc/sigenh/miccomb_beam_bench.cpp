// Delay compensation of one seat beside a phasor recursion.
//
//   BM_DelayCompensation
//       one frame of the delay compensation: M = 3 microphones, K = 129,
//       delays 0, -1.3 and 2.6 samples (its phase terms by a recursion over
//       the bins in double precision).  Counter us_per_frame.
//   BM_PhasorRecursion
//       the same recursion and multiplication as plain loops on the same
//       spectra.  Counters us_per_frame and max_dev (largest deviation of
//       its terms from the direct form in float, a sine and cosine per bin;
//       the recursion may replace it while below 1e-5).
//   BM_SineCosine
//       the direct form: a float sine and cosine per bin and microphone,
//       then the same multiplication.  Counter us_per_frame.
// Both run alternately in one run on a ring of 16 frames of noise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "sigenh_bench_support.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"

namespace
{

const int kN = 256, kK = 129, kM = 3;
const float kDelays[kM] = {0.0f, -1.3f, 2.6f};

void BM_DelayCompensation(benchmark::State& state)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    std::vector<T_BOOL> used(kM, 1);
    T_BOOL* pUsed = used.data();
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayInit(
        nullptr, psRoot, nullptr, kN, kK, 16000.0f, 64, kM, 0, 0, &pUsed);
    SigenhSpectraRing in(kM, kK);
    // Row 0 holds the delays of microphones 1 and 2 against 0, row 1 that of
    // 2 against 1.
    std::vector<T_FLOAT> d0 = {kDelays[1], kDelays[2]}, d1 = {kDelays[2] - kDelays[1]};
    std::vector<T_FLOAT*> dRows = {d0.data(), d1.data()};
    std::vector<std::vector<tTovixAlgCoreComplex>> out(kM, std::vector<tTovixAlgCoreComplex>(kK));
    std::vector<tTovixAlgCoreComplex*> rows(kM), outRows(kM);
    for (int m = 0; m < kM; ++m)
        outRows[m] = out[m].data();
    int f = 0;
    for (auto _ : state)
    {
        for (int m = 0; m < kM; ++m)
            rows[m] = in.X[f][m].data();
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayProcess(ps, rows.data(), dRows.data(), outRows.data());
        benchmark::DoNotOptimize(out[0].data());
        f = (f + 1) % SigenhSpectraRing::kRing;
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void BM_PhasorRecursion(benchmark::State& state)
{
    SigenhSpectraRing in(kM, kK);
    std::vector<std::vector<tTovixAlgCoreComplex>> out(kM, std::vector<tTovixAlgCoreComplex>(kK));
    std::vector<tTovixAlgCoreComplex> term(kK);
    double dDev = 0.0;
    int f = 0;
    for (auto _ : state)
    {
        for (int m = 0; m < kM; ++m)
        {
            const double a = -2.0 * M_PI * kDelays[m] / kN;
            const double wr = std::cos(a), wi = std::sin(a);
            double zr = 1.0, zi = 0.0;
            for (int k = 0; k < kK; ++k)
            {
                term[k] = {float(zr), float(zi)};
                const double t = zr * wr - zi * wi;
                zi = zr * wi + zi * wr;
                zr = t;
            }
            const tTovixAlgCoreComplex* x = in.X[f][m].data();
            tTovixAlgCoreComplex* y = out[m].data();
            for (int k = 0; k < kK; ++k)
                y[k] = {x[k].re * term[k].re - x[k].im * term[k].im, x[k].re * term[k].im + x[k].im * term[k].re};
            if (f == 0)
                for (int k = 0; k < kK; ++k)
                {
                    const float fArg = kDelays[m] * float(-2.0 * M_PI / kN * k);
                    dDev = std::max(dDev, std::fabs(double(term[k].re) - std::cos(fArg)));
                    dDev = std::max(dDev, std::fabs(double(term[k].im) - std::sin(fArg)));
                }
        }
        benchmark::DoNotOptimize(out[0].data());
        f = (f + 1) % SigenhSpectraRing::kRing;
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["max_dev"] = dDev;
}

void BM_SineCosine(benchmark::State& state)
{
    SigenhSpectraRing in(kM, kK);
    std::vector<std::vector<tTovixAlgCoreComplex>> out(kM, std::vector<tTovixAlgCoreComplex>(kK));
    std::vector<tTovixAlgCoreComplex> term(kK);
    std::vector<float> arg(kK);
    for (int k = 0; k < kK; ++k)
        arg[k] = float(-2.0 * M_PI / kN * k);
    int f = 0;
    for (auto _ : state)
    {
        for (int m = 0; m < kM; ++m)
        {
            for (int k = 0; k < kK; ++k)
            {
                const float a = kDelays[m] * arg[k];
                term[k] = {std::cos(a), std::sin(a)};
            }
            const tTovixAlgCoreComplex* x = in.X[f][m].data();
            tTovixAlgCoreComplex* y = out[m].data();
            for (int k = 0; k < kK; ++k)
                y[k] = {x[k].re * term[k].re - x[k].im * term[k].im, x[k].re * term[k].im + x[k].im * term[k].re};
        }
        benchmark::DoNotOptimize(out[0].data());
        f = (f + 1) % SigenhSpectraRing::kRing;
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_DelayCompensation);
BENCHMARK(BM_PhasorRecursion);
BENCHMARK(BM_SineCosine);
BENCHMARK(BM_DelayCompensation);
BENCHMARK(BM_PhasorRecursion);
BENCHMARK(BM_SineCosine);
