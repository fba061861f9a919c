#ifndef TOVIX_CORE_SYSSIM_MEDICAL_MFC_AMP_H
#define TOVIX_CORE_SYSSIM_MEDICAL_MFC_AMP_H
// Charge amplifier of the MFC sensor model: one linear gain for every
// sensor.  Mode 1 keeps the configured fAmplifierGain; any other mode takes
// the ratio of the sensor's capacitance to the feedback capacitance,
// G = C_ME / C_f, once at init (about 13.64 with the defaults).
//
// File "syssim_medical_mesim_mfc_amp.ini", keys behind the module key:
// "bActive", "iAmplifierMode", "fAmplifierGain", "fSensorCapacity" and
// "fAmplifierCapacity" (both in dB re 1 F, stored in farads).
// fAmplifierGain is read once per frame: the tab may change it while frames
// run, in every mode.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimMedicalMesimMfcAmp
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_INT iAmplifierMode;        // 1: constant gain, else C_ME / C_f; default 2
    T_FLOAT fAmplifierCapacity;  // C_f in farads, default -206.0206 dB
    T_FLOAT fSensorCapacity;     // C_ME in farads, default -183.3243 dB
    T_FLOAT fAmplifierGain;      // linear, default 10000
    double** ppdAmpIn;           // [iNumChannels][iFrameshift] copy of the last input
    double** ppdAmpOut;          // [iNumChannels][iFrameshift] copy of the last output
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSyssimMedicalMesimMfcAmp;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimMfcAmpGetType();

tTovixAlgCoreSyssimMedicalMesimMfcAmp* TovixAlgCoreSyssimMedicalMesimMfcAmpInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                                const char* pcKey, T_INT iFrameshift,
                                                                                T_FLOAT fSampleRate, T_INT iNumChannels);
// ppdIn and ppdOut may be the same rows.
void TovixAlgCoreSyssimMedicalMesimMfcAmpProcess(tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps, double** ppdIn,
                                                 double** ppdOut);
int TovixAlgCoreSyssimMedicalMesimMfcAmpReset(tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps);
int TovixAlgCoreSyssimMedicalMesimMfcAmpFree(tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps);

#endif
