#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_CONTROL_DCANTIFIELD_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_CONTROL_DCANTIFIELD_H
// DC anti-field control of the ME control branch: per channel the DC value
// of one channel of the ME generator's DC source, chosen so that the two
// sidebands of the carrier line (carrier bin c plus and minus the pilot
// distance p, in a high-resolution spectrum of the unprocessed sensor input)
// become equal.  Cost: r = |X[c + p]| / |X[c - p]|, smoothed
// s += (r - s) * fSmoothingConstant; a PI law on the error 1 - s:
//   I += (1 - s) * fControlI,  out = (1 - s) * fControlP + I,
// and the DC value offset + out (offset - out with pbInvertDirection).
//
// Keys (file "medsigpro_mesigpro.ini", prefix "DCantifield"): "fControlI",
// "fControlP" (dB), "fSmoothingConstant" (dB/s) and per channel
// "piCostfunctionCarrierBin%d", "piCostfunctionPilotBin%d", "pfOffset%d",
// "pbInvertDirection%d", "pbActiveControl%d".  "bActive" is written by the
// parameter object and not read.
//
// Guards: a frame whose lower sideband is not above a tiny floor (or whose
// ratio is not finite) leaves cost, smoothing and integral as they are; a
// DC value that would not be finite is not written (the generator keeps the
// last one).  The bins are checked where they are used, every frame: a
// channel whose c - p or c + p lies outside the spectrum is skipped (one
// rate-limited warning).  Only min(module, generator) DC channels are
// written.
//
// Threads: the tab writes gains, smoothing, bins, offsets and the two flags
// with TovixAlgCoreFieldStore; each frame reads them once.
#include "core/common/siggen.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproControlDcantifield
{
    T_BOOL bActive;                   // true after init, not read from the file
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;              // input rate of the ME chain
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iFftOrder;                  // FFT length of the high-resolution filterbank
    T_INT iNumSubbands;               // iFftOrder / 2 + 1
    T_INT* piCostfunctionCarrierBin;  // [channels] 9661
    T_INT* piCostfunctionPilotBin;    // [channels] the bins of 11 Hz
    T_FLOAT fControlI;                // linear, 1e-6 (-120 dB)
    T_FLOAT fControlP;                // linear, 1e-5 (-100 dB)
    T_FLOAT* pfOffset;                // [channels] DC value without control
    T_BOOL* pbActiveControl;          // [channels] false
    T_BOOL* pbInvertDirection;        // [channels] false
    T_FLOAT fSmoothingConstant;       // per frame, 0.99
    T_FLOAT* pfCostfunction;          // [channels] sideband ratio of the frame
    T_FLOAT* pfSmoothedCostfunction;  // [channels]
    T_FLOAT* pfUpperSideband;         // [channels]
    T_FLOAT* pfLowerSideband;         // [channels]
    T_FLOAT* pfOutput;                // [channels] control output
    T_FLOAT* pfControlIPart;          // [channels] integral part
    tTovixAlgCoreMessageLimiter sBinMessages;  // the warning about bins outside the spectrum
} tTovixAlgCoreMedsigproMesigproControlDcantifield;

// Module type with the parameter tables: [0] the settings, [1] the
// per-channel keys, [2] "bActive" (written by the parameter object, not
// read).
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproControlDcantifieldGetType();

// psConfig: the list of "medsigpro_mesigpro.ini" or null (defaults).  Null
// on failure.
tTovixAlgCoreMedsigproMesigproControlDcantifield* TovixAlgCoreMedsigproMesigproControlDcantifieldInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iFftOrder, T_INT iNumSubbands, const tTovixAlgCoreConfig* psConfig);
// ppfIn not read; ppcSpectrum [iNumChannels][iNumSubbands]; psControl the
// generator's external control (null, or without a DC record: nothing
// written).
void TovixAlgCoreMedsigproMesigproControlDcantifieldProcess(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps,
                                                            T_FLOAT** ppfIn, tTovixAlgCoreComplex** ppcSpectrum,
                                                            tTovixAlgCoreCommonSiggenExternalControl* psControl);
int TovixAlgCoreMedsigproMesigproControlDcantifieldReset(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps);
int TovixAlgCoreMedsigproMesigproControlDcantifieldFree(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps);

#endif
