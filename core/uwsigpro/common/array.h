#ifndef TOVIX_CORE_UWSIGPRO_COMMON_ARRAY_H
#define TOVIX_CORE_UWSIGPRO_COMMON_ARRAY_H
// Array setup of a hydrophone or projector array (uniform linear or
// circular): element positions in metres, and for a receive array which
// elements take part in each beam (shadowing).  The sonar builds one for its
// receive array ("RxBf", "Receive Array Setup") and one for its transmit
// array ("TxBf", "Transmit Array Setup"); the key is both the memory
// context's key and the prefix of the setup's keys in "sonar.ini".
//
// Beside it the stateless array functions: per-beam element delays (samples)
// from positions, complex steering factors from delays, and the weighted
// spreading of one spectrum over the elements.
//
// Coordinates are 1 to 3; positions are kept one row per coordinate
// ([dims][elements]).  Angles of the circular array are in radians, beam
// steps in degrees.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum TovixUwsigproArrayType
{
    TOVIX_UWSIGPRO_ARRAY_ULA = 0,
    TOVIX_UWSIGPRO_ARRAY_CIRCULAR = 1
};

enum
{
    TOVIX_UWSIGPRO_ARRAY_MAX_DIMENSIONS = 3
};

typedef struct tTovixAlgCoreUwsigproCommonUlaParams
{
    T_FLOAT fInterStaveDistance;  // m
    T_FLOAT* pfDir;               // [3] array axis (the first iNumDimensions used)
} tTovixAlgCoreUwsigproCommonUlaParams;

typedef struct tTovixAlgCoreUwsigproCommonCircArrayParams
{
    T_INT iAngularExtend;         // degrees covered by the elements
    T_FLOAT fRadius;              // m
    T_FLOAT fStartAngle;          // rad, angle of element 0
    T_FLOAT fAngularStep;         // rad between neighbouring elements
    T_FLOAT* pfArrayAngularPos;   // [iNumElements] rad
} tTovixAlgCoreUwsigproCommonCircArrayParams;

typedef struct tTovixAlgCoreUwsigproCommonArrayParams
{
    T_INT eArrayType;             // TovixUwsigproArrayType
    T_FLOAT* pfCenter;            // [3] m (the first iNumDimensions used)
    T_INT iNumDimensions;         // 1 .. 3
    T_INT iNumElements;
    T_INT iNumBeams;              // rows of the shadowing matrix
    T_FLOAT** ppfElementPositions;   // [iNumDimensions][iNumElements] m
    T_BOOL bShadowingActive;
    T_INT eShadowingWindowType;   // stored only: the matrix is made of ones
    T_FLOAT fShadowingAngularExtend;  // degrees around a beam whose elements take part
    T_FLOAT** ppfElementShadowing;    // [iNumBeams][iNumElements] 1 or 0; null until computed
    tTovixAlgCoreUwsigproCommonUlaParams* ptULAParams;         // null for a configured circular array
    tTovixAlgCoreUwsigproCommonCircArrayParams* ptCircArrayParams;
    // Sizes the blocks above were allocated with (they outlive later edits
    // of the fields).
    T_INT iAllocDimensions, iAllocElements, iAllocBeams;
} tTovixAlgCoreUwsigproCommonArrayParams;

typedef struct tTovixAlgCoreUwsigproCommonArray
{
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreUwsigproCommonArrayParams Params;
} tTovixAlgCoreUwsigproCommonArray;

// psList may be null (the defaults: a 2-D linear array along (1, 0) with
// 0.03 m spacing at the origin).  Null on failure (an array type other than
// linear or circular, or no memory).
tTovixAlgCoreUwsigproCommonArray* TovixAlgCoreUwsigproCommonArrayParamsInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psList,
    const char* pcKey, const char* pcLongName, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumBeams,
    T_INT iNumElements);
// The keys of an array setup (owner: the Params record; the setup's key
// is their prefix), for writers and tests.
const struct tTovixAlgCoreParamTable* TovixAlgCoreUwsigproCommonArrayParamTable();
// Null accepted (0).
int TovixAlgCoreUwsigproCommonArrayParamsFree(tTovixAlgCoreUwsigproCommonArray* ps);

// Builds ppfElementShadowing [iNumBeams][elements] for beams fBeamStep
// degrees apart.  0, or 1 when it cannot be allocated.
int TovixAlgCoreUwsigproCommonDetermineElementShadowing(tTovixAlgCoreUwsigproCommonArray* ps, T_INT iNumBeams,
                                                        T_FLOAT fBeamStep);

// Delays [B][N] in samples of every element for B beams fBeamStep degrees
// apart (the middle of the fan at broadside).  0; 1 for more than two
// coordinates; the allocator's result when the scratch vectors cannot be had.
int TovixAlgCoreUwsigproCommonArrayAuxFuncCalcDelays(tTovixAlgCoreMemManagement* psMem, T_FLOAT** ppfPositions,
                                                     T_INT iNumBeams, T_INT iNumElements, T_INT iNumDimensions,
                                                     T_FLOAT fBeamStep, T_FLOAT fSampleRate, T_FLOAT fSoundSpeed,
                                                     T_FLOAT** ppfDelays);
// Steering factors exp(+-j 2 pi k tau / L) for bins iFirstBin .. iLastBin
// (absolute bin numbers), sign + for flag 0, - for flag 1.  0, or -1 for
// another flag.
int TovixAlgCoreUwsigproCommonArrayAuxFuncCalcSteeringVectors(int iDirectionFlag, T_INT iNumBeams, T_INT iNumElements,
                                                              T_INT iFirstBin, T_INT iLastBin, T_INT iFftLength,
                                                              T_FLOAT** ppfDelays, tTovixAlgCoreComplex*** pppcTable);
// pcElements[j][k] += pcSpectrum[k] * pcWeights[j][k] for bins iFirstBin ..
// iLastBin.
void TovixAlgCoreUwsigproCommonArrayAuxFuncAddWeightedSpectrum(const tTovixAlgCoreComplex* pcSpectrum,
                                                               tTovixAlgCoreComplex** ppcWeights,
                                                               tTovixAlgCoreComplex** ppcElements, T_INT iNumElements,
                                                               T_INT iFirstBin, T_INT iLastBin);

#endif
