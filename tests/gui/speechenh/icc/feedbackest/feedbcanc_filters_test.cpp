// Adaptation and convolution pages over a real feedback canceller: bound
// flags, the reset-mode and duration slots, the labels, and that building
// writes nothing.

#include "gui/speechenh/icc/feedbackest/feedbcanc_filters.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>

#include "app/widgets/bound_controls.h"
#include "app/widgets/info_tab.h"
#include "app/widgets/matrix_controls.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "feedbcanc_gui_fixture.h"

namespace gui_speechenh_icc_feedbackest_feedbcanc_filters_test {

namespace
{

using Adaptation = TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation;
using Convolution = TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution;
using FeedbcancFilters = FeedbcancGuiTest;

}  // namespace

TEST_F(FeedbcancFilters, BuildingWritesNothing)
{
    // 50 ms stands in the file so that the duration box starts from a value other than zero.
    make("FCDivDetDecorrNoiseInjDur = 50\n", 44100.0f, 64);
    ps->iDivDetResetErrorMode = 1;
    tTovixAlgCoreSpeechenhIccFeedbcanc before;
    // A byte copy takes the padding along, so the memcmp at the end compares like with like. It
    // covers the struct's own fields and pointers, not the arrays the pointers lead to.
    std::memcpy(static_cast<void*>(&before), ps, sizeof(before));
    {
        Adaptation adaptation(ps, nullptr, nullptr);
        Convolution convolution(ps, nullptr, nullptr);
        adaptation.resize(1100, 600);
        convolution.resize(900, 300);
        adaptation.grab().save(reviewPicture(QStringLiteral("feedbcanc_adaptation.png")));
        convolution.grab().save(reviewPicture(QStringLiteral("feedbcanc_convolution.png")));
        EXPECT_EQ(adaptation.resetErrorModeBox()->currentIndex(), 1);
    }
    EXPECT_EQ(std::memcmp(&before, ps, sizeof(before)), 0);
}

// 300 ms at 44.1 kHz / 64 are 207 frames, shown as 300 ms (300.41 truncated).
TEST_F(FeedbcancFilters, NoiseInjectionDurationAndSubbandExtension)
{
    make("", 44100.0f, 64, 512);
    // K is N / 2 + 1, so N = 512 gives 257. The range of the extension box below hangs on it: 257
    // / 2 in whole numbers is 128.
    ASSERT_EQ(ps->iNumSubbands, 257);
    // 300 * 44100 / 64000 is 206.72, so the frame count is rounded and not cut off.
    ASSERT_EQ(ps->iDivDetDecorrNoiseInjDur, 207);
    Adaptation tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.noiseDurationLabel()->text(), QStringLiteral("Noise injection duration (frames, 300 ms)"));
    // The label goes back to milliseconds with frames * 64 / 44.1: 1 frame is 1.45 ms, 1000 frames
    // are 1451.2 ms.
    const struct
    {
        int frames;
        const char* label;
    } cases[] = {{0, "Noise injection duration (frames, 0 ms)"},
                 {1, "Noise injection duration (frames, 1 ms)"},
                 {207, "Noise injection duration (frames, 300 ms)"},
                 {1000, "Noise injection duration (frames, 1451 ms)"}};
    // Each entry differs from the value before it (207 from the build, then 0, 1, 207, 1000). Qt
    // reports a spin box change only when the value really changes, so of two equal neighbours the
    // second would test nothing.
    for (const auto& c : cases)
    {
        tab.noiseDurationBox()->setValue(c.frames);
        EXPECT_EQ(ps->iDivDetDecorrNoiseInjDur, c.frames);
        EXPECT_EQ(tab.noiseDurationLabel()->text(), QString::fromLatin1(c.label));
    }
    EXPECT_EQ(tab.subbandExtensionBox()->minimum(), 0.0);
    EXPECT_EQ(tab.subbandExtensionBox()->maximum(), 128.0);
    tab.subbandExtensionBox()->setValue(128);
    EXPECT_EQ(ps->iDivDetDecorrNoiseInjSbbExtension, 128);
}

// A zero found in the struct when the page is built leaves the label blank, while a zero entered
// through the box gives "0 ms" as in the table above. Code that refreshes the label must keep the
// two cases apart.
TEST_F(FeedbcancFilters, NoStoredDurationLeavesTheLabelEmpty)
{
    make("FCDivDetDecorrNoiseInjDur = 0\n");
    ASSERT_EQ(ps->iDivDetDecorrNoiseInjDur, 0);
    Adaptation tab(ps, nullptr, nullptr);
    EXPECT_TRUE(tab.noiseDurationLabel()->text().isEmpty());
}

TEST_F(FeedbcancFilters, ResetModeMatrixAndNormalisation)
{
    make("");
    ps->bStepsizeIndividual = 0;
    Adaptation tab(ps, nullptr, nullptr);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // The combo index is the mode number itself, so the order of the entries in the box must not
    // change.
    for (int i : {2, 0, 1})
    {
        tab.resetErrorModeBox()->setCurrentIndex(i);
        EXPECT_EQ(ps->iDivDetResetErrorMode, i);
    }
    ASSERT_NE(tab.activationMatrix(), nullptr);
    for (int m = 0; m < 2; ++m)
        for (int l = 0; l < 3; ++l)
        {
            TovixGuiCheckBox* box = tab.activationMatrix()->checkBoxAt(m, l);
            // The old value is read first and the click must invert it, so the test holds whatever
            // the default activation is.
            const bool bWas = ps->ppbActiveAdaptation[m][l] != 0;
            EXPECT_EQ(box->isChecked(), bWas);
            box->click();
            EXPECT_EQ(ps->ppbActiveAdaptation[m][l] != 0, !bWas);
        }
    QRadioButton* pIndividual = tab.findChild<QRadioButton*>(QStringLiteral("NormalizationIndividual"));
    QRadioButton* pCommon = tab.findChild<QRadioButton*>(QStringLiteral("NormalizationCommon"));
    ASSERT_NE(pIndividual, nullptr);
    ASSERT_NE(pCommon, nullptr);
    // Neither choice is marked after building, even though the field is 0 and the common choice
    // writes 0: the buttons write the field when clicked but do not show what it held.
    EXPECT_FALSE(pIndividual->isChecked());
    EXPECT_FALSE(pCommon->isChecked());
    pIndividual->click();
    EXPECT_EQ(ps->bStepsizeIndividual, 1);
    pCommon->click();
    EXPECT_EQ(ps->bStepsizeIndividual, 0);
    // The pages name their compiled-in info pages.
    const bool bWasEnabled = TovixWidget::infoTabsEnabled();
    // The switch is shared by the widgets and matters while a page is being built. It is put back
    // before the asserts, because a failing ASSERT leaves the test at once and would carry the
    // changed setting into later tests.
    TovixWidget::setInfoTabsEnabled(true);
    Adaptation withPage(ps, nullptr, nullptr);
    Convolution withPage2(ps, nullptr, nullptr);
    TovixWidget::setInfoTabsEnabled(bWasEnabled);
    ASSERT_NE(withPage.infoTab(), nullptr);
    EXPECT_TRUE(withPage.infoTab()->isAvailable());
    ASSERT_NE(withPage2.infoTab(), nullptr);
    EXPECT_TRUE(withPage2.infoTab()->isAvailable());
}

// Default lengths 20 ms at 44.1 kHz / 64 with subsampling 1: 14 frames.
TEST_F(FeedbcancFilters, ConvolutionLengthsAndActivation)
{
    // The file key names the loudspeaker first, the arrays take the microphone first, so this
    // length lands in [1][2]. With one pair unlike the rest, the shortest and the longest label
    // differ.
    make("FCImpRespLengthInMilliSecondsLsp2ToMic1 = 35.5\n", 44100.0f, 64);
    Convolution tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.subsamplingLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(tab.minimumLengthLabel()->text(), QStringLiteral("20 ms (14 frames)"));
    // The expected count comes from the canceller, so this checks which pair is chosen and how
    // 35.5 is printed, not the rounding to frames.
    EXPECT_EQ(tab.maximumLengthLabel()->text(),
              QStringLiteral("35.5 ms (%1 frames)").arg(ps->ppiImpRespLengthInFramesSubsampled[1][2]));
    ASSERT_NE(tab.activationMatrix(), nullptr);
    EXPECT_EQ(tab.activationMatrix()->checkBoxAt(0, 0)->text(), QStringLiteral("20 ms"));
    EXPECT_EQ(tab.activationMatrix()->checkBoxAt(1, 2)->text(), QStringLiteral("35.5 ms"));
    TovixGuiCheckBox* box = tab.activationMatrix()->checkBoxAt(1, 0);
    const bool bWas = ps->ppbActiveConvolution[1][0] != 0;
    box->click();
    EXPECT_EQ(ps->ppbActiveConvolution[1][0] != 0, !bWas);
}

// The combined canceller's twins: no subsampling row and its partition
// counts; the "Test" group's adaptation switches instead of the
// normalisation choice; the same divergence slots on its own fields.
TEST_F(FeedbcancFilters, CombinedCancellerTwins)
{
    // The file that make() writes stays in the configuration folder and is loaded a second time
    // below for the combined canceller. The 40 ms end up in [0][1], and the zero duration makes
    // the label start empty.
    make("FCImpRespLengthInMilliSecondsLsp1ToMic0 = 40\nFCDivDetDecorrNoiseInjDur = 0\n", 44100.0f, 64);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreSpeechenhIccCombCanc* cc = TovixAlgCoreSpeechenhIccCombCancInit(
        psConfig, psRoot, psProfiler, nullptr, 64, 33, 44100.0f, 64, 2, 3, 3);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(cc, nullptr);
    {
        tTovixAlgCoreSpeechenhIccCombCanc before;
        std::memcpy(static_cast<void*>(&before), cc, sizeof(before));
        TabAlgoStructureTovixSpeechEnhIccCombCancConvolution convolution(cc, nullptr, nullptr);
        TabAlgoStructureTovixSpeechEnhIccCombCancAdaptation adaptation(cc, nullptr, nullptr);
        EXPECT_EQ(std::memcmp(&before, cc, sizeof(before)), 0);  // building wrote nothing

        EXPECT_EQ(convolution.subsamplingLabel(), nullptr);
        EXPECT_EQ(convolution.minimumLengthLabel()->text(),
                  QStringLiteral("20 ms (%1 frames)").arg(cc->ppiImpRespLengthInFrames[0][0]));
        EXPECT_EQ(convolution.maximumLengthLabel()->text(),
                  QStringLiteral("40 ms (%1 frames)").arg(cc->ppiImpRespLengthInFrames[0][1]));
        EXPECT_EQ(convolution.activationMatrix()->checkBoxAt(0, 1)->text(), QStringLiteral("40 ms"));

        EXPECT_EQ(adaptation.findChild<QRadioButton*>(QStringLiteral("NormalizationIndividual")), nullptr);
        TovixGuiCheckBox* pIcc = adaptation.findChild<TovixGuiCheckBox*>(QStringLiteral("IccAdaptation"));
        TovixGuiCheckBox* pExternal = adaptation.findChild<TovixGuiCheckBox*>(QStringLiteral("ExternalAdaptation"));
        ASSERT_NE(pIcc, nullptr);
        ASSERT_NE(pExternal, nullptr);
        EXPECT_FALSE(pIcc->isChecked());  // the defaults: external adaptation only
        EXPECT_TRUE(pExternal->isChecked());
        // Turning one switch on must leave the other as it was: these are independent flags, not
        // an either-or choice like the normalisation buttons.
        pIcc->click();
        EXPECT_EQ(cc->bActiveIccAdaptation, 1);
        EXPECT_EQ(cc->bActiveExternalAdaptation, 1);

        EXPECT_TRUE(adaptation.noiseDurationLabel()->text().isEmpty());
        adaptation.noiseDurationBox()->setValue(207);
        EXPECT_EQ(cc->iDivDetDecorrNoiseInjDur, 207);
        EXPECT_EQ(adaptation.noiseDurationLabel()->text(), QStringLiteral("Noise injection duration (frames, 300 ms)"));
        adaptation.resetErrorModeBox()->setCurrentIndex(2);
        EXPECT_EQ(cc->iDivDetResetErrorMode, 2);
        // K is 33 here, and 33 / 2 in whole numbers is 16.
        EXPECT_EQ(adaptation.subbandExtensionBox()->maximum(), 16.0);
    }
    // The fixture frees only ps, so cc is released here, after the inner block has destroyed the
    // pages that point to it and before the fixture closes the memory root.
    TovixAlgCoreSpeechenhIccCombCancFree(cc);
}

}  // namespace gui_speechenh_icc_feedbackest_feedbcanc_filters_test
