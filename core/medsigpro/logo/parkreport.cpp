/*
 * Builds two parts of an HTML page as plain text fragments: the patient table with an overview of
 * the planned recordings, and one table per finished task. The patient part goes to a stream the
 * caller has already opened, while the task part opens the page by name, appends and closes it
 * again. Before a task section is written, its texts must have been filled into the measurement
 * record, since the writer reads only those copies and not the current group or test names. The
 * record also remembers the last section heading from one task to the next. Write errors are
 * collected in a local flag and become a single return value at the end.
 */
#include "core/medsigpro/logo/parkreport.h"

#include "core/medsigpro/logo/parkman.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/report_html.h"

#include <cstdarg>
#include <cstring>

// Both names are appended to a task folder as "folder/name" in the audio links, so a player finds
// its file only if it is stored under exactly this name.
const char kTovixParkReportRecording[] = "internal_ppfAuxMicIn_0_ch_0.wav";
const char kTovixParkReportRecordingNormalized[] = "internal_ppfAuxMicIn_0_ch_0_normalized.wav";

namespace
{

// Escaped texts grow up to six times (character references).
enum { kEscaped = 6 * TOVIX_TEXT_SIZE + 1 };

// The escaped copy lives inside the object, so a temporary passed to put stays valid until that
// call has returned. A pointer from c_str() must not outlive its object, which is why a folder
// used in several calls is kept in a named variable.
struct Escaped
{
    explicit Escaped(const char* pcText) { TovixAlgCoreHtmlEscape(pcText, ac, kEscaped); }
    const char* c_str() const { return ac; }
    char ac[kEscaped];
};

// <group>/<test>/<scenario> in file-name form.
void taskFolder(char* pcOut, int iSize, const char* pcGroup, const char* pcTest, const char* pcScenario)
{
    // With each part limited to 255 bytes, the longest result is 3 * 255 + 2 = 767 bytes plus the
    // terminator.
    char acGroup[2 * TOVIX_TEXT_SIZE], acTest[2 * TOVIX_TEXT_SIZE], acScenario[2 * TOVIX_TEXT_SIZE];
    TovixAlgCoreMakeFileName(pcGroup, acGroup);
    TovixAlgCoreMakeFileName(pcTest, acTest);
    TovixAlgCoreMakeFileName(pcScenario, acScenario);
    // A folder longer than the buffer is cut (the texts it is built from hold
    // at most 255 bytes each, their file-name forms no more).
    if (std::snprintf(pcOut, size_t(iSize), "%.255s/%.255s/%.255s", acGroup, acTest, acScenario) >= iSize)
        pcOut[iSize - 1] = '\0';
}

// Appends formatted text; a failed write sets *piFailed.
__attribute__((format(printf, 3, 4))) void put(FILE* f, int* piFailed, const char* pcFormat, ...)
{
    // The flag is set but never cleared, so a whole run of calls can share one flag and be checked
    // once at the end. Later calls still write after a failure.
    va_list args;
    va_start(args, pcFormat);
    if (std::vfprintf(f, pcFormat, args) < 0)
        *piFailed = 1;
    va_end(args);
}

// The destination must hold TOVIX_TEXT_SIZE bytes, as no size is passed in. Destination comes
// first here, but second in the runtime function it calls.
void copyText(char* pcOut, const char* pcIn)
{
    TovixAlgCoreStringCopy(pcIn, pcOut, TOVIX_TEXT_SIZE);
}

}  // namespace

int TovixAlgCoreLogoParkWritePatientSection(FILE* f, const tTovixAlgCoreLogoParkMan* ps)
{
    // The order must match kLabels in the function called below, which pairs labels and values by
    // index alone; the status ends up under "Severity of disease".
    const char* const kValues[4] = {ps->pcPatientName, ps->pcPatientAge, ps->pcPatientGender, ps->pcPatientStatus};
    return TovixAlgCoreLogoParkWritePatientTexts(f, kValues, ps);
}

int TovixAlgCoreLogoParkWritePatientTexts(FILE* f, const char* const apcPatient[4], const tTovixAlgCoreLogoParkMan* ps)
{
    int iFailed = 0;
    put(f, &iFailed, "<H2>Patient Information</H2>\r\n<table class=\"result_overview\">\r\n");
    const char* const kLabels[4] = {"Name", "Age", "Gender", "Severity of disease"};
    for (int i = 0; i < 4; i++)
        put(f, &iFailed, "<tr><td>%s</td><td>%s</td></tr>\r\n", kLabels[i], Escaped(apcPatient[i]).c_str());
    put(f, &iFailed, "</table>\r\n");
    put(f, &iFailed, "<H2>Overview of recorded Tests</H2>\r\n<table class=\"result_overview\" width=\"768\">\r\n");
    for (int j = 0; j < ps->iNumGroups; j++)
    {
        const tTovixAlgCoreLogoParkManGroupInfo& g = ps->psGroupInfo[j];
        put(f, &iFailed, "<tr><td colspan=\"2\"><b>%s</b></td></tr>\r\n", Escaped(g.pcName).c_str());
        for (int k = 0; k < g.iNumTests; k++)
        {
            const tTovixAlgCoreLogoParkManTestInfo& t = g.psTestInfo[k];
            for (int l = 0; l < ps->iNumNoiseScenarios; l++)
            {
                // A scenario not planned for this test gets no rows. The flags share their index
                // with psNoiseScenarioInfo, and the group heading is written even if no test below
                // it has a planned scenario.
                if (!t.pbScenarioInfo[l])
                    continue;
                const char* pcScenario = ps->psNoiseScenarioInfo[l].pcName;
                char acFolder[4 * TOVIX_TEXT_SIZE];
                taskFolder(acFolder, sizeof(acFolder), g.pcName, t.pcName, pcScenario);
                const Escaped folder(acFolder);
                // The name cell spans two table rows. The next call closes the first row and the
                // one after it writes the second, so the three calls must stay together and in
                // this order.
                put(f, &iFailed, "<tr><td rowspan=\"2\">&nbsp &nbsp &nbsp%s - %s</td>", Escaped(t.pcName).c_str(),
                    Escaped(pcScenario).c_str());
                put(f, &iFailed, "<td align=\"right\">original recording:&nbsp &nbsp<audio controls><source src=\"%s/%s\" "
                    "type=\"audio\\wav\"></audio></td></tr>\r\n",
                    folder.c_str(), kTovixParkReportRecording);
                put(f, &iFailed, "<tr><td align=\"right\">normalized recording:&nbsp &nbsp<audio controls><source src=\"%s/%s\" "
                    "type=\"audio\\wav\"></audio></td></tr>\r\n",
                    folder.c_str(), kTovixParkReportRecordingNormalized);
            }
        }
    }
    put(f, &iFailed, "</table>\r\n");
    return iFailed ? -1 : 0;
}

void TovixAlgCoreLogoParkFillReportTexts(tTovixAlgCoreLogoParkMan* ps)
{
    // The group name serves both as section heading and as label in front of the test; they are
    // separate fields because the heading is also compared with that of the previous task.
    copyText(ps->pcReportSection, ps->pcGroupName);
    copyText(ps->pcReportGroupLabel, ps->pcGroupName);
    char acLabel[3 * TOVIX_TEXT_SIZE];
    // A test "Vowel" in scenario "Quiet" gives the label "Vowel (Quiet)".
    std::snprintf(acLabel, sizeof(acLabel), "%s (%s)", ps->pcTestName, ps->pcNoiseScenarioName);
    copyText(ps->pcReportTestLabel, acLabel);
    char acFolder[4 * TOVIX_TEXT_SIZE];
    // The overview builds its links with the same function, so both parts of the page point to the
    // same folder for a task.
    taskFolder(acFolder, sizeof(acFolder), ps->pcGroupName, ps->pcTestName, ps->pcNoiseScenarioName);
    copyText(ps->pcReportTaskFolder, acFolder);
    copyText(ps->pcReportRecordingFile, kTovixParkReportRecording);
    copyText(ps->pcReportBackPage, "mic_spectrum.html");
}

int TovixAlgCoreLogoParkWriteTaskSection(const char* pcReportFileName, tTovixAlgCoreLogoParkMan* ps, int iNumMedIn)
{
    // Append mode keeps the sections already on the page, and binary mode keeps a platform's text
    // mode from changing the CR LF written here.
    FILE* f = std::fopen(pcReportFileName, "ab");
    int iFailed = 0;
    if (f == nullptr)
    {
        char ac[TOVIX_MESSAGE_POST_TEXT_SIZE];
        std::snprintf(ac, sizeof(ac), "Parkinson report: could not open %s.", pcReportFileName);
        TovixAlgCoreMessagePost(ac, TOVIX_MESSAGE_WARNING);
        iFailed = 1;
    }
    else
    {
        // The heading appears only when the section changes: three tasks in a row from one group
        // share one heading, while coming back to a group after another one prints it again.
        if (std::strcmp(ps->pcReportSection, ps->pcReportLastSection) != 0)
            put(f, &iFailed, "<H2>%s</H2>\r\n", Escaped(ps->pcReportSection).c_str());
        const Escaped folder(ps->pcReportTaskFolder);
        put(f, &iFailed, "<p><table width=\"720\">\r\n");
        put(f, &iFailed, "<tr><td><b>%s - %s</b>&nbsp<audio controls><source src=\"%s/%s\" type=\"audio\\wav\"></audio></td>"
            "</tr>\r\n",
            Escaped(ps->pcReportGroupLabel).c_str(), Escaped(ps->pcReportTestLabel).c_str(), folder.c_str(),
            Escaped(ps->pcReportRecordingFile).c_str());
        put(f, &iFailed, "<tr><td><div class=\"FlipPic_container\"><div class=\"FlipPic_card shadow\">"
            "<div class=\"front center\"><img src=\"%s/mic_time_plot.svg\" alt=\"Time domain microphone signal\" "
            "width=\"700\" height=\"400\"></div>"
            "<div class=\"back center\"><iframe src=\"%s/%s\" width=\"700\" height=\"400\" frameborder=\"0\">"
            "</iframe></div></div></div></td></tr>\r\n",
            folder.c_str(), folder.c_str(), Escaped(ps->pcReportBackPage).c_str());
        // One row is added however many medical inputs there are, and the back of its card stays
        // empty.
        if (iNumMedIn >= 1)
            put(f, &iFailed, "<tr><td><div class=\"FlipPic_container\"><div class=\"FlipPic_card shadow\">"
                "<div class=\"front center\"><img src=\"%s/med_time_plot.svg\" "
                "alt=\"Time domain medical input signal\" width=\"700\" height=\"400\"></div>"
                "<div class=\"back center\"></div></div></div></td></tr>\r\n",
                folder.c_str());
        put(f, &iFailed, "</table></p>\r\n");
        // Closing flushes buffered output, so a full disk may show up only here. The file is
        // closed even if an earlier write failed.
        if (std::fclose(f) != 0)
            iFailed = 1;
        if (iFailed)
        {
            char ac[TOVIX_MESSAGE_POST_TEXT_SIZE];
            std::snprintf(ac, sizeof(ac), "Parkinson report: could not write %s completely.", pcReportFileName);
            TovixAlgCoreMessagePost(ac, TOVIX_MESSAGE_WARNING);
        }
    }
    copyText(ps->pcReportLastSection, ps->pcReportSection);
    return iFailed ? -1 : 0;
}
