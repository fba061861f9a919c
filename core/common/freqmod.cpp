/*
 * Turns each channel into a sum of cosines whose frequencies follow the channel's samples. Init
 * reads the settings in two passes, because the unit count from the first sizes the arrays that
 * the second fills. Process then advances, sample by sample, a carrier time and an input integral
 * for each unit and channel, and overwrites the frame with the result. With power adjustment on, a
 * smoothed input magnitude scales the sum. This state carries over from frame to frame until Reset
 * clears it.
 */
#include "core/common/freqmod.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonFreqmod tFreqmod;

const double kTwoPi = 6.283185307179586476925;

// Rates per sample: this table is read with a frameshift of 1.  The
// smoothing rate is kept as configured; init derives the constant.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFreqmod, bActive, "Active").byDefault(1).written("%pActive"),
    TOVIX_PARAM(tFreqmod, iNumParallelModulations, "NumParallelModulations")
        .byDefault(2)
        .min(0)
        .ownerChecks()
        .shape()
        .written("%pNumParallelModulations"),
    TOVIX_PARAM(tFreqmod, bPoweradjustActive, "PoweradjustActive").byDefault(1).written("%pPoweradjust Active"),
    TOVIX_PARAM(tFreqmod, fPoweradjustTimeconstSmooth, "PoweradjustTimeconstSmooth")
        .byDefault(100.0)
        .unit("dB/s")
        .written("%pPoweradjust TimeconstSmooth"),
    TOVIX_PARAM(tFreqmod, fPoweradjustOverestimation, "PoweradjustOverestimation")
        .db()
        .byDefault(0.0)
        .written("%pPoweradjust Overestimation"),
};
// One entry per modulation unit, with the count taken from the instance. These values live in
// allocated arrays, so this table can be applied only after the count is final and the arrays
// exist.
const tTovixAlgCoreParam kUnits[] = {
    TOVIX_PARAM_ARRAY(tFreqmod, pfGain, "Gain%d", ps->iNumParallelModulations).db().byDefault(0.0).written("%pGain%d"),
    TOVIX_PARAM_ARRAY(tFreqmod, pfModulationFrequency, "ModulationFrequency%d", ps->iNumParallelModulations)
        .byDefault(500.0)
        .unit("Hz")
        .written("%pModulationFrequency%d"),
    TOVIX_PARAM_ARRAY(tFreqmod, piModulationIndex, "ModulationIndex%d", ps->iNumParallelModulations)
        .byDefault(1000)
        .written("%pModulationIndex%d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Freqmod settings", kSettings);
const tTovixAlgCoreParamTable kUnitsTable = TOVIX_PARAM_TABLE("Freqmod units", kUnits);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kUnitsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFreqmod, pfGain, TovixAlgCoreAtLeastOne(ps->iNumParallelModulations)),
    TOVIX_MODULE_ARRAY(tFreqmod, pfModulationFrequency, TovixAlgCoreAtLeastOne(ps->iNumParallelModulations)),
    TOVIX_MODULE_ARRAY(tFreqmod, piModulationIndex, TovixAlgCoreAtLeastOne(ps->iNumParallelModulations)),
    TOVIX_MODULE_ARRAY(tFreqmod, ppdTime, TovixAlgCoreAtLeastOne(ps->iNumParallelModulations),
                       TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tFreqmod, ppdSignalIntegral, TovixAlgCoreAtLeastOne(ps->iNumParallelModulations),
                       TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tFreqmod, pfSmoothedEegInput, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFreqmod, "Freqmod", "Frequency modulation", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

T_FLOAT TovixAlgCoreCommonFreqmodSmoothingFromRate(T_FLOAT fDbPerSecond, T_FLOAT fSampleRate)
{
    const double dLn10 = 2.302585092994045684;
    // Uses 10^x - 1 = expm1(x ln 10), which avoids subtracting two nearly equal numbers. 100 dB/s
    // at 16000 Hz gives x = -0.0003125 and a constant of about 0.000719. A rate of 0 gives 0,
    // which freezes the smoothed magnitude.
    return static_cast<T_FLOAT>(-std::expm1(-static_cast<double>(fDbPerSecond) / (20.0 * fSampleRate) * dLn10));
}

double TovixAlgCoreCommonFreqmodRateFromSmoothing(T_FLOAT fSmoothing, T_FLOAT fSampleRate)
{
    const double dLn10 = 2.302585092994045684;
    // Inverse of the function above; log1p keeps the precision for small constants. The constant
    // must be below 1 for a finite rate.
    return -20.0 * static_cast<double>(fSampleRate) * std::log1p(-static_cast<double>(fSmoothing)) / dLn10;
}

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFreqmodGetType()
{
    return &kType;
}

tTovixAlgCoreCommonFreqmod* TovixAlgCoreCommonFreqmodInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                          T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of common audio effects frequency modulation...", TOVIX_MESSAGE_DEBUG);
    // The prefix is also printed with %s further down, so null is replaced before any use.
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // Zero channels are allowed; a NaN sample rate fails the comparison and is refused.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Frequency modulation: invalid frameshift, channel count or sample rate.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tFreqmod* ps = TovixAlgCoreModuleCreate<tFreqmod>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->fSamplePeriod = 1.0f / fSampleRate;
    // Defaults go in first and the configuration is read over them. The 1 stands in place of the
    // frameshift, as the smoothing runs per sample.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, 1, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, 1, fSampleRate);
    // Must follow the read, since it needs the configured rate. Process uses only the derived
    // constant, so whoever changes the rate later has to derive the constant again.
    ps->fPoweradjustSmoothing = TovixAlgCoreCommonFreqmodSmoothingFromRate(ps->fPoweradjustTimeconstSmooth, fSampleRate);
    // Has to come before the allocation, which takes its sizes from this count. With 0 units the
    // module still runs and outputs silence.
    if (ps->iNumParallelModulations < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s frequency modulation: negative number of modulation units (%i). Reset to 0.",
                             pcPrefix, int(ps->iNumParallelModulations));
        ps->iNumParallelModulations = 0;
    }
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    // Writes through the unit arrays, hence after their allocation.
    TovixAlgCoreParamTableSetDefaults(&kUnitsTable, ps, 1, fSampleRate);
    TovixAlgCoreParamTableRead(&kUnitsTable, ps, pcPrefix, psConfig, 1, fSampleRate);
    return ps;
}

T_FLOAT TovixAlgCoreCommonFreqmodProcess(tTovixAlgCoreCommonFreqmod* ps, T_FLOAT** ppfFrame)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    const int K = ps->iNumParallelModulations;
    const double T = 1.0 / static_cast<double>(ps->fSampleRate);
    // These three are loaded once, so the switch, smoothing constant and factor stay the same for
    // all channels and samples of a frame. The unit parameters below are loaded again for each
    // sample.
    const bool bPower = TovixAlgCoreFieldLoad(&ps->bPoweradjustActive) != 0;
    const float a = TovixAlgCoreFieldLoad(&ps->fPoweradjustSmoothing);
    const float v = TovixAlgCoreFieldLoad(&ps->fPoweradjustOverestimation);
    // The unit parameters are single words a tab may store at any time;
    // each is loaded once per use.
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        float* pfRow = ppfFrame[c];
        // The smoothed magnitude is worked on in a local and stored back after the last sample.
        // While power adjustment is off it keeps its value, and smoothing resumes from there when
        // it is switched on again.
        float s = ps->pfSmoothedEegInput[c];
        for (int n = 0; n < N; ++n)
        {
            const float x = pfRow[n];
            // One-pole smoothing of the magnitude. With a = 0.01 and a constant input of 1, s goes
            // 0, 0.01, 0.0199 and on towards 1.
            if (bPower)
                s = s + a * (std::fabs(x) - s);
            double dSum = 0.0;
            for (int k = 0; k < K; ++k)
            {
                const double f = TovixAlgCoreFieldLoad(&ps->pfModulationFrequency[k]);
                const double m = TovixAlgCoreFieldLoad(&ps->piModulationIndex[k]);
                // Carrier time in seconds, held by reference so that the wrap below changes the
                // stored value.
                double& t = ps->ppdTime[k][c];
                t += T;
                const double dPhaseC = kTwoPi * f * t;
                // Taking off one carrier period keeps the time small without a jump in the output,
                // as the cosine repeats every 2 pi. At 500 Hz the period is 2 ms, so 2.0625 ms
                // becomes 0.0625 ms. The phase already computed is still used for this sample. A
                // frequency of 0 gives phase 0 and so never reaches the division.
                if (dPhaseC > kTwoPi)
                    t -= 1.0 / f;
                double& I = ps->ppdSignalIntegral[k][c];
                I += static_cast<double>(x) * T;
                const double dPhaseM = kTwoPi * m * I;
                // The input has either sign, so the integral is wrapped at both ends. With m =
                // 1000 a period is 0.001: an integral of -0.0002 becomes 0.0008, the same angle. A
                // negative m works too, since 1/m carries its sign, and m = 0 gives phase 0 and
                // skips both divisions. One correction per sample is enough while a step, m x / fs
                // turns, stays below one turn; m = 1000 and x = 1 at 16000 Hz is 1/16.
                if (dPhaseM > kTwoPi)
                    I -= 1.0 / m;
                else if (dPhaseM < 0.0)
                    I += 1.0 / m;
                // The phases are exact in double and together lie within
                // (-2 pi, 4 pi]: a float cosine of their sum is off by at most
                // about 1e-6 of the unit's gain.
                dSum += static_cast<double>(TovixAlgCoreFieldLoad(&ps->pfGain[k]) *
                                            std::cos(static_cast<float>(dPhaseM + dPhaseC)));
            }
            // Overwrites the input sample, which is possible only now that the smoothing and all
            // units have used it.
            pfRow[n] = bPower ? static_cast<float>(static_cast<double>(s) * static_cast<double>(v) * dSum)
                              : static_cast<float>(dSum);
        }
        ps->pfSmoothedEegInput[c] = s;
    }
    return sProfile.Stop();
}

int TovixAlgCoreCommonFreqmodReset(tTovixAlgCoreCommonFreqmod* ps)
{
    for (int k = 0; k < ps->iNumParallelModulations; ++k)
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            // Puts every carrier and integral back to phase 0. Gains, frequencies and indices are
            // kept.
            ps->ppdTime[k][c] = 0.0;
            ps->ppdSignalIntegral[k][c] = 0.0;
        }
    // With power adjustment on, the output therefore builds up again from silence at the smoothing
    // rate.
    TovixPalSet1DFloatToZero(ps->pfSmoothedEegInput, ps->iNumChannels);
    return 0;
}

int TovixAlgCoreCommonFreqmodFree(tTovixAlgCoreCommonFreqmod* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
