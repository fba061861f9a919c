/*
 * Runs the ME signal analysis chain for one frame: the input channels pass a selection into the
 * analysis filterbank, its spectra pass a second selection into the spectrum analyser, and the
 * analyser's amplitudes go with the unselected input into the time-domain analysis. The buffers
 * between the steps belong to the module, so a step that does not run leaves the previous content
 * for the next one. The init builds the children whose flags are set in the ini file and allocates
 * the buffers after them, once sizes and flags are known. Process and reset follow those flags,
 * while free goes by the child pointers.
 */
#include "core/medsigpro/mesigpro_sigana.h"

#include "core/medsigpro/medsigpro_child.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/pal_window.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigana tSigana;

const char kFileName[] = "medsigpro_mesigpro.ini";
const char kKey[] = "Sigana";

// The five enable flags are read before any child exists and decide which children the init
// builds. Setting a flag later does not create its child.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSigana, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSigana, bSigselToFftEnabled, "bSigselToFftEnabled").byDefault(1),
    TOVIX_PARAM(tSigana, bSigselToSpecEnabled, "bSigselToSpecEnabled").byDefault(1),
    TOVIX_PARAM(tSigana, bFbAnaEnabled, "bFbAnaEnabled").byDefault(1),
    TOVIX_PARAM(tSigana, bSpecEnabled, "bSpecEnabled").byDefault(1),
    TOVIX_PARAM(tSigana, bTdAnalysisEnabled, "bTdAnalysisEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME signal analysis settings", kSettings);
// Read once the filterbank exists.
const tTovixAlgCoreParam kFilterbank[] = {
    TOVIX_PARAM_CHILD(tSigana, psFbAna, bActive, "AnaFBbActive").byDefault(1),
};
const tTovixAlgCoreParamTable kFilterbankTable = TOVIX_PARAM_TABLE("ME signal analysis filterbank", kFilterbank);
// The type lists both tables, but the init reads them one at a time: the entry of the second lies
// inside psFbAna and needs that pointer set.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kFilterbankTable};

// The sizes are expressions on ps, so channel counts, iNumBins and iFrameshift must be set before
// an allocation. The managed arrays are requested by name in the init if a step needs them and may
// otherwise stay null.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tSigana, ppcToSpec, TovixAlgCoreAtLeastOne(ps->iNumChannelsSpec), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tSigana, ppfToFft, TovixAlgCoreAtLeastOne(ps->iNumChannelsFft), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSigana, ppcFft, TovixAlgCoreAtLeastOne(ps->iNumChannelsFft), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSigana, pfAmplitudeValues, TovixAlgCoreAtLeastOne(ps->iNumChannelsSpec)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSigana, "Sigana", "Signal analysis", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Sum and sum of squares of the flat-top window of length N (the analyser's
// sums when no filterbank gives its window).
void flatTopSums(int N, const T_FLOAT* pfWindow, T_FLOAT* pfS1, T_FLOAT* pfS2)
{
    // Summed in double, so that rounding does not build up over a long window.
    double s1 = 0.0, s2 = 0.0;
    if (pfWindow != nullptr)
    {
        for (int i = 0; i < N; ++i)
        {
            s1 += pfWindow[i];
            s2 += double(pfWindow[i]) * pfWindow[i];
        }
    }
    else
    {
        // Closed form of the 5-term flat-top's sums over whole periods.
        static const double a[] = {1.0, 1.93, 1.29, 0.388, 0.028};
        // Over whole periods the cosine terms add up to zero and only the constant term is left,
        // so the sum is N.
        s1 = a[0] * N;
        double q = a[0] * a[0];
        // Each squared cosine averages one half, which gives q = 3.770. With N = 1024 the sums are
        // 1024 and about 3861, a noise bandwidth of N * s2 / s1^2 = 3.77 bins.
        for (int k = 1; k < 5; ++k)
            q += 0.5 * a[k] * a[k];
        s2 = q * N;
    }
    *pfS1 = T_FLOAT(s1);
    *pfS2 = T_FLOAT(s2);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSiganaGetType()
{
    return &kType;
}

// Each stage is built only while bFailed is clear, so the first failure skips the rest and ends in
// one common cleanup. The caller gets either a complete module or null.
tTovixAlgCoreMedsigproMesigproSigana* TovixAlgCoreMedsigproMesigproSiganaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumSppIn, T_INT iFftOrder, T_INT iNumBins)
{
    TovixAlgCoreMessage("Initialization of the ME signal analysis module...", TOVIX_MESSAGE_DEBUG);
    // The negated comparison also rejects a sample rate that is NaN. The bin count must fit the
    // FFT length: 512 needs 257 bins. Zero ME channels are accepted.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMe < 0 || iFftOrder < 2 || iNumBins != iFftOrder / 2 + 1)
    {
        TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_sigana module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tSigana* ps = TovixAlgCoreModuleCreate<tSigana>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_sigana module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // These sizes have to be in place before the arrays are allocated, because kArrays computes
    // its dimensions from them.
    ps->iFftOrder = iFftOrder;
    ps->iNumBins = iNumBins;
    ps->iNumChannelsIn = iNumMe;
    ps->iNumSppIn = iNumSppIn;
    ps->iNumChannelsFft = iNumMe;
    ps->iNumChannelsSpec = iNumMe;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    // Defaults come first, so that a key absent from the file still leaves a defined flag.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, kKey, psList, iFrameshift, fSampleRate);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    bool bFailed = false;

    if (ps->bFbAnaEnabled)
    {
        ps->psFbAna = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, ps->psProfiler, psList, "", "AnaFB",
                                                               "Analysis Filterbank", 0, iFftOrder, iFrameshift,
                                                               fSampleRate, TovixAlgCoreAtLeastOne(iNumMe), 0);
        bFailed = ps->psFbAna == nullptr;
        if (!bFailed)
        {
            // Defaults are set for the settings table only, so the filterbank's is written by hand
            // before its key is read.
            ps->psFbAna->bActive = 1;
            TovixAlgCoreParamTableRead(&kFilterbankTable, ps, kKey, psList, iFrameshift, fSampleRate);
            // Replaces the window the filterbank was created with. This must happen before the
            // spectrum analyser is built, since its scaling is taken from the sums of this window.
            TovixPalSet1DFloatToFlatTopWindow5(ps->psFbAna->pfWindow, iFftOrder);
        }
    }
    const T_INT piFft[] = {iNumMe};
    if (!bFailed && ps->bSigselToFftEnabled)
    {
        ps->psSigselToFft = TovixAlgCoreCommonSigselInit(psMem, ps->psProfiler, psList, "SiganaSigselToFft", "To Fft",
                                                         iFrameshift, fSampleRate, iFrameshift, 1, piFft, 1, piFft);
        bFailed = ps->psSigselToFft == nullptr;
        if (!bFailed)
            ps->psSigselToFft->bActive = 1;
    }
    if (!bFailed && ps->bSigselToSpecEnabled)
    {
        // Two input groups: the supplementary spectra with no channels, then the filterbank's. The
        // process has to pass its inputs in this same order.
        const T_INT piIn[] = {0, iNumMe};
        const T_INT piOut[] = {iNumMe};
        ps->psSigselToSpec = TovixAlgCoreCommonSigselInit(psMem, ps->psProfiler, psList, "SiganaSigselToSpec",
                                                          "To Spec", iFrameshift, fSampleRate, iNumBins, 2, piIn, 1,
                                                          piOut);
        bFailed = ps->psSigselToSpec == nullptr;
        if (!bFailed)
            ps->psSigselToSpec->bActive = 1;
    }
    if (!bFailed && ps->bSpecEnabled)
    {
        T_FLOAT fS1 = 0.0f, fS2 = 0.0f;
        // Takes the sums from the window actually in use, or from the closed form if there is no
        // filterbank. The analyser turns them into its density and amplitude scales.
        flatTopSums(iFftOrder, ps->psFbAna != nullptr ? ps->psFbAna->pfWindow : nullptr, &fS1, &fS2);
        ps->psSpec = TovixAlgCoreMedsigproMesigproSiganaSpecInit(psMem, ps->psProfiler, "SiganaSpec", iFrameshift,
                                                                 fSampleRate, iNumMe, iFftOrder, iNumBins, fS1, fS2);
        if (ps->psSpec == nullptr)
        {
            ps->bSpecEnabled = 0;
            bFailed = true;
        }
    }
    if (!bFailed && ps->bTdAnalysisEnabled)
    {
        ps->psTdana = TovixAlgCoreMedsigproMesigproSiganaTdanaInit(psMem, ps->psProfiler, "SiganaTdAnalysis",
                                                                   iFrameshift, fSampleRate, iNumMe, iNumMe);
        if (ps->psTdana == nullptr)
        {
            ps->bTdAnalysisEnabled = 0;
            bFailed = true;
        }
    }
    // Freed ahead of the failure check, so both ways out of the init have released the list.
    TovixAlgCoreConfigFree(psList);
    // The analyser reads ppcToSpec even when the selection that fills it is off, so either flag
    // asks for the buffer.
    if (!bFailed && (ps->bSpecEnabled || ps->bSigselToSpecEnabled))
        bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, "ppcToSpec") != 0;
    if (!bFailed && (ps->bFbAnaEnabled || ps->bSigselToFftEnabled))
        bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, "ppfToFft") != 0;
    // The filterbank writes ppcFft and the "To Spec" selection reads it, so it is needed if either
    // of them is enabled.
    if (!bFailed && (ps->bFbAnaEnabled || ps->bSigselToSpecEnabled))
        bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, "ppcFft") != 0;
    if (!bFailed)
        bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    // The free function is called here on a partly built module, so it must cope with children
    // that were never created.
    if (bFailed)
    {
        TovixAlgCoreMedsigproMesigproSiganaFree(ps);
        return nullptr;
    }
    return ps;
}

// The order of the steps is the data path: each one reads what the one before wrote in this frame.
// Moving the analyser behind the time-domain analysis would hand over amplitudes one frame old.
void TovixAlgCoreMedsigproMesigproSiganaProcess(tTovixAlgCoreMedsigproMesigproSigana* ps, T_FLOAT** ppfIn,
                                                T_FLOAT** ppfSpp, tTovixAlgCoreComplex** ppcSupplementary,
                                                tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon)
{
    (void)ppfSpp;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->ppfToFft != nullptr && TovixMedsigproChildRuns(&ps->bSigselToFftEnabled, ps->psSigselToFft))
    {
        T_FLOAT** pppfIn[] = {ppfIn};
        T_FLOAT** pppfOut[] = {ps->ppfToFft};
        TovixAlgCoreCommonSigselProcess(ps->psSigselToFft, pppfIn, pppfOut);
    }
    // Transforms whatever ppfToFft holds; with the selection off that is not the present input.
    if (TovixMedsigproChildRuns(&ps->bFbAnaEnabled, ps->psFbAna))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAna, ps->ppfToFft, ps->ppcFft);
    if (ps->ppcToSpec != nullptr && TovixMedsigproChildRuns(&ps->bSigselToSpecEnabled, ps->psSigselToSpec))
    {
        // The supplementary spectrum has no channels: nothing reads it.
        tTovixAlgCoreComplex** pppcIn[] = {ppcSupplementary, ps->ppcFft};
        tTovixAlgCoreComplex** pppcOut[] = {ps->ppcToSpec};
        TovixAlgCoreCommonSigselProcessComplex(ps->psSigselToSpec, pppcIn, pppcOut);
    }
    if (TovixMedsigproChildRuns(&ps->bSpecEnabled, ps->psSpec))
        TovixAlgCoreMedsigproMesigproSiganaSpecProcess(ps->psSpec, ps->ppcToSpec, ps->pfAmplitudeValues);
    // Works on ppfIn itself, not on the "To Fft" selection. With the analyser off,
    // pfAmplitudeValues keeps its last values, which are zeros after a reset.
    if (TovixMedsigproChildRuns(&ps->bTdAnalysisEnabled, ps->psTdana))
        TovixAlgCoreMedsigproMesigproSiganaTdanaProcess(ps->psTdana, ppfIn, ps->pfAmplitudeValues, psExtcon);
}

// Clears the buffers as well as the children's state, because a step that is off would otherwise
// pass on content from before the reset. The buffers allocated on demand are checked for null
// first.
int TovixAlgCoreMedsigproMesigproSiganaReset(tTovixAlgCoreMedsigproMesigproSigana* ps)
{
    if (ps->ppfToFft != nullptr)
        TovixPalSet2DFloatToZero(ps->ppfToFft, TovixAlgCoreAtLeastOne(ps->iNumChannelsFft), ps->iFrameshift);
    if (ps->ppcFft != nullptr)
        TovixPalSet2DComplexToZero(ps->ppcFft, TovixAlgCoreAtLeastOne(ps->iNumChannelsFft), ps->iNumBins);
    if (ps->ppcToSpec != nullptr)
        TovixPalSet2DComplexToZero(ps->ppcToSpec, TovixAlgCoreAtLeastOne(ps->iNumChannelsSpec), ps->iNumBins);
    TovixPalSet1DFloatToZero(ps->pfAmplitudeValues, TovixAlgCoreAtLeastOne(ps->iNumChannelsSpec));
    if (ps->psFbAna != nullptr && ps->bFbAnaEnabled)
        TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAna);
    if (ps->psSpec != nullptr && ps->bSpecEnabled)
    {
        // An error here ends the reset at once, before the time-domain analysis is reached.
        const int iResult = TovixAlgCoreMedsigproMesigproSiganaSpecReset(ps->psSpec);
        if (iResult != 0)
            return iResult;
    }
    if (ps->psTdana != nullptr && ps->bTdAnalysisEnabled)
        return TovixAlgCoreMedsigproMesigproSiganaTdanaReset(ps->psTdana);
    return 0;
}

// Accepts null and returns 0 for it. The arrays and the children go before ps itself, as their
// pointers are stored in it; iResult carries the outcome of the child frees to the final step.
int TovixAlgCoreMedsigproMesigproSiganaFree(tTovixAlgCoreMedsigproMesigproSigana* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psFbAna, TovixAlgCoreCommonFilterbankAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselToFft, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselToSpec, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSpec, TovixAlgCoreMedsigproMesigproSiganaSpecFree);
    TovixMedsigproFreeChild(&iResult, &ps->psTdana, TovixAlgCoreMedsigproMesigproSiganaTdanaFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
