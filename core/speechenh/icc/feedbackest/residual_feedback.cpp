/*
 * Estimates, for each microphone and subband, the magnitude of loudspeaker feedback, modelling
 * each loudspeaker-microphone path as a pre-delay, a coupling factor and an exponential decay.
 * Init reads the settings and one parameter file per path, sizes the loudspeaker history from the
 * largest pre-delay and seeds the tables. Process first applies the commands other threads have
 * posted, then lets the adaptive estimation move the applied tables, and last runs the decay
 * recursion and sums it over the loudspeakers. With estimation enabled there are three sets of
 * path values: fixed ones from the files, adaptive ones steered by the measured responses, and the
 * applied mixture that the recursion reads. Post functions put a change into the mailbox, and the
 * matching Apply functions carry it out between frames, so the tables do not change in the middle
 * of a recursion.
 */
#include "core/speechenh/icc/feedbackest/residual_feedback.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccResidualFeedback tRf;

// Largest pre-delay a feedback-path file may give; it sizes the history.
const double kMaxFilePredelayInMs = 1000.0;
// Longest reverberation time and largest coupling factor a feedback-path
// file may give: beyond them the recursion would no longer decay in single
// precision (a decay constant of 1) or its state would overflow.
const double kMaxFileT60InMs = 60000.0;
// As a magnitude factor this is 10^(60 / 20) = 1000.
const double kMaxFileCouplingInDb = 60.0;
// Floor of a magnitude before its logarithm (exact zeros occur after a reset).
const T_FLOAT kLogFloor = 1e-15f;
// Largest adaptive decay constant (also the cap of the fitted target).
const T_FLOAT kMaxAdaptiveDecay = 0.99f;
// Largest decay constant a correction may give: the float just below 1.
const T_FLOAT kLargestDecay = 1.0f - 1.0f / 16777216.0f;

// Keys are "ResFeedb" and a name, written "ResFeedb name", or "ResFeedb", a
// group and a name, written "ResFeedb group name".
#define RF_PARAM(field, name) TOVIX_PARAM(tRf, field, "ResFeedb" name).written("ResFeedb " name)
#define RF_GROUP(field, group, name) \
    TOVIX_PARAM(tRf, field, "ResFeedb" group name).written("ResFeedb " group " " name)
// Values marked ownerChecks are brought into range by Init itself; the peak search range is
// bounded there after its conversion to frames. The default of the parameter estimation switch is
// replaced in Init before the configuration is read.
const tTovixAlgCoreParam kSettings[] = {
    RF_GROUP(fOverestFixedPredelayAdditive, "Overest", "FixedPredlayAdditive").column(48).byDefault(0).max(0)
        .ownerChecks().unit("ms"),
    RF_GROUP(fOverestFixedT60Additive, "Overest", "FixedT60Additive").column(48).byDefault(0).unit("ms"),
    RF_GROUP(fOverestFixedT60Multiplicative, "Overest", "FixedT60Multiplicative").column(48).byDefault(1),
    RF_GROUP(fOverestAdaptPredelayAdditive, "Overest", "AdaptPredlayAdditive").column(48).byDefault(0).max(0)
        .ownerChecks().unit("ms"),
    RF_GROUP(fOverestAdaptT60Additive, "Overest", "AdaptT60Additive").column(48).byDefault(0).unit("ms"),
    RF_GROUP(fOverestAdaptT60Multiplicative, "Overest", "AdaptT60Multiplicative").column(48).byDefault(1),
    RF_GROUP(fMixweightFixedPredelay, "Mixweight", "FixedPredelay").column(48).byDefault(1).range(0, 1).ownerChecks(),
    RF_GROUP(fMixweightFixedCouplingfactor, "Mixweight", "FixedCouplingfactor").column(48).byDefault(1).range(0, 1)
        .ownerChecks(),
    RF_GROUP(fMixweightFixedDecayconstant, "Mixweight", "FixedDecayconstant").column(48).byDefault(1).range(0, 1)
        .ownerChecks(),
    TOVIX_PARAM(tRf, iImpRespSubsamplingFactor, "FCImpRespSubsamplingFactor").byDefault(1).min(1).ownerChecks().shape(),
    RF_GROUP(bEnabledParameterEstimation, "Enabled", "ParameterEstimation").column(42).byDefault(0).shape(),
    RF_GROUP(bActiveParameterEstimation, "Active", "ParameterEstimation").column(44).byDefault(1),
    RF_PARAM(iNumUpdatedSubbandsPerFrameAndIr, "NumUpdatedSubbandsPerFrameAndIr").column(49).byDefault(32).min(1)
        .ownerChecks(),
    RF_PARAM(fSmoothConstantFrequencySetting, "SmoothConstantFrequency").column(41).byDefault(30),
    RF_PARAM(fPeakSearchRangeInMs, "PeakSearchRange").column(33).byDefault(10).min(0).ownerChecks().unit("ms"),
    RF_PARAM(iNumLineFittingPointsMax, "NumLineFittingPointsMax").column(41).byDefault(10).min(2).ownerChecks().shape(),
    RF_PARAM(iNumLineFittingPoints, "NumLineFittingPoints").column(41).byDefault(4).min(2).ownerChecks(),
    RF_PARAM(fAdaptiveParameterIncreaseIndBperSecond, "AdaptiveParameterIncrease").column(43).byDefault(15)
        .unit("dB/s"),
    RF_PARAM(fAdaptiveParameterDecreaseIndBperSecond, "AdaptiveParameterDecrease").column(43).byDefault(-15)
        .unit("dB/s"),
    RF_PARAM(fMaxDifferenceToFixedCouplingFactors, "MaxDifferenceToFixedCouplingFactors").column(53).db().byDefault(10)
        .unit("dB"),
};
#undef RF_PARAM
#undef RF_GROUP
// Init uses this table twice, first for the defaults and then for the configuration, so a key that
// is absent keeps its default.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Residual feedback estimation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Dimensions are expressions over the instance, so the counts they name must be set before the
// array is allocated. Init requests the managed entries by name: the history after the path files
// have given iMaxHistory, the others when parameter estimation is enabled.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tRf, ppiPredelay, ps->iNumLsps, ps->iNumMics),
    TOVIX_MODULE_ARRAY(tRf, pppfCouplingFactor, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRf, pppfDecayConstant, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRf, piMaxPreDelayPerLsp, ps->iNumLsps),
    TOVIX_MODULE_ARRAY(tRf, piCurBuffer, ps->iNumLsps),
    TOVIX_MODULE_ARRAY(tRf, pppfFeedbackEstPerIrSpec, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, pppfLspPsdBuffer, ps->iNumLsps, ps->iMaxHistory, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, ppiPredelayFixed, ps->iNumLsps, ps->iNumMics),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, ppfPredelayAdapt, ps->iNumLsps, ps->iNumMics),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, pppfCouplingFactorFixed, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, pppfCouplingFactorAdapt, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, pppfDecayConstantFixed, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, pppfDecayConstantAdapt, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, ppfPinvObservationMatrix, 2, ps->iNumLineFittingPointsMax),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, pfParamsDbDomain, 2),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, ppppfSmoothedFrequencyResponse, ps->iNumMics, ps->iNumLsps,
                               ps->iMaxImpRespLength, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tRf, pfSubbandIr, ps->iNumLineFittingPointsMax),
};
// Allocation by name and destruction both go through this descriptor, so a new table needs an
// entry in kArrays.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tRf, "Feedb", "Residual feedback estimation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Tables needed for parameter estimation alone. The names must match the fields in kArrays,
// because allocEstimationArrays looks them up by text.
const char* const kEstimationArrays[] = {
    "ppiPredelayFixed",        "ppfPredelayAdapt",        "pppfCouplingFactorFixed", "pppfCouplingFactorAdapt",
    "pppfDecayConstantFixed",  "pppfDecayConstantAdapt",  "ppfPinvObservationMatrix", "pfParamsDbDomain",
    "ppppfSmoothedFrequencyResponse", "pfSubbandIr",
};

// Table changes from other threads (payloads below), applied at frame start.
enum
{
    // Payload tTwoFloats: additive correction in ms, then multiplicative correction.
    kCommandFixedT60 = 1,
    // Payload tTwoFloats: correction in ms, then the length in ms of one pre-delay step.
    kCommandFixedPredelay = 2,
    // Payload one T_INT: the new number of points.
    kCommandLineFitPoints = 3,
    // Payload one T_INT: a combination of the TOVIX_RESFEEDB_RESET bits.
    kCommandResetAdaptive = 4
};
// Number of slots given to the mailbox; the payload size given beside it is that of tTwoFloats,
// the larger of the two payload kinds.
const T_INT kCommandSlots = 32;
// The corrections and the point count are values a spin box steps through:
// each has one target, and a newer value replaces the waiting one, so edits
// while no frame runs never fill the mailbox.  A reset is a one-off and is
// posted plainly (it keeps its place between the values around it).
const T_INT kCommandTarget = 0;
// Carries both values of a correction in one command, so that a frame cannot see the new first
// value with the old second one.
struct tTwoFloats
{
    T_FLOAT f0;
    T_FLOAT f1;
};

// Mailbox callback, run at the start of Process or from RunCommands on the caller's thread. It
// turns a command code and its raw bytes into a call of the matching Apply function; unknown codes
// do nothing.
void applyCommand(void* pvOwner, T_INT iCode, const void* pvPayload, T_INT iBytes)
{
    tRf* ps = static_cast<tRf*>(pvOwner);
    if (iCode == kCommandFixedT60 || iCode == kCommandFixedPredelay)
    {
        tTwoFloats v{};
        // A payload of another size is dropped before the copy, which would otherwise read beyond
        // it or leave part of it out.
        if (iBytes != static_cast<T_INT>(sizeof(v)))
            return;
        // Copied rather than cast, because a void pointer promises no alignment for the type.
        std::memcpy(&v, pvPayload, sizeof(v));
        if (iCode == kCommandFixedT60)
            TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedT60(ps, v.f0, v.f1);
        else
            TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedPredelay(ps, v.f0, v.f1);
        return;
    }
    // The remaining commands share a single integer as their payload.
    T_INT i = 0;
    if (iBytes != static_cast<T_INT>(sizeof(i)))
        return;
    std::memcpy(&i, pvPayload, sizeof(i));
    if (iCode == kCommandLineFitPoints)
        TovixAlgCoreSpeechenhIccResidualFeedbackApplyLineFitPoints(ps, i);
    else if (iCode == kCommandResetAdaptive)
        TovixAlgCoreSpeechenhIccResidualFeedbackApplyResetAdaptive(ps, i);
}

// 10^x and log10(y) through the base-2 functions, which the C library
// evaluates several times faster in single precision.
const T_FLOAT kLog2Of10 = 3.32192809488736234787f;
const T_FLOAT kLog10Of2 = 0.30102999566398119521f;
// Uses 10^x = 2^(x log2(10)).
inline T_FLOAT fastPow10(T_FLOAT x)
{
    return std::exp2(x * kLog2Of10);
}
// The caller keeps y positive; lineFit raises it to kLogFloor first.
inline T_FLOAT fastLog10(T_FLOAT y)
{
    return std::log2(y) * kLog10Of2;
}

// static_cast<int>(std::round(x)) without the library call, for |x| below
// 2^23 (x minus its truncation is then exact); beyond, the library rounds.
inline int roundToInt(T_FLOAT x)
{
    if (!(std::fabs(x) < 8388608.0f))
        return static_cast<int>(std::round(x));
    const int i = static_cast<int>(x);
    const T_FLOAT r = x - static_cast<T_FLOAT>(i);
    // Halves go away from zero: 2.5 truncates to 2 with remainder 0.5 and gives 3, and -2.5
    // truncates to -2 with remainder -0.5 and gives -3.
    return i + static_cast<int>(r >= 0.5f) - static_cast<int>(r <= -0.5f);
}

// log2(y) of a positive, normal, finite y within 2e-5: y = 2^e m with m in
// [sqrt(1/2), sqrt(2)), log2(m) from the series in z = (m - 1) / (m + 1),
// |z| < 0.172, up to z^9 (remainder below 1e-8); the float evaluation adds
// a few 1e-8 and the sum with e half an ulp of e (at most 8e-6).
inline T_FLOAT approxLog2(T_FLOAT y)
{
    uint32_t u;
    std::memcpy(&u, &y, sizeof(u));
    // Subtracting the bits of sqrt(1/2) moves the step of the exponent from 1 to sqrt(1/2), which
    // keeps m close to 1. The shift has to keep the sign, since y below sqrt(1/2) has a negative
    // e. For y = 1.5 this gives e = 1 and m = 0.75; for y = 0.5 it gives e = -1 and m = 1.
    const int32_t e = static_cast<int32_t>(u - 0x3f3504f3u) >> 23;
    const uint32_t uM = u - (static_cast<uint32_t>(e) << 23);
    T_FLOAT m;
    std::memcpy(&m, &uM, sizeof(m));
    // From log(m) = 2 atanh(z): the series has odd powers of z alone, so the polynomial below runs
    // in z squared and is multiplied by z once at the end.
    const T_FLOAT z = (m - 1.0f) / (m + 1.0f);
    const T_FLOAT z2 = z * z;
    T_FLOAT p = 1.0f / 9.0f;
    p = p * z2 + 1.0f / 7.0f;
    p = p * z2 + 1.0f / 5.0f;
    p = p * z2 + 1.0f / 3.0f;
    p = p * z2 + 1.0f;
    return static_cast<T_FLOAT>(e) + z * p * 2.88539008177792681472f;  // 2 / ln 2
}

// a > b ? x : y (false for a NaN, as the C comparison) without a branch:
// the adaptive steps go either way from one subband to the next.
inline T_FLOAT selectGreater(T_FLOAT a, T_FLOAT b, T_FLOAT x, T_FLOAT y)
{
#if defined(__SSE2__)
    // The comparison gives a mask of all ones or all zeros, which lets x or y through. Both values
    // are computed beforehand by the caller, so they must have no side effects.
    const __m128 vMask = _mm_cmpgt_ss(_mm_set_ss(a), _mm_set_ss(b));
    return _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(vMask, _mm_set_ss(x)), _mm_andnot_ps(vMask, _mm_set_ss(y))));
#else
    return a > b ? x : y;
#endif
}

// a > b ? a : b, as the search for the first of equal maxima keeps it.
inline T_FLOAT maxFirst(T_FLOAT a, T_FLOAT b)
{
#if defined(__SSE2__)
    // The instruction returns its second operand when the two are equal or one is a NaN, which is
    // what the plain comparison does; the operands must therefore not be swapped.
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
    return a > b ? a : b;
#endif
}

// fastPow10(x) > fLimit, decided in the base-2 logarithm: where x log2(10)
// lies more than 1.5e-4 from log2(fLimit) (the estimate's error is below
// 2e-5, the library's power within 1.2e-7 of 2^t), the outcome is that of the
// power, found without a branch on it; the logarithm of the limit does not
// wait for x.  The rare near ties and limits that are not positive normal
// numbers (their estimate is meaningless) ask the library.
inline __attribute__((always_inline)) int pow10Exceeds(T_FLOAT x, T_FLOAT fLimit)
{
    // Joined with a bitwise and, so both range tests are evaluated without a branch. The result is
    // 0 or 1 and later masks the decision bit.
    const int iNormal = (fLimit >= 1.17549435e-38f) & (fLimit <= 3.40282347e38f);
    const T_FLOAT fLog = approxLog2(fLimit);
#if defined(__SSE2__)
    // Example: x = -1 and fLimit = 0.05 compare -3.32 with -4.32, which is above by far more than
    // the margin, so the answer is 1, as 0.1 > 0.05.
    const __m128 vT = _mm_set_ss(x * kLog2Of10);
    const __m128 vAbove = _mm_cmpgt_ss(vT, _mm_set_ss(fLog + 1.5e-4f));
    const __m128 vBelow = _mm_cmplt_ss(vT, _mm_set_ss(fLog - 1.5e-4f));
    const int iAbove = _mm_movemask_ps(vAbove) & 1;
    // Decided when x lies clearly on one side and the limit is a normal number. A NaN x is neither
    // above nor below, so it ends undecided and takes the library path, where the comparison gives
    // 0.
    const int iDecided = _mm_movemask_ps(_mm_or_ps(vAbove, vBelow)) & iNormal;
#else
    const T_FLOAT t = x * kLog2Of10;
    const int iAbove = t > fLog + 1.5e-4f;
    const int iDecided = (iAbove | (t < fLog - 1.5e-4f)) & iNormal;
#endif
    if (__builtin_expect(iDecided == 0, 0))
        return fastPow10(x) > fLimit ? 1 : 0;
    return iAbove;
}

}  // namespace

// Entry for callers outside this file; it runs the same inlined decision as the adaptive steps, so
// both give the same outcome.
bool TovixAlgCoreSpeechenhIccResidualFeedbackPow10Exceeds(T_FLOAT x, T_FLOAT fLimit)
{
    return pow10Exceeds(x, fLimit) != 0;
}

namespace
{

// The lower bound is tested first and wins should the bounds cross. A NaN fails both tests and
// passes through.
inline T_FLOAT clampF(T_FLOAT x, T_FLOAT lo, T_FLOAT hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// Decay constant of a T60 in ms (the T60 held at one frame at least).
double decayOfT60(double dT60InMs, int iFrameshift, double dFs)
{
    // A T60 is the time for a fall of 60 dB, a factor of 10^-3 in magnitude, so one frame
    // contributes its share of that exponent. With 16000 Hz and a frameshift of 160 a frame lasts
    // 10 ms, and a T60 of 100 ms gives 10^-0.3 = 0.501.
    const double dFrameInMs = 1000.0 * iFrameshift / dFs;
    // The negated comparison also catches zero and negative times, which would otherwise divide by
    // zero or give a growing constant. At the bound the result is 10^-3.
    if (!(dT60InMs >= dFrameInMs))
        dT60InMs = dFrameInMs;
    return std::pow(10.0, -3000.0 * iFrameshift / (dT60InMs * dFs));
}

// Row of the history that lies p frames back; p is kept inside the history
// whatever value the table holds (a tab may raise it between frames).
inline int historyRow(int iPredelay, int iHistory, int iCur)
{
    if (iPredelay > iHistory - 1)
        iPredelay = iHistory - 1;
    if (iPredelay < 0)
        iPredelay = 0;
    // Example: in a history of 5 rows with the current row 1, two frames back is 5 - 2 + 1 = 4.
    // The sum stays below twice the history length, so one subtraction is enough to wrap it.
    int r = iHistory - iPredelay + iCur;
    return r >= iHistory ? r - iHistory : r;
}

// Reads one path's file into the applied tables (l, m); init only.
void readPathFile(tRf* ps, int l, int m)
{
    const int K = ps->iNumSubbands;
    const double dFs = ps->fSampleRate;
    const int F = ps->iFrameshift;
    char pcFile[TOVIX_CONFIG_TEXT_SIZE];
    TovixAlgCoreFormatString(pcFile, sizeof(pcFile), "parameters/residual_feedback_lsp%d_mic%d.par", l, m);
    // A file that cannot be loaded is not an error: the lookups below then report absent keys, and
    // the path gets 10 ms, -20 dB and 100 ms, with the corrections from the settings still
    // applied.
    tTovixAlgCoreConfig* psFile = TovixAlgCoreConfigLoad(pcFile);
    if (psFile == nullptr)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parameter file 'residual_feedback_lsp%d_mic%d.par' could not be opened. Use default "
                             "settings.",
                             l, m);
    // Looks up one key and writes the target when the value is usable, so callers set their
    // default beforehand and keep it for an absent key.
    auto number = [&](const char* pcKey, double* pd) -> int {
        // 1 found and usable, 0 absent, -1 present but not a number.
        if (psFile == nullptr)
            return 0;
        const tTovixAlgCoreConfig* psEntry = TovixAlgCoreConfigFind("", pcKey, psFile);
        if (psEntry == nullptr)
            return 0;
        double d = 0.0;
        // NaN is refused here because the bounds below are plain comparisons, which a NaN would
        // slip past.
        if (TovixAlgCoreParseFloat(psEntry->pcValue, &d) != 0 || std::isnan(d))
            return -1;
        *pd = d;
        return 1;
    };

    double dPredelay = 10.0;
    const int iFound = number("PreDelay", &dPredelay);
    if (iFound < 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parameter file 'residual_feedback_lsp%d_mic%d.par': PreDelay is not a number. Using "
                             "10 ms.",
                             l, m);
    // The limit matters for memory: Init allocates one history row per frame of the largest
    // pre-delay, for each loudspeaker and subband.
    if (dPredelay > kMaxFilePredelayInMs)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parameter file 'residual_feedback_lsp%d_mic%d.par': PreDelay = %g ms is too large. "
                             "Using %g ms.",
                             l, m, dPredelay, kMaxFilePredelayInMs);
        dPredelay = kMaxFilePredelayInMs;
    }
    // The sum is cut to whole milliseconds: 25.7 ms with a correction of -3 ms gives 22 ms.
    double dSum = std::trunc(dPredelay + static_cast<double>(ps->fOverestFixedPredelayAdditive));
    if (dSum < 0.0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Pre-delay correction exceeds pre-delay of feedback path (Lsp, Mic) = (%d, %d). "
                             "Pre-delay set to zero.",
                             l, m);
        dSum = 0.0;
    }
    // Converts to whole frames and drops the fraction, so the estimate sets in early rather than
    // late: 25 ms at 16000 Hz and a frameshift of 160 is 2.5 frames and is stored as 2.
    ps->ppiPredelay[l][m] = static_cast<int>(dSum / 1000.0 / F * dFs);

    int iBadLevels = 0, iBadT60 = 0, iHeldT60 = 0;
    double dFirstHeld = 0.0;
    // Values beyond the bounds: the first one is named in the warning.
    int iLargeLevels = 0, iLargeT60 = 0;
    char pcFirstLargeLevel[64] = "", pcFirstLargeT60[64] = "";
    double dFirstLargeLevel = 0.0, dFirstLargeT60 = 0.0;
    const double dFrameInMs = 1000.0 * F / dFs;
    for (int k = 0; k < K; ++k)
    {
        char pcKey[64];
        double dDb = -20.0;
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "CouplingFactor%d", k);
        if (number(pcKey, &dDb) < 0)
        {
            ++iBadLevels;
            dDb = -20.0;
        }
        else if (dDb > kMaxFileCouplingInDb)
        {
            // The count goes on after the first hit while the key and value stay those of the
            // first, so one warning per file covers all its subbands.
            if (iLargeLevels++ == 0)
            {
                TovixAlgCoreFormatString(pcFirstLargeLevel, sizeof(pcFirstLargeLevel), "%s", pcKey);
                dFirstLargeLevel = dDb;
            }
            dDb = kMaxFileCouplingInDb;
        }
        // Levels are magnitudes, hence the division by 20: the default of -20 dB becomes 0.1.
        float fLin = static_cast<float>(std::pow(10.0, dDb / 20.0));
        if (!std::isfinite(fLin))
        {
            ++iBadLevels;
            fLin = 0.1f;
        }
        ps->pppfCouplingFactor[l][m][k] = fLin;

        double dT60 = 100.0;
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "ReverberationTime%d", k);
        if (number(pcKey, &dT60) < 0)
        {
            ++iBadT60;
            dT60 = 100.0;
        }
        else if (dT60 > kMaxFileT60InMs)
        {
            if (iLargeT60++ == 0)
            {
                TovixAlgCoreFormatString(pcFirstLargeT60, sizeof(pcFirstLargeT60), "%s", pcKey);
                dFirstLargeT60 = dT60;
            }
            dT60 = kMaxFileT60InMs;
        }
        // Noted before decayOfT60 raises the time to one frame, since the decay constant alone no
        // longer shows that the file's value was shorter.
        const bool bShortFile = !(dT60 >= dFrameInMs);
        float fD = static_cast<float>(decayOfT60(dT60, F, dFs));
        T_BOOL bHeld = 0;
        // The corrections act on the T60 and not on the decay constant, so this call converts back
        // to a time, corrects it and converts again.
        fD = TovixAlgCoreSpeechenhIccResidualFeedbackOverestimateDecay(
            fD, F, ps->fSampleRate, ps->fOverestFixedT60Additive, ps->fOverestFixedT60Multiplicative, &bHeld);
        // The counter is touched when the T60 was too short, before or after correction, and a
        // subband counts once even if both hold. The time kept for the message is the file's own
        // in the first case and the corrected one in the second.
        if ((bShortFile || bHeld) && iHeldT60++ == 0)
            dFirstHeld = bShortFile ? dT60
                                    : dT60 * ps->fOverestFixedT60Multiplicative + ps->fOverestFixedT60Additive;
        // Needed even after the correction, because with neutral corrections the constant is
        // returned as it came, and a long T60 can round to 1.
        ps->pppfDecayConstant[l][m][k] = fD < kLargestDecay ? fD : kLargestDecay;
    }
    if (iBadLevels > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parameter file 'residual_feedback_lsp%d_mic%d.par': %d coupling factors are not usable "
                             "levels in dB; -20 dB is used for them.",
                             l, m, iBadLevels);
    if (iBadT60 > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parameter file 'residual_feedback_lsp%d_mic%d.par': %d reverberation times are not "
                             "numbers; 100 ms is used for them.",
                             l, m, iBadT60);
    if (iLargeLevels > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parameter file 'residual_feedback_lsp%d_mic%d.par': %s = %g dB is too large. Using %g "
                             "dB (%d coupling factors in all).",
                             l, m, pcFirstLargeLevel, dFirstLargeLevel, kMaxFileCouplingInDb, iLargeLevels);
    if (iLargeT60 > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Parameter file 'residual_feedback_lsp%d_mic%d.par': %s = %g ms is too large. Using %g "
                             "ms (%d reverberation times in all).",
                             l, m, pcFirstLargeT60, dFirstLargeT60, kMaxFileT60InMs, iLargeT60);
    if (iHeldT60 > 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Feedback path (Lsp, Mic) = (%d, %d): %d reverberation times (the first %g ms, after "
                             "correction) are shorter than one frame. Using %g ms.",
                             l, m, iHeldT60, dFirstHeld, dFrameInMs);
    if (psFile != nullptr)
        TovixAlgCoreConfigFree(psFile);
}

// Stops at the first failure and reports it; Init then destroys the whole module.
int allocEstimationArrays(tRf* ps)
{
    for (const char* pc : kEstimationArrays)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
            return 1;
    return 0;
}

// The line fit of TovixAlgCoreSpeechenhIccResidualFeedbackLineFit, inlined
// into the adaptive estimation (one fit per updated subband and path).
inline __attribute__((always_inline)) void lineFit(const T_FLOAT* const* ppfSmoothed, T_FLOAT* pfData,
                                                   const T_FLOAT* const* ppfPinv, T_FLOAT* pfResult, int iStartFrame,
                                                   int iLength, int iNumPoints, int iSubband)
{
    // Fits a line to iNumPoints successive log10 magnitudes of one subband by multiplying them
    // with the two rows of the precomputed matrix. pfResult[0] becomes the level at the start
    // frame and pfResult[1] the change per stored frame. iLength must be at least 1.
    if (iStartFrame < 0)
        iStartFrame = 0;
    // No measured point from the start frame on: the last frame stands in.
    const int iFirst = iStartFrame < iLength ? iStartFrame : iLength - 1;
    // The sums take each point as it is made (read back from pfData, the
    // points' stores would stall the loads).
    T_FLOAT fPrev = 0.0f;
    T_FLOAT f0 = 0.0f, f1 = 0.0f;
    for (int i = 0; i < iNumPoints; ++i)
    {
        const int f = iFirst + i;
        // Beyond the end of the response the last point is repeated: start 6, length 8 and 4
        // points use frames 6 and 7 and then frame 7 twice more. If the start itself lies beyond
        // the end, one value fills all the points and the fitted slope is practically 0.
        if (f < iLength && (i == 0 || iStartFrame < iLength))
        {
            T_FLOAT y = ppfSmoothed[f][iSubband];
            // Written so that a NaN also becomes the floor; the logarithm then stays finite at
            // -15.
            y = y > kLogFloor ? y : kLogFloor;
            fPrev = fastLog10(y);
        }
        pfData[i] = fPrev;
        f0 += ppfPinv[0][i] * fPrev;
        f1 += ppfPinv[1][i] * fPrev;
    }
    pfResult[0] = f0;
    pfResult[1] = f1;
}

// Moves the adaptive path values towards the measured impulse responses, U subbands per frame, and
// blends them with the fixed values into the applied tables. For each path it smooths the response
// along frequency, follows the peak for the pre-delay, fits a line to the decay after it, and
// steps the coupling factor and the decay constant up or down by a fixed ratio. The fitted values
// give the direction of a step, not its size, so single outliers move little.
void adaptiveEstimation(tRf* ps)
{
    const int K = ps->iNumSubbands, M = ps->iNumMics, L = ps->iNumLsps;
    const int S = ps->iImpRespSubsamplingFactor;
    // Settings a tab may store while frames run: read once per frame.
    int U = TovixAlgCoreFieldLoad(&ps->iNumUpdatedSubbandsPerFrameAndIr);
    // Held to 1..K because the setting can change while frames run; more than K would visit a
    // subband twice in one frame.
    U = U < 1 ? 1 : (U > K ? K : U);
    // Read plainly, unlike its neighbours: after Init it changes through a command at frame start,
    // together with the matrix whose columns it counts.
    const int P = ps->iNumLineFittingPoints;
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothConstantFrequency);
    const T_FLOAT A = TovixAlgCoreFieldLoad(&ps->fMaxDifferenceToFixedCouplingFactors);
    const T_FLOAT gUp = TovixAlgCoreFieldLoad(&ps->fAdaptiveParameterIncrease);
    const T_FLOAT gDown = TovixAlgCoreFieldLoad(&ps->fAdaptiveParameterDecrease);
    const int iPeakSearchRange = TovixAlgCoreFieldLoad(&ps->iPeakSearchRange);
    // The adaptive share is 1 minus this weight, so the clamp keeps both shares between 0 and 1.
    // At the default of 1 the applied values are the fixed ones.
    const T_FLOAT wFixP = clampF(TovixAlgCoreFieldLoad(&ps->fMixweightFixedPredelay), 0.0f, 1.0f);
    const T_FLOAT wFixC = clampF(TovixAlgCoreFieldLoad(&ps->fMixweightFixedCouplingfactor), 0.0f, 1.0f);
    const T_FLOAT wFixD = clampF(TovixAlgCoreFieldLoad(&ps->fMixweightFixedDecayconstant), 0.0f, 1.0f);
    const T_FLOAT fPredelayCorr = TovixAlgCoreFieldLoad(&ps->fOverestAdaptPredelayAdditiveFrames);
    const T_FLOAT fT60Add = TovixAlgCoreFieldLoad(&ps->fOverestAdaptT60Additive);
    const T_FLOAT fT60Mul = TovixAlgCoreFieldLoad(&ps->fOverestAdaptT60Multiplicative);
    // The subbands are visited in turn across frames, wrapping at K. With K = 257, U = 32 and a
    // start at 240, this frame covers 240 to 256 and 0 to 14, and the next starts at 15.
    const int k0 = ps->iCurSubband;
    const int kLast = (k0 + U - 1) % K;
    // Step of an adaptive value: [0] down, [1] up.
    const T_FLOAT pfStep[2] = {gDown, gUp};
    // Without corrections the adaptive decay constants are used as they are.
    const bool bCorrectDecay = !(fT60Add == 0.0f && fT60Mul == 1.0f);

    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            // The measured responses are indexed microphone first, while the path tables here are
            // indexed loudspeaker first.
            const int n = ps->ppiFeedbackImpRespLengthInFramesSubsampled[m][l];
            // The length is read anew each frame from the caller's table, but the smoothing
            // storage was sized in Init, so the smaller one counts. A path without a response
            // keeps its values unchanged.
            const int nUsed = n < ps->iMaxImpRespLength ? n : ps->iMaxImpRespLength;
            if (nUsed < 1)
                continue;
            T_FLOAT** ppfSm = ps->ppppfSmoothedFrequencyResponse[m][l];
            const tTovixAlgCoreComplex* const* ppcH = ps->ppppcFeedbackEstimatedFrequencyResponse[m][l];
            // Frames are independent: the inner loop over them keeps several
            // recursions along frequency in flight at once.
            int k = k0;
            for (int u = 0; u < U; ++u)
            {
                const int kPrev = k == 0 ? 0 : k - 1;
                for (int f = 0; f < nUsed; ++f)
                {
                    const tTovixAlgCoreComplex c = ppcH[f][k];
                    // The sum of absolute parts stands in for the magnitude, as for the
                    // loudspeaker spectra in Process, so the fitted level and the recursion's
                    // input use the same measure.
                    const T_FLOAT fMag = std::fabs(c.re) + std::fabs(c.im);
                    // First-order smoothing upwards in frequency. Subband 0 has no lower neighbour
                    // and restarts the recursion; at another starting subband the neighbour still
                    // holds its value from an earlier frame. With a = 1 there is no smoothing.
                    ppfSm[f][k] = k == 0 ? fMag : (1.0f - a) * ppfSm[f][kPrev] + a * fMag;
                }
                k = k + 1 == K ? 0 : k + 1;
            }
            // The second pass runs downwards from the last visited subband, which offsets the
            // shift towards higher subbands that the first pass leaves. The top subband has no
            // upper neighbour and stays as it is.
            k = kLast;
            for (int u = 0; u < U; ++u)
            {
                if (k < K - 1)
                    for (int f = 0; f < nUsed; ++f)
                        ppfSm[f][k] = (1.0f - a) * ppfSm[f][k + 1] + a * ppfSm[f][k];
                k = k == 0 ? K - 1 : k - 1;
            }

            int iSearch = iPeakSearchRange < nUsed ? iPeakSearchRange : nUsed;
            // At least one frame, since the search starts from frame 0 without a test.
            iSearch = iSearch > 1 ? iSearch : 1;
            const T_FLOAT fPf = static_cast<T_FLOAT>(ps->ppiPredelayFixed[l][m]);
            T_FLOAT fPa = ps->ppfPredelayAdapt[l][m];
            k = k0;
            for (int u = 0; u < U; ++u)
            {
                // The first of equal maxima.
                int iPeak = 0;
                T_FLOAT fBest = ppfSm[0][k];
                for (int f = 1; f < iSearch; ++f)
                {
                    const T_FLOAT v = ppfSm[f][k];
                    const int iGreater = v > fBest;
                    // The negated flag is a mask: all ones replaces iPeak by f, zero leaves it.
                    // The strict comparison above keeps the earlier of two equal frames.
                    iPeak += (f - iPeak) & -iGreater;
                    fBest = maxFirst(v, fBest);
                }
                // The peak index counts stored frames, so S turns it into signal frames. One step
                // is taken per visited subband, and fPa carries over from one subband to the next,
                // so they vote in turn on a single pre-delay per path.
                fPa = selectGreater(static_cast<T_FLOAT>(S * iPeak), fPa, fPa * gUp, fPa * gDown);
                // Keeps the adaptive pre-delay within a factor A of the fixed one: with A = 3 and
                // a fixed value of 6 it may move between 2 and 18. A fixed pre-delay of 0 holds it
                // at 0.
                fPa = fPa < A * fPf ? fPa : A * fPf;
                fPa = fPa > fPf / A ? fPa : fPf / A;

                // Back to stored frames and rounded to the nearest, so the fit starts where the
                // response is expected to begin decaying: 5 signal frames with S = 2 give 2.5 and
                // start at 3.
                const int iStart = roundToInt(fPa / static_cast<T_FLOAT>(S));
                lineFit(ppfSm, ps->pfSubbandIr, ps->ppfPinvObservationMatrix, ps->pfParamsDbDomain, iStart, nUsed, P,
                        k);
                // The fitted level c = 10^intercept and decay constant
                // d = min(10^(slope / S), kMaxAdaptiveDecay) only steer the
                // adaptive values up or down: the comparisons are taken
                // without the powers (the same outcomes).
                const T_FLOAT fCf = ps->pppfCouplingFactorFixed[l][m][k];
                T_FLOAT fCa = ps->pppfCouplingFactorAdapt[l][m][k];
                // The comparison yields the index of the step, 1 for up and 0 for down. There is
                // no resting state: a value that has reached its target alternates around it by
                // one step.
                fCa = fCa * pfStep[pow10Exceeds(ps->pfParamsDbDomain[0], fCa)];
                // Bounds the drift around the file's value, so a poor measurement cannot take the
                // path further than a factor A from it.
                fCa = clampF(fCa, fCf / A, A * fCf);
                ps->pppfCouplingFactorAdapt[l][m][k] = fCa;

                const T_FLOAT fDf = ps->pppfDecayConstantFixed[l][m][k];
                T_FLOAT fDa = ps->pppfDecayConstantAdapt[l][m][k];
                // min(p, cap) > fDa: both exceed it (a NaN power is the cap,
                // which the library path below keeps).
                const T_FLOAT fSlope = ps->pfParamsDbDomain[1] / static_cast<T_FLOAT>(S);
                // Bitwise operators evaluate all the tests without branching. With S = 1, a slope
                // of -0.3 means a target of 0.501, so a constant of 0.4 steps up and one of 0.6
                // steps down.
                const int iDecayUp = (kMaxAdaptiveDecay > fDa) & (std::isnan(fSlope) | pow10Exceeds(fSlope, fDa));
                fDa = fDa * pfStep[iDecayUp];
                // The cap after this clamp has to come last, because A times the fixed constant
                // can exceed 1: A = 3 and 0.5 would allow 1.5.
                fDa = clampF(fDa, fDf / A, A * fDf);
                // The step up may overshoot the capped target; a decay
                // constant at or above 1 would make the recursion grow.
                fDa = fDa < kMaxAdaptiveDecay ? fDa : kMaxAdaptiveDecay;
                ps->pppfDecayConstantAdapt[l][m][k] = fDa;
                k = k + 1 == K ? 0 : k + 1;
            }
            // Pre-delays are read by the tab while frames run.
            TovixAlgCoreFieldStore(&ps->ppfPredelayAdapt[l][m], fPa);

            T_FLOAT fAdaptP = fPa + fPredelayCorr;
            fAdaptP = fAdaptP > 0.0f ? fAdaptP : 0.0f;
            // Blend of fixed and adaptive pre-delay in frames: a weight of 0.25 with 4 fixed and 8
            // adaptive frames gives 1 + 6 = 7.
            int iP = static_cast<int>(std::round(fPf * wFixP + fAdaptP * (1.0f - wFixP)));
            const int iMaxP = ps->piMaxPreDelayPerLsp[l] - 1;
            // The history of this loudspeaker was sized in Init and does not grow, so its oldest
            // row is the longest delay that can be applied.
            TovixAlgCoreFieldStore(&ps->ppiPredelay[l][m], iP < iMaxP ? iP : iMaxP);

            k = k0;
            for (int u = 0; u < U; ++u)
            {
                // Just the subbands visited in this frame are blended again; the others keep their
                // mixture until their turn, so a changed weight needs about K / U frames to reach
                // them all.
                ps->pppfCouplingFactor[l][m][k] =
                    ps->pppfCouplingFactorFixed[l][m][k] * wFixC + ps->pppfCouplingFactorAdapt[l][m][k] * (1.0f - wFixC);
                // The correction costs a logarithm and a power per subband, which the neutral case
                // skips. It goes into the applied value alone; the adaptive constant stays
                // uncorrected, so the correction does not build up from frame to frame.
                const T_FLOAT fDaCorr = bCorrectDecay ? TovixAlgCoreSpeechenhIccResidualFeedbackOverestimateDecay(
                                                            ps->pppfDecayConstantAdapt[l][m][k], ps->iFrameshift,
                                                            ps->fSampleRate, fT60Add, fT60Mul)
                                                      : ps->pppfDecayConstantAdapt[l][m][k];
                ps->pppfDecayConstant[l][m][k] = ps->pppfDecayConstantFixed[l][m][k] * wFixD + fDaCorr * (1.0f - wFixD);
                k = k + 1 == K ? 0 : k + 1;
            }
        }
    // Advanced once after all paths, since they share the same range of subbands.
    ps->iCurSubband = (k0 + U) % K;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccResidualFeedbackGetType()
{
    return &kType;
}

// Turns the setting into the weight a of a new subband, with the fall per subband scaled by the
// subband spacing, so that a setting smooths over the same width in Hz for different FFT sizes. A
// setting of 30 at 16000 Hz and an FFT size of 512 gives 1 - 10^-0.09375 = 0.194; a setting of 0
// gives 0.
T_FLOAT TovixAlgCoreSpeechenhIccResidualFeedbackSettingToSmoothing(T_FLOAT fSetting, T_FLOAT fSampleRate,
                                                                    T_INT iFftSize)
{
    return static_cast<T_FLOAT>(1.0 - std::pow(10.0, double(fSetting) / -10000.0 * double(fSampleRate) / iFftSize));
}

// Solves SettingToSmoothing for the setting, so 0.194 comes back as about 30 at the same rate and
// FFT size. A smoothing of 1 has no finite setting and gives infinity.
T_FLOAT TovixAlgCoreSpeechenhIccResidualFeedbackSmoothingToSetting(T_FLOAT fSmoothing, T_FLOAT fSampleRate,
                                                                    T_INT iFftSize)
{
    return static_cast<T_FLOAT>(std::log10(1.0 - double(fSmoothing)) * (-10000.0 * iFftSize / double(fSampleRate)));
}

// Applies T60' = T60 * factor + offset to a decay constant by way of its logarithm. At 16000 Hz
// and a frameshift of 160, a constant of 0.501 stands for 100 ms; doubling it to 200 ms gives
// 10^-0.15 = 0.708. pbClamped may be null and tells whether the corrected time was raised to one
// frame.
T_FLOAT TovixAlgCoreSpeechenhIccResidualFeedbackOverestimateDecay(T_FLOAT fDecay, T_INT iFrameshift,
                                                                   T_FLOAT fSampleRate, T_FLOAT fAdditive,
                                                                   T_FLOAT fMultiplicative, T_BOOL* pbClamped)
{
    if (pbClamped != nullptr)
        *pbClamped = 0;
    // Neutral corrections return the input itself, free of the rounding that a trip through
    // logarithm and power would add.
    if (fAdditive == 0.0f && fMultiplicative == 1.0f)
        return fDecay;
    if (!(fDecay > 0.0f))
        return 0.0f;  // no reverberation: nothing to stretch
    const double dX = -3000.0 * iFrameshift;
    const double dLog = std::log10(double(fDecay));
    // fs * corrected T60; a decay constant at or above 1 has an unbounded T60.
    double dDen = dLog < 0.0 ? dX * fMultiplicative / dLog + double(fSampleRate) * fAdditive : 0.0;
    const double dMinDen = 1000.0 * iFrameshift;  // fs * one frame in ms
    // The negated form also covers a negative time, from a large negative offset, and a NaN. The
    // exponent then becomes -3 and the constant 0.001, the same bound as in decayOfT60.
    if (!(dDen >= dMinDen))
    {
        dDen = dMinDen;
        if (pbClamped != nullptr)
            *pbClamped = 1;
    }
    // Very long corrected reverberation rounds to 1 in single precision;
    // the largest float below 1 keeps the recursion decaying.
    const T_FLOAT fD = static_cast<T_FLOAT>(std::pow(10.0, dX / dDen));
    return fD < kLargestDecay ? fD : kLargestDecay;
}

// Closed form of the least-squares solution for a line through equally spaced points 0 to P - 1.
// The first row yields the intercept, the second the slope. For P = 4 the sums are 6 and 14 and
// the determinant is 20, giving the rows 0.7, 0.4, 0.1, -0.2 and -0.3, -0.1, 0.1, 0.3. A single
// point would make the determinant 0, so callers pass at least 2.
void TovixAlgCoreSpeechenhIccResidualFeedbackPinvObservationMatrix(T_FLOAT** ppfMatrix, T_INT iNumPoints)
{
    const double P = iNumPoints;
    const double s1 = P * (P - 1.0) / 2.0;
    const double s2 = (P - 1.0) * P * (2.0 * P - 1.0) / 6.0;
    const double det = P * s2 - s1 * s1;
    for (int i = 0; i < iNumPoints; ++i)
    {
        ppfMatrix[0][i] = static_cast<T_FLOAT>((s2 - i * s1) / det);
        ppfMatrix[1][i] = static_cast<T_FLOAT>((i * P - s1) / det);
    }
}

// Callable form of the inlined fit. pfData needs room for iNumPoints values and pfResult for two.
void TovixAlgCoreSpeechenhIccResidualFeedbackLineFit(const T_FLOAT* const* ppfSmoothed, T_FLOAT* pfData,
                                                     const T_FLOAT* const* ppfPinv, T_FLOAT* pfResult,
                                                     T_INT iStartFrame, T_INT iLength, T_INT iNumPoints,
                                                     T_INT iSubband)
{
    lineFit(ppfSmoothed, pfData, ppfPinv, pfResult, iStartFrame, iLength, iNumPoints, iSubband);
}

// Builds the instance in an order that later steps rely on: settings, their checks, derived
// values, tables, path files, history, mailbox. Returns null for unusable dimensions or when an
// allocation fails; file problems lead to warnings and defaults.
tTovixAlgCoreSpeechenhIccResidualFeedback* TovixAlgCoreSpeechenhIccResidualFeedbackInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreComplex* const* const* const* pppcResponses,
    const T_INT* const* ppiLengths, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumLspsUnused, T_INT iNumMics, T_INT iNumLsps)
{
    (void)iNumLspsUnused;
    TovixAlgCoreMessage("Initialization of the ICC feedback estimation module...", TOVIX_MESSAGE_DEBUG);
    // These values serve as divisors and table sizes further down. The test on the sample rate is
    // negated so that a NaN fails it too.
    if (iNumSubbands < 1 || iNumMics < 1 || iNumLsps < 1 || iFrameshift < 1 || iFftSize < 1 ||
        !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Residual feedback estimation: %d subbands, %d microphones, %d loudspeakers, FFT size "
                             "%d, frameshift %d and sample rate %g Hz cannot be used.",
                             iNumSubbands, iNumMics, iNumLsps, iFftSize, iFrameshift, double(fSampleRate));
        return nullptr;
    }
    tRf* ps = TovixAlgCoreSpeechenhIccFeedbackestCreate<tRf>(&kType, psMemParent, psProfilerParent, iFftSize,
                                                             iNumSubbands, fSampleRate, iFrameshift, iNumMics, iNumLsps);
    if (ps == nullptr)
        return nullptr;
    const int K = iNumSubbands, M = iNumMics, L = iNumLsps;
    // Kept as pointers and read again in each frame with active estimation, so both tables must
    // outlive this instance.
    ps->ppppcFeedbackEstimatedFrequencyResponse = pppcResponses;
    ps->ppiFeedbackImpRespLengthInFramesSubsampled = ppiLengths;
    const bool bRefs = pppcResponses != nullptr && ppiLengths != nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // Set between the defaults and the configuration: estimation is on by default when the
    // responses are there, and the configuration can still switch it off.
    ps->bEnabledParameterEstimation = bRefs ? 1 : 0;
    ps->iCurSubband = 0;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);

    if (ps->bEnabledParameterEstimation && !bRefs)
    {
        TovixAlgCoreMessage("Feedback model parameters cannot be estimated adaptively because feedback cancellation "
                            "or necessary submodules are not enabled.",
                            TOVIX_MESSAGE_WARNING);
        // Without responses and lengths the estimation would follow null pointers, whatever the
        // configuration asks for.
        ps->bEnabledParameterEstimation = 0;
    }
    ps->fMixweightFixedPredelay = clampF(ps->fMixweightFixedPredelay, 0.0f, 1.0f);
    ps->fMixweightFixedCouplingfactor = clampF(ps->fMixweightFixedCouplingfactor, 0.0f, 1.0f);
    ps->fMixweightFixedDecayconstant = clampF(ps->fMixweightFixedDecayconstant, 0.0f, 1.0f);
    if (ps->iImpRespSubsamplingFactor < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Impulse response subsampling factor %d is less than 1. Reset to 1.",
                             ps->iImpRespSubsamplingFactor);
        ps->iImpRespSubsamplingFactor = 1;
    }
    if (ps->iNumUpdatedSubbandsPerFrameAndIr <= 0)
    {
        TovixAlgCoreMessage("Number of updated subbands per frame and impulse response equal or less than 0. Reset "
                            "to 32.",
                            TOVIX_MESSAGE_WARNING);
        ps->iNumUpdatedSubbandsPerFrameAndIr = 32;
    }
    if (ps->iNumUpdatedSubbandsPerFrameAndIr > K)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Number of updated subbands per frame and impulse response too large. Reset to number "
                             "of subbands (%d).",
                             K);
        ps->iNumUpdatedSubbandsPerFrameAndIr = K;
    }
    if (ps->iNumLineFittingPointsMax < 2)
        ps->iNumLineFittingPointsMax = 2;
    if (ps->iNumLineFittingPoints < 2)
        ps->iNumLineFittingPoints = 2;
    if (ps->iNumLineFittingPoints > ps->iNumLineFittingPointsMax)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Number of line fitting points larger than the maximum. Reset to the maximum value (%d).",
                             ps->iNumLineFittingPointsMax);
        // The matrix and the point buffer are allocated for the maximum, so the number in use may
        // not exceed it.
        ps->iNumLineFittingPoints = ps->iNumLineFittingPointsMax;
    }
    if (ps->fOverestFixedPredelayAdditive > 0.0f || ps->fOverestAdaptPredelayAdditive > 0.0f)
    {
        TovixAlgCoreMessage("Pre-delay overestimation cannot be larger than 0 ms. Reset to 0.", TOVIX_MESSAGE_WARNING);
        if (ps->fOverestFixedPredelayAdditive > 0.0f)
            ps->fOverestFixedPredelayAdditive = 0.0f;
        if (ps->fOverestAdaptPredelayAdditive > 0.0f)
            ps->fOverestAdaptPredelayAdditive = 0.0f;
    }
    ps->fMixweightAdaptPredelay = 1.0f - ps->fMixweightFixedPredelay;
    ps->fMixweightAdaptCouplingfactor = 1.0f - ps->fMixweightFixedCouplingfactor;
    ps->fMixweightAdaptDecayconstant = 1.0f - ps->fMixweightFixedDecayconstant;

    const int S = ps->iImpRespSubsamplingFactor;
    const int U = ps->iNumUpdatedSubbandsPerFrameAndIr;
    ps->fSmoothConstantFrequency =
        TovixAlgCoreSpeechenhIccResidualFeedbackSettingToSmoothing(ps->fSmoothConstantFrequencySetting, fSampleRate,
                                                                   iFftSize);
    // From milliseconds to stored frames: 30 ms at 16000 Hz with a frameshift of 160 and S = 2 is
    // 1.5 and rounds to 2.
    ps->iPeakSearchRange = static_cast<int>(
        std::round(double(ps->fPeakSearchRangeInMs) * fSampleRate / 1000.0 / S / iFrameshift));
    ps->iMaxImpRespLength = 1;
    if (ps->bEnabledParameterEstimation)
    {
        int nMin = 0;
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
            {
                const int n = ppiLengths[m][l];
                if (n > ps->iMaxImpRespLength)
                    ps->iMaxImpRespLength = n;
                // The first path starts the minimum; beginning at 0 alone would leave it there.
                if ((m == 0 && l == 0) || n < nMin)
                    nMin = n;
            }
        if (ps->iPeakSearchRange < 1)
            ps->iPeakSearchRange = 1;
        // Limited to the shortest response, and still at least one frame should a response be
        // empty.
        if (ps->iPeakSearchRange > nMin)
            ps->iPeakSearchRange = nMin > 1 ? nMin : 1;
    }
    // How often one subband of a path is updated per second. With 100 frames per second, U = 32
    // and K = 128 this is 25, so a rate of 15 dB/s becomes a factor of 10^(15 / 20 / 25) = 1.07
    // per update.
    const double dUpdatesPerSecond = double(fSampleRate) / iFrameshift * U / K;
    ps->fAdaptiveParameterIncrease =
        static_cast<T_FLOAT>(std::pow(10.0, ps->fAdaptiveParameterIncreaseIndBperSecond / 20.0 / dUpdatesPerSecond));
    ps->fAdaptiveParameterDecrease =
        static_cast<T_FLOAT>(std::pow(10.0, ps->fAdaptiveParameterDecreaseIndBperSecond / 20.0 / dUpdatesPerSecond));
    ps->fOverestAdaptPredelayAdditiveFrames = static_cast<T_FLOAT>(
        ps->fOverestAdaptPredelayAdditive / (double(iFrameshift) * S * 1000.0 / fSampleRate));

    // Has to follow the checks above, since the table sizes come from the corrected settings and
    // iMaxImpRespLength.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        (ps->bEnabledParameterEstimation && allocEstimationArrays(ps) != 0))
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
            readPathFile(ps, l, m);
    if (ps->bEnabledParameterEstimation)
        for (int l = 0; l < L; ++l)
            for (int m = 0; m < M; ++m)
            {
                // Fixed and adaptive values both start from what the files gave, corrections
                // included. The copy function takes its source first.
                ps->ppfPredelayAdapt[l][m] = static_cast<T_FLOAT>(ps->ppiPredelay[l][m]);
                ps->ppiPredelayFixed[l][m] = ps->ppiPredelay[l][m];
                TovixPalCopy1DFloat(ps->pppfCouplingFactor[l][m], ps->pppfCouplingFactorFixed[l][m], K);
                TovixPalCopy1DFloat(ps->pppfCouplingFactor[l][m], ps->pppfCouplingFactorAdapt[l][m], K);
                TovixPalCopy1DFloat(ps->pppfDecayConstant[l][m], ps->pppfDecayConstantFixed[l][m], K);
                TovixPalCopy1DFloat(ps->pppfDecayConstant[l][m], ps->pppfDecayConstantAdapt[l][m], K);
            }
    ps->iMaxHistory = 1;
    for (int l = 0; l < L; ++l)
    {
        int iMax = 0;
        for (int m = 0; m < M; ++m)
            iMax = ps->ppiPredelay[l][m] > iMax ? ps->ppiPredelay[l][m] : iMax;
        // One row more than the longest pre-delay, because the current frame takes a row as well:
        // pre-delays of 2 and 5 frames need 6 rows. Each loudspeaker wraps at its own length
        // within the common allocation.
        ps->piMaxPreDelayPerLsp[l] = iMax + 1;
        ps->iMaxHistory = iMax + 1 > ps->iMaxHistory ? iMax + 1 : ps->iMaxHistory;
    }
    // Not possible earlier, because the number of rows is known once the path files have been
    // read.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "pppfLspPsdBuffer") != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    if (ps->bEnabledParameterEstimation)
        TovixAlgCoreSpeechenhIccResidualFeedbackPinvObservationMatrix(ps->ppfPinvObservationMatrix,
                                                                      ps->iNumLineFittingPoints);
    if (TovixAlgCoreCommandMailboxInit(&ps->sCommands, ps->psMemManagement, kCommandSlots,
                                       static_cast<T_INT>(sizeof(tTwoFloats))) != 0)
    {
        // The mailbox is released through the module's memory management, so this comes before the
        // module is destroyed.
        TovixAlgCoreCommandMailboxFree(&ps->sCommands, ps->psMemManagement);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

// Computes one frame: ppcLspSpec holds a spectrum per loudspeaker, and ppfEstimate receives a
// magnitude per microphone and subband. It must be called once per frame, as each call moves the
// history on by one row.
void TovixAlgCoreSpeechenhIccResidualFeedbackProcess(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                     const tTovixAlgCoreComplex* const* ppcLspSpec,
                                                     T_FLOAT** ppfEstimate)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Table changes posted since the last frame.
    TovixAlgCoreCommandMailboxRun(&ps->sCommands, applyCommand, ps);
    const int K = ps->iNumSubbands, M = ps->iNumMics, L = ps->iNumLsps;
    if (ps->bEnabledParameterEstimation)
    {
        // Enabled is settled in Init and decides which tables exist; active can be switched while
        // frames run.
        if (TovixAlgCoreFieldLoad(&ps->bActiveParameterEstimation))
            adaptiveEstimation(ps);
        else
            for (int l = 0; l < L; ++l)
            {
                for (int m = 0; m < M; ++m)
                {
                    TovixAlgCoreFieldStore(&ps->ppiPredelay[l][m], ps->ppiPredelayFixed[l][m]);
                    TovixPalCopy1DFloat(ps->pppfDecayConstantFixed[l][m], ps->pppfDecayConstant[l][m], K);
                }
            }
    }
    for (int l = 0; l < L; ++l)
    {
        const int H = ps->piMaxPreDelayPerLsp[l];
        const int iCur = ps->piCurBuffer[l];
        // The current frame is stored before the microphones read the history, so a pre-delay of 0
        // sees this frame's spectrum.
        T_FLOAT* pfRow = ps->pppfLspPsdBuffer[l][iCur];
        const tTovixAlgCoreComplex* pcX = ppcLspSpec[l];
        for (int k = 0; k < K; ++k)
            pfRow[k] = std::fabs(pcX[k].re) + std::fabs(pcX[k].im);
        for (int m = 0; m < M; ++m)
        {
            // Looked up anew in each frame, since the pre-delay may have moved; the recursion
            // state carries on across such a jump.
            const int r = historyRow(ps->ppiPredelay[l][m], H, iCur);
            const T_FLOAT* __restrict pfHist = ps->pppfLspPsdBuffer[l][r];
            const T_FLOAT* __restrict pfD = ps->pppfDecayConstant[l][m];
            const T_FLOAT* __restrict pfC = ps->pppfCouplingFactor[l][m];
            T_FLOAT* __restrict pfState = ps->pppfFeedbackEstPerIrSpec[l][m];
            for (int k = 0; k < K; ++k)
            {
                // The recursion models an exponential tail. With decay 0.5, coupling 0.1 and a
                // pre-delay of 2 frames, a single frame of magnitude 1 gives 0, 0, 0.1, 0.05,
                // 0.025 and so on. It stays bounded as long as the decay constant is below 1.
                const T_FLOAT fDecayed = pfState[k] * pfD[k];
                const T_FLOAT fIn = pfC[k] * pfHist[k];
                pfState[k] = fDecayed + fIn;
            }
        }
        // Moves on after all microphones have read; the next frame overwrites the oldest row.
        ps->piCurBuffer[l] = iCur + 1 == H ? 0 : iCur + 1;
    }
    for (int m = 0; m < M; ++m)
    {
        // The output is overwritten, not added to. Magnitudes are summed over the loudspeakers, so
        // paths cannot cancel each other in the estimate.
        T_FLOAT* pfOut = ppfEstimate[m];
        for (int k = 0; k < K; ++k)
            pfOut[k] = 0.0f;
        for (int l = 0; l < L; ++l)
        {
            const T_FLOAT* pfState = ps->pppfFeedbackEstPerIrSpec[l][m];
            for (int k = 0; k < K; ++k)
                pfOut[k] += pfState[k];
        }
    }
}

// Forgets the signal and returns the adaptive values to the fixed ones, while settings and fixed
// tables stay. The write position of the history may stay where it is, since every row becomes
// zero.
int TovixAlgCoreSpeechenhIccResidualFeedbackReset(tTovixAlgCoreSpeechenhIccResidualFeedback* ps)
{
    const int K = ps->iNumSubbands, M = ps->iNumMics, L = ps->iNumLsps;
    for (int l = 0; l < L; ++l)
    {
        for (int h = 0; h < ps->iMaxHistory; ++h)
            TovixPalSet1DFloatToValue(ps->pppfLspPsdBuffer[l][h], K, 0.0f);
        for (int m = 0; m < M; ++m)
        {
            TovixPalSet1DFloatToValue(ps->pppfFeedbackEstPerIrSpec[l][m], K, 0.0f);
            if (ps->bEnabledParameterEstimation)
            {
                ps->ppfPredelayAdapt[l][m] = static_cast<T_FLOAT>(ps->ppiPredelayFixed[l][m]);
                TovixPalCopy1DFloat(ps->pppfCouplingFactorFixed[l][m], ps->pppfCouplingFactorAdapt[l][m], K);
                TovixPalCopy1DFloat(ps->pppfDecayConstantFixed[l][m], ps->pppfDecayConstantAdapt[l][m], K);
            }
        }
    }
    // The smoothing reads neighbouring subbands left by earlier frames, so old values would
    // otherwise leak into the first estimates.
    if (ps->bEnabledParameterEstimation)
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
                for (int f = 0; f < ps->iMaxImpRespLength; ++f)
                    TovixPalSet1DFloatToValue(ps->ppppfSmoothedFrequencyResponse[m][l][f], K, 0.0f);
    return 0;
}

int TovixAlgCoreSpeechenhIccResidualFeedbackFree(tTovixAlgCoreSpeechenhIccResidualFeedback* ps)
{
    // First the mailbox, while the memory management it was allocated from still exists. No thread
    // may post any more at this point.
    TovixAlgCoreCommandMailboxFree(&ps->sCommands, ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

// For other threads: hands both corrections over as one command and returns the mailbox's result.
// The tables change at the next frame start or RunCommands.
int TovixAlgCoreSpeechenhIccResidualFeedbackPostFixedT60(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                         T_FLOAT fAdditive, T_FLOAT fMultiplicative)
{
    return TovixAlgCoreCommandMailboxPostLatest(&ps->sCommands, kCommandFixedT60, kCommandTarget,
                                               tTwoFloats{fAdditive, fMultiplicative});
}

// Moves the decay constants from the old T60 corrections to the new ones without reading the files
// again. It rewrites a whole table, so it must not run alongside Process.
void TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedT60(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                           T_FLOAT fAdditive, T_FLOAT fMultiplicative)
{
    const T_FLOAT a0 = ps->fOverestFixedT60Additive;
    const T_FLOAT m0 = ps->fOverestFixedT60Multiplicative;
    // The constants hold T = m0 T0 + a0 of the file's T0; the new ones get
    // m T0 + a = (m / m0) (T - a0) + a, the value init gives with the new
    // corrections, whatever the order in which the two were changed.  A
    // stored factor that is not positive (from a file) cannot be divided
    // out; the new corrections then act on the constants as they are.
    const bool bInvertible = m0 > 0.0f;
    // Example: old factor 2 and offset 10 turned 100 ms into 210 ms. New factor 3 and offset 5
    // give a ratio of 1.5 and an added -10, and 1.5 * 210 - 10 = 305 ms, the same as 3 * 100 + 5.
    const T_FLOAT fRatio = bInvertible ? fMultiplicative / m0 : fMultiplicative;
    const T_FLOAT fAdd = bInvertible ? fAdditive - fRatio * a0 : fAdditive;
    // With estimation enabled the applied table is a mixture that is formed again from the fixed
    // one, so the change belongs in the fixed table; otherwise the applied table is the one store
    // there is.
    T_FLOAT*** pppfD = ps->bEnabledParameterEstimation ? ps->pppfDecayConstantFixed : ps->pppfDecayConstant;
    for (int l = 0; l < ps->iNumLsps; ++l)
        for (int m = 0; m < ps->iNumMics; ++m)
            for (int k = 0; k < ps->iNumSubbands; ++k)
                pppfD[l][m][k] = TovixAlgCoreSpeechenhIccResidualFeedbackOverestimateDecay(
                    pppfD[l][m][k], ps->iFrameshift, ps->fSampleRate, fAdd, fRatio);
    // Stored as the base that the next change divides out, so the settings and the constants have
    // to move together.
    TovixAlgCoreFieldStore(&ps->fOverestFixedT60Additive, fAdditive);
    TovixAlgCoreFieldStore(&ps->fOverestFixedT60Multiplicative, fMultiplicative);
}

// For other threads, like PostFixedT60. The step length travels with the correction, because it is
// needed to turn milliseconds into pre-delay steps.
int TovixAlgCoreSpeechenhIccResidualFeedbackPostFixedPredelay(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                              T_FLOAT fCorrectionMs, T_FLOAT fStepMs)
{
    return TovixAlgCoreCommandMailboxPostLatest(&ps->sCommands, kCommandFixedPredelay, kCommandTarget,
                                               tTwoFloats{fCorrectionMs, fStepMs});
}

void TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedPredelay(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                                T_FLOAT fCorrectionMs, T_FLOAT fStepMs)
{
    // A step of zero or below cannot divide, and an infinite or NaN correction would spoil the
    // table; the command is then ignored and the old correction stays.
    if (!(fStepMs > 0.0f) || !std::isfinite(fCorrectionMs))
        return;
    // Half away from zero, as std::round.
    const double c = std::round(double(ps->fOverestFixedPredelayAdditive) / fStepMs);
    // Old and new corrections are rounded to steps separately, and their difference moves the
    // table. With steps of 10 ms, going from -20 to -30 ms gives -2 and -3, so a pre-delay of 5
    // becomes 5 + 2 - 3 = 4.
    const double d = std::round(double(fCorrectionMs) / fStepMs);
    T_INT** ppiP = ps->bEnabledParameterEstimation ? ps->ppiPredelayFixed : ps->ppiPredelay;
    for (int l = 0; l < ps->iNumLsps; ++l)
    {
        // Inside the loudspeaker's history (the table may come back from a
        // correction that had moved it to 0).
        const double dMax = ps->piMaxPreDelayPerLsp[l] - 1;
        for (int m = 0; m < ps->iNumMics; ++m)
        {
            double v = double(ppiP[l][m]) - c + d;
            // Not below the current frame; the next line keeps the delay within the rows Init
            // allocated.
            v = v > 0.0 ? v : 0.0;
            v = v < dMax ? v : dMax;
            TovixAlgCoreFieldStore(&ppiP[l][m], static_cast<T_INT>(v));
        }
    }
    // Kept for the next call, which takes this correction out again before adding its own.
    TovixAlgCoreFieldStore(&ps->fOverestFixedPredelayAdditive, fCorrectionMs);
}

// For other threads; the range is checked when the command is applied, so a successful post does
// not mean the number was accepted.
int TovixAlgCoreSpeechenhIccResidualFeedbackPostLineFitPoints(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                              T_INT iNumPoints)
{
    return TovixAlgCoreCommandMailboxPostLatest(&ps->sCommands, kCommandLineFitPoints, kCommandTarget, iNumPoints);
}

void TovixAlgCoreSpeechenhIccResidualFeedbackApplyLineFitPoints(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                                T_INT iNumPoints)
{
    // Without estimation there is no matrix to fill, and more points than the maximum would write
    // past its rows.
    if (!ps->bEnabledParameterEstimation || iNumPoints < 2 || iNumPoints > ps->iNumLineFittingPointsMax)
        return;
    // Matrix and count change together between two frames; the weights hold for one number of
    // points, so a fit with a mismatch would give a wrong level and slope.
    TovixAlgCoreSpeechenhIccResidualFeedbackPinvObservationMatrix(ps->ppfPinvObservationMatrix, iNumPoints);
    TovixAlgCoreFieldStore(&ps->iNumLineFittingPoints, iNumPoints);
}

// For other threads; iWhich combines bits, so one command can reset several kinds of values.
// Posted plainly, so two resets with different bits both take effect.
int TovixAlgCoreSpeechenhIccResidualFeedbackPostResetAdaptive(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                              T_INT iWhich)
{
    return TovixAlgCoreCommandMailboxPost(&ps->sCommands, kCommandResetAdaptive, iWhich);
}

// Sets the chosen adaptive values back to the fixed ones for all paths. The applied tables are not
// written here; they follow as adaptiveEstimation blends each subband again.
void TovixAlgCoreSpeechenhIccResidualFeedbackApplyResetAdaptive(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                                T_INT iWhich)
{
    if (!ps->bEnabledParameterEstimation)
        return;
    const int K = ps->iNumSubbands;
    for (int l = 0; l < ps->iNumLsps; ++l)
        for (int m = 0; m < ps->iNumMics; ++m)
        {
            if (iWhich & TOVIX_RESFEEDB_RESET_PREDELAY)
                TovixAlgCoreFieldStore(&ps->ppfPredelayAdapt[l][m], static_cast<T_FLOAT>(ps->ppiPredelayFixed[l][m]));
            if (iWhich & TOVIX_RESFEEDB_RESET_COUPLFAC)
                TovixPalCopy1DFloat(ps->pppfCouplingFactorFixed[l][m], ps->pppfCouplingFactorAdapt[l][m], K);
            if (iWhich & TOVIX_RESFEEDB_RESET_DECAY)
                TovixPalCopy1DFloat(ps->pppfDecayConstantFixed[l][m], ps->pppfDecayConstantAdapt[l][m], K);
        }
}

// Applies waiting changes without processing a frame. applyCommand takes no lock and writes the
// tables Process uses, so the two must not run at the same time.
int TovixAlgCoreSpeechenhIccResidualFeedbackRunCommands(tTovixAlgCoreSpeechenhIccResidualFeedback* ps)
{
    return TovixAlgCoreCommandMailboxRun(&ps->sCommands, applyCommand, ps);
}
