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
#include "test_support.h"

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

using Spectra = TestRows<tTovixAlgCoreComplex>;
using RealRows = TestRows<float>;

#endif
