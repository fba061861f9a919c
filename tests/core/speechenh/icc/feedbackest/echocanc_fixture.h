#ifndef TOVIX_TESTS_CORE_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_FIXTURE_H
#define TOVIX_TESTS_CORE_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_FIXTURE_H
// Shared set-up of the echo-canceller tests: a root memory context with its
// profiler record (the teardown checks that nothing leaked) and rows of
// spectra with the pointer views the processing functions take.
#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"

class EchocancTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    tTovixAlgCoreSpeechenhIccEchocanc* make(const tTovixAlgCoreConfig* psConfig, float fs, int iFftSize, int N,
                                            int iCallerSubbands, int M, int R);
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

struct Spectra
{
    Spectra(int iRows, int iCols)
        : data(static_cast<size_t>(iRows), std::vector<tTovixAlgCoreComplex>(static_cast<size_t>(iCols),
                                                                              tTovixAlgCoreComplex{0.0f, 0.0f})),
          rows(static_cast<size_t>(iRows))
    {
        for (size_t r = 0; r < data.size(); ++r)
            rows[r] = data[r].data();
    }
    tTovixAlgCoreComplex** ptr() { return rows.data(); }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

struct RealRows
{
    RealRows(int iRows, int iCols)
        : data(static_cast<size_t>(iRows), std::vector<float>(static_cast<size_t>(iCols), 0.0f)),
          rows(static_cast<size_t>(iRows))
    {
        for (size_t r = 0; r < data.size(); ++r)
            rows[r] = data[r].data();
    }
    float** ptr() { return rows.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

#endif
