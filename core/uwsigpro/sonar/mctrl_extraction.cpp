// The main control unit's decision-map extraction: the sum of the track
// prediction map, the mode-offset pattern and the reduction around the
// area searched last, and the Cartesian position of every map cell.
#include <cmath>

#include "core/pal/matrix.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/common/free_child.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"

namespace
{

typedef tTovixAlgCoreSonarMainCtrlExtraction tExt;
typedef tTovixAlgCoreSonarMainCtrlModeOffset tOff;
typedef tTovixAlgCoreSonarMainCtrlReduction tRed;

const double kDegToRad = 3.14159265358979323846 / 180.0;

// The three maps each keep one part of the sum between calls. pfPositionCart is flat, with x, y
// and z per cell, elevation running fastest, then azimuth, then range.
const tTovixAlgCoreModuleArray kExtArrays[] = {
    TOVIX_MODULE_ARRAY(tExt, pppfDecisionMapPrediction, ps->sGeo.iMapNumRange, ps->sGeo.iMapNumAzimuth,
                       ps->sGeo.iMapNumElevation),
    TOVIX_MODULE_ARRAY(tExt, pppfDecisionMapModeOffset, ps->sGeo.iMapNumRange, ps->sGeo.iMapNumAzimuth,
                       ps->sGeo.iMapNumElevation),
    TOVIX_MODULE_ARRAY(tExt, pppfReductionMap, ps->sGeo.iMapNumRange, ps->sGeo.iMapNumAzimuth,
                       ps->sGeo.iMapNumElevation),
    TOVIX_MODULE_ARRAY(tExt, pfPositionCart,
                       3 * ps->sGeo.iMapNumRange * ps->sGeo.iMapNumAzimuth * ps->sGeo.iMapNumElevation),
};
const tTovixAlgCoreModuleType kExtType = TOVIX_MODULE_TYPE(tExt, "MainCtrlExtraction", "Extraction module",
                                                           TOVIX_MODULE_PROFILER_ALWAYS, kExtArrays,
                                                           TOVIX_MODULE_COUNT(kExtArrays), nullptr, 0);
// Has no arrays: the pattern is written into a map the caller owns, and the module itself just
// remembers which parameters that map was filled with.
const tTovixAlgCoreModuleType kOffType = TOVIX_MODULE_TYPE(tOff, "MainCtrlExtractionModeOffset", "Offset module",
                                                           TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);
// Sized by iMeasDim, while the reduction works on three Cartesian coordinates, so iMeasDim has to
// be at least 3.
const tTovixAlgCoreModuleArray kRedArrays[] = {
    TOVIX_MODULE_ARRAY(tRed, pfStateEstXTemp, ps->iMeasDim),
    TOVIX_MODULE_ARRAY(tRed, ppfCovMatPTemp, ps->iMeasDim, ps->iMeasDim),
    TOVIX_MODULE_ARRAY(tRed, ppfCovMatPTempInv, ps->iMeasDim, ps->iMeasDim),
    TOVIX_MODULE_ARRAY(tRed, ppfAuxBufferCholeskyDecomp, ps->iMeasDim, ps->iMeasDim),
};
const tTovixAlgCoreModuleType kRedType = TOVIX_MODULE_TYPE(tRed, "MainCtrlExtractionReduction", "Reduction module",
                                                           TOVIX_MODULE_PROFILER_ALWAYS, kRedArrays,
                                                           TOVIX_MODULE_COUNT(kRedArrays), nullptr, 0);

void zero(T_FLOAT*** pppf, const tTovixAlgCoreSonarMctrlGeometry& g)
{
    TovixPalSet3DFloatToZero(pppf, g.iMapNumRange, g.iMapNumAzimuth, g.iMapNumElevation);
}

// Adds to what pppfDst already holds, so the target has to be cleared before the first part is
// added.
void add(T_FLOAT*** pppfSrc, T_FLOAT*** pppfDst, const tTovixAlgCoreSonarMctrlGeometry& g)
{
    TovixPalAdd3DFloatTo3DFloat(pppfSrc, pppfDst, g.iMapNumRange, g.iMapNumAzimuth, g.iMapNumElevation);
}

}  // namespace

// ------------------------------------------------------------ mode offset

tTovixAlgCoreSonarMainCtrlModeOffset* TovixAlgCoreSonarMainCtrlModeOffsetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo)
{
    TovixAlgCoreMessage("Initialization of the main control extraction mode offset module...", 0);
    tOff* ps = TovixAlgCoreModuleCreate<tOff>(&kOffType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->sGeo = *psGeo;
    // Puts the remembered parameters into their invalid state, so that the first Process fills the
    // map.
    TovixAlgCoreSonarMainCtrlModeOffsetReset(ps);
    return ps;
}

// Fills pppfMap with fWeight times a pattern over range and azimuth chosen by iMode. The pattern
// depends on nothing but the geometry and these parameters, so it is computed again only when one
// of them changes. The caller must therefore pass the same map each time and leave its content
// alone between calls.
void TovixAlgCoreSonarMainCtrlModeOffsetProcess(tTovixAlgCoreSonarMainCtrlModeOffset* ps, T_FLOAT*** pppfMap,
                                                T_FLOAT fWeight, T_INT iMode, T_FLOAT fSigma)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Exact comparison is intended here: any change, however small, refills the map.
    if (iMode == ps->iCachedMode && fWeight == ps->fCachedWeight && fSigma == ps->fCachedDeviation)
        return;
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    const int Nr = g.iMapNumRange, Na = g.iMapNumAzimuth, Ne = g.iMapNumElevation;
    for (int k = 0; k < Nr; ++k)
    {
        // Runs from 0 up to just below 1: cell 25 of 100 gives 0.25, the last one 0.99.
        const double dRange = double(k) / double(Nr);
        for (int j = 0; j < Na; ++j)
        {
            // Turns the second half of the circle into negative angles, so that the Gaussian is
            // symmetric around azimuth 0. With 36 cells of 10 degrees and a span of 360, cell 35
            // becomes -10 and cell 18 becomes -180.
            const double a = j < Na / 2 ? double(j) * g.fMapAzimuthResolution
                                        : double(j) * g.fMapAzimuthResolution - g.fMapAzimuthSpan;
            // fSigma is in the unit of the azimuth resolution, degrees. At 10 degrees off and a
            // deviation of 20, u is 0.5 and the Gaussian about 0.88.
            const double u = a / double(fSigma);
            const double gj = std::exp(-0.5 * u * u);
            double v;
            // Mode 1 favours directions near azimuth 0, mode 2 near cells, mode 4 far cells; 3 and
            // 5 add the direction to near and far, so their values can approach 2 before
            // weighting. Any other mode gives a map of zeros.
            switch (iMode)
            {
            case 1: v = gj; break;
            case 2: v = 1.0 - dRange; break;
            case 3: v = gj + 1.0 - dRange; break;
            case 4: v = dRange; break;
            case 5: v = gj + dRange; break;
            default: v = 0.0; break;
            }
            // Elevation has no influence, so one value serves the whole row.
            for (int i = 0; i < Ne; ++i)
                pppfMap[k][j][i] = T_FLOAT(double(fWeight) * v);
        }
    }
    // Noted only after the map is complete, as these values state what the map now contains.
    ps->iCachedMode = iMode;
    ps->fCachedWeight = fWeight;
    ps->fCachedDeviation = fSigma;
}

int TovixAlgCoreSonarMainCtrlModeOffsetReset(tTovixAlgCoreSonarMainCtrlModeOffset* ps)
{
    // No case of the switch has the number -1, so the next call with one of the modes 1 to 5
    // cannot match and fills the map again. Whoever zeroes the map must also call this, or the
    // early return would leave it at zero.
    ps->iCachedMode = -1;
    ps->fCachedDeviation = -1.0f;
    ps->fCachedWeight = 0.0f;
    return 0;
}

int TovixAlgCoreSonarMainCtrlModeOffsetFree(tTovixAlgCoreSonarMainCtrlModeOffset* ps)
{
    return TovixAlgCoreModuleDestroy(&kOffType, ps);
}

// -------------------------------------------------------------- reduction

tTovixAlgCoreSonarMainCtrlReduction* TovixAlgCoreSonarMainCtrlReductionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo, T_INT iMeasDim)
{
    TovixAlgCoreMessage("Initialization of the main control extraction reduction module...", 0);
    tRed* ps = TovixAlgCoreModuleCreate<tRed>(&kRedType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Geometry and dimension come first, since the array sizes are taken from iMeasDim.
    ps->sGeo = *psGeo;
    ps->iMeasDim = iMeasDim;
    if (TovixAlgCoreModuleAllocArrays(&kRedType, ps) != 0)
    {
        TovixAlgCoreMessage("Position vector allocation failed!", 3);
        TovixAlgCoreModuleDestroy(&kRedType, ps);
        return nullptr;
    }
    TovixAlgCoreSonarMainCtrlReductionReset(ps);
    return ps;
}

// Lowers the map around the position searched last and lets it recover elsewhere. The map is
// recursive: each call halves the old value and adds 0.5 less the weighted Gaussian, so pppfMap
// must keep its content from call to call. The position (fRho, fPhi, fTheta) is spherical, with
// both angles in degrees.
void TovixAlgCoreSonarMainCtrlReductionProcess(tTovixAlgCoreSonarMainCtrlReduction* ps, T_FLOAT*** pppfMap,
                                               T_FLOAT fWeight, const T_FLOAT* pfPositionCart, T_INT iMode,
                                               T_FLOAT fAreaSum, T_FLOAT fVolumeWeighting, T_FLOAT fErrorCovariance,
                                               T_FLOAT fRho, T_FLOAT fPhi, T_FLOAT fTheta)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    // The 90 degrees turn elevation into the polar angle, so elevation 0 lies in the x-y plane:
    // range 10, azimuth 90 and elevation 0 give (0, 10, 0). The cell positions use the same
    // convention; if just one of the two changed, the distances below would be wrong.
    const double th = (double(fTheta) + 90.0) * kDegToRad, ph = double(fPhi) * kDegToRad;
    T_FLOAT* c = ps->pfStateEstXTemp;
    c[0] = T_FLOAT(fRho * std::sin(th) * std::cos(ph));
    c[1] = T_FLOAT(fRho * std::sin(th) * std::sin(ph));
    c[2] = T_FLOAT(fRho * std::cos(th));
    // Mode 1 scales the variance by the last area's sum: before any area
    // (sum 0) there is no Gaussian, only the decay and the constant.
    const T_FLOAT v = iMode == 1 ? fAreaSum * fVolumeWeighting : fErrorCovariance;
    // A NaN fails the first comparison and an infinite value the second, so both leave the
    // Gaussian out, just like a variance of 0.
    bool bGauss = v > 0.0f && std::isfinite(v);
    if (bGauss)
    {
        // The same variance on all three axes without cross terms, so the quadratic form below
        // equals the squared distance divided by v.
        TovixPalSet2DFloatToZero(ps->ppfCovMatPTemp, 3, 3);
        for (int i = 0; i < 3; ++i)
            ps->ppfCovMatPTemp[i][i] = v;
        // A failed inversion is no error for the caller; the map then only decays towards 1 as it
        // does without a Gaussian.
        bGauss = TovixPalInvertPosDef2DFloat(ps->ppfCovMatPTemp, ps->ppfAuxBufferCholeskyDecomp,
                                             ps->ppfCovMatPTempInv, 3) == 0;
    }
    T_FLOAT** S = ps->ppfCovMatPTempInv;
    // Counts cells in the order in which Extraction's Init filled pfPositionCart. It advances in
    // the innermost loop and is not reset in between, so the three loops must keep their order.
    int iCell = 0;
    for (int r = 0; r < g.iMapNumRange; ++r)
        for (int a = 0; a < g.iMapNumAzimuth; ++a)
        {
            T_FLOAT* pfRow = pppfMap[r][a];
            for (int e = 0; e < g.iMapNumElevation; ++e, ++iCell)
            {
                T_FLOAT fGauss = 0.0f;
                if (bGauss)
                {
                    const T_FLOAT d0 = pfPositionCart[3 * iCell] - c[0];
                    const T_FLOAT d1 = pfPositionCart[3 * iCell + 1] - c[1];
                    const T_FLOAT d2 = pfPositionCart[3 * iCell + 2] - c[2];
                    // With v = 4 and a cell at distance 2, q is 4 / 4 = 1 and the Gaussian
                    // exp(-0.5), about 0.61.
                    const T_FLOAT q = d0 * (S[0][0] * d0 + S[0][1] * d1 + S[0][2] * d2) +
                                      d1 * (S[1][0] * d0 + S[1][1] * d1 + S[1][2] * d2) +
                                      d2 * (S[2][0] * d0 + S[2][1] * d1 + S[2][2] * d2);
                    fGauss = std::exp(-0.5f * q);
                }
                // Far from the position a map starting at 0 goes 0.5, 0.75, 0.875 and on towards
                // 1. Where the Gaussian stays at G the value settles at 1 - 2 * fWeight * G, so a
                // weight of 0.5 pulls the centre towards 0.
                pfRow[e] = 0.5f * pfRow[e] + (0.5f - fWeight * fGauss);
            }
        }
}

// Clears the work buffers only. The recursive map belongs to the extraction, which zeroes it in
// its own Reset.
int TovixAlgCoreSonarMainCtrlReductionReset(tTovixAlgCoreSonarMainCtrlReduction* ps)
{
    TovixPalSet1DFloatToZero(ps->pfStateEstXTemp, ps->iMeasDim);
    TovixPalSet2DFloatToZero(ps->ppfCovMatPTemp, ps->iMeasDim, ps->iMeasDim);
    TovixPalSet2DFloatToZero(ps->ppfCovMatPTempInv, ps->iMeasDim, ps->iMeasDim);
    TovixPalSet2DFloatToZero(ps->ppfAuxBufferCholeskyDecomp, ps->iMeasDim, ps->iMeasDim);
    return 0;
}

int TovixAlgCoreSonarMainCtrlReductionFree(tTovixAlgCoreSonarMainCtrlReduction* ps)
{
    return TovixAlgCoreModuleDestroy(&kRedType, ps);
}

// ------------------------------------------------------------- extraction

tTovixAlgCoreSonarMainCtrlExtraction* TovixAlgCoreSonarMainCtrlExtractionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo, T_INT iStateDim, T_INT iMeasDim,
    T_INT iNumPredictionLines, T_INT iNumPredictionPoints, T_FLOAT fPredictionTimeStep,
    T_FLOAT fPredictionHalfAngle)
{
    TovixAlgCoreMessage("Initialization of the main control extraction module...", 0);
    tExt* ps = TovixAlgCoreModuleCreate<tExt>(&kExtType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Has to run before the arrays are allocated, because their extents and the loops below read
    // ps->sGeo.
    TovixAlgCoreSonarMctrlKeepPredictionSetup(ps, *psGeo, iStateDim, iMeasDim, iNumPredictionLines,
                                              iNumPredictionPoints, fPredictionTimeStep, fPredictionHalfAngle);
    // Standing switches of the three parts. Process additionally takes one switch per part and
    // call, and a part runs only when both are set.
    ps->bPrediction = ps->bModeOffset = ps->bReduction = 1;
    bool bFailed = TovixAlgCoreModuleAllocArrays(&kExtType, ps) != 0;
    if (bFailed)
        TovixAlgCoreMessage("Main control unit decision map prediction allocation failed!", 3);
    else
    {
        const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
        zero(ps->pppfDecisionMapPrediction, g);
        zero(ps->pppfDecisionMapModeOffset, g);
        zero(ps->pppfReductionMap, g);
        int iCell = 0;
        // Positions are computed once, as the geometry is fixed after Init. Range cell 20 at a
        // resolution of 0.5 and azimuth cell 9 of 10 degrees give (0, 10, 0) at elevation 0. The
        // azimuth is not folded to negative angles here, since sine and cosine are the same for
        // 350 and -10 degrees.
        for (int k = 0; k < g.iMapNumRange; ++k)
            for (int j = 0; j < g.iMapNumAzimuth; ++j)
                for (int i = 0; i < g.iMapNumElevation; ++i, ++iCell)
                {
                    const double rho = double(k) * g.fMapRangeResolution;
                    const double phi = double(j) * g.fMapAzimuthResolution * kDegToRad;
                    const double th = (double(i) * g.fMapElevationResolution + 90.0) * kDegToRad;
                    ps->pfPositionCart[3 * iCell] = T_FLOAT(rho * std::sin(th) * std::cos(phi));
                    ps->pfPositionCart[3 * iCell + 1] = T_FLOAT(rho * std::sin(th) * std::sin(phi));
                    ps->pfPositionCart[3 * iCell + 2] = T_FLOAT(rho * std::cos(th));
                }
        ps->psPrediction = TovixAlgCoreSonarMainCtrlPredictionInit(
            ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, psGeo, iStateDim, iMeasDim,
            iNumPredictionLines, iNumPredictionPoints, fPredictionTimeStep, fPredictionHalfAngle);
        ps->psModeOffset =
            TovixAlgCoreSonarMainCtrlModeOffsetInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, psGeo);
        ps->psReduction = TovixAlgCoreSonarMainCtrlReductionInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                                 fSampleRate, psGeo, iMeasDim);
        // All three children are attempted before the check, so at failure some may exist and
        // others be null; Free below is handed that mixture.
        bFailed = ps->psPrediction == nullptr || ps->psModeOffset == nullptr || ps->psReduction == nullptr;
    }
    if (bFailed)
    {
        TovixAlgCoreSonarMainCtrlExtractionFree(ps);
        return nullptr;
    }
    return ps;
}

// Writes the sum of the enabled parts into pppfDecisionMap. The parts are computed in maps of
// their own and then added, because the mode offset is reused between calls and the reduction
// builds on its previous values; neither could work directly in the output.
void TovixAlgCoreSonarMainCtrlExtractionProcess(
    tTovixAlgCoreSonarMainCtrlExtraction* ps, T_FLOAT*** pppfDecisionMap, T_FLOAT fPredictionWeight,
    const tTovixAlgCoreSonarDetectionSet* psSet, T_FLOAT fSoundVelocity, T_FLOAT fModeOffsetWeight,
    T_INT iExtractionMode, T_FLOAT fModeOffsetDeviation, T_FLOAT fReductionWeight, T_INT iReductionMode,
    T_FLOAT fLastAreaSum, T_FLOAT fVolumeWeighting, T_FLOAT fErrorCovariance, T_FLOAT fLastRange,
    T_FLOAT fLastAzimuth, T_FLOAT fLastElevation, T_BOOL bPredictionOn, T_BOOL bModeOffsetOn, T_BOOL bReductionOn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    // The output is built afresh in each call. With all parts switched off it stays zero.
    zero(pppfDecisionMap, g);
    if (ps->bPrediction && ps->psPrediction != nullptr && bPredictionOn)
    {
        TovixAlgCoreSonarMainCtrlPredictionProcess(ps->psPrediction, ps->pppfDecisionMapPrediction, fPredictionWeight,
                                                   ps->pfPositionCart, psSet, fSoundVelocity);
        add(ps->pppfDecisionMapPrediction, pppfDecisionMap, g);
    }
    if (ps->bModeOffset && ps->psModeOffset != nullptr && bModeOffsetOn)
    {
        TovixAlgCoreSonarMainCtrlModeOffsetProcess(ps->psModeOffset, ps->pppfDecisionMapModeOffset, fModeOffsetWeight,
                                                   iExtractionMode, fModeOffsetDeviation);
        // Needed even when the call above returned early with its stored pattern, as the output
        // was cleared at the start.
        add(ps->pppfDecisionMapModeOffset, pppfDecisionMap, g);
    }
    // While this part is switched off its map is neither updated nor cleared: the recovery pauses
    // and goes on from the old values when the part is switched on again.
    if (ps->bReduction && ps->psReduction != nullptr && bReductionOn)
    {
        TovixAlgCoreSonarMainCtrlReductionProcess(ps->psReduction, ps->pppfReductionMap, fReductionWeight,
                                                  ps->pfPositionCart, iReductionMode, fLastAreaSum, fVolumeWeighting,
                                                  fErrorCovariance, fLastRange, fLastAzimuth, fLastElevation);
        add(ps->pppfReductionMap, pppfDecisionMap, g);
    }
}

int TovixAlgCoreSonarMainCtrlExtractionReset(tTovixAlgCoreSonarMainCtrlExtraction* ps)
{
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    // Clearing the mode-offset map goes together with the reset of its child below, which makes
    // the next Process fill it again.
    if (ps->bPrediction)
        zero(ps->pppfDecisionMapPrediction, g);
    if (ps->bModeOffset)
        zero(ps->pppfDecisionMapModeOffset, g);
    if (ps->bReduction)
        zero(ps->pppfReductionMap, g);
    int iResult = 0;
    if (ps->bPrediction && ps->psPrediction != nullptr)
        iResult = TovixAlgCoreSonarMainCtrlPredictionReset(ps->psPrediction);
    // The children are reset in turn until one reports an error; that error is returned and the
    // children after it are not reset.
    if (iResult == 0 && ps->bModeOffset && ps->psModeOffset != nullptr)
        iResult = TovixAlgCoreSonarMainCtrlModeOffsetReset(ps->psModeOffset);
    if (iResult == 0 && ps->bReduction && ps->psReduction != nullptr)
        iResult = TovixAlgCoreSonarMainCtrlReductionReset(ps->psReduction);
    return iResult;
}

int TovixAlgCoreSonarMainCtrlExtractionFree(tTovixAlgCoreSonarMainCtrlExtraction* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult;
    // The assignments inside the condition keep the first error and skip the rest. The module
    // itself is then not destroyed either, so it still holds the children that were not freed.
    if ((iResult = TovixUwsigproFreeChild(&ps->psPrediction, TovixAlgCoreSonarMainCtrlPredictionFree)) != 0 ||
        (iResult = TovixUwsigproFreeChild(&ps->psModeOffset, TovixAlgCoreSonarMainCtrlModeOffsetFree)) != 0 ||
        (iResult = TovixUwsigproFreeChild(&ps->psReduction, TovixAlgCoreSonarMainCtrlReductionFree)) != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kExtType, ps);
}
