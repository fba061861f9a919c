#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_H
// Cancellation and suppression control of the ME noise reduction: smooths the
// subband magnitudes (|re| + |im|) of the references, the ME subbands before
// and after cancellation, the signal references and the cancellation error,
// tracks a slowly rising minimum of each, models the sensor noise of every
// sensor by one of seven estimation types and derives per ME channel,
// reference and subband the adaptation switch, the step size and the output
// weight, and per ME channel the residual noise for the suppression.
//
// Keys behind "SigproNoiseredControl" in "medsigpro_mesigpro.ini" (indices of
// ME channel i and reference j from 0): see kSettings in the source.
//
// Checks made here: the bin ranges of the estimation types 3 and 4 are
// clamped to 0 <= lo <= hi <= K - 1 every frame (the tab may write them);
// without a reference channel the residual-noise update, which reads
// reference 0, is skipped; the frequency smoothing of type 2 needs K >= 3 and
// otherwise takes the background unsmoothed.
//
// Threads.  The noise-estimation settings of the sensors (type, the two
// scaling factors, Q factor, resonance frequency and bin range of every
// reference path, ME channel and signal reference) are edited together (an
// editor, a copy to other channels), so the processing thread never reads
// their fields: the builder side (init, tab, file reader) edits the fields
// and publishes a whole set with
// TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish, which the
// processing thread takes over at the top of its next frame.  The remaining
// settings are single values, loaded once per use through shared_field.h.
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_MESIGPRO_BNEST_APRIORI_CONST = 0,
    TOVIX_MESIGPRO_BNEST_APRIORI_1OVERF = 1,
    TOVIX_MESIGPRO_BNEST_MIN_STAT = 2,
    TOVIX_MESIGPRO_BNEST_MIN_STAT_OTHERFREQ = 3,
    TOVIX_MESIGPRO_BNEST_AVE_OTHERFREQ = 4,
    TOVIX_MESIGPRO_BNEST_APRIORI_RES = 5,
    TOVIX_MESIGPRO_BNEST_APRIORI_1OVERF_CONST = 6
};
enum
{
    TOVIX_MESIGPRO_STEP_NVPSS = 0,
    TOVIX_MESIGPRO_STEP_POWER_EST = 1,
    TOVIX_MESIGPRO_STEP_COUPLING_FACT = 2,
    TOVIX_MESIGPRO_STEP_ONOFF = 3,
    TOVIX_MESIGPRO_STEP_FIXED = 4
};

// The noise estimation of one sensor as a frame uses it.
typedef struct tTovixAlgCoreMedsigproMesigproNoiseEstimation
{
    T_INT eType;
    T_FLOAT fScaling;   // linear
    T_FLOAT fScaling2;  // linear
    T_FLOAT fQ;
    T_FLOAT fResonance;  // Hz
    T_INT iMinBin;
    T_INT iMaxBin;
} tTovixAlgCoreMedsigproMesigproNoiseEstimation;

// A whole set of noise-estimation settings, handed to the processing thread.
typedef struct tTovixAlgCoreMedsigproMesigproSigproNoiseredControlSet
{
    T_INT iNumMe;   // max(I, 1) rows
    T_INT iNumRef;  // max(J, 1) columns
    unsigned int uSerial;  // sets published before this one (0: the set of the init)
    tTovixAlgCoreMedsigproMesigproNoiseEstimation** ppsRef;  // [I][J]
    tTovixAlgCoreMedsigproMesigproNoiseEstimation* psMe;     // [I]
    tTovixAlgCoreMedsigproMesigproNoiseEstimation* psSigRef; // [I]
} tTovixAlgCoreMedsigproMesigproSigproNoiseredControlSet;

typedef struct tTovixAlgCoreMedsigproMesigproSigproNoiseredControl
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMe;    // I
    T_INT iNumRef;   // J
    T_INT iNumSubbands;  // K
    T_INT iFftSize;
    T_FLOAT fWindowPower;  // kept
    T_INT iFirstSmoothedSubbandPlusOne;  // 3: frequency smoothing from subband 2
    T_FLOAT fSmoothingTimeSlow;  // per-frame constants
    T_FLOAT fSmoothingTimeFast;
    T_FLOAT fSmoothingThreshold;  // linear
    T_INT iFrameCounter;          // at most 100000
    T_INT iNumStartupFrames;
    T_FLOAT* pfNoisePrototype1OverFrequency;  // [K] 1/Hz
    T_FLOAT* pfFreqVecPrototype;              // [K] Hz
    // Builder side: the noise-estimation fields (see Threads above).
    T_FLOAT** ppfNoiseScalingFactorRef;       // [I][J]
    T_FLOAT** ppfNoiseScalingFactorRef2;
    T_FLOAT* pfNoiseScalingFactorME;          // [I]
    T_FLOAT* pfNoiseScalingFactorME2;
    T_FLOAT* pfNoiseScalingFactorSigRef;
    T_FLOAT* pfNoiseScalingFactorSigRef2;
    T_INT** ppiMinFreqBin;  // [I][J]
    T_INT** ppiMaxFreqBin;
    T_FLOAT** ppfNoiseQRef;
    T_FLOAT** ppfNoisefrRef;  // Hz
    T_INT* piMinFreqBinMe;    // [I]
    T_INT* piMaxFreqBinMe;
    T_FLOAT* pfNoiseQMe;
    T_FLOAT* pfNoisefrMe;
    T_INT* piMinFreqBinSigRef;
    T_INT* piMaxFreqBinSigRef;
    T_FLOAT* pfNoiseQSigRef;
    T_FLOAT* pfNoisefrSigRef;
    // End of the noise-estimation fields.
    T_FLOAT* pfSigrefToMeScalingFactor;
    T_FLOAT fResonanceFreqOffset;  // Hz
    T_FLOAT fBackgroundNoiseThresholdMin;
    T_FLOAT fBackgroundNoiseThresholdHigh;
    T_FLOAT fBackgroundNoiseIncFactor;
    T_FLOAT fBackgroundNoiseFreqSmoothFactor2Thres;
    T_FLOAT fBackgroundNoiseFreqSmoothFactor1;
    T_FLOAT fBackgroundNoiseFreqSmoothFactor2;
    T_FLOAT fBackgroundNoiseOverest;
    T_FLOAT fBackgroundMEThresholdMin;
    T_FLOAT fBackgroundMEIncFactor;
    T_FLOAT fBackgroundMEFreqSmoothFactor2Thres;
    T_FLOAT fBackgroundMEFreqSmoothFactor1;
    T_FLOAT fBackgroundMEFreqSmoothFactor2;
    T_FLOAT fBackgroundMEOverest;
    T_FLOAT** ppfIncErrorNoise;  // [I][J]
    T_FLOAT** ppfDecErrorNoise;
    T_FLOAT** ppfIncNoiseMe;
    T_FLOAT** ppfDecNoiseMe;
    T_FLOAT** ppfCoupFactNoiseErrorStartValue;
    T_FLOAT** ppfCoupFactNoiseMEStartValue;
    T_FLOAT** ppfThresholdMENoise;
    T_BOOL** ppbEstimateCoupFactNoiseMe;
    T_FLOAT* pfStepsizeMax;     // [I]
    T_BOOL** ppbRefSelected;    // [I][J]
    T_INT** ppeRefNoiseEstType; // [I][J]
    T_INT* peSigRefNoiseEstType;  // [I]
    T_INT* peMENoiseEstType;
    T_INT* peStepsizeEstType;
    T_INT* peDoubleExDetType;
    T_BOOL* pbExcitationDetection;
    tTovixAlgCoreComplex** ppcNoise;   // [J][K]
    tTovixAlgCoreComplex** ppcMe;      // [I][K]
    tTovixAlgCoreComplex** ppcError;
    tTovixAlgCoreComplex** ppcCanout;
    T_FLOAT** ppfSmoothedNoise;        // [J][K]
    T_FLOAT*** pppfBackgroundNoise;    // [I][J][K]
    T_FLOAT*** pppfReferenceSensorNoise;
    T_FLOAT** ppfSmoothedRef;          // [I][K]
    T_FLOAT** ppfBackgroundME;
    T_FLOAT** ppfMESensorNoise;
    T_FLOAT** ppfSmoothedSigRef;
    T_FLOAT** ppfBackgroundSigRef;
    T_FLOAT** ppfSigRefSensorNoise;
    T_FLOAT** ppfSigRefSensorNoiseScaled;
    T_FLOAT** ppfSmoothedCanout;
    T_FLOAT*** pppfBackgroundNoiseLimit;      // [I][J][K], stays zero
    T_FLOAT*** pppfBackgroundNoiseLimitHigh;  // stays zero
    T_FLOAT** ppfBackgroundMELimit;           // [I][K], stays zero
    T_FLOAT** ppfSmoothedError;
    T_FLOAT*** pppfCoupFactNoiseError;        // [I][J][K]
    T_FLOAT*** pppfCouplingFactorNoiseRef;
    T_FLOAT*** pppfStepsizeEst;
    T_INT*** pppiBackgroundActive;            // stays zero
    T_INT*** pppiDoubleExcitationActive;      // stays zero
    T_BOOL*** pppbActive;
    T_INT** ppiNumActive;                     // [I][K]
    // Builder / processing exchange of noise-estimation sets.
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreMedsigproMesigproSigproNoiseredControlSet> sSwap;
    unsigned int uPublished;  // builder side: sets published so far
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreMedsigproMesigproSigproNoiseredControl;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproNoiseredControlGetType();
tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* TovixAlgCoreMedsigproMesigproSigproNoiseredControlInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumRef, T_INT iNumSubbands, T_INT iFftSize,
    T_FLOAT fWindowPower);
// ppcSigRef may be null (read as zeros); ppfFilterOutMag is not read.
void TovixAlgCoreMedsigproMesigproSigproNoiseredControlProcess(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps, tTovixAlgCoreComplex** ppcMeBeforeCan,
    tTovixAlgCoreComplex** ppcMeAfterCan, tTovixAlgCoreComplex** ppcRef, tTovixAlgCoreComplex** ppcSigRef,
    tTovixAlgCoreComplex** ppcError, T_FLOAT*** pppfFilterWeight, T_FLOAT** ppfFilterOutMag, T_BOOL*** pppbActive,
    T_FLOAT*** pppfStepsize, T_FLOAT** ppfNoiseMag, T_FLOAT** ppfMagMe, T_FLOAT*** pppfWeightFilterOutput);
// Builder side: publishes the noise-estimation fields as a whole set for the
// next frame.  0, or 1 when the set could not be allocated (the frames keep
// the set they have).  Builders must not run concurrently with each other.
int TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps);
// The set the frames use (processing thread between frames, or any thread
// while no frame runs).
const tTovixAlgCoreMedsigproMesigproSigproNoiseredControlSet* TovixAlgCoreMedsigproMesigproSigproNoiseredControlSetInUse(
    const tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps);
int TovixAlgCoreMedsigproMesigproSigproNoiseredControlReset(tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps);
int TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps);

// Steps of the process, open for tests.
void TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothMagnitudes(
    const tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps, const tTovixAlgCoreComplex* pcX, T_FLOAT* pfS,
    int iNum);
void TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothOverFrequency(
    const tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps, const T_FLOAT* pfB, T_FLOAT* pfM);

#endif
