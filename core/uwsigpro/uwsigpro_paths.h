#ifndef TOVIX_CORE_UWSIGPRO_UWSIGPRO_PATHS_H
#define TOVIX_CORE_UWSIGPRO_UWSIGPRO_PATHS_H
// The clock of one signal path of the underwater family against the core's
// clock: how many core frames make one frame of the path (the conversion
// factor), how many samples of the path's frame one core frame fills (the
// slot length), and which slot the current core frame fills.  Also the
// input-stream delay the family hands the sonar.
#include "core/runtime/types.h"

enum TovixUwsigproSoundHw
{
    TOVIX_UWSIGPRO_SOUNDHW_FILE = 0,       // data stream from a file: no delay
    TOVIX_UWSIGPRO_SOUNDHW_VMQ32AD32DA = 1, // the 32-channel sound card: its buffers and converters
    TOVIX_UWSIGPRO_SOUNDHW_CUSTOM = 2      // a delay given in seconds
};

typedef struct tTovixUwsigproPathClock
{
    T_INT iConversionFactor;  // core frames per frame of the path, >= 1
    T_INT iSlotLength;        // samples of the path's frame filled per core frame
    T_INT iSlotIndex;         // slot the next core frame fills, 0 ... factor - 1
} tTovixUwsigproPathClock;

enum TovixUwsigproPathClockResult
{
    TOVIX_UWSIGPRO_PATH_CLOCK_OK = 0,
    TOVIX_UWSIGPRO_PATH_CLOCK_NOT_INTEGER = 1,  // the path's clock is no integer fraction of the core's
    TOVIX_UWSIGPRO_PATH_CLOCK_UNUSED = 2        // no channels or no converter: not checked, factor 1
};

// The clock of a path with frame shift iPathFrameshift at fPathSampleRate
// under a core running iFrameshift at fSampleRate.  A path that carries
// nothing (bUsed false: no channels, or no converter) is not checked: it
// gets factor 1 and a slot of at most the core's frame.
int TovixUwsigproPathClockInit(tTovixUwsigproPathClock* psClock, T_INT iFrameshift, T_FLOAT fSampleRate,
                               T_INT iPathFrameshift, T_FLOAT fPathSampleRate, bool bUsed);
// After a core frame filled the current slot: the next slot; true when the
// path's frame is complete (the slot index is back at 0), the moment its
// slow-clock consumer (the sonar) is to run.
bool TovixUwsigproPathClockAdvance(tTovixUwsigproPathClock* psClock);

// Delay of the hydrophone input stream in seconds: the sound card's two
// buffers and its converters' 5278 samples, a custom value, or 0.
T_FLOAT TovixUwsigproInputStreamDelay(int eSoundHw, T_INT iSoundcardFramebuffer, T_FLOAT fCustomDelay,
                                      T_FLOAT fSampleRate);

#endif
