// The examination page: head, overview and task sections written into a
// report page as the Parkinson top does, read back with Python's
// html.parser (headings once per group, rows per section with and without
// medical inputs, the players' sources, every text escaped), and a page
// that cannot be opened reported.

#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkreport.h"
#include "core/runtime/message.h"
#include "core/runtime/report_html.h"
#include "parkchain_fixture.h"

#include <QDir>

#include <cstdio>
#include <cstring>
#include <string>

namespace core_medsigpro_logo_parkreport_test {

namespace
{

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class ParkReport : public ParkChainFixture
{
};

// The bound is TOVIX_TEXT_SIZE whatever array is passed, so pc must point to at least that many
// bytes. Longer text is cut and still terminated.
void set(char* pc, const char* text)
{
    std::snprintf(pc, TOVIX_TEXT_SIZE, "%s", text);
}

TEST_F(ParkReport, PageSectionsAreEscapedAndReadByAnHtmlParser)
{
    // The plan: group 0 with two tests (one under silence and scenario 0,
    // one under no scenario), group 1 with one test.
    write("ambsim.ini", "AmbsimiNumScenarios = 1\r\n");
    write("parksigpro_manager.ini",
          "iNumGroups = 2\r\niNumNoiseScenarios = 1\r\niNumTestsGroup0 = 2\r\niNumTestsGroup1 = 1\r\n"
          "Group0 Test0 Name = \"Sustained /a:/\"\r\nGroup0 Test1 Name = \"Nordwind\"\r\n"
          "Group0 Test0 NoiseScenarioSilence NoiseScenEnabled = true\r\n"
          "Group0 Test0 NoiseScenario0 NoiseScenEnabled = true\r\n"
          "Group1 Test0 Name = \"Free\"\r\nGroup1 Test0 NoiseScenarioSilence NoiseScenEnabled = true\r\n");
    // Each pass builds and frees its own manager and page, so no heading state carries over into
    // the second.
    for (int medical : {0, 1})
    {
        SCOPED_TRACE("medical inputs " + std::to_string(medical));
        tTovixAlgCoreLogoParkMan* ps = TovixAlgCoreLogoParkManInit(root, profiler, 64, 44100.0f, 0, nullptr);
        ASSERT_NE(ps, nullptr);
        set(ps->psGroupInfo[0].pcName, "Vowels <b>&\"");
        set(ps->psGroupInfo[1].pcName, "Training");
        set(ps->psNoiseScenarioInfo[1].pcName, "Café");
        set(ps->pcPatientName, "<b>&\"");
        set(ps->pcPatientAge, "71");
        // A folder per pass keeps the second page's table counts free of the first's rows. The
        // closing slash is needed because the page name is appended directly.
        const std::string eval = folder + "eval" + std::to_string(medical) + "/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(eval)));
        set(ps->pcEvalDir, eval.c_str());

        // With this plan both sizes come to 3: two groups plus one, and the first group's two
        // tests plus one. The base name must match the page path built below.
        tTovixAlgCoreHtmlout* html = TovixAlgCoreHtmloutInit(root, ps->pcEvalDir, ps->iNumGroups + 1,
                                                             ps->psGroupInfo[0].iNumTests + 1,
                                                             "parkinson_analysis_main",
                                                             "Objective Evaluation of Parkinson Speech");
        ASSERT_NE(html, nullptr);
        TovixAlgCoreHtmloutWriteStyleSheet(html);
        ASSERT_EQ(TovixAlgCoreHtmloutWriteHeader(html, TOVIX_HTMLOUT_MAIN_PAGE, "./styles/"), 0);
        TovixAlgCoreHtmloutWriteSidebar(html, TOVIX_HTMLOUT_MAIN_PAGE);
        const std::string page = eval + "parkinson_analysis_main.html";
        // Append mode, because the header and sidebar are already in the page and must stay ahead
        // of the patient section.
        FILE* f = std::fopen(page.c_str(), "ab");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(TovixAlgCoreLogoParkWritePatientSection(f, ps), 0);
        // Closing flushes the patient section before the task sections, which open the page by its
        // path, add their text behind it.
        std::fclose(f);
        // Three tasks: two of the first group, one of the second.
        struct Task
        {
            const char* group;
            const char* test;
            const char* scenario;
        };
        // The first two tasks share a group and the third changes it, so both a suppressed and a
        // new heading occur.
        for (const Task& t : {Task{"Vowels <b>&\"", "Sustained /a:/", "Silence"},
                              Task{"Vowels <b>&\"", "Sustained /a:/", "Café"}, Task{"Training", "Free", "Silence"}})
        {
            set(ps->pcGroupName, t.group);
            set(ps->pcTestName, t.test);
            set(ps->pcNoiseScenarioName, t.scenario);
            // The report texts are built from the three names just set, so this has to run for
            // each task before its section is written.
            TovixAlgCoreLogoParkFillReportTexts(ps);
            EXPECT_EQ(TovixAlgCoreLogoParkWriteTaskSection(page.c_str(), ps, medical), 0);
        }
        TovixAlgCoreHtmloutWriteFooter(html, TOVIX_HTMLOUT_MAIN_PAGE);
        TovixAlgCoreHtmloutFree(html);

        const std::string seen = python("parkreport_check.py", page);
        // Matches whole lines only: "TABLE 4" would not be satisfied by "TABLE 40".
        auto has = [&](const std::string& line) { return seen.find("\n" + line + "\n") != std::string::npos; };
        EXPECT_TRUE(has("TD <b>&\"")) << seen;  // the text itself, not markup
        EXPECT_NE(seen.find("\nTAGS \n"), std::string::npos) << seen;
        EXPECT_TRUE(has("H2 Patient Information")) << seen;
        EXPECT_TRUE(has("H2 Overview of recorded Tests")) << seen;
        // Headings once per group, in task order.
        const size_t first = seen.find("H2 Vowels <b>&\"");
        EXPECT_NE(first, std::string::npos) << seen;
        // If the heading is missing, first + 1 wraps to 0 and this search simply covers the whole
        // output again.
        EXPECT_EQ(seen.find("H2 Vowels <b>&\"", first + 1), std::string::npos) << seen;
        EXPECT_TRUE(has("H2 Training")) << seen;
        EXPECT_TRUE(has("BOLD Vowels <b>&\"")) << seen;
        EXPECT_TRUE(has("BOLD Vowels <b>&\" - Sustained /a:/ (Café)")) << seen;
        // Overview: 4 patient rows; groups 1 + 2 x 2 scenarios + 1 + 2 x 1.
        EXPECT_TRUE(has("TABLE 4")) << seen;
        // Scenarios a test does not enable still take a row: the plan enables only four, yet the
        // total counts two for each of the three tests.
        EXPECT_TRUE(has("TABLE 8")) << seen;
        // Only the start of the line is matched, which is enough here as the other tables have 4
        // and 8 rows.
        const std::string rows = "TABLE " + std::to_string(medical ? 3 : 2);
        size_t count = 0;
        for (size_t at = seen.find(rows); at != std::string::npos; at = seen.find(rows, at + 1))
            count++;
        EXPECT_EQ(count, 3u) << seen;
        // Folder names are lower case, with each run of other characters turned into one
        // underscore: in the group name, space and "<" give one, and ">", "&" and the quote give
        // the next. The é becomes one as well.
        EXPECT_TRUE(has("AUDIO vowels_b_/sustained_a_/caf_/internal_ppfAuxMicIn_0_ch_0.wav")) << seen;
        EXPECT_TRUE(has("AUDIO vowels_b_/sustained_a_/silence/internal_ppfAuxMicIn_0_ch_0_normalized.wav")) << seen;
        EXPECT_TRUE(has("AUDIO training/free/silence/internal_ppfAuxMicIn_0_ch_0.wav")) << seen;
        EXPECT_TRUE(has("IMG training/free/silence/mic_time_plot.svg")) << seen;
        // Checked in both directions: the medical plot must appear in the second pass and be
        // absent from the first.
        EXPECT_EQ(seen.find("med_time_plot.svg") != std::string::npos, medical == 1) << seen;
        EXPECT_STREQ(ps->pcReportLastSection, "Training");
        EXPECT_EQ(TovixAlgCoreLogoParkManFree(ps), 0);
    }
}

TEST_F(ParkReport, PageThatCannotBeOpenedIsReported)
{
    tTovixAlgCoreLogoParkMan* ps = TovixAlgCoreLogoParkManInit(root, profiler, 64, 44100.0f, 0, nullptr);
    ASSERT_NE(ps, nullptr);
    set(ps->pcGroupName, "Analysis");
    TovixAlgCoreLogoParkFillReportTexts(ps);
    MessageCapture capture;
    // Nothing creates the "missing" folder, and opening a file does not create its parent, so the
    // open fails.
    const std::string page = folder + "missing/parkinson_analysis_main.html";
    EXPECT_EQ(TovixAlgCoreLogoParkWriteTaskSection(page.c_str(), ps, 0), -1);
    EXPECT_TRUE(capture.contains("Parkinson report: could not open " + page, TOVIX_MESSAGE_WARNING))
        << capture.dump();
    // The group counts as the last section even though nothing reached the page.
    EXPECT_STREQ(ps->pcReportLastSection, "Analysis");
    EXPECT_EQ(TovixAlgCoreLogoParkManFree(ps), 0);
}

}  // namespace

}  // namespace core_medsigpro_logo_parkreport_test
