#include "core/ctc/post.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCtcPost tPost;

// The sizes are checked after reading, with the module's own level-3
// messages (they shape arrays and the splitter's layout).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPost, bActive, "CtcActive").byDefault(1),
    TOVIX_PARAM(tPost, bTransqualEnabled, "bTransqualEnabled").byDefault(1),
    TOVIX_PARAM(tPost, bMonostereoEnabled, "bMonostereoEnabled").byDefault(1),
    TOVIX_PARAM(tPost, bEqualizerEnabled, "bEqualizerEnabled").byDefault(1),
    TOVIX_PARAM(tPost, bDelayEnabled, "bDelayEnabled").byDefault(1),
    TOVIX_PARAM(tPost, bGainEnabled, "bGainEnabled").byDefault(1),
    TOVIX_PARAM(tPost, bSplitterEnabled, "bSplitterEnabled").byDefault(1),
    TOVIX_PARAM(tPost, iNumSubChannelsPerChannel, "iNumSubChannelsPerChannel")
        .byDefault(2)
        .range(1, TOVIX_CTC_MAX_SUB_CHANNELS)
        .ownerChecks(),
    TOVIX_PARAM(tPost, iFftOrder, "iFftOrder").byDefault(256).range(4, TOVIX_CTC_MAX_FFT_LENGTH).ownerChecks(),
    TOVIX_PARAM(tPost, fBRefSig, "fBRefSig").byDefault(500).range(0, 0.5).rangeInFs().ownerChecks().unit("Hz"),
    TOVIX_PARAM(tPost, fBSubChannel, "fBSubChannel").byDefault(3500).range(0, 0.5).rangeInFs().ownerChecks().unit("Hz"),
    TOVIX_PARAM(tPost, iNumOfChunk, "iNumOfChunk").byDefault(0).range(0, TOVIX_CTC_MAX_CHUNKS).ownerChecks().shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("CTC post settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_OF_POINTERS(tPost, ppsChunk, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
    TOVIX_MODULE_ARRAY(tPost, ppfSpeechenhToTrans, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPost, ppfTransToMonostereo, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPost, ppfSplitterIn, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPost, "CtcPost", "Channel transmission characteristics (post)", TOVIX_MODULE_PROFILER_ALWAYS,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// FFT length used in place of one that cannot be: the default, or four
// frames where frames are longer.
int fallbackFftLength(int iFrameshift)
{
    return iFrameshift * 4 > 256 ? iFrameshift * 4 : 256;
}

// Level-3 checks of the values that size arrays or the splitter's layout;
// each replaced value is named.
void checkSizes(tPost* ps)
{
    const int N = ps->iFftOrder;
    if (N < 4 || (N % 2) != 0 || N < ps->iFrameshift || N > TOVIX_CTC_MAX_FFT_LENGTH)
    {
        const int iNew = fallbackFftLength(ps->iFrameshift);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "ctc_post.ini: iFftOrder = %d is not a usable FFT length (even, %d .. %d), using %d.", N,
                             ps->iFrameshift > 4 ? static_cast<int>(ps->iFrameshift) : 4,
                             static_cast<int>(TOVIX_CTC_MAX_FFT_LENGTH), iNew);
        ps->iFftOrder = iNew;
    }
    if (ps->iNumSubChannelsPerChannel < 1 || ps->iNumSubChannelsPerChannel > TOVIX_CTC_MAX_SUB_CHANNELS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "ctc_post.ini: iNumSubChannelsPerChannel = %d is out of range (1..%d), using 2.",
                             static_cast<int>(ps->iNumSubChannelsPerChannel),
                             static_cast<int>(TOVIX_CTC_MAX_SUB_CHANNELS));
        ps->iNumSubChannelsPerChannel = 2;
    }
    if (ps->iNumOfChunk < 0 || ps->iNumOfChunk > TOVIX_CTC_MAX_CHUNKS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "ctc_post.ini: iNumOfChunk = %d is out of range (0..%d), using 0 (no chunk table).",
                             static_cast<int>(ps->iNumOfChunk), static_cast<int>(TOVIX_CTC_MAX_CHUNKS));
        ps->iNumOfChunk = 0;
    }
}

// Creates the enabled stages in their order; false at the first failure.
bool createStages(tPost* ps, const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int R = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    const int C = ps->iNumChannelsIn;
    if (ps->bSplitterEnabled &&
        (ps->psChannelSplitter = TovixAlgCoreCtcPostChannelSplitterInit(
             psConfig, psMem, ps->psProfiler, R, fs, ps->iNumChannelsOut, C, ps->iFftOrder,
             ps->iNumSubChannelsPerChannel, ps->fBRefSig, ps->fBSubChannel, ps->iNumOfChunk, ps->ppsChunk)) ==
            nullptr)
        return false;
    if (ps->bTransqualEnabled &&
        (ps->psTransqual = TovixAlgCoreCtcTransqualInit(psMem, ps->psProfiler, R, fs, C)) == nullptr)
        return false;
    if (ps->bMonostereoEnabled &&
        (ps->psMonostereo = TovixAlgCoreCtcMonostereoInit(psMem, ps->psProfiler, R, fs, C)) == nullptr)
        return false;
    // Without channels there is nothing to equalise (the equaliser refuses
    // to exist without them); its page is not built either.
    if (ps->bEqualizerEnabled && C > 0)
    {
        if ((ps->psEqualizer = TovixAlgCoreCommonEqualizerPeakInit(psMem, nullptr, "", "", R, C, fs)) == nullptr)
            return false;
        for (int c = 0; c < C; ++c)
            if (TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps->psEqualizer, c, ps->iNumPeakFilters) != 0)
                return false;
    }
    if (ps->bDelayEnabled)
    {
        if ((ps->psDelay = TovixAlgCoreCommonDelayInit(psMem, R, fs, C, ps->iMaxDelayInSamples)) == nullptr)
            return false;
        TovixAlgCoreCommonDelaySetParameters(ps->psDelay, nullptr, 0.0f, "");
    }
    if (ps->bGainEnabled)
    {
        if ((ps->psGain = TovixAlgCoreCommonGainInit(psMem, R, C)) == nullptr)
            return false;
        TovixAlgCoreCommonGainSetParameters(ps->psGain, nullptr, 0.0f, "");
    }
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPostGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreCtcPostGetTable()
{
    return &kSettingsTable;
}

tTovixAlgCoreCtcPost* TovixAlgCoreCtcPostInit(tTovixAlgCoreMemManagement* psMemParent,
                                              tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                              T_FLOAT fSampleRate, T_INT iNumChannelsIn, T_INT iNumChannelsOut)
{
    TovixAlgCoreMessage("Initialization of the channel transmission characteristics (post) module...",
                        TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannelsIn < 0 || iNumChannelsOut < 0)
    {
        TovixAlgCoreMessage("Channel transmission characteristics (post): invalid frameshift, sample rate or channel "
                            "count.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tPost* ps = TovixAlgCoreModuleCreate<tPost>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    ps->iMaxDelayInSamples = static_cast<T_INT>(fSampleRate * 0.5f);
    ps->iNumPeakFilters = 5;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);

    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("ctc_post.ini");
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    checkSizes(ps);
    if (psConfig == nullptr)
        ps->iNumOfChunk = 0;
    bool bOk = TovixAlgCoreModuleAllocArrays(&kType, ps) == 0;
    for (int i = 0; bOk && i < ps->iNumOfChunk; ++i)
    {
        ps->ppsChunk[i] = TovixAlgCoreCtcChunkRead(ps->psMemManagement, psConfig, i, ps->iFftOrder, fSampleRate);
        bOk = ps->ppsChunk[i] != nullptr;
    }
    bOk = bOk && createStages(ps, psConfig);
    TovixAlgCoreConfigFree(psConfig);
    if (!bOk)
    {
        TovixAlgCoreCtcPostFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCtcPostProcess(tTovixAlgCoreCtcPost* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int R = ps->iFrameshift;
    const int C = ps->iNumChannelsIn;
    TovixPalCopy2DFloat(ppfIn, ps->ppfSpeechenhToTrans, C, R);

    if (ps->psTransqual != nullptr && TovixAlgCoreFieldLoad(&ps->psTransqual->bActive))
        TovixAlgCoreCtcTransqualProcess(ps->psTransqual, ps->ppfSpeechenhToTrans, ps->ppfTransToMonostereo);
    else
        TovixPalCopy2DFloat(ps->ppfSpeechenhToTrans, ps->ppfTransToMonostereo, C, R);

    if (ps->psMonostereo != nullptr && TovixAlgCoreFieldLoad(&ps->psMonostereo->bActive))
        TovixAlgCoreCtcMonostereoProcess(ps->psMonostereo, ps->ppfTransToMonostereo, ps->ppfSplitterIn);
    else
        TovixPalCopy2DFloat(ps->ppfTransToMonostereo, ps->ppfSplitterIn, C, R);

    if (ps->psEqualizer != nullptr && TovixAlgCoreFieldLoad(&ps->psEqualizer->bActive))
        TovixAlgCoreCommonEqualizerPeakProcess(ps->psEqualizer, ps->ppfSplitterIn);
    if (ps->psGain != nullptr && TovixAlgCoreFieldLoad(&ps->psGain->bActive))
        TovixAlgCoreCommonGainProcess(ps->psGain, ps->ppfSplitterIn);
    if (ps->psDelay != nullptr && TovixAlgCoreFieldLoad(&ps->psDelay->bActive))
        TovixAlgCoreCommonDelayProcess(ps->psDelay, ps->ppfSplitterIn);

    if (ps->psChannelSplitter != nullptr && TovixAlgCoreFieldLoad(&ps->psChannelSplitter->bActive) &&
        ps->iNumChannelsOut != C)
    {
        TovixAlgCoreCtcPostChannelSplitterProcess(ps->psChannelSplitter, ps->ppfSplitterIn, ppfOut);
    }
    else
    {
        const int iCopy = C < ps->iNumChannelsOut ? C : ps->iNumChannelsOut;
        TovixPalCopy2DFloat(ps->ppfSplitterIn, ppfOut, iCopy, R);
        // Rows without an input are silent, not the last frame the splitter
        // wrote there.
        for (int c = iCopy; c < ps->iNumChannelsOut; ++c)
            TovixPalSet1DFloatToZero(ppfOut[c], R);
    }
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreCtcPostReset(tTovixAlgCoreCtcPost* ps)
{
    int iResult = TovixAlgCoreCtcStageChainReset(ps->psTransqual, ps->psMonostereo, ps->psEqualizer, ps->psDelay);
    if (iResult != 0)
        return iResult;
    if (ps->psChannelSplitter != nullptr &&
        (iResult = TovixAlgCoreCtcPostChannelSplitterReset(ps->psChannelSplitter)) != 0)
        return iResult;
    TovixPalSet2DFloatToZero(ps->ppfSpeechenhToTrans, ps->iNumChannelsIn, ps->iFrameshift);
    TovixPalSet2DFloatToZero(ps->ppfTransToMonostereo, ps->iNumChannelsIn, ps->iFrameshift);
    return 0;
}

int TovixAlgCoreCtcPostFree(tTovixAlgCoreCtcPost* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->ppsChunk != nullptr)
        for (int i = 0; i < ps->iNumOfChunk; ++i)
            TovixAlgCoreCtcChunkFree(ps->psMemManagement, &ps->ppsChunk[i]);
    int iResult = 0;
    if (ps->psChannelSplitter != nullptr &&
        (iResult = TovixAlgCoreCtcPostChannelSplitterFree(ps->psChannelSplitter)) != 0)
        return iResult;
    ps->psChannelSplitter = nullptr;
    if ((iResult = TovixAlgCoreCtcStageChainFree(&ps->psTransqual, &ps->psMonostereo, &ps->psEqualizer, &ps->psDelay,
                                                 &ps->psGain)) != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

int TovixAlgCoreCtcStageChainReset(tTovixAlgCoreCtcTransqual* psTransqual, tTovixAlgCoreCtcMonostereo* psMonostereo,
                                   tTovixAlgCoreCommonEqualizerPeak* psEqualizer, tTovixAlgCoreCommonDelay* psDelay)
{
    int iResult = 0;
    if (psTransqual != nullptr && (iResult = TovixAlgCoreCtcTransqualReset(psTransqual)) != 0)
        return iResult;
    if (psMonostereo != nullptr && (iResult = TovixAlgCoreNoOp(psMonostereo)) != 0)
        return iResult;
    if (psEqualizer != nullptr && (iResult = TovixAlgCoreCommonEqualizerPeakReset(psEqualizer)) != 0)
        return iResult;
    if (psDelay != nullptr && (iResult = TovixAlgCoreCommonDelayReset(psDelay)) != 0)
        return iResult;
    return 0;
}

int TovixAlgCoreCtcStageChainFree(tTovixAlgCoreCtcTransqual** ppsTransqual, tTovixAlgCoreCtcMonostereo** ppsMonostereo,
                                  tTovixAlgCoreCommonEqualizerPeak** ppsEqualizer, tTovixAlgCoreCommonDelay** ppsDelay,
                                  tTovixAlgCoreCommonGain** ppsGain)
{
    int iResult = 0;
    if (*ppsTransqual != nullptr && (iResult = TovixAlgCoreCtcTransqualFree(*ppsTransqual)) != 0)
        return iResult;
    *ppsTransqual = nullptr;
    if (*ppsMonostereo != nullptr && (iResult = TovixAlgCoreCtcFreeBareModule(*ppsMonostereo)) != 0)
        return iResult;
    *ppsMonostereo = nullptr;
    if (*ppsEqualizer != nullptr && (iResult = TovixAlgCoreCommonEqualizerPeakFree(*ppsEqualizer)) != 0)
        return iResult;
    *ppsEqualizer = nullptr;
    if (*ppsDelay != nullptr && (iResult = TovixAlgCoreCommonDelayFree(*ppsDelay)) != 0)
        return iResult;
    *ppsDelay = nullptr;
    if (*ppsGain != nullptr && (iResult = TovixAlgCoreCommonGainFree(*ppsGain)) != 0)
        return iResult;
    *ppsGain = nullptr;
    return 0;
}
