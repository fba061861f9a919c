#include "core/runtime/helpers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(StringToFloat, DecimalFormsAndReports)
{
    struct Case
    {
        const char* text;
        double value;
        bool reported;
    };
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
        if (std::isinf(c.value))
            EXPECT_EQ(value, static_cast<float>(c.value)) << c.text;
        else
            EXPECT_FLOAT_EQ(value, static_cast<float>(c.value)) << c.text;
        EXPECT_EQ(capture.contains("StringToFloat: Could not parse number!", 2), c.reported) << c.text;
    }
}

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
    EXPECT_EQ(TovixAlgCoreStringCompare("abc", "abd"), -3);
    EXPECT_EQ(TovixAlgCoreStringCompare("abd", "abc"), 3);
    EXPECT_EQ(TovixAlgCoreStringCompare("same", "same"), 0);
    EXPECT_EQ(TovixAlgCoreStringCompare("ab", "abc"), -3);

    char small[4];
    EXPECT_EQ(TovixAlgCoreStringCopy("hello", small, 4), -3);
    EXPECT_STREQ(small, "hel");
    char big[16];
    EXPECT_EQ(TovixAlgCoreStringCopy("hello", big, 16), 5);
    EXPECT_STREQ(big, "hello");

    EXPECT_EQ(TovixAlgCoreStringSize(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreStringSize("abc"), 4);
    std::string longText(300, 'a');
    EXPECT_EQ(TovixAlgCoreStringSize(longText.c_str()), 257);
}

TEST(StringHelpers, BoundedConcatAndCopyRefuseOverflow)
{
    char buffer[8] = "abc";
    EXPECT_EQ(TovixAlgCoreStringConcat(buffer, 8, "def"), 0);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_NE(TovixAlgCoreStringConcat(buffer, 8, "gh"), 0);
    EXPECT_STREQ(buffer, "");
    char dest[5];
    EXPECT_EQ(copyStringN(dest, 5, "abcdef", 4), 0);
    EXPECT_STREQ(dest, "abcd");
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

    char data7[7] = "data";
    EXPECT_TRUE(TovixAlgCoreAppendPathSeparator(data7, 7));
    EXPECT_STREQ(data7, "data/");
    char data6[6] = "data";
    EXPECT_FALSE(TovixAlgCoreAppendPathSeparator(data6, 6));
    EXPECT_STREQ(data6, "data");
    char withSlash[16] = "data\\";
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
    const Case cases[] = {
        {"\xDC" "ber Gr\xF6\xDF" "e 2", "ueber_groe_e_2"},              // Latin-1
        {"\xC3\x9C" "ber Gr\xC3\xB6\xC3\x9F" "e 2", "ueber_groe_e_2"},  // UTF-8
        {"Heart Rate (bpm)", "heart_rate_bpm_"},
        {"A--B", "a_b"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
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
    EXPECT_EQ(TovixAlgCoreFileClose(f), 0);

    f = TovixAlgCoreFileOpen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int back[3] = {};
    EXPECT_EQ(TovixAlgCoreFileRead(back, sizeof(int), 3, f), 3u);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(TovixAlgCoreFileTell(f), 12);
    char line[100];
    ASSERT_NE(TovixAlgCoreFileReadLine(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "x42\n");
    EXPECT_EQ(TovixAlgCoreFileGetChar(f), EOF);
    EXPECT_NE(TovixAlgCoreFileEof(f), 0);
    EXPECT_EQ(TovixAlgCoreFileSeek(f, 4, 0), 0);
    EXPECT_EQ(TovixAlgCoreFileGetChar(f), 2);
    TovixAlgCoreFileClose(f);
    EXPECT_EQ(TovixAlgCoreFileOpen("/nonexistent/dir/file", "rb"), nullptr);

    time_t t = 0;
    struct tm out;
    EXPECT_EQ(TovixAlgCoreLocalTime(&out, &t), 0);
}
