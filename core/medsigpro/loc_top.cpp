#include "core/medsigpro/loc_top.h"

#include <cmath>

#include "core/medsigpro/loc_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproLoc tLoc;

// The sensor count is checked against the input count by init.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tLoc, bLocActive, "bLocActive").byDefault(1),
    TOVIX_PARAM(tLoc, bArraygeometryEnabled, "bArraygeometryEnabled").byDefault(1),
    TOVIX_PARAM(tLoc, bBpsrcEnabled, "bBpsrcEnabled").byDefault(0),
    TOVIX_PARAM(tLoc, bEqualizerEnabled, "bEqualizerEnabled").byDefault(0),
    TOVIX_PARAM(tLoc, bKalmanEnabled, "bKalmanEnabled").byDefault(0),
    TOVIX_PARAM(tLoc, bPosestEnabled, "bPosestEnabled").byDefault(0),
    TOVIX_PARAM(tLoc, bSiganaEnabled, "bSiganaEnabled").byDefault(0),
    TOVIX_PARAM(tLoc, bSigselEnabled, "bSigselEnabled").byDefault(0),
    TOVIX_PARAM(tLoc, eTargetType, "eTargetType").byDefault(1).range(0, 1).ownerChecks().comment(
        " % Coil = 0 / Sensor = 1"),
    TOVIX_PARAM(tLoc, iNumSensors, "iNumSensors").range(1, 1024).ownerChecks().shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Localization settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

int allChannels(const tLoc* ps)
{
    return TovixAlgCoreAtLeastOne(ps->iNumSensors + ps->iNumExcSignals);
}

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tLoc, ppfSigselOut, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tLoc, ppfEqOut, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tLoc, ppfSRCIn, allChannels(ps), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tLoc, ppfSRCOut, allChannels(ps), ps->iFrameshiftOut),
    TOVIX_MODULE_ARRAY(tLoc, ppfSRCOutExcSig, TovixAlgCoreAtLeastOne(ps->iNumExcSignals), ps->iFrameshiftOut),
    TOVIX_MODULE_ARRAY(tLoc, ppfSRCOutMedSig, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshiftOut),
    TOVIX_MODULE_ARRAY(tLoc, ppfLfMat, TovixAlgCoreAtLeastOne(ps->iNumGiven), ps->iNumPotSrc),
    TOVIX_MODULE_ARRAY(tLoc, ppfLim, 3, 2),
    TOVIX_MODULE_ARRAY(tLoc, piResPoints, 3),
    TOVIX_MODULE_ARRAY(tLoc, ppfPotSrc, ps->iNumPotSrc, 6),
    TOVIX_MODULE_ARRAY(tLoc, ppfGivenPos, TovixAlgCoreAtLeastOne(ps->iNumGiven), 3),
    TOVIX_MODULE_ARRAY(tLoc, ppfGivenDir, TovixAlgCoreAtLeastOne(ps->iNumGiven), 3),
    TOVIX_MODULE_ARRAY(tLoc, ppcAnaSig, allChannels(ps), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tLoc, ppcAnaSigIn, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tLoc, ppcAnaSigExc, TovixAlgCoreAtLeastOne(ps->iNumExcSignals), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tLoc, ppfSrcEstRaw, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
    TOVIX_MODULE_ARRAY(tLoc, ppfSrcEstEnh, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
    TOVIX_MODULE_ARRAY(tLoc, ppfSrcEstPrev, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tLoc, "Loc", "Localization", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

void setCounts(tLoc* ps)
{
    if (ps->eTargetType == 0)
    {
        ps->iNumGiven = ps->iNumSensors;
        ps->iNumTargets = ps->iNumExcSignals;
    }
    else if (ps->eTargetType == 1)
    {
        ps->iNumTargets = ps->iNumSensors;
        ps->iNumGiven = ps->iNumExcSignals;
    }
}

// Every enhanced estimate at the middle source of the grid list.
void startAtMiddleSource(tLoc* ps)
{
    const T_FLOAT* pfMiddle = ps->ppfPotSrc[int(ps->iNumPotSrc * 0.5)];
    for (int t = 0; t < ps->iNumTargets; ++t)
        for (int m = 0; m < 6; ++m)
        {
            ps->ppfSrcEstPrev[t][m] = pfMiddle[m];
            TovixAlgCoreFieldStore(&ps->ppfSrcEstEnh[t][m], pfMiddle[m]);
        }
}

void copyGeometry(tLoc* ps)
{
    const tTovixAlgCoreMedsigproLocArraygeometry* psGeo = ps->psArraygeometry;
    if (psGeo != nullptr)
    {
        TovixPalCopy2DFloat(psGeo->ppfLfMat, ps->ppfLfMat, ps->iNumGiven, ps->iNumPotSrc);
        TovixPalCopy2DFloat(psGeo->ppfPotDip, ps->ppfPotSrc, ps->iNumPotSrc, 6);
        TovixPalCopy2DFloat(psGeo->ppfLim, ps->ppfLim, 3, 2);
        TovixPalCopy2DFloat(psGeo->ppfInPos, ps->ppfGivenPos, ps->iNumGiven, 3);
        TovixPalCopy2DFloat(psGeo->ppfInDir, ps->ppfGivenDir, ps->iNumGiven, 3);
        for (int a = 0; a < 3; ++a)
            ps->piResPoints[a] = psGeo->piResPoints[a];
        return;
    }
    TovixPalSet2DFloatToValue(ps->ppfLfMat, TovixAlgCoreAtLeastOne(ps->iNumGiven), ps->iNumPotSrc, 1.0f);
    for (int a = 0; a < 3; ++a)
        ps->piResPoints[a] = 1;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLoc* TovixAlgCoreMedsigproLocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumInputSignals,
                                                        T_INT iNumExcSignals)
{
    TovixAlgCoreMessage("Initialization of the localization module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumInputSignals < 0 || iNumExcSignals < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tLoc* ps = TovixAlgCoreModuleCreate<tLoc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameshift = ps->iFrameshiftOut = iFrameshift;
    ps->fSampleRate = ps->fSampleRateOut = fSampleRate;
    ps->iNumInputSignals = ps->iNumSensors = iNumInputSignals;
    ps->iNumExcSignals = iNumExcSignals;
    ps->iNumPotSrc = 1;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    ps->iNumGiven = iNumExcSignals;
    ps->iNumTargets = ps->iNumSensors;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixLocIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    if (ps->iNumSensors > iNumInputSignals)
    {
        ps->iNumSensors = iNumInputSignals;
        TovixAlgCoreMessage("Number of Sensor signals set to number of input signals ...", TOVIX_MESSAGE_WARNING);
    }
    if (ps->iNumSensors < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Localization: iNumSensors %d is below 1. Set to 1.",
                             int(ps->iNumSensors));
        ps->iNumSensors = 1;
    }
    setCounts(ps);

    bool bFailed = false;
    if (ps->bSigselEnabled)
    {
        const T_INT iIn = iNumInputSignals, iOut = ps->iNumSensors;
        ps->psSigsel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, "Inputsignalsel",
                                                    "Input signal selection", iFrameshift, fSampleRate, iFrameshift,
                                                    1, &iIn, 1, &iOut);
        if (ps->psSigsel == nullptr)
        {
            TovixAlgCoreMessage("Localization: Input signal selection init failed!", TOVIX_MESSAGE_ERROR);
            ps->bSigselEnabled = 0;
            bFailed = true;
        }
    }
    if (!bFailed && ps->bEqualizerEnabled)
    {
        ps->psEqualizer =
            TovixAlgCoreCommonEqualizerFirInit(ps->psMemManagement, ps->psProfiler, psList, "SenSigEqualizer",
                                               "Sensor Signal Equalizer", "", iFrameshift, fSampleRate,
                                               ps->iNumSensors);
        if (ps->psEqualizer == nullptr)
        {
            ps->bEqualizerEnabled = 0;
            TovixAlgCoreMessage("Localization: Sensor signal equalizer init failed.", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    if (!bFailed && ps->bBpsrcEnabled)
    {
        ps->psBpsrc = TovixAlgCoreMedsigproLocBpsrcInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                        ps->iNumSensors + iNumExcSignals);
        if (ps->psBpsrc == nullptr)
            bFailed = true;
        else
        {
            ps->fSampleRateOut = ps->psBpsrc->fSampleRateOut;
            ps->iFrameshiftOut = ps->psBpsrc->iFrameshiftOut;
        }
    }
    ps->iFftSize = 1;
    while (ps->iFftSize < ps->iFrameshiftOut)
        ps->iFftSize *= 2;
    ps->iNumBins = ps->iFftSize / 2 + 1;
    if (!bFailed && ps->bArraygeometryEnabled)
    {
        ps->psArraygeometry =
            TovixAlgCoreMedsigproLocArraygeometryInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshiftOut,
                                                      ps->fSampleRateOut, ps->iNumGiven, ps->eTargetType);
        if (ps->psArraygeometry == nullptr)
            bFailed = true;
        else
            ps->iNumPotSrc = TovixAlgCoreAtLeastOne(ps->psArraygeometry->iNumPotDip);
    }
    if (!bFailed)
    {
        bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
                  (ps->bBpsrcEnabled && TovixAlgCoreModuleAllocArray(&kType, ps, "ppfSRCIn") != 0);
    }
    if (!bFailed)
        copyGeometry(ps);
    if (!bFailed && ps->bPosestEnabled)
    {
        ps->psPosest = TovixAlgCoreMedsigproLocPosestInit(
            ps->psMemManagement, ps->psProfiler, ps->iFrameshiftOut, ps->fSampleRateOut, ps->iNumSensors,
            iNumExcSignals, ps->iNumPotSrc, ps->eTargetType, ps->ppfLfMat, ps->ppfPotSrc, ps->piResPoints);
        bFailed = ps->psPosest == nullptr;
    }
    if (!bFailed && ps->bSiganaEnabled)
    {
        ps->psSigana = TovixAlgCoreCommonFilterbankAnalysisInit(
            ps->psMemManagement, ps->psProfiler, nullptr, "", "Sigana", nullptr, 0, ps->iFftSize, ps->iFrameshiftOut,
            ps->fSampleRateOut, ps->iNumSensors + iNumExcSignals, 0);
        if (ps->psSigana == nullptr)
        {
            TovixAlgCoreMessage("Localization: Analysis filterbank could not be initialized.", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
        else
            ps->psSigana->bActive = 1;
    }
    if (!bFailed && ps->bKalmanEnabled)
    {
        ps->psKalman = TovixAlgCoreMedsigproLocKalmanInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshiftOut,
                                                          ps->fSampleRateOut, ps->iNumTargets);
        bFailed = ps->psKalman == nullptr;
    }
    if (!bFailed)
        startAtMiddleSource(ps);
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        TovixAlgCoreMedsigproLocFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproLocProcess(tTovixAlgCoreMedsigproLoc* ps, T_FLOAT** ppfMedIn, T_FLOAT** ppfExcIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int S = ps->iNumSensors, E = ps->iNumExcSignals, T = ps->iNumTargets;
    const int F = ps->iFrameshift, Fo = ps->iFrameshiftOut;
    // Selection.
    if (ps->bSigselEnabled && TovixAlgCoreFieldLoad(&ps->psSigsel->bActive))
    {
        ps->apppfSigselIn[0] = ppfMedIn;
        ps->apppfSigselOut[0] = ps->ppfSigselOut;
        TovixAlgCoreCommonSigselProcess(ps->psSigsel, ps->apppfSigselIn, ps->apppfSigselOut);
    }
    else
        TovixPalCopy2DFloat(ppfMedIn, ps->ppfSigselOut, S, F);
    // Equaliser.
    if (ps->bEqualizerEnabled && TovixAlgCoreFieldLoad(&ps->psEqualizer->bActive))
        TovixAlgCoreCommonEqualizerFirProcess(ps->psEqualizer, ps->ppfSigselOut, ps->ppfEqOut);
    else
        TovixPalCopy2DFloat(ps->ppfSigselOut, ps->ppfEqOut, S, F);
    // Conversion of sensors and coils together.
    if (ps->bBpsrcEnabled)
    {
        TovixPalCopy2DFloat(ps->ppfEqOut, ps->ppfSRCIn, S, F);
        TovixPalCopy2DFloat(ppfExcIn, ps->ppfSRCIn + S, E, F);
        TovixAlgCoreMedsigproLocBpsrcProcess(ps->psBpsrc, ps->ppfSRCIn, ps->ppfSRCOut);
        TovixPalCopy2DFloat(ps->ppfSRCOut, ps->ppfSRCOutMedSig, S, Fo);
        TovixPalCopy2DFloat(ps->ppfSRCOut + S, ps->ppfSRCOutExcSig, E, Fo);
    }
    else
    {
        TovixPalCopy2DFloat(ps->ppfEqOut, ps->ppfSRCOutMedSig, S, Fo);
        TovixPalCopy2DFloat(ppfExcIn, ps->ppfSRCOutExcSig, E, Fo);
        TovixPalCopy2DFloat(ps->ppfSRCOutMedSig, ps->ppfSRCOut, S, Fo);
        TovixPalCopy2DFloat(ps->ppfSRCOutExcSig, ps->ppfSRCOut + S, E, Fo);
    }
    // Signal analysis.
    if (ps->bSiganaEnabled && TovixAlgCoreFieldLoad(&ps->psSigana->bActive))
    {
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psSigana, ps->ppfSRCOut, ps->ppcAnaSig);
        TovixPalCopy2DComplex(ps->ppcAnaSig, ps->ppcAnaSigIn, S, ps->iNumBins);
        TovixPalCopy2DComplex(ps->ppcAnaSig + S, ps->ppcAnaSigExc, E, ps->iNumBins);
    }
    // Position estimation.
    if (ps->bPosestEnabled && TovixAlgCoreFieldLoad(&ps->psPosest->bActive))
        TovixAlgCoreMedsigproLocPosestProcess(ps->psPosest, ps->ppfSRCOutMedSig, ps->ppfSRCOutExcSig,
                                              ps->ppfSrcEstRaw);
    else
        TovixPalSet2DFloatToZero(ps->ppfSrcEstRaw, T, 6);
    // Kalman filter.
    if (ps->bKalmanEnabled && TovixAlgCoreFieldLoad(&ps->psKalman->bActive))
        TovixAlgCoreMedsigproLocKalmanProcess(ps->psKalman, ps->ppfSrcEstRaw, ps->ppfSrcEstEnh);
    else
        for (int t = 0; t < T; ++t)
            for (int m = 0; m < 6; ++m)
                TovixAlgCoreFieldStore(&ps->ppfSrcEstEnh[t][m], ps->ppfSrcEstRaw[t][m]);
    // Values that are not finite keep the frame before; positions are held
    // inside the grid.  The windows read the enhanced estimates while frames
    // run: each is stored once, as one word.
    for (int t = 0; t < T; ++t)
    {
        T_FLOAT afEnh[6];
        T_FLOAT* pfPrev = ps->ppfSrcEstPrev[t];
        for (int m = 0; m < 6; ++m)
        {
            afEnh[m] = ps->ppfSrcEstEnh[t][m];
            if (!std::isfinite(afEnh[m]))
                afEnh[m] = pfPrev[m];
        }
        // A grid may run from a larger to a smaller limit: the interval is
        // the one the two limits span.
        for (int a = 0; a < 3; ++a)
        {
            const T_FLOAT fLo = std::fmin(ps->ppfLim[a][0], ps->ppfLim[a][1]);
            const T_FLOAT fHi = std::fmax(ps->ppfLim[a][0], ps->ppfLim[a][1]);
            if (afEnh[a] < fLo)
                afEnh[a] = fLo;
            if (afEnh[a] > fHi)
                afEnh[a] = fHi;
        }
        for (int m = 0; m < 6; ++m)
        {
            TovixAlgCoreFieldStore(&ps->ppfSrcEstEnh[t][m], afEnh[m]);
            pfPrev[m] = afEnh[m];
        }
    }
}

int TovixAlgCoreMedsigproLocReset(tTovixAlgCoreMedsigproLoc* ps)
{
    TovixPalSet2DFloatToZero(ps->ppfSigselOut, ps->iNumSensors, ps->iFrameshift);
    int iResult = 0;
    if (ps->bEqualizerEnabled && ps->psEqualizer != nullptr)
        iResult = TovixAlgCoreCommonEqualizerFirReset(ps->psEqualizer);
    if (iResult == 0 && ps->bBpsrcEnabled && ps->psBpsrc != nullptr)
        iResult = TovixAlgCoreMedsigproLocBpsrcReset(ps->psBpsrc);
    if (iResult == 0 && ps->bPosestEnabled && ps->psPosest != nullptr)
        iResult = TovixAlgCoreMedsigproLocPosestReset(ps->psPosest);
    if (iResult == 0 && ps->bSiganaEnabled && ps->psSigana != nullptr)
        iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psSigana);
    if (iResult == 0 && ps->bKalmanEnabled && ps->psKalman != nullptr)
        iResult = TovixAlgCoreMedsigproLocKalmanReset(ps->psKalman);
    startAtMiddleSource(ps);
    return iResult;
}

int TovixAlgCoreMedsigproLocFree(tTovixAlgCoreMedsigproLoc* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = TovixAlgCoreCommonSigselFree(ps->psSigsel);
    ps->psSigsel = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreMedsigproLocBpsrcFree(ps->psBpsrc);
        ps->psBpsrc = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreMedsigproLocPosestFree(ps->psPosest);
        ps->psPosest = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psSigana);
        ps->psSigana = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreMedsigproLocKalmanFree(ps->psKalman);
        ps->psKalman = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreMedsigproLocArraygeometryFree(ps->psArraygeometry);
        ps->psArraygeometry = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonEqualizerFirFree(ps->psEqualizer);
        ps->psEqualizer = nullptr;
    }
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
