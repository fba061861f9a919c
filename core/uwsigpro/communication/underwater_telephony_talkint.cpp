/*
 * Decides per channel and frame whether the near-end speaker talks, from the push-to-talk button,
 * a noise estimate or both. Init checks the sizes, creates the stage with its keys read, then
 * allocates the flag row. Process takes one reading of the modes and the button, follows one of
 * three branches to fill ppbOut and copies the result to the caller's flags. The detection branch
 * leans on a helper that counts the voice bins of one channel.
 */
#include "core/uwsigpro/communication/underwater_telephony_talkint.h"

#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_telephony_stage.h"

namespace
{

typedef tTovixAlgCoreUnderwaterTelephonyTalkInt tTelTalk;

// With these defaults push to talk alone decides, so the flags follow the button until a key or a
// later store changes the mode.
const tTovixAlgCoreParam kTelTalkParams[] = {
    TOVIX_PARAM(tTelTalk, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tTelTalk, Pushtotalkactive, "Pushtotalkactive").byDefault(1),
    TOVIX_PARAM(tTelTalk, Voiceactivitydetectionactive, "Voiceactivitydetectionactive").byDefault(0),
    TOVIX_PARAM(tTelTalk, Permanenton, "Permanenton").byDefault(0),
    TOVIX_PARAM(tTelTalk, Voiceactivitythresh, "Voiceactivitythresh").byDefault(0.75),
    TOVIX_PARAM(tTelTalk, Subbandswithvoicethresh, "Subbandswithvoicethresh").byDefault(10),
};
const tTovixAlgCoreParamTable kTelTalkTable = TOVIX_PARAM_TABLE("Telephony talk intention", kTelTalkParams);
const tTovixAlgCoreParamTable* const kTelTalkTables[] = {&kTelTalkTable};
// The length is an expression on ps, so iNumChannels must be set before the arrays are allocated.
const tTovixAlgCoreModuleArray kTelTalkArrays[] = {
    TOVIX_MODULE_ARRAY(tTelTalk, ppbOut, ps->iNumChannels),
};
const tTovixAlgCoreModuleType kTelTalkType =
    TOVIX_MODULE_TYPE(tTelTalk, "TalkInt", "Talk intention", TOVIX_MODULE_PROFILER_ALWAYS, kTelTalkArrays,
                      TOVIX_MODULE_COUNT(kTelTalkArrays), kTelTalkTables, TOVIX_MODULE_COUNT(kTelTalkTables));

// Bins of channel c that count as voice.
int telTalkVoiceBins(const tTovixAlgCoreCommonNoiseestAdvancedRobust* psEst, int c, int K, T_FLOAT fThresh)
{
    // Measures how far each bin stands above the noise. With a ratio of 1 and the threshold 0.75,
    // Det 0.2 over S 0.5 gives d = 0.4 and v = 0.84, a voice bin; Det 0.3 gives d = 0.6 and v =
    // 0.64, none. The caller must ensure that c and K lie within the estimator's rows and bins.
    const T_FLOAT* pfDet = psEst->ppfNoiseEstDetMag[c];
    const T_FLOAT* pfSmoothed = psEst->ppfSmoothedMag[c];
    const T_FLOAT fRatio = TovixAlgCoreFieldLoad(&psEst->fEstimateToInstRatio);
    int iCount = 0;
    for (int k = 0; k < K; k++)
    {
        if (!(pfSmoothed[k] > 0.0f))
            continue;  // no magnitude: no voice, and no division by zero
        const T_FLOAT d = pfDet[k] / pfSmoothed[k] * fRatio;
        const T_FLOAT d2 = d * d;
        // Capping d2 at 1 keeps v from falling below 0. A d2 that is not a number fails the
        // comparison too and so gives v = 0, like a bin no louder than the noise.
        const T_FLOAT v = 1.0f - (d2 < 1.0f ? d2 : 1.0f);
        if (v >= fThresh)  // false for a value that is not a number
            iCount++;
    }
    return iCount;
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyTalkIntTable()
{
    return &kTelTalkTable;
}

tTelTalk* TovixAlgCoreUnderwaterTelephonyTalkIntInit(tTovixAlgCoreMemManagement* psMemParent,
                                                     tTovixAlgCoreProfiler* psProfilerParent,
                                                     const tTovixAlgCoreConfig* psList, const char* pcPrefix,
                                                     T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                     T_INT iNumBins, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the Talk intention for underwater telephony module...",
                        TOVIX_MESSAGE_DEBUG);
    // The negated comparison also refuses a sample rate that is not a number, which a plain test
    // for <= 0 would let through.
    if (iFrameshift < 1 || iNumBins < 1 || iNumChannels < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tTelTalk* ps = TovixAlgCoreUnderwaterTelephonyStageCreate<tTelTalk>(
        &kTelTalkType, &kTelTalkTable, psMemParent, psProfilerParent, psList, pcPrefix, iFrameshift, fSampleRate,
        iFftSize, iNumBins, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    if (TovixAlgCoreModuleAllocArrays(&kTelTalkType, ps) != 0)
    {
        TovixAlgCoreUnderwaterTelephonyTalkIntFree(ps);
        return nullptr;
    }
    return ps;
}

// Both outputs are rewritten for all channels in every call, whichever mode applies. bActive is
// not tested here, so an owner that wants the stage off has to leave the call out.
void TovixAlgCoreUnderwaterTelephonyTalkIntProcess(tTelTalk* ps,
                                                   const tTovixAlgCoreCommonNoiseestAdvancedRobust* psNoiseEst,
                                                   T_BOOL* pbTalkFlags)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    // Each setting is loaded once into a local: a change made during the frame cannot give the
    // channels of one frame different modes.
    const T_BOOL bPermanent = TovixAlgCoreFieldLoad(&ps->Permanenton);
    const T_BOOL bPtt = TovixAlgCoreFieldLoad(&ps->Pushtotalkactive);
    const T_BOOL bVad = TovixAlgCoreFieldLoad(&ps->Voiceactivitydetectionactive);
    const T_BOOL bPressed = TovixAlgCoreFieldLoad(&ps->bPushToTalkPressed);
    if (bPermanent)
    {
        for (int c = 0; c < C; c++)
            TovixAlgCoreFieldStore(&ps->ppbOut[c], T_BOOL(1));
    }
    else if (bVad && (!bPtt || bPressed))
    {
        const T_FLOAT fThresh = TovixAlgCoreFieldLoad(&ps->Voiceactivitythresh);
        const T_INT iNeeded = TovixAlgCoreFieldLoad(&ps->Subbandswithvoicethresh);
        // An estimator with fewer subbands than this stage has bins would be read past its rows,
        // so it is treated like a missing one.
        const bool bEstimate = psNoiseEst != nullptr && psNoiseEst->iNumSubbands >= ps->iNumBins;
        for (int c = 0; c < C; c++)
        {
            // The flag starts at 0, so a channel the estimator does not cover counts as silent.
            TovixAlgCoreFieldStore(&ps->ppbOut[c], T_BOOL(0));
            if (!bEstimate || c >= psNoiseEst->iNumChannels)
                continue;
            // The field is overwritten per channel and ends the frame with the count of the last
            // channel evaluated.
            ps->iNumVoiceSubbands = telTalkVoiceBins(psNoiseEst, c, ps->iNumBins, fThresh);
            if (ps->iNumVoiceSubbands >= iNeeded)
                TovixAlgCoreFieldStore(&ps->ppbOut[c], T_BOOL(1));
        }
    }
    else
    {
        // Push to talk alone gives the button; the button released, or no
        // mode at all, gives nobody talking.
        const T_BOOL bFlag = (bPtt && !bVad) ? (bPressed ? 1 : 0) : 0;
        for (int c = 0; c < C; c++)
            TovixAlgCoreFieldStore(&ps->ppbOut[c], T_BOOL(bFlag));
    }
    // The flags as single bytes: the tab's lamps read them while frames run.
    for (int c = 0; c < C; c++)
        TovixAlgCoreFieldStore(&pbTalkFlags[c], ps->ppbOut[c]);
}

int TovixAlgCoreUnderwaterTelephonyTalkIntReset(tTelTalk* ps)
{
    // Until the next frame every channel reads as talking; Process then decides afresh, with the
    // button released.
    for (int c = 0; c < ps->iNumChannels; c++)
        TovixAlgCoreFieldStore(&ps->ppbOut[c], T_BOOL(1));
    TovixAlgCoreFieldStore(&ps->bPushToTalkPressed, 0);
    return 0;
}

int TovixAlgCoreUnderwaterTelephonyTalkIntFree(tTelTalk* ps)
{
    // Null is accepted and gives 0; any other result is that of the module's destruction.
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kTelTalkType, ps);
}
