/*
 * Scales the frames of all sensors by one common gain in V/A. Init reads the settings and then,
 * outside mode 1, replaces the configured gain with one derived from the operation-point
 * frequencies, so these have to be known before the amplifier is created. Process applies the gain
 * the module holds when the frame starts and hands over the module's own arrays for copies of
 * input and output, which Reset clears. The parameter, array and type tables at the top describe
 * the module to the shared runtime that creates and destroys it.
 */
#include "core/syssim/medical_deltae_amp.h"

#include <cmath>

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

typedef tTovixAlgCoreSyssimMedicalMesimDeltaeAmp tAmp;

const char* const kFile = "syssim_medical_mesim_deltae_amp.ini";
// 50 pF.
const double kCapacityDb = -206.0206;

// Only the capacity is entered as a level: 10^(-206.0206 / 20) = 5e-11 F is what the gain formula
// sees. The gain itself is a plain number in V/A, so 10000 is a factor and not dB.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAmp, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tAmp, iAmplifierMode, "iAmplifierMode").byDefault(2).written("%p iAmplifierMode     "),
    TOVIX_PARAM(tAmp, fAmplifierGain, "fAmplifierGain").byDefault(10000.0).unit("V/A").written("%p fAmplifierGain     "),
    TOVIX_PARAM(tAmp, fAmplifierCapacity, "fAmplifierCapacity")
        .db()
        .byDefault(kCapacityDb)
        .unit("dB")
        .written("%p fAmplifierCapacity "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Delta-E amplifier settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// With zero channels each array still gets one row, while the loops over iNumChannels do not run.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAmp, pfOperationPointFreq, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tAmp, ppdAmpIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAmp, ppdAmpOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tAmp, "Amp", "Amplifier", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// In every mode but 1 (the gain as configured) the gain is 1 / (2 pi f C)
// of the operation-point frequency f; a sensor that gives no usable gain
// keeps the gain so far, with a warning.
void gainFromOperationPoints(tAmp* ps, const double* pdOperationPointFreq, const char* pcPrefix)
{
    if (ps->iAmplifierMode == 1)
        return;
    // Each sensor overwrites the same gain field, so the last one with a usable result decides for
    // all. Example: 7372 Hz and 5e-11 F give 1 / (2 pi * 7372 * 5e-11), about 4.32e5 V/A; if a
    // further sensor has 0 Hz, it is skipped and this value stays.
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        ps->pfOperationPointFreq[i] = static_cast<T_FLOAT>(pdOperationPointFreq[i]);
        const double dDenominator = static_cast<double>(ps->pfOperationPointFreq[i]) * 2.0 * M_PI *
                                    static_cast<double>(ps->fAmplifierCapacity);
        const double dGain = 1.0 / dDenominator;
        // The first test catches a zero denominator, the second a NaN from the frequency or
        // capacity, and the third a gain that fits a double but overflows single precision.
        if (!(dDenominator != 0.0) || !std::isfinite(dGain) || !std::isfinite(static_cast<float>(dGain)))
        {
            char pcText[TOVIX_TEXT_SIZE];
            TovixAlgCoreFormatString(
                pcText, sizeof(pcText),
                "%s: %s sensor %d: no gain from operation-point frequency %g Hz and capacity %g F, keeping %g V/A.",
                kFile, pcPrefix, i, static_cast<double>(ps->pfOperationPointFreq[i]),
                static_cast<double>(ps->fAmplifierCapacity), static_cast<double>(ps->fAmplifierGain));
            TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
            continue;
        }
        ps->fAmplifierGain = static_cast<T_FLOAT>(dGain);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeAmpGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* TovixAlgCoreSyssimMedicalMesimDeltaeAmpInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, const double* pdOperationPointFreq)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    // Missing operation points are accepted only with zero channels. They are refused in mode 1 as
    // well, although that mode does not read them.
    if (iFrameshift < 1 || iNumChannels < 0 || (iNumChannels > 0 && pdOperationPointFreq == nullptr))
    {
        TovixAlgCoreMessage("Delta-E amplifier: invalid frameshift, channel count or operation points.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tAmp* ps = TovixAlgCoreSyssimMeCreateFromFile<tAmp>(&kType, &kSettingsTable, psMemParent, psProfilerParent,
                                                        pcPrefix, kFile, iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    // Has to follow the settings: mode and capacity steer the calculation, and the configured gain
    // is the fallback it starts from.
    gainFromOperationPoints(ps, pdOperationPointFreq, pcPrefix);
    return ps;
}

void TovixAlgCoreSyssimMedicalMesimDeltaeAmpProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps, double** ppdIn,
                                                    double** ppdOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The gain is loaded once and passed by value, so a change made while the frame runs cannot
    // split it between two gains.
    TovixAlgCoreSyssimGainFrame(ppdIn, ppdOut, TovixAlgCoreFieldLoad(&ps->fAmplifierGain), ps->ppdAmpIn, ps->ppdAmpOut,
                                ps->iNumChannels, ps->iFrameshift);
}

// Clears only the frame copies; the gain and the operation-point frequencies stay as Init left
// them.
int TovixAlgCoreSyssimMedicalMesimDeltaeAmpReset(tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps)
{
    TovixPalSet2DDoubleToZero(ps->ppdAmpIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdAmpOut, ps->iNumChannels, ps->iFrameshift);
    return 0;
}

int TovixAlgCoreSyssimMedicalMesimDeltaeAmpFree(tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
