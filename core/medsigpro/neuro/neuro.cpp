/*
 * Carries microphone and medical rows to the nerve and tremor analyses and brings results back to
 * the Lsp and medical outputs. On the way in, rows pass a selection or a fixed routing and then an
 * optional down-converter; on the way out they pass an up-converter and a selection. Init settles
 * channel counts, then switches, rates and frameshifts, because converters, analyses and arrays
 * are sized from them. Process uses the same fields, so a path's switch, rate and frameshift have
 * to agree. At the end the first medical output row is turned into two-level pulses.
 */
#include "core/medsigpro/neuro/neuro.h"

#include "core/medsigpro/medsigpro_child.h"
#include "core/medsigpro/medsigpro_paths.h"
#include "core/medsigpro/medsigpro_top.h"
#include "core/medsigpro/neuro/neuro_ini.h"
#include "core/medsigpro/neuro/tremor_analysis_child.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreNeuro tNeuro;

// Bounds each of the four row counts taken from the settings file and is also handed to the struct
// creation together with the outer channel counts.
const int kMaxRows = kTovixTremorMaxChannels;

// The three factors carry no range here because whether a factor fits depends on the frameshift;
// checkDown and checkUp decide that. iNumENGIn has no fixed default either, since Init derives it
// from the number of medical inputs.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNeuro, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tNeuro, bSignalselAuxMicToNerveAnalysisEnabled, "bSignalselAuxMicToNerveAnalysisEnabled").byDefault(0),
    TOVIX_PARAM(tNeuro, bSignalselEnhMedToNerveAnalysisEnabled, "bSignalselEnhMedToNerveAnalysisEnabled").byDefault(0),
    TOVIX_PARAM(tNeuro, bSignalselNerveAnalysisToAuxLspEnabled, "bSignalselNerveAnalysisToAuxLspEnabled").byDefault(0),
    TOVIX_PARAM(tNeuro, bSignalselNerveAnalysisToMedOutEnabled, "bSignalselNerveAnalysisToMedOutEnabled").byDefault(0),
    TOVIX_PARAM(tNeuro, bSamplerateconMedToTremorAnalysisEnabled, "bSamplerateconMedToTremorAnalysisEnabled")
        .byDefault(0),
    TOVIX_PARAM(tNeuro, bSamplerateconMedToNerveAnalysisEnabled, "bSamplerateconMedToNerveAnalysisEnabled").byDefault(0),
    TOVIX_PARAM(tNeuro, bSamplerateconAuxMicToNerveAnalysisEnabled, "bSamplerateconAuxMicToNerveAnalysisEnabled")
        .byDefault(0),
    TOVIX_PARAM(tNeuro, bSamplerateconNeuroMedOutEnabled, "bSamplerateconNeuroMedOutEnabled").byDefault(0),
    TOVIX_PARAM(tNeuro, bSamplerateconNeuroAuxLspEnabled, "bSamplerateconNeuroAuxLspEnabled").byDefault(0),
    TOVIX_PARAM(tNeuro, bNeuroNerveAnalysis, "bNeuroNerveAnalysis").byDefault(0),
    TOVIX_PARAM(tNeuro, bNeuroTremorAnalysisEnabled, "bNeuroTremorAnalysisEnabled").byDefault(0),
    TOVIX_PARAM(tNeuro, iNumENGIn, "iNumENGIn").range(0, kMaxRows).flags(TOVIX_PARAM_SHAPE),
    TOVIX_PARAM(tNeuro, iNumMNGIn, "iNumMNGIn").byDefault(0).range(0, kMaxRows).flags(TOVIX_PARAM_SHAPE),
    TOVIX_PARAM(tNeuro, iNumAccIn, "iNumAccIn").byDefault(0).range(0, kMaxRows).flags(TOVIX_PARAM_SHAPE),
    TOVIX_PARAM(tNeuro, iNumEMGIn, "iNumEMGIn").byDefault(0).range(0, kMaxRows).flags(TOVIX_PARAM_SHAPE),
    TOVIX_PARAM(tNeuro, iDownSampleFactorMicLsp, "iDownSampleFactorMicLsp").byDefault(2).ownerChecks(),
    TOVIX_PARAM(tNeuro, iDownSampleFactorMed, "iDownSampleFactorMed").byDefault(2).ownerChecks(),
    TOVIX_PARAM(tNeuro, iDownSampleFactorMedTremor, "iDownSampleFactorMedTremor").byDefault(2).ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Neurology settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// A count of zero still gives one row, so row 0 of each array can be addressed; Process depends on
// this when it reads ppfNeuroMedOut[0][0] with no medical outputs.
#define NEURO_ROWS(n) TovixAlgCoreAtLeastOne(ps->n)
// Arrays on the outer side of a converter hold iFrameshift samples per row, those on the analysis
// side the frameshift of their path. The path values are settled by initConverters, so allocating
// earlier would use wrong lengths.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNeuro, ppfMicSelectedToSRC, NEURO_ROWS(iNumMicChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNeuro, ppfNeuroMicIn, NEURO_ROWS(iNumMicChannels), ps->iFrameshiftMic),
    TOVIX_MODULE_ARRAY(tNeuro, ppfSelectedToSRC, NEURO_ROWS(iNumNerveChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNeuro, ppfSelectedToSRCTremorMedIn, NEURO_ROWS(iNumTremorChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNeuro, ppfEmgSelectedToSRC, NEURO_ROWS(iNumEMGIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNeuro, ppfAccSelectedToSRC, NEURO_ROWS(iNumAccIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNeuro, ppfNeuroMedIn, NEURO_ROWS(iNumNerveChannels), ps->iFrameshiftNerve),
    TOVIX_MODULE_ARRAY(tNeuro, ppfTremorMedIn, NEURO_ROWS(iNumTremorChannels), ps->iFrameshiftTremor),
    TOVIX_MODULE_ARRAY(tNeuro, ppfEmgTremorMedIn, NEURO_ROWS(iNumEMGIn), ps->iFrameshiftTremor),
    TOVIX_MODULE_ARRAY(tNeuro, ppfAccTremorMedIn, NEURO_ROWS(iNumAccIn), ps->iFrameshiftTremor),
    TOVIX_MODULE_ARRAY(tNeuro, ppfNeuroLspOut, NEURO_ROWS(iNumLspChannels), ps->iFrameshiftMic),
    TOVIX_MODULE_ARRAY(tNeuro, ppfNeuroMedOut, NEURO_ROWS(iNumMedOutChannels), ps->iFrameshiftNerve),
    TOVIX_MODULE_ARRAY(tNeuro, ppfMicSRCToSelected, NEURO_ROWS(iNumAuxLspOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNeuro, ppfMedOutputUpNeuro, NEURO_ROWS(iNumMedOut), ps->iFrameshift),
};
#undef NEURO_ROWS
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tNeuro, "Neuro", "Neurology", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

const char kRatioOne[] = "SRC disabled because ratio is equal one.";

// One converter path: the switch, its factor, the channels it converts and
// where its low rate and frameshift go.
struct tPath
{
    // Switch, rate and frameshift are pointers into the module struct, so the checks write their
    // decisions straight back and later steps see them.
    T_BOOL* pbSwitch;
    T_INT iFactor;
    T_INT iChannels;
    T_FLOAT* pfRate;
    T_INT* piFrameshift;
};

// The down-conversion check of one path (no converter is made here).
void checkDown(tNeuro* ps, const tPath& p, const char* pcNoChannels)
{
    *p.pfRate = ps->fSampleRate;
    *p.piFrameshift = ps->iFrameshift;
    // Rate and frameshift were just set to the full values, so each early exit and each refusal
    // below leaves the path consistent without a converter.
    if (!*p.pbSwitch)
        return;
    // The tests run from the most basic obstacle to the least, and the factor has to pass the
    // support test before anything is divided by it. With 64 samples at 8000 Hz and factor 2 the
    // path ends up with 32 samples at 4000 Hz.
    if (p.iChannels < 1)
    {
        TovixAlgCoreMessage(pcNoChannels, TOVIX_MESSAGE_WARNING);
        *p.pbSwitch = 0;
    }
    else if (!TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(p.iFactor, ps->iFrameshift))
    {
        TovixAlgCoreMessage("Downsample factor not supported. SRC will be disabled.", TOVIX_MESSAGE_WARNING);
        *p.pbSwitch = 0;
    }
    else if (p.iFactor == 1)
    {
        // Factor 1 is a valid setting that needs no converter, hence an info message and not a
        // warning; the path simply stays at the full rate.
        TovixAlgCoreMessage(kRatioOne, TOVIX_MESSAGE_INFO);
        *p.pbSwitch = 0;
    }
    else
    {
        *p.pfRate = ps->fSampleRate / static_cast<T_FLOAT>(p.iFactor);
        *p.piFrameshift = ps->iFrameshift / p.iFactor;
    }
}

// The up-conversion check against its input path's switch.
void checkUp(T_BOOL* pbUp, T_INT iFactor, T_INT iChannels, T_BOOL bDown, const char* pcNoPath)
{
    if (!*pbUp)
        return;
    // bDown is the input switch after checkDown has judged it. A refused input path therefore
    // takes its output converter with it, as there would be no reduced signal to bring back up.
    if (iChannels < 1 || !bDown)
    {
        TovixAlgCoreMessage(pcNoPath, TOVIX_MESSAGE_WARNING);
        *pbUp = 0;
    }
    else if (!TovixAlgCoreCommonSamplerateconIsRateSupported(iFactor))
    {
        // Only the factor is tested here; its fit to the frameshift was settled by checkDown,
        // which is given the same factor for the matching input path.
        TovixAlgCoreMessage("Upsample factor not supported. SRC will be disabled.", TOVIX_MESSAGE_WARNING);
        *pbUp = 0;
    }
    else if (iFactor == 1)
    {
        TovixAlgCoreMessage(kRatioOne, TOVIX_MESSAGE_INFO);
        *pbUp = 0;
    }
}

// An input converter without its output converter would deliver reduced
// frames into a path running at the full rate: it is switched off.
void pairConverters(tNeuro* ps, const tPath& down, T_BOOL bUp, const char* pcWarning)
{
    // An example: if the file enables only the medical input converter, checkUp leaves the output
    // off, and this step returns the nerve path to the full rate. Left reduced by 2 with 64
    // samples, the plain output copy in Process would fill only 32 samples of each row.
    if (*down.pbSwitch && !bUp)
    {
        TovixAlgCoreMessage(pcWarning, TOVIX_MESSAGE_WARNING);
        *down.pbSwitch = 0;
        *down.pfRate = ps->fSampleRate;
        *down.piFrameshift = ps->iFrameshift;
    }
}

tTovixAlgCoreCommonSampleratecon* makeConverter(tNeuro* ps, T_INT iFrameshiftLow, T_FLOAT fRateLow, T_INT iChannels,
                                                bool bDown)
{
    // The last two arguments ask for exactly one direction, so each converter object serves either
    // an input or an output path.
    return TovixMedsigproMakeConverter(ps, iFrameshiftLow, fRateLow, iChannels, bDown, !bDown);
}

tTovixAlgCoreCommonSigsel* makeSelection(tNeuro* ps, const tTovixAlgCoreConfig* psList, const char* pcKey,
                                         const char* pcCaller, T_INT iChannelsIn, T_INT iNumOut,
                                         const T_INT* piChannelsOut, const char* pcFailed)
{
    tTovixAlgCoreCommonSigsel* psSel =
        TovixMedsigproMakeSelection(ps, psList, pcKey, pcCaller, iChannelsIn, iNumOut, piChannelsOut);
    // The message is given here so that callers only have to pass on the failure; their text tells
    // which selection it was.
    if (psSel == nullptr)
        TovixAlgCoreMessage(pcFailed, TOVIX_MESSAGE_ERROR);
    return psSel;
}

// Row r of the medical inputs, or zeros when the inputs have no such row.
void routeRow(const tNeuro* ps, T_FLOAT** ppfMedIn, int r, T_FLOAT* pfOut)
{
    // The counts in the file may add up to more rows than there are inputs. Such a surplus row
    // gets silence instead of being read from beyond ppfMedIn.
    if (r < ps->iNumMedIn)
        TovixPalCopy1DFloat(ppfMedIn[r], pfOut, ps->iFrameshift);
    else
        TovixPalSet1DFloatToZero(pfOut, ps->iFrameshift);
}

// Init of the selections (step 3 of the init); 0 or -1.
int initSelections(tNeuro* ps, const tTovixAlgCoreConfig* psList)
{
    // Throughout this function a path without channels only loses its switch, with a warning, and
    // Init goes on; a selection that is wanted but cannot be made fails the whole Init.
    if (ps->bSignalselAuxMicToNerveAnalysisEnabled && ps->iNumAuxMicIn < 1)
    {
        TovixAlgCoreMessage("Neuro: Mic Input Channels=0, Mic input signal selection will be disabled!",
                            TOVIX_MESSAGE_WARNING);
        ps->bSignalselAuxMicToNerveAnalysisEnabled = 0;
    }
    if (ps->bSignalselAuxMicToNerveAnalysisEnabled)
    {
        ps->psSigselMicIn = makeSelection(ps, psList, "NerveAnaylsisSignalSelMicInput", "Nerve Analysis Mic input",
                                          ps->iNumAuxMicIn, 1, &ps->iNumMicChannels,
                                          "Neuro: Neuro Mic input signal selection init failed!");
        if (ps->psSigselMicIn == nullptr)
            return -1;
    }
    // The condition counts the rows the selection would deliver, not the inputs, as there is no
    // point in selecting for analyses that take no rows.
    if (ps->bSignalselEnhMedToNerveAnalysisEnabled && ps->iNumNerveChannels + ps->iNumTremorChannels < 1)
    {
        TovixAlgCoreMessage("Neuro: Med Input Channels=0, Med input signal selection will be disabled!",
                            TOVIX_MESSAGE_WARNING);
        ps->bSignalselEnhMedToNerveAnalysisEnabled = 0;
    }
    if (ps->bSignalselEnhMedToNerveAnalysisEnabled)
    {
        // The order ENG, MNG, EMG, ACC has to match apppfMedSelOut, which Init fills with the
        // target arrays in the same order. Swapping two entries would send rows to the wrong
        // analysis.
        const T_INT piOut[4] = {ps->iNumENGIn, ps->iNumMNGIn, ps->iNumEMGIn, ps->iNumAccIn};
        ps->psSigselEnhMedIn =
            makeSelection(ps, psList, "NeuroSignalSelEnhMedInput", "Neuro Enh. medical signal processing input",
                          ps->iNumMedIn, 4, piOut, "Neuro signal processing: EnhMed input signal selection init failed!");
        if (ps->psSigselEnhMedIn == nullptr)
            return -1;
    }
    if (ps->bSignalselNerveAnalysisToAuxLspEnabled && ps->iNumLspChannels < 1)
    {
        TovixAlgCoreMessage("Neuro: Lsp Output Channels=0, Lsp Output signal selection will be disabled!",
                            TOVIX_MESSAGE_WARNING);
        ps->bSignalselNerveAnalysisToAuxLspEnabled = 0;
    }
    if (ps->bSignalselNerveAnalysisToAuxLspEnabled)
    {
        // On the output side the selection reads the rows of the analysis path and delivers the
        // outer channels, the reverse of the input selections.
        ps->psSigselLspOut = makeSelection(ps, psList, "NeuroSignalSelLspOutput", "Neuro signal processing Lsp output",
                                           ps->iNumLspChannels, 1, &ps->iNumAuxLspOut,
                                           "Neuro: Neuro Lsp output signal selection init failed!");
        if (ps->psSigselLspOut == nullptr)
            return -1;
    }
    if (ps->bSignalselNerveAnalysisToMedOutEnabled && ps->iNumMedOutChannels < 1)
    {
        TovixAlgCoreMessage("Neuro: Med Output Channels=0, Med Output signal selection will be disabled!",
                            TOVIX_MESSAGE_WARNING);
        ps->bSignalselNerveAnalysisToMedOutEnabled = 0;
    }
    if (ps->bSignalselNerveAnalysisToMedOutEnabled)
    {
        ps->psSigselMedOut = makeSelection(ps, psList, "NeuroSignalSelMedOutput", "Neuro signal processing Med output",
                                           ps->iNumMedOutChannels, 1, &ps->iNumMedOut,
                                           "Neuro: Neuro Med output signal selection init failed!");
        if (ps->psSigselMedOut == nullptr)
            return -1;
    }
    return 0;
}

// Steps 4 and 5: checks of all five converters, then their creation; 0 or -1.
int initConverters(tNeuro* ps)
{
    // Microphone and Lsp share one factor, as do medical input and medical output, so both ends of
    // a path change the rate by the same ratio. The tremor path has a factor of its own.
    const tPath mic = {&ps->bSamplerateconAuxMicToNerveAnalysisEnabled, ps->iDownSampleFactorMicLsp,
                       ps->iNumAuxMicIn, &ps->fSampleRateMic, &ps->iFrameshiftMic};
    const tPath nerve = {&ps->bSamplerateconMedToNerveAnalysisEnabled, ps->iDownSampleFactorMed, ps->iNumMedIn,
                         &ps->fSampleRateNerve, &ps->iFrameshiftNerve};
    const tPath tremor = {&ps->bSamplerateconMedToTremorAnalysisEnabled, ps->iDownSampleFactorMedTremor,
                          ps->iNumTremorChannels, &ps->fSampleRateTremor, &ps->iFrameshiftTremor};
    // The order of these calls matters: the up checks read the switches that the down checks may
    // have cleared, and the pairing then reads the switches that the up checks may have cleared.
    checkDown(ps, mic, "Neuro: Mic Input Channels=0, Mic input SRC will be disabled!");
    checkDown(ps, nerve, "Neuro: Med Input Channels=0, Med Input SRC will be disabled!");
    checkDown(ps, tremor, "Neuro: Med Input Channels=0, Med Input SRC will be disabled!");
    checkUp(&ps->bSamplerateconNeuroAuxLspEnabled, ps->iDownSampleFactorMicLsp, ps->iNumLspChannels,
            *mic.pbSwitch, "Neuro: Lsp Output Channels=0 or SRC Input disabled, Lsp Output SRC will be disabled!");
    checkUp(&ps->bSamplerateconNeuroMedOutEnabled, ps->iDownSampleFactorMed, ps->iNumMedOutChannels,
            *nerve.pbSwitch, "Neuro: Med Output Channels=0 or SRC Input disabled, Med Output SRC will be disabled!");
    // Pairing also applies when there are no outputs: without Lsp channels checkUp clears the
    // output switch, and so the microphone path runs at the full rate. The tremor path is not
    // paired because it produces no output rows.
    pairConverters(ps, mic, ps->bSamplerateconNeuroAuxLspEnabled,
                   "Neuro: the Mic input SRC is switched off because its Lsp output SRC is not created.");
    pairConverters(ps, nerve, ps->bSamplerateconNeuroMedOutEnabled,
                   "Neuro: the Med input SRC is switched off because its Med output SRC is not created.");

    // Creation starts only after all checks, so no converter is built for a path that pairing
    // switches off. The assignment inside each condition keeps the pointer in ps, where Free finds
    // it if a later step fails.
    if (ps->bSamplerateconAuxMicToNerveAnalysisEnabled &&
        (ps->psSrcMicIn = makeConverter(ps, ps->iFrameshiftMic, ps->fSampleRateMic, ps->iNumMicChannels, true)) ==
            nullptr)
        return -1;
    if (ps->bSamplerateconMedToNerveAnalysisEnabled &&
        (ps->psSrcNerveIn = makeConverter(ps, ps->iFrameshiftNerve, ps->fSampleRateNerve, ps->iNumNerveChannels,
                                          true)) == nullptr)
        return -1;
    if (ps->bSamplerateconMedToTremorAnalysisEnabled &&
        (ps->psSrcTremorIn = makeConverter(ps, ps->iFrameshiftTremor, ps->fSampleRateTremor, ps->iNumTremorChannels,
                                           true)) == nullptr)
        return -1;
    if (ps->bSamplerateconNeuroAuxLspEnabled &&
        (ps->psSrcLspOut = makeConverter(ps, ps->iFrameshiftMic, ps->fSampleRateMic, ps->iNumLspChannels, false)) ==
            nullptr)
        return -1;
    // Rate and frameshift are those of the nerve path, since the rows to be raised come from the
    // nerve analysis.
    if (ps->bSamplerateconNeuroMedOutEnabled &&
        (ps->psSrcMedOut = makeConverter(ps, ps->iFrameshiftNerve, ps->fSampleRateNerve, ps->iNumMedOutChannels,
                                         false)) == nullptr)
        return -1;
    return 0;
}

// Step 6: the two analyses; 0 or -1.
int initAnalyses(tNeuro* ps)
{
    // The medical outputs count as well: with no ENG or MNG rows but 2 outputs the analysis is
    // still created, because it also delivers the output rows.
    if (ps->bNeuroNerveAnalysis && ps->iNumENGIn + ps->iNumMNGIn + ps->iNumMedOut == 0)
    {
        TovixAlgCoreMessage("Neuro: Med Input Channels=0, Med Input NerveAnalysis will be disabled!",
                            TOVIX_MESSAGE_WARNING);
        ps->bNeuroNerveAnalysis = 0;
    }
    if (ps->bNeuroNerveAnalysis)
    {
        // The analysis is told the frameshift and rate of its path, which are the reduced ones
        // when the converter is on. That is why this step has to follow initConverters.
        ps->psNerveAnalysis =
            TovixAlgCoreNeuroNerveAnalysisInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshiftNerve,
                                               ps->fSampleRateNerve, ps->iNumENGIn, ps->iNumMNGIn, ps->iNumMedOut);
        if (ps->psNerveAnalysis == nullptr)
        {
            TovixAlgCoreMessage("Neuro signal processing initialization failed!", TOVIX_MESSAGE_ERROR);
            return -1;
        }
        TovixAlgCoreMessage("Neuro signal processing initialization successful.", TOVIX_MESSAGE_DEBUG);
        // The nerve analysis is made active as soon as it exists, whereas the tremor analysis
        // below takes its state from its own node.
        TovixAlgCoreFieldStore(&ps->psNerveAnalysis->bActive, static_cast<T_BOOL>(1));
    }
    if (ps->bNeuroTremorAnalysisEnabled)
    {
        // The tremor analysis takes the ACC count before the EMG count, while the stacked tremor
        // rows hold EMG first; keep the two orders apart when changing either.
        ps->psTremorAnalysis =
            TovixAlgCoreNeuroTremorAnalysisInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshiftTremor,
                                                ps->fSampleRateTremor, ps->iNumAccIn, ps->iNumEMGIn);
        if (ps->psTremorAnalysis == nullptr)
        {
            TovixAlgCoreMessage("Tremor signal processing initialization failed!", TOVIX_MESSAGE_ERROR);
            return -1;
        }
        TovixAlgCoreMessage("Tremor signal processing initialization successful.", TOVIX_MESSAGE_DEBUG);
        TovixAlgCoreFieldStore(&ps->psTremorAnalysis->bActive,
                               TovixAlgCoreNeuroTremorNodeActive(ps->psTremorAnalysis->psMemManagement));
    }
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroSettings()
{
    return &kSettingsTable;
}

// Builds the module in dependent steps: settings, channel sums, selections, converters, analyses,
// arrays, row views. A failed step keeps the later creation steps from adding to a broken struct,
// with the converter step as the one exception, and all failures leave through the same Free call.
tTovixAlgCoreNeuro* TovixAlgCoreNeuroInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumMedIn,
                                          T_INT iNumAuxLspOut, T_INT iNumMedOut)
{
    TovixAlgCoreMessage("Initialization of the neuro signal processing module...", TOVIX_MESSAGE_DEBUG);
    // The outer channel counts are handed over here. Init itself does not assign iNumAuxMicIn or
    // iNumMedIn, yet the later steps read them from ps, so this call has to fill them in.
    tNeuro* ps = TovixMedsigproTopCreate<tNeuro>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                 iNumAuxMicIn, iNumMedIn, iNumAuxLspOut, iNumMedOut, kMaxRows);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMicChannels = iNumAuxMicIn;
    ps->iNumLspChannels = iNumAuxLspOut;
    ps->iNumMedOutChannels = iNumMedOut;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // This stands between defaults and file so that the file can override it. With 4 medical
    // inputs and a file that sets only iNumMNGIn = 2, ENG takes rows 0 to 3 and the MNG rows 4 and
    // 5 are filled with zeros by routeRow.
    ps->iNumENGIn = iNumMedIn;
    // Starting value for the pulse shaping, used until the nerve analysis has run for the first
    // time; the threshold is then 1.0.
    ps->fPulseAmplitude = 2.0f;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixNeuroIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    // The sums must follow the read, because the file may change all four counts, and must precede
    // the selections, converters and arrays that use them.
    ps->iNumNerveChannels = ps->iNumENGIn + ps->iNumMNGIn;
    ps->iNumTremorChannels = ps->iNumEMGIn + ps->iNumAccIn;

    int iResult = initSelections(ps, psList);
    if (iResult == 0)
        iResult = initConverters(ps);
    else
        initConverters(ps);  // rates and frameshifts only matter for a complete struct
    if (iResult == 0)
        iResult = initAnalyses(ps);
    // The selections take their settings from this list; nothing after this point reads it.
    TovixAlgCoreConfigFree(psList);
    // By now the path frameshifts are final, including those that pairing set back to the full
    // value.
    if (iResult == 0 && TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        iResult = -1;
    if (iResult != 0)
    {
        TovixAlgCoreNeuroFree(ps);
        return nullptr;
    }
    // ENG and MNG are views into one array, so the nerve converter can take both groups in a
    // single call. The views own no memory and are valid only as long as the array itself.
    ps->ppfEngSelectedToSRC = ps->ppfSelectedToSRC;
    ps->ppfMngSelectedToSRC = ps->ppfSelectedToSRC + ps->iNumENGIn;
    ps->ppfEngNeuroMedIn = ps->ppfNeuroMedIn;
    ps->ppfMngNeuroMedIn = ps->ppfNeuroMedIn + ps->iNumENGIn;
    // The table lets the medical selection write directly into the arrays that the fixed routing
    // would otherwise fill, so the steps after it do not depend on which of the two ran.
    ps->apppfMedSelOut[0] = ps->ppfEngSelectedToSRC;
    ps->apppfMedSelOut[1] = ps->ppfMngSelectedToSRC;
    ps->apppfMedSelOut[2] = ps->ppfEmgSelectedToSRC;
    ps->apppfMedSelOut[3] = ps->ppfAccSelectedToSRC;
    return ps;
}

void TovixAlgCoreNeuroProcess(tTovixAlgCoreNeuro* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn, T_FLOAT** ppfLspOut,
                              T_FLOAT** ppfMedOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int iEng = ps->iNumENGIn, iMng = ps->iNumMNGIn, iEmg = ps->iNumEMGIn, iAcc = ps->iNumAccIn;
    // 1, 2: selections or fixed routing.
    if (ps->iNumAuxMicIn > 0)
    {
        // A selection that is off or not running is replaced by a plain copy, so the rows behind
        // it are renewed in each frame either way.
        if (TovixMedsigproChildRuns(&ps->bSignalselAuxMicToNerveAnalysisEnabled, ps->psSigselMicIn))
        {
            T_FLOAT** apppfIn[1] = {ppfAuxMicIn};
            T_FLOAT** apppfOut[1] = {ps->ppfMicSelectedToSRC};
            TovixAlgCoreCommonSigselProcess(ps->psSigselMicIn, apppfIn, apppfOut);
        }
        else
        {
            TovixPalCopy2DFloat(ppfAuxMicIn, ps->ppfMicSelectedToSRC, ps->iNumMicChannels, F);
        }
    }
    if (ps->iNumNerveChannels > 0 || ps->iNumTremorChannels > 0)
    {
        if (TovixMedsigproChildRuns(&ps->bSignalselEnhMedToNerveAnalysisEnabled, ps->psSigselEnhMedIn))
        {
            T_FLOAT** apppfIn[1] = {ppfMedIn};
            TovixAlgCoreCommonSigselProcess(ps->psSigselEnhMedIn, apppfIn, ps->apppfMedSelOut);
        }
        else
        {
            // The fixed routing hands out the inputs in sequence. With counts ENG 2, MNG 1, EMG 1,
            // ACC 3 and 4 inputs, rows 0 and 1 go to ENG, 2 to MNG, 3 to EMG, and the three ACC
            // rows are zeros.
            for (int i = 0; i < iEng; ++i)
                routeRow(ps, ppfMedIn, i, ps->ppfEngSelectedToSRC[i]);
            for (int i = 0; i < iMng; ++i)
                routeRow(ps, ppfMedIn, iEng + i, ps->ppfMngSelectedToSRC[i]);
            for (int i = 0; i < iEmg; ++i)
                routeRow(ps, ppfMedIn, iEng + iMng + i, ps->ppfEmgSelectedToSRC[i]);
            for (int i = 0; i < iAcc; ++i)
                routeRow(ps, ppfMedIn, iEng + iMng + iEmg + i, ps->ppfAccSelectedToSRC[i]);
        }
    }
    // 3 to 5: the input paths.
    if (ps->iNumMicChannels > 0)
    {
        // Converter and copy fill the same array, so what follows is independent of the choice.
        // Without a converter iFrameshiftMic equals F, and the copy moves whole rows.
        if (TovixMedsigproConverterOn(&ps->bSamplerateconAuxMicToNerveAnalysisEnabled, ps->psSrcMicIn))
            TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcMicIn, ps->ppfMicSelectedToSRC, ps->ppfNeuroMicIn);
        else
            TovixPalCopy2DFloat(ps->ppfMicSelectedToSRC, ps->ppfNeuroMicIn, ps->iNumMicChannels, ps->iFrameshiftMic);
    }
    if (ps->iNumNerveChannels > 0)
    {
        // No gathering is needed here, unlike for tremor below, because ppfSelectedToSRC already
        // holds the ENG and MNG rows one after the other.
        if (TovixMedsigproConverterOn(&ps->bSamplerateconMedToNerveAnalysisEnabled, ps->psSrcNerveIn))
            TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcNerveIn, ps->ppfSelectedToSRC, ps->ppfNeuroMedIn);
        else
            TovixPalCopy2DFloat(ps->ppfSelectedToSRC, ps->ppfNeuroMedIn, ps->iNumNerveChannels, ps->iFrameshiftNerve);
    }
    if (ps->iNumTremorChannels > 0)
    {
        const int FT = ps->iFrameshiftTremor;
        if (TovixMedsigproConverterOn(&ps->bSamplerateconMedToTremorAnalysisEnabled, ps->psSrcTremorIn))
        {
            // EMG and ACC live in separate arrays but the converter takes one block, so they are
            // stacked with EMG first, converted, and split again at row iEmg.
            TovixPalCopy2DFloat(ps->ppfEmgSelectedToSRC, ps->ppfSelectedToSRCTremorMedIn, iEmg, F);
            TovixPalCopy2DFloat(ps->ppfAccSelectedToSRC, ps->ppfSelectedToSRCTremorMedIn + iEmg, iAcc, F);
            TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcTremorIn, ps->ppfSelectedToSRCTremorMedIn,
                                                       ps->ppfTremorMedIn);
            TovixPalCopy2DFloat(ps->ppfTremorMedIn, ps->ppfEmgTremorMedIn, iEmg, FT);
            TovixPalCopy2DFloat(ps->ppfTremorMedIn + iEmg, ps->ppfAccTremorMedIn, iAcc, FT);
        }
        else
        {
            // Without a converter the detour through the stacked arrays is skipped and both groups
            // go straight to the analysis inputs.
            TovixPalCopy2DFloat(ps->ppfEmgSelectedToSRC, ps->ppfEmgTremorMedIn, iEmg, FT);
            TovixPalCopy2DFloat(ps->ppfAccSelectedToSRC, ps->ppfAccTremorMedIn, iAcc, FT);
        }
    }
    // 6, 7: the analyses.
    if (ps->iNumNerveChannels > 0 || ps->iNumMedOut > 0)
    {
        const int FN = ps->iFrameshiftNerve;
        // The block is entered for outputs without nerve inputs too, so that ppfNeuroMedOut is
        // either written by the analysis or cleared.
        if (TovixMedsigproChildRuns(&ps->bNeuroNerveAnalysis, ps->psNerveAnalysis))
        {
            TovixAlgCoreNeuroNerveAnalysisProcess(ps->psNerveAnalysis, ps->ppfNeuroMedIn, ps->ppfNeuroMedOut);
            // The search starts from a real sample and not from 0, so it finds the true maximum
            // even in a frame of negative values. It covers all output rows at the rate of the
            // nerve path, before up-conversion and selection.
            T_FLOAT fMax = ps->ppfNeuroMedOut[0][0];
            for (int c = 0; c < ps->iNumMedOutChannels; ++c)
                for (int n = 0; n < FN; ++n)
                    fMax = ps->ppfNeuroMedOut[c][n] > fMax ? ps->ppfNeuroMedOut[c][n] : fMax;
            // The peak of this frame sets both the threshold and the height of the pulses made at
            // the end of Process, so the shaping follows the level of the signal.
            ps->fPulseAmplitude = fMax;
        }
        else
        {
            // Clearing keeps the last frame of an analysis that has stopped from being sent out
            // again and again.
            TovixPalSet2DFloatToZero(ps->ppfNeuroMedOut, ps->iNumMedOutChannels, FN);
        }
    }
    if (TovixMedsigproChildRuns(&ps->bNeuroTremorAnalysisEnabled, ps->psTremorAnalysis))
        TovixAlgCoreNeuroTremorAnalysisProcess(ps->psTremorAnalysis, ps->ppfAccTremorMedIn, ps->ppfEmgTremorMedIn);
    // 8 to 11: the output paths.
    if (ps->iNumLspChannels > 0)
    {
        // The converter turns iFrameshiftMic samples back into a full frame; when it is off,
        // pairing has left the path unreduced and the copy covers the full row.
        if (TovixMedsigproConverterOn(&ps->bSamplerateconNeuroAuxLspEnabled, ps->psSrcLspOut))
            TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcLspOut, ps->ppfNeuroLspOut, ps->ppfMicSRCToSelected);
        else
            TovixPalCopy2DFloat(ps->ppfNeuroLspOut, ps->ppfMicSRCToSelected, ps->iNumLspChannels, ps->iFrameshiftMic);
    }
    if (ps->iNumMedOutChannels > 0)
    {
        // The same choice as for Lsp, now with the frameshift of the nerve path; the result has
        // the full frame length that the output selection expects.
        if (TovixMedsigproConverterOn(&ps->bSamplerateconNeuroMedOutEnabled, ps->psSrcMedOut))
            TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcMedOut, ps->ppfNeuroMedOut, ps->ppfMedOutputUpNeuro);
        else
            TovixPalCopy2DFloat(ps->ppfNeuroMedOut, ps->ppfMedOutputUpNeuro, ps->iNumMedOutChannels,
                                ps->iFrameshiftNerve);
    }
    if (ps->iNumAuxLspOut > 0)
    {
        if (TovixMedsigproChildRuns(&ps->bSignalselNerveAnalysisToAuxLspEnabled, ps->psSigselLspOut))
        {
            T_FLOAT** apppfIn[1] = {ps->ppfMicSRCToSelected};
            T_FLOAT** apppfOut[1] = {ppfLspOut};
            TovixAlgCoreCommonSigselProcess(ps->psSigselLspOut, apppfIn, apppfOut);
        }
        else
        {
            TovixMedsigproCopyRows(ps->ppfMicSRCToSelected, ps->iNumLspChannels, ppfLspOut, ps->iNumAuxLspOut, F);
        }
    }
    if (ps->iNumMedOut > 0)
    {
        if (TovixMedsigproChildRuns(&ps->bSignalselNerveAnalysisToMedOutEnabled, ps->psSigselMedOut))
        {
            T_FLOAT** apppfIn[1] = {ps->ppfMedOutputUpNeuro};
            T_FLOAT** apppfOut[1] = {ppfMedOut};
            TovixAlgCoreCommonSigselProcess(ps->psSigselMedOut, apppfIn, apppfOut);
        }
        else
        {
            TovixMedsigproCopyRows(ps->ppfMedOutputUpNeuro, ps->iNumMedOutChannels, ppfMedOut, ps->iNumMedOut, F);
        }
        // Shaping comes after the selection, so it acts on whatever row was chosen as the first
        // output. Further output rows keep their waveform.
        TovixAlgCoreNeuroShapePulses(ppfMedOut[0], F, ps->fPulseAmplitude);
    }
}

// Works in place and compares strictly: with amplitude 2 the threshold is 1, so 1.5 becomes 2
// while exactly 1 becomes 0. With amplitude 0 a row without positive samples becomes all zeros.
void TovixAlgCoreNeuroShapePulses(T_FLOAT* pfRow, T_INT iLength, T_FLOAT fAmplitude)
{
    const T_FLOAT fHalf = fAmplitude * 0.5f;
    for (int n = 0; n < iLength; ++n)
        pfRow[n] = pfRow[n] > fHalf ? fAmplitude : 0.0f;
}

int TovixAlgCoreNeuroReset(tTovixAlgCoreNeuro* ps)
{
    // Pairing each switch with its converter lets one loop treat all five alike; a new converter
    // must be added here as well as in Free.
    const struct
    {
        T_BOOL bOn;
        tTovixAlgCoreCommonSampleratecon* psSrc;
    } converters[] = {{ps->bSamplerateconAuxMicToNerveAnalysisEnabled, ps->psSrcMicIn},
                      {ps->bSamplerateconMedToNerveAnalysisEnabled, ps->psSrcNerveIn},
                      {ps->bSamplerateconMedToTremorAnalysisEnabled, ps->psSrcTremorIn},
                      {ps->bSamplerateconNeuroAuxLspEnabled, ps->psSrcLspOut},
                      {ps->bSamplerateconNeuroMedOutEnabled, ps->psSrcMedOut}};
    for (const auto& c : converters)
    {
        // The pointer is tested besides the switch because a switch alone does not prove that the
        // converter was made.
        if (c.bOn && c.psSrc != nullptr)
        {
            const int iResult = TovixAlgCoreCommonSamplerateconReset(c.psSrc);
            // The first error ends the reset, so the converters after it and both analyses then
            // keep their state.
            if (iResult != 0)
                return iResult;
        }
    }
    if (ps->bNeuroNerveAnalysis && ps->psNerveAnalysis != nullptr)
    {
        const int iResult = TovixAlgCoreNeuroNerveAnalysisReset(ps->psNerveAnalysis);
        if (iResult != 0)
            return iResult;
    }
    if (ps->bNeuroTremorAnalysisEnabled && ps->psTremorAnalysis != nullptr)
    {
        // The rows that feed the tremor analysis are cleared along with its state, so no samples
        // from before the reset remain in them.
        TovixPalSet2DFloatToZero(ps->ppfAccTremorMedIn, ps->iNumAccIn, ps->iFrameshiftTremor);
        TovixPalSet2DFloatToZero(ps->ppfEmgTremorMedIn, ps->iNumEMGIn, ps->iFrameshiftTremor);
        return TovixAlgCoreNeuroTremorAnalysisReset(ps->psTremorAnalysis);
    }
    return 0;
}

int TovixAlgCoreNeuroFree(tTovixAlgCoreNeuro* ps)
{
    if (ps == nullptr)
        return 0;
    // This also runs on a struct that Init gave up halfway, so children may be missing. The row
    // views need no step of their own, as they point into the arrays released here.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    // Holding the addresses of the pointers, not their values, lets the loop clear the fields in
    // ps itself.
    tTovixAlgCoreCommonSigsel** const appsSel[4] = {&ps->psSigselEnhMedIn, &ps->psSigselMicIn, &ps->psSigselLspOut,
                                                    &ps->psSigselMedOut};
    for (tTovixAlgCoreCommonSigsel** ppsSel : appsSel)
    {
        const int iResult = TovixAlgCoreCommonSigselFree(*ppsSel);
        *ppsSel = nullptr;
        // The field is cleared before the result is looked at, so a child whose free reported an
        // error is not handed over again. The error then ends the call with the remaining children
        // still in place.
        if (iResult != 0)
            return iResult;
    }
    tTovixAlgCoreCommonSampleratecon** const appsSrc[5] = {&ps->psSrcTremorIn, &ps->psSrcNerveIn, &ps->psSrcMicIn,
                                                           &ps->psSrcLspOut, &ps->psSrcMedOut};
    for (tTovixAlgCoreCommonSampleratecon** ppsSrc : appsSrc)
    {
        // Converters exist only for paths that passed all checks in initConverters, so null
        // entries are normal here.
        if (*ppsSrc == nullptr)
            continue;
        const int iResult = TovixAlgCoreCommonSamplerateconFree(*ppsSrc);
        *ppsSrc = nullptr;
        if (iResult != 0)
            return iResult;
    }
    // Both analyses share this result through its address, and the final step receives it to
    // finish the struct accordingly.
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psNerveAnalysis, TovixAlgCoreNeuroNerveAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psTremorAnalysis, TovixAlgCoreNeuroTremorAnalysisFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
