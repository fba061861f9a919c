/*
 * Shifts speech to and from a 25 kHz carrier by multiplying samples with a cosine, one microphone
 * and one hydrophone channel per frame. The outer module owns a single modulation stage and calls
 * it twice in each frame, first to transmit and then to receive, choosing the direction through
 * bTransmit before each call. The stage keeps a separate carrier phase per direction but shares
 * its input and output buffers, so each result is copied out before the next call. Init builds the
 * stage under the outer module, and Free releases it first.
 */
#include "core/uwsigpro/communication/uwc_mad_comm.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreUwcMadComm tMad;
typedef tTovixAlgCoreUwcMadCommAnaMod tMadMod;

const char kMadFileName[] = "sonar_processing_mad_telephony.ini";
const double kMadTwoPi = 6.283185307179586476925286766559;
const T_FLOAT kMadCarrierHz = 25000.0f;
// Speech band each side of the carrier; below twice carrier + band the
// sidebands alias.
const T_FLOAT kMadSpeechBandHz = 4000.0f;

const tTovixAlgCoreParam kMadParams[] = {
    TOVIX_PARAM(tMad, bMadCommActive, "bMadCommActive").byDefault(1),
};
const tTovixAlgCoreParamTable kMadTable = TOVIX_PARAM_TABLE("MAD telephony", kMadParams);
const tTovixAlgCoreParamTable* const kMadTables[] = {&kMadTable};
// The lengths are expressions on ps: iFrameshift has to be stored before these arrays are
// allocated, here and in the modulation stage's table below.
const tTovixAlgCoreModuleArray kMadArrays[] = {
    TOVIX_MODULE_ARRAY(tMad, ppfEnergyRedTX, 1, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMad, ppfEnergyRedRX, 1, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMad, ppfModOutTX, 1, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMad, ppfModOutRX, 1, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kMadType =
    TOVIX_MODULE_TYPE(tMad, "MadComm", "Mixed Analog Digital Communication", TOVIX_MODULE_PROFILER_ALWAYS,
                      kMadArrays, TOVIX_MODULE_COUNT(kMadArrays), kMadTables, TOVIX_MODULE_COUNT(kMadTables));

const tTovixAlgCoreModuleArray kMadModArrays[] = {
    TOVIX_MODULE_ARRAY(tMadMod, pfMicInput, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMadMod, pfHydInput, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMadMod, pfModOut, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMadMod, pfCosModSig, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMadMod, pfCosDemodSig, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMadMod, pfCosModSigPhi, 1),
    TOVIX_MODULE_ARRAY(tMadMod, pfCosDemodSigPhi, 1),
    TOVIX_MODULE_ARRAY(tMadMod, pfModulatedPart1, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kMadModType =
    TOVIX_MODULE_TYPE(tMadMod, "MadCommAnaMod", "MAD Analog Modulation", TOVIX_MODULE_PROFILER_ALWAYS, kMadModArrays,
                      TOVIX_MODULE_COUNT(kMadModArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUwcMadCommTable()
{
    return &kMadTable;
}

tMadMod* TovixAlgCoreUwcMadCommAnaModInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate)
{
    // Written as a negation so that a sample rate that is not a number is refused as well; the
    // rate later divides the phase step.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tMadMod* ps = TovixAlgCoreModuleCreate<tMadMod>(&kMadModType, psMemParent, psProfilerParent, iFrameshift,
                                                    fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->fCarrierFrequency = kMadCarrierHz;
    ps->bTransmit = 1;
    if (TovixAlgCoreModuleAllocArrays(&kMadModType, ps) != 0)
    {
        TovixAlgCoreUwcMadCommAnaModFree(ps);
        return nullptr;
    }
    return ps;
}

// Multiplying by the carrier moves a tone to the sum and the difference frequency at half
// amplitude: a 1 kHz microphone tone comes out at 24 and 26 kHz, and a received 26 kHz tone has a
// part at 1 kHz again.
void TovixAlgCoreUwcMadCommAnaModProcess(tMadMod* ps, const T_FLOAT* pfMic, const T_FLOAT* pfHyd, T_FLOAT* pfOut)
{
    const int N = ps->iFrameshift;
    TovixPalCopy1DFloat(pfMic, ps->pfMicInput, N);
    TovixPalCopy1DFloat(pfHyd, ps->pfHydInput, N);
    // When inactive, the block is skipped: the phases stand still and pfModOut keeps the result of
    // the last active call, which is copied out below.
    if (TovixAlgCoreFieldLoad(&ps->bActive))
    {
        // Signal, carrier row and phase must be chosen by the same flag, otherwise one direction
        // would advance the other's phase.
        const T_FLOAT* x = ps->bTransmit ? ps->pfMicInput : ps->pfHydInput;
        T_FLOAT* c = ps->bTransmit ? ps->pfCosModSig : ps->pfCosDemodSig;
        T_FLOAT* pfPhi = ps->bTransmit ? ps->pfCosModSigPhi : ps->pfCosDemodSigPhi;
        // The phase in double over the frame: a float index times the step
        // drifts visibly over long frames.
        const double dStep = (double)ps->fCarrierFrequency * kMadTwoPi / (double)ps->fSampleRate;
        const double dPhi = (double)pfPhi[0];
        for (int i = 0; i < N; i++)
            c[i] = (T_FLOAT)std::cos(dStep * i + dPhi);
        // Stores the phase of the sample after this frame, so the next frame continues without a
        // jump. At 96000 Hz and 512 samples the carrier makes 133.33 turns, which leaves a third
        // of a turn, about 2.094. Without the reduction the stored float would grow and lose
        // precision.
        pfPhi[0] = (T_FLOAT)std::fmod(dPhi + dStep * N, kMadTwoPi);
        for (int i = 0; i < N; i++)
            ps->pfModulatedPart1[i] = x[i] * c[i];
        TovixPalCopy1DFloat(ps->pfModulatedPart1, ps->pfModOut, N);
    }
    TovixPalCopy1DFloat(ps->pfModOut, pfOut, N);
}

int TovixAlgCoreUwcMadCommAnaModReset(tMadMod* ps)
{
    const int N = ps->iFrameshift;
    // Both carriers restart at cos(0) = 1. bTransmit is left as it is, since the outer Process
    // sets it before each call.
    ps->pfCosModSigPhi[0] = 0.0f;
    ps->pfCosDemodSigPhi[0] = 0.0f;
    T_FLOAT* const apf[] = {ps->pfMicInput, ps->pfHydInput, ps->pfModOut, ps->pfCosModSig, ps->pfCosDemodSig,
                            ps->pfModulatedPart1};
    for (T_FLOAT* pf : apf)
        TovixPalSet1DFloatToZero(pf, N);
    return 0;
}

int TovixAlgCoreUwcMadCommAnaModFree(tMadMod* ps)
{
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kMadModType, ps);
}

tMad* TovixAlgCoreUwcMadCommInit(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                 T_INT iFrameshift, T_FLOAT fSampleRate)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tMad* ps = TovixAlgCoreModuleCreate<tMad>(&kMadType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iNumTxChannels = ps->iNumRxChannels = ps->iNumLspChannels = 1;
    ps->bAnaModEnabled = 1;
    // The defaults go in before the file is read, so bMadCommActive has its value even when the
    // file cannot be loaded.
    TovixAlgCoreParamTableSetDefaults(&kMadTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kMadFileName);
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(&kMadTable, ps, "", psList, iFrameshift, fSampleRate);
        TovixAlgCoreConfigFree(psList);
    }
    // The limit is 2 x (25000 + 4000) = 58000 Hz: 48000 Hz gives the warning, 96000 Hz does not.
    // Init goes on in both cases.
    if (fSampleRate < 2.0f * (kMadCarrierHz + kMadSpeechBandHz))
        TovixAlgCoreMessage("MAD telephony: the 25 kHz carrier and its speech sidebands lie above half the sample "
                            "rate and alias; a sample rate of at least 58 kHz avoids it.",
                            TOVIX_MESSAGE_WARNING);
    // The stage is created under this module's own memory management and profiler, not under the
    // caller's parent.
    ps->psAnaMod = TovixAlgCoreUwcMadCommAnaModInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate);
    if (ps->psAnaMod == nullptr)
    {
        // Free copes with a half-built module, because releasing a null psAnaMod returns 0.
        TovixAlgCoreUwcMadCommFree(ps);
        return nullptr;
    }
    TovixAlgCoreMessage("AnaMod MAD-Comm initialization successful.", TOVIX_MESSAGE_DEBUG);
    if (TovixAlgCoreModuleAllocArrays(&kMadType, ps) != 0)
    {
        TovixAlgCoreUwcMadCommFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreUwcMadCommProcess(tMad* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfMicIn, T_FLOAT** ppfProjOut,
                                   T_FLOAT** ppfLspOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    // The loudspeaker is cleared before the inputs are read, so ppfLspOut must not share memory
    // with ppfMicIn or ppfHydIn. The projector row is also written before the hydrophone is read
    // for the receive pass, so these two must be separate as well.
    TovixPalSet2DFloatToZero(ppfLspOut, ps->iNumLspChannels, N);
    ps->psAnaMod->bTransmit = 1;
    TovixAlgCoreUwcMadCommAnaModProcess(ps->psAnaMod, ppfMicIn[0], ppfHydIn[0], ps->ppfModOutTX[0]);
    TovixPalCopy1DFloat(ps->ppfModOutTX[0], ppfProjOut[0], N);
    // The second call overwrites pfModOut; the transmit frame survives because it was already
    // written to ppfModOutTX.
    ps->psAnaMod->bTransmit = 0;
    TovixAlgCoreUwcMadCommAnaModProcess(ps->psAnaMod, ppfMicIn[0], ppfHydIn[0], ps->ppfModOutRX[0]);
    TovixPalCopy1DFloat(ps->ppfModOutRX[0], ppfLspOut[0], N);
}

int TovixAlgCoreUwcMadCommReset(tMad* ps)
{
    // Only the modulation stage carries state from frame to frame; the rows of this module are
    // rewritten by the next Process. psAnaMod must exist, which a successful Init ensures.
    return TovixAlgCoreUwcMadCommAnaModReset(ps->psAnaMod);
}

int TovixAlgCoreUwcMadCommFree(tMad* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // A failure here ends the release early with that error and leaves the outer module and its
    // pointer in place.
    if ((iResult = TovixAlgCoreUwcMadCommAnaModFree(ps->psAnaMod)) != 0)
        return iResult;
    ps->psAnaMod = nullptr;
    return TovixAlgCoreModuleDestroy(&kMadType, ps);
}
