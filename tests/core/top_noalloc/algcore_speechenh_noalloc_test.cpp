// The speech-enhancement family with the whole ICC frame (every part that is
// built, at half the main rate) allocates nothing per frame: counted
// allocation functions (alloc_counter.h), glibc's heap statistics and the
// memory manager's block count over 1,000 frames of noise.

#include "core/top/algcore.h"

#include "core/runtime/globals.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"
#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <random>
#include <string>

TEST(AlgCoreSpeechenhNoAlloc, IccFramesAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    tTovixAlgCoreGlobals* psPrevious = TovixAlgCoreGetGlobals();
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    writeFileBytes(folder + "parameters.ini",
                   "bSpeechenhEnabled = true\nfSampleRate = 16000\niFrameshift = 64\niNumStdMicIn = 4\n"
                   "iNumStdLspOut = 4\niNumPhoneIn = 1\niNumPhoneToCtcPre = 1\niNumPhoneOut = 1\n"
                   "iNumPhoneFromCtcPost = 1\niNumSpeechenhReferenceInternal = 2\n");
    writeFileBytes(folder + "speechenh.ini", "bIccEnabled = true\n");
    writeFileBytes(folder + "speechenh_icc.ini", "IccSampleRate = 8000\nIccProcessingBandwidth = 4000\n"
                                                 "EnabledPhonesigenh = true\n");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCore* psCore = new tTovixAlgCore();
    TovixAlgCoreInit(psCore, psRoot, psRootProfiler);
    ASSERT_EQ(psCore->iInitResult, 0);
    ASSERT_NE(psCore->psSpeechenh, nullptr);
    const tTovixAlgCoreSpeechenhIcc* psIcc = psCore->psSpeechenh->psIcc;
    ASSERT_NE(psIcc, nullptr);
    EXPECT_NE(psIcc->psPreproc, nullptr);
    EXPECT_NE(psIcc->psFeedbackest, nullptr);
    EXPECT_NE(psIcc->psSigenh, nullptr);
    EXPECT_NE(psIcc->psSplitterEq, nullptr);
    EXPECT_NE(psIcc->psPostproc, nullptr);
    EXPECT_NE(psIcc->psPostprocPhone, nullptr);
    TovixAlgCoreReset(psCore);
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-0.3f, 0.3f);
    const tTovixAlgCoreMainSignals& s = psCore->sMainSignals;
    auto feed = [&] {
        for (int c = 0; c < 4; ++c)
            for (int n = 0; n < 64; ++n)
                s.ppfStdMicIn[c][n] = dist(gen);
        for (int n = 0; n < 64; ++n)
            s.ppfPhoneIn[0][n] = dist(gen);
    };
    // The first frames may look up the thread once for the profiler.
    for (int i = 0; i < 4; ++i)
    {
        feed();
        TovixAlgCoreProcess(psCore);
    }
    const long lNewBefore = tovixTestNewCalls();
    const struct mallinfo2 sBefore = mallinfo2();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int i = 0; i < 1000; i++)
    {
        feed();
        TovixAlgCoreProcess(psCore);
    }
    const struct mallinfo2 sAfter = mallinfo2();
    EXPECT_EQ(tovixTestNewCalls() - lNewBefore, 0);
    EXPECT_EQ(sAfter.uordblks + sAfter.hblkhd, sBefore.uordblks + sBefore.hblkhd);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);

    TovixAlgCoreFree(psCore);
    TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    TovixAlgCoreSetGlobals(psPrevious);
    delete psCore;
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
