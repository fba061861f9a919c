#ifndef TOVIX_CORE_TOP_ROWS_H
#define TOVIX_CORE_TOP_ROWS_H

// Row operations of the core top over groups of main signal rows
// ([rows][frame shift] floats).  Groups with no rows have null pointers:
// every operation does nothing for a count of 0.

#include "core/pal/pal_nd.h"

inline void tovixZeroRows(T_FLOAT** ppf, int iRows, int iF)
{
    if (iRows > 0)
        TovixPalSet2DFloatToZero(ppf, iRows, iF);
}

inline void tovixCopyRows(T_FLOAT** ppfSrc, T_FLOAT** ppfDst, int iRows, int iF)
{
    if (iRows > 0)
        TovixPalCopy2DFloat(ppfSrc, ppfDst, iRows, iF);
}

inline void tovixAddRows(T_FLOAT** ppfSrc, T_FLOAT** ppfDst, int iRows, int iF)
{
    if (iRows > 0)
        TovixPalAdd2DFloatTo2DFloat(ppfSrc, ppfDst, iRows, iF);
}

inline int tovixMinRows(int a, int b)
{
    return a < b ? a : b;
}

// Bypass between groups whose counts may differ: the first rows the two
// groups have in common are copied, the destination's other rows zeroed.
inline void tovixCopyRowsFitting(T_FLOAT** ppfSrc, int iSrcRows, T_FLOAT** ppfDst, int iDstRows, int iF)
{
    const int iCommon = tovixMinRows(iSrcRows, iDstRows);
    tovixCopyRows(ppfSrc, ppfDst, iCommon, iF);
    if (iDstRows > iCommon)
        tovixZeroRows(ppfDst + iCommon, iDstRows - iCommon, iF);
}

#endif
