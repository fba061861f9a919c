// Simulated-button tab and section writer of the ICC hardware buttons over
// a real top: the buttons switch the ICC off with a fade and step the gains
// through the real SAL, as the hardware buttons do; the section reads back
// into a fresh top with the same settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "../speechenh_gui_fixture.h"
#include "core/runtime/message.h"
#include "core/runtime/sal_access.h"
#include "core/speechenh/icc/buttons.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/postproc.h"
#include "gui/speechenh/icc/buttons_tab.h"

namespace gui_speechenh_icc_buttons_tab_test {

namespace
{

// Common start of the SAL paths used below. Its "Algcore" part is the context that SetUp creates,
// so the two names have to stay in step.
const std::string kPath = "Tovix.Algcore.Speechenh.Icc.Postproc.";

// Puts the complete top under an "Algcore" context, so that the SAL paths the buttons act on
// resolve from psRoot and the results can be read back along the same paths.
class IccButtonsGuiTest : public SpeechenhGuiTest
{
protected:
    // The base fixture has to run first, since it provides psRoot and the test folder used here.
    void SetUp() override
    {
        SpeechenhGuiTest::SetUp();
        psAlgcore = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algorithmic core");
        ASSERT_NE(psAlgcore, nullptr);
        m_gpio = m_folder + "gpio/";
        // A directory tree in the test folder stands in for the GPIO tree, and the configuration
        // points to it through IccHwbuttonsGpioRoot. It holds gpio17 alone; PIN_23 of the second
        // test has no directory, and the top must start all the same.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_gpio + "gpio17")));
    }
    void TearDown() override
    {
        // Releases from the inside out: the top lives in the "Algcore" context, and that context
        // in the base fixture's root. The null check matters because TearDown also runs after a
        // failed ASSERT in SetUp.
        freeTop();
        if (psAlgcore != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMemmanDeinit(psAlgcore), 0);
        }
        SpeechenhGuiTest::TearDown();
    }
    // The top under "Algcore" from the ICC text plus the button lines.
    tTovixAlgCoreSpeechenh* start(const std::string& buttons)
    {
        writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
        writeConfigFile("speechenh_icc.ini", iccPostprocIni("EnabledHwButtons = true\r\n" + buttons));
        // Releases the former top before building the next one in the same context. Pointers taken
        // from an earlier start() are invalid from here on.
        freeTop();
        psTop = TovixAlgCoreSpeechenhInit(psAlgcore, psRootProfiler, nullptr, 64, 16000.0f, 3, 1, 1, 2, 4, 1, 1);
        if (psTop != nullptr)
            TovixAlgCoreSpeechenhReset(psTop);
        return psTop;
    }
    // The SAL converts to dB on reading, so an untouched gain factor of 1 reads as 0 dB. If the
    // path cannot be resolved, the failure is recorded and 0 is returned, so look for the SAL
    // failure first.
    float gainDb(int i)
    {
        float f = 0.0f;
        EXPECT_EQ(TovixAlgCoreSalGetFloat(psRoot, (kPath + "pfGainsPerChannel[" + std::to_string(i) + "]").c_str(), &f,
                                          TOVIX_SAL_SCALE_DB),
                  TOVIX_SAL_OK);
        return f;
    }
    T_BOOL flag(const char* pcName)
    {
        T_BOOL b = 0;
        EXPECT_EQ(TovixAlgCoreSalGetBool(psRoot, (kPath + pcName).c_str(), &b, 0), TOVIX_SAL_OK);
        return b;
    }
    tTovixAlgCoreMemManagement* psAlgcore = nullptr;
    std::string m_gpio;
};

}  // namespace

TEST_F(IccButtonsGuiTest, SimulatedButtonsActThroughTheSal)
{
    tTovixAlgCoreSpeechenh* ps =
        start("IccHwbuttonsNumButtons = 1\r\nIccHwbuttonsPin0 = 17\r\nIccHwbuttonsPinName0 = gpio17\r\n"
              "IccHwbuttonsGpioRoot = " + m_gpio + "\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psIcc->psHwbuttons, nullptr);
    const int L = ps->psIcc->iNumLspOut;
    // The checks below read the gains of loudspeakers 0 and 1.
    ASSERT_GE(L, 2);
    TabAlgoStructureTovixSpeechEnhIccHwbuttons tab(ps->psIcc->psHwbuttons, nullptr, nullptr);
    MessageCapture messages;
    // "Vol +" at +39.5 dB: refused as a whole.
    ASSERT_EQ(TovixAlgCoreSalSetFloat(psRoot, (kPath + "pfGainsPerChannel[0]").c_str(), 39.5f, TOVIX_SAL_SCALE_DB),
              TOVIX_SAL_OK);
    // Buttons are addressed by position: 0 is "On/off", 1 "Vol +", 2 "Vol -" and 3 "Fade in".
    QTest::mouseClick(tab.button(1), Qt::LeftButton);
    EXPECT_TRUE(messages.contains("Further gain increase not possible", 2));
    EXPECT_NEAR(gainDb(0), 39.5f, 1e-4);
    EXPECT_NEAR(gainDb(1), 0.0f, 1e-4);
    // "Vol -": every loudspeaker 1 dB down.
    QTest::mouseClick(tab.button(2), Qt::LeftButton);
    EXPECT_NEAR(gainDb(0), 38.5f, 1e-4);
    EXPECT_NEAR(gainDb(1), -1.0f, 1e-4);
    // "On/off" while on and not muted: a fade-out that switches the ICC off.
    QTest::mouseClick(tab.button(0), Qt::LeftButton);
    // The click merely sets request flags. The ICC goes off while frames are processed, which is
    // why bIccOn is checked after the four process() calls.
    EXPECT_EQ(flag("bTurnOff"), 1);
    EXPECT_EQ(flag("bFadeOut"), 1);
    for (int k = 0; k < 4; ++k)
        process();
    EXPECT_TRUE(messages.contains("ICC turned off.", 1)) << messages.dump();
    EXPECT_EQ(flag("bIccOn"), 0);
    // "Fade in" only requests the fade.
    QTest::mouseClick(tab.button(3), Qt::LeftButton);
    // The ICC is off at this point, and bTurnOn staying 0 shows that a fade-in alone does not
    // request switching it on again.
    EXPECT_EQ(flag("bFadeIn"), 1);
    EXPECT_EQ(flag("bTurnOn"), 0);
}

TEST_F(IccButtonsGuiTest, SectionRoundTripsIntoAFreshTop)
{
    // PIN_23 does not follow the gpio<number> pattern of the first pin, so the name must really be
    // taken from the text and cannot be rebuilt from the pin number.
    const std::string buttons = "IccHwbuttonsActive = true\r\nIccHwbuttonsNumButtons = 2\r\nIccHwbuttonsSubsample = 7\r\n"
                                "IccHwbuttonsDebounceThreshold = 4\r\nIccHwbuttonsGainIncDb = 2.5\r\n"
                                "IccHwbuttonsGainDecDb = 0.5\r\nIccHwbuttonsPin0 = 17\r\nIccHwbuttonsPinName0 = gpio17\r\n"
                                "IccHwbuttonsPin1 = 23\r\nIccHwbuttonsPinName1 = PIN_23\r\nIccHwbuttonsGpioRoot = " +
                                m_gpio + "\r\n";
    tTovixAlgCoreSpeechenh* ps = start(buttons);
    ASSERT_NE(ps, nullptr);
    // The section is a separate string, so it outlives the top it was written from, which the next
    // start() releases.
    const QString first = writeIccHwbuttonsIniSection(ps->psIcc->psHwbuttons);
    // The leading line break ties the match to the start of a line. The second check shows the
    // padding that aligns "Pin1" with the longer "PinName1".
    EXPECT_TRUE(first.contains(QStringLiteral("\r\nIccHwbuttons PinName1 = PIN_23\r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("\r\nIccHwbuttons Pin1     = 23\r\n")));
    // From this call on ps is no longer valid; the checks below use psFresh alone.
    tTovixAlgCoreSpeechenh* psFresh = start(first.toStdString());
    ASSERT_NE(psFresh, nullptr);
    const tTovixAlgCoreSpeechenhIccHwbuttons* h = psFresh->psIcc->psHwbuttons;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->bActive, 1);
    EXPECT_EQ(h->iNumButtons, 2);
    EXPECT_EQ(h->iSubsample, 7);
    EXPECT_EQ(h->iDebounceThreshold, 4);
    // Compared exactly, as 2.5 and 0.5 have exact float representations.
    EXPECT_EQ(h->fGainIncDb, 2.5f);
    EXPECT_EQ(h->fGainDecDb, 0.5f);
    EXPECT_EQ(h->piPin[1], 23);
    EXPECT_STREQ(h->ppcPinName[1], "PIN_23");
    EXPECT_EQ(std::string(h->pcGpioRoot), m_gpio);
    // Comparing the complete sections also covers lines without a field check above.
    EXPECT_EQ(writeIccHwbuttonsIniSection(h).toStdString(), first.toStdString());
}

}  // namespace gui_speechenh_icc_buttons_tab_test
