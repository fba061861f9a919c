#ifndef TOVIX_CORE_CTC_PRE_CHUNK_BASED_PHONE_COMBINER_H
#define TOVIX_CORE_CTC_PRE_CHUNK_BASED_PHONE_COMBINER_H
// Chunk-based phone combiner of CTC pre: adds the bands of the chunk table
// (core/ctc/chunk.h) from the input spectra into the output spectra.  A
// compressed chunk (factor c, r = round(c)) repeats the first bin of every
// group of r bins over the group.  Each chunk's output band (with whatever
// earlier chunks added there) is turned by the chunk's running phasor: a
// band moved up by so - si bins turns by exp(+j 2 pi (so - si) R / N) per
// frame, the conjugate of the splitter's turn for the same move down (a
// compressed chunk counts round(L / c) more bins, as the splitter does).
// An output band starting at bin 0 keeps bin 0 real (re + im).  Reference
// chunks contribute nothing; the chunk gain is not used.
//
// Chunks outside the spectra and chunks whose compression factor is under
// 0.5 (it would round to 0) are refused at init with a level-3 message and
// left out.
#include "core/ctc/chunk.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner
{
    T_BOOL bActive;                          // key "bChunkPhoneChannelCombinerActive", default 1
    tTovixAlgCoreComplex* pcModulationTerms; // [chunks] per-frame step
    tTovixAlgCoreComplex* pcModulators;      // [chunks] unit magnitude
    T_INT iFftOrder;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannelsIn;
    T_INT iNumChannelsOut;
    T_INT iNumOfChunk;
    tTovixAlgCoreCtcChunk** ppsChunk;        // CTC pre's table, borrowed
    tTovixAlgCoreComplex** ppcTemp1;         // [out][N/2+1] output spectra under construction
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL* pbChunkUsable;                   // [chunks] checked at init
} tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerGetType();

tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner*
TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerInit(const tTovixAlgCoreConfig* psConfig,
                                                                 tTovixAlgCoreMemManagement* psMemParent,
                                                                 tTovixAlgCoreProfiler* psProfilerParent,
                                                                 T_INT iFftOrder, T_INT iFrameshift,
                                                                 T_INT iNumChannelsIn, T_INT iNumChannelsOut,
                                                                 T_FLOAT fSampleRate, T_INT iNumOfChunk,
                                                                 tTovixAlgCoreCtcChunk** ppsChunk);
// ppcIn [in][N/2+1], ppcOut [out][N/2+1] (every row written); ppsChunk is
// the table given at init.
void TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerProcess(
    tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut,
    tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps, tTovixAlgCoreCtcChunk** ppsChunk);
int TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerFree(
    tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps);

#endif
