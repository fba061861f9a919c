// The acquisition card device without a driver: its role, the init that
// reports the missing driver and still succeeds with no channels, the two
// buffer counters, and its io.ini section (written, its chain part read
// back by a new device and written again unchanged).

#include "io/io_ni.h"

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "io/io_types.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class IONiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(folder));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
    }
    void TearDown() override
    {
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        MessageCapture capture;
        TovixAlgCoreMemmanDeinit(psRoot);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
        m_config.reset();
    }

    QTemporaryDir m_dir;
    std::string folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

} // namespace

TEST_F(IONiTest, RoleAndInitWithoutDriver)
{
    MessageCapture messages;
    IONi d(psRoot, psRootProfiler, 22050.0f, 32.0f);
    EXPECT_EQ(d.eIOType, IO_NI);
    EXPECT_EQ(d.qsModuleName, QString("NI"));
    EXPECT_EQ(d.iFrameshift, 32);
    EXPECT_FLOAT_EQ(d.fSampleRate, 22050.0f);
    EXPECT_EQ(d.iNumInputs, -1);
    EXPECT_EQ(messages.count("NI: initialized as slave IO.", TOVIX_MESSAGE_INFO), 1);

    ASSERT_EQ(d.init(), 0) << messages.dump();
    EXPECT_EQ(d.iNumInputs, 0);
    EXPECT_EQ(d.iNumOutputs, 0);
    EXPECT_EQ(d.bAmpLimitEnabled, 1);
    ASSERT_NE(d.mpiSamplesFreeInputBuffer, nullptr);
    ASSERT_NE(d.mpiSamplesFreeOutputBuffer, nullptr);
    EXPECT_EQ(*d.mpiSamplesFreeInputBuffer, 0);
    EXPECT_EQ(messages.count("NI: No driver installed or system environment variable NI_AVAILABLE not set.",
                             TOVIX_MESSAGE_ERROR),
              1);
    EXPECT_TRUE(d.callReadyCallback());
    int iCalls = -1;
    d.frameCallback = [&iCalls](int iActive) { iCalls = iActive; };
    d.activate();
    d.callFrameCallback();
    EXPECT_EQ(iCalls, 1);

    // As master the role ignores the master values it was given.
    d.bIsMaster = 1;
    d.configureRole();
    EXPECT_EQ(d.iFrameshift, 64);
    EXPECT_EQ(d.iMasterFrameshift, 64);
    EXPECT_FLOAT_EQ(d.fSampleRate, 44100.0f);
    EXPECT_EQ(messages.count("NI: is master IO module.", TOVIX_MESSAGE_INFO), 1);
    d.bIsMaster = 0;
    d.configureRole();
    d.iNumInputs = 0;
    d.iNumOutputs = 0;
}

TEST_F(IONiTest, IniSection)
{
    writeFileBytes(folder + "io.ini", "NI bEqualizerInput = false\nNI bCalibpowerEnabled = false\n");
    IONi d(psRoot, psRootProfiler, 44100.0f, 64.0f);
    ASSERT_EQ(d.init(), 0);
    const QString text = d.writeIni();
    const QString rule = "%" + QString(113, '-') + "\r\n";
    EXPECT_TRUE(text.startsWith(rule + "% National instruments \r\n" + rule +
                                "% These params only apply when the module is not master \r\n"
                                "NI fSampleRate = 44100\r\nNI iFrameshift = 64\r\n\r\n" + d.generateIniSection()))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("NI bAmpLimitEnabled = true\r\nNI bSetBufferManually = false\r\nNI bLowDelay = false\r\n"
                              "NI iBufferMultFrameshiftInManually = 0\r\nNI iBufferMultFrameshiftOutManually = 0\r\n"
                              "\r\n"))
        << text.toStdString();

    // The chain part is read back by the base; the device's own keys are not.
    writeFileBytes(folder + "io.ini", text.toStdString());
    IONi e(psRoot, psRootProfiler, 44100.0f, 64.0f);
    ASSERT_EQ(e.init(), 0);
    EXPECT_EQ(e.writeIni().toStdString(), text.toStdString());
}

// A channel whose indices are all -1 (or outside their lists) writes empty
// values; a code outside its table has no name.
TEST(IONiChannelText, EmptyValuesAndNames)
{
    IONiChannel ch;
    ch.qsKeyPrefix = "NIOut";
    ch.qsName = "ao1";
    ch.iNumber = 3;
    EXPECT_EQ(ch.iniText(), QString("NIOut ao1 [3] TermCfg = \r\nNIOut ao1 [3] Type = \r\nNIOut ao1 [3] VRange = \r\n"
                                    "NIOut ao1 [3] CRange =\r\nNIOut ao1 [3] Coupling =\r\n"));
    ch.termCfgs = {12345, 10078};
    ch.iTermCfgIndex = 0;
    EXPECT_EQ(ch.termCfgText(0), QString());
    EXPECT_EQ(ch.termCfgText(1), QString("NRSE "));
    ch.iTermCfgIndex = 7;
    EXPECT_TRUE(ch.iniText().startsWith("NIOut ao1 [3] TermCfg = \r\n"));
}
