/*
 * Routes hydrophone and microphone frames through the sonar and the underwater communication and
 * mixes their output into the projector and loudspeaker frames. Init reads the ini file, settles
 * flags and counts that depend on each other, builds the children, selections and converters, and
 * allocates the buffers last. In Process a signal passes an input selection, down-conversion to
 * the child's clock, the child, up-conversion and an output selection that adds. Two constant
 * tables of member pointers describe the selections and the three paths, so the same helpers serve
 * them all. Each path has a clock whose slot index links its down- and up-conversion.
 */
#include "core/uwsigpro/uwsigpro.h"

#include <cstdio>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreUwsigpro tUw;

const char kFileName[] = "uwsigpro.ini";

// Switches, delay and path flags, read first.  "bTargetDetectEnabled" is the
// older spelling of "bSonarEnabled"; when a file holds both, the latter wins.
// The switches, flags, counts and clock decide what is built (shape entries).
const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM(tUw, bActive, "SonarSignalProcessingActive").byDefault(0).written("SonarSignalProcessing Active"),
    TOVIX_PARAM(tUw, bPelmaronEnabled, "bPelmaronEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, bGpsEnabled, "bGpsEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, bSonarEnabled, "bSonarEnabled").byDefault(0).alias("bTargetDetectEnabled").shape(),
    TOVIX_PARAM(tUw, bUnderwaterCommunicationEnabled, "bUnderwaterCommunicationEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, eSoundHw, "eSoundHw").byDefault(0),
    TOVIX_PARAM(tUw, iSoundcardFramebuffer, "iSoundcardFramebuffer").byDefault(1024),
    TOVIX_PARAM(tUw, fCustomInputstreamDelayInSeconds, "fCustomInputstreamDelayInSeconds").byDefault(0),
    TOVIX_PARAM(tUw, bSignalselInputTargetDetectEnabled, "bSignalselInputTargetDetectEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, bSignalselOutputTargetDetectEnabled, "bSignalselOutputTargetDetectEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, bSamplerateconInputOutputTargetDetectEnabled, "bSamplerateconInputOutputTargetDetectEnabled")
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tUw, bSignalselInputHydroTelephonyEnabled, "bSignalselInputHydroTelephonyEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, bSignalselOutputHydroTelephonyEnabled, "bSignalselOutputHydroTelephonyEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, bSamplerateconInputOutputHydroTelephonyEnabled, "bSamplerateconInputOutputHydroTelephonyEnabled")
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tUw, bSignalselInputMicTelephonyEnabled, "bSignalselInputMicTelephonyEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, bSignalselOutputMicTelephonyEnabled, "bSignalselOutputMicTelephonyEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tUw, bSamplerateconInputOutputMicTelephonyEnabled, "bSamplerateconInputOutputMicTelephonyEnabled")
        .byDefault(0)
        .shape(),
};
const tTovixAlgCoreParamTable kSwitchesTable = TOVIX_PARAM_TABLE("Underwater signal processing switches", kSwitches);

// The target-detection clock and channels; their defaults are the core's.
enum
{
    // Positions in kTargetDetect. Init reads these entries one at a time, so the numbers must
    // follow the order of the array.
    kParamHydToTarDetect = 0,
    kParamTarDetectToProj = 1,
    kParamFrameshiftTargetDetect = 2,
    kParamSampleRateTargetDetect = 3
};
// No entry has a default here, because Init has already put the core's counts and clock into the
// fields when it reads them.
const tTovixAlgCoreParam kTargetDetect[] = {
    TOVIX_PARAM(tUw, iNumHydToTarDetect, "iNumHydToTarDetect").shape(),
    TOVIX_PARAM(tUw, iNumTarDetectToProj, "iNumTarDetectToProj").shape(),
    TOVIX_PARAM(tUw, iFrameshiftTargetDetect, "iFrameshiftTargetDetect").shape(),
    // A sonar clock below 1 kHz has frames of minutes (the file keeps the
    // core rate then).
    TOVIX_PARAM(tUw, fSampleRateTargetDetect, "fSampleRateTargetDetect").range(1000, 1e7).shape(),
};
const tTovixAlgCoreParamTable kTargetDetectTable = TOVIX_PARAM_TABLE("Target detection path", kTargetDetect);
// The tables attached to the module type itself. The converter and activity tables stay out
// because they need the converters or children to exist, and are handed out by the getters further
// down.
const tTovixAlgCoreParamTable* const kTables[] = {&kSwitchesTable, &kTargetDetectTable};

// The sections of the three converters' cascades, one key for all three,
// read when the converters are built.
struct tConverterKeys
{
    // Gives the number of rows of both coefficient matrices in kConverter, so it must be known
    // before a converter is built.
    T_INT iNumBiquads;
};
const tTovixAlgCoreParam kConverterKeys[] = {
    TOVIX_PARAM(tConverterKeys, iNumBiquads, "iNumBiquads").byDefault(3).range(1, 64),
};
const tTovixAlgCoreParamTable kConverterKeysTable = TOVIX_PARAM_TABLE("Underwater converters", kConverterKeys);

// One converter's keys: its two active flags under the path's name
// ("bSamplerateconDownTarDetectActive"), the zero insertion and the biquad
// coefficients, the last two the same keys for every converter.  Nothing is
// set where the file is silent.
typedef tTovixAlgCoreCommonSampleratecon tSrc;
// The denominator's keys count from 1 ("a1", "a2").
int denominatorKeyParts(const void*, int iRow, int iCol, const char**, int* piIndices)
{
    // Fills the two %d of the key. Row 2, column 1 becomes "fSrcSonarBiquad2a2", whereas the
    // numerator, which has no such function, counts its columns from 0.
    piIndices[0] = iRow;
    piIndices[1] = iCol + 1;
    return 0;
}
enum
{
    // Positions in kConverter. readConverterKeys uses them to tell coefficient matrices from plain
    // flags, so a new entry placed before them shifts these numbers.
    kConverterNumerator = 3,
    kConverterDenominator = 4
};
const tTovixAlgCoreParam kConverter[] = {
    TOVIX_PARAM(tSrc, bActiveDown, "bSamplerateconDown%pActive"),
    TOVIX_PARAM(tSrc, bActiveUp, "bSamplerateconUp%pActive"),
    TOVIX_PARAM(tSrc, bZeroInsertion, "bZeroPadding").unprefixed(),
    TOVIX_PARAM_MATRIX(tSrc, ppfFilterNumerator, "fSrcSonarBiquad%db%d", ps->iNumBiquads, 3).unprefixed(),
    TOVIX_PARAM_MATRIX(tSrc, ppfFilterDenominator, "fSrcSonarBiquad%da%d", ps->iNumBiquads, 2)
        .unprefixed()
        .keyParts(denominatorKeyParts),
};
const tTovixAlgCoreParamTable kConverterTable = TOVIX_PARAM_TABLE("Underwater converter", kConverter);

// The sonar's active flag, read once the sonar is built.
const tTovixAlgCoreParam kChildActive[] = {
    TOVIX_PARAM_CHILD(tUw, psSonar, bActive, "bSonarActive"),
};
const tTovixAlgCoreParamTable kChildActiveTable = TOVIX_PARAM_TABLE("Underwater children's activity", kChildActive);

// The communication's active flag, read once the communication is built.
// Files of this top carry "bUnderwaterTelephonyActive"; files an earlier
// writer of ours saved carry "bUnderwaterCommunicationActive", read too.
const tTovixAlgCoreParam kCommunicationActive[] = {
    TOVIX_PARAM_CHILD(tUw, psUnderwaterCommunication, bActive, "bUnderwaterTelephonyActive")
        .alias("bUnderwaterCommunicationActive"),
};
const tTovixAlgCoreParamTable kCommunicationActiveTable =
    TOVIX_PARAM_TABLE("Underwater communication's activity", kCommunicationActive);

// Written for the file's reader only: the switches of the built pelmaron
// and signal selections (their owners set them), in this order.
const tTovixAlgCoreParam kShownActivations[] = {
    TOVIX_PARAM(tTovixAlgCoreModuleHead, bActive, "bPelmaronActive"),
    TOVIX_PARAM(tTovixAlgCoreModuleHead, bActive, "bSignalselInputSrcActive"),
    TOVIX_PARAM(tTovixAlgCoreModuleHead, bActive, "bSignalselOutputSrcActive"),
};
const tTovixAlgCoreParamTable kShownActivationTable =
    TOVIX_PARAM_TABLE("Underwater children's activity, written only", kShownActivations);

// Buffers on the core's side have iFrameshift columns, those on the child's side have the path's
// own frameshift. A path without channels still gets one row, so code that clears buffers can use
// the same row count without asking whether the path exists. The sizes are read from ps, which is
// why Init allocates after its last change to counts and clocks.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tUw, ppfHydSelectedToSonar, TovixAlgCoreAtLeastOne(ps->iNumHydToTarDetect), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tUw, ppfHydSigselToSampconv, TovixAlgCoreAtLeastOne(ps->iNumHydToTelephony), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tUw, ppfMicSigselToSampconv, TovixAlgCoreAtLeastOne(ps->iNumMicToTelephony), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tUw, ppfHydConvertedToSonar, TovixAlgCoreAtLeastOne(ps->iNumHydToTarDetect),
                       ps->iFrameshiftTargetDetect),
    TOVIX_MODULE_ARRAY(tUw, ppfHydSampconvToUnderwatertelephony, TovixAlgCoreAtLeastOne(ps->iNumHydToTelephony),
                       ps->iFrameshiftTelephony),
    TOVIX_MODULE_ARRAY(tUw, ppfMicSampconvToUnderwatertelephony, TovixAlgCoreAtLeastOne(ps->iNumMicToTelephony),
                       ps->iFrameshiftTelephony),
    TOVIX_MODULE_ARRAY(tUw, ppfSonarToProj, TovixAlgCoreAtLeastOne(ps->iNumTarDetectToProj),
                       ps->iFrameshiftTargetDetect),
    TOVIX_MODULE_ARRAY(tUw, ppfHydUnderwatertelephonyToLsp, TovixAlgCoreAtLeastOne(ps->iNumTelephonyToLsp),
                       ps->iFrameshiftTelephony),
    TOVIX_MODULE_ARRAY(tUw, ppfMicUnderwatertelephonyToProj, TovixAlgCoreAtLeastOne(ps->iNumTelephonyToProj),
                       ps->iFrameshiftTelephony),
    TOVIX_MODULE_ARRAY(tUw, ppfSonarConvertedToProj, TovixAlgCoreAtLeastOne(ps->iNumTarDetectToProj), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tUw, ppfHydUnderwatertelephonyConvertedToLsp, TovixAlgCoreAtLeastOne(ps->iNumTelephonyToLsp),
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tUw, ppfMicUnderwatertelephonyConvertedToProj, TovixAlgCoreAtLeastOne(ps->iNumTelephonyToProj),
                       ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tUw, "Uwsigpro", "Underwater signal processing module", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const char* const kSignalselContexts[TOVIX_UWSIGPRO_NUM_PATHS][2] = {
    {"Signalsel", "Signal selection"},
    {"Signalsel hyd.", "Signal selection hyd."},
    {"Signalsel mic.", "Signal selection mic."}};
const char* const kSamplerateconContexts[TOVIX_UWSIGPRO_NUM_PATHS][2] = {
    {"Sampleratecon", "Sample rate conversion"},
    {"Sampleratecon hyd.", "Sample rate conversion hyd."},
    {"Sampleratecon mic.", "Sample rate conversion mic."}};

// One end of a path: its selection, what it reads and writes.
struct tSelection
{
    const char* pcPrefix;
    const char* pcDescription;
    const char* pcFailure;
    // Pointers to members rather than values: the flag and counts are looked up in ps at the time
    // of use, so the corrections Init makes after reading the file are seen.
    T_BOOL tUw::*pbFlag;
    T_INT tUw::*piIn;
    T_INT tUw::*piOut;
    T_FLOAT** tUw::*pppfBuffer;  // input ends: the rows they fill; output ends: the rows they add
    bool bInput;
};
// The position in this array is the iSel of selectInput and selectOutput and the index into
// apsSignalsel, so the order has to agree with the TOVIX_UWSIGPRO_SEL_ constants Process passes.
const tSelection kSelections[TOVIX_UWSIGPRO_NUM_SELS] = {
    {"MicToSonar", "Hydrophone input to Sonar", "Initialization of signal selection (hydrophone input) failed!",
     &tUw::bSignalselInputTargetDetectEnabled, &tUw::iNumHydIn, &tUw::iNumHydToTarDetect, &tUw::ppfHydSelectedToSonar,
     true},
    {"SonarToLsp", "Sonar to hydrophone output", "Initialization of signal selection (hydrophone output) failed!",
     &tUw::bSignalselOutputTargetDetectEnabled, &tUw::iNumTarDetectToProj, &tUw::iNumProjOut,
     &tUw::ppfSonarConvertedToProj, false},
    {"HydToUnderwaterTelephony", "Hydrophone input to telephony",
     "Initialization of signal selection hydrophone input for telephony failed!",
     &tUw::bSignalselInputHydroTelephonyEnabled, &tUw::iNumHydIn, &tUw::iNumHydToTelephony,
     &tUw::ppfHydSigselToSampconv, true},
    {"UnderwaterTelephonyToLsp", "Telephony to hydrophone output",
     "Initialization of signal selection hydrophone output for telephony failed!",
     &tUw::bSignalselOutputHydroTelephonyEnabled, &tUw::iNumTelephonyToProj, &tUw::iNumProjOut,
     &tUw::ppfMicUnderwatertelephonyConvertedToProj, false},
    {"MicToUnderwaterTelephony", "Microphone input to telephony",
     "Initialization of signal selection microphone input for telephony failed!",
     &tUw::bSignalselInputMicTelephonyEnabled, &tUw::iNumMicIn, &tUw::iNumMicToTelephony,
     &tUw::ppfMicSigselToSampconv, true},
    {"UnderwaterTelephonyToLsp", "Microphone telephony loudspeaker output",
     "Initialization of signal selection microphone output for telephony failed!",
     &tUw::bSignalselOutputMicTelephonyEnabled, &tUw::iNumTelephonyToLsp, &tUw::iNumLspOut,
     &tUw::ppfHydUnderwatertelephonyConvertedToLsp, false},
};

// A path between its two selections: down-conversion of the selected rows
// into the child's input, up-conversion of the child's output.
struct tPath
{
    const char* pcFailure;
    const char* pcKeyPrefix;  // the converter's name in its keys
    T_BOOL tUw::*pbConverter;
    T_INT tUw::*piFrameshift;
    T_FLOAT tUw::*pfSampleRate;
    // Channels toward the child and channels coming back from it. They are independent; one side
    // may be zero while the other is in use.
    T_INT tUw::*piDownChannels;
    T_INT tUw::*piUpChannels;
    // The four buffers in the order the signal passes them: selected rows on the core's clock,
    // converted rows and the child's output on the path's clock, and the output converted back to
    // the core's clock.
    T_FLOAT** tUw::*pppfSelected;
    T_FLOAT** tUw::*pppfConverted;
    T_FLOAT** tUw::*pppfChildOut;
    T_FLOAT** tUw::*pppfChildOutConverted;
};
// The position is the path number, shared with asPathClock, apsSampleratecon and the context
// tables. The telephony paths cross over: hydrophone rows come back as loudspeaker rows, and
// microphone rows come back as projector rows.
const tPath kPaths[TOVIX_UWSIGPRO_NUM_PATHS] = {
    {"Initialization of sample rate conversion for target detection failed!", "TarDetect",
     &tUw::bSamplerateconInputOutputTargetDetectEnabled,
     &tUw::iFrameshiftTargetDetect, &tUw::fSampleRateTargetDetect, &tUw::iNumHydToTarDetect,
     &tUw::iNumTarDetectToProj, &tUw::ppfHydSelectedToSonar, &tUw::ppfHydConvertedToSonar, &tUw::ppfSonarToProj,
     &tUw::ppfSonarConvertedToProj},
    {"Initialization of sample rate conversion for hydrophon telephony failed!", "UnderwaterTelephonyHyd",
     &tUw::bSamplerateconInputOutputHydroTelephonyEnabled, &tUw::iFrameshiftTelephony, &tUw::fSampleRateTelephony,
     &tUw::iNumHydToTelephony, &tUw::iNumTelephonyToLsp, &tUw::ppfHydSigselToSampconv,
     &tUw::ppfHydSampconvToUnderwatertelephony, &tUw::ppfHydUnderwatertelephonyToLsp,
     &tUw::ppfHydUnderwatertelephonyConvertedToLsp},
    {"Initialization of sample rate conversion for microphon telephony failed!", "UnderwaterTelephonyMic",
     &tUw::bSamplerateconInputOutputMicTelephonyEnabled, &tUw::iFrameshiftTelephony, &tUw::fSampleRateTelephony,
     &tUw::iNumMicToTelephony, &tUw::iNumTelephonyToProj, &tUw::ppfMicSigselToSampconv,
     &tUw::ppfMicSampconvToUnderwatertelephony, &tUw::ppfMicUnderwatertelephonyToProj,
     &tUw::ppfMicUnderwatertelephonyConvertedToProj},
};

// The converter messages of path iFrom and of every later path.
void reportConverterFailures(int iFrom)
{
    // The paths are built in order, so a failure at one means the later ones are not built either.
    // A failure at path 1 posts two messages; Init passes 0 when it fails before the first
    // converter.
    for (int p = iFrom; p < TOVIX_UWSIGPRO_NUM_PATHS; ++p)
        TovixAlgCoreMessage(kPaths[p].pcFailure, TOVIX_MESSAGE_ERROR);
}

// Common exit for failures in Init: it releases the configuration list and whatever parts of the
// module exist, and returns null so that the caller can return the call itself.
tUw* failInit(tUw* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreUwsigproFree(ps);
    return nullptr;
}

// Reads a switch through the shared-field loader instead of a plain access. Process takes the
// children's active flags this way, since they decide afresh in every frame whether a child runs.
bool fieldOn(const T_BOOL* pb)
{
    return TovixAlgCoreFieldLoad(pb) != 0;
}

// Treats a child that was not built like one that is switched off, so Process needs a single test
// for both. Works for every child type with a bActive field.
template <typename T>
bool runs(const T* psChild)
{
    return psChild != nullptr && fieldOn(&psChild->bActive);
}

// Flags that depend on each other and on the channel counts.
void applyDependencies(tUw* ps)
{
    // Comes before the block that tests bSonarEnabled, so a core without hydrophones also loses
    // the selections, converter and reader of the target-detection path.
    if (ps->iNumHydIn < 1)
        ps->bSonarEnabled = 0;
    if (ps->bUnderwaterCommunicationEnabled)
    {
        // The counts are still the core's own here, so the limits apply to the core's channels: 1
        // hydrophone, 1 projector, 2 microphones and 2 loudspeakers pass. No microphone switches
        // the communication off silently, while 16 hydrophones do so with the warning.
        if (ps->iNumTelephonyToLsp < 1 || ps->iNumTelephonyToProj < 1 || ps->iNumHydToTelephony < 1 ||
            ps->iNumMicToTelephony < 1)
            ps->bUnderwaterCommunicationEnabled = 0;
        else if (ps->iNumHydToTelephony != 1 || ps->iNumTelephonyToProj != 1 || ps->iNumMicToTelephony > 2 ||
                 ps->iNumTelephonyToLsp > 2)
        {
            TovixAlgCoreMessage("Just 'mono' or 'stereo' processing for UWT possible for current implementation. "
                                "Deactivated module to prevent crash.",
                                TOVIX_MESSAGE_WARNING);
            ps->bUnderwaterCommunicationEnabled = 0;
        }
    }
    // Clearing the dependent flags is what keeps Init from building these parts, and from reading
    // the target-detection channel counts, which are tied to the two selection flags.
    if (!ps->bSonarEnabled)
    {
        ps->bSignalselInputTargetDetectEnabled = 0;
        ps->bSignalselOutputTargetDetectEnabled = 0;
        ps->bSamplerateconInputOutputTargetDetectEnabled = 0;
        // The reader's one use is to supply the sonar's input, so it goes with the sonar.
        ps->bPelmaronEnabled = 0;
    }
    if (!ps->bUnderwaterCommunicationEnabled)
    {
        ps->bSignalselInputHydroTelephonyEnabled = 0;
        ps->bSignalselOutputHydroTelephonyEnabled = 0;
        ps->bSamplerateconInputOutputHydroTelephonyEnabled = 0;
        ps->bSignalselInputMicTelephonyEnabled = 0;
        ps->bSignalselOutputMicTelephonyEnabled = 0;
        ps->bSamplerateconInputOutputMicTelephonyEnabled = 0;
    }
}

// The reader's frames replace the sonar's input; they must come at the
// sonar's rate.
void checkPelmaronRate(tUw* ps)
{
    // The rates are compared for exact equality; no resampling happens between the reader and the
    // sonar. Without a reader there is nothing to check.
    if (ps->psPelmaron == nullptr || ps->psPelmaron->fDesiredSamplerate == ps->fSampleRateTargetDetect)
        return;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                         "%s: the recorded pings come at %g Hz, the sonar runs at %g Hz; the ping reader is "
                         "switched off.",
                         kFileName, double(ps->psPelmaron->fDesiredSamplerate), double(ps->fSampleRateTargetDetect));
    // The pointer is cleared along with the release, because both Process and the final Free look
    // at it again.
    TovixAlgCoreUwsigproPelmaronFree(ps->psPelmaron);
    ps->psPelmaron = nullptr;
    ps->bPelmaronEnabled = 0;
}

// The converter's own keys (all converters read the same biquad keys).
void readConverterKeys(tTovixAlgCoreCommonSampleratecon* psConv, const tPath& path,
                       const tTovixAlgCoreConfig* psList)
{
    // Remembers whether at least one coefficient matrix was found in the list.
    bool bChanged = false;
    for (int e = 0; e < kConverterTable.iNumParams; ++e)
    {
        // A result of 0 means the key was found. The low-rate frameshift and sample rate of the
        // converter are passed along, not those of the core.
        const bool bFound = TovixAlgCoreParamRead(&kConverter[e], psConv, path.pcKeyPrefix, psList,
                                                  psConv->iFrameshiftLow, psConv->fSampleRateLow) == 0;
        if (e == kConverterNumerator || e == kConverterDenominator)
            bChanged = bFound || bChanged;
    }
    // Coefficients need the extra commit step, the flags do not. If the file names no
    // coefficients, the converter keeps those it was initialised with.
    if (bChanged)
        TovixAlgCoreCommonSamplerateconCommit(psConv);
}

// Builds the enabled selections and stops at the first failure with 1. Those built before it stay
// in apsSignalsel, where Init's failure path finds and frees them.
int buildSelections(tUw* ps, const tTovixAlgCoreConfig* psList)
{
    for (int i = 0; i < TOVIX_UWSIGPRO_NUM_SELS; ++i)
    {
        const tSelection& sel = kSelections[i];
        // The pointer stays null for a disabled selection, and selectInput or selectOutput then
        // pass the rows straight through.
        if (!(ps->*sel.pbFlag))
            continue;
        // Taken into locals because the selection expects an array of channel counts per group.
        // There is one group on either side, so the address of a single count serves as that
        // array.
        const T_INT iIn = ps->*sel.piIn;
        const T_INT iOut = ps->*sel.piOut;
        ps->apsSignalsel[i] = TovixAlgCoreCommonSigselInit(ps->apsMemSignalsel[0], ps->psProfiler, psList,
                                                           sel.pcPrefix, sel.pcDescription, ps->iFrameshift,
                                                           ps->fSampleRate, ps->iFrameshift, 1, &iIn, 1, &iOut);
        if (ps->apsSignalsel[i] == nullptr)
        {
            ps->*sel.pbFlag = 0;
            TovixAlgCoreMessage(sel.pcFailure, TOVIX_MESSAGE_ERROR);
            return 1;
        }
    }
    return 0;
}

// Sets up the clock of every path and a converter where the path's flag asks for one. The clock is
// needed even without a converter, since the plain subsampling and hold in convertDown and
// convertUp run on it.
int buildConverters(tUw* ps, const tTovixAlgCoreConfig* psList)
{
    tConverterKeys sKeys;
    // The struct is an uninitialised local, so the defaults have to be set before the file is
    // read.
    TovixAlgCoreParamTableSetDefaults(&kConverterKeysTable, &sKeys);
    TovixAlgCoreParamTableRead(&kConverterKeysTable, &sKeys, "", psList, ps->iFrameshift, ps->fSampleRate);
    const T_INT iNumBiquads = sKeys.iNumBiquads;
    for (int p = 0; p < TOVIX_UWSIGPRO_NUM_PATHS; ++p)
    {
        const tPath& path = kPaths[p];
        if (ps->apsMemSampleratecon[p] == nullptr)
            ps->apsMemSampleratecon[p] = TovixAlgCoreMemmanInit(ps->psMemManagement, kSamplerateconContexts[p][0],
                                                                kSamplerateconContexts[p][1]);
        const T_INT iDown = ps->*path.piDownChannels;
        const T_INT iUp = ps->*path.piUpChannels;
        const T_INT iPathFrameshift = ps->*path.piFrameshift;
        const T_FLOAT fPathRate = ps->*path.pfSampleRate;
        // A path with no channels in either direction still gets a clock, and the clock setup is
        // told that it is unused.
        const bool bUsed = iDown >= 1 || iUp >= 1;
        // A missing memory context and a ratio of path clock to core clock that is not an integer
        // are handled alike: both end the build, since the slots of a path divide its frame into
        // whole core frames.
        if (ps->apsMemSampleratecon[p] == nullptr ||
            TovixUwsigproPathClockInit(&ps->asPathClock[p], ps->iFrameshift, ps->fSampleRate, iPathFrameshift,
                                       fPathRate, bUsed) == TOVIX_UWSIGPRO_PATH_CLOCK_NOT_INTEGER)
        {
            reportConverterFailures(p);
            return 1;
        }
        // Checked after the clock was set up, so that a path without a converter still has a valid
        // slot index, factor and slot length.
        if (!(ps->*path.pbConverter))
            continue;
        ps->apsSampleratecon[p] = TovixAlgCoreCommonSamplerateconInit(
            ps->apsMemSampleratecon[p], ps->psProfiler, ps->iFrameshift, iPathFrameshift, ps->fSampleRate, fPathRate,
            iDown, iUp, iNumBiquads);
        if (ps->apsSampleratecon[p] == nullptr)
        {
            reportConverterFailures(p);
            return 1;
        }
        // Done after the converter exists, because the flags and coefficient matrices read here
        // are its own fields.
        readConverterKeys(ps->apsSampleratecon[p], path, psList);
    }
    return 0;
}

// Rows [0, iRows) of ppfOut: row i of ppfIn for i < iInRows, else zeros.
void copyRows(T_FLOAT** ppfIn, T_INT iInRows, T_FLOAT** ppfOut, T_INT iRows, T_INT iLen)
{
    // Rows without a source are cleared in each call, since the destination keeps its samples
    // between frames and would otherwise repeat old ones. Input rows beyond iRows are ignored.
    for (int i = 0; i < iRows; ++i)
        if (i < iInRows)
            TovixPalCopy1DFloat(ppfIn[i], ppfOut[i], iLen);
        else
            TovixPalSet1DFloatToZero(ppfOut[i], iLen);
}

// The reader's frame as the sonar's input: the rows and samples both have
// in common, the rest zeros.
void pelmaronToSonar(tUw* ps)
{
    // Overwrites what the down-conversion has just put into ppfHydConvertedToSonar, so it has to
    // run after convertDown and before the sonar. A reader with 16 rows feeding a sonar with 32
    // leaves rows 16 to 31 at zero.
    const tTovixAlgCoreUwsigproPelmaron* psReader = ps->psPelmaron;
    const int iRows = ps->iNumHydToTarDetect;
    const int iLen = ps->iFrameshiftTargetDetect;
    const int iCommonRows = psReader->iNumHydrophones < iRows ? psReader->iNumHydrophones : iRows;
    const int iCommonLen = psReader->iFrameshift < iLen ? psReader->iFrameshift : iLen;
    for (int i = 0; i < iRows; ++i)
    {
        if (i < iCommonRows)
            TovixPalCopy1DFloat(psReader->ppfOutput[i], ps->ppfHydConvertedToSonar[i], iCommonLen);
        else
            TovixPalSet1DFloatToZero(ps->ppfHydConvertedToSonar[i], iCommonLen);
        // Samples the reader does not deliver are cleared, or the live hydrophone samples from the
        // down-conversion would remain at the end of the row.
        if (iCommonLen < iLen)
            TovixPalSet1DFloatToZero(ps->ppfHydConvertedToSonar[i] + iCommonLen, iLen - iCommonLen);
    }
}

// The sonar's ping interval from the reader's: the output samples of one
// ping at the output rate, counted in sonar frames.
void pingIntervalToSonar(tUw* ps)
{
    const tTovixAlgCoreUwsigproPelmaron* psReader = ps->psPelmaron;
    tTovixAlgCoreSonar* psSonar = ps->psSonar;
    // With 16000 samples per ping at 8000 Hz the period is 2 s. If a sonar frame has 500 samples
    // at the same rate, it lasts 0.0625 s and the ping spans 32 frames.
    const T_FLOAT fPeriod = T_FLOAT(psReader->iSamplesPerHydrophonePing) / psReader->fCurentSamplerate;
    // Runs before each sonar frame fed by the reader, so the fields are rewritten and the message
    // is posted when the period differs from the stored one, not in every frame.
    if (fPeriod == psSonar->fMinTimeBetweenPings)
        return;
    const T_FLOAT fFrameTime = T_FLOAT(ps->iFrameshiftTargetDetect) / ps->fSampleRateTargetDetect;
    psSonar->fMinTimeBetweenPings = fPeriod;
    psSonar->iFramesBetweenPings = T_INT(fPeriod / fFrameTime);
    // The sonar keeps its whole hardware delay: a ping lasts at least the
    // delay and the detection window.
    const T_INT iPingFrames = psSonar->iHardwareDelayFrames + psSonar->iDetectionFrames;
    // Takes the longer of the two. In the example of 32 frames per ping, a hardware delay of 3 and
    // a detection window of 40 frames give 43 frames, and fPingInterval becomes 2.6875 s while
    // iFramesBetweenPings stays 32.
    const T_INT iFrames = psSonar->iFramesBetweenPings > iPingFrames ? psSonar->iFramesBetweenPings : iPingFrames;
    psSonar->fPingInterval = T_FLOAT(iFrames) * fFrameTime;
    TovixAlgCoreMessagePost("The receiver beamformer parameter 'fMinTimeBetweenPings' has been changed.",
                            TOVIX_MESSAGE_INFO);
}

// Down-conversion of path p; true when the path's frame is complete.
bool convertDown(tUw* ps, int p)
{
    const tPath& path = kPaths[p];
    tTovixUwsigproPathClock& clock = ps->asPathClock[p];
    tTovixAlgCoreCommonSampleratecon* psConv = ps->apsSampleratecon[p];
    // The filtering converter is used when it exists and its down direction is on. Otherwise the
    // rows are subsampled without it, or just the clock advances when there are no channels.
    if (psConv != nullptr && TovixAlgCoreCommonSamplerateconGetActiveDown(psConv))
    {
        const bool bComplete = TovixAlgCoreCommonSamplerateconProcessDown(psConv, ps->*path.pppfSelected,
                                                                          ps->*path.pppfConverted) != 0;
        // The converter counts slots itself. The copy keeps the path clock in step, because
        // convertUp and the unfiltered branch below read the clock.
        clock.iSlotIndex = psConv->iSubsamplingIndex;
        return bComplete;
    }
    // Nothing to convert, but the slot must still move on: channels in the other direction depend
    // on it.
    const T_INT iChannels = ps->*path.piDownChannels;
    if (iChannels < 1)
        return TovixUwsigproPathClockAdvance(&clock);
    const bool bComplete = TovixAlgCoreCommonSamplerateconSubsample(ps->*path.pppfSelected, ps->*path.pppfConverted,
                                                                    &clock.iSlotIndex, clock.iConversionFactor,
                                                                    clock.iSlotLength, ps->iFrameshift, iChannels) != 0;
    // The reverse copy: if the converter's down direction is switched on in the middle of a path
    // frame, it continues at the right slot.
    if (psConv != nullptr)
        psConv->iSubsamplingIndex = clock.iSlotIndex;
    return bComplete;
}

// Has to follow convertDown in the same frame, because the hold takes its position from the slot
// index that convertDown has brought up to date.
void convertUp(tUw* ps, int p)
{
    const tPath& path = kPaths[p];
    const tTovixUwsigproPathClock& clock = ps->asPathClock[p];
    tTovixAlgCoreCommonSampleratecon* psConv = ps->apsSampleratecon[p];
    // The up direction has its own flag, independent of the down direction, so a path may be
    // filtered one way and held the other.
    if (psConv != nullptr && TovixAlgCoreFieldLoad(&psConv->bActiveUp))
        TovixAlgCoreCommonSamplerateconProcessUp(psConv, ps->*path.pppfChildOut, ps->*path.pppfChildOutConverted);
    else
        TovixAlgCoreCommonSamplerateconHoldUp(ps->*path.pppfChildOut, ps->*path.pppfChildOutConverted,
                                              clock.iSlotIndex, clock.iConversionFactor, clock.iSlotLength,
                                              ps->iFrameshift, ps->*path.piUpChannels);
}

// An input end: the selection when it runs, else the first rows straight.
void selectInput(tUw* ps, int iSel, T_FLOAT** ppfIn)
{
    // Fills the path's selected rows from the core's input rows. The selection sees one group, so
    // entry 0 of its pointer lists is the one that is set.
    const tSelection& sel = kSelections[iSel];
    if (runs(ps->apsSignalsel[iSel]))
    {
        // Set anew in each call because ppfIn belongs to the caller and may point elsewhere in the
        // next frame.
        ps->apppfSelIn[iSel][0] = ppfIn;
        ps->apppfSelOut[iSel][0] = ps->*sel.pppfBuffer;
        TovixAlgCoreCommonSigselProcess(ps->apsSignalsel[iSel], ps->apppfSelIn[iSel], ps->apppfSelOut[iSel]);
    }
    else
        copyRows(ppfIn, ps->*sel.piIn, ps->*sel.pppfBuffer, ps->*sel.piOut, ps->iFrameshift);
}

// An output end: the selection adds into the outputs when it runs, else
// the rows add into the first outputs of their own group.
void selectOutput(tUw* ps, int iSel, T_FLOAT** ppfOut)
{
    // Both branches add rather than overwrite, since the sonar and the telephony share the
    // projector outputs. Process must therefore clear the outputs before the first call.
    const tSelection& sel = kSelections[iSel];
    if (runs(ps->apsSignalsel[iSel]))
    {
        ps->apppfSelIn[iSel][0] = ps->*sel.pppfBuffer;
        ps->apppfSelOut[iSel][0] = ppfOut;
        TovixAlgCoreCommonSigselProcessAdd(ps->apsSignalsel[iSel], ps->apppfSelIn[iSel], ps->apppfSelOut[iSel]);
        return;
    }
    // The smaller count limits the loop: 8 rows on 4 outputs add rows 0 to 3 and drop the others,
    // and 2 rows on 4 outputs leave the last two outputs untouched.
    const T_INT iRows = ps->*sel.piIn < ps->*sel.piOut ? ps->*sel.piIn : ps->*sel.piOut;
    T_FLOAT** ppfRows = ps->*sel.pppfBuffer;
    for (int i = 0; i < iRows; ++i)
        TovixPalAdd1DFloatTo1DFloat(ppfRows[i], ppfOut[i], ps->iFrameshift);
}

}  // namespace

// The table describes tConverterKeys, a struct local to this source. Its value is not kept in the
// module; buildConverters reads it into a local and passes it on.
const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproConverterKeysTable()
{
    return &kConverterKeysTable;
}

// The entries apply to one converter. The two active flags also need the path's name from
// TovixAlgCoreUwsigproConverterKeyPrefix, while the other keys are common to the converters.
const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproConverterParamTable()
{
    return &kConverterTable;
}

const char* TovixAlgCoreUwsigproConverterKeyPrefix(int iPath)
{
    // Path 0 gives "TarDetect"; a number outside the table gives an empty string rather than null,
    // so the result can be used as text without a check.
    return iPath >= 0 && iPath < TOVIX_UWSIGPRO_NUM_PATHS ? kPaths[iPath].pcKeyPrefix : "";
}

const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproChildActiveParamTable()
{
    return &kChildActiveTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproCommunicationActiveParamTable()
{
    return &kCommunicationActiveTable;
}

// The entries are declared on the common module head, so each one is meant for a different object:
// the reader, then an input selection, then an output selection.
const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproShownActivationTable()
{
    return &kShownActivationTable;
}

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproGetType()
{
    return &kType;
}

// Returns a complete module or null. The order matters: switches, then dependent flags, then
// counts and clock, then the children built from them, and finally buffers sized by the settled
// values. A failing reader or GPS is merely switched off, whereas a failing sonar, communication,
// selection or converter ends the whole Init.
tTovixAlgCoreUwsigpro* TovixAlgCoreUwsigproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, T_INT iNumHydIn, T_INT iNumProjOut,
                                                T_INT iNumMicIn, T_INT iNumLspOut)
{
    TovixAlgCoreMessage("Initialization of the underwater signal processing module...", TOVIX_MESSAGE_DEBUG);
    // Written as a negated comparison so that a NaN rate is refused too.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tUw* ps = TovixAlgCoreModuleCreate<tUw>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    // Both children start on the core's clock. The file can change the target-detection clock
    // below; the telephony clock keeps these values.
    ps->iFrameshiftTelephony = ps->iFrameshiftTargetDetect = iFrameshift;
    ps->fSampleRateTelephony = ps->fSampleRateTargetDetect = fSampleRate;
    // Negative channel counts are taken as 0, so later tests and loops can rely on counts that are
    // not negative.
    ps->iNumHydIn = iNumHydIn > 0 ? iNumHydIn : 0;
    ps->iNumProjOut = iNumProjOut > 0 ? iNumProjOut : 0;
    ps->iNumMicIn = iNumMicIn > 0 ? iNumMicIn : 0;
    ps->iNumLspOut = iNumLspOut > 0 ? iNumLspOut : 0;
    ps->iNumHydToTarDetect = ps->iNumHydToTelephony = ps->iNumHydIn;
    ps->iNumTarDetectToProj = ps->iNumTelephonyToProj = ps->iNumProjOut;
    ps->iNumMicToTelephony = ps->iNumMicIn;
    ps->iNumTelephonyToLsp = ps->iNumLspOut;
    ps->iFourFrameLength = 4 * iFrameshift;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kSwitchesTable, ps);
    TovixAlgCoreParamTableRead(&kSwitchesTable, ps, "", psList, iFrameshift, fSampleRate);
    // Runs between the two reads because the selection flags it may clear decide which of the
    // channel counts are read next.
    applyDependencies(ps);

    // A count from the file is accepted only with a selection that can map between the two
    // numbers. Without it the core's count stays, and the straight copy is one row to one row.
    if (ps->bSignalselInputTargetDetectEnabled)
        TovixAlgCoreParamRead(&kTargetDetect[kParamHydToTarDetect], ps, "", psList, iFrameshift, fSampleRate);
    if (ps->bSignalselOutputTargetDetectEnabled)
        TovixAlgCoreParamRead(&kTargetDetect[kParamTarDetectToProj], ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreParamRead(&kTargetDetect[kParamFrameshiftTargetDetect], ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreParamRead(&kTargetDetect[kParamSampleRateTargetDetect], ps, "", psList, iFrameshift, fSampleRate);
    // The sonar may run slower than the core but not faster: 96000 Hz in the file with a core at
    // 48000 Hz becomes 48000 Hz.
    if (ps->fSampleRateTargetDetect > fSampleRate)
        ps->fSampleRateTargetDetect = fSampleRate;
    // Counts and clock are sizes: a value outside what the core can carry
    // is refused (the sonar then has nothing to run on).
    if (ps->iNumHydToTarDetect < 0 || ps->iNumHydToTarDetect > 4096 || ps->iNumTarDetectToProj < 0 ||
        ps->iNumTarDetectToProj > 4096 || ps->iFrameshiftTargetDetect < 1 ||
        ps->iFrameshiftTargetDetect > 64 * iFrameshift || !(ps->fSampleRateTargetDetect > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: the target-detection channels or clock are out of range.",
                             kFileName);
        return failInit(ps, psList);
    }

    // Computed ahead of the sonar, which takes the delay as an argument of its Init.
    ps->fInputStreamDelay = TovixUwsigproInputStreamDelay(ps->eSoundHw, ps->iSoundcardFramebuffer,
                                                          ps->fCustomInputstreamDelayInSeconds, fSampleRate);

    // The reader stands in for the sonar's hydrophones and runs once per
    // sonar frame, so it runs on the sonar's clock (on the core's it would
    // hand over more samples per frame than the sonar takes).
    if (ps->bPelmaronEnabled)
    {
        ps->psPelmaron = TovixAlgCoreUwsigproPelmaronInit(ps->psMemManagement, ps->psProfiler,
                                                          ps->iFrameshiftTargetDetect, ps->fSampleRateTargetDetect);
        // Clearing the flag records that the reader is absent; Init goes on, and the sonar works
        // from the hydrophones.
        if (ps->psPelmaron == nullptr)
            ps->bPelmaronEnabled = 0;
    }
    if (ps->bGpsEnabled)
    {
        ps->psGps = TovixAlgCoreUwsigproGpsInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate);
        if (ps->psGps == nullptr)
            ps->bGpsEnabled = 0;
    }

    if (ps->bSonarEnabled)
    {
        ps->psSonar = TovixAlgCoreSonarInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshiftTargetDetect,
                                            ps->fSampleRateTargetDetect, ps->iNumHydToTarDetect,
                                            ps->iNumTarDetectToProj, ps->fInputStreamDelay);
        if (ps->psSonar == nullptr)
        {
            TovixAlgCoreMessage("Underwater signal processing inititialization failed!", TOVIX_MESSAGE_ERROR);
            return failInit(ps, psList);
        }
        // Switched on before the file is read, so a file without "bSonarActive" leaves the sonar
        // running.
        ps->psSonar->bActive = 1;
        TovixAlgCoreParamTableRead(&kChildActiveTable, ps, "", psList, iFrameshift, fSampleRate);
        TovixAlgCoreMessage("Underwater signal processing inititialization successful.", TOVIX_MESSAGE_DEBUG);
        checkPelmaronRate(ps);
    }
    else
    {
        // Zero channels in both directions mark the path as unused, so its converter flag is
        // cleared below and convertDown merely advances the clock. A quarter of the frame at a
        // quarter of the rate keeps the duration: 1024 samples at 48000 Hz become 256 at 12000 Hz.
        // The frame is kept at one sample or more for very short core frames.
        ps->iNumHydToTarDetect = 0;
        ps->iNumTarDetectToProj = 0;
        ps->iFrameshiftTargetDetect = iFrameshift / 4 > 0 ? iFrameshift / 4 : 1;
        ps->fSampleRateTargetDetect = 0.25f * fSampleRate;
    }

    if (ps->bUnderwaterCommunicationEnabled)
    {
        // Built on the telephony clock with the core's channel counts, which applyDependencies has
        // already limited to mono or stereo.
        ps->psUnderwaterCommunication = TovixAlgCoreUnderwaterCommunicationInit(
            ps->psMemManagement, ps->psProfiler, ps->iFrameshiftTelephony, ps->fSampleRateTelephony,
            ps->iNumMicToTelephony, ps->iNumHydToTelephony, ps->iNumTelephonyToProj, ps->iNumTelephonyToLsp,
            ps->iFourFrameLength);
        if (ps->psUnderwaterCommunication == nullptr)
        {
            TovixAlgCoreMessage("Underwater communication inititialization failed!", TOVIX_MESSAGE_ERROR);
            return failInit(ps, psList);
        }
        TovixAlgCoreParamTableRead(&kCommunicationActiveTable, ps, "", psList, iFrameshift, fSampleRate);
        TovixAlgCoreMessage("Underwater communication inititialization successful.", TOVIX_MESSAGE_DEBUG);
    }

    // A selection without channels on either side is switched off; so is a
    // converter with none on both.
    for (const tSelection& sel : kSelections)
        if (ps->*sel.piIn < 1 || ps->*sel.piOut < 1)
            ps->*sel.pbFlag = 0;
    for (const tPath& path : kPaths)
        if (ps->*path.piDownChannels < 1 && ps->*path.piUpChannels < 1)
            ps->*path.pbConverter = 0;

    // The contexts are created for all paths, whether or not a selection is enabled. Those of the
    // converters are created later, in buildConverters.
    for (int p = 0; p < TOVIX_UWSIGPRO_NUM_PATHS; ++p)
    {
        ps->apsMemSignalsel[p] =
            TovixAlgCoreMemmanInit(ps->psMemManagement, kSignalselContexts[p][0], kSignalselContexts[p][1]);
        if (ps->apsMemSignalsel[p] == nullptr)
        {
            // The converters have not been started at this point, so the messages of all three
            // paths are due.
            reportConverterFailures(0);
            return failInit(ps, psList);
        }
    }
    if (buildSelections(ps, psList) != 0)
    {
        reportConverterFailures(0);
        return failInit(ps, psList);
    }
    // Posts its own messages, so nothing is reported here.
    if (buildConverters(ps, psList) != 0)
        return failInit(ps, psList);
    TovixAlgCoreConfigFree(psList);
    // The failure exit below frees psList once more, so the pointer must not keep the released
    // list.
    psList = nullptr;

    // Last step on purpose: the buffer sizes depend on counts and frameshifts that the code above
    // may still change, for example when the sonar is off.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList);
    return ps;
}

// Handles one core frame. The input frames are read and both output frames are overwritten in
// full, even when no child runs.
void TovixAlgCoreUwsigproProcess(tTovixAlgCoreUwsigpro* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfMicIn,
                                 T_FLOAT** ppfProj, T_FLOAT** ppfLsp)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    // The output selections add into these rows, so they have to start from zero in every frame.
    TovixPalSet2DFloatToZero(ppfProj, ps->iNumProjOut, F);
    TovixPalSet2DFloatToZero(ppfLsp, ps->iNumLspOut, F);

    // Takes no part in the signal flow: it gets no buffers, and its position before the selections
    // has no effect on them.
    if (runs(ps->psGps))
        TovixAlgCoreUwsigproGpsProcess(ps->psGps);

    // The hydrophone frame is selected twice, once for the sonar and once for the telephony, into
    // separate buffers, so the two may use different channels.
    selectInput(ps, TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN, ppfHydIn);
    selectInput(ps, TOVIX_UWSIGPRO_SEL_HYD_TELEPHONY_IN, ppfHydIn);
    selectInput(ps, TOVIX_UWSIGPRO_SEL_MIC_TELEPHONY_IN, ppfMicIn);

    // The result matters for the sonar alone. The communication runs on the core's frameshift, and
    // its paths' results are dropped.
    const bool bSonarFrameComplete = convertDown(ps, TOVIX_UWSIGPRO_PATH_TARGET_DETECT);
    convertDown(ps, TOVIX_UWSIGPRO_PATH_HYD_TELEPHONY);
    convertDown(ps, TOVIX_UWSIGPRO_PATH_MIC_TELEPHONY);

    // The sonar (and the reader that stands in for its hydrophones) runs
    // once per completed frame of its own clock; its output frame is held
    // and played out slot by slot in between.
    if (runs(ps->psSonar))
    {
        if (bSonarFrameComplete)
        {
            if (runs(ps->psPelmaron))
            {
                TovixAlgCoreUwsigproPelmaronProcess(ps->psPelmaron);
                // The interval and the samples are both updated before the sonar runs, so the
                // sonar sees the ping timing that belongs to the frame it is given.
                pingIntervalToSonar(ps);
                pelmaronToSonar(ps);
            }
            TovixAlgCoreSonarProcess(ps->psSonar, ps->ppfHydConvertedToSonar, ps->ppfSonarToProj);
        }
    }
    else
        TovixPalSet2DFloatToZero(ps->ppfSonarToProj, TovixAlgCoreAtLeastOne(ps->iNumTarDetectToProj),
                                 ps->iFrameshiftTargetDetect);

    // Called once per core frame, with no wait for a completed path frame. The microphone side's
    // output goes to the projectors and the hydrophone side's output to the loudspeakers.
    if (runs(ps->psUnderwaterCommunication))
        TovixAlgCoreUnderwaterCommunicationProcess(
            ps->psUnderwaterCommunication, ps->ppfHydSampconvToUnderwatertelephony,
            ps->ppfMicSampconvToUnderwatertelephony, ps->ppfMicUnderwatertelephonyToProj,
            ps->ppfHydUnderwatertelephonyToLsp);
    else
    {
        // The up-conversion below runs whether or not the child does. Clearing its input makes a
        // switched-off child silent instead of repeating its last frame; the same holds for the
        // sonar's buffer above.
        TovixPalSet2DFloatToZero(ps->ppfMicUnderwatertelephonyToProj, TovixAlgCoreAtLeastOne(ps->iNumTelephonyToProj),
                                 ps->iFrameshiftTelephony);
        TovixPalSet2DFloatToZero(ps->ppfHydUnderwatertelephonyToLsp, TovixAlgCoreAtLeastOne(ps->iNumTelephonyToLsp),
                                 ps->iFrameshiftTelephony);
    }

    // Follows the children so that a frame they have just finished is played out from this core
    // frame on.
    for (int p = 0; p < TOVIX_UWSIGPRO_NUM_PATHS; ++p)
        convertUp(ps, p);

    // The first two calls add into the same projector rows, so sonar and telephony are heard
    // together; their order does not change which signals are mixed.
    selectOutput(ps, TOVIX_UWSIGPRO_SEL_TARGET_DETECT_OUT, ppfProj);
    selectOutput(ps, TOVIX_UWSIGPRO_SEL_TELEPHONY_TO_PROJ, ppfProj);
    selectOutput(ps, TOVIX_UWSIGPRO_SEL_TELEPHONY_TO_LSP, ppfLsp);
}

// Returns the first non-zero result at once, which leaves the parts after it as they were.
// Children that were not built are skipped.
int TovixAlgCoreUwsigproReset(tTovixAlgCoreUwsigpro* ps)
{
    int iResult = 0;
    if (ps->psSonar != nullptr && (iResult = TovixAlgCoreSonarReset(ps->psSonar)) != 0)
        return iResult;
    // The reader is rewound with the rest only when its own bResetEnabled is set; otherwise it
    // carries on where it was.
    if (ps->psPelmaron != nullptr && ps->psPelmaron->bResetEnabled &&
        (iResult = TovixAlgCoreUwsigproPelmaronReset(ps->psPelmaron)) != 0)
        return iResult;
    if (ps->psGps != nullptr && (iResult = TovixAlgCoreUwsigproGpsReset(ps->psGps)) != 0)
        return iResult;
    // Every path starts a new frame at slot 0, so a partly gathered frame is given up. The
    // converters keep their own slot index, which is why they are reset as well.
    for (tTovixUwsigproPathClock& clock : ps->asPathClock)
        clock.iSlotIndex = 0;
    tTovixAlgCoreCommonSampleratecon* psTarget = ps->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT];
    if (psTarget != nullptr && (iResult = TovixAlgCoreCommonSamplerateconReset(psTarget)) != 0)
        return iResult;
    // Each of the twelve buffers once, with its own rows and columns.
    for (const tPath& path : kPaths)
    {
        // The same row counts as in kArrays, where an unused path has one row. The two must change
        // together, or this loop would clear more or fewer rows than were allocated.
        const T_INT iDown = TovixAlgCoreAtLeastOne(ps->*path.piDownChannels);
        const T_INT iUp = TovixAlgCoreAtLeastOne(ps->*path.piUpChannels);
        TovixPalSet2DFloatToZero(ps->*path.pppfSelected, iDown, ps->iFrameshift);
        TovixPalSet2DFloatToZero(ps->*path.pppfConverted, iDown, ps->*path.piFrameshift);
        TovixPalSet2DFloatToZero(ps->*path.pppfChildOut, iUp, ps->*path.piFrameshift);
        TovixPalSet2DFloatToZero(ps->*path.pppfChildOutConverted, iUp, ps->iFrameshift);
    }
    if (ps->psUnderwaterCommunication != nullptr &&
        (iResult = TovixAlgCoreUnderwaterCommunicationReset(ps->psUnderwaterCommunication)) != 0)
        return iResult;
    // Starts after the target-detection path, whose converter has already been reset above.
    for (int p = TOVIX_UWSIGPRO_PATH_HYD_TELEPHONY; p < TOVIX_UWSIGPRO_NUM_PATHS; ++p)
        if (ps->apsSampleratecon[p] != nullptr &&
            (iResult = TovixAlgCoreCommonSamplerateconReset(ps->apsSampleratecon[p])) != 0)
            return iResult;
    return 0;
}

// Also serves Init's failure exit, so each part may be missing. The parts are released before the
// memory contexts they were created in, and the module itself goes last.
int TovixAlgCoreUwsigproFree(tTovixAlgCoreUwsigpro* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    // Remembers the first non-zero result and lets the release go on, so one failing part does not
    // keep the others from being freed.
    auto keep = [&iResult](int i) { if (iResult == 0) iResult = i; };
    // A reference to the pointer, so that the entry in the array itself is set to null and not a
    // copy of it.
    for (tTovixAlgCoreCommonSigsel*& psSel : ps->apsSignalsel)
    {
        keep(TovixAlgCoreCommonSigselFree(psSel));
        psSel = nullptr;
    }
    for (tTovixAlgCoreCommonSampleratecon*& psConv : ps->apsSampleratecon)
    {
        if (psConv != nullptr)
            keep(TovixAlgCoreCommonSamplerateconFree(psConv));
        psConv = nullptr;
    }
    // The four children are handed over without a check; one that was not built is passed as null.
    keep(TovixAlgCoreSonarFree(ps->psSonar));
    keep(TovixAlgCoreUwsigproPelmaronFree(ps->psPelmaron));
    keep(TovixAlgCoreUwsigproGpsFree(ps->psGps));
    keep(TovixAlgCoreUnderwaterCommunicationFree(ps->psUnderwaterCommunication));
    ps->psSonar = nullptr;
    ps->psPelmaron = nullptr;
    ps->psGps = nullptr;
    ps->psUnderwaterCommunication = nullptr;
    for (int p = 0; p < TOVIX_UWSIGPRO_NUM_PATHS; ++p)
    {
        // A failed Init may have created just some of the contexts, so each is checked. They come
        // after the selections and converters, which took their memory management from them.
        if (ps->apsMemSampleratecon[p] != nullptr)
            keep(TovixAlgCoreMemmanDeinit(ps->apsMemSampleratecon[p]));
        if (ps->apsMemSignalsel[p] != nullptr)
            keep(TovixAlgCoreMemmanDeinit(ps->apsMemSignalsel[p]));
        ps->apsMemSampleratecon[p] = ps->apsMemSignalsel[p] = nullptr;
    }
    // Ends the use of ps, so its result is kept in a local; it is returned when no earlier step
    // reported an error.
    const int iDestroy = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDestroy;
}
