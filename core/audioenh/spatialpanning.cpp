/*
 * Mixes each source into at most two loudspeakers, with weights recomputed every frame from the
 * distances. The init reads the layout, makes every target equal to its source's start position
 * and installs a first target block. After that SetTarget edits ppfSourcePosNew and publishes a
 * fresh block of all targets through sTargetSwap. The process takes the block over at the start of
 * a frame, moves ppfSourcePos towards it, derives distances and weights, and adds the sources to
 * the outputs. The process builds and frees no blocks itself: it retires a replaced one, and
 * SetTarget collects and frees it.
 */
#include "core/audioenh/spatialpanning.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAudioenhSpatialpanning tPan;

const char kSpatialpanningFileName[] = "spatial_panning.ini";

// "fSmooth" has no table default: absent, the constant stays 0.5 per frame
// whatever the frame rate (its rate in dB/s depends on it).
const tTovixAlgCoreParam kSpatialpanningSettings[] = {
    TOVIX_PARAM(tPan, fSmooth, "fSmooth").smoothing().min(0.0).unit("dB/s"),
    TOVIX_PARAM(tPan, eRoom, "eRoom").byDefault(0).range(0, 2).comment(" % 0: None, 1: Notaufnahme"),
    TOVIX_PARAM_ARRAY(tPan, pfRoomDim, "pfRoomDim%d", 3).byDefault(0).unit("m").written("pfRoomDim %d").comment(" % m"),
    TOVIX_PARAM_MATRIX(tPan, ppfLspPos, "ppfLspPos%d%d", ps->iNumLoudspeakers, 3)
        .byDefault(0)
        .unit("m")
        .written("ppfLspPos %d %d")
        .comment(" % m"),
    TOVIX_PARAM_MATRIX(tPan, ppfSourcePos, "ppfSourcePos%d%d", ps->iNumSources, 3)
        .byDefault(0)
        .unit("m")
        .written("ppfSourcePos %d %d")
        .comment(" % m"),
};
const tTovixAlgCoreParamTable kSpatialpanningSettingsTable =
    TOVIX_PARAM_TABLE("Spatial panning settings", kSpatialpanningSettings);
const tTovixAlgCoreParamTable* const kSpatialpanningTables[] = {&kSpatialpanningSettingsTable};

// The lengths are expressions over the module's own counts, so iNumSources and iNumLoudspeakers
// must be set before the arrays are allocated. TovixAlgCoreAtLeastOne keeps each dimension
// non-empty when a count is 0, which the init accepts.
const tTovixAlgCoreModuleArray kSpatialpanningArrays[] = {
    TOVIX_MODULE_ARRAY(tPan, ppfLspPos, TovixAlgCoreAtLeastOne(ps->iNumLoudspeakers), 3),
    TOVIX_MODULE_ARRAY(tPan, ppfSourcePos, TovixAlgCoreAtLeastOne(ps->iNumSources), 3),
    TOVIX_MODULE_ARRAY(tPan, ppfSourcePosNew, TovixAlgCoreAtLeastOne(ps->iNumSources), 3),
    TOVIX_MODULE_ARRAY(tPan, pfRoomDim, 3),
    TOVIX_MODULE_ARRAY(tPan, ppfDistance, TovixAlgCoreAtLeastOne(ps->iNumSources),
                       TovixAlgCoreAtLeastOne(ps->iNumLoudspeakers)),
    TOVIX_MODULE_ARRAY(tPan, ppfGains, TovixAlgCoreAtLeastOne(ps->iNumSources),
                       TovixAlgCoreAtLeastOne(ps->iNumLoudspeakers)),
    TOVIX_MODULE_ARRAY(tPan, ppfGainsNormalized, TovixAlgCoreAtLeastOne(ps->iNumSources),
                       TovixAlgCoreAtLeastOne(ps->iNumLoudspeakers)),
    TOVIX_MODULE_ARRAY(tPan, ppiNearest, TovixAlgCoreAtLeastOne(ps->iNumSources), 2),
    TOVIX_MODULE_ARRAY(tPan, pfWeights, TovixAlgCoreAtLeastOne(ps->iNumLoudspeakers)),
};
const tTovixAlgCoreModuleType kSpatialpanningType = TOVIX_MODULE_TYPE(
    tPan, "Spatialpanning", "Spatial panning", TOVIX_MODULE_PROFILER_ALWAYS, kSpatialpanningArrays,
    TOVIX_MODULE_COUNT(kSpatialpanningArrays), kSpatialpanningTables, TOVIX_MODULE_COUNT(kSpatialpanningTables));

typedef tTovixAlgCoreAudioenhSpatialpanningTargets tTargets;
// One flat array holds all targets, x, y, z per source: with two sources it has six values, and y
// of source 1 sits at 3 * 1 + 1 = 4.
const tTovixAlgCoreModuleArray kTargetArrays[] = {
    TOVIX_MODULE_ARRAY(tTargets, pfTargets, 3 * TovixAlgCoreAtLeastOne(ps->iNumSources)),
};
const tTovixAlgCoreRecordType kTargetsType = TOVIX_RECORD_TYPE(tTargets, "psSourcePosTargets", kTargetArrays);

// Takes the module as well as the block because the block was created through the module's
// psMemManagement. The signature is the one the frame swap and the module's destroy expect of a
// release function.
void freeTargets(tPan* ps, tTargets* psTargets)
{
    // The address is that of the local parameter, so the caller's own pointer is not cleared and
    // must not be used afterwards.
    TovixAlgCoreRecordFree(&kTargetsType, &psTargets, ps->psMemManagement);
}

// A block holding every target of ppfSourcePosNew, or null.
tTargets* buildTargets(tPan* ps)
{
    // The callback stores the source count in the new record because the length of pfTargets is
    // computed from it.
    tTargets* psTargets = TovixAlgCoreRecordCreate<tTargets>(&kTargetsType, ps->psMemManagement,
                                                             [&](tTargets* p) { p->iNumSources = ps->iNumSources; });
    if (psTargets == nullptr)
        return nullptr;
    // Copies the targets of all sources, not just the changed one: a block replaces its
    // predecessor entirely, so a frame needs no older block to know where the other sources are
    // heading.
    for (int s = 0; s < ps->iNumSources; ++s)
        for (int j = 0; j < 3; ++j)
            psTargets->pfTargets[3 * s + j] = ps->ppfSourcePosNew[s][j];
    return psTargets;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAudioenhSpatialpanningGetType()
{
    return &kSpatialpanningType;
}

// Finds the two largest inverse distances in a single pass, then normalises them. Distances 1, 3
// and 2 m give gains 1, 0.333 and 0.5, so A = 0, B = 2 and the weights are 0.667, 0 and 0.333.
// With iNum 0 both indices stay -1 and nothing is written to the arrays.
void TovixAlgCoreAudioenhSpatialpanningWeights(const T_FLOAT* pfDistance, T_FLOAT* pfGains, T_FLOAT* pfWeights,
                                               T_INT iNum, T_INT* piA, T_INT* piB)
{
    int iA = -1;
    int iB = -1;
    for (int l = 0; l < iNum; ++l)
    {
        // The small addend keeps the gain finite for a source exactly at a loudspeaker: distance 0
        // gives about 1e15, so a second loudspeaker 1 m away gets practically no weight.
        pfGains[l] = 1.0f / (pfDistance[l] + 1e-15f);
        pfWeights[l] = 0.0f;
        if (iA < 0 || pfGains[l] > pfGains[iA])
        {
            // The former best becomes the second best. Without this step distances 3, 2, 1 would
            // end with no B, instead of A = 2 and B = 1.
            iB = iA;
            iA = l;
        }
        else if (iB < 0 || pfGains[l] > pfGains[iB])
        {
            iB = l;
        }
    }
    if (iA >= 0 && iB < 0)
    {
        // One loudspeaker plays the source alone, at full level.
        pfWeights[iA] = 1.0f;
    }
    else if (iA >= 0)
    {
        const T_FLOAT fSum = pfGains[iA] + pfGains[iB];
        pfWeights[iA] = pfGains[iA] / fSum;
        pfWeights[iB] = pfGains[iB] / fSum;
    }
    *piA = iA;
    *piB = iB;
}

tTovixAlgCoreAudioenhSpatialpanning* TovixAlgCoreAudioenhSpatialpanningInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                            T_INT iNumSources, T_INT iNumLoudspeakers)
{
    TovixAlgCoreMessage("Initialization of the spatial panning module...", TOVIX_MESSAGE_DEBUG);
    // Counts of 0 are accepted: the loops of the process then have nothing to do for that
    // dimension. The check comes before the module exists, so there is nothing to release.
    if (iFrameshift < 1 || iNumSources < 0 || iNumLoudspeakers < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Spatial panning: invalid sizes (frame shift %d, %d sources, %d loudspeakers).",
                             int(iFrameshift), int(iNumSources), int(iNumLoudspeakers));
        return nullptr;
    }
    tPan* ps =
        TovixAlgCoreModuleCreate<tPan>(&kSpatialpanningType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSources = iNumSources;
    ps->iNumLoudspeakers = iNumLoudspeakers;
    // Set before the file is read, because fSmooth has no table default and must hold a valid
    // value when its key is absent.
    ps->fSmooth = 0.5f;
    ps->iGuiUpdateInterval = 10;
    ps->eRoom = TOVIX_SPATIALPANNING_ROOM_NONE;
    ps->iFrameCounter = 0;
    if (TovixAlgCoreModuleAllocArrays(&kSpatialpanningType, ps) != 0)
    {
        TovixAlgCoreAudioenhSpatialpanningFree(ps);
        return nullptr;
    }
    // No frame has chosen loudspeakers yet, so both entries say "none". The bound matches the
    // allocated rows, which are at least one.
    for (int s = 0; s < TovixAlgCoreAtLeastOne(iNumSources); ++s)
        ps->ppiNearest[s][0] = ps->ppiNearest[s][1] = -1;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kSpatialpanningFileName);
    TovixAlgCoreParamTableRead(&kSpatialpanningSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // Written as a negated range test so that a value that is not a number also falls back to 0.5.
    // Beyond 1 the smoothing would overshoot its target.
    if (!(ps->fSmooth >= 0.0f && ps->fSmooth <= 1.0f))
        ps->fSmooth = 0.5f;
    // Targets start at the configured positions, so the sources stand still until SetTarget is
    // called. This must follow the read and precede buildTargets, which copies ppfSourcePosNew.
    for (int s = 0; s < iNumSources; ++s)
        TovixPalCopy1DFloat(ps->ppfSourcePos[s], ps->ppfSourcePosNew[s], 3);

    tTargets* psTargets = buildTargets(ps);
    if (psTargets == nullptr)
    {
        TovixAlgCoreAudioenhSpatialpanningFree(ps);
        return nullptr;
    }
    TovixAlgCoreFrameSwapInstall(&ps->sTargetSwap, psTargets);
    return ps;
}

int TovixAlgCoreAudioenhSpatialpanningSetTarget(tTovixAlgCoreAudioenhSpatialpanning* ps, T_INT iSource, T_FLOAT fX,
                                                T_FLOAT fY, T_FLOAT fZ)
{
    // The index is checked against the module's real source count, not the allocated rows: with 0
    // sources every index is refused although one row exists.
    if (ps == nullptr || iSource < 0 || iSource >= ps->iNumSources)
        return 1;
    // Stored before the block is built, so the triple survives a failed allocation and goes out
    // with the next block that can be built.
    ps->ppfSourcePosNew[iSource][0] = fX;
    ps->ppfSourcePosNew[iSource][1] = fY;
    ps->ppfSourcePosNew[iSource][2] = fZ;
    // Releases a block the process has retired, here on the calling side, so that the frame loop
    // does no freeing.
    freeTargets(ps, TovixAlgCoreFrameSwapCollect(&ps->sTargetSwap));
    tTargets* psTargets = buildTargets(ps);
    if (psTargets == nullptr)
        return -1;
    TovixAlgCoreFrameSwapHandOver(&ps->sTargetSwap, psTargets, ps, freeTargets);
    return 0;
}

void TovixAlgCoreAudioenhSpatialpanningProcess(tTovixAlgCoreAudioenhSpatialpanning* ps, T_FLOAT** ppfIn,
                                               T_FLOAT** ppfOut)
{
    const int F = ps->iFrameshift;
    const int S = ps->iNumSources;
    const int L = ps->iNumLoudspeakers;
    // The sources are accumulated below, so the outputs must start at zero. It also means ppfIn
    // must not share memory with ppfOut, or the input would be erased before it is read. Without
    // sources the result is silence.
    for (int l = 0; l < L; ++l)
        TovixPalSet1DFloatToZero(ppfOut[l], F);

    tTargets* psPrevious = nullptr;
    // Done once, ahead of the source loop, so that all sources of a frame move towards targets of
    // the same block. A block just replaced is only retired here.
    const tTargets* psTargets = TovixAlgCoreFrameSwapAcquire(&ps->sTargetSwap, &psPrevious);
    if (psPrevious != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sTargetSwap, psPrevious);
    const T_FLOAT* pfTargets = psTargets != nullptr ? psTargets->pfTargets : nullptr;

    // Loaded once so that a change from the tab during the frame cannot give the sources different
    // smoothing.
    const T_FLOAT fSmooth = TovixAlgCoreFieldLoad(&ps->fSmooth);
    for (int s = 0; s < S; ++s)
    {
        // The tab and the INI text load the positions and the weights while
        // frames run: the frame works on its own copies and stores each
        // value as one word.
        T_FLOAT* pfPos = ps->ppfSourcePos[s];
        T_FLOAT afPos[3] = {pfPos[0], pfPos[1], pfPos[2]};
        if (pfTargets != nullptr)
        {
            // Each frame covers the fraction fSmooth of the remaining way: with 0.5, a coordinate
            // at 0 heading for 1 m becomes 0.5, 0.75, then 0.875. A constant of 0 freezes the
            // source, 1 jumps straight to the target.
            TovixPalSmoothRecursive1DFloat(pfTargets + 3 * s, afPos, 3, fSmooth);
            for (int j = 0; j < 3; ++j)
                TovixAlgCoreFieldStore(&pfPos[j], afPos[j]);
        }
        for (int l = 0; l < L; ++l)
        {
            // Uses the local position, so that the three differences belong to the same point even
            // if ppfSourcePos is written meanwhile.
            const T_FLOAT* pfLsp = ps->ppfLspPos[l];
            const T_FLOAT dx = afPos[0] - pfLsp[0];
            const T_FLOAT dy = afPos[1] - pfLsp[1];
            const T_FLOAT dz = afPos[2] - pfLsp[2];
            ps->ppfDistance[s][l] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        // pfWeights is one scratch row shared by all sources and overwritten for each, so the
        // mixing below has to finish before the next source begins. The row of ppfGainsNormalized
        // is the copy that outlasts the loop.
        T_INT iA = -1, iB = -1;
        T_FLOAT* pfWeights = ps->pfWeights;
        TovixAlgCoreAudioenhSpatialpanningWeights(ps->ppfDistance[s], ps->ppfGains[s], pfWeights, L, &iA, &iB);
        for (int l = 0; l < L; ++l)
            TovixAlgCoreFieldStore(&ps->ppfGainsNormalized[s][l], pfWeights[l]);
        ps->ppiNearest[s][0] = iA;
        ps->ppiNearest[s][1] = iB;
        // Only the two chosen loudspeakers carry the source; every other
        // weight is 0 and adds nothing.
        if (iA >= 0)
            TovixPalMultAcc1DFloatWithScalar(ppfIn[s], pfWeights[iA], ppfOut[iA], F);
        if (iB >= 0)
            TovixPalMultAcc1DFloatWithScalar(ppfIn[s], pfWeights[iB], ppfOut[iB], F);
    }

    // Counts first, then compares: with an interval of 10 the request goes out in the tenth frame,
    // after that frame's positions and weights are stored.
    if (++ps->iFrameCounter >= ps->iGuiUpdateInterval)
    {
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
        ps->iFrameCounter = 0;
    }
}

// Clearing the counter is enough for the signal path, since it keeps no audio history: outputs,
// distances and weights are made anew in each frame.
int TovixAlgCoreAudioenhSpatialpanningReset(tTovixAlgCoreAudioenhSpatialpanning* ps)
{
    ps->iFrameCounter = 0;
    return 0;
}

int TovixAlgCoreAudioenhSpatialpanningFree(tTovixAlgCoreAudioenhSpatialpanning* ps)
{
    // Hands over the swap member together with freeTargets because target blocks may still be held
    // there, outside the arrays listed in the module type.
    return TovixAlgCoreModuleDestroy(&kSpatialpanningType, ps, &tPan::sTargetSwap, &freeTargets);
}
