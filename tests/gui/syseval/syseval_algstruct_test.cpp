// syseval.ini and syseval_spchcomsys.ini: the writers' texts line by line,
// and texts with every key off its default read back by a fresh family and
// written again identically.

#include "gui/syseval/syseval_algstruct.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <string>

#include "core/ambsim/ambsim.h"
#include "core/common/sigsel.h"
#include "core/runtime/globals.h"
#include "core/runtime/report_html.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "core/syseval/spchcomsys.h"
#include "core/syseval/syseval.h"
#include "syseval_gui_fixture.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"

namespace
{

// Appears in the expected headers as 02.01.2026 and 03:04 h, so a change here needs the same
// change in sysevalHead().
const QDateTime kSysevalWhen(QDate(2026, 1, 2), QTime(3, 4));

// Adds the text writers to the shared fixture, whose ps is always the family of the latest make().
class SysevalIniTest : public SysevalGuiTest
{
protected:
    // The texts of both writers (the plot tree they build removed again).
    void texts(QString* pSyseval, QString* pSpchcomsys)
    {
        // The GUI object lives only for this call and reads the family as it stands now. Without
        // the speech-communication evaluation it has no spchcomsys() object, and the second text
        // comes back empty.
        TovixAlgstructSyseval o(ps);
        *pSyseval = o.generateIniText(kSysevalWhen);
        *pSpchcomsys = o.spchcomsys() != nullptr ? o.spchcomsys()->generateIniText(kSysevalWhen) : QString();
        // Deleted only after both texts are written and while the object that handed it out still
        // exists.
        delete o.category();
    }

};

QString sysevalRule()
{
    return QStringLiteral("%") + QString(113, QLatin1Char('-'));
}

// Gives the lines up to and including the blank one after the header: 10 with the generation note,
// 8 without it.
QStringList sysevalHead(const char* pcTitle, bool bNote)
{
    QStringList head = {sysevalRule(), QString::fromLatin1("% ToVIX configuration file --- ") + pcTitle, "% "};
    if (bNote)
        head << "% This file was automatically generated using the ToVIX ini file generation mechanism."
             << "% ";
    head << "% Date of generation: 02.01.2026"
         << "% Time of generation: 03:04 h"
         << "% ToVIX version:      3.4.0" << sysevalRule() << "";
    return head;
}

QStringList sysevalHeader(const QString& indent, const QString& title)
{
    // The rule keeps the line width: the indent takes the place of dashes.
    const QString rule = indent + QStringLiteral("%") + QString(113 - indent.size(), QLatin1Char('-'));
    return {rule, indent + "% " + title, rule};
}

// syseval.ini with the communication evaluation: the fixed lines, the
// aligned switches and the phone-downlink selection indented by three
// blanks; without it the selection is not written.  Every line ends in CR LF.
TEST_F(SysevalIniTest, SysevalTextLineByLine)
{
    ASSERT_NE(make("Syseval bComsysEvalEnabled = true\r\nPhoneDownToComsys SelectChannel0_0 = 2\r\n", ""), nullptr);
    QString t, s;
    texts(&t, &s);
    EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    // Only the communication evaluation is switched on here, so there is no second writer.
    EXPECT_TRUE(s.isEmpty());
    const QStringList lines = t.split(QStringLiteral("\r\n"));
    QStringList want = sysevalHead("Settings of the system evaluation module", true);
    // The selection's header follows the last switch directly, with no blank line between them.
    // The expected part is 10 + 13 = 23 lines long, so the selection's own lines start at index
    // 23.
    want << sysevalHeader("", "Activation of system evaluation module") << "Syseval bActive = true"
         << "" << sysevalHeader("", "Enable or disable the internal submodules")
         << "Syseval bSpchcomsysEvalEnabled = false"
         << "Syseval bComsysEvalEnabled     = true"
         << sysevalHeader("", "Signal selection for communication system evaluation input signals");
    ASSERT_GT(lines.size(), want.size());
    // Joined into one string, so a mismatch prints both texts in full instead of a single entry.
    EXPECT_EQ(lines.mid(0, want.size()).join("\n").toStdString(), want.join("\n").toStdString());
    // The selection's own lines, each led by three blanks.
    const QStringList rest = lines.mid(want.size());
    // The pattern tolerates the blanks used to align channel numbers, which the key given to
    // make() above does not have. Exactly one line may match, so a selection written twice fails
    // as well.
    EXPECT_TRUE(rest.filter(QRegularExpression(QStringLiteral("^   PhoneDownToComsys Select Channel +0_ ?0 = 2$")))
                    .size() == 1)
        << t.toStdString();
    // Empty entries are allowed for blank lines and for the piece behind the final line end.
    for (const QString& l : rest)
        EXPECT_TRUE(l.isEmpty() || l.startsWith(QStringLiteral("   "))) << l.toStdString();

    // Builds a new family with both evaluations off; the previous one is freed inside make().
    ASSERT_NE(make("", ""), nullptr);
    texts(&t, &s);
    EXPECT_FALSE(t.contains(QStringLiteral("PhoneDownToComsys")));
    // The text stops right after the last switch, so the header of the selection is left out
    // together with its keys.
    EXPECT_TRUE(t.endsWith(QStringLiteral("Syseval bComsysEvalEnabled     = false\r\n"))) << t.toStdString();
}

// syseval_spchcomsys.ini with the report writer: header without the
// generation note, the three blocks, the HTML block indented; without the
// writer no HTML block.
TEST_F(SysevalIniTest, SpchcomsysTextLineByLine)
{
    const std::string folder = m_folder + "report";
    // The folder is created first, because the family built next gets it as its report path and
    // must come up with a report writer.
    QDir().mkpath(QString::fromStdString(folder));
    // The path goes in without quotes, while the writer is expected to put quotes around it.
    ASSERT_NE(make("Syseval bSpchcomsysEvalEnabled = true\r\n",
                   "Spchcomsyseval HtmlResultPath = " + folder + "\r\nSpchcomsyseval bHtmlOutputActive = true\r\n"),
              nullptr);
    ASSERT_NE(ps->psSpchcomsys, nullptr);
    ASSERT_NE(ps->psSpchcomsys->psHtml, nullptr);
    QString t, s;
    texts(&t, &s);
    EXPECT_FALSE(s.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    const QString three(3, QLatin1Char(' ')), six(6, QLatin1Char(' '));
    QStringList want = sysevalHead("Speach-Comunication-System Evaluation", false);
    // The proceeding flag's header follows the main parameters' header with no blank line between.
    // The empty last entry is what the split yields behind the final line end, so nothing may
    // follow the result path.
    want << sysevalHeader("", "Module activation") << "Spchcomsyseval bActive = true"
         << "" << sysevalHeader("", "Enable or disable the internal submodules")
         << "Spchcomsyseval bHtmlOutputEnabled = true"
         << "" << sysevalHeader("", "Main parameters")
         << sysevalHeader("", "Proceeding flag (0 = go on , 1 = wait for command (Running-Button, Process-Button GUI)")
         << "Spchcomsyseval iProceedProcessing = 0"
         << "" << sysevalHeader(three, "HTML Output") << six + "% --- Module activation"
         << six + "Spchcomsyseval bHtmlOutputActive = true"
         << "" << six + "% --- Result path"
         << six + "Spchcomsyseval HtmlResultPath = \"" + QString::fromStdString(folder) + "\"" << "";
    // The complete text is compared here, not just its beginning, so an extra line at the end
    // fails too.
    EXPECT_EQ(s.split(QStringLiteral("\r\n")).join("\n").toStdString(), want.join("\n").toStdString());
    // The syseval.ini text names the evaluation but writes none of the four
    // selections.
    EXPECT_TRUE(t.contains(QStringLiteral("Syseval bSpchcomsysEvalEnabled = true\r\n")));
    EXPECT_FALSE(t.contains(QStringLiteral("SigselSpchcomsys")));

    // The evaluation stays on and only its report writer is switched off, so the object exists but
    // the text has to end after the main parameters.
    ASSERT_NE(make("Syseval bSpchcomsysEvalEnabled = true\r\n", "Spchcomsyseval bHtmlOutputEnabled = false\r\n"),
              nullptr);
    ASSERT_NE(ps->psSpchcomsys, nullptr);
    texts(&t, &s);
    EXPECT_TRUE(s.endsWith(QStringLiteral("Spchcomsyseval iProceedProcessing = 0\r\n\r\n"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("HTML Output")));
}

// Every key off its default (activation, both evaluations, the downlink
// channel; report off, waiting for the buttons, a folder with a blank):
// read back by a fresh family, written again identically, the fields equal.
TEST_F(SysevalIniTest, BothTextsRoundTripThroughAFreshFamily)
{
    // The blank in the folder name makes the quotes matter: a reader that stopped at the blank
    // would return a shortened path.
    const std::string folder = m_folder + "my report";
    QDir().mkpath(QString::fromStdString(folder));
    struct Case
    {
        const char* pcName;
        std::string syseval, spchcomsys;
    };
    // The starting texts need not look like the writer's. Only the text written from the first
    // family is compared with the one written from the second.
    const Case cases[] = {
        {"everything on",
         "Syseval bActive = false\r\nSyseval bSpchcomsysEvalEnabled = true\r\nSyseval bComsysEvalEnabled = true\r\n"
         "PhoneDownToComsysActive = false\r\nPhoneDownToComsys SelectChannel0_0 = 2\r\n",
         "Spchcomsyseval bActive = false\r\nSpchcomsyseval iProceedProcessing = 1\r\n"
         "Spchcomsyseval HtmlResultPath = \"" +
             folder + "\"\r\nSpchcomsyseval bHtmlOutputActive = true\r\n"},
        {"report off", "Syseval bSpchcomsysEvalEnabled = true\r\n",
         "Spchcomsyseval bHtmlOutputEnabled = false\r\nSpchcomsyseval iProceedProcessing = 1\r\n"},
        {"defaults", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        ASSERT_NE(make(c.syseval, c.spchcomsys), nullptr);
        QString t1, s1;
        texts(&t1, &s1);
        // The second make() frees this family, so the plain values needed for the comparison are
        // copied out first.
        const tTovixAlgCoreSyseval first = *ps;
        const tTovixAlgCoreSysevalSpchcomsys firstSpch =
            ps->psSpchcomsys != nullptr ? *ps->psSpchcomsys : tTovixAlgCoreSysevalSpchcomsys{};
        // The channel is read out as a number now, because it sits behind pointers into the family
        // that is about to be freed. The value -9 marks a missing selection: missing in both
        // families compares equal, missing in only one shows up as a difference.
        const int iFirstChannel =
            ps->psSigselPhoneDown != nullptr ? ps->psSigselPhoneDown->ppiChannelMapping[0][0] : -9;
        const int iFirstSelActive = ps->psSigselPhoneDown != nullptr ? ps->psSigselPhoneDown->bActive : -9;

        // The written texts become the input files of the new family. An empty s1 simply gives an
        // empty file.
        ASSERT_NE(make(t1.toStdString(), s1.toStdString()), nullptr);
        QString t2, s2;
        texts(&t2, &s2);
        EXPECT_EQ(t2, t1);
        EXPECT_EQ(s2, s1);
        // The fields are checked in addition to the texts, since a key the writer left out would
        // be absent from both texts and they would still agree.
        EXPECT_EQ(ps->bActive, first.bActive);
        EXPECT_EQ(ps->bSpchcomsysEvalEnabled, first.bSpchcomsysEvalEnabled);
        EXPECT_EQ(ps->bComsysEvalEnabled, first.bComsysEvalEnabled);
        EXPECT_EQ(ps->psSigselPhoneDown != nullptr ? ps->psSigselPhoneDown->ppiChannelMapping[0][0] : -9,
                  iFirstChannel);
        EXPECT_EQ(ps->psSigselPhoneDown != nullptr ? ps->psSigselPhoneDown->bActive : -9, iFirstSelActive);
        if (ps->psSpchcomsys != nullptr)
        {
            EXPECT_EQ(ps->psSpchcomsys->bActive, firstSpch.bActive);
            EXPECT_EQ(ps->psSpchcomsys->bHtmlOutputEnabled, firstSpch.bHtmlOutputEnabled);
            EXPECT_EQ(ps->psSpchcomsys->iProceedProcessing, firstSpch.iProceedProcessing);
            EXPECT_STREQ(ps->psSpchcomsys->pcResultPath, firstSpch.pcResultPath);
            EXPECT_EQ(ps->psSpchcomsys->bHtmlOutputActive, firstSpch.bHtmlOutputActive);
        }
    }
}

// The objects register their files under their display names, the
// speech-communication and communication objects only when their
// evaluations exist; all registrations end with the objects.
TEST_F(SysevalIniTest, RegistrationsFollowTheEvaluations)
{
    // Walks the global list of registered INI files and keeps only this family's, so that entries
    // of other modules do not disturb the counts. Each result has the form file name, bar, display
    // name.
    auto names = []() {
        QStringList l;
        for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
            if (e->iniFileName.startsWith(QStringLiteral("syseval")) || e->iniFileName == QStringLiteral("comsys.ini"))
                l << e->iniFileName + "|" + e->displayName;
        return l;
    };
    ASSERT_NE(make("Syseval bSpchcomsysEvalEnabled = true\r\nSyseval bComsysEvalEnabled = true\r\n", ""), nullptr);
    {
        // The inner block ends the object's life before the list is checked again below.
        TovixAlgstructSyseval o(ps);
        ASSERT_NE(o.comsys(), nullptr);
        EXPECT_NE(o.spchcomsys(), nullptr);
        // The communication evaluation's scenario with its three signals.
        ASSERT_NE(o.comsys()->scenario(), nullptr);
        EXPECT_EQ(o.comsys()->signalCount(), 3);
        // The three signals are looked up by name in the memory context of the communication
        // evaluation itself.
        for (const char* pcName : {"ppfIn", "pfPlayOut", "piDtmfOut"})
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psComsys->psMemManagement, pcName), nullptr) << pcName;
        const QStringList l = names();
        EXPECT_TRUE(l.contains(QStringLiteral("syseval.ini|System evaluation"))) << l.join(",").toStdString();
        // The three leading blanks belong to the display name and have to match exactly.
        EXPECT_TRUE(l.contains(QStringLiteral("syseval_spchcomsys.ini|   Spchcomsys evaluation")))
            << l.join(",").toStdString();
        EXPECT_TRUE(l.contains(QStringLiteral("comsys.ini|Comsys evaluation"))) << l.join(",").toStdString();
        // The count rules out duplicates and further entries, which the three contains checks
        // would let pass.
        EXPECT_EQ(l.size(), 3) << l.join(",").toStdString();
        delete o.category();
    }
    // The family itself still exists here, so the entries must have gone with the GUI object.
    EXPECT_TRUE(names().isEmpty());
    ASSERT_NE(make("", ""), nullptr);
    {
        TovixAlgstructSyseval o(ps);
        EXPECT_EQ(o.comsys(), nullptr);
        EXPECT_EQ(o.spchcomsys(), nullptr);
        // With both evaluations off, a single entry of this family may remain in the list.
        EXPECT_EQ(names().size(), 1);
        delete o.category();
    }
}

}  // namespace
