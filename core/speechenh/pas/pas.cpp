/*
 * Runs the public-address chain for one frame: time frames become microphone spectra, then
 * loudspeaker spectra, then time frames again. The stages share two buffers owned by the module,
 * ppcMicInSpec and ppcLspOutSpecEnh, so a stage that does not run can be replaced by a bridge that
 * fills the same buffer. Init settles the settings first, derives the bin and subband counts from
 * them, and then allocates the buffers and builds the children, because both depend on those
 * counts. Init also uses Free to undo a partial build.
 */
#include "core/speechenh/pas/pas.h"

#include "core/common/filterbank_analysis.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_runs.h"
#include "core/speechenh/pas/postproc.h"
#include "core/speechenh/pas/preproc.h"
#include "core/speechenh/pas/roomeffects.h"
#include "core/speechenh/pas/sigenh.h"

namespace
{

typedef tTovixAlgCoreSpeechenhPas tPas;

// Largest channel count the file may give (a typing error must not allocate
// gigabytes).
const int kMaxChannels = 256;

// The FFT size must be a power of two the filterbanks can make.
bool fftSizeOk(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    // The cast drops any fraction, so comparing back with dValue refuses 256.5 (n = 256). A power
    // of two has a single set bit, which n & (n - 1) clears: 256 & 255 = 0 is accepted, 384 & 383
    // = 256 is refused. Refusal warns and names dKeep as the value that stays in use.
    const long n = long(dValue);
    if (double(n) == dValue && n >= 8 && n <= 8192 && (n & (n - 1)) == 0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %g is not a power of two in 8..8192, using %g.", pcFile,
                         pcKey, dValue, dKeep);
    return false;
}

// The entries without byDefault (frame shift, sample rate, bandwidth and both channel counts) are
// the ones Init fills from its arguments before reading the file. A new entry needs one of the two
// sources, or it has no defined value when its key is missing.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPas, bActive, "ActivePAS").byDefault(1).written("Active PAS"),
    TOVIX_PARAM(tPas, bEnabledPreproc, "EnabledPreproc").byDefault(1).shape().written("Enabled Preproc").column(22),
    TOVIX_PARAM(tPas, bEnabledSigenh, "EnabledSigenh").byDefault(1).shape().written("Enabled Sigenh").column(22),
    TOVIX_PARAM(tPas, bEnabledPostproc, "EnabledPostproc").byDefault(1).shape().written("Enabled Postproc").column(22),
    TOVIX_PARAM(tPas, bEnabledRoomeffects, "EnabledRoomeffects")
        .byDefault(0)
        .shape()
        .written("Enabled Roomeffects")
        .column(22),
    TOVIX_PARAM(tPas, iPasFrameShift, "PasFrameShift").range(1, 8192).shape().column(25),
    TOVIX_PARAM(tPas, fPasSampleRate, "PasSampleRate").range(1.0, 1e6).unit("Hz").shape().column(25),
    TOVIX_PARAM(tPas, bLowDelayFilterbanks, "PasLowDelayFilterbanks").byDefault(1).shape().column(25),
    TOVIX_PARAM(tPas, iPasFftSize, "PasFftOrder")
        .byDefault(256)
        .range(8, 8192)
        .ownerChecks(fftSizeOk)
        .shape()
        .column(25),
    TOVIX_PARAM(tPas, fProcessingBandwidth, "PasProcessingBandwidth").min(0.0).unit("Hz").shape().column(25),
    TOVIX_PARAM(tPas, iNumMicIn, "PasNumMicIn").range(0, kMaxChannels).shape().column(16),
    TOVIX_PARAM(tPas, iNumLspOut, "PasNumLspOut").range(0, kMaxChannels).shape().column(16),
    TOVIX_PARAM(tPas, iPreDeEmphaseNumBiquads, "PreDeEmphaseNumBiquads").byDefault(0).range(0, 16).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Public address system", kSettings);
// Init addresses the decimation table as kTables[1], so the order of these two entries matters.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable,
                                                  TovixAlgCoreCommonFilterbankDecimationTable<tPas>()};

// Rows are iNumBins long although the stages work on iNumSubbands, because post-processing writes
// the bins above the processed ones too. A channel count of 0 still gets one row, so the row
// pointers exist. The sizes are read from ps at allocation time, so the counts and iNumBins must
// be final by then.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPas, ppcMicInSpec, TovixAlgCoreAtLeastOne(ps->iNumMicIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tPas, ppcLspOutSpecEnh, TovixAlgCoreAtLeastOne(ps->iNumLspOut), ps->iNumBins),
};
// One descriptor serves creation, array allocation and destruction, so all three agree on the
// arrays to handle.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPas, "Pas", "Public address system", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The child's success (level 0) or failure (level 3) message; false on
// failure.
bool childResult(const void* pvChild, const char* pcChild)
{
    // Taking the child as const void* lets one helper serve the four unrelated child types.
    if (pvChild == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Initialization of the PAS %s module has not been successful",
                             pcChild);
        return false;
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Initialization of the PAS %s module has been successful", pcChild);
    return true;
}

// Builds the enabled children and stops at the first failure. Each pointer is stored in ps at
// once, so whatever was built before the failure can be found and released by Free. Room effects
// come last because they need the filterbanks of the pre- and post-processing.
bool createChildren(tPas* ps, const tTovixAlgCoreConfig* psConfig)
{
    // The child Inits take these sizes in different orders (N, K, F for pre- and post-processing,
    // F, fs, N, K for signal enhancement). They are all plain numbers, so the compiler will not
    // notice a swap.
    const int N = ps->iPasFftSize, K = ps->iNumSubbands, F = ps->iPasFrameShift;
    const float fs = ps->fPasSampleRate;
    if (ps->bEnabledPreproc)
    {
        // The same iPreDeEmphaseNumBiquads goes to pre- and post-processing, so the emphasis and
        // its inverse are built with equal section counts.
        ps->psPreproc = TovixAlgCoreSpeechenhPasPreprocInit(ps->psMemManagement, ps->psProfiler, psConfig, N, K, F, fs,
                                                            ps->iNumMicIn, ps->bLowDelayFilterbanks,
                                                            ps->iPreDeEmphaseNumBiquads);
        if (!childResult(ps->psPreproc, "preprocessing"))
            return false;
    }
    if (ps->bEnabledPostproc)
    {
        ps->psPostproc = TovixAlgCoreSpeechenhPasPostprocInit(ps->psMemManagement, ps->psProfiler, psConfig, N, K, F,
                                                              ps->iNumLspOut, fs, ps->bLowDelayFilterbanks,
                                                              ps->iPreDeEmphaseNumBiquads);
        if (!childResult(ps->psPostproc, "postprocessing"))
            return false;
    }
    if (ps->bEnabledSigenh)
    {
        ps->psSigenh = TovixAlgCoreSpeechenhPasSigenhInit(ps->psMemManagement, ps->psProfiler, psConfig, F, fs, N, K,
                                                          ps->iNumMicIn, ps->iNumLspOut);
        if (!childResult(ps->psSigenh, "signal enhancement"))
            return false;
    }
    if (ps->bEnabledRoomeffects)
    {
        ps->psRoomEffects = TovixAlgCoreSpeechenhPasRoomEffectsInit(ps->psProfiler, ps->psMemManagement,
                                                                    ps->iNumLspOut, ps->iNumMicIn, F, N, fs);
        if (!childResult(ps->psRoomEffects, "room effects"))
            return false;
        // The sub-frame shifts keep each loudspeaker's level through the
        // filterbanks the spectra pass.
        const tTovixAlgCoreCommonFilterbankAnalysis* psAna =
            ps->psPreproc != nullptr ? ps->psPreproc->psAnaFBMic : nullptr;
        const tTovixAlgCoreCommonFilterbankSynthesis* psSyn =
            ps->psPostproc != nullptr ? ps->psPostproc->psSynFBLspOut : nullptr;
        // Either pointer is null when its stage is disabled, or when the stage exists without its
        // filterbank; matching is then skipped without a message. A failed match only warns and
        // does not fail Init.
        if (psAna != nullptr && psSyn != nullptr &&
            TovixAlgCoreSpeechenhPasRoomEffectsMatchFilterbanks(ps->psRoomEffects, psAna->pfWindow, psAna->iFftSize,
                                                                psSyn->pfWindow, psSyn->iWindowLength) != 0)
            TovixAlgCoreMessage("PAS room effects: the filterbanks' windows do not fit, the delayed loudspeaker "
                                "levels are not matched.",
                                TOVIX_MESSAGE_WARNING);
    }
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasGetType()
{
    return &kType;
}

// Values are layered, and the later write wins: table defaults, then the caller's arguments, then
// the file. Everything derived from them follows after that. A null return means that nothing is
// left for the caller to free.
tTovixAlgCoreSpeechenhPas* TovixAlgCoreSpeechenhPasInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumLspOut)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the public address system module...", TOVIX_MESSAGE_DEBUG);
    tPas* ps = TovixAlgCoreModuleCreate<tPas>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // 2.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    ps->fPasSampleRate = fSampleRate;
    ps->iPasFrameShift = iFrameshift;
    // Half the caller's rate is only a starting value. The file may change both the bandwidth and
    // the rate, so the upper limit is applied again further down.
    ps->fProcessingBandwidth = fSampleRate * 0.5f;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumLspOut = iNumLspOut;
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_pas.ini");
    // A null config is not an error: the defaults and the caller's values stand, and the children
    // are created with a null config as well.
    if (psConfig != nullptr)
    {
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
        // The decimation switch is read alone first, because its value decides whether the presets
        // below are written. The full table is read after them, so keys in the file still override
        // the presets.
        TovixAlgCoreParamRead(TovixAlgCoreParamFindElement(kTables[1], ps, &ps->bFbDecEnabled, nullptr, nullptr), ps,
                              "", psConfig, iFrameshift, fSampleRate);
        if (ps->bFbDecEnabled)
        {
            ps->fMainCutoffFreq = 6000.0f;
            ps->fDecFactor = 3.37f;
            ps->iNumNeighboringBins = 0;
            ps->bDemoMode = 0;
        }
        TovixAlgCoreParamTableRead(kTables[1], ps, "", psConfig, iFrameshift, fSampleRate);
        // The check receives addresses, so it may correct the values in place. It has to run
        // before the subband count is derived from them.
        if (ps->bFbDecEnabled)
            TovixAlgCoreCommonFilterbankCheckDecimation(&ps->fMainCutoffFreq, &ps->fDecFactor,
                                                        &ps->iNumNeighboringBins, 3.37f);
    }
    // Counts the caller gives are not checked by the table.
    bool bOk = ps->iNumMicIn >= 0 && ps->iNumMicIn <= kMaxChannels && ps->iNumLspOut >= 0 &&
               ps->iNumLspOut <= kMaxChannels && ps->iPasFrameShift >= 1 && ps->fPasSampleRate > 0.0f;
    // 3.
    if (TovixAlgCoreProfilerSetFramePeriod(ps->psProfiler, ps->iPasFrameShift, ps->fPasSampleRate) != 0)
        bOk = false;
    // 4.
    if (ps->iNumMicIn <= 0 && ps->bEnabledPreproc)
    {
        TovixAlgCoreMessage("Number of PAS mic inputs is 0. Preprocessing disabled.", TOVIX_MESSAGE_WARNING);
        // Cleared before the children are created, so no pre-processing is built and Process takes
        // its noise bridge instead.
        ps->bEnabledPreproc = 0;
    }
    // 5.
    ps->iNumBins = ps->iPasFftSize / 2 + 1;
    // 6.
    if (ps->fProcessingBandwidth > ps->fPasSampleRate * 0.5f)
    {
        // Reached, for example, when the caller passes 48000 Hz, which sets 24000 Hz above, and
        // the file lowers the rate to 16000 Hz without giving a bandwidth: the limit is then 8000
        // Hz.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "PAS signal processing bandwidth %i Hz larger than half the sample rate. Reset to the "
                             "maximum possible value of %i Hz.",
                             TovixAlgCoreMathFloatToInt(ps->fProcessingBandwidth),
                             TovixAlgCoreMathFloatToInt(ps->fPasSampleRate * 0.5f));
        ps->fProcessingBandwidth = ps->fPasSampleRate * 0.5f;
    }
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // becomes 0.
    if (!(ps->fProcessingBandwidth >= 0.0f))
        ps->fProcessingBandwidth = 0.0f;
    // 7. / 8. / 9.
    if (bOk)
        bOk = TovixAlgCoreCommonFilterbankProcessedSubbands(ps->psMemManagement, ps->bFbDecEnabled, ps->fDecFactor,
                                                            &ps->fMainCutoffFreq, ps->iNumNeighboringBins,
                                                            ps->fProcessingBandwidth, ps->fPasSampleRate,
                                                            ps->iPasFftSize, &ps->iNumSubbands) == 0 &&
              TovixAlgCoreModuleAllocArrays(&kType, ps) == 0 && createChildren(ps, psConfig);
    // 10.
    TovixAlgCoreConfigFree(psConfig);
    // An earlier failure short-circuits the subband count, the allocation and the children, so
    // this point can be reached with none, some or all of them present. Free skips null children
    // and copes with each case.
    if (!bOk)
    {
        TovixAlgCoreSpeechenhPasFree(ps);
        return nullptr;
    }
    return ps;
}

// bActive is not tested here; a call processes the frame.
void TovixAlgCoreSpeechenhPasProcess(tTovixAlgCoreSpeechenhPas* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    // 1.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The bridges fill only K bins of each row; the bins above K are left to the post-processing.
    // Room effects get the same buffer as input and output, so they must be able to work in place.
    const int M = ps->iNumMicIn, L = ps->iNumLspOut, K = ps->iNumSubbands, F = ps->iPasFrameShift;
    // 2.
    if (TovixSpeechenhPartRuns(ps->psPreproc))
        TovixAlgCoreSpeechenhPasPreprocProcess(ps->psPreproc, ppfIn, ps->ppcMicInSpec);
    else
        TovixPalSet2DComplexToTinyNoise(ps->ppcMicInSpec, M, K);
    // 3.
    if (TovixSpeechenhPartRuns(ps->psSigenh))
        TovixAlgCoreSpeechenhPasSigenhProcess(ps->psSigenh, ps->ppcMicInSpec, ps->ppcLspOutSpecEnh);
    else
        TovixAlgCoreSpeechenhPasMapToLoudspeakers(ps->ppcMicInSpec, M, ps->ppcLspOutSpecEnh, L, K);
    // 4.
    if (TovixSpeechenhPartRuns(ps->psRoomEffects))
        TovixAlgCoreSpeechenhPasRoomEffectsProcess(ps->psRoomEffects, ps->ppcLspOutSpecEnh, ps->ppcLspOutSpecEnh);
    // 5.
    if (TovixSpeechenhPartRuns(ps->psPostproc))
        TovixAlgCoreSpeechenhPasPostprocProcess(ps->psPostproc, ps->ppcLspOutSpecEnh, ppfOut);
    else
    {
        // 6.
        for (int j = 0; j < L; ++j)
        {
            // This bypass takes the input frames, not the spectra, so enhancement and room effects
            // do not reach the output. With M = 2 and L = 4, outputs 0 and 1 copy microphones 0
            // and 1, and outputs 2 and 3 both copy microphone 0. If pre-processing ran, ppfIn
            // already holds its filtered samples.
            if (M > 0)
                TovixPalCopy1DFloat(ppfIn[j < M ? j : 0], ppfOut[j], F);
            else
                TovixPalSet1DFloatToRandomUniform(F, ppfOut[j], 1e-10f);
        }
    }
}

int TovixAlgCoreSpeechenhPasReset(tTovixAlgCoreSpeechenhPas* ps)
{
    // Clears the spectra with tiny noise rather than zeros, the same filling that Process uses for
    // missing microphone spectra.
    TovixPalSet2DComplexToTinyNoise(ps->ppcMicInSpec, ps->iNumMicIn, ps->iNumSubbands);
    TovixPalSet2DComplexToTinyNoise(ps->ppcLspOutSpecEnh, ps->iNumLspOut, ps->iNumSubbands);
    int iResult = 0;
    // The first child that reports an error ends the reset, and the children after it keep their
    // old state.
    if (ps->psPreproc != nullptr && (iResult = TovixAlgCoreSpeechenhPasPreprocReset(ps->psPreproc)) != 0)
        return iResult;
    if (ps->psPostproc != nullptr && (iResult = TovixAlgCoreSpeechenhPasPostprocReset(ps->psPostproc)) != 0)
        return iResult;
    if (ps->psSigenh != nullptr && (iResult = TovixAlgCoreSpeechenhPasSigenhReset(ps->psSigenh)) != 0)
        return iResult;
    if (ps->psRoomEffects != nullptr && (iResult = TovixAlgCoreSpeechenhPasRoomEffectsReset(ps->psRoomEffects)) != 0)
        return iResult;
    return 0;
}

int TovixAlgCoreSpeechenhPasFree(tTovixAlgCoreSpeechenhPas* ps)
{
    // Null is accepted, so a caller may free a module whose Init failed.
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psPreproc != nullptr)
        iResult = TovixAlgCoreSpeechenhPasPreprocFree(ps->psPreproc);
    if (iResult == 0 && ps->psSigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhPasSigenhFree(ps->psSigenh);
    if (iResult == 0 && ps->psPostproc != nullptr)
        iResult = TovixAlgCoreSpeechenhPasPostprocFree(ps->psPostproc);
    if (iResult == 0 && ps->psRoomEffects != nullptr)
        iResult = TovixAlgCoreSpeechenhPasRoomEffectsFree(ps->psRoomEffects);
    // The children were created on ps->psMemManagement, so the module that owns it is destroyed
    // after them.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
