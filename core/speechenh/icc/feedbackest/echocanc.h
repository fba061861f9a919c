#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_H
// ICC echo canceller: per microphone and reference a partitioned subband
// NLMS filter (stored conjugated) whose summed output estimates the echo of
// the references in the microphone; the estimate is subtracted with a
// per-bin divergence guard.  A control block around the adaptation (noise
// estimation, remote activity, delay, coupling factors, shadow filters for
// room-change detection, mel-band local speech) sets the step sizes and
// estimates the residual echo for the post-filter.
//
// Notation: M microphones, R references, K subbands, P partitions, S shadow
// subbands, B mel bands, fs sample rate, N frameshift.  Magnitudes in the
// control are |re| + |im|.  Keys are read with an empty prefix ("EC..."),
// the field of a key is its name without "EC".
//
// Buffers: every buffer that some enabled step reads exists, whatever the
// other bEnabled* switches say (noise estimations, remote activity, coupling
// factors, step sizes, residual scratch); only the shadow filters, the mel
// analysis and the per-pair switches follow their own switch, and every
// reader of them checks that switch.  bEnabled* is fixed after init;
// bActive*, the per-pair switches and numeric parameters may be written by
// the GUI between frames (scalars with TovixAlgCoreFieldStore).  Writes of
// more than one element (a row of step sizes, coupling factor vectors, a
// room-change reaction, a reset) are posted as commands (the Post functions
// below) and applied at the start of the next frame.
//
// Room changes: a hard reaction resets the coupling factors once and leaves
// the indicator at the threshold times ECHardThresholdFactor; while that is
// above the threshold it is held (no accumulation, no further reaction)
// until a shadow filter falls behind its main filter and clears it.
//
// Process allocates, locks and logs nothing.
#include "core/common/mel_filterbank.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/command_mailbox.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccEchocanc
{
    // Sizes and switches.
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iFftSize;
    T_INT iNumMics;      // M
    T_INT iNumRefs;      // R
    T_INT iNumSubbands;  // K
    T_FLOAT fOperationBandwidth;  // Hz
    T_BOOL bEnabledDelayEstimation;
    T_BOOL bEnabledConvolution;
    T_BOOL bEnabledAdaptation;
    T_BOOL bEnabledStepsizeComp;
    T_BOOL bEnabledNoiseest;
    T_BOOL bEnabledRad;
    T_BOOL bEnabledProjectionFilter;  // stored only
    T_BOOL bEnabledShadowFilters;
    T_BOOL bEnabledCouplingFactors;
    T_BOOL bEnabledStepsizeControl;
    T_BOOL bEnabledEnclosureDislocationDetection;
    T_BOOL bEnabledLocalSpeechDetection;
    T_BOOL bActiveEchoSubtraction;
    T_BOOL bActiveConvolution;
    T_BOOL bActiveAdaptation;
    T_BOOL bActiveStepsizeComp;
    T_BOOL bActiveNoiseest;
    T_BOOL bActiveRad;
    T_BOOL bActiveProjectionFilter;  // stored only
    T_BOOL bActiveDelayEstimation;
    T_BOOL bActiveShadowFilters;
    T_BOOL bActiveCouplingFactors;
    T_BOOL bActiveStepsizeControl;
    T_BOOL bAdaptiveCouplingLspMic;
    T_BOOL bAdaptiveCouplingMic;
    T_BOOL bActiveEnclosureDislocationDetection;
    T_BOOL bActiveFrequencySmoothingResidualEcho;
    T_BOOL bActiveSoftRoomChangeDetection;
    T_BOOL bActiveHardRoomChangeDetection;
    T_BOOL** ppbActiveConvolution;  // [M][R], only with bEnabledConvolution
    T_BOOL** ppbActiveAdaptation;   // [M][R], only with bEnabledAdaptation
    T_BOOL bActiveLocalSpeechDetection;
    T_BOOL bActiveResidualechoEstimation;

    // Filter and signal history.
    T_INT iImpRespLengthInFrames;  // P
    T_FLOAT fImpRespLengthInMs;
    T_INT iSignalMatrixTimeFrameIndex;  // newest history slot, 0 .. P-1
    tTovixAlgCoreComplex* pcNlmsTemp1;  // [K]
    T_FLOAT* pfNlmsTemp2;               // [K] any-reference activity, then adaptation scratch
    tTovixAlgCoreComplex* pcNlmsTemp3;  // [K]

    // Remote activity detection and magnitudes.
    T_FLOAT* pfRadMinSnr;  // [K]
    T_FLOAT fRadMinSnrInDb;
    T_FLOAT fRadMinActiveSubbandsInPercent;
    T_INT iRadMinActiveSubbands;
    T_FLOAT fTimeConstSmMagdBperSecond;
    T_FLOAT fSmoothingConstSmMag;

    // Coupling factors.
    T_FLOAT fRisingTimConstCouplingdBperSecond;
    T_FLOAT fRisingTimConstCoupling;
    T_FLOAT fFallingTimConstCouplingdBperSecond;
    T_FLOAT fFallingTimConstCoupling;
    T_FLOAT fRisingTimConstCouplingMicdBperSecond;
    T_FLOAT fRisingTimConstCouplingMic;
    T_FLOAT fFallingTimConstCouplingMicdBperSecond;
    T_FLOAT fFallingTimConstCouplingMic;
    T_FLOAT fCouplingFactorsMicIniIndB;
    T_FLOAT fCouplingFactorsLspIniIndB;
    T_FLOAT fCouplingFactorsMicIni;
    T_FLOAT fCouplingFactorsLspIni;
    T_FLOAT fFreqDecayParamIndBperHertz;
    T_FLOAT fFreqDecayParam;
    T_FLOAT** ppfTempSmoothedEcho;  // [M][K]
    T_FLOAT** ppfTempInstantEcho;   // [M][K] previous residual echo estimate
    T_FLOAT fCouplingMicSnr;
    T_FLOAT fCouplingSnrIndB;
    T_FLOAT fCouplingSnr;

    // Delay estimation.
    T_INT iDelayEstSubbandIndex;
    T_FLOAT fSubbandLimitInHz;
    T_INT iDelayEstNumSubbandsPerFrame;
    T_FLOAT fSmoothDelayIndBperSecond;
    T_FLOAT fSmoothingConstDelay;
    T_FLOAT fDecayConstantIndB;
    T_FLOAT fDecayConstant;

    // Shadow filters and noise estimation parameters.
    T_INT iNumSubbandsShadowFilters;  // S
    T_INT* piSubbandShadowFilters;    // [S], each in 0 .. K-1
    T_FLOAT fShadowFiltersStepsize;
    T_FLOAT fRemoteNoiseThresholdIndB;
    T_FLOAT fRemoteNoiseIncIndBperSecond;
    T_FLOAT fRemoteNoiseDecIndBperSecond;
    T_FLOAT fNoiseThresholdIndB;
    T_FLOAT fNoiseIncIndBperSecond;
    T_FLOAT fNoiseDecIndBperSecond;

    // Enclosure dislocation (room change) detection.
    T_FLOAT fSoftEnclosureChangeConstIndB;
    T_FLOAT fSoftEnclosureChangeConst;
    T_FLOAT fSoftEnclosureChangeIncrement;
    T_INT iSoftEnclosureNumFrames;
    T_FLOAT fSoftEnclosureNumSubbandsInPercent;
    T_FLOAT fSoftEnclosureThreshold;
    T_FLOAT fSoftEnclosureChangeMultiplicativeIndBPerSecond;
    T_FLOAT fSoftEnclosureChangeMultiplicative;
    T_FLOAT fMaxCouplingFactorsValueIndB;
    T_FLOAT fMaxCouplingFactorsValue;
    T_FLOAT fMaxErrorCouplingFactorsValueIndB;
    T_FLOAT fMaxErrorCouplingFactorsValue;
    T_FLOAT fSoftEnclosureMaxIncrementPerFrame;
    T_FLOAT fSoftThresholdFactor;
    T_FLOAT fHardEnclosureChangeConstIndB;
    T_FLOAT fHardEnclosureChangeConst;
    T_FLOAT fHardEnclosureChangeIncrement;
    T_INT iHardEnclosureNumFrames;
    T_FLOAT fHardEnclosureNumSubbandsInPercent;
    T_FLOAT fHardEnclosureThreshold;
    T_FLOAT fHardEnclosureMaxIncrementPerFrame;
    T_FLOAT fHardThresholdFactor;
    T_FLOAT fShadowFiltersResetConstIndB;
    T_FLOAT fShadowFiltersResetConst;

    // Residual echo, local speech detection and divergence.
    T_FLOAT fT60TimeInMilliseconds;
    T_FLOAT fT60Decay;  // per frame
    T_INT iNumMelbands;  // B
    T_FLOAT* pfTempAbs;  // [K]
    T_FLOAT fMaxDistanceIndB;
    T_FLOAT fMaxDistance;  // stored only
    T_FLOAT fNoiseEstConstantIndB;
    T_FLOAT fNoiseEstConstant;
    T_FLOAT fSmoothConstDeltaIndB;
    T_FLOAT fSmoothConstDelta;
    T_FLOAT fSmoothConstWtIndB;
    T_FLOAT fSmoothConstWt;
    T_FLOAT fEchoOverEstNoSpeechIndB;
    T_FLOAT fEchoOverEstNoSpeech;
    T_FLOAT fEchoOverEstNoSpeechThreshold;
    T_FLOAT fEchoOverEstPartialIndB;
    T_FLOAT fEchoOverEstPartial;
    T_FLOAT fEchoOverEstPartialThreshold;  // dB
    T_FLOAT fEchoOverEstFullIndB;
    T_FLOAT fEchoOverEstFull;
    T_FLOAT fEchoOverEstFullThreshold;  // stored only
    T_FLOAT fStepSizeThreshold;         // stored only
    T_INT iIncrementConstantErrorCounter;
    T_INT iDecrementConstantErrorCounter;
    T_INT iMaxErrors;
    T_FLOAT fMaxDeltaInputOutput;
    T_FLOAT fMaxDeltaInputOutputdB;
    T_FLOAT fCouplingLspMicStartValueAfterResetdB;  // stored only
    // The error coupling of a bin that the divergence guard finds worse than
    // its microphone over the filter's length (without the hard reaction).
    T_FLOAT fCouplingMicStartValueAfterResetdB;
    T_FLOAT fAttenuationConstant;
    T_FLOAT fAttenuationConstantIndBperSecond;
    T_FLOAT fEmergancyThreshold;

    // Signal buffers.
    tTovixAlgCoreComplex*** pppcInputSignalMatrix;             // [R][P][K]
    T_FLOAT*** pppfInputPower;                                 // [R][P][K] re^2 + im^2 of each history slot
    tTovixAlgCoreComplex**** ppppcEstimatedFrequencyResponse;  // [M][R][P][K], conjugated
    T_FLOAT** ppfStepSizeMatrix;                               // [M][K]
    tTovixAlgCoreComplex** ppcFilteredSignal;                  // [M][K] echo estimate D
    tTovixAlgCoreComplex** ppcCompensatedInternal;             // [M][K] error E
    T_FLOAT*** pppfSignalNorm;                                 // [M][R][K]
    T_FLOAT** ppfRemoteVoiceActivity;                          // [R][K]
    T_FLOAT** ppfCouplingFactorsMic;                           // [M][K]
    T_FLOAT*** pppfCouplingFactorsLspMic;                      // [M][R][K]
    T_FLOAT** ppfEstimatedDelayOfExcitationSignal;             // [M][R] frames
    T_FLOAT*** pppfSmoothedDelayedExcitationSignals;           // [M][R][K]
    T_FLOAT** ppfSmoothedEstEchocomponent;                     // [M][K]
    T_FLOAT** ppfResidualTemp;                                 // [M][K]
    tTovixAlgCoreComplex**** ppppcEstimatedFrequencyResponseShadowFitlers;  // [M][R][P][S]
    T_FLOAT** ppfStepSizeMatrixShadowFilters;                  // [M][S]
    tTovixAlgCoreComplex** ppcFilteredSignalShadowFilters;     // [M][S]
    tTovixAlgCoreComplex** ppcCompensatedOutShadowFilters;     // [M][S]
    T_FLOAT** ppfSmoothedErrorShadowFilters;                   // [M][S]
    T_FLOAT* pfDeltaDislocationIndicator;                      // [M]
    T_FLOAT** ppfEstimatedEchoInMelLog;                        // [M][B]
    T_FLOAT** ppfMicrophoneInMelLog;                           // [M][B]
    T_FLOAT** ppfNoiseEstMicInMelLog;                          // [M][B]
    T_FLOAT** ppfEstimatedEchoInMel;                           // [M][B]
    T_FLOAT** ppfMicrophoneInMel;                              // [M][B]
    T_FLOAT** ppfNoiseEstMicInMel;                             // [M][B]
    T_FLOAT* pfResidualEchoOverEst;                            // [M]
    T_FLOAT* pfNormalizedWeighting;                            // [M]
    T_FLOAT* pfDistanceDelta;                                  // [M] dB
    T_INT** ppiDivergenceCounter;                              // [M][K]
    T_INT*** pppiDelayArg;                                     // [M][R][K] strongest partitions, by visit order
    T_BOOL** ppbDelaySearched;                                 // [M][R] pppiDelayArg holds this frame's search
    T_FLOAT* pfSlotWeight;                                     // [P] scratch: partition weight of each history slot
    T_FLOAT* pfMaxRemoteActivity;                              // [K] scratch: largest remote activity over the refs
    // Error and microphone power smoothed over the filter's length (1/P per
    // frame): the divergence guard's measure of whether the filter makes a
    // bin worse over the time it covers.
    T_FLOAT** ppfGuardErrorPower;                              // [M][K]
    T_FLOAT** ppfGuardMicPower;                                // [M][K]
    T_FLOAT*** pppfFilterMagnitude;                            // [M][R][K] sum of |re| + |im| over the partitions
    T_FLOAT** ppfPartitionMagnitude;                           // [R][P] sum of |re| + |im| over mics and subbands
    T_FLOAT** ppfPartitionWeight;                              // [R][P] step-size weight, mean 1 over P
    T_FLOAT*** pppfWeightedNorm;                               // [M][R][K] reference power, partitions weighted
    T_INT iPartitionCursor;                                    // next partition whose magnitude is taken
    T_FLOAT* pfPartitionSum;                                   // [K] scratch
    T_FLOAT** ppfExcitationSpan;                               // [R][K] RMS magnitude over the partitions

    // Children.
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreProfiler* psProfilerConvolution;
    tTovixAlgCoreProfiler* psProfilerAdaptation;
    tTovixAlgCoreProfiler* psProfilerControl;
    tTovixAlgCoreCommonNoiseestBasic* psNoiseestRemote;         // over the R references
    tTovixAlgCoreCommonNoiseestBasicExtended* psNoiseestLocal;  // over M: error, microphone
    tTovixAlgCoreCommonMelFilterbank* psMelFilterbankEcho;
    tTovixAlgCoreCommonMelFilterbank* psMelFilterbankMic;

    // Set in frames whose control block produced a fresh residual echo
    // estimate: the overestimation factor is applied to that estimate only,
    // never again to an old one.
    T_BOOL bResidualEchoFresh;

    // Commands of other threads, run at the start of every frame.
    tTovixAlgCoreCommandMailbox sCommands;
} tTovixAlgCoreSpeechenhIccEchocanc;

// Key "Echocanc", long name "Echo cancellation", the "EC..." parameters.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccEchocancGetType();

// Null when the module cannot be made (sizes below 1 with a level-3
// message, allocation or child failure).  iNumSubbandsCaller is the subband
// count of the spectra Process receives; K is limited to it (level-2
// warning).
tTovixAlgCoreSpeechenhIccEchocanc* TovixAlgCoreSpeechenhIccEchocancInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iFrameshift,
    T_INT iNumSubbandsCaller, T_INT iNumMics, T_INT iNumRefs);
// Recomputes every derived factor and threshold from the configured values
// (the sizes K, P and S are not changed).
void TovixAlgCoreSpeechenhIccEchocancUpdateDerived(tTovixAlgCoreSpeechenhIccEchocanc* ps);
// The computed shadow-subband list for K subbands and S entries (bReduced:
// S was cut down to K); every entry in 0 .. K-1.
void TovixAlgCoreSpeechenhIccEchocancShadowSubbands(T_INT iNumSubbands, T_INT iNumShadow, T_BOOL bReduced,
                                                    T_INT* piList);
// One frame: ppcMic Y [M][K], ppcRef X [R][K] in, ppcOut [M][K] and
// ppfResidualEcho [M][K] out (subbands 0 .. K-1 written); *pbRemoteActive is
// only ever set to 1.
void TovixAlgCoreSpeechenhIccEchocancProcess(tTovixAlgCoreSpeechenhIccEchocanc* ps, tTovixAlgCoreComplex** ppcMic,
                                             tTovixAlgCoreComplex** ppcRef, tTovixAlgCoreComplex** ppcOut,
                                             T_FLOAT** ppfResidualEcho, T_BOOL* pbRemoteActive);
int TovixAlgCoreSpeechenhIccEchocancReset(tTovixAlgCoreSpeechenhIccEchocanc* ps);

// Commands for a running canceller, from any thread but the processing one;
// each takes effect whole at the start of the next frame.  They return 0,
// -1 for an index outside the canceller (nothing posted), or the mailbox's
// TOVIX_COMMAND_MAILBOX_FULL when the frames have not yet taken the commands
// posted before (nothing posted; post again after a frame).  An index of -1
// means every microphone (reference).  A value for one filter, microphone or
// detection replaces the one still waiting for the same target, so edits
// made while no frame runs (processing stopped) keep one slot per target and
// the last one reaches the first frame; resets, reactions and values for
// every index keep their own place in the order.
//
// The reset of TovixAlgCoreSpeechenhIccEchocancReset.
int TovixAlgCoreSpeechenhIccEchocancPostReset(tTovixAlgCoreSpeechenhIccEchocanc* ps);
// Every subband of the step-size row(s) to fValue (a fixed step size; the
// step-size computation overwrites it while it runs).
int TovixAlgCoreSpeechenhIccEchocancPostStepSizes(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_INT iMic, T_FLOAT fValue);
// Every subband of the remote activity detection's minimum SNR (linear).
int TovixAlgCoreSpeechenhIccEchocancPostRadMinSnr(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_FLOAT fValue);
// Every subband of the loudspeaker-error coupling factors of (iMic, iRef).
int TovixAlgCoreSpeechenhIccEchocancPostCouplingLspMic(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_INT iMic, T_INT iRef,
                                                       T_FLOAT fValue);
// Every subband of the error coupling factors of iMic.
int TovixAlgCoreSpeechenhIccEchocancPostCouplingMic(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_INT iMic,
                                                    T_FLOAT fValue);
// Immediate reactions on one microphone: soft room change (both coupling
// factor sets times fSoftEnclosureChangeMultiplicative), hard room change
// (indicator 0, coupling factors to their initial values), shadow restart
// (the shadow filters and their smoothed errors restart from the main
// filters; nothing without shadow filters).
enum
{
    TOVIX_ECHOCANC_REACTION_SOFT = 0,
    TOVIX_ECHOCANC_REACTION_HARD = 1,
    TOVIX_ECHOCANC_REACTION_SHADOW_RESTART = 2
};
int TovixAlgCoreSpeechenhIccEchocancPostReaction(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_INT iMic, T_INT iReaction);
// The frame count of the soft (bHard 0) or hard detection together with the
// threshold it implies (S × increment × percent / 100 × frames).
int TovixAlgCoreSpeechenhIccEchocancPostEnclosureFrames(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_BOOL bHard,
                                                        T_INT iFrames);
int TovixAlgCoreSpeechenhIccEchocancFree(tTovixAlgCoreSpeechenhIccEchocanc* ps);

#endif
