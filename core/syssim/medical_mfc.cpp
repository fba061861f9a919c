/*
 * Runs a frame of sensor signals through three optional stages (nonlinear magnetostriction,
 * resonance, amplifier), adding generated noise ahead of each stage and once more after the last.
 * Init creates the module, reads the flags, then builds stages, generators and finally the work
 * arrays; if a creation or the allocation fails, what exists so far is torn down and null is
 * returned. Process hands double arrays from stage to stage, so the order of its three paths is
 * fixed by the data. Reset clears signal state without reallocating, and Free releases the
 * children before the module that holds their pointers.
 */
#include "core/syssim/medical_mfc.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/medical_me_blocks.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimMfc tMfc;

const char* const kFile = "syssim_medical_mesim_mfc.ini";

// With no keys present each flag is 0: no stage transforms the signal, no noise is generated, and
// Process reduces to sums and copies.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMfc, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tMfc, bNlmagnetoEnabled, "bNlmagnetoEnabled").byDefault(0).written("%p bNlmagnetoEnabled            "),
    TOVIX_PARAM(tMfc, bResEnabled, "bResEnabled").byDefault(0).written("%p bResEnabled                  "),
    TOVIX_PARAM(tMfc, bAmpEnabled, "bAmpEnabled").byDefault(0).written("%p bAmpEnabled                  "),
    TOVIX_PARAM(tMfc, bSiggenNoiseElectronicEnabled, "bSiggenNoiseElectronicEnabled")
        .byDefault(0)
        .written("%p bSiggenNoiseElectronicEnabled"),
    TOVIX_PARAM(tMfc, bSiggenNoiseAmpEnabled, "bSiggenNoiseAmpEnabled")
        .byDefault(0)
        .written("%p bSiggenNoiseAmpEnabled       "),
    TOVIX_PARAM(tMfc, bSiggenNoiseMagEnabled, "bSiggenNoiseMagEnabled")
        .byDefault(0)
        .written("%p bSiggenNoiseMagEnabled       "),
    TOVIX_PARAM(tMfc, bSiggenNoiseStressEnabled, "bSiggenNoiseStressEnabled")
        .byDefault(0)
        .written("%p bSiggenNoiseStressEnabled    "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("MFC model settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Init accepts a sensor count of 0, hence the lower bound on the rows; Process and Reset work with
// iNumChannels itself. The macro expands to an expression on ps, so it is usable only where ps
// names the instance.
#define MFC_R TovixAlgCoreAtLeastOne(ps->iNumChannels)
// The sizes are expressions on the instance, so iNumChannels and iFrameshift must be set before
// the arrays are allocated. An array added here also belongs in the lists in Reset, which name
// these four float and nine double arrays one by one.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMfc, ppfNlmagnetoIn, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppfResIn, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppfAmpIn, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppfMfcOut, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdNlmagnetoOut, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdNlmagnetoIn, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdResOut, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdResIn, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdAmpOutMfc, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdAmpOutMfcTmp, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdAmpIn, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdMechNoise, MFC_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMfc, ppdElecNoise, MFC_R, ps->iFrameshift),
};
// Init, the failure path and Free pass this same descriptor, so allocation and destruction work
// from one list of arrays.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMfc, "Mfc", "Magnetic frequency conversion", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Also serves a half-built module: the null tests skip children that Init did not reach, which
// requires that a pointer is either null or owned. The pointers are cleared afterwards, so a
// second call finds nothing to free.
void freeChildren(tMfc* ps)
{
    if (ps->psNlmagneto != nullptr)
        TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(ps->psNlmagneto);
    if (ps->psRes != nullptr)
        TovixAlgCoreSyssimMedicalMesimMfcResFree(ps->psRes);
    if (ps->psAmp != nullptr)
        TovixAlgCoreSyssimMedicalMesimMfcAmpFree(ps->psAmp);
    // Holds the addresses of the pointer fields, not copies of the pointers, so the loop can clear
    // the fields themselves.
    tTovixAlgCoreCommonSiggen** const apps[4] = {&ps->psSiggenNoiseElectronic, &ps->psSiggenNoiseMag,
                                                 &ps->psSiggenNoiseStress, &ps->psSiggenNoiseAmp};
    for (tTovixAlgCoreCommonSiggen** pps : apps)
    {
        if (*pps != nullptr)
            TovixAlgCoreCommonSiggenFree(*pps);
        *pps = nullptr;
    }
    ps->psNlmagneto = nullptr;
    ps->psRes = nullptr;
    ps->psAmp = nullptr;
}

// Common exit for Init once the configuration list exists. The children go first because their
// pointers are read from ps, which must not be used after the module is destroyed. The null result
// lets Init return this call directly.
tMfc* failInit(tMfc* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    freeChildren(ps);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimMfcGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedicalMesimMfc* TovixAlgCoreSyssimMedicalMesimMfcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          const char* pcKey, T_INT iFrameshift,
                                                                          T_FLOAT fSampleRate, T_INT iNumChannels)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    // The negated comparison also rejects a NaN sample rate, since NaN > 0 is false. A sensor
    // count of 0 passes, a frameshift of 0 does not.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("MFC model: invalid frameshift, sample rate or sensor count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tMfc* ps = TovixAlgCoreSyssimMeCreate<tMfc>(&kType, &kSettingsTable, psMemParent, psProfilerParent, pcPrefix,
                                                iFrameshift, fSampleRate, iNumChannels);
    // Neither the list nor a child exists yet, so a plain return is enough; later failures need
    // failInit.
    if (ps == nullptr)
        return nullptr;
    // The list stays open past this call because the generators are created with it below. From
    // here on each exit has to free it, through failInit or at the end.
    tTovixAlgCoreConfig* psList = TovixAlgCoreSyssimMeReadSettings(&kSettingsTable, ps, pcPrefix, kFile);
    // The blocks under the module's own key, the generators under the key
    // they were given.
    const char* pcKeyOfModule = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // The chain stops at the first stage that fails; the later ones are then not attempted.
    if (!TovixAlgCoreSyssimMeCreateBlock(ps, pcKeyOfModule, &ps->bNlmagnetoEnabled, &ps->psNlmagneto, "Nlmagneto",
                                         TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoInit) ||
        !TovixAlgCoreSyssimMeCreateBlock(ps, pcKeyOfModule, &ps->bResEnabled, &ps->psRes, "Res",
                                         TovixAlgCoreSyssimMedicalMesimMfcResInit) ||
        !TovixAlgCoreSyssimMeCreateBlock(ps, pcKeyOfModule, &ps->bAmpEnabled, &ps->psAmp, "Amp",
                                         TovixAlgCoreSyssimMedicalMesimMfcAmpInit))
        return failInit(ps, psList);
    // The flag and the pointer in a row must belong together, since Process tests the same pairs
    // before it runs a generator.
    const tTovixAlgCoreSyssimMeGenerator gens[4] = {
        {&ps->bSiggenNoiseElectronicEnabled, &ps->psSiggenNoiseElectronic, "SiggenNoiseElectronic",
         "Electronic noise generator"},
        {&ps->bSiggenNoiseAmpEnabled, &ps->psSiggenNoiseAmp, "SiggenNoiseAmp", "Amplifier noise generator"},
        {&ps->bSiggenNoiseMagEnabled, &ps->psSiggenNoiseMag, "SiggenNoiseMag", "Magnetic noise generator"},
        {&ps->bSiggenNoiseStressEnabled, &ps->psSiggenNoiseStress, "SiggenNoiseStress", "Mechanic noise generator"},
    };
    if (!TovixAlgCoreSyssimMeCreateGenerators(ps, pcPrefix, psList, gens, 4))
        return failInit(ps, psList);
    // Last step that can fail. The list is freed only after it, because failInit frees the list
    // too and an earlier free would be repeated there.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList);
    TovixAlgCoreConfigFree(psList);
    return ps;
}

// Example with all stages and generators off, one sample: magnetic input 2, coupled mechanical
// noise 0.5, coupled electric noise 0.25. The magnetic path gives 2, resonance and amplifier give
// 2.5, the output is 2.75, and both coupled arrays end at 2.5.
void TovixAlgCoreSyssimMedicalMesimMfcProcess(tTovixAlgCoreSyssimMedicalMesimMfc* ps, double** ppdMagnIn,
                                              double** ppdOut, double** ppdCoupledElecNoise,
                                              double** ppdCoupledMechNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // Magnetic path.
    TovixPalSet2DDoubleToZero(ps->ppdNlmagnetoIn, R, F);
    // The generator works in single precision through ppfNlmagnetoIn, and its samples are summed
    // into the double array. The zeroing above keeps the previous frame out of that sum.
    if (TovixAlgCoreSyssimBlockRuns(ps->bSiggenNoiseMagEnabled, ps->psSiggenNoiseMag))
        TovixAlgCoreSyssimAddNoise(ps->psSiggenNoiseMag, ps->ppfNlmagnetoIn, ps->ppdNlmagnetoIn, R, F);
    TovixAlgCoreSyssimAdd2D(ps->ppdNlmagnetoIn, ppdMagnIn, R, F);
    // Both branches fill ppdNlmagnetoOut, so the mechanical path can read it without knowing
    // whether the stage ran.
    if (TovixAlgCoreSyssimBlockRuns(ps->bNlmagnetoEnabled, ps->psNlmagneto))
        TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoProcess(ps->psNlmagneto, ps->ppdNlmagnetoIn, ps->ppdNlmagnetoOut);
    else
        TovixPalCopy2DDouble(ps->ppdNlmagnetoIn, ps->ppdNlmagnetoOut, R, F);
    // Mechanical path.
    TovixPalSet2DDoubleToZero(ps->ppdResIn, R, F);
    if (TovixAlgCoreSyssimBlockRuns(ps->bSiggenNoiseStressEnabled, ps->psSiggenNoiseStress))
        TovixAlgCoreSyssimAddNoise(ps->psSiggenNoiseStress, ps->ppfResIn, ps->ppdResIn, R, F);
    // Has to be read here, before the end of the frame replaces the caller's array with the new
    // resonance output.
    TovixAlgCoreSyssimAdd2D(ps->ppdResIn, ppdCoupledMechNoise, R, F);
    TovixAlgCoreSyssimAdd2D(ps->ppdResIn, ps->ppdNlmagnetoOut, R, F);
    if (TovixAlgCoreSyssimBlockRuns(ps->bResEnabled, ps->psRes))
        TovixAlgCoreSyssimMedicalMesimMfcResProcess(ps->psRes, ps->ppdResIn, ps->ppdResOut);
    else
        TovixPalCopy2DDouble(ps->ppdResIn, ps->ppdResOut, R, F);
    // Held back from the caller's array until the end. It is the whole resonance output, including
    // the share that stems from the magnetic input.
    TovixPalCopy2DDouble(ps->ppdResOut, ps->ppdMechNoise, R, F);
    // Electric path.
    TovixPalSet2DDoubleToZero(ps->ppdAmpIn, R, F);
    if (TovixAlgCoreSyssimBlockRuns(ps->bSiggenNoiseElectronicEnabled, ps->psSiggenNoiseElectronic))
        TovixAlgCoreSyssimAddNoise(ps->psSiggenNoiseElectronic, ps->ppfAmpIn, ps->ppdAmpIn, R, F);
    // The coupled electric noise is not added here but behind the amplifier, so the gain does not
    // scale it: at a gain of 13.64 a coupled value of 0.25 adds 0.25 to the output, not 3.41.
    TovixAlgCoreSyssimAdd2D(ps->ppdAmpIn, ps->ppdResOut, R, F);
    if (TovixAlgCoreSyssimBlockRuns(ps->bAmpEnabled, ps->psAmp))
        TovixAlgCoreSyssimMedicalMesimMfcAmpProcess(ps->psAmp, ps->ppdAmpIn, ps->ppdAmpOutMfc);
    else
        TovixPalCopy2DDouble(ps->ppdAmpIn, ps->ppdAmpOutMfc, R, F);
    // Taken before the amplifier noise is added, so that noise reaches ppdOut but not the coupled
    // electric noise.
    TovixPalCopy2DDouble(ps->ppdAmpOutMfc, ps->ppdElecNoise, R, F);
    // Output: amplifier output + amplifier noise + coupled electric noise.
    TovixPalSet2DDoubleToZero(ppdOut, R, F);
    // ppdOut is already cleared while both coupled arrays are still to be used, so it must not
    // share rows with either of them.
    if (TovixAlgCoreSyssimBlockRuns(ps->bSiggenNoiseAmpEnabled, ps->psSiggenNoiseAmp))
        TovixAlgCoreSyssimAddNoise(ps->psSiggenNoiseAmp, ps->ppfMfcOut, ppdOut, R, F);
    // The incoming electric noise must enter the output before its array is overwritten with
    // ppdElecNoise; in the other order the amplifier output would count twice.
    TovixAlgCoreSyssimFinishOutput(ps->ppdAmpOutMfc, ps->ppdAmpOutMfcTmp, ps->ppdElecNoise, ps->ppdMechNoise, ppdOut,
                                   ppdCoupledElecNoise, ppdCoupledMechNoise, R, F);
}

// Settings, flags and allocations stay as they are. It writes the same arrays as Process, so the
// two must not run at once on one instance.
int TovixAlgCoreSyssimMedicalMesimMfcReset(tTovixAlgCoreSyssimMedicalMesimMfc* ps)
{
    if (ps->bNlmagnetoEnabled)
        TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoReset(ps->psNlmagneto);
    if (ps->bResEnabled)
        TovixAlgCoreSyssimMedicalMesimMfcResReset(ps->psRes);
    if (ps->bAmpEnabled)
        TovixAlgCoreSyssimMedicalMesimMfcAmpReset(ps->psAmp);
    tTovixAlgCoreCommonSiggen* const aps[4] = {ps->psSiggenNoiseElectronic, ps->psSiggenNoiseAmp, ps->psSiggenNoiseMag,
                                               ps->psSiggenNoiseStress};
    // Generators are picked by pointer, not by flag, so one that was not created is skipped.
    for (tTovixAlgCoreCommonSiggen* psGen : aps)
        if (psGen != nullptr)
            TovixAlgCoreCommonSiggenReset(psGen);
    const int R = ps->iNumChannels, F = ps->iFrameshift;
    T_FLOAT** const appf[4] = {ps->ppfNlmagnetoIn, ps->ppfResIn, ps->ppfAmpIn, ps->ppfMfcOut};
    for (T_FLOAT** ppf : appf)
        for (int i = 0; i < R; ++i)
            TovixPalSet1DFloatToZero(ppf[i], F);
    // Process zeroes its three input sums again anyway; clearing everything here means that a
    // reader of these arrays sees zeros, not the last frame, until the next one runs.
    double** const appd[9] = {ps->ppdNlmagnetoIn, ps->ppdNlmagnetoOut, ps->ppdResIn,
                              ps->ppdResOut,      ps->ppdAmpIn,        ps->ppdAmpOutMfc,
                              ps->ppdAmpOutMfcTmp, ps->ppdMechNoise,   ps->ppdElecNoise};
    for (double** ppd : appd)
        TovixPalSet2DDoubleToZero(ppd, R, F);
    return 0;
}

// ps must not be null, as freeChildren dereferences it at once, and it must not be used after this
// call.
int TovixAlgCoreSyssimMedicalMesimMfcFree(tTovixAlgCoreSyssimMedicalMesimMfc* ps)
{
    freeChildren(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
