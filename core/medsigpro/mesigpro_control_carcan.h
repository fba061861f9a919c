#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_CONTROL_CARCAN_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_CONTROL_CARCAN_H
// Carrier compensation of the ME control branch: per compensation channel
// one sine of the ME generator (the compensation carrier) whose phase and
// amplitude are searched frame by frame so that the carrier line left in the
// sensor spectrum becomes as small as possible.
//
// Per channel a small state machine: RUN lets the system settle for
// iNumWaitFrames + 2 frames and measures the error (the magnitude of the
// carrier bin in the analysis channel piErrorMEChannel), DECIDE compares it
// with the error of the previous decision, reverses the direction and halves
// the step of the current domain (phase or amplitude) when it grew, takes the
// next step and may switch the domain; LOCK holds the values once both steps
// are below their minimums (or after Stop).  Adjust resets the search and
// starts every channel: the frame that sees the request resets, the next
// stores the initial error, then RUN and DECIDE alternate.
//
// Keys (file "medsigpro_mesigpro.ini", opened by the init itself, prefix the
// module key: "ControlCarcan" under the control branch): "bActive",
// "iNumWaitFrames", "iNumWaitFramesUpdate", "iNumWaitDirectionMin",
// "iNumWaitDirectionMax", "fMinSwapRatio", "iNumSubbandsBW",
// "bUseCurrentAsInitial", "fPhaseRangeMin", "fPhaseRangeMinToStartAmp",
// "fAmplitudeRangeMin", "fAmplitudeUpperLimit" and per channel
// "piCenterSubbandCh%d", "piErrorMEChannelCh%d", "pfPhaseInitialCh%d",
// "pfPhaseRangeInitialCh%d", "pfAmplitudeInitialCh%d",
// "pfAmplitudeRangeInitialCh%d", "pfFrequencyCh%d".  Values outside their
// ranges are replaced (each with its Info message), also when the file is
// missing: the default centre subband 1278 lies outside small spectra.
//
// All-locked flag: every frame the module passes "every channel locked or
// off" to the I/O manager's analog gain control through the handle the I/O
// manager stores here (TovixAlgCoreMedsigproSetIoManagerHandle); with no
// handle nothing happens.
//
// Threads: the tab writes the bound parameters with TovixAlgCoreFieldStore,
// starts and stops the search only through Adjust and Stop; the frame reads
// every bound value once per frame and checks the centre subband and the
// error channel where it uses them.
#include "core/common/siggen_singen.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef enum TovixCarcanState
{
    TOVIX_CARCAN_STATE_RUN = 0,
    TOVIX_CARCAN_STATE_LOCK = 1,
    TOVIX_CARCAN_STATE_DECIDE = 2,
    TOVIX_CARCAN_STATE_START = 3
} TovixCarcanState;

typedef enum TovixCarcanDomain
{
    TOVIX_CARCAN_DOMAIN_PHASE = 0,
    TOVIX_CARCAN_DOMAIN_AMPLITUDE = 1
} TovixCarcanDomain;

typedef enum TovixCarcanDirection
{
    TOVIX_CARCAN_DIRECTION_UP = 0,
    TOVIX_CARCAN_DIRECTION_DOWN = 1
} TovixCarcanDirection;

typedef struct tTovixAlgCoreMedsigproMesigproControlCarcan
{
    T_BOOL bActive;                 // false: the control branch does not run the module
    T_INT iFrameshift;              // processing rate of the ME chain
    T_FLOAT fSampleRate;
    T_INT iNumChannelsAna;          // rows of the spectrum handed in
    T_INT iNumChannels;             // compensation channels (the generator's sine channels)
    T_INT iNumSubbands;             // iFftOrder / 2 + 1
    T_INT iFftOrder;                // FFT length of the analysis filterbank
    T_INT iNumSubbandsBW;           // width of the error window, 1
    T_INT* piCenterSubband;         // [channels] 1278
    T_INT* piErrorMEChannel;        // [channels] -1: channel off
    T_INT iNumWaitFrames;           // settling frames of RUN
    T_INT iNumWaitDirectionMin;     // 10
    T_INT iNumWaitDirectionMax;     // 40
    T_INT* peCurrentState;          // [channels] TovixCarcanState, LOCK
    T_INT* peCurrentStateDomain;    // [channels] TovixCarcanDomain, PHASE
    T_INT* peCurrentStateDirection; // [channels] TovixCarcanDirection, UP
    T_FLOAT fPhaseRangeMin;         // degrees, 0.001
    T_FLOAT fPhaseRangeMinToStartAmp;  // degrees, 1
    T_FLOAT fAmplitudeRangeMin;     // 0.1
    T_FLOAT* pfPhaseInitial;        // [channels] degrees, 0
    T_FLOAT* pfAmplitudeInitial;    // [channels] linear, 2
    T_FLOAT* pfPhaseRangeInitial;   // [channels] degrees, 90
    T_FLOAT* pfAmplitudeRangeInitial;  // [channels] relative, 0.5
    T_FLOAT* pfFrequency;           // [channels] Hz, 860
    T_BOOL bResetRequest;           // set by Adjust, taken by the next frame
    T_INT iNumWaitFramesUpdate;     // one GUI refresh every iNumWaitFramesUpdate + 2 frames
    T_FLOAT fAmplitudeUpperLimit;   // linear, 1
    T_FLOAT fMinSwapRatio;          // 0.3
    T_BOOL bUseCurrentAsInitial;    // a new search starts from the current values
    T_FLOAT** ppfSpec;              // [channels][iNumSubbandsBW] magnitudes of the error window
    T_FLOAT* pfError;               // [channels] now
    T_FLOAT* pfErrorInitial;        // [channels] at the start of the search
    T_FLOAT* pfErrorOld;            // [channels] at the previous decision
    T_FLOAT* pfGain;                // [channels] pfErrorInitial / pfError
    T_FLOAT* pfPhase;               // [channels] degrees
    T_FLOAT* pfAmplitude;           // [channels] linear
    T_FLOAT* pfPhaseCurrentRange;   // [channels] degrees
    T_FLOAT* pfAmplitudeCurrentRange;  // [channels] relative
    T_INT* piFrameCounter;          // [channels]
    T_INT* piDirectionCounter;      // [channels]
    T_INT* piSwapCounter;           // [channels]
    T_INT iUpdateCounter;           // frames since the last GUI refresh request
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    void* pvIoManagerHandle;        // the I/O manager (null: none), stored by the I/O manager
} tTovixAlgCoreMedsigproMesigproControlCarcan;

// Module type with the parameter tables: [0] the settings, [1] the
// per-channel keys.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproControlCarcanGetType();

// pcKey: the module key (the control branch passes "ControlCarcan"), also
// the prefix of the keys.  Null on failure.
tTovixAlgCoreMedsigproMesigproControlCarcan* TovixAlgCoreMedsigproMesigproControlCarcanInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsAna, T_INT iNumChannels, T_INT iNumSubbands,
    T_INT iFftOrder);
// ppcSpectrum [iNumChannelsAna][iNumSubbands]; psSine the generator's sine
// control (its own channel count bounds what is written; null: nothing
// written).
void TovixAlgCoreMedsigproMesigproControlCarcanProcess(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                       tTovixAlgCoreComplex** ppcSpectrum,
                                                       tTovixAlgCoreCommonSiggenSingenExternalControl* psSine);
int TovixAlgCoreMedsigproMesigproControlCarcanReset(tTovixAlgCoreMedsigproMesigproControlCarcan* ps);
int TovixAlgCoreMedsigproMesigproControlCarcanFree(tTovixAlgCoreMedsigproMesigproControlCarcan* ps);
// One amplitude step of channel iChannel in its current direction, bounded
// by fAmplitudeUpperLimit.
void TovixAlgCoreMedsigproMesigproControlCarcanStepAmplitude(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                             T_INT iChannel);

// Any thread (the tab): starts a new search on every channel (the reset
// request, then every state START; the frame serves them in that order).
void TovixAlgCoreMedsigproMesigproControlCarcanAdjust(tTovixAlgCoreMedsigproMesigproControlCarcan* ps);
// Any thread: every channel to LOCK; phase and amplitude stay in the
// generator.
void TovixAlgCoreMedsigproMesigproControlCarcanStop(tTovixAlgCoreMedsigproMesigproControlCarcan* ps);
// Any thread: the state of a channel as the frame last left it.
T_INT TovixAlgCoreMedsigproMesigproControlCarcanState(const tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                      T_INT iChannel);
// The centre subbands the checks of the values read accept (what a tab
// offers): iNumSubbandsBW / 2 .. number of subbands - iNumSubbandsBW.  A
// centre outside is still read inside the spectrum.
void TovixAlgCoreMedsigproMesigproControlCarcanCenterRange(const tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                           T_INT* piMin, T_INT* piMax);
// The I/O manager's handle (null: none); the frames pick it up at their
// next all-locked report.
void TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                                  void* pvIoManager);

#endif
