/*
 * Filters frames through a cascade of biquad sections, and designs or recognises the band limit
 * that the cascade applies. Init creates the module, reads its settings, allocates a working frame
 * and builds the cascade from the same configuration. Process copies the input into the working
 * frame, filters it there and copies it out, without looking at the active switch, which is left
 * to the owner. Design changes the cascade's coefficients, and the quality query works backwards
 * from the coefficients, filter type and cutoffs, so no separate quality setting is stored.
 */
#include "core/ctc/transqual.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCtcTransqual tTransqual;

const tTovixAlgCoreParam kTransqualSettings[] = {
    // Spelled as the families' "% Actives" block writes it; the stage's own
    // file has the older spelling.
    TOVIX_PARAM(tTransqual, bActive, "bActiveTransqual").alias("TransqualActive").column(20).byDefault(1),
};
const tTovixAlgCoreParamTable kTransqualSettingsTable =
    TOVIX_PARAM_TABLE("Transmission quality settings", kTransqualSettings);
const tTovixAlgCoreParamTable* const kTransqualTables[] = {&kTransqualSettingsTable};
// The row count is raised to at least one, so a stage with zero channels still gets a non-null
// array and passes the null check at the end of init.
const tTovixAlgCoreModuleArray kTransqualArrays[] = {
    TOVIX_MODULE_ARRAY(tTransqual, ppfInternalSig, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kTransqualType = TOVIX_MODULE_TYPE(
    tTransqual, "TransQual", "Transmission quality", TOVIX_MODULE_PROFILER_UNDER_PARENT, kTransqualArrays,
    TOVIX_MODULE_COUNT(kTransqualArrays), kTransqualTables, TOVIX_MODULE_COUNT(kTransqualTables));

// Band edges of the qualities, Hz.
const T_FLOAT kEdges[2][2] = {{300.0f, 3400.0f}, {50.0f, 7000.0f}};

// True when each section passes its input through unchanged: numerator 1, 0, 0 and both feedback
// coefficients zero. Exact comparison is enough, because the ultra wide-band design writes exactly
// these constants. A cascade with no sections also counts as identity.
bool isIdentity(const tTovixAlgCoreCommonBiquad* psBiquad)
{
    for (int k = 0; k < psBiquad->iNumBiquads; ++k)
    {
        const T_FLOAT* b = psBiquad->ppfBiquadNumerator[k];
        const T_FLOAT* a = psBiquad->ppfBiquadDenominator[k];
        if (b[0] != 1.0f || b[1] != 0.0f || b[2] != 0.0f || a[0] != 0.0f || a[1] != 0.0f)
            return false;
    }
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcTransqualGetType()
{
    return &kTransqualType;
}

tTovixAlgCoreCtcTransqual* TovixAlgCoreCtcTransqualInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the Transmission quality module...", TOVIX_MESSAGE_DEBUG);
    // The negated comparison also rejects a NaN sample rate, which a plain test for zero or less
    // would let through. Zero channels are allowed.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Transmission quality: invalid frameshift, channel count or sample rate.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tTransqual* ps =
        TovixAlgCoreModuleCreate<tTransqual>(&kTransqualType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Needed before the allocation below, which takes its row count from this field.
    ps->iNumChannels = iNumChannels;
    ps->iNumBiquads = TOVIX_CTC_TRANSQUAL_NUM_BIQUADS;
    TovixAlgCoreParamTableSetDefaults(&kTransqualSettingsTable, ps);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("transqual.ini");
    TovixAlgCoreParamTableRead(&kTransqualSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // The cascade is built only once the arrays exist; failure of either step is picked up by the
    // null check further down.
    if (TovixAlgCoreModuleAllocArrays(&kTransqualType, ps) == 0)
        ps->psBiquad = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, "TransqualBiquad",
                                                    iFrameshift, fSampleRate, iNumChannels, ps->iNumBiquads,
                                                    TOVIX_BIQUAD_OWNER, 0.0f, 0.0f);
    // Both the settings table and the cascade read this configuration, so it is released after
    // them, yet before the failure check so that both exits have freed it.
    TovixAlgCoreConfigFree(psConfig);
    if (ps->ppfInternalSig == nullptr || ps->psBiquad == nullptr)
    {
        TovixAlgCoreCtcTransqualFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCtcTransqualProcess(tTovixAlgCoreCtcTransqual* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iFrameshift;
    // The inputs of all channels are saved before any output is written, which is what lets ppfIn
    // and ppfOut share rows.
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalCopy1DFloat(ppfIn[c], ps->ppfInternalSig[c], R);
    // The cascade's own activation is not consulted: an active stage always
    // filters with the sections it has.
    if (ps->psBiquad != nullptr && ps->iNumChannels > 0)
        TovixAlgCoreCommonBiquadProcess(ps->psBiquad, ps->ppfInternalSig);
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalCopy1DFloat(ps->ppfInternalSig[c], ppfOut[c], R);
}

int TovixAlgCoreCtcTransqualReset(tTovixAlgCoreCtcTransqual* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalSet1DFloatToZero(ps->ppfInternalSig[c], ps->iFrameshift);
    return ps->psBiquad != nullptr ? TovixAlgCoreCommonBiquadReset(ps->psBiquad) : 0;
}

int TovixAlgCoreCtcTransqualFree(tTovixAlgCoreCtcTransqual* ps)
{
    if (ps == nullptr)
        return 0;
    // The cascade goes before the module that holds its pointer. If freeing it fails, the module
    // is kept and the error code returned.
    const int iResult = TovixAlgCoreModuleFreeChild(&ps->psBiquad, TovixAlgCoreCommonBiquadFree);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kTransqualType, ps);
}

int TovixAlgCoreCtcTransqualDesign(tTovixAlgCoreCtcTransqual* ps, int iQuality)
{
    if (ps == nullptr || ps->psBiquad == nullptr)
        return 1;
    tTovixAlgCoreCommonBiquad* psBiquad = ps->psBiquad;
    // The rate comes from the cascade rather than the stage, so the design matches the filter that
    // will run it.
    const T_FLOAT fs = psBiquad->fSampleRate;
    switch (iQuality)
    {
    case TOVIX_CTC_QUALITY_TELEPHONE:
    case TOVIX_CTC_QUALITY_WIDEBAND:
        // The quality doubles as the row index into kEdges, so the enum values 0 and 1 must stay
        // in step with the table. At 8000 Hz the limit is 4000 Hz: telephone with its 3400 Hz edge
        // fits, while wide-band with 7000 Hz is refused.
        return TovixAlgCoreCommonBiquadDesignBandpass(psBiquad, kEdges[iQuality][0], kEdges[iQuality][1], fs);
    case TOVIX_CTC_QUALITY_ULTRA_WIDEBAND:
        for (int k = 0; k < psBiquad->iNumBiquads; ++k)
        {
            T_FLOAT* b = psBiquad->ppfBiquadNumerator[k];
            T_FLOAT* a = psBiquad->ppfBiquadDenominator[k];
            b[0] = 1.0f;
            b[1] = b[2] = a[0] = a[1] = 0.0f;
        }
        // Replaces a band-pass type left by an earlier design, which would no longer describe
        // these coefficients.
        psBiquad->iFilterType = TOVIX_BIQUAD_OWNER;
        // One publication for all sections: no frame sees half of them.
        return TovixAlgCoreCommonBiquadCommit(psBiquad);
    // Values without a design, including TOVIX_CTC_QUALITY_OTHER, are refused before any
    // coefficient is touched.
    default:
        return 1;
    }
}

int TovixAlgCoreCtcTransqualCurrentQuality(const tTovixAlgCoreCtcTransqual* ps)
{
    if (ps == nullptr || ps->psBiquad == nullptr)
        return TOVIX_CTC_QUALITY_OTHER;
    const tTovixAlgCoreCommonBiquad* psBiquad = ps->psBiquad;
    // Decided from the coefficients alone, so untouched identity sections also report ultra
    // wide-band, whatever the filter type says.
    if (isIdentity(psBiquad))
        return TOVIX_CTC_QUALITY_ULTRA_WIDEBAND;
    // Both stored cutoffs must equal a row of kEdges, and the row number is the quality: 50 and
    // 7000 return 1, while 300 and 7000 match neither row and end as OTHER.
    if (psBiquad->iFilterType == TOVIX_BIQUAD_BANDPASS)
        for (int q = 0; q < 2; ++q)
            if (psBiquad->fCutoff == kEdges[q][0] && psBiquad->fCutoffHigh == kEdges[q][1])
                return q;
    return TOVIX_CTC_QUALITY_OTHER;
}
