// Pages of the voice activity and noise estimation, the noise generation and
// the nonlinear processing over a real decorrelation: what each control
// writes, in the units the page shows, and what the next frame then does.

#include "gui/speechenh/icc/splittereq/decorr_branch_pages.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QScrollArea>
#include <QtTest/QTest>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "decorr_gui_fixture.h"
#include "gui/common/noiseest_basic.h"

class DecorrBranchPages : public DecorrGuiTest
{
};

// The estimator's time constants sit on the page under the title "Noise
// estimation" and still write the estimator; the minimum SNR is shown and
// entered in dB and decides the voice activity of the next frame.
TEST_F(DecorrBranchPages, NoiseEstimationPageDrivesTheVoiceActivity)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseest page(ps->psVadNoiseest, nullptr, nullptr);
    page.resize(800, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.timeConstantGroup()->title(), QStringLiteral("Noise estimation"));
    EXPECT_TRUE(page.isAncestorOf(page.timeConstantGroup()));
    EXPECT_TRUE(page.timeConstantGroup()->isVisible());
    EXPECT_FALSE(page.estimatorPage()->isVisible());
    QDoubleSpinBox* pInc = page.timeConstantGroup()->findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxNoiseInc"));
    ASSERT_NE(pInc, nullptr);
    pInc->setValue(7.5);
    EXPECT_FLOAT_EQ(ps->psVadNoiseest->psNoiseEst->fNoiseestIncrease, 7.5f);

    EXPECT_NEAR(page.minimumSnrBox()->value(), 6.0, 1e-4);
    EXPECT_EQ(page.minimumSnrBox()->maximumWidth(), 60);
    EXPECT_DOUBLE_EQ(page.minimumSnrBox()->minimum(), -30.0);
    EXPECT_DOUBLE_EQ(page.minimumSnrBox()->maximum(), 30.0);
    // Input magnitude |0.5| + |-0.25| = 0.75 against estimates starting at
    // 0.5: above 0 dB but below 6 dB (a factor 1.995) after one frame.
    frame();
    EXPECT_EQ(ps->ppbDecorrVadOut[0][10], 0);
    page.minimumSnrBox()->setValue(-30.0);
    EXPECT_NEAR(ps->psVadNoiseest->fMinimumSnr, std::pow(10.0, -30.0 / 20.0), 1e-7);
    frame();
    for (int k = 0; k < kK; ++k)
        ASSERT_EQ(ps->ppbDecorrVadOut[1][k], 1) << k;
    page.grab().save(reviewPicture(QStringLiteral("decorr_noiseest.png")));
}

// Masking type and the four levels in dB; the next frame's noise has the
// level entered (fixed level: every part within +-a, and some close to it).
TEST_F(DecorrBranchPages, NoiseGenerationPageSetsTypeAndLevels)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen page(ps->psNoisegen, nullptr, nullptr);
    QComboBox* pType = page.maskingTypeBox();
    ASSERT_EQ(pType->count(), 4);
    EXPECT_EQ(pType->itemText(3), QStringLiteral("Perceptual entropy-based"));
    EXPECT_EQ(pType->currentIndex(), 0);
    const struct
    {
        double min, max, shown;
    } ranges[4] = {{-80, 50, -30}, {-50, 50, 0}, {-50, 50, 0}, {-80, 50, 0}};
    T_FLOAT* const levels[4] = {&ps->psNoisegen->fFixedNoiseLevel, &ps->psNoisegen->fOverestSignal,
                                &ps->psNoisegen->fOverestNoise, &ps->psNoisegen->fOverestPe};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(page.levelBox(i)->minimum(), ranges[i].min) << i;
        EXPECT_DOUBLE_EQ(page.levelBox(i)->maximum(), ranges[i].max) << i;
        EXPECT_NEAR(page.levelBox(i)->value(), ranges[i].shown, 1e-4) << i;
        page.levelBox(i)->setValue(-20.0 + i);
        EXPECT_NEAR(*levels[i], std::pow(10.0, (-20.0 + i) / 20.0), 1e-6) << i;
    }
    page.levelBox(0)->setValue(-20.0);
    frame();
    // Uniform parts: the inner bins within +-sqrt(1.5) a, the mean power of
    // the 2 x 127 inner bins a^2 (relative spread of the mean about 0.04,
    // tolerance 5 of those).
    const double a = 0.1;
    double dPower = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int k = 1; k < kK - 1; ++k)
        {
            const tTovixAlgCoreComplex c = ps->ppcDecorrNoiseOut[i][k];
            ASSERT_LE(std::abs(c.re), std::sqrt(1.5) * a + 1e-6) << k;
            ASSERT_LE(std::abs(c.im), std::sqrt(1.5) * a + 1e-6) << k;
            dPower += double(c.re) * c.re + double(c.im) * c.im;
        }
    EXPECT_NEAR(dPower / (2 * (kK - 2)), a * a, 0.2 * a * a);
    for (int t = 3; t >= 0; --t)
    {
        pType->setCurrentIndex(t);
        EXPECT_EQ(ps->psNoisegen->eMaskingType, t);
    }
}

// The nonlinear branch has no parameters: an empty scroll area, and a
// double click changes nothing.
TEST_F(DecorrBranchPages, NonlinearPageHasNoParameters)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNonlin page(ps->psNonlin, nullptr, nullptr);
    QScrollArea* pScroll = page.findChild<QScrollArea*>();
    ASSERT_NE(pScroll, nullptr);
    EXPECT_TRUE(pScroll->widgetResizable());
    EXPECT_TRUE(pScroll->widget()->findChildren<QWidget*>().isEmpty());
    QTest::mouseDClick(&page, Qt::LeftButton);
    EXPECT_EQ(ps->psNonlin->bActive, 1);
}
