// measrec.ini: the writer's layout lines and the round trip through a new
// top reading the written file.

#include "measrec_fixture.h"

namespace gui_measrec_measrec_algstruct_test {

namespace
{
using namespace measrec_test;

// measrec.ini written from the live structs and read back by a new top:
// the same switches, folder, format and selection with its WAV bits.
TEST_F(MeasrecTabs, MeasrecIniRoundTrips)
{
    // Made without a text, so no measrec.ini exists and the top starts from its own values. Fields
    // that are not set below keep those values through the round trip.
    makeTop();
    rec()->bStartAutomatically = 1;
    rec()->bCamRecorderEnabled = 1;
    rec()->iWavFormat = 1;
    // sizeof works as the bound here because pcFolderName is an array inside the struct; with a
    // pointer it would give the pointer's size and cut the name.
    std::snprintf(rec()->pcFolderName, sizeof rec()->pcFolderName, "%s", "session_a");
    tTovixAlgCoreMeasrecMeasComplexity* cx = core->psMeasrec->psMeas->psComplexity;
    ASSERT_NE(cx, nullptr);
    // The cycle and tap counts all differ, so a key read into the wrong field shows. 999 and 17
    // stay below the maxima of 1000 and 31 that are checked after reading.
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
    tTovixAlgCoreMeasrecMeasImpres* ir = core->psMeasrec->psMeas->psImpres;
    ASSERT_NE(ir, nullptr);
    ir->bStartAutomatically = 1;
    std::snprintf(ir->pcFoldername, sizeof ir->pcFoldername, "%s", "ir_b");
    ir->iImpulseResponseDuration = 120;
    ir->fMeasurementError = -25.5f;
    ir->fMaxMeasurementDuration = 1500.0f;
    ir->fNoiseGeneratorGain = -20.0f;
    ir->fStepSize = 0.65f;  // needs more than one decimal
    // The first index is the loudspeaker, the second the microphone, each counted with the
    // standard ones first. [0][1] is StdLsp0 to AuxMic1 and [2][0] is AuxLsp2 to StdMic0, so
    // swapped indices would not give the same lines.
    ir->ppbMeasureActive[0][1] = 1;
    ir->ppbMeasureActive[2][0] = 1;
    // ppfTime gets both selections and pcSpec only the one for recording, which covers an entry
    // with and an entry without the WAV line.
    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(entry("ppfTime"), 1), 0);
    ASSERT_EQ(TovixAlgCoreSalSelectForWav(entry("ppfTime"), 1), 0);
    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(entry("pcSpec"), 1), 0);
    QString text;
    {
        // The writer is built on the live top, so it stays in a block that ends before that top is
        // freed.
        TovixAlgstructMeasrec writer(core->psMeasrec);
        // The date and time are passed in and fixed, which lets the last check compare two whole
        // texts.
        text = writer.generateIniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    }
    const std::string s = text.toStdString();
    EXPECT_NE(s.find("% ToVIX configuration file --- Settings of the measurements and recordings module\r\n"),
              std::string::npos);
    EXPECT_NE(s.find("Recording Enabled   = true\r\nMeasurement Enabled = true\r\n\r\n"
                     "Measurement ImpulseResponse Enabled   = true\r\n"
                     "Measurement ImpulseComplexity Enabled = true\r\n\r\n"),
              std::string::npos)
        << s;
    // FFT was not touched above, so its true is the top's own value, while the false for FIR comes
    // from bActiveFIR.
    EXPECT_NE(s.find("%" + std::string(110, '-') + "\r\n% Computational complexity measurements\r\n%" +
                     std::string(110, '-') + "\r\nComplexityMeasurement StartAutomatically = true\r\n\r\n"
                                             "Active FFT   = true\r\nActive FIR   = false\r\n"),
              std::string::npos)
        << s;
    // Numbered over all loudspeakers and microphones: the auxiliary
    // loudspeaker is number 2, the auxiliary microphone number 1.
    EXPECT_NE(s.find("   Measure ImpulseResponse StdLsp0 To StdMic0 = false\r\n"
                     "   Measure ImpulseResponse StdLsp0 To AuxMic1 = true\r\n\r\n"
                     "   Measure ImpulseResponse StdLsp1 To StdMic0 = false\r\n"),
              std::string::npos)
        << s;
    // The last loudspeaker's block ends with two empty lines, where the blocks between
    // loudspeakers end with one.
    EXPECT_NE(s.find("   Measure ImpulseResponse AuxLsp2 To StdMic0 = true\r\n"
                     "   Measure ImpulseResponse AuxLsp2 To AuxMic1 = false\r\n\r\n\r\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("ImpulseResponseMeasurement Foldername         = \"ir_b\"\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("   ImpulseResponseDuration = 120\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("   MeasurementError        = -25.5\r\n"), std::string::npos) << s;
    // A whole number keeps one decimal: -20.0f is written as -20.0.
    EXPECT_NE(s.find("   NoiseGeneratorGain      = -20.0\r\n"), std::string::npos) << s;
    // The numbers are aligned on the right, so 999 and 2 end in the same column.
    EXPECT_NE(s.find("   NumCyclesISQRT =  999\r\n   ModeISQRT      =    2\r\n\r\n"), std::string::npos) << s;
    // 26 is the length of this line with its CR LF. Comparing the tail shows that nothing follows
    // it, so the recordings part must come earlier in the text.
    EXPECT_EQ(s.substr(s.size() - 26), "   NumCyclesDIV   =    5\r\n");
    // The blank before the line end is part of the expected text, as the search compares every
    // byte.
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
    // TearDown frees any top that psMeasrec still points to, so the pointer is cleared along with
    // the free.
    core->psMeasrec = nullptr;
    for (const char* n : {"ppfTime", "pcSpec"})
    {
        // The entries belong to sig and outlive the freed top. Without this reset the selection
        // checks at the end could pass on what the first half left behind.
        TovixAlgCoreSalSelectForWav(entry(n), 0);
        TovixAlgCoreSalSelectForRecording(entry(n), 0);
    }
    makeTop(s.c_str());
    EXPECT_EQ(core->psMeasrec->bRecordingEnabled, 1);
    EXPECT_EQ(core->psMeasrec->bMeasurementEnabled, 1);
    // ir and cx still point into the freed top, so each is fetched again before its first use
    // here.
    ir = core->psMeasrec->psMeas->psImpres;
    ASSERT_NE(ir, nullptr);
    EXPECT_EQ(ir->bStartAutomatically, 1);
    EXPECT_STREQ(ir->pcFoldername, "ir_b");
    EXPECT_EQ(ir->iImpulseResponseDuration, 120);
    EXPECT_EQ(ir->fMeasurementError, -25.5f);
    EXPECT_EQ(ir->fMaxMeasurementDuration, 1500.0f);
    EXPECT_EQ(ir->fNoiseGeneratorGain, -20.0f);
    // 0.65 has no exact binary form. Exact equality therefore holds only if the text carries
    // enough digits to lead back to the same float.
    EXPECT_EQ(ir->fStepSize, 0.65f);
    // Covers all six pairs of three loudspeakers and two microphones: 1 is expected for (0,1) and
    // (2,0), 0 for the other four.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(ir->ppbMeasureActive[i][j], (i == 0 && j == 1) || (i == 2 && j == 0) ? 1 : 0) << i << j;
    cx = core->psMeasrec->psMeas->psComplexity;
    ASSERT_NE(cx, nullptr);
    EXPECT_EQ(cx->bStartAutomatically, 1);
    EXPECT_EQ(cx->bActiveFFT, 1);
    EXPECT_EQ(cx->bActiveFIR, 0);
    EXPECT_EQ(cx->bActiveISQRT, 1);
    EXPECT_EQ(cx->bActiveDIV, 0);
    // iNumCyclesMax, iOrderFFT and iNumTapsFIRMax were never set by the test, so 1000, 1024 and 31
    // are the top's own values.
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
    // pcSpec had no WAV line, so reading must leave its WAV selection off although it is selected
    // for recording.
    EXPECT_FALSE(TovixAlgCoreSalIsSelectedForWav(entry("pcSpec")));
    // And the file written again is the same.
    TovixAlgstructMeasrec again(core->psMeasrec);
    // The same date is passed again, so any difference comes from the settings. This also covers
    // what has no check of its own, such as the order of the recorded entries.
    EXPECT_EQ(again.generateIniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4))).toStdString(), s);
}

}  // namespace

}  // namespace gui_measrec_measrec_algstruct_test
