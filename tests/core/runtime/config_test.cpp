/*
 * Checks the configuration reader from text file to typed value. Most tests write small files into
 * a temporary folder that relative names resolve against, load them into a linked list of key and
 * value strings, and compare the list, the return codes and the captured messages with fixed
 * expectations. Getters work on such a list and leave the caller's variable alone when a key is
 * absent or its text is refused, so the tests preset the variables. The open-list counter and the
 * record of unread keys outlive a single list, so tests compare against a starting value or reset
 * them first. The last tests cover raw binary blobs, which use the same folder but no list.
 */
#include "core/runtime/config.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Copies the strings in list order, so the result can still be compared after the list is freed. A
// null list gives an empty result, which differs from an empty file: that one still has its
// FileName entry.
Entries entriesOf(const tTovixAlgCoreConfig* list)
{
    Entries result;
    for (; list; list = list->psNext)
        result.emplace_back(list->pcKey, list->pcValue);
    return result;
}

// The brackets make empty keys, empty values and stray blanks visible in a failure message: the
// line "=5" shows up as []=[5].
std::string dumpEntries(const Entries& entries)
{
    std::string out;
    for (const auto& e : entries)
        out += "[" + e.first + "]=[" + e.second + "]\n";
    return out;
}

// A temporary configuration folder that the core uses for relative names.
class ConfigFolder
{
public:
    // The path ends in a slash because path() and the tests append bare file names to it.
    ConfigFolder() : m_path(m_dir.path().toStdString() + "/"), m_scope(m_path) {}
    std::string path(const std::string& name) const { return m_path + name; }
    void write(const std::string& name, const std::string& bytes) const { writeFileBytes(path(name), bytes); }
    const std::string& folder() const { return m_path; }

private:
    // The order of these members matters. They are built from top to bottom, so m_path can use
    // m_dir and m_scope can use m_path. They are destroyed in reverse, so the scope ends before
    // the folder goes.
    QTemporaryDir m_dir;
    std::string m_path;
    ScopedConfigPath m_scope;
};

// Loads one file, returns its entries and frees it; the open-list counter
// comes back to where it was.
Entries loadEntries(const char* name)
{
    // Only the difference from this value is checked, so the helper also works while a caller
    // holds other lists open.
    const int before = TovixAlgCoreConfigGetOpenCount();
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad(name);
    // The copy has to be made before the free below, since the list's strings are not used after
    // it.
    Entries entries = entriesOf(list);
    // A load that gives no list must not count as open, hence the expected step of 0 for null. A
    // file with includes still counts as one.
    EXPECT_EQ(TovixAlgCoreConfigGetOpenCount(), before + (list ? 1 : 0));
    TovixAlgCoreConfigFree(list);
    EXPECT_EQ(TovixAlgCoreConfigGetOpenCount(), before);
    return entries;
}

} // namespace

// Line syntax: blanks and tabs in keys, quoting, ';' and '%' comments,
// further '=' in values, empty keys and values, line ends and lengths.
TEST(ConfigReader, LineSyntaxTable)
{
    // The key part "k300 = " takes 7 characters, so the line is 7 + 293 = 300 long. With 255
    // characters kept, 255 - 7 = 248 of the v's remain, and the cut-off rest must not turn up as a
    // line of its own.
    const std::string long300 = "k300 = " + std::string(293, 'v');
    // 5 + 249 = 254 characters, and the CR is the 255th. The line just fits, so no w may be lost
    // and the CR must still be recognised as part of the line end.
    const std::string long254 = "k254=" + std::string(249, 'w'); // 254 characters before CR LF
    struct Case
    {
        // Used only in failure messages, to tell which row failed.
        const char* name;
        std::string bytes;
        Entries expected; // after "FileName"
    };
    // Outside quotes blanks and tabs are dropped everywhere, so " \t e\t f =\t g h \t" gives key
    // "ef" and value "gh". Quotes protect blanks, ';' and '=', but not '%': "50%" in quotes ends
    // at the percent sign and leaves 50. Only the first '=' outside the value splits the line, so
    // "x = a=b" gives the value "a=b".
    const Case cases[] = {
        {"plain and spaced", "a=b\nc = d\n \t e\t f =\t g h \t\n", {{"a", "b"}, {"c", "d"}, {"ef", "gh"}}},
        {"blanks inside values vanish", "a = hello world\n", {{"a", "helloworld"}}},
        {"quotes keep blanks", "a = \"hello world\"\n", {{"a", "hello world"}}},
        {"pieces join", "a = \"x y\" z\n", {{"a", "x yz"}}},
        {"semicolon comment", "a = 5 ; gain in dB\n", {{"a", "5"}}},
        {"quoted semicolon and equals", "a = \"x;y=z\"\n", {{"a", "x;y=z"}}},
        {"percent comment", "a = 5 % note\n", {{"a", "5"}}},
        {"percent inside quotes ends the line", "a = \"50%\"\n", {{"a", "50"}}},
        {"comment lines", "% a = 1\n%----\nb = 2\n", {{"b", "2"}}},
        {"further equals belong to the value", "x = a=b\n", {{"x", "a=b"}}},
        {"empty key", "=5\n", {{"", "5"}}},
        {"empty value", "a =\n", {{"a", ""}}},
        {"lines without equals or empty", "just text\n\n   \nb=1\n", {{"b", "1"}}},
        {"unclosed quote runs to the end", "a = \"x ; y\n", {{"a", "x ; y"}}},
        {"CR LF", "a = 1\r\nb = \"two words\"\r\n", {{"a", "1"}, {"b", "two words"}}},
        {"last line without LF", "a = 1\nb = 2", {{"a", "1"}, {"b", "2"}}},
        {"last line ends in CR only", "a = 1\r\nb = 2\r", {{"a", "1"}, {"b", "2"}}},
        {"CR inside a line stays", "a = x\ry\n", {{"a", "x\ry"}}},
        {"keys are case-sensitive", "Key = 1\nkey = 2\n", {{"Key", "1"}, {"key", "2"}}},
        {"300-character line keeps 255", long300 + "\nnext = 1\n",
         {{"k300", std::string(255 - 7, 'v')}, {"next", "1"}}},
        {"254 characters and CR LF", long254 + "\r\nnext = 1\r\n", {{"k254", std::string(249, 'w')}, {"next", "1"}}},
        {"byte-order mark joins the first key", "\xEF\xBB\xBF" "a = 1\nb = 2\n", {{"\xEF\xBB\xBF" "a", "1"}, {"b", "2"}}},
        {"UTF-8 stays bytes", "name = \"M\xC3\xBCller\"\n", {{"name", "M\xC3\xBCller"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases)
    {
        // Each row gets a fresh folder and a fresh capture, so neither a file nor a message can
        // carry over from the row before.
        ConfigFolder folder;
        folder.write("t.ini", c.bytes);
        MessageCapture capture;
        // The loader puts a FileName entry with the name as passed ahead of the file's own keys.
        // The rows leave it out, and it is added here.
        Entries expected{{"FileName", "t.ini"}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        const Entries got = loadEntries("t.ini");
        EXPECT_EQ(got, expected) << c.name << "\n" << dumpEntries(got);
        // Odd input such as a line without '=', an unclosed quote or an overlong line is handled
        // without a message.
        EXPECT_TRUE(capture.entries().empty()) << c.name << "\n" << capture.dump();
    }
}

// FileName behaves like an ordinary key here: the loader has already entered it, so a FileName
// line in the file is a duplicate and cannot replace the real name.
TEST(ConfigReader, DuplicatesKeepTheFirstAndWarn)
{
    ConfigFolder folder;
    folder.write("t.ini", "a = 1\nb = 2\na = 3\nFileName = other\n");
    MessageCapture capture;
    const Entries got = loadEntries("t.ini");
    EXPECT_EQ(got, (Entries{{"FileName", "t.ini"}, {"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(capture.count("Configuration: Ignored duplicate parameter a in t.ini!", 2), 1) << capture.dump();
    EXPECT_EQ(capture.count("Configuration: Ignored duplicate parameter FileName in t.ini!", 2), 1) << capture.dump();
}

// Absence is reported through the null result alone, so a caller can probe for an optional file. A
// null list is also valid input further on: freeing it returns 0 without moving the counter, and a
// getter answers as for an absent key.
TEST(ConfigReader, MissingFileIsNullAndSilent)
{
    ConfigFolder folder;
    MessageCapture capture;
    const int before = TovixAlgCoreConfigGetOpenCount();
    EXPECT_EQ(TovixAlgCoreConfigLoad("absent.ini"), nullptr);
    EXPECT_EQ(TovixAlgCoreConfigLoad(folder.folder().c_str()), nullptr); // a folder is not a file
    EXPECT_EQ(TovixAlgCoreConfigLoad(nullptr), nullptr);
    EXPECT_EQ(TovixAlgCoreConfigLoad(std::string(300, 'n').c_str()), nullptr); // name beyond 255 characters
    EXPECT_EQ(TovixAlgCoreConfigGetOpenCount(), before);
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();
    EXPECT_EQ(TovixAlgCoreConfigFree(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreConfigGetOpenCount(), before);

    // The preset 42 shows that the getter does not write to its output when there is no list.
    int value = 42;
    EXPECT_EQ(TovixAlgCoreConfigGetInt("", "a", &value, nullptr), -1);
    EXPECT_EQ(value, 42);
}

// Includes: relative and absolute names, a chain, order against the
// including file's own keys, missing files, self-inclusion and depth.
TEST(ConfigReader, IncludeTable)
{
    // A name and its content, written to the folder before the load.
    struct File
    {
        const char* name;
        const char* bytes;
    };
    // One load with the list it must give, where the entries of an included file stand at the
    // place of the Include line, opened by a FileName entry of their own.
    struct Case
    {
        const char* name;
        std::vector<File> files; // the first one is loaded
        Entries expected;
        std::vector<const char*> warnings;
    };
    // The duplicate check is one-sided. A key in the included file that the including file has
    // already set is kept as a second entry without a warning, as with k = 1 and then k = 2 in the
    // first row. A key of the including file that follows the Include is checked against what the
    // include brought in, and is dropped with a warning. Expected entries therefore depend on
    // where the Include line stands.
    const Case cases[] = {
        {"included before wins silently",
         {{"main.ini", "k = 1\nInclude = sub.ini\nafter = 3\n"}, {"sub.ini", "k = 2\ns = 4\n"}},
         {{"FileName", "main.ini"}, {"k", "1"}, {"FileName", "sub.ini"}, {"k", "2"}, {"s", "4"}, {"after", "3"}},
         {}},
        {"key after the include is a duplicate",
         {{"main.ini", "Include = sub.ini\nk = 1\n"}, {"sub.ini", "k = 2\n"}},
         {{"FileName", "main.ini"}, {"FileName", "sub.ini"}, {"k", "2"}},
         {"Configuration: Ignored duplicate parameter k in main.ini!"}},
        {"chain of three",
         {{"a.ini", "a = 1\nInclude = b.ini\n"}, {"b.ini", "b = 2\nInclude = c.ini\n"}, {"c.ini", "c = 3"}},
         {{"FileName", "a.ini"}, {"a", "1"}, {"FileName", "b.ini"}, {"b", "2"}, {"FileName", "c.ini"}, {"c", "3"}},
         {}},
        {"duplicate inside the included file names that file",
         {{"main.ini", "Include = sub.ini\n"}, {"sub.ini", "k = 1\nk = 2\n"}},
         {{"FileName", "main.ini"}, {"FileName", "sub.ini"}, {"k", "1"}},
         {"Configuration: Ignored duplicate parameter k in sub.ini!"}},
        {"missing include is skipped silently",
         {{"main.ini", "Include = nothing.ini\nk = 1\n"}},
         {{"FileName", "main.ini"}, {"k", "1"}},
         {}},
        {"self include",
         {{"self.ini", "k = 1\nInclude = self.ini\nm = 2\n"}},
         {{"FileName", "self.ini"}, {"k", "1"}, {"m", "2"}},
         {"Configuration: Include of self.ini ignored (the file includes itself)."}},
        {"cycle through another file, spelled differently",
         {{"x.ini", "Include = y.ini\nx = 1\n"}, {"y.ini", "Include = ./x.ini\ny = 1\n"}},
         {{"FileName", "x.ini"}, {"FileName", "y.ini"}, {"y", "1"}, {"x", "1"}},
         {"Configuration: Include of ./x.ini ignored (the file includes itself)."}},
    };
    for (const Case& c : cases)
    {
        // The Include lines use relative names, so the folder must be the active configuration
        // folder for the whole row.
        ConfigFolder folder;
        for (const File& f : c.files)
            folder.write(f.name, f.bytes);
        MessageCapture capture;
        const Entries got = loadEntries(c.files.front().name);
        EXPECT_EQ(got, c.expected) << c.name << "\n" << dumpEntries(got);
        // Comparing the total as well catches a warning that no row expects; the loop below only
        // proves that the expected ones are there once each.
        EXPECT_EQ(static_cast<size_t>(capture.count("Configuration:")), c.warnings.size()) << c.name << "\n"
                                                                                             << capture.dump();
        for (const char* w : c.warnings)
            EXPECT_EQ(capture.count(w, 2), 1) << c.name << "\n" << capture.dump();
    }
}

// Only regular files are read: a device that never ends, a FIFO without a
// writer and a folder are refused at once, the rest of the file is kept.
TEST(ConfigReader, IncludeOfNonRegularFileIsRefused)
{
    ConfigFolder folder;
    // Opening a FIFO for reading normally blocks until a writer appears. A loader that opened it
    // that way would hang this test rather than fail it.
    ASSERT_EQ(mkfifo(folder.path("pipe.ini").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.path("dir.ini").c_str(), 0700), 0);
    const char* names[] = {"/dev/zero", "pipe.ini", "dir.ini"};
    for (const char* name : names)
    {
        // main.ini is written anew for each name. The key b after the Include shows that reading
        // goes on past the refused line.
        folder.write("main.ini", std::string("a = 1\nInclude = ") + name + "\nb = 2\n");
        MessageCapture capture;
        EXPECT_EQ(loadEntries("main.ini"), (Entries{{"FileName", "main.ini"}, {"a", "1"}, {"b", "2"}})) << name;
        EXPECT_EQ(capture.count(std::string("Configuration: Include of ") + name + " ignored (not a regular file).", 2),
                  1)
            << name << capture.dump();
    }
    // Loaded directly, they give no list (as a missing file does).
    for (const char* name : names)
        EXPECT_EQ(TovixAlgCoreConfigLoad(name), nullptr) << name;
}

TEST(ConfigReader, AbsoluteIncludeAndAbsoluteName)
{
    ConfigFolder config;
    // A second folder outside the configuration folder: if the loader put the configuration folder
    // in front of the absolute name, the file would not be found.
    QTemporaryDir other;
    const std::string subPath = other.path().toStdString() + "/sub.ini";
    writeFileBytes(subPath, "s = 1\n");
    config.write("main.ini", "Include = " + subPath + "\n");
    // The FileName entry of the included file holds the full path, exactly as the Include line
    // spelled it.
    EXPECT_EQ(loadEntries("main.ini"), (Entries{{"FileName", "main.ini"}, {"FileName", subPath}, {"s", "1"}}));
    // An absolute name is used unchanged; the entry keeps it as passed.
    EXPECT_EQ(loadEntries(subPath.c_str()), (Entries{{"FileName", subPath}, {"s", "1"}}));
}

TEST(ConfigReader, IncludeDepthIsBounded)
{
    // The files exist well past the limit, so the chain ends because of the bound and not because
    // a file is missing.
    ConfigFolder folder;
    // f0 includes f1 ... f19: files up to f16 are read, f17 is refused.
    for (int i = 0; i < 20; ++i)
        folder.write("f" + std::to_string(i) + ".ini",
                     "k" + std::to_string(i) + " = " + std::to_string(i) + "\nInclude = f" + std::to_string(i + 1) + ".ini\n");
    MessageCapture capture;
    const Entries got = loadEntries("f0.ini");
    // Every file read adds two entries, its FileName and its k. With 16 nested includes below f0
    // that makes 17 files and 34 entries, the last one being k16.
    EXPECT_EQ(got.size(), 2u * (TOVIX_CONFIG_MAX_INCLUDE_DEPTH + 1));
    EXPECT_EQ(got.back(), (std::pair<std::string, std::string>{"k16", "16"}));
    EXPECT_EQ(capture.count("Configuration: Include of f17.ini ignored (more than 16 nested includes).", 2), 1)
        << capture.dump();
}

// The closing check reports a count other than zero and then sets it to zero, without freeing
// anything. Lists still open at that point stay usable, but freeing them later takes the counter
// below zero, which the second half of the test relies on.
TEST(ConfigReader, OpenListCounterAndClosingCheck)
{
    ConfigFolder folder;
    folder.write("main.ini", "Include = sub.ini\n");
    folder.write("sub.ini", "a = 1\n");
    // Called before the capture starts, so a report about leftovers is not among the messages
    // counted below.
    TovixAlgCoreConfigCheckClosed(); // start from 0 whatever earlier tests left

    MessageCapture capture;
    tTovixAlgCoreConfig* one = TovixAlgCoreConfigLoad("main.ini");
    tTovixAlgCoreConfig* two = TovixAlgCoreConfigLoad("sub.ini");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(TovixAlgCoreConfigGetOpenCount(), 2); // the including list counts once
    TovixAlgCoreConfigFree(one);
    // One of the two lists is still open, so the report says 1, and the counter goes to 0 although
    // that list still exists.
    TovixAlgCoreConfigCheckClosed();
    EXPECT_EQ(capture.count("Configuration: 1 config files have not been closed!", 2), 1) << capture.dump();
    EXPECT_EQ(TovixAlgCoreConfigGetOpenCount(), 0);
    TovixAlgCoreConfigFree(two); // freed after the check: the counter goes below 0 ...
    TovixAlgCoreConfigCheckClosed();
    EXPECT_EQ(capture.count("Configuration: -1 config files have not been closed!", 2), 1) << capture.dump();
    // ... and after the report it starts from 0 again; a clean check says nothing.
    const size_t messages = capture.entries().size();
    // Load and free cancel out, so the counter is 0 again and the check below must add no message.
    TovixAlgCoreConfigFree(TovixAlgCoreConfigLoad("sub.ini"));
    TovixAlgCoreConfigCheckClosed();
    EXPECT_EQ(capture.entries().size(), messages);
}

// Takes one file through every getter. The order matters in places: the capture is expected to be
// empty up to the timing conversions, and the refusals that do produce messages come after that.
TEST(ConfigGetters, TypedValuesTable)
{
    ConfigFolder folder;
    // The blank in a value such as "0,5" is not the point here, the comma is: it serves as a
    // decimal separator. z has both a .re and a .im key while half has only .re, for the complex
    // reads further down.
    folder.write("t.ini", "b1 = true\nb2 = True\nb3 = TRUE\nb4 = 1\nb5 = 1.0\n"
                          "b6 = false\nb7 = 0\nb8 = FALSE\nb9 = 0.0\nb10 = -0\nb11 = T\nb12 = f\n"
                          "n1 = yes\nn2 = on\nn3 =\nn4 = maybe\nn5 = 2\nn6 = truely\nn7 = 1x\n"
                          "i = -42\nf = 0,5\nd = 0.1\ns = \"C:/data/x y.wav\"\nc = xyz\nempty =\n"
                          "db = -6.0206\nmuted = -inf\nsec = 0.5\nrate = 20\n"
                          "z.re = 1.5\nz.im = -2\nhalf.re = 3\n"
                          "Iccgain = 2\n");
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("t.ini");
    ASSERT_NE(list, nullptr);
    MessageCapture capture;

    const char* trueKeys[] = {"b1", "b2", "b3", "b4", "b5", "b11"};
    const char* falseKeys[] = {"b6", "b7", "b8", "b9", "b10", "b12"};
    for (const char* key : trueKeys)
    {
        // Preset to the opposite of the expected result, so a getter that returned 0 without
        // writing would be caught. The false keys below start from 1 for the same reason.
        T_BOOL value = 0;
        EXPECT_EQ(TovixAlgCoreConfigGetBool("", key, &value, list), 0);
        EXPECT_EQ(value, 1) << key;
    }
    for (const char* key : falseKeys)
    {
        T_BOOL value = 1;
        EXPECT_EQ(TovixAlgCoreConfigGetBool("", key, &value, list), 0);
        EXPECT_EQ(value, 0) << key;
    }
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();
    T_INT i = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetInt("", "i", &i, list), 0);
    EXPECT_EQ(i, -42);
    T_FLOAT f = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetFloat("", "f", &f, list), 0);
    EXPECT_EQ(f, 0.5f);
    double d = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetDouble("", "d", &d, list), 0);
    // A float 0.1 widened to double would be about 0.10000000149 and fail this exact comparison.
    EXPECT_EQ(d, 0.1); // parsed in double precision, not widened from float
    char text[TOVIX_CONFIG_TEXT_SIZE];
    EXPECT_EQ(TovixAlgCoreConfigGetString("", "s", text, list), 0);
    EXPECT_STREQ(text, "C:/data/x y.wav");
    char ch = 'q';
    // Only the first character of "xyz" is taken, and the rest is no error.
    EXPECT_EQ(TovixAlgCoreConfigGetChar("", "c", &ch, list), 0);
    EXPECT_EQ(ch, 'x');
    // An empty value is valid for a character and gives the terminator. The number getters refuse
    // an empty value instead.
    EXPECT_EQ(TovixAlgCoreConfigGetChar("", "empty", &ch, list), 0);
    EXPECT_EQ(ch, '\0');

    T_FLOAT linear = 0;
    // 10^(-6.0206 / 20) is 0.5. Minus infinity dB, read next, must come out as exactly 0.
    EXPECT_EQ(TovixAlgCoreConfigGetDbAsLinear("", "db", &linear, list), 0);
    EXPECT_NEAR(linear, 0.5, 1e-6);
    EXPECT_EQ(TovixAlgCoreConfigGetDbAsLinear("", "muted", &linear, list), 0);
    EXPECT_EQ(linear, 0.0f);

    T_INT frames = 0;
    // Seconds become frames: 0.5 * 44100 / 64 = 344.53, so cutting off the fraction would give 344
    // and fail.
    EXPECT_EQ(TovixAlgCoreConfigGetSamples("", "sec", &frames, list, 64, 44100.0f), 0);
    EXPECT_EQ(frames, 345); // 344.53
    T_FLOAT smoothing = 0;
    // The value 20 is used as dB per second. One frame lasts 64 / 44100 s, about 1.45 ms, which
    // makes about 0.029 dB per frame. The smoothing constant is 1 - 10^(-0.029 / 20), about
    // 0.0033, and the rising factor below is about 1.0033.
    EXPECT_EQ(TovixAlgCoreConfigGetSmoothingConstant("", "rate", &smoothing, list, 64, 44100.0f), 0);
    EXPECT_NEAR(smoothing, 1.0 - std::pow(10.0, -20.0 / 20.0 * 64.0 / 44100.0), 1e-7);
    T_FLOAT factor = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetRateAsFactor("", "rate", &factor, list, 64, 44100.0f), 0);
    EXPECT_NEAR(factor, std::pow(10.0, 20.0 / 20.0 * 64.0 / 44100.0), 1e-6);
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();

    // Invalid timing is refused with a message, out untouched.
    frames = 7;
    // The frame shift is the divisor in this conversion, so 0 cannot give a result even though the
    // key itself is fine.
    EXPECT_EQ(TovixAlgCoreConfigGetSamples("", "sec", &frames, list, 0, 44100.0f), -1);
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(capture.count("Configuration: Cannot convert sec with frame shift 0", 3), 1) << capture.dump();

    // Typed access by the signal layer's codes.
    tTovixAlgCoreComplex z{9.0f, 9.0f};
    // Code 3 builds its result from two keys, z.re and z.im; there is no key named plain z in the
    // file.
    EXPECT_EQ(TovixAlgCoreConfigGetTyped("", "z", 3, &z, list), 0);
    EXPECT_EQ(z.re, 1.5f);
    EXPECT_EQ(z.im, -2.0f);
    z = {9.0f, 9.0f};
    // Both parts must exist before either is written, so z keeps 9 in both fields and is never
    // left half updated.
    EXPECT_EQ(TovixAlgCoreConfigGetTyped("", "half", 3, &z, list), -1); // only ".re" exists
    EXPECT_EQ(z.re, 9.0f);
    EXPECT_EQ(z.im, 9.0f);
    EXPECT_EQ(TovixAlgCoreConfigGetTyped("", "c", 0, &ch, list), 0);
    EXPECT_EQ(ch, 'x');
    i = 0;
    // Prefix and key are joined without a separator, "Icc" + "gain" giving the file's key Iccgain.
    EXPECT_EQ(TovixAlgCoreConfigGetTyped("Icc", "gain", 1, &i, list), 0);
    EXPECT_EQ(i, 2);
    f = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetTyped("", "f", 2, &f, list), 0);
    EXPECT_EQ(f, 0.5f);
    T_BOOL flag = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetTyped("", "b1", 7, &flag, list), 0);
    EXPECT_EQ(flag, 1);
    double untouched = 3.0;
    // Codes 4 and 5 are turned down with -1 although the keys d and i exist and hold valid
    // numbers, and the output is not touched.
    EXPECT_EQ(TovixAlgCoreConfigGetTyped("", "d", 4, &untouched, list), -1);
    EXPECT_EQ(TovixAlgCoreConfigGetTyped("", "i", 5, &untouched, list), -1);
    EXPECT_EQ(untouched, 3.0);

    // Absent keys leave the default and say nothing.
    const size_t messages = capture.entries().size();
    i = 11;
    EXPECT_EQ(TovixAlgCoreConfigGetInt("", "nothing", &i, list), -1);
    EXPECT_EQ(i, 11);
    EXPECT_EQ(TovixAlgCoreConfigGetInt("Icc", "i", &i, list), -1); // prefix + key must match exactly
    EXPECT_EQ(capture.entries().size(), messages);
    // Anything else is no boolean: refused like a number that does not
    // parse, the value (the default) stays, an error names key and text.
    for (const char* key : {"n1", "n2", "n3", "n4", "n5", "n6", "n7"})
    {
        // Each key has its own capture, so the count of 1 below applies to one key and one preset
        // value.
        MessageCapture refused;
        // Running with both presets catches a getter that falls back to a fixed value on refusal.
        // The two messages differ in their last word, so each is counted once.
        for (const T_BOOL before : {T_BOOL(0), T_BOOL(1)})
        {
            T_BOOL value = before;
            EXPECT_EQ(TovixAlgCoreConfigGetBool("", key, &value, list), TOVIX_CONFIG_REFUSED) << key;
            EXPECT_EQ(value, before) << key;
            // The quoted text is the stored value, which for n3 is empty. Texts such as "truely"
            // and "1x" begin like a valid boolean, so the whole text has to match and not just its
            // start.
            const std::string text = std::string("TovixAlgCoreConfigGetBool: Could not parse boolean (true, false, 1 "
                                                 "or 0)! Key ") +
                                     key + " in t.ini: \"" + TovixAlgCoreConfigFind("", key, list)->pcValue +
                                     "\" is refused, the value stays " + (before ? "true" : "false") + ".";
            EXPECT_EQ(refused.count(text, TOVIX_MESSAGE_ERROR), 1) << refused.dump();
        }
    }

    TovixAlgCoreConfigFree(list);
}

TEST(ConfigGetters, NumberFormsAndBadValues)
{
    ConfigFolder folder;
    // The value of bigint is larger than a 32-bit integer can hold, and "1.5x" is a valid number
    // with one character too many.
    folder.write("t.ini", "e1 = 1e-06\ne2 = 1.23457e+06\nninf = -inf\npinf = inf\ncomma = 0,5\nneg = -0.5\nplus = +3\n"
                          "bad = 1.5x\nbigint = 99999999999\n");
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("t.ini");
    ASSERT_NE(list, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* key;
        float value;
    };
    const Case cases[] = {{"e1", 1e-06f}, {"e2", 1.23457e+06f}, {"ninf", -inf}, {"pinf", inf},
                          {"comma", 0.5f}, {"neg", -0.5f},      {"plus", 3.0f}};
    // Each form goes through the float and the double getter, which must agree once the double is
    // narrowed to float.
    for (const Case& c : cases)
    {
        MessageCapture capture;
        T_FLOAT f = 0;
        EXPECT_EQ(TovixAlgCoreConfigGetFloat("", c.key, &f, list), 0);
        EXPECT_EQ(f, c.value) << c.key;
        double d = 0;
        EXPECT_EQ(TovixAlgCoreConfigGetDouble("", c.key, &d, list), 0);
        EXPECT_EQ(static_cast<float>(d), c.value) << c.key;
        EXPECT_TRUE(capture.entries().empty()) << c.key << capture.dump();
    }
    // A number with trailing text is no number: refused, the value (the
    // default) stays, and an error names the key, the file and the text.
    MessageCapture capture;
    T_FLOAT f = 44100.0f;
    EXPECT_EQ(TovixAlgCoreConfigGetFloat("", "bad", &f, list), TOVIX_CONFIG_REFUSED);
    EXPECT_EQ(f, 44100.0f);
    double d = 2.5;
    EXPECT_EQ(TovixAlgCoreConfigGetDouble("", "bad", &d, list), TOVIX_CONFIG_REFUSED);
    EXPECT_EQ(d, 2.5);
    // Two messages, one from the float getter and one from the double getter. The next check finds
    // only one of them, because the kept values differ: 44100 against 2.5.
    EXPECT_EQ(capture.count("StringToFloat: Could not parse number!", TOVIX_MESSAGE_ERROR), 2) << capture.dump();
    EXPECT_EQ(capture.count("Could not parse number! Key bad in t.ini: \"1.5x\" is refused, the value stays 44100.",
                            TOVIX_MESSAGE_ERROR),
              1)
        << capture.dump();
    T_INT i = 64;
    // An integer out of range is refused and not clamped, unlike the infinite time at the end of
    // this test.
    EXPECT_EQ(TovixAlgCoreConfigGetInt("", "bigint", &i, list), TOVIX_CONFIG_REFUSED);
    EXPECT_EQ(i, 64);
    EXPECT_EQ(capture.count("TovixAlgCoreStringToInt: Could not parse number! Key bigint in t.ini: \"99999999999\" "
                            "is refused, the value stays 64.",
                            TOVIX_MESSAGE_ERROR),
              1)
        << capture.dump();
    // Every getter refuses the same texts and keeps its value; the time
    // getters name it in the file's unit.
    folder.write("bad.ini", "khz = 44.1kHz\nempty =\nsign = -\npoint = .\nword = two\nint = 1.5\nnan = nan\n");
    tTovixAlgCoreConfig* bad = TovixAlgCoreConfigLoad("bad.ini");
    ASSERT_NE(bad, nullptr);
    // None of these texts is a number for any getter. Note that "nan" is refused while "inf" and
    // "-inf" were accepted above. The key int is left out because 1.5 is a valid float.
    for (const char* key : {"khz", "empty", "sign", "point", "word", "nan"})
    {
        SCOPED_TRACE(key);
        MessageCapture refused;
        // The presets are chosen for the message check at the end of the loop: 0.5 is shown as 20
        // * log10(0.5) = -6.0206 dB.
        T_FLOAT fv = 0.5f;
        EXPECT_EQ(TovixAlgCoreConfigGetFloat("", key, &fv, bad), TOVIX_CONFIG_REFUSED);
        EXPECT_EQ(fv, 0.5f);
        EXPECT_EQ(TovixAlgCoreConfigGetDbAsLinear("", key, &fv, bad), TOVIX_CONFIG_REFUSED);
        EXPECT_EQ(fv, 0.5f);
        EXPECT_EQ(TovixAlgCoreConfigGetSmoothingConstant("", key, &fv, bad, 64, 44100.0f), TOVIX_CONFIG_REFUSED);
        EXPECT_EQ(TovixAlgCoreConfigGetRateAsFactor("", key, &fv, bad, 64, 44100.0f), TOVIX_CONFIG_REFUSED);
        EXPECT_EQ(fv, 0.5f);
        T_INT iv = 441;
        EXPECT_EQ(TovixAlgCoreConfigGetSamples("", key, &iv, bad, 64, 44100.0f), TOVIX_CONFIG_REFUSED);
        EXPECT_EQ(iv, 441);
        EXPECT_EQ(TovixAlgCoreConfigGetInt("", key, &iv, bad), TOVIX_CONFIG_REFUSED);
        EXPECT_EQ(iv, 441);
        tTovixAlgCoreComplex z{1.0f, 2.0f};
        // Typed access with code 2 goes through the same refusal as the plain float getter. The
        // complex variable only lends a float to write to.
        EXPECT_EQ(TovixAlgCoreConfigGetTyped("", key, 2, &z.re, bad), TOVIX_CONFIG_REFUSED);
        EXPECT_EQ(z.re, 1.0f);
        // One message for each of the seven getter calls in this pass. A call added to the loop
        // changes this number.
        EXPECT_EQ(refused.count("Could not parse number! Key " + std::string(key) + " in bad.ini", TOVIX_MESSAGE_ERROR),
                  7)
            << refused.dump();
        // In dB (0.5 is -6.0206 dB) and in seconds (441 frames of 64 at 44.1 kHz).
        EXPECT_TRUE(refused.contains("is refused, the value stays -6.0206.")) << refused.dump();
        // 441 frames * 64 / 44100 = 0.64 seconds: the kept value is converted back to the unit the
        // user wrote in the file.
        EXPECT_TRUE(refused.contains("is refused, the value stays 0.64.")) << refused.dump();
    }
    // The integer getter refuses 1.5 and does not cut it down to 1.
    T_INT iv = 3;
    EXPECT_EQ(TovixAlgCoreConfigGetInt("", "int", &iv, bad), TOVIX_CONFIG_REFUSED);
    EXPECT_EQ(iv, 3);
    TovixAlgCoreConfigFree(bad);
    // A prefixed key, in a file that includes another.
    folder.write("inc.ini", "Include = t.ini\nModule fGain = loud\n");
    tTovixAlgCoreConfig* inc = TovixAlgCoreConfigLoad("inc.ini");
    ASSERT_NE(inc, nullptr);
    f = 0.0f;
    // The file's "Module fGain" loses its blank and is stored as ModulefGain, which is what prefix
    // and key join to. The list mixes keys of both files, so the message names the loaded file "or
    // a file it includes".
    EXPECT_EQ(TovixAlgCoreConfigGetFloat("Module", "fGain", &f, inc), TOVIX_CONFIG_REFUSED);
    EXPECT_TRUE(capture.contains("Key ModulefGain in inc.ini or a file it includes: \"loud\" is refused, the value "
                                 "stays 0.",
                                 TOVIX_MESSAGE_ERROR))
        << capture.dump();
    TovixAlgCoreConfigFree(inc);
    // A muted time ("inf" seconds) saturates instead of overflowing the int.
    T_INT frames = 0;
    // Converting an infinite float to an integer is undefined in C++, so the getter has to limit
    // the value first; the largest T_INT is the expected result.
    EXPECT_EQ(TovixAlgCoreConfigGetSamples("", "pinf", &frames, list, 64, 44100.0f), 0);
    EXPECT_EQ(frames, std::numeric_limits<T_INT>::max());
    TovixAlgCoreConfigFree(list);
}

// Values as long as a line allows are read in full through every number
// getter, without a message (strtod is the reference).
TEST(ConfigGetters, LongNumbersAreReadInFull)
{
    // 127 characters of digits and point. The values here are far longer than usual numbers but
    // still fit in a 255-character line.
    const std::string point126 = "." + std::string(126, '3');
    const std::string big = "1" + std::string(130, '0');
    // The 200 zeros and the exponent nearly cancel: 25 * 10^-202 * 10^190 = -2.5e-11 with the
    // sign. A reader that stopped early would see only zeros and return 0.
    const std::string tiny = "-0," + std::string(200, '0') + "25e190";
    ConfigFolder folder;
    folder.write("t.ini", "a = " + point126 + "\r\nb = " + big + "\r\nc = " + tiny + "\r\n");
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("t.ini");
    ASSERT_NE(list, nullptr);
    std::string tinyDot = tiny;
    // strtod expects a point in the default C locale and would stop at the comma, so the reference
    // string gets one at index 2, right after "-0".
    tinyDot[2] = '.';
    const std::pair<const char*, double> cases[] = {{"a", std::strtod(point126.c_str(), nullptr)},
                                                    {"b", 1e130},
                                                    {"c", std::strtod(tinyDot.c_str(), nullptr)}};
    for (const auto& c : cases)
    {
        MessageCapture capture;
        double d = 0;
        EXPECT_EQ(TovixAlgCoreConfigGetDouble("", c.first, &d, list), 0);
        EXPECT_EQ(d, c.second) << c.first;
        T_FLOAT f = 0;
        // 1e130 is beyond the range of float. With IEEE arithmetic infinity is expected on both
        // sides, with no refusal and no message.
        EXPECT_EQ(TovixAlgCoreConfigGetFloat("", c.first, &f, list), 0);
        EXPECT_EQ(f, static_cast<float>(c.second)) << c.first;
        T_FLOAT linear = 0;
        // Only success and the absence of a message are checked here; the linear value is not
        // compared.
        EXPECT_EQ(TovixAlgCoreConfigGetDbAsLinear("", c.first, &linear, list), 0);
        EXPECT_TRUE(capture.entries().empty()) << c.first << capture.dump();
    }
    // Checks the reference itself against the value worked out by hand, so the comparison above
    // does not rest on strtod alone.
    EXPECT_EQ(std::strtod(tinyDot.c_str(), nullptr), -2.5e-11);
    TovixAlgCoreConfigFree(list);
}

// The reader drops the blank from "Detection Range" when it stores the key, so only the joined
// spelling can match. Asking with the blank gives the same -1 as an absent key, plus a message,
// because such a call can never succeed.
TEST(ConfigGetters, KeyWithBlankIsReportedAndNotFound)
{
    ConfigFolder folder;
    folder.write("t.ini", "Detection Range = 3\n");
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("t.ini");
    MessageCapture capture;
    T_INT value = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetInt("", "DetectionRange", &value, list), 0);
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(capture.entries().empty());
    value = 0;
    EXPECT_EQ(TovixAlgCoreConfigGetInt("Mod", "Detection Range", &value, list), -1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(capture.count("The configuration key 'Detection Range' (module 'Mod') contains spaces. This will not work.", 3),
              1)
        << capture.dump();
    // The direct lookup misses as well, since the stored key is DetectionRange.
    EXPECT_EQ(TovixAlgCoreConfigFind("", "Detection Range", list), nullptr);
    TovixAlgCoreConfigFree(list);
}

// Records what the loads of each file held and asked for, and stops
// recording when the test ends.
struct UnreadRecording
{
    // The reset comes first, so nothing recorded by an earlier test is named in this one.
    UnreadRecording()
    {
        TovixAlgCoreConfigResetUnread();
        TovixAlgCoreConfigTrackUnread();
    }
    // As a destructor this also runs when a failed ASSERT leaves the test early, so recording does
    // not stay on for the tests that follow.
    ~UnreadRecording() { TovixAlgCoreConfigResetUnread(); }
};

// Keys that no reader asked for (a misspelt one, one in an included file)
// are named once per file with their lines, when the start-up has read
// every file; a key that any load of the file asked for counts as read (two
// owners, each reading its own section of one file).  After that, each free
// names the unread keys of its files at once.
TEST(ConfigUnread, KeysNoReaderAskedForAreNamedOncePerFile)
{
    ConfigFolder folder;
    UnreadRecording recording;
    folder.write("main.ini", "% parameters\nfSampleRate = 16000\nfSampelRate = 44100\nInclude = sub.ini\n"
                             "Module iGain = 3\nfSampleRate = 8000\nModule iGian = 4\n");
    folder.write("sub.ini", "used = 1\n\nunusedSub = 2\n");
    MessageCapture capture;
    {
        tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("main.ini");
        ASSERT_NE(list, nullptr);
        T_FLOAT f = 0;
        T_INT i = 0;
        EXPECT_EQ(TovixAlgCoreConfigGetFloat("", "fSampleRate", &f, list), 0);
        EXPECT_EQ(TovixAlgCoreConfigGetInt("", "used", &i, list), 0);
        // Asking for a key that no file holds just returns -1 and must not show up in the report.
        EXPECT_EQ(TovixAlgCoreConfigGetInt("", "absent", &i, list), -1);
        // At this point Module iGain is still unread. It must not be named yet, because the second
        // owner below reads it.
        TovixAlgCoreConfigFree(list);
    }
    {
        // A second owner of the file, with its own section.
        tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("main.ini");
        ASSERT_NE(list, nullptr);
        T_INT i = 0;
        // The reads of this load are added to those of the first one, so iGain now counts as read
        // for the file as a whole.
        EXPECT_EQ(TovixAlgCoreConfigGetInt("Module", "iGain", &i, list), 0);
        TovixAlgCoreConfigFree(list);
    }
    EXPECT_EQ(capture.count("holds keys that no setting reads"), 0) << capture.dump();
    TovixAlgCoreConfigReportUnread();
    // One message for main.ini and one for sub.ini: an included file is reported under its own
    // path with its own line numbers.
    EXPECT_EQ(capture.count("holds keys that no setting reads"), 2) << capture.dump();
    EXPECT_EQ(capture.count("Configuration: " + folder.path("main.ini") +
                                " holds keys that no setting reads (misspelt?): fSampelRate (line 3), ModuleiGian "
                                "(line 7).",
                            TOVIX_MESSAGE_WARNING),
              1)
        << capture.dump();
    EXPECT_EQ(capture.count("Configuration: " + folder.path("sub.ini") +
                                " holds keys that no setting reads (misspelt?): unusedSub (line 3).",
                            TOVIX_MESSAGE_WARNING),
              1)
        << capture.dump();
    // Named once: neither a second report nor a later load names them again.
    TovixAlgCoreConfigReportUnread();
    // This load asks for no key at all, yet the file has been reported already and stays quiet.
    TovixAlgCoreConfigFree(TovixAlgCoreConfigLoad("main.ini"));
    EXPECT_EQ(capture.count("holds keys that no setting reads"), 2) << capture.dump();
    // A file first read after the report is named when it is freed.
    folder.write("late.ini", "a = 1\nb = 2\n");
    tTovixAlgCoreConfig* late = TovixAlgCoreConfigLoad("late.ini");
    ASSERT_NE(late, nullptr);
    // A plain lookup is enough to mark a key as read; no typed getter is needed.
    EXPECT_NE(TovixAlgCoreConfigFind("", "a", late), nullptr);
    TovixAlgCoreConfigFree(late);
    EXPECT_EQ(capture.count("Configuration: " + folder.path("late.ini") +
                                " holds keys that no setting reads (misspelt?): b (line 2).",
                            TOVIX_MESSAGE_WARNING),
              1)
        << capture.dump();
}

// A reader that knows a family of keys counts them all as read, also rows
// it does not read in this run: "%d" stands for a number, "%s" for a name.
TEST(ConfigUnread, KeysOfAKnownPatternCountAsRead)
{
    ConfigFolder folder;
    UnreadRecording recording;
    // The first three keys fit "Ch %d Gain", the negative number included. ChxGain has no number,
    // ChGain has nothing in its place, and Ch3Gainx has text left over, so these three stay
    // unread. InBank2Name splits into Bank and 2.
    folder.write("p.ini", "Ch0Gain = 1\nCh12Gain = 2\nCh-1Gain = 3\nChxGain = 4\nChGain = 5\nCh3Gainx = 6\n"
                          "InBank2Name = a\nIn2Name = b\n");
    MessageCapture capture;
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("p.ini");
    ASSERT_NE(list, nullptr);
    // The blanks in the pattern are ignored, in line with stored keys that have lost theirs.
    // Marking needs the list, so it must happen before the free.
    TovixAlgCoreConfigMarkPattern("Ch %d Gain", list);
    // "%s" needs at least one character before the number, so In2Name does not fit and is named as
    // unread.
    TovixAlgCoreConfigMarkPattern("In%s%dName", list);
    TovixAlgCoreConfigFree(list);
    TovixAlgCoreConfigReportUnread();
    EXPECT_EQ(capture.count("Configuration: " + folder.path("p.ini") +
                                " holds keys that no setting reads (misspelt?): ChxGain (line 4), ChGain (line 5), "
                                "Ch3Gainx (line 6), In2Name (line 8).",
                            TOVIX_MESSAGE_WARNING),
              1)
        << capture.dump();
}

// Without recording (unit tests, tools) nothing is named, and a value that
// is refused still counts as asked for.
TEST(ConfigUnread, NothingIsNamedWithoutRecordingAndRefusedKeysCountAsRead)
{
    ConfigFolder folder;
    folder.write("t.ini", "x = 1\ny = 2\n");
    MessageCapture capture;
    // Switches off any recording that is still active, so the load below runs without it.
    TovixAlgCoreConfigResetUnread();
    TovixAlgCoreConfigFree(TovixAlgCoreConfigLoad("t.ini"));
    TovixAlgCoreConfigReportUnread();
    EXPECT_EQ(capture.count("holds keys that no setting reads"), 0) << capture.dump();
    // Recording starts only now, so t.ini, loaded before, is not part of the last report.
    UnreadRecording recording;
    folder.write("r.ini", "bFlag = maybe\n");
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("r.ini");
    T_BOOL b = 0;
    // The reader did ask for bFlag and its refusal has its own message, so calling the key
    // misspelt as well would mislead.
    EXPECT_EQ(TovixAlgCoreConfigGetBool("", "bFlag", &b, list), TOVIX_CONFIG_REFUSED);
    TovixAlgCoreConfigFree(list);
    TovixAlgCoreConfigReportUnread();
    EXPECT_EQ(capture.count("holds keys that no setting reads"), 0) << capture.dump();
}

TEST(ConfigBlob, WriteReadAndLengthMismatch)
{
    ConfigFolder folder;
    const float gains[4] = {1.0f, 0.5f, -2.0f, 1e-6f};
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreWriteConfigBlob("mic_calibration.cfg", gains, sizeof gains), 0);
    // The file holds the bare bytes of the array with no header, so its length is the only thing a
    // read can check.
    EXPECT_EQ(readFileBytes(folder.path("mic_calibration.cfg")),
              std::string(reinterpret_cast<const char*>(gains), sizeof gains));

    float back[4] = {};
    EXPECT_EQ(TovixAlgCoreReadConfigBlob("mic_calibration.cfg", back, sizeof back), 0);
    EXPECT_EQ(std::memcmp(back, gains, sizeof gains), 0);

    float wrong[5] = {7, 7, 7, 7, 7};
    // The file has 16 bytes. Asking for 20 or, below, for 12 gives -2 and leaves the buffer alone,
    // so the size must match exactly and a shorter read is no way to get the first values.
    EXPECT_EQ(TovixAlgCoreReadConfigBlob("mic_calibration.cfg", wrong, sizeof wrong), -2);
    for (float w : wrong)
        EXPECT_EQ(w, 7.0f);
    EXPECT_EQ(TovixAlgCoreReadConfigBlob("mic_calibration.cfg", wrong, 3 * sizeof(float)), -2);
    EXPECT_EQ(wrong[0], 7.0f);
    // A missing file gives -1, distinct from the -2 for a wrong size, and neither case produces a
    // message.
    EXPECT_EQ(TovixAlgCoreReadConfigBlob("absent.cfg", back, sizeof back), -1);
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();

    // A blob that replaces an older one of another size.
    const char small[2] = {1, 2};
    // After 2 bytes replace 16, the file must be 2 bytes long; leftovers of the old content would
    // make the next read fail on its size.
    EXPECT_EQ(TovixAlgCoreWriteConfigBlob("mic_calibration.cfg", small, sizeof small), 0);
    EXPECT_EQ(readFileBytes(folder.path("mic_calibration.cfg")), std::string(small, 2));

    // A file that cannot be created is reported with its name.
    EXPECT_EQ(TovixAlgCoreWriteConfigBlob("no_such_folder/x.cfg", small, sizeof small), -1);
    EXPECT_EQ(capture.count("no_such_folder/x.cfg", 3), 1) << capture.dump();
}

// The device can be opened, but writing to it fails, so this reaches the write error (-2) and not
// the open error (-1) of the test above.
TEST(ConfigBlob, FailedWriteIsReported)
{
    // The device does not exist on every system, and without it the test has nothing to check.
    if (!std::ifstream("/dev/full").good())
        GTEST_SKIP() << "/dev/full is not available";
    // The blob routines always join the configuration folder; "/dev/" + "full"
    // gives a file whose writes fail with "no space".
    ScopedConfigPath dev("/dev/");
    MessageCapture capture;
    const std::vector<char> data(1 << 16, 'x');
    EXPECT_EQ(TovixAlgCoreWriteConfigBlob("full", data.data(), static_cast<uint32_t>(data.size())), -2);
    EXPECT_EQ(capture.count("Configuration: Could not write /dev/full!", 3), 1) << capture.dump();
}
