#ifndef TOVIX_BENCH_CORE_COMMON_FILTERBANK_BARE_PAIR_H
#define TOVIX_BENCH_CORE_COMMON_FILTERBANK_BARE_PAIR_H

// The peer of the analysis + synthesis filterbank pair: the bare transforms
// it runs, FFTW called directly: per channel and frame one r2c and one c2r
// of length N on that channel's own 64-byte aligned rows, the c2r allowed to
// destroy its input, its output scaled by 1 / N (as the layer's inverse is:
// the row is the next frame's input, and unscaled it would grow by N every
// frame until FFTW computes on Inf and NaN); no history, window or
// overlap-add.  Shared by
// the filterbank benchmark (measured plans) and the estimate benchmark, a
// program of its own (see fft_estimate_bench.cpp).
//
// Arguments of every filterbank benchmark: N, R, channels, aligned (the
// caller's rows: 0 rows of the memory manager, 1 64-byte aligned); the bare
// pair has no caller rows and ignores the last one.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace fbpeer
{

class BarePair
{
public:
    BarePair(int n, int iChannels, unsigned iPlanner) : m_iN(n), m_iChannels(iChannels)
    {
        for (int c = 0; c < iChannels; ++c)
        {
            m_time.push_back(fftwf_alloc_real(size_t(n)));
            m_freq.push_back(fftwf_alloc_complex(size_t(n) / 2 + 1));
        }
        // One plan pair serves every channel's rows (all equally aligned).
        m_forward = fftwf_plan_dft_r2c_1d(n, m_time[0], m_freq[0], iPlanner);
        m_inverse = fftwf_plan_dft_c2r_1d(n, m_freq[0], m_time[0], iPlanner);
        std::mt19937 gen(1);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int c = 0; c < iChannels; ++c)
            for (int i = 0; i < n; ++i)
                m_time[size_t(c)][i] = dist(gen);
    }
    ~BarePair()
    {
        fftwf_destroy_plan(m_forward);
        fftwf_destroy_plan(m_inverse);
        for (size_t c = 0; c < m_time.size(); ++c)
        {
            fftwf_free(m_time[c]);
            fftwf_free(m_freq[c]);
        }
    }
    BarePair(const BarePair&) = delete;
    BarePair& operator=(const BarePair&) = delete;

    // One frame of every channel.
    void frame()
    {
        for (int c = 0; c < m_iChannels; ++c)
        {
            fftwf_execute_dft_r2c(m_forward, m_time[size_t(c)], m_freq[size_t(c)]);
            fftwf_execute_dft_c2r(m_inverse, m_freq[size_t(c)], m_time[size_t(c)]);
            float* pf = m_time[size_t(c)];
            const float fScale = 1.0f / float(m_iN);
            for (int i = 0; i < m_iN; ++i)
                pf[i] *= fScale;
        }
        benchmark::DoNotOptimize(m_time[0][0]);
    }

    // True while every sample of every row is finite.
    bool finite() const
    {
        for (float* pf : m_time)
            for (int i = 0; i < m_iN; ++i)
                if (!std::isfinite(pf[i]))
                    return false;
        return true;
    }

private:
    int m_iN;
    int m_iChannels;
    std::vector<float*> m_time;
    std::vector<fftwf_complex*> m_freq;
    fftwf_plan m_forward = nullptr, m_inverse = nullptr;
};

// N = 256 ... 2048 with R = N / 4, 1 and 8 channels, both kinds of rows.
inline void filterbankSizes(benchmark::internal::Benchmark* b)
{
    for (int aligned : {0, 1})
        for (int c : {1, 8})
            for (int n : {256, 512, 1024, 2048})
                b->Args({n, n / 4, c, aligned});
}

// Registers BM_FilterbankPair/<peer>/<N>/<R>/<C>/<aligned>.
inline void registerBarePair(const char* pcPeer, unsigned iPlanner)
{
    benchmark::RegisterBenchmark((std::string("BM_FilterbankPair/") + pcPeer).c_str(),
                                 [iPlanner](benchmark::State& state) {
                                     BarePair pair(static_cast<int>(state.range(0)),
                                                   static_cast<int>(state.range(2)), iPlanner);
                                     for (auto _ : state)
                                         pair.frame();
                                     if (!pair.finite())
                                         state.SkipWithError("the bare pair's rows left the finite numbers");
                                 })
        ->Apply(filterbankSizes);
}

}  // namespace fbpeer

#endif
