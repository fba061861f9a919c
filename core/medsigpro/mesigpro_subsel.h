#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_SUBSEL_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_SUBSEL_H
// Subband selection of the ME frequency-domain processing: per channel the N
// bins from the carrier bin o upwards (upper sideband) or downwards (lower
// sideband, mirrored and conjugated) become base-band subbands 0..N-1, and
// the rotation that bin o picks up from frame to frame in the analysis
// filterbank (2 pi o R / FFT size per frame) is taken out, so that the
// subbands can be processed and re-synthesised as one coherent base-band
// signal.  Keys behind the instance key ("SigproSubselMe", "SigproSubselRef",
// "SigproSubselSignalRef") in "medsigpro_mesigpro.ini": "bActive",
// "piSubbandOffset%d", "peSubbandDirection%d".
//
// Offsets and directions may be written by a tab while frames run (relaxed
// atomics, read once per frame).  An offset that would address bins outside
// the spectrum is clamped into it, with a rate-limited warning.
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_SUBSEL_LOWER_SIDEBAND = 0,
    TOVIX_SUBSEL_UPPER_SIDEBAND = 1
};

typedef struct tTovixAlgCoreMedsigproMesigproSigproSubsel
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;       // R
    T_FLOAT fSampleRate;     // Hz
    T_INT iNumBins;          // bins of the input spectra
    T_INT iNumSubbands;      // N, at most iNumBins
    T_INT iFftSize;
    T_INT iFramesPerFft;     // P = FFT size / R, period of the correction
    T_INT iNumChannels;
    tTovixAlgCoreComplex** ppcCorrectionFactors;  // [channels][P]: exp(-j 2 pi k / P)
    T_INT* piSubbandOffsetMeg;   // [channels] carrier bin o (tab-written)
    T_INT* peSubbandDirection;   // [channels] 1 upper, 0 lower sideband (tab-written)
    T_INT iNumStartupFrames;     // S: correction from frame S - 1 on
    tTovixAlgCoreMessageLimiter sOffsetWarning;
} tTovixAlgCoreMedsigproMesigproSigproSubsel;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproSubselGetType();

// Null on failure.  pcKey is the instance key and the key prefix.
tTovixAlgCoreMedsigproMesigproSigproSubsel* TovixAlgCoreMedsigproMesigproSigproSubselInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumBins, T_INT iNumSubbands, T_INT iFftSize,
    const char* pcDescription, const char* pcKey, T_INT iNumStartupFrames);
// ppcIn [channels][bins], ppcOut [channels][subbands]; iFrameCounter is the
// parent's count of frames since init or reset.
void TovixAlgCoreMedsigproMesigproSigproSubselProcess(tTovixAlgCoreMedsigproMesigproSigproSubsel* ps,
                                                      tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut,
                                                      T_INT iFrameCounter);
int TovixAlgCoreMedsigproMesigproSigproSubselFree(tTovixAlgCoreMedsigproMesigproSigproSubsel* ps);

// The offset actually used for a channel with carrier bin iOffset and the
// direction: upper sidebands keep 0 <= o <= bins - N, lower sidebands
// N - 1 <= o <= bins - 1.
T_INT TovixAlgCoreMedsigproMesigproSigproSubselClampOffset(T_INT iOffset, T_INT iDirection, T_INT iNumSubbands,
                                                           T_INT iNumBins);

#endif
