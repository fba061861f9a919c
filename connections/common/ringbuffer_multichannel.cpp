/*
 * Carries samples per channel, each with its own positions and count, so one channel can fall
 * behind without blocking writes to the others. A write checks its arguments, takes free slots,
 * copies, and lets publish move the position and hand the samples over. read then visits the
 * channels in turn, and where a block is missing it repeats the kept copy or gives zeros. Nearly
 * all per-channel state is in arrays allocated by init, and a failure there sets iAllocStatus,
 * which the transfers test before they touch the arrays.
 */
#include "connections/common/ringbuffer_multichannel.h"

#include <cstdio>
#include <cstring>

#include "connections/common/ring_count.h"
#include "connections/common/ringbuffer.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "connections/common/ring_plot.h"

namespace
{

// Names the struct for the member definitions below, so Ring::init and the others define the
// members declared in the header.
typedef TovixConnectionsCommonRingbufferMultichannel Ring;

// Guards every index into psCounts that comes from a caller. The null test also covers a ring
// after free, for which filledCount and freeCount then answer 0.
bool validChannel(const Ring* psRing, int iChannel)
{
    return iChannel >= 0 && iChannel < psRing->iNumChannels && psRing->psCounts != nullptr;
}

// Takes iCount free slots of the channel without waiting.
bool takeFreeSlots(Ring* psRing, int iCount, int iChannel)
{
    // All refusals happen before slots are taken, because nothing here gives taken slots back. A
    // successful call must therefore be followed by publish with the same count and channel.
    if (!validChannel(psRing, iChannel) || iCount < 0 || iCount > psRing->iSize || psRing->iAllocStatus != 0)
        return false;
    return psRing->psCounts[iChannel].takeFree(iCount, 0);
}

// Second half of a write, called once the samples are copied. The position is stored before the
// count is raised, so the reader's wake-up finds both in step. In a ring of 128, 100 + 40 samples
// leads to position 12.
void publish(Ring* psRing, int iCount, int iChannel)
{
    const int iPos = psRing->piOffsetWrite[iChannel];
    TovixAlgCoreFieldStore(&psRing->piOffsetWrite[iChannel], (iPos + iCount) % psRing->iSize);
    psRing->psCounts[iChannel].publish(iCount);
    Ring::updateFillLevel(psRing, iChannel);
}

// Leaves an unusable ring alone, since its arrays may be null.
void zeroSamples(Ring* psRing)
{
    if (psRing->iAllocStatus != 0)
        return;
    for (int c = 0; c < psRing->iNumChannels; c++)
    {
        if (psRing->iSampleType == TOVIX_RING_FLOAT)
            std::memset(psRing->ppfBuffer[c], 0, sizeof(T_FLOAT) * static_cast<size_t>(psRing->iSize));
        else if (psRing->iSampleType == TOVIX_RING_COMPLEX)
            std::memset(psRing->ppcBuffer[c], 0, sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(psRing->iSize));
        // The kept block is cleared as well; otherwise concealment after a reset would repeat
        // sound from before it.
        if (psRing->ppfLastBlock != nullptr && psRing->iReadBlock > 0)
            std::memset(psRing->ppfLastBlock[c], 0, sizeof(T_FLOAT) * static_cast<size_t>(psRing->iReadBlock));
    }
}

}  // namespace

Ring* Ring::init(Ring* psRing, const char* pcName, const char* pcDescription, int iFrameShift, float fSampleRate,
                 tTovixAlgCoreMemManagement* psParentMem, TovixRingPlot* psPlot, int iNumChannels,
                 int iSize, int iWriteBlock, int iSampleType, bool bErrConceal, int iMaxFrameReps, int iReadBlock)
{
    if (psRing == nullptr)
        return nullptr;
    // Sets every pointer to null, which free relies on to tell what was allocated, and
    // iAllocStatus to 0, which stands for types without a sample array. It would also wipe a ring
    // already in use, so free has to come before a second init.
    std::memset(static_cast<void*>(psRing), 0, sizeof(*psRing));
    psRing->fSmoothFactor = 0.001f;
    psRing->iNumChannels = iNumChannels < 0 ? 0 : iNumChannels;
    psRing->iReadBlock = iReadBlock;
    psRing->iWriteBlock = iWriteBlock;
    psRing->bErrConceal = bErrConceal ? 1 : 0;
    psRing->iMaxFrameReps = iMaxFrameReps;
    psRing->iSampleType = iSampleType;
    psRing->iSize = iSize <= 0 ? TOVIX_RING_DEFAULT_SIZE : iSize;
    psRing->fSampleRate = fSampleRate;
    psRing->iFrameShift = iFrameShift;
    std::snprintf(psRing->pcDescription, sizeof(psRing->pcDescription), "%s", pcDescription ? pcDescription : "");
    psRing->psMem = TovixAlgCoreMemmanInit(psParentMem, pcName ? pcName : "", psRing->pcDescription);

    tTovixAlgCoreMemManagement* psMem = psRing->psMem;
    const int iCh = psRing->iNumChannels;
    // Collects failures of the small arrays apart from iAllocStatus, because the sample allocation
    // below assigns that field and would overwrite an earlier failure.
    int iFail = 0;
    iFail |= TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRing->piOffsetWrite), iCh, sizeof(int),
                                       "piOffsetWrite", psMem);
    iFail |= TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRing->piOffsetRead), iCh, sizeof(int),
                                       "piOffsetRead", psMem);
    // Any other type allocates no samples and keeps status 0; writeFloat, writeComplex and read
    // refuse such a ring by its type.
    if (iSampleType == TOVIX_RING_FLOAT)
        psRing->iAllocStatus = TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&psRing->ppfBuffer), iCh,
                                                         psRing->iSize, sizeof(T_FLOAT), "ppfBuffer", psMem);
    else if (iSampleType == TOVIX_RING_COMPLEX)
        psRing->iAllocStatus = TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&psRing->ppcBuffer), iCh,
                                                         psRing->iSize, sizeof(tTovixAlgCoreComplex), "ppcBuffer",
                                                         psMem);
    // One count per channel, each started with the ring size after a requested 0 has become 128.
    // With no channels this is an empty array, not null.
    psRing->psCounts = new TovixRingCount[static_cast<size_t>(iCh)];
    for (int c = 0; c < iCh; c++)
        psRing->psCounts[c].reset(psRing->iSize);
    iFail |= TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRing->pfBufferFilledPercent), iCh,
                                       sizeof(T_FLOAT), "pfBufferFilledPercent", psMem);
    iFail |= TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRing->pfBufferFilledPercentSmoothed), iCh,
                                       sizeof(T_FLOAT), "pfBufferFilledPercentSmoothed", psMem);
    iFail |= TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRing->pfBufferFilledPercentPrev), iCh,
                                       sizeof(T_FLOAT), "pfBufferFilledPercentPrev", psMem);
    iFail |= TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRing->pfBufferReadOffsetPercent), iCh,
                                       sizeof(T_FLOAT), "pfBufferReadOffsetPercent", psMem);
    iFail |= TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRing->pfBufferWriteOffsetPercent), iCh,
                                       sizeof(T_FLOAT), "pfBufferWriteOffsetPercent", psMem);
    // Only read uses the kept block, and it serves float rings only, so other types and a read
    // block of 0 or below leave the pointer null.
    if (iSampleType == TOVIX_RING_FLOAT && iReadBlock > 0)
        iFail |= TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&psRing->ppfLastBlock), iCh, iReadBlock,
                                           sizeof(T_FLOAT), "ppfLastBlock", psMem);
    // Without its positions or statistics the ring is as unusable
    // as without samples.
    if (iFail != 0)
        psRing->iAllocStatus = 1;
    // updateFillLevel uses all seven of these arrays without checking them, so one failed
    // allocation rules out the first update for every channel.
    if (psRing->pfBufferFilledPercent != nullptr && psRing->pfBufferFilledPercentSmoothed != nullptr &&
        psRing->pfBufferFilledPercentPrev != nullptr && psRing->pfBufferReadOffsetPercent != nullptr &&
        psRing->pfBufferWriteOffsetPercent != nullptr && psRing->piOffsetRead != nullptr &&
        psRing->piOffsetWrite != nullptr)
        for (int c = 0; c < iCh; c++)
            updateFillLevel(psRing, c);
    TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRing->piNumFrameReps), iCh, sizeof(int), "piNumFrameReps",
                              psMem);
    // read counts misses in this array without a null test, so the ring is unusable without it.
    if (psRing->piNumFrameReps == nullptr)
        psRing->iAllocStatus = 1;
    // Unlike a statistic held in the struct itself, these are arrays that may be missing after a
    // failed allocation, so nothing is registered then.
    if (psRing->iAllocStatus == 0)
        registerPlotSignals(psRing, psPlot, psRing->pcDescription, fSampleRate, iFrameShift);
    return psRing;
}

bool Ring::writeFloat(Ring* psRing, const T_FLOAT* pfSource, int iCount, int iChannel)
{
    // The type is tested first: on a mismatch no slots may be taken, as they would never be
    // published. The same order holds in writeComplex.
    if (psRing->iSampleType != TOVIX_RING_FLOAT || !takeFreeSlots(psRing, iCount, iChannel))
        return false;
    // Reading the write position directly is fine here, as only the channel's writer changes it
    // while the ring runs.
    TovixPalCopy1DFloatToRingbuffer(pfSource, psRing->ppfBuffer[iChannel], psRing->piOffsetWrite[iChannel], iCount,
                                    psRing->iSize);
    publish(psRing, iCount, iChannel);
    return true;
}

bool Ring::writeComplex(Ring* psRing, const tTovixAlgCoreComplex* pcSource, int iCount, int iChannel)
{
    if (psRing->iSampleType != TOVIX_RING_COMPLEX || !takeFreeSlots(psRing, iCount, iChannel))
        return false;
    TovixPalCopy1DComplexToRingbuffer(pcSource, psRing->ppcBuffer[iChannel], psRing->piOffsetWrite[iChannel],
                                      iCount, psRing->iSize);
    publish(psRing, iCount, iChannel);
    return true;
}

bool Ring::read(Ring* psRing, T_FLOAT* const* ppfDestination, int iTimeoutMs)
{
    const int iCount = psRing->iReadBlock;
    // A negative read block becomes 0 bytes instead of wrapping to a huge size, so the clearing
    // below does nothing in that case.
    const size_t uBytes = sizeof(T_FLOAT) * static_cast<size_t>(iCount > 0 ? iCount : 0);
    const bool bUsable = psRing->iAllocStatus == 0 && psRing->iSampleType == TOVIX_RING_FLOAT && iCount >= 0 &&
                         iCount <= psRing->iSize;
    if (!bUsable)
    {
        for (int c = 0; c < psRing->iNumChannels; c++)
            std::memset(ppfDestination[c], 0, uBytes);
        return false;
    }
    // Both settings are loaded once, so a change made during the call does not treat some channels
    // differently from others.
    const bool bConceal = TovixAlgCoreFieldLoad(&psRing->bErrConceal) != 0;
    const int iMaxReps = TovixAlgCoreFieldLoad(&psRing->iMaxFrameReps);
    bool bResult = true;
    // The waits add up: with 4 channels and a time-out of 10 ms a call can take about 40 ms. A
    // miss does not end the loop, and channels that have data move on even when the call returns
    // false.
    for (int c = 0; c < psRing->iNumChannels; c++)
    {
        if (psRing->psCounts[c].takeFilled(iCount, iTimeoutMs))
        {
            // A fresh block ends the run of misses, so the next gap may use the full number of
            // repetitions again.
            psRing->piNumFrameReps[c] = 0;
            const int iPos = psRing->piOffsetRead[c];
            TovixPalCopy1DFloatFromRingbuffer(psRing->ppfBuffer[c], ppfDestination[c], iPos, iCount, psRing->iSize);
            // Copied from the destination before the caller gets it back, so later changes the
            // caller makes to its row do not reach the kept block.
            if (psRing->ppfLastBlock != nullptr)
                std::memcpy(psRing->ppfLastBlock[c], ppfDestination[c], uBytes);
            // Runs before the read position moves, so the shown level still includes the block
            // just copied.
            updateFillLevel(psRing, c);
            TovixAlgCoreFieldStore(&psRing->piOffsetRead[c], (iPos + iCount) % psRing->iSize);
            // Comes last: from here the writer may fill these slots again.
            psRing->psCounts[c].releaseSlots(iCount);
            continue;
        }
        // Counts misses in a row, even with concealment off. With a maximum of 2, misses one and
        // two (iReps 0 and 1) repeat the kept block and the third (iReps 2) gives zeros. If
        // concealment is switched on late in a long gap, the limit may already be used up.
        const int iReps = psRing->piNumFrameReps[c];
        psRing->piNumFrameReps[c] = iReps + 1;
        if (bConceal && iReps < iMaxReps && psRing->ppfLastBlock != nullptr)
            std::memcpy(ppfDestination[c], psRing->ppfLastBlock[c], uBytes);
        else
            std::memset(ppfDestination[c], 0, uBytes);
        bResult = false;
    }
    return bResult;
}

void Ring::reset(Ring* psRing)
{
    // The positions go back to 0 together with the counts below, which must agree with them. The
    // concealment settings are kept.
    const int iCh = psRing->iNumChannels;
    if (psRing->piOffsetWrite != nullptr)
        std::memset(psRing->piOffsetWrite, 0, sizeof(int) * static_cast<size_t>(iCh));
    if (psRing->piOffsetRead != nullptr)
        std::memset(psRing->piOffsetRead, 0, sizeof(int) * static_cast<size_t>(iCh));
    zeroSamples(psRing);
    if (psRing->psCounts == nullptr)
        return;
    for (int c = 0; c < iCh; c++)
    {
        psRing->psCounts[c].reset(psRing->iSize);
        if (psRing->pfBufferFilledPercent != nullptr && psRing->piOffsetRead != nullptr)
            updateFillLevel(psRing, c);
    }
}

// Frees whatever init managed to allocate, so it also suits a ring whose init failed partway.
// Channel count, ring size and read block are passed as allocation sizes and must therefore still
// have their values from init.
void Ring::free(Ring* psRing)
{
    const int iCh = psRing->iNumChannels;
    tTovixAlgCoreMemManagement* psMem = psRing->psMem;
    if (psRing->ppfBuffer != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&psRing->ppfBuffer), iCh, psRing->iSize, sizeof(T_FLOAT),
                                 psMem);
    if (psRing->ppcBuffer != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&psRing->ppcBuffer), iCh, psRing->iSize,
                                 sizeof(tTovixAlgCoreComplex), psMem);
    if (psRing->ppfLastBlock != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&psRing->ppfLastBlock), iCh, psRing->iReadBlock,
                                 sizeof(T_FLOAT), psMem);
    // Holds the addresses of the fields, not their values, because the free call takes a pointer
    // to the pointer.
    int** ppiInts[] = {&psRing->piOffsetWrite, &psRing->piOffsetRead, &psRing->piNumFrameReps};
    for (int** ppi : ppiInts)
        if (*ppi != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(ppi), iCh, sizeof(int), psMem);
    T_FLOAT** ppfStats[] = {&psRing->pfBufferFilledPercent, &psRing->pfBufferFilledPercentSmoothed,
                            &psRing->pfBufferFilledPercentPrev, &psRing->pfBufferReadOffsetPercent,
                            &psRing->pfBufferWriteOffsetPercent};
    for (T_FLOAT** ppf : ppfStats)
        if (*ppf != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(ppf), iCh, sizeof(T_FLOAT), psMem);
    delete[] psRing->psCounts;
    psRing->psCounts = nullptr;
    // The context goes last, since the calls above still free arrays through it.
    if (psMem != nullptr)
        TovixAlgCoreMemmanDeinit(psMem);
    psRing->psMem = nullptr;
    // Makes later writes and reads refuse the ring before they reach the freed arrays.
    psRing->iAllocStatus = 1;
}

bool Ring::isErrConcealActive(const Ring* psRing)
{
    return TovixAlgCoreFieldLoad(&psRing->bErrConceal) != 0;
}

void Ring::setErrConcealActive(Ring* psRing, bool bActive)
{
    // May run while the reader is working; the new value counts from the next read call that loads
    // it.
    TovixAlgCoreFieldStore(&psRing->bErrConceal, bActive ? 1 : 0);
}

int Ring::getMaxFrameReps(const Ring* psRing)
{
    return TovixAlgCoreFieldLoad(&psRing->iMaxFrameReps);
}

// Takes the value as it is. With 0 or a negative number no block is repeated, since the miss
// counter starts at 0.
void Ring::setMaxFrameReps(Ring* psRing, int iMax)
{
    TovixAlgCoreFieldStore(&psRing->iMaxFrameReps, iMax);
}

void Ring::updateFillLevel(Ring* psRing, int iChannel)
{
    const int iN = psRing->iSize;
    const int iW = TovixAlgCoreFieldLoad(&psRing->piOffsetWrite[iChannel]);
    const int iR = TovixAlgCoreFieldLoad(&psRing->piOffsetRead[iChannel]);
    // Slots from read to write position, across the wrap. With iN 128, write position 12 and read
    // position 108 it is (12 - 108 + 128) % 128 = 32, or 25 percent.
    const float fFilled = static_cast<float>((iW - iR + iN) % iN) * 100.0f / static_cast<float>(iN);
    const float fAlpha = psRing->fSmoothFactor;
    // The previous level is kept per channel, so a busy channel does not pull the smoothed figure
    // of an idle one along.
    const float fSmoothed =
        (1.0f - fAlpha) * TovixAlgCoreFieldLoad(&psRing->pfBufferFilledPercentPrev[iChannel]) + fAlpha * fFilled;
    TovixAlgCoreFieldStore(&psRing->pfBufferFilledPercent[iChannel], fFilled);
    TovixAlgCoreFieldStore(&psRing->pfBufferFilledPercentSmoothed[iChannel], fSmoothed);
    TovixAlgCoreFieldStore(&psRing->pfBufferFilledPercentPrev[iChannel], fSmoothed);
    TovixAlgCoreFieldStore(&psRing->pfBufferReadOffsetPercent[iChannel],
                           static_cast<float>(iR) * 100.0f / static_cast<float>(iN));
    TovixAlgCoreFieldStore(&psRing->pfBufferWriteOffsetPercent[iChannel],
                           static_cast<float>(iW) * 100.0f / static_cast<float>(iN));
}

void Ring::registerPlotSignals(Ring* psRing, TovixRingPlot* psPlot, const char* pcDescription,
                               float fSampleRate, int iFrameShift)
{
    // Without channels there is nothing to show, and the plot then gets neither a statistic nor
    // finish.
    if (psPlot == nullptr || psRing->iNumChannels <= 0)
        return;
    struct Stat
    {
        T_FLOAT** ppf;  // the field serves as the one-row pointer table
        const char* pcName;
        const char* pcText;
    };
    const Stat asStats[] = {
        {&psRing->pfBufferFilledPercent, "pfBufferFilledPercent", "filled percent"},
        {&psRing->pfBufferFilledPercentSmoothed, "pfBufferFilledPercentSmoothed", "filled percent (smoothed)"},
        {&psRing->pfBufferReadOffsetPercent, "pfBufferReadOffsetPercent", "read offset percent"},
        {&psRing->pfBufferWriteOffsetPercent, "pfBufferWriteOffsetPercent", "write offset percent"},
    };
    for (const Stat& s : asStats)
    {
        char pcText[TOVIX_TEXT_SIZE];
        std::snprintf(pcText, sizeof(pcText), "%s %s", pcDescription ? pcDescription : "", s.pcText);
        // Each statistic is described as one subband by iNumChannels channels, so all channels
        // share one signal. The registered address is that of the struct's field, so the ring
        // struct must stay in place while the signal is in use.
        TovixAlgCoreSalAddSignal(s.ppf, psRing->psMem, s.pcName, pcText, fSampleRate, iFrameShift,
                                 TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_SUBBAND,
                                 {{TOVIX_SAL_AXIS_SUBBAND, 1}, {TOVIX_SAL_AXIS_CHANNEL, psRing->iNumChannels}});
        psPlot->addStatistic(psRing->psMem, s.ppf);
    }
    psPlot->finish();
}

int Ring::filledCount(const Ring* psRing, int iChannel)
{
    // A bad channel gives 0 here and in freeCount, so a 0 does not by itself mean that the channel
    // exists and is empty or full.
    return validChannel(psRing, iChannel) ? psRing->psCounts[iChannel].filled() : 0;
}

int Ring::freeCount(const Ring* psRing, int iChannel)
{
    return validChannel(psRing, iChannel) ? psRing->psCounts[iChannel].free() : 0;
}
