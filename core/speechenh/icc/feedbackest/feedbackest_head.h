#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_HEAD_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_HEAD_H
// The leading fields of the feedback estimation and of its modules that work
// on the paths from L loudspeakers to M microphones in K subbands (the
// cancellers' common part, both coupling-factor estimations, the residual
// feedback and echo estimations).  Each module struct derives from this head
// (the cancellers through their common part), so every field keeps its
// access path ps->field.
#include <type_traits>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

// The switch, memory context, profiler record, K, fs and R come with the ICC
// module head.
typedef struct tTovixAlgCoreSpeechenhIccFeedbackestHead : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftSize;      // N
    T_INT iNumMics;      // M
    T_INT iNumLsps;      // L
} tTovixAlgCoreSpeechenhIccFeedbackestHead;

// Creates the module psType describes, whose struct T derives from the head
// (T may be a base of the struct psType sizes), and sets its sizes.  The
// sizes are the caller's to check.  Null when the creation fails.
template <typename T>
inline T* TovixAlgCoreSpeechenhIccFeedbackestCreate(const tTovixAlgCoreModuleType* psType,
                                                    tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize,
                                                    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
                                                    T_INT iNumMics, T_INT iNumLsps)
{
    static_assert(std::is_base_of<tTovixAlgCoreSpeechenhIccFeedbackestHead, T>::value,
                  "a feedback estimation module derives from its head");
    void* pv = TovixAlgCoreModuleCreate(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (pv == nullptr)
        return nullptr;
    T* ps = static_cast<T*>(pv);
    ps->iFftSize = iFftSize;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMics = iNumMics;
    ps->iNumLsps = iNumLsps;
    return ps;
}

#endif
