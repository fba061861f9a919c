#ifndef TOVIX_GUI_COMMON_SAL_SIGNAL_ROW_H
#define TOVIX_GUI_COMMON_SAL_SIGNAL_ROW_H
// One row of a module's list of buffers for the signal abstraction layer
// (the plots): a parameter object registers its buffers by walking the
// list.  A list that needs more per row (a flag, its own scale or domain)
// derives its row from this one.

#include "core/runtime/sal.h"

// The buffer, its name and description, its kind and element type and its
// axes (iNumDims of psDims).  A row left without axes has none of its own:
// a list whose rows share one set of axes passes them at registration.
struct tTovixSalSignalRow
{
    void* pvData;
    const char* pcName;
    const char* pcDescription;
    TovixAlgCoreSalKind eKind;
    TovixAlgCoreSalDataType eType;
    int iNumDims = 0;
    const tTovixAlgCoreSalDim* psDims = nullptr;
};

// Registers the row with its own axes at the module's rate and frame shift:
// 0, or the SAL's failure.
inline int tovixAddSalSignalRow(const tTovixSalSignalRow& s, tTovixAlgCoreMemManagement* psMem, T_FLOAT fSampleRate,
                                int iFrameshift, TovixAlgCoreSalDomain eDomain,
                                TovixAlgCoreSalScale eScale = TOVIX_SAL_SCALE_LINEAR)
{
    return TovixAlgCoreSalAddSignal(s.pvData, psMem, s.pcName, s.pcDescription, fSampleRate, iFrameshift, s.eKind,
                                    s.eType, eScale, eDomain, s.iNumDims, s.psDims);
}

#endif
