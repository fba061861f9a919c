#include "gui/ctc/transqual.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QRadioButton>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "core/ctc/transqual.h"
#include "ctc_gui_fixture.h"
#include "plotter/static_plot_vector.h"

namespace gui_ctc_transqual_test {

namespace
{

using TransqualGui = CtcGuiTest;

// At construction the page checks the quality the cascade holds and designs
// nothing: a telephone cascade stays a telephone cascade (the file's choice
// is not replaced by ultra wide-band).  A click designs the clicked one.
TEST_F(TransqualGui, PageShowsTheCurrentDesignAndRedesignsOnlyOnAClick)
{
    struct Case
    {
        int iBefore;        // design before the page exists (-1: coefficients of another design)
        int iCheckedButton; // -1: none
    };
    const Case cases[] = {{TOVIX_CTC_QUALITY_TELEPHONE, 0},
                          {TOVIX_CTC_QUALITY_WIDEBAND, 1},
                          {TOVIX_CTC_QUALITY_ULTRA_WIDEBAND, 2},
                          {-1, -1}};
    for (const Case& c : cases)
    {
        tTovixAlgCoreCtcTransqual* ps = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, 64, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
        if (c.iBefore >= 0)
            ASSERT_EQ(TovixAlgCoreCtcTransqualDesign(ps, c.iBefore), 0);
        else
            ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficients(ps->psBiquad, 0, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f), 0);
        const float fB0 = ps->psBiquad->ppfBiquadNumerator[0][0];
        {
            TabAlgoStructureTovixCtcTransqual page(ps, nullptr, nullptr);
            page.resize(900, 500);
            page.show();
            QRadioButton* pButtons[3] = {page.telephoneButton(), page.wideBandButton(), page.ultraWideBandButton()};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(pButtons[i]->isChecked(), i == c.iCheckedButton) << c.iBefore << " button " << i;
            EXPECT_EQ(ps->psBiquad->ppfBiquadNumerator[0][0], fB0) << "nothing redesigned at construction";
            EXPECT_EQ(page.controls()->title(), QStringLiteral("Biquad controls"));

            page.telephoneButton()->click();
            EXPECT_EQ(TovixAlgCoreCtcTransqualCurrentQuality(ps), TOVIX_CTC_QUALITY_TELEPHONE);
            // The plot shows the telephone band: about -3 dB at the edges,
            // 0 dB in the band's middle.
            TovixStaticPlotVector* pPlot = page.plot();
            double dMid = -1e9;
            for (int i = 0; i < pPlot->getDataSize(); ++i)
                if (std::fabs(pPlot->getXDataOfCurve(0, i) - 1000.0) < 40.0)
                    dMid = pPlot->getYDataOfCurve(0, i);
            EXPECT_NEAR(dMid, 0.0, 0.05);
            page.ultraWideBandButton()->click();
            EXPECT_EQ(TovixAlgCoreCtcTransqualCurrentQuality(ps), TOVIX_CTC_QUALITY_ULTRA_WIDEBAND);
        }
        EXPECT_EQ(TovixAlgCoreCtcTransqualFree(ps), 0);
    }
}

// Clicking the qualities while a processing thread filters: every frame
// filters with one whole design (the output stays finite and bounded), and
// after the thread ends the stage filters exactly like a fresh stage given
// the last design (so the last click arrived whole).  Run under the thread
// sanitizer build this shows the exchange is race-free.
TEST_F(TransqualGui, ClickingTheQualitiesWhileProcessingRuns)
{
    const int R = 64;
    tTovixAlgCoreCtcTransqual* ps = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, R, 44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCtcTransqual page(ps, nullptr, nullptr);
    std::atomic<bool> bStop(false);
    std::atomic<int> iFrames(0);
    std::atomic<bool> bBad(false);
    std::thread worker([&] {
        TestRows<float> in(2, R), out(2, R);
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        while (!bStop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (float& v : in.data[static_cast<size_t>(c)])
                    v = dist(gen);
            TovixAlgCoreCtcTransqualProcess(ps, in.ptr(), out.ptr());
            for (const auto& row : out.data)
                for (float v : row)
                    if (!std::isfinite(v) || std::fabs(v) > 100.0f)
                        bBad.store(true);
            iFrames.fetch_add(1);
        }
    });
    QRadioButton* pButtons[3] = {page.telephoneButton(), page.wideBandButton(), page.ultraWideBandButton()};
    for (int k = 0; k < 30; ++k)
    {
        pButtons[k % 3]->click();
        // Let some frames pass between clicks (a condition, not a sleep).
        const int iSeen = iFrames.load();
        QTRY_VERIFY_WITH_TIMEOUT(iFrames.load() >= iSeen + 3, 5000);
    }
    page.telephoneButton()->click();
    const int iSeen = iFrames.load();
    QTRY_VERIFY_WITH_TIMEOUT(iFrames.load() >= iSeen + 3, 5000);
    bStop.store(true);
    worker.join();
    EXPECT_FALSE(bBad.load());

    tTovixAlgCoreCtcTransqual* psFresh = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, R, 44100.0f, 2);
    ASSERT_NE(psFresh, nullptr);
    ASSERT_EQ(TovixAlgCoreCtcTransqualDesign(psFresh, TOVIX_CTC_QUALITY_TELEPHONE), 0);
    EXPECT_EQ(TovixAlgCoreCtcTransqualReset(ps), 0);
    TestRows<float> in(2, R), outA(2, R), outB(2, R);
    std::mt19937 gen(9);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (int m = 0; m < 50; ++m)
    {
        for (int c = 0; c < 2; ++c)
            for (float& v : in.data[static_cast<size_t>(c)])
                v = dist(gen);
        TovixAlgCoreCtcTransqualProcess(ps, in.ptr(), outA.ptr());
        TovixAlgCoreCtcTransqualProcess(psFresh, in.ptr(), outB.ptr());
        ASSERT_EQ(outA.data, outB.data) << "frame " << m;
    }
    EXPECT_EQ(TovixAlgCoreCtcTransqualFree(psFresh), 0);
    EXPECT_EQ(TovixAlgCoreCtcTransqualFree(ps), 0);
}

// At 8 kHz the wide-band edge lies above fs/2: the click is refused, the
// cascade keeps its telephone design and the buttons say so.
TEST_F(TransqualGui, ARefusedDesignLeavesTheButtonsShowingTheCascade)
{
    tTovixAlgCoreCtcTransqual* ps = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, 64, 8000.0f, 1);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCtcTransqual page(ps, nullptr, nullptr);
        page.telephoneButton()->click();
        page.wideBandButton()->click();
        EXPECT_EQ(TovixAlgCoreCtcTransqualCurrentQuality(ps), TOVIX_CTC_QUALITY_TELEPHONE);
        EXPECT_TRUE(page.telephoneButton()->isChecked());
        EXPECT_FALSE(page.wideBandButton()->isChecked());
    }
    EXPECT_EQ(TovixAlgCoreCtcTransqualFree(ps), 0);
}

}  // namespace

}  // namespace gui_ctc_transqual_test
