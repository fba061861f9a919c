#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_AVERAGING_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_AVERAGING_H
// Stimulus-locked averaging of the nerve channels (ENG rows, then MNG rows).
// Every channel runs through a ring of L = iNumFrames * iFrameshift samples,
// iNumFrames = ceil(fs / (fMinFrequency * iFrameshift)), one period of the
// lowest response frequency rounded up to whole frames.  When a trigger edge
// lies in a frame, the L samples before that frame (oldest first) are added
// to each channel's running sum and the means are recomputed; the means are
// then played out frame by frame from their start.
//
// A trigger edge is a rising crossing of half the pulse height A: a sample
// at or above A/2 after one below it.  The sample before is kept across
// frames, so a pulse that straddles a frame boundary counts once, a falling
// edge never, and a pulse that is still high at a frame start is no new
// edge.  A is the trigger generator's height when the owner points
// pfTriggerAmplitude at it (read once per frame; the generator's tab may
// change it), else fAmplitude read from the file under "Nerv_ana.Triggen".
// Only the first edge of a frame counts.
//
// Configuration "neuro_nerve_analysis.ini": "Nerv_ana.TriggenfAmplitude",
// "fMaxFrequency" (kept for the file only), "fMinFrequency" (must be above
// 0 Hz: the init refuses anything else).
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreNeuroNerveAnalysisAveraging
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;                 // Hz
    T_INT iNumEngChannels;
    T_INT iNumMngChannels;
    T_BOOL bTriggerDetected;             // an edge lay in the current frame
    T_FLOAT fPrevTriggerSample;          // last trigger sample of the previous frame (0 after init)
    T_FLOAT fAmplitude;                  // pulse height from the file, default 1
    const T_FLOAT* pfTriggerAmplitude;   // the generator's height, or null (owner sets it)
    T_FLOAT fMaxFrequency;               // Hz, default 10
    T_FLOAT fMinFrequency;               // Hz, default 8
    T_INT iNumFrames;
    T_INT iBufferLength;                 // L
    T_INT iWritePos;                     // next write position in the ring
    T_INT iReadPos;                      // next play-out position
    T_INT iNumAverages;                  // edges since the last reset (GUI reads it)
    T_FLOAT** ppfSignalBuffer;           // [ENG + MNG][L] ring
    T_FLOAT** ppfSignalBufferEng;        // row views
    T_FLOAT** ppfSignalBufferMng;
    T_FLOAT** ppfAverageBufferEng;       // [ENG][L] running sums (null without ENG)
    T_FLOAT** ppfAverageBufferMng;       // [MNG][L]
    T_FLOAT** ppfOutputBufferEng;        // [ENG][L] means
    T_FLOAT** ppfOutputBufferMng;        // [MNG][L]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreNeuroNerveAnalysisAveraging;

// Key "Averag.", arrays and the two parameter sets (unprefixed keys, and
// the pulse height under "Nerv_ana.Triggen").
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroNerveAnalysisAveragingGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisAveragingSettings();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisAveragingTriggerSettings();

// Frames per window of one period of fMinFrequency; 0 when fMinFrequency is
// not above 0 Hz or the window would exceed 10 s.
T_INT TovixAlgCoreNeuroNerveWindowFrames(T_FLOAT fMinFrequency, T_FLOAT fSampleRate, T_INT iFrameshift);

// Null (with a message) for a refused fMinFrequency or a failed allocation.
tTovixAlgCoreNeuroNerveAnalysisAveraging* TovixAlgCoreNeuroNerveAnalysisAveragingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels);
// ppfIn, ppfOut [ENG + MNG][F]; only ppfTrigger[0] is read.
void TovixAlgCoreNeuroNerveAnalysisAveragingProcess(tTovixAlgCoreNeuroNerveAnalysisAveraging* ps, T_FLOAT** ppfIn,
                                                    T_FLOAT** ppfOut, T_FLOAT** ppfTrigger);
// Clears the count, the sums and the means; the ring and its positions stay.
int TovixAlgCoreNeuroNerveAnalysisAveragingReset(tTovixAlgCoreNeuroNerveAnalysisAveraging* ps);
int TovixAlgCoreNeuroNerveAnalysisAveragingFree(tTovixAlgCoreNeuroNerveAnalysisAveraging* ps);

#endif
