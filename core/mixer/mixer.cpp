// Mixer and amplifier simulation.

#include "core/mixer/mixer.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

// Sums the channels of five input groups into three kinds of outputs, with a switch and a linear
// gain for each input/output pair. Both init functions run initMixer, which fixes the channel
// counts, reads the settings, derives the start offsets, creates the generator, allocates the
// arrays and last fills in the routing, each step relying on the ones before. The start and size
// functions define one flat index per side; key names, default routes and processing all go
// through them, so they agree on what index j or i means. Processing clears the outputs, fills the
// generator rows and then accumulates, loading switches and gains through TovixAlgCoreFieldLoad
// because they can change while it runs.
typedef tTovixAlgCoreMixer tMixer;

const char* const kFileName = "mixer.ini";
// Largest gain accepted from the file (a factor of 10^6).
const T_FLOAT kMaxGainDb = 120.0f;

// Indexed by the TOVIX_MIXER_IN_ values, so the words must stay in the order of that enum;
// swapping two would attach the keys of one group to another.
const char* const kGroupKeywords[TOVIX_MIXER_NUM_IN_GROUPS] = {"Audio", "Speechenh", "SonarLsp", "SonarProj",
                                                               "Siggen"};
// Indexed by the TOVIX_MIXER_OUT_ values: the reference comes before the projector, unlike in the
// parameter lists of init and process.
const char* const kKindKeywords[TOVIX_MIXER_NUM_OUT_KINDS] = {"Lsp", "Ref", "Proj"};

// Key parts of output i ("ActiveOutRef0"): its kind's word and its number
// within the kind.
int outputKeyParts(const void* pvOwner, int i, int, const char** ppcNames, int* piIndices)
{
    const tMixer* ps = static_cast<const tMixer*>(pvOwner);
    // The lookup stores the number within the kind directly as the key's index. With two
    // loudspeakers and one reference, i = 2 gives kind "Ref" and number 0.
    const int iKind = TovixAlgCoreMixerOutputKind(ps, i, &piIndices[0]);
    if (iKind < 0)
        return -1;
    ppcNames[0] = kKindKeywords[iKind];
    return 0;
}

// Key parts of the pair input j -> output i ("GainOutLsp1InSonarLsp0"): the
// output's kind and number, the input's group and number.
int pairKeyParts(const void* pvOwner, int j, int i, const char** ppcNames, int* piIndices)
{
    const tMixer* ps = static_cast<const tMixer*>(pvOwner);
    // The key names the output first, so its number goes to index 0 and the input's to index 1,
    // although the arguments come as input, output. With two audio, one speech and one sonar
    // loudspeaker channel, j = 3 is "SonarLsp" 0.
    const int iKind = TovixAlgCoreMixerOutputKind(ps, i, &piIndices[0]);
    const int iGroup = TovixAlgCoreMixerInputGroup(ps, j, &piIndices[1]);
    if (iKind < 0 || iGroup < 0)
        return -1;
    ppcNames[0] = kKindKeywords[iKind];
    ppcNames[1] = kGroupKeywords[iGroup];
    return 0;
}

// "bMixerActive" is read too, but the mixer always starts active (its tab is
// built only for an active mixer); it is written back from bActive.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMixer, bActive, "bMixerActive").byDefault(1).column(17),
    TOVIX_PARAM(tMixer, bSiggenEnabled, "bSiggenEnabled").byDefault(1).column(17),
    TOVIX_PARAM(tMixer, iNumSiggenIn, "iNumSiggenIn")
        .byDefault(0)
        .range(0, TOVIX_MIXER_MAX_CHANNELS)
        .clamp()
        .shape()
        .column(17),
    // The routing, read once the arrays exist (readRouting): each output's
    // switch, and the switch and gain (dB; the owner checks it) of every
    // pair.
    TOVIX_PARAM_ARRAY(tMixer, pbOutActive, "ActiveOut%s%d", ps->iNumOut).keyParts(outputKeyParts),
    TOVIX_PARAM_MATRIX(tMixer, ppbInToOutActive, "ActiveOut%s%dIn%s%d", ps->iNumIn, ps->iNumOut)
        .keyParts(pairKeyParts),
    TOVIX_PARAM_MATRIX(tMixer, ppfInToOutGain, "GainOut%s%dIn%s%d", ps->iNumIn, ps->iNumOut)
        .keyParts(pairKeyParts)
        .db()
        .max(kMaxGainDb)
        .ownerChecks(),
};
const int kNumSettings = static_cast<int>(sizeof(kSettings) / sizeof(kSettings[0]));
// These three pointers count from the end of kSettings: of its six entries they are numbers 3, 4
// and 5. The routing entries must therefore stay last and in this order; a new setting belongs
// before them.
const tTovixAlgCoreParam* const kOutSwitch = &kSettings[kNumSettings - 3];
const tTovixAlgCoreParam* const kPairSwitch = &kSettings[kNumSettings - 2];
const tTovixAlgCoreParam* const kPairGain = &kSettings[kNumSettings - 1];
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Mixer settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The dimensions are expressions on the mixer's counts, so iNumIn, iNumOut, iNumSiggenIn and
// iFrameshift must be final before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMixer, pbOutActive, TovixAlgCoreAtLeastOne(ps->iNumOut)),
    TOVIX_MODULE_ARRAY(tMixer, ppbInToOutActive, TovixAlgCoreAtLeastOne(ps->iNumIn),
                       TovixAlgCoreAtLeastOne(ps->iNumOut)),
    TOVIX_MODULE_ARRAY(tMixer, ppfInToOutGain, TovixAlgCoreAtLeastOne(ps->iNumIn),
                       TovixAlgCoreAtLeastOne(ps->iNumOut)),
    TOVIX_MODULE_ARRAY(tMixer, ppfSiggen, TovixAlgCoreAtLeastOne(ps->iNumSiggenIn),
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
};
// One descriptor serves creation, array allocation and destruction, so an array added to kArrays
// needs no code of its own in the free function.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMixer, "Mixer", "Mixer and amplifier", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Start offsets are sums of these counts; clamping -3 to 0 keeps a later group from starting
// before an earlier one.
int nonNegative(T_INT i)
{
    return i > 0 ? i : 0;
}

// Default route of a pair: each group reaches only outputs of its own kind,
// channel k the output k of that kind.
bool defaultRoute(const tMixer* ps, int j, int i)
{
    // A failed lookup leaves its number at 0, but its group or kind is then -1, which matches no
    // case below and gives no route.
    int k = 0;
    int n = 0;
    const int iGroup = TovixAlgCoreMixerInputGroup(ps, j, &k);
    const int iKind = TovixAlgCoreMixerOutputKind(ps, i, &n);
    // Speech channel 1 reaches loudspeaker 1 but not loudspeaker 0. With three speech channels and
    // two loudspeakers, channel 2 has no default route at all.
    if (k != n)
        return false;
    switch (iGroup)
    {
    // Both groups share the loudspeakers, so by default channel k of each is added into the same
    // output k.
    case TOVIX_MIXER_IN_SPEECHENH:
    case TOVIX_MIXER_IN_SONAR_LSP:
        return iKind == TOVIX_MIXER_OUT_LSP;
    case TOVIX_MIXER_IN_SONAR_PROJ:
        return iKind == TOVIX_MIXER_OUT_PROJ;
    default:
        return false;
    }
}

// Needs the arrays allocated and all counts and offsets set, since every loop bound, default and
// key name comes from them. With a null list every output is on, the default routes hold and all
// gains are 0 dB.
void readRouting(tMixer* ps, const tTovixAlgCoreConfig* psList)
{
    const T_INT F = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    char pcKey[TOVIX_TEXT_SIZE];
    for (int i = 0; i < ps->iNumOut; ++i)
    {
        // The default is stored before the list is consulted, so it stands when there is no list.
        ps->pbOutActive[i] = 1;
        if (psList != nullptr)
            TovixAlgCoreParamReadElement(kOutSwitch, ps, "", psList, F, fs, i, 0);
        for (int j = 0; j < ps->iNumIn; ++j)
        {
            ps->ppbInToOutActive[j][i] = defaultRoute(ps, j, i) ? 1 : 0;
            T_FLOAT fGainDb = 0.0f;
            if (psList != nullptr)
            {
                // The matrix entries take the input index first and the output second; the output
                // switch above takes i and a 0 in the unused second place.
                TovixAlgCoreParamReadElement(kPairSwitch, ps, "", psList, F, fs, j, i);
                // The gain's text as it stands: a text that is no number is
                // refused with the mixer's own message.
                char pcValue[TOVIX_CONFIG_TEXT_SIZE];
                // The key is formatted first because both the lookup and the warning use it. A key
                // that is absent skips the block silently and leaves 0 dB.
                if (TovixAlgCoreParamFormatKey(kPairGain, "", j, i, pcKey, sizeof(pcKey), ps) == 0 &&
                    TovixAlgCoreConfigGetString("", pcKey, pcValue, psList) == 0)
                {
                    double dRead = 0.0;
                    // A text that cannot be parsed is turned into NaN, so it takes the same
                    // warning branch as a number that cannot be used.
                    const float fRead = TovixAlgCoreParseFloat(pcValue, &dRead) == 0 ? static_cast<float>(dRead) : NAN;
                    // A gain that is not a number, or so large that sums of
                    // inputs overflow, would put NaN or Inf into the outputs;
                    // -inf dB is a factor 0 and allowed.
                    if (std::isnan(fRead) || fRead > kMaxGainDb)
                        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                             "%s: %s = %s is not a usable gain in dB (at most %g dB), using 0 dB.",
                                             kFileName, pcKey, pcValue, double(kMaxGainDb));
                    else
                        fGainDb = fRead;
                }
            }
            // Stored as a linear factor so that processing only multiplies: 0 dB becomes 1, -20 dB
            // becomes 0.1.
            ps->ppfInToOutGain[j][i] = TovixAlgCoreMathDbToLinear(fGainDb);
        }
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMixerGetType()
{
    return &kType;
}

const char* TovixAlgCoreMixerGroupKeyword(int iGroup)
{
    // The range test guards the table access, and the result is never null, so it can be passed on
    // to a text format.
    return iGroup >= 0 && iGroup < TOVIX_MIXER_NUM_IN_GROUPS ? kGroupKeywords[iGroup] : "";
}

const char* TovixAlgCoreMixerKindKeyword(int iKind)
{
    return iKind >= 0 && iKind < TOVIX_MIXER_NUM_OUT_KINDS ? kKindKeywords[iKind] : "";
}

// With 2 audio, 1 speech, 2 sonar loudspeaker and 1 projector channels the groups start at 0, 2,
// 3, 5 and 6. The last three come from offsets that initMixer stores, so the result is valid only
// after that.
int TovixAlgCoreMixerGroupStart(const tTovixAlgCoreMixer* ps, int iGroup)
{
    switch (iGroup)
    {
    case TOVIX_MIXER_IN_AUDIO:
        return 0;
    case TOVIX_MIXER_IN_SPEECHENH:
        return ps->iNumAudioIn;
    case TOVIX_MIXER_IN_SONAR_LSP:
        return ps->iStartSonarLspIn;
    case TOVIX_MIXER_IN_SONAR_PROJ:
        return ps->iStartSonarProjIn;
    // Also catches values that are no group; TovixAlgCoreMixerGroupSize gives 0 for those, so
    // start and size together still describe an empty range.
    default:
        return ps->iStartSiggenIn;
    }
}

int TovixAlgCoreMixerGroupSize(const tTovixAlgCoreMixer* ps, int iGroup)
{
    switch (iGroup)
    {
    case TOVIX_MIXER_IN_AUDIO:
        return ps->iNumAudioIn;
    case TOVIX_MIXER_IN_SPEECHENH:
        return ps->iNumSpeechenhIn;
    case TOVIX_MIXER_IN_SONAR_LSP:
        return ps->iNumSonarLspIn;
    case TOVIX_MIXER_IN_SONAR_PROJ:
        return ps->iNumSonarProjIn;
    case TOVIX_MIXER_IN_SIGGEN:
        return ps->iNumSiggenIn;
    default:
        return 0;
    }
}

int TovixAlgCoreMixerKindStart(const tTovixAlgCoreMixer* ps, int iKind)
{
    switch (iKind)
    {
    case TOVIX_MIXER_OUT_LSP:
        return 0;
    case TOVIX_MIXER_OUT_REF:
        return ps->iNumLspOut;
    // Projectors, and any value that is no kind; the size function returns 0 for the latter.
    default:
        return ps->iStartProjOut;
    }
}

int TovixAlgCoreMixerKindSize(const tTovixAlgCoreMixer* ps, int iKind)
{
    switch (iKind)
    {
    case TOVIX_MIXER_OUT_LSP:
        return ps->iNumLspOut;
    case TOVIX_MIXER_OUT_REF:
        return ps->iNumRefOut;
    case TOVIX_MIXER_OUT_PROJ:
        return ps->iNumProjOut;
    default:
        return 0;
    }
}

int TovixAlgCoreMixerInputGroup(const tTovixAlgCoreMixer* ps, int j, int* piNumber)
{
    // An empty group shares its start with the next one but can never match, because its range has
    // no element. With 2 audio, 0 speech and 2 sonar loudspeaker channels, j = 2 is sonar
    // loudspeaker 0. The ranges do not overlap, so the search direction does not affect the
    // result.
    for (int g = TOVIX_MIXER_NUM_IN_GROUPS - 1; g >= 0; --g)
    {
        const int iStart = TovixAlgCoreMixerGroupStart(ps, g);
        if (j >= iStart && j < iStart + TovixAlgCoreMixerGroupSize(ps, g))
        {
            if (piNumber != nullptr)
                *piNumber = j - iStart;
            return g;
        }
    }
    // piNumber is left untouched here, so callers must test the return value before using the
    // number.
    return -1;
}

int TovixAlgCoreMixerOutputKind(const tTovixAlgCoreMixer* ps, int i, int* piNumber)
{
    // Same search as for the inputs: with 2 loudspeakers, 1 reference and 1 projector, i = 3 is
    // projector 0.
    for (int k = TOVIX_MIXER_NUM_OUT_KINDS - 1; k >= 0; --k)
    {
        const int iStart = TovixAlgCoreMixerKindStart(ps, k);
        if (i >= iStart && i < iStart + TovixAlgCoreMixerKindSize(ps, k))
        {
            if (piNumber != nullptr)
                *piNumber = i - iStart;
            return k;
        }
    }
    return -1;
}

namespace
{

// The init of both entry points: the list given (bLoad false) or the one
// loaded from mixer.ini where the mixer always loaded it.
tMixer* initMixer(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                  T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAudioIn, T_INT iNumSpeechenhIn,
                  T_INT iNumSonarLspIn, T_INT iNumSonarProjIn, T_INT iNumProjOut, T_INT iNumLspOut, T_INT iNumRefOut,
                  T_BOOL bAudioenhEnabled, T_BOOL bSpeechenhEnabled, T_BOOL bUwsigproEnabled, bool bLoad,
                  const tTovixAlgCoreConfig* psGiven)
{
    TovixAlgCoreMessage("Initialization of the mixer and amplifier simulation module...", TOVIX_MESSAGE_DEBUG);
    const int aiCounts[] = {iNumAudioIn,    iNumSpeechenhIn, iNumSonarLspIn, iNumSonarProjIn,
                            iNumProjOut,    iNumLspOut,      iNumRefOut};
    // Every count is checked as passed in, before disabled groups are dropped: 65 sonar channels
    // are refused even when bUwsigproEnabled is false. Nothing has been allocated yet, so a plain
    // return is enough.
    for (int iCount : aiCounts)
        if (iCount > TOVIX_MIXER_MAX_CHANNELS)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Mixer: %d channels in one group, at most %d are possible.",
                                 iCount, int(TOVIX_MIXER_MAX_CHANNELS));
            return nullptr;
        }
    if (iFrameshift < 1)
        return nullptr;
    tMixer* ps = TovixAlgCoreModuleCreate<tMixer>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;

    // Only a list loaded here lands in psLoaded, and only psLoaded is freed below; a list passed
    // in stays with the caller.
    tTovixAlgCoreConfig* psLoaded = bLoad ? TovixAlgCoreConfigLoad(kFileName) : nullptr;
    const tTovixAlgCoreConfig* psList = bLoad ? psLoaded : psGiven;
    ps->iNumAudioIn = nonNegative(iNumAudioIn);
    // A disabled family gets no input indices at all, so the groups after it move down and no
    // routing keys are read for it.
    ps->iNumSpeechenhIn = bSpeechenhEnabled ? nonNegative(iNumSpeechenhIn) : 0;
    ps->iNumSonarLspIn = bUwsigproEnabled ? nonNegative(iNumSonarLspIn) : 0;
    ps->iNumSonarProjIn = bUwsigproEnabled ? nonNegative(iNumSonarProjIn) : 0;
    // Defaults first, then the list on top. This has to come before the offsets below, because
    // iNumSiggenIn enters iNumIn. The routing entries of the table are filled later by
    // readRouting, as their arrays do not exist yet.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    ps->iNumLspOut = nonNegative(iNumLspOut);
    ps->iNumRefOut = nonNegative(iNumRefOut);
    ps->iNumProjOut = nonNegative(iNumProjOut);
    // Running sums, each using the one before, so the order matters. Counts of 2, 1, 2, 1 and one
    // generator channel give starts 3, 5 and 6 and 7 inputs in all.
    ps->iStartSonarLspIn = ps->iNumAudioIn + ps->iNumSpeechenhIn;
    ps->iStartSonarProjIn = ps->iStartSonarLspIn + ps->iNumSonarLspIn;
    ps->iStartSiggenIn = ps->iStartSonarProjIn + ps->iNumSonarProjIn;
    ps->iNumIn = ps->iStartSiggenIn + ps->iNumSiggenIn;
    ps->iStartProjOut = ps->iNumLspOut + ps->iNumRefOut;
    ps->iNumOut = ps->iStartProjOut + ps->iNumProjOut;
    ps->bAudioenhEnabled = bAudioenhEnabled ? 1 : 0;
    ps->bSpeechenhEnabled = bSpeechenhEnabled ? 1 : 0;
    ps->bUwsigproEnabled = bUwsigproEnabled ? 1 : 0;
    // Must follow the table read, which may have stored another value from the list.
    ps->bActive = 1;

    if (ps->bSiggenEnabled)
    {
        // The generator reads its settings from the same list, so psLoaded has to live beyond this
        // call.
        ps->psSiggen = TovixAlgCoreCommonSiggenInit(ps->psMemManagement, ps->psProfiler, psList, "Siggen",
                                                    "Signalgenerator", iFrameshift, fSampleRate, ps->iNumSiggenIn);
        if (ps->psSiggen != nullptr)
            TovixAlgCoreMessage("Signalgenerator inititialization successful.", TOVIX_MESSAGE_DEBUG);
        else
        {
            TovixAlgCoreMessage("Signalgenerator inititialization failed!", TOVIX_MESSAGE_ERROR);
            // A failed generator does not fail the mixer. iNumSiggenIn keeps its value, so the
            // indices and routing stay as configured and processing feeds zeros into those rows.
            ps->bSiggenEnabled = 0;
        }
    }

    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreConfigFree(psLoaded);
        // Goes through the full free so that a generator created above is released along with the
        // module.
        TovixAlgCoreMixerFree(ps);
        return nullptr;
    }
    // The last reader of the list, which is why psLoaded is freed only after it.
    readRouting(ps, psList);
    TovixAlgCoreConfigFree(psLoaded);
    return ps;
}

}  // namespace

tTovixAlgCoreMixer* TovixAlgCoreMixerInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumAudioIn, T_INT iNumSpeechenhIn,
                                          T_INT iNumSonarLspIn, T_INT iNumSonarProjIn, T_INT iNumProjOut,
                                          T_INT iNumLspOut, T_INT iNumRefOut, T_BOOL bAudioenhEnabled,
                                          T_BOOL bSpeechenhEnabled, T_BOOL bUwsigproEnabled)
{
    return initMixer(psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumAudioIn, iNumSpeechenhIn,
                     iNumSonarLspIn, iNumSonarProjIn, iNumProjOut, iNumLspOut, iNumRefOut, bAudioenhEnabled,
                     bSpeechenhEnabled, bUwsigproEnabled, true, nullptr);
}

tTovixAlgCoreMixer* TovixAlgCoreMixerInitFrom(tTovixAlgCoreMemManagement* psMemParent,
                                              tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                              T_FLOAT fSampleRate, T_INT iNumAudioIn, T_INT iNumSpeechenhIn,
                                              T_INT iNumSonarLspIn, T_INT iNumSonarProjIn, T_INT iNumProjOut,
                                              T_INT iNumLspOut, T_INT iNumRefOut, T_BOOL bAudioenhEnabled,
                                              T_BOOL bSpeechenhEnabled, T_BOOL bUwsigproEnabled,
                                              const tTovixAlgCoreConfig* psList)
{
    // Nothing is loaded here, so a null psList means the defaults alone.
    return initMixer(psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumAudioIn, iNumSpeechenhIn,
                     iNumSonarLspIn, iNumSonarProjIn, iNumProjOut, iNumLspOut, iNumRefOut, bAudioenhEnabled,
                     bSpeechenhEnabled, bUwsigproEnabled, false, psList);
}

void TovixAlgCoreMixerProcess(tTovixAlgCoreMixer* ps, T_FLOAT** ppfAudioIn, T_FLOAT** ppfSpeechenhIn,
                              T_FLOAT** ppfSonarLspIn, T_FLOAT** ppfSonarProjIn, T_FLOAT** ppfLspOut,
                              T_FLOAT** ppfProjOut, T_FLOAT** ppfRefOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    // Indexed by output kind, which puts the references before the projectors; the parameters
    // arrive the other way round.
    T_FLOAT** const appfOut[TOVIX_MIXER_NUM_OUT_KINDS] = {ppfLspOut, ppfRefOut, ppfProjOut};
    // All outputs are cleared because the mixing below only adds. An output that is switched off
    // thus delivers silence rather than the previous frame. Input rows must not share memory with
    // output rows, or they would be wiped here before being read.
    for (int k = 0; k < TOVIX_MIXER_NUM_OUT_KINDS; ++k)
        for (int n = 0; n < TovixAlgCoreMixerKindSize(ps, k); ++n)
            TovixPalSet1DFloatToZero(appfOut[k][n], F);

    // Without a running generator its rows are zeroed, otherwise routed generator channels would
    // repeat the last frame that was produced.
    if (ps->bSiggenEnabled && ps->psSiggen != nullptr && TovixAlgCoreFieldLoad(&ps->psSiggen->bActive))
        TovixAlgCoreCommonSiggenProcess(ps->psSiggen, nullptr, ps->ppfSiggen);
    else
        for (int g = 0; g < ps->iNumSiggenIn; ++g)
            TovixPalSet1DFloatToZero(ps->ppfSiggen[g], F);

    // Kind by kind and group by group, so that no index has to be looked up.
    T_FLOAT** const appfIn[TOVIX_MIXER_NUM_IN_GROUPS] = {ppfAudioIn, ppfSpeechenhIn, ppfSonarLspIn, ppfSonarProjIn,
                                                          ps->ppfSiggen};
    for (int iKind = 0; iKind < TOVIX_MIXER_NUM_OUT_KINDS; ++iKind)
    {
        const int iOutStart = TovixAlgCoreMixerKindStart(ps, iKind);
        const int iOuts = TovixAlgCoreMixerKindSize(ps, iKind);
        for (int n = 0; n < iOuts; ++n)
        {
            const int i = iOutStart + n;
            // Loaded once per output, so a switch changed during the frame takes effect for a
            // whole output row.
            if (!TovixAlgCoreFieldLoad(&ps->pbOutActive[i]))
                continue;
            T_FLOAT* pfOut = appfOut[iKind][n];
            for (int g = 0; g < TOVIX_MIXER_NUM_IN_GROUPS; ++g)
            {
                const int iInStart = TovixAlgCoreMixerGroupStart(ps, g);
                const int iIns = TovixAlgCoreMixerGroupSize(ps, g);
                for (int k = 0; k < iIns; ++k)
                {
                    const int j = iInStart + k;
                    // Switch and gain are two separate loads: a frame can combine a new switch
                    // with an old gain, but one gain value covers the whole row. Samples of 0.5 at
                    // gain 2 and 0.1 at gain 1 give 1.1; the sum is not limited.
                    if (TovixAlgCoreFieldLoad(&ps->ppbInToOutActive[j][i]))
                        TovixPalMultAcc1DFloatWithScalar(appfIn[g][k], TovixAlgCoreFieldLoad(&ps->ppfInToOutGain[j][i]),
                                                         pfOut, F);
                }
            }
        }
    }
}

int TovixAlgCoreMixerReset(tTovixAlgCoreMixer* ps)
{
    // The generator itself, the switches and the gains keep their state.
    for (int g = 0; g < ps->iNumSiggenIn; ++g)
        TovixPalSet1DFloatToZero(ps->ppfSiggen[g], ps->iFrameshift);
    return 0;
}

int TovixAlgCoreMixerFree(tTovixAlgCoreMixer* ps)
{
    if (ps == nullptr)
        return 0;
    // The generator was created on the mixer's own memory management, so it has to go before the
    // module is destroyed. If freeing it fails, the mixer and the pointer stay intact and the
    // caller still owns them.
    if (ps->psSiggen != nullptr)
    {
        const int iResult = TovixAlgCoreCommonSiggenFree(ps->psSiggen);
        if (iResult != 0)
            return iResult;
        // Cleared so that another call, should the destruction below report an error, does not
        // free the generator twice.
        ps->psSiggen = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
