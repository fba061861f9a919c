/*
 * Builds two groups of time signals, phone and recognizer, from the spectra of one frame. The
 * mixer fills one spectrum buffer per group, the speaker separation may then work on the phone
 * spectra, a synthesis filterbank per group makes the time signals, and a limiter per group may
 * work on these in place. Init reads the settings that size the module first, then allocates the
 * arrays, then reads the channel keys and builds the stages, each of which needs the step before
 * it. Channel data lies in one index range, phone outputs first and recognizer outputs behind
 * them. Free also clears away a module whose Init stopped halfway.
 */
#include "core/speechenh/icc/addout.h"

#include <cmath>

#include "core/common/biquad.h"
#include "core/common/limiter_hybrid_keys.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/outmixer.h"
#include "core/speechenh/icc/spksep.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccAddoutput tAo;
typedef tTovixAlgCoreComplex Cx;

// Array dimensions go through this so that a count of 0, such as a module without phone outputs,
// still asks for one element. The loops run over the real counts and do not touch the extra one.
#define AO_1(n) TovixAlgCoreAtLeastOne(n)

// Init reads these before any array exists, because iNumMixerInputs sizes the selection planes and
// the enable switches decide which stages are built. bActiveAddOutMixer is the exception: it is a
// run switch, loaded again in each frame, and so carries no shape mark. By default the mixer and
// both filterbanks are built, while the speaker separation and the limiters are not.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAo, bEnabledAddOutMixer, "EnabledAddOutMixer").written("Enabled AddOutMixer").column(29).byDefault(1).shape(),
    TOVIX_PARAM(tAo, bEnabledAddOutSpeakerSep, "EnabledAddOutSpeakerSep").written("Enabled AddOutSpeakerSep").column(29).byDefault(0).shape(),
    TOVIX_PARAM(tAo, bEnabledSynFbPhoneOut, "EnabledSynFbPhoneOut").written("Enabled SynFbPhoneOut").column(29).byDefault(1).shape(),
    TOVIX_PARAM(tAo, bEnabledSynFbRecognizerOut, "EnabledSynFbRecognizerOut").written("Enabled SynFbRecognizerOut").column(29).byDefault(1).shape(),
    TOVIX_PARAM(tAo, bEnabledLimiterPhone, "EnabledLimiterPhone").written("Enabled LimiterPhone").column(29).byDefault(0).shape(),
    TOVIX_PARAM(tAo, bEnabledLimiterRecognizer, "EnabledLimiterRecognizer").written("Enabled LimiterRecognizer").column(29).byDefault(0).shape(),
    TOVIX_PARAM(tAo, bActiveAddOutMixer, "ActiveAddOutMixer").written("Active AddOutMixer").byDefault(1),
    TOVIX_PARAM(tAo, iNumMixerInputs, "AddOutNumberOfMixerInputChannels")
        .written("AddOut NumberOfMixerInputChannels")
        .column(37)
        .byDefault(2)
        .range(0, TOVIX_ADDOUT_MAX_MIXER_INPUTS)
        .shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC additional outputs", kSettings);
// Switch and gain of each output, keyed by its kind and its number in the
// kind ("AddOutGainRecog1"); read once the arrays exist.
const tTovixAlgCoreParam kOutputs[] = {
    TOVIX_PARAM_ARRAY(tAo, pbPhoneOutputActive, "AddOutActivePhone%d", ps->iNumPhoneOut)
        .written("AddOut Active Phone%d")
        .byDefault(1),
    TOVIX_PARAM_ARRAY(tAo, pbRecogOutputActive, "AddOutActiveRecog%d", ps->iNumRecognizerOut)
        .written("AddOut Active Recog%d")
        .byDefault(1),
    TOVIX_PARAM_ARRAY(tAo, pfPhoneOutputGain, "AddOutGainPhone%d", ps->iNumPhoneOut)
        .written("AddOut Gain Phone%d")
        .db()
        .byDefault(0)
        .unit("dB"),
    TOVIX_PARAM_ARRAY(tAo, pfRecogOutputGain, "AddOutGainRecog%d", ps->iNumRecognizerOut)
        .written("AddOut Gain Recog%d")
        .db()
        .byDefault(0)
        .unit("dB"),
};
// The four fields are pointers into pbOutputActive and pfOutputGain, so this table may be used
// only after Init has allocated those arrays and set the pointers. The gains default to 0 dB, a
// factor of 1.
const tTovixAlgCoreParamTable kOutputsTable = TOVIX_PARAM_TABLE("ICC additional output channels", kOutputs);

// The mixer's selection of input j of output n, one plane of
// ppiAllSelectionParams per entry in plane order, keyed by the output's kind
// word, its number within the kind and the input ("AddOutSignalRecog0In1").
// The mixer reads and checks them itself, element by element (outmixer.h).
int addoutSelectionKeyParts(const void* pvOwner, int iRow, int iCol, const char** ppcNames, int* piIndices)
{
    // iRow counts over all outputs, while the key counts within a kind. With two phone outputs,
    // row 3 and column 0 give "Recog", 1 and 0, so the signal key becomes "AddOutSignalRecog1In0".
    const tAo* ps = static_cast<const tAo*>(pvOwner);
    ppcNames[0] = TovixAlgCoreSpeechenhIccAddoutputKind(ps, iRow);
    piIndices[0] = TovixAlgCoreSpeechenhIccAddoutputNumberInKind(ps, iRow);
    piIndices[1] = iCol;
    return 0;
}

// The switch of an input is an integer of the plane, written "true" when it
// is 1; read as the bool getter reads a text (a text that is no boolean is
// refused and the switch keeps its value).
int addoutParseInputActive(void* pvField, const char* pcText)
{
    // The parser writes a T_BOOL but the plane holds T_INT elements, so the text goes through a
    // local and is stored as 0 or 1. The early return leaves the element untouched.
    T_BOOL b = 0;
    if (TovixAlgCoreConfigParseBool(pcText, &b) != 0)
        return -1;
    *static_cast<T_INT*>(pvField) = b ? 1 : 0;
    return 0;
}

void addoutFormatInputActive(const void* pvField, char* pcText, int iSize)
{
    // Only the exact value 1 is written as "true"; a 2 in the plane would come out as "false". The
    // parse function stores nothing but 0 and 1, so its values survive writing and reading back.
    TovixAlgCoreStringCopy(*static_cast<const T_INT*>(pvField) == 1 ? "true" : "false", pcText, iSize);
}

// Gives the integer planes one common form: the same dimensions, the same key parts and checks
// left to the owner. The expansion ends in a builder call without a comma, so an entry can still
// add its own range.
#define AO_PLANE(field, key, spelled)                                                                    \
    TOVIX_PARAM_MATRIX(tAo, field, key, ps->iNumOutputs, ps->iNumMixerInputs)                            \
        .written(spelled)                                                                                \
        .keyParts(addoutSelectionKeyParts)                                                               \
        .ownerChecks()
// The first entry needs its own pair of text functions because its integers appear as booleans in
// the file; the other planes are plain integers. Each key takes three parts, the kind word, the
// number in the kind and the input, in the order in which addoutSelectionKeyParts fills them.
const tTovixAlgCoreParam kAddoutMixerSelection[] = {
    TOVIX_PARAM_MATRIX_CUSTOM(tAo, ppiInputActive, "AddOutActive%s%dIn%d", ps->iNumOutputs, ps->iNumMixerInputs,
                              addoutParseInputActive, addoutFormatInputActive)
        .written("AddOut Active %s%d In%d")
        .keyParts(addoutSelectionKeyParts)
        .bare(),
    // The ranges bound the GUI's choices; the mixer's own checks refuse
    // only types above 3 and modes above 2.
    AO_PLANE(ppiInputType, "AddOutSignal%s%dIn%d", "AddOut Signal %s%d In%d").range(0, 3),
    AO_PLANE(ppiSelectionMode, "AddOutSelectionMode%s%dIn%d", "AddOut SelectionMode %s%d In%d").range(0, 2),
    AO_PLANE(ppiSelectionMicNumber, "AddOutSelectionMicNumber%s%dIn%d", "AddOut SelectionMicNumber %s%d In%d"),
    AO_PLANE(ppiSelectionTalkerRow, "AddOutSelectionTalkerRow%s%dIn%d", "AddOut SelectionTalkerRow %s%d In%d"),
    AO_PLANE(ppiSelectionTalkerPos, "AddOutSelectionTalkerPos%s%dIn%d", "AddOut SelectionTalkerPos %s%d In%d"),
    AO_PLANE(ppiSelectionLspNumber, "AddOutSelectionLspNumber%s%dIn%d", "AddOut SelectionLspNumber %s%d In%d"),
};
#undef AO_PLANE
// This table is part of the module's type, but Init does not pass it to the table reader as it
// does with the settings and the output channels.
const tTovixAlgCoreParamTable kAddoutMixerSelectionTable =
    TOVIX_PARAM_TABLE("ICC additional outputs' mixer selection", kAddoutMixerSelection);
// Run switches: the module's own (the ICC frame's switch of this part),
// read at the end of init, and its synthesis filterbanks', read once each
// is built.
const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM(tAo, bActive, "ActiveAdditionalOutputs").written("Active AdditionalOutputs"),
    TOVIX_PARAM_CHILD(tAo, psSynFbPhoneOut, bActive, "ActiveSynFbPhoneOut").written("Active SynFbPhoneOut").column(32),
    TOVIX_PARAM_CHILD(tAo, psSynFbRecognizerOut, bActive, "ActiveSynFbRecognizerOut")
        .written("Active SynFbRecognizerOut")
        .column(32),
};
// readSwitch picks the entries by position, so their order has to match the TOVIX_ADDOUT_SWITCH
// constants. The table cannot be read in one go during Init: two entries reach through the
// filterbank pointers, which are set only once the filterbank is built.
const tTovixAlgCoreParamTable kSwitchesTable = TOVIX_PARAM_TABLE("ICC additional outputs' run switches", kSwitches);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kOutputsTable, &kAddoutMixerSelectionTable,
                                                  &kSwitchesTable};

// The dimensions are expressions on the module, so the output, mixer input and bin counts must be
// set before the arrays are allocated. The bin count needs no lower bound here, since Init refuses
// FFT sizes below 2 and the smallest accepted size already gives 2 bins.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAo, pbOutputActive, AO_1(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tAo, pfOutputGain, AO_1(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tAo, ppiAllSelectionParams, TOVIX_ADDOUT_NUM_PLANES, AO_1(ps->iNumOutputs),
                       AO_1(ps->iNumMixerInputs)),
    TOVIX_MODULE_ARRAY(tAo, ppcIccPhoneOutSpec, AO_1(ps->iNumPhoneOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAo, ppcIccRecognizerOutSpec, AO_1(ps->iNumRecognizerOut), ps->iNumBins),
};
// Creation, array allocation and destruction all work from this one description, so an array added
// to kArrays is covered by each of them without a further call in Init or Free.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAo, "Addoutput", "Additional signal output", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Clears an enable switch whose requirement is not met, so that Init goes on without the stage
// instead of failing. A switch that is already off gives no warning.
void disable(T_BOOL* pb, const char* pcText)
{
    if (*pb)
    {
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        *pb = 0;
    }
}

// Reads a single entry, so that each switch can be read at the moment its owner exists. Without a
// configuration the switch keeps the value it has.
void readSwitch(const tTovixAlgCoreConfig* psConfig, int iSwitch, tAo* ps)
{
    if (psConfig != nullptr)
        TovixAlgCoreParamRead(&kSwitches[iSwitch], ps, "", psConfig, 1, 1.0f);
}

// The synthesis filterbank (its switch is read by the caller once the
// module holds it).
tTovixAlgCoreCommonFilterbankSynthesis* synthesis(tAo* ps, const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                  T_INT iChannels, T_BOOL bLowDelay, T_INT iNumBiquads)
{
    // The low-delay form uses a window of half the FFT size: an FFT of 512 gives 256 samples
    // instead of 512. The cast drops the fraction of an odd size.
    const int iWindow = bLowDelay ? int(ps->iFftSize * 0.5) : ps->iFftSize;
    tTovixAlgCoreCommonFilterbankSynthesis* psFb = TovixAlgCoreCommonFilterbankSynthesisInit(
        ps->psMemManagement, ps->psProfiler, nullptr, "", pcKey, nullptr, bLowDelay, ps->iFftSize, iWindow,
        ps->iFrameshift, ps->fSampleRate, iChannels, iNumBiquads);
    if (psFb == nullptr)
        return nullptr;
    if (psFb->psDeEmphasis != nullptr)
    {
        // Without biquad sections there is nothing to configure, so the de-emphasis is switched
        // off and the filterbank itself stays in use.
        if (iNumBiquads == 0)
            psFb->psDeEmphasis->bActive = 0;
        // Sections from b0 = 1 with the de-emphasis pair of the rate (22050
        // and 24000 Hz, else none), replaced by the post-processing's keys.
        else if (TovixAlgCoreCommonBiquadSetFilterType(psFb->psDeEmphasis, psConfig, "DeEmphase",
                                                       TOVIX_BIQUAD_DEEMPHASIS) != 0)
        {
            // The module does not hold the filterbank yet, so the module's own Free could not
            // reach it. It has to be released here before null is returned.
            TovixAlgCoreCommonFilterbankSynthesisFree(psFb);
            return nullptr;
        }
    }
    return psFb;
}

// Common exit for errors after the module has been created. Free tests each stage pointer, so it
// can be called whichever stage Init had reached, and the null return lets Init leave in one
// statement.
tAo* failed(tAo* ps)
{
    TovixAlgCoreSpeechenhIccAddoutputFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccAddoutputGetType()
{
    return &kType;
}

// Everything from iNumPhoneOut upwards counts as recognizer output; there is no check against
// iNumOutputs, so the caller must pass a valid index.
const char* TovixAlgCoreSpeechenhIccAddoutputKind(const tTovixAlgCoreSpeechenhIccAddoutput* ps, T_INT n)
{
    return n < ps->iNumPhoneOut ? "Phone" : "Recog";
}

// Turns the common output index into the number used in the keys. Both kinds start at 0: with two
// phone outputs, output 2 is recognizer output 0.
T_INT TovixAlgCoreSpeechenhIccAddoutputNumberInKind(const tTovixAlgCoreSpeechenhIccAddoutput* ps, T_INT n)
{
    return n < ps->iNumPhoneOut ? n : n - ps->iNumPhoneOut;
}

// Returns the finished module or null; on a failure the stages built so far are released first. A
// null psConfig is accepted for the settings and switches, which then stay at their earlier
// values. Unsuitable enable switches are turned off with a warning, but a stage that is enabled
// and cannot be built makes the whole Init fail.
tTovixAlgCoreSpeechenhIccAddoutput* TovixAlgCoreSpeechenhIccAddoutputInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_BOOL bLowDelay, T_INT iNumDeEmphaseBiquads, T_INT iNumMicInternal, T_INT iNumRows,
    const T_INT* piNumTalkersPerRow, T_INT iNumLspOut, T_INT iNumPhoneOut, T_INT iNumRecognizerOut,
    T_INT** ppiActMicPerTalkerGlobal)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the ICC additional signal output module...", TOVIX_MESSAGE_DEBUG);
    // A count of 0 is allowed for either group; only negative counts are refused. Nothing has been
    // created yet, so a plain null return is enough.
    if (iNumPhoneOut < 0 || iNumRecognizerOut < 0 || iFftSize < 2)
        return nullptr;
    tAo* ps = TovixAlgCoreModuleCreate<tAo>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // 2.
    ps->iFftSize = iFftSize;
    // A real signal needs only the bins from 0 to the Nyquist frequency: an FFT size of 512 gives
    // 257.
    ps->iNumBins = static_cast<int>(iFftSize * 0.5 + 1.0);
    // Limits the subbands handed to the speaker separation to the bins that the spectra really
    // have. With 257 bins a request for 300 becomes 257, while 200 stays 200.
    ps->iNumSubbands = iNumSubbands > ps->iNumBins ? ps->iNumBins : iNumSubbands;
    ps->iNumMicInternal = iNumMicInternal;
    ps->iNumRows = iNumRows;
    // Only the pointer is kept, here and for ppiActMicPerTalkerGlobal below. The caller keeps
    // ownership, and both tables must live as long as the module uses them.
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumPhoneOut = iNumPhoneOut;
    ps->iNumRecognizerOut = iNumRecognizerOut;
    ps->ppiActMicPerTalkerGlobal = ppiActMicPerTalkerGlobal;
    // The defaults go in before the read, so the module also has its settings when psConfig is
    // null.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // 3.
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // 4.
    ps->iNumOutputs = iNumPhoneOut + iNumRecognizerOut;
    // These corrections come before the arrays and stages, so that no stage is built for a group
    // without channels. Separation needs at least two phone channels, whereas the mixer stays
    // enabled as long as one output of either kind exists.
    if (ps->bEnabledAddOutSpeakerSep && iNumPhoneOut < 2)
        disable(&ps->bEnabledAddOutSpeakerSep, "Number of ICC phone outputs is less than 2. Speaker separation disabled.");
    if (ps->bEnabledAddOutMixer && iNumPhoneOut == 0 && iNumRecognizerOut == 0)
        disable(&ps->bEnabledAddOutMixer, "Number of ICC recognizer and phone outputs are 0. Disabled the mixer.");
    if (ps->bEnabledSynFbPhoneOut && iNumPhoneOut == 0)
        disable(&ps->bEnabledSynFbPhoneOut,
                "Number of ICC phone outputs is 0. Disabled phone output synthesis filterbank.");
    if (ps->bEnabledSynFbRecognizerOut && iNumRecognizerOut == 0)
        disable(&ps->bEnabledSynFbRecognizerOut,
                "Number of ICC recognizer outputs is 0. Disabled recognizer output synthesis filterbank.");
    // 6. / 8.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failed(ps);
    // The seven named planes are views into one allocation. They must be set before the selection
    // is read and are not to be freed on their own.
    T_INT*** ppp = ps->ppiAllSelectionParams;
    ps->ppiInputActive = ppp[TOVIX_ADDOUT_PLANE_INPUT_ACTIVE];
    ps->ppiInputType = ppp[TOVIX_ADDOUT_PLANE_INPUT_TYPE];
    ps->ppiSelectionMode = ppp[TOVIX_ADDOUT_PLANE_SELECTION_MODE];
    ps->ppiSelectionMicNumber = ppp[TOVIX_ADDOUT_PLANE_MIC_NUMBER];
    ps->ppiSelectionTalkerRow = ppp[TOVIX_ADDOUT_PLANE_TALKER_ROW];
    ps->ppiSelectionTalkerPos = ppp[TOVIX_ADDOUT_PLANE_TALKER_POS];
    ps->ppiSelectionLspNumber = ppp[TOVIX_ADDOUT_PLANE_LSP_NUMBER];
    // 7.
    ps->pbPhoneOutputActive = ps->pbOutputActive;
    // The recognizer views start behind the phone entries. With two phone outputs and one
    // recognizer output, elements 0 and 1 belong to the phone group and element 2 is recognizer
    // output 0. The gains below are split in the same way.
    ps->pbRecogOutputActive = ps->pbOutputActive + iNumPhoneOut;
    ps->pfPhoneOutputGain = ps->pfOutputGain;
    ps->pfRecogOutputGain = ps->pfOutputGain + iNumPhoneOut;
    TovixAlgCoreParamTableSetDefaults(&kOutputsTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kOutputsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // n runs over the common output index, so one loop covers both kinds.
    for (int n = 0; n < ps->iNumOutputs; ++n)
        for (int j = 0; j < ps->iNumMixerInputs; ++j)
            TovixAlgCoreSpeechenhIccAddoutputMixerReadSelection(ps, psConfig, n, j);
    // 9.
    if (ps->bEnabledAddOutSpeakerSep)
    {
        // It gets the limited subband count and only the phone channels, since Process applies it
        // to the phone spectra alone.
        ps->psSpeakerSep = TovixAlgCoreSpeechenhIccAddoutputSpeakerSepInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->iNumSubbands, fSampleRate, iFrameshift, iNumPhoneOut);
        if (ps->psSpeakerSep == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the ICC speaker separation module has not been successful",
                                TOVIX_MESSAGE_ERROR);
            return failed(ps);
        }
        TovixAlgCoreMessage("Initialization of the ICC speaker separation module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    // 10. / 11.
    if (ps->bEnabledSynFbPhoneOut)
    {
        ps->psSynFbPhoneOut =
            synthesis(ps, psConfig, "SynFbPhoneOut", iNumPhoneOut, bLowDelay, iNumDeEmphaseBiquads);
        if (ps->psSynFbPhoneOut == nullptr)
            return failed(ps);
        // This has to follow the assignment above, because the table entry reaches the switch
        // through psSynFbPhoneOut.
        readSwitch(psConfig, TOVIX_ADDOUT_SWITCH_SYNFB_PHONE, ps);
    }
    if (ps->bEnabledSynFbRecognizerOut)
    {
        ps->psSynFbRecognizerOut =
            synthesis(ps, psConfig, "SynFbRecognizerOut", iNumRecognizerOut, bLowDelay, iNumDeEmphaseBiquads);
        if (ps->psSynFbRecognizerOut == nullptr)
            return failed(ps);
        readSwitch(psConfig, TOVIX_ADDOUT_SWITCH_SYNFB_RECOGNIZER, ps);
    }
    // 12. / 13.
    if (ps->bEnabledLimiterPhone)
    {
        ps->psLimiterPhone = TovixAlgCoreCommonLimiterHybridInit(ps->psMemManagement, iFrameshift, iNumPhoneOut,
                                                                 fSampleRate);
        if (ps->psLimiterPhone == nullptr)
            return failed(ps);
        // The thresholds are kept in the limiter's dB fields (which the INI
        // text writes back) and turned into its linear factors.
        TovixAlgCoreCommonLimiterHybridReadOwnerKeys(ps->psLimiterPhone, psConfig, "LimiterPhone", "Phone",
                                                     TOVIX_LIMITER_HYBRID_MISSING_KEEPS);
    }
    if (ps->bEnabledLimiterRecognizer)
    {
        ps->psLimiterRecognizer = TovixAlgCoreCommonLimiterHybridInit(ps->psMemManagement, iFrameshift,
                                                                      iNumRecognizerOut, fSampleRate);
        if (ps->psLimiterRecognizer == nullptr)
            return failed(ps);
        TovixAlgCoreCommonLimiterHybridReadOwnerKeys(ps->psLimiterRecognizer, psConfig, "LimiterRecognizer",
                                                     "Recognizer", TOVIX_LIMITER_HYBRID_MISSING_KEEPS);
    }
    // Process does not test this switch itself; it looks only at the switches of its stages.
    readSwitch(psConfig, TOVIX_ADDOUT_SWITCH_MODULE, ps);
    return ps;
}

// Runs the stages in a fixed order on one frame. ppfPhoneOut and ppfRecognizerOut need one row per
// output of their kind and iFrameshift samples per row. Both are filled in each call, with zeros
// when the filterbank of the group is not built or not active.
void TovixAlgCoreSpeechenhIccAddoutputProcess(tTovixAlgCoreSpeechenhIccAddoutput* ps, Cx** ppcMicInSpec,
                                              Cx** ppcMicFeedbackCancSpec, Cx*** pppcTalkerSigEnhSpec,
                                              Cx** ppcLspOutUncorrSpec, T_FLOAT** ppfPhoneOut,
                                              T_FLOAT** ppfRecognizerOut)
{
    // The scope object measures until the function returns, so it has to stay the first statement
    // to cover all stages.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int B = ps->iNumBins;
    const int R = ps->iFrameshift;
    // 2. / 3.
    const bool bMixer = ps->bEnabledAddOutMixer && TovixAlgCoreFieldLoad(&ps->bActiveAddOutMixer);
    // The run switch was loaded once into bMixer, so both groups take the same branch even if it
    // changes during the frame.
    if (bMixer)
    {
        // The second argument selects the group, 1 for the phone outputs and 0 for the recognizer
        // outputs, and must fit the buffer passed last.
        TovixAlgCoreSpeechenhIccAddoutputMixerProcess(ps, 1, ppcMicInSpec, ppcMicFeedbackCancSpec,
                                                      pppcTalkerSigEnhSpec, ppcLspOutUncorrSpec,
                                                      ps->ppcIccPhoneOutSpec);
        TovixAlgCoreSpeechenhIccAddoutputMixerProcess(ps, 0, ppcMicInSpec, ppcMicFeedbackCancSpec,
                                                      pppcTalkerSigEnhSpec, ppcLspOutUncorrSpec,
                                                      ps->ppcIccRecognizerOutSpec);
    }
    else
    {
        // Both buffers are overwritten when the mixer is off; otherwise the filterbanks would go
        // on playing the spectra of the last mixed frame.
        TovixPalSet2DComplexToTinyNoise(ps->ppcIccPhoneOutSpec, ps->iNumPhoneOut, B);
        TovixPalSet2DComplexToTinyNoise(ps->ppcIccRecognizerOutSpec, ps->iNumRecognizerOut, B);
    }
    // 4.
    if (ps->bEnabledAddOutSpeakerSep && TovixAlgCoreFieldLoad(&ps->psSpeakerSep->bActive))
        TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(ps->psSpeakerSep, ps->ppcIccPhoneOutSpec);
    // 5. / 6.
    if (ps->bEnabledSynFbPhoneOut && TovixAlgCoreFieldLoad(&ps->psSynFbPhoneOut->bActive))
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFbPhoneOut, ps->ppcIccPhoneOutSpec, ppfPhoneOut);
    else
        TovixPalSet2DFloatToZero(ppfPhoneOut, ps->iNumPhoneOut, R);
    // The enable switch must be tested first: the filterbank exists only when it is set, and the
    // short circuit keeps the load from going through an unset pointer. The other stages follow
    // the same pattern, so the enable switches must not be turned on after Init.
    if (ps->bEnabledSynFbRecognizerOut && TovixAlgCoreFieldLoad(&ps->psSynFbRecognizerOut->bActive))
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFbRecognizerOut, ps->ppcIccRecognizerOutSpec,
                                                     ppfRecognizerOut);
    else
        TovixPalSet2DFloatToZero(ppfRecognizerOut, ps->iNumRecognizerOut, R);
    // 7. / 8.
    if (ps->bEnabledLimiterPhone && TovixAlgCoreFieldLoad(&ps->psLimiterPhone->bActive))
        TovixAlgCoreCommonLimiterHybridProcess(ps->psLimiterPhone, ppfPhoneOut);
    // The limiter changes the buffer that the filterbank or the zero fill has just written, so it
    // has to come last.
    if (ps->bEnabledLimiterRecognizer && TovixAlgCoreFieldLoad(&ps->psLimiterRecognizer->bActive))
        TovixAlgCoreCommonLimiterHybridProcess(ps->psLimiterRecognizer, ppfRecognizerOut);
}

// Puts the spectra back to tiny noise and resets the stages that were built. Settings, gains,
// selections and switches keep their values. The first stage that reports an error ends the reset
// with its code, and the stages after it are then left as they were.
int TovixAlgCoreSpeechenhIccAddoutputReset(tTovixAlgCoreSpeechenhIccAddoutput* ps)
{
    TovixPalSet2DComplexToTinyNoise(ps->ppcIccPhoneOutSpec, ps->iNumPhoneOut, ps->iNumBins);
    TovixPalSet2DComplexToTinyNoise(ps->ppcIccRecognizerOutSpec, ps->iNumRecognizerOut, ps->iNumBins);
    int r = 0;
    // The pointer is tested here and the enable switch in the checks below. After a successful
    // Init both say the same, because an enabled stage that could not be built makes Init fail.
    if (ps->psSpeakerSep != nullptr && (r = TovixAlgCoreSpeechenhIccAddoutputSpeakerSepReset(ps->psSpeakerSep)) != 0)
        return r;
    if (ps->bEnabledSynFbPhoneOut && (r = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psSynFbPhoneOut)) != 0)
        return r;
    if (ps->bEnabledSynFbRecognizerOut &&
        (r = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psSynFbRecognizerOut)) != 0)
        return r;
    if (ps->bEnabledLimiterPhone && (r = TovixAlgCoreCommonLimiterHybridReset(ps->psLimiterPhone)) != 0)
        return r;
    if (ps->bEnabledLimiterRecognizer && (r = TovixAlgCoreCommonLimiterHybridReset(ps->psLimiterRecognizer)) != 0)
        return r;
    return 0;
}

// Accepts null and returns 0 for it. The stages are freed one after another until one reports an
// error, while the module itself is destroyed in either case.
int TovixAlgCoreSpeechenhIccAddoutputFree(tTovixAlgCoreSpeechenhIccAddoutput* ps)
{
    if (ps == nullptr)
        return 0;
    int r = 0;
    if (ps->psSpeakerSep != nullptr)
        r = TovixAlgCoreSpeechenhIccAddoutputSpeakerSepFree(ps->psSpeakerSep);
    if (r == 0 && ps->psSynFbPhoneOut != nullptr)
        r = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psSynFbPhoneOut);
    if (r == 0 && ps->psSynFbRecognizerOut != nullptr)
        r = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psSynFbRecognizerOut);
    if (r == 0 && ps->psLimiterPhone != nullptr)
        r = TovixAlgCoreCommonLimiterHybridFree(ps->psLimiterPhone);
    if (r == 0 && ps->psLimiterRecognizer != nullptr)
        r = TovixAlgCoreCommonLimiterHybridFree(ps->psLimiterRecognizer);
    // The stages were created with the module's memory management and profiler, so they have to be
    // freed before the module is destroyed.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    // An error from a stage takes precedence over one from the destruction, so the caller sees the
    // first that occurred.
    return r != 0 ? r : iDeinit;
}
