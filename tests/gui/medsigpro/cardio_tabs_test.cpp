// Tabs of the cardiology tree, built offscreen on real trees: the pages per
// configuration, the "On" boxes bound or unbound, refresh paths routed or
// dropped, the container paused by its box, the averaging's Reset, the HRV
// page's numbers and curves, the detector pages' bound controls, every page
// without layout faults at 1100 and 1600 px (pictures for review), the
// report page mounted in the container while frames run on another thread,
// and the feature extraction's controls driven while its frames run on
// another thread, compared bit for bit with a sequential run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_histogram.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "cardio_tree_fixture.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_parameterextraction.h"
#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_rwavdet.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/common/histogram.h"
#include "core/pal/random.h"
#include "core/runtime/shared_field.h"
#include "gui/common/histogram.h"
#include "gui/medsigpro/cardio_featext_tab.h"
#include "gui/medsigpro/cardio_report_settings.h"
#include "gui/medsigpro/cardio_report_tab.h"
#include "gui/medsigpro/cardio_rwavdet_tab.h"
#include "gui/medsigpro/cardio_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "test_support_gui.h"

namespace gui_medsigpro_cardio_tabs_test {

// The pages of each tab per configuration: the defaults and every switch
// on; blocks of absent children disabled with their boxes unbound.
TEST_F(CardioTreeTest, PagesPerConfiguration)
{
    {
        SCOPED_TRACE("defaults");
        tTovixAlgCoreCardio* ps = make(nullptr);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixCardio tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()),
                  QStringList({"Main", "Input Med signal selection", "Input Mic signal selection",
                               "Signal Selection LspOut", "Signal Selection MedOut", "Cardiologic signal processing"}));
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        for (int n = 0; n < 4; ++n)
        {
            TovixGuiCommonOverviewPushButton* b = overviewBlock(tab.overview(), "Sample rate\nconversion", n);
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(b->isEnabled());
            ASSERT_NE(overviewBoxRightOf(tab.overview(), b), nullptr);
            EXPECT_EQ(overviewBoxRightOf(tab.overview(), b)->flag(), nullptr);
        }
        ASSERT_NE(tab.sigproPage(), nullptr);
        EXPECT_EQ(overviewTitles(tab.sigproPage()->tabs()), QStringList({"Main"}));
        EXPECT_EQ(tab.overview()->narrowWidthThreshold(), 1325);
        // Narrow texts below 1325 pixels, wide ones above.
        tab.show();
        for (int iWidth : {1200, 1500})
        {
            tab.resize(iWidth, 600);
            QApplication::processEvents();
            EXPECT_EQ(tab.overview()->isWideLayout(), iWidth > 1325) << iWidth;
        }
        tab.hide();
    }
    {
        SCOPED_TRACE("all on");
        tTovixAlgCoreCardio* ps = make(kCardioAllOn);
        ASSERT_NE(ps, nullptr);
        MessageCapture progress;
        TabAlgoStructureTovixCardio tab(ps, nullptr, nullptr);
        QStringList expected = {"Main", "Input Med signal selection", "Input Mic signal selection",
                                "Signal Selection LspOut", "Signal Selection MedOut", "SRC for Med in", "SRC for Mic in"};
        if (ps->bSamplerateconCardioLspUpEnabled)
            expected << "SRC for Lsp out";
        if (ps->bSamplerateconCardioMedOutUpEnabled)
            expected << "SRC for Med out";
        expected << "Cardiologic signal processing";
        EXPECT_EQ(overviewTitles(tab.tabs()), expected);
        // Each page that takes a while says so once while it is built.
        const struct
        {
            const char* pcPage;
            const char* pcProgress;
        } progressOf[] = {
            {"Signal Selection LspOut", "Cardiologic signal processing - Lsp SigSel out..."},
            {"Signal Selection MedOut", "Cardiologic signal processing - Med SigSel out..."},
            {"SRC for Med in", "Cardiologic signal processing - Med SRC in..."},
            {"SRC for Mic in", "Cardiologic signal processing - Mic SRC in..."},
            {"SRC for Lsp out", "Cardiologic signal processing - Lsp SRC out..."},
            {"SRC for Med out", "Cardiologic signal processing - Med SRC out..."},
        };
        for (const auto& p : progressOf)
            EXPECT_EQ(progress.count(std::string("GUI: Initializing algorithmic layout - ") + p.pcProgress,
                                     TOVIX_MESSAGE_INFO),
                      expected.contains(p.pcPage) ? 1 : 0)
                << p.pcPage;
        TovixGuiCommonOverviewPushButton* pSrc = overviewBlock(tab.overview(), "Sample rate\nconversion", 1);
        ASSERT_NE(pSrc, nullptr);
        EXPECT_TRUE(pSrc->isEnabled());
        EXPECT_EQ(overviewBoxRightOf(tab.overview(), pSrc)->flag(), &ps->psSrcMedDown->bActiveDown);
        TabAlgoStructureTovixCardioSigpro* s = tab.sigproPage();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(overviewTitles(s->tabs()), QStringList({"Main", "Preprocessing", "Feature extraction", "Report"}));
        ASSERT_NE(s->reportPage(), nullptr);
        EXPECT_EQ(s->reportPage()->nameEdit()->text(), QStringLiteral("Test patient"));
        // The stages this build does not have stay disabled and unbound.
        for (const char* pcText : {"Analysis\nfilterbank", "Feature\ncompen-\nsation", "Pattern\n recognition"})
        {
            TovixGuiCommonOverviewPushButton* b = overviewBlock(s->overview(), pcText);
            ASSERT_NE(b, nullptr) << pcText;
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(overviewBoxRightOf(s->overview(), b)->flag(), nullptr);
        }
        EXPECT_EQ(overviewTitles(s->preproPage()->tabs()), QStringList({"Main", "Detrending", "Highpass filter", "Lowpass filter"}));
        TabAlgoStructureCardioFeatureextraction* f = s->featureextractionPage();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(overviewTitles(f->tabs()), QStringList({"Main", "MCG signal selection", "R-wave signal selection",
                                                  "ECG R wave detection", "Signal averaging", "ECG R wave analysis"}));
        EXPECT_EQ(overviewTitles(f->rwavdetPage()->tabs()),
                  QStringList({"Main", "Threshold", "Adaptive threshold", "Signal selection"}));
        EXPECT_EQ(overviewTitles(f->analysisPage()->tabs()), QStringList({"Main", "RR duration histogram",
                                                                  "Beats per minute histogram", "Parameter extraction"}));
        // A block opens its page.
        TovixGuiCommonOverviewPushButton* pAvg = overviewBlock(f->overview(), "Signal\naveraging");
        ASSERT_NE(pAvg, nullptr);
        pAvg->click();
        EXPECT_EQ(f->tabs()->currentWidget(), f->averagingPage());
    }
    {
        SCOPED_TRACE("detection with its defaults, no ME selection");
        tTovixAlgCoreCardio* ps = make(cardioBeatsIni("CardSigProFeatExtbMeSigselEnabled = false\n").c_str());
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureCardioFeatureextraction f(ps->psSigpro->psFeatureextraction, nullptr, nullptr);
        EXPECT_FALSE(overviewTitles(f.tabs()).contains("MCG signal selection"));
        TovixGuiCommonOverviewPushButton* pMe = overviewBlock(f.overview(), "Signal\nselection", 1);
        ASSERT_NE(pMe, nullptr);
        EXPECT_FALSE(pMe->isEnabled());
        EXPECT_EQ(overviewBoxRightOf(f.overview(), pMe)->flag(), nullptr);
        EXPECT_FALSE(overviewBoxRightOf(f.overview(), pMe)->isEnabled());
        TabAlgoStructureTovixRwavdet* d = f.rwavdetPage();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(overviewTitles(d->tabs()), QStringList({"Main", "Adaptive threshold"}));
        for (const char* pcText : {"Threshold", "Signal\nselection"})
        {
            TovixGuiCommonOverviewPushButton* b = overviewBlock(d->overview(), pcText);
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(overviewBoxRightOf(d->overview(), b)->flag(), nullptr);
        }
        EXPECT_EQ(overviewBoxRightOf(d->overview(), overviewBlock(d->overview(), "Adaptive\nthreshold"))->flag(),
                  &ps->psSigpro->psFeatureextraction->psRwavdet->psAdaptthresh->bActive);
    }
}

// Refresh paths: routed down by module key to the HRV page, dropped
// anywhere else.
TEST_F(CardioTreeTest, RefreshPathsRoutedOrDropped)
{
    tTovixAlgCoreCardio* ps = make(kCardioAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardio tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixCardioParameterExtraction* pHrv =
        tab.sigproPage()->featureextractionPage()->analysisPage()->extractionPage();
    ASSERT_NE(pHrv, nullptr);
    struct Case
    {
        const char* pcPath;
        bool bReachesHrv;
    };
    const Case cases[] = {
        {"CardSigPro.CardSigProFeatExt.CardSigProFeatExtrwavealysis.ParameterExtraction", true},
        {"CardSigPro.CardSigProFeatExt.CardSigProFeatExtrwavealysis.RWaveHistRRDuration", false},
        {"CardSigPro.CardSigProFeatExt.CardSigProFeatExtrwavealysis.RWaveHistBPM", false},
        {"CardSigPro.CardSigProFeatExt.CardSigProFeatExtrwavealysis.Other", false},
        {"CardSigPro.CardSigProFeatExt.Other.ParameterExtraction", false},
        {"CardSigPro.Other.CardSigProFeatExtrwavealysis.ParameterExtraction", false},
        {"Other.CardSigProFeatExt.CardSigProFeatExtrwavealysis.ParameterExtraction", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcPath);
        const int iBefore = pHrv->refreshCount();
        tab.handleUpdateRequest(QString::fromLatin1(c.pcPath));
        EXPECT_EQ(pHrv->refreshCount() - iBefore, c.bReachesHrv ? 1 : 0);
    }
    // The histogram paths reach the histogram pages (their redraw with data
    // is their own test); they must not crash on an empty histogram.
    tab.handleUpdateRequest(QStringLiteral("CardSigPro.CardSigProFeatExt.CardSigProFeatExtrwavealysis.RWaveHistBPM"));
}

// Unticking the container's box pauses the whole container: the
// pre-processing sees no new frame; ticking it again resumes it.
TEST_F(CardioTreeTest, ContainerBoxPausesTheContainer)
{
    tTovixAlgCoreCardio* ps = make(kCardioAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardio tab(ps, nullptr, nullptr);
    TovixGuiCommonOverviewPushButton* b = overviewBlock(tab.overview(), "Cardiologic\nsignal\nprocessing");
    ASSERT_NE(b, nullptr);
    TovixGuiCommonOverviewCheckBox* pOn = overviewBoxRightOf(tab.overview(), b);
    ASSERT_NE(pOn, nullptr);
    EXPECT_EQ(pOn->flag(), &ps->psSigpro->bActive);
    EXPECT_TRUE(pOn->isChecked());
    long long llSample = 0;
    const tTovixAlgCoreCardioPrepro* p = ps->psSigpro->psPrepro;
    const auto inputSum = [&] {
        float fSum = 0.0f;
        for (int j = 0; j < kF; ++j)
            fSum += std::fabs(p->ppfIn[0][j]);
        return fSum;
    };
    pOn->click();
    EXPECT_EQ(ps->psSigpro->bActive, 0);
    // Frames holding a beat (the first lies at sample 400).
    for (int n = 0; n < 8; ++n)
    {
        runEcgFrame(ps, llSample, 300);
        EXPECT_EQ(inputSum(), 0.0f) << n;
    }
    pOn->click();
    EXPECT_EQ(ps->psSigpro->bActive, 1);
    float fSum = 0.0f;
    for (int n = 0; n < 8; ++n)
    {
        runEcgFrame(ps, llSample, 300);
        fSum += inputSum();
    }
    EXPECT_GT(fSum, 0.0f);
}

// The averaging page: bound controls write their fields, the type boxes
// their entries, Reset restarts the averaging at the next frame.
TEST_F(CardioTreeTest, AveragingPageAndReset)
{
    tTovixAlgCoreCardio* ps = make(cardioBeatsIni("CardSigProFeatExtMcgaveragingiNumRWavesToIgnore = 1\n"
                                                  "CardSigProFeatExtMcgaveragingpeAveragedTypeMeChOut3 = 2\n")
                                       .c_str());
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCardioAveraging* v = ps->psSigpro->psFeatureextraction->psAveraging;
    TabAlgoStructureTovixAveraging page(v, nullptr, nullptr);
    ASSERT_EQ(page.typeBoxes().size(), 12);
    EXPECT_EQ(page.typeBoxes()[3]->currentIndex(), 2);
    EXPECT_EQ(page.typeBoxes()[3]->itemText(1), QStringLiteral("AVE (rec.)"));
    page.typeBoxes()[5]->setCurrentIndex(1);
    EXPECT_EQ(v->peAveragedType[5], 1);
    ASSERT_EQ(page.spinBoxes().size(), 5);
    page.spinBoxes()[2]->setValue(1.25);
    EXPECT_FLOAT_EQ(v->fAverageBufferCopyRadiusInSec, 1.25f);
    // The radius of the time equalisation stays below half the R-wave distance.
    EXPECT_NEAR(page.spinBoxes()[4]->maximum(), 0.5 * v->fDesiredRWaveDistanceInSec - 0.01, 1e-6);
    page.timeEqualizedBox()->click();
    EXPECT_EQ(v->bTimeEqualizedActive, 0);

    long long llSample = 0;
    for (int n = 0; n < 250 && v->iNumAveraged < 2; ++n)
        runEcgFrame(ps, llSample, 800);
    ASSERT_GE(v->iNumAveraged, 2);
    page.resetButton()->click();
    EXPECT_EQ(v->bReset, 1);
    runEcgFrame(ps, llSample, 800);
    EXPECT_EQ(v->iNumAveraged, 0);
    EXPECT_EQ(v->bReset, 0);
}

// The detector pages: ranges, decimals and steps, the bound fields; a
// threshold typed above 100 is held at 100.
TEST_F(CardioTreeTest, DetectorPagesDriveTheirFields)
{
    tTovixAlgCoreCardio* ps = make(kCardioAllOn);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCardioRwavdet* d = ps->psSigpro->psFeatureextraction->psRwavdet;
    TabAlgoStructureTovixRwavdetThresh thresh(d->psThresh, nullptr, nullptr);
    ASSERT_EQ(thresh.spinBoxes().size(), 1);
    TovixGuiSpinBox* pThr = thresh.spinBoxes()[0];
    EXPECT_EQ(pThr->maximum(), 100.0);
    pThr->setValue(250.0);
    EXPECT_EQ(pThr->value(), 100.0);
    EXPECT_FLOAT_EQ(d->psThresh->fThreshold, 100.0f);

    TabAlgoStructureTovixRwavdetAdaptthresh adapt(d->psAdaptthresh, nullptr, nullptr);
    ASSERT_EQ(adapt.spinBoxes().size(), 7);
    const int aiDecimals[7] = {4, 6, 6, 6, 6, 4, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(adapt.spinBoxes()[i]->decimals(), aiDecimals[i]) << i;
    EXPECT_DOUBLE_EQ(adapt.spinBoxes()[1]->value(), 0.995);
    adapt.spinBoxes()[1]->stepBy(-1);
    EXPECT_NEAR(d->psAdaptthresh->fFallingAdaptiveThresholdIIRFilter_a1, 0.994999f, 2e-7);
    adapt.spinBoxes()[6]->setValue(0.3);
    EXPECT_FLOAT_EQ(d->psAdaptthresh->fMinDistBetweenRWavesInSec, 0.3f);
    adapt.peakBox()->click();
    EXPECT_EQ(d->psAdaptthresh->bPeakDetectionEnabled, 0);
    EXPECT_EQ(adapt.group()->title(), QStringLiteral("Adaptive threshold parameters"));
}

// The HRV page after 300 synthetic beats: the windows' texts, the numbers of
// a ticked window with the page's decimals in its colour, "-" in light gray
// for an unticked one; its curve attached only while ticked.
TEST_F(CardioTreeTest, HrvPageAfterSyntheticBeats)
{
    OverviewFontScope font;
    tTovixAlgCoreCardio* ps = make(cardioBeatsIni().c_str());
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardio tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixCardioParameterExtraction* pHrv =
        tab.sigproPage()->featureextractionPage()->analysisPage()->extractionPage();
    ASSERT_NE(pHrv, nullptr);
    ASSERT_EQ(pHrv->windowBoxes().size(), 8);
    EXPECT_EQ(pHrv->windowBoxes()[0]->text(), QStringLiteral("Last 250 pulses"));
    EXPECT_EQ(pHrv->windowBoxes()[7]->text(), QStringLiteral("Last 2000 pulses"));
    EXPECT_EQ(pHrv->groups().size(), 9);
    EXPECT_EQ(pHrv->groups()[1]->title(), QStringLiteral("SDNN in milliseconds"));
    EXPECT_EQ(pHrv->display(0, 1)->property("text").toString(), QStringLiteral("-"));

    // 300 beats with an RR modulated around 800 ms.
    long long llSample = 0;
    const tTovixAlgCoreCardioRwaveanalysis* r = ps->psSigpro->psFeatureextraction->psRwaveanalysis;
    int iBeats = 0;
    for (int n = 0; iBeats < 300 && n < 20000; ++n)
    {
        const int iRr = 800 + int(40.0 * std::sin(double(n) * 0.02));
        runEcgFrame(ps, llSample, iRr);
        iBeats += r->pbCounter[0] ? 1 : 0;
    }
    ASSERT_GE(iBeats, 300);

    tTovixAlgCoreCardioParameterExtraction* e = r->psParameterExtraction;
    pHrv->windowBoxes()[1]->setChecked(true);
    pHrv->windowBoxes()[0]->setChecked(true);
    pHrv->updateParameterExtraction();
    EXPECT_EQ(pHrv->bpmDisplay()->property("text").toString(), QString::number(double(e->pfCurentBPM[0]), 'f', 1));
    EXPECT_EQ(pHrv->display(0, 1)->property("text").toString(), QString::number(double(e->ppfSDNN[0][1]), 'f', 1));
    EXPECT_EQ(pHrv->display(1, 1)->property("text").toString(), QString::number(double(e->ppfpNN50[0][1]), 'f', 2));
    EXPECT_EQ(pHrv->display(5, 1)->property("text").toString(), QString::number(double(e->ppfLF[0][1]), 'f', 1));
    EXPECT_GT(e->ppfSDNN[0][1], 0.0f);
    EXPECT_EQ(pHrv->display(0, 1)->palette().color(QPalette::WindowText), pHrv->windowColour(1));
    EXPECT_EQ(pHrv->windowColour(1), QColor::fromHsl(1 * (300 / 8) + 120, 255, 127));
    // The last window's hue passes 360 degrees and wraps round.
    EXPECT_TRUE(pHrv->windowColour(7).isValid());
    EXPECT_EQ(pHrv->windowColour(7).hslHue(), (7 * 37 + 120) % 360);
    EXPECT_EQ(pHrv->curves()[1]->plot(), pHrv->plot());
    EXPECT_EQ(int(pHrv->curves()[1]->dataSize()), e->iFftLength);
    EXPECT_EQ(pHrv->display(0, 2)->property("text").toString(), QStringLiteral("-"));
    EXPECT_EQ(pHrv->display(0, 2)->palette().color(QPalette::WindowText), QColor(Qt::lightGray));
    EXPECT_EQ(pHrv->curves()[2]->plot(), nullptr);

    // The picture for review: the page with two windows ticked.
    pHrv->resize(1600, 900);
    pHrv->show();
    QApplication::processEvents();
    const QString file = reviewPicture(QStringLiteral("medsigpro_cardio_hrv_tab.png"));
    if (!file.isEmpty())
    {
        EXPECT_TRUE(pHrv->grab().save(file));
    }

    pHrv->windowBoxes()[1]->setChecked(false);
    pHrv->updateParameterExtraction();
    EXPECT_EQ(pHrv->display(0, 1)->property("text").toString(), QStringLiteral("-"));
    EXPECT_EQ(pHrv->display(7, 1)->property("text").toString(), QStringLiteral("-"));
    EXPECT_EQ(pHrv->curves()[1]->plot(), nullptr);
    pHrv->hide();
}

// Every page of the tree at 1100 and 1600 px without clipped, overlapping
// or squeezed controls; pictures for review.
TEST_F(CardioTreeTest, PagesShowNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    tTovixAlgCoreCardio* ps = make(kCardioAllOn);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCardioFeatureextraction* f = ps->psSigpro->psFeatureextraction;
    struct Page
    {
        const char* pcName;
        std::function<QWidget*()> make;
    };
    const Page pages[] = {
        {"cardio", [&] { return new TabAlgoStructureTovixCardio(ps, nullptr, nullptr); }},
        {"sigpro", [&] { return new TabAlgoStructureTovixCardioSigpro(ps->psSigpro, nullptr, nullptr); }},
        {"prepro", [&] { return new TabAlgoStructureTovixCardioSigPrepro(ps->psSigpro->psPrepro, nullptr, nullptr); }},
        {"featext", [&] { return new TabAlgoStructureCardioFeatureextraction(f, nullptr, nullptr); }},
        {"rwavdet", [&] { return new TabAlgoStructureTovixRwavdet(f->psRwavdet, nullptr, nullptr); }},
        {"rwavdet_thresh",
         [&] { return new TabAlgoStructureTovixRwavdetThresh(f->psRwavdet->psThresh, nullptr, nullptr); }},
        {"rwavdet_adaptthresh",
         [&] { return new TabAlgoStructureTovixRwavdetAdaptthresh(f->psRwavdet->psAdaptthresh, nullptr, nullptr); }},
        {"rwaveanalysis", [&] { return new TabAlgoStructureTovixRwaveanalysis(f->psRwaveanalysis, nullptr, nullptr); }},
        {"hrv",
         [&] {
             return new TabAlgoStructureTovixCardioParameterExtraction(f->psRwaveanalysis->psParameterExtraction,
                                                                       nullptr, nullptr);
         }},
        {"averaging", [&] { return new TabAlgoStructureTovixAveraging(f->psAveraging, nullptr, nullptr); }},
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
            const QString file = reviewPicture(QStringLiteral("medsigpro_cardio_%1_%2.png").arg(p.pcName).arg(iWidth));
            if (!file.isEmpty())
                pPage->grab().save(file);
        }
    }
}

// The report page mounted in the container: patient data typed into it
// while another thread runs the whole tree frame by frame; the report ends
// with the last record entered, whole.  (Run under ThreadSanitizer too.)
TEST_F(CardioTreeTest, MountedReportPageEditsWhileFramesRun)
{
    tTovixAlgCoreCardio* ps = make(cardioBeatsIni().c_str());
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardio tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixCardioSigRep* pReport = tab.sigproPage()->reportPage();
    ASSERT_NE(pReport, nullptr);
    tTovixAlgCoreCardioReport* psReport = ps->psSigpro->psReport;
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::thread processing([&] {
        long long llSample = 0;
        for (int n = 0; !bStop.load(); ++n)
        {
            // A new report (which takes the newest request) every 16 frames.
            if (n % 16 == 0)
                TovixAlgCoreCardioReportReset(psReport);
            runEcgFrame(ps, llSample, 800);
            iFrames.fetch_add(1);
        }
    });
    for (int k = 1; k <= 200; ++k)
    {
        pReport->nameEdit()->selectAll();
        QTest::keyClicks(pReport->nameEdit(), QStringLiteral("P%1").arg(k));
        pReport->ageBox()->setValue(k % 120);
        pReport->weightBox()->setValue(50.0 + 0.1 * k);
    }
    // Frames ran while the page was edited.
    while (iFrames.load() < 32)
        std::this_thread::yield();
    bStop.store(true);
    processing.join();
    TovixAlgCoreCardioReportReset(psReport);
    runFrames(ps, 1);
    EXPECT_STREQ(psReport->pcName, "P200");
    EXPECT_EQ(psReport->iAge, 200 % 120);
    EXPECT_FLOAT_EQ(psReport->fWeight, 70.0f);
    EXPECT_EQ(psReport->iHeight, 186);
}

// Controls of the tree driven while another thread runs the tree: the "On"
// boxes, the detector, averaging and type controls, Reset.  The frames go on
// and every field holds the last value the controls wrote.
TEST_F(CardioTreeTest, ControlsDrivenWhileFramesRun)
{
    tTovixAlgCoreCardio* ps = make(cardioBeatsIni().c_str());
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCardioFeatureextraction* f = ps->psSigpro->psFeatureextraction;
    TabAlgoStructureCardioFeatureextraction page(f, nullptr, nullptr);
    TabAlgoStructureTovixRwavdetAdaptthresh* pAdapt = page.rwavdetPage()->adaptthreshPage();
    TabAlgoStructureTovixAveraging* pAvg = page.averagingPage();
    ASSERT_NE(pAdapt, nullptr);
    ASSERT_NE(pAvg, nullptr);
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::thread processing([&] {
        long long llSample = 0;
        while (!bStop.load())
        {
            runEcgFrame(ps, llSample, 700);
            iFrames.fetch_add(1);
        }
    });
    for (int k = 0; k < 300; ++k)
    {
        for (TovixGuiCommonOverviewCheckBox* c : page.overview()->checkBoxes())
            if (c->flag() != nullptr)
                c->click();
        pAdapt->spinBoxes()[0]->setValue(0.5 + 0.001 * (k % 100));
        pAvg->typeBoxes()[k % 12]->setCurrentIndex(k % 3);
        pAvg->spinBoxes()[2]->setValue(0.1 + 0.001 * (k % 50));
        if (k % 50 == 0)
            pAvg->resetButton()->click();
    }
    while (iFrames.load() < 32)
        std::this_thread::yield();
    bStop.store(true);
    processing.join();
    // 300 clicks each: every box back where it started.
    for (TovixGuiCommonOverviewCheckBox* c : page.overview()->checkBoxes())
    {
        if (c->flag() != nullptr)
        {
            EXPECT_EQ(*c->flag(), 1);
        }
    }
    EXPECT_FLOAT_EQ(f->psRwavdet->psAdaptthresh->fSignalMaxToThresholdFactor, 0.599f);
    EXPECT_EQ(f->psAveraging->peAveragedType[299 % 12], 299 % 3);
}

// The HRV page and the RR histogram page draw while the frames run on their
// own thread (with a reset of the R-wave analysis between two beat trains,
// as the start of processing does): they read only the copies the frames
// publish and the figures stored one word at a time (the thread sanitizer
// reports any other read of what the frames write); once the frames stop,
// both pages show the last beat: the spectra, the bars and the rate equal
// the modules' own.
TEST_F(CardioTreeTest, HrvAndHistogramPagesDrawWhileFramesRun)
{
    // 400 beats of about 0.8 s span enough for a spectrum in the second window.
    tTovixAlgCoreCardio* ps = make(cardioBeatsIni("CardSigProFeatExtrwavealysisiLengthBuffer = 400\n"
                                                  "CardSigProFeatExtrwavealysisiNumIntervalsHist = 2\n")
                                       .c_str());
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardio tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixRwaveanalysis* pAnalysis = tab.sigproPage()->featureextractionPage()->analysisPage();
    ASSERT_NE(pAnalysis, nullptr);
    TabAlgoStructureTovixCardioParameterExtraction* pHrv = pAnalysis->extractionPage();
    TabAlgoStructureTovixCommonHistogram* pRr = pAnalysis->rrHistogramPage();
    ASSERT_TRUE(pHrv != nullptr && pRr != nullptr);
    ASSERT_EQ(pHrv->windowBoxes().size(), 2);
    ASSERT_EQ(pRr->windowBoxes().size(), 2);
    for (QCheckBox* pBox : pHrv->windowBoxes())
        pBox->setChecked(true);
    for (QCheckBox* pBox : pRr->windowBoxes())
        pBox->setChecked(true);
    tTovixAlgCoreCardioRwaveanalysis* r = ps->psSigpro->psFeatureextraction->psRwaveanalysis;

    std::atomic<bool> bFramesDone{false};
    std::thread frames([&] {
        long long llSample = 0;
        for (int iTrain : {150, 420})
        {
            int iBeats = 0;
            for (int n = 0; iBeats < iTrain && n < 40000; ++n)
            {
                // An RR modulated around 800 ms (a spectrum with power).
                runEcgFrame(ps, llSample, 800 + int(40.0 * std::sin(double(n) * 0.02)));
                iBeats += r->pbCounter[0] ? 1 : 0;
            }
            if (iTrain == 150)
                TovixAlgCoreCardioRwaveanalysisReset(r);
        }
        bFramesDone.store(true);
    });
    int iTicks = 0;
    while (!bFramesDone.load())
    {
        pRr->modeBox()->setCurrentIndex(iTicks % 2);
        pHrv->updateParameterExtraction();
        pRr->updateHistogram();
        ++iTicks;
    }
    frames.join();
    std::printf("HRV and histogram pages: %d ticks drawn while the frames ran\n", iTicks);

    pRr->modeBox()->setCurrentIndex(0);
    pHrv->updateParameterExtraction();
    pRr->updateHistogram();
    const tTovixAlgCoreCommonHistogram* psRR = r->psRrHistogram;
    const tTovixAlgCoreCardioParameterExtraction* e = r->psParameterExtraction;
    ASSERT_EQ(psRR->piNumValues[0], 400);
    EXPECT_EQ(pHrv->bpmDisplay()->property("text").toString(), QString::number(double(e->pfCurentBPM[0]), 'f', 1));
    for (int k = 0; k < 2; k++)
    {
        SCOPED_TRACE(k);
        const QwtSeriesData<QwtIntervalSample>* pBars = pRr->histograms()[k]->data();
        ASSERT_EQ(int(pBars->size()), psRR->iNumBins);
        double dCounts = 0.0;
        for (int b = 0; b < psRR->iNumBins; b++)
        {
            ASSERT_EQ(pBars->sample(size_t(b)).value, double(psRR->ppfHist[0][k][b])) << b;
            dCounts += pBars->sample(size_t(b)).value;
        }
        EXPECT_EQ(dCounts, 200.0 * (k + 1));
        const QwtSeriesData<QPointF>* pSpectrum = pHrv->curves()[k]->data();
        ASSERT_EQ(int(pSpectrum->size()), e->iFftLength);
        double dPower = 0.0;
        for (int i = 0; i < e->iFftLength; i++)
        {
            ASSERT_EQ(pSpectrum->sample(size_t(i)).x(), e->pdPSDFreq[i]) << i;
            ASSERT_EQ(pSpectrum->sample(size_t(i)).y(), e->pppdPSD[0][k][i]) << i;
            dPower += e->pppdPSD[0][k][i];
        }
        // Only the 400 beats of the second window span a spectrum.
        EXPECT_EQ(dPower > 0.0, k == 1) << dPower;
        EXPECT_EQ(pHrv->display(0, k)->property("text").toString(), QString::number(double(e->ppfSDNN[0][k]), 'f', 1));
    }
}

namespace
{

// One frame of the beat train of the fixture (R waves of height 1, sigma
// 8 ms, iBeatSamples apart) on medical row 0 and scaled copies on the others,
// run through the top; the outputs the frame produces are appended to pOut
// byte for byte: the medical output rows, the R-wave markers, the averaged
// buffers, the number of averaged beats and the current RR duration and rate
// of channel 0.
class RecordedEcgRun
{
public:
    RecordedEcgRun(int iMic, int iMed, int iLsp, int iOut, int F)
        : m_mic(iMic, std::vector<T_FLOAT>(F)), m_med(iMed, std::vector<T_FLOAT>(F)),
          m_lsp(iLsp, std::vector<T_FLOAT>(F)), m_out(iOut, std::vector<T_FLOAT>(F))
    {
        for (auto& r : m_mic)
            m_pMic.push_back(r.data());
        for (auto& r : m_med)
            m_pMed.push_back(r.data());
        for (auto& r : m_lsp)
            m_pLsp.push_back(r.data());
        for (auto& r : m_out)
            m_pOut.push_back(r.data());
    }

    void frame(tTovixAlgCoreCardio* ps, int iBeatSamples, std::vector<unsigned char>* pOut)
    {
        const int F = int(m_med[0].size());
        if (m_llSample == 0)
        {
            m_llLastBeat = -1000000;
            m_llNextBeat = iBeatSamples / 2;
        }
        for (int j = 0; j < F; ++j, ++m_llSample)
        {
            if (m_llSample >= m_llNextBeat)
            {
                m_llLastBeat = m_llNextBeat;
                m_llNextBeat += iBeatSamples;
            }
            const double tLast = double(m_llSample - m_llLastBeat) / 8.0;
            const double tNext = double(m_llNextBeat - m_llSample) / 8.0;
            const float v = float(std::exp(-0.5 * tLast * tLast) + std::exp(-0.5 * tNext * tNext));
            for (size_t r = 0; r < m_med.size(); ++r)
                m_med[r][size_t(j)] = r == 0 ? v : 0.1f * v * float(r % 5);
        }
        TovixAlgCoreCardioProcess(ps, m_pMic.data(), m_pMed.data(), m_pLsp.data(), m_pOut.data());
        for (const auto& r : m_out)
            append(pOut, r.data(), r.size() * sizeof(T_FLOAT));
        const tTovixAlgCoreCardioFeatureextraction* f = ps->psSigpro->psFeatureextraction;
        for (int c = 0; c < f->iNumEcgChannels; ++c)
            append(pOut, f->ppfEcgrwavdetRWaveOut[c], size_t(f->iFrameshift) * sizeof(T_FLOAT));
        for (int c = 0; c < f->iNumMeChannels; ++c)
            append(pOut, f->ppfAveragedBuffer[c], size_t(f->iAveragedBufferLength) * sizeof(T_FLOAT));
        append(pOut, &f->psAveraging->iNumAveraged, sizeof(T_INT));
        append(pOut, &f->psRwaveanalysis->piCurrentRRDurationInSample[0], sizeof(T_INT));
        append(pOut, &f->psRwaveanalysis->pfCurrentBPM[0], sizeof(T_FLOAT));
    }

private:
    static void append(std::vector<unsigned char>* pOut, const void* p, size_t n)
    {
        const unsigned char* pc = static_cast<const unsigned char*>(p);
        pOut->insert(pOut->end(), pc, pc + n);
    }

    std::vector<std::vector<T_FLOAT>> m_mic, m_med, m_lsp, m_out;
    std::vector<T_FLOAT*> m_pMic, m_pMed, m_pLsp, m_pOut;
    long long m_llSample = 0, m_llLastBeat = 0, m_llNextBeat = 0;
};

// A change made on the feature extraction's tab before a frame.
struct TabChange
{
    enum Kind
    {
        OnBox,        // click the iIndex-th bound "On" box of the block diagram
        Factor,       // the adaptive detector's threshold factor to dValue
        Type,         // averaging type iIndex to the value dValue
        Radius,       // the averaging's copy radius to dValue s
        Ignore,       // the R waves to ignore to dValue
        Reset,        // the averaging's Reset
        AvgSpin,      // the averaging's iIndex-th number box to dValue
        TimeEqBox,    // click the time-equalisation box
        Detector,     // the adaptive detector's iIndex-th number box to dValue
    } eKind;
    int iFrame;
    int iIndex;
    double dValue;
};

const TabChange kTabChanges[] = {
    {TabChange::Factor, 20, 0, 0.55},  {TabChange::Type, 40, 0, 1},      {TabChange::Type, 40, 5, 2},
    {TabChange::Reset, 60, 0, 0},      {TabChange::OnBox, 70, 2, 0},     {TabChange::OnBox, 75, 2, 0},
    {TabChange::Ignore, 90, 0, 1},     {TabChange::OnBox, 110, 0, 0},    {TabChange::OnBox, 111, 0, 0},
    {TabChange::Type, 130, 3, 2},      {TabChange::Factor, 130, 0, 0.7}, {TabChange::Radius, 250, 0, 0.12},
    {TabChange::Reset, 150, 0, 0},     {TabChange::OnBox, 160, 3, 0},    {TabChange::OnBox, 190, 3, 0},
    {TabChange::Radius, 300, 0, 0.2},  {TabChange::Type, 200, 11, 1},    {TabChange::Type, 230, 7, 2},
    {TabChange::Factor, 260, 0, 0.6},  {TabChange::Reset, 280, 0, 0},    {TabChange::OnBox, 320, 1, 0},
    {TabChange::AvgSpin, 100, 0, 1.5}, {TabChange::AvgSpin, 140, 3, 0.05}, {TabChange::AvgSpin, 170, 4, 0.05},
    {TabChange::TimeEqBox, 210, 0, 0}, {TabChange::TimeEqBox, 240, 0, 0},  {TabChange::AvgSpin, 290, 4, 0.1},
    {TabChange::Detector, 50, 1, 0.99}, {TabChange::Detector, 80, 2, 0.01}, {TabChange::Detector, 120, 3, 0.95},
    {TabChange::Detector, 180, 4, 0.05}, {TabChange::Detector, 220, 5, 0.3}, {TabChange::Detector, 270, 6, 0.25},
};
const int kTabChangeFrames = 360;

std::vector<TovixGuiCommonOverviewCheckBox*> boundOnBoxes(const TabAlgoStructureCardioFeatureextraction& page)
{
    std::vector<TovixGuiCommonOverviewCheckBox*> boxes;
    for (TovixGuiCommonOverviewCheckBox* c : page.overview()->checkBoxes())
        if (c->flag() != nullptr)
            boxes.push_back(c);
    return boxes;
}

// Makes the changes of frame iFrame on the page, as a user would.
void makeTabChanges(TabAlgoStructureCardioFeatureextraction& page, int iFrame)
{
    const std::vector<TovixGuiCommonOverviewCheckBox*> boxes = boundOnBoxes(page);
    TabAlgoStructureTovixRwavdetAdaptthresh* pAdapt = page.rwavdetPage()->adaptthreshPage();
    TabAlgoStructureTovixAveraging* pAvg = page.averagingPage();
    for (const TabChange& c : kTabChanges)
    {
        if (c.iFrame != iFrame)
            continue;
        switch (c.eKind)
        {
        case TabChange::OnBox:
            boxes[size_t(c.iIndex)]->click();
            break;
        case TabChange::Factor:
            pAdapt->spinBoxes()[0]->setValue(c.dValue);
            break;
        case TabChange::Type:
            pAvg->typeBoxes()[c.iIndex]->setCurrentIndex(int(c.dValue));
            break;
        case TabChange::Radius:
            pAvg->spinBoxes()[2]->setValue(c.dValue);
            break;
        case TabChange::Ignore:
            pAvg->spinBoxes()[1]->setValue(c.dValue);
            break;
        case TabChange::Reset:
            pAvg->resetButton()->click();
            break;
        case TabChange::AvgSpin:
            pAvg->spinBoxes()[c.iIndex]->setValue(c.dValue);
            break;
        case TabChange::Detector:
            pAdapt->spinBoxes()[c.iIndex]->setValue(c.dValue);
            break;
        case TabChange::TimeEqBox:
            pAvg->timeEqualizedBox()->click();
            break;
        }
    }
}

// Writes of the values the controls already show, and refreshes of what
// they show from the fields, as the tab does all the time.
void restoreAndRefresh(TabAlgoStructureCardioFeatureextraction& page)
{
    for (TovixGuiCommonOverviewCheckBox* c : boundOnBoxes(page))
    {
        c->valueChanged2(c->isChecked());
        c->updateValue();
    }
    for (TovixGuiSpinBox* p : page.rwavdetPage()->adaptthreshPage()->spinBoxes())
    {
        p->valueChanged2(p->value());
        p->updateValue();
    }
    for (TovixGuiSpinBox* p : page.averagingPage()->spinBoxes())
    {
        p->valueChanged2(p->value());
        p->updateValue();
    }
    for (TabAlgoStructureTovixAveragingComboBox* p : page.averagingPage()->typeBoxes())
        p->handleType(p->currentIndex());
}

}  // namespace

// The tab's changes reach the processing thread at the frame they are made
// for: the top runs frames on its own thread, stopping before each change
// frame until the GUI thread has made the change, otherwise both run freely
// (the GUI thread re-storing and refreshing every bound value all the time);
// a second tree of the same configuration then runs the same changes at the
// same frames in one thread.  The outputs of every frame (medical output rows,
// R-wave markers, averaged buffers, number averaged, RR duration and rate)
// must be equal bit for bit.
TEST_F(CardioTreeTest, ChangesFromTheTabMatchASequentialRunAtTheSameFrames)
{
    tTovixAlgCoreCardio* psLive = make(cardioBeatsIni().c_str());
    tTovixAlgCoreCardio* psReference = make(cardioBeatsIni().c_str());
    ASSERT_NE(psLive, nullptr);
    ASSERT_NE(psReference, nullptr);
    TabAlgoStructureCardioFeatureextraction livePage(psLive->psSigpro->psFeatureextraction, nullptr, nullptr);
    TabAlgoStructureCardioFeatureextraction referencePage(psReference->psSigpro->psFeatureextraction, nullptr,
                                                          nullptr);
    for (TabAlgoStructureCardioFeatureextraction* p : {&livePage, &referencePage})
    {
        ASSERT_NE(p->rwavdetPage(), nullptr);
        ASSERT_NE(p->rwavdetPage()->adaptthreshPage(), nullptr);
        ASSERT_NE(p->averagingPage(), nullptr);
        ASSERT_GE(boundOnBoxes(*p).size(), 4u);
        ASSERT_EQ(p->averagingPage()->typeBoxes().size(), 12);
        ASSERT_NE(p->averagingPage()->timeEqualizedBox(), nullptr);
        ASSERT_EQ(p->rwavdetPage()->adaptthreshPage()->spinBoxes().size(), 7);
        ASSERT_EQ(p->averagingPage()->spinBoxes().size(), 5);
        p->show();
    }

    // The converters add tiny noise from the process-wide generator: both
    // runs start from the same state (the GUI thread draws nothing).
    const uint32_t uRandomState = TovixPalGetRandomUniformState();
    std::vector<unsigned char> live, reference;
    std::atomic<int> iWaitingAt{-1};
    std::atomic<int> iAcknowledged{-1};
    std::atomic<bool> bDone{false};
    std::thread processing([&] {
        RecordedEcgRun run(kMic, kMedIn, kLsp, kMedOut, kF);
        for (int f = 0; f < kTabChangeFrames; ++f)
        {
            for (const TabChange& c : kTabChanges)
            {
                if (c.iFrame == f)
                {
                    iWaitingAt.store(f);
                    while (iAcknowledged.load() != f)
                        std::this_thread::yield();
                    break;
                }
            }
            run.frame(psLive, 700, &live);
        }
        bDone.store(true);
    });
    int iLastAcknowledged = -1;
    while (!bDone.load())
    {
        const int iAt = iWaitingAt.load();
        if (iAt != iLastAcknowledged && iAt >= 0)
        {
            makeTabChanges(livePage, iAt);
            iLastAcknowledged = iAt;
            iAcknowledged.store(iAt);
            continue;
        }
        restoreAndRefresh(livePage);
    }
    processing.join();

    TovixPalSetRandomUniformState(uRandomState);
    {
        RecordedEcgRun run(kMic, kMedIn, kLsp, kMedOut, kF);
        for (int f = 0; f < kTabChangeFrames; ++f)
        {
            makeTabChanges(referencePage, f);
            run.frame(psReference, 700, &reference);
        }
    }

    // The changes took: the fields of both trees alike and as set.
    const tTovixAlgCoreCardioFeatureextraction* fl = psLive->psSigpro->psFeatureextraction;
    const tTovixAlgCoreCardioFeatureextraction* fr = psReference->psSigpro->psFeatureextraction;
    const std::vector<TovixGuiCommonOverviewCheckBox*> liveBoxes = boundOnBoxes(livePage);
    const std::vector<TovixGuiCommonOverviewCheckBox*> referenceBoxes = boundOnBoxes(referencePage);
    ASSERT_EQ(liveBoxes.size(), referenceBoxes.size());
    for (size_t i = 0; i < liveBoxes.size(); ++i)
    {
        EXPECT_EQ(*liveBoxes[i]->flag(), *referenceBoxes[i]->flag()) << i;
        EXPECT_EQ(*liveBoxes[i]->flag(), i == 1 ? 0 : 1) << i;
    }
    EXPECT_FLOAT_EQ(fl->psRwavdet->psAdaptthresh->fSignalMaxToThresholdFactor, 0.6f);
    EXPECT_EQ(fl->psRwavdet->psAdaptthresh->fSignalMaxToThresholdFactor,
              fr->psRwavdet->psAdaptthresh->fSignalMaxToThresholdFactor);
    EXPECT_FLOAT_EQ(fl->psAveraging->fAverageBufferCopyRadiusInSec, 0.2f);
    EXPECT_EQ(fl->psAveraging->iNumRWavesToIgnore, 1);
    // The other number boxes and the time-equalisation box (clicked twice).
    EXPECT_EQ(fl->psAveraging->fDelayBufferSizeInSec, fr->psAveraging->fDelayBufferSizeInSec);
    EXPECT_EQ(fl->psAveraging->fPreDelayPowerShortBufferSizeInSec, fr->psAveraging->fPreDelayPowerShortBufferSizeInSec);
    EXPECT_EQ(fl->psAveraging->fTimeEqualizedBufferCopyRadiusInSec,
              fr->psAveraging->fTimeEqualizedBufferCopyRadiusInSec);
    EXPECT_EQ(fl->psAveraging->bTimeEqualizedActive, fr->psAveraging->bTimeEqualizedActive);
    EXPECT_FLOAT_EQ(fl->psRwavdet->psAdaptthresh->fDelayInSec, 0.3f);
    EXPECT_FLOAT_EQ(fl->psRwavdet->psAdaptthresh->fMinDistBetweenRWavesInSec, 0.25f);
    EXPECT_EQ(fl->psRwavdet->psAdaptthresh->fRisingAdaptiveThresholdIIRFilter_b0,
              fr->psRwavdet->psAdaptthresh->fRisingAdaptiveThresholdIIRFilter_b0);
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(fl->psAveraging->peAveragedType[m], fr->psAveraging->peAveragedType[m]) << m;
    EXPECT_EQ(fl->psAveraging->peAveragedType[5], 2);
    EXPECT_EQ(fl->psAveraging->peAveragedType[11], 1);
    // The run is not trivial: beats were averaged since the last Reset.
    EXPECT_GT(fr->psAveraging->iNumAveraged, 0);

    ASSERT_EQ(live.size(), reference.size());
    const size_t iPerFrame = live.size() / size_t(kTabChangeFrames);
    int iFirstDiffering = -1;
    int iDifferingFrames = 0;
    for (int f = 0; f < kTabChangeFrames; ++f)
    {
        if (std::memcmp(live.data() + size_t(f) * iPerFrame, reference.data() + size_t(f) * iPerFrame, iPerFrame) !=
            0)
        {
            if (iFirstDiffering < 0)
                iFirstDiffering = f;
            ++iDifferingFrames;
        }
    }
    EXPECT_EQ(iDifferingFrames, 0) << "first differing frame " << iFirstDiffering;
}

}  // namespace gui_medsigpro_cardio_tabs_test
