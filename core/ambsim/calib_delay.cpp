/*
 * Holds spectra back by whole frames, with one ring of frames per channel and band. SetDelays
 * turns the measured delay matrix into one average per channel and band, rebuilds the rings for
 * the largest averages and puts the positions back to 0; Process then sends each frame through
 * delayChannels and delayBand. The array table takes its sizes from fields of the module, so those
 * fields have to be set before anything is allocated. SetDelays frees the rings on its way, so it
 * must not overlap with Process.
 */
#include "core/ambsim/calib_delay.h"

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimCalibDelay tDelay;

const tTovixAlgCoreParam kDelaySettings[] = {
    TOVIX_PARAM(tDelay, bActive, "bActive").byDefault(1),
};
const tTovixAlgCoreParamTable kDelayTable = TOVIX_PARAM_TABLE("Delay module settings", kDelaySettings);
const tTovixAlgCoreParamTable* const kDelayTables[] = {&kDelayTable};

// The subwoofers take the last rows: with iNumLsp 7 and iNumSub 1 this gives 6, so rows 0 to 5 are
// full range and row 6 is the subwoofer.
int fullRange(const tDelay* ps)
{
    return ps->iNumLsp - ps->iNumSub;
}

// Loops that fill or clear these arrays must use the same size expressions as the table. The
// generated rings and positions have a row for each loudspeaker, their averages just for the
// full-range ones. The two rings are allocated by name in makeRings, as their length follows the
// delays.
const tTovixAlgCoreModuleArray kDelayArrays[] = {
    TOVIX_MODULE_ARRAY(tDelay, piRefFrameDelayAverage, TovixAlgCoreAtLeastOne(ps->iNumRef), 2),
    TOVIX_MODULE_ARRAY(tDelay, ppiGenFrameDelayAverage, TovixAlgCoreAtLeastOne(fullRange(ps)), 2),
    TOVIX_MODULE_ARRAY_MANAGED(tDelay, pppcRefSignalBuffer, TovixAlgCoreAtLeastOne(ps->iNumRef), 2,
                               (ps->iRefDelayMaxBuffers + 1) * ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tDelay, pppcGenSignalBuffer, TovixAlgCoreAtLeastOne(ps->iNumLsp), 2,
                               (ps->iGenDelayMaxBuffers + 1) * ps->iNumBins),
    TOVIX_MODULE_ARRAY(tDelay, ppiRefBufferOffset, TovixAlgCoreAtLeastOne(ps->iNumRef), 2),
    TOVIX_MODULE_ARRAY(tDelay, ppiGenBufferOffset, TovixAlgCoreAtLeastOne(ps->iNumLsp), 2),
};
const tTovixAlgCoreModuleType kDelayType =
    TOVIX_MODULE_TYPE(tDelay, "Delay", "Delay module", TOVIX_MODULE_PROFILER_UNDER_PARENT, kDelayArrays,
                      TOVIX_MODULE_COUNT(kDelayArrays), kDelayTables, TOVIX_MODULE_COUNT(kDelayTables));

// Gives the slots that are read before they were written a defined content: with a delay of 5, the
// first five output frames come from this noise.
void fillRings(tDelay* ps)
{
    const int iRefLen = (ps->iRefDelayMaxBuffers + 1) * ps->iNumBins;
    const int iGenLen = (ps->iGenDelayMaxBuffers + 1) * ps->iNumBins;
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumRef); ++i)
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->pppcRefSignalBuffer[i], 2, iRefLen);
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumLsp); ++i)
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->pppcGenSignalBuffer[i], 2, iGenLen);
}

// (Re)sizes both rings to the largest delays; false when they cannot be had.
bool makeRings(tDelay* ps)
{
    TovixAlgCoreModuleFreeArray(&kDelayType, ps, "pppcRefSignalBuffer");
    TovixAlgCoreModuleFreeArray(&kDelayType, ps, "pppcGenSignalBuffer");
    // The built size is kept apart from the wanted maximum because Reset sets the maximum to 0 and
    // leaves the rings as long as they are. Both sizes must be set before the allocations below,
    // which work out the row length from them.
    ps->iRefDelayMaxBuffers = ps->iRefDelayMax;
    ps->iGenDelayMaxBuffers = ps->iGenDelayMax;
    if (TovixAlgCoreModuleAllocArray(&kDelayType, ps, "pppcRefSignalBuffer") != 0 ||
        TovixAlgCoreModuleAllocArray(&kDelayType, ps, "pppcGenSignalBuffer") != 0)
    {
        // Both go, even if just the second allocation failed, so that one ring is not kept without
        // the other.
        TovixAlgCoreModuleFreeArray(&kDelayType, ps, "pppcRefSignalBuffer");
        TovixAlgCoreModuleFreeArray(&kDelayType, ps, "pppcGenSignalBuffer");
        return false;
    }
    fillRings(ps);
    return true;
}

// One band of one channel: the spectrum into its ring at the write
// position, the position advanced (wrapping after the delay), the slot
// written that many frames ago out, bins [iFrom, iTo).
void delayBand(tTovixAlgCoreComplex* pcRing, T_INT* piOffset, int iDelay, int B, const tTovixAlgCoreComplex* pcIn,
               tTovixAlgCoreComplex* pcOut, int iFrom, int iTo)
{
    // All B bins are stored, even if the caller reads back a part of them. The write comes before
    // the step: with iDelay 2 the position runs 0, 1, 2, 0, so the frame stored in slot 0 by the
    // first call comes out in the third. With iDelay 0 the position stays 0 and the frame just
    // stored comes straight out. The position thus stays at or below the delay, which must not
    // exceed the ring's size less 1.
    TovixPalCopy1DComplex(pcIn, pcRing + *piOffset * B, B);
    *piOffset = *piOffset >= iDelay ? 0 : *piOffset + 1;
    // An empty range copies nothing out, but the ring and its position have still moved on by one
    // frame.
    if (iTo > iFrom)
        TovixPalCopy1DComplex(pcRing + *piOffset * B + iFrom, pcOut + iFrom, iTo - iFrom);
}

void delayChannels(tDelay* ps, int iCount, tTovixAlgCoreComplex*** pppcRings, T_INT** ppiOffsets,
                   T_INT** ppiDelays, tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut)
{
    const int B = ps->iNumBins;
    for (int i = 0; i < iCount; ++i)
    {
        // Without subwoofers the delay of band 0 applies to the whole spectrum, and the ring and
        // position of band 1 stay untouched.
        if (ps->iNumSub == 0)
        {
            delayBand(pppcRings[i][0], &ppiOffsets[i][0], ppiDelays[i][0], B, ppcIn[i], ppcOut[i], 0, B);
        }
        else
        {
            // Each band has a ring and a position of its own, so the two delays may differ. With S
            // = 0 the first call puts out no bins and the second puts out all of them with the
            // delay of band 1.
            const int S = ps->iBandSplitBin;
            delayBand(pppcRings[i][0], &ppiOffsets[i][0], ppiDelays[i][0], B, ppcIn[i], ppcOut[i], 0, S);
            delayBand(pppcRings[i][1], &ppiOffsets[i][1], ppiDelays[i][1], B, ppcIn[i], ppcOut[i], S, B);
        }
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimCalibDelayGetType()
{
    return &kDelayType;
}

tTovixAlgCoreAmbsimCalibDelay* TovixAlgCoreAmbsimCalibDelayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                                const char* pcDescription, const char* pcPrefix,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                                T_INT iNumMic, T_INT iNumLsp, T_INT iNumRef,
                                                                T_INT iNumSub)
{
    (void)pcDescription;
    // Zero reference channels are accepted: the arrays then still get a row, and the loops over
    // iNumRef do nothing.
    if (iNumRef < 0)
        return nullptr;
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    tDelay* ps = TovixAlgCoreAmbsimCalibModuleCreate<tDelay>(&kDelayType, &kDelayTable, psMemParent, psProfilerParent,
                                                             pcKey, pcPrefix, acPrefix, iFrameshift, fSampleRate,
                                                             iFftSize, iNumMic, iNumLsp, iNumSub);
    if (ps == nullptr)
        return nullptr;
    // The counts have to be in place before the arrays are allocated, since kDelayArrays reads
    // them.
    ps->iNumLsp = iNumLsp;
    ps->iNumMic = iNumMic;
    ps->iNumRef = iNumRef;
    ps->iNumSub = iNumSub;
    // Must come before makeRings, which already draws noise from this generator.
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableRead(&kDelayTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kDelayType, ps) != 0 || !makeRings(ps))
    {
        // Also takes a module whose arrays or rings are missing.
        TovixAlgCoreAmbsimCalibDelayFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreAmbsimCalibDelayProcess(tTovixAlgCoreAmbsimCalibDelay* ps, tTovixAlgCoreComplex** ppcRef,
                                         tTovixAlgCoreComplex** ppcGen, tTovixAlgCoreComplex** ppcRefDelayed,
                                         tTovixAlgCoreComplex** ppcGenDelayed)
{
    // The rings are missing after a failed SetDelays. The output spectra are then left as they
    // were.
    if (ps->pppcRefSignalBuffer == nullptr || ps->pppcGenSignalBuffer == nullptr)
        return;
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int L = fullRange(ps);
    delayChannels(ps, ps->iNumRef, ps->pppcRefSignalBuffer, ps->ppiRefBufferOffset, ps->piRefFrameDelayAverage,
                  ppcRef, ppcRefDelayed);
    delayChannels(ps, L, ps->pppcGenSignalBuffer, ps->ppiGenBufferOffset, ps->ppiGenFrameDelayAverage, ppcGen,
                  ppcGenDelayed);
    // Subwoofers have no measured delay, so the rows from L on get tiny noise in place of a
    // delayed copy.
    if (ps->iNumSub > 0)
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ppcGenDelayed + L, ps->iNumSub, ps->iNumBins);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimCalibDelaySetDelays(tTovixAlgCoreAmbsimCalibDelay* ps, T_INT*** pppiDelays)
{
    const int L = fullRange(ps);
    for (int i = 0; i < ps->iNumRef; ++i)
        for (int k = 0; k < 2; ++k)
        {
            int iSum = ps->piRefFrameDelayAverage[i][k];
            // The matrix has iNumMic columns, so a reference channel beyond the microphones adds
            // nothing and is not looked up.
            for (int j = 0; j < L; ++j)
                iSum += i < ps->iNumMic ? pppiDelays[j][i][k] : 0;
            // From a stored average of 0, delays of 4, 5 and 6 frames with iNumRef 2 give 15 / 2 =
            // 7. The divisor cannot be 0 here, because the loop does not run without reference
            // channels.
            ps->piRefFrameDelayAverage[i][k] = iSum / ps->iNumRef;
            // One maximum serves all channels and both bands, since the rings share one length. It
            // can just grow here; Reset puts it back to 0.
            if (ps->piRefFrameDelayAverage[i][k] > ps->iRefDelayMax)
                ps->iRefDelayMax = ps->piRefFrameDelayAverage[i][k];
        }
    for (int i = 0; i < L; ++i)
        for (int k = 0; k < 2; ++k)
        {
            int iSum = ps->ppiGenFrameDelayAverage[i][k];
            // Bounded by both counts, as the matrix has no column for a reference channel without
            // a microphone.
            for (int j = 0; j < ps->iNumRef && j < ps->iNumMic; ++j)
                iSum += pppiDelays[i][j][k];
            ps->ppiGenFrameDelayAverage[i][k] = iSum / L;
            if (ps->ppiGenFrameDelayAverage[i][k] > ps->iGenDelayMax)
                ps->iGenDelayMax = ps->ppiGenFrameDelayAverage[i][k];
        }
    // Has to follow both loops, because the new ring lengths are the maxima found there.
    if (!makeRings(ps))
    {
        // Stored through the shared-field call because the processing thread reads the flag. The
        // averages keep their new values even in this case.
        TovixAlgCoreFlagStore(&ps->bActive, 0);
        TovixAlgCoreMessage("Unable to set the delay matrix!", TOVIX_MESSAGE_ERROR);
        return 1;
    }
    // delayBand writes before it wraps, so a starting position must lie inside the ring; 0 does
    // for any delay.
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumRef); ++i)
        ps->ppiRefBufferOffset[i][0] = ps->ppiRefBufferOffset[i][1] = 0;
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumLsp); ++i)
        ps->ppiGenBufferOffset[i][0] = ps->ppiGenBufferOffset[i][1] = 0;
    TovixAlgCoreMessage("Delay matrix is set!", TOVIX_MESSAGE_DEBUG);
    return 0;
}

int TovixAlgCoreAmbsimCalibDelayReset(tTovixAlgCoreAmbsimCalibDelay* ps)
{
    // With delays and positions at 0, Process hands each frame of these channels straight through
    // until SetDelays is called again.
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumRef); ++i)
        for (int k = 0; k < 2; ++k)
            ps->piRefFrameDelayAverage[i][k] = ps->ppiRefBufferOffset[i][k] = 0;
    for (int i = 0; i < TovixAlgCoreAtLeastOne(fullRange(ps)); ++i)
        ps->ppiGenFrameDelayAverage[i][0] = ps->ppiGenFrameDelayAverage[i][1] = 0;
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumLsp); ++i)
        ps->ppiGenBufferOffset[i][0] = ps->ppiGenBufferOffset[i][1] = 0;
    // Lets the next SetDelays build shorter rings than the present ones.
    ps->iRefDelayMax = 0;
    ps->iGenDelayMax = 0;
    if (ps->pppcRefSignalBuffer != nullptr && ps->pppcGenSignalBuffer != nullptr)
    {
        // Measured by the built size, not by the maxima just set to 0, so that the whole ring is
        // cleared. The rings hold zeros after this, not the tiny noise of fillRings.
        const int iRefLen = (ps->iRefDelayMaxBuffers + 1) * ps->iNumBins;
        const int iGenLen = (ps->iGenDelayMaxBuffers + 1) * ps->iNumBins;
        for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumRef); ++i)
            for (int k = 0; k < 2; ++k)
                TovixPalSet1DComplexToZero(ps->pppcRefSignalBuffer[i][k], iRefLen);
        for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumLsp); ++i)
            for (int k = 0; k < 2; ++k)
                TovixPalSet1DComplexToZero(ps->pppcGenSignalBuffer[i][k], iGenLen);
    }
    return 0;
}

int TovixAlgCoreAmbsimCalibDelayFree(tTovixAlgCoreAmbsimCalibDelay* ps)
{
    // Null counts as success, so a caller need not test the pointer first.
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kDelayType, ps);
}
