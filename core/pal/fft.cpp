#include "core/pal/fft.h"

#include <fftw3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_primitives.h"
#include "core/runtime/app_services.h"
#include "core/runtime/memman.h"
#include "core/runtime/memman_release.h"
#include "core/runtime/message.h"

namespace
{

// FFTW's planner keeps global state (plans, wisdom): every plan is made and
// destroyed, and wisdom read and written, under this lock.  Executing a plan
// needs no lock.
std::mutex g_planMutex;

// Planning state, guarded by g_planMutex.
int g_iEffortChosen = TOVIX_PAL_FFT_PLAN_DEFAULT;  // by TovixAlgCorePalFftSetPlanningEffort
bool g_bEnvironmentRead = false;
int g_iEnvironmentEffort = TOVIX_PAL_FFT_PLAN_MEASURE;
char g_pcWisdomFile[4096] = "";  // "" = no file
bool g_bWisdomWriteReported = false;

// A wisdom file of a few hundred lengths is some ten kB; anything far larger
// is not ours and is refused before FFTW parses it.
const long kMaxWisdomBytes = 16L * 1024L * 1024L;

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

// Effort in force (lock held).  The environment is read once.
int currentEffortLocked()
{
    if (g_iEffortChosen != TOVIX_PAL_FFT_PLAN_DEFAULT)
        return g_iEffortChosen;
    if (!g_bEnvironmentRead)
    {
        g_bEnvironmentRead = true;
        const char* pcValue = std::getenv("TOVIX_FFT_PLANNING");
        if (pcValue != nullptr && pcValue[0] != '\0')
        {
            char pcLower[16] = "";
            size_t i = 0;
            for (; pcValue[i] != '\0' && i + 1 < sizeof(pcLower); i++)
                pcLower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(pcValue[i])));
            pcLower[i] = '\0';
            if (pcValue[i] == '\0' && std::strcmp(pcLower, "estimate") == 0)
                g_iEnvironmentEffort = TOVIX_PAL_FFT_PLAN_ESTIMATE;
            else if (pcValue[i] == '\0' && std::strcmp(pcLower, "measure") == 0)
                g_iEnvironmentEffort = TOVIX_PAL_FFT_PLAN_MEASURE;
            else if (pcValue[i] == '\0' && std::strcmp(pcLower, "patient") == 0)
                g_iEnvironmentEffort = TOVIX_PAL_FFT_PLAN_PATIENT;
            else
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "TOVIX_FFT_PLANNING=%.64s is none of estimate, measure and patient; FFT "
                                     "set-ups are measured.",
                                     pcValue);
        }
    }
    return g_iEnvironmentEffort;
}

unsigned plannerFlags(int iEffort)
{
    switch (iEffort)
    {
    case TOVIX_PAL_FFT_PLAN_ESTIMATE:
        return FFTW_ESTIMATE;
    case TOVIX_PAL_FFT_PLAN_PATIENT:
        return FFTW_PATIENT;
    default:
        return FFTW_MEASURE;
    }
}

// Folder part of a file name ("" when it has none), into pcFolder.
void folderOf(const char* pcFile, char* pcFolder, size_t iSize)
{
    const char* pcSlash = std::strrchr(pcFile, '/');
    const char* pcBackslash = std::strrchr(pcFile, '\\');
    if (pcBackslash != nullptr && (pcSlash == nullptr || pcBackslash > pcSlash))
        pcSlash = pcBackslash;
    size_t iLength = pcSlash != nullptr ? static_cast<size_t>(pcSlash - pcFile) : 0;
    if (iLength >= iSize)
        iLength = 0;
    std::memcpy(pcFolder, pcFile, iLength);
    pcFolder[iLength] = '\0';
}

// Writes everything the planner knows to the wisdom file (lock held):
// first to a temporary file beside it, then renamed over it, so that a
// reader never sees half a file.  A failure is reported once per file.
void saveWisdomLocked()
{
    if (g_pcWisdomFile[0] == '\0')
        return;
    char pcFolder[sizeof(g_pcWisdomFile)];
    folderOf(g_pcWisdomFile, pcFolder, sizeof(pcFolder));
    char pcTemporary[sizeof(g_pcWisdomFile) + 32];
    std::snprintf(pcTemporary, sizeof(pcTemporary), "%s.%ld.tmp", g_pcWisdomFile, static_cast<long>(getpid()));
    struct stat sFolder;
    const bool bFolder = pcFolder[0] == '\0' || (stat(pcFolder, &sFolder) == 0 && S_ISDIR(sFolder.st_mode)) ||
                         makePath(pcFolder) == 0;
    if (bFolder && fftwf_export_wisdom_to_filename(pcTemporary) != 0 &&
        std::rename(pcTemporary, g_pcWisdomFile) == 0)
        return;
    std::remove(pcTemporary);
    if (!g_bWisdomWriteReported)
    {
        g_bWisdomWriteReported = true;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "FFT wisdom could not be written to %.900s.", g_pcWisdomFile);
    }
}

// The two plans of a set-up on its staging buffers, with the given flags.
void makePlans(T_INT iType, T_INT iLength, float* pfIn, float* pfOut, unsigned iFlags, fftwf_plan* ppForward,
               fftwf_plan* ppInverse)
{
    fftwf_complex* pcIn = reinterpret_cast<fftwf_complex*>(pfIn);
    fftwf_complex* pcOut = reinterpret_cast<fftwf_complex*>(pfOut);
    if (iType == TOVIX_PAL_FFT_REAL)
    {
        *ppForward = fftwf_plan_dft_r2c_1d(iLength, pfIn, pcOut, iFlags);
        *ppInverse = fftwf_plan_dft_c2r_1d(iLength, pcIn, pfOut, iFlags);
    }
    else
    {
        *ppForward = fftwf_plan_dft_1d(iLength, pcIn, pcOut, FFTW_FORWARD, iFlags);
        *ppInverse = fftwf_plan_dft_1d(iLength, pcIn, pcOut, FFTW_BACKWARD, iFlags);
    }
}

void destroyPlan(fftwf_plan* pp)
{
    if (*pp != nullptr)
        fftwf_destroy_plan(*pp);
    *pp = nullptr;
}

unsigned char* alignUp(unsigned char* pc, uintptr_t iAlignment)
{
    const uintptr_t iAddress = reinterpret_cast<uintptr_t>(pc);
    return pc + ((iAlignment - iAddress % iAlignment) % iAlignment);
}

// FFTW's SIMD alignment modulus less one (15 for the SSE/AVX builds), found
// once from fftwf_alignment_of; all ones should it exceed the stages'
// alignment (then every row is staged).
uintptr_t planAlignmentMask()
{
    static const uintptr_t s_iMask = []() {
        for (uintptr_t m = 4; m <= kStageAlignment; m *= 2)
            if (fftwf_alignment_of(reinterpret_cast<float*>(m)) == 0)
                return m - 1;
        return ~uintptr_t(0);
    }();
    return s_iMask;
}

// True when FFTW can run the plans made on the staging buffers on p itself:
// FFTW requires the alignment of the planning arrays modulo its SIMD
// alignment, and the stages sit at offset 0 of every such boundary.  Rows of
// the core's arrays are never 16-byte aligned and take the staging path;
// rows of the filterbanks' own work buffers and fftwf_malloc'd ones go
// straight through.
inline bool alignedForPlans(const tTovixAlgCorePalFft* psFft, const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & static_cast<uintptr_t>(psFft->iRowAlignMask)) == 0;
}

// Source and destination that FFTW can use as they are: aligned like the
// plans and apart (the plans are out of place).
inline bool direct(const tTovixAlgCorePalFft* psFft, const void* pvIn, size_t iInBytes, const void* pvOut,
                   size_t iOutBytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(pvIn);
    const uintptr_t b = reinterpret_cast<uintptr_t>(pvOut);
    return ((a | b) & static_cast<uintptr_t>(psFft->iRowAlignMask)) == 0 && (a >= b + iOutBytes || b >= a + iInBytes);
}

// Neither source nor destination aligned like the plans: both go through the
// stages, whether the rows overlap or not (the whole source is copied to the
// input stage before anything is written to the destination).
inline bool bothUnaligned(const tTovixAlgCorePalFft* psFft, const void* pvIn, const void* pvOut)
{
    const uintptr_t m = static_cast<uintptr_t>(psFft->iRowAlignMask);
    return (reinterpret_cast<uintptr_t>(pvIn) & m) != 0 && (reinterpret_cast<uintptr_t>(pvOut) & m) != 0;
}

inline bool overlap(const void* pvA, size_t iBytesA, const void* pvB, size_t iBytesB)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(pvA);
    const uintptr_t b = reinterpret_cast<uintptr_t>(pvB);
    return a < b + iBytesB && b < a + iBytesA;
}

// The inverse scaling by 1 / N: a multiplication per value, so every width
// gives the same bits.  The vector layer's scaling members run it on the
// widest instruction set in force (four AVX2 registers a step where chosen).
// n is at most twice the transform length, which fits the members' int.
void scaleInPlace(float* pf, size_t n, float fScale)
{
    TovixPalMult1DFloatWithScalar(pf, fScale, static_cast<int>(n));
}

// pfDst and pfSrc do not overlap (pfSrc is the output stage).
void scaleCopy(float* pfDst, const float* pfSrc, size_t n, float fScale)
{
    TovixPalMult1DFloatWithScalarToDest(pfSrc, pfDst, fScale, static_cast<int>(n));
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
    if (eKind == FFT_C2R || bOverlap || !alignedForPlans(psFft, pfIn))
    {
        std::memcpy(psFft->pfStageIn, pfIn, iInFloats * sizeof(float));
        pfSrc = psFft->pfStageIn;
    }
    float* pfDst = alignedForPlans(psFft, pfOut) ? pfOut : psFft->pfStageOut;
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
            scaleCopy(pfOut, pfDst, iOutFloats, fScale);
        }
        else
        {
            std::memcpy(pfOut, pfDst, iOutFloats * sizeof(float));
        }
    }
    else if (bScale)
    {
        scaleInPlace(pfOut, iOutFloats, fScale);
    }
}

// Release function of a set-up's plan block that a memory teardown frees
// because the set-up was never freed: the plans are FFTW's memory.
void releaseLeftPlans(void* pvSpecArea)
{
    tFftPlans* psPlans = reinterpret_cast<tFftPlans*>(alignUp(static_cast<unsigned char*>(pvSpecArea), kStageAlignment));
    std::lock_guard<std::mutex> lock(g_planMutex);
    destroyPlan(&psPlans->psForward);
    destroyPlan(&psPlans->psInverse);
}

// The plan block and the two staging buffers of a 1-D or 2-D set-up (the
// spec buffer iSpecBufferBytes long, the other psFft->iBufferSize), the
// stages aligned, no plans yet, the plan block tagged so that a teardown
// releases left plans.  Null when an allocation failed (the caller releases
// what was got).
template <typename Fft>
tFftPlans* allocPlanBlockAndStages(Fft* psFft, int iSpecBufferBytes, tTovixAlgCoreMemManagement* psMem)
{
    psFft->iSpecSize = static_cast<T_INT>(sizeof(tFftPlans) + kStageAlignment);
    if (TovixAlgCoreMemmanAlloc1D(&psFft->pcSpecArea, psFft->iSpecSize, 1, "cIppiSpecArea", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&psFft->pcSpecBuffer, iSpecBufferBytes, 1, "cIppiSpecBuffer", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&psFft->pcBuffer, psFft->iBufferSize, 1, "cIppiBuffer", psMem) != 0)
        return nullptr;
    psFft->pfStageIn = reinterpret_cast<T_FLOAT*>(alignUp(psFft->pcSpecBuffer, kStageAlignment));
    psFft->pfStageOut = reinterpret_cast<T_FLOAT*>(alignUp(psFft->pcBuffer, kStageAlignment));
    tFftPlans* psPlans = reinterpret_cast<tFftPlans*>(alignUp(psFft->pcSpecArea, kStageAlignment));
    psPlans->psForward = nullptr;
    psPlans->psInverse = nullptr;
    TovixAlgCoreMemmanSetTagRelease(TOVIX_MEMMAN_TAG_FFT_PLANS, releaseLeftPlans);
    TovixAlgCoreMemmanTagBlock(psMem, psFft->pcSpecArea, TOVIX_MEMMAN_TAG_FFT_PLANS);
    return psPlans;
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
    psFft->iSpecBufferSize = iStageBytes;
    psFft->iBufferSize = iStageBytes;
    tFftPlans* psPlans = allocPlanBlockAndStages(psFft, psFft->iSpecBufferSize, psMem);
    if (psPlans == nullptr)
    {
        releaseSetup(psFft);
        return nullptr;
    }

    {
        // Known plans (wisdom) first; only what is not known is timed, and
        // then the wisdom file gets the news.
        std::lock_guard<std::mutex> lock(g_planMutex);
        // Settled here, not on the processing thread.
        const uintptr_t iMask = planAlignmentMask();
        psFft->iRowAlignMask = iMask < uintptr_t(kStageAlignment) ? static_cast<T_INT>(iMask) : -1;
        const int iEffort = currentEffortLocked();
        const unsigned iFlags = plannerFlags(iEffort);
        if (iEffort == TOVIX_PAL_FFT_PLAN_ESTIMATE)
        {
            makePlans(iType, iLength, psFft->pfStageIn, psFft->pfStageOut, iFlags, &psPlans->psForward,
                      &psPlans->psInverse);
            psFft->iPlanSource = TOVIX_PAL_FFT_PLANNED_ESTIMATED;
        }
        else
        {
            makePlans(iType, iLength, psFft->pfStageIn, psFft->pfStageOut, iFlags | FFTW_WISDOM_ONLY,
                      &psPlans->psForward, &psPlans->psInverse);
            psFft->iPlanSource = TOVIX_PAL_FFT_PLANNED_FROM_WISDOM;
            if (psPlans->psForward == nullptr || psPlans->psInverse == nullptr)
            {
                destroyPlan(&psPlans->psForward);
                destroyPlan(&psPlans->psInverse);
                makePlans(iType, iLength, psFft->pfStageIn, psFft->pfStageOut, iFlags, &psPlans->psForward,
                          &psPlans->psInverse);
                psFft->iPlanSource = TOVIX_PAL_FFT_PLANNED_MEASURED;
                if (psPlans->psForward != nullptr && psPlans->psInverse != nullptr)
                    saveWisdomLocked();
            }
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
    // Measuring has scribbled over the stages; start from zeros.
    std::memset(psFft->pfStageIn, 0, static_cast<size_t>(iStageFloats) * sizeof(float));
    std::memset(psFft->pfStageOut, 0, static_cast<size_t>(iStageFloats) * sizeof(float));
    return psFft;
}

namespace
{

// The calls TovixAlgCorePalFftForwardReal hands on: out of line, so that
// its common case (rows FFTW can use as they are) saves and restores no
// registers and ends in a jump to FFTW, as the complex transform does.
__attribute__((noinline)) void forwardRealRefused()
{
    reportFailure("ippsFFTFwd_RToCCS_32f");
}

__attribute__((noinline)) void forwardRealStaged(const tTovixAlgCorePalFft* psFft, const T_FLOAT* pfSrc,
                                                 tTovixAlgCoreComplex* pcDst)
{
    const size_t n = static_cast<size_t>(psFft->iLength);
    runPlan(psFft, static_cast<tFftPlans*>(psFft->pvRealSpec)->psForward, FFT_R2C, pfSrc, n,
            reinterpret_cast<float*>(pcDst), 2 * (n / 2 + 1), false);
}

}  // namespace

void TovixAlgCorePalFftForwardReal(tTovixAlgCorePalFft* psFft, const T_FLOAT* pfSrc, tTovixAlgCoreComplex* pcDst)
{
    if (psFft == nullptr || psFft->pvRealSpec == nullptr || pfSrc == nullptr || pcDst == nullptr)
    {
        forwardRealRefused();
        return;
    }
    const size_t n = static_cast<size_t>(psFft->iLength);
    if (!direct(psFft, pfSrc, n * sizeof(float), pcDst, (n / 2 + 1) * sizeof(tTovixAlgCoreComplex)))
    {
        forwardRealStaged(psFft, pfSrc, pcDst);
        return;
    }
    // Out-of-place r2c only reads its input.
    fftwf_execute_dft_r2c(static_cast<tFftPlans*>(psFft->pvRealSpec)->psForward, const_cast<float*>(pfSrc),
                          reinterpret_cast<fftwf_complex*>(pcDst));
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

void TovixAlgCorePalFftInverseRealUnscaledConsuming(tTovixAlgCorePalFft* psFft, tTovixAlgCoreComplex* pcSrc,
                                                    T_FLOAT* pfDst)
{
    if (psFft == nullptr || psFft->pvRealSpec == nullptr || pcSrc == nullptr || pfDst == nullptr)
    {
        reportFailure("ippsFFTInv_CCSToR_32f");
        return;
    }
    const size_t n = static_cast<size_t>(psFft->iLength);
    const fftwf_plan psInverse = static_cast<tFftPlans*>(psFft->pvRealSpec)->psInverse;
    if (direct(psFft, pcSrc, (n / 2 + 1) * sizeof(tTovixAlgCoreComplex), pfDst, n * sizeof(float)))
    {
        // The plan was made allowed to destroy its input.
        fftwf_execute_dft_c2r(psInverse, reinterpret_cast<fftwf_complex*>(pcSrc), pfDst);
        return;
    }
    runPlan(psFft, psInverse, FFT_C2R, reinterpret_cast<const float*>(pcSrc), 2 * (n / 2 + 1), pfDst, n, false);
}

namespace
{

// A call TovixAlgCorePalFftComplex cannot take: a direction that does
// nothing, or a missing set-up or row (reported).
__attribute__((noinline)) void complexRefused(const tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                                              const tTovixAlgCoreComplex* pcDst, T_INT iDirection)
{
    if (iDirection != 1 && iDirection != -1)
    {
        return;
    }
    if (psFft == nullptr || psFft->pvComplexSpec == nullptr || pcSrc == nullptr || pcDst == nullptr)
    {
        reportFailure((iDirection == 1) ? "ippsFFTFwd_CToC_32fc" : "ippsFFTInv_CToC_32fc");
    }
}

// A valid call on rows that FFTW cannot use as they are: staging.  Kept out
// of line, so the common case saves and restores no registers for it.
__attribute__((noinline)) void complexStaged(const tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                                             tTovixAlgCoreComplex* pcDst, T_INT iDirection)
{
    const tFftPlans* psPlans = static_cast<tFftPlans*>(psFft->pvComplexSpec);
    const size_t iFloats = 2 * static_cast<size_t>(psFft->iLength);
    const size_t iBytes = iFloats * sizeof(float);
    if (overlap(pcSrc, iBytes, pcDst, iBytes))
    {
        runPlan(psFft, iDirection == 1 ? psPlans->psForward : psPlans->psInverse, FFT_C2C,
                reinterpret_cast<const float*>(pcSrc), iFloats, reinterpret_cast<float*>(pcDst), iFloats,
                iDirection == -1);
        return;
    }
    // Rows apart, at least one of them not aligned like the plans (the rows
    // of the core's arrays): what runPlan does for them, written out for
    // complex rows, so that a transform of a few hundred points spends
    // nothing on the generality.
    float* pfIn = reinterpret_cast<float*>(const_cast<tTovixAlgCoreComplex*>(pcSrc));
    if (!alignedForPlans(psFft, pfIn))
    {
        std::memcpy(psFft->pfStageIn, pfIn, iBytes);
        pfIn = psFft->pfStageIn;
    }
    float* const pfDst = reinterpret_cast<float*>(pcDst);
    float* const pfOut = alignedForPlans(psFft, pfDst) ? pfDst : psFft->pfStageOut;
    // Out-of-place c2c only reads its input.
    fftwf_complex* const pcIn = reinterpret_cast<fftwf_complex*>(pfIn);
    fftwf_complex* const pcOut = reinterpret_cast<fftwf_complex*>(pfOut);
    if (iDirection == 1)
    {
        fftwf_execute_dft(psPlans->psForward, pcIn, pcOut);
        if (pfOut != pfDst)
            std::memcpy(pfDst, pfOut, iBytes);
        return;
    }
    fftwf_execute_dft(psPlans->psInverse, pcIn, pcOut);
    if (pfOut != pfDst)
        scaleCopy(pfDst, pfOut, iFloats, psFft->fInverseScale);
    else
        scaleInPlace(pfDst, iFloats, psFft->fInverseScale);
}

// Both rows unaligned, the usual case for rows of the core's arrays (also
// one row in place): copy in, transform between the stages, copy out, with
// nothing to decide, so that the fixed cost per call stays a few
// instructions above FFTW's own.
__attribute__((noinline)) void complexStagedForward(const tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                                                    tTovixAlgCoreComplex* pcDst)
{
    const size_t iBytes = 2 * sizeof(float) * static_cast<size_t>(psFft->iLength);
    std::memcpy(psFft->pfStageIn, pcSrc, iBytes);
    fftwf_execute_dft(static_cast<tFftPlans*>(psFft->pvComplexSpec)->psForward,
                      reinterpret_cast<fftwf_complex*>(psFft->pfStageIn),
                      reinterpret_cast<fftwf_complex*>(psFft->pfStageOut));
    std::memcpy(pcDst, psFft->pfStageOut, iBytes);
}

__attribute__((noinline)) void complexStagedInverse(const tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                                                    tTovixAlgCoreComplex* pcDst)
{
    const size_t iFloats = 2 * static_cast<size_t>(psFft->iLength);
    std::memcpy(psFft->pfStageIn, pcSrc, iFloats * sizeof(float));
    fftwf_execute_dft(static_cast<tFftPlans*>(psFft->pvComplexSpec)->psInverse,
                      reinterpret_cast<fftwf_complex*>(psFft->pfStageIn),
                      reinterpret_cast<fftwf_complex*>(psFft->pfStageOut));
    scaleCopy(reinterpret_cast<float*>(pcDst), psFft->pfStageOut, iFloats, psFft->fInverseScale);
}

// The inverse on rows FFTW can use as they are.  Out of line, so that the
// forward transform runs through TovixAlgCorePalFftComplex without saving a
// register (both end in calls it jumps to).
__attribute__((noinline)) void complexInverseDirect(const tTovixAlgCorePalFft* psFft, fftwf_complex* pcIn,
                                                    fftwf_complex* pcOut)
{
    fftwf_execute_dft(static_cast<tFftPlans*>(psFft->pvComplexSpec)->psInverse, pcIn, pcOut);
    scaleInPlace(reinterpret_cast<float*>(pcOut), 2 * static_cast<size_t>(psFft->iLength), psFft->fInverseScale);
}

}  // namespace

void TovixAlgCorePalFftComplex(tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                               tTovixAlgCoreComplex* pcDst, T_INT iDirection)
{
    if (psFft == nullptr || psFft->pvComplexSpec == nullptr || (iDirection != 1 && iDirection != -1))
    {
        complexRefused(psFft, pcSrc, pcDst, iDirection);
        return;
    }
    // Rows of the core's arrays: neither aligned like the plans (and so
    // neither null).
    if (bothUnaligned(psFft, pcSrc, pcDst))
    {
        if (iDirection == 1)
            complexStagedForward(psFft, pcSrc, pcDst);
        else
            complexStagedInverse(psFft, pcSrc, pcDst);
        return;
    }
    if (pcSrc == nullptr || pcDst == nullptr)
    {
        complexRefused(psFft, pcSrc, pcDst, iDirection);
        return;
    }
    const size_t iBytes = 2 * sizeof(float) * static_cast<size_t>(psFft->iLength);
    if (!direct(psFft, pcSrc, iBytes, pcDst, iBytes))
    {
        complexStaged(psFft, pcSrc, pcDst, iDirection);
        return;
    }
    // The common case: a valid call on rows FFTW can use as they are.
    const tFftPlans* psPlans = static_cast<tFftPlans*>(psFft->pvComplexSpec);
    // Out-of-place c2c only reads its input.
    fftwf_complex* pcIn = reinterpret_cast<fftwf_complex*>(const_cast<tTovixAlgCoreComplex*>(pcSrc));
    fftwf_complex* pcOut = reinterpret_cast<fftwf_complex*>(pcDst);
    if (iDirection == 1)
    {
        fftwf_execute_dft(psPlans->psForward, pcIn, pcOut);
        return;
    }
    complexInverseDirect(psFft, pcIn, pcOut);
}

int TovixAlgCorePalFftFree(tTovixAlgCorePalFft* psFft)
{
    if (psFft != nullptr)
    {
        releaseSetup(psFft);
    }
    return 0;
}

void TovixAlgCorePalFftSetPlanningEffort(T_INT iEffort)
{
    std::lock_guard<std::mutex> lock(g_planMutex);
    if (iEffort == TOVIX_PAL_FFT_PLAN_ESTIMATE || iEffort == TOVIX_PAL_FFT_PLAN_MEASURE ||
        iEffort == TOVIX_PAL_FFT_PLAN_PATIENT)
        g_iEffortChosen = iEffort;
    else
        g_iEffortChosen = TOVIX_PAL_FFT_PLAN_DEFAULT;
}

T_INT TovixAlgCorePalFftGetPlanningEffort()
{
    std::lock_guard<std::mutex> lock(g_planMutex);
    return currentEffortLocked();
}

int TovixAlgCorePalFftUseWisdomFile(const char* pcFile)
{
    std::lock_guard<std::mutex> lock(g_planMutex);
    g_bWisdomWriteReported = false;
    if (pcFile == nullptr || pcFile[0] == '\0' || std::strlen(pcFile) + 1 > sizeof(g_pcWisdomFile))
    {
        if (pcFile != nullptr && pcFile[0] != '\0')
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "FFT wisdom file name too long, not used: %.200s...",
                                 pcFile);
        g_pcWisdomFile[0] = '\0';
        return 0;
    }
    std::memcpy(g_pcWisdomFile, pcFile, std::strlen(pcFile) + 1);
    struct stat sFile;
    if (stat(pcFile, &sFile) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "No FFT wisdom in %.900s yet: FFT set-ups are planned afresh.",
                             pcFile);
        return 1;
    }
    // FFTW keeps what it had when a file turns out to be broken half way.
    if (!S_ISREG(sFile.st_mode) || sFile.st_size > kMaxWisdomBytes || fftwf_import_wisdom_from_filename(pcFile) == 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO,
                             "FFT wisdom file %.900s could not be read: FFT set-ups are planned afresh.", pcFile);
        return -1;
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "FFT wisdom loaded from %.900s.", pcFile);
    return 0;
}

void TovixAlgCorePalFftForgetWisdom()
{
    std::lock_guard<std::mutex> lock(g_planMutex);
    fftwf_forget_wisdom();
}

namespace
{

// Largest point count of a 2-D set-up: staging buffers of 128 MB each.
const int64_t kMax2DPoints = int64_t(1) << 24;

void release2D(tTovixAlgCorePalFft2D* psFft)
{
    tTovixAlgCoreMemManagement* psMem = psFft->psMem;
    if (psFft->pcSpecArea != nullptr)
    {
        tFftPlans* psPlans = reinterpret_cast<tFftPlans*>(alignUp(psFft->pcSpecArea, kStageAlignment));
        {
            std::lock_guard<std::mutex> lock(g_planMutex);
            destroyPlan(&psPlans->psForward);
            destroyPlan(&psPlans->psInverse);
        }
        TovixAlgCoreMemmanFree1D(&psFft->pcSpecArea, psFft->iSpecSize, 1, psMem);
    }
    if (psFft->pcSpecBuffer != nullptr)
        TovixAlgCoreMemmanFree1D(&psFft->pcSpecBuffer, psFft->iBufferSize, 1, psMem);
    if (psFft->pcBuffer != nullptr)
        TovixAlgCoreMemmanFree1D(&psFft->pcBuffer, psFft->iBufferSize, 1, psMem);
    TovixAlgCoreMemmanFree0D(&psFft, static_cast<int>(sizeof(tTovixAlgCorePalFft2D)), psMem);
}

void make2DPlans(const tTovixAlgCorePalFft2D* psFft, unsigned iFlags, tFftPlans* psPlans)
{
    fftwf_complex* pcIn = reinterpret_cast<fftwf_complex*>(psFft->pfStageIn);
    fftwf_complex* pcOut = reinterpret_cast<fftwf_complex*>(psFft->pfStageOut);
    psPlans->psForward = fftwf_plan_dft_2d(psFft->iRows, psFft->iColumns, pcIn, pcOut, FFTW_FORWARD, iFlags);
    psPlans->psInverse = fftwf_plan_dft_2d(psFft->iRows, psFft->iColumns, pcIn, pcOut, FFTW_BACKWARD, iFlags);
}

}  // namespace

tTovixAlgCorePalFft2D* TovixAlgCorePalFft2DInit(tTovixAlgCoreMemManagement* psMem, T_INT iRows, T_INT iColumns)
{
    if (iRows < 1 || iColumns < 1 || int64_t(iRows) * int64_t(iColumns) > kMax2DPoints)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "2-D FFT set-up of %d x %d points failed.", static_cast<int>(iRows),
                             static_cast<int>(iColumns));
        return nullptr;
    }
    tTovixAlgCorePalFft2D* psFft = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psFft, static_cast<int>(sizeof(tTovixAlgCorePalFft2D)), "tTovixAlgCorePalFft2D",
                                  psMem) != 0 ||
        psFft == nullptr)
    {
        return nullptr;
    }
    psFft->psMem = psMem;
    psFft->iRows = iRows;
    psFft->iColumns = iColumns;
    const int64_t iPoints = int64_t(iRows) * int64_t(iColumns);
    psFft->fInverseScale = static_cast<T_FLOAT>(1.0 / static_cast<double>(iPoints));
    psFft->iBufferSize = static_cast<T_INT>(iPoints * int64_t(2 * sizeof(float)) + int64_t(kStageAlignment));
    tFftPlans* psPlans = allocPlanBlockAndStages(psFft, psFft->iBufferSize, psMem);
    if (psPlans == nullptr)
    {
        release2D(psFft);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_planMutex);
        const int iEffort = currentEffortLocked();
        const unsigned iFlags = plannerFlags(iEffort);
        if (iEffort == TOVIX_PAL_FFT_PLAN_ESTIMATE)
        {
            make2DPlans(psFft, iFlags, psPlans);
            psFft->iPlanSource = TOVIX_PAL_FFT_PLANNED_ESTIMATED;
        }
        else
        {
            make2DPlans(psFft, iFlags | FFTW_WISDOM_ONLY, psPlans);
            psFft->iPlanSource = TOVIX_PAL_FFT_PLANNED_FROM_WISDOM;
            if (psPlans->psForward == nullptr || psPlans->psInverse == nullptr)
            {
                destroyPlan(&psPlans->psForward);
                destroyPlan(&psPlans->psInverse);
                make2DPlans(psFft, iFlags, psPlans);
                psFft->iPlanSource = TOVIX_PAL_FFT_PLANNED_MEASURED;
                if (psPlans->psForward != nullptr && psPlans->psInverse != nullptr)
                    saveWisdomLocked();
            }
        }
    }
    if (psPlans->psForward == nullptr || psPlans->psInverse == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "2-D FFT set-up of %d x %d points failed.", static_cast<int>(iRows),
                             static_cast<int>(iColumns));
        release2D(psFft);
        return nullptr;
    }
    std::memset(psFft->pfStageIn, 0, static_cast<size_t>(iPoints) * 2 * sizeof(float));
    std::memset(psFft->pfStageOut, 0, static_cast<size_t>(iPoints) * 2 * sizeof(float));
    return psFft;
}

namespace
{

void run2D(tTovixAlgCorePalFft2D* psFft, const tTovixAlgCoreComplex* pcSrc, tTovixAlgCoreComplex* pcDst,
           T_INT iDirection, bool bScaleInverse)
{
    if (psFft == nullptr || pcSrc == nullptr || pcDst == nullptr || (iDirection != 1 && iDirection != -1))
        return;
    const tFftPlans* psPlans = reinterpret_cast<const tFftPlans*>(alignUp(psFft->pcSpecArea, kStageAlignment));
    fftwf_plan psPlan = iDirection == 1 ? psPlans->psForward : psPlans->psInverse;
    const size_t iFloats = 2 * static_cast<size_t>(psFft->iRows) * static_cast<size_t>(psFft->iColumns);
    const size_t iBytes = iFloats * sizeof(float);
    float* pfDst = reinterpret_cast<float*>(pcDst);
    // The plans were made out of place on 64-byte aligned stages: blocks with
    // the same SIMD alignment that do not overlap run directly.
    const bool bDirect = fftwf_alignment_of(const_cast<float*>(reinterpret_cast<const float*>(pcSrc))) == 0 &&
                         fftwf_alignment_of(pfDst) == 0 && !overlap(pcSrc, iBytes, pcDst, iBytes);
    if (bDirect)
    {
        fftwf_execute_dft(psPlan, reinterpret_cast<fftwf_complex*>(const_cast<tTovixAlgCoreComplex*>(pcSrc)),
                          reinterpret_cast<fftwf_complex*>(pcDst));
        if (iDirection == -1 && bScaleInverse)
            scaleInPlace(pfDst, iFloats, psFft->fInverseScale);
        return;
    }
    std::memcpy(psFft->pfStageIn, pcSrc, iBytes);
    fftwf_execute_dft(psPlan, reinterpret_cast<fftwf_complex*>(psFft->pfStageIn),
                      reinterpret_cast<fftwf_complex*>(psFft->pfStageOut));
    if (iDirection == -1 && bScaleInverse)
        scaleCopy(pfDst, psFft->pfStageOut, iFloats, psFft->fInverseScale);
    else
        std::memcpy(pfDst, psFft->pfStageOut, iBytes);
}

}  // namespace

void TovixAlgCorePalFft2DComplex(tTovixAlgCorePalFft2D* psFft, const tTovixAlgCoreComplex* pcSrc,
                                 tTovixAlgCoreComplex* pcDst, T_INT iDirection)
{
    run2D(psFft, pcSrc, pcDst, iDirection, true);
}

void TovixAlgCorePalFft2DComplexUnscaled(tTovixAlgCorePalFft2D* psFft, const tTovixAlgCoreComplex* pcSrc,
                                         tTovixAlgCoreComplex* pcDst, T_INT iDirection)
{
    run2D(psFft, pcSrc, pcDst, iDirection, false);
}

int TovixAlgCorePalFft2DFree(tTovixAlgCorePalFft2D* psFft)
{
    if (psFft != nullptr)
        release2D(psFft);
    return 0;
}
