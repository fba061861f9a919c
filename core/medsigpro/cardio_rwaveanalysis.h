#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_RWAVEANALYSIS_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_RWAVEANALYSIS_H
// R-wave analysis: turns the R-wave marker row into the current RR duration
// (samples strictly between two markers, and seconds) and heart rate (BPM).
// Every beat enters the RR-duration histogram ("RWaveHistRRDuration") and the
// BPM histogram ("RWaveHistBPM"), each over K nested windows of the newest
// beats, and every frame drives the HRV parameter extraction, which reads the
// RR-duration histogram.
//
// A beat is a marker value exactly 1.0.  Counting starts at the first marker
// after init or reset (the time before it is no RR interval), and a marker on
// the sample right after another (an interval of 0 samples) is no new beat,
// so neither a duration of 0 nor an infinite rate reaches the histograms or
// the display.  With two beats in one frame only the second duration enters
// the histograms.
//
// Configuration "medsigpro_cardio.ini", keys behind the module's key (the
// feature extraction's key + "rwavealysis").  A child whose init fails has
// its switch cleared with a level-3 message.
#include "core/common/histogram.h"
#include "core/medsigpro/cardio_parameterextraction.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCardioRwaveanalysis
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_BOOL bBPMHistEnabled;
    T_BOOL bRRDurationHistEnabled;
    T_BOOL bParameterExtraction;
    T_FLOAT fRRDurationBinMax;        // s
    T_FLOAT fRRDurationBinMin;
    T_FLOAT fRRDurationBinRes;
    T_FLOAT fBPMBinMax;
    T_FLOAT fBPMBinMin;
    T_FLOAT fBPMBinRes;
    T_INT iLengthBuffer;              // L beats per histogram ring
    T_INT iBufferRes;                 // block length of the running sums
    T_INT iNumIntervalsHist;          // K nested windows
    T_INT* piFrameCounter;            // [channels] samples since the last marker
    T_BOOL* pbCounter;                // [channels] a beat in this frame
    T_INT* piCurrentRRDurationInSample;  // [channels]
    T_FLOAT* pfCurrentRRDurationInSec;   // [channels]
    T_FLOAT* pfCurrentBPM;               // [channels]
    T_BOOL* pbCounting;               // [channels] a marker has been seen since the reset
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonHistogram* psRrHistogram;
    tTovixAlgCoreCommonHistogram* psBpmHistogram;
    tTovixAlgCoreCardioParameterExtraction* psParameterExtraction;
} tTovixAlgCoreCardioRwaveanalysis;

const tTovixAlgCoreModuleType* TovixAlgCoreCardioRwaveanalysisGetType();

tTovixAlgCoreCardioRwaveanalysis* TovixAlgCoreCardioRwaveanalysisInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const char* pcKey, T_INT iFrameshift,
                                                                      T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfRWave [channels][F]: the marker rows.
void TovixAlgCoreCardioRwaveanalysisProcess(tTovixAlgCoreCardioRwaveanalysis* ps, T_FLOAT** ppfRWave);
int TovixAlgCoreCardioRwaveanalysisReset(tTovixAlgCoreCardioRwaveanalysis* ps);
int TovixAlgCoreCardioRwaveanalysisFree(tTovixAlgCoreCardioRwaveanalysis* ps);

#endif
