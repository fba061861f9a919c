#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGANA_SPECTRUM_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGANA_SPECTRUM_H
// Spectrum analyser of the ME signal analysis.  Per channel it takes a band
// of W bins around a centre bin of the flat-top analysed spectrum, forms the
// one-sided power spectral density |X|^2 * 2 / (S2 * fs) (per Hz), smooths it
// over time (a copy during the first four seconds), derives a noise floor by
// smoothing across the band that gives peaks more than fThNoiseToSig above
// the running floor only a small weight, and reports at the signal subband
// the limit of detection (the floor, also kept in a 5 s statistics delay
// line) and the amplitude sqrt(2 * PSD * ENBW_Hz): the peak amplitude of a
// sine centred in that bin, which the autotune compares with its target.
//
// Keys (file "medsigpro_mesigpro.ini", behind the module key, in the ME chain
// "SiganaSpec"): "bActive", "iNumSubbandsBW", "iSubbandCarrier",
// "iSubbandSig", "fSmoothFactorNoiseSpec", "fSmoothFactorSignalSpec",
// "fThNoiseToSig", "fSmoothFactorOverTime", "piCenterSubbandCh%d".  The
// statistics delay line reads "SpecLodStat..." (default 5000 ms).
//
// W is fixed at init (1 .. bins).  The carrier and signal subbands and the
// centre bins may be written by the tab while frames run: they are read once
// per frame and kept inside the band (and the band inside the spectrum), so
// no value reads or writes outside the rows.
#include "core/common/delay.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproSiganaSpec
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;               // C
    T_FLOAT fSmoothFactorOverTime;    // weight of the new value
    T_INT iNumSubbandsBW;             // W
    T_INT* piCenterSubband;           // [C] centre bin of each band
    T_INT iNumBins;                   // of the input spectra
    T_INT iFftSize;
    T_INT iSubbandSig;                // signal subband inside the band
    T_INT iSubbandCarrier;            // first subband of the floor smoothing
    T_FLOAT fSmoothFactorNoiseSpec;
    T_FLOAT fSmoothFactorSignalSpec;
    T_FLOAT fThNoiseToSig;
    T_FLOAT fReserved;                // 10000, no role
    T_BOOL bStatistics;
    T_FLOAT fStatisticsLength;        // s
    T_INT iStatisticsLengthFrames;    // ceil(5 fs / frameshift)
    T_FLOAT fWindowSum;               // S1
    T_FLOAT fWindowSumSquares;        // S2
    T_FLOAT fEnbwBins;                // N * S2 / S1^2
    T_FLOAT fEnbwHz;                  // S2 * fs / S1^2
    T_INT iStartupFrames;             // trunc(4 fs / frameshift)
    T_FLOAT** ppfSelectedAbs;         // [C][W] PSD of this frame (1/Hz)
    T_FLOAT** ppfSmoothed;            // [C][W]
    T_FLOAT** ppfSmoothedSig;         // [C][W]
    T_FLOAT** ppfSmoothedNoise;       // [C][W] floor
    T_FLOAT** ppfAmplSpec;            // [C][W] sqrt of the smoothed PSD
    T_INT* piWindowSig;               // [W] 1 at the signal subband
    T_FLOAT* pfEstLod;                // [C] floor at the signal subband
    T_FLOAT* pfEstLodMean;            // [C] reserved, zero
    T_FLOAT* pfEstLodStd;             // [C] reserved, zero
    T_FLOAT** ppfEstLodToBuffer;      // [C][1] floor, 5 s ago after the delay line
    T_INT iFrameCounter;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonDelay* psLodStatistics;
} tTovixAlgCoreMedsigproMesigproSiganaSpec;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSiganaSpecGetType();

// S1, S2: sum and sum of squares of the analysis window (iFftSize samples).
// Null on failure.
tTovixAlgCoreMedsigproMesigproSiganaSpec* TovixAlgCoreMedsigproMesigproSiganaSpecInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iFftSize, T_INT iNumBins, T_FLOAT fWindowSum,
    T_FLOAT fWindowSumSquares);
// ppcSpectra [C][bins]; pfOut [C] amplitudes.
void TovixAlgCoreMedsigproMesigproSiganaSpecProcess(tTovixAlgCoreMedsigproMesigproSiganaSpec* ps,
                                                    tTovixAlgCoreComplex** ppcSpectra, T_FLOAT* pfOut);
int TovixAlgCoreMedsigproMesigproSiganaSpecReset(tTovixAlgCoreMedsigproMesigproSiganaSpec* ps);
int TovixAlgCoreMedsigproMesigproSiganaSpecFree(tTovixAlgCoreMedsigproMesigproSiganaSpec* ps);

// The band start of a centre bin, kept so that W bins fit the spectrum.
T_INT TovixAlgCoreMedsigproMesigproSiganaSpecBandStart(T_INT iCenter, T_INT iNumSubbands, T_INT iNumBins);

#endif
