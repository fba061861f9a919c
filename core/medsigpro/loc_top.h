#ifndef TOVIX_CORE_MEDSIGPRO_LOC_TOP_H
#define TOVIX_CORE_MEDSIGPRO_LOC_TOP_H
// Localisation top: finds the positions and orientations of magnetic dipole
// targets from the medical sensor signals and the coil excitation signals.
// Per frame: sensor selection -> FIR equaliser -> band-pass sample-rate
// conversion of sensors and coils together -> optional analysis filterbank
// -> position estimation against the lead field of the source grid ->
// Kalman filter -> clamping of the positions to the grid.  Every child is
// optional (its switch in "localization.ini", fixed at init); a child whose
// bActive is off is bypassed (the conversion runs whenever it exists).
//
// Target type (eTargetType): 0 coils located by a sensor array of known
// geometry (targets = coils, known elements = sensors), 1 sensors located by
// coils of known geometry (targets = sensors, known elements = coils).
//
// Configuration "localization.ini", keys without prefix: "bLocActive",
// "bArraygeometryEnabled" (default true), "bBpsrcEnabled",
// "bEqualizerEnabled", "bKalmanEnabled", "bPosestEnabled",
// "bSiganaEnabled", "bSigselEnabled" (default false), "eTargetType" (default
// 1), "iNumSensors" (default and at most the medical input count, at least
// 1).  The children read their own keys (selection "Inputsignalsel",
// equaliser without prefix, conversion "BPSRC"); the geometry reads
// "arraygeometry.ini".
//
// Geometry, lead field and grid are copied at init.  Enhanced estimates
// start at the middle source of the grid list; a value that is not finite
// keeps the previous enhanced value, so no NaN or infinity leaves the
// module.
#include "core/common/equalizer_fir.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_bpsrc.h"
#include "core/medsigpro/loc_kalman.h"
#include "core/medsigpro/loc_posest.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLoc
{
    T_BOOL bLocActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bArraygeometryEnabled;
    T_BOOL bBpsrcEnabled;
    T_BOOL bEqualizerEnabled;
    T_BOOL bKalmanEnabled;
    T_BOOL bPosestEnabled;
    T_BOOL bSiganaEnabled;
    T_BOOL bSigselEnabled;
    T_FLOAT fSampleRateOut;          // after the conversion (the input rate without it)
    T_FLOAT fSampleRate;
    T_INT iFrameshiftOut;            // after the conversion
    T_INT iFrameshift;
    T_INT iNumBins;                  // iFftSize / 2 + 1
    T_INT iFftSize;                  // 2^ceil(log2(iFrameshiftOut))
    T_INT eTargetType;               // 0 coil, 1 sensor
    T_INT iNumInputSignals;          // medical signals given
    T_INT iNumSensors;               // sensor channels used
    T_INT iNumExcSignals;            // coil excitation signals given
    T_INT iNumPotSrc;                // potential sources of the grid (1 without geometry)
    T_INT iNumTargets;
    T_INT iNumGiven;                 // known elements (lead-field rows)
    T_FLOAT** ppfPotSrc;             // [iNumPotSrc][6]
    T_FLOAT** ppfGivenPos;           // [iNumGiven][3]
    T_FLOAT** ppfGivenDir;           // [iNumGiven][3]
    T_FLOAT** ppfLfMat;              // [iNumGiven][iNumPotSrc]
    T_FLOAT** ppfLim;                // [3][2]
    T_INT* piResPoints;              // [3]
    T_FLOAT** ppfSigselOut;          // [iNumSensors][iFrameshift]
    T_FLOAT** ppfEqOut;              // [iNumSensors][iFrameshift]
    T_FLOAT** ppfSRCOutMedSig;       // [iNumSensors][iFrameshiftOut]
    T_FLOAT** ppfSRCOutExcSig;       // [iNumExcSignals][iFrameshiftOut]
    T_FLOAT** ppfSRCIn;              // [sensors + coils][iFrameshift], with the conversion
    T_FLOAT** ppfSRCOut;             // [sensors + coils][iFrameshiftOut]
    tTovixAlgCoreComplex** ppcAnaSig;     // [sensors + coils][iNumBins]
    tTovixAlgCoreComplex** ppcAnaSigIn;   // [iNumSensors][iNumBins]
    tTovixAlgCoreComplex** ppcAnaSigExc;  // [iNumExcSignals][iNumBins]
    T_FLOAT** ppfSrcEstRaw;          // [iNumTargets][6]
    // [iNumTargets][6]; the windows read it while frames run: the frames
    // store each value with TovixAlgCoreFieldStore, the windows load it.
    T_FLOAT** ppfSrcEstEnh;
    tTovixAlgCoreMedsigproLocArraygeometry* psArraygeometry;
    tTovixAlgCoreMedsigproLocBpsrc* psBpsrc;
    tTovixAlgCoreCommonEqualizerFir* psEqualizer;
    tTovixAlgCoreMedsigproLocKalman* psKalman;
    tTovixAlgCoreMedsigproLocPosest* psPosest;
    tTovixAlgCoreCommonFilterbankAnalysis* psSigana;
    tTovixAlgCoreCommonSigsel* psSigsel;
    // The enhanced estimates of the frame before (kept where a new value is
    // not finite).
    T_FLOAT** ppfSrcEstPrev;         // [iNumTargets][6]
    T_FLOAT** apppfSigselIn[1];      // the selection's signal lists
    T_FLOAT** apppfSigselOut[1];
} tTovixAlgCoreMedsigproLoc;

// Key "Loc"; parameter set: the switches, the target type and the sensor
// count.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocGetType();

tTovixAlgCoreMedsigproLoc* TovixAlgCoreMedsigproLocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumInputSignals,
                                                        T_INT iNumExcSignals);
// ppfMedIn [iNumInputSignals][iFrameshift], ppfExcIn [iNumExcSignals][iFrameshift].
void TovixAlgCoreMedsigproLocProcess(tTovixAlgCoreMedsigproLoc* ps, T_FLOAT** ppfMedIn, T_FLOAT** ppfExcIn);
// 0 or the first non-zero child result.
int TovixAlgCoreMedsigproLocReset(tTovixAlgCoreMedsigproLoc* ps);
int TovixAlgCoreMedsigproLocFree(tTovixAlgCoreMedsigproLoc* ps);

#endif
