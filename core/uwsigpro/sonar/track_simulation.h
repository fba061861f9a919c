#ifndef TOVIX_CORE_UWSIGPRO_SONAR_TRACK_SIMULATION_H
#define TOVIX_CORE_UWSIGPRO_SONAR_TRACK_SIMULATION_H
// Simulated tracks of the sonar tracking (context "Track simulation"): the
// last step of a ping appends one contact to each of the first
// iNumSimulatedTracks lists, moved by its path law (start position, start
// velocity, constant acceleration) over the travel time, plus standard-
// normal position noise, so that the tracker, the main control unit and the
// operator window can be exercised without targets.
//
// The path laws are a chain of TOVIX_SONAR_TRACK_SIMULATION_PATH_LAWS
// records made at init.  The tab writes a record's fields, then its
// 1-based track index (a record with index 0 is not stored), the track
// count and bPathLawsSet, each as a relaxed atomic store (shared_field.h);
// the job reads every field once at the start of its ping into its own
// copy, so a change counts from the next ping.  Track i follows the i-th
// record; a track count beyond the stored records stops at the chain's end.
//
// The position noise and the weights come from the simulation's own pair
// of generators (core/pal/random.h), not from the process-wide ones: the
// job runs on a pool thread while the frame thread draws its tiny noise
// from the shared state.  Init seeds it with the shared generators' start
// states (uniform 1, normal 3492292), so a run repeats the same simulated
// tracks whatever other threads draw; reset leaves it running on.
//
// Units: metres, seconds, m/s, m/s^2; azimuth atan2(y, x) in degrees like
// every other stage, elevation from the z axis in degrees.
#include "core/pal/random.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/sonar/contacts.h"

struct tTovixAlgCoreSonarTracking;

enum
{
    TOVIX_SONAR_TRACK_SIMULATION_PATH_LAWS = 10
};

typedef struct tTovixAlgCoreSonarTrackSimulationPathLaw
{
    T_INT iTrackIndex;                             // 1-based, written by the tab; 0: not stored
    T_FLOAT fStartPosX, fStartPosY, fStartPosZ;    // m
    T_FLOAT fReserved0, fReserved1, fReserved2;
    T_FLOAT fStartVelX, fStartVelY, fStartVelZ;    // m/s
    T_FLOAT fAccX, fAccY, fAccZ;                   // m/s^2
    struct tTovixAlgCoreSonarTrackSimulationPathLaw* psNext;
} tTovixAlgCoreSonarTrackSimulationPathLaw;

typedef struct tTovixAlgCoreSonarTrackSimulation
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumSimulatedTracks;  // 5; the tab's "Number of tracks"
    T_FLOAT fPingInterval;      // s added to the time stamp per ping (1.82)
    T_FLOAT fSoundVelocity;     // m/s (1500)
    T_BOOL bPathLawsSet;        // set by the tab once it stored path laws; nothing is simulated before
    T_BOOL bReserved;
    tTovixAlgCoreSonarTrackSimulationPathLaw* psPathLaws;  // "sStartVelocitypathlaw", then "sNextVelocitypathlaw"...
    T_INT iCounter;             // 0 after reset
    // The ping's copy of the path laws (job only).
    tTovixAlgCoreSonarTrackSimulationPathLaw asPingLaws[TOVIX_SONAR_TRACK_SIMULATION_PATH_LAWS];
    T_INT iPingTracks;          // tracks simulated in the last ping
    tTovixPalRandomState sRandom;  // the position noise and weights (job only)
} tTovixAlgCoreSonarTrackSimulation;

tTovixAlgCoreSonarTrackSimulation* TovixAlgCoreSonarTrackSimulationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate);
// One ping on the tracking's store.  Allocates nothing.
void TovixAlgCoreSonarTrackSimulationProcess(struct tTovixAlgCoreSonarTracking* psTracking,
                                             tTovixAlgCoreSonarTrackSimulation* ps,
                                             tTovixAlgCoreSonarTrackList* psTrackList);
int TovixAlgCoreSonarTrackSimulationReset(tTovixAlgCoreSonarTrackSimulation* ps);
int TovixAlgCoreSonarTrackSimulationFree(tTovixAlgCoreSonarTrackSimulation* ps);

// The tab's side (any thread): stores path law i (0-based, i below
// TOVIX_SONAR_TRACK_SIMULATION_PATH_LAWS; its track index becomes i + 1)
// field by field.  False when i is out of range.
bool TovixAlgCoreSonarTrackSimulationStorePathLaw(tTovixAlgCoreSonarTrackSimulation* ps, int i,
                                                  const tTovixAlgCoreSonarTrackSimulationPathLaw* psLaw);

#endif
