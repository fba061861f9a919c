/*
 * Adds bands of the arriving spectra into output spectra and turns them by phases that advance
 * with each frame. Init decides once which chunks can be used and derives their phase steps;
 * Process relies on both, so it has to get the table Init saw, unchanged. The sums are built in
 * ppcTemp1, which is cleared at the start of a frame and copied to the outputs at its end.
 * Reference chunks are skipped and add nothing to an output.
 */
#include "core/ctc/pre_chunk_based_phone_combiner.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner tChunkComb;

const tTovixAlgCoreParam kPreChunkBasedPhoneCombinerSettings[] = {
    TOVIX_PARAM(tChunkComb, bActive, "bChunkPhoneChannelCombinerActive").byDefault(1),
};
const tTovixAlgCoreParamTable kPreChunkBasedPhoneCombinerSettingsTable =
    TOVIX_PARAM_TABLE("Chunk-based phone combiner settings", kPreChunkBasedPhoneCombinerSettings);
const tTovixAlgCoreParamTable* const kPreChunkBasedPhoneCombinerTables[] = {&kPreChunkBasedPhoneCombinerSettingsTable};
const tTovixAlgCoreModuleArray kPreChunkBasedPhoneCombinerArrays[] = {
    TOVIX_MODULE_ARRAY(tChunkComb, pcModulationTerms, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
    TOVIX_MODULE_ARRAY(tChunkComb, pcModulators, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
    TOVIX_MODULE_ARRAY(tChunkComb, ppcTemp1, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFftOrder / 2 + 1),
    TOVIX_MODULE_ARRAY(tChunkComb, pbChunkUsable, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
};
const tTovixAlgCoreModuleType kPreChunkBasedPhoneCombinerType = TOVIX_MODULE_TYPE(
    tChunkComb, "Chunk_Based_Phone_Combiner", "ChunkBasedPhoneCombiner", TOVIX_MODULE_PROFILER_UNDER_PARENT,
    kPreChunkBasedPhoneCombinerArrays, TOVIX_MODULE_COUNT(kPreChunkBasedPhoneCombinerArrays),
    kPreChunkBasedPhoneCombinerTables, TOVIX_MODULE_COUNT(kPreChunkBasedPhoneCombinerTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerGetType()
{
    return &kPreChunkBasedPhoneCombinerType;
}

tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner*
TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerInit(const tTovixAlgCoreConfig* psConfig,
                                                                 tTovixAlgCoreMemManagement* psMemParent,
                                                                 tTovixAlgCoreProfiler* psProfilerParent,
                                                                 T_INT iFftOrder, T_INT iFrameshift,
                                                                 T_INT iNumChannelsIn, T_INT iNumChannelsOut,
                                                                 T_FLOAT fSampleRate, T_INT iNumOfChunk,
                                                                 tTovixAlgCoreCtcChunk** ppsChunk)
{
    // A table without chunks is valid and may come as a null pointer; the outputs are then zero.
    if (iFftOrder < 2 || iFrameshift < 1 || iNumChannelsIn < 0 || iNumChannelsOut < 0 || iNumOfChunk < 0 ||
        (iNumOfChunk > 0 && ppsChunk == nullptr))
    {
        TovixAlgCoreMessage("Chunk-based phone combiner: invalid FFT length, frameshift, channels or chunk table.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tChunkComb* ps = TovixAlgCoreModuleCreate<tChunkComb>(&kPreChunkBasedPhoneCombinerType, psMemParent,
                                                          psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    ps->iNumOfChunk = iNumOfChunk;
    ps->ppsChunk = ppsChunk;
    TovixAlgCoreParamTableSetDefaults(&kPreChunkBasedPhoneCombinerSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kPreChunkBasedPhoneCombinerSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kPreChunkBasedPhoneCombinerType, ps) != 0)
    {
        TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerFree(ps);
        return nullptr;
    }
    const int K = iFftOrder / 2 + 1;
    for (int i = 0; i < iNumOfChunk; ++i)
    {
        const tTovixAlgCoreCtcChunk* psChunk = ppsChunk[i];
        // The null test comes first, since the code below reads psChunk; an empty table entry is
        // simply left out.
        bool bUsable = psChunk != nullptr && TovixAlgCoreCtcChunkUsable(psChunk, i, iNumChannelsIn, iNumChannelsOut,
                                                                         K, "Chunk-based phone combiner");
        // Process computes s % r with the rounded factor r, so a factor that rounds to 0 would
        // divide by zero. 0.5 rounds up to 1 and is accepted; as a negated test, the condition
        // also refuses NaN.
        if (bUsable && !(psChunk->fCompFactor >= 0.5f && std::isfinite(psChunk->fCompFactor)))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "Chunk-based phone combiner: chunk %d has the compression factor %g, which rounds "
                                 "to no bin (0.5 or more is needed). The chunk is left out.",
                                 i, static_cast<double>(psChunk->fCompFactor));
            bUsable = false;
        }
        ps->pbChunkUsable[i] = bUsable ? 1 : 0;
        long long llMove = 0;
        if (bUsable)
        {
            // Moving from bin 100 to bin 20 gives 80; 30 bins with a factor of 1.5 add 20 more, so
            // the phase step is made for 100 bins.
            llMove = static_cast<long long>(psChunk->iStartBinIn) - psChunk->iStartBinOut;
            if (psChunk->fCompFactor != 1.0f)
                llMove += TovixAlgCoreMathRound(static_cast<T_FLOAT>(psChunk->iLenBins) / psChunk->fCompFactor);
        }
        TovixAlgCoreCtcModulatorInit(llMove, iFrameshift, iFftOrder, &ps->pcModulators[i],
                                     &ps->pcModulationTerms[i]);
    }
    return ps;
}

void TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerProcess(
    tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut,
    tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps, tTovixAlgCoreCtcChunk** ppsChunk)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iFftOrder / 2 + 1;
    // Steps the phases of all chunks, used or not, once per call; a skipped chunk has a modulator
    // too.
    TovixAlgCoreCtcModulatorsAdvance(ps->pcModulators, ps->pcModulationTerms, ps->iNumOfChunk);
    // The rows collect sums, so what the last frame left has to go first. An output that no chunk
    // reaches stays zero and is copied out as such.
    TovixPalSet2DComplexToZero(ps->ppcTemp1, ps->iNumChannelsOut, K);
    for (int c = 0; c < ps->iNumOfChunk; ++c)
    {
        const tTovixAlgCoreCtcChunk* psChunk = ppsChunk[c];
        // The flag is tested first: a refused chunk may be a null entry, and bRef would then be
        // read through it.
        if (!ps->pbChunkUsable[c] || psChunk->bRef)
            continue;
        const int L = psChunk->iLenBins;
        const int so = psChunk->iStartBinOut;
        tTovixAlgCoreComplex* pcOut = ps->ppcTemp1[psChunk->iChOut] + so;
        const tTovixAlgCoreComplex* pcIn = ppcIn[psChunk->iChIn] + psChunk->iStartBinIn;
        TovixPalAdd1DComplexTo1DComplex(pcIn, pcOut, L);
        if (psChunk->fCompFactor != 1.0f)
        {
            // Each group of r bins takes the value of its first bin: with a factor of 3, 7 bins
            // take the values of bins 0, 0, 0, 3, 3, 3 and 6. No work row is needed, because a
            // held bin is overwritten only with itself. A factor of 1.2 rounds to 1 and leaves the
            // values as they are.
            const int r = TovixAlgCoreMathRound(psChunk->fCompFactor);
            int iHeld = 0;
            for (int s = 0; s < L; ++s)
            {
                if (s % r == 0)
                    iHeld = s;
                pcOut[s] = pcOut[iHeld];
            }
        }
        TovixPalMult1DComplexWithComplexScalar(pcOut, &ps->pcModulators[c], L);
        // Only a band that starts at output bin 0 touches the DC bin, which must stay real. The
        // imaginary part left by the rotation is added to the real one: (3, 1) becomes (4, 0).
        if (so == 0 && L > 0)
        {
            pcOut[0].re += pcOut[0].im;
            pcOut[0].im = 0.0f;
        }
    }
    // ppcOut is written only here, after the last read of ppcIn, and each row is written in full.
    for (int o = 0; o < ps->iNumChannelsOut; ++o)
        TovixPalCopy1DComplex(ps->ppcTemp1[o], ppcOut[o], K);
}

int TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerFree(
    tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps)
{
    return TovixAlgCoreModuleDestroy(&kPreChunkBasedPhoneCombinerType, ps);
}
