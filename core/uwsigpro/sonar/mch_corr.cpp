/*
 * Takes one frame of the detection window through two children: the interpolation, which builds
 * the stretched copies of the pulse, and the correlator, which receives them together with the
 * beams. The two are coupled by arrays owned here, the copy frames and two counters per signal and
 * spread. The window frame d steers everything: 0 clears the counters, the following frames fill
 * the copies, one later frame appends silence, and an enabled and active correlator is called at
 * whatever d arrives. Process and Reset need a module that Init has completed, and a window has to
 * start with d = 0, or counts of the previous window carry on.
 */
#include "core/uwsigpro/sonar/mch_corr.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSonarMultichannelCorrelation tMch;

// The extents are read from the module itself, so iNumSignals, iNumSpreads and iMaxStretchedFrames
// must be set before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMch, ppppfSignalsOutFrames, ps->iNumSignals, ps->iNumSpreads, ps->iMaxStretchedFrames,
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMch, ppiFrameCount, ps->iNumSignals, ps->iNumSpreads),
    TOVIX_MODULE_ARRAY(tMch, ppiCalcFrame, ps->iNumSignals, ps->iNumSpreads),
};
// Create, array allocation and destroy all take this one descriptor, so an array added to the
// table above needs no further code in Init or Free.
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tMch, "MchCorr", "Multichannel correlation",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Clears the counters only. The samples in ppppfSignalsOutFrames stay, which is why Reset zeroes
// them separately.
void zeroCounts(tMch* ps)
{
    for (int i = 0; i < ps->iNumSignals; ++i)
        for (int s = 0; s < ps->iNumSpreads; ++s)
            ps->ppiFrameCount[i][s] = ps->ppiCalcFrame[i][s] = 0;
}

}  // namespace

tTovixAlgCoreSonarMultichannelCorrelation* TovixAlgCoreSonarMultichannelCorrelationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBeams, T_INT iNumSpreads, T_FLOAT fDopplerFactorMax,
    T_FLOAT fDopplerFactorMin, T_INT iOversamplingFactorSI, T_INT iNumSuperimposedSI, T_INT iDetectionSamples,
    T_INT iLowerBin, T_INT iUpperBin, T_INT iPulseFrames, T_INT iNumSignals, T_BOOL bLimitedCorr,
    T_BOOL bGaplessBeams, T_BOOL bPreventOverlapping)
{
    TovixAlgCoreMessage("Initialization of the multichannel correlation module...", 0);
    // The frameshift is a divisor further down, and a NaN or infinite factor has no valid
    // conversion to the integer frame count, so both are refused before anything is allocated.
    if (iFrameshift < 1 || iNumSignals < 1 || iNumSpreads < 1 || !std::isfinite(fDopplerFactorMax) ||
        !std::isfinite(fDopplerFactorMin))
        return nullptr;
    tMch* ps = TovixAlgCoreModuleCreate<tMch>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumBins = iFftSize / 2 + 1;
    ps->iNumSpreads = iNumSpreads;
    ps->fDopplerFactorMax = fDopplerFactorMax;
    ps->fDopplerFactorMin = fDopplerFactorMin;
    ps->iOversamplingFactorSI = iOversamplingFactorSI;
    ps->iNumSuperimposedSI = iNumSuperimposedSI;
    // The factors may come in either order, so the larger one sizes the buffer: 1.02 gives
    // trunc(2.02) = 2 frames, 2.5 gives trunc(3.5) = 3, and 0.9 gives 1, which is raised to 2.
    const float fLargest = fDopplerFactorMax > fDopplerFactorMin ? fDopplerFactorMax : fDopplerFactorMin;
    ps->iMaxStretchedFrames = int(std::trunc(double(fLargest) + 1.0));
    if (ps->iMaxStretchedFrames < 2)
        ps->iMaxStretchedFrames = 2;
    ps->iFramesPerFft = iFftSize / iFrameshift;
    ps->iOverlap = iFftSize - iFrameshift;
    ps->iNumBeams = iNumBeams;
    ps->iNumSignals = iNumSignals;
    ps->iPulseFrames = iPulseFrames;
    ps->iDetectionSamples = iDetectionSamples;
    ps->iDetectionFrames = iDetectionSamples / iFrameshift;
    ps->iLowerBin = iLowerBin;
    ps->iUpperBin = iUpperBin;
    // Both edges belong to the band: bins 10 to 20 are 11 bins. An upper edge below the lower one
    // gives an empty band instead of a negative count.
    ps->iNumBandBins = iUpperBin >= iLowerBin ? iUpperBin - iLowerBin + 1 : 0;
    ps->bInterpolationEnabled = 1;
    ps->bCorrelatorEnabled = 1;
    ps->psInterpolation = TovixAlgCoreCommonInterpolationInit(
        ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, iNumSignals, iNumSpreads, fDopplerFactorMax,
        fDopplerFactorMin, iOversamplingFactorSI, iNumSuperimposedSI, iPulseFrames);
    if (ps->psInterpolation == nullptr)
    {
        TovixAlgCoreMessage("Interpolation inititialization failed!", 3);
        // Free skips a null child, so it can also take down a module that has no correlator yet.
        TovixAlgCoreSonarMultichannelCorrelationFree(ps);
        return nullptr;
    }
    TovixAlgCoreMessage("Interpolation inititialization successful.", 0);
    ps->psCorrelator = TovixAlgCoreSonarCorrelationInit(
        ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, iFftSize, iNumBeams, iDetectionSamples,
        iLowerBin, iUpperBin, iPulseFrames, iNumSignals, iNumSpreads, ps->iMaxStretchedFrames, bLimitedCorr,
        bGaplessBeams, bPreventOverlapping);
    if (ps->psCorrelator == nullptr)
    {
        TovixAlgCoreMessage("Correlator inititialization failed!", 3);
        TovixAlgCoreSonarMultichannelCorrelationFree(ps);
        return nullptr;
    }
    TovixAlgCoreMessage("Correlator inititialization successful.", 0);
    // The children exist by now, so a failure here has to go through Free and not just through the
    // module's destroy.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSonarMultichannelCorrelationFree(ps);
        return nullptr;
    }
    zeroCounts(ps);
    return ps;
}

void TovixAlgCoreSonarMultichannelCorrelationProcess(tTovixAlgCoreSonarMultichannelCorrelation* ps,
                                                     T_FLOAT** ppfGenFrames, tTovixAlgCoreComplex** ppcBeams, T_INT d,
                                                     T_FLOAT**** ppppfOut, const T_INT* piActiveSteerCount,
                                                     const T_INT* piActiveSteerDir, T_FLOAT fRxResolution,
                                                     T_FLOAT fTxResolution, T_INT iBeamformerType, T_BOOL bNormalize,
                                                     T_FLOAT fNormalizeValue, T_FLOAT fAngularWidth)
{
    // Must come before the interpolation and the correlator, which both work with these counters.
    if (d == 0)
        zeroCounts(ps);
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const bool bInterpolate = ps->bInterpolationEnabled && TovixAlgCoreFieldLoad(&ps->psInterpolation->bActive);
    // With a pulse of 4 frames the interpolation runs at d = 1 to 5. The flag is 1 at d = 1 alone,
    // which marks the first call of the window.
    if (bInterpolate && d >= 1 && d <= ps->iPulseFrames + 1)
        TovixAlgCoreCommonInterpolationProcess(ps->psInterpolation, ppfGenFrames, ps->ppppfSignalsOutFrames,
                                               d == 1 ? 1 : 0, ps->ppiFrameCount, ps->ppiCalcFrame);
    // One zero frame behind the last stretched frame of every copy.
    if (bInterpolate && d == ps->iPulseFrames + ps->iFramesPerFft)
        for (int i = 0; i < ps->iNumSignals; ++i)
            for (int s = 0; s < ps->iNumSpreads; ++s)
            {
                // All frame slots are cleared, although only one frame is counted below, so no
                // samples of the last interpolation call remain in the buffer. With 4 pulse frames
                // and N = 2R this happens at d = 6, right after the last interpolation at d = 5.
                for (int f = 0; f < ps->iMaxStretchedFrames; ++f)
                    TovixPalSet1DFloatToZero(ps->ppppfSignalsOutFrames[i][s][f], ps->iFrameshift);
                ++ps->ppiFrameCount[i][s];
                ps->ppiCalcFrame[i][s] = 1;
            }
    // Called outside the pulse frames as well, since beams keep arriving through the rest of the
    // window after the copies are complete.
    if (ps->bCorrelatorEnabled && TovixAlgCoreFieldLoad(&ps->psCorrelator->bActive))
        TovixAlgCoreSonarCorrelationProcess(ps->psCorrelator, ps->ppppfSignalsOutFrames, ps->ppiFrameCount,
                                            ps->ppiCalcFrame, ppcBeams, d, ppppfOut, piActiveSteerCount,
                                            piActiveSteerDir, fRxResolution, fTxResolution, iBeamformerType,
                                            bNormalize, fNormalizeValue, fAngularWidth);
}

int TovixAlgCoreSonarMultichannelCorrelationReset(tTovixAlgCoreSonarMultichannelCorrelation* ps)
{
    zeroCounts(ps);
    for (int i = 0; i < ps->iNumSignals; ++i)
        for (int s = 0; s < ps->iNumSpreads; ++s)
            for (int f = 0; f < ps->iMaxStretchedFrames; ++f)
                TovixPalSet1DFloatToZero(ps->ppppfSignalsOutFrames[i][s][f], ps->iFrameshift);
    // Both children are reset even when the first one reports an error; the interpolation's error
    // then takes precedence in the result.
    int iResult = TovixAlgCoreCommonInterpolationReset(ps->psInterpolation);
    const int iCorr = TovixAlgCoreSonarCorrelationReset(ps->psCorrelator);
    return iResult != 0 ? iResult : iCorr;
}

int TovixAlgCoreSonarMultichannelCorrelationFree(tTovixAlgCoreSonarMultichannelCorrelation* ps)
{
    if (ps == nullptr)
        return 0;
    // An interpolation error is kept for the return value but does not stop the teardown. A
    // correlator error does: the module then stays allocated with its correlator pointer still
    // set, and the pointer to the interpolation is already null, so another call does not free
    // that child twice.
    int iInterpolation = 0;
    if (ps->psInterpolation != nullptr)
    {
        iInterpolation = TovixAlgCoreCommonInterpolationFree(ps->psInterpolation);
        ps->psInterpolation = nullptr;
    }
    if (ps->psCorrelator != nullptr)
    {
        const int iResult = TovixAlgCoreSonarCorrelationFree(ps->psCorrelator);
        if (iResult != 0)
            return iResult;
        ps->psCorrelator = nullptr;
    }
    const int iResult = TovixAlgCoreModuleDestroy(&kType, ps);
    return iInterpolation != 0 ? iInterpolation : iResult;
}
