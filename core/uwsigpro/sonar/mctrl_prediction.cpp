// The main control unit's track prediction map: one MCU Kalman filter state
// per track, the Gaussian of each track's position one travel time ahead
// over the decision-map cells, and the cone of future positions for the
// operator window.
#include <cmath>

#include "core/pal/matrix.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/published_set.h"
#include "core/uwsigpro/common/free_child.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/tracking.h"

namespace
{

typedef tTovixAlgCoreSonarMainCtrlPrediction tPred;
typedef tTovixAlgCoreSonarMainCtrlPredList tList;
typedef tTovixAlgCoreSonarMctrlConeSet tCone;

const double kDegToRad = 3.14159265358979323846 / 180.0;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPred, psLists, ps->iListCapacity),
    TOVIX_MODULE_ARRAY(tPred, piOrder, ps->iListCapacity),
    TOVIX_MODULE_ARRAY(tPred, ppfStates, ps->iListCapacity, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tPred, ppfPredStates, ps->iListCapacity, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tPred, pppfCov, ps->iListCapacity, ps->iStateDim, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tPred, pppfMeasCov, ps->iListCapacity, ps->iMeasDim, ps->iMeasDim),
    TOVIX_MODULE_ARRAY(tPred, ppfPoints, ps->iListCapacity, 3 * ps->iNumPredictionPoints),
    TOVIX_MODULE_ARRAY(tPred, pbSeen, ps->iListCapacity),
    TOVIX_MODULE_ARRAY(tPred, pfStateEstXTemp, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tPred, ppfCovMatPTemp, ps->iStateDim, ps->iStateDim),
    TOVIX_MODULE_ARRAY(tPred, ppfCovMatPTempInv, ps->iMeasDim, ps->iMeasDim),
    TOVIX_MODULE_ARRAY(tPred, ppfAuxBufferCholeskyDecomp, ps->iMeasDim, ps->iMeasDim),
    TOVIX_MODULE_ARRAY(tPred, psConeSets, int(TOVIX_MCTRL_NUM_CONE_SETS)),
    TOVIX_MODULE_ARRAY(tPred, ppiConeIds, int(TOVIX_MCTRL_NUM_CONE_SETS), ps->iListCapacity),
    TOVIX_MODULE_ARRAY(tPred, ppfConePoints, int(TOVIX_MCTRL_NUM_CONE_SETS),
                       ps->iListCapacity * 3 * ps->iNumPredictionPoints),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tPred, "MainCtrlPrediction", "Prediction module",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

void clearEntry(tPred* ps, int k)
{
    tList* p = &ps->psLists[k];
    p->iTrackId = 0;
    p->iLastContactNumber = -1;
    p->fTimeStep = 0.0f;
    p->fStateTimeStamp = 0.0f;
    p->pfStateEstX = ps->ppfStates[k];
    p->pfPredictedStateEstX = ps->ppfPredStates[k];
    p->ppfCovMatP = ps->pppfCov[k];
    p->ppfMeasNoisCovMatR = ps->pppfMeasCov[k];
    p->pfPoints = ps->ppfPoints[k];
    TovixPalSet1DFloatToZero(p->pfStateEstX, ps->iStateDim);
    TovixPalSet1DFloatToZero(p->pfPredictedStateEstX, ps->iStateDim);
    TovixPalSet2DFloatToIdentity(p->ppfCovMatP, ps->iStateDim);
    TovixPalSet2DFloatToZero(p->ppfMeasNoisCovMatR, ps->iMeasDim, ps->iMeasDim);
    TovixPalSet1DFloatToZero(p->pfPoints, 3 * ps->iNumPredictionPoints);
}

// A new entry at the end of the chain, or null when the pool is full.
tList* newEntry(tPred* ps, int32_t iTrackId)
{
    if (ps->iNumLists >= ps->iListCapacity)
        return nullptr;
    for (int k = 0; k < ps->iListCapacity; ++k)
        if (ps->psLists[k].iTrackId == 0)
        {
            clearEntry(ps, k);
            ps->psLists[k].iTrackId = iTrackId;
            ps->piOrder[ps->iNumLists] = k;
            ps->pbSeen[k] = 0;
            ++ps->iNumLists;
            return &ps->psLists[k];
        }
    return nullptr;
}

// Entries of tracks no longer in the store go back to the pool (the track
// ids are never reused, so nothing would match them again).
void dropUnseen(tPred* ps)
{
    int n = 0;
    for (int i = 0; i < ps->iNumLists; ++i)
    {
        const int k = ps->piOrder[i];
        if (ps->pbSeen[k])
            ps->piOrder[n++] = k;
        else
            ps->psLists[k].iTrackId = 0;
        ps->pbSeen[k] = 0;
    }
    ps->iNumLists = n;
}

// The Gaussian of the entry's prediction one travel time ahead, weighted
// by w, into the map (added).  A prediction whose position covariance is
// not positive definite contributes nothing.
void addShare(tPred* ps, tList* p, T_FLOAT*** pppfMap, T_FLOAT fWeight, const T_FLOAT* pfPos, T_FLOAT c)
{
    const int n = ps->iStateDim;
    for (int i = 0; i < n; ++i)
        p->pfPredictedStateEstX[i] = p->pfStateEstX[i];
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            ps->ppfCovMatPTemp[i][k] = p->ppfCovMatP[i][k];
    const T_FLOAT* x = p->pfPredictedStateEstX;
    const T_FLOAT fTau = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / c;
    TovixAlgCoreUwsigproCommonKalmanLinMcuPredict(ps->psKalman, p->pfPredictedStateEstX, ps->ppfCovMatPTemp, fTau);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            ps->ppfCovMatPTempInv[i][k] = ps->ppfCovMatPTemp[i][k];
    if (TovixPalInvertPosDef2DFloat(ps->ppfCovMatPTempInv, ps->ppfAuxBufferCholeskyDecomp, ps->ppfCovMatPTempInv, 3)
        != 0)
        return;
    T_FLOAT** S = ps->ppfCovMatPTempInv;
    const T_FLOAT s00 = S[0][0], s11 = S[1][1], s22 = S[2][2];
    const T_FLOAT s01 = S[0][1] + S[1][0], s02 = S[0][2] + S[2][0], s12 = S[1][2] + S[2][1];
    const T_FLOAT mx = x[0], my = x[1], mz = x[2];
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    int iCell = 0;
    for (int r = 0; r < g.iMapNumRange; ++r)
        for (int a = 0; a < g.iMapNumAzimuth; ++a)
        {
            T_FLOAT* pfRow = pppfMap[r][a];
            for (int e = 0; e < g.iMapNumElevation; ++e, ++iCell)
            {
                const T_FLOAT dx = pfPos[3 * iCell] - mx;
                const T_FLOAT dy = pfPos[3 * iCell + 1] - my;
                const T_FLOAT dz = pfPos[3 * iCell + 2] - mz;
                const T_FLOAT q = s00 * dx * dx + s11 * dy * dy + s22 * dz * dz + s01 * dx * dy + s02 * dx * dz +
                                  s12 * dy * dz;
                // Below exp(-103) a float is 0 anyway.
                if (q < 206.0f)
                    pfRow[e] += fWeight * std::exp(-0.5f * q);
            }
        }
}

void conePoints(tPred* ps, tList* p)
{
    T_FLOAT s, fPhi, fTheta;
    const T_FLOAT* x = p->pfStateEstX;
    TovixAlgCoreSonarMainCtrlPredictionHeading(x[3], x[4], x[5], &s, &fPhi, &fTheta);
    const double dTheta = fTheta * kDegToRad;
    for (int pnt = 0; pnt < ps->iNumPredictionPoints; ++pnt)
    {
        for (int i = 0; i < ps->iStateDim; ++i)
            ps->pfStateEstXTemp[i] = x[i];
        // The side lines hold the points 0 .. 2 and 6 .. 8 whatever the
        // number of lines.
        const double dPsi =
            (pnt < 3 ? fPhi - ps->fPredictionHalfAngle : pnt > 5 ? fPhi + ps->fPredictionHalfAngle : fPhi) *
            kDegToRad;
        ps->pfStateEstXTemp[3] = T_FLOAT(s * std::cos(dPsi) * std::sin(dTheta));
        ps->pfStateEstXTemp[4] = T_FLOAT(s * std::sin(dPsi) * std::sin(dTheta));
        ps->pfStateEstXTemp[5] = T_FLOAT(s * std::cos(dTheta));
        const T_FLOAT fAhead = T_FLOAT((pnt % ps->iNumPredictionLines) + 1) * ps->fPredictionTimeStep;
        TovixAlgCoreUwsigproCommonKalmanLinMcuPredictPosition(ps->psKalman, ps->pfStateEstXTemp, fAhead,
                                                              &p->pfPoints[3 * pnt], &p->pfPoints[3 * pnt + 1],
                                                              &p->pfPoints[3 * pnt + 2]);
    }
}

// Copies the cone points of every entry into a set no reader holds and
// publishes it.
void publishCones(tPred* ps)
{
    tCone* psFree =
        TovixAlgCorePublishedSetFree(ps->psConeSets, int(TOVIX_MCTRL_NUM_CONE_SETS), &ps->psPublishedCone);
    if (psFree == nullptr)
    {
        ++ps->iUnpublishedCones;
        return;
    }
    const int iPts = 3 * ps->iNumPredictionPoints;
    psFree->iCycle = ps->iCycle;
    psFree->iNumPoints = ps->iNumPredictionPoints;
    // A track whose prediction is not finite (its filter state went
    // non-finite) has no cone: the operator window never gets NaN points.
    int n = 0;
    for (int i = 0; i < ps->iNumLists; ++i)
    {
        const tList* p = &ps->psLists[ps->piOrder[i]];
        bool bFinite = true;
        for (int v = 0; v < iPts && bFinite; ++v)
            bFinite = std::isfinite(p->pfPoints[v]);
        if (!bFinite)
        {
            ++ps->iNonFiniteCones;
            continue;
        }
        psFree->piTrackIds[n] = p->iTrackId;
        for (int v = 0; v < iPts; ++v)
            psFree->pfPoints[n * iPts + v] = p->pfPoints[v];
        ++n;
    }
    psFree->iNumTracks = n;
    TovixAlgCorePublishedSetPublish(&ps->psPublishedCone, psFree);
}

}  // namespace

void TovixAlgCoreSonarMainCtrlPredictionHeading(T_FLOAT vx, T_FLOAT vy, T_FLOAT vz, T_FLOAT* pfSpeed,
                                                T_FLOAT* pfPhiDeg, T_FLOAT* pfThetaDeg)
{
    const double s = std::sqrt(double(vx) * vx + double(vy) * vy + double(vz) * vz);
    *pfSpeed = T_FLOAT(s);
    *pfPhiDeg = T_FLOAT(std::atan2(double(vy), double(vx)) / kDegToRad);
    // A standing track (every new one) has no elevation of its heading:
    // horizontal, not acos(0 / 0).
    double c = s > 0.0 ? double(vz) / s : 0.0;
    c = c > 1.0 ? 1.0 : c < -1.0 ? -1.0 : c;
    *pfThetaDeg = T_FLOAT(std::acos(c) / kDegToRad);
}

tTovixAlgCoreSonarMainCtrlPrediction* TovixAlgCoreSonarMainCtrlPredictionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo, T_INT iStateDim, T_INT iMeasDim,
    T_INT iNumPredictionLines, T_INT iNumPredictionPoints, T_FLOAT fPredictionTimeStep,
    T_FLOAT fPredictionHalfAngle)
{
    TovixAlgCoreMessage("Initialization of the main control prediction module...", 0);
    if (iStateDim != 9 || iMeasDim != 3 || iNumPredictionLines < 1 || iNumPredictionPoints < 1)
    {
        TovixAlgCoreMessage("Main control prediction: state dimension 9, measurement dimension 3 and at least one "
                            "prediction line are needed.",
                            2);
        return nullptr;
    }
    tPred* ps = TovixAlgCoreModuleCreate<tPred>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bUseKalmanFilter = 1;
    TovixAlgCoreSonarMctrlKeepPredictionSetup(ps, *psGeo, iStateDim, iMeasDim, iNumPredictionLines,
                                              iNumPredictionPoints, fPredictionTimeStep, fPredictionHalfAngle);
    ps->sRefusedStepWarning.iIntervalMs = 60000;
    ps->iListCapacity = TOVIX_SONAR_TRACK_LIST_CAPACITY;
    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    if (bFailed)
        TovixAlgCoreMessage("Prediction list allocation failed!", 3);
    if (!bFailed)
    {
        ps->psKalman = TovixAlgCoreUwsigproCommonKalmanLinMcuInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                                  fSampleRate, iStateDim, iMeasDim);
        bFailed = ps->psKalman == nullptr;
    }
    if (bFailed)
    {
        TovixAlgCoreSonarMainCtrlPredictionFree(ps);
        return nullptr;
    }
    for (int k = 0; k < TOVIX_MCTRL_NUM_CONE_SETS; ++k)
    {
        tCone* p = &ps->psConeSets[k];
        p->iReaders.store(0, std::memory_order_relaxed);
        p->piTrackIds = ps->ppiConeIds[k];
        p->pfPoints = ps->ppfConePoints[k];
    }
    ps->psPublishedCone.store(nullptr, std::memory_order_relaxed);
    TovixAlgCoreSonarMainCtrlPredictionReset(ps);
    return ps;
}

tTovixAlgCoreSonarMainCtrlPredList* TovixAlgCoreSonarMainCtrlPredictionFindList(
    tTovixAlgCoreSonarMainCtrlPrediction* ps, int32_t iTrackId)
{
    for (int i = 0; i < ps->iNumLists; ++i)
        if (ps->psLists[ps->piOrder[i]].iTrackId == iTrackId)
            return &ps->psLists[ps->piOrder[i]];
    return nullptr;
}

void TovixAlgCoreSonarMainCtrlPredictionProcess(tTovixAlgCoreSonarMainCtrlPrediction* ps, T_FLOAT*** pppfMap,
                                                T_FLOAT fWeight, const T_FLOAT* pfPositionCart,
                                                const tTovixAlgCoreSonarDetectionSet* psSet, T_FLOAT fSoundVelocity)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Without a contact in the first list the map keeps its content.
    if (psSet == nullptr || psSet->psTracks == nullptr || psSet->iNumTracks < 1 ||
        psSet->psTracks[0].iNumContacts < 1)
        return;
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    TovixPalSet3DFloatToZero(pppfMap, g.iMapNumRange, g.iMapNumAzimuth, g.iMapNumElevation);
    const T_FLOAT c = fSoundVelocity > 0.0f ? fSoundVelocity : 1500.0f;
    ++ps->iCycle;
    for (int t = 0; t < psSet->iNumTracks; ++t)
    {
        const tTovixAlgCoreSonarTrackSnapshotList& L = psSet->psTracks[t];
        if (L.iNumContacts < 1)
            continue;
        const tTovixAlgCoreSonarTrackSnapshotContact* psNewest =
            &psSet->psTrackContacts[L.iFirstContact + L.iNumContacts - 1];
        tList* p = TovixAlgCoreSonarMainCtrlPredictionFindList(ps, L.iTrackId);
        bool bNew = false;
        if (p == nullptr)
        {
            p = newEntry(ps, L.iTrackId);
            if (p == nullptr)
            {
                ++ps->iRefused;
                continue;
            }
            bNew = true;
        }
        ps->pbSeen[p - ps->psLists] = 1;
        if (psNewest->iContactNumber != p->iLastContactNumber)
        {
            // A contact was appended since the last cycle: one filter step,
            // from the time of the contact the state stands at to the
            // newest.  (Not from the newest one's predecessor: the tracker
            // can append two contacts of one ping to a list, and a cycle
            // left out spans more than one ping.)
            if (bNew)
                p->fTimeStep = psNewest->fTimeStamp;
            else
                p->fTimeStep = psNewest->fTimeStamp - p->fStateTimeStamp;
            p->iLastContactNumber = psNewest->iContactNumber;
            // A step whose time stands still or runs back would shrink the
            // position covariance to rounding residue (no measurement noise
            // at T = 0) until its inverse overflows: it is refused, and the
            // track keeps its state and its time (a new one stands at its
            // first position).
            const bool bRefuse = !(p->fTimeStep > 0.0f);
            if (bNew || !bRefuse)
                p->fStateTimeStamp = psNewest->fTimeStamp;
            const double r = psNewest->fRange;
            const double az = psNewest->fAzimuth * kDegToRad, el = psNewest->fElevation * kDegToRad;
            const T_FLOAT z0 = T_FLOAT(r * std::sin(el) * std::cos(az));
            const T_FLOAT z1 = T_FLOAT(r * std::sin(el) * std::sin(az));
            const T_FLOAT z2 = T_FLOAT(r * std::cos(el));
            if (bNew)
            {
                p->pfStateEstX[0] = z0;
                p->pfStateEstX[1] = z1;
                p->pfStateEstX[2] = z2;
            }
            if (bRefuse)
            {
                ++ps->iRefusedSteps;
                TovixAlgCoreMessageLimited(&ps->sRefusedStepWarning,
                                           "Main control prediction: a track's filter step with a time step <= 0 s "
                                           "was refused (its contacts' time stamps do not rise).",
                                           TOVIX_MESSAGE_WARNING);
            }
            else
                TovixAlgCoreUwsigproCommonKalmanLinMcuProcess(ps->psKalman, p->fTimeStep, z0, z1, z2,
                                                              p->pfStateEstX, p->ppfCovMatP, p->ppfMeasNoisCovMatR);
            conePoints(ps, p);
        }
        addShare(ps, p, pppfMap, fWeight, pfPositionCart, c);
    }
    dropUnseen(ps);
    publishCones(ps);
}

int TovixAlgCoreSonarMainCtrlPredictionReset(tTovixAlgCoreSonarMainCtrlPrediction* ps)
{
    // The store the predictions followed starts again (its ids too).
    for (int k = 0; k < ps->iListCapacity; ++k)
    {
        clearEntry(ps, k);
        ps->pbSeen[k] = 0;
    }
    ps->iNumLists = 0;
    return 0;
}

int TovixAlgCoreSonarMainCtrlPredictionFree(tTovixAlgCoreSonarMainCtrlPrediction* ps)
{
    if (ps == nullptr)
        return 0;
    const int iResult = TovixUwsigproFreeChild(&ps->psKalman, TovixAlgCoreUwsigproCommonKalmanLinMcuFree);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
