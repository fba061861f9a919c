#include "core/medsigpro/cardio_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/medsigpro/cardio_ini.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCardioReport tReport;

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
    TOVIX_MODULE_ARRAY(tReport, pdTimeSignalBuffer, ps->iTimeSignalBufferLength),
    TOVIX_MODULE_ARRAY(tReport, pdTimeSignalXAxis, ps->iTimeSignalBufferLength),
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

int64_t systemClock()
{
    return static_cast<int64_t>(std::time(nullptr));
}

TovixAlgCoreCardioReportClock g_pfClock = systemClock;

// Bounded formatting on the processing thread: false (and a posted message,
// nothing cut silently) when the text does not fit.
bool compose(char* pcBuffer, int iSize, const char* pcFormat, ...) __attribute__((format(printf, 3, 4)));
bool compose(char* pcBuffer, int iSize, const char* pcFormat, ...)
{
    va_list args;
    va_start(args, pcFormat);
    const int n = std::vsnprintf(pcBuffer, static_cast<size_t>(iSize), pcFormat, args);
    va_end(args);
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
    if (localtime_r(&tt, &sTime) == nullptr || std::strftime(pcBuffer, kText, pcFormat, &sTime) == 0)
        pcBuffer[0] = '\0';
    (void)ps;
}

void renewLocalTime(tReport* ps)
{
    const time_t tt = static_cast<time_t>(ps->tCurrentTime);
    if (localtime_r(&tt, &ps->sLocalTime) == nullptr)
        std::memset(&ps->sLocalTime, 0, sizeof(ps->sLocalTime));
}

// The file-name form of a text, with a trailing "/" (false when too long).
bool folderName(const char* pcText, char* pcFolder)
{
    char pcForm[2 * kText + 1];
    TovixAlgCoreMakeFileName(pcText, pcForm);
    return compose(pcFolder, kText, "%s/", pcForm);
}

// Intervals the RR ring holds.
int storedIntervals(const tReport* ps)
{
    return ps->psRrHistogram != nullptr ? ps->psRrHistogram->piNumValues[0] : 0;
}

void startReport(tReport* ps)
{
    if (ps->bRealTimeProcessing)
        ps->tCurrentTime = g_pfClock();
    renewLocalTime(ps);
    stampTime(ps, ps->tCurrentTime, "%F_%H-%M-%S", ps->pcReportTimeStamp);
    ps->iNumReportsStarted++;
    for (int b = 0; b < ps->iNumBlocks; ++b)
        for (int h = 0; h < ps->iNumHoursPerBlock; ++h)
            ps->pppcRrStatisticsPageFileNames[b][h][0] = '\0';
    const struct tm& t = ps->sLocalTime;
    ps->iCurBlock = ps->iStartBlock = t.tm_wday * ps->iNumBlocksPerDay + t.tm_hour / ps->iNumHoursPerBlock;
    ps->iCurHour = ps->iStartHour = ps->iCurRrHour = t.tm_hour % ps->iNumHoursPerBlock;
    ps->iCurMinute = ps->iStartMinute = t.tm_min;
    ps->iCurRrGroup = ps->iStartRrGroup = t.tm_min * ps->iNumRrGroupsPerHour / ps->iNumFiguresPerHour;
    ps->iFiguresSinceRrStatistics = t.tm_min % ps->iNumFiguresPerRrGroup + 1;
    ps->iCurRrPage = ps->iNumHoursPerBlock + 1 + t.tm_hour % ps->iNumHoursPerBlock;
    // The first figure covers its whole clock minute: the seconds already
    // gone are zeros.
    const int iSecond = t.tm_sec < 60 ? t.tm_sec : 59;
    int iFill = TovixAlgCoreMathRound(static_cast<T_FLOAT>(iSecond) * ps->fSampleRate);
    if (iFill > ps->iTimeSignalFigureLength)
        iFill = ps->iTimeSignalFigureLength;
    std::memset(ps->pfTimeSignalBuffer, 0, sizeof(T_FLOAT) * static_cast<size_t>(iFill));
    ps->iTimeSignalBufferFill = iFill;
    ps->bStartNewReport = 0;
}

// Block names of the hour of day: short form (folder) and long form (title).
void blockNames(int iHour, const char** ppcShort, const char** ppcLong)
{
    static const char* const kShort[] = {"0h-4h", "4h-8h", "8h-12h", "12h-16h", "16h-20h", "20h-0h"};
    static const char* const kLong[] = {"0 to 4 o'clock",   "4 to 8 o'clock",   "8 to 12 o'clock",
                                        "12 to 16 o'clock", "16 to 20 o'clock", "20 to 0 o'clock"};
    const int i = (iHour >= 0 && iHour < 24) ? iHour / 4 : 5;
    *ppcShort = kShort[i];
    *ppcLong = kLong[i];
}

// Names and titles of the minute that just completed (steps 1 to 5 of the
// minute); the RR statistics are planned only with a histogram.
void planMinute(tReport* ps)
{
    ps->tCurrentTime = ps->bRealTimeProcessing ? g_pfClock() : ps->tCurrentTime + ps->iTimeSignalFigureDuration;
    renewLocalTime(ps);
    stampTime(ps, ps->tCurrentTime, "%F_%H-%M", ps->pcMinuteTimeStamp);
    const int b = ps->iCurBlock, h = ps->iCurHour, m = ps->iCurMinute;
    const int iHourOfDay = ps->sLocalTime.tm_hour;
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
        compose(ps->pppcTimeSignalPageFileNames[b][h], kText, "%s%s%s", ps->pcBlockFolder, ps->pcTimeSignalFolder,
                ps->pcTimeSignalPageName);
        compose(ps->pcTimeSignalPageTitle, kText, "Time signal: %.2d o'clock", iHourOfDay);
    }
    compose(ps->ppppcTimeSignalFileNames[b][h][m], kText, "%s", ps->pcMinuteTimeStamp);
    char pcFrom[kText], pcTo[kText];
    stampTime(ps, ps->tCurrentTime - 60, "%R", pcFrom);
    stampTime(ps, ps->tCurrentTime, "%R", pcTo);
    compose(ps->ppppcTimeSignalFigureTitles[b][h][m], kText, "%s h to %s h", pcFrom, pcTo);
    std::memcpy(ps->pcClockTime, pcTo, sizeof(pcTo));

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
        compose(ps->ppppcRrStatisticsGroupTitles[b][r][g], kText, "RR-statistics of last %d pulses at %s h",
                storedIntervals(ps), pcTo);
    }
}

// The flags the pages of this minute consumed (the page-writing rules).
void clearPageFlags(tReport* ps)
{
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
    if (ps->iCurHour >= ps->iNumHoursPerBlock)
    {
        ps->iCurBlock++;
        ps->iCurHour = 0;
        ps->iCurRrHour = 0;
        ps->iCurRrPage = ps->iNumHoursPerBlock + 1;
        ps->bNewTimeBlock = 1;
    }
    if (ps->iCurBlock >= ps->iNumBlocks)
    {
        ps->iCurBlock = 0;
        ps->bStartNewReport = 1;
    }
}

void minuteStep(tReport* ps)
{
    planMinute(ps);
    clearPageFlags(ps);
    advance(ps);
    ps->iTimeSignalBufferFill -= ps->iTimeSignalFigureLength;
    std::memmove(ps->pfTimeSignalBuffer, ps->pfTimeSignalBuffer + ps->iTimeSignalFigureLength,
                 sizeof(T_FLOAT) * static_cast<size_t>(ps->iTimeSignalBufferFill));
}

void setConstants(tReport* ps)
{
    ps->bStartNewReport = 1;
    ps->bNewTimeBlock = 1;
    ps->bNewTimeSignalPage = 1;
    ps->bNewRrStatisticsPage = 1;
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
    if (TovixAlgCoreStringSize(pcRoot) >= kText - 1 || !TovixAlgCoreIsAbsolutePath(pcRoot))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Cardio report: the report folder \"%s\" is not usable; no report is written.", pcRoot);
        return;
    }
    TovixAlgCoreStringCopy(pcRoot, ps->pcReportsDirectory, kText);
    if (!TovixAlgCoreAppendPathSeparator(ps->pcReportsDirectory, kText))
        ps->pcReportsDirectory[0] = '\0';
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioReportGetType()
{
    return &kType;
}

void TovixAlgCoreCardioReportSetClock(TovixAlgCoreCardioReportClock pfClock)
{
    g_pfClock = pfClock != nullptr ? pfClock : systemClock;
}

tTovixAlgCoreCardioReport* TovixAlgCoreCardioReportInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        tTovixAlgCoreCommonHistogram* psRrHistogram,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMedChannels,
                                                        T_INT iNumOtherChannels)
{
    TovixAlgCoreMessage("Initialization of the cardio recordings module...", TOVIX_MESSAGE_DEBUG);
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
    ps->iTimeSignalFigureLength =
        static_cast<T_INT>(std::ceil(static_cast<double>(ps->iTimeSignalFigureDuration) * fSampleRate));
    ps->iTimeSignalBufferLength = ps->iTimeSignalFigureLength + iFrameshift;
    setConstants(ps);
    readRoot(ps);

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
    {
        ps->pfTimeSignalXAxis[k] = static_cast<T_FLOAT>(k) / fSampleRate;
        ps->pdTimeSignalXAxis[k] = ps->pfTimeSignalXAxis[k];
    }
    ps->tCurrentTime = g_pfClock();
    renewLocalTime(ps);
    return ps;
}

void TovixAlgCoreCardioReportProcess(tTovixAlgCoreCardioReport* ps, T_FLOAT** ppfIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bStartNewReport)
        startReport(ps);
    std::memcpy(ps->pfTimeSignalBuffer + ps->iTimeSignalBufferFill, ppfIn[0],
                sizeof(T_FLOAT) * static_cast<size_t>(ps->iFrameshift));
    ps->iTimeSignalBufferFill += ps->iFrameshift;
    if (ps->iTimeSignalBufferFill >= ps->iTimeSignalFigureLength)
        minuteStep(ps);
}

int TovixAlgCoreCardioReportReset(tTovixAlgCoreCardioReport* ps)
{
    ps->bStartNewReport = 1;
    ps->bNewTimeBlock = 1;
    ps->bNewTimeSignalPage = 1;
    ps->bNewRrStatisticsPage = 1;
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
    if (ps->psHtmlout != nullptr)
    {
        TovixAlgCoreHtmloutFree(ps->psHtmlout);
        ps->psHtmlout = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
