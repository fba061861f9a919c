#ifndef TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_MECHRES_H
#define TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_MECHRES_H
// Mechanical resonance of the delta-E sensor model: the mechanical noise
// coupled in from the other sensors reaches a sensor only near its
// momentary resonance.  Per sensor one peak (bell) filter on a second-order
// allpass, out = x + g (x - A2(x)), V = 10^(gain/20), g = (V - 1)/2, whose
// centre is retuned before every sample to the resonance frequency input
// (one tangent and one cosine per sensor and sample, in single precision as
// the common peak equaliser computes them).  The filter is the equaliser's
// peak filter computed here in place: the equaliser's setters publish a new
// coefficient snapshot per call, which the processing thread cannot afford
// per sample.
//
// File "syssim_medical_mesim_deltae_mres.ini": "bActive" behind the module
// key, the equaliser switch "Active" + key + "Equalizer" (default true), and
// per sensor i (prefix key + i) "fBandwidth" (Hz, default 7) and "fGaindB"
// (default 2).  Without the file the block exists, inactive, without a
// filter (bHasFilter 0): switched on anyway it passes its input through.
// A gain inside +-0.001 dB passes the input through.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_INT iNumPeakFilters;            // 1
    T_FLOAT* pfBandwidth;             // [R] Hz
    T_FLOAT* pfResFrequency;          // [R] Hz, the centre at init
    T_FLOAT* pfGaindB;                // [R]
    double** ppdMechResIn;            // [R][iFrameshift]
    double** ppdMechResOut;           // [R][iFrameshift]
    double** ppdMechResHelpSig;       // [R][1]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bHasFilter;                // the configuration file was read
    T_BOOL bEqualizerActive;          // "Active<key>Equalizer"
    T_FLOAT* pfPeakGain;              // [R] g
    T_FLOAT* pfPeakAlpha;             // [R]
    double** ppdApMem;                // [R][4] x[n-1], x[n-2], y[n-1], y[n-2]
} tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeMechResGetType();

tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* TovixAlgCoreSyssimMedicalMesimDeltaeMechResInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, const double* pdOperationPointFreq);
// ppdIn and ppdOut may be the same frame.
void TovixAlgCoreSyssimMedicalMesimDeltaeMechResProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps,
                                                        double** ppdIn, double** ppdFreq, double** ppdOut);
int TovixAlgCoreSyssimMedicalMesimDeltaeMechResReset(tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps);
int TovixAlgCoreSyssimMedicalMesimDeltaeMechResFree(tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps);

#endif
