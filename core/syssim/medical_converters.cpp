/*
 * Two stateless per-channel stages that work on one frame at a time: a converter that applies
 * gain, adds noise of the size its bit depth implies and clips to limits, and a coil that applies
 * gain only. Both are built in the same order: check the sizes, create the module, allocate the
 * per-channel arrays, then fill these with defaults and file values. The processing loops read the
 * channel settings at the start of each frame, so a change takes effect at a frame boundary. The
 * medical simulation uses the converter in both directions, AD and DA.
 */
#include "core/syssim/medical_converters.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalAdc tAdc;
typedef tTovixAlgCoreSyssimMedicalCoil tCoil;

// Gains and limits are plain numbers; the range only keeps an overflowing
// or non-finite value out of the products.
const double kMaxMagnitude = 1e8;

// On by default, so a converter that was built runs unless the file says otherwise. The processing
// function does not test this flag; the caller does so before the call.
const tTovixAlgCoreParam kAdcSettings[] = {
    TOVIX_PARAM(tAdc, bActive, "bActive").byDefault(1).written("%p bActive"),
};
// Read per channel in this order: pbActive, pfGain, pfLimitDown, pfLimitUp,
// piBits (then the AC-coupling flag that the writer also writes).
const tTovixAlgCoreParam kAdcChannels[] = {
    TOVIX_PARAM_ARRAY(tAdc, pbActive, "pbActive%d", ps->iNumChannels).byDefault(0).written("%p pbActive %d"),
    TOVIX_PARAM_ARRAY(tAdc, pfGain, "pfGain%d", ps->iNumChannels)
        .byDefault(0)
        .range(-kMaxMagnitude, kMaxMagnitude)
        .written("%p pfGain %d"),
    TOVIX_PARAM_ARRAY(tAdc, pfLimitDown, "pfLimitDown%d", ps->iNumChannels)
        .byDefault(0)
        .range(-kMaxMagnitude, kMaxMagnitude)
        .written("%p pfLimitDown %d"),
    TOVIX_PARAM_ARRAY(tAdc, pfLimitUp, "pfLimitUp%d", ps->iNumChannels)
        .byDefault(0)
        .range(-kMaxMagnitude, kMaxMagnitude)
        .written("%p pfLimitUp %d"),
    TOVIX_PARAM_ARRAY(tAdc, piBits, "piBits%d", ps->iNumChannels)
        .byDefault(0)
        .range(0, TOVIX_SYSSIM_MEDICAL_MAX_BITS)
        .written("%p piBits %d"),
    TOVIX_PARAM_ARRAY(tAdc, pbAcCoupling, "pbAcCoupling%d", ps->iNumChannels)
        .byDefault(0)
        .written("%p pbAcCoupling %d"),
};
const tTovixAlgCoreParamTable kAdcSettingsTable = TOVIX_PARAM_TABLE("Medical converter settings", kAdcSettings);
// Kept apart from the settings table because its targets are arrays that exist only after
// allocation. With these defaults a channel without any keys is off and gives zeros.
const tTovixAlgCoreParamTable kAdcChannelsTable = TOVIX_PARAM_TABLE("Medical converter channels", kAdcChannels);
const tTovixAlgCoreParamTable* const kAdcTables[] = {&kAdcSettingsTable, &kAdcChannelsTable};

// ppfBitNoise has a full frame per channel of its own, so drawing the noise does not disturb the
// signal even when input and output are the same buffer.
const tTovixAlgCoreModuleArray kAdcArrays[] = {
    TOVIX_MODULE_ARRAY(tAdc, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdc, pbAcCoupling, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdc, pfGain, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdc, pfLimitUp, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdc, pfLimitDown, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdc, piBits, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdc, pfVarBitNoise, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAdc, ppfBitNoise, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kAdcType =
    TOVIX_MODULE_TYPE(tAdc, "Adc", "Analog digital converter", TOVIX_MODULE_PROFILER_ALWAYS, kAdcArrays,
                      TOVIX_MODULE_COUNT(kAdcArrays), kAdcTables, TOVIX_MODULE_COUNT(kAdcTables));

const tTovixAlgCoreParam kCoilSettings[] = {
    TOVIX_PARAM(tCoil, bActive, "bActive").byDefault(1).written("%p bActive"),
};
// A channel needs both its switch and a gain in the file: switched on alone, it still multiplies
// by the default gain of 0.
const tTovixAlgCoreParam kCoilChannels[] = {
    TOVIX_PARAM_ARRAY(tCoil, pbActive, "pbActive%d", ps->iNumChannels).byDefault(0).written("%p pbActive %d"),
    TOVIX_PARAM_ARRAY(tCoil, pfGain, "pfGain%d", ps->iNumChannels)
        .byDefault(0)
        .range(-kMaxMagnitude, kMaxMagnitude)
        .written("%p pfGain %d"),
};
const tTovixAlgCoreParamTable kCoilSettingsTable = TOVIX_PARAM_TABLE("Medical coil settings", kCoilSettings);
const tTovixAlgCoreParamTable kCoilChannelsTable = TOVIX_PARAM_TABLE("Medical coil channels", kCoilChannels);
const tTovixAlgCoreParamTable* const kCoilTables[] = {&kCoilSettingsTable, &kCoilChannelsTable};

const tTovixAlgCoreModuleArray kCoilArrays[] = {
    TOVIX_MODULE_ARRAY(tCoil, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tCoil, pfGain, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kCoilType =
    TOVIX_MODULE_TYPE(tCoil, "Coil", "Coil", TOVIX_MODULE_PROFILER_ALWAYS, kCoilArrays,
                      TOVIX_MODULE_COUNT(kCoilArrays), kCoilTables, TOVIX_MODULE_COUNT(kCoilTables));

// A lower limit above the upper one would pin the channel to the lower
// limit; the two are taken as the range they describe.
void orderLimits(tAdc* ps, const char* pcKey)
{
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        // Equal limits are left alone, as they need no swap; they hold the channel at that one
        // value.
        if (!(ps->pfLimitDown[i] > ps->pfLimitUp[i]))
            continue;
        char pcText[TOVIX_TEXT_SIZE];
        // The message is built before the swap, so it can show the limits as read and then the
        // order to be used: lower 5 and upper -5 are reported as using -5 .. 5.
        TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                 "syssim_medical.ini: %s channel %d: lower limit %g above upper limit %g, using %g .. %g.",
                                 pcKey, i, static_cast<double>(ps->pfLimitDown[i]),
                                 static_cast<double>(ps->pfLimitUp[i]), static_cast<double>(ps->pfLimitUp[i]),
                                 static_cast<double>(ps->pfLimitDown[i]));
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        const T_FLOAT f = ps->pfLimitDown[i];
        ps->pfLimitDown[i] = ps->pfLimitUp[i];
        ps->pfLimitUp[i] = f;
    }
}

bool validSizes(T_INT iFrameshift, T_INT iNumChannels, const char* pcWhat)
{
    // Zero channels are valid, since the medical simulation may be set up without sensors. Both
    // Init functions call this before creating anything, so a refusal leaves nothing to free.
    if (iFrameshift >= 1 && iNumChannels >= 0)
        return true;
    char pcText[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcText, sizeof(pcText), "%s: invalid frameshift %d or channel count %d.", pcWhat,
                             static_cast<int>(iFrameshift), static_cast<int>(iNumChannels));
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
    return false;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalAdcGetType()
{
    return &kAdcType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalCoilGetType()
{
    return &kCoilType;
}

tTovixAlgCoreSyssimMedicalAdc* TovixAlgCoreSyssimMedicalAdcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcKey, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumChannels)
{
    if (!validSizes(iFrameshift, iNumChannels, "Analog digital converter"))
        return nullptr;
    // A null key becomes an empty prefix, so the calls below are given a valid string.
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    tAdc* ps = TovixAlgCoreModuleCreate<tAdc>(&kAdcType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                              pcPrefix);
    if (ps == nullptr)
        return nullptr;
    // Must be set before the allocation and before the channel table is used, because both take
    // their lengths from it.
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kAdcSettingsTable, ps);
    if (TovixAlgCoreModuleAllocArrays(&kAdcType, ps) != 0)
    {
        // The module already exists at this point, so it has to be released and not just dropped.
        TovixAlgCoreSyssimMedicalAdcFree(ps);
        return nullptr;
    }
    // The channel defaults have to wait for the arrays, while the settings above live in the
    // struct itself. Both come before the file is read, so that reading only replaces what the
    // file provides.
    TovixAlgCoreParamTableSetDefaults(&kAdcChannelsTable, ps);
    TovixAlgCoreParamTableRead(&kAdcSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kAdcChannelsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // Runs last because it compares the values as finally read. The clipping in the processing
    // loop depends on lower <= upper.
    orderLimits(ps, pcPrefix);
    return ps;
}

// ppfIn and ppfOut may be the same rows, as they are for the DA converter: each sample is read
// before its place is written, and the later loops work on the output and the noise only.
void TovixAlgCoreSyssimMedicalAdcProcess(tTovixAlgCoreSyssimMedicalAdc* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        T_FLOAT* pfOut = ppfOut[i];
        // A channel that is off gives silence, not its input. This differs from switching off the
        // whole converter, where the medical simulation passes the signal on.
        if (!TovixAlgCoreFieldLoad(&ps->pbActive[i]))
        {
            TovixPalSet1DFloatToZero(pfOut, F);
            continue;
        }
        // Each setting is copied once, so the whole frame uses the same gain, limits and bit count
        // even if a field changes meanwhile.
        const T_FLOAT fGain = TovixAlgCoreFieldLoad(&ps->pfGain[i]);
        const T_FLOAT fUp = TovixAlgCoreFieldLoad(&ps->pfLimitUp[i]);
        const T_FLOAT fDown = TovixAlgCoreFieldLoad(&ps->pfLimitDown[i]);
        const T_INT iBits = TovixAlgCoreFieldLoad(&ps->piBits[i]);
        const T_FLOAT* pfIn = ppfIn[i];
        for (int t = 0; t < F; ++t)
            pfOut[t] = pfIn[t] * fGain;
        // One quantisation step is the range divided by 2^bits: limits -1 and 1 with 3 bits give 2
        // / 8 = 0.25. With 0 bits the step is the full range.
        const T_FLOAT fStep = (fUp - fDown) / std::pow(2.0f, static_cast<T_FLOAT>(iBits));
        // The variance of a uniform error one step wide: for a step of 0.25 it is 0.0625 / 12,
        // about 0.0052. It is stored for inspection and not used in the loop below.
        ps->pfVarBitNoise[i] = fStep * fStep / 12.0f;
        // Uniform in [-q/2, q/2): standard deviation q / sqrt(12).
        T_FLOAT* pfNoise = ps->ppfBitNoise[i];
        // Takes half the step as amplitude, so a step of 0.25 gives noise within 0.125 of zero.
        // Quantisation is modelled by this added noise; the samples are not rounded to a grid.
        TovixPalSet1DFloatToRandomUniform(F, pfNoise, 0.5f * fStep);
        for (int t = 0; t < F; ++t)
        {
            T_FLOAT f = pfOut[t] + pfNoise[t];
            // Clipping follows the noise, so noise cannot push a sample past the limits. With
            // limits -1 and 1 and a gain of 2, an input of 0.6 becomes about 1.2 and leaves as 1.
            // An active channel with both limits at their default of 0 gives only zeros.
            if (f > fUp)
                f = fUp;
            if (f < fDown)
                f = fDown;
            pfOut[t] = f;
        }
    }
}

// Nothing is carried from one frame to the next, since noise and variance are computed afresh for
// each active channel, so there is nothing to clear.
int TovixAlgCoreSyssimMedicalAdcReset(tTovixAlgCoreSyssimMedicalAdc*)
{
    return 0;
}

int TovixAlgCoreSyssimMedicalAdcFree(tTovixAlgCoreSyssimMedicalAdc* ps)
{
    return TovixAlgCoreModuleDestroy(&kAdcType, ps);
}

tTovixAlgCoreSyssimMedicalCoil* TovixAlgCoreSyssimMedicalCoilInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  const char* pcKey, T_INT iFrameshift,
                                                                  T_FLOAT fSampleRate, T_INT iNumChannels)
{
    if (!validSizes(iFrameshift, iNumChannels, "Coil"))
        return nullptr;
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    tCoil* ps = TovixAlgCoreModuleCreate<tCoil>(&kCoilType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                pcPrefix);
    if (ps == nullptr)
        return nullptr;
    // As in the converter, the count comes first because the allocation and the channel table
    // depend on it.
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kCoilSettingsTable, ps);
    if (TovixAlgCoreModuleAllocArrays(&kCoilType, ps) != 0)
    {
        TovixAlgCoreSyssimMedicalCoilFree(ps);
        return nullptr;
    }
    // Same order as in the converter, but there are no limits to put in order afterwards.
    TovixAlgCoreParamTableSetDefaults(&kCoilChannelsTable, ps);
    TovixAlgCoreParamTableRead(&kCoilSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kCoilChannelsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    return ps;
}

// Purely linear, with no limit and no noise, so a large drive gives an equally large field.
// Channel i of the input drives only channel i of the output; coupling between channels is not
// part of this stage.
void TovixAlgCoreSyssimMedicalCoilProcess(tTovixAlgCoreSyssimMedicalCoil* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        if (!TovixAlgCoreFieldLoad(&ps->pbActive[i]))
        {
            // The row has to be written even when the channel is off, because the medical
            // simulation adds all the rows to the desired field and would otherwise add an old
            // frame again.
            TovixPalSet1DFloatToZero(ppfOut[i], F);
            continue;
        }
        const T_FLOAT fGain = TovixAlgCoreFieldLoad(&ps->pfGain[i]);
        const T_FLOAT* pfIn = ppfIn[i];
        T_FLOAT* pfOut = ppfOut[i];
        for (int t = 0; t < F; ++t)
            pfOut[t] = pfIn[t] * fGain;
    }
}

// The output depends on the current frame and the settings alone, so a reset has no state to
// clear.
int TovixAlgCoreSyssimMedicalCoilReset(tTovixAlgCoreSyssimMedicalCoil*)
{
    return 0;
}

int TovixAlgCoreSyssimMedicalCoilFree(tTovixAlgCoreSyssimMedicalCoil* ps)
{
    return TovixAlgCoreModuleDestroy(&kCoilType, ps);
}
