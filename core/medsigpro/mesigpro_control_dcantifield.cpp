#include "core/medsigpro/mesigpro_control_dcantifield.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproControlDcantifield tDcaf;

// The written spellings are the parameter object's layout.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDcaf, fControlP, "fControlP").db().byDefault(-100.0).written("%p fControlP            "),
    TOVIX_PARAM(tDcaf, fControlI, "fControlI").db().byDefault(-120.0).written("%p fControlI            "),
    TOVIX_PARAM(tDcaf, fSmoothingConstant, "fSmoothingConstant").smoothing()
        .written("%p fSmoothingConstant   "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("DC anti-field control settings", kSettings);

#define DCAF_CH ps->iNumChannels
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tDcaf, piCostfunctionCarrierBin, "piCostfunctionCarrierBin%d", DCAF_CH).byDefault(9661)
        .min(0).written("%p piCostfunctionCarrierBin %d            "),
    TOVIX_PARAM_ARRAY(tDcaf, piCostfunctionPilotBin, "piCostfunctionPilotBin%d", DCAF_CH).min(0)
        .written("%p piCostfunctionPilotBin   %d            "),
    TOVIX_PARAM_ARRAY(tDcaf, pfOffset, "pfOffset%d", DCAF_CH).byDefault(0)
        .written("%p pfOffset                 %d           "),
    TOVIX_PARAM_ARRAY(tDcaf, pbInvertDirection, "pbInvertDirection%d", DCAF_CH).byDefault(0)
        .written("%p pbInvertDirection        %d           "),
    TOVIX_PARAM_ARRAY(tDcaf, pbActiveControl, "pbActiveControl%d", DCAF_CH).byDefault(0)
        .written("%p pbActiveControl          %d           "),
};
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("DC anti-field control channels", kChannels);

// Written by the parameter object, never read back.
const tTovixAlgCoreParam kWritten[] = {
    TOVIX_PARAM(tDcaf, bActive, "bActive").byDefault(1).written("%p bActive              "),
};
const tTovixAlgCoreParamTable kWrittenTable = TOVIX_PARAM_TABLE("DC anti-field control activation", kWritten);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable, &kWrittenTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDcaf, piCostfunctionCarrierBin, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, piCostfunctionPilotBin, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfOffset, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfLowerSideband, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfUpperSideband, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pbActiveControl, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pbInvertDirection, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfCostfunction, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfSmoothedCostfunction, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfOutput, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfControlIPart, TovixAlgCoreAtLeastOne(DCAF_CH)),
};
#undef DCAF_CH
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tDcaf, "DCantifield", "DC anti field control", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// A lower sideband at or below this magnitude gives no usable ratio.
const T_FLOAT kLowerFloor = 1e-20f;

bool finite(T_FLOAT f)
{
    return std::isfinite(f);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproControlDcantifieldGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproControlDcantifield* TovixAlgCoreMedsigproMesigproControlDcantifieldInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iFftOrder, T_INT iNumSubbands, const tTovixAlgCoreConfig* psConfig)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 0 || iFftOrder < 2 ||
        iNumSubbands != iFftOrder / 2 + 1)
        return nullptr;
    tDcaf* ps = TovixAlgCoreModuleCreate<tDcaf>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, ps, iFrameshift, fSampleRate);
    ps->fSmoothingConstant = 0.99f;
    // The pilot distance of 11 Hz: the quotient in single precision, the
    // rounding in double.
    const T_FLOAT fPilot = 11.0f / fSampleRate * T_FLOAT(iFftOrder);
    for (int i = 0; i < iNumChannels; ++i)
        ps->piCostfunctionPilotBin[i] = T_INT(double(fPilot) + 0.5);
    ps->bActive = 1;
    const char* pcPrefix = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    for (int i = 0; i < iNumChannels; ++i)
        TovixAlgCoreParamTableReadRow(&kChannelsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate, i);
    return ps;
}

void TovixAlgCoreMedsigproMesigproControlDcantifieldProcess(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps,
                                                            T_FLOAT** ppfIn, tTovixAlgCoreComplex** ppcSpectrum,
                                                            tTovixAlgCoreCommonSiggenExternalControl* psControl)
{
    (void)ppfIn;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int nb = ps->iNumSubbands;
    const T_FLOAT fI = TovixAlgCoreFieldLoad(&ps->fControlI);
    const T_FLOAT fP = TovixAlgCoreFieldLoad(&ps->fControlP);
    const T_FLOAT fAlpha = TovixAlgCoreFieldLoad(&ps->fSmoothingConstant);
    for (int i = 0; i < C; ++i)
    {
        const int c = TovixAlgCoreFieldLoad(&ps->piCostfunctionCarrierBin[i]);
        const int p = TovixAlgCoreFieldLoad(&ps->piCostfunctionPilotBin[i]);
        const long lLow = long(c) - long(p), lHigh = long(c) + long(p);
        if (lLow < 0 || lHigh < 0 || lLow >= nb || lHigh >= nb)
        {
            char pcText[160];
            TovixAlgCoreFormatString(pcText, int(sizeof(pcText)),
                                     "DC anti field control: channel %d: sidebands %d +- %d outside the %d subbands, "
                                     "channel skipped.",
                                     i, c, p, nb);
            TovixAlgCoreMessageLimited(&ps->sBinMessages, pcText, TOVIX_MESSAGE_WARNING);
            continue;
        }
        const tTovixAlgCoreComplex* pcX = ppcSpectrum[i];
        const T_FLOAT fUpper = std::sqrt(pcX[lHigh].re * pcX[lHigh].re + pcX[lHigh].im * pcX[lHigh].im);
        const T_FLOAT fLower = std::sqrt(pcX[lLow].re * pcX[lLow].re + pcX[lLow].im * pcX[lLow].im);
        TovixAlgCoreFieldStore(&ps->pfLowerSideband[i], fLower);
        TovixAlgCoreFieldStore(&ps->pfUpperSideband[i], fUpper);
        // Without a lower sideband the ratio says nothing: cost, smoothing
        // and integral keep their values.
        const T_FLOAT fRatio = fLower > kLowerFloor ? fUpper / fLower : 0.0f;
        if (!(fLower > kLowerFloor) || !finite(fRatio))
            continue;
        const T_FLOAT fSmoothedOld = ps->pfSmoothedCostfunction[i];
        const T_FLOAT fSmoothed = fSmoothedOld + (fRatio - fSmoothedOld) * fAlpha;
        TovixAlgCoreFieldStore(&ps->pfCostfunction[i], fRatio);
        TovixAlgCoreFieldStore(&ps->pfSmoothedCostfunction[i], fSmoothed);
        if (TovixAlgCoreFieldLoad(&ps->pbActiveControl[i]))
        {
            const T_FLOAT fIPart = ps->pfControlIPart[i] + (1.0f - fSmoothed) * fI;
            const T_FLOAT fOutput = (1.0f - fSmoothed) * fP + fIPart;
            if (finite(fIPart) && finite(fOutput))
            {
                TovixAlgCoreFieldStore(&ps->pfControlIPart[i], fIPart);
                TovixAlgCoreFieldStore(&ps->pfOutput[i], fOutput);
            }
        }
    }

    tTovixAlgCoreCommonSiggenDcgenExternalControl* psDc = psControl != nullptr ? psControl->psDcgenControl : nullptr;
    if (psDc == nullptr)
        return;
    const int iNumDc = psDc->iNumChannels < C ? psDc->iNumChannels : C;
    for (int i = 0; i < iNumDc; ++i)
    {
        const T_FLOAT fOffset = TovixAlgCoreFieldLoad(&ps->pfOffset[i]);
        T_FLOAT fValue = fOffset;
        if (TovixAlgCoreFieldLoad(&ps->pbActiveControl[i]))
            fValue = TovixAlgCoreFieldLoad(&ps->pbInvertDirection[i]) ? fOffset - ps->pfOutput[i]
                                                                      : ps->pfOutput[i] + fOffset;
        psDc->pbActive[i] = 1;
        // A value that is not finite never reaches the coil: the last one
        // stays.
        if (finite(fValue))
            psDc->pfAmplitude[i] = fValue;
    }
}

int TovixAlgCoreMedsigproMesigproControlDcantifieldReset(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps)
{
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        TovixAlgCoreFieldStore(&ps->pfCostfunction[i], 1.0f);
        TovixAlgCoreFieldStore(&ps->pfSmoothedCostfunction[i], 1.0f);
        TovixAlgCoreFieldStore(&ps->pfOutput[i], 0.0f);
        TovixAlgCoreFieldStore(&ps->pfControlIPart[i], 0.0f);
    }
    return 0;
}

int TovixAlgCoreMedsigproMesigproControlDcantifieldFree(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
