// Signal generation's parameter objects and pages: the "Signal generation",
// "Noise generation" and "Subband Gain Control" sections read back through
// the INI reader into a fresh module with every field equal and written
// again identically; the sub-pages and blocks that follow the switches, a
// refresh reaching the page; the subband gain's spectra in their scales;
// the pages at two widths, saved for review.
#include "app/widgets/overview_page.h"
#include "core/ambsim/siggen.h"
#include "core/runtime/sal.h"
#include "gui/ambsim/siggen_algstruct.h"
#include "gui/ambsim/siggen_tab.h"
#include "gui/common/sigsel.h"
#include "ini/ini_text.h"
#include "ambsim_gui_fixture.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

namespace gui_ambsim_siggen_test {

namespace
{

// Small INI texts are turned into signal generation modules, which are then checked from outside
// through the parameter object that writes their section and the tab that edits them. The
// fixture's make() loads a text, creates the module and keeps the pointer, and freeModules() gives
// the kept modules back, so a test never frees one itself. Objects and pages work directly on the
// module's struct, which is why the tests set a field and look at the text, or click a box and
// look at the field. The round trip and the page test run over every on/off pair in kCases, while
// the spectra and layout tests need both parts on.
typedef tTovixAlgCoreAmbsimSiggen tSiggen;

// The two switches a test sets through the INI text. Signal selection has no member here because
// the tests expect it to follow bNoise.
struct Enables
{
    bool bNoise, bGain;
};

QString flag(bool b)
{
    return QString::fromLatin1(b ? "true" : "false");
}

// Builds the text make() loads. Here the keys have no blanks, while the written section has
// "Ambsim Siggen bNoisegenEnabled"; the round trip relies on the reader taking both forms as the
// same key. {true, false} gives "AmbsimSiggenbNoisegenEnabled = true" and
// "AmbsimSiggenbSubgainEnabled = false".
QString enableKeys(const Enables& e)
{
    return QStringLiteral("AmbsimSiggenbNoisegenEnabled = %1\r\nAmbsimSiggenbSubgainEnabled = %2\r\n")
        .arg(flag(e.bNoise), flag(e.bGain));
}

const Enables kCases[] = {{true, true}, {true, false}, {false, true}, {false, false}};

class SiggenGui : public AmbsimGui
{
protected:
    void freeModules() override
    {
        for (tSiggen* ps : modules)
            EXPECT_EQ(TovixAlgCoreAmbsimSiggenFree(ps), 0);
        // Emptied after freeing, so another call cannot free the same modules twice.
        modules.clear();
    }
    // Returns null after a non-fatal failure when the module cannot be created, so each caller has
    // to stop with ASSERT_NE before using the pointer.
    tSiggen* make(const QString& text)
    {
        tSiggen* ps = TovixAlgCoreAmbsimSiggenInit(psRoot, nullptr, load(text), "Siggen",
                                                   "Signal analysis and generation", "Ambsim", 64, 44100.0f, 256, 3, 2);
        EXPECT_NE(ps, nullptr);
        // A null pointer is never stored, so freeModules() has only real modules to free.
        if (ps != nullptr)
            modules.push_back(ps);
        return ps;
    }
    std::vector<tSiggen*> modules;
};

}  // namespace

TEST_F(SiggenGui, SectionsReadBackIntoAFreshModuleAndAreWrittenAgainAlike)
{
    for (const Enables& e : kCases)
    {
        SCOPED_TRACE(enableKeys(e).toStdString());
        tSiggen* ps = make(enableKeys(e));
        ASSERT_NE(ps, nullptr);
        // The INI text has no activation key. Changing the struct after loading shows that the
        // section is written from the current fields and not from the text the module came from.
        ps->bActive = 0;
        if (ps->psNoisegen != nullptr)
            ps->psNoisegen->bActive = 0;
        if (tTovixAlgCoreAmbsimSiggenSubgain* q = ps->psSubgain)
        {
            q->bActive = 0;
            q->bRefTimeSmoothEnabled = 1;
            // Six digits would give 0.123457, which is another float, and the exact comparison
            // after reading back would fail.
            q->fSmoothingBetaTime = 0.123456789f;  // needs more than six digits
            q->iTimeSmoothingOrder = 1;
            q->iTimeSmoothingLinOrLog = 1;
            q->bRefFreqSmoothEnabled = 1;
            // Lower and upper differ, so a mix-up of the two keys would show.
            q->fSmoothingBetaFreqLower = 0.25f;
            q->fSmoothingBetaFreqUpper = 0.75f;
        }
        TovixPlotterCategory root(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
        const QString text = TovixAlgstructAmbsimSiggen(ps, &root).writeIniSection(QString(), QStringLiteral("Ambsim"));
        // The start of the section is compared literally, with key spelling, blanks and line ends.
        // Names are padded to the longest one, hence the two blanks after bSubgainEnabled. The
        // last switch is expected to equal the noise switch.
        const QString head = iniSectionHeader(QString(), QStringLiteral("Signal generation")) +
                             "   % --- Module activation\r\n   Ambsim Siggen bActive = false\r\n\r\n"
                             "   % --- Enable signal generation submodules\r\n"
                             "   Ambsim Siggen bNoisegenEnabled = " +
                             flag(e.bNoise) + "\r\n   Ambsim Siggen bSubgainEnabled  = " + flag(e.bGain) +
                             "\r\n   Ambsim Siggen bSinalselEnabled = " + flag(e.bNoise) + "\r\n\r\n\r\n";
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        // indexOf() gives -1 for a missing heading, so "found" is tested as >= 0.
        const int iNoise = text.indexOf("% Noise generation\r\n"), iGain = text.indexOf("% Subband Gain Control\r\n");
        EXPECT_EQ(iNoise >= 0, e.bNoise);
        EXPECT_EQ(iGain >= 0, e.bGain);
        // The order is only checked with both sections present; a -1 for a missing one would make
        // the comparison meaningless.
        if (e.bNoise && e.bGain)
        {
            EXPECT_LT(iNoise, iGain);
        }
        EXPECT_EQ(text.contains("      Ambsim Siggen Noisegen bActive = false\r\n"), e.bNoise);
        // iNumCluster is not set by this test, so the 1 is the value the module got when it was
        // created.
        EXPECT_EQ(text.contains("      Ambsim Siggen Subgain iNumCluster = 1\r\n"), e.bGain) << text.toStdString();

        tSiggen* psBack = make(text);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bActive, 0);
        EXPECT_EQ(psBack->bNoisegenEnabled, ps->bNoisegenEnabled);
        EXPECT_EQ(psBack->bSubgainEnabled, ps->bSubgainEnabled);
        EXPECT_EQ(psBack->bSignalselEnabled, ps->bSignalselEnabled);
        // These two must stop the test on a mismatch: below, psBack's parts are used after
        // checking only that ps has them.
        ASSERT_EQ(psBack->psNoisegen == nullptr, ps->psNoisegen == nullptr);
        ASSERT_EQ(psBack->psSubgain == nullptr, ps->psSubgain == nullptr);
        if (ps->psNoisegen != nullptr)
        {
            EXPECT_EQ(psBack->psNoisegen->bActive, 0);
        }
        if (const tTovixAlgCoreAmbsimSiggenSubgain* a = ps->psSubgain)
        {
            const tTovixAlgCoreAmbsimSiggenSubgain* b = psBack->psSubgain;
            EXPECT_EQ(b->bActive, a->bActive);
            EXPECT_EQ(b->bRefTimeSmoothEnabled, a->bRefTimeSmoothEnabled);
            // Compared exactly, without a tolerance, since the written digits must give back the
            // very same float.
            EXPECT_EQ(b->fSmoothingBetaTime, a->fSmoothingBetaTime);
            EXPECT_EQ(b->iTimeSmoothingOrder, a->iTimeSmoothingOrder);
            EXPECT_EQ(b->iTimeSmoothingLinOrLog, a->iTimeSmoothingLinOrLog);
            EXPECT_EQ(b->bRefFreqSmoothEnabled, a->bRefFreqSmoothEnabled);
            EXPECT_EQ(b->fSmoothingBetaFreqLower, a->fSmoothingBetaFreqLower);
            EXPECT_EQ(b->fSmoothingBetaFreqUpper, a->fSmoothingBetaFreqUpper);
            EXPECT_EQ(b->iNumCluster, a->iNumCluster);
        }
        TovixPlotterCategory root2(QStringLiteral("Ambiance simulation read back"), nullptr, true, nullptr);
        // Comparing the whole text also covers keys that have no field check above.
        EXPECT_EQ(TovixAlgstructAmbsimSiggen(psBack, &root2).writeIniSection(QString(), QStringLiteral("Ambsim")), text);
    }
}

TEST_F(SiggenGui, SubbandGainSpectraJoinThePowerSpectraInTheirScale)
{
    for (int iLinOrLog : {0, 1})
    {
        tSiggen* ps = make(enableKeys({true, true}) +
                           QStringLiteral("AmbsimSiggenSubgainiTimeSmoothingLinOrLog = %1\r\n").arg(iLinOrLog));
        ASSERT_NE(ps, nullptr);
        TovixPlotterCategory root(QStringLiteral("Ambiance simulation %1").arg(iLinOrLog), nullptr, true, nullptr);
        const TovixAlgstructAmbsimSiggen object(ps, &root);
        EXPECT_TRUE(object.signalsRegistered());
        EXPECT_EQ(object.subgain()->scenarioSignals(), 4);
        // Choosing 1 means logarithmic smoothing and asks for the dB scale, 0 for the linear one.
        const int iLog = iLinOrLog ? TOVIX_SAL_SCALE_DB : TOVIX_SAL_SCALE_LINEAR;
        // Only the two time-smoothed spectra follow the choice; the other two stay linear in both
        // runs.
        const std::pair<const char*, int> cases[] = {{"ppfRefAbs", TOVIX_SAL_SCALE_LINEAR},
                                                     {"ppfRefAver", iLog},
                                                     {"ppfRefTimeSmoothSecond", iLog},
                                                     {"ppfRefFreqSmooth", TOVIX_SAL_SCALE_LINEAR}};
        for (const auto& c : cases)
        {
            // Signals are looked up by the memory context of their owner: the spectra under the
            // subband gain, the two entries after the loop under the module itself.
            tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psSubgain->psMemManagement, c.first);
            ASSERT_NE(psEntry, nullptr) << c.first;
            EXPECT_EQ(TovixAlgCoreSalGetScale(psEntry), c.second) << c.first;
        }
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppcNoise"), nullptr);
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppcSubgain"), nullptr);
    }
}

TEST_F(SiggenGui, PagesAndBlocksFollowTheSwitches)
{
    for (const Enables& e : kCases)
    {
        SCOPED_TRACE(enableKeys(e).toStdString());
        tSiggen* ps = make(enableKeys(e));
        ASSERT_NE(ps, nullptr);
        TabAlgstructAmbsimSiggen tab(ps, nullptr, nullptr);
        // The expected titles in tab order. {true, false} gives "Main", "Noise generation",
        // "Signal selection"; bNoise is asked twice because "Gain" stands between its two pages.
        QStringList expected = {QStringLiteral("Main")};
        if (e.bNoise)
            expected << QStringLiteral("Noise generation");
        if (e.bGain)
            expected << QStringLiteral("Gain");
        if (e.bNoise)
            expected << QStringLiteral("Signal selection");
        QStringList titles;
        for (int i = 0; i < tab.tabs()->count(); ++i)
            titles << tab.tabs()->tabText(i);
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(tab.sigselPage() != nullptr, e.bNoise);
        const auto& buttons = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        ASSERT_EQ(buttons.size(), 3u);
        // The index i means the same block in abOn, apPages, apSwitch and in the overview's
        // buttons and boxes, so their order must be kept in step.
        const bool abOn[3] = {e.bNoise, e.bGain, e.bNoise};
        QWidget* apPages[3] = {tab.noisegenPage(), tab.subgainPage(), tab.sigselPage()};
        // An entry is null when its part does not exist; the loop reads it only for blocks that
        // are on.
        T_BOOL* apSwitch[3] = {ps->psNoisegen ? &ps->psNoisegen->bActive : nullptr,
                               ps->psSubgain ? &ps->psSubgain->bActive : nullptr,
                               ps->psSignalsel ? &ps->psSignalsel->bActive : nullptr};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(buttons[i]->isEnabled(), abOn[i]) << i;
            EXPECT_EQ(boxes[i]->isEnabled(), abOn[i]) << i;
            if (!abOn[i])
                continue;
            buttons[i]->click();
            EXPECT_EQ(tab.tabs()->currentWidget(), apPages[i]) << i;
            const T_BOOL before = *apSwitch[i];
            // Two clicks: the first must change the module's switch, the second must bring back
            // the old value, whatever it was at the start.
            boxes[i]->click();
            EXPECT_NE(*apSwitch[i], before) << i;
            boxes[i]->click();
            EXPECT_EQ(*apSwitch[i], before) << i;
        }
        // A refresh of the page with the switches as they are changes nothing.
        tab.handleUpdateRequest(QStringLiteral("Siggen"));
        // The count would grow if a refresh added the pages a second time.
        EXPECT_EQ(tab.tabs()->count(), expected.size());
    }
}

TEST_F(SiggenGui, PagesShowNoLayoutFaultAtEitherWidth)
{
    // Both parts on gives all four tabs, which apNames below needs, as it is indexed by tab
    // position.
    tSiggen* ps = make(enableKeys({true, true}));
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimSiggen tab(ps, nullptr, nullptr);
    const char* const apNames[] = {"main", "noisegen", "subgain", "sigsel"};
    // In the plain style and in the main window's (bold texts, group titles
    // with margins on both sides: the gain page's empty group keeps its
    // whole title).
    for (const bool bMainStyle : {false, true})
    {
        tab.setStyleSheet(bMainStyle ? QString::fromLatin1(ambsimMainWindowStyle()) : QString());
        for (int iWidth : {1100, 1600})
            for (int i = 0; i < tab.tabs()->count(); ++i)
            {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(bMainStyle).arg(iWidth).arg(apNames[i]).toStdString());
                tab.tabs()->setCurrentIndex(i);
                // Tab 0 is the overview page and has its own check; the others use the general
                // one.
                const QStringList faults =
                    i == 0 ? overviewFaultsAt(&tab, iWidth, 600) : layoutFaultsAt(&tab, iWidth, 600);
                EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
                tab.grab().save(reviewPicture(QStringLiteral("ambsim_siggen_%1_%2%3.png")
                                                  .arg(apNames[i])
                                                  .arg(iWidth)
                                                  .arg(bMainStyle ? "_styled" : "")));
            }
    }
}

}  // namespace gui_ambsim_siggen_test
