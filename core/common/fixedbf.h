#ifndef TOVIX_CORE_COMMON_FIXEDBF_H
#define TOVIX_CORE_COMMON_FIXEDBF_H
// Fixed beamformer: frequency-domain delay-and-sum of the subband spectra of
// the microphones of one or more arrays.  For every array and beam the
// propagation delay from the beam's steering point (a point source, near
// field) to each microphone is compensated relative to the array centre,
// every microphone is weighted with an aperture window (weights summing to
// 1, the same for every bin), and the results are summed:
//   Y_b[k] = sum_m w_m D_bm[k] X_m[k],
//   D_bm[k] = exp(-j 2 pi k (fs / N) (d0 - d_m) / c),
// d0 the distance from the steering point to the array centre, d_m to
// microphone m.  A wave from the steering point thus leaves as the source
// delayed by d0 / c.
//
// Windows (iWindow): 0 uniform, 1 Hann without zero end points, 2 Hamming,
// 3 four-term Blackman-Harris, 4 Dolph-Chebyshev with iSideLobeLevel dB
// (arrays of fewer than three microphones get uniform weights).  An array of
// one microphone gets the weight 1 under every window.
//
// Keys (owner's prefix p): p "FixedbfWindow", p "FixedbfSideLobeLevel" (dB),
// p "FixedbfSenPosArray%dSen%dCoordinate%d" and
// p "FixedbfSignalSourcePosArray%dBeam%dCoordinate%d" (array, microphone or
// beam, coordinate 0 x, 1 y, 2 z; metres).  By default each array is a line
// of microphones 5 cm apart along z from the origin and every beam points at
// 0.5 m on the z axis.
//
// Threads.  Positions and the editing steering table ppppcDelay belong to
// the builder side (owner init, GUI tab).  A geometry change goes through
// the setters below (or a direct edit followed by
// TovixAlgCoreCommonFixedbfCommit): they recompute the steering factors and
// publish a copy that the processing thread takes over at the top of its next
// frame, so that a frame never combines old and new factors.  Builders must
// not run concurrently with each other.  bActive may be written by a tab at
// any time; it is read once per frame.
//
// Arrays of different sizes share tables sized by the largest array
// (iMaxNumSensors, iMaxNumBeams); positions are stored as rows of x, y, z
// tuples per array.
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Aperture windows (iWindow).
enum
{
    TOVIX_FIXEDBF_UNIFORM = 0,
    TOVIX_FIXEDBF_HANN = 1,
    TOVIX_FIXEDBF_HAMMING = 2,
    TOVIX_FIXEDBF_BLACKMAN_HARRIS = 3,
    TOVIX_FIXEDBF_CHEBYSHEV = 4
};

// Steering factors the processing thread uses: a copy of the editing table.
typedef struct tTovixAlgCoreCommonFixedbfSteering
{
    tTovixAlgCoreComplex**** ppppcDelay;  // [A][iMaxNumBeams][iMaxNumSensors][K]
    T_INT piShape[4];                      // the four dimensions above, as allocated
} tTovixAlgCoreCommonFixedbfSteering;

typedef struct tTovixAlgCoreCommonFixedbf
{
    T_BOOL bActive;                 // Process does nothing while false
    T_INT iNumBins;                 // K
    T_INT iFftSize;                 // N: bin k lies at k fs / N
    T_INT iFrameshift;              // profiler frame period only
    T_FLOAT fSampleRate;            // Hz
    T_FLOAT fSpeedOfSound;          // m/s
    T_INT iNumMics;                 // the owner's microphone channels; 0 (or K = 0): no tables
    T_INT iNumOutputs;              // the owner's output channels; kept only
    T_INT iNumArrays;               // A
    T_INT* piNumSensors;            // [A] microphones per array (a copy of the owner's)
    T_INT* piNumBeams;              // [A] beams per array (a copy of the owner's)
    T_FLOAT** ppfSenPos;            // [A][3 iMaxNumSensors] x, y, z of each microphone (m)
    T_FLOAT** ppfSignalSourcePos;   // [A][3 iMaxNumBeams] x, y, z of each beam's steering point (m)
    T_INT iMaxNumBeams;             // largest beam count
    T_INT iMaxNumSensors;           // largest microphone count
    T_INT iArrayMaxSensors;         // first array with the largest microphone count
    T_INT iArrayMaxBeams;           // first array with the largest beam count
    T_INT iWindow;                  // aperture window 0 .. 4
    T_INT iSideLobeLevel;           // dB, window 4
    T_FLOAT*** pppfCoefficients;    // [A][iMaxNumSensors][K] microphone weights per bin
    tTovixAlgCoreComplex**** ppppcDelay;     // [A][iMaxNumBeams][iMaxNumSensors][K] editing steering table
    tTovixAlgCoreComplex**** ppppcDelayOut;  // [A][iMaxNumBeams][iMaxNumSensors][K] scratch: steered spectra
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // Builder / processing exchange of the steering factors.
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonFixedbfSteering> sSwap;
} tTovixAlgCoreCommonFixedbf;

// Key "Beamform fixedbf", long name "Fixed beamformer"; parameter tables:
// window and side-lobe level, then the geometry.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonFixedbfGetType();

// psConfig may be null (defaults).  piNumSensors and piNumBeams [A] are
// copied.  Null with "Initialization of fixed beamformer failed." when an
// allocation fails, or with a message when the sizes are not usable.
tTovixAlgCoreCommonFixedbf* TovixAlgCoreCommonFixedbfInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                          T_FLOAT fSpeedOfSound, T_INT iNumBins, T_INT iFftSize,
                                                          T_INT iNumMics, T_INT iNumArrays,
                                                          const T_INT* piNumSensors, T_INT iNumOutputs,
                                                          const T_INT* piNumBeams);
// pppcIn [A] -> [M_a][K] microphone spectra of each array; pppcOut [A] ->
// [B_a][K] beam spectra, written.  Without tables (no microphones) the
// beams are silent (zeros).
void TovixAlgCoreCommonFixedbfProcess(tTovixAlgCoreCommonFixedbf* psBf, tTovixAlgCoreComplex*** pppcIn,
                                      tTovixAlgCoreComplex*** pppcOut);
int TovixAlgCoreCommonFixedbfFree(tTovixAlgCoreCommonFixedbf* psBf);

// Steering factors of one beam: pfSenPos holds x, y, z of the M
// microphones, pfSourcePos the steering point, ppcDelay [M][K] receives the
// factors.  Computed in double precision.
void TovixAlgCoreCommonFixedbfCalcDelay(const T_FLOAT* pfSenPos, T_INT iNumSensors, const T_FLOAT* pfSourcePos,
                                        T_FLOAT fSampleRate, T_FLOAT fSpeedOfSound, tTovixAlgCoreComplex** ppcDelay,
                                        T_INT iFftSize, T_INT iNumBins);

// Builder side.  Coordinate 0 x, 1 y, 2 z (m).  A microphone move
// recomputes every beam of its array (the centre moves), a steering-point
// move that beam only; both publish.  0, or -1 for an index out of range, a
// value that is not finite, or a beamformer without tables (nothing
// changed).
int TovixAlgCoreCommonFixedbfSetSensorPosition(tTovixAlgCoreCommonFixedbf* psBf, T_INT iArray, T_INT iSensor,
                                               T_INT iCoordinate, T_FLOAT fValue);
int TovixAlgCoreCommonFixedbfSetSourcePosition(tTovixAlgCoreCommonFixedbf* psBf, T_INT iArray, T_INT iBeam,
                                               T_INT iCoordinate, T_FLOAT fValue);
// Recomputes the steering factors of every beam from the positions (after
// direct edits of ppfSenPos or ppfSignalSourcePos).  No publish.
void TovixAlgCoreCommonFixedbfUpdateSteering(tTovixAlgCoreCommonFixedbf* psBf);
// Publishes the editing steering table for the next frame.  0, or 1 when the
// copy could not be allocated (the processing thread keeps the factors it
// has).
int TovixAlgCoreCommonFixedbfCommit(tTovixAlgCoreCommonFixedbf* psBf);

#endif
