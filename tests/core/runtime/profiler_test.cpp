#include "core/runtime/profiler.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "core/runtime/shared_field.h"
#include "module_chain_fixture.h"
#include "test_support.h"

#include <QThread>
#include <atomic>
#include <climits>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// A clock the test drives: microsecond ticks.
int64_t g_i64Now = 0;
int64_t testClock()
{
    return g_i64Now;
}

class ProfilerTest : public ModuleChainTest
{
protected:
    void SetUp() override
    {
        ModuleChainTest::SetUp();
        g_i64Now = 1000000;
        TovixAlgCoreProfilerSetClock(&testClock, 1000000);
    }
    // One measured call of the given duration in µs.
    static float call(tTovixAlgCoreProfiler* ps, int64_t iMicroseconds)
    {
        TovixAlgCoreProfilerStart(ps);
        g_i64Now += iMicroseconds;
        return TovixAlgCoreProfilerStop(ps);
    }
};

}  // namespace

TEST_F(ProfilerTest, FramePeriodFromFrameShiftAndSampleRate)
{
    struct Case
    {
        int iFrameShift;
        float fSampleRate;
        int iResult;
        int iFramePeriod;
    };
    const Case cases[] = {
        {64, 44100.0f, 0, 1451}, {64, 48000.0f, 0, 1333}, {1, 1.0f, 0, 1000000},
        {0, 44100.0f, -1, -1},   {64, 0.5f, -1, -1},      {64, 0.0f, -1, -1},
        {64, 1e12f, -1, -1},     {-64, 44100.0f, -1, -1},
        // A frame of 131072 samples at 4 Hz lasts 3.2768e10 us: the longest
        // period an int holds.  An infinite or missing rate is refused.
        {131072, 4.0f, 0, INT_MAX}, {2000, 1.0f, 0, 2000000000}, {2148, 1.0f, 0, INT_MAX},
        {64, std::numeric_limits<float>::infinity(), -1, -1}, {64, std::numeric_limits<float>::quiet_NaN(), -1, -1},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreProfiler* ps = chain.psIcc->psProfiler;
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreProfilerSetFramePeriod(ps, c.iFrameShift, c.fSampleRate), c.iResult);
        if (c.iResult == 0)
            EXPECT_EQ(ps->iFramePeriod, c.iFramePeriod);
        else
        {
            EXPECT_TRUE(capture.contains("Profiler Init: Frameshift/SampleRate not correct.", TOVIX_MESSAGE_ERROR));
            // The message names the keys and the values that were refused.
            char pcNamed[128];
            std::snprintf(pcNamed, sizeof pcNamed, "iFrameshift = %d and fSampleRate = %g", c.iFrameShift,
                          static_cast<double>(c.fSampleRate));
            EXPECT_TRUE(capture.contains(pcNamed, TOVIX_MESSAGE_ERROR)) << pcNamed;
        }
    }
    // A refused record is not created, and leaves nothing in the context.
    const int iOwn0 = chain.psIcc->psMemManagement->iOwnBytes;
    EXPECT_EQ(TovixAlgCoreProfilerInit(chain.psIcc->psProfiler, chain.psIcc->psMemManagement, "Bad", "Bad", 64, 0.5f),
              nullptr);
    EXPECT_EQ(chain.psIcc->psMemManagement->iOwnBytes, iOwn0);
    EXPECT_EQ(chain.psIcc->psProfiler->psNext, nullptr);
}

TEST_F(ProfilerTest, DrivenClockGivesExactStatistics)
{
    tTovixAlgCoreProfiler* ps = chain.psIcc->psProfiler;
    ASSERT_EQ(ps->iFramePeriod, 1451);
    EXPECT_FLOAT_EQ(TovixAlgCoreProfilerGetMean(ps), 0.0f);
    EXPECT_FLOAT_EQ(call(ps, 100), 100.0f);
    EXPECT_FLOAT_EQ(ps->fMinTime, 100.0f);
    call(ps, 300);
    call(ps, 200);
    EXPECT_EQ(ps->iCallCount, 3);
    EXPECT_FLOAT_EQ(ps->fLastTime, 200.0f);
    EXPECT_FLOAT_EQ(ps->fTotalTime, 600.0f);
    EXPECT_FLOAT_EQ(ps->fMaxTime, 300.0f);
    EXPECT_FLOAT_EQ(ps->fMinTime, 100.0f);
    EXPECT_FLOAT_EQ(TovixAlgCoreProfilerGetMean(ps), 200.0f);
    // Load: mean in percent of the 1451 µs budget.
    EXPECT_FLOAT_EQ(TovixAlgCoreProfilerGetLoad(ps), 200.0f * 100.0f / 1451.0f);
    EXPECT_EQ(ps->pvThread, QThread::currentThread());
    EXPECT_EQ(ps->i64StopStamp - ps->i64StartStamp, 200);

    // A nanosecond clock gives the same durations.
    TovixAlgCoreProfilerSetClock(&testClock, 1000000000);
    EXPECT_FLOAT_EQ(call(ps, 2500), 2.5f);

    // Setting the frame period again clears the statistics.
    ASSERT_EQ(TovixAlgCoreProfilerSetFramePeriod(ps, 128, 48000.0f), 0);
    EXPECT_EQ(ps->iFramePeriod, 2667);
    EXPECT_EQ(ps->iCallCount, 0);
    EXPECT_FLOAT_EQ(ps->fTotalTime, 0.0f);
    EXPECT_FLOAT_EQ(ps->fMaxTime, 0.0f);
    EXPECT_FLOAT_EQ(ps->fMinTime, 0.0f);
    EXPECT_FLOAT_EQ(ps->fLastTime, 0.0f);
    EXPECT_FLOAT_EQ(TovixAlgCoreProfilerGetLoad(ps), 0.0f);
}

// Work spread over frames is measured in parts: the pauses between them do
// not count, the parts add up to one call.
TEST_F(ProfilerTest, PartsOfOneMeasurementAddUpToOneCall)
{
    tTovixAlgCoreProfiler* ps = chain.psIcc->psProfiler;
    const int64_t aiParts[] = {40, 7, 120, 1};
    TovixAlgCoreProfilerStart(ps);
    for (size_t i = 0; i < sizeof aiParts / sizeof aiParts[0]; ++i)
    {
        if (i > 0)
        {
            g_i64Now += 1451;  // the rest of a frame, not measured
            TovixAlgCoreProfilerResume(ps);
        }
        g_i64Now += aiParts[i];
        if (i + 1 < sizeof aiParts / sizeof aiParts[0])
        {
            TovixAlgCoreProfilerPause(ps);
            EXPECT_EQ(ps->iCallCount, 0);
        }
    }
    EXPECT_FLOAT_EQ(TovixAlgCoreProfilerStop(ps), 168.0f);
    EXPECT_EQ(ps->iCallCount, 1);
    EXPECT_FLOAT_EQ(ps->fMaxTime, 168.0f);
    // A plain call after it is measured alone.
    EXPECT_FLOAT_EQ(call(ps, 30), 30.0f);
    EXPECT_FLOAT_EQ(ps->fTotalTime, 198.0f);
}

namespace
{
// A clock any thread may read: each reading is 10 µs after the one before.
std::atomic<int64_t> g_i64Stepping{0};
int64_t steppingClock()
{
    return g_i64Stepping.fetch_add(10);
}
}  // namespace

// The figures are read, and the count and the total cleared as the profiler
// tab clears them, while another thread measures (the thread sanitizer
// reports any plain access of one side to what the other writes); once the
// measuring stops the record counts again from what it was cleared to.
TEST_F(ProfilerTest, FiguresAreReadAndClearedWhileAnotherThreadMeasures)
{
    TovixAlgCoreProfilerSetClock(&steppingClock, 1000000);
    tTovixAlgCoreProfiler* ps = chain.psIcc->psProfiler;
    ASSERT_EQ(ps->iFramePeriod, 1451);
    std::atomic<bool> bDone{false};
    std::thread measuring([&] {
        for (int i = 0; i < 20000; i++)
        {
            TovixAlgCoreProfilerStart(ps);
            TovixAlgCoreProfilerStop(ps);
        }
        bDone.store(true);
    });
    int iReads = 0;
    while (!bDone.load())
    {
        // Each measurement reads the clock twice: 10 µs, and no more than
        // the clock's readings between a load of the count and of the total.
        EXPECT_GE(TovixAlgCoreProfilerGetMean(ps), 0.0f);
        EXPECT_GE(TovixAlgCoreProfilerGetLoad(ps), 0.0f);
        const float fMax = TovixAlgCoreFieldLoad(&ps->fMaxTime);
        EXPECT_TRUE(fMax == 0.0f || fMax >= 10.0f) << fMax;
        EXPECT_TRUE(TovixAlgCoreFieldLoad(&ps->pvThread) == nullptr ||
                    TovixAlgCoreFieldLoad(&ps->pvThread) != QThread::currentThread());
        if (++iReads % 64 == 0)
        {
            TovixAlgCoreFieldStore(&ps->iCallCount, 0);
            TovixAlgCoreFieldStore(&ps->fTotalTime, 0.0f);
        }
    }
    measuring.join();
    TovixAlgCoreFieldStore(&ps->iCallCount, 0);
    TovixAlgCoreFieldStore(&ps->fTotalTime, 0.0f);
    for (int i = 0; i < 5; i++)
    {
        TovixAlgCoreProfilerStart(ps);
        EXPECT_FLOAT_EQ(TovixAlgCoreProfilerStop(ps), 10.0f);
    }
    EXPECT_EQ(ps->iCallCount, 5);
    EXPECT_FLOAT_EQ(ps->fTotalTime, 50.0f);
    EXPECT_FLOAT_EQ(TovixAlgCoreProfilerGetMean(ps), 10.0f);
    EXPECT_EQ(ps->pvThread, QThread::currentThread());
}

namespace
{
// A process function with two return paths, measured by the scope guard.
int scopedProcess(tTovixAlgCoreProfiler* ps, bool bEarly, int64_t iMicroseconds)
{
    tTovixAlgCoreProfilerScope sProfile(ps);
    g_i64Now += iMicroseconds;
    if (bEarly)
        return -1;
    g_i64Now += iMicroseconds;
    return 0;
}
}  // namespace

TEST_F(ProfilerTest, ScopeGuardMeasuresEveryReturnPathOnce)
{
    tTovixAlgCoreProfiler* ps = chain.psIcc->psProfiler;
    EXPECT_EQ(scopedProcess(ps, true, 40), -1);
    EXPECT_EQ(ps->iCallCount, 1);
    EXPECT_FLOAT_EQ(ps->fLastTime, 40.0f);
    EXPECT_EQ(scopedProcess(ps, false, 40), 0);
    EXPECT_EQ(ps->iCallCount, 2);
    EXPECT_FLOAT_EQ(ps->fLastTime, 80.0f);
    {
        // Stopped early: the measurement ends there and is not taken twice.
        tTovixAlgCoreProfilerScope sProfile(ps);
        g_i64Now += 25;
        EXPECT_FLOAT_EQ(sProfile.Stop(), 25.0f);
        g_i64Now += 1000;
        EXPECT_FLOAT_EQ(sProfile.Stop(), 0.0f);
    }
    EXPECT_EQ(ps->iCallCount, 3);
    EXPECT_FLOAT_EQ(ps->fTotalTime, 145.0f);
    // A module made without a profiler.
    EXPECT_EQ(scopedProcess(nullptr, false, 10), 0);
}

TEST_F(ProfilerTest, FrameLossWarningOncePerRun)
{
    tTovixAlgCoreProfiler* psIcc = chain.psIcc->psProfiler;
    tTovixAlgCoreProfiler* psSpeechenh = chain.psSpeechenh->psProfiler;
    MessageCapture capture;
    call(psIcc, 1451);  // exactly the budget: no loss
    EXPECT_EQ(capture.count("Potential frame loss detected."), 0);
    EXPECT_TRUE(TovixAlgCoreProfilerFrameLossWarningArmed());
    call(psIcc, 1452);
    EXPECT_EQ(capture.count("Potential frame loss detected.", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_FALSE(TovixAlgCoreProfilerFrameLossWarningArmed());
    call(psSpeechenh, 5000);  // another module over budget
    call(psIcc, 9000);
    EXPECT_EQ(capture.count("Potential frame loss detected."), 1);
    // The next run arms it again.
    TovixAlgCoreProfilerArmFrameLossWarning();
    call(psSpeechenh, 5000);
    EXPECT_EQ(capture.count("Potential frame loss detected."), 2);
    // A run whose master waits for the processing (a file) cannot lose a
    // frame by a late call: the warning stays off until armed again.
    TovixAlgCoreProfilerArmFrameLossWarning();
    TovixAlgCoreProfilerDisarmFrameLossWarning();
    call(psSpeechenh, 5000);
    EXPECT_EQ(capture.count("Potential frame loss detected."), 2);
    TovixAlgCoreProfilerArmFrameLossWarning();
}

TEST_F(ProfilerTest, DepthFirstListNamesAndSwitch)
{
    tTovixAlgCoreProfiler* psIcc = chain.psIcc->psProfiler;
    tTovixAlgCoreProfiler* psA = TovixAlgCoreProfilerInit(psIcc, chain.psIcc->psMemManagement, "A", "Older", 64, 44100.0f);
    tTovixAlgCoreProfiler* psB = TovixAlgCoreProfilerInit(psIcc, chain.psIcc->psMemManagement, "B", "", 64, 44100.0f);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psB, nullptr);
    EXPECT_EQ(psB->iDepth, 4);
    std::vector<std::string> names;
    for (tTovixAlgCoreProfiler* ps = chain.psRootProfiler; ps != nullptr; ps = TovixAlgCoreProfilerGetNext(ps))
        names.push_back(TovixAlgCoreProfilerGetName(ps));
    EXPECT_EQ(names, (std::vector<std::string>{"Tovix", "Algcore", "Speechenh", "Icc", "B", "A"}));
    EXPECT_STREQ(TovixAlgCoreProfilerGetDescription(chain.psIcc->psProfiler), "In-car communication");
    EXPECT_STREQ(TovixAlgCoreProfilerGetDescription(psB), "unknown");
    EXPECT_EQ(TovixAlgCoreProfilerGetName(nullptr), nullptr);

    // Switched off: the list is not walked, but the records keep measuring.
    TovixAlgCoreResmanGetSettings()->bProfilerEnabled = 0;
    EXPECT_EQ(TovixAlgCoreProfilerGetNext(chain.psRootProfiler), nullptr);
    EXPECT_EQ(TovixAlgCoreProfilerGetNext(psIcc), nullptr);
    call(psA, 42);
    EXPECT_EQ(psA->iCallCount, 1);
    EXPECT_EQ(chain.psRootProfiler->psNext, chain.psAlgcore->psProfiler);
    TovixAlgCoreResmanGetSettings()->bProfilerEnabled = 1;

    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreProfilerDeinit(nullptr, nullptr), -1);
    EXPECT_TRUE(capture.contains("Profiler deinit: no profiler pointer given.", TOVIX_MESSAGE_ERROR));
    // A record that is not found after its parent is refused (B lies before A).
    psB->psParent = psA;
    EXPECT_EQ(TovixAlgCoreProfilerDeinit(psB, chain.psIcc->psMemManagement), TOVIX_MEMMAN_ERR_NOT_IN_LIST);
    psB->psParent = psIcc;
    EXPECT_EQ(TovixAlgCoreProfilerDeinit(psA, chain.psIcc->psMemManagement), 0);
    EXPECT_EQ(TovixAlgCoreProfilerDeinit(psB, chain.psIcc->psMemManagement), 0);
    EXPECT_EQ(psIcc->psNext, nullptr);
}
