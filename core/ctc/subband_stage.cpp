/*
 * Converts band widths to bins and runs a per-frame chain of analysis filterbank, spectral step
 * and synthesis filterbank, driven by a constant descriptor of callbacks and tables. Set-up fills
 * the stage, reads its settings, allocates the spectra and builds the two filterbanks; processing
 * then passes the caller's spectra between them. A false return from set-up leaves a half-built
 * stage that the free function accepts, because it skips filterbanks that are still null. The
 * layout check has to come first, since later steps use the sizes without testing them.
 */
#include "core/ctc/subband_stage.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"

namespace
{

// At 16000 Hz and length 512 a bin is 31.25 Hz wide, so 1000 Hz gives 32.
T_INT hzToBins(T_FLOAT fHz, T_FLOAT fBinWidth)
{
    const T_FLOAT f = fHz / fBinWidth;
    // Tested before rounding, because converting NaN or an out-of-range float to an integer is
    // undefined in C++. A zero bin width ends here too, as its quotient is infinite or NaN.
    if (!std::isfinite(f) || f > 1e8f || f < -1e8f)
        return -1;
    return TovixAlgCoreMathRound(f);
}

}  // namespace

// With bins of 31.25 Hz, a reference band of 62.5 Hz and a sub-channel of 1000 Hz give 2 and 32
// bins, and a start bin of 32 - 10 + 1 = 23. The start is computed even when a width is -1, so
// judge validity by the widths as well.
void TovixAlgCoreCtcSubbandBandsInBins(T_FLOAT fSampleRate, T_INT iFftOrder, T_FLOAT fBRefSig, T_FLOAT fBSubChannel,
                                       T_INT* piBRefSig, T_INT* piBSubChannel, T_INT* piRefSigStartBin)
{
    const T_FLOAT fBinWidth = fSampleRate / static_cast<T_FLOAT>(iFftOrder);
    *piBRefSig = hzToBins(fBRefSig, fBinWidth);
    *piBSubChannel = hzToBins(fBSubChannel, fBinWidth);
    *piRefSigStartBin = *piBSubChannel - 5 * *piBRefSig + 1;
}

bool TovixAlgCoreCtcSubbandStageLayoutUsable(const tTovixAlgCoreCtcSubbandRoad* psRoad, T_INT iFftOrder,
                                             T_INT iFrameshift, T_INT iNumChannelsIn, T_INT iNumChannelsOut,
                                             T_FLOAT fSampleRate)
{
    // An even length makes N/2 + 1 the exact bin count used for the spectra. Zero channels pass,
    // while a NaN sample rate fails the last comparison.
    if (iFftOrder >= 2 && (iFftOrder % 2) == 0 && iFrameshift >= 1 && iFrameshift <= iFftOrder &&
        iNumChannelsIn >= 0 && iNumChannelsOut >= 0 && fSampleRate > 0.0f)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                         "%s: FFT length %d with frameshift %d, %d input and %d output channels cannot be used.",
                         psRoad->pcOwner, static_cast<int>(iFftOrder), static_cast<int>(iFrameshift),
                         static_cast<int>(iNumChannelsIn), static_cast<int>(iNumChannelsOut));
    return false;
}

bool TovixAlgCoreCtcSubbandStageSetUp(const tTovixAlgCoreCtcSubbandRoad* psRoad, tTovixAlgCoreCtcSubbandStage* ps,
                                      void* pvModule, const tTovixAlgCoreConfig* psConfig, T_INT iNumChannelsIn,
                                      T_INT iNumChannelsOut, T_INT iFftOrder, T_INT iNumSubChannelsPerChannel,
                                      T_FLOAT fBRefSig, T_FLOAT fBSubChannel, T_INT iNumOfChunk,
                                      tTovixAlgCoreCtcChunk** ppsChunk)
{
    // The channel counts and FFT length must be stored before the arrays are allocated, because
    // the array list computes its dimensions from these fields.
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    ps->iNumSubChannelsPerChannel = iNumSubChannelsPerChannel;
    ps->fBRefSig = fBRefSig;
    ps->fBSubChannel = fBSubChannel;
    ps->iFftOrder = iFftOrder;
    ps->iNumOfChunk = iNumOfChunk;
    ps->ppsChunk = ppsChunk;
    // Defaults go in first, so the table's values are in place before the configuration is read
    // over them.
    TovixAlgCoreParamTableSetDefaults(psRoad->psSettings, pvModule);
    TovixAlgCoreParamTableRead(psRoad->psSettings, pvModule, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(psRoad->psType, pvModule) != 0)
        return false;
    ps->psFbAna = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", "FB", "",
                                                           0, iFftOrder, ps->iFrameshift, ps->fSampleRate,
                                                           iNumChannelsIn, 1);
    if (ps->psFbAna == nullptr)
        return false;
    ps->psFbSyn = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", "FB", "",
                                                            0, iFftOrder, iFftOrder, ps->iFrameshift, ps->fSampleRate,
                                                            iNumChannelsOut, 1);
    return ps->psFbSyn != nullptr;
}

void TovixAlgCoreCtcSubbandStageProcess(const tTovixAlgCoreCtcSubbandRoad* psRoad, tTovixAlgCoreCtcSubbandStage* ps,
                                        T_FLOAT** ppfIn, T_FLOAT** ppfOut, tTovixAlgCoreComplex** ppcAna,
                                        tTovixAlgCoreComplex** ppcSyn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAna, ppfIn, ppcAna);
    if (psRoad->pfPrepare != nullptr)
        psRoad->pfPrepare(ps, ppcAna);
    int v = 0;
    // The bound is tested before the callback, so the table is not read past its end. The earliest
    // variant that reports running wins, and v equal to the count means none did.
    while (v < psRoad->iNumVariants && !psRoad->psVariants[v].pfRuns(ps))
        ++v;
    const int iNumBins = ps->iFftOrder / 2 + 1;
    if (v < psRoad->iNumVariants)
        psRoad->psVariants[v].pfProcess(ps, ppcAna, ppcSyn);
    else if (psRoad->eOtherwise == TOVIX_CTC_SUBBAND_SILENT)
        TovixPalSet2DComplexToZero(ppcSyn, ps->iNumChannelsOut, iNumBins);
    else
    {
        // With 2 inputs and 4 outputs, rows 0 and 1 are copied and rows 2 and 3 zeroed; with 4
        // inputs and 2 outputs, the zeroing loop has nothing to do.
        const int iCopy = ps->iNumChannelsIn < ps->iNumChannelsOut ? ps->iNumChannelsIn : ps->iNumChannelsOut;
        for (int c = 0; c < iCopy; ++c)
            TovixPalCopy1DComplex(ppcAna[c], ppcSyn[c], iNumBins);
        // The other outputs are silent rather than repeating an old frame.
        for (int c = iCopy; c < ps->iNumChannelsOut; ++c)
            TovixPalSet1DComplexToZero(ppcSyn[c], iNumBins);
    }
    // Runs whichever branch filled ppcSyn, so each branch has to write the full set of output
    // rows.
    TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psFbSyn, ppcSyn, ppfOut);
}

int TovixAlgCoreCtcSubbandStageReset(tTovixAlgCoreCtcSubbandStage* ps)
{
    const int iResult = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psFbSyn);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAna);
}

int TovixAlgCoreCtcSubbandStageFree(const tTovixAlgCoreCtcSubbandRoad* psRoad, tTovixAlgCoreCtcSubbandStage* ps,
                                    void* pvModule)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psFbSyn != nullptr && (iResult = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psFbSyn)) != 0)
        return iResult;
    // Cleared at once, so that a repeated call after a later failure does not free the filterbank
    // twice.
    ps->psFbSyn = nullptr;
    if (ps->psFbAna != nullptr && (iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psFbAna)) != 0)
        return iResult;
    ps->psFbAna = nullptr;
    if ((iResult = psRoad->pfFreeParts(ps)) != 0)
        return iResult;
    // Comes last because the pointers released above are stored inside the module itself.
    return TovixAlgCoreModuleDestroy(psRoad->psType, pvModule);
}
