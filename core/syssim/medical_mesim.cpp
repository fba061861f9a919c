/*
 * Runs the delta-E and MFC sensor models side by side between two signal selections. Each frame,
 * the input selection spreads field and noise over the per-model rows, each model turns its rows
 * into an output and coupled noise, and the output selection merges both groups into the caller's
 * arrays. The caller's noise arrays are read at the start and rewritten at the end, which lets the
 * noise of one frame couple into the next. Enable flags decide at init which children exist, while
 * their bActive bytes are checked again every frame.
 */
#include "core/syssim/medical_mesim.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesim tMe;

// All flags default to 0. With none set, no child is created and Process delivers zeros in all
// three of its output arrays.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMe, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tMe, bMfcEnabled, "bMfcEnabled").byDefault(0).written("%p bMfcEnabled"),
    TOVIX_PARAM(tMe, bDeltaeEnabled, "bDeltaeEnabled").byDefault(0).written("%p bDeltaeEnabled"),
    TOVIX_PARAM(tMe, bSigSelMeSimInEnabled, "bSigSelMeSimInEnabled").byDefault(0).written("%p bSigSelMeSimInEnabled"),
    TOVIX_PARAM(tMe, bSigSelMeSimOutEnabled, "bSigSelMeSimOutEnabled")
        .byDefault(0)
        .written("%p bSigSelMeSimOutEnabled"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME sensor simulation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The row counts are taken from ps, so both sensor counts must be stored before the arrays are
// allocated. At least one row is requested even for a group without sensors: with 4 delta-E and 0
// MFC sensors, the MFC arrays still get one row, while the loops over nM sensors leave it
// untouched.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMe, ppdDeltaeMagn, TovixAlgCoreAtLeastOne(ps->iNumDeltaeSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppdMfcMagn, TovixAlgCoreAtLeastOne(ps->iNumMfcSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppdDeltaeOut, TovixAlgCoreAtLeastOne(ps->iNumDeltaeSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppdMfcOut, TovixAlgCoreAtLeastOne(ps->iNumMfcSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppdDeltaeCoupledMechNoise, TovixAlgCoreAtLeastOne(ps->iNumDeltaeSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppdMfcCoupledMechNoise, TovixAlgCoreAtLeastOne(ps->iNumMfcSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppdDeltaeCoupledElecNoise, TovixAlgCoreAtLeastOne(ps->iNumDeltaeSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppdMfcCoupledElecNoise, TovixAlgCoreAtLeastOne(ps->iNumMfcSensors), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMe, "MeSim", "ME sensor simulation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The pointer is tested first because a child that was disabled or could not be made stays null.
// The flag is loaded through the shared-field access since it can be switched while frames are
// being processed, so each call may answer differently.
template <typename T>
bool runs(const T* psChild)
{
    return psChild != nullptr && TovixAlgCoreFieldLoad(&psChild->bActive);
}

// Shared exit for failures after the module exists: releases the settings list and whatever was
// built so far. It relies on the free function skipping children that are still null, and returns
// nullptr so that callers can return its result directly.
tMe* failInit(tMe* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreSyssimMedicalMesimFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedicalMesim* TovixAlgCoreSyssimMedicalMesimInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const char* pcKey, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumDeltaeSensors,
                                                                    T_INT iNumMfcSensors)
{
    // Zero sensors of either kind are allowed; only negative counts and a frameshift below 1 are
    // refused, before anything is allocated.
    if (iFrameshift < 1 || iNumDeltaeSensors < 0 || iNumMfcSensors < 0)
    {
        TovixAlgCoreMessage("ME sensor simulation: invalid frameshift or sensor counts.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // A null key becomes an empty prefix, because the prefix is formatted into every child key
    // below.
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    tMe* ps = TovixAlgCoreModuleCreate<tMe>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcPrefix);
    if (ps == nullptr)
        return nullptr;
    ps->iNumDeltaeSensors = iNumDeltaeSensors;
    ps->iNumMfcSensors = iNumMfcSensors;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // The list stays loaded until the end of the init, since both signal selections read their own
    // keys from it. Every later return path has to free it.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim_medical_mesim.ini");
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);

    const int nD = iNumDeltaeSensors;
    const int nM = iNumMfcSensors;
    char pcChild[TOVIX_TEXT_SIZE];
    if (ps->bSigSelMeSimInEnabled)
    {
        // Three inputs over all sensors (field, electric noise, mechanical noise) are split into
        // six outputs, the delta-E group first. With nD = 2 and nM = 3 the widths are {5, 5, 5} in
        // and {2, 2, 2, 3, 3, 3} out. The order must match apdIn and apdOut of the input selection
        // in Process.
        const T_INT piIn[3] = {nD + nM, nD + nM, nD + nM};
        const T_INT piOut[6] = {nD, nD, nD, nM, nM, nM};
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSigSelMeSimIn", pcPrefix);
        ps->psSigSelMeSimIn = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, pcChild,
                                                           "ME magn. in", iFrameshift, fSampleRate, iFrameshift, 3,
                                                           piIn, 6, piOut);
        // Unlike a model, a selection that was asked for but could not be made fails the whole
        // init.
        if (ps->psSigSelMeSimIn == nullptr)
            return failInit(ps, psList);
        // Forced on after its init, so an enabled selection starts out running whatever its own
        // settings say.
        ps->psSigSelMeSimIn->bActive = 1;
    }
    if (ps->bMfcEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sMfc", pcPrefix);
        ps->psMfc = TovixAlgCoreSyssimMedicalMesimMfcInit(ps->psMemManagement, ps->psProfiler, pcChild, iFrameshift,
                                                          fSampleRate, nM);
        // A model that could not be made is treated as switched off.
        if (ps->psMfc == nullptr)
            ps->bMfcEnabled = 0;
    }
    if (ps->bDeltaeEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sDeltae", pcPrefix);
        ps->psDeltae = TovixAlgCoreSyssimMedicalMesimDeltaeInit(ps->psMemManagement, ps->psProfiler, pcChild,
                                                                iFrameshift, fSampleRate, nD);
        // Same treatment as the MFC model: the simulation goes on, and the null pointer makes
        // Process take the bypass branch.
        if (ps->psDeltae == nullptr)
            ps->bDeltaeEnabled = 0;
    }
    if (ps->bSigSelMeSimOutEnabled)
    {
        // The mirror of the input selection: six group inputs are merged into three outputs over
        // all sensors. With nD = 2 and nM = 3 the widths are {2, 2, 2, 3, 3, 3} in and {5, 5, 5}
        // out, in the order of apdIn and apdOut at the end of Process.
        const T_INT piIn[6] = {nD, nD, nD, nM, nM, nM};
        const T_INT piOut[3] = {nD + nM, nD + nM, nD + nM};
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSigselMeSimOut", pcPrefix);
        ps->psSigSelMeSimOut = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, pcChild,
                                                            "ME sim out", iFrameshift, fSampleRate, iFrameshift, 6,
                                                            piIn, 3, piOut);
        if (ps->psSigSelMeSimOut == nullptr)
            return failInit(ps, psList);
        ps->psSigSelMeSimOut->bActive = 1;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList);
    TovixAlgCoreConfigFree(psList);
    return ps;
}

// ppdExcitation goes straight to the delta-E model without passing the input selection.
// ppdMechNoise and ppdElecNoise are both input and output: the caller has to keep them between
// frames for the noise to couple, and they must hold nD + nM rows, like ppdOut.
void TovixAlgCoreSyssimMedicalMesimProcess(tTovixAlgCoreSyssimMedicalMesim* ps, double** ppdExcitation,
                                           double** ppdB, double** ppdOut, double** ppdMechNoise,
                                           double** ppdElecNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int nD = ps->iNumDeltaeSensors;
    const int nM = ps->iNumMfcSensors;
    // The noise arrays still hold what the models coupled out last frame:
    // cleared first, so that neither a selection that does not run nor a
    // row it leaves alone hands a model its own noise.  The fields keep what
    // they hold.
    TovixPalSet2DDoubleToZero(ps->ppdDeltaeCoupledElecNoise, nD, F);
    TovixPalSet2DDoubleToZero(ps->ppdDeltaeCoupledMechNoise, nD, F);
    TovixPalSet2DDoubleToZero(ps->ppdMfcCoupledElecNoise, nM, F);
    TovixPalSet2DDoubleToZero(ps->ppdMfcCoupledMechNoise, nM, F);
    if (runs(ps->psSigSelMeSimIn))
    {
        // Has to run before the models, which take their field and the noise coupled into them
        // from these rows and then replace the noise with their own.
        double** apdIn[3] = {ppdB, ppdElecNoise, ppdMechNoise};
        double** apdOut[6] = {ps->ppdDeltaeMagn, ps->ppdDeltaeCoupledElecNoise, ps->ppdDeltaeCoupledMechNoise,
                              ps->ppdMfcMagn,    ps->ppdMfcCoupledElecNoise,    ps->ppdMfcCoupledMechNoise};
        TovixAlgCoreCommonSigselProcessDouble(ps->psSigSelMeSimIn, apdIn, apdOut);
    }
    if (runs(ps->psDeltae))
        TovixAlgCoreSyssimMedicalMesimDeltaeProcess(ps->psDeltae, ppdExcitation, ps->ppdDeltaeMagn, ps->ppdDeltaeOut,
                                                    ps->ppdDeltaeCoupledElecNoise, ps->ppdDeltaeCoupledMechNoise);
    else
    {
        // Bypass: the excitation, not the magnetic field, becomes the output. The noise rows may
        // hold what the input selection just routed in; without clearing them, the output
        // selection would pass that on as noise of this model.
        TovixPalCopy2DDouble(ppdExcitation, ps->ppdDeltaeOut, nD, F);
        TovixPalSet2DDoubleToZero(ps->ppdDeltaeCoupledElecNoise, nD, F);
        TovixPalSet2DDoubleToZero(ps->ppdDeltaeCoupledMechNoise, nD, F);
    }
    if (runs(ps->psMfc))
        TovixAlgCoreSyssimMedicalMesimMfcProcess(ps->psMfc, ps->ppdMfcMagn, ps->ppdMfcOut, ps->ppdMfcCoupledElecNoise,
                                                 ps->ppdMfcCoupledMechNoise);
    else
    {
        // Here the bypass passes on the magnetic field, as this model has no excitation input. Its
        // noise rows are cleared for the same reason as above.
        TovixPalCopy2DDouble(ps->ppdMfcMagn, ps->ppdMfcOut, nM, F);
        TovixPalSet2DDoubleToZero(ps->ppdMfcCoupledElecNoise, nM, F);
        TovixPalSet2DDoubleToZero(ps->ppdMfcCoupledMechNoise, nM, F);
    }
    if (runs(ps->psSigSelMeSimOut))
    {
        // By now the coupled rows hold the outgoing noise of the models, or zeros after a bypass.
        // The caller's noise arrays can be overwritten here because the input selection has
        // already read them.
        double** apdIn[6] = {ps->ppdDeltaeOut, ps->ppdDeltaeCoupledElecNoise, ps->ppdDeltaeCoupledMechNoise,
                             ps->ppdMfcOut,    ps->ppdMfcCoupledElecNoise,    ps->ppdMfcCoupledMechNoise};
        double** apdOut[3] = {ppdOut, ppdElecNoise, ppdMechNoise};
        TovixAlgCoreCommonSigselProcessDouble(ps->psSigSelMeSimOut, apdIn, apdOut);
    }
    else
    {
        // Without a running output selection the results of the models are dropped. The noise
        // arrays are cleared as well, so a caller that hands them back next frame feeds in no old
        // noise.
        TovixPalSet2DDoubleToZero(ppdOut, nD + nM, F);
        TovixPalSet2DDoubleToZero(ppdElecNoise, nD + nM, F);
        TovixPalSet2DDoubleToZero(ppdMechNoise, nD + nM, F);
    }
}

// Resets the models and the internal rows but leaves the settings, the signal selections and the
// caller's arrays alone. Noise still held in the caller's arrays therefore enters the next frame
// unless the caller clears it.
int TovixAlgCoreSyssimMedicalMesimReset(tTovixAlgCoreSyssimMedicalMesim* ps)
{
    if (ps->psMfc != nullptr)
        TovixAlgCoreSyssimMedicalMesimMfcReset(ps->psMfc);
    if (ps->psDeltae != nullptr)
        TovixAlgCoreSyssimMedicalMesimDeltaeReset(ps->psDeltae);
    const int F = ps->iFrameshift;
    const int nD = ps->iNumDeltaeSensors;
    const int nM = ps->iNumMfcSensors;
    // The field rows matter most here: Process never clears them, so without a running input
    // selection an old field would keep feeding the models.
    TovixPalSet2DDoubleToZero(ps->ppdDeltaeMagn, nD, F);
    TovixPalSet2DDoubleToZero(ps->ppdMfcMagn, nM, F);
    TovixPalSet2DDoubleToZero(ps->ppdDeltaeOut, nD, F);
    TovixPalSet2DDoubleToZero(ps->ppdDeltaeCoupledMechNoise, nD, F);
    TovixPalSet2DDoubleToZero(ps->ppdDeltaeCoupledElecNoise, nD, F);
    TovixPalSet2DDoubleToZero(ps->ppdMfcOut, nM, F);
    TovixPalSet2DDoubleToZero(ps->ppdMfcCoupledMechNoise, nM, F);
    TovixPalSet2DDoubleToZero(ps->ppdMfcCoupledElecNoise, nM, F);
    return 0;
}

// Accepts null and also a partly built module, as the init uses it for cleanup; hence the null
// test before each child.
int TovixAlgCoreSyssimMedicalMesimFree(tTovixAlgCoreSyssimMedicalMesim* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    if (ps->psMfc != nullptr)
        TovixAlgCoreSyssimMedicalMesimMfcFree(ps->psMfc);
    if (ps->psDeltae != nullptr)
        TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps->psDeltae);
    if (ps->psSigSelMeSimIn != nullptr)
        TovixAlgCoreCommonSigselFree(ps->psSigSelMeSimIn);
    if (ps->psSigSelMeSimOut != nullptr)
        TovixAlgCoreCommonSigselFree(ps->psSigSelMeSimOut);
    // Comes last because the child pointers are read from ps and the children were created on its
    // memory management.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
