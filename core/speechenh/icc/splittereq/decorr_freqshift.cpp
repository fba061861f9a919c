/*
 * Decorrelates loudspeaker spectra by moving or modulating their phase, in one of three modes
 * selected by ePfcType. The builder side reads and checks the settings, computes the curves per
 * subband in the module's own arrays and publishes them as a separate block through a frame swap.
 * Process and Reset take over the newest block at their start, so a frame works with one
 * consistent set of curves while the builder's arrays are being changed. After editing a curve
 * setting, call ComputeCharacteristics for the loudspeaker and then Commit. Rotation factors and
 * phases are running state that carries over from frame to frame.
 */
#include "core/speechenh/icc/splittereq/decorr_freqshift.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/pal/pal_arith.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/decorr_freqshiftbasic.h"

namespace
{
// The array sizes below are expressions in ps, so the loudspeaker, subband and band counts must be
// final before the arrays are allocated. Changing iNumPMShiftSubbands later would make the band
// loops disagree with the allocated rows.
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift tFs;
#define TOVIX_FS_LSP(field) TOVIX_MODULE_ARRAY(tFs, field, ps->iNumLoudspeakers)
#define TOVIX_FS_BAND(field) TOVIX_MODULE_ARRAY(tFs, field, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands)
#define TOVIX_FS_SUB(field) TOVIX_MODULE_ARRAY(tFs, field, ps->iNumLoudspeakers, ps->iNumSubbands)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_FS_LSP(peShiftCharType),
    TOVIX_FS_LSP(pfShiftMax),
    TOVIX_FS_LSP(pfShiftSlope),
    TOVIX_FS_LSP(pfShiftMid),
    TOVIX_FS_LSP(piShiftMidSb),
    TOVIX_FS_LSP(pfShiftQuant),
    TOVIX_FS_LSP(peFreqSelPMCharType),
    TOVIX_FS_LSP(pfFreqSelPMMax),
    TOVIX_FS_LSP(pfFreqSelPMSlope),
    TOVIX_FS_LSP(pfFreqSelPMMid),
    TOVIX_FS_LSP(piFreqSelPMMidSb),
    TOVIX_FS_LSP(pfFreqSelPMQuant),
    TOVIX_FS_BAND(ppfPMShiftCenter),
    TOVIX_FS_BAND(ppfPMShiftAmp),
    TOVIX_FS_BAND(ppfPMShiftAmpHz),
    TOVIX_FS_BAND(ppfPMShiftFreqLimit),
    TOVIX_FS_BAND(ppiPMShiftFreqLimitSbb),
    TOVIX_FS_SUB(ppfShiftFactorCharacteristics),
    TOVIX_FS_SUB(ppfShiftFactorDesCharacteristics),
    TOVIX_FS_SUB(ppcShiftFactorUpdate),
    TOVIX_FS_SUB(ppcShiftFactors),
    TOVIX_FS_BAND(ppfPMFactor),
    TOVIX_FS_BAND(ppfPMFactorUpdate),
    TOVIX_FS_SUB(ppfFreqSelPMCharacteristics),
    TOVIX_FS_SUB(ppfFreqSelPMDesCharacteristics),
};
#undef TOVIX_FS_LSP
#undef TOVIX_FS_BAND
#undef TOVIX_FS_SUB
// Scalars, read before the arrays exist (the band count sizes them).  Every
// value is checked by init with its own message.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFs, bActive, "ActiveDecorrelationFrequencyShift")
        .written("Active Decorrelation FrequencyShift")
        .byDefault(1),
    TOVIX_PARAM(tFs, iNumPMShiftSubbands, "NumPMShiftSubbands").byDefault(3).range(1, 5).shape().ownerChecks(),
    TOVIX_PARAM(tFs, ePfcType, "PFCType").byDefault(0).range(0, 2).ownerChecks(),
    TOVIX_PARAM(tFs, iShiftControlStepsize, "ShiftControlStepsize").byDefault(10).min(1).ownerChecks(),
    TOVIX_PARAM(tFs, fShiftControlMaxAberration, "ShiftControlMaxAberration").byDefault(0.0002).min(0)
        .ownerChecks(),
    TOVIX_PARAM(tFs, fPMFreq, "PMFreq").byDefault(1).unit("Hz").min(0).ownerChecks(),
};
// Per loudspeaker (and band), read row by row after allocation.  The band
// defaults depend on the band (set by init).
#define TOVIX_FS_LSP(field, key) TOVIX_PARAM_ARRAY(tFs, field, key, ps->iNumLoudspeakers)
#define TOVIX_FS_BAND(field, key) \
    TOVIX_PARAM_MATRIX(tFs, field, key, ps->iNumLoudspeakers, ps->iNumPMShiftSubbands)
// Ranges marked rangeInFs count in sample rates: 0 to 0.5 at 16000 Hz is 0 to 8000 Hz, the bound
// that checkLoudspeaker tests again as fNyq. The PM centre, amplitude and limit have no default
// here because one number could not suit the different bands.
const tTovixAlgCoreParam kBands[] = {
    TOVIX_FS_LSP(peShiftCharType, "ShiftCharacteristicsLsp%d").byDefault(Char_SShape).range(0, 2).ownerChecks(),
    TOVIX_FS_LSP(pfShiftMax, "ShiftFunMaxLsp%d").byDefault(50).unit("Hz").min(0).ownerChecks(),
    TOVIX_FS_LSP(pfShiftSlope, "ShiftFunSlopeParaLsp%d").byDefault(0.04).min(0).ownerChecks(),
    TOVIX_FS_LSP(pfShiftMid, "ShiftFunMidParaLsp%d").byDefault(5515).unit("Hz").range(0, 0.5).rangeInFs()
        .ownerChecks(),
    TOVIX_FS_LSP(pfShiftQuant, "ShiftFunQuantParaLsp%d").byDefault(2).unit("Hz").min(0).ownerChecks(),
    TOVIX_FS_BAND(ppfPMShiftCenter, "PMShiftCenterLsp%dPMSbb%d").unit("Hz").range(-80, 80).ownerChecks(),
    TOVIX_FS_BAND(ppfPMShiftAmpHz, "PMShiftAmpLsp%dPMSbb%d").unit("Hz").range(0, 20).ownerChecks(),
    TOVIX_FS_BAND(ppfPMShiftFreqLimit, "PMShiftFreqLimitLsp%dPMSbb%d").unit("Hz").range(0, 0.5).rangeInFs()
        .ownerChecks(),
    TOVIX_FS_LSP(peFreqSelPMCharType, "FreqSelPMCharacteristicsLsp%d").byDefault(Char_SShape).range(1, 2)
        .ownerChecks(),
    TOVIX_FS_LSP(pfFreqSelPMMax, "FreqSelPMMaxLsp%d").byDefault(25).unit("Hz").min(1).ownerChecks(),
    TOVIX_FS_LSP(pfFreqSelPMSlope, "FreqSelPMSlopeParaLsp%d").byDefault(0.04).min(0).ownerChecks(),
    TOVIX_FS_LSP(pfFreqSelPMMid, "FreqSelPMMidParaLsp%d").byDefault(5515).unit("Hz").range(0, 0.5).rangeInFs()
        .ownerChecks(),
    TOVIX_FS_LSP(pfFreqSelPMQuant, "FreqSelPMQuantParaLsp%d").byDefault(1.3).unit("Hz").min(0).ownerChecks(),
};
#undef TOVIX_FS_LSP
#undef TOVIX_FS_BAND
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Frequency shift settings", kSettings);
const tTovixAlgCoreParamTable kBandsTable = TOVIX_PARAM_TABLE("Frequency shift loudspeakers", kBands);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kBandsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFs, "Freqshift", "Frequency shift", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));
const T_FLOAT kTwoPi = 6.2831855f;

// A move of d subbands truncated towards zero, kept within +-K (a larger
// move leaves the row anyway); no number moves nothing.
inline T_INT moveOf(T_FLOAT d, T_INT K)
{
    // Both this test and the two limits below come before the cast, since converting NaN or a
    // value outside the integer range is undefined in C++. With K = 257, 3.9 gives 3, -3.9 gives
    // -3 and 1e12 gives 257.
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<T_FLOAT>(K))
        return K;
    if (d <= -static_cast<T_FLOAT>(K))
        return -K;
    return static_cast<T_INT>(d);
}

inline double nearest(double x)
{
    return std::trunc(x > 0.0 ? x + 0.5 : x - 0.5);
}

inline T_FLOAT wrap(T_FLOAT f)
{
    return TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(f);
}

// One characteristic over K subbands; false for a shape it does not know.
bool characteristic(T_INT iShape, T_FLOAT M, T_FLOAT a, T_INT m, T_FLOAT Q, T_INT K, T_FLOAT* pfDes, T_FLOAT* pfApp)
{
    // M is the maximum in Hz, a the slope per subband, m the middle subband and Q the quantisation
    // step in Hz. pfDes receives the smooth curve and pfApp the quantised one that processing
    // uses. Q is a divisor and must not be 0.
    for (T_INT k = 0; k < K; ++k)
    {
        T_FLOAT D = 0.0f;
        switch (iShape)
        {
        // The constant shape skips the quantisation, so M is applied exactly even when it is no
        // multiple of Q.
        case Char_Constant:
            pfDes[k] = pfApp[k] = M;
            continue;
        // Rises from 0 at subband 0 and stays one step short of M: the last subband gets M * (K -
        // 1) / K.
        case Char_Linear:
            D = static_cast<T_FLOAT>(k) * M / static_cast<T_FLOAT>(K);
            break;
        // The logistic curve passes M / 2 at k = m, so a maximum of 50 Hz gives 25 Hz there. A
        // larger a makes the rise steeper around m.
        case Char_SShape:
            D = M / (1.0f + std::exp(-static_cast<T_FLOAT>(k - m) * a));
            break;
        default:
            // Reached at k = 0 before anything is written, so for an unknown shape both rows keep
            // their previous contents.
            return false;
        }
        // With D = 25 and Q = 2 the quotient 12.5 rounds to 13, and the applied value is 26 Hz.
        // The steps give neighbouring subbands equal shifts, which is what lets the frequency
        // shift work on long runs of bins.
        pfDes[k] = D;
        pfApp[k] = Q * static_cast<T_FLOAT>(nearest(static_cast<double>(D) / static_cast<double>(Q)));
    }
    return true;
}

// The scalars after reading, in the order of the file's keys.
void checkSettings(tFs* ps)
{
    if (ps->ePfcType < 0 || ps->ePfcType > 2)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "PFC Type %d is not available. Set to 0 (PFC_FreqShift). ",
                             ps->ePfcType);
        ps->ePfcType = 0;
    }
    if (ps->iShiftControlStepsize < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Shift Control Stepsize %f is not available. Set to 10. ",
                             static_cast<double>(ps->iShiftControlStepsize));
        ps->iShiftControlStepsize = 10;
    }
    // Written as a negated comparison so that NaN is replaced too, because every comparison with
    // NaN is false. The same form is used for the other float checks. Zero is replaced as well,
    // since it would leave no tolerance around magnitude 1.
    if (!(ps->fShiftControlMaxAberration > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Shift Control Max Aberration %f is not available. Set to 0.0002. ",
                             static_cast<double>(ps->fShiftControlMaxAberration));
        ps->fShiftControlMaxAberration = 0.0002f;
    }
    // The modulation frequency divides the amplitudes, in init and in the frequency-selective
    // mode, so zero must not get through. Infinity passes the first test and needs its own.
    if (!(ps->fPMFreq > 0.0f) || !std::isfinite(ps->fPMFreq))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Modulation frequency %f is not available. Set to 1. ",
                             static_cast<double>(ps->fPMFreq));
        ps->fPMFreq = 1.0f;
    }
}

// Loudspeaker i's values after reading its row, in the order of its keys.
void checkLoudspeaker(tFs* ps, T_INT i)
{
    // Upper bound for the middle and limit frequencies, half the sample rate. The tests include
    // it, so a limit exactly there is accepted.
    const T_FLOAT fNyq = ps->fSampleRate / 2.0f;
    {
        T_INT& iShape = ps->peShiftCharType[i];
        if (iShape < 0 || iShape > 2)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Shift Characteristics %f for Speaker %d is not available. Set to 2 (S-Shape "
                                 "Function). ",
                                 static_cast<double>(iShape), i);
            iShape = 2;
        }
        if (!(ps->pfShiftMax[i] >= 0.0f))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Maximum frequency shift %f for Speaker %d is not available. Set to 50. ",
                                 static_cast<double>(ps->pfShiftMax[i]), i);
            ps->pfShiftMax[i] = 50.0f;
        }
        if (!(ps->pfShiftSlope[i] > 0.0f))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Shift Function Slope Parameter %f for Speaker %d is not available. Set to 0.04. ",
                                 static_cast<double>(ps->pfShiftSlope[i]), i);
            ps->pfShiftSlope[i] = 0.04f;
        }
        if (!(ps->pfShiftMid[i] >= 0.0f && ps->pfShiftMid[i] <= fNyq))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Shift Function Mid Parameter %f for Speaker %d is not available. Set to 5515. ",
                                 static_cast<double>(ps->pfShiftMid[i]), i);
            ps->pfShiftMid[i] = 5515.0f;
        }
        if (!(ps->pfShiftQuant[i] > 0.0f))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Shift Function Quant Parameter %f for Speaker %d is not available. Set to 2.0 ",
                                 static_cast<double>(ps->pfShiftQuant[i]), i);
            ps->pfShiftQuant[i] = 2.0f;
        }
        for (T_INT j = 0; j < ps->iNumPMShiftSubbands; ++j)
        {
            // Replacement values by band. Bands 0 and 1 have their own, and the third set serves
            // band 2 and the bands above it.
            const T_INT iCenterRep = j == 0 ? 5 : (j == 1 ? 12 : 40);
            const T_INT iAmpRep = j == 0 ? 3 : (j == 1 ? 4 : 10);
            const T_INT iLimitRep = j == 0 ? 500 : (j == 1 ? 2000 : 11025);
            T_FLOAT& fCenter = ps->ppfPMShiftCenter[i][j];
            if (!(fCenter >= -80.0f && fCenter <= 80.0f))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Phasemodulation Center Frequency %f for Speaker %d and PM Subband %d is not "
                                     "available. Set to %d. ",
                                     static_cast<double>(fCenter), i, j, iCenterRep);
                fCenter = static_cast<T_FLOAT>(iCenterRep);
            }
            T_FLOAT& fAmp = ps->ppfPMShiftAmpHz[i][j];
            if (!(fAmp >= 0.0f && fAmp <= 20.0f))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Phasemodulation Amplitude %f for Speaker %d and PM Subband %d is not "
                                     "available. Set to %d. ",
                                     static_cast<double>(fAmp), i, j, iAmpRep);
                fAmp = static_cast<T_FLOAT>(iAmpRep);
            }
            T_FLOAT& fLimit = ps->ppfPMShiftFreqLimit[i][j];
            if (!(fLimit >= 0.0f && fLimit <= fNyq))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Limit Frequency %f for Speaker %d and PM Subband %d is not available. Set to "
                                     "%d. ",
                                     static_cast<double>(fLimit), i, j, iLimitRep);
                fLimit = static_cast<T_FLOAT>(iLimitRep);
            }
            // Band limits should not descend, because a band spans from the previous limit up to
            // its own. The previous entry has already been checked in this loop, so the comparison
            // uses its final value. Limits of 500, 2000 and 1000 Hz have the third replaced by
            // 11025; equal limits pass and leave the upper band without bins.
            if (j >= 1 && fLimit < ps->ppfPMShiftFreqLimit[i][j - 1])
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Limit Frequency %f for Speaker %d and PM Subband %d is not available. Set to "
                                     "%d. ",
                                     static_cast<double>(fLimit), i, j, iLimitRep);
                fLimit = static_cast<T_FLOAT>(iLimitRep);
            }
        }
    }
    {
        T_INT& iShape = ps->peFreqSelPMCharType[i];
        // The range starts at 1 here, not at 0 as for the shift shape, because this curve does not
        // take the constant shape.
        if (iShape < 1 || iShape > 2)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Frequency Selective PM Characteristics %f for Speaker %d is not available. Set to "
                                 "2 (S-Shape Function). ",
                                 static_cast<double>(iShape), i);
            iShape = 2;
        }
        if (!(ps->pfFreqSelPMMax[i] >= 1.0f))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Frequency Selective PM Max %f for Speaker %d is not available. Set to 10. ",
                                 static_cast<double>(ps->pfFreqSelPMMax[i]), i);
            ps->pfFreqSelPMMax[i] = 10.0f;
        }
        if (!(ps->pfFreqSelPMSlope[i] > 0.0f))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Frequency Selective PM Slope Parameter %f for Speaker %d is not available. Set to "
                                 "0.04. ",
                                 static_cast<double>(ps->pfFreqSelPMSlope[i]), i);
            ps->pfFreqSelPMSlope[i] = 0.04f;
        }
        if (!(ps->pfFreqSelPMMid[i] >= 0.0f && ps->pfFreqSelPMMid[i] <= fNyq))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Frequency Selective PM Mid Parameter %f for Speaker %d is not available. Set to "
                                 "5515. ",
                                 static_cast<double>(ps->pfFreqSelPMMid[i]), i);
            ps->pfFreqSelPMMid[i] = 5515.0f;
        }
        if (!(ps->pfFreqSelPMQuant[i] > 0.0f))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Frequency Selective PM Quant Parameter %f for Speaker %d is not available. Set to "
                                 "1.3. ",
                                 static_cast<double>(ps->pfFreqSelPMQuant[i]), i);
            ps->pfFreqSelPMQuant[i] = 1.3f;
        }
    }
}

// The block handed from the builder to processing. It holds just what a frame reads from the
// curves; the smooth, unquantised curves stay in the module. Once handed over, its contents are
// not written again.
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCurves tCurves;

// ppiShiftTarget exists in this block alone and is derived in copyCurves. The sizes refer to the
// block's own counts, not to the module's.
const tTovixAlgCoreModuleArray kCurvesArrays[] = {
    TOVIX_MODULE_ARRAY(tCurves, ppfShiftFactorCharacteristics, ps->iNumLoudspeakers, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCurves, ppcShiftFactorUpdate, ps->iNumLoudspeakers, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCurves, ppfFreqSelPMCharacteristics, ps->iNumLoudspeakers, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCurves, ppiShiftTarget, ps->iNumLoudspeakers, ps->iNumSubbands),
};
const tTovixAlgCoreRecordType kCurvesType = TOVIX_RECORD_TYPE(tCurves, "psFreqshiftCurves", kCurvesArrays);

// Takes the module as context because the block lives in the module's memory management. The
// signature also lets it be passed as the release function to the frame swap and to the module's
// destruction.
void freeCurves(tFs* ps, tCurves* psCurves)
{
    TovixAlgCoreRecordFree(&kCurvesType, &psCurves, ps->psMemManagement);
}

// The builder's curves copied into a new block; null when it could not be
// allocated.
tCurves* copyCurves(tFs* ps)
{
    const T_INT L = ps->iNumLoudspeakers, K = ps->iNumSubbands;
    // The counts are filled in through the callback because the array sizes of kCurvesArrays are
    // computed from them.
    tCurves* psCurves = TovixAlgCoreRecordCreate<tCurves>(&kCurvesType, ps->psMemManagement, [&](tCurves* p) {
        p->iNumLoudspeakers = L;
        p->iNumSubbands = K;
    });
    if (psCurves == nullptr)
        return nullptr;
    for (T_INT i = 0; i < L; ++i)
        for (T_INT k = 0; k < K; ++k)
        {
            psCurves->ppfShiftFactorCharacteristics[i][k] = ps->ppfShiftFactorCharacteristics[i][k];
            psCurves->ppcShiftFactorUpdate[i][k] = ps->ppcShiftFactorUpdate[i][k];
            psCurves->ppfFreqSelPMCharacteristics[i][k] = ps->ppfFreqSelPMCharacteristics[i][k];
            // Target bin of source bin k, or -1 when the shift carries it out of the row. With an
            // FFT order of 512 at 16000 Hz there are 0.032 bins per Hz, so 50 Hz is 1.6 bins and
            // moves by 1, while 26 Hz is 0.832 bins and moves by 0. At K = 257, a move of 1 from
            // bin 256 gives 257 and therefore -1. Computing this here spares the frame loop the
            // float conversion and the bounds test.
            const T_INT t = k + moveOf(ps->ppfShiftFactorCharacteristics[i][k] * ps->fBinsPerHz, K);
            psCurves->ppiShiftTarget[i][k] = t >= 0 && t < K ? t : -1;
        }
    return psCurves;
}

// Processing side: the curves in use, a newly committed copy taken over.
const tCurves* takeOverCurves(tFs* ps)
{
    tCurves* psOld = nullptr;
    // psOld is set when a new block replaces the one in use. The old block is retired instead of
    // freed here, which keeps memory management off the processing path; Commit collects and frees
    // it later. The returned pointer serves until the next takeover, so fetch it once per call and
    // do not store it.
    const tCurves* psCurves = TovixAlgCoreFrameSwapAcquire(&ps->sCurvesSwap, &psOld);
    if (psOld != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sCurvesSwap, psOld);
    return psCurves;
}

// First index from e on (below K) whose target is not iBase + index: four
// targets per comparison where SSE2 is there (every x86-64 processor).
T_INT consecutiveEnd(const T_INT* piTarget, T_INT e, T_INT K, T_INT iBase)
{
#if defined(__SSE2__)
    // A run continues while target minus index equals iBase, so four lanes are compared with one
    // constant. A dropped bin ends the run by itself: the caller's iBase + e is positive for e
    // above the start of the run and cannot equal -1.
    const __m128i vBase = _mm_set1_epi32(iBase);
    const __m128i vFour = _mm_set1_epi32(4);
    __m128i vIndex = _mm_setr_epi32(e, e + 1, e + 2, e + 3);
    for (; e + 4 <= K; e += 4)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piTarget + e));
        // The mask has one bit per byte, so 0xFFFF means that the four targets match. On a
        // mismatch e stays at the start of the block, and the scalar loop below finds the exact
        // end.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_sub_epi32(x, vIndex), vBase)) != 0xFFFF)
            break;
        vIndex = _mm_add_epi32(vIndex, vFour);
    }
#endif
    // Also handles the last bins when fewer than four remain. For targets 1, 2, 3, 4, 5, 7, -1, -1
    // with e = 1 and iBase = 1, the block of indices 1 to 4 matches, then index 5 holds 7 instead
    // of 6, and the result is 5.
    while (e < K && piTarget[e] == iBase + e)
        ++e;
    return e;
}

// First subband at or above a frequency: with an FFT order of 512 at 16000 Hz, 500 Hz gives 16 and
// 5515 Hz gives 176.48, rounded up to 177. The result is not confined to the row, so users of it
// as an index must clamp it.
inline T_INT limitSubband(const tFs* ps, T_FLOAT fLimit)
{
    return static_cast<T_INT>(std::ceil(static_cast<T_FLOAT>(ps->iFftOrder) * fLimit / ps->fSampleRate));
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftGetType()
{
    return &kType;
}

// Recomputes loudspeaker i's curves in the builder's arrays from its current settings. Processing
// does not see the result until Commit publishes a copy.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftComputeCharacteristics(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps, T_INT i)
{
    const T_INT K = ps->iNumSubbands;
    // The middle subbands come first because the curves below are centred on them.
    ps->piShiftMidSb[i] = limitSubband(ps, ps->pfShiftMid[i]);
    ps->piFreqSelPMMidSb[i] = limitSubband(ps, ps->pfFreqSelPMMid[i]);
    characteristic(ps->peShiftCharType[i], ps->pfShiftMax[i], ps->pfShiftSlope[i], ps->piShiftMidSb[i],
                   ps->pfShiftQuant[i], K, ps->ppfShiftFactorDesCharacteristics[i],
                   ps->ppfShiftFactorCharacteristics[i]);
    // The frequency-selective characteristic has no constant shape.
    if (ps->peFreqSelPMCharType[i] == Char_Linear || ps->peFreqSelPMCharType[i] == Char_SShape)
        characteristic(ps->peFreqSelPMCharType[i], ps->pfFreqSelPMMax[i], ps->pfFreqSelPMSlope[i],
                       ps->piFreqSelPMMidSb[i], ps->pfFreqSelPMQuant[i], K, ps->ppfFreqSelPMDesCharacteristics[i],
                       ps->ppfFreqSelPMCharacteristics[i]);
    // The rotation per frame is a unit phasor with angle 2 pi f T, using the quantised shift that
    // also decides the target bins. For 26 Hz and a frame of 128 samples at 16000 Hz, T is 0.008 s
    // and the angle is about 1.307 rad.
    for (T_INT k = 0; k < K; ++k)
    {
        const T_FLOAT w = kTwoPi * ps->ppfShiftFactorCharacteristics[i][k] * ps->fFramePeriod;
        ps->ppcShiftFactorUpdate[i][k].re = std::cos(w);
        ps->ppcShiftFactorUpdate[i][k].im = std::sin(w);
    }
}

tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC decorrelation module...", TOVIX_MESSAGE_DEBUG);
    tFs* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrCreate<tFs>(&kType, psMemParent, psProfilerParent,
        iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    // ComputeCharacteristics needs the frame period and copyCurves the bins per Hz, so both are
    // set before the curves are built below.
    ps->fFramePeriod = static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
    ps->fBinsPerHz = static_cast<T_FLOAT>(iFftOrder) / fSampleRate;
    ps->iShiftControlSubband = ps->iShiftControlLsp = 0;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Must be settled before the arrays are allocated, since this count sizes the band rows. The
    // other scalars can wait until after the allocation.
    if (ps->iNumPMShiftSubbands < 1 || ps->iNumPMShiftSubbands > 5)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Number of phase modulation subbands %f is not available. Must be between 1 and 5. "
                             "Set to 3. ",
                             static_cast<double>(ps->iNumPMShiftSubbands));
        ps->iNumPMShiftSubbands = 3;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    if (psConfig != nullptr)
        checkSettings(ps);
    TovixAlgCoreParamTableSetDefaults(&kBandsTable, ps);
    for (T_INT i = 0; i < iNumLoudspeakers; ++i)
    {
        // Defaults for the first three bands go in before the row is read, so that configured
        // values replace them and not the other way round. The third limit is half the sample
        // rate, which lets the top band reach the end of the spectrum.
        if (ps->iNumPMShiftSubbands >= 3)
        {
            const T_FLOAT pfC[3] = {5.0f, 12.0f, 40.0f};
            const T_FLOAT pfA[3] = {3.0f, 4.0f, 10.0f};
            const T_FLOAT pfL[3] = {500.0f, 2000.0f, fSampleRate / 2.0f};
            for (T_INT j = 0; j < 3; ++j)
            {
                ps->ppfPMShiftCenter[i][j] = pfC[j];
                ps->ppfPMShiftAmpHz[i][j] = pfA[j];
                ps->ppfPMShiftFreqLimit[i][j] = pfL[j];
            }
        }
        if (psConfig != nullptr)
        {
            TovixAlgCoreParamTableReadRow(&kBandsTable, ps, "", psConfig, iFrameshift, fSampleRate, i);
            checkLoudspeaker(ps, i);
        }
    }
    // An aberration of 0.0002 lets factor magnitudes between 0.9998 and 1.0002 pass without
    // correction.
    ps->fShiftControlUpperLimit = 1.0f + ps->fShiftControlMaxAberration;
    ps->fShiftControlLowerLimit = 1.0f - ps->fShiftControlMaxAberration;
    // At 1 Hz and a frame period of 0.008 s the phase advances about 0.0503 rad per frame, 125
    // frames for a full cycle. The phase starts one step in, not at 0, and Reset restores that
    // same state.
    ps->fPMPhaseUpdate = kTwoPi * ps->fPMFreq * ps->fFramePeriod;
    ps->fPMPhase = wrap(ps->fPMPhaseUpdate);
    for (T_INT i = 0; i < iNumLoudspeakers; ++i)
    {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftComputeCharacteristics(ps, i);
        for (T_INT k = 0; k < iNumSubbands; ++k)
            ps->ppcShiftFactors[i][k] = ps->ppcShiftFactorUpdate[i][k];
        for (T_INT j = 0; j < ps->iNumPMShiftSubbands; ++j)
        {
            ps->ppiPMShiftFreqLimitSbb[i][j] = limitSubband(ps, ps->ppfPMShiftFreqLimit[i][j]);
            // Dividing the peak deviation in Hz by the modulation frequency gives the phase swing
            // in radians: 3 Hz at 1 Hz is 3 rad. This stored value depends on fPMFreq, so it has
            // to be recomputed when either input changes.
            ps->ppfPMShiftAmp[i][j] = ps->ppfPMShiftAmpHz[i][j] / ps->fPMFreq;
            // Phase step per frame of the band's constant shift: 5 Hz with a frame period of 0.008
            // s is about 0.251 rad. Negative centres turn the other way.
            ps->ppfPMFactorUpdate[i][j] = kTwoPi * ps->ppfPMShiftCenter[i][j] * ps->fFramePeriod;
            ps->ppfPMFactor[i][j] = wrap(ps->ppfPMFactorUpdate[i][j]);
        }
    }
    // The first block is installed before the module is returned, because Process and Reset use
    // the block without a null test. Without it the module is unusable, so a failed copy destroys
    // it and init returns null.
    tCurves* psCurves = copyCurves(ps);
    if (psCurves == nullptr)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixAlgCoreFrameSwapInstall(&ps->sCurvesSwap, psCurves);
    return ps;
}

// Publishes the builder's curves to processing; returns 0, or 1 when the copy could not be
// allocated. It covers the shift and frequency-selective curves with their rotation steps and
// targets. Mode, band amplitudes, phase steps and limits are not part of the block: Process loads
// those from the module directly.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps)
{
    // Frees the block that processing has given back before a new one is allocated. Retired memory
    // thus waits for the next Commit or for Free.
    freeCurves(ps, TovixAlgCoreFrameSwapCollect(&ps->sCurvesSwap));
    tCurves* psCurves = copyCurves(ps);
    if (psCurves == nullptr)
    {
        TovixAlgCoreMessage("Frequency shift: could not allocate the characteristics; the previous ones stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    TovixAlgCoreFrameSwapHandOver(&ps->sCurvesSwap, psCurves, ps, freeCurves);
    return 0;
}

void TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps,
                                                              tTovixAlgCoreComplex** ppcIn,
                                                              tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    const T_INT L = ps->iNumLoudspeakers;
    // Taken over in each mode, even though phase modulation reads nothing from it, so a committed
    // block does not stay pending while that mode runs.
    const tCurves* psCurves = takeOverCurves(ps);
    switch (TovixAlgCoreFieldLoad(&ps->ePfcType))
    {
    case PFC_FreqShift:
    {
        // The loop below adds into the output, so it must be initialised first. Bins without a
        // source keep this tiny noise: if bin 5 moves by 1 to 6 and bin 6 moves by 2 to 8, bin 7
        // receives nothing.
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ppcOut, L, K);
        // out[t(k)] += in[k] . f[k] in the order of the source bins k.  Bins
        // whose targets follow each other (a run of one move) go to the
        // vector layer as one multiply-accumulate (each product rounded
        // before its sum, then added to the target, as below); the targets
        // of a run are distinct, and runs are taken in source order, so
        // every target receives its sums in the same order.
        enum { kShortRun = 4 };
        for (T_INT i = 0; i < L; ++i)
        {
            const tTovixAlgCoreComplex* in = ppcIn[i];
            tTovixAlgCoreComplex* out = ppcOut[i];
            const tTovixAlgCoreComplex* f = ps->ppcShiftFactors[i];
            const T_INT* piTarget = psCurves->ppiShiftTarget[i];
            for (T_INT k = 0; k < K;)
            {
                const T_INT t = piTarget[k];
                T_INT e = k + 1;
                // Dropped bins are skipped as a group. This must come before the run search, since
                // -1 is not a usable output index.
                if (t < 0)
                {
                    while (e < K && piTarget[e] < 0)
                        ++e;
                    k = e;
                    continue;
                }
                // t - k is the move of this run. The run has at least one bin because e starts at
                // k + 1, so the outer loop advances in either branch.
                e = consecutiveEnd(piTarget, e, K, t - k);
                if (e - k >= kShortRun)
                {
                    TovixPalMultAcc1DComplexWith1DComplex(in + k, f + k, out + t, e - k);
                    k = e;
                    continue;
                }
                for (tTovixAlgCoreComplex* o = out + t; k < e; ++k, ++o)
                {
                    o->re += in[k].re * f[k].re - in[k].im * f[k].im;
                    o->im += in[k].re * f[k].im + in[k].im * f[k].re;
                }
            }
        }
        // Every factor turns by its step: f = f . u.
        for (T_INT i = 0; i < L; ++i)
            TovixPalMult1DComplexWith1DComplex(psCurves->ppcShiftFactorUpdate[i], ps->ppcShiftFactors[i], K);
        // At most every factor once per frame: more visits change nothing
        // and a huge configured step count would stall the frame.
        const T_INT iAll = L * K;
        // Repeated float multiplication lets the factors drift away from magnitude 1, which would
        // slowly change the level. A few are checked per frame in turn: 2 loudspeakers with 257
        // subbands are 514 factors, so 10 steps per frame need 52 frames for a full round.
        const T_INT iSteps = ps->iShiftControlStepsize < iAll ? ps->iShiftControlStepsize : iAll;
        for (T_INT n = 0; n < iSteps; ++n)
        {
            // The position is wrapped before use, so it may rest at K between frames. After the
            // last loudspeaker it returns to the first.
            if (ps->iShiftControlSubband >= K)
            {
                ps->iShiftControlSubband = 0;
                ps->iShiftControlLsp = ps->iShiftControlLsp + 1 >= L ? 0 : ps->iShiftControlLsp + 1;
            }
            tTovixAlgCoreComplex& c = ps->ppcShiftFactors[ps->iShiftControlLsp][ps->iShiftControlSubband];
            const T_FLOAT fMag = std::sqrt(c.re * c.re + c.im * c.im);
            if (fMag > ps->fShiftControlUpperLimit || fMag < ps->fShiftControlLowerLimit)
            {
                // Rescaling keeps the phase and corrects the length alone. A factor of 0 has no
                // phase and would stay 0 under rotation, silencing its bin, so it restarts at 1 +
                // 0j.
                const T_FLOAT g = fMag > 0.0f ? 1.0f / fMag : 0.0f;
                if (g > 0.0f)
                {
                    c.re *= g;
                    c.im *= g;
                }
                else
                {
                    c.re = 1.0f;
                    c.im = 0.0f;
                }
            }
            ++ps->iShiftControlSubband;
        }
        break;
    }
    case PFC_PhaseMod:
    {
        // Loudspeakers and bands share one modulation sine. They differ in their swing and in
        // their own running centre phase.
        const T_FLOAT s = std::sin(ps->fPMPhase);
        for (T_INT i = 0; i < L; ++i)
        {
            const tTovixAlgCoreComplex* in = ppcIn[i];
            tTovixAlgCoreComplex* out = ppcOut[i];
            T_INT iTop = -1;  // highest subband a band wrote
            for (T_INT j = 0; j < ps->iNumPMShiftSubbands; ++j)
            {
                // The angle is the swinging part plus the phase accumulated from the constant
                // centre shift, and it holds for the whole band in this frame.
                const T_FLOAT a = s * TovixAlgCoreFieldLoad(&ps->ppfPMShiftAmp[i][j]) + ps->ppfPMFactor[i][j];
                const T_FLOAT er = std::cos(a);
                const T_FLOAT ei = std::sin(a);
                // Limit subbands confined to the row.
                T_INT hi = TovixAlgCoreFieldLoad(&ps->ppiPMShiftFreqLimitSbb[i][j]);
                hi = hi > K - 1 ? K - 1 : hi;
                T_INT lo = 0;
                // Band 0 writes from bin 0 up to and including its limit, so a limit of 0 still
                // covers bin 0. Later bands write only if their limit lies above the previous one.
                bool bWrites = hi >= 0;
                if (j >= 1)
                {
                    lo = TovixAlgCoreFieldLoad(&ps->ppiPMShiftFreqLimitSbb[i][j - 1]);
                    lo = lo > K - 1 ? K - 1 : (lo < 0 ? 0 : lo);
                    bWrites = hi > lo;
                }
                if (bWrites)
                {
                    // Neighbouring bands share the limit bin, and the later band overwrites it:
                    // with limits 16 and 64, bin 16 ends with band 1's rotation. This relies on
                    // assigning from the input; adding here would count the bin twice.
                    for (T_INT k = lo; k <= hi; ++k)
                    {
                        const tTovixAlgCoreComplex x = in[k];
                        out[k].re = x.re * er - x.im * ei;
                        out[k].im = x.re * ei + x.im * er;
                    }
                    iTop = hi > iTop ? hi : iTop;
                }
                // The centre phase advances even when the band wrote nothing, so it stays
                // continuous if its limit changes later. Wrapping keeps the angle small enough for
                // float precision.
                ps->ppfPMFactor[i][j] =
                    wrap(ps->ppfPMFactor[i][j] + TovixAlgCoreFieldLoad(&ps->ppfPMFactorUpdate[i][j]));
            }
            // Above the last band the signal passes unchanged.
            for (T_INT k = iTop + 1; k < K; ++k)
                out[k] = in[k];
        }
        ps->fPMPhase = wrap(ps->fPMPhase + ps->fPMPhaseUpdate);
        break;
    }
    case PFC_FreqSelPhaseMod:
    {
        // The curve is in Hz, so the division by the modulation frequency that the band mode has
        // done in advance happens here. A curve value of 13 Hz at 1 Hz swings the phase by up to
        // 13 rad.
        const T_FLOAT s = std::sin(ps->fPMPhase) / ps->fPMFreq;
        for (T_INT i = 0; i < L; ++i)
        {
            const tTovixAlgCoreComplex* in = ppcIn[i];
            tTovixAlgCoreComplex* out = ppcOut[i];
            const T_FLOAT* pfC = psCurves->ppfFreqSelPMCharacteristics[i];
            for (T_INT k = 0; k < K; ++k)
            {
                const T_FLOAT a = s * pfC[k];
                const T_FLOAT er = std::cos(a);
                const T_FLOAT ei = std::sin(a);
                const tTovixAlgCoreComplex x = in[k];
                out[k].re = x.re * er - x.im * ei;
                out[k].im = x.re * ei + x.im * er;
            }
        }
        ps->fPMPhase = wrap(ps->fPMPhase + ps->fPMPhaseUpdate);
        break;
    }
    // An unknown mode leaves ppcOut untouched and advances no phase.
    default:
        break;
    }
}

// Puts rotation factors and phases back to the state after init, one step in. The magnitude
// check's position and the noise generator are left as they are.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps)
{
    // Reset runs where process runs: the rotation steps in use are the
    // committed ones.
    const tCurves* psCurves = takeOverCurves(ps);
    for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
    {
        for (T_INT k = 0; k < ps->iNumSubbands; ++k)
            ps->ppcShiftFactors[i][k] = psCurves->ppcShiftFactorUpdate[i][k];
        for (T_INT j = 0; j < ps->iNumPMShiftSubbands; ++j)
            ps->ppfPMFactor[i][j] = wrap(ps->ppfPMFactorUpdate[i][j]);
    }
    ps->fPMPhase = wrap(ps->fPMPhaseUpdate);
    return 0;
}

// Passes the swap member and freeCurves along so that curve blocks held by the swap are released
// together with the module.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps, &tFs::sCurvesSwap, freeCurves);
}
