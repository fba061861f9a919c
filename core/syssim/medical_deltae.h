#ifndef TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_H
#define TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_H
// Delta-E sensor model: a group of identical magnetoelectric sensors whose
// elasticity modulus (and with it the resonance) changes with the field.
// Per sensor, double precision, [sensor][sample]:
//   magnetic input + magnetic noise -> lowpass -> inverse magnetostriction
//     (momentary resonance frequency in Hz)
//   electric input + electronic noise -> resonance curve (centres follow the
//     resonance frequency) + mechanical resonance of the coupled mechanical
//     noise -> charge amplifier -> + amplifier noise + coupled electric noise
// The coupled-noise arrays are read during the frame and left holding this
// model's own noise (resonance output before the mechanical part; amplifier
// output before the amplifier noise) for the next routing.
//
// File "syssim_medical_mesim_deltae.ini", keys behind the model key
// ("<ME sim key>Deltae"): "bActive" and the eight enable flags of the
// blocks (fixed after init); the noise generators read their keys from the
// same file under "<key>SiggenNoiseElectronic", "...Amp", "...Mag".  A
// block runs while its enable flag and its own bActive are set.
#include "core/common/siggen.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_deltae_amp.h"
#include "core/syssim/medical_deltae_invmagneto.h"
#include "core/syssim/medical_deltae_lp.h"
#include "core/syssim/medical_deltae_mechres.h"
#include "core/syssim/medical_deltae_res.h"

typedef struct tTovixAlgCoreSyssimMedicalMesimDeltae
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL bLpEnabled;
    T_BOOL bInvmagnetoEnabled;
    T_BOOL bResEnabled;
    T_BOOL bMechResEnabled;
    T_BOOL bAmpEnabled;
    T_BOOL bSiggenNoiseElectronicEnabled;
    T_BOOL bSiggenNoiseAmpEnabled;
    T_BOOL bSiggenNoiseMagEnabled;
    double* pdOp;                    // [R] operation-point frequency, Hz (0 without the curve block)
    T_FLOAT** ppfLpIn;               // magnetic noise
    T_FLOAT** ppfResIn;              // electronic noise
    T_FLOAT** ppfDeltaeOut;          // amplifier noise
    double** ppdLpIn;
    double** ppdLpOut;
    double** ppdInvmagnetoOut;
    double** ppdInvmagnetoIn;
    double** ppdResOut;
    double** ppdMechResOut;
    double** ppdResIn;
    double** ppdAmpOutDeltaE;
    double** ppdAmpOutDeltaETmp;
    double** ppdAmpIn;
    double** ppdMechNoise;
    double** ppdElecNoise;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreSyssimMedicalMesimDeltaeLp* psLp;
    tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* psInvmagneto;
    tTovixAlgCoreSyssimMedicalMesimDeltaeRes* psRes;
    tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* psMechRes;
    tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* psAmp;
    tTovixAlgCoreCommonSiggen* psSiggenNoiseElectronic;
    tTovixAlgCoreCommonSiggen* psSiggenNoiseAmp;
    tTovixAlgCoreCommonSiggen* psSiggenNoiseMag;
} tTovixAlgCoreSyssimMedicalMesimDeltae;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeGetType();

tTovixAlgCoreSyssimMedicalMesimDeltae* TovixAlgCoreSyssimMedicalMesimDeltaeInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
// pdElecIn (excitation) and pdMagnIn are read and left unchanged; pdOut is
// written; the two noise arrays are read and then hold this model's noise.
void TovixAlgCoreSyssimMedicalMesimDeltaeProcess(tTovixAlgCoreSyssimMedicalMesimDeltae* ps, double** ppdElecIn,
                                                 double** ppdMagnIn, double** ppdOut, double** ppdCoupledElecNoise,
                                                 double** ppdCoupledMechNoise);
int TovixAlgCoreSyssimMedicalMesimDeltaeReset(tTovixAlgCoreSyssimMedicalMesimDeltae* ps);
int TovixAlgCoreSyssimMedicalMesimDeltaeFree(tTovixAlgCoreSyssimMedicalMesimDeltae* ps);

#endif
