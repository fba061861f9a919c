#include "core/syssim/sonar/surface.h"

#include "core/pal/pal_primitives.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_alloc.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TOVIX_SURFACE_AVX2 1
#endif

using tovix_sonar_sim::alloc1D;
using tovix_sonar_sim::free1D;
using tovix_sonar_sim::initModule;

namespace
{

typedef tTovixAlgCoreSyssimSonarSurface tSurface;

const double kGravity = 9.81;  // m/s^2
const double kPi = 3.14159265358979323846;
const double kReferenceSoundSpeed = 1500.0;  // m/s: sizes the impulse response
// The waves run this many times faster than real time.
const double kTimeLapse = 5.0;

// Wave number of stored index s (rad/m) on an n-point axis of length fSize;
// wave-number index i is stored at row (i + n/2) mod n.
inline double waveNumber(T_INT s, T_INT n, double dSize)
{
    // The index back from the row: i = (s - n/2) mod n.
    const T_INT i = ((s - n / 2) % n + n) % n;
    return 2.0 * kPi / dSize * (static_cast<double>(i) - static_cast<double>(n) * 0.5);
}

void normaliseGaussian(tSurface* ps)
{
    const T_INT n = ps->iRx * ps->iRy;
    float fMaxRe = 0.0f, fMaxIm = 0.0f;
    for (T_INT k = 0; k < n; ++k)
    {
        fMaxRe = std::fmax(fMaxRe, std::fabs(ps->pcGaussianRandNumber[k].re));
        fMaxIm = std::fmax(fMaxIm, std::fabs(ps->pcGaussianRandNumber[k].im));
    }
    for (T_INT k = 0; k < n; ++k)
    {
        if (fMaxRe > 0.0f)
            ps->pcGaussianRandNumber[k].re /= fMaxRe;
        if (fMaxIm > 0.0f)
            ps->pcGaussianRandNumber[k].im /= fMaxIm;
    }
}

#if defined(TOVIX_SURFACE_AVX2)
// Eight points at a time where the processor offers AVX2; returns the points
// done (a multiple of 8), the caller finishes the rest.  kLane 0 reads the
// real parts, 1 the imaginary parts.
template <int kLane>
__attribute__((target("avx2"))) T_INT depthsAvx2(const float* pfIn, float* pf, T_INT n, float fScale, float fHalf,
                                                 float fH)
{
    const __m256 vScale = _mm256_set1_ps(fScale), vHalf = _mm256_set1_ps(fHalf), vH = _mm256_set1_ps(fH);
    const __m256 vZero = _mm256_setzero_ps();
    T_INT y = 0;
    for (; y + 8 <= n; y += 8)
    {
        const __m256 a = _mm256_loadu_ps(pfIn + 2 * y), b = _mm256_loadu_ps(pfIn + 2 * y + 8);
        // Per 128-bit lane: v0 v1 v4 v5 | v2 v3 v6 v7; then into order.
        const __m256 mixed = kLane == 0 ? _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))
                                        : _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256 re = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(mixed), _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256 f = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(re, vScale), vHalf), vHalf);
        _mm256_storeu_ps(pf + y, _mm256_min_ps(_mm256_max_ps(f, vZero), vH));
    }
    return y;
}

// Largest magnitude of lane kLane over the first points (a multiple of 16)
// of pf; *piDone gets that count.
template <int kLane>
__attribute__((target("avx2"))) float largestLaneAvx2(const float* pf, size_t n, size_t* piDone)
{
    const int m = 0x7fffffff;
    const __m256 vMask = kLane == 0 ? _mm256_castsi256_ps(_mm256_set_epi32(0, m, 0, m, 0, m, 0, m))
                                    : _mm256_castsi256_ps(_mm256_set_epi32(m, 0, m, 0, m, 0, m, 0));
    __m256 m0 = _mm256_setzero_ps(), m1 = m0, m2 = m0, m3 = m0;
    size_t k = 0;
    for (; k + 16 <= n; k += 16)
    {
        m0 = _mm256_max_ps(m0, _mm256_and_ps(_mm256_loadu_ps(pf + 2 * k), vMask));
        m1 = _mm256_max_ps(m1, _mm256_and_ps(_mm256_loadu_ps(pf + 2 * k + 8), vMask));
        m2 = _mm256_max_ps(m2, _mm256_and_ps(_mm256_loadu_ps(pf + 2 * k + 16), vMask));
        m3 = _mm256_max_ps(m3, _mm256_and_ps(_mm256_loadu_ps(pf + 2 * k + 24), vMask));
    }
    float pfLanes[8];
    _mm256_storeu_ps(pfLanes, _mm256_max_ps(_mm256_max_ps(m0, m1), _mm256_max_ps(m2, m3)));
    *piDone = k;
    return std::fmax(std::fmax(pfLanes[kLane], pfLanes[2 + kLane]), std::fmax(pfLanes[4 + kLane], pfLanes[6 + kLane]));
}
#endif

// Depths of the wave field into grid g: lane kLane (0 the real, 1 the
// imaginary parts) times fWaveScale, scaled into [0, H].
template <int kLane>
void writeDepths(tSurface* ps, T_INT g)
{
#if defined(TOVIX_SURFACE_AVX2)
    const bool bAvx2 = TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
#endif
    const T_FLOAT fHalf = 0.5f * ps->psEnvironment->sFrame.fSurfaceThreshold;
    const T_FLOAT fH = 2.0f * fHalf;
    const T_FLOAT fScale = ps->fWaveScale;
    T_FLOAT** ppf = ps->pppfSurfaceGrids[g];
    for (T_INT x = 0; x < ps->iRx; ++x)
    {
        const tTovixAlgCoreComplex* __restrict pc = ps->pcSurfaceWaves + static_cast<size_t>(x) * ps->iRy;
        T_FLOAT* __restrict pf = ppf[x];
        T_INT y = 0;
#if defined(TOVIX_SURFACE_AVX2)
        if (bAvx2)
            y = depthsAvx2<kLane>(reinterpret_cast<const float*>(pc), pf, ps->iRy, fScale, fHalf, fH);
#endif
#if defined(__SSE2__)
        // Four points at a time; the same operations in the same order as
        // the loop below, so the same bits.
        const __m128 vScale = _mm_set1_ps(fScale), vHalf = _mm_set1_ps(fHalf), vH = _mm_set1_ps(fH);
        const __m128 vZero = _mm_setzero_ps();
        const float* pfIn = reinterpret_cast<const float*>(pc);
        // (after the AVX2 loop: at most 7 points left)
        for (; y + 4 <= ps->iRy; y += 4)
        {
            const __m128 a = _mm_loadu_ps(pfIn + 2 * y), b = _mm_loadu_ps(pfIn + 2 * y + 4);
            const __m128 re =
                kLane == 0 ? _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)) : _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 f = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(re, vScale), vHalf), vHalf);
            _mm_storeu_ps(pf + y, _mm_min_ps(_mm_max_ps(f, vZero), vH));
        }
#endif
        for (; y < ps->iRy; ++y)
        {
            // Re / max may round a hair past 1: clamp into [0, H].
            const T_FLOAT v = kLane == 0 ? pc[y].re : pc[y].im;
            const T_FLOAT f = (v * fScale) * fHalf + fHalf;
            const T_FLOAT fLow = f > 0.0f ? f : 0.0f;
            pf[y] = fLow < fH ? fLow : fH;
        }
    }
}

// Largest magnitude of lane kLane (0 the real, 1 the imaginary parts) of n
// complex values.
template <int kLane>
float largestMagnitude(const tTovixAlgCoreComplex* __restrict pc, size_t n)
{
    float fMax = 0.0f;
    size_t k = 0;
#if defined(TOVIX_SURFACE_AVX2)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
        fMax = largestLaneAvx2<kLane>(reinterpret_cast<const float*>(pc), n, &k);
#endif
#if defined(__SSE2__)
    // Two points per vector: the lane's magnitudes kept, the other lanes
    // masked to 0; four running maxima.
    const int m = 0x7fffffff;
    const __m128 vMask = kLane == 0 ? _mm_castsi128_ps(_mm_set_epi32(0, m, 0, m))
                                    : _mm_castsi128_ps(_mm_set_epi32(m, 0, m, 0));
    __m128 m0 = _mm_setzero_ps(), m1 = m0, m2 = m0, m3 = m0;
    const float* pf = reinterpret_cast<const float*>(pc);
    for (; k + 8 <= n; k += 8)
    {
        m0 = _mm_max_ps(m0, _mm_and_ps(_mm_loadu_ps(pf + 2 * k), vMask));
        m1 = _mm_max_ps(m1, _mm_and_ps(_mm_loadu_ps(pf + 2 * k + 4), vMask));
        m2 = _mm_max_ps(m2, _mm_and_ps(_mm_loadu_ps(pf + 2 * k + 8), vMask));
        m3 = _mm_max_ps(m3, _mm_and_ps(_mm_loadu_ps(pf + 2 * k + 12), vMask));
    }
    float pfLanes[4];
    _mm_storeu_ps(pfLanes, _mm_max_ps(_mm_max_ps(m0, m1), _mm_max_ps(m2, m3)));
    fMax = std::fmax(fMax, std::fmax(pfLanes[kLane], pfLanes[2 + kLane]));
#endif
    for (; k < n; ++k)
    {
        const float a = std::fabs(kLane == 0 ? pc[k].re : pc[k].im);
        fMax = a > fMax ? a : fMax;
    }
    return fMax;
}

// The Hermitian part of the shifted spectrum S, h(k) = S(k) + conj(S(-k))
// (index -k: row (Rx - s) mod Rx, column (Ry - t) mod Ry), into pcOut
// (bAddImaginary false) or, times j, added to it (true): the inverse
// transform of h is twice the real part of that of S.  Two such parts, of
// two frames, give one transform whose real and imaginary parts are the two
// frames' fields.
void hermitianPart(const tSurface* ps, tTovixAlgCoreComplex* __restrict pcOut, bool bAddImaginary)
{
    const T_INT Rx = ps->iRx, Ry = ps->iRy;
    const tTovixAlgCoreComplex* pcS = ps->pcTimeShiftSurfaceSpectrum;
    for (T_INT x = 0; x < Rx; ++x)
    {
        const tTovixAlgCoreComplex* pcRow = pcS + static_cast<size_t>(x) * Ry;
        const tTovixAlgCoreComplex* pcMirror = pcS + static_cast<size_t>((Rx - x) % Rx) * Ry;
        tTovixAlgCoreComplex* pcDst = pcOut + static_cast<size_t>(x) * Ry;
        T_INT y = 1;
#if defined(__SSE2__)
        // Two points at a time: the mirror's pair Ry - y - 1, Ry - y swapped.
        const __m128 vConj = _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0));
        const __m128 vNegRe = _mm_castsi128_ps(_mm_set_epi32(0, int(0x80000000u), 0, int(0x80000000u)));
        for (; y + 2 <= Ry; y += 2)
        {
            const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(pcRow + y));
            const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(pcMirror + (Ry - y - 1)));
            const __m128 h = _mm_add_ps(a, _mm_xor_ps(_mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 0, 3, 2)), vConj));
            float* pf = reinterpret_cast<float*>(pcDst + y);
            if (bAddImaginary)
            {
                // j h = (-Im h, Re h)
                const __m128 jh = _mm_xor_ps(_mm_shuffle_ps(h, h, _MM_SHUFFLE(2, 3, 0, 1)), vNegRe);
                _mm_storeu_ps(pf, _mm_add_ps(_mm_loadu_ps(pf), jh));
            }
            else
                _mm_storeu_ps(pf, h);
        }
#endif
        // Column 0 (its own mirror column) and what the vector loop left.
        for (T_INT t = 0; t < Ry; t = t == 0 ? y : t + 1)
        {
            const tTovixAlgCoreComplex a = pcRow[t], b = pcMirror[(Ry - t) % Ry];
            const float fRe = a.re + b.re, fIm = a.im + (-b.im);
            if (bAddImaginary)
            {
                pcDst[t].re = pcDst[t].re + (-fIm);
                pcDst[t].im = pcDst[t].im + fRe;
            }
            else
            {
                pcDst[t].re = fRe;
                pcDst[t].im = fIm;
            }
        }
    }
}

// Block of n complex values plus room for a 64-byte aligned start; *ppcView
// is that start.
int allocAligned(tTovixAlgCoreComplex** ppcBlock, tTovixAlgCoreComplex** ppcView, int n, const char* pcName,
                 tTovixAlgCoreMemManagement* psMem)
{
    const int r = alloc1D(ppcBlock, n + TOVIX_SONAR_SURFACE_ALIGN_PAD, pcName, psMem);
    if (*ppcBlock == nullptr)
    {
        *ppcView = nullptr;
        return r != 0 ? r : 1;
    }
    const uintptr_t u = reinterpret_cast<uintptr_t>(*ppcBlock);
    *ppcView = reinterpret_cast<tTovixAlgCoreComplex*>((u + 63u) & ~uintptr_t(63u));
    return r;
}

int freeArrays(tSurface* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int n = ps->iRx * ps->iRy;
    free1D(&ps->pcSurfaceWavesBlock, n + TOVIX_SONAR_SURFACE_ALIGN_PAD, psMem);
    ps->pcSurfaceWaves = nullptr;
    free1D(&ps->pcPairBlock, n + TOVIX_SONAR_SURFACE_ALIGN_PAD, psMem);
    ps->pcPairSpectrum = nullptr;
    if (ps->pppfSurfaceGrids != nullptr)
    {
        void* pv = ps->pppfSurfaceGrids;
        TovixAlgCoreMemmanFree3D(&pv, TOVIX_SONAR_SURFACE_GRIDS, ps->iRx, ps->iRy, static_cast<int>(sizeof(T_FLOAT)),
                                 psMem);
        ps->pppfSurfaceGrids = nullptr;
    }
    ps->ppfCurrentSurface = nullptr;
    free1D(&ps->pcSurfaceSpectrum, n, psMem);
    free1D(&ps->pcTimeShiftBlock, n + TOVIX_SONAR_SURFACE_ALIGN_PAD, psMem);
    ps->pcTimeShiftSurfaceSpectrum = nullptr;
    free1D(&ps->pcTimeSurfaceSpectrum, n, psMem);
    free1D(&ps->pcGaussianRandNumber, n, psMem);
    free1D(&ps->pfW, n, psMem);
    free1D(&ps->pcPhasorStep, n, psMem);
    TovixAlgCorePalFft2DFree(ps->psFft2D);
    ps->psFft2D = nullptr;
    return 0;
}

}  // namespace

T_FLOAT TovixAlgCoreSyssimSonarSurfaceGaussian(T_FLOAT fA, T_FLOAT fB, T_FLOAT fSigma)
{
    const double d = static_cast<double>(fA) - static_cast<double>(fB);
    const double s = static_cast<double>(fSigma);
    return static_cast<T_FLOAT>(std::exp(-d * d / (2.0 * s * s)));
}

T_FLOAT TovixAlgCoreSyssimSonarSurfaceDirectionalSpreading(const tTovixAlgCoreSyssimSonarSurface* ps, T_FLOAT fKx,
                                                           T_FLOAT fKy)
{
    T_FLOAT a = static_cast<T_FLOAT>(std::atan2(static_cast<double>(fKy), static_cast<double>(fKx)) * 180.0 / kPi);
    if (a < 0.0f)
        a += 360.0f;
    const T_FLOAT d = ps->psEnvironment->sFrame.fWindDirection;
    const T_FLOAT s = ps->psEnvironment->fWindDirectionStandardDeviation;
    // The angle difference wraps at +-180 degrees.
    if (d < 180.0f)
        return (a <= d + 180.0f) ? TovixAlgCoreSyssimSonarSurfaceGaussian(a, d, s)
                                 : TovixAlgCoreSyssimSonarSurfaceGaussian(a, d + 360.0f, s);
    return (a >= d - 180.0f) ? TovixAlgCoreSyssimSonarSurfaceGaussian(a, d, s)
                             : TovixAlgCoreSyssimSonarSurfaceGaussian(a, d - 360.0f, s);
}

void TovixAlgCoreSyssimSonarSurfaceDrawGaussianNumbers(tTovixAlgCoreSyssimSonarSurface* ps)
{
    const T_INT n = ps->iRx * ps->iRy;
    for (T_INT k = 0; k < n; ++k)
    {
        ps->pcGaussianRandNumber[k].re = TovixPalGetRandomGaussian();
        ps->pcGaussianRandNumber[k].im = TovixPalGetRandomGaussian();
    }
    normaliseGaussian(ps);
}

void TovixAlgCoreSyssimSonarSurfaceSetGaussianNumbers(tTovixAlgCoreSyssimSonarSurface* ps,
                                                      const tTovixAlgCoreComplex* pcNumbers)
{
    std::memcpy(ps->pcGaussianRandNumber, pcNumbers,
                static_cast<size_t>(ps->iRx) * static_cast<size_t>(ps->iRy) * sizeof(tTovixAlgCoreComplex));
    normaliseGaussian(ps);
}

void TovixAlgCoreSyssimSonarSurfaceApplyDirection(tTovixAlgCoreSyssimSonarSurface* ps)
{
    const double dX = ps->psEnvironment->pfEnvSize[0];
    const double dY = ps->psEnvironment->pfEnvSize[1];
    for (T_INT s = 0; s < ps->iRx; ++s)
    {
        const T_FLOAT fKx = static_cast<T_FLOAT>(waveNumber(s, ps->iRx, dX));
        for (T_INT t = 0; t < ps->iRy; ++t)
        {
            const T_FLOAT fKy = static_cast<T_FLOAT>(waveNumber(t, ps->iRy, dY));
            const T_FLOAT fD = TovixAlgCoreSyssimSonarSurfaceDirectionalSpreading(ps, fKx, fKy);
            const size_t k = static_cast<size_t>(s) * ps->iRy + t;
            ps->pcTimeSurfaceSpectrum[k].re = ps->pcSurfaceSpectrum[k].re * fD;
            ps->pcTimeSurfaceSpectrum[k].im = ps->pcSurfaceSpectrum[k].im * fD;
        }
    }
    // The shifted spectrum rotates from the old product: start afresh.
    ps->iPhasorFrame = -1;
}

void TovixAlgCoreSyssimSonarSurfaceComputeSpectrum(tTovixAlgCoreSyssimSonarSurface* ps)
{
    const double dX = ps->psEnvironment->pfEnvSize[0];
    const double dY = ps->psEnvironment->pfEnvSize[1];
    const double dV = ps->psEnvironment->sFrame.fWindSpeed;
    // Largest wave supported by the wind (m).
    const double dL = dV * dV / kGravity;
    for (T_INT s = 0; s < ps->iRx; ++s)
    {
        const double dKx = waveNumber(s, ps->iRx, dX);
        for (T_INT t = 0; t < ps->iRy; ++t)
        {
            const double dKy = waveNumber(t, ps->iRy, dY);
            const double dK2 = dKx * dKx + dKy * dKy;
            const double dK = std::sqrt(dK2);
            const size_t k = static_cast<size_t>(s) * ps->iRy + t;
            // Dispersion as this simulator has always used it: tanh(k) k g.
            ps->pfW[k] = static_cast<T_FLOAT>(std::sqrt(std::tanh(dK) * dK * kGravity));
            const double dLk2 = dL * dL * dK2;
            // No wind (L = 0) or the zero wave number: no energy.
            const double dP = (dK2 == 0.0 || dLk2 == 0.0) ? 0.0 : std::exp(-1.0 / dLk2) / (dK2 * dK2);
            const double dAmp = std::sqrt(dP) / std::sqrt(2.0);
            ps->pcSurfaceSpectrum[k].re = static_cast<T_FLOAT>(dAmp * ps->pcGaussianRandNumber[k].re);
            ps->pcSurfaceSpectrum[k].im = static_cast<T_FLOAT>(dAmp * ps->pcGaussianRandNumber[k].im);
        }
    }
    TovixAlgCoreSyssimSonarSurfaceApplyDirection(ps);
    ++ps->iSpectrumCount;
}

void TovixAlgCoreSyssimSonarSurfaceInverseFft(tTovixAlgCoreSyssimSonarSurface* ps)
{
    const size_t n = static_cast<size_t>(ps->iRx) * static_cast<size_t>(ps->iRy);
    if (ps->psEnvironment->sFrame.fWindSpeed > 0.0f)
    {
        TovixAlgCorePalFft2DComplex(ps->psFft2D, ps->pcTimeShiftSurfaceSpectrum, ps->pcSurfaceWaves, -1);
        return;
    }
    for (size_t k = 0; k < n; ++k)
    {
        ps->pcSurfaceWaves[k].re = 0.1f;
        ps->pcSurfaceWaves[k].im = 0.0f;
    }
}

namespace
{

// exp(j w t) per point from cos and sin.
void phasorsAt(const tSurface* ps, double dT, tTovixAlgCoreComplex* pc)
{
    const size_t n = static_cast<size_t>(ps->iRx) * static_cast<size_t>(ps->iRy);
    for (size_t k = 0; k < n; ++k)
    {
        const double dPhase = static_cast<double>(ps->pfW[k]) * dT;
        pc[k].re = static_cast<float>(std::cos(dPhase));
        pc[k].im = static_cast<float>(std::sin(dPhase));
    }
}

// Shifted spectrum at time t: the directional spectrum times exp(j w t).
void anchorAt(tSurface* ps, double dT)
{
    const size_t n = static_cast<size_t>(ps->iRx) * static_cast<size_t>(ps->iRy);
    const tTovixAlgCoreComplex* __restrict pcH = ps->pcTimeSurfaceSpectrum;
    tTovixAlgCoreComplex* __restrict pcOut = ps->pcTimeShiftSurfaceSpectrum;
    for (size_t k = 0; k < n; ++k)
    {
        const double dPhase = static_cast<double>(ps->pfW[k]) * dT;
        const float c = static_cast<float>(std::cos(dPhase)), s = static_cast<float>(std::sin(dPhase));
        const tTovixAlgCoreComplex h = pcH[k];
        pcOut[k].re = h.re * c - h.im * s;
        pcOut[k].im = h.re * s + h.im * c;
    }
}

// One frame on: every wave of the shifted spectrum rotates by its step
// (the vector layer's complex product, in place).
void rotateOneFrame(tSurface* ps)
{
    tovixpal::complexMul(ps->pcTimeShiftSurfaceSpectrum, ps->pcPhasorStep, ps->pcTimeShiftSurfaceSpectrum,
                         ps->iRx * ps->iRy, nullptr, false);
}

// The shifted spectrum of frame n: one rotation on from frame n - 1, or
// afresh every TOVIX_SONAR_SURFACE_REANCHOR frames and after a change.
void advanceTo(tSurface* ps, T_INT n)
{
    if (n % TOVIX_SONAR_SURFACE_REANCHOR != 0 && ps->iPhasorFrame == n - 1)
        rotateOneFrame(ps);
    else
        anchorAt(ps, static_cast<double>(n) * ps->fFramePeriod * kTimeLapse);
    ps->iPhasorFrame = n;
}

}  // namespace

void TovixAlgCoreSyssimSonarSurfaceShiftInTime(tTovixAlgCoreSyssimSonarSurface* ps, T_FLOAT fTime)
{
    const size_t n = static_cast<size_t>(ps->iRx) * static_cast<size_t>(ps->iRy);
    anchorAt(ps, fTime);
    ps->iPhasorFrame = -1;
    TovixAlgCoreSyssimSonarSurfaceInverseFft(ps);
    tTovixAlgCoreComplex* __restrict pc = ps->pcSurfaceWaves;
    const float fMax = largestMagnitude<0>(pc, n);
    if (fMax != 0.0f)
    {
        const float fScale = 1.0f / fMax;
        for (size_t k = 0; k < n; ++k)
            pc[k].re *= fScale;
    }
    ps->fWaveScale = 1.0f;
}

tTovixAlgCoreSyssimSonarSurface* TovixAlgCoreSyssimSonarSurfaceInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    struct tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, const char* pcKey, const char* pcDescription,
    const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder)
{
    (void)pcParentPrefix;  // the surface reads no keys of its own
    if (psEnvironment == nullptr || psEnvironment->pfEnvSize == nullptr || psEnvironment->piSurfaceRes == nullptr ||
        iFrameshift < 1 || !(fSampleRate > 0.0f) || psEnvironment->piSurfaceRes[0] < 1 ||
        psEnvironment->piSurfaceRes[1] < 1)
        return nullptr;
    // Frames of one impulse response: the box must hold at least one FFT.
    const double dX = psEnvironment->pfEnvSize[0], dY = psEnvironment->pfEnvSize[1], dZ = psEnvironment->pfEnvSize[2];
    const double dIrl = std::ceil(std::sqrt(dX * dX + dY * dY + dZ * dZ) * 2.0 / kReferenceSoundSpeed * fSampleRate);
    const double dSlots = std::ceil((dIrl - iFftOrder) / static_cast<double>(iFrameshift)) + 1.0;
    if (!(dSlots > 0.0))
    {
        TovixAlgCoreMessage("System environment size too small with respect to FFT-size. ", 3);
        return nullptr;
    }
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tSurface* ps =
        initModule<tSurface>(&psMem, psMemParent, &psProfiler, psProfilerParent, "SonarSystemEnvironmentSurface",
                             "Sonar system simulation environment surface", iFrameshift, fSampleRate, iFftOrder,
                             pcKey, pcDescription);
    if (ps == nullptr)
        return nullptr;
    ps->psEnvironment = psEnvironment;
    ps->iImpulseResponseLength = static_cast<T_INT>(dIrl);
    ps->iNumPlotSlots = static_cast<T_INT>(dSlots);
    ps->fFramePeriod = static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
    ps->iRx = psEnvironment->piSurfaceRes[0];
    ps->iRy = psEnvironment->piSurfaceRes[1];

    const int64_t iPoints = int64_t(ps->iRx) * int64_t(ps->iRy);
    int iFail = iPoints > (int64_t(1) << 24) ? 1 : 0;
    if (iFail == 0)
    {
        const int n = static_cast<int>(iPoints);
        ps->psFft2D = TovixAlgCorePalFft2DInit(psMem, ps->iRx, ps->iRy);
        iFail |= ps->psFft2D == nullptr ? 1 : 0;
        iFail |= allocAligned(&ps->pcSurfaceWavesBlock, &ps->pcSurfaceWaves, n, "pcSurfaceWaves", psMem);
        iFail |= allocAligned(&ps->pcPairBlock, &ps->pcPairSpectrum, n, "pcPairSpectrum", psMem);
        void* pv = nullptr;
        iFail |= TovixAlgCoreMemmanAlloc3D(&pv, TOVIX_SONAR_SURFACE_GRIDS, ps->iRx, ps->iRy,
                                           static_cast<int>(sizeof(T_FLOAT)), "pppfSurfaceGrids", psMem);
        ps->pppfSurfaceGrids = static_cast<T_FLOAT***>(pv);
        iFail |= alloc1D(&ps->pcSurfaceSpectrum, n, "pcSurfaceSpectrum", psMem);
        iFail |= allocAligned(&ps->pcTimeShiftBlock, &ps->pcTimeShiftSurfaceSpectrum, n, "pcTimeShiftSurfaceSpectrum",
                              psMem);
        iFail |= alloc1D(&ps->pcTimeSurfaceSpectrum, n, "pcTimeSurfaceSpectrum", psMem);
        iFail |= alloc1D(&ps->pcGaussianRandNumber, n, "pcGaussianRandNumber", psMem);
        iFail |= alloc1D(&ps->pfW, n, "pfW", psMem);
        iFail |= alloc1D(&ps->pcPhasorStep, n, "pcPhasorStep", psMem);
    }
    if (iFail != 0)
    {
        TovixAlgCoreSyssimSonarSurfaceFree(ps);
        return nullptr;
    }
    TovixAlgCoreSyssimSonarSurfaceDrawGaussianNumbers(ps);
    TovixAlgCoreSyssimSonarSurfaceComputeSpectrum(ps);
    // The angular frequencies depend on the wave numbers only: the step of
    // one frame is fixed for the life of the surface.
    phasorsAt(ps, static_cast<double>(ps->fFramePeriod) * kTimeLapse, ps->pcPhasorStep);
    TovixAlgCoreSyssimSonarSurfaceShiftInTime(ps, 0.0f);
    writeDepths<0>(ps, 0);
    ps->ppfCurrentSurface = ps->pppfSurfaceGrids[0];
    ps->iPendingFrame = -1;
    ps->iPreparedFrame = -1;
    ps->iPublishedGrid = 0;
    ps->iViewGrid = -1;
    ps->iPlotSlot = 0;
    return ps;
}

namespace
{
// The grid the next frame writes: neither the one published last (the
// frame's own readers and a view about to hold it) nor the one a view holds.
// A view stores its hold before it checks that the grid is still the
// published one, and the frame publishes before it looks at the hold, so a
// grid the view may read is never chosen.
T_INT gridToWrite(const tSurface* ps)
{
    const T_INT iPublished = ps->iPublishedGrid;
    const T_INT iHeld = TovixAlgCoreFlagLoad(&ps->iViewGrid);
    for (T_INT g = 0; g < TOVIX_SONAR_SURFACE_GRIDS; ++g)
        if (g != iPublished && g != iHeld)
            return g;
    return (iPublished + 1) % TOVIX_SONAR_SURFACE_GRIDS;  // not reached with three grids
}
}  // namespace

T_FLOAT TovixAlgCoreSyssimSonarSurfaceProcess(tTovixAlgCoreSyssimSonarSurface* ps)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const T_INT g = gridToWrite(ps);
    ps->iPlotSlot = g;
    if (ps->psEnvironment->sFrame.fWindSpeed >= 1.0f)
    {
        const T_INT n = ps->iFrameCounter;
        const size_t iPoints = static_cast<size_t>(ps->iRx) * static_cast<size_t>(ps->iRy);
        // The transform's scale does not matter: the field is divided by its
        // largest magnitude anyway, so the 1 / (Rx Ry) pass is left out and
        // the division is folded into the depths.
        if (ps->iPendingFrame == n && ps->iPhasorFrame == n)
        {
            // This frame's field came with the last frame's transform.
            const float fMax = largestMagnitude<1>(ps->pcSurfaceWaves, iPoints);
            ps->fWaveScale = fMax != 0.0f ? 1.0f / fMax : 1.0f;
            writeDepths<1>(ps, g);
            ps->iPendingFrame = -1;
            // The next transform's input made here, so that the two frames
            // share the work: the parts of the next two frames' spectra.
            if ((n + 2) % TOVIX_SONAR_SURFACE_REANCHOR != 0)
            {
                advanceTo(ps, n + 1);
                hermitianPart(ps, ps->pcPairSpectrum, false);
                advanceTo(ps, n + 2);
                hermitianPart(ps, ps->pcPairSpectrum, true);
                ps->iPreparedFrame = n + 1;
            }
        }
        else
        {
            const bool bPrepared = ps->iPreparedFrame == n && ps->iPhasorFrame == n + 1;
            ps->iPreparedFrame = -1;
            if (bPrepared)
            {
                TovixAlgCorePalFft2DComplexUnscaled(ps->psFft2D, ps->pcPairSpectrum, ps->pcSurfaceWaves, -1);
                ps->iPendingFrame = n + 1;
            }
            else
            {
                advanceTo(ps, n);
                // The next frame's spectrum follows by a rotation: one
                // transform gives both fields (this frame's real, the next
                // one's imaginary).
                if ((n + 1) % TOVIX_SONAR_SURFACE_REANCHOR != 0)
                {
                    hermitianPart(ps, ps->pcPairSpectrum, false);
                    advanceTo(ps, n + 1);
                    hermitianPart(ps, ps->pcPairSpectrum, true);
                    TovixAlgCorePalFft2DComplexUnscaled(ps->psFft2D, ps->pcPairSpectrum, ps->pcSurfaceWaves, -1);
                    ps->iPendingFrame = n + 1;
                }
                else
                    TovixAlgCorePalFft2DComplexUnscaled(ps->psFft2D, ps->pcTimeShiftSurfaceSpectrum,
                                                        ps->pcSurfaceWaves, -1);
            }
            const float fMax = largestMagnitude<0>(ps->pcSurfaceWaves, iPoints);
            ps->fWaveScale = fMax != 0.0f ? 1.0f / fMax : 1.0f;
            writeDepths<0>(ps, g);
        }
    }
    else
    {
        // Too little wind for waves: a flat surface, and the time restarts.
        ps->iPendingFrame = -1;
        ps->iPreparedFrame = -1;
        for (T_INT x = 0; x < ps->iRx; ++x)
            std::memset(ps->pppfSurfaceGrids[g][x], 0, static_cast<size_t>(ps->iRy) * sizeof(T_FLOAT));
        ps->iFrameCounter = 1;
    }
    ps->ppfCurrentSurface = ps->pppfSurfaceGrids[g];
    TovixAlgCoreFlagStore(&ps->iPublishedGrid, g);
    ++ps->iFrameCounter;
    return TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreSyssimSonarSurfaceReset(tTovixAlgCoreSyssimSonarSurface* ps)
{
    ps->iFrameCounter = 0;
    ps->iPendingFrame = -1;
    ps->iPreparedFrame = -1;
    std::memset(ps->pcSurfaceWaves, 0,
                static_cast<size_t>(ps->iRx) * static_cast<size_t>(ps->iRy) * sizeof(tTovixAlgCoreComplex));
    // The grid last written stays current; the next frame writes another.
    return 0;
}

const T_FLOAT* const* TovixAlgCoreSyssimSonarSurfaceHoldGrid(tTovixAlgCoreSyssimSonarSurface* ps)
{
    for (;;)
    {
        const T_INT g = TovixAlgCoreFlagLoad(&ps->iPublishedGrid);
        TovixAlgCoreFlagStore(&ps->iViewGrid, g);
        // Still the published grid after the hold was stored: every frame
        // from here on sees the hold and writes another grid.  A frame that
        // published meanwhile may have chosen g: try the newer grid.
        if (TovixAlgCoreFlagLoad(&ps->iPublishedGrid) == g)
            return ps->pppfSurfaceGrids[g];
    }
}

void TovixAlgCoreSyssimSonarSurfaceReleaseGrid(tTovixAlgCoreSyssimSonarSurface* ps)
{
    TovixAlgCoreFlagStore(&ps->iViewGrid, -1);
}

int TovixAlgCoreSyssimSonarSurfaceFree(tTovixAlgCoreSyssimSonarSurface* ps)
{
    if (ps == nullptr)
        return 0;
    freeArrays(ps);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tSurface)), psMem, ps->psProfiler);
}
