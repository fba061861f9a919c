// The instationarity-detection part of the section: its texts and number
// formats, the detection's own switch, and values that read back through
// the core's reader, among them the comfort-noise extension at every sample
// rate and FFT length in use.

#include "gui/speechenh/icc/sigenh/instatdet_ini.h"

#include <QString>

#include <string>

#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_instatdet_ini_test {

namespace
{
// Checks the detection's text from both ends: one test compares written lines with literals, the
// other two pass saved text to makeTop and compare the fields of the new top. Values under test
// are put straight into the core struct, so no page takes part. Only the literal test calls the
// section writer alone; the read-back tests use the wider writers that also carry this section.
class InstatdetIniTest : public SigenhGuiTest
{
};

// Row count and talkers per row come from the same top as the seats, so the writer's loops fit the
// array. The indent is the one the expected lines start with.
QString section(tTovixAlgCoreSpeechenhIccSigenh* ps)
{
    return writeInstatdetIniSection(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, QStringLiteral("   "));
}

TEST_F(InstatdetIniTest, LinesAndNumberFormats)
{
    // Disabling seat (0,1) here is what the two negative checks at the end of the test rest on.
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("EnabledSigenhCombpfRow0Pos1Instatdet = false\n");
    ASSERT_NE(ps, nullptr);
    const QString t = section(ps);
    const QString I = QStringLiteral("   ");
    const QString crlf = QStringLiteral("\r\n");
    // Each entry is searched as one substring, so an entry of several lines also fixes their order
    // and that nothing stands between them. A closing line break pins the whole number: "= 400"
    // could otherwise match 4000. The wind noise switch leaves its value open.
    const QString lines[] = {
        I + "ActiveSigenhCombpfRow0Pos0Instatdet = true" + crlf + I + "ActiveSigenhCombpfRow1Pos0Instatdet = true" +
            crlf,
        I + "Combpf Row 0 Pos 0 Instatdet Num Mel Bands = 10" + crlf + I +
            "Combpf Row 1 Pos 0 Instatdet Num Mel Bands = 10" + crlf + I +
            "Combpf Row 1 Pos 1 Instatdet Num Mel Bands = 10" + crlf + crlf + I +
            "% --- Wind noise detection and estimation" + crlf + I +
            "Combpf Row 0 Pos 0 Instatdet Active Wind Noise Est = ",
        I + "Combpf Row 0 Pos 0 Instatdet WindEst Psd Smooth Const = 60" + crlf,
        I + "Combpf Row 0 Pos 0 Instatdet WindEst Detect Range High Hz = 400" + crlf,
        I + "% --- Reference spectrum generation" + crlf + I +
            "Combpf Row 0 Pos 0 Instatdet Smoothing Time Constant = 300.00" + crlf,
        I + "Combpf Row 0 Pos 0 Instatdet Offset Vad Act Threshold = 50.00" + crlf,
        I + "Combpf Row 0 Pos 0 Instatdet Offset Corr Change = 0.50" + crlf,
        // 800 Hz at N 256 and 16 kHz: 12 bins, written as 750 Hz.
        I + "Combpf Row 0 Pos 0 Instatdet Comfort Noise Extension In Hz = 750" + crlf,
        I + "% --- Instationary noise detection (long term), " + crlf + I +
            "%     increment and decrement in percent of the score range per second" + crlf + I +
            "Combpf Row 0 Pos 0 Instatdet Threshold = 15.00" + crlf,
        I + "Combpf Row 0 Pos 0 Instatdet Score Increment = 75.00" + crlf,
        I + "Combpf Row 1 Pos 1 Instatdet Score Decrement = 5.00" + crlf + crlf,
    };
    for (const QString& l : lines)
        EXPECT_TRUE(t.contains(l)) << l.toStdString() << "\n---\n" << t.toStdString();
    EXPECT_TRUE(t.endsWith(crlf + crlf));
    // Both spellings are needed, since value lines write the seat with spaces and switch lines
    // without.
    EXPECT_FALSE(t.contains("Row 0 Pos 1"));
    EXPECT_FALSE(t.contains("Row0Pos1"));
}

// A detection saved switched off stays off; the other seats stay on.
TEST_F(InstatdetIniTest, ASwitchedOffDetectionStaysOff)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    // Clears only the run-time switch. The detection itself stays enabled, so its struct exists
    // after reading back and can be dereferenced.
    ps->pppsCombpf[0][1]->psInstatdet->bActive = 0;
    TovixAlgstructSpeechenhIccSigenh object(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenh* psBack = makeTop(object.generateIniText().toStdString());
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->pppsCombpf[0][1]->psInstatdet->bActive, 0);
    // Shows that the cleared switch did not spread to another seat.
    EXPECT_EQ(psBack->pppsCombpf[1][1]->psInstatdet->bActive, 1);
}

// Extensions of 0 .. 40 bins come back unchanged, and a second save
// gives the same text, at 16 and 44.1 kHz with N 256 and 512.
TEST_F(InstatdetIniTest, TheComfortNoiseExtensionReadsBackToTheSameBins)
{
    struct Case
    {
        float fs;
        int N;
    } const cases[] = {{16000.0f, 256}, {16000.0f, 512}, {44100.0f, 256}, {44100.0f, 512}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fs) + " Hz, N " + std::to_string(c.N));
        SigenhLayout layout;
        layout.fs = c.fs;
        layout.N = c.N;
        layout.K = c.N / 2 + 1;
        layout.seats = {1};
        // The text holds Hz while the struct holds bins, so both tops need the same layout to
        // agree on the bin width.
        tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("", layout);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* I = ps->pppsCombpf[0][0]->psInstatdet;
        // At 44.1 kHz and N 256 a bin is 172.265625 Hz wide, so 3 bins are 516.796875 Hz. Cut to
        // 516 Hz and floored, that would come back as 2 bins.
        for (int E : {0, 1, 2, 3, 4, 6, 9, 12, 17, 24, 25, 31, 40})
        {
            // The first top is written again on each pass, so it must outlive the makeTop calls
            // for psBack.
            I->iComfortNoiseExtension = E;
            const QString I3 = QStringLiteral("   ");
            const QString text = writeSigenhCombpfIniSection(QString(), ps, I3);
            tTovixAlgCoreSpeechenhIccSigenh* psBack = makeTop(text.toStdString(), layout);
            ASSERT_NE(psBack, nullptr);
            EXPECT_EQ(psBack->pppsCombpf[0][0]->psInstatdet->iComfortNoiseExtension, E) << E;
            EXPECT_EQ(writeSigenhCombpfIniSection(QString(), psBack, I3), text) << E;
            // An EXPECT does not stop the loop; this ends the whole test at the first bad value
            // instead of repeating the failure for up to 52 combinations.
            if (HasFailure())
                return;
        }
    }
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_instatdet_ini_test
