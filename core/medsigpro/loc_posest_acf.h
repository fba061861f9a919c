#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_ACF_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_ACF_H
// Correlation matrix of the localisation's sensor signals (M x M), the input
// of the beamformer and of MUSIC.  Two estimates:
//  - linear (eAcfMode 0): X X^T / N over a window of iAcfLength samples read
//    from a ring of the last iRingbufferFramesMax frames, starting at the
//    frame just written (the current frame, then the oldest stored frames);
//    divided by the frame length N, not by the window length;
//  - recursive (eAcfMode 1, default): R += a (x x^T - R) with x the current
//    frame alone (not normalised), a = fSmoothingFactor (default 0.1).
// Any other mode leaves the output as it was.  Sums run in double and are
// written once per element; the matrices are symmetric by construction.
//
// "localization.ini", no prefix: "iRingbufferFramesMax" (frames, default 1,
// 1 .. 4096; a value below 1 becomes 1 with a warning).  The mode, the
// smoothing factor and the window length (a whole number of frames, at most
// the ring) are written by the tab while processing runs and read once per
// frame.
#include "core/medsigpro/loc_posest_part.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosestAcf : tTovixAlgCoreMedsigproLocPosestPart
{
    T_INT iRingbufferLength;         // iRingbufferFramesMax x N
    T_INT iRingbufferFramesMax;
    T_INT iRingbufferWritePos;       // 0 .. iRingbufferLength - 1
    T_INT iAcfLength;                // samples of the linear estimate (tab)
    T_INT eAcfMode;                  // 0 linear, 1 recursive (tab)
    T_FLOAT fSmoothingFactor;        // a of the recursive estimate (tab)
    T_FLOAT** ppfInRingbuff;         // [M][iRingbufferLength]
    T_FLOAT** ppfInToAcf;            // [M][iRingbufferLength] window read out of the ring
    T_FLOAT** ppfRxxAct;             // [M][M] current frame (recursive mode)
    T_FLOAT** ppfRxxOld;             // [M][M] smoothed matrix / last linear result
} tTovixAlgCoreMedsigproLocPosestAcf;

// Key "Acf"; parameter set: the ring length in frames.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestAcfGetType();

tTovixAlgCoreMedsigproLocPosestAcf* TovixAlgCoreMedsigproLocPosestAcfInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                          T_INT iNumSensors);
// ppfIn [M][N] -> ppfRxx [M][M].
void TovixAlgCoreMedsigproLocPosestAcfProcess(tTovixAlgCoreMedsigproLocPosestAcf* ps, T_FLOAT** ppfIn,
                                              T_FLOAT** ppfRxx);
// Clears the ring and the smoothed matrix.  0.
int TovixAlgCoreMedsigproLocPosestAcfReset(tTovixAlgCoreMedsigproLocPosestAcf* ps);
int TovixAlgCoreMedsigproLocPosestAcfFree(tTovixAlgCoreMedsigproLocPosestAcf* ps);

#endif
