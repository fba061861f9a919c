#ifndef TOVIX_CORE_SYSSIM_MEDICAL_MFC_RES_H
#define TOVIX_CORE_SYSSIM_MEDICAL_MFC_RES_H
// Mechanical resonance of the MFC sensor model: per sensor one peak filter
// (gain g dB at the resonance frequency fc, bandwidth B) on a second-order
// allpass, followed by a linear attenuation:
//   V0 = 10^(g/20), K = tan(pi B / fs),
//   alpha = (K - 1)/(K + 1) for V0 >= 1, else (K - V0)/(K + V0),
//   beta = -cos(2 pi fc / fs) (1 - alpha), k0 = (V0 - 1)/2,
//   H(z) = 1 + k0 (1 - A(z)),  A(z) = (-alpha + beta z^-1 + z^-2) / (1 + beta z^-1 - alpha z^-2).
// The filtering is the common peak equaliser's double-precision peak stage;
// it is skipped while |g| <= 0.001 dB, and its switch "Active<key>Equalizer"
// in the block's file leaves only the attenuation.
//
// File "syssim_medical_mesim_mfc_res.ini", keys behind the module key:
// "bActive", "bLoadResonanceCurve", "pcFileResonance", and per sensor i
// (prefix key + i) "fResFrequency", "fBandwidth", "fGaindB", "fAttenuation"
// (linear), read without bLoadResonanceCurve.  With it the parameters come
// from the curve file (default "mech_resonance.ini", keys without prefix,
// sensors and points from 1), which also holds measured frequency, voltage
// and phase curves for the tab; sensors it does not describe repeat the
// described ones.  The curve file is outside input: its name must stay inside
// the configuration folder; a curve length outside 2 .. 10^5, or measured
// frequencies that are not finite, strictly ascending and inside
// 10 Hz .. fs/2, give no measured curves (with an error); a sensor whose
// parameters are not finite or whose bandwidth lies outside (0, 0.45 fs)
// keeps the defaults (1000 Hz, 30 Hz, 10 dB, 0.0024).
#include "core/common/equalizer_peak.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_curve_file.h"

typedef struct tTovixAlgCoreSyssimMedicalMesimMfcRes
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL bLoadResonanceCurve;   // parameters from the curve file
    T_INT iLengthMeasCurves;      // points of each measured curve, 0 without
    T_FLOAT** ppfMeasFrequency;   // [R][iLengthMeasCurves] Hz, null without
    T_FLOAT** ppfMeasVoltage;     // V
    T_FLOAT** ppfMeasPhase;       // degrees
    T_INT iNumSensor;             // sensors of the curve file
    T_INT iNumPeakFilters;        // 1
    T_FLOAT* pfBandwidth;         // [R] Hz, default 30
    T_FLOAT* pfResFrequency;      // [R] Hz, default 1000
    T_FLOAT* pfGaindB;            // [R] dB, default 10
    T_FLOAT* pfAttenuation;       // [R] linear, default 0.0024
    double** ppdResIn;            // [R][iFrameshift] copy of the last input
    double** ppdResOut;           // [R][iFrameshift] copy of the last output
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonEqualizerPeak* psPeakEqualizer;  // null without sensors
    // Curve-file name as configured, written back unchanged.
    char pcFileResonance[TOVIX_SYSSIM_CURVE_PATH_SIZE];
} tTovixAlgCoreSyssimMedicalMesimMfcRes;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimMfcResGetType();

tTovixAlgCoreSyssimMedicalMesimMfcRes* TovixAlgCoreSyssimMedicalMesimMfcResInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                                const char* pcKey, T_INT iFrameshift,
                                                                                T_FLOAT fSampleRate, T_INT iNumChannels);
// ppdIn and ppdOut may be the same rows.
void TovixAlgCoreSyssimMedicalMesimMfcResProcess(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps, double** ppdIn,
                                                 double** ppdOut);
// Clears the copies and (at the next frame) the filter memories.  0.
int TovixAlgCoreSyssimMedicalMesimMfcResReset(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps);
int TovixAlgCoreSyssimMedicalMesimMfcResFree(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps);

#endif
