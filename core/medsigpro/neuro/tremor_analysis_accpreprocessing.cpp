/*
 * Provides two stages of the tremor chain that share one creation path: a copy of accelerometer
 * rows and a classification step that only opens a profiler scope. Each init checks its channel
 * counts, then hands over to the create template, which makes the node, applies the defaults and
 * reads the configuration. The counts are filled in afterwards, because the template handles only
 * what the two structs have in common. Process relies on those stored counts, so it must follow a
 * successful init, and free must use the type descriptor that made the module.
 */
#include "core/medsigpro/neuro/tremor_analysis_accpreprocessing.h"

#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing tAcc;
typedef tTovixAlgCoreNeuroTremorAnalysisClassification tClass;

// The value read into bActive holds only until the parent reports the child as made:
// TovixAlgCoreNeuroTremorChildMade then overwrites it with the node's own switch.
const tTovixAlgCoreParam kAccSettings[] = {
    TOVIX_PARAM(tAcc, bActive, "bActive").byDefault(0),
};
const tTovixAlgCoreParamTable kAccTable = TOVIX_PARAM_TABLE("ACC pre-processing", kAccSettings);
const tTovixAlgCoreParamTable* const kAccTables[] = {&kAccTable};
const tTovixAlgCoreModuleType kAccType = TOVIX_MODULE_TYPE(tAcc, "ACCpre", "ACC preprocessing",
                                                           TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kAccTables,
                                                           TOVIX_MODULE_COUNT(kAccTables));

const tTovixAlgCoreParam kClassSettings[] = {
    TOVIX_PARAM(tClass, bActive, "bActive").byDefault(0),
};
const tTovixAlgCoreParamTable kClassTable = TOVIX_PARAM_TABLE("Classification", kClassSettings);
const tTovixAlgCoreParamTable* const kClassTables[] = {&kClassTable};
const tTovixAlgCoreModuleType kClassType = TOVIX_MODULE_TYPE(tClass, "Class", "Classification",
                                                             TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kClassTables,
                                                             TOVIX_MODULE_COUNT(kClassTables));

// Zero is a valid count, so a set-up without accelerometers or without EMG still gets its modules.
// Both ends of the range are included.
bool countUsable(T_INT n)
{
    return n >= 0 && n <= kTovixTremorMaxChannels;
}

// Creates the module and reads its "bActive".
template <typename T>
T* create(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
          tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
          T_FLOAT fSampleRate)
{
    // The negated comparison also turns away a NaN sample rate, which a plain fSampleRate <= 0
    // test would let through.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    TovixAlgCoreMessage(kTovixTremorAnalysisInitMessage, TOVIX_MESSAGE_DEBUG);
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Defaults go in before the configuration is read; in the opposite order they would overwrite
    // the values just read.
    TovixAlgCoreParamTableSetDefaults(psTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixTremorAnalysisIniFile);
    TovixAlgCoreParamTableRead(psTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    return ps;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisAccpreprocessingGetType()
{
    return &kAccType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisClassificationGetType()
{
    return &kClassType;
}

tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* TovixAlgCoreNeuroTremorAnalysisAccpreprocessingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels)
{
    // Checked before anything is created, so a refusal has nothing to release.
    if (!countUsable(iNumChannels))
        return nullptr;
    tAcc* ps = create<tAcc>(&kAccType, &kAccTable, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps != nullptr)
        ps->iNumChannels = iNumChannels;
    return ps;
}

void TovixAlgCoreNeuroTremorAnalysisAccpreprocessingProcess(tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* ps,
                                                            T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // With zero channels the row pointers are never touched. Otherwise the output gets its own
    // copy, so later stages can change it while the caller's input rows stay as they were.
    if (ps->iNumChannels > 0)
        TovixPalCopy2DFloat(ppfIn, ppfOut, ps->iNumChannels, ps->iFrameshift);
}

int TovixAlgCoreNeuroTremorAnalysisAccpreprocessingFree(tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* ps)
{
    return TovixAlgCoreModuleDestroy(&kAccType, ps);
}

tTovixAlgCoreNeuroTremorAnalysisClassification* TovixAlgCoreNeuroTremorAnalysisClassificationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels)
{
    // Each count is tested against the limit on its own; their sum may exceed
    // kTovixTremorMaxChannels.
    if (!countUsable(iNumAccChannels) || !countUsable(iNumEmgChannels))
        return nullptr;
    tClass* ps = create<tClass>(&kClassType, &kClassTable, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps != nullptr)
    {
        ps->iNumAccChannels = iNumAccChannels;
        ps->iNumEmgChannels = iNumEmgChannels;
    }
    return ps;
}

void TovixAlgCoreNeuroTremorAnalysisClassificationProcess(tTovixAlgCoreNeuroTremorAnalysisClassification* ps,
                                                          T_FLOAT** /*ppfAccOut*/, T_FLOAT** /*ppfEmgOut*/)
{
    // The scope object lives until the function returns, so the stage still appears in the profile
    // although the rows passed in are left alone.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
}

int TovixAlgCoreNeuroTremorAnalysisClassificationFree(tTovixAlgCoreNeuroTremorAnalysisClassification* ps)
{
    return TovixAlgCoreModuleDestroy(&kClassType, ps);
}
