#include "core/syseval/spchcomsys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "core/ambsim/ambsim.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/report_html.h"
#include "core/runtime/shared_field.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

typedef tTovixAlgCoreSysevalSpchcomsys tSpchTest;

std::vector<std::string> gSpchRequests;
void receiveSpchRequest(const char* pcText)
{
    gSpchRequests.push_back(pcText);
}

// The evaluated system's side as a test stands it in: counts the calls,
// answers "scene ready" by moving the evaluation to "ready to start".
struct SpchSide
{
    tTovixAlgCoreSysevalSpchcomsysExternalControl sControl;
    tSpchTest* ps = nullptr;
    int iReadyCalls = 0;
    int iRunCalls = 0;
};
void spchSideReady(void* pv, int iArgument)
{
    SpchSide* p = static_cast<SpchSide*>(pv);
    EXPECT_EQ(iArgument, 0);
    p->iReadyCalls++;
    TovixAlgCoreFieldStore(&p->ps->iEvaluationState, TOVIX_SPCHCOMSYS_READY_TO_START);
}
void spchSideRun(void* pv, int iArgument)
{
    SpchSide* p = static_cast<SpchSide*>(pv);
    EXPECT_EQ(iArgument, 0);
    p->iRunCalls++;
}

bool spchFileExists(const std::string& path)
{
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// Parses the main page with Python's html.parser: prints the title, the
// number of start and end tags of every element that must close, and the
// style sheet links.
const char* const kSpchParseScript = R"(import sys
from html.parser import HTMLParser
VOID = {'meta', 'link', 'img', 'br', 'hr', 'input'}
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.stack = []
        self.title = ''
        self.in_title = False
        self.bad = 0
        self.links = []
    def handle_starttag(self, tag, attrs):
        if tag == 'link':
            self.links.append(dict(attrs).get('href', ''))
        if tag not in VOID:
            self.stack.append(tag)
        self.in_title = tag == 'title'
    def handle_startendtag(self, tag, attrs):
        if tag == 'link':
            self.links.append(dict(attrs).get('href', ''))
    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if tag in self.stack:
            while self.stack and self.stack.pop() != tag:
                self.bad += 1
        else:
            self.bad += 1
        self.in_title = False
    def handle_data(self, data):
        if self.in_title:
            self.title += data
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
p.close()
print('title=%s' % p.title.strip())
print('links=%s' % ','.join(p.links))
print('open=%s' % ','.join(s for s in p.stack if s not in ('html', 'body')))
)";

class SpchcomsysTest : public CoreRootTest
{
protected:
    static const int F = 64;
    static constexpr float kFs = 16000.0f;

    void SetUp() override
    {
        CoreRootTest::SetUp();
        gSpchRequests.clear();
        TovixAlgCoreSetGuiRequestReceiver(receiveSpchRequest);
        m_savedRecordings = TovixAlgCoreGetGlobals()->pcRecordingsPath;
        m_recordings = m_folder + "recordings/";
        mkdir(m_recordings.c_str(), 0755);
        std::snprintf(m_recBuffer, sizeof(m_recBuffer), "%s", m_recordings.c_str());
        TovixAlgCoreGetGlobals()->pcRecordingsPath = m_recBuffer;
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSysevalSpchcomsysFree(ps), 0);
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psAmbsim), 0);
        psAmbsim = nullptr;
        TovixAlgCoreGetGlobals()->pcRecordingsPath = m_savedRecordings;
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        CoreRootTest::TearDown();
    }

    // The ambience simulation without stages (its preparation is ready at
    // once) with two named scenarios, then the evaluation.
    tSpchTest* make(const std::string& ini)
    {
        writeConfigFile("ambsim.ini", "AmbsimiNumScenarios = 2\n");
        writeConfigFile("scenario_0.ini", "AmbsimScenario0Name = Kitchen\n");
        writeConfigFile("scenario_1.ini", "AmbsimScenario1Name = \"Motorway 120\"\n");
        psAmbsim = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, F, kFs, 1, 2);
        if (psAmbsim == nullptr)
            return nullptr;
        if (!ini.empty())
            writeConfigFile("syseval_spchcomsys.ini", ini);
        ps = TovixAlgCoreSysevalSpchcomsysInit(psRoot, psRootProfiler, "Spchcomsyseval",
                                               "Speech communication system evaluation", F, kFs, 2, 1, 3, 2,
                                               psAmbsim);
        return ps;
    }

    int state() const { return TovixAlgCoreFieldLoad(&ps->iEvaluationState); }
    int ambsimState() const { return TovixAlgCoreFlagLoad(&psAmbsim->iControlState); }
    int refreshes() const
    {
        int n = 0;
        for (const std::string& s : gSpchRequests)
            n += s.find("Spchcomsyseval") != std::string::npos;
        return n;
    }
    std::string parseReport(const std::string& path)
    {
        return runPythonScript(kSpchParseScript, m_folder + "parse_report.py", "'" + path + "'");
    }

    tSpchTest* ps = nullptr;
    tTovixAlgCoreAmbsim* psAmbsim = nullptr;
    std::string m_recordings;
    char* m_savedRecordings = nullptr;
    char m_recBuffer[256];
};

// One test run through, going on by itself (0) and waiting for the buttons
// (1), with the evaluated system's side attached and without one.  The
// side's "scene ready" answer moves the evaluation to "ready to start";
// without a side the three calls into it are logged and skipped.
TEST_F(SpchcomsysTest, OneTestWithAndWithoutTheEvaluatedSide)
{
    struct Case
    {
        int iProceed;
        bool bSide;
    };
    const Case cases[] = {{0, true}, {1, true}, {0, false}, {1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("iProceedProcessing " + std::to_string(c.iProceed) + (c.bSide ? ", side" : ", no side"));
        const std::string reportDir = m_folder + "report" + std::to_string(c.iProceed) + (c.bSide ? "s" : "n");
        mkdir(reportDir.c_str(), 0755);
        ASSERT_NE(make("Spchcomsyseval iProceedProcessing = " + std::to_string(c.iProceed) +
                       "\nSpchcomsyseval bHtmlOutputActive = true\nSpchcomsyseval HtmlResultPath = \"" + reportDir +
                       "\"\n"),
                  nullptr);
        EXPECT_EQ(ps->iProceedProcessing, c.iProceed);
        EXPECT_EQ(state(), TOVIX_SPCHCOMSYS_READY_FOR_PREP);
        SpchSide side;
        side.ps = ps;
        side.sControl = {1, spchSideReady, spchSideRun, &side};
        if (c.bSide)
            ps->psExternalControl = &side.sControl;
        const std::string mainPage = reportDir + "/evaluation_main.html";

        MessageCapture messages;
        gSpchRequests.clear();
        // The scene becomes "ready for prep.".
        ASSERT_EQ(TovixAlgCoreAmbsimPauseAndReinit(psAmbsim, 1), 0);
        const bool bGoesOn = c.bSide && c.iProceed == 0;
        if (bGoesOn)
        {
            // Prepared at once; the scene was ready at once, which the side
            // was told, and it moved the evaluation on.
            EXPECT_EQ(side.iReadyCalls, 1);
            EXPECT_EQ(state(), TOVIX_SPCHCOMSYS_READY_TO_START);
            EXPECT_EQ(ambsimState(), 3);
            EXPECT_TRUE(messages.contains("Preparation for SNR test (0) starts.", 0)) << messages.dump();
            EXPECT_TRUE(spchFileExists(mainPage));
        }
        else
        {
            EXPECT_EQ(side.iReadyCalls, 0);
            EXPECT_EQ(state(), TOVIX_SPCHCOMSYS_READY_FOR_PREP);
            EXPECT_EQ(ambsimState(), 1);
            EXPECT_FALSE(spchFileExists(mainPage));
            EXPECT_FALSE(messages.contains("Preparation for"));
            // Waiting with a side: the control tab is refreshed (it then
            // enables Preparation).  Without one the call is logged.
            if (c.bSide)
                EXPECT_GE(refreshes(), 1);
            else
                EXPECT_TRUE(messages.contains("no external control attached", 0)) << messages.dump();
            // The Preparation button.
            TovixAlgCoreSysevalSpchcomsysPrepareJob(ps, 0);
            EXPECT_EQ(ambsimState(), 3);
            EXPECT_TRUE(messages.contains("Preparation for SNR test (0) starts.", 0)) << messages.dump();
            EXPECT_TRUE(spchFileExists(mainPage));
            EXPECT_EQ(side.iReadyCalls, c.bSide ? 1 : 0);
            EXPECT_EQ(state(), c.bSide ? int(TOVIX_SPCHCOMSYS_READY_TO_START) : int(TOVIX_SPCHCOMSYS_PREPARATION));
        }
        // A second press prepares nothing again.
        const int iRefreshes = refreshes();
        TovixAlgCoreSysevalSpchcomsysPrepareJob(ps, 0);
        EXPECT_EQ(messages.count("Preparation for"), 1);
        EXPECT_EQ(refreshes(), iRefreshes);

        // The Run button.
        TovixAlgCoreSysevalSpchcomsysRunJob(ps, 0);
        EXPECT_EQ(state(), TOVIX_SPCHCOMSYS_RUNNING);
        EXPECT_EQ(ambsimState(), 4);
        EXPECT_EQ(side.iRunCalls, c.bSide ? 1 : 0);
        EXPECT_TRUE(messages.contains("SNR test (0) is running.", 0));
        EXPECT_GT(refreshes(), iRefreshes);
        EXPECT_EQ(messages.count("", 3), 0) << messages.dump();

        // The report's main page: its frame is begun (title, style sheet,
        // sidebar open for the results); closed by the footer, which the
        // evaluated system's side writes last, every element is closed.
        std::string parsed = parseReport(mainPage);
        EXPECT_NE(parsed.find("title=Automatic Evaluation"), std::string::npos) << parsed;
        EXPECT_NE(parsed.find("./styles/styles.css"), std::string::npos) << parsed;
        EXPECT_TRUE(spchFileExists(reportDir + "/styles/styles.css"));
        EXPECT_EQ(parsed.find("open=\n"), std::string::npos) << parsed;
        ASSERT_EQ(TovixAlgCoreHtmloutWriteFooter(ps->psHtml, TOVIX_HTMLOUT_MAIN_PAGE), 0);
        parsed = parseReport(mainPage);
        EXPECT_NE(parsed.find("open=\n"), std::string::npos) << parsed;

        // Reset keeps the state and refreshes the tab.
        gSpchRequests.clear();
        EXPECT_EQ(TovixAlgCoreSysevalSpchcomsysReset(ps), 0);
        EXPECT_EQ(state(), TOVIX_SPCHCOMSYS_RUNNING);
        EXPECT_EQ(refreshes(), 1);

        EXPECT_EQ(TovixAlgCoreSysevalSpchcomsysFree(ps), 0);
        ps = nullptr;
        EXPECT_EQ(psAmbsim->pfStateCallback, nullptr);
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psAmbsim), 0);
        psAmbsim = nullptr;
    }
}

// The report folder: the default lies below the recordings folder; a path
// that is not a folder, or the root folder, is refused (no report, the
// evaluation still runs); a real folder is used as it is.
TEST_F(SpchcomsysTest, ReportFolderIsCheckedAndNeverTheRoot)
{
    writeFileBytes(m_folder + "plain.txt", "x");
    mkdir((m_folder + "own").c_str(), 0755);
    struct Case
    {
        std::string value;  // "" : key absent
        std::string expectedFolder;  // "" : refused
    };
    const Case cases[] = {
        {"", m_recordings + "evaluation"},
        {"//", m_recordings + "evaluation"},
        {m_folder + "own", m_folder + "own"},
        {"/", ""},
        {"///", ""},
        {"/./", ""},
        {m_folder + "plain.txt", ""},
        {m_folder + "missing", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("HtmlResultPath \"" + c.value + "\"");
        MessageCapture messages;
        const std::string active = "Spchcomsyseval bHtmlOutputActive = true\n";
        ASSERT_NE(make(c.value.empty() ? active : active + "Spchcomsyseval HtmlResultPath = \"" + c.value + "\"\n"),
                  nullptr);
        EXPECT_EQ(state(), TOVIX_SPCHCOMSYS_READY_FOR_PREP);
        if (c.expectedFolder.empty())
        {
            EXPECT_EQ(ps->psHtml, nullptr);
            EXPECT_EQ(ps->bHtmlOutputEnabled, 0);
            EXPECT_TRUE(messages.contains("no HTML report", TOVIX_MESSAGE_WARNING)) << messages.dump();
        }
        else
        {
            ASSERT_NE(ps->psHtml, nullptr);
            EXPECT_EQ(std::string(ps->pcReportFolder), c.expectedFolder);
        }
        TovixAlgCoreSysevalSpchcomsysPrepareJob(ps, 0);
        EXPECT_EQ(state(), TOVIX_SPCHCOMSYS_PREPARATION);
        EXPECT_EQ(spchFileExists(c.expectedFolder + "/evaluation_main.html"), !c.expectedFolder.empty());
        EXPECT_EQ(TovixAlgCoreSysevalSpchcomsysFree(ps), 0);
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psAmbsim), 0);
        psAmbsim = nullptr;
    }
    // Without a recordings folder the default falls back to the
    // configuration folder.
    TovixAlgCoreGetGlobals()->pcRecordingsPath = nullptr;
    ASSERT_NE(make("Spchcomsyseval bActive = 1\n"), nullptr);
    EXPECT_EQ(std::string(ps->pcReportFolder), m_folder + "evaluation");
}

// The file's keys, the tests and the scenario names copied from the
// ambience simulation; the report writer's own switch.
TEST_F(SpchcomsysTest, KeysTestsAndScenarios)
{
    struct Case
    {
        std::string ini;
        bool bWriter;
        bool bWriterActive;
        int iProceed;
        T_BOOL bActive;
    };
    const Case cases[] = {
        // Without the file, and without "bHtmlOutputActive": the writer
        // stays switched off as it starts.
        {"", true, false, 0, 1},
        {"Spchcomsyseval bHtmlOutputActive = true\n", true, true, 0, 1},
        {"Spchcomsyseval bHtmlOutputEnabled = false\nSpchcomsyseval bHtmlOutputActive = true\n", false, false, 0, 1},
        {"Spchcomsyseval bHtmlOutputActive = false\nSpchcomsyseval bActive = false\n", true, false, 0, 0},
        {"Spchcomsyseval iProceedProcessing = 1\nSpchcomsyseval bHtmlOutputActive = true\n", true, true, 1, 1},
        {"Spchcomsyseval iProceedProcessing = 7\n", true, false, 0, 1},
        {"Spchcomsyseval iProceedProcessing = x\n", true, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        ASSERT_NE(make(c.ini), nullptr);
        EXPECT_EQ(ps->bActive, c.bActive);
        EXPECT_EQ(ps->iProceedProcessing, c.iProceed);
        EXPECT_EQ(ps->psHtml != nullptr, c.bWriter);
        if (ps->psHtml != nullptr)
        {
            EXPECT_EQ(ps->psHtml->bActive != 0, c.bWriterActive);
        }
        EXPECT_EQ(ps->iNumTests, 7);
        EXPECT_EQ(ps->iNumActiveTests, 1);
        EXPECT_EQ(ps->iCurrentTest, 0);
        EXPECT_EQ(ps->iNumStdMic, 2);
        EXPECT_EQ(ps->iNumAuxMic, 1);
        EXPECT_EQ(ps->iNumStdLsp, 3);
        EXPECT_EQ(ps->iNumAuxLsp, 2);
        EXPECT_STREQ(ps->psTestInfo[0].pcName, "SNR");
        for (int t = 1; t < ps->iNumTests; t++)
            EXPECT_STREQ(ps->psTestInfo[t].pcName, "");
        for (int t = 0; t < ps->iNumTests; t++)
        {
            EXPECT_STREQ(ps->psTestInfo[t].psScenarioInfo[0].pcName, "Kitchen");
            EXPECT_STREQ(ps->psTestInfo[t].psScenarioInfo[1].pcName, "Motorway 120");
            EXPECT_EQ(ps->psTestInfo[t].psScenarioInfo[1].bSelected, 0);
        }
        // Nothing is written while preparing with the writer switched off.
        TovixAlgCoreSysevalSpchcomsysPrepareJob(ps, 0);
        EXPECT_EQ(spchFileExists(m_recordings + "evaluation/evaluation_main.html"), c.bWriterActive);
        std::remove((m_recordings + "evaluation/evaluation_main.html").c_str());
        EXPECT_EQ(TovixAlgCoreSysevalSpchcomsysFree(ps), 0);
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psAmbsim), 0);
        psAmbsim = nullptr;
    }
}

// The message of every state (level 0), the undefined ones at level 2;
// processing writes no row.
TEST_F(SpchcomsysTest, StateMessagesAndProcessing)
{
    ASSERT_NE(make(""), nullptr);
    const struct
    {
        int iState;
        const char* pcMessage;  // null: none
        int iLevel;
    } cases[] = {
        {0, nullptr, 0},
        {1, nullptr, 0},
        {2, "Preparation for SNR test (0) starts.", 0},
        {3, "SNR test (0) ist ready to start.", 0},
        {4, "SNR test (0) is running.", 0},
        {5, nullptr, 0},
        {6, "SNR test (0) is done.", 0},
        {7, "Resul calculation for SNR test (0) starts.", 0},
        {8, "All done!", 0},
        {9, "Evaluation state not defined!", 2},
        {42, "Evaluation state not defined!", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.iState);
        MessageCapture messages;
        ps->iEvaluationState = c.iState;
        TovixAlgCoreSysevalSpchcomsysLogState(ps);
        if (c.pcMessage == nullptr)
            EXPECT_TRUE(messages.entries().empty()) << messages.dump();
        else
        {
            ASSERT_EQ(messages.entries().size(), 1u) << messages.dump();
            EXPECT_EQ(messages.entries()[0].text, c.pcMessage);
            EXPECT_EQ(messages.entries()[0].level, c.iLevel);
        }
    }
    TestRows<float> stdMic(2, F, 1.0f), auxMic(1, F, 2.0f), stdLsp(3, F, 3.0f), out(2, F, 7.0f);
    TovixAlgCoreSysevalSpchcomsysProcess(ps, stdMic.ptr(), auxMic.ptr(), stdLsp.ptr(), out.ptr());
    for (const auto& row : out.data)
        for (float v : row)
            EXPECT_EQ(v, 7.0f);
}

// The Preparation button pressed on two job workers at once (the tab's
// button and a scene that turned "ready for prep."): the scene is prepared
// and the report begun once; the other press finds the state taken.
TEST_F(SpchcomsysTest, PreparationClaimedOnceAcrossThreads)
{
    for (int round = 0; round < 20; round++)
    {
        SCOPED_TRACE(round);
        ASSERT_NE(make("Spchcomsyseval iProceedProcessing = 1\n"), nullptr);
        MessageCapture messages;
        std::thread a(TovixAlgCoreSysevalSpchcomsysPrepareJob, static_cast<void*>(ps), 0);
        std::thread b(TovixAlgCoreSysevalSpchcomsysPrepareJob, static_cast<void*>(ps), 0);
        a.join();
        b.join();
        EXPECT_EQ(messages.count("Preparation for SNR test (0) starts."), 1) << messages.dump();
        EXPECT_EQ(state(), TOVIX_SPCHCOMSYS_PREPARATION);
        EXPECT_EQ(ambsimState(), 3);
        EXPECT_EQ(TovixAlgCoreSysevalSpchcomsysFree(ps), 0);
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psAmbsim), 0);
        psAmbsim = nullptr;
    }
}

}  // namespace
