#ifndef TOVIX_BENCH_CORE_PAL_FFT_LAYER_JOB_H
#define TOVIX_BENCH_CORE_PAL_FFT_LAYER_JOB_H

// The FFT layer doing the job of the FFTW peers (fft_peer_jobs.h) on rows of
// its own: shared by the FFT benchmark and the estimate benchmark.

#include "core/pal/fft.h"
#include "fft_peer_jobs.h"

namespace fftpeer
{

// The layer's job on its rows.
class LayerJob
{
public:
    LayerJob(int n, bool bComplex, bool bInverse, bool bAligned)
        : m_bComplex(bComplex), m_bInverse(bInverse), m_iFloats(bComplex ? 2 * size_t(n) : size_t(n) + 2),
          x(m_iFloats, bAligned), X(m_iFloats, bAligned), y(m_iFloats, bAligned),
          m_psFft(TovixAlgCorePalFftInit(nullptr, n, bComplex ? TOVIX_PAL_FFT_COMPLEX : TOVIX_PAL_FFT_REAL))
    {
    }
    ~LayerJob() { TovixAlgCorePalFftFree(m_psFft); }
    LayerJob(const LayerJob&) = delete;
    LayerJob& operator=(const LayerJob&) = delete;
    bool ok() const { return m_psFft != nullptr; }
    float* in() const { return x.p; }
    float* spectrum() const { return X.p; }
    float* out() const { return y.p; }
    const float* stageIn() const { return m_psFft->pfStageIn; }
    const float* stageOut() const { return m_psFft->pfStageOut; }
    // The set-up's two plans (its spec area holds forward, then inverse).
    fftwf_plan plan(int iWhich) const
    {
        const void* pvSpec = m_bComplex ? m_psFft->pvComplexSpec : m_psFft->pvRealSpec;
        return static_cast<const fftwf_plan*>(pvSpec)[iWhich];
    }
    void run()
    {
        tTovixAlgCoreComplex* pcX = reinterpret_cast<tTovixAlgCoreComplex*>(X.p);
        if (m_bComplex)
        {
            TovixAlgCorePalFftComplex(m_psFft, reinterpret_cast<tTovixAlgCoreComplex*>(x.p), pcX, 1);
            if (m_bInverse)
                TovixAlgCorePalFftComplex(m_psFft, pcX, reinterpret_cast<tTovixAlgCoreComplex*>(y.p), -1);
        }
        else
        {
            TovixAlgCorePalFftForwardReal(m_psFft, x.p, pcX);
            if (m_bInverse)
                TovixAlgCorePalFftInverseReal(m_psFft, pcX, y.p);
        }
    }

private:
    bool m_bComplex, m_bInverse;
    size_t m_iFloats;
    Buffer x, X, y;
    tTovixAlgCorePalFft* m_psFft;
};

}  // namespace fftpeer

#endif
