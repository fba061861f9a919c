#include "core/uwsigpro/sonar/contacts.h"

#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreSonarTrackingContact tContact;
typedef tTovixAlgCoreSonarTrackingContactList tList;
typedef tTovixAlgCoreSonarTrackList tTracks;

const int kDim = TOVIX_SONAR_STATE_DIM;
const char kListMissing[] = "The required contact list to be deleted is not exist.";

tList* newList(tTracks* psTracks, tTovixAlgCoreMemManagement* psMem)
{
    tList* psList = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psList, int(sizeof(tList)), "psContactList", psMem) != 0)
    {
        TovixAlgCoreMessage("Contact list allocation failed!", 3);
        return nullptr;
    }
    *psList = tList();
    psList->iNew = 1;
    tList* psLast = psTracks->psLastContactList;
    psList->iListNumber = psLast != nullptr ? psLast->iListNumber + 1 : 0;
    psList->psPrev = psLast;
    if (psLast != nullptr)
        psLast->psNext = psList;
    else
        psTracks->psFirstContactList = psList;
    psTracks->psLastContactList = psList;
    return psList;
}

void freeContact(tContact** ppsContact, tTovixAlgCoreMemManagement* psMem)
{
    tContact* ps = *ppsContact;
    if (ps->ppfStateCovariance != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&ps->ppfStateCovariance), kDim, kDim, int(sizeof(T_FLOAT)),
                                 psMem);
    TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(ppsContact), int(sizeof(tContact)), psMem);
}

void freeListContacts(tList* psList, tTovixAlgCoreMemManagement* psMem)
{
    tContact* ps = psList->psFirstContact;
    while (ps != nullptr)
    {
        tContact* psNext = ps->psNext;
        freeContact(&ps, psMem);
        ps = psNext;
    }
    psList->psFirstContact = psList->psLastContact = nullptr;
}

tList* findList(const tTracks* psTracks, int iListNumber)
{
    for (tList* ps = psTracks->psFirstContactList; ps != nullptr; ps = ps->psNext)
        if (ps->iListNumber == iListNumber)
            return ps;
    return nullptr;
}

}  // namespace

tTovixAlgCoreSonarTrackList* TovixAlgCoreSonarTrackingNewTrackList(tTovixAlgCoreMemManagement* psMem)
{
    tTracks* psTracks = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psTracks, int(sizeof(tTracks)), "psTrackList", psMem) != 0)
    {
        TovixAlgCoreMessage("Contact list allocation failed!", 3);
        return nullptr;
    }
    *psTracks = tTracks();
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
    if (iListNumber > 0 || psList == nullptr)
    {
        psList = iListNumber > 0 ? findList(psTrackList, iListNumber) : nullptr;
        if (psList == nullptr && (psList = newList(psTrackList, psMem)) == nullptr)
            return nullptr;
    }
    tContact* ps = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&ps, int(sizeof(tContact)), "psContact", psMem) != 0)
    {
        TovixAlgCoreMessage("Contact allocation failed!", 3);
        return nullptr;
    }
    *ps = tContact();
    if (TovixAlgCoreMemmanAlloc2D(&ps->ppfStateCovariance, kDim, kDim, int(sizeof(T_FLOAT)), "ppfStateCovariance",
                                  psMem) != 0)
    {
        TovixAlgCoreMessage("State covariance allocation failed!", 3);
        TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&ps), int(sizeof(tContact)), psMem);
        return nullptr;
    }
    for (int i = 0; i < kDim; ++i)
        for (int j = 0; j < kDim; ++j)
            ps->ppfStateCovariance[i][j] = 0.0f;
    tContact* psOlder = psList->psLastContact;
    ps->psPrev = psOlder;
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
    tContact* ps = psList->psFirstContact;
    for (int m = 1; ps != nullptr && m < iPosition; ++m)
        ps = ps->psNext;
    if (iPosition < 1 || ps == nullptr)
    {
        TovixAlgCoreMessage("The required contact to be deleted is not exist.", 2);
        return -1;
    }
    if (ps->psPrev != nullptr)
        ps->psPrev->psNext = ps->psNext;
    else
        psList->psFirstContact = ps->psNext;
    if (ps->psNext != nullptr)
        ps->psNext->psPrev = ps->psPrev;
    else
        psList->psLastContact = ps->psPrev;
    freeContact(&ps, psMem);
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
        if (psList->psPrev != nullptr)
            psList->psPrev->psNext = psList->psNext;
        else
            psTrackList->psFirstContactList = psList->psNext;
        if (psList->psNext != nullptr)
            psList->psNext->psPrev = psList->psPrev;
        else
            psTrackList->psLastContactList = psList->psPrev;
        freeListContacts(psList, psMem);
        TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&psList), int(sizeof(tList)), psMem);
    }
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
    tList* ps = (*ppsTrackList)->psFirstContactList;
    while (ps != nullptr)
    {
        tList* psNext = ps->psNext;
        freeListContacts(ps, psMem);
        TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&ps), int(sizeof(tList)), psMem);
        ps = psNext;
    }
    TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(ppsTrackList), int(sizeof(tTracks)), psMem);
}

int TovixAlgCoreSonarTrackingCountLists(const tTovixAlgCoreSonarTrackList* psTrackList)
{
    int n = 0;
    for (const tList* ps = psTrackList != nullptr ? psTrackList->psFirstContactList : nullptr; ps != nullptr;
         ps = ps->psNext)
        ++n;
    return n;
}

int TovixAlgCoreSonarTrackingCountContacts(const tTovixAlgCoreSonarTrackingContactList* psList)
{
    int n = 0;
    for (const tContact* ps = psList != nullptr ? psList->psFirstContact : nullptr; ps != nullptr; ps = ps->psNext)
        ++n;
    return n;
}
