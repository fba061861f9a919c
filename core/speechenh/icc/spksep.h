#ifndef TOVIX_CORE_SPEECHENH_ICC_SPKSEP_H
#define TOVIX_CORE_SPEECHENH_ICC_SPKSEP_H
// Speaker separation of the ICC's phone outputs, in place after the output
// mixer: each phone output is one talker, the other phone outputs its cross
// talk.  Per subband k of channel c, with magnitudes M (|re| + |im|,
// optionally smoothed):
//   G = 1 - sum over the other channels i of (M[i] fOverestLin) M[i] / M[c]^2,
//   0 unless positive, at least fSpectralFloorLin;
// bins held at the floor may be filled with comfort noise, uniform in [-a, a)
// per component with a = noise estimate x floor x 1.7355; above a share of
// fThresholdFullComfortNoise floored bins the whole channel is.  Only the
// first iNumSubbands columns are touched.
//
// Keys: prefix "SpeakerSep" + "Active", "OverestdB" (power dB),
// "SmoothingdBps", "SpectralFloordB" (dB below unity), "ActiveSmoothing",
// "ActiveComfortNoise", "ActiveFullComfortNoise",
// "ThresholdFullComfortNoise"; the noise estimation under the infix
// "SpeakerSep".
//
// Threads: processing thread; the control page writes the dB values and
// then their derived values (TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSet*),
// each a single word; a frame uses only the derived values, read once.
#include "core/common/noiseest.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumChannels;
    T_INT iNumCrossTalkers;  // iNumChannels - 1
    T_INT** ppiCrossTalker;  // [iNumChannels][iNumCrossTalkers]: the other channels, increasing
    T_FLOAT fOverestdB;
    T_FLOAT fOverestLin;  // 10^(fOverestdB / 10)
    T_FLOAT fSmoothingdBps;
    T_FLOAT fSmoothingCoeff;  // 1 - 10^(-fSmoothingdBps / 20 x F / fs)
    T_FLOAT fSpectralFloordB;
    T_FLOAT fSpectralFloorLin;  // 10^(-fSpectralFloordB / 20)
    T_FLOAT fThresholdFullComfortNoise;
    T_BOOL bActiveSmoothing;
    T_BOOL bActiveComfortNoise;
    T_BOOL bActiveFullComfortNoise;
    T_FLOAT** ppfPhoneOutMag;    // [iNumChannels][iNumSubbands]
    T_FLOAT** ppfAttFactor;      // [iNumChannels][iNumSubbands]
    T_BOOL** ppbComfortNoise;    // [iNumChannels][iNumSubbands]
    tTovixAlgCoreCommonNoiseest* psNoiseest;
} tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep;

// Key "SpeakerSep", long name "Speaker separation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccAddoutputSpeakerSepGetType();

tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* TovixAlgCoreSpeechenhIccAddoutputSpeakerSepInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumChannels);
// ppcPhoneSpec [iNumChannels][>= iNumSubbands], in place.
void TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps,
                                                        tTovixAlgCoreComplex** ppcPhoneSpec);
int TovixAlgCoreSpeechenhIccAddoutputSpeakerSepReset(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps);
int TovixAlgCoreSpeechenhIccAddoutputSpeakerSepFree(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps);

// The control page's writes: the dB value, then its derived value.
void TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetOverestdB(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps,
                                                             T_FLOAT fdB);
void TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetSmoothingdBps(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps,
                                                                 T_FLOAT fdBps);
void TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetSpectralFloordB(
    tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps, T_FLOAT fdB);

#endif
