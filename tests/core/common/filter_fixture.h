#ifndef TOVIX_TESTS_CORE_COMMON_FILTER_FIXTURE_H
#define TOVIX_TESTS_CORE_COMMON_FILTER_FIXTURE_H

// Shared pieces of the filter tests: a root memory context and profiler the
// modules are created under, frame buffers, and the scipy reference runner.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

// Rows of floats with a T_FLOAT** view for the processing functions.
struct Frames
{
    Frames(int iRows, int iCols) : data(iRows, std::vector<float>(iCols, 0.0f)), rows(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            rows[r] = data[r].data();
    }
    float** ptr() { return rows.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

// Runs filters_ref.py with the command, input values and numeric arguments;
// returns its output values (empty when the script failed).
std::vector<double> runReference(const std::string& command, const std::vector<double>& input,
                                 const std::vector<double>& args);

// Writes INI text into a temporary file and loads it with the reader.
tTovixAlgCoreConfig* loadConfigText(const std::string& text);

// Deterministic white noise in [-1, 1).
std::vector<float> noise(int iCount, unsigned uSeed);

#endif
