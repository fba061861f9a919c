#ifndef TOVIX_CORE_SYSSIM_SONAR_SONAR_ALLOC_H
#define TOVIX_CORE_SYSSIM_SONAR_SONAR_ALLOC_H
// Typed allocation of the sea's arrays through the memory manager, sized by
// their element type; a free of a null pointer does nothing and every free
// leaves the pointer null, so a failed init frees whatever it got.  Also
// the key prefix each sea module reads its keys behind.
#include <cstddef>
#include <cstdio>

#include "core/runtime/memman.h"
#include "core/runtime/module.h"
#include "core/runtime/types.h"

// The key prefix of a module: its parent's prefix followed directly by its
// key ("SonarSim" + "Env"); null parts count as empty.
inline void TovixAlgCoreSyssimSonarJoinPrefix(char* pcOut, size_t iSize, const char* pcParentPrefix, const char* pcKey)
{
    std::snprintf(pcOut, iSize, "%s%s", pcParentPrefix != nullptr ? pcParentPrefix : "", pcKey != nullptr ? pcKey : "");
}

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

// Opens a sea module's struct, context and profiler record under its type's
// key and long name (pcKey and pcLongName override them) and sets what every
// one of them holds first.  A failure leaves nothing behind and gives null.
template <typename T>
T* initModule(tTovixAlgCoreMemManagement** ppsMem, tTovixAlgCoreMemManagement* psMemParent,
              tTovixAlgCoreProfiler** ppsProfiler, tTovixAlgCoreProfiler* psProfilerParent, const char* pcTypeKey,
              const char* pcTypeLongName, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder, const char* pcKey,
              const char* pcLongName)
{
    T* ps = nullptr;
    if (TovixAlgCoreModuleInitNamed(&ps, ppsMem, psMemParent, ppsProfiler, psProfilerParent,
                                    static_cast<int>(sizeof(T)), pcTypeKey, pcTypeLongName, iFrameshift, fSampleRate,
                                    pcKey, pcLongName) != 0 ||
        ps == nullptr)
    {
        if (ps != nullptr)
            TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(T)), *ppsMem, *ppsProfiler);
        return nullptr;
    }
    ps->bActive = 1;
    ps->psMemManagement = *ppsMem;
    ps->psProfiler = *ppsProfiler;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iFftOrder = iFftOrder;
    return ps;
}

}  // namespace tovix_sonar_sim

#endif
