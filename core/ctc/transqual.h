#ifndef TOVIX_CORE_CTC_TRANSQUAL_H
#define TOVIX_CORE_CTC_TRANSQUAL_H
// Transmission-quality stage of the phone-channel simulations: every channel
// is band-limited by a cascade of 12 biquad sections (telephone, wide-band or
// ultra wide-band, designed by the transmission-quality tab).  Its keys live
// in "transqual.ini", which both channel transmission families read: its
// switch (default on) and the cascade's own keys under the prefix
// "TransqualBiquad" (type 4: identity sections unless the file gives
// coefficients).  No writer of the program writes that file.  The switch is
// also saved in the family's file ("% Actives"), which the family reads
// after building the stage, so a saved switch wins there; "transqual.ini"
// may spell it either way.
//
// The cascade always exists, also when the stage starts inactive, so the
// tab can design it and switching the stage on later filters with it.  A
// redesign reaches the processing thread whole at a frame boundary (the
// cascade's own frame swap).
#include "core/common/biquad.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_CTC_TRANSQUAL_NUM_BIQUADS = 12
};

typedef struct tTovixAlgCoreCtcTransqual
{
    T_BOOL bActive;  // filters while set (GUI-written, read once per frame by the owner)
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iNumBiquads;               // sections given to the cascade (12)
    T_FLOAT** ppfInternalSig;        // [channels][iFrameshift] frame filtered in place
    tTovixAlgCoreCommonBiquad* psBiquad;  // the cascade; never null after a successful init
} tTovixAlgCoreCtcTransqual;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcTransqualGetType();

tTovixAlgCoreCtcTransqual* TovixAlgCoreCtcTransqualInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfIn and ppfOut [iNumChannels][iFrameshift] (may be the same rows).
void TovixAlgCoreCtcTransqualProcess(tTovixAlgCoreCtcTransqual* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
// Zeroes the working frame and the cascade's memories (coefficients stay).
int TovixAlgCoreCtcTransqualReset(tTovixAlgCoreCtcTransqual* ps);
int TovixAlgCoreCtcTransqualFree(tTovixAlgCoreCtcTransqual* ps);

// The qualities the tab offers.  Telephone 300 .. 3400 Hz and wide-band
// 50 .. 7000 Hz are Butterworth band-passes of the cascade; ultra wide-band
// makes every section an identity.  Builder side (GUI thread): 0, or 1 when
// the design is refused (an edge at or above fs/2); the cascade then keeps
// its sections.
enum
{
    TOVIX_CTC_QUALITY_TELEPHONE = 0,
    TOVIX_CTC_QUALITY_WIDEBAND = 1,
    TOVIX_CTC_QUALITY_ULTRA_WIDEBAND = 2,
    TOVIX_CTC_QUALITY_OTHER = -1
};
int TovixAlgCoreCtcTransqualDesign(tTovixAlgCoreCtcTransqual* ps, int iQuality);
// The quality whose design the cascade's sections hold now (to within
// float rounding), or TOVIX_CTC_QUALITY_OTHER.  Builder side.
int TovixAlgCoreCtcTransqualCurrentQuality(const tTovixAlgCoreCtcTransqual* ps);

#endif
