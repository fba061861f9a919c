/*
 * Cuts each input spectrum into equal bands and writes each band to the bottom of an output
 * spectrum of its own. Init converts the widths from Hz to bins, tests the layout and prepares a
 * phase and a phase step for each sub-channel that moves. A layout that does not fit still yields
 * a module, but with bActive and bLayoutValid cleared, and Process then returns before it touches
 * phases or outputs. Otherwise Process advances the phases once and walks through the input bins
 * band by band.
 */
#include "core/ctc/post_phone_channel_splitter.h"

#include "core/ctc/chunk.h"
#include "core/ctc/subband_stage.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCtcPostPhoneChannelSplitter tPhone;

const tTovixAlgCoreParam kPostPhoneChannelSplitterSettings[] = {
    TOVIX_PARAM(tPhone, bActive, "bPhoneChannelSplitterActive").byDefault(1),
};
const tTovixAlgCoreParamTable kPostPhoneChannelSplitterSettingsTable =
    TOVIX_PARAM_TABLE("Phone channel splitter settings", kPostPhoneChannelSplitterSettings);
const tTovixAlgCoreParamTable* const kPostPhoneChannelSplitterTables[] = {&kPostPhoneChannelSplitterSettingsTable};
// Sized by iNumModulators and iNumRefBins, which Init sets to 0 for an invalid layout, so no array
// is sized from a refused width.
const tTovixAlgCoreModuleArray kPostPhoneChannelSplitterArrays[] = {
    TOVIX_MODULE_ARRAY(tPhone, pcModulators, TovixAlgCoreAtLeastOne(ps->iNumModulators)),
    TOVIX_MODULE_ARRAY(tPhone, pcModulationTerms, TovixAlgCoreAtLeastOne(ps->iNumModulators)),
    TOVIX_MODULE_ARRAY(tPhone, pcRefSig, TovixAlgCoreAtLeastOne(ps->iNumRefBins)),
};
const tTovixAlgCoreModuleType kPostPhoneChannelSplitterType =
    TOVIX_MODULE_TYPE(tPhone, "PhoneChannelSplitter", "Splitter", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kPostPhoneChannelSplitterArrays, TOVIX_MODULE_COUNT(kPostPhoneChannelSplitterArrays),
                      kPostPhoneChannelSplitterTables, TOVIX_MODULE_COUNT(kPostPhoneChannelSplitterTables));

// Empty when the layout fits, else the limit it breaks.
const char* layoutProblem(const tPhone* ps)
{
    const long S = ps->iNumSubChannelsPerChannel;
    const long B = ps->iBSubChannel;
    const long iMaxBin = ps->iFftOrder / 2;
    if (S < 1)
        return "at least one sub-channel per channel is needed";
    if (B < 1)
        return "a sub-channel must span at least one bin";
    if (static_cast<long>(ps->iNumChannelsIn) * S > ps->iNumChannelsOut)
        return "fewer output channels than input channels times sub-channels";
    // The highest input bin read is S(B+1) - 2: 3 sub-channels of 20 bins use bins 0 to 19, 20 to
    // 40 and 41 to 61, and 3 * 21 - 2 = 61.
    if (S * (B + 1) - 2 > iMaxBin)
        return "the sub-channels need bins above N/2";
    // Matters for a single sub-channel: with N = 512, B = 257 passes the test above (256 is not
    // more than 256), but Process writes output bin B, and the last bin is 256.
    if (B > iMaxBin)
        return "a sub-channel is wider than N/2 bins";
    if (ps->iBRefSig < 0)
        return "the reference band has a negative width";
    if (ps->iRefSigStartBin < 0)
        return "the reference band would start below bin 0";
    if (static_cast<long>(ps->iRefSigStartBin) + ps->iBRefSig - 1 > iMaxBin)
        return "the reference band reaches above N/2";
    // Process takes the reference band from ppcIn[0], which does not exist without inputs.
    if (ps->iBRefSig > 0 && ps->iNumChannelsIn < 1)
        return "the reference band needs an input channel";
    return "";
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPostPhoneChannelSplitterGetType()
{
    return &kPostPhoneChannelSplitterType;
}

tTovixAlgCoreCtcPostPhoneChannelSplitter* TovixAlgCoreCtcPostPhoneChannelSplitterInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iFrameshift, T_INT iNumChannelsIn,
    T_INT iNumChannelsOut, T_INT iNumSubChannelsPerChannel, T_FLOAT fSampleRate, T_FLOAT fBRefSig,
    T_FLOAT fBSubChannel)
{
    // The negated comparison also refuses a NaN sample rate.
    if (iFftOrder < 2 || iFrameshift < 1 || iNumChannelsIn < 0 || iNumChannelsOut < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Phone channel splitter: invalid FFT length, frameshift, channels or sample rate.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // layoutProblem reads the FFT length, the channel counts and S from ps, and Init sets none of
    // them itself, so the creator has to store what it is given here.
    tPhone* ps = TovixAlgCoreCtcSubbandModuleCreate<tPhone>(&kPostPhoneChannelSplitterType, psMemParent,
                                                            psProfilerParent, iFrameshift, fSampleRate, iFftOrder,
                                                            iNumChannelsIn, iNumChannelsOut, iNumSubChannelsPerChannel);
    if (ps == nullptr)
        return nullptr;
    ps->fBRefSig = fBRefSig;
    ps->fBSubChannel = fBSubChannel;
    // Values no spectrum holds stay out of every spectrum (the layout check
    // refuses them) instead of overflowing.
    TovixAlgCoreCtcSubbandBandsInBins(fSampleRate, iFftOrder, fBRefSig, fBSubChannel, &ps->iBRefSig,
                                      &ps->iBSubChannel, &ps->iRefSigStartBin);
    TovixAlgCoreParamTableSetDefaults(&kPostPhoneChannelSplitterSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kPostPhoneChannelSplitterSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);

    const char* pcProblem = layoutProblem(ps);
    ps->bLayoutValid = pcProblem[0] == '\0' ? 1 : 0;
    if (!ps->bLayoutValid)
    {
        // With as many outputs as inputs the family never runs the splitter:
        // then the limit is only noted.
        TovixAlgCoreMessagef(iNumChannelsIn != iNumChannelsOut ? TOVIX_MESSAGE_ERROR : TOVIX_MESSAGE_DEBUG,
                             "Phone channel splitter: %s (%d input and %d output channels, %d sub-channels of %d "
                             "bins, reference band of %d bins from bin %d, %d bins). The splitter is switched off.",
                             pcProblem, static_cast<int>(iNumChannelsIn), static_cast<int>(iNumChannelsOut),
                             static_cast<int>(iNumSubChannelsPerChannel), static_cast<int>(ps->iBSubChannel),
                             static_cast<int>(ps->iBRefSig), static_cast<int>(ps->iRefSigStartBin),
                             static_cast<int>(iFftOrder / 2 + 1));
        // Cleared after the configuration was read, so the key cannot switch an invalid layout on.
        ps->bActive = 0;
    }
    // Sub-channel 0 stays where it is and needs no phase, hence S - 1. Both counts must be set
    // before the arrays are allocated from them.
    ps->iNumModulators = ps->bLayoutValid ? iNumSubChannelsPerChannel - 1 : 0;
    ps->iNumRefBins = ps->bLayoutValid ? ps->iBRefSig : 0;
    if (TovixAlgCoreModuleAllocArrays(&kPostPhoneChannelSplitterType, ps) != 0)
    {
        TovixAlgCoreCtcPostPhoneChannelSplitterFree(ps);
        return nullptr;
    }
    for (int k = 1; k <= ps->iNumModulators; ++k)
    {
        // Sub-channel k moves down by D bins; per frame its phase must turn
        // by -2 pi D R / N.
        const long long llMove = static_cast<long long>(k) * (ps->iBSubChannel + 1) - 1;
        // For B = 20, k = 1 moves by 20 bins and k = 2 by 41. With R / N = 1/4 that is 5 full
        // turns per frame, so no rotation, and 10.25 turns, so a quarter turn back.
        TovixAlgCoreCtcModulatorInit(llMove, iFrameshift, iFftOrder, &ps->pcModulators[k - 1],
                                     &ps->pcModulationTerms[k - 1]);
    }
    return ps;
}

void TovixAlgCoreCtcPostPhoneChannelSplitterProcess(tTovixAlgCoreCtcPostPhoneChannelSplitter* ps,
                                                    tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut)
{
    if (!ps->bLayoutValid)
        return;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int S = ps->iNumSubChannelsPerChannel;
    const int B = ps->iBSubChannel;
    const int iNumBins = ps->iFftOrder / 2 + 1;
    const int iRef = ps->iRefSigStartBin;
    const int iRefLen = ps->iNumRefBins;
    if (iRefLen > 0)
        TovixPalCopy1DComplex(ppcIn[0] + iRef, ps->pcRefSig, iRefLen);
    // Stays outside the channel loop: every input channel uses the same S - 1 phases, and
    // advancing them per channel would turn them too fast.
    TovixAlgCoreCtcModulatorsAdvance(ps->pcModulators, ps->pcModulationTerms, ps->iNumModulators);
    for (int c = 0; c < ps->iNumChannelsIn; ++c)
    {
        const tTovixAlgCoreComplex* pcIn = ppcIn[c];
        // p is the next unread input bin. For B = 20 it is 20 after sub-channel 0, 21 after the DC
        // bin of sub-channel 1 and 41 after its band, so the bands never share a bin.
        int p = 0;
        for (int s = 0; s < S; ++s)
        {
            tTovixAlgCoreComplex* pcOut = ppcOut[c * S + s];
            if (s == 0)
            {
                TovixPalCopy1DComplex(pcIn, pcOut, B);
                // Input bin B is not part of sub-channel 0; it serves as the DC of sub-channel 1
                // if there is one.
                pcOut[B].re = 0.0f;
                pcOut[B].im = 0.0f;
                p = B;
            }
            else
            {
                // A real signal has a real DC, so only the real part is taken, and it is not
                // rotated.
                pcOut[0].re = pcIn[p].re;
                pcOut[0].im = 0.0f;
                ++p;
                const tTovixAlgCoreComplex m = ps->pcModulators[s - 1];
                for (int k = 0; k < B; ++k)
                {
                    // Bin p + k lands at 1 + k, since output bin 0 already holds the DC. The
                    // product of x = (1, 2) and m = (0, -1) is (2, -1).
                    const tTovixAlgCoreComplex x = pcIn[p + k];
                    pcOut[1 + k].re = x.re * m.re - x.im * m.im;
                    pcOut[1 + k].im = x.re * m.im + x.im * m.re;
                }
                p += B;
            }
            if (iRefLen > 0)
                TovixPalCopy1DComplex(ps->pcRefSig, pcOut + iRef, iRefLen);
            TovixPalSet1DComplexToZero(pcOut + B + 1, iNumBins - B - 1);
        }
    }
    // Outputs beyond In x S carry nothing (rather than an old frame).
    for (int o = ps->iNumChannelsIn * S; o < ps->iNumChannelsOut; ++o)
        TovixPalSet1DComplexToZero(ppcOut[o], iNumBins);
}

int TovixAlgCoreCtcPostPhoneChannelSplitterFree(tTovixAlgCoreCtcPostPhoneChannelSplitter* ps)
{
    return TovixAlgCoreModuleDestroy(&kPostPhoneChannelSplitterType, ps);
}
