/*
 * Keeps a store of tracks as a doubly linked chain of lists, each list being a doubly linked chain
 * of contacts from oldest to newest. Every record comes from one of two sources, chosen by psPool:
 * with a pool, records are popped from and pushed back to free stacks; without one, each is
 * allocated and freed singly through the memory manager. The helpers in the unnamed namespace hide
 * that choice, so the public functions mostly deal with linking, numbering and lookup. A store
 * must be filled, emptied and freed with the same memory context, and its lists must go back
 * before its pool is freed.
 */
#include "core/uwsigpro/sonar/contacts.h"

#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreSonarTrackingContact tContact;
typedef tTovixAlgCoreSonarTrackingContactList tList;
typedef tTovixAlgCoreSonarTrackList tTracks;

const int kDim = TOVIX_SONAR_STATE_DIM;
const char kListMissing[] = "The required contact list to be deleted is not exist.";

typedef tTovixAlgCoreSonarTrackPool tPool;

// A refused append of a pooled store: said at most once a second (the job
// may run into a full pool every ping).
void poolFull(tPool* psPool, const char* pcText)
{
    // Counted ahead of the limiter, so iRefused also grows for refusals whose message is held
    // back.
    ++psPool->iRefused;
    TovixAlgCoreMessageLimited(&psPool->sFullLimiter, pcText, 3);
}

// Supplies storage only: a pooled record still holds what its last user left in it, so newList
// overwrites it completely before linking it. Null means the refusal has already been reported.
tList* allocList(tTracks* psTracks, tTovixAlgCoreMemManagement* psMem)
{
    tList* psList = nullptr;
    tPool* psPool = psTracks->psPool;
    if (psPool != nullptr)
    {
        // The count is also the index just above the top entry: with 3 free lists, entry 2 is
        // handed out and 2 remain.
        if (psPool->iFreeLists > 0)
            psList = psPool->ppsFreeLists[--psPool->iFreeLists];
        else
            poolFull(psPool, "Contact list allocation failed! (the track store is full)");
        return psList;
    }
    if (TovixAlgCoreMemmanAlloc0D(&psList, int(sizeof(tList)), "psContactList", psMem) != 0)
    {
        TovixAlgCoreMessage("Contact list allocation failed!", 3);
        return nullptr;
    }
    return psList;
}

// Gives back the list record alone. Its contacts must have been released before, because their
// only anchor is this record. The caller's pointer is null afterwards in pool mode.
void releaseList(tTracks* psTracks, tList** ppsList, tTovixAlgCoreMemManagement* psMem)
{
    tPool* psPool = psTracks->psPool;
    if (psPool != nullptr)
    {
        // The stack has one slot per record, so this push stays in range as long as each record is
        // returned once per hand-out.
        psPool->ppsFreeLists[psPool->iFreeLists++] = *ppsList;
        *ppsList = nullptr;
        return;
    }
    TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(ppsList), int(sizeof(tList)), psMem);
}

// Appends an empty list to the end of the chain. The track id is advanced only once storage is
// there, so a refused list uses up no id.
tList* newList(tTracks* psTracks, tTovixAlgCoreMemManagement* psMem)
{
    tList* psList = allocList(psTracks, psMem);
    if (psList == nullptr)
        return nullptr;
    *psList = tList();
    psList->iNew = 1;
    psList->iTrackId = ++psTracks->iLastTrackId;
    psList->iDisplayState = 1;
    tList* psLast = psTracks->psLastContactList;
    // Number and id part company after a deletion: with lists 0, 1, 2 (ids 1, 2, 3), removing list
    // 1 leaves numbers 0, 1 with ids 1, 3, and the next list becomes number 2 with id 4.
    psList->iListNumber = psLast != nullptr ? psLast->iListNumber + 1 : 0;
    psList->psPrev = psLast;
    if (psLast != nullptr)
        psLast->psNext = psList;
    else
        psTracks->psFirstContactList = psList;
    psTracks->psLastContactList = psList;
    return psList;
}

// Releases a contact that the caller has unlinked or whose whole list is being emptied; the
// neighbours' links are not touched here.
void freeContact(tTracks* psTracks, tContact** ppsContact, tTovixAlgCoreMemManagement* psMem)
{
    tContact* ps = *ppsContact;
    tPool* psPool = psTracks->psPool;
    if (psPool != nullptr)
    {
        // The covariance matrix stays attached to the pooled record, ready for the contact that
        // gets it next.
        psPool->ppsFreeContacts[psPool->iFreeContacts++] = ps;
        *ppsContact = nullptr;
        return;
    }
    // The matrix goes first, since the only pointer to it lies in the record freed below.
    if (ps->ppfStateCovariance != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&ps->ppfStateCovariance), kDim, kDim, int(sizeof(T_FLOAT)),
                                 psMem);
    TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(ppsContact), int(sizeof(tContact)), psMem);
}

// Empties a list but leaves the list record linked and valid with no contacts.
void freeListContacts(tTracks* psTracks, tList* psList, tTovixAlgCoreMemManagement* psMem)
{
    tContact* ps = psList->psFirstContact;
    while (ps != nullptr)
    {
        // The successor is read before the release, which may destroy the record and clears ps.
        tContact* psNext = ps->psNext;
        freeContact(psTracks, &ps, psMem);
        ps = psNext;
    }
    psList->psFirstContact = psList->psLastContact = nullptr;
}

// Linear search by current number; null when no list carries it, which includes any negative
// number.
tList* findList(const tTracks* psTracks, int iListNumber)
{
    for (tList* ps = psTracks->psFirstContactList; ps != nullptr; ps = ps->psNext)
        if (ps->iListNumber == iListNumber)
            return ps;
    return nullptr;
}

// Also takes down a half-built pool: newPool clears the record first, so arrays that were not
// reached are null and are skipped. The arrays go in the reverse order of their allocation.
void freePool(tPool** ppsPool, tTovixAlgCoreMemManagement* psMem)
{
    tPool* ps = *ppsPool;
    if (ps == nullptr)
        return;
    const int L = ps->iListCapacity, C = ps->iContactCapacity;
    if (ps->pppfCovariances != nullptr)
        TovixAlgCoreMemmanFree3D(&ps->pppfCovariances, C, kDim, kDim, int(sizeof(T_FLOAT)), psMem);
    if (ps->ppsFreeContacts != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->ppsFreeContacts, C, int(sizeof(tContact*)), psMem);
    if (ps->psContacts != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->psContacts, C, int(sizeof(tContact)), psMem);
    if (ps->ppsFreeLists != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->ppsFreeLists, L, int(sizeof(tList*)), psMem);
    if (ps->psLists != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->psLists, L, int(sizeof(tList)), psMem);
    TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(ppsPool), int(sizeof(tPool)), psMem);
}

tPool* newPool(tTovixAlgCoreMemManagement* psMem, int L, int C)
{
    tPool* ps = nullptr;
    // Capacities below 1 are turned down before anything is allocated.
    if (L < 1 || C < 1 || TovixAlgCoreMemmanAlloc0D(&ps, int(sizeof(tPool)), "psTrackPool", psMem) != 0)
        return nullptr;
    *ps = tPool();
    // Set before the arrays are made, because freePool takes the sizes it hands to the memory
    // manager from these two fields, also after a failure halfway.
    ps->iListCapacity = L;
    ps->iContactCapacity = C;
    if (TovixAlgCoreMemmanAlloc1D(&ps->psLists, L, int(sizeof(tList)), "psContactList", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&ps->ppsFreeLists, L, int(sizeof(tList*)), "ppsFreeLists", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&ps->psContacts, C, int(sizeof(tContact)), "psContact", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&ps->ppsFreeContacts, C, int(sizeof(tContact*)), "ppsFreeContacts", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc3D(&ps->pppfCovariances, C, kDim, kDim, int(sizeof(T_FLOAT)), "ppfStateCovariance",
                                  psMem) != 0)
    {
        TovixAlgCoreMessage("Contact list allocation failed!", 3);
        freePool(&ps, psMem);
        return nullptr;
    }
    // Handed out from the top of the stacks: the first records first.
    for (int i = 0; i < L; ++i)
    {
        // With L = 4, slot 3 of the stack points at record 0, and the first pop reads slot 3.
        ps->psLists[i] = tList();
        ps->ppsFreeLists[i] = &ps->psLists[L - 1 - i];
    }
    for (int i = 0; i < C; ++i)
    {
        // The reset clears the matrix pointer, so it must come before the pairing. From here on
        // record i owns matrix i for the pool's lifetime.
        ps->psContacts[i] = tContact();
        ps->psContacts[i].ppfStateCovariance = ps->pppfCovariances[i];
        ps->ppsFreeContacts[i] = &ps->psContacts[C - 1 - i];
    }
    ps->iFreeLists = L;
    ps->iFreeContacts = C;
    ps->sFullLimiter.iIntervalMs = 1000;
    return ps;
}

// Copies the plain values only. Links and the covariance pointer stay out, so the copy refers to
// nothing in the live store.
void copyContact(const tContact* ps, tTovixAlgCoreSonarTrackSnapshotContact* psOut)
{
    psOut->iContactNumber = ps->iContactNumber;
    psOut->fPosX = ps->fPosX;
    psOut->fPosY = ps->fPosY;
    psOut->fPosZ = ps->fPosZ;
    psOut->fRange = ps->fRange;
    psOut->fAzimuth = ps->fAzimuth;
    psOut->fElevation = ps->fElevation;
    psOut->fVelX = ps->fVelX;
    psOut->fVelY = ps->fVelY;
    psOut->fVelZ = ps->fVelZ;
    psOut->fAccX = ps->fAccX;
    psOut->fAccY = ps->fAccY;
    psOut->fAccZ = ps->fAccZ;
    psOut->fWeight = ps->fWeight;
    psOut->fTravelTime = ps->fTravelTime;
    psOut->fTimeStamp = ps->fTimeStamp;
}

}  // namespace

tTovixAlgCoreSonarTrackList* TovixAlgCoreSonarTrackingNewPooledTrackList(tTovixAlgCoreMemManagement* psMem,
                                                                         int iListCapacity, int iContactCapacity)
{
    tTracks* psTracks = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psTracks, int(sizeof(tTracks)), "psTrackList", psMem) != 0)
    {
        TovixAlgCoreMessage("Contact list allocation failed!", 3);
        return nullptr;
    }
    *psTracks = tTracks();
    psTracks->psPool = newPool(psMem, iListCapacity, iContactCapacity);
    // The initial list is taken from the pool too, so a capacity of 5 leaves room for 4 more.
    if (psTracks->psPool == nullptr || newList(psTracks, psMem) == nullptr)
    {
        // This copes with either failure: without a pool there are no lists to walk, and freePool
        // returns at once on null.
        TovixAlgCoreSonarTrackingFreeTrackList(&psTracks, psMem);
        return nullptr;
    }
    return psTracks;
}

// Walks the live chain without taking a lock, so it must run where nothing changes the store
// meanwhile.
int TovixAlgCoreSonarTrackingSnapshot(const tTovixAlgCoreSonarTrackList* psTrackList,
                                      tTovixAlgCoreSonarTrackSnapshotList* psLists, int iListCapacity,
                                      tTovixAlgCoreSonarTrackSnapshotContact* psContacts, int iContactCapacity,
                                      int* piNumContacts)
{
    int iLists = 0, iContacts = 0;
    for (const tList* pl = psTrackList != nullptr ? psTrackList->psFirstContactList : nullptr;
         pl != nullptr && iLists < iListCapacity; pl = pl->psNext)
    {
        // Counted before copying so that a list is taken whole or not at all. With room for 10
        // contacts and lists of 6, 5 and 2, the second would need 11, so the copy ends with 1 list
        // and 6 contacts, although the third would have fitted.
        const int iCount = TovixAlgCoreSonarTrackingCountContacts(pl);
        if (iContacts + iCount > iContactCapacity)
            break;
        tTovixAlgCoreSonarTrackSnapshotList* psOut = &psLists[iLists++];
        psOut->iListNumber = pl->iListNumber;
        psOut->iTrackId = pl->iTrackId;
        psOut->iNew = pl->iNew;
        psOut->bConfirmed = pl->bConfirmed;
        psOut->bInUse = pl->bInUse;
        psOut->iDisplayState = pl->iDisplayState;
        // Taken before the contacts are copied, as iContacts moves on with each of them.
        psOut->iFirstContact = iContacts;
        psOut->iNumContacts = iCount;
        for (const tContact* pc = pl->psFirstContact; pc != nullptr; pc = pc->psNext)
            copyContact(pc, &psContacts[iContacts++]);
        // An emptied list has no newest contact and gets an all-zero matrix. Element (1, 2) lands
        // at index 1 * 9 + 2 = 11.
        const tContact* psNewest = pl->psLastContact;
        for (int i = 0; i < kDim; ++i)
            for (int k = 0; k < kDim; ++k)
                psOut->afCovariance[i * kDim + k] = psNewest != nullptr ? psNewest->ppfStateCovariance[i][k] : 0.0f;
    }
    if (piNumContacts != nullptr)
        *piNumContacts = iContacts;
    return iLists;
}

tTovixAlgCoreSonarTrackList* TovixAlgCoreSonarTrackingNewTrackList(tTovixAlgCoreMemManagement* psMem)
{
    tTracks* psTracks = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psTracks, int(sizeof(tTracks)), "psTrackList", psMem) != 0)
    {
        TovixAlgCoreMessage("Contact list allocation failed!", 3);
        return nullptr;
    }
    *psTracks = tTracks();
    // On failure nothing is linked yet and there is no pool, so freeing the record alone is
    // enough.
    if (newList(psTracks, psMem) == nullptr)
    {
        TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&psTracks), int(sizeof(tTracks)), psMem);
        return nullptr;
    }
    return psTracks;
}

tTovixAlgCoreSonarTrackingContact* TovixAlgCoreSonarTrackingGetContact(tTovixAlgCoreSonarTrackList* psTrackList,
                                                                       tTovixAlgCoreMemManagement* psMem,
                                                                       int iListNumber)
{
    if (psTrackList == nullptr)
        return nullptr;
    tList* psList = psTrackList->psFirstContactList;
    // Only a positive number is looked up; 0 or less means the first list. An empty chain always
    // leads to a new list.
    if (iListNumber > 0 || psList == nullptr)
    {
        // The number asked for is not forced on a new list: with lists 0 to 2, a request for 7
        // creates list 3. Callers needing the number must read it from the store.
        psList = iListNumber > 0 ? findList(psTrackList, iListNumber) : nullptr;
        if (psList == nullptr && (psList = newList(psTrackList, psMem)) == nullptr)
            return nullptr;
    }
    tContact* ps = nullptr;
    tPool* psPool = psTrackList->psPool;
    if (psPool != nullptr)
    {
        if (psPool->iFreeContacts == 0)
        {
            poolFull(psPool, "Contact allocation failed! (the track store is full)");
            return nullptr;
        }
        ps = psPool->ppsFreeContacts[--psPool->iFreeContacts];
        // Saved across the reset, which would otherwise lose the record's own pool matrix.
        T_FLOAT** ppfCovariance = ps->ppfStateCovariance;
        *ps = tContact();
        ps->ppfStateCovariance = ppfCovariance;
    }
    else
    {
        if (TovixAlgCoreMemmanAlloc0D(&ps, int(sizeof(tContact)), "psContact", psMem) != 0)
        {
            TovixAlgCoreMessage("Contact allocation failed!", 3);
            return nullptr;
        }
        *ps = tContact();
        if (TovixAlgCoreMemmanAlloc2D(&ps->ppfStateCovariance, kDim, kDim, int(sizeof(T_FLOAT)),
                                      "ppfStateCovariance", psMem) != 0)
        {
            TovixAlgCoreMessage("State covariance allocation failed!", 3);
            TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&ps), int(sizeof(tContact)), psMem);
            return nullptr;
        }
    }
    // Needed for pooled records in particular, whose matrix still holds the previous contact's
    // values.
    for (int i = 0; i < kDim; ++i)
        for (int j = 0; j < kDim; ++j)
            ps->ppfStateCovariance[i][j] = 0.0f;
    tContact* psOlder = psList->psLastContact;
    ps->psPrev = psOlder;
    // Counts on from the newest contact left: after 0, 1, 2, deleting 1 makes the next one 3,
    // while deleting 2 makes the next one 2 again.
    ps->iContactNumber = psOlder != nullptr ? psOlder->iContactNumber + 1 : 0;
    if (psOlder != nullptr)
        psOlder->psNext = ps;
    else
        psList->psFirstContact = ps;
    psList->psLastContact = ps;
    psList->bInUse = 1;
    return ps;
}

int TovixAlgCoreSonarTrackingDeleteContact(tTovixAlgCoreSonarTrackList* psTrackList, tTovixAlgCoreMemManagement* psMem,
                                           int iListNumber, int iPosition)
{
    tList* psList = psTrackList != nullptr ? findList(psTrackList, iListNumber) : nullptr;
    if (psList == nullptr)
    {
        TovixAlgCoreMessage(kListMissing, 2);
        return -1;
    }
    // Position 3 takes two steps from the oldest contact. A position past the end leaves ps null.
    tContact* ps = psList->psFirstContact;
    for (int m = 1; ps != nullptr && m < iPosition; ++m)
        ps = ps->psNext;
    // For a position below 1 the loop does not run and ps is the oldest contact, so the position
    // itself must be tested to keep that contact from being deleted.
    if (iPosition < 1 || ps == nullptr)
    {
        TovixAlgCoreMessage("The required contact to be deleted is not exist.", 2);
        return -1;
    }
    // Both neighbours, or the list's ends, are joined up while the record's links can still be
    // read. Removing the last contact leaves an empty list in the chain.
    if (ps->psPrev != nullptr)
        ps->psPrev->psNext = ps->psNext;
    else
        psList->psFirstContact = ps->psNext;
    if (ps->psNext != nullptr)
        ps->psNext->psPrev = ps->psPrev;
    else
        psList->psLastContact = ps->psPrev;
    freeContact(psTrackList, &ps, psMem);
    return 0;
}

int TovixAlgCoreSonarTrackingDeleteContactList(tTovixAlgCoreSonarTrackList* psTrackList,
                                               tTovixAlgCoreMemManagement* psMem, int iListNumber)
{
    if (psTrackList == nullptr)
        return 0;
    tList* psList = findList(psTrackList, iListNumber);
    if (psList == nullptr)
        TovixAlgCoreMessage(kListMissing, 2);
    else
    {
        // Unlinked first, so the chain is whole again before the record is given back.
        if (psList->psPrev != nullptr)
            psList->psPrev->psNext = psList->psNext;
        else
            psTrackList->psFirstContactList = psList->psNext;
        if (psList->psNext != nullptr)
            psList->psNext->psPrev = psList->psPrev;
        else
            psTrackList->psLastContactList = psList->psPrev;
        freeListContacts(psTrackList, psList, psMem);
        releaseList(psTrackList, &psList, psMem);
        // Raised only when a list really went, telling holders of a list number that it may now
        // mean another list.
        ++psTrackList->iNumbering;
    }
    // Removing list 1 of 0, 1, 2, 3 turns the former 2 and 3 into 1 and 2, and 3 is returned. The
    // track ids are left alone.
    int n = 0;
    for (tList* ps = psTrackList->psFirstContactList; ps != nullptr; ps = ps->psNext)
        ps->iListNumber = n++;
    return n;
}

void TovixAlgCoreSonarTrackingFreeTrackList(tTovixAlgCoreSonarTrackList** ppsTrackList,
                                            tTovixAlgCoreMemManagement* psMem)
{
    if (ppsTrackList == nullptr || *ppsTrackList == nullptr)
        return;
    tTracks* psTracks = *ppsTrackList;
    tList* ps = psTracks->psFirstContactList;
    while (ps != nullptr)
    {
        tList* psNext = ps->psNext;
        freeListContacts(psTracks, ps, psMem);
        // With a pool this only pushes onto its stacks, so the pool has to outlive the loop; the
        // memory itself goes in freePool.
        releaseList(psTracks, &ps, psMem);
        ps = psNext;
    }
    freePool(&psTracks->psPool, psMem);
    TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(ppsTrackList), int(sizeof(tTracks)), psMem);
}

// Walks the chain on every call, as no count is stored; a null store counts as 0.
int TovixAlgCoreSonarTrackingCountLists(const tTovixAlgCoreSonarTrackList* psTrackList)
{
    int n = 0;
    for (const tList* ps = psTrackList != nullptr ? psTrackList->psFirstContactList : nullptr; ps != nullptr;
         ps = ps->psNext)
        ++n;
    return n;
}

// Takes time in proportion to the track's length; null and empty lists both give 0.
int TovixAlgCoreSonarTrackingCountContacts(const tTovixAlgCoreSonarTrackingContactList* psList)
{
    int n = 0;
    for (const tContact* ps = psList != nullptr ? psList->psFirstContact : nullptr; ps != nullptr; ps = ps->psNext)
        ++n;
    return n;
}
