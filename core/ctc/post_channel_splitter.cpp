#include "core/ctc/post_channel_splitter.h"

#include "core/ctc/filterbank_pair.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCtcPostChannelSplitter tSplitter;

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
    TOVIX_MODULE_ARRAY(tSplitter, ppcFBAnaOut, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn), ps->iFftOrder / 2 + 1),
    TOVIX_MODULE_ARRAY(tSplitter, ppcFBSynIn, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFftOrder / 2 + 1),
};
const tTovixAlgCoreModuleType kPostChannelSplitterType =
    TOVIX_MODULE_TYPE(tSplitter, "ChannelSplitter", "ChannelSplitter", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kPostChannelSplitterArrays, TOVIX_MODULE_COUNT(kPostChannelSplitterArrays),
                      kPostChannelSplitterTables, TOVIX_MODULE_COUNT(kPostChannelSplitterTables));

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
    if (!TovixAlgCoreCtcFilterbankLayoutUsable("Channel splitter", iFftOrder, iFrameshift, iNumChannelsIn,
                                               iNumChannelsOut, fSampleRate))
        return nullptr;
    tSplitter* ps = TovixAlgCoreModuleCreate<tSplitter>(&kPostChannelSplitterType, psMemParent, psProfilerParent,
                                                        iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    ps->iNumSubChannelsPerChannel = iNumSubChannelsPerChannel;
    ps->fBRefSig = fBRefSig;
    ps->fBSubChannel = fBSubChannel;
    ps->iFftOrder = iFftOrder;
    ps->iNumOfChunk = iNumOfChunk;
    ps->ppsChunk = ppsChunk;
    TovixAlgCoreParamTableSetDefaults(&kPostChannelSplitterSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kPostChannelSplitterSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);

    if (TovixAlgCoreCtcFilterbankPairInit(&ps->psFbAna, &ps->psFbSyn, ps->psMemManagement, ps->psProfiler, iFftOrder,
                                          iFrameshift, fSampleRate, iNumChannelsIn, iNumChannelsOut))
        ps->psPhoneChannelSplitter = TovixAlgCoreCtcPostPhoneChannelSplitterInit(
            psConfig, ps->psMemManagement, ps->psProfiler, iFftOrder, iFrameshift, iNumChannelsIn, iNumChannelsOut,
            iNumSubChannelsPerChannel, fSampleRate, fBRefSig, fBSubChannel);
    if (ps->psPhoneChannelSplitter != nullptr)
        ps->psChunkBasedPhoneSplitter = TovixAlgCoreCtcPostChunkBasedPhoneSplitterInit(
            psConfig, ps->psMemManagement, ps->psProfiler, iFftOrder, iFrameshift, iNumChannelsIn, iNumChannelsOut,
            fSampleRate, iNumOfChunk, ppsChunk);
    if (ps->psChunkBasedPhoneSplitter == nullptr || TovixAlgCoreModuleAllocArrays(&kPostChannelSplitterType, ps) != 0)
    {
        TovixAlgCoreCtcPostChannelSplitterFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCtcPostChannelSplitterProcess(tTovixAlgCoreCtcPostChannelSplitter* ps, T_FLOAT** ppfIn,
                                               T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int iNumBins = ps->iFftOrder / 2 + 1;
    TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAna, ppfIn, ps->ppcFBAnaOut);
    tTovixAlgCoreCtcPostPhoneChannelSplitter* psPhone = ps->psPhoneChannelSplitter;
    tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* psChunk = ps->psChunkBasedPhoneSplitter;
    if (ps->bChSplitterEnabled && TovixAlgCoreFieldLoad(&psPhone->bActive) && psPhone->bLayoutValid)
    {
        TovixAlgCoreCtcPostPhoneChannelSplitterProcess(psPhone, ps->ppcFBAnaOut, ps->ppcFBSynIn);
    }
    else if (ps->bChunkBasedSplitterEnabled && TovixAlgCoreFieldLoad(&psChunk->bActive))
    {
        TovixAlgCoreCtcPostChunkBasedPhoneSplitterProcess(ps->ppcFBAnaOut, ps->ppcFBSynIn, psChunk, ps->ppsChunk);
    }
    else
    {
        const int iCopy = ps->iNumChannelsIn < ps->iNumChannelsOut ? ps->iNumChannelsIn : ps->iNumChannelsOut;
        for (int c = 0; c < iCopy; ++c)
            TovixPalCopy1DComplex(ps->ppcFBAnaOut[c], ps->ppcFBSynIn[c], iNumBins);
        // The other outputs are silent rather than repeating an old frame.
        for (int c = iCopy; c < ps->iNumChannelsOut; ++c)
            TovixPalSet1DComplexToZero(ps->ppcFBSynIn[c], iNumBins);
    }
    TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psFbSyn, ps->ppcFBSynIn, ppfOut);
}

int TovixAlgCoreCtcPostChannelSplitterReset(tTovixAlgCoreCtcPostChannelSplitter* ps)
{
    return TovixAlgCoreCtcFilterbankPairReset(ps->psFbAna, ps->psFbSyn);
}

int TovixAlgCoreCtcPostChannelSplitterFree(tTovixAlgCoreCtcPostChannelSplitter* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreCtcFilterbankPairFree(&ps->psFbAna, &ps->psFbSyn);
    if (iResult != 0)
        return iResult;
    if (ps->psPhoneChannelSplitter != nullptr &&
        (iResult = TovixAlgCoreCtcPostPhoneChannelSplitterFree(ps->psPhoneChannelSplitter)) != 0)
        return iResult;
    ps->psPhoneChannelSplitter = nullptr;
    if (ps->psChunkBasedPhoneSplitter != nullptr &&
        (iResult = TovixAlgCoreCtcPostChunkBasedPhoneSplitterFree(ps->psChunkBasedPhoneSplitter)) != 0)
        return iResult;
    ps->psChunkBasedPhoneSplitter = nullptr;
    return TovixAlgCoreModuleDestroy(&kPostChannelSplitterType, ps);
}
