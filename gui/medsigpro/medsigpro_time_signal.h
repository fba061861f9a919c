#ifndef TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_TIME_SIGNAL_H
#define TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_TIME_SIGNAL_H
// Registration of a module's time-domain float buffer [channels][samples]
// (without bSampleDimension: one value per channel) in the
// signal abstraction layer: kind signal, linear scale.  0, or the SAL's
// failure.

#include "gui/common/time_signal.h"

inline int medsigproAddTimeSignal(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                                  const char* pcDescription, T_FLOAT fSampleRate, int iFrameshift, int iChannels,
                                  bool bSampleDimension = true)
{
    return tovixAddTimeSignal(pvData, psMem, pcName, pcDescription, fSampleRate, iFrameshift, iChannels,
                              bSampleDimension);
}

#endif
