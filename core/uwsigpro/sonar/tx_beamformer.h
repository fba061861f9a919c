#ifndef TOVIX_CORE_UWSIGPRO_SONAR_TX_BEAMFORMER_H
#define TOVIX_CORE_UWSIGPRO_SONAR_TX_BEAMFORMER_H
// Transmit beamformer of the active sonar (context "TxBf"), the last stage
// of its signal generation: spreads each sent signal's spectrum over the
// projectors with per-projector phase factors and weights.  Four modes
// (BeamformerType):
//   0 steered notch: a null at the signal's direction (weights 1 on the
//     middle projector, -1 / (P - 1) on the others, so they cancel there);
//   1 steered beam: the main lobe at the signal's direction, weighted by the
//     transmit window over the projectors (not normalised);
//   2 pseudo-omnidirectional: the fan cut into beam areas, area i sending
//     signal i mod signals with the steered weights broadened by sinc
//     weights of the area's width;
//   3 omnidirectional: each signal on one projector (its active stave).
//
// Direction grid: row k of every table is the direction (d0 + k) x
// fAngularResolution - 180 degrees with d0 = trunc((360 / resolution -
// iNumSteerDirections) x 0.5 + 1), the fan centred on broadside; the
// sonar's steering tables hold row numbers.  Angles are those of the
// receive beams: the look direction of angle phi is (sin phi, -cos phi) in
// the array's coordinates.  A projector that lies toward the look direction
// (delay tau > 0 samples) sends later, by exp(-j 2 pi k tau / L), so that
// the wavefronts meet in phase in the look direction: the main lobe (and
// the notch) lies at the steering angle, not at its mirror image.
//
// The sinc weights of pseudo-omnidirectional mode are divided by their sum
// (unit gain towards the area's centre); a product with their sum would
// scale the areas' amplitudes with the square of that sum.
//
// Tables: 181 rows (more when the fan holds more directions), each
// [projectors][bins], built at init and at reset.  Process allocates
// nothing and writes only the processed band of the projector spectra.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/array.h"

typedef struct tTovixAlgCoreSonarTransmitBeamformer
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumHydrophones, iNumProjectors;
    T_FLOAT fInterStaveDistance, fSoundVelocity;  // m, m/s
    T_FLOAT fAngularResolution, fFanWidth;         // degrees
    T_INT iFftSize, iNumBins, iNumBandBins, iLowerBin, iUpperBin;
    T_FLOAT fGridResolution, fGridSpan;            // 1 and 180 degrees
    T_INT iNumGridDirections;                      // rows of every table: 181, or the steering directions if more
    T_INT iNumSteerDirections;                     // trunc(fan / resolution) + 1
    T_INT iNumSignals;
    T_INT iNumDimensions;
    T_FLOAT** ppfElementPositions;                 // the transmit array's [dims][projectors], not owned
    const T_INT* piOmniActiveStave;                // the sonar's [signals], not owned
    T_INT iWindowType;
    T_INT iBeamformerType;                         // the type the active table was chosen for
    T_FLOAT fBeamAreaWidth;                        // degrees
    T_FLOAT* pfWeightWindow;                       // [projectors]
    T_FLOAT* pfWeightsIdeal;                       // [projectors] sinc weights, sum 1
    T_FLOAT** ppfBroadsZeroBF;                     // [rows][projectors] notch weights
    T_FLOAT** ppfTau;                              // [rows][projectors] samples
    tTovixAlgCoreComplex*** pppcDelay;             // [rows][projectors][bins]
    tTovixAlgCoreComplex*** pppcTransBFNotch;      // type 0
    tTovixAlgCoreComplex*** pppcSteeredBf;         // type 1
    tTovixAlgCoreComplex*** pppcArealBf;           // type 2
    tTovixAlgCoreComplex*** pppcActiveTable;       // of iBeamformerType; null for type 3
} tTovixAlgCoreSonarTransmitBeamformer;

// The array and the processing band the signal generation hands down to its
// transmit beamformer: both keep them in fields of these names (the band's
// bins iLowerBin .. iUpperBin of the iNumBins, iNumBandBins of them).
template <typename T>
inline void TovixAlgCoreSonarTransmitKeepArrayAndBand(T* ps, T_INT iNumHydrophones, T_INT iNumProjectors,
                                                      T_FLOAT fInterStaveDistance, T_FLOAT fSoundVelocity,
                                                      T_INT iNumBins, T_INT iLowerBin, T_INT iUpperBin)
{
    ps->iNumHydrophones = iNumHydrophones;
    ps->iNumProjectors = iNumProjectors;
    ps->fInterStaveDistance = fInterStaveDistance;
    ps->fSoundVelocity = fSoundVelocity;
    ps->iNumBins = iNumBins;
    ps->iLowerBin = iLowerBin;
    ps->iUpperBin = iUpperBin;
    ps->iNumBandBins = iUpperBin >= iLowerBin ? iUpperBin - iLowerBin + 1 : 0;
}

// Null on failure (also a band outside the bins or an array of more than
// two coordinates).
tTovixAlgCoreSonarTransmitBeamformer* TovixAlgCoreSonarTransmitBeamformerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    tTovixAlgCoreUwsigproCommonArray* psArray, T_INT iBeamformerType, const T_INT* piOmniActiveStave,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumHydrophones, T_INT iNumProjectors, T_INT iLowerBin,
    T_INT iUpperBin, T_INT iNumBins, T_FLOAT fSoundVelocity, T_FLOAT fInterStaveDistance,
    T_FLOAT fAngularResolution, T_FLOAT fFanWidth, T_INT iNumSignals, T_INT iWindowType, T_INT iBeamAreaWidth);
// ppcSignals [signals][bins] in, ppcProjectors [projectors][bins]: the band
// is overwritten.  Steering entry i sends signal i mod signals along row
// piSteerDir[i] (limited to the fan's rows).
void TovixAlgCoreSonarTransmitBeamformerProcess(tTovixAlgCoreSonarTransmitBeamformer* ps,
                                                tTovixAlgCoreComplex** ppcSignals,
                                                tTovixAlgCoreComplex** ppcProjectors, const T_INT* piSteerCount,
                                                const T_INT* piSteerDir, T_INT iBeamformerType);
// Recomputes the tables for the type and beam-area width.  0, or 1 when the
// delays cannot be computed.
int TovixAlgCoreSonarTransmitBeamformerReset(tTovixAlgCoreSonarTransmitBeamformer* ps, T_INT iBeamformerType,
                                             T_INT iBeamAreaWidth);
int TovixAlgCoreSonarTransmitBeamformerCalcWeights(tTovixAlgCoreSonarTransmitBeamformer* ps,
                                                   T_FLOAT** ppfElementPositions, T_INT iBeamformerType,
                                                   T_INT iBeamAreaWidth);
// Null accepted.
int TovixAlgCoreSonarTransmitBeamformerFree(tTovixAlgCoreSonarTransmitBeamformer* ps);

// Steering dials of the transmit beamformer (its tab and the operator
// window).  The resolution the snapping works with: below 1 degree (or not a
// number) it is 1, the dial's minimum.
namespace sonar_txbf
{
float usableResolution(float fResolution);
// A direction moved on the dial: truncated toward zero to a multiple of the
// resolution (resolution 2: 5 gives 4, -5 gives -4).
int snapTowardZero(int iValue, float fResolution);
// The dial's direction after the resolution changed: the nearest multiple,
// halves away from zero (resolution 4: 6 gives 8, -6 gives -8, 5 gives 4).
int snapNearest(int iValue, float fResolution);
}  // namespace sonar_txbf

#endif
