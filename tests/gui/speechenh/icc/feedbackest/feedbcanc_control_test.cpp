// Feedback-cancellation control page over real cancellers built from a real
// "speechenh_icc.ini": the slots' fields and derived values against closed
// forms in double precision, what the labels show, and that building the
// page writes nothing.

#include "gui/speechenh/icc/feedbackest/feedbcanc_control.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "feedbcanc_gui_fixture.h"
#include "test_support_gui.h"

namespace gui_speechenh_icc_feedbackest_feedbcanc_control_test {

namespace
{

using Tab = TabAlgoStructureTovixSpeechEnhIccFeedbcancControl;

using FeedbcancControl = FeedbcancGuiTest;

// Replaces the standard coupling-factor estimation with the test one. Each line ends in a newline,
// so that callers can append further keys directly.
const char* const kTestContent = "EnabledFCCouplingFactors = false\nEnabledFCCouplingFactorsTest = true\n";

}  // namespace

// Configured values that no box would show unchanged survive building the
// page, with either coupling-factor content.
TEST_F(FeedbcancControl, BuildingWritesNothing)
{
    // The empty string stands for the standard content, so the loop covers both estimations.
    for (const char* extra : {"", kTestContent})
    {
        SCOPED_TRACE(extra);
        // Both rounds get the same keys, but each checks its own part: the standard content is
        // judged by the overestimation of microphone 0 and loudspeaker 1, the test content by its
        // times, threshold, increment, decrement and mode.
        make(std::string(extra) +
             "FCSmoothDelayIndBperSecond = 7000\nFCDecayConstantIndB = -45\nFCCouplFacOverestimationMic0Lsp1 = 20\n"
             "FCCouplFacTimePreMax = 60\nFCCouplFacTimePre = 40\nFCCouplFacTimePost = 8\n"
             "FCCouplFacOffsetDetThrehold = 70\nFCCouplFacCfInc = 45\nFCCouplFacCfDec = 50\n"
             "FCCouplFacCombinationMode = 3\n");
        // This is a bytewise, shallow copy. It reveals a changed field or a replaced pointer, but
        // not a change in the memory a pointer leads to. That is why the coupling-factor data is
        // saved separately below.
        tTovixAlgCoreSpeechenhIccFeedbcanc before;
        std::memcpy(static_cast<void*>(&before), ps, sizeof(before));
        std::unique_ptr<tTovixAlgCoreSpeechenhIccCouplfacTest> beforeTest;
        if (ps->psCouplfacTest != nullptr)
        {
            beforeTest.reset(new tTovixAlgCoreSpeechenhIccCouplfacTest);
            std::memcpy(static_cast<void*>(beforeTest.get()), ps->psCouplfacTest, sizeof(*beforeTest));
        }
        // Used only in the round without test content. The 0 merely fills the variable when the
        // standard estimation does not exist.
        const float fOverest = ps->psCouplfac != nullptr ? ps->psCouplfac->ppfOverestimation[0][1] : 0.0f;
        {
            // The page lives in its own block, so that the comparison comes after its destruction.
            // Writes made while showing, painting or closing it are caught as well as those of the
            // constructor.
            Tab tab(ps, nullptr, nullptr);
            tab.resize(1200, 700);
            tab.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
            tab.grab().save(reviewPicture(QStringLiteral("feedbcanc_control_%1.png")
                                              .arg(ps->psCouplfacTest != nullptr ? "test" : "standard")));
        }
        // Padding bytes cannot cause a false difference in practice, because the saved copy was
        // taken from the same bytes.
        EXPECT_EQ(std::memcmp(&before, ps, sizeof(before)), 0);
        if (beforeTest)
        {
            const tTovixAlgCoreSpeechenhIccCouplfacTest* pt = ps->psCouplfacTest;
            EXPECT_EQ(pt->iTimePre, beforeTest->iTimePre);
            EXPECT_EQ(pt->iTimePost, beforeTest->iTimePost);
            EXPECT_EQ(pt->fOffsetDetThreshold, beforeTest->fOffsetDetThreshold);
            EXPECT_EQ(pt->fOffsetDetThresholdLin, beforeTest->fOffsetDetThresholdLin);
            EXPECT_EQ(pt->fCfInc, beforeTest->fCfInc);
            EXPECT_EQ(pt->fCfIncFactor, beforeTest->fCfIncFactor);
            EXPECT_EQ(pt->fCfDecFactor, beforeTest->fCfDecFactor);
            EXPECT_EQ(pt->iCombinationMode, 3);
            EXPECT_EQ(pt->iSystemDelayConverter, beforeTest->iSystemDelayConverter);
            // A new window length would wait in the mailbox until the next frame and leave
            // iTimePre and iTimePost untouched. Comparing those fields is therefore not enough,
            // and the mailbox has to be empty too.
            EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&pt->sCommands), 0);
        }
        else
            EXPECT_EQ(ps->psCouplfac->ppfOverestimation[0][1], fOverest);
        // The canceller is released here because the next round makes a new one. Clearing the
        // pointer keeps the freed address from being used again.
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        ps = nullptr;
    }
}

// Smoothing constant of the delay estimation: 1 - 10^(-v/20 * R / (n fs))
// with the subband count n of that moment; decay 10^(v/20).
TEST_F(FeedbcancControl, DelayEstimationSlotsWriteValueAndDerivedValue)
{
    make("");
    Tab tab(ps, nullptr, nullptr);
    // The cases reach both ends of the subband range, 1 and 33. For the first one the exponent is
    // -30/20 * 64 / (10 * 16000) = -0.0006, which gives a smoothing constant of about 0.00138.
    const struct
    {
        double v;
        int n;
        double decay;
    } cases[] = {{30.0, 10, -0.04}, {0.1, 1, -30.0}, {5000.0, 33, 0.0}, {250.5, 4, -12.3}};
    TovixGuiSpinBox* pSubbands = tab.findChild<TovixGuiSpinBox*>(QStringLiteral("NumCheckedSubbands"));
    ASSERT_NE(pSubbands, nullptr);
    EXPECT_EQ(pSubbands->minimum(), 1.0);
    EXPECT_EQ(pSubbands->maximum(), 33.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.v);
        // The count has to be set before the smoothing value, because the constant is worked out
        // with the count that holds when the smoothing box changes.
        pSubbands->setValue(c.n);
        EXPECT_EQ(ps->iDelayEstNumSubbandsPerFrame, c.n);
        tab.delaySmoothBox()->setValue(c.v + 1.0);  // a change, whatever the box held
        tab.delaySmoothBox()->setValue(c.v);
        EXPECT_FLOAT_EQ(ps->fSmoothDelayIndBperSecond, float(c.v));
        const double expected = 1.0 - std::pow(10.0, -c.v / 20.0 * 64.0 / (c.n * 16000.0));
        // float evaluation of a constant near 1e-6 .. 0.3: 2e-7 absolute.
        EXPECT_NEAR(ps->fSmoothingConstDelay, expected, 2e-7 + 1e-6 * expected);
        // A spin box reports no change when it is given the value it already has. The detour over
        // a value 0.5 lower makes sure that the second call reaches the slot.
        tab.delayDecayBox()->setValue(c.decay - 0.5);
        tab.delayDecayBox()->setValue(c.decay);
        EXPECT_NEAR(ps->fDecayConstantIndB, c.decay, 1e-6);
        // The decay is a plain amplitude factor without frame rate or subband count: -30 dB gives
        // 10^(-1.5), about 0.0316, and 0 dB gives exactly 1.
        EXPECT_NEAR(ps->fDecayConstant, std::pow(10.0, c.decay / 20.0), 1e-6);
    }
    // The subband count alone leaves the constant as it was.
    const float fBefore = ps->fSmoothingConstDelay;
    // The last case left 250.5 with 4 subbands, a constant of about 0.0284. Working it out again
    // for 20 subbands would give about 0.0058, so an unwanted update could not go unnoticed.
    pSubbands->setValue(20);
    EXPECT_EQ(ps->fSmoothingConstDelay, fBefore);
}

TEST_F(FeedbcancControl, GroupsAndRadioButtonsSwitchTheirFlags)
{
    make("");
    Tab tab(ps, nullptr, nullptr);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    QRadioButton* pFixed = tab.findChild<QRadioButton*>(QStringLiteral("FixedStepSize"));
    QRadioButton* pAdaptive = tab.findChild<QRadioButton*>(QStringLiteral("AdaptiveStepSize"));
    ASSERT_NE(pFixed, nullptr);
    ASSERT_NE(pAdaptive, nullptr);
    // Exactly one of the two is checked, whichever the configuration chose.
    EXPECT_NE(pFixed->isChecked(), pAdaptive->isChecked());
    pFixed->click();
    EXPECT_EQ(ps->bActiveFixedStepSize, 1);
    pAdaptive->click();
    EXPECT_EQ(ps->bActiveFixedStepSize, 0);
    EXPECT_FALSE(pFixed->isChecked());
    // The first click may have hit a button that was already checked and changed nothing. After
    // the switch to adaptive, this one is certain to be a real change from 0 to 1.
    pFixed->click();
    EXPECT_EQ(ps->bActiveFixedStepSize, 1);
    // Each checkable group is paired with the field its check mark has to drive.
    const struct
    {
        QGroupBox* group;
        T_BOOL* flag;
    } groups[] = {{tab.delayGroup(), &ps->bActiveDelayEstimation},
                  {tab.stepsizeGroup(), &ps->bActiveStepsizeComp},
                  {tab.couplfacGroup(), &ps->bActiveCouplingFactors}};
    for (const auto& g : groups)
    {
        SCOPED_TRACE(g.group->title().toStdString());
        EXPECT_EQ(g.group->isChecked(), *g.flag != 0);
        const bool bWas = g.group->isChecked();
        // The point near the top left corner is meant for the title line. A checkable QGroupBox
        // toggles only when its check mark or title is hit, not its inner area.
        QTest::mouseClick(g.group, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
        // The change is judged against the state before the click, so the test does not depend on
        // the configured defaults.
        EXPECT_NE(g.group->isChecked(), bWas);
        EXPECT_EQ(*g.flag != 0, g.group->isChecked());
    }
}

// "Correct" multiplies every fixed overestimation by 10^(x/20), "Set" sets
// it; both leave the decibel box at 0 and the cells show the new entries.
TEST_F(FeedbcancControl, CorrectAndSetTheFixedOverestimation)
{
    // Two of the 2 x 3 entries start away from the default. Entry [1][2] at 5 dB is there to pass
    // the upper limit of the cells once 6 dB are added.
    make("FCCouplFacOverestimationMic0Lsp0 = -3\nFCCouplFacOverestimationMic1Lsp2 = 5\n");
    Tab tab(ps, nullptr, nullptr);
    tTovixAlgCoreSpeechenhIccCouplfac* pc = tab.couplfac();
    ASSERT_NE(pc, nullptr);
    // The standard and the test estimation each have their own accessor, and with the standard
    // content the one for the test estimation returns null.
    ASSERT_EQ(tab.couplfacTest(), nullptr);
    // The entries are copied, since the button changes them in place and the old values are needed
    // as factors below.
    float before[2][3];
    for (int m = 0; m < 2; ++m)
        for (int l = 0; l < 3; ++l)
            before[m][l] = pc->ppfOverestimation[m][l];
    EXPECT_NEAR(before[0][0], std::pow(10.0, -3.0 / 20.0), 1e-6);

    tab.dbBox()->setValue(6.0);
    QTest::mouseClick(tab.correctButton(), Qt::LeftButton);
    // With the box back at 0 dB a second click on "Correct" would multiply by 1, so a correction
    // cannot be applied twice by accident.
    EXPECT_EQ(tab.dbBox()->value(), 0.0);
    for (int m = 0; m < 2; ++m)
        for (int l = 0; l < 3; ++l)
        {
            // 10^(6/20) = 1.99526; float product: 1e-6 relative.
            EXPECT_NEAR(pc->ppfOverestimation[m][l], before[m][l] * 1.9952623149688795, 1e-6 * before[m][l] * 2);
            // Entry [1][2] goes from 5 to 11 dB: the field holds about 3.548 while its cell stops
            // at 10. Refreshing the cells must not write that limited value back, which the check
            // of the field above would show.
            const double shownDb = 20.0 * std::log10(double(pc->ppfOverestimation[m][l]));
            // The cells' range ends at 10 dB.
            EXPECT_NEAR(tab.overestimationMatrix()->spinBoxAt(m, l)->value(), std::min(shownDb, 10.0), 0.051);
        }
    // "Set" ignores what was there before, so the entries, which differed until now, all end at
    // 10^(-100/20) = 1e-5.
    tab.dbBox()->setValue(-100.0);
    QTest::mouseClick(tab.setButton(), Qt::LeftButton);
    EXPECT_EQ(tab.dbBox()->value(), 0.0);
    for (int m = 0; m < 2; ++m)
        for (int l = 0; l < 3; ++l)
        {
            EXPECT_NEAR(pc->ppfOverestimation[m][l], 1e-5, 1e-11);
            EXPECT_NEAR(tab.overestimationMatrix()->spinBoxAt(m, l)->value(), -100.0, 0.051);
        }
}

TEST_F(FeedbcancControl, WithoutCouplingFactorsTheGroupIsDisabledAndEmpty)
{
    // The standard estimation is off and the test one is not asked for, so the canceller has no
    // coupling factors at all.
    make("EnabledFCCouplingFactors = false\n");
    Tab tab(ps, nullptr, nullptr);
    // The group itself still exists, but it is disabled and has no child widgets, and the
    // accessors of its contents return null. Code that uses them has to expect that.
    EXPECT_FALSE(tab.couplfacGroup()->isEnabled());
    EXPECT_TRUE(tab.couplfacGroup()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(tab.testStuffGroup(), nullptr);
    EXPECT_EQ(tab.couplfac(), nullptr);
    EXPECT_EQ(tab.couplfacTest(), nullptr);
}

// Test content at 44.1 kHz and frameshift 64 (1.4512 ms per frame).
TEST_F(FeedbcancControl, TestContentSlotsAndLabels)
{
    make(std::string(kTestContent) + "FCCouplFacTimePreMax = 60\nFCCouplFacTimePostMax = 30\n"
                                "FCCouplFacSystemDelayMax = 100\n",
         44100.0f, 64);
    Tab tab(ps, nullptr, nullptr);
    tTovixAlgCoreSpeechenhIccCouplfacTest* pt = tab.couplfacTest();
    ASSERT_NE(pt, nullptr);
    ASSERT_NE(tab.testStuffGroup(), nullptr);
    const double dFrameMs = 64.0 * 1000.0 / 44100.0;

    // Acoustic delays: the label shows the distance at 340 mm per ms, truncated.
    ASSERT_GE(pt->iSystemDelayMax - pt->iSystemDelayConverter, 7);
    const struct
    {
        int frames;
        const char* label;
    } delays[] = {{3, "(1480 mm)"}, {0, "(0 mm)"}, {7, "(3453 mm)"}};
    // Three frames are 4.354 ms or 1480.3 mm. Seven are 10.159 ms or 3453.97 mm, which shows the
    // truncation: rounding would give 3454.
    for (const auto& d : delays)
    {
        tab.acousticMatrix()->spinBoxAt(1, 0)->setValue(d.frames);
        EXPECT_EQ(pt->ppiSysdelayAcoustic[1][0], d.frames);
        EXPECT_EQ(tab.acousticMatrix()->cellLabelAt(1, 0)->text(), QString::fromLatin1(d.label));
    }

    // Threshold, increment and decrement with their factors.
    const struct
    {
        double v;
    } values[] = {{6.0}, {-12.5}, {0.0}, {30.0}};
    // The threshold is tried on both sides of 0 dB, for instance 6 dB as about 1.995 and -12.5 dB
    // as about 0.237.
    for (const auto& c : values)
    {
        SCOPED_TRACE(c.v);
        tab.detThresholdBox()->setValue(c.v);
        EXPECT_FLOAT_EQ(pt->fOffsetDetThreshold, float(c.v));
        EXPECT_NEAR(pt->fOffsetDetThresholdLin, std::pow(10.0, c.v / 20.0), 1e-6 * std::pow(10.0, c.v / 20.0));
        // Increment and decrement are tried only with values from 0 upwards, since the sign of the
        // direction is part of their formulas.
        if (c.v >= 0.0)
        {
            tab.cfIncBox()->setValue(c.v);
            tab.cfDecBox()->setValue(c.v);
            EXPECT_FLOAT_EQ(pt->fCfInc, float(c.v));
            EXPECT_FLOAT_EQ(pt->fCfDec, float(c.v));
            // The value is a change per second, spread over the frames. At 30 dB the exponent is
            // 1.5 * 64 / 44100, about 0.00218, which gives a factor of about 1.00503 per frame,
            // and 0.99500 for the decrement.
            EXPECT_NEAR(pt->fCfIncFactor, std::pow(10.0, c.v / 20.0 * 64.0 / 44100.0), 1e-6);
            EXPECT_NEAR(pt->fCfDecFactor, std::pow(10.0, -c.v / 20.0 * 64.0 / 44100.0), 1e-6);
        }
    }
    // The index of the box is the mode itself, so the order of its entries must not change without
    // the module.
    for (int i : {0, 1, 3, 2})
    {
        tab.combinationBox()->setCurrentIndex(i);
        EXPECT_EQ(pt->iCombinationMode, i);
    }

    // Converter delay: the field at once, the label in ms with one decimal.
    tab.converterBox()->setValue(2);
    // The converter delay is written directly, unlike the two window lengths below. Two frames are
    // 2.90 ms, so the label reads 2.9 ms.
    EXPECT_EQ(pt->iSystemDelayConverter, 2);
    EXPECT_EQ(tab.converterLabel()->text(),
              QStringLiteral("Converter delay (frames, %1 ms)").arg(2 * dFrameMs, 0, 'f', 1));

    // Windows: the label at once, the module at the next frame (mailbox).
    const int iPreBefore = pt->iTimePre, iPostBefore = pt->iTimePost;
    // The new value is chosen to differ from the current one; otherwise the box would report no
    // change and no command would be sent.
    tab.timePreBox()->setValue(iPreBefore == 5 ? 6 : 5);
    // The value is read back and not assumed, because the box may limit it to its range. For 5
    // frames the label reads 7.3 ms.
    const int iPre = tab.timePreBox()->value();
    EXPECT_EQ(tab.timePreLabel()->text(), QStringLiteral("Pre-time (frames, %1 ms)").arg(iPre * dFrameMs, 0, 'f', 1));
    // No frame runs in this test, so the module has to keep its old length while the command
    // waits.
    EXPECT_EQ(pt->iTimePre, iPreBefore);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&pt->sCommands), 1);
    tab.timePostBox()->setValue(iPostBefore == 2 ? 3 : 2);
    const int iPost = tab.timePostBox()->value();
    EXPECT_EQ(tab.timePostLabel()->text(),
              QStringLiteral("Post-time (frames, %1 ms)").arg(iPost * dFrameMs, 0, 'f', 1));
    // Both lengths travel in one command: the new pair replaces the waiting one.
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&pt->sCommands), 1);
    EXPECT_EQ(pt->iTimePost, iPostBefore);
}

// The combined canceller's twin: standard content only (whatever the test
// switch holds), a voice-activity threshold row showing 30 dB by default and
// writing 10^(x/20), and the same slots on the combined canceller's fields.
TEST_F(FeedbcancControl, CombinedCancellerTwin)
{
    make("EnabledFCCouplingFactorsTest = true\n");  // the file for the combined canceller below
    // make() has written the file; here it is read a second time, for the combined canceller.
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreSpeechenhIccCombCanc* cc = TovixAlgCoreSpeechenhIccCombCancInit(
        psConfig, psRoot, psProfiler, nullptr, 64, 33, 16000.0f, 64, 2, 3, 3);
    // The configuration is freed before the result is checked, so it is also released when the
    // initialization fails and the assertion leaves the test.
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(cc, nullptr);
    {
        // The block makes sure that the page is gone before the canceller it is bound to is freed
        // at the end.
        tTovixAlgCoreSpeechenhIccCombCanc before;
        std::memcpy(static_cast<void*>(&before), cc, sizeof(before));
        TabAlgoStructureTovixSpeechEnhIccCombCancControl tab(cc, nullptr, nullptr);
        // Compared right after construction, before any box is touched, because the steps below
        // change the structure on purpose.
        EXPECT_EQ(std::memcmp(&before, cc, sizeof(before)), 0);
        // The file asks for the test estimation, yet this page must offer nothing of it.
        EXPECT_EQ(tab.couplfacTest(), nullptr);
        EXPECT_EQ(tab.testStuffGroup(), nullptr);
        ASSERT_EQ(tab.couplfac(), cc->psCouplfac);
        TovixGuiSpinBox* pVad = tab.findChild<TovixGuiSpinBox*>(QStringLiteral("VadThreshold"));
        ASSERT_NE(pVad, nullptr);
        // The field holds a linear factor and the box shows decibels, so the default of 30 dB
        // corresponds to about 31.6. The 12 dB set below have to arrive as about 3.98.
        EXPECT_NEAR(pVad->value(), 30.0, 1e-4);
        pVad->setValue(12.0);
        EXPECT_NEAR(cc->fVADThresh, std::pow(10.0, 12.0 / 20.0), 1e-5);

        tab.delaySmoothBox()->setValue(100.0);
        EXPECT_FLOAT_EQ(cc->fSmoothDelayIndBperSecond, 100.0f);
        // The subband count comes from the structure as configured, so the expected value does not
        // rely on a particular default.
        EXPECT_NEAR(cc->fSmoothingConstDelay,
                    1.0 - std::pow(10.0, -100.0 / 20.0 * 64.0 / (cc->iDelayEstNumSubbandsPerFrame * 16000.0)), 2e-7);
        tab.delayDecayBox()->setValue(-6.0);
        EXPECT_NEAR(cc->fDecayConstant, std::pow(10.0, -6.0 / 20.0), 1e-6);
        // One entry stands for the matrix here; the test of "Correct" above goes through all of
        // them.
        const float f = cc->psCouplfac->ppfOverestimation[1][2];
        tab.dbBox()->setValue(6.0);
        tab.correctButton()->click();
        EXPECT_NEAR(cc->psCouplfac->ppfOverestimation[1][2], f * 1.9952623149688795, 2e-6 * f);
    }
    TovixAlgCoreSpeechenhIccCombCancFree(cc);
}

// The feedback canceller with the test coupling-factor estimation runs
// frames on a processing thread (5 s of frames at 16 kHz / 64) while the GUI
// thread works through the page's slots, each followed by at least one
// frame: every output stays finite, the window changes arrive whole, and the
// thread sanitizer build checks every shared access.
TEST_F(FeedbcancControl, SlotsWhileFramesRun)
{
    // The maxima are set generously, so that the values the loop below puts into the window and
    // delay boxes stay inside their ranges.
    make(std::string(kTestContent) + "FCCouplFacTimePreMax = 60\nFCCouplFacTimePostMax = 30\n"
                                     "FCCouplFacSystemDelayMax = 100\nActiveFCFcSubtraction = true\n");
    Tab tab(ps, nullptr, nullptr);
    tTovixAlgCoreSpeechenhIccCouplfacTest* pt = tab.couplfacTest();
    ASSERT_NE(pt, nullptr);
    const int K = ps->iNumSubbands;
    // 16000 / 64 makes 250 frames per second, so 5 s are 1250 frames.
    const long kFrames = 1250;
    std::atomic<long> frames{0};
    std::atomic<long> badFrames{0};
    std::atomic<bool> stop{false};
    // The thread works on the locals of this test by reference, so it has to be joined before they
    // go. No ASSERT may be placed between here and the join: it would return from the test, and
    // destroying a thread that is still joinable ends the program.
    std::thread processing([&] {
        TestRows<tTovixAlgCoreComplex> mic(2, K), lsp(3, K), out(2, K);
        std::vector<T_BOOL> flags(size_t(K), 0);
        // The fixed seed gives the same sequence of input frames in each run. The timing against
        // the GUI thread still varies.
        std::mt19937 gen(9);
        std::normal_distribution<float> g;
        while (!stop.load())
        {
            for (auto& row : lsp.data)
                for (auto& v : row)
                    v = {g(gen), g(gen)};
            // The microphones carry a tenth of the loudspeaker signals, the real part from the
            // first and the imaginary part from the second, plus a little noise, so the canceller
            // has a real coupling to work on.
            for (int m = 0; m < 2; ++m)
                for (int k = 0; k < K; ++k)
                    mic.data[size_t(m)][size_t(k)] = {0.1f * lsp.data[0][size_t(k)].re + 0.01f * g(gen),
                                                      0.1f * lsp.data[1][size_t(k)].im};
            // The same loudspeaker rows serve as both loudspeaker inputs.
            TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, mic.ptr(), lsp.ptr(), lsp.ptr(), out.ptr(), flags.data());
            // The window lengths are read on the processing thread, between frames. They change
            // only when a frame takes the command from the mailbox, so this check does not itself
            // compete with the GUI thread.
            bool bad = pt->iTimePost < 2 || pt->iTimePost > pt->iTimePostMax || pt->iTimePre < 1 ||
                       pt->iTimePre > pt->iTimePreMax;
            for (const auto& row : out.data)
                for (const auto& v : row)
                    bad = bad || !std::isfinite(v.re) || !std::isfinite(v.im);
            if (bad)
                badFrames.fetch_add(1);
            // Relaxed counting sets up no order between the two threads. A stronger order could
            // hide an unprotected access to the canceller's fields from the thread sanitizer.
            frames.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Returns once the counter has gone up by at least one. A frame that was already running when
    // the slot wrote its value counts as well.
    auto waitFrame = [&] {
        const long target = frames.load(std::memory_order_relaxed) + 1;
        while (frames.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
    };
    int round = 0;
    // Both limits have to be reached: 1250 frames for the duration, and 200 rounds so that each of
    // the ten slots is used at least 20 times even if the frames run quickly.
    while (frames.load(std::memory_order_relaxed) < kFrames || round < 200)
    {
        // r grows only after all ten slots have had their turn, so a slot gets a new value each
        // time it comes round again. Round 37, for example, sets the decrement box with r = 3.
        const int r = round / 10;
        switch (round % 10)
        {
        case 0: tab.delaySmoothBox()->setValue(10.0 + r % 50); break;
        case 1: tab.delayDecayBox()->setValue(-0.01 * (1 + r % 20)); break;
        // The pre-time runs from 1 to 15 and the post-time from 2 to 7, both starting at the lower
        // limits that the processing thread checks.
        case 2: tab.timePreBox()->setValue(1 + r % 15); break;
        case 3: tab.timePostBox()->setValue(2 + r % 6); break;
        case 4: tab.converterBox()->setValue(r % 5); break;
        case 5: tab.detThresholdBox()->setValue(r % 30 - 10); break;
        case 6: tab.cfIncBox()->setValue(r % 20); break;
        case 7: tab.cfDecBox()->setValue(r % 20); break;
        case 8: tab.combinationBox()->setCurrentIndex(r % 4); break;
        // The indices run over 3 x 2 cells here, whereas the overestimation matrix is addressed as
        // 2 x 3, with the microphone first.
        case 9: tab.acousticMatrix()->spinBoxAt(r % 3, r % 2)->setValue(r % 7); break;
        }
        ++round;
        waitFrame();
    }
    // The thread is stopped and joined before the results are read and before the page and the
    // canceller go away.
    stop = true;
    processing.join();
    EXPECT_EQ(badFrames.load(), 0);
    EXPECT_GE(frames.load(), kFrames);
}

}  // namespace gui_speechenh_icc_feedbackest_feedbcanc_control_test
