#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_STANDINS_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_STANDINS_H
// Stand-in for the child of the signal enhancement that is not built yet:
// the advanced localisation of the top.
//
// It keeps its family's entry points and argument lists: init creates the
// module (memory context, profiler record, zeroed struct with bActive = 1)
// and reads no key, process writes nothing (the caller's buffers keep what
// they hold), reset returns 0 and free releases everything.  When a module
// is built its own header replaces its lines here.  Tests switch the
// stand-ins off by their "Enabled..." keys.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhIccSigenhTalkerActivity;

#define TOVIX_SIGENH_STANDIN_FIELDS              \
    T_BOOL bActive;                              \
    tTovixAlgCoreMemManagement* psMemManagement; \
    tTovixAlgCoreProfiler* psProfiler;           \
    T_INT iFrameshift;                           \
    T_FLOAT fSampleRate

typedef struct tTovixAlgCoreSpeechenhIccSigenhLocadv { TOVIX_SIGENH_STANDIN_FIELDS; } tTovixAlgCoreSpeechenhIccSigenhLocadv;

// Advanced localisation of the top.
tTovixAlgCoreSpeechenhIccSigenhLocadv* TovixAlgCoreSpeechenhIccSigenhLocadvInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumMicInternal);
void TovixAlgCoreSpeechenhIccSigenhLocadvProcess(tTovixAlgCoreSpeechenhIccSigenhLocadv* ps, tTovixAlgCoreComplex** ppcMic);
int TovixAlgCoreSpeechenhIccSigenhLocadvReset(tTovixAlgCoreSpeechenhIccSigenhLocadv* ps);
int TovixAlgCoreSpeechenhIccSigenhLocadvFree(tTovixAlgCoreSpeechenhIccSigenhLocadv* ps);

#endif
