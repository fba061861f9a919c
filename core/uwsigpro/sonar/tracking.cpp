/*
 * Runs the sonar tracking ping by ping and holds what its stages share: the track list, the work
 * buffers, the Kalman filter and the display-command mailbox. Init reads the switches, allocates
 * the buffers and creates the enabled stages. Process then sets the ping's time, turns the
 * contacts into Cartesian positions, clears their gate owners and runs updating, initialisation,
 * extraction, cancellation and simulation in that order. SetPingTime, if used, comes before the
 * Process call it is meant for. Display changes are posted as commands and reach the lists in
 * ApplyDisplayStates. Free reports a summary, then takes the children down before the module.
 */
#include "core/uwsigpro/sonar/tracking.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/common/free_child.h"
#include "core/uwsigpro/sonar/track_simulation.h"

namespace
{

typedef tTovixAlgCoreSonarTracking tTrk;
typedef tTovixAlgCoreSonarTrackingStage tStage;
typedef tTovixAlgCoreSonarTrackUpdating tUpd;

const char kFileName[] = "sonar.ini";
const double kPi = 3.14159265358979323846;

// The seven switches first (the order the file lists them), then the
// stages' active flags.
const tTovixAlgCoreParam kParams[] = {
    TOVIX_PARAM(tTrk, bEnableTrackUpdating, "EnableTrackUpdating").byDefault(1),
    TOVIX_PARAM(tTrk, bEnableTrackInitialisation, "EnableTrackInitialisation").byDefault(1),
    TOVIX_PARAM(tTrk, bEnableTrackExtraction, "EnableTrackExtraction").byDefault(1),
    TOVIX_PARAM(tTrk, bEnableTrackCancellation, "EnableTrackCancellation").byDefault(1),
    TOVIX_PARAM(tTrk, bEnableTrackSimulation, "EnableTrackSimulation").byDefault(1),
    TOVIX_PARAM(tTrk, bEnablePdafTracking, "EnablePDAF-AlgorithmTracking").byDefault(0),
    TOVIX_PARAM(tTrk, bEnableHypothesisTracking, "EnableHypothesis-AlgorithmTracking").byDefault(0),
    TOVIX_PARAM(tTrk, bActivateTrackUpdating, "ActivateTrackUpdating").byDefault(1),
    TOVIX_PARAM(tTrk, bActivateTrackExtraction, "ActivateTrackExtraction").byDefault(1),
    TOVIX_PARAM(tTrk, bActivateTrackInitialisation, "ActivateTrackInitialisation").byDefault(1),
    TOVIX_PARAM(tTrk, bActivateTrackCancellation, "ActivateTrackCancellation").byDefault(1),
    TOVIX_PARAM(tTrk, bActivateTrackSimulation, "ActivateTrackSimulation").byDefault(1),
};
const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Sonar tracking stages", kParams);
const tTovixAlgCoreParamTable* const kTables[] = {&kTable};

// The sizes are expressions on ps, so iStateDim, iMeasDim and iContactCapacity have to be set
// before Init allocates the arrays. Changing them later would leave the buffers at the old size
// while the loops follow the new one.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tTrk, pfStateEstTemp, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tTrk, ppfMeasNoisCovMatR, ps->iMeasDim, ps->iMeasDim),
    TOVIX_MODULE_ARRAY(tTrk, ppfTempFirst, ps->iStateDim, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tTrk, ppfTempSecond, ps->iStateDim, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tTrk, ppfTempThird, ps->iStateDim, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tTrk, ppfTempFourth, ps->iStateDim, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tTrk, ppfTempFifth, ps->iStateDim, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tTrk, pfGateDistance, ps->iContactCapacity),
    TOVIX_MODULE_ARRAY(tTrk, pfContactLikelihood, ps->iContactCapacity),
    TOVIX_MODULE_ARRAY(tTrk, piGateOwner, ps->iContactCapacity),
    TOVIX_MODULE_ARRAY(tTrk, pfMeasPos, 3 * ps->iContactCapacity),
};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tTrk, "Tracking", "Tracking", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, 1);

// Updating has a struct of its own, since it holds pointers to four child stages.
const tTovixAlgCoreModuleType kUpdatingType = TOVIX_MODULE_TYPE(tUpd, "Track updating", "Track updating",
                                                                TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);
// Gives the plain stages one layout, tStage. A stage that comes to need arrays or fields of its
// own must get its own type and free function, because StageFree ends all of these with one
// descriptor.
#define TOVIX_TRACKING_STAGE_TYPE(name) \
    TOVIX_MODULE_TYPE(tStage, name, name, TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0)
const tTovixAlgCoreModuleType kExtractionType = TOVIX_TRACKING_STAGE_TYPE("Track extraction");
const tTovixAlgCoreModuleType kInitialisationType = TOVIX_TRACKING_STAGE_TYPE("Track initialisation");
const tTovixAlgCoreModuleType kCancellationType = TOVIX_TRACKING_STAGE_TYPE("Track cancellation");
const tTovixAlgCoreModuleType kPredictionType = TOVIX_TRACKING_STAGE_TYPE("Prediction");
const tTovixAlgCoreModuleType kGatingType = TOVIX_TRACKING_STAGE_TYPE("Gating");
const tTovixAlgCoreModuleType kEstimationType = TOVIX_TRACKING_STAGE_TYPE("Estimation");
const tTovixAlgCoreModuleType kMergingType = TOVIX_TRACKING_STAGE_TYPE("Merging");

// Shared by the plain stages. It leaves bActive alone: the tracking's Init sets that flag from the
// configuration for the stages it creates itself. Null means that the module could not be created.
tStage* stageInit(const tTovixAlgCoreModuleType* psType, const char* pcMessage, tTovixAlgCoreMemManagement* psMem,
                  tTovixAlgCoreProfiler* psProfiler, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage(pcMessage, 0);
    tStage* ps = TovixAlgCoreModuleCreate<tStage>(psType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps != nullptr)
        ps->iCounter = 0;
    return ps;
}

// gamma (0.99 quantile of chi-square) and c_n by the measurement dimension.
void gateConstants(tTrk* ps)
{
    // Init sets iMeasDim to 3, which gives a threshold of 11.34. With an innovation covariance
    // equal to the identity, an innovation of (3, 0, 0) has squared distance 9 and lies in the
    // gate; (3.4, 0, 0) has 11.56 and lies outside.
    switch (ps->iMeasDim)
    {
    case 2: ps->fGateThreshold = 9.21f; break;
    case 3: ps->fGateThreshold = 11.34f; break;
    case 4: ps->fGateThreshold = 13.28f; break;
    case 5: ps->fGateThreshold = 15.09f; break;
    case 6: ps->fGateThreshold = 16.81f; break;
    default: ps->fGateThreshold = 11.34f; break;
    }
    // c_n is the volume of the unit ball, about 4.19 for three dimensions. updateList gets the
    // gate's volume as c_n * gamma^(n/2) * sqrt(det S); for n = 3 and det S = 1 that is about 4.19
    // * 38.2 = 160 m^3. The volume enters the clutter density, so this constant scales the
    // association weights.
    switch (ps->iMeasDim)
    {
    case 1: ps->fUnitVolume = 2.0f; break;
    case 2: ps->fUnitVolume = T_FLOAT(kPi); break;
    default: ps->fUnitVolume = T_FLOAT(4.0 * kPi / 3.0); break;
    }
}

// Init calls this right after the allocation, and Reset calls it again. pfMeasPos is left out
// because BeginPing writes a contact's three values before updating reads them.
void zeroWorkBuffers(tTrk* ps)
{
    const int n = ps->iStateDim, m = ps->iMeasDim;
    for (int i = 0; i < n; ++i)
        ps->pfStateEstTemp[i] = 0.0f;
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < m; ++k)
            ps->ppfMeasNoisCovMatR[i][k] = 0.0f;
    T_FLOAT** const apMats[] = {ps->ppfTempFirst, ps->ppfTempSecond, ps->ppfTempThird, ps->ppfTempFourth,
                                ps->ppfTempFifth};
    // These matrices are square in the state dimension; updateList uses the upper left 3 by 3
    // corner of ppfTempFourth and ppfTempFifth.
    for (T_FLOAT** pp : apMats)
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k)
                pp[i][k] = 0.0f;
    for (int j = 0; j < ps->iContactCapacity; ++j)
    {
        ps->pfGateDistance[j] = 0.0f;
        ps->pfContactLikelihood[j] = 0.0f;
        // -1 means that no list owns the contact. 0 cannot serve for that, as it is the number of
        // the first list.
        ps->piGateOwner[j] = -1;
    }
}

// The stages in the order of free: updating (its children first),
// extraction, initialisation, cancellation, simulation.  A failure ends it
// with the error.
int freeStages(tTrk* ps)
{
    int iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psTrackUpdating, TovixAlgCoreSonarTrackUpdatingFree)) != 0)
        return iResult;
    // Addresses of the pointer fields, not copies of the pointers, so that FreeChild works on the
    // fields themselves.
    tStage** const appsStages[] = {&ps->psTrackExtraction, &ps->psTrackInitialisation, &ps->psTrackCancellation};
    for (tStage** pps : appsStages)
        if ((iResult = TovixUwsigproFreeChild(pps, TovixAlgCoreSonarTrackingStageFree)) != 0)
            return iResult;
    // The simulation needs its own free function, since it also owns the chain of path laws.
    return TovixUwsigproFreeChild(&ps->psTrackSimulation, TovixAlgCoreSonarTrackSimulationFree);
}

// Commands of the display-state mailbox.
enum
{
    // kSetDisplayState works on one list, kShowHidden on all of them; applyDisplayCommand ignores
    // any other code.
    kSetDisplayState = 1,
    kShowHidden = 2
};

// Travels through the mailbox by value, so it holds numbers and no pointer to a list, which might
// be gone by the time the command runs. iNumbering ties the list number to one numbering of the
// store.
struct DisplayStateCommand
{
    int32_t iNumbering;
    int32_t iListNumber;
    int32_t iState;
};

// Handler for one posted command, with the tracking as owner. A command counts as applied or
// dropped; without a track list, or with an unknown code or a payload of the wrong size, it
// returns uncounted.
void applyDisplayCommand(void* pvOwner, T_INT iCode, const void* pvPayload, T_INT iBytes)
{
    tTrk* ps = static_cast<tTrk*>(pvOwner);
    tTovixAlgCoreSonarTrackList* psTracks = ps->psTrackList;
    if (psTracks == nullptr)
        return;
    if (iCode == kShowHidden)
    {
        // Marked lists keep their state. The command counts as applied once, even if no list was
        // hidden.
        for (tTovixAlgCoreSonarTrackingContactList* pl = psTracks->psFirstContactList; pl != nullptr; pl = pl->psNext)
            if (pl->iDisplayState == TOVIX_SONAR_TRACK_HIDDEN)
                pl->iDisplayState = TOVIX_SONAR_TRACK_NORMAL;
        ++ps->iDisplayStatesApplied;
        return;
    }
    // The size is checked before the copy, since memcpy below reads a whole DisplayStateCommand.
    if (iCode != kSetDisplayState || iBytes != int(sizeof(DisplayStateCommand)))
        return;
    DisplayStateCommand c;
    // Copied instead of cast, so pvPayload needs no particular alignment.
    std::memcpy(&c, pvPayload, sizeof(c));
    tTovixAlgCoreSonarTrackingContactList* pl = nullptr;
    // List numbers are compared only when the command was made for the store's present numbering.
    // Otherwise list 3 of an older numbering could be taken for a different list 3; pl stays null
    // instead and the command is dropped.
    if (c.iNumbering == psTracks->iNumbering)
        for (pl = psTracks->psFirstContactList; pl != nullptr && pl->iListNumber != c.iListNumber; pl = pl->psNext)
        {
        }
    if (pl == nullptr)
    {
        ++ps->iDisplayStatesDropped;
        return;
    }
    pl->iDisplayState = c.iState;
    ++ps->iDisplayStatesApplied;
}

// Both switches are read again at each ping, so clearing one pauses a stage and setting it resumes
// the stage. Setting them cannot create a stage: one that was not enabled at Init has a null
// pointer, and Process tests that pointer first.
bool stageOn(const T_BOOL* pbEnable, const T_BOOL* pbActive)
{
    return pbActive != nullptr && TovixAlgCoreFieldLoad(pbEnable) != 0 && TovixAlgCoreFieldLoad(pbActive) != 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSonarTrackingGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSonarTrackingParamTable()
{
    return &kTable;
}

// ------------------------------------------------------------ stages

tTovixAlgCoreSonarTrackUpdating* TovixAlgCoreSonarTrackUpdatingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of the track updating module...", 0);
    tUpd* ps = TovixAlgCoreModuleCreate<tUpd>(&kUpdatingType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->fReserved = 1.0f;
    // Taken by reference; a plain T_BOOL would set a copy and leave abSwitches untouched.
    for (T_BOOL& b : ps->abSwitches)
        b = 1;
    // The children get the updating module's own memory context and profiler, so they have to be
    // freed before it.
    ps->psPrediction = TovixAlgCoreSonarTrackingPredictionInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                               fSampleRate);
    ps->psGating = TovixAlgCoreSonarTrackingGatingInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate);
    ps->psEstimation = TovixAlgCoreSonarTrackingEstimationInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                               fSampleRate);
    ps->psMerging = TovixAlgCoreSonarTrackingMergingInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                         fSampleRate);
    // All four children are attempted before this check, so the free function below may meet a mix
    // of null and created ones.
    if (ps->psPrediction == nullptr || ps->psGating == nullptr || ps->psEstimation == nullptr ||
        ps->psMerging == nullptr)
    {
        TovixAlgCoreSonarTrackUpdatingFree(ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreSonarTrackUpdatingReset(tTovixAlgCoreSonarTrackUpdating* ps)
{
    ps->iCounter = 0;
    ps->iResetCounter = 0;
    // A null child counts as success. The first child that reports an error ends the loop, and
    // those after it keep their counters.
    tStage* const apsChildren[] = {ps->psPrediction, ps->psGating, ps->psEstimation, ps->psMerging};
    for (tStage* psChild : apsChildren)
    {
        const int iResult = psChild != nullptr ? TovixAlgCoreSonarTrackingStageReset(psChild) : 0;
        if (iResult != 0)
            return iResult;
    }
    return 0;
}

int TovixAlgCoreSonarTrackUpdatingFree(tTovixAlgCoreSonarTrackUpdating* ps)
{
    if (ps == nullptr)
        return 0;
    tStage** const appsChildren[] = {&ps->psPrediction, &ps->psGating, &ps->psEstimation, &ps->psMerging};
    // A child that cannot be freed ends the call with its error. The children before it are gone
    // and their pointers null, while that child, those after it and the updating module itself
    // stay.
    for (tStage** pps : appsChildren)
        if (*pps != nullptr)
        {
            const int iResult = TovixAlgCoreSonarTrackingStageFree(*pps);
            if (iResult != 0)
                return iResult;
            *pps = nullptr;
        }
    return TovixAlgCoreModuleDestroy(&kUpdatingType, ps);
}

// The object made here carries the active flag that Process tests. The work is done by
// TovixAlgCoreSonarTrackExtractionProcess, which gets the whole tracking and not this object.
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackExtractionInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return stageInit(&kExtractionType, "Initialization of the track extraction module...", psMemParent,
                     psProfilerParent, iFrameshift, fSampleRate);
}

// Process runs this stage directly after updating, so updating has already marked the contacts it
// took in piGateOwner.
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackInitialisationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return stageInit(&kInitialisationType, "Initialization of the track initialisation module...", psMemParent,
                     psProfilerParent, iFrameshift, fSampleRate);
}

// Null on failure, like the other stage inits; the tracking's Init then takes everything down
// instead of running without the stage.
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackCancellationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return stageInit(&kCancellationType, "Initialization of the track cancellation module...", psMemParent,
                     psProfilerParent, iFrameshift, fSampleRate);
}

// First of the four children of track updating. The parent passes its own memory context and
// profiler, not those of the tracking.
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackingPredictionInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                         tTovixAlgCoreProfiler* psProfilerParent,
                                                                         T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return stageInit(&kPredictionType, "Initialization of the prediction module...", psMemParent, psProfilerParent,
                     iFrameshift, fSampleRate);
}

tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackingGatingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                     tTovixAlgCoreProfiler* psProfilerParent,
                                                                     T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return stageInit(&kGatingType, "Initialization of the gating module...", psMemParent, psProfilerParent,
                     iFrameshift, fSampleRate);
}

tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackingEstimationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                         tTovixAlgCoreProfiler* psProfilerParent,
                                                                         T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return stageInit(&kEstimationType, "Initialization of the estimation module...", psMemParent, psProfilerParent,
                     iFrameshift, fSampleRate);
}

// A null result here, as with the other three children, makes the init of the updating module fail
// as a whole.
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackingMergingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return stageInit(&kMergingType, "Initialization of the merging module...", psMemParent, psProfilerParent,
                     iFrameshift, fSampleRate);
}

int TovixAlgCoreSonarTrackingStageReset(tTovixAlgCoreSonarTrackingStage* ps)
{
    // The 0 lets the callers chain their resets and stop at the first result that is not 0.
    ps->iCounter = 0;
    return 0;
}

int TovixAlgCoreSonarTrackingStageFree(tTovixAlgCoreSonarTrackingStage* ps)
{
    if (ps == nullptr)
        return 0;
    // Every stage type has this struct and no arrays: any of them ends it.
    return TovixAlgCoreModuleDestroy(&kExtractionType, ps);
}

// ------------------------------------------------------------ helpers

T_FLOAT TovixAlgCoreSonarTrackingGateDistance(T_FLOAT** ppfInvS, const T_FLOAT* pfNu)
{
    // Squared Mahalanobis distance nu' * S^-1 * nu, built row by row. With S^-1 = diag(0.25, 0.25,
    // 0.25), a standard deviation of 2 m per axis, nu = (2, 0, 0) gives 1. The result is a square,
    // so it is compared with the chi-square threshold directly, without a root. The loops are
    // fixed at three, matching iMeasDim = 3.
    T_FLOAT fSum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        T_FLOAT fRow = 0.0f;
        for (int k = 0; k < 3; ++k)
            fRow += ppfInvS[i][k] * pfNu[k];
        fSum += pfNu[i] * fRow;
    }
    return fSum;
}

// Multiplies the weights of the contacts that did not come from initialisation. Three cases need
// telling apart: a null or empty list gives 1, a list of initialisation contacts alone gives 0,
// and otherwise the product counts. Weights 0.9 and 0.8 give 0.72, whatever weights the
// initialisation contacts carry.
T_FLOAT TovixAlgCoreSonarTrackingWeightProduct(const tTovixAlgCoreSonarTrackingContactList* psList)
{
    if (psList == nullptr || psList->psFirstContact == nullptr)
        return 1.0f;
    T_FLOAT fProduct = 1.0f;
    // Without this flag a list of initialisation contacts alone would return the untouched start
    // value 1, as if it were perfectly associated.
    bool bWeighted = false;
    for (const tTovixAlgCoreSonarTrackingContact* pc = psList->psFirstContact; pc != nullptr; pc = pc->psNext)
        if (!pc->bFromInitialisation)
        {
            fProduct *= pc->fWeight;
            bWeighted = true;
        }
    return bWeighted ? fProduct : 0.0f;
}

// Entry point for adding a contact to a list; updating and simulation both use it. It takes the
// contact from the store, stamps it and trims a history that has grown too long. Null means that
// no contact was to be had, and callers then leave the list as it is.
tTovixAlgCoreSonarTrackingContact* TovixAlgCoreSonarTrackingAppend(tTovixAlgCoreSonarTracking* ps, int iListNumber)
{
    tTovixAlgCoreSonarTrackingContact* pc =
        TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, iListNumber);
    if (pc == nullptr)
        return nullptr;
    // The ping's time, counted for the list as the simulated tracks count
    // theirs: one interval at its first contact, then the time elapsed since
    // the predecessor's ping added (nothing for a second contact of the
    // same ping), so a list's stamps never run back.
    pc->dPingTime = ps->dPingTime;
    const tTovixAlgCoreSonarTrackingContact* pq = pc->psPrev;
    if (pq == nullptr)
        pc->fTimeStamp = ps->fPingInterval;
    else
    {
        // Example: a predecessor stamped 1.82 at ping time 10.0 and a new contact at ping time
        // 12.0 give 3.82. A given ping time that lies before the predecessor's counts as 0
        // elapsed. The difference is formed in double, so a large ping time does not swallow a
        // short interval.
        const double dElapsed = ps->dPingTime - pq->dPingTime;
        pc->fTimeStamp = T_FLOAT(double(pq->fTimeStamp) + (dElapsed > 0.0 ? dElapsed : 0.0));
    }
    // The history is trimmed in the call that made it grow: with iMaxHistory at 20, a contact
    // numbered above 20 leads to one deletion.
    if (pc->iContactNumber > ps->iMaxHistory)
    {
        // The list the contact went to (a missing number opens the last one).
        const tTovixAlgCoreSonarTrackingContactList* pl = ps->psTrackList->psFirstContactList;
        // Looks for the list by its newest contact, which is the one just added.
        while (pl != nullptr && pl->psLastContact != pc)
            pl = pl->psNext;
        // Uses the number of the list that was found, as it can differ from the iListNumber asked
        // for.
        if (pl != nullptr)
            TovixAlgCoreSonarTrackingDeleteContact(ps->psTrackList, ps->psMemManagement, pl->iListNumber, 1);
    }
    return pc;
}

// Posts the change and leaves the lists alone; it takes effect when ApplyDisplayStates runs.
// iNumbering must be the store's numbering that the caller's list number was read under, or the
// command is dropped.
int TovixAlgCoreSonarTrackingPostDisplayState(tTovixAlgCoreSonarTracking* ps, T_INT iNumbering, T_INT iListNumber,
                                              T_INT iState)
{
    // The state is checked as a range, which relies on the display states having consecutive
    // values from hidden to marked. A refused request returns -1 and nothing is posted.
    if (iState < TOVIX_SONAR_TRACK_HIDDEN || iState > TOVIX_SONAR_TRACK_MARKED || iListNumber < 0)
        return -1;
    const DisplayStateCommand c = {iNumbering, iListNumber, iState};
    return TovixAlgCoreCommandMailboxPost(&ps->sDisplayCommands, kSetDisplayState, c);
}

int TovixAlgCoreSonarTrackingPostShowHidden(tTovixAlgCoreSonarTracking* ps)
{
    // The handler reads no field of this payload; for kShowHidden the code alone decides.
    const DisplayStateCommand c = {0, 0, TOVIX_SONAR_TRACK_NORMAL};
    return TovixAlgCoreCommandMailboxPost(&ps->sDisplayCommands, kShowHidden, c);
}

// Carries out the posted commands through applyDisplayCommand. They walk and change the contact
// lists, so this must not overlap with a ping that is working on the same lists.
int TovixAlgCoreSonarTrackingApplyDisplayStates(tTovixAlgCoreSonarTracking* ps)
{
    return TovixAlgCoreCommandMailboxRun(&ps->sDisplayCommands, applyDisplayCommand, ps);
}

// Prepares the per-contact buffers that updating relies on, and so has to run before it in every
// ping. Old positions or owners would otherwise be matched with the new contacts.
void TovixAlgCoreSonarTrackingBeginPing(tTovixAlgCoreSonarTracking* ps,
                                        const tTovixAlgCoreSonarContactData* psContacts, T_INT iNumContacts)
{
    // Contacts beyond the capacity are left out, because the buffers end there. A count of 0 or
    // less skips the loop, and psContacts may then be null.
    const int n = iNumContacts < ps->iContactCapacity ? iNumContacts : ps->iContactCapacity;
    const T_FLOAT fRad = T_FLOAT(kPi / 180.0);
    for (int j = 0; j < n; ++j)
    {
        const tTovixAlgCoreSonarContactData* pc = &psContacts[j];
        const T_FLOAT az = pc->fAzimuth * fRad, el = pc->fElevation * fRad, r = pc->fRange;
        // Elevation counts from the z axis, so its sine gives the horizontal part. Range 100 m,
        // azimuth 0 and elevation 90 give (100, 0, 0) apart from rounding; elevation 0 gives (0,
        // 0, 100). Contact j fills the entries 3j to 3j + 2.
        ps->pfMeasPos[3 * j] = r * std::sin(el) * std::cos(az);
        ps->pfMeasPos[3 * j + 1] = r * std::sin(el) * std::sin(az);
        ps->pfMeasPos[3 * j + 2] = r * std::cos(el);
        // Frees the contact for gating. updateList skips a contact that has an owner, so the first
        // list whose gate holds it keeps it for this ping. Entries from n on may hold old owners;
        // updating stops before them.
        ps->piGateOwner[j] = -1;
    }
}

// ------------------------------------------------------------ module

tTovixAlgCoreSonarTracking* TovixAlgCoreSonarTrackingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate)
{
    // Loaded before the module exists, so both the early return and the normal path below have to
    // free it.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreMessage("Initialization of the tracking module...", 0);
    tTrk* ps = TovixAlgCoreModuleCreate<tTrk>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreConfigFree(psList);
        return nullptr;
    }
    // The order counts: table defaults first, then the fixed values below, then the file's values.
    // The fields set by hand here are not in the table, so the file cannot change them.
    TovixAlgCoreParamTableSetDefaults(&kTable, ps, iFrameshift, fSampleRate);
    ps->bActive = 1;
    ps->bUseKalmanFilter = 1;
    ps->fReservedOne = 1.0f;
    ps->fTimeStep = 1.0f;
    ps->iStateDim = TOVIX_SONAR_STATE_DIM;
    ps->iMeasDim = 3;
    ps->iMaxHistory = 20;
    // Belongs to the 0.99 quantile used for the gate threshold; change the two together. With both
    // probabilities at 0.99, the term 1 - P_D * P_G in the weights is 1 - 0.9801 = 0.0199.
    ps->fGateProbability = 0.99f;
    ps->fDetectionProbability = 0.99f;
    ps->iContactCapacity = TOVIX_SONAR_TRACKING_CONTACT_CAPACITY;
    ps->sNoContactsLimiter.iIntervalMs = 1000;
    ps->fPingInterval = kTovixSonarTrackingDefaultPingInterval;
    // Quiet until contacts came and went (a sonar without targets says nothing).
    ps->bNoContactsSaid = 1;
    // Needs iMeasDim, so it comes after the dimensions are set.
    gateConstants(ps);
    TovixAlgCoreParamTableRead(&kTable, ps, "", psList, iFrameshift, fSampleRate);

    // From here on a failure sets bFailed instead of returning. The later steps test it and do
    // nothing, and one exit at the end cleans up.
    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    if (!bFailed)
    {
        zeroWorkBuffers(ps);
        ps->psTrackList = TovixAlgCoreSonarTrackingNewPooledTrackList(ps->psMemManagement,
                                                                      TOVIX_SONAR_TRACK_LIST_CAPACITY,
                                                                      TOVIX_SONAR_TRACK_CONTACT_CAPACITY);
        bFailed = ps->psTrackList == nullptr;
    }
    if (!bFailed)
        bFailed = TovixAlgCoreCommandMailboxInit(&ps->sDisplayCommands, ps->psMemManagement,
                                                 TOVIX_SONAR_DISPLAY_COMMAND_SLOTS,
                                                 int(sizeof(DisplayStateCommand))) != 0;
    // Each stage only when enabled; its active flag from its key, off
    // while the tracking itself is off.
    const bool bOn = ps->bActive != 0;
    // Updating is created apart from the stages in the table below, because its struct type is a
    // different one.
    if (!bFailed && ps->bEnableTrackUpdating)
    {
        ps->psTrackUpdating = TovixAlgCoreSonarTrackUpdatingInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                                 fSampleRate);
        bFailed = ps->psTrackUpdating == nullptr;
        TovixAlgCoreMessage(bFailed ? "Track updating module initialization failed!"
                                    : "Track updating module initialization successful.",
                            bFailed ? 3 : 0);
        // With the enable switch on and the activate switch off, the stage exists but stageOn
        // holds it back. It can then be switched on while running, which a stage that was never
        // created cannot.
        if (!bFailed)
            ps->psTrackUpdating->bActive = bOn && ps->bActivateTrackUpdating ? 1 : 0;
    }
    // One row per plain stage: whether to make it, where its pointer goes, how to make it, whether
    // it starts active and what to say about it.
    struct StageMake
    {
        T_BOOL bEnable;
        tStage** pps;
        tStage* (*pfInit)(tTovixAlgCoreMemManagement*, tTovixAlgCoreProfiler*, T_INT, T_FLOAT);
        T_BOOL bActivate;
        const char* pcOk;
        const char* pcFailed;
    };
    // The switches are copied into the rows, so this table has to be built after the configuration
    // was read.
    const StageMake kStages[] = {
        {ps->bEnableTrackExtraction, &ps->psTrackExtraction, &TovixAlgCoreSonarTrackExtractionInit,
         ps->bActivateTrackExtraction, "Track extraction module initialization successful.",
         "Track extraction module initialization failed!"},
        {ps->bEnableTrackInitialisation, &ps->psTrackInitialisation, &TovixAlgCoreSonarTrackInitialisationInit,
         ps->bActivateTrackInitialisation, "Track initialisation module initialization successful.",
         "Track initialisation module initialization failed!"},
        {ps->bEnableTrackCancellation, &ps->psTrackCancellation, &TovixAlgCoreSonarTrackCancellationInit,
         ps->bActivateTrackCancellation, "Track cancellation module initialization successful.",
         "Track cancellation module initialization failed!"},
    };
    // A disabled stage keeps its pointer as it was, and Process skips a stage whose pointer is
    // null. After a failure the remaining rows are passed over without a message.
    for (const StageMake& s : kStages)
    {
        if (bFailed || !s.bEnable)
            continue;
        *s.pps = s.pfInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate);
        bFailed = *s.pps == nullptr;
        TovixAlgCoreMessage(bFailed ? s.pcFailed : s.pcOk, bFailed ? 3 : 0);
        if (!bFailed)
            (*s.pps)->bActive = bOn && s.bActivate ? 1 : 0;
    }
    // Also outside the table, as the simulation has its own struct type.
    if (!bFailed && ps->bEnableTrackSimulation)
    {
        ps->psTrackSimulation =
            TovixAlgCoreSonarTrackSimulationInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate);
        bFailed = ps->psTrackSimulation == nullptr;
        TovixAlgCoreMessage(bFailed ? "Track simulation module initialization failed!"
                                    : "Track simulation module initialization successful.",
                            bFailed ? 3 : 0);
        if (!bFailed)
            ps->psTrackSimulation->bActive = bOn && ps->bActivateTrackSimulation ? 1 : 0;
    }
    // Gets the same dimensions as the work buffers. updateList hands its state vector and
    // covariance matrices to this filter, so the sizes have to agree.
    if (!bFailed && ps->bUseKalmanFilter)
    {
        ps->psKalman = TovixAlgCoreUwsigproCommonKalmanLinInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                               fSampleRate, ps->iStateDim, ps->iMeasDim);
        bFailed = ps->psKalman == nullptr;
        TovixAlgCoreMessage(bFailed ? "Kalman filter initialization for tracking failed!"
                                    : "Kalman filter initialization for tracking successful.",
                            bFailed ? 3 : 0);
    }
    // The values were copied into ps when the table was read, so the list can go before the
    // outcome is tested.
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        // A half-built tracking is taken down the same way as a finished one, so a child added to
        // Init also has to be added to Free.
        TovixAlgCoreSonarTrackingFree(ps);
        return nullptr;
    }
    return ps;
}

// One ping. The stages work on the same track list and buffers, so calls for one tracking must not
// overlap.
void TovixAlgCoreSonarTrackingProcess(tTovixAlgCoreSonarTracking* ps, tTovixAlgCoreSonarContactData* psContacts,
                                      T_INT iNumContacts)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    ++ps->iPings;
    // A time given by SetPingTime holds for one ping; after that the clock runs on by
    // fPingInterval. With time 10.0 and interval 2.0 given, this ping is at 10.0 and the next one,
    // if nothing new is given, at 12.0.
    if (ps->bPingTimeGiven)
        ps->bPingTimeGiven = 0;
    else
        ps->dPingTime += ps->fPingInterval;
    // A null array or a negative count becomes 0 here, so the stages below see a count between 0
    // and the capacity.
    const int n = psContacts == nullptr || iNumContacts < 0 ? 0
                  : (iNumContacts < ps->iContactCapacity ? iNumContacts : ps->iContactCapacity);
    TovixAlgCoreSonarTrackingBeginPing(ps, psContacts, n);
    // Initialisation, extraction and cancellation are skipped in a ping without contacts. Updating
    // and simulation do not depend on this flag.
    const bool bStore = ps->psTrackList != nullptr && psContacts != nullptr && n >= 1;
    // Called with n = 0 as well: updating counts the pings without contacts and reports when
    // contacts stop coming. The pointer is tested first, since the address of its bActive is
    // formed right after.
    if (ps->psTrackUpdating != nullptr && stageOn(&ps->bEnableTrackUpdating, &ps->psTrackUpdating->bActive))
        TovixAlgCoreSonarTrackUpdatingProcess(ps, psContacts, n);
    if (bStore && ps->psTrackInitialisation != nullptr &&
        stageOn(&ps->bEnableTrackInitialisation, &ps->psTrackInitialisation->bActive))
        TovixAlgCoreSonarTrackInitialisationProcess(ps, psContacts, n);
    if (bStore && ps->psTrackExtraction != nullptr &&
        stageOn(&ps->bEnableTrackExtraction, &ps->psTrackExtraction->bActive))
        TovixAlgCoreSonarTrackExtractionProcess(ps);
    if (bStore && ps->psTrackCancellation != nullptr &&
        stageOn(&ps->bEnableTrackCancellation, &ps->psTrackCancellation->bActive))
        TovixAlgCoreSonarTrackCancellationProcess(ps);
    // Runs last and needs no contacts, so simulated tracks go on in quiet pings. In a list that
    // updating has just extended, the simulated contact follows the updated one.
    if (ps->psTrackSimulation != nullptr && stageOn(&ps->bEnableTrackSimulation, &ps->psTrackSimulation->bActive))
        TovixAlgCoreSonarTrackSimulationProcess(ps, ps->psTrackSimulation, ps->psTrackList);
}

// An interval of 0 or less keeps the one in use, so a caller that knows the time but not the
// interval can pass 0. The new interval also becomes the first time stamp of lists opened from now
// on.
void TovixAlgCoreSonarTrackingSetPingTime(tTovixAlgCoreSonarTracking* ps, double dPingTime, T_FLOAT fPingInterval)
{
    ps->dPingTime = dPingTime;
    if (fPingInterval > 0.0f)
        ps->fPingInterval = fPingInterval;
    ps->bPingTimeGiven = 1;
}

// Resets the stages' counters, the work buffers and the ping count. The track list, the ping time
// and waiting display commands are not touched.
int TovixAlgCoreSonarTrackingReset(tTovixAlgCoreSonarTracking* ps)
{
    int iResult = 0;
    if (ps->psTrackUpdating != nullptr)
        iResult = TovixAlgCoreSonarTrackUpdatingReset(ps->psTrackUpdating);
    tStage* const apsStages[] = {ps->psTrackExtraction, ps->psTrackInitialisation, ps->psTrackCancellation};
    // After an error the remaining stages are passed over, and the buffers and the ping count
    // below keep their values.
    for (tStage* psStage : apsStages)
        if (iResult == 0 && psStage != nullptr)
            iResult = TovixAlgCoreSonarTrackingStageReset(psStage);
    if (iResult == 0 && ps->psTrackSimulation != nullptr)
        iResult = TovixAlgCoreSonarTrackSimulationReset(ps->psTrackSimulation);
    if (iResult != 0)
        return iResult;
    zeroWorkBuffers(ps);
    // The summary counts its pings from here, and says nothing if Free follows before another
    // ping.
    ps->iPings = 0;
    return 0;
}

// Writes one message and changes nothing in the tracking. Free calls it while the lists still
// exist; a tracking that saw no ping stays silent.
void TovixAlgCoreSonarTrackingSaySummary(const tTovixAlgCoreSonarTracking* ps)
{
    if (ps == nullptr || ps->iPings <= 0 || ps->psTrackList == nullptr)
        return;
    // A track is named when a contact of the ping was associated with it
    // (a weight above 0, not the initialisation's contact) in at least a
    // quarter of the pings its history holds (iMaxHistory + 1 contacts),
    // and never fewer than two; with its newest contact.  The line ends
    // with "..." when more tracks than fit were named.
    const int iHeld = ps->iPings < ps->iMaxHistory + 1 ? ps->iPings : ps->iMaxHistory + 1;
    // With iMaxHistory = 20, a run of 100 pings gives iHeld = 21 and a threshold of (21 + 3) / 4 =
    // 6. A run of 4 pings gives 4 / 4 = 1, which is not above 2, so the threshold is 2.
    const int iThreshold = iHeld / 4 > 2 ? (iHeld + 3) / 4 : 2;
    char pcText[1024];
    const size_t kSize = sizeof(pcText);
    const int iLists = TovixAlgCoreSonarTrackingCountLists(ps->psTrackList);
    int iLength = std::snprintf(pcText, kSize, "Sonar tracking after %d pings: %d track%s", static_cast<int>(ps->iPings),
                                iLists, iLists == 1 ? "" : "s");
    int iNamed = 0;
    bool bCut = false;
    for (const tTovixAlgCoreSonarTrackingContactList* pl = ps->psTrackList->psFirstContactList; pl != nullptr;
         pl = pl->psNext)
    {
        int iAssociated = 0;
        for (const tTovixAlgCoreSonarTrackingContact* pc = pl->psFirstContact; pc != nullptr; pc = pc->psNext)
            if (pc->fWeight > 0.0f && !pc->bFromInitialisation)
                iAssociated++;
        const tTovixAlgCoreSonarTrackingContact* pc = pl->psLastContact;
        // An empty list has no newest contact whose range and azimuth could be reported.
        if (iAssociated < iThreshold || pc == nullptr)
            continue;
        char acTrack[160];
        const int iAdd = std::snprintf(acTrack, sizeof(acTrack), "%s track %d (contacts in %d pings%s) at %.1f m, %.1f degrees",
                                       iNamed == 0 ? "; followed by contacts:" : ";", static_cast<int>(pl->iTrackId),
                                       iAssociated, pl->bConfirmed ? ", confirmed" : "",
                                       static_cast<double>(pc->fRange), static_cast<double>(pc->fAzimuth));
        // The 6 keeps room for the closing "; ..." of five characters and its terminating zero.
        if (iAdd <= 0 || static_cast<size_t>(iLength + iAdd) + 6 > kSize)
        {
            bCut = true;
            break;
        }
        std::memcpy(pcText + iLength, acTrack, static_cast<size_t>(iAdd) + 1);
        iLength += iAdd;
        iNamed++;
    }
    // bCut is tested first, so a shortened line ends with the dots, even if no track had been
    // named yet. Otherwise the ending depends on whether a track was named.
    std::snprintf(pcText + iLength, kSize - static_cast<size_t>(iLength), "%s",
                  bCut ? "; ..." : iNamed == 0 ? "; none followed by contacts in enough pings." : ".");
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_INFO);
}

// Accepts null. A result other than 0 comes from a child that could not be freed, and the
// tracking's struct then stays allocated.
int TovixAlgCoreSonarTrackingFree(tTovixAlgCoreSonarTracking* ps)
{
    if (ps == nullptr)
        return 0;
    // Comes first, since it reads the track list that is freed further down.
    TovixAlgCoreSonarTrackingSaySummary(ps);
    int iResult = freeStages(ps);
    // The filter and the track list are touched only if all stages went; after an error they stay
    // as they are.
    if (iResult == 0)
        iResult = TovixUwsigproFreeChild(&ps->psKalman, TovixAlgCoreUwsigproCommonKalmanLinFree);
    if (iResult == 0)
        TovixAlgCoreSonarTrackingFreeTrackList(&ps->psTrackList, ps->psMemManagement);
    // Done on the error path too, so the mailbox goes whatever happened to the stages.
    TovixAlgCoreCommandMailboxFree(&ps->sDisplayCommands, ps->psMemManagement);
    if (iResult != 0)
    {
        // The work buffers go; the rest stays for the memory context.
        TovixAlgCoreModuleFreeArrays(&kType, ps);
        return iResult;
    }
    // Last, because the steps above still use ps and its memory context.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
