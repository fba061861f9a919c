#ifndef TOVIX_CORE_SYSSIM_MEDICAL_MESIM_H
#define TOVIX_CORE_SYSSIM_MEDICAL_MESIM_H
// ME sensor simulation: the magnetoelectric sensors of the simulated array,
// split between the delta-E model (iNumDeltaeSensors) and the MFC model
// (iNumMfcSensors).  An input selection ("<key>SigSelMeSimIn", signals 0
// flux density, 1 electric noise, 2 mechanical noise) feeds the six model
// inputs (delta-E field, electric and mechanical noise, then the same for
// MFC); an output selection ("<key>SigselMeSimOut") joins the six model
// outputs into (sensor signals, electric noise, mechanical noise).  All
// signals are double precision, rows of iFrameshift samples.
//
// "syssim_medical_mesim.ini", keys under the module key ("SimMedicalSenSimMeSim"):
// "bActive", "bMfcEnabled", "bDeltaeEnabled", "bSigSelMeSimInEnabled",
// "bSigSelMeSimOutEnabled" (all default off); the selections read theirs
// from the same file.
//
// Each model reads its noise arrays as its noise inputs and overwrites them
// with the noise it couples out.  Those arrays are zeroed at the top of
// every frame before the input selection fills them (while it does not run,
// or for rows it leaves alone, they stay zero): a model never reads its own
// previous output as incoming noise.  While the
// output selection does not run, the caller's three arrays are zeroed (no
// frame is repeated).
#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_me_models.h"

typedef struct tTovixAlgCoreSyssimMedicalMesim
{
    T_BOOL bActive;  // "bActive", default off
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumDeltaeSensors;
    T_INT iNumMfcSensors;
    T_BOOL bMfcEnabled;
    T_BOOL bDeltaeEnabled;
    T_BOOL bSigSelMeSimOutEnabled;
    T_BOOL bSigSelMeSimInEnabled;
    double** ppdDeltaeMagn;              // [iNumDeltaeSensors][F]
    double** ppdMfcMagn;                 // [iNumMfcSensors][F]
    double** ppdMfcOut;                  // [iNumMfcSensors][F]
    double** ppdMfcCoupledMechNoise;     // [iNumMfcSensors][F] in and out
    double** ppdMfcCoupledElecNoise;     // [iNumMfcSensors][F] in and out
    double** ppdDeltaeOut;               // [iNumDeltaeSensors][F]
    double** ppdDeltaeCoupledMechNoise;  // [iNumDeltaeSensors][F] in and out
    double** ppdDeltaeCoupledElecNoise;  // [iNumDeltaeSensors][F] in and out
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreSyssimMedicalMesimMfc* psMfc;
    tTovixAlgCoreSyssimMedicalMesimDeltae* psDeltae;
    tTovixAlgCoreCommonSigsel* psSigSelMeSimIn;
    tTovixAlgCoreCommonSigsel* psSigSelMeSimOut;
} tTovixAlgCoreSyssimMedicalMesim;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimGetType();

// Opens "syssim_medical_mesim.ini" itself.  Null on failure.
tTovixAlgCoreSyssimMedicalMesim* TovixAlgCoreSyssimMedicalMesimInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const char* pcKey, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumDeltaeSensors,
                                                                    T_INT iNumMfcSensors);
// ppdExcitation [iNumDeltaeSensors][F]; the others [iNumDeltaeSensors +
// iNumMfcSensors][F]; the two noise arrays are read and overwritten.
void TovixAlgCoreSyssimMedicalMesimProcess(tTovixAlgCoreSyssimMedicalMesim* ps, double** ppdExcitation,
                                           double** ppdB, double** ppdOut, double** ppdMechNoise,
                                           double** ppdElecNoise);
int TovixAlgCoreSyssimMedicalMesimReset(tTovixAlgCoreSyssimMedicalMesim* ps);
int TovixAlgCoreSyssimMedicalMesimFree(tTovixAlgCoreSyssimMedicalMesim* ps);

#endif
