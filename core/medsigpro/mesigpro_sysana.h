#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_SYSANA_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_SYSANA_H
// ME system analysis: plays a table of excitation scenarios through the ME
// top's signal generator.  For every scenario and channel one of nine modes
// ("DISABLED", "OFF", "DC", "SINE", "CHIRP", "STEP", "RAMP", "WAV", "NOISE")
// sets the channel's sine, DC, chirp and wave sources in the generator's
// external-control record every frame; a scenario lasts its time (the frames
// k = 0, 1, ... up to the first k with k * N / fs >= T, that one included),
// then the next starts.  After the last one the channels are "OFF".
//
// Keys (file "medsigpro_mesigpro.ini", prefix "Sysana"): "bActive",
// "bActiveOnStart", "iNumScenarios" (at least 1), "ppcFileNameCh%d",
// "pfScenarioTimeSc%d" (s), and per scenario and channel "ppiModesSc%dCh%d"
// (a mode name; missing: "OFF", not one of the nine names exactly:
// "DISABLED"), "ppfAmplitudeStartSc%dCh%d", "ppfAmplitudeStopSc%dCh%d",
// "ppfAmplitudeStepAmpSc%dCh%d", "ppfAmplitudeStepTimeSc%dCh%d" (s),
// "ppfFrequencyStartSc%dCh%d", "ppfFrequencyStopSc%dCh%d" (Hz),
// "ppfFrequencyRiseTimeSc%dCh%d" (s).
//
// A "RAMP" whose step time is not above 0 jumps to its stop value (no
// infinite level reaches the coils).
//
// The tab starts, stops and restarts the sequence from its own thread through
// the request functions below; the processing thread takes the request at
// the top of its next frame, so a restart never meets a running frame.
// bScenariosRunning and bActiveOnStart are atomics; the progress the tab
// shows (iActScenario, iCurrentStep, fActTime) is stored with the
// shared-field stores.  The tab is asked to refresh at most about ten
// times a second.
#include "core/common/siggen.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_SYSANA_DISABLED = 0,
    TOVIX_SYSANA_OFF = 1,
    TOVIX_SYSANA_DC = 2,
    TOVIX_SYSANA_SINE = 3,
    TOVIX_SYSANA_CHIRP = 4,
    TOVIX_SYSANA_STEP = 5,
    TOVIX_SYSANA_RAMP = 6,
    TOVIX_SYSANA_WAV = 7,
    TOVIX_SYSANA_NOISE = 8,
    TOVIX_SYSANA_NUM_MODES = 9
};

// Requests of the tab, taken by the next frame.
enum
{
    TOVIX_SYSANA_REQUEST_NONE = 0,
    TOVIX_SYSANA_REQUEST_RESET = 1,  // restart the sequence
    TOVIX_SYSANA_REQUEST_START = 2,  // restart, then run
    TOVIX_SYSANA_REQUEST_STOP = 3    // both run flags off, then restart
};

enum
{
    TOVIX_SYSANA_FILE_NAME_SIZE = 256,
    // Longest wave file name the file keeps: its line (key, quotes and
    // name) must stay within the reader's 255 bytes.
    TOVIX_SYSANA_FILE_NAME_KEPT = 200,
    TOVIX_SYSANA_MAX_SCENARIOS = 4096
};

typedef struct tTovixAlgCoreMedsigproMesigproSysana
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    // Resonance-curve measurement of the tab (no processing here reads them).
    T_INT iResonanceCurveLength;      // 100
    T_FLOAT fMeasurementTime;         // 0.5 s
    T_INT iMeasurementFrames;         // trunc(0.5 fs / N + 0.5)
    T_INT iNumMe;                     // power channels
    T_INT iNumChannels;               // channels driven
    T_BOOL bMeasureFrequency;
    T_BOOL bMeasureAmplitude;
    T_INT iNumScenarios;
    T_INT iActScenario;               // 0 .. iNumScenarios (ended)
    T_FLOAT* pfScenarioTime;          // [scenarios] s
    T_FLOAT fTotalScenarioTime;
    T_FLOAT fActTime;                 // s since the sequence started
    T_INT** ppiModes;                 // [scenarios + 1][channels]; the last row: after the sequence
    T_FLOAT* pfAmplitudeAct;          // [channels]
    T_FLOAT** ppfAmplitudeStart;      // [scenarios][channels]
    T_FLOAT** ppfAmplitudeStop;
    T_FLOAT** ppfAmplitudeStepAmp;
    T_FLOAT** ppfAmplitudeStepTime;   // s
    T_FLOAT* pfFrequencyAct;          // [channels] Hz
    T_FLOAT* pfPhaseAct;              // [channels] rad
    T_FLOAT** ppfFrequencyStart;      // [scenarios][channels] Hz
    T_FLOAT** ppfFrequencyStop;
    T_FLOAT** pfFrequencyStepTime;    // rise time, s
    char** ppcFileName;               // [channels][256]
    const char* const* ppcModeString; // [9]
    T_INT iNumModes;
    T_BOOL bActiveOnStart;
    T_BOOL bScenariosRunning;
    T_INT* piCounter;                 // [channels] frames since the last step
    T_FLOAT* pfResonaceCurveFreqAmp;  // [100] for the tab
    T_FLOAT* pfResonaceCurveFreq;
    T_FLOAT* pfResonaceCurveAmpAmp;
    T_FLOAT* pfResonaceCurveAmp;
    T_INT iCurrentStep;               // frames in the current scenario
    T_FLOAT* pfPower;                 // [iNumMe] for the tab
    T_INT iRequest;                   // TOVIX_SYSANA_REQUEST_*, atomic
    T_INT iGuiFrames;                 // frames between two refresh requests
    T_INT iGuiCounter;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonSiggenExternalControl* psExternalControl;  // borrowed from the ME top
} tTovixAlgCoreMedsigproMesigproSysana;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSysanaGetType();
// Name of a mode, or "" outside 0..8.
const char* TovixAlgCoreMedsigproMesigproSysanaModeName(T_INT iMode);

// psConfig: the list of "medsigpro_mesigpro.ini" (may be null).  Null on
// failure (also without a complete external control).
tTovixAlgCoreMedsigproMesigproSysana* TovixAlgCoreMedsigproMesigproSysanaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMe,
    tTovixAlgCoreCommonSiggenExternalControl* psExternalControl);
// ppfMe not read.
void TovixAlgCoreMedsigproMesigproSysanaProcess(tTovixAlgCoreMedsigproMesigproSysana* ps, T_FLOAT** ppfMe,
                                                tTovixAlgCoreCommonSiggenExternalControl* psExternalControl);
// Restarts the sequence (processing thread: the ME top's reset).  0.
int TovixAlgCoreMedsigproMesigproSysanaReset(tTovixAlgCoreMedsigproMesigproSysana* ps);
// Any thread (the tab): restart, start or stop at the next frame.
void TovixAlgCoreMedsigproMesigproSysanaRequest(tTovixAlgCoreMedsigproMesigproSysana* ps, T_INT iRequest);
// The wave file of a generator channel, stored for the next init (the file
// keeps it between quotes, blanks included).  A name the file cannot hold
// ('%', '"', a control character, more than TOVIX_SYSANA_FILE_NAME_KEPT
// bytes) is refused with a level-2 message and the stored name kept: -1;
// else 0.  GUI thread.
int TovixAlgCoreMedsigproMesigproSysanaSetFileName(tTovixAlgCoreMedsigproMesigproSysana* ps, T_INT iChannel,
                                                   const char* pcName);
int TovixAlgCoreMedsigproMesigproSysanaFree(tTovixAlgCoreMedsigproMesigproSysana* ps);

#endif
