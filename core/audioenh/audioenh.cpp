/*
 * Routes audio, microphone and generated signals to the standard loudspeakers, frame by frame. The
 * generator runs first, the selection then builds the spatial source rows from the three input
 * groups, and either the panning or a plain copy turns those rows into loudspeaker rows, which are
 * copied to the caller last. Init depends on its order: settings, corrected source count, arrays,
 * children, and finally the fixed entries of the selection's pointer tables. Panning is optional
 * and is recognised by its pointer being set.
 */
#include "core/audioenh/audioenh.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAudioenh tAe;

const char kFileName[] = "audioenh.ini";

// The source count is checked by the init itself (at least 1, its own message).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAe, bActive, "AudioEnhancementActive").byDefault(1).written("AudioEnhancement Active"),
    TOVIX_PARAM(tAe, bEnabledSpatialpanning, "bEnabledSpatialpanning").byDefault(0).column(26),
    TOVIX_PARAM(tAe, iNumSpatialSources, "iNumSpatialSources")
        .byDefault(1)
        .range(1, 64)
        .ownerChecks()
        .shape()
        .column(26),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Audio enhancement settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The first two arrays use the source count as it stands, so init must have raised it to at least
// 1 before allocating. The loudspeaker count may be 0, hence the minimum of one row for the third.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAe, ppfSpatialPanningInput, ps->iNumSpatialSources, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAe, ppfSignalgen, ps->iNumSpatialSources, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAe, ppfSpatialpanning, TovixAlgCoreAtLeastOne(ps->iNumStdLspOut), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAe, "Audioenh", "Audio enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Common failure exit of init: it logs the text if there is one, then releases the list and the
// partly built module. Callers must return its null at once and touch neither again.
tAe* failInit(tAe* ps, tTovixAlgCoreConfig* psList, const char* pcText)
{
    if (pcText != nullptr)
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreAudioenhFree(ps);
    return nullptr;
}

int atLeastZero(int n)
{
    // A negative channel count becomes 0, so the loops and copies that use it simply do nothing:
    // -2 gives 0, 6 stays 6.
    return n > 0 ? n : 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAudioenhGetType()
{
    return &kType;
}

tTovixAlgCoreAudioenh* TovixAlgCoreAudioenhInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, T_INT iNumAudioIn, T_INT iNumStdMicIn,
                                                T_INT iNumStdLspOut)
{
    TovixAlgCoreMessage("Initialization of the audio enhancement module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1)
        return nullptr;
    tAe* ps = TovixAlgCoreModuleCreate<tAe>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAudioIn = atLeastZero(iNumAudioIn);
    ps->iNumStdMicIn = atLeastZero(iNumStdMicIn);
    ps->iNumStdLspOut = atLeastZero(iNumStdLspOut);

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    // Defaults come first; in the reverse order they would wipe out the values just read from the
    // file.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    // The count sizes the source rows and the 3-D view divides by it.
    if (ps->iNumSpatialSources < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: iNumSpatialSources = %d is below 1, using 1.", kFileName,
                             int(ps->iNumSpatialSources));
        // Must stay ahead of the allocation and the child inits below, which all take their row
        // counts from this field.
        ps->iNumSpatialSources = 1;
    }
    // This only warns. With 4 sources and 2 loudspeakers all 4 source rows are still allocated and
    // selected; the copy without panning is limited to the smaller count.
    if (ps->iNumSpatialSources > ps->iNumStdLspOut)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: %d spatial sources for %d loudspeakers; without the spatial panning only the first "
                             "%d sources reach the loudspeakers.",
                             kFileName, int(ps->iNumSpatialSources), int(ps->iNumStdLspOut), int(ps->iNumStdLspOut));
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList, nullptr);

    // The order audio, microphone, generator fixes the meaning of the selection's input groups,
    // and the pointer table filled later must use the same indices 0, 1 and 2. With 2 audio
    // channels, 4 microphones and 3 sources, the groups have 2, 4 and 3 rows, and the single
    // output group has 3.
    const T_INT piChannelsIn[3] = {ps->iNumAudioIn, ps->iNumStdMicIn, ps->iNumSpatialSources};
    const T_INT piChannelsOut[1] = {ps->iNumSpatialSources};
    ps->psInputSignalsel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, "Inputsignalsel",
                                                        "Input signal selection", iFrameshift, fSampleRate,
                                                        iFrameshift, 3, piChannelsIn, 1, piChannelsOut);
    if (ps->psInputSignalsel == nullptr)
        return failInit(ps, psList, "Audio enhancement: Input signal selection init failed!");

    // The setting is evaluated here only. Processing and reset look at the pointer instead, so
    // changing the setting later neither creates nor removes the panning.
    if (ps->bEnabledSpatialpanning)
    {
        ps->psSpatialpanning = TovixAlgCoreAudioenhSpatialpanningInit(
            ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, ps->iNumSpatialSources, ps->iNumStdLspOut);
        if (ps->psSpatialpanning == nullptr)
            return failInit(ps, psList,
                            "Initialization of the audio enhancement spatial panning module has not been successful");
        TovixAlgCoreMessage("Initialization of the audio enhancement spatial panning module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }

    // Although named "Spatialpanning", this is the signal generator, and it receives the
    // configuration list; the panning module above gets none. It produces one row per spatial
    // source, matching input group 2.
    ps->psSignalgen = TovixAlgCoreCommonSiggenInit(ps->psMemManagement, ps->psProfiler, psList, "Spatialpanning",
                                                   "Spatial Panning", iFrameshift, fSampleRate,
                                                   ps->iNumSpatialSources);
    if (ps->psSignalgen == nullptr)
        return failInit(ps, psList,
                        "Initialization of the audio enhancement signal generator module has not been successful");
    TovixAlgCoreMessage("Initialization of the audio enhancement signal generator module has been successful",
                        TOVIX_MESSAGE_DEBUG);

    // The last child that takes the list exists by now. The failure exit must not be used after
    // this point, as it would free the list a second time.
    TovixAlgCoreConfigFree(psList);
    // These two entries point to the module's own arrays, which stay in place after init, so
    // setting them once is enough. Input entries 0 and 1 belong to the caller and are set for each
    // frame.
    ps->apppfSelIn[2] = ps->ppfSignalgen;
    ps->apppfSelOut[0] = ps->ppfSpatialPanningInput;
    return ps;
}

void TovixAlgCoreAudioenhProcess(tTovixAlgCoreAudioenh* ps, T_FLOAT** ppfAudioIn, T_FLOAT** ppfMic, T_FLOAT** ppfOut)
{
    // Lives until the function returns, so the whole frame is covered without an explicit stop.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int S = ps->iNumSpatialSources;
    const int L = ps->iNumStdLspOut;

    // Has to run before the selection, which reads these rows as input group 2. Without the
    // clearing, an inactive generator would leave its last frame there to be selected over and
    // over.
    if (TovixAlgCoreFieldLoad(&ps->psSignalgen->bActive))
        TovixAlgCoreCommonSiggenProcess(ps->psSignalgen, nullptr, ps->ppfSignalgen);
    else
        TovixPalSet2DFloatToZero(ps->ppfSignalgen, S, F);

    // Inactive selection: the sources keep their last frame.
    if (TovixAlgCoreFieldLoad(&ps->psInputSignalsel->bActive))
    {
        // Taken anew for each frame, since the caller may pass different buffers every time.
        ps->apppfSelIn[0] = ppfAudioIn;
        ps->apppfSelIn[1] = ppfMic;
        TovixAlgCoreCommonSigselProcess(ps->psInputSignalsel, ps->apppfSelIn, ps->apppfSelOut);
    }

    if (ps->psSpatialpanning != nullptr && TovixAlgCoreFieldLoad(&ps->psSpatialpanning->bActive))
    {
        TovixAlgCoreAudioenhSpatialpanningProcess(ps->psSpatialpanning, ps->ppfSpatialPanningInput,
                                                  ps->ppfSpatialpanning);
    }
    else
    {
        // Without panning the sources pass to the first loudspeakers when the
        // counts agree (no more rows than both have); every other row is
        // silent, so nothing panned earlier is replayed.
        const int iCopied = ps->iNumAudioIn == L ? (S < L ? S : L) : 0;
        // With 2 audio inputs, 2 loudspeakers and 1 source, row 0 is copied and row 1 silenced.
        // With 4 audio inputs and 2 loudspeakers the counts differ, so nothing is copied and both
        // rows are silent.
        for (int l = 0; l < iCopied; ++l)
            TovixPalCopy1DFloat(ps->ppfSpatialPanningInput[l], ps->ppfSpatialpanning[l], F);
        for (int l = iCopied; l < L; ++l)
            TovixPalSet1DFloatToZero(ps->ppfSpatialpanning[l], F);
    }

    // The output is overwritten, not added to. It is written only after the selection has read the
    // inputs of this frame.
    for (int l = 0; l < L; ++l)
        TovixPalCopy1DFloat(ps->ppfSpatialpanning[l], ppfOut[l], F);
}

int TovixAlgCoreAudioenhReset(tTovixAlgCoreAudioenh* ps)
{
    // Needed because an inactive selection keeps the source rows: without clearing them, the last
    // frame from before the reset would go on reaching the loudspeakers.
    TovixPalSet2DFloatToZero(ps->ppfSpatialPanningInput, ps->iNumSpatialSources, ps->iFrameshift);
    if (ps->psSpatialpanning != nullptr)
    {
        const int iResult = TovixAlgCoreAudioenhSpatialpanningReset(ps->psSpatialpanning);
        // An error from the panning ends the reset here, before the generator has been reset.
        if (iResult != 0)
            return iResult;
    }
    return TovixAlgCoreCommonSiggenReset(ps->psSignalgen);
}

int TovixAlgCoreAudioenhFree(tTovixAlgCoreAudioenh* ps)
{
    if (ps == nullptr)
        return 0;
    // The children go in the reverse of their creation order, and an error stops the chain,
    // leaving the later ones with their pointers set.
    int iResult = TovixAlgCoreCommonSiggenFree(ps->psSignalgen);
    ps->psSignalgen = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreAudioenhSpatialpanningFree(ps->psSpatialpanning);
        ps->psSpatialpanning = nullptr;
        if (iResult == 0)
        {
            TovixAlgCoreCommonSigselFree(ps->psInputSignalsel);
            ps->psInputSignalsel = nullptr;
        }
    }
    // The module is destroyed even after a child error, and the child's code takes precedence:
    // child 3 with destroy 0 returns 3, child 0 with destroy 2 returns 2.
    const int iDestroy = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDestroy;
}
