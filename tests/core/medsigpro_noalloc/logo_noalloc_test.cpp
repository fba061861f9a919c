// The logopedic module with every Parkinson child on (speech therapy with
// the n-puzzle, loudspeaker selection, both generators, medical filterbank,
// recording, pre-processing, signal analysis) allocates nothing on the
// processing thread over two tasks (starts, running frames, the ends with
// the vowel-duration scan run at once), at the factors 1 and 4.

#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

#include "alloc_counter.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{

struct LogoNoallocRows
{
    explicit LogoNoallocRows(int rows) : data(size_t(rows), std::vector<float>(64, 0.0f))
    {
        for (auto& r : data)
            ptr.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptr;
};

// The module with every Parkinson child on, at one factor, driven as a card
// drives it; frame() counts the frame's heap allocations and the page
// faults the processing thread took during it.
struct LogoNoallocRig
{
    LogoNoallocRig(int factor, const std::string& recLength) : globals(folderOf(dir))
    {
        const std::string folder = folderOf(dir);
        writeFileBytes(folder + "medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\nLOGO iDownSampleFactorMicLsp = " +
                                                     std::to_string(factor) + "\r\nLOGO iDownSampleFactorMed = " +
                                                     std::to_string(factor) + "\r\n");
        writeFileBytes(folder + "parksigpro.ini",
                       "bManagerEnabled = 1\r\nbRecordingEnabled = 1\r\nbSigAnaEnabled = 1\r\nbFbAnaEnabled = 1\r\n"
                       "bSiggenEnabledLsp = 1\r\nbSiggenEnabledMed = 1\r\nbSigselEnabled = 1\r\n"
                       "bSiganaPreproEnabled = 1\r\nbSpeechTherapyEnabled = 1\r\n" +
                           (recLength.empty() ? std::string() : "REC fMaxRecLengthInMin = " + recLength + "\r\n"));
        TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        logo = TovixAlgCoreLogoInit(root, profiler, 64, 44100.0f, 4, 2, 2, 2, nullptr);
        if (logo != nullptr && logo->psParksigpro != nullptr)
            man = logo->psParksigpro->psMan;
    }
    ~LogoNoallocRig()
    {
        if (logo != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreLogoFree(logo), 0);
        }
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }
    static std::string folderOf(const QTemporaryDir& d) { return d.path().toStdString() + "/"; }
    static long threadFaults()
    {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_minflt + u.ru_majflt;
    }
    void frame()
    {
        for (int r = 0; r < 4; r++)
            for (int n = 0; n < 64; n++)
                mic.data[size_t(r)][size_t(n)] =
                    float(0.3 * std::sin(2 * M_PI * 180.0 * double(k * 64 + n) / 44100.0) / (1 + r));
        k++;
        const long before = tovixTestThreadAllocations();
        const long faultsBefore = threadFaults();
        TovixAlgCoreLogoProcess(logo, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                medOut.ptr.data());
        faults += threadFaults() - faultsBefore;
        allocations += tovixTestThreadAllocations() - before;
        frames++;
    }
    // From Ready: one frame with the task's names, then the start; true when
    // the task has begun.
    bool startTask()
    {
        std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "Analysis");
        std::snprintf(man->pcTestName, sizeof(man->pcTestName), "Vowel");
        std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "Silence");
        man->iGroupKind = 1;
        man->iTaskCode = 1;
        man->bScenarioReady = 1;
        man->bNewMeasRequested = 1;
        frame();
        const bool started = !man->bNewMeasRequested;
        TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
        return started;
    }
    QTemporaryDir dir;
    ScopedGlobals globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    tTovixAlgCoreLogo* logo = nullptr;
    tTovixAlgCoreLogoParkMan* man = nullptr;
    LogoNoallocRows mic{4}, med{2}, amb{2}, lsp{2}, medOut{2};
    long k = 0, allocations = 0, faults = 0, frames = 0;
};

TEST(LogoNoAlloc, ProcessingThreadAllocatesNothingOverTwoTasks)
{
    setTovixJobPool(nullptr);
    for (int factor : {1, 4})
    {
        SCOPED_TRACE("factor " + std::to_string(factor));
        LogoNoallocRig rig(factor, "0.1");
        ASSERT_TRUE(rig.dir.isValid());
        ASSERT_NE(rig.logo, nullptr);
        ASSERT_NE(rig.man, nullptr);
        ASSERT_EQ(TovixAlgCoreLogoReset(rig.logo), 0);
        long starts = 0;
        rig.frame();
        TovixAlgCoreLogoParkManPost(rig.man, PARKMAN_EVENT_START);
        for (int task = 0; task < 2; task++)
        {
            rig.frame();
            ASSERT_EQ(rig.man->iState, PARKMAN_STATE_READY);
            starts += rig.startTask() ? 1 : 0;
            for (int n = 0; n < 500; n++)
                rig.frame();
            EXPECT_EQ(rig.man->iState, PARKMAN_STATE_RUNNING);
            TovixAlgCoreLogoParkManPost(rig.man, PARKMAN_EVENT_TEST_DONE);
            rig.frame();
        }
        EXPECT_EQ(starts, 2);
        EXPECT_EQ(rig.allocations, 0) << "over " << rig.frames << " frames";
    }
}

// The recording's rings (two minutes by default) and every other block are
// touched when they are made: frames of a running task take no page fault
// once the first frames of the task have run, although the rings fill page
// after page (about one new page every 16 frames at the factor 1).  With
// the blocks left to the kernel's first touch, the same frames fault.
// The thread sanitizer maps its shadow of each block page by page on the
// first accesses to it, so there the frames fault as the rings fill
// whatever the blocks' own pages do: its build checks the first-touch case
// only.
TEST(LogoNoAlloc, RunningFramesTakeNoPageFaultAfterTheFirstOnes)
{
#if defined(__SANITIZE_THREAD__)
    const bool bShadowFaults = true;
#else
    const bool bShadowFaults = false;
#endif
    setTovixJobPool(nullptr);
    struct Case
    {
        int factor;
        bool touched;
    };
    for (const Case c : {Case{1, true}, Case{4, true}, Case{1, false}})
    {
        SCOPED_TRACE("factor " + std::to_string(c.factor) + (c.touched ? ", blocks touched" : ", first touch"));
        TovixAlgCoreMemmanSetTouchPages(c.touched);
        // Untouched, a 20-minute recording: rings that large are always
        // fresh memory from the kernel, never blocks freed (and touched) by
        // an earlier case.
        LogoNoallocRig rig(c.factor, c.touched ? "" : "20");
        TovixAlgCoreMemmanSetTouchPages(true);
        ASSERT_TRUE(rig.dir.isValid());
        ASSERT_NE(rig.logo, nullptr);
        ASSERT_NE(rig.man, nullptr);
        ASSERT_EQ(TovixAlgCoreLogoReset(rig.logo), 0);
        rig.frame();
        TovixAlgCoreLogoParkManPost(rig.man, PARKMAN_EVENT_START);
        rig.frame();
        ASSERT_EQ(rig.man->iState, PARKMAN_STATE_READY);
        ASSERT_TRUE(rig.startTask());
        for (int n = 0; n < 50; n++)
            rig.frame();
        ASSERT_EQ(rig.man->iState, PARKMAN_STATE_RUNNING);
        rig.faults = 0;
        for (int n = 0; n < 1000; n++)
            rig.frame();
        EXPECT_EQ(rig.man->iState, PARKMAN_STATE_RUNNING);
        if (c.touched)
        {
            if (bShadowFaults)
            {
                std::printf("%ld page faults over 1000 frames, the sanitizer's shadow memory among them\n", rig.faults);
            }
            else
            {
                EXPECT_EQ(rig.faults, 0) << "over 1000 frames";
            }
        }
        else
        {
            EXPECT_GE(rig.faults, 20) << "over 1000 frames";
        }
    }
}

}  // namespace
