#ifndef TOVIX_TESTS_CORE_MIXER_UTILITY_FIXTURE_H
#define TOVIX_TESTS_CORE_MIXER_UTILITY_FIXTURE_H

// A root memory context and profiler record for the mixer, hardware-test and
// dialog tests, with the configuration folder in a temporary directory where
// a test writes its INI files before creating the module.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "test_support.h"

class UtilityModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(folder));
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_NE(psRootProfiler, nullptr);
    }

    void TearDown() override
    {
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        m_config.reset();
    }

    void writeConfig(const std::string& name, const std::string& text) { writeFileBytes(folder + name, text); }

    std::string folder;  // ends with "/"
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
