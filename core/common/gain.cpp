/*
 * Scales each channel of a time-domain frame in place by its own linear factor. Init only creates
 * the module and its factor array, so SetParameters has to fill the factors, first with a common
 * default and then from the configuration, before Process is of use. Process keeps no history
 * between frames.
 */
#include "core/common/gain.h"

#include "core/pal/pal_arith.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonGain tGain;

// Any gain up to 300 dB is taken, -inf (a written factor of 0) included;
// above, the factor would overflow to an infinite output.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM_ARRAY(tGain, pfGains, "Gain%d", ps->iNumChannels)
        .db()
        .byDefault(0)
        .max(300)
        .unit("dB")
        .written("Gain  %2d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Gain settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tGain, pfGains, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tGain, "Gain", "Gain", TOVIX_MODULE_PROFILER_NONE, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonGainGetType()
{
    return &kType;
}

tTovixAlgCoreCommonGain* TovixAlgCoreCommonGainInit(tTovixAlgCoreMemManagement* psMemParent, T_INT iFrameshift,
                                                    T_INT iNumChannels)
{
    // Zero is accepted for both sizes; Process then has no samples or channels to scale.
    if (iFrameshift < 0 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Gain: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tGain* ps = TovixAlgCoreModuleCreate<tGain>(&kType, psMemParent, nullptr, iFrameshift, 0.0f);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    // This variant destroys the module itself on failure, so ps must not be freed or used
    // afterwards.
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    return ps;
}

int TovixAlgCoreCommonGainSetParameters(tTovixAlgCoreCommonGain* ps, const tTovixAlgCoreConfig* psConfig,
                                        T_FLOAT fDefaultGainInDb, const char* pcPrefix)
{
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // The stored factors are linear: a default of 20 dB is stored as 10, and 0 dB as 1, which
    // leaves the signal unchanged.
    const T_FLOAT fDefault = TovixAlgCoreMathDbToLinear(fDefaultGainInDb);
    for (int c = 0; c < ps->iNumChannels; ++c)
        ps->pfGains[c] = fDefault;
    // Keys that do not fit the key buffer are reported by the reader.
    char pcKey[TOVIX_TEXT_SIZE];
    // Every channel is tried because a longer channel number makes a longer key. The check comes
    // before the read, so on -1 no configured gain has been applied and all channels hold the
    // default.
    for (int c = 0; c < ps->iNumChannels; ++c)
        if (TovixAlgCoreParamFormatKey(&kSettings[0], pcPrefix, c, 0, pcKey, int(sizeof(pcKey))) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Gain: the key prefix '%.200s' is too long.", pcPrefix);
            return -1;
        }
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, ps->iFrameshift, 1.0f);
    return 0;
}

void TovixAlgCoreCommonGainProcess(tTovixAlgCoreCommonGain* ps, T_FLOAT** ppfFrames)
{
    // The factor is loaded before the multiplication, so a change made during the call cannot
    // split a channel's frame between two gains.
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalMult1DFloatWithScalar(ppfFrames[c], TovixAlgCoreFieldLoad(&ps->pfGains[c]), ps->iFrameshift);
}

int TovixAlgCoreCommonGainFree(tTovixAlgCoreCommonGain* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
