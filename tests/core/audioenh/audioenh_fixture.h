#ifndef TOVIX_TESTS_CORE_AUDIOENH_AUDIOENH_FIXTURE_H
#define TOVIX_TESTS_CORE_AUDIOENH_AUDIOENH_FIXTURE_H
// Shared set-up of the audio-enhancement tests: a root memory context and
// profiler (the teardown checks that nothing leaked), a temporary
// configuration folder for "audioenh.ini" and "spatial_panning.ini", and a
// recorder of the GUI refresh requests.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "test_support.h"

class AudioenhTest : public ::testing::Test
{
public:
    // Refresh requests posted since SetUp (paths).
    static std::vector<std::string>& requests();

protected:
    void SetUp() override;
    void TearDown() override;
    void writeConfigFile(const std::string& name, const std::string& text);

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
