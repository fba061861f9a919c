#include "core/medsigpro/mesigpro_demodulation.h"

#include <algorithm>

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproPreproDemodulation tDemod;

const char kFileName[] = "medsigpro_mesigpro.ini";
const char kFailed[] = "Initialization of the medsigpro_mesigpro_demodulation module failed!";
const double kPi = 3.14159265358979323846;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDemod, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tDemod, iNumBiquads, "iNumBiquads").byDefault(6).range(1, TOVIX_DEMOD_MAX_BIQUADS).ownerChecks(),
    TOVIX_PARAM(tDemod, fCutoffLow, "fCutoffLow").byDefault(100).range(1, 1000).ownerChecks().unit("Hz"),
};
const tTovixAlgCoreParam kTypes[] = {
    TOVIX_PARAM_ARRAY(tDemod, peDemodulationType, "peDemodulationType[%d]", ps->iNumChannels).byDefault(2).range(0,
                                                                                                                 4),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Demodulation settings", kSettings);
const tTovixAlgCoreParamTable kTypesTable = TOVIX_PARAM_TABLE("Demodulation types", kTypes);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kTypesTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDemod, peDemodulationType, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tDemod, ppfMeI, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDemod, ppfMeQ, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDemod, ppfMeIDown, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshiftOut),
    TOVIX_MODULE_ARRAY(tDemod, ppfMeQDown, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshiftOut),
    TOVIX_MODULE_ARRAY(tDemod, pfPhaseOld, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tDemod, pfPhaseOffset, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tDemod, piFrameType, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tDemod, pppsBiquadMe, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumCascades),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tDemod, pppsBiquadMeQuad, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                                   ps->iNumCascades),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tDemod, "TimeDemod", "Time demodulation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

bool lowpassValid(int iNumBiquads, double dCutoff, double dSampleRate)
{
    return iNumBiquads >= 1 && iNumBiquads <= TOVIX_DEMOD_MAX_BIQUADS && dCutoff > 0.0 &&
           dCutoff < 0.5 * dSampleRate;
}

int freeCascades(tDemod* ps)
{
    int iResult = 0;
    for (tTovixAlgCoreCommonBiquad*** pppsPath : {ps->pppsBiquadMe, ps->pppsBiquadMeQuad})
    {
        if (pppsPath == nullptr)
            continue;
        for (int c = 0; c < ps->iNumChannels; ++c)
            for (int k = 0; k < ps->iNumCascades; ++k)
                TovixMedsigproFreeChild(&iResult, &pppsPath[c][k], TovixAlgCoreCommonBiquadFree);
    }
    return iResult;
}

tDemod* failInit(tDemod* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreMessage(kFailed, TOVIX_MESSAGE_ERROR);
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreMedsigproMesigproPreproDemodulationFree(ps);
    return nullptr;
}

// Phase of one sample, unwrapped against the channel's previous output.
inline float unwrapped(tDemod* ps, int c, float fI, float fQ)
{
    float p = std::atan2(fI, fQ) + ps->pfPhaseOffset[c];
    if (ps->pfPhaseOld[c] < -static_cast<float>(kPi))
        ps->pfPhaseOld[c] = p;
    const float fDiff = p - ps->pfPhaseOld[c];
    if (std::fabs(fDiff) > static_cast<float>(kPi))
    {
        const float fTurn = static_cast<float>(2.0 * kPi);
        if (fDiff > 0.0f)
        {
            ps->pfPhaseOffset[c] -= fTurn;
            p -= fTurn;
        }
        else
        {
            ps->pfPhaseOffset[c] += fTurn;
            p += fTurn;
        }
    }
    ps->pfPhaseOld[c] = p;
    return p;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproPreproDemodulationGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproPreproDemodulation* TovixAlgCoreMedsigproMesigproPreproDemodulationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    const char* pcDescription, T_INT iFrameshiftIn, T_INT iFrameshiftOut, T_FLOAT fSampleRateIn,
    T_FLOAT fSampleRateOut, T_INT iNumChannels)
{
    if (iFrameshiftIn < 1 || iFrameshiftOut < 1 || iNumChannels < 0 || !(fSampleRateIn > 0.0f) ||
        !(fSampleRateOut > 0.0f))
    {
        TovixAlgCoreMessage(kFailed, TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tDemod* ps = TovixAlgCoreModuleCreate<tDemod>(&kType, psMemParent, psProfilerParent, iFrameshiftIn,
                                                  fSampleRateIn, pcKey, pcDescription);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage(kFailed, TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iFrameshiftOut = iFrameshiftOut;
    ps->fSampleRateOut = fSampleRateOut;
    ps->iNumChannels = iNumChannels;
    ps->fCutoffHigh = 100.0f;
    ps->iNumBiquadsAntiAlias = 6;
    ps->iNumBiquadsAntiAliasCopy = 6;
    ps->bAntiAlias = 1;
    ps->iNumCascades = TOVIX_DEMOD_NUM_CASCADES;
    ps->iNumCascadesRun = TOVIX_DEMOD_NUM_CASCADES;
    ps->bDownsampling = iFrameshiftIn != iFrameshiftOut;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kTypesTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshiftIn, fSampleRateIn);
    TovixAlgCoreParamTableRead(&kTypesTable, ps, pcKey, psList, iFrameshiftIn, fSampleRateIn);
    if (!lowpassValid(ps->iNumBiquads, ps->fCutoffLow, fSampleRateOut))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: %siNumBiquads = %d or %sfCutoffLow = %g Hz is out of range (1..%d sections, below "
                             "%g Hz), using 6 sections at 100 Hz.",
                             kFileName, pcKey, int(ps->iNumBiquads), pcKey, double(ps->fCutoffLow),
                             TOVIX_DEMOD_MAX_BIQUADS, 0.5 * fSampleRateOut);
        ps->iNumBiquads = 6;
        ps->fCutoffLow = 100.0f < 0.5f * fSampleRateOut ? 100.0f : 0.2f * fSampleRateOut;
    }

    // The low-pass cascades read no keys of their own.
    for (tTovixAlgCoreCommonBiquad*** pppsPath : {ps->pppsBiquadMe, ps->pppsBiquadMeQuad})
        for (int c = 0; c < iNumChannels; ++c)
            for (int k = 0; k < ps->iNumCascades; ++k)
            {
                pppsPath[c][k] = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, nullptr, "",
                                                              iFrameshiftOut, fSampleRateOut, 1, ps->iNumBiquads,
                                                              TOVIX_BIQUAD_LOWPASS, ps->fCutoffLow, ps->fCutoffHigh);
                if (pppsPath[c][k] == nullptr)
                    return failInit(ps, psList);
            }

    if (ps->bDownsampling)
    {
        for (tTovixAlgCoreCommonSampleratecon** ppsSrc : {&ps->psSrcI, &ps->psSrcQ})
        {
            *ppsSrc = TovixAlgCoreCommonSamplerateconInit(ps->psMemManagement, ps->psProfiler, iFrameshiftIn,
                                                          iFrameshiftOut, fSampleRateIn, fSampleRateOut, iNumChannels,
                                                          iNumChannels, 4);
            if (*ppsSrc == nullptr)
                return failInit(ps, psList);
            (*ppsSrc)->bActiveDown = 1;
            (*ppsSrc)->bActiveUp = 0;
        }
        for (tTovixAlgCoreCommonBiquad** ppsAa : {&ps->psAntiAliasI, &ps->psAntiAliasQ})
        {
            *ppsAa = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, nullptr, "", iFrameshiftIn,
                                                  fSampleRateIn, iNumChannels, ps->iNumBiquadsAntiAlias,
                                                  TOVIX_BIQUAD_LOWPASS, 0.4f * fSampleRateOut, ps->fCutoffHigh);
            if (*ppsAa == nullptr)
                return failInit(ps, psList);
        }
    }
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_demodulation module successful.",
                        TOVIX_MESSAGE_DEBUG);
    return ps;
}

int TovixAlgCoreMedsigproMesigproPreproDemodulationSetLowpass(tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps,
                                                              T_INT iNumBiquads, T_FLOAT fCutoffLow)
{
    if (!lowpassValid(iNumBiquads, fCutoffLow, ps->fSampleRateOut))
        return 1;
    if (iNumBiquads == ps->iNumBiquads && fCutoffLow == ps->fCutoffLow)
        return 0;
    for (tTovixAlgCoreCommonBiquad*** pppsPath : {ps->pppsBiquadMe, ps->pppsBiquadMeQuad})
        for (int c = 0; c < ps->iNumChannels; ++c)
            for (int k = 0; k < ps->iNumCascades; ++k)
            {
                tTovixAlgCoreCommonBiquad* psCascade = pppsPath[c][k];
                if (psCascade->iNumBiquads != iNumBiquads)
                    TovixAlgCoreCommonBiquadSetNumBiquads(psCascade, iNumBiquads);
                TovixAlgCoreCommonBiquadDesignLowpass(psCascade, fCutoffLow, ps->fSampleRateOut);
            }
    ps->iNumBiquads = iNumBiquads;
    ps->fCutoffLow = fCutoffLow;
    return 0;
}

void TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps,
                                                            T_FLOAT** ppfIn, T_FLOAT** ppfRefI, T_FLOAT** ppfRefQ,
                                                            T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int N = ps->iFrameshift;
    const int NO = ps->iFrameshiftOut;
    for (int c = 0; c < C; ++c)
    {
        const int t = TovixAlgCoreFieldLoad(&ps->peDemodulationType[c]);
        ps->piFrameType[c] = t;
        const T_FLOAT* pfX = ppfIn[c];
        T_FLOAT* pfI = ps->ppfMeI[c];
        T_FLOAT* pfQ = ps->ppfMeQ[c];
        switch (t)
        {
        case TOVIX_DEMOD_IQ_AMPLITUDE:
        case TOVIX_DEMOD_IQ_PHASE:
            for (int n = 0; n < N; ++n)
                pfQ[n] = pfX[n] * ppfRefQ[c][n];
            for (int n = 0; n < N; ++n)
                pfI[n] = pfX[n] * ppfRefI[c][n];
            break;
        case TOVIX_DEMOD_SYNCHRONOUS:
            for (int n = 0; n < N; ++n)
                pfI[n] = pfX[n] * ppfRefI[c][n];
            break;
        case TOVIX_DEMOD_ENVELOPE:
            for (int n = 0; n < N; ++n)
                pfI[n] = std::fabs(pfX[n]);
            break;
        default:
            TovixPalCopy1DFloat(pfX, pfI, N);
            break;
        }
    }

    if (ps->bDownsampling)
    {
        if (TovixAlgCoreFlagLoad(&ps->bAntiAlias))
        {
            TovixAlgCoreCommonBiquadProcess(ps->psAntiAliasI, ps->ppfMeI);
            TovixAlgCoreCommonBiquadProcess(ps->psAntiAliasQ, ps->ppfMeQ);
        }
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcI, ps->ppfMeI, ps->ppfMeIDown);
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcQ, ps->ppfMeQ, ps->ppfMeQDown);
    }
    else
    {
        TovixPalCopy2DFloat(ps->ppfMeI, ps->ppfMeIDown, C, NO);
        TovixPalCopy2DFloat(ps->ppfMeQ, ps->ppfMeQDown, C, NO);
    }

    // The tab writes the count while frames run: read once, kept to the
    // cascades made.
    const int iCascades = std::max(0, std::min<int>(TovixAlgCoreFieldLoad(&ps->iNumCascadesRun), ps->iNumCascades));
    for (int c = 0; c < C; ++c)
    {
        const int t = ps->piFrameType[c];
        T_FLOAT* pfI = ps->ppfMeIDown[c];
        T_FLOAT* pfQ = ps->ppfMeQDown[c];
        // A cascade takes a new design over at the top of its next run.
        const bool bIq = t == TOVIX_DEMOD_IQ_AMPLITUDE || t == TOVIX_DEMOD_IQ_PHASE;
        const bool bLowpass = bIq || t == TOVIX_DEMOD_SYNCHRONOUS;
        if (bIq)
            for (int k = 0; k < iCascades; ++k)
                TovixAlgCoreCommonBiquadProcess(ps->pppsBiquadMeQuad[c][k], &ps->ppfMeQDown[c]);
        if (bLowpass)
            for (int k = 0; k < iCascades; ++k)
                TovixAlgCoreCommonBiquadProcess(ps->pppsBiquadMe[c][k], &ps->ppfMeIDown[c]);

        T_FLOAT* pfOut = ppfOut[c];
        if (t == TOVIX_DEMOD_IQ_AMPLITUDE)
        {
            for (int n = 0; n < NO; ++n)
                pfOut[n] = std::sqrt(pfI[n] * pfI[n] + pfQ[n] * pfQ[n]);
        }
        else if (t == TOVIX_DEMOD_IQ_PHASE)
        {
            for (int n = 0; n < NO; ++n)
                pfOut[n] = unwrapped(ps, c, pfI[n], pfQ[n]);
        }
        else
        {
            TovixPalCopy1DFloat(pfI, pfOut, NO);
        }
    }
}

int TovixAlgCoreMedsigproMesigproPreproDemodulationReset(tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps)
{
    for (tTovixAlgCoreCommonBiquad*** pppsPath : {ps->pppsBiquadMe, ps->pppsBiquadMeQuad})
        for (int c = 0; c < ps->iNumChannels; ++c)
            for (int k = 0; k < ps->iNumCascades; ++k)
                TovixAlgCoreCommonBiquadReset(pppsPath[c][k]);
    if (ps->bDownsampling)
    {
        TovixAlgCoreCommonBiquadReset(ps->psAntiAliasI);
        TovixAlgCoreCommonBiquadReset(ps->psAntiAliasQ);
    }
    TovixPalSet1DFloatToValue(ps->pfPhaseOld, ps->iNumChannels, -10.0f);
    TovixPalSet1DFloatToZero(ps->pfPhaseOffset, ps->iNumChannels);
    return 0;
}

int TovixAlgCoreMedsigproMesigproPreproDemodulationFree(tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = freeCascades(ps);
    for (tTovixAlgCoreCommonSampleratecon** ppsSrc : {&ps->psSrcI, &ps->psSrcQ})
        TovixMedsigproFreeChild(&iResult, ppsSrc, TovixAlgCoreCommonSamplerateconFree);
    for (tTovixAlgCoreCommonBiquad** ppsAa : {&ps->psAntiAliasI, &ps->psAntiAliasQ})
        TovixMedsigproFreeChild(&iResult, ppsAa, TovixAlgCoreCommonBiquadFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
