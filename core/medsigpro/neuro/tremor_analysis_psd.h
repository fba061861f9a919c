#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_PSD_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_PSD_H
// Spectral helpers the feature extraction and the power test of the tremor
// chain share: the FFT length both read from the key "iFftOrder", the length
// of the kept 0-20 Hz band and the power spectrum of one frame.
#include "core/common/filterbank_analysis.h"
#include "core/runtime/types.h"

// Largest FFT length the tremor chain accepts.
inline constexpr int kTovixTremorMaxFftOrder = 65536;

// The FFT length to use for the value read: an odd value, one below the
// frameshift or above kTovixTremorMaxFftOrder is replaced by 2 x frameshift
// with a warning naming pcModule.
T_INT TovixAlgCoreNeuroTremorFftOrder(T_INT iRead, T_INT iFrameshift, const char* pcModule);
// Bins kept from 0 Hz up to about 20 Hz: round(iNumBins / (fs / 40)),
// halves away from zero, limited to 1 .. iNumBins.  A bin spacing above
// 20 Hz (only the DC bin left) is warned about once per call with pcModule.
T_INT TovixAlgCoreNeuroTremorShortenedLength(T_INT iNumBins, T_FLOAT fSampleRate, T_INT iFftOrder,
                                             const char* pcModule);
// The two analysis filterbanks of a module (EMG first, then accelerometer),
// both with the tremor file's bare keys and iFftOrder points; a filterbank
// of 0 channels is not made.  0, or 1 when one could not be made.
int TovixAlgCoreNeuroTremorFilterbanksInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                           const tTovixAlgCoreConfig* psList, T_INT iFftOrder, T_INT iFrameshift,
                                           T_FLOAT fSampleRate, T_INT iNumEmgChannels, T_INT iNumAccChannels,
                                           tTovixAlgCoreCommonFilterbankAnalysis** ppsEmg,
                                           tTovixAlgCoreCommonFilterbankAnalysis** ppsAcc);
// Frees the accelerometer, then the EMG filterbank (the first non-zero
// result ends it); the pointers become null.
int TovixAlgCoreNeuroTremorFilterbanksFree(tTovixAlgCoreCommonFilterbankAnalysis** ppsEmg,
                                           tTovixAlgCoreCommonFilterbankAnalysis** ppsAcc);
// One frame of C rows through the filterbank into ppcSpectrum, then
// ppfPsd[c][k] = re^2 + im^2 for k < iNumBins.  Nothing for C < 1.
void TovixAlgCoreNeuroTremorPowerSpectrum(tTovixAlgCoreCommonFilterbankAnalysis* psFb, T_FLOAT** ppfRows,
                                          tTovixAlgCoreComplex** ppcSpectrum, T_FLOAT** ppfPsd, T_INT iNumChannels,
                                          T_INT iNumBins);

#endif
