#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_RESIDUAL_ECHO_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_RESIDUAL_ECHO_H
// Residual echo estimation: the place kept for a separate estimate of the
// echo left after cancellation.  The estimate itself comes from the echo
// canceller's step-size control; while this module is enabled and active the
// owner passes that estimate on unchanged, otherwise it hands on zeros.
// Process does no signal work (it only runs the profiler record).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccResidualEcho
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumRefs;
    T_INT iNumMics;
    T_INT iNumLsps;
} tTovixAlgCoreSpeechenhIccResidualEcho;

// Key "Echo", long name "Residual echo estimation"; no keys of its own.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccResidualEchoGetType();

tTovixAlgCoreSpeechenhIccResidualEcho* TovixAlgCoreSpeechenhIccResidualEchoInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumRefs, T_INT iNumMics, T_INT iNumLsps);
// Leaves ppfResidualEcho [M][K] untouched.
void TovixAlgCoreSpeechenhIccResidualEchoProcess(tTovixAlgCoreSpeechenhIccResidualEcho* ps, T_FLOAT** ppfResidualEcho);
int TovixAlgCoreSpeechenhIccResidualEchoReset(tTovixAlgCoreSpeechenhIccResidualEcho* ps);
int TovixAlgCoreSpeechenhIccResidualEchoFree(tTovixAlgCoreSpeechenhIccResidualEcho* ps);

#endif
