#ifndef TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_AMP_H
#define TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_AMP_H
// Charge amplifier of the delta-E sensor model: one gain (V/A) for every
// sensor.  Mode 1 keeps the configured fAmplifierGain; any other mode takes
// the impedance of the feedback capacity at the operation-point frequency,
// G = 1 / (2 pi f_res C_f), of the last sensor (one gain serves all).  A zero
// operation-point frequency (the model without its inverse magnetostriction
// curve) or a zero capacity would divide by zero: the configured gain stays,
// with a warning.
//
// File "syssim_medical_mesim_deltae_amp.ini", keys behind the module key:
// "bActive", "iAmplifierMode", "fAmplifierGain" (V/A), "fAmplifierCapacity"
// (dB re 1 F, stored in farads; default -206.0206 dB = 50 pF).
// fAmplifierGain is read once per frame: the tab may change it while
// frames run.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimMedicalMesimDeltaeAmp
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_INT iAmplifierMode;            // 1: constant gain, else from capacity; default 2
    T_FLOAT fAmplifierCapacity;      // C_f in farads
    T_FLOAT* pfOperationPointFreq;   // [iNumChannels] Hz, filled outside mode 1
    T_FLOAT fAmplifierGain;          // V/A, default 10000
    double** ppdAmpIn;               // [iNumChannels][iFrameshift] copy of the last input
    double** ppdAmpOut;              // [iNumChannels][iFrameshift] copy of the last output
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSyssimMedicalMesimDeltaeAmp;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeAmpGetType();

// pdOperationPointFreq: [iNumChannels] Hz (the model's pdOp).
tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* TovixAlgCoreSyssimMedicalMesimDeltaeAmpInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, const double* pdOperationPointFreq);
void TovixAlgCoreSyssimMedicalMesimDeltaeAmpProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps, double** ppdIn,
                                                    double** ppdOut);
int TovixAlgCoreSyssimMedicalMesimDeltaeAmpReset(tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps);
int TovixAlgCoreSyssimMedicalMesimDeltaeAmpFree(tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps);

#endif
