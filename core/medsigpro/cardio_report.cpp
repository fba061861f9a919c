/*
 * Turns the first input channel into an HTML report that runs to the end of the week, with a
 * time-signal figure per minute and RR figures every ten minutes. Process collects samples until a
 * clock minute is full; minuteStep then plans the names, copies the data to draw and starts a
 * writer job, which makes folders, figures and pages. Both sides share the name tables and plot
 * arrays, which the processing side changes only while no job runs, so a busy writer costs a
 * skipped minute, not a wait. New patient data take effect when a report starts.
 */
#include "core/medsigpro/cardio_report.h"

#include <atomic>
#include <new>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/medsigpro/cardio_ini.h"
#include "core/report/report_plot.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCardioReport tReport;

// Size in bytes of a report text, terminator included. Texts are copied between the report, the
// request and the minute record as whole blocks of this size, so each of those fields must be that
// long.
const int kText = TOVIX_CARDIO_REPORT_TEXT;

// The patient record a report starts with when the configuration names
// none is plainly a test record, not a person: name "Test patient", gender
// and health condition empty (set in init).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tReport, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tReport, bHtmlOutputActive, "bHtmlOutputActive").byDefault(1),
    TOVIX_PARAM(tReport, pcName, "pcName"),
    TOVIX_PARAM(tReport, pcGender, "pcGender"),
    TOVIX_PARAM(tReport, pcHealthCondition, "pcHealthCondition"),
    TOVIX_PARAM(tReport, iAge, "iAge").byDefault(46).unit("years"),
    TOVIX_PARAM(tReport, iHeight, "iHeight").byDefault(186).unit("cm"),
    TOVIX_PARAM(tReport, fWeight, "fWeight").byDefault(91.0).unit("kg"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Cardio report settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are read from the struct at allocation, so init has to set the RR counts, the figure
// length and the number of drawn samples first. Without a histogram the RR arrays still get one
// element each. The sample buffer holds a minute plus one frame, because a frame may run past the
// end of the minute.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tReport, pfHelperVector, TovixAlgCoreAtLeastOne(ps->iNumRrIntervals)),
    TOVIX_MODULE_ARRAY(tReport, pfXAxisVector, TovixAlgCoreAtLeastOne(ps->iNumRrIntervals)),
    TOVIX_MODULE_ARRAY(tReport, pfYAxisVector, TovixAlgCoreAtLeastOne(ps->iNumRrIntervals)),
    TOVIX_MODULE_ARRAY(tReport, pdXAxisVector, TovixAlgCoreAtLeastOne(ps->iNumRrIntervals)),
    TOVIX_MODULE_ARRAY(tReport, pdYAxisVector, TovixAlgCoreAtLeastOne(ps->iNumRrIntervals)),
    TOVIX_MODULE_ARRAY(tReport, pfRrDensityXAxisVector, TovixAlgCoreAtLeastOne(ps->iNumRrDensityBins)),
    TOVIX_MODULE_ARRAY(tReport, pfRrDensityYAxisVector, TovixAlgCoreAtLeastOne(ps->iNumRrDensityBins)),
    TOVIX_MODULE_ARRAY(tReport, pdRrDensityXAxisVector, TovixAlgCoreAtLeastOne(ps->iNumRrDensityBins)),
    TOVIX_MODULE_ARRAY(tReport, pdRrDensityYAxisVector, TovixAlgCoreAtLeastOne(ps->iNumRrDensityBins)),
    TOVIX_MODULE_ARRAY(tReport, pfTimeSignalBuffer, ps->iTimeSignalBufferLength),
    TOVIX_MODULE_ARRAY(tReport, pfTimeSignalXAxis, ps->iTimeSignalBufferLength),
    TOVIX_MODULE_ARRAY(tReport, pdTimeSignalBuffer, ps->iNumDrawnSamples),
    TOVIX_MODULE_ARRAY(tReport, pdTimeSignalXAxis, ps->iNumDrawnSamples),
    TOVIX_MODULE_ARRAY(tReport, pppcTimeSignalPageFileNames, TOVIX_CARDIO_REPORT_BLOCKS, TOVIX_CARDIO_REPORT_HOURS,
                       kText),
    TOVIX_MODULE_ARRAY(tReport, ppppcTimeSignalFileNames, TOVIX_CARDIO_REPORT_BLOCKS, TOVIX_CARDIO_REPORT_HOURS,
                       TOVIX_CARDIO_REPORT_MINUTES, kText),
    TOVIX_MODULE_ARRAY(tReport, ppppcTimeSignalFigureTitles, TOVIX_CARDIO_REPORT_BLOCKS, TOVIX_CARDIO_REPORT_HOURS,
                       TOVIX_CARDIO_REPORT_MINUTES, kText),
    TOVIX_MODULE_ARRAY(tReport, pppcRrStatisticsPageFileNames, TOVIX_CARDIO_REPORT_BLOCKS, TOVIX_CARDIO_REPORT_HOURS,
                       kText),
    TOVIX_MODULE_ARRAY(tReport, ppppcRrStatisticsGroupTitles, TOVIX_CARDIO_REPORT_BLOCKS, TOVIX_CARDIO_REPORT_HOURS,
                       TOVIX_CARDIO_REPORT_RR_GROUPS, kText),
    TOVIX_MODULE_ARRAY(tReport, ppppcRrPoincareFigureFileNames, TOVIX_CARDIO_REPORT_BLOCKS,
                       TOVIX_CARDIO_REPORT_HOURS, TOVIX_CARDIO_REPORT_RR_GROUPS, kText),
    TOVIX_MODULE_ARRAY(tReport, ppppcRrDensityFigureFileNames, TOVIX_CARDIO_REPORT_BLOCKS, TOVIX_CARDIO_REPORT_HOURS,
                       TOVIX_CARDIO_REPORT_RR_GROUPS, kText),
    TOVIX_MODULE_ARRAY(tReport, ppppcRrTachogramFigureFileNames, TOVIX_CARDIO_REPORT_BLOCKS,
                       TOVIX_CARDIO_REPORT_HOURS, TOVIX_CARDIO_REPORT_RR_GROUPS, kText),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tReport, "Rep", "Report", TOVIX_MODULE_PROFILER_ALWAYS, kArrays, TOVIX_MODULE_COUNT(kArrays),
                      kTables, TOVIX_MODULE_COUNT(kTables));

typedef tTovixAlgCoreCardioReportRequest tRequest;
const tTovixAlgCoreRecordType kRequestType = {"psCardioReportRequest", static_cast<int>(sizeof(tRequest)), nullptr, 0};

// Has the form of the callback that the request swap and the module's destroy call take. The
// record goes back to the memory management of the report it was allocated from, so that must
// still exist.
void freeRequest(tReport* ps, tRequest* psRequest)
{
    TovixAlgCoreRecordFree(&kRequestType, psRequest, ps->psMemManagement);
}

}  // namespace

// Copies at most kText - 1 bytes and ends the text without splitting a UTF-8 character. If the
// limit falls between the bytes C3 A9 of one letter, n points at A9, which has the continuation
// pattern 10xxxxxx; n steps back to C3 and both bytes are dropped. The destination must hold kText
// bytes.
void TovixAlgCoreCardioReportCopyText(const char* pcSource, char* pcDestination)
{
    size_t n = std::strlen(pcSource);
    if (n > static_cast<size_t>(kText - 1))
    {
        n = static_cast<size_t>(kText - 1);
        while (n > 0 && (static_cast<unsigned char>(pcSource[n]) & 0xC0u) == 0x80u)
            --n;  // pcSource[n] continues a character: cut before its first byte
    }
    std::memcpy(pcDestination, pcSource, n);
    pcDestination[n] = '\0';
}

namespace
{

// Report start: the newest request of the tab, if one came.
void takeRequest(tReport* ps)
{
    tRequest* psPrevious = nullptr;
    const tRequest* psRequest = TovixAlgCoreFrameSwapAcquire(&ps->sRequestSwap, &psPrevious);
    // Without a newly arrived request the patient data in use stay as they are, be they from the
    // configuration or from an earlier request.
    if (psPrevious == nullptr || psRequest == nullptr)
        return;
    std::memcpy(ps->pcName, psRequest->pcName, kText);
    std::memcpy(ps->pcGender, psRequest->pcGender, kText);
    std::memcpy(ps->pcHealthCondition, psRequest->pcHealthCondition, kText);
    ps->iAge = psRequest->iAge;
    ps->iHeight = psRequest->iHeight;
    ps->fWeight = psRequest->fWeight;
    ps->bRealTimeProcessing = psRequest->bRealTimeProcessing;
    // A replayed recording brings its own start time. In real-time mode the request's time is
    // ignored and startReport reads the clock.
    if (!ps->bRealTimeProcessing)
        ps->tCurrentTime = psRequest->tRecordingTime;
    TovixAlgCoreFrameSwapRetire(&ps->sRequestSwap, psPrevious);
}

int64_t systemClock()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Source of the report time in seconds since the epoch. It is a plain variable, so it has to be
// set while no report is being initialized or processed.
TovixAlgCoreCardioReportClock g_pfClock = systemClock;

// The entries are matched to the members of the struct by position, so their order must follow its
// declaration.
const tTovixAlgCoreCardioReportPlotter kPlotWrappers = {
    TovixAlgCorePlotOpen,         TovixAlgCorePlotEnd,           TovixAlgCorePlotEnvironment,
    TovixAlgCorePlotBox,          TovixAlgCorePlotLine,          TovixAlgCorePlotPoints,
    TovixAlgCorePlotLabels,       TovixAlgCorePlotSetCharSize,   TovixAlgCorePlotSetColorMap,
    TovixAlgCorePlotSetColor,     TovixAlgCorePlotSetWidth,
};
// Read at init: a report without a job pool makes its own writer thread.
std::atomic<bool> g_bOwnWriter{true};

// Read by the writer job, set by a test before the job starts.
std::atomic<const tTovixAlgCoreCardioReportPlotter*> g_psPlotter{&kPlotWrappers};

const tTovixAlgCoreCardioReportPlotter& plotter()
{
    // The acquire load pairs with the release store in the setter: a job that sees a new table
    // pointer also sees the table's contents.
    return *g_psPlotter.load(std::memory_order_acquire);
}

// Bounded formatting on the processing thread: false (and a posted message,
// nothing cut silently) when the text does not fit.
bool compose(char* pcBuffer, int iSize, const char* pcFormat, ...) __attribute__((format(printf, 3, 4)));
bool compose(char* pcBuffer, int iSize, const char* pcFormat, ...)
{
    va_list args;
    va_start(args, pcFormat);
    const int n = std::vsnprintf(pcBuffer, static_cast<size_t>(iSize), pcFormat, args);
    va_end(args);
    // vsnprintf returns the length of the whole text without its terminator. In a buffer of 8
    // bytes a text of 7 characters fits, while one of 8 returns 8 and is refused. The buffer is
    // then emptied, so a caller that ignores the result works with "" and not with a cut name.
    if (n >= 0 && n < iSize)
        return true;
    TovixAlgCoreMessagePost("Cardio report: a name or path is too long and was refused.", TOVIX_MESSAGE_ERROR);
    pcBuffer[0] = '\0';
    return false;
}

void stampTime(const tReport* ps, int64_t t, const char* pcFormat, char* pcBuffer)
{
    const time_t tt = static_cast<time_t>(t);
    struct tm sTime;
    // Needs a buffer of kText bytes. strftime leaves the buffer undefined when the text does not
    // fit, so that case and a failed time conversion both give an empty text.
    if (localtime_r(&tt, &sTime) == nullptr || std::strftime(pcBuffer, kText, pcFormat, &sTime) == 0)
        pcBuffer[0] = '\0';
    (void)ps;
}

void renewLocalTime(tReport* ps)
{
    const time_t tt = static_cast<time_t>(ps->tCurrentTime);
    // After a failed conversion all fields are 0, which the index arithmetic in startReport reads
    // as Sunday, 0:00.
    if (localtime_r(&tt, &ps->sLocalTime) == nullptr)
        std::memset(&ps->sLocalTime, 0, sizeof(ps->sLocalTime));
}

// The file-name form of a text, with a trailing "/" (false when too long).
bool folderName(const char* pcText, char* pcFolder)
{
    // The file-name form may be longer than the text itself, hence the larger buffer; compose then
    // refuses a form that does not fit into kText bytes together with its slash.
    char pcForm[2 * kText + 1];
    TovixAlgCoreMakeFileName(pcText, pcForm);
    return compose(pcFolder, kText, "%s/", pcForm);
}

// Intervals the RR ring holds.
int storedIntervals(const tReport* ps)
{
    return ps->psRrHistogram != nullptr ? ps->psRrHistogram->piNumValues[0] : 0;
}

// Sets every position counter from the local time and clears the name tables. The writer reads
// those tables, so the caller has to make sure that it is idle. The request is taken first because
// it decides between the clock and the recording time.
void startReport(tReport* ps)
{
    takeRequest(ps);
    if (ps->bRealTimeProcessing)
        ps->tCurrentTime = g_pfClock();
    renewLocalTime(ps);
    stampTime(ps, ps->tCurrentTime, "%F_%H-%M-%S", ps->pcReportTimeStamp);
    ps->iNumReportsStarted++;
    // Stays set until a minute is really handed over. If the writer is busy at the first minute,
    // the next one handed over creates the report folder.
    ps->bReportPending = 1;
    // Names of an earlier report must not be linked from this one.
    for (int b = 0; b < ps->iNumBlocks; ++b)
        for (int h = 0; h < ps->iNumHoursPerBlock; ++h)
        {
            ps->pppcRrStatisticsPageFileNames[b][h][0] = '\0';
            for (int m = 0; m < ps->iNumFiguresPerHour; ++m)
                ps->ppppcTimeSignalFileNames[b][h][m][0] = '\0';
            for (int g = 0; g < ps->iNumRrGroupsPerHour; ++g)
                ps->ppppcRrStatisticsGroupTitles[b][h][g][0] = '\0';
        }
    const struct tm& t = ps->sLocalTime;
    // Blocks count four-hour spans from Sunday 0:00, hours count within the block. Wednesday 14:25
    // gives block 3 x 6 + 14 / 4 = 21, hour 14 % 4 = 2, minute 25 and RR group 25 x 6 / 60 = 2.
    ps->iCurBlock = ps->iStartBlock = t.tm_wday * ps->iNumBlocksPerDay + t.tm_hour / ps->iNumHoursPerBlock;
    ps->iCurHour = ps->iStartHour = ps->iCurRrHour = t.tm_hour % ps->iNumHoursPerBlock;
    ps->iCurMinute = ps->iStartMinute = t.tm_min;
    ps->iCurRrGroup = ps->iStartRrGroup = t.tm_min * ps->iNumRrGroupsPerHour / ps->iNumFiguresPerHour;
    // Counts the figures of the running ten-minute group, starting at 1. A start at minute 25
    // gives 6, so the count reaches 10 at minute 29 and the RR figures fall on the same minutes as
    // in a report begun on the full hour.
    ps->iFiguresSinceRrStatistics = t.tm_min % ps->iNumFiguresPerRrGroup + 1;
    // Slot of the RR page within its block: 0 is the block entry, 1 to 4 are the time-signal hours
    // and 5 to 8 the RR hours. 14:25 gives 4 + 1 + 2 = 7.
    ps->iCurRrPage = ps->iNumHoursPerBlock + 1 + t.tm_hour % ps->iNumHoursPerBlock;
    // The first figure covers its whole clock minute: the seconds already
    // gone are zeros.
    const int iSecond = t.tm_sec < 60 ? t.tm_sec : 59;
    // A start 30 s into the minute at 250 Hz puts 7500 zeros into the buffer, and the first figure
    // is complete after another 7500 samples. A leap second (60) was already taken as 59 above,
    // and the limit below covers rounding.
    int iFill = TovixAlgCoreMathRound(static_cast<T_FLOAT>(iSecond) * ps->fSampleRate);
    if (iFill > ps->iTimeSignalFigureLength)
        iFill = ps->iTimeSignalFigureLength;
    std::memset(ps->pfTimeSignalBuffer, 0, sizeof(T_FLOAT) * static_cast<size_t>(iFill));
    ps->iTimeSignalBufferFill = iFill;
    ps->fMinuteAbsMax = 0.0f;
    ps->fNextAbsMax = 0.0f;
    ps->bStartNewReport = 0;
}

// Block names of the hour of day: short form (folder) and long form (title).
void blockNames(int iHour, const char** ppcShort, const char** ppcLong)
{
    static const char* const kShort[] = {"0h-4h", "4h-8h", "8h-12h", "12h-16h", "16h-20h", "20h-0h"};
    static const char* const kLong[] = {"0 to 4 o'clock",   "4 to 8 o'clock",   "8 to 12 o'clock",
                                        "12 to 16 o'clock", "16 to 20 o'clock", "20 to 0 o'clock"};
    // The tables are written for six blocks of four hours, so a change of iNumBlocksPerDay needs
    // new names here. Hour 14 gives index 3, "12h-16h"; an hour outside 0 to 23 falls back to the
    // last entry.
    const int i = (iHour >= 0 && iHour < 24) ? iHour / 4 : 5;
    *ppcShort = kShort[i];
    *ppcLong = kLong[i];
}

// Names and titles of the minute that just completed (steps 1 to 5 of the
// minute); the RR statistics are planned only with a histogram.  The name
// tables are written only while the writer is idle (bTables), since the
// writer reads them.
void planMinute(tReport* ps, bool bTables)
{
    // In real time the clock is read again at each minute, while a replayed recording advances by
    // 60 s per figure. Either way the time is that of the end of the minute, so this must happen
    // for skipped minutes too.
    ps->tCurrentTime = ps->bRealTimeProcessing ? g_pfClock() : ps->tCurrentTime + ps->iTimeSignalFigureDuration;
    renewLocalTime(ps);
    stampTime(ps, ps->tCurrentTime, "%F_%H-%M", ps->pcMinuteTimeStamp);
    const int b = ps->iCurBlock, h = ps->iCurHour, m = ps->iCurMinute;
    const int iHourOfDay = ps->sLocalTime.tm_hour;
    // The flag is cleared only after a minute was handed over. If the writer was busy at the first
    // minute of a block, the names are made again in the next minute and none is lost.
    if (ps->bNewTimeBlock)
    {
        stampTime(ps, ps->tCurrentTime, "%A", ps->pcWeekday);
        const char* pcShort = nullptr;
        const char* pcLong = nullptr;
        blockNames(iHourOfDay, &pcShort, &pcLong);
        compose(ps->pcBlockTitle, kText, "%s: %s", ps->pcWeekday, pcLong);
        char pcText[kText];
        if (compose(pcText, kText, "%s_%s", ps->pcWeekday, pcShort))
            folderName(pcText, ps->pcBlockFolder);
    }
    if (ps->bNewTimeSignalPage)
    {
        compose(ps->pcTimeSignalPageName, kText, "time_signal_%.2dh", iHourOfDay);
        compose(ps->pcTimeSignalFolder, kText, "%s/", ps->pcTimeSignalPageName);
        if (bTables)
            compose(ps->pppcTimeSignalPageFileNames[b][h], kText, "%s%s%s", ps->pcBlockFolder,
                    ps->pcTimeSignalFolder, ps->pcTimeSignalPageName);
        compose(ps->pcTimeSignalPageTitle, kText, "Time signal: %.2d o'clock", iHourOfDay);
    }
    char pcFrom[kText], pcTo[kText];
    // The time is the end of the minute, so the label starts 60 s earlier: at 14:26 the figure is
    // titled "14:25 h to 14:26 h".
    stampTime(ps, ps->tCurrentTime - 60, "%R", pcFrom);
    stampTime(ps, ps->tCurrentTime, "%R", pcTo);
    std::memcpy(ps->pcClockTime, pcTo, sizeof(pcTo));
    // A skipped minute keeps the empty file name that startReport gave it, and writeHourPage
    // leaves out entries with an empty name.
    if (!bTables)
        return;
    compose(ps->ppppcTimeSignalFileNames[b][h][m], kText, "%s", ps->pcMinuteTimeStamp);
    compose(ps->ppppcTimeSignalFigureTitles[b][h][m], kText, "%s h to %s h", pcFrom, pcTo);

    // True for the tenth figure of a group, that is for minutes 9, 19 and so on up to 59. It lies
    // behind the return above, so a group whose last minute is skipped gets no RR figures and
    // keeps its empty title.
    if (ps->iFiguresSinceRrStatistics >= ps->iNumFiguresPerRrGroup && ps->psRrHistogram != nullptr)
    {
        ps->bRrStatisticsDone = 1;
        const int r = ps->iCurRrHour, g = ps->iCurRrGroup;
        if (ps->bNewRrStatisticsPage)
        {
            compose(ps->pcRrStatisticsPageName, kText, "rr_statistics_%.2dh", iHourOfDay);
            compose(ps->pcRrStatisticsFolder, kText, "%s/", ps->pcRrStatisticsPageName);
            compose(ps->pppcRrStatisticsPageFileNames[b][r], kText, "%s%s%s", ps->pcBlockFolder,
                    ps->pcRrStatisticsFolder, ps->pcRrStatisticsPageName);
            compose(ps->pcRrStatisticsPageTitle, kText, "RR statistics: %.2d o'clock", iHourOfDay);
        }
        compose(ps->ppppcRrPoincareFigureFileNames[b][r][g], kText, "rr_poincare_%s", ps->pcMinuteTimeStamp);
        compose(ps->ppppcRrDensityFigureFileNames[b][r][g], kText, "rr_density_%s", ps->pcMinuteTimeStamp);
        compose(ps->ppppcRrTachogramFigureFileNames[b][r][g], kText, "rr_tachogram_%s", ps->pcMinuteTimeStamp);
        // This title also serves as the mark that the group was drawn: writeHourPage passes over
        // groups whose title is empty.
        compose(ps->ppppcRrStatisticsGroupTitles[b][r][g], kText, "RR-statistics of last %d pulses at %s h",
                storedIntervals(ps), pcTo);
    }
}

// The flags the pages of this minute consumed (the page-writing rules).
void clearPageFlags(tReport* ps)
{
    // Called after the hand-over, when the flags are already copied into sMinute. The RR page flag
    // survives until RR statistics were planned, since up to nine minutes of an hour pass before
    // its RR page has content.
    if (ps->bNewTimeBlock || ps->bNewTimeSignalPage || ps->bNewRrStatisticsPage)
    {
        if (ps->bRrStatisticsDone)
        {
            ps->bNewRrStatisticsPage = 0;
            ps->bRrStatisticsDone = 0;
        }
        ps->bNewTimeBlock = 0;
        ps->bNewTimeSignalPage = 0;
    }
    else
        ps->bRrStatisticsDone = 0;
}

// Moves all counters on by one minute, for skipped minutes as well, so the indices keep following
// the time. The RR counters run beside the hour counter: at minute 59 the sixth group ends and
// both go to the next hour together.
void advance(tReport* ps)
{
    ps->iCurMinute++;
    ps->iFiguresSinceRrStatistics++;
    if (ps->iCurMinute >= ps->iNumFiguresPerHour)
    {
        ps->iCurHour++;
        ps->iCurMinute = 0;
        ps->bNewTimeSignalPage = 1;
    }
    // The count was raised above, so 11 means that the tenth figure has just been dealt with; the
    // next figure is number 1 of a new group.
    if (ps->iFiguresSinceRrStatistics > ps->iNumFiguresPerRrGroup)
    {
        ps->iCurRrGroup++;
        ps->iFiguresSinceRrStatistics = 1;
        if (ps->iCurRrGroup >= ps->iNumRrGroupsPerHour)
        {
            ps->iCurRrHour++;
            ps->iCurRrPage++;
            ps->iCurRrGroup = 0;
            ps->bNewRrStatisticsPage = 1;
        }
    }
    // The RR hour is set back together with the hour because both index the same four places of a
    // block. The RR page returns to slot 5, the first one after the four time-signal pages.
    if (ps->iCurHour >= ps->iNumHoursPerBlock)
    {
        ps->iCurBlock++;
        ps->iCurHour = 0;
        ps->iCurRrHour = 0;
        ps->iCurRrPage = ps->iNumHoursPerBlock + 1;
        ps->bNewTimeBlock = 1;
    }
    // Block 41 ends on Saturday at midnight. The steps above have then already raised the block,
    // hour and RR page flags, so the new report starts with all its pages due.
    if (ps->iCurBlock >= ps->iNumBlocks)
    {
        ps->iCurBlock = 0;
        ps->bStartNewReport = 1;
    }
}

bool writerIdle(const tReport* ps)
{
    // Guards what both threads use. As long as it is false, the processing thread must leave the
    // name tables, sMinute and the plot arrays alone.
    return TovixAlgCoreJobmanIsDone(ps->sWriterJob);
}

// Smallest power of two a with fs / a < 400 (1 below 400 Hz).
int sampleStep(T_FLOAT fSampleRate)
{
    // At 1000 Hz the loop goes 1, 2, 4 and stops there, because 1000 / 4 = 250 is below 400.
    // Exactly 400 Hz gives 2. The upper limit on a bounds the loop.
    int a = 1;
    while (fSampleRate / static_cast<T_FLOAT>(a) >= 400.0f && a < (1 << 20))
        a *= 2;
    return a;
}

// RR data of the figures: the ring unrolled from its oldest entry (y), the
// tachogram times (x, newest beat at 0, scaled to seconds, minutes or
// hours), the density at the bin centres.  No RR figures before 2 beats.
void copyRr(tReport* ps, tTovixAlgCoreCardioReportMinute* psMinute)
{
    psMinute->iNumRr = 0;
    psMinute->iNumBins = 0;
    const tTovixAlgCoreCommonHistogram* psHist = ps->psRrHistogram;
    if (psHist == nullptr || psHist->piNumValues[0] < 2 || ps->iNumRrIntervals < 2)
        return;
    const int N = ps->iNumRrIntervals;
    // The write position of a ring is also the place of its oldest value, so reading N entries
    // from there gives time order with the newest beat last.
    const int iWrite = psHist->piPointBuffer[0];
    for (int k = 0; k < N; ++k)
        ps->pfYAxisVector[k] = psHist->ppfBuffer[0][(iWrite + k) % N];
    // Adds the durations up backwards from the newest beat. For 0.8, 0.9 and 1.0 s, oldest first,
    // the times become -1.9, -1.0 and 0: each beat lies before its successor by the successor's
    // duration.
    double dSum = 0.0;
    for (int k = N - 1; k >= 0; --k)
    {
        ps->pdXAxisVector[k] = -dSum;
        dSum += ps->pfYAxisVector[k];
    }
    const double x0 = ps->pdXAxisVector[0];
    double dScale = 1.0;
    const char* pcLabel = "Time in seconds";
    // The hour limit is tested first because a span of two hours also meets the minute limit. A
    // span of 600 s is shown as -10 minutes; exactly 300 s stays in seconds.
    if (x0 <= -7200.0)
    {
        dScale = 1.0 / 3600.0;
        pcLabel = "Time in hours";
    }
    else if (x0 < -300.0)
    {
        dScale = 1.0 / 60.0;
        pcLabel = "Time in minutes";
    }
    for (int k = 0; k < N; ++k)
    {
        ps->pdXAxisVector[k] *= dScale;
        ps->pdYAxisVector[k] = ps->pfYAxisVector[k];
    }
    TovixAlgCoreStringCopy(pcLabel, ps->pcTachogramXLabel, kText);
    TovixAlgCoreStringCopy(pcLabel, psMinute->pcTachogramXLabel, kText);
    // Leaves ten percent of free space to the left of the oldest beat. It is computed after the
    // scaling, so it has the unit of the axis label.
    ps->fTachogramXMin = static_cast<T_FLOAT>(1.1 * ps->pdXAxisVector[0]);
    psMinute->dTachogramXMin = 1.1 * ps->pdXAxisVector[0];

    const int Nb = ps->iNumRrDensityBins;
    // Counts are turned into shares of their total, using channel 0 and window 0 of the histogram.
    // With no counts at all the shares are 0 instead of a division by zero.
    double dCount = 0.0;
    for (int k = 0; k < Nb; ++k)
        dCount += psHist->ppfHist[0][0][k];
    for (int k = 0; k < Nb; ++k)
    {
        // Bin 1 is centred half a bin width above fBinMin, and bin 0 half a width below it.
        ps->pfRrDensityXAxisVector[k] = psHist->fBinMin + (static_cast<T_FLOAT>(k) - 0.5f) * psHist->fBinRes;
        ps->pfRrDensityYAxisVector[k] = dCount > 0.0 ? static_cast<T_FLOAT>(psHist->ppfHist[0][0][k] / dCount) : 0.0f;
        ps->pdRrDensityXAxisVector[k] = ps->pfRrDensityXAxisVector[k];
        ps->pdRrDensityYAxisVector[k] = ps->pfRrDensityYAxisVector[k];
    }
    // Set at the very end: until here iNumRr is 0, which is what tells the writer to draw no RR
    // figures.
    psMinute->iNumRr = N;
    psMinute->iNumBins = Nb;
    psMinute->dBinMin = psHist->fBinMin;
    psMinute->dBinMax = psHist->fBinMax;
}

void writerJob(void* pvReport, int iArgument);
void ownWriterJob(void* pvReport, int iArgument);

// Copies the minute for the writer and starts it (the writer is idle).
void handOver(tReport* ps, bool bStartReport, bool bCloseReport)
{
    // The single minute record is reused for each job. The caller must have seen the writer idle,
    // and the job may be submitted only after the last field is filled.
    tTovixAlgCoreCardioReportMinute* m = &ps->sMinute;
    m->bStartReport = bStartReport ? 1 : 0;
    m->bCloseReport = bCloseReport ? 1 : 0;
    m->bNewTimeBlock = ps->bNewTimeBlock;
    m->bNewTimeSignalPage = ps->bNewTimeSignalPage;
    m->bNewRrStatisticsPage = ps->bNewRrStatisticsPage;
    m->bRrStatisticsDone = ps->bRrStatisticsDone;
    m->iBlock = ps->iCurBlock;
    m->iHour = ps->iCurHour;
    m->iMinute = ps->iCurMinute;
    m->iRrHour = ps->iCurRrHour;
    m->iRrGroup = ps->iCurRrGroup;
    m->iRrPage = ps->iCurRrPage;
    m->iStartBlock = ps->iStartBlock;
    m->iStartHour = ps->iStartHour;
    m->iStartMinute = ps->iStartMinute;
    m->iStartRrGroup = ps->iStartRrGroup;
    // Only the samples the figure draws are handed over (every a-th); the
    // range comes from the running maximum of the whole minute.
    m->iNumSamples = ps->iNumDrawnSamples;
    m->iSampleStep = ps->iSampleStep;
    // At 1000 Hz and step 4 these are samples 0, 4, 8 and so on, 15000 values for a minute of
    // 60000. A peak between two drawn samples still counts for the axis range, since fMinuteAbsMax
    // looked at each sample.
    for (int i = 0; i < ps->iNumDrawnSamples; ++i)
        ps->pdTimeSignalBuffer[i] = ps->pfTimeSignalBuffer[i * ps->iSampleStep];
    m->dAbsMax = ps->fMinuteAbsMax;
    if (ps->bRrStatisticsDone)
        copyRr(ps, m);
    else
        m->iNumRr = 0;
    // The folder names and titles are copied because planMinute rewrites the originals in a later
    // minute even while the writer is still busy.
    std::memcpy(m->pcReportTimeStamp, ps->pcReportTimeStamp, kText);
    std::memcpy(m->pcBlockFolder, ps->pcBlockFolder, kText);
    std::memcpy(m->pcTimeSignalFolder, ps->pcTimeSignalFolder, kText);
    std::memcpy(m->pcRrStatisticsFolder, ps->pcRrStatisticsFolder, kText);
    std::memcpy(m->pcBlockTitle, ps->pcBlockTitle, kText);
    std::memcpy(m->pcTimeSignalPageTitle, ps->pcTimeSignalPageTitle, kText);
    std::memcpy(m->pcRrStatisticsPageTitle, ps->pcRrStatisticsPageTitle, kText);
    // Copied with the first minute only. The record keeps these fields for the following minutes,
    // and writeMainPage needs them again at each new block and at the close of the report.
    if (bStartReport)
    {
        std::memcpy(m->pcName, ps->pcName, kText);
        std::memcpy(m->pcGender, ps->pcGender, kText);
        std::memcpy(m->pcHealthCondition, ps->pcHealthCondition, kText);
        m->iAge = ps->iAge;
        m->iHeight = ps->iHeight;
        m->fWeight = ps->fWeight;
    }
    // The job handle is stored for writerIdle and for the wait before the report is freed. A
    // report with its own writer thread uses that one, otherwise the common job pool does the
    // work.
    ps->sWriterJob = ps->psOwnWriter != nullptr ? ps->psOwnWriter->submitFromCore(ownWriterJob, ps, 0, false)
                                                : TovixAlgCoreJobmanAddJob(writerJob, ps, 0, false);
}

void minuteStep(tReport* ps)
{
    // Asked once and kept: planMinute fills the name tables on the strength of this answer, and
    // the same answer must decide on the hand-over. A second query could find the writer finished
    // and hand over a minute without names.
    const bool bHanded = writerIdle(ps);
    planMinute(ps, bHanded);
    if (bHanded)
    {
        const int iBlock = ps->iCurBlock;
        const int iHour = ps->iCurHour;
        // Block 41, hour 3, minute 59 is the last minute of Saturday. The writer then renews the
        // main page once more, and advance arms the next report.
        const bool bLastOfWeek =
            iBlock == ps->iNumBlocks - 1 && iHour == ps->iNumHoursPerBlock - 1 && ps->iCurMinute == 59;
        handOver(ps, ps->bReportPending, bLastOfWeek);
        ps->bReportPending = 0;
        clearPageFlags(ps);
    }
    else
    {
        // Pages of this minute follow with the next one handed over.
        ps->iNumMinutesSkipped++;
        TovixAlgCoreMessagePost("Cardio report: the writer is still busy; a minute figure is skipped.",
                                TOVIX_MESSAGE_WARNING);
    }
    advance(ps);
    // Samples of the last frame beyond the minute are already in the buffer, so their maximum
    // becomes the start value of the new minute.
    ps->fMinuteAbsMax = ps->fNextAbsMax;
    ps->fNextAbsMax = 0.0f;
    ps->iTimeSignalBufferFill -= ps->iTimeSignalFigureLength;
    // With a figure of 15000 samples and a fill of 15015, the 15 samples left over move to the
    // front. This has to follow the hand-over, which reads the finished minute from the same
    // buffer.
    std::memmove(ps->pfTimeSignalBuffer, ps->pfTimeSignalBuffer + ps->iTimeSignalFigureLength,
                 sizeof(T_FLOAT) * static_cast<size_t>(ps->iTimeSignalBufferFill));
}

// A new report, with new block, hour and RR pages, at the next process call.
void armNewReport(tReport* ps)
{
    // Only sets flags; the counters, names and time are renewed by startReport in the next process
    // call that finds the writer idle.
    ps->bStartNewReport = 1;
    ps->bNewTimeBlock = 1;
    ps->bNewTimeSignalPage = 1;
    ps->bNewRrStatisticsPage = 1;
}

// Fixes image sizes and the time grid: 24 / 6 = 4 hours per block, 6 x 7 = 42 blocks, 60 / 6 = 10
// figures per RR group. The name tables are allocated with the TOVIX_CARDIO_REPORT constants while
// the loops run to these counts, so the counts must not exceed the constants.
void setConstants(tReport* ps)
{
    armNewReport(ps);
    ps->bRealTimeProcessing = 0;
    ps->bFigureOpen = 0;
    ps->iRrFigureWidth = 1920;
    ps->iRrFigureHeight = 1080;
    ps->iRrImageWidth = 768;
    ps->iRrImageHeight = 432;
    ps->iTimeSignalFigureWidth = 1920;
    ps->iTimeSignalFigureHeight = ps->iRrFigureHeight / 2;
    ps->iTimeSignalImageWidth = 768;
    ps->iTimeSignalImageHeight = ps->iRrImageHeight / 2;
    ps->iNumDaysPerWeek = 7;
    ps->iNumBlocksPerDay = 6;
    ps->iNumHoursPerBlock = 24 / ps->iNumBlocksPerDay;
    ps->iNumBlocks = ps->iNumBlocksPerDay * ps->iNumDaysPerWeek;
    ps->iNumFiguresPerHour = 60;
    ps->iNumRrGroupsPerHour = 6;
    ps->iNumFiguresPerRrGroup = ps->iNumFiguresPerHour / ps->iNumRrGroupsPerHour;
    TovixAlgCoreStringCopy("svg", ps->pcFigureFileType, kText);
    TovixAlgCoreStringCopy("styles/", ps->pcStylesFolderName, kText);
    TovixAlgCoreStringCopy("figures/", ps->pcFiguresFolderName, kText);
}

// The configured cardio report folder with a separator; "" when none is set
// or it does not fit (then nothing is written).
void readRoot(tReport* ps)
{
    ps->pcReportsDirectory[0] = '\0';
    const char* pcRoot = TovixAlgCoreGetGlobals()->pcCardioReportsPath;
    if (pcRoot == nullptr || pcRoot[0] == '\0')
        return;
    // A relative folder is taken below the working folder, as the recordings
    // folder is, and made there when it is missing (its parent must exist).
    char pcBelowWorking[kText];
    if (!TovixAlgCoreIsAbsolutePath(pcRoot))
    {
        char pcWorking[kText];
        if (::getcwd(pcWorking, sizeof(pcWorking)) != nullptr &&
            compose(pcBelowWorking, kText, "%s/%s", pcWorking, pcRoot))
        {
            // From here pcRoot points into a local buffer, which is enough because the path is
            // copied into the report before returning. If the working folder cannot be read or the
            // joined path is too long, pcRoot stays relative and is refused by the check below.
            pcRoot = pcBelowWorking;
            struct stat sInfo;
            if (::stat(pcRoot, &sInfo) != 0 && ::mkdir(pcRoot, 0777) != 0)
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Could not create directory: %s", pcRoot);
        }
    }
    // The limit is one byte below the usual one to leave room for a separator that may have to be
    // appended.
    if (TovixAlgCoreStringSize(pcRoot) >= kText - 1 || !TovixAlgCoreIsAbsolutePath(pcRoot))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Cardio report: the report folder \"%s\" is not usable; no report is written.", pcRoot);
        return;
    }
    // A root that ends with its separator (as the main settings ask for)
    // keeps it; another one gets it.
    TovixAlgCoreStringCopy(pcRoot, ps->pcReportsDirectory, kText);
    const size_t n = std::strlen(ps->pcReportsDirectory);
    const char cLast = n > 0 ? ps->pcReportsDirectory[n - 1] : '\0';
    if (cLast != '/' && cLast != '\\' && !TovixAlgCoreAppendPathSeparator(ps->pcReportsDirectory, kText))
        ps->pcReportsDirectory[0] = '\0';
}


// ------------------------------------------------------------ writer job

const char kBlanks36[] = "                                    ";
const char kBlanks38[] = "                                      ";
const char kBlanks41[] = "                                         ";

// Creates one folder whose parent exists; an existing folder is success.
// A failure switches the HTML output off with the Part's message.
bool makeFolder(tReport* ps, const char* pcPath)
{
    if (pcPath[0] == '\0')
        return false;
    // Creating first and asking afterwards leaves no gap in which another process could make the
    // folder. errno has to be looked at before stat can change it, and an existing entry counts
    // only if it is a directory.
    if (::mkdir(pcPath, 0777) == 0)
        return true;
    struct stat sInfo;
    if (errno == EEXIST && ::stat(pcPath, &sInfo) == 0 && S_ISDIR(sInfo.st_mode))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Could not create directory: %s", pcPath);
    // Stops the HTML pages, also for later minutes. writeMinute goes on with the figures as long
    // as a report folder is set.
    ps->psHtmlout->bActive = 0;
    return false;
}

bool folderPath(tReport* ps, char* pcBuffer, const char* pcA, const char* pcB, const char* pcC)
{
    // Joins the parts without adding separators, so each non-empty part must bring its trailing
    // slash. Unused parts are passed as "".
    return compose(pcBuffer, kText, "%s%s%s%s", ps->pcReportFolder, pcA, pcB, pcC);
}

// The report's own folder below the root: a new one every time (a counter
// is added when the name exists already), then styles/, the style sheet and
// figures/.
bool startReportFolder(tReport* ps, const tTovixAlgCoreCardioReportMinute* m)
{
    char pcForm[2 * kText + 1];
    TovixAlgCoreMakeFileName(m->pcName, pcForm);
    char pcBase[kText];
    if (!compose(pcBase, kText, "%scardio_report_%s_%s", ps->pcReportsDirectory, pcForm, m->pcReportTimeStamp))
        return false;
    ps->pcReportFolder[0] = '\0';
    // The first try uses the plain name, the second ends in "_2", and so on up to "_999". mkdir
    // itself decides whether a name is free, so two reports started in the same second get
    // different folders. An error other than "exists" ends the search, since another number would
    // not help.
    for (int i = 1; i < 1000; ++i)
    {
        char pcFolder[kText];
        const bool bFits = i == 1 ? compose(pcFolder, kText, "%s/", pcBase)
                                  : compose(pcFolder, kText, "%s_%d/", pcBase, i);
        if (!bFits)
            return false;
        if (::mkdir(pcFolder, 0777) == 0)
        {
            std::memcpy(ps->pcReportFolder, pcFolder, kText);
            break;
        }
        if (errno != EEXIST)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Could not create directory: %s", pcFolder);
            ps->psHtmlout->bActive = 0;
            return false;
        }
    }
    // All 999 names were taken. The empty folder text makes writeMinute return early until the
    // next report starts.
    if (ps->pcReportFolder[0] == '\0')
        return false;
    // A new report lists only its own pages.
    for (int b = 0; b < ps->psHtmlout->iSections; ++b)
        for (int k = 0; k < ps->psHtmlout->iPagesPerSection; ++k)
            ps->psHtmlout->ppbOutputActive[b][k] = 0;
    // If this step fails the new folder stays set as the report folder, but the main page is not
    // written by the caller.
    char pcPath[kText];
    if (!folderPath(ps, pcPath, ps->pcStylesFolderName, "", "") || !makeFolder(ps, pcPath))
        return false;
    TovixAlgCoreHtmloutWriteStyleSheet(ps->psHtmlout);
    return folderPath(ps, pcPath, ps->pcFiguresFolderName, "", "") && makeFolder(ps, pcPath);
}

FILE* appendPage(tReport* ps, int iPage)
{
    char pcPath[kText];
    if (TovixAlgCoreHtmloutGetPagePath(ps->psHtmlout, iPage, pcPath, kText) != 0)
        return nullptr;
    // Appends to the page begun by the header and sidebar calls. Binary mode writes the "\r\n"
    // line ends unchanged. The caller closes the file before the footer is written.
    return std::fopen(pcPath, "ab");
}

void writeMainPage(tReport* ps, const tTovixAlgCoreCardioReportMinute* m)
{
    // The page is built in a fixed order: header, sidebar, body, footer. Each part is added to the
    // same file, so the order of the calls is the order in the page.
    tTovixAlgCoreHtmlout* psHtml = ps->psHtmlout;
    if (!psHtml->bActive)
        return;
    char pcPrefix[kText];
    compose(pcPrefix, kText, "./%s", ps->pcStylesFolderName);
    if (TovixAlgCoreHtmloutWriteHeader(psHtml, TOVIX_HTMLOUT_MAIN_PAGE, pcPrefix) != 0)
        return;
    TovixAlgCoreHtmloutWriteSidebar(psHtml, TOVIX_HTMLOUT_MAIN_PAGE);
    if (FILE* pf = appendPage(ps, TOVIX_HTMLOUT_MAIN_PAGE))
    {
        // Escaping can turn one byte into as many as six, as with &quot; for a quotation mark,
        // hence buffers of six times the text size.
        char pcName[6 * kText], pcGender[6 * kText], pcHealth[6 * kText];
        TovixAlgCoreHtmlEscape(m->pcName, pcName, sizeof(pcName));
        TovixAlgCoreHtmlEscape(m->pcGender, pcGender, sizeof(pcGender));
        TovixAlgCoreHtmlEscape(m->pcHealthCondition, pcHealth, sizeof(pcHealth));
        std::fprintf(pf, "<H2>Patient Information</H2>\r\n<table class=\"performance_classes\">\r\n");
        std::fprintf(pf, "<tr><td>Name</td><td>%s</td></tr>", pcName);
        std::fprintf(pf, "<tr><td>Gender</td><td>%s</td></tr>", pcGender);
        std::fprintf(pf, "<tr><td>Age</td><td>%d years</td></tr>", m->iAge);
        std::fprintf(pf, "<tr><td>Height</td><td>%d cm</td></tr>", m->iHeight);
        std::fprintf(pf, "<tr><td>Weight</td><td>%.1f kg</td></tr>", static_cast<double>(m->fWeight));
        std::fprintf(pf, "<tr><td>Health condition</td><td>%s</td></tr>", pcHealth);
        std::fprintf(pf, "</table>\r\n");
        std::fclose(pf);
    }
    TovixAlgCoreHtmloutWriteFooter(psHtml, TOVIX_HTMLOUT_MAIN_PAGE);
}

void imageLink(tReport* ps, FILE* pf, const char* pcFileName, const char* pcAlt, int iWidth, int iHeight)
{
    char pcAltEscaped[6 * kText];
    TovixAlgCoreHtmlEscape(pcAlt, pcAltEscaped, sizeof(pcAltEscaped));
    // The path is relative to the page: the hour's page and its figures folder lie side by side.
    // It must match the path openFigure composes. The small image links to the figure file itself,
    // opened in a new tab.
    std::fprintf(pf, "%s<a href=\"./%s%s.%s\" target=\"_blank\">\r\n", kBlanks38, ps->pcFiguresFolderName, pcFileName,
                 ps->pcFigureFileType);
    std::fprintf(pf, "%s<img src=\"./%s%s.%s\" alt=\"%s\" width=\"%d\" height=\"%d\" align=\"center\"/>\r\n",
                 kBlanks41, ps->pcFiguresFolderName, pcFileName, ps->pcFigureFileType, pcAltEscaped, iWidth, iHeight);
    std::fprintf(pf, "%s</a>\r\n", kBlanks38);
}

// Time-signal page (bRr false) or RR page of block b, hour h.
void writeHourPage(tReport* ps, const tTovixAlgCoreCardioReportMinute* m, int b, int h, bool bRr)
{
    tTovixAlgCoreHtmlout* psHtml = ps->psHtmlout;
    if (!psHtml->bActive)
        return;
    // Page number from section and slot, matching the slots given to the page list in writeMinute.
    // Block 21, hour 2 gives 213 for the time signal and 217 for the RR page.
    const int iPage = b * 10 + (bRr ? ps->iNumHoursPerBlock : 0) + 1 + h;
    char pcPrefix[kText];
    // Hour pages lie two folders below the report folder, in the block folder and the hour folder,
    // so the styles are reached with "../../".
    compose(pcPrefix, kText, "../../%s", ps->pcStylesFolderName);
    if (TovixAlgCoreHtmloutWriteHeader(psHtml, iPage, pcPrefix) != 0)
        return;
    TovixAlgCoreHtmloutWriteSidebar(psHtml, iPage);
    if (FILE* pf = appendPage(ps, iPage))
    {
        // False just for the hour in which the report began. With a start in block 21, hour 2,
        // minute 25, that page begins at minute 25, while hour 3 of the same block begins at 0.
        const bool bFromStart = b > m->iStartBlock || h > m->iStartHour;
        if (!bRr)
        {
            std::fprintf(pf, "%s<H2>%s</H2>\r\n", kBlanks36, "Time signal");
            // The running hour goes up to the minute just drawn, an earlier one up to minute 59.
            // The page is written completely each time, so its list grows by one figure per
            // minute.
            const int iLast = (b >= m->iBlock && h >= m->iHour) ? m->iMinute : ps->iNumFiguresPerHour - 1;
            for (int k = bFromStart ? 0 : m->iStartMinute; k <= iLast; ++k)
                if (ps->ppppcTimeSignalFileNames[b][h][k][0] != '\0')  // not a minute the writer was busy for
                    imageLink(ps, pf, ps->ppppcTimeSignalFileNames[b][h][k], ps->ppppcTimeSignalFigureTitles[b][h][k],
                          ps->iTimeSignalImageWidth, ps->iTimeSignalImageHeight);
        }
        else
        {
            // The same rule with groups in place of minutes: the running RR hour ends at the
            // current group, earlier ones at group 5.
            const int iLast = (b >= m->iBlock && h >= m->iRrHour) ? m->iRrGroup : ps->iNumRrGroupsPerHour - 1;
            for (int g = bFromStart ? 0 : m->iStartRrGroup; g <= iLast; ++g)
            {
                if (ps->ppppcRrStatisticsGroupTitles[b][h][g][0] == '\0')
                    continue;  // a group drawn in no minute (the writer was busy)
                char pcHeading[6 * kText];
                TovixAlgCoreHtmlEscape(ps->ppppcRrStatisticsGroupTitles[b][h][g], pcHeading, sizeof(pcHeading));
                std::fprintf(pf, "%s<H2>%s</H2>\r\n", kBlanks36, pcHeading);
                imageLink(ps, pf, ps->ppppcRrPoincareFigureFileNames[b][h][g], "", ps->iRrImageWidth,
                          ps->iRrImageHeight);
                imageLink(ps, pf, ps->ppppcRrDensityFigureFileNames[b][h][g], "", ps->iRrImageWidth,
                          ps->iRrImageHeight);
                imageLink(ps, pf, ps->ppppcRrTachogramFigureFileNames[b][h][g], "", ps->iRrImageWidth,
                          ps->iRrImageHeight);
            }
        }
        std::fclose(pf);
    }
    TovixAlgCoreHtmloutWriteFooter(psHtml, iPage);
}

void writeBlockPages(tReport* ps, const tTovixAlgCoreCardioReportMinute* m, int b)
{
    // Covers the hours the report has reached in this block. For a report begun in block 21, hour
    // 2, that is hours 2 and 3 of block 21 once block 22 runs; the running block ends at the
    // current hour.
    const int iFirst = b > m->iStartBlock ? 0 : m->iStartHour;
    const int iLast = b >= m->iBlock ? m->iHour : ps->iNumHoursPerBlock - 1;
    for (int h = iFirst; h <= iLast; ++h)
    {
        writeHourPage(ps, m, b, h, false);
        // A name is in the table once RR statistics were planned for that hour, so hours without
        // any get no RR page.
        if (ps->pppcRrStatisticsPageFileNames[b][h][0] != '\0')
            writeHourPage(ps, m, b, h, true);
    }
}

// Opens a figure below the hour folder; false when it cannot be drawn.
bool openFigure(tReport* ps, const char* pcFolder, const char* pcName, const tTovixAlgCoreCardioReportMinute* m,
                int iWidth, int iHeight)
{
    char pcPath[kText];
    // The result has the form report folder, block folder, hour folder, "figures/", name and
    // ".svg". writeMinute must have made these folders before.
    if (!compose(pcPath, kText, "%s%s%s%s%s.%s", ps->pcReportFolder, m->pcBlockFolder, pcFolder,
                 ps->pcFiguresFolderName, pcName, ps->pcFigureFileType))
        return false;
    if (plotter().pfOpen(pcPath, ps->pcFigureFileType, 255, 255, 255, iWidth, iHeight) != 0)
        return false;
    // From here on the caller has to end the figure with closeFigure; after a false result it must
    // not.
    ps->bFigureOpen = 1;
    plotter().pfSetColorMap(9, 36, 81, 133);
    plotter().pfSetColor(9);
    plotter().pfSetCharSize(0.0, 0.75);
    return true;
}

void frameFigure(double dXMin, double dXMax, double dYMin, double dYMax, const char* pcX, const char* pcY,
                 const char* pcTitle)
{
    // The axis ranges have to be set before the boxes and the curve, which are drawn in those
    // coordinates. Colour 7 is used for the boxes and 9 is selected again for the labels and the
    // curve.
    plotter().pfEnvironment(dXMin, dXMax, dYMin, dYMax, 0, -2);
    plotter().pfSetColor(7);
    plotter().pfBox(1, "gst", 0.0f, 0, "gst", 0.0f, 0);
    plotter().pfBox(2, "ghst", 0.0f, 0, "ghst", 0.0f, 0);
    plotter().pfSetColor(9);
    plotter().pfLabels(pcX, pcY, pcTitle, 9);
    plotter().pfSetWidth(1.0);
}

void closeFigure(tReport* ps)
{
    plotter().pfSetWidth(0.0);
    plotter().pfEnd();
    ps->bFigureOpen = 0;
}

void drawTimeSignal(tReport* ps, const tTovixAlgCoreCardioReportMinute* m)
{
    // Name and title are read from the shared tables, which hold still for as long as this job
    // runs.
    const char* pcName = ps->ppppcTimeSignalFileNames[m->iBlock][m->iHour][m->iMinute];
    if (!openFigure(ps, m->pcTimeSignalFolder, pcName, m, ps->iTimeSignalFigureWidth, ps->iTimeSignalFigureHeight))
        return;
    // The range is symmetric and 1.2 times the largest magnitude: a maximum of 0.5 gives an axis
    // from -0.6 to 0.6.
    plotter().pfSetCharSize(0.0, 1.0);
    const double d = m->dAbsMax > 0.0 ? 1.2 * m->dAbsMax : 1.0;  // a flat minute keeps a usable range
    frameFigure(0.0, ps->iTimeSignalFigureDuration, -d, d, "Time in seconds", "Amplitude",
                ps->ppppcTimeSignalFigureTitles[m->iBlock][m->iHour][m->iMinute]);
    plotter().pfLine(m->iNumSamples, ps->pdTimeSignalXAxis, ps->pdTimeSignalBuffer, 9);
    closeFigure(ps);
}

void drawRr(tReport* ps, const tTovixAlgCoreCardioReportMinute* m)
{
    const int b = m->iBlock, r = m->iRrHour, g = m->iRrGroup, N = m->iNumRr;
    if (openFigure(ps, m->pcRrStatisticsFolder, ps->ppppcRrPoincareFigureFileNames[b][r][g], m, ps->iRrFigureWidth,
                   ps->iRrFigureHeight))
    {
        frameFigure(0.0, 2.0, 0.0, 2.0, "RR(n-1)-duration in seconds", "RR(n)-duration in seconds", "RR Poincare");
        // Plots each duration against the one before it by passing the same array twice, shifted
        // by one. N values give N - 1 points, so at least two values are needed, which the caller
        // checks.
        plotter().pfPoints(N - 1, ps->pdYAxisVector, ps->pdYAxisVector + 1, 120, 9);
        closeFigure(ps);
    }
    if (openFigure(ps, m->pcRrStatisticsFolder, ps->ppppcRrDensityFigureFileNames[b][r][g], m, ps->iRrFigureWidth,
                   ps->iRrFigureHeight))
    {
        // The axis ends 1.2 times above the highest share. If all shares are 0 it runs to 1, since
        // an axis needs a range above zero.
        double dMax = 0.0;
        for (int k = 0; k < m->iNumBins; ++k)
            dMax = ps->pdRrDensityYAxisVector[k] > dMax ? ps->pdRrDensityYAxisVector[k] : dMax;
        frameFigure(m->dBinMin, m->dBinMax, 0.0, dMax > 0.0 ? 1.2 * dMax : 1.0, "RR-duration in seconds",
                    "Empirical probability density", "RR density");
        plotter().pfLine(m->iNumBins, ps->pdRrDensityXAxisVector, ps->pdRrDensityYAxisVector, 9);
        closeFigure(ps);
    }
    if (openFigure(ps, m->pcRrStatisticsFolder, ps->ppppcRrTachogramFigureFileNames[b][r][g], m, ps->iRrFigureWidth,
                   ps->iRrFigureHeight))
    {
        // If all durations are 0 the left edge is 0 as well; -1 then keeps the axis from having no
        // width.
        frameFigure(m->dTachogramXMin < 0.0 ? m->dTachogramXMin : -1.0, 0.0, 0.0, 2.0, m->pcTachogramXLabel,
                    "RR-duration in seconds", "RR Tachogram");
        plotter().pfLine(N, ps->pdXAxisVector, ps->pdYAxisVector, 9);
        closeFigure(ps);
    }
}

void writeMinute(tReport* ps)
{
    const tTovixAlgCoreCardioReportMinute* m = &ps->sMinute;
    tTovixAlgCoreHtmlout* psHtml = ps->psHtmlout;
    if (m->bStartReport)
    {
        // Cleared first so that a report that cannot be started does not write into the folder of
        // the one before. With the HTML output off no folder is made and the minutes leave no
        // files.
        ps->pcReportFolder[0] = '\0';
        if (psHtml->bActive && startReportFolder(ps, m))
            writeMainPage(ps, m);
    }
    // Nothing is written without a report folder under the root.
    if (ps->pcReportFolder[0] == '\0')
        return;
    const int b = m->iBlock, h = m->iHour;
    char pcPath[kText];
    // The RR folder is also needed with fewer than two beats: no figure is drawn then, but the RR
    // page is still written into it.
    const bool bRrFolder = m->iNumRr > 0 || (m->bRrStatisticsDone && ps->psRrHistogram != nullptr);
    // mkdir makes a single level, so block folder, hour folder and figures folder are made in this
    // order, and the chain stops at the first that fails. Folders from earlier minutes count as
    // success.
    if (folderPath(ps, pcPath, m->pcBlockFolder, "", "") && makeFolder(ps, pcPath) &&
        folderPath(ps, pcPath, m->pcBlockFolder, m->pcTimeSignalFolder, "") && makeFolder(ps, pcPath) &&
        folderPath(ps, pcPath, m->pcBlockFolder, m->pcTimeSignalFolder, ps->pcFiguresFolderName))
        makeFolder(ps, pcPath);
    if (bRrFolder && folderPath(ps, pcPath, m->pcBlockFolder, m->pcRrStatisticsFolder, "") &&
        makeFolder(ps, pcPath) &&
        folderPath(ps, pcPath, m->pcBlockFolder, m->pcRrStatisticsFolder, ps->pcFiguresFolderName))
        makeFolder(ps, pcPath);

    // The page list is extended before any page is written, so that the pages written below
    // already see the new entries. The block entry in slot 0 leads to the block's first
    // time-signal page.
    if (m->bNewTimeBlock)
        TovixAlgCoreHtmloutAddPage(psHtml, b, 0, m->pcBlockTitle, ps->pppcTimeSignalPageFileNames[b][h]);
    if (m->bNewTimeSignalPage)
        TovixAlgCoreHtmloutAddPage(psHtml, b, h + 1, m->pcTimeSignalPageTitle, ps->pppcTimeSignalPageFileNames[b][h]);
    if (m->bRrStatisticsDone && ps->pppcRrStatisticsPageFileNames[b][m->iRrHour][0] != '\0')
        TovixAlgCoreHtmloutAddPage(psHtml, b, m->iRrPage, m->pcRrStatisticsPageTitle,
                                   ps->pppcRrStatisticsPageFileNames[b][m->iRrHour]);

    drawTimeSignal(ps, m);
    if (m->iNumRr > 1)
        drawRr(ps, m);

    // The more the page list has changed, the more pages are written again with their sidebars. A
    // new block renews the main page and the pages since the report's start, a new hour or RR page
    // those of the running block, and an ordinary minute a single page.
    if (m->bNewTimeBlock)
    {
        writeMainPage(ps, m);
        for (int k = m->iStartBlock; k <= b; ++k)
            writeBlockPages(ps, m, k);
    }
    else if (m->bNewTimeSignalPage || m->bNewRrStatisticsPage)
        writeBlockPages(ps, m, b);
    else if (m->bRrStatisticsDone)
    {
        // The name is empty if it was too long for compose; the RR page is then left out and the
        // time-signal page is still written.
        if (ps->pppcRrStatisticsPageFileNames[b][m->iRrHour][0] != '\0')
            writeHourPage(ps, m, b, m->iRrHour, true);
        writeHourPage(ps, m, b, h, false);
    }
    else
        writeHourPage(ps, m, b, h, false);
    if (m->bCloseReport)
        writeMainPage(ps, m);
}

void writerJob(void* pvReport, int iArgument)
{
    (void)iArgument;
    tReport* ps = static_cast<tReport*>(pvReport);
    // Without a report root or an HTML writer nothing is written, yet the minute counts as done
    // below.
    if (ps->psHtmlout != nullptr && ps->pcReportsDirectory[0] != '\0')
        writeMinute(ps);
    ps->iNumMinutesWritten++;
}

// The report's own writer thread yields to the processing: where both share
// a core, a frame that becomes ready preempts the writer at once, and the
// output waits (nice 19 for this thread alone).
void ownWriterJob(void* pvReport, int iArgument)
{
#if defined(__linux__)
    // One flag per thread, so the priority is lowered at the thread's first job and not again for
    // each minute.
    static thread_local bool t_bLowered = false;
    if (!t_bLowered)
    {
        // Linux takes a thread id here and changes that thread alone; that is why gettid is asked
        // and not the process id. The result is ignored: if the call fails, the writer runs at its
        // old priority.
        t_bLowered = true;
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
    }
#endif
    writerJob(pvReport, iArgument);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioReportGetType()
{
    return &kType;
}

void TovixAlgCoreCardioReportSetClock(TovixAlgCoreCardioReportClock pfClock)
{
    // A null pointer brings back the system clock.
    g_pfClock = pfClock != nullptr ? pfClock : systemClock;
}

void TovixAlgCoreCardioReportSetOwnWriter(bool bOwnWriter)
{
    // Read in init, so a change has no effect on reports that already exist.
    g_bOwnWriter.store(bOwnWriter, std::memory_order_relaxed);
}

void TovixAlgCoreCardioReportWaitForWriter(const tTovixAlgCoreCardioReport* ps)
{
    // Returns once the minute last handed over has been dealt with. Minutes that were skipped are
    // not made up for.
    if (ps != nullptr)
        TovixAlgCoreJobmanWait(ps->sWriterJob);
}

void TovixAlgCoreCardioReportSetPlotter(const tTovixAlgCoreCardioReportPlotter* psPlotter)
{
    g_psPlotter.store(psPlotter != nullptr ? psPlotter : &kPlotWrappers, std::memory_order_release);
}

tTovixAlgCoreCardioReport* TovixAlgCoreCardioReportInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        tTovixAlgCoreCommonHistogram* psRrHistogram,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMedChannels,
                                                        T_INT iNumOtherChannels)
{
    TovixAlgCoreMessage("Initialization of the cardio recordings module...", TOVIX_MESSAGE_DEBUG);
    // The comparison is negated so that NaN is refused too. The upper limit keeps a minute at 60
    // million samples or fewer, which an int can hold.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || fSampleRate > 1.0e6f)
        return nullptr;
    tReport* ps = TovixAlgCoreModuleCreate<tReport>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMedChannels = iNumMedChannels;
    ps->iNumOtherChannels = iNumOtherChannels;
    ps->iNumChannels = iNumMedChannels + iNumOtherChannels;
    ps->psRrHistogram = psRrHistogram;
    if (psRrHistogram != nullptr)
    {
        ps->iNumRrIntervals = psRrHistogram->iLengthBuffer;
        ps->iNumRrDensityBins = psRrHistogram->iNumBins;
    }
    else
        TovixAlgCoreMessage("Cardio report: no RR histogram; the report has no RR statistics.",
                            TOVIX_MESSAGE_WARNING);
    ps->iTimeSignalFigureDuration = 60;
    // Rounded up, so the figure covers the full minute: a rate with 15361.2 samples per minute
    // gives 15362.
    ps->iTimeSignalFigureLength =
        static_cast<T_INT>(std::ceil(static_cast<double>(ps->iTimeSignalFigureDuration) * fSampleRate));
    ps->iTimeSignalBufferLength = ps->iTimeSignalFigureLength + iFrameshift;
    ps->iSampleStep = sampleStep(fSampleRate);
    // Rounded up as well, and still the last index, (count - 1) x step, stays below the figure
    // length. With 60000 samples and step 4 there are 15000 drawn ones.
    ps->iNumDrawnSamples = (ps->iTimeSignalFigureLength + ps->iSampleStep - 1) / ps->iSampleStep;
    setConstants(ps);
    readRoot(ps);

    // Defaults and the test record come before the read, so that entries in the configuration
    // replace them.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreStringCopy("Test patient", ps->pcName, kText);
    ps->pcGender[0] = '\0';
    ps->pcHealthCondition[0] = '\0';
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixCardioIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), psList,
                               iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);

    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCardioReportFree(ps);
        return nullptr;
    }
    for (int k = 0; k < ps->iTimeSignalBufferLength; ++k)
        ps->pfTimeSignalXAxis[k] = static_cast<T_FLOAT>(k) / fSampleRate;
    // Plot copies of the drawn samples only, touched here so that the first
    // minute step meets no fresh pages.
    for (int i = 0; i < ps->iNumDrawnSamples; ++i)
    {
        ps->pdTimeSignalXAxis[i] = ps->pfTimeSignalXAxis[i * ps->iSampleStep];
        ps->pdTimeSignalBuffer[i] = 0.0;
    }
    // The swap starts out with a record of its own, which later requests replace.
    tRequest* psFirst = static_cast<tRequest*>(TovixAlgCoreRecordAlloc(&kRequestType, ps->psMemManagement));
    if (psFirst == nullptr)
    {
        TovixAlgCoreCardioReportFree(ps);
        return nullptr;
    }
    TovixAlgCoreFrameSwapInstall(&ps->sRequestSwap, psFirst);
    // Nine pages per block: one entry for the block, four time-signal hours and four RR hours. A
    // null result does not fail the init, since the writer job checks for it and then writes
    // nothing.
    ps->psHtmlout = TovixAlgCoreHtmloutInit(ps->psMemManagement, ps->pcReportFolder, ps->iNumBlocks,
                                            2 * ps->iNumHoursPerBlock + 1, "cardio_report_overview",
                                            "Report of ECG and MCG");
    if (ps->psHtmlout != nullptr)
        ps->psHtmlout->bActive = ps->bHtmlOutputActive ? 1 : 0;
    // One minute is written at a time; the pool keeps one record free.
    if (tovixJobPool() == nullptr && g_bOwnWriter.load(std::memory_order_relaxed))
        ps->psOwnWriter = new (std::nothrow) TovixJobPool(1, 4);
    ps->tCurrentTime = g_pfClock();
    renewLocalTime(ps);
    return ps;
}

void TovixAlgCoreCardioReportProcess(tTovixAlgCoreCardioReport* ps, T_FLOAT** ppfIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bStartNewReport)
    {
        // The writer may still read the tables of the last report.
        if (!writerIdle(ps))
            return;
        // The frame at hand becomes the first of the new report and is placed behind the zeros
        // that stand for the seconds already gone.
        startReport(ps);
    }
    // The fill level is below one figure length here, so a whole frame fits behind it. Channel 0
    // is the one recorded.
    T_FLOAT* pfDest = ps->pfTimeSignalBuffer + ps->iTimeSignalBufferFill;
    std::memcpy(pfDest, ppfIn[0], sizeof(T_FLOAT) * static_cast<size_t>(ps->iFrameshift));
    // Largest finite magnitude of this minute, and of the samples that
    // already belong to the next one.
    for (int j = 0; j < ps->iFrameshift; ++j)
    {
        const T_FLOAT a = std::fabs(pfDest[j]);
        // With a figure of 15000 samples, a fill of 14990 and frames of 25, the first 10 samples
        // count for this minute and the other 15 for the next.
        T_FLOAT* pfMax = ps->iTimeSignalBufferFill + j < ps->iTimeSignalFigureLength ? &ps->fMinuteAbsMax
                                                                                     : &ps->fNextAbsMax;
        if (std::isfinite(a) && a > *pfMax)
            *pfMax = a;
    }
    ps->iTimeSignalBufferFill += ps->iFrameshift;
    if (ps->iTimeSignalBufferFill >= ps->iTimeSignalFigureLength)
        minuteStep(ps);
}

int TovixAlgCoreCardioReportReset(tTovixAlgCoreCardioReport* ps)
{
    // Drops the minute in progress and starts a new report with the next frame. The running writer
    // is not waited for, since nothing set here is read by it; startReport derives the counters
    // again from the time.
    armNewReport(ps);
    ps->iCurBlock = 0;
    ps->iCurHour = 0;
    ps->iCurMinute = 0;
    ps->iCurRrHour = 0;
    return 0;
}

int TovixAlgCoreCardioReportFree(tTovixAlgCoreCardioReport* ps)
{
    if (ps == nullptr)
        return 0;
    // The writer job works on this struct, so it must have finished before anything is released.
    // Then its thread ends, the HTML writer goes, and the module comes last.
    TovixAlgCoreJobmanWait(ps->sWriterJob);
    delete ps->psOwnWriter;
    ps->psOwnWriter = nullptr;
    if (ps->psHtmlout != nullptr)
    {
        TovixAlgCoreHtmloutFree(ps->psHtmlout);
        ps->psHtmlout = nullptr;
    }
    // The swap and freeRequest are passed along so that request records still held there are
    // released together with the module.
    return TovixAlgCoreModuleDestroy(&kType, ps, &tReport::sRequestSwap, freeRequest);
}

// Returns the first byte that may not appear in a patient text, or 0 if there is none, as for an
// empty text. The bytes are compared as unsigned values, so UTF-8 letters, whose bytes are 0x80 or
// higher, pass.
int TovixAlgCoreCardioReportRefusedCharacter(const char* pcText)
{
    for (const char* p = pcText; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '%' || c < 0x20 || c == 0x7F)
            return c;
    }
    return 0;
}

int TovixAlgCoreCardioReportRequestSettings(tTovixAlgCoreCardioReport* ps,
                                            const tTovixAlgCoreCardioReportRequest* psRequest)
{
    // All three texts are checked before anything is allocated, and one bad text refuses the whole
    // request. Returns 0 when handed over, 1 when refused and 2 when no record could be allocated.
    const char* const ppcTexts[3] = {psRequest->pcName, psRequest->pcGender, psRequest->pcHealthCondition};
    const char* const ppcNames[3] = {"name", "gender", "health condition"};
    for (int k = 0; k < 3; ++k)
    {
        const int c = TovixAlgCoreCardioReportRefusedCharacter(ppcTexts[k]);
        if (c == 0)
            continue;
        if (c < 0x20 || c == 0x7F)
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Cardio report: the patient %s holds the control character 0x%02X, which the "
                                 "configuration file cannot keep; the entry is refused.",
                                 ppcNames[k], c);
        else
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Cardio report: the patient %s holds the character %c, which the configuration file "
                                 "cannot keep; the entry is refused.",
                                 ppcNames[k], c);
        return 1;
    }
    tRequest* psNew = static_cast<tRequest*>(TovixAlgCoreRecordAlloc(&kRequestType, ps->psMemManagement));
    if (psNew == nullptr)
        return 2;
    *psNew = *psRequest;
    for (char* pc : {psNew->pcName, psNew->pcGender, psNew->pcHealthCondition})
        pc[kText - 1] = '\0';
    // From here the record belongs to the swap and must not be touched again. It takes effect when
    // takeRequest runs at the next report start; the running report keeps its patient data.
    TovixAlgCoreFrameSwapHandOver(&ps->sRequestSwap, psNew, ps, freeRequest);
    return 0;
}
