/*
 * Runs noise reduction on subband spectra as a chain of up to three children: cancellation,
 * control and suppression. The parent owns the exchange buffers through which they work together,
 * and hands them over as arguments in each Process call. The cancellation runs before the control,
 * so steps and switches that the control leaves in the buffers reach the cancellation one frame
 * later. The suppression is implemented here as well: it derives a gain per channel and subband
 * from the noise and signal magnitudes and scales the spectra in place. Each child is created in
 * Init only when its flag is set there.
 */
#include "core/medsigpro/mesigpro_noisered.h"

#include <cstdio>

#include "core/medsigpro/medsigpro_child.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigproNoisered tNr;
typedef tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp tSupp;

const char kFileName[] = "medsigpro_mesigpro.ini";

// All flags default to 0: without entries in the settings no child is created and Process leaves
// the spectra as they are.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNr, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tNr, bCanEnabled, "bCanEnabled").byDefault(0),
    TOVIX_PARAM(tNr, bControlEnabled, "bControlEnabled").byDefault(0),
    TOVIX_PARAM(tNr, bSigselNoiseEnabled, "bSigselNoiseEnabled").byDefault(0),
    TOVIX_PARAM(tNr, bSuppEnabled, "bSuppEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME noise reduction settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Extents are at least one, so that element [0][0][0] exists even without ME or reference
// channels; Process writes its step marker there. The expressions read fields of ps, which Init
// must set before allocating.
#define I1 TovixAlgCoreAtLeastOne(ps->iNumMe)
#define J1 TovixAlgCoreAtLeastOne(ps->iNumRef)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNr, ppcSpecMeInSubBeforeCan, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNr, ppfFilterOutMag, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNr, ppfNoiseMag, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNr, ppfMagMe, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNr, pppfStepsize, I1, J1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNr, pppbActive, I1, J1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNr, ppcErrorFreqDomain, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNr, pppfFilterWeight, I1, J1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNr, pppfWeightFilterOutput, I1, J1, ps->iNumSubbands),
};
const tTovixAlgCoreModuleArray kSuppArrays[] = {
    TOVIX_MODULE_ARRAY(tSupp, pfSpectralFloor, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tSupp, ppfAttFactor, TovixAlgCoreAtLeastOne(ps->iNumMe), ps->iNumSubbands),
};
#undef I1
#undef J1
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNr, "Noisered", "Noise reduction", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));
// No settings table: Init gives the suppression its fixed values.
const tTovixAlgCoreModuleType kSuppType =
    TOVIX_MODULE_TYPE(tSupp, "Supp", "Noise suppression", TOVIX_MODULE_PROFILER_ALWAYS, kSuppArrays,
                      TOVIX_MODULE_COUNT(kSuppArrays), nullptr, 0);

// Every path adapting, as the cancellation runs without the control.
void allPathsOn(tNr* ps)
{
    // The same extents as in the array table above; the two have to change together.
    const int I = TovixAlgCoreAtLeastOne(ps->iNumMe), J = TovixAlgCoreAtLeastOne(ps->iNumRef), K = ps->iNumSubbands;
    for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
            for (int k = 0; k < K; ++k)
                ps->pppbActive[i][j][k] = 1;
}

// Exchange buffers to their start values: output weights 1, steps 0; the
// adaptation switches all on until a control writes them.
void resetExchange(tNr* ps)
{
    const int I = TovixAlgCoreAtLeastOne(ps->iNumMe), J = TovixAlgCoreAtLeastOne(ps->iNumRef), K = ps->iNumSubbands;
    // Zero noise magnitudes make the suppression gain 1, so after a reset it lets the spectra
    // through until a noise estimate arrives.
    TovixPalSet2DComplexToZero(ps->ppcSpecMeInSubBeforeCan, I, K);
    TovixPalSet2DComplexToZero(ps->ppcErrorFreqDomain, I, K);
    TovixPalSet2DFloatToZero(ps->ppfMagMe, I, K);
    TovixPalSet2DFloatToZero(ps->ppfNoiseMag, I, K);
    TovixPalSet2DFloatToZero(ps->ppfFilterOutMag, I, K);
    for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
            for (int k = 0; k < K; ++k)
            {
                ps->pppfStepsize[i][j][k] = 0.0f;
                ps->pppfWeightFilterOutput[i][j][k] = 1.0f;
                ps->pppbActive[i][j][k] = 1;
            }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppGetType()
{
    return &kSuppType;
}

// Needs at least one subband and a positive rate, while zero ME channels are accepted. On failed
// allocation the module is freed again and the caller gets null.
tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumSubbands, T_INT iFftSize)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMe < 0 || iNumSubbands < 1)
        return nullptr;
    tSupp* ps =
        TovixAlgCoreModuleCreate<tSupp>(&kSuppType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->iNumSubbands = iNumSubbands;
    ps->iFftSize = iFftSize;
    ps->iNumMe = iNumMe;
    ps->fFloor = 0.1f;
    if (TovixAlgCoreModuleAllocArrays(&kSuppType, ps) != 0)
    {
        TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppFree(ps);
        return nullptr;
    }
    // Process reads the floor per subband, so a later change of fFloor alone has no effect on the
    // gains.
    for (int k = 0; k < iNumSubbands; ++k)
        ps->pfSpectralFloor[k] = ps->fFloor;
    return ps;
}

// Computes a recursive gain for each channel and subband and applies it to ppcMe. The two
// magnitude arrays are only read, so ppfMagMe still describes the signal before suppression
// afterwards.
void TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppProcess(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* ps, tTovixAlgCoreComplex** ppcMe, T_FLOAT** ppfNoiseMag,
    T_FLOAT** ppfMagMe)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    for (int i = 0; i < ps->iNumMe; ++i)
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            const T_FLOAT a = ppfMagMe[i][k], b = ppfNoiseMag[i][k];
            const T_FLOAT g = ps->ppfAttFactor[i][k];
            // Twice the noise power over the signal power, the latter weighted by the previous
            // gain. Limiting that gain to at least 0.5 means a low value can at most double the
            // noise term. With a = 1, b = 0.2 and g = 1 the new gain is 0.92, in the next frame
            // about 0.913. The small constant keeps the division defined for a = 0.
            T_FLOAT gNew = 1.0f - 2.0f * b * b / ((g > 0.5f ? g : 0.5f) * a * a + 1e-10f);
            // The subtraction can fall far below zero when noise dominates; the floor keeps the
            // gain between 0.1 and 1. With a = 1, b = 0.5 and g = 1 the gain is 0.5, then 0 in the
            // next frame, raised to 0.1.
            if (gNew < ps->pfSpectralFloor[k])
                gNew = ps->pfSpectralFloor[k];
            ps->ppfAttFactor[i][k] = gNew;
        }
    for (int i = 0; i < ps->iNumMe; ++i)
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            // One real gain on both parts changes the magnitude and keeps the phase.
            ppcMe[i][k].re *= ps->ppfAttFactor[i][k];
            ppcMe[i][k].im *= ps->ppfAttFactor[i][k];
        }
}

int TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppFree(tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kSuppType, ps);
}

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproNoiseredGetType()
{
    return &kType;
}

// Builds the parent first, then the enabled children beneath it. bOk links the steps: after the
// first failure no further child is created, everything built so far is freed and null is
// returned.
tTovixAlgCoreMedsigproMesigproSigproNoisered* TovixAlgCoreMedsigproMesigproSigproNoiseredInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumRef, T_INT iNumSubbands, T_INT iFftSize,
    T_FLOAT fWindowPower)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMe < 0 || iNumRef < 0 || iNumSubbands < 1 ||
        pcKey == nullptr)
        return nullptr;
    tNr* ps = TovixAlgCoreModuleCreate<tNr>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMe = iNumMe;
    ps->iNumRef = iNumRef;
    ps->iNumSubbands = iNumSubbands;
    ps->iFftSize = iFftSize;
    ps->fWindowPower = fWindowPower;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    // The flags must be read before the children are built, since they decide which ones are.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    bool bOk = TovixAlgCoreModuleAllocArrays(&kType, ps) == 0;
    char acKey[TOVIX_TEXT_SIZE];
    if (bOk && ps->bCanEnabled)
    {
        // Each child gets its own settings key made from the parent's: "Noisered" becomes
        // "NoiseredCan", and likewise with "Supp" and "Control". This is why a null pcKey is
        // rejected above.
        std::snprintf(acKey, sizeof(acKey), "%sCan", pcKey);
        ps->psNoisecan = TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanInit(
            ps->psMemManagement, ps->psProfiler, acKey, iFrameshift, fSampleRate, iNumSubbands, iFftSize, iNumMe,
            iNumRef);
        bOk = ps->psNoisecan != nullptr;
        if (!bOk)
            ps->bCanEnabled = 0;
    }
    if (bOk && ps->bSuppEnabled)
    {
        std::snprintf(acKey, sizeof(acKey), "%sSupp", pcKey);
        ps->psNoisesupp = TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppInit(
            ps->psMemManagement, ps->psProfiler, acKey, iFrameshift, fSampleRate, iNumMe, iNumSubbands, iFftSize);
        bOk = ps->psNoisesupp != nullptr;
        if (!bOk)
            ps->bSuppEnabled = 0;
    }
    if (bOk && ps->bControlEnabled)
    {
        std::snprintf(acKey, sizeof(acKey), "%sControl", pcKey);
        ps->psControl = TovixAlgCoreMedsigproMesigproSigproNoiseredControlInit(
            ps->psMemManagement, ps->psProfiler, acKey, iFrameshift, fSampleRate, iNumMe, iNumRef, iNumSubbands,
            iFftSize, fWindowPower);
        bOk = ps->psControl != nullptr;
        if (!bOk)
            ps->bControlEnabled = 0;
    }
    if (!bOk)
    {
        TovixAlgCoreMedsigproMesigproSigproNoiseredFree(ps);
        return nullptr;
    }
    // Must follow the allocation, as it writes into the exchange buffers. It gives the first frame
    // defined steps, switches and weights, because the cancellation reads them before a control
    // has run.
    resetExchange(ps);
    return ps;
}

// Order matters: the control takes the buffers the cancellation has worked on in this frame, and
// the suppression takes the noise magnitudes after the control. Only the control and the
// suppression are given ppfNoiseMag, so without a control it stays zero and the suppression gain
// is 1.
void TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(tTovixAlgCoreMedsigproMesigproSigproNoisered* ps,
                                                        tTovixAlgCoreComplex** ppcMe, tTovixAlgCoreComplex** ppcRef,
                                                        tTovixAlgCoreComplex** ppcSignalRef)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const bool bCan = TovixMedsigproChildRuns(&ps->bCanEnabled, ps->psNoisecan);
    if (bCan)
        TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanProcess(
            ps->psNoisecan, ppcMe, ppcRef, ps->pppbActive, ps->pppfStepsize, ps->ppfMagMe, ps->ppcErrorFreqDomain,
            ps->ppcSpecMeInSubBeforeCan, ps->pppfFilterWeight, ps->pppfWeightFilterOutput);
    if (TovixMedsigproChildRuns(&ps->bControlEnabled, ps->psControl))
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlProcess(
            ps->psControl, ps->ppcSpecMeInSubBeforeCan, ppcMe, ppcRef, ppcSignalRef, ps->ppcErrorFreqDomain,
            ps->pppfFilterWeight, ps->ppfFilterOutMag, ps->pppbActive, ps->pppfStepsize, ps->ppfNoiseMag,
            ps->ppfMagMe, ps->pppfWeightFilterOutput);
    // Without the control every path adapts and the cancellation takes its
    // fixed step (marker -1 in the first step size).
    else if (TovixAlgCoreFieldLoad(&ps->bCanEnabled))
    {
        // Set after this frame's cancellation, so it counts from the next frame on; the first
        // frame after a reset still finds step 0.
        ps->pppfStepsize[0][0][0] = -1.0f;
        // Without a control object the switches still hold the 1 from resetExchange. If one exists
        // but is switched off, it may have left some paths off.
        if (ps->psControl != nullptr)
            allPathsOn(ps);
    }
    if (TovixMedsigproChildRuns(&ps->bSuppEnabled, ps->psNoisesupp))
        TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppProcess(ps->psNoisesupp, ppcMe, ps->ppfNoiseMag,
                                                                    ps->ppfMagMe);
}

int TovixAlgCoreMedsigproMesigproSigproNoiseredReset(tTovixAlgCoreMedsigproMesigproSigproNoisered* ps)
{
    resetExchange(ps);
    if (ps->psNoisecan != nullptr)
    {
        // An error here returns at once, before the control is reset; the exchange buffers are
        // already back at their start values by then.
        const int iResult = TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanReset(ps->psNoisecan);
        if (iResult != 0)
            return iResult;
    }
    if (ps->psControl != nullptr)
        return TovixAlgCoreMedsigproMesigproSigproNoiseredControlReset(ps->psControl);
    return 0;
}

// Also called by Init on a partly built module, where some children do not exist yet. The children
// were created on this module's memory management, so they go before the module itself is
// finished.
int TovixAlgCoreMedsigproMesigproSigproNoiseredFree(tTovixAlgCoreMedsigproMesigproSigproNoisered* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    // iResult is passed through all three child frees and into the final step, so a failure of one
    // child does not stop the others from being freed.
    TovixMedsigproFreeChild(&iResult, &ps->psNoisecan, TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanFree);
    TovixMedsigproFreeChild(&iResult, &ps->psControl, TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree);
    TovixMedsigproFreeChild(&iResult, &ps->psNoisesupp, TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
