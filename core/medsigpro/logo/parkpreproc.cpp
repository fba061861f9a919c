/*
 * Turns a frame of several microphone channels into one output frame: the nearest channel, scaled
 * by a gain that follows the measured distance. The distance measurement delivers distance and
 * channel index, the gain correction turns the distance into a factor, and the product goes to the
 * caller. Either stage can be absent, switched off by its key or after a failed init; channel 0
 * with the reference distance, or a gain of 1, then takes its place. Process relies on the buffers
 * and enable flags that Init sets up.
 */
#include "core/medsigpro/logo/parkpreproc.h"

#include "core/common/distmeas.h"
#include "core/medsigpro/logo/park_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#include <cmath>

namespace
{

typedef tTovixAlgCoreLogoParkPreproc tPreproc;
typedef tTovixAlgCoreLogoParkPreprocGaincorr tGaincorr;

// After Init each flag also tells whether its sub-module exists: Init clears it when the
// sub-module cannot be made, and Process tests it before using the pointer.
const tTovixAlgCoreParam kPreprocKeys[] = {
    TOVIX_PARAM(tPreproc, bDistMeasEnabled, "bDistMeasEnabled").byDefault(1),
    TOVIX_PARAM(tPreproc, bGainCorrEnabled, "bGainCorrEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kPreprocTable = TOVIX_PARAM_TABLE("Parkinson pre-processing", kPreprocKeys);
const tTovixAlgCoreParamTable* const kPreprocTables[] = {&kPreprocTable};

// The reference distance divides the distance: below 1 cm the ratio is no
// longer a level correction (0 would give an infinite gain).
const tTovixAlgCoreParam kGaincorrKeys[] = {
    TOVIX_PARAM(tGaincorr, fGainCorrectionSmooth, "fGainCorrectionSmooth")
        .byDefault(15.0)
        .min(0.0)
        .clamp()
        .unit("dB/s")
        .alias("fGainCorrectionSmoothdBperSecond"),
    TOVIX_PARAM(tGaincorr, fDistToClosestMicRef, "fDistToClosestMicRef").byDefault(0.5).min(0.01).clamp().unit("m"),
};
const tTovixAlgCoreParamTable kGaincorrTable = TOVIX_PARAM_TABLE("Gain correction", kGaincorrKeys);
const tTovixAlgCoreParamTable* const kGaincorrTables[] = {&kGaincorrTable};

// The sizes are expressions on ps, so iNumChannels and iFrameshift must be set before the arrays
// are allocated.
const tTovixAlgCoreModuleArray kPreprocArrays[] = {
    TOVIX_MODULE_ARRAY(tPreproc, ppfMicIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPreproc, pfOut, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kPreprocType =
    TOVIX_MODULE_TYPE(tPreproc, "Preproc", "Parkinson signal analysis preprocessing", TOVIX_MODULE_PROFILER_ALWAYS,
                      kPreprocArrays, TOVIX_MODULE_COUNT(kPreprocArrays), kPreprocTables,
                      TOVIX_MODULE_COUNT(kPreprocTables));
const tTovixAlgCoreModuleType kGaincorrType =
    TOVIX_MODULE_TYPE(tGaincorr, "PreprocGaincorr", "Gain correction", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                      kGaincorrTables, TOVIX_MODULE_COUNT(kGaincorrTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkPreprocGetType()
{
    return &kPreprocType;
}
const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkPreprocGaincorrGetType()
{
    return &kGaincorrType;
}

tTovixAlgCoreLogoParkPreprocGaincorr* TovixAlgCoreLogoParkPreprocGaincorrInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                                              T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                              T_INT iNumChannels)
{
    // The negated comparison also rejects a NaN sample rate, which a test for <= 0 would let
    // through; the rate is a divisor further down.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tGaincorr* ps =
        TovixAlgCoreModuleCreate<tGaincorr>(&kGaincorrType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iNumChannels = iNumChannels;
    ps->fGain = 0.0f;
    TovixAlgCoreParamTableSetDefaults(&kGaincorrTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixParkIniFile);
    TovixAlgCoreParamTableRead(&kGaincorrTable, ps, "GAINCORR", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // Has to follow the table read, which may change the reference. Equal distances give a ratio
    // of 1 until the caller stores another distance.
    ps->fDistToClosestMic = ps->fDistToClosestMicRef;
    // Per-frame weight of the previous gain: the gain approaches the target
    // by fGainCorrectionSmooth dB per second.
    ps->fSmoothingConstant = static_cast<T_FLOAT>(
        1.0 - std::pow(10.0, -double(ps->fGainCorrectionSmooth) * iFrameshift / (20.0 * double(fSampleRate))));
    return ps;
}

// Updates fGain once per frame from the fDistToClosestMic its caller has just stored. The result
// is a linear factor, not a dB value.
void TovixAlgCoreLogoParkPreprocGaincorrProcess(tTovixAlgCoreLogoParkPreprocGaincorr* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
    {
        // The neutral factor is also the previous gain from which the recursion goes on once the
        // correction is switched on again.
        ps->fGain = 1.0f;
        return;
    }
    // The tab may lower the reference below the reader's limit.
    T_FLOAT fRef = TovixAlgCoreFieldLoad(&ps->fDistToClosestMicRef);
    // Negated so that a NaN reference ends at 0.01 as well.
    if (!(fRef >= 0.01f))
        fRef = 0.01f;
    // The ratio makes up for the level lost over distance: 1.0 m against a reference of 0.5 m
    // gives 2.0, about +6 dB, and 0.25 m gives 0.5, about -6 dB.
    const T_FLOAT r = std::fabs(ps->fDistToClosestMic / fRef);
    ps->fGain = r + ps->fSmoothingConstant * (ps->fGain - r);
}

// Null counts as success, so the parent's Free needs no check of its own for a missing gain
// correction.
int TovixAlgCoreLogoParkPreprocGaincorrFree(tTovixAlgCoreLogoParkPreprocGaincorr* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kGaincorrType, ps);
}

// A sub-module that fails to start costs only its function: a message is issued, its flag is
// cleared and the module still comes up. Null is returned for bad arguments, a failed creation or
// failed arrays.
tTovixAlgCoreLogoParkPreproc* TovixAlgCoreLogoParkPreprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              T_INT iFrameshift, T_FLOAT fSampleRate,
                                                              T_INT iNumChannels)
{
    // At least one channel is required because Process falls back to channel 0.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 1)
        return nullptr;
    tPreproc* ps =
        TovixAlgCoreModuleCreate<tPreproc>(&kPreprocType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iNumChannels = iNumChannels;
    ps->fDistToClosestMic = 0.5f;
    ps->iIndexOfNearestChannel = 0;
    TovixAlgCoreParamTableSetDefaults(&kPreprocTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixParkIniFile);
    TovixAlgCoreParamTableRead(&kPreprocTable, ps, "PREPROC", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    if (ps->bDistMeasEnabled)
    {
        // The sub-module is made from this module's own memory management, so it has to be
        // released before the module itself.
        ps->psDistmeas = TovixAlgCoreCommonDistmeasInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                        iNumChannels);
        if (ps->psDistmeas == nullptr)
        {
            TovixAlgCoreMessage("Distance measurement: Distance measurement could not get initialized.",
                                TOVIX_MESSAGE_ERROR);
            ps->bDistMeasEnabled = 0;
        }
        else
            ps->psDistmeas->bActive = 1;
    }
    if (ps->bGainCorrEnabled)
    {
        ps->psGaincorr = TovixAlgCoreLogoParkPreprocGaincorrInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                                 fSampleRate, iNumChannels);
        if (ps->psGaincorr == nullptr)
        {
            TovixAlgCoreMessage("Preprocessing: Gain correction could not get initialized.", TOVIX_MESSAGE_ERROR);
            ps->bGainCorrEnabled = 0;
        }
        else
            ps->psGaincorr->bActive = 1;
    }
    // On failure Free also releases the sub-modules made above.
    if (TovixAlgCoreModuleAllocArrays(&kPreprocType, ps) != 0)
    {
        TovixAlgCoreLogoParkPreprocFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreLogoParkPreprocProcess(tTovixAlgCoreLogoParkPreproc* ps, T_FLOAT** ppfMicIn, T_FLOAT* pfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    // Everything below reads this copy and the caller's pfOut is written last, so pfOut may share
    // memory with an input channel.
    TovixPalCopy2DFloat(ppfMicIn, ps->ppfMicIn, ps->iNumChannels, F);
    tGaincorr* psGain = ps->bGainCorrEnabled ? ps->psGaincorr : nullptr;
    // The flag is tested first because psDistmeas is null when its init failed. bActive is read
    // anew in each frame, so the measurement can be switched while frames run.
    if (ps->bDistMeasEnabled && TovixAlgCoreFieldLoad(&ps->psDistmeas->bActive))
        TovixAlgCoreCommonDistmeasProcess(ps->psDistmeas, ps->ppfMicIn, &ps->fDistToClosestMic,
                                          &ps->iIndexOfNearestChannel);
    else
    {
        // Without a measured distance the gain stays 1: the reference itself.
        ps->fDistToClosestMic = psGain != nullptr ? TovixAlgCoreFieldLoad(&psGain->fDistToClosestMicRef) : 0.5f;
        ps->iIndexOfNearestChannel = 0;
    }
    // The index selects a row of ppfMicIn below; a value outside 0 to iNumChannels - 1 would read
    // past the array.
    if (ps->iIndexOfNearestChannel < 0 || ps->iIndexOfNearestChannel >= ps->iNumChannels)
        ps->iIndexOfNearestChannel = 0;
    T_FLOAT fGain = 1.0f;
    if (psGain != nullptr)
    {
        // The distance must be stored before the call and the gain fetched after it, as these two
        // fields are the only exchange with the gain correction.
        psGain->fDistToClosestMic = ps->fDistToClosestMic;
        TovixAlgCoreLogoParkPreprocGaincorrProcess(psGain);
        fGain = psGain->fGain;
    }
    // One gain holds for the whole frame. With a gain of 2.0 a sample of 0.1 leaves as 0.2; no
    // limit is applied to the product.
    const T_FLOAT* pfIn = ps->ppfMicIn[ps->iIndexOfNearestChannel];
    for (int n = 0; n < F; n++)
        ps->pfOut[n] = pfIn[n] * fGain;
    for (int n = 0; n < F; n++)
        pfOut[n] = ps->pfOut[n];
}

// Resets the distance measurement only; the smoothed gain carries over into the next run. Without
// a measurement the result is 0.
int TovixAlgCoreLogoParkPreprocReset(tTovixAlgCoreLogoParkPreproc* ps)
{
    if (ps->bDistMeasEnabled && ps->psDistmeas != nullptr)
        return TovixAlgCoreCommonDistmeasReset(ps->psDistmeas);
    return 0;
}

// Releases the sub-modules first, then the module that holds their memory management. Zero means
// that all steps succeeded.
int TovixAlgCoreLogoParkPreprocFree(tTovixAlgCoreLogoParkPreproc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonDistmeasFree(ps->psDistmeas);
    ps->psDistmeas = nullptr;
    // A failed release of the distance measurement skips the gain correction, so iResult keeps the
    // first error code.
    if (iResult == 0)
    {
        iResult = TovixAlgCoreLogoParkPreprocGaincorrFree(ps->psGaincorr);
        ps->psGaincorr = nullptr;
    }
    // After a failed sub-module the module is abandoned instead of destroyed, and the caller gets
    // that sub-module's code.
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kPreprocType, ps);
        return iResult;
    }
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kPreprocType, ps);
}
