/*
 * Passes the phone input spectra to the loudspeaker spectra through one of three paths: mixing
 * with decorrelation, spatial processing, or a plain channel copy. Init reads the enable flags,
 * derives from them whether a noise estimator is needed, and creates only the stages that are
 * enabled. Process first updates the noise estimate, which the spatial processing reads, and then
 * takes the first path in that order whose stage exists and is active. Reset and Free walk through
 * the same stages and pass on the first error.
 */
#include "core/speechenh/icc/phonesigenh.h"

#include <cstring>

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenh tPse;

// All stages are off by default, so without a configuration Process only copies channels.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPse, bNoiseSupEnabled, "EnabledPhonesigenhNoiseSup").written("Enabled Phonesigenh NoiseSup").column(34).byDefault(0).shape(),
    TOVIX_PARAM(tPse, bGcEnabled, "EnabledPhonesigenhGc").written("Enabled Phonesigenh Gc").column(34).byDefault(0).shape(),
    TOVIX_PARAM(tPse, bSpatialProcEnabled, "EnabledPhonesigenhSpatialProc").written("Enabled Phonesigenh SpatialProc").byDefault(0).shape(),
    TOVIX_PARAM(tPse, bMixAndDecEnabled, "EnabledPhonesigenhMixAndDec").written("Enabled Phonesigenh MixAndDec").column(34).byDefault(0).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC phone signal enhancement", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPse, "Phonesigenh", "Phone signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                      kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhGetType()
{
    return &kType;
}

tPse* TovixAlgCoreSpeechenhIccPhonesigenhInit(tTovixAlgCoreMemManagement* psMemParent,
                                              tTovixAlgCoreProfiler* psProfilerParent,
                                              const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                              T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iNumPhoneIn,
                                              T_INT iNumPhoneLspOut)
{
    TovixAlgCoreMessage("Initialization of the ICC phone signal enhancement module...", TOVIX_MESSAGE_DEBUG);
    // The negated comparison also refuses a NaN sample rate. At least one input and one output are
    // required, so the copy path has at least one row to copy.
    if (iNumPhoneIn < 1 || iNumPhoneLspOut < 1 || iNumSubbands < 2 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tPse* ps = TovixAlgCoreModuleCreate<tPse>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumPhoneIn = iNumPhoneIn;
    ps->iNumPhoneLspOut = iNumPhoneLspOut;
    // The generator supplies the tiny noise for outputs that have no input in the copy path.
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Spatial processing needs at least two inputs. Clearing the flag must come before the next
    // statement, or an estimator would be created for a stage that does not run.
    if (iNumPhoneIn <= 1)
        ps->bSpatialProcEnabled = 0;
    // Process hands the estimate to the spatial processing without testing psNoiseest, so an
    // enabled spatial stage must imply an estimator. For example, suppression off and spatial on
    // give 1 with two inputs, but 0 with one input, where the spatial flag has just been cleared.
    ps->bNoiseestEnabled = (ps->bNoiseSupEnabled || ps->bSpatialProcEnabled) ? 1 : 0;
    // Common exit for a stage that could not be created: it reports the error and frees the module
    // with the stages built so far. After it ps is no longer valid, so callers return its null at
    // once.
    auto fail = [ps](const char* pcText) -> tPse* {
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
        TovixAlgCoreSpeechenhIccPhonesigenhFree(ps);
        return nullptr;
    };
    // Created before the spatial processing that depends on it, and sized for all phone inputs.
    if (ps->bNoiseestEnabled)
    {
        ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig, "Phonesigenh",
                                                        fSampleRate, iNumSubbands, iFrameshift, iNumPhoneIn, 1, 1, 0,
                                                        0, 1);
        if (ps->psNoiseest == nullptr)
            return fail("Initialization of the noise estimation module has not been successful");
        TovixAlgCoreMessage("Initialization of the noise estimation module has been successful", TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bNoiseSupEnabled)
        TovixAlgCoreMessage("Initialization of the noise suppression module has been successful", TOVIX_MESSAGE_DEBUG);
    if (ps->bGcEnabled)
        TovixAlgCoreMessage("Initialization of the gain control module has been successful", TOVIX_MESSAGE_DEBUG);
    if (ps->bSpatialProcEnabled)
    {
        ps->psSpatialProc = TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumSubbands, iNumPhoneIn,
            iNumPhoneLspOut);
        if (ps->psSpatialProc == nullptr)
            return fail("Initialization of the spatial processing module has not been successful");
        TovixAlgCoreMessage("Initialization of the spatial processing module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bMixAndDecEnabled)
    {
        ps->psMixAndDec = TovixAlgCoreSpeechenhIccPhonesigenhMixanddecInit(ps->psMemManagement, ps->psProfiler,
                                                                           psConfig, iFrameshift, fSampleRate,
                                                                           iNumSubbands, iNumPhoneIn,
                                                                           iNumPhoneLspOut);
        if (ps->psMixAndDec == nullptr)
            return fail("Initialization of the mixer and decorrelation module has not been successful");
        TovixAlgCoreMessage("Initialization of the mixer and decorrelation module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonesigenhProcess(tPse* ps, tTovixAlgCoreComplex** ppcIn,
                                                tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Runs before the path is chosen, so the spatial processing sees the estimate of the current
    // frame. If the estimator is switched off at run time, its magnitudes are simply no longer
    // updated here.
    if (ps->psNoiseest != nullptr && TovixAlgCoreFieldLoad(&ps->psNoiseest->bActive))
        TovixAlgCoreCommonNoiseestProcess(ps->psNoiseest, ppcIn);
    // The paths exclude each other: with both stages active only the mixer and decorrelation runs,
    // and the spatial processing gets its turn when the former is missing or switched off. The
    // active flags are read per frame, so the path can change between frames.
    if (ps->psMixAndDec != nullptr && TovixAlgCoreFieldLoad(&ps->psMixAndDec->bActive))
        TovixAlgCoreSpeechenhIccPhonesigenhMixanddecProcess(ps->psMixAndDec, ppcIn, ppcOut);
    else if (ps->psSpatialProc != nullptr && TovixAlgCoreFieldLoad(&ps->psSpatialProc->bActive))
        TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcProcess(ps->psSpatialProc, ppcIn, ps->psNoiseest->ppfNoiseEstMag,
                                                              ppcOut);
    else
    {
        const int K = ps->iNumSubbands;
        // Channels are copied one to one as far as both sides reach. With 2 inputs and 4 outputs,
        // rows 0 and 1 are copied and rows 2 and 3 get noise; with 3 inputs and 2 outputs the
        // third input is dropped.
        const int iRows = ps->iNumPhoneIn < ps->iNumPhoneLspOut ? ps->iNumPhoneIn : ps->iNumPhoneLspOut;
        // memcpy requires that the input and output rows do not overlap.
        for (int c = 0; c < iRows; ++c)
            std::memcpy(ppcOut[c], ppcIn[c], sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(K));
        // Each remaining output is written too, otherwise it would keep the content of an earlier
        // frame.
        for (int c = iRows; c < ps->iNumPhoneLspOut; ++c)
            TovixPalRngSet1DComplexToTinyNoise(&ps->sRng, ppcOut[c], K);
    }
}

// An error from the spatial processing ends the reset early, and the mixer and decorrelation then
// keeps its state.
int TovixAlgCoreSpeechenhIccPhonesigenhReset(tPse* ps)
{
    if (ps->psNoiseest != nullptr)
        TovixAlgCoreCommonNoiseestReset(ps->psNoiseest);
    if (ps->psSpatialProc != nullptr)
    {
        const int iResult = TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcReset(ps->psSpatialProc);
        if (iResult != 0)
            return iResult;
    }
    if (ps->psMixAndDec != nullptr)
        return TovixAlgCoreSpeechenhIccPhonesigenhMixanddecReset(ps->psMixAndDec);
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhFree(tPse* ps)
{
    if (ps == nullptr)
        return 0;
    // The stages are passed on without null checks, so the free functions also get the null
    // pointer of a stage that was not created. Once one of them reports an error, the following
    // ones are not called.
    int iResult = TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
    if (iResult == 0)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcFree(ps->psSpatialProc);
    if (iResult == 0)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhMixanddecFree(ps->psMixAndDec);
    ps->psNoiseest = nullptr;
    ps->psSpatialProc = nullptr;
    ps->psMixAndDec = nullptr;
    // Comes last, because the stages were created with the memory management that belongs to this
    // module. It runs even after an error, which still takes precedence in the result.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
