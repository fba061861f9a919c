/*
 * Turns blocks of hydrophone samples into detections and tracks while generating the projector
 * output, organised as a repeating ping. Settings come from defaults overlaid by "sonar.ini"; they
 * are clamped, turned into sizes and then used to build the children and buffers, in that order.
 * In a frame inside the receive window the samples pass filterbank, beamformer and correlator and
 * are summed into one of two range-cell buffers. The window's last frame hands that buffer to a
 * background job, which detects, tracks and publishes a result set that readers hold by a counter.
 * Ping counters belong to the processing thread; waiting for the job must precede freeing or
 * resetting.
 */
#include "core/uwsigpro/sonar.h"

#include "core/uwsigpro/common/free_child.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/filterbanks.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "core/common/delay.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSonar tSonar;

const char kFileName[] = "sonar.ini";
// Length of the per-signal setting arrays. Both signal counts read from the file are clamped to
// it, so loops over the processed signals stay inside those arrays.
const int kMaxSignals = TOVIX_SONAR_MAX_SIGNALS;
// The interpolation's sinc table: its defaults and its largest size (values).
const int kDefaultOversamplingSI = 100;
// The two defaults are used as a pair when a product is refused: 100 x 16 = 1600 table values, far
// below the bound that follows.
const int kDefaultSuperimposedSI = 16;
// 2^20, kept as a double because the product it is compared with is formed in double. The single
// ranges alone do not hold the table down: 10000 x 1024 is 10240000 values.
const double kMaxSincTableValues = 1048576.0;
// The name list in allocResultSets has one entry for each set, so a larger count needs more names
// there. More sets let readers hold more old results before publish runs out of a free one.
const int kNumSets = TOVIX_SONAR_NUM_RESULT_SETS;

// ------------------------------------------------------------ the keys
//
// One table per section of "sonar.ini"; a section's first entry is its
// enable key, and the rest of the section is read only when it is set.
// Values outside the ranges are replaced with the reader's warning: they
// size buffers or divide (sound velocity, range-cell length, resolutions,
// counts).  Where the file spells a key differently from the key read (the
// units in brackets of the main control unit's keys, "Cfar false alarm
// rate"), that spelling is accepted as well.

// The filterbanks' switches are their "Activate..." keys; older files wrote
// a switched-off filterbank as "Enable... = false" alone, which counts where
// the "Activate..." key is missing.
const tTovixAlgCoreParam kGeneral[] = {
    TOVIX_PARAM(tSonar, bActivatePreprocAndAnalysisFilterbank, "ActivatePreprocAndAnalysisFilterbank").byDefault(1)
        .alias("EnablePreprocAndAnalysisFilterbank"),
    TOVIX_PARAM(tSonar, bActivatePostprocAndAnalysisFilterbank, "ActivatePostprocAndAnalysisFilterbank").byDefault(1)
        .alias("EnablePostprocAndSynthesisFilterbank"),
    TOVIX_PARAM(tSonar, bActivatePreciseTimeOffset, "ActivatePreciseTimeOffset").byDefault(0),
    TOVIX_PARAM(tSonar, iMaximumNumberProcessedSignals, "MaximumNumberProcessedSignals")
        .byDefault(1).range(1, kMaxSignals).clamp(),
    TOVIX_PARAM(tSonar, fSoundVelocity, "SoundVelocity").byDefault(1500).range(100, 10000).clamp().unit("m/s"),
    TOVIX_PARAM(tSonar, iNumberProcessedSignals, "NumberProcessedSignals").byDefault(1).range(1, kMaxSignals).clamp(),
    TOVIX_PARAM(tSonar, bEnableReceiveWhileTransmit, "EnableReceiveWhileTransmit").byDefault(0),
    TOVIX_PARAM(tSonar, fFseBandwidth, "FseBandwidth").byDefault(20000).range(0, 1e7).clamp().unit("Hz"),
    TOVIX_PARAM(tSonar, fFseCenterFrequency, "FseCenterFrequency").byDefault(26000).range(0, 1e7).clamp().unit("Hz"),
};

// The three map resolutions have a lower limit above zero because deriveTransmitAndMaps divides by
// them. The whole section is overruled when tracking is not enabled: TovixAlgCoreSonarInit then
// clears bEnableMainControlUnit after reading.
const tTovixAlgCoreParam kMctrlUnit[] = {
    TOVIX_PARAM(tSonar, bEnableMainControlUnit, "EnableMainControlUnit").byDefault(1),
    TOVIX_PARAM(tSonar, bEnableCognitiveMode, "MctrlUnitEnableCognitiveMode").byDefault(0),
    TOVIX_PARAM(tSonar, fDecisionMapRangeStart, "MctrlUnitDecisionMapRangeStart").byDefault(0)
        .alias("MctrlUnitDecisionMapRangeStart[m]").unit("m"),
    TOVIX_PARAM(tSonar, fDecisionMapRangeStop, "MctrlUnitDecisionMapRangeStop").byDefault(500)
        .alias("MctrlUnitDecisionMapRangeStop[m]").unit("m"),
    TOVIX_PARAM(tSonar, fDecisionMapRangeResolution, "MctrlUnitDecisionMapRangeResolution").byDefault(5)
        .range(0.01, 1e5).clamp().alias("MctrlUnitDecisionMapRangeResolution[m]").unit("m"),
    TOVIX_PARAM(tSonar, fDecisionMapAzimuthStart, "MctrlUnitDecisionMapAzimuthStart").byDefault(-180)
        .alias("MctrlUnitDecisionMapAzimuthStart[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fDecisionMapAzimuthStop, "MctrlUnitDecisionMapAzimuthStop").byDefault(180)
        .alias("MctrlUnitDecisionMapAzimuthStop[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fDecisionMapAzimuthResolution, "MctrlUnitDecisionMapAzimuthResolution").byDefault(5)
        .range(0.01, 360).clamp().alias("MctrlUnitDecisionMapAzimuthResolution[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fDecisionMapElevationStart, "MctrlUnitDecisionMapElevationStart").byDefault(90)
        .alias("MctrlUnitDecisionMapElevationStart[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fDecisionMapElevationStop, "MctrlUnitDecisionMapElevationStop").byDefault(90)
        .alias("MctrlUnitDecisionMapElevationStop[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fDecisionMapElevationResolution, "MctrlUnitDecisionMapElevationResolution").byDefault(1)
        .range(0.01, 360).clamp().alias("MctrlUnitDecisionMapElevationResolution[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fWeightingOfPredictionModule, "MctrlUnitWeightingOfPredictionModule").byDefault(1),
    // Each line's points are kept per track list of the prediction (1024
    // lists, three sets): 100 lines take some 30 MB.
    TOVIX_PARAM(tSonar, iNumberOfPredictionLines, "MctrlUnitNumberOfPredictionLines").byDefault(3)
        .range(1, 100).clamp(),
    TOVIX_PARAM(tSonar, fTimeStepsOfPredictionCone, "MctrlUnitTimeStepsOfPredictionCone").byDefault(10)
        .alias("MctrlUnitTimeStepsOfPredictionCone[s]").unit("s"),
    TOVIX_PARAM(tSonar, fHalfAngleOfPredictionCone, "MctrlUnitHalfAngleOfPredictionCone").byDefault(22.5)
        .alias("MctrlUnitHalfAngleOfPredictionCone[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fWeightingOfModeOffsetModule, "MctrlUnitWeightingOfModeOffsetModule").byDefault(0.5),
    TOVIX_PARAM(tSonar, iExtractionMode, "MctrlUnitExtractionMode").byDefault(2).range(0, 5).clamp(),
    TOVIX_PARAM(tSonar, fStandardDeviationOfModeOffsetModule, "MctrlUnitStandardDeviationOfModeOffsetModule")
        .byDefault(50),
    TOVIX_PARAM(tSonar, fWeightingOfReductionModule, "MctrlUnitWeightingOfReductionModule").byDefault(0.5),
    TOVIX_PARAM(tSonar, iReductionMode, "MctrlUnitReductionMode").byDefault(1).range(0, 5).clamp(),
    TOVIX_PARAM(tSonar, fReductionVolumeWeighting, "MctrlUnitReductionVolumeWeighting").byDefault(100),
    TOVIX_PARAM(tSonar, fErrorCovarianceValue, "MctrlUnitErrorCovarianceValue").byDefault(25000),
    TOVIX_PARAM(tSonar, iDecisionMode, "MctrlUnitDecisionMode").byDefault(1).range(0, 2).clamp(),
    TOVIX_PARAM(tSonar, fRangeOfInterest, "MctrlUnitRangeOfInterest").byDefault(25)
        .alias("MctrlUnitRangeOfInterest[m]").unit("m"),
    TOVIX_PARAM(tSonar, fAzimuthOfInterest, "MctrlUnitAzimuthOfInterest").byDefault(15)
        .alias("MctrlUnitAzimuthOfInterest[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fElevationOfInterest, "MctrlUnitElevationOfInterest").byDefault(0)
        .alias("MctrlUnitElevationOfInterest[degree]").unit("degrees"),
    TOVIX_PARAM(tSonar, fWeightingOfThresholdOfSearchArea, "MctrlUnitWeightingOfThresholdOfSearchArea")
        .byDefault(0.95),
};

// The speed limits of 50 m/s work together with the sound velocity's lower limit of 100 m/s: the
// divisors c - v and c - vs of the Doppler conversion stay at 50 or more. The product of the two
// SI counts has a bound of its own in readSettings.
const tTovixAlgCoreParam kMchCorr[] = {
    TOVIX_PARAM(tSonar, bEnableMultichannelCorrelation, "EnableMultichannelCorrelation").byDefault(1),
    TOVIX_PARAM(tSonar, iNumberSpreads, "MchCorrNumberSpreads").byDefault(1).range(1, 64).clamp(),
    TOVIX_PARAM(tSonar, fSpeedOfSonar, "MchCorrSpeedOfSonar").byDefault(0).range(-50, 50).clamp().unit("m/s"),
    TOVIX_PARAM(tSonar, fMaxTargetSpeed, "MchCorrMaxTargetSpeed").byDefault(0).range(-50, 50).clamp().unit("m/s"),
    TOVIX_PARAM(tSonar, fMinTargetSpeed, "MchCorrMinTargetSpeed").byDefault(0).range(-50, 50).clamp().unit("m/s"),
    TOVIX_PARAM(tSonar, iOversamplingFactorSI, "MchCorrOversamplingFactorSI")
        .byDefault(kDefaultOversamplingSI)
        .range(1, 10000)
        .clamp(),
    TOVIX_PARAM(tSonar, iNumSuperimposedSI, "MchCorrNumSuperimposedSI")
        .byDefault(kDefaultSuperimposedSI)
        .range(1, 1024)
        .clamp(),
    TOVIX_PARAM(tSonar, bEnabledLimitedCorr, "MchCorrEnabledLimitedCorr").byDefault(0),
    TOVIX_PARAM(tSonar, iLimitedCorrAngularWidth, "MchCorrLimitedCorrAngularWidth").byDefault(0).range(0, 360)
        .clamp().unit("degrees"),
    TOVIX_PARAM(tSonar, bEnableGaplessBeams, "MchCorrEnableGaplessBeams").byDefault(1),
    TOVIX_PARAM(tSonar, bPreventOverlapping, "MchCorrPreventOverlapping").byDefault(0),
    TOVIX_PARAM(tSonar, bEnableNormalization, "MchCorrEnableNormalization").byDefault(1),
};

// Read whatever the detection and tracking switches say.
const tTovixAlgCoreParam kDetTrack[] = {
    TOVIX_PARAM(tSonar, fRangeCellLength, "DetTrackRangeCellLength").byDefault(1).range(0.01, 1000).clamp()
        .unit("m"),
    TOVIX_PARAM(tSonar, iNumberofSimulatedTargets, "DetTrackNumberofSimulatedTargets").byDefault(10)
        .range(0, TOVIX_SONAR_CONTACT_CAPACITY).clamp(),
    TOVIX_PARAM(tSonar, bActivateDopplerDataUsage, "DetTrackActivateDopplerDataUsage").byDefault(0),
};

// With detection switched off these entries keep their defaults, and two of them still shape the
// ping: fDetectionRange sets the receive window and fMinTimeBetweenPings the ping interval,
// whether or not a detection module is built.
const tTovixAlgCoreParam kDet[] = {
    TOVIX_PARAM(tSonar, bEnableDetection, "EnableDetection").byDefault(1),
    TOVIX_PARAM(tSonar, fDetectionRange, "DetDetectionRange").byDefault(500).range(1, 20000).clamp().unit("m"),
    TOVIX_PARAM(tSonar, fMinTimeBetweenPings, "DetMinimumTimeBetweenPings").byDefault(1).range(0.001, 3600).clamp()
        .unit("s"),
    TOVIX_PARAM(tSonar, iNumTrainingsCells, "DetNumTrainingsCells").byDefault(32).range(0, 100000).clamp(),
    TOVIX_PARAM(tSonar, iNumGuardCellsRange, "DetNumGuardCellsRange").byDefault(500).range(0, 100000).clamp(),
    TOVIX_PARAM(tSonar, iNumGuardCellsAzimuth, "DetNumGuardCellsAzimuth").byDefault(20).range(0, 100000).clamp(),
    TOVIX_PARAM(tSonar, iCfarType, "DetCfarType").byDefault(0),
    TOVIX_PARAM(tSonar, iCfarOsOrder, "DetCfarOsOrder").byDefault(16).range(0, 100000).clamp(),
    TOVIX_PARAM(tSonar, fVariabilityThreshold, "DetVariabilityThreshold").byDefault(2.89),
    TOVIX_PARAM(tSonar, fMeanRatioThreshold, "DetMeanRatioThreshold").byDefault(1.806),
    TOVIX_PARAM(tSonar, fCfarForgettingFactor, "DetCfarForgettingFactor").byDefault(-293.5138),
    TOVIX_PARAM(tSonar, fCfarFalseAlarmRate, "DetCfarFalseAlarmRate").byDefault(0.001)
        .alias("DetCfarfalsealarmrate"),
    TOVIX_PARAM(tSonar, bEnableCca, "EnableCca").byDefault(1),
    TOVIX_PARAM(tSonar, bEnableCfar, "EnableCfar").byDefault(1),
};

// The first key decides whether the tracking is built at all, the second whether it runs once
// built. TovixAlgCoreSonarInit combines them, so bTrackingActive ends up 0 when no tracking
// exists.
const tTovixAlgCoreParam kTracking[] = {
    TOVIX_PARAM(tSonar, bEnableTracking, "EnableTracking").byDefault(1),
    TOVIX_PARAM(tSonar, bTrackingActive, "ActivateTracking").byDefault(1),
};

// The per-signal rows are read for the NumberProcessedSignals signals.
const tTovixAlgCoreParam kSigGen[] = {
    TOVIX_PARAM(tSonar, bEnableSignalGeneration, "EnableSignalGeneration").byDefault(1),
    TOVIX_PARAM(tSonar, fMaximumPulseLength, "SigGenMaximumPulseLength").byDefault(0.01).range(0.0001, 2).clamp()
        .unit("s"),
    TOVIX_PARAM(tSonar, fPulseLength, "SigGenPulseLength").byDefault(0.01).range(0.0001, 2).clamp().unit("s"),
    TOVIX_PARAM(tSonar, fNormalizetoValue, "SigGenNormalizetoValue").byDefault(50000),
    TOVIX_PARAM_ARRAY(tSonar, peSigType, "SigGenSignal%dType", ps->iNumberProcessedSignals).range(0, 6).clamp(),
    TOVIX_PARAM_ARRAY(tSonar, pfTransmSigCenterfreq, "SigGenSignal%dFrequency", ps->iNumberProcessedSignals)
        .range(0, 1e7).clamp().unit("Hz"),
    TOVIX_PARAM_ARRAY(tSonar, pfTransmSigBdwdth, "SigGenSignal%dBandwidth", ps->iNumberProcessedSignals)
        .range(0, 1e7).clamp().unit("Hz"),
    TOVIX_PARAM_ARRAY(tSonar, piOmniActiveStave, "SigGenSignal%dActiveStave", ps->iNumberProcessedSignals)
        .range(0, 100000).clamp(),
};

// The value read here holds until the signal generation is built; initTransmitSide then overwrites
// it with the generator's own bPrototypeEnabled.
const tTovixAlgCoreParam kPrototyping[] = {
    TOVIX_PARAM(tSonar, bEnableSignalPrototyping, "EnableSignalPrototyping").byDefault(0),
};

// Fan width over resolution gives the beam count in deriveSizes, so these ranges also limit
// memory: 360 / 0.1 is 3600 beams, made odd to 3601.
const tTovixAlgCoreParam kRxBf[] = {
    TOVIX_PARAM(tSonar, bEnableReceiveBeamformer, "EnableReceiveBeamformer").byDefault(1),
    TOVIX_PARAM(tSonar, fRxBfFanWidth, "RxBfFanWidth").byDefault(120).range(1, 360).clamp().unit("degrees"),
    TOVIX_PARAM(tSonar, fRxBfAngularResolution, "RxBfAngularResolution").byDefault(2).range(0.1, 360).clamp()
        .unit("degrees"),
    TOVIX_PARAM(tSonar, iRxBfWindowType, "RxBfWindowType").byDefault(0).range(0, 3).clamp(),
};

// The number of beam areas and the steering directions carry no range here because their limits
// depend on other entries of this table. clampTransmitSettings bounds them once the fan width and
// the resolution are final.
const tTovixAlgCoreParam kTxBf[] = {
    TOVIX_PARAM(tSonar, bEnableTransmitBeamformer, "EnableTransmitBeamformer").byDefault(1),
    TOVIX_PARAM(tSonar, fInterStaveDistance, "TxBfInterStaveDistance").byDefault(0.03).unit("m"),
    TOVIX_PARAM(tSonar, fMaximumFanWidth, "TxBfMaximumFanWidth").byDefault(180).range(1, 360).clamp().unit("degrees"),
    TOVIX_PARAM(tSonar, fMinimumAngleResolution, "TxBfMinimumAngleResolution").byDefault(1).range(1, 360).clamp()
        .unit("degrees"),
    TOVIX_PARAM(tSonar, iBeamformerType, "TxBfBeamformerType").byDefault(1).range(0, 3).clamp(),
    TOVIX_PARAM(tSonar, iNumberOfBeamAreas, "TxBfNumberOfBeamAreas").byDefault(3),
    TOVIX_PARAM(tSonar, iTxBfWindowType, "TxBfWindowType").byDefault(0).range(0, 3).clamp(),
    TOVIX_PARAM(tSonar, fTxBfFanWidth, "TxBfFanWidth").byDefault(120).range(1, 360).clamp().unit("degrees"),
    TOVIX_PARAM(tSonar, fTxBfAngularResolution, "TxBfAngularResolution").byDefault(2).range(0.1, 360).clamp()
        .unit("degrees"),
    TOVIX_PARAM_ARRAY(tSonar, piSteerDir, "TxBfSteeringDirectionSignal%d", ps->iNumberProcessedSignals)
        .unit("degrees"),
};

// Handed to the normalisation module when it is built; initTransmitSide then reads that module's
// own table from the same file on top.
const tTovixAlgCoreParam kNormOut[] = {
    TOVIX_PARAM(tSonar, bEnableOutputNormalization, "EnableOutputNormalization").byDefault(1),
    TOVIX_PARAM(tSonar, fDesiredMaxAmplitude, "NormOutDesiredMaxAmplitude").byDefault(1),
    TOVIX_PARAM(tSonar, fOutputHysteresis, "NormOutOutputHysteresis").byDefault(0.1),
};

// Active flags of the receive chain's children, given to them once they
// are built (a child that is built but not active is skipped per frame).
const tTovixAlgCoreParam kChildActive[] = {
    TOVIX_PARAM(tSonar, bActivateReceiveBeamformer, "ActivateReceiveBeamformer").byDefault(1),
    TOVIX_PARAM(tSonar, bActivateMultichannelCorrelation, "ActivateMultichannelCorrelation").byDefault(1),
};

// The address of a table identifies its section: isSwitchedSection and readSettings compare
// against these objects, so they must be the same ones that kTables points to.
const tTovixAlgCoreParamTable kGeneralTable = TOVIX_PARAM_TABLE("Sonar", kGeneral);
const tTovixAlgCoreParamTable kMctrlUnitTable = TOVIX_PARAM_TABLE("Sonar main control unit", kMctrlUnit);
const tTovixAlgCoreParamTable kMchCorrTable = TOVIX_PARAM_TABLE("Sonar multichannel correlation", kMchCorr);
const tTovixAlgCoreParamTable kDetTrackTable = TOVIX_PARAM_TABLE("Sonar detection and tracking", kDetTrack);
const tTovixAlgCoreParamTable kDetTable = TOVIX_PARAM_TABLE("Sonar detection", kDet);
const tTovixAlgCoreParamTable kTrackingTable = TOVIX_PARAM_TABLE("Sonar tracking", kTracking);
const tTovixAlgCoreParamTable kSigGenTable = TOVIX_PARAM_TABLE("Sonar signal generation", kSigGen);
const tTovixAlgCoreParamTable kPrototypingTable = TOVIX_PARAM_TABLE("Sonar signal prototyping", kPrototyping);
const tTovixAlgCoreParamTable kRxBfTable = TOVIX_PARAM_TABLE("Sonar receive beamformer", kRxBf);
const tTovixAlgCoreParamTable kTxBfTable = TOVIX_PARAM_TABLE("Sonar transmit beamformer", kTxBf);
const tTovixAlgCoreParamTable kNormOutTable = TOVIX_PARAM_TABLE("Sonar output normalisation", kNormOut);
const tTovixAlgCoreParamTable kChildActiveTable = TOVIX_PARAM_TABLE("Sonar receive chain activity", kChildActive);
// Reading order. The general table has to come first because the per-signal rows of the signal
// generation and the transmit beamformer take their count from iNumberProcessedSignals, which is
// read and capped there.
const tTovixAlgCoreParamTable* const kTables[] = {&kGeneralTable, &kMctrlUnitTable, &kMchCorrTable,
                                                  &kDetTrackTable, &kDetTable,       &kTrackingTable,
                                                  &kSigGenTable,   &kPrototypingTable, &kRxBfTable,
                                                  &kTxBfTable,     &kNormOutTable,    &kChildActiveTable};
const int kNumTables = int(sizeof(kTables) / sizeof(kTables[0]));

// Sections read only when their enable key (the first entry) is set.
bool isSwitchedSection(const tTovixAlgCoreParamTable* psTable)
{
    // The three tables named here have no enable key as their first entry. A new table without one
    // has to be added to this test; otherwise readSettings would take its first parameter for a
    // T_BOOL switch and skip the rest when that is 0.
    return psTable != &kGeneralTable && psTable != &kDetTrackTable && psTable != &kChildActiveTable;
}

// The plain entries have the fixed length kMaxSignals and must exist before setDefaults writes
// them. The managed ones are requested by name in allocWorkBuffers, after the iAlloc... sizes are
// set; those sizes must then stay as they are, since the arrays are described by them when freed.
// pppfDetectorInputDataToPlot has one layer more than there are spreads, for the sum over the
// spreads.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSonar, peSigType, kMaxSignals),
    TOVIX_MODULE_ARRAY(tSonar, pfTransmSigCenterfreq, kMaxSignals),
    TOVIX_MODULE_ARRAY(tSonar, pfTransmSigBdwdth, kMaxSignals),
    TOVIX_MODULE_ARRAY(tSonar, piOmniActiveStave, kMaxSignals),
    TOVIX_MODULE_ARRAY(tSonar, piSteerDir, kMaxSignals),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, piInternalSteerDirGeneral, kMaxSignals),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, piInternalSteerDirPseudoOmni, ps->iAllocOmni),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, psContactData, TOVIX_SONAR_CONTACT_CAPACITY),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, psCognitiveParams, 12),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppcMicInSpec, ps->iNumHydrophones, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppcBeamSpect, ps->iAllocBeams, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, pfPowerSpecDir, ps->iAllocBeams),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppcProjSpectra, ps->iNumProjectors, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppfGenSignTimeFrame, ps->iAllocSignals, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppcGenSignSpecFrame, ps->iAllocSignals, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppppfCorrOutputFrame, ps->iAllocSignals, ps->iAllocSpreads, ps->iAllocBeams,
                               ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppbCFARResult, ps->iAllocBeams, ps->iAllocCells),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, pfCCLRegions, 2 * ps->iAllocCells * ps->iAllocBeams),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, pppfTotalAbsOut, ps->iAllocSpreads, ps->iAllocBeams, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, pfAbsOut, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, pfTmpBuffer, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppppfDetectorInputData, 2, ps->iAllocSpreads, ps->iAllocInputLength,
                               ps->iAllocBeams),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, pppfDetectorInputDataToPlot, ps->iAllocSpreads + 1, ps->iAllocCells,
                               ps->iAllocBeams),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppiDetectCount, ps->iAllocSpreads, ps->iAllocBeams),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppiDetectPos, ps->iAllocSpreads, ps->iAllocBeams),
};

// Ties the struct to its arrays and parameter tables. Creation, array allocation and destruction
// go through this one description, so a new buffer or setting needs an entry in kArrays or in one
// of the tables.
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tSonar, "Sonar", "Sonar processing",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables, kNumTables);

// The arrays of a result set live in the sonar's context; the set remembers
// its sizes through the sonar's allocation sizes.
typedef tTovixAlgCoreSonarDetectionSet tSet;

// ------------------------------------------------------------ helpers

int truncToInt(double d)
{
    // Converting NaN or infinity to int is undefined in C++, so such a value becomes 0 before the
    // cast.
    if (!std::isfinite(d))
        return 0;
    // Values saturate a little inside the int range (2147483647), which keeps the cast defined and
    // leaves room for small additions such as the + 1 on the number of pseudo omni directions.
    if (d > 2e9)
        return 2000000000;
    if (d < -2e9)
        return -2000000000;
    // Cuts toward zero: 2.7 gives 2 and -2.7 gives -2.
    return int(std::trunc(d));
}

// Used where a partly filled unit must count as a whole one, such as frames per ping: 133.3 gives
// 134. Saturation and the 0 for non-finite input come from truncToInt.
int ceilToInt(double d)
{
    return truncToInt(std::ceil(d));
}

// Halves away from zero.
int nearestToInt(double d)
{
    // For 2.5 the floor of 3.0 gives 3; for -2.5 the ceiling of -3.0 gives -3.
    return truncToInt(d < 0.0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
}

// Without a file every default of setDefaults stays.
void readSettings(tSonar* ps, const tTovixAlgCoreConfig* psList)
{
    if (psList == nullptr)
        return;
    // A section is finished, including its corrections, before the next one is read, so later
    // sections can rely on the corrected values of earlier ones.
    for (int t = 0; t < kNumTables; ++t)
    {
        const tTovixAlgCoreParamTable* psTable = kTables[t];
        // The per-signal defaults of a file, also when its section is off.
        if (psTable == &kSigGenTable)
            for (int i = 0; i < kMaxSignals; ++i)
            {
                // These rows replace the ones setDefaults made for running without a file: signal
                // type 1 instead of 2, and a stave per signal instead of the middle one. Keys
                // present in the file overwrite them afterwards.
                ps->peSigType[i] = 1;
                ps->pfTransmSigCenterfreq[i] = 26000.0f;
                ps->pfTransmSigBdwdth[i] = 20000.0f;
                // Signal i goes to projector i, and signals beyond the last projector share it:
                // with three projectors the staves are 0, 1, 2, 2 and so on. The index therefore
                // stays below iNumProjectors.
                ps->piOmniActiveStave[i] = i < ps->iNumProjectors - 1 ? i : ps->iNumProjectors - 1;
            }
        if (psTable == &kTxBfTable)
            for (int i = 0; i < kMaxSignals; ++i)
                ps->piSteerDir[i] = 0;
        if (isSwitchedSection(psTable))
        {
            // Reads the section's first entry alone, so that the switch is known before the other
            // keys are touched.
            TovixAlgCoreParamRead(&psTable->psParams[0], ps, "", psList, ps->iFrameshift, ps->fSampleRate);
            const T_BOOL* pbEnable =
                static_cast<const T_BOOL*>(TovixAlgCoreParamElementConst(&psTable->psParams[0], ps, 0, 0));
            // A section that is off keeps the defaults from setDefaults; its remaining keys are
            // not looked at and cause no warnings.
            if (pbEnable == nullptr || *pbEnable == 0)
                continue;
        }
        TovixAlgCoreParamTableRead(psTable, ps, "", psList, ps->iFrameshift, ps->fSampleRate);
        // The interpolation's sinc table holds one value per phase and tap
        // (and is computed at init): a product beyond its bound is refused.
        if (psTable == &kMchCorrTable &&
            double(ps->iOversamplingFactorSI) * double(ps->iNumSuperimposedSI) > kMaxSincTableValues)
        {
            TovixAlgCoreMessagef(2,
                                 "%s: MchCorrOversamplingFactorSI x MchCorrNumSuperimposedSI = %d x %d exceeds the "
                                 "%d values of the interpolation table; using %d x %d.",
                                 kFileName, int(ps->iOversamplingFactorSI), int(ps->iNumSuperimposedSI),
                                 int(kMaxSincTableValues), kDefaultOversamplingSI, kDefaultSuperimposedSI);
            // Both factors go back together, which brings the product to 1600. The correlation is
            // still built, with the default interpolation.
            ps->iOversamplingFactorSI = kDefaultOversamplingSI;
            ps->iNumSuperimposedSI = kDefaultSuperimposedSI;
        }
        // Capping directly after the general table matters twice: the per-signal rows read later
        // use the capped count, and the signal buffers are allocated for
        // iMaximumNumberProcessedSignals rows, which the processed count must not exceed. A file
        // with a maximum of 2 and a count of 5 ends up with 2.
        if (psTable == &kGeneralTable && ps->iNumberProcessedSignals > ps->iMaximumNumberProcessedSignals)
        {
            TovixAlgCoreMessage("Number of max. correlation signals greater than number of correlation signals to"
                                "            be processed! Process just value of max. corr. signals!",
                                2);
            ps->iNumberProcessedSignals = ps->iMaximumNumberProcessedSignals;
        }
    }
}

// Needs iNumProjectors and the fixed-length signal arrays, so it runs after both are in place and
// before readSettings, which replaces just what the file provides.
void setDefaults(tSonar* ps)
{
    for (int t = 0; t < kNumTables; ++t)
        TovixAlgCoreParamTableSetDefaults(kTables[t], ps, ps->iFrameshift, ps->fSampleRate);
    // Without a file: one FM signal on the middle projector.
    for (int i = 0; i < kMaxSignals; ++i)
    {
        ps->peSigType[i] = 2;
        ps->pfTransmSigCenterfreq[i] = 26000.0f;
        ps->pfTransmSigBdwdth[i] = 20000.0f;
        // Integer division picks the middle index: 5 projectors give stave 2, a single projector
        // gives stave 0.
        ps->piOmniActiveStave[i] = ps->iNumProjectors / 2;
        ps->piSteerDir[i] = 0;
    }
    // Stays in force when the receive beamformer is disabled. With the beamformer enabled,
    // deriveSizes computes the count from fan width and resolution instead.
    ps->iNumBeams = 60;
    ps->iCfarOsOrder = 16;
}

// Brings settings that depend on one another into agreement. It must run before deriveSizes and
// deriveTransmitAndMaps, which size buffers from the pulse length and divide by the number of beam
// areas.
void clampTransmitSettings(tSonar* ps)
{
    const float fs = ps->fSampleRate;
    for (int i = 0; i < ps->iNumberProcessedSignals; ++i)
    {
        // The bandwidth is limited before the centre frequency because the highest allowed centre
        // depends on the bandwidth that remains.
        if (ps->pfTransmSigBdwdth[i] > fs / 2.0f)
        {
            ps->pfTransmSigBdwdth[i] = fs / 2.0f;
            TovixAlgCoreMessage("Bandwidth of transmit beamformer out of range. Set to max. possible bandwidth!", 2);
        }
        // Keeps the upper band edge at or below half the sample rate. At 96000 Hz with 20000 Hz
        // bandwidth the highest centre is 38000 Hz, and 38000 + 10000 is exactly 48000 Hz.
        if (ps->pfTransmSigCenterfreq[i] > (fs - ps->pfTransmSigBdwdth[i]) / 2.0f)
        {
            ps->pfTransmSigCenterfreq[i] = (fs - ps->pfTransmSigBdwdth[i]) / 2.0f;
            TovixAlgCoreMessage("Center frequency of transmit beamformer out of range. Set to max. possible value!", 2);
        }
        // The stave is an index into the projectors, counted from 0, so the last usable value is
        // iNumProjectors - 1.
        if (ps->piOmniActiveStave[i] > ps->iNumProjectors - 1)
        {
            ps->piOmniActiveStave[i] = ps->iNumProjectors - 1;
            TovixAlgCoreMessagef(2,
                                 "Active stave for omni directional transmitting chosen greater than number of "
                                 "projectors (%d). Set to %d.",
                                 int(ps->iNumProjectors), int(ps->piOmniActiveStave[i]));
        }
    }
    // The longer of the two values wins. The maximum sizes the detector input in deriveSizes, so
    // it has to cover the pulse that is really sent.
    if (ps->fPulseLength > ps->fMaximumPulseLength)
    {
        ps->fMaximumPulseLength = ps->fPulseLength;
        TovixAlgCoreMessagef(2,
                             "Manual pulse length was chosen greater than max. pulse length. Increased max pulse "
                             "length to %.2f s.",
                             double(ps->fMaximumPulseLength));
    }
    // Resolution and fan width are settled first, because the limits on the beam areas and on the
    // steering directions are computed from them.
    if (ps->fTxBfAngularResolution < ps->fMinimumAngleResolution)
    {
        ps->fTxBfAngularResolution = ps->fMinimumAngleResolution;
        TovixAlgCoreMessagef(2, "Angle resolution (Tx Bf) was chosen too small. It's now set to the min. value of %d.",
                             int(ps->fTxBfAngularResolution));
    }
    if (ps->fTxBfFanWidth > ps->fMaximumFanWidth)
    {
        ps->fTxBfFanWidth = ps->fMaximumFanWidth;
        TovixAlgCoreMessagef(2, "Fan width (Tx Bf) was chosen too large. It's now set to the max. value of %d.",
                             int(ps->fTxBfFanWidth));
    }
    // One area per resolution step is the upper limit: a fan of 120 degrees at 2 degrees allows 60
    // areas.
    const int iMaxAreas = truncToInt(double(ps->fTxBfFanWidth) / double(ps->fTxBfAngularResolution));
    if (ps->iNumberOfBeamAreas > iMaxAreas)
    {
        ps->iNumberOfBeamAreas = iMaxAreas;
        TovixAlgCoreMessagef(2, "Number of beam areas chosen too high. It's now set to the max. value of %d.",
                             int(ps->iNumberOfBeamAreas));
    }
    // A configured count of zero or less ends here, as does a limit of 0 from a fan narrower than
    // one step. At least one area is required because the fan width is later divided by this
    // count.
    if (ps->iNumberOfBeamAreas < 1)
    {
        ps->iNumberOfBeamAreas = 1;
        TovixAlgCoreMessagef(2, "Number of beam areas chosen too small. It's now set to the min. value of %d.",
                             int(ps->iNumberOfBeamAreas));
    }
    // A message and no change: the setting keeps its value, and in the pseudo omni mode the number
    // of areas becomes the active steering count.
    if (ps->iNumberOfBeamAreas < ps->iNumberProcessedSignals)
        TovixAlgCoreMessagef(2,
                             "Not all defined transmit signals will be used. Just the first %d out of %d signals will "
                             "be transmitted in pseudo omni directional mode.",
                             int(ps->iNumberOfBeamAreas), int(ps->iNumberProcessedSignals));
    // A steering direction outside the transmit fan would index past the
    // steering table.
    const int iHalfFan = truncToInt(double(ps->fTxBfFanWidth) * 0.5);
    // A fan of 120 degrees allows -60 to 60. Shifted by 60 and divided by a resolution of 2
    // degrees, these become table indices 0 to 60; a direction of 75 is set to 60.
    for (int i = 0; i < ps->iNumberProcessedSignals; ++i)
    {
        const int iDir = ps->piSteerDir[i];
        if (iDir < -iHalfFan || iDir > iHalfFan)
        {
            ps->piSteerDir[i] = iDir < 0 ? -iHalfFan : iHalfFan;
            TovixAlgCoreMessagef(2,
                                 "%s: steering direction of signal %d (%d degrees) lies outside the transmit fan "
                                 "(+-%d degrees); using %d degrees.",
                                 kFileName, i, iDir, iHalfFan, int(ps->piSteerDir[i]));
        }
    }
}

// Sizes of the receive side and the ping cycle (init steps 7 to 9).
void deriveSizes(tSonar* ps)
{
    // Length of one frame in seconds. With 480 samples a frame at 96000 Hz it is 0.005 s, the
    // value used in the examples of this function.
    const double T = double(ps->iFrameshift) / double(ps->fSampleRate);
    const double c = ps->fSoundVelocity;
    // An even count is raised by one so that there is a middle beam: 120 degrees at 2 degrees
    // gives 60, which becomes 61.
    if (ps->bEnableReceiveBeamformer)
    {
        ps->iNumBeams = truncToInt(double(ps->fRxBfFanWidth) / double(ps->fRxBfAngularResolution));
        if (ps->iNumBeams % 2 == 0)
            ++ps->iNumBeams;
    }
    // Samples summed into one cell: 96000 / 1500 * 1 m gives 64.
    ps->iRangeCellSamples = nearestToInt(double(ps->fSampleRate) / c * double(ps->fRangeCellLength));
    // A cell is held to one frame at most. The length in metres is written back from the sample
    // count, because the detector is given both and they must describe the same cell.
    if (ps->iRangeCellSamples > ps->iFrameshift)
    {
        ps->iRangeCellSamples = ps->iFrameshift;
        ps->fRangeCellLength = T_FLOAT(c / double(ps->fSampleRate) * ps->iFrameshift);
        TovixAlgCoreMessagef(2, "The range cell length has been changed to %.4f meter.", double(ps->fRangeCellLength));
    }
    if (ps->iRangeCellSamples < 1)
    {
        // Shorter than one sample: no sample would ever complete a cell.
        ps->iRangeCellSamples = 1;
        // One sample per cell; the length in metres follows the sample count here as well, 1500 /
        // 96000 = 0.0156 m in the example.
        ps->fRangeCellLength = T_FLOAT(c / double(ps->fSampleRate));
        TovixAlgCoreMessagef(2, "The range cell length has been changed to %.4f meter.", double(ps->fRangeCellLength));
    }
    // With the speeds left at 0 both factors are 1. The factors are computed after the settings
    // are final, since the conversion also uses the sound velocity and the sonar's own speed.
    if (ps->bEnableMultichannelCorrelation)
    {
        ps->fDopplerFactorMax = TovixAlgCoreSonarSpeedToDopplerFactor(ps, ps->fMaxTargetSpeed);
        ps->fDopplerFactorMin = TovixAlgCoreSonarSpeedToDopplerFactor(ps, ps->fMinTargetSpeed);
    }
    else
    {
        // Without the correlation the speed keys are not used; the factors get a fixed span of 2
        // percent around 1.
        ps->fDopplerFactorMax = 1.02f;
        ps->fDopplerFactorMin = 0.98f;
    }
    // Time to the farthest target and back: 2 * 500 m / 1500 m/s = 0.667 s.
    ps->fRoundTripTime = T_FLOAT(2.0 * double(ps->fDetectionRange) / c);
    // Rounded up so that the window covers the full range: 0.667 s / 0.005 s is 133.3, hence 134
    // frames.
    ps->iDetectionFrames = ceilToInt(double(ps->fRoundTripTime) / T);
    // An index equal to iDetectionFrames means that the receive window is closed. Starting there
    // keeps the receive side idle until the gate sets the index to 0.
    ps->iDetectionFrameIndex = ps->iDetectionFrames;
    ps->iDetectionSamples = ps->iDetectionFrames * ps->iFrameshift;
    // The last cell may be partly filled, so the count is rounded up. Here 134 * 480 = 64320
    // samples make 1005 cells of 64.
    ps->iNumRangeCells = ceilToInt(double(ps->iDetectionSamples) / double(ps->iRangeCellSamples));
    // Rows of the detector input: the range cells plus room for the longest pulse and the precise
    // time offset. With a 0.01 s pulse and no offset this is 15 + 1005 = 1020 rows.
    ps->iDetectorInputLength =
        nearestToInt(double(ps->fMaximumPulseLength) * c / double(ps->fRangeCellLength) + ps->iNumRangeCells +
                     nearestToInt(c * double(ps->fPreciseTimeOffset) / double(ps->fRangeCellLength)));
    // 1 s between pings is 200 frames of 0.005 s.
    ps->iFramesBetweenPings = ceilToInt(double(ps->fMinTimeBetweenPings) / T);
    // The hardware delay is kept whole: the delay line delays the reference
    // by all of it, so a shortened window would miss the echoes.  The ping
    // grows instead (the gate runs back-to-back pings of H + D frames).
    const int iPingFrames = ps->iHardwareDelayFrames + ps->iDetectionFrames;
    if (ps->iFramesBetweenPings < iPingFrames)
        TovixAlgCoreMessagef(2,
                             "Detection time and hardware delay are longer than minimum time between pings! The ping "
                             "interval grows to %d frames (%.4f s).",
                             iPingFrames, double(iPingFrames) * T);
    // The interval that really results, handed to the tracking with each job. With 2 delay frames
    // and 134 detection frames the ping needs 136 frames, so the configured 200 decide and the
    // interval is 1 s.
    ps->fPingInterval = T_FLOAT(double(ps->iFramesBetweenPings > iPingFrames ? ps->iFramesBetweenPings : iPingFrames) * T);
    // The quotient is formed in single precision before it is rounded up: 0.01 s over 0.005 s
    // gives 2 frames, while 0.012 s gives 2.4 and therefore 3.
    ps->iPulseFrames = ceilToInt(double(float(ps->fPulseLength / float(T) * 100000.0f / 100000.0f)));
    ps->iPulseSamples = ps->iPulseFrames * ps->iFrameshift;
    ps->fTimeReferenceLength = 1.0f;
    if (ps->fPulseLength > ps->fTimeReferenceLength)
    {
        ps->fPulseLength = ps->fTimeReferenceLength;
        TovixAlgCoreMessage("Pulse length changed due to insufficient time reference buffer length!", 2);
    }
}

// Second part of the derived sizes. It relies on clampTransmitSettings for a number of beam areas
// of at least 1, and on clampBand for a band that ends at or below half the sample rate.
void deriveTransmitAndMaps(tSonar* ps)
{
    // The + 1 counts both ends of the fan: 180 degrees in steps of 1 degree are 181 directions.
    // The result sizes the pseudo omni steering table.
    ps->iNumPseudoOmniDirections =
        ceilToInt(double(ps->fMaximumFanWidth) / double(ps->fMinimumAngleResolution)) + 1;
    // The target value is split evenly over the projectors; 50000 over 5 projectors leaves 10000
    // for each.
    ps->fNormalizeValuePerProjector = ps->fNormalizetoValue / float(ps->iNumProjectors);
    // Integer degrees per area: a fan of 120 degrees in 3 areas gives 40. A remainder is dropped,
    // so 100 degrees in 3 areas gives 33.
    ps->iBeamAreaWidth = truncToInt(ps->fTxBfFanWidth) / ps->iNumberOfBeamAreas;
    ps->fDecisionMapRangeSpan = ps->fDecisionMapRangeStop - ps->fDecisionMapRangeStart;
    ps->fDecisionMapAzimuthSpan = ps->fDecisionMapAzimuthStop - ps->fDecisionMapAzimuthStart;
    ps->fDecisionMapElevationSpan = ps->fDecisionMapElevationStop - ps->fDecisionMapElevationStart;
    // Grid points including both ends: 0 to 500 m in steps of 5 m makes 101, -180 to 180 degrees
    // in steps of 5 makes 73, and an elevation from 90 to 90 degrees still makes 1.
    ps->iDecisionMapNumRangeCells = truncToInt(ps->fDecisionMapRangeSpan / ps->fDecisionMapRangeResolution + 1.0);
    ps->iDecisionMapNumAzimuthCells =
        truncToInt(ps->fDecisionMapAzimuthSpan / ps->fDecisionMapAzimuthResolution + 1.0);
    ps->iDecisionMapNumElevationCells =
        truncToInt(ps->fDecisionMapElevationSpan / ps->fDecisionMapElevationResolution + 1.0);
    // Sizes of interest in whole cells of the decision map, to the nearest: 25 m at 5 m is 5
    // cells, 15 degrees at 5 degrees is 3, and an elevation of 0 stays 0.
    ps->iRangeCellsOfInterest = nearestToInt(ps->fRangeOfInterest / ps->fDecisionMapRangeResolution);
    ps->iAzimuthCellsOfInterest = nearestToInt(ps->fAzimuthOfInterest / ps->fDecisionMapAzimuthResolution);
    ps->iElevationCellsOfInterest = nearestToInt(ps->fElevationOfInterest / ps->fDecisionMapElevationResolution);
    // Three points belong to one prediction line, so the default of 3 lines makes 9 points.
    ps->iNumPredictionPoints = 3 * ps->iNumberOfPredictionLines;
    // The construction of the main control unit in TovixAlgCoreSonarInit passes 9 and 3 as
    // literals; a change to these two fields has to be made there as well.
    ps->iPredictionStateDim = 9;
    ps->iPredictionMeasDim = 3;
    // Bins per hertz. An FFT of 960 points at 96000 Hz has bins 100 Hz apart, so the default band
    // of 16000 to 36000 Hz covers bins 160 to 360. The lower edge is cut down and the upper edge
    // rounded up, so the band is not narrowed.
    const double fftScale = double(ps->iFftSize) / double(ps->fSampleRate);
    ps->iLowerBin = truncToInt((double(ps->fFseCenterFrequency) - double(ps->fFseBandwidth) / 2.0) * fftScale);
    ps->iUpperBin = ceilToInt((double(ps->fFseCenterFrequency) + double(ps->fFseBandwidth) / 2.0) * fftScale);
    // Limits taken from the spectrum length: with 481 bins the last index is 480, and the upper
    // bin must not pass it.
    if (ps->iLowerBin > ps->iNumBins)
        ps->iLowerBin = ps->iNumBins;
    if (ps->iUpperBin > ps->iNumBins - 1)
        ps->iUpperBin = ps->iNumBins - 1;
    // A centre below half the bandwidth gives a negative bin, and one at exactly half gives bin 0,
    // the constant component. Both are moved to bin 1, so the band does not index before the
    // spectrum or include bin 0.
    if (ps->iLowerBin < 1)
    {
        TovixAlgCoreMessagef(2, "%s: the processed band starts at bin %d (FseCenterFrequency below half the "
                                "bandwidth); using bin 1.",
                             kFileName, int(ps->iLowerBin));
        ps->iLowerBin = 1;
    }
}

// Limits the processed band in the same order as the transmit signals, bandwidth before centre. At
// 48000 Hz the default 20000 Hz bandwidth passes, but the centre of 26000 Hz is lowered to (48000
// - 20000) / 2 = 14000 Hz, which puts the upper edge at 24000 Hz.
void clampBand(tSonar* ps)
{
    const float fs = ps->fSampleRate;
    if (ps->fFseBandwidth > fs / 2.0f)
    {
        ps->fFseBandwidth = fs / 2.0f;
        TovixAlgCoreMessage("Processed bandwidth out of range. Set to max. possible bandwidth!", 2);
    }
    if (ps->fFseCenterFrequency > (fs - ps->fFseBandwidth) / 2.0f)
    {
        ps->fFseCenterFrequency = (fs - ps->fFseBandwidth) / 2.0f;
        TovixAlgCoreMessage("Center frequency out of range. Set to max. possible value!", 2);
    }
}

// Requests the managed arrays of kArrays by name, so a name here must match a member listed there.
// The iAlloc... sizes must be set before the call. On failure the arrays made so far stay in
// place, and TovixAlgCoreSonarInit cleans up through TovixAlgCoreSonarFree.
int allocWorkBuffers(tSonar* ps)
{
    static const char* const kOrder[] = {
        "piInternalSteerDirGeneral", "piInternalSteerDirPseudoOmni", "psContactData", "psCognitiveParams",
        "ppcMicInSpec", "ppcBeamSpect", "pfPowerSpecDir", "ppcProjSpectra", "ppfGenSignTimeFrame",
        "ppcGenSignSpecFrame", "ppppfCorrOutputFrame", "ppbCFARResult", "pfCCLRegions", "pppfTotalAbsOut",
        "pfAbsOut", "pfTmpBuffer", "ppppfDetectorInputData", "pppfDetectorInputDataToPlot", "ppiDetectCount",
        "ppiDetectPos"};
    for (const char* pcName : kOrder)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0)
            return 1;
    return 0;
}

// Must not run while a job may publish or a reader still holds a set. The sizes passed to the free
// calls are the allocation sizes, so the iAlloc... fields have to be unchanged since
// allocResultSets.
void freeResultSets(tSonar* ps)
{
    for (int i = 0; i < kNumSets; ++i)
    {
        tSet* psSet = ps->apsResultSets[i];
        // Sets are built one after the other, so a failed build leaves null entries behind; they
        // are passed over.
        if (psSet == nullptr)
            continue;
        // Each member is tested on its own because a build can stop between two allocations, and
        // the two track arrays exist only with tracking enabled.
        if (psSet->psContactData != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psSet->psContactData), TOVIX_SONAR_CONTACT_CAPACITY,
                                     int(sizeof(tTovixAlgCoreSonarContactData)), ps->psMemManagement);
        if (psSet->pppfDetectorMap != nullptr)
            TovixAlgCoreMemmanFree3D(reinterpret_cast<void**>(&psSet->pppfDetectorMap), ps->iAllocSpreads + 1,
                                     ps->iAllocCells, ps->iAllocBeams, int(sizeof(T_FLOAT)), ps->psMemManagement);
        if (psSet->psTracks != nullptr)
            TovixAlgCoreMemmanFree1D(&psSet->psTracks, TOVIX_SONAR_TRACK_LIST_CAPACITY,
                                     int(sizeof(tTovixAlgCoreSonarTrackSnapshotList)), ps->psMemManagement);
        if (psSet->psTrackContacts != nullptr)
            TovixAlgCoreMemmanFree1D(&psSet->psTrackContacts, TOVIX_SONAR_TRACK_CONTACT_CAPACITY,
                                     int(sizeof(tTovixAlgCoreSonarTrackSnapshotContact)), ps->psMemManagement);
        TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&ps->apsResultSets[i]), int(sizeof(tSet)),
                                 ps->psMemManagement);
    }
    // From here TovixAlgCoreSonarAcquireDetectionSet returns null instead of a pointer to freed
    // memory.
    ps->psPublishedSet = nullptr;
}

// Stops at the first allocation that fails and returns 1 without undoing anything; freeResultSets
// handles the half-built state later.
int allocResultSets(tSonar* ps)
{
    static const char* const kNames[kNumSets] = {"psResultSet0", "psResultSet1", "psResultSet2"};
    for (int i = 0; i < kNumSets; ++i)
    {
        // The new set is value-initialised right after this allocation. Its pointers are then null
        // until their own allocation has succeeded, which is what freeResultSets tests, and its
        // reader count starts at 0.
        if (TovixAlgCoreMemmanAlloc0D(&ps->apsResultSets[i], int(sizeof(tSet)), kNames[i], ps->psMemManagement) != 0)
            return 1;
        *ps->apsResultSets[i] = tSet();
        tSet* psSet = ps->apsResultSets[i];
        // The map has one layer more than there are spreads; publish copies the sum over the
        // spreads into it.
        if (TovixAlgCoreMemmanAlloc1D(&psSet->psContactData, TOVIX_SONAR_CONTACT_CAPACITY,
                                      int(sizeof(tTovixAlgCoreSonarContactData)), "psResultSet.psContactData",
                                      ps->psMemManagement) != 0 ||
            TovixAlgCoreMemmanAlloc3D(&psSet->pppfDetectorMap, ps->iAllocSpreads + 1, ps->iAllocCells,
                                      ps->iAllocBeams, int(sizeof(T_FLOAT)), "psResultSet.pppfDetectorMap",
                                      ps->psMemManagement) != 0)
            return 1;
        // The track copies only where a tracking can fill them.
        if (ps->bEnableTracking &&
            (TovixAlgCoreMemmanAlloc1D(&psSet->psTracks, TOVIX_SONAR_TRACK_LIST_CAPACITY,
                                       int(sizeof(tTovixAlgCoreSonarTrackSnapshotList)), "psResultSet.psTracks",
                                       ps->psMemManagement) != 0 ||
             TovixAlgCoreMemmanAlloc1D(&psSet->psTrackContacts, TOVIX_SONAR_TRACK_CONTACT_CAPACITY,
                                       int(sizeof(tTovixAlgCoreSonarTrackSnapshotContact)),
                                       "psResultSet.psTrackContacts", ps->psMemManagement) != 0))
            return 1;
    }
    return 0;
}

// The accumulation adds into the buffer instead of overwriting it, so old energy has to be removed
// before a buffer is filled again. k is the buffer index, 0 or 1, and the whole allocated length
// is cleared.
void zeroDetectorBuffer(tSonar* ps, int k)
{
    for (int s = 0; s < ps->iAllocSpreads; ++s)
        for (int r = 0; r < ps->iAllocInputLength; ++r)
            TovixPalSet1DFloatToZero(ps->ppppfDetectorInputData[k][s][r], ps->iAllocBeams);
}

// Sets the write position back to cell 0 with no samples counted, for each spread and beam. It
// runs in the first frame of a receive window; without it the new ping would go on at the end of
// the previous one and, with the cells full, store nothing.
void zeroDetectPositions(tSonar* ps)
{
    for (int s = 0; s < ps->iAllocSpreads; ++s)
        for (int b = 0; b < ps->iAllocBeams; ++b)
        {
            ps->ppiDetectPos[s][b] = 0;
            ps->ppiDetectCount[s][b] = 0;
        }
}

void zeroComplexRows(tTovixAlgCoreComplex** ppc, int rows, int cols)
{
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k)
            ppc[r][k].re = ppc[r][k].im = 0.0f;
}

// The receive chain's children and the projector side's synthesis, each
// when switched on, with the success or failure message; false when one
// failed (no later child is built then).
bool initReceiveChain(tSonar* ps)
{
    const int F = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    // Turns true at the first child that fails. The conditions that follow test it, so later
    // receive children are not built and a single exit reports the failure.
    bool bFailedChain = false;
    if (ps->bActivatePreprocAndAnalysisFilterbank)
    {
        ps->psPreprocFilterbank = TovixAlgCoreSonarPreprocFilterbankInit(ps->psMemManagement, ps->psProfiler, F, fs,
                                                                         ps->iFftSize, ps->iNumHydrophones);
        bFailedChain = ps->psPreprocFilterbank == nullptr;
        TovixAlgCoreMessage(bFailedChain ? "Preproc. and analysis filter bank initialization failed!"
                                         : "Preproc. and analysis filter bank initialization successful.",
                            bFailedChain ? 3 : 0);
    }
    if (!bFailedChain && ps->bEnableReceiveBeamformer)
    {
        ps->psReceiveBeamformer = TovixAlgCoreSonarReceiveBeamformerInit(
            ps->psMemManagement, ps->psProfiler, ps->psRxArray, ps->iNumHydrophones, ps->fSoundVelocity,
            ps->fRxBfAngularResolution, ps->iAllocBeams, ps->iNumBins, ps->iFftSize, F, fs, ps->iLowerBin,
            ps->iUpperBin, ps->fRxBfFanWidth, ps->iRxBfWindowType);
        bFailedChain = ps->psReceiveBeamformer == nullptr;
        TovixAlgCoreMessage(bFailedChain ? "Multichannel bf inititialization failed!"
                                         : "Multichannel bf inititialization successful.",
                            bFailedChain ? 3 : 0);
        if (!bFailedChain)
            ps->psReceiveBeamformer->bActive = ps->bActivateReceiveBeamformer;
    }
    if (!bFailedChain && ps->bEnableMultichannelCorrelation)
    {
        // The correlator is given the allocated beam and spread counts, the same ones that size
        // its output ppppfCorrOutputFrame.
        ps->psMchCorr = TovixAlgCoreSonarMultichannelCorrelationInit(
            ps->psMemManagement, ps->psProfiler, F, fs, ps->iFftSize, ps->iAllocBeams, ps->iAllocSpreads,
            ps->fDopplerFactorMax, ps->fDopplerFactorMin, ps->iOversamplingFactorSI, ps->iNumSuperimposedSI,
            ps->iDetectionSamples, ps->iLowerBin, ps->iUpperBin, ps->iPulseFrames, ps->iNumberProcessedSignals,
            ps->bEnabledLimitedCorr, ps->bEnableGaplessBeams, ps->bPreventOverlapping);
        bFailedChain = ps->psMchCorr == nullptr;
        TovixAlgCoreMessage(bFailedChain ? "Multichannel correlator module inititialization failed!"
                                         : "Multichannel correlator module inititialization successful.",
                            bFailedChain ? 3 : 0);
        if (!bFailedChain)
            ps->psMchCorr->bActive = ps->bActivateMultichannelCorrelation;
    }
    if (bFailedChain)
    {
        // The detection module is built after this function and only when it succeeds, so its
        // failure is reported here for a chain that broke earlier.
        if (ps->bEnableDetection)
            TovixAlgCoreMessage("Detector module initialization failed!", 3);
        return false;
    }
    if (ps->bActivatePostprocAndAnalysisFilterbank)
    {
        ps->psSynthesisFilterbank = TovixAlgCoreSonarSynthesisFilterbankInit(ps->psMemManagement, ps->psProfiler,
                                                                             ps->iNumProjectors, ps->iFftSize, F, fs);
        const bool bFailed = ps->psSynthesisFilterbank == nullptr;
        TovixAlgCoreMessage(bFailed ? "Postproc. and synthesis filterbank initialization failed!"
                                    : "Postproc. and synthesis filterbank initialization successful.",
                            bFailed ? 3 : 0);
        if (bFailed)
            return false;
    }
    // This synthesis has no switch of its own, and whether it could be built decides the result of
    // the whole function.
    ps->psBeamformerTimeDomain = TovixAlgCoreSonarSynthesisWithSqrtHann(
        ps->psMemManagement, ps->psProfiler, "Beamformer time domain", ps->iFftSize, F, fs, ps->iAllocBeams);
    return ps->psBeamformerTimeDomain != nullptr;
}

// Frees the children initReceiveChain made; 0 or the first error.
int freeReceiveChain(tSonar* ps)
{
    // The chained conditions stop at the first child that returns an error. The caller gets that
    // error and then leaves its own remaining children alone.
    int iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psPreprocFilterbank, TovixAlgCoreSonarPreprocFilterbankFree)) != 0 ||
        (iResult =
             TovixUwsigproFreeChild(&ps->psSynthesisFilterbank, TovixAlgCoreSonarSynthesisFilterbankFree)) != 0 ||
        (iResult = TovixUwsigproFreeChild(&ps->psMchCorr, TovixAlgCoreSonarMultichannelCorrelationFree)) != 0 ||
        (iResult = TovixUwsigproFreeChild(&ps->psReceiveBeamformer, TovixAlgCoreSonarReceiveBeamformerFree)) != 0)
        return iResult;
    return TovixUwsigproFreeChild(&ps->psBeamformerTimeDomain, TovixAlgCoreCommonFilterbankSynthesisFree);
}

// The job's thread when it runs inline, on the thread that submits it (no
// pool, or no free record): such a job never waits for a frame.
thread_local bool t_bSubmittingDetection = false;

// Between two steps of a paced job: waits for the next frame's permit.
void paceStep(tSonar* ps)
{
    // Waiting would be fatal for a job that runs inline: it occupies the processing thread, which
    // is the one that hands out the permits in paceFrame. Without a semaphore, or for a job that
    // is not paced, the step goes on at once too.
    if (t_bSubmittingDetection || !ps->bPaceSemaphoreReady || !TovixAlgCoreFlagLoad(&ps->bPacedJob))
        return;
    // A separate load and store is enough because the running job is the one that counts; the
    // submitting thread resets the counter before the job starts.
    TovixAlgCoreFlagStore(&ps->iPacedSteps, TovixAlgCoreFlagLoad(&ps->iPacedSteps) + 1);
    // sem_wait returns early with EINTR when a signal arrives, and that must not count as a
    // permit. On other errors the loop ends and the job goes on unpaced.
    while (sem_wait(&ps->sPaceSemaphore) != 0 && errno == EINTR)
    {
    }
}

// Processing thread, every frame: one permit for a paced job that runs (at
// most one waiting, so a late job does not catch up several steps at once).
void paceFrame(tSonar* ps)
{
    // Without a running paced job no permit is posted, so none pile up between two pings.
    if (!ps->bPaceSemaphoreReady || !TovixAlgCoreFlagLoad(&ps->bPacedJob) ||
        TovixAlgCoreJobmanIsDone(ps->psJobLatest))
        return;
    int iValue = 0;
    // A permit is posted only while none is waiting. A job that needed three frames for one step
    // thus finds one permit afterwards, not three.
    if (sem_getvalue(&ps->sPaceSemaphore, &iValue) == 0 && iValue < 1)
        sem_post(&ps->sPaceSemaphore);
}

// A running job goes on without waiting for frames.
void releasePacedJob(tSonar* ps)
{
    if (!ps->bPaceSemaphoreReady)
        return;
    // The flag has to be cleared before the post. The post wakes a job that waits now, and the
    // flag lets its later steps pass; in the other order the job could reach its next step with
    // the flag still set and wait for a frame that does not come.
    TovixAlgCoreFlagStore(&ps->bPacedJob, 0);
    sem_post(&ps->sPaceSemaphore);
}

// Blocks until the latest job has finished. A paced job is released first, because the frames it
// waits for may come from the very thread that is blocked here.
void waitForJob(tSonar* ps)
{
    if (!TovixAlgCoreJobmanIsDone(ps->psJobLatest))
        releasePacedJob(ps);
    TovixAlgCoreJobmanWait(ps->psJobLatest);
}

// The display map of the built-in detection step: the first range cells of
// the filled buffer as they are; no contacts.
void copyInputToPlot(void*, tSonar* ps, const tTovixAlgCoreSonarJobParams* psParams, T_FLOAT*** pppfInput)
{
    // Rows are shifted by the first row of the detector input: with a first row of 2, display row
    // 0 shows input row 2. The layer for the sum is not written here;
    // TovixAlgCoreSonarDetectAndTrack fills it after this step.
    for (int s = 0; s < psParams->iNumberSpreads; ++s)
        for (int r = 0; r < psParams->iNumRangeCells; ++r)
            TovixPalCopy1DFloat(pppfInput[s][r + psParams->iDetectorFirstRow], ps->pppfDetectorInputDataToPlot[s][r],
                                psParams->iNumBeams);
    ps->iNumContacts = 0;
}

// The detection module's step (CFAR, display maps and contacts of the ping)
// in parts, one a frame when the job is paced.
void runDetectionInSteps(tSonar* ps, const tTovixAlgCoreSonarJobParams* psParams, T_FLOAT*** pppfInput)
{
    // The job parameters carry the type as a T_FLOAT, so it is turned back into a T_INT. Like the
    // other two locals it is passed by address and stays in scope until the last step below has
    // run.
    const T_INT iSignalType = T_INT(psParams->fSignalType);
    T_INT iNumSimulated = 0;
    T_FLOAT fReserved = 0.0f;
    TovixAlgCoreSonarDetectionBegin(ps->psDetection, &iSignalType, ps->psContactData, ps->ppbCFARResult,
                                    &ps->iNumContacts, ps->pfCCLRegions, &iNumSimulated, &fReserved, pppfInput,
                                    ps->pppfDetectorInputDataToPlot, psParams->iDetectorFirstRow);
    // The step reports whether more work remains. The pause comes after a step that does, so the
    // last one goes straight on to the plot sum.
    while (TovixAlgCoreSonarDetectionStep(ps->psDetection))
        paceStep(ps);
}

// A set that is neither published nor held by a reader, or null.
tSet* freeSet(tSonar* ps)
{
    // Job side of the hand-over: it reads the published pointer first and the reader counts
    // second, while a reader raises its count first and checks the pointer second. With
    // sequentially consistent operations a reader that arrives too late sees that the pointer has
    // moved and lets go.
    const tSet* psPublished = __atomic_load_n(&ps->psPublishedSet, __ATOMIC_SEQ_CST);
    for (int i = 0; i < kNumSets; ++i)
    {
        tSet* psSet = ps->apsResultSets[i];
        if (psSet != psPublished && TovixAlgCoreFlagLoad(&psSet->iReaders) == 0)
            return psSet;
    }
    // All sets are taken: one is published and readers hold the others. publish then gives up on
    // this result.
    return nullptr;
}

// Copies the ping's results into a free set and makes it visible in one store at the end. It
// belongs to the detection job, which is what makes a free set safe to choose without a lock:
// nothing else publishes.
void publish(tSonar* ps, const tTovixAlgCoreSonarJobParams* psParams)
{
    tSet* psSet = freeSet(ps);
    if (psSet == nullptr)
    {
        // The result is counted and dropped; readers keep seeing the previous set. Waiting for a
        // reader instead would hold up the detection of later pings.
        TovixAlgCoreFlagStore(&ps->iUnpublishedResults, TovixAlgCoreFlagLoad(&ps->iUnpublishedResults) + 1);
        return;
    }
    psSet->iPingNumber = psParams->iPingNumber;
    psSet->iBufferIndex = psParams->iBufferIndex;
    // The count bounds the copy loop on both arrays, so a value outside 0 to the capacity is
    // brought back before use.
    psSet->iNumContacts = ps->iNumContacts < 0 ? 0
                          : (ps->iNumContacts > TOVIX_SONAR_CONTACT_CAPACITY ? TOVIX_SONAR_CONTACT_CAPACITY
                                                                              : ps->iNumContacts);
    for (int i = 0; i < psSet->iNumContacts; ++i)
        psSet->psContactData[i] = ps->psContactData[i];
    // The loop runs to and including iNumberSpreads because that layer holds the sum: with 2
    // spreads layers 0 and 1 are the spreads and layer 2 is the sum.
    for (int s = 0; s <= psParams->iNumberSpreads; ++s)
        for (int r = 0; r < psParams->iNumRangeCells; ++r)
            TovixPalCopy1DFloat(ps->pppfDetectorInputDataToPlot[s][r], psSet->pppfDetectorMap[s][r],
                                psParams->iNumBeams);
    // Sets are reused, so the track counts of an earlier ping are cleared in case no tracking
    // fills them below.
    psSet->iNumTracks = 0;
    psSet->iNumTrackContacts = 0;
    psSet->iTrackNumbering = 0;
    if (ps->psTracking != nullptr && psSet->psTracks != nullptr)
    {
        psSet->iTrackNumbering = ps->psTracking->psTrackList != nullptr ? ps->psTracking->psTrackList->iNumbering : 0;
        int iContacts = 0;
        // The snapshot is limited by the two capacities the set was allocated with, and readers
        // work on this copy while the tracking goes on changing its own lists.
        psSet->iNumTracks = TovixAlgCoreSonarTrackingSnapshot(
            ps->psTracking->psTrackList, psSet->psTracks, TOVIX_SONAR_TRACK_LIST_CAPACITY, psSet->psTrackContacts,
            TOVIX_SONAR_TRACK_CONTACT_CAPACITY, &iContacts);
        psSet->iNumTrackContacts = iContacts;
    }
    // Must stay the last step: a reader may take the set the moment the pointer is stored, so its
    // contents have to be complete by then.
    __atomic_store_n(&ps->psPublishedSet, psSet, __ATOMIC_SEQ_CST);
}

// The signal generation (with its transmit beamformer) and the output
// normalisation, each when enabled, with their active keys.  0, or 1 when
// the generation fails (the output normalisation fails silently).
int initTransmitSide(tSonar* ps, const tTovixAlgCoreConfig* psList)
{
    if (ps->bEnableSignalGeneration)
    {
        ps->psSignalGeneration = TovixAlgCoreSonarSignalGenerationInit(
            ps->psMemManagement, ps->psProfiler, psList, ps->bEnableTransmitBeamformer, ps->psTxArray,
            ps->iBeamformerType, ps->piOmniActiveStave, ps->iFrameshift, ps->fSampleRate, ps->iNumHydrophones,
            ps->iNumProjectors, ps->iLowerBin, ps->iUpperBin, ps->iNumBins, ps->fSoundVelocity,
            ps->fInterStaveDistance, ps->iFftSize, ps->iNumberProcessedSignals, ps->peSigType,
            ps->pfTransmSigBdwdth, ps->pfTransmSigCenterfreq, ps->iPulseSamples, ps->iPulseSamples,
            ps->fTxBfAngularResolution, ps->fTxBfFanWidth, &ps->fNormalizeValuePerProjector, ps->iTxBfWindowType,
            ps->iBeamAreaWidth);
        tTovixAlgCoreSonarSignalGeneration* psGen = ps->psSignalGeneration;
        TovixAlgCoreMessage(psGen != nullptr ? "Signal generation module initialization successful."
                                             : "Signal generation module initialization failed!",
                            psGen != nullptr ? 0 : 3);
        // Without its generator an enabled transmit side fails the whole initialisation. A missing
        // output normalisation does not; the frame processing then skips it.
        if (psGen == nullptr)
            return 1;
        if (psList != nullptr)
            TovixAlgCoreParamTableRead(TovixAlgCoreSonarSignalGenerationParamTable(), psGen, "", psList,
                                       ps->iFrameshift, ps->fSampleRate);
        // The generator has the last word on what it runs with. Its flags replace the switches
        // read from the file, so that the sonar's fields show the actual state.
        ps->bEnableSignalPrototyping = psGen->bPrototypeEnabled;
        ps->bFileReaderEnabled = psGen->bFileReaderEnabled;
        ps->bEnableTransmitBeamformer = psGen->bTransmitBeamformerEnabled;
        TovixAlgCoreSonarInitSteeringTables(ps);
    }
    if (ps->bEnableOutputNormalization)
    {
        ps->psOutputNormalization = TovixAlgCoreSonarOutputNormalizationInit(
            ps->psMemManagement, ps->psProfiler, ps->iFrameshift, ps->fSampleRate, ps->iNumberProcessedSignals,
            ps->iPulseFrames, ps->fOutputHysteresis, ps->fDesiredMaxAmplitude, ps->iNumProjectors);
        if (ps->psOutputNormalization != nullptr && psList != nullptr)
            TovixAlgCoreParamTableRead(TovixAlgCoreSonarOutputNormalizationParamTable(), ps->psOutputNormalization,
                                       "", psList, ps->iFrameshift, ps->fSampleRate);
    }
    return 0;
}

}  // namespace

// ------------------------------------------------------------ interfaces

const tTovixAlgCoreModuleType* TovixAlgCoreSonarGetType()
{
    return &kType;
}

int TovixAlgCoreSonarNumParamTables()
{
    return kNumTables;
}

// An index outside 0 to kNumTables - 1 gives null, so a caller can loop until null or use the
// count.
const tTovixAlgCoreParamTable* TovixAlgCoreSonarParamTable(int i)
{
    return i >= 0 && i < kNumTables ? kTables[i] : nullptr;
}

// Converts a target speed into the time-scaling factor used by the correlator, including the
// sonar's own speed. A positive speed gives a factor below 1: with c = 1500, v = 15 and vs = 0 it
// is 1485 / 1515 = 0.9802. Speeds must stay below the sound velocity, or the divisors reach zero.
T_FLOAT TovixAlgCoreSonarSpeedToDopplerFactor(const tTovixAlgCoreSonar* ps, T_FLOAT fSpeed)
{
    const double c = ps->fSoundVelocity, v = fSpeed, vs = ps->fSpeedOfSonar;
    return T_FLOAT(1.0 / (((c + v) / (c - v)) * ((c + vs) / (c - vs))));
}

T_FLOAT TovixAlgCoreSonarDopplerFactorToSpeed(const tTovixAlgCoreSonar* ps, T_FLOAT fFactor)
{
    const double c = ps->fSoundVelocity, vs = ps->fSpeedOfSonar;
    const double q = ((c + vs) / (c - vs)) * double(fFactor);
    return T_FLOAT(c * (1.0 - q) / (1.0 + q));
}

// Builds in a fixed order: settings, clamps, derived sizes, buffers, then children, since each
// stage uses the results of the one before. The first failure skips the remaining stages and ends
// in one clean-up at the bottom, which returns null.
tTovixAlgCoreSonar* TovixAlgCoreSonarInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumHydrophones, T_INT iNumProjectors,
                                          T_FLOAT fInputStreamDelay)
{
    // The negated comparison also refuses a NaN sample rate, which a test for <= 0 would let
    // through. Nothing has been allocated yet, so there is nothing to clean up.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumHydrophones < 1 || iNumProjectors < 1)
        return nullptr;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreMessage("Initialization of the sonar processing module...", 0);
    tSonar* ps = TovixAlgCoreModuleCreate<tSonar>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        // The common clean-up needs the module, so the configuration is released here by hand.
        TovixAlgCoreConfigFree(psList);
        return nullptr;
    }
    // A semaphore that cannot be created is no failure: with the flag at 0 the pacing functions
    // return at once and the detection job runs without pauses.
    ps->bPaceSemaphoreReady = sem_init(&ps->sPaceSemaphore, 0, 0) == 0 ? 1 : 0;
    ps->iNumHydrophones = iNumHydrophones;
    ps->iNumProjectors = iNumProjectors;
    ps->fInputStreamDelay = fInputStreamDelay;
    ps->iContactCapacity = TOVIX_SONAR_CONTACT_CAPACITY;
    // Points into the struct itself, so the children read the current count through it. The struct
    // must therefore not be copied or moved.
    ps->piActiveSteerCount = &ps->iActiveSteerCount;
    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;

    // Step 2: defaults and the hardware delay.
    const double T = double(iFrameshift) / double(fSampleRate);
    // A negative or non-finite stream delay counts as no delay, which keeps the frame count below
    // from going negative.
    const double D = std::isfinite(fInputStreamDelay) && fInputStreamDelay > 0.0f ? double(fInputStreamDelay) : 0.0;
    // Whole frames only: 12.5 ms at 5 ms a frame gives 2. The remaining 2.5 ms are used only with
    // the precise time offset switched on.
    ps->iHardwareDelayFrames = truncToInt(D / T);
    // Two frames per transform, and half the transform plus one bins for real input: 480 samples a
    // frame give 960 points and 481 bins.
    ps->iFftSize = 2 * iFrameshift;
    ps->iNumBins = iFrameshift + 1;
    if (!bFailed)
    {
        setDefaults(ps);
        ps->fPreciseTimeOffset = 0.0f;
        // Steps 3 and 4.
        readSettings(ps, psList);
        // The part of the delay lost in the whole-frame count, 12.5 - 2 * 5 = 2.5 ms in that
        // example. deriveSizes turns it into extra detector rows: 1500 * 0.0025 / 1 m = 3.75,
        // rounded to 4.
        if (ps->bActivatePreciseTimeOffset)
            ps->fPreciseTimeOffset = T_FLOAT(D - ps->iHardwareDelayFrames * T);
        ps->iHardwareDelaySamples = ps->iHardwareDelayFrames * iFrameshift;
        ps->fHardwareDelayMs = T_FLOAT(double(ps->iHardwareDelaySamples) / double(fSampleRate) * 1000.0);
        // The unit is switched off together with the tracking, before anything is sized or built
        // for it.
        if (!ps->bEnableTracking)
            ps->bEnableMainControlUnit = 0;
        clampBand(ps);
        // Step 5: the array setups.
        ps->psRxArray = TovixAlgCoreUwsigproCommonArrayParamsInit(ps->psMemManagement, ps->psProfiler, psList, "RxBf",
                                                                  "Receive Array Setup", iFrameshift, fSampleRate,
                                                                  ps->iNumBeams, iNumHydrophones);
        ps->psTxArray = TovixAlgCoreUwsigproCommonArrayParamsInit(ps->psMemManagement, ps->psProfiler, psList, "TxBf",
                                                                  "Transmit Array Setup", iFrameshift, fSampleRate, 0,
                                                                  iNumProjectors);
        // Both set-ups are tried before the test; whichever exists is released by the clean-up.
        bFailed = ps->psRxArray == nullptr || ps->psTxArray == nullptr;
    }
    if (!bFailed)
    {
        // Steps 6 to 10.
        clampTransmitSettings(ps);
        // Follows the clamps because the maximum pulse length may just have been raised to match
        // the pulse.
        deriveSizes(ps);
        deriveTransmitAndMaps(ps);
        // The iAlloc... sizes are the ones buffers are allocated, looped over and freed with. The
        // signal rows follow the maximum count, which readSettings keeps at or above the processed
        // count; the others are lifted to at least 1 so that no dimension is empty.
        ps->iAllocSignals = ps->iMaximumNumberProcessedSignals;
        ps->iAllocSpreads = ps->iNumberSpreads;
        ps->iAllocBeams = ps->iNumBeams < 1 ? 1 : ps->iNumBeams;
        ps->iAllocCells = ps->iNumRangeCells < 1 ? 1 : ps->iNumRangeCells;
        // The accumulation writes up to iNumRangeCells rows, so the input length must not fall
        // below the number of cells.
        ps->iAllocInputLength = ps->iDetectorInputLength < ps->iAllocCells ? ps->iAllocCells : ps->iDetectorInputLength;
        ps->iAllocOmni = ps->iNumPseudoOmniDirections < 1 ? 1 : ps->iNumPseudoOmniDirections;
        // Formed in double because the product of three int sizes could overflow. With 1 spread,
        // 1020 rows and 61 beams it is 62220 values for one of the two buffers. The test comes
        // before the allocation, so an excessive range or resolution ends with a message.
        const double dValues = double(ps->iAllocSpreads) * ps->iAllocInputLength * ps->iAllocBeams;
        if (dValues > double(TOVIX_SONAR_MAX_DETECTOR_VALUES))
        {
            TovixAlgCoreMessagef(3,
                                 "%s: the detection would need %.0f values per ping buffer, at most %d are possible "
                                 "(DetectionRange, RangeCellLength, NumberSpreads, the receive fan).",
                                 kFileName, dValues, int(TOVIX_SONAR_MAX_DETECTOR_VALUES));
            bFailed = true;
        }
    }
    // Step 12: the work buffers, the delay line, the result sets.
    if (!bFailed)
        bFailed = allocWorkBuffers(ps) != 0 || allocResultSets(ps) != 0;
    if (!bFailed)
    {
        // Needs the steering arrays from allocWorkBuffers, and has to precede the first frame
        // because it also selects the active table.
        TovixAlgCoreSonarInitSteeringTables(ps);
        ps->psDelay = TovixAlgCoreCommonDelayInit(ps->psMemManagement, iFrameshift, fSampleRate, ps->iAllocSignals,
                                                  ps->iHardwareDelaySamples);
        bFailed = ps->psDelay == nullptr;
    }
    if (!bFailed)
    {
        // The delay goes in as milliseconds and is then written for each channel as the sample
        // count, which is exactly the delay frames times the frame length. TovixAlgCoreSonarReset
        // repeats both steps.
        TovixAlgCoreCommonDelaySetParameters(ps->psDelay, nullptr, ps->fHardwareDelayMs, "");
        for (int c = 0; c < ps->psDelay->iNumChannels; ++c)
            ps->psDelay->piChannelSpecDelayInSamples[c] = ps->iHardwareDelaySamples;
        // The chain comes before the detection and the tracking; when it fails, neither of them is
        // built.
        bFailed = !initReceiveChain(ps);
        if (!bFailed && ps->bEnableDetection)
        {
            ps->psDetection = TovixAlgCoreSonarDetectionInit(
                ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, ps->fRoundTripTime,
                ps->iContactCapacity, ps->iNumRangeCells, ps->iNumBeams, ps->iRangeCellSamples, ps->fRxBfFanWidth,
                ps->fRxBfAngularResolution, ps->iNumTrainingsCells, ps->iNumGuardCellsRange,
                ps->iNumGuardCellsAzimuth, ps->iCfarOsOrder, ps->iCfarType, ps->fCfarFalseAlarmRate,
                ps->fVariabilityThreshold, ps->fMeanRatioThreshold, ps->fCfarForgettingFactor,
                ps->iNumberofSimulatedTargets, ps->bActivateDopplerDataUsage, ps->iNumberSpreads,
                ps->fRangeCellLength, ps->fSoundVelocity, ps->bEnableCca, ps->bEnableCfar);
            bFailed = ps->psDetection == nullptr;
            // The detection runs once per ping: its load is against the ping.
            const int iPingFrames = ps->iHardwareDelayFrames + ps->iDetectionFrames > ps->iFramesBetweenPings
                                        ? ps->iHardwareDelayFrames + ps->iDetectionFrames
                                        : ps->iFramesBetweenPings;
            if (!bFailed)
                TovixAlgCoreSonarDetectionSetPingPeriod(ps->psDetection, iPingFrames * iFrameshift);
        }
        if (!bFailed && ps->bEnableTracking)
        {
            ps->psTracking = TovixAlgCoreSonarTrackingInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                           fSampleRate);
            // A failed tracking fails the sonar, unlike a refused main control unit, which merely
            // clears its switch.
            bFailed = ps->psTracking == nullptr;
            if (!bFailed)
                ps->psTracking->bActive = ps->bTrackingActive;
            TovixAlgCoreMessage(bFailed ? "Tracking module initialization failed!"
                                        : "Tracking module initialization successful.",
                                bFailed ? 3 : 0);
        }
        // A unit refused (its warning says why) leaves the sonar running without it.
        if (!bFailed && ps->bEnableMainControlUnit)
            ps->bEnableMainControlUnit = (ps->psMctrlUnit = TovixAlgCoreSonarMctrlUnitInit(
                           ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, ps->fDecisionMapRangeStart,
                           ps->fDecisionMapRangeStop, ps->fDecisionMapRangeSpan, ps->fDecisionMapRangeResolution,
                           ps->iDecisionMapNumRangeCells, ps->fDecisionMapAzimuthStart, ps->fDecisionMapAzimuthStop,
                           ps->fDecisionMapAzimuthSpan, ps->fDecisionMapAzimuthResolution,
                           ps->iDecisionMapNumAzimuthCells, ps->fDecisionMapElevationStart,
                           ps->fDecisionMapElevationStop, ps->fDecisionMapElevationSpan,
                           ps->fDecisionMapElevationResolution, ps->iDecisionMapNumElevationCells, 9, 3,
                           ps->iNumberOfPredictionLines, ps->iNumPredictionPoints, ps->fTimeStepsOfPredictionCone,
                           ps->fHalfAngleOfPredictionCone)) != nullptr;
    }
    if (!bFailed)
        bFailed = initTransmitSide(ps, psList) != 0;
    if (!bFailed)
    {
        // Children that exist: the detection step of the job.  Its switch
        // doubles as its active flag until the detection module is built.
        ps->bDetectionActive = ps->bEnableDetection;
        // Active requires built: a file that sets the active key but disables the tracking ends
        // with 0 here.
        ps->bTrackingActive = ps->bEnableTracking && ps->bTrackingActive ? 1 : 0;
        for (int s = 0; s < ps->iAllocSpreads; ++s)
            for (int b = 0; b < ps->iAllocBeams; ++b)
                TovixPalSet1DFloatToZero(ps->pppfTotalAbsOut[s][b], iFrameshift);
        // The synthesis reads these spectra even when no generator has written them, and the
        // correlator reads the generated frames before the first generation has run. Both must
        // therefore start as silence.
        zeroComplexRows(ps->ppcProjSpectra, iNumProjectors, ps->iNumBins);
        TovixPalSet2DFloatToZero(ps->ppfGenSignTimeFrame, ps->iAllocSignals, iFrameshift);
        zeroComplexRows(ps->ppcGenSignSpecFrame, ps->iAllocSignals, ps->iNumBins);
        // Both buffers start empty because the accumulation adds to what it finds.
        zeroDetectorBuffer(ps, 0);
        zeroDetectorBuffer(ps, 1);
        zeroDetectPositions(ps);
        ps->sDropLimiter.iIntervalMs = 1000;
    }
    // Released on success and failure alike, after initTransmitSide as its last user.
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        // The free function accepts a partly built sonar, since the steps that failed or were
        // skipped left their pointers null.
        TovixAlgCoreSonarFree(ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreSonarFree(tTovixAlgCoreSonar* ps)
{
    if (ps == nullptr)
        return 0;
    // The job uses the children, the buffers and the semaphore, so it has to be finished before
    // the first of them is released.
    waitForJob(ps);
    int iResult = freeReceiveChain(ps);
    // The pattern for the children that follow: freed only while no error has occurred, and the
    // pointer cleared only on success. After an error the remaining children stay untouched with
    // their pointers intact.
    if (iResult == 0 && (iResult = TovixAlgCoreSonarSignalGenerationFree(ps->psSignalGeneration)) == 0)
        ps->psSignalGeneration = nullptr;
    if (iResult == 0 && ps->psDetection != nullptr && (iResult = TovixAlgCoreSonarDetectionFree(ps->psDetection)) == 0)
        ps->psDetection = nullptr;
    if (iResult == 0 && ps->psMctrlUnit != nullptr && (iResult = TovixAlgCoreSonarMctrlUnitFree(ps->psMctrlUnit)) == 0)
        ps->psMctrlUnit = nullptr;
    if (iResult == 0 && ps->psTracking != nullptr && (iResult = TovixAlgCoreSonarTrackingFree(ps->psTracking)) == 0)
        ps->psTracking = nullptr;
    if (iResult == 0 && (iResult = TovixAlgCoreSonarOutputNormalizationFree(ps->psOutputNormalization)) == 0)
        ps->psOutputNormalization = nullptr;
    if (iResult == 0 && ps->psDelay != nullptr && (iResult = TovixAlgCoreCommonDelayFree(ps->psDelay)) == 0)
        ps->psDelay = nullptr;
    if (iResult == 0 && (iResult = TovixAlgCoreUwsigproCommonArrayParamsFree(ps->psRxArray)) == 0)
        ps->psRxArray = nullptr;
    if (iResult == 0 && (iResult = TovixAlgCoreUwsigproCommonArrayParamsFree(ps->psTxArray)) == 0)
        ps->psTxArray = nullptr;
    freeResultSets(ps);
    // On an error the arrays are released, but the struct and the semaphore remain and the error
    // goes to the caller.
    if (iResult != 0)
    {
        TovixAlgCoreModuleFreeArrays(&kType, ps);
        return iResult;
    }
    // Allowed only now that no job can wait on it: destroying a semaphore that a thread is blocked
    // on is undefined under POSIX.
    if (ps->bPaceSemaphoreReady)
        sem_destroy(&ps->sPaceSemaphore);
    ps->bPaceSemaphoreReady = 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

void TovixAlgCoreSonarWaitForDetection(tTovixAlgCoreSonar* ps)
{
    waitForJob(ps);
}

// Installs a replacement for the detection step. Null returns to the detection module or, without
// one, to the plain copy for display.
void TovixAlgCoreSonarSetDetectionStage(tTovixAlgCoreSonar* ps, TovixAlgCoreSonarDetectionStage pfStage,
                                        void* pvContext)
{
    // A running job reads the function and its context as two separate fields; waiting first keeps
    // it from calling one with the other's old value.
    waitForJob(ps);
    ps->pfDetectionStage = pfStage;
    ps->pvDetectionStageContext = pvContext;
}

// Gives a reader the latest result and keeps it from being overwritten without taking a lock. Each
// result that is not null must be given back once with TovixAlgCoreSonarReleaseDetectionSet; a set
// that is kept is lost to publish.
const tTovixAlgCoreSonarDetectionSet* TovixAlgCoreSonarAcquireDetectionSet(tTovixAlgCoreSonar* ps)
{
    for (;;)
    {
        tSet* psSet = __atomic_load_n(&ps->psPublishedSet, __ATOMIC_SEQ_CST);
        // Nothing has been published yet, or the sets have been freed.
        if (psSet == nullptr)
            return nullptr;
        // The count has to be raised before the pointer is checked again. Checking first would
        // leave a gap in which the job could choose the set and write to it while it is being
        // read.
        __atomic_add_fetch(&psSet->iReaders, 1, __ATOMIC_SEQ_CST);
        // Still the published one: the job will not pick it while it is held.
        if (__atomic_load_n(&ps->psPublishedSet, __ATOMIC_SEQ_CST) == psSet)
            return psSet;
        // A newer set was published in between, so this one may already be in the job's hands. The
        // count is taken back and the loop tries the newer set.
        __atomic_sub_fetch(&psSet->iReaders, 1, __ATOMIC_SEQ_CST);
    }
}

// Null is accepted, so the result of an acquire can be passed on unchecked. The set must not be
// read after this call.
void TovixAlgCoreSonarReleaseDetectionSet(tTovixAlgCoreSonar*, const tTovixAlgCoreSonarDetectionSet* psSet)
{
    if (psSet != nullptr)
        __atomic_sub_fetch(&const_cast<tSet*>(psSet)->iReaders, 1, __ATOMIC_SEQ_CST);
}

// ------------------------------------------------------------ ping cycle

bool TovixAlgCoreSonarPingCycleGate(tTovixAlgCoreSonar* ps)
{
    // Decides whether a frame belongs to the ping. Frames 0 to H + D - 1 are processed and the
    // rest up to P is idle: with H = 2, D = 134 and P = 200, frames 0 to 135 run and 136 to 199
    // return false. Call it once per frame, before the processing.
    const int H = ps->iHardwareDelayFrames, D = ps->iDetectionFrames, P = ps->iFramesBetweenPings;
    if (ps->iPingFrameCounter >= H + D)
    {
        if (H + D < P)
        {
            // Idle frames are counted here because TovixAlgCoreSonarPingCycleAdvance runs only for
            // processed ones. The frame that reaches P sets the counter to 0, so the next call
            // begins the new ping.
            ps->iPingFrameCounter = ps->iPingFrameCounter + 1 >= P ? 0 : ps->iPingFrameCounter + 1;
            return false;
        }
        // Without idle time the current frame itself is frame 0 of the next ping, so pings repeat
        // every H + D frames.
        ps->iPingFrameCounter = 0;
    }
    // The receive window opens H frames after the ping starts, when the first sample that can hold
    // an echo arrives. With H = 0 it opens in frame 0.
    if (ps->iPingFrameCounter == H)
        ps->iDetectionFrameIndex = 0;
    return true;
}

// Closes a processed frame. The detection index stops at iDetectionFrames, the value that means
// the window is closed, until the gate sets it to 0 again.
void TovixAlgCoreSonarPingCycleAdvance(tTovixAlgCoreSonar* ps)
{
    ++ps->iPingFrameCounter;
    if (ps->iDetectionFrameIndex < ps->iDetectionFrames)
        ++ps->iDetectionFrameIndex;
}

// Recomputes the general steering indices and chooses which table is active, in each frame of the
// receive window, so that a changed direction or beamformer type takes effect without a restart.
void TovixAlgCoreSonarUpdateSteeringTables(tTovixAlgCoreSonar* ps)
{
    // The tab writes the type and the steering directions while frames run
    // (fan width and resolution only while processing is stopped).
    const double dInvRes = 1.0 / double(TovixAlgCoreFieldLoad(&ps->fTxBfAngularResolution));
    const int iHalfFan = truncToInt(double(TovixAlgCoreFieldLoad(&ps->fTxBfFanWidth)) * 0.5);
    // Turns degrees into an index counted from the left edge of the fan. With 120 degrees at 2
    // degrees, direction 0 gives (0 + 60) * 0.5 = 30 and the edges give 0 and 60.
    for (int i = 0; i < ps->iNumberProcessedSignals; ++i)
        ps->piInternalSteerDirGeneral[i] =
            truncToInt(double(TovixAlgCoreFieldLoad(&ps->piSteerDir[i]) + iHalfFan) * dInvRes);
    // Type 2 steers one beam into each beam area; the other types steer one per processed signal.
    // Count and table are switched together because they are handed on as a pair.
    if (TovixAlgCoreFieldLoad(&ps->iBeamformerType) == 2)
    {
        ps->iActiveSteerCount = ps->iNumberOfBeamAreas;
        ps->piActiveSteerDir = ps->piInternalSteerDirPseudoOmni;
    }
    else
    {
        ps->iActiveSteerCount = ps->iNumberProcessedSignals;
        ps->piActiveSteerDir = ps->piInternalSteerDirGeneral;
    }
}

// Full set-up of the steering, needed after a change of fan width, resolution or number of areas.
// The per-frame update does not touch the pseudo omni table.
void TovixAlgCoreSonarInitSteeringTables(tTovixAlgCoreSonar* ps)
{
    ps->iBeamAreaWidth = truncToInt(ps->fTxBfFanWidth) / ps->iNumberOfBeamAreas;
    for (int i = 0; i < kMaxSignals; ++i)
        ps->piInternalSteerDirGeneral[i] = 0;
    for (int i = 0; i < ps->iAllocOmni; ++i)
        ps->piInternalSteerDirPseudoOmni[i] = 0;
    const double dInvRes = 1.0 / double(ps->fTxBfAngularResolution);
    // The smaller of the two counts keeps the loop inside the table; entries beyond it stay 0.
    const int n = ps->iNumberOfBeamAreas < ps->iAllocOmni ? ps->iNumberOfBeamAreas : ps->iAllocOmni;
    // Centres of the areas as table indices: with areas of 40 degrees they lie at 20, 60 and 100
    // degrees from the fan's edge, which at 2 degrees gives 10, 30 and 50.
    for (int i = 0; i < n; ++i)
        ps->piInternalSteerDirPseudoOmni[i] =
            truncToInt((std::ceil(ps->iBeamAreaWidth * 0.5) + double(i) * ps->iBeamAreaWidth) * dInvRes);
    TovixAlgCoreSonarUpdateSteeringTables(ps);
}

// Adds the magnitude of the correlation to the range cells of the buffer being filled, separately
// for each spread and beam. It depends on zeroDetectPositions at the start of a window and on a
// zeroed buffer.
void TovixAlgCoreSonarAccumulateDetectorInput(tTovixAlgCoreSonar* ps)
{
    const int F = ps->iFrameshift, S = ps->iAllocSpreads, B = ps->iAllocBeams;
    // With the limited correlation one output row carries the result, so the rows of further
    // signals are not added.
    const int iSignals = ps->bEnabledLimitedCorr ? 1 : ps->iNumberProcessedSignals;
    const int iCells = ps->iNumRangeCells, iCellSamples = ps->iRangeCellSamples;
    // The buffer at iJobBufferIndex belongs to the processing thread; submitting a job switches to
    // the other one, so the two threads do not share a buffer.
    T_FLOAT*** pppfBuffer = ps->ppppfDetectorInputData[ps->iJobBufferIndex];
    for (int s = 0; s < S; ++s)
        for (int b = 0; b < B; ++b)
        {
            T_FLOAT* pfTotal = ps->pppfTotalAbsOut[s][b];
            // The first signal overwrites the total and the others are added, so no clearing is
            // needed. Magnitudes are summed because signed values of different signals could
            // cancel.
            for (int n = 0; n < F; ++n)
                pfTotal[n] = std::fabs(ps->ppppfCorrOutputFrame[0][s][b][n]);
            for (int k = 1; k < iSignals; ++k)
            {
                const T_FLOAT* pfCorr = ps->ppppfCorrOutputFrame[k][s][b];
                for (int n = 0; n < F; ++n)
                    ps->pfTmpBuffer[n] = std::fabs(pfCorr[n]);
                for (int n = 0; n < F; ++n)
                    pfTotal[n] += ps->pfTmpBuffer[n];
            }
            // The position is kept between frames because a cell need not end with a frame. With
            // 480 samples and cells of 64, the first frame ends in cell 7 with 32 samples counted,
            // and the second ends exactly at the start of cell 15.
            int r = ps->ppiDetectPos[s][b];
            int iCount = ps->ppiDetectCount[s][b];
            // The loop ends once the last cell is full; surplus samples of the window's last frame
            // are ignored instead of written past the range cells.
            for (int n = 0; n < F && r < iCells; ++n)
            {
                pppfBuffer[s][r][b] += pfTotal[n];
                if (++iCount >= iCellSamples)
                {
                    iCount = 0;
                    ++r;
                }
            }
            ps->ppiDetectPos[s][b] = r;
            ps->ppiDetectCount[s][b] = iCount;
        }
}

// Writes the sum over the spreads into the extra layer behind them: for 2 spreads, layers 0 and 1
// are added into layer 2. Call it after the detection step has filled the spreads and before
// publish copies the map.
void TovixAlgCoreSonarSumDetectorPlotOverSpreads(tTovixAlgCoreSonar* ps, int iNumberSpreads)
{
    T_FLOAT** ppfSum = ps->pppfDetectorInputDataToPlot[iNumberSpreads];
    for (int r = 0; r < ps->iAllocCells; ++r)
    {
        TovixPalSet1DFloatToZero(ppfSum[r], ps->iAllocBeams);
        for (int s = 0; s < iNumberSpreads; ++s)
            for (int b = 0; b < ps->iAllocBeams; ++b)
                ppfSum[r][b] += ps->pppfDetectorInputDataToPlot[s][r][b];
    }
}

// The work for one ping, in a fixed order: detect, track, publish, then build the decision map
// from the published set. It normally runs in the job, and it takes the settings from psParams
// rather than from fields that the processing thread may change.
void TovixAlgCoreSonarDetectAndTrack(tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarJobParams* psParams)
{
    const int k = psParams->iBufferIndex;
    if (psParams->bDetect)
    {
        // An installed stage takes precedence over the detection module. With neither present, the
        // built-in copy still provides a map for display.
        if (ps->pfDetectionStage == nullptr && ps->psDetection != nullptr)
            runDetectionInSteps(ps, psParams, ps->ppppfDetectorInputData[k]);
        else
        {
            TovixAlgCoreSonarDetectionStage pfStage =
                ps->pfDetectionStage != nullptr ? ps->pfDetectionStage : copyInputToPlot;
            pfStage(ps->pvDetectionStageContext, ps, psParams, ps->ppppfDetectorInputData[k]);
        }
        TovixAlgCoreSonarSumDetectorPlotOverSpreads(ps, psParams->iNumberSpreads);
        // The buffer is emptied while the job still owns it. Once the job is done the processing
        // thread may switch back to this buffer and add the next ping to it.
        zeroDetectorBuffer(ps, k);
        paceStep(ps);
    }
    else
        ps->iNumContacts = 0;  // no detection: no contacts of this ping
    // The operator window's display states posted since the last job, before
    // the tracking moves the lists (also while the tracking is inactive).
    if (ps->psTracking != nullptr)
        TovixAlgCoreSonarTrackingApplyDisplayStates(ps->psTracking);
    if (psParams->bTrack && ps->psTracking != nullptr)
    {
        // The time is set before the tracking moves its lists, so that this ping's contacts are
        // processed with their own time and interval.
        TovixAlgCoreSonarTrackingSetPingTime(ps->psTracking, psParams->dPingTime, psParams->fPingInterval);
        TovixAlgCoreSonarTrackingProcess(ps->psTracking, ps->psContactData, ps->iNumContacts);
        paceStep(ps);
    }
    // Comes after the tracking so that contacts, map and tracks in a set belong to the same ping.
    publish(ps, psParams);
    // The main control unit's map build on the job's own copy of the store:
    // the set just published (or, when every set was held, the latest one);
    // only this job replaces it.
    if (psParams->bMctrl && ps->psMctrlUnit != nullptr)
    {
        paceStep(ps);
        TovixAlgCoreSonarMctrlUnitBuild(ps->psMctrlUnit, &psParams->sMctrl,
                                        __atomic_load_n(&ps->psPublishedSet, __ATOMIC_ACQUIRE));
    }
}

void TovixAlgCoreSonarDetectionJob(void* pvContext, int iArgument)
{
    tSonar* ps = static_cast<tSonar*>(pvContext);
    (void)iArgument;  // the same as sJobParams.iBufferIndex
    // Passing the shared parameters by pointer is sound because submitDetectionJob rewrites them
    // only after the previous job is done.
    TovixAlgCoreSonarDetectAndTrack(ps, &ps->sJobParams);
}

namespace
{

void submitDetectionJob(tSonar* ps, bool bPaced)
{
    // The function may be called in each frame of the window but acts from the last one on: with
    // 134 detection frames that is index 133, when the buffer holds the whole ping.
    if (ps->iDetectionFrameIndex < ps->iDetectionFrames - 1)
        return;
    if (!TovixAlgCoreJobmanIsDone(ps->psJobLatest))
    {
        // The previous ping's job still runs: this ping is dropped, not
        // summed into the next one (double energy, doubled echoes).
        ++ps->iDroppedPings;
        // The buffer index stays as it is, so the next ping is collected in the same buffer, which
        // therefore has to be empty again.
        zeroDetectorBuffer(ps, ps->iJobBufferIndex);
        char acText[160];
        std::snprintf(acText, sizeof(acText),
                      "Sonar: the detection of the previous ping is still running; ping dropped (%d so far).",
                      int(ps->iDroppedPings));
        TovixAlgCoreMessageLimited(&ps->sDropLimiter, acText, 2);
        return;
    }
    // A snapshot of what the job needs. Settings that change while it runs apply to the next ping
    // and do not disturb this one.
    tTovixAlgCoreSonarJobParams* psParams = &ps->sJobParams;
    psParams->iBufferIndex = ps->iJobBufferIndex;
    // Counts submitted jobs, starting at 1. A dropped ping gets no number, so the numbers of
    // successive jobs have no gaps.
    psParams->iPingNumber = ++ps->iJobsSubmitted;
    psParams->iNumberSpreads = ps->iAllocSpreads;
    psParams->iNumRangeCells = ps->iNumRangeCells;
    psParams->iNumBeams = ps->iAllocBeams;
    psParams->iDetectorInputLength = ps->iAllocInputLength;
    psParams->iDetectorFirstRow = ps->iDetectorFirstRow;
    psParams->bDetect = TovixAlgCoreFieldLoad(&ps->bDetectionActive) ? 1 : 0;
    psParams->bTrack = ps->bEnableTracking && TovixAlgCoreFieldLoad(&ps->bTrackingActive) ? 1 : 0;
    psParams->fSignalType = T_FLOAT(ps->peSigType[0]);
    psParams->dPingTime = ps->dPingStartTime;
    psParams->fPingInterval = ps->fPingInterval;
    // Requires both a unit that was built and the cognitive mode, read at this moment.
    psParams->bMctrl = ps->psMctrlUnit != nullptr && TovixAlgCoreFieldLoad(&ps->bEnableCognitiveMode) ? 1 : 0;
    if (psParams->bMctrl)
    {
        TovixAlgCoreSonarMctrlUnitTakeParams(ps, &psParams->sMctrl);
        TovixAlgCoreSonarMctrlUnitTakeSwitches(ps->psMctrlUnit, &psParams->sMctrl);
    }
    ps->psJobPrevious = ps->psJobLatest;
    const int k = ps->iJobBufferIndex;
    // Switched before the job is added, because the job may run inside the call that adds it. The
    // job works on k while new frames go to 1 - k.
    ps->iJobBufferIndex = 1 - k;
    // No job runs: permits left from the last one go, the new one starts
    // with none (its first step runs at once, the next after a frame).
    if (ps->bPaceSemaphoreReady)
        while (sem_trywait(&ps->sPaceSemaphore) == 0)
        {
        }
    // Counter and flag are set before the job exists; set afterwards, they could overwrite steps
    // it has already counted or leave its first pause undecided.
    TovixAlgCoreFlagStore(&ps->iPacedSteps, 0);
    TovixAlgCoreFlagStore(&ps->bPacedJob, bPaced ? 1 : 0);
    // The mark is local to the thread. When the job runs inline, paceStep sees it set and does not
    // wait; a job on a pool thread sees its own copy, which is false.
    t_bSubmittingDetection = true;
    ps->psJobLatest = TovixAlgCoreJobmanAddJob(TovixAlgCoreSonarDetectionJob, ps, k, false);
    t_bSubmittingDetection = false;
}

}  // namespace

// Submits without pacing, for callers that do not deliver frames at a steady rate: the job then
// runs through without waiting for permits.
void TovixAlgCoreSonarSubmitDetectionJob(tTovixAlgCoreSonar* ps)
{
    submitDetectionJob(ps, false);
}

void TovixAlgCoreSonarProcess(tTovixAlgCoreSonar* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    ++ps->iProcessCount;
    const int F = ps->iFrameshift;
    // A plain wire test: input j goes to output j, and outputs without a matching input are zero.
    // It returns before the frame clock and the ping cycle, so both stand still while the probe is
    // on.
    if (ps->bRoutingProbe)
    {
        for (int j = 0; j < ps->iNumProjectors; ++j)
            if (j < ps->iNumHydrophones)
                TovixPalCopy1DFloat(ppfIn[j], ppfOut[j], F);
            else
                TovixPalSet1DFloatToZero(ppfOut[j], F);
        return;
    }
    // Counted before the gate, so idle frames advance the clock too. The ping time below is then
    // stream time: a ping that starts at frame 200 with 480 samples at 96000 Hz starts at 1 s.
    const int64_t iFrame = ps->iClockFrames++;
    // Also before the gate, so a paced job keeps getting its permits in the idle frames between
    // two pings.
    paceFrame(ps);
    // An idle frame ends here: no child runs, and the gate has already counted the frame.
    if (!TovixAlgCoreSonarPingCycleGate(ps))
        return;
    if (ps->iPingFrameCounter == 0)
        ps->dPingStartTime = double(iFrame) * double(F) / double(ps->fSampleRate);
    // The unit's latest decision written back in the cycle's frame 0 with the
    // cognitive mode on (its map is built in the detection job).
    if (ps->psMctrlUnit != nullptr)
        TovixAlgCoreSonarMctrlUnitProcess(ps->psMctrlUnit, ps);
    // Position in the ping and in the receive window, taken once for the whole frame; both
    // counters move on only at the very end.
    const int c = ps->iPingFrameCounter;
    const int d = ps->iDetectionFrameIndex;
    if (d == 0)
        zeroDetectPositions(ps);
    // Blanks the input while the sonar transmits, and for one more frame: with 2 pulse frames,
    // frames 0, 1 and 2 are cleared. The caller's input buffer itself is overwritten.
    if (!ps->bEnableReceiveWhileTransmit && c <= ps->iPulseFrames)
        TovixPalSet2DFloatToZero(ppfIn, ps->iNumHydrophones, F);
    if (d < ps->iDetectionFrames)
    {
        // Before the correlator and the generator, which both use the active steering count and
        // table of this frame.
        TovixAlgCoreSonarUpdateSteeringTables(ps);
        // A child switched off (or not active) leaves tiny noise behind.
        if (ps->psPreprocFilterbank != nullptr && TovixAlgCoreFieldLoad(&ps->psPreprocFilterbank->bActive))
            TovixAlgCoreSonarPreprocFilterbankProcess(ps->psPreprocFilterbank, ppfIn, ps->ppcMicInSpec);
        else
            for (int h = 0; h < ps->iNumHydrophones; ++h)
                TovixPalSet1DComplexToTinyNoise(ps->ppcMicInSpec[h], ps->iNumBins);
        if (ps->psReceiveBeamformer != nullptr && TovixAlgCoreFieldLoad(&ps->psReceiveBeamformer->bActive))
            TovixAlgCoreSonarReceiveBeamformerProcess(ps->psReceiveBeamformer, ps->pfPowerSpecDir, ps->ppcMicInSpec,
                                                      ps->ppcBeamSpect);
        else
            for (int b = 0; b < ps->iAllocBeams; ++b)
                TovixPalSet1DComplexToTinyNoise(ps->ppcBeamSpect[b], ps->iNumBins);
        // Loaded once so that the type and the width passed with it agree even if the type is
        // changed during the call. Type 2 uses the width of a beam area, the others the configured
        // angular width.
        const int iBfType = TovixAlgCoreFieldLoad(&ps->iBeamformerType);
        if (ps->psMchCorr != nullptr && TovixAlgCoreFieldLoad(&ps->psMchCorr->bActive))
            TovixAlgCoreSonarMultichannelCorrelationProcess(
                ps->psMchCorr, ps->ppfGenSignTimeFrame, ps->ppcBeamSpect, d, ps->ppppfCorrOutputFrame,
                ps->piActiveSteerCount, ps->piActiveSteerDir, ps->fRxBfAngularResolution,
                TovixAlgCoreFieldLoad(&ps->fTxBfAngularResolution), iBfType, ps->bEnableNormalization,
                ps->fNormalizeValuePerProjector,
                iBfType == 2 ? T_FLOAT(ps->iBeamAreaWidth) : T_FLOAT(ps->iLimitedCorrAngularWidth));
        // Has to follow the correlator, whose output it sums, and precede the submission, which
        // gives the buffer away in the last frame of the window.
        TovixAlgCoreSonarAccumulateDetectorInput(ps);
        if (ps->bEnableDetection && TovixAlgCoreFieldLoad(&ps->bDetectionActive))
            submitDetectionJob(ps, true);
    }
    // The pulse frames (zeros after the pulse) and the projector spectra.
    tTovixAlgCoreSonarSignalGeneration* psGen = ps->psSignalGeneration;
    // Runs after the receive side, so the correlator above worked with the reference frames left
    // by the previous processed frame.
    if (psGen != nullptr && TovixAlgCoreFieldLoad(&psGen->bActive))
        TovixAlgCoreSonarSignalGenerationProcess(psGen, ps->psCognitiveParams, ps->ppfGenSignTimeFrame,
                                                 ps->ppcGenSignSpecFrame, ps->ppcProjSpectra, ps->peSigType,
                                                 ps->piActiveSteerCount, ps->piActiveSteerDir, ps->iPulseFrames, c,
                                                 TovixAlgCoreFieldLoad(&ps->iBeamformerType));
    // The hardware delay of the generated frames (the correlation reference).
    TovixAlgCoreCommonDelayProcess(ps->psDelay, ps->ppfGenSignTimeFrame);
    // Without an active synthesis the output is written as silence, so the caller does not play
    // old samples.
    if (ps->psSynthesisFilterbank != nullptr && TovixAlgCoreFieldLoad(&ps->psSynthesisFilterbank->bActive))
        TovixAlgCoreSonarSynthesisFilterbankProcess(ps->psSynthesisFilterbank, ps->ppcProjSpectra, ppfOut);
    else
        TovixPalSet2DFloatToZero(ppfOut, ps->iNumProjectors, F);
    tTovixAlgCoreSonarOutputNormalization* psNorm = ps->psOutputNormalization;
    // Works in place on the finished time signal and is therefore the last step on the output.
    if (psNorm != nullptr && TovixAlgCoreFieldLoad(&psNorm->bActive))
        TovixAlgCoreSonarOutputNormalizationProcess(psNorm, c, ppfOut);
    // Moves the counters once everything that depends on the current frame is done; the gate of
    // the next call builds on this.
    TovixAlgCoreSonarPingCycleAdvance(ps);
}

// Brings the sonar back to the start of a ping without new allocations. The settings, the
// published set and the frame clock are kept, so ping times go on from where they were. Must not
// run at the same time as TovixAlgCoreSonarProcess, which uses the same counters and buffers.
int TovixAlgCoreSonarReset(tTovixAlgCoreSonar* ps)
{
    // The children and buffers reset below are in use while a job runs.
    waitForJob(ps);
    ps->iProcessCount = 0;
    ps->iJobsSubmitted = 0;
    ps->iPingFrameCounter = 0;
    // The closed state again, as after the initialisation; the gate opens the window at the end of
    // the hardware delay.
    ps->iDetectionFrameIndex = ps->iDetectionFrames;
    zeroDetectPositions(ps);
    // The buffer being filled may hold part of a ping. The other one has been emptied by its job
    // if that job ran the detection.
    zeroDetectorBuffer(ps, ps->iJobBufferIndex);
    TovixAlgCoreSonarInitSteeringTables(ps);
    // From here the first error ends the sequence: the children after it are not reset and the
    // error is returned.
    int iResult = ps->psMchCorr != nullptr ? TovixAlgCoreSonarMultichannelCorrelationReset(ps->psMchCorr) : 0;
    if (iResult == 0 && ps->psDetection != nullptr)
        iResult = TovixAlgCoreSonarDetectionReset(ps->psDetection);
    if (iResult == 0 && ps->psTracking != nullptr)
        iResult = TovixAlgCoreSonarTrackingReset(ps->psTracking);
    if (iResult == 0 && ps->psSignalGeneration != nullptr)
        iResult = TovixAlgCoreSonarSignalGenerationReset(ps->psSignalGeneration, ps->iBeamformerType,
                                                         ps->iBeamAreaWidth);
    if (iResult == 0 && ps->psOutputNormalization != nullptr)
        iResult = TovixAlgCoreSonarOutputNormalizationReset(ps->psOutputNormalization);
    if (iResult == 0 && ps->psMctrlUnit != nullptr)
        iResult = TovixAlgCoreSonarMctrlUnitReset(ps->psMctrlUnit);
    if (iResult == 0)
        iResult = TovixAlgCoreCommonDelayReset(ps->psDelay);
    if (iResult != 0)
        return iResult;
    // Set again after the delay line's reset, in the same two steps as in the initialisation, so
    // that the reference is delayed by the full hardware delay in whole samples.
    TovixAlgCoreCommonDelaySetParameters(ps->psDelay, nullptr, ps->fHardwareDelayMs, "");
    for (int c = 0; c < ps->psDelay->iNumChannels; ++c)
        ps->psDelay->piChannelSpecDelayInSamples[c] = ps->iHardwareDelaySamples;
    for (int s = 0; s < ps->iAllocSpreads; ++s)
        for (int b = 0; b < ps->iAllocBeams; ++b)
            TovixPalSet1DFloatToZero(ps->pppfTotalAbsOut[s][b], ps->iFrameshift);
    // Clears the spectra left from the interrupted ping, which the synthesis would otherwise turn
    // into sound if no generator overwrites them.
    zeroComplexRows(ps->ppcProjSpectra, ps->iNumProjectors, ps->iNumBins);
    return 0;
}
