#include "core/speechenh/icc/sigenh/snrcomb.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/keys.h"

using namespace tovix_sigenh;

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb tSnr;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSnr, ppfFeatures, ps->iMicPerTalker, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tSnr, pfFeatureWeights, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tSnr, pbSpeechActivity, ps->iMicPerTalker),
    TOVIX_MODULE_ARRAY(tSnr, pfQualityScore, ps->iMicPerTalker),
    TOVIX_MODULE_ARRAY(tSnr, ppfMicSmoothedMel, ps->iMicPerTalker, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tSnr, ppfFeedbackestMel, ps->iMicPerTalker, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tSnr, ppfNoiseestMel, ps->iMicPerTalker, ps->iNumMelBands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSnr, "Miccomb snrcomb", "Miccomb SNR-based combination", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

void freeWeights(tSnr* ps, tTovixSigenhValueSet* psWeights)
{
    TovixSigenhValueSetFree(ps->psMemManagement, psWeights);
}

tSnr* fail(tSnr* ps)
{
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombGetType()
{
    return &kType;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombCommitFeatureWeights(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps)
{
    return TovixSigenhValueSetCommit(&ps->sWeightsSwap, ps->psMemManagement, ps->pfFeatureWeights, ps->iNumMelBands,
                                     "psFeatureWeightSet",
                                     "Miccomb SNR-based combination: could not allocate the mel-band weights; the "
                                     "previous ones stay.");
}

tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iMicPerTalker, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC Snr combination module...", TOVIX_MESSAGE_DEBUG);
    if (iNumSubbands < 1 || iMicPerTalker < 1 || iFftOrder < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tSnr* ps = TovixAlgCoreModuleCreate<tSnr>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iMicPerTalker = iMicPerTalker;
    ps->iRow = iRow;
    ps->iPos = iPos;
    ps->iMethod = 1;
    ps->iActiveMicPerTalker = 0;
    ps->fActMinSnr = 3.0f;
    ps->fActThresholdSnr = 50.0f;
    ps->fQualityMinSnr = 0.01f;
    ps->fQualityMaxSnr = 20.0f;
    ps->fScoreSmoothing = 2.0f;
    ps->fInstatPenalty = 3.0f;
    ps->fHysteresisSnr = 3.0f;
    ps->iNumMelBands = 10;
    ps->bBinReplacement = 1;
    ps->fComfortNoiseScore = 0.0f;
    ps->iComfortNoiseStartFrames = static_cast<T_INT>(fSampleRate * 0.5f / static_cast<T_FLOAT>(iFrameshift));

    readBool(psConfig, Key("ActiveCombpfRow%dPos%dMiccombSnrcomb", iRow, iPos), &ps->bActive);
    T_INT iBands = ps->iNumMelBands;
    readInt(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombNumMelBands", iRow, iPos), &iBands);
    readInt(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombMethod", iRow, iPos), &ps->iMethod);
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dMiccombSnrcombBinReplacement", iRow, iPos), &ps->bBinReplacement);
    readInt(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombStandardMicrophone", iRow, iPos), &ps->iActiveMicPerTalker);
    readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombActMinSNR", iRow, iPos), &ps->fActMinSnr);
    readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombActThresholdSNR", iRow, iPos), &ps->fActThresholdSnr);
    readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombQualityMinSNR", iRow, iPos), &ps->fQualityMinSnr);
    readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombQualityMaxSNR", iRow, iPos), &ps->fQualityMaxSnr);
    readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombScoreSmoothing", iRow, iPos), &ps->fScoreSmoothing);
    readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombInstatPenalty", iRow, iPos), &ps->fInstatPenalty);
    readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombHysteresisSNR", iRow, iPos), &ps->fHysteresisSnr);

    // The band count sizes [M][L] tables and the mel filterbank: at least one
    // band, and no more than every band can hold a bin.
    const int iMaxBands = iNumSubbands / 2 > 1 ? iNumSubbands / 2 : 1;
    if (iBands < 1 || iBands > iMaxBands)
    {
        const int iReplacement = 10 < iMaxBands ? 10 : iMaxBands;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Miccomb Snrcomb Num Mel Bands %d for Row %d and Pos %d is not available. Set to "
                             "%d. ",
                             int(iBands), int(iRow), int(iPos), iReplacement);
        iBands = iReplacement;
    }
    ps->iNumMelBands = iBands;
    const T_FLOAT L = static_cast<T_FLOAT>(iBands);
    ps->fActMinSnr = std::pow(10.0f, ps->fActMinSnr / 20.0f);
    ps->fHysteresisFactor = std::pow(10.0f, -ps->fHysteresisSnr / 10.0f);
    ps->fActThresholdBands = L * ps->fActThresholdSnr / 100.0f;
    ps->fScoreSmoothing = static_cast<T_FLOAT>(iFrameshift) * ps->fScoreSmoothing / fSampleRate;
    ps->fInstatPenalty = static_cast<T_FLOAT>(iFrameshift) * ps->fInstatPenalty / fSampleRate;
    ps->fInvNumMelBands = 1.0f / L;

    if (ps->iActiveMicPerTalker < 0 || iMicPerTalker <= ps->iActiveMicPerTalker)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ICC SNR-based signal combination: microphone %d not available for talker %d. Reset "
                             "standard microphone to 0",
                             int(ps->iActiveMicPerTalker), int(iMicPerTalker));
        ps->iActiveMicPerTalker = 0;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    for (int b = 0; b < iBands; ++b)
    {
        ps->pfFeatureWeights[b] = 1.0f;
        readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombWeightMelband%d", iRow, iPos, b),
                  &ps->pfFeatureWeights[b]);
    }
    ps->psMelfb = TovixAlgCoreCommonMelFilterbankInit(
        ps->psMemManagement, iNumSubbands, iBands,
        static_cast<T_FLOAT>(iNumSubbands) / static_cast<T_FLOAT>(iFftOrder) * fSampleRate);
    if (ps->psMelfb == nullptr)
        return fail(ps);
    ps->psNoisered = TovixAlgCoreCommonNoiseredFeedbackSuppInit(ps->psMemManagement, iBands, iMicPerTalker);
    if (ps->psNoisered == nullptr)
        return fail(ps);
    if (psConfig != nullptr)
    {
        tTovixAlgCoreCommonNoiseredFeedbackSupp* psN = ps->psNoisered;
        readBool(psConfig, Key("ActiveCombpfRow%dPos%dMiccombSnrcombNoiseFeedbackSupp", iRow, iPos), &psN->bActive);
        readBool(psConfig, Key("ActiveCombpfRow%dPos%dMiccombSnrcombNoiseSupp", iRow, iPos), &psN->bTerm1);
        readBool(psConfig, Key("ActiveCombpfRow%dPos%dMiccombSnrcombFeedbSupp", iRow, iPos), &psN->bTerm2);
        psN->fOverest1dB = 0.0f;
        readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombOverestNoiseindB", iRow, iPos), &psN->fOverest1dB);
        psN->fOverest1 = std::pow(10.0f, psN->fOverest1dB / 10.0f);
        psN->fOverest2dB = 0.0f;
        readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombOverestFeedbindB", iRow, iPos), &psN->fOverest2dB);
        psN->fOverest2 = std::pow(10.0f, psN->fOverest2dB / 10.0f);
        psN->fMaxAttenuationdB = 12.0f;
        readFloat(psConfig, Key("CombpfRow%dPos%dMiccombSnrcombSpectralFloorindB", iRow, iPos),
                  &psN->fMaxAttenuationdB);
        psN->fSpectralFloor = std::pow(10.0f, -psN->fMaxAttenuationdB / 20.0f);
        TovixPalSet1DFloatToValue(psN->pfSpectralFloor, iBands, psN->fSpectralFloor);
    }
    if (TovixSigenhValueSetInstall(&ps->sWeightsSwap, ps->psMemManagement, ps->pfFeatureWeights, iBands,
                                   "psFeatureWeightSet") != 0)
        return fail(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity*,
    T_BOOL bVoiceActive, tTovixAlgCoreComplex** ppcMic, tTovixAlgCoreComplex* pcOut, T_FLOAT** ppfSmoothedMag,
    T_FLOAT** ppfNoiseEstMag, T_BOOL** ppbShort, const T_BOOL* pbLong, T_FLOAT** ppfResFeedback,
    T_FLOAT** ppfResEcho, T_FLOAT** ppfInstatNoiseSpec, T_FLOAT* pfInstatOut, T_FLOAT* pfFeedbackOut,
    T_FLOAT* pfEchoOut, T_BOOL* pbComfort)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iMicPerTalker, L = ps->iNumMelBands, K = ps->iNumSubbands;
    const T_FLOAT* pfWeights = TovixSigenhValueSetTake(&ps->sWeightsSwap);
    for (int m = 0; m < M; ++m)
    {
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, ppfSmoothedMag[m], ps->ppfMicSmoothedMel[m]);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, ppfNoiseEstMag[m], ps->ppfNoiseestMel[m]);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, ppfResFeedback[m], ps->ppfFeedbackestMel[m]);
    }
    if (TovixAlgCoreFieldLoad(&ps->psNoisered->bActive))
        TovixAlgCoreCommonNoiseredFeedbackSuppProcess(ps->psNoisered, ps->ppfMicSmoothedMel, ps->ppfMicSmoothedMel,
                                                      ps->ppfNoiseestMel, ps->ppfFeedbackestMel);

    // Parameters the tab may write, read once.
    const T_FLOAT fActMinSnr = TovixAlgCoreFieldLoad(&ps->fActMinSnr);
    const T_FLOAT fActBands = TovixAlgCoreFieldLoad(&ps->fActThresholdBands);
    const T_FLOAT fMin = TovixAlgCoreFieldLoad(&ps->fQualityMinSnr);
    const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fQualityMaxSnr);
    const T_FLOAT fStep = TovixAlgCoreFieldLoad(&ps->fScoreSmoothing);
    const T_FLOAT fPenalty = TovixAlgCoreFieldLoad(&ps->fInstatPenalty);
    const T_FLOAT fHyst = TovixAlgCoreFieldLoad(&ps->fHysteresisFactor);
    bool bAny = false;
    for (int m = 0; m < M; ++m)
    {
        int c = 0;
        for (int b = 0; b < L; ++b)
            if (ps->ppfMicSmoothedMel[m][b] > fActMinSnr * ps->ppfNoiseestMel[m][b])
                ++c;
        ps->pbSpeechActivity[m] = bVoiceActive && static_cast<T_FLOAT>(c) > fActBands && !pbLong[m];
        bAny = bAny || ps->pbSpeechActivity[m];
    }
    for (int m = 0; m < M; ++m)
    {
        T_FLOAT& fScore = ps->pfQualityScore[m];
        if (bAny)
        {
            T_FLOAT q = 0.0f;
            for (int b = 0; b < L; ++b)
            {
                T_FLOAT f = 20.0f * std::log10(ps->ppfMicSmoothedMel[m][b] / (ps->ppfNoiseestMel[m][b] + 1e-15f));
                f = f < fMin ? fMin : (f > fMax ? fMax : f);
                ps->ppfFeatures[m][b] = f;
                q += f * pfWeights[b];
            }
            q *= ps->fInvNumMelBands;
            fScore += q > fScore ? fStep : -fStep;
        }
        if (pbLong[m])
            fScore -= fPenalty;
        fScore = fScore < fMin ? fMin : (fScore > fMax ? fMax : fScore);
    }
    int iActive = TovixAlgCoreFieldLoad(&ps->iActiveMicPerTalker);
    if (iActive < 0 || iActive >= M)
        iActive = 0;
    if (TovixAlgCoreFieldLoad(&ps->iMethod) == 1)
    {
        int iBest = 0;
        for (int m = 1; m < M; ++m)
            if (ps->pfQualityScore[m] > ps->pfQualityScore[iBest])
                iBest = m;
        if (ps->pfQualityScore[iActive] < ps->pfQualityScore[iBest] * fHyst)
        {
            iActive = iBest;
            TovixAlgCoreFieldStore(&ps->iActiveMicPerTalker, iActive);
        }
    }
    const bool bReplace = TovixAlgCoreFieldLoad(&ps->bBinReplacement) != 0;
    const bool bAfterStart = TovixAlgCoreGetFrameCounter() > ps->iComfortNoiseStartFrames;
    const T_FLOAT fComfortScore = TovixAlgCoreFieldLoad(&ps->fComfortNoiseScore);
    for (int k = 0; k < K; ++k)
    {
        int s = iActive;
        if (bReplace && ppbShort[s][k])
        {
            T_FLOAT fBestScore = -1000.0f;
            for (int j = 0; j < M; ++j)
                if (!ppbShort[j][k] && ps->pfQualityScore[j] > fBestScore)
                {
                    fBestScore = ps->pfQualityScore[j];
                    s = j;
                }
        }
        pcOut[k] = ppcMic[s][k];
        pfInstatOut[k] = ppfInstatNoiseSpec[s][k];
        pfEchoOut[k] = ppfResEcho[s][k];
        pfFeedbackOut[k] = ppfResFeedback[s][k];
        pbComfort[k] = bAfterStart && (ppbShort[s][k] || ps->pfQualityScore[s] < fComfortScore);
    }
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps)
{
    TovixAlgCoreNoOp(ps->psMelfb);
    const int iResult = TovixAlgCoreCommonNoiseredFeedbackSuppReset(ps->psNoisered);
    if (iResult != 0)
        return iResult;
    const int M = ps->iMicPerTalker, L = ps->iNumMelBands;
    TovixPalSet2DFloatToZero(ps->ppfFeatures, M, L);
    TovixPalSet1DBoolToValue(ps->pbSpeechActivity, M, 0);
    TovixPalSet1DFloatToZero(ps->pfQualityScore, M);
    TovixPalSet2DFloatToZero(ps->ppfMicSmoothedMel, M, L);
    TovixPalSet2DFloatToZero(ps->ppfFeedbackestMel, M, L);
    TovixPalSet2DFloatToZero(ps->ppfNoiseestMel, M, L);
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psNoisered != nullptr)
        iResult = TovixAlgCoreCommonNoiseredFeedbackSuppFree(ps->psNoisered);
    ps->psNoisered = nullptr;
    if (ps->psMelfb != nullptr)
    {
        const int r = TovixAlgCoreCommonMelFilterbankFree(ps->psMelfb);
        iResult = iResult != 0 ? iResult : r;
    }
    ps->psMelfb = nullptr;
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps, &tSnr::sWeightsSwap, freeWeights);
    return iResult != 0 ? iResult : iDeinit;
}
