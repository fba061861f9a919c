// A frame that runs late allocates nothing either: the profiler's frame-loss
// warning is posted without allocation from the frame that overran, and
// reaches the message list once, as a warning, when the list is read.

#include "io/io_signal_mapper.h"

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "io/io_types.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

QStringList texts(const char* const* ppc, int n)
{
    QStringList l;
    for (int i = 0; i < n; i++)
        l << QString::fromLatin1(ppc[i]);
    return l;
}

}  // namespace

TEST(FrameLossNoAlloc, LateFramesAllocateNothingAndWarnOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    const int kF = 64;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", kF, 44100.0f);
    const bool bWasArmed = TovixAlgCoreProfilerFrameLossWarningArmed();
    {
        // Devices (soundcard 2 channels) to the core's AudioIn (1) and
        // StdMicIn (1): the mapper measures each frame with the profiler.
        IOSignalMapper mapper(psRoot, psProfiler, kF, 44100.0f, 2, 2, {2, 0, 0, 0, 0, 0, 0},
                              texts(IOTypeNames, IO_NUM_TYPES), texts(IOTypeNameKeys, IO_NUM_TYPES),
                              {0, 1, 0, 0, 0, 1, 0, 0}, texts(IOChannelGroupInNames, IO_NUM_CHANNEL_GROUPS),
                              texts(IOChannelGroupInKeys, IO_NUM_CHANNEL_GROUPS), QStringLiteral("Input"));
        std::vector<std::vector<float>> in(2, std::vector<float>(kF, 0.5f)), out(2, std::vector<float>(kF, 0.0f));
        const float* ppfIn[2] = {in[0].data(), in[1].data()};
        float* ppfOut[2] = {out[0].data(), out[1].data()};
        mapper.mapFrame(kF, ppfIn, ppfOut);  // anything done once at the first call

        TovixAlgCoreProfilerSetClock(&tovixTestLateClock, 1000000000);
        TovixAlgCoreProfilerArmFrameLossWarning();
        MessageCapture capture;
        const long iDroppedBefore = TovixAlgCoreMessagePostsDropped();
        long iAllocations = 0;
        for (int k = 0; k < 20; ++k)
        {
            const long iBefore = tovixTestThreadAllocations();
            mapper.mapFrame(kF, ppfIn, ppfOut);
            iAllocations += tovixTestThreadAllocations() - iBefore;
        }
        TovixAlgCoreProfilerSetClock(nullptr, 0);
        EXPECT_EQ(iAllocations, 0);
        // Every frame was late by the profiler's measure (the mapper's own
        // record below the root); the first one gave the warning.
        EXPECT_FALSE(TovixAlgCoreProfilerFrameLossWarningArmed());
        EXPECT_EQ(capture.count("Potential frame loss detected.", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        EXPECT_EQ(capture.count("Potential frame loss detected."), 1);
        EXPECT_EQ(TovixAlgCoreMessagePostsDropped(), iDroppedBefore);
        EXPECT_FLOAT_EQ(out[0][kF - 1], 0.5f);
    }
    if (bWasArmed)
        TovixAlgCoreProfilerArmFrameLossWarning();
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
}
