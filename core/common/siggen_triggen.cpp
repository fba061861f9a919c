/*
 * Writes one rectangular pulse train to every channel, driven by a single sample counter that
 * lives in the module and runs on across frames. Init creates the module, sets the defaults and
 * then reads the configuration over them. Each Process call turns rate and length into sample
 * counts before its loop, so an edit takes effect at a frame boundary, while Reset touches the
 * counter alone. Process does not test bActive; that is left to the caller.
 */
#include "core/common/siggen_triggen.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSiggenTriggen tTriggen;

// The tab's ranges; the file's values are used as they are.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tTriggen, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tTriggen, fAmplitude, "fAmplitude").byDefault(5.0).range(0, 1000000).ownerChecks(),
    TOVIX_PARAM(tTriggen, fPulseRate, "fPulseRate")
        .byDefault(3.0)
        .range(0, 100)
        .unit("Hz")
        .ownerChecks()
        .comment(" % Hz "),
    TOVIX_PARAM(tTriggen, fPulseLength, "fPulseLength")
        .byDefault(0.001)
        .range(0, 1000000)
        .unit("s")
        .ownerChecks()
        .comment(" % s "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Trigger generator settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// No array list (nullptr, 0): the module has only scalar fields. Init and Free must both pass this
// same descriptor.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tTriggen, "Triggenerator", "Triggenerator", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenTriggenGetType()
{
    return &kType;
}

T_INT TovixAlgCoreCommonSiggenTriggenSamples(T_FLOAT fValue)
{
    // The comparisons are false for NaN; 2^31 is exact in float.
    if (!(fValue >= 0.0f) || !(fValue < 2147483648.0f))
        return -1;
    // The range test above keeps this conversion defined; 44.1 gives 44, and 0.9 gives 0.
    return static_cast<T_INT>(fValue);
}

tTovixAlgCoreCommonSiggenTriggen* TovixAlgCoreCommonSiggenTriggenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      const char* pcModuleKey, const char* pcCaller,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                      T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of Trigger generator module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 0 || iNumChannels < 0)
        return nullptr;
    tTriggen* ps = TovixAlgCoreModuleCreate<tTriggen>(&kType, psMemParent, psProfilerParent, iFrameshift,
                                                      fSampleRate, pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    // Defaults go in before the table is read, so the read starts from a complete set of values.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    ps->iCounter = 0;
    // One millisecond as a starting length, for example 44 samples at 44100 Hz; Process replaces
    // it before its first sample.
    const T_INT iLength = TovixAlgCoreCommonSiggenTriggenSamples(fSampleRate * 0.001f);
    ps->iPulseLength = iLength < 0 ? 0 : iLength;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), psConfig,
                               iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreCommonSiggenTriggenProcess(tTovixAlgCoreCommonSiggenTriggen* ps, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_FLOAT fs = ps->fSampleRate;
    // A period that is no int restarts the counter at every sample; a
    // length beyond the int range covers every sample.
    const T_INT iPeriod = TovixAlgCoreCommonSiggenTriggenSamples(fs / TovixAlgCoreFieldLoad(&ps->fPulseRate));
    const T_FLOAT fLength = fs * TovixAlgCoreFieldLoad(&ps->fPulseLength);
    T_INT iLength = TovixAlgCoreCommonSiggenTriggenSamples(fLength);
    // The -1 stands for several cases, so the sign of the product decides: too large or infinite
    // becomes the largest int, negative or NaN becomes 0.
    if (iLength < 0)
        iLength = fLength > 0.0f ? 2147483647 : 0;
    ps->iPeriod = iPeriod < 0 ? 0 : iPeriod;
    ps->iPulseLength = iLength;
    // A height without a number (infinite, from a file) gives zeros.
    T_FLOAT fAmplitude = TovixAlgCoreFieldLoad(&ps->fAmplitude);
    if (!std::isfinite(fAmplitude))
        fAmplitude = 0.0f;
    for (int k = 0; k < ps->iFrameshift; ++k)
    {
        // At 48000 Hz with the defaults, counts 0 to 47 are high and 48 to 16000 are zero, a cycle
        // of 16001 samples.
        const T_FLOAT fValue = ps->iCounter < ps->iPulseLength ? fAmplitude : 0.0f;
        for (int c = 0; c < ps->iNumChannels; ++c)
            ppfOut[c][k] = fValue;
        // Testing with "less than" also handles a period shortened while running: a counter
        // already past the new end returns to 0 after one sample. The period stays below 2^31 - 1,
        // so the increment cannot overflow.
        ps->iCounter = ps->iCounter < ps->iPeriod ? ps->iCounter + 1 : 0;
    }
}

int TovixAlgCoreCommonSiggenTriggenReset(tTovixAlgCoreCommonSiggenTriggen* ps)
{
    // Rate, length and amplitude keep their current values.
    ps->iCounter = 0;
    return 0;
}

int TovixAlgCoreCommonSiggenTriggenFree(tTovixAlgCoreCommonSiggenTriggen* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
