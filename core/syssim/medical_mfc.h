#ifndef TOVIX_CORE_SYSSIM_MEDICAL_MFC_H
#define TOVIX_CORE_SYSSIM_MEDICAL_MFC_H
// MFC sensor model ("Magnetic frequency conversion"): a magnetoelectric
// sensor read out by magnetic frequency conversion.  Per sensor, double
// precision, [sensor][sample]:
//   magnetic input + magnetic noise -> nonlinear magnetostriction
//   + mechanical noise + coupled mechanical noise -> mechanical resonance
//   + electronic noise -> charge amplifier
//   -> + amplifier noise + coupled electric noise = sensor output
// The coupled-noise arrays are read during the frame and left holding this
// model's own noise: its resonance output (mechanical) and its amplifier
// output before the amplifier noise (electric).
//
// File "syssim_medical_mesim_mfc.ini", keys behind the model key
// ("<ME sim key>Mfc"): "bActive" and the seven enable flags of the blocks
// and noise generators (fixed after init); the generators read their keys
// from the same file under "<key>SiggenNoiseElectronic", "...Amp", "...Mag",
// "...Stress".  A block or generator runs while its enable flag and its own
// bActive are set; a block that does not run passes its input through.
#include "core/common/siggen.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_mfc_amp.h"
#include "core/syssim/medical_mfc_nlmagneto.h"
#include "core/syssim/medical_mfc_res.h"

typedef struct tTovixAlgCoreSyssimMedicalMesimMfc
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL bNlmagnetoEnabled;
    T_BOOL bResEnabled;
    T_BOOL bAmpEnabled;
    T_BOOL bSiggenNoiseElectronicEnabled;
    T_BOOL bSiggenNoiseAmpEnabled;
    T_BOOL bSiggenNoiseMagEnabled;
    T_BOOL bSiggenNoiseStressEnabled;
    T_FLOAT** ppfNlmagnetoIn;  // magnetic noise frame
    T_FLOAT** ppfResIn;        // mechanical noise frame
    T_FLOAT** ppfAmpIn;        // electronic noise frame
    T_FLOAT** ppfMfcOut;       // amplifier noise frame
    double** ppdNlmagnetoIn;
    double** ppdNlmagnetoOut;
    double** ppdResIn;
    double** ppdResOut;
    double** ppdAmpIn;
    double** ppdAmpOutMfc;
    double** ppdAmpOutMfcTmp;
    double** ppdMechNoise;
    double** ppdElecNoise;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* psNlmagneto;
    tTovixAlgCoreSyssimMedicalMesimMfcRes* psRes;
    tTovixAlgCoreSyssimMedicalMesimMfcAmp* psAmp;
    tTovixAlgCoreCommonSiggen* psSiggenNoiseElectronic;
    tTovixAlgCoreCommonSiggen* psSiggenNoiseAmp;
    tTovixAlgCoreCommonSiggen* psSiggenNoiseMag;
    tTovixAlgCoreCommonSiggen* psSiggenNoiseStress;
} tTovixAlgCoreSyssimMedicalMesimMfc;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimMfcGetType();

tTovixAlgCoreSyssimMedicalMesimMfc* TovixAlgCoreSyssimMedicalMesimMfcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          const char* pcKey, T_INT iFrameshift,
                                                                          T_FLOAT fSampleRate, T_INT iNumChannels);
// ppdMagnIn is read and left unchanged; ppdOut is written; the two noise
// arrays are read and then hold this model's noise.
void TovixAlgCoreSyssimMedicalMesimMfcProcess(tTovixAlgCoreSyssimMedicalMesimMfc* ps, double** ppdMagnIn,
                                              double** ppdOut, double** ppdCoupledElecNoise,
                                              double** ppdCoupledMechNoise);
int TovixAlgCoreSyssimMedicalMesimMfcReset(tTovixAlgCoreSyssimMedicalMesimMfc* ps);
int TovixAlgCoreSyssimMedicalMesimMfcFree(tTovixAlgCoreSyssimMedicalMesimMfc* ps);

#endif
