/*
 * Splits spectra into loudspeaker and subwoofer rows by multiplying every bin with a fixed real
 * weight. Init checks the sizes, loads the settings, allocates the arrays and then has
 * designCrossover turn the frequencies into bin limits and weights. That order matters: the
 * cut-off checks use frequencies from the table read before them, and the design writes into the
 * allocated arrays. Process only reads the weights, so a frequency changed in the struct after
 * init does not alter the output.
 */
#include "core/ambsim/sigsplit.h"

#include <cmath>
#include <cstdio>

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreAmbsimSigsplit tSplit;

const T_FLOAT kDefaultCutOffLsp = 100.0f;
const T_FLOAT kDefaultCutOffSub = 120.0f;

// The two cut-offs are read and checked by the module itself (their
// messages depend on each other).
const tTovixAlgCoreParam kSigsplitSettings[] = {
    TOVIX_PARAM(tSplit, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSplit, fSubMinFreq, "fSubMinFreq").byDefault(80.0).min(0.0).unit("Hz"),
    TOVIX_PARAM(tSplit, fSubMaxFreq, "fSubMaxFreq").byDefault(120.0).min(0.0).unit("Hz"),
    TOVIX_PARAM(tSplit, fLspMinFreq, "fLspMinFreq").byDefault(100.0).min(0.0).unit("Hz"),
    TOVIX_PARAM(tSplit, fLspMaxFreq, "fLspMaxFreq").byDefault(22050.0).min(0.0).unit("Hz"),
    TOVIX_PARAM(tSplit, fFiltCutOffLspFreq, "fFiltCutOffLspFreq").byDefault(kDefaultCutOffLsp).min(0.0).unit("Hz")
        .ownerChecks(),
    TOVIX_PARAM(tSplit, fFiltCutOffSubFreq, "fFiltCutOffSubFreq").byDefault(kDefaultCutOffSub).min(0.0).unit("Hz")
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSigsplitTable = TOVIX_PARAM_TABLE("Signal splitting settings", kSigsplitSettings);
const tTovixAlgCoreParamTable* const kSigsplitTables[] = {&kSigsplitTable};

// The sizes are expressions on ps, so iNumBins has to be set before the arrays are allocated.
const tTovixAlgCoreModuleArray kSigsplitArrays[] = {
    TOVIX_MODULE_ARRAY(tSplit, pfSplitFiltLsp, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSplit, pfSplitFiltSub, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSplit, pcSubOutTemp, ps->iNumBins),
};
const tTovixAlgCoreModuleType kSigsplitType = TOVIX_MODULE_TYPE(
    tSplit, "Sigsplit", "Signal splitting", TOVIX_MODULE_PROFILER_UNDER_PARENT, kSigsplitArrays,
    TOVIX_MODULE_COUNT(kSigsplitArrays), kSigsplitTables, TOVIX_MODULE_COUNT(kSigsplitTables));

void warn(const char* pcText)
{
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
}

// Reads the two cut-offs with their checks (the module's defaults stand).
void readCutOffs(tSplit* ps, const tTovixAlgCoreConfig* psList, const char* pcPrefix)
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* psLsp =
        TovixAlgCoreParamFindElement(&kSigsplitTable, ps, &ps->fFiltCutOffLspFreq, &iRow, &iCol);
    const tTovixAlgCoreParam* psSub =
        TovixAlgCoreParamFindElement(&kSigsplitTable, ps, &ps->fFiltCutOffSubFreq, &iRow, &iCol);
    // These two hold the accepted values and start at the defaults. A cut-off that is missing or
    // rejected therefore still takes part in the comparison of the pair below, with its default.
    T_FLOAT fLsp = kDefaultCutOffLsp;
    T_FLOAT fSub = kDefaultCutOffSub;
    ps->fFiltCutOffLspFreq = kDefaultCutOffLsp;
    ps->fFiltCutOffSubFreq = kDefaultCutOffSub;
    // The lower bound is fSubMinFreq, which the table read has already filled in. With 80 Hz
    // there, a loudspeaker cut-off of 60 Hz is refused and 100 Hz is used.
    if (TovixAlgCoreParamReadElement(psLsp, ps, pcPrefix, psList, ps->iFrameshift, ps->fSampleRate, 0, 0) != 0)
    {
        warn("SignalSplitting: Cut-off freq of lsp not found in scenario! Cut-off freq of lsp is set to default.");
    }
    else if (ps->fFiltCutOffLspFreq < ps->fSubMinFreq)
    {
        warn("SignalSplitting: Cut-off freq of lsp must be higher than min freq of sub! Cut-off freq of lsp is set "
             "to default.");
    }
    else
    {
        fLsp = ps->fFiltCutOffLspFreq;
    }
    if (TovixAlgCoreParamReadElement(psSub, ps, pcPrefix, psList, ps->iFrameshift, ps->fSampleRate, 0, 0) != 0)
        warn("SignalSplitting: Cut-off freq of subw not found in scenario! Cut-off freq of subw is set to default.");
    else
        fSub = ps->fFiltCutOffSubFreq;
    // A crossed pair is dropped as a whole, because replacing one value could leave the two
    // crossed again: 150 and 130 Hz become 100 and 120 Hz. Equal cut-offs pass.
    if (fLsp > fSub)
    {
        warn("SignalSplitting: Cut-off frequency of loudspeakers must be below subwoofer! They are set to default.");
        ps->fFiltCutOffLspFreq = kDefaultCutOffLsp;
        ps->fFiltCutOffSubFreq = kDefaultCutOffSub;
    }
    else
    {
        // Written back even when unchanged, since a rejected value is still in the struct at this
        // point.
        ps->fFiltCutOffLspFreq = fLsp;
        ps->fFiltCutOffSubFreq = fSub;
    }
}

// Bins and weights of the crossover from the frequencies.
void designCrossover(tSplit* ps)
{
    // Width of one bin in Hz, 46.875 for 48000 Hz and an FFT size of 1024.
    const double w = static_cast<double>(ps->fSampleRate) / static_cast<double>(ps->iFftSize);
    // First bin strictly above the minimum, even if the minimum falls exactly on a bin: with 10 Hz
    // bins, 80 Hz gives bin 9.
    ps->iSubMinBin = static_cast<T_INT>(ps->fSubMinFreq / w) + 1;
    if (ps->fFiltCutOffSubFreq > ps->fSubMaxFreq)
    {
        ps->fFiltCutOffSubFreq = ps->fSubMaxFreq;
        warn("SignalSplitting: Cut-off frequency of subwoofer is higher than max! It is set to max.");
    }
    // Adding 0.5 before rounding gives the first bin strictly above a non-negative cut-off: with
    // 10 Hz bins, 120 Hz gives lround(12.5) = 13. The loudspeaker cut-off is truncated instead, so
    // 100 Hz gives bin 10 and the ramp lies between the two.
    ps->iSubCutBin = static_cast<T_INT>(std::lround(ps->fFiltCutOffSubFreq / w + 0.5));
    if (ps->fFiltCutOffLspFreq < ps->fLspMinFreq)
    {
        ps->fFiltCutOffLspFreq = ps->fLspMinFreq;
        warn("SignalSplitting: Cut-off frequency of loudspeakers is below min! It is set to min.");
    }
    ps->iLspCutBin = static_cast<T_INT>(ps->fFiltCutOffLspFreq / w);
    // The loudspeakers must not start fading in below the first bin the subwoofer can play. The
    // subwoofer edge is looked at only when this limit applies.
    if (ps->iLspCutBin < ps->iSubMinBin)
    {
        ps->iLspCutBin = ps->iSubMinBin;
        warn("SignalSplitting: Cut-off subband of loudspeakers is below min subband of subwoofer! It is set to min "
             "subband of subwoofer.");
        if (ps->iSubCutBin < ps->iSubMinBin)
        {
            ps->iSubCutBin = ps->iSubMinBin + 1;
            warn("SignalSplitting: Cut-off subband of subwoofer is below min subband of subwoofer! It is set to "
                 "min+1 subband of subwoofer.");
        }
    }
    // Non-negative, ordered cut-offs differ by at least one bin after the two roundings, so
    // equality stems from the limits applied above. One edge is moved by a bin; which one depends
    // on how far each moved edge would lie from its own frequency limit. Edges one bin apart have
    // no bin between them, so the weight then jumps from 0 to 1.
    if (ps->iLspCutBin == ps->iSubCutBin)
    {
        if (std::fabs((ps->iLspCutBin - 1) * w - ps->fLspMinFreq) >=
            std::fabs((ps->iSubCutBin + 1) * w - ps->fSubMaxFreq))
            ps->iLspCutBin -= 1;
        else
            ps->iSubCutBin += 1;
    }
    // Exclusive upper limit, held to the array length: 22050 Hz at 46.875 Hz per bin gives 470, so
    // bin 469 is the last one played.
    const T_INT iMax = static_cast<T_INT>(ps->fLspMaxFreq / w);
    ps->iLspMaxBin = iMax < ps->iNumBins ? iMax : ps->iNumBins;
    const int B = ps->iNumBins;
    // The edges come from settings and may lie beyond the spectrum; clamping the loop bounds keeps
    // every write inside the arrays.
    auto clampBin = [B](int k) { return k < 0 ? 0 : (k > B ? B : k); };
    T_FLOAT* pfLsp = ps->pfSplitFiltLsp;
    for (int k = 0; k < clampBin(ps->iLspCutBin + 1); ++k)
        pfLsp[k] = 0.0f;
    // Linear ramp between the edges. With edges 10 and 13, bins 11 and 12 get 1/3 and 2/3. The
    // loop has a bin to visit only if the edges are at least 2 apart, so the divisor cannot be
    // zero.
    for (int k = clampBin(ps->iLspCutBin + 1); k < clampBin(ps->iSubCutBin); ++k)
        pfLsp[k] = 1.0f - static_cast<T_FLOAT>(ps->iSubCutBin - k) /
                              static_cast<T_FLOAT>(ps->iSubCutBin - ps->iLspCutBin);
    for (int k = clampBin(ps->iSubCutBin); k < clampBin(ps->iLspMaxBin); ++k)
        pfLsp[k] = 1.0f;
    // Has to come after the ramp, which may reach past iLspMaxBin and is cut off here.
    for (int k = clampBin(ps->iLspMaxBin); k < B; ++k)
        pfLsp[k] = 0.0f;
    // Both weights add up to 1 inside this range. Without the upper bound the subwoofer would get
    // 1 - 0, full level, above the loudspeakers' range.
    for (int k = 0; k < B; ++k)
        ps->pfSplitFiltSub[k] = (k >= ps->iSubMinBin && k < ps->iLspMaxBin) ? 1.0f - pfLsp[k] : 0.0f;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSigsplitGetType()
{
    return &kSigsplitType;
}

tTovixAlgCoreAmbsimSigsplit* TovixAlgCoreAmbsimSigsplitInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                            const char* pcLongName, const char* pcPrefix,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                            T_INT iNumAuxLspOut, T_INT iNumAuxSubOut)
{
    (void)pcLongName;
    // More subwoofers than rows would make the count of full-range rows in Process negative.
    if (iFrameshift < 1 || iFftSize < 2 || fSampleRate <= 0.0f || iNumAuxLspOut < 0 || iNumAuxSubOut < 0 ||
        iNumAuxSubOut > iNumAuxLspOut)
        return nullptr;
    tSplit* ps = TovixAlgCoreAmbsimSpectralCreate<tSplit>(&kSigsplitType, psMemParent, psProfilerParent, iFrameshift,
                                                          fSampleRate, iFftSize, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    ps->iNumAuxSubOut = iNumAuxSubOut;
    // The defaults go in first, so a null psList still leaves a complete set of frequencies for
    // the design.
    TovixAlgCoreParamTableSetDefaults(&kSigsplitTable, ps, iFrameshift, fSampleRate);
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    TovixAlgCoreAmbsimJoinPrefix(acPrefix, pcPrefix, pcKey);
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(&kSigsplitTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
        readCutOffs(ps, psList, acPrefix);
    }
    if (TovixAlgCoreModuleAllocArrays(&kSigsplitType, ps) != 0)
    {
        TovixAlgCoreAmbsimSigsplitFree(ps);
        return nullptr;
    }
    TovixPalSet1DComplexToZero(ps->pcSubOutTemp, ps->iNumBins);
    designCrossover(ps);
    return ps;
}

void TovixAlgCoreAmbsimSigsplitProcess(tTovixAlgCoreAmbsimSigsplit* ps, tTovixAlgCoreComplex** ppcIn,
                                       tTovixAlgCoreComplex** ppcOut)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int B = ps->iNumBins;
    const int S = ps->iNumAuxSubOut;
    const int F = ps->iNumAuxLspOut - S;
    // The subwoofer rows are summed up with += and need a zero start, which also silences a row
    // whose group is empty. ppcIn must not share memory with ppcOut, or it would be erased here
    // before it is read.
    TovixPalSet2DComplexToZero(ppcOut, ps->iNumAuxLspOut, B);
    const T_FLOAT* pfLsp = ps->pfSplitFiltLsp;
    const T_FLOAT* pfSub = ps->pfSplitFiltSub;
    for (int i = 0; i < F; ++i)
        for (int k = 0; k < B; ++k)
        {
            ppcOut[i][k].re = pfLsp[k] * ppcIn[i][k].re;
            ppcOut[i][k].im = pfLsp[k] * ppcIn[i][k].im;
        }
    for (int g = 0; g < S; ++g)
    {
        int iFirst = 0, iCount = 0;
        TovixAlgCoreAmbsimGroup(F, S, g, &iFirst, &iCount);
        if (iCount == 0)
            continue;  // no input in this group: the subwoofer stays silent
        // Mean instead of sum: three equal inputs come out at the level of one, not three.
        const T_FLOAT fScale = 1.0f / static_cast<T_FLOAT>(iCount);
        tTovixAlgCoreComplex* pcOut = ppcOut[F + g];
        for (int i = iFirst; i < iFirst + iCount; ++i)
            for (int k = 0; k < B; ++k)
            {
                pcOut[k].re += pfSub[k] * ppcIn[i][k].re;
                pcOut[k].im += pfSub[k] * ppcIn[i][k].im;
            }
        for (int k = 0; k < B; ++k)
        {
            pcOut[k].re *= fScale;
            pcOut[k].im *= fScale;
        }
    }
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimSigsplitFree(tTovixAlgCoreAmbsimSigsplit* ps)
{
    return TovixAlgCoreModuleDestroy(&kSigsplitType, ps);
}
