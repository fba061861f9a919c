// The talk intention's page: the mode boxes, the push-to-talk button held and
// released with the mouse, the lamps following the talk flags (restyled only
// on a change), the two thresholds with their limits, and the layout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "core/uwsigpro/communication/underwater_telephony_talkint.h"
#include "core_root_fixture.h"
#include "gui/uwsigpro/communication/underwater_telephony_talkint_tab.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace
{

// Both texts are compared whole with the lamps' style sheets, so a changed space or colour word in
// the page's own text fails the tests.
const char kTalkTabLampOn[] = "QPushButton {background-color: green; color: black;}";
const char kTalkTabLampOff[] = "QPushButton {background-color: gray; color: black;}";

class TalkIntTabTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        // The last two arguments come back in the tests: 513 is the upper limit of the subband box
        // and 2 the number of lamps.
        ps = TovixAlgCoreUnderwaterTelephonyTalkIntInit(psRoot, psRootProfiler, nullptr, "TalkInt", 256, 48000.0f,
                                                         1024, 513, 2);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use ps
        // without a check of their own.
        ASSERT_NE(ps, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyTalkIntFree(ps), 0);
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreUnderwaterTelephonyTalkInt* ps = nullptr;
};

TEST_F(TalkIntTabTest, PushToTalkPressAndReleaseSetAndClearTheButtonState)
{
    // Set before the page is built, because the page takes the box's state from the field when it
    // is constructed; the default is on, as the next test shows.
    ps->Pushtotalkactive = 0;
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt tab(ps, nullptr, nullptr);
    tab.resize(900, 400);
    tab.show();
    QPushButton* pButton = tab.pushToTalkButton();
    EXPECT_EQ(pButton->text(), QStringLiteral("&Push to talk"));
    // Off at construction: the button is disabled until push to talk is ticked.
    EXPECT_FALSE(pButton->isEnabled());
    tab.pushToTalkBox()->click();
    EXPECT_TRUE(pButton->isEnabled());
    EXPECT_EQ(ps->Pushtotalkactive, 1);
    // The button counts as pressed for as long as it is held, so press and release are sent as two
    // events and the field is read in between.
    QTest::mousePress(pButton, Qt::LeftButton);
    EXPECT_EQ(ps->bPushToTalkPressed, 1);
    // While held, the button wears the grey lamp text; after the release it gets a third style
    // without a background.
    EXPECT_EQ(pButton->styleSheet(), QString::fromLatin1(kTalkTabLampOff));
    QTest::mouseRelease(pButton, Qt::LeftButton);
    EXPECT_EQ(ps->bPushToTalkPressed, 0);
    EXPECT_EQ(pButton->styleSheet(), QStringLiteral("QPushButton {color: black;}"));
    tab.pushToTalkBox()->click();
    EXPECT_FALSE(pButton->isEnabled());
    EXPECT_EQ(ps->Pushtotalkactive, 0);
}

TEST_F(TalkIntTabTest, ModeBoxesAndThresholdsWriteTheirFieldsWithinTheirLimits)
{
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt tab(ps, nullptr, nullptr);
    EXPECT_TRUE(tab.pushToTalkBox()->isChecked());
    EXPECT_FALSE(tab.voiceDetectionBox()->isChecked());
    EXPECT_FALSE(tab.permanentBox()->isChecked());
    tab.voiceDetectionBox()->click();
    tab.permanentBox()->click();
    EXPECT_EQ(ps->Voiceactivitydetectionactive, 1);
    EXPECT_EQ(ps->Permanenton, 1);
    tab.permanentBox()->click();
    EXPECT_EQ(ps->Permanenton, 0);
    EXPECT_DOUBLE_EQ(tab.thresholdBox()->value(), 0.75);
    tab.thresholdBox()->setValue(0.4);
    // The box holds a double and the field a float, so the comparison allows for the rounding of
    // 0.4.
    EXPECT_FLOAT_EQ(ps->Voiceactivitythresh, 0.4f);
    // The spin box cuts 3.0 down to its maximum before it reports the change, so the field
    // receives 1.0.
    tab.thresholdBox()->setValue(3.0);
    EXPECT_FLOAT_EQ(ps->Voiceactivitythresh, 1.0f);
    EXPECT_EQ(tab.subbandsBox()->value(), 10);
    struct Case
    {
        int iAsked, iField;
    };
    // Each step changes the box's value, 10 to 1, 1 to 200, 200 to 513, and a spin box signals
    // only a change; asking for the value already shown would not write the field.
    for (const Case& c : {Case{0, 1}, Case{200, 200}, Case{600, 513}})
    {
        tab.subbandsBox()->setValue(c.iAsked);
        EXPECT_EQ(ps->Subbandswithvoicethresh, c.iField) << c.iAsked;
    }
}

TEST_F(TalkIntTabTest, LampsFollowTheTalkFlagsAndAreRestyledOnlyOnAChange)
{
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt tab(ps, nullptr, nullptr);
    ASSERT_EQ(tab.lamps().size(), 2);
    EXPECT_TRUE(tab.lampTimer()->isActive());
    EXPECT_EQ(tab.lampTimer()->interval(), 10);
    // After init every flag is 0: both lamps grey, nothing restyled.
    EXPECT_EQ(tab.lamps()[0]->styleSheet(), QString::fromLatin1(kTalkTabLampOff));
    EXPECT_EQ(tab.lampStyleChanges(), 0);
    ps->ppbOut[1] = 1;
    // Calling the slot by name runs it at once in this thread, so the result does not depend on
    // the timer.
    QMetaObject::invokeMethod(&tab, "changeColor");
    EXPECT_EQ(tab.lamps()[0]->styleSheet(), QString::fromLatin1(kTalkTabLampOff));
    EXPECT_EQ(tab.lamps()[1]->styleSheet(), QString::fromLatin1(kTalkTabLampOn));
    EXPECT_EQ(tab.lampStyleChanges(), 1);
    for (int i = 0; i < 100; i++)
        QMetaObject::invokeMethod(&tab, "changeColor");
    EXPECT_EQ(tab.lampStyleChanges(), 1);
    ps->ppbOut[0] = 1;
    ps->ppbOut[1] = 0;
    QMetaObject::invokeMethod(&tab, "changeColor");
    EXPECT_EQ(tab.lamps()[0]->styleSheet(), QString::fromLatin1(kTalkTabLampOn));
    EXPECT_EQ(tab.lamps()[1]->styleSheet(), QString::fromLatin1(kTalkTabLampOff));
    // Both lamps swapped, so two restyles are added to the one before: 1 + 2 = 3.
    EXPECT_EQ(tab.lampStyleChanges(), 3);
    // A reset sets every flag: all green at the next tick.
    EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyTalkIntReset(ps), 0);
    QMetaObject::invokeMethod(&tab, "changeColor");
    // Lamp 1 was grey before the reset, so its turning green comes from the reset; lamp 0 was
    // green already.
    EXPECT_EQ(tab.lamps()[1]->styleSheet(), QString::fromLatin1(kTalkTabLampOn));
}

TEST_F(TalkIntTabTest, PageFitsWithoutClippingOrOverlap)
{
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt tab(ps, nullptr, nullptr);
    for (int w : {700, 1200})
    {
        const QStringList faults = layoutFaultsAt(&tab, w, 500);
        EXPECT_TRUE(faults.isEmpty()) << w << ": " << faults.join(QStringLiteral("\n")).toStdString();
    }
    EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("uwt_talk_intention.png"))));
}

}  // namespace
