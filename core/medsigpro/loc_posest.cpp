/*
 * Turns each frame of sensor and excitation signals into one estimate row per target by running
 * optional child modules in sequence. Init derives the counts, reads the switches, drops
 * estimators whose dimensions do not fit, allocates the arrays and creates the children. In
 * Process the autocorrelation feeds the beamformer and MUSIC through ppfRxx, the matched filter
 * feeds the minimum norm through ppfMatchedfiltOut, and the combination reads the three estimate
 * sets. The parent zeroes the outputs of a child that does not run, so no reader sees an old
 * frame. Reset and Free stop at the first non-zero child result.
 */
#include "core/medsigpro/loc_posest.h"

#include "core/medsigpro/loc_ini.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocPosest tPosest;

// The switches are read independently of each other: a beamformer enabled without bAcfEnabled runs
// on an all-zero ppfRxx, and a minimum norm without bMatchedfiltEnabled on an all-zero
// ppfMatchedfiltOut.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPosest, bActive, "bPosestActive").byDefault(1),
    TOVIX_PARAM(tPosest, bAcfEnabled, "bAcfEnabled").byDefault(0),
    TOVIX_PARAM(tPosest, bBeamformerEnabled, "bBeamformerEnabled").byDefault(0),
    TOVIX_PARAM(tPosest, bCombEnabled, "bCombEnabled").byDefault(0),
    TOVIX_PARAM(tPosest, bMatchedfiltEnabled, "bMatchedfiltEnabled").byDefault(0),
    TOVIX_PARAM(tPosest, bMusicEnabled, "bMusicEnabled").byDefault(0),
    TOVIX_PARAM(tPosest, bMinnormEnabled, "bMinnormEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Position estimation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The size expressions are evaluated on ps, so the counts have to be set before the arrays are
// allocated. Sensors, excitations, targets and lead-field rows may be 0, and
// TovixAlgCoreAtLeastOne keeps those dimensions at one element or more; iNumPotSrc needs no such
// guard because Init refuses values below 1.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPosest, ppfLfMat, TovixAlgCoreAtLeastOne(ps->iNumLfRows), ps->iNumPotSrc),
    TOVIX_MODULE_ARRAY(tPosest, ppfPotSrc, ps->iNumPotSrc, 6),
    TOVIX_MODULE_ARRAY(tPosest, ppfRxx, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tPosest, ppfMatchedfiltOut, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumExcSignals)),
    TOVIX_MODULE_ARRAY(tPosest, ppfSrcEstMusic, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
    TOVIX_MODULE_ARRAY(tPosest, ppfSrcEstBf, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
    TOVIX_MODULE_ARRAY(tPosest, ppfSrcEstMinnorm, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
    TOVIX_MODULE_ARRAY(tPosest, pfSrcValBf, TovixAlgCoreAtLeastOne(ps->iNumTargets)),
    TOVIX_MODULE_ARRAY(tPosest, pfSrcValMinnorm, TovixAlgCoreAtLeastOne(ps->iNumTargets)),
    TOVIX_MODULE_ARRAY(tPosest, pfSrcValMusic, TovixAlgCoreAtLeastOne(ps->iNumTargets)),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tPosest, "Posest", "Position estimation",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// The beamformer and MUSIC read M lead-field rows and write E estimates into
// the T rows; where the counts do not fit they are not created.
void refuseUnfitEstimators(tPosest* ps)
{
    // Target type 0 sets L = M and T = E, so the rows fit by construction. Type 1 sets L = E and T
    // = M, which fits only when both counts are equal: 8 sensors and 3 excitations give L = 3
    // against M = 8 and are refused, 4 and 4 pass.
    const bool bRowsFit = ps->iNumLfRows == ps->iNumSensors && ps->iNumTargets == ps->iNumExcSignals;
    if (ps->bBeamformerEnabled && !bRowsFit)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Position estimation: the beamformer needs one lead-field row per sensor and one target "
                             "per excitation signal (%d rows, %d sensors, %d targets, %d excitation signals); "
                             "it is switched off.",
                             int(ps->iNumLfRows), int(ps->iNumSensors), int(ps->iNumTargets),
                             int(ps->iNumExcSignals));
        ps->bBeamformerEnabled = 0;
    }
    // Type 1 fits the rows only for E = M, which the second condition refuses, so MUSIC can stay
    // enabled only with target type 0. For 8 sensors and 3 excitations, 5 dimensions remain for
    // the noise subspace.
    if (ps->bMusicEnabled && (!bRowsFit || ps->iNumExcSignals >= ps->iNumSensors))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Position estimation: MUSIC needs one lead-field row per sensor, one target per "
                             "excitation signal and fewer excitation signals than sensors (%d rows, %d sensors, "
                             "%d targets, %d excitation signals); it is switched off.",
                             int(ps->iNumLfRows), int(ps->iNumSensors), int(ps->iNumTargets),
                             int(ps->iNumExcSignals));
        ps->bMusicEnabled = 0;
    }
}

// Creates the children whose switches survived refuseUnfitEstimators and hands the estimators the
// module's own lead-field and source copies, which therefore must be filled first. The first
// failing child ends the work with false, and Init then passes the half-built module to Free.
bool createChildren(tPosest* ps, T_INT* piResPoints)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const T_INT N = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    if (ps->bAcfEnabled)
    {
        ps->psAcf = TovixAlgCoreMedsigproLocPosestAcfInit(psMem, psProf, N, fs, ps->iNumSensors);
        if (ps->psAcf == nullptr)
            return false;
    }
    if (ps->bMatchedfiltEnabled)
    {
        ps->psMatchedfilt =
            TovixAlgCoreMedsigproLocPosestMatchedfiltInit(psMem, psProf, N, fs, ps->iNumSensors, ps->iNumExcSignals);
        if (ps->psMatchedfilt == nullptr)
            return false;
        // Any non-zero target type turns the scaling on, not only type 1.
        ps->psMatchedfilt->bNormaliseSensors = ps->eTargetType == 0 ? 0 : 1;
    }
    if (ps->bMusicEnabled)
    {
        ps->psMusic = TovixAlgCoreMedsigproLocPosestMusicInit(psMem, psProf, N, fs, ps->ppfLfMat, ps->ppfPotSrc,
                                                             piResPoints, ps->iNumSensors, ps->iNumPotSrc,
                                                             ps->iNumExcSignals);
        if (ps->psMusic == nullptr)
            return false;
    }
    if (ps->bBeamformerEnabled)
    {
        ps->psBeamformer = TovixAlgCoreMedsigproLocPosestBeamformerInit(
            psMem, psProf, N, fs, ps->ppfLfMat, ps->ppfPotSrc, ps->iNumSensors, ps->iNumPotSrc, ps->iNumTargets);
        if (ps->psBeamformer == nullptr)
            return false;
    }
    if (ps->bMinnormEnabled)
    {
        // The minimum norm is not subject to the fit check, so its row count is iNumLfRows and not
        // the sensor count: with 8 sensors and 3 excitations that is 8 rows for type 0 and 3 for
        // type 1.
        ps->psMinnorm = TovixAlgCoreMedsigproLocPosestMinnormInit(psMem, psProf, N, fs, ps->ppfLfMat, ps->ppfPotSrc,
                                                                 ps->iNumLfRows, ps->iNumPotSrc, ps->iNumTargets,
                                                                 ps->eTargetType);
        if (ps->psMinnorm == nullptr)
            return false;
    }
    if (ps->bCombEnabled)
    {
        ps->psComb = TovixAlgCoreMedsigproLocPosestCombInit(psMem, psProf, N, fs, ps->iNumTargets);
        if (ps->psComb == nullptr)
            return false;
    }
    return true;
}

// Tells whether a child takes part in this frame. bEnabled is settled at init, while the child's
// bActive can change during processing and is loaded anew on each call. The pointer test must
// stand before that load. The Process functions of the autocorrelation and the beamformer do not
// look at bActive themselves, so the test has to happen here.
template <typename T>
bool runs(T_BOOL bEnabled, T* psChild)
{
    return bEnabled && psChild != nullptr && TovixAlgCoreFieldLoad(&psChild->bActive);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestGetType()
{
    return &kType;
}

// Returns null for refused counts and when creation, allocation or a child fails. The steps build
// on each other: the counts size the arrays, the fit check must clear switches before
// createChildren looks at them, and the children read the copies made just before.
tTovixAlgCoreMedsigproLocPosest* TovixAlgCoreMedsigproLocPosestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSensors, T_INT iNumExcSignals, T_INT iNumPotSrc, T_INT eTargetType,
    T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, T_INT* piResPoints)
{
    TovixAlgCoreMessage("Initialization of the localization module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumSensors < 0 || iNumExcSignals < 0 || iNumPotSrc < 1)
        return nullptr;
    tPosest* ps = TovixAlgCoreModuleCreate<tPosest>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSensors = iNumSensors;
    ps->iNumExcSignals = iNumExcSignals;
    ps->iNumPotSrc = iNumPotSrc;
    ps->eTargetType = eTargetType;
    if (eTargetType == 0)
    {
        ps->iNumLfRows = iNumSensors;
        ps->iNumTargets = iNumExcSignals;
    }
    else if (eTargetType == 1)
    {
        ps->iNumLfRows = iNumExcSignals;
        ps->iNumTargets = iNumSensors;
    }
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixLocIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    refuseUnfitEstimators(ps);
    bool bOk = TovixAlgCoreModuleAllocArrays(&kType, ps) == 0;
    if (bOk)
    {
        TovixPalCopy2DFloat(ppfLfMat, ps->ppfLfMat, ps->iNumLfRows, iNumPotSrc);
        TovixPalCopy2DFloat(ppfPotSrc, ps->ppfPotSrc, iNumPotSrc, 6);
        bOk = createChildren(ps, piResPoints);
    }
    if (!bOk)
    {
        TovixAlgCoreMedsigproLocPosestFree(ps);
        return nullptr;
    }
    return ps;
}

// The calls follow the data: a consumer placed before its producer would work on the previous
// frame's matrix. ppfEst is written on every path; with no estimator enabled and no combination
// running it receives the zeroed beamformer rows.
void TovixAlgCoreMedsigproLocPosestProcess(tTovixAlgCoreMedsigproLocPosest* ps, T_FLOAT** ppfSensors,
                                           T_FLOAT** ppfExc, T_FLOAT** ppfEst)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumSensors, E = ps->iNumExcSignals, T = ps->iNumTargets;
    if (runs(ps->bAcfEnabled, ps->psAcf))
        TovixAlgCoreMedsigproLocPosestAcfProcess(ps->psAcf, ppfSensors, ps->ppfRxx);
    else
        TovixPalSet2DFloatToZero(ps->ppfRxx, M, M);
    if (runs(ps->bMatchedfiltEnabled, ps->psMatchedfilt))
        TovixAlgCoreMedsigproLocPosestMatchedfiltProcess(ps->psMatchedfilt, ppfSensors, ppfExc,
                                                         ps->ppfMatchedfiltOut);
    else
        TovixPalSet2DFloatToZero(ps->ppfMatchedfiltOut, M, E);
    // The beamformer needs the raw sensor frame besides ppfRxx, because it applies its weights to
    // the signals and ranks the sources by output level.
    if (runs(ps->bBeamformerEnabled, ps->psBeamformer))
        TovixAlgCoreMedsigproLocPosestBeamformerProcess(ps->psBeamformer, ppfSensors, ps->ppfRxx, ps->ppfSrcEstBf,
                                                        ps->pfSrcValBf);
    else
    {
        TovixPalSet2DFloatToZero(ps->ppfSrcEstBf, T, 6);
        TovixPalSet1DFloatToZero(ps->pfSrcValBf, T);
    }
    if (runs(ps->bMusicEnabled, ps->psMusic))
        TovixAlgCoreMedsigproLocPosestMusicProcess(ps->psMusic, ps->ppfRxx, ps->ppfSrcEstMusic, ps->pfSrcValMusic);
    else
    {
        TovixPalSet2DFloatToZero(ps->ppfSrcEstMusic, T, 6);
        TovixPalSet1DFloatToZero(ps->pfSrcValMusic, T);
    }
    if (runs(ps->bMinnormEnabled, ps->psMinnorm))
        TovixAlgCoreMedsigproLocPosestMinnormProcess(ps->psMinnorm, ps->ppfMatchedfiltOut, ps->ppfSrcEstMinnorm,
                                                     ps->pfSrcValMinnorm);
    else
    {
        TovixPalSet2DFloatToZero(ps->ppfSrcEstMinnorm, T, 6);
        TovixPalSet1DFloatToZero(ps->pfSrcValMinnorm, T);
    }
    // Without a running combination the choice goes by the enable switches and not by runs. An
    // enabled minimum norm whose bActive is 0 therefore delivers its zeroed rows, and MUSIC does
    // not step in for it.
    if (runs(ps->bCombEnabled, ps->psComb))
        TovixAlgCoreMedsigproLocPosestCombProcess(ps->psComb, ps->ppfSrcEstBf, ps->ppfSrcEstMinnorm,
                                                  ps->ppfSrcEstMusic, ps->pfSrcValBf, ps->pfSrcValMinnorm,
                                                  ps->pfSrcValMusic, ppfEst);
    else if (ps->bMinnormEnabled)
        TovixPalCopy2DFloat(ps->ppfSrcEstMinnorm, ppfEst, T, 6);
    else if (ps->bMusicEnabled)
        TovixPalCopy2DFloat(ps->ppfSrcEstMusic, ppfEst, T, 6);
    else
        TovixPalCopy2DFloat(ps->ppfSrcEstBf, ppfEst, T, 6);
}

// Goes by the enable switches and not by bActive, so a paused child is reset too. After a non-zero
// result the children further down keep their state.
int TovixAlgCoreMedsigproLocPosestReset(tTovixAlgCoreMedsigproLocPosest* ps)
{
    int iResult = 0;
    if (ps->bAcfEnabled && ps->psAcf != nullptr)
        iResult = TovixAlgCoreMedsigproLocPosestAcfReset(ps->psAcf);
    if (iResult == 0 && ps->bBeamformerEnabled && ps->psBeamformer != nullptr)
        iResult = TovixAlgCoreMedsigproLocPosestBeamformerReset(ps->psBeamformer);
    // The matched filter has nothing to reset.
    if (iResult == 0 && ps->bMusicEnabled && ps->psMusic != nullptr)
        iResult = TovixAlgCoreMedsigproLocPosestMusicReset(ps->psMusic);
    if (iResult == 0 && ps->bMinnormEnabled && ps->psMinnorm != nullptr)
        iResult = TovixAlgCoreMedsigproLocPosestMinnormReset(ps->psMinnorm);
    if (iResult == 0 && ps->bCombEnabled && ps->psComb != nullptr)
        iResult = TovixAlgCoreMedsigproLocPosestCombReset(ps->psComb);
    return iResult;
}

// Accepts null and also takes the partly built module of a failed Init. Each child pointer is
// cleared right after its free call, whatever that call returned.
int TovixAlgCoreMedsigproLocPosestFree(tTovixAlgCoreMedsigproLocPosest* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = TovixAlgCoreMedsigproLocPosestAcfFree(ps->psAcf);
    ps->psAcf = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreMedsigproLocPosestMatchedfiltFree(ps->psMatchedfilt);
        ps->psMatchedfilt = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreMedsigproLocPosestBeamformerFree(ps->psBeamformer);
        ps->psBeamformer = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreMedsigproLocPosestMusicFree(ps->psMusic);
        ps->psMusic = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreMedsigproLocPosestMinnormFree(ps->psMinnorm);
        ps->psMinnorm = nullptr;
    }
    if (iResult == 0)
    {
        TovixAlgCoreMedsigproLocPosestCombFree(ps->psComb);
        ps->psComb = nullptr;
    }
    // After a failed child the module is not destroyed in the normal way: it goes to
    // TovixAlgCoreModuleAbandon, and the caller gets the child's result. TovixAlgCoreModuleDestroy
    // is reached only while iResult is still 0.
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
