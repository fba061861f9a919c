#ifndef TOVIX_CORE_COMMON_DEESSER_H
#define TOVIX_CORE_COMMON_DEESSER_H
// Time-domain de-esser: per channel a copy of the frame is band-pass
// filtered (the sibilant band of a male or a female voice) and drives the
// side chain of a compressor that scales the whole, unfiltered frame.
//
// The two band-pass cascades (Butterworth, iNumBiquads sections, made with
// the de-esser's own key prefix, so "NumBiquads", "FilterType", "Cutoff" and
// "CutoffHigh" of the section reach both) have one channel per de-esser
// channel: every channel keeps its own filter memories.  The de-esser sets
// the cascades' channel switches every frame from pbMale (the female cascade
// filters the female channels, the male cascade the male ones), so a channel
// switched to the other band continues from that band's memories as it left
// them.  The compressor reads its keys with the prefix + "Compressor".
//
// Threads.  A tab writes pbMale (one byte per channel), the compressor's
// fields and the cascades' coefficients from the GUI thread; the processing
// thread reads pbMale once per frame.
#include "core/common/biquad.h"
#include "core/common/compressor.h"
#include "core/common/deesser_head.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonDeEsser : tTovixAlgCoreCommonDeEsserHead
{
    T_INT iNumBiquads;          // sections per cascade (default 6)
    T_FLOAT fCutoffMaleHigh;    // Hz (default 7000)
    T_FLOAT fCutoffFemaleHigh;  // Hz (default 8000)
    T_FLOAT fCutoffMaleLow;     // Hz (default 5000)
    T_FLOAT fCutoffFemaleLow;   // Hz (default 6000)
    T_FLOAT** ppfBpSignal;      // [channels][F] band signal: the compressor's side chain
    T_FLOAT** ppfInput;         // [channels][F] frame before processing (plots)
    T_FLOAT** ppfOutput;        // [channels][F] frame after processing (plots)
    tTovixAlgCoreCommonBiquad* psBiquadMale;
    tTovixAlgCoreCommonBiquad* psBiquadFemale;
    tTovixAlgCoreCommonCompressor* psCompressor;
} tTovixAlgCoreCommonDeEsser;

// Key "DeEsser"; keys "Active", "NumBiquads", "CutoffMaleLow",
// "CutoffMaleHigh", "CutoffFemaleLow", "CutoffFemaleHigh", "MaleChannel%d".
const tTovixAlgCoreModuleType* TovixAlgCoreCommonDeEsserGetType();

tTovixAlgCoreCommonDeEsser* TovixAlgCoreCommonDeEsserInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                          T_INT iNumChannels);
// ppfFrames [channels][F] in place.
void TovixAlgCoreCommonDeEsserProcess(tTovixAlgCoreCommonDeEsser* ps, T_FLOAT** ppfFrames);
// 0, or the first non-zero result of the cascades' resets.
int TovixAlgCoreCommonDeEsserReset(tTovixAlgCoreCommonDeEsser* ps);
int TovixAlgCoreCommonDeEsserFree(tTovixAlgCoreCommonDeEsser* ps);

#endif
