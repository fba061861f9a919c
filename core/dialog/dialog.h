#ifndef TOVIX_CORE_DIALOG_DIALOG_H
#define TOVIX_CORE_DIALOG_DIALOG_H
// Dialog-system top: the frame of speech recognition, dialog manager and
// text-to-speech.  It has a switch, a memory context and a profiler record
// and does no signal work yet.  dialog.ini (no key prefix): "Active".
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechRecognitionResult;

typedef struct tTovixAlgCoreDialog
{
    T_BOOL bActive;  // default true
    tTovixAlgCoreMemManagement* psMemManagement;  // "Dialog"
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;    // samples per frame
    T_INT iNumMicIn;
    T_INT iNumLspOut;
} tTovixAlgCoreDialog;

const tTovixAlgCoreModuleType* TovixAlgCoreDialogGetType();

tTovixAlgCoreDialog* TovixAlgCoreDialogInit(tTovixAlgCoreMemManagement* psMemParent,
                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                            T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumLspOut);
// Stamps the profiler; touches none of its arguments.
void TovixAlgCoreDialogProcess(tTovixAlgCoreDialog* ps, T_FLOAT** ppfMicIn, T_FLOAT** ppfLspOut,
                               tTovixAlgCoreSpeechRecognitionResult* psRecognition);
int TovixAlgCoreDialogFree(tTovixAlgCoreDialog* ps);

#endif
