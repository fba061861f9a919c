// Parameter tables on the reading side: key patterns, range checks with the
// message that names the value kept, converted kinds stored exactly as the
// typed getters store them, array shapes, defaults and registration.

#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct tSettings
{
    T_BOOL bActive;
    T_INT iCount;
    T_FLOAT fLevel;
    T_FLOAT fCutoff;
    T_FLOAT fGain;
    T_INT iHold;
    T_FLOAT fSmooth;
    T_FLOAT fFactor;
    double dTime;
    char pcName[8];
    T_INT* piTaps;      // [iNumTaps]
    T_INT iNumTaps;
    T_FLOAT** ppfCoef;  // [iRows][3]
    T_INT iRows;
    T_INT piWidths[3];  // values in row r of ppfCoef for the matrix entry
};

const tTovixAlgCoreParam kParams[] = {
    TOVIX_PARAM(tSettings, bActive, "Active%p").byDefault(1),
    TOVIX_PARAM(tSettings, iCount, "Count").range(0, 10),
    TOVIX_PARAM(tSettings, fLevel, "Level").range(-1.0, 1.0).clamp().byDefault(0.25),
    TOVIX_PARAM(tSettings, fCutoff, "Cutoff").range(0.0, 0.5).rangeInFs(),
    TOVIX_PARAM(tSettings, fGain, "Gain").db().max(60.0),
    TOVIX_PARAM(tSettings, iHold, "Hold").seconds(),
    TOVIX_PARAM(tSettings, fSmooth, "Smooth").smoothing(),
    TOVIX_PARAM(tSettings, fFactor, "Factor").factor(),
    TOVIX_PARAM(tSettings, dTime, "Time").range(0.0, 100.0).ownerChecks(),
    TOVIX_PARAM(tSettings, pcName, "Name"),
    TOVIX_PARAM_ARRAY(tSettings, piTaps, "Tap%d", ps->iNumTaps).byDefault(7),
};
const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("test settings", kParams);

const tTovixAlgCoreParam kRowParams[] = {
    TOVIX_PARAM_COLUMN(tSettings, ppfCoef, "Row%db", ps->iRows, 1),
    TOVIX_PARAM_MATRIX(tSettings, ppfCoef, "Row%dCol%d", ps->iRows, ps->piWidths[row]),
};
const tTovixAlgCoreParamTable kRowTable = TOVIX_PARAM_TABLE("test rows", kRowParams);

class ParamTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        std::memset(&m_s, 0, sizeof(m_s));
        m_s.piTaps = m_piTaps;
        m_s.iNumTaps = 3;
        for (int r = 0; r < 3; ++r)
            m_ppfRows[r] = m_pfCoef[r];
        m_s.ppfCoef = m_ppfRows;
        m_s.iRows = 3;
        m_s.piWidths[0] = 1;
        m_s.piWidths[1] = 3;
        m_s.piWidths[2] = 2;
    }
    void TearDown() override { TovixAlgCoreConfigFree(m_psList); }

    tTovixAlgCoreConfig* load(const std::string& text)
    {
        TovixAlgCoreConfigFree(m_psList);
        const std::string path = m_dir.path().toStdString() + "/test.ini";
        writeFileBytes(path, text);
        m_psList = TovixAlgCoreConfigLoad(path.c_str());
        return m_psList;
    }

    QTemporaryDir m_dir;
    tSettings m_s;
    T_INT m_piTaps[3] = {0, 0, 0};
    T_FLOAT m_pfCoef[3][3] = {};
    T_FLOAT* m_ppfRows[3] = {};
    tTovixAlgCoreConfig* m_psList = nullptr;
};

}  // namespace

TEST(ParamTable, KeyPatternsPlaceThePrefixAndTheIndices)
{
    struct Case
    {
        const char* pattern;
        const char* prefix;
        int row, col;
        const char* expected;
    };
    const Case cases[] = {
        {"NumBiquads", "HighpassMic", 0, 0, "HighpassMicNumBiquads"},
        {"Active%p", "HighpassMic", 0, 0, "ActiveHighpassMic"},
        {"Channel%dActive", "Pre", 12, 0, "PreChannel12Active"},
        {"Biquad%db0", "", 3, 0, "Biquad3b0"},
        {"%p%dPeakFilt%dGain", "EqLsp", 1, 4, "EqLsp1PeakFilt4Gain"},
        {"bActiveOnStartup", "", 0, 0, "bActiveOnStartup"},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreParam p{};
        p.pcKey = c.pattern;
        char pcKey[64];
        ASSERT_EQ(TovixAlgCoreParamFormatKey(&p, c.prefix, c.row, c.col, pcKey, sizeof(pcKey)), 0) << c.pattern;
        EXPECT_STREQ(pcKey, c.expected);
    }
    tTovixAlgCoreParam p{};
    p.pcKey = "Channel%dActive";
    char pcShort[8];
    EXPECT_EQ(TovixAlgCoreParamFormatKey(&p, "Prefix", 1, 0, pcShort, sizeof(pcShort)), -1);
    EXPECT_EQ(std::strlen(pcShort), 7u);
}

// A matrix kept [row][column] whose key names the column first: the first
// index of the key is the column, the second the row; reading stores each
// value at its [row][column].
TEST_F(ParamTableTest, ColumnFirstKeysSwapTheTwoIndices)
{
    const tTovixAlgCoreParam kSwapped =
        TOVIX_PARAM_MATRIX(tSettings, ppfCoef, "Out%dIn%d", ps->iRows, ps->piWidths[row]).columnFirst();
    char pcKey[64];
    ASSERT_EQ(TovixAlgCoreParamFormatKey(&kSwapped, "Comb", 2, 5, pcKey, sizeof(pcKey)), 0);
    EXPECT_STREQ(pcKey, "CombOut5In2");
    m_s.piWidths[1] = 3;
    ASSERT_NE(load("CombOut2In1 = 7.5\n"), nullptr);
    EXPECT_EQ(TovixAlgCoreParamRead(&kSwapped, &m_s, "Comb", m_psList, 1, 1.0f), 0);
    EXPECT_EQ(m_s.ppfCoef[1][2], 7.5f);
    EXPECT_EQ(m_s.ppfCoef[2][1], 0.0f);
}

// A matrix of tuples (x, y, z per microphone in one row per array) takes
// three indices: row, tuple and place in the tuple; it reads and formats
// every element of every row.
TEST_F(ParamTableTest, MatrixOfTuplesTakesThreeIndices)
{
    const tTovixAlgCoreParam kTuple =
        TOVIX_PARAM_MATRIX(tSettings, ppfCoef, "Array%dSen%dCoordinate%d", ps->iRows, ps->piWidths[row])
            .tuples(3);
    char pcKey[64];
    ASSERT_EQ(TovixAlgCoreParamFormatKey(&kTuple, "Bf", 2, 5, pcKey, sizeof(pcKey)), 0);
    EXPECT_STREQ(pcKey, "BfArray2Sen1Coordinate2");
    ASSERT_EQ(TovixAlgCoreParamFormatKey(&kTuple, "Bf", 1, 0, pcKey, sizeof(pcKey)), 0);
    EXPECT_STREQ(pcKey, "BfArray1Sen0Coordinate0");
    // Row 1 holds one tuple of three values.
    m_s.piWidths[1] = 3;
    ASSERT_NE(load("BfArray1Sen0Coordinate0 = 1.5\nBfArray1Sen0Coordinate2 = -2\nBfArray0Sen0Coordinate0 = 4\n"),
              nullptr);
    EXPECT_EQ(TovixAlgCoreParamRead(&kTuple, &m_s, "Bf", m_psList, 1, 1.0f), 0);
    EXPECT_EQ(m_s.ppfCoef[1][0], 1.5f);
    EXPECT_EQ(m_s.ppfCoef[1][1], 0.0f);
    EXPECT_EQ(m_s.ppfCoef[1][2], -2.0f);
    EXPECT_EQ(m_s.ppfCoef[0][0], 4.0f);
    // A plain matrix keeps its two indices.
    tTovixAlgCoreParam p{};
    p.pcKey = "Row%dCol%d";
    p.iShape = TOVIX_PARAM_MATRIX;
    ASSERT_EQ(TovixAlgCoreParamFormatKey(&p, "", 2, 5, pcKey, sizeof(pcKey)), 0);
    EXPECT_STREQ(pcKey, "Row2Col5");
}

TEST_F(ParamTableTest, OutOfRangeValuesAreRefusedOrClampedNamingTheValueUsed)
{
    m_s.iCount = 4;
    m_s.fCutoff = 1000.0f;
    m_s.dTime = 1.0;
    m_s.fGain = 1.0f;
    MessageCapture capture;
    ASSERT_NE(load("Count = -3\r\nLevel = 7.5\r\nCutoff = 30000\r\nGain = 66\r\nTime = 250\r\n"), nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kTable, &m_s, "", m_psList, 64, 48000.0f), 4);
    EXPECT_EQ(m_s.iCount, 4);             // refused: keeps its value
    EXPECT_FLOAT_EQ(m_s.fLevel, 1.0f);    // clamped to the upper limit
    EXPECT_FLOAT_EQ(m_s.fCutoff, 1000.0f);
    EXPECT_EQ(m_s.dTime, 250.0);          // the owner checks it itself
    const std::string file = m_dir.path().toStdString() + "/test.ini";
    EXPECT_TRUE(capture.contains(file + ": Count = -3 is out of range (0..10), using 4.", TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_TRUE(capture.contains(file + ": Level = 7.5 is out of range (-1..1), using 1.", TOVIX_MESSAGE_WARNING));
    // Limits in multiples of fs are resolved with the owner's rate.
    EXPECT_TRUE(capture.contains(": Cutoff = 30000 is out of range (0..24000), using 1000.", TOVIX_MESSAGE_WARNING));
    // A converted kind is checked and named in the file's unit (dB).
    EXPECT_TRUE(capture.contains(": Gain = 66 is out of range (..60), using 0.", TOVIX_MESSAGE_WARNING))
        << capture.dump();

    // Inside the range: taken, no message.
    MessageCapture quiet;
    ASSERT_NE(load("Count = 10\r\nLevel = -0.5\r\nCutoff = 24000\r\n"), nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kTable, &m_s, "", m_psList, 64, 48000.0f), 0);
    EXPECT_EQ(m_s.iCount, 10);
    EXPECT_FLOAT_EQ(m_s.fLevel, -0.5f);
    EXPECT_FLOAT_EQ(m_s.fCutoff, 24000.0f);
    EXPECT_EQ(quiet.count("", TOVIX_MESSAGE_WARNING), 0) << quiet.dump();
}

TEST_F(ParamTableTest, ConvertedKindsAreStoredExactlyAsTheTypedGettersStoreThem)
{
    const char* texts[] = {"-6.0206", "0", "13.5", "1e-06", "-inf", "0.999909", "2.5", "40"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const std::string ini = std::string("Gain = ") + text + "\r\nHold = " + text + "\r\nSmooth = " + text +
                                "\r\nFactor = " + text + "\r\n";
        ASSERT_NE(load(ini), nullptr);
        tSettings s = m_s;
        TovixAlgCoreParamTableRead(&kTable, &s, "", m_psList, 64, 44100.0f);
        T_FLOAT fGain = 0, fSmooth = 0, fFactor = 0;
        T_INT iHold = 0;
        TovixAlgCoreConfigGetDbAsLinear("", "Gain", &fGain, m_psList);
        TovixAlgCoreConfigGetSamples("", "Hold", &iHold, m_psList, 64, 44100.0f);
        TovixAlgCoreConfigGetSmoothingConstant("", "Smooth", &fSmooth, m_psList, 64, 44100.0f);
        TovixAlgCoreConfigGetRateAsFactor("", "Factor", &fFactor, m_psList, 64, 44100.0f);
        // Bit for bit: the table must not change what a configuration means.
        EXPECT_EQ(std::memcmp(&s.fGain, &fGain, sizeof(fGain)), 0);
        EXPECT_EQ(s.iHold, iHold);
        EXPECT_EQ(std::memcmp(&s.fSmooth, &fSmooth, sizeof(fSmooth)), 0);
        EXPECT_EQ(std::memcmp(&s.fFactor, &fFactor, sizeof(fFactor)), 0);
    }
}

// Decibels of power: the factor 10^(x/10) computed in double from the
// number as a float reads it, then stored as the float field (the stage's
// own formula); the file value back is 10 log10 of the factor, and the
// default 0 dB is the factor 1 exactly.
TEST_F(ParamTableTest, PowerDecibelsAreStoredAsTenToATenthOfThem)
{
    static const tTovixAlgCoreParam kPower[] = {
        TOVIX_PARAM(tSettings, fGain, "Gain").powerDb().byDefault(0),
    };
    static const tTovixAlgCoreParamTable kPowerTable = TOVIX_PARAM_TABLE("test power", kPower);
    tSettings sDefault = m_s;
    sDefault.fGain = 7.0f;
    TovixAlgCoreParamTableSetDefaults(&kPowerTable, &sDefault);
    EXPECT_EQ(sDefault.fGain, 1.0f);
    const char* texts[] = {"3", "-6.02", "0.1", "-120", "200", "1e-06"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        ASSERT_NE(load(std::string("Gain = ") + text + "\r\n"), nullptr);
        tSettings s = m_s;
        EXPECT_EQ(TovixAlgCoreParamTableRead(&kPowerTable, &s, "", m_psList, 64, 44100.0f), 0);
        T_FLOAT fDb = 0.0f;
        ASSERT_EQ(TovixAlgCoreConfigGetFloat("", "Gain", &fDb, m_psList), 0);
        const T_FLOAT fExpected = static_cast<T_FLOAT>(std::pow(10.0, double(fDb) / 10.0));
        EXPECT_EQ(std::memcmp(&s.fGain, &fExpected, sizeof(fExpected)), 0);
        const double dBack = TovixAlgCoreParamStoredToFile(&kPower[0], s.fGain, 64, 44100.0f);
        EXPECT_NEAR(dBack, double(fDb), 1e-5 * (1.0 + std::fabs(double(fDb))));
    }
    // 3 dB of power is twice the power, about 1.9953 in amplitude.
    EXPECT_NEAR(TovixAlgCoreParamFileToStored(&kPower[0], 3.0, 64, 44100.0f), 1.99526, 1e-5);
}

TEST_F(ParamTableTest, DefaultsOfConvertedKindsAreStoredAsTheReaderStoresTheSameText)
{
    static const tTovixAlgCoreParam kDefaults[] = {
        TOVIX_PARAM(tSettings, fGain, "Gain").db().byDefault(-6.5),
        TOVIX_PARAM(tSettings, iHold, "Hold").seconds().byDefault(0.75),
        TOVIX_PARAM(tSettings, fSmooth, "Smooth").smoothing().byDefault(20.0),
        TOVIX_PARAM(tSettings, fFactor, "Factor").factor().byDefault(5.0),
    };
    static const tTovixAlgCoreParamTable kDefaultTable = TOVIX_PARAM_TABLE("test defaults", kDefaults);
    struct Timing
    {
        int iFrameshift;
        float fSampleRate;
    };
    const Timing timings[] = {{64, 44100.0f}, {1, 16.0f}, {480, 48000.0f}};
    for (const Timing& t : timings)
    {
        SCOPED_TRACE(t.iFrameshift);
        tSettings sDefault = m_s, sRead = m_s;
        TovixAlgCoreParamTableSetDefaults(&kDefaultTable, &sDefault, t.iFrameshift, t.fSampleRate);
        ASSERT_NE(load("Gain = -6.5\r\nHold = 0.75\r\nSmooth = 20\r\nFactor = 5\r\n"), nullptr);
        TovixAlgCoreParamTableRead(&kDefaultTable, &sRead, "", m_psList, t.iFrameshift, t.fSampleRate);
        EXPECT_EQ(std::memcmp(&sDefault.fGain, &sRead.fGain, sizeof(T_FLOAT)), 0);
        EXPECT_EQ(sDefault.iHold, sRead.iHold);
        EXPECT_EQ(std::memcmp(&sDefault.fSmooth, &sRead.fSmooth, sizeof(T_FLOAT)), 0);
        EXPECT_EQ(std::memcmp(&sDefault.fFactor, &sRead.fFactor, sizeof(T_FLOAT)), 0);
    }
}

TEST_F(ParamTableTest, ArraysColumnsAndMatricesReadTheirIndexedKeys)
{
    ASSERT_NE(load("PreTap0 = 16777217\r\nPreTap2 = 9\r\nPreTap3 = 11\r\n"
                   "PreRow0b = 1.5\r\nPreRow2b = 2.5\r\n"
                   "PreRow1Col2 = -4\r\nPreRow2Col1 = 8\r\nPreRow0Col1 = 99\r\n"
                   "ActivePre = false\r\nPreName = \"longer than eight\"\r\n"),
              nullptr);
    TovixAlgCoreParamTableSetDefaults(&kTable, &m_s);
    EXPECT_EQ(m_s.bActive, 1);
    EXPECT_FLOAT_EQ(m_s.fLevel, 0.25f);
    EXPECT_EQ(m_piTaps[1], 7);
    TovixAlgCoreParamTableRead(&kTable, &m_s, "Pre", m_psList, 64, 44100.0f);
    TovixAlgCoreParamTableRead(&kRowTable, &m_s, "Pre", m_psList, 64, 44100.0f);
    EXPECT_EQ(m_s.bActive, 0);
    EXPECT_EQ(m_piTaps[0], 16777217);  // above 2^24: every digit kept
    EXPECT_EQ(m_piTaps[1], 7);  // missing key keeps its value
    EXPECT_EQ(m_piTaps[2], 9);  // Tap3 lies beyond the count and is never read
    EXPECT_STREQ(m_s.pcName, "longer ");  // cut to the field
    EXPECT_FLOAT_EQ(m_pfCoef[0][1], 1.5f);
    EXPECT_FLOAT_EQ(m_pfCoef[1][2], -4.0f);
    EXPECT_FLOAT_EQ(m_pfCoef[2][1], 8.0f);
    // Row 0 of the matrix has one value: "Row0Col1" is not one of its keys, and
    // the column entry's Row0b (column 1) came first.
    EXPECT_FLOAT_EQ(m_pfCoef[0][1], 1.5f);

    // One row only.
    m_pfCoef[2][1] = 0.0f;
    m_pfCoef[1][2] = 0.0f;
    TovixAlgCoreParamTableReadRow(&kRowTable, &m_s, "Pre", m_psList, 64, 44100.0f, 2);
    EXPECT_FLOAT_EQ(m_pfCoef[2][1], 8.0f);
    EXPECT_FLOAT_EQ(m_pfCoef[1][2], 0.0f);

    // An array that is not allocated has no elements and reads nothing.
    m_s.piTaps = nullptr;
    EXPECT_EQ(TovixAlgCoreParamCount(TovixAlgCoreParamTableFind(&kTable, "Tap%d"), &m_s), 0);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kTable, &m_s, "Pre", m_psList, 64, 44100.0f), 0);
}

TEST_F(ParamTableTest, RegisteredParametersCarryTheirLimits)
{
    static const tTovixAlgCoreParam kSal[] = {
        TOVIX_PARAM(tSettings, fLevel, "Level").range(-1.0, 1.0).sal(TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_SCALE_LINEAR).describe("Level"),
        TOVIX_PARAM_ARRAY(tSettings, piTaps, "Tap%d", ps->iNumTaps).sal(TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_SCALE_LINEAR),
        TOVIX_PARAM(tSettings, iCount, "Count"),
    };
    static const tTovixAlgCoreParamTable kSalTable = TOVIX_PARAM_TABLE("registered", kSal);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    ASSERT_EQ(TovixAlgCoreParamTableRegister(&kSalTable, &m_s, psRoot, 64, 44100.0f), 0);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psRoot, "iCount"), nullptr);
    tTovixAlgCoreSalEntry* psLevel = TovixAlgCoreSalFindInContext(psRoot, "fLevel");
    ASSERT_NE(psLevel, nullptr);
    EXPECT_EQ(psLevel->pvData, &m_s.fLevel);
    EXPECT_EQ(psLevel->iKind, TOVIX_SAL_KIND_PARAMETER);
    EXPECT_EQ(TovixAlgCoreSalSetFloat(psRoot, "Tovix.fLevel", 0.5f, TOVIX_SAL_SCALE_LINEAR), TOVIX_SAL_OK);
    EXPECT_FLOAT_EQ(m_s.fLevel, 0.5f);
    EXPECT_EQ(TovixAlgCoreSalSetFloat(psRoot, "Tovix.fLevel", 2.0f, TOVIX_SAL_SCALE_LINEAR), TOVIX_SAL_ERR_LIMITS);
    tTovixAlgCoreSalEntry* psTaps = TovixAlgCoreSalFindInContext(psRoot, "piTaps");
    ASSERT_NE(psTaps, nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetNumDimensions(psTaps), 1);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psTaps, 0), 3);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

namespace
{

// The owner's own check: records each call, refuses values above 10.
struct CheckCall
{
    std::string key;
    std::string file;
    double dValue;
    double dKeep;
};
std::vector<CheckCall> g_checkCalls;

bool checkAtMostTen(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    g_checkCalls.push_back({pcKey, pcFile, dValue, dKeep});
    if (dValue <= 10.0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %g is too large, keeping %g.", pcFile, pcKey, dValue, dKeep);
    return false;
}

}  // namespace

TEST_F(ParamTableTest, TheOwnersCheckDecidesWithItsOwnMessage)
{
    static const tTovixAlgCoreParam kChecked[] = {
        TOVIX_PARAM(tSettings, iCount, "Count").range(0, 10).ownerChecks(checkAtMostTen),
        TOVIX_PARAM(tSettings, fGain, "Gain").db().ownerChecks(checkAtMostTen),
        TOVIX_PARAM_ARRAY(tSettings, piTaps, "Tap%d", ps->iNumTaps).ownerChecks(checkAtMostTen),
    };
    static const tTovixAlgCoreParamTable kCheckedTable = TOVIX_PARAM_TABLE("checked", kChecked);
    g_checkCalls.clear();
    m_s.iCount = 4;
    m_s.fGain = 1.0f;
    m_piTaps[0] = m_piTaps[1] = m_piTaps[2] = 5;
    ASSERT_NE(load("Count = 12\r\nGain = 6\r\nTap0 = 99\r\nTap2 = 10\r\n"), nullptr);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kCheckedTable, &m_s, "", m_psList, 64, 48000.0f), 2);
    EXPECT_EQ(m_s.iCount, 4);                // refused: keeps its value
    EXPECT_NEAR(m_s.fGain, 1.99526f, 1e-5);  // 6 dB taken
    EXPECT_EQ(m_piTaps[0], 5);
    EXPECT_EQ(m_piTaps[1], 5);  // no key: no call
    EXPECT_EQ(m_piTaps[2], 10);
    // Each present key once, in table order, with the file's value and the
    // value kept, both in the file's units (dB for the gain).
    const std::string file = m_dir.path().toStdString() + "/test.ini";
    ASSERT_EQ(g_checkCalls.size(), 4u);
    EXPECT_EQ(g_checkCalls[0].key, "Count");
    EXPECT_EQ(g_checkCalls[0].file, file);
    EXPECT_EQ(g_checkCalls[0].dValue, 12.0);
    EXPECT_EQ(g_checkCalls[0].dKeep, 4.0);
    EXPECT_EQ(g_checkCalls[1].key, "Gain");
    EXPECT_NEAR(g_checkCalls[1].dValue, 6.0, 1e-6);
    EXPECT_NEAR(g_checkCalls[1].dKeep, 0.0, 1e-6);
    EXPECT_EQ(g_checkCalls[2].key, "Tap0");
    EXPECT_EQ(g_checkCalls[3].key, "Tap2");
    // Only the owner's message, not the table's.
    EXPECT_TRUE(capture.contains(file + ": Count = 12 is too large, keeping 4.", TOVIX_MESSAGE_WARNING));
    EXPECT_FALSE(capture.contains("out of range")) << capture.dump();
}

TEST_F(ParamTableTest, IntegerValuesAreNamedWithEveryDigit)
{
    static const tTovixAlgCoreParam kWide[] = {
        TOVIX_PARAM(tSettings, iCount, "Count").range(-2000000, 2000000),
        TOVIX_PARAM(tSettings, fLevel, "Level").range(0.0, 1.0),
    };
    static const tTovixAlgCoreParamTable kWideTable = TOVIX_PARAM_TABLE("wide", kWide);
    m_s.iCount = 1234567;
    m_s.fLevel = 0.5f;
    ASSERT_NE(load("Count = -100000000\r\nLevel = 2500000\r\n"), nullptr);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kWideTable, &m_s, "", m_psList, 64, 48000.0f), 2);
    EXPECT_TRUE(capture.contains(": Count = -100000000 is out of range (-2000000..2000000), using 1234567.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    // Other numbers as before: six significant digits.
    EXPECT_TRUE(capture.contains(": Level = 2.5e+06 is out of range (0..1), using 0.5.", TOVIX_MESSAGE_WARNING))
        << capture.dump();
}

namespace
{

struct tSpot
{
    T_INT iId;
    T_FLOAT fX;
    double dWeight;
    T_BOOL bOn;
};

struct tSpots
{
    tSpot* psSpots;      // [iNumSpots], rows of piPerRow[r] spots one after the other
    T_INT iNumSpots;
    T_INT iNumRows;
    T_INT piPerRow[3];
};

const tTovixAlgCoreParam kSpotParams[] = {
    TOVIX_PARAM_ARRAY_MEMBER(tSpots, psSpots, fX, "Spot%dX", ps->iNumSpots),
    TOVIX_PARAM_ARRAY_MEMBER(tSpots, psSpots, bOn, "Spot%dOn", ps->iNumSpots),
    TOVIX_PARAM_PACKED_MEMBER(tSpots, psSpots, dWeight, "Row%dSpot%dWeight", ps->iNumRows, ps->piPerRow[row]),
    TOVIX_PARAM_PACKED_MEMBER(tSpots, psSpots, iId, "Row%dSpot%dId", ps->iNumRows, ps->piPerRow[row]),
};
const tTovixAlgCoreParamTable kSpotTable = TOVIX_PARAM_TABLE("spots", kSpotParams);

}  // namespace

TEST_F(ParamTableTest, MembersOfRecordsAndRowsPackedInOneBlock)
{
    tSpot asSpots[6] = {};
    tSpots s{asSpots, 6, 3, {2, 0, 4}};
    // The storage follows the member's type.
    EXPECT_EQ(kSpotParams[0].iStorage, TOVIX_PARAM_STORE_FLOAT);
    EXPECT_EQ(kSpotParams[1].iStorage, TOVIX_PARAM_STORE_TBOOL);
    EXPECT_EQ(kSpotParams[2].iStorage, TOVIX_PARAM_STORE_DOUBLE);
    EXPECT_EQ(kSpotParams[3].iStorage, TOVIX_PARAM_STORE_INT);
    // Every element is a member of its own record; packed rows follow each
    // other (row 2 starts at record 2: row 1 is empty).
    EXPECT_EQ(TovixAlgCoreParamElement(&kSpotParams[0], &s, 5, 0), &asSpots[5].fX);
    EXPECT_EQ(TovixAlgCoreParamElement(&kSpotParams[1], &s, 3, 0), &asSpots[3].bOn);
    EXPECT_EQ(TovixAlgCoreParamElement(&kSpotParams[2], &s, 0, 1), &asSpots[1].dWeight);
    EXPECT_EQ(TovixAlgCoreParamElement(&kSpotParams[3], &s, 2, 3), &asSpots[5].iId);
    EXPECT_EQ(TovixAlgCoreParamElement(&kSpotParams[3], &s, 0, 2), nullptr);  // row 0 has two
    EXPECT_EQ(TovixAlgCoreParamElement(&kSpotParams[3], &s, 3, 0), nullptr);  // three rows
    EXPECT_EQ(TovixAlgCoreParamCount(&kSpotParams[2], &s), 6);

    ASSERT_NE(load("Spot5X = 2.5\r\nSpot0On = true\r\nRow0Spot1Weight = 0.125\r\nRow2Spot0Id = 17\r\n"
                   "Row2Spot3Id = -3\r\nRow1Spot0Id = 99\r\n"),
              nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kSpotTable, &s, "", m_psList, 64, 48000.0f), 0);
    EXPECT_FLOAT_EQ(asSpots[5].fX, 2.5f);
    EXPECT_EQ(asSpots[0].bOn, 1);
    EXPECT_EQ(asSpots[1].dWeight, 0.125);
    EXPECT_EQ(asSpots[2].iId, 17);
    EXPECT_EQ(asSpots[5].iId, -3);
    for (const tSpot& spot : asSpots)
        EXPECT_NE(spot.iId, 99);  // the empty row has no keys

    // Records that are not allocated have no elements; the registry takes
    // only blocks of plain values.
    s.psSpots = nullptr;
    EXPECT_EQ(TovixAlgCoreParamCount(&kSpotParams[0], &s), 0);
    EXPECT_EQ(TovixAlgCoreParamCount(&kSpotParams[2], &s), 0);
    static const tTovixAlgCoreParam kRegistered[] = {
        TOVIX_PARAM_ARRAY_MEMBER(tSpots, psSpots, fX, "Spot%dX", ps->iNumSpots)
            .sal(TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_SCALE_LINEAR),
    };
    static const tTovixAlgCoreParamTable kRegisteredTable = TOVIX_PARAM_TABLE("registered spots", kRegistered);
    s.psSpots = asSpots;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamTableRegister(&kRegisteredTable, &s, psRoot, 64, 48000.0f), -1);
    EXPECT_TRUE(capture.contains("Spot%dX cannot be registered", TOVIX_MESSAGE_ERROR)) << capture.dump();
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

namespace
{

// Items of containers the owner indexes: texts in a block of char arrays,
// numbers in a vector, texts of the owner's own type.
struct tPlaylist
{
    char pcTitles[3][8];
    char pcAfterTitles[8];  // right behind the last title
    std::vector<int> viChannels;
    std::vector<std::string> vsNames;
    int iNumTitles;
};

// A name that starts with '!' cannot be used.
int parseName(void* pv, const char* pc)
{
    if (pc[0] == '!')
        return -1;
    *static_cast<std::string*>(pv) = pc;
    return 0;
}

void formatName(const void* pv, char* pc, int iSize)
{
    TovixAlgCoreStringCopy(static_cast<const std::string*>(pv)->c_str(), pc, iSize);
}

const tTovixAlgCoreParam kPlaylistParams[] = {
    TOVIX_PARAM_ITEMS(tPlaylist, pcTitles, "Title%d", ps->iNumTitles),
    TOVIX_PARAM_ITEMS(tPlaylist, viChannels, "Channels%d", ps->viChannels.size()).range(0, 8),
    TOVIX_PARAM_ITEMS_CUSTOM(tPlaylist, vsNames, "Name%d", ps->vsNames.size(), parseName, formatName),
};
const tTovixAlgCoreParamTable kPlaylistTable = TOVIX_PARAM_TABLE("playlist", kPlaylistParams);

tPlaylist playlist()
{
    tPlaylist s{};
    std::strcpy(s.pcTitles[0], "one");
    std::strcpy(s.pcTitles[1], "two");
    std::strcpy(s.pcTitles[2], "three");
    std::strcpy(s.pcAfterTitles, "guard");
    s.viChannels = {1, 2, 3, 4};
    s.vsNames = {"left", "right"};
    s.iNumTitles = 3;
    return s;
}

}  // namespace

// Writers name a value by its address: every element of every shape (scalar,
// array, column, matrix, record member, packed rows, container items) leads back to its entry
// and its indices, and an address no entry holds to none.
TEST_F(ParamTableTest, ElementsAreFoundByTheirAddress)
{
    struct Case
    {
        const tTovixAlgCoreParamTable* psTable;
        const void* pvOwner;
        const void* pvElement;
        const char* pcKey;  // null: not found
        int iRow;
        int iCol;
    };
    tSpot asSpots[6] = {};
    tSpots s{asSpots, 6, 3, {2, 0, 4}};
    const tPlaylist list = playlist();
    const Case cases[] = {
        {&kTable, &m_s, &m_s.bActive, "Active%p", 0, 0},
        {&kTable, &m_s, &m_s.dTime, "Time", 0, 0},
        {&kTable, &m_s, &m_s.pcName, "Name", 0, 0},
        {&kTable, &m_s, &m_piTaps[2], "Tap%d", 2, 0},
        {&kTable, &m_s, &m_piTaps[0], "Tap%d", 0, 0},
        {&kTable, &m_s, &m_s.iNumTaps, nullptr, 0, 0},         // a field without an entry
        {&kTable, &m_s, &m_s.pcName[1], nullptr, 0, 0},        // inside a text, not a value
        {&kRowTable, &m_s, &m_pfCoef[2][1], "Row%db", 2, 0},    // the column entry comes first
        {&kRowTable, &m_s, &m_pfCoef[1][2], "Row%dCol%d", 1, 2},
        {&kRowTable, &m_s, &m_pfCoef[0][2], nullptr, 0, 0},     // beyond row 0's one value
        {&kSpotTable, &s, &asSpots[4].fX, "Spot%dX", 4, 0},
        {&kSpotTable, &s, &asSpots[3].bOn, "Spot%dOn", 3, 0},
        {&kSpotTable, &s, &asSpots[1].dWeight, "Row%dSpot%dWeight", 0, 1},
        {&kSpotTable, &s, &asSpots[5].iId, "Row%dSpot%dId", 2, 3},
        {&kSpotTable, &s, reinterpret_cast<const char*>(&asSpots[1].fX) + 1, nullptr, 0, 0},
        {&kPlaylistTable, &list, list.pcTitles[0], "Title%d", 0, 0},
        {&kPlaylistTable, &list, list.pcTitles[2], "Title%d", 2, 0},
        {&kPlaylistTable, &list, &list.pcTitles[1][1], nullptr, 0, 0},  // inside a text
        {&kPlaylistTable, &list, list.pcAfterTitles, nullptr, 0, 0},
        {&kPlaylistTable, &list, &list.viChannels[3], "Channels%d", 3, 0},
        {&kPlaylistTable, &list, &list.vsNames[1], "Name%d", 1, 0},
        {&kPlaylistTable, &list, &list.iNumTitles, nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        int iRow = -1, iCol = -1;
        const tTovixAlgCoreParam* p = TovixAlgCoreParamFindElement(c.psTable, c.pvOwner, c.pvElement, &iRow, &iCol);
        SCOPED_TRACE(c.pcKey != nullptr ? c.pcKey : "(none)");
        if (c.pcKey == nullptr)
        {
            EXPECT_EQ(p, nullptr) << p->pcKey;
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->pcKey, c.pcKey);
        EXPECT_EQ(iRow, c.iRow);
        EXPECT_EQ(iCol, c.iCol);
        // The element found is the one named.
        EXPECT_EQ(TovixAlgCoreParamElementConst(p, c.pvOwner, iRow, iCol), c.pvElement);
    }
    // Arrays that are not allocated hold nothing.
    m_s.piTaps = nullptr;
    EXPECT_EQ(TovixAlgCoreParamFindElement(&kTable, &m_s, &m_piTaps[1], nullptr, nullptr), nullptr);
}

// An older spelling of a key is still read; the present one wins when a file
// holds both, also for indexed keys and with the prefix inside.
TEST_F(ParamTableTest, AnAliasIsReadWhereTheKeyIsMissing)
{
    static const tTovixAlgCoreParam kAliased[] = {
        TOVIX_PARAM(tSettings, bActive, "Enabled%p").alias("Active%p"),
        TOVIX_PARAM(tSettings, iCount, "Count").alias("OldCount"),
        TOVIX_PARAM_ARRAY(tSettings, piTaps, "Tap%d", ps->iNumTaps).alias("Tap%dOld"),
    };
    static const tTovixAlgCoreParamTable kAliasedTable = TOVIX_PARAM_TABLE("aliased", kAliased);
    ASSERT_NE(load("ActivePre = true\r\nPreOldCount = 4\r\nPreCount = 5\r\nPreTap0Old = 3\r\nPreTap1 = 8\r\n"
                   "PreTap1Old = 9\r\n"),
              nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kAliasedTable, &m_s, "Pre", m_psList, 64, 44100.0f), 0);
    EXPECT_EQ(m_s.bActive, 1);
    EXPECT_EQ(m_s.iCount, 5);
    EXPECT_EQ(m_piTaps[0], 3);
    EXPECT_EQ(m_piTaps[1], 8);
    EXPECT_EQ(m_piTaps[2], 0);
}

// A written spelling is the key with blanks; an alias keeps the key's
// placeholders.  The generic round trip over every module checks its
// tables with this.
TEST(ParamTable, WrittenSpellingsAndAliasesMustMatchTheirKey)
{
    struct Case
    {
        const char* pcKey;
        const char* pcWritten;
        const char* pcAlias;
        const char* pcOther;      // second written spelling
        const char* pcOtherName;  // its name
        bool bConsistent;
    };
    const Case cases[] = {
        {"FCCouplFacLspMicInit", "FC CouplFac LspMicInit", nullptr, nullptr, nullptr, true},
        {"Active%p", "Active %p", nullptr, nullptr, nullptr, true},
        {"Channel%dActive", "%pChannel%d Active", nullptr, nullptr, nullptr, true},  // the prefix in front, no blank
        {"Channel%dActive", "Channel%d%p Active", nullptr, nullptr, nullptr, false},  // the prefix cannot move
        {"Channel%dActive", "Channel%d  Active ", nullptr, nullptr, nullptr, true},
        {"Channel%dActive", "Channel%d Activ", nullptr, nullptr, nullptr, false},
        {"Channel%dActive", "Channel %d Active", nullptr, nullptr, nullptr, true},
        {"EnabledPostproc", nullptr, "EnabledPostprocPhone", nullptr, nullptr, true},
        {"Gain%d", nullptr, "OldGain", nullptr, nullptr, false},  // loses the index
        {"Gain%d", nullptr, "Gain%d", nullptr, nullptr, false},   // the same key
        // A second spelling follows the same rules, and has a name.
        {"ThreshTrendUp", nullptr, nullptr, "Thresh Trend Up", "seat", true},
        {"ThreshTrendUp", "ThreshTrend Up", nullptr, "Thresh Trend Up", "seat", true},
        {"ThreshTrendUp", "ThreshTrend Up", nullptr, "Thresh Trend Down", "seat", false},
        {"ThreshTrendUp", nullptr, nullptr, "Thresh Trend Up", nullptr, false},
        {"ThreshTrendUp", nullptr, nullptr, "Thresh Trend Up", "", false},
        {"ThreshTrendUp", nullptr, nullptr, nullptr, "seat", false},
        {"Channel%dActive", nullptr, nullptr, "%pChannel %d Active", "seat", true},
        {"Channel%dActive", nullptr, nullptr, "Channel Active", "seat", false},
        // Names and padding marks: blanks up to a width are no part of the key.
        {"bActive%s%d%s%d", "%p bActive    %s %d%{32}%s %d%{44}", nullptr, nullptr, nullptr, true},
        {"bActive%s%d", "bActive %s%{12} %d", nullptr, nullptr, nullptr, true},
        {"bActive%s%d", "bActive %s %d%{12", nullptr, nullptr, nullptr, false},  // an unclosed mark is text
        {"bActive%s%d", "bActive %d%{12}", nullptr, nullptr, nullptr, false},    // loses the name
        // A number written to a width is the key's number.
        {"Delay%d", "Delay %2d", nullptr, nullptr, nullptr, true},
        {"Select%d_%d", "Select %2d_%2d", nullptr, nullptr, nullptr, true},
        {"Delay%d", "Delay %2", nullptr, nullptr, nullptr, false},
        {"Delay", "Delay %2d", nullptr, nullptr, nullptr, false},
        {"qAlias%s%d", nullptr, "Alias%s%d", nullptr, nullptr, true},
        {"qAlias%s%d", nullptr, "qAlias%d", nullptr, nullptr, false},
        // A layout that keeps writing the older spelling the reader accepts.
        {"ActiveSynFB", "Active SynFBLspOut", "ActiveSynFBLspOut", nullptr, nullptr, true},
        {"ActiveSynFB", "Active SynFBLspOut", nullptr, nullptr, nullptr, false},
        {"ActiveSynFB", "Active SynFB", "ActiveSynFBLspOut", "Active SynFBLspOut", "old", false},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreParam p{};
        p.pcKey = c.pcKey;
        p.pcWritten = c.pcWritten;
        p.pcAlias = c.pcAlias;
        p.pcWrittenOther = c.pcOther;
        p.pcWrittenOtherName = c.pcOtherName;
        EXPECT_EQ(TovixAlgCoreParamSpellingsConsistent(&p), c.bConsistent)
            << c.pcKey << " / " << (c.pcWritten ? c.pcWritten : "-") << " / " << (c.pcAlias ? c.pcAlias : "-")
            << " / " << (c.pcOther ? c.pcOther : "-");
    }
}

// "%2d" of a written spelling right-justifies the number to two places (a
// wider number is written whole); the key itself has the number alone.
TEST(ParamTable, WrittenNumbersTakeTheirWidth)
{
    struct tOwner
    {
        T_INT ppi[2][12];
    };
    static tOwner s{};
    struct Case
    {
        const char* pcWritten;
        int iRow;
        int iCol;
        const char* pcExpected;
    };
    const Case cases[] = {
        {"Select %2d_%2d", 3, 4, "InSelect  3_ 4"},
        {"Select %2d_%2d", 1, 11, "InSelect  1_11"},
        {"%p Select %1d_%d", 0, 10, "In Select 0_10"},
        {"Select %2d_%d", 123, 0, "InSelect 123_0"},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreParam p{};
        p.pcKey = "Select%d_%d";
        p.pcWritten = c.pcWritten;
        p.iShape = TOVIX_PARAM_MATRIX;
        EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&p)) << c.pcWritten;
        char pcKey[64];
        ASSERT_EQ(TovixAlgCoreParamFormatPattern(&p, c.pcWritten, "In", c.iRow, c.iCol, pcKey, sizeof(pcKey), &s), 0)
            << c.pcWritten;
        EXPECT_STREQ(pcKey, c.pcExpected);
        ASSERT_EQ(TovixAlgCoreParamFormatKey(&p, "In", c.iRow, c.iCol, pcKey, sizeof(pcKey), &s), 0);
        EXPECT_EQ(std::string(pcKey), "InSelect" + std::to_string(c.iRow) + "_" + std::to_string(c.iCol));
    }
}

// A writer asks for an entry's second spelling by its name; any other name,
// or none, gives the written spelling, or the key where there is none.
TEST(ParamTable, TheSecondWrittenSpellingIsTheOneAskedForByItsName)
{
    struct tOwner
    {
        T_FLOAT fA;
        T_FLOAT fB;
        T_FLOAT fC;
    };
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(tOwner, fA, "ThreshTrendUp").alsoWritten("Thresh Trend Up", "seat"),
        TOVIX_PARAM(tOwner, fB, "ThreshTrendDown").written("ThreshTrend Down").alsoWritten("Thresh Trend Down", "seat"),
        TOVIX_PARAM(tOwner, fC, "ThreshWeightMin").written("Thresh WeightMin"),
    };
    struct Case
    {
        int iEntry;
        const char* pcName;
        const char* pcExpected;  // null: the key pattern
    };
    const Case cases[] = {
        {0, "seat", "Thresh Trend Up"}, {0, nullptr, nullptr},           {0, "other", nullptr},
        {1, "seat", "Thresh Trend Down"}, {1, nullptr, "ThreshTrend Down"}, {1, "sea", "ThreshTrend Down"},
        {2, "seat", "Thresh WeightMin"},  {2, nullptr, "Thresh WeightMin"},
    };
    for (const Case& c : cases)
    {
        const char* pc = TovixAlgCoreParamWrittenPattern(&kParams[c.iEntry], c.pcName);
        if (c.pcExpected == nullptr)
            EXPECT_EQ(pc, nullptr) << kParams[c.iEntry].pcKey << " / " << (c.pcName ? c.pcName : "-");
        else
            EXPECT_STREQ(pc, c.pcExpected) << kParams[c.iEntry].pcKey << " / " << (c.pcName ? c.pcName : "-");
        EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&kParams[c.iEntry]));
    }
}

// Entries on a child the owner may not have built: while the child is absent
// they have no elements (reading, defaults and the search by address pass
// them by); once it exists they read and find its fields like any other.
namespace
{
struct tChild
{
    T_BOOL bActive;
    T_INT* piMap;
    T_INT iNumMap;
};
struct tParent
{
    T_INT iGain;
    tChild* psChild;
};
const tTovixAlgCoreParam kParentParams[] = {
    TOVIX_PARAM(tParent, iGain, "Gain").byDefault(3),
    TOVIX_PARAM_CHILD(tParent, psChild, bActive, "ActiveChild").byDefault(1),
    TOVIX_PARAM_CHILD_ARRAY(tParent, psChild, piMap, "ChildMap%d", ps->psChild->iNumMap).byDefault(7),
};
const tTovixAlgCoreParamTable kParentTable = TOVIX_PARAM_TABLE("test parent", kParentParams);
}  // namespace

TEST_F(ParamTableTest, EntriesOfAnAbsentChildHaveNoElements)
{
    ASSERT_NE(load("Gain = 5\nActiveChild = 0\nChildMap0 = 4\nChildMap1 = 9\n"), nullptr);
    tParent sParent{0, nullptr};
    TovixAlgCoreParamTableSetDefaults(&kParentTable, &sParent);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kParentTable, &sParent, "", m_psList, 64, 44100.0f), 0);
    EXPECT_EQ(sParent.iGain, 5);
    for (int k = 1; k < 3; ++k)
    {
        EXPECT_EQ(TovixAlgCoreParamRows(&kParentParams[k], &sParent), 0) << kParentParams[k].pcKey;
        EXPECT_EQ(TovixAlgCoreParamCount(&kParentParams[k], &sParent), 0) << kParentParams[k].pcKey;
        EXPECT_EQ(TovixAlgCoreParamElement(&kParentParams[k], &sParent, 0, 0), nullptr) << kParentParams[k].pcKey;
    }

    T_INT piMap[2] = {0, 0};
    tChild sChild{1, piMap, 2};
    sParent.psChild = &sChild;
    TovixAlgCoreParamTableSetDefaults(&kParentTable, &sParent);
    EXPECT_EQ(sChild.bActive, 1);
    EXPECT_EQ(piMap[0], 7);
    EXPECT_EQ(piMap[1], 7);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kParentTable, &sParent, "", m_psList, 64, 44100.0f), 0);
    EXPECT_EQ(sChild.bActive, 0);
    EXPECT_EQ(piMap[0], 4);
    EXPECT_EQ(piMap[1], 9);
    int iRow = -1, iCol = -1;
    EXPECT_EQ(TovixAlgCoreParamFindElement(&kParentTable, &sParent, &piMap[1], &iRow, &iCol), &kParentParams[2]);
    EXPECT_EQ(iRow, 1);
    EXPECT_EQ(TovixAlgCoreParamFindElement(&kParentTable, &sParent, &sChild.bActive, &iRow, &iCol),
              &kParentParams[1]);

    // The child gone again: its former fields are no longer found.
    sParent.psChild = nullptr;
    EXPECT_EQ(TovixAlgCoreParamFindElement(&kParentTable, &sParent, &piMap[1], &iRow, &iCol), nullptr);
    EXPECT_EQ(TovixAlgCoreParamFindElement(&kParentTable, &sParent, &sParent.iGain, &iRow, &iCol),
              &kParentParams[0]);
}

// An entry declared without prefix keeps its bare key while the table's
// other keys are read under the owner's prefix: the prefixed spelling of it
// is not its key, and its formatted key has no prefix.
TEST_F(ParamTableTest, AnUnprefixedEntryReadsItsBareKeyUnderAnyPrefix)
{
    static const tTovixAlgCoreParam kMixed[] = {
        TOVIX_PARAM(tSettings, bActive, "ActiveShared").unprefixed(),
        TOVIX_PARAM(tSettings, iCount, "Count"),
        TOVIX_PARAM_ARRAY(tSettings, piTaps, "Shared%pTap%d", ps->iNumTaps).unprefixed(),
    };
    static const tTovixAlgCoreParamTable kMixedTable = TOVIX_PARAM_TABLE("mixed", kMixed);
    struct Case
    {
        const char* pcText;
        T_BOOL bActive;
        T_INT iCount;
        T_INT iTap1;
    };
    const Case cases[] = {
        {"ActiveShared = true\r\nSeat1Count = 4\r\nSharedTap1 = 6\r\n", 1, 4, 6},
        // The prefixed spellings of the unprefixed keys are not read.
        {"Seat1ActiveShared = true\r\nSeat1Count = 4\r\nSharedSeat1Tap1 = 6\r\n", 0, 4, 0},
        // Nor is the count without its prefix.
        {"ActiveShared = true\r\nCount = 4\r\n", 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SetUp();
        std::fill(m_piTaps, m_piTaps + 3, 0);
        ASSERT_NE(load(c.pcText), nullptr);
        TovixAlgCoreParamTableRead(&kMixedTable, &m_s, "Seat1", m_psList, 64, 44100.0f);
        EXPECT_EQ(m_s.bActive, c.bActive) << c.pcText;
        EXPECT_EQ(m_s.iCount, c.iCount) << c.pcText;
        EXPECT_EQ(m_piTaps[1], c.iTap1) << c.pcText;
    }
    char pcKey[64];
    ASSERT_EQ(TovixAlgCoreParamFormatKey(&kMixed[0], "Seat1", 0, 0, pcKey, sizeof(pcKey)), 0);
    EXPECT_STREQ(pcKey, "ActiveShared");
    ASSERT_EQ(TovixAlgCoreParamFormatKey(&kMixed[2], "Seat1", 2, 0, pcKey, sizeof(pcKey)), 0);
    EXPECT_STREQ(pcKey, "SharedTap2");
    ASSERT_EQ(TovixAlgCoreParamFormatKey(&kMixed[1], "Seat1", 0, 0, pcKey, sizeof(pcKey)), 0);
    EXPECT_STREQ(pcKey, "Seat1Count");
}

// The pairs (i, k), k > i, of three microphones kept as [i][k - i - 1]: the
// key names both microphones, and each key reads into its pair's place.
TEST_F(ParamTableTest, PairsAboveTheDiagonalAreKeyedByBothMembers)
{
    static const tTovixAlgCoreParam kPairs[] = {
        TOVIX_PARAM_MATRIX(tSettings, ppfCoef, "%pMic%dMic%dMap", 2, 2 - row).aboveDiagonal(),
    };
    static const tTovixAlgCoreParamTable kPairsTable = TOVIX_PARAM_TABLE("pairs", kPairs);
    struct Case
    {
        int row, col;
        const char* key;
    };
    const Case cases[] = {{0, 0, "LocMic0Mic1Map"}, {0, 1, "LocMic0Mic2Map"}, {1, 0, "LocMic1Mic2Map"}};
    for (const Case& c : cases)
    {
        char pcKey[64];
        ASSERT_EQ(TovixAlgCoreParamFormatKey(&kPairs[0], "Loc", c.row, c.col, pcKey, sizeof(pcKey)), 0);
        EXPECT_STREQ(pcKey, c.key);
    }
    ASSERT_NE(load("LocMic0Mic1Map = 1.5\r\nLocMic0Mic2Map = 2.5\r\nLocMic1Mic2Map = 3.5\r\nLocMic1Mic1Map = 9\r\n"),
              nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kPairsTable, &m_s, "Loc", m_psList, 64, 44100.0f), 0);
    EXPECT_EQ(m_pfCoef[0][0], 1.5f);
    EXPECT_EQ(m_pfCoef[0][1], 2.5f);
    EXPECT_EQ(m_pfCoef[1][0], 3.5f);
    EXPECT_EQ(m_pfCoef[1][1], 0.0f);
    EXPECT_EQ(m_pfCoef[0][2], 0.0f);
}

// Each item is read under its index; keys beyond the container's count are
// not read; numbers keep their range check and custom texts their parser.
TEST_F(ParamTableTest, ItemsOfAContainerReadTheirIndexedKeys)
{
    EXPECT_EQ(kPlaylistParams[0].iStorage, TOVIX_PARAM_STORE_CHARS);
    EXPECT_EQ(kPlaylistParams[0].iTextSize, 8);
    EXPECT_EQ(kPlaylistParams[1].iStorage, TOVIX_PARAM_STORE_INT);
    EXPECT_EQ(kPlaylistParams[2].iStorage, TOVIX_PARAM_STORE_CUSTOM);
    tPlaylist s = playlist();
    ASSERT_NE(load("ListTitle0 = \"intro\"\r\nListTitle2 = outro\r\nListTitle3 = beyond\r\n"
                   "ListChannels1 = 7\r\nListChannels3 = 9\r\nListChannels4 = 5\r\n"
                   "ListName0 = \"a b\"\r\nListName1 = \"!bad\"\r\nListName2 = more\r\n"),
              nullptr);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kPlaylistTable, &s, "List", m_psList, 64, 48000.0f), 2);
    EXPECT_STREQ(s.pcTitles[0], "intro");
    EXPECT_STREQ(s.pcTitles[1], "two");
    EXPECT_STREQ(s.pcTitles[2], "outro");
    EXPECT_STREQ(s.pcAfterTitles, "guard");
    EXPECT_EQ(s.viChannels, (std::vector<int>{1, 7, 3, 4}));
    EXPECT_EQ(s.vsNames, (std::vector<std::string>{"a b", "right"}));
    EXPECT_TRUE(capture.contains("ListChannels3 = 9 is out of range (0..8), using 4.", TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_TRUE(capture.contains("ListName1 = \"!bad\" cannot be used, keeping the present value.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    // One row of the items alone.
    ASSERT_NE(load("ListTitle1 = a\r\nListTitle2 = b\r\nListChannels1 = 0\r\nListChannels2 = 0\r\n"), nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableReadRow(&kPlaylistTable, &s, "List", m_psList, 64, 48000.0f, 2), 0);
    EXPECT_STREQ(s.pcTitles[1], "two");
    EXPECT_STREQ(s.pcTitles[2], "b");
    EXPECT_EQ(s.viChannels, (std::vector<int>{1, 7, 0, 4}));
}

// A text of a char array item is taken whole or not at all: one that does
// not fit with its terminator keeps the item's text, with the reader's
// warning, and never reaches past the array.
TEST_F(ParamTableTest, ATextTooLongForItsItemIsRefusedWithTheReadersWarning)
{
    struct Case
    {
        std::string text;
        const char* pcKept;
        int iRefused;
    };
    const Case cases[] = {
        {"1234567", "1234567", 0},
        {"12345678", "two", 1},
        {std::string(200, 'x'), "two", 1},
        {"", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tPlaylist s = playlist();
        ASSERT_NE(load("Title1 = \"" + c.text + "\"\r\n"), nullptr);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreParamTableRead(&kPlaylistTable, &s, "", m_psList, 64, 48000.0f), c.iRefused);
        EXPECT_STREQ(s.pcTitles[1], c.pcKept);
        EXPECT_STREQ(s.pcTitles[2], "three");
        EXPECT_STREQ(s.pcAfterTitles, "guard");
        EXPECT_EQ(capture.contains("Title1 = \"" + c.text + "\" cannot be used, keeping the present value.",
                                   TOVIX_MESSAGE_WARNING),
                  c.iRefused == 1)
            << capture.dump();
    }
}

// Items exist up to their count and their container's size; the registry,
// which takes blocks of plain values, refuses them.
TEST_F(ParamTableTest, ItemsStayWithinTheirContainerAndAreNotRegistered)
{
    tPlaylist s = playlist();
    // As many items as the count says; none beyond.
    EXPECT_EQ(TovixAlgCoreParamCount(&kPlaylistParams[1], &s), 4);
    s.iNumTitles = 2;
    EXPECT_EQ(TovixAlgCoreParamElement(&kPlaylistParams[0], &s, 2, 0), nullptr);
    EXPECT_EQ(TovixAlgCoreParamFindElement(&kPlaylistTable, &s, s.pcTitles[2], nullptr, nullptr), nullptr);
    // A count beyond the container reaches no item past its end.
    static const tTovixAlgCoreParam kBeyond[] = {
        TOVIX_PARAM_ITEMS(tPlaylist, viChannels, "Channels%d", 6),
        TOVIX_PARAM_ITEMS(tPlaylist, pcTitles, "Title%d", 5),
    };
    static const tTovixAlgCoreParamTable kBeyondTable = TOVIX_PARAM_TABLE("items beyond", kBeyond);
    EXPECT_EQ(TovixAlgCoreParamElement(&kBeyond[0], &s, 3, 0), &s.viChannels[3]);
    EXPECT_EQ(TovixAlgCoreParamElement(&kBeyond[0], &s, 4, 0), nullptr);
    EXPECT_EQ(TovixAlgCoreParamElementConst(&kBeyond[1], &s, 3, 0), nullptr);
    ASSERT_NE(load("Channels5 = 3\r\nTitle3 = far\r\nChannels0 = 8\r\n"), nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kBeyondTable, &s, "", m_psList, 64, 48000.0f), 0);
    EXPECT_EQ(s.viChannels, (std::vector<int>{8, 2, 3, 4}));
    EXPECT_STREQ(s.pcAfterTitles, "guard");

    static const tTovixAlgCoreParam kRegistered[] = {
        TOVIX_PARAM_ITEMS(tPlaylist, viChannels, "Channels%d", ps->viChannels.size())
            .sal(TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_SCALE_LINEAR),
    };
    static const tTovixAlgCoreParamTable kRegisteredTable = TOVIX_PARAM_TABLE("registered items", kRegistered);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamTableRegister(&kRegisteredTable, &s, psRoot, 64, 48000.0f), -1);
    EXPECT_TRUE(capture.contains("Channels%d cannot be registered", TOVIX_MESSAGE_ERROR)) << capture.dump();
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

namespace
{

// Cells of a routing: inputs and outputs in named groups; a cell's key names
// the input's group and its index there, then the output's.  The input
// groups are "Card" (2 channels) and "File" (1); the outputs "Mic" (2);
// input 3 belongs to no group.
struct tRouting
{
    T_FLOAT pfGain[8];  // [output * 4 + input]
};

int groupOf(int i, const int* piCounts, int iNumGroups, int* piIndex)
{
    for (int g = 0; g < iNumGroups; ++g)
    {
        if (i < piCounts[g])
        {
            *piIndex = i;
            return g;
        }
        i -= piCounts[g];
    }
    return -1;
}

int routingKeyParts(const void*, int iRow, int, const char** ppcNames, int* piIndices)
{
    static const char* const ppcIn[] = {"Card", "File"};
    static const int piIn[] = {2, 1};
    static const int piOut[] = {2};
    const int gIn = groupOf(iRow % 4, piIn, 2, &piIndices[0]);
    const int gOut = groupOf(iRow / 4, piOut, 1, &piIndices[1]);
    if (gIn < 0 || gOut < 0)
        return -1;
    ppcNames[0] = ppcIn[gIn];
    ppcNames[1] = "Mic";
    return 0;
}

const tTovixAlgCoreParam kRouting[] = {
    TOVIX_PARAM_ITEMS(tRouting, pfGain, "fGain%s%d%s%d", 8)
        .dbWithoutUnit()
        .written("%p fGain %s %d%{18}%s %d%{26}")
        .keyParts(routingKeyParts),
};
const tTovixAlgCoreParamTable kRoutingTable = TOVIX_PARAM_TABLE("test routing", kRouting);

}  // namespace

// Keys whose names and numbers the owner gives: every cell of a group has its
// key (the numbers counted within the group), a cell outside the groups has
// none and keeps its value; the written
// spelling pads inside the key up to the marked widths, and a name longer
// than the room is written whole.  The gains are dB in the file and stored as
// the dB getter stores them.
TEST_F(ParamTableTest, KeysNamedByTheirOwnerAreReadForEveryElementThatHasOne)
{
    struct Case
    {
        int iCell;
        const char* pcKey;      // null: no key
        const char* pcWritten;
    };
    const Case cases[] = {
        {0, "InfGainCard0Mic0", "In fGain Card 0   Mic 0   "},
        {1, "InfGainCard1Mic0", "In fGain Card 1   Mic 0   "},
        {2, "InfGainFile0Mic0", "In fGain File 0   Mic 0   "},
        {3, nullptr, nullptr},
        {6, "InfGainFile0Mic1", "In fGain File 0   Mic 1   "},
        {7, nullptr, nullptr},
    };
    tRouting s{};
    for (const Case& c : cases)
    {
        char pcKey[64];
        const int iResult = TovixAlgCoreParamFormatKey(&kRouting[0], "In", c.iCell, 0, pcKey, sizeof(pcKey), &s);
        const int iWritten = TovixAlgCoreParamFormatPattern(&kRouting[0], kRouting[0].pcWritten, "In", c.iCell, 0,
                                                            pcKey + 32, 32, &s);
        if (c.pcKey == nullptr)
        {
            EXPECT_EQ(iResult, -1) << c.iCell;
            EXPECT_EQ(iWritten, -1) << c.iCell;
            continue;
        }
        ASSERT_EQ(iResult, 0) << c.iCell;
        EXPECT_STREQ(pcKey, c.pcKey);
        ASSERT_EQ(iWritten, 0) << c.iCell;
        EXPECT_STREQ(pcKey + 32, c.pcWritten);
    }
    // Without its owner the entry cannot name an element.
    char pcKey[64];
    EXPECT_EQ(TovixAlgCoreParamFormatKey(&kRouting[0], "In", 0, 0, pcKey, sizeof(pcKey)), -1);
    // A long name is not cut to the room.
    tTovixAlgCoreParam wide = kRouting[0];
    wide.pcWritten = "%p fGain %s %d%{4}%s %d";
    ASSERT_EQ(TovixAlgCoreParamFormatPattern(&wide, wide.pcWritten, "In", 1, 0, pcKey, sizeof(pcKey), &s), 0);
    EXPECT_STREQ(pcKey, "In fGain Card 1Mic 0");

    ASSERT_NE(load("InfGainCard0Mic0 = -6\r\nInfGainCard1Mic0 = 0.5\r\nInfGainFile0Mic1 = -300\r\n"
                   "InfGainCard3Mic0 = 12\r\nInfGainFile1Mic1 = 12\r\n"),
              nullptr);
    for (T_FLOAT& f : s.pfGain)
        f = 2.0f;
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kRoutingTable, &s, "In", m_psList, 1, 1.0f), 0);
    const char* const ppcDb[] = {"InfGainCard0Mic0", "InfGainCard1Mic0", nullptr, nullptr,
                                 nullptr,            nullptr,            "InfGainFile0Mic1", nullptr};
    for (int i = 0; i < 8; ++i)
    {
        T_FLOAT fExpected = 2.0f;
        if (ppcDb[i] != nullptr)
        {
            ASSERT_EQ(TovixAlgCoreConfigGetDbAsLinear("", ppcDb[i], &fExpected, m_psList), 0);
        }
        EXPECT_EQ(s.pfGain[i], fExpected) << i;
    }
    EXPECT_NEAR(s.pfGain[0], 0.501187, 1e-6);
}

namespace
{

// A triangle of values, row r holding r + 1 of them, that the owner reaches
// through a function of its own: item i is the i-th value counted row by
// row, keyed by its row and column.  No rows until they are allocated.
struct tTriangle
{
    T_INT iRows;
    T_FLOAT** ppfRow;
};

int triangleCount(const tTriangle* ps)
{
    return ps->ppfRow != nullptr ? ps->iRows * (ps->iRows + 1) / 2 : 0;
}

void trianglePlace(int i, int* piRow, int* piCol)
{
    int r = 0;
    while (i > r)
        i -= ++r;
    *piRow = r;
    *piCol = i;
}

void* triangleItem(const void* pvOwner, int i, int)
{
    const tTriangle* ps = static_cast<const tTriangle*>(pvOwner);
    if (i < 0 || i >= triangleCount(ps))
        return nullptr;
    int r = 0, c = 0;
    trianglePlace(i, &r, &c);
    return &ps->ppfRow[r][c];
}

int triangleKeyParts(const void*, int i, int, const char**, int* piIndices)
{
    trianglePlace(i, &piIndices[0], &piIndices[1]);
    return 0;
}

const tTovixAlgCoreParam kTriangle[] = {
    TOVIX_PARAM_ITEMS_AT(tTriangle, T_FLOAT, "Row%dCol%d", triangleCount(ps), triangleItem)
        .byDefault(0.5)
        .keyParts(triangleKeyParts)
        .written("Row %d Col %d"),
};
const tTovixAlgCoreParamTable kTriangleTable = TOVIX_PARAM_TABLE("test triangle", kTriangle);

}  // namespace

// Items reached through the owner's function: none while the rows are not
// there (defaults and reading pass the entry by); then every value has its
// key from the owner's numbers, a key beyond a row's end reaches nothing, and
// a writer finds each value's key by its address.
TEST_F(ParamTableTest, ItemsTheOwnerReachesThroughItsFunctionAreReadAndFoundByAddress)
{
    ASSERT_NE(load("PRow2Col1 = 4\r\nPRow0Col0 = -1\r\nPRow0Col1 = 9\r\nPRow1Col1 = 2.5\r\n"), nullptr);
    tTriangle s{3, nullptr};
    EXPECT_EQ(TovixAlgCoreParamCount(&kTriangle[0], &s), 0);
    TovixAlgCoreParamTableSetDefaults(&kTriangleTable, &s);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kTriangleTable, &s, "P", m_psList, 1, 1.0f), 0);

    T_FLOAT pfRow0[1] = {7.0f}, pfRow1[2] = {7.0f, 7.0f}, pfRow2[3] = {7.0f, 7.0f, 7.0f};
    T_FLOAT* ppfRows[] = {pfRow0, pfRow1, pfRow2};
    s.ppfRow = ppfRows;
    EXPECT_EQ(TovixAlgCoreParamCount(&kTriangle[0], &s), 6);
    TovixAlgCoreParamTableSetDefaults(&kTriangleTable, &s);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kTriangleTable, &s, "P", m_psList, 1, 1.0f), 0);
    const T_FLOAT pfExpected[3][3] = {{-1.0f}, {0.5f, 2.5f}, {0.5f, 4.0f, 0.5f}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c <= r; ++c)
        {
            SCOPED_TRACE(r * 10 + c);
            EXPECT_EQ(ppfRows[r][c], pfExpected[r][c]);
            int iRow = -1, iCol = -1;
            const tTovixAlgCoreParam* p = TovixAlgCoreParamFindElement(&kTriangleTable, &s, &ppfRows[r][c], &iRow,
                                                                       &iCol);
            ASSERT_EQ(p, &kTriangle[0]);
            EXPECT_EQ(iCol, 0);
            char pcKey[32], pcWritten[32], pcExpected[32];
            ASSERT_EQ(TovixAlgCoreParamFormatKey(p, "P", iRow, iCol, pcKey, sizeof(pcKey), &s), 0);
            ASSERT_EQ(TovixAlgCoreParamFormatPattern(p, p->pcWritten, "P", iRow, iCol, pcWritten, sizeof(pcWritten),
                                                     &s),
                      0);
            std::snprintf(pcExpected, sizeof(pcExpected), "PRow%dCol%d", r, c);
            EXPECT_STREQ(pcKey, pcExpected);
            std::snprintf(pcExpected, sizeof(pcExpected), "PRow %d Col %d", r, c);
            EXPECT_STREQ(pcWritten, pcExpected);
        }
    EXPECT_EQ(TovixAlgCoreParamFindElement(&kTriangleTable, &s, &s.iRows, nullptr, nullptr), nullptr);
    EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&kTriangle[0]));
}

namespace
{

// Texts an owner keeps in blocks that pointers reach (a row per file, a
// matrix of pairs) and in char members of records; a matrix of the owner's
// own values (an integer switch written as a word).
struct tLabelled
{
    T_INT iId;
    char pcLabel[8];
};

struct tFiles
{
    char** ppcNames;     // [iNumNames][16]
    T_INT iNumNames;
    char*** pppcPairs;   // [iNumIn][iNumOut][16]
    T_INT iNumIn;
    T_INT iNumOut;
    tLabelled* psRecords;  // [iNumRecords]
    T_INT iNumRecords;
    T_INT** ppiOn;       // [iNumIn][iNumOut]
};

int parseOn(void* pvField, const char* pcText)
{
    if (std::strcmp(pcText, "on") != 0 && std::strcmp(pcText, "off") != 0)
        return -1;
    *static_cast<T_INT*>(pvField) = pcText[1] == 'n' ? 1 : 0;
    return 0;
}

void formatOn(const void* pvField, char* pcText, int iSize)
{
    TovixAlgCoreStringCopy(*static_cast<const T_INT*>(pvField) != 0 ? "on" : "off", pcText, iSize);
}

const tTovixAlgCoreParam kFileParams[] = {
    TOVIX_PARAM_TEXTS(tFiles, ppcNames, "Name%d", ps->iNumNames, 16).written("Name %d"),
    TOVIX_PARAM_TEXT_MATRIX(tFiles, pppcPairs, "Pair%dTo%d", ps->iNumIn, ps->iNumOut, 16),
    TOVIX_PARAM_ARRAY_MEMBER(tFiles, psRecords, pcLabel, "Label%d", ps->iNumRecords),
    TOVIX_PARAM_MATRIX_CUSTOM(tFiles, ppiOn, "On%dTo%d", ps->iNumIn, ps->iNumOut, parseOn, formatOn).alias("Sw%dTo%d"),
};
const tTovixAlgCoreParamTable kFileTable = TOVIX_PARAM_TABLE("test files", kFileParams);

// Storage of a tFiles owner: two names, 2 x 3 pairs, three records.
struct FilesStore
{
    char pcNames[2][16] = {};
    char* ppcNames[2] = {pcNames[0], pcNames[1]};
    char pcPairs[2][3][16] = {};
    char* ppcPairRows[2][3] = {{pcPairs[0][0], pcPairs[0][1], pcPairs[0][2]},
                               {pcPairs[1][0], pcPairs[1][1], pcPairs[1][2]}};
    char** pppcPairs[2] = {ppcPairRows[0], ppcPairRows[1]};
    tLabelled asRecords[3] = {};
    T_INT piOn[2][3] = {{1, 1, 1}, {1, 1, 1}};
    T_INT* ppiOn[2] = {piOn[0], piOn[1]};
    tFiles s{ppcNames, 2, pppcPairs, 2, 3, asRecords, 3, ppiOn};
};

}  // namespace

// Texts behind pointers and in records are elements of their own: each is
// reached and found by its address, read whole when it fits and cut to its
// block when it does not (as a single text field); an address inside a text
// names no element.
TEST_F(ParamTableTest, TextsBehindPointersAndInRecordsAreElementsOfTheirOwn)
{
    FilesStore st;
    tFiles& s = st.s;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(kFileParams[k].iStorage, TOVIX_PARAM_STORE_CHARS) << k;
    EXPECT_EQ(kFileParams[0].iTextSize, 16);
    EXPECT_EQ(kFileParams[1].iTextSize, 16);
    EXPECT_EQ(kFileParams[2].iTextSize, 8);
    EXPECT_EQ(kFileParams[3].iStorage, TOVIX_PARAM_STORE_CUSTOM);
    EXPECT_EQ(TovixAlgCoreParamElement(&kFileParams[0], &s, 1, 0), st.pcNames[1]);
    EXPECT_EQ(TovixAlgCoreParamElement(&kFileParams[1], &s, 1, 2), st.pcPairs[1][2]);
    EXPECT_EQ(TovixAlgCoreParamElement(&kFileParams[2], &s, 2, 0), st.asRecords[2].pcLabel);
    EXPECT_EQ(TovixAlgCoreParamElement(&kFileParams[1], &s, 0, 3), nullptr);
    EXPECT_EQ(TovixAlgCoreParamCount(&kFileParams[1], &s), 6);

    struct Where
    {
        const void* pv;
        int iEntry;  // -1: none
        int iRow;
        int iCol;
    };
    const Where where[] = {{st.pcNames[0], 0, 0, 0},      {st.pcNames[1], 0, 1, 0},
                           {st.pcPairs[0][2], 1, 0, 2},   {st.pcPairs[1][0], 1, 1, 0},
                           {st.asRecords[1].pcLabel, 2, 1, 0}, {&st.piOn[1][2], 3, 1, 2},
                           {st.pcNames[1] + 1, -1, 0, 0}, {&st.asRecords[1].iId, -1, 0, 0}};
    for (const Where& w : where)
    {
        int iRow = -1, iCol = -1;
        const tTovixAlgCoreParam* p = TovixAlgCoreParamFindElement(&kFileTable, &s, w.pv, &iRow, &iCol);
        if (w.iEntry < 0)
        {
            EXPECT_EQ(p, nullptr) << w.pv;
            continue;
        }
        EXPECT_EQ(p, &kFileParams[w.iEntry]) << w.iEntry;
        EXPECT_EQ(iRow, w.iRow) << w.iEntry;
        EXPECT_EQ(iCol, w.iCol) << w.iEntry;
    }

    std::strcpy(st.pcNames[0], "kept");
    std::strcpy(st.asRecords[0].pcLabel, "old");
    ASSERT_NE(load("Name1 = \"room 2.fir\"\r\nPair1To2 = a/b.fir\r\nLabel2 = \"fifteen letters\"\r\n"
                   "Label1 = \"seven 7\"\r\n"),
              nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kFileTable, &s, "", m_psList, 64, 48000.0f), 0);
    EXPECT_STREQ(st.pcNames[0], "kept");
    EXPECT_STREQ(st.pcNames[1], "room 2.fir");
    EXPECT_STREQ(st.pcPairs[1][2], "a/b.fir");
    EXPECT_STREQ(st.pcPairs[0][0], "");
    EXPECT_STREQ(st.asRecords[0].pcLabel, "old");
    EXPECT_STREQ(st.asRecords[1].pcLabel, "seven 7");
    EXPECT_STREQ(st.asRecords[2].pcLabel, "fifteen");
}

// A matrix of the owner's own values: each value of each row is reached,
// read through the entry's parse (its alias too) and refused with the
// reader's warning when the parse does not take the text.
TEST_F(ParamTableTest, AMatrixOfTheOwnersOwnValuesReachesEveryValueOfItsRows)
{
    FilesStore st;
    tFiles& s = st.s;
    EXPECT_EQ(TovixAlgCoreParamElement(&kFileParams[3], &s, 0, 1), &st.piOn[0][1]);
    EXPECT_EQ(TovixAlgCoreParamElement(&kFileParams[3], &s, 1, 2), &st.piOn[1][2]);
    ASSERT_NE(load("On0To1 = off\r\nSw1To2 = off\r\nOn1To0 = maybe\r\n"), nullptr);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kFileTable, &s, "", m_psList, 64, 48000.0f), 1);
    const T_INT piExpected[2][3] = {{1, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(st.piOn[i][j], piExpected[i][j]) << i << ' ' << j;
    EXPECT_TRUE(capture.contains("On1To0 = \"maybe\" cannot be used, keeping the present value.", TOVIX_MESSAGE_WARNING))
        << capture.dump();
}

// One element read on its own: only its key (or its alias) is looked at,
// with the checks of a table read; an element outside the entry's shape or
// without a key in the file is not found.
TEST_F(ParamTableTest, OneElementIsReadOnItsOwn)
{
    FilesStore st;
    tFiles& s = st.s;
    ASSERT_NE(load("Name0 = first\r\nName1 = second\r\nSw0To2 = off\r\nOn0To1 = off\r\nTap1 = 4\r\nCount = 11\r\n"),
              nullptr);
    EXPECT_EQ(TovixAlgCoreParamReadElement(&kFileParams[0], &s, "", m_psList, 64, 48000.0f, 1, 0), 0);
    EXPECT_STREQ(st.pcNames[1], "second");
    EXPECT_STREQ(st.pcNames[0], "");
    EXPECT_EQ(TovixAlgCoreParamReadElement(&kFileParams[3], &s, "", m_psList, 64, 48000.0f, 0, 2), 0);
    EXPECT_EQ(st.piOn[0][2], 0);
    EXPECT_EQ(st.piOn[0][1], 1);
    EXPECT_EQ(TovixAlgCoreParamReadElement(&kFileParams[3], &s, "", m_psList, 64, 48000.0f, 1, 1), -1);
    EXPECT_EQ(TovixAlgCoreParamReadElement(&kFileParams[0], &s, "", m_psList, 64, 48000.0f, 2, 0), -1);
    EXPECT_EQ(TovixAlgCoreParamReadElement(&kFileParams[0], &s, "", nullptr, 64, 48000.0f, 0, 0), -1);
    EXPECT_STREQ(st.pcNames[0], "");

    // Numbers keep the table's range check and its message.
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamReadElement(&kParams[10], &m_s, "", m_psList, 64, 48000.0f, 1, 0), 0);
    EXPECT_EQ(m_piTaps[1], 4);
    EXPECT_EQ(m_piTaps[0], 0);
    m_s.iCount = 3;
    EXPECT_EQ(TovixAlgCoreParamReadElement(&kParams[1], &m_s, "", m_psList, 64, 48000.0f, 0, 0), 0);
    EXPECT_EQ(m_s.iCount, 3);
    EXPECT_TRUE(capture.contains("Count = 11 is out of range (0..10), using 3.", TOVIX_MESSAGE_WARNING))
        << capture.dump();
}
