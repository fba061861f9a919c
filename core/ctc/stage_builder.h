#ifndef TOVIX_CORE_CTC_STAGE_BUILDER_H
#define TOVIX_CORE_CTC_STAGE_BUILDER_H
// One builder for both channel transmission families (CTC pre and CTC post).
// Both own the same chain (transmission quality, mono/stereo, peak
// equaliser, gain, delay line), a chunk table and one stage that changes the
// channel count (the "bridge": the combiner in front of the chain, or the
// channel splitter behind it).  A family describes itself once in a
// tTovixAlgCoreCtcStageOrder: its file, its table, the order in which its
// sub-modules are created, where its bridge runs and how a failed
// sub-module is handled.  Init, process, reset and free follow from that.
//
// Init: reads the family's table from its file, checks the sizes (each
// replaced value named, level 3), reads the chunk table, creates the enabled
// stages in the given order, then reads their run switches from the same
// file.  Process: the bridge runs only while it exists,
// is active and the channel counts differ; otherwise the first rows are
// copied and the other outputs are silent.  A chain stage that is absent or
// inactive is replaced by a copy (transmission quality, mono/stereo) or
// skipped (the in-place stages).
//
// The family struct T derives from tTovixAlgCoreCtcStages and adds its
// bridge and its own values; the builder is instantiated for the two
// families.
#include "core/common/delay.h"
#include "core/common/equalizer_peak.h"
#include "core/common/gain.h"
#include "core/ctc/chunk.h"
#include "core/ctc/monostereo.h"
#include "core/ctc/transqual.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_CTC_MAX_CHUNKS = 1024,      // chunk records a table may hold
    TOVIX_CTC_MAX_SUB_CHANNELS = 64,  // sub-channels per input channel
    TOVIX_CTC_MAX_FFT_LENGTH = 16384
};

// What both families hold.  The chain works on iNumChannelsOut channels in
// CTC pre (behind the combiner, bBridgeFirst) and on iNumChannelsIn in CTC
// post (in front of the splitter).
struct tTovixAlgCoreCtcStages
{
    T_BOOL bActive;  // key "CtcActive", default 1
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bTransqualEnabled;
    T_BOOL bMonostereoEnabled;
    T_BOOL bEqualizerEnabled;
    T_BOOL bDelayEnabled;
    T_BOOL bGainEnabled;
    T_FLOAT fSampleRate;               // Hz
    T_INT iFrameshift;                 // R
    T_INT iNumChannelsIn;
    T_INT iNumChannelsOut;
    T_INT iMaxDelayInSamples;          // delay line capacity: half a second
    T_INT iNumPeakFilters;             // per channel of the equaliser: 5
    T_INT iNumSubChannelsPerChannel;   // 1 .. TOVIX_CTC_MAX_SUB_CHANNELS
    T_FLOAT fBRefSig;                  // Hz
    T_FLOAT fBSubChannel;              // Hz
    T_INT iFftOrder;                   // FFT length N of the bridge and the chunk bins
    T_INT iNumOfChunk;                 // 0 .. TOVIX_CTC_MAX_CHUNKS
    tTovixAlgCoreCtcChunk** ppsChunk;  // [iNumOfChunk] owned records
    T_FLOAT** ppfSpeechenhToTrans;     // [chain][R] input of the transmission quality
    T_FLOAT** ppfTransToMonostereo;    // [chain][R]
    tTovixAlgCoreCtcTransqual* psTransqual;
    tTovixAlgCoreCtcMonostereo* psMonostereo;
    tTovixAlgCoreCommonEqualizerPeak* psEqualizer;
    tTovixAlgCoreCommonDelay* psDelay;
    tTovixAlgCoreCommonGain* psGain;
};

// Keys both families read from their file: "CtcActive", the enable keys of
// the chain, the bridge's layout and "iNumOfChunk".
// (The object itself, so that a family's list of tables is constant.)
extern const tTovixAlgCoreParamTable kTovixAlgCoreCtcStagesTable;
const tTovixAlgCoreParamTable* TovixAlgCoreCtcStagesGetTable();

// The run switch of each stage as the family's file holds it (its "% Actives"
// block), read from that file after the stages are built: the transmission
// quality's and the mono/stereo stage's in their own tables, the
// equaliser's and the delay line's in these (owner: the module), the
// bridge's in the bridge's table.
const tTovixAlgCoreParamTable* TovixAlgCoreCtcEqualizerSwitchTable();
const tTovixAlgCoreParamTable* TovixAlgCoreCtcDelaySwitchTable();

// The sub-modules of a family.
enum tTovixAlgCoreCtcStage
{
    TOVIX_CTC_STAGE_BRIDGE,  // combiner or channel splitter
    TOVIX_CTC_STAGE_TRANSQUAL,
    TOVIX_CTC_STAGE_MONOSTEREO,
    TOVIX_CTC_STAGE_EQUALIZER,
    TOVIX_CTC_STAGE_DELAY,
    TOVIX_CTC_STAGE_GAIN
};

// T: the family struct; B: its bridge module (a struct beginning with
// bActive).
template <typename T, typename B>
struct tTovixAlgCoreCtcStageOrder
{
    const tTovixAlgCoreModuleType* psType;   // its long name starts the messages
    const tTovixAlgCoreParamTable* psTable;  // the family's own keys, read from pcFile after the shared ones
    const char* pcFile;                      // "ctc_pre.ini"
    const char* pcInitMessage;               // debug message at the start of init
    const tTovixAlgCoreCtcStage* peStages;   // the sub-modules, in the order they are created
    int iNumStages;
    bool bBridgeFirst;  // the bridge runs in front of the chain (otherwise behind it)
    // A failed sub-module: true leaves it and the ones after it absent
    // (enable bytes cleared, each named); false makes init fail.
    bool bKeepWithoutFailedStages;
    const char* pcBridgeName;  // in the "left out" message
    T_BOOL T::*pbBridgeEnabled;
    B* T::*ppsBridge;
    // Where the chain ends when the bridge runs behind it ([chain][R]);
    // unused when it runs in front.
    T_FLOAT** T::*pppfBridgeIn;
    // Buffers [chain][R] zeroed at reset.
    T_FLOAT** T::* const* pppfResetBuffers;
    int iNumResetBuffers;
    // Checks of the family's own values, run after the shared size checks
    // of the FFT length and the sub-channels (null: none).
    void (*pfCheckMore)(T* ps);
    B* (*pfCreateBridge)(T* ps, const tTovixAlgCoreConfig* psConfig);
    // ppfIn [iNumChannelsIn][R], ppfOut [iNumChannelsOut][R].
    void (*pfProcessBridge)(T* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
    int (*pfResetBridge)(B* psBridge);
    int (*pfFreeBridge)(B* psBridge);
};

// Null when the arguments cannot be used or a block cannot be allocated (or,
// without bKeepWithoutFailedStages, when a sub-module fails).
template <typename T, typename B>
T* TovixAlgCoreCtcStageBuild(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, tTovixAlgCoreMemManagement* psMemParent,
                             tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                             T_INT iNumChannelsIn, T_INT iNumChannelsOut);
// ppfIn [iNumChannelsIn][R] (not changed), ppfOut [iNumChannelsOut][R]:
// every row written.
template <typename T, typename B>
void TovixAlgCoreCtcStageProcess(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps, T_FLOAT** ppfIn,
                                 T_FLOAT** ppfOut);
// Chain (transmission quality, mono/stereo, equaliser, delay), then the
// bridge, then the listed buffers; 0 or the first failure.
template <typename T, typename B>
int TovixAlgCoreCtcStageReset(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps);
// Chunk records, bridge, chain (each freed pointer set to null), module;
// stops at the first failure and returns it.  Null accepted.
template <typename T, typename B>
int TovixAlgCoreCtcStageFree(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps);

// Declares a family's entry points: its type and (own) table, init (the
// channel counts in the order the family's callers give them: the tokens
// iNumChannelsIn and iNumChannelsOut), process, reset and free.
#define TOVIX_CTC_STAGE_DECLARE_ENTRY_POINTS(T, getType, getTable, init, count1, count2, process, reset, free)   \
    const tTovixAlgCoreModuleType* getType();                                                                    \
    const tTovixAlgCoreParamTable* getTable();                                                                   \
    T* init(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, \
            T_FLOAT fSampleRate, T_INT count1, T_INT count2);                                                    \
    void process(T* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);                                                      \
    int reset(T* ps);                                                                                            \
    int free(T* ps);

// Defines them on the family's order.
#define TOVIX_CTC_STAGE_ENTRY_POINTS(T, order, getType, getTable, init, count1, count2, process, reset, free)     \
    const tTovixAlgCoreModuleType* getType()                                                                     \
    {                                                                                                            \
        return (order).psType;                                                                                   \
    }                                                                                                            \
    const tTovixAlgCoreParamTable* getTable()                                                                    \
    {                                                                                                            \
        return (order).psTable;                                                                                  \
    }                                                                                                            \
    T* init(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, \
            T_FLOAT fSampleRate, T_INT count1, T_INT count2)                                                     \
    {                                                                                                            \
        return TovixAlgCoreCtcStageBuild(&(order), psMemParent, psProfilerParent, iFrameshift, fSampleRate,      \
                                         iNumChannelsIn, iNumChannelsOut);                                       \
    }                                                                                                            \
    void process(T* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)                                                       \
    {                                                                                                            \
        TovixAlgCoreCtcStageProcess(&(order), ps, ppfIn, ppfOut);                                                \
    }                                                                                                            \
    int reset(T* ps)                                                                                             \
    {                                                                                                            \
        return TovixAlgCoreCtcStageReset(&(order), ps);                                                          \
    }                                                                                                            \
    int free(T* ps)                                                                                              \
    {                                                                                                            \
        return TovixAlgCoreCtcStageFree(&(order), ps);                                                           \
    }

#endif
