// Computational-complexity measurement (see measrec_complexity.h).

#include "core/measrec/measrec_complexity.h"

#include <cmath>

#include "core/common/fir_convolution.h"
#include "core/pal/fft.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

// Runs configurable amounts of FFT, inverse square root, division and FIR work per frame, each
// under its own profiler node, so that their cost can be read off. InitFrom turns the settings
// into limits, allocates buffers that fit all four loads and builds the FFT and FIR objects.
// Process refills the buffers with random numbers, then runs the enabled loads in a fixed order,
// with the FIR last because it overwrites a buffer the division reads. The cycle limit and the
// buffer length belong together: two of the loops use one array element per cycle.
typedef tTovixAlgCoreMeasrecMeasComplexity tCx;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCx, bStartAutomatically, "ComplexityMeasurementStartAutomatically")
        .byDefault(0)
        .written("ComplexityMeasurement StartAutomatically"),
    TOVIX_PARAM(tCx, bActiveFFT, "ActiveFFT").byDefault(1).written("Active FFT").column(15),
    TOVIX_PARAM(tCx, bActiveFIR, "ActiveFIR").byDefault(1).written("Active FIR").column(15),
    TOVIX_PARAM(tCx, bActiveISQRT, "ActiveISQRT").byDefault(1).written("Active ISQRT").column(15),
    TOVIX_PARAM(tCx, bActiveDIV, "ActiveDIV").byDefault(1).written("Active DIV").column(15),
    TOVIX_PARAM(tCx, iNumCyclesMax, "NumCyclesMax").byDefault(1000).min(1).max(1000000).shape(),
    TOVIX_PARAM(tCx, iNumCyclesFFT, "NumCyclesFFT").byDefault(1).min(0).max(1000000).ownerChecks().column(18),
    TOVIX_PARAM(tCx, iOrderFFT, "OrderFFT").byDefault(1024).min(2).max(65536).ownerChecks().shape().column(18),
    TOVIX_PARAM(tCx, iModeFFT, "ModeFFT").byDefault(1).column(18),
    TOVIX_PARAM(tCx, iNumCyclesFIR, "NumCyclesFIR").byDefault(10).min(0).max(1000000).ownerChecks().column(19),
    TOVIX_PARAM(tCx, iNumTapsFIRMax, "NumTapsFIRMax").byDefault(31).min(1).max(1000000).shape().column(19),
    TOVIX_PARAM(tCx, iNumTapsFIR, "NumTapsFIR").byDefault(31).min(1).max(1000000).ownerChecks().column(19),
    TOVIX_PARAM(tCx, iNumCyclesISQRT, "NumCyclesISQRT").byDefault(100).min(0).max(1000000).ownerChecks().column(20),
    TOVIX_PARAM(tCx, iModeISQRT, "ModeISQRT").byDefault(0).column(20),
    TOVIX_PARAM(tCx, iNumCyclesDIV, "NumCyclesDIV").byDefault(1000).min(0).max(1000000).ownerChecks().column(20),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Complexity measurement settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// iDataLength and iOrderFFT must have their final, corrected values before these arrays are
// allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCx, pfRandomData1, ps->iDataLength),
    TOVIX_MODULE_ARRAY(tCx, pfRandomData2, ps->iDataLength),
    TOVIX_MODULE_ARRAY(tCx, pcRandomData, ps->iOrderFFT),
    TOVIX_MODULE_ARRAY(tCx, pcFFTOutput, ps->iOrderFFT),
};
const tTovixAlgCoreModuleType kMeasrecComplexityType =
    TOVIX_MODULE_TYPE(tCx, "Complexity", "Computational complexity", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Keeps a value alive in a register so that a loop whose results are
// overwritten cannot be shortened to its last pass.
inline void keep(float& v)
{
#if defined(__x86_64__) || defined(__i386__)
    // The empty statement claims to read and change v in an SSE register, so the compiler has to
    // produce the value in every pass without any added instruction of its own.
    asm volatile("" : "+x"(v));
#elif defined(__aarch64__)
    // The same constraint for a floating-point register on AArch64.
    asm volatile("" : "+w"(v));
#else
    // The general fallback goes through memory, so here the timed loop can include a store and a
    // load.
    asm volatile("" : "+m"(v));
#endif
}

// xorshift32 mapped to [-1, 1).
inline float nextUniform(uint32_t* pu)
{
    // The state must not be zero, since shifts and exclusive-ors would then yield zero forever.
    uint32_t x = *pu;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *pu = x;
    // Reading the bits as signed gives both signs: 0x40000000 becomes 0.5 and 0xC0000000 becomes
    // -0.5.
    return float(int32_t(x)) * (1.0f / 2147483648.0f);
}

// n & (n - 1) clears the lowest set bit, so only a single-bit number gives 0: 1024 & 1023 is 0,
// but 1000 & 999 is 992. The first test excludes 0, 1 and negative numbers.
bool isPowerOfTwo(int n)
{
    return n >= 2 && (n & (n - 1)) == 0;
}

// Brings a cycle count into 0 .. iMax. Only a count that is too large is reported; a negative one
// silently becomes 0, which means no work.
void limitCycles(T_INT* piCycles, T_INT iMax, const char* pcWhat)
{
    if (*piCycles > iMax)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Computational complexity measurement: Number of %s cycles too large. Reset to maximum "
                             "number of cycles.",
                             pcWhat);
        *piCycles = iMax;
    }
    if (*piCycles < 0)
        *piCycles = 0;
}

// Works on a partly built module: each part is tested before it is freed and set to null
// afterwards. The filter goes before the profiler nodes because it was created with psProfilerFIR
// as its parent.
void freeParts(tCx* ps)
{
    if (ps->psFir != nullptr)
        TovixAlgCoreCommonFirConvolutionFree(ps->psFir);
    ps->psFir = nullptr;
    if (ps->psFftComplex != nullptr)
        TovixAlgCorePalFftFree(ps->psFftComplex);
    ps->psFftComplex = nullptr;
    if (ps->psFftReal != nullptr)
        TovixAlgCorePalFftFree(ps->psFftReal);
    ps->psFftReal = nullptr;
    // The nodes are listed in the reverse of the order in which InitFrom creates them.
    tTovixAlgCoreProfiler** nodes[] = {&ps->psProfilerDIV, &ps->psProfilerISQRT, &ps->psProfilerFIR,
                                       &ps->psProfilerFFT};
    for (tTovixAlgCoreProfiler** pp : nodes)
    {
        if (*pp != nullptr)
            TovixAlgCoreProfilerDeinit(*pp, ps->psMemManagement);
        *pp = nullptr;
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecMeasComplexityGetType()
{
    return &kMeasrecComplexityType;
}

tTovixAlgCoreMeasrecMeasComplexity* TovixAlgCoreMeasrecMeasComplexityInit(tTovixAlgCoreMemManagement* psParentMem,
                                                                          tTovixAlgCoreProfiler* psParentProfiler,
                                                                          T_FLOAT fSampleRate, T_INT iFrameshift)
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("measrec.ini");
    tCx* ps = TovixAlgCoreMeasrecMeasComplexityInitFrom(psParentMem, psParentProfiler, fSampleRate, iFrameshift,
                                                        psList);
    // The list is released as soon as the module is built, so InitFrom must not keep pointers into
    // it.
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
    return ps;
}

// Builds the module from an already loaded list, which stays the caller's property. Returns null
// for an invalid frameshift or sample rate, or when any part cannot be created.
tTovixAlgCoreMeasrecMeasComplexity* TovixAlgCoreMeasrecMeasComplexityInitFrom(
    tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler* psParentProfiler, T_FLOAT fSampleRate,
    T_INT iFrameshift, const tTovixAlgCoreConfig* psList)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tCx* ps =
        TovixAlgCoreModuleCreate<tCx>(&kMeasrecComplexityType, psParentMem, psParentProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    // These limits depend on another setting, iNumCyclesMax, and so can only be applied once the
    // whole table is read. With NumCyclesMax at 500, the default of 1000 DIV cycles is cut to 500
    // with a warning.
    limitCycles(&ps->iNumCyclesFFT, ps->iNumCyclesMax, "FFT");
    limitCycles(&ps->iNumCyclesFIR, ps->iNumCyclesMax, "FIR");
    limitCycles(&ps->iNumCyclesISQRT, ps->iNumCyclesMax, "ISQRT");
    limitCycles(&ps->iNumCyclesDIV, ps->iNumCyclesMax, "DIV");
    // The filter is created for iNumTapsFIRMax taps, so a larger order would not fit it: 64 taps
    // with a maximum of 31 become 31.
    if (ps->iNumTapsFIR > ps->iNumTapsFIRMax)
    {
        TovixAlgCoreMessage("Computational complexity measurement: FIR oder too high. Reset to maximium number of "
                            "filter taps.",
                            TOVIX_MESSAGE_WARNING);
        ps->iNumTapsFIR = ps->iNumTapsFIRMax;
    }
    if (ps->iNumTapsFIR < 1)
        ps->iNumTapsFIR = 1;
    // The FFT set-ups need a power of two.
    if (!isPowerOfTwo(ps->iOrderFFT) || ps->iOrderFFT > 65536)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Computational complexity measurement: FFT order %d is not a power of two between 2 and "
                             "65536. Using 1024.",
                             int(ps->iOrderFFT));
        ps->iOrderFFT = 1024;
    }
    // The real FFT reads iOrderFFT values and the FIR filter reads and writes
    // one frame of the float arrays: they hold the longest of the three.
    ps->iDataLength = ps->iNumCyclesMax;
    // With 1000 cycles, an FFT order of 1024 and a frameshift of 256 the length becomes 1024.
    // Starting from iNumCyclesMax also covers the ISQRT and DIV loops, which index by cycle.
    if (ps->iDataLength < ps->iOrderFFT)
        ps->iDataLength = ps->iOrderFFT;
    if (ps->iDataLength < iFrameshift)
        ps->iDataLength = iFrameshift;
    // A fixed nonzero start value gives each new module the same number sequence.
    ps->uRandomState = 0x2545F491u;

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The four nodes hang below the module's own node, so each load is shown separately within the
    // total.
    ps->psProfilerFFT = TovixAlgCoreProfilerInit(ps->psProfiler, psMem, "FFT", "Complexity FFT", iFrameshift,
                                                 fSampleRate);
    ps->psProfilerFIR = TovixAlgCoreProfilerInit(ps->psProfiler, psMem, "FIR", "Complexity FIR", iFrameshift,
                                                 fSampleRate);
    ps->psProfilerISQRT = TovixAlgCoreProfilerInit(ps->psProfiler, psMem, "ISQRT", "Complexity ISQRT",
                                                   iFrameshift, fSampleRate);
    ps->psProfilerDIV = TovixAlgCoreProfilerInit(ps->psProfiler, psMem, "DIV", "Complexity DIV", iFrameshift,
                                                 fSampleRate);
    // The arrays are allocated only if all four nodes exist, and each later stage depends on bOk
    // in the same way.
    bool bOk = ps->psProfilerFFT && ps->psProfilerFIR && ps->psProfilerISQRT && ps->psProfilerDIV &&
               TovixAlgCoreModuleAllocArrays(&kMeasrecComplexityType, ps) == 0;
    if (bOk)
    {
        // Both set-ups are built whatever the mode is, because iModeFFT can change while the
        // module runs.
        ps->psFftReal = TovixAlgCorePalFftInit(psMem, ps->iOrderFFT, TOVIX_PAL_FFT_REAL);
        ps->psFftComplex = TovixAlgCorePalFftInit(psMem, ps->iOrderFFT, TOVIX_PAL_FFT_COMPLEX);
        bOk = ps->psFftReal != nullptr && ps->psFftComplex != nullptr;
    }
    if (bOk)
    {
        // One channel, sized for the maximum number of taps, so that the order can be changed
        // later without allocating.
        ps->psFir = TovixAlgCoreCommonFirConvolutionInit(psMem, ps->psProfilerFIR, nullptr, "", iFrameshift,
                                                         fSampleRate, 1, ps->iNumTapsFIRMax);
        bOk = ps->psFir != nullptr;
    }
    if (bOk)
    {
        // c[0] = 1, c[i] = 1/i for the taps used; the rest stay 0.
        T_FLOAT* pfC = ps->psFir->pfFilterCoefficients[0];
        // With 4 taps out of at most 6 the coefficients are 1, 1, 1/2, 1/3, 0, 0. The separate
        // case for i = 0 avoids a division by zero.
        for (int i = 0; i < ps->iNumTapsFIRMax; ++i)
            pfC[i] = i == 0 ? 1.0f : (i < ps->iNumTapsFIR ? 1.0f / float(i) : 0.0f);
        bOk = TovixAlgCoreCommonFirConvolutionSetFilterOrder(ps->psFir, ps->iNumTapsFIR) >= 1;
    }
    if (!bOk)
    {
        // Free accepts whatever has been built so far, so all failures above end here.
        TovixAlgCoreMeasrecMeasComplexityFree(ps);
        return nullptr;
    }
    return ps;
}

// Resets the filter only and returns that result; the random sequence continues from where it was.
// The module and its filter must exist.
int TovixAlgCoreMeasrecMeasComplexityStart(tTovixAlgCoreMeasrecMeasComplexity* ps)
{
    return TovixAlgCoreCommonFirConvolutionReset(ps->psFir);
}

// Changes the filter order but writes neither the coefficients nor iNumTapsFIR. Returns -1 without
// a filter, otherwise what the filter's own function reports.
int TovixAlgCoreMeasrecMeasComplexitySetFirTaps(tTovixAlgCoreMeasrecMeasComplexity* ps, T_INT iTaps)
{
    if (ps == nullptr || ps->psFir == nullptr)
        return -1;
    return TovixAlgCoreCommonFirConvolutionSetFilterOrder(ps->psFir, iTaps);
}

void TovixAlgCoreMeasrecMeasComplexityProcess(tTovixAlgCoreMeasrecMeasComplexity* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Settings the tab may change: read once per frame, limited to what was
    // allocated.
    const int iMax = ps->iNumCyclesMax;
    // The tab can store any number after InitFrom has checked the settings, so the limit is
    // applied again here: with a maximum of 1000, -5 becomes 0 and 5000 becomes 1000. Without it
    // the loops could index past the arrays.
    auto cycles = [iMax](const T_INT* pi) {
        const int n = TovixAlgCoreFieldLoad(pi);
        return n < 0 ? 0 : (n > iMax ? iMax : n);
    };
    const int iCyclesFFT = cycles(&ps->iNumCyclesFFT);
    const int iCyclesFIR = cycles(&ps->iNumCyclesFIR);
    const int iCyclesISQRT = cycles(&ps->iNumCyclesISQRT);
    const int iCyclesDIV = cycles(&ps->iNumCyclesDIV);
    const int iModeFFT = TovixAlgCoreFieldLoad(&ps->iModeFFT);
    const int iModeISQRT = TovixAlgCoreFieldLoad(&ps->iModeISQRT);

    uint32_t u = ps->uRandomState;
    // New data is drawn in every frame, outside the four inner scopes, so its cost counts for the
    // module's node but not for a single load.
    for (int i = 0; i < ps->iDataLength; ++i)
    {
        const float a = nextUniform(&u);
        const float b = nextUniform(&u);
        // Values closer to zero than 1e-5 are replaced by +1e-5, for example -3e-6. This keeps the
        // divisor away from zero and the quotients within about 1e5 in magnitude.
        ps->pfRandomData1[i] = std::fabs(a) < 1e-5f ? 1e-5f : a;
        ps->pfRandomData2[i] = std::fabs(b) < 1e-5f ? 1e-5f : b;
    }
    for (int i = 0; i < ps->iOrderFFT; ++i)
    {
        ps->pcRandomData[i].re = nextUniform(&u);
        ps->pcRandomData[i].im = nextUniform(&u);
    }
    // Stored back so that the next frame continues the sequence instead of repeating this one.
    ps->uRandomState = u;

    // Any other mode skips the block, so the FFT node is not entered either.
    if (TovixAlgCoreFieldLoad(&ps->bActiveFFT) && (iModeFFT == 0 || iModeFFT == 1))
    {
        tTovixAlgCoreProfilerScope sProfileFFT(ps->psProfilerFFT);
        // Mode 0 transforms real input and mode 1 complex input. Each pass repeats the same
        // transform into the same output, so the work grows linearly with the cycle count.
        if (iModeFFT == 0)
            for (int k = 0; k < iCyclesFFT; ++k)
                TovixAlgCorePalFftForwardReal(ps->psFftReal, ps->pfRandomData1, ps->pcFFTOutput);
        else
            for (int k = 0; k < iCyclesFFT; ++k)
                TovixAlgCorePalFftComplex(ps->psFftComplex, ps->pcRandomData, ps->pcFFTOutput, 1);
    }
    if (TovixAlgCoreFieldLoad(&ps->bActiveISQRT))
    {
        // This value remains if the cycle count is 0 or the mode is none of those handled below.
        float r = 1e-5f;
        tTovixAlgCoreProfilerScope sProfileISQRT(ps->psProfilerISQRT);
        if (iModeISQRT == 0)
            for (int i = 0; i < iCyclesISQRT; ++i)
            {
                // Mode 0 takes the root in double precision and divides in single precision, while
                // modes 1 and 2 stay in single precision throughout.
                r = 1.0f / float(std::sqrt(double(ps->pfRandomData1[i])));
                keep(r);
            }
        else if (iModeISQRT == 1 || iModeISQRT == 2)
            for (int i = 0; i < iCyclesISQRT; ++i)
            {
                r = 1.0f / std::sqrt(ps->pfRandomData1[i]);
                keep(r);
            }
        // Stopped before the result is stored, to leave the store out of the measured time.
        sProfileISQRT.Stop();
        // The FFT output serves as a place to put the last result; it replaces the real part of
        // the first bin.
        ps->pcFFTOutput[0].re = r;
    }
    if (TovixAlgCoreFieldLoad(&ps->bActiveDIV))
    {
        float r = 0.0f;
        tTovixAlgCoreProfilerScope sProfileDIV(ps->psProfilerDIV);
        for (int i = 0; i < iCyclesDIV; ++i)
        {
            // Reads pfRandomData2 as divisor, which still holds the values kept away from zero
            // above.
            r = ps->pfRandomData1[i] / ps->pfRandomData2[i];
            keep(r);
        }
        sProfileDIV.Stop();
        // Uses the imaginary part, so it does not overwrite the result of the square root loop.
        ps->pcFFTOutput[0].im = r;
    }
    if (TovixAlgCoreFieldLoad(&ps->bActiveFIR))
    {
        // The output goes to pfRandomData2, so this block must stay behind the division, which
        // would otherwise divide by filtered samples. The next frame refills the array.
        T_FLOAT* pfIn = ps->pfRandomData1;
        T_FLOAT* pfOut = ps->pfRandomData2;
        tTovixAlgCoreProfilerScope sProfileFIR(ps->psProfilerFIR);
        // The filter takes arrays of channel pointers; with one channel the address of a single
        // pointer is enough. All passes filter the same input frame.
        for (int k = 0; k < iCyclesFIR; ++k)
            TovixAlgCoreCommonFirConvolutionProcess(ps->psFir, &pfIn, &pfOut);
    }
}

int TovixAlgCoreMeasrecMeasComplexityFree(tTovixAlgCoreMeasrecMeasComplexity* ps)
{
    if (ps == nullptr)
        return 0;
    // The parts were created in the module's memory context, so they have to go before the module
    // itself is destroyed.
    freeParts(ps);
    return TovixAlgCoreModuleDestroy(&kMeasrecComplexityType, ps);
}
