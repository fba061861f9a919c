/*
 * Marks R waves in an ECG frame by frame, with a fixed threshold, an adaptive one, or both side by
 * side. A selector copies the caller's ECG, runs the detectors that are switched on and hands back
 * R-wave marks and ECG, either through a signal selection or straight from the adaptive detector.
 * The adaptive detector delays the ECG, so its marks belong to the ECG it returns, not to the one
 * it was given. It carries threshold, last sample and time since the last mark from frame to
 * frame, so frames have to arrive in order. Init reads the settings; Free releases children before
 * their parent.
 */
#include "core/medsigpro/cardio_rwavdet.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/medsigpro/cardio_ini.h"
#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCardioRwavdet tSel;
typedef tTovixAlgCoreCardioRwavdetThresh tThresh;
typedef tTovixAlgCoreCardioRwavdetAdaptthresh tAdapt;

// Shared by the three module types below; only their keys "Rwavdet", "Thresh" and "Adaptthresh"
// tell them apart.
const char kLongName[] = "R wave detection";

// ------------------------------------------------------------ selector

const tTovixAlgCoreParam kSelSettings[] = {
    TOVIX_PARAM(tSel, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSel, bEcgrwavedetThreshEnabled, "bEcgrwavedetThreshEnabled").byDefault(0),
    TOVIX_PARAM(tSel, bEcgrwavedetAdaptthreshEnabled, "bEcgrwavedetAdaptthreshEnabled").byDefault(1),
    TOVIX_PARAM(tSel, bSigselEnabled, "bSigselEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSelSettingsTable = TOVIX_PARAM_TABLE("R wave detection settings", kSelSettings);
const tTovixAlgCoreParamTable* const kSelTables[] = {&kSelSettingsTable};
// The sizes are expressions of ps, so iNumChannels and iFrameshift must be set before the arrays
// are allocated. With zero channels there is still one row, while the processing loops run over
// none.
const tTovixAlgCoreModuleArray kSelArrays[] = {
    TOVIX_MODULE_ARRAY(tSel, ppfEcgPreprocessedInput, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSel, ppfThreshRWaveOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSel, ppfThreshEcgOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSel, ppfAdaptthreshRWaveOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSel, ppfAdaptthreshEcgOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
// This table pair of arrays and settings drives creation, allocation and release alike: a new
// array of the selector needs its entry in kSelArrays, not a separate free call.
const tTovixAlgCoreModuleType kSelType =
    TOVIX_MODULE_TYPE(tSel, "Rwavdet", kLongName, TOVIX_MODULE_PROFILER_ALWAYS, kSelArrays,
                      TOVIX_MODULE_COUNT(kSelArrays), kSelTables, TOVIX_MODULE_COUNT(kSelTables));

// ------------------------------------------------------------ fixed threshold

const tTovixAlgCoreParam kThreshSettings[] = {
    TOVIX_PARAM(tThresh, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tThresh, fThreshold, "fThreshold").byDefault(1.0),
};
const tTovixAlgCoreParamTable kThreshSettingsTable =
    TOVIX_PARAM_TABLE("R wave detection (fixed threshold) settings", kThreshSettings);
const tTovixAlgCoreParamTable* const kThreshTables[] = {&kThreshSettingsTable};
const tTovixAlgCoreModuleArray kThreshArrays[] = {
    TOVIX_MODULE_ARRAY(tThresh, ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tThresh, ppfOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
// The key here is the type's own; the selector passes a longer one at init, made of its own key
// plus "Thresh".
const tTovixAlgCoreModuleType kThreshType =
    TOVIX_MODULE_TYPE(tThresh, "Thresh", kLongName, TOVIX_MODULE_PROFILER_ALWAYS, kThreshArrays,
                      TOVIX_MODULE_COUNT(kThreshArrays), kThreshTables, TOVIX_MODULE_COUNT(kThreshTables));

// ------------------------------------------------------------ adaptive threshold

// The look-ahead sizes the delay line: values outside 0 .. 10 s (or not a
// number) are refused with the reader's message and the default stays.
const tTovixAlgCoreParam kAdaptSettings[] = {
    TOVIX_PARAM(tAdapt, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tAdapt, fSignalMaxToThresholdFactor, "fSignalMaxToThresholdFactor").byDefault(0.7),
    TOVIX_PARAM(tAdapt, fFallingAdaptiveThresholdIIRFilter_a1, "fFallingAdaptiveThresholdIIRFilter_a1")
        .byDefault(0.995),
    TOVIX_PARAM(tAdapt, fFallingAdaptiveThresholdIIRFilter_b0, "fFallingAdaptiveThresholdIIRFilter_b0")
        .byDefault(0.005),
    TOVIX_PARAM(tAdapt, fRisingAdaptiveThresholdIIRFilter_a1, "fRisingAdaptiveThresholdIIRFilter_a1")
        .byDefault(0.995),
    TOVIX_PARAM(tAdapt, fRisingAdaptiveThresholdIIRFilter_b0, "fRisingAdaptiveThresholdIIRFilter_b0")
        .byDefault(0.005),
    TOVIX_PARAM(tAdapt, fDelayInSec, "fDelayInSec").byDefault(0.4).range(0.0, 10.0).unit("s"),
    TOVIX_PARAM(tAdapt, fMinDistBetweenRWavesInSec, "fMinDistBetweenRWavesInSec").byDefault(0.2).unit("s"),
    TOVIX_PARAM(tAdapt, bPeakDetectionEnabled, "bPeakDetectionEnabled").byDefault(1),
};
// With the defaults a1 + b0 = 1 in both filter pairs, so the smoothed threshold settles at its
// target without a change of level. Other sums scale it: it settles at b0 / (1 - a1) times the
// target. A b0 of 0.005 gives a time constant of about 200 filter steps.
const tTovixAlgCoreParamTable kAdaptSettingsTable =
    TOVIX_PARAM_TABLE("R wave detection (adaptive threshold) settings", kAdaptSettings);
const tTovixAlgCoreParamTable* const kAdaptTables[] = {&kAdaptSettingsTable};
// The one-dimensional arrays hold the value per channel that has to survive from one frame to the
// next. The two-dimensional ones hold the signals of the current frame and are rewritten by the
// process call.
const tTovixAlgCoreModuleArray kAdaptArrays[] = {
    TOVIX_MODULE_ARRAY(tAdapt, pfTimeSinceLastRWaveInSec, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdapt, pfAdaptiveThresholdFiltered, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdapt, ppfEcgIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAdapt, ppfEcgDelayed, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAdapt, ppfAdaptiveThreshold, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAdapt, ppfAdaptiveThresholdFiltered, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAdapt, ppfRWave, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAdapt, pfOldValue, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kAdaptType =
    TOVIX_MODULE_TYPE(tAdapt, "Adaptthresh", kLongName, TOVIX_MODULE_PROFILER_ALWAYS, kAdaptArrays,
                      TOVIX_MODULE_COUNT(kAdaptArrays), kAdaptTables, TOVIX_MODULE_COUNT(kAdaptTables));

// Creates the module under the creator's key and reads its table from the
// file; null when the module cannot be created.
template <typename T>
T* createAndRead(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
                 tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
                 T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, tTovixAlgCoreConfig** ppsList)
{
    *ppsList = nullptr;
    // Written as a negated comparison so that a sample rate that is not a number is refused too.
    // The frameshift must be at least 1 because the adaptive detector divides by it; zero channels
    // are accepted.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    // Has to be set before the caller allocates the arrays, whose sizes depend on it.
    ps->iNumChannels = iNumChannels;
    // Defaults go in first, so a setting the file does not supply keeps a defined value.
    TovixAlgCoreParamTableSetDefaults(psTable, ps);
    *ppsList = TovixAlgCoreConfigLoad(kTovixCardioIniFile);
    TovixAlgCoreParamTableRead(psTable, ps, TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), *ppsList,
                               iFrameshift, fSampleRate);
    // The loaded list stays open: the adaptive detector and the selector read settings of their
    // children from it. The caller frees it. Where null is returned, no list has been loaded and
    // *ppsList is null.
    return ps;
}

}  // namespace

// Gives a pointer to a constant of static storage; the caller does not own it.
const tTovixAlgCoreModuleType* TovixAlgCoreCardioRwavdetGetType()
{
    return &kSelType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreCardioRwavdetThreshGetType()
{
    return &kThreshType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreCardioRwavdetAdaptthreshGetType()
{
    return &kAdaptType;
}

// ------------------------------------------------------------ fixed threshold

tTovixAlgCoreCardioRwavdetThresh* TovixAlgCoreCardioRwavdetThreshInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const char* pcKey, T_INT iFrameshift,
                                                                      T_FLOAT fSampleRate, T_INT iNumChannels)
{
    tTovixAlgCoreConfig* psList = nullptr;
    tThresh* ps = createAndRead<tThresh>(&kThreshType, &kThreshSettingsTable, psMemParent, psProfilerParent, pcKey,
                                         iFrameshift, fSampleRate, iNumChannels, &psList);
    // Nothing below reads the file any more, so the list is released before the result is looked
    // at, which covers the failed case as well.
    TovixAlgCoreConfigFree(psList);
    if (ps != nullptr && TovixAlgCoreModuleAllocArrays(&kThreshType, ps) != 0)
    {
        TovixAlgCoreCardioRwavdetThreshFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCardioRwavdetThreshProcess(tTovixAlgCoreCardioRwavdetThresh* ps, T_FLOAT** ppfIn, T_FLOAT** ppfEcgOut,
                                            T_FLOAT** ppfRWaveOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // Loaded once, so the whole frame is judged by one value even if the setting changes
    // meanwhile.
    const float fThreshold = TovixAlgCoreFieldLoad(&ps->fThreshold);
    // The comparison below reads this copy, and the marks are built in ppfOut; both stay in the
    // module after the call as the frame's input and result.
    TovixPalCopy2DFloat(ppfIn, ps->ppfIn, C, F);
    TovixPalCopy2DFloat(ppfIn, ppfEcgOut, C, F);
    for (int c = 0; c < C; ++c)
        for (int j = 0; j < F; ++j)
            ps->ppfOut[c][j] = ps->ppfIn[c][j] > fThreshold ? 1.0f : 0.0f;
    TovixPalCopy2DFloat(ps->ppfOut, ppfRWaveOut, C, F);
}

// Clears the kept signals only; the detector's decision depends on no earlier frame, and the
// settings stay as they are.
int TovixAlgCoreCardioRwavdetThreshReset(tTovixAlgCoreCardioRwavdetThresh* ps)
{
    TovixPalSet2DFloatToZero(ps->ppfIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DFloatToZero(ps->ppfOut, ps->iNumChannels, ps->iFrameshift);
    return 0;
}

int TovixAlgCoreCardioRwavdetThreshFree(tTovixAlgCoreCardioRwavdetThresh* ps)
{
    return TovixAlgCoreModuleDestroy(&kThreshType, ps);
}

// ------------------------------------------------------------ adaptive threshold

tTovixAlgCoreCardioRwavdetAdaptthresh* TovixAlgCoreCardioRwavdetAdaptthreshInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the ECG R wave detection (adaptive threshold) module...",
                        TOVIX_MESSAGE_DEBUG);
    tTovixAlgCoreConfig* psList = nullptr;
    tAdapt* ps = createAndRead<tAdapt>(&kAdaptType, &kAdaptSettingsTable, psMemParent, psProfilerParent, pcKey,
                                       iFrameshift, fSampleRate, iNumChannels, &psList);
    if (ps == nullptr)
    {
        TovixAlgCoreConfigFree(psList);
        return nullptr;
    }
    ps->bDelayEnabled = 1;
    // Rounded up to whole frames, so the line holds at least the delay asked for. At 44100 Hz, 0.4
    // s and a frameshift of 64 this is 17640 / 64 = 275.6, hence 276 frames or 17664 samples.
    ps->iDelayInFrames = TovixAlgCoreMathCeil(fSampleRate * ps->fDelayInSec / float(iFrameshift));
    ps->iDelayInSamples = ps->iDelayInFrames * iFrameshift;
    ps->psDelay = TovixAlgCoreCommonDelayInit(ps->psMemManagement, iFrameshift, fSampleRate, iNumChannels,
                                              ps->iDelayInSamples);
    // The maximum tracking must be on because the process call takes its threshold from it. The
    // parameters get the delay in milliseconds (0.4 s as 400), not the rounded sample count, and
    // are read from psList, which is why the list is freed only afterwards.
    if (ps->psDelay != nullptr)
    {
        TovixAlgCoreCommonDelayEnableMinMax(ps->psDelay, 1);
        TovixAlgCoreCommonDelaySetParameters(ps->psDelay, psList, ps->fDelayInSec * 1000.0f, "AdaptthreshDelay");
    }
    TovixAlgCoreConfigFree(psList);
    // Both failures end in the same Free, which therefore has to cope with a module that has no
    // delay or no arrays yet.
    if (ps->psDelay == nullptr || TovixAlgCoreModuleAllocArrays(&kAdaptType, ps) != 0)
    {
        TovixAlgCoreCardioRwavdetAdaptthreshFree(ps);
        return nullptr;
    }
    return ps;
}

// Compares the delayed ECG with a smoothed fraction of the maximum kept by the delay line. Because
// the ECG leaves that line late, the threshold can start to rise before the peak itself is
// compared. At most one mark per channel and frame is set as long as the minimum distance is not
// negative.
void TovixAlgCoreCardioRwavdetAdaptthreshProcess(tTovixAlgCoreCardioRwavdetAdaptthresh* ps, T_FLOAT** ppfIn,
                                                 T_FLOAT** ppfEcgOut, T_FLOAT** ppfRWaveOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    TovixPalCopy2DFloat(ppfIn, ps->ppfEcgIn, C, F);
    TovixPalCopy2DFloat(ppfIn, ps->ppfEcgDelayed, C, F);
    // Read once: the same answer decides whether the ECG is delayed and whether the maximum is
    // used below. With the delay switched off the ECG passes undelayed and M stays 0, so the
    // threshold moves towards 0.
    const bool bDelay = TovixAlgCoreFieldLoad(&ps->psDelay->bActive) != 0;
    if (bDelay)
        TovixAlgCoreCommonDelayProcess(ps->psDelay, ps->ppfEcgDelayed);
    TovixPalCopy2DFloat(ps->ppfEcgDelayed, ppfEcgOut, C, F);

    // The settings are loaded once per frame, so all channels and samples of a frame work with the
    // same set and a change takes effect at the next frame.
    const float fFactor = TovixAlgCoreFieldLoad(&ps->fSignalMaxToThresholdFactor);
    const float fFallA1 = TovixAlgCoreFieldLoad(&ps->fFallingAdaptiveThresholdIIRFilter_a1);
    const float fFallB0 = TovixAlgCoreFieldLoad(&ps->fFallingAdaptiveThresholdIIRFilter_b0);
    const float fRiseA1 = TovixAlgCoreFieldLoad(&ps->fRisingAdaptiveThresholdIIRFilter_a1);
    const float fRiseB0 = TovixAlgCoreFieldLoad(&ps->fRisingAdaptiveThresholdIIRFilter_b0);
    const float fMinDist = TovixAlgCoreFieldLoad(&ps->fMinDistBetweenRWavesInSec);
    const bool bPeak = TovixAlgCoreFieldLoad(&ps->bPeakDetectionEnabled) != 0;
    const float fFrameTime = float(F) / ps->fSampleRate;
    float M = 0.0f;
    for (int i = 0; i < C; ++i)
    {
        if (bDelay)
            M = TovixAlgCoreCommonDelayGetMaxValue(ps->psDelay, i);
        // The target is constant over the frame: a maximum of 2.0 and a factor of 0.7 give 1.4 for
        // all its samples. Only the smoothed value changes from sample to sample.
        const float T = M * fFactor;
        // Continues from the last value of the previous frame; pfR keeps the curve of the current
        // frame, which the rising test below looks back into.
        float fSmoothed = ps->pfAdaptiveThresholdFiltered[i];
        float* pfR = ps->ppfAdaptiveThresholdFiltered[i];
        const float* pfX = ppfEcgOut[i];
        for (int j = 0; j < F; ++j)
        {
            // The first two samples use the falling coefficients, as two earlier values of this
            // row are needed to tell the direction. If they rose, the rising pair goes on;
            // otherwise the value is held to the frame's end. With the defaults, 0.5 towards 1.4
            // gives 0.5045, 0.5090 and keeps rising, while 0.5 towards 0 gives 0.4975, 0.4950 and
            // then stays.
            ps->ppfAdaptiveThreshold[i][j] = T;
            if (j < 2)
                fSmoothed = fFallB0 * T + fFallA1 * fSmoothed;
            else if (pfR[j - 1] > pfR[j - 2])
                fSmoothed = fRiseB0 * T + fRiseA1 * fSmoothed;
            pfR[j] = fSmoothed;
            ps->ppfRWave[i][j] = 0.0f;
            const float x = pfX[j];
            // With peak detection the mark falls on the first sample lower than its predecessor:
            // for 0.8, 1.2, 1.1 above the threshold it is set at 1.1, one sample after the peak.
            // Without it, the first sample above the threshold is marked once the minimum distance
            // has passed.
            if (x > fSmoothed && ps->pfTimeSinceLastRWaveInSec[i] > fMinDist && (!bPeak || ps->pfOldValue[i] > x))
            {
                ps->ppfRWave[i][j] = 1.0f;
                ps->pfTimeSinceLastRWaveInSec[i] = 0.0f;
            }
            // Kept for samples without a mark too, and across frames, so a peak on the last sample
            // of a frame is found at the first sample of the next.
            ps->pfOldValue[i] = x;
        }
        ps->pfAdaptiveThresholdFiltered[i] = fSmoothed;
        // Time advances by whole frames only, wherever in the frame the mark was set. With frames
        // of 64 samples at 44100 Hz (1.45 ms) and a distance of 0.2 s, the next mark is possible
        // 138 frames later, at 0.2003 s.
        ps->pfTimeSinceLastRWaveInSec[i] += fFrameTime;
    }
    TovixPalCopy2DFloat(ps->ppfRWave, ppfRWaveOut, C, F);
}

int TovixAlgCoreCardioRwavdetAdaptthreshReset(tTovixAlgCoreCardioRwavdetAdaptthresh* ps)
{
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // Counting from zero also blocks marks for the minimum distance after a reset, while the
    // threshold is still finding its level.
    TovixPalSet1DFloatToZero(ps->pfTimeSinceLastRWaveInSec, C);
    // The smoothed threshold starts below zero and climbs from there. At the default coefficients
    // a target of 0 moves it to -0.995 with the first sample.
    TovixPalSet1DFloatToValue(ps->pfAdaptiveThresholdFiltered, C, -1.0f);
    TovixPalSet2DFloatToZero(ps->ppfEcgIn, C, F);
    TovixPalSet2DFloatToZero(ps->ppfEcgDelayed, C, F);
    TovixPalSet2DFloatToZero(ps->ppfAdaptiveThreshold, C, F);
    TovixPalSet2DFloatToZero(ps->ppfAdaptiveThresholdFiltered, C, F);
    TovixPalSet2DFloatToZero(ps->ppfRWave, C, F);
    TovixPalSet1DFloatToZero(ps->pfOldValue, C);
    TovixAlgCoreCommonDelayReset(ps->psDelay);
    return 0;
}

int TovixAlgCoreCardioRwavdetAdaptthreshFree(tTovixAlgCoreCardioRwavdetAdaptthresh* ps)
{
    if (ps == nullptr)
        return 0;
    // The arrays go first, then the delay, which was created under this module's memory management
    // and so must be released before the module itself.
    TovixAlgCoreModuleFreeArrays(&kAdaptType, ps);
    const int iResult = TovixAlgCoreCommonDelayFree(ps->psDelay);
    ps->psDelay = nullptr;
    // When the delay cannot be freed, the module is abandoned instead of destroyed and the delay's
    // result is passed on.
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kAdaptType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kAdaptType, ps);
}

// ------------------------------------------------------------ selector

tTovixAlgCoreCardioRwavdet* TovixAlgCoreCardioRwavdetInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the ECG R wave detection module...", TOVIX_MESSAGE_DEBUG);
    tTovixAlgCoreConfig* psList = nullptr;
    tSel* ps = createAndRead<tSel>(&kSelType, &kSelSettingsTable, psMemParent, psProfilerParent, pcKey, iFrameshift,
                                   fSampleRate, iNumChannels, &psList);
    if (ps == nullptr)
    {
        TovixAlgCoreConfigFree(psList);
        return nullptr;
    }
    const char* pcOwn = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    char pcChild[256];
    int iResult = 0;
    // The enabled flags decide here which children exist. Afterwards a set flag has to mean a
    // valid pointer, since Process and Reset use the child on the flag alone; a failed init
    // therefore clears its flag. The child's bActive is the separate switch looked at in every
    // frame.
    if (ps->bEcgrwavedetThreshEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sThresh", pcOwn);
        ps->psThresh = TovixAlgCoreCardioRwavdetThreshInit(ps->psMemManagement, ps->psProfiler, pcChild, iFrameshift,
                                                           fSampleRate, iNumChannels);
        if (ps->psThresh == nullptr)
        {
            ps->bEcgrwavedetThreshEnabled = 0;
            iResult = -1;
        }
    }
    // After a first failure the remaining children are not created; iResult leads to the common
    // clean-up below.
    if (iResult == 0 && ps->bEcgrwavedetAdaptthreshEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sAdaptthresh", pcOwn);
        ps->psAdaptthresh = TovixAlgCoreCardioRwavdetAdaptthreshInit(ps->psMemManagement, ps->psProfiler, pcChild,
                                                                     iFrameshift, fSampleRate, iNumChannels);
        if (ps->psAdaptthresh == nullptr)
        {
            ps->bEcgrwavedetAdaptthreshEnabled = 0;
            iResult = -1;
        }
    }
    if (iResult == 0 && ps->bSigselEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSigsel", pcOwn);
        // Four inputs and two outputs, all with the full channel count. Their order is fixed by
        // the assignments to apppfSigselIn at the end of this function and to apppfSigselOut in
        // Process.
        const T_INT piIn[4] = {iNumChannels, iNumChannels, iNumChannels, iNumChannels};
        const T_INT piOut[2] = {iNumChannels, iNumChannels};
        ps->psSigsel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, pcChild,
                                                    "ECG R wave detection signal selection", iFrameshift, fSampleRate,
                                                    iFrameshift, 4, piIn, 2, piOut);
        if (ps->psSigsel == nullptr)
        {
            ps->bSigselEnabled = 0;
            iResult = -1;
        }
    }
    // Only now, because the signal selection takes its settings from this list; the two detectors
    // loaded the file themselves.
    TovixAlgCoreConfigFree(psList);
    if (iResult != 0 || TovixAlgCoreModuleAllocArrays(&kSelType, ps) != 0)
    {
        TovixAlgCoreCardioRwavdetFree(ps);
        return nullptr;
    }
    // Possible only after the allocation, which creates these arrays. The pointers then hold for
    // the module's life, so Process need not set them again.
    ps->apppfSigselIn[0] = ps->ppfThreshRWaveOut;
    ps->apppfSigselIn[1] = ps->ppfThreshEcgOut;
    ps->apppfSigselIn[2] = ps->ppfAdaptthreshRWaveOut;
    ps->apppfSigselIn[3] = ps->ppfAdaptthreshEcgOut;
    return ps;
}

// ppfEcg is input and output: on return it holds the ECG that matches the marks, which the
// adaptive detector has delayed. A caller that still needs the undelayed signal has to keep its
// own copy.
void TovixAlgCoreCardioRwavdetProcess(tTovixAlgCoreCardioRwavdet* ps, T_FLOAT** ppfEcg, T_FLOAT** ppfRWave)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // The detectors read this copy, because ppfEcg is overwritten at the end.
    TovixPalCopy2DFloat(ppfEcg, ps->ppfEcgPreprocessedInput, C, F);
    if (ps->bEcgrwavedetThreshEnabled && TovixAlgCoreFieldLoad(&ps->psThresh->bActive))
    {
        TovixAlgCoreCardioRwavdetThreshProcess(ps->psThresh, ps->ppfEcgPreprocessedInput, ps->ppfThreshEcgOut,
                                               ps->ppfThreshRWaveOut);
    }
    else
    {
        // A detector that is off delivers zeros, so the signal selection does not get its last
        // frame again and again.
        TovixPalSet2DFloatToZero(ps->ppfThreshEcgOut, C, F);
        TovixPalSet2DFloatToZero(ps->ppfThreshRWaveOut, C, F);
    }
    // While the adaptive detector is inactive its delay line, threshold and times stand still;
    // they go on from there when it is switched on again.
    if (ps->bEcgrwavedetAdaptthreshEnabled && TovixAlgCoreFieldLoad(&ps->psAdaptthresh->bActive))
    {
        TovixAlgCoreCardioRwavdetAdaptthreshProcess(ps->psAdaptthresh, ps->ppfEcgPreprocessedInput,
                                                    ps->ppfAdaptthreshEcgOut, ps->ppfAdaptthreshRWaveOut);
    }
    else
    {
        TovixPalSet2DFloatToZero(ps->ppfAdaptthreshEcgOut, C, F);
        TovixPalSet2DFloatToZero(ps->ppfAdaptthreshRWaveOut, C, F);
    }
    if (ps->bSigselEnabled && TovixAlgCoreFieldLoad(&ps->psSigsel->bActive))
    {
        // Set in every call, because these buffers belong to the caller and may differ from frame
        // to frame.
        ps->apppfSigselOut[0] = ppfRWave;
        ps->apppfSigselOut[1] = ppfEcg;
        TovixAlgCoreCommonSigselProcess(ps->psSigsel, ps->apppfSigselIn, ps->apppfSigselOut);
    }
    else
    {
        // Without a signal selection the adaptive detector supplies the result, even if the fixed
        // one runs as well. If the adaptive detector is off, both marks and ECG come out as zeros.
        TovixPalCopy2DFloat(ps->ppfAdaptthreshRWaveOut, ppfRWave, C, F);
        TovixPalCopy2DFloat(ps->ppfAdaptthreshEcgOut, ppfEcg, C, F);
    }
}

int TovixAlgCoreCardioRwavdetReset(tTovixAlgCoreCardioRwavdet* ps)
{
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    TovixPalSet2DFloatToZero(ps->ppfEcgPreprocessedInput, C, F);
    TovixPalSet2DFloatToZero(ps->ppfThreshRWaveOut, C, F);
    TovixPalSet2DFloatToZero(ps->ppfThreshEcgOut, C, F);
    TovixPalSet2DFloatToZero(ps->ppfAdaptthreshRWaveOut, C, F);
    TovixPalSet2DFloatToZero(ps->ppfAdaptthreshEcgOut, C, F);
    // The flags guard the pointers: a detector that was not enabled at init does not exist.
    if (ps->bEcgrwavedetThreshEnabled)
        TovixAlgCoreCardioRwavdetThreshReset(ps->psThresh);
    if (ps->bEcgrwavedetAdaptthreshEnabled)
        TovixAlgCoreCardioRwavdetAdaptthreshReset(ps->psAdaptthresh);
    return 0;
}

int TovixAlgCoreCardioRwavdetFree(tTovixAlgCoreCardioRwavdet* ps)
{
    if (ps == nullptr)
        return 0;
    // The children are freed in turn, and the first failure ends the sequence: later children are
    // left alone, the selector is abandoned and the failing result is returned. A child's pointer
    // is cleared whether or not its release worked, so it is not used again.
    int iResult = TovixAlgCoreCardioRwavdetThreshFree(ps->psThresh);
    ps->psThresh = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCardioRwavdetAdaptthreshFree(ps->psAdaptthresh);
        ps->psAdaptthresh = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonSigselFree(ps->psSigsel);
        ps->psSigsel = nullptr;
    }
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kSelType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kSelType, ps);
}
