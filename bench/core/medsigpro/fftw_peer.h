#ifndef TOVIX_BENCH_CORE_MEDSIGPRO_FFTW_PEER_H
#define TOVIX_BENCH_CORE_MEDSIGPRO_FFTW_PEER_H
// The fair peer of the medical analyses: the bare real transforms a module
// needs per frame, one measured plan of the module's size, each transform on
// a signal and spectrum of its own (as the module's channels have), timed
// alternating with the module's frame so that both meet the same machine
// state.  Counters: us_per_frame, fftw_us, ratio (module / transforms) and
// budget_share (time per frame / frame time).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <vector>

#include "bench_scene.h"

class BenchFftwPeer
{
public:
    BenchFftwPeer(int N, int iCount) : m_ins(size_t(iCount)), m_outs(size_t(iCount))
    {
        for (size_t f = 0; f < m_ins.size(); ++f)
        {
            m_ins[f] = fftwf_alloc_real(size_t(N));
            m_outs[f] = fftwf_alloc_complex(size_t(N / 2 + 1));
        }
        m_plan = fftwf_plan_dft_r2c_1d(N, m_ins[0], m_outs[0], FFTW_MEASURE);
        for (size_t f = 0; f < m_ins.size(); ++f)
            for (int i = 0; i < N; ++i)
                m_ins[f][i] = float((i * 7919 + int(f)) % 1000) * 1e-3f - 0.5f;
    }
    ~BenchFftwPeer()
    {
        fftwf_destroy_plan(m_plan);
        for (size_t f = 0; f < m_ins.size(); ++f)
        {
            fftwf_free(m_ins[f]);
            fftwf_free(m_outs[f]);
        }
    }
    BenchFftwPeer(const BenchFftwPeer&) = delete;
    BenchFftwPeer& operator=(const BenchFftwPeer&) = delete;

    void run()
    {
        for (size_t f = 0; f < m_ins.size(); ++f)
            fftwf_execute_dft_r2c(m_plan, m_ins[f], m_outs[f]);
        benchmark::DoNotOptimize(m_outs[0][7][0]);
    }

private:
    std::vector<float*> m_ins;
    std::vector<fftwf_complex*> m_outs;
    fftwf_plan m_plan = nullptr;
};

// benchRunFrames with the module's frame and the peer's transforms in turn;
// dFrameSeconds: the frame's duration.
template <class Frame>
void benchRunAgainstPeer(benchmark::State& state, bool bReady, BenchFftwPeer& peer, double dFrameSeconds,
                         Frame&& frame)
{
    using Clock = std::chrono::steady_clock;
    double dModule = 0.0, dFftw = 0.0;
    benchRunFrames(state, bReady, [&] {
        const auto t0 = Clock::now();
        frame();
        const auto t1 = Clock::now();
        peer.run();
        const auto t2 = Clock::now();
        dModule += std::chrono::duration<double>(t1 - t0).count();
        dFftw += std::chrono::duration<double>(t2 - t1).count();
    });
    const double n = double(state.iterations()) + 8.0;
    state.counters["us_per_frame"] = 1e6 * dModule / n;
    state.counters["fftw_us"] = 1e6 * dFftw / n;
    state.counters["ratio"] = dFftw > 0.0 ? dModule / dFftw : 0.0;
    state.counters["budget_share"] = dModule / n / dFrameSeconds;
}

#endif
