/*
 * Builds a 0/1 weight per frequency bin once at init and multiplies it onto complex spectra every
 * frame. The cut-off frequencies act only through this mask: they are read from the configuration
 * first, rounded to bins and then turned into weights. Processing merely reads the finished mask,
 * which all channels share, so nothing is carried from one frame to the next.
 */
#include "core/uwsigpro/communication/underwater_telephony_bandpass.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/module_type.h"

namespace
{

typedef tTovixAlgCoreUnderwaterTelephonyBandpass tTelBp;

const tTovixAlgCoreParam kTelBpParams[] = {
    TOVIX_PARAM(tTelBp, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tTelBp, iLowCutOffFrequency, "LowCutOffFrequency").byDefault(0).shape(),
    TOVIX_PARAM(tTelBp, iHighCutOffFrequency, "HighCutOffFrequency").byDefault(3100).shape(),
};
const tTovixAlgCoreParamTable kTelBpTable = TOVIX_PARAM_TABLE("Telephony bandpass", kTelBpParams);
const tTovixAlgCoreParamTable* const kTelBpTables[] = {&kTelBpTable};
// The length expression refers to the instance, so iNumBins must be set before
// TovixAlgCoreModuleAllocArrays runs.
const tTovixAlgCoreModuleArray kTelBpArrays[] = {
    TOVIX_MODULE_ARRAY(tTelBp, pfBp, ps->iNumBins),
};
const tTovixAlgCoreModuleType kTelBpType =
    TOVIX_MODULE_TYPE(tTelBp, "Bandpass", "Bandpass", TOVIX_MODULE_PROFILER_ALWAYS, kTelBpArrays,
                      TOVIX_MODULE_COUNT(kTelBpArrays), kTelBpTables, TOVIX_MODULE_COUNT(kTelBpTables));

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyBandpassTable()
{
    return &kTelBpTable;
}

tTelBp* TovixAlgCoreUnderwaterTelephonyBandpassInit(tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                    const tTovixAlgCoreConfig* psList, const char* pcPrefix,
                                                    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                    T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the bandpass for underwater telephony module...", TOVIX_MESSAGE_DEBUG);
    // The negated comparison also turns away a sample rate that is not a number. Zero channels are
    // accepted; the channel loop in Process is then empty.
    if (iFrameshift < 1 || iFftSize < 2 || !(fSampleRate > 0.0f) || iNumChannels < 0)
        return nullptr;
    tTelBp* ps = TovixAlgCoreModuleCreate<tTelBp>(&kTelBpType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iFftSize = iFftSize;
    ps->iNumChannels = iNumChannels;
    ps->iNumBins = iFftSize / 2 + 1;
    // Defaults go in first, so a null list still leaves cut-offs of 0 and 3100 Hz to compute the
    // mask from.
    TovixAlgCoreParamTableSetDefaults(&kTelBpTable, ps, iFrameshift, fSampleRate);
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(&kTelBpTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kTelBpType, ps) != 0)
    {
        TovixAlgCoreUnderwaterTelephonyBandpassFree(ps);
        return nullptr;
    }
    const int K = ps->iNumBins;
    ps->fBinWidth = fSampleRate / (T_FLOAT)iFftSize;
    // At 16000 Hz and N = 512 the bin width is 31.25 Hz and K = 257; 3100 Hz then gives 99.2,
    // rounded to bin 99, and with a low cut-off of 0 Hz bins 0 to 99 pass.
    ps->iHighBin = (T_INT)std::lround((double)ps->iHighCutOffFrequency / ps->fBinWidth);
    ps->iLowBin = (T_INT)std::lround((double)ps->iLowCutOffFrequency / ps->fBinWidth);
    // Start from a mask that blocks everything; it stays so when neither branch below applies. The
    // comparison is made on rounded bins: at a width of 31.25 Hz, cut-offs of 1000 and 1010 Hz
    // both land on bin 32 and nothing passes.
    for (int k = 0; k < K; k++)
        ps->pfBp[k] = 0.0f;
    if (ps->iHighBin > K)
    {
        // Disabled, as the message says: the spectrum passes unchanged.
        TovixAlgCoreMessage("Modulation frequency out of bounds. Bandpass disabled. Check your config!",
                            TOVIX_MESSAGE_WARNING);
        for (int k = 0; k < K; k++)
            ps->pfBp[k] = 1.0f;
    }
    else if (ps->iLowBin < ps->iHighBin)
    {
        // Clamping keeps the writes inside pfBp: a negative low cut-off can give a negative bin,
        // and a high bin of exactly K reaches this branch and is cut to K - 1.
        const int iFrom = ps->iLowBin > 0 ? ps->iLowBin : 0;
        const int iTo = ps->iHighBin < K - 1 ? ps->iHighBin : K - 1;
        for (int k = iFrom; k <= iTo; k++)
            ps->pfBp[k] = 1.0f;
    }
    return ps;
}

// bActive is not consulted here; skipping the stage is left to the caller.
void TovixAlgCoreUnderwaterTelephonyBandpassProcess(tTelBp* ps, tTovixAlgCoreComplex** ppcIn,
                                                    tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    for (int c = 0; c < ps->iNumChannels; c++)
        for (int k = 0; k < ps->iNumBins; k++)
        {
            // Each output bin depends only on the same input bin, which is what allows input and
            // output to share rows.
            ppcOut[c][k].re = ppcIn[c][k].re * ps->pfBp[k];
            ppcOut[c][k].im = ppcIn[c][k].im * ps->pfBp[k];
        }
}

int TovixAlgCoreUnderwaterTelephonyBandpassFree(tTelBp* ps)
{
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kTelBpType, ps);
}
