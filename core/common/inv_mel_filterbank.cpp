/*
 * Spreads mel band values over the frequency bins by adding each band's weight row, scaled by the
 * band value, at that band's place in the output. Init builds the fixed tables once, and Process
 * only reads them. Process clears the output, then runs one shared loop in its plain or its AVX2
 * build. Free releases the tables through the type record that Init created them with.
 */
#include "core/common/inv_mel_filterbank.h"

#include "core/common/mel_bands.h"
#include "core/pal/pal.h"
#include "core/pal/pal_lanes.h"

namespace
{

typedef tTovixAlgCoreCommonInvMelFilterbank tInvMel;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MEL_BAND_ARRAYS(tInvMel),
    TOVIX_MODULE_ARRAY(tInvMel, pfRelMelBandLengths, ps->iNumMelBands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tInvMel, "Invmelfb", "Inverse mel filterbank", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonInvMelFilterbankGetType()
{
    return &kType;
}

tTovixAlgCoreCommonInvMelFilterbank* TovixAlgCoreCommonInvMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            T_INT iNumBins, T_INT iNumMelBands,
                                                                            T_FLOAT fMaxFreq)
{
    tInvMel* psInv = tovixmel::createBands<tInvMel>(&kType, psMemParent, iNumBins, iNumMelBands, fMaxFreq, true);
    if (psInv == nullptr)
        return nullptr;
    // The share of all bins that a row covers: 16 weights over 256 bins give 0.0625. Both operands
    // are cast first, as an integer division would give 0 for a row shorter than iNumBins.
    for (T_INT k = 0; k < iNumMelBands; k++)
        psInv->pfRelMelBandLengths[k] =
            static_cast<T_FLOAT>(psInv->piMelBandLengths[k]) / static_cast<T_FLOAT>(iNumBins);
    return psInv;
}

namespace
{
// The bands' weighted contributions added band after band, eight bins at a
// time (y + w b per bin, as in the tail), compiled for every x86-64 and for
// AVX2 (pal_lanes.h).  The filter rows are the module's own, never the
// output.
TOVIX_PAL_LANES_INLINE void addBands(const tTovixAlgCoreCommonInvMelFilterbank* psInvMel, const T_FLOAT* pfBands,
                                     T_FLOAT* pfBins)
{
    for (T_INT k = 0; k < psInvMel->iNumMelBands; k++)
    {
        const T_FLOAT* __restrict pfW = psInvMel->ppfMelFilters[k];
        // Weight 0 of a row belongs to bin piMelBandEdges[k], so edge plus length must stay within
        // iNumBins.
        T_FLOAT* __restrict pfY = pfBins + psInvMel->piMelBandEdges[k];
        const T_FLOAT fBand = pfBands[k];
        const tLanes band = TOVIX_LANES_SPLAT(fBand);
        const T_INT n = psInvMel->piMelBandLengths[k];
        T_INT i = 0;
        for (; i + kLanes <= n; i += kLanes)
            TOVIX_LANES_STORE(pfY + i, TOVIX_LANES_LOAD(pfY + i) + TOVIX_LANES_LOAD(pfW + i) * band);
        // The fewer than kLanes bins left over: with eight lanes, a row of 19 weights runs 16
        // above and 3 here.
        for (; i < n; i++)
            pfY[i] += pfW[i] * fBand;
    }
}

void addBandsPlain(const tTovixAlgCoreCommonInvMelFilterbank* psInvMel, const T_FLOAT* pfBands, T_FLOAT* pfBins)
{
    addBands(psInvMel, pfBands, pfBins);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
TOVIX_PAL_LANES_AVX2_FN void addBandsAvx2(const tTovixAlgCoreCommonInvMelFilterbank* psInvMel,
                                          const T_FLOAT* pfBands, T_FLOAT* pfBins)
{
    addBands(psInvMel, pfBands, pfBins);
}
#endif
}  // namespace

void TovixAlgCoreCommonInvMelFilterbankProcess(const tTovixAlgCoreCommonInvMelFilterbank* psInvMel,
                                               const T_FLOAT* pfBands, T_FLOAT* pfBins)
{
    // The rows only add, so old content would otherwise stay in the sum. This runs before pfBands
    // is read, so the two buffers must not overlap.
    TovixPalSet1DFloatToZero(pfBins, psInvMel->iNumBins);
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
    // Asked at run time, since AVX2 instructions fault on a processor without them.
    if (TovixPalLanesIsa() == TOVIX_PAL_LANES_AVX2)
    {
        addBandsAvx2(psInvMel, pfBands, pfBins);
        return;
    }
#endif
    addBandsPlain(psInvMel, pfBands, pfBins);
}

int TovixAlgCoreCommonInvMelFilterbankFree(tTovixAlgCoreCommonInvMelFilterbank* psInvMel)
{
    return TovixAlgCoreModuleDestroy(&kType, psInvMel);
}
