#ifndef TOVIX_BENCH_CORE_PAL_FFT_PEER_JOBS_H
#define TOVIX_BENCH_CORE_PAL_FFT_PEER_JOBS_H

// FFTW called directly, doing the FFT layer's job: unscaled forward
// transforms, inverse transforms divided by N, the spectrum left intact by
// the real inverse (FFTW_PRESERVE_INPUT).  Shared by the FFT benchmark
// (measured plans) and the estimate benchmark, a program of its own: FFTW
// hands out a plan it measured earlier in the same process even when asked
// for an estimate, so estimated plans are only honest in a process that has
// measured nothing of that size.
//
// Rows are 64-byte aligned ("aligned" 1) or 4 bytes past such a boundary
// ("aligned" 0), as the memory manager hands rows out.  Two ways of FFTW:
// - "copy" off: plans on the rows themselves (FFTW_UNALIGNED plans on
//   unaligned rows, a FFTW_PRESERVE_INPUT plan for the real inverse);
// - "copy" on: aligned plans on aligned copies of unaligned rows; on aligned
//   rows only the real inverse works on a copy of the spectrum, with a plan
//   that may destroy it (what the layer does).

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/pal/pal_primitives.h"

namespace fftpeer
{

// Aligned storage with an optional 4-byte offset and random contents.
struct Buffer
{
    void* block;
    float* p;
    Buffer(size_t floats, bool aligned)
    {
        block = std::aligned_alloc(64, ((floats * 4 + 64) / 64 + 1) * 64);
        p = static_cast<float*>(block) + (aligned ? 0 : 1);
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (size_t k = 0; k < floats; k++)
            p[k] = dist(gen);
    }
    ~Buffer() { std::free(block); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    fftwf_complex* c() { return reinterpret_cast<fftwf_complex*>(p); }
};

// The inverse scaling by 1 / N: a plain loop built for the instruction set
// the layer runs on (AVX2 where the vector layer chose AVX2, SSE2
// otherwise).  The layer scales through the vector layer's scaling members:
// the same multiplications, the same bits.
#define TOVIX_FFT_PEER_SCALING_LOOPS                                                                 \
    inline void scaleInPlace(float* __restrict p, size_t count, float s)                             \
    {                                                                                                \
        for (size_t k = 0; k < count; k++)                                                           \
            p[k] *= s;                                                                               \
    }                                                                                                \
    inline void scaleCopy(float* __restrict pDst, const float* __restrict pSrc, size_t count, float s) \
    {                                                                                                \
        for (size_t k = 0; k < count; k++)                                                           \
            pDst[k] = pSrc[k] * s;                                                                   \
    }

namespace scaling
{
TOVIX_FFT_PEER_SCALING_LOOPS
}  // namespace scaling

#if defined(__GNUC__) && defined(__x86_64__)
#define TOVIX_FFT_PEER_X86 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace scaling_avx2
{
TOVIX_FFT_PEER_SCALING_LOOPS
}  // namespace scaling_avx2
#pragma GCC pop_options
#endif
#undef TOVIX_FFT_PEER_SCALING_LOOPS

inline void scale(float* p, size_t count, float s)
{
#if defined(TOVIX_FFT_PEER_X86)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
    {
        scaling_avx2::scaleInPlace(p, count, s);
        return;
    }
#endif
    scaling::scaleInPlace(p, count, s);
}

// pDst and pSrc do not overlap.
inline void scaleCopy(float* pDst, const float* pSrc, size_t count, float s)
{
#if defined(TOVIX_FFT_PEER_X86)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
    {
        scaling_avx2::scaleCopy(pDst, pSrc, count, s);
        return;
    }
#endif
    scaling::scaleCopy(pDst, pSrc, count, s);
}

// One FFTW job on the rows x (input), X (spectrum), y (inverse output).
class Job
{
public:
    // bComplex: N complex points, else N real ones.  bInverse: forward then
    // inverse, else forward only.
    Job(int n, bool bComplex, bool bInverse, bool bAligned, bool bCopy, unsigned iPlanner)
        : m_n(n), m_bComplex(bComplex), m_bInverse(bInverse), m_bCopy(bCopy && !bAligned),
          m_bCopyInverse(bCopy && bAligned && !bComplex),
          m_iFloats(bComplex ? 2 * size_t(n) : size_t(n) + 2), x(m_iFloats, bAligned), X(m_iFloats, bAligned),
          y(m_iFloats, bAligned), a(m_iFloats, true), b(m_iFloats, true)
    {
        const unsigned flags = iPlanner | ((bAligned || m_bCopy) ? 0u : FFTW_UNALIGNED);
        float* pIn = m_bCopy ? a.p : x.p;
        float* pSpec = m_bCopy ? b.p : X.p;
        float* pOut = m_bCopy ? b.p : y.p;
        float* pSpecIn = m_bCopy ? a.p : X.p;
        if (bComplex)
        {
            m_forward = fftwf_plan_dft_1d(n, c(pIn), c(pSpec), FFTW_FORWARD, flags);
            m_inverse = fftwf_plan_dft_1d(n, c(pSpecIn), c(pOut), FFTW_BACKWARD, flags);
        }
        else
        {
            m_forward = fftwf_plan_dft_r2c_1d(n, pIn, c(pSpec), flags);
            // The copied spectrum may be destroyed; the caller's may not.
            const bool bDestroy = m_bCopy || m_bCopyInverse;
            m_inverse = fftwf_plan_dft_c2r_1d(n, c(m_bCopyInverse ? a.p : pSpecIn), pOut,
                                              flags | (bDestroy ? 0u : FFTW_PRESERVE_INPUT));
        }
        // Measuring overwrote the rows.
        Buffer fresh(m_iFloats, true);
        std::memcpy(x.p, fresh.p, m_iFloats * sizeof(float));
    }
    ~Job()
    {
        fftwf_destroy_plan(m_forward);
        fftwf_destroy_plan(m_inverse);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void run() { run(x.p, X.p, y.p); }
    fftwf_plan forwardPlan() const { return m_forward; }
    fftwf_plan inversePlan() const { return m_inverse; }
    const float* stageIn() const { return a.p; }
    const float* stageOut() const { return b.p; }

    // The same job on rows of the caller (the same sizes and the same
    // alignment as this job's own): the alternating benchmark runs the layer
    // and the peers on one set of rows, so that cache state and the rows'
    // addresses are alike for all and the ratio measures only the layer.
    void run(float* px, float* pX, float* py)
    {
        const size_t iOut = m_bComplex ? 2 * size_t(m_n) : size_t(m_n);
        const float s = 1.0f / float(m_n);
        if (!m_bCopy)
        {
            if (m_bComplex)
                fftwf_execute_dft(m_forward, c(px), c(pX));
            else
                fftwf_execute_dft_r2c(m_forward, px, c(pX));
            if (m_bInverse)
            {
                if (m_bCopyInverse)
                {
                    std::memcpy(a.p, pX, m_iFloats * sizeof(float));
                    fftwf_execute_dft_c2r(m_inverse, c(a.p), py);
                }
                else if (m_bComplex)
                    fftwf_execute_dft(m_inverse, c(pX), c(py));
                else
                    fftwf_execute_dft_c2r(m_inverse, c(pX), py);
                scale(py, iOut, s);
            }
            return;
        }
        const size_t iIn = m_bComplex ? 2 * size_t(m_n) : size_t(m_n);
        std::memcpy(a.p, px, iIn * sizeof(float));
        if (m_bComplex)
            fftwf_execute_dft(m_forward, c(a.p), c(b.p));
        else
            fftwf_execute_dft_r2c(m_forward, a.p, c(b.p));
        std::memcpy(pX, b.p, m_iFloats * sizeof(float));
        if (m_bInverse)
        {
            std::memcpy(a.p, pX, m_iFloats * sizeof(float));
            if (m_bComplex)
                fftwf_execute_dft(m_inverse, c(a.p), c(b.p));
            else
                fftwf_execute_dft_c2r(m_inverse, c(a.p), b.p);
            scaleCopy(py, b.p, iOut, s);
        }
    }

private:
    static fftwf_complex* c(float* p) { return reinterpret_cast<fftwf_complex*>(p); }

    int m_n;
    bool m_bComplex, m_bInverse, m_bCopy, m_bCopyInverse;
    size_t m_iFloats;
    Buffer x, X, y, a, b;
    fftwf_plan m_forward = nullptr, m_inverse = nullptr;
};

// The four jobs of the FFT benchmarks, by name.
struct JobKind
{
    const char* pcName;
    bool bComplex, bInverse;
};
const JobKind kJobKinds[] = {{"BM_FftRealFwd", false, false},
                             {"BM_FftRealFwdInv", false, true},
                             {"BM_FftComplexFwd", true, false},
                             {"BM_FftComplexFwdInv", true, true}};

// Powers of two from 64 to 8192, on aligned and unaligned rows.
inline void fftSizes(benchmark::internal::Benchmark* b)
{
    for (int aligned : {1, 0})
        for (int n = 64; n <= 8192; n *= 2)
            b->Args({n, aligned});
}

// Registers BM_<job>/<peer>/<N>/<aligned> for FFTW planned with iPlanner:
// with bCopy the layer's way (aligned plans, unaligned rows copied, the real
// inverse on a copy of the spectrum), the like-for-like peer; without, FFTW's
// plans on the rows themselves (FFTW_UNALIGNED plans on unaligned rows).
inline void registerPeers(const char* pcPeer, unsigned iPlanner, bool bCopy)
{
    for (const JobKind& k : kJobKinds)
    {
        const std::string name = std::string(k.pcName) + "/" + pcPeer;
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
            name.c_str(), [k, iPlanner, bCopy](benchmark::State& state) {
                const int n = static_cast<int>(state.range(0));
                const bool bAligned = state.range(1) != 0;
                Job job(n, k.bComplex, k.bInverse, bAligned, bCopy, iPlanner);
                for (auto _ : state)
                {
                    job.run();
                    benchmark::ClobberMemory();
                }
            });
        b->Apply(fftSizes);
    }
}

}  // namespace fftpeer

#endif
