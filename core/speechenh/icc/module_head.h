#ifndef TOVIX_CORE_SPEECHENH_ICC_MODULE_HEAD_H
#define TOVIX_CORE_SPEECHENH_ICC_MODULE_HEAD_H
// What the ICC frame and its subband modules (pre- and post-processing, the
// phone path, the additional outputs, the seats' signal enhancement) are made
// with: the module switch, its memory context and profiler record (the
// runtime's module head, so bActive stays the first byte and the two
// pointers the second and third fields), and the frame it processes.  A
// module struct derives from it and keeps its other fields (its FFT order or
// size, its channel counts) itself:
//
//   typedef struct tMyModule : tTovixAlgCoreSpeechenhIccModuleHead
//   {
//       T_INT iFftOrder;
//       ...
//   } tMyModule;
//
// ps->bActive, ps->iNumSubbands and the others are read and written as
// before, also by the parameter tables and TovixAlgCoreModuleCreate; the
// memory manager's zeroed block and {} zero the head with the rest.  A
// derived struct is not standard-layout, so offsetof is not used on it.
#include "core/runtime/module.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccModuleHead : tTovixAlgCoreModuleHead
{
    T_INT iNumSubbands;   // K: the subbands processed, the columns of the family's spectra
    T_FLOAT fSampleRate;  // fs, Hz
    T_INT iFrameshift;    // R, samples a frame
} tTovixAlgCoreSpeechenhIccModuleHead;

#endif
