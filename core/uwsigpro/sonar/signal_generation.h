#ifndef TOVIX_CORE_UWSIGPRO_SONAR_SIGNAL_GENERATION_H
#define TOVIX_CORE_UWSIGPRO_SONAR_SIGNAL_GENERATION_H
// Transmit side of the active sonar (context "SigGen"): once per processed
// frame it puts out, for every sent signal, one frame of the pulse in the
// time domain (the correlation's reference) and its spectrum, and lets the
// transmit beamformer turn the spectra into projector spectra.
//
// The pulse comes from the signal prototype ("Sigprot": synthesised pulses
// generated once at init) or from the signal file reader
// ("Sigfilereader": one wave file per signal); when both are active the
// prototype wins and the file reader is switched off.  Frames 0 .. P - 1 of
// a ping (P pulse frames) carry the pulse, later frames are zero; the file
// reader rewinds its wave files in the first frame after a pulse and never
// loops ("SignalsLoop" switched on by the tab is switched off again, with a
// warning).
//
// Pulse types (the sonar's peSigType): 0 uniform noise made per frame,
// 1 CW, 2 linear FM up-sweep, 3 sinusoidal FM (375 Hz, index 9), 4 CutFM (the
// FM sweep cut into bursts of L samples with gaps of 2L), 5 HFM down and
// 6 HFM up (hyperbolic sweeps over the bandwidth).  Every synthesised pulse
// is weighted by a Hann window of N samples and has the amplitude 0.999
// before it; phases are computed in double precision.  The normalisation
// value of the correlation is divided by the largest pulse energy (rounded
// up to an integer); with no synthesised pulse (all noise) it stays as it
// is.  Degenerate sweeps are guarded: a CutFM burst is at most the pulse
// long (a bandwidth of 0 gives one burst over the whole pulse), an HFM of
// bandwidth 0 is the CW at its start frequency, and an HFM that would reach
// 0 Hz or below is left silent with a warning.
//
// Process allocates nothing; the wave reader's rewind after a pulse runs on
// the processing thread (pulse files are short and held whole in memory).
#include "core/common/filterbank_analysis.h"
#include "core/common/sigsel.h"
#include "core/common/wavreader.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar/tx_beamformer.h"

// Amplitude of the type-0 noise pulse: uniform in [-A, A).
const T_FLOAT kTovixSonarNoisePulseAmplitude = 0.54846543f;

enum TovixSonarSignalType
{
    TOVIX_SONAR_SIGNAL_NOISE = 0,
    TOVIX_SONAR_SIGNAL_CW = 1,
    TOVIX_SONAR_SIGNAL_FM = 2,
    TOVIX_SONAR_SIGNAL_SFM = 3,
    TOVIX_SONAR_SIGNAL_CUTFM = 4,
    TOVIX_SONAR_SIGNAL_HFM_DOWN = 5,
    TOVIX_SONAR_SIGNAL_HFM_UP = 6
};

typedef struct tTovixAlgCoreSonarSignalPrototype
{
    T_BOOL bActive;                     // "ActivateSignalPrototyping"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iLowerBin, iUpperBin, iNumBins, iNumBandBins, iFftSize, iNumSignals;
    T_BOOL bAnalysisEnabled;            // always true
    T_INT iPulseSamples;                // N
    T_FLOAT* pfWindow;                  // [N] Hann
    T_FLOAT* pfHannWindowCutFm;         // [N] Hann of one CutFM burst (first L used)
    T_FLOAT* pfCutFmCutter;             // [N] burst pattern
    T_FLOAT** ppfPulseBuff;             // [signals][N]
    T_FLOAT* pfPulseEnergy;             // [signals] E of each pulse (0 for noise)
    T_FLOAT fMaxPulseEnergy;            // Emax
    T_INT* piCutFmBurstLength;          // [signals] L of each CutFM pulse (0 for other types)
    tTovixAlgCoreCommonFilterbankAnalysis* psAnalysis;  // "Prototype signal generation"
} tTovixAlgCoreSonarSignalPrototype;

typedef struct tTovixAlgCoreSonarSignalFilereader
{
    T_BOOL bActive;                     // "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumSignals, iNumBins, iFftSize;
    T_BOOL bRewindPending;              // the wave reader has played since its last rewind
    T_BOOL bWavreaderEnabled;           // "EnableWavreader"
    T_BOOL bAnalysisEnabled;            // always true
    T_BOOL bSignalselEnabled;           // "EnableSignalselection"
    T_INT iRewinds;                     // rewinds since init
    T_FLOAT** ppfBufferTime;            // [signals][iFrameshift]
    tTovixAlgCoreCommonWavreader* psWavreader;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnalysis;  // "Filereader"
    tTovixAlgCoreCommonSigsel* psSigsel;                // "SignalSel"
    tTovixAlgCoreMessageLimiter sLoopLimiter;
} tTovixAlgCoreSonarSignalFilereader;

typedef struct tTovixAlgCoreSonarSignalGeneration
{
    T_BOOL bActive;                     // "ActivateSignalGeneration" of the sonar
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumHydrophones, iNumProjectors;
    T_FLOAT fInterStaveDistance, fSoundVelocity;
    T_INT iNumBins, iFftSize, iLowerBin, iUpperBin, iNumBandBins;
    T_BOOL bPrototypeEnabled, bFileReaderEnabled;  // always true
    T_BOOL bTransmitBeamformerEnabled;  // "EnableTransmitBeamformer"
    tTovixAlgCoreSonarTransmitBeamformer* psTransmitBeamformer;
    tTovixAlgCoreSonarSignalPrototype* psPrototype;
    tTovixAlgCoreSonarSignalFilereader* psFilereader;
} tTovixAlgCoreSonarSignalGeneration;

// Keys in "sonar.ini" (no prefix): the generation's active flag
// "ActivateSignalGeneration" (read by the sonar after the init), the
// prototype's "ActivateSignalPrototyping", the file reader's "Active",
// "EnableWavreader" and "EnableSignalselection".
const struct tTovixAlgCoreParamTable* TovixAlgCoreSonarSignalGenerationParamTable();
const struct tTovixAlgCoreParamTable* TovixAlgCoreSonarSignalPrototypeParamTable();
const struct tTovixAlgCoreParamTable* TovixAlgCoreSonarSignalFilereaderParamTable();

// Null on failure.  *pfNormalizeValue is divided by the largest pulse
// energy.
tTovixAlgCoreSonarSignalGeneration* TovixAlgCoreSonarSignalGenerationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    T_BOOL bTransmitBeamformerEnabled, tTovixAlgCoreUwsigproCommonArray* psTxArray, T_INT iBeamformerType,
    const T_INT* piOmniActiveStave, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumHydrophones,
    T_INT iNumProjectors, T_INT iLowerBin, T_INT iUpperBin, T_INT iNumBins, T_FLOAT fSoundVelocity,
    T_FLOAT fInterStaveDistance, T_INT iFftSize, T_INT iNumSignals, const T_INT* peSigType,
    const T_FLOAT* pfBandwidth, const T_FLOAT* pfCenterFrequency, T_INT iPulseSamples, T_INT iPulseSamplesMax,
    T_FLOAT fTxAngularResolution, T_FLOAT fTxFanWidth, T_FLOAT* pfNormalizeValue, T_INT iTxWindowType,
    T_INT iBeamAreaWidth);
// One frame: ppfTime [signals][iFrameshift] and ppcSpectra [signals][bins]
// of the pulse, ppcProjectors [projectors][bins] (the band) from the
// transmit beamformer.  pvCognitiveParams is not read.  iPulseFrames P,
// iPingFrame c.
void TovixAlgCoreSonarSignalGenerationProcess(tTovixAlgCoreSonarSignalGeneration* ps, const void* pvCognitiveParams,
                                              T_FLOAT** ppfTime, tTovixAlgCoreComplex** ppcSpectra,
                                              tTovixAlgCoreComplex** ppcProjectors, const T_INT* peSigType,
                                              const T_INT* piSteerCount, const T_INT* piSteerDir, T_INT iPulseFrames,
                                              T_INT iPingFrame, T_INT iBeamformerType);
int TovixAlgCoreSonarSignalGenerationReset(tTovixAlgCoreSonarSignalGeneration* ps, T_INT iBeamformerType,
                                           T_INT iBeamAreaWidth);
// Null accepted.
int TovixAlgCoreSonarSignalGenerationFree(tTovixAlgCoreSonarSignalGeneration* ps);

tTovixAlgCoreSonarSignalPrototype* TovixAlgCoreSonarSignalPrototypeInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iLowerBin, T_INT iUpperBin, T_INT iNumBins, T_INT iFftSize,
    T_INT iNumSignals, const T_INT* peSigType, const T_FLOAT* pfCenterFrequency, const T_FLOAT* pfBandwidth,
    T_INT iPulseSamples, T_INT iPulseSamplesMax, T_FLOAT* pfNormalizeValue);
// Fills ppfPulseBuff, pfPulseEnergy and fMaxPulseEnergy for the types,
// centre frequencies and bandwidths (Hz) of the signals, and divides
// *pfNormalizeValue (may be null) by the largest energy.  0.
int TovixAlgCoreSonarSignalPrototypeGenerate(tTovixAlgCoreSonarSignalPrototype* ps, const T_INT* peSigType,
                                             const T_FLOAT* pfCenterFrequency, const T_FLOAT* pfBandwidth,
                                             T_FLOAT* pfNormalizeValue);
void TovixAlgCoreSonarSignalPrototypeProcess(tTovixAlgCoreSonarSignalPrototype* ps, T_FLOAT** ppfTime,
                                             tTovixAlgCoreComplex** ppcSpectra, const T_INT* peSigType,
                                             T_INT iPulseFrames, T_INT iPingFrame);
int TovixAlgCoreSonarSignalPrototypeFree(tTovixAlgCoreSonarSignalPrototype* ps);

// pcPrefix: prefix of the file reader's keys (empty in the sonar).
tTovixAlgCoreSonarSignalFilereader* TovixAlgCoreSonarSignalFilereaderInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumBins, T_INT iFftSize, T_INT iNumSignals,
    tTovixAlgCoreMemManagement* psSelectionContext);
void TovixAlgCoreSonarSignalFilereaderProcess(tTovixAlgCoreSonarSignalFilereader* ps, T_FLOAT** ppfTime,
                                              tTovixAlgCoreComplex** ppcSpectra, T_INT iPingFrame,
                                              T_INT iPulseFrames);
int TovixAlgCoreSonarSignalFilereaderReset(tTovixAlgCoreSonarSignalFilereader* ps);
int TovixAlgCoreSonarSignalFilereaderFree(tTovixAlgCoreSonarSignalFilereader* ps);

#endif
