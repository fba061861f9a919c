/*
 * Pins the exact characters produced by the INI text functions: rules and headers, padded keys,
 * wrapped comments, numbers with units, quoted texts, and finally the file writer. Each test
 * compares literal strings, mostly from a table of inputs and expected texts walked in a loop, so
 * a change of one blank or line end fails here. Nothing is read back through the configuration
 * reader. Where a function has to report a problem, a local MessageCapture counts the messages,
 * and its place relative to the calls decides which messages it sees.
 */
#include "ini/ini_text.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ini_ini_text_test {

namespace {

// Converts to UTF-8, so expected literals with non-ASCII letters have to be spelled as UTF-8
// bytes.
std::string s(const QString& text)
{
    return text.toStdString();
}

// A negative n has to be clamped before it becomes the unsigned length of std::string, where -1
// would turn into a huge count and throw.
std::string dashes(int n)
{
    return std::string(n > 0 ? n : 0, '-');
}

} // namespace

TEST(IniText, RulesHeadersAndSimpleTexts)
{
    EXPECT_EQ(s(iniBoolText(true)), "true");
    EXPECT_EQ(s(iniBoolText(false)), "false");
    EXPECT_EQ(s(iniLineBreaks(2)), "\r\n\r\n");
    EXPECT_EQ(s(iniLineBreaks(0)), "");
    // Negative counts behave like 0 and give an empty text, so callers may pass a computed
    // difference without checking it.
    EXPECT_EQ(s(iniLineBreaks(-3)), "");
    EXPECT_EQ(s(iniRepeatText("ab", 3)), "ababab");
    EXPECT_EQ(s(iniRepeatText("ab", -1)), "");

    // A rule line is 114 characters without its CR LF: the percent sign and 113 dashes. An indent
    // takes its width from the dashes, so the right edge stays put: 3 blanks + 1 + 110 = 114.
    const std::string rule = "%" + dashes(113) + "\r\n";
    EXPECT_EQ(s(iniRuleLine("")), rule);
    EXPECT_EQ(rule.size(), 114u + 2u);
    EXPECT_EQ(s(iniRuleLine("   ")), "   %" + dashes(110) + "\r\n");
    // An indent wider than the rule gives no dashes.
    EXPECT_EQ(s(iniRuleLine(QString(120, ' '))), std::string(120, ' ') + "%\r\n");

    EXPECT_EQ(s(iniSectionHeader("", "Main")), rule + "% Main\r\n" + rule);
    // The indent goes in front of all three lines, and both rules shrink with it: 2 + 1 + 111 =
    // 114.
    EXPECT_EQ(s(iniSectionHeader("  ", "Sub")), "  %" + dashes(111) + "\r\n  % Sub\r\n  %" + dashes(111) + "\r\n");

    // Subsection lines fill up to 115 characters, one more than a rule line: "% --- Common path "
    // has 18, and 18 + 97 = 115. With the indent of 4 below it is 12 + 103 = 115.
    EXPECT_EQ(s(iniSubsectionLine("", "Common path")), "% --- Common path " + dashes(97) + "\r\n");
    EXPECT_EQ(s(iniSubsectionLine("    ", "x")), "    % --- x " + dashes(103) + "\r\n");
    // A title beyond the fill width is neither cut nor wrapped; the dashes vanish, but the blank
    // after the title stays.
    EXPECT_EQ(s(iniSubsectionLine("", QString(120, 'n'))), "% --- " + std::string(120, 'n') + " \r\n");
}

TEST(IniText, KeyPaddingTable)
{
    struct Case
    {
        const char* key;
        int column;
        const char* expected;
    };
    // For a key of length L and column c, c - L - 2 blanks precede "= ", but at least one.
    // "bActive" with c = 12 gets 12 - 7 - 2 = 3 blanks, so the value starts at offset 12. Keys
    // that are too long push the value to the right instead of being cut.
    const Case cases[] = {
        {"bActive", 12, "bActive   = "},
        {"iVeryLongKeyName18", 12, "iVeryLongKeyName18 = "},
        {"abcdefghij", 12, "abcdefghij = "}, // c - L - 2 = 0
        {"abcdefghi", 12, "abcdefghi = "},   // one blank: "=" at column 10
        {"", 4, "  = "},
        {"k", 0, "k = "},
    };
    for (const Case& c : cases)
    {
        const std::string got = s(iniKeyPadding(c.key, c.column));
        EXPECT_EQ(got, c.expected) << c.key;
        // The size equals the column only if at least one computed blank is left. "abcdefghij" has
        // 10 + 2 = 12, not below 12, and its forced blank makes the text 13 long, so it is exempt.
        if (static_cast<int>(std::strlen(c.key)) + 2 < c.column)
        {
            EXPECT_EQ(got.size(), static_cast<size_t>(c.column)) << "value starts at column c";
        }
    }
}

// Covers the limit for a single line, the hyphen at a broken word, the blank at a break, and a
// length that fills its lines exactly.
TEST(IniText, CommentBlockWrapping)
{
    const std::string rule = "%" + dashes(113) + "\r\n";
    // Up to 115 characters: one line.
    const QString t115(115, 'a');
    EXPECT_EQ(s(iniCommentBlock(t115, 0)), rule + "% " + s(t115) + "\r\n" + rule);

    // 116 characters with n = 0: w = 111, two lines; the full one ends with a
    // "-" (broken word).
    const QString t116(116, 'b');
    // The limit for one line (115) is larger than the width w used once wrapping starts (111), so
    // a single extra character moves five to the second line: 116 - 111 = 5.
    EXPECT_EQ(s(iniCommentBlock(t116, 0)), rule + "% " + std::string(111, 'b') + "-\r\n% bbbbb\r\n" + rule);

    // A full line whose last character is a blank needs no "-"; the next line
    // drops its one leading blank.
    const QString words = QString(110, 'c') + "  " + QString(10, 'd'); // 122 characters
    // The first 111 characters are the 110 letters and one blank, which stays as a trailing blank.
    // The second blank opens the next line and is dropped, leaving exactly the 10 letters.
    EXPECT_EQ(s(iniCommentBlock(words, 0)),
              rule + "% " + std::string(110, 'c') + " \r\n% " + std::string(10, 'd') + "\r\n" + rule);

    // Exact multiple of w: the last line is "% " alone.
    const std::string indent(4, ' ');
    const std::string indentRule = indent + "%" + dashes(109) + "\r\n";
    const QString twoLines(2 * 107, 'e'); // w = 111 - 4
    // The hyphen depends on the last character of a full line alone, not on whether text follows:
    // 214 = 2 * 107 fills two lines, both get "-", and the third line is empty.
    EXPECT_EQ(s(iniCommentBlock(twoLines, 4)), indentRule + indent + "% " + std::string(107, 'e') + "-\r\n" + indent +
                                                   "% " + std::string(107, 'e') + "-\r\n" + indent + "% \r\n" +
                                                   indentRule);
}

TEST(IniText, NumbersTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        QString text;
        const char* expected;
    };
    // Texts with a unit carry it as a trailing "%" comment. Seconds are frames * shift / rate: 689
    // * 64 / 44100 = 0.999909. The product 2000000000 * 48 does not fit an int, so it must not be
    // formed in int arithmetic. A smoothing constant of 1 gives log10(0), hence "inf".
    const Case cases[] = {
        {iniFloatText(0.5f), "0.5"},
        {iniFloatText(44100.0f), "44100"},
        {iniFloatText(1e-06f), "1e-06"},
        {iniFloatText(1234567.0f), "1.23457e+06"},
        {iniFloatText(-0.125f), "-0.125"},
        {iniFloatText(inf), "inf"},
        {iniFloatText(-inf), "-inf"},
        {iniFloatText(0.1f), "0.1"},
        {iniDoubleText(0.1), "0.1"},
        {iniDbText(1.0f), "0 % dB"},
        {iniDbText(0.5f), "-6.0206 % dB"},
        {iniDbText(0.0f), "-inf % dB"},
        {iniDbText(10.0f), "20 % dB"},
        {iniSecondsText(689, 44100.0f, 64), "0.999909 % seconds"},
        {iniSecondsText(0, 44100.0f, 64), "0 % seconds"},
        {iniSecondsText(48000, 48000.0f, 1), "1 % seconds"},
        // frames * frame shift beyond the int range stays exact
        {iniSecondsText(2000000000, 48000.0f, 48), "2e+06 % seconds"},
        {iniSmoothingConstantText(1.0f, 44100.0f, 64), "inf % dB/s"},
        {iniIncrementFactorText(1.0f, 44100.0f, 64), "0 % dB/s"},
        {iniIncrementFactorText(0.0f, 44100.0f, 64), "-inf % dB/s"},
    };
    MessageCapture capture;
    for (const Case& c : cases)
        EXPECT_EQ(s(c.text), c.expected);
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();

    // The smoothing and increment texts against the closed form (in double):
    // six significant digits of the rate in dB/s.
    const double fs = 44100.0, F = 64.0;
    const double rate = -20.0 * std::log10(1.0 - static_cast<double>(0.1f)) * fs / F;
    EXPECT_NEAR(iniSmoothingConstantText(0.1f, 44100.0f, 64).section(' ', 0, 0).toDouble(), rate, 1e-5 * rate);
    const double slope = 20.0 * std::log10(static_cast<double>(1.001f)) * fs / F;
    // The tolerance is ten times wider than above because the factor is close to 1: ln(1.001) is
    // about 1e-3, so a rounding of 1e-7 in the factor already shifts the slope by about 1e-4 of
    // its value.
    EXPECT_NEAR(iniIncrementFactorText(1.001f, 44100.0f, 64).section(' ', 0, 0).toDouble(), slope, 1e-4 * slope);
}

TEST(IniText, FixedPointTextsKeepTheirWidthAndDecimals)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        int width, decimals;
        const char* expected;
    };
    // The width counts sign, point and decimals and is a minimum: 123456.00 needs 9 places and
    // overflows a field of 8. A tie such as 0.125 rounds away from zero, -0.001 keeps its sign
    // after rounding to zero, while -0.0 loses it.
    const Case cases[] = {
        {100.0, 8, 2, "  100.00"},
        {1234.567, 8, 2, " 1234.57"},
        {123456.0, 8, 2, "123456.00"},  // wider than the field: all digits
        {0.288789481, 18, 15, " 0.288789481000000"},
        {-1.2038676, 18, 15, "-1.203867600000000"},
        {12.5, 18, 15, "12.500000000000000"},
        {inf, 8, 2, "     inf"},
        {-inf, 18, 15, "              -inf"},
        // Rounding and the sign as QString::arg writes them, a negative
        // width justifies to the left.
        {0.125, 6, 2, "  0.13"},
        {-0.001, 7, 2, "  -0.00"},
        {-0.0, 6, 1, "   0.0"},
        {2.5, -6, 1, "2.5   "},
        {-inf, -6, 2, "-inf  "},
        {7.0, 0, 0, "7"},
    };
    MessageCapture capture;
    for (const Case& c : cases)
        EXPECT_EQ(s(iniFixedText(c.value, c.width, c.decimals)), c.expected) << c.value;
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();
    // The substituted 0 is still formatted with the requested width and decimals, so a column
    // stays aligned, and one message is logged.
    EXPECT_EQ(s(iniFixedText(std::numeric_limits<double>::quiet_NaN(), 8, 2)), "    0.00");
    EXPECT_EQ(capture.count("INI: A value that is not a number was written as 0.", 2), 1) << capture.dump();
}

TEST(IniText, NanIsNeverWritten)
{
    struct Case
    {
        QString text;
        const char* expected;
    };
    // Must stand before the table: the text functions run while the table is initialised, and
    // their five messages are counted below.
    MessageCapture capture;
    const Case cases[] = {
        {iniFloatText(std::numeric_limits<float>::quiet_NaN()), "0"},
        {iniDoubleText(std::numeric_limits<double>::quiet_NaN()), "0"},
        {iniDbText(-1.0f), "0 % dB"},                                // log of a negative factor
        {iniSmoothingConstantText(2.0f, 44100.0f, 64), "0 % dB/s"},  // 1 - a < 0
        {iniIncrementFactorText(-0.5f, 44100.0f, 64), "0 % dB/s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(c.text), c.expected);
    EXPECT_EQ(capture.count("INI: A value that is not a number was written as 0.", 2), 5) << capture.dump();

    // Conversions without a valid sample rate or frame shift.
    EXPECT_EQ(s(iniSecondsText(10, 0.0f, 64)), "0 % seconds");
    // An invalid rate or shift gives 0 with the usual unit, so the line stays readable, and each
    // of the three calls logs its own message.
    EXPECT_EQ(s(iniSmoothingConstantText(0.5f, 44100.0f, 0)), "0 % dB/s");
    EXPECT_EQ(s(iniIncrementFactorText(0.5f, -1.0f, 64)), "0 % dB/s");
    EXPECT_EQ(capture.count("cannot be converted with sample rate", 2), 3) << capture.dump();
}

TEST(IniText, QuotedTextReplacesWhatTheReaderCannotKeep)
{
    struct Case
    {
        QString text;
        std::string expected;
        bool warned;
    };
    // Percent sign, quote, CR and LF are each replaced by one underscore, so the length is kept
    // and CR LF becomes two. Semicolon, equals sign and UTF-8 letters pass unchanged.
    const Case cases[] = {
        {"C:/data/x y.wav", "\"C:/data/x y.wav\"", false},
        {"", "\"\"", false},
        {"a;b=c", "\"a;b=c\"", false},
        {QString::fromUtf8("M\xC3\xBCller"), "\"M\xC3\xBCller\"", false},
        {"C:/data/100%/", "\"C:/data/100_/\"", true},
        {"say \"hi\"", "\"say _hi_\"", true},
        {"two\r\nlines", "\"two__lines\"", true},
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        EXPECT_EQ(iniQuotedText(c.text).toUtf8().toStdString(), c.expected);
        // The warning comes once per text, not per character: "say "hi"" has two quotes replaced
        // but logs one message.
        EXPECT_EQ(capture.count("cannot keep", 2), c.warned ? 1 : 0) << capture.dump();
    }
    MessageCapture capture;
    // Nothing needs replacing here; the length alone triggers a different warning, and only that
    // warning is checked.
    iniQuotedText(QString(260, 'p'));
    EXPECT_EQ(capture.count("it will be cut when read", 2), 1) << capture.dump();
}

TEST(IniText, FileHeaderIsByteExact)
{
    // A fixed time makes the header reproducible. Day and month are single digits to show the zero
    // padding and the day-first order.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7));
    const std::string rule = "%" + dashes(113) + "\r\n";
    EXPECT_EQ(s(iniFileHeader("Settings of the graphical user interface (GUI)", IniHeaderStyle::Standard, when)),
              rule + "% ToVIX configuration file --- Settings of the graphical user interface (GUI)\r\n"
                     "% \r\n"
                     "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n"
                     "% \r\n"
                     "% Date of generation: 05.03.2024\r\n"
                     "% Time of generation: 14:07 h\r\n"
                     "% ToVIX version:      3.4.0\r\n" +
                  rule);
    // The styles differ in their separator lines: Standard writes "% " with a trailing blank,
    // BarePercent a lone "%". NoGenerationNote drops the note together with one separator. The
    // version is a literal in all three expectations and has to follow the header's.
    EXPECT_EQ(s(iniFileHeader("IO", IniHeaderStyle::BarePercent, when)),
              rule + "% ToVIX configuration file --- IO\r\n%\r\n"
                     "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n"
                     "%\r\n% Date of generation: 05.03.2024\r\n% Time of generation: 14:07 h\r\n"
                     "% ToVIX version:      3.4.0\r\n" +
                  rule);
    EXPECT_EQ(s(iniFileHeader("Ambience", IniHeaderStyle::NoGenerationNote, when)),
              rule + "% ToVIX configuration file --- Ambience\r\n% \r\n% Date of generation: 05.03.2024\r\n"
                     "% Time of generation: 14:07 h\r\n% ToVIX version:      3.4.0\r\n" +
                  rule);
}

TEST(IniText, WriteIniFileStoresUtf8AndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    const QString text = QString::fromUtf8("name = \"M\xC3\xBCller\"\r\n");
    EXPECT_TRUE(writeIniFile(path, text));
    // Compares raw bytes, so a translated line end or another encoding of the umlaut would show.
    EXPECT_EQ(readFileBytes(path.toStdString()), "name = \"M\xC3\xBCller\"\r\n");

    MessageCapture capture;
    // The parent folder does not exist and is not created by the writer; the failure shows both in
    // the return value and in a message naming the full path.
    EXPECT_FALSE(writeIniFile(dir.filePath("missing/x.ini"), text));
    EXPECT_EQ(capture.count("INI: Could not write " + dir.filePath("missing/x.ini").toStdString() + "!", 3), 1)
        << capture.dump();
}

}  // namespace ini_ini_text_test
