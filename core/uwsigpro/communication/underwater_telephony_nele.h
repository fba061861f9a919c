#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_NELE_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_NELE_H
// Near-end listening enhancement of the received speech: an automatic gain
// control on the loudspeaker spectra, then a noise-dependent gain control
// that raises the speech with the noise at the listener (the microphone
// noise estimate of the speech enhancement).
//
// Noise-dependent gain per frame: the mean noise magnitude (bins 1 .. K-1
// of every noise row, divided by K x rows) is smoothed,
//   S = (1 - alpha) L + alpha S,
// taken in dB, 20 log10(S), and mapped
//   gain dB = clamp(fSlope (20 log10 S - MinimumNoisedB), 0, MaximumGaindB),
//   fSlope = MaximumGaindB / (MaximumNoisedB - MinimumNoisedB),
// so below MinimumNoisedB the speech is left as it is and from
// MaximumNoisedB on it gets the full MaximumGaindB.  Every bin of every
// signal row is multiplied by 10^(gain dB / 20).
//
// Keys behind the owner's prefix P (the telephony passes "Nele"): P "Active",
// P "Automaticgaincontrolenabled", P "Noisedependentgaincontrolenabled";
// the AGC's keys with P in front of "AGC"; P "Ndgc" + "Active",
// "MinimumNoisedB" (-50), "MaximumNoisedB" (-35), "MaximumGaindB" (15),
// "alpha" (0.95).
#include "core/common/agc.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/communication/underwater_telephony_stage.h"

typedef struct tTovixAlgCoreUnderwaterTelephonyNdgc : tTovixAlgCoreUnderwaterTelephonyStage
{
    // iNumChannels: signal rows
    T_INT iNumNoiseChannels;      // noise rows (microphones)
    T_FLOAT MinimumNoisedB;
    T_FLOAT MaximumNoisedB;
    T_FLOAT MaximumGaindB;
    T_FLOAT alpha;
    T_FLOAT fNoiseLevel;          // mean noise magnitude of the frame
    T_FLOAT fNoiseLevelSmoothed;  // linear, 0 after init and reset
    T_FLOAT fSlope;               // dB of gain per dB of noise
    T_FLOAT fOffset;              // fSlope x MinimumNoisedB
    T_FLOAT fGaindB;
    T_FLOAT fGain;                // linear
    T_FLOAT fNoiseLevelSmootheddB;  // 20 log10 of the smoothed level
} tTovixAlgCoreUnderwaterTelephonyNdgc;

typedef struct tTovixAlgCoreUnderwaterTelephonyNele : tTovixAlgCoreUnderwaterTelephonyStage
{
    // iNumChannels: loudspeakers
    T_INT iNumMicChannels;
    T_BOOL Automaticgaincontrolenabled;
    T_BOOL Noisedependentgaincontrolenabled;
    tTovixAlgCoreComplex** ppcInOut;  // [lsp][K]
    tTovixAlgCoreCommonAgc* psAgc;
    tTovixAlgCoreUnderwaterTelephonyNdgc* psNdgc;
} tTovixAlgCoreUnderwaterTelephonyNele;

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyNeleTable();
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyNdgcTable();

tTovixAlgCoreUnderwaterTelephonyNele* TovixAlgCoreUnderwaterTelephonyNeleInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
    T_INT iNumBins, T_INT iNumLspChannels, T_INT iNumMicChannels);
// psNoiseEst may be null (no noise suppression): the noise-dependent gain
// is then left out.
void TovixAlgCoreUnderwaterTelephonyNeleProcess(tTovixAlgCoreUnderwaterTelephonyNele* ps,
                                                const tTovixAlgCoreCommonNoiseestAdvancedRobust* psNoiseEst,
                                                tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreUnderwaterTelephonyNeleReset(tTovixAlgCoreUnderwaterTelephonyNele* ps);
int TovixAlgCoreUnderwaterTelephonyNeleFree(tTovixAlgCoreUnderwaterTelephonyNele* ps);

tTovixAlgCoreUnderwaterTelephonyNdgc* TovixAlgCoreUnderwaterTelephonyNdgcInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
    T_INT iNumBins, T_INT iNumChannels, T_INT iNumNoiseChannels);
// ppcSpectra [channels][K] in place; ppfNoise [noise channels][K].
void TovixAlgCoreUnderwaterTelephonyNdgcProcess(tTovixAlgCoreUnderwaterTelephonyNdgc* ps,
                                                tTovixAlgCoreComplex** ppcSpectra, T_FLOAT* const* ppfNoise);
int TovixAlgCoreUnderwaterTelephonyNdgcReset(tTovixAlgCoreUnderwaterTelephonyNdgc* ps);
int TovixAlgCoreUnderwaterTelephonyNdgcFree(tTovixAlgCoreUnderwaterTelephonyNdgc* ps);
// The gain in dB for a smoothed linear mean noise magnitude (the mapping
// above; a tab may show it).
T_FLOAT TovixAlgCoreUnderwaterTelephonyNdgcGaindB(const tTovixAlgCoreUnderwaterTelephonyNdgc* ps,
                                                  T_FLOAT fNoiseLevelSmoothed);

#endif
