/*
 * Estimates what the loudspeakers put into each microphone, subband by subband, and subtracts it.
 * One filter per microphone and loudspeaker pair is convolved with the history of the total
 * loudspeaker signal, then adapted by NLMS from separate external and ICC histories with separate
 * step sizes. Init builds the state and Process runs once per frame. The three histories share one
 * write index per loudspeaker, which moves only at the end of Process, so each step before that
 * finds the newest frame there. The tracked ratios are updated late in a frame and bound the
 * coupling factors of the next one.
 */
#include "core/speechenh/icc/feedbackest/combcanc.h"

#include <cmath>

#include "core/common/nlms.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_isa.h"
#include "core/pal/pal_nd.h"
#include "core/pal/pal_primitives.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccCombCanc tCc;
typedef tTovixAlgCoreComplex Cx;

const char kName[] = "Combined cancellation";

// This canceller's own key, after the common ones (canccore.h).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCc, fVADThreshIndB, "FCVADThresh").byDefault(30).unit("dB").written("FC VADThresh").column(33),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Combined cancellation settings", kSettings);
// The type lists both tables, while setUp hands only this module's own table to the core calls
// that set defaults and read the settings.
const tTovixAlgCoreParamTable* const kTables[] = {TovixAlgCoreSpeechenhIccCancCoreSettings(), &kSettingsTable};


// In allocation order: the length and switch tables, the common arrays, the
// three histories, the filters, the step-size tables, the rest.  Histories
// and filters are allocated at the longest length (each loudspeaker and pair
// uses its own count of rows).
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_ICC_CANC_CORE_LENGTH_ARRAYS(tCc),
    TOVIX_ICC_CANC_CORE_ARRAYS(tCc),
    TOVIX_MODULE_ARRAY(tCc, pfTempNorm, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pppcIccLspOutBuffer, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_H, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pppcExternalLspOutBuffer, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_H, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, ppppcEstimatedFrequencyResponse, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_H, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, ppfStepSizeMatrixExternal, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, pppfStepSizeMatrixIcc, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, ppfStepSizeFrameExternal, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, ppcFilteredSignalUncorr, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, ppcFilteredSignalPerMIc, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfCouplingFactorsLspErr, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfCouplingfactorsEstEchoErr, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, ppiVADActive, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, ppiVADActivePhone, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfSmoothedDelayedIccLspOut, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfSmoothedDelayedExternalLspOut, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfSmoothedEstEcho, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pcNlmsSubbandFactorExternal, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tCc, pcNlmsPairRepeated, 4 * TOVIX_ICC_CANC_M * TOVIX_ICC_CANC_K),
};
const char* const kLengthArrays[] = {TOVIX_ICC_CANC_CORE_LENGTH_NAMES};
// Creation, allocation and release all get this one descriptor. A new member array therefore needs
// its line in kArrays, and a line in clearState if it must start from a known value.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCc, "CombCanc", "combined_cancellation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Sum of the absolute parts as a cheap magnitude without a square root: 3 - 4i gives 7, where the
// true magnitude is 5. It exceeds the true value by a factor of about 1.41 at most. Both sides of
// the ratio comparisons in trackPairRows use it, so neither side is favoured by the choice of
// norm.
inline T_FLOAT l1(const Cx& c)
{
    return std::fabs(c.re) + std::fabs(c.im);
}

// Common exit of setUp on failure. The object may be half built at this point, with arrays or
// noise estimators still absent, and it must not be used after this call. The null result lets
// setUp free and return in one statement.
tCc* fail(tCc* ps)
{
    TovixAlgCoreSpeechenhIccCombCancFree(ps);
    return nullptr;
}

// The reset without the children.
void clearState(tCc* ps)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    // The partial sum and its frame count belong together. If the count survived a reset,
    // storeAndNorms could take a sum that misses frames for a full one and copy it over the
    // running norm.
    TovixPalSet1DFloatToZero(ps->pfTempNorm, K);
    ps->iTempNormFrames = 0;
    // The histories are written and read at the same slots, so they are cleared together. Clearing
    // just one would leave the total signal and its external and ICC parts describing different
    // frames.
    Cx*** const pppcHistories[] = {ps->pppcIccLspOutBuffer, ps->pppcExternalLspOutBuffer, ps->pppcLspOutBuffer};
    TovixAlgCoreSpeechenhIccCancCoreClearHistories(ps, pppcHistories, 3, ps->ppiImpRespLengthInFrames);
    // These tables are touched only when step-size control was enabled at init. A step size of
    // zero leaves the NLMS filters where they are until step 12 of Process has computed new
    // values.
    if (ps->bEnabledStepsizeControl)
    {
        TovixPalSet2DFloatToZero(ps->ppfStepSizeMatrixExternal, M, K);
        TovixPalSet2DFloatToZero(ps->pppfStepSizeMatrixIcc, M, K);
        TovixPalSet2DFloatToZero(ps->ppfStepSizeFrameExternal, M, K);
    }
    TovixPalSet3DComplexToTinyNoise(ps->ppcFilteredSignalUncorr, M, L, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignalPerMIc, M, K);
    TovixAlgCoreSpeechenhIccCancCoreClearEstimates(ps);
    // The tracked ratios change only by multiplication, so they must not start at zero: they would
    // stay there for good. A start at 1 means that the error is assumed as large as the reference
    // until voice activity lets the ratio move.
    TovixPalSet3DFloatToValue(ps->pppfCouplingFactorsLspErr, M, L, K, 1.0f);
    TovixPalSet3DFloatToValue(ps->pppfCouplingfactorsEstEchoErr, M, L, K, 1.0f);
    // The smoothed magnitudes move by adding a share of the difference to the new value, so unlike
    // the ratios above they can rise from zero.
    TovixPalSet3DFloatToZero(ps->pppfSmoothedDelayedIccLspOut, M, L, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedDelayedExternalLspOut, M, L, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedEstEcho, M, L, K);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCombCancGetType()
{
    return &kType;
}

// Also the cleanup path of a failed init (see fail), so it can receive an object whose set-up
// stopped halfway.
int TovixAlgCoreSpeechenhIccCombCancFree(tTovixAlgCoreSpeechenhIccCombCanc* ps)
{
    return TovixAlgCoreSpeechenhIccCancCoreFree(&kType, ps, nullptr);
}

void TovixAlgCoreSpeechenhIccCombCancRequestReset(tTovixAlgCoreSpeechenhIccCombCanc* ps)
{
    TovixAlgCoreSpeechenhIccCancCoreRequestReset(ps);
}

namespace
{

// Init after the creation: keys, arrays, children, the first reset.
tCc* setUp(tCc* ps, const tTovixAlgCoreConfig* psConfig, T_INT iNumRefs)
{
    const T_FLOAT fs = ps->fSampleRate;
    ps->iNumRefs = iNumRefs;

    // Defaults (the tracking factors before the keys), keys.
    ps->fCouplFacIncFactor = TovixAlgCoreMathDbPerSecondToFactor(0.5f, fs, ps->iFrameshift);
    // In dB the fall is 20 times as fast as the rise. At 100 frames a second a ratio climbs 0.005
    // dB or drops 0.1 dB per active frame, so it balances where about 95 % of the frames lie above
    // it (0.95 * 0.005 is close to 0.05 * 0.1). The tracked ratios thus follow the low end of the
    // observed ones and ignore short peaks.
    ps->fCouplFacDecFactor = TovixAlgCoreMathDbPerSecondToFactor(-10.0f, fs, ps->iFrameshift);
    TovixAlgCoreSpeechenhIccCancCoreSetDefaults(ps, &kSettingsTable);
    // Placed after the common defaults, so that those cannot replace the two values, and before
    // the settings are read, so that a configured value wins. Without one, the filters learn from
    // the external signal alone.
    ps->bActiveIccAdaptation = 0;
    ps->bActiveExternalAdaptation = 1;
    TovixAlgCoreSpeechenhIccCancCoreReadSettings(ps, &kSettingsTable, psConfig);
    // Linear amplitude factor for the voice activity tests: the default of 30 dB gives 10^1.5,
    // about 31.6. It has to follow the reading of the settings. The processing loads this linear
    // value and not the dB value, so a later change in dB needs the conversion again.
    ps->fVADThresh = std::pow(10.0f, ps->fVADThreshIndB / 20.0f);

    // The three tables that clearState touches only with step-size control enabled. They are
    // listed by name as strings, so the compiler gives no warning when a member is renamed and its
    // entry here is not.
    static const char* const kStepArrays[] = {"ppfStepSizeMatrixExternal", "pppfStepSizeMatrixIcc",
                                              "ppfStepSizeFrameExternal"};
    const tTovixAlgCoreSpeechenhIccCancArrays sArrays = {
        kLengthArrays, TOVIX_MODULE_COUNT(kLengthArrays), kStepArrays, TOVIX_MODULE_COUNT(kStepArrays), 1,
        nullptr, nullptr, nullptr};
    if (TovixAlgCoreSpeechenhIccCancCoreAllocate(ps, &kType, kName, psConfig, &sArrays) != 0)
        return fail(ps);
    if (ps->bEnabledNoiseest)
    {
        // Each result is stored in ps before it is tested, so when the second estimator cannot be
        // created the first is still reachable from ps for the release. The first works on error
        // and microphone together, the second has one channel per loudspeaker.
        if ((ps->psNoiseestErrMic = TovixAlgCoreSpeechenhIccCancCoreNewNoiseestErrMic(ps)) == nullptr ||
            (ps->psNoiseestLsp = TovixAlgCoreSpeechenhIccCancCoreNewNoiseest(ps, ps->iNumLsps)) == nullptr)
            return fail(ps);
    }
    // The children have just been created, so the part of the reset that leaves them alone is
    // enough here.
    clearState(ps);
    return ps;
}

}  // namespace

// Returns null when creation or any part of setUp fails, and leaves *pppppcFilters unwritten in
// that case. On success the caller gets the filter table itself and not a copy: it sees each later
// adaptation, and the pointer is good only until Free. Passing null for pppppcFilters is allowed.
tTovixAlgCoreSpeechenhIccCombCanc* TovixAlgCoreSpeechenhIccCombCancInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, Cx***** pppppcFilters, T_INT iFftSize, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps, T_INT iNumRefs)
{
    TovixAlgCoreMessage("Initialization of the ICC combined cancellation module...", TOVIX_MESSAGE_DEBUG);
    void* pv = TovixAlgCoreSpeechenhIccCancCoreCreate(&kType, kName, psMemParent, psProfilerParent, iFftSize,
                                                      iNumSubbands, fSampleRate, iFrameshift, iNumMics, iNumLsps);
    tCc* ps = pv != nullptr ? setUp(static_cast<tCc*>(pv), psConfig, iNumRefs) : nullptr;
    if (ps != nullptr && pppppcFilters != nullptr)
        *pppppcFilters = ps->ppppcEstimatedFrequencyResponse;
    return ps;
}

// Clears this module's state in any case and goes on to the children only when no request was
// pending. Process gets here with the flag set and so takes the short way. clearState writes the
// arrays that Process works on and takes no lock, so a direct call must not overlap with a running
// frame.
int TovixAlgCoreSpeechenhIccCombCancReset(tTovixAlgCoreSpeechenhIccCombCanc* ps)
{
    clearState(ps);
    // Test and clear are one atomic operation, so a request that arrives just after it is not
    // wiped out but stays pending for the next frame.
    if (__atomic_exchange_n(&ps->bReset, static_cast<T_BOOL>(0), __ATOMIC_ACQ_REL) != 0)
        return 0;
    return TovixAlgCoreSpeechenhIccCancCoreResetChildren(ps);
}

// ------------------------------------------------------------ processing

namespace
{

// The rows of one pair's tracked ratios (see trackPair).
struct tTrackRows
{
    const Cx* pcE;          // error of the microphone
    const Cx* pcDelayed;    // loudspeaker frame at the pair's delay
    const Cx* pcNewest;     // loudspeaker frame just stored
    const T_INT* piVad;     // voice activity of the microphone
    const T_INT* piVadPhone;  // voice activity of the loudspeaker
    T_FLOAT* pfLspErr;      // ratio error to delayed loudspeaker
    T_FLOAT* pfEstErr;      // ratio error to estimated echo
};

// One pair's four smoothed magnitudes: the delayed total, ICC and external
// loudspeaker frames and the estimated echo, in one walk over the subbands.
struct tSmoothRows
{
    // Entry i of the sources is smoothed into entry i of the states, so both lists must keep the
    // same order. The state rows must not overlap each other or a source row, because
    // smoothFourRows takes them as restrict pointers.
    const Cx* apcSource[4];
    T_FLOAT* apfState[4];
};

// One pair's two tracked ratios: where both signals are active each ratio
// rises by fInc when |E| / |X| exceeds it and falls by fDec otherwise,
// compared as |E| > r |X| (no division; the same decision for |X| = 0).
// Compiled once per instruction set below, with smoothFour; the arithmetic
// (absolute values, sums, products, comparisons and selects, no fused
// operations) gives the same bits on each.
#define TOVIX_COMBCANC_TRACK_PAIR                                                                        \
    void trackPairRows(const Cx* __restrict pcE, const Cx* __restrict pcDelayed, const Cx* __restrict pcNewest, \
                       const T_INT* __restrict piVad, const T_INT* __restrict piVadPhone,                \
                       T_FLOAT* __restrict pfLspErr, T_FLOAT* __restrict pfEstErr, T_FLOAT fInc, T_FLOAT fDec, \
                       int K)                                                                            \
    {                                                                                                    \
        for (int k = 0; k < K; ++k)                                                                      \
        {                                                                                                \
            const bool bActive = (piVad[k] & piVadPhone[k]) != 0;                                        \
            const T_FLOAT e = l1(pcE[k]);                                                                \
            const T_FLOAT a = pfLspErr[k], b = pfEstErr[k];                                              \
            const T_FLOAT fA = e > a * l1(pcDelayed[k]) ? fInc : fDec;                                   \
            const T_FLOAT fB = e > b * l1(pcNewest[k]) ? fInc : fDec;                                    \
            pfLspErr[k] = a * (bActive ? fA : 1.0f);                                                     \
            pfEstErr[k] = b * (bActive ? fB : 1.0f);                                                     \
        }                                                                                                \
    }                                                                                                    \
    void trackPair(const tTrackRows& r, T_FLOAT fInc, T_FLOAT fDec, int K)                               \
    {                                                                                                    \
        trackPairRows(r.pcE, r.pcDelayed, r.pcNewest, r.piVad, r.piVadPhone, r.pfLspErr, r.pfEstErr, fInc, \
                      fDec, K);                                                                          \
    }                                                                                                    \
    /* s[k] += a (|c[k]|1 + 1e-15 - s[k]) on each of the four rows. */                                 \
    void smoothFourRows(const Cx* __restrict pc0, const Cx* __restrict pc1, const Cx* __restrict pc2,       \
                        const Cx* __restrict pc3, T_FLOAT* __restrict pf0, T_FLOAT* __restrict pf1,        \
                        T_FLOAT* __restrict pf2, T_FLOAT* __restrict pf3, T_FLOAT fA, int K)               \
    {                                                                                                    \
        for (int k = 0; k < K; ++k)                                                                      \
        {                                                                                                \
            pf0[k] += fA * (l1(pc0[k]) + 1e-15f - pf0[k]);                                               \
            pf1[k] += fA * (l1(pc1[k]) + 1e-15f - pf1[k]);                                               \
            pf2[k] += fA * (l1(pc2[k]) + 1e-15f - pf2[k]);                                               \
            pf3[k] += fA * (l1(pc3[k]) + 1e-15f - pf3[k]);                                               \
        }                                                                                                \
    }                                                                                                    \
    void smoothFour(const tSmoothRows& r, T_FLOAT fA, int K)                                             \
    {                                                                                                    \
        smoothFourRows(r.apcSource[0], r.apcSource[1], r.apcSource[2], r.apcSource[3], r.apfState[0],    \
                       r.apfState[1], r.apfState[2], r.apfState[3], fA, K);                              \
    }                                                                                                    \
    /* Ratio of the error to the microphone (1 where the microphone's smoothed magnitude is 0; the       \
       division runs in every subband, so that the loop has no branch) and the microphone's voice         \
       activity. */                                                                                      \
    void ratioAndVadRow(const T_FLOAT* __restrict pfMag1, const T_FLOAT* __restrict pfMag2,                 \
                        const T_FLOAT* __restrict pfNoise, const Cx* __restrict pcMic,                   \
                        T_FLOAT* __restrict pfRatio, T_INT* __restrict piVad, T_FLOAT fThr, int K)       \
    {                                                                                                    \
        for (int k = 0; k < K; ++k)                                                                      \
        {                                                                                                \
            const bool bDen = pfMag2[k] > 0.0f;                                                          \
            const T_FLOAT q = pfMag1[k] / (bDen ? pfMag2[k] : 1.0f);                                     \
            pfRatio[k] = bDen ? q : 1.0f;                                                                \
            piVad[k] = l1(pcMic[k]) > pfNoise[k] * fThr ? 1 : 0;                                         \
        }                                                                                                \
    }                                                                                                    \
    /* A loudspeaker's voice activity. */                                                                \
    void vadRow(const Cx* __restrict pcLsp, const T_FLOAT* __restrict pfNoise, T_INT* __restrict piVad,     \
                T_FLOAT fThr, int K)                                                                     \
    {                                                                                                    \
        for (int k = 0; k < K; ++k)                                                                      \
            piVad[k] = l1(pcLsp[k]) > pfNoise[k] * fThr ? 1 : 0;                                         \
    }                                                                                                    \
    /* The tracked error-to-microphone ratio. */                                                         \
    void trackRatioRow(const T_INT* __restrict piVad, const T_FLOAT* __restrict pfRatio,                    \
                       T_FLOAT* __restrict pfTracked, T_FLOAT fInc, T_FLOAT fDec, int K)                 \
    {                                                                                                    \
        for (int k = 0; k < K; ++k)                                                                      \
        {                                                                                                \
            const T_FLOAT r = pfTracked[k];                                                              \
            const T_FLOAT f = pfRatio[k] > r ? fInc : fDec;                                              \
            pfTracked[k] = r * (piVad[k] != 0 ? f : 1.0f);                                               \
        }                                                                                                \
    }                                                                                                    \
    /* A pair's estimate into its microphone's sum: dst += src, value by value. */                      \
    void addRow(const Cx* pcSrc, Cx* pcDst, int K)                                                       \
    {                                                                                                    \
        const T_FLOAT* __restrict pfSrc = &pcSrc[0].re;                                                  \
        T_FLOAT* __restrict pfDst = &pcDst[0].re;                                                        \
        for (int k = 0; k < 2 * K; ++k)                                                                  \
            pfDst[k] += pfSrc[k];                                                                        \
    }

namespace track_plain
{
// Build for processors without AVX2 and for other platforms. An example for trackPairRows: with
// |E| = 2, |X| = 3 and a tracked ratio of 0.5, 2 > 1.5 holds and the ratio is multiplied by fInc;
// with a ratio of 0.8, 2 > 2.4 fails and it is multiplied by fDec.
TOVIX_COMBCANC_TRACK_PAIR
}  // namespace track_plain

#if defined(__GNUC__) && defined(__x86_64__)
// Guards each use of track_avx2 and the run-time test below. On other compilers or processors
// neither exists and the plain functions are called directly.
#define TOVIX_COMBCANC_X86 1
// Only AVX2 is enabled, not FMA. With FMA the compiler could fuse products and sums, and the last
// bits of the results could then differ from the plain build. Code in this region may contain AVX2
// instructions, so it must be called only after the instruction set test has passed.
TOVIX_PAL_TARGET_BEGIN("avx2")
namespace track_avx2
{
TOVIX_COMBCANC_TRACK_PAIR
}  // namespace track_avx2
TOVIX_PAL_TARGET_END
#endif
#undef TOVIX_COMBCANC_TRACK_PAIR

// Voice activity, the tracked ratios and the divergence detection.  A ratio
// without voice activity is multiplied by 1 (the same bits as leaving it),
// so that the loops run without branches.
void ratiosAndDivergence(tCc* ps, Cx** ppcMic, Cx** ppcLspExternal, T_BOOL* pbFlags, bool bDivergence)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    // Both estimators exist only when noise estimation was enabled at init, so this function may
    // run only under that switch, as Process does. Their magnitudes and noise levels already
    // include the current frame, since step 9 comes first.
    tTovixAlgCoreCommonNoiseestBasicExtended* psEm = ps->psNoiseestErrMic;
    tTovixAlgCoreCommonNoiseestBasic* psLsp = ps->psNoiseestLsp;
    // Loaded once, so that the microphones and loudspeakers of a frame are judged by the same
    // threshold even if it changes meanwhile.
    const T_FLOAT fThr = TovixAlgCoreFieldLoad(&ps->fVADThresh);
    const T_FLOAT fInc = ps->fCouplFacIncFactor, fDec = ps->fCouplFacDecFactor;
#if defined(TOVIX_COMBCANC_X86)
    const bool bAvx2 = TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
#endif
    // Fills each microphone's activity row before the pair loop below reads it. With the default
    // threshold and a noise level of 0.001, a subband counts as active above about 0.0316. A
    // smoothed error of 0.2 against a smoothed microphone magnitude of 0.8 gives a ratio of 0.25.
    for (int m = 0; m < M; ++m)
    {
#if defined(TOVIX_COMBCANC_X86)
        if (bAvx2)
        {
            track_avx2::ratioAndVadRow(psEm->ppfSmoothedMag1[m], psEm->ppfSmoothedMag2[m], psEm->ppfNoiseEstMag[m],
                                       ppcMic[m], ps->ppfRatioErrToMic[m], ps->ppiVADActive[m], fThr, K);
            continue;
        }
#endif
        track_plain::ratioAndVadRow(psEm->ppfSmoothedMag1[m], psEm->ppfSmoothedMag2[m], psEm->ppfNoiseEstMag[m],
                                    ppcMic[m], ps->ppfRatioErrToMic[m], ps->ppiVADActive[m], fThr, K);
    }
    // Loudspeaker activity is judged on the external signal alone. The pair ratios need both
    // activities, so subbands in which only the ICC signal plays leave them unchanged.
    for (int l = 0; l < L; ++l)
    {
#if defined(TOVIX_COMBCANC_X86)
        if (bAvx2)
        {
            track_avx2::vadRow(ppcLspExternal[l], psLsp->ppfNoiseEstMag[l], ps->ppiVADActivePhone[l], fThr, K);
            continue;
        }
#endif
        track_plain::vadRow(ppcLspExternal[l], psLsp->ppfNoiseEstMag[l], ps->ppiVADActivePhone[l], fThr, K);
    }
    // Updates the tracked ratios, first the one per microphone, which needs only the microphone to
    // be active, then those per pair. Step 12 has already run in this frame, so the new values
    // take effect on the coupling factors of the next.
    for (int m = 0; m < M; ++m)
    {
        const Cx* __restrict pcE = ps->ppcCompensatedUncorr[m];
        const T_INT* __restrict piVad = ps->ppiVADActive[m];
#if defined(TOVIX_COMBCANC_X86)
        // On x86 the else inside the guarded block binds to the plain call that follows. A
        // statement put between them would break that pairing.
        if (bAvx2)
            track_avx2::trackRatioRow(piVad, ps->ppfRatioErrToMic[m], ps->ppfRatioErrToMicSmoothed[m], fInc, fDec, K);
        else
#endif
            track_plain::trackRatioRow(piVad, ps->ppfRatioErrToMic[m], ps->ppfRatioErrToMicSmoothed[m], fInc, fDec,
                                       K);
        for (int l = 0; l < L; ++l)
        {
            const Cx* __restrict pcDelayed =
                ps->pppcLspOutBuffer[l][TovixAlgCoreSpeechenhIccCancCoreDelayedSlot(ps, m, l)];
            // The write index has not moved on yet, so it still names the slot that storeAndNorms
            // filled in this frame. After the advance at the end of Process the same expression
            // would give the oldest frame.
            const Cx* __restrict pcNewest = ps->pppcLspOutBuffer[l][ps->piSignalMatrixTimeFrameIndex[l]];
            const tTrackRows sRows = {pcE, pcDelayed, pcNewest, piVad, ps->ppiVADActivePhone[l],
                                      ps->pppfCouplingFactorsLspErr[m][l], ps->pppfCouplingfactorsEstEchoErr[m][l]};
#if defined(TOVIX_COMBCANC_X86)
            if (bAvx2)
            {
                track_avx2::trackPair(sRows, fInc, fDec, K);
                continue;
            }
#endif
            track_plain::trackPair(sRows, fInc, fDec, K);
        }
    }
    if (bDivergence)
        TovixAlgCoreSpeechenhIccCancCoreDivergence(ps, ppcMic, pbFlags, ps->ppiImpRespLengthInFrames,
                                                   ps->ppcCompensatedUncorr, nullptr, nullptr);
}

// Running norms of the total signal on the first microphone row, the exact
// sum of one loudspeaker in turn, the copy to the other rows.  Called with
// the new frames in ppcLsp before they are stored.
void storeAndNorms(tCc* ps, Cx** ppcLsp, Cx** ppcLspExternal, Cx** ppcLspIcc)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    for (int l = 0; l < L; ++l)
    {
        // The history is a ring, and before the copy below this slot still holds the oldest frame,
        // which is the one that leaves the norm.
        const int wl = ps->piSignalMatrixTimeFrameIndex[l];
        Cx* pcSlot = ps->pppcLspOutBuffer[l][wl];
        const Cx* pcNew = ppcLsp[l];
        // The frame leaving the history out, the new one in.
        TovixPalSubtractSquaredAbs1DComplex(pcSlot, ps->pppfSignalNorm[0][l], K);
        // The order matters: the old frame must be subtracted before the copy overwrites it. With
        // squares of 4, 1 and 9 in the ring the norm is 14; a new square of 16 replaces the 4 and
        // gives 26. Rounding errors of these steps pile up over time, which is why the exact sum
        // further down replaces the running one in turn.
        TovixPalAddSquaredAbs1DComplex(pcNew, ps->pppfSignalNorm[0][l], K);
        TovixPalCopy1DComplex(pcNew, pcSlot, K);
        // The external and ICC frames go to the slot of the total frame, so that one slot number
        // addresses the same moment in all three histories. The norm is taken from the total
        // signal only.
        TovixPalCopy1DComplex(ppcLspExternal[l], ps->pppcExternalLspOutBuffer[l][wl], K);
        TovixPalCopy1DComplex(ppcLspIcc[l], ps->pppcIccLspOutBuffer[l][wl], K);
    }
    // The exact sum runs from loudspeaker t's slot 0 to its last slot; a sum
    // that began elsewhere (t's turn came in the middle of its history)
    // starts again at slot 0.
    int t = ps->iTempNormLspIndex;
    // An index outside the present loudspeakers falls back to the first, so that the arrays below
    // are not read out of bounds.
    if (t < 0 || t >= L)
        t = 0;
    const int wt = ps->piSignalMatrixTimeFrameIndex[t];
    const int Ht = ps->piMaxImpRespLengthInFrames[t];
    const Cx* pcNew = ppcLsp[t];
    T_FLOAT* __restrict pfTemp = ps->pfTempNorm;
    // Slot 0 starts a new pass over the ring, so whatever was collected before is dropped.
    if (wt == 0)
    {
        TovixPalSet1DFloatToZero(pfTemp, K);
        ps->iTempNormFrames = 0;
    }
    TovixPalAddSquaredAbs1DComplex(pcNew, pfTemp, K);
    ++ps->iTempNormFrames;
    if (wt >= Ht - 1)
    {
        // Only a sum over the full ring may replace the running norm. With 4 slots, a pass over
        // slots 0 to 3 counts 4 frames, is copied, and the turn goes to the next loudspeaker. If
        // the turn came at slot 2, only 2 frames are counted at slot 3: nothing is copied, and the
        // same loudspeaker tries again from slot 0.
        if (ps->iTempNormFrames >= Ht)
        {
            TovixPalCopy1DFloat(pfTemp, ps->pppfSignalNorm[0][t], K);
            t = (t + 1) % L;
        }
        // Runs whether or not the sum was used, so that the next pass, possibly for another
        // loudspeaker, inherits nothing.
        TovixPalSet1DFloatToZero(pfTemp, K);
        ps->iTempNormFrames = 0;
    }
    ps->iTempNormLspIndex = t;
    // The norm depends on the loudspeaker alone, but the adaptation takes a table with a
    // microphone dimension. The copy comes after the correction above, so that the rows of the
    // other microphones receive the corrected values too.
    for (int m = 1; m < M; ++m)
        for (int l = 0; l < L; ++l)
            TovixPalCopy1DFloat(ps->pppfSignalNorm[0][l], ps->pppfSignalNorm[m][l], K);
}

}  // namespace

// Handles one frame. The order is part of the method: the new frames are stored before the
// convolution, the error exists before the estimators and the adaptation use it, and the write
// indices move last. pbFlags has one entry per subband; step 13 reads it before step 15 passes it
// to the divergence detection, so a caller that keeps the array gets the boost one frame after the
// detection.
void TovixAlgCoreSpeechenhIccCombCancProcess(tTovixAlgCoreSpeechenhIccCombCanc* ps, Cx** ppcMic, Cx** ppcLsp,
                                             Cx** ppcLspExternal, Cx** ppcLspIcc, Cx** ppcOut, T_BOOL* pbFlags)
{
    // 1.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Tested before any state is used, so a request never clears the arrays in the middle of a
    // frame. Reset takes the flag back itself.
    if (__atomic_load_n(&ps->bReset, __ATOMIC_ACQUIRE) != 0)
        TovixAlgCoreSpeechenhIccCombCancReset(ps);
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    tTovixAlgCoreSpeechenhIccCancSwitches w = TovixAlgCoreSpeechenhIccCancCoreReadSwitches(ps);
    // The coupling factors need their module, the step sizes the factors.
    w.bCoupling = w.bCoupling && ps->bEnabledCouplingFactors;
    // With step sizes off, step 12 leaves their tables alone, and the later steps go on with the
    // last values.
    w.bStepsize = w.bCoupling && w.bStepsize;
    // Both flags are read once because steps 12 and 14 must take the same branch. If one changed
    // in between, the filters would be adapted with step sizes that were not computed for this
    // frame.
    const bool bExternal = TovixAlgCoreFieldLoad(&ps->bActiveExternalAdaptation) != 0;
    const bool bIcc = TovixAlgCoreFieldLoad(&ps->bActiveIccAdaptation) != 0;

    // 2 to 6.
    storeAndNorms(ps, ppcLsp, ppcLspExternal, ppcLspIcc);

    // 7, 8. Estimate of every pair from the total history, error.
#if defined(TOVIX_COMBCANC_X86)
    const bool bAvx2 = TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
#endif
    // The convolution and addRow add to what is already there, so both sums must start afresh, or
    // the estimate of the last frame would be counted again. Pairs whose convolution is off keep
    // this tiny value as their estimate.
    for (int m = 0; m < M; ++m)
        TovixAlgCoreSpeechenhIccCancTinyNoise(ps->ppcFilteredSignalUncorr[m], L, K);
    TovixAlgCoreSpeechenhIccCancTinyNoise(ps->ppcFilteredSignalPerMIc, M, K);
    // Loudspeaker by loudspeaker, so that its history serves every
    // microphone from the cache; each microphone's sum still takes the
    // loudspeakers in order.
    if (w.bConvolution)
        for (int l = 0; l < L; ++l)
            for (int m = 0; m < M; ++m)
                if (TovixAlgCoreFieldLoad(&ps->ppbActiveConvolution[m][l]))
                {
                    // The write index still points to the frame stored above, so the estimate
                    // covers the current frame. The ring length is that of the loudspeaker, while
                    // the number of filter rows is that of the pair.
                    TovixAlgCoreCommonConvAccumulatePartitionsStep(
                        ps->pppcLspOutBuffer[l], ps->ppppcEstimatedFrequencyResponse[m][l],
                        ps->ppcFilteredSignalUncorr[m][l], ps->piSignalMatrixTimeFrameIndex[l],
                        ps->piMaxImpRespLengthInFrames[l], ps->ppiImpRespLengthInFrames[m][l], K, 1, nullptr);
#if defined(TOVIX_COMBCANC_X86)
                    // Adds only pairs that were convolved. addRow walks the rows as 2 K plain
                    // floats starting at the first real part, so it relies on Cx being exactly a
                    // real and an imaginary part without padding.
                    if (bAvx2)
                        track_avx2::addRow(ps->ppcFilteredSignalUncorr[m][l], ps->ppcFilteredSignalPerMIc[m], K);
                    else
#endif
                        track_plain::addRow(ps->ppcFilteredSignalUncorr[m][l], ps->ppcFilteredSignalPerMIc[m], K);
                }
    // With a microphone value of 1.0 and two loudspeaker estimates of 0.5 and 0.2, the error is
    // 0.3. It is formed even when subtraction is switched off, because the estimators and the
    // adaptation need it; that switch only selects the output in step 16.
    TovixPalSubtract2DComplexFrom2DComplexToDest(ppcMic, ps->ppcFilteredSignalPerMIc, ps->ppcCompensatedUncorr, M, K);

    // 9.
    if (w.bNoiseest)
    {
        // The error goes in first and the microphone second. The rest of the code relies on this
        // order: it reads ppfSmoothedMag1 as the error's magnitude and ppfSmoothedMag2 as the
        // microphone's.
        TovixAlgCoreCommonNoiseestBasicExtendedProcess(ps->psNoiseestErrMic, ps->ppcCompensatedUncorr, ppcMic);
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseestLsp, ppcLspExternal);
    }

    // 10, 11.
    if (w.bDelay)
        TovixAlgCoreSpeechenhIccCancDelayEstimation(
            ps->ppfEstimatedDelayOfLspOutSignal, ps->ppppcEstimatedFrequencyResponse, ps->ppiImpRespLengthInFrames,
            &ps->iDelayEstSubbandIndex, TovixAlgCoreFieldLoad(&ps->iDelayEstNumSubbandsPerFrame),
            TovixAlgCoreFieldLoad(&ps->fDecayConstant), TovixAlgCoreFieldLoad(&ps->fSmoothingConstDelay), M, L, K);
    // Share of the new value in each smoothing step: with 0.1, a state of 0 and a constant input
    // of 1, the state goes to 0.1 and then to 0.19. The small constant in smoothFourRows keeps the
    // target above zero in silence.
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingConstSmMag);
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            // Looked up after the delay estimation, and once per pair, so that the three history
            // rows below belong to the same moment.
            const int d = TovixAlgCoreSpeechenhIccCancCoreDelayedSlot(ps, m, l);
            // The loudspeaker frames are taken at the pair's delay. The estimated echo is taken
            // from the current frame, because the convolution has already placed it in the
            // microphone's time.
            const tSmoothRows sRows = {{ps->pppcLspOutBuffer[l][d], ps->pppcIccLspOutBuffer[l][d],
                                        ps->pppcExternalLspOutBuffer[l][d], ps->ppcFilteredSignalUncorr[m][l]},
                                       {ps->pppfSmoothedDelayedLspOut[m][l], ps->pppfSmoothedDelayedIccLspOut[m][l],
                                        ps->pppfSmoothedDelayedExternalLspOut[m][l], ps->pppfSmoothedEstEcho[m][l]}};
#if defined(TOVIX_COMBCANC_X86)
            if (bAvx2)
            {
                track_avx2::smoothFour(sRows, a, K);
                continue;
            }
#endif
            track_plain::smoothFour(sRows, a, K);
        }

    // 12. Coupling factors bounded by the tracked ratios, step sizes.
    if (w.bCoupling)
    {
        // The two limits were last updated by step 15 of an earlier frame. After a reset the pair
        // limits are 1 until activity on both sides moves them.
        TovixAlgCoreSpeechenhIccCouplfacProcessLimited(ps->psCouplfac, ps->pppfCouplingFactors,
                                                       ps->pppfCouplingFactorsLspErr, ps->ppfRatioErrToMicSmoothed);
        if (w.bStepsize)
        {
            const T_FLOAT fFixed = TovixAlgCoreFieldLoad(&ps->fFixedStepSize);
            const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxStepSize);
            T_FLOAT** ppfErr = ps->psNoiseestErrMic->ppfSmoothedMag1;
            // Each table is computed from the smoothed magnitudes of its own signal, with the same
            // error and coupling factors. A table whose adaptation is off is not refreshed and
            // keeps its old values, as do both when neither is on.
            if (bExternal && bIcc)
                TovixAlgCoreSpeechenhIccCancStepsizeLimitedPair(
                    ps->ppfStepSizeMatrixExternal, ps->pppfStepSizeMatrixIcc, ppfErr,
                    ps->pppfSmoothedDelayedExternalLspOut, ps->pppfSmoothedDelayedIccLspOut,
                    ps->ppfUndistortedErrorSignal, ps->pppfCouplingFactors, M, L, K, w.bFixed, fFixed, fMax);
            else if (bExternal)
                TovixAlgCoreSpeechenhIccCancStepsizeLimited(
                    ps->ppfStepSizeMatrixExternal, ppfErr, ps->pppfSmoothedDelayedExternalLspOut,
                    ps->ppfUndistortedErrorSignal, ps->pppfCouplingFactors, M, L, K, w.bFixed, fFixed, fMax);
            else if (bIcc)
                TovixAlgCoreSpeechenhIccCancStepsizeLimited(
                    ps->pppfStepSizeMatrixIcc, ppfErr, ps->pppfSmoothedDelayedIccLspOut, ps->ppfUndistortedErrorSignal,
                    ps->pppfCouplingFactors, M, L, K, w.bFixed, fFixed, fMax);
        }
    }

    // 13. The boost acts on this frame's copy.
    if (ps->bEnabledStepsizeControl)
    {
        // The boost must not go into ppfStepSizeMatrixExternal itself. Whenever step 12 does not
        // refresh that table, a boost in place would be applied again in each frame until the
        // steps reached the maximum.
        TovixPalCopy2DFloat(ps->ppfStepSizeMatrixExternal, ps->ppfStepSizeFrameExternal, M, K);
        // The flags are renewed only while noise estimation runs, so without it old flags are not
        // acted on.
        if (TovixAlgCoreFieldLoad(&ps->bActiveNoiseest) && TovixAlgCoreFieldLoad(&ps->bDivDetNoiseInjection))
        {
            const T_FLOAT fBoost = TovixAlgCoreFieldLoad(&ps->fDivDetStepsizeBoost);
            const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxStepSize);
            for (int k = 0; k < K; ++k)
                if (pbFlags[k])
                    for (int m = 0; m < M; ++m)
                    {
                        T_FLOAT& mu = ps->ppfStepSizeFrameExternal[m][k];
                        mu *= fBoost;
                        // The boosted step stays within the limit: 0.3 with a boost of 4 would be
                        // 1.2 and is cut to a maximum of 1. A flag raises the external step of its
                        // subband for each microphone; the ICC step sizes are not boosted.
                        mu = mu > fMax ? fMax : mu;
                    }
        }
    }

    // 14. External update, then the ICC update from the filters it left
    // (both at once: one walk over the filters, the same results).
    if (w.bAdaptation)
    {
        // All branches use the error of step 8, which was formed with the filters as they were
        // before any update. They also share the norm of the total signal, even though the
        // external and ICC histories each hold just a part of it.
        if (bExternal && bIcc)
            TovixAlgCoreSpeechenhIccCancNlmsUpdatePair(
                ps->pppcExternalLspOutBuffer, ps->pppcIccLspOutBuffer, ps->ppppcEstimatedFrequencyResponse,
                ps->ppcCompensatedUncorr, ps->ppfStepSizeFrameExternal, ps->pppfStepSizeMatrixIcc, L, M, K,
                ps->pppfSignalNorm, ps->ppiImpRespLengthInFrames, ps->piSignalMatrixTimeFrameIndex,
                ps->piMaxImpRespLengthInFrames, ps->pcNlmsSubbandFactor, ps->pcNlmsSubbandFactorExternal,
                ps->pfNormInverse, ps->pcNlmsPairRepeated, ps->ppbActiveAdaptation);
        else if (bExternal)
            TovixAlgCoreCommonNlmsUpdateFilters(ps->pppcExternalLspOutBuffer, ps->ppppcEstimatedFrequencyResponse,
                                                ps->ppcCompensatedUncorr, ps->ppfStepSizeFrameExternal, L, M, K,
                                                ps->pppfSignalNorm, ps->ppiImpRespLengthInFrames,
                                                ps->piSignalMatrixTimeFrameIndex, ps->piMaxImpRespLengthInFrames,
                                                ps->pcNlmsSubbandFactor, ps->pfNormInverse, ps->ppbActiveAdaptation, 1);
        else if (bIcc)
            TovixAlgCoreCommonNlmsUpdateFilters(ps->pppcIccLspOutBuffer, ps->ppppcEstimatedFrequencyResponse,
                                                ps->ppcCompensatedUncorr, ps->pppfStepSizeMatrixIcc, L, M, K,
                                                ps->pppfSignalNorm, ps->ppiImpRespLengthInFrames,
                                                ps->piSignalMatrixTimeFrameIndex, ps->piMaxImpRespLengthInFrames,
                                                ps->pcNlmsSubbandFactor, ps->pfNormInverse, ps->ppbActiveAdaptation, 1);
    }

    // 15.
    if (w.bNoiseest)
        ratiosAndDivergence(ps, ppcMic, ppcLspExternal, pbFlags, w.bDivergence);

    // 16.
    if (w.bSubtraction)
        TovixPalCopy2DComplex(ps->ppcCompensatedUncorr, ppcOut, M, K);
    else
        TovixPalCopy2DComplex(ppcMic, ppcOut, M, K);
    // Moved last, since the steps above find the newest frame through these indices. Each index
    // wraps at its own loudspeaker's length, for example from 3 to 0 with a length of 4, so the
    // rings may differ in size. A length must be at least 1, or the remainder is undefined.
    for (int l = 0; l < L; ++l)
        ps->piSignalMatrixTimeFrameIndex[l] = (ps->piSignalMatrixTimeFrameIndex[l] + 1) %
                                              ps->piMaxImpRespLengthInFrames[l];
    TovixAlgCoreSpeechenhIccCancCoreAdvancePhasor(ps);
}
