#ifndef TOVIX_CORE_COMMON_CHORUS_H
#define TOVIX_CORE_COMMON_CHORUS_H
// Chorus of the audio-effects channel strip: every channel runs through a
// delay line of L samples with feedback from a fixed tap D samples back, and
// the output mixes the line's input node (blend) with a tap whose delay D + m
// is modulated (feed-forward) by a sinusoid or by low-pass filtered noise:
//   line[w] = x - gFeedback * line[w - D]
//   y       = gFeedforward * line[w - D + m] (linear interpolation) + gBlend * line[w]
// The gains and modulation settings make the same structure a chorus,
// vibrato, flanger, doubling or echo.
//
// Threads.  The tab writes the gains, the type, D, A, f and the cutoff
// (single stores, no lock); the processing thread loads them once per frame
// and keeps every line index inside the line whatever they hold.  The noise
// low-pass is a biquad cascade whose designs reach the processing thread at
// a frame boundary.
#include "core/common/biquad.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Modulation types (eDelaymodType); any other value modulates nothing.
enum
{
    TOVIX_CHORUS_MOD_NONE = 0,
    TOVIX_CHORUS_MOD_SINE = 1,
    TOVIX_CHORUS_MOD_NOISE = 2
};

typedef struct tTovixAlgCoreCommonChorus
{
    T_BOOL bActive;                           // key "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;                      // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fGainBlend;                       // line input node in the output
    T_FLOAT fGainFeedforward;                 // modulated tap in the output
    T_FLOAT fGainFeedback;                    // fixed tap fed back (subtracted)
    T_INT iDelayLineLength;                   // L, samples (at least 1)
    T_INT iWriteIndex;                        // w, 0 .. L-1
    T_INT iDelaymodDelay;                     // D, samples, 0 .. L
    T_INT eDelaymodType;                      // TOVIX_CHORUS_MOD_*
    T_FLOAT fDelaymodFrequency;               // Hz, sinusoidal modulation
    T_INT iDelaymodDepth;                     // A, samples
    T_FLOAT fSamplePeriod;                    // 1 / fs
    T_FLOAT fModulationTime;                  // t, s, kept in 0 .. 1/f
    T_FLOAT fDelaymodLowpassCutoffFreq;       // Hz, noise low-pass
    T_FLOAT** ppfDelayLine;                   // [channels][L]
    T_FLOAT** ppfModsigNoise;                 // [channels][frameshift]
    tTovixAlgCoreCommonBiquad* psLowpass;     // Butterworth low-pass of the noise
    // Configured values as read at init (ms and the low-pass section count);
    // the processing, the tab and the section writer use the sample counts
    // above and the cascade's own section count.
    T_INT iDelayLineLengthMs;
    T_INT iDelaymodDelayMs;
    T_INT iDelaymodDepthMs;
    T_INT iDelaymodLowpassNumBiquads;
} tTovixAlgCoreCommonChorus;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonChorusGetType();

tTovixAlgCoreCommonChorus* TovixAlgCoreCommonChorusInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfFrame [channels][frameshift], in place.  The owner runs it only while
// bActive is set.
void TovixAlgCoreCommonChorusProcess(tTovixAlgCoreCommonChorus* psChorus, T_FLOAT** ppfFrame);
// Silences the lines and the noise; w and t keep their values.
int TovixAlgCoreCommonChorusReset(tTovixAlgCoreCommonChorus* psChorus);
int TovixAlgCoreCommonChorusFree(tTovixAlgCoreCommonChorus* psChorus);

#endif
