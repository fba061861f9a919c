#ifndef TOVIX_TESTS_CORE_ROOT_FIXTURE_H
#define TOVIX_TESTS_CORE_ROOT_FIXTURE_H

// The set-up most module tests share: a root memory context "Tovix" with its
// root profiler record, and a temporary folder the configuration files are
// read from.  The teardown checks that the modules freed everything.  A
// fixture that overrides SetUp or TearDown calls these in its own.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "test_support.h"

class CoreRootTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file of the given name into the configuration folder.
    void writeConfigFile(const std::string& name, const std::string& text);

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;  // with a trailing "/"
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
