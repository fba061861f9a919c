#ifndef TOVIX_CORE_CTC_SUBBAND_STAGE_H
#define TOVIX_CORE_CTC_SUBBAND_STAGE_H
// The skeleton of the two CTC stages that change the channel count in the
// subband domain: the combiner with delay correction of CTC pre and the
// channel splitter of CTC post.  Each owns an analysis filterbank over its
// iNumChannelsIn inputs and a synthesis filterbank over its iNumChannelsOut
// outputs (both of FFT length N with the frame shift R, keys of their own
// none: empty prefix, "FB"), the input and output spectra between them, and a short list of variants that
// turn the input spectra into the output spectra (the phone channel splitter
// or the chunk-based one; the signal combination or the chunk-based phone
// combiner).
//
// Per frame: analysis; the stage's own steps on the input spectra, if any;
// the first variant that runs (selected by its key, present and active);
// when none runs, the outputs are silent or (stages that pass their first
// channels through) the first min(in, out) input spectra are copied and
// the others are silent; synthesis.
//
// A stage struct derives from tTovixAlgCoreCtcSubbandStage and adds its
// selection keys, its spectra (under the names its plots register) and its
// variants' modules; it describes itself once in a tTovixAlgCoreCtcSubbandRoad.
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/ctc/chunk.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// What both stages hold.
struct tTovixAlgCoreCtcSubbandStage
{
    T_BOOL bActive;  // the family runs the stage only while set
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannelsIn;
    T_INT iNumChannelsOut;
    T_INT iNumSubChannelsPerChannel;   // S
    T_FLOAT fBRefSig;                  // Hz
    T_FLOAT fBSubChannel;              // Hz
    T_INT iFftOrder;                   // N, the FFT length of both filterbanks
    T_INT iNumOfChunk;
    tTovixAlgCoreCtcChunk** ppsChunk;  // the family's chunk table, borrowed
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonFilterbankAnalysis* psFbAna;
    tTovixAlgCoreCommonFilterbankSynthesis* psFbSyn;
};

// One way from the input spectra [in][N/2+1] to the output spectra
// [out][N/2+1].  Both functions get the stage itself (the derived struct).
typedef struct tTovixAlgCoreCtcSubbandVariant
{
    // Selected by the stage's key, present and active; read once a frame.
    bool (*pfRuns)(const tTovixAlgCoreCtcSubbandStage* ps);
    void (*pfProcess)(tTovixAlgCoreCtcSubbandStage* ps, tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
} tTovixAlgCoreCtcSubbandVariant;

// What the outputs carry when no variant runs.
enum tTovixAlgCoreCtcSubbandOtherwise
{
    TOVIX_CTC_SUBBAND_SILENT,      // every output spectrum zero
    TOVIX_CTC_SUBBAND_COPY_FIRST   // the first min(in, out) spectra copied, the others zero
};

// Creates one of the modules a stage runs on its spectra (a variant, or the
// alignment before it) and stores the stage's layout in the fields of these
// names: FFT length, input and output channels, sub-channels per channel.
// Null on failure.
template <typename T>
T* TovixAlgCoreCtcSubbandModuleCreate(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                                      T_INT iFftOrder, T_INT iNumChannelsIn, T_INT iNumChannelsOut,
                                      T_INT iNumSubChannelsPerChannel)
{
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    ps->iNumSubChannelsPerChannel = iNumSubChannelsPerChannel;
    return ps;
}

// A stage described once.
typedef struct tTovixAlgCoreCtcSubbandRoad
{
    const tTovixAlgCoreModuleType* psType;      // lists the two spectra (TOVIX_CTC_SUBBAND_SPECTRA)
    const tTovixAlgCoreParamTable* psSettings;  // the stage's keys (empty prefix), read at init
    const char* pcOwner;                        // names the stage in the layout message
    // Steps on the input spectra before the variant (null: none).
    void (*pfPrepare)(tTovixAlgCoreCtcSubbandStage* ps, tTovixAlgCoreComplex** ppcIn);
    const tTovixAlgCoreCtcSubbandVariant* psVariants;  // in the order they are tried
    int iNumVariants;
    tTovixAlgCoreCtcSubbandOtherwise eOtherwise;
    // Frees the variants' modules (and anything else the stage added),
    // each pointer set to null once freed; 0 or the first failure (null
    // pointers accepted).
    int (*pfFreeParts)(tTovixAlgCoreCtcSubbandStage* ps);
} tTovixAlgCoreCtcSubbandRoad;

// The two spectra rows of a stage's array list: the input spectra
// [in][N/2+1] and the output spectra [out][N/2+1], under the stage's names.
#define TOVIX_CTC_SUBBAND_SPECTRA(T, anaField, synField)                                             \
    TOVIX_MODULE_ARRAY(T, anaField, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn), ps->iFftOrder / 2 + 1), \
        TOVIX_MODULE_ARRAY(T, synField, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFftOrder / 2 + 1)

// The bands in bins at the FFT length N: the reference band's width, a
// sub-channel's width B and the reference band's first bin (B - 5 times the
// reference width + 1).  Hz to whole bins halves away from zero; a value no
// spectrum holds becomes -1 (refused by the users).
void TovixAlgCoreCtcSubbandBandsInBins(T_FLOAT fSampleRate, T_INT iFftOrder, T_FLOAT fBRefSig, T_FLOAT fBSubChannel,
                                       T_INT* piBRefSig, T_INT* piBSubChannel, T_INT* piRefSigStartBin);

// True when N is even and at least R and 2, R at least 1, the channel counts
// not negative and the rate positive; otherwise a level-3 message naming
// the stage and the values.
bool TovixAlgCoreCtcSubbandStageLayoutUsable(const tTovixAlgCoreCtcSubbandRoad* psRoad, T_INT iFftOrder,
                                             T_INT iFrameshift, T_INT iNumChannelsIn, T_INT iNumChannelsOut,
                                             T_FLOAT fSampleRate);
// The part of TovixAlgCoreCtcSubbandStageCreate after the module exists:
// false on failure (what exists stays for the free).
bool TovixAlgCoreCtcSubbandStageSetUp(const tTovixAlgCoreCtcSubbandRoad* psRoad, tTovixAlgCoreCtcSubbandStage* ps,
                                      void* pvModule, const tTovixAlgCoreConfig* psConfig, T_INT iNumChannelsIn,
                                      T_INT iNumChannelsOut, T_INT iFftOrder, T_INT iNumSubChannelsPerChannel,
                                      T_FLOAT fBRefSig, T_FLOAT fBSubChannel, T_INT iNumOfChunk,
                                      tTovixAlgCoreCtcChunk** ppsChunk);

// ppfIn [in][R] (the analysis's pre-emphasis works on it in place), ppfOut
// [out][R], written; ppcAna and ppcSyn the stage's two spectra.
void TovixAlgCoreCtcSubbandStageProcess(const tTovixAlgCoreCtcSubbandRoad* psRoad, tTovixAlgCoreCtcSubbandStage* ps,
                                        T_FLOAT** ppfIn, T_FLOAT** ppfOut, tTovixAlgCoreComplex** ppcAna,
                                        tTovixAlgCoreComplex** ppcSyn);
// Synthesis, then analysis filterbank; 0 or the first failure.
int TovixAlgCoreCtcSubbandStageReset(tTovixAlgCoreCtcSubbandStage* ps);
// Synthesis and analysis filterbank, the parts (psRoad->pfFreeParts), the
// module; stops at the first failure and returns it.  Null accepted.
int TovixAlgCoreCtcSubbandStageFree(const tTovixAlgCoreCtcSubbandRoad* psRoad, tTovixAlgCoreCtcSubbandStage* ps,
                                    void* pvModule);
template <typename T>
int TovixAlgCoreCtcSubbandStageFree(const tTovixAlgCoreCtcSubbandRoad* psRoad, T* ps)
{
    return TovixAlgCoreCtcSubbandStageFree(psRoad, ps, static_cast<void*>(ps));
}

// Checks the layout, creates the module, sets the shared values, reads the
// settings (defaults first), allocates the arrays of the type and creates
// the analysis, then the synthesis filterbank.  Null on failure, with what
// was built freed.  The stage then adds its variants' modules.
template <typename T>
T* TovixAlgCoreCtcSubbandStageCreate(const tTovixAlgCoreCtcSubbandRoad* psRoad, const tTovixAlgCoreConfig* psConfig,
                                     tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                     T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                     T_INT iNumChannelsOut, T_INT iFftOrder, T_INT iNumSubChannelsPerChannel,
                                     T_FLOAT fBRefSig, T_FLOAT fBSubChannel, T_INT iNumOfChunk,
                                     tTovixAlgCoreCtcChunk** ppsChunk)
{
    if (!TovixAlgCoreCtcSubbandStageLayoutUsable(psRoad, iFftOrder, iFrameshift, iNumChannelsIn, iNumChannelsOut,
                                                 fSampleRate))
        return nullptr;
    T* ps = TovixAlgCoreModuleCreate<T>(psRoad->psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    if (!TovixAlgCoreCtcSubbandStageSetUp(psRoad, ps, static_cast<void*>(ps), psConfig, iNumChannelsIn,
                                          iNumChannelsOut, iFftOrder, iNumSubChannelsPerChannel, fBRefSig,
                                          fBSubChannel, iNumOfChunk, ppsChunk))
    {
        TovixAlgCoreCtcSubbandStageFree(psRoad, ps);
        return nullptr;
    }
    return ps;
}

#endif
