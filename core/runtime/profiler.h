#ifndef TOVIX_CORE_RUNTIME_PROFILER_H
#define TOVIX_CORE_RUNTIME_PROFILER_H

// Complexity profiler: one record per module measures the wall-clock time of
// every call of the module's process function against the real-time budget
// of one frame.  Records form a tree parallel to the memory contexts,
// chained in depth-first order for the profiler tab.
//
// Start and stop run on the processing thread without locks or allocation;
// the profiler tab reads the statistics under the record's semaphore, which
// the measuring side does not take.  The statistics (count, times, thread)
// are stored one word at a time (TovixAlgCoreFieldStore): a reader on
// another thread loads each with TovixAlgCoreFieldLoad (or the Get
// functions below) and may pair the count of one call with the total of the
// next; a count the tab clears between a load and a store of the measuring
// side may come back one call later.

#include <cstdint>

#include "core/runtime/memman.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreProfiler
{
    void* pvTreeItem;       // owned by the profiler tab
    void* pvSemaphore;      // owned by the application (one permit)
    int iCallCount;         // completed measurements
    float fLastTime;        // µs
    float fTotalTime;       // µs
    float fMaxTime;         // µs
    float fMinTime;         // µs; 0 until the first measurement
    float fMeanOfAverages;  // kept by the profiler tab
    int iRefreshCount;      // kept by the profiler tab
    int iFramePeriod;       // µs: real-time budget of one call
    struct tTovixAlgCoreProfiler* psNext;    // depth-first successor
    struct tTovixAlgCoreProfiler* psParent;  // null for the root
    int iDepth;
    int64_t i64StartStamp;  // clock ticks
    int64_t i64StopStamp;   // clock ticks
    char pcDescription[TOVIX_TEXT_SIZE];  // module long name
    char pcName[TOVIX_TEXT_SIZE];         // module key
    void* pvThread;         // thread object of the last measured call (see ...SetThreadIdentity)
} tTovixAlgCoreProfiler;

// Clock of the measurements: a steady counter and its ticks per second.  The
// default is the monotonic clock in nanoseconds; tests install their own.
typedef int64_t (*TovixAlgCoreProfilerClock)();
// A null function restores the default clock.
void TovixAlgCoreProfilerSetClock(TovixAlgCoreProfilerClock pfClock, int64_t i64TicksPerSecond);
// The identity of the calling thread that a measurement records in
// pvThread (the application gives its thread object, whose name the
// profiler tab shows); none installed, or null: pvThread stays null.
typedef void* (*TovixAlgCoreProfilerThreadIdentity)();
void TovixAlgCoreProfilerSetThreadIdentity(TovixAlgCoreProfilerThreadIdentity pfIdentity);

tTovixAlgCoreProfiler* TovixAlgCoreProfilerInit(tTovixAlgCoreProfiler* psParent, tTovixAlgCoreMemManagement* psMem,
                                                const char* pcName, const char* pcDescription, int iFrameShift,
                                                float fSampleRate);
// 0, or -1 with an error when the frame shift is 0 or the sample rate below 1.
// Clears the statistics.
int TovixAlgCoreProfilerSetFramePeriod(tTovixAlgCoreProfiler* psProfiler, int iFrameShift, float fSampleRate);
// Start and Stop do nothing for a null profiler (modules made without one).
void TovixAlgCoreProfilerStart(tTovixAlgCoreProfiler* psProfiler);
// Completes the measurement; returns its duration in µs (0 for null).
float TovixAlgCoreProfilerStop(tTovixAlgCoreProfiler* psProfiler);

// A measurement in parts (work spread over several frames): Pause after a
// part, Resume before the next; the Stop after the last records one call
// with the parts' times added (the time in between not counted).
void TovixAlgCoreProfilerPause(tTovixAlgCoreProfiler* psProfiler);
void TovixAlgCoreProfilerResume(tTovixAlgCoreProfiler* psProfiler);

// Measures from here to the end of the scope, on every return path:
//
//   int TovixAlgCoreXyzProcess(tTovixAlgCoreXyz* ps, ...)
//   {
//       tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
//       ...
//   }
//
// A null profiler measures nothing.  Stop() ends the measurement early (the
// destructor then does nothing) and gives its duration in µs.
struct tTovixAlgCoreProfilerScope
{
    explicit tTovixAlgCoreProfilerScope(tTovixAlgCoreProfiler* psProfiler) : psRecord(psProfiler)
    {
        // Small modules run without a record: no call then.
        if (psRecord != nullptr)
            TovixAlgCoreProfilerStart(psRecord);
    }
    ~tTovixAlgCoreProfilerScope() { Stop(); }
    float Stop()
    {
        tTovixAlgCoreProfiler* ps = psRecord;
        psRecord = nullptr;
        return ps != nullptr ? TovixAlgCoreProfilerStop(ps) : 0.0f;
    }
    tTovixAlgCoreProfilerScope(const tTovixAlgCoreProfilerScope&) = delete;
    tTovixAlgCoreProfilerScope& operator=(const tTovixAlgCoreProfilerScope&) = delete;

private:
    tTovixAlgCoreProfiler* psRecord;
};
float stopProfilerTimer(tTovixAlgCoreProfiler* psProfiler);
// 0; -77 when the record is not found after its parent; -1 for null.
int TovixAlgCoreProfilerDeinit(tTovixAlgCoreProfiler* psProfiler, tTovixAlgCoreMemManagement* psMem);
const char* TovixAlgCoreProfilerGetName(const tTovixAlgCoreProfiler* psProfiler);
const char* TovixAlgCoreProfilerGetDescription(const tTovixAlgCoreProfiler* psProfiler);
// Null while the profiler is switched off.
tTovixAlgCoreProfiler* TovixAlgCoreProfilerGetNext(const tTovixAlgCoreProfiler* psProfiler);

// Statistics as the profiler tab shows them: mean duration (total / count,
// µs) and load (mean in percent of the frame period); 0 before the first
// measurement.
float TovixAlgCoreProfilerGetMean(const tTovixAlgCoreProfiler* psProfiler);
float TovixAlgCoreProfilerGetLoad(const tTovixAlgCoreProfiler* psProfiler);

// The "Potential frame loss detected." warning is given once per run; the
// start-up sequence arms it.  The late call posts it (TovixAlgCoreMessagePost),
// so the frame that is already late allocates nothing for it.
void TovixAlgCoreProfilerArmFrameLossWarning();
// Where no late call can lose a frame (a master device that waits for the
// processing, such as a file), the warning would say something untrue.
void TovixAlgCoreProfilerDisarmFrameLossWarning();
bool TovixAlgCoreProfilerFrameLossWarningArmed();

#endif
