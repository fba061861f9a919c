#ifndef TOVIX_CORE_CTC_POST_CHUNK_BASED_PHONE_SPLITTER_H
#define TOVIX_CORE_CTC_POST_CHUNK_BASED_PHONE_SPLITTER_H
// Chunk-based phone splitter of CTC post: copies the bands of the chunk
// table (core/ctc/chunk.h) from any input spectrum to any place of any output
// spectrum, with the chunk's gain and a per-frame rotation, and sums the
// chunks of each output spectrum (a reference chunk replaces what earlier
// chunks of the frame wrote into its band).  Output bins no chunk covers are
// zero.
//
// A band moved down by D = start bin in - start bin out is rotated by
// exp(-j 2 pi D R / N) per frame (a band moved up by the conjugate), which
// keeps a moved tone coherent across the overlapping frames.  A compressed
// chunk (factor c != 1) is resampled along frequency inside its output band:
// output bin j takes the input band at position j c (linear interpolation),
// zero beyond the band; its rotation also counts the extra round(L / c) bins.
//
// Chunks whose channels or bands lie outside the spectra are reported at
// init and left out (pbChunkUsable).
#include "core/ctc/chunk.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCtcPostChunkBasedPhoneSplitter
{
    T_BOOL bActive;                          // key "bChunkPhoneChannelSplitterActive", default 0
    tTovixAlgCoreComplex* pcModulationTerms; // [chunks] per-frame phase step
    tTovixAlgCoreComplex* pcModulators;      // [chunks] phase, unit magnitude
    T_INT iFrameshift;                       // R
    T_FLOAT fSampleRate;                     // Hz
    T_INT iNumChannelsIn;
    T_INT iNumChannelsOut;
    T_INT iFftOrder;                         // N
    T_INT iNumBins;                          // N/2 + 1
    T_INT iNumOfChunk;
    tTovixAlgCoreCtcChunk** ppsChunk;        // [iNumOfChunk] the family top's table, borrowed
    tTovixAlgCoreComplex** ppcCompressed;    // [out][bins] work rows of the compression step
    tTovixAlgCoreComplex** ppcTemp1;         // [out][bins] current chunk after gain and rotation
    tTovixAlgCoreComplex** ppcTemp2;         // [out][bins] sum of the frame's chunks
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL* pbChunkUsable;                   // [chunks] inside the spectra (checked at init)
} tTovixAlgCoreCtcPostChunkBasedPhoneSplitter;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPostChunkBasedPhoneSplitterGetType();

tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* TovixAlgCoreCtcPostChunkBasedPhoneSplitterInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iFrameshift, T_INT iNumChannelsIn,
    T_INT iNumChannelsOut, T_FLOAT fSampleRate, T_INT iNumOfChunk, tTovixAlgCoreCtcChunk** ppsChunk);
// ppcIn [iNumChannelsIn][N/2+1], ppcOut [iNumChannelsOut][N/2+1], distinct;
// ppsChunk is the table given at init.
void TovixAlgCoreCtcPostChunkBasedPhoneSplitterProcess(tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut,
                                                       tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps,
                                                       tTovixAlgCoreCtcChunk** ppsChunk);
int TovixAlgCoreCtcPostChunkBasedPhoneSplitterFree(tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps);

#endif
