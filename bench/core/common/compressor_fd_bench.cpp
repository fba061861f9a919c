// Frequency-domain compressor frame at 513 bins (FFT 1024) and 4 channels,
// measured in alternating turns with two peers in one run:
//  - a scalar transcription of the per-bin gain computer (sqrt, log10 and
//    pow per bin, as the formulas read), the yardstick for the vectorised
//    levels;
//  - the bare FFTW r2c + c2r pair of the same size and channels, which the
//    compressor should cost well below.
// Counters: ns per bin of each (the two compressors include copying a fresh
// signal spectrum in), and the ratios ours / peer.  The third peer runs on
// its own buffers.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "core/common/compressor_fd.h"
#include "core/runtime/memman.h"
#include "filterbank_bare_pair.h"

namespace
{

const int kBins = 513;
const int kChannels = 4;

struct Spectra
{
    Spectra(int c, int s, unsigned seed) : data(size_t(c), std::vector<tTovixAlgCoreComplex>(size_t(s))), rows(size_t(c))
    {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int r = 0; r < c; ++r)
        {
            for (int k = 0; k < s; ++k)
            {
                // levels spread over about 100 dB so some bins are compressed
                const float m = std::pow(10.0f, 3.0f * u(gen) - 2.0f);
                data[size_t(r)][size_t(k)] = {m * u(gen), m * u(gen)};
            }
            rows[size_t(r)] = data[size_t(r)].data();
        }
    }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

// The formulas as written, one bin at a time, on the module's own fields.
void scalarFrame(tTovixAlgCoreCommonCompressorFd* ps, tTovixAlgCoreComplex** ppcSignal,
                 tTovixAlgCoreComplex** ppcSide)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            const tTovixAlgCoreComplex x = ppcSide[c][k];
            const float L = 10.0f * std::log10(std::sqrt(x.re * x.re + x.im * x.im) + 1e-15f);
            float s = ps->ppfSideChaindB[c][k];
            s = L > s ? std::min(s + ps->pfAttack[c], L) : std::max(s - ps->pfRelease[c], L);
            ps->ppfSideChaindB[c][k] = s;
            float g = 1.0f;
            const float t = ps->ppfThreshold[c][k];
            if (s > t)
                g = std::pow(10.0f, -(1.0f - ps->pfRatio[c]) * (s - t) / 20.0f);
            ps->ppfReduction[c][k] = g;
            ppcSignal[c][k].re *= g * ps->pfMakeUpGain[c];
            ppcSignal[c][k].im *= g * ps->pfMakeUpGain[c];
        }
    }
}

void compressorFdAlternating(benchmark::State& state)
{
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Benchmark");
    tTovixAlgCoreCommonCompressorFd* psOurs =
        TovixAlgCoreCommonCompressorFdInit(psRoot, nullptr, nullptr, "", 256, 16000.0f, kChannels, kBins);
    tTovixAlgCoreCommonCompressorFd* psPlain =
        TovixAlgCoreCommonCompressorFdInit(psRoot, nullptr, nullptr, "", 256, 16000.0f, kChannels, kBins);
    if (psOurs == nullptr || psPlain == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    TovixAlgCoreCommonCompressorFdReset(psOurs);
    TovixAlgCoreCommonCompressorFdReset(psPlain);
    Spectra side(kChannels, kBins, 1), sigA(kChannels, kBins, 2), sigB(kChannels, kBins, 2);
    const Spectra source(kChannels, kBins, 2);
    // Every frame starts from the same signal (else repeated gains drive it
    // into subnormals); both contenders pay the same copy.
    auto refill = [&source](Spectra& s) {
        for (int c = 0; c < kChannels; ++c)
            std::copy(source.data[size_t(c)].begin(), source.data[size_t(c)].end(), s.data[size_t(c)].begin());
    };
    fbpeer::BarePair fft(2 * (kBins - 1), kChannels, FFTW_MEASURE);
    const int kBatch = 16;
    using Clock = std::chrono::steady_clock;
    double dOurs = 0.0, dPlain = 0.0, dFft = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
        {
            refill(sigA);
            TovixAlgCoreCommonCompressorFdProcess(psOurs, sigA.rows.data(), side.rows.data());
        }
        const Clock::time_point t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
        {
            refill(sigB);
            scalarFrame(psPlain, sigB.rows.data(), side.rows.data());
        }
        const Clock::time_point t2 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            fft.frame();
        const Clock::time_point t3 = Clock::now();
        benchmark::DoNotOptimize(sigA.data[0][0]);
        benchmark::DoNotOptimize(sigB.data[0][0]);
        const double dThis = std::chrono::duration<double>(t1 - t0).count();
        dOurs += dThis;
        dPlain += std::chrono::duration<double>(t2 - t1).count();
        dFft += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(dThis);
    }
    const double dBins = double(state.iterations()) * kBatch * kChannels * kBins;
    state.counters["ns_per_bin"] = 1e9 * dOurs / dBins;
    state.counters["plain_ns_per_bin"] = 1e9 * dPlain / dBins;
    state.counters["fft_pair_ns_per_bin"] = 1e9 * dFft / dBins;
    state.counters["ours_over_plain"] = dPlain > 0.0 ? dOurs / dPlain : 0.0;
    state.counters["ours_over_fft_pair"] = dFft > 0.0 ? dOurs / dFft : 0.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch * kChannels * kBins);
    TovixAlgCoreCommonCompressorFdFree(psOurs);
    TovixAlgCoreCommonCompressorFdFree(psPlain);
    TovixAlgCoreMemmanDeinit(psRoot);
}

}  // namespace

BENCHMARK(compressorFdAlternating)->UseManualTime();
