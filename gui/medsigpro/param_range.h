#ifndef TOVIX_GUI_MEDSIGPRO_PARAM_RANGE_H
#define TOVIX_GUI_MEDSIGPRO_PARAM_RANGE_H
// Range of a control bound to a module's field, taken from the module's
// parameter tables where the entry holding the field gives a bound, so that
// a tab offers exactly what the module accepts when it reads its file.  A
// bound the tables leave open is the tab's own.

#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"

struct ParamRange
{
    double dMin;
    double dMax;
};

// The tab's range [dMin, dMax] narrowed or replaced by the bounds of the
// table entry that holds *pvElement (in file units).
inline ParamRange moduleParamRange(const tTovixAlgCoreModuleType* psType, const void* pvOwner,
                                   const void* pvElement, double dMin, double dMax)
{
    ParamRange r{dMin, dMax};
    if (psType == nullptr)
        return r;
    for (int t = 0; t < psType->iNumTables; ++t)
    {
        int iRow = 0;
        int iCol = 0;
        const tTovixAlgCoreParam* p =
            TovixAlgCoreParamFindElement(psType->ppsTables[t], pvOwner, pvElement, &iRow, &iCol);
        if (p == nullptr)
            continue;
        if ((p->iFlags & TOVIX_PARAM_HAS_MIN) != 0)
            r.dMin = p->dMin;
        if ((p->iFlags & TOVIX_PARAM_HAS_MAX) != 0)
            r.dMax = p->dMax;
        return r;
    }
    return r;
}

#endif
