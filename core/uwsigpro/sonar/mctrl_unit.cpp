// The sonar's cognitive main control unit: once per ping cycle the
// decision map (extraction) and the search area in it (decision), written
// back into the sonar's struct, and one GUI request.
#include "core/uwsigpro/sonar/mctrl_unit.h"

#include <cmath>

#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/published_set.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/common/free_child.h"
#include "core/uwsigpro/sonar.h"

namespace
{

typedef tTovixAlgCoreSonarMctrlUnit tUnit;
typedef tTovixAlgCoreSonarMainCtrlParameterAdjustment tAdj;

// The sizes are read from ps->sGeo, so the geometry must be in the module before these arrays are
// allocated. The published maps are flat: one row per decision set, holding all maps of range x
// azimuth cells one after another, without the elevation axis.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tUnit, pppfDecisionMapMain, ps->sGeo.iMapNumRange, ps->sGeo.iMapNumAzimuth,
                       ps->sGeo.iMapNumElevation),
    TOVIX_MODULE_ARRAY(tUnit, psDecisionSets, int(TOVIX_MCTRL_NUM_DECISION_SETS)),
    TOVIX_MODULE_ARRAY(tUnit, ppfDecisionSetMaps, int(TOVIX_MCTRL_NUM_DECISION_SETS),
                       (int(TOVIX_MCTRL_NUM_MAPS) * ps->sGeo.iMapNumRange * ps->sGeo.iMapNumAzimuth)),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tUnit, "MctrlUnit", "Main control unit",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);
// No arrays and no children: creating the module is all its Init has to do.
const tTovixAlgCoreModuleType kAdjType =
    TOVIX_MODULE_TYPE(tAdj, "MainCtrlParameterAdjustment", "Parameter adjustment module",
                      TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

// Geometry the unit can work with; a warning names what is refused.
bool geometryUsable(const tTovixAlgCoreSonarMctrlGeometry& g, int iLines)
{
    // One table row per axis, so that the three axes go through the same tests and the messages
    // can name the axis.
    const struct
    {
        const char* pcAxis;
        T_FLOAT fRes;
        T_INT iNum;
    } asAxes[] = {{"range", g.fMapRangeResolution, g.iMapNumRange},
                  {"azimuth", g.fMapAzimuthResolution, g.iMapNumAzimuth},
                  {"elevation", g.fMapElevationResolution, g.iMapNumElevation}};
    // Collects the verdict instead of returning at the first fault, so one start reports every
    // unusable axis and a bad line count together.
    bool bOk = true;
    for (const auto& a : asAxes)
    {
        // Written as !(x > 0) because every comparison with NaN is false: a NaN resolution is
        // refused here as well as zero and negative ones. isfinite then catches infinity, which
        // would pass the first test.
        if (!(a.fRes > 0.0f) || !std::isfinite(a.fRes))
        {
            TovixAlgCoreMessagef(2, "Main control unit: the decision map's %s resolution %g is not positive; the "
                                    "unit is not created.",
                                 a.pcAxis, double(a.fRes));
            bOk = false;
        }
        else if (a.iNum < 1)
        {
            TovixAlgCoreMessagef(2, "Main control unit: the decision map has %d %s cells (stop before start); the "
                                    "unit is not created.",
                                 int(a.iNum), a.pcAxis);
            bOk = false;
        }
    }
    // Every map of the unit holds each cell (the decision map five times
    // over, with its published copies): more cells than the bound are
    // refused.
    const double dCells = double(g.iMapNumRange) * double(g.iMapNumAzimuth) * double(g.iMapNumElevation);
    // Tested only when all axes passed, since counts below 1 make the product meaningless: -2 x -3
    // x 4 would look like 24 cells. The product is formed in double because 2000 x 2000 x 2000 =
    // 8e9 would not fit a 32-bit integer.
    if (bOk && dCells > double(TOVIX_MCTRL_MAX_MAP_CELLS))
    {
        TovixAlgCoreMessagef(2, "Main control unit: the decision map would have %.0f cells (range x azimuth x "
                                "elevation), at most %d are possible; the unit is not created.",
                             dCells, int(TOVIX_MCTRL_MAX_MAP_CELLS));
        bOk = false;
    }
    if (iLines < 1)
    {
        TovixAlgCoreMessagef(2, "Main control unit: NumberOfPredictionLines %d is below 1; the unit is not created.",
                             iLines);
        bOk = false;
    }
    return bOk;
}

// Copies the first elevation cell of the four maps, the geometry and the
// decision into a set no reader holds and publishes it.  The build's thread
// (or init and reset, while no build runs).
void publishDecision(tUnit* ps)
{
    typedef tTovixAlgCoreSonarMctrlDecisionSet tSet;
    // Readers may hold older sets while this runs, so the copy goes into a free one and never into
    // the set that is published now.
    tSet* psFree = TovixAlgCorePublishedSetFree(ps->psDecisionSets, int(TOVIX_MCTRL_NUM_DECISION_SETS),
                                                &ps->psPublishedDecision);
    // With no set free the build does not wait: the skip is counted, the set published before
    // stays in place, and the next build tries again.
    if (psFree == nullptr)
    {
        ++ps->iUnpublishedDecisions;
        return;
    }
    const int R = ps->sGeo.iMapNumRange, A = ps->sGeo.iMapNumAzimuth;
    const tTovixAlgCoreSonarMainCtrlExtraction* ex = ps->psExtraction;
    // The order of this table is the order of the maps in pfMaps, so whoever reads a set depends
    // on it: main, prediction, mode offset, reduction. A missing extraction leaves null entries,
    // which are published as zeros below.
    T_FLOAT*** const apppfMaps[TOVIX_MCTRL_NUM_MAPS] = {
        ps->pppfDecisionMapMain, ex != nullptr ? ex->pppfDecisionMapPrediction : nullptr,
        ex != nullptr ? ex->pppfDecisionMapModeOffset : nullptr, ex != nullptr ? ex->pppfReductionMap : nullptr};
    // Build raises the count before it publishes, so the first build's set carries 1, and the set
    // from a reset carries 0.
    psFree->iBuild = ps->iBuilds;
    psFree->sGeo = ps->sGeo;
    psFree->sResult = ps->sResult;
    for (int m = 0; m < TOVIX_MCTRL_NUM_MAPS; ++m)
    {
        // Cell (m, r, a) lands at (m * R + r) * A + a. With R = 4 and A = 5, map 2, range 1,
        // azimuth 3 is at 40 + 5 + 3 = 48. The cast makes the offset be computed in size_t.
        T_FLOAT* pf = psFree->pfMaps + size_t(m) * R * A;
        for (int r = 0; r < R; ++r)
            for (int a = 0; a < A; ++a)
                pf[r * A + a] = apppfMaps[m] != nullptr ? apppfMaps[m][r][a][0] : 0.0f;
    }
    // Comes last: once the pointer is exchanged a reader may take the set, so nothing may be
    // written to it after this.
    TovixAlgCorePublishedSetPublish(&ps->psPublishedDecision, psFree);
}

}  // namespace

tTovixAlgCoreSonarMainCtrlParameterAdjustment* TovixAlgCoreSonarMainCtrlParameterAdjustmentInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of the main control parameter adjustment module...", 0);
    return TovixAlgCoreModuleCreate<tAdj>(&kAdjType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
}

// Opens a profiler scope and leaves the sonar untouched. The write-back calls it while the
// module's bActive is set, before it stores the result fields.
void TovixAlgCoreSonarMainCtrlParameterAdjustmentProcess(tTovixAlgCoreSonarMainCtrlParameterAdjustment* ps,
                                                         tTovixAlgCoreSonar*)
{
    // No sonar parameter besides the search area is adjusted.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
}

int TovixAlgCoreSonarMainCtrlParameterAdjustmentFree(tTovixAlgCoreSonarMainCtrlParameterAdjustment* ps)
{
    return TovixAlgCoreModuleDestroy(&kAdjType, ps);
}

// Builds the unit in a fixed order: check the geometry, create the module, keep the setup,
// allocate the arrays, create the children, wire the published sets, reset. Returns null on any
// failure, with nothing left for the caller to free.
tTovixAlgCoreSonarMctrlUnit* TovixAlgCoreSonarMctrlUnitInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT fMapRangeStart, T_FLOAT fMapRangeStop, T_FLOAT fMapRangeSpan,
    T_FLOAT fMapRangeResolution, T_INT iMapNumRange, T_FLOAT fMapAzimuthStart, T_FLOAT fMapAzimuthStop,
    T_FLOAT fMapAzimuthSpan, T_FLOAT fMapAzimuthResolution, T_INT iMapNumAzimuth, T_FLOAT fMapElevationStart,
    T_FLOAT fMapElevationStop, T_FLOAT fMapElevationSpan, T_FLOAT fMapElevationResolution,
    T_INT iMapNumElevation, T_INT iStateDim, T_INT iMeasDim, T_INT iNumPredictionLines,
    T_INT iNumPredictionPoints, T_FLOAT fPredictionTimeStep, T_FLOAT fPredictionHalfAngle)
{
    TovixAlgCoreMessage("Initialization of the sonar main control unit module...", 0);
    // Filled by position: start, stop, span, resolution and cell count for each axis. The order
    // must follow the members of the struct, as neighbouring floats could be swapped without a
    // compile error.
    const tTovixAlgCoreSonarMctrlGeometry sGeo = {
        fMapRangeStart,     fMapRangeStop,     fMapRangeSpan,     fMapRangeResolution,     iMapNumRange,
        fMapAzimuthStart,   fMapAzimuthStop,   fMapAzimuthSpan,   fMapAzimuthResolution,   iMapNumAzimuth,
        fMapElevationStart, fMapElevationStop, fMapElevationSpan, fMapElevationResolution, iMapNumElevation};
    // Refused before anything is created, so a plain return is enough here.
    if (!geometryUsable(sGeo, iNumPredictionLines))
        return nullptr;
    tUnit* ps = TovixAlgCoreModuleCreate<tUnit>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Must come before the array allocation, which takes its sizes from the geometry kept here.
    TovixAlgCoreSonarMctrlKeepPredictionSetup(ps, sGeo, iStateDim, iMeasDim, iNumPredictionLines,
                                              iNumPredictionPoints, fPredictionTimeStep, fPredictionHalfAngle);
    ps->bExtraction = ps->bDecision = ps->bParameterAdjustment = 1;
    // A failure is only noted here. The children are still tried, and one common test below
    // decides, so each part that fails can report itself.
    const bool bMapFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    if (bMapFailed)
        TovixAlgCoreMessage("Main control unit decision map main allocation failed!", 3);
    ps->psExtraction = TovixAlgCoreSonarMainCtrlExtractionInit(
        ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, &sGeo, iStateDim, iMeasDim,
        iNumPredictionLines, iNumPredictionPoints, fPredictionTimeStep, fPredictionHalfAngle);
    ps->psDecision =
        TovixAlgCoreSonarMainCtrlDecisionInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, &sGeo);
    ps->psParameterAdjustment =
        TovixAlgCoreSonarMainCtrlParameterAdjustmentInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate);
    // The single exit for a partly built unit. It has to stand before the loop below, which writes
    // into the arrays that may be missing.
    if (bMapFailed || ps->psExtraction == nullptr || ps->psDecision == nullptr || ps->psParameterAdjustment == nullptr)
    {
        TovixAlgCoreSonarMctrlUnitFree(ps);
        return nullptr;
    }
    // Ties each set to its own row of map storage. This has to precede the reset, which already
    // publishes a set. Relaxed stores are enough because the unit has not been handed to anyone
    // yet.
    for (int k = 0; k < TOVIX_MCTRL_NUM_DECISION_SETS; ++k)
    {
        ps->psDecisionSets[k].iReaders.store(0, std::memory_order_relaxed);
        ps->psDecisionSets[k].pfMaps = ps->ppfDecisionSetMaps[k];
    }
    ps->psPublishedDecision.store(nullptr, std::memory_order_relaxed);
    TovixAlgCoreSonarMctrlUnitReset(ps);
    return ps;
}

// Takes a copy of the tuning values, so that a build works on constant settings and needs no
// access to the sonar's struct. Each field is loaded by itself: a change made during the copy can
// show in some fields and not yet in others.
void TovixAlgCoreSonarMctrlUnitTakeParams(const tTovixAlgCoreSonar* s, tTovixAlgCoreSonarMctrlParams* p)
{
    p->fWeightingOfPredictionModule = TovixAlgCoreFieldLoad(&s->fWeightingOfPredictionModule);
    p->fWeightingOfModeOffsetModule = TovixAlgCoreFieldLoad(&s->fWeightingOfModeOffsetModule);
    p->iExtractionMode = TovixAlgCoreFieldLoad(&s->iExtractionMode);
    p->fStandardDeviationOfModeOffsetModule = TovixAlgCoreFieldLoad(&s->fStandardDeviationOfModeOffsetModule);
    p->fWeightingOfReductionModule = TovixAlgCoreFieldLoad(&s->fWeightingOfReductionModule);
    p->iReductionMode = TovixAlgCoreFieldLoad(&s->iReductionMode);
    p->fReductionVolumeWeighting = TovixAlgCoreFieldLoad(&s->fReductionVolumeWeighting);
    p->fErrorCovarianceValue = TovixAlgCoreFieldLoad(&s->fErrorCovarianceValue);
    p->iDecisionMode = TovixAlgCoreFieldLoad(&s->iDecisionMode);
    p->fWeightingOfThresholdOfSearchArea = TovixAlgCoreFieldLoad(&s->fWeightingOfThresholdOfSearchArea);
    p->fSoundVelocity = TovixAlgCoreFieldLoad(&s->fSoundVelocity);
}

// Takes the on/off switches of the unit's modules into the same parameter struct. A module that
// does not exist counts as off.
void TovixAlgCoreSonarMctrlUnitTakeSwitches(const tTovixAlgCoreSonarMctrlUnit* u, tTovixAlgCoreSonarMctrlParams* p)
{
    const tTovixAlgCoreSonarMainCtrlExtraction* e = u->psExtraction;
    // Takes a pointer so that a missing module can be passed as null, and brings any non-zero
    // switch to exactly 1.
    auto on = [](const T_BOOL* pb) -> T_BOOL { return pb != nullptr && TovixAlgCoreFieldLoad(pb) ? 1 : 0; };
    p->bExtractionOn = on(e != nullptr ? &e->bActive : nullptr);
    p->bDecisionOn = on(u->psDecision != nullptr ? &u->psDecision->bActive : nullptr);
    // The parent is tested before the child, as the address of the child's switch can only be
    // formed through both pointers.
    p->bPredictionOn = on(e != nullptr && e->psPrediction != nullptr ? &e->psPrediction->bActive : nullptr);
    p->bModeOffsetOn = on(e != nullptr && e->psModeOffset != nullptr ? &e->psModeOffset->bActive : nullptr);
    p->bReductionOn = on(e != nullptr && e->psReduction != nullptr ? &e->psReduction->bActive : nullptr);
}

// Runs extraction, then decision, and hands the result over without blocking. Only one build may
// run at a time: the map, sResult and iBuildSlot are used without a lock.
void TovixAlgCoreSonarMctrlUnitBuild(tTovixAlgCoreSonarMctrlUnit* ps, const tTovixAlgCoreSonarMctrlParams* p,
                                     const tTovixAlgCoreSonarDetectionSet* psSet)
{
    // Kept from build to build on purpose. The extraction below reads the sum and the centre of
    // the previous decision from it, and the decision then overwrites them for the next build.
    tTovixAlgCoreSonarMainCtrlDecisionResult& r = ps->sResult;
    if (ps->bExtraction && p->bExtractionOn)
        TovixAlgCoreSonarMainCtrlExtractionProcess(
            ps->psExtraction, ps->pppfDecisionMapMain, p->fWeightingOfPredictionModule, psSet, p->fSoundVelocity,
            p->fWeightingOfModeOffsetModule, p->iExtractionMode, p->fStandardDeviationOfModeOffsetModule,
            p->fWeightingOfReductionModule, p->iReductionMode, r.fSum, p->fReductionVolumeWeighting,
            p->fErrorCovarianceValue, r.fCentreRange, r.fCentreAzimuth, r.fCentreElevation, p->bPredictionOn,
            p->bModeOffsetOn, p->bReductionOn);
    // Also runs when extraction is off, and then works on the map as the last extraction left it.
    // With the decision off, the previous result is handed over again.
    if (ps->bDecision && p->bDecisionOn)
        TovixAlgCoreSonarMainCtrlDecisionProcess(ps->psDecision, ps->pppfDecisionMapMain, p->iDecisionMode,
                                                 ps->psExtraction != nullptr ? ps->psExtraction->psPrediction
                                                                             : nullptr,
                                                 p->fWeightingOfThresholdOfSearchArea, &r);
    ++ps->iBuilds;
    // Published whole: the slot is the build's own until the exchange; the
    // one it gets back is neither the latest nor held by the write-back.
    ps->asResultSlots[ps->iBuildSlot] = r;
    // Build, latest and taken slot are always three different ones. From 1, 0, 2 after a reset, a
    // build fills 1, makes it the latest and goes on with 0; a write-back then takes 1 and leaves
    // 2. The release half makes the filled slot visible to the taker, the acquire half ensures
    // that the taker is done with the slot coming back.
    const int iOld = ps->iLatestSlot.exchange(ps->iBuildSlot | TOVIX_MCTRL_RESULT_FRESH, std::memory_order_acq_rel);
    // The returned index still has the fresh bit if no write-back came in between. That result is
    // dropped in favour of the newer one, and the bit must go before the value serves as an index.
    ps->iBuildSlot = iOld & ~TOVIX_MCTRL_RESULT_FRESH;
    publishDecision(ps);
}

// Takes over the latest result, if there is a new one, and stores it in the sonar's struct.
// Returns 1 when it did, 0 when nothing new was there.
int TovixAlgCoreSonarMctrlUnitWriteBack(tTovixAlgCoreSonarMctrlUnit* ps, tTovixAlgCoreSonar* s)
{
    // A relaxed look is enough, since the exchange below does the ordering. A build that slips in
    // between can only replace one fresh result by a newer one.
    if ((ps->iLatestSlot.load(std::memory_order_relaxed) & TOVIX_MCTRL_RESULT_FRESH) == 0)
        return 0;
    // The slot given back carries no fresh bit, so a second call before the next build returns 0.
    const int iNew = ps->iLatestSlot.exchange(ps->iTakenSlot, std::memory_order_acq_rel);
    ps->iTakenSlot = iNew & ~TOVIX_MCTRL_RESULT_FRESH;
    // The reference stays valid while the fields are stored: a build cannot get the taken slot
    // until the next write-back gives it up.
    const tTovixAlgCoreSonarMainCtrlDecisionResult& r = ps->asResultSlots[ps->iTakenSlot];
    ps->sWrittenBack = r;
    if (ps->bParameterAdjustment && ps->psParameterAdjustment != nullptr &&
        TovixAlgCoreFieldLoad(&ps->psParameterAdjustment->bActive))
        TovixAlgCoreSonarMainCtrlParameterAdjustmentProcess(ps->psParameterAdjustment, s);
    // Written back for the operator window and the tab.
    TovixAlgCoreFieldStore(&s->fMctrlMapMaximum, r.fMaximum);
    // The fields are stored one by one. A reader on another thread that needs values belonging
    // together takes the published decision set, which carries a result whole.
    TovixAlgCoreFieldStore(&s->fMctrlSearchThreshold, r.fThreshold);
    TovixAlgCoreFieldStore(&s->fMctrlSearchAreaSum, r.fSum);
    TovixAlgCoreFieldStore(&s->fMctrlCentreRange, r.fCentreRange);
    TovixAlgCoreFieldStore(&s->fMctrlCentreAzimuth, r.fCentreAzimuth);
    TovixAlgCoreFieldStore(&s->fMctrlCentreElevation, r.fCentreElevation);
    TovixAlgCoreFieldStore(&s->iMctrlCentreRangeIndex, r.iRangeIndex);
    TovixAlgCoreFieldStore(&s->iMctrlCentreAzimuthIndex, r.iAzimuthIndex);
    TovixAlgCoreFieldStore(&s->iMctrlCentreElevationIndex, r.iElevationIndex);
    TovixAlgCoreFieldStore(&s->fRangeOfInterest, r.fRangeExtent);
    TovixAlgCoreFieldStore(&s->fAzimuthOfInterest, r.fAzimuthExtent);
    TovixAlgCoreFieldStore(&s->fElevationOfInterest, r.fElevationExtent);
    TovixAlgCoreFieldStore(&s->iRangeCellsOfInterest, r.iRangeCells);
    TovixAlgCoreFieldStore(&s->iAzimuthCellsOfInterest, r.iAzimuthCells);
    TovixAlgCoreFieldStore(&s->iElevationCellsOfInterest, r.iElevationCells);
    // Counts results written back, while iBuilds counts builds. The two drift apart when a build
    // replaces a result nobody had taken.
    ++ps->iCycles;
    // Requested after all stores, so that the redraw it leads to finds the new values.
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    return 1;
}

// The whole cycle in the calling thread: the result of this build is in the sonar's struct on
// return. It must not overlap a build running elsewhere.
void TovixAlgCoreSonarMctrlUnitCycle(tTovixAlgCoreSonarMctrlUnit* ps, tTovixAlgCoreSonar* s,
                                     const tTovixAlgCoreSonarDetectionSet* psSet)
{
    tTovixAlgCoreSonarMctrlParams sParams;
    TovixAlgCoreSonarMctrlUnitTakeParams(s, &sParams);
    // Fills the switch fields, which the call above does not touch; the build needs both halves.
    TovixAlgCoreSonarMctrlUnitTakeSwitches(ps, &sParams);
    TovixAlgCoreSonarMctrlUnitBuild(ps, &sParams, psSet);
    TovixAlgCoreSonarMctrlUnitWriteBack(ps, s);
}

// Starts no build; it only picks up what one has left. A result finished in the middle of a ping
// waits in its slot until the frame counter is 0 again.
void TovixAlgCoreSonarMctrlUnitProcess(tTovixAlgCoreSonarMctrlUnit* ps, tTovixAlgCoreSonar* psSonar)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (!TovixAlgCoreFieldLoad(&psSonar->bEnableCognitiveMode) || psSonar->iPingFrameCounter != 0)
        return;
    TovixAlgCoreSonarMctrlUnitWriteBack(ps, psSonar);
}

int TovixAlgCoreSonarMctrlUnitReset(tTovixAlgCoreSonarMctrlUnit* ps)
{
    TovixPalSet3DFloatToZero(ps->pppfDecisionMapMain, ps->sGeo.iMapNumRange, ps->sGeo.iMapNumAzimuth,
                             ps->sGeo.iMapNumElevation);
    // The build is not running (the sonar waits for its job first).
    ps->sResult = tTovixAlgCoreSonarMainCtrlDecisionResult();
    ps->sWrittenBack = ps->sResult;
    for (int i = 0; i < TOVIX_MCTRL_NUM_RESULT_SLOTS; ++i)
        ps->asResultSlots[i] = ps->sResult;
    // Slot 0 without the fresh bit: the next write-back finds nothing until a build has run. The
    // three indices must stay different, or build and write-back would share a slot.
    ps->iLatestSlot.store(0);
    ps->iBuildSlot = 1;
    ps->iTakenSlot = 2;
    ps->iCycles = 0;
    ps->iBuilds = 0;
    int iResult = 0;
    if (ps->bExtraction && ps->psExtraction != nullptr)
        iResult = TovixAlgCoreSonarMainCtrlExtractionReset(ps->psExtraction);
    // Skipped after a failed extraction reset, so the first error is the one returned. The cleared
    // state is published in either case.
    if (iResult == 0 && ps->bDecision && ps->psDecision != nullptr)
        iResult = TovixAlgCoreSonarMainCtrlDecisionReset(ps->psDecision);
    // The plot shows the cleared maps until the next build.
    publishDecision(ps);
    return iResult;
}

// Frees the children before the unit, as they were created with the unit's memory manager. A null
// unit is accepted and gives 0.
int TovixAlgCoreSonarMctrlUnitFree(tTovixAlgCoreSonarMctrlUnit* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult;
    // The chain stops at the first child that reports an error, and the unit itself is then not
    // destroyed.
    if ((iResult = TovixUwsigproFreeChild(&ps->psExtraction, TovixAlgCoreSonarMainCtrlExtractionFree)) != 0 ||
        (iResult = TovixUwsigproFreeChild(&ps->psDecision, TovixAlgCoreSonarMainCtrlDecisionFree)) != 0 ||
        (iResult = TovixUwsigproFreeChild(&ps->psParameterAdjustment,
                                          TovixAlgCoreSonarMainCtrlParameterAdjustmentFree)) != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

// The cone belongs to the prediction module two levels down; null when that module does not exist.
// The caller gives the set back with the matching release call.
const tTovixAlgCoreSonarMctrlConeSet* TovixAlgCoreSonarMctrlUnitAcquireCone(tTovixAlgCoreSonarMctrlUnit* ps)
{
    if (ps->psExtraction == nullptr || ps->psExtraction->psPrediction == nullptr)
        return nullptr;
    return TovixAlgCorePublishedSetAcquire(&ps->psExtraction->psPrediction->psPublishedCone);
}

void TovixAlgCoreSonarMctrlUnitReleaseCone(tTovixAlgCoreSonarMctrlUnit*, const tTovixAlgCoreSonarMctrlConeSet* psSet)
{
    TovixAlgCorePublishedSetRelease(psSet);
}

// The reset at the end of Init publishes a first set, so cleared maps can be shown before any
// build. A set should be held briefly: if none is free, the build skips its publication.
const tTovixAlgCoreSonarMctrlDecisionSet* TovixAlgCoreSonarMctrlUnitAcquireDecision(tTovixAlgCoreSonarMctrlUnit* ps)
{
    return TovixAlgCorePublishedSetAcquire(&ps->psPublishedDecision);
}

// Works on the set alone; the unit parameter only keeps the signature parallel to the acquire
// call.
void TovixAlgCoreSonarMctrlUnitReleaseDecision(tTovixAlgCoreSonarMctrlUnit*,
                                               const tTovixAlgCoreSonarMctrlDecisionSet* psSet)
{
    TovixAlgCorePublishedSetRelease(psSet);
}
