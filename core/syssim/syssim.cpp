#include "core/syssim/syssim.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSyssim tSs;

const char kFileName[] = "syssim.ini";

// Bounds of the sizes read from the file: larger values are refused with the
// reader's warning (the field keeps its default).
const double kMaxChannels = 128;
const double kMaxFrame = 16384;
const double kMaxRate = 1.0e6;

// Defaults of the sizes and counts follow the core's values; init sets them
// before reading.  Read in this order.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSs, bActive, "SysSimulationActive").byDefault(0).written("SysSimulation Active"),
    TOVIX_PARAM(tSs, iFrameshiftMedical, "FrameshiftMedical").range(1, kMaxFrame).shape(),
    TOVIX_PARAM(tSs, iFrameshiftSonar, "FrameshiftSonar").range(1, kMaxFrame).shape(),
    // Checked by the sub-frame rule (its own warning).
    TOVIX_PARAM(tSs, iFrameshiftSonarSimulation, "FrameshiftSonarSimulation")
        .range(1, kMaxFrame)
        .ownerChecks()
        .shape()
        .written("Frameshift Sonar Simulation"),
    TOVIX_PARAM(tSs, iFftOrderSonarSimulation, "FFT-orderSonarSimulation")
        .range(1, 2 * kMaxFrame)
        .written("FFT-order Sonar Simulation"),
    TOVIX_PARAM(tSs, fSampleRateMedical, "SampleRateMedical").range(1, kMaxRate).unit("Hz"),
    TOVIX_PARAM(tSs, fSampleRateSonar, "SampleRateSonar").range(1, kMaxRate).unit("Hz"),
    TOVIX_PARAM(tSs, bLocalSourceEnabled, "LocalSourceEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bLocalSourceEqEnabled, "LocalSourceEqEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSigselStdAuxLspInEnabled, "SigselStdAuxLspInEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSigselExtLspInEnabled, "SigselExtLspInEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSigselMicOutEnabled, "SigselMicOutEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSigselHpOutEnabled, "SigselHpOutEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSimMicEnabled, "SimMicEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSimHpEnabled, "SimHpEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bTimerEnabled, "TimerEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSigselMedInEnabled, "SigselMedInEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSigselMedOutEnabled, "SigselMedOutEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSrcMedicalEnabled, "SrcMedicalEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSimMedicalEnabled, "SimMedicalEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSigselHydInEnabled, "SigselHydInEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSigselProjOutEnabled, "SigselProjOutEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSrcSonarEnabled, "SrcSonarEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSonarPassthroughEnabled, "SonarPassthroughEnabled").byDefault(0),
    TOVIX_PARAM(tSs, bSimSonarEnabled, "SimSonarEnabled").byDefault(0),
    TOVIX_PARAM(tSs, iNumLocalSource, "NumLocalSource").range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tSs, iNumMicInternal, "NumMicInternal").range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tSs, iNumLspInternal, "NumLspInternal").range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tSs, iNumHpInternal, "NumHpInternal").range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tSs, iNumMedInInternal, "NumMedInInternal").range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tSs, iNumMedOutInternal, "NumMedOutInternal").range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tSs, iNumHydInternal, "NumHydInternal").range(0, kMaxChannels).shape(),
    TOVIX_PARAM(tSs, iNumProjInternal, "NumProjInternal").range(0, kMaxChannels).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("System simulation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Allocated whether or not the groups they serve are enabled.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSs, ppfLspInternal, TovixAlgCoreAtLeastOne(ps->iNumLspInternal), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSs, ppfLspInInternal, TovixAlgCoreAtLeastOne(ps->iNumLspInternal), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSs, ppfLocalSource, TovixAlgCoreAtLeastOne(ps->iNumLocalSource), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSs, ppfMicInternal, TovixAlgCoreAtLeastOne(ps->iNumMicInternal), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSs, ppfHpInternal, TovixAlgCoreAtLeastOne(ps->iNumHpInternal), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSs, ppfMedOutToSrc, TovixAlgCoreAtLeastOne(ps->iNumMedOutInternal), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSs, ppfMedOutToSim, TovixAlgCoreAtLeastOne(ps->iNumMedOutInternal), ps->iFrameshiftMedical),
    TOVIX_MODULE_ARRAY(tSs, ppfMedInToSrc, TovixAlgCoreAtLeastOne(ps->iNumMedInInternal), ps->iFrameshiftMedical),
    TOVIX_MODULE_ARRAY(tSs, ppfMedInToSel, TovixAlgCoreAtLeastOne(ps->iNumMedInInternal), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSs, ppfProjOutToSrc, TovixAlgCoreAtLeastOne(ps->iNumProjInternal), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSs, ppfProjOutToSim, TovixAlgCoreAtLeastOne(ps->iNumProjInternal), ps->iFrameshiftSonar),
    TOVIX_MODULE_ARRAY(tSs, ppfProjOutToSimFrameshiftSonarSysSim, TovixAlgCoreAtLeastOne(ps->iNumProjInternal),
                       ps->iFrameshiftSonarSimulation),
    TOVIX_MODULE_ARRAY(tSs, ppfHydInToSrcFrameshiftSonarSysSim, TovixAlgCoreAtLeastOne(ps->iNumHydInternal),
                       ps->iFrameshiftSonarSimulation),
    TOVIX_MODULE_ARRAY(tSs, ppfHydInToSrc, TovixAlgCoreAtLeastOne(ps->iNumHydInternal), ps->iFrameshiftSonar),
    TOVIX_MODULE_ARRAY(tSs, ppfHydInToSel, TovixAlgCoreAtLeastOne(ps->iNumHydInternal), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSs, "Syssim", "System simulation module", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

int atLeastZero(int n)
{
    return n > 0 ? n : 0;
}

template <typename T>
bool runs(const T* psChild)
{
    return psChild != nullptr && TovixAlgCoreFieldLoad(&psChild->bActive);
}

// Clears the flags when the condition holds and says why.
void rule(bool bCondition, const char* pcText, T_BOOL* pbFlag, T_BOOL* pbFlag2 = nullptr)
{
    if (!bCondition)
        return;
    *pbFlag = 0;
    if (pbFlag2 != nullptr)
        *pbFlag2 = 0;
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
}

void consistencyRules(tSs* ps)
{
    rule((ps->bSigselStdAuxLspInEnabled || ps->bSigselExtLspInEnabled) && ps->iNumLspInternal == 0,
         "Acoustic system simulation: No internal loudspeaker channels, disabling signal selections.",
         &ps->bSigselStdAuxLspInEnabled, &ps->bSigselExtLspInEnabled);
    rule(ps->bSigselExtLspInEnabled && ps->iNumExtLspIn == 0,
         "Acoustic system simulation: No external loudspeaker input, disabling signal selection.",
         &ps->bSigselExtLspInEnabled);
    rule(ps->bSigselStdAuxLspInEnabled && ps->iNumStdLspOut == 0 && ps->iNumAuxLspOut == 0,
         "Acoustic system simulation: No std/aux loudspeaker input, disabling signal selection.",
         &ps->bSigselStdAuxLspInEnabled);
    rule(ps->bSigselMicOutEnabled && ps->iNumMicInternal == 0,
         "Acoustic system simulation: No internal microphone channels!", &ps->bSigselMicOutEnabled);
    rule(ps->bSimMicEnabled && ps->iNumMicInternal == 0, "Acoustic system simulation: No microphone output channels!",
         &ps->bSimMicEnabled);
    rule(ps->bSigselHpOutEnabled && ps->iNumHeadphoneOut == 0,
         "Acoustic system simulation: No headphone output channels!", &ps->bSigselHpOutEnabled);
    rule(ps->bSimHpEnabled && ps->iNumHpInternal == 0, "Acoustic system simulation: No internal headphone channels!",
         &ps->bSimHpEnabled);
    rule(ps->bLocalSourceEnabled && ps->iNumLocalSource == 0, "Acoustic system simulation: No local sources!",
         &ps->bLocalSourceEnabled, &ps->bLocalSourceEqEnabled);
    rule(ps->bLocalSourceEqEnabled && !ps->bLocalSourceEnabled, "Acoustic system simulation: No local sources!",
         &ps->bLocalSourceEqEnabled);
    rule(ps->bSigselMedOutEnabled && ps->iNumMedOut == 0,
         "Medical system simulation: No medical output channels, disabling signal selection.",
         &ps->bSigselMedOutEnabled);
    rule(ps->bSigselMedOutEnabled && ps->iNumMedOutInternal == 0,
         "Medical system simulation: No internal medical output channels, disabling signal selection.",
         &ps->bSigselMedOutEnabled);
    rule(ps->bSigselMedInEnabled && ps->iNumMedIn == 0,
         "Medical system simulation: No medical input channels, disabling signal selection.",
         &ps->bSigselMedInEnabled);
    rule(ps->bSigselMedInEnabled && ps->iNumMedInInternal == 0,
         "Medical system simulation: No internal medical input channels, disabling signal selection.",
         &ps->bSigselMedInEnabled);
    rule(ps->bSrcMedicalEnabled && ps->iNumMedInInternal == 0,
         "Medical system simulation: No internal medical input channels, disabling sample rate conversion.",
         &ps->bSrcMedicalEnabled);
    rule(ps->bSimMedicalEnabled && ps->iNumMedInInternal == 0,
         "Medical system simulation: No internal medical input channels, disabling medical system simulation.",
         &ps->bSimMedicalEnabled);
    rule(ps->bSonarPassthroughEnabled && (ps->bSrcSonarEnabled || ps->bSimSonarEnabled),
         "Sonar system simulation: Passthrough and Sys. Sim. or SRC are enabled, disabling passthrough.",
         &ps->bSonarPassthroughEnabled);
    rule(ps->bSigselProjOutEnabled && ps->iNumProjOut == 0 && ps->iNumExtLspIn == 0,
         "Sonar system simulation: No projector output or external actuator input channels, disabling signal "
         "selection.",
         &ps->bSigselProjOutEnabled);
    rule(ps->bSigselProjOutEnabled && ps->iNumProjInternal == 0,
         "Sonar system simulation: No internal projector output channels, disabling signal selection.",
         &ps->bSigselProjOutEnabled);
    rule(ps->bSigselHydInEnabled && ps->iNumHydIn == 0 && ps->iNumExtMicOut == 0,
         "Sonar system simulation: No hydrophone input or external sensor output channels, disabling signal "
         "selection.",
         &ps->bSigselHydInEnabled);
    rule(ps->bSigselHydInEnabled && ps->iNumHydInternal == 0,
         "Sonar system simulation: No internal hydrophone input channels, disabling signal selection.",
         &ps->bSigselHydInEnabled);
    rule(ps->bSrcSonarEnabled && ps->iNumHydInternal == 0,
         "Sonar system simulation: No internal hydrophone input channels, disabling sample rate conversion.",
         &ps->bSrcSonarEnabled);
    rule(ps->bSimSonarEnabled && ps->iNumHydInternal == 0,
         "Sonar system simulation: No internal hydrophone input channels, disabling sonar system simulation.",
         &ps->bSimSonarEnabled);
    // The sonar path copies nothing without its converter: the simulation
    // would get silence and its output would be dropped.  Said, not changed.
    if (ps->bSimSonarEnabled && !ps->bSrcSonarEnabled)
        TovixAlgCoreMessage("Sonar system simulation: Simulation enabled without sample rate conversion, the "
                            "simulation receives silence and its output is not used.",
                            TOVIX_MESSAGE_WARNING);
}

// Sub-frames of the sonar simulation; a length that does not divide the
// sonar frame (zero and negative ones included) falls back to one call.
void subframeRule(tSs* ps)
{
    if (ps->iFrameshiftSonarSimulation > 0 && ps->iFrameshiftSonar % ps->iFrameshiftSonarSimulation == 0)
    {
        ps->iNumSubframesSonarSimulation = ps->iFrameshiftSonar / ps->iFrameshiftSonarSimulation;
        return;
    }
    ps->iFrameshiftSonarSimulation = ps->iFrameshiftSonar;
    ps->iNumSubframesSonarSimulation = 1;
    TovixAlgCoreMessage("Frameshift for sonar simulation is not a divider of sonar frameshift. Use sonar frameshift "
                        "instaed!",
                        TOVIX_MESSAGE_WARNING);
}

tTovixAlgCoreCommonSigsel* makeSelection(tSs* ps, const tTovixAlgCoreConfig* psList, const char* pcKey,
                                         const char* pcCaller, int iNumIn, const T_INT* piIn, int iNumOut,
                                         const T_INT* piOut)
{
    tTovixAlgCoreCommonSigsel* psSel =
        TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, pcKey, pcCaller, ps->iFrameshift,
                                     ps->fSampleRate, ps->iFrameshift, iNumIn, piIn, iNumOut, piOut);
    return psSel;
}

// Logs the failure, clears the flag; init then returns null.
bool failed(const void* pvChild, T_BOOL* pbFlag, const char* pcText)
{
    if (pvChild != nullptr)
        return false;
    *pbFlag = 0;
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
    return true;
}

int createChildren(tSs* ps, const tTovixAlgCoreConfig* psList)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int F = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    if (ps->bSigselStdAuxLspInEnabled)
    {
        const T_INT piIn[2] = {ps->iNumStdLspOut, ps->iNumAuxLspOut};
        const T_INT piOut[1] = {ps->iNumLspInternal};
        ps->psSigselStdAuxLspIn =
            makeSelection(ps, psList, "psSigselStdAuxLspIn", "Std/aux. loudspeaker input", 2, piIn, 1, piOut);
        if (failed(ps->psSigselStdAuxLspIn, &ps->bSigselStdAuxLspInEnabled,
                   "Acoustic system simulation: Std/aux. loudspeaker input signal selection init failed!"))
            return 1;
    }
    if (ps->bSigselExtLspInEnabled)
    {
        const T_INT piIn[1] = {ps->iNumExtLspIn};
        const T_INT piOut[1] = {ps->iNumLspInternal};
        ps->psSigselExtLspIn = makeSelection(ps, psList, "psSigselExtLspIn", "Ext. loudspeaker input", 1, piIn, 1, piOut);
        if (failed(ps->psSigselExtLspIn, &ps->bSigselExtLspInEnabled,
                   "Acoustic system simulation: Ext. loudspeaker input signal selection init failed!"))
            return 1;
    }
    if (ps->bSigselMicOutEnabled)
    {
        const T_INT piIn[1] = {ps->iNumMicInternal};
        const T_INT piOut[3] = {ps->iNumStdMicIn, ps->iNumAuxMicIn, ps->iNumExtMicOut};
        ps->psSigselMicOut = makeSelection(ps, psList, "SigselMicOut", "Microphone output", 1, piIn, 3, piOut);
        if (failed(ps->psSigselMicOut, &ps->bSigselMicOutEnabled,
                   "Acoustic system simulation: Microphone output signal selection init failed!"))
            return 1;
    }
    if (ps->bSigselHpOutEnabled)
    {
        const T_INT piIn[1] = {ps->iNumHpInternal};
        const T_INT piOut[1] = {ps->iNumHeadphoneOut};
        ps->psSigselHpOut = makeSelection(ps, psList, "SigselHpOut", "Headphone output", 1, piIn, 1, piOut);
        if (failed(ps->psSigselHpOut, &ps->bSigselHpOutEnabled,
                   "Acoustic system simulation: Headphone output signal selection init failed!"))
            return 1;
    }
    if (ps->bSigselMedOutEnabled)
    {
        const T_INT piIn[1] = {ps->iNumMedOut};
        const T_INT piOut[1] = {ps->iNumMedOutInternal};
        ps->psSigselMedOut = makeSelection(ps, psList, "psSigselMedOut", "Medical outputs", 1, piIn, 1, piOut);
        if (failed(ps->psSigselMedOut, &ps->bSigselMedOutEnabled,
                   "Medical system simulation: Medical outputs signal selection init failed!"))
            return 1;
    }
    if (ps->bSigselMedInEnabled)
    {
        const T_INT piIn[1] = {ps->iNumMedInInternal};
        const T_INT piOut[1] = {ps->iNumMedIn};
        ps->psSigselMedIn = makeSelection(ps, psList, "psSigselMedIn", "Medical inputs", 1, piIn, 1, piOut);
        if (failed(ps->psSigselMedIn, &ps->bSigselMedInEnabled,
                   "Medical system simulation: Medical inputs signal selection init failed!"))
            return 1;
    }
    if (ps->bSigselProjOutEnabled)
    {
        ps->bProjOutSelectsHydrophones = ps->bSonarPassthroughEnabled;
        const T_INT piIn[2] = {ps->iNumProjOut, ps->iNumExtLspIn};
        const T_INT piOut[1] = {ps->bProjOutSelectsHydrophones ? ps->iNumHydInternal : ps->iNumProjInternal};
        ps->psSigselProjOut = makeSelection(ps, psList, "psSigselProjOut", "Projector outputs", 2, piIn, 1, piOut);
        if (failed(ps->psSigselProjOut, &ps->bSigselProjOutEnabled,
                   "Sonar system simulation: Projector outputs/ext. actuator inputs signal selection init failed!"))
            return 1;
    }
    if (ps->bSigselHydInEnabled)
    {
        const T_INT piIn[1] = {ps->iNumHydInternal};
        const T_INT piOut[2] = {ps->iNumHydIn, ps->iNumExtMicOut};
        ps->psSigselHydIn = makeSelection(ps, psList, "psSigselHydIn", "Hydrophone inputs", 1, piIn, 2, piOut);
        if (failed(ps->psSigselHydIn, &ps->bSigselHydInEnabled,
                   "Sonar system simulation: Hydrophone inputs/ext. sensor outputs signal selection init failed!"))
            return 1;
    }
    if (ps->bSrcMedicalEnabled)
    {
        ps->psSrcMedical = TovixAlgCoreCommonSamplerateconInit(psMem, psProf, F, ps->iFrameshiftMedical, fs,
                                                               ps->fSampleRateMedical, ps->iNumMedOutInternal,
                                                               ps->iNumMedInInternal, 3);
        if (failed(ps->psSrcMedical, &ps->bSrcMedicalEnabled,
                   "Medical system simulation: Sample rate conversion of medical signals init failed."))
            return 1;
        ps->psSrcMedical->bActiveUp = ps->bSimMedicalEnabled;
        ps->psSrcMedical->bActiveDown = ps->bSimMedicalEnabled;
    }
    if (ps->bSrcSonarEnabled)
    {
        ps->psSrcSonar = TovixAlgCoreCommonSamplerateconInit(psMem, psProf, F, ps->iFrameshiftSonar, fs,
                                                             ps->fSampleRateSonar, ps->iNumProjInternal,
                                                             ps->iNumHydInternal, 3);
        if (failed(ps->psSrcSonar, &ps->bSrcSonarEnabled,
                   "Sonar system simulation: Sample rate conversion of sonar signals init failed."))
            return 1;
        ps->psSrcSonar->bActiveUp = ps->bSimSonarEnabled;
        ps->psSrcSonar->bActiveDown = ps->bSimSonarEnabled;
    }
    if (ps->bSimMedicalEnabled)
    {
        ps->psSimMedical = TovixAlgCoreSyssimMedicalInit(psMem, psProf, "SimMedical", "Medical system simulation",
                                                         ps->iFrameshiftMedical, ps->fSampleRateMedical,
                                                         ps->iNumMedOutInternal, ps->iNumMedInInternal);
        if (failed(ps->psSimMedical, &ps->bSimMedicalEnabled,
                   "Medical system simulation: Simulation of medical signals init failed."))
            return 1;
    }
    if (ps->bSimSonarEnabled)
    {
        ps->psSimSonar = TovixAlgCoreSyssimSonarInit(psMem, psProf, psList, "SonarSim", "Sonar system simulation",
                                                     ps->iFrameshiftSonarSimulation, ps->iFftOrderSonarSimulation,
                                                     ps->fSampleRateSonar, ps->iNumHydInternal, ps->iNumProjInternal);
        if (failed(ps->psSimSonar, &ps->bSimSonarEnabled,
                   "Sonar system simulation: Simulation of sonar signals init failed."))
            return 1;
    }
    if (ps->bLocalSourceEnabled)
    {
        ps->psWavreaderLocSource = TovixAlgCoreCommonWavreaderInit(psMem, psProf, psList, "WavreaderLocSource",
                                                                   "Local source", "", F, fs, ps->iNumLocalSource);
        if (failed(ps->psWavreaderLocSource, &ps->bLocalSourceEnabled,
                   "Acoustic system simulation: Local source wavreader init failed."))
            return 1;
    }
    if (ps->bLocalSourceEqEnabled)
    {
        ps->psEqualizerLocSource = TovixAlgCoreCommonEqualizerFirInit(psMem, psProf, psList, "EqualizerLocSource",
                                                                      "Local source", "", F, fs, ps->iNumLocalSource);
        if (failed(ps->psEqualizerLocSource, &ps->bLocalSourceEqEnabled,
                   "Acoustic system simulation: Local source equalizer init failed."))
            return 1;
    }
    if (ps->bSimMicEnabled)
    {
        ps->psSimMic = TovixAlgCoreSyssimAcousticInit(psMem, psProf, psList, "SimMic", "Microphones", F, fs,
                                                      ps->iNumLspInternal, ps->iNumLocalSource, ps->iNumMicInternal);
        if (failed(ps->psSimMic, &ps->bSimMicEnabled,
                   "Acoustic system simulation: Simulation of microphone signals init failed."))
            return 1;
    }
    if (ps->bSimHpEnabled)
    {
        ps->psSimHp = TovixAlgCoreSyssimAcousticInit(psMem, psProf, psList, "SimHp", "Headphones", F, fs,
                                                     ps->iNumLspInternal, ps->iNumLocalSource, ps->iNumHpInternal);
        if (failed(ps->psSimHp, &ps->bSimHpEnabled,
                   "Acoustic system simulation: Simulation of headphone signals init failed."))
            return 1;
    }
    if (ps->bTimerEnabled)
    {
        ps->psTimer = TovixAlgCoreCommonTimerInit(psMem, psProf, psList, "Timer", "", "", F, fs);
        if (failed(ps->psTimer, &ps->bTimerEnabled, "Acoustic system simulation: Timer init failed."))
            return 1;
    }
    return 0;
}

// Rows [0, iCopied) of the destination take the source rows from iFirst on;
// the rest of the destination rows are silent.
void dealRows(T_FLOAT** ppfSrc, int iFirst, int iAvailable, T_FLOAT** ppfDst, int iRows, int F)
{
    int iCopied = iAvailable - iFirst;
    if (iCopied < 0)
        iCopied = 0;
    if (iCopied > iRows)
        iCopied = iRows;
    for (int r = 0; r < iCopied; ++r)
        TovixPalCopy1DFloat(ppfSrc[iFirst + r], ppfDst[r], F);
    for (int r = iCopied; r < iRows; ++r)
        TovixPalSet1DFloatToZero(ppfDst[r], F);
}

void select1(tTovixAlgCoreCommonSigsel* psSel, tSs* ps, T_FLOAT** ppfIn0, T_FLOAT** ppfIn1, T_FLOAT** ppfOut0,
             T_FLOAT** ppfOut1 = nullptr, T_FLOAT** ppfOut2 = nullptr)
{
    ps->apppfSelIn[0] = ppfIn0;
    ps->apppfSelIn[1] = ppfIn1;
    ps->apppfSelOut[0] = ppfOut0;
    ps->apppfSelOut[1] = ppfOut1;
    ps->apppfSelOut[2] = ppfOut2;
    TovixAlgCoreCommonSigselProcess(psSel, ps->apppfSelIn, ps->apppfSelOut);
}

void processMedical(tSs* ps, T_FLOAT** ppfMedIn, T_FLOAT** ppfMedOut)
{
    const int F = ps->iFrameshift;
    const int FM = ps->iFrameshiftMedical;
    const int iIn = ps->iNumMedInInternal;
    const int iOut = ps->iNumMedOutInternal;
    if (runs(ps->psSigselMedOut))
        select1(ps->psSigselMedOut, ps, ppfMedOut, nullptr, ps->ppfMedOutToSrc);
    else
        dealRows(ppfMedOut, 0, ps->iNumMedOut, ps->ppfMedOutToSrc, iOut, F);

    if (ps->psSrcMedical != nullptr && TovixAlgCoreCommonSamplerateconGetActiveDown(ps->psSrcMedical))
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcMedical, ps->ppfMedOutToSrc, ps->ppfMedOutToSim);
    else if (FM == F)
        TovixPalCopy2DFloat(ps->ppfMedOutToSrc, ps->ppfMedOutToSim, iOut, F);
    else
        TovixPalSet2DFloatToZero(ps->ppfMedOutToSim, iOut, FM);

    if (runs(ps->psSimMedical))
        TovixAlgCoreSyssimMedicalProcess(ps->psSimMedical, ps->ppfMedOutToSim, ps->ppfMedInToSrc);
    else
        TovixPalSet2DFloatToZero(ps->ppfMedInToSrc, iIn, FM);

    if (ps->psSrcMedical != nullptr && TovixAlgCoreFieldLoad(&ps->psSrcMedical->bActiveUp))
        TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcMedical, ps->ppfMedInToSrc, ps->ppfMedInToSel);
    else if (FM == F)
        TovixPalCopy2DFloat(ps->ppfMedInToSrc, ps->ppfMedInToSel, iIn, F);
    else
        TovixPalSet2DFloatToZero(ps->ppfMedInToSel, iIn, F);

    if (runs(ps->psSigselMedIn))
        select1(ps->psSigselMedIn, ps, ps->ppfMedInToSel, nullptr, ppfMedIn);
    else
        dealRows(ps->ppfMedInToSel, 0, iIn, ppfMedIn, ps->iNumMedIn, F);
}

void processSonar(tSs* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfExtMicOut, T_FLOAT** ppfExtLspIn, T_FLOAT** ppfProjOut)
{
    const int F = ps->iFrameshift;
    const int FS = ps->iFrameshiftSonar;
    const int iHyd = ps->iNumHydInternal;
    const int iProj = ps->iNumProjInternal;
    const bool bPassthrough = TovixAlgCoreFieldLoad(&ps->bSonarPassthroughEnabled) != 0;

    if (runs(ps->psSigselProjOut))
    {
        if (!ps->bProjOutSelectsHydrophones)
            select1(ps->psSigselProjOut, ps, ppfProjOut, ppfExtLspIn, ps->ppfProjOutToSrc);
        else if (bPassthrough)
            select1(ps->psSigselProjOut, ps, ppfProjOut, ppfExtLspIn, ps->ppfHydInToSel);
        else
            TovixPalSet2DFloatToZero(ps->ppfHydInToSel, iHyd, F);
    }
    else
    {
        dealRows(ppfProjOut, 0, ps->iNumProjOut, ps->ppfProjOutToSrc, iProj, F);
    }

    const bool bSrcDown = ps->psSrcSonar != nullptr && TovixAlgCoreCommonSamplerateconGetActiveDown(ps->psSrcSonar);
    if (bSrcDown)
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcSonar, ps->ppfProjOutToSrc, ps->ppfProjOutToSim);
    else
        TovixPalSet2DFloatToZero(ps->ppfProjOutToSim, iProj, FS);

    if (runs(ps->psSimSonar))
    {
        const int K = ps->iNumSubframesSonarSimulation;
        if (K == 1)
        {
            TovixAlgCoreSyssimSonarProcess(ps->psSimSonar, ps->ppfHydInToSrc, ps->ppfProjOutToSim);
        }
        else
        {
            const int L = ps->iFrameshiftSonarSimulation;
            for (int k = 0; k < K; ++k)
            {
                for (int r = 0; r < iProj; ++r)
                    TovixPalCopy1DFloat(ps->ppfProjOutToSim[r] + k * L, ps->ppfProjOutToSimFrameshiftSonarSysSim[r], L);
                TovixAlgCoreSyssimSonarProcess(ps->psSimSonar, ps->ppfHydInToSrcFrameshiftSonarSysSim,
                                               ps->ppfProjOutToSimFrameshiftSonarSysSim);
                for (int r = 0; r < iHyd; ++r)
                    TovixPalCopy1DFloat(ps->ppfHydInToSrcFrameshiftSonarSysSim[r], ps->ppfHydInToSrc[r] + k * L, L);
            }
        }
    }
    else
    {
        TovixPalSet2DFloatToZero(ps->ppfHydInToSrc, iHyd, FS);
    }

    if (ps->psSrcSonar != nullptr && TovixAlgCoreFieldLoad(&ps->psSrcSonar->bActiveUp))
        TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcSonar, ps->ppfHydInToSrc, ps->ppfHydInToSel);
    else if (!bPassthrough)
        TovixPalSet2DFloatToZero(ps->ppfHydInToSel, iHyd, F);

    if (runs(ps->psSigselHydIn))
        select1(ps->psSigselHydIn, ps, ps->ppfHydInToSel, nullptr, ppfHydIn, ppfExtMicOut);
    else
        dealRows(ps->ppfHydInToSel, 0, iHyd, ppfHydIn, ps->iNumHydIn, F);
}

template <typename T>
void resetChild(int& iResult, T* psChild, int (*pfReset)(T*))
{
    if (iResult == 0 && psChild != nullptr)
        iResult = pfReset(psChild);
}

int resetSelection(tTovixAlgCoreCommonSigsel*)
{
    return 0;
}

template <typename T>
void freeChild(int& iResult, T*& psChild, int (*pfFree)(T*))
{
    TovixAlgCoreModuleFreeChild(&iResult, &psChild, pfFree);
}

tSs* failInit(tSs* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreSyssimFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimGetType()
{
    return &kType;
}

tTovixAlgCoreSyssim* TovixAlgCoreSyssimInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdLspOut,
                                            T_INT iNumAuxLspOut, T_INT iNumExtLspIn, T_INT iNumMedIn, T_INT iNumHydIn,
                                            T_INT iNumStdMicIn, T_INT iNumAuxMicIn, T_INT iNumExtMicOut,
                                            T_INT iNumHeadphoneOut, T_INT iNumMedOut, T_INT iNumProjOut)
{
    if (iFrameshift < 1)
        return nullptr;
    tSs* ps = TovixAlgCoreModuleCreate<tSs>(&kType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iFrameshiftMedical = iFrameshift;
    ps->iFrameshiftSonar = iFrameshift;
    ps->iFrameshiftSonarSimulation = iFrameshift;
    ps->iFftOrderSonarSimulation = 2 * iFrameshift;
    ps->fSampleRateMedical = fSampleRate;
    ps->fSampleRateSonar = fSampleRate;
    ps->iNumStdLspOut = atLeastZero(iNumStdLspOut);
    ps->iNumAuxLspOut = atLeastZero(iNumAuxLspOut);
    ps->iNumExtLspIn = atLeastZero(iNumExtLspIn);
    ps->iNumMedIn = atLeastZero(iNumMedIn);
    ps->iNumHydIn = atLeastZero(iNumHydIn);
    ps->iNumStdMicIn = atLeastZero(iNumStdMicIn);
    ps->iNumAuxMicIn = atLeastZero(iNumAuxMicIn);
    ps->iNumExtMicOut = atLeastZero(iNumExtMicOut);
    ps->iNumHeadphoneOut = atLeastZero(iNumHeadphoneOut);
    ps->iNumMedOut = atLeastZero(iNumMedOut);
    ps->iNumProjOut = atLeastZero(iNumProjOut);
    ps->iNumLocalSource = 1;
    ps->iNumMicInternal = ps->iNumStdMicIn + ps->iNumAuxMicIn;
    ps->iNumLspInternal = ps->iNumStdLspOut + ps->iNumAuxLspOut;
    ps->iNumHpInternal = ps->iNumHeadphoneOut;
    ps->iNumMedInInternal = ps->iNumMedIn;
    ps->iNumMedOutInternal = ps->iNumMedOut;
    ps->iNumHydInternal = ps->iNumHydIn + ps->iNumExtMicOut;
    ps->iNumProjInternal = ps->iNumExtLspIn + ps->iNumProjOut;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    consistencyRules(ps);
    subframeRule(ps);
    if (createChildren(ps, psList) != 0)
        return failInit(ps, psList);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList);
    TovixAlgCoreConfigFree(psList);
    return ps;
}

void TovixAlgCoreSyssimProcess(tTovixAlgCoreSyssim* ps, T_FLOAT** ppfLspPrev, T_FLOAT** ppfAuxLspPrev,
                               T_FLOAT** ppfExtLspIn, T_FLOAT** ppfMedIn, T_FLOAT** ppfHydIn, T_FLOAT** ppfSimMic,
                               T_FLOAT** ppfSimAuxMic, T_FLOAT** ppfExtMicOut, T_FLOAT** ppfHeadphoneOut,
                               T_FLOAT** ppfMedOut, T_FLOAT** ppfProjOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;

    if (runs(ps->psTimer))
        TovixAlgCoreCommonTimerProcess(ps->psTimer);

    // Loudspeakers.
    if (runs(ps->psSigselStdAuxLspIn))
        select1(ps->psSigselStdAuxLspIn, ps, ppfLspPrev, ppfAuxLspPrev, ps->ppfLspInternal);
    else
        TovixPalSet2DFloatToZero(ps->ppfLspInternal, ps->iNumLspInternal, F);
    if (runs(ps->psSigselExtLspIn))
    {
        select1(ps->psSigselExtLspIn, ps, ppfExtLspIn, nullptr, ps->ppfLspInInternal);
        TovixPalAdd2DFloatTo2DFloat(ps->ppfLspInInternal, ps->ppfLspInternal, ps->iNumLspInternal, F);
    }

    // Local sources.
    if (runs(ps->psWavreaderLocSource))
        TovixAlgCoreCommonWavreaderProcess(ps->psWavreaderLocSource, ps->ppfLocalSource);
    else
        TovixPalSet2DFloatToZero(ps->ppfLocalSource, ps->iNumLocalSource, F);
    if (runs(ps->psEqualizerLocSource))
        TovixAlgCoreCommonEqualizerFirProcess(ps->psEqualizerLocSource, ps->ppfLocalSource, ps->ppfLocalSource);

    // Acoustic simulations.
    if (runs(ps->psSimMic))
        TovixAlgCoreSyssimAcousticProcess(ps->psSimMic, ps->ppfLspInternal, ps->ppfLocalSource, ps->ppfMicInternal);
    else
        TovixPalSet2DFloatToZero(ps->ppfMicInternal, ps->iNumMicInternal, F);
    if (runs(ps->psSimHp))
        TovixAlgCoreSyssimAcousticProcess(ps->psSimHp, ps->ppfLspInternal, ps->ppfLocalSource, ps->ppfHpInternal);
    else
        TovixPalSet2DFloatToZero(ps->ppfHpInternal, ps->iNumHpInternal, F);

    // Microphone outputs: selected, or dealt out in order to the standard,
    // auxiliary and external rows.
    if (runs(ps->psSigselMicOut))
    {
        select1(ps->psSigselMicOut, ps, ps->ppfMicInternal, nullptr, ppfSimMic, ppfSimAuxMic, ppfExtMicOut);
    }
    else
    {
        const int M = ps->iNumMicInternal;
        dealRows(ps->ppfMicInternal, 0, M, ppfSimMic, ps->iNumStdMicIn, F);
        dealRows(ps->ppfMicInternal, ps->iNumStdMicIn, M, ppfSimAuxMic, ps->iNumAuxMicIn, F);
        dealRows(ps->ppfMicInternal, ps->iNumStdMicIn + ps->iNumAuxMicIn, M, ppfExtMicOut, ps->iNumExtMicOut, F);
    }

    if (runs(ps->psSigselHpOut))
        select1(ps->psSigselHpOut, ps, ps->ppfHpInternal, nullptr, ppfHeadphoneOut);
    else
        dealRows(ps->ppfHpInternal, 0, ps->iNumHpInternal, ppfHeadphoneOut, ps->iNumHeadphoneOut, F);

    processMedical(ps, ppfMedIn, ppfMedOut);
    processSonar(ps, ppfHydIn, ppfExtMicOut, ppfExtLspIn, ppfProjOut);
}

int TovixAlgCoreSyssimReset(tTovixAlgCoreSyssim* ps)
{
    const int F = ps->iFrameshift;
    TovixPalSet2DFloatToZero(ps->ppfLspInternal, ps->iNumLspInternal, F);
    TovixPalSet2DFloatToZero(ps->ppfLspInInternal, ps->iNumLspInternal, F);
    TovixPalSet2DFloatToZero(ps->ppfLocalSource, ps->iNumLocalSource, F);
    TovixPalSet2DFloatToZero(ps->ppfMicInternal, ps->iNumMicInternal, F);
    TovixPalSet2DFloatToZero(ps->ppfHpInternal, ps->iNumHpInternal, F);
    TovixPalSet2DFloatToZero(ps->ppfMedOutToSrc, ps->iNumMedOutInternal, F);
    TovixPalSet2DFloatToZero(ps->ppfMedOutToSim, ps->iNumMedOutInternal, ps->iFrameshiftMedical);
    TovixPalSet2DFloatToZero(ps->ppfMedInToSrc, ps->iNumMedInInternal, ps->iFrameshiftMedical);
    TovixPalSet2DFloatToZero(ps->ppfMedInToSel, ps->iNumMedInInternal, F);
    TovixPalSet2DFloatToZero(ps->ppfProjOutToSrc, ps->iNumProjInternal, F);
    TovixPalSet2DFloatToZero(ps->ppfProjOutToSim, ps->iNumProjInternal, ps->iFrameshiftSonar);
    TovixPalSet2DFloatToZero(ps->ppfProjOutToSimFrameshiftSonarSysSim, ps->iNumProjInternal,
                             ps->iFrameshiftSonarSimulation);
    TovixPalSet2DFloatToZero(ps->ppfHydInToSrcFrameshiftSonarSysSim, ps->iNumHydInternal,
                             ps->iFrameshiftSonarSimulation);
    TovixPalSet2DFloatToZero(ps->ppfHydInToSrc, ps->iNumHydInternal, ps->iFrameshiftSonar);
    TovixPalSet2DFloatToZero(ps->ppfHydInToSel, ps->iNumHydInternal, F);

    int r = 0;
    resetChild(r, ps->psSigselStdAuxLspIn, resetSelection);
    resetChild(r, ps->psSigselExtLspIn, resetSelection);
    resetChild(r, ps->psSigselMicOut, resetSelection);
    resetChild(r, ps->psSigselHpOut, resetSelection);
    resetChild(r, ps->psSigselMedOut, resetSelection);
    resetChild(r, ps->psSigselMedIn, resetSelection);
    resetChild(r, ps->psSigselProjOut, resetSelection);
    resetChild(r, ps->psSigselHydIn, resetSelection);
    resetChild(r, ps->psSrcMedical, TovixAlgCoreCommonSamplerateconReset);
    resetChild(r, ps->psSrcSonar, TovixAlgCoreCommonSamplerateconReset);
    resetChild(r, ps->psWavreaderLocSource, TovixAlgCoreCommonWavreaderReset);
    resetChild(r, ps->psEqualizerLocSource, TovixAlgCoreCommonEqualizerFirReset);
    resetChild(r, ps->psSimMic, TovixAlgCoreSyssimAcousticReset);
    resetChild(r, ps->psSimHp, TovixAlgCoreSyssimAcousticReset);
    resetChild(r, ps->psSimMedical, TovixAlgCoreSyssimMedicalReset);
    resetChild(r, ps->psSimSonar, TovixAlgCoreSyssimSonarReset);
    resetChild(r, ps->psTimer, TovixAlgCoreCommonTimerReset);
    return r;
}

int TovixAlgCoreSyssimFree(tTovixAlgCoreSyssim* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int r = 0;
    freeChild(r, ps->psWavreaderLocSource, TovixAlgCoreCommonWavreaderFree);
    freeChild(r, ps->psEqualizerLocSource, TovixAlgCoreCommonEqualizerFirFree);
    freeChild(r, ps->psSigselStdAuxLspIn, TovixAlgCoreCommonSigselFree);
    freeChild(r, ps->psSigselExtLspIn, TovixAlgCoreCommonSigselFree);
    freeChild(r, ps->psSigselMicOut, TovixAlgCoreCommonSigselFree);
    freeChild(r, ps->psSigselHpOut, TovixAlgCoreCommonSigselFree);
    freeChild(r, ps->psSigselMedOut, TovixAlgCoreCommonSigselFree);
    freeChild(r, ps->psSigselMedIn, TovixAlgCoreCommonSigselFree);
    freeChild(r, ps->psSigselProjOut, TovixAlgCoreCommonSigselFree);
    freeChild(r, ps->psSigselHydIn, TovixAlgCoreCommonSigselFree);
    freeChild(r, ps->psTimer, TovixAlgCoreCommonTimerFree);
    freeChild(r, ps->psSrcMedical, TovixAlgCoreCommonSamplerateconFree);
    freeChild(r, ps->psSrcSonar, TovixAlgCoreCommonSamplerateconFree);
    freeChild(r, ps->psSimMic, TovixAlgCoreSyssimAcousticFree);
    freeChild(r, ps->psSimHp, TovixAlgCoreSyssimAcousticFree);
    freeChild(r, ps->psSimMedical, TovixAlgCoreSyssimMedicalFree);
    // The sonar simulation's result is not looked at.
    if (r == 0 && ps->psSimSonar != nullptr)
    {
        TovixAlgCoreSyssimSonarFree(ps->psSimSonar);
        ps->psSimSonar = nullptr;
    }
    if (r != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return r;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
