/*
 * Holds the examination's state machine as data: a row pairs a state and an event with a handler,
 * and the handler returns the new state and sets the follow-up event. The lookup runs no handler
 * itself, so its caller has to call pfHandler and keep both results. A normal round goes IDLE,
 * WAIT_START, READY, RUNNING, FINISHED.
 */
#include "core/medsigpro/logo/parkman_table.h"

int TovixAlgCoreLogoParkManEnterIdle(T_BOOL, int* piNextEvent)
{
    *piNextEvent = PARKMAN_EVENT_NONE;
    return PARKMAN_STATE_IDLE;
}

int TovixAlgCoreLogoParkManEnterWaitStart(T_BOOL bActiveOnStartup, int* piNextEvent)
{
    *piNextEvent = bActiveOnStartup ? PARKMAN_EVENT_START : PARKMAN_EVENT_NONE;
    return PARKMAN_STATE_WAIT_START;
}

int TovixAlgCoreLogoParkManEnterReady(T_BOOL, int* piNextEvent)
{
    *piNextEvent = PARKMAN_EVENT_NONE;
    return PARKMAN_STATE_READY;
}

int TovixAlgCoreLogoParkManEnterRunning(T_BOOL, int* piNextEvent)
{
    *piNextEvent = PARKMAN_EVENT_NONE;
    return PARKMAN_STATE_RUNNING;
}

int TovixAlgCoreLogoParkManEnterFinished(T_BOOL, int* piNextEvent)
{
    *piNextEvent = PARKMAN_EVENT_NONE;
    return PARKMAN_STATE_FINISHED;
}

// START while RUNNING has no row, so that state is left only by TEST_DONE or STOP. From FINISHED,
// START leads straight back to READY without passing WAIT_START.
const tTovixAlgCoreLogoParkManTransition TovixAlgCoreLogoParkManTransitionTable[TOVIX_PARKMAN_NUM_TRANSITIONS] = {
    {PARKMAN_STATE_ANY, PARKMAN_EVENT_STOP, TovixAlgCoreLogoParkManEnterIdle},
    {PARKMAN_STATE_IDLE, PARKMAN_EVENT_START, TovixAlgCoreLogoParkManEnterWaitStart},
    {PARKMAN_STATE_WAIT_START, PARKMAN_EVENT_START, TovixAlgCoreLogoParkManEnterReady},
    {PARKMAN_STATE_READY, PARKMAN_EVENT_START, TovixAlgCoreLogoParkManEnterRunning},
    {PARKMAN_STATE_RUNNING, PARKMAN_EVENT_TEST_DONE, TovixAlgCoreLogoParkManEnterFinished},
    {PARKMAN_STATE_FINISHED, PARKMAN_EVENT_START, TovixAlgCoreLogoParkManEnterReady},
    {PARKMAN_STATE_FINISHED, PARKMAN_EVENT_TEST_DONE, TovixAlgCoreLogoParkManEnterIdle},
};

// PARKMAN_EVENT_NONE stands in no row, so a step without a command gets null.
const tTovixAlgCoreLogoParkManTransition* TovixAlgCoreLogoParkManFindTransition(int iState, int iEvent)
{
    for (const tTovixAlgCoreLogoParkManTransition& sRow : TovixAlgCoreLogoParkManTransitionTable)
        if ((sRow.iState == PARKMAN_STATE_ANY || sRow.iState == iState) && sRow.iEvent == iEvent)
            return &sRow;
    return nullptr;
}
