// Tabs of the nerve analysis: the pages the switches give, the "On" boxes
// (bound where the processing reads the byte, disabled elsewhere), the
// sensor-distance box, the output page over a real 40 s run, and the layout
// of every page at 1,100 and 1,600 px with pictures for review.
#include <gtest/gtest.h>

#include <QLCDNumber>
#include <QLabel>
#include <QTest>
#include <QTimerEvent>

#include <atomic>
#include <thread>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/nerve_response.h"
#include "gui/medsigpro/neuro/nerve_analysis_algstruct.h"
#include "gui/medsigpro/neuro/nerve_analysis_tab.h"
#include "gui/medsigpro/overview_test_helpers.h"
#include "layout_checks.h"
#include "nerve_gui_fixture.h"
#include "test_support_gui.h"

namespace
{

QStringList titles(TovixTabWidget* pTabs)
{
    return overviewTitles(pTabs);
}

void tick(TabAlgoStructureTovixAnalysisOverview* pPage)
{
    QTimerEvent event(pPage->timerId());
    pPage->timerEvent(&event);
}

}  // namespace

// Every switch on: "Main", the six children in their order, "Output
// overview"; every switch off: "Main" and "Output overview".  The
// pre-processing with only the notch: "Main" and "Notch 50Hz".
TEST_F(NerveTreeTest, PagesFollowTheSwitches)
{
    struct Case
    {
        const char* pcName;
        const char* pcIni;
        QStringList expected;
    } cases[] = {
        {"all on", kNerveAllOn,
         {"Main", "Analysis filterbank", "Averaging", "Nerve conduction speed", "Nerve localization", "Preprocessing",
          "Signal generation", "Output overview"}},
        {"all off", nullptr, {"Main", "Output overview"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreNeuroNerveAnalysis* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixNerveAnalysis tab(ps, nullptr, nullptr);
        EXPECT_EQ(titles(tab.tabs()), c.expected);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    }
    tTovixAlgCoreNeuroNerveAnalysis* ps = make("bNeuroPrepro = true\r\nbNotchEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixAnalysisPreprocessing prepro(ps->psPreprocessing, nullptr, nullptr);
    EXPECT_EQ(titles(prepro.tabs()), (QStringList{"Main", "Notch 50Hz"}));
}

// The boxes beside pre-processing, averaging, conduction speed and signal
// generation write the child's bActive, which the processing reads; the
// nodes' boxes, the audio generator's and the correlation's are disabled
// (their bytes steer nothing).
TEST_F(NerveTreeTest, OnBoxesBindOnlyBytesTheProcessingReads)
{
    tTovixAlgCoreNeuroNerveAnalysis* ps = make(kNerveAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixNerveAnalysis tab(ps, nullptr, nullptr);
    TabAlgoStructureCommonOverviewGui* o = tab.overview();
    struct Case
    {
        const char* pcBlock;
        T_BOOL* pbFlag;  // null: the box is disabled
    } cases[] = {
        {"Pre-\nprocessing", &ps->psPreprocessing->bActive},
        {"Trigger sig.\ngenerator", &ps->psSignalgeneration->bActive},
        {"Averaging", &ps->psAveraging->bActive},
        {"Nerve\nconduction\nspeed\nestimation", &ps->psNerveconductionspeed->bActive},
        {"Analysis\nfilterbank", nullptr},
        {"Nerve\nlocalization", nullptr},
        {"Audio signal\ngenerator", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcBlock);
        TovixGuiCommonOverviewPushButton* pBlock = overviewBlock(o, QString::fromUtf8(c.pcBlock));
        ASSERT_NE(pBlock, nullptr);
        TovixGuiCommonOverviewCheckBox* pBox = overviewBoxRightOf(o, pBlock);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->isEnabled(), c.pbFlag != nullptr);
        if (c.pbFlag == nullptr)
            continue;
        EXPECT_TRUE(pBox->isChecked());
        pBox->click();
        EXPECT_EQ(*c.pbFlag, 0);
        pBox->click();
        EXPECT_EQ(*c.pbFlag, 1);
    }
    TabAlgoStructureTovixAnalysisNervconductionspeed speed(ps->psNerveconductionspeed, nullptr, nullptr);
    TovixGuiCommonOverviewPushButton* pCorr = overviewBlock(speed.overview(), QStringLiteral("Calculation \nNCS"));
    ASSERT_NE(pCorr, nullptr);
    ASSERT_NE(overviewBoxRightOf(speed.overview(), pCorr), nullptr);
    EXPECT_FALSE(overviewBoxRightOf(speed.overview(), pCorr)->isEnabled());
    EXPECT_EQ(titles(speed.tabs()), (QStringList{"Main", "Calculation NCS"}));
}

// The box writes what it shows into fDistance, within 0 ... 50 cm with one
// decimal: typing "60" keeps "6.0 cm" (the box refuses the digit that would
// pass 50), a value of 60 set on the box gives "50.0 cm", typing 12.34
// gives "12.3 cm".  The typed distance, saved with the file, is the one a
// tree made from the file starts with and its box shows.
TEST_F(NerveTreeTest, DistanceBoxWritesTheSensorDistance)
{
    tTovixAlgCoreNeuroNerveAnalysis* ps = make(kNerveAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixAnalysisNervconductionspeedXCorr page(ps->psNerveconductionspeed, nullptr, nullptr);
    TovixGuiSpinBox* pBox = page.distanceBox();
    EXPECT_EQ(pBox->text(), QStringLiteral("30.0 cm"));
    struct Case
    {
        const char* pcTyped;  // null: the value 60 set on the box
        const char* pcShown;
        float fBound;
    } cases[] = {{"60", "6.0 cm", 6.0f}, {nullptr, "50.0 cm", 50.0f}, {"12.34", "12.3 cm", 12.3f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcTyped ? c.pcTyped : "set 60");
        if (c.pcTyped == nullptr)
        {
            pBox->setValue(60.0);
        }
        else
        {
            pBox->selectAll();
            QTest::keyClicks(pBox, QString::fromUtf8(c.pcTyped));
            QTest::keyClick(pBox, Qt::Key_Return);
        }
        EXPECT_EQ(pBox->text(), QString::fromUtf8(c.pcShown));
        EXPECT_FLOAT_EQ(ps->psNerveconductionspeed->fDistance, c.fBound);
    }
    std::string text;
    {
        TovixAlgstructNerveAnalysis object(ps, plotRoot());
        text = object.generateIniText().toStdString();
    }
    tTovixAlgCoreNeuroNerveAnalysis* psSaved = make(text.c_str());
    ASSERT_NE(psSaved, nullptr);
    EXPECT_EQ(psSaved->psNerveconductionspeed->fDistance, ps->psNerveconductionspeed->fDistance);
    TabAlgoStructureTovixAnalysisNervconductionspeedXCorr savedPage(psSaved->psNerveconductionspeed, nullptr,
                                                                    nullptr);
    EXPECT_EQ(savedPage.distanceBox()->text(), QStringLiteral("12.3 cm"));
}

// The output page over the chain's 40 s run at 9.573 Hz: the averages
// display shows the count (383 pulses), the speed display the speed within
// 3 % of 330.75 m/s in magnitude.  Before the second window there is no
// delay: the display shows "-" with "n/a", never an infinite value.  With
// the averaging off the averages display is left as it was.
TEST_F(NerveTreeTest, OutputPageShowsSpeedAndAverages)
{
    writeConfigFile("neuro_nerve_analysis.ini", nerveChainIni("9.573"));
    NerveChainRun run = runNerveChain(psRoot, psRootProfiler, 0.0);
    ASSERT_NE(run.ps, nullptr);
    m_trees.push_back(run.ps);
    TabAlgoStructureTovixAnalysisOverview page(run.ps, nullptr, nullptr);
    tick(&page);
    EXPECT_EQ(page.speedUnit()->text(), QStringLiteral("n/a"));
    EXPECT_EQ(page.speedDisplay()->value(), 0.0);
    EXPECT_EQ(page.averagesDisplay()->intValue(), 0);
    EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisFree(run.ps), 0);
    m_trees.clear();

    run = runNerveChain(psRoot, psRootProfiler, 40.0);
    ASSERT_NE(run.ps, nullptr);
    m_trees.push_back(run.ps);
    TabAlgoStructureTovixNerveAnalysis tab(run.ps, nullptr, nullptr);
    ASSERT_NE(tab.outputPage(), nullptr);
    tick(tab.outputPage());
    EXPECT_EQ(tab.outputPage()->averagesDisplay()->intValue(), 383);
    EXPECT_EQ(tab.outputPage()->speedUnit()->text(), QStringLiteral("m/s"));
    EXPECT_NEAR(std::fabs(tab.outputPage()->speedDisplay()->value()), 330.75, 0.03 * 330.75);

    tTovixAlgCoreNeuroNerveAnalysis* psNoAverage = make("bNeuroNerveconsp = true\r\n");
    ASSERT_NE(psNoAverage, nullptr);
    TabAlgoStructureTovixAnalysisOverview plain(psNoAverage, nullptr, nullptr);
    plain.averagesDisplay()->display(7);
    tick(&plain);
    EXPECT_EQ(plain.averagesDisplay()->intValue(), 7);
    EXPECT_EQ(plain.speedUnit()->text(), QStringLiteral("n/a"));
}

// Every page of the tree at 1,100 and 1,600 px without clipped,
// overlapping or squeezed controls; pictures for review.
TEST_F(NerveTreeTest, PagesShowNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    tTovixAlgCoreNeuroNerveAnalysis* ps = make(kNerveAllOn);
    ASSERT_NE(ps, nullptr);
    struct Page
    {
        const char* pcName;
        std::function<QWidget*()> make;
    };
    const Page pages[] = {
        {"main", [&] { return new TabAlgoStructureTovixNerveAnalysis(ps, nullptr, nullptr); }},
        {"prepro", [&] { return new TabAlgoStructureTovixAnalysisPreprocessing(ps->psPreprocessing, nullptr, nullptr); }},
        {"speed",
         [&] { return new TabAlgoStructureTovixAnalysisNervconductionspeed(ps->psNerveconductionspeed, nullptr, nullptr); }},
        {"xcorr",
         [&] {
             return new TabAlgoStructureTovixAnalysisNervconductionspeedXCorr(ps->psNerveconductionspeed, nullptr,
                                                                              nullptr);
         }},
        {"averaging", [&] { return new TabAlgoStructureTovixAnalysisAveraging(ps->psAveraging, nullptr, nullptr); }},
        {"output", [&] { return new TabAlgoStructureTovixAnalysisOverview(ps, nullptr, nullptr); }},
    };
    for (const Page& p : pages)
    {
        SCOPED_TRACE(p.pcName);
        std::unique_ptr<QWidget> pPage(p.make());
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(pPage.get(), iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file = reviewPicture(QStringLiteral("neuro_nerve_%1_%2.png").arg(p.pcName).arg(iWidth));
            if (!file.isEmpty())
                pPage->grab().save(file);
        }
    }
}

// The "On" boxes, the distance box and the output page driven while another
// thread runs the tree frame by frame (also under ThreadSanitizer): the
// frames go on, every box is back where it started after an even number of
// clicks, the distance holds the last value written, the page shows finite
// numbers.
TEST_F(NerveTreeTest, ControlsDrivenWhileFramesRun)
{
    tTovixAlgCoreNeuroNerveAnalysis* ps = make(kNerveAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixNerveAnalysis tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixAnalysisNervconductionspeedXCorr xcorr(ps->psNerveconductionspeed, nullptr, nullptr);
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::thread processing([&] {
        TestRows<float> in(3, kF), out(1, kF);
        for (int n = 0; !bStop.load(); ++n)
        {
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < kF; ++j)
                    in.data[c][j] = float(std::sin(0.05 * (n * kF + j) + c));
            TovixAlgCoreNeuroNerveAnalysisProcess(ps, in.ptr(), out.ptr());
            iFrames.fetch_add(1);
        }
    });
    for (int k = 0; k < 200; ++k)
    {
        for (TovixGuiCommonOverviewCheckBox* c : tab.overview()->checkBoxes())
            if (c->flag() != nullptr)
                c->click();
        xcorr.distanceBox()->setValue(10.0 + 0.1 * (k % 100));
        tick(tab.outputPage());
    }
    // Three more windows with every box on (the boxes paused the children
    // while they were off): the speed has correlated at least once.
    const int iAfter = iFrames.load() + 3 * ps->psNerveconductionspeed->iNumFrames;
    while (iFrames.load() < iAfter)
        std::this_thread::yield();
    bStop.store(true);
    processing.join();
    int iBound = 0;
    for (TovixGuiCommonOverviewCheckBox* c : tab.overview()->checkBoxes())
        if (c->flag() != nullptr)
        {
            EXPECT_EQ(*c->flag(), 1);
            ++iBound;
        }
    EXPECT_EQ(iBound, 4);
    EXPECT_FLOAT_EQ(ps->psNerveconductionspeed->fDistance, 19.9f);
    tick(tab.outputPage());
    EXPECT_TRUE(std::isfinite(tab.outputPage()->speedDisplay()->value()));
    EXPECT_GT(ps->psNerveconductionspeed->iNumBlocks, 1);
}
