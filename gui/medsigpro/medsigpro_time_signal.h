#ifndef TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_TIME_SIGNAL_H
#define TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_TIME_SIGNAL_H
// Registration of a module's time-domain float buffer [channels][samples]
// (without bSampleDimension: one value per channel) in the
// signal abstraction layer: kind signal, linear scale.  0, or the SAL's
// failure.

#include "core/runtime/sal.h"

inline int medsigproAddTimeSignal(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                                  const char* pcDescription, T_FLOAT fSampleRate, int iFrameshift, int iChannels,
                                  bool bSampleDimension = true)
{
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, iChannels}, {TOVIX_SAL_AXIS_SAMPLE, iFrameshift}};
    return TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcDescription, fSampleRate, iFrameshift,
                                    TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                    TOVIX_SAL_DOMAIN_TIME, bSampleDimension ? 2 : 1, asDims);
}

#endif
