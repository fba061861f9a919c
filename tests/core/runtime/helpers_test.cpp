/*
 * Exercises text parsing, bounded string copies, path handling and the stdio wrappers of the
 * runtime through their return codes and the buffers they fill. The parser tests walk tables of
 * inputs and create a message capture inside the loop, so a report is tied to the text that caused
 * it. Float parsing is compared with strtod and then with a few fixed values, so the hardest
 * roundings don't rest on the reference alone. The file test is one sequence: it writes a file,
 * closes it, and reads back the same bytes by position.
 */
#include "core/runtime/helpers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// The longest numeric prefix decides the value, and leftover text causes the report: "1.5x" gives
// 1.5 and "1e" gives 1.0, both reported. Empty text gives 0 silently, while "abc" gives 0 with a
// report.
TEST(StringToFloat, DecimalFormsAndReports)
{
    struct Case
    {
        const char* text;
        double value;
        bool reported;
    };
    // Serves "inf" and also "1e39", which is finite as a double but exceeds the float range and
    // must become infinity without a report.
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"-2,5", -2.5, false},   {"3.", 3.0, false},         {"1.5x", 1.5, true},      {"+3", 3.0, false},
        {"-0.5", -0.5, false},   {"0,5", 0.5, false},        {"1e-06", 1e-06, false},  {"1.23457e+06", 1.23457e+06, false},
        {"inf", inf, false},     {"-inf", -inf, false},      {"1e", 1.0, true},        {"", 0.0, false},
        {"abc", 0.0, true},      {".25", 0.25, false},       {"44100", 44100.0, false}, {"-6.0206", -6.0206, false},
        {"2E3", 2000.0, false},  {"1e39", inf, false},
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        const float value = StringToFloat(c.text);
        // Infinity needs exact equality: EXPECT_FLOAT_EQ accepts neighbours within 4 ulp, and the
        // largest finite float is one step from infinity.
        if (std::isinf(c.value))
            EXPECT_EQ(value, static_cast<float>(c.value)) << c.text;
        else
            EXPECT_FLOAT_EQ(value, static_cast<float>(c.value)) << c.text;
        EXPECT_EQ(capture.contains("StringToFloat: Could not parse number!", 2), c.reported) << c.text;
    }
}

namespace {

// Decimal digits of 5^n, by schoolbook multiplication.
std::string decimalPowerOfFive(int n)
{
    std::string digits = "1"; // least significant first
    for (int k = 0; k < n; ++k)
    {
        int carry = 0;
        for (char& d : digits)
        {
            // At most 9 * 5 + 4 = 49, so the carry never exceeds 4. From 25, stored as "52", the
            // digits become "52" with carry 1, then "521", which reads 125 once reversed.
            const int v = (d - '0') * 5 + carry;
            d = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
        for (; carry; carry /= 10)
            digits.push_back(static_cast<char>('0' + carry % 10));
    }
    return std::string(digits.rbegin(), digits.rend());
}

} // namespace

// Numbers of any length: every digit counts and nothing is written outside
// the parser's own buffers.  glibc's strtod (correctly rounded for any
// length) is the reference; the parser's ',' is given to it as '.'.
TEST(ParseFloat, LongNumbersMatchStrtod)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const std::string ones126(126, '1');
    // 2^-1075 = 5^1075 * 10^-1075, halfway between 0 and the smallest
    // subnormal double: its 752 digits, and the same less one in the last.
    const std::string halfway = decimalPowerOfFive(1075);
    std::string halfwayBelow = halfway;
    // Subtracts one with borrow, from the last digit: zeros turn into 9 until a nonzero digit can
    // give one up. 5^1075 ends in 5, so here the loop stops at once with a final 4.
    for (size_t i = halfwayBelow.size(); i-- > 0;)
    {
        if (halfwayBelow[i] != '0')
        {
            --halfwayBelow[i];
            break;
        }
        halfwayBelow[i] = '9';
    }
    // Digits appended to the halfway strings are paid for in the exponent: 50 more digits turn
    // e-1075 into e-1125, and 51 more into e-1126. The value therefore moves by less than one unit
    // of the last original digit.
    const Case cases[] = {
        {"point and 126 digits", "." + ones126},
        {"comma and 127 digits", "," + ones126 + "7"},
        {"126 digits and a point", ones126 + "."},
        {"digit past the 127th", "." + std::string(130, '0') + "1"},
        {"1 and 130 zeros", "1" + std::string(130, '0')},
        {"1 and 400 zeros (too large)", "-1" + std::string(400, '0') + ".5"},
        {"leading zeros", std::string(300, '0') + "12.5"},
        {"long fraction and exponent", "0." + std::string(1000, '0') + "1e1000"},
        {"2^53 + 1 and a far sticky digit", "9007199254740993." + std::string(900, '0') + "1"},
        {"2^53 + 1 exactly, many zeros", "9007199254740993." + std::string(900, '0')},
        {"halfway below the smallest subnormal", halfway + "e-1075"},
        {"just above that halfway point", halfway + std::string(50, '0') + "1e-1126"},
        {"just below it", halfwayBelow + std::string(50, '9') + "e-1125"},
        {"5000 digits", std::string(5000, '7') + "e-4990"},
        {"huge exponent", "1e99999999999999999999"},
        {"tiny exponent", "1e-99999999999999999999"},
        {"zero with huge exponent", "0.000e99999999999"},
        {"long digits, huge negative exponent", std::string(400, '9') + "e-99999999999"},
    };
    for (const Case& c : cases)
    {
        std::string reference = c.text;
        for (char& ch : reference)
            if (ch == ',')
                ch = '.';
        const double expected = std::strtod(reference.c_str(), nullptr);
        // No case expects -1, so a call that leaves the output unwritten fails the comparison.
        double value = -1.0;
        EXPECT_EQ(TovixAlgCoreParseFloat(c.text.c_str(), &value), 0) << c.name;
        EXPECT_EQ(value, expected) << c.name << ": " << c.text.substr(0, 60);
        // Zero and negative zero compare equal above, so the sign needs its own check.
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << c.name;
        // Created after the direct parser call, so it covers StringToFloat alone. Overflow to
        // infinity and underflow to zero must both stay silent.
        MessageCapture capture;
        EXPECT_EQ(StringToFloat(c.text.c_str()), static_cast<float>(expected)) << c.name;
        EXPECT_TRUE(capture.entries().empty()) << c.name << capture.dump();
    }
    double edge = -1.0;
    TovixAlgCoreParseFloat((halfway + "e-1075").c_str(), &edge);
    EXPECT_EQ(edge, 0.0); // exactly halfway: to even
    TovixAlgCoreParseFloat((halfway + std::string(50, '0') + "1e-1126").c_str(), &edge);
    EXPECT_EQ(edge, std::numeric_limits<double>::denorm_min());
    TovixAlgCoreParseFloat((halfwayBelow + std::string(50, '9') + "e-1125").c_str(), &edge);
    EXPECT_EQ(edge, 0.0);
    // Doubles just above 2^53 are 2 apart, so ...993 is halfway between ...992 and ...994. The
    // single 1 after 900 zeros breaks the tie upwards; a parser that dropped it would round to
    // even and give ...992.
    TovixAlgCoreParseFloat(("9007199254740993." + std::string(900, '0') + "1").c_str(), &edge);
    EXPECT_EQ(edge, 9007199254740994.0);
    TovixAlgCoreParseFloat(("1" + std::string(130, '0')).c_str(), &edge);
    EXPECT_EQ(edge, 1e130);
    // Trailing text after a long number is still reported, the value kept.
    double value = 0.0;
    EXPECT_EQ(TovixAlgCoreParseFloat(("1" + std::string(200, '0') + "x").c_str(), &value), -1);
    EXPECT_EQ(value, 1e200);
}

// Overflow saturates and is reported, and even a trailing space counts as leftover text. The
// smallest int is written as -2147483647 - 1 because 2147483648 doesn't fit an int literal.
TEST(StringToInt, SignsTrailersAndOverflow)
{
    struct Case
    {
        const char* text;
        int value;
        bool reported;
    };
    const Case cases[] = {
        {"+12", 12, false}, {"12 ", 12, true}, {"-7", -7, false}, {"2147483647", 2147483647, false},
        {"-2147483648", -2147483647 - 1, false}, {"99999999999", 2147483647, true}, {"", 0, false},
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreStringToInt(c.text), c.value) << c.text;
        EXPECT_EQ(capture.contains("TovixAlgCoreStringToInt: Could not parse number!", 2), c.reported) << c.text;
    }
}

TEST(StringHelpers, CompareCopySize)
{
    // The result is -3, 0 or 3, not a character difference: 'c' and 'd' differ by 1 yet give -3. A
    // prefix sorts before the longer text.
    EXPECT_EQ(TovixAlgCoreStringCompare("abc", "abd"), -3);
    EXPECT_EQ(TovixAlgCoreStringCompare("abd", "abc"), 3);
    EXPECT_EQ(TovixAlgCoreStringCompare("same", "same"), 0);
    EXPECT_EQ(TovixAlgCoreStringCompare("ab", "abc"), -3);

    char small[4];
    // On truncation the copy keeps what fits, three characters and the terminator, and returns -3.
    // On success it returns the length without the terminator.
    EXPECT_EQ(TovixAlgCoreStringCopy("hello", small, 4), -3);
    EXPECT_STREQ(small, "hel");
    char big[16];
    EXPECT_EQ(TovixAlgCoreStringCopy("hello", big, 16), 5);
    EXPECT_STREQ(big, "hello");

    EXPECT_EQ(TovixAlgCoreStringSize(nullptr), 0);
    // The size includes the terminator. The 300-character text below gives 257 instead of 301, so
    // the result is no exact length for long texts.
    EXPECT_EQ(TovixAlgCoreStringSize("abc"), 4);
    std::string longText(300, 'a');
    EXPECT_EQ(TovixAlgCoreStringSize(longText.c_str()), 257);
}

TEST(StringHelpers, BoundedConcatAndCopyRefuseOverflow)
{
    char buffer[8] = "abc";
    EXPECT_EQ(TovixAlgCoreStringConcat(buffer, 8, "def"), 0);
    EXPECT_STREQ(buffer, "abcdef");
    // "abcdefgh" needs 9 bytes with its terminator. A refused concat empties the buffer, so the
    // earlier content is lost too, unlike the truncating copy above.
    EXPECT_NE(TovixAlgCoreStringConcat(buffer, 8, "gh"), 0);
    EXPECT_STREQ(buffer, "");
    char dest[5];
    EXPECT_EQ(copyStringN(dest, 5, "abcdef", 4), 0);
    EXPECT_STREQ(dest, "abcd");
    // The limit counts characters without the terminator: 4 fill the 5 bytes exactly, 5 would need
    // 6.
    EXPECT_NE(copyStringN(dest, 5, "abcdef", 5), 0);
    EXPECT_STREQ(dest, "");
}

TEST(PathHelpers, AbsolutePathsAndSeparators)
{
    EXPECT_TRUE(TovixAlgCoreIsAbsolutePath("C:/x"));
    EXPECT_TRUE(TovixAlgCoreIsAbsolutePath("d:\\x"));
    EXPECT_FALSE(TovixAlgCoreIsAbsolutePath("C:x"));
    EXPECT_FALSE(TovixAlgCoreIsAbsolutePath("x/y"));
    EXPECT_FALSE(TovixAlgCoreIsAbsolutePath(""));
    EXPECT_FALSE(TovixAlgCoreIsAbsolutePath(nullptr));
    // Linux: a path from the root is absolute.
    EXPECT_TRUE(TovixAlgCoreIsAbsolutePath("/x"));

    // "data/" takes 6 bytes with its terminator, yet a size of 6 is refused and 7 accepted, so
    // callers must allow one spare byte.
    char data7[7] = "data";
    EXPECT_TRUE(TovixAlgCoreAppendPathSeparator(data7, 7));
    EXPECT_STREQ(data7, "data/");
    char data6[6] = "data";
    EXPECT_FALSE(TovixAlgCoreAppendPathSeparator(data6, 6));
    EXPECT_STREQ(data6, "data");
    char withSlash[16] = "data\\";
    // False means nothing was appended, which covers lack of room, an existing separator of either
    // kind, and an empty path.
    EXPECT_FALSE(TovixAlgCoreAppendPathSeparator(withSlash, 16));
    char empty[8] = "";
    EXPECT_FALSE(TovixAlgCoreAppendPathSeparator(empty, 8));
}

TEST(PathHelpers, MakeFileName)
{
    struct Case
    {
        const char* source;
        const char* expected;
    };
    // Letters become lower case, and a run of other characters becomes one underscore. The
    // literals are split after \xDC and \xDF because the following b or e would be read as further
    // hex digits.
    const Case cases[] = {
        {"\xDC" "ber Gr\xF6\xDF" "e 2", "ueber_groe_e_2"},              // Latin-1
        {"\xC3\x9C" "ber Gr\xC3\xB6\xC3\x9F" "e 2", "ueber_groe_e_2"},  // UTF-8
        {"Heart Rate (bpm)", "heart_rate_bpm_"},
        {"A--B", "a_b"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        // The call receives no buffer size, so the array must be large enough for the longest
        // result in the table.
        char out[64];
        TovixAlgCoreMakeFileName(c.source, out);
        EXPECT_STREQ(out, c.expected) << c.source;
    }
}

TEST(FileHelpers, WriteReadSeekTell)
{
    const std::string path = ::testing::TempDir() + "/tovix_file_helpers.bin";
    FILE* f = TovixAlgCoreFileOpen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const int values[3] = {1, 2, 3};
    EXPECT_EQ(TovixAlgCoreFileWrite(values, sizeof(int), 3, f), 3u);
    EXPECT_GT(TovixAlgCoreFilePrint(f, "x%d\n", 42), 0);
    // Closing flushes the buffered data, which must reach the file before it is opened for
    // reading.
    EXPECT_EQ(TovixAlgCoreFileClose(f), 0);

    f = TovixAlgCoreFileOpen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int back[3] = {};
    EXPECT_EQ(TovixAlgCoreFileRead(back, sizeof(int), 3, f), 3u);
    EXPECT_EQ(back[2], 3);
    // Three 4-byte ints put the position at 12, where the printed text begins.
    EXPECT_EQ(TovixAlgCoreFileTell(f), 12);
    char line[100];
    ASSERT_NE(TovixAlgCoreFileReadLine(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "x42\n");
    EXPECT_EQ(TovixAlgCoreFileGetChar(f), EOF);
    // The end-of-file state is set by the failed read just before, not by reading the last byte.
    EXPECT_NE(TovixAlgCoreFileEof(f), 0);
    // Offset 4 from the start is the first byte of the second int. It reads as 2 on a
    // little-endian machine, and the read succeeds although end of file had been reached.
    EXPECT_EQ(TovixAlgCoreFileSeek(f, 4, 0), 0);
    EXPECT_EQ(TovixAlgCoreFileGetChar(f), 2);
    TovixAlgCoreFileClose(f);
    EXPECT_EQ(TovixAlgCoreFileOpen("/nonexistent/dir/file", "rb"), nullptr);

    time_t t = 0;
    struct tm out;
    EXPECT_EQ(TovixAlgCoreLocalTime(&out, &t), 0);
}
