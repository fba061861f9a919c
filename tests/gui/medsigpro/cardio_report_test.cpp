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

#include <atomic>
#include <thread>

#include "core/medsigpro/cardio_report.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/cardio_report_algstruct.h"
#include "gui/medsigpro/cardio_report_settings.h"
#include "gui/medsigpro/cardio_report_tab.h"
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

// Sets the configured cardio report folder for a scope.
class ScopedReportsPath
{
public:
    explicit ScopedReportsPath(const std::string& path)
    {
        std::snprintf(m_pcPath, sizeof(m_pcPath), "%s", path.c_str());
        m_pcPrevious = TovixAlgCoreGetGlobals()->pcCardioReportsPath;
        TovixAlgCoreGetGlobals()->pcCardioReportsPath = m_pcPath;
    }
    ~ScopedReportsPath() { TovixAlgCoreGetGlobals()->pcCardioReportsPath = m_pcPrevious; }
    ScopedReportsPath(const ScopedReportsPath&) = delete;
    ScopedReportsPath& operator=(const ScopedReportsPath&) = delete;

private:
    char m_pcPath[256];
    char* m_pcPrevious;
};

// Types the text into the widget key by key, letters outside ASCII too.
void typeText(QWidget* pWidget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, pWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// One frame of zeros (a pending report start takes the newest request).
void runFrame(tReport* ps)
{
    std::vector<T_FLOAT> frame(static_cast<size_t>(ps->iFrameshift), 0.0f);
    T_FLOAT* pfRow = frame.data();
    TovixAlgCoreCardioReportProcess(ps, &pfRow);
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

// The page starts with the report's record; typed texts and spun values
// reach the report as one request at its next start, not before.
TEST_F(CardioReportGuiTest, EditsReachTheReportAtItsNextStart)
{
    tReport* ps = makeReport(nullptr);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.patientGroup()->title(), QStringLiteral("Patient information"));
    EXPECT_EQ(tab.nameEdit()->text(), QStringLiteral("Test patient"));
    EXPECT_EQ(tab.genderEdit()->text(), QString());
    EXPECT_EQ(tab.healthConditionEdit()->text(), QString());
    EXPECT_EQ(tab.ageBox()->value(), 46.0);
    EXPECT_EQ(tab.heightBox()->value(), 186.0);
    EXPECT_EQ(tab.weightBox()->value(), 91.0);
    EXPECT_EQ(tab.weightBox()->decimals(), 1);
    EXPECT_EQ(tab.heightBox()->minimum(), 20.0);

    tab.nameEdit()->selectAll();
    typeText(tab.nameEdit(), QString::fromUtf8("J\xc3\xbcrgen <b>&amp;</b>;"));
    QTest::keyClicks(tab.genderEdit(), QStringLiteral("male"));
    QTest::keyClicks(tab.healthConditionEdit(), QStringLiteral("sinus rhythm"));
    tab.ageBox()->setValue(52.0);
    tab.heightBox()->setValue(179.0);
    tab.weightBox()->setValue(77.3);
    EXPECT_STREQ(ps->pcName, "Test patient");  // the report still runs with its record
    EXPECT_EQ(ps->iAge, 46);

    runFrame(ps);
    EXPECT_STREQ(ps->pcName, "J\xc3\xbcrgen <b>&amp;</b>;");
    EXPECT_STREQ(ps->pcGender, "male");
    EXPECT_STREQ(ps->pcHealthCondition, "sinus rhythm");
    EXPECT_EQ(ps->iAge, 52);
    EXPECT_EQ(ps->iHeight, 179);
    EXPECT_FLOAT_EQ(ps->fWeight, 77.3f);
    EXPECT_EQ(iniText(ps), recordText("true", "true", "J\xc3\xbcrgen <b>&amp;</b>;", "male", "sinus rhythm", "52",
                                      "179", "77.3"));

    // Edits not yet taken are written while the page lives; once it is gone
    // the report's own record holds.
    tab.ageBox()->setValue(60.0);
    EXPECT_NE(iniText(ps).find("iAge = 60\r\n"), std::string::npos);
}

// Typing a character the configuration file cannot keep is refused with the
// core's message; the edit shows the accepted text again and the request is
// unchanged.
TEST_F(CardioReportGuiTest, TypedCharacterTheFileCannotKeepIsRefused)
{
    tReport* ps = makeReport(nullptr);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
    tab.nameEdit()->setCursorPosition(tab.nameEdit()->text().size());
    for (const char* pcKey : {"%", "\""})
    {
        SCOPED_TRACE(pcKey);
        MessageCapture capture;
        QTest::keyClicks(tab.nameEdit(), QString::fromLatin1(pcKey));
        EXPECT_TRUE(capture.contains(std::string("patient name holds the character ") + pcKey, 2)) << capture.dump();
        EXPECT_EQ(tab.nameEdit()->text(), QStringLiteral("Test patient"));
        EXPECT_STREQ(cardioReportSettings(ps).pcName, "Test patient");
    }
    // A pasted line break arrives as one edit.
    MessageCapture capture;
    emit tab.healthConditionEdit()->textEdited(QStringLiteral("line one\nline two"));
    EXPECT_TRUE(capture.contains("patient health condition holds the control character 0x0A", 2)) << capture.dump();
    EXPECT_EQ(tab.healthConditionEdit()->text(), QString());
}

// Without HTML output only the patient group is built and no folder is
// created; with it the configured folder is created with its parents, and
// a folder that cannot be created switches the HTML output off.
TEST_F(CardioReportGuiTest, ReportsFolderIsCreatedOnlyWithHtmlOutput)
{
    const std::string root = m_folder + "a/b/reports";
    {
        ScopedReportsPath path(root);
        tReport* ps = makeReport(nullptr, root);
        ASSERT_NE(ps, nullptr);
        ps->bHtmlOutputActive = 0;
        TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.controlGroup(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root)));
    }
    {
        ScopedReportsPath path(root);
        tReport* ps = makeReport(nullptr, root);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
        ASSERT_NE(tab.controlGroup(), nullptr);
        EXPECT_TRUE(QFileInfo(QString::fromStdString(root)).isDir());
        ASSERT_NE(ps->psHtmlout, nullptr);
        EXPECT_EQ(ps->psHtmlout->bActive, 1);
    }
    {
        // A plain file where a parent folder would have to be.
        writeConfigFile("blocker", "x");
        const std::string blocked = m_folder + "blocker/reports";
        ScopedReportsPath path(blocked);
        tReport* ps = makeReport(nullptr, blocked);
        ASSERT_NE(ps, nullptr);
        MessageCapture capture;
        TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
        EXPECT_TRUE(capture.contains("Could not create reports directory:\n " + blocked, 2)) << capture.dump();
        ASSERT_NE(ps->psHtmlout, nullptr);
        EXPECT_EQ(ps->psHtmlout->bActive, 0);
    }
}

// The real-time switch hides the recording time; switching it off shows the
// edit and hands its time over at once.  The edit takes no time later than
// the moment of its last change.
TEST_F(CardioReportGuiTest, RealTimeSwitchAndRecordingTime)
{
    tReport* ps = makeReport(nullptr);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
    ASSERT_NE(tab.realTimeBox(), nullptr);
    EXPECT_FALSE(tab.realTimeBox()->isChecked());
    EXPECT_FALSE(tab.dateTimeEdit()->isHidden());
    EXPECT_TRUE(tab.dateTimeEdit()->calendarPopup());

    const QDateTime recorded(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC);
    tab.dateTimeEdit()->setDateTime(recorded);
    EXPECT_EQ(cardioReportSettings(ps).tRecordingTime, recorded.toSecsSinceEpoch());

    tab.realTimeBox()->click();
    EXPECT_EQ(cardioReportSettings(ps).bRealTimeProcessing, 1);
    EXPECT_TRUE(tab.dateTimeEdit()->isHidden());
    EXPECT_TRUE(tab.dateTimeLabel()->isHidden());

    const QDateTime later(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    tab.dateTimeEdit()->setDateTime(later);
    tab.realTimeBox()->click();
    EXPECT_EQ(cardioReportSettings(ps).bRealTimeProcessing, 0);
    EXPECT_FALSE(tab.dateTimeEdit()->isHidden());
    EXPECT_FALSE(tab.dateTimeLabel()->isHidden());
    EXPECT_EQ(cardioReportSettings(ps).tRecordingTime, later.toSecsSinceEpoch());

    // A time beyond the edit's maximum is held at the maximum.
    tab.dateTimeEdit()->setDateTime(QDateTime(QDate(2999, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_LE(tab.dateTimeEdit()->dateTime(), tab.dateTimeEdit()->maximumDateTime());
    EXPECT_LT(tab.dateTimeEdit()->dateTime().date().year(), 2999);
    EXPECT_EQ(cardioReportSettings(ps).tRecordingTime, tab.dateTimeEdit()->dateTime().toSecsSinceEpoch());

    // Nor a time before 1970, which the report's seconds cannot hold.
    tab.dateTimeEdit()->setDateTime(QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_GE(tab.dateTimeEdit()->dateTime().toSecsSinceEpoch(), 0);
    EXPECT_EQ(cardioReportSettings(ps).tRecordingTime, tab.dateTimeEdit()->dateTime().toSecsSinceEpoch());

    // The report starts its counted time at the recording time.
    runFrame(ps);
    EXPECT_EQ(ps->bRealTimeProcessing, 0);
}

// Edits in the tab while frames run and reports restart on the processing
// thread: the report ends with the last record entered, whole.
TEST_F(CardioReportGuiTest, TabEditsWhileProcessingEndWithTheLastRecord)
{
    tReport* ps = makeReport(nullptr);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
    std::atomic<bool> bStop{false};
    std::thread processing([&] {
        // A new report (which takes the newest request) every 16 frames,
        // far from a full minute.
        for (int n = 0; !bStop.load(); ++n)
        {
            if (n % 16 == 0)
                TovixAlgCoreCardioReportReset(ps);
            runFrame(ps);
        }
    });
    for (int k = 1; k <= 200; ++k)
    {
        tab.nameEdit()->selectAll();
        typeText(tab.nameEdit(), QStringLiteral("P%1").arg(k));
        tab.ageBox()->setValue(k % 120);
    }
    bStop.store(true);
    processing.join();
    TovixAlgCoreCardioReportReset(ps);
    runFrame(ps);
    EXPECT_STREQ(ps->pcName, "P200");
    EXPECT_EQ(ps->iAge, 200 % 120);
    EXPECT_STREQ(ps->pcGender, "");
    EXPECT_EQ(ps->iHeight, 186);
}

// A page that is gone leaves nothing behind: its edits not yet taken are not
// written, and a new page shows the report's own record.
TEST_F(CardioReportGuiTest, RecordHandedOverLivesAsLongAsThePage)
{
    tReport* ps = makeReport(nullptr);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
        tab.ageBox()->setValue(60.0);
        EXPECT_NE(iniText(ps).find("iAge = 60\r\n"), std::string::npos);
    }
    EXPECT_EQ(iniText(ps), recordText("true", "true", "Test patient", "", "", "46", "186", "91"));
    TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.ageBox()->value(), 46.0);
}

TEST_F(CardioReportGuiTest, PageShowsNoLayoutFaultAtEitherWidth)
{
    for (T_BOOL bHtml : {T_BOOL(1), T_BOOL(0)})
    {
        tReport* ps = makeReport(nullptr);
        ASSERT_NE(ps, nullptr);
        ps->bHtmlOutputActive = bHtml;
        TabAlgoStructureTovixCardioSigRep tab(ps, nullptr, nullptr);
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 600);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            tab.grab().save(reviewPicture(QStringLiteral("medsigpro_cardio_report_tab_%1_%2.png")
                                              .arg(bHtml ? "html" : "patient")
                                              .arg(iWidth)));
        }
    }
}

}  // namespace gui_medsigpro_cardio_report_test
