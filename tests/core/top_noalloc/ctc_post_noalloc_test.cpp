// CTC post's frame allocates nothing: every stage on (telephone band-pass,
// mono/stereo, equaliser, gain, delay) and the channel splitter splitting one
// channel into two, once with the phone channel splitter and once with the
// chunk-based splitter and a table of chunks (compressed, reference, moved).
// Also a design published from the builder side mid-run is taken over
// without allocating on the processing side.

#include "core/ctc/post.h"

#include "core/runtime/globals.h"
#include "core/runtime/resman.h"
#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

TEST(CtcPostNoAlloc, FramesOfEverySplitterAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    writeFileBytes(dir.path().toStdString() + "/ctc.ini", "MonostereoActive = true\n");
    const char* const files[] = {
        "",
        "bChSplitterEnabled = false\nbChunkBasedSplitterEnabled = true\nbChunkPhoneChannelSplitterActive = true\n"
        "iNumOfChunk = 3\niChunk0ChOut = 1\nfChunk0StartFreqIn = 2000\nfChunk0Len = 3000\nfChunk0Gain = 1\n"
        "fChunk0CompFactor = 2\nbChunk1Ref = true\nfChunk1Len = 1500\nfChunk1Gain = 1\n"
        "fChunk2StartFreqIn = 4000\nfChunk2StartFreqOut = 500\nfChunk2Len = 1000\nfChunk2Gain = 0.5\n"};
    for (const char* pcFile : files)
    {
        SCOPED_TRACE(pcFile);
        writeFileBytes(dir.path().toStdString() + "/ctc_post.ini", pcFile);
        tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreProfiler* psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 2);
        ASSERT_NE(ps, nullptr);
        ps->psDelay->piChannelSpecDelayInSamples[0] = 100;
        std::vector<float> in(64, 0.25f), out0(64), out1(64);
        float* pIn[1] = {in.data()};
        float* pOut[2] = {out0.data(), out1.data()};
        TovixAlgCoreCtcPostProcess(ps, pIn, pOut);
        // Published before the counting starts, taken over inside it.
        ASSERT_EQ(TovixAlgCoreCtcTransqualDesign(ps->psTransqual, TOVIX_CTC_QUALITY_TELEPHONE), 0);

        const long lBefore = tovixTestAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int i = 0; i < 1000; i++)
        {
            in[size_t(i % 64)] = -in[size_t(i % 64)];
            TovixAlgCoreCtcPostProcess(ps, pIn, pOut);
        }
        EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);

        EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
    }
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
