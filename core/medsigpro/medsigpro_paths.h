#ifndef TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_PATHS_H
#define TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_PATHS_H
// The signal paths of the cardiology and the neurology top: selections of
// one input group, converters between the top's rate and a lower one, and
// rows copied between groups of different sizes.  The owner is the top's
// struct (its memory context, profiler, rate and frame shift).
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/types.h"

// A selection of one group of iChannelsIn channels into iNumOut groups at
// the owner's rate and frame, switched on; null when it could not be made.
template <typename Owner>
inline tTovixAlgCoreCommonSigsel* TovixMedsigproMakeSelection(Owner* ps, const tTovixAlgCoreConfig* psList,
                                                              const char* pcKey, const char* pcCaller,
                                                              T_INT iChannelsIn, T_INT iNumOut,
                                                              const T_INT* piChannelsOut)
{
    const T_INT piIn[1] = {iChannelsIn};
    tTovixAlgCoreCommonSigsel* psSel =
        TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, pcKey, pcCaller, ps->iFrameshift,
                                     ps->fSampleRate, ps->iFrameshift, 1, piIn, iNumOut, piChannelsOut);
    if (psSel != nullptr)
        TovixAlgCoreFieldStore(&psSel->bActive, static_cast<T_BOOL>(1));
    return psSel;
}

// A converter of iChannels channels between the owner's rate and frame and
// the lower ones (four sections), its directions switched as given; null
// when it could not be made.
template <typename Owner>
inline tTovixAlgCoreCommonSampleratecon* TovixMedsigproMakeConverter(Owner* ps, T_INT iFrameshiftLow, T_FLOAT fRateLow,
                                                                     T_INT iChannels, bool bDown, bool bUp)
{
    const int kSections = 4;
    tTovixAlgCoreCommonSampleratecon* psSrc =
        TovixAlgCoreCommonSamplerateconInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshift, iFrameshiftLow,
                                            ps->fSampleRate, fRateLow, iChannels, iChannels, kSections);
    if (psSrc != nullptr)
    {
        psSrc->bActiveDown = bDown ? 1 : 0;
        psSrc->bActiveUp = bUp ? 1 : 0;
    }
    return psSrc;
}

// A converter the tab switches on runs only where it exists.
inline bool TovixMedsigproConverterOn(const T_BOOL* pbSwitch, const tTovixAlgCoreCommonSampleratecon* psSrc)
{
    return TovixAlgCoreFieldLoad(pbSwitch) && psSrc != nullptr;
}

// Copies the first min(rows) rows (further output rows keep their values).
inline void TovixMedsigproCopyRows(T_FLOAT** ppfIn, int iRowsIn, T_FLOAT** ppfOut, int iRowsOut, int iLength)
{
    TovixPalCopy2DFloat(ppfIn, ppfOut, iRowsIn < iRowsOut ? iRowsIn : iRowsOut, iLength);
}

#endif
