// System description: default and configured positions, the sensitivity
// curves (file, default file below the configuration folder, constant),
// the rate mismatch and malformed files falling back with a warning, and a
// curve of another length resampled linearly in frequency.
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <string>

#include "core/runtime/config.h"
#include "core/syssim/sonar/system.h"
#include "core_root_fixture.h"

namespace core_syssim_sonar_system_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarSystem tSys;

const float kFs = 250000.0f;
// The real spectrum of 2048 points has 2048 / 2 + 1 = 1025 bins, spaced 250000 / 2048 = 122.07 Hz
// apart; the 1025 in the checks below follows from this value and must change with it.
const int kFft = 2048;  // 1025 bins
// Box edges in metres along x, y and z; half the x edge, 250 m, is the centre of the default
// arrays.
const float kSize[3] = {500.0f, 400.0f, 300.0f};

class SystemTest : public CoreRootTest
{
protected:
    // Writes the text as the configuration, loads it and builds a system from it. The result is
    // null when the set-up is refused, so tests assert on it first; a system that is returned
    // belongs to the test, which frees it.
    tSys* init(const std::string& text, int iHyd = 4, int iProj = 2)
    {
        writeConfigFile("syssim.ini", text);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        tSys* ps = TovixAlgCoreSyssimSonarSystemInit(psRoot, psRootProfiler, psList, "Sys", "System describing module",
                                                     "SonarSim", 1024, kFs, kFft, iHyd, iProj, kSize);
        // The list is gone before the test looks at the system, so the checks also cover that
        // positions and curves outlive the configuration they came from.
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
    // Both names are relative to the one common path. Names of files that were never written are
    // allowed and drive the fallback tests.
    std::string fileKeys(const std::string& tx, const std::string& rx) const
    {
        return "SonarSimSysCommonPath = \"" + m_folder + "\"\nSonarSimSysTransmittersensitivityfilename = \"" + tx +
               "\"\nSonarSimSysReceiversensitivityfilename = \"" + rx + "\"\n";
    }
    // A curve a + b * k over N/2 + 1 bins.
    static std::string curve(float fRate, int n, double a, double b)
    {
        // The header holds the rate and the full transform length n, not the number of values that
        // follow: n = 512 announces 257 values.
        std::string text = std::to_string(fRate) + ", " + std::to_string(n) + ", ";
        char pc[64];
        for (int k = 0; k <= n / 2; ++k)
        {
            // Nine significant digits are enough to bring a single precision value back unchanged.
            // Every fifth value ends its line, and the last value also keeps its comma, so the
            // reader has to accept both.
            std::snprintf(pc, sizeof(pc), "%.9g,%s", a + b * k, k % 5 == 4 ? "\n" : " ");
            text += pc;
        }
        return text;
    }
    // The comparison is exact because the constant is stored, not computed. A failed assertion
    // leaves only this helper; the calling test goes on.
    static void expectConstant(T_FLOAT** ppf, int iRows, int iBins, float v)
    {
        for (int r = 0; r < iRows; ++r)
            for (int m = 0; m < iBins; ++m)
                ASSERT_EQ(ppf[r][m], v) << r << " " << m;
    }
};

// Four hydrophones in a 500 m box: x = 249.955 .. 250.045, y = z = 0.
TEST_F(SystemTest, DefaultPositionsFormACentredLineArray)
{
    // The capture has to exist before the set-up runs, since the warnings are raised there.
    MessageCapture messages;
    tSys* ps = init("");
    ASSERT_NE(ps, nullptr);
    // Spacing 0.03 m around the middle of the box: x = 250 + (i - 1.5) * 0.03, so i = 0 gives
    // 249.955.
    const double x[4] = {249.955, 249.985, 250.015, 250.045};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(ps->ppfRxArrayPos[i][0], x[i], 1e-4);
        EXPECT_EQ(ps->ppfRxArrayPos[i][1], 0.0f);
        EXPECT_EQ(ps->ppfRxArrayPos[i][2], 0.0f);
    }
    // Two projectors use the same spacing around the same centre: 250 - 0.015 and 250 + 0.015.
    EXPECT_NEAR(ps->ppfTxArrayPos[0][0], 249.985, 1e-4);
    EXPECT_NEAR(ps->ppfTxArrayPos[1][0], 250.015, 1e-4);
    // Neither the configured nor the default files: two warnings per side.
    EXPECT_EQ(messages.count("transmitter sensitivity failed! Use the default file.", 2), 1);
    EXPECT_EQ(messages.count("transmitter sensitivity failed! Use default values.", 2), 1);
    EXPECT_EQ(messages.count("receiver sensitivity failed! Use the default file.", 2), 1);
    EXPECT_EQ(messages.count("receiver sensitivity failed! Use default values.", 2), 1);
    // Although no file was read, these fields hold the simulation's own bin count and rate.
    EXPECT_EQ(ps->piNfftHalfPlusOneFromFile[0], 1025);
    EXPECT_EQ(ps->pfSampeRateFromFile[1], kFs);
    expectConstant(ps->ppfTransmittingSensitivityLin, 2, 1025, 2.4e7f);
    expectConstant(ps->ppfReceivingSensitivityLin, 4, 1025, 1.25e-10f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(ps), 0);
}

TEST_F(SystemTest, ConfiguredPositionsAreRead)
{
    tSys* ps = init("SonarSimSysProj1PosX[m] = 12.5\nSonarSimSysProj1PosZ[m] = 7\nSonarSimSysHyd3PosY[m] = -3\n"
                    "SonarSimSysHyd0PosX[m] = 900\n");
    ASSERT_NE(ps, nullptr);
    // These values are exact in single precision, so equality is a fair test.
    EXPECT_EQ(ps->ppfTxArrayPos[1][0], 12.5f);
    EXPECT_EQ(ps->ppfTxArrayPos[1][2], 7.0f);
    EXPECT_EQ(ps->ppfRxArrayPos[3][1], -3.0f);
    EXPECT_EQ(ps->ppfRxArrayPos[0][0], 900.0f);  // outside the box: kept
    EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(ps), 0);
}

// Files of the simulation's rate and length: every row holds the curve.
TEST_F(SystemTest, MatchingCurvesFillEveryRow)
{
    // The two sides get different slopes, 1 to 513 upwards and 2 to 0.976 downwards, so swapped
    // sides or shifted bins would show.
    writeConfigFile("tx.txt", curve(kFs, kFft, 1.0, 0.5));
    writeConfigFile("rx.txt", curve(kFs, kFft, 2.0, -0.001));
    MessageCapture messages;
    tSys* ps = init(fileKeys("tx.txt", "rx.txt"));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("", 2), 0) << messages.dump();
    for (int m = 0; m < 1025; ++m)
    {
        for (int r = 0; r < 2; ++r)
            ASSERT_FLOAT_EQ(ps->ppfTransmittingSensitivityLin[r][m], 1.0f + 0.5f * m);
        for (int r = 0; r < 4; ++r)
            ASSERT_FLOAT_EQ(ps->ppfReceivingSensitivityLin[r][m], float(2.0 - 0.001 * m));
    }
    EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(ps), 0);
}

// The default files below the configuration folder stand in for missing
// configured ones.
TEST_F(SystemTest, DefaultFilesBelowTheConfigurationFolder)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_folder + "sonar/syssim_ray_tracing")));
    // Flat curves of 3 and 4 differ from each other and from the built-in constants, so the values
    // tell which source was used.
    writeConfigFile("sonar/syssim_ray_tracing/tx_s_curve.txt", curve(kFs, kFft, 3.0, 0.0));
    writeConfigFile("sonar/syssim_ray_tracing/rx_s_curve.txt", curve(kFs, kFft, 4.0, 0.0));
    MessageCapture messages;
    tSys* ps = init(fileKeys("missing_tx.txt", "missing_rx.txt"));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("Use the default file.", 2), 2);
    EXPECT_EQ(messages.count("Use default values.", 2), 0);
    expectConstant(ps->ppfTransmittingSensitivityLin, 2, 1025, 3.0f);
    expectConstant(ps->ppfReceivingSensitivityLin, 4, 1025, 4.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(ps), 0);
}

// A curve for 512 points at the same rate: resampled to 1025 bins, linear in
// frequency (a linear curve stays exact), with a warning.
TEST_F(SystemTest, CurveOfAnotherLengthIsResampled)
{
    // 512 points give bins four times as wide, so bin m falls on file position m / 4 and three of
    // four values are interpolated. With 8192 points it falls on position 4 * m, a stored value.
    writeConfigFile("tx.txt", curve(kFs, 512, 1.0, 0.25));
    writeConfigFile("rx.txt", curve(kFs, 8192, 5.0, 0.01));
    MessageCapture messages;
    tSys* ps = init(fileKeys("tx.txt", "rx.txt"));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("resampled", 2), 2);
    // The count describes the curve after resampling, not the 257 bins in the file.
    EXPECT_EQ(ps->piNfftHalfPlusOneFromFile[0], 1025);
    for (int m = 0; m < 1025; ++m)
    {
        ASSERT_NEAR(ps->ppfTransmittingSensitivityLin[1][m], 1.0 + 0.25 * (m * 512.0 / 2048.0), 1e-4) << m;
        ASSERT_NEAR(ps->ppfReceivingSensitivityLin[3][m], 5.0 + 0.01 * (m * 4.0), 1e-4) << m;
    }
    EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(ps), 0);
}

// Another rate or a malformed file: the constant, with a warning naming the file.
TEST_F(SystemTest, RateMismatchAndMalformedFilesGiveTheConstant)
{
    // The first entry is well formed and fails on its rate alone. A length of 4 needs 4 / 2 + 1 =
    // 3 values, so "4, 1, 1" is one short, while the last entry has all three and fails on its
    // rate.
    const std::string files[] = {
        curve(48000.0f, kFft, 1.0, 0.0),
        "",
        "250000, ",
        "250000, 2047, 1, 1",
        "250000, 0, 1",
        "250000, 1000000, 1",
        "250000, 4, 1, 1",
        "250000, 4, 1, nan, 1",
        "250000, -4, 1, 1, 1",
        "nan, 4, 1, 1, 1",
    };
    for (const std::string& text : files)
    {
        SCOPED_TRACE(text.substr(0, 40));
        writeConfigFile("tx.txt", text);
        writeConfigFile("rx.txt", text);
        // A new capture in each pass starts the counts at zero.
        MessageCapture messages;
        tSys* ps = init(fileKeys("tx.txt", "rx.txt"), 3, 1);
        ASSERT_NE(ps, nullptr);
        // Exactly one message names the file, so the later message about default values must not
        // repeat the name.
        EXPECT_EQ(messages.count("tx.txt", 2), 1) << messages.dump();
        EXPECT_EQ(messages.count("rx.txt", 2), 1);
        EXPECT_EQ(messages.count("Use default values.", 2), 2);
        expectConstant(ps->ppfTransmittingSensitivityLin, 1, 1025, 2.4e7f);
        expectConstant(ps->ppfReceivingSensitivityLin, 3, 1025, 1.25e-10f);
        EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(ps), 0);
    }
}

TEST_F(SystemTest, UnusableSetUpIsRefused)
{
    // A transform length of zero and, below, a negative hydrophone count are refused with null, so
    // there is nothing to free.
    EXPECT_EQ(TovixAlgCoreSyssimSonarSystemInit(psRoot, psRootProfiler, nullptr, "Sys", "S", "SonarSim", 1024, kFs, 0,
                                                1, 1, kSize),
              nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimSonarSystemInit(psRoot, psRootProfiler, nullptr, "Sys", "S", "SonarSim", 1024, kFs,
                                                kFft, -1, 1, kSize),
              nullptr);
    // No projectors: no transmit table, the receive side still works.
    tSys* ps = TovixAlgCoreSyssimSonarSystemInit(psRoot, psRootProfiler, nullptr, "Sys", "S", "SonarSim", 1024, kFs,
                                                 kFft, 2, 0, kSize);
    ASSERT_NE(ps, nullptr);
    // With zero rows the table is null, not empty, so code that reads it must respect the
    // projector count.
    EXPECT_EQ(ps->ppfTransmittingSensitivityLin, nullptr);
    expectConstant(ps->ppfReceivingSensitivityLin, 2, 1025, 1.25e-10f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(ps), 0);
}

}  // namespace

}  // namespace core_syssim_sonar_system_test
