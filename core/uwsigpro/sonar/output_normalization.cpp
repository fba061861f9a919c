/*
 * Scales the pulse frames in place with the gain kept in the instance, tracks the largest scaled
 * sample in fPeak and derives the next gain from it at the pulse's last frame. Init stores the
 * sizes and limits and ends with Reset, which needs iNumSignals. Process relies on the ping
 * counter running past the pulse: the frame just after it restarts fPeak, and no frame after the
 * pulse is scaled. fGain and fPeak carry the state from call to call.
 */
#include "core/uwsigpro/sonar/output_normalization.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSonarOutputNormalization tNorm;

// Read by the sonar once the module is built.
const tTovixAlgCoreParam kParams[] = {
    TOVIX_PARAM(tNorm, bActive, "ActivateOutputNormalization").byDefault(1),
};
const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Sonar output normalisation activity", kParams);
const tTovixAlgCoreParamTable* const kTables[] = {&kTable};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tNorm, "NormOut", "Normalize Output",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kTables, 1);

// Above zero, so it can be divided by the gain, yet tiny: even at the smallest adapted gain of
// 1e-6 it unscales to 1e-9, still below the floor that marks a silent pulse.
const T_FLOAT kPeakStart = 1e-15f;

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreSonarOutputNormalizationParamTable()
{
    return &kTable;
}

tTovixAlgCoreSonarOutputNormalization* TovixAlgCoreSonarOutputNormalizationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSignals, T_INT iPulseFrames, T_FLOAT fOutputHysteresis,
    T_FLOAT fDesiredMaxAmplitude, T_INT iNumProjectors)
{
    TovixAlgCoreMessage("Initialization of the sonar output normalization module...", 0);
    // Refused before anything is created, so there is nothing to free. At least one signal also
    // keeps the division in Reset defined.
    if (iNumSignals < 1 || iNumProjectors < 1 || iFrameshift < 1)
        return nullptr;
    tNorm* ps = TovixAlgCoreModuleCreate<tNorm>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iPulseFrames = iPulseFrames;
    ps->iNumSignals = iNumSignals;
    ps->iNumProjectors = iNumProjectors;
    ps->fDesiredMaxAmplitude = fDesiredMaxAmplitude;
    ps->fOutputHysteresis = fOutputHysteresis;
    ps->fLowerBound = fDesiredMaxAmplitude - fOutputHysteresis;
    TovixAlgCoreSonarOutputNormalizationReset(ps);
    return ps;
}

void TovixAlgCoreSonarOutputNormalizationProcess(tTovixAlgCoreSonarOutputNormalization* ps, T_INT iPingFrame,
                                                 T_FLOAT** ppfFrames)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int c = iPingFrame;
    if (c >= 0 && c <= ps->iPulseFrames)
    {
        const T_FLOAT g = ps->fGain;
        // The page's values, once for this frame.
        const T_FLOAT fDesired = TovixAlgCoreFieldLoad(&ps->fDesiredMaxAmplitude);
        const T_FLOAT fLower = TovixAlgCoreFieldLoad(&ps->fLowerBound);
        T_FLOAT fMax = 0.0f, fMin = 0.0f;
        for (int p = 0; p < ps->iNumProjectors; ++p)
        {
            T_FLOAT* pf = ppfFrames[p];
            for (int n = 0; n < ps->iFrameshift; ++n)
            {
                pf[n] *= g;
                fMax = pf[n] > fMax ? pf[n] : fMax;
                fMin = pf[n] < fMin ? pf[n] : fMin;
            }
        }
        // Both extremes start at 0, so an all-zero frame gives 0; samples between -0.7 and 0.4
        // give 0.7.
        T_FLOAT fFramePeak = fMax > -fMin ? fMax : -fMin;
        if (fFramePeak > fDesired)
        {
            // Louder than the gain of the last ping allows (a quiet ping
            // before it): the gain drops at once, so nothing above the
            // desired amplitude leaves.
            const T_FLOAT f = fDesired / fFramePeak;
            for (int p = 0; p < ps->iNumProjectors; ++p)
                for (int n = 0; n < ps->iFrameshift; ++n)
                    ppfFrames[p][n] *= f;
            ps->fGain = g * f;
            // fPeak has to hold what really left, because it is divided below by the gain just
            // lowered.
            fFramePeak = fDesired;
            ++ps->iLimitedFrames;
        }
        if (fFramePeak > ps->fPeak)
            ps->fPeak = fFramePeak;
        if (c == ps->iPulseFrames && (ps->fPeak < fLower || ps->fPeak > fDesired))
        {
            // Example: two signals start with gain 0.5, so an unscaled peak of 1.0 is measured as
            // 0.5. With a lower bound of 0.8 that is too quiet; 0.5 / 0.5 gives back 1.0, and a
            // desired 0.9 makes the new gain 0.9.
            const double dUnscaledPeak = double(ps->fPeak) / double(ps->fGain);
            if (!(dUnscaledPeak >= double(kTovixSonarNormOutPeakFloor)))
                ++ps->iSilentPulses;  // nothing was sent: no measure of the projectors' level
            else
            {
                double dGain = double(fDesired) / dUnscaledPeak;
                dGain = dGain < kTovixSonarNormOutMinGain ? kTovixSonarNormOutMinGain : dGain;
                dGain = dGain > kTovixSonarNormOutMaxGain ? kTovixSonarNormOutMaxGain : dGain;
                ps->fGain = T_FLOAT(dGain);
            }
        }
    }
    else if (c == ps->iPulseFrames + 1)
        ps->fPeak = kPeakStart;
}

// Restarts only the measured peak and the gain; the limits and both counters keep their values.
int TovixAlgCoreSonarOutputNormalizationReset(tTovixAlgCoreSonarOutputNormalization* ps)
{
    ps->fPeak = kPeakStart;
    ps->fGain = 1.0f / T_FLOAT(ps->iNumSignals);
    return 0;
}

int TovixAlgCoreSonarOutputNormalizationFree(tTovixAlgCoreSonarOutputNormalization* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
