// SNR calculation per frame (speech and noise spectra in, per-bin ratio and
// its mean out), measured in alternating turns with a plain scalar
// transcription in one run: magnitude |re| + |im| smoothed over time, over
// frequency (forward and backward) and through the rise/fall tracker, then
// the ratio where the speech is active.  Sizes: 513 bins (FFT 1024) with two
// channels and 1025 bins with four, 256-sample frames at 16 kHz.  Both
// produce the same estimates (counter max_relative_difference).  Counters:
// ns per bin and channel of each and the ratio ours / plain.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "core/common/smoothing.h"
#include "core/common/snrest.h"
#include "core/runtime/memman.h"

namespace
{

// Zero-mean Gaussian real and imaginary parts with standard deviation fScale; the fixed seed
// repeats the same spectra in each run. rows points into data, which must keep its size.
struct Spectra
{
    Spectra(int c, int s, float fScale, unsigned seed)
        : data(static_cast<size_t>(c), std::vector<tTovixAlgCoreComplex>(static_cast<size_t>(s))), rows(static_cast<size_t>(c))
    {
        std::mt19937 gen(seed);
        std::normal_distribution<float> u(0.0f, fScale);
        for (int r = 0; r < c; ++r)
        {
            for (int k = 0; k < s; ++k)
                data[static_cast<size_t>(r)][static_cast<size_t>(k)] = {u(gen), u(gen)};
            rows[static_cast<size_t>(r)] = data[static_cast<size_t>(r)].data();
        }
    }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

// The plain loops, with the module's constants.
struct Plain
{
    // time and track hold 2 * C rows of K bins, speech channels first and noise channels after
    // them. track starts at 1e-3 because a tracker that only multiplies and divides could never
    // leave zero.
    Plain(int C, int K) : time(2 * static_cast<size_t>(C) * static_cast<size_t>(K), 0.0f), freq(static_cast<size_t>(K)), track(2 * static_cast<size_t>(C) * static_cast<size_t>(K), 1e-3f),
                          snr(static_cast<size_t>(C) * static_cast<size_t>(K)), mean(static_cast<size_t>(C)), C(C), K(K) {}
    // pfT and pfI are state carried from frame to frame, while freq is scratch that each call
    // overwrites. The coefficients are read from the module, so both contenders smooth alike.
    void smooth(const tTovixAlgCoreCommonSmoothing* psSm, const tTovixAlgCoreComplex* pcX, float* pfT, float* pfI)
    {
        const float a = psSm->fBetaTime, af = psSm->fBetaFreqFixed, f = psSm->fIncdecFactor;
        for (int k = 0; k < K; ++k)
            pfT[k] += a * (std::fabs(pcX[k].re) + std::fabs(pcX[k].im) - pfT[k]);
        float* pfF = freq.data();
        pfF[0] = pfT[0];
        for (int k = 1; k < K; ++k)
            pfF[k] = (1.0f - af) * pfF[k - 1] + af * pfT[k];
        // The last bin averages its time-smoothed value with the forward result and seeds the
        // backward pass. That pass works in place: at bin k, pfF[k + 1] is final and pfF[k] still
        // holds the forward value.
        pfF[K - 1] = 0.5f * pfT[K - 1] + 0.5f * pfF[K - 1];
        for (int k = K - 2; k >= 0; --k)
            pfF[k] = (1.0f - af) * pfF[k + 1] + af * pfF[k];
        for (int k = 0; k < K; ++k)
        {
            // The tracker moves by a fixed factor whatever the distance: times f below the target,
            // divided by f at or above it. Once at 1e-10 or less it stops falling.
            if (pfI[k] < pfF[k])
                pfI[k] *= f;
            else if (pfI[k] > 1e-10f)
                pfI[k] /= f;
        }
    }
    // Noise rows follow all speech rows: with C = 2 and K = 513, noise channel 1 starts at index 3
    // * 513 = 1539.
    void frame(const tTovixAlgCoreCommonSnrestCalc* ps, tTovixAlgCoreComplex** ppcS, tTovixAlgCoreComplex** ppcN)
    {
        for (int c = 0; c < C; ++c)
        {
            float* pfS = &track[static_cast<size_t>(c) * static_cast<size_t>(K)];
            float* pfN = &track[static_cast<size_t>(C + c) * static_cast<size_t>(K)];
            smooth(ps->psSmoothing, ppcS[c], &time[static_cast<size_t>(c) * static_cast<size_t>(K)], pfS);
            smooth(ps->psSmoothing, ppcN[c], &time[static_cast<size_t>(C + c) * static_cast<size_t>(K)], pfN);
            float fSum = 0.0f;
            for (int k = 0; k < K; ++k)
            {
                // An inactive bin counts as ratio 1 and still enters the mean, which divides by
                // all K bins. The floor of 1e-10 keeps the division finite for a vanishing noise
                // estimate.
                const float r = pfS[k] > ps->fSpeechActivityThreshold ? pfS[k] / std::max(pfN[k], 1e-10f) : 1.0f;
                snr[static_cast<size_t>(c) * static_cast<size_t>(K) + static_cast<size_t>(k)] = r;
                fSum += r;
            }
            mean[static_cast<size_t>(c)] = fSum / float(K);
        }
    }
    std::vector<float> time, freq, track, snr, mean;
    int C, K;
};

void snrAlternating(benchmark::State& state)
{
    const int K = int(state.range(0));
    const int C = int(state.range(1));
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreCommonSnrestCalc* ps =
        TovixAlgCoreCommonSnrestCalcInit(psRoot, nullptr, nullptr, 256, C, 16000.0f, K, "Snrest");
    if (ps == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    // Every stage of the smoothing on: time, fixed frequency smoothing and
    // the tracker (the plain loops do the same).
    ps->psSmoothing->bFrequencyActive = 1;
    // Off because the plain loops only know the fixed coefficient; with it on, the two would no
    // longer compute the same steps.
    ps->psSmoothing->bFrequencyVariableActive = 0;
    ps->psSmoothing->bIncdecActive = 1;
    TovixAlgCoreCommonSnrestCalcReset(ps);
    // Gives both signal groups the same tracker start as Plain::track. It follows the reset so
    // that these values stand whatever the reset leaves; unequal starts would show up in
    // max_relative_difference.
    for (int g = 0; g < 2; ++g)
        for (int c = 0; c < C; ++c)
            std::fill(ps->psSmoothing->pSignals[g].ppfSmoothedIncdec[c],
                      ps->psSmoothing->pSignals[g].ppfSmoothedIncdec[c] + K, 1e-3f);
    Plain plain(C, K);
    const Spectra speech(C, K, 0.3f, 1), noise(C, K, 0.01f, 2);
    // Timing 32 frames between two clock reads spreads the cost of reading the clock.
    const int kBatch = 32;
    using Clock = std::chrono::steady_clock;
    double dOurs = 0.0, dPlain = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        // The casts are needed because speech and noise are const, which makes rows.data() a
        // pointer to const pointers, while the call takes a plain double pointer.
        for (int k = 0; k < kBatch; ++k)
            TovixAlgCoreCommonSnrestCalcProcess(ps, const_cast<tTovixAlgCoreComplex**>(speech.rows.data()),
                                                const_cast<tTovixAlgCoreComplex**>(noise.rows.data()));
        const Clock::time_point t1 = Clock::now();
        // Runs as many frames as the module did, on the same spectra, so both states have advanced
        // equally when the estimates are compared after the loop.
        for (int k = 0; k < kBatch; ++k)
            plain.frame(ps, const_cast<tTovixAlgCoreComplex**>(speech.rows.data()),
                        const_cast<tTovixAlgCoreComplex**>(noise.rows.data()));
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(ps->pfSnrEstMean[0]);
        benchmark::DoNotOptimize(plain.mean.data());
        const double dThis = std::chrono::duration<double>(t1 - t0).count();
        dOurs += dThis;
        dPlain += std::chrono::duration<double>(t2 - t1).count();
        // Only the module's time steers the iteration count; the plain loops' time reaches the
        // counters alone.
        state.SetIterationTime(dThis);
    }
    // Compares the estimates of the last frame only, bin by bin, relative to the plain result.
    double dDiff = 0.0;
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < K; ++k)
        {
            const double a = ps->ppfSnrEst[c][k], b = plain.snr[static_cast<size_t>(c) * static_cast<size_t>(K) + static_cast<size_t>(k)];
            dDiff = std::max(dDiff, std::fabs(a - b) / std::max(std::fabs(b), 1e-30));
        }
    // One iteration at 513 bins and two channels counts 32 * 2 * 513 = 32832 bins.
    const double dBins = double(state.iterations()) * kBatch * C * K;
    state.counters["ns_per_bin"] = 1e9 * dOurs / dBins;
    state.counters["plain_ns_per_bin"] = 1e9 * dPlain / dBins;
    state.counters["ours_over_plain"] = dPlain > 0.0 ? dOurs / dPlain : 0.0;
    state.counters["max_relative_difference"] = dDiff;
    // A frame of 256 samples at 16 kHz lasts 16 ms, so 16 us of work per frame reads as 0.1
    // percent.
    state.counters["frame_budget_percent"] = 100.0 * (dOurs / (double(state.iterations()) * kBatch)) / (256.0 / 16000.0);
    TovixAlgCoreCommonSnrestCalcFree(ps);
    TovixAlgCoreMemmanDeinit(psRoot);
}

}  // namespace

// {bins, channels}
BENCHMARK(snrAlternating)->Args({513, 2})->Args({1025, 4})->UseManualTime();
