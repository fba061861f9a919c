// The voice-activity-detection page over real tops (16 kHz, frame shift 64,
// N 256, K 129): band edges in Hz stored as bins inside the seat spectrum,
// the time constants of every row's noise estimation, the detection
// parameters with their linear forms, the threshold percentage, the manual
// mode with one active seat, and the plot registration.

#include "gui/speechenh/icc/sigenh/vad_tab.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>

#include <cmath>
#include <functional>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/noiseest_basic.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/vad.h"
#include "gui/speechenh/icc/sigenh/vad_plots.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_vad_tab_test {

namespace
{
using Tab = TabAlgoStructureTovixSpeechEnhIccSigEnhVAD;
typedef tTovixAlgCoreSpeechenhIccSigenhVad tVad;

// Per-seat voice flags of a layout, as the ICC keeps them.
struct Flags
{
    explicit Flags(const std::vector<int>& seats)
    {
        for (int s : seats)
            data.emplace_back(s > 0 ? s : 1, T_BOOL(0));
        for (auto& row : data)
            rows.push_back(row.data());
    }
    T_BOOL** ptr() { return rows.data(); }
    std::vector<std::vector<T_BOOL>> data;
    std::vector<T_BOOL*> rows;
};

class VadTabTest : public SigenhGuiTest
{
protected:
    tVad* vad(const std::string& ini, const std::vector<int>& seats = {2, 2})
    {
        SigenhLayout layout;
        layout.seats = seats;
        m_ps = makeTop(ini, layout);
        EXPECT_NE(m_ps, nullptr);
        return m_ps != nullptr ? m_ps->psVad : nullptr;
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_ps = nullptr;
};

TEST_F(VadTabTest, BandBoxesStepByOneBinAndStoreBinsInsideTheSpectrum)
{
    tVad* V = vad("");
    ASSERT_NE(V, nullptr);
    ASSERT_EQ(V->iNumAccumulationBands, 3);
    Flags flags({2, 2});
    Tab tab(m_ps, flags.ptr(), nullptr, nullptr);
    ASSERT_EQ(tab.bands().size(), 3);
    const WidgetCutoff* band1 = tab.bands()[1];
    EXPECT_EQ(band1->label()->text(), "1");
    // Default band 1: bins 6 .. 17; shown as bin * 8000 / 129 without decimals.
    ASSERT_EQ(V->ppiFreqAccCutoffs[1][0], 6);
    EXPECT_DOUBLE_EQ(band1->lowBox()->singleStep(), 62.5);
    EXPECT_EQ(band1->lowBox()->decimals(), 0);
    EXPECT_EQ(band1->lowBox()->text(), "372");
    // K fs / N = 8062.5 Hz, shown without decimals.
    EXPECT_DOUBLE_EQ(band1->highBox()->maximum(), 8063.0);
    // One step up and one down move the edge by one bin each.
    band1->lowBox()->stepBy(1);
    EXPECT_EQ(V->ppiFreqAccCutoffs[1][0], 7);
    band1->lowBox()->stepBy(-1);
    EXPECT_EQ(V->ppiFreqAccCutoffs[1][0], 6);
    band1->lowBox()->stepBy(-1);
    EXPECT_EQ(V->ppiFreqAccCutoffs[1][0], 5);
    // The top of the high box (8063 Hz, bin 130.02) is the end of the
    // spectrum: bin K, not K + 1.
    tab.bands()[2]->highBox()->setValue(tab.bands()[2]->highBox()->maximum());
    EXPECT_EQ(V->ppiFreqAccCutoffs[2][1], 129);
    // A low edge above the high one takes the high value; the band keeps
    // one bin.
    const double dHigh = tab.bands()[0]->highBox()->value();
    tab.bands()[0]->lowBox()->setValue(dHigh + 500.0);
    EXPECT_DOUBLE_EQ(tab.bands()[0]->lowBox()->value(), dHigh);
    EXPECT_EQ(V->ppiFreqAccCutoffs[0][1], 6);
    EXPECT_EQ(V->ppiFreqAccCutoffs[0][0], 5);
    // A high edge below the low one takes the low value.
    tab.bands()[2]->lowBox()->setValue(3000.0);
    tab.bands()[2]->highBox()->setValue(1000.0);
    EXPECT_DOUBLE_EQ(tab.bands()[2]->highBox()->value(), 3000.0);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_GE(V->ppiFreqAccCutoffs[b][0], 0) << b;
        EXPECT_LT(V->ppiFreqAccCutoffs[b][0], V->ppiFreqAccCutoffs[b][1]) << b;
        EXPECT_LE(V->ppiFreqAccCutoffs[b][1], 129) << b;
    }
}

TEST_F(VadTabTest, TimeConstantsGoToEveryRowAndDetectionValuesWithTheirLinearForms)
{
    tVad* V = vad("");
    ASSERT_NE(V, nullptr);
    Flags flags({2, 2});
    Tab tab(m_ps, flags.ptr(), nullptr, nullptr);
    const double dRate = 64.0 / 16000.0;
    tab.box(Tab::kMagSmoothing)->setValue(300.0);
    tab.box(Tab::kNoiseInc)->setValue(4.5);
    tab.box(Tab::kNoiseDec)->setValue(12.0);
    for (int r = 0; r < 2; ++r)
    {
        const tTovixAlgCoreCommonNoiseestBasic* E = V->ppsNoiseEst[r];
        SCOPED_TRACE(r);
        EXPECT_EQ(E->fSmoothingTimeCostantMagnitude, 300.0f);
        // 300 dB/s at 16 kHz and R 64: 1 - 10^(-0.06).
        if (E->bSmoothedMagnitude)
        {
            EXPECT_NEAR(E->fSmoothingFactor, 1.0 - std::pow(10.0, -0.06), 1e-7);
        }
        EXPECT_EQ(E->fNoiseestIncrease, 4.5f);
        EXPECT_NEAR(E->fIncreaseFactor, std::pow(10.0, 4.5 / 20.0 * dRate), 1e-6);
        EXPECT_EQ(E->fNoiseestDecrease, 12.0f);
        EXPECT_NEAR(E->fDecreaseFactor, std::pow(10.0, -12.0 / 20.0 * dRate), 1e-6);
    }
    tab.box(Tab::kMinSnr)->setValue(-6.0);
    EXPECT_EQ(V->fMinimumSNR, -6.0f);
    EXPECT_NEAR(V->fMinimumSNRLin, std::pow(10.0, -6.0 / 20.0), 1e-6);
    tab.box(Tab::kMinSir)->setValue(7.5);
    EXPECT_EQ(V->fMinimumSIR, 7.5f);
    EXPECT_NEAR(V->fMinimumSIRLin, std::pow(10.0, 7.5 / 20.0), 1e-6);
    tab.box(Tab::kMaxNorm)->setValue(9.0);
    EXPECT_EQ(V->fNoiseMaxNormalization, 9.0f);
    EXPECT_NEAR(V->fNormMaxLin, std::pow(10.0, 9.0 / 20.0), 1e-6);
    EXPECT_NEAR(V->fNormMinLin, std::pow(10.0, -9.0 / 20.0), 1e-6);
}

// Four seats and three bands: 50 % is threshold 6, 75 % stores 9.
TEST_F(VadTabTest, ThresholdPercentOfSeatsTimesBands)
{
    tVad* V = vad("");
    ASSERT_NE(V, nullptr);
    ASSERT_EQ(V->iVadThreshold, 6);
    Flags flags({2, 2});
    Tab tab(m_ps, flags.ptr(), nullptr, nullptr);
    EXPECT_DOUBLE_EQ(tab.box(Tab::kThreshold)->value(), 50.0);
    EXPECT_DOUBLE_EQ(tab.box(Tab::kThreshold)->singleStep(), 2.5);
    tab.box(Tab::kThreshold)->setValue(75.0);
    EXPECT_EQ(V->iVadThreshold, 9);
    tab.box(Tab::kThreshold)->setValue(0.0);
    EXPECT_EQ(V->iVadThreshold, 0);
}

TEST_F(VadTabTest, ManualModeMakesOneSeatActiveAndGreysOutTheParameters)
{
    tVad* V = vad("");
    ASSERT_NE(V, nullptr);
    Flags flags({2, 2});
    flags.data[1][1] = 1;
    Tab tab(m_ps, flags.ptr(), nullptr, nullptr);
    ASSERT_EQ(tab.seatButtons().size(), 4);
    EXPECT_TRUE(tab.manualGroup()->isCheckable());
    EXPECT_FALSE(tab.manualGroup()->isChecked());
    EXPECT_TRUE(tab.bandGroup()->isEnabled());
    tab.manualGroup()->setChecked(true);
    emit tab.manualGroup()->clicked(true);
    EXPECT_EQ(V->bManualVad, 1);
    const std::vector<std::vector<T_BOOL>> only00 = {{1, 0}, {0, 0}};
    EXPECT_EQ(flags.data, only00);
    EXPECT_FALSE(tab.bandGroup()->isEnabled());
    EXPECT_FALSE(tab.timeGroup()->isEnabled());
    EXPECT_FALSE(tab.detectionGroup()->isEnabled());
    EXPECT_TRUE(tab.seatButtons()[0]->isChecked());
    // Another seat's button moves the single active flag there.
    tab.seatButtons()[3]->click();
    const std::vector<std::vector<T_BOOL>> only11 = {{0, 0}, {0, 1}};
    EXPECT_EQ(flags.data, only11);
    // Off again: the parameters come back, the detection owns the flags.
    tab.manualGroup()->setChecked(false);
    emit tab.manualGroup()->clicked(false);
    EXPECT_EQ(V->bManualVad, 0);
    EXPECT_TRUE(tab.bandGroup()->isEnabled());
    EXPECT_TRUE(tab.detectionGroup()->isEnabled());
}

TEST_F(VadTabTest, RowZeroWithoutSeatsMakesTheFirstSeatThereIsTheManualOne)
{
    tVad* V = vad("", {0, 2});
    ASSERT_NE(V, nullptr);
    Flags flags({0, 2});
    Tab tab(m_ps, flags.ptr(), nullptr, nullptr);
    ASSERT_EQ(tab.seatButtons().size(), 2);
    emit tab.manualGroup()->clicked(true);
    EXPECT_EQ(flags.data[1][0], 1);
    EXPECT_EQ(flags.data[1][1], 0);
}

TEST_F(VadTabTest, PlotRegistrationListsEachRowsScoresAndTheThreshold)
{
    tVad* V = vad("", {2, 0, 3});
    ASSERT_NE(V, nullptr);
    TovixPlotterCategory* pParent = plotParent();
    std::unique_ptr<tVadPlotObject> object(registerVadPlotSignals(V, pParent));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->psVad, V);
    ASSERT_NE(object->pCategory, nullptr);
    EXPECT_EQ(object->pCategory->getName(), "VAD details");
    EXPECT_TRUE(object->bScenario);
    QStringList names;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(V->psMemManagement); e != nullptr;
         e = e->psNext)
    {
        QString line = QStringLiteral("%1 \"%2\" %3/%4").arg(e->pcName, e->pcDescription).arg(e->iKind).arg(e->iDataType);
        for (int d = 0; d < e->iNumDims; ++d)
            line += QStringLiteral(" %1:%2").arg(e->piAxes[d]).arg(e->piDims[d]);
        names.prepend(line);
    }
    // Kind 0 signal / 1 parameter, type 1 int; axis 11 seat, 15 none.
    EXPECT_EQ(names.join('\n').toStdString(),
              "ppiVoiceActivityScore[0] \"Voice activity score row 0\" 0/1 11:2\n"
              "ppiVoiceActivityScore[2] \"Voice activity score row 2\" 0/1 11:3\n"
              "iVadThreshold \"VAD threshold\" 1/1 15:1");
    const TovixPlotterScenario* pScenario = nullptr;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->isScenario() && n->getParent() == object->pCategory)
            pScenario = static_cast<const TovixPlotterScenario*>(n);
    ASSERT_NE(pScenario, nullptr);
    EXPECT_EQ(pScenario->getName(), "VAD scores");
    ASSERT_EQ(pScenario->getNumSignals(), 3);
    EXPECT_EQ(pScenario->getSignalDescription(2), "VAD threshold");
}

TEST_F(VadTabTest, PicturesAreArchivedForReview)
{
    ASSERT_NE(vad(""), nullptr);
    Flags flags({2, 2});
    Tab tab(m_ps, flags.ptr(), nullptr, nullptr);
    EXPECT_TRUE(archiveReviewPictures(&tab, nullptr, "sigenh_vad"));
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_vad_tab_test
