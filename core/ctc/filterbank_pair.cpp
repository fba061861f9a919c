/*
 * Checks a filterbank layout and handles an analysis and a synthesis filterbank as one unit:
 * create, reset, free. The caller holds the two pointers and passes them to every step. Creation
 * runs analysis first, reset and free run synthesis first. A creation that fails half-way cleans
 * nothing up itself, so the caller has to follow it with the free function.
 */
#include "core/ctc/filterbank_pair.h"

#include "core/runtime/message.h"

bool TovixAlgCoreCtcFilterbankLayoutUsable(const char* pcOwner, T_INT iFftOrder, T_INT iFrameshift,
                                           T_INT iNumChannelsIn, T_INT iNumChannelsOut, T_FLOAT fSampleRate)
{
    // Written as a test for good values, so a NaN rate is refused too. N = 512 with R = 128
    // passes, N = 511 fails as odd, and N = 512 with R = 513 fails. Channel counts of 0 pass.
    if (iFftOrder >= 2 && (iFftOrder % 2) == 0 && iFrameshift >= 1 && iFrameshift <= iFftOrder &&
        iNumChannelsIn >= 0 && iNumChannelsOut >= 0 && fSampleRate > 0.0f)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                         "%s: FFT length %d with frameshift %d, %d input and %d output channels cannot be used.",
                         pcOwner, static_cast<int>(iFftOrder), static_cast<int>(iFrameshift),
                         static_cast<int>(iNumChannelsIn), static_cast<int>(iNumChannelsOut));
    return false;
}

bool TovixAlgCoreCtcFilterbankPairInit(tTovixAlgCoreCommonFilterbankAnalysis** ppsAna,
                                       tTovixAlgCoreCommonFilterbankSynthesis** ppsSyn,
                                       tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                       T_INT iFftOrder, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                       T_INT iNumChannelsOut)
{
    *ppsAna = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProfiler, nullptr, "", "FB", "", 0, iFftOrder,
                                                       iFrameshift, fSampleRate, iNumChannelsIn, 1);
    // *ppsSyn is written only when the analysis exists. The caller must have set it to null
    // before, or the free function would act on a stale pointer.
    if (*ppsAna != nullptr)
        *ppsSyn = TovixAlgCoreCommonFilterbankSynthesisInit(psMem, psProfiler, nullptr, "", "FB", "", 0, iFftOrder,
                                                            iFftOrder, iFrameshift, fSampleRate, iNumChannelsOut, 1);
    return *ppsAna != nullptr && *ppsSyn != nullptr;
}

int TovixAlgCoreCtcFilterbankPairReset(tTovixAlgCoreCommonFilterbankAnalysis* psAna,
                                       tTovixAlgCoreCommonFilterbankSynthesis* psSyn)
{
    const int iResult = TovixAlgCoreCommonFilterbankSynthesisReset(psSyn);
    // After a failed synthesis reset the analysis keeps its old state.
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreCommonFilterbankAnalysisReset(psAna);
}

int TovixAlgCoreCtcFilterbankPairFree(tTovixAlgCoreCommonFilterbankAnalysis** ppsAna,
                                      tTovixAlgCoreCommonFilterbankSynthesis** ppsSyn)
{
    int iResult = 0;
    // The pointer is cleared only after a successful free, so a repeated call skips what is gone
    // and resumes at the filterbank that failed.
    if (*ppsSyn != nullptr && (iResult = TovixAlgCoreCommonFilterbankSynthesisFree(*ppsSyn)) != 0)
        return iResult;
    *ppsSyn = nullptr;
    if (*ppsAna != nullptr && (iResult = TovixAlgCoreCommonFilterbankAnalysisFree(*ppsAna)) != 0)
        return iResult;
    *ppsAna = nullptr;
    return 0;
}
