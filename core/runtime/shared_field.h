#ifndef TOVIX_CORE_RUNTIME_SHARED_FIELD_H
#define TOVIX_CORE_RUNTIME_SHARED_FIELD_H
// Scalar fields that the GUI writes while processing runs.
//
// The rule: a tab, a bound control or a remote command that changes one
// scalar field of a running module (a switch, a gain, a step size) stores it
// with TovixAlgCoreFieldStore; the processing side reads it once per frame
// with TovixAlgCoreFieldLoad and works with that copy for the whole frame.
// Both are relaxed atomic accesses on the plain field: the struct keeps its
// plain types, the access is well-defined, and on x86 it costs an ordinary
// load or store.  A change that spans more than one word (coefficients, a
// section count with its tables, a matrix row) goes through the typed frame
// swap (frame_swap.h) instead, so that a frame never sees half of it.
//
// A field is at a multiple of its size (a complex value of two floats at a
// multiple of 8: arrays from the memory manager start 16-byte aligned), and
// the accesses say so (TOVIX_FIELD_WORD): otherwise clang would hand a
// word whose type is less aligned than its size to libatomic's locked
// routines instead of one load or store.  (The aligned type is declared in
// each function: clang drops the attribute from a member of a template.)
#include <type_traits>

#define TOVIX_FIELD_WORD(T)                                                                                       \
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) <= 8 && (sizeof(T) & (sizeof(T) - 1)) == 0, \
                  "one word at most");                                                                          \
    typedef T tWord __attribute__((aligned(sizeof(T))))

template <typename T>
inline T TovixAlgCoreFieldLoad(const T* pField)
{
    TOVIX_FIELD_WORD(T);
    T value;
    __atomic_load(reinterpret_cast<const tWord*>(pField), &value, __ATOMIC_RELAXED);
    return value;
}

// The value is converted to the field's type (only the field decides T).
template <typename T>
inline void TovixAlgCoreFieldStore(T* pField, typename std::common_type<T>::type value)
{
    TOVIX_FIELD_WORD(T);
    __atomic_store(reinterpret_cast<tWord*>(pField), &value, __ATOMIC_RELAXED);
}

// Flags that hand work over between threads (a request a tab raises and the
// processing thread takes, a buffer a job has finished writing, a job
// claimed by one side): unlike a setting, such a flag orders the data around
// it, so these accesses are sequentially consistent.  What a thread wrote
// before it stored the flag is seen by the thread that loads the new value.
template <typename T>
inline T TovixAlgCoreFlagLoad(const T* pFlag)
{
    static_assert(std::is_integral<T>::value && sizeof(T) <= 8, "a flag is one integer word");
    return __atomic_load_n(pFlag, __ATOMIC_SEQ_CST);
}

template <typename T>
inline void TovixAlgCoreFlagStore(T* pFlag, typename std::common_type<T>::type value)
{
    static_assert(std::is_integral<T>::value && sizeof(T) <= 8, "a flag is one integer word");
    __atomic_store_n(pFlag, value, __ATOMIC_SEQ_CST);
}

// Sets the flag from expected to desired when it holds expected; true when
// this call did (the caller owns what the flag guards).
template <typename T>
inline bool TovixAlgCoreFlagClaim(T* pFlag, typename std::common_type<T>::type expected,
                                  typename std::common_type<T>::type desired)
{
    static_assert(std::is_integral<T>::value && sizeof(T) <= 8, "a flag is one integer word");
    return __atomic_compare_exchange_n(pFlag, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

#endif
