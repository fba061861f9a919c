#ifndef TOVIX_GUI_COMMON_SAL_SIGNAL_ROW_H
#define TOVIX_GUI_COMMON_SAL_SIGNAL_ROW_H
// One row of a module's list of buffers for the signal abstraction layer
// (the plots): a parameter object registers its buffers by walking the
// list.  A list that needs more per row (a flag, its own scale or domain)
// derives its row from this one.

#include "core/runtime/sal.h"

// The row is the runtime's own (buffer, name, description, kind, element
// type, axes); a list whose rows share one set of axes leaves them out and
// passes them at registration.
typedef tTovixAlgCoreSalRow tTovixSalSignalRow;

// Registers the row with its own axes at the module's rate and frame shift:
// 0, or the SAL's failure.
inline int tovixAddSalSignalRow(const tTovixSalSignalRow& s, tTovixAlgCoreMemManagement* psMem, T_FLOAT fSampleRate,
                                int iFrameshift, TovixAlgCoreSalDomain eDomain,
                                TovixAlgCoreSalScale eScale = TOVIX_SAL_SCALE_LINEAR)
{
    return TovixAlgCoreSalAddRow(&s, psMem, fSampleRate, iFrameshift, eScale, eDomain);
}

#endif
