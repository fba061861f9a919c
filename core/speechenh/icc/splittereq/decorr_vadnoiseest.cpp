/*
 * Decides per loudspeaker and subband whether the signal stands out from its background noise.
 * Process first lets the noise estimator take in the current frame and then compares the two
 * magnitude arrays the estimator holds, writing the flags to the caller's array. The module keeps
 * no signal history of its own: all state between frames lies in the estimator, which Init
 * creates, Reset restarts and Free releases.
 */
#include "core/speechenh/icc/splittereq/decorr_vadnoiseest.h"

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest tVn;
// The branch switch has two keys: the module's own and the parent's, which
// wins when present (read second).  The estimator's keys are its own table's
// (prefix "DecorrelationVad").
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tVn, bActive, "ActiveDecorrelationVad")
        .written("Active Decorrelation Vad")
        .column(34)
        .byDefault(1),
    TOVIX_PARAM(tVn, fMinimumSnr, "DecorrelationVadMiniumSnr")
        .written("Decorrelation Vad MiniumSnr")
        .db()
        .byDefault(6)
        .unit("dB"),
    TOVIX_PARAM(tVn, bActive, "ActiveDecorrelationNoiseEstVad").byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable =
    TOVIX_PARAM_TABLE("Decorrelation voice activity settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// No arrays are listed, since the magnitudes belong to the estimator and the flags to the caller.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tVn, "VadNoiseest", "VAD and noise estimation", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kTables, TOVIX_MODULE_COUNT(kTables));
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the decorrelation vad and noise estimation module...",
                        TOVIX_MESSAGE_DEBUG);
    // Checked before anything is allocated, so there is nothing to undo. The negated comparison
    // also refuses a sample rate that is NaN, which a test for <= 0 would let through.
    if (iNumLoudspeakers < 1 || iNumSubbands < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tVn* ps = TovixAlgCoreModuleCreate<tVn>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumLoudspeakers = iNumLoudspeakers;
    ps->iNumSubbands = iNumSubbands;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // The estimator gets the same loudspeaker and subband counts as this module, because Process
    // indexes its arrays with them.
    ps->psNoiseEst = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, psConfig, "DecorrelationVad", 1,
                                                         fSampleRate, iNumSubbands, iFrameshift, iNumLoudspeakers);
    // Process uses the estimator without a null check, so a module lacking one is destroyed here
    // and not handed out.
    if (ps->psNoiseEst == nullptr)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestProcess(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* ps, tTovixAlgCoreComplex** ppcLspIn,
    T_BOOL** ppbDecorrVadOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Has to come before the comparison, so that the flags describe this frame and not the
    // previous one.
    TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseEst, ppcLspIn);
    const T_FLOAT fSnr = TovixAlgCoreFieldLoad(&ps->fMinimumSnr);
    // Counts in locals: the flags are bytes, which may alias anything, so a
    // count read through ps would be read again per bin and keep the loop
    // from being vectorised.
    const T_INT K = ps->iNumSubbands;
    const T_INT L = ps->iNumLoudspeakers;
    for (T_INT i = 0; i < L; ++i)
    {
        const T_FLOAT* pfS = ps->psNoiseEst->ppfSmoothedMag[i];
        const T_FLOAT* pfN = ps->psNoiseEst->ppfNoiseEstMag[i];
        T_BOOL* pb = ppbDecorrVadOut[i];
        // The default 6 dB is a factor of about 1.995: with a noise estimate of 0.01 the smoothed
        // magnitude must exceed about 0.01995. Equality counts as inactive, so a silent bin with
        // both values at 0 gives 0.
        for (T_INT k = 0; k < K; ++k)
            pb[k] = pfS[k] > fSnr * pfN[k] ? 1 : 0;
    }
}

// Only the estimator is restarted; fMinimumSnr and the other settings keep their values.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* ps)
{
    if (ps->psNoiseEst != nullptr)
        TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseEst);
    return 0;
}

// Null gives 0. The estimator is released before the module that holds its pointer. Its magnitude
// arrays are lent to the decorrelation, so those borrowed pointers must not be used after this
// call.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psNoiseEst != nullptr)
        TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseEst);
    ps->psNoiseEst = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
