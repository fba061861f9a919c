/*
 * Estimates the time delays between the microphones of one seat and, from its default microphones,
 * the direction of the talker. Process smooths each pair's cross-spectrum over the frames, turns
 * it into a cross-correlation (GCC) with an inverse FFT and lets estimate refine the peak. The
 * delays stay in a scratch array until the optional direction check has passed, and only then
 * reach the caller's ppfIccDelayEst. Pair (i, k) with i < k sits at [i][k - i - 1] in the pair
 * arrays. Init reads the keys in table order, because array sizes and later bounds depend on
 * earlier values.
 */
#include "core/speechenh/icc/sigenh/loc.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfLoc tLoc;

const T_FLOAT kTwoPi = 6.2831853f;
const T_FLOAT kPi = 3.14159265f;
// Start value of the smoothed cross-spectra and also the smallest magnitude the phase weighting
// divides by.
const T_FLOAT kCpsdStart = 1.0e-15f;

// Both pair dimensions are M - 1 for M microphones, but at least 1, so that a seat with one
// microphone or none still gets arrays. For M = 4, pair (1, 3) is at [1][1]; entries with i + j >
// M - 2 belong to no pair.
#define LOC_PAIRS TovixAlgCoreAtLeastOne(ps->iMicPerTalker - 1), TovixAlgCoreAtLeastOne(ps->iMicPerTalker - 1)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tLoc, ppbLocMicMap, LOC_PAIRS),
    TOVIX_MODULE_ARRAY(tLoc, piDefaultMic, 3),
    TOVIX_MODULE_ARRAY(tLoc, pppcLocCpsdSmooth, LOC_PAIRS, ps->iNumGccBins),
    TOVIX_MODULE_ARRAY(tLoc, pppcLocCpsdWeight, LOC_PAIRS, ps->iGccFftOrder / 2 + 1),
    TOVIX_MODULE_ARRAY(tLoc, pppfLocGcc, LOC_PAIRS, ps->iGccFftOrder),
    TOVIX_MODULE_ARRAY(tLoc, pppfLocInterpYVal, LOC_PAIRS, 3),
    TOVIX_MODULE_ARRAY(tLoc, pppfLocInterpCoeff, LOC_PAIRS, 3),
    TOVIX_MODULE_ARRAY(tLoc, pppfLocInterpCoeffNewton, LOC_PAIRS, 3),
    TOVIX_MODULE_ARRAY(tLoc, ppfDelayEstTemp, LOC_PAIRS),
};
#undef LOC_PAIRS
// Under the seat's prefix "CombpfRow<r>Pos<p>".  The order sizes the
// arrays: read first, a power of two up to the FFT length (else the FFT
// length stays, init's message).
const tTovixAlgCoreParam kOrder[] = {
    TOVIX_PARAM(tLoc, fGccFftOrderRead, "%pLocGccFftOrder").range(2, 8192).ownerChecks().written("%p Loc Gcc Fft Order"),
};
const tTovixAlgCoreParamTable kOrderTable = TOVIX_PARAM_TABLE("Combpf Localization GCC order", kOrder);
// In the order init reads and checks them: each check right after its key,
// with its own message (the bounds depend on the seat and on keys read
// before).  The default microphones are read up to the array dimension.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tLoc, bActive, "ActiveSigenh%pLoc").byDefault(1),
    TOVIX_PARAM_MATRIX(tLoc, ppbLocMicMap, "%pLocMic%dMic%dMap", ps->iMicPerTalker - 1, ps->iMicPerTalker - 1 - row)
        .aboveDiagonal()
        .written("%p Loc Mic %d Mic %d Map"),
    TOVIX_PARAM(tLoc, fCpsdSmoothdBSec, "%pLocCpsdSmoothdBSec")
        .byDefault(18.0)
        .range(0.0, 1e6)
        .ownerChecks()
        .unit("dB/s")
        .written("%p Loc Cpsd Smooth dB Sec"),
    TOVIX_PARAM(tLoc, iWeightType, "%pLocWeightType")
        .byDefault(0)
        .range(0, 1)
        .ownerChecks()
        .written("%p Loc Weight Type"),
    TOVIX_PARAM(tLoc, iLowerProcSbbBound, "%pLocLowerProcSbbBound")
        .byDefault(0)
        .min(0)
        .ownerChecks()
        .written("%p Loc Lower Proc Sbb Bound "),
    TOVIX_PARAM(tLoc, iUpperProcSbbBound, "%pLocUpperProcSbbBound")
        .min(1)
        .ownerChecks()
        .written("%p Loc Upper Proc Sbb Bound "),
    TOVIX_PARAM(tLoc, fMaxDelayMs, "%pLocMaxDelayMs")
        .byDefault(1.0)
        .range(1e-6, 1.0)
        .ownerChecks()
        .unit("ms")
        .written("%p Loc Max Delay Ms"),
    TOVIX_PARAM(tLoc, bUseVad, "%pLocUseVad").byDefault(1).written("%p Loc Use Vad"),
    TOVIX_PARAM(tLoc, bUseDirectionCheck, "%pLocUseDirectionCheck").byDefault(0).written("%p Loc Use Direction Check"),
    TOVIX_PARAM(tLoc, iArrayDimension, "%pLocArrayDimension")
        .byDefault(1)
        .range(0, 2)
        .ownerChecks()
        .written("%p Loc Array Dimension"),
    TOVIX_PARAM(tLoc, piDefaultMic[0], "%pLocDefaultMic0").min(0).ownerChecks().written("%p Loc Default Mic 0"),
    TOVIX_PARAM(tLoc, piDefaultMic[1], "%pLocDefaultMic1").min(0).ownerChecks().written("%p Loc Default Mic 1"),
    TOVIX_PARAM(tLoc, piDefaultMic[2], "%pLocDefaultMic2").min(0).ownerChecks().written("%p Loc Default Mic 2"),
    TOVIX_PARAM(tLoc, fMicDistance, "%pLocMicDistance")
        .byDefault(0.05)
        .range(1e-6, 1e6)
        .ownerChecks()
        .unit("m")
        .written("%p Loc Mic Distance"),
    TOVIX_PARAM(tLoc, fDesiredBeamDirection, "%pLocDesiredBeamDirection")
        .byDefault(0.0)
        .range(0.0, 359.0)
        .ownerChecks()
        .unit("deg")
        .written("%p Loc Desired Beam Direction"),
    TOVIX_PARAM(tLoc, fMaxOpeningAngle, "%pLocMaxOpeningAngle")
        .byDefault(120.0)
        .range(0.0, 360.0)
        .ownerChecks()
        .unit("deg")
        .written("%p Loc Max Opening Angle"),
};
// The order of the entries matters: the lower subband bound comes before the upper one, and the
// array dimension and default microphone 0 before the microphones that are skipped or checked by
// them.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Combpf Localization", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kOrderTable, &kSettingsTable};
// The array sizes are expressions on the instance, so the microphone count, the GCC order and the
// number of GCC bins must be set before the arrays are allocated. The FFT is not one of the
// arrays; init and free handle it separately.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tLoc, "Combpf Loc", "Combpf Localization", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));


// Takes a double so that a fractional or huge key value can be refused instead of being cut to an
// integer first.
bool isPowerOfTwo(double d)
{
    // The negated comparison also refuses NaN. The upper limit of 2^30 keeps the cast below within
    // a long of 32 bits.
    if (!(d >= 1.0) || d != std::floor(d) || d > 1073741824.0)
        return false;
    const long l = static_cast<long>(d);
    // A power of two has a single bit set, which l - 1 clears: 8 & 7 = 0, but 6 & 5 = 4.
    return (l & (l - 1)) == 0;
}

// Brings an angle in radians into one turn from 0. It adds or subtracts a single turn, so the
// input must lie less than one turn outside that range; -30 degrees becomes 330.
T_FLOAT wrap(T_FLOAT f)
{
    if (f >= kTwoPi)
        f -= kTwoPi;
    if (f < 0.0f)
        f += kTwoPi;
    return f;
}

// Recognises an entry of piDefaultMic by its address, since the settings loop knows a field only
// by pointer. The null test covers the time before the array is allocated.
bool isDefaultMic(const tLoc* ps, const void* pvField)
{
    return ps->piDefaultMic != nullptr && pvField >= static_cast<const void*>(ps->piDefaultMic) &&
           pvField < static_cast<const void*>(ps->piDefaultMic + 3);
}

// The check of a value just read into its field: a value outside its
// bounds is replaced, with the warning.
void checkRead(tLoc* ps, const void* pvField, int iRow, int iPos)
{
    // The field's address selects one check. The conditions on float values are written as a
    // negated "in range", so that NaN is refused as well, and the warning comes before the
    // replacement because it prints the refused value.
    const int M = ps->iMicPerTalker;
    if (pvField == &ps->fCpsdSmoothdBSec && !(ps->fCpsdSmoothdBSec >= 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization Cpsd smoothing in dB %f for Row %d and Pos %d is not available. "
                             "Set to 18. ",
                             double(ps->fCpsdSmoothdBSec), iRow, iPos);
        ps->fCpsdSmoothdBSec = 18.0f;
    }
    else if (pvField == &ps->iWeightType && ps->iWeightType != 0 && ps->iWeightType != 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization weight type %f for for Row %d and Pos %d is not available. Set "
                             "to 0 (No weighting). ",
                             double(ps->iWeightType), iRow, iPos);
        ps->iWeightType = 0;
    }
    else if (pvField == &ps->iLowerProcSbbBound &&
             !(ps->iLowerProcSbbBound >= 0 && ps->iLowerProcSbbBound < ps->iNumGccBins))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization Lower Proc Sbb Bound %d for Row %d and Pos %d is not available. "
                             "Set to 0. ",
                             int(ps->iLowerProcSbbBound), iRow, iPos);
        // Bin 0 is below every upper bound that can follow, so the processed range cannot become
        // empty through this replacement.
        ps->iLowerProcSbbBound = 0;
    }
    else if (pvField == &ps->iUpperProcSbbBound &&
             !(ps->iUpperProcSbbBound > ps->iLowerProcSbbBound && ps->iUpperProcSbbBound <= ps->iNumGccBins))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization Upper Proc Sbb Bound %d for Row %d and Pos %d is not available. "
                             "Set to %d. ",
                             int(ps->iUpperProcSbbBound), iRow, iPos, int(ps->iNumGccBins));
        // The upper bound is exclusive and must exceed the lower one, which was checked before.
        // With 129 bins and a lower bound of 10, an upper bound of 10 is refused and becomes 129,
        // giving bins 10 to 128.
        ps->iUpperProcSbbBound = ps->iNumGccBins;
    }
    else if (pvField == &ps->fMaxDelayMs && !(ps->fMaxDelayMs > 0.0f && ps->fMaxDelayMs <= 1.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization Max delay %f for Row %d and Pos %d is not available. Set to 1. ",
                             double(ps->fMaxDelayMs), iRow, iPos);
        ps->fMaxDelayMs = 1.0f;
    }
    else if (pvField == &ps->iArrayDimension && !(ps->iArrayDimension >= 0 && ps->iArrayDimension <= 2))
    {
        // A negative dimension falls back to one pair (1), one that is too large to the highest
        // supported value (2).
        const int iSet = ps->iArrayDimension < 0 ? 1 : 2;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization Array Dimension %d for Row %d and Pos %d is not available. Set "
                             "to %d. ",
                             int(ps->iArrayDimension), iRow, iPos, iSet);
        ps->iArrayDimension = iSet;
    }
    else if (isDefaultMic(ps, pvField))
    {
        // The distance from the start of the array tells which default microphone was read.
        const int d = static_cast<int>(static_cast<const T_INT*>(pvField) - ps->piDefaultMic);
        const int i = ps->piDefaultMic[d];
        const int iMic0 = ps->piDefaultMic[0];
        // Microphone 0 must leave room for a partner above it, hence M - 2. Microphones 1 and 2
        // are both compared with microphone 0 only, not with each other; init swaps neighbours
        // that are out of order afterwards.
        const bool bOk = d == 0 ? (i >= 0 && i <= M - 2) : (i > iMic0 && i <= M - 1);
        if (bOk)
            return;
        // The replacement for microphone 2 is limited to the last microphone. With M = 3 and
        // microphone 0 at 1 it becomes 2, which can equal microphone 1; Process therefore tests
        // for that before using it.
        const int iSet = d == 0 ? 0 : d == 1 ? iMic0 + 1 : (iMic0 + 2 < M - 1 ? iMic0 + 2 : M - 1);
        if (d == 0)
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Combpf Localization Default Mic %d for Row %d and Pos %d is not available. Set to 0. ",
                                 i, iRow, iPos);
        else
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Combpf Localization Default Mic %d for Row %d and Pos %d is not available. Set to %d. ",
                                 i, iRow, iPos, iSet);
        ps->piDefaultMic[d] = iSet;
    }
    // A distance of 0 would make every direction NaN (343 / 0): it must be
    // positive.
    else if (pvField == &ps->fMicDistance && !(ps->fMicDistance > 0.0f && std::isfinite(ps->fMicDistance)))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization Microphone distance %f for Row %d and Pos %d is not available. "
                             "Set to 0.16. ",
                             double(ps->fMicDistance), iRow, iPos);
        ps->fMicDistance = 0.16f;
    }
    else if (pvField == &ps->fDesiredBeamDirection &&
             !(ps->fDesiredBeamDirection >= 0.0f && ps->fDesiredBeamDirection < 360.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization Desired Beam Direction %f for Row %d and Pos %d is not "
                             "available. Set to 0. ",
                             double(ps->fDesiredBeamDirection), iRow, iPos);
        ps->fDesiredBeamDirection = 0.0f;
    }
    else if (pvField == &ps->fMaxOpeningAngle && !(ps->fMaxOpeningAngle >= 0.0f && ps->fMaxOpeningAngle <= 360.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Localization Max Direction Difference %f for Row %d and Pos %d is not "
                             "available. Set to 120. ",
                             double(ps->fMaxOpeningAngle), iRow, iPos);
        ps->fMaxOpeningAngle = 120.0f;
    }
}

// Entry by entry, each value checked as soon as it is read (the bounds of
// later keys depend on earlier ones); the default microphones up to the
// array dimension read before them.
void readKeys(tLoc* ps, const tTovixAlgCoreConfig* psConfig, const char* pcSeat, int iRow, int iPos)
{
    // Needs iNumGccBins, the microphone map and the default microphones in place, because the
    // checks and the element addresses use them.
    for (int k = 0; k < kSettingsTable.iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &kSettings[k];
        void* pvField = TovixAlgCoreParamElement(p, ps, 0, 0);
        // Microphone d is read only when d does not exceed the array dimension, so dimension 1
        // reads microphones 0 and 1 and leaves 2 at its preset value.
        if (isDefaultMic(ps, pvField) && static_cast<T_INT*>(pvField) - ps->piDefaultMic > ps->iArrayDimension)
            continue;
        // Only scalar entries are checked here; the microphone map is a matrix of switches without
        // bounds.
        if (TovixAlgCoreParamRead(p, ps, pcSeat, psConfig, ps->iFrameshift, ps->fSampleRate) == 0 &&
            p->iShape == TOVIX_PARAM_SCALAR)
            checkRead(ps, pvField, iRow, iPos);
    }
}

// Brings the signal history of the pairs back to its start. Delays in the scratch array, the last
// direction and the settings are not touched.
void resetPairs(tLoc* ps)
{
    const int P = TovixAlgCoreAtLeastOne(ps->iMicPerTalker - 1);
    const tTovixAlgCoreComplex cStart = {kCpsdStart, kCpsdStart};
    for (int i = 0; i < P; ++i)
        for (int j = 0; j < P; ++j)
        {
            TovixPalSet1DFloatToZero(ps->pppfLocInterpCoeff[i][j], 3);
            TovixPalSet1DFloatToZero(ps->pppfLocInterpCoeffNewton[i][j], 3);
            TovixPalSet1DFloatToZero(ps->pppfLocInterpYVal[i][j], 3);
            // Process fills only the bins between the subband bounds and relies on these zeros for
            // the rest of the spectrum it transforms.
            TovixPalSet1DComplexToZero(ps->pppcLocCpsdWeight[i][j], ps->iGccFftOrder / 2 + 1);
            TovixPalSet1DFloatToZero(ps->pppfLocGcc[i][j], ps->iGccFftOrder);
            // A tiny nonzero start gives the phase weighting a defined value before any signal has
            // been smoothed in.
            TovixPalSet1DComplexToComplex(ps->pppcLocCpsdSmooth[i][j], cStart, ps->iNumGccBins);
        }
}

// Delay of one pair in samples from its GCC, or false when the parabola has
// no vertex between the outer points.
bool estimate(tLoc* ps, int i, int j, T_FLOAT fHalfWidth, T_FLOAT* pfD)
{
    // The GCC is circular: index n stands for lag n in the lower part and for lag n - N at the
    // upper end, so index 255 of 256 is lag -1.
    const int N = ps->iGccFftOrder;
    const T_FLOAT* G = ps->pppfLocGcc[i][j];
    int o = 0;
    T_FLOAT fMax = G[0];
    // Searches lag 0 and the positive lags. The strict comparison keeps the earlier lag on a tie,
    // so a flat GCC gives lag 0.
    for (int n = 1; static_cast<T_FLOAT>(n) < fHalfWidth + 1.0f && n < N; ++n)
        if (G[n] > fMax)
        {
            fMax = G[n];
            o = n;
        }
    // The negative lags start at the top end of the array, one beyond the whole part of the
    // half-width: N = 256 and a half-width of 8 give indices 247 to 255. Index 0 is excluded
    // because it has been searched already.
    int iNeg = N - static_cast<int>(std::floor(fHalfWidth)) - 1;
    for (int n = iNeg < 1 ? 1 : iNeg; n < N; ++n)
        if (G[n] > fMax)
        {
            fMax = G[n];
            o = n;
        }
    T_FLOAT* y = ps->pppfLocInterpYVal[i][j];
    // The neighbours are taken modulo N, so that a peak at lag 0 gets index N - 1 as its left
    // point.
    y[0] = G[(o - 1 + N) % N];
    y[1] = G[o];
    y[2] = G[(o + 1) % N];
    T_FLOAT* c = ps->pppfLocInterpCoeffNewton[i][j];
    // Newton form of the parabola through the points at x = 0, 1 and 2: c0 + c1 x + c2 x (x - 1),
    // with c2 half of the second difference.
    c[0] = y[0];
    c[1] = y[1] - y[0];
    c[2] = ((y[2] - y[1]) - (y[1] - y[0])) / 2.0f;
    T_FLOAT* a = ps->pppfLocInterpCoeff[i][j];
    a[0] = c[0];
    // Multiplying out x (x - 1) moves -c2 into the linear term. The values 1, 3, 2 give c = 1, 2,
    // -1.5 and so a = 1, 3.5, -1.5.
    a[1] = c[1] - c[2];
    a[2] = c[2];
    // Three points on a line have no vertex, and the division below would fail.
    if (a[2] == 0.0f)
        return false;
    // Vertex at -a1 / (2 a2); the values 1, 3, 2 put it at about 1.17, that is 0.17 lags right of
    // the middle point.
    const T_FLOAT x = (a[1] / -a[2]) * 0.5f;
    // Outside the three points the parabola would extrapolate. The negated form also rejects NaN.
    if (!(x > 0.0f && x < 2.0f))
        return false;
    // x counts from the left point, so the offset of 1 makes it relative to the peak index o.
    T_FLOAT D = static_cast<T_FLOAT>(o) + x - static_cast<T_FLOAT>(ps->iInterpOffset);
    // Turns an index at the upper end into a negative lag: 255 with N = 256 becomes -1. The
    // multiplication by the size ratio then converts GCC lags into input samples.
    if (D > fHalfWidth)
        D -= static_cast<T_FLOAT>(N);
    *pfD = D * ps->fFftSizeRatio;
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfLocGetType()
{
    return &kType;
}

// Derives the two sector bounds from the radian fields, so it has to run again after a change of
// the desired direction, the opening angle or the array dimension. The mirroring turns 120 degrees
// into 60, and 200 into 340.
void TovixAlgCoreSpeechenhIccSigenhCombpfLocUpdateSector(tLoc* ps)
{
    T_FLOAT fDesired = wrap(TovixAlgCoreFieldLoad(&ps->fDesiredBeamDirectionRad));
    // One pair tells only the half plane in front of its axis: a desired
    // direction behind it is mirrored to the front.
    if (ps->iArrayDimension == 1 && fDesired > 0.5f * kPi && fDesired < 1.5f * kPi)
        fDesired = wrap(kPi - fDesired);
    // Half the opening angle is at most half a turn, so one correction per bound is enough. A
    // desired direction of 0 with an opening angle of 120 degrees gives a maximum of 60 and a
    // minimum of 300; a maximum below the minimum marks a sector that crosses 0.
    const T_FLOAT fHalf = TovixAlgCoreFieldLoad(&ps->fHalfOpeningAngleRad);
    T_FLOAT fMax = fDesired + fHalf;
    if (fMax >= kTwoPi)
        fMax -= kTwoPi;
    T_FLOAT fMin = fDesired - fHalf;
    if (fMin < 0.0f)
        fMin += kTwoPi;
    // The bounds are stored only after wrapping, so a reader that loads them meanwhile does not
    // get an angle beyond one turn.
    TovixAlgCoreFieldStore(&ps->fDirectionMax, fMax);
    TovixAlgCoreFieldStore(&ps->fDirectionMin, fMin);
}

tLoc* TovixAlgCoreSpeechenhIccSigenhCombpfLocInit(const tTovixAlgCoreConfig* psConfig,
                                                  tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                  T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
                                                  T_INT iFrameshift, T_INT iMicPerTalker, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC localization module...", TOVIX_MESSAGE_DEBUG);
    if (iFftOrder < 1 || iNumSubbands < 1 || iFrameshift < 1 || iMicPerTalker < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tLoc* ps = TovixSigenhCreateSeatModule<tLoc>(&kType, psMem, psProfiler, iFrameshift, fSampleRate,
                                                 iFftOrder, iNumSubbands, iMicPerTalker);
    if (ps == nullptr)
        return nullptr;
    // The order is a length in points, not an exponent.
    ps->iGccFftOrder = iFftOrder;
    ps->iNumInterpPoints = 3;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    // Read into a float field of its own, so that iGccFftOrder, which sizes the arrays, changes
    // only after the value has been accepted.
    ps->fGccFftOrderRead = static_cast<T_FLOAT>(iFftOrder);
    if (TovixAlgCoreParamRead(&kOrder[0], ps, pcSeat, psConfig, iFrameshift, fSampleRate) == 0)
    {
        const T_FLOAT fOrder = ps->fGccFftOrderRead;
        if (isPowerOfTwo(fOrder) && fOrder <= static_cast<T_FLOAT>(iFftOrder))
            ps->iGccFftOrder = static_cast<T_INT>(fOrder);
        else
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Combpf Localization Gcc Fft order %f for Row %d and Pos %d is not available. Set to "
                                 "%d. ",
                                 double(fOrder), iRow, iPos, iFftOrder);
    }
    const int N = ps->iGccFftOrder;
    // An FFT length of 512 with a GCC order of 256 gives 129 bins, or fewer if the seat receives
    // fewer subbands.
    ps->iNumGccBins = N / 2 + 1 < iNumSubbands ? N / 2 + 1 : iNumSubbands;
    // The table has no default for the upper bound, as it depends on the bins just computed.
    ps->iUpperProcSbbBound = ps->iNumGccBins;
    // The map and the default microphones exist before the keys are read;
    // the other arrays are sized by the order just read.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppbLocMicMap") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, ps, "piDefaultMic") != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    const int P = TovixAlgCoreAtLeastOne(iMicPerTalker - 1);
    // These two arrays did not exist when the table defaults were set, so they are preset here:
    // all pairs switched on, default microphones 0, 1 and 2.
    for (int i = 0; i < P; ++i)
        TovixPalSet1DBoolToValue(ps->ppbLocMicMap[i], P, 1);
    for (int d = 0; d < 3; ++d)
        ps->piDefaultMic[d] = d;
    readKeys(ps, psConfig, pcSeat, iRow, iPos);
    // Input samples per GCC lag. A GCC of 256 points from the lower bins of a 512-point spectrum
    // has lags two samples apart.
    ps->fFftSizeRatio = static_cast<T_FLOAT>(iFftOrder) / static_cast<T_FLOAT>(N);
    // Converts a decay in dB per second into the weight of the new frame. 18 dB/s with a shift of
    // 128 at 16 kHz is 0.144 dB per frame and gives about 0.0164; 0 dB/s gives 0 and freezes the
    // cross-spectra.
    ps->fCpsdSmooth = static_cast<T_FLOAT>(
        1.0 - std::pow(10.0, -(ps->fCpsdSmoothdBSec / 20.0) * iFrameshift / static_cast<double>(fSampleRate)));
    ps->iInterpOffset = ps->iNumInterpPoints / 2;
    // In input samples: 1 ms at 16 kHz is 16.
    ps->fMaxDelay = ps->fMaxDelayMs * 0.001f * fSampleRate;
    // Sine of the angle per sample of delay, with sound at 343 m/s. At 0.05 m and 16 kHz it is
    // about 0.429, so a delay of 2 samples gives 0.86, or about 59 degrees.
    ps->fDelayToSine = 343.0f / (ps->fMicDistance * fSampleRate);
    // The factor is pi / 360: degrees to radians and halved in one step, so 120 degrees become
    // about 1.047.
    ps->fHalfOpeningAngleRad = ps->fMaxOpeningAngle * 0.008726646f;
    ps->fDesiredBeamDirectionRad = ps->fDesiredBeamDirection * 0.017453292f;
    // Process needs the default microphones in ascending order to index the pair arrays.
    // Microphones 0, 3, 2 become 0, 2, 3.
    for (int d = 0; d < ps->iArrayDimension; ++d)
        if (ps->piDefaultMic[d + 1] < ps->piDefaultMic[d])
        {
            const T_INT t = ps->piDefaultMic[d];
            ps->piDefaultMic[d] = ps->piDefaultMic[d + 1];
            ps->piDefaultMic[d + 1] = t;
        }
    TovixAlgCoreSpeechenhIccSigenhCombpfLocUpdateSector(ps);
    ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, N, TOVIX_PAL_FFT_REAL);
    if (ps->psFft == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // One path serves a failed FFT and failed arrays; the FFT is released first, while the
        // instance that holds its pointer still exists.
        TovixAlgCorePalFftFree(ps->psFft);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    resetPairs(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(tLoc* ps, tTovixAlgCoreComplex** ppcMic, T_BOOL bVoiceActive,
                                                    T_INT iNumActiveTalkers, T_BOOL bVoiceActivityDetected,
                                                    const T_BOOL* pbLong, T_FLOAT** ppfIccDelayEst)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // With the voice switch on, only frames with exactly one active talker count. Other frames
    // return before the smoothing, so cross-spectra, direction and delays stay as they were.
    if (TovixAlgCoreFieldLoad(&ps->bUseVad) && !(bVoiceActive && bVoiceActivityDetected && iNumActiveTalkers == 1))
        return;
    const int M = ps->iMicPerTalker, N = ps->iGccFftOrder;
    const int iLow = ps->iLowerProcSbbBound, iHigh = ps->iUpperProcSbbBound;
    const T_FLOAT fAlpha = TovixAlgCoreFieldLoad(&ps->fCpsdSmooth);
    const bool bPhat = TovixAlgCoreFieldLoad(&ps->iWeightType) == 1;
    const T_FLOAT fMaxDelay = TovixAlgCoreFieldLoad(&ps->fMaxDelay);
    // Search half-width in GCC lags, inside the N-point GCC.
    T_FLOAT fHalfWidth = fMaxDelay / ps->fFftSizeRatio;
    // At N / 2 - 1 the positive and negative search ranges just do not overlap: for N = 256 they
    // are 0 to 127 and 128 to 255.
    const T_FLOAT fHalfLimit = N >= 2 ? static_cast<T_FLOAT>(N / 2 - 1) : 0.0f;
    if (!(fHalfWidth <= fHalfLimit))
        fHalfWidth = fHalfLimit;
    if (fHalfWidth < 0.0f)
        fHalfWidth = 0.0f;
    bool bAnyActive = false;
    for (int i = 0; i + 1 < M; ++i)
        for (int k = i + 1; k < M; ++k)
        {
            const int j = k - i - 1;
            // A pair is left out when it is switched off in the map or when either microphone is
            // flagged in pbLong, so a disturbed frame does not enter its smoothed cross-spectrum.
            if (!ps->ppbLocMicMap[i][j] || pbLong[i] || pbLong[k])
                continue;
            bAnyActive = true;
            tTovixAlgCoreComplex* S = ps->pppcLocCpsdSmooth[i][j];
            tTovixAlgCoreComplex* W = ps->pppcLocCpsdWeight[i][j];
            const tTovixAlgCoreComplex* Xi = ppcMic[i];
            const tTovixAlgCoreComplex* Xk = ppcMic[k];
            // S = (1 - alpha) S + alpha X_i conj(X_k)
            TovixPalSmoothCrossSpectrum1DComplex(Xi + iLow, Xk + iLow, S + iLow, iHigh - iLow, 1.0f - fAlpha);
            // Type 1 keeps only the phase of each bin: 3 + 4i becomes 0.6 + 0.8i, so strong bins
            // do not dominate the peak. The magnitude floor prevents a division by zero.
            if (bPhat)
                for (int b = iLow; b < iHigh; ++b)
                {
                    T_FLOAT fAbs = std::sqrt(S[b].re * S[b].re + S[b].im * S[b].im);
                    fAbs = fAbs > kCpsdStart ? fAbs : kCpsdStart;
                    W[b].re = S[b].re / fAbs;
                    W[b].im = S[b].im / fAbs;
                }
            else
                TovixPalCopy1DComplex(S + iLow, W + iLow, iHigh - iLow);
            TovixAlgCorePalFftInverseReal(ps->psFft, W, ps->pppfLocGcc[i][j]);
            T_FLOAT D = 0.0f;
            // Without a usable peak the previous output delay is taken, so the copy at the end
            // leaves that pair's output unchanged.
            ps->ppfDelayEstTemp[i][j] = estimate(ps, i, j, fHalfWidth, &D) ? D : ppfIccDelayEst[i][j];
        }
    // No pair was updated, so the old direction and delays stand.
    if (!bAnyActive)
        return;
    const int iMic0 = ps->piDefaultMic[0], iMic1 = ps->piDefaultMic[1], iMic2 = ps->piDefaultMic[2];
    // Guards the pair index: a seat with too few microphones has no such pair and keeps its last
    // direction.
    if (iMic0 >= 0 && iMic1 > iMic0 && iMic1 < M)
    {
        T_FLOAT fSine = ps->ppfDelayEstTemp[iMic0][iMic1 - iMic0 - 1] * ps->fDelayToSine;
        // Delays beyond the microphone distance (noise, reflections) are
        // end-fire, not NaN.
        fSine = fSine > 1.0f ? 1.0f : fSine < -1.0f ? -1.0f : fSine;
        // The arcsine covers only the front half, -90 to 90 degrees. With a second dimension, a
        // negative delay between microphones 0 and 2 places the talker behind the axis, and 59
        // degrees become 121.
        T_FLOAT fTheta = std::asin(fSine);
        if (ps->iArrayDimension > 1 && iMic2 != iMic1 && iMic2 > iMic0 && iMic2 < M &&
            ps->ppfDelayEstTemp[iMic0][iMic2 - iMic0 - 1] < 0.0f)
            fTheta = kPi - fTheta;
        ps->fDirection = wrap(fTheta);
    }
    const bool bCheck = TovixAlgCoreFieldLoad(&ps->bUseDirectionCheck) != 0;
    const T_FLOAT fTheta = ps->fDirection;
    // With bounds of 300 and 60 degrees the sector crosses 0: a direction of 330 passes by the
    // lower bound, 30 by the upper one, and 90 is outside.
    const T_FLOAT fHi = TovixAlgCoreFieldLoad(&ps->fDirectionMax), fLo = TovixAlgCoreFieldLoad(&ps->fDirectionMin);
    // Equal bounds are either a full circle or a sector of zero width: the
    // latter admits only the desired direction itself, not every one.
    const bool bInSector = fHi > fLo   ? (fTheta >= fLo && fTheta <= fHi)
                           : fHi < fLo ? (fTheta <= fHi || fTheta >= fLo)
                                       : (TovixAlgCoreFieldLoad(&ps->fHalfOpeningAngleRad) > 0.0f || fTheta == fHi);
    // The smoothing and the direction have already been updated at this point; only the output
    // delays are held back.
    if (bCheck && !bInSector)
        return;
    for (int i = 0; i + 1 < M; ++i)
        for (int k = i + 1; k < M; ++k)
        {
            const int j = k - i - 1;
            if (!ps->ppbLocMicMap[i][j] || pbLong[i] || pbLong[k])
                continue;
            const T_FLOAT D = ps->ppfDelayEstTemp[i][j];
            // The search reaches slightly past the maximum and the interpolation can move the peak
            // further, so the limit is applied again here, in input samples. A delay beyond it
            // leaves the previous one in place.
            if (std::fabs(D) <= fMaxDelay)
                ppfIccDelayEst[i][j] = D;
        }
}

int TovixAlgCoreSpeechenhIccSigenhCombpfLocReset(tLoc* ps)
{
    resetPairs(ps);
    return 0;
}

// Accepts null. If releasing the FFT fails, its code is returned and the instance is kept with its
// pointer; otherwise the pointer is cleared before the instance is destroyed.
int TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(tLoc* ps)
{
    if (ps == nullptr)
        return 0;
    const int r = TovixAlgCorePalFftFree(ps->psFft);
    if (r != 0)
        return r;
    ps->psFft = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
