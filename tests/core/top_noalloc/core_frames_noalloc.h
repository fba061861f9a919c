#ifndef TOVIX_TESTS_CORE_TOP_NOALLOC_CORE_FRAMES_NOALLOC_H
#define TOVIX_TESTS_CORE_TOP_NOALLOC_CORE_FRAMES_NOALLOC_H

// A whole core made from the configuration files a test writes into its own
// folder, and the check that its frames allocate nothing: counted allocation
// functions (alloc_counter.h), glibc's heap statistics and the memory
// manager's block count over 1,000 frames after four frames of warm-up (the
// first frames may look up the thread once for the profiler).

#include "core/top/algcore.h"

#include "core/runtime/globals.h"
#include "core/runtime/resman.h"
#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>

class CoreFramesNoAlloc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        m_pConfig = std::make_unique<ScopedConfigPath>(m_folder);
        m_psPrevious = TovixAlgCoreGetGlobals();
        TovixAlgCoreResmanSetDefaults();
        TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    }

    void TearDown() override
    {
        if (m_psCore != nullptr)
        {
            TovixAlgCoreFree(m_psCore);
            TovixAlgCoreProfilerDeinit(m_psRootProfiler, m_psRoot);
            TovixAlgCoreMemmanDeinit(m_psRoot);
            delete m_psCore;
        }
        TovixAlgCoreSetGlobals(m_psPrevious);
        TovixAlgCoreProfilerSetClock(nullptr, 0);
        m_pConfig.reset();
    }

    void writeFile(const char* pcName, const std::string& text) { writeFileBytes(m_folder + pcName, text); }

    // Builds the core from the files written so far.
    tTovixAlgCore* makeCore()
    {
        m_psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        m_psRootProfiler = TovixAlgCoreProfilerInit(nullptr, m_psRoot, "Tovix", "ToVIX", 1, 1.0f);
        m_psCore = new tTovixAlgCore();
        TovixAlgCoreInit(m_psCore, m_psRoot, m_psRootProfiler);
        return m_psCore;
    }

    // Feeds and processes frames; nothing may be allocated after warm-up.
    template <typename Feed>
    void expectFramesAllocateNothing(Feed feed)
    {
        for (int i = 0; i < 4; ++i)
        {
            feed();
            TovixAlgCoreProcess(m_psCore);
        }
        const long lNewBefore = tovixTestNewCalls();
        const struct mallinfo2 sBefore = mallinfo2();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int i = 0; i < 1000; i++)
        {
            feed();
            TovixAlgCoreProcess(m_psCore);
        }
        const struct mallinfo2 sAfter = mallinfo2();
        EXPECT_EQ(tovixTestNewCalls() - lNewBefore, 0);
        EXPECT_EQ(sAfter.uordblks + sAfter.hblkhd, sBefore.uordblks + sBefore.hblkhd);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    }

private:
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_pConfig;
    tTovixAlgCoreGlobals* m_psPrevious = nullptr;
    tTovixAlgCoreMemManagement* m_psRoot = nullptr;
    tTovixAlgCoreProfiler* m_psRootProfiler = nullptr;
    tTovixAlgCore* m_psCore = nullptr;
};

#endif
