/*
 * Simulates the delta-E sensor for one frame at a time, from magnetic and electric inputs to a
 * noisy amplifier output. The magnetic path runs first, because its curve stage yields the values
 * that steer both resonances of the electric path. The amplifier follows, and the last step mixes
 * in amplifier noise and the coupled noise. Signal stages that are switched off pass their input
 * on or add nothing, so later stages can read the same buffers either way. Creation follows a
 * similar dependency: the curve block must exist before the blocks that start at its operation
 * points.
 */
#include "core/syssim/medical_deltae.h"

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

typedef tTovixAlgCoreSyssimMedicalMesimDeltae tDe;

const char* const kFile = "syssim_medical_mesim_deltae.ini";

// Every switch defaults to 0, bActive included, unlike the converters, whose bActive defaults to
// true.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDe, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tDe, bLpEnabled, "bLpEnabled").byDefault(0).written("%p bLpEnabled                   "),
    TOVIX_PARAM(tDe, bInvmagnetoEnabled, "bInvmagnetoEnabled").byDefault(0).written("%p bInvmagnetoEnabled           "),
    TOVIX_PARAM(tDe, bResEnabled, "bResEnabled").byDefault(0).written("%p bResEnabled                  "),
    TOVIX_PARAM(tDe, bMechResEnabled, "bMechResEnabled").byDefault(0).written("%p bMechResEnabled              "),
    TOVIX_PARAM(tDe, bAmpEnabled, "bAmpEnabled").byDefault(0).written("%p bAmpEnabled                  "),
    TOVIX_PARAM(tDe, bSiggenNoiseMagEnabled, "bSiggenNoiseMagEnabled")
        .byDefault(0)
        .written("%p bSiggenNoiseMagEnabled       "),
    TOVIX_PARAM(tDe, bSiggenNoiseElectronicEnabled, "bSiggenNoiseElectronicEnabled")
        .byDefault(0)
        .written("%p bSiggenNoiseElectronicEnabled"),
    TOVIX_PARAM(tDe, bSiggenNoiseAmpEnabled, "bSiggenNoiseAmpEnabled")
        .byDefault(0)
        .written("%p bSiggenNoiseAmpEnabled       "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Delta-E model settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Init accepts a sensor count of 0, so the arrays are sized for at least one row. The frame loops
// still run over iNumChannels. The macro expects the object to be called ps.
#define DE_R TovixAlgCoreAtLeastOne(ps->iNumChannels)
// Init allocates pdOp by name ahead of the frame buffers, because blocks created later take the
// operation points. The ppf rows are single-precision work space handed to the noise generators,
// while the signal itself runs in double.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tDe, pdOp, DE_R),
    TOVIX_MODULE_ARRAY(tDe, ppfLpIn, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppfResIn, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppfDeltaeOut, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdLpIn, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdLpOut, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdInvmagnetoOut, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdInvmagnetoIn, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdResOut, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdMechResOut, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdResIn, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdAmpOutDeltaE, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdAmpOutDeltaETmp, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdAmpIn, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdMechNoise, DE_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDe, ppdElecNoise, DE_R, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tDe, "Deltae", "delta E", TOVIX_MODULE_PROFILER_ALWAYS, kArrays, TOVIX_MODULE_COUNT(kArrays),
                      kTables, TOVIX_MODULE_COUNT(kTables));

// The null tests let this serve a partly built object as well as a complete one.
void freeChildren(tDe* ps)
{
    if (ps->psLp != nullptr)
        TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(ps->psLp);
    if (ps->psInvmagneto != nullptr)
        TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(ps->psInvmagneto);
    if (ps->psRes != nullptr)
        TovixAlgCoreSyssimMedicalMesimDeltaeResFree(ps->psRes);
    if (ps->psMechRes != nullptr)
        TovixAlgCoreSyssimMedicalMesimDeltaeMechResFree(ps->psMechRes);
    if (ps->psAmp != nullptr)
        TovixAlgCoreSyssimMedicalMesimDeltaeAmpFree(ps->psAmp);
    if (ps->psSiggenNoiseElectronic != nullptr)
        TovixAlgCoreCommonSiggenFree(ps->psSiggenNoiseElectronic);
    if (ps->psSiggenNoiseMag != nullptr)
        TovixAlgCoreCommonSiggenFree(ps->psSiggenNoiseMag);
    if (ps->psSiggenNoiseAmp != nullptr)
        TovixAlgCoreCommonSiggenFree(ps->psSiggenNoiseAmp);
    // With the pointers cleared, a second call finds nothing to free.
    ps->psLp = nullptr;
    ps->psInvmagneto = nullptr;
    ps->psRes = nullptr;
    ps->psMechRes = nullptr;
    ps->psAmp = nullptr;
    ps->psSiggenNoiseElectronic = ps->psSiggenNoiseMag = ps->psSiggenNoiseAmp = nullptr;
}

// Undoes a partly finished Init and returns null, so that each failure can leave in one statement.
// The blocks go before the object because their pointers are stored in it.
tDe* failInit(tDe* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    freeChildren(ps);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedicalMesimDeltae* TovixAlgCoreSyssimMedicalMesimDeltaeInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    // The negated comparison also turns away a NaN sample rate, which a test for <= 0 would let
    // through. Zero sensors are allowed.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Delta-E model: invalid frameshift, sample rate or sensor count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tDe* ps = TovixAlgCoreSyssimMeCreate<tDe>(&kType, &kSettingsTable, psMemParent, psProfilerParent, pcPrefix,
                                              iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    // From here on failures must go through failInit, since both the list and the object have to
    // be released. The list stays open until the generators have been created, as they take it
    // too.
    tTovixAlgCoreConfig* psList = TovixAlgCoreSyssimMeReadSettings(&kSettingsTable, ps, pcPrefix, kFile);
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "pdOp") != 0)
        return failInit(ps, psList);
    // The || chain stops at the first block that fails, so later ones are not attempted and
    // failInit frees those already made.
    if (!TovixAlgCoreSyssimMeCreateBlock(ps, pcPrefix, &ps->bLpEnabled, &ps->psLp, "Lp",
                                         TovixAlgCoreSyssimMedicalMesimDeltaeLpInit) ||
        !TovixAlgCoreSyssimMeCreateBlock(ps, pcPrefix, &ps->bInvmagnetoEnabled, &ps->psInvmagneto, "Invmagneto",
                                         TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoInit))
        return failInit(ps, psList);
    // Has to run after the Invmagneto block is created and before the blocks below take pdOp.
    // Without that block, pdOp keeps what it held after allocation.
    if (ps->psInvmagneto != nullptr)
        for (int i = 0; i < iNumChannels; ++i)
            ps->pdOp[i] = ps->psInvmagneto->pdOperationPointFreq[i];
    // The resonances and the amplifier start at the operation points.
    const double* pdOp = ps->pdOp;
    if (!TovixAlgCoreSyssimMeCreateBlock(ps, pcPrefix, &ps->bResEnabled, &ps->psRes, "Res",
                                         TovixAlgCoreSyssimMedicalMesimDeltaeResInit, pdOp) ||
        !TovixAlgCoreSyssimMeCreateBlock(ps, pcPrefix, &ps->bMechResEnabled, &ps->psMechRes, "MechRes",
                                         TovixAlgCoreSyssimMedicalMesimDeltaeMechResInit, pdOp) ||
        !TovixAlgCoreSyssimMeCreateBlock(ps, pcPrefix, &ps->bAmpEnabled, &ps->psAmp, "Amp",
                                         TovixAlgCoreSyssimMedicalMesimDeltaeAmpInit, pdOp))
        return failInit(ps, psList);
    // Each row gives the address of the switch and of the pointer, so that a new generator lands
    // in ps, where freeChildren finds it. The row count is passed separately in the call below and
    // must match this table.
    const tTovixAlgCoreSyssimMeGenerator gens[3] = {
        {&ps->bSiggenNoiseElectronicEnabled, &ps->psSiggenNoiseElectronic, "SiggenNoiseElectronic",
         "Electronic noise generator"},
        {&ps->bSiggenNoiseAmpEnabled, &ps->psSiggenNoiseAmp, "SiggenNoiseAmp", "Amplifier noise generator"},
        {&ps->bSiggenNoiseMagEnabled, &ps->psSiggenNoiseMag, "SiggenNoiseMag", "Magnetic noise generator"},
    };
    if (!TovixAlgCoreSyssimMeCreateGenerators(ps, pcPrefix, psList, gens, 3))
        return failInit(ps, psList);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList);
    // Only the settings list is released on success; the blocks and generators stay with ps until
    // Free.
    TovixAlgCoreConfigFree(psList);
    return ps;
}

// All arrays hold iNumChannels rows of iFrameshift samples. The steps depend on their order,
// because several buffers are copied at a point where they hold just part of the final sum.
void TovixAlgCoreSyssimMedicalMesimDeltaeProcess(tTovixAlgCoreSyssimMedicalMesimDeltae* ps, double** ppdElecIn,
                                                 double** ppdMagnIn, double** ppdOut, double** ppdCoupledElecNoise,
                                                 double** ppdCoupledMechNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // Magnetic path.
    TovixPalSet2DDoubleToZero(ps->ppdLpIn, R, F);
    // The noise is added ahead of the Lp stage, so it passes through that stage and the curve
    // together with the magnetic input.
    if (TovixAlgCoreSyssimBlockRuns(ps->bSiggenNoiseMagEnabled, ps->psSiggenNoiseMag))
        TovixAlgCoreSyssimAddNoise(ps->psSiggenNoiseMag, ps->ppfLpIn, ps->ppdLpIn, R, F);
    // The noise and the input accumulate in ppdLpIn, which is why it is zeroed at the start of the
    // frame.
    TovixAlgCoreSyssimAdd2D(ps->ppdLpIn, ppdMagnIn, R, F);
    // When Lp does not run, its input is copied across, so the steps below can read ppdLpOut in
    // both cases.
    if (TovixAlgCoreSyssimBlockRuns(ps->bLpEnabled, ps->psLp))
        TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps->psLp, ps->ppdLpIn, ps->ppdLpOut);
    else
        TovixPalCopy2DDouble(ps->ppdLpIn, ps->ppdLpOut, R, F);
    // The curve stage gets a buffer of its own, so ppdLpOut keeps the Lp result whatever that
    // stage does to its input.
    TovixPalCopy2DDouble(ps->ppdLpOut, ps->ppdInvmagnetoIn, R, F);
    // Without the curve the resonance frequencies of the last frame stay.
    if (TovixAlgCoreSyssimBlockRuns(ps->bInvmagnetoEnabled, ps->psInvmagneto))
        TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoProcess(ps->psInvmagneto, ps->ppdInvmagnetoIn,
                                                              ps->ppdInvmagnetoOut);
    // Electric path.
    TovixPalSet2DDoubleToZero(ps->ppdResIn, R, F);
    // Electronic noise enters before the resonance and is therefore shaped by it like the electric
    // input.
    if (TovixAlgCoreSyssimBlockRuns(ps->bSiggenNoiseElectronicEnabled, ps->psSiggenNoiseElectronic))
        TovixAlgCoreSyssimAddNoise(ps->psSiggenNoiseElectronic, ps->ppfResIn, ps->ppdResIn, R, F);
    TovixAlgCoreSyssimAdd2D(ps->ppdResIn, ppdElecIn, R, F);
    // Reads ppdInvmagnetoOut as the magnetic path left it above; running the electric path first
    // would use the previous frame's values.
    if (TovixAlgCoreSyssimBlockRuns(ps->bResEnabled, ps->psRes))
        TovixAlgCoreSyssimMedicalMesimDeltaeResProcess(ps->psRes, ps->ppdResIn, ps->ppdInvmagnetoOut, ps->ppdResOut);
    else
        TovixPalCopy2DDouble(ps->ppdResIn, ps->ppdResOut, R, F);
    // Must stay ahead of the sum below, so that ppdMechNoise holds the output of the first
    // resonance alone. If that is 2 and the mechanical resonance gives 0.5, ppdMechNoise keeps 2
    // while the amplifier receives 2.5.
    TovixPalCopy2DDouble(ps->ppdResOut, ps->ppdMechNoise, R, F);
    // Cleared each frame, since the sum below runs even when the block does not and would
    // otherwise add an old frame again.
    TovixPalSet2DDoubleToZero(ps->ppdMechResOut, R, F);
    // This resonance is driven by the coupled mechanical noise passed in by the caller, not by the
    // electric signal.
    if (TovixAlgCoreSyssimBlockRuns(ps->bMechResEnabled, ps->psMechRes))
        TovixAlgCoreSyssimMedicalMesimDeltaeMechResProcess(ps->psMechRes, ppdCoupledMechNoise, ps->ppdInvmagnetoOut,
                                                           ps->ppdMechResOut);
    TovixAlgCoreSyssimAdd2D(ps->ppdResOut, ps->ppdMechResOut, R, F);
    TovixPalCopy2DDouble(ps->ppdResOut, ps->ppdAmpIn, R, F);
    if (TovixAlgCoreSyssimBlockRuns(ps->bAmpEnabled, ps->psAmp))
        TovixAlgCoreSyssimMedicalMesimDeltaeAmpProcess(ps->psAmp, ps->ppdAmpIn, ps->ppdAmpOutDeltaE);
    else
        TovixPalCopy2DDouble(ps->ppdAmpIn, ps->ppdAmpOutDeltaE, R, F);
    // Taken before any amplifier noise exists in this frame, so ppdElecNoise holds the bare
    // amplifier output.
    TovixPalCopy2DDouble(ps->ppdAmpOutDeltaE, ps->ppdElecNoise, R, F);
    // Output: amplifier output + amplifier noise + coupled electric noise.
    TovixPalSet2DDoubleToZero(ppdOut, R, F);
    // Amplifier noise goes straight into ppdOut, with ppfDeltaeOut as the generator's work space,
    // and leaves ppdAmpOutDeltaE untouched.
    if (TovixAlgCoreSyssimBlockRuns(ps->bSiggenNoiseAmpEnabled, ps->psSiggenNoiseAmp))
        TovixAlgCoreSyssimAddNoise(ps->psSiggenNoiseAmp, ps->ppfDeltaeOut, ppdOut, R, F);
    // Comes last because it takes both copies made above and an output that already carries the
    // amplifier noise.
    TovixAlgCoreSyssimFinishOutput(ps->ppdAmpOutDeltaE, ps->ppdAmpOutDeltaETmp, ps->ppdElecNoise, ps->ppdMechNoise,
                                   ppdOut, ppdCoupledElecNoise, ppdCoupledMechNoise, R, F);
}

int TovixAlgCoreSyssimMedicalMesimDeltaeReset(tTovixAlgCoreSyssimMedicalMesimDeltae* ps)
{
    if (ps->bLpEnabled)
        TovixAlgCoreSyssimMedicalMesimDeltaeLpReset(ps->psLp);
    if (ps->bInvmagnetoEnabled)
        TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoReset(ps->psInvmagneto);
    if (ps->bResEnabled)
        TovixAlgCoreSyssimMedicalMesimDeltaeResReset(ps->psRes);
    if (ps->bMechResEnabled)
        TovixAlgCoreSyssimMedicalMesimDeltaeMechResReset(ps->psMechRes);
    if (ps->bAmpEnabled)
        TovixAlgCoreSyssimMedicalMesimDeltaeAmpReset(ps->psAmp);
    if (ps->bSiggenNoiseElectronicEnabled)
        TovixAlgCoreCommonSiggenReset(ps->psSiggenNoiseElectronic);
    if (ps->bSiggenNoiseAmpEnabled)
        TovixAlgCoreCommonSiggenReset(ps->psSiggenNoiseAmp);
    if (ps->bSiggenNoiseMagEnabled)
        TovixAlgCoreCommonSiggenReset(ps->psSiggenNoiseMag);
    // pdOp is in neither list below, so the operation points outlive the clearing of the buffers.
    const int R = ps->iNumChannels, F = ps->iFrameshift;
    T_FLOAT** const appf[3] = {ps->ppfLpIn, ps->ppfResIn, ps->ppfDeltaeOut};
    for (T_FLOAT** ppf : appf)
        for (int i = 0; i < R; ++i)
            TovixPalSet1DFloatToZero(ppf[i], F);
    // Clearing ppdInvmagnetoOut matters beyond tidiness: while the curve does not run, the
    // resonances keep reading it, and after a reset they see zeros instead of the last frame's
    // values. A frame buffer added to kArrays needs an entry here too, along with a larger array
    // size.
    double** const appd[12] = {ps->ppdLpIn,         ps->ppdLpOut,          ps->ppdInvmagnetoOut, ps->ppdInvmagnetoIn,
                               ps->ppdResOut,       ps->ppdMechResOut,     ps->ppdResIn,         ps->ppdAmpOutDeltaE,
                               ps->ppdAmpOutDeltaETmp, ps->ppdAmpIn,       ps->ppdMechNoise,     ps->ppdElecNoise};
    for (double** ppd : appd)
        TovixPalSet2DDoubleToZero(ppd, R, F);
    return 0;
}

int TovixAlgCoreSyssimMedicalMesimDeltaeFree(tTovixAlgCoreSyssimMedicalMesimDeltae* ps)
{
    // The children go first, as destroying the object would lose the pointers to them. Only the
    // result of that destruction is returned.
    freeChildren(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
