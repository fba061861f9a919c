#ifndef TOVIX_GUI_COMMON_TIME_SIGNAL_H
#define TOVIX_GUI_COMMON_TIME_SIGNAL_H
// Registration of a module's time-domain float buffer [channels][samples]
// in the signal abstraction layer for the plots: kind signal, linear scale.

#include "core/runtime/sal.h"

// One buffer of a module's list of plot signals: its rows at the module's
// rate and frame shift.
struct tTovixTimeSignal
{
    T_FLOAT** ppfData;
    const char* pcName;
    const char* pcDescription;
    int iRows;
};

// Without bSampleDimension: one value per channel.  0, or the SAL's failure.
inline int tovixAddTimeSignal(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                              const char* pcDescription, T_FLOAT fSampleRate, int iFrameshift, int iChannels,
                              bool bSampleDimension = true)
{
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, iChannels}, {TOVIX_SAL_AXIS_SAMPLE, iFrameshift}};
    return TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcDescription, fSampleRate, iFrameshift,
                                    TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                    TOVIX_SAL_DOMAIN_TIME, bSampleDimension ? 2 : 1, asDims);
}

inline int tovixAddTimeSignal(const tTovixTimeSignal& s, tTovixAlgCoreMemManagement* psMem, T_FLOAT fSampleRate,
                              int iFrameshift)
{
    return tovixAddTimeSignal(s.ppfData, psMem, s.pcName, s.pcDescription, fSampleRate, iFrameshift, s.iRows);
}

#endif
