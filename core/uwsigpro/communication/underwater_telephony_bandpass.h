#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_BANDPASS_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_BANDPASS_H
// Band limit of the underwater telephony's spectra: a 0/1 mask over the bins
// round(low / df) .. round(high / df) (inclusive, df = fs / N, halves away
// from zero).  Keys behind the owner's prefix: "Active", "LowCutOffFrequency"
// (Hz, default 0), "HighCutOffFrequency" (Hz, default 3100).  A low cut-off
// at or above the high one blocks every bin; a high cut-off beyond the last
// bin disables the band limit with a warning and passes the spectrum
// unchanged.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/communication/underwater_telephony_stage.h"

typedef struct tTovixAlgCoreUnderwaterTelephonyBandpass : tTovixAlgCoreUnderwaterTelephonyHead
{
    T_INT iHighCutOffFrequency;  // Hz
    T_INT iLowCutOffFrequency;   // Hz
    T_INT iHighBin;
    T_INT iLowBin;
    T_FLOAT fBinWidth;           // Hz
    T_INT iNumChannels;
    T_FLOAT* pfBp;               // [K] mask
    T_INT iNumBins;              // K = N/2 + 1
} tTovixAlgCoreUnderwaterTelephonyBandpass;

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyBandpassTable();

// Null on failure (sizes not positive, allocation).
tTovixAlgCoreUnderwaterTelephonyBandpass* TovixAlgCoreUnderwaterTelephonyBandpassInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
    T_INT iNumChannels);
// ppcIn, ppcOut [channels][K]; they may be the same rows.
void TovixAlgCoreUnderwaterTelephonyBandpassProcess(tTovixAlgCoreUnderwaterTelephonyBandpass* ps,
                                                    tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreUnderwaterTelephonyBandpassFree(tTovixAlgCoreUnderwaterTelephonyBandpass* ps);

#endif
