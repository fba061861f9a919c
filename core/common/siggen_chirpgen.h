#ifndef TOVIX_CORE_COMMON_SIGGEN_CHIRPGEN_H
#define TOVIX_CORE_COMMON_SIGGEN_CHIRPGEN_H
// Chirp generator: one sine sweep per channel from a start to a stop
// frequency within a rise time, then the stop frequency held.  Modes per
// channel: linear (frequency rises linearly: one sine per sample on a phase
// that adds the mid-sample frequency), logarithmic (a constant factor per
// sample) and linear recursive (complex rotations, no sine per sample, the
// outer cosine corrected once per frame).  A channel restarts by itself when
// its start, stop or rise time changes (one change per frame); bReset
// restarts all.
//
// Keys under the module's memory-context key: "bActive", per channel
// "pbActive%d", "piMode%d" (the mode's text), "pfAmplitude%d",
// "pfFrequencyStart%d", "pfFrequencyStop%d", "pfRiseTime%d".
//
// A logarithmic channel whose start is 0 starts at 0.001 Hz; one whose
// factor per second is within 1 % of 1, or that has no positive finite
// factor (a stop frequency of 0 or below), is switched to the linear mode
// with a warning.
//
// A channel whose settings or state have no finite value is silent.
//
// Threads: the tab writes the parameters, piMode and bReset while
// processing runs (relaxed stores); process reads them once per frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_CHIRP_LINEAR = 0,
    TOVIX_CHIRP_LOGARITHMIC = 1,
    TOVIX_CHIRP_LINEAR_RECURSIVE = 2
};

typedef struct tTovixAlgCoreCommonSiggenChirpgen
{
    T_BOOL bActive;                    // read by the embedding generator; default 0
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;               // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT* pfAmplitude;              // [n] linear
    T_FLOAT* pfFrequencyAct;           // [n] offset of the present frequency from the start, Hz
    T_FLOAT* pfFrequencyStart;         // [n] Hz
    T_FLOAT* pfFrequencyStop;          // [n] Hz
    T_FLOAT* pfFrequencyStep;          // [n] Hz per sample (linear sweeps)
    T_FLOAT* pfRiseTime;               // [n] s; 0: stop frequency at once
    T_FLOAT* pfFrequencyStartOld;      // [n] values at the last restart
    T_FLOAT* pfFrequencyStopOld;
    T_FLOAT* pfRiseTimeOld;
    T_FLOAT* pfExponent;               // [n] factor per sample (logarithmic)
    T_FLOAT* pfAngularFrequencyAct;    // [n] radians per sample (logarithmic)
    T_BOOL* pbActive;                  // [n] channel on
    T_INT* piMode;                     // [n] TOVIX_CHIRP_*
    T_INT iNumModes;                   // 3
    const char* const* ppcModeString;  // "linear", "logarithmic", "linear recursive"
    T_BOOL bReset;                     // restart every channel at the next frame
    T_INT* piCounter;                  // [n] samples since the restart (linear)
    T_FLOAT* pfSinInnerStates;         // [n] (linear recursive) increment per sample
    T_FLOAT* pfCosInnerStates;
    T_FLOAT* pfSinOuterStates;         // [n] (linear recursive) accumulated phase
    T_FLOAT* pfCosOuterStates;
    T_FLOAT* pfSinTable;               // [n] (linear recursive) growth of the increment
    T_FLOAT* pfCosTable;
    T_FLOAT* pfSinConst;               // [n] (linear recursive) increment at the stop frequency
    T_FLOAT* pfCosConst;
    T_FLOAT* pfPhaseState;             // [n] radians (linear, logarithmic)
} tTovixAlgCoreCommonSiggenChirpgen;

// Channels driven by an embedding module (flag exactly 1): switched on with
// the given amplitude, start, stop and rise time; the generator writes the
// present frequency (Hz) and phase (rad) back.  bReset restarts everything
// and ends every drive.
typedef struct tTovixAlgCoreCommonSiggenChirpgenExternalControl
{
    T_BOOL* pbActive;
    T_BOOL bReset;
    T_FLOAT* pfAmplitude;
    T_FLOAT* pfFrequencyAct;
    T_FLOAT* pfPhaseAct;
    T_FLOAT* pfFrequencyStart;
    T_FLOAT* pfFrequencyStop;
    T_FLOAT* pfRiseTime;
    T_INT iNumChannels;
} tTovixAlgCoreCommonSiggenChirpgenExternalControl;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenChirpgenGetType();
// Text of a mode ("linear", ...), "linear" for any other value.
const char* TovixAlgCoreCommonSiggenChirpgenModeText(T_INT iMode);

// pcModuleKey replaces the key "Chirpgenerator" when not empty; pcCaller
// extends the long name.  Null on failure.
tTovixAlgCoreCommonSiggenChirpgen* TovixAlgCoreCommonSiggenChirpgenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const tTovixAlgCoreConfig* psConfig,
                                                                        const char* pcModuleKey, const char* pcCaller,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                        T_INT iNumChannels);
void TovixAlgCoreCommonSiggenChirpgenProcess(tTovixAlgCoreCommonSiggenChirpgen* psChirp,
                                             tTovixAlgCoreCommonSiggenChirpgenExternalControl* psControl,
                                             T_FLOAT** ppfOut);
int TovixAlgCoreCommonSiggenChirpgenReset(tTovixAlgCoreCommonSiggenChirpgen* psChirp);
int TovixAlgCoreCommonSiggenChirpgenResetChannel(tTovixAlgCoreCommonSiggenChirpgen* psChirp, T_INT iChannel);
int TovixAlgCoreCommonSiggenChirpgenFree(tTovixAlgCoreCommonSiggenChirpgen* psChirp);

tTovixAlgCoreCommonSiggenChirpgenExternalControl* TovixAlgCoreCommonSiggenChirpgenInitExternalControl(
    tTovixAlgCoreCommonSiggenChirpgen* psChirp);
int TovixAlgCoreCommonSiggenChirpgenFreeExternalControl(tTovixAlgCoreCommonSiggenChirpgen* psChirp,
                                                        tTovixAlgCoreCommonSiggenChirpgenExternalControl* psControl);
int TovixAlgCoreCommonSiggenChirpgenDeactivateExternalControl(
    tTovixAlgCoreCommonSiggenChirpgenExternalControl* psControl);

#endif
