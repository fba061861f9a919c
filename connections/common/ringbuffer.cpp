/*
 * Moves sample blocks through a ring in four steps per side: take slots from psCount, copy at the
 * side's own position, store the new position, hand the slots over. write publishes filled slots
 * that read or readComplex can then take, and those release them for the next write. A failed
 * write changes nothing, while a failed read still fills the caller's rows, with zeros or faint
 * noise. init must run first and free last; after each successful transfer updateFillLevel works
 * out the display figures from the two positions.
 */
#include "connections/common/ringbuffer.h"

#include "connections/common/ring_count.h"

#include <cstdio>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "connections/common/ring_plot.h"

namespace
{

// Selects which of the two sample arrays is in use. init, the transfers, reset and free all branch
// on it, so iSampleType must not change between init and free, or the wrong array would be cleared
// or freed.
bool isFloat(const TovixConnectionsCommonRingbuffer* psRing)
{
    return psRing->iSampleType == TOVIX_RING_FLOAT;
}

// Uniform noise of +-1e-10 in both parts from a generator of the reader's
// own, so that a missing block never touches the process-wide generator
// from an audio thread.
void fillTinyNoise(tTovixAlgCoreComplex* pcRow, int iCount, uint32_t* puState)
{
    // Maps the 32-bit state onto the noise range: state 0 gives -1e-10, state 2147483648 gives 0,
    // and the largest state gives about +1e-10. The unsigned state wraps on overflow, which is
    // well defined.
    const float fScale = 1e-10f / 2147483648.0f;
    for (int i = 0; i < iCount; i++)
    {
        *puState = *puState * 1664525u + 1013904223u;
        pcRow[i].re = (static_cast<float>(*puState) - 2147483648.0f) * fScale;
        *puState = *puState * 1664525u + 1013904223u;
        pcRow[i].im = (static_cast<float>(*puState) - 2147483648.0f) * fScale;
    }
}

}  // namespace

TovixConnectionsCommonRingbuffer* TovixConnectionsCommonRingbuffer::init(
    TovixConnectionsCommonRingbuffer* psRing, const char* pcName, const char* pcDescription, int iFrameShift,
    float fSampleRate, tTovixAlgCoreMemManagement* psParentMem, TovixRingPlot* psPlot, int iNumChannels,
    int iSize, int iWriteBlock, int iReadBlock, int iSampleType)
{
    if (psRing == nullptr)
        return nullptr;
    psRing->iAllocStatus = 0;
    psRing->iWritePos = 0;
    psRing->iReadPos = 0;
    // The smoothing state needs a value before updateFillLevel runs below, since that reads it as
    // the previous level.
    psRing->fSmoothState = 0.0f;
    psRing->fBufferFilledPercentSmoothed = 0.0f;
    psRing->fSmoothFactor = 0.001f;
    psRing->iNumChannels = iNumChannels < 0 ? 0 : iNumChannels;
    psRing->iWriteBlock = iWriteBlock;
    psRing->iReadBlock = iReadBlock;
    psRing->iSampleType = iSampleType;
    psRing->iSize = iSize <= 0 ? TOVIX_RING_DEFAULT_SIZE : iSize;
    // Only the array matching the sample type is allocated below; the other pointer stays null for
    // the life of the ring.
    psRing->ppfBuffer = nullptr;
    psRing->ppcBuffer = nullptr;
    psRing->fSampleRate = fSampleRate;
    psRing->iFrameShift = iFrameShift;
    std::snprintf(psRing->pcDescription, sizeof(psRing->pcDescription), "%s", pcDescription ? pcDescription : "");

    psRing->psMem = TovixAlgCoreMemmanInit(psParentMem, pcName ? pcName : "", psRing->pcDescription);
    if (isFloat(psRing))
        psRing->iAllocStatus = TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&psRing->ppfBuffer),
                                                         psRing->iNumChannels, psRing->iSize, sizeof(T_FLOAT),
                                                         "ppfBuffer", psRing->psMem);
    else
        psRing->iAllocStatus = TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&psRing->ppcBuffer),
                                                         psRing->iNumChannels, psRing->iSize,
                                                         sizeof(tTovixAlgCoreComplex), "ppcBuffer", psRing->psMem);
    // The count is created even when the sample array could not be allocated, because filledCount,
    // freeCount and reset use it without a null check. It gets psRing->iSize, not the parameter,
    // so that a requested 0 has already become 128.
    psRing->psCount = new TovixRingCount;
    psRing->psCount->reset(psRing->iSize);
    updateFillLevel(psRing);
    // Registered even after a failed allocation: the statistics are plain fields of the struct and
    // do not depend on the sample array.
    registerPlotSignals(psRing, psPlot, psRing->pcDescription, fSampleRate, iFrameShift);
    return psRing;
}

bool TovixConnectionsCommonRingbuffer::write(TovixConnectionsCommonRingbuffer* psRing,
                                             const T_FLOAT* const* ppfSource, int iTimeoutMs, int iCount)
{
    if (iCount == 0)
        iCount = psRing->iWriteBlock;
    // Tested after the default is filled in, so that a negative or oversized iWriteBlock is
    // refused too. A count above the ring size could never fit, however long the call waited.
    if (iCount < 0 || iCount > psRing->iSize || psRing->iAllocStatus != 0 || !isFloat(psRing))
        return false;
    // From here the slots belong to this call, so every check that can refuse the block has to
    // come before it.
    if (!psRing->psCount->takeFree(iCount, iTimeoutMs))
        return false;
    const int iPos = psRing->iWritePos;
    TovixPalCopy2DFloatToRingbuffer(ppfSource, psRing->ppfBuffer, psRing->iNumChannels, iPos, iCount,
                                    psRing->iSize);
    // The samples are in place before publish makes them available; published earlier, the reader
    // could take slots still being copied. The position wraps: at 96 in a ring of 128, a block of
    // 48 leads to (96 + 48) % 128 = 16.
    TovixAlgCoreFieldStore(&psRing->iWritePos, (iPos + iCount) % psRing->iSize);
    psRing->psCount->publish(iCount);
    updateFillLevel(psRing);
    return true;
}

bool TovixConnectionsCommonRingbuffer::read(TovixConnectionsCommonRingbuffer* psRing, T_FLOAT* const* ppfDestination,
                                            int iTimeoutMs)
{
    const int iCount = psRing->iReadBlock;
    const bool bUsable = psRing->iAllocStatus == 0 && isFloat(psRing) && iCount >= 0 && iCount <= psRing->iSize;
    if (!bUsable || !psRing->psCount->takeFilled(iCount, iTimeoutMs))
    {
        // The rows are cleared for the full read block even when that exceeds the ring size, so
        // they must hold iReadBlock samples. The test keeps a negative count from turning into a
        // huge size_t.
        if (iCount > 0)
            for (int c = 0; c < psRing->iNumChannels; c++)
                std::memset(ppfDestination[c], 0, sizeof(T_FLOAT) * static_cast<size_t>(iCount));
        return false;
    }
    const int iPos = psRing->iReadPos;
    TovixPalCopy2DFloatFromRingbuffer(psRing->ppfBuffer, const_cast<T_FLOAT**>(ppfDestination),
                                      psRing->iNumChannels, iPos, iCount, psRing->iSize);
    TovixAlgCoreFieldStore(&psRing->iReadPos, (iPos + iCount) % psRing->iSize);
    // The slots go back only after the copy is done; released earlier, the writer could overwrite
    // samples still being read.
    psRing->psCount->releaseSlots(iCount);
    updateFillLevel(psRing);
    return true;
}

bool TovixConnectionsCommonRingbuffer::readComplex(TovixConnectionsCommonRingbuffer* psRing,
                                                   tTovixAlgCoreComplex* const* ppcDestination, int iTimeoutMs)
{
    const int iCount = psRing->iReadBlock;
    const bool bUsable = psRing->iAllocStatus == 0 && !isFloat(psRing) && iCount >= 0 && iCount <= psRing->iSize;
    // The type test comes first, so a float ring takes no slots here and ppcBuffer is not touched
    // while null.
    if (!bUsable || !psRing->psCount->takeFilled(iCount, iTimeoutMs))
    {
        // The noise state is seeded per call from the position: only the
        // reader touches it, and silence must stay distinguishable from 0.
        uint32_t uState = 0x9e3779b9u ^ static_cast<uint32_t>(TovixAlgCoreFieldLoad(&psRing->iReadPos));
        // One state runs on through all rows, so the channels do not get the same noise. A count
        // of 0 or below leaves the rows untouched.
        for (int c = 0; c < psRing->iNumChannels; c++)
            fillTinyNoise(ppcDestination[c], iCount, &uState);
        return false;
    }
    const int iPos = psRing->iReadPos;
    for (int c = 0; c < psRing->iNumChannels; c++)
        TovixPalCopy1DComplexFromRingbuffer(psRing->ppcBuffer[c], ppcDestination[c], iPos, iCount, psRing->iSize);
    TovixAlgCoreFieldStore(&psRing->iReadPos, (iPos + iCount) % psRing->iSize);
    psRing->psCount->releaseSlots(iCount);
    updateFillLevel(psRing);
    return true;
}

void TovixConnectionsCommonRingbuffer::reset(TovixConnectionsCommonRingbuffer* psRing)
{
    // Plain stores are enough because no other thread uses the ring here. Positions and count must
    // be reset together, or the count would hand out slots that do not match the positions.
    psRing->iWritePos = 0;
    psRing->iReadPos = 0;
    psRing->psCount->reset(psRing->iSize);
    if (psRing->iAllocStatus == 0)
    {
        if (isFloat(psRing))
            for (int c = 0; c < psRing->iNumChannels; c++)
                std::memset(psRing->ppfBuffer[c], 0, sizeof(T_FLOAT) * static_cast<size_t>(psRing->iSize));
        else
            for (int c = 0; c < psRing->iNumChannels; c++)
                std::memset(psRing->ppcBuffer[c], 0,
                            sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(psRing->iSize));
    }
    updateFillLevel(psRing);
}

void TovixConnectionsCommonRingbuffer::free(TovixConnectionsCommonRingbuffer* psRing)
{
    if (isFloat(psRing))
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&psRing->ppfBuffer), psRing->iNumChannels, psRing->iSize,
                                 sizeof(T_FLOAT), psRing->psMem);
    else
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&psRing->ppcBuffer), psRing->iNumChannels, psRing->iSize,
                                 sizeof(tTovixAlgCoreComplex), psRing->psMem);
    // Needed by write, read and readComplex only once the ring counts as usable; the status of 1
    // set below makes them refuse before they reach the null pointer.
    delete psRing->psCount;
    psRing->psCount = nullptr;
    if (psRing->psMem != nullptr)
        TovixAlgCoreMemmanDeinit(psRing->psMem);
    psRing->psMem = nullptr;
    psRing->iAllocStatus = 1;
}

void TovixConnectionsCommonRingbuffer::updateFillLevel(TovixConnectionsCommonRingbuffer* psRing)
{
    // Both sides update; each field is one relaxed word, for display only.
    const int iN = psRing->iSize;
    const int iW = TovixAlgCoreFieldLoad(&psRing->iWritePos);
    const int iR = TovixAlgCoreFieldLoad(&psRing->iReadPos);
    // Adding iN keeps the difference from going negative when the writer has wrapped. With iN 128,
    // write position 16 and read position 96 this is (16 - 96 + 128) % 128 = 48 slots, or 37.5
    // percent.
    const float fFilled = static_cast<float>((iW - iR + iN) % iN) * 100.0f / static_cast<float>(iN);
    const float fAlpha = psRing->fSmoothFactor;
    // Exponential smoothing: with a factor of 0.001 and a previous level of 0, a fill of 37.5
    // percent moves the result to 0.0375. It advances per call, so its speed follows the rate of
    // transfers, not the clock.
    const float fSmoothed = (1.0f - fAlpha) * TovixAlgCoreFieldLoad(&psRing->fSmoothState) + fAlpha * fFilled;
    TovixAlgCoreFieldStore(&psRing->fBufferFilledPercent, fFilled);
    TovixAlgCoreFieldStore(&psRing->fBufferFilledPercentSmoothed, fSmoothed);
    TovixAlgCoreFieldStore(&psRing->fSmoothState, fSmoothed);
    TovixAlgCoreFieldStore(&psRing->fBufferReadOffsetPercent,
                           static_cast<float>(iR) * 100.0f / static_cast<float>(iN));
}

void TovixConnectionsCommonRingbuffer::registerPlotSignals(TovixConnectionsCommonRingbuffer* psRing,
                                                           TovixRingPlot* psPlot,
                                                           const char* pcDescription, float fSampleRate,
                                                           int iFrameShift)
{
    if (psPlot == nullptr)
        return;
    struct Stat
    {
        T_FLOAT* pf;
        const char* pcName;
        const char* pcText;
    };
    // These addresses lie inside the ring struct, so it must stay where it is while the registered
    // signals are in use.
    const Stat asStats[] = {
        {&psRing->fBufferFilledPercent, "fBufferFilledPercent", "filled percent"},
        {&psRing->fBufferFilledPercentSmoothed, "fBufferFilledPercentSmoothed", "filled percent (smoothed)"},
        {&psRing->fBufferReadOffsetPercent, "fBufferReadOffsetPercent", "read offset percent"},
    };
    for (const Stat& s : asStats)
    {
        char pcText[TOVIX_TEXT_SIZE];
        std::snprintf(pcText, sizeof(pcText), "%s %s", pcDescription ? pcDescription : "", s.pcText);
        TovixAlgCoreSalAddSignal(s.pf, psRing->psMem, s.pcName, pcText, fSampleRate, iFrameShift,
                                 TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_SUBBAND, {{TOVIX_SAL_AXIS_SUBBAND, 1}});
        psPlot->addStatistic(psRing->psMem, s.pf);
    }
    psPlot->finish();
}

int TovixConnectionsCommonRingbuffer::filledCount(const TovixConnectionsCommonRingbuffer* psRing)
{
    // Goes straight to the count, so it is valid only between init and free.
    return psRing->psCount->filled();
}

int TovixConnectionsCommonRingbuffer::freeCount(const TovixConnectionsCommonRingbuffer* psRing)
{
    return psRing->psCount->free();
}
