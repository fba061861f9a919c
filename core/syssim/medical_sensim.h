#ifndef TOVIX_CORE_SYSSIM_MEDICAL_SENSIM_H
#define TOVIX_CORE_SYSSIM_MEDICAL_SENSIM_H
// Sensor simulation: an array of magnetic-field sensors.  Magnetoelectric
// (ME) sensors go through the ME sensor simulation; magneto-impedance (MI)
// and flux-gate sensors are ideal (their signal is the field).  Inside the
// module every per-sensor buffer holds the ME rows first, then the MI rows,
// then the flux-gate rows; the input selection ("<key>SigSelSenSimIn") maps
// the caller's rows onto them and the output selection
// ("<key>SigSelSenSimOut") back.
//
// Three matrices of biquad cascades (S x S, S = all sensors; cascade (i, j)
// carries sensor j into sensor i, the diagonal is silenced at init) model
// how the sensors influence each other:
//  - magnetic coupling ("<key>BiquadMatrixMagnCoupling"): each frame starts
//    from the selected field (zeros while the input selection does not
//    run) and adds, for row i, every other sensor's field through (i, j);
//  - mechanical and electric coupling ("...MechCoupling", "...ElecCoupling")
//    of the noise the ME sensors couple out; that noise, plus the external
//    mechanical noise, reaches the ME sensors in the next frame.
//
// "syssim_medical_sensim.ini", keys under the module key
// ("SimMedicalSenSim"): "bActive", "bMeSimEnabled", "bFluxSimEnabled",
// "bMiSimEnabled", "bBiquadMatrix{Magn,Mech,Elec}Enabled",
// "bSigSelSenSim{In,Out}Enabled" (default off), and for each enabled
// matrix "iNumBiquads<X>Coupling" (1), "eBiquadMatrixFilterType<X>Coupling"
// (0), "fCutOffLow<X>Coupling" (100 Hz), "fCutOffHigh<X>Coupling" (200 Hz),
// the defaults of its cascades.  While the output selection does not run
// the caller's output is zeroed.
#include "core/common/biquad_matrix.h"
#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_mesim.h"

typedef struct tTovixAlgCoreSyssimMedicalSensim
{
    T_BOOL bActive;  // "bActive", default off
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumSensors;
    T_INT iNumMeSensors;
    T_INT iNumDeltaeSensors;
    T_INT iNumMfcSensors;
    T_INT iNumFluxSensors;
    T_INT iNumMISensors;
    T_INT eBiquadMatrixFilterTypeMechCoupling;
    T_FLOAT fCutOffLowMechCoupling;   // Hz
    T_FLOAT fCutOffHighMechCoupling;  // Hz
    T_INT iNumBiquadsMechCoupling;
    T_INT eBiquadMatrixFilterTypeMagnCoupling;
    T_FLOAT fCutOffLowMagnCoupling;
    T_FLOAT fCutOffHighMagnCoupling;
    T_INT iNumBiquadsMagnCoupling;
    T_INT eBiquadMatrixFilterTypeElecCoupling;
    T_FLOAT fCutOffLowElecCoupling;
    T_FLOAT fCutOffHighElecCoupling;
    T_INT iNumBiquadsElecCoupling;
    T_BOOL bMeSimEnabled;
    T_BOOL bMiSimEnabled;    // no module exists for it
    T_BOOL bFluxSimEnabled;  // no module exists for it
    T_BOOL bBiquadMatrixMechEnabled;
    T_BOOL bBiquadMatrixElecEnabled;
    T_BOOL bBiquadMatrixMagnEnabled;
    T_BOOL bSigSelSenSimOutEnabled;
    T_BOOL bSigSelSenSimInEnabled;
    double** ppdInElec;                  // [iNumDeltaeSensors][F] excitation in double
    double** ppdB;                       // [iNumSensors][F] field per internal row
    double** ppdBMe;                     // view: rows 0 ..
    double** ppdBMi;                     // view: rows iNumMeSensors ..
    double** ppdBFlux;                   // view: rows iNumMeSensors + iNumMISensors ..
    T_FLOAT** ppfMeasured;               // [iNumSensors][F]
    T_FLOAT** ppfMeasuredMi;             // views as above
    T_FLOAT** ppfMeasuredMe;
    T_FLOAT** ppfMeasuredFlux;
    double** ppdMeasured;                // [iNumSensors][F]
    double** ppdMeasuredMi;              // views as above
    double** ppdMeasuredMe;
    double** ppdMeasuredFlux;
    double** ppdMECoupledMechNoise;      // [iNumMeSensors][F] in and out of the ME simulation
    double** ppdMICoupledMechNoise;      // [iNumMISensors][F]
    double** ppdFluxCoupledMechNoise;    // [iNumFluxSensors][F]
    double** ppdMECoupledElecNoise;      // [iNumMeSensors][F]
    double** ppdMICoupledElecNoise;      // [iNumMISensors][F]
    double** ppdFluxCoupledElecNoise;    // [iNumFluxSensors][F]
    T_FLOAT*** pppfBiquadMatrixMagnCoupling;  // [receiving][source][F] work buffer
    T_FLOAT*** pppfBiquadMatrixMechCoupling;
    T_FLOAT*** pppfBiquadMatrixElecCoupling;
    T_FLOAT* pfNoiseSum;                 // [F]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreSyssimMedicalMesim* psMeSim;
    tTovixAlgCoreCommonBiquadMatrix* psBiquadMatrixMechCoupling;
    tTovixAlgCoreCommonBiquadMatrix* psBiquadMatrixElecCoupling;
    tTovixAlgCoreCommonBiquadMatrix* psBiquadMatrixMagnCoupling;
    tTovixAlgCoreCommonSigsel* psSigSelSenSimIn;
    tTovixAlgCoreCommonSigsel* psSigSelSenSimOut;
} tTovixAlgCoreSyssimMedicalSensim;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalSensimGetType();

// Opens "syssim_medical_sensim.ini" itself.  Null on failure.
tTovixAlgCoreSyssimMedicalSensim* TovixAlgCoreSyssimMedicalSensimInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumDeltaeSensors, T_INT iNumMfcSensors, T_INT iNumFluxSensors,
    T_INT iNumMISensors);
// ppfExcitation [iNumDeltaeSensors][F], ppdB [iNumSensors][F],
// ppfMechNoise [iNumSensors][F] (ME rows, then flux-gate rows, then MI
// rows), ppfOut [iNumSensors][F] (written).
void TovixAlgCoreSyssimMedicalSensimProcess(tTovixAlgCoreSyssimMedicalSensim* ps, T_FLOAT** ppfExcitation,
                                            double** ppdB, T_FLOAT** ppfMechNoise, T_FLOAT** ppfOut);
int TovixAlgCoreSyssimMedicalSensimReset(tTovixAlgCoreSyssimMedicalSensim* ps);
int TovixAlgCoreSyssimMedicalSensimFree(tTovixAlgCoreSyssimMedicalSensim* ps);

#endif
