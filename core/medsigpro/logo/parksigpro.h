#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_PARKSIGPRO_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_PARKSIGPRO_H
// Parkinson signal-processing top ("Parksigpro"): owns the modules of the
// Parkinson examination (test manager, speech therapy, loudspeaker signal
// selection, two signal generators, analysis filterbank of the medical
// inputs, recording, pre-processing, signal analysis, HTML report) and runs
// them each frame in an order that follows the manager's state: 2 ready
// (task start once the GUI announced a measurement, the scenario plays and
// the last task's vowel-duration scan has ended), 3 running (analysis chain
// and recording), 4 task done (vowel-duration job, ambience fade-out,
// report section, advance), 0 idle (report footer).
//
// Configuration "parksigpro.ini" (no prefix): the switches of the children.
//
// Threads.  The frame runs on the processing thread and never waits.  The
// GUI writes a measurement under the manager's lock word (parkman.h,
// TovixAlgCoreLogoParkManGuiTryLock); the frame takes the same word with a
// non-blocking test-and-set and skips itself ("Loading active", at most once
// a second) while the GUI holds it, whether or not a command is pending, so
// the manager branch never reads a half-written measurement.  The next
// task's recording reset waits in whole frames until the vowel-duration job
// of the last task is done.  The task window's user controls are switched
// through core/runtime/app_services.h; GUI refresh requests carry the
// manager's module path.
//
// The report page is written by jobs (core/runtime/jobs.h), never by the
// frame: the head with the patient section (asked for when the patient data
// is entered), each task's section and the footer.  One write runs at a
// time, in page order: a later one waits in whole frames until the last is
// done, and the next task's start waits for its section (the section reads
// the task's texts).  The patient's texts are copied when the head is asked
// for.  Without a pool the writes run at once, in the frame.  Reset and Free
// wait for the writes still to come, so the page is whole when the top is
// freed.

#include <cstdio>

#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreAmbsim;
struct tTovixAlgCoreHtmlout;
struct tTovixAlgCoreCommonSiggen;
struct tTovixAlgCoreCommonSiggenExternalControl;
struct tTovixAlgCoreCommonSigsel;
struct tTovixAlgCoreCommonFilterbankAnalysis;
struct tTovixAlgCoreLogoParkMan;
struct tTovixAlgCoreLogoParkSpeechtherapy;
struct tTovixAlgCoreLogoParkRec;
struct tTovixAlgCoreLogoParkPreproc;
struct tTovixAlgCoreLogoParkSigana;

// The ambience module's fade-out as the top uses it (the module's own
// functions by default; a test may put its own).
typedef void (*TovixAlgCoreLogoParkStartFadeOut)(struct tTovixAlgCoreAmbsim* psAmbsim);
typedef T_INT (*TovixAlgCoreLogoParkFadeOutFrames)(const struct tTovixAlgCoreAmbsim* psAmbsim);

typedef struct tTovixAlgCoreLogoParkOffana
{
    T_FLOAT* pfTimeEnvelope;       // the recording's scan tables (parkrec.h)
    T_INT* piTimeEnvelopeIndex;
    T_FLOAT* pfActFrame;
} tTovixAlgCoreLogoParkOffana;

typedef struct tTovixAlgCoreLogoPark
{
    T_BOOL bActive;
    T_BOOL bActiveOnStartup;
    T_INT iFrameshift;
    T_INT iFftSize;
    T_INT iNumBins;
    T_FLOAT fSampleRate;
    T_INT iNumMicIn;
    T_INT iNumMedIn;
    T_INT iNumMedOut;
    T_INT iNumLspOut;
    T_INT iNumSpeechTherapyOut;    // 1
    T_INT iNumSiggenLspOut;        // 1
    T_INT iNumSiggenMedOut;        // iNumMedOut
    T_BOOL bManagerEnabled;
    T_BOOL bSigAnaEnabled;
    T_BOOL bRecordingEnabled;
    T_BOOL bFbAnaEnabled;
    T_BOOL bSiggenEnabledLsp;
    T_BOOL bSiggenEnabledMed;
    T_BOOL bSigselEnabled;
    T_BOOL bSiganaPreproEnabled;
    T_BOOL bSpeechTherapyEnabled;
    T_BOOL bTrainingEnabled;       // read by the Parkinson tab only
    T_BOOL bHtmlOutputActive;
    FILE* pReportFile;             // open only while a section is appended
    char pcReportFileName[TOVIX_TEXT_SIZE];
    T_FLOAT** ppfSpeechTherapyOutput;  // [iNumSpeechTherapyOut][F]; zero without the speech therapy
    T_FLOAT** ppfSiggenout;            // [iNumSiggenLspOut][F]
    T_FLOAT* pfPreproOut;              // [F]
    T_FLOAT* pfAnaResults;             // [3], with the recording
    tTovixAlgCoreComplex** ppcFbanaOut;  // [iNumMedIn][iNumBins]
    tTovixAlgCoreLogoParkOffana Offana;
    T_FLOAT fOffanaBlockLengthMs;      // 10 ms
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreHtmlout* psHtmlout;
    struct tTovixAlgCoreCommonSiggen* psSiggenLsp;
    struct tTovixAlgCoreCommonSiggen* psSiggenMed;
    struct tTovixAlgCoreCommonSiggenExternalControl* psSiggenLspControl;
    struct tTovixAlgCoreCommonSiggenExternalControl* psSiggenMedControl;
    struct tTovixAlgCoreLogoParkMan* psMan;
    struct tTovixAlgCoreLogoParkSpeechtherapy* psSpeechTherapy;
    struct tTovixAlgCoreCommonSigsel* psSigsel;
    struct tTovixAlgCoreCommonFilterbankAnalysis* psFbAna;
    struct tTovixAlgCoreLogoParkRec* psRec;
    struct tTovixAlgCoreLogoParkPreproc* psPreproc;
    struct tTovixAlgCoreLogoParkSigana* psSigana;
    // Own working state.
    struct tTovixAlgCoreAmbsim* psAmbsim;
    TovixAlgCoreLogoParkStartFadeOut pfStartFadeOut;
    TovixAlgCoreLogoParkFadeOutFrames pfFadeOutFrames;
    char pcManagerPath[TOVIX_TEXT_SIZE];  // the manager's module path, the refresh request's text
    T_FLOAT** apppfSigselIn[3];            // microphone, speech therapy, loudspeaker generator
    T_FLOAT** apppfSigselOut[1];
    T_FLOAT* apfPreproRow[1];              // one-row view of pfPreproOut
    T_BOOL bReportOpenFailed;              // the page's failed open was reported in this examination
    // Report writes waiting for the one in progress, in page order (head,
    // task section, footer), and the job of that one.
    T_BOOL bReportHeadPending;
    T_BOOL bReportSectionPending;
    T_BOOL bReportFooterPending;
    T_BOOL bReportNameCut;                 // the page's name did not fit: not opened
    tTovixAlgCoreJob sReportJob;
    char pcReportPatient[4][TOVIX_TEXT_SIZE];  // name, age, gender, severity as the head was asked for
    tTovixAlgCoreMessageLimiter sLoadingLimiter;
} tTovixAlgCoreLogoPark;

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkGetType();
// The switches of "parksigpro.ini" (read without prefix), for the writer.
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkSettings();
inline constexpr char kTovixParkSigproMainPage[] = "parkinson_analysis_main";

// Null on failure (the failing child named at level 3), with everything it
// made freed.
tTovixAlgCoreLogoPark* TovixAlgCoreLogoParkInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, T_INT iNumMedIn, T_INT iNumMicIn,
                                                T_INT iNumLspOut, T_INT iNumMedOut,
                                                struct tTovixAlgCoreAmbsim* psAmbsim);
// ppfMic [iNumMicIn][F], ppfMed [iNumMedIn][F], ppfAmbsim [iNumLspOut][F];
// ppfLspOut [iNumLspOut][F] and ppfMedOut [iNumMedOut][F] are written only
// while an analysis task runs.
void TovixAlgCoreLogoParkProcess(tTovixAlgCoreLogoPark* ps, T_FLOAT** ppfMic, T_FLOAT** ppfMed,
                                 T_FLOAT** ppfAmbsim, T_FLOAT** ppfLspOut, T_FLOAT** ppfMedOut);
int TovixAlgCoreLogoParkReset(tTovixAlgCoreLogoPark* ps);
// Report writes run by the calling thread so far (the report's jobs count
// themselves on the thread that runs them).
int TovixAlgCoreLogoParkReportWritesOnThisThread();
int TovixAlgCoreLogoParkFree(tTovixAlgCoreLogoPark* ps);

#endif
