#ifndef TOVIX_CORE_AMBSIM_SPATIAL_H
#define TOVIX_CORE_AMBSIM_SPATIAL_H
// Spatial rendering: the virtual sources are placed on the ring of
// auxiliary loudspeakers by horizontal first-order Ambisonics.  Source i at
// azimuth phi_i (atan2(y, x) of its position) is encoded into the B-format
// rows W += X_i / sqrt(2), C += cos(phi_i) X_i, S += sin(phi_i) X_i, and
// loudspeaker j at azimuth psi_j (atan2(y, x) of auxiliary loudspeaker j of
// the device parameters) receives W + cos(psi_j) C + sin(psi_j) S.  No
// normalisation, no distance weighting, no elevation.
//
// The loudspeakers' cosines and sines are taken at init; a loudspeaker that
// the device parameters do not hold stays silent (a warning at init).  The
// sources' cosines and sines are taken once per frame.  Process allocates,
// locks and logs nothing.  The renderer's bActive is written by the tab
// (relaxed atomic, read once per frame).
#include "core/ambsim/ambsim_shared.h"
#include "core/runtime/maths.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum { TOVIX_AMBISONICS_BFORMAT_ROWS = 16 };

typedef struct tTovixAlgCoreAmbsimAmbisonics : tTovixAlgCoreAmbsimSpectralHead
{
    T_INT iNumVsources;
    T_INT iNumAuxLspOut;
    tTovixAlgCoreComplex** ppcBformat;    // [16][iNumBins]; rows 0, 1, 2: W, C, S
    T_FLOAT* pfLspOmni;                   // [iNumAuxLspOut] 1, or 0 for a loudspeaker without a position
    T_FLOAT* pfLspCos;                    // [iNumAuxLspOut] cos(psi_j) (0 without a position)
    T_FLOAT* pfLspSin;                    // [iNumAuxLspOut]
    T_FLOAT* pfSrcCos;                    // [iNumVsources] of the current frame
    T_FLOAT* pfSrcSin;                    // [iNumVsources]
} tTovixAlgCoreAmbsimAmbisonics;

typedef struct tTovixAlgCoreAmbsimSpatial
{
    T_BOOL bActive;
    tTovixAlgCoreAmbsimAmbisonics* psAmbisonics;
    T_BOOL bPanningEnabled;               // always 0
    T_BOOL bWfsEnabled;                   // always 0
    T_BOOL bBassEnabled;                  // always 0
    T_BOOL bAmbisonicsEnabled;            // always 1
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumVsources;
    T_INT iNumAuxLspOut;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreAmbsimSpatial;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSpatialGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimAmbisonicsGetType();

// Null on failure.  The loudspeaker azimuths come from the process-wide
// device parameters (TovixAlgCoreGetDeviceparameters).
tTovixAlgCoreAmbsimSpatial* TovixAlgCoreAmbsimSpatialInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumVsources,
                                                          T_INT iNumAuxLspOut);
// ppcSrc [iNumVsources][iNumBins], psPos [iNumVsources], ppcLsp
// [iNumAuxLspOut][iNumBins] written.
void TovixAlgCoreAmbsimSpatialProcess(tTovixAlgCoreAmbsimSpatial* ps, tTovixAlgCoreComplex** ppcSrc,
                                      const tTovixAlgCorePosition3D* psPos, tTovixAlgCoreComplex** ppcLsp);
int TovixAlgCoreAmbsimSpatialFree(tTovixAlgCoreAmbsimSpatial* ps);

tTovixAlgCoreAmbsimAmbisonics* TovixAlgCoreAmbsimAmbisonicsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                T_INT iFftSize, T_INT iNumBins, T_INT iNumAuxLspOut,
                                                                T_INT iNumVsources);
// Adds the decoded field into ppcLsp.
void TovixAlgCoreAmbsimAmbisonicsProcess(tTovixAlgCoreAmbsimAmbisonics* ps, tTovixAlgCoreComplex** ppcSrc,
                                         const tTovixAlgCorePosition3D* psPos, tTovixAlgCoreComplex** ppcLsp);
int TovixAlgCoreAmbsimAmbisonicsFree(tTovixAlgCoreAmbsimAmbisonics* ps);

#endif
