/*
 * Convolves every channel with its own stored response in the frequency domain, one frame per
 * call. On the builder side create or SetFilter turns the taps of the store into a channel set of
 * partition spectra, which reaches the processing side through psSwap[c]. Process first takes over
 * new sets, then serves a pending reset, and then lets ProcessSets compute the frame from the sets
 * in ppsCurrent. The partition helpers and the block count are free functions because the matrix
 * engine builds its partitions with them too.
 */
#include "core/common/conv_ols.h"

#include <cstring>

#include "core/common/conv_rows.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonConvOls tOls;
typedef tTovixAlgCoreCommonConvOlsChannel tChannel;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tOls, bActive, "Active").byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Overlap-save settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are read from the fields of ps, so the dimensions have to be set before these arrays
// are allocated. create accepts zero channels, and the at-least-one counts keep the per-channel
// arrays non-empty in that case. One output spectrum and one output time buffer are enough because
// ProcessSets finishes a channel before it starts the next.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tOls, ppfInputBufferTime, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFftLength),
    TOVIX_MODULE_ARRAY(tOls, pcOutputBufferFreq, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tOls, pfOutputBufferTime, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tOls, pfFftInBuffer, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tOls, psSwap, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tOls, ppsCurrent, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tOls, "Ols", "Overlap-save", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const tTovixAlgCoreModuleArray kChannelArrays[] = {
    TOVIX_MODULE_ARRAY(tChannel, ppcFilter, ps->iNumBlocks, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tChannel, ppcInputBufferFreq, ps->iNumBlocks, ps->iNumBins),
};
const tTovixAlgCoreRecordType kChannelType = TOVIX_RECORD_TYPE(tChannel, "psSet", kChannelArrays);

void freeChannelSet(tOls* ps, tChannel* psSet)
{
    TovixAlgCoreCommonConvOlsFreeChannel(ps, psSet);
}

// Common body of Init and InitHead, which differ only in bBuildSets. The first callback stores the
// parameters the array sizes and builds depend on; the second builds and installs the set of one
// channel and returns non-zero only when that build failed.
tOls* create(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
             const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreCommonConvParams* psParams, const char* pcPrefix,
             T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, bool bBuildSets)
{
    if (psParams == nullptr || iFrameshift < 1 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Overlap-save: invalid store, frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    return TovixAlgCoreCommonConvOlsCreate<tOls>(
        &kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig, pcPrefix, iFrameshift, fSampleRate,
        iNumChannels, bBuildSets, TovixAlgCoreCommonConvOlsFree,
        [&](tOls* ps) {
            ps->psParams = psParams;
            ps->iNumChannels = iNumChannels;
        },
        [](tOls* ps, int c) {
            // A channel without a response file has no set (silence).
            if (ps->psParams->ppcImpulseResponseFileName[c][0] == '\0')
                return 0;
            // Only this first build looks at the file name; SetFilter builds from the stored taps
            // whatever the name is.
            tChannel* psSet = TovixAlgCoreCommonConvOlsBuildChannel(ps, c, ps->psParams->iMaxFilterLength);
            if (psSet == nullptr)
                return 1;
            TovixAlgCoreFrameSwapInstall(&ps->psSwap[c], psSet);
            return 0;
        });
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvOlsGetType()
{
    return &kType;
}

T_INT TovixAlgCoreCommonConvFftLength(T_INT iFrameshift)
{
    T_INT F = 1;
    // N = 48 needs at least 95 and gets 128; N = 64 needs 127 and also gets 128. With F >= 2N - 1
    // the circular wrap of an N-tap partition stays within the first N - 1 output samples, so the
    // last N samples hold the linear convolution.
    while (F < 2 * iFrameshift - 1)
        F *= 2;
    // A frame of one sample still transforms two (bins 0 and 1).
    return F < 2 ? 2 : F;
}

T_INT TovixAlgCoreCommonConvNumBlocks(T_INT iTaps, T_INT iFrameshift)
{
    // With N = 64, 64 taps give 63 / 64 + 1 = 1 partition and 65 taps give 64 / 64 + 1 = 2.
    return (iTaps - 1) / iFrameshift + 1;
}

void TovixAlgCoreCommonConvPartitionSpectrum(tTovixAlgCorePalFft* psFft, T_FLOAT* pfWork, T_INT iFftLength,
                                             const T_FLOAT* pfTaps, T_INT iCount, tTovixAlgCoreComplex* pcOut)
{
    // The buffer is reused for every partition, so all F samples are cleared first; a short last
    // block would otherwise have old taps behind its own.
    TovixPalSet1DFloatToZero(pfWork, iFftLength);
    if (iCount > 0 && pfTaps != nullptr)
        TovixPalCopy1DFloat(pfTaps, pfWork, iCount);
    TovixAlgCorePalFftForwardReal(psFft, pfWork, pcOut);
}

void TovixAlgCoreCommonConvPartitionSpectra(tTovixAlgCorePalFft* psFft, T_FLOAT* pfWork, T_INT iFftLength,
                                            const T_FLOAT* pfTaps, T_INT iTaps, T_INT iFrameshift, T_INT iNumBlocks,
                                            tTovixAlgCoreComplex* const* ppcOut)
{
    const int N = iFrameshift;
    for (int k = 0; k < iNumBlocks; ++k)
    {
        const int iFirst = k * N;
        // 100 taps in blocks of 64 give counts of 64 and 36. A third block would get -28, which
        // the call below turns into a null pointer and a count of 0, so no address past the
        // response is formed.
        const int iCount = iTaps - iFirst < N ? iTaps - iFirst : N;
        TovixAlgCoreCommonConvPartitionSpectrum(psFft, pfWork, iFftLength, iCount > 0 ? pfTaps + iFirst : nullptr,
                                                iCount > 0 ? iCount : 0, ppcOut[k]);
    }
}

tTovixAlgCoreCommonConvOls* TovixAlgCoreCommonConvOlsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig,
                                                          tTovixAlgCoreCommonConvParams* psParams,
                                                          const char* pcPrefix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannels)
{
    return create(psMemParent, psProfilerParent, psConfig, psParams, pcPrefix, iFrameshift, fSampleRate,
                  iNumChannels, true);
}

tTovixAlgCoreCommonConvOls* TovixAlgCoreCommonConvOlsInitHead(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              tTovixAlgCoreCommonConvParams* psParams,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumChannels)
{
    return create(psMemParent, psProfilerParent, psConfig, psParams, pcPrefix, iFrameshift, fSampleRate,
                  iNumChannels, false);
}

tTovixAlgCoreCommonConvOlsChannel* TovixAlgCoreCommonConvOlsBuildChannel(tTovixAlgCoreCommonConvOls* psOls,
                                                                         T_INT iChannel, T_INT iCap)
{
    const tTovixAlgCoreCommonConvParams* psParams = psOls->psParams;
    if (iChannel < 0 || iChannel >= psOls->iNumChannels)
        return nullptr;
    const int N = psOls->iFrameshift;
    const int B = psOls->iNumBins;
    int iTaps = psParams->piImpulseResponseLengths[iChannel];
    // The cap acts before the partitions are counted: 1000 stored taps with a cap of 512 and N =
    // 64 give 511 / 64 + 1 = 8 partitions. A negative cap counts as 0.
    if (iTaps > iCap)
        iTaps = iCap < 0 ? 0 : iCap;
    const T_FLOAT* pfTaps = psParams->ppfImpulseResponses[iChannel];
    if (pfTaps == nullptr)
        iTaps = 0;
    const int P = TovixAlgCoreCommonConvNumBlocks(iTaps, N);
    tTovixAlgCoreMemManagement* psMem = psOls->psMemManagement;
    // The callback fills in the dimensions that kChannelArrays uses as row and column counts.
    // ProcessSets advances the offset before it writes, so with four partitions the first frame
    // lands in slot 1, not 0.
    tChannel* psSet = TovixAlgCoreRecordCreate<tChannel>(&kChannelType, psMem, [&](tChannel* p) {
        p->iNumBlocks = P;
        p->iInputBufferOffset = 0;
        p->iNumBins = B;
    });
    if (psSet == nullptr)
        return nullptr;
    TovixAlgCoreCommonConvPartitionSpectra(psOls->psFftBuilder, psOls->pfFftInBuffer, psOls->iFftLength, pfTaps,
                                           iTaps, N, P, psSet->ppcFilter);
    return psSet;
}

void TovixAlgCoreCommonConvOlsFreeChannel(tTovixAlgCoreCommonConvOls* psOls, tTovixAlgCoreCommonConvOlsChannel* psSet)
{
    // The address is that of the parameter, so the caller's own pointer does not change and must
    // not be used afterwards.
    TovixAlgCoreRecordFree(&kChannelType, &psSet, psOls->psMemManagement);
}

int TovixAlgCoreCommonConvOlsSetFilter(tTovixAlgCoreCommonConvOls* psOls, T_INT iChannel)
{
    if (psOls == nullptr || iChannel < 0 || iChannel >= psOls->iNumChannels)
        return -1;
    // The new length and taps must be in the store before this call, because the build step reads
    // both from there.
    return TovixAlgCoreCommonConvRebuildRow(&psOls->psSwap[iChannel], psOls, freeChannelSet, [psOls, iChannel] {
        return TovixAlgCoreCommonConvOlsBuildChannel(psOls, iChannel, psOls->psParams->iMaxFilterLength);
    });
}

void TovixAlgCoreCommonConvOlsClear(tTovixAlgCoreCommonConvOls* psOls,
                                    tTovixAlgCoreCommonConvOlsChannel* const* ppsSets)
{
    const int F = psOls->iFftLength;
    const int B = psOls->iNumBins;
    // Samples and spectra are cleared together, since either alone would still carry old input
    // into later frames. The ring offset can stay: its position has no meaning once all slots are
    // zero.
    for (int c = 0; c < psOls->iNumChannels; ++c)
    {
        TovixPalSet1DFloatToZero(psOls->ppfInputBufferTime[c], F);
        tChannel* psSet = ppsSets != nullptr ? ppsSets[c] : nullptr;
        if (psSet == nullptr)
            continue;
        for (int k = 0; k < psSet->iNumBlocks; ++k)
            TovixPalSet1DComplexToZero(psSet->ppcInputBufferFreq[k], B);
    }
}

void TovixAlgCoreCommonConvOlsProcessSets(tTovixAlgCoreCommonConvOls* psOls,
                                          tTovixAlgCoreCommonConvOlsChannel* const* ppsSets, T_FLOAT** ppfInput,
                                          T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfilerScope sProfile(psOls->psProfiler);
    const int N = psOls->iFrameshift;
    const int F = psOls->iFftLength;
    const int B = psOls->iNumBins;
    const tTovixAlgCoreCommonConvParams* psParams = psOls->psParams;
    // Each channel reads its input before it writes its output, so ppfOutput[c] may be
    // ppfInput[c]. It must not be the input row of a later channel, which would be overwritten
    // before it is read.
    for (int c = 0; c < psOls->iNumChannels; ++c)
    {
        T_FLOAT* pfTime = psOls->ppfInputBufferTime[c];
        // With F = 128 and N = 48 the last 80 samples move to the front and the new frame goes to
        // 80..127. Source and destination overlap there, hence a move and not a copy.
        TovixPalMove1DFloat(pfTime + N, pfTime, F - N);
        TovixPalCopy1DFloat(ppfInput[c], pfTime + F - N, N);
        // Scaling the buffered copy leaves the caller's samples alone. Samples keep the gain of
        // the frame they arrived in, so a gain change does not reach spectra already in the
        // history.
        TovixPalMult1DFloatWithScalar(pfTime + F - N, TovixAlgCoreFieldLoad(&psParams->pfGainFactor[c]), N);
        tChannel* psSet = ppsSets[c];
        if (psSet == nullptr)
        {
            TovixPalSet1DFloatToZero(ppfOutput[c], N);
            continue;
        }
        const int P = psSet->iNumBlocks;
        // The oldest spectrum is overwritten: with P = 3 a new set fills slots 1, 2, 0, 1 and so
        // on.
        int iNewest = psSet->iInputBufferOffset + 1;
        if (iNewest >= P)
            iNewest = 0;
        psSet->iInputBufferOffset = iNewest;
        TovixAlgCorePalFftForwardReal(psOls->psFft, pfTime, psSet->ppcInputBufferFreq[iNewest]);
        tTovixAlgCoreComplex* pcOut = psOls->pcOutputBufferFreq;
        TovixPalSet1DComplexToZero(pcOut, B);
        int iSlot = iNewest;
        for (int k = 0; k < P; ++k)
        {
            // Partition k starts at tap k * N and therefore needs the spectrum that is k frames
            // old. With P = 3 and iNewest = 0 the slots read are 0, 2, 1.
            TovixPalMultAcc1DComplexWith1DComplex(psSet->ppcInputBufferFreq[iSlot], psSet->ppcFilter[k], pcOut, B);
            iSlot = iSlot == 0 ? P - 1 : iSlot - 1;
        }
        TovixAlgCorePalFftInverseReal(psOls->psFft, pcOut, psOls->pfOutputBufferTime);
        // For F = 128 and N = 48 this takes samples 80..127, while the wrap touches only 0..46.
        TovixPalCopy1DFloat(psOls->pfOutputBufferTime + F - N, ppfOutput[c], N);
    }
}

void TovixAlgCoreCommonConvOlsProcess(tTovixAlgCoreCommonConvOls* psOls, T_FLOAT** ppfInput, T_FLOAT** ppfOutput)
{
    // A new response starts from silence on its channel.
    TovixAlgCoreCommonConvTakeOverRows(psOls->psSwap, psOls->ppsCurrent, psOls->iNumChannels, [psOls](int c) {
        // The new set has an empty history, but this buffer still holds F - N earlier samples that
        // would enter its first spectrum.
        TovixPalSet1DFloatToZero(psOls->ppfInputBufferTime[c], psOls->iFftLength);
    });
    // The takeover comes first so that the clear works on the sets this frame uses. The exchange
    // reads and withdraws the request in one step, so a reset requested after it stays pending for
    // the next frame.
    if (psOls->bResetPending.exchange(0, std::memory_order_acq_rel) != 0)
        TovixAlgCoreCommonConvOlsClear(psOls, psOls->ppsCurrent);
    TovixAlgCoreCommonConvOlsProcessSets(psOls, psOls->ppsCurrent, ppfInput, ppfOutput);
}

int TovixAlgCoreCommonConvOlsReset(tTovixAlgCoreCommonConvOls* psOls)
{
    return TovixAlgCoreCommonConvOlsRequestReset(psOls);
}

int TovixAlgCoreCommonConvOlsFree(tTovixAlgCoreCommonConvOls* psOls)
{
    // The argument is evaluated before the helper can test the pointer, so a null engine has to
    // yield 0 here.
    return TovixAlgCoreCommonConvOlsTearDown(psOls, &kType, psOls != nullptr ? psOls->iNumChannels : 0,
                                             freeChannelSet);
}
