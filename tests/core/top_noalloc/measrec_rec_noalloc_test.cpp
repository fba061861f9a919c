// The recordings' per-frame step allocates nothing: over a long recording
// of a two-row WAV entry and a one-row entry, the frame copies, the write
// jobs they submit (on a real pool) and the writes themselves make no heap
// allocation; the files were opened, with their buffers, by the start job.

#include "core/measrec/measrec_rec.h"

#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/sal.h"
#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// Drives the recorder through its whole life on a one-worker pool: two signals are registered and
// selected, a start is requested, 2,000 frames are fed, and a stop is requested and served. The
// allocation count is read after the start job has ended and again before the stop, so only steady
// recording is measured. Start and stop both need a following process call and a drained pool
// before their effect is checked. The locals globals, config and recordings are reachable through
// the installed globals pointer, so they must outlive the recorder.
TEST(MeasrecRecNoAlloc, FrameCopiesAndWriteJobsAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    tTovixAlgCoreGlobals globals{};
    char config[256], recordings[256];
    std::snprintf(config, sizeof config, "%s", folder.c_str());
    std::snprintf(recordings, sizeof recordings, "%s", folder.c_str());
    globals.pcConfigPath = config;
    globals.pcRecordingsPath = recordings;
    tTovixAlgCoreGlobals* psPrevious = TovixAlgCoreGetGlobals();
    TovixAlgCoreSetGlobals(&globals);
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);

    const int F = 64;
    tTovixAlgCoreMemManagement* root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCoreMemManagement* core = TovixAlgCoreMemmanInit(root, "Algcore", "Algorithmic core");
    tTovixAlgCoreMemManagement* sig = TovixAlgCoreMemmanInit(core, "Sig", "Signals");
    float** ppfRows = nullptr;
    float* pfOne = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppfRows, 2, F, sizeof(float), "ppfRows", sig), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfOne, F, sizeof(float), "pfOne", sig), 0);
    ASSERT_EQ(TovixAlgCoreSalAddSignal(ppfRows, sig, "ppfRows", "Rows", 16000.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_CHANNEL, 2}, {TOVIX_SAL_AXIS_SAMPLE, F}}),
              0);
    ASSERT_EQ(TovixAlgCoreSalAddSignal(pfOne, sig, "pfOne", "One", 16000.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_SAMPLE, F}}),
              0);
    // Selection comes before the recorder starts; ppfRows is also chosen for WAV, while pfOne is
    // only chosen for recording.
    TovixAlgCoreSalSelectForRecording(TovixAlgCoreSalFindInContext(sig, "ppfRows"), 1);
    TovixAlgCoreSalSelectForWav(TovixAlgCoreSalFindInContext(sig, "ppfRows"), 1);
    TovixAlgCoreSalSelectForRecording(TovixAlgCoreSalFindInContext(sig, "pfOne"), 1);

    TovixJobPool* pool = createJobPool(1, 64);
    setTovixJobPool(pool);
    tTovixAlgCoreMeasrecRec* rec = TovixAlgCoreMeasrecRecInit(core, profiler, nullptr, F, 16000.0f, core);
    ASSERT_NE(rec, nullptr);
    rec->iWavFormat = 0;
    // Start alone does not begin the recording: the process call and the wait let the start job
    // finish, and only then is bRecording expected to be set.
    ASSERT_EQ(TovixAlgCoreMeasrecRecStart(rec), 0);
    TovixAlgCoreMeasrecRecProcess(rec);
    pool->waitUntilPendingAtMost(0);
    ASSERT_TRUE(TovixAlgCoreFlagLoad(&rec->bRecording));

    // Taken after the start job has ended, so the allocations for opening files and buffers stay
    // out of the count.
    const long lBefore = tovixTestAllocations();
    for (int k = 0; k < 2000; k++)
    {
        for (int n = 0; n < F; n++)
        {
            ppfRows[0][n] = static_cast<float>(n) / F;
            ppfRows[1][n] = -static_cast<float>(k % 100) / 100.0f;
            pfOne[n] = static_cast<float>(k);
        }
        TovixAlgCoreMeasrecRecProcess(rec);
        // A paced device leaves the writer its time; this loop does not.
        if (rec->iFramesIn - __atomic_load_n(&rec->iFramesOut, __ATOMIC_ACQUIRE) >= 192)
            pool->waitUntilPendingAtMost(0);
    }
    // Write jobs still queued belong to the measurement, so they must end before the count is
    // read.
    pool->waitUntilPendingAtMost(0);
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(rec->iDroppedFrames, 0);

    ASSERT_EQ(TovixAlgCoreMeasrecRecStop(rec), 0);
    TovixAlgCoreMeasrecRecProcess(rec);
    pool->waitUntilPendingAtMost(0);
    EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(rec));
    EXPECT_EQ(TovixAlgCoreMeasrecRecFree(rec), 0);
    setTovixJobPool(nullptr);
    delete pool;
    // ppfRows and pfOne are still allocated in sig, so its leak report is switched off before it
    // is torn down.
    TovixAlgCoreMemmanSetLeakReport(sig, 0);
    TovixAlgCoreProfilerDeinit(profiler, root);
    // Contexts go from child to parent: sig was made in core, and core in root.
    TovixAlgCoreMemmanDeinit(sig);
    TovixAlgCoreMemmanDeinit(core);
    TovixAlgCoreMemmanDeinit(root);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
    // The installed pointer refers to a local of this test; if the saved one has the same address
    // it would dangle too, so null is set instead.
    TovixAlgCoreSetGlobals(psPrevious == &globals ? nullptr : psPrevious);
}
