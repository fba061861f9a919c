#include "core/common/mixmatrix.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonMixmatrix tMix;

// Gains up to 300 dB are taken as written, -inf dB (a factor of 0)
// included; above, the factor would overflow to an infinite output.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMix, bActive, "Active").byDefault(1).written("%pActive"),
    TOVIX_PARAM_MATRIX(tMix, ppbActivationMatrix, "In%dOut%dActive", ps->iNumInputs, ps->iNumOutputs)
        .byDefault(0)
        .written("%pIn%d Out%d Active"),
    TOVIX_PARAM_MATRIX(tMix, ppfGainMatrix, "In%dOut%dGain", ps->iNumInputs, ps->iNumOutputs)
        .written("%pIn%d Out%d Gain")
        .db()
        .byDefault(0)
        .max(300)
        .unit("dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Mixing matrix settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// A matrix without inputs or outputs keeps one element so that its rows
// exist; nothing reads it.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMix, ppbActivationMatrix, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tMix, ppfGainMatrix, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMix, "Mixmatrix", "Mixing matrix", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonMixmatrixGetType()
{
    return &kType;
}

tTovixAlgCoreCommonMixmatrix* TovixAlgCoreCommonMixmatrixInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumInputs,
                                                              T_INT iNumOutputs)
{
    TovixAlgCoreMessage("Initialization of common mix matrix...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 0 || iNumInputs < 0 || iNumOutputs < 0)
    {
        TovixAlgCoreMessage("Mixing matrix: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tMix* ps = TovixAlgCoreModuleCreate<tMix>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumInputs = iNumInputs;
    ps->iNumOutputs = iNumOutputs;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Pairs start switched off at 0 dB.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix != nullptr ? pcPrefix : "", psConfig, iFrameshift,
                               fSampleRate);
    return ps;
}

int TovixAlgCoreCommonMixmatrixProcess(tTovixAlgCoreCommonMixmatrix* ps, T_FLOAT** ppfInput, T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    for (int j = 0; j < ps->iNumOutputs; ++j)
        TovixPalSet1DFloatToZero(ppfOutput[j], N);
    for (int i = 0; i < ps->iNumInputs; ++i)
        for (int j = 0; j < ps->iNumOutputs; ++j)
            if (TovixAlgCoreFieldLoad(&ps->ppbActivationMatrix[i][j]))
                TovixPalMultAcc1DFloatWithScalar(ppfInput[i], TovixAlgCoreFieldLoad(&ps->ppfGainMatrix[i][j]),
                                                 ppfOutput[j], N);
    return 0;
}

int TovixAlgCoreCommonMixmatrixFree(tTovixAlgCoreCommonMixmatrix* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
