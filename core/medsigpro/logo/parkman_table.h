#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_PARKMAN_TABLE_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_PARKMAN_TABLE_H
// The examination's state machine: five states, one pending command, seven
// transitions.  The table and its handlers are constant and stateless (a
// handler writes only its follow-up command), so the processing thread and
// the GUI thread may run them at the same time; the manager's step
// (parkman.h) is their only user outside the tests.

#include "core/runtime/types.h"

// tTovixAlgCoreLogoParkManState: the manager's iState.
enum
{
    PARKMAN_STATE_ANY = -1,  // only in a row's state column
    PARKMAN_STATE_IDLE = 0,
    PARKMAN_STATE_WAIT_START = 1,
    PARKMAN_STATE_READY = 2,
    PARKMAN_STATE_RUNNING = 3,
    PARKMAN_STATE_FINISHED = 4
};
typedef int tTovixAlgCoreLogoParkManState;

// tTovixAlgCoreLogoParkManEvent: the manager's iCommand (the GUI's pending
// command; a new post overwrites one not handled yet) and iCoreCommand (the
// manager's own).
enum
{
    PARKMAN_EVENT_NONE = 0,
    PARKMAN_EVENT_START = 1,      // advance
    PARKMAN_EVENT_TEST_DONE = 2,  // stop the running task
    PARKMAN_EVENT_STOP = 3        // abort to idle
};
typedef int tTovixAlgCoreLogoParkManEvent;

// Writes the follow-up command through piNextEvent, returns the new state.
typedef int (*TovixAlgCoreLogoParkManHandler)(T_BOOL bActiveOnStartup, int* piNextEvent);

typedef struct tTovixAlgCoreLogoParkManTransition
{
    int iState;  // PARKMAN_STATE_ANY matches every state
    int iEvent;
    TovixAlgCoreLogoParkManHandler pfHandler;
} tTovixAlgCoreLogoParkManTransition;

enum { TOVIX_PARKMAN_NUM_TRANSITIONS = 7 };
// Searched in order; the first match wins (so the abort always takes row 0).
extern const tTovixAlgCoreLogoParkManTransition TovixAlgCoreLogoParkManTransitionTable[TOVIX_PARKMAN_NUM_TRANSITIONS];

int TovixAlgCoreLogoParkManEnterIdle(T_BOOL bActiveOnStartup, int* piNextEvent);
// Follow-up START when bActiveOnStartup is set (an unattended start goes on
// to READY one step later).
int TovixAlgCoreLogoParkManEnterWaitStart(T_BOOL bActiveOnStartup, int* piNextEvent);
int TovixAlgCoreLogoParkManEnterReady(T_BOOL bActiveOnStartup, int* piNextEvent);
int TovixAlgCoreLogoParkManEnterRunning(T_BOOL bActiveOnStartup, int* piNextEvent);
int TovixAlgCoreLogoParkManEnterFinished(T_BOOL bActiveOnStartup, int* piNextEvent);

// The row for (state, event), or null when none matches.
const tTovixAlgCoreLogoParkManTransition* TovixAlgCoreLogoParkManFindTransition(int iState, int iEvent);

#endif
