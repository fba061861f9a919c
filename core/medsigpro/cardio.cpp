/*
 * Prepares frames of microphone and medical signals for cardiology processing and routes the
 * resulting output rows to the caller's loudspeaker and medical outputs. Init builds each optional
 * stage (selections, rate converters, signal processor) from the ini settings; a stage that cannot
 * be built is reported and its switch cleared, so that the module still starts without it. Process
 * then runs the stages in a fixed order, each reading the module buffer before it, and copies rows
 * where a selection or converter is off. The rates and frameshifts settled in Init size these
 * buffers, so they are allocated only after all stages are decided. Free releases the stages
 * before the module itself.
 */
#include "core/medsigpro/cardio.h"

#include <cstring>

#include "core/medsigpro/cardio_ini.h"
#include "core/medsigpro/medsigpro_paths.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCardio tCardio;

// These counts also fix the row layout of the medical buffers: rows 0 to 11 are the first group
// and rows 12 to 23 the second, 24 in all.
const int kNumEcg = 12;
const int kNumMcg = 12;
const int kNumMic = 1;

// By default both down-conversions are off and all other switches on. The two up flags are missing
// here on purpose of design: they are not settings but follow from the down switches in
// checkFactor, which also checks the two factors against the frameshift.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCardio, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tCardio, bSignalselAuxMicToCardioEnabled, "bSignalselAuxMicToCardioEnabled").byDefault(1),
    TOVIX_PARAM(tCardio, bSignalselEnhMedToCardioEnabled, "bSignalselEnhMedToCardioEnabled").byDefault(1),
    TOVIX_PARAM(tCardio, bSamplerateconCardioAuxMicLSPEnabled, "bSamplerateconCardioAuxMicLSPEnabled").byDefault(0),
    TOVIX_PARAM(tCardio, bSamplerateconCardioMedInMedOutEnabled, "bSamplerateconCardioMedInMedOutEnabled")
        .byDefault(0),
    TOVIX_PARAM(tCardio, bCardSigProEnabled, "bCardSigProEnabled").byDefault(1),
    TOVIX_PARAM(tCardio, bSignalselCardioToAuxLspEnabled, "bSignalselCardioToAuxLspEnabled").byDefault(1),
    TOVIX_PARAM(tCardio, bSignalselCardioToMedOutEnabled, "bSignalselCardioToMedOutEnabled").byDefault(1),
    TOVIX_PARAM(tCardio, iDownSampleFactorMicLsp, "iDownSampleFactorMicLsp").byDefault(2).ownerChecks(),
    TOVIX_PARAM(tCardio, iDownSampleFactorMed, "iDownSampleFactorMed").byDefault(2).ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Cardiology settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Each entry gives rows and samples per row, taken from the fields of ps at allocation time; the
// counts and frameshifts must therefore be final before TovixAlgCoreModuleAllocArrays runs. The
// input sides of the converters use iFrameshift and the low-rate buffers iFrameshiftMic or
// iFrameshiftMed. Output counts may be 0, hence TovixAlgCoreAtLeastOne.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCardio, ppfMicSelectedToCardio, ps->iNumMicChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCardio, ppfCardioMicIn, ps->iNumMicChannels, ps->iFrameshiftMic),
    TOVIX_MODULE_ARRAY(tCardio, ppfSelectedToSRC, ps->iNumCardioMedChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCardio, ppfCardioMedIn, ps->iNumCardioMedChannels, ps->iFrameshiftMed),
    TOVIX_MODULE_ARRAY(tCardio, ppfLspOutputCardio, TovixAlgCoreAtLeastOne(ps->iNumCardioLspChannels),
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCardio, ppfMedOutputCardio, TovixAlgCoreAtLeastOne(ps->iNumCardioMedOutChannels),
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCardio, ppfLspOutputUpCardio, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCardio, ppfMedOutputUpCardio, TovixAlgCoreAtLeastOne(ps->iNumMedOut), ps->iFrameshift),
};
// Creation, array allocation and destruction all take this one description, so an array added to
// kArrays needs no further code in Init or Free.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCardio, "Card", "Cardiology", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Used for both directions: a path switched on with factor 1 reports it once in checkFactor and
// once more in the up-conversion check of Init.
const char kRatioOne[] = "SRC disabled because ratio is equal one.";
const char kFactorUnsupported[] = "Downsample factor not supported. SRC will be disabled.";

// The down-conversion check of one path: its rate and frameshift, and the
// up flag that follows the down switch.
void checkFactor(tCardio* ps, T_BOOL* pbDown, T_BOOL* pbUp, T_INT iFactor, T_FLOAT* pfRate, T_INT* piFrameshift)
{
    // With the down switch off the up flag is not touched, so the caller must have set it
    // beforehand.
    if (*pbDown)
    {
        *pbUp = 1;
        if (TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(iFactor, ps->iFrameshift))
        {
            // Example: 48000 Hz with a frameshift of 128 and a supported factor of 2 gives 24000
            // Hz and 64 samples. The frameshift is divided as an integer, so only a factor that
            // divides it keeps rate and frame length in step.
            if (iFactor != 1)
            {
                *pfRate = ps->fSampleRate / static_cast<T_FLOAT>(iFactor);
                *piFrameshift = ps->iFrameshift / iFactor;
            }
            else
            {
                TovixAlgCoreMessage(kRatioOne, TOVIX_MESSAGE_INFO);
                *pbDown = 0;  // the up flag stays until its own check
            }
        }
        else
        {
            *pbUp = 0;
            TovixAlgCoreMessage(kFactorUnsupported, TOVIX_MESSAGE_WARNING);
            *pbDown = 0;
        }
    }
    // Tested again instead of using an else, because the block above may just have cleared the
    // switch. Rate and frameshift are thus set on every way through, also for a path that was
    // never switched on.
    if (!*pbDown)
    {
        *pfRate = ps->fSampleRate;
        *piFrameshift = ps->iFrameshift;
    }
}

// Creates a converter between the module's own rate and the given low rate. On failure it only
// reports and returns null; clearing the switches is left to the caller, since a failed down
// converter affects more fields than a failed up converter.
tTovixAlgCoreCommonSampleratecon* makeConverter(tCardio* ps, T_INT iFrameshiftLow, T_FLOAT fRateLow, T_INT iChannels,
                                                const char* pcFailed)
{
    tTovixAlgCoreCommonSampleratecon* psSrc =
        TovixMedsigproMakeConverter(ps, iFrameshiftLow, fRateLow, iChannels, true, true);
    if (psSrc == nullptr)
        TovixAlgCoreMessage(pcFailed, TOVIX_MESSAGE_ERROR);
    return psSrc;
}

// Builds one selection from the settings under pcKey. piChannelsOut must hold iNumOut counts, one
// per output group. On failure the switch is cleared as well, so Process takes the plain copy for
// this path.
tTovixAlgCoreCommonSigsel* makeSelection(tCardio* ps, const tTovixAlgCoreConfig* psList, const char* pcKey,
                                         const char* pcCaller, T_INT iChannelsIn, T_INT iNumOut,
                                         const T_INT* piChannelsOut, T_BOOL* pbSwitch, const char* pcFailed)
{
    tTovixAlgCoreCommonSigsel* psSel =
        TovixMedsigproMakeSelection(ps, psList, pcKey, pcCaller, iChannelsIn, iNumOut, piChannelsOut);
    if (psSel == nullptr)
    {
        TovixAlgCoreMessage(pcFailed, TOVIX_MESSAGE_ERROR);
        *pbSwitch = 0;
    }
    return psSel;
}

// A path the tab switches on runs only where its part exists.
bool selectionOn(const T_BOOL* pbSwitch, const tTovixAlgCoreCommonSigsel* psSel)
{
    // Evaluated for every frame, so a changed switch takes effect at the next one. The null test
    // has to stand before the read of bActive, because a selection that was off or failed in Init
    // has no object.
    return TovixAlgCoreFieldLoad(pbSwitch) && psSel != nullptr && TovixAlgCoreFieldLoad(&psSel->bActive);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioGetType()
{
    return &kType;
}

tTovixAlgCoreCardio* TovixAlgCoreCardioInit(tTovixAlgCoreMemManagement* psMemParent,
                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                            T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumMedIn,
                                            T_INT iNumAuxLspOut, T_INT iNumMedOut)
{
    TovixAlgCoreMessage("Initialization of the medical signal processing module...", TOVIX_MESSAGE_DEBUG);
    // The rate test is written as a negation so that a NaN is refused too. Channel counts of 0 are
    // accepted. Nothing has been created yet, so there is nothing to release.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumAuxMicIn < 0 || iNumMedIn < 0 || iNumAuxLspOut < 0 ||
        iNumMedOut < 0)
        return nullptr;
    tCardio* ps = TovixAlgCoreModuleCreate<tCardio>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMedIn = iNumMedIn;
    ps->iNumAuxMicIn = iNumAuxMicIn;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    ps->iNumMedOut = iNumMedOut;
    ps->iNumEnhMedChannelsIn = iNumMedIn;
    // This count and the next must equal iNumAuxLspOut and iNumMedOut: the up buffers are
    // allocated with those numbers of rows, but the copies in Process fill them by these.
    ps->iNumCardioLspChannels = iNumAuxLspOut;
    ps->iNumCardioMedOutChannels = iNumMedOut;
    ps->iNumMicChannels = kNumMic;
    ps->iNumEcgInChannels = kNumEcg;
    ps->iNumMcgInChannels = kNumMcg;
    ps->iNumCardioMedChannels = kNumEcg + kNumMcg;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // checkFactor leaves an up flag alone while its down switch is off, so both must start at 0 or
    // an up converter would be built for a path without down-conversion.
    ps->bSamplerateconCardioLspUpEnabled = 0;
    ps->bSamplerateconCardioMedOutUpEnabled = 0;
    // The list stays loaded until the last selection is built, as makeSelection reads from it.
    // There is no return before it is freed; keep it so when adding an error path.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixCardioIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);

    if (ps->bSignalselAuxMicToCardioEnabled)
        ps->psSigselMicIn = makeSelection(ps, psList, "CardsigproSignalSelMicInput", "Cardio signal processing Mic input",
                                          iNumAuxMicIn, 1, &ps->iNumMicChannels, &ps->bSignalselAuxMicToCardioEnabled,
                                          "Cardio: Cardio Mic input signal selection init failed!");
    // Called whether or not the switch is set, because it also supplies the rate and frameshift
    // that the buffers and the copies of this path depend on.
    checkFactor(ps, &ps->bSamplerateconCardioAuxMicLSPEnabled, &ps->bSamplerateconCardioLspUpEnabled,
                ps->iDownSampleFactorMicLsp, &ps->fSampleRateMic, &ps->iFrameshiftMic);
    if (ps->bSamplerateconCardioAuxMicLSPEnabled)
    {
        ps->psSrcMicDown = makeConverter(ps, ps->iFrameshiftMic, ps->fSampleRateMic, ps->iNumMicChannels,
                                         "Cardio: the microphone down-conversion could not be created.");
        if (ps->psSrcMicDown == nullptr)
        {
            // Both directions are given up together. With the switch now 0, the second checkFactor
            // only restores the full rate and frameshift, for example 64 samples back to 128;
            // otherwise the copy that replaces the converter would move just part of each frame.
            ps->bSamplerateconCardioAuxMicLSPEnabled = 0;
            ps->bSamplerateconCardioLspUpEnabled = 0;
            checkFactor(ps, &ps->bSamplerateconCardioAuxMicLSPEnabled, &ps->bSamplerateconCardioLspUpEnabled,
                        ps->iDownSampleFactorMicLsp, &ps->fSampleRateMic, &ps->iFrameshiftMic);
        }
    }
    if (ps->bSignalselEnhMedToCardioEnabled)
    {
        // The order of the two groups must match apppfMedSelOut, which is filled at the end of
        // Init.
        const T_INT piOut[2] = {kNumEcg, kNumMcg};
        ps->psSigselEnhMedIn =
            makeSelection(ps, psList, "CardioSignalSelEnhMedInput", "Cardio Enh. medical signal processing input",
                          iNumMedIn, 2, piOut, &ps->bSignalselEnhMedToCardioEnabled,
                          "Cardio signal processing: EnhMed input signal selection init failed!");
    }
    checkFactor(ps, &ps->bSamplerateconCardioMedInMedOutEnabled, &ps->bSamplerateconCardioMedOutUpEnabled,
                ps->iDownSampleFactorMed, &ps->fSampleRateMed, &ps->iFrameshiftMed);
    if (ps->bSamplerateconCardioMedInMedOutEnabled)
    {
        ps->psSrcMedDown = makeConverter(ps, ps->iFrameshiftMed, ps->fSampleRateMed, ps->iNumCardioMedChannels,
                                         "Cardio: the medical down-conversion could not be created.");
        if (ps->psSrcMedDown == nullptr)
        {
            // Same fallback as for the microphone path: drop both directions, then let checkFactor
            // restore the full frame length before anything is sized by it.
            ps->bSamplerateconCardioMedInMedOutEnabled = 0;
            ps->bSamplerateconCardioMedOutUpEnabled = 0;
            checkFactor(ps, &ps->bSamplerateconCardioMedInMedOutEnabled, &ps->bSamplerateconCardioMedOutUpEnabled,
                        ps->iDownSampleFactorMed, &ps->fSampleRateMed, &ps->iFrameshiftMed);
        }
    }
    if (ps->bCardSigProEnabled)
    {
        // Created with the module's full rate and frameshift and the medical input count, which
        // fits the unconverted input rows that Process hands to it.
        ps->psSigpro = TovixAlgCoreCardioSigproInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                    iNumMedIn, iNumMedOut);
        if (ps->psSigpro == nullptr)
        {
            TovixAlgCoreMessage("Cardio signal processing initialization failed!", TOVIX_MESSAGE_ERROR);
            ps->bCardSigProEnabled = 0;
        }
        else
        {
            TovixAlgCoreMessage("Cardio signal processing initialization successful.", TOVIX_MESSAGE_DEBUG);
            // Process tests this flag besides bCardSigProEnabled, so the processor must be made
            // active here to run from the first frame.
            TovixAlgCoreFieldStore(&ps->psSigpro->bActive, static_cast<T_BOOL>(1));
        }
    }
    if (ps->bSignalselCardioToAuxLspEnabled)
        ps->psSigselLspOut = makeSelection(ps, psList, "CardioSignalSelLspOutput", "Cardio signal processing Lsp output",
                                           ps->iNumCardioLspChannels, 1, &ps->iNumAuxLspOut,
                                           &ps->bSignalselCardioToAuxLspEnabled,
                                           "Cardio: Cardio Lsp output signal selection init failed!");
    if (ps->bSignalselCardioToMedOutEnabled)
        ps->psSigselMedOut = makeSelection(ps, psList, "CardioSignalSelMedOutput", "Cardio signal processing Med output",
                                           ps->iNumCardioMedOutChannels, 1, &ps->iNumMedOut,
                                           &ps->bSignalselCardioToMedOutEnabled,
                                           "Cardio: Cardio Med output signal selection init failed!");
    // Up-conversion: a factor that passed the down check is supported; a
    // factor of 1 is named again for this direction.
    T_BOOL* const apbUp[2] = {&ps->bSamplerateconCardioLspUpEnabled, &ps->bSamplerateconCardioMedOutUpEnabled};
    const T_INT aiFactor[2] = {ps->iDownSampleFactorMicLsp, ps->iDownSampleFactorMed};
    // Must run before the up converters are created. With factor 1, checkFactor cleared the down
    // switch but left the up flag at 1, and it is cleared here; with factor 2 the flag stays 1;
    // with an unsupported factor it is already 0.
    for (int k = 0; k < 2; ++k)
    {
        if (*apbUp[k] && TovixAlgCoreCommonSamplerateconIsRateSupported(aiFactor[k]) && aiFactor[k] == 1)
        {
            TovixAlgCoreMessage(kRatioOne, TOVIX_MESSAGE_INFO);
            *apbUp[k] = 0;
        }
    }
    if (ps->bSamplerateconCardioLspUpEnabled)
    {
        // Uses the low rate and frameshift settled for the down direction, so both converters of
        // the path agree on the short frame.
        ps->psSrcLspUp = makeConverter(ps, ps->iFrameshiftMic, ps->fSampleRateMic, ps->iNumCardioLspChannels,
                                       "Cardio: the loudspeaker up-conversion could not be created.");
        if (ps->psSrcLspUp == nullptr)
            ps->bSamplerateconCardioLspUpEnabled = 0;
    }
    if (ps->bSamplerateconCardioMedOutUpEnabled)
    {
        ps->psSrcMedOutUp = makeConverter(ps, ps->iFrameshiftMed, ps->fSampleRateMed, ps->iNumCardioMedOutChannels,
                                          "Cardio: the medical output up-conversion could not be created.");
        if (ps->psSrcMedOutUp == nullptr)
            ps->bSamplerateconCardioMedOutUpEnabled = 0;
    }
    TovixAlgCoreConfigFree(psList);

    // Only now are all frameshifts final, after any fallback above. On failure
    // TovixAlgCoreCardioFree also releases the stages already built; those never created are still
    // null.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCardioFree(ps);
        return nullptr;
    }
    // These pointers own no memory. They are views into the 24-row buffers, the second group
    // starting at row 12, and are valid only after the allocation above. Through apppfMedSelOut
    // the input selection writes its two groups straight into the rows that the down converter
    // reads.
    ps->ppfEcgSelected = ps->ppfSelectedToSRC;
    ps->ppfMcgSelected = ps->ppfSelectedToSRC + kNumEcg;
    ps->ppfEcgCardioMedIn = ps->ppfCardioMedIn;
    ps->ppfMcgCardioMedIn = ps->ppfCardioMedIn + kNumEcg;
    ps->apppfMedSelOut[0] = ps->ppfEcgSelected;
    ps->apppfMedSelOut[1] = ps->ppfMcgSelected;
    return ps;
}

// The caller's arrays need iNumAuxMicIn, iNumMedIn, iNumAuxLspOut and iNumMedOut rows, each with
// iFrameshift samples. Stages must keep this order, as each reads what an earlier one left in the
// module's buffers.
void TovixAlgCoreCardioProcess(tTovixAlgCoreCardio* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn,
                               T_FLOAT** ppfLspOut, T_FLOAT** ppfMedOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    if (selectionOn(&ps->bSignalselEnhMedToCardioEnabled, ps->psSigselEnhMedIn))
    {
        T_FLOAT** apppfIn[1] = {ppfMedIn};
        TovixAlgCoreCommonSigselProcess(ps->psSigselEnhMedIn, apppfIn, ps->apppfMedSelOut);
    }
    else
    {
        // Without the selection, inputs map to rows one to one. With 16 medical inputs, rows 0 to
        // 15 are copied and rows 16 to 23 set to zero, so that no samples of an earlier frame
        // remain there; inputs beyond 24 are ignored.
        for (int c = 0; c < ps->iNumCardioMedChannels; ++c)
        {
            if (c < ps->iNumMedIn)
                std::memcpy(ps->ppfSelectedToSRC[c], ppfMedIn[c], sizeof(T_FLOAT) * static_cast<size_t>(F));
            else
                std::memset(ps->ppfSelectedToSRC[c], 0, sizeof(T_FLOAT) * static_cast<size_t>(F));
        }
    }
    if (selectionOn(&ps->bSignalselAuxMicToCardioEnabled, ps->psSigselMicIn))
    {
        // The selection takes an array of channel groups, so the single group is wrapped in an
        // array of one.
        T_FLOAT** apppfIn[1] = {ppfAuxMicIn};
        T_FLOAT** apppfOut[1] = {ps->ppfMicSelectedToCardio};
        TovixAlgCoreCommonSigselProcess(ps->psSigselMicIn, apppfIn, apppfOut);
    }
    else
        TovixMedsigproCopyRows(ppfAuxMicIn, ps->iNumAuxMicIn, ps->ppfMicSelectedToCardio, ps->iNumMicChannels, F);

    // The low-rate buffer is filled either way, so later code need not know whether a converter
    // ran. For a path set up without conversion iFrameshiftMic equals iFrameshift, and the copy
    // moves the whole frame.
    if (TovixMedsigproConverterOn(&ps->bSamplerateconCardioAuxMicLSPEnabled, ps->psSrcMicDown))
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcMicDown, ps->ppfMicSelectedToCardio, ps->ppfCardioMicIn);
    else
        TovixPalCopy2DFloat(ps->ppfMicSelectedToCardio, ps->ppfCardioMicIn, ps->iNumMicChannels, ps->iFrameshiftMic);
    if (TovixMedsigproConverterOn(&ps->bSamplerateconCardioMedInMedOutEnabled, ps->psSrcMedDown))
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcMedDown, ps->ppfSelectedToSRC, ps->ppfCardioMedIn);
    else
        TovixPalCopy2DFloat(ps->ppfSelectedToSRC, ps->ppfCardioMedIn, ps->iNumCardioMedChannels, ps->iFrameshiftMed);

    // The processor reads the caller's medical rows directly, at the full rate, and not the
    // selected or converted buffers. The pointer is tested before its bActive is read, as it is
    // null when creation failed or was switched off.
    if (TovixAlgCoreFieldLoad(&ps->bCardSigProEnabled) && ps->psSigpro != nullptr &&
        TovixAlgCoreFieldLoad(&ps->psSigpro->bActive))
        TovixAlgCoreCardioSigproProcess(ps->psSigpro, ppfMedIn);

    // The up buffers are filled by the converter or by the copy, so the output selections below
    // have one source in both cases.
    if (TovixMedsigproConverterOn(&ps->bSamplerateconCardioLspUpEnabled, ps->psSrcLspUp))
        TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcLspUp, ps->ppfLspOutputCardio, ps->ppfLspOutputUpCardio);
    else
        TovixPalCopy2DFloat(ps->ppfLspOutputCardio, ps->ppfLspOutputUpCardio, ps->iNumCardioLspChannels,
                            ps->iFrameshiftMic);
    if (TovixMedsigproConverterOn(&ps->bSamplerateconCardioMedOutUpEnabled, ps->psSrcMedOutUp))
        TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcMedOutUp, ps->ppfMedOutputCardio, ps->ppfMedOutputUpCardio);
    else
        TovixPalCopy2DFloat(ps->ppfMedOutputCardio, ps->ppfMedOutputUpCardio, ps->iNumCardioMedOutChannels,
                            ps->iFrameshiftMed);

    // Last stage: the caller's output rows are written here and nowhere earlier, by the selection
    // or by a row copy that is given the row counts of both sides.
    if (selectionOn(&ps->bSignalselCardioToAuxLspEnabled, ps->psSigselLspOut))
    {
        T_FLOAT** apppfIn[1] = {ps->ppfLspOutputUpCardio};
        T_FLOAT** apppfOut[1] = {ppfLspOut};
        TovixAlgCoreCommonSigselProcess(ps->psSigselLspOut, apppfIn, apppfOut);
    }
    else
        TovixMedsigproCopyRows(ps->ppfLspOutputUpCardio, ps->iNumCardioLspChannels, ppfLspOut, ps->iNumAuxLspOut, F);
    if (selectionOn(&ps->bSignalselCardioToMedOutEnabled, ps->psSigselMedOut))
    {
        T_FLOAT** apppfIn[1] = {ps->ppfMedOutputUpCardio};
        T_FLOAT** apppfOut[1] = {ppfMedOut};
        TovixAlgCoreCommonSigselProcess(ps->psSigselMedOut, apppfIn, apppfOut);
    }
    else
        TovixMedsigproCopyRows(ps->ppfMedOutputUpCardio, ps->iNumCardioMedOutChannels, ppfMedOut, ps->iNumMedOut, F);
}

// Passes on the result of the signal processor's reset. Returns 0 without doing anything when the
// processor is switched off or was not created.
int TovixAlgCoreCardioReset(tTovixAlgCoreCardio* ps)
{
    // The selections have nothing to reset.
    if (ps->bCardSigProEnabled && ps->psSigpro != nullptr)
        return TovixAlgCoreCardioSigproReset(ps->psSigpro);
    return 0;
}

// Accepts null and a module whose Init stopped halfway. The first error ends the release and is
// returned, with the module itself still in place, so ps must not be taken as freed unless the
// result is 0.
int TovixAlgCoreCardioFree(tTovixAlgCoreCardio* ps)
{
    if (ps == nullptr)
        return 0;
    tTovixAlgCoreCommonSigsel** const appsSel[4] = {&ps->psSigselEnhMedIn, &ps->psSigselMicIn, &ps->psSigselLspOut,
                                                    &ps->psSigselMedOut};
    for (tTovixAlgCoreCommonSigsel** ppsSel : appsSel)
    {
        // Also called with null for a selection that was never built, unlike the converters below.
        // The pointer is cleared before the result is tested, so calling again after an error does
        // not release the same part twice.
        const int iResult = TovixAlgCoreCommonSigselFree(*ppsSel);
        *ppsSel = nullptr;
        if (iResult != 0)
            return iResult;
    }
    tTovixAlgCoreCommonSampleratecon** const appsSrc[4] = {&ps->psSrcMedDown, &ps->psSrcMicDown, &ps->psSrcLspUp,
                                                           &ps->psSrcMedOutUp};
    for (tTovixAlgCoreCommonSampleratecon** ppsSrc : appsSrc)
    {
        if (*ppsSrc == nullptr)
            continue;
        const int iResult = TovixAlgCoreCommonSamplerateconFree(*ppsSrc);
        *ppsSrc = nullptr;
        if (iResult != 0)
            return iResult;
    }
    const int iResult = TovixAlgCoreCardioSigproFree(ps->psSigpro);
    ps->psSigpro = nullptr;
    if (iResult != 0)
        return iResult;
    // Has to be last: the signal processor was created in the module's own memory context, and the
    // pointers to all stages are stored in ps.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
