#ifndef TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_RES_H
#define TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_RES_H
// Resonance curve of the delta-E sensor model: the sensor's admittance
// around its resonance as a bandpass peak ("Bp", j = 0, positive gain) and a
// bandreject peak ("Br", j = 1, negative gain) per sensor, each a peak
// filter on a second-order allpass,
//   A(z) = (-a + b z^-1 + z^-2) / (1 + b z^-1 - a z^-2),  H = 1 + g (1 - A),
// with g = (V - 1)/2, V = 10^(gain/20), a from the bandwidth and b from the
// centre.  The centres follow, sample by sample, the momentary resonance
// frequency f: centre_j = f - f_op + fResFrequency_j.  Then a per-sensor
// attenuation (the admittance scale, S).
//
// File "syssim_medical_mesim_deltae_res.ini", keys behind the module key:
// "bActive", "bLoadResonanceCurve", "pcFileResonance", and per sensor i
// (prefix key + i) "fResFrequencyBp", "fResFrequencyBr", "fBandwidth",
// "fGaindBBp", "fGaindBBr", "fAttenuation" (dB).  With bLoadResonanceCurve
// the parameters come from the curve file (default "resonance.ini", keys
// without prefix, sensors and points from 1, attenuation linear), which
// also holds measured curves for display; sensors it does not describe
// repeat the described ones.  The curve file is outside input: its name must
// stay inside the configuration folder, its curve length lie in 2 .. 10^5
// (else no measured curves, with an error), its parameters be finite with a
// bandwidth inside (0, 0.45 fs) (else that sensor keeps the defaults).
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_curve_file.h"

enum
{
    TOVIX_DELTAE_RES_MAX_POINTS = TOVIX_SYSSIM_CURVE_MAX_POINTS,
    TOVIX_DELTAE_RES_PATH_SIZE = TOVIX_SYSSIM_CURVE_PATH_SIZE
};

typedef struct tTovixAlgCoreSyssimMedicalMesimDeltaeRes
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    double* pdOperationPointFreq;      // [R] Hz
    T_BOOL bLoadResonanceCurve;
    T_INT iLengthMeasCurves;           // points of each measured curve, 0 without
    T_FLOAT** ppfMeasFrequency;        // [R][iLengthMeasCurves] Hz
    T_FLOAT** ppfMeasConductance;      // S
    T_FLOAT** ppfMeasPhase;            // degrees
    T_INT iNumSensor;                  // sensors of the curve file
    T_INT iNumPeakFilters;             // 2
    T_FLOAT* pfBandwidth;              // [R] Hz, default 7
    T_FLOAT** ppfResFrequency;         // [R][2] Hz at the operation point
    double** ppdResFrequency;          // [R][2]
    T_FLOAT** ppfGaindB;               // [R][2] dB, +7 / -7
    T_FLOAT* pfAttenuation;            // [R] linear
    double* pdAttenuation;             // [R]
    double** ppdV;                     // [R][2]
    double** ppdGamma;                 // [R][2]
    double** ppdAlpha;                 // [R][2]
    double** ppdBeta;                  // [R][2] of the latest sample
    double** ppdPeakFiltApMemInput1;   // [R][2] x[n-1]
    double** ppdPeakFiltApMemInput2;   // [R][2] x[n-2]
    double** ppdPeakFiltApMemOutput1;  // [R][2] y[n-1]
    double** ppdPeakFiltApMemOutput2;  // [R][2] y[n-2]
    double** ppdElecIn;                // [R][iFrameshift]
    double** ppdFreqIn;                // [R][iFrameshift]
    double** ppdResOut;                // [R][iFrameshift]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // Curve-file name as configured, written back unchanged.
    char pcFileResonance[TOVIX_DELTAE_RES_PATH_SIZE];
} tTovixAlgCoreSyssimMedicalMesimDeltaeRes;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeResGetType();

tTovixAlgCoreSyssimMedicalMesimDeltaeRes* TovixAlgCoreSyssimMedicalMesimDeltaeResInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, const double* pdOperationPointFreq);
// ppdElecIn is filtered in place (before the attenuation); ppdFreq is the
// resonance frequency per sample in Hz; ppdOut receives the attenuated result.
void TovixAlgCoreSyssimMedicalMesimDeltaeResProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps, double** ppdElecIn,
                                                    double** ppdFreq, double** ppdOut);
int TovixAlgCoreSyssimMedicalMesimDeltaeResReset(tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps);
int TovixAlgCoreSyssimMedicalMesimDeltaeResFree(tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps);

#endif
