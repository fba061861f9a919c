/*
 * Relates a signal path's frame to the core's frame: the init derives factor and slot length once,
 * and the advance then steps the slot after each core frame. The input-stream delay is a separate
 * calculation that shares no state with the clock.
 */
#include "core/uwsigpro/uwsigpro_paths.h"

int TovixUwsigproPathClockInit(tTovixUwsigproPathClock* psClock, T_INT iFrameshift, T_FLOAT fSampleRate,
                               T_INT iPathFrameshift, T_FLOAT fPathSampleRate, bool bUsed)
{
    psClock->iSlotIndex = 0;
    psClock->iConversionFactor = 1;
    if (!bUsed)
    {
        psClock->iSlotLength = iPathFrameshift < iFrameshift ? iPathFrameshift : iFrameshift;
        return TOVIX_UWSIGPRO_PATH_CLOCK_UNUSED;
    }
    // Compared in double: the products of a frame shift and a rate are
    // exact there, so "an integer ratio" means exactly that.
    const double A = double(iFrameshift) * double(fPathSampleRate);
    const double B = double(iPathFrameshift) * double(fSampleRate);
    if (A == B)
    {
        psClock->iSlotLength = iPathFrameshift;
        return TOVIX_UWSIGPRO_PATH_CLOCK_OK;
    }
    // The cast cuts the ratio to a whole number, and multiplying back exposes a lost fraction.
    // With 256 samples at 48000 under a path of 512 at 24000, A is 6144000 and B 24576000, so the
    // factor is 4 and each slot holds 128 samples.
    const double dFactor = A > 0.0 ? double(long(B / A)) : 0.0;
    if (dFactor < 1.0 || dFactor * A != B)
    {
        psClock->iSlotLength = 0;
        return TOVIX_UWSIGPRO_PATH_CLOCK_NOT_INTEGER;
    }
    psClock->iConversionFactor = T_INT(dFactor);
    psClock->iSlotLength = T_INT(double(iFrameshift) * double(fPathSampleRate) / double(fSampleRate));
    return TOVIX_UWSIGPRO_PATH_CLOCK_OK;
}

bool TovixUwsigproPathClockAdvance(tTovixUwsigproPathClock* psClock)
{
    // With factor 1 the index stays 0 and every call reports a complete frame.
    psClock->iSlotIndex = (psClock->iSlotIndex + 1) % psClock->iConversionFactor;
    return psClock->iSlotIndex == 0;
}

T_FLOAT TovixUwsigproInputStreamDelay(int eSoundHw, T_INT iSoundcardFramebuffer, T_FLOAT fCustomDelay,
                                      T_FLOAT fSampleRate)
{
    if (eSoundHw == TOVIX_UWSIGPRO_SOUNDHW_VMQ32AD32DA)
        // In double: any frame buffer the file gives, without overflow.
        return T_FLOAT((2.0 * double(iSoundcardFramebuffer) + 5278.0) / double(fSampleRate));
    if (eSoundHw == TOVIX_UWSIGPRO_SOUNDHW_CUSTOM)
        return fCustomDelay;
    return 0.0f;
}
