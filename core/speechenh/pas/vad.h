#ifndef TOVIX_CORE_SPEECHENH_PAS_VAD_H
#define TOVIX_CORE_SPEECHENH_PAS_VAD_H
// Public-address voice activity detection: per microphone i and subband k a
// smoothed magnitude m += (|Re X| + |Im X| - m) * fSmoothing, a Wiener-like
// value w = max(0, 1 - fOverest * N^2 / m^2) and the activity, the mean of
// w over the subbands.  Voice is flagged when any activity exceeds
// fActivityThreshold; the most active microphone is then the one with the
// largest activity (the first on ties), otherwise it keeps its value.
// A magnitude of 0 (digital silence) gives w = 0: 0/0 is "no speech", and
// no NaN reaches the decision.
//
// Keys: "ActiveVad", "VadOverestdB" (>= 0 dB), "VadSmoothingdBps" (>= 1
// dB/s, so that the factor stays in (0, 1)), "VadActivityThreshold"
// (0..1).  fOverest = 10^(dB/10), fSmoothing = 1 - 10^(-dBps/20 * R/fs);
// process reads the two factors and the threshold once per frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/subband_part.h"

// Ranges of the dB values (file and tab).
#define TOVIX_PAS_VAD_OVEREST_DB_MIN 0.0
#define TOVIX_PAS_VAD_OVEREST_DB_MAX 40.0
#define TOVIX_PAS_VAD_SMOOTHING_DBPS_MIN 1.0
#define TOVIX_PAS_VAD_SMOOTHING_DBPS_MAX 100000.0

// bActive: "ActiveVad".
typedef struct tTovixAlgCoreSpeechenhPasVad : tTovixAlgCoreSpeechenhSubbandPart
{
    T_INT iNumMicIn;
    T_FLOAT fOverest;            // power factor
    T_FLOAT fOverestdB;          // "VadOverestdB"
    T_FLOAT fSmoothingdBps;      // "VadSmoothingdBps"
    T_FLOAT fSmoothing;          // per frame
    T_FLOAT fActivityThreshold;  // "VadActivityThreshold"
    T_FLOAT** ppfWienerFilter;   // [mics][subbands]
    T_FLOAT** ppfMicMag;         // [mics][subbands]
} tTovixAlgCoreSpeechenhPasVad;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasVadGetType();

tTovixAlgCoreSpeechenhPasVad* TovixAlgCoreSpeechenhPasVadInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                              T_INT iNumMicIn);
// ppfNoiseMag [mics][subbands], ppcIn [mics][subbands]; pfActivity [mics],
// *pbVoice written, *piActiveChannel kept unless voice is flagged.
void TovixAlgCoreSpeechenhPasVadProcess(tTovixAlgCoreSpeechenhPasVad* ps, T_FLOAT** ppfNoiseMag,
                                        tTovixAlgCoreComplex** ppcIn, T_FLOAT* pfActivity, T_BOOL* pbVoice,
                                        T_INT* piActiveChannel);
int TovixAlgCoreSpeechenhPasVadReset(tTovixAlgCoreSpeechenhPasVad* ps);
int TovixAlgCoreSpeechenhPasVadFree(tTovixAlgCoreSpeechenhPasVad* ps);

// The conversions of init, shared with the tab: 10^(dB/10) with dB clamped
// to the range above, and 1 - 10^(-dBps/20 * R/fs) with dBps clamped (a
// factor in (0, 1)).
T_FLOAT TovixAlgCoreSpeechenhPasVadOverestFactor(T_FLOAT fDb);
T_FLOAT TovixAlgCoreSpeechenhPasVadSmoothingFactor(T_FLOAT fDbps, T_INT iFrameshift, T_FLOAT fSampleRate);

#endif
