#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_POSTPRO_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_POSTPRO_H
// ME post-processing at the processing rate: optional detrending (offset
// removal), a Butterworth high-pass and a low-pass cascade, gain and delay
// per channel.  Keys behind "Postpro" in "medsigpro_mesigpro.ini":
// "bActive" (default off), "bDetrendingEnabled", "bGainAndDelayEnabled",
// "bHighpassBiquadsEnabled", "bLowpassBiquadsEnabled", "iNumHighpassBiquads",
// "iNumLowpassBiquads", "fCutoffHighpass", "fCutoffLowpass"; the cascades
// behind "PostproHp" / "PostproLp", the gain and delay behind
// "PostproGainAndDelay".
#include "core/common/biquad.h"
#include "core/common/gain_delay.h"
#include "core/common/offset_removal.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproPostpro
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL bDetrendingEnabled;
    T_BOOL bGainAndDelayEnabled;
    T_BOOL bHighpassBiquadsEnabled;
    T_BOOL bLowpassBiquadsEnabled;
    T_INT iNumHighpassBiquads;
    T_INT iNumLowpassBiquads;
    T_FLOAT fCutoffHighpass;  // Hz
    T_FLOAT fCutoffLowpass;   // Hz
    T_FLOAT** ppfIn;                // [channels][F]
    T_FLOAT** ppfDetrended;
    T_FLOAT** ppfLpHpFiltered;
    T_FLOAT** ppfGainedAndDelayed;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonOffsetRemoval* psOffsetRemoval;
    tTovixAlgCoreCommonBiquad* psHighpass;
    tTovixAlgCoreCommonBiquad* psLowpass;
    tTovixAlgCoreCommonGainDelay* psGainAndDelay;
} tTovixAlgCoreMedsigproMesigproPostpro;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproPostproGetType();

tTovixAlgCoreMedsigproMesigproPostpro* TovixAlgCoreMedsigproMesigproPostproInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreMedsigproMesigproPostproProcess(tTovixAlgCoreMedsigproMesigproPostpro* ps, T_FLOAT** ppfIn,
                                                 T_FLOAT** ppfOut);
int TovixAlgCoreMedsigproMesigproPostproReset(tTovixAlgCoreMedsigproMesigproPostpro* ps);
int TovixAlgCoreMedsigproMesigproPostproFree(tTovixAlgCoreMedsigproMesigproPostpro* ps);

#endif
