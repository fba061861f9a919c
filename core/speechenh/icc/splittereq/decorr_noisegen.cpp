/*
 * Turns random numbers into one noise spectrum per loudspeaker, either flat or weighted bin by bin
 * with magnitudes the caller passes in. Init reads the settings, replaces unusable array sizes and
 * only then allocates, computes the spreading and taper tables and builds the two mel filterbanks.
 * Process draws fresh noise from sRng and multiplies it by the shape; the perceptual case first
 * takes the smoothed magnitudes through ppfPeMelSpec, ppfPeMelSpread and ppfPeSpreadSpec. Since
 * Process changes sRng and those arrays in place, one instance must not run in two calls at once.
 * A failed Init and Free share one way out, filterbanks first and the module after them.
 */
#include "core/speechenh/icc/splittereq/decorr_noisegen.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen tNg;
// Levels in dB in the file, linear factors in the fields.  The mel band
// count and the spreading lengths size arrays and are checked after reading
// with their own messages.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNg, bActive, "ActiveDecorrelationNoiseGenerator")
        .written("Active Decorrelation NoiseGenerator")
        .byDefault(1),
    TOVIX_PARAM(tNg, eMaskingType, "DecorrelationNoiseGenMaskingType")
        .written("Decorrelation NoiseGen MaskingType")
        .column(45)
        .byDefault(0)
        .range(0, 3)
        .ownerChecks(),
    TOVIX_PARAM(tNg, fFixedNoiseLevel, "DecorrelationNoiseGenFixedNoiseLevel")
        .written("Decorrelation NoiseGen FixedNoiseLevel")
        .db()
        .byDefault(-30)
        .unit("dB"),
    TOVIX_PARAM(tNg, fOverestSignal, "DecorrelationNoiseGenOverestSignal")
        .written("Decorrelation NoiseGen OverestSignal")
        .column(46)
        .db()
        .byDefault(0)
        .unit("dB"),
    TOVIX_PARAM(tNg, fOverestNoise, "DecorrelationNoiseGenOverestNoise")
        .written("Decorrelation NoiseGen OverestNoise")
        .column(46)
        .db()
        .byDefault(0)
        .unit("dB"),
    TOVIX_PARAM(tNg, fOverestPe, "DecorrelationNoiseGenOverestPe")
        .written("Decorrelation NoiseGen OverestPe")
        .column(46)
        .db()
        .byDefault(0)
        .unit("dB"),
    TOVIX_PARAM(tNg, iPeNumSfNeg, "DecorrelationNoiseGenPeNumSfNeg")
        .written("Decorrelation NoiseGen Pe NumSfNeg")
        .column(49)
        .byDefault(1)
        .min(0)
        .shape()
        .ownerChecks(),
    TOVIX_PARAM(tNg, iPeNumSfPos, "DecorrelationNoiseGenPeNumSfPos")
        .written("Decorrelation NoiseGen Pe NumSfPos")
        .column(49)
        .byDefault(4)
        .min(0)
        .shape()
        .ownerChecks(),
    TOVIX_PARAM(tNg, iPeNumMelbands, "DecorrelationNoiseGenPeNumMelbands")
        .written("Decorrelation NoiseGen Pe NumMelbands")
        .column(49)
        .byDefault(23)
        .min(1)
        .shape()
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Decorrelation noise generation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// The lengths are expressions over ps, so iSpreadFunctionLength and iPeNumMelbands need their
// final values before the arrays are allocated. They must not change while the arrays live,
// because Process and Reset loop up to the same fields.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNg, pfSpreadFunction, ps->iSpreadFunctionLength),
    TOVIX_MODULE_ARRAY(tNg, ppfPeMelSpec, ps->iNumLoudspeakers, ps->iPeNumMelbands),
    TOVIX_MODULE_ARRAY(tNg, ppfPeMelSpread, ps->iNumLoudspeakers, ps->iPeNumMelbands),
    TOVIX_MODULE_ARRAY(tNg, ppfPeSpreadSpec, ps->iNumLoudspeakers, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tNg, "Noisegen", "Noise generation",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// Below this a taper factor is 0: its square would leave the normal range.
const T_FLOAT kTaperFloor = 1e-30f;

// The filterbanks are not part of kArrays and are therefore freed by hand. Null pointers are
// skipped and each pointer is cleared after its free, so this can run on a partly built module and
// also twice in a row.
void freeFilterbanks(tNg* ps)
{
    if (ps->psInvMelFilterbank != nullptr)
        TovixAlgCoreCommonInvMelFilterbankFree(ps->psInvMelFilterbank);
    ps->psInvMelFilterbank = nullptr;
    if (ps->psMelFilterbank != nullptr)
        TovixAlgCoreCommonMelFilterbankFree(ps->psMelFilterbank);
    ps->psMelFilterbank = nullptr;
}

// Exit for every Init failure after the module exists. It may be reached before either filterbank
// is built, so both pointers have to be null from creation on. The null result lets Init return it
// directly.
tNg* fail(tNg* ps)
{
    freeFilterbanks(ps);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

// Both parts of each bin times its gain (the vector layer's products, the
// same as re * g and im * g written out).
void scaleRow(tTovixAlgCoreComplex* pc, const T_FLOAT* pf, T_INT n)
{
    TovixPalMult1DComplexWith1DFloat(pf, pc, n);
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC decorrerlation noise generation module...", TOVIX_MESSAGE_DEBUG);
    tNg* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrCreate<tNg>(&kType, psMemParent, psProfilerParent,
        iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);

    // The mel band count and the spreading lengths size arrays: refuse what
    // cannot be used before anything is allocated.
    // More mel bands than subbands say nothing more and only cost memory
    // (the default 23 stays allowed with fewer subbands).
    const T_INT iMaxMelbands = iNumSubbands > 23 ? iNumSubbands : 23;
    // An unusable count becomes 23, not the nearest allowed value: with 129 subbands a request for
    // 200 bands gives 23, not 129. This has to be settled before the next check, which measures
    // the spreading lengths against it.
    if (ps->iPeNumMelbands < 1 || ps->iPeNumMelbands > iMaxMelbands)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Number of mel bands %d of the decorrelation noise generator is not available. "
                             "Set to 23.",
                             ps->iPeNumMelbands);
        ps->iPeNumMelbands = 23;
    }
    // Both lengths are checked before their sum is formed (no overflow).
    if (ps->iPeNumSfNeg < 0 || ps->iPeNumSfPos < 0 || ps->iPeNumSfNeg > ps->iPeNumMelbands ||
        ps->iPeNumSfPos > ps->iPeNumMelbands - ps->iPeNumSfNeg)
    {
        TovixAlgCoreMessage("Length of spreading function is too high. Reset to default values",
                            TOVIX_MESSAGE_WARNING);
        // Both lengths are replaced together, even if only one was unusable. With 3 mel bands the
        // defaults 1 and 4 are also longer than the bands; the loop bounds in Process then leave
        // the outer taps without any band to work on.
        ps->iPeNumSfNeg = 1;
        ps->iPeNumSfPos = 4;
    }
    // The extra tap is distance 0, the band itself: 1 below, 4 above and the band give 6 taps.
    ps->iSpreadFunctionLength = ps->iPeNumSfNeg + ps->iPeNumSfPos + 1;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);

    // Schroeder spreading function over the band distance z.
    double dSum = 0.0;
    // Tap i stands for the distance i - iPeNumSfNeg. With the default lengths, tap 0 (distance -1)
    // has x = -0.526 and about -7.9 dB, tap 1 (distance 0) about 0 dB, and tap 2 (distance 1)
    // about -4.3 dB, so masking falls off faster towards lower bands. Dividing by 20 makes these
    // amplitude factors, matching the magnitudes they are applied to.
    for (T_INT i = 0; i < ps->iSpreadFunctionLength; ++i)
    {
        const double x = static_cast<double>(i - ps->iPeNumSfNeg) + 0.474;
        const double dDb = 15.81 + 7.5 * x - 17.5 * std::sqrt(1.0 + x * x);
        ps->pfSpreadFunction[i] = static_cast<T_FLOAT>(std::pow(10.0, dDb / 20.0));
        dSum += ps->pfSpreadFunction[i];
    }
    // With a sum of 1, a band whose neighbours all have its own level keeps that level. Bands at
    // the edges, where some taps find no source, come out lower.
    for (T_INT i = 0; i < ps->iSpreadFunctionLength; ++i)
        ps->pfSpreadFunction[i] = static_cast<T_FLOAT>(ps->pfSpreadFunction[i] / dSum);

    // Taper of the top bins (all of them when there are fewer than ten).
    ps->iTaperLength = iNumSubbands < 10 ? iNumSubbands : 10;
    T_FLOAT c = 0.7f;
    for (T_INT i = 0; i < ps->iTaperLength; ++i)
    {
        // The exponent of 0.7 doubles per step, so the eighth factor is 0.7^128, about 1.5e-20.
        // Its square is below the floor, which makes the ninth and tenth factors 0: with ten or
        // more subbands the top two bins carry no noise in the perceptual case.
        ps->pfTaper[i] = c >= kTaperFloor ? c : 0.0f;
        c = c >= kTaperFloor ? c * c : 0.0f;
    }

    // Frequency one bin beyond the last subband, as bin k lies at k * fSampleRate / iFftOrder. For
    // example, 129 subbands of a 256-point FFT at 16000 Hz give 8062.5 Hz. Both filterbanks get
    // the same limit and band count, so that the inverse one maps the bands back onto the bins
    // they came from.
    const T_FLOAT fUpper = static_cast<T_FLOAT>(iNumSubbands) * fSampleRate / static_cast<T_FLOAT>(iFftOrder);
    ps->psMelFilterbank =
        TovixAlgCoreCommonMelFilterbankInit(ps->psMemManagement, iNumSubbands, ps->iPeNumMelbands, fUpper);
    if (ps->psMelFilterbank == nullptr)
        return fail(ps);
    ps->psInvMelFilterbank =
        TovixAlgCoreCommonInvMelFilterbankInit(ps->psMemManagement, iNumSubbands, ps->iPeNumMelbands, fUpper);
    if (ps->psInvMelFilterbank == nullptr)
        return fail(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ps,
                                                             T_FLOAT** ppfLspSmoothedMag,
                                                             T_FLOAT** ppfLspNoiseEstMag,
                                                             tTovixAlgCoreComplex** ppcDecorrNoiseOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    // Held in a local because cases 1 and 2 test the type again for the level and the shape.
    // Reading the field each time could pair the level of one type with the shape of the other
    // when a tab writes in between.
    const T_INT iType = TovixAlgCoreFieldLoad(&ps->eMaskingType);
    switch (iType)
    {
    case 0:
    {
        const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fFixedNoiseLevel);
        for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
            TovixPalRngSet1DComplexToRandomSpectrum(&ps->sRng, ppcDecorrNoiseOut[i], K, a, a);
        break;
    }
    case 1:
    case 2:
    {
        const T_FLOAT a = iType == 1 ? TovixAlgCoreFieldLoad(&ps->fOverestSignal)
                                     : TovixAlgCoreFieldLoad(&ps->fOverestNoise);
        T_FLOAT** ppfShape = iType == 1 ? ppfLspSmoothedMag : ppfLspNoiseEstMag;
        for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
        {
            TovixPalRngSet1DComplexToRandomSpectrum(&ps->sRng, ppcDecorrNoiseOut[i], K, a, a);
            // Without a shape array the noise stays flat at level a.
            if (ppfShape != nullptr)
                scaleRow(ppcDecorrNoiseOut[i], ppfShape[i], K);
        }
        break;
    }
    case 3:
    {
        // There is no threshold to compute without magnitudes, so the output keeps whatever the
        // caller had in it.
        if (ppfLspSmoothedMag == nullptr)
            break;
        const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fOverestPe);
        const T_INT B = ps->iPeNumMelbands;
        for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
        {
            T_FLOAT* pfMel = ps->ppfPeMelSpec[i];
            T_FLOAT* pfSpread = ps->ppfPeMelSpread[i];
            TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFilterbank, ppfLspSmoothedMag[i], pfMel);
            // Band j collects bands j - k + Sneg with 0 < j - k + Sneg < B
            // (band 0 is left out) in ascending k.  Tap by tap over all
            // bands: each band still sums its taps in that order, and the
            // bands of one tap are independent (a vectorised loop instead
            // of one long chain of additions per band).
            const T_INT S = ps->iSpreadFunctionLength;
            const T_INT iSfNeg = ps->iPeNumSfNeg;
            const T_FLOAT* pfSf = ps->pfSpreadFunction;
            // The taps below add onto this row, so the previous frame's sums have to be cleared
            // first.
            for (T_INT j = 0; j < B; ++j)
                pfSpread[j] = 0.0f;
            for (T_INT k = 0; k < S; ++k)
            {
                const T_INT iShift = iSfNeg - k;  // source band of band j: j + iShift
                // The bounds keep the source j + iShift within 1 .. B - 1, so the inner loop needs
                // no test. With 23 bands and the default lengths, tap 0 has shift 1 and fills
                // bands 0 to 21 from bands 1 to 22, while tap 5 has shift -4 and fills bands 5 to
                // 22 from bands 1 to 18. If the shift exceeds the band count, the range is empty.
                const T_INT jFirst = 1 - iShift > 0 ? 1 - iShift : 0;
                const T_INT jEnd = B - iShift < B ? B - iShift : B;
                const T_FLOAT fTap = pfSf[k];
                const T_FLOAT* __restrict pfSrc = pfMel;
                T_FLOAT* __restrict pfDst = pfSpread;
                for (T_INT j = jFirst; j < jEnd; ++j)
                    pfDst[j] += pfSrc[j + iShift] * fTap;
            }
            T_FLOAT* pfSpec = ps->ppfPeSpreadSpec[i];
            TovixAlgCoreCommonInvMelFilterbankProcess(ps->psInvMelFilterbank, pfSpread, pfSpec);
            // The first factor goes to the lowest of the tapered bins and the last to bin K - 1.
            // iTaperLength never exceeds K, so the index does not go below 0.
            for (T_INT t = 0; t < ps->iTaperLength; ++t)
                pfSpec[K - ps->iTaperLength + t] *= ps->pfTaper[t];
            TovixPalRngSet1DComplexToRandomSpectrum(&ps->sRng, ppcDecorrNoiseOut[i], K, a, a);
            scaleRow(ppcDecorrNoiseOut[i], pfSpec, K);
        }
        break;
    }
    default:
        break;  // the output keeps its contents
    }
}

// Clears only the intermediate results of the perceptual case. The spreading function, the taper,
// the settings and the state of sRng stay, so the noise sequence runs on instead of starting over.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ps)
{
    for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
    {
        for (T_INT j = 0; j < ps->iPeNumMelbands; ++j)
            ps->ppfPeMelSpec[i][j] = ps->ppfPeMelSpread[i][j] = 0.0f;
        for (T_INT k = 0; k < ps->iNumSubbands; ++k)
            ps->ppfPeSpreadSpec[i][k] = 0.0f;
    }
    return 0;
}

// Null is accepted and gives 0. The filterbanks go first because their pointers are stored in the
// module, which must not be touched after it is destroyed.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ps)
{
    if (ps == nullptr)
        return 0;
    freeFilterbanks(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
