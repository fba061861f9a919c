#ifndef TOVIX_CORE_UWSIGPRO_COMMON_WINDOW_H
#define TOVIX_CORE_UWSIGPRO_COMMON_WINDOW_H
// Symmetric windows over array elements (the beamformers' spatial windows).
#include "core/runtime/types.h"

enum TovixUwsigproWindowType
{
    TOVIX_UWSIGPRO_WINDOW_RECTANGULAR = 0,
    TOVIX_UWSIGPRO_WINDOW_HANN = 1,
    TOVIX_UWSIGPRO_WINDOW_HAMMING = 2,
    TOVIX_UWSIGPRO_WINDOW_BLACKMAN = 3
};

// Names the GUI shows, indexed by type.
extern const char* const kTovixUwsigproWindowNames[4];

// pfOut [iLength]: the window of type eType (first and last value equal),
// scaled to sum 1 when bNormalize is set.  One point is 1 for every type.
// Other types leave pfOut untouched.
void TovixAlgCoreUwsigproCommonCalcWindow(T_FLOAT* pfOut, int eType, T_INT iLength, T_BOOL bNormalize);

#endif
