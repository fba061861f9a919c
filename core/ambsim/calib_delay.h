#ifndef TOVIX_CORE_AMBSIM_CALIB_DELAY_H
#define TOVIX_CORE_AMBSIM_CALIB_DELAY_H
// Delay module of the calibration: delays the reference spectra and the
// generated loudspeaker spectra by whole frames, as the room estimation
// measured the loudspeaker-to-microphone paths, so that the equaliser
// compares signals that belong together.  Two bands per channel (bins below
// the band split bin, the rest); the split bin is 0, so band 1 takes every
// bin.
//
// The delays are averaged as the calibration defines them: reference
// channel i takes the sum over the full-range loudspeakers j of D[j][i]
// divided by the number of reference channels, loudspeaker i the sum over
// the reference channels j of D[i][j] divided by the number of full-range
// loudspeakers (integer divisions).
//
// Key (prefix "AmbsimCalibDelay"): "bActive".
//
// Threads.  SetDelays runs in the room estimation's result job while the
// module is inactive: it sizes the rings anew (allocation off the
// processing thread) and fills them; whoever then switches the module on
// publishes it with a sequentially consistent store of bActive, which the
// processing thread loads before it runs the module.  Process allocates,
// locks and logs nothing.
#include "core/ambsim/ambsim_shared.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreAmbsimCalibDelay : tTovixAlgCoreAmbsimSpectralHead
{
    T_INT iNumLsp;
    T_INT iNumMic;
    T_INT iNumRef;
    T_INT iNumSub;
    T_INT iBandSplitBin;                  // 0: band 1 takes every bin
    T_INT iRefDelayMax;                   // frames
    T_INT iRefDelayMaxBuffers;            // the rings' size in frames, less 1
    T_INT iGenDelayMax;
    T_INT iGenDelayMaxBuffers;
    T_INT** piRefFrameDelayAverage;       // [iNumRef][2]
    T_INT** ppiGenFrameDelayAverage;      // [iNumLsp - iNumSub][2]
    tTovixAlgCoreComplex*** pppcRefSignalBuffer;  // [iNumRef][2][(iRefDelayMaxBuffers + 1) iNumBins]
    tTovixAlgCoreComplex*** pppcGenSignalBuffer;  // [iNumLsp][2][(iGenDelayMaxBuffers + 1) iNumBins]
    T_INT** ppiRefBufferOffset;           // [iNumRef][2] write positions (frames)
    T_INT** ppiGenBufferOffset;           // [iNumLsp][2]
    tTovixPalRng sRng;                    // tiny noise
} tTovixAlgCoreAmbsimCalibDelay;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimCalibDelayGetType();

// Null on failure.
tTovixAlgCoreAmbsimCalibDelay* TovixAlgCoreAmbsimCalibDelayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                                const char* pcDescription, const char* pcPrefix,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                                T_INT iNumMic, T_INT iNumLsp, T_INT iNumRef,
                                                                T_INT iNumSub);
// ppcRef [iNumRef], ppcGen [iNumLsp] in; the delayed copies out (the
// subwoofer rows of the generated ones tiny noise).
void TovixAlgCoreAmbsimCalibDelayProcess(tTovixAlgCoreAmbsimCalibDelay* ps, tTovixAlgCoreComplex** ppcRef,
                                         tTovixAlgCoreComplex** ppcGen, tTovixAlgCoreComplex** ppcRefDelayed,
                                         tTovixAlgCoreComplex** ppcGenDelayed);
// pppiDelays [iNumLsp - iNumSub][iNumMic][2] in frames.  0, or 1 with
// "Unable to set the delay matrix!" when the rings cannot be had (the
// module then stays inactive: it never runs without its rings).
int TovixAlgCoreAmbsimCalibDelaySetDelays(tTovixAlgCoreAmbsimCalibDelay* ps, T_INT*** pppiDelays);
// Delays, rings and positions back to 0; the rings keep their size.  0.
int TovixAlgCoreAmbsimCalibDelayReset(tTovixAlgCoreAmbsimCalibDelay* ps);
int TovixAlgCoreAmbsimCalibDelayFree(tTovixAlgCoreAmbsimCalibDelay* ps);

#endif
