#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_H
// Loudspeaker signal decorrelation of the splitter and equaliser.  Until
// the decorrelation is built this stand-in keeps its signature: init creates
// the module (context "Decorr", profiler record, bActive 1), process copies
// the loudspeaker spectra to the output and zeroes the uncorrelated part (the
// first K bins of each row), reset returns 0 and free releases everything.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorr
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumLoudspeakers;
    T_INT iFftOrder;
    T_INT iNumSubbands;
} tTovixAlgCoreSpeechenhIccSplitterEqDecorr;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrGetType();

tTovixAlgCoreSpeechenhIccSplitterEqDecorr* TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift);
// ppcLspIn [loudspeakers][subbands] (read only); ppcLspEqSpec and
// ppcLspOutUncorrSpec [loudspeakers][>= subbands]; pbNoiseInjection [subbands].
void TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps,
                                                     tTovixAlgCoreComplex** ppcLspIn,
                                                     tTovixAlgCoreComplex** ppcLspEqSpec,
                                                     tTovixAlgCoreComplex** ppcLspOutUncorrSpec,
                                                     const T_BOOL* pbNoiseInjection);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps);

#endif
