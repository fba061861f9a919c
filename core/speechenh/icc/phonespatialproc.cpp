/*
 * Routes the phone input spectra to the phone loudspeaker outputs, one frame per call, through a
 * mixer or, without a running one, by plain copy. Init reads the enable flags, then builds the two
 * signal selections, the mixer and the state detection in that order, since the detection is
 * handed the mixer it steers. In each frame the selections fill two-channel buffers, the detection
 * evaluates them, and then the mixer works on the full set of inputs. A failed step in Init
 * releases what was built so far and yields null.
 */
#include "core/speechenh/icc/phonespatialproc.h"

#include <cstring>

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc tSp;

// Mixer and state detection both default to off, so without configuration the module just copies.
// Init builds the sub-modules from these flags. Raising bStateDetEnabled afterwards would make
// Process follow selection and detection pointers that were never created.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSp, bActive, "ActivePhonesigenhSpatialProc").written("Active Phonesigenh SpatialProc").byDefault(1),
    TOVIX_PARAM(tSp, bMixerEnabled, "EnabledSpatialProcMixer").written("Enabled SpatialProc Mixer").column(43).byDefault(0).shape(),
    TOVIX_PARAM(tSp, bStateDetEnabled, "EnabledSpatialProcStateDet").written("Enabled SpatialProc StateDet").column(43).byDefault(0).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Phone spatial processing", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// The sizes are expressions on ps, so iNumSelected and iNumSubbands must be set before
// TovixAlgCoreModuleAllocArrays runs.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSp, ppcPhoneInSpecSelected, ps->iNumSelected, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tSp, ppfNoiseEstSelected, ps->iNumSelected, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSp, "SpatialProc", "Spatial processing", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcGetType()
{
    return &kType;
}

tSp* TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iNumPhoneIn,
                                                        T_INT iNumPhoneLspOut)
{
    TovixAlgCoreMessage("Initialization of the ICC spatial processing module...", TOVIX_MESSAGE_DEBUG);
    // Two inputs are the minimum because iNumSelected is fixed at 2 and Process reads ppcIn[0] and
    // ppcIn[1] directly when a selection is inactive.
    if (iNumPhoneIn < 2 || iNumPhoneLspOut < 1 || iNumSubbands < 2)
        return nullptr;
    tSp* ps = TovixAlgCoreModuleCreate<tSp>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumPhoneIn = iNumPhoneIn;
    ps->iNumPhoneLspOut = iNumPhoneLspOut;
    ps->iNumSelected = 2;
    // The generator is seeded once here and Reset leaves it alone, so the fill noise continues its
    // sequence across a reset.
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // This must follow the configuration read, which can switch on the detection alone. Clearing
    // the flag here keeps the rule that an enabled detection implies an existing mixer, and it
    // also spares building the two selections.
    if (!ps->bMixerEnabled)
        ps->bStateDetEnabled = 0;
    // Shared exit for failed sub-modules: it logs, frees the partly built module and returns null.
    // Free passes on the pointers of sub-modules not reached yet, and nothing in Init sets them to
    // null, so this counts on TovixAlgCoreModuleCreate handing them over as null.
    auto fail = [ps](const char* pcText) -> tSp* {
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
        TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcFree(ps);
        return nullptr;
    };
    if (ps->bStateDetEnabled)
    {
        // The selection takes lists of channel counts, here with one entry each: one input signal
        // with all phone channels and one output signal with two. Process matches this by passing
        // the address of a single row-pointer array per side.
        const T_INT iIn = iNumPhoneIn;
        const T_INT iOut = ps->iNumSelected;
        ps->psSigselSignal = TovixAlgCoreCommonSigselInit(
            ps->psMemManagement, ps->psProfiler, psConfig, "SigSelSignalPhoneSpec",
            "Phone input spectrum signal selection to ICC Reference", iFrameshift, fSampleRate, iNumSubbands, 1,
            &iIn, 1, &iOut);
        if (ps->psSigselSignal == nullptr)
        {
            ps->bStateDetEnabled = 0;
            return fail("Initialization of the signal selection (signal) module has not been successful");
        }
        TovixAlgCoreMessage("Initialization of the signal selection (signal) module has been successful",
                            TOVIX_MESSAGE_DEBUG);
        ps->psSigselNoise = TovixAlgCoreCommonSigselInit(
            ps->psMemManagement, ps->psProfiler, psConfig, "SigSelSignalNoiseEst",
            "Phone input noise spectrum signal selection to ICC Reference", iFrameshift, fSampleRate, iNumSubbands, 1,
            &iIn, 1, &iOut);
        if (ps->psSigselNoise == nullptr)
        {
            ps->bStateDetEnabled = 0;
            return fail("Initialization of the signal selection (noise) module has not been successful");
        }
        TovixAlgCoreMessage("Initialization of the signal selection (noise) module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bMixerEnabled)
    {
        ps->psMixer = TovixAlgCoreSpeechenhIccPhonesigenhMixerInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                   iFrameshift, fSampleRate, iNumPhoneIn,
                                                                   iNumPhoneLspOut, iNumSubbands);
        if (ps->psMixer == nullptr)
            return fail("Initialization of the mixer module has not been successful");
        TovixAlgCoreMessage("Initialization of the mixer module has been successful", TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bStateDetEnabled)
    {
        // The mixer has to exist by now, because its pointer is passed in at creation. The channel
        // count is iNumSelected, not iNumPhoneIn, as the detection sees only the selected rows.
        ps->psStatedet = TovixAlgCoreSpeechenhIccPhonesigenhStatedetInit(ps->psMemManagement, ps->psProfiler,
                                                                         psConfig, ps->psMixer, iFrameshift,
                                                                         fSampleRate, iNumSubbands, ps->iNumSelected);
        if (ps->psStatedet == nullptr)
            return fail("Initialization of the state detection module has not been successful");
        TovixAlgCoreMessage("Initialization of the state detection module has been successful", TOVIX_MESSAGE_DEBUG);
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcFree(ps);
        return nullptr;
    }
    return ps;
}

// Needs a ps from a successful Init. With state detection enabled, ppfNoise must hold valid rows
// for the inputs; otherwise it is not read. Input and output rows must not overlap, since the copy
// path uses memcpy.
void TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcProcess(tSp* ps, tTovixAlgCoreComplex** ppcIn, T_FLOAT** ppfNoise,
                                                           tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    const size_t uComplexRow = sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(K);
    if (ps->bStateDetEnabled)
    {
        // An inactive selection is replaced by a copy of the first two input channels, so the
        // buffers hold current data for the detection either way. The pointers need no null test,
        // as Init fails if an enabled detection lacks one of them.
        if (TovixAlgCoreFieldLoad(&ps->psSigselSignal->bActive))
            TovixAlgCoreCommonSigselProcessComplex(ps->psSigselSignal, &ppcIn, &ps->ppcPhoneInSpecSelected);
        else
            for (int c = 0; c < ps->iNumSelected; ++c)
                std::memcpy(ps->ppcPhoneInSpecSelected[c], ppcIn[c], uComplexRow);
        if (TovixAlgCoreFieldLoad(&ps->psSigselNoise->bActive))
            TovixAlgCoreCommonSigselProcess(ps->psSigselNoise, &ppfNoise, &ps->ppfNoiseEstSelected);
        else
            for (int c = 0; c < ps->iNumSelected; ++c)
                std::memcpy(ps->ppfNoiseEstSelected[c], ppfNoise[c], sizeof(T_FLOAT) * static_cast<size_t>(K));
        // The detection runs ahead of the mixer so that a state command it issues can already
        // shape this frame. If it is inactive, the mixer below still runs.
        if (TovixAlgCoreFieldLoad(&ps->psStatedet->bActive))
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetProcess(ps->psStatedet, ps->ppcPhoneInSpecSelected,
                                                               ps->ppfNoiseEstSelected);
    }
    if (ps->psMixer != nullptr && TovixAlgCoreFieldLoad(&ps->psMixer->bActive))
        TovixAlgCoreSpeechenhIccPhonesigenhMixerProcess(ps->psMixer, ppcIn, ppcOut);
    else
    {
        // Rows are paired by index up to the smaller count. With 2 inputs and 4 outputs, rows 0
        // and 1 are copied and rows 2 and 3 get quiet noise; with 4 inputs and 2 outputs, inputs 2
        // and 3 are dropped and the noise loop does not run.
        const int iRows = ps->iNumPhoneIn < ps->iNumPhoneLspOut ? ps->iNumPhoneIn : ps->iNumPhoneLspOut;
        for (int c = 0; c < iRows; ++c)
            std::memcpy(ppcOut[c], ppcIn[c], uComplexRow);
        for (int c = iRows; c < ps->iNumPhoneLspOut; ++c)
            TovixPalRngSet1DComplexToTinyNoise(&ps->sRng, ppcOut[c], K);
    }
}

// Resets the detection before the mixer it steers. An error from the detection returns at once and
// leaves the mixer as it was. The signal selections are not reset here.
int TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcReset(tSp* ps)
{
    if (ps->psStatedet != nullptr)
    {
        const int iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetReset(ps->psStatedet);
        if (iResult != 0)
            return iResult;
    }
    if (ps->psMixer != nullptr)
        return TovixAlgCoreSpeechenhIccPhonesigenhMixerReset(ps->psMixer);
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcFree(tSp* ps)
{
    if (ps == nullptr)
        return 0;
    // The first non-zero result is kept and ends the chain of sub-module frees. The detection was
    // given the mixer pointer at Init and is freed after it, so its free must not touch the mixer.
    int iResult = TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(ps->psMixer);
    if (iResult == 0)
        iResult = TovixAlgCoreCommonSigselFree(ps->psSigselSignal);
    if (iResult == 0)
        iResult = TovixAlgCoreCommonSigselFree(ps->psSigselNoise);
    if (iResult == 0)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetFree(ps->psStatedet);
    ps->psMixer = nullptr;
    ps->psSigselSignal = nullptr;
    ps->psSigselNoise = nullptr;
    ps->psStatedet = nullptr;
    // The module itself is destroyed whatever the sub-modules returned, so ps is not to be used
    // after this call. An earlier error takes precedence over the one from here.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
