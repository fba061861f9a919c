/*
 * Builds output spectra from bands of the input spectra, one frame at a time. Init judges each
 * entry of the chunk table once and derives its phase step per frame; Process relies on those
 * results, so it must get the same, unchanged table. A band goes from the input into ppcTemp1,
 * where it is resampled, scaled and rotated, and then into the sum in ppcTemp2, which is copied
 * out at the end. Table order matters, because a reference chunk overwrites what stands in its
 * band.
 */
#include "core/ctc/post_chunk_based_phone_splitter.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCtcPostChunkBasedPhoneSplitter tChunkSplitter;

const tTovixAlgCoreParam kPostChunkBasedPhoneSplitterSettings[] = {
    TOVIX_PARAM(tChunkSplitter, bActive, "bChunkPhoneChannelSplitterActive").byDefault(0),
};
const tTovixAlgCoreParamTable kPostChunkBasedPhoneSplitterSettingsTable =
    TOVIX_PARAM_TABLE("Chunk-based phone splitter settings", kPostChunkBasedPhoneSplitterSettings);
const tTovixAlgCoreParamTable* const kPostChunkBasedPhoneSplitterTables[] = {
    &kPostChunkBasedPhoneSplitterSettingsTable};
// The size expressions read ps, so Init has to store the channel, bin and chunk counts before it
// allocates.
const tTovixAlgCoreModuleArray kPostChunkBasedPhoneSplitterArrays[] = {
    TOVIX_MODULE_ARRAY(tChunkSplitter, pcModulationTerms, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
    TOVIX_MODULE_ARRAY(tChunkSplitter, pcModulators, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
    TOVIX_MODULE_ARRAY(tChunkSplitter, ppcCompressed, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tChunkSplitter, ppcTemp1, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tChunkSplitter, ppcTemp2, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tChunkSplitter, pbChunkUsable, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
};
const tTovixAlgCoreModuleType kPostChunkBasedPhoneSplitterType = TOVIX_MODULE_TYPE(
    tChunkSplitter, "Chunk_Based_Phine_Sp", "ChunkBasedPhoneSplitter", TOVIX_MODULE_PROFILER_UNDER_PARENT,
    kPostChunkBasedPhoneSplitterArrays, TOVIX_MODULE_COUNT(kPostChunkBasedPhoneSplitterArrays),
    kPostChunkBasedPhoneSplitterTables, TOVIX_MODULE_COUNT(kPostChunkBasedPhoneSplitterTables));

// Width of a compressed band in bins, halves away from zero.
int compressedLength(const tTovixAlgCoreCtcChunk* psChunk)
{
    // 10 bins with a factor of 4 give 2.5 and so 3. A factor of 0 makes the quotient infinite or
    // NaN; that, like a quotient above 1e8, counts as no extra bins and never reaches the
    // rounding.
    const T_FLOAT f = static_cast<T_FLOAT>(psChunk->iLenBins) / psChunk->fCompFactor;
    if (!std::isfinite(f) || f > 1e8f)
        return 0;
    return TovixAlgCoreMathRound(f);
}

// Resamples the band pcBand[0 .. L-1] along frequency by the factor c into
// itself: bin j takes position j c (linear interpolation), bins past the
// band's end are zero.  pcWork holds L values.
void compressBand(tTovixAlgCoreComplex* pcBand, tTovixAlgCoreComplex* pcWork, int L, T_FLOAT c)
{
    for (int j = 0; j < L; ++j)
    {
        const T_FLOAT x = static_cast<T_FLOAT>(j) * c;
        // A factor of 2 on 5 bins reads positions 0, 2 and 4, and bins 3 and 4 become zero. The
        // negated test also sends a NaN position to zero instead of into the cast below.
        if (!(x <= static_cast<T_FLOAT>(L - 1)))
        {
            pcWork[j].re = 0.0f;
            pcWork[j].im = 0.0f;
            continue;
        }
        const int i0 = static_cast<int>(x);
        // The last bin has no right neighbour, so it is paired with itself and i1 stays inside the
        // band.
        const int i1 = i0 + 1 < L ? i0 + 1 : i0;
        const T_FLOAT w = x - static_cast<T_FLOAT>(i0);
        pcWork[j].re = pcBand[i0].re + w * (pcBand[i1].re - pcBand[i0].re);
        pcWork[j].im = pcBand[i0].im + w * (pcBand[i1].im - pcBand[i0].im);
    }
    // Copied back only after the loop: with a factor of 0.5, bin 2 reads bin 1, which would
    // already be overwritten if the loop worked in place.
    TovixPalCopy1DComplex(pcWork, pcBand, L);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPostChunkBasedPhoneSplitterGetType()
{
    return &kPostChunkBasedPhoneSplitterType;
}

tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* TovixAlgCoreCtcPostChunkBasedPhoneSplitterInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iFrameshift, T_INT iNumChannelsIn,
    T_INT iNumChannelsOut, T_FLOAT fSampleRate, T_INT iNumOfChunk, tTovixAlgCoreCtcChunk** ppsChunk)
{
    if (iFftOrder < 2 || iFrameshift < 1 || iNumChannelsIn < 0 || iNumChannelsOut < 0 || iNumOfChunk < 0 ||
        (iNumOfChunk > 0 && ppsChunk == nullptr))
    {
        TovixAlgCoreMessage("Chunk-based phone splitter: invalid FFT length, frameshift, channels or chunk table.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tChunkSplitter* ps = TovixAlgCoreModuleCreate<tChunkSplitter>(&kPostChunkBasedPhoneSplitterType, psMemParent,
                                                                  psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    ps->iFftOrder = iFftOrder;
    ps->iNumBins = iFftOrder / 2 + 1;
    ps->iNumOfChunk = iNumOfChunk;
    ps->ppsChunk = ppsChunk;
    TovixAlgCoreParamTableSetDefaults(&kPostChunkBasedPhoneSplitterSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kPostChunkBasedPhoneSplitterSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kPostChunkBasedPhoneSplitterType, ps) != 0)
    {
        TovixAlgCoreCtcPostChunkBasedPhoneSplitterFree(ps);
        return nullptr;
    }
    for (int i = 0; i < iNumOfChunk; ++i)
    {
        const tTovixAlgCoreCtcChunk* psChunk = ppsChunk[i];
        ps->pbChunkUsable[i] = TovixAlgCoreCtcChunkUsable(psChunk, i, iNumChannelsIn, iNumChannelsOut,
                                                          ps->iNumBins, "Chunk-based phone splitter")
                                   ? 1
                                   : 0;
        // A chunk that is left out keeps a shift of 0 and still gets a modulator, since Process
        // advances the whole array without looking at pbChunkUsable.
        long long llShift = 0;
        if (ps->pbChunkUsable[i])
        {
            // From start bin 40 to start bin 10 the shift is 30; 20 bins with a factor of 2 add 10
            // more, which makes 40.
            llShift = static_cast<long long>(psChunk->iStartBinIn) - psChunk->iStartBinOut;
            if (psChunk->fCompFactor != 1.0f)
                llShift += compressedLength(psChunk);
        }
        // A band moved down by D bins turns by -2 pi D R / N per frame.
        TovixAlgCoreCtcModulatorInit(llShift, iFrameshift, iFftOrder, &ps->pcModulators[i],
                                     &ps->pcModulationTerms[i]);
    }
    return ps;
}

void TovixAlgCoreCtcPostChunkBasedPhoneSplitterProcess(tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut,
                                                       tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps,
                                                       tTovixAlgCoreCtcChunk** ppsChunk)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // All phases step together, once per call and before any chunk is used. A frame for which
    // Process is not called leaves them where they are.
    TovixAlgCoreCtcModulatorsAdvance(ps->pcModulators, ps->pcModulationTerms, ps->iNumOfChunk);
    for (int i = 0; i < ps->iNumOfChunk; ++i)
    {
        if (!ps->pbChunkUsable[i])
            continue;
        const tTovixAlgCoreCtcChunk* psChunk = ppsChunk[i];
        const int L = psChunk->iLenBins;
        const int iOut = psChunk->iStartBinOut;
        tTovixAlgCoreComplex* pcBand = ps->ppcTemp1[psChunk->iChOut] + iOut;
        TovixPalCopy1DComplex(ppcIn[psChunk->iChIn] + psChunk->iStartBinIn, pcBand, L);
        if (psChunk->fCompFactor != 1.0f)
            compressBand(pcBand, ps->ppcCompressed[psChunk->iChOut] + iOut, L, psChunk->fCompFactor);
        const tTovixAlgCoreComplex m = ps->pcModulators[i];
        // Gain and phase are merged, so each bin needs a single complex multiplication. A gain of
        // 0.5 and a phase of (0, -1) give (0, -0.5), which turns the bin (2, 0) into (0, -1).
        const T_FLOAT gr = psChunk->fGain * m.re;
        const T_FLOAT gi = psChunk->fGain * m.im;
        tTovixAlgCoreComplex* pcSum = ps->ppcTemp2[psChunk->iChOut] + iOut;
        for (int k = 0; k < L; ++k)
        {
            const tTovixAlgCoreComplex x = pcBand[k];
            const T_FLOAT yr = x.re * gr - x.im * gi;
            const T_FLOAT yi = x.re * gi + x.im * gr;
            pcBand[k].re = yr;
            pcBand[k].im = yi;
            // If a bin gets 3 from an ordinary chunk, then 5 from a reference chunk and then 2
            // from another ordinary one, it ends at 7; with the reference last it would end at 5.
            if (psChunk->bRef)
            {
                pcSum[k].re = yr;
                pcSum[k].im = yi;
            }
            else
            {
                pcSum[k].re += yr;
                pcSum[k].im += yi;
            }
        }
    }
    // A rotated chunk at bin 0 leaves an imaginary DC, which a real signal
    // cannot carry: folded into the real part.
    for (int i = 0; i < ps->iNumOfChunk; ++i)
    {
        if (!ps->pbChunkUsable[i] || ppsChunk[i]->iStartBinOut != 0 || ppsChunk[i]->iLenBins < 1)
            continue;
        // Done after all chunks are summed, so no later chunk can bring an imaginary part back.
        // Two chunks at bin 0 of one output visit it twice: (3, 1) becomes (4, 0), and the second
        // visit adds 0.
        tTovixAlgCoreComplex& dc = ps->ppcTemp2[ppsChunk[i]->iChOut][0];
        dc.re += dc.im;
        dc.im = 0.0f;
    }
    for (int o = 0; o < ps->iNumChannelsOut; ++o)
    {
        TovixPalCopy1DComplex(ps->ppcTemp2[o], ppcOut[o], ps->iNumBins);
        // Process does not clear ppcTemp2 at its start; the next frame's sum begins at zero
        // because of this line.
        TovixPalSet1DComplexToZero(ps->ppcTemp2[o], ps->iNumBins);
    }
}

int TovixAlgCoreCtcPostChunkBasedPhoneSplitterFree(tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps)
{
    // The next line reads ps, so null has to be caught here. Init also comes this way when its
    // arrays cannot be allocated.
    if (ps == nullptr)
        return 0;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kPostChunkBasedPhoneSplitterType, ps);
}
