// measrec.ini: the writer's layout lines and the round trip through a new
// top reading the written file.

#include "measrec_fixture.h"

namespace
{
using namespace measrec_test;

// measrec.ini written from the live structs and read back by a new top:
// the same switches, folder, format and selection with its WAV bits.
TEST_F(MeasrecTabs, MeasrecIniRoundTrips)
{
    makeTop();
    rec()->bStartAutomatically = 1;
    rec()->bCamRecorderEnabled = 1;
    rec()->iWavFormat = 1;
    std::snprintf(rec()->pcFolderName, sizeof rec()->pcFolderName, "%s", "session_a");
    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(entry("ppfTime"), 1), 0);
    ASSERT_EQ(TovixAlgCoreSalSelectForWav(entry("ppfTime"), 1), 0);
    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(entry("pcSpec"), 1), 0);
    QString text;
    {
        TovixAlgstructMeasrec writer(core->psMeasrec);
        text = writer.generateIniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    }
    const std::string s = text.toStdString();
    EXPECT_NE(s.find("% ToVIX configuration file --- Settings of the measurements and recordings module\r\n"),
              std::string::npos);
    EXPECT_NE(s.find("Recording Enabled   = true\r\nMeasurement Enabled = false\r\n\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Recording WavFormat = 1 \r\n"), std::string::npos);
    // Entries in the order of each context's list (newest first).
    EXPECT_NE(s.find("   Recording bRecordInternalSignal  0 = \"Tovix.Algcore.Sig.pcSpec\"\r\n"
                     "   Recording bRecordInternalSignal  1 = \"Tovix.Algcore.Sig.ppfTime\"\r\n"
                     "   Recording bRecordInternalSignal  1 To Wav Format = true\r\n\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("%" + std::string(110, '-') + "\r\n% Recordings\r\n"), std::string::npos);

    // Back to a fresh state, then read the file.
    ASSERT_EQ(TovixAlgCoreMeasrecFree(core->psMeasrec), 0);
    core->psMeasrec = nullptr;
    for (const char* n : {"ppfTime", "pcSpec"})
    {
        TovixAlgCoreSalSelectForWav(entry(n), 0);
        TovixAlgCoreSalSelectForRecording(entry(n), 0);
    }
    makeTop(s.c_str());
    EXPECT_EQ(core->psMeasrec->bRecordingEnabled, 1);
    EXPECT_EQ(core->psMeasrec->bMeasurementEnabled, 0);
    EXPECT_EQ(rec()->bStartAutomatically, 1);
    EXPECT_EQ(rec()->bCamRecorderEnabled, 1);
    EXPECT_EQ(rec()->iWavFormat, 1);
    EXPECT_STREQ(rec()->pcFolderName, "session_a");
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForRecording(entry("ppfTime")));
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForWav(entry("ppfTime")));
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForRecording(entry("pcSpec")));
    EXPECT_FALSE(TovixAlgCoreSalIsSelectedForWav(entry("pcSpec")));
    // And the file written again is the same.
    TovixAlgstructMeasrec again(core->psMeasrec);
    EXPECT_EQ(again.generateIniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4))).toStdString(), s);
}

}  // namespace
