/*
 * Runs the decorrelation of the loudspeaker spectra: optional branches each derive a signal from
 * the input, and a mixer combines these into the equalised and the uncorrelated output. Init
 * creates only the enabled branches, while a separate activity flag lets each of them be switched
 * per frame. The signal branches write into buffers owned by this module, and a buffer whose
 * branch does not run is filled with tiny noise, so the mixer finds fresh content in each of them.
 * The noise estimation runs first because the noise generator reads its magnitudes.
 */
#include "core/speechenh/icc/splittereq/decorr.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorr tDc;
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin tNl;
// All four buffers are allocated whichever branches are enabled, because Process fills the three
// signal buffers either way and hands all four to the mixer.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDc, ppcDecorrFreqshiftOut, ps->iNumLoudspeakers, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tDc, ppcDecorrNonlinOut, ps->iNumLoudspeakers, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tDc, ppcDecorrNoiseOut, ps->iNumLoudspeakers, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tDc, ppbDecorrVadOut, ps->iNumLoudspeakers, ps->iNumSubbands),
};
// Which branches exist, decided once at init.  Each branch reads its own
// activity key ("ActiveDecorrelation...") in its table.
// "EnabledDecorrelation" and the branch, written "Enabled Decorrelation
// branch".
#define DC_ENABLE(field, name) \
    TOVIX_PARAM(tDc, field, "EnabledDecorrelation" name).written("Enabled Decorrelation " name).column(50)
// With these defaults Init creates the basic frequency shift and the mixer and nothing else.
// FrequencyShiftExtended only selects the variant: it has no effect while FrequencyShift is 0.
const tTovixAlgCoreParam kSettings[] = {
    DC_ENABLE(bEnabledNoiseEstVad, "NoiseEstVad").byDefault(0),
    DC_ENABLE(bEnabledFrequencyShiftExtended, "FrequencyShiftExtended").byDefault(0),
    DC_ENABLE(bEnabledFrequencyShift, "FrequencyShift").byDefault(1),
    DC_ENABLE(bEnabledNonlinearProcessing, "NonlinearProcessing").byDefault(0),
    DC_ENABLE(bEnabledNoiseGenerator, "NoiseGenerator").byDefault(0),
    DC_ENABLE(bEnabledMixer, "Mixer").byDefault(1),
};
#undef DC_ENABLE
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Decorrelation branches", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tDc, "Decorr", "Decorrelation",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));
// Defaults to active, so enabling the branch in the parent's table is enough to make it run.
const tTovixAlgCoreParam kNonlinSettings[] = {
    TOVIX_PARAM(tNl, bActive, "ActiveDecorrelationNonlinearProcessing")
        .written("Active Decorrelation NonlinearProcessing")
        .byDefault(1),
};
const tTovixAlgCoreParamTable kNonlinSettingsTable = TOVIX_PARAM_TABLE("Nonlinearity settings", kNonlinSettings);
const tTovixAlgCoreParamTable* const kNonlinTables[] = {&kNonlinSettingsTable};
// Declares no arrays, since the branch reads and writes only buffers that its caller passes in.
const tTovixAlgCoreModuleType kNonlinType =
    TOVIX_MODULE_TYPE(tNl, "Nonlin", "Nonlinearity", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, kNonlinTables,
                      TOVIX_MODULE_COUNT(kNonlinTables));

// Releases whatever exists, so it serves a half-built module as well as a complete one. It goes
// from the mixer back to the noise estimation, the reverse of the order in Init. Clearing the
// pointers makes a second call harmless.
void freeBranches(tDc* ps)
{
    if (ps->psMixer != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(ps->psMixer);
    if (ps->psNoisegen != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(ps->psNoisegen);
    if (ps->psNonlin != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinFree(ps->psNonlin);
    if (ps->psFreqshift != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps->psFreqshift);
    if (ps->psFreqshiftbasic != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(ps->psFreqshiftbasic);
    if (ps->psVadNoiseest != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestFree(ps->psVadNoiseest);
    ps->psMixer = nullptr;
    ps->psNoisegen = nullptr;
    ps->psNonlin = nullptr;
    ps->psFreqshift = nullptr;
    ps->psFreqshiftbasic = nullptr;
    ps->psVadNoiseest = nullptr;
    // These two point into arrays of the noise estimation just freed; they are borrowed, so they
    // are cleared and never freed here.
    ps->ppfLspSmoothedMag = nullptr;
    ps->ppfLspNoiseEstMag = nullptr;
}

// Branches go first because they were created with this module's memory manager and profiler.
// Returning null lets Init leave with a single statement.
tDc* fail(tDc* ps)
{
    freeBranches(ps);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

// Logs the branch's result; false when it was not created.
bool created(const void* pvBranch, const char* pcWhat)
{
    if (pvBranch != nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Initialization of the loudspeaker signal %s module has been successful",
                             pcWhat);
        return true;
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Initialization of the loudspeaker signal %s module has not been successful",
                         pcWhat);
    return false;
}

// The flag can be changed while frames are processed, hence the shared-field load. Callers test
// the branch pointer first, because a branch that Init did not create has no flag to read; such a
// branch cannot be switched on later.
inline bool running(const T_BOOL* pbActive)
{
    return TovixAlgCoreFieldLoad(pbActive) != 0;
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrGetType()
{
    return &kType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinGetType()
{
    return &kNonlinType;
}

// Creates the structure and reads its one setting on top of the default. No Reset goes with it,
// since the branch keeps no signal state between frames.
tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC Nonlin module...", TOVIX_MESSAGE_DEBUG);
    tNl* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrCreate<tNl>(&kNonlinType, psMemParent, psProfilerParent,
        iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kNonlinSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kNonlinSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* ps,
                                                           tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Hands the input on unchanged, so the mixer receives the loudspeaker spectra themselves as
    // this branch's signal.
    for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
        TovixPalCopy1DComplex(ppcIn[i], ppcOut[i], ps->iNumSubbands);
}

int TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* ps)
{
    return TovixAlgCoreModuleDestroy(&kNonlinType, ps);
}

// Builds the module in dependency order: settings, buffers, noise estimation, signal branches,
// mixer. A disabled branch leaves its pointer null, which Process treats as not running, whereas
// an enabled branch that cannot be created makes the whole Init fail and releases everything built
// so far.
tTovixAlgCoreSpeechenhIccSplitterEqDecorr* TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC decorrelation module...", TOVIX_MESSAGE_DEBUG);
    tDc* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrCreate<tDc>(&kType, psMemParent, psProfilerParent,
        iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    // Gives each instance its own start value for the tiny noise; a caller that needs repeatable
    // output calls Seed after Init, which replaces it.
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Has to happen before the branches are created. The generator reads ppfLspSmoothedMag and
    // ppfLspNoiseEstMag, which are set only together with the noise estimation, so a configuration
    // that enables the generator alone is overruled here instead of leaving those pointers null.
    if (ps->bEnabledNoiseGenerator && !ps->bEnabledNoiseEstVad)
    {
        ps->bEnabledNoiseEstVad = 1;
        TovixAlgCoreMessage("Decorrelation noise generator cannot work without noise estimation. Enable noise "
                            "estimation module.",
                            TOVIX_MESSAGE_WARNING);
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    if (ps->bEnabledNoiseEstVad)
    {
        ps->psVadNoiseest = TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestInit(
            psConfig, psMem, psProf, iNumLoudspeakers, iNumSubbands, fSampleRate, iFrameshift);
        // The array pointers are fetched once and used in every later frame, so the noise
        // estimation must keep these arrays in place for its whole life. The check comes before
        // created() reports a failure, because the access goes through two levels of pointers.
        if (ps->psVadNoiseest != nullptr)
        {
            ps->ppfLspSmoothedMag = ps->psVadNoiseest->psNoiseEst->ppfSmoothedMag;
            ps->ppfLspNoiseEstMag = ps->psVadNoiseest->psNoiseEst->ppfNoiseEstMag;
        }
        if (!created(ps->psVadNoiseest, "noise estimation"))
            return fail(ps);
    }
    if (ps->bEnabledFrequencyShift)
    {
        // Only one of the two variants is ever created. Both write to ppcDecorrFreqshiftOut, so
        // the mixer does not need to know which one is in use.
        if (ps->bEnabledFrequencyShiftExtended)
        {
            ps->psFreqshift = TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftInit(
                psConfig, psMem, psProf, iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
            if (!created(ps->psFreqshift, "frequency shift extended"))
                return fail(ps);
        }
        else
        {
            ps->psFreqshiftbasic = TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicInit(
                psConfig, psMem, psProf, iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
            if (!created(ps->psFreqshiftbasic, "frequency shift"))
                return fail(ps);
        }
    }
    if (ps->bEnabledNonlinearProcessing)
    {
        ps->psNonlin = TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinInit(psConfig, psMem, psProf, iNumLoudspeakers,
                                                                         iFftOrder, iNumSubbands, fSampleRate,
                                                                         iFrameshift);
        if (!created(ps->psNonlin, "nonlinear processing"))
            return fail(ps);
    }
    if (ps->bEnabledNoiseGenerator)
    {
        ps->psNoisegen = TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenInit(
            psConfig, psMem, psProf, iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
        if (!created(ps->psNoisegen, "noise generator"))
            return fail(ps);
    }
    // Comes last and receives the enable flags of the three signal branches instead of their
    // pointers. The flags describe what was created at init, not whether a branch is active in a
    // given frame.
    if (ps->bEnabledMixer)
    {
        ps->psMixer = TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerInit(
            psConfig, psMem, psProf, ps->bEnabledFrequencyShift, ps->bEnabledNonlinearProcessing,
            ps->bEnabledNoiseGenerator, iNumLoudspeakers, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
        if (!created(ps->psMixer, "Decorrelation Mixer"))
            return fail(ps);
    }
    return ps;
}

// Control takes one pass per frame: noise estimation, the three signal branches, then the mixer.
// The three signal branches all read ppcLspIn and not each other's results, so their order among
// themselves is free apart from the random numbers drawn from the shared sRng. The mixer must come
// after all of them.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps,
                                                     tTovixAlgCoreComplex** ppcLspIn,
                                                     tTovixAlgCoreComplex** ppcLspEqSpec,
                                                     tTovixAlgCoreComplex** ppcLspOutUncorrSpec,
                                                     const T_BOOL* pbNoiseInjection)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT L = ps->iNumLoudspeakers;
    const T_INT K = ps->iNumSubbands;
    // While this branch is not running, ppbDecorrVadOut keeps the marks of the last frame that
    // wrote it, or the zeros from Reset, and the mixer still receives them.
    if (ps->psVadNoiseest != nullptr && running(&ps->psVadNoiseest->bActive))
        TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestProcess(ps->psVadNoiseest, ppcLspIn, ps->ppbDecorrVadOut);

    // If the extended variant exists but is inactive, psFreqshiftbasic is null and control falls
    // through to the tiny noise; there is no switch to the basic variant at run time.
    if (ps->psFreqshift != nullptr && running(&ps->psFreqshift->bActive))
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps->psFreqshift, ppcLspIn,
                                                                 ps->ppcDecorrFreqshiftOut);
    else if (ps->psFreqshiftbasic != nullptr && running(&ps->psFreqshiftbasic->bActive))
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(ps->psFreqshiftbasic, ppcLspIn,
                                                                      ps->ppcDecorrFreqshiftOut);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcDecorrFreqshiftOut, L, K);

    // The else branch rewrites the buffer in every frame; without it, a branch switched off while
    // running would leave its last spectrum standing and the mixer would repeat it.
    if (ps->psNonlin != nullptr && running(&ps->psNonlin->bActive))
        TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinProcess(ps->psNonlin, ppcLspIn, ps->ppcDecorrNonlinOut);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcDecorrNonlinOut, L, K);

    // Both magnitude arrays are present whenever the generator is, because Init enables the noise
    // estimation along with it.
    if (ps->psNoisegen != nullptr && running(&ps->psNoisegen->bActive))
        TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenProcess(ps->psNoisegen, ps->ppfLspSmoothedMag,
                                                                ps->ppfLspNoiseEstMag, ps->ppcDecorrNoiseOut);
    else
        TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcDecorrNoiseOut, L, K);

    // Whether the branch results reach the outputs is decided here: only the mixer reads the
    // buffers filled above.
    if (ps->psMixer != nullptr && running(&ps->psMixer->bActive))
        TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerProcess(ps->psMixer, ppcLspIn, ps->ppcDecorrFreqshiftOut,
                                                             ps->ppcDecorrNonlinOut, ps->ppcDecorrNoiseOut,
                                                             ps->ppbDecorrVadOut, ppcLspEqSpec, ppcLspOutUncorrSpec,
                                                             pbNoiseInjection);
    else
        for (T_INT i = 0; i < L; ++i)
        {
            // Bypass: the equalised output equals the input, the uncorrelated output is silent,
            // and pbNoiseInjection is not consulted.
            TovixPalCopy1DComplex(ppcLspIn[i], ppcLspEqSpec[i], K);
            TovixPalSet1DComplexToZero(ppcLspOutUncorrSpec[i], K);
        }
}

// Clears the marks, refills the signal buffers and resets the noise estimation, the extended
// frequency shift and the noise generator where they exist. Settings and activity flags stay as
// they are. The random generator is not reseeded, so the noise after a reset continues its
// sequence; call Seed as well to get a repeatable run.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps)
{
    const T_INT L = ps->iNumLoudspeakers;
    const T_INT K = ps->iNumSubbands;
    for (T_INT i = 0; i < L; ++i)
        for (T_INT k = 0; k < K; ++k)
            ps->ppbDecorrVadOut[i][k] = 0;
    // Uses the same tiny noise that Process writes for a branch that is not running, so a reset
    // buffer looks like that of an inactive branch.
    TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcDecorrFreqshiftOut, L, K);
    TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcDecorrNonlinOut, L, K);
    TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcDecorrNoiseOut, L, K);
    if (ps->psVadNoiseest != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestReset(ps->psVadNoiseest);
    if (ps->psFreqshift != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftReset(ps->psFreqshift);
    if (ps->psNoisegen != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenReset(ps->psNoisegen);
    return 0;
}

// Accepts null. The result is that of destroying the module itself; the return values of the
// branches are not passed on.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps)
{
    if (ps == nullptr)
        return 0;
    freeBranches(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

// Makes the random sequences repeatable by giving each generator its own fixed offset. With a seed
// of 100 the module gets 100, the extended shift 101, the basic shift 102, the noise generator 103
// and the mixer 104. The offsets do not depend on which branches exist, so enabling one leaves the
// seeds of the others unchanged. Seeds for several instances should lie at least 5 apart: with 100
// and 101, the first one's extended shift would share its seed with the second module.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps, uint64_t uSeed)
{
    TovixPalRngSeed(&ps->sRng, uSeed);
    if (ps->psFreqshift != nullptr)
        TovixPalRngSeed(&ps->psFreqshift->sRng, uSeed + 1);
    if (ps->psFreqshiftbasic != nullptr)
        TovixPalRngSeed(&ps->psFreqshiftbasic->sRng, uSeed + 2);
    if (ps->psNoisegen != nullptr)
        TovixPalRngSeed(&ps->psNoisegen->sRng, uSeed + 3);
    if (ps->psMixer != nullptr)
        TovixPalRngSeed(&ps->psMixer->sRng, uSeed + 4);
}
