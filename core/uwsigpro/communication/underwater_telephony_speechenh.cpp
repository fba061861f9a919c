/*
 * Suppresses noise in microphone spectra with two nested modules. The outer one copies a frame
 * into its own buffer, lets the inner one change it in place and copies the result out. The inner
 * one first updates a noise estimate from the frame, then passes that estimate and the frame's
 * magnitudes to a recursive Wiener filter. Each Init extends the key prefix it was given before it
 * builds its parts, and on failure calls its own Free to clean up. The noise estimator can also be
 * borrowed by other stages through the last function.
 */
#include "core/uwsigpro/communication/underwater_telephony_speechenh.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_telephony_stage.h"

// The extern declarations in the included header give these const arrays external linkage; without
// them they would be local to this file.
const char kTovixAlgCoreUwtNoiseSupKeyPart[] = "NoiseSup";
const char kTovixAlgCoreUwtNoiseEstKeyPart[] = "NoiseEst";
const char kTovixAlgCoreUwtWienerKeyPart[] = "Wiener";

namespace
{

typedef tTovixAlgCoreUnderwaterTelephonySpeechEnh tTelSe;
typedef tTovixAlgCoreUnderwaterTelephonyNoiseSup tTelNs;

// Noisesuppressionenabled is looked at only in Init, where it decides whether the inner module is
// built. Changing it later neither adds nor removes the suppression.
const tTovixAlgCoreParam kTelSeParams[] = {
    TOVIX_PARAM(tTelSe, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tTelSe, Noisesuppressionenabled, "Noisesuppressionenabled").byDefault(1).shape(),
};
const tTovixAlgCoreParamTable kTelSeTable = TOVIX_PARAM_TABLE("Telephony speech enhancement", kTelSeParams);
const tTovixAlgCoreParamTable* const kTelSeTables[] = {&kTelSeTable};
// The dimensions are expressions on ps, so the channel and bin counts must be in place before the
// arrays are allocated.
const tTovixAlgCoreModuleArray kTelSeArrays[] = {
    TOVIX_MODULE_ARRAY(tTelSe, ppcInOut, ps->iNumChannels, ps->iNumBins),
};
const tTovixAlgCoreModuleType kTelSeType =
    TOVIX_MODULE_TYPE(tTelSe, "SpeechEnh", "Speech enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kTelSeArrays,
                      TOVIX_MODULE_COUNT(kTelSeArrays), kTelSeTables, TOVIX_MODULE_COUNT(kTelSeTables));

const tTovixAlgCoreParam kTelNsParams[] = {
    TOVIX_PARAM(tTelNs, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tTelNs, WienerFilterenabled, "WienerFilterenabled").byDefault(1),
    TOVIX_PARAM(tTelNs, Noiseestimationenabled, "Noiseestimationenabled").byDefault(1),
};
const tTovixAlgCoreParamTable kTelNsTable = TOVIX_PARAM_TABLE("Telephony noise suppression", kTelNsParams);
// Read behind the prefix + "Wiener" once the Wiener filter exists.
const tTovixAlgCoreParam kTelNsWienerParams[] = {
    TOVIX_PARAM_CHILD(tTelNs, psWiener, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tTelNs, fOverestimationdB, "Overestimation[dB]").byDefault(1.5).range(-60.0, 40.0).unit("dB"),
    TOVIX_PARAM(tTelNs, fNoisefloordB, "Noisefloor[dB]").byDefault(-9.0).range(-200.0, 0.0).unit("dB"),
};
const tTovixAlgCoreParamTable kTelNsWienerTable =
    TOVIX_PARAM_TABLE("Telephony noise suppression Wiener filter", kTelNsWienerParams);
// The Wiener table is left out of this list because its "Active" entry is reached through
// psWiener, which does not exist yet when the module is created. Init applies that table itself.
const tTovixAlgCoreParamTable* const kTelNsTables[] = {&kTelNsTable};
const tTovixAlgCoreModuleArray kTelNsArrays[] = {
    TOVIX_MODULE_ARRAY(tTelNs, ppfInputMag, ps->iNumChannels, ps->iNumBins),
};
const tTovixAlgCoreModuleType kTelNsType =
    TOVIX_MODULE_TYPE(tTelNs, "NoiseSup", "Noise suppression", TOVIX_MODULE_PROFILER_ALWAYS, kTelNsArrays,
                      TOVIX_MODULE_COUNT(kTelNsArrays), kTelNsTables, TOVIX_MODULE_COUNT(kTelNsTables));

// Shared by both Init functions. A NaN sample rate fails the comparison and is refused too. How
// iNumBins relates to iFftSize is not checked, so the caller has to pass a matching pair.
bool telSizesValid(T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBins, T_INT iNumChannels)
{
    return iFrameshift >= 1 && iFftSize >= 2 && iNumBins >= 1 && iNumChannels >= 1 && fSampleRate > 0.0f;
}

// The Wiener filter's overestimation and floor from the two dB keys.
void telNsApplyWienerKeys(tTelNs* ps)
{
    // Needs psWiener to exist. The filter works with the values derived here, so a later change of
    // either dB field has no effect until this runs again.
    tTovixAlgCoreCommonNoiseredWienerRec* W = ps->psWiener;
    W->fOverestNoiseIndB = ps->fOverestimationdB;
    // The factor scales the squared noise magnitude, hence a power ratio with / 10: the default
    // 1.5 dB gives 10^0.15, about 1.41.
    W->fOverestNoiseLin = (T_FLOAT)std::pow(10.0, (double)ps->fOverestimationdB / 10.0);
    // The key holds the floor as a gain of at most 0 dB, the filter wants a positive attenuation:
    // -9 becomes 9.
    W->fMaxAttenuationdB = -ps->fNoisefloordB;
    // The floor is an amplitude gain, hence / 20: -9 dB gives 10^-0.45, about 0.355. The key's
    // upper limit of 0 dB keeps it from exceeding 1.
    W->fSpectralFloor = (T_FLOAT)std::pow(10.0, (double)ps->fNoisefloordB / 20.0);
    TovixPalSet1DFloatToValue(W->pfSpectralFloor, ps->iNumBins, W->fSpectralFloor);
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonySpeechEnhTable()
{
    return &kTelSeTable;
}
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyNoiseSupTable()
{
    return &kTelNsTable;
}
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyNoiseSupWienerTable()
{
    return &kTelNsWienerTable;
}

// Builds in a fixed order: the module with its own keys, the arrays, the estimator, the filter,
// and last the filter's keys, which need the filter to exist. Returns null on failure, after
// freeing what was built.
tTelNs* TovixAlgCoreUnderwaterTelephonyNoiseSupInit(tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                    const tTovixAlgCoreConfig* psList, const char* pcPrefix,
                                                    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                    T_INT iNumBins, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the noise suppression for Speech enhancement module...",
                        TOVIX_MESSAGE_DEBUG);
    if (!telSizesValid(iFrameshift, fSampleRate, iFftSize, iNumBins, iNumChannels))
        return nullptr;
    tTelNs* ps = TovixAlgCoreUnderwaterTelephonyStageCreate<tTelNs>(&kTelNsType, &kTelNsTable, psMemParent,
                                                                    psProfilerParent, psList, pcPrefix, iFrameshift,
                                                                    fSampleRate, iFftSize, iNumBins, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    char acPrefix[160];
    // With the prefix "SpeechEnhNoiseSup" this gives "SpeechEnhNoiseSupNoiseEst". The buffer is
    // used again below for the Wiener keys.
    std::snprintf(acPrefix, sizeof acPrefix, "%s%s", pcPrefix, kTovixAlgCoreUwtNoiseEstKeyPart);
    // The chain stops at the first failure, so later parts are not attempted and their pointers
    // must still be null when Free looks at them.
    if (TovixAlgCoreModuleAllocArrays(&kTelNsType, ps) != 0 ||
        (ps->psNoiseEst = TovixAlgCoreCommonNoiseestAdvancedRobustInit(ps->psMemManagement, ps->psProfiler, psList,
                                                                       acPrefix, fSampleRate, iNumBins, iFrameshift,
                                                                       iNumChannels)) == nullptr ||
        (ps->psWiener = TovixAlgCoreCommonNoiseredWienerRecInit(ps->psMemManagement, iNumBins, iNumChannels)) ==
            nullptr)
    {
        TovixAlgCoreUnderwaterTelephonyNoiseSupFree(ps);
        return nullptr;
    }
    TovixPalSet2DFloatToValue(ps->ppfInputMag, iNumChannels, iNumBins, 0.5f);
    // Defaults go in first, so they stand for a null list.
    TovixAlgCoreParamTableSetDefaults(&kTelNsWienerTable, ps, iFrameshift, fSampleRate);
    if (psList != nullptr)
    {
        std::snprintf(acPrefix, sizeof acPrefix, "%s%s", pcPrefix, kTovixAlgCoreUwtWienerKeyPart);
        TovixAlgCoreParamTableRead(&kTelNsWienerTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
    }
    // Has to follow both the defaults and the read, since it converts whatever dB values they
    // left.
    telNsApplyWienerKeys(ps);
    return ps;
}

void TovixAlgCoreUnderwaterTelephonyNoiseSupProcess(tTelNs* ps, tTovixAlgCoreComplex** ppcSpectra)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // When switched off, the spectra pass unchanged and the noise estimate stands still, so other
    // readers of the estimator keep seeing its last values.
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
        return;
    // Runs before the filter so that it sees the unsuppressed spectra and the filter gets this
    // frame's noise. With the estimation off, the filter goes on with the last estimate.
    if (ps->Noiseestimationenabled && TovixAlgCoreFieldLoad(&ps->psNoiseEst->bActive))
        TovixAlgCoreCommonNoiseestAdvancedRobustProcess(ps->psNoiseEst, ppcSpectra);
    if (ps->WienerFilterenabled && TovixAlgCoreFieldLoad(&ps->psWiener->bActive))
    {
        // The magnitude is approximated by |re| + |im|, which avoids a square root and lies
        // between 1 and about 1.41 times the true value: 3 - 4i gives 7 instead of 5. The tiny
        // offset keeps an all-zero bin above zero. This must be done before the filter changes the
        // spectra.
        for (int c = 0; c < ps->iNumChannels; c++)
        {
            const tTovixAlgCoreComplex* pc = ppcSpectra[c];
            T_FLOAT* pfX = ps->ppfInputMag[c];
            for (int k = 0; k < ps->iNumBins; k++)
                pfX[k] = std::fabs(pc[k].re) + std::fabs(pc[k].im) + 1e-15f;
        }
        TovixAlgCoreCommonNoiseredWienerRecProcess(ps->psWiener, ppcSpectra, ps->ppfInputMag,
                                                   ps->psNoiseEst->ppfNoiseEstMag);
    }
}

int TovixAlgCoreUnderwaterTelephonyNoiseSupReset(tTelNs* ps)
{
    TovixPalSet2DFloatToValue(ps->ppfInputMag, ps->iNumChannels, ps->iNumBins, 0.5f);
    int iResult = 0;
    // Only enabled parts are reset; a disabled one keeps its state. If the estimator's reset
    // fails, the filter is not reached.
    if (ps->Noiseestimationenabled && (iResult = TovixAlgCoreCommonNoiseestAdvancedRobustReset(ps->psNoiseEst)) != 0)
        return iResult;
    if (ps->WienerFilterenabled)
        TovixAlgCoreCommonNoiseredWienerRecReset(ps->psWiener);
    return 0;
}

int TovixAlgCoreUnderwaterTelephonyNoiseSupFree(tTelNs* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // Init makes the filter after the estimator, so in a half-built module a null estimator means
    // there is no filter either.
    if (ps->psNoiseEst != nullptr)
    {
        if ((iResult = TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps->psNoiseEst)) != 0)
            return iResult;
        ps->psNoiseEst = nullptr;
        if ((iResult = TovixAlgCoreCommonNoiseredWienerRecFree(ps->psWiener)) != 0)
            return iResult;
        ps->psWiener = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kTelNsType, ps);
}

tTelSe* TovixAlgCoreUnderwaterTelephonySpeechEnhInit(tTovixAlgCoreMemManagement* psMemParent,
                                                     tTovixAlgCoreProfiler* psProfilerParent,
                                                     const tTovixAlgCoreConfig* psList, const char* pcPrefix,
                                                     T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                     T_INT iNumBins, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the Speech enhancement for underwater telephony module...",
                        TOVIX_MESSAGE_DEBUG);
    if (!telSizesValid(iFrameshift, fSampleRate, iFftSize, iNumBins, iNumChannels))
        return nullptr;
    tTelSe* ps = TovixAlgCoreUnderwaterTelephonyStageCreate<tTelSe>(&kTelSeType, &kTelSeTable, psMemParent,
                                                                    psProfilerParent, psList, pcPrefix, iFrameshift,
                                                                    fSampleRate, iFftSize, iNumBins, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    if (TovixAlgCoreModuleAllocArrays(&kTelSeType, ps) != 0)
    {
        TovixAlgCoreUnderwaterTelephonySpeechEnhFree(ps);
        return nullptr;
    }
    // Without the suppression psNoiseSup stays null: Process then just copies input to output, and
    // the estimator lookup returns null.
    if (ps->Noisesuppressionenabled)
    {
        char acPrefix[128];
        std::snprintf(acPrefix, sizeof acPrefix, "%s%s", pcPrefix, kTovixAlgCoreUwtNoiseSupKeyPart);
        ps->psNoiseSup = TovixAlgCoreUnderwaterTelephonyNoiseSupInit(ps->psMemManagement, ps->psProfiler, psList,
                                                                     acPrefix, iFrameshift, fSampleRate, iFftSize,
                                                                     iNumBins, iNumChannels);
        // A failure here is fatal to the whole stage; it does not carry on without the
        // suppression.
        if (ps->psNoiseSup == nullptr)
        {
            TovixAlgCoreMessage("Noise suppression speech enhancement inititialization failed!", TOVIX_MESSAGE_ERROR);
            TovixAlgCoreUnderwaterTelephonySpeechEnhFree(ps);
            return nullptr;
        }
        TovixAlgCoreMessage("Noise suppression speech enhancement inititialization successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    return ps;
}

void TovixAlgCoreUnderwaterTelephonySpeechEnhProcess(tTelSe* ps, tTovixAlgCoreComplex** ppcIn,
                                                     tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Working in a separate buffer leaves ppcIn untouched unless the caller passes the same rows
    // as ppcOut. The buffer keeps the enhanced frame until the next call.
    TovixPalCopy2DComplex(ppcIn, ps->ppcInOut, ps->iNumChannels, ps->iNumBins);
    if (ps->psNoiseSup != nullptr)
        TovixAlgCoreUnderwaterTelephonyNoiseSupProcess(ps->psNoiseSup, ps->ppcInOut);
    TovixPalCopy2DComplex(ps->ppcInOut, ppcOut, ps->iNumChannels, ps->iNumBins);
}

int TovixAlgCoreUnderwaterTelephonySpeechEnhReset(tTelSe* ps)
{
    // ppcInOut needs no reset because each Process call overwrites it first.
    return ps->psNoiseSup != nullptr ? TovixAlgCoreUnderwaterTelephonyNoiseSupReset(ps->psNoiseSup) : 0;
}

int TovixAlgCoreUnderwaterTelephonySpeechEnhFree(tTelSe* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // A null psNoiseSup is fine, since that Free returns 0 for it. On failure the stage is kept,
    // with the pointer still set.
    if ((iResult = TovixAlgCoreUnderwaterTelephonyNoiseSupFree(ps->psNoiseSup)) != 0)
        return iResult;
    ps->psNoiseSup = nullptr;
    return TovixAlgCoreModuleDestroy(&kTelSeType, ps);
}

// The estimator stays owned by the noise suppression, so the pointer must not be freed by the
// caller or used after the stage is freed. Callers have to handle null, which also comes back for
// a null ps.
tTovixAlgCoreCommonNoiseestAdvancedRobust* TovixAlgCoreUnderwaterTelephonySpeechEnhNoiseEst(const tTelSe* ps)
{
    return ps != nullptr && ps->psNoiseSup != nullptr ? ps->psNoiseSup->psNoiseEst : nullptr;
}
