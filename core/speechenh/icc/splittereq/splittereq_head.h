#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_HEAD_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_HEAD_H
// The leading fields of the splitter and equaliser's subband modules and
// their creation.  Each module struct derives from one of the heads below,
// so every field keeps its access path ps->field:
//   tTovixAlgCoreSpeechenhIccSplitterEqHead         the subband head (the
//       splitter and equaliser itself, the noise dependent gain control);
//   tTovixAlgCoreSpeechenhIccSplitterEqDecorrHead   plus the loudspeakers
//       (the decorrelation and its branches: frequency shift, basic
//       frequency shift, nonlinearity, noise generation, mixer);
//   tTovixAlgCoreSpeechenhIccSplitterEqFseqcombHead plus the talker seats
//       (the frequency-shift equaliser combination and its children, the
//       automatic equaliser control and the equaliser based frequency shift).
#include <type_traits>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/splittereq/seatmap.h"

// The switch, memory context, profiler record, K, fs and R come with the ICC
// module head.
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqHead : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iFftOrder;
} tTovixAlgCoreSpeechenhIccSplitterEqHead;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrHead : tTovixAlgCoreSpeechenhIccSplitterEqHead
{
    T_INT iNumLoudspeakers;
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrHead;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombHead : tTovixAlgCoreSpeechenhIccSplitterEqHead
{
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // the ICC frame's table, not copied
} tTovixAlgCoreSpeechenhIccSplitterEqFseqcombHead;

// Creates a module of type T (deriving from the subband head) and sets its
// FFT order and subband count; the sizes are the caller's to check.  Null
// when the creation fails.
template <typename T>
inline T* TovixAlgCoreSpeechenhIccSplitterEqCreate(const tTovixAlgCoreModuleType* psType,
                                                  tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder,
                                                  T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    static_assert(std::is_base_of<tTovixAlgCoreSpeechenhIccSplitterEqHead, T>::value,
                  "a module of the splitter and equaliser derives from its subband head");
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    return ps;
}

// As above for the decorrelation's modules, with their loudspeakers.  Null
// also when a size is below 1 or the sample rate is not positive (nothing
// created).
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
    T* ps = TovixAlgCoreSpeechenhIccSplitterEqCreate<T>(psType, psMemParent, psProfilerParent, iFftOrder,
                                                        iNumSubbands, fSampleRate, iFrameshift);
    if (ps != nullptr)
        ps->iNumLoudspeakers = iNumLoudspeakers;
    return ps;
}

// As above for the combination's modules, with the talker seats.  Null also
// when the seat table cannot be used or there is no subband (nothing
// created).
template <typename T>
inline T* TovixAlgCoreSpeechenhIccSplitterEqFseqcombCreate(const tTovixAlgCoreModuleType* psType,
                                                          tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows,
                                                          const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
                                                          T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    static_assert(std::is_base_of<tTovixAlgCoreSpeechenhIccSplitterEqFseqcombHead, T>::value,
                  "a module of the combination derives from its head");
    if (iNumSubbands < 1 || !TovixAlgCoreSpeechenhIccSeatCountsValid(iNumRows, piNumTalkersPerRow))
        return nullptr;
    T* ps = TovixAlgCoreSpeechenhIccSplitterEqCreate<T>(psType, psMemParent, psProfilerParent, iFftOrder,
                                                        iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    ps->iNumRows = iNumRows;
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    return ps;
}

#endif
