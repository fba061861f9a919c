#ifndef TOVIX_CORE_TOP_ALGCORE_H
#define TOVIX_CORE_TOP_ALGCORE_H

// The algorithmic core: one record and four functions.  Init (once, on the
// start-up job) reads parameters.ini, creates the families of processing
// modules it enables in a fixed order, and lays out every signal row of the
// core in one block ("ppfAll").  Process (once per frame, processing thread)
// runs the families in a fixed order over those rows; a disabled or inactive
// family costs a zeroing, copy or add of the rows it would have produced.
// Reset (at every start of processing) and Free (at shut-down).  Every walk
// over the families reads one table (family.h).
//
// Rows are [channels][frame shift] float arrays cut from ppfAll; a group
// with no channels has a null pointer.  The record is allocated zero-filled
// by its owner and outlives the core.  Init installs the record's globals as
// the process-wide ones (taking over the folder paths already set there);
// an owner whose record dies earlier (a test) re-installs the previous ones.
//
// Process allocates nothing, takes no lock and writes no message (the
// profiler may warn once about frame loss).

#include <atomic>

#include "core/runtime/deviceparameters.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/sal.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

// Modules of the families (their own headers, gathered in empty_families.h).
struct tTovixAlgCoreSyssim;
struct tTovixAlgCoreAmbsim;
struct tTovixAlgCoreAudioenh;
struct tTovixAlgCoreCtcPre;
struct tTovixAlgCoreCtcPost;
struct tTovixAlgCoreDialog;
struct tTovixAlgCoreMedsigpro;
struct tTovixAlgCoreMixer;
struct tTovixAlgCoreSpeechenh;
struct tTovixAlgCoreSyseval;
struct tTovixAlgCoreUwsigpro;
struct tTovixAlgCoreMeasrec;
struct tTovixAlgCoreHwtest;

enum
{
    // Largest channel count of one kind accepted from parameters.ini.
    TOVIX_ALGCORE_MAX_CHANNELS = 64,
    // Largest frame shift (samples) accepted from parameters.ini.
    TOVIX_ALGCORE_MAX_FRAMESHIFT = 16384
};

typedef struct tTovixAlgCoreMainParams
{
    T_BOOL bActiveOnStartup;
    tTovixAlgCoreMemManagement* psMemManagement;        // "Params"
    tTovixAlgCoreDeviceparameters* psDeviceparameters;  // owned

    // Family enables; cleared by init for families it could not create.
    T_BOOL bSyssimEnabled;
    T_BOOL bAmbsimEnabled;
    T_BOOL bAudioenhEnabled;
    T_BOOL bCtcPreEnabled;
    T_BOOL bCtcPostEnabled;
    T_BOOL bDialogEnabled;
    T_BOOL bExoEnabled;
    T_BOOL bMeasrecEnabled;
    T_BOOL bMedsigproEnabled;
    T_BOOL bMixerEnabled;
    T_BOOL bUwsigproEnabled;
    T_BOOL bSpeechenhEnabled;
    T_BOOL bSysevalEnabled;
    T_BOOL bHwTestEnabled;

    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;    // samples per frame

    // Rows of ppfAll, computed by the main signals' init.
    T_INT iNumAllSignals;
    T_INT iNumInputSignals;
    T_INT iNumOutputSignals;
    T_INT iNumInternalSignals;

    // Channel counts.  Keys iNumExtActIn and iNumExtSensOut are aliases of
    // iNumExtLspIn and iNumExtMicOut.
    T_INT iNumExtLspIn;
    T_INT iNumAudioIn;
    T_INT iNumStdMicIn;
    T_INT iNumAuxMicIn;
    T_INT iNumPhoneIn;           // phone rows speech enhancement receives
    T_INT iNumPhoneToCtcPre;     // phone input rows (default: iNumPhoneIn)
    T_INT iNumTtsIn;
    T_INT iNumMedIn;
    T_INT iNumHydIn;
    T_INT iNumExtMicOut;
    T_INT iNumHeadphoneOut;
    T_INT iNumStdLspOut;
    T_INT iNumAuxLspOut;
    T_INT iNumPhoneOut;          // phone rows speech enhancement produces
    T_INT iNumPhoneFromCtcPost;  // phone output rows (default: iNumPhoneOut)
    T_INT iNumRecognizerOut;
    T_INT iNumMedOut;
    T_INT iNumProjOut;
    T_INT iNumSpeechenhReferenceInternal;

    T_FLOAT fLatencyMs;  // overall input-output latency; -1 until processing starts
} tTovixAlgCoreMainParams;

typedef struct tTovixAlgCoreSpeechRecognitionResult
{
    T_BOOL bState;
    char* pcString;  // TOVIX_TEXT_SIZE characters
} tTovixAlgCoreSpeechRecognitionResult;

typedef struct tTovixAlgCoreMainSignals
{
    tTovixAlgCoreMemManagement* psMemManagement;  // "Signals"
    T_FLOAT** ppfAll;                             // [iNumAllSignals][iFrameshift]

    T_FLOAT** ppfInputs;  // first input row
    T_FLOAT** ppfStdMicIn;
    T_FLOAT** ppfAuxMicIn;
    T_FLOAT** ppfAudioIn;
    T_FLOAT** ppfPhoneIn;  // iNumPhoneToCtcPre rows
    T_FLOAT** ppfTtsIn;
    T_FLOAT** ppfMedIn;
    T_FLOAT** ppfExtLspIn;
    T_FLOAT** ppfHydIn;

    T_FLOAT** ppfOutputs;  // first output row
    T_FLOAT** ppfStdLspOut;
    T_FLOAT** ppfAuxLspOut;
    T_FLOAT** ppfExtMicOut;
    T_FLOAT** ppfHeadphoneOut;
    T_FLOAT** ppfPhoneOut;  // iNumPhoneFromCtcPost rows
    T_FLOAT** ppfRecognizerOut;
    T_FLOAT** ppfMedOut;
    T_FLOAT** ppfProjOut;

    T_FLOAT** ppfInternals;  // first internal row
    T_FLOAT** ppfSpeechenhToMixerInternal;    //  1: iNumStdLspOut
    T_FLOAT** ppfAudioenhToMixerInternal;     //  2: iNumStdLspOut
    T_FLOAT** ppfUwToMixerInternalLspOut;     //  3: iNumStdLspOut
    T_FLOAT** ppfUwToMixerInternalProjOut;    //  4: iNumProjOut
    T_FLOAT** ppfLspOutPrevFrameInternal;     //  5: iNumStdLspOut, loudspeakers of the previous frame
    T_FLOAT** ppfAuxLspOutPrevFrameInternal;  //  6: iNumAuxLspOut, likewise
    T_FLOAT** ppfAmbsimToAuxLspInternal;      //  7: iNumAuxLspOut
    T_FLOAT** ppfMedsigproToAuxLspInternal;   //  8: iNumAuxLspOut
    T_FLOAT** ppfSysevalToAuxLspInternal;     //  9: iNumAuxLspOut
    T_FLOAT** ppfSpeechenhReferenceInternal;  // 10: iNumSpeechenhReferenceInternal
    T_FLOAT** ppfStdMicAndSyssimInternal;     // 11: iNumStdMicIn
    T_FLOAT** ppfAuxMicAndSyssimInternal;     // 12: iNumAuxMicIn
    T_FLOAT** ppfPhoneToCtcPostInternal;      // 13: iNumPhoneOut, speech enhancement -> CTC post
    T_FLOAT** ppfPhoneToSpeechenhInternal;    // 14: iNumPhoneIn, CTC pre -> speech enhancement

    tTovixAlgCoreSpeechRecognitionResult* psSpeechRecognitionResult;
} tTovixAlgCoreMainSignals;

typedef struct tTovixAlgCore
{
    std::atomic<T_BOOL> bRun;  // processing wanted
    int iInitResult;           // 0 after a successful init
    tTovixAlgCoreMemManagement* psMemManagement;  // "Algcore"
    tTovixAlgCoreProfiler* psProfiler;            // "Algcore"
    tTovixAlgCoreGlobals sGlobals;
    tTovixAlgCoreMainParams sMainParams;
    tTovixAlgCoreMainSignals sMainSignals;

    // One module per family; meaningful only while its enable byte is set.
    tTovixAlgCoreSyssim* psSyssim;
    tTovixAlgCoreAmbsim* psAmbsim;
    tTovixAlgCoreAudioenh* psAudioenh;
    tTovixAlgCoreCtcPre* psCtcPre;
    tTovixAlgCoreCtcPost* psCtcPost;
    tTovixAlgCoreDialog* psDialog;
    tTovixAlgCoreMedsigpro* psMedsigpro;
    tTovixAlgCoreMixer* psMixer;
    tTovixAlgCoreSpeechenh* psSpeechenh;
    tTovixAlgCoreSyseval* psSyseval;
    tTovixAlgCoreUwsigpro* psUwsigpro;
    tTovixAlgCoreMeasrec* psMeasrec;  // created by the start-up job
    tTovixAlgCoreHwtest* psHwtest;
} tTovixAlgCore;

// Outcome in iInitResult and bRun.
void TovixAlgCoreInit(tTovixAlgCore* psCore, tTovixAlgCoreMemManagement* psParentMem,
                      tTovixAlgCoreProfiler* psParentProfiler);
void TovixAlgCoreProcess(tTovixAlgCore* psCore);
void TovixAlgCoreReset(tTovixAlgCore* psCore);
void TovixAlgCoreFree(tTovixAlgCore* psCore);

int TovixAlgCoreMainParamsInit(tTovixAlgCoreMainParams* psParams, tTovixAlgCoreMemManagement* psParentMem);
int TovixAlgCoreMainParamsFree(tTovixAlgCoreMainParams* psParams);
// Defaults of every field read from parameters.ini (no file access).
void TovixAlgCoreMainParamsSetDefaults(tTovixAlgCoreMainParams* psParams);
// The keys of parameters.ini (for its writer and tests).
const tTovixAlgCoreParamTable* TovixAlgCoreMainParamsGetTable();

int TovixAlgCoreMainSignalsInit(tTovixAlgCoreMainSignals* psSignals, tTovixAlgCoreMainParams* psParams,
                                tTovixAlgCoreMemManagement* psParentMem);
void TovixAlgCoreMainSignalsReset(tTovixAlgCoreMainSignals* psSignals, const tTovixAlgCoreMainParams* psParams);
int TovixAlgCoreMainSignalsFree(tTovixAlgCoreMainSignals* psSignals, const tTovixAlgCoreMainParams* psParams);

// One group of main signal rows as the signal access layer (and the
// plotter) sees it: the rows, their real count, the meaning of the row
// dimension, name and description, and whether the group belongs to this
// configuration at all.
typedef struct tTovixAlgCoreMainSignalGroup
{
    T_FLOAT** ppf;
    int iRows;
    TovixAlgCoreSalAxis eAxis;
    const char* pcName;
    const char* pcDescription;
    bool bCondition;
} tTovixAlgCoreMainSignalGroup;

enum
{
    // Groups the core registers itself: the mixer inputs.
    TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS = 10
};

// Fills pasGroups with the mixer input groups of an initialised core, in the
// order they are registered.
void TovixAlgCoreGetMixerInputGroups(const tTovixAlgCore* psCore,
                                     tTovixAlgCoreMainSignalGroup pasGroups[TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS]);
// A group is registered only when its condition holds and it has rows.
bool TovixAlgCoreMainSignalGroupExists(const tTovixAlgCoreMainSignalGroup* psGroup);
// Registers the group with the signal access layer as a time-domain float
// signal [rows][frame shift] in the main signals' context; the layer's result
// (0 ok).
int TovixAlgCoreRegisterMainSignalGroup(const tTovixAlgCore* psCore, const tTovixAlgCoreMainSignalGroup* psGroup);
// Registers every existing mixer input group: 0, or the first failure.
int TovixAlgCoreRegisterMixerInputs(tTovixAlgCore* psCore);

#endif
