#include "core/medsigpro/mesigpro_sigpro.h"

#include <cmath>
#include <cstdio>

#include "core/medsigpro/medsigpro_child.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigpro tSp;

const char kFileName[] = "medsigpro_mesigpro.ini";
const char kKey[] = "Sigpro";

// The two counts are checked by the init (their own messages); the default
// of the start-up frames depends on the rate and is set by the init.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSp, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tSp, bCombinerControlEnabled, "bCombinerControlEnabled").byDefault(1),
    TOVIX_PARAM(tSp, bCombinerFreqEnabled, "bCombinerFreqEnabled").byDefault(1),
    TOVIX_PARAM(tSp, bPostEqMeEnabled, "bPostEqMeEnabled").byDefault(0),
    TOVIX_PARAM(tSp, bNoiseReductionEnabled, "bNoiseReductionEnabled").byDefault(0),
    TOVIX_PARAM(tSp, bDemodulationEnabled, "bDemodulationEnabled").byDefault(0),
    TOVIX_PARAM(tSp, bSubbandSelectionEnabled, "bSubbandSelectionEnabled").byDefault(1),
    TOVIX_PARAM(tSp, iNumSubbandsOut, "iNumSubbandsOut").byDefault(100).range(1, 1 << 20).ownerChecks(),
    TOVIX_PARAM(tSp, iNumFramesStartUp, "iNumFramesStartUp").range(1, 1 << 24).ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME frequency-domain processing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define ME_ROWS TovixAlgCoreAtLeastOne(ps->iNumMe)
#define SPP_ROWS TovixAlgCoreAtLeastOne(ps->iNumSpp)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeIn, ME_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeOut, ME_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeInSub, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeOutSub, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeCombinedOutSub, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecSpp, SPP_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecRef, SPP_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecSignalRef, ME_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecRefSub, SPP_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecSignalRefSub, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppfCorrelations, ME_ROWS, ME_ROWS),
    TOVIX_MODULE_ARRAY(tSp, pppfNoiseCorrelation, ME_ROWS, ME_ROWS, ps->iNumSubbandsOut),
};
#undef ME_ROWS
#undef SPP_ROWS

// The post equaliser's own switch, read under the equaliser's name.
const tTovixAlgCoreParam kPostEqSettings[] = {
    TOVIX_PARAM(tTovixAlgCoreCommonFdEqualizer, bActive, "bActive"),
};
const tTovixAlgCoreParamTable kPostEqTable = TOVIX_PARAM_TABLE("ME post equaliser switch", kPostEqSettings);
const char kPostEqNameFormat[] = "SigproPostMe%d";

const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSp, "Sigpro", "Frequency domain processing module", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Creates the children in their order; false after the first failure
// (its switch cleared, none after it created).
bool createChildren(tSp* ps, const tTovixAlgCoreConfig* psList)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int R = ps->iFrameshift, N = ps->iFftSize, K = ps->iNumSubbandsOut;
    const T_FLOAT fs = ps->fSampleRate;
    if (ps->bFilterbanks)
    {
        ps->psAnaFbMe = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProf, psList, "", "AnaFBMe",
                                                                 "Analysis Filterbank ME", ps->bLowDelay, N, R, fs,
                                                                 ps->iNumMe, ps->iNumPreEmphasis);
        if (ps->psAnaFbMe == nullptr)
            return false;
        ps->psAnaFbMe->bActive = 1;
        ps->psAnaFbSpp = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProf, psList, "", "AnaFBSpp",
                                                                  "Analysis Filterbank Spp", ps->bLowDelay, N, R, fs,
                                                                  ps->iNumSpp, ps->iNumPreEmphasis);
        if (ps->psAnaFbSpp == nullptr)
            return false;
        ps->psAnaFbSpp->bActive = 1;
        ps->psSynFbMe = TovixAlgCoreCommonFilterbankSynthesisInit(psMem, psProf, psList, "", "SynFBMe",
                                                                  "Synthesis Filterbank ME", ps->bLowDelay, N,
                                                                  ps->iSynWindowLength, R, fs, ps->iNumMe,
                                                                  ps->iNumPreEmphasis);
        if (ps->psSynFbMe == nullptr)
            return false;
        ps->psSynFbMe->bActive = 1;
        double dPower = 0.0;
        for (int i = 0; i < N; ++i)
            dPower += double(ps->psAnaFbMe->pfWindow[i]) * ps->psAnaFbMe->pfWindow[i];
        ps->fWindowPower = static_cast<T_FLOAT>(dPower);
    }
    if (ps->bNoiseSignalSelection)
    {
        const T_INT piIn[1] = {ps->iNumSpp};
        const T_INT piOut[2] = {ps->iNumRef, ps->iNumMe};
        ps->psSigsel = TovixAlgCoreCommonSigselInit(psMem, psProf, psList, "SigproSigsel", "Signal selection noise",
                                                    R, fs, ps->iNumBins, 1, piIn, 2, piOut);
        if (ps->psSigsel == nullptr)
            ps->bNoiseSignalSelection = 0;
    }
    if (ps->bSubbandSelectionEnabled)
    {
        ps->psSubselMe = TovixAlgCoreMedsigproMesigproSigproSubselInit(psMem, psProf, R, fs, ps->iNumMe, ps->iNumBins,
                                                                       K, N, "Subband selection (ME)",
                                                                       "SigproSubselMe", ps->iNumFramesStartUp);
        ps->psSubselRef = ps->psSubselMe == nullptr
                              ? nullptr
                              : TovixAlgCoreMedsigproMesigproSigproSubselInit(
                                    psMem, psProf, R, fs, ps->iNumRef, ps->iNumBins, K, N, "Subband selection (Ref)",
                                    "SigproSubselRef", ps->iNumFramesStartUp);
        ps->psSubselSignalRef = ps->psSubselRef == nullptr
                                    ? nullptr
                                    : TovixAlgCoreMedsigproMesigproSigproSubselInit(
                                          psMem, psProf, R, fs, ps->iNumMe, ps->iNumBins, K, N,
                                          "Subband selection (Signal Ref)", "SigproSubselSignalRef",
                                          ps->iNumFramesStartUp);
        if (ps->psSubselSignalRef == nullptr)
        {
            ps->bSubbandSelectionEnabled = 0;
            return false;
        }
    }
    if (ps->bPostEqMeEnabled)
    {
        char acName[TOVIX_TEXT_SIZE];
        std::snprintf(acName, sizeof(acName), kPostEqNameFormat, int(N));
        ps->psPostEqMe = TovixAlgCoreCommonFdEqualizerInit(psList, psMem, R, fs, ps->iNumMe, K, N, acName);
        if (ps->psPostEqMe == nullptr)
            return false;
        TovixAlgCoreParamTableRead(&kPostEqTable, ps->psPostEqMe, acName, psList, R, fs);
    }
    if (ps->bNoiseReductionEnabled)
    {
        ps->psNoisered = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(psMem, psProf, "SigproNoisered", R, fs,
                                                                         ps->iNumMe, ps->iNumRef, K, N,
                                                                         ps->fWindowPower);
        if (ps->psNoisered == nullptr)
        {
            ps->bNoiseReductionEnabled = 0;
            return false;
        }
    }
    if (ps->bDemodulationEnabled)
    {
        ps->psFreqdemod = TovixAlgCoreMedsigproMesigproSigproFreqdemodulationInit(psMem, psProf, R, fs, N, K,
                                                                                  ps->iNumMe, ps->iNumFramesStartUp);
        if (ps->psFreqdemod == nullptr)
        {
            ps->bDemodulationEnabled = 0;
            return false;
        }
    }
    if (ps->bCombinerFreqEnabled)
    {
        ps->psCombiner = TovixAlgCoreCommonCombinerInit(psMem, psProf, psList, "SigproCombiner", "Combiner", R, fs,
                                                        ps->iNumMe, ps->iNumMe, K);
        if (ps->psCombiner == nullptr)
        {
            ps->bCombinerFreqEnabled = 0;
            return false;
        }
    }
    if (ps->bCombinerControlEnabled)
    {
        ps->psCombcon = TovixAlgCoreMedsigproMesigproSigproCombconInit(psMem, psProf, "SigproCombcon", R, fs,
                                                                       ps->iNumMe, K, N, ps->iNumFramesStartUp);
        if (ps->psCombcon == nullptr)
        {
            ps->bCombinerControlEnabled = 0;
            return false;
        }
    }
    return true;
}

// The first K bins of every row.
void copyLowest(tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut, int iRows, int K)
{
    for (int r = 0; r < iRows; ++r)
        for (int k = 0; k < K; ++k)
            ppcOut[r][k] = ppcIn[r][k];
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreMedsigproMesigproSigproPostEqTable()
{
    return &kPostEqTable;
}

tTovixAlgCoreMedsigproMesigproSigpro* TovixAlgCoreMedsigproMesigproSigproInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumSpp, T_INT iFftSize, T_INT iNumBins)
{
    (void)iNumBins;
    tSp* ps = nullptr;
    if (iFrameshift >= 1 && fSampleRate > 0.0f && iNumMe >= 0 && iNumSpp >= 0 && iFftSize >= 1)
        ps = TovixAlgCoreModuleCreate<tSp>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_sigpro module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iNumMe = iNumMe;
    ps->iNumSpp = iNumSpp;
    ps->iNumRef = iNumSpp;
    ps->bFilterbanks = 1;
    ps->bNoiseSignalSelection = 1;
    ps->iFftSize = iFftSize;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    ps->iNumFramesStartUp = static_cast<T_INT>(std::lround(2.0 * fSampleRate / iFrameshift));
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, kKey, psList, iFrameshift, fSampleRate);

    if (ps->iFftSize < iFrameshift)
    {
        TovixAlgCoreMessage("Increased fft order to frameshift size!", TOVIX_MESSAGE_WARNING);
        ps->iFftSize = iFrameshift;
    }
    // The bins follow the FFT size in use, not the caller's count.
    ps->iNumBins = ps->iFftSize / 2 + 1;
    ps->iSynWindowLength = ps->iFftSize;
    if (ps->iNumSubbandsOut < 1)
        ps->iNumSubbandsOut = ps->iNumBins;
    else if (ps->iNumSubbandsOut > ps->iNumBins)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %siNumSubbandsOut = %d is above the %d bins, using %d.",
                             kFileName, kKey, int(ps->iNumSubbandsOut), int(ps->iNumBins), int(ps->iNumBins));
        ps->iNumSubbandsOut = ps->iNumBins;
    }
    if (ps->iNumFramesStartUp < 1)
        ps->iNumFramesStartUp = 1;

    bool bOk = createChildren(ps, psList) && TovixAlgCoreModuleAllocArrays(&kType, ps) == 0;
    TovixAlgCoreConfigFree(psList);
    if (!bOk)
    {
        TovixAlgCoreMessage("Initialization of the template module failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreMedsigproMesigproSigproFree(ps);
        return nullptr;
    }
    ps->apcSigselIn[0] = ps->ppcSpecSpp;
    ps->apcSigselOut[0] = ps->ppcSpecRef;
    ps->apcSigselOut[1] = ps->ppcSpecSignalRef;
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumMe); ++i)
        for (int l = 0; l < TovixAlgCoreAtLeastOne(ps->iNumMe); ++l)
            ps->ppfCorrelations[i][l] = 1.0f;
    TovixAlgCoreMessage("Initialization of the template module successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

void TovixAlgCoreMedsigproMesigproSigproProcess(tTovixAlgCoreMedsigproMesigproSigpro* ps, T_FLOAT** ppfMe,
                                                T_FLOAT** ppfSpp, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int I = ps->iNumMe, J = ps->iNumSpp, R = ps->iFrameshift, B = ps->iNumBins, K = ps->iNumSubbandsOut;
    const int n = ps->iFrameCounter;
    TovixPalSet2DFloatToZero(ppfOut, I, R);

    if (ps->bFilterbanks)
    {
        if (I > 0 && TovixAlgCoreFieldLoad(&ps->psAnaFbMe->bActive))
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFbMe, ppfMe, ps->ppcSpecMeIn);
        if (J > 0 && TovixAlgCoreFieldLoad(&ps->psAnaFbSpp->bActive))
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFbSpp, ppfSpp, ps->ppcSpecSpp);
    }

    if (TovixMedsigproChildRuns(&ps->bNoiseSignalSelection, ps->psSigsel))
        TovixAlgCoreCommonSigselProcessComplex(ps->psSigsel, ps->apcSigselIn, ps->apcSigselOut);
    else
    {
        TovixPalSet2DComplexToZero(ps->ppcSpecRef, ps->iNumRef, B);
        TovixPalSet2DComplexToZero(ps->ppcSpecSignalRef, I, B);
    }

    const bool bSubsel = TovixAlgCoreFieldLoad(&ps->bSubbandSelectionEnabled) != 0;
    if (bSubsel && ps->psSubselMe != nullptr && TovixAlgCoreFieldLoad(&ps->psSubselMe->bActive))
        TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps->psSubselMe, ps->ppcSpecMeIn, ps->ppcSpecMeInSub, n);
    else
        copyLowest(ps->ppcSpecMeIn, ps->ppcSpecMeInSub, I, K);
    if (bSubsel && ps->psSubselRef != nullptr && TovixAlgCoreFieldLoad(&ps->psSubselRef->bActive))
        TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps->psSubselRef, ps->ppcSpecRef, ps->ppcSpecRefSub, n);
    else
        copyLowest(ps->ppcSpecRef, ps->ppcSpecRefSub, ps->iNumRef, K);
    if (bSubsel && ps->psSubselSignalRef != nullptr && TovixAlgCoreFieldLoad(&ps->psSubselSignalRef->bActive))
        TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps->psSubselSignalRef, ps->ppcSpecSignalRef,
                                                         ps->ppcSpecSignalRefSub, n);
    else
        copyLowest(ps->ppcSpecSignalRef, ps->ppcSpecSignalRefSub, I, K);

    if (TovixMedsigproChildRuns(&ps->bNoiseReductionEnabled, ps->psNoisered))
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps->psNoisered, ps->ppcSpecMeInSub, ps->ppcSpecRefSub,
                                                           ps->ppcSpecSignalRefSub);
    if (TovixMedsigproChildRuns(&ps->bPostEqMeEnabled, ps->psPostEqMe))
        TovixAlgCoreCommonFdEqualizerProcess(ps->psPostEqMe, ps->ppcSpecMeInSub);

    if (TovixMedsigproChildRuns(&ps->bDemodulationEnabled, ps->psFreqdemod))
        TovixAlgCoreMedsigproMesigproSigproFreqdemodulationProcess(ps->psFreqdemod, ps->ppcSpecMeInSub,
                                                                   ps->ppcSpecMeOutSub, n);
    else
        copyLowest(ps->ppcSpecMeInSub, ps->ppcSpecMeOutSub, I, K);

    if (TovixMedsigproChildRuns(&ps->bCombinerControlEnabled, ps->psCombcon))
        TovixAlgCoreMedsigproMesigproSigproCombconProcess(ps->psCombcon, ps->ppcSpecMeOutSub, ps->ppfCorrelations,
                                                          ps->pppfNoiseCorrelation, n);
    else
        for (int i = 0; i < I; ++i)
            for (int l = 0; l < I; ++l)
                ps->ppfCorrelations[i][l] = 1.0f;

    if (TovixMedsigproChildRuns(&ps->bCombinerFreqEnabled, ps->psCombiner))
        TovixAlgCoreCommonCombinerProcess(ps->psCombiner, ps->ppcSpecMeOutSub, ps->ppcSpecMeCombinedOutSub,
                                          ps->ppfCorrelations, ps->pppfNoiseCorrelation);
    else
        copyLowest(ps->ppcSpecMeOutSub, ps->ppcSpecMeCombinedOutSub, I, K);

    TovixPalSet2DComplexToZero(ps->ppcSpecMeOut, I, B);
    copyLowest(ps->ppcSpecMeCombinedOutSub, ps->ppcSpecMeOut, I, K);

    if (ps->bFilterbanks && I > 0 && TovixAlgCoreFieldLoad(&ps->psSynFbMe->bActive))
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFbMe, ps->ppcSpecMeOut, ppfOut);
    if (ps->iFrameCounter < (1 << 30))
        ps->iFrameCounter++;
}

int TovixAlgCoreMedsigproMesigproSigproReset(tTovixAlgCoreMedsigproMesigproSigpro* ps)
{
    const int I = TovixAlgCoreAtLeastOne(ps->iNumMe), B = ps->iNumBins, K = ps->iNumSubbandsOut;
    TovixPalSet2DComplexToZero(ps->ppcSpecMeIn, I, B);
    TovixPalSet2DComplexToZero(ps->ppcSpecMeOut, I, B);
    TovixPalSet2DComplexToZero(ps->ppcSpecMeInSub, I, K);
    TovixPalSet2DComplexToZero(ps->ppcSpecMeOutSub, I, K);
    TovixPalSet2DFloatToZero(ps->ppfCorrelations, I, I);
    for (int i = 0; i < I; ++i)
        TovixPalSet2DFloatToZero(ps->pppfNoiseCorrelation[i], I, K);
    ps->iFrameCounter = 0;
    int iResult = 0;
    if (ps->bFilterbanks)
    {
        iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFbMe);
        if (iResult == 0)
            iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFbSpp);
        if (iResult == 0)
            iResult = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psSynFbMe);
    }
    if (iResult == 0 && ps->psFreqdemod != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproSigproFreqdemodulationReset(ps->psFreqdemod);
    if (iResult == 0 && ps->psNoisered != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproSigproNoiseredReset(ps->psNoisered);
    if (iResult == 0 && ps->psCombiner != nullptr)
        iResult = TovixAlgCoreCommonCombinerReset(ps->psCombiner);
    if (iResult == 0 && ps->psCombcon != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproSigproCombconReset(ps->psCombcon);
    return iResult;
}

int TovixAlgCoreMedsigproMesigproSigproFree(tTovixAlgCoreMedsigproMesigproSigpro* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psAnaFbMe, TovixAlgCoreCommonFilterbankAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psAnaFbSpp, TovixAlgCoreCommonFilterbankAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSynFbMe, TovixAlgCoreCommonFilterbankSynthesisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psPostEqMe, TovixAlgCoreCommonFdEqualizerFree);
    TovixMedsigproFreeChild(&iResult, &ps->psFreqdemod, TovixAlgCoreMedsigproMesigproSigproFreqdemodulationFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSubselMe, TovixAlgCoreMedsigproMesigproSigproSubselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSubselRef, TovixAlgCoreMedsigproMesigproSigproSubselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSubselSignalRef, TovixAlgCoreMedsigproMesigproSigproSubselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psNoisered, TovixAlgCoreMedsigproMesigproSigproNoiseredFree);
    TovixMedsigproFreeChild(&iResult, &ps->psCombiner, TovixAlgCoreCommonCombinerFree);
    TovixMedsigproFreeChild(&iResult, &ps->psCombcon, TovixAlgCoreMedsigproMesigproSigproCombconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigsel, TovixAlgCoreCommonSigselFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
