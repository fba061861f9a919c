#ifndef TOVIX_CORE_SYSSIM_ACOUSTIC_H
#define TOVIX_CORE_SYSSIM_ACOUSTIC_H
// Acoustic system simulation: what a set of microphones (or the two ears
// under headphones) picks up in a room.  Three contributions, each through
// its own room response (convolution) and its own gain and delay:
//   loudspeaker signals  -> matrix convolution "ConvLsp"        -> "GainDelayLsp"
//   local sources        -> matrix convolution "ConvSource"     -> "GainDelaySource"
//   local noise (files)  -> per-channel convolution "ConvLocalNoise" -> "GainDelayNoise"
// summed, equalised (per-channel convolution "Equalizer") and limited.  An
// SNR estimation compares the local-source and the local-noise
// contribution.  Without its convolution running the local noise reaches
// the sum unchanged; the other two contributions are then silent.
//
// The system simulation builds two instances, "SimMic" and "SimHp"; each
// reads its keys from "syssim.ini" under its own key: "Active" and the ten
// enable switches below ("LocalNoiseEnabled", ...).  The switches decide at
// init which parts exist; at run time the parts' own bActive bytes switch
// them (read once per frame).
#include "core/common/conv_diag.h"
#include "core/common/conv_matrix.h"
#include "core/common/gain_delay.h"
#include "core/common/limiter.h"
#include "core/common/snrest.h"
#include "core/common/wavreader.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimAcoustic
{
    T_BOOL bActive;                                 // "Active", default off
    tTovixAlgCoreMemManagement* psMemManagement;    // "SimMic" / "SimHp"
    tTovixAlgCoreProfiler* psProfiler;
    // Parts built at init (default on; fixed after init).
    T_BOOL bLocalNoiseEnabled;
    T_BOOL bConvLspEnabled;
    T_BOOL bConvLocalSourceEnabled;
    T_BOOL bConvLocalNoiseEnabled;
    T_BOOL bEqualizerEnabled;
    T_BOOL bGainDelayLspEnabled;
    T_BOOL bGainDelayLocalSourceEnabled;
    T_BOOL bGainDelayLocalNoiseEnabled;
    T_BOOL bSnrEstimationEnabled;
    T_BOOL bLimiterEnabled;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLsp;          // loudspeaker inputs
    T_INT iNumLocalSource;  // local-source inputs
    T_INT iNumMic;          // outputs
    T_FLOAT** ppfLocalNoise;         // [iNumMic][F]
    T_FLOAT** ppfConvLoudspeaker;    // [iNumMic][F] loudspeaker contribution
    T_FLOAT** ppfConvLocalSource;    // [iNumMic][F] local-source contribution
    T_FLOAT** ppfConvLocalNoise;     // [iNumMic][F] local-noise contribution
    T_FLOAT** ppfSumInternal;        // [iNumMic][F] the three summed
    tTovixAlgCoreCommonConvMatrix* psConvLsp;
    tTovixAlgCoreCommonConvMatrix* psConvSource;
    tTovixAlgCoreCommonConvDiag* psConvLocalNoise;
    tTovixAlgCoreCommonConvDiag* psEqualizer;
    tTovixAlgCoreCommonGainDelay* psGainDelayLsp;
    tTovixAlgCoreCommonGainDelay* psGainDelaySource;
    tTovixAlgCoreCommonGainDelay* psGainDelayNoise;
    tTovixAlgCoreCommonSnrest* psSnrest;
    tTovixAlgCoreCommonLimiter* psLimiter;
    tTovixAlgCoreCommonWavreader* psLocalNoise;
} tTovixAlgCoreSyssimAcoustic;

// Key "Simulation" (replaced by the instance key), the switches' table.
const tTovixAlgCoreModuleType* TovixAlgCoreSyssimAcousticGetType();

// psConfig may be null (the instance stays inactive with every part
// switched on).  pcKey: "SimMic" or "SimHp"; pcSuffix: "Microphones" or
// "Headphones".  Null on failure (a level-3 message names the part).
tTovixAlgCoreSyssimAcoustic* TovixAlgCoreSyssimAcousticInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                            const char* pcSuffix, T_INT iFrameshift,
                                                            T_FLOAT fSampleRate, T_INT iNumLsp,
                                                            T_INT iNumLocalSource, T_INT iNumMic);
// ppfLsp [iNumLsp][F], ppfLocalSource [iNumLocalSource][F], ppfOut [iNumMic][F]
// (written).  The convolutions may scale their inputs in place.
void TovixAlgCoreSyssimAcousticProcess(tTovixAlgCoreSyssimAcoustic* ps, T_FLOAT** ppfLsp, T_FLOAT** ppfLocalSource,
                                       T_FLOAT** ppfOut);
// 0 or the first non-zero result of a part's reset.
int TovixAlgCoreSyssimAcousticReset(tTovixAlgCoreSyssimAcoustic* ps);
// The result of the module's release (or the first part that failed);
// null accepted.
int TovixAlgCoreSyssimAcousticFree(tTovixAlgCoreSyssimAcoustic* ps);

#endif
