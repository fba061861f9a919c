#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_MEDSIGPRO_FIXTURE_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_MEDSIGPRO_FIXTURE_H
// Shared set-up of the cardiology tests: a root memory context and profiler
// (the teardown checks that nothing leaked), a temporary configuration folder
// for "medsigpro_cardio.ini", messages captured, and frame rows.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "test_support.h"

// Rows of float frames [rows][cols] with a row table.
struct Rows
{
    Rows(int iRows, int iCols) : data(iRows, std::vector<float>(iCols, 0.0f)), ptr(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            ptr[r] = data[r].data();
    }
    float** rows() { return ptr.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptr;
};

class CardioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes "medsigpro_cardio.ini" into the configuration folder.
    void writeCardioIni(const std::string& text);
    // Runs a script beside the tests with /usr/bin/python3 and the arguments;
    // what it printed.
    std::string runReference(const char* pcScript, const std::string& args);

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
