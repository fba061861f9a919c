// The asynchronous device base with a device of our own: channel counts from
// io.ini, the section text, its own memory context and profiler.

#include "io/io_async_abstract.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "io/io_types.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{

// Minimal concrete device for driving the base class: the constructor and the base's init do the
// configuration, while start, reconnect and disconnect merely report success, so no hardware or
// thread is involved.
class ScriptedAsyncDevice : public IOAsyncAbstract
{
public:
    ScriptedAsyncDevice(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler)
        : IOAsyncAbstract(psMem, psProfiler)
    {
        // Called from a constructor, this runs the version in this class, so the counts are
        // already read from io.ini before init is called.
        initDevice();
    }
    void initDevice() override
    {
        qsModuleName = QStringLiteral("Asynchronous GPS");
        fSampleRate = 1.0f;
        eAsyncIOType = IO_AGPS;
        logMessage(QStringLiteral("is async. IO module."), 1);
        // The default must be set before readChannelCounts, which leaves it in place when io.ini
        // has no usable count.
        iNumInputs = 1;
        readChannelCounts();
        readDeviceIni();
    }
    void readDeviceIni() override { ++deviceIniReads; }
    int start() override { return 0; }
    int reconnect() override { return 0; }
    int disconnect() override { return 0; }
    QString writeIni() override { return generateIniSection(); }
    void activate() override { bProcessingActive = 1; }
    void deactivate() override { bProcessingActive = 0; }
    // Counts the calls of the device's own reader, so that a test can see how often configuration
    // ran.
    int deviceIniReads = 0;
};

class IOAsyncAbstractTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path().toStdString() + "/";
        // The configuration path has to point at the temporary folder before a device is built, as
        // its constructor reads io.ini.
        m_config.reset(new ScopedConfigPath(folder));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the profiler is released with the memory root it was created
        // from, so the root goes last.
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        m_config.reset();
    }

    QTemporaryDir m_dir;
    std::string folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

} // namespace

TEST_F(IOAsyncAbstractTest, ChannelCountsAndSection)
{
    struct Case
    {
        const char* ini;  // nullptr: no io.ini
        int inputs;
        int outputs;
    };
    // Keys are accepted with or without inner spaces. Each count is judged by itself against the
    // limit: 256 inputs are taken, while 257 or -5 leave the default 1, and 2000000000 outputs
    // leave 0.
    for (const Case c : {Case{nullptr, 1, 0}, Case{"AGPS Number Of Inputs  = 3\n", 3, 0},
                         Case{"AGPSNumberOfInputs = 2\nAGPS NumberOfOutputs = 4\n", 2, 4},
                         Case{"AGPSNumberOfInputs = -5\n", 1, 0},
                         // A count no device can serve (each GPS input is a receiver) keeps the default.
                         Case{"AGPSNumberOfInputs = 257\nAGPSNumberOfOutputs = 2000000000\n", 1, 0},
                         Case{"AGPSNumberOfInputs = 256\n", 256, 0}})
    {
        SCOPED_TRACE(c.ini ? c.ini : "no io.ini");
        // All cases share one folder, so a file left by the previous case would otherwise be read
        // here.
        std::remove((folder + "io.ini").c_str());
        if (c.ini)
            writeFileBytes(folder + "io.ini", c.ini);
        ScriptedAsyncDevice d(psRoot, psRootProfiler);
        EXPECT_EQ(d.init(), 0);
        // One read comes from the constructor, the second from init.
        EXPECT_EQ(d.deviceIniReads, 2);
        EXPECT_EQ(d.bConfigured, 1);
        EXPECT_EQ(d.iNumInputs, c.inputs);
        EXPECT_EQ(d.iNumOutputs, c.outputs);
        // The section shows the counts in effect, not the file's text: after -5 it says 1.
        EXPECT_EQ(d.generateIniSection().toStdString(),
                  "AGPS Number Of Inputs  = " + std::to_string(c.inputs) + "\nAGPS Number Of Outputs = " +
                      std::to_string(c.outputs) + "\n");
        ASSERT_NE(d.psMemManagement, psRoot);
        EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(d.psMemManagement), "AGPS");
    }
}

// The written section reads back to the same counts.
TEST_F(IOAsyncAbstractTest, SectionRoundTrips)
{
    // Both values differ from the defaults 1 and 0, so a second device that failed to read the
    // section would write a different text.
    writeFileBytes(folder + "io.ini", "AGPSNumberOfInputs = 7\nAGPSNumberOfOutputs = 2\n");
    ScriptedAsyncDevice first(psRoot, psRootProfiler);
    const QString text = first.writeIni();
    writeFileBytes(folder + "io.ini", text.toStdString());
    ScriptedAsyncDevice second(psRoot, psRootProfiler);
    EXPECT_EQ(second.writeIni(), text);
}
