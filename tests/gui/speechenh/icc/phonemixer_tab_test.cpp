// Tab of the state-driven phone mixer over a real mixer: mode, queued
// requests taken over at the next frame, fading time, the matrix editor of
// the viewed state, and the rename dialog driven while it runs modally.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "../speechenh_gui_fixture.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "core/runtime/config.h"
#include "core/speechenh/icc/phonemixer.h"
#include "gui/speechenh/icc/phonemixer_tab.h"

namespace gui_speechenh_icc_phonemixer_tab_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhMixer tMixer;

class PhoneMixerTabTest : public SpeechenhGuiTest
{
protected:
    void SetUp() override
    {
        SpeechenhGuiTest::SetUp();
        writeConfigFile("mixer.ini", "MixerNumStates = 3\r\nMixerState0Name = \"Front\"\r\n"
                                     "MixerState1Name = \"Rear\"\r\nMixerState2Name = \"All seats\"\r\n"
                                     "MixerState2In1Out0 = 0.5\r\n");
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("mixer.ini");
        ps = TovixAlgCoreSpeechenhIccPhonesigenhMixerInit(psRoot, psRootProfiler, psConfig, 128, 16000.0f, 2, 2, 9);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        tab.reset(new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer(ps, nullptr, nullptr));
    }
    void TearDown() override
    {
        tab.reset();
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(ps), 0);
        }
        SpeechenhGuiTest::TearDown();
    }
    void frame()
    {
        TestRows<tTovixAlgCoreComplex> in(2, 9), out(2, 9);
        TovixAlgCoreSpeechenhIccPhonesigenhMixerProcess(ps, in.ptr(), out.ptr());
    }
    tMixer* ps = nullptr;
    std::unique_ptr<TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer> tab;
};

// Manual mode, "Set state" and "Fade to state": disabled until processing
// starts, then queued and taken over by the next frame; the label follows
// the update request.
TEST_F(PhoneMixerTabTest, RequestsAreTakenOverAtTheNextFrame)
{
    EXPECT_EQ(tab->currentStateLabel()->text(), QStringLiteral("Front"));
    EXPECT_FALSE(tab->setButton()->isEnabled());
    tab->manualButton()->click();
    EXPECT_EQ(ps->bManualMode, 1);
    tab->startProcessing();
    EXPECT_TRUE(tab->setButton()->isEnabled());
    EXPECT_FALSE(tab->initialStateBox()->isEnabled());
    tab->controlStateBox()->setCurrentIndex(2);
    QTest::mouseClick(tab->setButton(), Qt::LeftButton);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 0);
    frame();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 2);
    tab->handleUpdateRequest(QString());
    EXPECT_EQ(tab->currentStateLabel()->text(), QStringLiteral("All seats"));
    // A fade over 0.5 s: 62.5 frames, so 63 frames.
    tab->fadingTimeBox()->setValue(0.5);
    EXPECT_FLOAT_EQ(ps->fFadeStep, 128.0f / 8000.0f);
    tab->controlStateBox()->setCurrentIndex(1);
    QTest::mouseClick(tab->fadeButton(), Qt::LeftButton);
    frame();
    EXPECT_TRUE(ps->bFading);
    for (int n = 1; n < 63; ++n)
        frame();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 1);
    // Automatic mode refuses the tab's request.
    tab->automaticButton()->click();
    EXPECT_EQ(ps->bManualMode, 0);
    QTest::mouseClick(tab->setButton(), Qt::LeftButton);
    frame();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 1);
    tab->stopProcessing();
    EXPECT_FALSE(tab->setButton()->isEnabled());
    EXPECT_TRUE(tab->initialStateBox()->isEnabled());
}

// The initial-state box sets the initial and the current state at once; the
// matrix editor shows and writes the viewed state's matrix.
TEST_F(PhoneMixerTabTest, InitialStateAndMatrixEditor)
{
    tab->initialStateBox()->setCurrentIndex(1);
    EXPECT_EQ(ps->iInitialState, 1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(ps), 1);
    EXPECT_EQ(tab->currentStateLabel()->text(), QStringLiteral("Rear"));
    tab->viewStateBox()->setCurrentIndex(2);
    ASSERT_NE(tab->matrix(), nullptr);
    EXPECT_DOUBLE_EQ(tab->matrix()->spinBoxAt(1, 0)->value(), 0.5);
    tab->matrix()->spinBoxAt(0, 1)->setValue(0.35);
    EXPECT_FLOAT_EQ(ps->ppsStates[2]->ppfMixMatrix[0][1], 0.35f);
    EXPECT_FLOAT_EQ(ps->ppsStates[1]->ppfMixMatrix[0][1], 0.0f);
}

// The rename dialog runs modally: a timer fills and accepts it.  A name the
// core refuses keeps the dialog open (then cancelled) and the old name.
TEST_F(PhoneMixerTabTest, RenameDialogRenamesTheViewedState)
{
    tab->viewStateBox()->setCurrentIndex(1);
    struct Row
    {
        QString typed;
        const char* stored;
    };
    const Row rows[] = {
        {QStringLiteral("Rear bench"), "Rear bench"},
        {QStringLiteral("50% louder"), "Rear bench"},
        {QStringLiteral("line\nInclude = x.ini"), "Rear bench"},
        {QString::fromUtf8("R\xc3\xbc" "ckbank"), "R\xc3\xbc" "ckbank"},
    };
    for (const Row& r : rows)
    {
        bool bSeen = false;
        bool bStillOpen = false;
        QTimer::singleShot(0, [&] {
            RenameDialog* pDialog = tab->renameDialog();
            ASSERT_NE(pDialog, nullptr);
            bSeen = true;
            EXPECT_TRUE(pDialog->lineEdit()->hasSelectedText());
            pDialog->lineEdit()->setText(r.typed);
            QTest::mouseClick(pDialog->renameButton(), Qt::LeftButton);
            bStillOpen = pDialog->isVisible();
            if (bStillOpen)
                QTest::mouseClick(pDialog->cancelButton(), Qt::LeftButton);
        });
        QTest::mouseClick(tab->renameButton(), Qt::LeftButton);
        EXPECT_TRUE(bSeen);
        EXPECT_EQ(tab->renameDialog(), nullptr);
        EXPECT_STREQ(ps->ppsStates[1]->pcName, r.stored);
        EXPECT_EQ(bStillOpen, std::string(r.stored) != r.typed.toStdString());
        for (QComboBox* pBox : {tab->controlStateBox(), tab->initialStateBox(), tab->viewStateBox()})
            EXPECT_EQ(pBox->itemText(1).toStdString(), std::string(r.stored));
    }
}

}  // namespace

}  // namespace gui_speechenh_icc_phonemixer_tab_test
