#ifndef TOVIX_CORE_UWSIGPRO_COMMON_FREE_CHILD_H
#define TOVIX_CORE_UWSIGPRO_COMMON_FREE_CHILD_H
// The rule of every parent's free in the underwater family: a child that
// exists is freed and its pointer becomes null when that worked; the first
// failure ends the parent's free with that error (the child and what follows
// stay in place).
#include "core/runtime/module_type.h"

// 0, or the error of pfFree.
template <typename T>
inline int TovixUwsigproFreeChild(T** pps, int (*pfFree)(T*))
{
    return TovixAlgCoreModuleFreeChild(pps, pfFree);
}

#endif
