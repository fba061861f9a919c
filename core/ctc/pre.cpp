#include "core/ctc/pre.h"

#include <cmath>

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

typedef tTovixAlgCoreCtcPre tPre;

// The sizes are checked after reading with the module's own level-3
// messages (they shape arrays and the combiner's layout); the combiner's
// children check their timing and bands themselves.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPre, bActive, "CtcActive").byDefault(1),
    TOVIX_PARAM(tPre, bTransqualEnabled, "bTransqualEnabled").byDefault(1),
    TOVIX_PARAM(tPre, bMonostereoEnabled, "bMonostereoEnabled").byDefault(1),
    TOVIX_PARAM(tPre, bEqualizerEnabled, "bEqualizerEnabled").byDefault(1),
    TOVIX_PARAM(tPre, bDelayEnabled, "bDelayEnabled").byDefault(1),
    TOVIX_PARAM(tPre, bGainEnabled, "bGainEnabled").byDefault(1),
    TOVIX_PARAM(tPre, bCombinerEnabled, "bCombinerEnabled").byDefault(1),
    TOVIX_PARAM(tPre, iNumSubChannelsPerChannel, "iNumSubChannelsPerChannel")
        .byDefault(2)
        .range(1, TOVIX_CTC_MAX_SUB_CHANNELS)
        .ownerChecks(),
    TOVIX_PARAM(tPre, iFftOrder, "iFftOrder").byDefault(256).range(4, TOVIX_CTC_MAX_FFT_LENGTH).ownerChecks(),
    TOVIX_PARAM(tPre, fBRefSig, "fBRefSig").byDefault(500).range(0, 0.5).rangeInFs().ownerChecks().unit("Hz"),
    TOVIX_PARAM(tPre, fBSubChannel, "fBSubChannel").byDefault(3500).range(0, 0.5).rangeInFs().ownerChecks().unit("Hz"),
    TOVIX_PARAM(tPre, fMemoryEmphasisOldDB, "fMemoryEmphasisOldDB").byDefault(-2.99f).ownerChecks().unit("dB/s"),
    TOVIX_PARAM(tPre, fCCEstRepetitionInSec, "fCCEstRepetitionInSec").byDefault(2).ownerChecks().unit("s"),
    TOVIX_PARAM(tPre, fDelayMaxInMilliSec, "fDelayMaxInMilliSec").byDefault(500).ownerChecks().unit("ms"),
    TOVIX_PARAM(tPre, fMaxDelayCompensationInMilliSec, "fMaxDelayCompensationInMilliSec")
        .byDefault(50)
        .ownerChecks()
        .unit("ms"),
    TOVIX_PARAM(tPre, iNumOfChunk, "iNumOfChunk").byDefault(0).range(0, TOVIX_CTC_MAX_CHUNKS).ownerChecks().shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("CTC pre settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_OF_POINTERS(tPre, ppsChunk, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
    TOVIX_MODULE_ARRAY(tPre, ppfSubbandChannelsToCombinerDelayEstimator, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn),
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPre, ppfSpeechenhToTrans, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPre, ppfTransToMonostereo, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPre, ppfMonostereoToPosteq, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPre, "CtcPre", "Channel transmission characteristics (pre)", TOVIX_MODULE_PROFILER_ALWAYS,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

int fallbackFftLength(int iFrameshift)
{
    return iFrameshift * 4 > 256 ? iFrameshift * 4 : 256;
}

void checkSizes(tPre* ps)
{
    const int N = ps->iFftOrder;
    if (N < 4 || (N % 2) != 0 || N < ps->iFrameshift || N > TOVIX_CTC_MAX_FFT_LENGTH)
    {
        const int iNew = fallbackFftLength(ps->iFrameshift);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "ctc_pre.ini: iFftOrder = %d is not a usable FFT length (even, %d .. %d), using %d.", N,
                             ps->iFrameshift > 4 ? static_cast<int>(ps->iFrameshift) : 4,
                             static_cast<int>(TOVIX_CTC_MAX_FFT_LENGTH), iNew);
        ps->iFftOrder = iNew;
    }
    if (ps->iNumSubChannelsPerChannel < 1 || ps->iNumSubChannelsPerChannel > TOVIX_CTC_MAX_SUB_CHANNELS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "ctc_pre.ini: iNumSubChannelsPerChannel = %d is out of range (1..%d), using 2.",
                             static_cast<int>(ps->iNumSubChannelsPerChannel),
                             static_cast<int>(TOVIX_CTC_MAX_SUB_CHANNELS));
        ps->iNumSubChannelsPerChannel = 2;
    }
    // A positive rate would make the correlation average grow without bound.
    if (!std::isfinite(ps->fMemoryEmphasisOldDB) || ps->fMemoryEmphasisOldDB > 0.0f)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ctc_pre.ini: fMemoryEmphasisOldDB = %g is not a forgetting rate (0 or below, dB/s), "
                             "using -2.99.",
                             static_cast<double>(ps->fMemoryEmphasisOldDB));
        ps->fMemoryEmphasisOldDB = -2.99f;
    }
    if (ps->iNumOfChunk < 0 || ps->iNumOfChunk > TOVIX_CTC_MAX_CHUNKS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "ctc_pre.ini: iNumOfChunk = %d is out of range (0..%d), using 0 (no chunk table).",
                             static_cast<int>(ps->iNumOfChunk), static_cast<int>(TOVIX_CTC_MAX_CHUNKS));
        ps->iNumOfChunk = 0;
    }
}

// Creates the enabled stages in their order; false at the first failure.
bool createStages(tPre* ps, const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int R = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    const int C = ps->iNumChannelsOut;
    if (ps->bTransqualEnabled &&
        (ps->psTransqual = TovixAlgCoreCtcTransqualInit(psMem, ps->psProfiler, R, fs, C)) == nullptr)
        return false;
    if (ps->bMonostereoEnabled &&
        (ps->psMonostereo = TovixAlgCoreCtcMonostereoInit(psMem, ps->psProfiler, R, fs, C)) == nullptr)
        return false;
    if (ps->bCombinerEnabled &&
        (ps->psCombDelayCorrection = TovixAlgCoreCtcPreCombDelayCorrectionInit(
             psConfig, psMem, ps->psProfiler, R, fs, ps->iNumChannelsIn, C, ps->iNumSubChannelsPerChannel,
             ps->iFftOrder, ps->fBRefSig, ps->fBSubChannel, ps->fMemoryEmphasisOldDB, ps->fCCEstRepetitionInSec,
             ps->fDelayMaxInMilliSec, ps->fMaxDelayCompensationInMilliSec, ps->iNumOfChunk, ps->ppsChunk)) == nullptr)
        return false;
    // Without channels there is nothing to equalise (the equaliser refuses
    // to exist without them).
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

// After a failed stage: every enable byte says whether its stage exists.
void clearAbsentStages(tPre* ps)
{
    struct Stage
    {
        T_BOOL* pbEnabled;
        const void* pvModule;
        const char* pcName;
    };
    const Stage stages[] = {
        {&ps->bTransqualEnabled, ps->psTransqual, "transmission quality"},
        {&ps->bMonostereoEnabled, ps->psMonostereo, "mono/stereo"},
        {&ps->bCombinerEnabled, ps->psCombDelayCorrection, "combiner"},
        {&ps->bEqualizerEnabled, ps->psEqualizer, "equalizer"},
        {&ps->bDelayEnabled, ps->psDelay, "delay"},
        {&ps->bGainEnabled, ps->psGain, "gain"},
    };
    for (const Stage& s : stages)
        if (*s.pbEnabled && s.pvModule == nullptr)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "Channel transmission characteristics (pre): the %s stage is left out.", s.pcName);
            *s.pbEnabled = 0;
        }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreCtcPreGetTable()
{
    return &kSettingsTable;
}

tTovixAlgCoreCtcPre* TovixAlgCoreCtcPreInit(tTovixAlgCoreMemManagement* psMemParent,
                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                            T_FLOAT fSampleRate, T_INT iNumChannelsOut, T_INT iNumChannelsIn)
{
    TovixAlgCoreMessage("Initialization of the channel transmission characteristics (pre) module...",
                        TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannelsIn < 0 || iNumChannelsOut < 0)
    {
        TovixAlgCoreMessage("Channel transmission characteristics (pre): invalid frameshift, sample rate or channel "
                            "count.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tPre* ps = TovixAlgCoreModuleCreate<tPre>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    ps->iMaxDelayInSamples = static_cast<T_INT>(fSampleRate * 0.5f);
    ps->iNumPeakFilters = 5;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);

    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("ctc_pre.ini");
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    checkSizes(ps);
    if (psConfig == nullptr)
        ps->iNumOfChunk = 0;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreConfigFree(psConfig);
        TovixAlgCoreCtcPreFree(ps);
        return nullptr;
    }
    bool bChunksRead = true;
    for (int i = 0; bChunksRead && i < ps->iNumOfChunk; ++i)
    {
        ps->ppsChunk[i] = TovixAlgCoreCtcChunkRead(ps->psMemManagement, psConfig, i, ps->iFftOrder, fSampleRate);
        bChunksRead = ps->ppsChunk[i] != nullptr;
    }
    if (!bChunksRead || !createStages(ps, psConfig))
        clearAbsentStages(ps);
    TovixAlgCoreConfigFree(psConfig);
    return ps;
}

void TovixAlgCoreCtcPreProcess(tTovixAlgCoreCtcPre* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int R = ps->iFrameshift;
    const int C = ps->iNumChannelsOut;
    const int iIn = ps->iNumChannelsIn;
    tTovixAlgCoreCtcPreCombDelayCorrection* psComb = ps->psCombDelayCorrection;
    if (psComb != nullptr && TovixAlgCoreFieldLoad(&psComb->bActive) && iIn != C)
    {
        // The analysis filterbank filters its input in place: it gets a copy.
        TovixPalCopy2DFloat(ppfIn, ps->ppfSubbandChannelsToCombinerDelayEstimator, iIn, R);
        TovixAlgCoreCtcPreCombDelayCorrectionProcess(psComb, ps->ppfSubbandChannelsToCombinerDelayEstimator,
                                                     ps->ppfSpeechenhToTrans);
    }
    else
    {
        const int iCopy = iIn < C ? iIn : C;
        TovixPalCopy2DFloat(ppfIn, ps->ppfSpeechenhToTrans, iCopy, R);
        for (int c = iCopy; c < C; ++c)
            TovixPalSet1DFloatToZero(ps->ppfSpeechenhToTrans[c], R);
    }

    if (ps->psTransqual != nullptr && TovixAlgCoreFieldLoad(&ps->psTransqual->bActive))
        TovixAlgCoreCtcTransqualProcess(ps->psTransqual, ps->ppfSpeechenhToTrans, ps->ppfTransToMonostereo);
    else
        TovixPalCopy2DFloat(ps->ppfSpeechenhToTrans, ps->ppfTransToMonostereo, C, R);

    if (ps->psMonostereo != nullptr && TovixAlgCoreFieldLoad(&ps->psMonostereo->bActive))
        TovixAlgCoreCtcMonostereoProcess(ps->psMonostereo, ps->ppfTransToMonostereo, ppfOut);
    else
        TovixPalCopy2DFloat(ps->ppfTransToMonostereo, ppfOut, C, R);

    if (ps->psEqualizer != nullptr && TovixAlgCoreFieldLoad(&ps->psEqualizer->bActive))
        TovixAlgCoreCommonEqualizerPeakProcess(ps->psEqualizer, ppfOut);
    if (ps->psGain != nullptr && TovixAlgCoreFieldLoad(&ps->psGain->bActive))
        TovixAlgCoreCommonGainProcess(ps->psGain, ppfOut);
    if (ps->psDelay != nullptr && TovixAlgCoreFieldLoad(&ps->psDelay->bActive))
        TovixAlgCoreCommonDelayProcess(ps->psDelay, ppfOut);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreCtcPreReset(tTovixAlgCoreCtcPre* ps)
{
    int iResult = TovixAlgCoreCtcStageChainReset(ps->psTransqual, ps->psMonostereo, ps->psEqualizer, ps->psDelay);
    if (iResult != 0)
        return iResult;
    if (ps->psCombDelayCorrection != nullptr &&
        (iResult = TovixAlgCoreCtcPreCombDelayCorrectionReset(ps->psCombDelayCorrection)) != 0)
        return iResult;
    TovixPalSet2DFloatToZero(ps->ppfSpeechenhToTrans, ps->iNumChannelsOut, ps->iFrameshift);
    TovixPalSet2DFloatToZero(ps->ppfTransToMonostereo, ps->iNumChannelsOut, ps->iFrameshift);
    TovixPalSet2DFloatToZero(ps->ppfMonostereoToPosteq, ps->iNumChannelsOut, ps->iFrameshift);
    return 0;
}

int TovixAlgCoreCtcPreFree(tTovixAlgCoreCtcPre* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->ppsChunk != nullptr)
        for (int i = 0; i < ps->iNumOfChunk; ++i)
            TovixAlgCoreCtcChunkFree(ps->psMemManagement, &ps->ppsChunk[i]);
    int iResult = 0;
    if (ps->psCombDelayCorrection != nullptr &&
        (iResult = TovixAlgCoreCtcPreCombDelayCorrectionFree(ps->psCombDelayCorrection)) != 0)
        return iResult;
    ps->psCombDelayCorrection = nullptr;
    if ((iResult = TovixAlgCoreCtcStageChainFree(&ps->psTransqual, &ps->psMonostereo, &ps->psEqualizer, &ps->psDelay,
                                                 &ps->psGain)) != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
