// The residual feedback tab and plot registration over a real residual
// feedback estimation (fed by a real feedback canceller's responses, or
// without estimation): slots with their derived values, table changes that
// wait for the next frame, the T60 and pre-delay corrections against closed
// forms, the line-fit view against the closed form of an exponential
// response, what exists without estimation, and the registered signals.

#include "gui/speechenh/icc/feedbackest/residual_feedback.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/bound_controls.h"
#include "core/runtime/command_mailbox.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"
#include "feedbcanc_gui_fixture.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"

namespace gui_speechenh_icc_feedbackest_residual_feedback_test {

namespace
{

using Tab = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback;

class ResidualFeedbackGui : public FeedbcancGuiTest
{
protected:
    void TearDown() override
    {
        if (rf != nullptr)
            TovixAlgCoreSpeechenhIccResidualFeedbackFree(rf);
        FeedbcancGuiTest::TearDown();
    }
    // Path files: pre-delay 20 ms for loudspeaker 0 to microphone 0, 40 ms
    // for the others; -20 - k/4 dB and 80 + 2k ms per subband.
    void writePaths()
    {
        for (int l = 0; l < 3; ++l)
            for (int m = 0; m < 2; ++m)
            {
                std::ostringstream s;
                s << "% path\r\nPre Delay = " << (l == 0 && m == 0 ? 20 : 40) << "\r\n";
                for (int k = 0; k < 33; ++k)
                    s << "Coupling Factor " << k << " = " << -20.0 - 0.25 * k << "\r\n"
                      << "ReverberationTime" << k << " = " << 80 + 2 * k << "\r\n";
                char name[96];
                std::snprintf(name, sizeof name, "parameters/residual_feedback_lsp%d_mic%d.par", l, m);
                writeFileBytes(m_folder + name, s.str());
            }
    }
    // The canceller (M 2, L 3, K 33) and, behind it, the residual feedback
    // estimation with or without the canceller's responses.
    void makeBoth(const std::string& text, bool bEstimation, float fs = 16000.0f)
    {
        writePaths();
        make(text, fs);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        rf = TovixAlgCoreSpeechenhIccResidualFeedbackInit(
            psConfig, psRoot, psProfiler,
            bEstimation ? reinterpret_cast<const tTovixAlgCoreComplex* const* const* const*>(
                              ps->ppppcEstimatedFrequencyResponse)
                        : nullptr,
            bEstimation ? ps->ppiImpRespLengthInFramesSubsampled : nullptr, 64, 33, fs, 64, 3, 2, 3);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(rf, nullptr);
    }
    // The table the fixed corrections act on.
    float*** fixedDecay() const { return rf->bEnabledParameterEstimation ? rf->pppfDecayConstantFixed : rf->pppfDecayConstant; }
    int** fixedPredelay() const { return rf->bEnabledParameterEstimation ? rf->ppiPredelayFixed : rf->ppiPredelay; }

    tTovixAlgCoreSpeechenhIccResidualFeedback* rf = nullptr;
};

double t60OfDecay(double d, double fs)
{
    return -3000.0 * 64 / (std::log10(d) * fs);
}

}  // namespace

// Building the page leaves the module as configured, byte for byte, also
// where a written-back value would lose to the boxes' rounding (a peak range
// of 3 frames of 1.4512 ms shown as 4.35 ms, a weight of 0.333).
TEST_F(ResidualFeedbackGui, BuildingThePageWritesNothing)
{
    makeBoth("ResFeedbPeakSearchRange = 5\nResFeedbMixweightFixedCouplingfactor = 0.333\n"
             "ResFeedbOverestFixedT60Additive = 7.25\nResFeedbNumLineFittingPoints = 3\n",
             true, 44100.0f);
    ASSERT_EQ(rf->iPeakSearchRange, 3);
    std::vector<unsigned char> before(sizeof(*rf));
    std::memcpy(before.data(), rf, sizeof(*rf));
    std::vector<float> decay(rf->pppfDecayConstantFixed[2][1], rf->pppfDecayConstantFixed[2][1] + 33);
    {
        Tab tab(rf, nullptr, nullptr);
        tab.resize(1400, 800);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
        EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&rf->sCommands), 0);
        EXPECT_EQ(tab.adaptiveWeightLabel(1)->text(), QStringLiteral("0.67"));
        EXPECT_DOUBLE_EQ(tab.peakSearchBox()->value(), 4.35);
        tab.grab().save(reviewPicture(QStringLiteral("residual_feedback_plot.png")));
    }
    EXPECT_EQ(std::memcmp(before.data(), rf, sizeof(*rf)), 0);
    EXPECT_EQ(std::memcmp(decay.data(), rf->pppfDecayConstantFixed[2][1], 33 * sizeof(float)), 0);
}

// Scalar slots write the field and its derived value at once.
TEST_F(ResidualFeedbackGui, ScalarSlotsWriteFieldAndDerivedValue)
{
    makeBoth("", true);
    Tab tab(rf, nullptr, nullptr);
    const double dFrameMs = 4.0;  // 64 / 16 kHz, S 1
    ASSERT_FLOAT_EQ(tab.frameMs(), 4.0f);
    for (double x : {0.0, 30.0, 250.5})
    {
        tab.freqSmoothBox()->setValue(x);
        EXPECT_FLOAT_EQ(rf->fSmoothConstantFrequencySetting, float(x));
        EXPECT_NEAR(rf->fSmoothConstantFrequency, 1.0 - std::pow(10.0, x / -10000.0 * 16000.0 / 64.0), 1e-6);
    }
    // Peak search: whole frames, at least one, at most the shortest
    // response (6 frames of 20 ms).
    const struct
    {
        double ms;
        int frames;
    } peaks[] = {{10.0, 2}, {12.0, 3}, {0.0, 1}, {100.0, 6}, {8.0, 2}};
    for (const auto& c : peaks)
    {
        tab.peakSearchBox()->setValue(c.ms);
        EXPECT_EQ(rf->iPeakSearchRange, c.frames) << c.ms;
        EXPECT_FLOAT_EQ(rf->fPeakSearchRangeInMs, float(c.frames * dFrameMs)) << c.ms;
    }
    for (int i = 0; i < 3; ++i)
    {
        float* pfFixed[3] = {&rf->fMixweightFixedPredelay, &rf->fMixweightFixedCouplingfactor,
                             &rf->fMixweightFixedDecayconstant};
        float* pfAdapt[3] = {&rf->fMixweightAdaptPredelay, &rf->fMixweightAdaptCouplingfactor,
                             &rf->fMixweightAdaptDecayconstant};
        tab.weightBox(i)->setValue(0.25);
        EXPECT_FLOAT_EQ(*pfFixed[i], 0.25f);
        EXPECT_FLOAT_EQ(*pfAdapt[i], 0.75f);
        EXPECT_EQ(tab.adaptiveWeightLabel(i)->text(), QStringLiteral("0.75"));
    }
    tab.adaptPredelayBox()->setValue(-8.0);
    EXPECT_FLOAT_EQ(rf->fOverestAdaptPredelayAdditive, -8.0f);
    EXPECT_FLOAT_EQ(rf->fOverestAdaptPredelayAdditiveFrames, -2.0f);
    ASSERT_TRUE(rf->bActiveParameterEstimation);
    EXPECT_TRUE(tab.adaptiveGroup()->isChecked());
    tab.readCheckBoxActiveParameterEstimation(false);
    EXPECT_EQ(rf->bActiveParameterEstimation, 0);
}

// Fixed T60 corrections stored as (10 ms, 2) and changed to (20 ms, 4), one
// box after the other in either order: at the next frame every fixed decay
// constant is the one a fresh init with (20 ms, 4) gives (the file's T60
// times 4 plus 20 ms), with and without estimation; every constant stays
// below 1 also for corrections that would stretch the reverberation without
// bound.
TEST_F(ResidualFeedbackGui, FixedT60CorrectionsActAtTheNextFrame)
{
    for (int iCase = 0; iCase < 4; ++iCase)
    {
        const bool bEst = iCase < 2, bAddFirst = iCase % 2 == 0;
        SCOPED_TRACE(iCase);
        // The reference: a module read with the new corrections.
        makeBoth("ResFeedbOverestFixedT60Additive = 20\nResFeedbOverestFixedT60Multiplicative = 4\n", bEst);
        std::vector<float> reference;
        for (int l = 0; l < 3; ++l)
            for (int m = 0; m < 2; ++m)
                reference.insert(reference.end(), fixedDecay()[l][m], fixedDecay()[l][m] + 33);
        EXPECT_NEAR(t60OfDecay(reference[4], 16000.0), 4.0 * 88 + 20, 1e-2);  // the file's 88 ms
        TovixAlgCoreSpeechenhIccResidualFeedbackFree(rf);
        rf = nullptr;
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        ps = nullptr;

        makeBoth("ResFeedbOverestFixedT60Additive = 10\nResFeedbOverestFixedT60Multiplicative = 2\n", bEst);
        EXPECT_NEAR(t60OfDecay(fixedDecay()[0][0][4], 16000.0), 2.0 * 88 + 10, 1e-2);
        {
            Tab tab(rf, nullptr, nullptr);
            if (bAddFirst)
                tab.fixedT60AddBox()->setValue(20.0);
            tab.fixedT60MulBox()->setValue(4.0);
            if (!bAddFirst)
                tab.fixedT60AddBox()->setValue(20.0);
            // Both corrections travel in one command: the second edit replaced
            // the waiting pair.
            EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&rf->sCommands), 1);
            EXPECT_FLOAT_EQ(rf->fOverestFixedT60Additive, 10.0f);  // not before the frame
            std::vector<tTovixAlgCoreComplex> zeros(33, tTovixAlgCoreComplex{0.0f, 0.0f});
            const tTovixAlgCoreComplex* lsp[3] = {zeros.data(), zeros.data(), zeros.data()};
            std::vector<float> out(2 * 33);
            float* outRows[2] = {out.data(), out.data() + 33};
            TovixAlgCoreSpeechenhIccResidualFeedbackProcess(rf, lsp, outRows);
            EXPECT_FLOAT_EQ(rf->fOverestFixedT60Additive, 20.0f);
            EXPECT_FLOAT_EQ(rf->fOverestFixedT60Multiplicative, 4.0f);
            // Two single-precision round trips through the logarithm: 1e-5.
            size_t i = 0;
            for (int l = 0; l < 3; ++l)
                for (int m = 0; m < 2; ++m)
                    for (int k = 0; k < 33; ++k, ++i)
                        EXPECT_NEAR(fixedDecay()[l][m][k], reference[i], 1e-5 * reference[i]) << l << m << k;
            // A huge stretch: constants stay below 1.
            TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedT60(rf, 20.0f, 4.0e12f);
            for (int k = 0; k < 33; ++k)
                EXPECT_LT(fixedDecay()[0][1][k], 1.0f);
        }
        TovixAlgCoreSpeechenhIccResidualFeedbackFree(rf);
        rf = nullptr;
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        ps = nullptr;
    }
}

// Fixed pre-delay correction: -Pmin takes the smallest pre-delay to 0 and
// none below; back to 0 restores them; a correction beyond the history (a
// torn or hostile value) leaves every pre-delay at most H - 1.
TEST_F(ResidualFeedbackGui, FixedPredelayCorrectionStaysInsideTheHistory)
{
    for (bool bEst : {true, false})
    {
        SCOPED_TRACE(bEst);
        makeBoth("", bEst);
        // 20 ms = 5 frames for (0, 0), 10 frames elsewhere.
        ASSERT_EQ(rf->ppiPredelay[0][0], 5);
        ASSERT_EQ(rf->ppiPredelay[1][1], 10);
        {
            Tab tab(rf, nullptr, nullptr);
            EXPECT_DOUBLE_EQ(tab.fixedPredelayBox()->minimum(), -20.0);
            const struct
            {
                double ms;
                int p00, p11;
            } steps[] = {{-20.0, 0, 5}, {-8.0, 3, 8}, {0.0, 5, 10}, {-12.0, 2, 7}};
            for (const auto& s : steps)
            {
                tab.fixedPredelayBox()->setValue(s.ms);
                TovixAlgCoreSpeechenhIccResidualFeedbackRunCommands(rf);
                EXPECT_EQ(fixedPredelay()[0][0], s.p00) << s.ms;
                EXPECT_EQ(fixedPredelay()[1][1], s.p11) << s.ms;
                EXPECT_FLOAT_EQ(rf->fOverestFixedPredelayAdditive, float(s.ms));
            }
            // The row label of loudspeaker 0 to microphone 0.
            tab.plotRow(0)->updateLabelPredelay();
            EXPECT_EQ(tab.plotRow(0)->predelayLabel()->text(), QStringLiteral("Pre-delay: %1 ms (%2 frames)")
                                                                   .arg(bEst ? 20.0 : 8.0, 0, 'f', 2)
                                                                   .arg(bEst ? 5 : 2));
            TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedPredelay(rf, -400.0f, 4.0f);
            TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedPredelay(rf, 400.0f, 4.0f);
            for (int l = 0; l < 3; ++l)
                for (int m = 0; m < 2; ++m)
                {
                    EXPECT_GE(fixedPredelay()[l][m], 0);
                    EXPECT_LE(fixedPredelay()[l][m], rf->piMaxPreDelayPerLsp[l] - 1);
                }
        }
        TovixAlgCoreSpeechenhIccResidualFeedbackFree(rf);
        rf = nullptr;
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        ps = nullptr;
    }
}

// "Reset all" copies the three fixed sets into the adaptive ones at the next
// frame; the data-length box refills the pseudo-inverse there too.
TEST_F(ResidualFeedbackGui, ResetAllAndDataLengthGoThroughTheMailbox)
{
    makeBoth("ResFeedbNumLineFittingPointsMax = 40\n", true);
    Tab tab(rf, nullptr, nullptr);
    // Buffers for the longest of K, the responses and the line-fit points.
    EXPECT_EQ(tab.plotBufferSize(), 40);
    for (int l = 0; l < 3; ++l)
        for (int m = 0; m < 2; ++m)
        {
            rf->ppfPredelayAdapt[l][m] = 1.5f;
            for (int k = 0; k < 33; ++k)
            {
                rf->pppfCouplingFactorAdapt[l][m][k] = 0.5f;
                rf->pppfDecayConstantAdapt[l][m][k] = 0.25f;
            }
        }
    QTest::mouseClick(tab.resetAllButton(), Qt::LeftButton);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&rf->sCommands), 3);
    EXPECT_FLOAT_EQ(rf->ppfPredelayAdapt[1][1], 1.5f);
    tab.dataLengthBox()->setValue(40.0);
    EXPECT_EQ(rf->iNumLineFittingPoints, 4);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccResidualFeedbackRunCommands(rf), 4);
    EXPECT_EQ(rf->iNumLineFittingPoints, 40);
    EXPECT_NEAR(rf->ppfPinvObservationMatrix[1][39], (39 * 40 - 780) / (40.0 * 20540 - 780.0 * 780), 1e-9);
    for (int l = 0; l < 3; ++l)
        for (int m = 0; m < 2; ++m)
        {
            EXPECT_EQ(rf->ppfPredelayAdapt[l][m], float(rf->ppiPredelayFixed[l][m]));
            EXPECT_EQ(std::memcmp(rf->pppfCouplingFactorAdapt[l][m], rf->pppfCouplingFactorFixed[l][m], 33 * 4), 0);
            EXPECT_EQ(std::memcmp(rf->pppfDecayConstantAdapt[l][m], rf->pppfDecayConstantFixed[l][m], 33 * 4), 0);
        }
    // A line-fit view with 40 points over responses of 6 lags stays inside its buffers.
    tab.modelBox()->setCurrentIndex(2);
    tab.updatePlot();
    EXPECT_TRUE(tab.plot()->curveIsVisible(1));
}

// The line-fit view: an exponential subband response c d^f gives the line
// 20 (log10(c d^s) + log10(d) j) from the start frame s on.
TEST_F(ResidualFeedbackGui, LineFitCurveIsTwentyTimesInterceptPlusSlope)
{
    makeBoth("FCImpRespLengthInMilliSecondsLsp1ToMic0 = 40\n", true);
    Tab tab(rf, nullptr, nullptr);
    const int k = 7, l = 1, m = 0;
    const int n = ps->ppiImpRespLengthInFramesSubsampled[m][l];
    ASSERT_EQ(n, 11);
    ASSERT_EQ(tab.dataLength(), 11);
    const double c = 0.02, d = 0.7;
    for (int f = 0; f < n; ++f)
        rf->ppppfSmoothedFrequencyResponse[m][l][f][k] = float(c * std::pow(d, f));
    rf->ppfPredelayAdapt[l][m] = 3.4f;  // start frame 3
    ResidualFeedbackPlotControl* row = tab.plotRow(2);
    row->checkBox()->setChecked(true);
    row->loudspeakerBox()->setCurrentIndex(l);
    row->microphoneBox()->setCurrentIndex(m);
    row->subbandBox()->setValue(k);
    EXPECT_EQ(row->subbandLabel()->text(), QStringLiteral("Subband (1750 Hz)"));
    tab.modelBox()->setCurrentIndex(2);
    tab.updatePlot();
    EXPECT_EQ(row->fitStart(), 3);
    const double b0 = std::log10(c * std::pow(d, 3)), b1 = std::log10(d);
    // float logarithms of values near 1e-3: 1e-6 in log10, 2e-5 dB.
    EXPECT_NEAR(row->fitIntercept(), b0, 1e-5);
    EXPECT_NEAR(row->fitSlope(), b1, 1e-5);
    TovixStaticPlotVector* plot = tab.plot();
    ASSERT_TRUE(plot->curveIsVisible(5));
    ASSERT_TRUE(plot->curveIsVisible(4));
    for (int j = 0; j < 11; ++j)
    {
        EXPECT_NEAR(plot->getYDataOfCurve(5, j), 20.0 * (b0 + b1 * j), 1e-3) << j;
        EXPECT_NEAR(plot->getXDataOfCurve(5, j), 3.0 + j * (11.0 - 3.0) / 11.0, 1e-4) << j;
        EXPECT_NEAR(plot->getYDataOfCurve(4, j), 20.0 * std::log10(c * std::pow(d, j)), 1e-3) << j;
    }
    // A cleared row hides its two curves.
    row->checkBox()->setChecked(false);
    EXPECT_FALSE(plot->curveIsVisible(4));
    EXPECT_FALSE(plot->curveIsVisible(5));
}

// Coupling-factor and T60 views of a path against its tables.
TEST_F(ResidualFeedbackGui, CouplingAndT60Views)
{
    makeBoth("", false);
    Tab tab(rf, nullptr, nullptr);
    ResidualFeedbackPlotControl* row = tab.plotRow(0);
    row->loudspeakerBox()->setCurrentIndex(2);
    row->microphoneBox()->setCurrentIndex(1);
    tab.modelBox()->setCurrentIndex(0);
    tab.updatePlot();
    TovixStaticPlotVector* plot = tab.plot();
    ASSERT_TRUE(plot->curveIsVisible(0));
    EXPECT_FALSE(plot->curveIsVisible(2));  // row 1 starts unchecked
    for (int k : {0, 10, 32})
    {
        EXPECT_NEAR(plot->getYDataOfCurve(0, k), -20.0 - 0.25 * k, 1e-3) << k;
        EXPECT_NEAR(plot->getXDataOfCurve(0, k), k * 250.0, 1e-2) << k;  // bin frequencies
    }
    tab.modelBox()->setCurrentIndex(1);
    tab.updatePlot();
    for (int k : {0, 10, 32})
        EXPECT_NEAR(plot->getYDataOfCurve(0, k), 80 + 2 * k, 1e-2) << k;
}

// Without estimation the adaptive and mixing groups, the adaptive column,
// "Update plot", "Line-fit" and the rows' kind and subband widgets are
// absent or hidden.
TEST_F(ResidualFeedbackGui, WithoutEstimationOnlyAppliedParameters)
{
    for (bool bEst : {true, false})
    {
        SCOPED_TRACE(bEst);
        makeBoth("", bEst);
        {
            Tab tab(rf, nullptr, nullptr);
            tab.show();
            EXPECT_EQ(tab.adaptiveGroup() != nullptr, bEst);
            EXPECT_EQ(tab.mixingGroup() != nullptr, bEst);
            EXPECT_EQ(tab.adaptPredelayBox() != nullptr, bEst);
            EXPECT_EQ(tab.updatePlotButton() != nullptr, bEst);
            EXPECT_EQ(tab.modelBox()->count(), bEst ? 3 : 2);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(tab.plotRow(i)->kindBox()->isHidden(), !bEst);
                EXPECT_EQ(tab.plotRow(i)->subbandBox()->isHidden(), !bEst);
                EXPECT_EQ(tab.plotRow(i)->checkBox()->isChecked(), i == 0);
                EXPECT_EQ(tab.plotRow(i)->loudspeakerBox()->count(), 3);
                EXPECT_EQ(tab.plotRow(i)->microphoneBox()->itemText(1), QStringLiteral("Microphone 1"));
            }
            EXPECT_EQ(tab.infoTab() != nullptr, true);
        }
        TovixAlgCoreSpeechenhIccResidualFeedbackFree(rf);
        rf = nullptr;
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        ps = nullptr;
    }
}

// Plot registration: the tables (with estimation also the fixed and adaptive
// ones and the smoothed responses, microphone outer) and the scenarios.
TEST_F(ResidualFeedbackGui, PlotRegistration)
{
    const struct
    {
        bool est;
        const char* names;
        const char* scenarios;
    } cases[] = {
        {true,
         "ppiPredelay ppiPredelayFixed ppfPredelayAdapt pppfCouplingFactor pppfCouplingFactorFixed "
         "pppfCouplingFactorAdapt pppfDecayConstant pppfDecayConstantFixed pppfDecayConstantAdapt "
         "ppppfSmoothedFrequencyResponse_lsp0_mic0 ppppfSmoothedFrequencyResponse_lsp1_mic0 "
         "ppppfSmoothedFrequencyResponse_lsp2_mic0 ppppfSmoothedFrequencyResponse_lsp0_mic1 "
         "ppppfSmoothedFrequencyResponse_lsp1_mic1 ppppfSmoothedFrequencyResponse_lsp2_mic1",
         "Pre-delay|Coupling factors|Decay constants|Smoothed estimated frequency response"},
        {false, "ppiPredelay pppfCouplingFactor pppfDecayConstant", "Pre-delay|Coupling factors|Decay constants"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.est);
        makeBoth("FCImpRespLengthInMilliSecondsLsp0ToMic0 = 4\n", c.est);
        MessageCapture capture;
        {
            ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
            auto* parent = new TovixPlotterCategory(QStringLiteral("Echo and feedback estimation"), nullptr, true,
                                                    nullptr);
            TovixAlgstructSpeechenhIccResidualFeedback object(rf, parent);
            EXPECT_TRUE(object.isComplete());
            std::string names;
            std::vector<std::string> list;
            for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(rf->psMemManagement); e; e = e->psNext)
                list.insert(list.begin(), e->pcName);
            for (const std::string& s : list)
                names += (names.empty() ? "" : " ") + s;
            EXPECT_EQ(names, c.names);
            // In the order made (the tree puts a newer child first).
            std::vector<TovixPlotterScenario*> sc;
            for (TovixPlotterCategory* n = object.category()->getNext(); n; n = n->getNext())
                if (n->getParent() == object.category())
                    sc.insert(sc.begin(), static_cast<TovixPlotterScenario*>(n));
            std::string scenarios;
            for (const TovixPlotterScenario* p : sc)
                scenarios += (scenarios.empty() ? "" : "|") + p->getName().toStdString();
            EXPECT_EQ(scenarios, c.scenarios);
            EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
            ASSERT_GE(sc.size(), 3u);
            EXPECT_FLOAT_EQ(sc[0]->getYAxisLinMax(), 20.0f);
            EXPECT_FLOAT_EQ(sc[1]->getYAxisLogMin(), -60.0f);
            EXPECT_EQ(sc[2]->getSignal(0)->displayMode, 0);
            if (c.est)
            {
                const tTovixAlgCoreSalEntry* e =
                    TovixAlgCoreSalFindSignalByData(rf->psMemManagement, rf->ppppfSmoothedFrequencyResponse[1][2]);
                ASSERT_NE(e, nullptr);
                EXPECT_STREQ(e->pcDescription, "Smoothed estimated frequency response loudspeaker 2 to microphone 1 ");
                EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(e, 0), 6);
                // The first pair has 2 lags: channels 0 and 1 on.
                EXPECT_TRUE(sc[3]->getChannel(0)->isActive());
                EXPECT_TRUE(sc[3]->getChannel(1)->isActive());
                EXPECT_FALSE(sc[3]->getChannel(2)->isActive());
            }
            delete getPlotterCategoryRoot();
        }
        TovixAlgCoreSpeechenhIccResidualFeedbackFree(rf);
        rf = nullptr;
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        ps = nullptr;
    }
}

// Frames run on a processing thread (5 s of frames at 16 kHz / 64) while the
// GUI thread works through the tab's slots, each followed by at least one
// frame.  Every frame ends with its pre-delays inside the loudspeaker's
// history and its decay constants in [0, 1); outputs stay finite.  The
// thread sanitizer build checks that every shared access is well-defined.
// (The plot views, which read whole tables torn as the plotter does, are
// not part of the run.)
TEST_F(ResidualFeedbackGui, SlotsWhileFramesRun)
{
    makeBoth("", true);
    Tab tab(rf, nullptr, nullptr);
    const long kFrames = 1250;
    std::atomic<long> frames{0};
    std::atomic<bool> stop{false};
    std::atomic<long> badFrames{0};
    std::thread processing([&] {
        std::mt19937 gen(3);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<tTovixAlgCoreComplex> x(3 * 33);
        std::vector<const tTovixAlgCoreComplex*> rows = {&x[0], &x[33], &x[66]};
        std::vector<float> out(2 * 33);
        float* outRows[2] = {out.data(), out.data() + 33};
        while (!stop.load())
        {
            for (auto& c : x)
                c = {u(gen), u(gen)};
            TovixAlgCoreSpeechenhIccResidualFeedbackProcess(rf, rows.data(), outRows);
            bool bad = false;
            for (int l = 0; l < 3; ++l)
                for (int m = 0; m < 2; ++m)
                {
                    const int p = rf->ppiPredelay[l][m];
                    bad = bad || p < 0 || p > rf->piMaxPreDelayPerLsp[l] - 1;
                    for (int k = 0; k < 33; ++k)
                        bad = bad || !(rf->pppfDecayConstant[l][m][k] >= 0.0f && rf->pppfDecayConstant[l][m][k] < 1.0f);
                }
            for (float f : out)
                bad = bad || !std::isfinite(f);
            if (bad)
                badFrames.fetch_add(1);
            frames.fetch_add(1, std::memory_order_relaxed);
        }
    });
    auto waitFrame = [&] {
        const long target = frames.load(std::memory_order_relaxed) + 1;
        while (frames.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
    };
    int round = 0;
    while (frames.load(std::memory_order_relaxed) < kFrames || round < 200)
    {
        const int r = round / 10;
        switch (round % 10)
        {
        case 0: tab.fixedPredelayBox()->setValue(-4.0 * (r % 6)); break;
        case 1: tab.fixedT60AddBox()->setValue(-20.0 + (r * 7) % 120); break;
        case 2: tab.fixedT60MulBox()->setValue(0.1 + (r % 50)); break;
        case 3: tab.adaptPredelayBox()->setValue(-4.0 * (r % 5)); break;
        case 4: tab.weightBox(r % 3)->setValue(0.05 * (r % 21)); break;
        case 5: tab.freqSmoothBox()->setValue(r % 500); break;
        case 6: tab.peakSearchBox()->setValue(4.0 * (r % 8)); break;
        case 7: tab.dataLengthBox()->setValue(2 + r % 9); break;
        case 8: QTest::mouseClick(tab.resetAllButton(), Qt::LeftButton); break;
        case 9: tab.readCheckBoxActiveParameterEstimation(r % 3 != 0); break;
        }
        ++round;
        waitFrame();
    }
    stop = true;
    processing.join();
    EXPECT_EQ(badFrames.load(), 0);
    EXPECT_GE(frames.load(), kFrames);
}

}  // namespace gui_speechenh_icc_feedbackest_residual_feedback_test
