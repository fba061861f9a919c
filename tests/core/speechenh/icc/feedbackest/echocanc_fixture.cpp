/*
 * Sets up a memory root and a profiler record on it before each test and releases them in reverse
 * order afterwards; make() initialises a canceller on both.
 */
#include "echocanc_fixture.h"

#include "core/runtime/resman.h"

void EchocancTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    ASSERT_NE(psRootProfiler, nullptr);
}

void EchocancTest::TearDown()
{
    // GoogleTest runs TearDown even after a failed ASSERT in SetUp, hence the null checks.
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

tTovixAlgCoreSpeechenhIccEchocanc* EchocancTest::make(const tTovixAlgCoreConfig* psConfig, float fs, int iFftSize,
                                                      int N, int iCallerSubbands, int M, int R)
{
    return TovixAlgCoreSpeechenhIccEchocancInit(psConfig, psRoot, psRootProfiler, fs, iFftSize, N, iCallerSubbands, M,
                                                R);
}
