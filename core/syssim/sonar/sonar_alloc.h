#ifndef TOVIX_CORE_SYSSIM_SONAR_SONAR_ALLOC_H
#define TOVIX_CORE_SYSSIM_SONAR_SONAR_ALLOC_H
// Typed allocation of the sea's arrays through the memory manager, sized by
// their element type; a free of a null pointer does nothing and every free
// leaves the pointer null, so a failed init frees whatever it got.
#include "core/runtime/memman.h"

namespace tovix_sonar_sim
{

template <typename T>
int alloc1D(T** pp, int n, const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    void* pv = nullptr;
    const int r = TovixAlgCoreMemmanAlloc1D(&pv, n, static_cast<int>(sizeof(T)), pcName, psMem);
    *pp = static_cast<T*>(pv);
    return r;
}

template <typename T>
int alloc2D(T*** ppp, int n0, int n1, const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    void* pv = nullptr;
    const int r = TovixAlgCoreMemmanAlloc2D(&pv, n0, n1, static_cast<int>(sizeof(T)), pcName, psMem);
    *ppp = static_cast<T**>(pv);
    return r;
}

template <typename T>
void free1D(T** pp, int n, tTovixAlgCoreMemManagement* psMem)
{
    if (*pp == nullptr)
        return;
    void* pv = *pp;
    TovixAlgCoreMemmanFree1D(&pv, n, static_cast<int>(sizeof(T)), psMem);
    *pp = nullptr;
}

template <typename T>
void free2D(T*** ppp, int n0, int n1, tTovixAlgCoreMemManagement* psMem)
{
    if (*ppp == nullptr)
        return;
    void* pv = *ppp;
    TovixAlgCoreMemmanFree2D(&pv, n0, n1, static_cast<int>(sizeof(T)), psMem);
    *ppp = nullptr;
}

}  // namespace tovix_sonar_sim

#endif
