#include "core/speechenh/icc/sigenh/post.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/keys.h"

using namespace tovix_sigenh;

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfPost tPost;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPost, ppfOverestNoiseIndB, 2, 5),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPost, "Combpf post", "Combpf postfilter", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

const T_FLOAT kDefaults[2][5] = {{1.5f, 0.0f, 0.0f, 0.0f, 0.0f}, {1.5f, -20.0f, -20.0f, -20.0f, 0.0f}};
const char* const kRowNames[2] = {"Snrcomb", "Beam"};
const T_FLOAT kComfortScale = 1.7355f;

tPost* fail(tPost* ps)
{
    TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfPostGetType()
{
    return &kType;
}

void TovixAlgCoreSpeechenhIccSigenhCombpfPostSetType(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps, T_INT iMiccombType)
{
    const T_FLOAT* pfRow = ps->ppfOverestNoiseIndB[iMiccombType != 0 ? 1 : 0];
    T_FLOAT* ppf[5] = {&ps->psNoisered->fOverest1, &ps->psNoisered->fOverest2, &ps->psNoisered->fOverest3,
                       &ps->psNoisered->fOverest4, &ps->psNoisered->fOverest5};
    for (int k = 0; k < 5; ++k)
        TovixAlgCoreFieldStore(ppf[k], std::pow(10.0f, pfRow[k] / 10.0f));
}

tTovixAlgCoreSpeechenhIccSigenhCombpfPost* TovixAlgCoreSpeechenhIccSigenhCombpfPostInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iMicPerTalker, T_INT iMiccombType, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC postfilter module...", TOVIX_MESSAGE_DEBUG);
    if (iNumSubbands < 1)
        return nullptr;
    tPost* ps = TovixAlgCoreModuleCreate<tPost>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iMicPerTalker = iMicPerTalker;
    const Key infix("CombpfRow%dPos%dPost", iRow, iPos);
    ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig, infix.pc,
                                                    fSampleRate, iNumSubbands, iFrameshift, 1, 1, 1, 0, 0, 1);
    if (ps->psNoiseest == nullptr)
        return fail(ps);
    TovixPalSet1DFloatToValue(ps->psNoiseest->ppfNoiseEstMag[0], iNumSubbands, 0.1f);
    ps->psNoisered = TovixAlgCoreCommonNoisered5TermsInit(ps->psMemManagement, ps->psProfiler, infix.pc, iFrameshift,
                                                          fSampleRate, iNumSubbands, 1);
    if (ps->psNoisered == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    tTovixAlgCoreCommonNoisered5Terms* psN = ps->psNoisered;
    psN->bActive = psN->bTerm1 = psN->bTerm2 = psN->bTerm3 = psN->bTerm4 = 1;
    psN->bTerm5 = 0;
    psN->bComfortNoise = 1;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 5; ++k)
            ps->ppfOverestNoiseIndB[r][k] = kDefaults[r][k];
    psN->fMaxAttenuationdB = 9.0f;
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dPost", iRow, iPos), &ps->bActive);
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dPostNoisered", iRow, iPos), &psN->bActive);
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dPostNoiseredStatNoiseSupp", iRow, iPos), &psN->bTerm1);
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dPostNoiseredInstatNoiseSupp", iRow, iPos), &psN->bTerm2);
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dPostNoiseredEchoSupp", iRow, iPos), &psN->bTerm3);
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dPostNoiseredFeedbackSupp", iRow, iPos), &psN->bTerm4);
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dPostNoiseredResInterfSupp", iRow, iPos), &psN->bTerm5);
    readBool(psConfig, Key("ActiveCombpfRow%dPos%dPostNoiseredComfortnoise", iRow, iPos), &psN->bComfortNoise);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 5; ++k)
            readFloat(psConfig,
                      Key("CombpfRow%dPos%dPostNoiseredOverestNoise%dIndB%s", iRow, iPos, k + 1, kRowNames[r]),
                      &ps->ppfOverestNoiseIndB[r][k]);
    readFloat(psConfig, Key("CombpfRow%dPos%dPostNoiseredSpectralFloorIndB", iRow, iPos), &psN->fMaxAttenuationdB);
    TovixAlgCoreSpeechenhIccSigenhCombpfPostSetType(ps, iMiccombType);
    psN->fSpectralFloor = std::pow(10.0f, -psN->fMaxAttenuationdB / 20.0f);
    TovixPalSet1DFloatToValue(psN->pfSpectralFloor, iNumSubbands, psN->fSpectralFloor);
    return ps;
}

void TovixAlgCoreSpeechenhIccSigenhCombpfPostProcess(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps,
                                                     tTovixAlgCoreComplex* pcIn, T_FLOAT* pfResInterf,
                                                     T_FLOAT* pfResEcho, T_FLOAT* pfResFeedback,
                                                     T_FLOAT* pfInstatNoise, tTovixAlgCoreComplex* pcOut,
                                                     T_BOOL* pbComfortNoise)
{
    startProfiler(ps->psProfiler);
    const int K = ps->iNumSubbands;
    tTovixAlgCoreCommonNoiseest* psNe = ps->psNoiseest;
    tTovixAlgCoreCommonNoisered5Terms* psN = ps->psNoisered;
    tTovixAlgCoreComplex* ppcIn[1] = {pcIn};
    tTovixAlgCoreComplex* ppcOut[1] = {pcOut};
    if (TovixAlgCoreFieldLoad(&psNe->bActive))
        TovixAlgCoreCommonNoiseestProcess(psNe, ppcIn);
    else
        TovixAlgCoreCommonNoiseestBeginFrame(psNe);
    T_FLOAT* pfS = psNe->ppfSmoothedMag[0];
    T_FLOAT* pfN = psNe->ppfNoiseEstMag[0];
    if (TovixAlgCoreFieldLoad(&psN->bActive))
    {
        T_FLOAT* ppfInstat[1] = {pfInstatNoise};
        T_FLOAT* ppfEcho[1] = {pfResEcho};
        T_FLOAT* ppfFeedback[1] = {pfResFeedback};
        T_FLOAT* ppfInterf[1] = {pfResInterf};
        T_BOOL* ppbComfort[1] = {pbComfortNoise};
        TovixAlgCoreCommonNoisered5TermsProcess(psN, ppcIn, ppcOut, psNe->ppfSmoothedMag, psNe->ppfNoiseEstMag,
                                                ppfInstat, ppfEcho, ppfFeedback, ppfInterf, ppbComfort);
    }
    else
    {
        TovixPalCopy1DComplex(pcIn, pcOut, K);
        TovixPalSet1DFloatToValue(psN->ppfAttFactor[0], K, 1.0f);
    }
    // Comfort noise where the residual echo would dominate the echo-suppressed
    // level of the unprocessed spectrum.
    if (TovixAlgCoreFieldLoad(&psN->bComfortNoise) && TovixAlgCoreFieldLoad(&psN->bTerm3))
    {
        const T_FLOAT b3 = TovixAlgCoreFieldLoad(&psN->fOverest3);
        for (int k = 0; k < K; ++k)
        {
            const T_FLOAT E = pfResEcho[k];
            const T_FLOAT S = pfS[k];
            T_FLOAT Ge = 1.0f - b3 * E * E / (S * S);
            // A zero smoothed magnitude under an echo estimate gives -inf or
            // NaN; both mean no echo-free level is left.
            if (!(Ge > 0.0f))
                Ge = 0.0f;
            const T_FLOAT A = (std::fabs(pcIn[k].re) + std::fabs(pcIn[k].im)) * Ge;
            const T_FLOAT C = pfN[k] * psN->pfSpectralFloor[k];
            if (C > A && E > C)
            {
                pbComfortNoise[k] = 1;
                const T_FLOAT g = kComfortScale * C;
                TovixPalSet1DComplexToRandomUniform(1, &pcOut[k], g, g);
            }
        }
    }
    stopProfiler(ps->psProfiler);
}

int TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps)
{
    TovixAlgCoreCommonNoiseestReset(ps->psNoiseest);
    TovixAlgCoreCommonNoisered5TermsReset(ps->psNoisered);
    TovixPalSet1DFloatToValue(ps->psNoiseest->ppfNoiseEstMag[0], ps->iNumSubbands, 0.1f);
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psNoisered != nullptr)
        TovixAlgCoreCommonNoisered5TermsFree(ps->psNoisered);
    ps->psNoisered = nullptr;
    if (ps->psNoiseest != nullptr)
        TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
    ps->psNoiseest = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
