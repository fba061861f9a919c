#ifndef TOVIX_CORE_SYSSIM_MEDICAL_ME_MODELS_H
#define TOVIX_CORE_SYSSIM_MEDICAL_ME_MODELS_H
// The two magnetoelectric sensor models of the ME sensor simulation: the
// delta-E model ("<key>Deltae", medical_deltae.h) and the
// magnetic-frequency-conversion model ("<key>Mfc"), the latter as a
// stand-in with the signatures of the real model until it arrives.  The
// stand-in is an ideal sensor that picks up the noise
// reaching it:
//   out = magnetic input + electric noise in + mechanical noise in,
// and passes that noise on unchanged (each coupled-noise array keeps what
// it held: the sensor couples out what it received).  Signals are double
// precision, [channel][sample].  When the real model lands, its header
// replaces the struct and the functions here.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_deltae.h"

typedef struct tTovixAlgCoreSyssimMedicalMesimMfc
{
    T_BOOL bActive;  // true
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
} tTovixAlgCoreSyssimMedicalMesimMfc;

tTovixAlgCoreSyssimMedicalMesimMfc* TovixAlgCoreSyssimMedicalMesimMfcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          const char* pcKey, T_INT iFrameshift,
                                                                          T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreSyssimMedicalMesimMfcProcess(tTovixAlgCoreSyssimMedicalMesimMfc* ps, double** ppdMagnIn,
                                              double** ppdOut, double** ppdCoupledElecNoise,
                                              double** ppdCoupledMechNoise);
int TovixAlgCoreSyssimMedicalMesimMfcReset(tTovixAlgCoreSyssimMedicalMesimMfc* ps);
int TovixAlgCoreSyssimMedicalMesimMfcFree(tTovixAlgCoreSyssimMedicalMesimMfc* ps);

#endif
