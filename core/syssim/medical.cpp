/*
 * Simulates one frame of a sensor array as a chain of optional child modules that hand buffers to
 * each other. Init settles the sensor counts first, since they size the children and the buffers,
 * then builds the children that are switched on and allocates the buffers last. Process runs the
 * chain in signal order, and a stage that does not run is replaced by a copy, a conversion or
 * zeros, so later stages find their input filled. The excitation and coil rows share one buffer
 * through two views, which lets a single converter handle both. A required child that cannot be
 * made undoes the whole instance through the same Free that ends a normal life.
 */
#include "core/syssim/medical.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSyssimMedical tMed;

// The switches decide which children Init builds, so setting one later does not create a child.
// The four counts size both the arrays below and the children, so they must not change once Init
// is done.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMed, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tMed, bMeDesiredSignalsEnabled, "bMeDesiredSignalsEnabled").byDefault(0).written("%p bMeDesiredSignalsEnabled"),
    TOVIX_PARAM(tMed, bNervSignalsEnabled, "bNervSignalsEnabled").byDefault(0).written("%p bNervSignalsEnabled"),
    TOVIX_PARAM(tMed, bMechNoiseSignalsEnabled, "bMechNoiseSignalsEnabled").byDefault(0).written("%p bMechNoiseSignalsEnabled"),
    TOVIX_PARAM(tMed, bSenSimEnabled, "bSenSimEnabled").byDefault(0).written("%p bSenSimEnabled"),
    TOVIX_PARAM(tMed, bSigselMeInEnabled, "bSigselMeInEnabled").byDefault(0).written("%p bSigselMeInEnabled"),
    TOVIX_PARAM(tMed, bSigselMeOutEnabled, "bSigselMeOutEnabled").byDefault(0).written("%p bSigselMeOutEnabled"),
    TOVIX_PARAM(tMed, bDacEnabled, "bDacEnabled").byDefault(0).written("%p bDacEnabled"),
    TOVIX_PARAM(tMed, bAdcEnabled, "bAdcEnabled").byDefault(0).written("%p bAdcEnabled"),
    TOVIX_PARAM(tMed, bCoilEnabled, "bCoilEnabled").byDefault(0).written("%p bCoilEnabled"),
    TOVIX_PARAM(tMed, iNumDeltaeSensors, "iNumDeltaeSensors")
        .byDefault(2)
        .range(0, TOVIX_SYSSIM_MEDICAL_MAX_SENSORS)
        .shape()
        .written("%p iNumDeltaeSensors"),
    TOVIX_PARAM(tMed, iNumMfcSensors, "iNumMfcSensors")
        .byDefault(2)
        .range(0, TOVIX_SYSSIM_MEDICAL_MAX_SENSORS)
        .shape()
        .written("%p iNumMfcSensors"),
    TOVIX_PARAM(tMed, iNumMISensors, "iNumMISensors")
        .byDefault(0)
        .range(0, TOVIX_SYSSIM_MEDICAL_MAX_SENSORS)
        .shape()
        .written("%p iNumMISensors"),
    TOVIX_PARAM(tMed, iNumFluxSensors, "iNumFluxSensors")
        .byDefault(0)
        .range(0, TOVIX_SYSSIM_MEDICAL_MAX_SENSORS)
        .shape()
        .written("%p iNumFluxSensors"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Medical system simulation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are read from ps at allocation time, so the sensor counts must be final by then.
// ppfDac holds the excitation rows followed by the coil rows: with 2 delta-E sensors out of 4 in
// all it has 2 + 4 = 6 rows. ppfReadOutVoltage and ppfCoilIn have no entry because they only point
// into ppfDac.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMed, ppdB, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMed, ppfTrigger, TovixAlgCoreAtLeastOne(ps->iNumTriggerChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMed, ppfNerveSignal, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMed, ppfAdditionalB, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMed, ppfDesiredB, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMed, ppfMechNoise, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMed, ppfAdc, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMed, ppfDac, TovixAlgCoreAtLeastOne(ps->iNumDeltaeSensors + ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMed, ppfMeasured, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
};
// Create, array allocation, array release and destroy must all be given this same description,
// because it tells them which arrays belong to the instance.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMed, "Simulation", "Simulation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The null test comes first because a child that was switched off at init has no bActive to read.
// The flag is loaded anew on each call, so a child can be switched on or off between frames.
template <typename T>
bool runs(const T* psChild)
{
    return psChild != nullptr && TovixAlgCoreFieldLoad(&psChild->bActive);
}

// Works on a half-built instance because Free skips children that are still null. The list pointer
// must be null if the list has already been freed, otherwise it would be freed twice.
tMed* failInit(tMed* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreSyssimMedicalFree(ps);
    return nullptr;
}

// Logs the child's result; false (flag cleared) when it was not made.
bool report(const void* pvChild, T_BOOL* pbFlag, const char* pcFailed, const char* pcDone)
{
    // For required children only: the callers answer false with failInit, so the cleared flag
    // matters just until the instance is gone.
    if (pvChild == nullptr)
    {
        *pbFlag = 0;
        TovixAlgCoreMessage(pcFailed, TOVIX_MESSAGE_ERROR);
        return false;
    }
    TovixAlgCoreMessage(pcDone, TOVIX_MESSAGE_DEBUG);
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedical* TovixAlgCoreSyssimMedicalInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
                                                          const char* pcSuffix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                                          T_INT iNumChannelsOut)
{
    // Written as !(x > 0) so that a NaN sample rate is refused too, which x <= 0 would let
    // through. Channel counts of zero are allowed.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannelsIn < 0 || iNumChannelsOut < 0)
    {
        TovixAlgCoreMessage("Medical system simulation: invalid frameshift, sample rate or channel counts.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tMed* ps = TovixAlgCoreModuleCreate<tMed>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey,
                                              pcSuffix);
    if (ps == nullptr)
        return nullptr;
    // The children's keys are built from the module key held by the memory manager: with
    // "SimMedical" the input selection reads its settings under "SimMedicalSigselMeIn".
    const char* pcPrefix = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iNumChannelsOut = iNumChannelsOut;
    ps->iNumTriggerChannels = 1;
    // Defaults go in before the file is read, so a key that is absent leaves a defined value
    // behind.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // The list stays open after the own settings are read because most children take their keys
    // from it. It is freed once they are built, or by failInit.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim_medical.ini");
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
    // The range check on each count cannot catch this, since four counts of up to 64 may add up to
    // 256. For example 40 delta-E and 30 MFC sensors pass one by one, but their 70 exceeds 64, and
    // all four counts fall back together to 2, 2, 0 and 0.
    if (ps->iNumFluxSensors + ps->iNumMISensors + ps->iNumMfcSensors + ps->iNumDeltaeSensors >
        TOVIX_SYSSIM_MEDICAL_MAX_SENSORS)
    {
        // The coupling matrices grow with the square of the array.
        char pcText[TOVIX_TEXT_SIZE];
        TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                 "syssim_medical.ini: %d sensors exceed the maximum of %d, using 2 delta-E and 2 MFC "
                                 "sensors.",
                                 static_cast<int>(ps->iNumFluxSensors + ps->iNumMISensors + ps->iNumMfcSensors +
                                                  ps->iNumDeltaeSensors),
                                 static_cast<int>(TOVIX_SYSSIM_MEDICAL_MAX_SENSORS));
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        ps->iNumDeltaeSensors = 2;
        ps->iNumMfcSensors = 2;
        ps->iNumMISensors = 0;
        ps->iNumFluxSensors = 0;
    }
    // Derived only after the fallback above, so that they match the counts in use. With 2 delta-E,
    // 2 MFC, 1 MI and 1 flux-gate sensor this gives 4 ME sensors and 6 in all.
    ps->iNumMeSensors = ps->iNumMfcSensors + ps->iNumDeltaeSensors;
    ps->iNumSensors = ps->iNumFluxSensors + ps->iNumMISensors + ps->iNumMeSensors;

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int F = iFrameshift;
    const int S = ps->iNumSensors;
    const int nD = ps->iNumDeltaeSensors;
    char pcChild[TOVIX_TEXT_SIZE];
    if (ps->bSigselMeInEnabled)
    {
        const T_INT piIn[1] = {iNumChannelsIn};
        // The group order, excitations, coil drives and trigger, must stay the same as that of
        // appfOut in Process, because the selection knows the groups only by position.
        const T_INT piOut[3] = {nD, S, ps->iNumTriggerChannels};
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSigselMeIn", pcPrefix);
        ps->psSigselMeIn = TovixAlgCoreCommonSigselInit(psMem, psProf, psList, pcChild, "ME in", F, fSampleRate, F, 1,
                                                        piIn, 3, piOut);
        if (ps->psSigselMeIn == nullptr)
            return failInit(ps, psList);
        // Forced on after init, so bSigselMeInEnabled alone decides whether the selection starts
        // out running.
        ps->psSigselMeIn->bActive = 1;
    }
    if (ps->bSigselMeOutEnabled)
    {
        // The four groups are ME, MI and flux-gate rows of the converted signals and then the
        // desired field for every sensor, 2 * S rows together. Process must pass its buffers in
        // this order.
        const T_INT piIn[4] = {ps->iNumMeSensors, ps->iNumMISensors, ps->iNumFluxSensors, S};
        const T_INT piOut[1] = {iNumChannelsOut};
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSigselMeOut", pcPrefix);
        ps->psSigselMeOut = TovixAlgCoreCommonSigselInit(psMem, psProf, psList, pcChild, "ME out", F, fSampleRate, F,
                                                         4, piIn, 1, piOut);
        if (ps->psSigselMeOut == nullptr)
            return failInit(ps, psList);
        ps->psSigselMeOut->bActive = 1;
    }
    if (ps->bMeDesiredSignalsEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSiggenMEDesired", pcPrefix);
        ps->psSiggenMEDesired =
            TovixAlgCoreCommonSiggenInit(psMem, psProf, psList, pcChild, "Signalgenerator", F, fSampleRate, S);
        if (!report(ps->psSiggenMEDesired, &ps->bMeDesiredSignalsEnabled,
                    "Initialization desired signal generator failed!",
                    "Initialization desired signal generator successful."))
            return failInit(ps, psList);
    }
    if (ps->bMechNoiseSignalsEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSiggenMechNoise", pcPrefix);
        ps->psSiggenMechNoise =
            TovixAlgCoreCommonSiggenInit(psMem, psProf, psList, pcChild, "Signalgenerator", F, fSampleRate, S);
        if (!report(ps->psSiggenMechNoise, &ps->bMechNoiseSignalsEnabled,
                    "Initialization mechanic noise signal generator failed!",
                    "Initialization mechanic noise signal generator successful."))
            return failInit(ps, psList);
    }
    // The nerve signal generator and the sensor simulation are optional: one
    // that cannot be made leaves its path switched off.
    if (ps->bNervSignalsEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sNerveSiggen", pcPrefix);
        ps->psNerveSignalGenerator = TovixAlgCoreCommonNerveSiggenInit(psMem, psProf, psList, pcChild,
                                                                       "NerveSignalGenerator", F, fSampleRate, S);
        // The switch follows the result, so Process and anyone reading the flag see the path as
        // off when the generator is missing. Init carries on without it.
        ps->bNervSignalsEnabled = ps->psNerveSignalGenerator != nullptr;
    }
    if (ps->bSenSimEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSenSim", pcPrefix);
        // Takes no list, unlike the other children, because it reads a file of its own. The four
        // counts are passed separately rather than as a sum, so their order in the call matters.
        ps->psSenSim = TovixAlgCoreSyssimMedicalSensimInit(psMem, psProf, pcChild, F, fSampleRate, nD,
                                                           ps->iNumMfcSensors, ps->iNumFluxSensors,
                                                           ps->iNumMISensors);
        ps->bSenSimEnabled = ps->psSenSim != nullptr;
    }
    if (ps->bAdcEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sAdc", pcPrefix);
        ps->psAdc = TovixAlgCoreSyssimMedicalAdcInit(psMem, psProf, psList, pcChild, F, fSampleRate, S);
        if (!report(ps->psAdc, &ps->bAdcEnabled, "Initialization analog digital converter failed!",
                    "Initialization analog digital converter successful."))
            return failInit(ps, psList);
    }
    if (ps->bDacEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sDac", pcPrefix);
        // The DA converter is the same module as the AD converter, kept apart by its key. It
        // covers nD + S channels, so its channel settings are counted over the excitations first
        // and the coil drives after them.
        ps->psDac = TovixAlgCoreSyssimMedicalAdcInit(psMem, psProf, psList, pcChild, F, fSampleRate, nD + S);
        if (!report(ps->psDac, &ps->bDacEnabled, "Initialization digital analog converter failed!",
                    "Initialization digital analog converter successful."))
            return failInit(ps, psList);
    }
    if (ps->bCoilEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sCoil", pcPrefix);
        ps->psCoil = TovixAlgCoreSyssimMedicalCoilInit(psMem, psProf, psList, pcChild, F, fSampleRate, S);
        if (!report(ps->psCoil, &ps->bCoilEnabled, "Initialization coil failed!", "Initialization coil successful."))
            return failInit(ps, psList);
    }
    // No child needs the list from here on. The failure path below therefore passes null to
    // failInit.
    TovixAlgCoreConfigFree(psList);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, nullptr);
    // The views can be set only now, as ppfDac has no rows before the allocation. With nD = 2,
    // ppfCoilIn[0] is the row ppfDac[2]. Neither view owns memory, so neither is freed on its own.
    ps->ppfReadOutVoltage = ps->ppfDac;
    ps->ppfCoilIn = ps->ppfDac + nD;
    return ps;
}

// The order of the steps is fixed by the data: each stage reads what an earlier one wrote in this
// frame. The child switches are read as the frame goes along, and ps must come from a successful
// Init.
void TovixAlgCoreSyssimMedicalProcess(tTovixAlgCoreSyssimMedical* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int S = ps->iNumSensors;

    if (runs(ps->psSigselMeIn))
    {
        T_FLOAT** appfIn[1] = {ppfIn};
        // Writing through the two views fills ppfDac, which the converter below then takes as one
        // block.
        T_FLOAT** appfOut[3] = {ps->ppfReadOutVoltage, ps->ppfCoilIn, ps->ppfTrigger};
        TovixAlgCoreCommonSigselProcess(ps->psSigselMeIn, appfIn, appfOut);
    }
    // Input and output are the same rows, which the converter allows because it writes each sample
    // only after reading it.
    if (runs(ps->psDac))
        TovixAlgCoreSyssimMedicalAdcProcess(ps->psDac, ps->ppfDac, ps->ppfDac);
    if (runs(ps->psCoil))
        TovixAlgCoreSyssimMedicalCoilProcess(ps->psCoil, ps->ppfCoilIn, ps->ppfAdditionalB);
    else
        TovixPalCopy2DFloat(ps->ppfCoilIn, ps->ppfAdditionalB, S, F);

    // Cleared each frame because the nerve signal is added on top. Without this, and with the
    // desired generator off, the sums of earlier frames would pile up.
    TovixPalSet2DFloatToZero(ps->ppfDesiredB, S, F);
    if (runs(ps->psSiggenMEDesired))
        TovixAlgCoreCommonSiggenProcess(ps->psSiggenMEDesired, nullptr, ps->ppfDesiredB);
    if (ps->bNervSignalsEnabled && ps->psNerveSignalGenerator != nullptr)
    {
        TovixAlgCoreCommonNerveSiggenProcess(ps->psNerveSignalGenerator, ps->ppfTrigger, ps->ppfNerveSignal);
        // Added to the desired field rather than straight to the total, so the nerve signal also
        // shows up in the desired rows offered to the output selection.
        TovixPalAdd2DFloatTo2DFloat(ps->ppfNerveSignal, ps->ppfDesiredB, S, F);
    }
    else
        TovixPalSet2DFloatToZero(ps->ppfNerveSignal, S, F);

    // The sum is kept in double because the two fields may differ widely in size: in float, 1 +
    // 1e-8 is just 1 and the small part would be lost before the sensor simulation sees it.
    TovixPalAdd2DFloatFrom2DFloatToDoubleDest(ps->ppfDesiredB, ps->ppfAdditionalB, ps->ppdB, S, F);

    // Zeros stand for no noise, since the sensor simulation gets this buffer whether or not a
    // generator runs. When the simulation is bypassed the noise has no effect on the output.
    TovixPalSet2DFloatToZero(ps->ppfMechNoise, S, F);
    if (runs(ps->psSiggenMechNoise))
        TovixAlgCoreCommonSiggenProcess(ps->psSiggenMechNoise, nullptr, ps->ppfMechNoise);

    // With no sensors the arrays still have a placeholder row, but there is nothing to simulate.
    // The bypass narrows the double field to float, so the measured signal is then the field
    // itself.
    if (ps->bSenSimEnabled && S > 0 && runs(ps->psSenSim))
        TovixAlgCoreSyssimMedicalSensimProcess(ps->psSenSim, ps->ppfReadOutVoltage, ps->ppdB, ps->ppfMechNoise,
                                               ps->ppfMeasured);
    else
        TovixPalConvert2DDoubleTo2DFloat(ps->ppdB, ps->ppfMeasured, S, F);

    if (runs(ps->psAdc))
        TovixAlgCoreSyssimMedicalAdcProcess(ps->psAdc, ps->ppfMeasured, ps->ppfAdc);
    else
        TovixPalCopy2DFloat(ps->ppfMeasured, ps->ppfAdc, S, F);

    if (runs(ps->psSigselMeOut))
    {
        const int nME = ps->iNumMeSensors;
        // Cuts ppfAdc into its groups by row offset: with 4 ME and 1 MI sensor, ME starts at row
        // 0, MI at row 4 and flux-gate at row 5. This relies on the measured rows being laid out
        // in that order.
        T_FLOAT** appfIn[4] = {ps->ppfAdc, ps->ppfAdc + nME, ps->ppfAdc + nME + ps->iNumMISensors, ps->ppfDesiredB};
        T_FLOAT** appfOut[1] = {ppfOut};
        TovixAlgCoreCommonSigselProcess(ps->psSigselMeOut, appfIn, appfOut);
    }
    else
        TovixPalSet2DFloatToZero(ppfOut, ps->iNumChannelsOut, F);
}

int TovixAlgCoreSyssimMedicalReset(tTovixAlgCoreSyssimMedical* ps)
{
    if (ps->psSiggenMEDesired != nullptr)
        TovixAlgCoreCommonSiggenReset(ps->psSiggenMEDesired);
    if (ps->psSiggenMechNoise != nullptr)
        TovixAlgCoreCommonSiggenReset(ps->psSiggenMechNoise);
    if (ps->psSenSim != nullptr)
        TovixAlgCoreSyssimMedicalSensimReset(ps->psSenSim);
    const int F = ps->iFrameshift;
    const int S = ps->iNumSensors;
    // Clears the excitation and the coil rows in one go, as both views point into this buffer. The
    // row count must be the one used for the allocation.
    TovixPalSet2DFloatToZero(ps->ppfDac, ps->iNumDeltaeSensors + S, F);
    TovixPalSet2DFloatToZero(ps->ppfTrigger, ps->iNumTriggerChannels, F);
    TovixPalSet2DFloatToZero(ps->ppfNerveSignal, S, F);
    TovixPalSet2DDoubleToZero(ps->ppdB, S, F);
    TovixPalSet2DFloatToZero(ps->ppfDesiredB, S, F);
    TovixPalSet2DFloatToZero(ps->ppfMechNoise, S, F);
    TovixPalSet2DFloatToZero(ps->ppfMeasured, S, F);
    return 0;
}

// Also used by failInit, hence the null test on each child. The children were created under this
// instance's memory manager, so they go before the module itself is destroyed. The return value is
// that of the final destroy.
int TovixAlgCoreSyssimMedicalFree(tTovixAlgCoreSyssimMedical* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    if (ps->psSigselMeIn != nullptr)
        TovixAlgCoreCommonSigselFree(ps->psSigselMeIn);
    if (ps->psSigselMeOut != nullptr)
        TovixAlgCoreCommonSigselFree(ps->psSigselMeOut);
    if (ps->psSiggenMEDesired != nullptr)
        TovixAlgCoreCommonSiggenFree(ps->psSiggenMEDesired);
    if (ps->psSiggenMechNoise != nullptr)
        TovixAlgCoreCommonSiggenFree(ps->psSiggenMechNoise);
    if (ps->psNerveSignalGenerator != nullptr)
        TovixAlgCoreCommonNerveSiggenFree(ps->psNerveSignalGenerator);
    if (ps->psSenSim != nullptr)
        TovixAlgCoreSyssimMedicalSensimFree(ps->psSenSim);
    if (ps->psAdc != nullptr)
        TovixAlgCoreSyssimMedicalAdcFree(ps->psAdc);
    if (ps->psDac != nullptr)
        TovixAlgCoreSyssimMedicalAdcFree(ps->psDac);
    if (ps->psCoil != nullptr)
        TovixAlgCoreSyssimMedicalCoilFree(ps->psCoil);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
