// The advanced-localisation page, plot registration and section over real
// tops (16 kHz, frame shift 64, fourteen microphones): PHAT-MX only with two
// arrays, each control's value and derived form, the lagging switch, the
// registered rows and scenarios, and the section's lines read back through
// the core's reader.

#include "gui/speechenh/icc/sigenh/locadv_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QSpinBox>
#include <QStringList>

#include <cmath>
#include <memory>
#include <string>

#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/locadv.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_locadv_tab_test {

namespace
{
using Tab = TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv;
typedef tTovixAlgCoreSpeechenhIccSigenhLocadv tLocadv;

class LocadvTest : public SigenhGuiTest
{
protected:
    tLocadv* locadv(const std::string& ini = "")
    {
        m_ps = makeTop("EnabledSigenhLocAdv = true\n" + ini);
        EXPECT_NE(m_ps, nullptr);
        return m_ps != nullptr ? m_ps->psLocadv : nullptr;
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_ps = nullptr;
};

double smoothing(double x)
{
    return 1.0 - std::pow(10.0, -x / 20.0 * 64.0 / 16000.0);
}

TEST_F(LocadvTest, PhatMxIsOfferedOnlyWithTwoArrays)
{
    tLocadv* L = locadv("LocadvArrayNumber = 3\nLocadvGccWeightType = 1\n");
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(L->iArrayNumber, 3);
    Tab tab(L, nullptr, nullptr);
    EXPECT_EQ(tab.weightBox()->currentText(), "PHAT");
    EXPECT_FALSE(tab.weightList()->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(tab.mixtureWeightBox()->isEnabled());
    // Even a programmatic choice does not store PHAT-MX.
    tab.weightBox()->setCurrentIndex(0);
    EXPECT_EQ(tab.weightBox()->currentIndex(), 1);
    EXPECT_EQ(L->iGccWeightType, 1);

    tLocadv* L2 = locadv();
    ASSERT_NE(L2, nullptr);
    ASSERT_EQ(L2->iArrayNumber, 2);
    ASSERT_EQ(L2->iGccWeightType, 0);
    Tab two(L2, nullptr, nullptr);
    EXPECT_EQ(two.weightBox()->currentText(), "PHAT-MX");
    EXPECT_TRUE(two.mixtureWeightBox()->isEnabled());
    two.weightBox()->setCurrentIndex(1);
    EXPECT_EQ(L2->iGccWeightType, 1);
    EXPECT_FALSE(two.mixtureWeightBox()->isEnabled());
    two.weightBox()->setCurrentIndex(0);
    EXPECT_EQ(L2->iGccWeightType, 0);
    EXPECT_TRUE(two.mixtureWeightBox()->isEnabled());
}

TEST_F(LocadvTest, ControlsStoreValuesAndDerivedForms)
{
    tLocadv* L = locadv();
    ASSERT_NE(L, nullptr);
    Tab tab(L, nullptr, nullptr);
    // Spatial threshold 0.01 m shows 10 mm; 25 mm stores 0.025 m.
    EXPECT_EQ(tab.spatialStepBox()->value(), 10);
    tab.spatialStepBox()->setValue(25);
    EXPECT_EQ(L->fLocMaximumSpatialIterationStep, 0.025f);
    tab.mixtureWeightBox()->setValue(0.35);
    EXPECT_EQ(L->fCrossMixtureWeightFactor, 0.35f);
    tab.cpsdSmoothBox()->setValue(300.0);
    EXPECT_EQ(L->fCpsdSmoothConstantdBSec, 300.0f);
    EXPECT_NEAR(L->fCpsdSmoothFactor, smoothing(300.0), 1e-7);
    tab.peakIndexRangeBox()->setValue(4.0);
    EXPECT_EQ(L->iReliabilityTest1PeakIndexLimit, 4);
    tab.thresholdFactorBox()->setValue(120.0);
    EXPECT_EQ(L->fReliabilityTest1ThresholdFactor, 120.0f);
    tab.histSmoothBox()->setValue(800.0);
    EXPECT_EQ(L->fReliabilityTest2SmoothConstantdBSec, 800.0f);
    EXPECT_NEAR(L->fReliabilityTest2SmoothFactor, smoothing(800.0), 1e-7);
    tab.histThresholdBox()->setValue(0.75);
    EXPECT_EQ(L->fReliabilityTest2Threshold, 0.75f);
    tab.maxIterationsBox()->setValue(33);
    EXPECT_EQ(L->iLocMaximumIterations, 33);
    tab.delayLockBox()->setValue(7);
    EXPECT_EQ(L->iLocDelayLockCounterValue, 7);
    // Lagging: the constant and the variance follow the switch; the factor
    // changes only with the constant.
    tab.laggingBox()->setChecked(false);
    EXPECT_EQ(L->bLocPositionSmoothEnabled, 0);
    EXPECT_FALSE(tab.laggingConstantBox()->isEnabled());
    EXPECT_FALSE(tab.positionVarianceBox()->isEnabled());
    const float fFactor = L->fLocPositionSmoothFactor;
    tab.laggingBox()->setChecked(true);
    EXPECT_EQ(L->bLocPositionSmoothEnabled, 1);
    EXPECT_TRUE(tab.laggingConstantBox()->isEnabled());
    EXPECT_EQ(L->fLocPositionSmoothFactor, fFactor);
    tab.laggingConstantBox()->setValue(150);
    EXPECT_EQ(L->fLocPositionSmoothConstantdBPerSecond, 150.0f);
    EXPECT_NEAR(L->fLocPositionSmoothFactor, smoothing(150.0), 1e-7);
    tab.positionVarianceBox()->setValue(80);
    EXPECT_EQ(L->fLocMaximumPositionVariance, 0.08f);
}

TEST_F(LocadvTest, PlotRegistrationOfTwoArraysOfFour)
{
    tLocadv* L = locadv();
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(L->iNumMicsPerArray, 4);
    ASSERT_EQ(L->iMaxDiscreteDelay, 3);
    TovixPlotterCategory* pCategory = plotParent();
    std::unique_ptr<tLocadvPlotObject> object(registerLocadvPlotSignals(L, pCategory));
    EXPECT_EQ(object->psLocadv, L);
    EXPECT_TRUE(object->bScenarios);
    QStringList names;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(L->psMemManagement); e != nullptr;
         e = e->psNext)
        names.prepend(QStringLiteral("%1 %2:%3").arg(e->pcName).arg(e->piAxes[0]).arg(e->piDims[0]));
    const QStringList expected{
        "pppfLocadvDelays_Array0_mic0 7:3",    "pppfLocadvDelays_Array0_mic1 7:2",
        "pppfLocadvDelays_Array0_mic2 7:1",    "pppfLocadvDelays_Array1_mic0 7:3",
        "pppfLocadvDelays_Array1_mic1 7:2",    "pppfLocadvDelays_Array1_mic2 7:1",
        "pppfLocadvDelaysOut_Array0_mic0 7:3", "pppfLocadvDelaysOut_Array0_mic1 7:2",
        "pppfLocadvDelaysOut_Array0_mic2 7:1", "pppfLocadvDelaysOut_Array1_mic0 7:3",
        "pppfLocadvDelaysOut_Array1_mic1 7:2", "pppfLocadvDelaysOut_Array1_mic2 7:1",
        "ppfLocadvActualPos_Array0 7:2",       "ppfLocadvActualPos_Array1 7:2"};
    EXPECT_EQ(names, expected);
    QStringList scenarios;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->isScenario() && n->getParent() == pCategory)
        {
            const auto* s = static_cast<const TovixPlotterScenario*>(n);
            scenarios.prepend(QStringLiteral("%1: %2 %3..%4")
                                  .arg(s->getName())
                                  .arg(s->getNumSignals())
                                  .arg(double(s->getYAxisLinMin()), 0, 'g', 6)
                                  .arg(double(s->getYAxisLinMax()), 0, 'g', 6));
        }
    // +-9 samples: 9 / 16000 * 343 m = 0.1929375 m.
    EXPECT_EQ(scenarios, (QStringList{"Preestimated delays: 6 -0.192937..0.192937",
                                      "Delays of localized Position: 6 -9..9", "Estimated Position: 2 0..0.5"}));
}

TEST_F(LocadvTest, SectionLinesReadBack)
{
    tLocadv* L = locadv("LocadvArrayNumber = 1\n");
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(L->iArrayNumber, 1);
    L->fCpsdSmoothConstantdBSec = 250.0f;
    L->fLocMaximumSpatialIterationStep = 0.025f;
    L->iLocMaximumIterations = 21;
    L->fReliabilityTest2Threshold = 0.8f;
    tLocadvPlotObject object;
    object.psLocadv = L;
    const QString t = writeLocadvIniSection(&object, QStringLiteral("   "));
    const QString nl = QStringLiteral("\r\n");
    const QString lines[] = {
        "   Active Sigenh Locadv = true" + nl + nl + "   Locadv Loc Sound Velocity = 343" + nl + nl,
        "      Locadv Cpsd Smooth Constant dB Sec = 250" + nl + nl,
        "      % --- Gcc weight type: 0 = PHAT cross mixture weight, 1=Normal PHAT weight" + nl +
            "      Locadv Gcc Weight Type = 1" + nl + nl,
        "      Locadv Loc Maximum Spatial Iteration Step = 0.025" + nl + nl,
        "      Locadv 0 Initial Position Array 0 = ",
        "      % ---  Y min" + nl + "      Locadv 3 Limit Array 0 = ",
    };
    for (const QString& l : lines)
        EXPECT_TRUE(t.contains(l)) << l.toStdString() << "\n---\n" << t.toStdString();
    // One array: initial positions and limits of array 0 only.
    EXPECT_FALSE(t.contains("Array 1"));
    tTovixAlgCoreSpeechenhIccSigenh* psBack = makeTop("EnabledSigenhLocAdv = true\n" + t.toStdString());
    ASSERT_NE(psBack, nullptr);
    const tLocadv* B = psBack->psLocadv;
    EXPECT_EQ(B->fCpsdSmoothConstantdBSec, 250.0f);
    EXPECT_EQ(B->fLocMaximumSpatialIterationStep, 0.025f);
    EXPECT_EQ(B->iLocMaximumIterations, 21);
    EXPECT_EQ(B->fReliabilityTest2Threshold, 0.8f);
    EXPECT_EQ(B->ppfLocadvPosLimits[0][3], L->ppfLocadvPosLimits[0][3]);
    EXPECT_EQ(B->ppfLocadvMicPos[1][2], L->ppfLocadvMicPos[1][2]);
}

TEST_F(LocadvTest, PicturesAreArchivedForReview)
{
    tLocadv* L = locadv();
    ASSERT_NE(L, nullptr);
    Tab tab(L, nullptr, nullptr);
    EXPECT_TRUE(archiveReviewPictures(&tab, nullptr, "sigenh_locadv"));
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_locadv_tab_test
