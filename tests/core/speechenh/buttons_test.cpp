// ICC hardware buttons over a fake GPIO tree in the temporary folder
// ("export", "unexport", "gpio17/value"): the pins exported at init and
// unexported at free, a table of value sequences that fire as the debounce
// rule says, button 0 switching the ICC off with a fade through the real
// SAL of the real post-processing, the volume steps refused at the gain
// limit, and pin names that could leave the GPIO folder refused.
#include "speechenh_fixture.h"

#include <QDir>

#include <cmath>
#include <string>

#include "core/runtime/message.h"
#include "core/runtime/sal_access.h"
#include "core/speechenh/icc/buttons.h"
#include "core/speechenh/icc/postproc.h"

namespace
{

const char* const kPath = "Tovix.Algcore.Speechenh.Icc.Postproc.";

// The top under "Algcore" (the core's path) with the ICC's pre- and
// post-processing, two loudspeakers and the buttons on pins 17, 18, 19, 20.
class ButtonsTest : public SpeechenhTest
{
protected:
    void SetUp() override
    {
        SpeechenhTest::SetUp();
        psAlgcore = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algorithmic core");
        ASSERT_NE(psAlgcore, nullptr);
        m_gpio = m_folder + "gpio/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_gpio)));
        for (const char* pc : {"gpio17", "gpio18", "gpio19", "gpio20"})
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_gpio + pc)));
        writeFileBytes(m_gpio + "export", "");
        writeFileBytes(m_gpio + "unexport", "");
    }
    void TearDown() override
    {
        d.reset();
        if (psAlgcore != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMemmanDeinit(psAlgcore), 0);
        }
        SpeechenhTest::TearDown();
    }
    void start(const std::string& buttons)
    {
        writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
        writeConfigFile("speechenh_icc.ini",
                        iccIni("EnabledBeamform = false\r\nEnabledHwButtons = true\r\nIccHwbuttonsActive = true\r\n"
                               "IccHwbuttonsSubsample = 10\r\nIccHwbuttonsDebounceThreshold = 3\r\n"
                               "IccHwbuttonsGpioRoot = " + m_gpio + "\r\n" + buttons,
                               true, true));
        d.reset(new TopDriver(psAlgcore, psRootProfiler, 64, 16000.0f, 1, 0, 0, 0, 2, 0, 0));
        ASSERT_NE(d->ps, nullptr);
        ASSERT_NE(d->ps->psIcc->psHwbuttons, nullptr);
    }
    tTovixAlgCoreSpeechenhIccHwbuttons* hw() { return d->ps->psIcc->psHwbuttons; }
    tTovixAlgCoreSpeechenhIccPostproc* post() { return d->ps->psIcc->psPostproc; }
    void setLevel(const char* pcPin, char c) { writeFileBytes(m_gpio + pcPin + "/value", std::string(1, c) + "\n"); }
    // One poll period: the value file, then iSubsample module calls.
    void poll(const char* pcPin, char c)
    {
        setLevel(pcPin, c);
        for (int k = 0; k < 10; ++k)
            TovixAlgCoreSpeechenhIccHwbuttonsProcess(hw());
    }
    float gainDb(int i)
    {
        float f = 0.0f;
        EXPECT_EQ(TovixAlgCoreSalGetFloat(psRoot, (kPath + std::string("pfGainsPerChannel[") + std::to_string(i) + "]").c_str(),
                                          &f, TOVIX_SAL_SCALE_DB),
                  TOVIX_SAL_OK);
        return f;
    }
    int setGainDb(int i, float f)
    {
        return TovixAlgCoreSalSetFloat(psRoot, (kPath + std::string("pfGainsPerChannel[") + std::to_string(i) + "]").c_str(),
                                       f, TOVIX_SAL_SCALE_DB);
    }
    tTovixAlgCoreMemManagement* psAlgcore = nullptr;
    std::unique_ptr<TopDriver> d;
    std::string m_gpio;
};

const char kFourButtons[] = "IccHwbuttonsNumButtons = 4\r\n"
                            "IccHwbuttonsPin0 = 17\r\nIccHwbuttonsPinName0 = gpio17\r\n"
                            "IccHwbuttonsPin1 = 18\r\nIccHwbuttonsPinName1 = gpio18\r\n"
                            "IccHwbuttonsPin2 = 19\r\nIccHwbuttonsPinName2 = gpio19\r\n"
                            "IccHwbuttonsPin3 = 20\r\nIccHwbuttonsPinName3 = gpio20\r\n";

}  // namespace

TEST_F(ButtonsTest, PinIsExportedAtInitAndUnexportedAtFree)
{
    start("IccHwbuttonsNumButtons = 1\r\nIccHwbuttonsPin0 = 17\r\nIccHwbuttonsPinName0 = gpio17\r\n");
    EXPECT_EQ(readFileBytes(m_gpio + "export"), "17");
    EXPECT_EQ(readFileBytes(m_gpio + "unexport"), "");
    EXPECT_EQ(std::string(hw()->ppcValueFile[0]), m_gpio + "gpio17/value");
    d.reset();
    EXPECT_EQ(readFileBytes(m_gpio + "unexport"), "17");
}

// Button 1 (volume up, 1 dB a step) over a sequence of polls: each fire
// raises every gain by 1 dB.  '1' pressed, '0' released, '-' no value file.
TEST_F(ButtonsTest, ValueSequencesFireOnceAtTheThresholdAndReArmOnRelease)
{
    struct Case
    {
        const char* pcLevels;
        int iFires;
    };
    const Case aCases[] = {
        {"11", 0},        {"111", 1},        {"1111111", 1},  {"1110111", 2},
        {"1101110111", 2}, {"0 1 1 1", 1},   {"--111", 1},    {"11-11", 0},
        {"111000111000111", 3},
    };
    start(kFourButtons);
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcLevels);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccHwbuttonsReset(hw()), 0);
        ASSERT_EQ(setGainDb(0, 0.0f), TOVIX_SAL_OK);
        ASSERT_EQ(setGainDb(1, -3.0f), TOVIX_SAL_OK);
        for (const char* p = c.pcLevels; *p != '\0'; ++p)
        {
            if (*p == ' ')
                continue;
            if (*p == '-')
            {
                std::remove((m_gpio + "gpio18/value").c_str());
                for (int k = 0; k < 10; ++k)
                    TovixAlgCoreSpeechenhIccHwbuttonsProcess(hw());
            }
            else
                poll("gpio18", *p);
        }
        poll("gpio18", '0');
        EXPECT_NEAR(gainDb(0), float(c.iFires), 1e-4);
        EXPECT_NEAR(gainDb(1), -3.0f + float(c.iFires), 1e-4);
    }
    // Polls happen on calls 0, 10, 20, ...: a press seen between them is not
    // read.  The file goes to '1' after call 0 of a period and back to '0'
    // before the next period's call 0, three times over: nothing fires.
    ASSERT_EQ(setGainDb(0, 0.0f), TOVIX_SAL_OK);
    setLevel("gpio18", '0');
    TovixAlgCoreSpeechenhIccHwbuttonsProcess(hw());  // aligns to a period start
    for (int k = 1; k < 10; ++k)
        TovixAlgCoreSpeechenhIccHwbuttonsProcess(hw());
    for (int r = 0; r < 3; ++r)
    {
        setLevel("gpio18", '0');
        TovixAlgCoreSpeechenhIccHwbuttonsProcess(hw());
        setLevel("gpio18", '1');
        for (int k = 1; k < 10; ++k)
            TovixAlgCoreSpeechenhIccHwbuttonsProcess(hw());
    }
    EXPECT_NEAR(gainDb(0), 0.0f, 1e-4);
}

TEST_F(ButtonsTest, ButtonZeroFadesTheIccOffThroughThePostprocessing)
{
    start(kFourButtons);
    MessageCapture messages;
    T_BOOL bOn = 0;
    ASSERT_EQ(TovixAlgCoreSalGetBool(psRoot, (kPath + std::string("bIccOn")).c_str(), &bOn, 0), TOVIX_SAL_OK);
    ASSERT_EQ(bOn, 1);
    // Through the top's frames: the ICC calls the buttons first in each.
    for (char c : std::string("1110"))
    {
        setLevel("gpio17", c);
        for (int k = 0; k < 10; ++k)
            d->process();
    }
    EXPECT_TRUE(messages.contains("ICC turned off.", 1)) << messages.dump();
    ASSERT_EQ(TovixAlgCoreSalGetBool(psRoot, (kPath + std::string("bIccOn")).c_str(), &bOn, 0), TOVIX_SAL_OK);
    EXPECT_EQ(bOn, 0);
    EXPECT_EQ(post()->iFadesCompleted, 1);
    // Pressed again: on, with a fade-in.
    for (char c : std::string("1110"))
    {
        setLevel("gpio17", c);
        for (int k = 0; k < 10; ++k)
            d->process();
    }
    ASSERT_EQ(TovixAlgCoreSalGetBool(psRoot, (kPath + std::string("bIccOn")).c_str(), &bOn, 0), TOVIX_SAL_OK);
    EXPECT_EQ(bOn, 1);
}

TEST_F(ButtonsTest, VolumeStepsStopAtTheGainLimits)
{
    start(kFourButtons);
    ASSERT_EQ(setGainDb(0, 39.5f), TOVIX_SAL_OK);
    ASSERT_EQ(setGainDb(1, 0.0f), TOVIX_SAL_OK);
    // The layer itself refuses a gain beyond its limit.
    EXPECT_EQ(setGainDb(1, 40.5f), TOVIX_SAL_ERR_LIMITS);
    EXPECT_STREQ(TovixAlgCoreSalGetErrorText(TOVIX_SAL_ERR_LIMITS), "Value exceeding limits.");
    MessageCapture messages;
    for (char c : std::string("1110"))
        poll("gpio18", c);
    EXPECT_TRUE(messages.contains("Further gain increase not possible", 2));
    EXPECT_NEAR(gainDb(0), 39.5f, 1e-4);
    EXPECT_NEAR(gainDb(1), 0.0f, 1e-4);
    // Down: allowed (every gain 1 dB lower), then refused at -40 dB.
    for (char c : std::string("1110"))
        poll("gpio19", c);
    EXPECT_NEAR(gainDb(0), 38.5f, 1e-4);
    EXPECT_NEAR(gainDb(1), -1.0f, 1e-4);
    ASSERT_EQ(setGainDb(1, -39.5f), TOVIX_SAL_OK);
    for (char c : std::string("1110"))
        poll("gpio19", c);
    EXPECT_TRUE(messages.contains("Further gain decrease not possible", 2));
    EXPECT_NEAR(gainDb(1), -39.5f, 1e-4);
    // Button 3 is read but has no action.
    for (char c : std::string("1110"))
        poll("gpio20", c);
    EXPECT_NEAR(gainDb(0), 38.5f, 1e-4);
}

TEST_F(ButtonsTest, PinNamesAndNumbersThatCouldLeaveTheFolderAreRefused)
{
    struct Case
    {
        const char* pcPin;
        const char* pcName;
    };
    const Case aCases[] = {{"17", "../x"}, {"17", "gpio17/../../x"}, {"-3", "gpio17"}, {"17", ""}, {"17", "a.b"}, {"17", "/etc"}};
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pcPin) + " " + c.pcName);
        MessageCapture messages;
        writeFileBytes(m_gpio + "export", "");
        writeFileBytes(m_gpio + "unexport", "");
        start(std::string("IccHwbuttonsNumButtons = 1\r\nIccHwbuttonsPin0 = ") + c.pcPin +
              "\r\nIccHwbuttonsPinName0 = " + c.pcName + "\r\n");
        EXPECT_TRUE(messages.contains("Hardware button 0 refused", 3));
        EXPECT_EQ(hw()->piPin[0], -1);
        EXPECT_STREQ(hw()->ppcValueFile[0], "");
        EXPECT_EQ(readFileBytes(m_gpio + "export"), "");
        d.reset();
        EXPECT_EQ(readFileBytes(m_gpio + "unexport"), "");
    }
}

int64_t standingClock()
{
    return 5000000000;
}

// A missing value file is reported once, not on each of the 20 polls that
// find it missing (the limiter's clock stands still here).
TEST_F(ButtonsTest, UnreadableValueFileIsReportedAtARateLimit)
{
    start(kFourButtons);
    TovixAlgCoreMessageSetClock(standingClock);
    MessageCapture messages;
    std::remove((m_gpio + "gpio17/value").c_str());
    for (int k = 0; k < 200; ++k)
        TovixAlgCoreSpeechenhIccHwbuttonsProcess(hw());
    TovixAlgCoreMessageSetClock(nullptr);
    EXPECT_EQ(messages.count("Could not read value for pin 17 (gpio17)."), 1) << messages.dump();
}
