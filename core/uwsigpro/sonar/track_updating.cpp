// Track updating by probabilistic data association: every list that holds
// a contact gets one new contact per ping, the Kalman prediction from its newest
// contact corrected by the weighted innovations of the free contacts in its
// gate.
#include <cmath>

#include "core/runtime/message.h"
#include "core/uwsigpro/sonar/tracking.h"

namespace
{

typedef tTovixAlgCoreSonarTracking tTrk;
typedef tTovixAlgCoreSonarTrackingContact tContact;

const double kPi = 3.14159265358979323846;
const double kDegrees = 180.0 / kPi;

T_FLOAT det3(T_FLOAT** S)
{
    return S[0][0] * (S[1][1] * S[2][2] - S[1][2] * S[2][1]) - S[0][1] * (S[1][0] * S[2][2] - S[1][2] * S[2][0]) +
           S[0][2] * (S[1][0] * S[2][1] - S[1][1] * S[2][0]);
}

void stateOf(const tContact* pc, T_FLOAT* x)
{
    const T_FLOAT v[9] = {pc->fPosX, pc->fPosY, pc->fPosZ, pc->fVelX, pc->fVelY,
                          pc->fVelZ, pc->fAccX, pc->fAccY, pc->fAccZ};
    for (int i = 0; i < 9; ++i)
        x[i] = v[i];
}

void setState(tContact* pc, const T_FLOAT* x)
{
    pc->fPosX = x[0];
    pc->fPosY = x[1];
    pc->fPosZ = x[2];
    pc->fVelX = x[3];
    pc->fVelY = x[4];
    pc->fVelZ = x[5];
    pc->fAccX = x[6];
    pc->fAccY = x[7];
    pc->fAccZ = x[8];
    pc->fRange = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    pc->fAzimuth = T_FLOAT(std::atan2(double(x[1]), double(x[0])) * kDegrees);
    // At the origin the elevation is undefined: the horizontal plane.
    pc->fElevation = pc->fRange > 0.0f ? T_FLOAT(std::acos(double(x[2] / pc->fRange)) * kDegrees) : 90.0f;
}

// One step: list i gets its new contact.
void updateList(tTrk* ps, int i, tTovixAlgCoreSonarContactData* psContacts, int n)
{
    tContact* pc = TovixAlgCoreSonarTrackingAppend(ps, i);
    if (pc == nullptr)
        return;  // the store is full (said by the store)
    T_FLOAT* x = ps->pfStateEstTemp;
    const tContact* pq = pc->psPrev;
    const int N = ps->iStateDim;
    for (int r = 0; r < N; ++r)
        for (int k = 0; k < N; ++k)
            pc->ppfStateCovariance[r][k] = pq != nullptr ? pq->ppfStateCovariance[r][k] : 0.0f;
    if (pq != nullptr)
        stateOf(pq, x);
    else
        for (int r = 0; r < N; ++r)
            x[r] = 0.0f;
    tTovixAlgCoreUwsigproCommonKalmanLin* psKf = ps->psKalman;
    const int iPredicted = TovixAlgCoreUwsigproCommonKalmanLinPredict(psKf, ps->fTimeStep, x, pc->ppfStateCovariance,
                                                                      ps->ppfMeasNoisCovMatR);
    const T_FLOAT* pfPredicted = psKf->pfTempRes4D;
    const T_FLOAT fDet = det3(psKf->ppfInnoCovS);
    const T_FLOAT fRootDet = std::sqrt(fDet > 0.0f ? fDet : 0.0f);
    const T_FLOAT fVolume = ps->fUnitVolume * std::pow(ps->fGateThreshold, T_FLOAT(ps->iMeasDim) * 0.5f) * fRootDet;
    for (int j = 0; j < n; ++j)
    {
        ps->pfGateDistance[j] = 0.0f;
        ps->pfContactLikelihood[j] = 0.0f;
    }
    // Gating: only where S could be inverted (else the track keeps its
    // prediction).  The likelihood ratio of a gated contact against clutter
    // is P_D N(nu; 0, S) / lambda, the clutter density lambda taken from the
    // ping itself: the m contacts in the gate spread over its volume V
    // (lambda = m / V, in 1/m^3).  The ratio has no unit, so it can stand
    // beside 1 - P_D P_G in the weights; the bare density P_D exp(-d^2/2) / V
    // (1/m^3) cannot: with R = 1 m^2 it kept every weight below 0.24, and a
    // track's weights sank from ping to ping as its covariance grew.
    int iInGate = 0;
    if (iPredicted == 0 && fVolume > 0.0f)
        for (int j = 0; j < n; ++j)
        {
            if (ps->piGateOwner[j] >= 0)
                continue;
            const T_FLOAT* z = &ps->pfMeasPos[3 * j];
            const T_FLOAT nu[3] = {z[0] - pfPredicted[0], z[1] - pfPredicted[1], z[2] - pfPredicted[2]};
            const T_FLOAT d2 = TovixAlgCoreSonarTrackingGateDistance(psKf->ppfInnoCovInvS, nu);
            ps->pfGateDistance[j] = d2;
            if (d2 <= ps->fGateThreshold)
            {
                ps->pfContactLikelihood[j] = std::exp(-0.5f * d2);
                ++iInGate;
                ps->piGateOwner[j] = i;
                psContacts[j].iTrackNumber = i;
            }
        }
    T_FLOAT fSumLikelihood = 0.0f;
    if (iInGate > 0)
    {
        // P_D / (sqrt((2 pi)^M det S) lambda) with lambda = m / V.
        const T_FLOAT fGaussNorm = std::pow(T_FLOAT(2.0 * kPi), T_FLOAT(ps->iMeasDim) * 0.5f) * fRootDet;
        const T_FLOAT fScale = ps->fDetectionProbability * fVolume / (fGaussNorm * T_FLOAT(iInGate));
        for (int j = 0; j < n; ++j)
            if (ps->piGateOwner[j] == i)
            {
                ps->pfContactLikelihood[j] *= fScale;
                fSumLikelihood += ps->pfContactLikelihood[j];
            }
    }
    // Weighted innovation nu and the spread Psi of the weighted innovations.
    T_FLOAT** ppfPsi = ps->ppfTempFourth;
    T_FLOAT** ppfNuNu = ps->ppfTempFifth;
    T_FLOAT nu[3] = {0.0f, 0.0f, 0.0f};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            ppfPsi[r][k] = 0.0f;
    pc->fWeight = 0.0f;
    const T_FLOAT fDenominator = fSumLikelihood + 1.0f - ps->fDetectionProbability * ps->fGateProbability;
    for (int j = 0; j < n; ++j)
    {
        if (ps->piGateOwner[j] != i)
            continue;
        const T_FLOAT beta = ps->pfContactLikelihood[j] / fDenominator;
        pc->fWeight += beta;
        const T_FLOAT* z = &ps->pfMeasPos[3 * j];
        const T_FLOAT nuj[3] = {z[0] - pfPredicted[0], z[1] - pfPredicted[1], z[2] - pfPredicted[2]};
        for (int r = 0; r < 3; ++r)
        {
            nu[r] += beta * nuj[r];
            for (int k = 0; k < 3; ++k)
                ppfPsi[r][k] += beta * nuj[r] * nuj[k];
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
        {
            ppfNuNu[r][k] = nu[r] * nu[k];
            ppfPsi[r][k] -= ppfNuNu[r][k];
        }
    if (nu[0] != 0.0f || nu[1] != 0.0f || nu[2] != 0.0f)
        TovixAlgCoreUwsigproCommonKalmanLinUpdate(psKf, ps->fTimeStep, nu[0], nu[1], nu[2], x);
    TovixAlgCoreUwsigproCommonKalmanLinPdaCovariance(psKf, pc->fWeight, ppfPsi, pc->ppfStateCovariance);
    setState(pc, x);
}

}  // namespace

void TovixAlgCoreSonarTrackUpdatingProcess(tTovixAlgCoreSonarTracking* ps, tTovixAlgCoreSonarContactData* psContacts,
                                           T_INT iNumContacts)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psTrackUpdating != nullptr ? ps->psTrackUpdating->psProfiler : nullptr);
    if (ps->psTrackList == nullptr || psContacts == nullptr || iNumContacts < 1 || ps->psKalman == nullptr)
    {
        // Said when the contacts stop coming, not for every quiet ping (the
        // job may run inline on the processing thread).
        ++ps->iPingsWithoutContacts;
        if (!ps->bNoContactsSaid)
        {
            ps->bNoContactsSaid = 1;
            TovixAlgCoreMessageLimited(&ps->sNoContactsLimiter, "No track list or contacts available.", 1);
        }
        return;
    }
    ps->bNoContactsSaid = 0;
    const int n = iNumContacts < ps->iContactCapacity ? iNumContacts : ps->iContactCapacity;
    // Every list that holds a contact, the newest list too: left out, a
    // lone target (one contact a ping, so one list) was never updated and
    // its list only gathered initialisation contacts.  Only the empty list
    // of a new store has nothing to predict from.
    const int iLists = TovixAlgCoreSonarTrackingCountLists(ps->psTrackList);
    const tTovixAlgCoreSonarTrackingContactList* pl = ps->psTrackList->psFirstContactList;
    for (int i = 0; i < iLists && pl != nullptr; ++i, pl = pl->psNext)
        if (pl->psLastContact != nullptr)
            updateList(ps, i, psContacts, n);
}
