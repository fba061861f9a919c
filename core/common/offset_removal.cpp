/*
 * Removes slow offsets from multichannel audio by subtracting a moving average over the last
 * iNumFrames frames. Init turns the configured length into whole frames and sizes a ring with one
 * slot per frame and channel. Process updates the average with the current frame before
 * subtracting it, and all channels share one ring position. A second sum, built up from zero
 * during each pass through the ring, replaces the running one at the wrap.
 */
#include "core/common/offset_removal.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCommonOffsetRemoval tOffsetRemoval;

// At least one frame long; the module checks that itself and says so.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tOffsetRemoval, fDetrendinglength, "Detrendinglength").byDefault(3.0).min(0).ownerChecks().unit("s"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Offset removal settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tOffsetRemoval, pfHighpassMean, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tOffsetRemoval, pfHighpassMeanBackground, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tOffsetRemoval, ppfHighpassBuffer, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumFrames),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tOffsetRemoval, "OffsetRemoval", "Offset Removal", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonOffsetRemovalGetType()
{
    return &kType;
}

tTovixAlgCoreCommonOffsetRemoval* TovixAlgCoreCommonOffsetRemovalInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                      T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the offsetremoval...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Offset removal: invalid frameshift, channel count or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tOffsetRemoval* ps =
        TovixAlgCoreModuleCreate<tOffsetRemoval>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->fInvFrameshift = 1.0f / float(iFrameshift);
    ps->iNumChannels = iNumChannels;
    ps->iHistoryIndex = 0;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    const double dFrames = double(ps->fDetrendinglength) * fSampleRate / iFrameshift;
    // The window must hold at least one frame: a shorter (or invalid) length
    // would give an empty ring and a division by zero.
    if (!(dFrames >= 1.0))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Offset removal: averaging length %.4f s is shorter than one frame. Set to one "
                             "frame (%.4f s).",
                             double(ps->fDetrendinglength), double(iFrameshift) / fSampleRate);
        ps->fDetrendinglength = float(iFrameshift) / fSampleRate;
        ps->iNumFrames = 1;
    }
    else
    {
        // Truncates to whole frames: 3 s at 16000 Hz with a frameshift of 128 gives 375, and 0.1 s
        // gives 12 from 12.5. The cap keeps the conversion to int in range. The float product can
        // land just below the double one, hence the check that follows.
        ps->iNumFrames = dFrames > 1e8 ? 100000000 : static_cast<int>(ps->fDetrendinglength * fSampleRate / float(iFrameshift));
        if (ps->iNumFrames < 1)
            ps->iNumFrames = 1;
    }
    ps->fInvNumFrames = 1.0f / float(ps->iNumFrames);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonOffsetRemovalFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCommonOffsetRemovalProcess(tTovixAlgCoreCommonOffsetRemoval* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iFrameshift;
    const int c0 = ps->iHistoryIndex;
    int iNext = c0 + 1;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        float fSum = 0.0f;
        for (int j = 0; j < R; ++j)
            fSum += ppfIn[c][j];
        // Each slot holds a frame mean already divided by the ring length, so the plain sum of the
        // slots is the average. From a zeroed ring of 4 slots, a constant input of 0.5 is reduced
        // by 0.125, 0.25, 0.375 and then 0.5.
        const float m = fSum * ps->fInvFrameshift * ps->fInvNumFrames;
        float* pfRing = ps->ppfHighpassBuffer[c];
        ps->pfHighpassMean[c] += m - pfRing[c0];
        pfRing[c0] = m;
        ps->pfHighpassMeanBackground[c] += m;
        iNext = c0 + 1;
        // At the last slot the second sum covers the same frames as the ring, added without
        // subtractions, so adopting it drops the rounding error of the running sum. With one slot
        // this happens each frame.
        if (iNext >= ps->iNumFrames)
        {
            ps->pfHighpassMean[c] = ps->pfHighpassMeanBackground[c];
            ps->pfHighpassMeanBackground[c] = 0.0f;
            iNext = 0;
        }
        const float s = ps->pfHighpassMean[c];
        // s is final before the first write, so ppfOut may be the same buffers as ppfIn.
        for (int j = 0; j < R; ++j)
            ppfOut[c][j] = ppfIn[c][j] - s;
    }
    // Matters for zero channels, where the wrap test inside the loop does not run.
    if (iNext >= ps->iNumFrames)
        iNext = 0;
    ps->iHistoryIndex = iNext;
}

// iHistoryIndex can stay where it is: with all slots at 0, the second sum at the next wrap holds
// just the frames since the reset, as does the ring.
int TovixAlgCoreCommonOffsetRemovalReset(tTovixAlgCoreCommonOffsetRemoval* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        ps->pfHighpassMean[c] = 0.0f;
        ps->pfHighpassMeanBackground[c] = 0.0f;
        TovixPalSet1DFloatToZero(ps->ppfHighpassBuffer[c], ps->iNumFrames);
    }
    return 0;
}

int TovixAlgCoreCommonOffsetRemovalFree(tTovixAlgCoreCommonOffsetRemoval* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
