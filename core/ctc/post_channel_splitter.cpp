/*
 * Puts two alternative phone splitters behind one subband stage. Creation builds the shared stage
 * first and then both splitters in its memory context, whatever the enable keys say. Processing
 * hands the frame to the shared stage, which uses the pairs of run test and process function in
 * kSplitters to rearrange the spectra between the filterbanks. Freeing goes through the same
 * kRoad, whose last entry releases the two splitters.
 */
#include "core/ctc/post_channel_splitter.h"

#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCtcPostChannelSplitter tSplitter;

// With these defaults the phone channel splitter is selected and the chunk-based one is not.
const tTovixAlgCoreParam kPostChannelSplitterSettings[] = {
    TOVIX_PARAM(tSplitter, bChunkBasedSplitterEnabled, "bChunkBasedSplitterEnabled").byDefault(0),
    TOVIX_PARAM(tSplitter, bChSplitterEnabled, "bChSplitterEnabled").byDefault(1),
    // Its run switch, in the family's "% Actives" block.
    TOVIX_PARAM(tSplitter, bActive, "bActiveSplitter").column(20).byDefault(1),
};
const tTovixAlgCoreParamTable kPostChannelSplitterSettingsTable =
    TOVIX_PARAM_TABLE("Channel splitter settings", kPostChannelSplitterSettings);
const tTovixAlgCoreParamTable* const kPostChannelSplitterTables[] = {&kPostChannelSplitterSettingsTable};
const tTovixAlgCoreModuleArray kPostChannelSplitterArrays[] = {
    TOVIX_CTC_SUBBAND_SPECTRA(tSplitter, ppcFBAnaOut, ppcFBSynIn),
};
const tTovixAlgCoreModuleType kPostChannelSplitterType =
    TOVIX_MODULE_TYPE(tSplitter, "ChannelSplitter", "ChannelSplitter", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kPostChannelSplitterArrays, TOVIX_MODULE_COUNT(kPostChannelSplitterArrays),
                      kPostChannelSplitterTables, TOVIX_MODULE_COUNT(kPostChannelSplitterTables));

// The phone channel splitter never runs with a layout it cannot use.
bool phoneSplitterRuns(const tTovixAlgCoreCtcSubbandStage* psStage)
{
    // The downcast holds because kRoad is used only with stages created as tSplitter. The enable
    // byte is fixed after init and read directly, while bActive may be switched during processing
    // and goes through the field load. The phone splitter's record is read only when its enable
    // byte is set.
    const tSplitter* ps = static_cast<const tSplitter*>(psStage);
    tTovixAlgCoreCtcPostPhoneChannelSplitter* psPhone = ps->psPhoneChannelSplitter;
    return ps->bChSplitterEnabled && TovixAlgCoreFieldLoad(&psPhone->bActive) && psPhone->bLayoutValid;
}

void phoneSplitterProcess(tTovixAlgCoreCtcSubbandStage* psStage, tTovixAlgCoreComplex** ppcIn,
                          tTovixAlgCoreComplex** ppcOut)
{
    TovixAlgCoreCtcPostPhoneChannelSplitterProcess(static_cast<tSplitter*>(psStage)->psPhoneChannelSplitter, ppcIn,
                                                   ppcOut);
}

bool chunkSplitterRuns(const tTovixAlgCoreCtcSubbandStage* psStage)
{
    const tSplitter* ps = static_cast<const tSplitter*>(psStage);
    // This test ignores the phone channel splitter, so both tests can be true at once. The order
    // of the entries in kSplitters then matters: the phone channel splitter stands first and has
    // precedence.
    return ps->bChunkBasedSplitterEnabled && TovixAlgCoreFieldLoad(&ps->psChunkBasedPhoneSplitter->bActive);
}

void chunkSplitterProcess(tTovixAlgCoreCtcSubbandStage* psStage, tTovixAlgCoreComplex** ppcIn,
                          tTovixAlgCoreComplex** ppcOut)
{
    tSplitter* ps = static_cast<tSplitter*>(psStage);
    // The chunk table is passed with every frame. It belongs to the family top and has to stay
    // valid as long as the stage processes.
    TovixAlgCoreCtcPostChunkBasedPhoneSplitterProcess(ppcIn, ppcOut, ps->psChunkBasedPhoneSplitter, ps->ppsChunk);
}

int freeSplitters(tTovixAlgCoreCtcSubbandStage* psStage)
{
    // Also called for a half-built stage, so either pointer may be null. Each is cleared only
    // after its free succeeded: if the chunk-based splitter fails, a second call skips the phone
    // channel splitter and tries the remaining one again.
    tSplitter* ps = static_cast<tSplitter*>(psStage);
    int iResult = 0;
    if (ps->psPhoneChannelSplitter != nullptr &&
        (iResult = TovixAlgCoreCtcPostPhoneChannelSplitterFree(ps->psPhoneChannelSplitter)) != 0)
        return iResult;
    ps->psPhoneChannelSplitter = nullptr;
    if (ps->psChunkBasedPhoneSplitter != nullptr &&
        (iResult = TovixAlgCoreCtcPostChunkBasedPhoneSplitterFree(ps->psChunkBasedPhoneSplitter)) != 0)
        return iResult;
    ps->psChunkBasedPhoneSplitter = nullptr;
    return 0;
}

// With neither splitter running the first spectra pass unchanged.
const tTovixAlgCoreCtcSubbandVariant kSplitters[] = {{phoneSplitterRuns, phoneSplitterProcess},
                                                     {chunkSplitterRuns, chunkSplitterProcess}};
// Creation, processing and free share this constant, which keeps them agreed on the module type,
// the settings and the splitters. The entries are positional and must follow the struct's field
// order.
const tTovixAlgCoreCtcSubbandRoad kRoad = {&kPostChannelSplitterType,
                                           &kPostChannelSplitterSettingsTable,
                                           "Channel splitter",
                                           nullptr,
                                           kSplitters,
                                           TOVIX_MODULE_COUNT(kSplitters),
                                           TOVIX_CTC_SUBBAND_COPY_FIRST,
                                           freeSplitters};

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPostChannelSplitterGetType()
{
    return &kPostChannelSplitterType;
}

tTovixAlgCoreCtcPostChannelSplitter* TovixAlgCoreCtcPostChannelSplitterInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsOut,
    T_INT iNumChannelsIn, T_INT iFftOrder, T_INT iNumSubChannelsPerChannel, T_FLOAT fBRefSig, T_FLOAT fBSubChannel,
    T_INT iNumOfChunk, tTovixAlgCoreCtcChunk** ppsChunk)
{
    // The shared create takes the input count before the output count, the reverse of this
    // function's own parameters. Both are T_INT, so a mix-up would not be caught by the compiler.
    tSplitter* ps = TovixAlgCoreCtcSubbandStageCreate<tSplitter>(
        &kRoad, psConfig, psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumChannelsIn, iNumChannelsOut,
        iFftOrder, iNumSubChannelsPerChannel, fBRefSig, fBSubChannel, iNumOfChunk, ppsChunk);
    if (ps == nullptr)
        return nullptr;
    // Either splitter failing makes the stage fail.
    ps->psPhoneChannelSplitter = TovixAlgCoreCtcPostPhoneChannelSplitterInit(
        psConfig, ps->psMemManagement, ps->psProfiler, iFftOrder, iFrameshift, iNumChannelsIn, iNumChannelsOut,
        iNumSubChannelsPerChannel, fSampleRate, fBRefSig, fBSubChannel);
    // The chunk-based splitter is tried only once the phone channel splitter exists. When this
    // branch is skipped, the next test still reads psChunkBasedPhoneSplitter, so the new record
    // has to start with that pointer null.
    if (ps->psPhoneChannelSplitter != nullptr)
        ps->psChunkBasedPhoneSplitter = TovixAlgCoreCtcPostChunkBasedPhoneSplitterInit(
            psConfig, ps->psMemManagement, ps->psProfiler, iFftOrder, iFrameshift, iNumChannelsIn, iNumChannelsOut,
            fSampleRate, iNumOfChunk, ppsChunk);
    // This one test covers both failures: a missing phone channel splitter leaves the chunk-based
    // one null as well. The regular free function can take over here because freeSplitters accepts
    // null pointers.
    if (ps->psChunkBasedPhoneSplitter == nullptr)
    {
        TovixAlgCoreCtcPostChannelSplitterFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCtcPostChannelSplitterProcess(tTovixAlgCoreCtcPostChannelSplitter* ps, T_FLOAT** ppfIn,
                                               T_FLOAT** ppfOut)
{
    // The two spectra are passed separately because they are members of this type and not of the
    // shared head. bActive is not tested here; the family decides whether the splitter runs at
    // all.
    TovixAlgCoreCtcSubbandStageProcess(&kRoad, ps, ppfIn, ppfOut, ps->ppcFBAnaOut, ps->ppcFBSynIn);
}

int TovixAlgCoreCtcPostChannelSplitterReset(tTovixAlgCoreCtcPostChannelSplitter* ps)
{
    return TovixAlgCoreCtcSubbandStageReset(ps);
}

int TovixAlgCoreCtcPostChannelSplitterFree(tTovixAlgCoreCtcPostChannelSplitter* ps)
{
    // Both splitters were created in the stage's own context and must be released before that
    // context goes. The freeSplitters hook in kRoad gives the shared free the means to do so.
    return TovixAlgCoreCtcSubbandStageFree(&kRoad, ps);
}
