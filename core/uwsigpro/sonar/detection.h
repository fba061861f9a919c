#ifndef TOVIX_CORE_UWSIGPRO_SONAR_DETECTION_H
#define TOVIX_CORE_UWSIGPRO_SONAR_DETECTION_H
// Detection of the active sonar (context "Det"): once per ping, inside the
// sonar's detection job, the CFAR runs on the correlation map of every
// Doppler spread, the display maps are filled by the display mode, and the
// connected-component analysis turns the detection map into the ping's
// contact records.
//
// Several spreads: the detection map the CCA labels is the OR of the
// spreads' detections, and the amplitude of a detected cell is the one of
// the spread that detected it (the largest, when several did).  With one
// spread this is the CFAR's map and spread 0's amplitudes.
//
// Maps: correlation and display maps [range cell][beam], the detection map
// [beam][range cell].  Process allocates nothing.  The CFAR and CCA time
// is measured against the ping period (TovixAlgCoreSonarDetectionSetPingPeriod),
// not the frame: they run once per ping.
//
// iDisplayMode is written by the operator window (shared field, read once
// per ping):
//   0 "Correlated sonar data [lin.]"      copy of the correlation map
//   1 "Correlated sonar data [dB]"        10 log10 of it (an exact 0 in the map becomes 1e-6 first)
//   2 "CFAR filtered data [dB]"           10 log10 of the CFAR output
//   3 "Modified squared input data [dB]"  the CFAR's display curve (any other value too)
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/sonar/cca.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "core/uwsigpro/sonar/contacts.h"

typedef struct tTovixAlgCoreSonarDetection
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_BOOL bEnableCfar, bEnableCca;
    T_FLOAT fCfarFalseAlarmRate;
    T_FLOAT fSoundVelocity;  // m/s (kept)
    T_FLOAT fVariabilityThreshold, fMeanRatioThreshold, fCfarForgettingFactor;
    T_INT iNumTrainingsCells, iNumGuardCellsRange, iNumGuardCellsAzimuth, iCfarOsOrder, iCfarType;
    T_INT iNumSamplesPerRangeCell;
    T_INT iNumRangeCells, iNumBeams;
    T_FLOAT fRangeCellLength;           // m, as configured
    T_FLOAT fEffectiveRangeCellLength;  // m, the samples a cell really covers (contact ranges)
    T_INT iNumberSpreads;
    T_INT iDisplayMode;
    T_BOOL bProcessed;
    T_FLOAT* fAbsBuffer;                           // [samples per range cell] (not used here)
    T_FLOAT*** pppfCfarFilteredData;               // [spreads][range cells][beams]
    T_FLOAT*** pppfModifiedCfarFilteredDataToPlot; // [spreads][range cells][beams]
    T_BOOL** ppbSpreadDetection;                   // [beams][range cells]: one spread's CFAR map
    T_FLOAT** ppfDetectedAmplitude;                // [range cells][beams]: amplitudes the CCA reads
    T_INT iAllocSpreads;                           // at least 1
    tTovixAlgCoreSonarCfar* psCfar;
    tTovixAlgCoreSonarCca* psCca;
    // "One" ("Fill and acc buffer") under the module's node: shown in the
    // profiler tree beside the children, never started here.
    tTovixAlgCoreProfiler* psProfilerFill;
    // A multiplier search the CFAR tab asked for (temporal: about 2e7
    // factors, longer than a ping may take) runs as a job of its own; the
    // CFAR keeps its multipliers until the search is done and the next ping
    // applies the result.  Without a pool the search runs at once and its
    // result applies to the ping that asked.
    tTovixAlgCoreJob sSearchJob;
    T_BOOL bSearchPending;                 // submitted, result not applied
    T_BOOL bSearchTemporal, bSearchOs;     // what the pending search computes
    T_FLOAT fSearchFalseAlarmRate, fSearchForgettingFactor;
    T_INT iSearchOrder;
    T_FLOAT fSearchTemporalResult, fSearchOsResult;
    T_INT iSearchesApplied;                // since init
    // The ping in progress (TovixAlgCoreSonarDetectionBegin to its last
    // step): the caller's arguments and where the ping stands.
    T_INT iStepSignalType;
    tTovixAlgCoreSonarContactData* psStepContacts;
    T_BOOL** ppbStepDetection;
    T_INT* piStepNumContacts;
    T_FLOAT* pfStepRegions;
    T_INT* piStepNumSimulatedTargets;
    T_FLOAT* pfStepReserved;
    T_FLOAT*** pppfStepInput;
    T_FLOAT*** pppfStepDisplay;
    T_INT iStepFirstRow;
    T_INT iStepPhase, iStepSpread, iStepRow, iStepDisplayMode;
    T_BOOL bStepJoined;   // several spreads: the CCA reads the joined amplitudes
    T_BOOL bStepStarted;  // the ping's measurement runs (paused between steps)
} tTovixAlgCoreSonarDetection;

// fDetectionTime: two-way detection time in s.  fRangeCellLength in m; the
// contact ranges use the effective length iRangeCellSamples·c/fs.  Null on
// failure (what was made is freed).
tTovixAlgCoreSonarDetection* TovixAlgCoreSonarDetectionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT fDetectionTime, T_INT iMaxContacts, T_INT iNumRangeCells, T_INT iNumBeams,
    T_INT iRangeCellSamples, T_FLOAT fFanWidth, T_FLOAT fAngularResolution, T_INT iNumTrainingsCells,
    T_INT iNumGuardCellsRange, T_INT iNumGuardCellsAzimuth, T_INT iCfarOsOrder, T_INT iCfarType,
    T_FLOAT fFalseAlarmRate, T_FLOAT fVariabilityThreshold, T_FLOAT fMeanRatioThreshold,
    T_FLOAT fForgettingFactorDbPerS, T_INT iNumSimulatedTargets, T_BOOL bDopplerDataUsage, T_INT iNumberSpreads,
    T_FLOAT fRangeCellLength, T_FLOAT fSoundVelocity, T_BOOL bEnableCca, T_BOOL bEnableCfar);

// One ping.  pppfInput [spreads][rows][beams] (rows from iFirstRow are the
// ping's range cells; display mode 1 may write 1e-6 into exact zeros),
// pppfDisplay [spreads][range cells][beams], ppbDetection [beams][range
// cells], psContacts room for the contact capacity, pfRegions room for
// range cells × beams / 4 regions of eight floats.
void TovixAlgCoreSonarDetectionProcess(tTovixAlgCoreSonarDetection* ps, const T_INT* piSignalType,
                                       tTovixAlgCoreSonarContactData* psContacts, T_BOOL** ppbDetection,
                                       T_INT* piNumContacts, T_FLOAT* pfRegions, T_INT* piNumSimulatedTargets,
                                       T_FLOAT* pfReserved, T_FLOAT*** pppfInput, T_FLOAT*** pppfDisplay,
                                       T_INT iFirstRow);
// The same ping in steps, each a bounded part of it (a CFAR chunk, a spread's
// join, display rows, the contacts); Begin takes the arguments of Process
// (they must stay valid until the last step), Step returns false after the
// last.  The results equal one Process call to the bit; the profiler counts
// the ping once, the steps' times added.
void TovixAlgCoreSonarDetectionBegin(tTovixAlgCoreSonarDetection* ps, const T_INT* piSignalType,
                                     tTovixAlgCoreSonarContactData* psContacts, T_BOOL** ppbDetection,
                                     T_INT* piNumContacts, T_FLOAT* pfRegions, T_INT* piNumSimulatedTargets,
                                     T_FLOAT* pfReserved, T_FLOAT*** pppfInput, T_FLOAT*** pppfDisplay,
                                     T_INT iFirstRow);
bool TovixAlgCoreSonarDetectionStep(tTovixAlgCoreSonarDetection* ps);
// The real-time budget of the detection and its children: one ping of
// iPingSamples samples.
void TovixAlgCoreSonarDetectionSetPingPeriod(tTovixAlgCoreSonarDetection* ps, T_INT iPingSamples);
// Waits for a running multiplier search; 0 or the first child's error.
int TovixAlgCoreSonarDetectionReset(tTovixAlgCoreSonarDetection* ps);
int TovixAlgCoreSonarDetectionFree(tTovixAlgCoreSonarDetection* ps);

#endif
