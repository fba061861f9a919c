// The console tab: console.ini read and written through its parameter table,
// the text area's colours and font, and the input line with its history.

#include "app/tabs/console_tab.h"

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace app_tabs_console_tab_test {

namespace
{

// Each test on its own configuration folder and an empty INI registry.
class ConsoleTabTest : public ::testing::Test
{
protected:
    // The folder is set before a test builds anything, because the console reads console.ini in
    // its constructor. A failed assertion here is fatal, and googletest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The closing slash belongs to the folder: file names are appended to it by plain
        // concatenation.
        folder = dir.path().toStdString() + "/";
        config.reset(new ScopedConfigPath(folder));
        // The registry outlives a single test, so it starts empty here; otherwise its first entry
        // could be one from an earlier test.
        freeIniFileList();
    }
    // The console goes while its configuration path is still set. Registry entries hold a bare
    // pointer to the console, so the list is emptied before another test can follow one.
    void TearDown() override
    {
        console.reset();
        config.reset();
        freeIniFileList();
    }

    // Not part of SetUp, since a test may first have to write the console.ini that the constructor
    // reads. The new console is constructed before reset deletes an old one, so a test that must
    // not have both alive resets first.
    void build()
    {
        console.reset(new TovixGuiPcVisualizationConsole(nullptr));
    }

    TovixPlainTextEdit* edit() const { return console->textArea(); }
    // The input line is the last block of the document, and its text includes the prompt "> ".
    QString lastLine() const { return edit()->document()->lastBlock().text(); }
    // Sends key events to the widget, so the text passes through its own key handling instead of
    // being put into the document.
    void type(const QString& text) { QTest::keyClicks(edit(), text); }
    void key(Qt::Key k) { QTest::keyClick(edit(), k); }

    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedConfigPath> config;
    std::unique_ptr<TovixGuiPcVisualizationConsole> console;
};

} // namespace

TEST_F(ConsoleTabTest, WithoutConsoleIniBlueCourierOnLightYellowGrey)
{
    build();
    const QFont font = edit()->font();
    EXPECT_EQ(font.family(), "Courier New");
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_TRUE(font.fixedPitch());
    EXPECT_EQ(edit()->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(edit()->palette().color(QPalette::Base), QColor(221, 221, 187));
    // No line end follows the prompt, which makes it the last block. The text has 17 + 2 + 2 = 21
    // characters, so the cursor is expected at position 21.
    EXPECT_EQ(edit()->toPlainText(), "ToVIX Interpreter\n\n> ");
    EXPECT_EQ(edit()->textCursor().position(), edit()->toPlainText().size());

    // SetUp emptied the registry, so its first entry is the one this console made in its
    // constructor.
    IniFileListEntry* pNode = getIniFileList();
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->displayName, "Console interpreter");
    EXPECT_EQ(pNode->iniFileName, "console.ini");
    // The entry stores a pointer to the base class. The cast converts the console's address in the
    // same way, including an offset if the base does not come first.
    EXPECT_EQ(pNode->object, static_cast<TovixAlgstructConfigIni*>(console.get()));
}

TEST_F(ConsoleTabTest, ColoursAreClampedIntoTheByteRange)
{
    struct Case
    {
        const char* value;
        int expected;
    };
    const Case cases[] = {{"300", 255}, {"-5", 0}, {"17", 17}, {"255", 255}, {"0", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The font on the second line shows that reading goes on after a value outside the range.
        writeFileBytes(folder + "console.ini",
                       std::string("ColorTextR = ") + c.value + "\r\nFontFamily = \"Mono\"\r\n");
        build();
        // The clamped number is what the settings hold, so 300 is kept as 255 and not merely cut
        // when the colour is made.
        EXPECT_EQ(console->settings().iColorTextR, c.expected);
        EXPECT_EQ(edit()->palette().color(QPalette::Text).red(), c.expected);
        EXPECT_EQ(edit()->font().family(), "Mono");
        // Deleted before the next round, because build() would otherwise construct the next
        // console beside this one.
        console.reset();
    }
}

TEST_F(ConsoleTabTest, DefaultTextHasTheFileLayout)
{
    build();
    // A percent sign and 113 dashes, 114 characters before the line end.
    const QString rule = "%" + QString(113, '-') + "\r\n";
    const QString text = console->generateIniText();
    const QStringList lines = text.split("\r\n");
    // Stops the test before the indexes up to 7 could run past a shorter list.
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[0] + "\r\n", rule);
    EXPECT_EQ(lines[1], "% ToVIX configuration file --- Settings of the console and interpreter");
    EXPECT_EQ(lines[2], "% ");
    EXPECT_EQ(lines[3], "% This file was automatically generated using the ToVIX ini file generation mechanism.");
    EXPECT_EQ(lines[4], "% ");
    // Date and time change from run to run, so only the fixed parts of these two lines are
    // compared.
    EXPECT_TRUE(lines[5].startsWith("% Date of generation: "));
    EXPECT_TRUE(lines[6].startsWith("% Time of generation: ") && lines[6].endsWith(" h"));
    EXPECT_EQ(lines[7], "% ToVIX version:      3.4.0");
    // Goes from the version line to its line end and past the two characters CR LF, so the body
    // starts with the rule that closes the header.
    const int iBody = text.indexOf("\r\n", text.indexOf("% ToVIX version:")) + 2;
    const QString body = text.mid(iBody);
    // Numbers are right-aligned to three places: 0 is written as two blanks and the digit, 255
    // fills the field.
    const QString expected = rule + "\r\n" + rule + "% Font settings\r\n" + rule +
                             "FontFamily = \"Courier New\"\r\n\r\n" +
                             rule + "% Font color (RGB)\r\n" + rule +
                             "ColorTextR =   0\r\nColorTextG =   0\r\nColorTextB = 255\r\n\r\n" + rule +
                             "% Background color (RGB)\r\n" + rule +
                             "ColorBaseR = 221\r\nColorBaseG = 221\r\nColorBaseB = 187\r\n\r\n";
    EXPECT_EQ(body, expected);
}

// Every key of the table: written by the console, read back by a new one.
TEST_F(ConsoleTabTest, EveryParameterRoundTripsThroughWriterAndReader)
{
    build();
    const tTovixAlgCoreParamTable* psTable = TovixGuiPcVisualizationConsole::parameterTable();
    // One font family and six colour components. A parameter added to the table changes this
    // count.
    EXPECT_EQ(paramElementCount(psTable, &console->settings()), 7);
    setParamTestValues(psTable, &console->settings(), 1.0f, 1);
    // A copy by value, kept as the reference for the settings read back.
    const TovixConsoleSettings written = console->settings();
    writeFileBytes(folder + "console.ini", iniFileBytes(console->generateIniText()).toStdString());
    // Capturing starts before the second console exists, because its constructor does the reading
    // that could warn.
    MessageCapture capture;
    std::unique_ptr<TovixGuiPcVisualizationConsole> reread(new TovixGuiPcVisualizationConsole(nullptr));
    EXPECT_TRUE(paramDifferences(psTable, &written, &reread->settings(), 1.0f, 1).isEmpty())
        << paramDifferences(psTable, &written, &reread->settings(), 1.0f, 1).join("\n").toStdString();
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    // And the defaults, written and read, stay the defaults.
    console.reset();
    freeIniFileList();
    // Without this the new console would read the test values again instead of starting from the
    // defaults.
    std::remove((folder + "console.ini").c_str());
    build();
    writeFileBytes(folder + "console.ini", iniFileBytes(console->generateIniText()).toStdString());
    reread.reset(new TovixGuiPcVisualizationConsole(nullptr));
    // Only the text after the version marker is compared, since the date and time above it may
    // differ between the two calls.
    EXPECT_EQ(console->generateIniText().section("% ToVIX version:", 1),
              reread->generateIniText().section("% ToVIX version:", 1));
}

TEST_F(ConsoleTabTest, EnteredLinesGoToTheHistoryAndTheInputStaysInTheLastLine)
{
    build();
    type("abc");
    EXPECT_EQ(lastLine(), "> abc");
    key(Qt::Key_Return);
    EXPECT_EQ(edit()->history(), QStringList{"abc"});
    // The index stands one past the newest entry, so the next Up reaches entry 0.
    EXPECT_EQ(edit()->historyIndex(), 1);
    EXPECT_EQ(edit()->toPlainText(), "ToVIX Interpreter\n\n> abc\n\n> ");

    // Backspace and Left right after the prompt do nothing.
    key(Qt::Key_Backspace);
    key(Qt::Key_Left);
    EXPECT_EQ(lastLine(), "> ");
    // Column 2 is the length of the prompt, the leftmost place these keys leave the cursor.
    EXPECT_EQ(edit()->textCursor().positionInBlock(), 2);

    // Typing in an earlier line types at the end of the input line.
    type("xy");
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(3);  // inside the banner
    edit()->setTextCursor(cursor);
    type("z");
    EXPECT_EQ(lastLine(), "> xyz");
    EXPECT_TRUE(edit()->toPlainText().startsWith("ToVIX Interpreter\n"));

    // A cursor at the start of the input line ends up behind the prompt.
    cursor = edit()->textCursor();
    // Column 0 lies before the prompt but in the input line, so "w" goes to column 2 and not to
    // the end as "z" did.
    cursor.movePosition(QTextCursor::StartOfBlock);
    edit()->setTextCursor(cursor);
    type("w");
    EXPECT_EQ(lastLine(), "> wxyz");
    // Backspace inside the typed text deletes as usual.
    key(Qt::Key_End);
    // End was needed first: the cursor stood behind "w", and Backspace would have deleted that
    // letter instead of "z".
    key(Qt::Key_Backspace);
    EXPECT_EQ(lastLine(), "> wxy");
}

TEST_F(ConsoleTabTest, UpAndDownRecallTheHistoryNewestFirst)
{
    build();
    // Empty history: Up and Down only clear the typed input.
    type("typed");
    key(Qt::Key_Up);
    EXPECT_EQ(lastLine(), "> ");
    type("again");
    key(Qt::Key_Down);
    EXPECT_EQ(lastLine(), "> ");

    for (const char* entry : {"first", "second", "third"})
    {
        type(entry);
        key(Qt::Key_Return);
    }
    ASSERT_EQ(edit()->history(), (QStringList{"first", "second", "third"}));

    // Down right after an entry clears; Up recalls the newest.
    type("partial");
    key(Qt::Key_Down);
    EXPECT_EQ(lastLine(), "> ");
    // The fourth Up finds nothing older and stays on "first".
    const char* const up[] = {"third", "second", "first", "first"};
    for (const char* expected : up)
    {
        key(Qt::Key_Up);
        EXPECT_EQ(lastLine(), QString("> ") + expected);
    }
    // Starts from "first", where the Up keys ended. At the newest entry Down stays on "third"; it
    // clears the line only when no entry is being recalled.
    const char* const down[] = {"second", "third", "third"};
    for (const char* expected : down)
    {
        key(Qt::Key_Down);
        EXPECT_EQ(lastLine(), QString("> ") + expected);
    }
    // A recalled entry is entered again like a typed one.
    key(Qt::Key_Return);
    EXPECT_EQ(edit()->history().last(), "third");
    // Duplicates are kept: first, second, third, third.
    EXPECT_EQ(edit()->history().size(), 4);
}

}  // namespace app_tabs_console_tab_test
