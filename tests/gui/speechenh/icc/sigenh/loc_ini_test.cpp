// The localisation part of the section: its texts and number formats, only
// seats with an enabled localisation, and flags and values that read back
// through the core's reader.

#include "gui/speechenh/icc/sigenh/loc_ini.h"

#include <QString>

#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/loc.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_loc_ini_test {

namespace
{
// Covers the localisation text in the same two steps: literal lines from the section writer, then
// a save of the whole object that makeTop reads into a second top. The first test shapes its seats
// through ini keys, while the second changes the struct directly, as a page would. Fields are then
// compared between what was set and what the second top holds, including one that is derived on
// reading.
class LocIniTest : public SigenhGuiTest
{
};

// Passes the top's own row and talker counts, so the writer visits just the seats that exist.
QString section(tTovixAlgCoreSpeechenhIccSigenh* ps)
{
    return writeCombpfLocIniSection(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, QStringLiteral("   "));
}

TEST_F(LocIniTest, LinesAndNumberFormats)
{
    // Seat (0,1) has no localisation; (1,0) has one microphone.
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("EnabledSigenhCombpfRow0Pos1Loc = false\n"
                                                   "SigenhCombpfRow1Pos0MicPerTalker = 1\n"
                                                   "CombpfRow0Pos0LocMaxDelayMs = 0.25\n");
    ASSERT_NE(ps, nullptr);
    const QString t = section(ps);
    const QString I = QStringLiteral("   ");
    const QString crlf = QStringLiteral("\r\n");
    // Map lines name each microphone pair once, lower index first: three microphones give 0-1 and
    // 0-2, a blank line, then 1-2. The two spaces before "=" in the bound lines are part of the
    // format. An entry ending in "= " leaves the value open.
    const QString lines[] = {
        I + "ActiveSigenhCombpfRow0Pos0Loc = true" + crlf,
        I + "Combpf Row 0 Pos 0 Loc Lower Proc Sbb Bound  = 0" + crlf + I +
            "Combpf Row 0 Pos 0 Loc Upper Proc Sbb Bound  = 129" + crlf + crlf,
        I + "Combpf Row 0 Pos 0 Loc Mic 0 Mic 1 Map = 1" + crlf + I + "Combpf Row 0 Pos 0 Loc Mic 0 Mic 2 Map = 1" +
            crlf + crlf + I + "Combpf Row 0 Pos 0 Loc Mic 1 Mic 2 Map = 1" + crlf + crlf,
        crlf + I + "% --- Smoothing constant for cpsd computation in dB per second " + crlf + I +
            "Combpf Row 0 Pos 0 Loc Cpsd Smooth dB Sec = 18.00" + crlf,
        I + "Combpf Row 0 Pos 0 Loc Max Delay Ms = 0.25" + crlf,
        I + "Combpf Row 0 Pos 0 Loc Mic Distance = 0.05" + crlf,
        I + "Combpf Row 0 Pos 0 Loc Desired Beam Direction = 0" + crlf,
        crlf + crlf + I + "% --- Maximum opining angle of the desired direction in degrees" + crlf + I +
            "Combpf Row 0 Pos 0 Loc Max Opening Angle = 120" + crlf,
        I + "Combpf Row 0 Pos 0 Loc Default Mic 2 = ",
        I + "Combpf Row 1 Pos 1 Loc Gcc Fft Order = 256" + crlf,
    };
    for (const QString& l : lines)
        EXPECT_TRUE(t.contains(l)) << l.toStdString() << "\n---\n" << t.toStdString();
    EXPECT_TRUE(t.startsWith(I + "%")) << t.toStdString();
    EXPECT_TRUE(t.endsWith(crlf + crlf));
    // No line at all for the seat without localisation, and no map line for
    // the seat with one microphone.
    EXPECT_FALSE(t.contains("Row0Pos1Loc"));
    EXPECT_FALSE(t.contains("Row 0 Pos 1"));
    // With one microphone there is no pair to map. The next check shows that the seat is still
    // written, so this absence is not just a missing seat.
    EXPECT_FALSE(t.contains("Row 1 Pos 0 Loc Mic 0"));
    EXPECT_TRUE(t.contains("Row 1 Pos 0 Loc Max Delay Ms"));
}

TEST_F(LocIniTest, ASwitchedOffLocalisationStaysOffAndValuesReadBack)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = makeTop("");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = ps->pppsCombpf[1][1]->psLoc;
    // The values below are set on the switched-off seat, so the test also fails if the writer
    // leaves out the values of an inactive localisation.
    L->bActive = 0;
    L->fMaxDelayMs = 0.37f;  // set from the tab: two decimals suffice
    L->fCpsdSmoothdBSec = 7.25f;
    L->iWeightType = 1;
    TovixAlgstructSpeechenhIccSigenh object(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSigenh* psBack = makeTop(object.generateIniText().toStdString());
    ASSERT_NE(psBack, nullptr);
    const tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* B = psBack->pppsCombpf[1][1]->psLoc;
    EXPECT_EQ(B->bActive, 0);
    // Another seat must keep its switch on.
    EXPECT_EQ(psBack->pppsCombpf[0][0]->psLoc->bActive, 1);
    // Exact comparison works because "0.37" reads back to the nearest float, the same one the
    // literal gives.
    EXPECT_EQ(B->fMaxDelayMs, 0.37f);
    // The test never sets fMaxDelay, so this value comes from the reader: 0.37 ms at 16 kHz is
    // 5.92 samples.
    EXPECT_NEAR(B->fMaxDelay, 0.37 * 0.001 * 16000.0, 1e-4);
    EXPECT_EQ(B->fCpsdSmoothdBSec, 7.25f);
    EXPECT_EQ(B->iWeightType, 1);
}

}  // namespace

}  // namespace gui_speechenh_icc_sigenh_loc_ini_test
