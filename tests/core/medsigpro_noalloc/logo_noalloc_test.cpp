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

TEST(LogoNoAlloc, ProcessingThreadAllocatesNothingOverTwoTasks)
{
    setTovixJobPool(nullptr);
    for (int factor : {1, 4})
    {
        SCOPED_TRACE("factor " + std::to_string(factor));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";
        ScopedGlobals globals(folder);
        writeFileBytes(folder + "medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\nLOGO iDownSampleFactorMicLsp = " +
                                                     std::to_string(factor) + "\r\nLOGO iDownSampleFactorMed = " +
                                                     std::to_string(factor) + "\r\n");
        writeFileBytes(folder + "parksigpro.ini",
                       "bManagerEnabled = 1\r\nbRecordingEnabled = 1\r\nbSigAnaEnabled = 1\r\nbFbAnaEnabled = 1\r\n"
                       "bSiggenEnabledLsp = 1\r\nbSiggenEnabledMed = 1\r\nbSigselEnabled = 1\r\n"
                       "bSiganaPreproEnabled = 1\r\nbSpeechTherapyEnabled = 1\r\nREC fMaxRecLengthInMin = 0.1\r\n");
        TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
        tTovixAlgCoreMemManagement* root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreProfiler* profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        tTovixAlgCoreLogo* logo = TovixAlgCoreLogoInit(root, profiler, 64, 44100.0f, 4, 2, 2, 2, nullptr);
        ASSERT_NE(logo, nullptr);
        ASSERT_NE(logo->psParksigpro, nullptr);
        tTovixAlgCoreLogoParkMan* man = logo->psParksigpro->psMan;
        ASSERT_NE(man, nullptr);
        ASSERT_EQ(TovixAlgCoreLogoReset(logo), 0);
        LogoNoallocRows mic(4), med(2), amb(2), lsp(2), medOut(2);
        long k = 0, allocations = 0, frames = 0, starts = 0;
        auto frame = [&] {
            for (int r = 0; r < 4; r++)
                for (int n = 0; n < 64; n++)
                    mic.data[size_t(r)][size_t(n)] =
                        float(0.3 * std::sin(2 * M_PI * 180.0 * double(k * 64 + n) / 44100.0) / (1 + r));
            k++;
            const long before = tovixTestThreadAllocations();
            TovixAlgCoreLogoProcess(logo, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                    medOut.ptr.data());
            allocations += tovixTestThreadAllocations() - before;
            frames++;
        };
        frame();
        TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
        for (int task = 0; task < 2; task++)
        {
            frame();
            ASSERT_EQ(man->iState, PARKMAN_STATE_READY);
            std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "Analysis");
            std::snprintf(man->pcTestName, sizeof(man->pcTestName), "Vowel");
            std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "Silence");
            man->iGroupKind = 1;
            man->iTaskCode = 1;
            man->bScenarioReady = 1;
            man->bNewMeasRequested = 1;
            frame();
            starts += man->bNewMeasRequested ? 0 : 1;
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
            for (int n = 0; n < 500; n++)
                frame();
            EXPECT_EQ(man->iState, PARKMAN_STATE_RUNNING);
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_TEST_DONE);
            frame();
        }
        EXPECT_EQ(starts, 2);
        EXPECT_EQ(allocations, 0) << "over " << frames << " frames";
        EXPECT_EQ(TovixAlgCoreLogoFree(logo), 0);
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }
}

}  // namespace
