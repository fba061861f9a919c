#ifndef TOVIX_CORE_SYSEVAL_COMSYS_DTMF_H
#define TOVIX_CORE_SYSEVAL_COMSYS_DTMF_H
// DTMF detector of the communication-system evaluation: finds the keys a
// caller presses on the phone downlink.
//
// Every frame the analysis filterbank (Hann window, iFftSize points, no
// decimation) gives the power spectrum of the newest iFftSize samples.  In
// each tone group (low 697, 770, 852, 941 Hz; high 1209, 1336, 1477,
// 1633 Hz) the first tone whose bin power exceeds 8 x the power of the other
// three bins of its group wins, unless 4 x the power at twice its bin exceeds
// its own (a strong second harmonic: speech, not a tone); the high group is
// looked at only when the low group has a winner.  Key codes: row (low tone)
// by column (high tone)
//        1209 1336 1477 1633
//   697    1    2    3    0
//   770    4    5    6    0
//   852    7    8    9    0
//   941   10   11   12    0
// (-1: no key).  A key is reported once it has been seen in two frames in a
// row; while it is held it is reported again every iSpace + 1 frames.
//
// Tone bins: frequency / fs x iFftSize, rounded half away from zero.  Init
// refuses a rate or FFT size whose bins cannot tell the tones apart (two
// tones of a group in one bin, a tone in bin 0) or whose doubled bins leave
// the spectrum (twice the highest bin above iFftSize / 2): at 44.1 kHz and
// 2048 points the bins are 32, 36, 40, 44 and 56, 62, 69, 76.
//
// Configuration "comsys.ini" (no prefix): "iSpace" (>= 0), "iFftSize"; the
// filterbank's keys under "Biquad", its pre-emphasis under
// "BiquadPreEmphase" (switched by "ActiveBiquadPreEmphase").
//
// Init, reset and free belong to the owner's; process runs on the processing
// thread and allocates, locks and logs nothing.  bActive is written by the
// owner or the GUI thread (shared-field store) and read once per frame.

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonFilterbankAnalysis;

enum
{
    TOVIX_COMSYS_DTMF_TONES = 4,   // tones per group
    TOVIX_COMSYS_DTMF_NO_KEY = -1
};

extern const char* const kTovixComsysIniFile;  // "comsys.ini"
// Key prefix of the detector's filterbank, and the one its pre-emphasis
// cascade reads its keys under (the filterbank's "PreEmphase" appended).
extern const char* const kTovixComsysDtmfFilterbankPrefix;  // "Biquad"
extern const char* const kTovixComsysDtmfEmphasisPrefix;    // "BiquadPreEmphase"

typedef struct tTovixAlgCoreSysevalComsysDtmf
{
    T_BOOL bActive;                                // 0 after init; the call sequence switches it
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;                                // 2048
    T_INT piHighFreq[TOVIX_COMSYS_DTMF_TONES];     // Hz
    T_INT piLowFreq[TOVIX_COMSYS_DTMF_TONES];      // Hz
    T_INT piHighBin[TOVIX_COMSYS_DTMF_TONES];
    T_INT piLowBin[TOVIX_COMSYS_DTMF_TONES];
    T_INT iLowIndex;                               // winning low tone of this frame, -1
    T_INT iHighIndex;                              // winning high tone of this frame, -1
    T_INT iSpace;                                  // frames between repeated reports (2)
    T_INT iKey;                                    // key seen in this frame, -1
    T_INT iHoldFrames;                             // frames until a held key is reported again
    T_INT iPreviousKey;                            // key seen in the frame before, -1
    T_FLOAT* pfIn;                                 // [F] copy of the frame
    T_FLOAT* pfPsd;                                // [iFftSize] power, bins above iFftSize / 2 stay 0
    tTovixAlgCoreComplex* pcFft;                   // [iFftSize] spectrum, bins above iFftSize / 2 stay 0
    struct tTovixAlgCoreCommonFilterbankAnalysis* psFbAna;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSysevalComsysDtmf;

const tTovixAlgCoreModuleType* TovixAlgCoreSysevalComsysDtmfGetType();

// Key code of a low and a high tone index (each 0..3), -1 when either is
// outside.
T_INT TovixAlgCoreSysevalComsysDtmfKeyCode(T_INT iLowIndex, T_INT iHighIndex);
// Bin of a frequency: f / fs x N rounded half away from zero.
T_INT TovixAlgCoreSysevalComsysDtmfBin(T_INT iFrequency, T_FLOAT fSampleRate, T_INT iFftSize);

// Reads "comsys.ini" from the configuration folder.  Null on failure (with a
// level-3 message naming the cause), nothing left allocated.
tTovixAlgCoreSysevalComsysDtmf* TovixAlgCoreSysevalComsysDtmfInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate);
// As above with the configuration list given (null: defaults only).
tTovixAlgCoreSysevalComsysDtmf* TovixAlgCoreSysevalComsysDtmfInitFrom(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate);
// pfFrame [F]; *piSteering receives the key reported in this frame or -1.
void TovixAlgCoreSysevalComsysDtmfProcess(tTovixAlgCoreSysevalComsysDtmf* ps, const T_FLOAT* pfFrame,
                                          T_INT* piSteering);
int TovixAlgCoreSysevalComsysDtmfReset(tTovixAlgCoreSysevalComsysDtmf* ps);
// Null accepted.
int TovixAlgCoreSysevalComsysDtmfFree(tTovixAlgCoreSysevalComsysDtmf* ps);

#endif
