#ifndef TOVIX_TESTS_CORE_RUNTIME_MEMORY_FOLDER_FIXTURE_H
#define TOVIX_TESTS_CORE_RUNTIME_MEMORY_FOLDER_FIXTURE_H

// A root memory context and a temporary folder per test.  Blocks left over
// are reported when the context is deinitialised at the end; the test checks
// that no message containing one of the leak fragments came out then.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "test_support.h"

class MemoryFolderTest : public ::testing::Test
{
protected:
    MemoryFolderTest(const char* pcDescription, std::initializer_list<const char*> leakFragments)
        : m_pcDescription(pcDescription), m_leakFragments(leakFragments.begin(), leakFragments.end())
    {
    }

    void SetUp() override
    {
        psMem = TovixAlgCoreMemmanInit(nullptr, "Tovix", m_pcDescription);
        folder = dir.path().toStdString() + "/";
    }
    void TearDown() override
    {
        if (psMem != nullptr)
        {
            MessageCapture capture;
            TovixAlgCoreMemmanDeinit(psMem);
            for (const std::string& fragment : m_leakFragments)
                EXPECT_FALSE(capture.contains(fragment)) << capture.dump();
        }
    }
    std::string path(const std::string& name) const { return folder + name; }

    QTemporaryDir dir;
    std::string folder; // with a trailing '/'
    tTovixAlgCoreMemManagement* psMem = nullptr;

private:
    const char* m_pcDescription;
    std::vector<std::string> m_leakFragments;
};

#endif
