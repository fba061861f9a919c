#ifndef TOVIX_CORE_AMBSIM_LOMBARDSPK_H
#define TOVIX_CORE_AMBSIM_LOMBARDSPK_H
// Lombard speaker: measures the background noise level at the auxiliary
// microphones (analysis filterbank, noise estimation) and plays utterances
// of a data set of recordings made at several noise levels.  The data set
// is a Markov chain of states (question, answer, statement, control state);
// each state holds one recording per Lombard level.  For each utterance the
// recording whose noise level lies nearest to the measured one is loaded
// (by a job, while the current one plays, into the second of two wave
// readers that take turns), and a broadband gain corrects the remaining
// difference: 10^((noise - recording's noise) * inc / 20), limited to
// [fLGAGainMin, fLGAGainMax].
//
// Everything is read from "lombardspk.ini" (empty prefix; the states under
// "StateId<i>", possibly from the file named by "IniFileNameForDataSet";
// the wave readers' keys under "Signalsel").  At init the data set is
// checked: transition targets outside the data set are dropped, the
// probabilities of each state are normalised to sum 1, an output channel
// outside the loudspeakers becomes 0 (each with a warning); a data set
// without any active state is switched off.  A data set without the wave
// readers and a signal selection without the noise estimation are refused.
//
// Threads.  Process runs on the processing thread; the load job on a
// worker.  While a job is pending only it touches the load reader and the
// next-utterance fields; the processing thread takes them once it has seen
// the job done.  The job draws its transitions from the selection's own
// generator (reset draws from it too, after waiting for a pending job).
// fNoiseLevelDb, iCurrentState and iCurrentLevel are stored atomically
// (the job and the pages read them).  Process allocates, locks and logs
// nothing.
#include "core/common/filterbank_analysis.h"
#include "core/common/noiseest.h"
#include "core/common/wavreader.h"
#include "core/pal/random_fast.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_LOMBARDSPK_NAME_SIZE = 256,
    TOVIX_LOMBARDSPK_TYPE_SIZE = 64
};

typedef enum tTovixAlgCoreAmbsimUtteranceType
{
    TOVIX_UTTERANCE_QUESTION = 0,
    TOVIX_UTTERANCE_ANSWER = 1,
    TOVIX_UTTERANCE_STATEMENT = 2,
    TOVIX_UTTERANCE_CONTROL_STATE = 3,
    TOVIX_UTTERANCE_OTHER = 4
} tTovixAlgCoreAmbsimUtteranceType;

typedef struct tTovixAlgCoreAmbsimLombardspkState
{
    T_BOOL bActive;                       // 0: deactivated (no levels or no transitions)
    T_INT iStateId;
    T_INT iNumLombardLevel;
    char** ppcWavFileName;                // [iNumLombardLevel][256], common path applied
    T_FLOAT* pfSpeechLevel;               // [iNumLombardLevel] dB (shown and written, not used)
    T_FLOAT* pfNoiseLevel;                // [iNumLombardLevel] dB, ascending
    T_INT iUtteranceType;                 // tTovixAlgCoreAmbsimUtteranceType
    T_INT iNumTransition;
    T_FLOAT* pfTransitionProb;            // [iNumTransition], sum 1 after init
    T_INT* piTransitionID;                // [iNumTransition] target states
    T_INT iOutputChannel;                 // loudspeaker row of the utterances
    char acUtteranceType[TOVIX_LOMBARDSPK_TYPE_SIZE];  // as the file gives it
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreAmbsimLombardspkState;

typedef struct tTovixAlgCoreAmbsimLombardspkSignalsel
{
    T_BOOL bActiveSignalsel;
    T_BOOL bSignalselWavreaderEnabled;
    T_BOOL bLGAEnabled;
    T_BOOL bDataSetEnabled;
    T_BOOL bLGAActive;                    // the page's switch (atomic)
    T_INT iFrameshift;
    T_INT iFftSize;
    T_FLOAT fSampleRate;
    T_INT iNumAuxMicIn;
    T_INT iNumAuxLspOut;
    T_FLOAT* pfNoiseLevel;                // [iNumAuxMicIn] mean noise-estimate magnitude
    T_FLOAT fNoiseLevelDb;                // measured noise level (atomic)
    T_FLOAT fSignalselGlobalGaindB;       // 10
    T_FLOAT fLGAInc;                      // dB per dB, 0.5 (atomic)
    T_FLOAT fLGAGain;                     // linear, for the next frame
    T_FLOAT fLGAGainMin;                  // 0.05
    T_FLOAT fLGAGainMax;                  // 7
    T_INT iNumStatesOfDataSet;
    T_BOOL bNextLoaded;                   // processing thread only
    T_BOOL bLoadPending;                  // processing thread only
    tTovixAlgCoreJob sLoadJob;            // the pending load job
    T_FLOAT* pfLombardOut;                // [iFrameshift]
    T_INT iCurrentState, iCurrentLevel;   // atomic stores
    T_INT iCurrentFrames;
    T_INT iNextState, iNextLevel;         // written by the load job
    T_INT iNextFrames;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonWavreader* psLoadReader;
    tTovixAlgCoreCommonWavreader* psPlayReader;
    tTovixAlgCoreAmbsimLombardspkState** ppsDataSet;  // [iNumStatesOfDataSet]
    T_BOOL bGlobalGainGiven;              // fSignalselGlobalGaindB was in the file
    tTovixPalRng sRng;                    // transitions (load job and reset)
} tTovixAlgCoreAmbsimLombardspkSignalsel;

typedef struct tTovixAlgCoreAmbsimLombardspk
{
    T_BOOL bActiveLombardspk;
    T_BOOL bAnalysisFbMicInEnabled;
    T_BOOL bNoiseestimationEnabled;
    T_BOOL bSignalselectionEnabled;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftOrder;                      // FFT length (not an exponent), 512
    T_INT iNumAuxMicIn;
    T_INT iNumAuxLspOut;
    tTovixAlgCoreComplex** ppcSignal;     // [iNumAuxMicIn][iFftOrder / 2 + 1] microphone spectra
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnalysisFb;
    tTovixAlgCoreCommonNoiseest* psNoiseest;
    tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel;
} tTovixAlgCoreAmbsimLombardspk;

// Where the data set's keys are: "IniFileNameForDataSet" names another
// file, "CommonPath" is put in front of the relative recording names.
typedef struct tTovixAlgCoreAmbsimLombardspkDataSetFile
{
    char acIniFileName[TOVIX_LOMBARDSPK_NAME_SIZE];
    char acCommonPath[TOVIX_LOMBARDSPK_NAME_SIZE];
} tTovixAlgCoreAmbsimLombardspkDataSetFile;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimLombardspkGetType();
// The table of "CommonPath" (owner: tTovixAlgCoreAmbsimLombardspkDataSetFile).
const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimLombardspkGetDataSetPathTable();
const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimLombardspkSignalselGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimLombardspkStateGetType();

// Null on failure.
tTovixAlgCoreAmbsimLombardspk* TovixAlgCoreAmbsimLombardspkInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                T_INT iNumAuxMicIn, T_INT iNumAuxLspOut);
// ppfMic [iNumAuxMicIn][iFrameshift]; ppfOut [iNumAuxLspOut][iFrameshift] written.
void TovixAlgCoreAmbsimLombardspkProcess(tTovixAlgCoreAmbsimLombardspk* ps, T_FLOAT** ppfMic, T_FLOAT** ppfOut);
int TovixAlgCoreAmbsimLombardspkReset(tTovixAlgCoreAmbsimLombardspk* ps);
int TovixAlgCoreAmbsimLombardspkFree(tTovixAlgCoreAmbsimLombardspk* ps);

tTovixAlgCoreAmbsimLombardspkSignalsel* TovixAlgCoreAmbsimLombardspkSignalselInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_INT iFftSize, T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumAuxLspOut);
// ppfNoiseMag [iNumAuxMicIn][iFftSize / 2 + 1]; ppfOut as above.
void TovixAlgCoreAmbsimLombardspkSignalselProcess(tTovixAlgCoreAmbsimLombardspkSignalsel* ps, T_FLOAT** ppfNoiseMag,
                                                  T_FLOAT** ppfOut);
// Waits for a pending load job first.
int TovixAlgCoreAmbsimLombardspkSignalselReset(tTovixAlgCoreAmbsimLombardspkSignalsel* ps);
int TovixAlgCoreAmbsimLombardspkSignalselFree(tTovixAlgCoreAmbsimLombardspkSignalsel* ps);
// The load job (context: the selection).
void TovixAlgCoreAmbsimLombardspkSignalselLoadNext(void* pvSignalsel, int iArgument);

tTovixAlgCoreAmbsimLombardspkState* TovixAlgCoreAmbsimLombardspkStateInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                        T_INT iStateIndex);
int TovixAlgCoreAmbsimLombardspkStateFree(tTovixAlgCoreAmbsimLombardspkState* ps);
// Level whose noise band holds fNoiseDb (midpoints between neighbouring
// levels, strict), -1 exactly on a boundary.
T_INT TovixAlgCoreAmbsimLombardspkStateGetLevelIndex(const tTovixAlgCoreAmbsimLombardspkState* ps, T_FLOAT fNoiseDb);
// The next state drawn from the transitions with the generator given.
T_INT TovixAlgCoreAmbsimLombardspkStateDrawNextState(const tTovixAlgCoreAmbsimLombardspkState* ps,
                                                     tTovixPalRng* psRng);

#endif
