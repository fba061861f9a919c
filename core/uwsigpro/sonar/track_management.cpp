// Track management of one ping: the free contacts open tracks
// (initialisation), tracks are confirmed by the product of their
// association weights (extraction), and weak tracks whose history is full
// are deleted (cancellation).
#include "core/uwsigpro/sonar/tracking.h"

namespace
{

typedef tTovixAlgCoreSonarTrackingContactList tList;

}  // namespace

void TovixAlgCoreSonarTrackInitialisationProcess(tTovixAlgCoreSonarTracking* ps,
                                                 const tTovixAlgCoreSonarContactData* psContacts, T_INT iNumContacts)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psTrackInitialisation->psProfiler);
    tTovixAlgCoreSonarTrackList* psStore = ps->psTrackList;
    // An empty store (the cancellation deleted every list) starts again at
    // list 0, which the append makes.
    if (psStore == nullptr)
        return;
    const int n = iNumContacts < ps->iContactCapacity ? iNumContacts : ps->iContactCapacity;
    // The first free contact joins list 0; then the list number follows the
    // last list as it was before the previous append: pairs of free
    // contacts open the next lists.
    int a = 0;
    for (int j = 0; j < n; ++j)
    {
        if (ps->piGateOwner[j] >= 0)
            continue;
        const tList* psLast = psStore->psLastContactList;
        const int iLastNumber = psLast != nullptr ? psLast->iListNumber : -1;
        tTovixAlgCoreSonarTrackingContact* pc = TovixAlgCoreSonarTrackingAppend(ps, a);
        if (pc == nullptr)
            return;  // the store is full (said by the store)
        pc->fPosX = ps->pfMeasPos[3 * j];
        pc->fPosY = ps->pfMeasPos[3 * j + 1];
        pc->fPosZ = ps->pfMeasPos[3 * j + 2];
        pc->fRange = psContacts[j].fRange;
        pc->fAzimuth = psContacts[j].fAzimuth;
        pc->fElevation = psContacts[j].fElevation;
        pc->bFromInitialisation = 1;
        for (int r = 0; r < ps->iStateDim; ++r)
            for (int k = 0; k < ps->iStateDim; ++k)
                pc->ppfStateCovariance[r][k] = r == k ? ps->fTimeStep : 0.0f;
        psStore->psLastContactList->bConfirmed = 0;
        a = iLastNumber + 1;
    }
}

void TovixAlgCoreSonarTrackExtractionProcess(tTovixAlgCoreSonarTracking* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psTrackExtraction->psProfiler);
    for (tList* pl = ps->psTrackList->psFirstContactList; pl != nullptr; pl = pl->psNext)
    {
        const T_FLOAT p = TovixAlgCoreSonarTrackingWeightProduct(pl);
        if (p > 0.75f)
            pl->bConfirmed = 1;
        else if (p > 0.5f && p < 0.75f)
            pl->bConfirmed = 0;
    }
}

void TovixAlgCoreSonarTrackCancellationProcess(tTovixAlgCoreSonarTracking* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psTrackCancellation->psProfiler);
    tList* pl = ps->psTrackList->psFirstContactList;
    while (pl != nullptr)
    {
        tList* psNext = pl->psNext;
        if (TovixAlgCoreSonarTrackingWeightProduct(pl) < 0.5f && pl->psLastContact != nullptr &&
            pl->psLastContact->iContactNumber == ps->iMaxHistory)
            TovixAlgCoreSonarTrackingDeleteContactList(ps->psTrackList, ps->psMemManagement, pl->iListNumber);
        pl = psNext;
    }
}
