#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_REPORT_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_REPORT_H
// Cardio HTML report (key "Rep", long name "Report"), the last child of the
// cardiology container.  Row 0 of the pre-processed medical signal is
// collected minute by minute; every full minute (of the clock, not of the
// start) is one time-signal figure, every ten minutes the RR ring of the
// R-wave analysis gives a Poincare plot, an RR density and an RR tachogram.
// The pages cover at most one week (Sunday 0:00 to Saturday 24:00): a main
// page with the patient table, per 4-hour block one folder, per hour a
// time-signal page and an RR page.  The block index counts 4-hour blocks from
// Sunday 0:00 local time: block = weekday * 6 + hour / 4.
//
// Time.  With bRealTimeProcessing every minute is stamped by the report
// clock when it completes (the system clock, or the one a test installs with
// TovixAlgCoreCardioReportSetClock); otherwise the stamps are counted from
// tCurrentTime (the init time or the recording time the tab sets) in steps of
// 60 s.  Block, hour and minute indices always advance by counting figures.
//
// Threads.  The processing thread keeps the calendar of the report (names,
// titles, page and folder plan of every minute, the week's end) and at every
// full minute hands a copy of the minute, of the RR ring and of the density
// to one writer job of the job pool, which creates the folders, draws the
// figures (PLplot is global state: only this job draws) and writes the
// pages.  Processing never waits: a minute that completes while the writer
// is still busy is counted in iNumMinutesSkipped and not drawn, its pages
// follow with the next minute handed over, and a new report starts only
// once the writer is idle (the frames until then are not collected).
// Without a job pool (multithreading or job management switched off) the
// report makes a writer thread of its own at init, a pool of one worker, so
// that no frame waits for the output there either (a minute's output takes
// tens of frames of 1.45 ms at 44.1 kHz).
//
// Guards of this implementation: the report root is the configured cardio
// report folder, read at init and joined with a separator; without it
// nothing is written anywhere (never relative to the working directory).  No
// RR histogram (the R-wave analysis or its histogram switched off): the
// report runs without RR statistics, with a warning at init.  The RR heading
// names the number of intervals the ring holds.
#include <ctime>

#include "core/common/histogram.h"
#include "core/runtime/memman.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/jobs.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/report_html.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_CARDIO_REPORT_TEXT = 256,      // every name and title buffer
    TOVIX_CARDIO_REPORT_BLOCKS = 42,     // 4-hour blocks of a week
    TOVIX_CARDIO_REPORT_HOURS = 4,       // hours of a block
    TOVIX_CARDIO_REPORT_MINUTES = 60,    // figures of an hour
    TOVIX_CARDIO_REPORT_RR_GROUPS = 6    // ten-minute RR groups of an hour
};

// One minute as the writer job sees it (filled by the processing thread
// while the job is idle).
typedef struct tTovixAlgCoreCardioReportMinute
{
    T_BOOL bStartReport;                 // compose the report folder, style sheet and main page first
    T_BOOL bCloseReport;                 // the week is over: rewrite the main page last
    T_BOOL bNewTimeBlock;
    T_BOOL bNewTimeSignalPage;
    T_BOOL bNewRrStatisticsPage;
    T_BOOL bRrStatisticsDone;            // RR figures of this minute
    T_INT iBlock, iHour, iMinute, iRrHour, iRrGroup, iRrPage;
    T_INT iStartBlock, iStartHour, iStartMinute, iStartRrGroup;
    T_INT iNumSamples;                   // of pdTimeSignalBuffer
    T_INT iSampleStep;                   // every a-th sample is drawn
    T_INT iNumRr;                        // of pdXAxisVector / pdYAxisVector (0: no RR figures)
    T_INT iNumBins;                      // of the density vectors
    double dBinMin, dBinMax;
    double dTachogramXMin;
    double dAbsMax;                      // largest finite magnitude of the minute
    char pcTachogramXLabel[TOVIX_CARDIO_REPORT_TEXT];
    char pcReportTimeStamp[TOVIX_CARDIO_REPORT_TEXT];
    char pcBlockFolder[TOVIX_CARDIO_REPORT_TEXT];
    char pcTimeSignalFolder[TOVIX_CARDIO_REPORT_TEXT];
    char pcRrStatisticsFolder[TOVIX_CARDIO_REPORT_TEXT];
    char pcBlockTitle[TOVIX_CARDIO_REPORT_TEXT];
    char pcTimeSignalPageTitle[TOVIX_CARDIO_REPORT_TEXT];
    char pcRrStatisticsPageTitle[TOVIX_CARDIO_REPORT_TEXT];
    char pcName[TOVIX_CARDIO_REPORT_TEXT];
    char pcGender[TOVIX_CARDIO_REPORT_TEXT];
    char pcHealthCondition[TOVIX_CARDIO_REPORT_TEXT];
    T_INT iAge, iHeight;
    T_FLOAT fWeight;
} tTovixAlgCoreCardioReportMinute;

// Patient data and time settings the tab hands over as one request; the
// processing thread takes the newest at the next report start.
typedef struct tTovixAlgCoreCardioReportRequest
{
    char pcName[TOVIX_CARDIO_REPORT_TEXT];
    char pcGender[TOVIX_CARDIO_REPORT_TEXT];
    char pcHealthCondition[TOVIX_CARDIO_REPORT_TEXT];
    T_INT iAge;
    T_INT iHeight;
    T_FLOAT fWeight;
    T_BOOL bRealTimeProcessing;
    int64_t tRecordingTime;              // start of the counted time (seconds since the epoch)
} tTovixAlgCoreCardioReportRequest;

typedef struct tTovixAlgCoreCardioReport
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMedChannels;                   // channel counts given to init and their sum (kept, not used)
    T_INT iNumOtherChannels;
    T_INT iNumChannels;
    T_INT iNumRrIntervals;                   // RR ring length of the histogram (0 without histogram)
    T_INT iNumRrDensityBins;                 // its bins (0 without histogram)
    T_INT iTimeSignalBufferLength;           // figure length + frameshift
    T_INT iTimeSignalFigureDuration;         // 60 s
    T_INT iTimeSignalFigureLength;           // 60 fs, rounded up
    T_INT iTimeSignalBufferFill;
    T_FLOAT* pfHelperVector;                 // [iNumRrIntervals]
    T_FLOAT* pfXAxisVector;
    T_FLOAT* pfYAxisVector;
    double* pdXAxisVector;
    double* pdYAxisVector;
    T_FLOAT* pfRrDensityXAxisVector;         // [iNumRrDensityBins]
    T_FLOAT* pfRrDensityYAxisVector;
    double* pdRrDensityXAxisVector;
    double* pdRrDensityYAxisVector;
    T_FLOAT* pfTimeSignalBuffer;             // [iTimeSignalBufferLength]
    T_FLOAT* pfTimeSignalXAxis;              // k / fs
    double* pdTimeSignalBuffer;              // plot copies of the drawn samples only
    double* pdTimeSignalXAxis;               // [iNumDrawnSamples]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonHistogram* psRrHistogram;  // not owned; may be null
    T_BOOL bHtmlOutputActive;
    T_BOOL bStartNewReport;
    T_BOOL bNewTimeBlock;
    T_BOOL bNewTimeSignalPage;
    T_BOOL bNewRrStatisticsPage;
    T_BOOL bRrStatisticsDone;
    T_BOOL bRealTimeProcessing;
    T_INT iRrFigureWidth;
    T_INT iRrFigureHeight;
    T_INT iRrImageWidth;
    T_INT iRrImageHeight;
    T_INT iTimeSignalFigureWidth;
    T_INT iTimeSignalFigureHeight;
    T_INT iTimeSignalImageWidth;
    T_INT iTimeSignalImageHeight;
    T_INT iNumDaysPerWeek;
    T_INT iNumBlocksPerDay;
    T_INT iNumHoursPerBlock;
    T_INT iNumBlocks;
    T_INT iNumFiguresPerHour;
    T_INT iNumRrGroupsPerHour;
    T_INT iNumFiguresPerRrGroup;
    T_INT iCurBlock;
    T_INT iCurHour;
    T_INT iCurMinute;
    T_INT iCurRrPage;
    T_INT iCurRrHour;
    T_INT iCurRrGroup;
    T_INT iFiguresSinceRrStatistics;         // 1 to 10
    T_INT iStartBlock;
    T_INT iStartHour;
    T_INT iStartMinute;
    T_INT iStartRrGroup;
    T_FLOAT fTachogramXMin;
    FILE* pHtmlFile;
    int64_t tCurrentTime;                    // end of the current figure (time_t)
    char pcReportsDirectory[TOVIX_CARDIO_REPORT_TEXT];  // configured root, ends in a separator; "" = no output
    char pcReportFolder[TOVIX_CARDIO_REPORT_TEXT];
    char pcStylesFolderName[TOVIX_CARDIO_REPORT_TEXT];   // "styles/"
    char pcFiguresFolderName[TOVIX_CARDIO_REPORT_TEXT];  // "figures/"
    char pcBlockFolder[TOVIX_CARDIO_REPORT_TEXT];
    char pcTimeSignalFolder[TOVIX_CARDIO_REPORT_TEXT];
    char pcRrStatisticsFolder[TOVIX_CARDIO_REPORT_TEXT];
    char pcPagePath[TOVIX_CARDIO_REPORT_TEXT];
    char pcTimeSignalPageName[TOVIX_CARDIO_REPORT_TEXT];
    char pcRrStatisticsPageName[TOVIX_CARDIO_REPORT_TEXT];
    char pcTimeSignalPageTitle[TOVIX_CARDIO_REPORT_TEXT];
    char pcRrStatisticsPageTitle[TOVIX_CARDIO_REPORT_TEXT];
    char pcBlockTitle[TOVIX_CARDIO_REPORT_TEXT];
    char pcPathBuffer[TOVIX_CARDIO_REPORT_TEXT];
    char pcTextBuffer[TOVIX_CARDIO_REPORT_TEXT];
    char*** pppcTimeSignalPageFileNames;        // [42][4][256], below the report folder, without ".html"
    char**** ppppcTimeSignalFileNames;          // [42][4][60][256]
    char**** ppppcTimeSignalFigureTitles;       // [42][4][60][256]
    char*** pppcRrStatisticsPageFileNames;      // [42][4][256]; "" = no such page
    char**** ppppcRrStatisticsGroupTitles;      // [42][4][6][256]
    char**** ppppcRrPoincareFigureFileNames;    // [42][4][6][256]
    char**** ppppcRrDensityFigureFileNames;
    char**** ppppcRrTachogramFigureFileNames;
    char pcFigureFileType[TOVIX_CARDIO_REPORT_TEXT];     // "svg"
    char pcTachogramXLabel[TOVIX_CARDIO_REPORT_TEXT];
    char pcWeekday[TOVIX_CARDIO_REPORT_TEXT];
    char pcReportTimeStamp[TOVIX_CARDIO_REPORT_TEXT];    // "%F_%H-%M-%S"
    char pcMinuteTimeStamp[TOVIX_CARDIO_REPORT_TEXT];    // "%F_%H-%M"
    char pcClockTime[TOVIX_CARDIO_REPORT_TEXT];          // "%R"
    tTovixAlgCoreHtmlout* psHtmlout;                     // owned; null = HTML output off
    char pcName[TOVIX_CARDIO_REPORT_TEXT];
    char pcGender[TOVIX_CARDIO_REPORT_TEXT];
    char pcHealthCondition[TOVIX_CARDIO_REPORT_TEXT];
    char pcPatientImage[TOVIX_CARDIO_REPORT_TEXT];
    T_INT iAge;                                          // years
    T_INT iHeight;                                       // cm
    T_FLOAT fWeight;                                     // kg
    struct tm sLocalTime;                                // local time of tCurrentTime
    // Reports started since init (the first one included).
    T_INT iNumReportsStarted;
    // Writer job: the minute handed over last, and its handle.  Everything
    // the job reads is copied into sMinute and the pd arrays at hand-over,
    // or lies in name-table entries the processing thread no longer writes.
    tTovixAlgCoreCardioReportMinute sMinute;
    // Whether the writer has a figure open: the writer's own flag, kept apart
    // from the processing thread's page flags above, which the compiler may
    // read in one word (the writer's byte among them would be a race to the
    // thread sanitizer).
    T_BOOL bFigureOpen;
    tTovixAlgCoreJob sWriterJob;
    // The writer thread of the report's own (owned), where the program had
    // no job pool at init; null otherwise.
    TovixJobPool* psOwnWriter;
    T_INT iSampleStep;                                   // every a-th sample is drawn (fs / a < 400)
    T_INT iNumDrawnSamples;                              // ceil(figure length / a)
    T_FLOAT fMinuteAbsMax;                               // running maximum of the minute being collected
    T_FLOAT fNextAbsMax;                                 // of the samples beyond it
    T_BOOL bReportPending;                               // the next minute handed over starts the report folder
    T_INT iNumMinutesSkipped;                            // minutes the writer was still busy for
    T_INT iNumMinutesWritten;                            // minutes the writer finished
    // Requests of the tab; the block in use is the last one taken.
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCardioReportRequest> sRequestSwap;
} tTovixAlgCoreCardioReport;

// Key "Rep", its arrays and its keys ("bActive", "bHtmlOutputActive",
// "pcName", "pcGender", "pcHealthCondition", "iAge", "iHeight", "fWeight").
const tTovixAlgCoreModuleType* TovixAlgCoreCardioReportGetType();

// Clock of the real-time stamps (seconds since the epoch); null restores the
// system clock.  Process-wide; not for use while reports are processing.
typedef int64_t (*TovixAlgCoreCardioReportClock)();
void TovixAlgCoreCardioReportSetClock(TovixAlgCoreCardioReportClock pfClock);

// The drawing calls of the writer job: one per plot wrapper of
// core/report/report_plot.h, with the same arguments, every member set.  A
// test installs its own set to run a whole week of minutes without drawing,
// or to see what a figure is given; null restores the plot wrappers.  The
// set must outlive its use.  Process-wide; not while a writer job runs.
typedef struct tTovixAlgCoreCardioReportPlotter
{
    int (*pfOpen)(const char* pcFileName, const char* pcDevice, int iRed, int iGreen, int iBlue, int iWidth,
                  int iHeight);
    void (*pfEnd)();
    void (*pfEnvironment)(double dXMin, double dXMax, double dYMin, double dYMax, int iJustification,
                          int iAxisStyle);
    void (*pfBox)(int iLineStyle, const char* pcXOptions, float fXTick, int iXSubticks, const char* pcYOptions,
                  float fYTick, int iYSubticks);
    void (*pfLine)(int iNumPoints, const double* pdX, const double* pdY, int iColor);
    void (*pfPoints)(int iNumPoints, const double* pdX, const double* pdY, int iSymbol, int iColor);
    void (*pfLabels)(const char* pcXLabel, const char* pcYLabel, const char* pcTitle, int iColor);
    void (*pfSetCharSize)(double dDefault, double dScale);
    void (*pfSetColorMap)(int iIndex, int iRed, int iGreen, int iBlue);
    void (*pfSetColor)(int iIndex);
    void (*pfSetWidth)(double dWidth);
} tTovixAlgCoreCardioReportPlotter;
void TovixAlgCoreCardioReportSetPlotter(const tTovixAlgCoreCardioReportPlotter* psPlotter);

// Where the writer runs without a job pool: on a thread of the report's own
// (true, the default), or inside the frame that completes the minute (false:
// the output of that frame, as the report wrote it before it had the
// thread; benchmarks and tests compare the two).  Process-wide; read at init.
void TovixAlgCoreCardioReportSetOwnWriter(bool bOwnWriter);
// Returns once the minute handed over last is written (at once when none
// is pending).  Not on the processing thread while it processes.
void TovixAlgCoreCardioReportWaitForWriter(const tTovixAlgCoreCardioReport* ps);

// Builder side (the tab): checks the three texts and hands the request over
// for the next report start.  0; 1 when a text holds a character the
// configuration file cannot keep (a double quote, "%" or a control
// character: the request is refused with a level-2 message naming it); 2
// when the request could not be allocated.  One builder at a time.
int TovixAlgCoreCardioReportRequestSettings(tTovixAlgCoreCardioReport* ps,
                                            const tTovixAlgCoreCardioReportRequest* psRequest);
// Copies a text into a 256-byte field of a request, cut at a UTF-8
// character boundary when it is longer than 255 bytes.
void TovixAlgCoreCardioReportCopyText(const char* pcSource, char* pcDestination);
// The character of a patient text that the configuration file cannot keep
// (0 when none): '"', '%' or a control character.
int TovixAlgCoreCardioReportRefusedCharacter(const char* pcText);

// psRrHistogram may be null (no RR statistics).  Null on failure.
tTovixAlgCoreCardioReport* TovixAlgCoreCardioReportInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        tTovixAlgCoreCommonHistogram* psRrHistogram,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMedChannels,
                                                        T_INT iNumOtherChannels);
// ppfIn [channels][iFrameshift]; only row 0 is used.
void TovixAlgCoreCardioReportProcess(tTovixAlgCoreCardioReport* ps, T_FLOAT** ppfIn);
// A new report starts at the next process call.  0.
int TovixAlgCoreCardioReportReset(tTovixAlgCoreCardioReport* ps);
int TovixAlgCoreCardioReportFree(tTovixAlgCoreCardioReport* ps);

#endif
