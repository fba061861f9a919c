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

#endif
