/*
 * Averages the input channels of one frame and writes the same signal to every output. Creation
 * sets the switch to its default and then reads "ctc.ini" over it; the file is needed only during
 * creation. Processing does not look at bActive, so the owner has to test the switch before
 * calling. The stage keeps no signal from one frame to the next.
 */
#include "core/ctc/monostereo.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCtcMonostereo tMono;

const tTovixAlgCoreParam kSettings[] = {
    // Spelled as the families' "% Actives" block writes it; the stage's own
    // file has the older spelling.
    TOVIX_PARAM(tMono, bActive, "bActiveMonoStereo").alias("MonostereoActive").column(20).byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Mono/stereo settings", kSettings);
const tTovixAlgCoreParamTable* const kMonostereoTables[] = {&kSettingsTable};
// No arrays are declared, because processing works entirely in the caller's buffers.
const tTovixAlgCoreModuleType kMonostereoType =
    TOVIX_MODULE_TYPE(tMono, "MonoStereo", "Mono Stereo", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kMonostereoTables, TOVIX_MODULE_COUNT(kMonostereoTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcMonostereoGetType()
{
    return &kMonostereoType;
}

tTovixAlgCoreCtcMonostereo* TovixAlgCoreCtcMonostereoInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the Mono stereo module...", TOVIX_MESSAGE_DEBUG);
    // Zero channels are accepted: processing then leaves all buffers untouched.
    if (iFrameshift < 1 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Mono stereo: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tMono* ps =
        TovixAlgCoreModuleCreate<tMono>(&kMonostereoType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    // Defaults have to come before the read, otherwise they would overwrite the values from the
    // file.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("ctc.ini");
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psConfig);
    return ps;
}

void TovixAlgCoreCtcMonostereoProcess(tTovixAlgCoreCtcMonostereo* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int R = ps->iFrameshift;
    if (C > 0)
    {
        // Inside the C > 0 test, which keeps this division away from zero. Scaling before summing
        // keeps partial sums within the range of the inputs. With C = 2, samples 0.5 and 0.25
        // become 0.25 and 0.125, and both outputs get 0.375.
        const T_FLOAT fScale = 1.0f / static_cast<T_FLOAT>(C);
        for (int c = 0; c < C; ++c)
            TovixPalMult1DFloatWithScalar(ppfIn[c], fScale, R);
        // The mean of the scaled inputs, summed in input order for every
        // output so all outputs are equal to the last bit.
        TovixPalCopy1DFloat(ppfIn[0], ppfOut[0], R);
        // Output 0 serves as the accumulator and must be complete before it is copied to the
        // others. With one channel neither loop runs and the output is a plain copy of the input.
        for (int c = 1; c < C; ++c)
            TovixPalAdd1DFloatTo1DFloat(ppfIn[c], ppfOut[0], R);
        for (int o = 1; o < C; ++o)
            TovixPalCopy1DFloat(ppfOut[0], ppfOut[o], R);
    }
}

int TovixAlgCoreCtcFreeBareModule(tTovixAlgCoreCtcMonostereo* ps)
{
    return TovixAlgCoreModuleDestroy(&kMonostereoType, ps);
}
