#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_PARKPREPROC_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_PARKPREPROC_H
// Pre-processing of the Parkinson chain: the microphone closest to the
// speaker, its level corrected for the speaker's distance, so that the
// analysed level does not depend on where the patient sits.  The distance
// and the nearest channel come from the distance measurement
// (core/common/distmeas.h); the gain correction smooths the gain towards
// the ratio distance / reference distance:
//   g_n = r + c (g_{n-1} - r),  r = d / d_ref,  c = 1 - 10^(-S F / (20 fs))
// with S the smoothing in dB/s (c is fixed at init).  The gain starts at 0
// and carries over a restart of processing.
//
// Configuration "parksigpro.ini": "PREPROC bDistMeasEnabled",
// "PREPROC bGainCorrEnabled", "GAINCORR fGainCorrectionSmooth" (dB/s; the
// spelling "fGainCorrectionSmoothdBperSecond" is read as well) and
// "GAINCORR fDistToClosestMicRef" (m, at least 0.01 so that the ratio stays
// finite).  A sub-module whose init fails is left out with a level-3
// message; a disabled or inactive distance measurement gives channel 0 at
// the reference distance, an absent or inactive gain correction gain 1.

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonDistmeas;

typedef struct tTovixAlgCoreLogoParkPreprocGaincorr
{
    T_BOOL bActive;                  // the tab's check box switches it
    T_INT iNumChannels;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_FLOAT fGain;                   // current gain, 0 at init
    T_FLOAT fSmoothingConstant;      // c, from fGainCorrectionSmooth at init
    T_FLOAT fGainCorrectionSmooth;   // dB/s
    T_FLOAT fDistToClosestMic;       // m, handed in every frame
    T_FLOAT fDistToClosestMicRef;    // m, reference distance (gain 1)
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreLogoParkPreprocGaincorr;

typedef struct tTovixAlgCoreLogoParkPreproc
{
    T_BOOL bActive;
    T_INT iNumChannels;              // 2 .. 4
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_FLOAT fDistToClosestMic;       // m
    T_INT iIndexOfNearestChannel;
    T_BOOL bDistMeasEnabled;
    T_BOOL bGainCorrEnabled;
    T_FLOAT** ppfMicIn;              // [iNumChannels][F] copy of the input
    T_FLOAT* pfOut;                  // [F] copy of the output
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonDistmeas* psDistmeas;
    tTovixAlgCoreLogoParkPreprocGaincorr* psGaincorr;
} tTovixAlgCoreLogoParkPreproc;

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkPreprocGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkPreprocGaincorrGetType();

tTovixAlgCoreLogoParkPreproc* TovixAlgCoreLogoParkPreprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              T_INT iFrameshift, T_FLOAT fSampleRate,
                                                              T_INT iNumChannels);
// ppfMicIn [iNumChannels][F]; pfOut [F].
void TovixAlgCoreLogoParkPreprocProcess(tTovixAlgCoreLogoParkPreproc* ps, T_FLOAT** ppfMicIn, T_FLOAT* pfOut);
int TovixAlgCoreLogoParkPreprocReset(tTovixAlgCoreLogoParkPreproc* ps);
int TovixAlgCoreLogoParkPreprocFree(tTovixAlgCoreLogoParkPreproc* ps);

tTovixAlgCoreLogoParkPreprocGaincorr* TovixAlgCoreLogoParkPreprocGaincorrInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                                              T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                              T_INT iNumChannels);
void TovixAlgCoreLogoParkPreprocGaincorrProcess(tTovixAlgCoreLogoParkPreprocGaincorr* ps);
int TovixAlgCoreLogoParkPreprocGaincorrFree(tTovixAlgCoreLogoParkPreprocGaincorr* ps);

#endif
