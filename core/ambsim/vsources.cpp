/*
 * Produces one spectrum per virtual source and frame. The wave reader fills the time buffer, the
 * trajectory supplies positions and gains, the gains scale the buffer in place, and the filterbank
 * turns it into the output spectra. An inactive stage has a substitute: silence for the reader,
 * unit gain for the trajectory and tiny noise for the filterbank. Init loads the configuration
 * just for building the children, and both a failed init and the normal teardown go through the
 * same free function.
 */
#include "core/ambsim/vsources.h"

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimVsources tVsrc;

// The sizes are expressions on the module itself, so the counts must be stored before the arrays
// are allocated. With zero sources one row and one gain are still requested, which keeps the
// allocation from being empty.
const tTovixAlgCoreModuleArray kVsourcesArrays[] = {
    TOVIX_MODULE_ARRAY(tVsrc, ppfBuffer, TovixAlgCoreAtLeastOne(ps->iNumVsources), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tVsrc, pfGains, TovixAlgCoreAtLeastOne(ps->iNumVsources)),
};
const tTovixAlgCoreModuleType kVsourcesType =
    TOVIX_MODULE_TYPE(tVsrc, "Vsources", "Virtual sources", TOVIX_MODULE_PROFILER_UNDER_PARENT, kVsourcesArrays,
                      TOVIX_MODULE_COUNT(kVsourcesArrays), nullptr, 0);

// The children in the module's context; false at the first failure.
bool makeChildren(tVsrc* ps, const tTovixAlgCoreConfig* psList)
{
    // On failure the children built so far stay in the module; the caller releases them through
    // the free function.
    ps->psWavreader = TovixAlgCoreCommonWavreaderInit(ps->psMemManagement, ps->psProfiler, psList, "Vsources",
                                                      "Virtual sources", "", ps->iFrameshift, ps->fSampleRate,
                                                      ps->iNumVsources);
    if (ps->psWavreader == nullptr)
        return false;
    ps->psFilterbank = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", "",
                                                                "", 0, ps->iFftSize, ps->iFrameshift, ps->fSampleRate,
                                                                ps->iNumVsources, 1);
    // The null test has to come first, because the second condition reaches into the filterbank
    // for its pre-emphasis filter. A filter type that cannot be set counts as a failed init.
    if (ps->psFilterbank == nullptr ||
        TovixAlgCoreCommonBiquadSetFilterType(ps->psFilterbank->psPreEmphasis, nullptr, "Preemphase",
                                              TOVIX_AMBSIM_PREEMPHASIS_TYPE) != 0)
        return false;
    ps->psTrajectory = TovixAlgCoreCommonTrajectoryInit(ps->psMemManagement, ps->psProfiler, psList, "", "", "",
                                                        ps->iFrameshift, ps->fSampleRate, ps->iNumVsources);
    return ps->psTrajectory != nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimVsourcesGetType()
{
    return &kVsourcesType;
}

tTovixAlgCoreAmbsimVsources* TovixAlgCoreAmbsimVsourcesInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                            T_INT iNumVsources)
{
    TovixAlgCoreMessage("Initialize virtual sources", TOVIX_MESSAGE_DEBUG);
    // Zero sources are accepted, a negative count is not. The transform must be at least as long
    // as one frame.
    if (iFrameshift < 1 || iFftSize < iFrameshift || iNumVsources < 0)
        return nullptr;
    tVsrc* ps =
        TovixAlgCoreModuleCreate<tVsrc>(&kVsourcesType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bFilterbankEnabled = 1;
    ps->bWavreaderEnabled = 1;
    ps->bTrajectoryEnabled = 1;
    ps->iFftSize = iFftSize;
    // Bins from DC to Nyquist inclusive: a transform of 512 gives 257.
    ps->iNumBins = iFftSize / 2 + 1;
    ps->iNumVsources = iNumVsources;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("ambsim.ini");
    // The arrays are allocated only when all three children exist. The list is then freed on
    // success and failure alike, so it lives no longer than this step.
    const bool bMade = makeChildren(ps, psList) && TovixAlgCoreModuleAllocArrays(&kVsourcesType, ps) == 0;
    TovixAlgCoreConfigFree(psList);
    if (!bMade)
    {
        TovixAlgCoreAmbsimVsourcesFree(ps);
        return nullptr;
    }
    for (int i = 0; i < iNumVsources; ++i)
        ps->pfGains[i] = 1.0f;
    return ps;
}

void TovixAlgCoreAmbsimVsourcesProcess(tTovixAlgCoreAmbsimVsources* ps, tTovixAlgCoreComplex** ppcOut,
                                       tTovixAlgCorePosition3D* psPos)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int V = ps->iNumVsources;
    const int F = ps->iFrameshift;
    // The buffer has to be refilled or cleared each frame because the gains are multiplied into it
    // below. A row left standing would be scaled again and again: with gain 0.5 it would fall to
    // 0.25, then 0.125.
    if (ps->psWavreader != nullptr && TovixAlgCoreFieldLoad(&ps->psWavreader->bActive))
        TovixAlgCoreCommonWavreaderProcess(ps->psWavreader, ps->ppfBuffer);
    else
        TovixPalSet2DFloatToZero(ps->ppfBuffer, V, F);
    if (ps->psTrajectory != nullptr && TovixAlgCoreFieldLoad(&ps->psTrajectory->bActive))
    {
        TovixAlgCoreCommonTrajectoryProcess(ps->psTrajectory, psPos, nullptr, ps->pfGains);
    }
    else
    {
        // Back to unit gain, otherwise the last trajectory gain would stay in force after the
        // trajectory is switched off.
        for (int i = 0; i < V; ++i)
            ps->pfGains[i] = 1.0f;
    }
    for (int i = 0; i < V; ++i)
        for (int n = 0; n < F; ++n)
            ps->ppfBuffer[i][n] *= ps->pfGains[i];
    // The analysis runs only for the value 1, while the two tests above accept any nonzero value.
    // Either branch writes the output, so the caller does not go on with spectra of an earlier
    // frame.
    if (ps->psFilterbank != nullptr && TovixAlgCoreFieldLoad(&ps->psFilterbank->bActive) == 1)
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFilterbank, ps->ppfBuffer, ppcOut);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ppcOut, V, ps->iNumBins);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimVsourcesReset(tTovixAlgCoreAmbsimVsources* ps)
{
    // The three children are used without a null test, so this needs a module that init returned.
    // Buffer and gains need no clearing, as the next frame sets them before use.
    TovixAlgCoreCommonWavreaderReset(ps->psWavreader);
    TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFilterbank);
    TovixAlgCoreCommonTrajectoryReset(ps->psTrajectory);
    return 0;
}

int TovixAlgCoreAmbsimVsourcesFree(tTovixAlgCoreAmbsimVsources* ps)
{
    if (ps == nullptr)
        return 0;
    // Freed while the module still holds the counts that describe the array sizes.
    TovixAlgCoreModuleFreeArrays(&kVsourcesType, ps);
    int iError = TovixAlgCoreCommonWavreaderFree(ps->psWavreader);
    ps->psWavreader = nullptr;
    // Each further child is released only while no error has occurred. After a failure the later
    // children keep their pointers, and the first error is the one returned.
    if (iError == 0)
    {
        iError = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psFilterbank);
        ps->psFilterbank = nullptr;
    }
    if (iError == 0)
    {
        iError = TovixAlgCoreCommonTrajectoryFree(ps->psTrajectory);
        ps->psTrajectory = nullptr;
    }
    if (iError != 0)
    {
        TovixAlgCoreModuleAbandon(&kVsourcesType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kVsourcesType, ps);
}
