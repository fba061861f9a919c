/*
 * Turns the equalized loudspeaker spectrum into the final loudspeaker samples, then turns those
 * samples back into a spectrum for feedback estimation. Init reads the settings first, builds the
 * enabled parts from them, and reads the run switch of several parts only after that part exists.
 * Process then runs synthesis, equalizer, gain and delay, effects, limiter and feedback
 * preprocessing in that order on the same buffers, skipping parts that are absent or inactive.
 * Mute and fade flags are shared with the outside through atomic or field accessors, and a small
 * fade state machine advances by one step per frame.
 */
#include "core/speechenh/icc/postproc.h"

#include <cmath>

#include "core/common/limiter_hybrid_keys.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccPostproc tPost;
typedef tTovixAlgCoreSpeechenhIccPostprocPreproc tPp;
typedef tTovixAlgCoreComplex Cx;

// Sent to the GUI when a fade has finished, because the end of a fade can change bMuteAll or
// bIccOn without the GUI having asked at that moment.
const char* const kMuteRequest = "Tovix.Algcore.Speechenh.Icc.Postproc.Gaindelay.Mute";

// ------------------------------------------------------------ feedback path

const tTovixAlgCoreParam kPpSettings[] = {
    TOVIX_PARAM(tPp, bEnabledHighpassLsp, "EnabledPostprocPreprocHighpassLsp")
        .written("Enabled Postproc Preproc HighpassLsp")
        .column(50)
        .byDefault(1).shape(),
    TOVIX_PARAM(tPp, bEnabledAnalysisFbLsp, "EnabledPostprocPreprocAnalysisFbLsp")
        .written("Enabled Postproc Preproc AnalysisFbLsp")
        .column(50)
        .byDefault(1).shape(),
    TOVIX_PARAM(tPp, iNumBiquadsHighpass, "NumBiquadsHighpassMic").byDefault(1).min(0).shape(),
};
const tTovixAlgCoreParamTable kPpSettingsTable = TOVIX_PARAM_TABLE("ICC feedback path pre-processing", kPpSettings);
// Run switches of the parts, read once each part is built.  The feedback
// path shares them with the microphone path's highpass and analysis
// filterbank (the file holds each once).
const tTovixAlgCoreParam kPpSwitches[] = {
    TOVIX_PARAM_CHILD(tPp, psHighpass, bActive, "ActivePreprocMicHighpass"),
    TOVIX_PARAM_CHILD(tPp, psAnaFB, bActive, "ActivePreprocMicAnaFB"),
};
// Init addresses these entries by index: 0 is the highpass and 1 the analysis filterbank.
// Reordering the array would make a switch read go through the wrong part pointer.
const tTovixAlgCoreParamTable kPpSwitchesTable =
    TOVIX_PARAM_TABLE("ICC feedback path pre-processing run switches", kPpSwitches);
// The settings table can be read before the parts exist. The switch entries reach through
// psHighpass and psAnaFB, so Init reads them one by one after building the part concerned.
const tTovixAlgCoreParamTable* const kPpTables[] = {&kPpSettingsTable, &kPpSwitchesTable};
const tTovixAlgCoreModuleArray kPpArrays[] = {
    TOVIX_MODULE_ARRAY(tPp, ppfLspOutAfterHpf, TovixAlgCoreAtLeastOne(ps->iNumLspOut),
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
};
// The array size comes from iNumLspOut and iFrameshift, so both must be set in the module before
// its arrays are allocated. A loudspeaker count of 0 still gives a buffer of one row.
const tTovixAlgCoreModuleType kPpType =
    TOVIX_MODULE_TYPE(tPp, "PostPreproc", "Postprocessing Preprocessing", TOVIX_MODULE_PROFILER_ALWAYS, kPpArrays,
                      TOVIX_MODULE_COUNT(kPpArrays), kPpTables, TOVIX_MODULE_COUNT(kPpTables));

// --------------------------------------------------------- post-processing

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPost, bEnabledSynFBLspOut, "EnabledSynFBLspOut").written("Enabled SynFBLspOut").column(36).byDefault(1).shape(),
    TOVIX_PARAM(tPost, bEnabledEqualizer, "EnabledEqualizer").written("Enabled Equalizer").column(36).byDefault(1).shape(),
    TOVIX_PARAM(tPost, bEnabledAudioEffects, "EnabledAudioEffects").written("Enabled AudioEffects").column(36).byDefault(0).shape(),
    TOVIX_PARAM(tPost, bEnabledLimiter, "EnabledLimiter").written("Enabled Limiter").column(36).byDefault(1).shape(),
    TOVIX_PARAM(tPost, bEnabledGainDelay, "EnabledGainDelay").written("Enabled GainDelay").column(36).byDefault(1).shape(),
    TOVIX_PARAM(tPost, bEnabledPreprocessing, "EnabledPreprocessing").written("Enabled Preprocessing").column(36).byDefault(1).shape(),
    TOVIX_PARAM(tPost, bMuteAll, "PostprocLoudspeakerMuteAll").written("Postproc Loudspeaker MuteAll").byDefault(0),
    TOVIX_PARAM(tPost, bActiveGainDelay, "ActivePostprocGainDelay").written("Active Postproc GainDelay").column(31).byDefault(1),
    TOVIX_PARAM(tPost, bActiveGain, "ActivePostprocGain").written("Active Postproc Gain").column(31).byDefault(1),
    TOVIX_PARAM(tPost, fFadeInTimeMs, "PostprocFadeInTime").written("Postproc FadeIn Time").column(27).byDefault(500).min(0).unit("ms"),
    TOVIX_PARAM(tPost, fFadeOutTimeMs, "PostprocFadeOutTime").written("Postproc FadeOut Time").column(27).byDefault(0).min(0).unit("ms"),
    TOVIX_PARAM(tPost, fMaxGain, "PostprocMaxGain").written("Postproc MaxGain").byDefault(40).unit("dB"),
    TOVIX_PARAM(tPost, fMinGain, "PostprocMinGain").written("Postproc MinGain").byDefault(-40).unit("dB"),
    TOVIX_PARAM(tPost, fMaxDelayMs, "PostprocMaxDelay").written("Postproc MaxDelay").byDefault(0).min(0).unit("ms").shape(),
};
// The entries marked shape() decide which parts Init builds and how long the delay line is. The
// others are levels, times and switches. With the default maximum delay of 0 ms, every configured
// loudspeaker delay is cut to 0.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC post-processing", kSettings);
// Per loudspeaker, read once the arrays exist.  Init checks the gains
// against the gain range and the delays against the delay line.
const tTovixAlgCoreParam kLoudspeakers[] = {
    TOVIX_PARAM_ARRAY(tPost, pfGainsIndB, "PostprocLoudspeaker%dGain", ps->iNumLspOut)
        .written("Postproc Loudspeaker%d Gain")
        .byDefault(0)
        .ownerChecks()
        .unit("dB"),
    TOVIX_PARAM_ARRAY(tPost, pbMuteChannel, "PostprocLoudspeaker%dMute", ps->iNumLspOut)
        .written("Postproc Loudspeaker%d Mute")
        .byDefault(0),
    TOVIX_PARAM_ARRAY(tPost, pfDelaysInMs, "PostprocLoudspeaker%dDelay", ps->iNumLspOut)
        .written("Postproc Loudspeaker%d Delay")
        .byDefault(0)
        .ownerChecks()
        .unit("ms"),
};
// These entries write into the per-loudspeaker arrays, so the table may be used only after
// TovixAlgCoreModuleAllocArrays has succeeded, which Init attempts only when gain and delay are
// enabled.
const tTovixAlgCoreParamTable kLoudspeakersTable = TOVIX_PARAM_TABLE("ICC post-processing loudspeakers", kLoudspeakers);
// Run switches of the parts, read once each part is built.  The synthesis
// filterbank's is written in its older spelling, which the reader takes
// too (the key wins where a file holds both).
const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM_CHILD(tPost, psSynFB, bActive, "ActivePostprocSynFB")
        .alias("ActivePostprocSynFBLspOut")
        .written("Active Postproc SynFBLspOut"),
    TOVIX_PARAM_CHILD(tPost, psDelay, bActive, "ActivePostprocDelay").written("Active Postproc Delay").column(31),
    TOVIX_PARAM_CHILD(tPost, psPreproc, bActive, "ActivePostprocPreproc").written("Active Postproc Preproc"),
};
// Init picks these entries by index: 0 synthesis filterbank, 1 delay, 2 preprocessing. Keep the
// order in step with the readSwitch calls there.
const tTovixAlgCoreParamTable kSwitchesTable = TOVIX_PARAM_TABLE("ICC post-processing run switches", kSwitches);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kLoudspeakersTable, &kSwitchesTable};

// Expands to an expression on a variable named ps, so it works only where the array macro supplies
// one. Zero loudspeakers are allowed by Init and give arrays of length 1.
#define POST_L TovixAlgCoreAtLeastOne(ps->iNumLspOut)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPost, pfGainsPerChannel, POST_L),
    TOVIX_MODULE_ARRAY(tPost, pfPrevGainsPerChannel, POST_L),
    TOVIX_MODULE_ARRAY(tPost, pbMuteChannel, POST_L),
    TOVIX_MODULE_ARRAY(tPost, pfGainsIndB, POST_L),
    TOVIX_MODULE_ARRAY(tPost, pfDelaysInMs, POST_L),
};
// Creating the module does not allocate kArrays. Without the gain and delay stage the arrays stay
// unallocated, which is why code outside that stage must check pfGainsPerChannel before using it.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPost, "Postproc", "Postprocessing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Loads the flag afresh on each call, so a switch changed from outside takes effect the next time
// Process reaches that part.
bool runs(const T_BOOL* pbActive)
{
    return TovixAlgCoreFieldLoad(pbActive) != 0;
}

// Reads and clears the request in one atomic step. With a separate load and store, a request set
// between the two would be wiped out unseen. Several requests made before the next call merge into
// one.
T_BOOL takeRequest(T_BOOL* pbRequest)
{
    return __atomic_exchange_n(pbRequest, T_BOOL(0), __ATOMIC_ACQ_REL);
}

// A part's run switch, once the part is built.
void readSwitch(const tTovixAlgCoreParam* psSwitch, void* pvOwner, const tTovixAlgCoreConfig* psConfig)
{
    // Without a configuration the part keeps the run state it already has. The owner's pointer to
    // the part must be set, since the entry writes through it.
    if (psConfig != nullptr)
        TovixAlgCoreParamRead(psSwitch, pvOwner, "", psConfig, 1, 1.0f);
}

// Converts a time to the nearest whole number of frames, computed in double. At 16000 Hz with a
// frameshift of 160, 500 ms gives 50 frames. With a frameshift of 128 the result is 62.5, which
// lround takes away from zero to 63. Times below half a frame give 0. The frameshift must not be
// 0.
int framesOf(T_FLOAT fMs, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    return int(std::lround(double(fMs) * double(fSampleRate) / (double(iFrameshift) * 1000.0)));
}

// Publishes the mute, on/off and fade flags and the channel gains as signals that can be looked up
// by name. It hands over pointers into the module, so the gain array must already be allocated and
// fMinGain and fMaxGain final. Returns -1 at the first signal that cannot be added; the caller
// then frees the whole module.
int registerSwitches(tPost* ps)
{
    struct Flag
    {
        T_BOOL* pb;
        const char* pcName;
        const char* pcDescription;
    };
    const Flag asFlags[] = {
        {&ps->bMuteAll, "bMuteAll", "Mute all"}, {&ps->bIccOn, "bIccOn", "ICC on"},
        {&ps->bTurnOff, "bTurnOff", "ICC turn off"}, {&ps->bTurnOn, "bTurnOn", "ICC turn on"},
        {&ps->bFadeIn, "bFadeIn", "Fade-in"}, {&ps->bFadeOut, "bFadeOut", "Fade-out"},
    };
    for (const Flag& f : asFlags)
        if (TovixAlgCoreSalAddSignal(f.pb, ps->psMemManagement, f.pcName, f.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_BOOL,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr) != 0)
            return -1;
    const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumLspOut}};
    if (TovixAlgCoreSalAddSignal(ps->pfGainsPerChannel, ps->psMemManagement, "pfGainsPerChannel", "Gain per channel",
                                 ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
        return -1;
    // Looks the entry up again by its data pointer, because adding a signal returns just a status
    // code.
    tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignalByData(ps->psMemManagement, ps->pfGainsPerChannel);
    if (psEntry != nullptr)
    {
        // The signal itself is linear, while its limits are given in dB, the unit of the
        // configured gain range.
        TovixAlgCoreSalSetMinValue(psEntry, ps->fMinGain, TOVIX_SAL_SCALE_DB);
        TovixAlgCoreSalSetMaxValue(psEntry, ps->fMaxGain, TOVIX_SAL_SCALE_DB);
    }
    return 0;
}

// Lets Init leave with one statement at any stage. Free skips parts whose pointer is still null,
// so a partly built module can be passed in.
tPost* failed(tPost* ps)
{
    TovixAlgCoreSpeechenhIccPostprocFree(ps);
    return nullptr;
}

// One frame of the running fade (iFadeRunning 1 in, 2 out); the level it
// sets applies to this frame.
void fadeStep(tPost* ps)
{
    // The counter is 0 when a fade has just been selected, and after that holds the number of
    // frames whose level has been set. A fade over n frames therefore takes n + 1 calls for n of 1
    // or more, the last one finishing it.
    const int c = ps->iFadeCounter;
    const bool bIn = ps->iFadeRunning == 1;
    const int n = bIn ? ps->iFadeInFrames : ps->iFadeOutFrames;
    const float fStep = bIn ? ps->fFadeInStepDb : ps->fFadeOutStepDb;
    if (c == 0)
    {
        // Keeps the channel gains as they stood when the fade began. The fade never changes
        // pfGainsPerChannel; it is multiplied in as a separate factor, so the gains can still be
        // adjusted while it runs.
        for (int i = 0; i < ps->iNumLspOut; ++i)
            ps->pfPrevGainsPerChannel[i] = TovixAlgCoreFieldLoad(&ps->pfGainsPerChannel[i]);
        if (bIn)
        {
            TovixAlgCoreMessage("Fade-in started...", TOVIX_MESSAGE_DEBUG);
            // The output must be opened on the first frame of a fade-in, otherwise gainStage would
            // keep zeroing the signal and the ramp would not be heard. A waiting turn-on request
            // switches ICC on; without one, the fade lifts the global mute.
            if (takeRequest(&ps->bTurnOn))
            {
                TovixAlgCoreFieldStore(&ps->bIccOn, 1);
                TovixAlgCoreMessage("ICC turned on.", TOVIX_MESSAGE_INFO);
            }
            else
                TovixAlgCoreFieldStore(&ps->bMuteAll, 0);
            // A fade-in starts at -40 dB, the fade range set in Init, rather than at full silence.
            // With 50 frames the first frame is at -40 dB, the second at -39.2 dB and the fiftieth
            // at -0.8 dB. The next call sets 0 dB and ends the fade.
            ps->fFadeLevelDb = -ps->fFadeRangeDb;
        }
        else
        {
            TovixAlgCoreMessage("Fade-out started...", TOVIX_MESSAGE_DEBUG);
            // No frames to fade over: this frame is already at gain 0.
            ps->fFadeLevelDb = n > 0 ? -fStep : -HUGE_VALF;
        }
        ps->iFadeCounter = 1;
        return;
    }
    if (c < n)
    {
        // A fade-out over 50 frames goes from -0.8 dB on the first frame to -40 dB on the
        // fiftieth, in steps of 0.8 dB. The frame after that is silenced by the mute or off flag.
        ps->fFadeLevelDb += bIn ? fStep : -fStep;
        ++ps->iFadeCounter;
        return;
    }
    if (!bIn)
    {
        // Switching off or muting has to happen before the level below returns to 0 dB. gainStage
        // reads both flags after this call, so the finishing frame is already zeroed; otherwise it
        // would go out at full gain.
        if (takeRequest(&ps->bTurnOff))
        {
            TovixAlgCoreFieldStore(&ps->bIccOn, 0);
            TovixAlgCoreMessage("ICC turned off.", TOVIX_MESSAGE_INFO);
        }
        else
            TovixAlgCoreFieldStore(&ps->bMuteAll, 1);
    }
    // A level of exactly 0 stands for "no fade" in fadeFactor, and counter and running state go
    // back to 0 so that gainStage can start the next fade.
    ps->fFadeLevelDb = 0.0f;
    ps->iFadeCounter = 0;
    ps->iFadeRunning = 0;
    // Released after the flag changes above, so a thread that reads the new count with acquire
    // ordering also sees the resulting mute and on/off state.
    __atomic_add_fetch(&ps->iFadesCompleted, 1, __ATOMIC_RELEASE);
    TovixAlgCoreNotifyGui(kMuteRequest);
}

// Linear factor of the running fade (1 outside a fade).
T_FLOAT fadeFactor(const tPost* ps)
{
    // The comparison with 0 is exact on purpose: the finishing step assigns 0.0f outright instead
    // of relying on the summed steps to reach it.
    return ps->fFadeLevelDb == 0.0f ? 1.0f : TovixAlgCoreMathDbToLinear(ps->fFadeLevelDb);
}

// Applies requests, fade, mutes and channel gains to one frame in place. The requests are first
// moved into private pending flags, so one that arrives during a running fade is kept until that
// fade has ended.
void gainStage(tPost* ps, T_FLOAT** ppfLspOut)
{
    if (takeRequest(&ps->bFadeIn))
        ps->bPendingFadeIn = 1;
    if (takeRequest(&ps->bFadeOut))
        ps->bPendingFadeOut = 1;
    // A running fade is never reversed or restarted. If both directions are pending, the fade-in
    // goes first and the fade-out starts on the frame after it finishes. The fade chosen here
    // takes its first step in this same frame.
    if (ps->iFadeRunning == 0)
    {
        if (ps->bPendingFadeIn)
        {
            ps->bPendingFadeIn = 0;
            ps->iFadeRunning = 1;
        }
        else if (ps->bPendingFadeOut)
        {
            ps->bPendingFadeOut = 0;
            ps->iFadeRunning = 2;
        }
    }
    if (ps->iFadeRunning != 0)
        fadeStep(ps);
    // Must come after fadeStep so that the new level, and the on/off and mute flags which that
    // step may have changed, act on this frame and not on the next.
    const T_FLOAT fFade = fadeFactor(ps);
    const bool bSilent = !TovixAlgCoreFieldLoad(&ps->bIccOn) || TovixAlgCoreFieldLoad(&ps->bMuteAll);
    for (int i = 0; i < ps->iNumLspOut; ++i)
    {
        // Silence is written as zeros instead of a multiplication by 0, so NaN or infinite samples
        // are cleared as well.
        if (bSilent || TovixAlgCoreFieldLoad(&ps->pbMuteChannel[i]))
            TovixPalSet1DFloatToZero(ppfLspOut[i], ps->iFrameshift);
        else
        {
            // Multiplying the linear factors adds their dB values: a channel at 6 dB during a fade
            // level of -20 dB plays at -14 dB.
            TovixPalMult1DFloatWithScalar(ppfLspOut[i], TovixAlgCoreFieldLoad(&ps->pfGainsPerChannel[i]) * fFade,
                                          ps->iFrameshift);
        }
    }
}

// A module of the loudspeaker path, holding the spectral dimensions and the
// loudspeaker count; null when it cannot be made.
template <typename T>
T* createLspModule(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                   tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                   T_INT iNumSubbands, T_INT iNumLspOut)
{
    // Creates the module and fills in its dimensions but allocates no arrays. The array sizes
    // depend on the loudspeaker count set here, so the allocation has to follow this call.
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    // A real signal of N samples has N/2 + 1 distinct frequency bins, for example 257 for an FFT
    // size of 512.
    ps->iNumBins = int(float(iFftSize) * 0.5f + 1.0f);
    ps->iNumSubbands = iNumSubbands;
    ps->iNumLspOut = iNumLspOut;
    return ps;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPostprocGetType()
{
    return &kType;
}

// Holds the key prefix of the limiter in one place. Init calls it right after building the
// limiter, so psLimiter must already exist.
void TovixAlgCoreSpeechenhIccPostprocReadLimiter(const tTovixAlgCoreConfig* psConfig,
                                                 tTovixAlgCoreCommonLimiterHybrid* psLimiter)
{
    TovixAlgCoreCommonLimiterHybridReadOwnerKeys(psLimiter, psConfig, "PostprocLimiter", "",
                                                 TOVIX_LIMITER_HYBRID_MISSING_KEEPS);
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPostprocPreprocGetType()
{
    return &kPpType;
}

// ------------------------------------------------------------ feedback path

tTovixAlgCoreSpeechenhIccPostprocPreproc* TovixAlgCoreSpeechenhIccPostprocPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumLspOut, T_BOOL bLowDelay, T_INT iNumPreEmphaseBiquads)
{
    TovixAlgCoreMessage("Initialization of the ICC preprocessing module for the internal feedback path...",
                        TOVIX_MESSAGE_DEBUG);
    tPp* ps = createLspModule<tPp>(&kPpType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, iFftSize,
                                   iNumSubbands, iNumLspOut);
    if (ps == nullptr)
        return nullptr;
    // The defaults come first so that a null configuration, or a key it lacks, still leaves
    // defined settings. The enable flags are needed below to decide which parts to build.
    TovixAlgCoreParamTableSetDefaults(&kPpSettingsTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kPpSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kPpType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPostprocPreprocFree(ps);
        return nullptr;
    }
    if (ps->bEnabledHighpassLsp)
    {
        ps->psHighpass = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, "HighpassMic",
                                                      iFrameshift, fSampleRate, iNumLspOut, ps->iNumBiquadsHighpass, 2,
                                                      100.0f, 0.0f);
        // A part that is enabled but cannot be built fails the whole module. Null thus means
        // "disabled", which Process, Reset and Free rely on.
        if (ps->psHighpass == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the highpass filter for loudspeaker signals in the internal "
                                "feedback path has not been successful",
                                TOVIX_MESSAGE_ERROR);
            TovixAlgCoreSpeechenhIccPostprocPreprocFree(ps);
            return nullptr;
        }
        readSwitch(&kPpSwitches[0], ps, psConfig);
        TovixAlgCoreMessage("Initialization of the highpass filter for loudspeaker signals in the internal feedback "
                            "path has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledAnalysisFbLsp)
    {
        ps->psAnaFB = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, psConfig, "",
                                                               "AnaFbPostproc", nullptr, bLowDelay, iFftSize,
                                                               iFrameshift, fSampleRate, iNumLspOut,
                                                               iNumPreEmphaseBiquads);
        // The pre-emphasis filter is optional, so its type is set only if the filterbank created
        // one. A failure to set it is treated like a failed filterbank, and Free releases what was
        // built so far.
        if (ps->psAnaFB == nullptr ||
            (ps->psAnaFB->psPreEmphasis != nullptr &&
             TovixAlgCoreCommonBiquadSetFilterType(ps->psAnaFB->psPreEmphasis, psConfig, "PreEmphase", 5) != 0))
        {
            TovixAlgCoreSpeechenhIccPostprocPreprocFree(ps);
            return nullptr;
        }
        readSwitch(&kPpSwitches[1], ps, psConfig);
    }
    return ps;
}

// Works on a copy of the loudspeaker frame, so the highpass shapes just the spectrum for feedback
// estimation and leaves the played samples untouched.
void TovixAlgCoreSpeechenhIccPostprocPreprocProcess(tTovixAlgCoreSpeechenhIccPostprocPreproc* ps, T_FLOAT** ppfLspOut,
                                                    tTovixAlgCoreComplex** ppcLspOutSpec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixPalCopy2DFloat(ppfLspOut, ps->ppfLspOutAfterHpf, ps->iNumLspOut, ps->iFrameshift);
    // The filtered copy has no use other than as input to the analysis, so the highpass is skipped
    // while the filterbank is off. Its filter memory then stays as it was. The output spectrum is
    // still written in that case, filled with tiny noise so that the caller gets no stale frame.
    if (ps->psAnaFB != nullptr && runs(&ps->psAnaFB->bActive))
    {
        if (ps->psHighpass != nullptr && runs(&ps->psHighpass->bActive))
            TovixAlgCoreCommonBiquadProcess(ps->psHighpass, ps->ppfLspOutAfterHpf);
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFB, ps->ppfLspOutAfterHpf, ppcLspOutSpec);
    }
    else
        TovixPalSet2DComplexToTinyNoise(ppcLspOutSpec, ps->iNumLspOut, ps->iNumBins);
}

// Clears the sample buffer and the memory of both parts. The return value is that of the
// filterbank, or 0 if there is none.
int TovixAlgCoreSpeechenhIccPostprocPreprocReset(tTovixAlgCoreSpeechenhIccPostprocPreproc* ps)
{
    TovixPalSet2DFloatToZero(ps->ppfLspOutAfterHpf, ps->iNumLspOut, ps->iFrameshift);
    if (ps->psHighpass != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psHighpass);
    if (ps->psAnaFB != nullptr)
        return TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFB);
    return 0;
}

// Accepts null. The parts were created in this module's memory management, so they are freed
// before the module itself is destroyed.
int TovixAlgCoreSpeechenhIccPostprocPreprocFree(tTovixAlgCoreSpeechenhIccPostprocPreproc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psAnaFB != nullptr)
        iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnaFB);
    if (iResult == 0 && ps->psHighpass != nullptr)
        iResult = TovixAlgCoreCommonBiquadFree(ps->psHighpass);
    // Runs even if freeing a part failed; the earlier error code then takes precedence over this
    // one.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kPpType, ps);
    return iResult != 0 ? iResult : iDeinit;
}

// --------------------------------------------------------- post-processing

tTovixAlgCoreSpeechenhIccPostproc* TovixAlgCoreSpeechenhIccPostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift, T_INT iNumLspOut,
    T_FLOAT fSampleRate, T_BOOL bFeedback, T_BOOL bLowDelay, T_INT iNumDeEmphaseBiquads)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the ICC postprocessing module...", TOVIX_MESSAGE_DEBUG);
    // framesOf divides by the frameshift, so values below 1 are refused. A loudspeaker count of 0
    // passes.
    if (iNumLspOut < 0 || iFrameshift < 1)
        return nullptr;
    tPost* ps = createLspModule<tPost>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, iFftSize,
                                       iNumSubbands, iNumLspOut);
    if (ps == nullptr)
        return nullptr;
    ps->iNumDeEmphaseBiquads = iNumDeEmphaseBiquads;
    // Processing starts switched on. The fade range is a fixed 40 dB and has no key in the
    // settings table; it must be set before the step sizes below are worked out.
    ps->bIccOn = 1;
    ps->fFadeRangeDb = 40.0f;
    // 2.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // The negated comparison is also true if either limit is NaN, so unusable limits are replaced
    // too. Both are replaced together, as keeping one could again give an empty range.
    if (!(ps->fMinGain <= ps->fMaxGain))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ICC postprocessing: minimum gain %g dB above maximum gain %g dB. Using -40 and 40 dB.",
                             double(ps->fMinGain), double(ps->fMaxGain));
        ps->fMinGain = -40.0f;
        ps->fMaxGain = 40.0f;
    }
    // The fade times are converted once, here. A later change to fFadeInTimeMs or fFadeOutTimeMs
    // has no effect unless frames and steps are computed again.
    ps->iFadeInFrames = framesOf(ps->fFadeInTimeMs, fSampleRate, iFrameshift);
    ps->iFadeOutFrames = framesOf(ps->fFadeOutTimeMs, fSampleRate, iFrameshift);
    // A fade of 0 frames has no steps (handled where the fade runs).
    ps->fFadeInStepDb = ps->iFadeInFrames > 0 ? ps->fFadeRangeDb / float(ps->iFadeInFrames) : 0.0f;
    // The test for 0 frames avoids dividing by zero, which the default fade-out time of 0 ms would
    // otherwise cause. As an example, 40 dB over 50 frames gives 0.8 dB per frame.
    ps->fFadeOutStepDb = ps->iFadeOutFrames > 0 ? ps->fFadeRangeDb / float(ps->iFadeOutFrames) : 0.0f;
    // 3.
    if (!bFeedback && ps->bEnabledPreprocessing)
        TovixAlgCoreMessage("ICC postprocessing: ICC feedback estimation not enabled. Preprocessing for internal "
                            "feedback of the loudspeaker output signal not needed.",
                            TOVIX_MESSAGE_WARNING);
    // 4.
    if (ps->bEnabledSynFBLspOut)
    {
        // Low-delay synthesis uses half the FFT size as window length, for example 256 for an FFT
        // size of 512.
        const int iWindow = bLowDelay ? int(float(iFftSize) * 0.5f) : iFftSize;
        ps->psSynFB = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, psConfig, "",
                                                                "SynFbLspOut", nullptr, bLowDelay, iFftSize, iWindow,
                                                                iFrameshift, fSampleRate, iNumLspOut,
                                                                iNumDeEmphaseBiquads);
        if (ps->psSynFB == nullptr)
            return failed(ps);
        readSwitch(&kSwitches[0], ps, psConfig);
        if (ps->psSynFB->psDeEmphasis != nullptr &&
            TovixAlgCoreCommonBiquadSetFilterType(ps->psSynFB->psDeEmphasis, psConfig, "DeEmphase", 6) != 0)
            return failed(ps);
    }
    // 5.
    if (ps->bEnabledEqualizer)
    {
        ps->psEqualizer = TovixAlgCoreCommonEqualizerPeakInit(ps->psMemManagement, psConfig, "Postproc", "Loudspeaker",
                                                              iFrameshift, iNumLspOut, fSampleRate);
        if (ps->psEqualizer == nullptr)
            return failed(ps);
    }
    // 6.
    if (ps->bEnabledGainDelay)
    {
        // The arrays must exist before the loudspeaker table sets defaults or reads values,
        // because both write straight into them.
        if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
            return failed(ps);
        TovixAlgCoreParamTableSetDefaults(&kLoudspeakersTable, ps, iFrameshift, fSampleRate);
        if (psConfig != nullptr)
            TovixAlgCoreParamTableRead(&kLoudspeakersTable, ps, "", psConfig, iFrameshift, fSampleRate);
        for (int i = 0; i < iNumLspOut; ++i)
        {
            T_FLOAT fGainDb = ps->pfGainsIndB[i];
            // Written as a negated range test so that NaN is caught. A gain outside the range
            // falls to the minimum and not to the nearer limit: with -40 to 40 dB, a configured 45
            // dB becomes -40 dB. pfGainsIndB keeps the configured number, while the linear gain
            // holds the one in use.
            if (!(fGainDb <= ps->fMaxGain && fGainDb >= ps->fMinGain))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Gain for Lsp %i out of allowed range, set to minimum gain (%f dB).", i,
                                     double(ps->fMinGain));
                fGainDb = ps->fMinGain;
            }
            ps->pfGainsPerChannel[i] = TovixAlgCoreMathDbToLinear(fGainDb);
            ps->pfPrevGainsPerChannel[i] = ps->pfGainsPerChannel[i];
        }
        if (registerSwitches(ps) != 0)
            return failed(ps);
        // Length of the delay line in whole samples, rounded down: 10 ms at 16000 Hz gives 160.
        const int iMaxDelay = int(ps->fMaxDelayMs * fSampleRate / 1000.0f);
        ps->psDelay = TovixAlgCoreCommonDelayInit(ps->psMemManagement, iFrameshift, fSampleRate, iNumLspOut,
                                                  iMaxDelay > 0 ? iMaxDelay : 0);
        if (ps->psDelay == nullptr)
            return failed(ps);
        // The delay starts inactive and runs only if the configuration says so. The line and the
        // channel delays are prepared either way, so it can be switched on later.
        ps->psDelay->bActive = 0;
        readSwitch(&kSwitches[1], ps, psConfig);
        for (int i = 0; i < iNumLspOut; ++i)
        {
            float d = ps->pfDelaysInMs[i] * fSampleRate / 1000.0f;
            // Keeps the delay between 0 and the length of the line, so that a channel never asks
            // for samples older than those stored. With a 5 ms maximum at 16000 Hz, 8 ms is 128
            // samples and is cut to 80.
            d = d < 0.0f ? 0.0f : d;
            d = d > float(iMaxDelay) ? float(iMaxDelay > 0 ? iMaxDelay : 0) : d;
            // The delay line works in whole samples, so 40.48 samples become 40. The value in ms
            // is computed from the limited but unrounded delay and can differ from the real one by
            // less than a sample.
            ps->psDelay->piChannelSpecDelayInSamples[i] = int(d);
            ps->psDelay->pfChannelSpecDelayInMs[i] = d / fSampleRate * 1000.0f;
        }
    }
    // 7.
    if (ps->bEnabledAudioEffects)
    {
        ps->psAudioEffects = TovixAlgCoreCommonChannelstripInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                "PostprocAudioEffects", iFrameshift, fSampleRate,
                                                                iNumLspOut);
        if (ps->psAudioEffects == nullptr)
            return failed(ps);
    }
    // 8.
    if (ps->bEnabledLimiter)
    {
        ps->psLimiter = TovixAlgCoreCommonLimiterHybridInit(ps->psMemManagement, iFrameshift, iNumLspOut, fSampleRate);
        if (ps->psLimiter == nullptr)
            return failed(ps);
        TovixAlgCoreSpeechenhIccPostprocReadLimiter(psConfig, ps->psLimiter);
    }
    // 9.
    if (ps->bEnabledPreprocessing)
    {
        // The number of de-emphasis biquads of the synthesis is passed on as the number of
        // pre-emphasis biquads of this analysis, so both sides use the same filter order. The part
        // is built if enabled even without feedback estimation; the warning above is the sole
        // effect of that case.
        ps->psPreproc = TovixAlgCoreSpeechenhIccPostprocPreprocInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                    iFftSize, iNumSubbands, iFrameshift, fSampleRate,
                                                                    iNumLspOut, bLowDelay, iNumDeEmphaseBiquads);
        if (ps->psPreproc == nullptr)
            return failed(ps);
        readSwitch(&kSwitches[2], ps, psConfig);
    }
    return ps;
}

// Processes one frame. ppcLspEqSpec is input but may be altered above the subbands, ppfLspOut is
// built up in place, and both output spectra are written on every call.
void TovixAlgCoreSpeechenhIccPostprocProcess(tTovixAlgCoreSpeechenhIccPostproc* ps, tTovixAlgCoreComplex** ppcLspEqSpec,
                                             T_FLOAT** ppfLspOut, tTovixAlgCoreComplex** ppcLspOutSpec,
                                             tTovixAlgCoreComplex** ppcLspOutUncorrSpec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int L = ps->iNumLspOut;
    // 1.
    if (ps->psSynFB != nullptr && runs(&ps->psSynFB->bActive))
    {
        // The synthesis reads all bins, while the caller's spectrum is meaningful just up to
        // iNumSubbands. With 257 bins and 200 subbands, bins 200 to 256 are overwritten, so
        // leftovers there cannot reach the loudspeakers.
        if (ps->iNumSubbands < ps->iNumBins)
            for (int i = 0; i < L; ++i)
                TovixPalSet1DComplexToTinyNoise(ppcLspEqSpec[i] + ps->iNumSubbands, ps->iNumBins - ps->iNumSubbands);
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFB, ppcLspEqSpec, ppfLspOut);
    }
    else
        TovixPalSet2DFloatToZero(ppfLspOut, L, ps->iFrameshift);
    // 2.
    if (ps->psEqualizer != nullptr && runs(&ps->psEqualizer->bActive))
        TovixAlgCoreCommonEqualizerPeakProcess(ps->psEqualizer, ppfLspOut);
    // 3.
    if (ps->bEnabledGainDelay && runs(&ps->bActiveGainDelay))
    {
        // While this switch is off, the fade state stands still and mute, on/off state and channel
        // gains have no effect. Fade requests made meanwhile stay set and are taken up when the
        // stage runs again.
        if (runs(&ps->bActiveGain))
            gainStage(ps, ppfLspOut);
        if (ps->psDelay != nullptr && runs(&ps->psDelay->bActive))
            TovixAlgCoreCommonDelayProcess(ps->psDelay, ppfLspOut);
    }
    // 4.
    if (ps->psAudioEffects != nullptr && runs(&ps->psAudioEffects->bActive))
        TovixAlgCoreCommonChannelstripProcess(ps->psAudioEffects, ppfLspOut);
    // 5.
    if (ps->psLimiter != nullptr && runs(&ps->psLimiter->bActive))
        TovixAlgCoreCommonLimiterHybridProcess(ps->psLimiter, ppfLspOut);
    // 6.
    if (ps->psPreproc != nullptr && runs(&ps->psPreproc->bActive))
    {
        // Taken after the limiter, so the spectrum for feedback estimation describes the signal as
        // it leaves this module, including gains, delay and limiting.
        TovixAlgCoreSpeechenhIccPostprocPreprocProcess(ps->psPreproc, ppfLspOut, ppcLspOutSpec);
        TovixPalCopy2DComplex(ppcLspOutSpec, ppcLspOutUncorrSpec, L, ps->iNumBins);
    }
    else
    {
        // With preprocessing absent or off, the outputs are overwritten anyway, so readers do not
        // go on using the spectrum of an earlier frame.
        TovixPalSet2DComplexToTinyNoise(ppcLspOutSpec, L, ps->iNumBins);
        TovixPalSet2DComplexToTinyNoise(ppcLspOutUncorrSpec, L, ps->iNumBins);
    }
}

// Reports the linear factor that gainStage uses for channel i, fade included, and 0 for a silenced
// or unknown channel. It does not look at bActiveGain or bActiveGainDelay, so it gives the same
// answer while the stage is bypassed.
T_FLOAT TovixAlgCoreSpeechenhIccPostprocAppliedGain(const tTovixAlgCoreSpeechenhIccPostproc* ps, T_INT i)
{
    // The array is null if gain and delay were not enabled. The mute array is allocated along with
    // it, so this one check covers both before they are read below.
    if (ps->pfGainsPerChannel == nullptr || i < 0 || i >= ps->iNumLspOut)
        return 0.0f;
    if (!ps->bIccOn || ps->bMuteAll || ps->pbMuteChannel[i])
        return 0.0f;
    return ps->pfGainsPerChannel[i] * fadeFactor(ps);
}

// Clears the signal memory of the parts and leaves gains, mutes, requests and a running fade as
// they are. It returns at the first error it checks for, and the parts after that one are then not
// reset.
int TovixAlgCoreSpeechenhIccPostprocReset(tTovixAlgCoreSpeechenhIccPostproc* ps)
{
    int iResult = 0;
    if (ps->psSynFB != nullptr && (iResult = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psSynFB)) != 0)
        return iResult;
    if (ps->psPreproc != nullptr)
        TovixAlgCoreSpeechenhIccPostprocPreprocReset(ps->psPreproc);
    if (ps->psEqualizer != nullptr && (iResult = TovixAlgCoreCommonEqualizerPeakReset(ps->psEqualizer)) != 0)
        return iResult;
    if (ps->psAudioEffects != nullptr && (iResult = TovixAlgCoreCommonChannelstripReset(ps->psAudioEffects)) != 0)
        return iResult;
    if (ps->psLimiter != nullptr && (iResult = TovixAlgCoreCommonLimiterHybridReset(ps->psLimiter)) != 0)
        return iResult;
    if (ps->bEnabledGainDelay && ps->psDelay != nullptr)
        return TovixAlgCoreCommonDelayReset(ps->psDelay);
    return 0;
}

// Accepts null as well as a partly built module. The parts are freed in reverse order of building,
// and the first error stops the freeing of further parts.
int TovixAlgCoreSpeechenhIccPostprocFree(tTovixAlgCoreSpeechenhIccPostproc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psPreproc != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPostprocPreprocFree(ps->psPreproc);
    if (iResult == 0 && ps->psDelay != nullptr)
        iResult = TovixAlgCoreCommonDelayFree(ps->psDelay);
    if (iResult == 0 && ps->psLimiter != nullptr)
        iResult = TovixAlgCoreCommonLimiterHybridFree(ps->psLimiter);
    if (iResult == 0 && ps->psAudioEffects != nullptr)
        iResult = TovixAlgCoreCommonChannelstripFree(ps->psAudioEffects);
    if (iResult == 0 && ps->psEqualizer != nullptr)
        iResult = TovixAlgCoreCommonEqualizerPeakFree(ps->psEqualizer);
    if (iResult == 0 && ps->psSynFB != nullptr)
        iResult = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psSynFB);
    // The module's own memory goes last, since the parts were created in its memory management and
    // ps is needed to reach them. The first part error is returned in preference to an error from
    // here.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
