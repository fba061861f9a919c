// Targets of the simulated sea and their way points (see target.h).
#include "core/syssim/sonar/target.h"

#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_alloc.h"

#include <cmath>
#include <cstdio>

using tovix_sonar_sim::alloc1D;
using tovix_sonar_sim::free1D;
using tovix_sonar_sim::initModule;

namespace
{

typedef tTovixAlgCoreSyssimSonarTarget tTarget;

const T_FLOAT kShipDepth = 2.5f;  // m below the surface
const T_FLOAT kSurfaceMargin = 1.0f;  // m below the surface for mammals and submarines
const T_FLOAT kSubmarineBottomMargin = 10.0f;  // m above the bottom
const T_FLOAT kMammalBottomMargin = 5.0f;
const T_FLOAT kDefaultVelocity = 5.0f;  // m/s
// Legs shorter than this (m) have no direction: two way points on one spot
// are passed in one frame instead of dividing by zero.
const T_FLOAT kMinimumLeg = 1e-6f;

bool validIndex(const tTarget* ps, T_INT i)
{
    return i >= 0 && i < ps->iNumberOfWaypoints;
}

T_FLOAT distance(const T_FLOAT* a, const T_FLOAT* b)
{
    const T_FLOAT dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Fields the GUI reads while frames run (position, direction, speed, way
// points) are written with whole stores (shared_field.h); the processing
// thread, their only writer then, reads them plainly.
void copy3(const T_FLOAT* pfFrom, T_FLOAT* pfTo)
{
    TovixAlgCoreFieldStore(&pfTo[0], pfFrom[0]);
    TovixAlgCoreFieldStore(&pfTo[1], pfFrom[1]);
    TovixAlgCoreFieldStore(&pfTo[2], pfFrom[2]);
}

// Way point i takes the place of way point j (position, speed, enable).
void moveWaypoint(tTarget* ps, T_INT j, T_INT i)
{
    copy3(ps->ppfWaypointPos[j], ps->ppfWaypointPos[i]);
    TovixAlgCoreFieldStore(&ps->pfVelocity[i], ps->pfVelocity[j]);
    TovixAlgCoreFieldStore(&ps->pbWayPointEnabled[i], ps->pbWayPointEnabled[j]);
}

T_FLOAT boundary(const tTarget* ps, T_FLOAT x, T_FLOAT y, char cWhich)
{
    if (ps->psEnvironment == nullptr)
        return cWhich == 'S' ? 0.0f : 1e30f;
    return TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps->psEnvironment, x, y, cWhich);
}

// Keeps the current way point inside the count after way-point edits.
void clampCurrentWaypoint(tTarget* ps)
{
    if (ps->iCurrentWaypoint > ps->iNumberOfWaypoints - 1)
        ps->iCurrentWaypoint = ps->iNumberOfWaypoints - 1;
    if (ps->iCurrentWaypoint < 0)
        ps->iCurrentWaypoint = 0;
}

// A way-point value from the file that is not a number keeps the value
// before it, with a message naming the key.
bool finiteValue(const tTovixAlgCoreParam*, const char*, const char* pcKey, double dValue, double dKeep)
{
    if (std::isfinite(dValue))
        return true;
    TovixAlgCoreMessagef(2, "Target: %s is not a finite number. Kept %f.", pcKey, dKeep);
    return false;
}

const tTovixAlgCoreParam kTargetParams[] = {
    TOVIX_PARAM(tTarget, iLoopType, "LoopType").written("Loop Type"),
    TOVIX_PARAM(tTarget, iTargetType, "TargetType").written("Target Type"),
    TOVIX_PARAM(tTarget, iNumberOfWaypoints, "NumberOfWaypoints").written("Number Of Waypoints"),
};
const tTovixAlgCoreParamTable kTargetTable = TOVIX_PARAM_TABLE("Sonar simulation target", kTargetParams);

// Every way point the arrays hold; the reader reads the first
// iNumberOfWaypoints of them.
#define WAYPOINT_COLUMN(axis, key, spelled)                                                            \
    TOVIX_PARAM_COLUMN(tTarget, ppfWaypointPos, key, ps->iMaximumNumberOfWaypoints, axis).written(spelled) \
        .ownerChecks(finiteValue)
const tTovixAlgCoreParam kWaypointParams[] = {
    TOVIX_PARAM_ARRAY(tTarget, pbWayPointEnabled, "Wp%dEnabled", ps->iMaximumNumberOfWaypoints)
        .written("Wp%d Enabled"),
    TOVIX_PARAM_ARRAY(tTarget, pfVelocity, "Wp%dVel[m/s]", ps->iMaximumNumberOfWaypoints)
        .written("Wp%d Vel [m/s]")
        .ownerChecks(finiteValue),
    WAYPOINT_COLUMN(0, "Wp%dPosX[m]", "Wp%d Pos X [m]"),
    WAYPOINT_COLUMN(1, "Wp%dPosY[m]", "Wp%d Pos Y [m]"),
    WAYPOINT_COLUMN(2, "Wp%dPosZ[m]", "Wp%d Pos Z [m]"),
};
#undef WAYPOINT_COLUMN
const tTovixAlgCoreParamTable kWaypointTable = TOVIX_PARAM_TABLE("Sonar simulation target way points", kWaypointParams);

void applyDepthRules(tTarget* ps, T_INT iTargetType, T_FLOAT* pfPos, T_INT iNext)
{
    T_FLOAT* pfNext = ps->ppfWaypointPos[iNext];
    const T_FLOAT fS = boundary(ps, pfPos[0], pfPos[1], 'S');
    const T_FLOAT fSNext = boundary(ps, pfNext[0], pfNext[1], 'S');
    if (iTargetType == TOVIX_SONAR_TARGET_SHIP)
    {
        if (pfPos[2] != fS + kShipDepth)
        {
            TovixAlgCoreFieldStore(&pfPos[2], fS + kShipDepth);
            if (pfNext[2] != fSNext + kShipDepth)
                TovixAlgCoreFieldStore(&pfNext[2], fSNext + kShipDepth);
            TovixAlgCoreSyssimSonarTargetUpdateDirection(ps);
        }
        return;
    }
    const T_FLOAT fMargin =
        iTargetType == TOVIX_SONAR_TARGET_SUBMARINE ? kSubmarineBottomMargin : kMammalBottomMargin;
    if (pfPos[2] < fS + kSurfaceMargin)
    {
        TovixAlgCoreFieldStore(&pfPos[2], fS + kSurfaceMargin);
        if (pfNext[2] < fSNext + kSurfaceMargin)
            TovixAlgCoreFieldStore(&pfNext[2], fSNext + kSurfaceMargin);
        TovixAlgCoreSyssimSonarTargetUpdateDirection(ps);
    }
    else
    {
        const T_FLOAT fB = boundary(ps, pfPos[0], pfPos[1], 'B');
        if (pfPos[2] > fB - fMargin)
        {
            TovixAlgCoreFieldStore(&pfPos[2], fB - fMargin);
            const T_FLOAT fBNext = boundary(ps, pfNext[0], pfNext[1], 'B');
            if (pfNext[2] > fBNext - fMargin)
                TovixAlgCoreFieldStore(&pfNext[2], fBNext - fMargin);
            TovixAlgCoreSyssimSonarTargetUpdateDirection(ps);
        }
    }
}

}  // namespace

tTovixAlgCoreSyssimSonarTarget* TovixAlgCoreSyssimSonarTargetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    struct tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, const char* pcKey, const char* pcLongName,
    const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder, T_INT iMaximumNumberOfWaypoints,
    T_INT iNumberOfTargets, T_INT iIndex)
{
    if (iMaximumNumberOfWaypoints < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumberOfTargets < 1 ||
        iIndex < 0)
    {
        TovixAlgCoreMessagef(3, "Target %d: unusable set-up (%d way points, frame %d, rate %f, %d targets).",
                             static_cast<int>(iIndex), static_cast<int>(iMaximumNumberOfWaypoints),
                             static_cast<int>(iFrameshift), static_cast<double>(fSampleRate),
                             static_cast<int>(iNumberOfTargets));
        return nullptr;
    }
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTarget* ps = initModule<tTarget>(&psMem, psMemParent, &psProfiler, psProfilerParent, "SonarSystemTarget",
                        "Sonar system simulation target", iFrameshift, fSampleRate, iFftOrder, pcKey,
                        pcLongName);
    if (ps == nullptr)
        return nullptr;
    char pcFullPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(pcFullPrefix, sizeof(pcFullPrefix), pcPrefix, pcKey);
    ps->iNumberOfTargets = iNumberOfTargets;
    ps->iTargetIndex = iIndex;
    ps->fCurrentVelocity = kDefaultVelocity;
    ps->iTargetType = TOVIX_SONAR_TARGET_MARINE_MAMMAL;
    ps->iLoopType = TOVIX_SONAR_LOOP_ONCE;
    ps->iDirection = 1;
    ps->iMaximumNumberOfWaypoints = iMaximumNumberOfWaypoints;
    ps->iNumberOfWaypoints = 1;
    ps->psEnvironment = psEnvironment;

    int iFail = 0;
    void* pv = nullptr;
    iFail |= TovixAlgCoreMemmanAlloc2D(&pv, iMaximumNumberOfWaypoints, 3, static_cast<int>(sizeof(T_FLOAT)),
                                       "ppfWaypointPos", psMem);
    ps->ppfWaypointPos = static_cast<T_FLOAT**>(pv);
    iFail |= alloc1D(&ps->pfVelocity, iMaximumNumberOfWaypoints, "pfVelocity", psMem);
    iFail |= alloc1D(&ps->pbWayPointEnabled, iMaximumNumberOfWaypoints, "pbWayPointEnabled", psMem);
    iFail |= alloc1D(&ps->pfCurrPos, 3, "pfCurrPos", psMem);
    iFail |= alloc1D(&ps->pfMovementDirection, 3, "pfMovementDirection", psMem);
    iFail |= alloc1D(&ps->pfSizeOfTarget, 3, "pfSizeOfTarget", psMem);
    iFail |= alloc1D(&ps->pfMovDirSign, 3, "pfMovDirSign", psMem);
    if (iFail != 0)
    {
        TovixAlgCoreSyssimSonarTargetFree(ps);
        return nullptr;
    }
    for (int a = 0; a < 3; ++a)
    {
        ps->pfSizeOfTarget[a] = 1.0f;
        ps->pfMovDirSign[a] = 1.0f;
    }
    // Targets start in the middle of the box in y and depth, spread over the
    // upper half in x.
    T_FLOAT pfHalf[3] = {0.0f, 0.0f, 0.0f};
    if (psEnvironment != nullptr && psEnvironment->pfEnvSize != nullptr)
        for (int a = 0; a < 3; ++a)
            pfHalf[a] = psEnvironment->pfEnvSize[a] * 0.5f;
    ps->ppfWaypointPos[0][0] =
        pfHalf[0] + pfHalf[0] * static_cast<T_FLOAT>(iIndex) / static_cast<T_FLOAT>(iNumberOfTargets);
    ps->ppfWaypointPos[0][1] = pfHalf[1];
    ps->ppfWaypointPos[0][2] = pfHalf[2];
    for (T_INT i = 0; i < iMaximumNumberOfWaypoints; ++i)
    {
        ps->pfVelocity[i] = ps->fCurrentVelocity;
        ps->pbWayPointEnabled[i] = 1;
    }
    copy3(ps->ppfWaypointPos[0], ps->pfCurrPos);
    if (psConfig != nullptr)
        TovixAlgCoreSyssimSonarTargetReadConfig(ps, psConfig, pcFullPrefix);
    return ps;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarTargetTable()
{
    return &kTargetTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarWaypointTable()
{
    return &kWaypointTable;
}

int TovixAlgCoreSyssimSonarTargetReadConfig(tTovixAlgCoreSyssimSonarTarget* ps, const tTovixAlgCoreConfig* psConfig,
                                            const char* pcPrefix)
{
    TovixAlgCoreParamTableRead(&kTargetTable, ps, pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate);
    if (ps->iNumberOfWaypoints > ps->iMaximumNumberOfWaypoints)
    {
        TovixAlgCoreMessagef(2,
                             "Number of waypoints for target %d exceeds maximum number of waypoints. Just the "
                             "first %d waypoints will be operated",
                             static_cast<int>(ps->iTargetIndex), static_cast<int>(ps->iMaximumNumberOfWaypoints));
        ps->iNumberOfWaypoints = ps->iMaximumNumberOfWaypoints;
    }
    if (ps->iNumberOfWaypoints < 1)
    {
        TovixAlgCoreMessagef(2, "Number of waypoints for target %d (%d) below one. Set to 1.",
                             static_cast<int>(ps->iTargetIndex), static_cast<int>(ps->iNumberOfWaypoints));
        ps->iNumberOfWaypoints = 1;
    }
    for (T_INT i = 0; i < ps->iNumberOfWaypoints; ++i)
        TovixAlgCoreParamTableReadRow(&kWaypointTable, ps, pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate, i);
    copy3(ps->ppfWaypointPos[0], ps->pfCurrPos);
    ps->fCurrentVelocity = ps->pfVelocity[0];
    TovixAlgCoreSyssimSonarTargetUpdateDirection(ps);
    return 0;
}

int TovixAlgCoreSyssimSonarTargetUpdateDirection(tTovixAlgCoreSyssimSonarTarget* ps)
{
    const T_INT iNext = ps->iCurrentWaypoint + ps->iDirection;
    T_FLOAT pfDir[3] = {0.0f, 0.0f, 0.0f};
    if (ps->iNumberOfWaypoints >= 2 && validIndex(ps, iNext))
    {
        const T_FLOAT* pfTo = ps->ppfWaypointPos[iNext];
        const T_FLOAT fLength = distance(pfTo, ps->pfCurrPos);
        // A leg of no length (or one that is not a number) has no direction;
        // the reach test then passes at once and the leg is skipped.
        if (fLength > kMinimumLeg && std::isfinite(fLength))
            for (int a = 0; a < 3; ++a)
                pfDir[a] = (pfTo[a] - ps->pfCurrPos[a]) / fLength;
    }
    copy3(pfDir, ps->pfMovementDirection);
    return 0;
}

void TovixAlgCoreSyssimSonarTargetUpdateVelocity(tTovixAlgCoreSyssimSonarTarget* ps)
{
    const T_INT iCur = ps->iCurrentWaypoint;
    const T_INT iNext = iCur + ps->iDirection;
    if (ps->iNumberOfWaypoints < 2 || !validIndex(ps, iCur) || !validIndex(ps, iNext))
        return;
    const T_FLOAT fLeg = distance(ps->ppfWaypointPos[iNext], ps->ppfWaypointPos[iCur]);
    if (!(fLeg > kMinimumLeg))
    {
        TovixAlgCoreFieldStore(&ps->fCurrentVelocity, ps->pfVelocity[iCur]);
        return;
    }
    TovixAlgCoreFieldStore(&ps->fCurrentVelocity,
                           ps->pfVelocity[iCur] + (ps->pfVelocity[iNext] - ps->pfVelocity[iCur]) *
                                                      distance(ps->pfCurrPos, ps->ppfWaypointPos[iCur]) / fLeg);
}

int TovixAlgCoreSyssimSonarTargetProcess(tTovixAlgCoreSyssimSonarTarget* ps)
{
    // Type and loop type are set by the target panel: read once per frame.
    const T_INT iTargetType = TovixAlgCoreFieldLoad(&ps->iTargetType);
    const T_INT iLoopType = TovixAlgCoreFieldLoad(&ps->iLoopType);
    clampCurrentWaypoint(ps);
    TovixAlgCoreSyssimSonarTargetUpdateVelocity(ps);
    const T_INT iCount = ps->iNumberOfWaypoints;
    if (ps->fCurrentVelocity == 0.0f || iCount < 2)
        return 0;
    T_FLOAT* pfPos = ps->pfCurrPos;
    if (ps->bWaypointReached && ps->iCurrentWaypoint < iCount)
    {
        const T_INT iReached = ps->iCurrentWaypoint + ps->iDirection;
        ps->bWaypointReached = 0;
        if (validIndex(ps, iReached))
        {
            ps->iCurrentWaypoint = iReached;
            copy3(ps->ppfWaypointPos[iReached], pfPos);
            const bool bAhead = ps->iDirection > 0 ? iReached < iCount - 1 : iReached > 0;
            if (bAhead)
                TovixAlgCoreSyssimSonarTargetUpdateDirection(ps);
        }
    }
    if (ps->iCurrentWaypoint >= iCount - 1)
    {
        if (iLoopType == TOVIX_SONAR_LOOP_ONCE)
            return 0;
        if (iLoopType == TOVIX_SONAR_LOOP_INF_FW)
            return TovixAlgCoreSyssimSonarTargetReset(ps);
    }
    if (iLoopType == TOVIX_SONAR_LOOP_INF_BW &&
        ((ps->iCurrentWaypoint >= iCount - 1 && ps->iDirection > 0) ||
         (ps->iCurrentWaypoint <= 0 && ps->iDirection < 0)))
    {
        ps->iDirection = -ps->iDirection;
        return TovixAlgCoreSyssimSonarTargetUpdateDirection(ps);
    }
    const T_INT iNext = ps->iCurrentWaypoint + ps->iDirection;
    if (!validIndex(ps, iNext))
        return 0;
    const T_FLOAT d = static_cast<T_FLOAT>(ps->iFrameshift) * ps->fCurrentVelocity / ps->fSampleRate;
    const T_FLOAT* pfDir = ps->pfMovementDirection;
    TovixAlgCoreFieldStore(&pfPos[2], pfPos[2] + d * pfDir[2]);
    applyDepthRules(ps, iTargetType, pfPos, iNext);
    TovixAlgCoreFieldStore(&pfPos[0], pfPos[0] + d * pfDir[0]);
    TovixAlgCoreFieldStore(&pfPos[1], pfPos[1] + d * pfDir[1]);
    // Reached when what is left of the leg along the direction is at most
    // half a step: the same on both sides of every axis, so a component that
    // is negative only by rounding cannot make the target overshoot.
    const T_FLOAT* pfTo = ps->ppfWaypointPos[iNext];
    T_FLOAT fLeft = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        ps->pfMovDirSign[a] = pfDir[a] < 0.0f ? -1.0f : 1.0f;
        fLeft += (pfTo[a] - pfPos[a]) * pfDir[a];
    }
    ps->bWaypointReached = fLeft <= 0.5f * d ? 1 : 0;
    return 0;
}

int TovixAlgCoreSyssimSonarTargetReset(tTovixAlgCoreSyssimSonarTarget* ps)
{
    ps->bWaypointReached = 0;
    ps->iCurrentWaypoint = 0;
    ps->iDirection = 1;
    copy3(ps->ppfWaypointPos[0], ps->pfCurrPos);
    TovixAlgCoreSyssimSonarTargetUpdateDirection(ps);
    TovixAlgCoreSyssimSonarTargetUpdateVelocity(ps);
    return 0;
}

int TovixAlgCoreSyssimSonarTargetFree(tTovixAlgCoreSyssimSonarTarget* ps)
{
    if (ps == nullptr)
        return 0;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int n = ps->iMaximumNumberOfWaypoints;
    if (ps->ppfWaypointPos != nullptr)
    {
        void* pv = ps->ppfWaypointPos;
        TovixAlgCoreMemmanFree2D(&pv, n, 3, static_cast<int>(sizeof(T_FLOAT)), psMem);
        ps->ppfWaypointPos = nullptr;
    }
    free1D(&ps->pfVelocity, n, psMem);
    free1D(&ps->pbWayPointEnabled, n, psMem);
    free1D(&ps->pfCurrPos, 3, psMem);
    free1D(&ps->pfMovementDirection, 3, psMem);
    free1D(&ps->pfSizeOfTarget, 3, psMem);
    free1D(&ps->pfMovDirSign, 3, psMem);
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tTarget)), psMem, ps->psProfiler);
}

void TovixAlgCoreSyssimSonarTargetAppendWaypoint(tTovixAlgCoreSyssimSonarTarget* ps)
{
    if (ps->iNumberOfWaypoints < ps->iMaximumNumberOfWaypoints)
        TovixAlgCoreFieldStore(&ps->iNumberOfWaypoints, ps->iNumberOfWaypoints + 1);
}

void TovixAlgCoreSyssimSonarTargetInsertWaypoint(tTovixAlgCoreSyssimSonarTarget* ps, T_INT iPosition)
{
    if (ps->iNumberOfWaypoints >= ps->iMaximumNumberOfWaypoints || iPosition < 0 ||
        iPosition > ps->iNumberOfWaypoints)
        return;
    for (T_INT i = ps->iNumberOfWaypoints; i > iPosition; --i)
        moveWaypoint(ps, i - 1, i);
    const T_FLOAT pfZero[3] = {0.0f, 0.0f, 0.0f};
    copy3(pfZero, ps->ppfWaypointPos[iPosition]);
    TovixAlgCoreFieldStore(&ps->pfVelocity[iPosition], 0.0f);
    TovixAlgCoreFieldStore(&ps->pbWayPointEnabled[iPosition], 1);
    TovixAlgCoreFieldStore(&ps->iNumberOfWaypoints, ps->iNumberOfWaypoints + 1);
}

void TovixAlgCoreSyssimSonarTargetDropLastWaypoint(tTovixAlgCoreSyssimSonarTarget* ps)
{
    // The only way point stays: a target without one has no position.
    if (ps->iNumberOfWaypoints > 1)
        TovixAlgCoreFieldStore(&ps->iNumberOfWaypoints, ps->iNumberOfWaypoints - 1);
}

void TovixAlgCoreSyssimSonarTargetRemoveWaypoint(tTovixAlgCoreSyssimSonarTarget* ps, T_INT iPosition)
{
    if (iPosition < 0 || iPosition >= ps->iNumberOfWaypoints || ps->iNumberOfWaypoints <= 1)
        return;
    for (T_INT i = iPosition; i + 1 < ps->iNumberOfWaypoints; ++i)
        moveWaypoint(ps, i + 1, i);
    TovixAlgCoreFieldStore(&ps->iNumberOfWaypoints, ps->iNumberOfWaypoints - 1);
}

void TovixAlgCoreSyssimSonarTargetApplyWaypointEdit(tTovixAlgCoreSyssimSonarTarget* ps,
                                                    const tTovixAlgCoreSyssimSonarWaypointEdit* psEdit)
{
    const T_INT i = psEdit->iIndex;
    switch (psEdit->iOp)
    {
    case TOVIX_SONAR_WAYPOINT_SET:
        // Any slot of the capacity: a row may show a slot beyond the count.
        if (i < 0 || i >= ps->iMaximumNumberOfWaypoints)
            return;
        for (int a = 0; a < 3; ++a)
            if (psEdit->iFields & (TOVIX_SONAR_WAYPOINT_X << a))
                TovixAlgCoreFieldStore(&ps->ppfWaypointPos[i][a], psEdit->pfPos[a]);
        if (psEdit->iFields & TOVIX_SONAR_WAYPOINT_SPEED)
            TovixAlgCoreFieldStore(&ps->pfVelocity[i], psEdit->fSpeed);
        if (psEdit->iFields & TOVIX_SONAR_WAYPOINT_ENABLED)
            TovixAlgCoreFieldStore(&ps->pbWayPointEnabled[i], psEdit->bEnabled);
        return;
    case TOVIX_SONAR_WAYPOINT_APPEND:
        TovixAlgCoreSyssimSonarTargetAppendWaypoint(ps);
        return;
    case TOVIX_SONAR_WAYPOINT_INSERT:
        TovixAlgCoreSyssimSonarTargetInsertWaypoint(ps, i);
        return;
    case TOVIX_SONAR_WAYPOINT_DROP_LAST:
        TovixAlgCoreSyssimSonarTargetDropLastWaypoint(ps);
        return;
    case TOVIX_SONAR_WAYPOINT_REMOVE:
        TovixAlgCoreSyssimSonarTargetRemoveWaypoint(ps, i);
        return;
    default:
        return;
    }
}
