#ifndef TOVIX_CORE_UWSIGPRO_SONAR_CONTACTS_H
#define TOVIX_CORE_UWSIGPRO_SONAR_CONTACTS_H
// The records in which the sonar hands its detections on: the contacts of
// one ping (a flat array the detection fills) and the track store of the
// tracking, a chain of contact lists, each the history of one track (oldest
// contact first).  Lists, contacts and their covariances belong to the
// memory context the store operations are given (the tracking's).
//
// Positions are Cartesian metres (x = r sin(el) cos(az), y = r sin(el)
// sin(az), z = r cos(el)); angles in degrees, the elevation measured from
// the vertical (90: horizontal plane).
#include <cstdint>

#include "core/runtime/memman.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_SONAR_STATE_DIM = 9  // x, y, z, vx, vy, vz, ax, ay, az
};

typedef struct tTovixAlgCoreSonarContactData
{
    T_FLOAT fAzimuth;      // degrees, from the centre of the receive fan
    T_FLOAT fElevation;    // degrees from the vertical; the detection writes 90
    T_FLOAT fRange;        // m
    T_FLOAT fSpeed;        // m/s radial; the detection writes 0
    T_FLOAT fSignalType;   // type number of the first transmit signal
    T_FLOAT fReserved;
    T_FLOAT fLevel;        // dB, 20 log10 of the region's peak
    int32_t iTrackNumber;  // 0: no track; else the number of the associated list
    uint8_t bReserved;
    uint8_t bFilteredOut;  // marked by the speed or clutter filter
} tTovixAlgCoreSonarContactData;

typedef struct tTovixAlgCoreSonarTrackingContact
{
    int32_t iContactNumber;  // 0 for a list's first contact, then the previous one's + 1; never renumbered
    T_FLOAT fPosX, fPosY, fPosZ;
    T_FLOAT fRange;
    T_FLOAT fAzimuth;
    T_FLOAT fElevation;
    T_FLOAT fVelX, fVelY, fVelZ;
    T_FLOAT fAccX, fAccY, fAccZ;
    T_FLOAT fWeight;
    T_FLOAT** ppfStateCovariance;  // [9][9]
    T_FLOAT fTravelTime;
    T_FLOAT fTimeStamp;  // s
    struct tTovixAlgCoreSonarTrackingContact* psNext;  // newer
    struct tTovixAlgCoreSonarTrackingContact* psPrev;  // older
} tTovixAlgCoreSonarTrackingContact;

typedef struct tTovixAlgCoreSonarTrackingContactList
{
    uint8_t bInUse;       // 1 when a contact was appended; cleared by the prediction map once used
    int32_t iListNumber;  // position in the chain, 0 first
    int32_t iNew;         // 1 at creation
    uint8_t bConfirmed;   // 1 confirmed, 0 tentative
    tTovixAlgCoreSonarTrackingContact* psLastContact;
    tTovixAlgCoreSonarTrackingContact* psFirstContact;
    struct tTovixAlgCoreSonarTrackingContactList* psNext;
    struct tTovixAlgCoreSonarTrackingContactList* psPrev;
} tTovixAlgCoreSonarTrackingContactList;

typedef struct tTovixAlgCoreSonarTrackList
{
    tTovixAlgCoreSonarTrackingContactList* psFirstContactList;
    tTovixAlgCoreSonarTrackingContactList* psLastContactList;
} tTovixAlgCoreSonarTrackList;

// A track list holding one empty list (number 0, new), or null when it
// cannot be allocated (with the allocation message).
tTovixAlgCoreSonarTrackList* TovixAlgCoreSonarTrackingNewTrackList(tTovixAlgCoreMemManagement* psMem);
// A new zeroed contact appended to list iListNumber (0: the first list).
// When that list does not exist, one list is appended after the last (its
// number the last one's + 1) and takes the contact.  Null when an
// allocation fails (level-3 message).
tTovixAlgCoreSonarTrackingContact* TovixAlgCoreSonarTrackingGetContact(tTovixAlgCoreSonarTrackList* psTrackList,
                                                                       tTovixAlgCoreMemManagement* psMem,
                                                                       int iListNumber);
// Removes the iPosition-th contact (1: the oldest) of list iListNumber.
// 0, or -1 with a level-2 message when the list or the contact does not
// exist (nothing changed).
int TovixAlgCoreSonarTrackingDeleteContact(tTovixAlgCoreSonarTrackList* psTrackList, tTovixAlgCoreMemManagement* psMem,
                                           int iListNumber, int iPosition);
// Removes list iListNumber with its contacts, renumbers the rest 0, 1, ...
// in chain order and returns how many remain (a missing list: a level-2
// message, nothing removed, still renumbered).
int TovixAlgCoreSonarTrackingDeleteContactList(tTovixAlgCoreSonarTrackList* psTrackList,
                                               tTovixAlgCoreMemManagement* psMem, int iListNumber);
// Frees every list, contact and covariance and the track list itself (the
// pointer becomes null); nothing without a track list.
void TovixAlgCoreSonarTrackingFreeTrackList(tTovixAlgCoreSonarTrackList** ppsTrackList,
                                            tTovixAlgCoreMemManagement* psMem);
// Lists in the chain and contacts of a list.
int TovixAlgCoreSonarTrackingCountLists(const tTovixAlgCoreSonarTrackList* psTrackList);
int TovixAlgCoreSonarTrackingCountContacts(const tTovixAlgCoreSonarTrackingContactList* psList);

#endif
