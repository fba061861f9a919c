#ifndef TOVIX_CORE_COMMON_SMOOTHING_H
#define TOVIX_CORE_COMMON_SMOOTHING_H

// Spectral smoothing of magnitude spectra in three stages: first-order
// recursive smoothing over time of |Re| + |Im|, optional zero-phase
// smoothing along the bins (fixed or linearly varying constant), and a limit
// on how fast each bin may rise or fall per frame.  Rates are configured in
// dB per second (along frequency, 1 kHz stands for one second), so the
// behaviour does not depend on frameshift and sample rate.  One module
// serves several groups of spectra, each with its own state and profiler
// node.  The constants are plain fields a GUI tab may change between frames.

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonSmoothing;

typedef struct tTovixAlgCoreCommonSmoothingGroup
{
    T_INT iNumSignals;
    T_FLOAT** ppfSmoothedTime;    // [signals][K] after time smoothing
    T_FLOAT** ppfSmoothedIncdec;  // [signals][K] after the rise/fall limit (the output)
    T_FLOAT** ppfSmoothedFreq;    // [signals][K] after frequency smoothing
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonSmoothing* psSmoothing;
} tTovixAlgCoreCommonSmoothingGroup;

typedef struct tTovixAlgCoreCommonSmoothing
{
    T_BOOL bActive;                   // for the owner; process does not consult it
    tTovixAlgCoreMemManagement* psMemManagement;
    T_BOOL bIncdecActive;
    T_BOOL bFrequencyActive;
    T_BOOL bFrequencyVariableActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumGroups;
    T_INT iNumBins;                   // K
    T_FLOAT fBetaTime;
    T_FLOAT fBetaFreqFixed;
    T_FLOAT fBetaFreqVariableLower;   // at bin 0
    T_FLOAT fBetaFreqVariableUpper;   // at bin K - 1
    T_FLOAT fIncdecFactor;            // largest rise per frame; its inverse the largest fall
    tTovixAlgCoreCommonSmoothingGroup* pSignals;  // [iNumGroups]
} tTovixAlgCoreCommonSmoothing;

// Key, arrays and parameter sets of the smoothing, all under the prefix
// "<prefix><module key>": the switches with the rates over time
// ("BetaTimedBps", "IncdBps", in dB/s with the module's frame shift and
// rate), and the rates along frequency ("BetaFreqFixeddBps",
// "BetaFreqVariableLowerdBps", "BetaFreqVariableUpperdBps", in dB/kHz:
// converted with a frame shift of one bin and the rate
// TovixAlgCoreCommonSmoothingFrequencyRate gives).
// Name of the second key spelling, word by word ("Incdec Active"), which the
// smoothing's own section writes where the other sections write the keys
// whole.
#define TOVIX_SMOOTHING_SPELLING_WORDS "words"
const tTovixAlgCoreModuleType* TovixAlgCoreCommonSmoothingGetType();
// Bins per second along frequency: one bin stands for one frame and 1 kHz
// for one second, so K bins over fs/2 give K * 1000 / (fs / 2).
T_FLOAT TovixAlgCoreCommonSmoothingFrequencyRate(const tTovixAlgCoreCommonSmoothing* psSmoothing);

tTovixAlgCoreCommonSmoothing* TovixAlgCoreCommonSmoothingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcOverrideKey, const char* pcSuffix,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumGroups, T_INT iNumBins);
void TovixAlgCoreCommonSmoothingReadParameters(tTovixAlgCoreCommonSmoothing* psSmoothing,
                                               const tTovixAlgCoreConfig* psConfig, const char* pcPrefix);
// 0, or non-zero when the index is out of range, the group exists already or
// an allocation fails.
int TovixAlgCoreCommonSmoothingAddGroup(tTovixAlgCoreCommonSmoothing* psSmoothing,
                                        tTovixAlgCoreProfiler* psProfilerParent, const char* pcName,
                                        const char* pcDescription, T_INT iGroup, T_INT iNumSignals);
// ppcInput [signals][K], ppfOutput [signals][K].  A group that was never
// added leaves the output untouched.
void TovixAlgCoreCommonSmoothingProcess(tTovixAlgCoreCommonSmoothing* psSmoothing, T_INT iGroup,
                                        tTovixAlgCoreComplex** ppcInput, T_FLOAT** ppfOutput);
int TovixAlgCoreCommonSmoothingReset(tTovixAlgCoreCommonSmoothing* psSmoothing);
int TovixAlgCoreCommonSmoothingFree(tTovixAlgCoreCommonSmoothing* psSmoothing);

#endif
