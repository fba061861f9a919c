#ifndef TOVIX_CORE_CTC_CHUNK_H
#define TOVIX_CORE_CTC_CHUNK_H
// Chunk table of the phone-channel simulations: one record per band of one
// channel that a splitter or combiner moves to another place of another
// channel, with a linear gain, a compression factor and a reference flag.
//
// The family top owns the table (an array of record pointers, one record per
// entry, all in its own context) and frees it; splitters and combiners only
// borrow it.  Frequencies are kept in Hz as the file gives them (so a writer
// can write them back) and as bins of a real FFT of length N (N/2 + 1 bins),
// rounded with halves away from zero.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCtcChunk
{
    T_INT iChIn;            // input channel
    T_INT iChOut;           // output channel
    T_INT iStartBinIn;      // first bin in the input spectrum
    T_INT iStartBinOut;     // first bin in the output spectrum
    T_FLOAT fLen;           // width, Hz
    T_INT iLenBins;         // width, bins
    T_FLOAT fGain;          // linear; an absent key leaves 0
    T_FLOAT fCompFactor;    // frequency compression (1 = none); absent: 1, never <= 0
    T_BOOL bRef;            // reference chunk: replaces rather than adds
    T_FLOAT fStartFreqIn;   // Hz
    T_FLOAT fStartFreqOut;  // Hz
    tTovixAlgCoreMemManagement* psMemManagement;  // the record's own context
} tTovixAlgCoreCtcChunk;

// Keys of one record, "%p" standing for "Chunk<i>": "iChunk<i>ChIn",
// "iChunk<i>ChOut", "fChunk<i>StartFreqIn", "fChunk<i>StartFreqOut",
// "fChunk<i>Gain", "fChunk<i>CompFactor", "bChunk<i>Ref", "fChunk<i>Len".
const tTovixAlgCoreParamTable* TovixAlgCoreCtcChunkGetTable();
// The record as a module: its table, no arrays, no profiler record.
const tTovixAlgCoreModuleType* TovixAlgCoreCtcChunkGetType();
// The key prefix of record i ("Chunk<i>") into pcPrefix (at least 24 bytes).
void TovixAlgCoreCtcChunkPrefix(T_INT iIndex, char* pcPrefix, int iSize);

// Reads record i from the loaded file into a new record, in a context
// "Chunk<i>" of its own under psMem; the bins follow from N and fs.  A compression factor of 0 or
// less is refused with a warning and kept at 1.  Null when the record cannot
// be allocated.
tTovixAlgCoreCtcChunk* TovixAlgCoreCtcChunkRead(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig,
                                                T_INT iIndex, T_INT iFftLength, T_FLOAT fSampleRate);
// Releases a record of TovixAlgCoreCtcChunkRead with its context (null
// accepted); psMem, where it was read, is kept for the callers.
void TovixAlgCoreCtcChunkFree(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreCtcChunk** ppsChunk);

// Converts the three frequencies into bins again (after the Hz values or N
// changed).
void TovixAlgCoreCtcChunkUpdateBins(tTovixAlgCoreCtcChunk* psChunk, T_INT iFftLength, T_FLOAT fSampleRate);

// True when the chunk's channels and bands lie inside spectra of
// iNumBins bins, iNumChannelsIn inputs and iNumChannelsOut outputs (a
// compressed chunk reads its whole input band and writes only its own band).
// Otherwise warns once, naming pcOwner, the chunk and the limit, and returns
// false: the owner leaves the chunk out of its processing.
bool TovixAlgCoreCtcChunkUsable(const tTovixAlgCoreCtcChunk* psChunk, T_INT iIndex, T_INT iNumChannelsIn,
                                T_INT iNumChannelsOut, T_INT iNumBins, const char* pcOwner);

// Per-frame phase step, radians in (-2 pi, 0], of a band moved down by
// llMoveBins bins (negative: up) in a filterbank of FFT length N and frame
// shift R: -2 pi D R / N, reduced exactly in integers first, so moves that
// need no rotation get exactly 1.
double TovixAlgCoreCtcMovePhase(long long llMoveBins, T_INT iFrameshift, T_INT iFftLength);

// Modulator of a band moved down by llMoveBins bins: the per-frame term
// e^(j phase) of TovixAlgCoreCtcMovePhase into *pcTerm, the modulator
// starting at 1 into *pcModulator.
void TovixAlgCoreCtcModulatorInit(long long llMoveBins, T_INT iFrameshift, T_INT iFftLength,
                                  tTovixAlgCoreComplex* pcModulator, tTovixAlgCoreComplex* pcTerm);
// Turns each of the iNum modulators by its term, once per frame, and keeps it
// on the unit circle (rounding would otherwise let the gain drift over hours).
void TovixAlgCoreCtcModulatorsAdvance(tTovixAlgCoreComplex* pcModulators, const tTovixAlgCoreComplex* pcTerms,
                                      T_INT iNum);

#endif
