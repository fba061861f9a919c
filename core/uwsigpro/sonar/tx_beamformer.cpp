/*
 * Fills complex weight tables that steer signal spectra over a projector array and applies them
 * frame by frame. Init checks the sizes, allocates the tables and has CalcWeights fill them in
 * stages: delays from the element positions, phase factors from the delays, then one table per
 * steered mode as phase factor times real weight. Process clears the projectors' band and adds one
 * weighted signal spectrum per steering entry. Reset refills the same tables in place, so the
 * sizes settled in Init stay fixed. The snapping helpers at the end are plain arithmetic and share
 * no state with the rest.
 */
#include "core/uwsigpro/sonar/tx_beamformer.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/uwsigpro/common/window.h"

namespace
{

typedef tTovixAlgCoreSonarTransmitBeamformer tTxBf;

const double kPi = 3.14159265358979323846;

// The size expressions read the counts in ps, so Init has to set iNumProjectors, iNumBins and the
// final iNumGridDirections before it allocates.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tTxBf, pfWeightWindow, ps->iNumProjectors),
    TOVIX_MODULE_ARRAY(tTxBf, pfWeightsIdeal, ps->iNumProjectors),
    TOVIX_MODULE_ARRAY(tTxBf, ppfBroadsZeroBF, ps->iNumGridDirections, ps->iNumProjectors),
    TOVIX_MODULE_ARRAY(tTxBf, ppfTau, ps->iNumGridDirections, ps->iNumProjectors),
    TOVIX_MODULE_ARRAY(tTxBf, pppcDelay, ps->iNumGridDirections, ps->iNumProjectors, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTxBf, pppcTransBFNotch, ps->iNumGridDirections, ps->iNumProjectors, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTxBf, pppcSteeredBf, ps->iNumGridDirections, ps->iNumProjectors, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tTxBf, pppcArealBf, ps->iNumGridDirections, ps->iNumProjectors, ps->iNumBins),
};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tTxBf, "TxBf", "Transmit beamformer",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Clears bins outside the band and rows past the fan as well. CalcWeights writes neither
// afterwards, so they stay zero in the mode tables.
void zeroTable(const tTxBf* ps, tTovixAlgCoreComplex*** pppc)
{
    for (int k = 0; k < ps->iNumGridDirections; ++k)
        for (int p = 0; p < ps->iNumProjectors; ++p)
            for (int b = 0; b < ps->iNumBins; ++b)
                pppc[k][p][b].re = pppc[k][p][b].im = 0.0f;
}

// Maps a mode to its table. Type 3 and unknown numbers give null: type 3 has its own branch in
// Process, and an unknown type leaves the projectors' band at zero.
tTovixAlgCoreComplex*** tableOf(const tTxBf* ps, int iType)
{
    switch (iType)
    {
    case 0:
        return ps->pppcTransBFNotch;
    case 1:
        return ps->pppcSteeredBf;
    case 2:
        return ps->pppcArealBf;
    default:
        return nullptr;
    }
}

int clampInt(int i, int iLow, int iHigh)
{
    return i < iLow ? iLow : (i > iHigh ? iHigh : i);
}

}  // namespace

tTovixAlgCoreSonarTransmitBeamformer* TovixAlgCoreSonarTransmitBeamformerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    tTovixAlgCoreUwsigproCommonArray* psArray, T_INT iBeamformerType, const T_INT* piOmniActiveStave,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumHydrophones, T_INT iNumProjectors, T_INT iLowerBin,
    T_INT iUpperBin, T_INT iNumBins, T_FLOAT fSoundVelocity, T_FLOAT fInterStaveDistance,
    T_FLOAT fAngularResolution, T_FLOAT fFanWidth, T_INT iNumSignals, T_INT iWindowType, T_INT iBeamAreaWidth)
{
    TovixAlgCoreMessage("Initialization of the signal generation transmit beamformer module...", 0);
    // The negated comparisons also refuse NaN, which a plain "<= 0" test would let through. Two
    // bins are the minimum because the FFT size below is 2 * iNumBins - 2, which would be 0 for
    // one bin. A lower bin above the upper one passes; the band is then empty and the bin loops
    // here do not run.
    if (psArray == nullptr || iNumProjectors < 1 || iNumSignals < 1 || iNumBins < 2 || iLowerBin < 0 ||
        iUpperBin > iNumBins - 1 || !(fAngularResolution > 0.0f) || !(fFanWidth >= 0.0f) ||
        !(fSoundVelocity > 0.0f))
    {
        TovixAlgCoreMessagef(3,
                             "Transmit beamformer: %d projectors, %d signals, bins %d to %d of %d, resolution %g "
                             "degrees cannot be processed.",
                             int(iNumProjectors), int(iNumSignals), int(iLowerBin), int(iUpperBin), int(iNumBins),
                             double(fAngularResolution));
        return nullptr;
    }
    tTxBf* ps = TovixAlgCoreModuleCreate<tTxBf>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreSonarTransmitKeepArrayAndBand(ps, iNumHydrophones, iNumProjectors, fInterStaveDistance, fSoundVelocity,
                                              iNumBins, iLowerBin, iUpperBin);
    ps->fAngularResolution = fAngularResolution;
    ps->fFanWidth = fFanWidth;
    // Inverse of bins = size / 2 + 1 for a real signal's spectrum: 257 bins belong to an FFT of
    // 512.
    ps->iFftSize = 2 * iNumBins - 2;
    ps->fGridResolution = 1.0f;
    ps->fGridSpan = 180.0f;
    // Both edges of the fan count, hence the + 1: 120 degrees at a resolution of 2 gives 61
    // directions. A remainder is cut off: 125 degrees at 10 gives 13.
    ps->iNumSteerDirections = int(std::trunc(double(fFanWidth) / double(fAngularResolution))) + 1;
    ps->iNumGridDirections = int(std::trunc(double(ps->fGridSpan) / double(ps->fGridResolution))) + 1;
    // A fan of more directions than the grid (a fan wider than 180 degrees
    // at 1 degree) gets rows for all of them rather than writing past 181.
    if (ps->iNumGridDirections < ps->iNumSteerDirections)
        ps->iNumGridDirections = ps->iNumSteerDirections;
    ps->iNumSignals = iNumSignals;
    ps->iNumDimensions = psArray->Params.iNumDimensions;
    // This pointer and piOmniActiveStave are borrowed and must outlive the module. Reset reads the
    // positions again and Process reads the staves during type 3 frames, so later changes behind
    // the pointers take effect there.
    ps->ppfElementPositions = psArray->Params.ppfElementPositions;
    ps->piOmniActiveStave = piOmniActiveStave;
    ps->iWindowType = iWindowType;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSonarTransmitBeamformerFree(ps);
        return nullptr;
    }
    for (int p = 0; p < iNumProjectors; ++p)
        ps->pfWeightWindow[p] = 1.0f;
    TovixAlgCoreUwsigproCommonCalcWindow(ps->pfWeightWindow, iWindowType, iNumProjectors, 0);
    // Comes last because CalcWeights takes the counts, the band, the window and the allocated
    // tables from ps.
    if (TovixAlgCoreSonarTransmitBeamformerCalcWeights(ps, ps->ppfElementPositions, iBeamformerType,
                                                       iBeamAreaWidth) != 0)
    {
        TovixAlgCoreMessage("Transmit beamformer: the element delays of the transmit array cannot be computed "
                            "(more than two coordinates?).",
                            3);
        TovixAlgCoreSonarTransmitBeamformerFree(ps);
        return nullptr;
    }
    return ps;
}

// Fills the tables of types 0 to 2 whatever iBeamformerType is, which lets Process switch between
// them without a rebuild; a new area width does need one. A return of 1 comes before the mode
// tables are filled, so they are all zeros then.
int TovixAlgCoreSonarTransmitBeamformerCalcWeights(tTovixAlgCoreSonarTransmitBeamformer* ps,
                                                   T_FLOAT** ppfElementPositions, T_INT iBeamformerType,
                                                   T_INT iBeamAreaWidth)
{
    const int P = ps->iNumProjectors, R = ps->iNumGridDirections;
    ps->iBeamformerType = iBeamformerType;
    ps->fBeamAreaWidth = T_FLOAT(iBeamAreaWidth);
    // 1.
    for (int k = 0; k < R; ++k)
    {
        // Cleared over all R rows, while the steps below fill just the N rows of the fan.
        TovixPalSet1DFloatToZero(ps->ppfTau[k], P);
        TovixPalSet1DFloatToZero(ps->ppfBroadsZeroBF[k], P);
    }
    zeroTable(ps, ps->pppcDelay);
    zeroTable(ps, ps->pppcTransBFNotch);
    zeroTable(ps, ps->pppcSteeredBf);
    zeroTable(ps, ps->pppcArealBf);
    // 2. Sinc weights of the area width, unit sum.
    const double W = double(iBeamAreaWidth);
    double dSum = 0.0;
    for (int p = 0; p < P; ++p)
    {
        // The distance from the array's centre, in projectors, scaled by the area width. With P =
        // 3 and W = 90, x is -pi/2, 0 and pi/2, the raw weights are 0.637, 1 and 0.637, and the
        // division by their sum 2.273 gives 0.28, 0.44 and 0.28. W = 0 makes every x zero and ends
        // in equal weights 1 / P.
        const double x = (p - (P - 1) * 0.5) * (W / 180.0) * kPi;
        ps->pfWeightsIdeal[p] = T_FLOAT(x == 0.0 ? 1.0 : std::sin(x) / x);
        dSum += ps->pfWeightsIdeal[p];
    }
    // The sum can vanish: P = 2 and W = 360 put both projectors on zeros of the sinc. The weights
    // then stay near zero instead of being blown up by the division.
    if (std::fabs(dSum) > 1e-9)
        for (int p = 0; p < P; ++p)
            ps->pfWeightsIdeal[p] = T_FLOAT(ps->pfWeightsIdeal[p] / dSum);
    // 3. and 4. Delays and phase factors of the fan's directions.
    const int N = ps->iNumSteerDirections;
    if (TovixAlgCoreUwsigproCommonArrayAuxFuncCalcDelays(ps->psMemManagement, ppfElementPositions, N, P,
                                                         ps->iNumDimensions, ps->fAngularResolution,
                                                         ps->fSampleRate, ps->fSoundVelocity, ps->ppfTau) != 0)
        return 1;
    if (TovixAlgCoreUwsigproCommonArrayAuxFuncCalcSteeringVectors(1, N, P, ps->iLowerBin, ps->iUpperBin,
                                                                  ps->iFftSize, ps->ppfTau, ps->pppcDelay) != 0)
        return 1;
    // 5. A single projector cannot form a null: it keeps the weight 1.
    const int iMiddle = clampInt(int(std::trunc(P * 0.5 + 0.5)), 0, P - 1);
    // Chosen so that the notch weights add up to zero: with P = 5 the others get -0.25 each, and 1
    // - 4 * 0.25 = 0. For P = 1 the division by zero is avoided, and the clamp above brings index
    // 1 back to 0.
    const float fOthers = P > 1 ? -1.0f / float(P - 1) : 0.0f;
    for (int k = 0; k < N; ++k)
        for (int p = 0; p < P; ++p)
        {
            ps->ppfBroadsZeroBF[k][p] = p == iMiddle ? 1.0f : fOthers;
            const float fNotch = ps->ppfBroadsZeroBF[k][p], fWindow = ps->pfWeightWindow[p];
            const float fAreal = ps->pfWeightsIdeal[p];
            for (int b = ps->iLowerBin; b <= ps->iUpperBin; ++b)
            {
                // The real weights scale both parts alike, so they change the amplitude and leave
                // the steering phase as it is.
                const tTovixAlgCoreComplex d = ps->pppcDelay[k][p][b];
                ps->pppcTransBFNotch[k][p][b] = {d.re * fNotch, d.im * fNotch};
                ps->pppcSteeredBf[k][p][b] = {d.re * fWindow, d.im * fWindow};
                ps->pppcArealBf[k][p][b] = {d.re * fWindow * fAreal, d.im * fWindow * fAreal};
            }
        }
    // 6.
    ps->pppcActiveTable = tableOf(ps, iBeamformerType);
    return 0;
}

// Takes the table from its own iBeamformerType argument, not from pppcActiveTable, so the type may
// differ from the one the last rebuild was given.
void TovixAlgCoreSonarTransmitBeamformerProcess(tTovixAlgCoreSonarTransmitBeamformer* ps,
                                                tTovixAlgCoreComplex** ppcSignals,
                                                tTovixAlgCoreComplex** ppcProjectors, const T_INT* piSteerCount,
                                                const T_INT* piSteerDir, T_INT iBeamformerType)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int P = ps->iNumProjectors, lo = ps->iLowerBin, hi = ps->iUpperBin;
    // Needed because the entries below add; without it the previous frame would stay in the sum.
    // Bins outside the band are left as the caller had them.
    for (int p = 0; p < P; ++p)
        for (int b = lo; b <= hi; ++b)
            ppcProjectors[p][b].re = ppcProjectors[p][b].im = 0.0f;
    tTovixAlgCoreComplex*** pppcTable = tableOf(ps, iBeamformerType);
    // A null count means no steering entries, and the band then stays silent.
    const int n = piSteerCount != nullptr ? *piSteerCount : 0;
    for (int i = 0; i < n; ++i)
    {
        // Signals are reused in turn: with 3 signals, entries 0 to 4 send signals 0, 1, 2, 0 and
        // 1.
        const int s = i % ps->iNumSignals;
        if (iBeamformerType == 3)
        {
            // The stave number comes from memory the sonar owns, so it is limited to the
            // projectors before it serves as an index. The entry's direction is not read for this
            // type.
            const int p = clampInt(ps->piOmniActiveStave[s], 0, P - 1);
            for (int b = lo; b <= hi; ++b)
            {
                ppcProjectors[p][b].re += ppcSignals[s][b].re;
                ppcProjectors[p][b].im += ppcSignals[s][b].im;
            }
        }
        else if (pppcTable != nullptr)
        {
            // The steering entries are written by the tab while frames run:
            // a row outside the fan is limited to it.
            const int k = clampInt(piSteerDir[i], 0, ps->iNumSteerDirections - 1);
            TovixAlgCoreUwsigproCommonArrayAuxFuncAddWeightedSpectrum(ppcSignals[s], pppcTable[k], ppcProjectors, P, lo,
                                                                      hi);
        }
    }
}

// Allocates no tables: the positions, the counts and the window from Init are used again.
int TovixAlgCoreSonarTransmitBeamformerReset(tTovixAlgCoreSonarTransmitBeamformer* ps, T_INT iBeamformerType,
                                             T_INT iBeamAreaWidth)
{
    return TovixAlgCoreSonarTransmitBeamformerCalcWeights(ps, ps->ppfElementPositions, iBeamformerType,
                                                          iBeamAreaWidth);
}

// Init's failure paths also come here, with a module whose arrays or weights may be incomplete.
int TovixAlgCoreSonarTransmitBeamformerFree(tTovixAlgCoreSonarTransmitBeamformer* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

namespace sonar_txbf
{

float usableResolution(float fResolution)
{
    // The comparison is false for NaN, so NaN takes the branch that returns 1, and the divisions
    // below have a divisor of at least 1.
    return fResolution >= 1.0f ? fResolution : 1.0f;
}

int snapTowardZero(int iValue, float fResolution)
{
    const float r = usableResolution(fResolution);
    // The integer conversion does the truncation, alike for both signs: 7 at resolution 3 is 2.33
    // steps, becomes 2 and gives 6; -7 gives -6.
    const int k = int(float(iValue) / r);
    return int(float(k) * r);
}

int snapNearest(int iValue, float fResolution)
{
    const float r = usableResolution(fResolution);
    // The half step takes the sign of the value because the conversion to int cuts toward zero. At
    // resolution 4, -7 becomes -1.75 - 0.5 = -2.25, then -2 steps and -8; adding 0.5 instead would
    // end at -4.
    const float x = iValue < 0 ? float(iValue) / r - 0.5f : float(iValue) / r + 0.5f;
    return int(r) * int(x);
}

}  // namespace sonar_txbf
