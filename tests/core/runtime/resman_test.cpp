/*
 * Checks how the settings file resman.ini fills the global resource-management settings, and how
 * those settings reach the allocator and module creation. The fixture points the configuration
 * path at a fresh temporary directory; a test writes the file if it needs one, calls
 * TovixAlgCoreResmanInit and reads the result through the accessors. The settings belong to the
 * process and not to the fixture, so teardown puts the defaults back for the tests that follow. A
 * newly written file takes effect with the next Init.
 */
#include "core/runtime/resman.h"
#include "core/runtime/message.h"
#include "module_chain_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

namespace
{

class ResmanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config.reset(new ScopedConfigPath(dir.path().toStdString() + "/"));
    }
    void TearDown() override
    {
        config.reset();
        TovixAlgCoreResmanSetDefaults();
    }
    void write(const std::string& text) { writeFileBytes(dir.path().toStdString() + "/resman.ini", text); }
    QTemporaryDir dir;
    // Declared after dir and reset in TearDown, so the path override ends while the directory
    // still exists.
    std::unique_ptr<ScopedConfigPath> config;
};

void expectDefaults()
{
    const tTovixAlgCoreResmanSettings* ps = TovixAlgCoreResmanGetSettings();
    EXPECT_TRUE(ps->bMemmanEnabled);
    EXPECT_TRUE(ps->bProfilerEnabled);
    EXPECT_TRUE(ps->bSalEnabled);
    EXPECT_TRUE(ps->bJobmanEnabled);
    EXPECT_EQ(ps->iHeapCorruptionDetectionLength, 4);
    EXPECT_EQ(ps->cHeapCorruptionDetectionPattern, 210);
}

}  // namespace

TEST_F(ResmanTest, MissingFileKeepsDefaults)
{
    // Switched off first, so that the defaults found below must have been put back by Init and are
    // not just untouched.
    TovixAlgCoreResmanGetSettings()->bProfilerEnabled = 0;
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreResmanInit(), 0);
    EXPECT_TRUE(capture.contains("Initialization of the ressource management...", TOVIX_MESSAGE_DEBUG));
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING) + capture.count("", TOVIX_MESSAGE_ERROR), 0);
    expectDefaults();
    EXPECT_TRUE(TovixAlgCoreMemmanIsEnabled());
    EXPECT_TRUE(TovixAlgCoreProfilerIsEnabled());
}

TEST_F(ResmanTest, ValuesAreReadAndPatternKeepsLowByte)
{
    write("% settings\r\n"
          "      bMemmanEnabled   = true\r\n"
          "      bProfilerEnabled = false\r\n"
          "      bSalEnabled      = false\r\n"
          "      bJobmanEnabled   = false\r\n"
          "      iHeapCorruptionDetectionLength    = 2\r\n"
          "      cHeapCorruptionDetectionPattern   = 300\r\n");
    EXPECT_EQ(TovixAlgCoreResmanInit(), 0);
    const tTovixAlgCoreResmanSettings* ps = TovixAlgCoreResmanGetSettings();
    EXPECT_TRUE(ps->bMemmanEnabled);
    EXPECT_FALSE(TovixAlgCoreProfilerIsEnabled());
    EXPECT_FALSE(ps->bSalEnabled);
    EXPECT_FALSE(ps->bJobmanEnabled);
    EXPECT_EQ(TovixAlgCoreResmanGetGuardLength(), 2);
    // 300 is 256 + 44, so one byte keeps 44.
    EXPECT_EQ(TovixAlgCoreResmanGetGuardPattern(), 44);

    // The allocator takes the guards from these settings.
    unsigned char* pc = nullptr;
    // Three one-byte elements with a guard length of 2: the guards lie at -2 and -1 before the
    // data and at 3 and 4 behind it.
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pc, 3, 1, "pcX", nullptr), 0);
    EXPECT_EQ(pc[-1], 44);
    EXPECT_EQ(pc[-2], 44);
    EXPECT_EQ(pc[-3], 0);  // the record ends there
    EXPECT_EQ(pc[3], 44);
    EXPECT_EQ(pc[4], 44);
    TovixAlgCoreMemmanFree1D(&pc, 3, 1, nullptr);
}

TEST_F(ResmanTest, MissingKeysAndBadGuardLength)
{
    struct Case
    {
        const char* pcText;
        int iLength;
        bool bWarning;
    };
    // A length of 0 is a valid setting and gives no warning. A negative or huge length falls back
    // to 4 with a warning that names the key.
    const Case cases[] = {
        {"bSalEnabled = false\n", 4, false},
        {"iHeapCorruptionDetectionLength = 0\n", 0, false},
        {"iHeapCorruptionDetectionLength = -8\n", 4, true},
        {"iHeapCorruptionDetectionLength = 100000000\n", 4, true},
    };
    for (const Case& c : cases)
    {
        // The file is replaced for each case. The -8 case follows the one that set 0 and still
        // expects 4, so Init starts from the defaults and not from the previous values.
        write(c.pcText);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreResmanInit(), 0);
        EXPECT_EQ(TovixAlgCoreResmanGetGuardLength(), c.iLength) << c.pcText;
        EXPECT_EQ(capture.contains("iHeapCorruptionDetectionLength", TOVIX_MESSAGE_WARNING), c.bWarning) << c.pcText;
        EXPECT_TRUE(TovixAlgCoreMemmanIsEnabled());
        EXPECT_EQ(TovixAlgCoreResmanGetGuardPattern(), 210);
    }
}

TEST_F(ResmanTest, MemoryManagementOffMakesEveryModuleInitFail)
{
    write("bMemmanEnabled = false\n");
    EXPECT_EQ(TovixAlgCoreResmanInit(), 0);
    EXPECT_FALSE(TovixAlgCoreMemmanIsEnabled());
    ModuleChain chain;
    EXPECT_EQ(chain.build(), -1);
    EXPECT_EQ(chain.psRoot, nullptr);
    tTestModule64* ps = nullptr;
    for (const char* pcKey : {"Algcore", "Speechenh", "Icc"})
    {
        // A non-null dummy that is not dereferenced here: it shows that a failed init sets the
        // caller's pointer to null.
        tTovixAlgCoreMemManagement* psMem = reinterpret_cast<tTovixAlgCoreMemManagement*>(0x1);
        EXPECT_EQ(TovixAlgCoreModuleInit(&ps, &psMem, nullptr, nullptr, nullptr, 64, pcKey, pcKey, 64, 44100.0f), -1);
        EXPECT_EQ(psMem, nullptr);
        EXPECT_EQ(ps, nullptr);
    }
    // Tearing down a chain that was never built succeeds, and the same object can be built
    // afterwards.
    EXPECT_EQ(chain.teardown(), 0);

    // Switched on again by the file.
    write("bMemmanEnabled = true\n");
    EXPECT_EQ(TovixAlgCoreResmanInit(), 0);
    EXPECT_EQ(chain.build(), 0);
    EXPECT_EQ(chain.teardown(), 0);
}
