// Complexity profiler records and their measurements.

#include "core/runtime/profiler.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <initializer_list>

#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "core/runtime/shared_field.h"

namespace
{

int64_t profilerSteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clock source and its tick rate; replaced only while no measurement runs.
std::atomic<TovixAlgCoreProfilerClock> g_pfClock{&profilerSteadyNanoseconds};
std::atomic<int64_t> g_i64TicksPerSecond{1000000000};

// Who a thread is, as the application names it (null: nobody asked).
std::atomic<TovixAlgCoreProfilerThreadIdentity> g_pfThreadIdentity{nullptr};

// Armed at start-up, disarmed by the first over-budget call.
std::atomic<bool> g_bFrameLossArmed{true};

const char* const kProfilerUnknown = "unknown";

}  // namespace

void TovixAlgCoreProfilerSetThreadIdentity(TovixAlgCoreProfilerThreadIdentity pfIdentity)
{
    g_pfThreadIdentity.store(pfIdentity, std::memory_order_relaxed);
}

void TovixAlgCoreProfilerSetClock(TovixAlgCoreProfilerClock pfClock, int64_t i64TicksPerSecond)
{
    if (pfClock == nullptr || i64TicksPerSecond <= 0)
    {
        g_pfClock.store(&profilerSteadyNanoseconds, std::memory_order_relaxed);
        g_i64TicksPerSecond.store(1000000000, std::memory_order_relaxed);
        return;
    }
    g_pfClock.store(pfClock, std::memory_order_relaxed);
    g_i64TicksPerSecond.store(i64TicksPerSecond, std::memory_order_relaxed);
}

void TovixAlgCoreProfilerArmFrameLossWarning()
{
    g_bFrameLossArmed.store(true, std::memory_order_relaxed);
}

void TovixAlgCoreProfilerDisarmFrameLossWarning()
{
    g_bFrameLossArmed.store(false, std::memory_order_relaxed);
}

bool TovixAlgCoreProfilerFrameLossWarningArmed()
{
    return g_bFrameLossArmed.load(std::memory_order_relaxed);
}

int TovixAlgCoreProfilerSetFramePeriod(tTovixAlgCoreProfiler* psProfiler, int iFrameShift, float fSampleRate)
{
    // The rate is taken in whole Hz as an int: at least 1 Hz and below 2^31
    // (NaN fails too).
    if (psProfiler == nullptr || iFrameShift <= 0 || !(fSampleRate >= 1.0f && fSampleRate < 2147483648.0f))
    {
        // Named with the keys the values come from, so that the user finds
        // what to change.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Profiler Init: Frameshift/SampleRate not correct. %s%s%siFrameshift = %d and fSampleRate = "
                             "%g; the frame shift must be at least 1 and the sample rate from 1 to 2147483647 Hz.",
                             psProfiler != nullptr && psProfiler->pcName[0] != '\0' ? "Module " : "",
                             psProfiler != nullptr ? psProfiler->pcName : "",
                             psProfiler != nullptr && psProfiler->pcName[0] != '\0' ? ": " : "", iFrameShift,
                             static_cast<double>(fSampleRate));
        return -1;
    }
    for (float* pf : {&psProfiler->fLastTime, &psProfiler->fTotalTime, &psProfiler->fMaxTime, &psProfiler->fMinTime})
        TovixAlgCoreFieldStore(pf, 0.0f);
    TovixAlgCoreFieldStore(&psProfiler->iCallCount, 0);
    psProfiler->fMeanOfAverages = 0.0f;
    psProfiler->iRefreshCount = 0;
    // A frame longer than about 35 minutes (a slow clock of some family)
    // keeps the longest budget an int carries.
    const float fPeriod = static_cast<float>(iFrameShift) / fSampleRate * 1000000.0f + 0.5f;
    psProfiler->iFramePeriod = fPeriod >= 2147483520.0f ? INT_MAX : static_cast<int>(fPeriod);
    return 0;
}

tTovixAlgCoreProfiler* TovixAlgCoreProfilerInit(tTovixAlgCoreProfiler* psParent, tTovixAlgCoreMemManagement* psMem,
                                                const char* pcName, const char* pcDescription, int iFrameShift,
                                                float fSampleRate)
{
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    const int iSize = static_cast<int>(sizeof(tTovixAlgCoreProfiler));
    if (TovixAlgCoreMemmanAlloc0D(&psProfiler, iSize, "psProfiler", psMem) != 0)
        return nullptr;
    // The context's teardown must know this block is still linked in the
    // profiler list.
    TovixAlgCoreMemmanTagBlock(psMem, psProfiler, TOVIX_MEMMAN_TAG_PROFILER);
    if (TovixAlgCoreFormatString(psProfiler->pcName, TOVIX_TEXT_SIZE, "%s", pcName ? pcName : "") != 0 ||
        TovixAlgCoreFormatString(psProfiler->pcDescription, TOVIX_TEXT_SIZE, "%s",
                                 pcDescription ? pcDescription : "") != 0 ||
        TovixAlgCoreProfilerSetFramePeriod(psProfiler, iFrameShift, fSampleRate) != 0)
    {
        TovixAlgCoreMemmanFree0D(&psProfiler, iSize, psMem);
        return nullptr;
    }
    psProfiler->psParent = psParent;
    if (psParent != nullptr)
    {
        psProfiler->psNext = psParent->psNext;
        psParent->psNext = psProfiler;
        psProfiler->iDepth = psParent->iDepth + 1;
    }
    else
    {
        psProfiler->psNext = nullptr;
        psProfiler->iDepth = 0;
    }
    return psProfiler;
}

void TovixAlgCoreProfilerStart(tTovixAlgCoreProfiler* psProfiler)
{
    if (psProfiler == nullptr)
        return;
    psProfiler->i64StartStamp = g_pfClock.load(std::memory_order_relaxed)();
}

void TovixAlgCoreProfilerPause(tTovixAlgCoreProfiler* psProfiler)
{
    if (psProfiler == nullptr)
        return;
    // The stop stamp keeps the end of the part; no call is counted.
    psProfiler->i64StopStamp = g_pfClock.load(std::memory_order_relaxed)();
}

void TovixAlgCoreProfilerResume(tTovixAlgCoreProfiler* psProfiler)
{
    if (psProfiler == nullptr)
        return;
    // The start moves on by the pause, so that stop - start is the parts' sum.
    const int64_t i64Done = psProfiler->i64StopStamp - psProfiler->i64StartStamp;
    psProfiler->i64StartStamp = g_pfClock.load(std::memory_order_relaxed)() - i64Done;
}

float TovixAlgCoreProfilerStop(tTovixAlgCoreProfiler* psProfiler)
{
    if (psProfiler == nullptr)
        return 0.0f;
    return stopProfilerTimer(psProfiler);
}

float stopProfilerTimer(tTovixAlgCoreProfiler* psProfiler)
{
    // The thread object is looked up once per thread, not per call.
    thread_local void* t_pvThread = nullptr;
    if (t_pvThread == nullptr)
        if (const TovixAlgCoreProfilerThreadIdentity pf = g_pfThreadIdentity.load(std::memory_order_relaxed))
            t_pvThread = pf();
    // The statistics are read while frames run (the profiler tab, which
    // also clears the count and the total, the program's signal limit and
    // report, the level meters): each is stored and loaded as one word.
    TovixAlgCoreFieldStore(&psProfiler->pvThread, t_pvThread);
    psProfiler->i64StopStamp = g_pfClock.load(std::memory_order_relaxed)();
    // Double for the tick arithmetic: ticks * 1e6 would overflow 64-bit
    // integers after about 2.5 hours of nanoseconds.
    const float fDuration =
        static_cast<float>(static_cast<double>(psProfiler->i64StopStamp - psProfiler->i64StartStamp) * 1.0e6 /
                           static_cast<double>(g_i64TicksPerSecond.load(std::memory_order_relaxed)));
    TovixAlgCoreFieldStore(&psProfiler->fLastTime, fDuration);
    TovixAlgCoreFieldStore(&psProfiler->fTotalTime, TovixAlgCoreFieldLoad(&psProfiler->fTotalTime) + fDuration);
    if (fDuration > TovixAlgCoreFieldLoad(&psProfiler->fMaxTime))
        TovixAlgCoreFieldStore(&psProfiler->fMaxTime, fDuration);
    const float fMin = TovixAlgCoreFieldLoad(&psProfiler->fMinTime);
    if (fMin == 0.0f || fMin > fDuration)
        TovixAlgCoreFieldStore(&psProfiler->fMinTime, fDuration);
    if (fDuration > static_cast<float>(psProfiler->iFramePeriod) &&
        g_bFrameLossArmed.load(std::memory_order_relaxed) && g_bFrameLossArmed.exchange(false))
    {
        // This frame is late already: the warning is posted to the message
        // list without allocating or locking here.
        TovixAlgCoreMessagePost("Potential frame loss detected.", TOVIX_MESSAGE_WARNING);
    }
    TovixAlgCoreFieldStore(&psProfiler->iCallCount, TovixAlgCoreFieldLoad(&psProfiler->iCallCount) + 1);
    return fDuration;
}

int TovixAlgCoreProfilerDeinit(tTovixAlgCoreProfiler* psProfiler, tTovixAlgCoreMemManagement* psMem)
{
    if (psProfiler == nullptr)
    {
        TovixAlgCoreMessage("Profiler deinit: no profiler pointer given.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    if (psProfiler->psParent != nullptr)
    {
        tTovixAlgCoreProfiler* psPrev = psProfiler->psParent;
        while (psPrev != nullptr && psPrev->psNext != psProfiler)
            psPrev = psPrev->psNext;
        if (psPrev == nullptr)
            return TOVIX_MEMMAN_ERR_NOT_IN_LIST;
        psPrev->psNext = psProfiler->psNext;
    }
    // Records of forgotten child modules stay linked after this one; hand
    // them to this record's parent so that none refers to freed memory.
    for (tTovixAlgCoreProfiler* ps = psProfiler->psNext; ps != nullptr && ps->iDepth > psProfiler->iDepth;
         ps = ps->psNext)
    {
        if (ps->psParent == psProfiler)
            ps->psParent = psProfiler->psParent;
    }
    TovixAlgCoreMemmanFree0D(&psProfiler, static_cast<int>(sizeof(tTovixAlgCoreProfiler)), psMem);
    return 0;
}

const char* TovixAlgCoreProfilerGetName(const tTovixAlgCoreProfiler* psProfiler)
{
    if (psProfiler == nullptr)
        return nullptr;
    return psProfiler->pcName[0] != '\0' ? psProfiler->pcName : kProfilerUnknown;
}

const char* TovixAlgCoreProfilerGetDescription(const tTovixAlgCoreProfiler* psProfiler)
{
    if (psProfiler == nullptr)
        return nullptr;
    return psProfiler->pcDescription[0] != '\0' ? psProfiler->pcDescription : kProfilerUnknown;
}

tTovixAlgCoreProfiler* TovixAlgCoreProfilerGetNext(const tTovixAlgCoreProfiler* psProfiler)
{
    if (!TovixAlgCoreProfilerIsEnabled() || psProfiler == nullptr)
        return nullptr;
    return psProfiler->psNext;
}

float TovixAlgCoreProfilerGetMean(const tTovixAlgCoreProfiler* psProfiler)
{
    const int n = psProfiler != nullptr ? TovixAlgCoreFieldLoad(&psProfiler->iCallCount) : 0;
    if (n <= 0)
        return 0.0f;
    return TovixAlgCoreFieldLoad(&psProfiler->fTotalTime) / static_cast<float>(n);
}

float TovixAlgCoreProfilerGetLoad(const tTovixAlgCoreProfiler* psProfiler)
{
    const int n = psProfiler != nullptr ? TovixAlgCoreFieldLoad(&psProfiler->iCallCount) : 0;
    if (n <= 0 || psProfiler->iFramePeriod <= 0)
        return 0.0f;
    return TovixAlgCoreFieldLoad(&psProfiler->fTotalTime) * 100.0f / static_cast<float>(n) /
           static_cast<float>(psProfiler->iFramePeriod);
}
