/*
 * Turns the hydrophone spectra into one spectrum and one power value per beam, with all weights
 * worked out before the first frame. Init checks the sizes, allocates the tables, fills the
 * spatial window and gets the shadowing from the array functions. CalcWeightedDelays then folds
 * delays, window and shadowing into pppcWeightedDelay, the only table Process reads. It can be
 * called again with other element positions; window and shadowing are then used as they stand.
 */
#include "core/uwsigpro/sonar/rx_beamformer.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/uwsigpro/common/window.h"

namespace
{

typedef tTovixAlgCoreSonarReceiveBeamformer tRxBf;

// The sizes are read from the instance, so Init has to store the numbers of beams, hydrophones and
// bins before it allocates these tables.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tRxBf, ppfTau, ps->iNumBeams, ps->iNumHydrophones),
    TOVIX_MODULE_ARRAY(tRxBf, pppcDelay, ps->iNumBeams, ps->iNumHydrophones, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tRxBf, pfSpatialWindow, ps->iNumHydrophones),
    TOVIX_MODULE_ARRAY(tRxBf, pppcWeightedDelay, ps->iNumBeams, ps->iNumHydrophones, ps->iNumBins),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tRxBf, "RxBf", "Receive beamformer",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

// Goes from element positions to ppfTau, from there to pppcDelay, and multiplies that by the real
// weights. An error in the first two steps returns before pppcWeightedDelay is touched, so the
// former weights stay in force.
int TovixAlgCoreSonarReceiveBeamformerCalcWeightedDelays(T_FLOAT** ppfElementPositions,
                                                         tTovixAlgCoreSonarReceiveBeamformer* ps)
{
    int iResult = TovixAlgCoreUwsigproCommonArrayAuxFuncCalcDelays(
        ps->psMemManagement, ppfElementPositions, ps->iNumBeams, ps->iNumHydrophones, ps->psArray->iNumDimensions,
        ps->fAngularResolution, ps->fSampleRate, ps->fSoundVelocity, ps->ppfTau);
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreUwsigproCommonArrayAuxFuncCalcSteeringVectors(
        1, ps->iNumBeams, ps->iNumHydrophones, ps->iLowerBin, ps->iUpperBin, ps->iFftSize, ps->ppfTau, ps->pppcDelay);
    if (iResult != 0)
        return iResult;
    // The flag alone is not enough: without a table the window is the only weight.
    const bool bShadow = ps->psArray->bShadowingActive && ps->psArray->ppfElementShadowing != nullptr;
    for (int b = 0; b < ps->iNumBeams; ++b)
        for (int e = 0; e < ps->iNumHydrophones; ++e)
        {
            // One real weight serves all bins of a beam and element, so it changes the amplitude
            // and not the phase. A window value of 0.25 with a shadowing of 0.5 gives 0.125.
            T_FLOAT w = ps->pfSpatialWindow[e];
            if (bShadow)
                w *= ps->psArray->ppfElementShadowing[b][e];
            const tTovixAlgCoreComplex* pcD = ps->pppcDelay[b][e];
            tTovixAlgCoreComplex* pcW = ps->pppcWeightedDelay[b][e];
            for (int k = 0; k < ps->iNumBins; ++k)
            {
                pcW[k].re = pcD[k].re * w;
                pcW[k].im = pcD[k].im * w;
            }
        }
    return 0;
}

tTovixAlgCoreSonarReceiveBeamformer* TovixAlgCoreSonarReceiveBeamformerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    tTovixAlgCoreUwsigproCommonArray* psArray, T_INT iNumHydrophones, T_FLOAT fSoundVelocity,
    T_FLOAT fAngularResolution, T_INT iNumBeams, T_INT iNumBins, T_INT iFftSize, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iLowerBin, T_INT iUpperBin, T_FLOAT fFanWidth, T_INT iWindowType)
{
    TovixAlgCoreMessage("Initialization of the receive beamformer module...", 0);
    // Sizes the tables and the band index: refused rather than written past.
    if (psArray == nullptr || iNumHydrophones < 1 || iNumBeams < 1 || iNumBins < 1 || iLowerBin < 0 ||
        iUpperBin >= iNumBins || psArray->Params.iNumElements != iNumHydrophones || !(fSoundVelocity > 0.0f) ||
        !(fAngularResolution > 0.0f))
        return nullptr;
    tRxBf* ps = TovixAlgCoreModuleCreate<tRxBf>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumHydrophones = iNumHydrophones;
    ps->fSoundVelocity = fSoundVelocity;
    ps->iNumBeams = iNumBeams;
    ps->fAngularResolution = fAngularResolution;
    ps->fFanWidth = fFanWidth;
    ps->iNumBins = iNumBins;
    ps->fPowerScale = 1.0f / T_FLOAT(iNumBins);
    ps->iLowerBin = iLowerBin;
    ps->iUpperBin = iUpperBin;
    // Both ends count: bins 10 to 20 are 11 bins.
    ps->iNumBandBins = iUpperBin >= iLowerBin ? iUpperBin - iLowerBin + 1 : 0;
    ps->iWindowType = iWindowType;
    // Points into the caller's array object, which therefore has to outlive this module.
    ps->psArray = &psArray->Params;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSonarReceiveBeamformerFree(ps);
        return nullptr;
    }
    TovixAlgCoreUwsigproCommonCalcWindow(ps->pfSpatialWindow, iWindowType, iNumHydrophones, 1);
    // The order matters: the left side runs first and provides the shadowing that the weights on
    // the right side are formed with.
    if (TovixAlgCoreUwsigproCommonDetermineElementShadowing(psArray, iNumBeams, fAngularResolution) != 0 ||
        TovixAlgCoreSonarReceiveBeamformerCalcWeightedDelays(ps->psArray->ppfElementPositions, ps) != 0)
    {
        TovixAlgCoreSonarReceiveBeamformerFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSonarReceiveBeamformerProcess(tTovixAlgCoreSonarReceiveBeamformer* ps, T_FLOAT* pfPower,
                                               tTovixAlgCoreComplex** ppcHyd, tTovixAlgCoreComplex** ppcBeams)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int B = ps->iNumBeams, E = ps->iNumHydrophones, K = ps->iNumBins;
    const int k0 = ps->iLowerBin, k1 = ps->iUpperBin;
    TovixPalSet1DFloatToZero(pfPower, B);
    for (int b = 0; b < B; ++b)
    {
        tTovixAlgCoreComplex* pcBeam = ppcBeams[b];
        // Clears the whole row, since the loops below add only to the band and the bins outside it
        // must read 0. ppcBeams must not share memory with ppcHyd, whose spectra are read again
        // for each beam.
        TovixPalSet1DComplexToZero(pcBeam, K);
        for (int e = 0; e < E; ++e)
        {
            const tTovixAlgCoreComplex* pcX = ppcHyd[e];
            const tTovixAlgCoreComplex* pcW = ps->pppcWeightedDelay[b][e];
            for (int k = k0; k <= k1; ++k)
            {
                pcBeam[k].re += pcX[k].re * pcW[k].re - pcX[k].im * pcW[k].im;
                pcBeam[k].im += pcX[k].re * pcW[k].im + pcX[k].im * pcW[k].re;
            }
        }
        // Only band bins enter the sum, but the scale divides by all iNumBins, so a narrower band
        // gives less power at the same level per bin.
        T_FLOAT fSum = 0.0f;
        for (int k = k0; k <= k1; ++k)
            fSum += pcBeam[k].re * pcBeam[k].re + pcBeam[k].im * pcBeam[k].im;
        pfPower[b] = ps->fPowerScale * fSum;
    }
}

int TovixAlgCoreSonarReceiveBeamformerFree(tTovixAlgCoreSonarReceiveBeamformer* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
