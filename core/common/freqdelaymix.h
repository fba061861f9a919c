#ifndef TOVIX_CORE_COMMON_FREQDELAYMIX_H
#define TOVIX_CORE_COMMON_FREQDELAYMIX_H
// Frequency-domain delay and mixer: every input spectrum reaches every
// output through a path with its own delay and linear gain, and the outputs
// accumulate the delayed, weighted inputs.  Delays are split as in the
// frequency-domain delay (freqdelay.h): whole frames from a ring of past
// input spectra, the remainder as a linear phase over the bins 0 .. N/2 of
// the path.  A path whose gain was never set contributes nothing.
//
// Owners change delays and gains between frames, on the processing thread
// (for example from moving sources, every frame); a change takes effect in
// the next Process.  Free releases everything, Reset clears the ring.
#include "core/common/subset.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Results of the setters.
enum
{
    TOVIX_FREQDELAYMIX_ERR_DELAY = -10,  // negative (or not a number), or not shorter than the ring
    TOVIX_FREQDELAYMIX_ERR_PATH = -11    // input or output out of range
};

typedef struct tTovixAlgCoreCommonFreqdelaymix
{
    T_INT iFrameshift;                   // R
    T_FLOAT fSampleRate;                 // Hz
    T_INT iFftSize;                      // N
    T_INT iNumBins;                      // N/2 + 1
    T_INT iNumInputs;
    T_INT iNumOutputs;
    T_INT iMaxDelayInFrames;             // M, slots of the ring
    T_INT iBufferIndex;                  // ring slot of the current frame
    T_INT** ppiDelayInFrames;            // [inputs][outputs], 0 at init
    tTovixAlgCoreComplex*** pppcPhaseFactors;  // [inputs][outputs][bins], 0 at init
    T_FLOAT** ppfGainFactors;            // [inputs][outputs], 0 at init
    tTovixAlgCoreComplex*** ppcSignalBuffer;   // [M][inputs][bins] ring of past input spectra
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreCommonFreqdelaymix;

// Key "Freqdelaymix", long name "Frequency-domain delay and mixer"; no
// parameters of its own.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonFreqdelaymixGetType();

// Null when the arguments cannot size the module (as for the delay) or an
// allocation fails.
tTovixAlgCoreCommonFreqdelaymix* TovixAlgCoreCommonFreqdelaymixInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iFftSize, T_INT iNumInputs,
                                                                    T_INT iNumOutputs, T_FLOAT fMaxDelayInMs);
// 0, or a TOVIX_FREQDELAYMIX_ERR_* code (delay first) with nothing changed.
int TovixAlgCoreCommonFreqdelaymixSetDelay(tTovixAlgCoreCommonFreqdelaymix* psMix, T_INT iInput, T_INT iOutput,
                                           T_FLOAT fDelayInMs);
// Linear gain of a path: 0, or TOVIX_FREQDELAYMIX_ERR_PATH.
int TovixAlgCoreCommonFreqdelaymixSetGain(tTovixAlgCoreCommonFreqdelaymix* psMix, T_INT iInput, T_INT iOutput,
                                          T_FLOAT fGain);
// ppcIn [inputs][bins]; ppcOut [outputs][bins] is accumulated into (the
// caller clears it).  Only the outputs and bins listed in the subsets are
// touched (a null subset stands for all); listed indices outside the
// module's outputs or bins are skipped.
void TovixAlgCoreCommonFreqdelaymixProcess(tTovixAlgCoreCommonFreqdelaymix* psMix, tTovixAlgCoreComplex** ppcIn,
                                           tTovixAlgCoreComplex** ppcOut,
                                           const tTovixAlgCoreCommonSubset* psOutputs,
                                           const tTovixAlgCoreCommonSubset* psBins);
// Clears the ring.  0.
int TovixAlgCoreCommonFreqdelaymixReset(tTovixAlgCoreCommonFreqdelaymix* psMix);
// Releases the mixer (null accepted).
int TovixAlgCoreCommonFreqdelaymixFree(tTovixAlgCoreCommonFreqdelaymix* psMix);

#endif
