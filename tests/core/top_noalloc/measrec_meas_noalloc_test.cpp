// The impulse-response measurement allocates nothing on the processing
// thread: over three measurements of a 2 x 2 grid with short pairs, the
// frames (the request service, the identification, the end of every pair and
// the job submissions) make no heap allocation on the calling thread, while
// the jobs on the pool make the folders, allocate the results and write the
// files.  The same run shows that the counter sees those jobs' allocations.

#include "core/measrec/measrec_meas.h"

#include "core/measrec/measrec_rec.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "alloc_counter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MeasrecMeasNoAlloc, FramesOfTheImpulseResponseMeasurementAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    char config[256], meas[256];
    std::snprintf(config, sizeof config, "%s", folder.c_str());
    std::snprintf(meas, sizeof meas, "%smeasurements/", folder.c_str());
    QDir().mkpath(QString::fromUtf8(meas));
    tTovixAlgCoreGlobals globals{};
    globals.pcConfigPath = config;
    globals.pcRecordingsPath = config;
    globals.pcMeasurementsPath = meas;
    tTovixAlgCoreGlobals* psPrevious = TovixAlgCoreGetGlobals();
    TovixAlgCoreSetGlobals(&globals);
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    {
        QFile f(QString::fromStdString(folder + "measrec.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMeasureImpulseResponseStdLsp0ToStdMic1 = true\r\n"
                "MeasureImpulseResponseStdLsp1ToStdMic1 = true\r\nMaxMeasurementDuration = 30\r\n"
                "MeasurementImpulseComplexityEnabled = false\r\n");
    }

    const int F = 64;
    tTovixAlgCoreMemManagement* root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
    TovixJobPool* pool = createJobPool(2, 64);
    setTovixJobPool(pool);
    const float latency = 3.0f;
    const tTovixAlgCoreMeasrecChannels channels = {2, 0, 2, 0, &latency};
    tTovixAlgCoreMeasrecMeas* ps = TovixAlgCoreMeasrecMeasInit(root, profiler, nullptr, F, 44100.0f, &channels);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMeasrecMeasImpres* imp = ps->psImpres;
    ASSERT_NE(imp, nullptr);
    ASSERT_EQ(imp->iMaxFrames, 20);

    std::vector<std::vector<float>> mic(2, std::vector<float>(F)), lsp(2, std::vector<float>(F));
    float* micRows[2] = {mic[0].data(), mic[1].data()};
    float* lspRows[2] = {lsp[0].data(), lsp[1].data()};
    long lProcessing = 0;
    const long lAllBefore = tovixTestAllocations();
    long lFrames = 0;
    for (int k = 0; k < 3; ++k)
    {
        TovixAlgCoreFlagStore(&imp->bStartRequest, 1);
        // Until the start has been served, the pairs measured and the
        // finishing job has ended (a few hundred frames).  While a start or
        // finishing job is served the loop waits for it (outside the
        // counted calls); the write jobs run beside the frames.
        for (int i = 0; i < 2000 && (TovixAlgCoreFlagLoad(&imp->bStartRequest) ||
                                     TovixAlgCoreMeasrecMeasImpresBusy(imp));
             ++i)
        {
            if (TovixAlgCoreFlagLoad(&imp->bJobPending))
                pool->waitUntilPendingAtMost(0);
            for (int n = 0; n < F; ++n)
            {
                mic[0][n] = 0.5f * lsp[0][(n + 63) % F];
                mic[1][n] = 0.25f * lsp[1][n] - 0.1f * lsp[0][n];
                lsp[0][n] = lsp[1][n] = 0.0f;
            }
            const long lBefore = tovixTestThreadAllocations();
            TovixAlgCoreMeasrecMeasProcess(ps, micRows, nullptr, lspRows, nullptr);
            lProcessing += tovixTestThreadAllocations() - lBefore;
            ++lFrames;
        }
        ASSERT_FALSE(TovixAlgCoreMeasrecMeasImpresBusy(imp))
            << k << " running " << int(imp->bRunning) << " pending " << int(imp->bJobPending) << " lsp " << imp->iLsp
            << " mic " << imp->iMic << " frames " << lFrames << " written " << imp->iPairsWritten << " done "
            << imp->iPairsDone;
        ASSERT_TRUE(QFile::exists(QString::fromUtf8(imp->pcMeasurementPath) + "impulse_response_lsp1_to_mic1.fir"));
    }
    EXPECT_EQ(lProcessing, 0);
    EXPECT_GE(lFrames, 3 * (3 * 20 + 1));
    if (tovixTestCountsCHeap())
    {
        EXPECT_GT(tovixTestAllocations() - lAllBefore, 0);  // the jobs' files and arrays
    }

    EXPECT_EQ(TovixAlgCoreMeasrecMeasFree(ps), 0);
    setTovixJobPool(nullptr);
    delete pool;
    TovixAlgCoreProfilerDeinit(profiler, root);
    TovixAlgCoreMemmanDeinit(root);
    TovixAlgCoreSetGlobals(psPrevious);
}
