#ifndef TOVIX_CORE_COMMON_CALIBPOWER_H
#define TOVIX_CORE_COMMON_CALIBPOWER_H
// Microphone power calibration of a device's inputs.  Every frame each input
// channel is scaled by its correction gain (the device chain applies the
// gains to its own frame; this module keeps a corrected copy for measuring).
// While calibration is on, it detects a test tone at the filter centre
// frequency on the channel that receives most of it, measures its power for
// a few seconds and suggests the gain that brings the tone to the target
// level; the calibration page applies the suggestion.
//
// The correction gains persist in "<key>_calibration.cfg" in the
// configuration folder: M little-endian 32-bit floats, nothing else.  The key
// is restricted to letters, digits, '_' and '-' (others become '_'); the file
// is written through a temporary file and a rename, so a failed write never
// leaves a truncated file, and every failure is reported with the file name.
//
// Threads: process runs on the device's input thread.  The calibration page
// writes bActive, bCalibrationActive, peCalibState and pfCorrectionGain from
// the GUI thread (single words, read once per frame here).  Levels are
// linear amplitudes, powers squared amplitudes.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonEqualizerPeak;

// Calibration states per channel.
enum
{
    CALIBPOWER_WAITING = 0,    // waiting for the test tone
    CALIBPOWER_DETECTED = 1,   // tone present, counting
    CALIBPOWER_MEASURING = 2,
    CALIBPOWER_OFF_TARGET = 3, // measured; suggestion differs by the tolerance or more
    CALIBPOWER_ON_TARGET = 4,  // measured; within the tolerance
    CALIBPOWER_APPLIED = 5     // suggestion applied by the page
};

// Rows of ppfPowers.
enum
{
    CALIBPOWER_P_NOTCH = 0,       // notch-filtered power
    CALIBPOWER_P_BACKGROUND = 2,  // background tracker
    CALIBPOWER_P_PEAK = 3,        // peak-filtered power
    CALIBPOWER_P_TONE = 4,        // tone tracker
    CALIBPOWER_P_MEASURED = 5,    // measured tone power
    CALIBPOWER_NUM_POWERS = 6
};

typedef struct tTovixAlgCoreCommonCalibpower
{
    T_BOOL bActive;                   // apply the correction gains
    T_BOOL bMakeActiveOnStartup;      // initial bActive
    T_BOOL bCalibrationActive;        // run tone detection and measurement
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL bLoadGainsFromFile;
    T_BOOL bSaveGainsToFile;
    T_FLOAT fFilterCenterFrequency;   // test tone, Hz
    T_FLOAT fFilterBandwidth;         // Hz
    T_FLOAT fFilterGaindB;            // peak gain / notch depth, dB
    T_FLOAT fFilterGainLinear;
    T_FLOAT fSmoothingBetaNotch;      // per-frame weight of the old value
    T_FLOAT fSmoothingBetaPeak;
    T_FLOAT fSmoothingBetaMeasurement;
    T_FLOAT fIncSlow;                 // per-frame rise of both trackers
    T_FLOAT fDecSlow;                 // per-frame fall of the background tracker
    T_FLOAT fDecFast;                 // per-frame fall of the tone tracker
    T_FLOAT fTargetLevelLinear;       // target RMS of the tone
    T_FLOAT fThreshold;               // amplitude ratio tone / background tracker
    T_FLOAT fThresholdCounterMaxS;    // seconds of tone before a measurement
    T_INT* piThresholdCounter;        // [channel]
    T_INT iThresholdCounterMax;
    T_INT iThresholdCounterLow;
    T_FLOAT fMeasurementTimeS;
    T_INT iMeasurementFramesLeft;
    T_FLOAT fToleratedAberrationdB;
    T_INT* peCalibState;              // [channel] CALIBPOWER_*
    T_FLOAT** ppfInCalibrated;        // [channel][frameshift]
    T_FLOAT** ppfPeakFiltered;
    T_FLOAT** ppfNotchFiltered;
    T_FLOAT** ppfPowers;              // [CALIBPOWER_NUM_POWERS][channel]
    T_FLOAT fPeakPowerSum;
    T_FLOAT* pfCorrectionGain;        // [channel] linear
    T_FLOAT* pfCorrectionGainSuggested;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonEqualizerPeak* psPeakFilter;
    struct tTovixAlgCoreCommonEqualizerPeak* psNotchFilter;
} tTovixAlgCoreCommonCalibpower;

// The trackers never fall below this power (-150 dB), so that a test tone
// after digital silence is still detected.
#define TOVIX_CALIBPOWER_TRACKER_FLOOR 1e-15f

const tTovixAlgCoreModuleType* TovixAlgCoreCommonCalibpowerGetType();

// pcKey names the context ("PACalibpower"), prefixes the keys and names the
// gains file.  Null when the module cannot be built.
tTovixAlgCoreCommonCalibpower* TovixAlgCoreCommonCalibpowerInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcKey, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfIn [channels][frameshift] is not changed.
void TovixAlgCoreCommonCalibpowerProcess(tTovixAlgCoreCommonCalibpower* psCalib, T_FLOAT* const* ppfIn);
// Writes the gains file when saving is on, then frees the module.
void TovixAlgCoreCommonCalibpowerFree(tTovixAlgCoreCommonCalibpower* psCalib);
// P <- (1 - beta) sum(x^2) / R + beta P.
void TovixAlgCoreCommonCalibpowerUpdatePower(const T_FLOAT* pfRow, T_FLOAT* pfPower, T_FLOAT fBeta, T_INT iFrameshift);

// The page's action: multiplies the channel's gain by its suggestion, marks
// it applied and saves the gains (when saving is on).  0, or -1 for a channel
// out of range or a failed save (reported).
int TovixAlgCoreCommonCalibpowerApplySuggestion(tTovixAlgCoreCommonCalibpower* psCalib, T_INT iChannel);
// Writes pfCorrectionGain to the gains file now.  0, or -1 (reported at
// level 3 with the file name).
int TovixAlgCoreCommonCalibpowerSaveGains(const tTovixAlgCoreCommonCalibpower* psCalib);
// Full path of the module's gains file (configuration folder, separator,
// sanitised key, "_calibration.cfg"); -1 when it does not fit.
int TovixAlgCoreCommonCalibpowerGainsFilePath(const tTovixAlgCoreCommonCalibpower* psCalib, char* pcPath, int iSize);

#endif
