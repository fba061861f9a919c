// NDGC tab on a real NDGC: which pages exist, that building and refreshing
// write nothing, the global correction (clamped, passed up as a signal,
// handed to the processing at the next frame), what the point, rate,
// microphone, band and MDGC controls write, and the controls driven while
// another thread runs frames (clean under the ThreadSanitizer build).
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "core/runtime/frame_swap.h"
#include "gui/speechenh/icc/splittereq/ndgc_tab.h"
#include "ndgc_gui_fixture.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"

namespace gui_speechenh_icc_splittereq_ndgc_tab_test {

namespace
{
typedef TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc NdgcTab;

QStringList titles(const QTabWidget* p)
{
    QStringList list;
    for (int i = 0; i < p->count(); ++i)
        list << p->tabText(i);
    return list;
}

// Everything of the module that a control could write, as bytes.
std::string snapshot(const tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps)
{
    std::string s(reinterpret_cast<const char*>(ps->psPointsEdit),
                  size_t(ps->iNumPointsTotal) * sizeof(tTovixNdgcPoint));
    const size_t uRates = size_t(ps->iNumMappingPoints - 1) * sizeof(T_FLOAT);
    for (const T_FLOAT* pf : {ps->pfGainInc_dBperFrame, ps->pfGainDec_dBperFrame, ps->pfGainIncreasedBs,
                              ps->pfGainDecreasedBs})
        s.append(reinterpret_cast<const char*>(pf), uRates);
    for (int j = 0; j < ps->iNumAccumulationBands; ++j)
    {
        s.append(reinterpret_cast<const char*>(ps->ppiFreqAccCutoffs[j]), 2 * sizeof(T_INT));
        s.append(reinterpret_cast<const char*>(&ps->pfCutoffLowHz[j]), sizeof(T_FLOAT));
        s.append(reinterpret_cast<const char*>(&ps->pfCutoffHighHz[j]), sizeof(T_FLOAT));
    }
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            s.append(reinterpret_cast<const char*>(ps->ppsMicsForListener[r][p].piMics), sizeof(T_INT));
    const T_FLOAT afMusic[] = {ps->fMDGCIncreaseTimesec,      ps->fMDGCDecreaseTimesec,      ps->fMDGCIncreaseConstLowdBs,
                               ps->fMDGCDecreaseConstLowdBs,  ps->fMDGCIncreaseConstHighdBs, ps->fMDGCDecreaseConstHighdBs,
                               ps->fMDGCMusicHystLevelMindB,  ps->fMDGCMusicHystLevelMaxdB,  ps->fMDGCMusicLevelMindB,
                               ps->fMDGCMusicLevelMaxdB,      ps->fMDGCGainMindB,            ps->fMDGCGainMaxdB};
    s.append(reinterpret_cast<const char*>(afMusic), sizeof afMusic);
    const T_BOOL abSwitches[] = {ps->bActiveMDGC, ps->bActiveMDGCGainChar};
    s.append(reinterpret_cast<const char*>(abSwitches), sizeof abSwitches);
    return s;
}

// The point set the processing uses now.
const tTovixNdgcPoint* published(const tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, const tTovixNdgcPoint* pEdit)
{
    return TovixAlgCoreFrameSwapCurrent(&ps->sPointSwap)->psPoints + (pEdit - ps->psPointsEdit);
}
}  // namespace

TEST_F(NdgcGuiTest, PagesFollowTheModuleAndBuildingOrRefreshingWritesNothing)
{
    struct Case
    {
        std::vector<T_INT> listeners;
        int iRefs;
        QStringList params, plots, rows;
    } cases[] = {
        {{2},
         1,
         {"Gain characteristic", "Noise est. bands", "Noise est. row 0", "Music dep. gain control"},
         {"Gain characteristic", "Inverse mel filter bank", "Mdgc mapping"},
         {"Row 0"}},
        // A row without listener seats has no noise estimation and no entry
        // in the row box; no music reference, no music pages.
        {{0, 1}, 0, {"Gain characteristic", "Noise est. bands", "Noise est. row 1"},
         {"Gain characteristic", "Inverse mel filter bank"}, {"Row 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.params.join(',').toStdString());
        ASSERT_NE(make(c.listeners, {{"NDGCRow0Pos0LoudspeakerAccBand0MelBand0Gain0", "1.234567"},
                                     {"NDGCGainIncrease0", "1.237"}},
                       c.iRefs),
                  nullptr);
        const std::string before = snapshot(ps);
        {
            NdgcTab tab(ps, nullptr, nullptr);
            EXPECT_EQ(titles(tab.parameterTabs()), c.params);
            EXPECT_EQ(titles(tab.plotTabs()), c.plots);
            EXPECT_EQ(tab.mdgcPage() != nullptr, c.iRefs > 0);
            QStringList rows;
            for (int i = 0; i < tab.mappingPage()->rowBox()->count(); ++i)
                rows << tab.mappingPage()->rowBox()->itemText(i);
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(tab.mappingPage()->slotBox()->itemText(0), QStringLiteral("ICC lsp 10"));
            // Values with more digits than the boxes show stay as they are,
            // also after a refresh of another selection and back.
            tab.mappingPage()->melBox()->setCurrentIndex(0);
            tab.mappingPage()->updateSpinBoxValues();
            EXPECT_EQ(snapshot(ps), before);
        }
        EXPECT_EQ(snapshot(ps), before);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
        ps = nullptr;
    }
}

// Points (-60, 0) and (45, 4.5) dB: +10 dB noise moves them to -50 and 50
// (the bound, not 55), the signal carries (gain 0, noise 10), the sums grow
// by the full 10 dB, the boxes show the new points and return to 0, and the
// next frame uses the corrected set.  A click with both boxes at 0 moves
// nothing but still passes (0, 0) up.
TEST_F(NdgcGuiTest, GlobalCorrectionIsClampedPassedUpAndReachesTheNextFrame)
{
    ASSERT_NE(make({2}, {{"NDGCRowPosLoudspeakerAccBand0MelBand0Noise1", "45"}}), nullptr);
    NdgcTab tab(ps, nullptr, nullptr);
    qRegisterMetaType<T_FLOAT>("T_FLOAT");
    QSignalSpy spy(&tab, &NdgcTab::sigPassGlobalCorr);
    TabNdgcParametersMapping* pMap = tab.mappingPage();
    pMap->noiseCorrectionBox()->setValue(10.0);
    pMap->correctionButton()->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toFloat(), 0.0f);
    EXPECT_EQ(spy.at(0).at(1).toFloat(), 10.0f);
    for (int p = 0; p < 2; ++p)
    {
        const tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[0][p][0][0][0];
        EXPECT_EQ(P[0].fNoisedB, -50.0f);
        EXPECT_EQ(P[1].fNoisedB, 50.0f);
        EXPECT_EQ(P[1].fGaindB, 4.5f);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums(ps).fNoise, 10.0f);
    EXPECT_EQ(pMap->point(1)->noiseBox()->value(), 50.0);
    EXPECT_EQ(pMap->noiseCorrectionBox()->value(), 0.0);
    EXPECT_EQ(pMap->gainCorrectionBox()->value(), 0.0);
    frame();
    const tTovixNdgcPoint* Q = published(ps, ps->ppppppsMappingNoiseToGain[0][1][0][0][0]);
    EXPECT_EQ(Q[1].fNoisedB, 50.0f);
    EXPECT_FLOAT_EQ(Q[0].fSlope, 4.5f / 100.0f);

    const std::string before = snapshot(ps);
    pMap->correctionButton()->click();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toFloat(), 0.0f);
    EXPECT_EQ(spy.at(1).at(1).toFloat(), 0.0f);
    EXPECT_EQ(snapshot(ps), before);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums(ps).fNoise, 10.0f);
}

// Each point box writes through the setter for the selected seat only: the
// gain with its slope (next frame), a noise typed past its neighbour held at
// the neighbour's noise, rates in dB/s converted per frame.  A refresh after
// a remote change shows the new value.
TEST_F(NdgcGuiTest, PointAndRateBoxesWriteTheSelectedCharacteristic)
{
    ASSERT_NE(make({2}), nullptr);
    NdgcTab tab(ps, nullptr, nullptr);
    TabNdgcParametersMapping* pMap = tab.mappingPage();
    ASSERT_EQ(pMap->posBox()->count(), 2);
    pMap->posBox()->setCurrentIndex(1);
    emit pMap->posBox()->activated(1);
    EXPECT_EQ(pMap->pos(), 1);
    pMap->point(1)->gainBox()->setValue(6.0);
    const tTovixNdgcPoint* P0 = ps->ppppppsMappingNoiseToGain[0][0][0][0][0];
    const tTovixNdgcPoint* P1 = ps->ppppppsMappingNoiseToGain[0][1][0][0][0];
    EXPECT_EQ(P0[1].fGaindB, 4.5f);
    EXPECT_EQ(P1[1].fGaindB, 6.0f);
    frame();
    EXPECT_EQ(published(ps, P1)[1].fGaindB, 6.0f);
    EXPECT_FLOAT_EQ(published(ps, P1)[0].fSlope, 6.0f / 15.0f);
    EXPECT_DOUBLE_EQ(tab.mappingPlot()->plot()->getYDataOfCurve(0, 2), 6.0);

    pMap->point(0)->noiseBox()->setValue(-40.0);
    EXPECT_EQ(P1[0].fNoisedB, -45.0f);
    EXPECT_EQ(pMap->point(0)->noiseBox()->value(), -45.0);
    EXPECT_EQ(P1[0].fSlope, 0.0f);

    // Rates: 2.5 and 4 dB/s at 128 samples per frame and 16 kHz.
    pMap->point(0)->incrementBox()->setValue(2.5);
    pMap->point(0)->decrementBox()->setValue(4.0);
    EXPECT_FLOAT_EQ(ps->pfGainInc_dBperFrame[0], 2.5f * 128.0f / 16000.0f);
    EXPECT_FLOAT_EQ(ps->pfGainDec_dBperFrame[0], -4.0f * 128.0f / 16000.0f);
    EXPECT_FLOAT_EQ(ps->pfGainIncreasedBs[0], 2.5f);
    EXPECT_FLOAT_EQ(ps->pfGainDecreasedBs[0], 4.0f);

    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, 0, -7.5f, 0, 1, 0, 0, 0, 0), 0);
    tab.handleUpdateRequest(QStringLiteral("Ndgc"));
    EXPECT_EQ(pMap->point(0)->gainBox()->value(), -7.5);
}

TEST_F(NdgcGuiTest, MicrophoneAndBandControlsWriteTheNoiseEstimationInput)
{
    ASSERT_NE(make({2}, {{"NDGCCutoffFrequencyLow0", "1000"}, {"NDGCCutoffFrequencyHigh0", "3000"}}), nullptr);
    NdgcTab tab(ps, nullptr, nullptr);
    TabNdgcParamsNoiseEstGeneral* pPage = tab.noiseEstPage();
    ASSERT_EQ(pPage->mics().size(), 2u);
    ASSERT_EQ(pPage->bands().size(), 1u);
    EXPECT_EQ(pPage->mics()[1]->comboBox()->currentIndex(), 1);
    pPage->mics()[1]->comboBox()->setCurrentIndex(0);
    EXPECT_EQ(ps->ppsMicsForListener[0][1].piMics[0], 0);

    // 1000 .. 3000 Hz are subbands 16 .. 48 (N / fs = 1 / 62.5 Hz); 2000 Hz
    // raises the first to 32.
    WidgetEstBands* pBand = pPage->bands()[0];
    EXPECT_EQ(pBand->lowBox()->value(), 1000.0);
    pBand->lowBox()->setValue(2000.0);
    EXPECT_EQ(ps->ppiFreqAccCutoffs[0][0], 32);
    EXPECT_EQ(ps->ppiFreqAccCutoffs[0][1], 48);
    EXPECT_FLOAT_EQ(ps->pfAccInvBandwidth[0], 1.0f / 16.0f);
    // A lower limit above the upper one meets it; the band keeps one subband.
    MessageCapture messages;
    pBand->lowBox()->setValue(5000.0);
    EXPECT_EQ(pBand->lowBox()->value(), 3000.0);
    EXPECT_EQ(ps->ppiFreqAccCutoffs[0][1] - ps->ppiFreqAccCutoffs[0][0], 1);
    EXPECT_TRUE(messages.contains("holds no subband")) << messages.dump();
    EXPECT_TRUE(std::isfinite(ps->pfAccInvBandwidth[0]));
}

TEST_F(NdgcGuiTest, MdgcControlsWriteTheirFieldsAndDerivedValues)
{
    ASSERT_NE(make({2}), nullptr);
    NdgcTab tab(ps, nullptr, nullptr);
    TabNdgcParametersMdgc* pPage = tab.mdgcPage();
    ASSERT_NE(pPage, nullptr);
    // 2.5 s at 125 frames per second: 312.5 frames, halves away from zero.
    pPage->box(QStringLiteral("High increase time (in s)"))->setValue(2.5);
    EXPECT_EQ(ps->iMDGCIncreaseTimeFrames, 313);
    pPage->box(QStringLiteral("Low decrease time constant (in dBs)"))->setValue(6.0);
    EXPECT_NEAR(ps->fMDGCDecreaseFactorLow, std::pow(10.0, -6.0 / 20.0 * 128.0 / 16000.0), 1e-6);
    // The high threshold below the low one pulls the low one down.
    pPage->box(QStringLiteral("Mute hysteresis high (in dB)"))->setValue(-10.0);
    EXPECT_EQ(ps->fMDGCMusicHystLevelMaxdB, -10.0f);
    EXPECT_EQ(ps->fMDGCMusicHystLevelMindB, -10.0f);
    // Gain high: the slope follows, the plot waits for the music level box.
    TovixStaticPlotVector* pPlot = tab.musicPlot()->plot();
    const double dBefore = pPlot->getYDataOfCurve(0, 2);
    pPage->box(QStringLiteral("Gain high (in dB)"))->setValue(30.0);
    EXPECT_FLOAT_EQ(ps->fMDGCGainSlope, (30.0f - -20.0f) / (-3.0f - -40.0f));
    EXPECT_EQ(pPlot->getYDataOfCurve(0, 2), dBefore);
    pPage->box(QStringLiteral("Music level low (in dB)"))->setValue(-35.0);
    EXPECT_EQ(pPlot->getXDataOfCurve(0, 1), -35.0);
    EXPECT_EQ(pPlot->getYDataOfCurve(0, 2), 30.0);
    pPage->activeBox()->click();
    EXPECT_EQ(ps->bActiveMDGC, 0);
}

// Controls driven on this thread while another runs frames: the processing
// sees whole point sets and finite gains throughout.
TEST_F(NdgcGuiTest, ControlsDrivenWhileFramesRun)
{
    ASSERT_NE(make({2}), nullptr);
    NdgcTab tab(ps, nullptr, nullptr);
    TabNdgcParametersMapping* pMap = tab.mappingPage();
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::atomic<bool> bBad{false};
    std::thread worker([&] {
        while (!bStop.load())
        {
            frame();
            for (const auto& v : m_gain->data)
                for (T_FLOAT g : v)
                    if (!std::isfinite(g))
                        bBad = true;
            iFrames.fetch_add(1);
        }
    });
    for (int n = 0; n < 200; ++n)
    {
        pMap->point(1)->gainBox()->setValue(double(n % 20));
        pMap->point(0)->incrementBox()->setValue(1.0 + double(n % 7));
        tab.noiseEstPage()->bands()[0]->highBox()->setValue(2000.0 + 62.5 * double(n % 11));
        tab.mdgcPage()->box(QStringLiteral("Gain high (in dB)"))->setValue(double(n % 30));
        if (n % 50 == 0)
            pMap->correctionButton()->click();
    }
    // Wait until the worker has run a frame after the last change.
    const int iSeen = iFrames.load();
    while (iFrames.load() < iSeen + 2)
        std::this_thread::yield();
    bStop = true;
    worker.join();
    EXPECT_FALSE(bBad.load());
    EXPECT_EQ(published(ps, ps->ppppppsMappingNoiseToGain[0][0][0][0][0])[1].fGaindB, 19.0f);
}

}  // namespace gui_speechenh_icc_splittereq_ndgc_tab_test
