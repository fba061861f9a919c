#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_LOSSCONTROL_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_LOSSCONTROL_H
// Loss control of the adaptive splitter: per talker seat a linear factor
// that lets speaking talkers pass and attenuates silent ones by a minimum
// attenuation plus the NDGC's average gain (never more than a maximum).
// The attenuation a (dB) moves towards its goal by a fixed fraction of the
// target per frame, fAttStepInc = R * 1000 / (change time in ms * fs), so
// that the whole range is crossed in the change time; the factor is
// 10^(-a/20).
//
// Keys (no prefix): "ActiveLossControl", "LossControlMinAtt" (dB, default 6),
// "LossControlMaxAtt" (dB, default 50), "LossControlChangeTime" (ms, default
// 250).  A negative change time is refused with a warning; 0 changes the
// attenuation to its goal at once.  Negative attenuations are refused with a
// warning, and a maximum below the minimum is raised to the minimum.
//
// Threads: a tab writes bActive, the three settings and both step fields
// while processing runs (relaxed single stores); process reads each once
// per frame.  A change time of 0 or a step that is not finite means an
// instant change, so no factor becomes infinite or NaN.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // the ICC frame's table, not owned
    T_FLOAT fLossControlMinAtt;       // dB
    T_FLOAT fLossControlMaxAtt;       // dB
    T_FLOAT fLossControlChangeTime;   // ms
    T_FLOAT fAttStepInc;              // fraction of the target per frame
    T_FLOAT fAttStepDec;              // -fAttStepInc
    T_FLOAT** ppfLossControlAtt_dB;   // [rows][talkers of the row] current attenuation
} tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol;

// Key "Losscontrol", long name "Loss control"; settings table as above.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolGetType();

tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumRows,
    const T_INT* piNumTalkersPerRow);
// Steps from the change time (the tab calls it after changing the time).
void TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolUpdateSteps(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps);
// pbVoiceActive [rows][talkers] (nonzero: speaks), pfExtraAttInDb [1],
// ppfFactors [rows][talkers] out.
void TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolProcess(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps, T_BOOL** ppbVoiceActive,
    const T_FLOAT* pfExtraAttInDb, T_FLOAT** ppfFactors);
// One row with exactly two talkers: both share the target between them.
void TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolProcessTwoTalkers(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps, T_BOOL** ppbVoiceActive,
    const T_FLOAT* pfExtraAttInDb, T_FLOAT** ppfFactors);
// Keeps every state; 0.
int TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolReset(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps);
int TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(
    tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* ps);

#endif
