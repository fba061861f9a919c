#ifndef TOVIX_CORE_COMMON_TIMER_H
#define TOVIX_CORE_COMMON_TIMER_H
// Timed parameter changes: a list of configured events, each naming a value
// registered with the signal abstraction layer below the timer's parent
// module, its data type, the scale the new value is given in, the new value
// and a time in seconds.  When the frame count reaches an event's frame the
// timer writes the value through the layer (which checks the write
// permission, the indices and the entry's limits) and asks the GUI to
// refresh the parent module's tab.
//
// Keys, all with the prefix <key prefix text><memory-context key> (the
// latter "Timer" unless the owner gives a module key):
//   "Active", then per event n = 0, 1, ...: "<n>Active", "<n>TimeInSeconds",
//   "<n>Scale" (optional: "scale_linear", "scale_power", "scale_db",
//   "scale_dbps"), "<n>ValueToBeChanged" (path below the parent module),
//   "<n>DataType" ("bool", "char", "int", "float", "complex"), "<n>NewValue"
//   (a complex value as "<n>NewValue.re" and "<n>NewValue.im").
// The first missing event number ends the list.  The events' keys are
// entries of the module type's second table (the listed events in list
// order, numbered 0, 1, ...).
//
// Only values below the parent module can be reached: every path is the
// parent's path followed by the configured text, and a path that resolves to
// a module outside the parent is refused.
//
// Threads: init and free on the builder side; process and reset on the
// processing thread.  Events that fire log through rate limiters.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// New value of an event, in the data type the event names.
typedef union tTovixAlgCoreCommonTimerValue
{
    char cChar;
    T_INT iInt;
    T_FLOAT fFloat;
    T_BOOL bBool;
    tTovixAlgCoreComplex cComplex;
} tTovixAlgCoreCommonTimerValue;

typedef struct tTovixAlgCoreCommonTimerEvent
{
    T_BOOL bActive;                              // event enabled
    T_INT iFrame;                                // frame at which it fires
    char pcValueToBeChanged[TOVIX_TEXT_SIZE];    // full dotted path of the value
    tTovixAlgCoreCommonTimerValue uValue;        // new value
    T_INT iDataType;                             // TovixAlgCoreSalDataType of the value
    T_INT iScale;                                // TovixAlgCoreSalScale the value is given in
    struct tTovixAlgCoreCommonTimerEvent* psNext;  // next event in configuration order
    T_FLOAT fTimeInSeconds;                      // time and value's path as the file gives them
    char pcValueGiven[TOVIX_CONFIG_TEXT_SIZE];
} tTovixAlgCoreCommonTimerEvent;

typedef struct tTovixAlgCoreCommonTimer
{
    T_BOOL bActive;                              // tested by the owner, not by process
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;                         // Hz
    T_INT iFrameCounter;                         // frames since init or the last reset
    tTovixAlgCoreCommonTimerEvent* psEventFirst;
    tTovixAlgCoreCommonTimerEvent* psEventNext;  // next event to fire; null when all have fired
    // While init reads the list: the record at hand (after the listed
    // events) and the event number it reads.
    tTovixAlgCoreCommonTimerEvent* psEventReading;
    T_INT iEventReadingNumber;
    // Messages of the processing thread (events fired, sets refused).
    tTovixAlgCoreMessageLimiter sEventLimiter;
    tTovixAlgCoreMessageLimiter sFailureLimiter;
} tTovixAlgCoreCommonTimer;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonTimerGetType();

// pcModuleKey replaces the key "Timer" when not empty; pcCaller extends the
// long name; pcKeyPrefix goes in front of the key in the configuration keys.
// Without a configuration the timer is inactive and has no events.  Null when
// the module or an event record cannot be created.
tTovixAlgCoreCommonTimer* TovixAlgCoreCommonTimerInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey,
                                                      const char* pcCaller, const char* pcKeyPrefix,
                                                      T_INT iFrameshift, T_FLOAT fSampleRate);
// One frame: fires every pending event whose frame the counter has reached.
// Does not look at bActive.
void TovixAlgCoreCommonTimerProcess(tTovixAlgCoreCommonTimer* psTimer);
// Restarts the frame count; events that have fired stay fired.  0.
int TovixAlgCoreCommonTimerReset(tTovixAlgCoreCommonTimer* psTimer);
// Frees the events and the module; null accepted.
int TovixAlgCoreCommonTimerFree(tTovixAlgCoreCommonTimer* psTimer);

// The events' entry of the new value of this data type (the module type's
// second table holds one per type), or null for a type no event can set.
const tTovixAlgCoreParam* TovixAlgCoreCommonTimerNewValueParam(T_INT iDataType);

// Frame of a time in seconds as init computes it: seconds * fs / frameshift
// truncated toward zero (saturated to the int range, 0 for NaN).
T_INT TovixAlgCoreCommonTimerSecondsToFrame(T_FLOAT fSeconds, T_INT iFrameshift, T_FLOAT fSampleRate);

#endif
