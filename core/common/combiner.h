#ifndef TOVIX_CORE_COMMON_COMBINER_H
#define TOVIX_CORE_COMMON_COMBINER_H
// Combiner of spectra: output o is the sum over the inputs i that take part
// in it (ppbActive[i][o]) of w[i][o] times input spectrum i.  How each
// output finds its weights is its combination type:
//   0 none (the weights stay), 1 fixed values (ppfScaleFactorInitial),
//   2 equal gain, 3 maximum ratio from the diagonal of the caller's
//   correlation matrix R, 4 minimum variance distortionless from R over the
//   active inputs (with diagonal loading), 5 none, 6 maximum ratio per bin
//   from the caller's per-bin correlation C.
//
// Keys, under the node key: "bActive", "peCombinationTypeChOut%d",
// "ppfScaleFactorInitialChOut%dChIn%d", "ppbActiveChOut%dChIn%d" (output
// first, then input).  A tab may store types, switches and fixed weights
// while processing runs; each is read once per output and frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef enum tTovixAlgCoreCommonCombinerType
{
    TOVIX_COMBINER_NONE = 0,
    TOVIX_COMBINER_INDIVIDUAL = 1,
    TOVIX_COMBINER_EGC = 2,
    TOVIX_COMBINER_MRC = 3,
    TOVIX_COMBINER_MVDC = 4,
    TOVIX_COMBINER_MMVDC = 5,
    TOVIX_COMBINER_FMRC = 6
} tTovixAlgCoreCommonCombinerType;

// Unit loading steps tried per output and frame before the MVDC weights of
// that frame are given up (a matrix with non-finite or hugely negative
// entries never becomes positive definite).
enum
{
    TOVIX_COMBINER_MAX_LOADING_STEPS = 64
};

typedef struct tTovixAlgCoreCommonCombiner
{
    T_BOOL bActive;                 // tested by the owner
    T_INT iFrameshift;
    T_FLOAT fSampleRate;            // Hz
    T_INT iNumInputs;
    T_INT iNumOutputs;
    T_INT iNumBins;
    T_BOOL** ppbActive;             // [input][output], default 1
    T_FLOAT** ppfScaleFactorInitial;  // [input][output], weights of type 1, default 1
    T_INT* peCombinationType;       // [output], tTovixAlgCoreCommonCombinerType
    T_FLOAT** ppfScaleFactor;       // [input][output], weights in use for types 0 to 5
    T_FLOAT*** pppfScaleFactorFreq; // [input][output][bin], weights of type 6
    tTovixAlgCoreComplex** ppcScaledIn;  // [input][bin], weighted inputs of the current output
    T_FLOAT* pfAddedToCorr;         // [output], MVDC diagonal loading of the current frame
    T_FLOAT** ppfToInvert;          // [input][input], correlation of the active inputs
    T_FLOAT** ppfToInverted;        // [input][input], its inverse
    T_FLOAT** ppfChDeBuffer;        // [input][input], Cholesky scratch
    T_BOOL* pbActiveNow;            // [input], the switches of the current output as read once this frame
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreMessageLimiter sLimiter;  // reports of weights that could not be found
} tTovixAlgCoreCommonCombiner;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonCombinerGetType();

// pcNodeKey: the module's context key and INI prefix (null or empty:
// "Combiner"); pcLongName: null, empty or "Combiner" keeps the long name
// "Combiner", anything else is added in brackets.  Null on failure.
tTovixAlgCoreCommonCombiner* TovixAlgCoreCommonCombinerInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psConfig,
                                                            const char* pcNodeKey, const char* pcLongName,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumInputs,
                                                            T_INT iNumOutputs, T_INT iNumBins);
// ppcIn [inputs][bins], ppcOut [outputs][bins] (overwritten), ppfR
// [inputs][inputs], pppfC [inputs][inputs][bins].  R is read by types 3 and 4
// only, C by type 6 only (either may be null when no output uses it).
void TovixAlgCoreCommonCombinerProcess(tTovixAlgCoreCommonCombiner* psCombiner, tTovixAlgCoreComplex** ppcIn,
                                       tTovixAlgCoreComplex** ppcOut, T_FLOAT** ppfR, T_FLOAT*** pppfC);
// Weights of types 0 to 5, the loading and the weighted inputs to zero.  0.
int TovixAlgCoreCommonCombinerReset(tTovixAlgCoreCommonCombiner* psCombiner);
int TovixAlgCoreCommonCombinerFree(tTovixAlgCoreCommonCombiner* psCombiner);

#endif
