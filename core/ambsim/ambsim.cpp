/*
 * Runs the ambiance simulation: each frame takes the auxiliary microphones and the current
 * scenario's files through a chain of optional stages and ends in the loudspeaker signals. Init
 * reads the settings, then the scenarios, then builds the stages, then the buffers, because each
 * step sizes the next. From there the control state moves from ready for preparation through
 * preparation, where a calibration may run, to ready for running and running. Control calls and
 * frames may come from different threads and meet in two flags: bHold asks frames to turn back,
 * bProcessing tells that one is in progress. Whoever changes what a frame uses raises bHold first
 * and then waits for bProcessing to fall.
 */
#include "core/ambsim/ambsim.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsim tAmbsim;
typedef tTovixAlgCoreAmbsimScenario tScen;

const char kAmbsimFileName[] = "ambsim.ini";

// FFT lengths the filterbanks take: a multiple of the frame shift from two
// to 32 frame shifts, at most this many samples.
const int kMaxFftSize = 16384;

// The family keys, in the order the file is read.  The FFT length, the
// scenario count and the loudspeaker count are checked after reading
// (their limits depend on the frame shift and the core's counts).
const tTovixAlgCoreParam kFamilyKeys[] = {
    TOVIX_PARAM(tAmbsim, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tAmbsim, iFftSize, "FftOrder").written("Fft Order").ownerChecks().shape(),
    TOVIX_PARAM(tAmbsim, iNumVsources, "iNumVsources").byDefault(0).range(0, TOVIX_AMBSIM_MAX_VSOURCES).clamp().shape(),
    TOVIX_PARAM(tAmbsim, iRestartCalib, "iRestartCalib").byDefault(0),
    TOVIX_PARAM(tAmbsim, iProceedProcessing, "iProceedProcessing").byDefault(0),
    TOVIX_PARAM(tAmbsim, bStartOnStartup, "bStartOnStartup").byDefault(0),
    TOVIX_PARAM(tAmbsim, bPreprocEnabled, "bPreprocEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bAmbsigEnabled, "bAmbsigEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bSignalGenerationEnabled, "bSignalGenerationEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bSigsplitEnabled, "bSigsplitEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bCalibrationEnabled, "bCalibrationEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bVsourcesEnabled, "bVsourcesEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bRenderingEnabled, "bRenderingEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bPostprocEnabled, "bPostprocEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bLombardspkEnabled, "bLombardspkEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, bVideoPlayerEnabled, "bVideoPlayerEnabled").byDefault(0),
    TOVIX_PARAM(tAmbsim, iNumScenarios, "iNumScenarios").byDefault(1).range(1, TOVIX_AMBSIM_MAX_SCENARIOS)
        .ownerChecks().shape(),
    TOVIX_PARAM(tAmbsim, iNumAuxLspOut, "iNumAuxLspOut").ownerChecks().shape(),
    TOVIX_PARAM(tAmbsim, iNumAuxSubOut, "iNumAuxSubOut").byDefault(0).range(0, 2).ownerChecks().shape(),
};
const tTovixAlgCoreParamTable kFamilyTable = TOVIX_PARAM_TABLE("Ambiance simulation settings", kFamilyKeys);

// One scenario file's keys (prefix "Ambsim" + "Scenario" + index).
const tTovixAlgCoreParam kScenarioKeys[] = {
    TOVIX_PARAM(tScen, pcName, "Name"),
    TOVIX_PARAM(tScen, acLspCommonPath, "WavreaderLspCommonPath").written("WavreaderLsp CommonPath"),
    TOVIX_PARAM_TEXTS(tScen, ppcLspSignalFileName, "WavreaderLspFileName%d", ps->iNumLsp, TOVIX_AMBSIM_NAME_SIZE)
        .written("WavreaderLsp FileName %2d"),
    TOVIX_PARAM(tScen, acRefCommonPath, "WavreaderRefCommonPath").written("WavreaderRef CommonPath"),
    TOVIX_PARAM_TEXTS(tScen, ppcRefSignalFileName, "WavreaderRefFileName%d", ps->iNumRef, TOVIX_AMBSIM_NAME_SIZE)
        .written("WavreaderRef FileName %2d"),
    TOVIX_PARAM(tScen, pcVideoFileName, "VidplayVidfile").written("Vidplay Vidfile"),
};
const tTovixAlgCoreParamTable kScenarioTable = TOVIX_PARAM_TABLE("Ambiance simulation scenario", kScenarioKeys);

const tTovixAlgCoreParamTable* const kTables[] = {&kFamilyTable, &kScenarioTable};

// Written for the file's reader only: the core's frame shift, and a
// scenario's video section (the video always plays from its start).
const tTovixAlgCoreParam kFamilyShown[] = {
    TOVIX_PARAM(tAmbsim, iFrameshift, "Frameshift").comment(" % to change the frameshift, go to Algcore parameter ini"),
};
// The two tables of written values stay out of kTables and are handed out by their own getters,
// because reading a file must not set these values.
const tTovixAlgCoreParamTable kFamilyShownTable = TOVIX_PARAM_TABLE("Ambiance simulation, written only", kFamilyShown);
const tTovixAlgCoreParam kScenarioShown[] = {
    TOVIX_PARAM(tScen, iPosAinSeconds, "iPosAinSeconds"),
    TOVIX_PARAM(tScen, iPosBinSeconds, "iPosBinSeconds"),
};
const tTovixAlgCoreParamTable kScenarioShownTable =
    TOVIX_PARAM_TABLE("Ambiance simulation scenario, written only", kScenarioShown);

// psScen first (before the stages), the signal buffers last.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tAmbsim, psScen, ps->iNumScenarios),
    TOVIX_MODULE_ARRAY(tAmbsim, ppcAmbsigLsp, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbsim, ppcAuxMicIn, TovixAlgCoreAtLeastOne(ps->iNumAuxMicIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbsim, ppcAmbsigReference, TovixAlgCoreAtLeastOne(ps->iNumAuxMicIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbsim, ppcSiggenSignals, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbsim, ppcCalibrated, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbsim, ppcVsources, TovixAlgCoreAtLeastOne(ps->iNumVsources), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbsim, ppcRendered, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbsim, ppcSplitted, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbsim, ppfAuxLspOutLombardspk, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAmbsim, psVsourcesPos, TovixAlgCoreAtLeastOne(ps->iNumVsources)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAmbsim, "Ambsim", "Ambiance simulation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The row counts come from the record's own iNumLsp and iNumRef, so both must be filled in before
// the record's arrays are allocated. A count of 0 still gives one row.
const tTovixAlgCoreModuleArray kScenArrays[] = {
    TOVIX_MODULE_ARRAY(tScen, ppcLspSignalFileName, TovixAlgCoreAtLeastOne(ps->iNumLsp), TOVIX_AMBSIM_NAME_SIZE),
    TOVIX_MODULE_ARRAY(tScen, ppcRefSignalFileName, TovixAlgCoreAtLeastOne(ps->iNumRef), TOVIX_AMBSIM_NAME_SIZE),
};
const tTovixAlgCoreRecordType kScenType = TOVIX_RECORD_TYPE(tScen, "psScen", kScenArrays);

// The module whose frame the calling thread is inside (inline jobs without
// a pool run there): a wait for that frame's end would never return.
thread_local const tAmbsim* t_psInFrame = nullptr;

bool enabled(T_BOOL bEnabled, const void* pvModule, const T_BOOL* pbActive)
{
    // The order of the tests matters: callers pass a null pbActive when the module does not exist,
    // so the pointer to the module has to be tested before the flag is loaded.
    return bEnabled && pvModule != nullptr && TovixAlgCoreFieldLoad(pbActive) != 0;
}

// Waits until no frame of this module is in progress (bHold is set).
void waitForFrameEnd(const tAmbsim* ps)
{
    if (t_psInFrame == ps)
        return;
    // The loop ends because a frame clears bProcessing on both of its ways out. A frame that
    // starts during the wait sees bHold and turns back after writing silence, so it raises the
    // flag only for a short time.
    while (TovixAlgCoreFlagLoad(&ps->bProcessing) != 0)
        std::this_thread::yield();
}

void callStateCallback(tAmbsim* ps, int iState)
{
    // The function is loaded before its data, the reverse of the order in which SetStateCallback
    // stores them. A thread that sees a newly registered function therefore also sees the data
    // stored for it.
    TovixAlgCoreAmbsimStateCallback pf = __atomic_load_n(&ps->pfStateCallback, __ATOMIC_ACQUIRE);
    if (pf != nullptr)
        pf(__atomic_load_n(&ps->pvStateCallbackData, __ATOMIC_ACQUIRE), iState);
}

void setState(tAmbsim* ps, int iState)
{
    // Only the state word changes here. Callers add the state callback and the GUI refresh
    // themselves where a change has to be announced.
    TovixAlgCoreFlagStore(&ps->iControlState, iState);
}

void refreshGui(const tAmbsim* ps)
{
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
}

// Puts the common path in front of every relative, non-empty name.  A name
// that would not fit is left empty, with a warning naming it.
void applyCommonPath(char* pcCommon, char** ppcNames, int iCount, int iIndex)
{
    const size_t n = std::strlen(pcCommon);
    // A separator is added when the path has none, provided that it and the terminator still fit.
    // Example: "snd" becomes "snd/", while "snd/" and an empty path stay as they are. The change
    // is made in the record's own text.
    if (n > 0 && pcCommon[n - 1] != '/' && pcCommon[n - 1] != '\\' && n + 1 < TOVIX_AMBSIM_NAME_SIZE)
    {
        pcCommon[n] = '/';
        pcCommon[n + 1] = '\0';
    }
    for (int i = 0; i < iCount; ++i)
    {
        char* pcName = ppcNames[i];
        // An empty name means a channel without a file. Joining would turn it into the bare
        // directory path, so it has to stay empty.
        if (pcName[0] == '\0' || TovixAlgCoreIsAbsolutePath(pcName))
            continue;
        char acJoined[TOVIX_AMBSIM_NAME_SIZE];
        // snprintf returns the length the full text would need, so a value of
        // TOVIX_AMBSIM_NAME_SIZE or more means it was cut. Example: "snd/" and "a.wav" give 9, and
        // 10 bytes are copied back with the terminator. The detour through acJoined is needed
        // because pcName is both a source and the target.
        const int iLen = std::snprintf(acJoined, sizeof(acJoined), "%s%s", pcCommon, pcName);
        if (iLen < 0 || iLen >= TOVIX_AMBSIM_NAME_SIZE)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "scenario_%d.ini: the path of \"%s\" is longer than %d characters; the channel stays "
                                 "without a file.",
                                 iIndex, pcName, TOVIX_AMBSIM_NAME_SIZE - 1);
            pcName[0] = '\0';
            continue;
        }
        std::memcpy(pcName, acJoined, size_t(iLen) + 1);
    }
}

void readFamilyKeys(tAmbsim* ps, const tTovixAlgCoreConfig* psList, const char* pcPrefix)
{
    // The read below overwrites iNumAuxLspOut with the file's value, so the core's count is kept
    // here as the upper limit for step 3.
    const T_INT iCoreLsp = ps->iNumAuxLspOut;
    const T_INT F = ps->iFrameshift;
    TovixAlgCoreParamTableRead(&kFamilyTable, ps, pcPrefix, psList, F, ps->fSampleRate);

    // Sizes the stages and buffers are made with.
    const T_INT N = ps->iFftSize;
    // Example with a frame shift of 64: lengths from 128 to 2048 in steps of 64 pass. 300 lies in
    // the range but is no multiple of 64, so 256 is used instead.
    if (N < 2 * F || N > 32 * F || N % F != 0 || N > kMaxFftSize)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: FftOrder = %d does not suit the filterbanks (a multiple of the frame shift %d from "
                             "%d to %d, at most %d), using %d.",
                             kAmbsimFileName, int(N), int(F), int(2 * F), int(32 * F), kMaxFftSize, int(4 * F));
        // Four frame shifts always fit below kMaxFftSize, since Init refuses a frame shift above a
        // quarter of it.
        ps->iFftSize = 4 * F;
    }
    // Bins from 0 up to and including half the sample rate: a length of 256 gives 129. It is
    // computed after the check because the spectral buffers are sized from it.
    ps->iNumBins = ps->iFftSize / 2 + 1;
    // At least one scenario must exist, because makeStages reads the record of the current
    // scenario, which is number 0 during Init.
    if (ps->iNumScenarios < 1)
        ps->iNumScenarios = 1;
    if (ps->iNumScenarios > TOVIX_AMBSIM_MAX_SCENARIOS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: iNumScenarios = %d is above %d, using %d.", kAmbsimFileName,
                             int(ps->iNumScenarios), int(TOVIX_AMBSIM_MAX_SCENARIOS), int(TOVIX_AMBSIM_MAX_SCENARIOS));
        ps->iNumScenarios = TOVIX_AMBSIM_MAX_SCENARIOS;
    }

    // 1. and 2.: what the ambiance signals and the calibration need.
    if (!ps->bAmbsigEnabled)
    {
        // Clearing the switches here, before any stage is made, keeps these stages from being
        // created. Virtual sources, rendering, Lombard speaker and video player keep their own
        // switches.
        ps->bSignalGenerationEnabled = 0;
        ps->bSigsplitEnabled = 0;
        ps->bCalibrationEnabled = 0;
        ps->bPostprocEnabled = 0;
        ps->bPreprocEnabled = 0;
        TovixAlgCoreMessage("Ambsig module not enabled! All modules turned off.", TOVIX_MESSAGE_ERROR);
    }
    else if (ps->bCalibrationEnabled && (!ps->bPreprocEnabled || !ps->bPostprocEnabled))
    {
        // The calibration needs the microphone spectra of the pre-processing and the output of the
        // post-processing. If either is off, this whole group goes off, while the ambiance signals
        // stay on.
        ps->bSignalGenerationEnabled = 0;
        ps->bSigsplitEnabled = 0;
        ps->bCalibrationEnabled = 0;
        ps->bPostprocEnabled = 0;
        ps->bPreprocEnabled = 0;
        TovixAlgCoreMessage("A required module for the calibration module is not enabled!", TOVIX_MESSAGE_ERROR);
    }
    // 3. No more loudspeakers than the core has, none below 0.
    if (ps->iNumAuxLspOut < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: iNumAuxLspOut = %d is below 0, using 0.", kAmbsimFileName,
                             int(ps->iNumAuxLspOut));
        ps->iNumAuxLspOut = 0;
    }
    // The limit comes before the subwoofer rule, which has to work with the final loudspeaker
    // count.
    if (ps->iNumAuxLspOut > iCoreLsp)
        ps->iNumAuxLspOut = iCoreLsp;
    // 4. The subwoofers the loudspeaker count allows (a negative request
    // means none).
    const T_INT L = ps->iNumAuxLspOut;
    // At least one loudspeaker must remain beside the subwoofers. Example: with 2 loudspeakers a
    // request for 2 subwoofers is cut to 1; with 3 or more, 2 are allowed.
    const T_INT iSubLimit = L <= 1 ? 0 : (L == 2 ? 1 : 2);
    if (ps->iNumAuxSubOut < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: iNumAuxSubOut = %d is below 0, using 0.", kAmbsimFileName,
                             int(ps->iNumAuxSubOut));
        ps->iNumAuxSubOut = 0;
    }
    if (ps->iNumAuxSubOut > iSubLimit)
        ps->iNumAuxSubOut = iSubLimit;
    // 5. Subwoofer rows need the signal splitting.
    if (ps->iNumAuxSubOut != 0 && !ps->bSigsplitEnabled)
    {
        // Subwoofers are counted within iNumAuxLspOut, so their rows go as well: 6 outputs with 2
        // subwoofers become 4 outputs with none. The limit above guarantees that at least one
        // output is left. This step has to follow steps 1 and 2, which may have switched the
        // splitting off.
        ps->iNumAuxLspOut -= ps->iNumAuxSubOut;
        ps->iNumAuxSubOut = 0;
        TovixAlgCoreMessage("SignalSplitting is not running! Subwoofers are removed.", TOVIX_MESSAGE_WARNING);
    }
}

void readScenarioKeys(tAmbsim* ps, const tTovixAlgCoreConfig* psList, const char* pcPrefix, int iIndex)
{
    // An index outside the scenario list, or a call before the records exist, changes nothing.
    if (iIndex < 0 || iIndex >= ps->iNumScenarios || ps->psScen == nullptr)
        return;
    tScen* psScen = &ps->psScen[iIndex];
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    // The prefix "Ambsim" and index 2 give "AmbsimScenario2", to which the keys of the scenario
    // table are added.
    std::snprintf(acPrefix, sizeof(acPrefix), "%sScenario%d", pcPrefix != nullptr ? pcPrefix : "", iIndex);
    // Both common paths are emptied first, so that no path left from an earlier read can end up in
    // front of the names read now.
    psScen->acLspCommonPath[0] = '\0';
    psScen->acRefCommonPath[0] = '\0';
    TovixAlgCoreParamTableRead(&kScenarioTable, psScen, acPrefix, psList, ps->iFrameshift, ps->fSampleRate);
    // Joined only after the whole table is read, when the common path and all names are known.
    // From here on the lists hold complete paths, or empty texts for channels without a file.
    applyCommonPath(psScen->acLspCommonPath, psScen->ppcLspSignalFileName, psScen->iNumLsp, iIndex);
    applyCommonPath(psScen->acRefCommonPath, psScen->ppcRefSignalFileName, psScen->iNumRef, iIndex);
}

// Scenario records and their file lists; false on the first failure.
bool makeScenarios(tAmbsim* ps)
{
    // The records are allocated by name ahead of the other arrays, because the stages made next
    // already take their file names from them.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "psScen") != 0)
        return false;
    for (int i = 0; i < ps->iNumScenarios; ++i)
    {
        tScen* psScen = &ps->psScen[i];
        // These are the final counts, after readFamilyKeys has applied its limits, so the file
        // lists match the channels of the ambiance signal players.
        psScen->iNumLsp = ps->iNumAuxLspOut;
        psScen->iNumRef = ps->iNumAuxMicIn;
        if (TovixAlgCoreRecordAllocArrays(&kScenType, psScen, ps->psMemManagement) != 0)
            return false;
    }
    return true;
}

void freeScenarios(tAmbsim* ps)
{
    if (ps->psScen == nullptr)
        return;
    // The lists inside the records go first; once psScen is freed there is no way left to reach
    // them.
    for (int i = ps->iNumScenarios - 1; i >= 0; --i)
        TovixAlgCoreRecordFreeArrays(&kScenType, &ps->psScen[i], ps->psMemManagement);
    TovixAlgCoreModuleFreeArray(&kType, ps, "psScen");
}

void readScenarioFiles(tAmbsim* ps)
{
    for (int i = 0; i < ps->iNumScenarios; ++i)
    {
        // This name stands when the scenario's file is missing or names nothing.
        std::snprintf(ps->psScen[i].pcName, TOVIX_AMBSIM_NAME_SIZE, "scenario_%d", i);
        char acFile[64];
        std::snprintf(acFile, sizeof(acFile), "scenario_%d.ini", i);
        tTovixAlgCoreConfig* psScenList = TovixAlgCoreConfigLoad(acFile);
        // A missing scenario file is no failure: the record stays in the list, so the indices of
        // the other scenarios do not shift.
        if (psScenList == nullptr)
            continue;
        TovixAlgCoreAmbsimReadParameters(ps, psScenList, "Ambsim", 1, i);
        TovixAlgCoreConfigFree(psScenList);
    }
}

// Creates the enabled stages in their order; false after the first failure
// (its enable byte cleared, its message logged).
bool makeStages(tAmbsim* ps, const tTovixAlgCoreConfig* psList)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const T_INT F = ps->iFrameshift, N = ps->iFftSize, M = ps->iNumAuxMicIn, L = ps->iNumAuxLspOut;
    const T_FLOAT fs = ps->fSampleRate;
    // The scenario records must exist and their files must have been read by now, since the
    // ambiance signals and the video player take their file names from this record.
    const tScen* psCur = &ps->psScen[TovixAlgCoreFieldLoad(&ps->iCurrentScenario)];
    // The switch is cleared along with the message, so that the failed stage counts as disabled
    // from then on.
    auto fail = [](T_BOOL* pbEnabled, const char* pcText) {
        *pbEnabled = 0;
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
        return false;
    };
    if (ps->bPreprocEnabled)
    {
        ps->psPreproc = TovixAlgCoreAmbsimPreprocInit(psMem, psProf, F, fs, N, M);
        if (ps->psPreproc == nullptr)
            return fail(&ps->bPreprocEnabled, "Preprocessing init failed!");
    }
    if (ps->bAmbsigEnabled)
    {
        ps->psAmbsig = TovixAlgCoreAmbsimAmbsigInit(psMem, psProf, psList, "Ambsig", "Ambiance signals", "Ambsim", F,
                                                    fs, N, L, M);
        if (ps->psAmbsig == nullptr)
            return fail(&ps->bAmbsigEnabled, "Ambiance signals init failed!");
        TovixAlgCoreAmbsimAmbsigSetScenarioFiles(ps->psAmbsig, psCur->ppcLspSignalFileName,
                                                 psCur->ppcRefSignalFileName);
    }
    if (ps->bVsourcesEnabled)
    {
        ps->psVsources = TovixAlgCoreAmbsimVsourcesInit(psMem, psProf, F, fs, N, ps->iNumVsources);
        if (ps->psVsources == nullptr)
            return fail(&ps->bVsourcesEnabled, "Virtual sources init failed!");
        // The stage has the last word on its number of sources. The rendering below and the source
        // buffers allocated after the stages use this value, so the virtual sources have to be
        // made before both.
        ps->iNumVsources = ps->psVsources->iNumVsources;
    }
    if (ps->bSignalGenerationEnabled)
    {
        ps->psSiggen = TovixAlgCoreAmbsimSiggenInit(psMem, psProf, psList, "Siggen", "Signal analysis and generation",
                                                    "Ambsim", F, fs, N, L, M);
        if (ps->psSiggen == nullptr)
            return fail(&ps->bSignalGenerationEnabled, "Signal generation init failed!");
    }
    if (ps->bSigsplitEnabled)
    {
        ps->psSigsplit = TovixAlgCoreAmbsimSigsplitInit(psMem, psProf, psList, "Sigsplit", "Signal splitting",
                                                        "Ambsim", F, fs, N, L, ps->iNumAuxSubOut);
        if (ps->psSigsplit == nullptr)
            return fail(&ps->bSigsplitEnabled, "Signal splitting init failed!");
    }
    if (ps->bVideoPlayerEnabled)
    {
        // The video player is given the ambiance signals, so it is made after them. It gets null
        // there when they are disabled.
        ps->psVidplay = TovixAlgCoreAmbsimVidplayInit(psMem, psProf, psList, ps->psAmbsig, "Vidplay", "Video player",
                                                      "Ambsim", F, fs, psCur->pcVideoFileName, psCur->iPosAinSeconds,
                                                      psCur->iPosBinSeconds);
        if (ps->psVidplay == nullptr)
            return fail(&ps->bVideoPlayerEnabled, "Video player init failed!");
    }
    if (ps->bCalibrationEnabled)
    {
        // Made after the video player, whose pointer it is given. This is also why freeStages must
        // free it before the video player.
        ps->psCalib = TovixAlgCoreAmbsimCalibInit(psMem, psProf, psList, ps->psVidplay, "Calib", "Calibration",
                                                  "Ambsim", F, fs, N, M, M, L, ps->iNumAuxSubOut);
        if (ps->psCalib == nullptr)
            return fail(&ps->bCalibrationEnabled, "Convolution of ambiance signals init failed!");
        // The module itself is the callback's data; TovixAlgCoreAmbsimOnCalibrationDone casts it
        // back.
        TovixAlgCoreAmbsimCalibSetCallback(ps->psCalib, &TovixAlgCoreAmbsimOnCalibrationDone, ps);
    }
    if (ps->bRenderingEnabled)
    {
        ps->psRendering = TovixAlgCoreAmbsimSpatialInit(psMem, psProf, F, fs, N, ps->iNumVsources, L);
        if (ps->psRendering == nullptr)
            return fail(&ps->bRenderingEnabled, "Rendering init failed!");
    }
    if (ps->bPostprocEnabled)
    {
        ps->psPostproc = TovixAlgCoreAmbsimPostprocInit(psMem, psProf, F, fs, N, L);
        if (ps->psPostproc == nullptr)
            return fail(&ps->bPostprocEnabled, "Postprocessing init failed!");
    }
    if (ps->bLombardspkEnabled)
    {
        ps->psLombardspk = TovixAlgCoreAmbsimLombardspkInit(psMem, psProf, F, fs, M, L);
        if (ps->psLombardspk == nullptr)
            return fail(&ps->bLombardspkEnabled, "Lombard speaker init failed!");
    }
    return true;
}

// Frees the stages that exist in the order ambiance signals, calibration,
// post-processing, pre-processing, rendering, signal generation, signal
// splitting, virtual sources, Lombard speaker, video player (the video
// player last: the calibration holds it).  The first error.
int freeStages(tAmbsim* ps)
{
    // Each pointer is cleared only after its free has succeeded. The first error returns at once,
    // with the failed stage and those after it still in place, and TovixAlgCoreAmbsimFree then
    // abandons the module.
    int iError = TovixAlgCoreAmbsimAmbsigFree(ps->psAmbsig);
    if (iError != 0)
        return iError;
    ps->psAmbsig = nullptr;
    // The video player is freed last and would otherwise keep a pointer to the ambiance signals
    // just freed.
    if (ps->psVidplay != nullptr)
        ps->psVidplay->psAmbsig = nullptr;
    if ((iError = TovixAlgCoreAmbsimCalibFree(ps->psCalib)) != 0)
        return iError;
    ps->psCalib = nullptr;
    if ((iError = TovixAlgCoreAmbsimPostprocFree(ps->psPostproc)) != 0)
        return iError;
    ps->psPostproc = nullptr;
    if ((iError = TovixAlgCoreAmbsimPreprocFree(ps->psPreproc)) != 0)
        return iError;
    ps->psPreproc = nullptr;
    if (ps->psRendering != nullptr && (iError = TovixAlgCoreAmbsimSpatialFree(ps->psRendering)) != 0)
        return iError;
    ps->psRendering = nullptr;
    if ((iError = TovixAlgCoreAmbsimSiggenFree(ps->psSiggen)) != 0)
        return iError;
    ps->psSiggen = nullptr;
    if (ps->psSigsplit != nullptr && (iError = TovixAlgCoreAmbsimSigsplitFree(ps->psSigsplit)) != 0)
        return iError;
    ps->psSigsplit = nullptr;
    if ((iError = TovixAlgCoreAmbsimVsourcesFree(ps->psVsources)) != 0)
        return iError;
    ps->psVsources = nullptr;
    if (ps->psLombardspk != nullptr && (iError = TovixAlgCoreAmbsimLombardspkFree(ps->psLombardspk)) != 0)
        return iError;
    ps->psLombardspk = nullptr;
    if ((iError = TovixAlgCoreAmbsimVidplayFree(ps->psVidplay)) != 0)
        return iError;
    ps->psVidplay = nullptr;
    return 0;
}

tAmbsim* failInit(tAmbsim* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    // The state is set before the free, since ps must not be used after it. Free copes with a
    // module built only in part, so one exit serves all failures of Init.
    setState(ps, TOVIX_AMBSIM_STATE_DONE);
    TovixAlgCoreAmbsimFree(ps);
    return nullptr;
}

// The rest of the calibration's completion, once no frame runs.
void finishCalibration(tAmbsim* ps)
{
    // bHold is still set at this point, so the scene stays silent until a Run lifts it. The state
    // is stored before the callback, so a callback that reads it finds the new value.
    setState(ps, TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
    callStateCallback(ps, TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
    refreshGui(ps);
    // A scene started with the processing runs once it is calibrated.
    if (TovixAlgCoreFieldLoad(&ps->bStartOnStartup))
        TovixAlgCoreAmbsimRun(ps);
}

// Holds the processing and waits for the frame in progress.
void holdAndWait(tAmbsim* ps)
{
    // The flag has to be stored before bProcessing is looked at. The other way round, a frame
    // could start between the two steps, miss the hold and still be running when the caller
    // changes the stages.
    TovixAlgCoreFlagStore(&ps->bHold, 1);
    waitForFrameEnd(ps);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimGetFamilyTable()
{
    return &kFamilyTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimGetScenarioTable()
{
    return &kScenarioTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimGetFamilyShownTable()
{
    return &kFamilyShownTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimGetScenarioShownTable()
{
    return &kScenarioShownTable;
}

int TovixAlgCoreAmbsimReadParameters(tTovixAlgCoreAmbsim* ps, const tTovixAlgCoreConfig* psList,
                                     const char* pcPrefix, int iMode, int iIndex)
{
    // Without a file the values set earlier stay in force and the checks are skipped. Init
    // therefore sets a consistent set beforehand: the default FFT length, its bin count and the
    // core's channel counts.
    if (psList == nullptr)
        return 0;
    // Mode 0 reads the family keys, mode 1 the keys of scenario iIndex; other modes do nothing.
    // The index has no meaning in mode 0.
    if (iMode == 0)
        readFamilyKeys(ps, psList, pcPrefix);
    else if (iMode == 1)
        readScenarioKeys(ps, psList, pcPrefix, iIndex);
    return 0;
}

tTovixAlgCoreAmbsim* TovixAlgCoreAmbsimInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAuxMicIn,
                                            T_INT iNumAuxLspOut)
{
    TovixAlgCoreMessage("Initialization of the Ambiance simulation module...", TOVIX_MESSAGE_DEBUG);
    // With the frame shift at or below 16384 / 4 = 4096, the default FFT length of four frame
    // shifts stays within the limit. The negated comparison also refuses a sample rate that is not
    // a number.
    if (iFrameshift < 1 || iFrameshift > kMaxFftSize / 4 || !(fSampleRate > 0.0f) || iNumAuxMicIn < 0 ||
        iNumAuxLspOut < 0)
        return nullptr;
    tAmbsim* ps = TovixAlgCoreModuleCreate<tAmbsim>(&kType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kFamilyTable, ps, iFrameshift, fSampleRate);
    // Held from the start; the hold is lifted later by Prepare or Run.
    TovixAlgCoreFlagStore(&ps->bHold, 1);
    TovixAlgCoreFlagStore(&ps->bProcessing, 0);
    setState(ps, TOVIX_AMBSIM_STATE_REINIT);
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    // These values come after the table's defaults, which would otherwise overwrite them, and
    // before the file is read. The two channel counts are the core's; the file can lower the
    // loudspeaker count but not raise it.
    ps->iFftSize = 4 * iFrameshift;
    ps->iNumBins = ps->iFftSize / 2 + 1;
    ps->iNumAuxMicIn = iNumAuxMicIn;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    ps->iCurrentScenario = 0;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kAmbsimFileName);
    TovixAlgCoreAmbsimReadParameters(ps, psList, "Ambsim", 0, 0);
    if (!makeScenarios(ps))
        return failInit(ps, psList);
    readScenarioFiles(ps);
    // The check comes before the stages are made, so that no virtual source stage is created for
    // zero sources.
    if (ps->iNumVsources <= 0 && ps->bVsourcesEnabled)
    {
        ps->bVsourcesEnabled = 0;
        TovixAlgCoreMessage("No virtual sources specified, module disabled.", TOVIX_MESSAGE_WARNING);
    }
    if (!makeStages(ps, psList))
        return failInit(ps, psList);
    // Allocated last, because readFamilyKeys and the virtual source stage may still change the
    // counts; the rows then match what the stages were made with.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // If the array before it exists and this one does not, psVsourcesPos is the one that
        // failed. An earlier failure is not blamed on it.
        if (ps->psVsourcesPos == nullptr && ps->ppfAuxLspOutLombardspk != nullptr)
            TovixAlgCoreMessage("psVsourcesPos memory allocation failed!", TOVIX_MESSAGE_ERROR);
        return failInit(ps, psList);
    }
    const tTovixAlgCoreSalDim* psNoDims = nullptr;
    TovixAlgCoreSalAddSignal(&ps->fSampleRate, ps->psMemManagement, "fSampleRate", "Sample rate", fSampleRate,
                             iFrameshift, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                             TOVIX_SAL_DOMAIN_TIME, 0, psNoDims);
    TovixAlgCoreConfigFree(psList);
    setState(ps, TOVIX_AMBSIM_STATE_READY_FOR_PREP);
    return ps;
}

void TovixAlgCoreAmbsimProcess(tTovixAlgCoreAmbsim* ps, T_FLOAT** ppfAuxMic, T_FLOAT** ppfOut)
{
    const int F = ps->iFrameshift, B = ps->iNumBins;
    const int L = ps->iNumAuxLspOut, M = ps->iNumAuxMicIn, V = ps->iNumVsources;
    // bProcessing before bHold (both sequentially consistent): a pausing
    // thread that has stored bHold and then sees bProcessing 0 knows that
    // this frame will see its bHold.
    TovixAlgCoreFlagStore(&ps->bProcessing, 1);
    // Every row is written every frame: where no stage writes it, the
    // loudspeakers get silence, not the previous frame again.
    for (int l = 0; l < L; ++l)
        TovixPalSet1DFloatToZero(ppfOut[l], F);
    // The output rows are already silent here, so a held frame still leaves defined samples.
    // bProcessing must be cleared on this way out too, or a thread in waitForFrameEnd would wait
    // forever.
    if (TovixAlgCoreFlagLoad(&ps->bHold) != 0)
    {
        TovixAlgCoreFlagStore(&ps->bProcessing, 0);
        return;
    }
    // Marks this thread as being inside the frame, so that a calibration completion called inline
    // can tell and does not wait for its own frame.
    t_psInFrame = ps;
    TovixAlgCoreProfilerStart(ps->psProfiler);

    if (enabled(ps->bPreprocEnabled, ps->psPreproc, ps->psPreproc ? &ps->psPreproc->bActive : nullptr))
        TovixAlgCoreAmbsimPreprocProcess(ps->psPreproc, ppfAuxMic, ps->ppcAuxMicIn);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcAuxMicIn, M, B);

    if (enabled(ps->bAmbsigEnabled, ps->psAmbsig, ps->psAmbsig ? &ps->psAmbsig->bActive : nullptr))
        TovixAlgCoreAmbsimAmbsigProcess(ps->psAmbsig, ps->ppcAmbsigLsp, ps->ppcAmbsigReference);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcAmbsigLsp, L, B);

    // Without signal generation the file signals pass unchanged under the next buffer's name, so
    // the calibration has one input to read in either case.
    if (enabled(ps->bSignalGenerationEnabled, ps->psSiggen, ps->psSiggen ? &ps->psSiggen->bActive : nullptr))
        TovixAlgCoreAmbsimSiggenProcess(ps->psSiggen, ps->ppcAmbsigLsp, ps->ppcAmbsigReference, ps->ppcSiggenSignals);
    else
        for (int l = 0; l < L; ++l)
            TovixPalCopy1DComplex(ps->ppcAmbsigLsp[l], ps->ppcSiggenSignals[l], B);

    // The calibration gets the reference, what the microphones picked up and the loudspeaker
    // signals. Without it the loudspeaker signals pass through unchanged.
    if (enabled(ps->bCalibrationEnabled, ps->psCalib, ps->psCalib ? &ps->psCalib->bActive : nullptr))
        TovixAlgCoreAmbsimCalibProcess(ps->psCalib, ps->ppcAmbsigReference, ps->ppcAuxMicIn, ps->ppcSiggenSignals,
                                       ps->ppcCalibrated);
    else
        for (int l = 0; l < L; ++l)
            TovixPalCopy1DComplex(ps->ppcSiggenSignals[l], ps->ppcCalibrated[l], B);

    // The stage delivers the sources' positions along with their spectra, and the rendering below
    // uses both, so the two calls must keep this order.
    if (enabled(ps->bVsourcesEnabled, ps->psVsources, ps->psVsources ? &ps->psVsources->bActive : nullptr))
        TovixAlgCoreAmbsimVsourcesProcess(ps->psVsources, ps->ppcVsources, ps->psVsourcesPos);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcVsources, V, B);

    if (enabled(ps->bRenderingEnabled, ps->psRendering, ps->psRendering ? &ps->psRendering->bActive : nullptr))
        TovixAlgCoreAmbsimSpatialProcess(ps->psRendering, ps->ppcVsources, ps->psVsourcesPos, ps->ppcRendered);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcRendered, L, B);

    // The file path and the rendered virtual sources meet here. The sum is kept in ppcRendered,
    // which the splitting or the copy reads next.
    for (int l = 0; l < L; ++l)
        TovixPalAdd1DComplexTo1DComplex(ps->ppcCalibrated[l], ps->ppcRendered[l], B);

    if (enabled(ps->bSigsplitEnabled, ps->psSigsplit, ps->psSigsplit ? &ps->psSigsplit->bActive : nullptr))
        TovixAlgCoreAmbsimSigsplitProcess(ps->psSigsplit, ps->ppcRendered, ps->ppcSplitted);
    else
        for (int l = 0; l < L; ++l)
            TovixPalCopy1DComplex(ps->ppcRendered[l], ps->ppcSplitted[l], B);

    // There is no other branch: with the post-processing off, the rows keep the silence written at
    // the top of the frame.
    if (enabled(ps->bPostprocEnabled, ps->psPostproc, ps->psPostproc ? &ps->psPostproc->bActive : nullptr))
        TovixAlgCoreAmbsimPostprocProcess(ps->psPostproc, ps->ppcSplitted, ppfOut);

    if (enabled(ps->bLombardspkEnabled, ps->psLombardspk,
                ps->psLombardspk ? &ps->psLombardspk->bActiveLombardspk : nullptr))
    {
        // This path works on time signals straight from the microphones and bypasses the spectral
        // chain. It is added after the post-processing because that stage is handed the same
        // output rows.
        TovixAlgCoreAmbsimLombardspkProcess(ps->psLombardspk, ppfAuxMic, ps->ppfAuxLspOutLombardspk);
        for (int l = 0; l < L; ++l)
            TovixPalAdd1DFloatTo1DFloat(ps->ppfAuxLspOutLombardspk[l], ppfOut[l], F);
    }

    if (enabled(ps->bVideoPlayerEnabled, ps->psVidplay, ps->psVidplay ? &ps->psVidplay->bActive : nullptr))
        TovixAlgCoreAmbsimVidplayUpdatePosition(ps->psVidplay);

    TovixAlgCoreProfilerStop(ps->psProfiler);
    // The mark is removed before the frame is declared over, so a later call on this thread that
    // waits for a frame really waits.
    t_psInFrame = nullptr;
    TovixAlgCoreFlagStore(&ps->bProcessing, 0);
    // The calibration finished inside this frame (its completion ran inline):
    // the frame is over, so the rest of the handler runs now.
    if (ps->bCalibDoneAfterFrame)
    {
        // Cleared before the handler is finished, so that the completion is carried out once. The
        // hold raised by the calibration's callback is still up at this point.
        ps->bCalibDoneAfterFrame = 0;
        finishCalibration(ps);
    }
}

int TovixAlgCoreAmbsimReset(tTovixAlgCoreAmbsim* ps)
{
    int iError = 0;
    // Only stages that are enabled and exist are reset. The first error skips the remaining ones,
    // but the state and the hold below are set in any case.
    if (ps->bAmbsigEnabled && ps->psAmbsig != nullptr)
        iError = TovixAlgCoreAmbsimAmbsigReset(ps->psAmbsig);
    if (iError == 0 && ps->bCalibrationEnabled && ps->psCalib != nullptr)
        iError = TovixAlgCoreAmbsimCalibReset(ps->psCalib);
    if (iError == 0 && ps->bSignalGenerationEnabled && ps->psSiggen != nullptr)
        iError = TovixAlgCoreAmbsimSiggenReset(ps->psSiggen);
    if (iError == 0 && ps->bVsourcesEnabled && ps->psVsources != nullptr)
        iError = TovixAlgCoreAmbsimVsourcesReset(ps->psVsources);
    if (iError == 0 && ps->bVideoPlayerEnabled && ps->psVidplay != nullptr)
        iError = TovixAlgCoreAmbsimVidplayReset(ps->psVidplay);
    if (iError == 0 && ps->bLombardspkEnabled && ps->psLombardspk != nullptr)
        iError = TovixAlgCoreAmbsimLombardspkReset(ps->psLombardspk);
    setState(ps, TOVIX_AMBSIM_STATE_READY_FOR_PREP);
    TovixAlgCoreFlagStore(&ps->bHold, 1);
    refreshGui(ps);
    // bStartOnStartup: the scene is prepared (and calibrated, when the
    // calibration runs) and run at every processing start, as the control
    // tab's Preparation and Run buttons do, so that it plays without a
    // person at the tab.  No frame runs during a reset.
    if (iError == 0 && TovixAlgCoreFieldLoad(&ps->bStartOnStartup))
    {
        TovixAlgCoreAmbsimPrepare(ps);
        // Without a calibration, Prepare reaches ready for running at once and the scene starts
        // here. With one still to run, the state stays at preparation, and finishCalibration
        // starts the scene later under the same setting.
        if (TovixAlgCoreFlagLoad(&ps->iControlState) == TOVIX_AMBSIM_STATE_READY_FOR_RUNNING)
            TovixAlgCoreAmbsimRun(ps);
    }
    return iError;
}

int TovixAlgCoreAmbsimFree(tTovixAlgCoreAmbsim* ps)
{
    if (ps == nullptr)
        return 0;
    // The stages go before the scenarios they were set up from. After an error the scenarios are
    // left alone too, and the module is abandoned rather than destroyed, because some stages still
    // exist.
    const int iError = freeStages(ps);
    if (iError != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iError;
    }
    freeScenarios(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

void TovixAlgCoreAmbsimPrepare(tTovixAlgCoreAmbsim* ps)
{
    setState(ps, TOVIX_AMBSIM_STATE_PREPARATION);
    // Nothing has to be measured, so the scene is ready at once. The hold is lifted here already,
    // so frames produce sound before Run sets the state to running.
    if (!ps->bCalibrationEnabled || ps->psCalib == nullptr)
    {
        TovixAlgCoreFlagStore(&ps->bHold, 0);
        if (ps->psVidplay != nullptr)
            TovixAlgCoreAmbsimVidplayStartPause(ps->psVidplay);
        setState(ps, TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
        callStateCallback(ps, TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
        refreshGui(ps);
        return;
    }
    // The state is loaded once, so all branches judge the same value even if the calibration moves
    // on meanwhile.
    const int iCalibState = TovixAlgCoreFlagLoad(&ps->psCalib->iCalibState);
    const int iRestart = TovixAlgCoreFieldLoad(&ps->iRestartCalib);
    if (iCalibState == TOVIX_CALIB_STATE_TO_RUN)
    {
        // The calibration does its work inside the frames, so lifting the hold is what starts it.
        // The control state remains at preparation until its completion arrives.
        TovixAlgCoreFlagStore(&ps->bHold, 0);
        refreshGui(ps);
    }
    else if (iCalibState == TOVIX_CALIB_STATE_DONE && iRestart == 1)
    {
        // A finished calibration is kept when iRestartCalib is 1. The hold is not touched here;
        // Run lifts it.
        setState(ps, TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
        callStateCallback(ps, TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
        refreshGui(ps);
    }
    else if (iCalibState == TOVIX_CALIB_STATE_DONE && iRestart != 0)
    {
        // Other values than 0 and 1, for example 2, only refresh the display; state and hold stay
        // as they are.
        refreshGui(ps);
    }
    else
    {
        // The calibration is reset while no frame runs it (a Prepare may
        // come while the scene is running).
        holdAndWait(ps);
        // Reached when iRestartCalib is 0 after a finished calibration, or when the calibration is
        // in some other state. Lifting the hold afterwards lets the frames calibrate from the
        // beginning.
        TovixAlgCoreAmbsimCalibReset(ps->psCalib);
        TovixAlgCoreFlagStore(&ps->bHold, 0);
        refreshGui(ps);
    }
}

void TovixAlgCoreAmbsimOnCalibrationDone(void* pvAmbsim, int iArgument)
{
    (void)iArgument;
    tAmbsim* ps = static_cast<tAmbsim*>(pvAmbsim);
    // Raised first on both paths, so frames after the current one are silent until the scene is
    // run.
    TovixAlgCoreFlagStore(&ps->bHold, 1);
    if (t_psInFrame == ps)
    {
        // Inline, inside the frame that the wait would wait for: the frame
        // finishes the handler once it has ended.
        ps->bCalibDoneAfterFrame = 1;
        return;
    }
    // Called from another thread, so the frame in progress can be waited for. The state change and
    // callback then happen with no frame running.
    waitForFrameEnd(ps);
    finishCalibration(ps);
}

void TovixAlgCoreAmbsimRun(tTovixAlgCoreAmbsim* ps)
{
    // The state is stored before the hold is lifted, so it already reads running when the first
    // released frame starts. Neither state nor calibration is checked; that is up to the caller.
    setState(ps, TOVIX_AMBSIM_STATE_RUNNING);
    TovixAlgCoreFlagStore(&ps->bHold, 0);
    refreshGui(ps);
}

int TovixAlgCoreAmbsimPauseAndReinit(tTovixAlgCoreAmbsim* ps, int iIndex)
{
    TovixAlgCoreMessage("Pausing ambiance simulation...", TOVIX_MESSAGE_DEBUG);
    // Hold, then wait, as in holdAndWait: the file hand-over below replaces what the players are
    // reading, which must not happen during a frame.
    TovixAlgCoreFlagStore(&ps->bHold, 1);
    setState(ps, TOVIX_AMBSIM_STATE_REINIT);
    waitForFrameEnd(ps);
    TovixAlgCoreMessage("Re-initializing ambiance simulation...", TOVIX_MESSAGE_DEBUG);
    // On a wrong index the module stays paused: the hold is up, the state remains at
    // re-initialization and the callback is not called. The scenario chosen before stays the
    // current one.
    if (iIndex < 0 || iIndex >= ps->iNumScenarios)
    {
        TovixAlgCoreMessage("Ambiance simulation re-initialization: Scenario does not exist", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    TovixAlgCoreFieldStore(&ps->iCurrentScenario, iIndex);
    char acFile[64];
    std::snprintf(acFile, sizeof(acFile), "scenario_%d.ini", iIndex);
    // Loading the file only shows that it exists. The names handed over below come from the
    // scenario's record, and the loaded list is freed without being read.
    tTovixAlgCoreConfig* psScenList = TovixAlgCoreConfigLoad(acFile);
    if (psScenList != nullptr)
    {
        const tScen* psScen = &ps->psScen[iIndex];
        if (ps->psAmbsig != nullptr && ps->bAmbsigEnabled)
            TovixAlgCoreAmbsimAmbsigSetScenarioFiles(ps->psAmbsig, psScen->ppcLspSignalFileName,
                                                     psScen->ppcRefSignalFileName);
        if (ps->psVidplay != nullptr && ps->bVideoPlayerEnabled)
            TovixAlgCoreAmbsimVidplaySwitchVideo(ps->psVidplay, psScen->pcVideoFileName);
        TovixAlgCoreMessage("Ambiance simulation re-initializing done.", TOVIX_MESSAGE_DEBUG);
        TovixAlgCoreConfigFree(psScenList);
    }
    else
    {
        // A missing file is logged but not returned as an error. The stages keep the files they
        // had, and the reset below still runs.
        TovixAlgCoreMessage("Ambiance simulation re-initialization: Scenario not found", TOVIX_MESSAGE_ERROR);
    }
    const int iResult = TovixAlgCoreAmbsimReset(ps);
    // The state is loaded after the reset instead of assumed. It is normally ready for
    // preparation, but with bStartOnStartup the reset may already have gone on to running.
    callStateCallback(ps, TovixAlgCoreFlagLoad(&ps->iControlState));
    return iResult;
}

int TovixAlgCoreAmbsimLoadScenario(tTovixAlgCoreAmbsim* ps, int iIndex)
{
    const int iResult = TovixAlgCoreAmbsimPauseAndReinit(ps, iIndex);
    // After an error nothing is prepared, so the hold set during the pause is not lifted from
    // here.
    if (iResult != 0)
        return iResult;
    TovixAlgCoreAmbsimPrepare(ps);
    return 0;
}

void TovixAlgCoreAmbsimSetCurrentScenario(tTovixAlgCoreAmbsim* ps, int iIndex)
{
    // Stores the index as given, without a range check, and hands no files to the stages;
    // TovixAlgCoreAmbsimPauseAndReinit does both.
    TovixAlgCoreFieldStore(&ps->iCurrentScenario, iIndex);
}

void TovixAlgCoreAmbsimSetStateCallback(tTovixAlgCoreAmbsim* ps, TovixAlgCoreAmbsimStateCallback pfCallback,
                                        void* pvData)
{
    // The data goes first: a thread that already sees the new function must not call it with the
    // data of no or an earlier registration.
    __atomic_store_n(&ps->pvStateCallbackData, pvData, __ATOMIC_RELEASE);
    __atomic_store_n(&ps->pfStateCallback, pfCallback, __ATOMIC_RELEASE);
}

void TovixAlgCoreAmbsimStartFadeOut(tTovixAlgCoreAmbsim* ps)
{
    // The request is taken by the ambiance signals at the top of their next frame. While the hold
    // is up they do not run, so it waits until frames are processed again.
    if (ps->bAmbsigEnabled && ps->psAmbsig != nullptr)
        TovixAlgCoreAmbsimAmbsigStartFadeOut(ps->psAmbsig);
}

T_INT TovixAlgCoreAmbsimGetFadeOutFrames(const tTovixAlgCoreAmbsim* ps)
{
    // 0 also stands for disabled ambiance signals, so a caller that waits this many frames does
    // not wait at all.
    if (!ps->bAmbsigEnabled || ps->psAmbsig == nullptr)
        return 0;
    return TovixAlgCoreAmbsimAmbsigGetFadeOutFrames(ps->psAmbsig);
}

void TovixAlgCoreAmbsimPrepareJob(void* pvAmbsim, int iArgument)
{
    (void)iArgument;
    // The four job functions fit the calls above to one signature of a pointer and an integer.
    // This one has no use for the integer.
    TovixAlgCoreAmbsimPrepare(static_cast<tAmbsim*>(pvAmbsim));
}

void TovixAlgCoreAmbsimRunJob(void* pvAmbsim, int iArgument)
{
    (void)iArgument;
    TovixAlgCoreAmbsimRun(static_cast<tAmbsim*>(pvAmbsim));
}

void TovixAlgCoreAmbsimPauseAndReinitJob(void* pvAmbsim, int iIndex)
{
    // A job has no return value, so the result is dropped. For an existing scenario the state
    // callback inside the call still reports where the module ended up.
    TovixAlgCoreAmbsimPauseAndReinit(static_cast<tAmbsim*>(pvAmbsim), iIndex);
}

void TovixAlgCoreAmbsimLoadScenarioJob(void* pvAmbsim, int iIndex)
{
    TovixAlgCoreAmbsimLoadScenario(static_cast<tAmbsim*>(pvAmbsim), iIndex);
}
