// The smaller ambience pages and their sections: "Signal splitting" and
// "Video Player" read back through the INI reader into fresh modules (a
// video name with blanks and ';' kept, one the file cannot keep replaced
// with a warning) and written again identically; the video states; the
// virtual-source overview's narrow mode, its gain slot and boxes; the pre-,
// post-processing, splitting and scenario pages; all pages at two widths
// without layout faults, saved for review.
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/ambsim/ambsim.h"
#include "core/ambsim/prepostproc.h"
#include "core/ambsim/sigsplit.h"
#include "core/ambsim/vidplay.h"
#include "core/ambsim/vsources.h"
#include "core/runtime/message.h"
#include "gui/ambsim/small_algstruct.h"
#include "gui/ambsim/small_pages.h"
#include "gui/common/filterbank.h"
#include "gui/common/wavreader.h"
#include "ini/ini_text.h"
#include "ambsim_gui_fixture.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "test_support_gui.h"

namespace gui_ambsim_small_pages_test {

namespace
{

// Creates the smaller ambience modules on their own, without the whole simulation around them, and
// checks their written sections and their pages. The helpers split(), video() and vsources()
// create a module and keep it in a list; the pre- and post-processing modules are put into single
// pointers by the one test that needs them. freeModules() returns them all and expects success
// from every call. Section tests change fields, write, load the text into a second module and
// write again; page tests change a field or click a control and then look at the other side. Pages
// hold on to the module they are given, so a field that decides which tabs exist has to be set
// before the page is built.
class SmallPagesGui : public AmbsimGui
{
protected:
    void freeModules() override
    {
        for (auto* ps : splits)
            EXPECT_EQ(TovixAlgCoreAmbsimSigsplitFree(ps), 0);
        for (auto* ps : videos)
            EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(ps), 0);
        for (auto* ps : sources)
            EXPECT_EQ(TovixAlgCoreAmbsimVsourcesFree(ps), 0);
        // Null in every test but the one for the processing pages, hence the checks.
        if (psPre != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreAmbsimPreprocFree(psPre), 0);
        }
        if (psPost != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreAmbsimPostprocFree(psPost), 0);
        }
    }
    // Gives null after a non-fatal failure, like the other two helpers, so callers assert on the
    // result first.
    tTovixAlgCoreAmbsimSigsplit* split(const QString& text)
    {
        auto* ps = TovixAlgCoreAmbsimSigsplitInit(psRoot, nullptr, load(text), "Sigsplit", "Signal splitting",
                                                  "Ambsim", 64, 44100.0f, 256, 4, 1);
        EXPECT_NE(ps, nullptr);
        if (ps != nullptr)
            splits.push_back(ps);
        return ps;
    }
    // The file name is an argument of its own and is not taken from the INI text here. The 3 and
    // 17 passed after it are the numbers the page test finds in its labels.
    tTovixAlgCoreAmbsimVidplay* video(const QString& text, const char* pcFile)
    {
        auto* ps = TovixAlgCoreAmbsimVidplayInit(psRoot, nullptr, load(text), nullptr, "Vidplay", "Video player",
                                                 "Ambsim", 64, 44100.0f, pcFile, 3, 17);
        EXPECT_NE(ps, nullptr);
        if (ps != nullptr)
            videos.push_back(ps);
        return ps;
    }
    // Takes no INI text: these modules start with the values the module sets itself.
    tTovixAlgCoreAmbsimVsources* vsources()
    {
        auto* ps = TovixAlgCoreAmbsimVsourcesInit(psRoot, nullptr, 64, 44100.0f, 256, 2);
        EXPECT_NE(ps, nullptr);
        if (ps != nullptr)
            sources.push_back(ps);
        return ps;
    }
    std::vector<tTovixAlgCoreAmbsimSigsplit*> splits;
    std::vector<tTovixAlgCoreAmbsimVidplay*> videos;
    std::vector<tTovixAlgCoreAmbsimVsources*> sources;
    tTovixAlgCoreAmbsimPreproc* psPre = nullptr;
    tTovixAlgCoreAmbsimPostproc* psPost = nullptr;
};

}  // namespace

TEST_F(SmallPagesGui, SplittingSectionReadsBackAndIsWrittenAgainAlike)
{
    // An empty text leaves every parameter at its default, which the expected section below spells
    // out.
    tTovixAlgCoreAmbsimSigsplit* ps = split(QString());
    ASSERT_NE(ps, nullptr);
    const QString defaults = TovixAlgstructAmbsimSigsplit(ps).writeIniSection(QString(), QStringLiteral("Ambsim"));
    const QString I = QStringLiteral("   "), P = I + QStringLiteral("Ambsim Sigsplit ");
    // Ends just before the first cut-off line. The cut-off defaults are not fixed here; only the
    // presence of the lower key with its padding is checked after it.
    const QString expected = iniSectionHeader(QString(), QStringLiteral("Signal splitting")) + I +
                             "% --- Module activation\r\n" + P + "bActive = true\r\n\r\n" + I +
                             "% --- Enable signal splitting submodules\r\n\r\n" + I +
                             "% --- Hardware specifications\r\n" + I +
                             "% --- fSubMinFreq < fLspMinFreq < fSubMaxFreq < fLspMaxFreq\r\n" + P +
                             "fSubMinFreq                   = 80\r\n" + P + "fSubMaxFreq                   = 120\r\n" +
                             P + "fLspMinFreq                   = 100\r\n" + P +
                             "fLspMaxFreq                   = 22050\r\n\r\n" + I + "% --- Filter specifications\r\n" +
                             I + "% --- fSubMinFreq < fLspMinFreq < fFiltCutOffLspFreq < fFiltCutOffSubFreq < fSubMaxFreq\r\n";
    EXPECT_TRUE(defaults.startsWith(expected)) << defaults.toStdString();
    EXPECT_TRUE(defaults.contains(P + "fFiltCutOffLspFreq            = ")) << defaults.toStdString();

    ps->bActive = 0;
    // The new values keep the order the section's own notes ask for: 45.12 < 99.88 < 110.25 <
    // 140.125 < 151 < 18000.5. Some need more than six digits, so rounding in the writer would
    // show in the exact comparisons below.
    ps->fSubMinFreq = 45.123456f;
    ps->fSubMaxFreq = 151.0f;
    ps->fLspMinFreq = 99.87654f;
    ps->fLspMaxFreq = 18000.5f;
    ps->fFiltCutOffLspFreq = 110.25f;
    ps->fFiltCutOffSubFreq = 140.125f;
    const QString text = TovixAlgstructAmbsimSigsplit(ps).writeIniSection(QString(), QStringLiteral("Ambsim"));
    tTovixAlgCoreAmbsimSigsplit* psBack = split(text);
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->bActive, 0);
    EXPECT_EQ(psBack->fSubMinFreq, ps->fSubMinFreq);
    EXPECT_EQ(psBack->fSubMaxFreq, ps->fSubMaxFreq);
    EXPECT_EQ(psBack->fLspMinFreq, ps->fLspMinFreq);
    EXPECT_EQ(psBack->fLspMaxFreq, ps->fLspMaxFreq);
    EXPECT_EQ(psBack->fFiltCutOffLspFreq, ps->fFiltCutOffLspFreq);
    EXPECT_EQ(psBack->fFiltCutOffSubFreq, ps->fFiltCutOffSubFreq);
    // Writing the second module again must give the same text, which also covers lines without a
    // field check above.
    EXPECT_EQ(TovixAlgstructAmbsimSigsplit(psBack).writeIniSection(QString(), QStringLiteral("Ambsim")), text);
}

TEST_F(SmallPagesGui, VideoSectionQuotesTheFileNameAndReadsBack)
{
    struct Case
    {
        const char* pcName;
        const char* pcBack;  // what the file keeps
        bool bWarned;
    };
    // An empty name, one with a blank and ';' that quoting protects, and one the file cannot hold.
    // In the last, '%', '"', CR and LF each become '_', so the line break leaves two in a row:
    // "a_b_c__d.mp4".
    const Case cases[] = {
        {"", "", false},
        {"films/scene one; take 2.mp4", "films/scene one; take 2.mp4", false},
        {"a%b\"c\r\nd.mp4", "a_b_c__d.mp4", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreAmbsimVidplay* ps = video(QStringLiteral("AmbsimVidplaybActive = false\r\n"), c.pcName);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 0);
        // Created before the section is written, since the warning comes from the writing, and
        // anew for each case, so a warning from one case is not counted in the next.
        MessageCapture messages;
        const QString text = TovixAlgstructAmbsimVidPlay(ps).writeIniSection(QStringLiteral("   "),
                                                                             QStringLiteral("Ambsim"));
        const QString I = QStringLiteral("      ");
        const QString expected = iniSectionHeader(QStringLiteral("   "), QStringLiteral("Video Player")) + I +
                                 "% --- Module activation\r\n" + I + "Ambsim Vidplay bActive = false\r\n\r\n" + I +
                                 "% --- VidPlay Parameters\r\n" + I + "Ambsim Vidplay pcFileName = \"" +
                                 QString::fromUtf8(c.pcBack) + "\"\r\n\r\n";
        EXPECT_EQ(text, expected);
        // Names that can be kept must give no warning, so both outcomes are checked.
        EXPECT_EQ(messages.contains("cannot keep", TOVIX_MESSAGE_WARNING), c.bWarned) << messages.dump();
        // The reader gives back the name as written; a fresh module takes it.
        const tTovixAlgCoreConfig* psList = load(text);
        char acName[TOVIX_VIDPLAY_NAME_SIZE] = {0};
        // Reads the name straight from the loaded list. The helper gets the name as an argument,
        // so psBack alone would not prove that the file carries it.
        ASSERT_EQ(TovixAlgCoreConfigGetString("AmbsimVidplay", "pcFileName", acName, psList), 0);
        EXPECT_STREQ(acName, c.pcBack);
        tTovixAlgCoreAmbsimVidplay* psBack = video(text, acName);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bActive, 0);
        // Compared with the same expected text: a name already replaced is written again
        // unchanged.
        EXPECT_EQ(TovixAlgstructAmbsimVidPlay(psBack).writeIniSection(QStringLiteral("   "), QStringLiteral("Ambsim")),
                  expected);
    }
}

TEST_F(SmallPagesGui, VideoPageShowsTheStateWords)
{
    tTovixAlgCoreAmbsimVidplay* ps = video(QString(), "clip.mp4");
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimVidPlay page(ps, nullptr, nullptr);
    // Label 0 is the file name, 1 the state word, 2 and 3 the two numbers video() passes when it
    // creates the module.
    EXPECT_EQ(page.valueLabel(0)->text(), QStringLiteral("clip.mp4"));
    EXPECT_EQ(page.valueLabel(2)->text(), QStringLiteral("3"));
    EXPECT_EQ(page.valueLabel(3)->text(), QStringLiteral("17"));
    // Besides the named states this takes 3, a gap in the numbering, and 9 and -1, just outside it
    // on both sides; all three must read "Undefined".
    const std::pair<int, const char*> states[] = {{0, "OpenFile"}, {1, "Ready"},   {2, "Start"},  {3, "Undefined"},
                                                  {4, "Running"},  {5, "Stop"},    {6, "Hide"},   {7, "Waiting"},
                                                  {8, "Error"},    {9, "Undefined"}, {-1, "Undefined"}};
    for (const auto& s : states)
    {
        // The state is set behind the page's back, so the page has to be asked for an update
        // before its label is read.
        ps->iVideoPlayerState = s.first;
        page.handleUpdateRequest(QStringLiteral("Vidplay"));
        EXPECT_EQ(page.valueLabel(1)->text(), QString::fromLatin1(s.second)) << s.first;
    }
}

TEST_F(SmallPagesGui, VirtualSourceOverviewTogglesNarrowModeOnceAcrossTwelveHundredPixels)
{
    tTovixAlgCoreAmbsimVsources* ps = vsources();
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimVsources page(ps, nullptr, nullptr);
    ASSERT_EQ(page.tabs()->count(), 3);
    EXPECT_EQ(page.tabs()->tabText(1), QStringLiteral("Virtual sources"));
    EXPECT_EQ(page.tabs()->tabText(2), QStringLiteral("Analysis filterbank"));
    // The overview alone, shown, resized across the threshold in small
    // steps: one change each way, the blocks narrower below it.
    TabAlgstructAmbsimVsourcesOverview overview(ps, nullptr, nullptr);
    overview.resize(1100, 400);
    overview.show();
    EXPECT_TRUE(overview.isNarrow());
    // Resizing and showing may already have counted changes, so the checks below use the
    // difference from this value and not a fixed number.
    const int iStart = overview.narrowModeChanges();
    // Taken while narrow, for comparison with the same button after widening.
    const int iNarrowWidth = overview.button(0)->width();
    // Eleven widths from 1100 to 1300. Only the step that crosses the threshold may count as a
    // change; a switch that flickered, or one counted on every resize, would give more than one.
    for (int w = 1100; w <= 1300; w += 20)
        overview.resize(w, 400);
    EXPECT_FALSE(overview.isNarrow());
    EXPECT_EQ(overview.narrowModeChanges(), iStart + 1);
    EXPECT_GT(overview.button(0)->width(), iNarrowWidth);
    // Back over the same widths: one more change, so two since the start.
    for (int w = 1300; w >= 1100; w -= 20)
        overview.resize(w, 400);
    EXPECT_TRUE(overview.isNarrow());
    EXPECT_EQ(overview.narrowModeChanges(), iStart + 2);
    overview.hide();

    // From here on the overview inside the tabbed page is used, since its buttons have to open
    // that page's tabs.
    TabAlgstructAmbsimVsourcesOverview* o = page.overview();
    o->button(0)->click();
    EXPECT_EQ(page.tabs()->currentWidget(), page.wavreaderPage());
    o->button(1)->click();
    EXPECT_EQ(page.tabs()->currentWidget(), page.filterbankPage());
    // The boxes switch the parts.
    o->onBox(0)->click();
    // One click turns the part off, so the box must have started checked and must write to the
    // module at once.
    EXPECT_EQ(ps->psWavreader->bActive, 0);
    o->onBox(1)->click();
    EXPECT_EQ(ps->psFilterbank->bActive, 0);
    // -6 dB: about 0.501.
    QMetaObject::invokeMethod(o, "selectGlobalGain", Q_ARG(double, -6.0));
    // The gain is an amplitude factor: 10^(-6/20) = 0.501187. Taken as a power it would be
    // 10^(-6/10) = 0.251. The slot is called by name, so renaming it breaks this check at run time
    // and not when compiling.
    EXPECT_NEAR(ps->psWavreader->fGlobalGain, 0.501187f, 1e-6f);
}

// The overview places its blocks and "On" boxes by hand: in the main
// window's style (bold texts) and in larger fonts, on both sides of the
// narrow-mode width, none of them is smaller than its minimum size and the
// texts stay whole.
TEST_F(SmallPagesGui, VirtualSourceOverviewKeepsItsBlocksAndBoxesWholeInTheMainWindowStyle)
{
    tTovixAlgCoreAmbsimVsources* ps = vsources();
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimVsourcesOverview overview(ps, nullptr, nullptr);
    overview.setStyleSheet(QString::fromLatin1(ambsimMainWindowStyle()));
    // Taken once, after the style is set and before the loop, so each factor applies to the same
    // base size and the factors do not multiply up.
    const QFont base = overview.font();
    for (const qreal dScale : {1.0, 1.25})
    {
        QFont font = base;
        font.setPointSizeF(base.pointSizeF() * dScale);
        overview.setFont(font);
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(dScale).arg(iWidth).toStdString());
            const QStringList faults = layoutFaultsAt(&overview, iWidth, 400);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            // Button and box have different types; the casts give the list one common pointer
            // type, without which its type could not be deduced.
            for (int i = 0; i < 2; ++i)
                for (const QWidget* w : {static_cast<const QWidget*>(overview.button(i)),
                                         static_cast<const QWidget*>(overview.onBox(i))})
                {
                    // The minimum size hint follows the font and the text, so it grows with the
                    // 1.25 factor, and sizes set by hand must grow with it.
                    const QSize need = w->minimumSizeHint();
                    EXPECT_GE(w->width(), need.width()) << i;
                    EXPECT_GE(w->height(), need.height()) << i;
                }
            overview.grab().save(
                reviewPicture(QStringLiteral("ambsim_vsources_overview_styled_%1_%2.png").arg(dScale).arg(iWidth)));
        }
    }
    overview.hide();
}

TEST_F(SmallPagesGui, WithoutTheReaderTheVirtualSourcesHaveNoReaderPage)
{
    tTovixAlgCoreAmbsimVsources* ps = vsources();
    ASSERT_NE(ps, nullptr);
    // Switched off after the module was created but before the page is built, because the page
    // decides on its tabs while it is constructed.
    ps->bWavreaderEnabled = 0;
    TabAlgstructAmbsimVsources page(ps, nullptr, nullptr);
    // One less than the three tabs with the reader on.
    ASSERT_EQ(page.tabs()->count(), 2);
    EXPECT_EQ(page.wavreaderPage(), nullptr);
    EXPECT_FALSE(page.overview()->button(0)->isEnabled());
    EXPECT_FALSE(page.overview()->onBox(0)->isEnabled());
    EXPECT_FALSE(page.overview()->onBox(0)->isChecked());
    EXPECT_TRUE(page.overview()->button(1)->isEnabled());
    // click() on a disabled button does nothing in Qt, so the first tab must stay in front.
    page.overview()->button(0)->click();
    EXPECT_EQ(page.tabs()->currentIndex(), 0);
}

TEST_F(SmallPagesGui, ProcessingSplittingAndScenarioPages)
{
    // Stored in the fixture's members at once, so freeModules() still finds them when an assertion
    // below ends the test early.
    psPre = TovixAlgCoreAmbsimPreprocInit(psRoot, nullptr, 64, 44100.0f, 256, 2);
    psPost = TovixAlgCoreAmbsimPostprocInit(psRoot, nullptr, 64, 44100.0f, 256, 2);
    ASSERT_NE(psPre, nullptr);
    ASSERT_NE(psPost, nullptr);
    tTovixAlgCoreAmbsimSigsplit* psSplit = split(QString());
    ASSERT_NE(psSplit, nullptr);
    TabAlgstructAmbsimPreproc pre(psPre, nullptr, nullptr);
    TabAlgstructAmbsimPostproc post(psPost, nullptr, nullptr);
    TabAlgstructAmbsimSigsplit sigsplit(psSplit, nullptr, nullptr);
    ASSERT_EQ(pre.tabs()->count(), 1);
    EXPECT_EQ(pre.tabs()->tabText(0), QStringLiteral("Analysis Filterbank"));
    ASSERT_EQ(post.tabs()->count(), 1);
    EXPECT_EQ(post.tabs()->tabText(0), QStringLiteral("Synthesis Filterbank"));
    ASSERT_EQ(sigsplit.tabs()->count(), 1);
    EXPECT_EQ(sigsplit.tabs()->tabText(0), QStringLiteral("Main"));
    // Only a page built after this sees the switch; pre keeps its tab.
    psPre->bFilterbankEnabled = 0;
    TabAlgstructAmbsimPreproc preOff(psPre, nullptr, nullptr);
    EXPECT_EQ(preOff.tabs()->count(), 0);
    // Put back because pre shows the same module and is still laid out and drawn at the end of the
    // test.
    psPre->bFilterbankEnabled = 1;

    // Built by hand on the stack, with everything but the first name zero. The scenario pages get
    // a pointer to sTop, so both objects have to live as long as the pages.
    tTovixAlgCoreAmbsimScenario asScen[2] = {};
    std::snprintf(asScen[0].pcName, sizeof(asScen[0].pcName), "%s", "Street; rush hour");
    tTovixAlgCoreAmbsim sTop = {};
    sTop.iNumScenarios = 2;
    sTop.psScen = asScen;
    struct Case
    {
        int iIndex;
        const char* pcName;
    };
    // Index 0 has a name. Index 1 exists but its name is empty, and 5 lies beyond the two
    // scenarios; both must fall back to "scenario_" and the index, and for 5 the array must not be
    // read.
    const Case cases[] = {{0, "Street; rush hour"}, {1, "scenario_1"}, {5, "scenario_5"}};
    for (const Case& c : cases)
    {
        TabAlgstructAmbsimScenesScenario scenario(&sTop, c.iIndex, nullptr, nullptr);
        EXPECT_EQ(scenario.nameLabel()->text(), QString::fromUtf8(c.pcName));
        EXPECT_EQ(scenario.nameLabel()->toolTip(), QStringLiteral("To change the scenario name please use the ambsim.ini."));
        EXPECT_EQ(scenario.notes()->toPlainText(), QStringLiteral("descr"));
    }

    tTovixAlgCoreAmbsimVidplay* psVid = video(QString(), "clip.mp4");
    tTovixAlgCoreAmbsimVsources* psSrc = vsources();
    ASSERT_NE(psVid, nullptr);
    ASSERT_NE(psSrc, nullptr);
    TabAlgstructAmbsimVidPlay vid(psVid, nullptr, nullptr);
    TabAlgstructAmbsimVsources src(psSrc, nullptr, nullptr);
    TabAlgstructAmbsimScenesScenario scenario(&sTop, 0, nullptr, nullptr);
    struct Page
    {
        QWidget* pPage;
        const char* pcName;
        bool bOverview;
    };
    // Holds the addresses of the local pages above, which stay alive until the test ends. Only the
    // splitting page, whose single tab is its "Main" overview, goes through the overview check.
    const Page pages[] = {{&pre, "preproc", false},  {&post, "postproc", false}, {&sigsplit, "sigsplit", true},
                          {&vid, "vidplay", false},  {&src, "vsources", false},  {&scenario, "scenario", false}};
    for (int iWidth : {1100, 1600})
        for (const Page& p : pages)
        {
            SCOPED_TRACE(std::string(p.pcName) + " " + std::to_string(iWidth));
            const QStringList faults =
                p.bOverview ? overviewFaultsAt(p.pPage, iWidth, 700) : layoutFaultsAt(p.pPage, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            // Page name and width make up the file name, as in "ambsim_vidplay_1100.png", so the
            // twelve pictures do not overwrite each other.
            p.pPage->grab().save(reviewPicture(QStringLiteral("ambsim_%1_%2.png").arg(p.pcName).arg(iWidth)));
        }
}

}  // namespace gui_ambsim_small_pages_test
