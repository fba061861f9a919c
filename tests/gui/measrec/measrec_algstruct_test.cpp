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
    tTovixAlgCoreMeasrecMeasComplexity* cx = core->psMeasrec->psMeas->psComplexity;
    ASSERT_NE(cx, nullptr);
    cx->bStartAutomatically = 1;
    cx->bActiveFIR = 0;
    cx->bActiveDIV = 0;
    cx->iNumCyclesFFT = 7;
    cx->iModeFFT = 0;
    cx->iNumCyclesFIR = 12;
    cx->iNumTapsFIR = 17;
    cx->iNumCyclesISQRT = 999;
    cx->iModeISQRT = 2;
    cx->iNumCyclesDIV = 5;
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
    EXPECT_NE(s.find("Recording Enabled   = true\r\nMeasurement Enabled = true\r\n\r\n"
                     "Measurement ImpulseResponse Enabled   = false\r\n"
                     "Measurement ImpulseComplexity Enabled = true\r\n\r\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("%" + std::string(110, '-') + "\r\n% Computational complexity measurements\r\n%" +
                     std::string(110, '-') + "\r\nComplexityMeasurement StartAutomatically = true\r\n\r\n"
                                             "Active FFT   = true\r\nActive FIR   = false\r\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("   NumCyclesISQRT =  999\r\n   ModeISQRT      =    2\r\n\r\n"), std::string::npos) << s;
    EXPECT_EQ(s.substr(s.size() - 26), "   NumCyclesDIV   =    5\r\n");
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
    EXPECT_EQ(core->psMeasrec->bMeasurementEnabled, 1);
    cx = core->psMeasrec->psMeas->psComplexity;
    ASSERT_NE(cx, nullptr);
    EXPECT_EQ(cx->bStartAutomatically, 1);
    EXPECT_EQ(cx->bActiveFFT, 1);
    EXPECT_EQ(cx->bActiveFIR, 0);
    EXPECT_EQ(cx->bActiveISQRT, 1);
    EXPECT_EQ(cx->bActiveDIV, 0);
    EXPECT_EQ(cx->iNumCyclesMax, 1000);
    EXPECT_EQ(cx->iNumCyclesFFT, 7);
    EXPECT_EQ(cx->iOrderFFT, 1024);
    EXPECT_EQ(cx->iModeFFT, 0);
    EXPECT_EQ(cx->iNumCyclesFIR, 12);
    EXPECT_EQ(cx->iNumTapsFIRMax, 31);
    EXPECT_EQ(cx->iNumTapsFIR, 17);
    EXPECT_EQ(cx->iNumCyclesISQRT, 999);
    EXPECT_EQ(cx->iModeISQRT, 2);
    EXPECT_EQ(cx->iNumCyclesDIV, 5);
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
