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
#include <type_traits>

template <typename T>
inline T TovixAlgCoreFieldLoad(const T* pField)
{
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) <= 8, "one word at most");
    T value;
    __atomic_load(pField, &value, __ATOMIC_RELAXED);
    return value;
}

// The value is converted to the field's type (only the field decides T).
template <typename T>
inline void TovixAlgCoreFieldStore(T* pField, typename std::common_type<T>::type value)
{
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) <= 8, "one word at most");
    __atomic_store(pField, &value, __ATOMIC_RELAXED);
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
