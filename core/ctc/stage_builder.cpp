/*
 * Builds, runs, resets and frees one signal chain for two module families, steered by a table of
 * member pointers and callbacks. Building fills in defaults, reads and checks settings, allocates
 * the arrays that depend on them and then creates the stages; a later step relies on the values
 * fixed by an earlier one. Each frame passes through two intermediate buffers and a set of
 * in-place stages, with the channel-changing bridge in front or behind. A null stage pointer means
 * that the stage does not exist, and run, reset and free all go by that pointer.
 */
#include "core/ctc/stage_builder.h"

#include "core/ctc/post.h"
#include "core/ctc/pre.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCtcStages tStages;

// The sizes are checked after reading with the builder's own level-3
// messages (they shape arrays and the bridge's layout).  The entries address
// the base, which sits at the start of either family struct (its only,
// non-virtual base).
const tTovixAlgCoreParam kStageBuilderSettings[] = {
    TOVIX_PARAM(tStages, bActive, "CtcActive").byDefault(1),
    TOVIX_PARAM(tStages, bTransqualEnabled, "bTransqualEnabled").byDefault(1),
    TOVIX_PARAM(tStages, bMonostereoEnabled, "bMonostereoEnabled").byDefault(1),
    TOVIX_PARAM(tStages, bEqualizerEnabled, "bEqualizerEnabled").byDefault(1),
    TOVIX_PARAM(tStages, bDelayEnabled, "bDelayEnabled").byDefault(1),
    TOVIX_PARAM(tStages, bGainEnabled, "bGainEnabled").byDefault(1),
    TOVIX_PARAM(tStages, iNumSubChannelsPerChannel, "iNumSubChannelsPerChannel")
        .byDefault(2)
        .range(1, TOVIX_CTC_MAX_SUB_CHANNELS)
        .ownerChecks(),
    TOVIX_PARAM(tStages, iFftOrder, "iFftOrder").byDefault(256).range(4, TOVIX_CTC_MAX_FFT_LENGTH).ownerChecks(),
    TOVIX_PARAM(tStages, fBRefSig, "fBRefSig").byDefault(500).range(0, 0.5).rangeInFs().ownerChecks().unit("Hz"),
    TOVIX_PARAM(tStages, fBSubChannel, "fBSubChannel")
        .byDefault(3500)
        .range(0, 0.5)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz"),
    TOVIX_PARAM(tStages, iNumOfChunk, "iNumOfChunk")
        .byDefault(0)
        .range(0, TOVIX_CTC_MAX_CHUNKS)
        .ownerChecks()
        .shape(),
};

// The run switches of the chain's equaliser and delay line as the families'
// "% Actives" block holds them (their modules' own tables spell them
// otherwise, for the other owners' files).
const tTovixAlgCoreParam kStageBuilderEqualizerSwitch[] = {
    TOVIX_PARAM(tTovixAlgCoreCommonEqualizerPeak, bActive, "bActiveEqualizer").column(20).byDefault(1),
};
const tTovixAlgCoreParam kStageBuilderDelaySwitch[] = {
    TOVIX_PARAM(tTovixAlgCoreCommonDelay, bActive, "bActiveDelay").column(20).byDefault(1),
};
const tTovixAlgCoreParamTable kStageBuilderEqualizerSwitchTable =
    TOVIX_PARAM_TABLE("CTC equalizer switch", kStageBuilderEqualizerSwitch);
const tTovixAlgCoreParamTable kStageBuilderDelaySwitchTable =
    TOVIX_PARAM_TABLE("CTC delay switch", kStageBuilderDelaySwitch);

// The run switch of every chain stage that exists, as the family's file
// holds it: read after the stages are built, so it wins over what a stage's
// own file gave.
void readStageSwitches(tStages* ps, const tTovixAlgCoreConfig* psConfig)
{
    const T_INT R = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    // Stages that were disabled or could not be created have null pointers here, so the function
    // may also run after a failed build step. The gain and the bridge get no switch from this
    // function.
    if (ps->psTransqual != nullptr)
        TovixAlgCoreParamTableRead(TovixAlgCoreCtcTransqualGetType()->ppsTables[0], ps->psTransqual, "", psConfig, R,
                                   fs);
    if (ps->psMonostereo != nullptr)
        TovixAlgCoreParamTableRead(TovixAlgCoreCtcMonostereoGetType()->ppsTables[0], ps->psMonostereo, "", psConfig,
                                   R, fs);
    if (ps->psEqualizer != nullptr)
        TovixAlgCoreParamTableRead(&kStageBuilderEqualizerSwitchTable, ps->psEqualizer, "", psConfig, R, fs);
    if (ps->psDelay != nullptr)
        TovixAlgCoreParamTableRead(&kStageBuilderDelaySwitchTable, ps->psDelay, "", psConfig, R, fs);
}

// The chain is on the output side of a bridge in front of it.
template <typename T, typename B>
int chainChannels(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, const T* ps)
{
    // With the bridge in front, 4 inputs and 2 outputs give a chain of 2 channels; with the bridge
    // behind, 2 inputs and 4 outputs also give 2. Stage creation, processing and reset all take
    // their row count from here, so they agree on the size of the chain buffers.
    return psOrder->bBridgeFirst ? ps->iNumChannelsOut : ps->iNumChannelsIn;
}

// FFT length used in place of one that cannot be: the default, or four
// frames where frames are longer.
int fallbackFftLength(int iFrameshift)
{
    // At least 256 and four frames, in whole pairs of frames (even, and a
    // multiple of the frame shift).
    const int iLeast = iFrameshift * 4 > 256 ? iFrameshift * 4 : 256;
    // Without this exit a frame shift of 0 would make the step below 0 and the division undefined.
    if (iFrameshift < 1)
        return iLeast;
    // Rounds up to a multiple of two frames. For a frame shift of 48 the least length is 256, the
    // step is 96, and (256 + 95) / 96 = 3 steps give 288. For 100 the least length is 400, already
    // two steps of 200, so it stays 400.
    const int iStep = 2 * iFrameshift;
    return (iLeast + iStep - 1) / iStep * iStep;
}

// Level-3 checks of the values that size arrays or the bridge's layout; each
// replaced value is named.
template <typename T, typename B>
void checkSizes(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps)
{
    const char* pcFile = psOrder->pcFile;
    // The splitter's window is the FFT length padded to whole frames: it
    // must still fit the transform, so the length is a multiple of the
    // frame shift.
    const int N = ps->iFftOrder;
    // The frame shift is tested before it is used as a divisor. With a frame shift of 64, a length
    // of 300 leaves a remainder of 44 and is replaced by 256, while 192 is accepted as three whole
    // frames.
    if (N < 4 || (N % 2) != 0 || N < ps->iFrameshift || N > TOVIX_CTC_MAX_FFT_LENGTH ||
        (ps->iFrameshift > 0 && N % ps->iFrameshift != 0))
    {
        const int iNew = fallbackFftLength(ps->iFrameshift);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "%s: iFftOrder = %d is not a usable FFT length (even, a multiple of the frame shift %d, "
                             "%d .. %d), using %d.",
                             pcFile, N, static_cast<int>(ps->iFrameshift),
                             ps->iFrameshift > 4 ? static_cast<int>(ps->iFrameshift) : 4,
                             static_cast<int>(TOVIX_CTC_MAX_FFT_LENGTH), iNew);
        ps->iFftOrder = iNew;
    }
    // Corrected before the family's own check runs, so that pfCheckMore can work with a
    // sub-channel count and an FFT length that are already final.
    if (ps->iNumSubChannelsPerChannel < 1 || ps->iNumSubChannelsPerChannel > TOVIX_CTC_MAX_SUB_CHANNELS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "%s: iNumSubChannelsPerChannel = %d is out of range (1..%d), using 2.", pcFile,
                             static_cast<int>(ps->iNumSubChannelsPerChannel),
                             static_cast<int>(TOVIX_CTC_MAX_SUB_CHANNELS));
        ps->iNumSubChannelsPerChannel = 2;
    }
    if (psOrder->pfCheckMore != nullptr)
        psOrder->pfCheckMore(ps);
    // The chunk count comes after pfCheckMore, which therefore sees it as read from the file. It
    // must be in range before the arrays are allocated, since it is the length of ppsChunk and the
    // bound of the loops that fill and free it.
    if (ps->iNumOfChunk < 0 || ps->iNumOfChunk > TOVIX_CTC_MAX_CHUNKS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "%s: iNumOfChunk = %d is out of range (0..%d), using 0 (no chunk table).", pcFile,
                             static_cast<int>(ps->iNumOfChunk), static_cast<int>(TOVIX_CTC_MAX_CHUNKS));
        ps->iNumOfChunk = 0;
    }
}

// Fills ppsChunk in index order and stops at the first record that cannot be read. Records already
// read stay in the array, where TovixAlgCoreCtcStageFree finds them.
template <typename T>
bool readChunks(T* ps, const tTovixAlgCoreConfig* psConfig)
{
    for (int i = 0; i < ps->iNumOfChunk; ++i)
    {
        // The records are read with the FFT length as checkSizes left it, so this must not run
        // before the checks; otherwise the chunk bins could belong to another transform length
        // than the bridge uses.
        ps->ppsChunk[i] =
            TovixAlgCoreCtcChunkRead(ps->psMemManagement, psConfig, i, ps->iFftOrder, ps->fSampleRate);
        if (ps->ppsChunk[i] == nullptr)
            return false;
    }
    return true;
}

// Creates one sub-module when it is enabled; false when it fails.  The
// equaliser, gain and delay start as identities.
template <typename T, typename B>
bool createStage(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps, tTovixAlgCoreCtcStage eStage,
                 const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int R = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    const int C = chainChannels(psOrder, ps);
    // A disabled stage counts as a success and leaves its pointer untouched. Where a case assigns
    // inside the condition, the new pointer is stored in the family struct first and then compared
    // with null, so even a failed attempt is recorded there.
    switch (eStage)
    {
    case TOVIX_CTC_STAGE_BRIDGE:
        return !(ps->*psOrder->pbBridgeEnabled) ||
               (ps->*psOrder->ppsBridge = psOrder->pfCreateBridge(ps, psConfig)) != nullptr;
    case TOVIX_CTC_STAGE_TRANSQUAL:
        return !ps->bTransqualEnabled ||
               (ps->psTransqual = TovixAlgCoreCtcTransqualInit(psMem, ps->psProfiler, R, fs, C)) != nullptr;
    case TOVIX_CTC_STAGE_MONOSTEREO:
        return !ps->bMonostereoEnabled ||
               (ps->psMonostereo = TovixAlgCoreCtcMonostereoInit(psMem, ps->psProfiler, R, fs, C)) != nullptr;
    case TOVIX_CTC_STAGE_EQUALIZER:
        // Without channels there is nothing to equalise (the equaliser
        // refuses to exist without them); its page is not built either.
        if (!ps->bEqualizerEnabled || C <= 0)
            return true;
        if ((ps->psEqualizer = TovixAlgCoreCommonEqualizerPeakInit(psMem, nullptr, "", "", R, C, fs)) == nullptr)
            return false;
        // The filter count is set channel by channel, and one refusal makes the whole stage count
        // as failed.
        for (int c = 0; c < C; ++c)
            if (TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps->psEqualizer, c, ps->iNumPeakFilters) != 0)
                return false;
        return true;
    case TOVIX_CTC_STAGE_DELAY:
        if (!ps->bDelayEnabled)
            return true;
        if ((ps->psDelay = TovixAlgCoreCommonDelayInit(psMem, R, fs, C, ps->iMaxDelayInSamples)) == nullptr)
            return false;
        TovixAlgCoreCommonDelaySetParameters(ps->psDelay, nullptr, 0.0f, "");
        return true;
    case TOVIX_CTC_STAGE_GAIN:
        if (!ps->bGainEnabled)
            return true;
        if ((ps->psGain = TovixAlgCoreCommonGainInit(psMem, R, C)) == nullptr)
            return false;
        TovixAlgCoreCommonGainSetParameters(ps->psGain, nullptr, 0.0f, "");
        return true;
    }
    // Every enumerator returns inside the switch, so this is reached only by a value that names no
    // stage, which is then treated as a failure.
    return false;
}

// After a failed sub-module: every enable byte says whether its stage
// exists, each one cleared is named.
template <typename T, typename B>
void clearAbsentStages(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps)
{
    // Goes through the same list that drove the creation, so a stage that the family does not list
    // keeps its enable byte as it was.
    for (int i = 0; i < psOrder->iNumStages; ++i)
    {
        // Each case only points at the byte, the module and the name, so that the one test after
        // the switch serves all stages.
        T_BOOL* pbEnabled = nullptr;
        const void* pvModule = nullptr;
        const char* pcName = "";
        switch (psOrder->peStages[i])
        {
        case TOVIX_CTC_STAGE_BRIDGE:
            pbEnabled = &(ps->*psOrder->pbBridgeEnabled);
            pvModule = ps->*psOrder->ppsBridge;
            pcName = psOrder->pcBridgeName;
            break;
        case TOVIX_CTC_STAGE_TRANSQUAL:
            pbEnabled = &ps->bTransqualEnabled;
            pvModule = ps->psTransqual;
            pcName = "transmission quality";
            break;
        case TOVIX_CTC_STAGE_MONOSTEREO:
            pbEnabled = &ps->bMonostereoEnabled;
            pvModule = ps->psMonostereo;
            pcName = "mono/stereo";
            break;
        case TOVIX_CTC_STAGE_EQUALIZER:
            pbEnabled = &ps->bEqualizerEnabled;
            pvModule = ps->psEqualizer;
            pcName = "equalizer";
            break;
        case TOVIX_CTC_STAGE_DELAY:
            pbEnabled = &ps->bDelayEnabled;
            pvModule = ps->psDelay;
            pcName = "delay";
            break;
        case TOVIX_CTC_STAGE_GAIN:
            pbEnabled = &ps->bGainEnabled;
            pvModule = ps->psGain;
            pcName = "gain";
            break;
        }
        // A stage switched off in the file has a zero byte and is not reported. If the equaliser
        // fails and the gain comes later in the list, the gain was never tried, so both are named
        // and cleared.
        if (pbEnabled != nullptr && *pbEnabled && pvModule == nullptr)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: the %s stage is left out.", psOrder->psType->pcLongName,
                                 pcName);
            *pbEnabled = 0;
        }
    }
}

// The first min(in, out) rows pass, the other outputs are silent rather than
// repeating an old frame.
void copyOrSilence(T_FLOAT** ppfIn, T_FLOAT** ppfOut, int iNumIn, int iNumOut, int R)
{
    // With 2 inputs and 4 outputs, rows 0 and 1 are copied and rows 2 and 3 are zeroed. With 4
    // inputs and 2 outputs, two rows are copied, the loop does not run and input rows 2 and 3 are
    // dropped.
    const int iCopy = iNumIn < iNumOut ? iNumIn : iNumOut;
    TovixPalCopy2DFloat(ppfIn, ppfOut, iCopy, R);
    for (int c = iCopy; c < iNumOut; ++c)
        TovixPalSet1DFloatToZero(ppfOut[c], R);
}

template <typename T, typename B>
void processBridge(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    B* psBridge = ps->*psOrder->ppsBridge;
    // The pointer is tested before bActive is loaded through it. Equal channel counts bypass the
    // bridge even when it is active, and the copy then passes every channel unchanged.
    if (psBridge != nullptr && TovixAlgCoreFieldLoad(&psBridge->bActive) && ps->iNumChannelsIn != ps->iNumChannelsOut)
        psOrder->pfProcessBridge(ps, ppfIn, ppfOut);
    else
        copyOrSilence(ppfIn, ppfOut, ps->iNumChannelsIn, ps->iNumChannelsOut, ps->iFrameshift);
}

}  // namespace

// The extern declaration in the header gives this object external linkage; a const object at
// namespace scope would otherwise be local to its source file in C++.
const tTovixAlgCoreParamTable kTovixAlgCoreCtcStagesTable = TOVIX_PARAM_TABLE("CTC settings", kStageBuilderSettings);

const tTovixAlgCoreParamTable* TovixAlgCoreCtcStagesGetTable()
{
    return &kTovixAlgCoreCtcStagesTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreCtcEqualizerSwitchTable()
{
    return &kStageBuilderEqualizerSwitchTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreCtcDelaySwitchTable()
{
    return &kStageBuilderDelaySwitchTable;
}

// Every path after the configuration has been loaded releases it again, and each failure after the
// module exists goes through TovixAlgCoreCtcStageFree, so the caller gets either a module it owns
// or null.
template <typename T, typename B>
T* TovixAlgCoreCtcStageBuild(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, tTovixAlgCoreMemManagement* psMemParent,
                             tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                             T_INT iNumChannelsIn, T_INT iNumChannelsOut)
{
    const tTovixAlgCoreModuleType* psType = psOrder->psType;
    TovixAlgCoreMessage(psOrder->pcInitMessage, TOVIX_MESSAGE_DEBUG);
    // Writing the rate test as a negated comparison also refuses NaN, for which every ordered
    // comparison is false. Channel counts of zero are accepted.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannelsIn < 0 || iNumChannelsOut < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: invalid frameshift, sample rate or channel count.",
                             psType->pcLongName);
        return nullptr;
    }
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    // The cast truncates: 48000 Hz gives 24000 samples, 11025 Hz gives 5512. The delay stage takes
    // this as its capacity when it is created, so it has to be set before the creation loop.
    ps->iMaxDelayInSamples = static_cast<T_INT>(fSampleRate * 0.5f);  // half a second
    ps->iNumPeakFilters = 5;
    // Defaults go in before any reading. The cast to the base matters because the entries of the
    // shared table are offsets into the base struct, while the family's own table addresses the
    // whole struct.
    TovixAlgCoreParamTableSetDefaults(&kTovixAlgCoreCtcStagesTable, static_cast<tStages*>(ps));
    TovixAlgCoreParamTableSetDefaults(psOrder->psTable, ps);

    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(psOrder->pcFile);
    TovixAlgCoreParamTableRead(&kTovixAlgCoreCtcStagesTable, static_cast<tStages*>(ps), "", psConfig, iFrameshift,
                               fSampleRate);
    TovixAlgCoreParamTableRead(psOrder->psTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Has to stand between reading and allocation: the arrays are shaped by these values, and a
    // later correction would no longer match their size.
    checkSizes(psOrder, ps);
    // With no file there are no records to read; a count of 0 makes readChunks an empty loop that
    // succeeds.
    if (psConfig == nullptr)
        ps->iNumOfChunk = 0;
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        TovixAlgCoreConfigFree(psConfig);
        TovixAlgCoreCtcStageFree(psOrder, ps);
        return nullptr;
    }
    bool bOk = readChunks(ps, psConfig);
    // The first failure ends the loop, so later stages in the list are not attempted. A chunk
    // record that cannot be read has the same effect before any stage is created.
    for (int i = 0; bOk && i < psOrder->iNumStages; ++i)
        bOk = createStage(psOrder, ps, psOrder->peStages[i], psConfig);
    // Needs both the finished stages and the still open configuration, hence its place between the
    // loop and the release.
    readStageSwitches(ps, psConfig);
    TovixAlgCoreConfigFree(psConfig);
    if (!bOk)
    {
        // Either the partly built module is thrown away as a whole, or it is kept and its enable
        // bytes are brought into line with the stages that exist. A failed chunk table takes the
        // same two ways.
        if (!psOrder->bKeepWithoutFailedStages)
        {
            TovixAlgCoreCtcStageFree(psOrder, ps);
            return nullptr;
        }
        clearAbsentStages(psOrder, ps);
    }
    return ps;
}

// Every step writes its complete target buffer, whether by a stage or by a copy, so the next step
// never sees rows of an earlier frame. The running order is fixed here; peStages governs only
// creation and clearing.
template <typename T, typename B>
void TovixAlgCoreCtcStageProcess(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps, T_FLOAT** ppfIn,
                                 T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iFrameshift;
    const int C = chainChannels(psOrder, ps);
    T_FLOAT** ppfChainOut = ppfOut;
    if (psOrder->bBridgeFirst)
    {
        processBridge(psOrder, ps, ppfIn, ps->ppfSpeechenhToTrans);
    }
    else
    {
        // The chain works on a copy, so the caller's input stays unchanged. Its end is redirected
        // to the family's own buffer, because the in-place stages need a place with chain channels
        // before the bridge writes the caller's outputs.
        TovixPalCopy2DFloat(ppfIn, ps->ppfSpeechenhToTrans, C, R);
        ppfChainOut = ps->*psOrder->pppfBridgeIn;
    }

    // A stage runs by its pointer and its own bActive, not by the enable byte in the family
    // struct. The switch is loaded anew on each call, so a change takes effect at the next frame.
    if (ps->psTransqual != nullptr && TovixAlgCoreFieldLoad(&ps->psTransqual->bActive))
        TovixAlgCoreCtcTransqualProcess(ps->psTransqual, ps->ppfSpeechenhToTrans, ps->ppfTransToMonostereo);
    else
        TovixPalCopy2DFloat(ps->ppfSpeechenhToTrans, ps->ppfTransToMonostereo, C, R);

    if (ps->psMonostereo != nullptr && TovixAlgCoreFieldLoad(&ps->psMonostereo->bActive))
        TovixAlgCoreCtcMonostereoProcess(ps->psMonostereo, ps->ppfTransToMonostereo, ppfChainOut);
    else
        TovixPalCopy2DFloat(ps->ppfTransToMonostereo, ppfChainOut, C, R);

    // From here on the stages work in place on ppfChainOut, which the mono/stereo step or its copy
    // has just filled.
    if (ps->psEqualizer != nullptr && TovixAlgCoreFieldLoad(&ps->psEqualizer->bActive))
        TovixAlgCoreCommonEqualizerPeakProcess(ps->psEqualizer, ppfChainOut);
    if (ps->psGain != nullptr && TovixAlgCoreFieldLoad(&ps->psGain->bActive))
        TovixAlgCoreCommonGainProcess(ps->psGain, ppfChainOut);
    if (ps->psDelay != nullptr && TovixAlgCoreFieldLoad(&ps->psDelay->bActive))
        TovixAlgCoreCommonDelayProcess(ps->psDelay, ppfChainOut);

    if (!psOrder->bBridgeFirst)
        processBridge(psOrder, ps, ppfChainOut, ppfOut);
}

// Existing stages are reset whether or not they are active, so one switched on later does not
// start from old state. The first failure returns at once and leaves the remaining stages and the
// buffers as they were.
template <typename T, typename B>
int TovixAlgCoreCtcStageReset(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps)
{
    int iResult = 0;
    if (ps->psTransqual != nullptr && (iResult = TovixAlgCoreCtcTransqualReset(ps->psTransqual)) != 0)
        return iResult;
    if (ps->psMonostereo != nullptr && (iResult = TovixAlgCoreNoOp(ps->psMonostereo)) != 0)
        return iResult;
    if (ps->psEqualizer != nullptr && (iResult = TovixAlgCoreCommonEqualizerPeakReset(ps->psEqualizer)) != 0)
        return iResult;
    if (ps->psDelay != nullptr && (iResult = TovixAlgCoreCommonDelayReset(ps->psDelay)) != 0)
        return iResult;
    // The gain keeps no state.
    B* psBridge = ps->*psOrder->ppsBridge;
    if (psBridge != nullptr && (iResult = psOrder->pfResetBridge(psBridge)) != 0)
        return iResult;
    const int C = chainChannels(psOrder, ps);
    // The list holds member pointers, resolved against this instance; each buffer is cleared over
    // the chain's rows, not over the input or output count of the module.
    for (int i = 0; i < psOrder->iNumResetBuffers; ++i)
        TovixPalSet2DFloatToZero(ps->*psOrder->pppfResetBuffers[i], C, ps->iFrameshift);
    return 0;
}

template <typename T, typename B>
int TovixAlgCoreCtcStageFree(const tTovixAlgCoreCtcStageOrder<T, B>* psOrder, T* ps)
{
    if (ps == nullptr)
        return 0;
    // The array can be missing although the count is above zero, because the builder also comes
    // here when allocating the arrays has failed.
    if (ps->ppsChunk != nullptr)
        for (int i = 0; i < ps->iNumOfChunk; ++i)
            TovixAlgCoreCtcChunkFree(ps->psMemManagement, &ps->ppsChunk[i]);
    int iResult = 0;
    // A reference to the member itself, so that setting it to null below changes the struct and
    // not a local copy.
    B*& psBridge = ps->*psOrder->ppsBridge;
    // On failure the function returns with this pointer still set. Stages freed successfully have
    // theirs cleared, so a repeated call passes over them and tries the failed one again.
    if (psBridge != nullptr && (iResult = psOrder->pfFreeBridge(psBridge)) != 0)
        return iResult;
    psBridge = nullptr;
    if (ps->psTransqual != nullptr && (iResult = TovixAlgCoreCtcTransqualFree(ps->psTransqual)) != 0)
        return iResult;
    ps->psTransqual = nullptr;
    if (ps->psMonostereo != nullptr && (iResult = TovixAlgCoreCtcFreeBareModule(ps->psMonostereo)) != 0)
        return iResult;
    ps->psMonostereo = nullptr;
    if (ps->psEqualizer != nullptr && (iResult = TovixAlgCoreCommonEqualizerPeakFree(ps->psEqualizer)) != 0)
        return iResult;
    ps->psEqualizer = nullptr;
    if (ps->psDelay != nullptr && (iResult = TovixAlgCoreCommonDelayFree(ps->psDelay)) != 0)
        return iResult;
    ps->psDelay = nullptr;
    if (ps->psGain != nullptr && (iResult = TovixAlgCoreCommonGainFree(ps->psGain)) != 0)
        return iResult;
    ps->psGain = nullptr;
    // Last, because the stage pointers and the memory manager used above are reached through ps.
    return TovixAlgCoreModuleDestroy(psOrder->psType, ps);
}

// The two families.
#define TOVIX_CTC_STAGE_INSTANTIATE(T, B)                                                                             \
    template T* TovixAlgCoreCtcStageBuild(const tTovixAlgCoreCtcStageOrder<T, B>*, tTovixAlgCoreMemManagement*,       \
                                          tTovixAlgCoreProfiler*, T_INT, T_FLOAT, T_INT, T_INT);                      \
    template void TovixAlgCoreCtcStageProcess(const tTovixAlgCoreCtcStageOrder<T, B>*, T*, T_FLOAT**, T_FLOAT**);   \
    template int TovixAlgCoreCtcStageReset(const tTovixAlgCoreCtcStageOrder<T, B>*, T*);                             \
    template int TovixAlgCoreCtcStageFree(const tTovixAlgCoreCtcStageOrder<T, B>*, T*);
// The template bodies are visible only in this source file, so callers elsewhere link against
// these explicit instantiations. A further family needs its own line here, otherwise its entry
// points stay unresolved at link time.
TOVIX_CTC_STAGE_INSTANTIATE(tTovixAlgCoreCtcPre, tTovixAlgCoreCtcPreCombDelayCorrection)
TOVIX_CTC_STAGE_INSTANTIATE(tTovixAlgCoreCtcPost, tTovixAlgCoreCtcPostChannelSplitter)
