/*
 * Settles the FFT length and the width of the tremor band, makes and frees a stage's pair of
 * filterbanks, and turns one frame into power values. A stage calls the helpers in that order: the
 * length fixes the bin count, which the band length needs, and the filterbanks are made with the
 * same length. Nothing is kept here between calls; the filterbanks and buffers belong to the
 * calling stage.
 */
#include "core/medsigpro/neuro/tremor_analysis_psd.h"

#include <cmath>

#include "core/runtime/message.h"

T_INT TovixAlgCoreNeuroTremorFftOrder(T_INT iRead, T_INT iFrameshift, const char* pcModule)
{
    // With a frameshift of 64, a value of 64 or 100 is kept, while 32 (too short) and 127 (odd)
    // both become 128.
    if (iRead >= iFrameshift && iRead <= kTovixTremorMaxFftOrder && iRead % 2 == 0 && iRead >= 2)
        return iRead;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "%s: iFftOrder %d must be even and lie between the frameshift %d and %d; %d is used.",
                         pcModule, iRead, iFrameshift, kTovixTremorMaxFftOrder, 2 * iFrameshift);
    return 2 * iFrameshift;
}

T_INT TovixAlgCoreNeuroTremorShortenedLength(T_INT iNumBins, T_FLOAT fSampleRate, T_INT iFftOrder,
                                             const char* pcModule)
{
    // fs / 40 is half the sample rate divided by 20 Hz, so the quotient is the share of the bins
    // below 20 Hz. At 1000 Hz with 128 points, 65 / 25 = 2.6 gives 3 bins: 0, 7.8 and 15.6 Hz.
    const double dLength = std::round(static_cast<double>(iNumBins) / (static_cast<double>(fSampleRate) / 40.0));
    if (static_cast<double>(fSampleRate) / iFftOrder > 20.0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: the bin spacing %g Hz exceeds 20 Hz; the tremor band keeps the DC bin only.",
                             pcModule, static_cast<double>(fSampleRate) / iFftOrder);
    // The limits are applied while the value is still a double, so a huge quotient from a very low
    // rate is never converted to an integer. At 30 Hz with 64 points, 33 / 0.75 = 44 is cut to 33.
    if (!(dLength >= 1.0))
        return 1;
    return dLength > iNumBins ? iNumBins : static_cast<T_INT>(dLength);
}

int TovixAlgCoreNeuroTremorFilterbanksInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                           const tTovixAlgCoreConfig* psList, T_INT iFftOrder, T_INT iFrameshift,
                                           T_FLOAT fSampleRate, T_INT iNumEmgChannels, T_INT iNumAccChannels,
                                           tTovixAlgCoreCommonFilterbankAnalysis** ppsEmg,
                                           tTovixAlgCoreCommonFilterbankAnalysis** ppsAcc)
{
    if (iNumEmgChannels > 0)
    {
        *ppsEmg = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProfiler, psList, "", "", "", 0, iFftOrder,
                                                           iFrameshift, fSampleRate, iNumEmgChannels, 0);
        if (*ppsEmg == nullptr)
            return 1;
    }
    if (iNumAccChannels > 0)
    {
        *ppsAcc = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProfiler, psList, "", "", "", 0, iFftOrder,
                                                           iFrameshift, fSampleRate, iNumAccChannels, 0);
        // An EMG filterbank made above stays in *ppsEmg; the caller releases it through its own
        // free function.
        if (*ppsAcc == nullptr)
            return 1;
    }
    return 0;
}

int TovixAlgCoreNeuroTremorFilterbanksFree(tTovixAlgCoreCommonFilterbankAnalysis** ppsEmg,
                                           tTovixAlgCoreCommonFilterbankAnalysis** ppsAcc)
{
    int iResult = TovixAlgCoreCommonFilterbankAnalysisFree(*ppsAcc);
    *ppsAcc = nullptr;
    // On this exit *ppsEmg is neither released nor cleared; the caller gets the result that
    // stopped the sequence.
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreCommonFilterbankAnalysisFree(*ppsEmg);
    *ppsEmg = nullptr;
    return iResult;
}

void TovixAlgCoreNeuroTremorPowerSpectrum(tTovixAlgCoreCommonFilterbankAnalysis* psFb, T_FLOAT** ppfRows,
                                          tTovixAlgCoreComplex** ppcSpectrum, T_FLOAT** ppfPsd, T_INT iNumChannels,
                                          T_INT iNumBins)
{
    if (iNumChannels < 1 || psFb == nullptr)
        return;
    TovixAlgCoreCommonFilterbankAnalysisProcess(psFb, ppfRows, ppcSpectrum);
    for (int c = 0; c < iNumChannels; ++c)
    {
        const tTovixAlgCoreComplex* pc = ppcSpectrum[c];
        T_FLOAT* pf = ppfPsd[c];
        // The spectrum rows are iFftOrder long, but only the first iNumBins are read, since the
        // rest mirrors them for real input. No scaling is applied: 3 + 4i gives 25.
        for (int k = 0; k < iNumBins; ++k)
            pf[k] = pc[k].re * pc[k].re + pc[k].im * pc[k].im;
    }
}
