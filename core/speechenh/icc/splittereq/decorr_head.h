#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_HEAD_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_HEAD_H
// The leading fields of the decorrelation and of each of its branches
// (frequency shift, basic frequency shift, nonlinearity, noise generation,
// mixer): all of them work on the loudspeaker spectra of one size and are
// born alike.  Each module struct derives from this head, so every field
// keeps its access path ps->field.
#include <type_traits>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrHead
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLoudspeakers;
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrHead;

// Creates a module of type T (deriving from the head) and sets its sizes.
// Null when a size is below 1 or the sample rate is not positive (nothing
// created), or when the creation fails.
template <typename T>
inline T* TovixAlgCoreSpeechenhIccSplitterEqDecorrCreate(const tTovixAlgCoreModuleType* psType,
                                                        tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
                                                        T_FLOAT fSampleRate, T_INT iFrameshift)
{
    static_assert(std::is_base_of<tTovixAlgCoreSpeechenhIccSplitterEqDecorrHead, T>::value,
                  "a decorrelation module derives from the decorrelation head");
    if (iNumLoudspeakers < 1 || iNumSubbands < 1 || iFftOrder < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumLoudspeakers = iNumLoudspeakers;
    return ps;
}

#endif
