// The ME signal processing chain's parameter object and tab over a chain
// made by the real init from a temporary "medsigpro_mesigpro.ini": the
// whole file for "all on" against the golden file (which is also a seed of
// the medical INI fuzz target), read back by the chain's init with every
// switch and count restored and written again identically; the main
// buffers at the internal rate; the refresh routing; the "Main" diagram's
// connector list against a golden list, with the sample-rate conversion in
// the pre-processings' places; the pages without layout faults.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "app/widgets/bound_controls.h"
#include "gui/common/gain_delay.h"
#include "gui/medsigpro/mesigpro_prepro_tab.h"
#include "gui/medsigpro/mesigpro_sigana_tab.h"
#include "gui/medsigpro/mesigpro_sigana_tdana_tab.h"
#include "gui/medsigpro/mesigpro_sigana_algstruct.h"
#include "gui/medsigpro/mesigpro_sigana_tdana_algstruct.h"
#include "gui/medsigpro/mesigpro_sysana_tab.h"
#include "core/runtime/memman.h"
#include <QLabel>
#include <QDoubleSpinBox>
#include "gui/medsigpro/mesigpro_algstruct.h"
#include "gui/medsigpro/mesigpro_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_top_test {

using tMeChain = tTovixAlgCoreMedsigproMesigpro;

const int kTopF = 32;
const float kTopFs = 8000.0f;

// Every sub-module on, two ME channels, one supplementary and one
// modulation input, two modulation outputs.
const char kAllOnIni[] =
    "bMesigproActive = true\n"
    "iNumMe = 2\niNumModIn = 1\niNumSppIn = 1\niNumModOut = 2\niFftOrder = 512\niDownSampleFactor = 2\n"
    "bMEPreproEnabled = true\nbSppPreproEnabled = true\nbSignalgeneratorEnabled = true\nbSigproEnabled = true\n"
    "bPostprocessingEnabled = true\nbSRCEnabled = true\nbSystemAnalysisEnabled = true\n"
    "bSignalAnalysisEnabled = true\nbControlEnabled = true\nbInputspecEnabled = true\n"
    "SiggeniNumChannelsWaveread = 2\nSiggeniNumChannelsSinegen = 2\nSiggeniNumChannelsDcgen = 2\n"
    "SiggeniNumChannelsChirpgen = 2\n"
    "InputspeciFftOrder = 2048\nInputspecfFrequencyAna = 40\n"
    "PreprobGainAndDelayEnabled = true\nSppPreprobGainAndDelayEnabled = true\n"
    "SysanaiNumScenarios = 2\nSysanappcFileNameCh0 = \" a b.wav \"\nSysanapfScenarioTimeSc0 = 0.5\n"
    "SysanapfScenarioTimeSc1 = 0.25\nSysanappiModesSc0Ch0 = SINE\nSysanappfFrequencyStartSc0Ch0 = 40\n";

class MesigproTopTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tMeChain* ps : m_made)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
        m_made.clear();
        CoreRootTest::TearDown();
    }

    tMeChain* make(const std::string& ini)
    {
        QFile::remove(QString::fromStdString(m_folder + "medsigpro_mesigpro.ini"));
        writeConfigFile("medsigpro_mesigpro.ini", ini);
        tMeChain* ps = TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, kTopF, kTopFs, 2, 1, 1, 2);
        if (ps != nullptr)
            m_made.push_back(ps);
        return ps;
    }

    static std::string text(tMeChain* ps)
    {
        TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Root"), nullptr, true, nullptr);
        std::string s;
        {
            TovixAlgstructMedsigproMesigpro object(ps, pRoot);
            s = object.iniText(QDateTime(QDate(2026, 12, 17), QTime(4, 30))).toStdString();
        }
        delete pRoot;
        return s;
    }

private:
    std::vector<tMeChain*> m_made;
};

// The diagram's connectors after the page's layout, one per line:
// orientation, kind, both ends.
std::string connectorList(const TabAlgoStructureCommonOverviewGui* o)
{
    std::string out;
    char pc[96];
    for (const TovixGuiCommonOverviewConnector* c : o->connectors())
    {
        std::snprintf(pc, sizeof pc, "%d %d %g %g %g %g\n", c->orientation(), c->kind(), c->x1(), c->y1(), c->x2(),
                      c->y2());
        out += pc;
    }
    return out;
}

// The golden "all on" file: also a seed of the medical INI fuzz target.
std::string goldenAllOn()
{
    QFile file(QStringLiteral(TOVIX_SOURCE_DIR "/fuzz/corpus/medsigpro_ini/mesigpro_all_on.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return std::string("missing golden file");
    return file.readAll().toStdString();
}

// The file for "all on" equals the golden file; read by the chain's init it
// restores every switch and count, and written again it is identical.  A
// wave file name with blanks around it survives; one with '%' is refused
// and leaves the stored name and the file as they were.
TEST_F(MesigproTopTest, AllOnFileEqualsTheGoldenFileAndRoundTrips)
{
    tMeChain* ps = make(kAllOnIni);
    ASSERT_NE(ps, nullptr);
    const std::string written = text(ps);
    EXPECT_EQ(written, goldenAllOn());

    tMeChain* pr = make(written);
    ASSERT_NE(pr, nullptr);
    const auto switches = [](const tMeChain* p) {
        return std::vector<int>{p->bActive,
                                p->bMEPreproEnabled,
                                p->bSppPreproEnabled,
                                p->bSignalgeneratorEnabled,
                                p->bSigproEnabled,
                                p->bPostprocessingEnabled,
                                p->bSRCEnabled,
                                p->bSystemAnalysisEnabled,
                                p->bSignalAnalysisEnabled,
                                p->bControlEnabled,
                                p->bInputspecEnabled,
                                p->iNumMe,
                                p->iNumModIn,
                                p->iNumSppIn,
                                p->iNumModOut,
                                p->iFftOrder,
                                p->iDownSampleFactor};
    };
    EXPECT_EQ(switches(pr), switches(ps));
    EXPECT_EQ(switches(pr), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 512, 2}));
    ASSERT_NE(pr->psSysana, nullptr);
    EXPECT_STREQ(pr->psSysana->ppcFileName[0], " a b.wav ");
    EXPECT_EQ(text(pr), written);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaSetFileName(pr->psSysana, 0, " a%b.wav "), -1);
    EXPECT_STREQ(pr->psSysana->ppcFileName[0], " a b.wav ");
    EXPECT_EQ(text(pr), written);
}

// With every switch off the file ends after the "Submodules" section and
// its empty line, and the tab has only "Main".
TEST_F(MesigproTopTest, EverySwitchOffEndsAfterTheSubmodules)
{
    tMeChain* ps = make("bMesigproActive = false\niNumMe = 2\niNumModIn = 1\niNumSppIn = 1\niNumModOut = 2\n"
                        "iFftOrder = 512\n");
    ASSERT_NE(ps, nullptr);
    const std::string t = text(ps);
    const std::string tail = "bInputspecEnabled         = false\r\n\r\n";
    ASSERT_GE(t.size(), tail.size());
    EXPECT_EQ(t.substr(t.size() - tail.size()), tail);
    EXPECT_NE(t.find("\r\nbMesigproActive = false\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\niDownSampleFactor = 2\r\n"), std::string::npos);
    TabAlgoStructureTovixMedsigproMesigpro tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()), QStringList{QStringLiteral("Main")});
    // Every block but none opens a page; no box is bound.
    for (const TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
        EXPECT_FALSE(b->isEnabled()) << b->qWideText.toStdString();
    for (const TovixGuiCommonOverviewCheckBox* c : tab.overview()->checkBoxes())
        EXPECT_FALSE(c->isEnabled());
}

// The four main buffers at the internal rate and frame length (the
// conversion halves both), in the scenario "Signals" in the Part's order.
TEST_F(MesigproTopTest, MainBuffersRegisteredAtTheInternalRate)
{
    tMeChain* ps = make(kAllOnIni);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->fSampleRateLow, kTopFs / 2);
    EXPECT_EQ(ps->iFrameshiftLow, kTopF / 2);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Root"), nullptr, true, nullptr);
    {
        TovixAlgstructMedsigproMesigpro object(ps, pRoot);
        struct Case
        {
            const char* pcName;
            int iRows;
        };
        for (const Case& c : {Case{"ppfMePreprocessed", 2}, Case{"ppfMeSigproOut", 2}, Case{"ppfMePostproOut", 2},
                              Case{"ppfSppPreprocessed", 1}})
        {
            const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(ps->psMemManagement, c.pcName);
            ASSERT_NE(e, nullptr) << c.pcName;
            EXPECT_EQ(e->fSampleRate, kTopFs / 2) << c.pcName;
            EXPECT_EQ(e->iFrameShift, kTopF / 2) << c.pcName;
            ASSERT_EQ(e->iNumDims, 2) << c.pcName;
            EXPECT_EQ(e->piDims[0], c.iRows) << c.pcName;
            EXPECT_EQ(e->piDims[1], kTopF / 2) << c.pcName;
        }
        ASSERT_NE(object.signalsScenario(), nullptr);
        EXPECT_EQ(object.signalsScenario()->getPlotSetting(), 1);
        const QStringList expected = {"Preprocessed ME signal", "Postprocessing out", "Signal enhancement out",
                                      "Preprocessed Spp signal"};
        QStringList names;
        for (int i = 0; i < object.signalsScenario()->getNumSignals(); ++i)
            names << object.signalsScenario()->getSignalDescription(i);
        EXPECT_EQ(names, expected);
        ASSERT_NE(object.sigana(), nullptr);
        ASSERT_NE(object.sigana()->tdana(), nullptr);
        // In the chain, the time-domain analysis finds the post-processed signal.
        ASSERT_NE(object.sigana()->tdana()->scenario(0), nullptr);
        EXPECT_EQ(object.sigana()->tdana()->scenario(0)->getNumSignals(), 4);
    }
    delete pRoot;
}

// Refresh paths: "Sysana", "Sigana" and "Prepro" reach their pages,
// "SppPrepro", "Inputspec" and unknown sections are dropped; "Siggen" and
// "Control" are passed on.
TEST_F(MesigproTopTest, RefreshPathsReachTheirPages)
{
    tMeChain* ps = make(kAllOnIni);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigpro tab(ps, nullptr, nullptr);
    ASSERT_TRUE(tab.sysanaPage() != nullptr && tab.siganaPage() != nullptr && tab.mePreproPage() != nullptr &&
                tab.sppPreproPage() != nullptr && tab.siggenPage() != nullptr && tab.controlPage() != nullptr);
    ASSERT_TRUE(tab.mePreproPage()->equalizationPage() != nullptr && tab.sppPreproPage()->equalizationPage() != nullptr);
    ASSERT_NE(tab.siganaPage()->tdanaPage(), nullptr);
    const QString meGd = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMePrepro->psGainAndDelay->psMemManagement));
    const QString sppGd =
        QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psSppPrepro->psGainAndDelay->psMemManagement));
    // The values the pages show once refreshed.
    ps->psMePrepro->psGainAndDelay->psGain->pfGains[0] = 10.0f;
    ps->psSppPrepro->psGainAndDelay->psGain->pfGains[0] = 10.0f;
    ps->psSysana->iActScenario = 1;
    ps->psSigana->psTdana->pfDelay[0] = 0.25f;
    const auto shown = [&]() {
        return std::vector<std::string>{
            tab.sysanaPage()->scenarioLabel()->text().toStdString(),
            tab.siganaPage()->tdanaPage()->delayLabels()[0]->text().toStdString(),
            QString::number(tab.mePreproPage()->equalizationPage()->channelWidgets()[0]->gainBox()->value()).toStdString(),
            QString::number(tab.sppPreproPage()->equalizationPage()->channelWidgets()[0]->gainBox()->value()).toStdString()};
    };
    const std::vector<std::string> before = shown();
    ASSERT_EQ(before, (std::vector<std::string>{"Scenario: 0 / 2", "0 s", "0", "0"}));
    struct Case
    {
        QString path;
        int iChanged;  // index into shown(), -1: nothing changes
    };
    const Case cases[] = {
        {QStringLiteral("SppPrepro.") + sppGd, -1},
        {QStringLiteral("Inputspec"), -1},
        {QStringLiteral("Siggen.Singen"), -1},
        {QStringLiteral("Control"), -1},
        {QStringLiteral("Unknown.Sysana"), -1},
        {QStringLiteral("Sysana"), 0},
        {QStringLiteral("Sigana.SiganaTdAnalysis"), 1},
        {QStringLiteral("Prepro.") + meGd, 2},
    };
    // The medical signal enhancement's tab calls the slot by its signature.
    EXPECT_GE(tab.metaObject()->indexOfMethod("handleUpdateRequest(QString)"), 0);
    std::vector<std::string> expected = before;
    const std::vector<std::string> after = {"Scenario: 2 / 2", "0.25 s", "20", "20"};
    for (const Case& c : cases)
    {
        tab.handleUpdateRequest(c.path);
        if (c.iChanged >= 0)
            expected[size_t(c.iChanged)] = after[size_t(c.iChanged)];
        EXPECT_EQ(shown(), expected) << c.path.toStdString();
    }
}

// The Part's lines of the "Main" diagram, as added: orientation, kind, ends.
struct MainLine
{
    int iOrientation, iKind;
    double x1, y1, x2, y2;
};
const MainLine kMainLines[] = {
    {0, 8, -1, 0.5, -0.35, 0.5},    {1, 8, -0.35, 6.7, -0.35, 0.3}, {0, 6, -0.35, 6.7, 4, 6.7},
    {0, 6, -0.35, 0.3, 0, 0.3},     {0, 6, -0.35, 4.3, 0, 4.3},     {0, 8, -1, 2.5, -0.3, 2.5},
    {1, 8, -0.3, 2.5, -0.3, 2.3},   {0, 6, -0.3, 2.3, 0, 2.3},      {0, 8, -1, 4.5, -0.25, 4.5},
    {1, 8, -0.25, 4.5, -0.25, 0.5}, {0, 6, -0.25, 0.5, 0, 0.5},     {0, 6, -0.25, 2.5, 0, 2.5},
    {0, 6, 1, 0.5, 2, 0.5},         {0, 6, 1, 2.5, 2, 2.5},         {1, 8, 1.5, 0.5, 1.5, 4.5},
    {0, 6, 1.5, 4.5, 4, 4.5},       {0, 6, 3.5, 2.5, 4, 2.5},       {1, 8, 3.5, 4.5, 3.5, 6.5},
    {0, 6, 3.5, 6.5, 4, 6.5},       {1, 8, 1.6, 2.5, 1.6, 4},       {0, 8, 1.6, 4, 3.5, 4},
    {1, 8, 3.5, 4, 3.5, 2.7},       {0, 6, 3.5, 2.7, 4, 2.7},       {0, 6, 3, 0.5, 4, 0.5},
    {0, 6, 5, 0.5, 6, 0.5},         {1, 8, 5.5, 0.5, 5.5, 1.5},     {0, 8, 5.5, 1.5, 3.5, 1.5},
    {1, 8, 3.5, 1.5, 3.5, 2.5},     {0, 6, 5, 4.5, 6, 4.5},         {0, 8, 5, 6.5, 5.5, 6.5},
    {1, 0, 5.5, 6.5, 5.5, 4.5},     {0, 6, 7, 0.5, 8, 0.5},         {0, 6, 7, 4.5, 8, 4.5},
    {1, 8, 7.3, 4.5, 7.3, 7.5},     {0, 8, 7.3, 7.5, -0.2, 7.5},    {1, 8, -0.2, 7.5, -0.2, 0.7},
    {0, 6, -0.2, 0.7, 0, 0.7},      {0, 6, -0.2, 2.7, 0, 2.7},
};

// The connector list the page holds after its layout (verticals cut where
// lines meet them, ends ordered), pinned.
const char kMainConnectors[] =
    "1 8 -0.35 4.5 -0.35 6.7\n1 8 -0.3 2.3 -0.3 2.5\n1 8 -0.25 4.3 -0.25 4.5\n1 8 1.5 2.5 1.5 4.5\n"
    "1 8 3.5 4.5 3.5 6.5\n1 8 1.6 2.5 1.6 4\n1 8 3.5 2.7 3.5 4\n1 8 5.5 0.5 5.5 1.5\n1 8 3.5 1.5 3.5 2.5\n"
    "1 0 5.5 4.5 5.5 6.5\n1 8 7.3 4.5 7.3 7.5\n1 8 -0.2 6.7 -0.2 7.5\n1 8 -0.35 0.3 -0.35 2.5\n"
    "1 8 -0.35 2.5 -0.35 4.5\n1 8 -0.25 2.3 -0.25 4.3\n1 8 1.5 0.5 1.5 2.5\n1 8 -0.2 4.3 -0.2 6.7\n"
    "1 8 -0.25 0.5 -0.25 2.3\n1 8 -0.2 2.5 -0.2 4.3\n1 8 -0.2 0.7 -0.2 2.3\n1 8 -0.2 2.3 -0.2 2.5\n"
    "0 8 -1 0.5 -0.35 0.5\n0 6 -0.35 6.7 4 6.7\n0 6 -0.35 0.3 0 0.3\n0 6 -0.35 4.3 0 4.3\n0 8 -1 2.5 -0.3 2.5\n"
    "0 6 -0.3 2.3 0 2.3\n0 8 -1 4.5 -0.25 4.5\n0 6 -0.25 0.5 0 0.5\n0 6 -0.25 2.5 0 2.5\n0 6 1 0.5 2 0.5\n"
    "0 6 1 2.5 2 2.5\n0 6 1.5 4.5 4 4.5\n0 6 3.5 2.5 4 2.5\n0 6 3.5 6.5 4 6.5\n0 8 1.6 4 3.5 4\n"
    "0 6 3.5 2.7 4 2.7\n0 6 3 0.5 4 0.5\n0 6 5 0.5 6 0.5\n0 8 3.5 1.5 5.5 1.5\n0 6 5.5 4.5 6 4.5\n"
    "0 8 5 6.5 5.5 6.5\n0 6 7 0.5 8 0.5\n0 6 7 4.5 8 4.5\n0 8 -0.2 7.5 7.3 7.5\n0 6 -0.2 0.7 0 0.7\n"
    "0 6 -0.2 2.7 0 2.7\n0 6 5 4.5 5.5 4.5\n";

// The "Main" diagram: its connector list equals the golden list, and the
// pieces of each of the Part's 38 lines cover it exactly with its kind;
// the blocks by the switches, with "SRC" in a pre-processing's place when
// the conversion is on and that pre-processing off; a picture of "Main".
TEST_F(MesigproTopTest, MainDiagramConnectorsAndConverterSubstitution)
{
    OverviewFontScope font;
    tMeChain* ps = make(kAllOnIni);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixMedsigproMesigpro tab(ps, nullptr, nullptr);
        EXPECT_EQ(connectorList(tab.overview()), kMainConnectors);
        for (const MainLine& l : kMainLines)
        {
            const bool bV = l.iOrientation == 1;
            const double lo = bV ? std::min(l.y1, l.y2) : std::min(l.x1, l.x2);
            const double hi = bV ? std::max(l.y1, l.y2) : std::max(l.x1, l.x2);
            double dCovered = 0.0;
            for (const TovixGuiCommonOverviewConnector* c : tab.overview()->connectors())
            {
                if (c->orientation() != l.iOrientation)
                    continue;
                const bool bOnLine = bV ? (c->x1() == l.x1 && c->x2() == l.x1) : (c->y1() == l.y1 && c->y2() == l.y1);
                const double a = bV ? c->y1() : c->x1(), b = bV ? c->y2() : c->x2();
                if (bOnLine && a >= lo - 1e-9 && b <= hi + 1e-9)
                    dCovered += b - a;
            }
            EXPECT_NEAR(dCovered, hi - lo, 1e-9) << l.x1 << " " << l.y1 << " " << l.x2 << " " << l.y2;
        }
        EXPECT_EQ(overviewTitles(tab.tabs()),
                  (QStringList{"Main", "Input spectrum analyzer", "Preprocessing (ME)", "Preprocessing (Spp.)",
                               "Sample rate conversion", "Signal enhancement", "Signalgenerator", "Postprocessing",
                               "System analysis", "Control", "Signal analysis"}));
        EXPECT_EQ(tab.overview()->pushButtons().size(), 10u);
        TovixGuiCommonOverviewPushButton* pMe = overviewBlock(tab.overview(), QStringLiteral("ME\npreproc."));
        ASSERT_NE(pMe, nullptr);
        EXPECT_EQ(pMe->yo1, 1);
        pMe->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.page(QStringLiteral("Preprocessing (ME)")));
        TovixGuiCommonOverviewCheckBox* pBox = overviewBoxRightOf(tab.overview(), pMe);
        ASSERT_NE(pBox, nullptr);
        pBox->click();
        EXPECT_EQ(ps->psMePrepro->bActive, 0);
        tab.tabs()->setCurrentIndex(0);
        for (int iWidth : {1200, 1500})
        {
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << iWidth << faults.join("\n").toStdString();
            const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_main_%1.png").arg(iWidth));
            if (!file.isEmpty())
                tab.grab().save(file);
        }
    }
    // The conversion on, both pre-processings off: "SRC" at (0, 0) and
    // (0, 2) without boxes, both opening the conversion's page.
    std::string srcIni = kAllOnIni;
    for (const char* pcKey : {"bMEPreproEnabled = true", "bSppPreproEnabled = true"})
    {
        const size_t at = srcIni.find(pcKey);
        ASSERT_NE(at, std::string::npos);
        srcIni.replace(at + std::strlen(pcKey) - 4, 4, "false");
    }
    tMeChain* pSrc = make(srcIni);
    ASSERT_NE(pSrc, nullptr);
    TabAlgoStructureTovixMedsigproMesigpro tab(pSrc, nullptr, nullptr);
    TovixGuiCommonOverviewPushButton* pFirst = overviewBlock(tab.overview(), QStringLiteral("SRC"), 0);
    TovixGuiCommonOverviewPushButton* pSecond = overviewBlock(tab.overview(), QStringLiteral("SRC"), 1);
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
    EXPECT_EQ(std::make_pair(pFirst->x1, pFirst->y1), std::make_pair(0.0, 0.0));
    EXPECT_EQ(std::make_pair(pSecond->x1, pSecond->y1), std::make_pair(0.0, 2.0));
    EXPECT_EQ(pSecond->yo1, 1);
    for (TovixGuiCommonOverviewPushButton* b : {pFirst, pSecond})
    {
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(overviewBoxRightOf(tab.overview(), b), nullptr);
        tab.tabs()->setCurrentIndex(0);
        b->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.page(QStringLiteral("Sample rate conversion")));
    }
    EXPECT_EQ(overviewBlock(tab.overview(), QStringLiteral("ME\npreproc.")), nullptr);
    tab.tabs()->setCurrentIndex(0);
    const QStringList faults = layoutFaultsAt(&tab, 1500, 800);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

}  // namespace gui_medsigpro_mesigpro_top_test
