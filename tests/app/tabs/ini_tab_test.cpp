// The INI tab on a registry of real writers: the console and small writers
// of known text.  File dialogs are answered by the chooser; files are real
// files in temporary folders.

#include "app/tabs/ini_tab.h"

#include "app/tabs/console_tab.h"
#include "chooser_fixture.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "ini/config_ini.h"
#include "ini/ini_registry.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace app_tabs_ini_tab_test {

namespace
{

// A writer of a fixed text (CR LF line ends, as every writer).
class TextWriter : public TovixAlgstructConfigIni
{
public:
    // Creates the text only; a test registers the writer itself and so decides on its label and
    // file name.
    explicit TextWriter(const QString& text) : m_text(text) {}
    QString generateIniText() const override { return m_text; }
    QString m_text;
};

class IniTabTest : public ::testing::Test
{
protected:
    // Two folders are used so that a listing of the target shows nothing but what a save has
    // written.
    void SetUp() override
    {
        ASSERT_TRUE(configDir.isValid());
        ASSERT_TRUE(targetDir.isValid());
        config.reset(new ScopedConfigPath(configDir.path().toStdString() + "/"));
        freeIniFileList();
    }
    // The tab goes first, because freeing the registry is part of its end and the entries point to
    // the console and the writers.
    void TearDown() override
    {
        tab.reset();  // frees the registry
        console.reset();
        config.reset();
        freeIniFileList();
    }

    // Registers the console and two text writers, then builds the tab.
    void buildWithWriters()
    {
        // Written before the console is built, so its settings differ from the defaults and the
        // generated text shows the values 99 and 12.
        writeFileBytes(configDir.path().toStdString() + "/console.ini", "ColorTextG = 99\r\nColorBaseB = 12\r\n");
        // The console registers itself in its constructor and thereby becomes the first entry,
        // ahead of the two writers.
        console.reset(new TovixGuiPcVisualizationConsole(nullptr));
        registerIniFile(&first, "First writer", "first.ini");
        registerIniFile(&second, "Second writer", "second.ini");
        // Built last, because the tab fills its list from the registry when it is constructed.
        tab.reset(new IniTab(nullptr));
    }

    QTemporaryDir configDir;
    QTemporaryDir targetDir;
    std::unique_ptr<ScopedConfigPath> config;
    // Stands in for the file dialogs: it keeps each request and returns the answer set by the
    // test, where a cleared answer means cancelled.
    ScopedChooser chosen;
    // The registry holds only the addresses of these writers, so they are members and outlive the
    // tab.
    TextWriter first{"% First file\r\niValue = 1 % a comment\r\n"};
    TextWriter second{"% Second file\r\npcText = \"Gr\u00f6\u00dfe\"\r\n"};
    std::unique_ptr<TovixGuiPcVisualizationConsole> console;
    std::unique_ptr<IniTab> tab;
};

// Blue ranges of block n as (start, length).
std::vector<std::pair<int, int>> blueRanges(const QTextEdit* pEditor, int n)
{
    // Highlighting is stored as extra formats in the block's layout. The character formats of the
    // document itself would not show it.
    std::vector<std::pair<int, int>> ranges;
    const QTextBlock block = pEditor->document()->findBlockByNumber(n);
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (r.format.foreground().color() == QColor(Qt::blue))
            ranges.push_back({r.start, r.length});
    return ranges;
}

} // namespace

TEST_F(IniTabTest, ListsTheRegisteredFilesAndShowsTheFirst)
{
    buildWithWriters();
    QComboBox* pCombo = tab->fileCombo();
    ASSERT_EQ(pCombo->count(), 3);
    EXPECT_EQ(pCombo->itemText(0), "Console interpreter");
    EXPECT_EQ(pCombo->itemText(1), "First writer");
    EXPECT_EQ(pCombo->itemText(2), "Second writer");
    EXPECT_EQ(tab->currentFileName(), "console.ini");
    // The editor returns its text with plain LF, so the CR LF of the writer is converted before
    // comparing.
    EXPECT_EQ(tab->editor()->toPlainText(), QString(console->generateIniText()).replace("\r\n", "\n"));
    EXPECT_EQ(tab->editor()->font().family(), "Courier");
    EXPECT_TRUE(tab->editor()->font().fixedPitch());
    EXPECT_EQ(tab->editor()->palette().color(QPalette::Base), QColor(221, 221, 187));
    EXPECT_EQ(tab->configurationFolder(), configDir.path() + "/");

    // Edits are lost when the text is generated again.
    tab->editor()->setPlainText("edited");
    pCombo->setCurrentIndex(2);
    tab->switchIniFile(2);
    EXPECT_EQ(tab->currentFileName(), "second.ini");
    EXPECT_EQ(tab->editor()->toPlainText(), "% Second file\npcText = \"Gr\u00f6\u00dfe\"\n");
    // The same file is generated a second time, so the edit has to give way to the writer's text
    // without a change of selection.
    tab->editor()->setPlainText("edited");
    tab->recreateIniFile();
    EXPECT_EQ(tab->editor()->toPlainText(), "% Second file\npcText = \"Gr\u00f6\u00dfe\"\n");
}

TEST_F(IniTabTest, WithoutRegisteredFilesNothingCanBeGenerated)
{
    // SetUp left the registry empty, and no console is built that would register itself.
    tab.reset(new IniTab(nullptr));
    EXPECT_EQ(tab->fileCombo()->count(), 0);
    EXPECT_EQ(tab->editor()->toPlainText(), "The automatic ini file generation was not possible.");
    EXPECT_TRUE(tab->currentFileName().isEmpty());
    // A valid folder is chosen, so the missing files cannot be explained by a cancelled dialog.
    chosen.answer = targetDir.path();
    tab->saveAllIniFiles();
    EXPECT_TRUE(QDir(targetDir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(IniTabTest, CommentsAreBlueFromTheirPercentSign)
{
    buildWithWriters();
    tab->editor()->setPlainText("% a comment\niValue = 1 % units\niValue = 2\npcText = \"100%\"\n");
    EXPECT_EQ(blueRanges(tab->editor(), 0), (std::vector<std::pair<int, int>>{{0, 11}}));
    EXPECT_EQ(blueRanges(tab->editor(), 1), (std::vector<std::pair<int, int>>{{11, 7}}));
    EXPECT_TRUE(blueRanges(tab->editor(), 2).empty());
    EXPECT_EQ(blueRanges(tab->editor(), 3), (std::vector<std::pair<int, int>>{{13, 2}}));
}

TEST_F(IniTabTest, SaveWritesTheEditedTextUnderTheChosenName)
{
    buildWithWriters();
    tab->fileCombo()->setCurrentIndex(1);
    // Generates the text of the selected entry explicitly, so the test does not depend on the list
    // doing so when its index is set from code.
    tab->recreateIniFile();
    // The CR LF given here becomes a block break in the editor, which is why the saved bytes below
    // have LF alone.
    tab->editor()->setPlainText("% edited \u00e4\r\niValue = 7\r\n");

    // Cancelled: nothing written.
    chosen.answer.clear();
    tab->saveIniFile();
    ASSERT_EQ(chosen.requests.size(), 1u);
    // The reference is used only before the next save, which may add a request and move the stored
    // ones.
    const TovixChoiceRequest& r = chosen.requests[0];
    EXPECT_EQ(r.kind, TovixChoiceKind::SaveFile);
    EXPECT_EQ(r.title, "Save as...");
    // The dialog starts at the configuration folder with the registered name of the selected file.
    EXPECT_EQ(r.start, configDir.path() + "/first.ini");
    EXPECT_EQ(r.filter, "Ini files (*.ini);;All files (*.*)");
    EXPECT_TRUE(QDir(targetDir.path()).entryList(QDir::Files).isEmpty());

    chosen.answer = targetDir.filePath("saved one.ini");
    tab->saveIniFile();
    EXPECT_EQ(readFileBytes(chosen.answer.toStdString()), "% edited \xc3\xa4\niValue = 7\n");

    // A folder that does not exist: one Error naming the path.
    MessageCapture capture;
    // The parent folder is not created on the way, so opening the file fails.
    chosen.answer = targetDir.filePath("missing/x.ini");
    tab->saveIniFile();
    EXPECT_EQ(capture.count("Ini file \"" + chosen.answer.toStdString() +
                                "\"could not be saved. Please check write-permissions for this directory.",
                            TOVIX_MESSAGE_ERROR),
              1)
        << capture.dump();
}

TEST_F(IniTabTest, SaveAllWritesEveryFileGeneratedAfreshAndEachReadsBack)
{
    buildWithWriters();
    // A marker that must neither reach a file nor be replaced in the editor by saving.
    tab->editor()->setPlainText("edits are not saved");
    // The writers' state when saving is what must come back.
    setParamTestValues(TovixGuiPcVisualizationConsole::parameterTable(), &console->settings(), 1.0f, 1);
    // Taken after the tab was built. The file has to hold these values, so a text generated when
    // the tab was constructed would not do.
    const TovixConsoleSettings written = console->settings();

    chosen.answer.clear();
    tab->saveAllIniFiles();
    ASSERT_EQ(chosen.requests.size(), 1u);
    EXPECT_EQ(chosen.requests[0].kind, TovixChoiceKind::Folder);
    EXPECT_EQ(chosen.requests[0].title, "Select directory");
    EXPECT_EQ(chosen.requests[0].start, configDir.path() + "/");
    EXPECT_TRUE(QDir(targetDir.path()).entryList(QDir::Files).isEmpty());

    chosen.answer = targetDir.path();
    MessageCapture capture;
    tab->saveAllIniFiles();
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
    // Sorted by name, so the comparison does not depend on the order in which the file system
    // lists the files.
    EXPECT_EQ(QDir(targetDir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"console.ini", "first.ini", "second.ini"}));
    EXPECT_EQ(tab->editor()->toPlainText(), "edits are not saved");
    EXPECT_EQ(readFileBytes(targetDir.filePath("first.ini").toStdString()), "% First file\niValue = 1 % a comment\n");
    // The literal is split after \x9f because a hex escape takes every hex digit that follows, and
    // the "e" would be read as part of it.
    EXPECT_EQ(readFileBytes(targetDir.filePath("second.ini").toStdString()),
              "% Second file\npcText = \"Gr\xc3\xb6\xc3\x9f" "e\"\n");

    // The console reads its saved file back to the same settings.
    ScopedConfigPath savedFolder(targetDir.path().toStdString() + "/");
    // Built after the configuration path was turned to the target folder, so its constructor reads
    // the console.ini just saved there.
    TovixGuiPcVisualizationConsole reread(nullptr);
    const QStringList differences = paramDifferences(TovixGuiPcVisualizationConsole::parameterTable(), &written,
                                                     &reread.settings(), 1.0f, 1);
    EXPECT_TRUE(differences.isEmpty()) << differences.join("\n").toStdString();
}

// A run saves every file without a dialog (TOVIX_SAVE_INI_FILES; the
// shipped examples are written so): into the folder, the same bytes as
// "Save all", no file failed; into a path that is no folder, each file said
// at error level and counted as failed.
TEST_F(IniTabTest, SaveAllIntoAFolderNeedsNoDialogAndCountsTheFailures)
{
    buildWithWriters();
    MessageCapture capture;
    EXPECT_EQ(saveAllIniFilesInFolder(targetDir.path()), 0);
    EXPECT_TRUE(chosen.requests.empty());
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
    EXPECT_EQ(readFileBytes(targetDir.filePath("first.ini").toStdString()), "% First file\niValue = 1 % a comment\n");
    EXPECT_EQ(QDir(targetDir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"console.ini", "first.ini", "second.ini"}));
    // The path names a file written a moment ago. Nothing can be created below a file, so all
    // three entries fail and the result is 3.
    EXPECT_EQ(saveAllIniFilesInFolder(targetDir.filePath("first.ini")), 3);
    EXPECT_EQ(capture.count("could not be saved", TOVIX_MESSAGE_ERROR), 3) << capture.dump();
}

// A file registered for its owner only is saved with mode 0600, by "Save
// all" and by "Save as", also over an existing file that others could read.
TEST_F(IniTabTest, OwnerOnlyFilesAreSavedWithMode0600)
{
    TextWriter secret{"% peers\r\npcHost = \"10.0.0.1\"\r\n"};
    buildWithWriters();
    // Deleting the tab frees the registry, so every entry has to be made again. The console is
    // rebuilt too, as it registers only in its constructor.
    tab.reset();
    console.reset();
    console.reset(new TovixGuiPcVisualizationConsole(nullptr));
    registerIniFile(&first, "First writer", "first.ini");
    // The last argument marks the entry as readable by its owner only.
    registerIniFile(&secret, "Peers", "peers.ini", true);
    tab.reset(new IniTab(nullptr));
    const QString peers = targetDir.filePath("peers.ini");
    writeFileBytes(peers.toStdString(), "old\n");
    // The mode is set explicitly so that it does not depend on the umask. With 0644 on an existing
    // file, a save that sets the mode only for new files would fail the test.
    ASSERT_EQ(chmod(peers.toLocal8Bit().constData(), 0644), 0);

    chosen.answer = targetDir.path();
    tab->saveAllIniFiles();
    // Keeps the nine permission bits, and gives -1 for a file that cannot be examined, which
    // equals no expected mode.
    auto mode = [](const QString& path) {
        struct stat st;
        return stat(path.toLocal8Bit().constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    EXPECT_EQ(mode(peers), 0600);
    EXPECT_EQ(readFileBytes(peers.toStdString()), "% peers\npcHost = \"10.0.0.1\"\n");

    // Found by its label, so the test does not depend on the order of registration.
    tab->fileCombo()->setCurrentIndex(tab->fileCombo()->findText("Peers"));
    tab->recreateIniFile();
    chosen.answer = targetDir.filePath("peers copy.ini");
    tab->saveIniFile();
    // The mode follows the registered entry, not the file name: the copy has a name the registry
    // does not know.
    EXPECT_EQ(mode(chosen.answer), 0600);
}

TEST_F(IniTabTest, SaveAllReportsEachFileItCannotWriteAndGoesOn)
{
    TextWriter escape{"% escape\r\n"};
    buildWithWriters();
    tab.reset();  // registry freed: register again with two bad names in the middle
    console.reset();
    console.reset(new TovixGuiPcVisualizationConsole(nullptr));
    registerIniFile(&first, "First writer", "first.ini");
    // This name would lead out of the chosen folder and has to be refused, although the place it
    // points to is writable.
    registerIniFile(&escape, "Escaping writer", "../escape.ini");
    // The same writer may stand behind several entries; each entry has its own file name.
    registerIniFile(&first, "Blocked writer", "blocked.ini");
    // A good entry after the two bad ones shows that saving goes on after a failure.
    registerIniFile(&second, "Second writer", "second.ini");
    tab.reset(new IniTab(nullptr));
    // The target lies inside this folder, so "../escape.ini" would land here, where the last check
    // looks for it.
    QTemporaryDir outer;
    ASSERT_TRUE(outer.isValid());
    const QString folder = outer.filePath("target");
    ASSERT_TRUE(QDir().mkpath(folder + "/blocked.ini"));  // a folder where the file should go

    chosen.answer = folder;
    MessageCapture capture;
    tab->saveAllIniFiles();
    // The message gives the folder and the registered name as they are, with ".." left in the
    // path.
    for (const char* name : {"../escape.ini", "blocked.ini"})
        EXPECT_EQ(capture.count(std::string("Ini file \"") + folder.toStdString() + "/" + name +
                                    "\" could not be saved. Please check write-permissions for this directory.",
                                TOVIX_MESSAGE_ERROR),
                  1)
            << capture.dump();
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 2);
    // The listing takes files only, so the folder named blocked.ini does not appear in it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"console.ini", "first.ini", "second.ini"}));
    EXPECT_FALSE(QFileInfo::exists(outer.filePath("escape.ini")));
}

TEST_F(IniTabTest, FindAndReplace)
{
    buildWithWriters();
    QTextEdit* pEditor = tab->editor();
    FindReplace dialog(pEditor);
    struct Case
    {
        const char* name;
        QString text;
        QString find;
        QString replace;
        bool backward;
        bool caseSensitive;
        bool wholeWords;
        QString expected;
    };
    // For "banana" the search has to go on behind each inserted "aa"; if it looked at the new text
    // again, it would never end. In the backward case the cursor is at the start, where nothing
    // lies before it, and the search does not wrap around to the end.
    const Case cases[] = {
        {"absent text", "abc abc", "x", "y", false, false, false, "abc abc"},
        {"letter doubled once", "banana", "a", "aa", false, false, false, "baanaanaa"},
        {"case-insensitive", "Ab ab AB", "ab", "x", false, false, false, "x x x"},
        {"case-sensitive", "Ab ab AB", "ab", "x", false, true, false, "Ab x AB"},
        {"whole words", "ab abc ab", "ab", "x", false, false, true, "x abc x"},
        {"backward from the start finds nothing", "ab ab", "ab", "x", true, false, false, "ab ab"},
        {"empty find text", "ab", "", "x", false, false, false, "ab"},
    };
    // One dialog serves all cases, so each case sets both fields and all three boxes; a value left
    // over from the case before would change its result.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Also puts the cursor back to the start of the text, where the forward cases begin to
        // search.
        pEditor->setPlainText(c.text);
        dialog.findField()->setText(c.find);
        dialog.replaceField()->setText(c.replace);
        dialog.backwardBox()->setChecked(c.backward);
        dialog.caseSensitiveBox()->setChecked(c.caseSensitive);
        dialog.wholeWordsBox()->setChecked(c.wholeWords);
        dialog.ReplaceAll();
        EXPECT_EQ(pEditor->toPlainText(), c.expected);
    }

    dialog.backwardBox()->setChecked(false);
    dialog.caseSensitiveBox()->setChecked(false);
    dialog.wholeWordsBox()->setChecked(false);
    pEditor->setPlainText("one two one");
    dialog.findField()->setText("");
    EXPECT_EQ(dialog.FindNext(), 0);
    dialog.findField()->setText("one");
    dialog.replaceField()->setText("1");
    // Moves the cursor without keeping the anchor, so no selection is left for the first Replace.
    pEditor->moveCursor(QTextCursor::Start);
    // Replace without a selection does nothing.
    dialog.Replace();
    EXPECT_EQ(pEditor->toPlainText(), "one two one");
    EXPECT_EQ(dialog.FindNext(), 1);
    EXPECT_EQ(pEditor->textCursor().selectedText(), "one");
    dialog.Replace();  // replaces and selects the next match
    EXPECT_EQ(pEditor->toPlainText(), "1 two one");
    // In "1 two one" the next match begins at position 6, two less than before, because "one"
    // became "1".
    EXPECT_EQ(pEditor->textCursor().selectionStart(), 6);
    // A selection that is not the find text is replaced all the same.
    QTextCursor cursor = pEditor->textCursor();
    // Sets cursor and anchor to 2; the next call moves the cursor alone to 5, which selects "two".
    // The editor hands out a copy of its cursor, so the selection takes effect only with
    // setTextCursor.
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    pEditor->setTextCursor(cursor);
    dialog.Replace();
    EXPECT_EQ(pEditor->toPlainText(), "1 1 one");
}

TEST_F(IniTabTest, FindDialogLayoutAndItsExtension)
{
    buildWithWriters();
    FindReplace dialog(tab->editor());
    EXPECT_EQ(dialog.windowTitle(), "Find & Replace");
    // The dialog has to be on screen, since a child of a hidden window counts as invisible and the
    // checks below would mean nothing.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.extension()->isVisible());
    // Measured with the extension closed; the dialog has to come back to exactly this height.
    const int iHeight = dialog.height();
    dialog.moreButton()->click();
    EXPECT_TRUE(dialog.extension()->isVisible());
    // The new size arrives through the event loop, so the check is repeated for a while and not
    // made just once.
    QTRY_VERIFY(dialog.height() > iHeight);
    dialog.moreButton()->click();
    EXPECT_FALSE(dialog.extension()->isVisible());
    QTRY_COMPARE(dialog.height(), iHeight);
}

// Each Ctrl+F runs a new modal dialog until it is closed.
TEST_F(IniTabTest, EachFindRequestOpensANewDialog)
{
    buildWithWriters();
    tab->show();
    // A shortcut is delivered only to the active window, so the key press would otherwise open
    // nothing.
    QApplication::setActiveWindow(tab.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    struct Seen
    {
        QString title;
        bool extensionHidden;
        Qt::WindowModality modality;
        bool quitOnClose;
    };
    std::vector<Seen> seen;
    // Once the dialog runs: note it, open its extension, close it.
    std::function<void()> closeWhenOpen = [&] {
        // Gives null when no modal widget is open yet, or when it is of another type; the check is
        // then tried again after 5 ms.
        FindReplace* pDialog = dynamic_cast<FindReplace*>(QApplication::activeModalWidget());
        if (!pDialog)
        {
            QTimer::singleShot(5, closeWhenOpen);
            return;
        }
        // Noted before the click below changes the extension.
        seen.push_back({pDialog->windowTitle(), !pDialog->extension()->isVisible(), pDialog->windowModality(),
                        pDialog->testAttribute(Qt::WA_QuitOnClose)});
        // The extension is left open on closing. A dialog that was kept and shown again would then
        // have it visible on the second run.
        pDialog->moreButton()->click();
        // Ends the dialog's own event loop, and only then does the key press that opened it
        // return.
        pDialog->reject();
    };
    for (int i = 0; i < 2; ++i)
    {
        // Closing the first dialog need not give the focus back, so the tab is activated before
        // each key press.
        QApplication::setActiveWindow(tab.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
        // Armed before the key press, because that call does not return while the dialog is open.
        // The timer fires inside the dialog's event loop.
        QTimer::singleShot(0, closeWhenOpen);
        QTest::keyClick(tab.get(), Qt::Key_F, Qt::ControlModifier);
    }
    // Two key presses, two dialogs noted; checked first so that the loop cannot pass on an empty
    // list.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen)
    {
        EXPECT_EQ(s.title, "Find & Replace");
        EXPECT_TRUE(s.extensionHidden);
        EXPECT_EQ(s.modality, Qt::WindowModal);
        EXPECT_FALSE(s.quitOnClose);
    }
}

}  // namespace app_tabs_ini_tab_test
