// Ambiance signals' parameter object and page: the section as written for
// every set of enabled parts, read back through the INI reader into a fresh
// module (file names with blanks and ';' included) and written again
// identically; the sub-pages, blocks and "On" boxes that follow the enable
// bytes; refresh routing and the file-selection lock; the pages at two widths
// without layout faults, saved for review.
#include <QComboBox>
#include <QLabel>

#include "app/widgets/overview_page.h"
#include "core/ambsim/ambsig.h"
#include "core/common/wavreader.h"
#include "core/runtime/message.h"
#include "gui/ambsim/ambsig_algstruct.h"
#include "gui/ambsim/ambsig_tab.h"
#include "gui/common/filterbank.h"
#include "gui/common/wavreader.h"
#include "ini/ini_text.h"
#include "ambsim_gui_fixture.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

namespace gui_ambsim_ambsig_test {

namespace
{

// Aggregate initialisers fill this by position: loudspeaker reader, loudspeaker filterbank,
// reference reader, reference filterbank. The written section and the overview blocks list both
// readers before both filterbanks, so the tests below reorder the fields by name; keep that in
// mind when a field is moved or added.
struct Enables
{
    bool bLspReader, bLspFb, bRefReader, bRefFb;
};

QString flag(bool b)
{
    return QString::fromLatin1(b ? "true" : "false");
}

// Builds the configuration text a module is initialised from. The keys are run together without
// blanks, while writeIniSection separates prefix, module and name by blanks; make() is given both
// forms. {false, false, true, false} sets just bWavreaderReferenceEnabled to true. No bActive key
// is written, so the module starts with its own default for it.
QString enableKeys(const Enables& e)
{
    return QStringLiteral("AmbsimAmbsigbWavreaderLoudspeakerEnabled = %1\r\n"
                          "AmbsimAmbsigbAnaFBLoudspeakerEnabled = %2\r\n"
                          "AmbsimAmbsigbWavreaderReferenceEnabled = %3\r\n"
                          "AmbsimAmbsigbAnaFBReferenceEnabled = %4\r\n")
        .arg(flag(e.bLspReader), flag(e.bLspFb), flag(e.bRefReader), flag(e.bRefFb));
}

// Keeps the core modules of a test alive until freeModules. Tabs and parameter objects work on raw
// module pointers, so they are locals of the test bodies and must not be used once the modules are
// freed.
class AmbsigGui : public AmbsimGui
{
protected:
    // Clearing the list after the loop keeps a second call from freeing a module twice. A failed
    // free is reported with EXPECT, so the remaining modules are still released.
    void freeModules() override
    {
        for (tTovixAlgCoreAmbsimAmbsig* ps : modules)
            EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
        modules.clear();
    }
    // Creates a module from configuration text and hands its ownership to the fixture. The default
    // of two loudspeaker and two reference channels matters to tests that index channels 0 and 1.
    // Returns null if initialisation fails, so callers assert on the result before using it.
    tTovixAlgCoreAmbsimAmbsig* make(const QString& text, int iNumLsp = 2, int iNumRef = 2)
    {
        tTovixAlgCoreAmbsimAmbsig* ps = TovixAlgCoreAmbsimAmbsigInit(
            psRoot, nullptr, load(text), "Ambsig", "Ambiance signals", "Ambsim", 64, 44100.0f, 256, iNumLsp, iNumRef);
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a pointer.
        EXPECT_NE(ps, nullptr);
        if (ps != nullptr)
            modules.push_back(ps);
        return ps;
    }
    // Owning raw pointers. One test may hold several modules at once: the read-back test makes two
    // for each entry of kCases, eight in total.
    std::vector<tTovixAlgCoreAmbsimAmbsig*> modules;
};

// Four of the sixteen combinations, chosen so that each flag occurs both set and cleared. The
// second and third rows also enable a reader without the filterbank of the same side, and the
// third a reference filterbank without its reader.
const Enables kCases[] = {
    {true, true, true, true},
    {false, false, true, false},
    {true, false, false, true},
    {false, false, false, false},
};

}  // namespace

TEST_F(AmbsigGui, SectionReadsBackIntoAFreshModuleAndIsWrittenAgainAlike)
{
    // Names that only survive quoted: blanks and ';' in folder and file.
    const QString a = wav(QStringLiteral("scene one;a/lsp 0;x.wav"), 4410);
    const QString b = wav(QStringLiteral("scene one;a/ref;1 b.wav"), 4410);
    for (const Enables& e : kCases)
    {
        SCOPED_TRACE(enableKeys(e).toStdString());
        tTovixAlgCoreAmbsimAmbsig* ps = make(enableKeys(e));
        ASSERT_NE(ps, nullptr);
        // Without a key the module comes up active, so only a cleared switch shows that the value
        // was really written and read back and is not just the default again.
        ps->bActive = 0;
        for (tTovixAlgCoreCommonWavreader* psReader : {ps->psWavreaderLsp, ps->psWavreaderRef})
        {
            // A reader whose enable key is false is not created, and its pointer stays null.
            if (psReader == nullptr)
                continue;
            TovixAlgCoreCommonWavreaderSetFileName(psReader, 0, a.toLocal8Bit().constData());
            TovixAlgCoreCommonWavreaderSetFileName(psReader, 1, b.toLocal8Bit().constData());
            ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(psReader), 0);
            // The two channels get different file names and different switches, so settings
            // swapped between channels would show in the comparison after reading back.
            psReader->psWaveAbstraction[1].bActive = 0;
            psReader->psWaveAbstraction[0].fGain = 0.5f;
            psReader->bSignalsLoop = 0;
        }
        TovixPlotterCategory root(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
        const TovixAlgstructAmbsimAmbsig object(ps, &root);
        const QString text = object.writeIniSection(QStringLiteral("   "), QStringLiteral("Ambsim"));

        // The switches as laid out, then the reader blocks of the enabled readers only.
        const QString I = QStringLiteral("      ");
        // The six blanks are the section's own indent of three plus three for its content. The
        // switches are expected as one unbroken block, so a changed order, a different alignment
        // of the equals signs or an extra line between them makes the search fail.
        const QString expected = I + "% --- Module activation\r\n" + I + "Ambsim Ambsig bActive  = false\r\n\r\n" + I +
                                 "% --- Ambiance signals submodules\r\n" + I +
                                 "Ambsim Ambsig bWavreaderLoudspeakerEnabled = " + flag(e.bLspReader) + "\r\n" + I +
                                 "Ambsim Ambsig bWavreaderReferenceEnabled   = " + flag(e.bRefReader) + "\r\n" + I +
                                 "Ambsim Ambsig bAnaFBLoudspeakerEnabled     = " + flag(e.bLspFb) + "\r\n" + I +
                                 "Ambsim Ambsig bAnaFBReferenceEnabled       = " + flag(e.bRefFb) + "\r\n\r\n";
        EXPECT_TRUE(text.startsWith(iniSectionHeader(QStringLiteral("   "), QStringLiteral("Ambiance signals"))));
        EXPECT_NE(text.indexOf(expected), -1) << text.toStdString();
        // Comparing contains() with the flag tests both directions: the heading and the keys must
        // be there for an enabled reader and must be absent for a disabled one.
        EXPECT_EQ(text.contains("Wavereader for loudspeaker signals"), e.bLspReader);
        EXPECT_EQ(text.contains("Wavereader for reference signals"), e.bRefReader);
        EXPECT_EQ(text.contains("Ambsim Ambsig WavreaderLsp "), e.bLspReader);
        EXPECT_EQ(text.contains("Ambsim Ambsig WavreaderRef "), e.bRefReader);

        // Here the written section itself is the configuration. The first module stays alive next
        // to the new one, since its fields are the reference for the comparisons that follow.
        tTovixAlgCoreAmbsimAmbsig* psBack = make(text);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bActive, 0);
        EXPECT_EQ(psBack->bWavreaderLoudspeakerEnabled, ps->bWavreaderLoudspeakerEnabled);
        EXPECT_EQ(psBack->bWavreaderReferenceEnabled, ps->bWavreaderReferenceEnabled);
        EXPECT_EQ(psBack->bAnaFBLoudspeakerEnabled, ps->bAnaFBLoudspeakerEnabled);
        EXPECT_EQ(psBack->bAnaFBReferenceEnabled, ps->bAnaFBReferenceEnabled);
        const tTovixAlgCoreCommonWavreader* apPairs[2][2] = {{ps->psWavreaderLsp, psBack->psWavreaderLsp},
                                                             {ps->psWavreaderRef, psBack->psWavreaderRef}};
        for (const auto& pair : apPairs)
        {
            // Both modules must agree on whether the reader exists. This has to be fatal, because
            // the lines below dereference both pointers once the first is known to be non-null.
            ASSERT_EQ(pair[0] == nullptr, pair[1] == nullptr);
            if (pair[0] == nullptr)
                continue;
            EXPECT_EQ(pair[1]->bSignalsLoop, 0);
            for (int i = 0; i < 2; ++i)
            {
                EXPECT_STREQ(pair[1]->psWaveAbstraction[i].pcFileName, pair[0]->psWaveAbstraction[i].pcFileName);
                // Nothing in this test loads files on the second module, so the flag shows that
                // initialising it from the section also loaded the named files.
                EXPECT_EQ(pair[1]->psWaveAbstraction[i].bLoaded, 1);
                EXPECT_EQ(pair[1]->psWaveAbstraction[i].bActive, pair[0]->psWaveAbstraction[i].bActive);
                // The gain is written with one decimal in dB: 0.05 dB of 0.5.
                EXPECT_NEAR(pair[1]->psWaveAbstraction[i].fGain, pair[0]->psWaveAbstraction[i].fGain, 0.003f);
            }
        }
        TovixPlotterCategory root2(QStringLiteral("Ambiance simulation read back"), nullptr, true, nullptr);
        // The text can match exactly although the gain was rounded: the value read back from -6.0
        // dB is written as -6.0 dB again, so nothing drifts on a second pass.
        EXPECT_EQ(TovixAlgstructAmbsimAmbsig(psBack, &root2).writeIniSection(QStringLiteral("   "),
                                                                             QStringLiteral("Ambsim")),
                  text);
    }
}

TEST_F(AmbsigGui, AnEmptyPrefixLeavesOutThePrefixAndItsBlank)
{
    tTovixAlgCoreAmbsimAmbsig* ps = make(enableKeys({false, false, false, false}));
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory root(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
    const QString text = TovixAlgstructAmbsimAmbsig(ps, &root).writeIniSection(QString(), QString());
    // The line breaks on both sides pin the whole line. A blank left over from the missing prefix
    // would give four blanks before the module name instead of three, and the search would fail.
    // The value is true because the configuration has no bActive key.
    EXPECT_NE(text.indexOf(QStringLiteral("\r\n   Ambsig bActive  = true\r\n")), -1) << text.toStdString();
    EXPECT_NE(text.indexOf(QStringLiteral("\r\n   Ambsig bAnaFBReferenceEnabled       = false\r\n")), -1);
}

// The count goes by signal group and not by channel: three loudspeaker and two reference channels
// give 2. With no reference channels that group drops out and 1 remains, although its reader and
// filterbank are enabled in the configuration.
TEST_F(AmbsigGui, BuffersJoinTheInputSignals)
{
    for (int iNumRef : {2, 0})
    {
        tTovixAlgCoreAmbsimAmbsig* ps = make(enableKeys({true, true, true, true}), 3, iNumRef);
        ASSERT_NE(ps, nullptr);
        TovixPlotterCategory root(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
        const TovixAlgstructAmbsimAmbsig object(ps, &root);
        EXPECT_EQ(object.registeredSignals(), iNumRef > 0 ? 2 : 1) << iNumRef;
    }
}

TEST_F(AmbsigGui, PagesBlocksAndBoxesFollowTheEnableBytes)
{
    for (const Enables& e : kCases)
    {
        SCOPED_TRACE(enableKeys(e).toStdString());
        tTovixAlgCoreAmbsimAmbsig* ps = make(enableKeys(e));
        ASSERT_NE(ps, nullptr);
        TabAlgstructAmbsimAmbsig tab(ps, nullptr, nullptr);
        // Tabs are ordered by side, reader then filterbank, unlike the blocks on the overview. The
        // case {false, false, true, false} gives "Main" and "Reference signals".
        QStringList expected = {QStringLiteral("Main")};
        if (e.bLspReader)
            expected << QStringLiteral("Loudspeaker signals");
        if (e.bLspFb)
            expected << QStringLiteral("Analysis filterbank (Lsp)");
        if (e.bRefReader)
            expected << QStringLiteral("Reference signals");
        if (e.bRefFb)
            expected << QStringLiteral("Analysis filterbank (Ref)");
        // Reads the titles from the widget at each call, so the same lambda serves before and
        // after the refreshes.
        auto titles = [&] {
            QStringList t;
            for (int i = 0; i < tab.tabs()->count(); ++i)
                t << tab.tabs()->tabText(i);
            return t;
        };
        EXPECT_EQ(titles(), expected);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        const auto& buttons = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        // The overview has four blocks in each case; a disabled part keeps its button and box but
        // greyed out. The sizes are asserted because the loop below indexes both lists.
        ASSERT_EQ(buttons.size(), 4u);
        ASSERT_EQ(boxes.size(), 4u);
        // This array and the two after it share the index order of the overview blocks: both
        // readers, then both filterbanks. They must be changed together, or a button would be
        // checked against another part's page or switch.
        const bool abOn[4] = {e.bLspReader, e.bRefReader, e.bLspFb, e.bRefFb};
        QWidget* apPages[4] = {tab.wavreaderLspPage(), tab.wavreaderRefPage(), tab.filterbankLspPage(),
                               tab.filterbankRefPage()};
        // Taking the address of a switch needs an existing sub-module, hence the null checks. The
        // entries are dereferenced only after the test of abOn in the loop.
        T_BOOL* apSwitch[4] = {ps->psWavreaderLsp ? &ps->psWavreaderLsp->bActive : nullptr,
                               ps->psWavreaderRef ? &ps->psWavreaderRef->bActive : nullptr,
                               ps->psAnaFBLsp ? &ps->psAnaFBLsp->bActive : nullptr,
                               ps->psAnaFBRef ? &ps->psAnaFBRef->bActive : nullptr};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(buttons[i]->isEnabled(), abOn[i]) << i;
            EXPECT_EQ(boxes[i]->isEnabled(), abOn[i]) << i;
            EXPECT_EQ(apPages[i] != nullptr, abOn[i]) << i;
            // A part that is off has neither page nor switch, so there is nothing to click or to
            // read.
            if (!abOn[i])
                continue;
            buttons[i]->click();
            EXPECT_EQ(tab.tabs()->currentWidget(), apPages[i]) << i;
            // The box writes the sub-module's switch, and a refresh keeps it bound.
            boxes[i]->click();
            // The first click clears the switch, so the box must have started checked. The second
            // click comes after the refresh and must set the same byte again, which fails if the
            // refresh had rebound or reset the box.
            EXPECT_EQ(*apSwitch[i], 0) << i;
            tab.handleUpdateRequest(QString());
            EXPECT_FALSE(boxes[i]->isChecked()) << i;
            boxes[i]->click();
            EXPECT_EQ(*apSwitch[i], 1) << i;
        }
        // A refresh changes nothing while the bytes stay.
        tab.handleUpdateRequest(QStringLiteral("Other"));
        EXPECT_EQ(titles(), expected);
    }
}

TEST_F(AmbsigGui, RefreshPathsReachTheReaderPagesAndProcessingLocksOnlyTheReference)
{
    tTovixAlgCoreAmbsimAmbsig* ps = make(enableKeys({true, true, true, true}));
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimAmbsig tab(ps, nullptr, nullptr);
    const auto& lsp = tab.wavreaderLspPage()->channels();
    const auto& ref = tab.wavreaderRefPage()->channels();
    ASSERT_EQ(lsp.size(), 2);
    ASSERT_EQ(ref.size(), 2);
    // A file loaded behind the pages' backs shows after a refresh reaching them.
    const QString a = wav(QStringLiteral("a.wav"), 4410);
    // One refresh path and whether the reader pages are expected to react to it.
    struct Case
    {
        const char* pcPath;
        bool bReached;
    };
    const Case cases[] = {{"Other", false}, {"Wavreader", true}, {"", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcPath);
        for (tTovixAlgCoreCommonWavreader* psReader : {ps->psWavreaderLsp, ps->psWavreaderRef})
        {
            TovixAlgCoreCommonWavreaderSetFileName(psReader, 0, a.toLocal8Bit().constData());
            ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(psReader), 0);
        }
        // The files were loaded directly in the core, so up to here the pages know nothing of
        // them. With "Other" the status text must stay as it was, even though the buffers are
        // filled.
        tab.handleUpdateRequest(QString::fromLatin1(c.pcPath));
        EXPECT_EQ(lsp[0]->statusLabel()->text() == QStringLiteral("Buffered"), c.bReached);
        EXPECT_EQ(ref[0]->statusLabel()->text() == QStringLiteral("Buffered"), c.bReached);
        // Puts readers and pages back before the next case. Otherwise "Buffered" left over from
        // the "Wavreader" case would let the last case pass even if its refresh reached nothing.
        for (tTovixAlgCoreCommonWavreader* psReader : {ps->psWavreaderLsp, ps->psWavreaderRef})
        {
            TovixAlgCoreCommonWavreaderSetFileName(psReader, 0, "");
            TovixAlgCoreCommonWavreaderLoadFiles(psReader);
        }
        tab.handleUpdateRequest(QString());
    }
    // The lock covers the file boxes of the reference page only; the loudspeaker files stay
    // selectable, and enableFileSelection lifts the lock again.
    tab.disableFileSelection();
    EXPECT_FALSE(ref[0]->fileBox()->isEnabled());
    EXPECT_TRUE(lsp[0]->fileBox()->isEnabled());
    tab.enableFileSelection();
    EXPECT_TRUE(ref[0]->fileBox()->isEnabled());
}

TEST_F(AmbsigGui, PagesShowNoLayoutFaultAtEitherWidth)
{
    tTovixAlgCoreAmbsimAmbsig* ps = make(enableKeys({true, true, true, true}));
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimAmbsig tab(ps, nullptr, nullptr);
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        // The inner loop leaves the last sub-page open, so the second width has to return to the
        // main page before the overview is checked.
        tab.tabs()->setCurrentIndex(0);
        const QStringList faults = overviewFaultsAt(&tab, iWidth, 600);
        // Faults are reported without ending the test, so the pictures are still saved for a page
        // that fails.
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        tab.grab().save(reviewPicture(QStringLiteral("ambsim_ambsig_main_%1.png").arg(iWidth)));
        // Starts at 1 because the main page has its own check above. With the four parts enabled
        // this covers pages 1 to 4; page 2 at width 1100 is saved as ambsim_ambsig_page2_1100.png.
        for (int i = 1; i < tab.tabs()->count(); ++i)
        {
            tab.tabs()->setCurrentIndex(i);
            const QStringList pageFaults = layoutFaultsAt(&tab, iWidth, 700);
            EXPECT_TRUE(pageFaults.isEmpty()) << i << ": " << pageFaults.join("\n").toStdString();
            tab.grab().save(reviewPicture(QStringLiteral("ambsim_ambsig_page%1_%2.png").arg(i).arg(iWidth)));
        }
    }
}

}  // namespace gui_ambsim_ambsig_test

namespace gui_ambsim_ambsig_test {

// Names a configuration file cannot keep are refused where they are typed,
// with a message, and the reader keeps the file it had; blanks and ';' load.
TEST_F(AmbsigGui, FileNamesTheIniCannotKeepAreRefusedAtEntry)
{
    tTovixAlgCoreAmbsimAmbsig* ps = make(enableKeys({false, false, true, false}));
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimAmbsig tab(ps, nullptr, nullptr);
    const auto& rows = tab.wavreaderRefPage()->channels();
    ASSERT_EQ(rows.size(), 2);
    const QString good = wav(QStringLiteral("a b;c.wav"), 4410);
    // Setting the text is enough: the page passes the name to the reader and loads the file at
    // once, with no further call here. This file is also the one that must survive the refused
    // entries below.
    rows[0]->fileBox()->setEditText(good);
    EXPECT_STREQ(ps->psWavreaderRef->psWaveAbstraction[0].pcFileName, good.toLocal8Bit().constData());
    EXPECT_EQ(ps->psWavreaderRef->psWaveAbstraction[0].bLoaded, 1);
    // One name for each refused character: percent sign, double quote, line feed and carriage
    // return. The percent sign also starts the comment lines of a written section.
    const char* const apBad[] = {"x%y.wav", "x\"y.wav", "x\ny.wav", "x\ry.wav"};
    for (const char* pcBad : apBad)
    {
        SCOPED_TRACE(pcBad);
        // Created anew in each turn, so the count below covers this one name and not the warnings
        // of earlier ones.
        MessageCapture messages;
        const QString bad = wav(QString::fromLatin1(pcBad).replace('\n', '_').replace('\r', '-'), 4410);
        rows[0]->fileBox()->setEditText(dir.path() + "/" + QString::fromLatin1(pcBad));
        EXPECT_STREQ(ps->psWavreaderRef->psWaveAbstraction[0].pcFileName, good.toLocal8Bit().constData());
        EXPECT_EQ(ps->psWavreaderRef->psWaveAbstraction[0].bLoaded, 1);
        // Exactly one warning is expected: none would mean a silent refusal, and two that a single
        // entry was handled twice.
        EXPECT_EQ(messages.count("which a configuration file cannot keep", TOVIX_MESSAGE_WARNING), 1)
            << messages.dump();
    }
}

}  // namespace gui_ambsim_ambsig_test
