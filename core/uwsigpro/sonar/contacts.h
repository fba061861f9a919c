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
#include "core/runtime/message.h"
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
    // s: the time of the ping the contact belongs to, counted for its list
    // (its first contact carries one ping interval, every later one the
    // time elapsed since its predecessor's ping added; contacts of one ping
    // carry the same stamp).  The simulated tracks keep their own rule.
    T_FLOAT fTimeStamp;
    struct tTovixAlgCoreSonarTrackingContact* psNext;  // newer
    struct tTovixAlgCoreSonarTrackingContact* psPrev;  // older
    // Made by the track initialisation from a free contact: its weight (0)
    // is no association weight and stays out of the list's weight product.
    uint8_t bFromInitialisation;
    // The sonar's clock (s) at the ping the contact was appended in.
    double dPingTime;
} tTovixAlgCoreSonarTrackingContact;

typedef struct tTovixAlgCoreSonarTrackingContactList
{
    uint8_t bInUse;       // 1 when a contact was appended; cleared by the prediction map once used
    int32_t iListNumber;  // position in the chain, 0 first
    int32_t iTrackId;     // 1, 2, ... in order of creation; never renumbered nor reused within a store
    int32_t iNew;         // 1 at creation
    uint8_t bConfirmed;   // 1 confirmed, 0 tentative
    // The operator window's display state of the track (0 hidden, 1 normal
    // at creation, 2 marked).  The window never writes the store: it posts
    // the state to the tracking, which sets it at the start of its next job.
    int32_t iDisplayState;
    tTovixAlgCoreSonarTrackingContact* psLastContact;
    tTovixAlgCoreSonarTrackingContact* psFirstContact;
    struct tTovixAlgCoreSonarTrackingContactList* psNext;
    struct tTovixAlgCoreSonarTrackingContactList* psPrev;
} tTovixAlgCoreSonarTrackingContactList;

// Records of a track store made at init, so that appending and deleting
// on the detection job allocate nothing: lists, contacts and one 9 x 9
// covariance per contact, handed out from free stacks and given back.  A
// full pool refuses the append (rate-limited message); the store stays as
// it is.
typedef struct tTovixAlgCoreSonarTrackPool
{
    int32_t iListCapacity, iContactCapacity;
    int32_t iFreeLists, iFreeContacts;  // entries on the free stacks
    tTovixAlgCoreSonarTrackingContactList* psLists;        // [list capacity]
    tTovixAlgCoreSonarTrackingContactList** ppsFreeLists;  // [list capacity]
    tTovixAlgCoreSonarTrackingContact* psContacts;         // [contact capacity]
    tTovixAlgCoreSonarTrackingContact** ppsFreeContacts;   // [contact capacity]
    T_FLOAT*** pppfCovariances;                            // [contact capacity][9][9]
    int32_t iRefused;                                      // appends refused since init
    tTovixAlgCoreMessageLimiter sFullLimiter;
} tTovixAlgCoreSonarTrackPool;

typedef struct tTovixAlgCoreSonarTrackList
{
    tTovixAlgCoreSonarTrackingContactList* psFirstContactList;
    tTovixAlgCoreSonarTrackingContactList* psLastContactList;
    tTovixAlgCoreSonarTrackPool* psPool;  // null: records allocated one by one
    int32_t iLastTrackId;                 // id of the newest list made (0: none yet)
    // Lists deleted since the store was made: every deletion renumbers the
    // lists after it, so a list number means one list only together with
    // the count it was read under.
    int32_t iNumbering;
} tTovixAlgCoreSonarTrackList;

// A copy of the track store for readers on other threads (the main control
// unit, the operator window): they never walk the live store, which the
// detection job changes.  Lists in chain order; each list's contacts oldest
// first in one array.
typedef struct tTovixAlgCoreSonarTrackSnapshotContact
{
    int32_t iContactNumber;
    T_FLOAT fPosX, fPosY, fPosZ;
    T_FLOAT fRange, fAzimuth, fElevation;
    T_FLOAT fVelX, fVelY, fVelZ;
    T_FLOAT fAccX, fAccY, fAccZ;
    T_FLOAT fWeight;
    T_FLOAT fTravelTime, fTimeStamp;
} tTovixAlgCoreSonarTrackSnapshotContact;

typedef struct tTovixAlgCoreSonarTrackSnapshotList
{
    int32_t iListNumber;
    int32_t iTrackId;       // the list's never-reused id
    int32_t iNew;
    uint8_t bConfirmed;
    uint8_t bInUse;
    int32_t iDisplayState;  // 0 hidden, 1 normal, 2 marked
    int32_t iFirstContact;  // index of its oldest contact in the contact array
    int32_t iNumContacts;   // its contacts there
    T_FLOAT afCovariance[TOVIX_SONAR_STATE_DIM * TOVIX_SONAR_STATE_DIM];  // newest contact's, row by row
} tTovixAlgCoreSonarTrackSnapshotList;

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
// Removes list iListNumber with its contacts (counted in iNumbering),
// renumbers the rest 0, 1, ... in chain order and returns how many remain (a missing list: a level-2
// message, nothing removed, still renumbered).
int TovixAlgCoreSonarTrackingDeleteContactList(tTovixAlgCoreSonarTrackList* psTrackList,
                                               tTovixAlgCoreMemManagement* psMem, int iListNumber);
// Frees every list, contact and covariance and the track list itself (the
// pointer becomes null); nothing without a track list.
void TovixAlgCoreSonarTrackingFreeTrackList(tTovixAlgCoreSonarTrackList** ppsTrackList,
                                            tTovixAlgCoreMemManagement* psMem);
// A track list like TovixAlgCoreSonarTrackingNewTrackList whose records
// come from a pool of iListCapacity lists and iContactCapacity contacts
// made now (all in psMem).  Null on failure.
tTovixAlgCoreSonarTrackList* TovixAlgCoreSonarTrackingNewPooledTrackList(tTovixAlgCoreMemManagement* psMem,
                                                                         int iListCapacity, int iContactCapacity);
// Copies the store into the arrays (at most iListCapacity lists and
// iContactCapacity contacts; a list that no longer fits is left out with
// the rest).  Returns the lists copied; *piNumContacts the contacts.
int TovixAlgCoreSonarTrackingSnapshot(const tTovixAlgCoreSonarTrackList* psTrackList,
                                      tTovixAlgCoreSonarTrackSnapshotList* psLists, int iListCapacity,
                                      tTovixAlgCoreSonarTrackSnapshotContact* psContacts, int iContactCapacity,
                                      int* piNumContacts);
// Lists in the chain and contacts of a list.
int TovixAlgCoreSonarTrackingCountLists(const tTovixAlgCoreSonarTrackList* psTrackList);
int TovixAlgCoreSonarTrackingCountContacts(const tTovixAlgCoreSonarTrackingContactList* psList);

#endif
