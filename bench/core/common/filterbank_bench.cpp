// Analysis plus synthesis filterbank per frame, beside the two bare FFTW
// transforms of the same size (forward r2c and inverse c2r, planned with
// FFTW_MEASURE on aligned buffers) as the reference cost.  Target: the pair
// within 1.5 times the bare transforms (see BM_FilterbankPairRatio, which
// measures both in the same run).

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <random>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/memman.h"

namespace
{

void BM_FilterbankPair(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    const int R = static_cast<int>(state.range(1));
    const int C = static_cast<int>(state.range(2));
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    tTovixAlgCoreCommonFilterbankAnalysis* psA = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, nullptr, nullptr, "", "", "", 0, N, R, 16000.0f, C, 0);
    tTovixAlgCoreCommonFilterbankSynthesis* psS = TovixAlgCoreCommonFilterbankSynthesisInit(
        psRoot, nullptr, nullptr, "", "", "", 0, N, N, R, 16000.0f, C, 0);
    if (psA == nullptr || psS == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<std::vector<float>> in(C, std::vector<float>(R)), out(C, std::vector<float>(R));
    std::vector<std::vector<tTovixAlgCoreComplex>> spec(C, std::vector<tTovixAlgCoreComplex>(N / 2 + 1));
    std::vector<float*> inRows(C), outRows(C);
    std::vector<tTovixAlgCoreComplex*> specRows(C);
    for (int c = 0; c < C; ++c)
    {
        for (float& f : in[c])
            f = dist(gen);
        inRows[c] = in[c].data();
        outRows[c] = out[c].data();
        specRows[c] = spec[c].data();
    }
    for (auto _ : state)
    {
        TovixAlgCoreCommonFilterbankAnalysisProcess(psA, inRows.data(), specRows.data());
        TovixAlgCoreCommonFilterbankSynthesisProcess(psS, specRows.data(), outRows.data());
        benchmark::DoNotOptimize(out[0][0]);
    }
    state.counters["channels"] = C;
    TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
    TovixAlgCoreMemmanDeinit(psRoot);
}

// The same number of transforms done directly with FFTW: one r2c and one c2r
// per channel and frame.
void BM_BareFftwPair(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    const int C = static_cast<int>(state.range(2));
    float* pfTime = fftwf_alloc_real(N);
    fftwf_complex* pcFreq = fftwf_alloc_complex(N / 2 + 1);
    fftwf_plan pForward = fftwf_plan_dft_r2c_1d(N, pfTime, pcFreq, FFTW_MEASURE);
    fftwf_plan pInverse = fftwf_plan_dft_c2r_1d(N, pcFreq, pfTime, FFTW_MEASURE);
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int i = 0; i < N; ++i)
        pfTime[i] = dist(gen);
    for (auto _ : state)
    {
        for (int c = 0; c < C; ++c)
        {
            fftwf_execute(pForward);
            fftwf_execute(pInverse);
        }
        benchmark::DoNotOptimize(pfTime[0]);
    }
    state.counters["channels"] = C;
    fftwf_destroy_plan(pForward);
    fftwf_destroy_plan(pInverse);
    fftwf_free(pcFreq);
    fftwf_free(pfTime);
}

// Both costs measured alternately in one run, frame batch by frame batch, so
// that a machine busy with other work slows both sides alike.  Counters:
// "ratio" = filterbank pair / bare FFTW pair (FFTW_MEASURE plans, as above),
// "ratio_estimate" = filterbank pair / bare FFTW pair planned with
// FFTW_ESTIMATE like the FFT layer, i.e. the filterbank's own overhead.
// The reported time is that of the filterbank pair per frame.
void BM_FilterbankPairRatio(benchmark::State& state)
{
    const int N = static_cast<int>(state.range(0));
    const int R = static_cast<int>(state.range(1));
    const int C = static_cast<int>(state.range(2));
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Bench", "Bench");
    tTovixAlgCoreCommonFilterbankAnalysis* psA = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, nullptr, nullptr, "", "", "", 0, N, R, 16000.0f, C, 0);
    tTovixAlgCoreCommonFilterbankSynthesis* psS = TovixAlgCoreCommonFilterbankSynthesisInit(
        psRoot, nullptr, nullptr, "", "", "", 0, N, N, R, 16000.0f, C, 0);
    if (psA == nullptr || psS == nullptr)
    {
        state.SkipWithError("init failed");
        return;
    }
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<std::vector<float>> in(C, std::vector<float>(R)), out(C, std::vector<float>(R));
    std::vector<std::vector<tTovixAlgCoreComplex>> spec(C, std::vector<tTovixAlgCoreComplex>(N / 2 + 1));
    std::vector<float*> inRows(C), outRows(C);
    std::vector<tTovixAlgCoreComplex*> specRows(C);
    for (int c = 0; c < C; ++c)
    {
        for (float& f : in[c])
            f = dist(gen);
        inRows[c] = in[c].data();
        outRows[c] = out[c].data();
        specRows[c] = spec[c].data();
    }
    float* pfTime = fftwf_alloc_real(N);
    fftwf_complex* pcFreq = fftwf_alloc_complex(N / 2 + 1);
    fftwf_plan pForward = fftwf_plan_dft_r2c_1d(N, pfTime, pcFreq, FFTW_MEASURE);
    fftwf_plan pInverse = fftwf_plan_dft_c2r_1d(N, pcFreq, pfTime, FFTW_MEASURE);
    fftwf_plan pForwardEst = fftwf_plan_dft_r2c_1d(N, pfTime, pcFreq, FFTW_ESTIMATE);
    fftwf_plan pInverseEst = fftwf_plan_dft_c2r_1d(N, pcFreq, pfTime, FFTW_ESTIMATE);
    for (int i = 0; i < N; ++i)
        pfTime[i] = dist(gen);
    const int kBatch = 16;
    using Clock = std::chrono::steady_clock;
    double dFb = 0.0, dBare = 0.0, dBareEst = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
        {
            TovixAlgCoreCommonFilterbankAnalysisProcess(psA, inRows.data(), specRows.data());
            TovixAlgCoreCommonFilterbankSynthesisProcess(psS, specRows.data(), outRows.data());
            benchmark::DoNotOptimize(out[0][0]);
        }
        const Clock::time_point t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
        {
            for (int c = 0; c < C; ++c)
            {
                fftwf_execute(pForward);
                fftwf_execute(pInverse);
            }
            benchmark::DoNotOptimize(pfTime[0]);
        }
        const Clock::time_point t2 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
        {
            for (int c = 0; c < C; ++c)
            {
                fftwf_execute(pForwardEst);
                fftwf_execute(pInverseEst);
            }
            benchmark::DoNotOptimize(pfTime[0]);
        }
        const Clock::time_point t3 = Clock::now();
        const double dThisFb = std::chrono::duration<double>(t1 - t0).count();
        dFb += dThisFb;
        dBare += std::chrono::duration<double>(t2 - t1).count();
        dBareEst += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(dThisFb / kBatch);
    }
    state.counters["channels"] = C;
    state.counters["ratio"] = dBare > 0.0 ? dFb / dBare : 0.0;
    state.counters["ratio_estimate"] = dBareEst > 0.0 ? dFb / dBareEst : 0.0;
    fftwf_destroy_plan(pForward);
    fftwf_destroy_plan(pInverse);
    fftwf_destroy_plan(pForwardEst);
    fftwf_destroy_plan(pInverseEst);
    fftwf_free(pcFreq);
    fftwf_free(pfTime);
    TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
    TovixAlgCoreMemmanDeinit(psRoot);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int c : {1, 8})
        for (auto nr : {std::pair<int, int>{256, 64}, {512, 128}, {1024, 256}})
            b->Args({nr.first, nr.second, c});
}

}  // namespace

BENCHMARK(BM_FilterbankPair)->Apply(sizes);
BENCHMARK(BM_BareFftwPair)->Apply(sizes);
BENCHMARK(BM_FilterbankPairRatio)->Apply(sizes)->UseManualTime();
