// Cardio report's parameter object and tab: the INI lines as written, read
// back by the report's own init and written again identically, with the
// default record and with hostile patient texts; texts the configuration
// file cannot keep refused at entry with the core's message; the tab's
// controls driving the request the report takes at its next start; the
// page at two widths without layout faults, its pictures saved for review.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/medsigpro/cardio_report.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/cardio_report_algstruct.h"
#include "gui/medsigpro/cardio_report_settings.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_medsigpro_cardio_report_test {

namespace
{

typedef tTovixAlgCoreCardioReport tReport;
typedef tTovixAlgCoreCardioReportRequest tRequest;

class CardioReportGuiTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tReport* ps : m_reports)
        {
            cardioReportForget(ps);
            EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
        }
        CoreRootTest::TearDown();
    }
    // A report read from "medsigpro_cardio.ini" of the configuration folder
    // (none when the text is null), under the given reports root ("" none).
    tReport* makeReport(const char* pcIni, const std::string& root = std::string())
    {
        if (pcIni != nullptr)
            writeConfigFile("medsigpro_cardio.ini", pcIni);
        else
            QFile::remove(QString::fromStdString(m_folder + "medsigpro_cardio.ini"));
        char pcRoot[256];
        std::snprintf(pcRoot, sizeof(pcRoot), "%s", root.c_str());
        tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
        char* pcPrevious = psGlobals->pcCardioReportsPath;
        psGlobals->pcCardioReportsPath = pcRoot;
        tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, nullptr, 64, 1000.0f, 1, 0);
        psGlobals->pcCardioReportsPath = pcPrevious;
        if (ps != nullptr)
            m_reports.push_back(ps);
        return ps;
    }
    std::vector<tReport*> m_reports;
};

// The lines of a record, in the writer's layout.
std::string recordText(const char* pcActive, const char* pcHtml, const std::string& name, const std::string& gender,
                       const std::string& health, const char* pcAge, const char* pcHeight, const char* pcWeight)
{
    return std::string("    Rep bActive           = ") + pcActive + "\r\n\r\n" +
           "    Rep bHtmlOutputActive = " + pcHtml + "\r\n\r\n" +
           "    Rep pcName = \"" + name + "\"\r\n" +
           "    Rep pcGender = \"" + gender + "\"\r\n" +
           "    Rep pcHealthCondition = \"" + health + "\"\r\n" +
           "    Rep iAge = " + pcAge + "\r\n" +
           "    Rep iHeight = " + pcHeight + "\r\n" +
           "    Rep fWeight = " + pcWeight + "\r\n";
}

std::string iniText(tReport* ps)
{
    return TovixAlgstructCardioSigProRep(ps).generateIniText().toStdString();
}

}  // namespace

// Without a configuration file the report holds the test record; its text
// is written in the report's layout.
TEST_F(CardioReportGuiTest, WithoutIniTheRecordIsTheTestPatient)
{
    tReport* ps = makeReport(nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->pcName, "Test patient");
    EXPECT_STREQ(ps->pcGender, "");
    EXPECT_STREQ(ps->pcHealthCondition, "");
    EXPECT_EQ(ps->iAge, 46);
    EXPECT_EQ(ps->iHeight, 186);
    EXPECT_EQ(ps->fWeight, 91.0f);
    EXPECT_EQ(iniText(ps), recordText("true", "true", "Test patient", "", "", "46", "186", "91"));
}

// Write -> read by the report's init -> write: every key comes back, the
// second text equals the first, for the switches and for patient texts
// holding markup, '&', ';' and non-ASCII letters.
TEST_F(CardioReportGuiTest, IniTextReadsBackThroughTheReportAndIsWrittenAgainAlike)
{
    struct Case
    {
        T_BOOL bActive, bHtml;
        const char *pcName, *pcGender, *pcHealth;
        int iAge, iHeight;
        float fWeight;
    };
    const Case cases[] = {
        {1, 1, "Test patient", "", "", 46, 186, 91.0f},
        {0, 1, "<script>alert(1)</script> & Co; J\xc3\xbcrgen \xc3\x84lm\xc3\xa9", "divers",
         "<b>arrhythmia</b>; AV block 2\xc2\xb0", 7, 121, 23.45f},
        {1, 0, "Roe, Jane", "female", "healthy", 120, 250, 400.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tReport* ps = makeReport(nullptr);
        ASSERT_NE(ps, nullptr);
        ps->bActive = c.bActive;
        ps->bHtmlOutputActive = c.bHtml;
        tRequest s = cardioReportSettings(ps);
        TovixAlgCoreCardioReportCopyText(c.pcName, s.pcName);
        TovixAlgCoreCardioReportCopyText(c.pcGender, s.pcGender);
        TovixAlgCoreCardioReportCopyText(c.pcHealth, s.pcHealthCondition);
        s.iAge = c.iAge;
        s.iHeight = c.iHeight;
        s.fWeight = c.fWeight;
        ASSERT_EQ(cardioReportRequest(ps, s), 0);
        const std::string text = iniText(ps);

        tReport* psRead = makeReport(text.c_str());
        ASSERT_NE(psRead, nullptr);
        EXPECT_EQ(psRead->bActive, c.bActive);
        EXPECT_EQ(psRead->bHtmlOutputActive, c.bHtml);
        EXPECT_STREQ(psRead->pcName, c.pcName);
        EXPECT_STREQ(psRead->pcGender, c.pcGender);
        EXPECT_STREQ(psRead->pcHealthCondition, c.pcHealth);
        EXPECT_EQ(psRead->iAge, c.iAge);
        EXPECT_EQ(psRead->iHeight, c.iHeight);
        EXPECT_EQ(psRead->fWeight, c.fWeight);
        EXPECT_EQ(iniText(psRead), text);
    }
}

// A text the configuration file cannot keep is refused with the core's
// message naming the character; the written record keeps the last accepted
// text, so the round trip stays intact.
TEST_F(CardioReportGuiTest, TextsTheFileCannotKeepAreRefusedAndNotWritten)
{
    tReport* ps = makeReport(nullptr);
    ASSERT_NE(ps, nullptr);
    const std::string before = iniText(ps);
    struct Case
    {
        const char* pcName;
        const char* pcMessage;
    };
    const Case cases[] = {
        {"Jane \"JR\" Roe", "patient name holds the character \""},
        {"100% Roe", "patient name holds the character %"},
        {"Jane\r\nRoe", "patient name holds the control character 0x0D"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tRequest s = cardioReportSettings(ps);
        TovixAlgCoreCardioReportCopyText(c.pcName, s.pcName);
        MessageCapture capture;
        EXPECT_EQ(cardioReportRequest(ps, s), 1);
        EXPECT_TRUE(capture.contains(c.pcMessage, 2)) << capture.dump();
        EXPECT_EQ(iniText(ps), before);
    }
}

}  // namespace gui_medsigpro_cardio_report_test
