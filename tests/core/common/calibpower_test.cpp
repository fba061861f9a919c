// Microphone power calibration: per-frame factors and counters, the tone
// measurement against its closed form, the state sequence, the trackers
// after digital silence, and the gains file (read, rejected, written through
// a temporary file, failures reported, name restricted to safe characters).

#include "core/common/calibpower.h"

#include "core/runtime/message.h"

#include "filter_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace core_common_calibpower_test {

namespace
{

const int kF = 64;
const float kFs = 44100.0f;
const double kPi = 3.14159265358979323846;

std::string gainsBytes(const std::vector<float>& gains)
{
    std::string bytes;
    for (float g : gains)
    {
        uint32_t u;
        std::memcpy(&u, &g, 4);
        bytes += littleEndian32(u);
    }
    return bytes;
}

class CalibpowerTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(folder));
    }
    void TearDown() override
    {
        destroy();
        m_config.reset();
        FilterTest::TearDown();
    }
    void make(const std::string& ini, int iChannels, const char* pcKey = "PACalibpower")
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        ps = TovixAlgCoreCommonCalibpowerInit(psRoot, psRootProfiler, psConfig, pcKey, kF, kFs, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
    }
    void destroy()
    {
        TovixAlgCoreCommonCalibpowerFree(ps);
        ps = nullptr;
    }
    // Frames of a 1 kHz sine of the given RMS per channel (0: silence);
    // the states after each frame of channel iWatch.
    std::vector<int> run(const std::vector<double>& rms, int iFrames, int iWatch = 0)
    {
        const int M = static_cast<int>(rms.size());
        Frames frame(M, kF);
        std::vector<int> states;
        for (int k = 0; k < iFrames; k++)
        {
            for (int c = 0; c < M; c++)
                for (int n = 0; n < kF; n++)
                    frame.data[c][n] = static_cast<float>(rms[c] * std::sqrt(2.0) *
                                                          std::sin(2.0 * kPi * 1000.0 * (m_n + n) / kFs));
            m_n += kF;
            TovixAlgCoreCommonCalibpowerProcess(ps, frame.ptr());
            if (states.empty() || states.back() != ps->peCalibState[iWatch])
                states.push_back(ps->peCalibState[iWatch]);
        }
        return states;
    }
    std::string gainsFile(const char* pcKey = "PACalibpower") const
    {
        return folder + pcKey + "_calibration.cfg";
    }

    std::string folder;
    tTovixAlgCoreCommonCalibpower* ps = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    long m_n = 0;
};

}  // namespace

TEST_F(CalibpowerTest, DefaultFactorsAndCountersFollowTheFrameRate)
{
    make("PACalibpower bLoadGainsFromFile = false\r\n", 1);
    EXPECT_EQ(ps->iThresholdCounterMax, 2067);
    EXPECT_EQ(ps->iThresholdCounterLow, 2057);
    EXPECT_EQ(ps->iMeasurementFramesLeft, 2067);
    struct Case
    {
        const char* name;
        float value;
        double dbPerSecond;
    };
    const Case cases[] = {
        {"fSmoothingBetaNotch", ps->fSmoothingBetaNotch, -500.0}, {"fSmoothingBetaPeak", ps->fSmoothingBetaPeak, -500.0},
        {"fSmoothingBetaMeasurement", ps->fSmoothingBetaMeasurement, -20.0}, {"fIncSlow", ps->fIncSlow, 200.0},
        {"fDecSlow", ps->fDecSlow, -60.0}, {"fDecFast", ps->fDecFast, -300.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double dRef = std::pow(10.0, c.dbPerSecond / 20.0 * kF / kFs);
        EXPECT_NEAR(c.value, dRef, 1e-5 * dRef);
    }
    EXPECT_NEAR(ps->fFilterGainLinear, std::pow(10.0, 1.5), 1e-3);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->peCalibState[0], CALIBPOWER_WAITING);
    EXPECT_EQ(ps->pfCorrectionGain[0], 1.0f);
}

// A steady test tone on one of two channels: the suggestion brings its RMS to
// the target 0.1 (closed form 0.1 / RMS), through the states 0, 1, 2 and 3 or 4.
TEST_F(CalibpowerTest, ToneMeasurementSuggestsTheGainToTheTarget)
{
    struct Case
    {
        double rms;
        double suggestion;
        int state;
    };
    const Case cases[] = {{0.05, 2.0, CALIBPOWER_OFF_TARGET}, {0.1, 1.0, CALIBPOWER_ON_TARGET},
                          {0.2, 0.5, CALIBPOWER_OFF_TARGET}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rms);
        make("PACalibpower bLoadGainsFromFile = false\r\nPACalibpower bSaveGainsToFile = false\r\n", 2);
        ps->bCalibrationActive = 1;
        const std::vector<int> states = run({c.rms, 0.0}, 6000);
        const std::vector<int> expected = {CALIBPOWER_WAITING, CALIBPOWER_DETECTED, CALIBPOWER_MEASURING, c.state};
        EXPECT_EQ(states, expected);
        EXPECT_NEAR(ps->pfCorrectionGainSuggested[0], c.suggestion, 0.01 * c.suggestion);
        EXPECT_EQ(ps->peCalibState[1], CALIBPOWER_WAITING);
        EXPECT_EQ(ps->pfCorrectionGainSuggested[1], 1.0f);
        destroy();
    }
}

TEST_F(CalibpowerTest, EqualTonesOnTwoChannelsStartNoMeasurement)
{
    make("PACalibpower bLoadGainsFromFile = false\r\nPACalibpower bSaveGainsToFile = false\r\n", 2);
    ps->bCalibrationActive = 1;
    const std::vector<int> states = run({0.05, 0.05}, 4000);
    EXPECT_EQ(states, std::vector<int>{CALIBPOWER_WAITING});
    EXPECT_EQ(ps->piThresholdCounter[0], 0);
    EXPECT_EQ(ps->piThresholdCounter[1], 0);
}

// Digital silence drives the multiplicative trackers down; they stop at a
// floor, so a tone afterwards is measured as usual.
TEST_F(CalibpowerTest, ToneAfterLongDigitalSilenceIsStillMeasured)
{
    make("PACalibpower bLoadGainsFromFile = false\r\nPACalibpower bSaveGainsToFile = false\r\n", 1);
    ps->bCalibrationActive = 1;
    run({0.0}, 20000);
    EXPECT_GE(ps->ppfPowers[CALIBPOWER_P_TONE][0], TOVIX_CALIBPOWER_TRACKER_FLOOR);
    EXPECT_GE(ps->ppfPowers[CALIBPOWER_P_BACKGROUND][0], TOVIX_CALIBPOWER_TRACKER_FLOOR);
    // The tone goes on after the measurement: a new one starts directly.
    const std::vector<int> states = run({0.05}, 7000);
    const std::vector<int> expected = {CALIBPOWER_WAITING, CALIBPOWER_DETECTED, CALIBPOWER_MEASURING,
                                       CALIBPOWER_OFF_TARGET, CALIBPOWER_MEASURING};
    EXPECT_EQ(states, expected);
    EXPECT_NEAR(ps->pfCorrectionGainSuggested[0], 2.0, 0.02);
}

// A threshold time of a few frames would leave a measurement that never
// ends; it is raised to 22 frames (low mark 12, above the 11 frames that
// announce a tone).
TEST_F(CalibpowerTest, TooShortThresholdTimeIsRaisedSoThatMeasurementsEnd)
{
    MessageCapture capture;
    make("PACalibpower bLoadGainsFromFile = false\r\nPACalibpower bSaveGainsToFile = false\r\n"
         "PACalibpower fThresholdCounterMaxS = 0.001\r\n",
         1);
    EXPECT_TRUE(capture.contains("fThresholdCounterMaxS", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_EQ(ps->iThresholdCounterMax, 22);
    EXPECT_EQ(ps->iThresholdCounterLow, 12);
    ps->bCalibrationActive = 1;
    // Measuring starts after 22 frames of tone and ends after the measuring
    // time; the tone goes on, so the next measurement follows.
    const std::vector<int> states = run({0.05}, 3500);
    const std::vector<int> expected = {CALIBPOWER_WAITING, CALIBPOWER_DETECTED, CALIBPOWER_MEASURING,
                                       CALIBPOWER_OFF_TARGET, CALIBPOWER_MEASURING};
    EXPECT_EQ(states, expected);
}

// Threshold times beyond any frame counter, or not a number, are held to a
// counter that exists: the longest one (2^30 frames), or the shortest
// usable one with the warning.
TEST_F(CalibpowerTest, ThresholdTimesBeyondACounterAreHeldToOne)
{
    struct Case
    {
        const char* value;
        int counterMax;
        bool warned;
    };
    // "nan" is no number: the reader refuses it and the default of 3 s stays.
    const Case cases[] = {{"1e30", 1 << 30, false}, {"inf", 1 << 30, false}, {"nan", 2067, true}, {"-1e30", 22, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        MessageCapture capture;
        make(std::string("PACalibpower bLoadGainsFromFile = false\r\nPACalibpower bSaveGainsToFile = false\r\n"
                         "PACalibpower fThresholdCounterMaxS = ") +
                 c.value + "\r\n",
             1);
        EXPECT_EQ(ps->iThresholdCounterMax, c.counterMax);
        EXPECT_EQ(ps->iThresholdCounterLow, c.counterMax - 10);
        EXPECT_EQ(capture.contains("fThresholdCounterMaxS", TOVIX_MESSAGE_WARNING) ||
                      capture.contains("fThresholdCounterMaxS", TOVIX_MESSAGE_ERROR),
                  c.warned)
            << capture.dump();
        destroy();
    }
}

TEST_F(CalibpowerTest, CorrectionGainsScaleTheMeasuredCopyOnly)
{
    writeFileBytes(gainsFile(), gainsBytes({2.0f, 0.5f}));
    make("PACalibpower bSaveGainsToFile = false\r\n", 2);
    EXPECT_EQ(ps->pfCorrectionGain[0], 2.0f);
    EXPECT_EQ(ps->pfCorrectionGain[1], 0.5f);
    Frames frame(2, kF);
    frame.data[0][3] = 0.25f;
    frame.data[1][3] = 0.25f;
    TovixAlgCoreCommonCalibpowerProcess(ps, frame.ptr());
    EXPECT_EQ(ps->ppfInCalibrated[0][3], 0.5f);
    EXPECT_EQ(ps->ppfInCalibrated[1][3], 0.125f);
    EXPECT_EQ(frame.data[0][3], 0.25f);
}

// What the file holds before, what init and free do with it.
TEST_F(CalibpowerTest, GainsFileIsReadCheckedAndWrittenBack)
{
    struct Case
    {
        const char* name;
        bool exists;
        std::string before;
        const char* ini;
        std::vector<float> gains;      // after init
        const char* message;           // "" for none
        int level;
        std::string after;             // file after free
    };
    const std::string two = gainsBytes({2.0f, 0.5f});
    const std::string ones = gainsBytes({1.0f, 1.0f});
    const std::string twelve = gainsBytes({2.0f, 0.5f, 3.0f});
    const std::string nan = gainsBytes({2.0f, std::nanf("")});
    const Case cases[] = {
        {"read and kept", true, two, "", {2.0f, 0.5f}, "", 0, two},
        {"missing", false, "", "", {1.0f, 1.0f}, "Calibration gains file not found.", TOVIX_MESSAGE_WARNING, ones},
        {"wrong length", true, twelve, "", {1.0f, 1.0f},
         "Loading calibration gains file failed: Channel count differs.", TOVIX_MESSAGE_ERROR, twelve},
        {"not a number", true, nan, "", {1.0f, 1.0f}, "Loading calibration gains file failed", TOVIX_MESSAGE_ERROR,
         nan},
        {"not loaded, saved", true, two, "PACalibpower bLoadGainsFromFile = false\r\n", {1.0f, 1.0f}, "", 0, ones},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(gainsFile()));
        if (c.exists)
            writeFileBytes(gainsFile(), c.before);
        MessageCapture capture;
        make(c.ini, 2);
        EXPECT_EQ(ps->pfCorrectionGain[0], c.gains[0]);
        EXPECT_EQ(ps->pfCorrectionGain[1], c.gains[1]);
        if (c.message[0] != '\0')
        {
            EXPECT_TRUE(capture.contains(c.message, c.level)) << capture.dump();
        }
        destroy();
        EXPECT_EQ(readFileBytes(gainsFile()), c.after);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(gainsFile() + ".tmp")));
    }
}

TEST_F(CalibpowerTest, AppliedSuggestionMultipliesTheGainAndIsSavedAtOnce)
{
    make("PACalibpower bLoadGainsFromFile = false\r\n", 2);
    ps->pfCorrectionGain[1] = 1.5f;
    ps->pfCorrectionGainSuggested[1] = 2.0f;
    EXPECT_EQ(TovixAlgCoreCommonCalibpowerApplySuggestion(ps, 1), 0);
    EXPECT_EQ(ps->pfCorrectionGain[1], 3.0f);
    EXPECT_EQ(ps->peCalibState[1], CALIBPOWER_APPLIED);
    EXPECT_EQ(readFileBytes(gainsFile()), gainsBytes({1.0f, 3.0f}));
    EXPECT_EQ(TovixAlgCoreCommonCalibpowerApplySuggestion(ps, 2), -1);
}

// The key comes from io.ini: only letters, digits, '_' and '-' reach the
// file name, and the file stays in the configuration folder.
TEST_F(CalibpowerTest, GainsFileNameIsRestrictedToSafeCharacters)
{
    make("", 1, "../x y");
    char pcPath[1024];
    ASSERT_EQ(TovixAlgCoreCommonCalibpowerGainsFilePath(ps, pcPath, sizeof(pcPath)), 0);
    EXPECT_EQ(std::string(pcPath), folder + "___x_y_calibration.cfg");
    destroy();
    EXPECT_EQ(readFileBytes(folder + "___x_y_calibration.cfg"), gainsBytes({1.0f}));
    EXPECT_EQ(QDir(QString::fromStdString(folder + "..")).entryList({"*_calibration.cfg"}).size(), 0);
}

TEST_F(CalibpowerTest, FailedWritesAreReportedWithTheFileName)
{
    const std::string missing = folder + "no/such/folder/";
    ScopedConfigPath elsewhere(missing);
    MessageCapture capture;
    make("", 1);
    EXPECT_EQ(TovixAlgCoreCommonCalibpowerSaveGains(ps), -1);
    EXPECT_TRUE(capture.contains("Saving calibration gains failed", TOVIX_MESSAGE_ERROR)) << capture.dump();
    EXPECT_TRUE(capture.contains(missing + "PACalibpower_calibration.cfg")) << capture.dump();
    destroy();
    EXPECT_EQ(capture.count("Saving calibration gains failed", TOVIX_MESSAGE_ERROR), 2);
}

}  // namespace core_common_calibpower_test
