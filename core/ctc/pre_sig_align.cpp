#include "core/ctc/pre_sig_align.h"

#include <cmath>
#include <cstdio>

#include "core/ctc/subband_stage.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign tAlign;

const tTovixAlgCoreParam kPreSigAlignSettings[] = {
    TOVIX_PARAM(tAlign, bActive, "bSigAlignActive").byDefault(1),
};
const tTovixAlgCoreParamTable kPreSigAlignSettingsTable =
    TOVIX_PARAM_TABLE("Signal alignment settings", kPreSigAlignSettings);
const tTovixAlgCoreParamTable* const kPreSigAlignTables[] = {&kPreSigAlignSettingsTable};

#define TOVIX_ALIGN_C TovixAlgCoreAtLeastOne(ps->iNumChannelsIn)
const tTovixAlgCoreModuleArray kPreSigAlignArrays[] = {
    TOVIX_MODULE_ARRAY(tAlign, ppcSignalMemory, TOVIX_ALIGN_C, ps->iMemoryLength + ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAlign, piDelayInSamples, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, piDelayInFrames, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, pfDelayLeft, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, pcExpontentialDelayTerm, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAlign, pfDelayUserDefined, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, pfDelayTarget, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, pfDelayActual, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, piDelayActual, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, ppcPhaseTerms, TOVIX_ALIGN_C, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAlign, pfPhaseTermsFraction, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, piPhaseTermsSign, TOVIX_ALIGN_C),
    TOVIX_MODULE_ARRAY(tAlign, pfManualGiven, TOVIX_ALIGN_C),
};
#undef TOVIX_ALIGN_C
const tTovixAlgCoreModuleType kPreSigAlignType = TOVIX_MODULE_TYPE(
    tAlign, "SigAlign", "SigAlign", TOVIX_MODULE_PROFILER_UNDER_PARENT, kPreSigAlignArrays,
    TOVIX_MODULE_COUNT(kPreSigAlignArrays), kPreSigAlignTables, TOVIX_MODULE_COUNT(kPreSigAlignTables));

// Largest ring (frames) the alignment accepts: about 24 s at the default
// rate (17 MB of spectra per channel).
const int kPreSigAlignMaxMemFrames = 1 << 14;

typedef tTovixAlgCoreCtcPreCombDelayCorrectionSigAlignManual tManual;
const tTovixAlgCoreModuleArray kManualArrays[] = {
    TOVIX_MODULE_ARRAY(tManual, pfDelays, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreRecordType kManualType = TOVIX_RECORD_TYPE(tManual, "psManualDelays", kManualArrays);

void freeManual(tAlign* ps, tManual* psManual)
{
    TovixAlgCoreRecordFree(&kManualType, &psManual, ps->psMemManagement);
}

// A block with the delays the tab gave last, or null.
tManual* buildManual(tAlign* ps)
{
    tManual* psManual = TovixAlgCoreRecordCreate<tManual>(&kManualType, ps->psMemManagement,
                                                          [&](tManual* p) { p->iNumChannels = ps->iNumChannelsIn; });
    if (psManual != nullptr)
        TovixPalCopy1DFloat(ps->pfManualGiven, psManual->pfDelays, ps->iNumChannelsIn);
    return psManual;
}

// Linear phase of a fraction f of a frame for every bin: e^(-j theta k)
// (iSign -1, a delay) or e^(+j theta k) (an advance), theta = 2 pi R f / N.
// In double: theta k reaches 2 pi R / 2, where single precision would lose
// the sixth digit.
void makePhaseTerms(tTovixAlgCoreComplex* pc, int K, int R, int N, T_FLOAT f, int iSign)
{
    const double dStep = 2.0 * M_PI * R * static_cast<double>(f) / N;
    for (int k = 0; k < K; ++k)
    {
        const double th = dStep * k;
        pc[k].re = static_cast<T_FLOAT>(std::cos(th));
        pc[k].im = static_cast<T_FLOAT>(iSign * std::sin(th));
    }
}

// Takes over a block of manual delays the tab published.
void takeManualDelays(tAlign* ps)
{
    tManual* psPrevious = nullptr;
    const tManual* psCurrent = TovixAlgCoreFrameSwapAcquire(&ps->sManualSwap, &psPrevious);
    if (psPrevious == nullptr)
        return;
    TovixPalCopy1DFloat(psCurrent->pfDelays, ps->pfDelayUserDefined, ps->iNumChannelsIn);
    TovixAlgCoreFrameSwapRetire(&ps->sManualSwap, psPrevious);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionSigAlignGetType()
{
    return &kPreSigAlignType;
}

tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* TovixAlgCoreCtcPreCombDelayCorrectionSigAlignInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumChannelsIn, T_INT iNumChannelsOut, T_INT iNumSubChannelsPerChannel, T_FLOAT fDelayMaxInMilliSec,
    T_FLOAT fMaxDelayCompensationInMilliSec)
{
    const double dF = std::isfinite(fDelayMaxInMilliSec) && iFrameshift > 0
                          ? static_cast<double>(fDelayMaxInMilliSec) / 1000.0 * fSampleRate / iFrameshift
                          : -1.0;
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftOrder < 2 || iNumChannelsIn < 0 || dF < 0.0 ||
        dF > kPreSigAlignMaxMemFrames || !std::isfinite(fMaxDelayCompensationInMilliSec) ||
        fMaxDelayCompensationInMilliSec < 0.0f)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Signal alignment: frameshift %d, FFT length %d, %d channels, maximum delay %g ms and "
                             "compensation %g ms per frame cannot be used (delays of 0 .. %d frames, compensation "
                             "of 0 or more). The alignment is left out.",
                             static_cast<int>(iFrameshift), static_cast<int>(iFftOrder),
                             static_cast<int>(iNumChannelsIn), static_cast<double>(fDelayMaxInMilliSec),
                             static_cast<double>(fMaxDelayCompensationInMilliSec), kPreSigAlignMaxMemFrames);
        return nullptr;
    }
    tAlign* ps = TovixAlgCoreCtcSubbandModuleCreate<tAlign>(&kPreSigAlignType, psMemParent, psProfilerParent,
                                                            iFrameshift, fSampleRate, iFftOrder, iNumChannelsIn,
                                                            iNumChannelsOut, iNumSubChannelsPerChannel);
    if (ps == nullptr)
        return nullptr;
    ps->fDelayMaxInMilliSec = fDelayMaxInMilliSec;
    ps->fMaxDelayCompensationInMilliSec = fMaxDelayCompensationInMilliSec;
    ps->iWriteFrame = 0;
    ps->iNumBins = iFftOrder / 2 + 1;
    ps->iNumMemFrames = TovixAlgCoreMathRound(static_cast<T_FLOAT>(dF));
    ps->iMemoryLength = ps->iNumMemFrames * ps->iNumBins;
    ps->bCachePhaseTerms = 1;
    ps->sClampLimiter.iIntervalMs = 10000;
    TovixAlgCoreParamTableSetDefaults(&kPreSigAlignSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kPreSigAlignSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kPreSigAlignType, ps) != 0)
    {
        TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(ps);
        return nullptr;
    }
    for (int c = 0; c < iNumChannelsIn; ++c)
        ps->pfPhaseTermsFraction[c] = -1.0f;
    // The block in use from the start: no manual delays (all 0).
    tManual* psManual = buildManual(ps);
    if (psManual == nullptr)
    {
        TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(ps);
        return nullptr;
    }
    TovixAlgCoreFrameSwapInstall(&ps->sManualSwap, psManual);
    return ps;
}

int TovixAlgCoreCtcPreCombDelayCorrectionSigAlignSetManualDelays(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps,
                                                                 const T_FLOAT* pfDelays, T_INT iCount)
{
    const int C = ps->iNumChannelsIn;
    for (tManual* psDone = TovixAlgCoreFrameSwapCollect(&ps->sManualSwap); psDone != nullptr;
         psDone = TovixAlgCoreFrameSwapCollect(&ps->sManualSwap))
        freeManual(ps, psDone);
    // Channels the caller does not name keep the values the tab gave last;
    // a block that cannot be allocated leaves those values as they were.
    tManual* psManual = buildManual(ps);
    if (psManual == nullptr)
        return -1;
    const int n = iCount < C ? (iCount > 0 ? iCount : 0) : C;
    TovixPalCopy1DFloat(pfDelays, psManual->pfDelays, n);
    TovixPalCopy1DFloat(psManual->pfDelays, ps->pfManualGiven, C);
    TovixAlgCoreFrameSwapHandOver(&ps->sManualSwap, psManual, ps, freeManual);
    return 0;
}

void TovixAlgCoreCtcPreCombDelayCorrectionSigAlignProcess(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps,
                                                          tTovixAlgCoreComplex** ppcSpectra,
                                                          const T_FLOAT* pfDelays)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    takeManualDelays(ps);
    const int C = ps->iNumChannelsIn;
    const int K = ps->iNumBins;
    const int R = ps->iFrameshift;
    const int F = ps->iNumMemFrames;

    // 1. Ring write.
    const int o = K * ps->iWriteFrame;
    for (int c = 0; c < C; ++c)
        TovixPalCopy1DComplex(ppcSpectra[c], ps->ppcSignalMemory[c] + o, K);
    ps->iWriteFrame = o >= ps->iMemoryLength ? 0 : ps->iWriteFrame + 1;

    // 2. Targets, 3. shifted so that none is negative.
    const bool bManual = TovixAlgCoreFieldLoad(&ps->bUseManualDelays) != 0;
    const T_FLOAT* pfSource = bManual ? ps->pfDelayUserDefined : pfDelays;
    for (int c = 0; c < C; ++c)
        TovixAlgCoreFieldStore(&ps->pfDelayTarget[c], pfSource[c]);
    int p = 0;
    T_FLOAT fMin = 0.0f;
    for (int c = 0; c < C; ++c)
        if (ps->pfDelayTarget[c] < fMin)
        {
            fMin = ps->pfDelayTarget[c];
            p = c;
        }
    if (p != 0)
    {
        TovixAlgCoreFieldStore(&ps->pfDelayTarget[0], std::fabs(ps->pfDelayTarget[p]));
        for (int c = 1; c < C; ++c)
            TovixAlgCoreFieldStore(&ps->pfDelayTarget[c], ps->pfDelayTarget[c] + ps->pfDelayTarget[0]);
    }

    // 4. Per channel: slew, whole frames from the ring, fraction by phase.
    const T_FLOAT fStep = ps->fMaxDelayCompensationInMilliSec;
    const bool bCache = TovixAlgCoreFieldLoad(&ps->bCachePhaseTerms) != 0;
    bool bClamped = false;
    for (int c = 0; c < C; ++c)
    {
        const T_FLOAT fTarget = ps->pfDelayTarget[c];
        T_FLOAT& fActual = ps->pfDelayActual[c];
        if (fActual < fTarget)
            fActual = fActual + fStep >= fTarget ? fTarget : fActual + fStep;
        else if (fActual > fTarget)
            fActual = fActual - fStep <= fTarget ? fTarget : fActual - fStep;
        if (!std::isfinite(fActual))
            fActual = 0.0f;
        // A negative delay (a manual one below 0 on channel 0) cannot be
        // read from the past: it is applied as none.
        const T_FLOAT fSamples = fActual > 0.0f ? fActual / 1000.0f * ps->fSampleRate : 0.0f;
        ps->piDelayActual[c] = fSamples < 2e9f ? TovixAlgCoreMathRound(fSamples) : 2000000000;
        const T_FLOAT e = static_cast<T_FLOAT>(ps->piDelayActual[c]) / static_cast<T_FLOAT>(R);
        int D = TovixAlgCoreMathRound(e);
        T_FLOAT f = e - std::trunc(e);
        if (D > F)
        {
            // Beyond the ring: the oldest spectrum it holds, no fraction.
            D = F;
            f = 0.0f;
            bClamped = true;
        }
        ps->piDelayInFrames[c] = D;
        int iSlot = ps->iWriteFrame - D - 1;
        if (iSlot < 0)
            iSlot += F + 1;
        TovixPalCopy1DComplex(ps->ppcSignalMemory[c] + iSlot * K, ppcSpectra[c], K);

        int iSign = -1;
        if (f >= 0.5f)
        {
            f = 1.0f - f;
            iSign = 1;
        }
        ps->pfDelayLeft[c] = f;
        tTovixAlgCoreComplex* pcTerm = ps->ppcPhaseTerms[c];
        if (!bCache || ps->pfPhaseTermsFraction[c] != f || ps->piPhaseTermsSign[c] != iSign)
        {
            makePhaseTerms(pcTerm, K, R, ps->iFftOrder, f, iSign);
            ps->pfPhaseTermsFraction[c] = f;
            ps->piPhaseTermsSign[c] = iSign;
        }
        TovixPalMult1DComplexWith1DComplex(pcTerm, ppcSpectra[c], K);
        if (c == C - 1)
            TovixPalCopy1DComplex(pcTerm, ps->pcExpontentialDelayTerm, K);
    }
    if (bClamped)
    {
        char pcText[256];
        std::snprintf(pcText, sizeof pcText,
                      "Signal alignment: a delay beyond the %d frames (%g ms) the ring holds was clamped to them.",
                      F, static_cast<double>(ps->fDelayMaxInMilliSec));
        TovixAlgCoreMessageLimited(&ps->sClampLimiter, pcText, TOVIX_MESSAGE_WARNING);
    }
}

int TovixAlgCoreCtcPreCombDelayCorrectionSigAlignReset(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps)
{
    TovixPalSet1DFloatToZero(ps->pfDelayActual, ps->iNumChannelsIn);
    return 0;
}

int TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kPreSigAlignType, ps, &tAlign::sManualSwap, &freeManual);
}
