/*
 * Runs the medical signal processing of a frame by feeding the inputs to a set of optional
 * children and merging their results into medical and loudspeaker outputs. Init reads the switches
 * from the ini file, creates the children in a fixed order and keeps going with the earlier ones
 * if one fails. Process lets each child write its own intermediate array, then either a selection
 * child or a plain sum builds each output. The switches, the child pointers and the arrays in the
 * instance are the state these steps share, so Process, Reset and Free must agree on them.
 */
#include "core/medsigpro/medsigpro.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigpro tMs;

const char kFileName[] = "medsigpro.ini";

// Only the module itself is on by default. With all ten child switches at 0 no child is created,
// and Process fills both outputs with zeros.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMs, bActive, "MedicalSignalProcessingActive").byDefault(1),
    TOVIX_PARAM(tMs, bSigenhEnabled, "bSigenhEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bLogoEnabled, "bLogoEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bCardioEnabled, "bCardioEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bNeuroEnabled, "bNeuroEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bLocEnabled, "bLocEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bExcSigEqEnabled, "bExcSigEqEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bSiggenEnabled, "bSiggenEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bSigselExcOutEnabled, "bSigselExcOutEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bSigselMedOutEnabled, "bSigselMedOutEnabled").byDefault(0),
    TOVIX_PARAM(tMs, bSigselLspOutEnabled, "bSigselLspOutEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Medical signal processing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Every array has iFrameshift samples per row. The row counts pass through TovixAlgCoreAtLeastOne
// because Init allows channel counts of 0.
#define TOVIX_MS_ROWS(field, rows) \
    TOVIX_MODULE_ARRAY(tMs, field, TovixAlgCoreAtLeastOne(rows), ps->iFrameshift)
// Each child has its own output arrays, so the results stay apart until the end of Process, where
// they can be selected or summed. The macro reads the counts from the instance, which must
// therefore be set before allocation.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MS_ROWS(ppfMedInEnh, ps->iNumMedIn),        TOVIX_MS_ROWS(ppfSigenhOut, ps->iNumMedOut),
    TOVIX_MS_ROWS(ppfLogoMedOut, ps->iNumMedOut),     TOVIX_MS_ROWS(ppfLogoLspOut, ps->iNumAuxLspOut),
    TOVIX_MS_ROWS(ppfCardioMedOut, ps->iNumMedOut),   TOVIX_MS_ROWS(ppfCardioLspOut, ps->iNumAuxLspOut),
    TOVIX_MS_ROWS(ppfNeuroMedOut, ps->iNumMedOut),    TOVIX_MS_ROWS(ppfNeuroLspOut, ps->iNumAuxLspOut),
    TOVIX_MS_ROWS(ppfSiggenOut, ps->iNumMedOut),      TOVIX_MS_ROWS(ppfSigselExcOut, ps->iNumMedOut),
    TOVIX_MS_ROWS(ppfEqOut, ps->iNumMedOut),
};
#undef TOVIX_MS_ROWS
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMs, "Medsigpro", "Medical", TOVIX_MODULE_PROFILER_ALWAYS, kArrays, TOVIX_MODULE_COUNT(kArrays),
                      kTables, TOVIX_MODULE_COUNT(kTables));

// Keeps negative channel counts out of array sizes and loop bounds: -2 becomes 0, 4 stays 4.
int atLeastZero(int n)
{
    return n > 0 ? n : 0;
}

// Children in their order of creation: after a failure the child's switch
// and every later switch are cleared.
enum Child
{
    // The values index kSwitchOf and kFailure and are also the order of the creation loop, so
    // moving an entry changes which children survive a failure.
    kSigenh,
    kLogo,
    kCardio,
    kNeuro,
    kSiggen,
    kSigselExc,
    kLoc,
    kExcSigEq,
    kSigselMed,
    kSigselLsp,
    // Sizes both tables and ends the loops. A new child goes above it and needs an entry at the
    // same position in both tables, or the later children use the wrong switch and message.
    kNumChildren
};
// Pointers to members let a child's switch be read or cleared by its index. Entry 6, for instance,
// is bLocEnabled, matching kLoc.
T_BOOL tMs::*const kSwitchOf[kNumChildren] = {
    &tMs::bSigenhEnabled, &tMs::bLogoEnabled,        &tMs::bCardioEnabled,   &tMs::bNeuroEnabled,
    &tMs::bSiggenEnabled, &tMs::bSigselExcOutEnabled, &tMs::bLocEnabled,     &tMs::bExcSigEqEnabled,
    &tMs::bSigselMedOutEnabled, &tMs::bSigselLspOutEnabled,
};
// Same order as the enumeration, because createChild picks the text by the child's index.
const char* const kFailure[kNumChildren] = {
    "Signal enhancement inititialization failed!",
    "Logopedic signal processing inititialization failed!",
    "Cardio signal processing inititialization failed!",
    "Neuro signal processing inititialization failed!",
    "Medsigpro: Input signal generation init failed!",
    "Medsigpro: Input signal selection (exc) init failed!",
    "Localization inititialization failed!",
    "Medical signal processing: Excitation signal equalizer init failed.",
    "Medsigpro: Input signal selection (med) init failed!",
    "Medsigpro: Input signal selection (lsp) init failed!",
};

// If kLoc (6) fails, switches 6 to 9 are cleared: localisation, equaliser and the two output
// selections. Children 0 to 5 keep theirs and go on running.
void clearFrom(tMs* ps, int iChild)
{
    for (int c = iChild; c < kNumChildren; ++c)
        ps->*kSwitchOf[c] = 0;
}

// A created child is announced and runs whatever its own file said.
bool switchOn(T_BOOL* pbChildActive, const char* pcSuccess)
{
    TovixAlgCoreMessage(pcSuccess, TOVIX_MESSAGE_DEBUG);
    // Written through the shared-field helper, as Process reads such flags with
    // TovixAlgCoreFieldLoad.
    TovixAlgCoreFieldStore(pbChildActive, 1);
    // The constant result lets the call stand behind a null check with &&, so the flag is touched
    // only when the child exists.
    return true;
}

// Creates child c when its switch is set; false after a failure (switches
// cleared from c on).
bool createChild(tMs* ps, const tTovixAlgCoreConfig* psList, int c, tTovixAlgCoreAmbsim* psAmbsim)
{
    // A child that is switched off counts as success, so the loop in Init moves on to the next
    // one.
    if (!(ps->*kSwitchOf[c]))
        return true;
    const int F = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    bool bCreated = false;
    switch (c)
    {
    case kSigenh:
        ps->psSigenh = TovixAlgCoreMedsigproSigenhInit(ps->psMemManagement, ps->psProfiler, F, fs, ps->iNumMedIn,
                                                       ps->iNumMedOut);
        // The order of the && matters: switchOn takes an address inside the child and must not be
        // reached when creation returned null.
        bCreated = ps->psSigenh != nullptr &&
                   switchOn(&ps->psSigenh->bActive, "Signal enhancement inititialization successful.");
        break;
    case kLogo:
    {
        tTovixAlgCoreLogo* psLogo = TovixAlgCoreLogoInit(ps->psMemManagement, ps->psProfiler, F, fs, ps->iNumAuxMicIn,
                                                         ps->iNumMedIn, ps->iNumAuxLspOut, ps->iNumMedOut, psAmbsim);
        // Kept as an untyped pointer; Process, Reset and Free cast it back to tTovixAlgCoreLogo,
        // so no other type may be stored here. pvNeuro follows the same rule.
        ps->pvLogo = psLogo;
        // The module's own "LogopedicSigProActive" decides whether it runs.
        bCreated = psLogo != nullptr;
        if (bCreated)
            TovixAlgCoreMessage("Logopedic signal processing inititialization successful.", TOVIX_MESSAGE_DEBUG);
        break;
    }
    case kCardio:
        ps->psCardio = TovixAlgCoreCardioInit(ps->psMemManagement, ps->psProfiler, F, fs, ps->iNumAuxMicIn,
                                              ps->iNumMedIn, ps->iNumAuxLspOut, ps->iNumMedOut);
        bCreated = ps->psCardio != nullptr &&
                   switchOn(&ps->psCardio->bActive, "Cardio signal processing inititialization successful.");
        break;
    case kSiggen:
        // Takes its keys from medsigpro.ini through psList. Its active flag is not forced on,
        // unlike that of the enhancement, the cardio, the neuro and the localisation child.
        ps->psSiggen = TovixAlgCoreCommonSiggenInit(ps->psMemManagement, ps->psProfiler, psList, "Siggen",
                                                    "Signal generation", F, fs, ps->iNumMedOut);
        bCreated = ps->psSiggen != nullptr;
        break;
    case kSigselExc:
    {
        // One input group and one output group, both as wide as the medical output, since this
        // selection sits between the generator and the equaliser.
        const T_INT piIn[1] = {ps->iNumMedOut};
        const T_INT piOut[1] = {ps->iNumMedOut};
        ps->psSigselExcOut = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList,
                                                          "Inputsignalsel(e)", "Input signal selection (exc)", F, fs,
                                                          F, 1, piIn, 1, piOut);
        bCreated = ps->psSigselExcOut != nullptr;
        break;
    }
    case kLoc:
        // The excitation signals are the medical outputs' channels.
        ps->psLoc = TovixAlgCoreMedsigproLocInit(ps->psMemManagement, ps->psProfiler, F, fs, ps->iNumMedIn,
                                                 ps->iNumMedOut);
        bCreated =
            ps->psLoc != nullptr && switchOn(&ps->psLoc->bLocActive, "Localization inititialization successful.");
        break;
    case kExcSigEq:
        // Sized by the medical output count, because it filters the excitation that is later sent
        // there.
        ps->psExcSigEq = TovixAlgCoreCommonEqualizerFirInit(ps->psMemManagement, ps->psProfiler, psList,
                                                            "ExcSigEqualizer", "Excitation Signal Equalizer",
                                                            "ExcSigEqualizer", F, fs, ps->iNumMedOut);
        bCreated = ps->psExcSigEq != nullptr;
        break;
    case kSigselMed:
    {
        // Having no medical outputs is not treated as a failure. Only this switch is cleared and
        // true is returned, so the loudspeaker selection after it can still be created.
        if (ps->iNumMedOut <= 0)
        {
            TovixAlgCoreMessage("Medsigpro: Number of medical output signals equals zero. Med. signal selection "
                                "disabled!",
                                TOVIX_MESSAGE_WARNING);
            ps->bSigselMedOutEnabled = 0;
            return true;
        }
        // Five groups of equal width, one for each entry of apppfMedIn that Init fills. The number
        // and order here and there must change together.
        const T_INT piIn[5] = {ps->iNumMedOut, ps->iNumMedOut, ps->iNumMedOut, ps->iNumMedOut, ps->iNumMedOut};
        const T_INT piOut[1] = {ps->iNumMedOut};
        ps->psSigselMedOut = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList,
                                                          "Inputsignalsel(m)", "Input signal selection (med)", F, fs,
                                                          F, 5, piIn, 1, piOut);
        bCreated = ps->psSigselMedOut != nullptr;
        break;
    }
    case kSigselLsp:
    {
        if (ps->iNumAuxLspOut <= 0)
        {
            TovixAlgCoreMessage("Medsigpro: Number of loudspeaker output signals equals zero. Lsp. signal selection "
                                "disabled!",
                                TOVIX_MESSAGE_WARNING);
            ps->bSigselLspOutEnabled = 0;
            return true;
        }
        // Three groups, for the logo, cardio and neuro loudspeaker signals in apppfLspIn. The
        // enhancement, the generator and the equaliser have no loudspeaker output.
        const T_INT piIn[3] = {ps->iNumAuxLspOut, ps->iNumAuxLspOut, ps->iNumAuxLspOut};
        const T_INT piOut[1] = {ps->iNumAuxLspOut};
        ps->psSigselLspOut = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList,
                                                          "Inputsignalsel(l)", "Input signal selection (lsp)", F, fs,
                                                          F, 3, piIn, 1, piOut);
        bCreated = ps->psSigselLspOut != nullptr;
        break;
    }
    case kNeuro:
    {
        tTovixAlgCoreNeuro* psNeuro = TovixAlgCoreNeuroInit(ps->psMemManagement, ps->psProfiler, F, fs,
                                                            ps->iNumAuxMicIn, ps->iNumMedIn, ps->iNumAuxLspOut,
                                                            ps->iNumMedOut);
        ps->pvNeuro = psNeuro;
        bCreated = psNeuro != nullptr &&
                   switchOn(&psNeuro->bActive, "Neuro signal processing inititialization successful.");
        break;
    }
    default:
        bCreated = false;
        break;
    }
    if (bCreated)
        return true;
    // The failed child is reported by its index, then its switch and all later ones go off.
    // Process and Reset test these switches, so they pass over children that were never made.
    TovixAlgCoreMessage(kFailure[c], TOVIX_MESSAGE_ERROR);
    clearFrom(ps, c);
    return false;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproGetType()
{
    return &kType;
}

// A failing child does not make this return null: the module comes back with that child and the
// later ones switched off. Null means a frameshift below 1, no instance, or no memory for the
// arrays. A caller who needs a certain child must check its switch afterwards.
tTovixAlgCoreMedsigpro* TovixAlgCoreMedsigproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumMedIn,
                                                  T_INT iNumAuxLspOut, T_INT iNumMedOut,
                                                  struct tTovixAlgCoreAmbsim* psAmbsim)
{
    TovixAlgCoreMessage("Initialization of the medical signal processing module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1)
        return nullptr;
    tMs* ps = TovixAlgCoreModuleCreate<tMs>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The clamped counts must be in place before the children and arrays are made, as both are
    // sized from them.
    ps->iNumAuxMicIn = atLeastZero(iNumAuxMicIn);
    ps->iNumMedIn = atLeastZero(iNumMedIn);
    ps->iNumAuxLspOut = atLeastZero(iNumAuxLspOut);
    ps->iNumMedOut = atLeastZero(iNumMedOut);

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    // Defaults first, then the file, so that values from the file are the ones that remain.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);

    // Stops at the first failure. createChild has by then cleared the remaining switches, so the
    // state matches what was built.
    for (int c = 0; c < kNumChildren; ++c)
        if (!createChild(ps, psList, c, psAmbsim))
            break;
    // Several children are given psList while they are created, so it may be released only after
    // the loop.
    TovixAlgCoreConfigFree(psList);

    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // The children already exist at this point, so the full Free is needed and not just the
        // release of the instance.
        TovixAlgCoreMedsigproFree(ps);
        return nullptr;
    }
    // These tables hold the addresses of the arrays allocated just above, so they can be filled
    // only now and must be filled again if an array is ever reallocated.
    ps->apppfExcIn[0] = ps->ppfSiggenOut;
    ps->apppfExcOut[0] = ps->ppfSigselExcOut;
    // The index is the input group number that the medical selection sees: 0 excitation, 1
    // enhancement, 2 cardio, 3 neuro, 4 logo. Reordering would change the meaning of existing
    // selection settings.
    ps->apppfMedIn[0] = ps->ppfEqOut;
    ps->apppfMedIn[1] = ps->ppfSigenhOut;
    ps->apppfMedIn[2] = ps->ppfCardioMedOut;
    ps->apppfMedIn[3] = ps->ppfNeuroMedOut;
    ps->apppfMedIn[4] = ps->ppfLogoMedOut;
    // The loudspeaker groups are numbered differently: logo is 0 here but 4 among the medical
    // groups.
    ps->apppfLspIn[0] = ps->ppfLogoLspOut;
    ps->apppfLspIn[1] = ps->ppfCardioLspOut;
    ps->apppfLspIn[2] = ps->ppfNeuroLspOut;
    return ps;
}

// The order of the steps follows the data: enhancement before cardio, neuro and localisation,
// which read its result, then the excitation chain, and the two outputs last, when every
// contribution for the frame is ready.
void TovixAlgCoreMedsigproProcess(tTovixAlgCoreMedsigpro* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn,
                                  T_FLOAT** ppfAmbsimOut, struct tTovixAlgCoreSpeechRecognitionResult* psRecognition,
                                  T_FLOAT** ppfOut, T_FLOAT** ppfMedOut)
{
    (void)psRecognition;
    // Lives until the function returns, so the whole frame falls inside its scope.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int iMedOut = ps->iNumMedOut;
    const int iLsp = ps->iNumAuxLspOut;

    // ppfMedInEnh is filled on either path. Without the enhancement it is a plain copy, so the
    // later children can read it without knowing which case applies.
    if (TovixMedsigproChildRuns(&ps->bSigenhEnabled, ps->psSigenh))
        TovixAlgCoreMedsigproSigenhProcess(ps->psSigenh, ppfMedIn, ps->ppfMedInEnh, ps->ppfSigenhOut);
    else
        TovixPalCopy2DFloat(ppfMedIn, ps->ppfMedInEnh, ps->iNumMedIn, F);

    tTovixAlgCoreLogo* psLogo = static_cast<tTovixAlgCoreLogo*>(ps->pvLogo);
    // The logo child receives the raw medical input, not the enhanced one, and it alone gets the
    // ambsim signal.
    if (TovixMedsigproChildRuns(&ps->bLogoEnabled, psLogo))
        TovixAlgCoreLogoProcess(psLogo, ppfAuxMicIn, ppfMedIn, ppfAmbsimOut, ps->ppfLogoLspOut, ps->ppfLogoMedOut);

    // Works on the enhanced input, or on its copy when the enhancement does not run.
    if (TovixMedsigproChildRuns(&ps->bCardioEnabled, ps->psCardio))
        TovixAlgCoreCardioProcess(ps->psCardio, ppfAuxMicIn, ps->ppfMedInEnh, ps->ppfCardioLspOut,
                                  ps->ppfCardioMedOut);

    tTovixAlgCoreNeuro* psNeuro = static_cast<tTovixAlgCoreNeuro*>(ps->pvNeuro);
    if (TovixMedsigproChildRuns(&ps->bNeuroEnabled, psNeuro))
        TovixAlgCoreNeuroProcess(psNeuro, ppfAuxMicIn, ps->ppfMedInEnh, ps->ppfNeuroLspOut, ps->ppfNeuroMedOut);
    else if (psNeuro != nullptr)
    {
        // Bypassed: its outputs fall silent rather than repeat the last frame.
        TovixPalSet2DFloatToZero(ps->ppfNeuroMedOut, iMedOut, F);
        TovixPalSet2DFloatToZero(ps->ppfNeuroLspOut, iLsp, F);
    }

    // The null argument is the place of an external control: this generator runs without one,
    // while the speech therapy hands its own control in.
    if (TovixMedsigproChildRuns(&ps->bSiggenEnabled, ps->psSiggen))
        TovixAlgCoreCommonSiggenProcess(ps->psSiggen, nullptr, ps->ppfSiggenOut);
    else
        TovixPalSet2DFloatToZero(ps->ppfSiggenOut, iMedOut, F);

    // Start of a chain in which each bypassed stage copies its input on. With only the equaliser
    // running it filters the generator array directly, and with no stage running ppfEqOut is all
    // zeros.
    if (TovixMedsigproChildRuns(&ps->bSigselExcOutEnabled, ps->psSigselExcOut))
        TovixAlgCoreCommonSigselProcess(ps->psSigselExcOut, ps->apppfExcIn, ps->apppfExcOut);
    else
        TovixPalCopy2DFloat(ps->ppfSiggenOut, ps->ppfSigselExcOut, iMedOut, F);

    // Either path writes ppfEqOut, which the medical selection and the sum below read as the
    // excitation.
    if (TovixMedsigproChildRuns(&ps->bExcSigEqEnabled, ps->psExcSigEq))
        TovixAlgCoreCommonEqualizerFirProcess(ps->psExcSigEq, ps->ppfSigselExcOut, ps->ppfEqOut);
    else
        TovixPalCopy2DFloat(ps->ppfSigselExcOut, ps->ppfEqOut, iMedOut, F);

    // The localisation sees the excitation before equalisation.
    if (ps->psLoc != nullptr && TovixAlgCoreFieldLoad(&ps->bLocEnabled) &&
        TovixAlgCoreFieldLoad(&ps->psLoc->bLocActive))
        TovixAlgCoreMedsigproLocProcess(ps->psLoc, ps->ppfMedInEnh, ps->ppfSigselExcOut);

    if (ps->psSigselMedOut != nullptr && ps->bSigselMedOutEnabled)
    {
        // The output buffer belongs to the caller and may differ from call to call, so this entry
        // is set every frame, while the input tables stay as Init left them.
        ps->apppfMedOut[0] = ppfMedOut;
        TovixAlgCoreCommonSigselProcess(ps->psSigselMedOut, ps->apppfMedIn, ps->apppfMedOut);
    }
    else
    {
        // The additions below accumulate, so the buffer has to start from zero or the caller's old
        // samples would remain in it. Samples of 0.2 from cardio and 0.3 from neuro give 0.5; the
        // sum is not scaled.
        TovixPalSet2DFloatToZero(ppfMedOut, iMedOut, F);
        // Either switch is enough, because the selection also passes its result through ppfEqOut.
        // With both off, the chain is fed only zeros and is left out.
        if (ps->bSiggenEnabled || ps->bSigselExcOutEnabled)
            TovixPalAdd2DFloatTo2DFloat(ps->ppfEqOut, ppfMedOut, iMedOut, F);
        if (ps->bSigenhEnabled)
            TovixPalAdd2DFloatTo2DFloat(ps->ppfSigenhOut, ppfMedOut, iMedOut, F);
        if (ps->bCardioEnabled)
            TovixPalAdd2DFloatTo2DFloat(ps->ppfCardioMedOut, ppfMedOut, iMedOut, F);
        if (ps->bNeuroEnabled)
            TovixPalAdd2DFloatTo2DFloat(ps->ppfNeuroMedOut, ppfMedOut, iMedOut, F);
        if (ps->bLogoEnabled)
            TovixPalAdd2DFloatTo2DFloat(ps->ppfLogoMedOut, ppfMedOut, iMedOut, F);
    }

    // Same scheme as for the medical output: the selection replaces the sum, so only one of the
    // two ever writes ppfOut in a frame.
    if (ps->psSigselLspOut != nullptr && ps->bSigselLspOutEnabled)
    {
        ps->apppfLspOut[0] = ppfOut;
        TovixAlgCoreCommonSigselProcess(ps->psSigselLspOut, ps->apppfLspIn, ps->apppfLspOut);
    }
    else
    {
        // Clears iNumAuxLspOut rows. When no child contributes, the loudspeakers get silence
        // instead of whatever the buffer held before.
        TovixPalSet2DFloatToZero(ppfOut, iLsp, F);
        if (ps->bLogoEnabled)
            TovixPalAdd2DFloatTo2DFloat(ps->ppfLogoLspOut, ppfOut, iLsp, F);
        if (ps->bCardioEnabled)
            TovixPalAdd2DFloatTo2DFloat(ps->ppfCardioLspOut, ppfOut, iLsp, F);
        if (ps->bNeuroEnabled)
            TovixPalAdd2DFloatTo2DFloat(ps->ppfNeuroLspOut, ppfOut, iLsp, F);
    }
}

// Resets only children that exist and are switched on, and returns the first nonzero result at
// once, so the children after it keep their old state. The three selections are not part of it.
int TovixAlgCoreMedsigproReset(tTovixAlgCoreMedsigpro* ps)
{
    if (ps->psSigenh != nullptr && ps->bSigenhEnabled)
    {
        const int iResult = TovixAlgCoreMedsigproSigenhReset(ps->psSigenh);
        if (iResult != 0)
            return iResult;
    }
    if (ps->pvLogo != nullptr && ps->bLogoEnabled)
    {
        const int iResult = TovixAlgCoreLogoReset(static_cast<tTovixAlgCoreLogo*>(ps->pvLogo));
        if (iResult != 0)
            return iResult;
    }
    if (ps->psCardio != nullptr && ps->bCardioEnabled)
    {
        const int iResult = TovixAlgCoreCardioReset(ps->psCardio);
        if (iResult != 0)
            return iResult;
    }
    if (ps->pvNeuro != nullptr && ps->bNeuroEnabled)
    {
        const int iResult = TovixAlgCoreNeuroReset(static_cast<tTovixAlgCoreNeuro*>(ps->pvNeuro));
        if (iResult != 0)
            return iResult;
    }
    if (ps->psSiggen != nullptr && ps->bSiggenEnabled)
    {
        const int iResult = TovixAlgCoreCommonSiggenReset(ps->psSiggen);
        if (iResult != 0)
            return iResult;
    }
    if (ps->psLoc != nullptr && ps->bLocEnabled)
    {
        const int iResult = TovixAlgCoreMedsigproLocReset(ps->psLoc);
        if (iResult != 0)
            return iResult;
    }
    // Last in the sequence, so its result can be returned directly.
    if (ps->psExcSigEq != nullptr && ps->bExcSigEqEnabled)
        return TovixAlgCoreCommonEqualizerFirReset(ps->psExcSigEq);
    return 0;
}

// Accepts null and returns 0 for it. One result runs through all the steps, and Init relies on
// this function when its arrays cannot be allocated.
int TovixAlgCoreMedsigproFree(tTovixAlgCoreMedsigpro* ps)
{
    if (ps == nullptr)
        return 0;
    // From here on the pointer tables filled by Init refer to released arrays, so no Process call
    // may follow or overlap.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psSigenh, TovixAlgCoreMedsigproSigenhFree);
    // Freed by hand because the pointer is untyped and needs a cast. It is cleared only on
    // success, so after a failure the instance still shows which child is left.
    if (iResult == 0 && ps->pvLogo != nullptr)
    {
        iResult = TovixAlgCoreLogoFree(static_cast<tTovixAlgCoreLogo*>(ps->pvLogo));
        if (iResult == 0)
            ps->pvLogo = nullptr;
    }
    TovixMedsigproFreeChild(&iResult, &ps->psCardio, TovixAlgCoreCardioFree);
    // Skipped once an earlier child has failed, so the first failing code is the one that is kept.
    if (iResult == 0 && ps->pvNeuro != nullptr)
    {
        iResult = TovixAlgCoreNeuroFree(static_cast<tTovixAlgCoreNeuro*>(ps->pvNeuro));
        if (iResult == 0)
            ps->pvNeuro = nullptr;
    }
    TovixMedsigproFreeChild(&iResult, &ps->psSiggen, TovixAlgCoreCommonSiggenFree);
    // The three selections share one type and one free function, so a loop over the addresses of
    // their pointers is enough.
    for (tTovixAlgCoreCommonSigsel** pps : {&ps->psSigselExcOut, &ps->psSigselMedOut, &ps->psSigselLspOut})
        TovixMedsigproFreeChild(&iResult, pps, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psLoc, TovixAlgCoreMedsigproLocFree);
    TovixMedsigproFreeChild(&iResult, &ps->psExcSigEq, TovixAlgCoreCommonEqualizerFirFree);
    // The collected result goes along with the instance, so the final step knows whether every
    // child was released.
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}

// Hands the handle down through the enhancement to its innermost control object. Returns false as
// soon as a link is null, for instance when bSigenhEnabled was left at its default 0. Call it
// after Init, since the chain does not exist before.
bool TovixAlgCoreMedsigproSetIoManagerHandle(tTovixAlgCoreMedsigpro* ps, void* pvIoManager)
{
    if (ps == nullptr || ps->psSigenh == nullptr || ps->psSigenh->psMesigpro == nullptr)
        return false;
    tTovixAlgCoreMedsigproMesigproControl* psControl = ps->psSigenh->psMesigpro->psControl;
    if (psControl == nullptr || psControl->psCarcan == nullptr)
        return false;
    // The return value of true says only that the handle was passed on; this call reports no
    // result of its own.
    TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(psControl->psCarcan, pvIoManager);
    return true;
}
