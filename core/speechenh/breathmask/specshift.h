#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_SPECSHIFT_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_SPECSHIFT_H
// Spectral shifting and spectral compression of the breathing mask's
// microphone spectra.  The shifting moves the spectrum above the begin bin
// up by `iShift` subbands, in place (X[j] = X[j - shift] for j from K - 1
// down to begin + 1; sources outside the row leave the bin alone).  The
// begin bin is the begin frequency rounded to the nearest subband.  The
// compression is a configured stage without a per-frame operation.
// Keys (no prefix): "SigenhMicsigenhSpectshift{Active,BeginShiftFrequency,
// ShiftedSubbands}", "SigenhMicsigenhSpectcompActive" (spelled so).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhBreathmaskSpecshift
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iShift;
    T_INT iBeginBin;
    T_INT iBeginFrequency;  // Hz as configured (the begin bin is derived at init)
} tTovixAlgCoreSpeechenhBreathmaskSpecshift;

typedef struct tTovixAlgCoreSpeechenhBreathmaskSpeccomp
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
} tTovixAlgCoreSpeechenhBreathmaskSpeccomp;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSpecshiftGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSpeccompGetType();

tTovixAlgCoreSpeechenhBreathmaskSpecshift* TovixAlgCoreSpeechenhBreathmaskSpecshiftInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels);
void TovixAlgCoreSpeechenhBreathmaskSpecshiftProcess(tTovixAlgCoreSpeechenhBreathmaskSpecshift* ps,
                                                     tTovixAlgCoreComplex** ppcMic);
int TovixAlgCoreSpeechenhBreathmaskSpecshiftFree(tTovixAlgCoreSpeechenhBreathmaskSpecshift* ps);

tTovixAlgCoreSpeechenhBreathmaskSpeccomp* TovixAlgCoreSpeechenhBreathmaskSpeccompInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels);
int TovixAlgCoreSpeechenhBreathmaskSpeccompFree(tTovixAlgCoreSpeechenhBreathmaskSpeccomp* ps);

#endif
