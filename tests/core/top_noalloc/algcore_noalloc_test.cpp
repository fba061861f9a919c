// The processing thread must not allocate: this program replaces the global
// allocation functions by counting ones (alloc_counter.cpp, hence its own
// test program) and runs the core's process over many frames.  The C heap is
// watched through glibc's statistics as well, and the memory manager's block
// count.

#include "core/top/algcore.h"

#include "core/runtime/globals.h"
#include "core/runtime/resman.h"
#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>

namespace
{

size_t heapInUse()
{
    const struct mallinfo2 s = mallinfo2();
    return s.uordblks + s.hblkhd;
}

}  // namespace

TEST(AlgCoreNoAlloc, CounterSeesAllocations)
{
    const long lBefore = tovixTestNewCalls();
    static std::string* volatile s_psKeep = nullptr;
    s_psKeep = new std::string(100, 'x');
    delete s_psKeep;
    EXPECT_GE(tovixTestNewCalls() - lBefore, 2);
}

// Every family enabled (empty) and, in a second pass, every family
// disabled (every bypass runs): no allocation in 1,000 frames.
TEST(AlgCoreNoAlloc, ProcessAllocatesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreGlobals* psPrevious = TovixAlgCoreGetGlobals();
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    const std::string counts =
        "iNumStdMicIn = 16\niNumAuxMicIn = 8\niNumAudioIn = 4\niNumPhoneIn = 2\niNumPhoneToCtcPre = 3\n"
        "iNumTtsIn = 1\niNumMedIn = 4\niNumHydIn = 4\niNumExtLspIn = 2\niNumExtMicOut = 2\niNumHeadphoneOut = 2\n"
        "iNumStdLspOut = 16\niNumAuxLspOut = 8\niNumPhoneOut = 2\niNumPhoneFromCtcPost = 1\n"
        "iNumRecognizerOut = 1\niNumMedOut = 2\niNumProjOut = 4\niNumSpeechenhReferenceInternal = 2\n";
    const char* const enables[] = {
        "bSpeechenhEnabled = true\nbAudioenhEnabled = true\nbMixerEnabled = true\nbAmbsimEnabled = true\n"
        "bSysevalEnabled = true\nbMedsigproEnabled = true\nbUwsigproEnabled = true\nbSyssimEnabled = true\n"
        "bDialogEnabled = true\nbCtcPreEnabled = true\nbCtcPostEnabled = true\nbHwTestEnabled = true\n",
        "bSyssimEnabled = false\n"};
    for (const char* pcEnables : enables)
    {
        SCOPED_TRACE(pcEnables);
        writeFileBytes(dir.path().toStdString() + "/parameters.ini", std::string(pcEnables) + counts);
        tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreProfiler* psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        tTovixAlgCore* psCore = new tTovixAlgCore();
        TovixAlgCoreInit(psCore, psRoot, psRootProfiler);
        ASSERT_EQ(psCore->iInitResult, 0);
        TovixAlgCoreReset(psCore);
        // The first frame may look up the thread once for the profiler.
        TovixAlgCoreProcess(psCore);

        const long lNewBefore = tovixTestNewCalls();
        const size_t heapBefore = heapInUse();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int i = 0; i < 1000; i++)
            TovixAlgCoreProcess(psCore);
        const long lNewCalls = tovixTestNewCalls() - lNewBefore;
        const size_t heapAfter = heapInUse();
        const int iBlocksAfter = TovixAlgCoreMemmanGetBlockCount();

        EXPECT_EQ(lNewCalls, 0);
        EXPECT_EQ(heapAfter, heapBefore);
        EXPECT_EQ(iBlocksAfter, iBlocksBefore);
        EXPECT_EQ(psCore->psProfiler->iCallCount, 1001);

        TovixAlgCoreFree(psCore);
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        TovixAlgCoreSetGlobals(psPrevious);
        delete psCore;
    }
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
