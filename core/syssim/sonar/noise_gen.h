#ifndef TOVIX_CORE_SYSSIM_SONAR_NOISE_GEN_H
#define TOVIX_CORE_SYSSIM_SONAR_NOISE_GEN_H
// Ambient sea noise added to the simulated hydrophone signals.  Four sources
// (shipping, wind, turbulence, thermal) shape white random spectra with the
// usual empirical densities NL(f) (dB re 1 uPa per hertz, f in kHz); the
// spatial correlation mixes the turbulence part with the isotropic
// coherence sin(x)/x and the shipping and wind part with the directional
// coherence 2 J1(x)/x (x = omega d / c, d the hydrophone distance), through
// the lower Cholesky factor M of each bin's coherence matrix (loaded on the
// diagonal, normalised by its largest element).  The mixed column is
// v + M v: the unmixed spectrum stays and the mixed one is added to it.  A
// synthesis filterbank turns the summed spectra into frames that are added
// to the channel output.
//
// Each generation draws from a generator of its own (seeded at init from the
// process-wide seed counter; tests may reseed sRng), so no other thread's
// draws interfere.  Densities and matrices are computed at init; the tab
// recomputes the shipping and wind densities and switches the sources.
//
// Threads: init, process, reset, free on the processing thread; nothing is
// allocated, locked or logged per frame.
#include "core/common/filterbank_synthesis.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/system.h"

// The density a source generates with: a block handed from the tab's thread
// to the processing thread at a frame boundary (frame_swap.h).
typedef struct tTovixAlgCoreSyssimSonarNoiseMsd
{
    T_INT iNumBins;
    T_FLOAT* pfMsd;  // [iNumBins] magnitude spectral density, linear
} tTovixAlgCoreSyssimSonarNoiseMsd;

// One noise source (all four share the layout).
typedef struct tTovixAlgCoreSyssimSonarShippingNoise
{
    T_BOOL bActive;  // "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumHydrophones;
    T_FLOAT fFrequencyResolution;  // Hz per bin
    T_INT iNumBins;  // FFT length / 2 + 1
    T_FLOAT* pfNoiseMsd;  // [iNumBins] magnitude spectral density, linear (shown; written by init and the setters)
    tTovixAlgCoreComplex** ppcComplexNoiseFreq;  // [iNumHydrophones][iNumBins] this frame's spectra
    tTovixPalRng* psRng;  // the generation's generator (not owned)
    // The density the processing generates with: a copy of pfNoiseMsd taken
    // when it was last set, taken over at the top of a frame.
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreSyssimSonarNoiseMsd> sMsdSwap;
} tTovixAlgCoreSyssimSonarShippingNoise;
typedef tTovixAlgCoreSyssimSonarShippingNoise tTovixAlgCoreSyssimSonarWindNoise;
typedef tTovixAlgCoreSyssimSonarShippingNoise tTovixAlgCoreSyssimSonarTurbulenceNoise;
typedef tTovixAlgCoreSyssimSonarShippingNoise tTovixAlgCoreSyssimSonarThermalNoise;

typedef struct tTovixAlgCoreSyssimSonarSpatialCorrelation
{
    T_BOOL bActive;  // "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumHydrophones;
    T_FLOAT fFrequencyResolution;
    T_INT iNumBins;
    T_FLOAT fSpeedOfSound;  // m/s, the environment's at init
    T_FLOAT** ppfDistanceMatrix;  // [ch][ch] m
    T_FLOAT fIsotropicDiagonal;  // 1.001
    T_FLOAT fDirectionalDiagonal;  // 1.1
    T_FLOAT*** pppfIsotropicMixingMatrix;  // [bins][ch][ch]: bin 0 the coherence, others the lower factor
    T_FLOAT*** pppDirectionalMixingMatrix;  // [bins][ch][ch]
    tTovixAlgCoreComplex* pcIsotropicTempNoiseFreq;  // [ch]
    tTovixAlgCoreComplex* pcDirectionalTempNoiseFreq;  // [ch]
    T_FLOAT* pfSincVector;  // [bins] isotropic coherence at 1 m (for the tabs)
    T_FLOAT* pfBesselVector;  // [bins] directional coherence at 1 m
    tTovixAlgCoreSyssimSonarSystem* psSystem;
} tTovixAlgCoreSyssimSonarSpatialCorrelation;

typedef struct tTovixAlgCoreSyssimSonarNoiseGen
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bShippingnoiseEnabled;  // the tabs switch these (not read from the file)
    T_BOOL bThermalnoiseEnabled;
    T_BOOL bTurbulencenoiseEnabled;
    T_BOOL bWindnoiseEnabled;
    T_BOOL bSpatialCorrelationEnabled;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftOrder;
    T_INT iNumHydrophones;
    T_FLOAT* pfNoiseGain;  // [iNumHydrophones] "Hyd%dNoiseGain", default 30; read, not applied
    T_FLOAT fFrequencyResolution;
    T_INT iFirstBin;  // processing band of the top (stored; all bins are generated)
    T_INT iLastBin;
    T_INT iNumBins;
    T_FLOAT** ppfNoiseBuffer;  // [iNumHydrophones][iFrameshift]
    tTovixAlgCoreComplex** ppcNoiseFreq;  // [iNumHydrophones][iNumBins]
    tTovixAlgCoreComplex** ppcIsotropicNoiseFreq;
    tTovixAlgCoreComplex** ppcDirectionalNoiseFreq;
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment;
    tTovixAlgCoreSyssimSonarSystem* psSystem;
    tTovixAlgCoreCommonFilterbankSynthesis* psFbSyn;
    tTovixAlgCoreSyssimSonarShippingNoise* psShippingnoise;
    tTovixAlgCoreSyssimSonarThermalNoise* psThermalnoise;
    tTovixAlgCoreSyssimSonarTurbulenceNoise* psTurbulencenoise;
    tTovixAlgCoreSyssimSonarWindNoise* psWindnoise;
    tTovixAlgCoreSyssimSonarSpatialCorrelation* psSpatialCorrelation;
    tTovixPalRng sRng;  // this generation's random numbers
} tTovixAlgCoreSyssimSonarNoiseGen;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarNoiseGenGetType();
// The keys of a noise source ("Active") and of the spatial correlation.
const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarNoiseSourceTable();
const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarSpatialCorrelationTable();

// Null on failure (no message: the top reports it); only the window
// warning is printed here.
tTovixAlgCoreSyssimSonarNoiseGen* TovixAlgCoreSyssimSonarNoiseGenInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumHydrophones, T_INT iFirstBin, T_INT iLastBin,
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, tTovixAlgCoreSyssimSonarSystem* psSystem);
// Adds this frame's noise into ppfFrame [iNumHydrophones][iFrameshift].
void TovixAlgCoreSyssimSonarNoiseGenProcess(tTovixAlgCoreSyssimSonarNoiseGen* ps, T_FLOAT** ppfFrame);
int TovixAlgCoreSyssimSonarNoiseGenReset(tTovixAlgCoreSyssimSonarNoiseGen* ps);
// Null accepted.
int TovixAlgCoreSyssimSonarNoiseGenFree(tTovixAlgCoreSyssimSonarNoiseGen* ps);

// The sources (parent context, parent profiler, configuration, key, long
// name, parent prefix, frameshift, sample rate, FFT order, channels, ...).
tTovixAlgCoreSyssimSonarShippingNoise* TovixAlgCoreSyssimSonarShippingNoiseInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, T_FLOAT fShippingActivity);
tTovixAlgCoreSyssimSonarThermalNoise* TovixAlgCoreSyssimSonarThermalNoiseInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels);
tTovixAlgCoreSyssimSonarTurbulenceNoise* TovixAlgCoreSyssimSonarTurbulenceNoiseInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels);
tTovixAlgCoreSyssimSonarWindNoise* TovixAlgCoreSyssimSonarWindNoiseInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, T_FLOAT fWindSpeed);
// This frame's spectra of every hydrophone: white (power 1 per bin) times
// the density.  Needs psRng.
void TovixAlgCoreSyssimSonarNoiseSourceProcess(tTovixAlgCoreSyssimSonarShippingNoise* ps);
int TovixAlgCoreSyssimSonarNoiseSourceFree(tTovixAlgCoreSyssimSonarShippingNoise* ps);

// Builder side (the tab's thread, while frames may run): recompute the
// shipping or wind density for a new activity or wind speed into pfNoiseMsd
// and hand a copy to the processing thread, which generates with it from its
// next frame on.  The same computation as the source's init.  0, or -1 when
// no block could be allocated (the old density stays in use); null accepted.
int TovixAlgCoreSyssimSonarShippingNoiseSetActivity(tTovixAlgCoreSyssimSonarShippingNoise* ps,
                                                    T_FLOAT fShippingActivity);
int TovixAlgCoreSyssimSonarWindNoiseSetSpeed(tTovixAlgCoreSyssimSonarWindNoise* ps, T_FLOAT fWindSpeed);
// The density the next (or the running) frame generates with.
const T_FLOAT* TovixAlgCoreSyssimSonarNoiseSourceCurrentMsd(const tTovixAlgCoreSyssimSonarShippingNoise* ps);

// Densities 10^(NL/20) of bins 0 .. iNumBins - 1 of width fBinWidth Hz.
void TovixAlgCoreSyssimSonarShippingNoiseSpectrum(T_FLOAT* pfMsd, T_INT iNumBins, T_FLOAT fBinWidth,
                                                  T_FLOAT fShippingActivity);
void TovixAlgCoreSyssimSonarThermalNoiseSpectrum(T_FLOAT* pfMsd, T_INT iNumBins, T_FLOAT fBinWidth);
void TovixAlgCoreSyssimSonarTurbulenceNoiseSpectrum(T_FLOAT* pfMsd, T_INT iNumBins, T_FLOAT fBinWidth);
// Bin 0 is 0 (the density has no value at 0 Hz).
void TovixAlgCoreSyssimSonarWindNoiseSpectrum(T_FLOAT* pfMsd, T_INT iNumBins, T_FLOAT fBinWidth, T_FLOAT fWindSpeed);

tTovixAlgCoreSyssimSonarSpatialCorrelation* TovixAlgCoreSyssimSonarSpatialCorrelationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, T_FLOAT fSpeedOfSound, tTovixAlgCoreSyssimSonarSystem* psSystem);
// Mixes both parts in place, bin by bin: column v becomes v + M v.
void TovixAlgCoreSyssimSonarSpatialCorrelationProcess(tTovixAlgCoreSyssimSonarSpatialCorrelation* ps,
                                                      tTovixAlgCoreComplex** ppcIsotropic,
                                                      tTovixAlgCoreComplex** ppcDirectional);
int TovixAlgCoreSyssimSonarSpatialCorrelationFree(tTovixAlgCoreSyssimSonarSpatialCorrelation* ps);
// The same mixing over all ch x ch entries of every bin (for comparison in
// the benchmark: the factors' upper triangle is zero above bin 0).
void TovixAlgCoreSyssimSonarSpatialCorrelationMixFull(const tTovixAlgCoreSyssimSonarSpatialCorrelation* ps,
                                                      T_FLOAT*** pppfMatrix, tTovixAlgCoreComplex** ppcSpectra,
                                                      tTovixAlgCoreComplex* pcTemp);

// Approximation of 2 J1(x) / x with x = omega d / c (1 for x <= 0).
T_FLOAT TovixAlgCoreSyssimSonarBesselCoherence(T_FLOAT fOmega, T_FLOAT fDistance, T_FLOAT fSpeedOfSound);

#endif
