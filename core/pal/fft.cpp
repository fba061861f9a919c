#include "core/pal/fft.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "core/runtime/memman.h"
#include "core/runtime/message.h"

namespace
{

// FFTW's planner keeps global state: every plan is made and destroyed under
// this lock.  Executing a plan needs no lock.
std::mutex g_planMutex;

// Plans are made once at init, so a short estimate is enough: measured
// plans were not faster for the lengths the modules use (see the FFT
// benchmark) and would make init slower and results run-dependent.
const unsigned kPlannerFlags = FFTW_ESTIMATE;

// The staging buffers start on this boundary, which satisfies every SIMD
// variant FFTW may pick for the plans made on them.
const uintptr_t kStageAlignment = 64;

// Largest N: the staging buffers of a complex set-up (8 N bytes each) stay
// far below the memory manager's block limit.
const T_INT kMaxLength = 1 << 26;

struct tFftPlans
{
    fftwf_plan psForward;
    fftwf_plan psInverse;
};

void reportFailure(const char* pcFunction)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                         "Using Intel Integrated Performance Primitives failed in FFT function %s()!", pcFunction);
}

unsigned char* alignUp(unsigned char* pc, uintptr_t iAlignment)
{
    const uintptr_t iAddress = reinterpret_cast<uintptr_t>(pc);
    return pc + ((iAlignment - iAddress % iAlignment) % iAlignment);
}

// True when FFTW can run the plans made on the staging buffers on p itself.
// FFTW requires the same alignment as the planning arrays; demanding the
// stages' full 64 bytes is stricter than fftwf_alignment_of() and holds for
// whatever SIMD width FFTW was built with.  (Rows of the core's arrays are
// never 16-byte aligned, so they take the staging path anyway.)
inline bool alignedForPlans(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % kStageAlignment == 0;
}

inline bool overlap(const void* pvA, size_t iBytesA, const void* pvB, size_t iBytesB)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(pvA);
    const uintptr_t b = reinterpret_cast<uintptr_t>(pvB);
    return a < b + iBytesB && b < a + iBytesA;
}

enum tFftKind
{
    FFT_R2C,
    FFT_C2R,
    FFT_C2C
};

// One transform from src (iInFloats floats) to dst (iOutFloats floats).
// Input that is not aligned like the plans, that overlaps the destination,
// or that the plan would overwrite (complex-to-real) is copied to the input
// stage first; output that is not aligned is produced in the output stage
// and copied out, with the inverse scaling folded into that copy.
void runPlan(const tTovixAlgCorePalFft* psFft, fftwf_plan psPlan, tFftKind eKind, const float* pfIn,
             size_t iInFloats, float* pfOut, size_t iOutFloats, bool bScale)
{
    const float* pfSrc = pfIn;
    const bool bOverlap = overlap(pfIn, iInFloats * sizeof(float), pfOut, iOutFloats * sizeof(float));
    if (eKind == FFT_C2R || bOverlap || !alignedForPlans(pfIn))
    {
        std::memcpy(psFft->pfStageIn, pfIn, iInFloats * sizeof(float));
        pfSrc = psFft->pfStageIn;
    }
    float* pfDst = alignedForPlans(pfOut) ? pfOut : psFft->pfStageOut;
    float* pfSrcMutable = const_cast<float*>(pfSrc);  // FFTW's signature; out-of-place r2c/c2c only read it

    switch (eKind)
    {
    case FFT_R2C:
        fftwf_execute_dft_r2c(psPlan, pfSrcMutable, reinterpret_cast<fftwf_complex*>(pfDst));
        break;
    case FFT_C2R:
        fftwf_execute_dft_c2r(psPlan, reinterpret_cast<fftwf_complex*>(pfSrcMutable), pfDst);
        break;
    case FFT_C2C:
        fftwf_execute_dft(psPlan, reinterpret_cast<fftwf_complex*>(pfSrcMutable),
                          reinterpret_cast<fftwf_complex*>(pfDst));
        break;
    }

    const float fScale = psFft->fInverseScale;
    if (pfDst != pfOut)
    {
        if (bScale)
        {
            for (size_t k = 0; k < iOutFloats; k++)
            {
                pfOut[k] = pfDst[k] * fScale;
            }
        }
        else
        {
            std::memcpy(pfOut, pfDst, iOutFloats * sizeof(float));
        }
    }
    else if (bScale)
    {
        for (size_t k = 0; k < iOutFloats; k++)
        {
            pfOut[k] *= fScale;
        }
    }
}

// Releases whatever Init got so far; also the body of Free.
void releaseSetup(tTovixAlgCorePalFft* psFft)
{
    tTovixAlgCoreMemManagement* psMem = psFft->psMem;
    tFftPlans* psPlans = static_cast<tFftPlans*>(psFft->pvRealSpec ? psFft->pvRealSpec : psFft->pvComplexSpec);
    if (psPlans != nullptr)
    {
        std::lock_guard<std::mutex> lock(g_planMutex);
        if (psPlans->psForward != nullptr)
        {
            fftwf_destroy_plan(psPlans->psForward);
        }
        if (psPlans->psInverse != nullptr)
        {
            fftwf_destroy_plan(psPlans->psInverse);
        }
    }
    if (psFft->pcSpecArea != nullptr)
    {
        TovixAlgCoreMemmanFree1D(&psFft->pcSpecArea, psFft->iSpecSize, 1, psMem);
    }
    if (psFft->pcSpecBuffer != nullptr)
    {
        TovixAlgCoreMemmanFree1D(&psFft->pcSpecBuffer, psFft->iSpecBufferSize, 1, psMem);
    }
    if (psFft->pcBuffer != nullptr)
    {
        TovixAlgCoreMemmanFree1D(&psFft->pcBuffer, psFft->iBufferSize, 1, psMem);
    }
    TovixAlgCoreMemmanFree0D(&psFft, static_cast<int>(sizeof(tTovixAlgCorePalFft)), psMem);
}

}  // namespace

tTovixAlgCorePalFft* TovixAlgCorePalFftInit(tTovixAlgCoreMemManagement* psMem, T_INT iLength, T_INT iType)
{
    if (iType != TOVIX_PAL_FFT_REAL && iType != TOVIX_PAL_FFT_COMPLEX)
    {
        return nullptr;
    }
    if (iLength < 1 || iLength > kMaxLength)
    {
        if (iType == TOVIX_PAL_FFT_REAL)
        {
            TovixAlgCoreMessage("Using Intel Integrated Performance Primitives failed in FFT function "
                                "ippsFFTGetSize_R_32f!",
                                TOVIX_MESSAGE_ERROR);
        }
        else
        {
            reportFailure("ippsFFTGetSize_C_32fc");
        }
        return nullptr;
    }

    tTovixAlgCorePalFft* psFft = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psFft, static_cast<int>(sizeof(tTovixAlgCorePalFft)), "tTovixAlgCorePalFft",
                                  psMem) != 0 ||
        psFft == nullptr)
    {
        return nullptr;
    }
    psFft->psMem = psMem;
    psFft->iType = iType;
    psFft->iLength = iLength;
    psFft->fInverseScale = 1.0f / static_cast<T_FLOAT>(iLength);
    // Nearest integer to log2 N, halves away from zero, as single precision.
    const T_FLOAT q = std::log10(static_cast<T_FLOAT>(iLength)) / std::log10(2.0f);
    psFft->iOrder = static_cast<T_INT>(q > 0.0f ? q + 0.5f : q - 0.5f);

    // Staging sizes in floats: real N samples or N/2 + 1 bins (N + 2 floats
    // at most), complex 2 N floats, on either side.
    const int64_t iStageFloats = (iType == TOVIX_PAL_FFT_REAL) ? int64_t(iLength) + 2 : 2 * int64_t(iLength);
    const int iStageBytes = static_cast<int>(iStageFloats * int64_t(sizeof(float)) + int64_t(kStageAlignment));
    psFft->iSpecSize = static_cast<T_INT>(sizeof(tFftPlans) + kStageAlignment);
    psFft->iSpecBufferSize = iStageBytes;
    psFft->iBufferSize = iStageBytes;
    if (TovixAlgCoreMemmanAlloc1D(&psFft->pcSpecArea, psFft->iSpecSize, 1, "cIppiSpecArea", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&psFft->pcSpecBuffer, psFft->iSpecBufferSize, 1, "cIppiSpecBuffer", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&psFft->pcBuffer, psFft->iBufferSize, 1, "cIppiBuffer", psMem) != 0)
    {
        releaseSetup(psFft);
        return nullptr;
    }
    psFft->pfStageIn = reinterpret_cast<T_FLOAT*>(alignUp(psFft->pcSpecBuffer, kStageAlignment));
    psFft->pfStageOut = reinterpret_cast<T_FLOAT*>(alignUp(psFft->pcBuffer, kStageAlignment));
    tFftPlans* psPlans = reinterpret_cast<tFftPlans*>(alignUp(psFft->pcSpecArea, kStageAlignment));
    psPlans->psForward = nullptr;
    psPlans->psInverse = nullptr;

    {
        std::lock_guard<std::mutex> lock(g_planMutex);
        float* pfIn = psFft->pfStageIn;
        float* pfOut = psFft->pfStageOut;
        fftwf_complex* pcIn = reinterpret_cast<fftwf_complex*>(pfIn);
        fftwf_complex* pcOut = reinterpret_cast<fftwf_complex*>(pfOut);
        if (iType == TOVIX_PAL_FFT_REAL)
        {
            psPlans->psForward = fftwf_plan_dft_r2c_1d(iLength, pfIn, pcOut, kPlannerFlags);
            psPlans->psInverse = fftwf_plan_dft_c2r_1d(iLength, pcIn, pfOut, kPlannerFlags);
        }
        else
        {
            psPlans->psForward = fftwf_plan_dft_1d(iLength, pcIn, pcOut, FFTW_FORWARD, kPlannerFlags);
            psPlans->psInverse = fftwf_plan_dft_1d(iLength, pcIn, pcOut, FFTW_BACKWARD, kPlannerFlags);
        }
    }
    if (iType == TOVIX_PAL_FFT_REAL)
    {
        psFft->pvRealSpec = psPlans;
    }
    else
    {
        psFft->pvComplexSpec = psPlans;
    }
    if (psPlans->psForward == nullptr || psPlans->psInverse == nullptr)
    {
        reportFailure("TovixAlgCorePalFftInit");
        releaseSetup(psFft);
        return nullptr;
    }
    // Planning may have scribbled over the stages; start from zeros.
    std::memset(psFft->pfStageIn, 0, static_cast<size_t>(iStageFloats) * sizeof(float));
    std::memset(psFft->pfStageOut, 0, static_cast<size_t>(iStageFloats) * sizeof(float));
    return psFft;
}

void TovixAlgCorePalFftForwardReal(tTovixAlgCorePalFft* psFft, const T_FLOAT* pfSrc, tTovixAlgCoreComplex* pcDst)
{
    if (psFft == nullptr || psFft->pvRealSpec == nullptr || pfSrc == nullptr || pcDst == nullptr)
    {
        reportFailure("ippsFFTFwd_RToCCS_32f");
        return;
    }
    const size_t n = static_cast<size_t>(psFft->iLength);
    runPlan(psFft, static_cast<tFftPlans*>(psFft->pvRealSpec)->psForward, FFT_R2C, pfSrc, n,
            reinterpret_cast<float*>(pcDst), 2 * (n / 2 + 1), false);
}

void TovixAlgCorePalFftInverseReal(tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst)
{
    if (psFft == nullptr || psFft->pvRealSpec == nullptr || pcSrc == nullptr || pfDst == nullptr)
    {
        reportFailure("ippsFFTInv_CCSToR_32f");
        return;
    }
    const size_t n = static_cast<size_t>(psFft->iLength);
    runPlan(psFft, static_cast<tFftPlans*>(psFft->pvRealSpec)->psInverse, FFT_C2R,
            reinterpret_cast<const float*>(pcSrc), 2 * (n / 2 + 1), pfDst, n, true);
}

void TovixAlgCorePalFftInverseRealUnscaled(tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                                           T_FLOAT* pfDst)
{
    if (psFft == nullptr || psFft->pvRealSpec == nullptr || pcSrc == nullptr || pfDst == nullptr)
    {
        reportFailure("ippsFFTInv_CCSToR_32f");
        return;
    }
    const size_t n = static_cast<size_t>(psFft->iLength);
    runPlan(psFft, static_cast<tFftPlans*>(psFft->pvRealSpec)->psInverse, FFT_C2R,
            reinterpret_cast<const float*>(pcSrc), 2 * (n / 2 + 1), pfDst, n, false);
}

void TovixAlgCorePalFftComplex(tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                               tTovixAlgCoreComplex* pcDst, T_INT iDirection)
{
    if (iDirection != 1 && iDirection != -1)
    {
        return;
    }
    const char* pcName = (iDirection == 1) ? "ippsFFTFwd_CToC_32fc" : "ippsFFTInv_CToC_32fc";
    if (psFft == nullptr || psFft->pvComplexSpec == nullptr || pcSrc == nullptr || pcDst == nullptr)
    {
        reportFailure(pcName);
        return;
    }
    const tFftPlans* psPlans = static_cast<tFftPlans*>(psFft->pvComplexSpec);
    const size_t iFloats = 2 * static_cast<size_t>(psFft->iLength);
    runPlan(psFft, iDirection == 1 ? psPlans->psForward : psPlans->psInverse, FFT_C2C,
            reinterpret_cast<const float*>(pcSrc), iFloats, reinterpret_cast<float*>(pcDst), iFloats,
            iDirection == -1);
}

int TovixAlgCorePalFftFree(tTovixAlgCorePalFft* psFft)
{
    if (psFft != nullptr)
    {
        releaseSetup(psFft);
    }
    return 0;
}
