/*
 * Scales a stored table of loudspeaker-to-microphone coupling factors into one output value per
 * microphone, loudspeaker and subband. Init allocates the tables, reads the settings and then
 * fills the factor table from one parameter file per path, falling back to a configured level.
 * Both process calls go through one helper that multiplies by the caller's adaptive weights and by
 * a fixed gain, each behind its own switch; the limited variant adds a cap per element. No signal
 * history is kept between frames, so an output depends on the tables, the settings and the
 * arguments of that call alone.
 */
#include "core/speechenh/icc/feedbackest/couplfac.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccCouplfac tCf;

// Keys behind "FCCouplFac"; levels are configured in dB and held linear.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCf, bActiveOverestAdaptive, "ActiveOverestAdaptive").byDefault(1),
    TOVIX_PARAM(tCf, bActiveOverestFixed, "ActiveOverestFixed").byDefault(1),
    TOVIX_PARAM(tCf, fCfInitLspMic, "CfInitLspMic").db().byDefault(-30).unit("dB"),
    TOVIX_PARAM_MATRIX(tCf, ppfOverestimation, "OverestimationMic%dLsp%d", ps->iNumMics, ps->iNumLsps)
        .written("Overestimation Mic%d Lsp%d")
        .db()
        .byDefault(0)
        .unit("dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Coupling factor estimation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The extents come from size fields of ps that Init passes to the create call. The matrix setting
// in kSettings lives in the first of these arrays, so the settings can be read only after
// allocation.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCf, ppfOverestimation, ps->iNumMics, ps->iNumLsps),
    TOVIX_MODULE_ARRAY(tCf, pppfCouplingFactorsLspMic, ps->iNumMics, ps->iNumLsps, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCf, "Couplfac", "Coupling factor estimation", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The rows are __restrict, so pppfOut must not share memory with the fixed table, the weights or
// the bound. Worked case: a fixed factor of 0.1, a weight of 2 and a fixed gain of 1.5 give 0.3,
// which a bound of 0.25 brings down to 0.25. With both switches off the fixed factor passes
// through, still subject to the bound.
void multiplyAndLimit(tCf* ps, T_FLOAT*** pppfOut, T_FLOAT*** pppfUpperBound, T_FLOAT** ppfAdaptive)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    // Loaded once per call, so a change from another thread cannot switch a product on for some
    // subbands of a frame and off for the rest.
    const bool bAdaptive = TovixAlgCoreFieldLoad(&ps->bActiveOverestAdaptive) != 0;
    const bool bFixed = TovixAlgCoreFieldLoad(&ps->bActiveOverestFixed) != 0;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            T_FLOAT* __restrict pfOut = pppfOut[m][l];
            const T_FLOAT* __restrict pfFixed = ps->pppfCouplingFactorsLspMic[m][l];
            // One load per path keeps a whole row on the same gain; a change during the frame may
            // show from the next path on.
            const T_FLOAT fOver = bFixed ? TovixAlgCoreFieldLoad(&ps->ppfOverestimation[m][l]) : 1.0f;
            const T_FLOAT* __restrict pfAdapt = ppfAdaptive[m];
            for (int k = 0; k < K; ++k)
            {
                T_FLOAT c = pfFixed[k];
                if (bAdaptive)
                    c *= pfAdapt[k];
                if (bFixed)
                    c *= fOver;
                pfOut[k] = c;
            }
            if (pppfUpperBound != nullptr)
            {
                // Limiting follows the products, so overestimation cannot lift a factor above its
                // bound. The comparison is false for a NaN bound, which leaves the product as it
                // is.
                const T_FLOAT* __restrict pfBound = pppfUpperBound[m][l];
                for (int k = 0; k < K; ++k)
                    pfOut[k] = pfBound[k] < pfOut[k] ? pfBound[k] : pfOut[k];
            }
        }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCouplfacGetType()
{
    return &kType;
}

// Rewrites the whole table, so any scaling applied to the factors since an earlier call is lost.
// An absent key ends at the default without a message, unlike an absent file or an unusable value.
void TovixAlgCoreSpeechenhIccCouplfacReadPathFiles(T_FLOAT*** pppfFactors, T_INT iNumMics, T_INT iNumLsps,
                                                   T_INT iNumSubbands, T_FLOAT fDefaultLinear)
{
    for (int m = 0; m < iNumMics; ++m)
        for (int l = 0; l < iNumLsps; ++l)
        {
            T_FLOAT* pf = pppfFactors[m][l];
            // Written before the file is opened, so the early continues below leave a defined
            // value behind.
            TovixPalSet1DFloatToValue(pf, iNumSubbands, fDefaultLinear);
            char pcFile[TOVIX_CONFIG_TEXT_SIZE];
            TovixAlgCoreFormatString(pcFile, sizeof(pcFile), "parameters/residual_feedback_lsp%d_mic%d.par", l, m);
            tTovixAlgCoreConfig* psFile = TovixAlgCoreConfigLoad(pcFile);
            if (psFile == nullptr)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Parameter file 'residual_feedback_lsp%d_mic%d.par' could not be opened. Use "
                                     "default settings.",
                                     l, m);
                continue;
            }
            int iInvalid = 0;
            int iFirstInvalid = -1;
            for (int k = 0; k < iNumSubbands; ++k)
            {
                char pcKey[64];
                TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "CouplingFactor%d", k);
                const tTovixAlgCoreConfig* psEntry = TovixAlgCoreConfigFind("", pcKey, psFile);
                if (psEntry == nullptr)
                    continue;
                // Starts at 0 so that the power below has a defined argument even if parsing fails
                // and writes nothing.
                double dDb = 0.0;
                const bool bParsed = TovixAlgCoreParseFloat(psEntry->pcValue, &dDb) == 0;
                // -inf dB is a path without coupling (0); NaN and levels
                // whose linear form overflows would poison the step sizes.
                const double dLin = std::pow(10.0, dDb / 20.0);
                // The entry is an amplitude level: -20 dB gives 0.1. A level of 800 dB gives 1e40,
                // which fits a double but not a float, so the finite test has to look at the
                // narrowed value.
                const float fLin = static_cast<float>(dLin);
                if (!bParsed || std::isnan(dDb) || !std::isfinite(fLin))
                {
                    // The old count is compared, so the index is stored for the first bad entry
                    // and later ones only raise the count.
                    if (iInvalid++ == 0)
                        iFirstInvalid = k;
                    continue;
                }
                pf[k] = fLin;
            }
            if (iInvalid > 0)
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Parameter file 'residual_feedback_lsp%d_mic%d.par': %d coupling factors (the "
                                     "first CouplingFactor%d) are not usable levels in dB; the default is used for "
                                     "them.",
                                     l, m, iInvalid, iFirstInvalid);
            TovixAlgCoreConfigFree(psFile);
        }
}

tTovixAlgCoreSpeechenhIccCouplfac* TovixAlgCoreSpeechenhIccCouplfacInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps)
{
    TovixAlgCoreMessage("Initialization of the coupling factor estimation module...", TOVIX_MESSAGE_DEBUG);
    // The negated comparison also rejects a NaN sample rate, which a test for <= 0 would let
    // through.
    if (iNumSubbands < 1 || iNumMics < 1 || iNumLsps < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Coupling factor estimation: %d subbands, %d microphones, %d loudspeakers, frameshift "
                             "%d and sample rate %g Hz cannot be used.",
                             iNumSubbands, iNumMics, iNumLsps, iFrameshift, double(fSampleRate));
        return nullptr;
    }
    tCf* ps = TovixAlgCoreSpeechenhIccFeedbackestCreate<tCf>(&kType, psMemParent, psProfilerParent, iFftSize,
                                                             iNumSubbands, fSampleRate, iFrameshift, iNumMics, iNumLsps);
    if (ps == nullptr)
        return nullptr;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "FCCouplFac", psConfig, iFrameshift, fSampleRate);
    // Has to follow the table read, because fCfInitLspMic serves as the default of every path and
    // holds its configured value only from there on.
    TovixAlgCoreSpeechenhIccCouplfacReadPathFiles(ps->pppfCouplingFactorsLspMic, iNumMics, iNumLsps, iNumSubbands,
                                                  ps->fCfInitLspMic);
    return ps;
}

void TovixAlgCoreSpeechenhIccCouplfacProcess(tTovixAlgCoreSpeechenhIccCouplfac* ps, T_FLOAT*** pppfOut,
                                             T_FLOAT** ppfAdaptive)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    multiplyAndLimit(ps, pppfOut, nullptr, ppfAdaptive);
}

void TovixAlgCoreSpeechenhIccCouplfacProcessLimited(tTovixAlgCoreSpeechenhIccCouplfac* ps, T_FLOAT*** pppfOut,
                                                    T_FLOAT*** pppfUpperBound, T_FLOAT** ppfAdaptive)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    multiplyAndLimit(ps, pppfOut, pppfUpperBound, ppfAdaptive);
}

// The factor table is not reloaded here: factors that the canceller has scaled keep their scaled
// values through this call.
int TovixAlgCoreSpeechenhIccCouplfacReset(tTovixAlgCoreSpeechenhIccCouplfac* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreSpeechenhIccCouplfacFree(tTovixAlgCoreSpeechenhIccCouplfac* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
