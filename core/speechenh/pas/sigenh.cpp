/*
 * Cleans the microphone spectra, detects speech and spreads the result over the loudspeakers. A
 * noise estimator supplies smoothed and noise magnitudes that the noise reduction and the voice
 * detector both read, so it comes first in each frame. The cleaned spectra pass through the
 * module's own ppcNoiseRedSignal, which is filled by a plain copy when the reduction does not run,
 * so the final mapping has current input whenever there are microphones. Each of the three
 * children is optional and may be null.
 */
#include "core/speechenh/pas/sigenh.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"
#include "core/speechenh/part_runs.h"

namespace
{

typedef tTovixAlgCoreSpeechenhPasSigenh tSe;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSe, bActive, "ActiveSigenh").byDefault(1).written("Active Sigenh"),
    TOVIX_PARAM(tSe, bEnabledSigenhNoiseest, "EnabledSigenhNoiseest").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledSigenhVAD, "EnabledSigenhVAD").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledSigenhNoiseRed, "EnabledSigenhNoiseRed").byDefault(1).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("PAS signal enhancement", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Sizes are raised to at least one, so a module without microphones or subbands still gets valid
// arrays. They read iNumMicIn and iNumSubbands, which setUp fills in before Init allocates.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSe, pfVoiceActivity, TovixAlgCoreAtLeastOne(ps->iNumMicIn)),
    TOVIX_MODULE_ARRAY(tSe, ppcNoiseRedSignal, TovixAlgCoreAtLeastOne(ps->iNumMicIn),
                       TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSe, "Sigenh", "Signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Logs which child failed, frees the module with the children built before it, and gives null for
// Init to return directly.
tSe* childFailed(tSe* ps, const char* pcChild)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Initialization of the %s module has not been successful", pcChild);
    TovixAlgCoreSpeechenhPasSigenhFree(ps);
    return nullptr;
}

void childDone(const char* pcChild)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Initialization of the %s module has been successful", pcChild);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasSigenhGetType()
{
    return &kType;
}

// Loudspeaker j gets microphone j, and loudspeakers beyond the last microphone fall back to
// microphone 0. With 2 microphones and 8 loudspeakers, outputs 0 and 1 get their own channel and 2
// to 7 repeat channel 0. Microphones beyond iNumLspOut are not used. Without microphones ppcMic is
// not read at all and the rows get tiny noise.
void TovixAlgCoreSpeechenhPasMapToLoudspeakers(tTovixAlgCoreComplex* const* ppcMic, T_INT iNumMicIn,
                                               tTovixAlgCoreComplex** ppcLsp, T_INT iNumLspOut, T_INT iNumSubbands)
{
    for (int j = 0; j < iNumLspOut; ++j)
    {
        if (iNumMicIn <= 0)
            TovixPalSet1DComplexToTinyNoise(ppcLsp[j], iNumSubbands);
        else
            TovixPalCopy1DComplex(ppcMic[j < iNumMicIn ? j : 0], ppcLsp[j], iNumSubbands);
    }
}

tTovixAlgCoreSpeechenhPasSigenh* TovixAlgCoreSpeechenhPasSigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumSubbands,
    T_INT iNumMicIn, T_INT iNumLspOut)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the PAS signal enhancement module...", TOVIX_MESSAGE_DEBUG);
    // 2.
    const auto setUp = [&](tSe* ps) {
        ps->iFftSize = iFftSize;
        ps->iNumSubbands = iNumSubbands;
        ps->iNumMicIn = iNumMicIn;
        ps->iNumLspOut = iNumLspOut;
    };
    tSe* ps = TovixSpeechenhPartCreate<tSe>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                            iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // Nothing to estimate without microphones (the common estimators refuse
    // zero channels): the loudspeakers then get quiet noise.
    if (iNumMicIn <= 0 && (ps->bEnabledSigenhNoiseest || ps->bEnabledSigenhNoiseRed || ps->bEnabledSigenhVAD))
    {
        TovixAlgCoreMessage("Number of PAS mic inputs is 0. Noise estimation, noise reduction and VAD disabled.",
                            TOVIX_MESSAGE_WARNING);
        // Clearing the flags overrides what the settings asked for, so the three build steps below
        // are skipped, the child pointers stay null and Init still succeeds.
        ps->bEnabledSigenhNoiseest = ps->bEnabledSigenhNoiseRed = ps->bEnabledSigenhVAD = 0;
    }
    // 3.
    if (ps->bEnabledSigenhNoiseest)
    {
        // The estimator is built first because its magnitudes feed the other two children in
        // Process.
        ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig, "Sigenh",
                                                        fSampleRate, iNumSubbands, iFrameshift, iNumMicIn, 1, 1, 0, 0,
                                                        1);
        if (ps->psNoiseest == nullptr)
            return childFailed(ps, "noise estimation (signal enhancement PAS)");
        childDone("noise estimation (signal enhancement PAS)");
    }
    // 4.
    if (ps->bEnabledSigenhNoiseRed)
    {
        ps->psNoiseRed = TovixAlgCoreSpeechenhPasNoiseRedInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                              iFrameshift, fSampleRate, iNumSubbands, iNumMicIn);
        if (ps->psNoiseRed == nullptr)
            return childFailed(ps, "noise reduction");
        childDone("noise reduction");
    }
    // 5.
    if (ps->bEnabledSigenhVAD)
    {
        ps->psVad = TovixAlgCoreSpeechenhPasVadInit(ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift,
                                                    fSampleRate, iNumSubbands, iNumMicIn);
        if (ps->psVad == nullptr)
            return childFailed(ps, "voice activity detection");
        childDone("voice activity detection");
    }
    // 6.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // By now up to three children exist, so this goes through Free and not straight to the
        // module's destroy call.
        TovixAlgCoreSpeechenhPasSigenhFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSpeechenhPasSigenhProcess(tTovixAlgCoreSpeechenhPasSigenh* ps, tTovixAlgCoreComplex** ppcMicSpec,
                                           tTovixAlgCoreComplex** ppcLspSpec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumMicIn;
    const int K = ps->iNumSubbands;
    tTovixAlgCoreCommonNoiseest* psNe = ps->psNoiseest;
    if (M > 0)
    {
        // 1.
        if (TovixSpeechenhPartRuns(psNe))
            TovixAlgCoreCommonNoiseestProcess(psNe, ppcMicSpec);
        else if (psNe != nullptr)
            TovixAlgCoreCommonNoiseestBeginFrame(psNe);
        // This asks whether the magnitude arrays exist, not whether the estimator ran in this
        // frame. With the estimator paused, the noise reduction and the voice detector go on with
        // the magnitudes it holds.
        const bool bEstimate = psNe != nullptr && psNe->ppfNoiseEstMag != nullptr && psNe->ppfSmoothedMag != nullptr;
        // 2.
        if (bEstimate && TovixSpeechenhPartRuns(ps->psNoiseRed))
            TovixAlgCoreSpeechenhPasNoiseRedProcess(ps->psNoiseRed, ppcMicSpec, ps->ppcNoiseRedSignal,
                                                    psNe->ppfSmoothedMag, psNe->ppfNoiseEstMag);
        else
            TovixPalCopy2DComplex(ppcMicSpec, ps->ppcNoiseRedSignal, M, K);
        // 3.
        if (bEstimate && TovixSpeechenhPartRuns(ps->psVad))
        {
            T_BOOL bVoice = 0;
            // The detector gets the previously active channel as its starting value and may change
            // it. Both results go through locals and are published once after the call, so readers
            // of the shared fields see no intermediate values.
            T_INT iChannel = TovixAlgCoreFieldLoad(&ps->iActiveChannel);
            // The detector works on the unreduced microphone spectra together with the noise
            // estimate, so its result does not depend on whether the noise reduction runs.
            TovixAlgCoreSpeechenhPasVadProcess(ps->psVad, psNe->ppfNoiseEstMag, ppcMicSpec, ps->pfVoiceActivity,
                                               &bVoice, &iChannel);
            TovixAlgCoreFieldStore(&ps->bGeneralActivity, bVoice);
            TovixAlgCoreFieldStore(&ps->iActiveChannel, iChannel);
        }
        else
            TovixAlgCoreFieldStore(&ps->bGeneralActivity, T_BOOL(0));
    }
    // 4.
    TovixAlgCoreSpeechenhPasMapToLoudspeakers(ps->ppcNoiseRedSignal, M, ppcLspSpec, ps->iNumLspOut, K);
}

int TovixAlgCoreSpeechenhPasSigenhReset(tTovixAlgCoreSpeechenhPasSigenh* ps)
{
    int iResult = 0;
    // The first child that fails ends the reset with its code; later children and the module's own
    // fields then keep their state.
    if (ps->psNoiseest != nullptr && (iResult = TovixAlgCoreCommonNoiseestReset(ps->psNoiseest)) != 0)
        return iResult;
    if (ps->psNoiseRed != nullptr && (iResult = TovixAlgCoreSpeechenhPasNoiseRedReset(ps->psNoiseRed)) != 0)
        return iResult;
    if (ps->psVad != nullptr && (iResult = TovixAlgCoreSpeechenhPasVadReset(ps->psVad)) != 0)
        return iResult;
    // The activity values belong to this module and not to the detector, so they are cleared here
    // even if no detector exists.
    for (int i = 0; i < ps->iNumMicIn; ++i)
        ps->pfVoiceActivity[i] = 0.0f;
    ps->bGeneralActivity = 0;
    ps->iActiveChannel = 0;
    return 0;
}

// Accepts null and half-built modules. The children go in the reverse order of their creation and
// before the module itself, as they were created below its memory manager and profiler. The
// returned code is that of destroying the module.
int TovixAlgCoreSpeechenhPasSigenhFree(tTovixAlgCoreSpeechenhPasSigenh* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psVad != nullptr)
        TovixAlgCoreSpeechenhPasVadFree(ps->psVad);
    if (ps->psNoiseRed != nullptr)
        TovixAlgCoreSpeechenhPasNoiseRedFree(ps->psNoiseRed);
    if (ps->psNoiseest != nullptr)
        TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
