/*
 * Renders virtual sources to loudspeakers with horizontal first-order Ambisonics in the frequency
 * domain. The spatial module is a shell that owns the Ambisonics module, clears the output and
 * calls it if it is enabled. The Ambisonics module encodes all sources into three shared spectra
 * and then decodes these for each loudspeaker, so the work grows with sources plus loudspeakers,
 * not with their product. Loudspeaker directions are taken once at init, source directions anew in
 * each call.
 */
#include "core/ambsim/spatial.h"

#include <cmath>

#include "core/pal/pal_nd.h"
#include "core/runtime/deviceparameters.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimSpatial tSpatial;
typedef tTovixAlgCoreAmbsimAmbisonics tAmbi;

// Weight of the omnidirectional part. With the decoder below, a source at angle phi reaches a
// loudspeaker at psi with gain 0.707 + cos(phi - psi): about 1.707 in the same direction, 0.707 at
// 90 degrees and -0.293 (inverted phase) from the opposite side.
const T_FLOAT kOmniGain = 0.707107f;  // 1 / sqrt(2)

// The switches as the ambience simulation's text writes them; the module
// reads none of them (the renderer flags are fixed at init).
const tTovixAlgCoreParam kSpatialSwitches[] = {
    TOVIX_PARAM(tSpatial, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSpatial, bAmbisonicsEnabled, "bAmbisonicsEnabled").byDefault(1),
    TOVIX_PARAM(tSpatial, bBassEnabled, "bBassEnabled").byDefault(0),
    TOVIX_PARAM(tSpatial, bPanningEnabled, "bPanningEnabled").byDefault(0),
    TOVIX_PARAM(tSpatial, bWfsEnabled, "bWfsEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSpatialSwitchTable = TOVIX_PARAM_TABLE("Spatial rendering switches", kSpatialSwitches);
const tTovixAlgCoreParamTable* const kSpatialTables[] = {&kSpatialSwitchTable};
// No arrays of its own: the spectra passed to Process belong to the caller, and the work buffers
// to the Ambisonics module.
const tTovixAlgCoreModuleType kSpatialType =
    TOVIX_MODULE_TYPE(tSpatial, "Spatial", "Spatial rendering", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kSpatialTables, TOVIX_MODULE_COUNT(kSpatialTables));

// The sizes are read from ps, so Init sets the bin, loudspeaker and source counts before it
// allocates. Zero loudspeakers or sources are allowed.
const tTovixAlgCoreModuleArray kAmbiArrays[] = {
    TOVIX_MODULE_ARRAY(tAmbi, ppcBformat, TOVIX_AMBISONICS_BFORMAT_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAmbi, pfLspOmni, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut)),
    TOVIX_MODULE_ARRAY(tAmbi, pfLspCos, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut)),
    TOVIX_MODULE_ARRAY(tAmbi, pfLspSin, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut)),
    TOVIX_MODULE_ARRAY(tAmbi, pfSrcCos, TovixAlgCoreAtLeastOne(ps->iNumVsources)),
    TOVIX_MODULE_ARRAY(tAmbi, pfSrcSin, TovixAlgCoreAtLeastOne(ps->iNumVsources)),
};
const tTovixAlgCoreModuleType kAmbiType =
    TOVIX_MODULE_TYPE(tAmbi, "Ambisonics", "Ambisonics module", TOVIX_MODULE_PROFILER_UNDER_PARENT, kAmbiArrays,
                      TOVIX_MODULE_COUNT(kAmbiArrays), nullptr, 0);

// The decoder's gains of every loudspeaker from the device parameters.
void takeLoudspeakerAzimuths(tAmbi* ps)
{
    // The positions are read here and kept only as gains, so a later change of the device
    // parameters does not reach a module that already exists.
    const tTovixAlgCoreDeviceparameters* psDev = TovixAlgCoreGetDeviceparameters();
    const int iKnown = (psDev != nullptr && psDev->psAuxLsp != nullptr) ? psDev->iNumAuxLsp : 0;
    if (ps->iNumAuxLspOut > iKnown)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Ambisonics: %d loudspeakers, but the device parameters hold %d auxiliary loudspeaker "
                             "positions; the others stay silent.",
                             int(ps->iNumAuxLspOut), iKnown);
    for (int j = 0; j < ps->iNumAuxLspOut; ++j)
    {
        if (j < iKnown)
        {
            // Only the direction in the x-y plane counts; distance and height have no influence. A
            // loudspeaker at (0, 1) gets cosine 0 and sine 1, one at (1, 1) gets 0.707 for both,
            // and one at the origin counts as lying on the positive x axis.
            const double dPsi = std::atan2(double(psDev->psAuxLsp[j].fY), double(psDev->psAuxLsp[j].fX));
            ps->pfLspOmni[j] = 1.0f;
            ps->pfLspCos[j] = static_cast<T_FLOAT>(std::cos(dPsi));
            ps->pfLspSin[j] = static_cast<T_FLOAT>(std::sin(dPsi));
        }
        else
        {
            // The omnidirectional gain must be 0 as well, otherwise a loudspeaker without a
            // position would still play the sum of all sources.
            ps->pfLspOmni[j] = 0.0f;
            ps->pfLspCos[j] = 0.0f;
            ps->pfLspSin[j] = 0.0f;
        }
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSpatialGetType()
{
    return &kSpatialType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimAmbisonicsGetType()
{
    return &kAmbiType;
}

tTovixAlgCoreAmbsimAmbisonics* TovixAlgCoreAmbsimAmbisonicsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                T_INT iFftSize, T_INT iNumBins, T_INT iNumAuxLspOut,
                                                                T_INT iNumVsources)
{
    TovixAlgCoreMessage("Initialization of the Ambisonics module", TOVIX_MESSAGE_DEBUG);
    tAmbi* ps = nullptr;
    // Bad sizes leave ps null, so they end in the same error message as a failed creation.
    if (iNumBins > 0 && iNumAuxLspOut >= 0 && iNumVsources >= 0)
        ps = TovixAlgCoreModuleCreate<tAmbi>(&kAmbiType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the Ambisonics module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iFftSize = iFftSize;
    ps->iNumBins = iNumBins;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    ps->iNumVsources = iNumVsources;
    // From here on ps exists and has to be released on failure.
    if (TovixAlgCoreModuleAllocArrays(&kAmbiType, ps) != 0)
    {
        TovixAlgCoreAmbsimAmbisonicsFree(ps);
        return nullptr;
    }
    takeLoudspeakerAzimuths(ps);
    return ps;
}

void TovixAlgCoreAmbsimAmbisonicsProcess(tTovixAlgCoreAmbsimAmbisonics* ps, tTovixAlgCoreComplex** ppcSrc,
                                         const tTovixAlgCorePosition3D* psPos, tTovixAlgCoreComplex** ppcLsp)
{
    const int B = ps->iNumBins;
    // The rows are omnidirectional, cosine and sine part. They are summed over the sources, hence
    // the clearing at the start of each call; without it every frame would add to the previous
    // one.
    tTovixAlgCoreComplex* __restrict pcW = ps->ppcBformat[0];
    tTovixAlgCoreComplex* __restrict pcC = ps->ppcBformat[1];
    tTovixAlgCoreComplex* __restrict pcS = ps->ppcBformat[2];
    // Only rows 0 .. 2 are ever written; the others stay zero from init.
    TovixPalSet2DComplexToZero(ps->ppcBformat, 3, B);
    for (int i = 0; i < ps->iNumVsources; ++i)
    {
        // One direction holds for all bins of the call. A moving source therefore changes its
        // gains in steps from call to call, with no interpolation between them.
        const double dPhi = std::atan2(double(psPos[i].fY), double(psPos[i].fX));
        const T_FLOAT fCos = static_cast<T_FLOAT>(std::cos(dPhi));
        const T_FLOAT fSin = static_cast<T_FLOAT>(std::sin(dPhi));
        const tTovixAlgCoreComplex* __restrict pcX = ppcSrc[i];
        for (int k = 0; k < B; ++k)
        {
            pcW[k].re += kOmniGain * pcX[k].re;
            pcW[k].im += kOmniGain * pcX[k].im;
            pcC[k].re += fCos * pcX[k].re;
            pcC[k].im += fCos * pcX[k].im;
            pcS[k].re += fSin * pcX[k].re;
            pcS[k].im += fSin * pcX[k].im;
        }
    }
    // Decoding starts only after the last source has been encoded, since each loudspeaker needs
    // the complete sums.
    for (int j = 0; j < ps->iNumAuxLspOut; ++j)
    {
        const T_FLOAT fOmni = ps->pfLspOmni[j];
        const T_FLOAT fCos = ps->pfLspCos[j];
        const T_FLOAT fSin = ps->pfLspSin[j];
        tTovixAlgCoreComplex* __restrict pcY = ppcLsp[j];
        for (int k = 0; k < B; ++k)
        {
            // Adds to ppcLsp instead of overwriting it, so the caller has to supply cleared or
            // deliberately prefilled rows; the spatial Process clears them. The sum is not divided
            // by the number of loudspeakers.
            pcY[k].re += fOmni * pcW[k].re + fCos * pcC[k].re + fSin * pcS[k].re;
            pcY[k].im += fOmni * pcW[k].im + fCos * pcC[k].im + fSin * pcS[k].im;
        }
    }
}

int TovixAlgCoreAmbsimAmbisonicsFree(tTovixAlgCoreAmbsimAmbisonics* ps)
{
    return TovixAlgCoreModuleDestroy(&kAmbiType, ps);
}

tTovixAlgCoreAmbsimSpatial* TovixAlgCoreAmbsimSpatialInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumVsources,
                                                          T_INT iNumAuxLspOut)
{
    TovixAlgCoreMessage("Init: Algcore.Ambsim.Rendering.Spatial", TOVIX_MESSAGE_DEBUG);
    if (iFftSize < 2 || iNumVsources < 0 || iNumAuxLspOut < 0)
        return nullptr;
    tSpatial* ps =
        TovixAlgCoreModuleCreate<tSpatial>(&kSpatialType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Of these four flags, Process looks only at bAmbisonicsEnabled.
    ps->bPanningEnabled = 0;
    ps->bWfsEnabled = 0;
    ps->bBassEnabled = 0;
    ps->bAmbisonicsEnabled = 1;
    ps->iFftSize = iFftSize;
    // Bins from 0 up to and including half the FFT size: 1024 gives 513.
    ps->iNumBins = iFftSize / 2 + 1;
    ps->iNumVsources = iNumVsources;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    // The child is created under this module's memory management and profiler, so it must be
    // released before them.
    ps->psAmbisonics = TovixAlgCoreAmbsimAmbisonicsInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                        iFftSize, ps->iNumBins, iNumAuxLspOut, iNumVsources);
    if (ps->psAmbisonics == nullptr)
    {
        TovixAlgCoreMessage("Ambisonics init failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreAmbsimSpatialFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreAmbsimSpatialProcess(tTovixAlgCoreAmbsimSpatial* ps, tTovixAlgCoreComplex** ppcSrc,
                                      const tTovixAlgCorePosition3D* psPos, tTovixAlgCoreComplex** ppcLsp)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    // Clearing comes before the switch is tested, so a disabled Ambisonics module gives silence
    // and not the previous frame. ppcSrc must not overlap ppcLsp, as its content would be lost
    // here.
    TovixPalSet2DComplexToZero(ppcLsp, ps->iNumAuxLspOut, ps->iNumBins);
    if (ps->bAmbisonicsEnabled && ps->psAmbisonics != nullptr && TovixAlgCoreFieldLoad(&ps->psAmbisonics->bActive) == 1)
        TovixAlgCoreAmbsimAmbisonicsProcess(ps->psAmbisonics, ppcSrc, psPos, ppcLsp);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimSpatialFree(tTovixAlgCoreAmbsimSpatial* ps)
{
    // ps is dereferenced for the child below, so null has to be caught first; it counts as
    // success.
    if (ps == nullptr)
        return 0;
    // The child goes first because it was created under ps->psMemManagement. Its error does not
    // stop the release of the parent; the child's error is returned in preference to the parent's.
    const int iError = TovixAlgCoreAmbsimAmbisonicsFree(ps->psAmbisonics);
    ps->psAmbisonics = nullptr;
    const int iOwn = TovixAlgCoreModuleDestroy(&kSpatialType, ps);
    return iError != 0 ? iError : iOwn;
}
