#ifndef TOVIX_CORE_SPEECHENH_ICC_PHONEMIXANDDEC_H
#define TOVIX_CORE_SPEECHENH_ICC_PHONEMIXANDDEC_H
// Phone mixer and decorrelation: a fixed gain matrix from the phone inputs
// to the phone loudspeakers, then a small loudspeaker-specific frequency
// shift per output (whole bins plus a phase that advances by a fixed angle
// per frame).  The rotation of each bin is carried as a running complex
// product; one band of one output per frame is set back to its exact value
// (resynchronisation), so that rounding does not build up.
//
// Bands of output o, bin frequency f = i fs / N (N = 2 (K - 1)):
//   low     f < 900 Hz + 10 o             offset  8 Hz + 0.5 o
//   middle  f < 4000 Hz + 50 o            offset 25 Hz + 2 o
//   high    otherwise                     offset 60 Hz + 3 o
//
// The frame counter and the index of the output resynchronised next belong
// to each instance.  The exact phase is taken from (n D R mod fs) in double
// precision, so it stays exact however long processing runs.  Output bins
// that no shifted bin reaches get quiet noise every frame (never stale
// values).  No configuration keys.
//
// The tab writes the gains, the path switches and the decorrelation switch
// while processing runs (one word each, read with TovixAlgCoreFieldLoad).
#include <cstdint>

#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumIn;
    T_INT iNumOut;
    T_FLOAT** ppfMixMatrix;              // [iNumIn][iNumOut] linear gains, 1.0 at init
    T_INT** ppiShiftInBins;              // [iNumOut][K]
    T_INT** ppiBand;                     // [iNumOut][K] band 0, 1, 2 of each bin
    T_FLOAT fLowBandEdge;                // Hz
    T_FLOAT fMidBandEdge;                // Hz
    T_FLOAT fLowBandShift;               // Hz
    T_FLOAT fMidBandShift;               // Hz
    T_FLOAT fHighBandShift;              // Hz
    T_BOOL** ppbActive;                  // [iNumIn][iNumOut]
    T_BOOL bDecorrelationActive;
    tTovixAlgCoreComplex** ppcModTerm;   // [iNumOut][K] present rotation
    tTovixAlgCoreComplex** ppcUpdate;    // [iNumOut][K] rotation per frame
    tTovixAlgCoreComplex** ppcMixOut;    // [iNumOut][K] mixed, before the shift
    uint64_t uFrameCounter;              // frames processed since init
    T_INT iResyncOutput;                 // output resynchronised next
    tTovixPalRng sRng;                   // quiet noise
} tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhMixanddecGetType();

// Offset in Hz of band iBand (0, 1, 2) of output iOut.
T_FLOAT TovixAlgCoreSpeechenhIccPhonesigenhMixanddecOffset(const tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps,
                                                           T_INT iOut, T_INT iBand);

// The configuration is not read.  Null on failure (also for counts < 1 or a
// non-positive rate or frame shift).
tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* TovixAlgCoreSpeechenhIccPhonesigenhMixanddecInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iNumIn,
    T_INT iNumOut);
// ppcIn [iNumIn][>= K], ppcOut [iNumOut][>= K]; only the first K bins are used.
void TovixAlgCoreSpeechenhIccPhonesigenhMixanddecProcess(tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps,
                                                         tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
// Sets the rotation of every bin of band iBand of output iOut to its exact
// value after uFrame frames.
void TovixAlgCoreSpeechenhIccPhonesigenhMixanddecResync(tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps,
                                                        T_INT iOut, T_INT iBand, uint64_t uFrame);
// Rotations back to 1; the counter and the resynchronisation index run on.
int TovixAlgCoreSpeechenhIccPhonesigenhMixanddecReset(tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhMixanddecFree(tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps);

#endif
