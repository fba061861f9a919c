/*
 * Builds, runs, resets and frees the ICC input stage, which turns each frame of microphone,
 * reference and phone samples into spectra. Init reads the enable flags, drops the parts that have
 * no channels to work on, builds the rest and reads a part's run switch once that part exists. Per
 * frame the samples pass through signal analysis, high-pass and analysis filterbank; microphones
 * then go on through the beamformer and calibration, references through the channel selection. A
 * part that is absent or switched off is bypassed, and where its output is needed later a copy or
 * quiet noise takes its place. The parts hang on one context, whose pointers tell what was built,
 * so Reset and Free walk them with null checks.
 */
#include "core/speechenh/icc/preproc.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_runs.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccPreproc tPre;
typedef tTovixAlgCoreComplex Cx;

// Read before the parts are built, because the flags decide which of them exist and the biquad
// counts size them. Each enable flag defaults to 1 except EnabledPhonesigenh, so without a
// configuration the phone high-pass and filterbank are dropped in Init. PreEmphaseNumBiquads
// carries no default here; Init supplies the caller's value.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPre, bEnabledSignalAnaMic, "EnabledSignalAnaMic").written("Enabled SignalAnaMic").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledSignalAnaRef, "EnabledSignalAnaRef").written("Enabled SignalAnaRef").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledHighpassMic, "EnabledHighpassMic").written("Enabled HighpassMic").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledHighpassRef, "EnabledHighpassRef").written("Enabled HighpassRef").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledHighpassPhone, "EnabledHighpassPhone").written("Enabled HighpassPhone").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledAnaFBMic, "EnabledAnaFBMic").written("Enabled AnaFBMic").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledAnaFBRef, "EnabledAnaFBRef").written("Enabled AnaFBRef").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledAnaFBPhone, "EnabledAnaFBPhone").written("Enabled AnaFBPhone").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledCalibration, "EnabledCalibration").written("Enabled Calibration").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledRefSigSel, "EnabledRefSigSel").written("Enabled RefSigSel").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, bEnabledPhonesigenh, "EnabledPhonesigenh").byDefault(0).shape(),
    TOVIX_PARAM(tPre, bEnabledBeamform, "EnabledBeamform").written("Enabled Beamform").column(25).byDefault(1).shape(),
    TOVIX_PARAM(tPre, iHighpassMicNumBiquads, "HighpassMicNumBiquads").byDefault(1).min(0).shape(),
    TOVIX_PARAM(tPre, iHighpassRefNumBiquads, "HighpassRefNumBiquads").byDefault(1).min(0).shape(),
    TOVIX_PARAM(tPre, iHighpassPhoneNumBiquads, "HighpassPhoneNumBiquads").byDefault(1).min(0).shape(),
    TOVIX_PARAM(tPre, iPreEmphaseNumBiquads, "PreEmphaseNumBiquads").min(0).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC pre-processing", kSettings);
// The reference selection's input channel of each output channel, the
// feedback/echo references (signal 0) and the music references (signal 1);
// read once the selection exists.  Init checks them against the reference
// inputs.
const tTovixAlgCoreParam kRefMapping[] = {
    TOVIX_PARAM_CHILD_ARRAY(tPre, psRefSigSel, ppiChannelMapping[0], "PreProcRefSigSelFbEcRefOut%dInMap",
                            ps->psRefSigSel->piNumChannelsOut[0])
        .written("PreProc RefSigSel Fb Ec Ref Out %d InMap")
        .ownerChecks(),
    TOVIX_PARAM_CHILD_ARRAY(tPre, psRefSigSel, ppiChannelMapping[1], "PreProcRefSigSelMusicRefOut%dInMap",
                            ps->psRefSigSel->piNumChannelsOut[1])
        .written("PreProc RefSigSel Music Ref Out %d InMap")
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kRefMappingTable = TOVIX_PARAM_TABLE("ICC reference signal mapping", kRefMapping);
// Run switches of the parts, read once each part is built.  The
// beamformer's is written in its older spelling, which the reader takes
// too (the key wins where a file holds both).
enum
{
    // These values index kSwitches, so both lists must keep the same order: a new switch goes into
    // the same place in each, otherwise readActive would set the run switch of another part. The
    // reference and phone high-pass filters have no entry.
    kSwitchSiganaMic,
    kSwitchSiganaRef,
    kSwitchCalibration,
    kSwitchHighpassMic,
    kSwitchAnaFBMic,
    kSwitchFixedbf,
    kSwitchAnaFBRef,
    kSwitchAnaFBPhone,
    kSwitchRefSigSel
};
// Each entry reaches bActive through the part's pointer in the context, so an entry can be read
// only after its part has been stored there. That is why Init reads them one by one and not as a
// table.
const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM_CHILD(tPre, psSiganaMic, bActive, "ActivePreprocMicSignalAna").written("Active PreprocMicSignalAna"),
    TOVIX_PARAM_CHILD(tPre, psSiganaRef, bActive, "ActivePreprocRefSignalAna").written("Active PreprocRefSignalAna"),
    TOVIX_PARAM_CHILD(tPre, psCalibration, bActive, "ActivePreprocCalibration").written("Active Preproc Calibration"),
    TOVIX_PARAM_CHILD(tPre, psHighpassMic, bActive, "ActivePreprocMicHighpass").written("Active Preproc MicHighpass"),
    TOVIX_PARAM_CHILD(tPre, psAnaFBMic, bActive, "ActivePreprocMicAnaFB").written("Active Preproc MicAnaFB"),
    TOVIX_PARAM_CHILD(tPre, psFixedbf, bActive, "ActivePreprocFixedbf")
        .alias("ActivePreprocBeamformer")
        .written("Active Preproc Beamformer"),
    TOVIX_PARAM_CHILD(tPre, psAnaFBRef, bActive, "ActivePreprocRefAnaFB").written("Active Preproc RefAnaFB"),
    TOVIX_PARAM_CHILD(tPre, psAnaFBPhone, bActive, "ActivePreprocPhoneAnaFB").written("Active Preproc PhoneAnaFB"),
    TOVIX_PARAM_CHILD(tPre, psRefSigSel, bActive, "ActiveRefSigSel").written("Active RefSigSel"),
};
const tTovixAlgCoreParamTable kSwitchesTable = TOVIX_PARAM_TABLE("ICC pre-processing run switches", kSwitches);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kRefMappingTable, &kSwitchesTable};

// Marks an output channel whose mapping the configuration does not give.
const T_INT kNoMapping = -2147483647 - 1;

// Array dimensions, written in terms of a variable that must be called ps where the array table is
// evaluated. The lower bound of one keeps the dimensions non-zero when there are no microphones.
#define PRE_M TovixAlgCoreAtLeastOne(ps->iNumMicIn)
#define PRE_B TovixAlgCoreAtLeastOne(ps->iNumBins)

// Microphone spectra between the filterbank and the beamformer: one row per microphone input over
// the full iNumBins. It is the module's own buffer, while the other spectra belong to the caller
// of Process.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tPre, ppcMicSpecAna, PRE_M, PRE_B),
};
// Create, the array allocations and Destroy must all be given this same descriptor, since it names
// the arrays and tables that belong to the context.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPre, "Preproc", "Preprocessing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Part iSwitch's run switch, once the part is built.
void readActive(const tTovixAlgCoreConfig* psConfig, int iSwitch, tPre* ps)
{
    // Without a configuration the part keeps the bActive its own Init gave it.
    if (psConfig != nullptr)
        TovixAlgCoreParamRead(&kSwitches[iSwitch], ps, "", psConfig, 1, 1.0f);
}

// Common exit for a part that could not be built. It frees the context with the parts built so
// far, so ps must not be used afterwards. The typed null lets Init log, clean up and leave in a
// single return statement.
tPre* childFailed(tPre* ps, const char* pcChild)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Initialization of the %s has not been successful", pcChild);
    TovixAlgCoreSpeechenhIccPreprocFree(ps);
    return nullptr;
}

void childDone(const char* pcChild)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Initialization of the %s has been successful", pcChild);
}

// Builds one of the three analysis filterbanks. They share FFT size, frameshift, sample rate and
// pre-emphasis order from the context, so those fields must be set before the call; only the node
// name and the channel count differ. Returns null on failure and leaves it to the caller to
// release the context.
tTovixAlgCoreCommonFilterbankAnalysis* makeFilterbank(tPre* ps, const tTovixAlgCoreConfig* psConfig,
                                                       const char* pcNode, const char* pcDescription, T_BOOL bLowDelay,
                                                       T_INT iChannels)
{
    (void)pcDescription;
    tTovixAlgCoreCommonFilterbankAnalysis* psFb = TovixAlgCoreCommonFilterbankAnalysisInit(
        ps->psMemManagement, ps->psProfiler, psConfig, "", pcNode, nullptr, bLowDelay, ps->iFftSize, ps->iFrameshift,
        ps->fSampleRate, iChannels, ps->iPreEmphaseNumBiquads);
    // The pre-emphasis filter may be absent, in which case there is no filter type to set.
    if (psFb != nullptr && psFb->psPreEmphasis != nullptr &&
        TovixAlgCoreCommonBiquadSetFilterType(psFb->psPreEmphasis, psConfig, "PreEmphase", 5) != 0)
    {
        // The filterbank is not yet stored in the context at this point, so the context's Free
        // could not reach it; it has to be released here before null is returned.
        TovixAlgCoreCommonFilterbankAnalysisFree(psFb);
        return nullptr;
    }
    return psFb;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPreprocGetType()
{
    return &kType;
}

// Returns the finished context, or null after releasing what had been built. The order matters:
// sizes first, then defaults and configuration, then the corrections of the enable flags, then the
// parts. Clearing a flag after its part has been built would not remove the part, because Process
// goes by the pointers and run switches.
tTovixAlgCoreSpeechenhIccPreproc* TovixAlgCoreSpeechenhIccPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreSpeechenhIccSiganaResults* psMicAnalysis,
    tTovixAlgCoreSpeechenhIccSiganaResults* psRefAnalysis, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumMicInternal, T_INT iNumRefIn, T_INT iNumPhoneIn,
    T_BOOL bLowDelay, T_INT iPreEmphaseNumBiquads, const T_INT* piNumReferenceInternal)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the ICC preprocessing module...", TOVIX_MESSAGE_DEBUG);
    tPre* ps = TovixAlgCoreModuleCreate<tPre>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    // Number of bins of a real signal's half spectrum, from zero frequency up to half the sample
    // rate: an FFT size of 512 gives 256 + 1 = 257.
    ps->iNumBins = int(float(iFftSize) * 0.5f + 1.0f);
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumMicInternal = iNumMicInternal;
    ps->iNumRefIn = iNumRefIn;
    ps->iNumPhoneIn = iNumPhoneIn;
    // Only the pointer is kept, and Process reads through it when the reference selection does not
    // run, so the caller's array must live as long as the context. Init reads two entries from it
    // when it builds the selection.
    ps->piNumRefSigSelOutChannels = piNumReferenceInternal;
    // The same result structure goes to the microphone signal analysis and to the calibration,
    // which links the two. In Process the analysis runs earlier in the frame than the calibration.
    ps->psMicAnalysis = psMicAnalysis;
    ps->psRefAnalysis = psRefAnalysis;
    // 2.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // Set after the defaults and before the read, so the caller's number holds unless the
    // configuration gives PreEmphaseNumBiquads. makeFilterbank later takes the value from the
    // context, not from the argument.
    ps->iPreEmphaseNumBiquads = iPreEmphaseNumBiquads;
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // 3.
    if (!ps->bEnabledPhonesigenh)
    {
        // This runs before the channel counts are looked at, so the warning also appears in a
        // set-up with no phone inputs. Since the filterbank flag defaults to 1 and the enhancement
        // flag to 0, a configuration that names neither key gets it too.
        if (ps->bEnabledAnaFBPhone)
        {
            TovixAlgCoreMessage("ICC phone signal enhancement not enabled,ICC analysis filterbank for phone signals "
                                "disabled (not needed)",
                                TOVIX_MESSAGE_WARNING);
            ps->bEnabledAnaFBPhone = 0;
        }
        if (ps->bEnabledHighpassPhone)
        {
            TovixAlgCoreMessage("ICC phone signal enhancement not enabled,ICC highpass for phone signals disabled "
                                "(not needed)",
                                TOVIX_MESSAGE_WARNING);
            ps->bEnabledHighpassPhone = 0;
        }
    }
    // 4.
    if (iNumMicIn <= 0)
        ps->bEnabledSignalAnaMic = ps->bEnabledHighpassMic = ps->bEnabledAnaFBMic = ps->bEnabledBeamform = 0;
    // A part with no channels is turned off here, so the part constructors further down are called
    // with at least one channel. For the reference selection this also guarantees that a last
    // input channel exists for the default mapping.
    if (iNumRefIn <= 0)
        ps->bEnabledSignalAnaRef = ps->bEnabledHighpassRef = ps->bEnabledAnaFBRef = ps->bEnabledRefSigSel = 0;
    if (iNumPhoneIn <= 0)
        ps->bEnabledHighpassPhone = ps->bEnabledAnaFBPhone = 0;
    // The beamformer delivers the internal microphone channels and the calibration works on them,
    // so both depend on this count and not just on the number of inputs.
    if (iNumMicInternal <= 0)
        ps->bEnabledBeamform = ps->bEnabledCalibration = 0;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPreprocFree(ps);
        return nullptr;
    }

    // 5.
    if (ps->bEnabledSignalAnaMic)
    {
        // Stored in the context before the null check and the switch read: readActive reaches the
        // part through ps, and Free finds it there if a later part fails.
        ps->psSiganaMic = TovixAlgCoreSpeechenhIccSiganaInit(psConfig, ps->psMemManagement, ps->psProfiler,
                                                             psMicAnalysis, "Sigana mic", "Signal analysis microphone",
                                                             iNumMicIn, fSampleRate, iFrameshift, 0);
        if (ps->psSiganaMic == nullptr)
            return childFailed(ps, "signal analysis for microphone signals");
        readActive(psConfig, kSwitchSiganaMic, ps);
        childDone("signal analysis for microphone signals");
    }
    if (ps->bEnabledSignalAnaRef)
    {
        ps->psSiganaRef = TovixAlgCoreSpeechenhIccSiganaInit(psConfig, ps->psMemManagement, ps->psProfiler,
                                                             psRefAnalysis, "Sigana ref", "Signal analysis reference",
                                                             iNumRefIn, fSampleRate, iFrameshift, 1);
        if (ps->psSiganaRef == nullptr)
            return childFailed(ps, "signal analysis for reference signals");
        readActive(psConfig, kSwitchSiganaRef, ps);
        childDone("signal analysis for reference signals");
    }
    if (ps->bEnabledCalibration)
    {
        // Sized for the internal channels, because it runs behind the beamformer. It is also told
        // whether the microphone analysis is enabled; the flag is passed after the corrections
        // above, so it is 0 when there are no microphone inputs.
        ps->psCalibration = TovixAlgCoreSpeechenhIccCalibrationInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                    psMicAnalysis, iNumMicInternal, fSampleRate,
                                                                    iFrameshift, iNumSubbands,
                                                                    ps->bEnabledSignalAnaMic);
        if (ps->psCalibration == nullptr)
            return childFailed(ps, "microphone calibration");
        readActive(psConfig, kSwitchCalibration, ps);
        childDone("microphone calibration");
    }
    // One row per high-pass filter, so that the three are built by the same loop. ppsOut points at
    // the context's own member, which means the result lands in ps at once, where readActive and
    // Free look for it.
    struct HighpassSpec
    {
        T_BOOL bEnabled;
        tTovixAlgCoreCommonBiquad** ppsOut;
        const char* pcPrefix;
        T_INT iChannels;
        T_INT iSections;
        // Index into kSwitches. With -1 no run switch is read, and the filter keeps the bActive
        // that its Init set.
        int iSwitch;  // -1: none
        const char* pcText;
    };
    const HighpassSpec asHighpass[] = {
        {ps->bEnabledHighpassMic, &ps->psHighpassMic, "HighpassMic", iNumMicIn, ps->iHighpassMicNumBiquads,
         kSwitchHighpassMic, "highpass filter for microphone signals"},
        {ps->bEnabledHighpassRef, &ps->psHighpassRef, "HighpassRef", iNumRefIn, ps->iHighpassRefNumBiquads, -1,
         "highpass filter for reference signals"},
        {ps->bEnabledHighpassPhone, &ps->psHighpassPhone, "HighpassPhone", iNumPhoneIn, ps->iHighpassPhoneNumBiquads,
         -1, "highpass filter for phone signals"},
    };
    for (const HighpassSpec& h : asHighpass)
    {
        if (!h.bEnabled)
            continue;
        *h.ppsOut = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, h.pcPrefix,
                                                 iFrameshift, fSampleRate, h.iChannels, h.iSections, 2, 100.0f, 0.0f);
        if (*h.ppsOut == nullptr)
            return childFailed(ps, h.pcText);
        if (h.iSwitch >= 0)
            readActive(psConfig, h.iSwitch, ps);
        childDone(h.pcText);
    }
    if (ps->bEnabledAnaFBMic)
    {
        ps->psAnaFBMic = makeFilterbank(ps, psConfig, "AnaFBMic", "Mic input", bLowDelay, iNumMicIn);
        if (ps->psAnaFBMic == nullptr)
            return childFailed(ps, "analysis filterbank for microfon signals");
        readActive(psConfig, kSwitchAnaFBMic, ps);
        childDone("analysis filterbank for microfon signals");
    }
    if (ps->bEnabledBeamform)
    {
        // Takes the iNumMicIn rows of ppcMicSpecAna and gives iNumMicInternal rows, the one place
        // where the microphone channel count changes.
        ps->psFixedbf = TovixAlgCoreSpeechenhIccFixedbfInit(ps->psMemManagement, ps->psProfiler, psConfig, iFftSize,
                                                            iNumSubbands, fSampleRate, iFrameshift, iNumMicIn,
                                                            iNumMicInternal);
        if (ps->psFixedbf == nullptr)
            return childFailed(ps, "preprocessing fixed beamformer");
        readActive(psConfig, kSwitchFixedbf, ps);
        childDone("preprocessing fixed beamformer");
    }
    if (ps->bEnabledAnaFBRef)
    {
        ps->psAnaFBRef = makeFilterbank(ps, psConfig, "AnaFBRef", "Reference input", bLowDelay, iNumRefIn);
        if (ps->psAnaFBRef == nullptr)
            return childFailed(ps, "analysis filterbank for reference signals");
        readActive(psConfig, kSwitchAnaFBRef, ps);
        childDone("analysis filterbank for reference signals");
    }
    if (ps->bEnabledAnaFBPhone)
    {
        ps->psAnaFBPhone = makeFilterbank(ps, psConfig, "AnaFBPhone", "Phone input", bLowDelay, iNumPhoneIn);
        if (ps->psAnaFBPhone == nullptr)
            return childFailed(ps, "analysis filterbank for phone signals");
        readActive(psConfig, kSwitchAnaFBPhone, ps);
        childDone("analysis filterbank for phone signals");
    }
    if (ps->bEnabledRefSigSel)
    {
        // Channel counts of the two output signals: entry 0 for the feedback/echo references,
        // entry 1 for the music references. The selection has a single input signal, the reference
        // inputs.
        const T_INT piOut[2] = {piNumReferenceInternal[0], piNumReferenceInternal[1]};
        ps->psRefSigSel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                       "ICCPreProcRefSigSel", "Reference signal selection",
                                                       iFrameshift, fSampleRate, ps->iNumBins, 1, &ps->iNumRefIn, 2,
                                                       piOut);
        if (ps->psRefSigSel == nullptr)
            return childFailed(ps, "reference signal selection module");
        readActive(psConfig, kSwitchRefSigSel, ps);
        static const char* const kNames[2] = {"Fb/Ec reference", "music reference"};
        T_INT** ppiMapping = ps->psRefSigSel->ppiChannelMapping;
        // Every entry is marked before the read, so that a missing key can be told from a given
        // one. Zero would not do, being a valid channel, and neither would -1, which a file may
        // contain and which must lead to the warning below.
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < piOut[k]; ++j)
                ppiMapping[k][j] = kNoMapping;
        if (psConfig != nullptr)
            TovixAlgCoreParamTableRead(&kRefMappingTable, ps, "", psConfig, iFrameshift, fSampleRate);
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < piOut[k]; ++j)
            {
                // Output j takes input j, and outputs beyond the last input share that last one.
                // With 2 reference inputs, outputs 0, 1, 2 and 3 get channels 0, 1, 1 and 1.
                const int iDefault = j < iNumRefIn - 1 ? j : iNumRefIn - 1;
                int iChannel = iDefault;
                const T_INT iRead = ppiMapping[k][j];
                if (iRead != kNoMapping)
                {
                    // Valid channels are 0 to iNumRefIn - 1. With 2 inputs, a configured 5 for
                    // output 0 is reported and output 0 keeps its default, channel 0; the build
                    // goes on.
                    if (iRead < 0 || iRead > iNumRefIn - 1)
                        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                             "PreProc Ref Sigsel %s Out In Mapping %d for Output %d is not available. "
                                             "Set to %d. ",
                                             kNames[k], iRead, j, iDefault);
                    else
                        iChannel = iRead;
                }
                // Called for each output, whether or not a key was given, so the selection is made
                // from the checked channel and not from the raw table entry, which may still hold
                // the marker.
                TovixAlgCoreCommonSigselSetSelection(ps->psRefSigSel, k, j, 0, iChannel);
            }
        childDone("reference signal selection module");
    }
    // The last step that can fail. From here on the context owns all its parts, so a failure is
    // handled by the same Free as above.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppcMicSpecAna") != 0)
    {
        TovixAlgCoreSpeechenhIccPreprocFree(ps);
        return nullptr;
    }
    return ps;
}

// Processes one frame. The high-pass filters work in place, so the caller's time signals are
// changed for whatever runs after this call, and the signal analyses see them unfiltered because
// they come first. The calibration needs ppcMicInSpec to be filled, by the beamformer or by the
// copy, before it runs. Parts that were not built are null here, so TovixSpeechenhPartRuns has to
// accept null.
void TovixAlgCoreSpeechenhIccPreprocProcess(tTovixAlgCoreSpeechenhIccPreproc* ps, T_FLOAT** ppfMic, T_FLOAT** ppfRef,
                                            T_FLOAT** ppfPhone, tTovixAlgCoreComplex** ppcMicInSpec,
                                            tTovixAlgCoreComplex** ppcPhoneInSpec,
                                            tTovixAlgCoreComplex** ppcReferenceSpec,
                                            tTovixAlgCoreComplex*** pppcReferenceSpecInternal)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Microphone output is handled over K bins in the copy below, whereas the filterbank buffer
    // and the reference and phone spectra span B bins. Mixing up the two would leave bins
    // unwritten or run past a row.
    const int K = ps->iNumSubbands;
    const int B = ps->iNumBins;
    // 1.
    if (ps->iNumMicIn > 0 && TovixSpeechenhPartRuns(ps->psSiganaMic))
        TovixAlgCoreSpeechenhIccSiganaProcess(ps->psSiganaMic, ppfMic);
    if (ps->iNumRefIn > 0 && TovixSpeechenhPartRuns(ps->psSiganaRef))
        TovixAlgCoreSpeechenhIccSiganaProcess(ps->psSiganaRef, ppfRef);
    // 2.
    if (ps->iNumMicIn > 0 && TovixSpeechenhPartRuns(ps->psHighpassMic))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassMic, ppfMic);
    if (ps->iNumRefIn > 0 && TovixSpeechenhPartRuns(ps->psHighpassRef))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassRef, ppfRef);
    if (ps->iNumPhoneIn > 0 && TovixSpeechenhPartRuns(ps->psHighpassPhone))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassPhone, ppfPhone);
    // 3.
    if (ps->iNumMicIn > 0 && TovixSpeechenhPartRuns(ps->psAnaFBMic))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFBMic, ppfMic, ps->ppcMicSpecAna);
    else
        TovixPalSet2DComplexToTinyNoise(ps->ppcMicSpecAna, ps->iNumMicIn, B);
    // 4.
    if (TovixSpeechenhPartRuns(ps->psFixedbf))
        TovixAlgCoreSpeechenhIccFixedbfProcess(ps->psFixedbf, ps->ppcMicSpecAna, ppcMicInSpec);
    else
        for (int i = 0; i < ps->iNumMicInternal; ++i)
        {
            // Channel i is passed straight through while there is an input for it; with 2 inputs
            // and 3 internal channels, rows 0 and 1 are copies and row 2 is quiet noise. Only the
            // first K bins are written, so code behind this must not rely on higher bins of these
            // rows.
            if (i < ps->iNumMicIn)
                TovixPalCopy1DComplex(ps->ppcMicSpecAna[i], ppcMicInSpec[i], K);
            else
                TovixPalSet1DComplexToTinyNoise(ppcMicInSpec[i], K);
        }
    // 5.
    if (TovixSpeechenhPartRuns(ps->psCalibration))
        TovixAlgCoreSpeechenhIccCalibrationProcess(ps->psCalibration, ppcMicInSpec, ps);
    // 6.
    if (ps->iNumRefIn > 0 && TovixSpeechenhPartRuns(ps->psAnaFBRef))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFBRef, ppfRef, ppcReferenceSpec);
    else
        TovixPalSet2DComplexToTinyNoise(ppcReferenceSpec, ps->iNumRefIn, B);
    // Also falls to the noise branch when phone inputs exist but the phone enhancement is
    // disabled, since Init then builds no filterbank. The rows are rewritten in every frame, so no
    // old spectrum stays in them.
    if (ps->iNumPhoneIn > 0 && TovixSpeechenhPartRuns(ps->psAnaFBPhone))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFBPhone, ppfPhone, ppcPhoneInSpec);
    else
        TovixPalSet2DComplexToTinyNoise(ppcPhoneInSpec, ps->iNumPhoneIn, B);
    // 7.  Without the selection, the feedback/echo references are the first
    // reference inputs (as many as exist) and further rows quiet noise.
    if (TovixSpeechenhPartRuns(ps->psRefSigSel))
    {
        // The row table belongs to the caller and may differ between calls, so the selection's
        // input is set again in each frame. Slot 0 is its one input signal.
        ps->pppcRefSigSelIn[0] = ppcReferenceSpec;
        TovixAlgCoreCommonSigselProcessComplex(ps->psRefSigSel, ps->pppcRefSigSelIn, pppcReferenceSpecInternal);
    }
    else
        for (int j = 0; j < ps->piNumRefSigSelOutChannels[0]; ++j)
        {
            // With 2 reference inputs and 3 outputs, outputs 0 and 1 copy inputs 0 and 1 and
            // output 2 gets noise. The configured channel mapping has no effect on this path.
            if (j < ps->iNumRefIn)
                TovixPalCopy1DComplex(ppcReferenceSpec[j], pppcReferenceSpecInternal[0][j], B);
            else
                TovixPalSet1DComplexToTinyNoise(pppcReferenceSpecInternal[0][j], B);
        }
}

// Clears the processing state of the parts that exist and keeps the configuration: flags, run
// switches and the reference channel mapping are not touched. ppcMicSpecAna needs no clearing, as
// Process fills it before it is read.
int TovixAlgCoreSpeechenhIccPreprocReset(tTovixAlgCoreSpeechenhIccPreproc* ps)
{
    if (ps->psSiganaMic != nullptr)
        TovixAlgCoreSpeechenhIccSiganaReset(ps->psSiganaMic);
    if (ps->psSiganaRef != nullptr)
        TovixAlgCoreSpeechenhIccSiganaReset(ps->psSiganaRef);
    tTovixAlgCoreCommonBiquad* apsHighpass[] = {ps->psHighpassMic, ps->psHighpassRef, ps->psHighpassPhone};
    for (tTovixAlgCoreCommonBiquad* psHp : apsHighpass)
        if (psHp != nullptr)
            TovixAlgCoreCommonBiquadReset(psHp);
    // From here on a reset can report an error. The first non-zero result is returned at once, and
    // the parts further down, the beamformer among them, then keep their state.
    int iResult = 0;
    if (ps->psAnaFBMic != nullptr && (iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFBMic)) != 0)
        return iResult;
    if (ps->psCalibration != nullptr && (iResult = TovixAlgCoreSpeechenhIccCalibrationReset(ps->psCalibration)) != 0)
        return iResult;
    if (ps->psAnaFBRef != nullptr && (iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFBRef)) != 0)
        return iResult;
    if (ps->psAnaFBPhone != nullptr && (iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFBPhone)) != 0)
        return iResult;
    if (ps->psFixedbf != nullptr)
        TovixAlgCoreSpeechenhIccFixedbfReset(ps->psFixedbf);
    return 0;
}

// Accepts null and also a partly built context, which is how Init uses it on failure: parts whose
// pointer is null are skipped. Returns 0 or the first error met.
int TovixAlgCoreSpeechenhIccPreprocFree(tTovixAlgCoreSpeechenhIccPreproc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // Keeps the first error. Each later part is guarded by iResult == 0, so after a failure no
    // further part is freed by its own function.
    auto step = [&iResult](int iChild) {
        if (iResult == 0)
            iResult = iChild;
    };
    if (ps->psRefSigSel != nullptr)
        step(TovixAlgCoreCommonSigselFree(ps->psRefSigSel));
    if (iResult == 0 && ps->psAnaFBRef != nullptr)
        step(TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnaFBRef));
    if (iResult == 0 && ps->psCalibration != nullptr)
        step(TovixAlgCoreSpeechenhIccCalibrationFree(ps->psCalibration));
    if (iResult == 0 && ps->psAnaFBMic != nullptr)
        step(TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnaFBMic));
    if (iResult == 0 && ps->psHighpassRef != nullptr)
        step(TovixAlgCoreCommonBiquadFree(ps->psHighpassRef));
    if (iResult == 0 && ps->psHighpassMic != nullptr)
        step(TovixAlgCoreCommonBiquadFree(ps->psHighpassMic));
    if (iResult == 0 && ps->psSiganaRef != nullptr)
        step(TovixAlgCoreSpeechenhIccSiganaFree(ps->psSiganaRef));
    if (iResult == 0 && ps->psSiganaMic != nullptr)
        step(TovixAlgCoreSpeechenhIccSiganaFree(ps->psSiganaMic));
    if (iResult == 0 && ps->psAnaFBPhone != nullptr)
        step(TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnaFBPhone));
    if (iResult == 0 && ps->psFixedbf != nullptr)
        step(TovixAlgCoreSpeechenhIccFixedbfFree(ps->psFixedbf));
    if (iResult == 0 && ps->psHighpassPhone != nullptr)
        step(TovixAlgCoreCommonBiquadFree(ps->psHighpassPhone));
    // Runs even after a part has failed to free, so ps is no longer valid on return whatever the
    // result. Parts must be freed before this, since their pointers live in the context. A part's
    // error takes precedence over one from this call.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
