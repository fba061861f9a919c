#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_PREPRO_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_PREPRO_H
// Cardio pre-processing: every channel of the medical input loses its slowly
// varying offset (running mean of the recent frame means), then passes a
// Butterworth high-pass cascade and a Butterworth low-pass cascade (default
// 2 Hz to 30 Hz, four sections each).  Each stage can be left out at init
// (its switch in "medsigpro_cardio.ini") or paused at run time through the
// child's bActive.
//
// Configuration "medsigpro_cardio.ini", read once at init, every key behind
// the module key "Prepro" ("PreprobDetrendingEnabled", ...).  The cascades
// read their own keys behind the same prefix; the offset removal its
// "Detrendinglength".  The section counts and cutoffs live on in the cascade
// structs, where the tab edits them through the cascade's own functions
// (each edit is published with TovixAlgCoreCommonBiquadCommit and taken over
// by the processing thread at its next frame); the four fields here keep the
// values read at init.
//
// A child whose init fails has its switch cleared with a level-3 message, so
// that process, reset, free and the writer never meet a missing child.
#include "core/common/biquad.h"
#include "core/common/offset_removal.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCardioPrepro
{
    T_BOOL bActive;                    // set by the owner after init
    T_INT iFrameshift;
    T_FLOAT fSampleRate;               // Hz
    T_INT iNumChannels;
    T_BOOL bDetrendingEnabled;         // offset removal present
    T_BOOL bHighpassBiquadsEnabled;    // high-pass cascade present
    T_BOOL bLowpassBiquadsEnabled;     // low-pass cascade present
    T_INT iNumHighpassBiquads;         // sections at init
    T_INT iNumLowpassBiquads;
    T_FLOAT fCutoffHighpass;           // Hz at init
    T_FLOAT fCutoffLowpass;            // Hz at init
    T_FLOAT** ppfIn;                   // [channels][F] copy of the input
    T_FLOAT** ppfDetrended;            // [channels][F] after the offset removal
    T_FLOAT** ppfLpHpFiltered;         // [channels][F] after both cascades
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonOffsetRemoval* psDetrending;
    tTovixAlgCoreCommonBiquad* psHighpassBiquads;
    tTovixAlgCoreCommonBiquad* psLowpassBiquads;
} tTovixAlgCoreCardioPrepro;

// Key "Prepro", arrays and the parameter set (the eight keys above).
const tTovixAlgCoreModuleType* TovixAlgCoreCardioPreproGetType();

tTovixAlgCoreCardioPrepro* TovixAlgCoreCardioPreproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfIn, ppfOut [iNumChannels][iFrameshift] (may be the same rows).
void TovixAlgCoreCardioPreproProcess(tTovixAlgCoreCardioPrepro* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
// 0, or the offset removal's non-zero result.
int TovixAlgCoreCardioPreproReset(tTovixAlgCoreCardioPrepro* ps);
int TovixAlgCoreCardioPreproFree(tTovixAlgCoreCardioPrepro* ps);

#endif
