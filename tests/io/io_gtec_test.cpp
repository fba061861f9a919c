// The EEG amplifier device: a slave with the master's frame parameters, no
// channels and no io.ini text, whose init succeeds without a driver.

#include "io/io_gtec.h"

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "io/io_types.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Runs the device through construction, init and start on a memory root and profiler of its own,
// then releases both and checks the root for leaks.
TEST(IOGtecTest, ConfigurationOnlyDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary directory is new and empty, so no settings left on the machine can affect the
    // result.
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
    {
        // The inner scope destroys the device before the profiler and memory root it was given are
        // released.
        MessageCapture messages;
        IOGtec d(psRoot, psProfiler, 48000.0f, 128.0f);
        EXPECT_EQ(d.eIOType, IO_GTEC);
        EXPECT_EQ(d.typeKey(), QString("GTEC"));
        ASSERT_EQ(d.init(), 0) << messages.dump();
        // The constructor took 128.0f, but the field compares exactly as an integer.
        EXPECT_EQ(d.iFrameshift, 128);
        EXPECT_FLOAT_EQ(d.fSampleRate, 48000.0f);
        EXPECT_EQ(d.iNumInputs, 0);
        EXPECT_EQ(d.iNumOutputs, 0);
        EXPECT_TRUE(d.writeIni().isEmpty());
        EXPECT_FALSE(d.callReadyCallback());
        EXPECT_EQ(d.start(), 0);
        EXPECT_EQ(d.prepareDataStreaming(), 0);
        EXPECT_FALSE(messages.contains("", TOVIX_MESSAGE_ERROR)) << messages.dump();
    }
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    // A fresh capture, because the first ended with the scope above and the leak check needs the
    // messages from the root's release.
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}
