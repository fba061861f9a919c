#ifndef TOVIX_CORE_UWSIGPRO_SONAR_TRACKING_H
#define TOVIX_CORE_UWSIGPRO_SONAR_TRACKING_H
// Tracking of the active sonar (context "Tracking").  Once per ping, in the
// sonar's detection job right after the detection, it takes the ping's
// contact records and keeps the track store: existing tracks (every list
// that holds a contact) are updated by probabilistic data association with
// the contacts in their gates, each weighted by its likelihood ratio against
// the clutter its gate shows
// (track_updating.cpp), the contacts no track took open new tracks, tracks
// are confirmed and cancelled by the product of their association weights
// (track_management.cpp), and simulated tracks can be added
// (track_simulation.*).  It reads its own keys from "sonar.ini" (no
// prefix) through its parameter table.
//
// Every track is one contact list of the store (contacts.h), oldest contact
// first; the store's records come from a pool made at init, so a ping
// allocates nothing.  Other threads never walk the store: the sonar copies
// it into its published result sets after each job.
//
// Per-contact bookkeeping of a ping: piGateOwner[j] is the list that took
// contact j in its gate (-1: free).  The contact's own iTrackNumber keeps
// its meaning (the number of the list that took it, 0 for none and for
// list 0); the flags decide which contacts are offered to later lists and
// to the initialisation.  A ping's contacts beyond the contact capacity
// (300) are not looked at.
//
// Display states of the tracks (the operator window's hidden, normal,
// marked): the window addresses a track by its number in the published
// copy it shows, together with that copy's count of list deletions
// (tTovixAlgCoreSonarTrackList::iNumbering), and posts the new state
// through the tracking's command mailbox (any thread but the job's).  The
// sonar's detection job applies the posted states once, at its start,
// before the tracking moves anything, so they show in the next published
// copy and not before.  A state posted under an older numbering (a list
// was cancelled meanwhile and the numbers moved) would land on another
// track: it is dropped and counted instead.
//
// Units: metres, seconds, degrees (azimuth from the x axis towards y,
// elevation from the z axis).
#include "core/runtime/command_mailbox.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/kalmanlin.h"
#include "core/uwsigpro/sonar/contacts.h"

struct tTovixAlgCoreSonarTrackSimulation;

enum
{
    TOVIX_SONAR_TRACKING_CONTACT_CAPACITY = 300,  // contacts of one ping the tracking looks at
    TOVIX_SONAR_TRACK_LIST_CAPACITY = 1024,        // lists of the store's pool
    // Contacts of the pool: every list at its longest (the history and the
    // contact appended before the oldest one is dropped).
    TOVIX_SONAR_TRACK_CONTACT_CAPACITY = TOVIX_SONAR_TRACK_LIST_CAPACITY * 22,
    TOVIX_SONAR_DISPLAY_COMMAND_SLOTS = 64         // display states waiting for the next job
};

// Ping interval (s) the tracking counts with until the sonar gives its
// own; the simulated tracks' default too.
const T_FLOAT kTovixSonarTrackingDefaultPingInterval = 1.82f;

// Display states of a track.
enum
{
    TOVIX_SONAR_TRACK_HIDDEN = 0,
    TOVIX_SONAR_TRACK_NORMAL = 1,  // a new track's
    TOVIX_SONAR_TRACK_MARKED = 2
};

// A stage of the tracking (its switch, context and profiler record, and a
// counter that reset clears).
typedef struct tTovixAlgCoreSonarTrackingStage
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iCounter;
} tTovixAlgCoreSonarTrackingStage;

// The track updating is a stage with its switches and its own stages.
typedef struct tTovixAlgCoreSonarTrackUpdating : tTovixAlgCoreSonarTrackingStage
{
    T_FLOAT fReserved;            // 1.0
    T_BOOL abSwitches[4];         // 1
    T_INT iResetCounter;          // 0 after reset
    tTovixAlgCoreSonarTrackingStage* psPrediction;
    tTovixAlgCoreSonarTrackingStage* psGating;
    tTovixAlgCoreSonarTrackingStage* psEstimation;
    tTovixAlgCoreSonarTrackingStage* psMerging;
} tTovixAlgCoreSonarTrackUpdating;

typedef struct tTovixAlgCoreSonarTracking
{
    T_BOOL bActive;  // the sonar applies "ActivateTracking"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;

    // "sonar.ini" (no prefix).  The two algorithm switches are kept and
    // change nothing.
    T_BOOL bEnablePdafTracking;
    T_BOOL bEnableHypothesisTracking;
    T_BOOL bEnableTrackUpdating;
    T_BOOL bEnableTrackInitialisation;
    T_BOOL bEnableTrackExtraction;
    T_BOOL bEnableTrackCancellation;
    T_BOOL bEnableTrackSimulation;
    // The stages' "Activate..." keys as read; init hands them to the stages.
    T_BOOL bActivateTrackUpdating;
    T_BOOL bActivateTrackExtraction;
    T_BOOL bActivateTrackInitialisation;
    T_BOOL bActivateTrackCancellation;
    T_BOOL bActivateTrackSimulation;

    T_BOOL bUseKalmanFilter;        // 1
    T_FLOAT fReservedOne;           // 1.0
    T_FLOAT fTimeStep;              // s (T); also the variance on a new track's covariance diagonal
    T_INT iStateDim;                // 9: x, y, z, vx, vy, vz, ax, ay, az
    T_INT iMeasDim;                 // 3: x, y, z
    T_INT iMaxHistory;              // 20: contact numbers above it drop the list's oldest contact
    T_FLOAT fGateProbability;       // P_G
    T_FLOAT fDetectionProbability;  // P_D
    T_FLOAT fGateThreshold;         // gamma, chi-square 0.99 quantile for iMeasDim
    T_FLOAT fUnitVolume;            // c_n, volume of the unit ball of iMeasDim dimensions
    T_INT iContactCapacity;         // length of the per-contact buffers

    tTovixAlgCoreSonarTrackList* psTrackList;
    T_FLOAT* pfStateEstTemp;        // [state] x while a track is updated
    T_FLOAT** ppfMeasNoisCovMatR;   // [meas][meas] R
    T_FLOAT** ppfTempFirst;         // [state][state] work matrices
    T_FLOAT** ppfTempSecond;
    T_FLOAT** ppfTempThird;
    T_FLOAT** ppfTempFourth;        // Psi in its upper-left 3 x 3 block
    T_FLOAT** ppfTempFifth;         // nu nu^T
    T_FLOAT* pfGateDistance;        // [contact capacity] d^2 of the list being updated
    T_FLOAT* pfContactLikelihood;   // [contact capacity] L_j of the list being updated
    T_INT* piGateOwner;             // [contact capacity] list that took contact j, -1 free
    T_FLOAT* pfMeasPos;             // [3 * contact capacity] the contacts' Cartesian positions

    tTovixAlgCoreSonarTrackUpdating* psTrackUpdating;
    tTovixAlgCoreSonarTrackingStage* psTrackExtraction;
    tTovixAlgCoreSonarTrackingStage* psTrackInitialisation;
    tTovixAlgCoreSonarTrackingStage* psTrackCancellation;
    struct tTovixAlgCoreSonarTrackSimulation* psTrackSimulation;
    tTovixAlgCoreUwsigproCommonKalmanLin* psKalman;

    tTovixAlgCoreCommandMailbox sDisplayCommands;  // posted display states (window -> job)
    T_INT iDisplayStatesApplied;    // since init
    T_INT iDisplayStatesDropped;    // posted under an older numbering or for a missing list

    tTovixAlgCoreMessageLimiter sNoContactsLimiter;
    T_BOOL bNoContactsSaid;         // "No track list or contacts available." said since the last contacts
    T_INT iPingsWithoutContacts;    // pings the updating found no contacts in
    T_INT iPings;                   // process calls since init or reset

    // The ping being tracked: its time on the sonar's clock (s) and the
    // sonar's ping interval (s), given by the sonar before each ping
    // (TovixAlgCoreSonarTrackingSetPingTime).  A ping whose time was not
    // given comes one interval after the previous one.
    double dPingTime;
    T_FLOAT fPingInterval;          // 1.82 until the sonar gives its own
    T_BOOL bPingTimeGiven;
} tTovixAlgCoreSonarTracking;

const tTovixAlgCoreModuleType* TovixAlgCoreSonarTrackingGetType();
// The keys the tracking reads from "sonar.ini", in reading order.
const tTovixAlgCoreParamTable* TovixAlgCoreSonarTrackingParamTable();

// Null on failure (what was made is freed).
tTovixAlgCoreSonarTracking* TovixAlgCoreSonarTrackingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate);
// One ping: psContacts [iNumContacts] (their iTrackNumber is written).
// Allocates nothing.
void TovixAlgCoreSonarTrackingProcess(tTovixAlgCoreSonarTracking* ps, tTovixAlgCoreSonarContactData* psContacts,
                                      T_INT iNumContacts);
// The stages and the work buffers; the tracks stay.  0 or the first error.
int TovixAlgCoreSonarTrackingReset(tTovixAlgCoreSonarTracking* ps);
// 0 or the first error; null accepted.
// Says at info level, once the tracking ran, how many tracks it holds and
// names each one that contacts followed (associated with a weight above 0)
// in a quarter of the pings its history holds or more, at least two, with
// its newest contact's range (m) and azimuth (degrees): what a run without
// the operator window tracked.  The free says it before the store goes.
void TovixAlgCoreSonarTrackingSaySummary(const tTovixAlgCoreSonarTracking* ps);
int TovixAlgCoreSonarTrackingFree(tTovixAlgCoreSonarTracking* ps);

// The window's side (any thread but the job's): track iListNumber of the
// copy read under iNumbering gets iState (TOVIX_SONAR_TRACK_...) at the
// start of the next job.  0; -1 for a state or list number out of range;
// TOVIX_COMMAND_MAILBOX_FULL when TOVIX_SONAR_DISPLAY_COMMAND_SLOTS states
// already wait (nothing posted).
int TovixAlgCoreSonarTrackingPostDisplayState(tTovixAlgCoreSonarTracking* ps, T_INT iNumbering, T_INT iListNumber,
                                              T_INT iState);
// Every hidden track becomes normal at the start of the next job (whatever
// the numbering).  0 or TOVIX_COMMAND_MAILBOX_FULL.
int TovixAlgCoreSonarTrackingPostShowHidden(tTovixAlgCoreSonarTracking* ps);
// The job's side, once at its start: applies the posted states in posting
// order; returns how many commands it took.  Allocates nothing.
int TovixAlgCoreSonarTrackingApplyDisplayStates(tTovixAlgCoreSonarTracking* ps);

// The next Process tracks the ping sent at dPingTime (s, on a clock that
// never runs back) with pings fPingInterval (s, > 0) apart.  The contacts it
// appends are stamped from it (tTovixAlgCoreSonarTrackingContact::fTimeStamp).
void TovixAlgCoreSonarTrackingSetPingTime(tTovixAlgCoreSonarTracking* ps, double dPingTime, T_FLOAT fPingInterval);

// The steps of one ping (used by Process; the per-contact flags must be
// cleared and the positions computed first, TovixAlgCoreSonarTrackingBeginPing).
void TovixAlgCoreSonarTrackingBeginPing(tTovixAlgCoreSonarTracking* ps,
                                        const tTovixAlgCoreSonarContactData* psContacts, T_INT iNumContacts);
void TovixAlgCoreSonarTrackUpdatingProcess(tTovixAlgCoreSonarTracking* ps, tTovixAlgCoreSonarContactData* psContacts,
                                           T_INT iNumContacts);
void TovixAlgCoreSonarTrackInitialisationProcess(tTovixAlgCoreSonarTracking* ps,
                                                 const tTovixAlgCoreSonarContactData* psContacts, T_INT iNumContacts);
void TovixAlgCoreSonarTrackExtractionProcess(tTovixAlgCoreSonarTracking* ps);
void TovixAlgCoreSonarTrackCancellationProcess(tTovixAlgCoreSonarTracking* ps);

// d^2 = nu^T S^-1 nu of a 3-element innovation.
T_FLOAT TovixAlgCoreSonarTrackingGateDistance(T_FLOAT** ppfInvS, const T_FLOAT* pfNu);
// Product of the association weights of a list's contacts.  The
// initialisation's contacts carry no association weight and are left out;
// a list holding only such contacts has the product 0 (their weight), a
// list without contacts 1.
T_FLOAT TovixAlgCoreSonarTrackingWeightProduct(const tTovixAlgCoreSonarTrackingContactList* psList);
// A new contact at the end of list iListNumber (the store's rule for a
// missing list), stamped with the ping's time, dropping the list's oldest
// contact when the new one's number exceeds iMaxHistory.  Null when the
// store is full.
tTovixAlgCoreSonarTrackingContact* TovixAlgCoreSonarTrackingAppend(tTovixAlgCoreSonarTracking* ps, int iListNumber);

// Stages: init (parent context, parent profiler, frame shift, sample rate)
// or null; reset and free give 0 or the error.
tTovixAlgCoreSonarTrackUpdating* TovixAlgCoreSonarTrackUpdatingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate);
int TovixAlgCoreSonarTrackUpdatingReset(tTovixAlgCoreSonarTrackUpdating* ps);
int TovixAlgCoreSonarTrackUpdatingFree(tTovixAlgCoreSonarTrackUpdating* ps);
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackExtractionInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate);
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackInitialisationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          T_INT iFrameshift, T_FLOAT fSampleRate);
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackCancellationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate);
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackingPredictionInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                         tTovixAlgCoreProfiler* psProfilerParent,
                                                                         T_INT iFrameshift, T_FLOAT fSampleRate);
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackingGatingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                     tTovixAlgCoreProfiler* psProfilerParent,
                                                                     T_INT iFrameshift, T_FLOAT fSampleRate);
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackingEstimationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                         tTovixAlgCoreProfiler* psProfilerParent,
                                                                         T_INT iFrameshift, T_FLOAT fSampleRate);
tTovixAlgCoreSonarTrackingStage* TovixAlgCoreSonarTrackingMergingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate);
int TovixAlgCoreSonarTrackingStageReset(tTovixAlgCoreSonarTrackingStage* ps);
int TovixAlgCoreSonarTrackingStageFree(tTovixAlgCoreSonarTrackingStage* ps);

#endif
