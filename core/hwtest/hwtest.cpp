// Hardware test of loudspeakers and microphones.

#include "core/hwtest/hwtest.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

// Plays noise on one loudspeaker at a time, records all microphones, and derives levels, working
// states, delays and distances from the recordings. Process is a state machine driven by
// iFrameCounter: startTest at 0, measure for L * F frames, then evaluationFrame until the job has
// finished and the counter returns to -1. The measuring frames fill the power, reference and
// recording rows, and evaluate reads them in a job. While bEvaluating is set, the processing path
// leaves those rows alone. Init must fix the row sizes before the arrays are allocated.
typedef tTovixAlgCoreHwtest tHwtest;

const T_FLOAT kMinDuration = 0.1f;  // s

// Uses the longest duration, not the one in test, so a row has the same length for every test and
// the correlation covers it whole.
int recordLength(const tHwtest* ps)
{
    return ps->iNumFramesPerLspMax * ps->iFrameshift;
}


// The sizes are expressions on ps, so the channel counts, iFrameshift, iNumFramesPerLspMax and
// iNumLags must be set before TovixAlgCoreModuleAllocArrays runs.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tHwtest, ppfMeanPowerLspMic, TovixAlgCoreAtLeastOne(ps->iNumLsp),
                       TovixAlgCoreAtLeastOne(ps->iNumMic)),
    TOVIX_MODULE_ARRAY(tHwtest, ppfReferenceNoiseLspOut, TovixAlgCoreAtLeastOne(ps->iNumLsp), recordLength(ps)),
    TOVIX_MODULE_ARRAY(tHwtest, pppfLspMicIn, TovixAlgCoreAtLeastOne(ps->iNumLsp),
                       TovixAlgCoreAtLeastOne(ps->iNumMic), recordLength(ps)),
    TOVIX_MODULE_ARRAY(tHwtest, pppfResult, TovixAlgCoreAtLeastOne(ps->iNumLsp), TovixAlgCoreAtLeastOne(ps->iNumMic),
                       TovixAlgCoreAtLeastOne(ps->iNumLags)),
    TOVIX_MODULE_ARRAY(tHwtest, ppfCrossCorrelationMaxLspMic, TovixAlgCoreAtLeastOne(ps->iNumLsp),
                       TovixAlgCoreAtLeastOne(ps->iNumMic)),
    TOVIX_MODULE_ARRAY(tHwtest, pppfCrossCorrelationMaxIndexLspMic, TovixAlgCoreAtLeastOne(ps->iNumLsp),
                       TovixAlgCoreAtLeastOne(ps->iNumMic), 1),
    TOVIX_MODULE_ARRAY(tHwtest, pbMicState, TovixAlgCoreAtLeastOne(ps->iNumMic)),
    TOVIX_MODULE_ARRAY(tHwtest, pbLspState, TovixAlgCoreAtLeastOne(ps->iNumLsp)),
    TOVIX_MODULE_ARRAY(tHwtest, ppfDistanceLspMic, TovixAlgCoreAtLeastOne(ps->iNumLsp),
                       TovixAlgCoreAtLeastOne(ps->iNumMic)),
    TOVIX_MODULE_ARRAY(tHwtest, ppfRuntimeLspMic, TovixAlgCoreAtLeastOne(ps->iNumLsp),
                       TovixAlgCoreAtLeastOne(ps->iNumMic)),
};
// No parameter table is attached; Init sets the defaults of duration, gain and threshold directly.
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tHwtest, "Hwtest", "hw_test", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Truncates to whole frames: 48000 Hz with a frameshift of 480 gives 100 frames per second, so
// 0.125 s becomes 12 frames, not 12.5. The result can be 0, which the callers raise to 1.
T_INT framesFor(T_FLOAT fSampleRate, T_INT iFrameshift, T_FLOAT fDuration)
{
    return static_cast<T_INT>(fSampleRate / static_cast<T_FLOAT>(iFrameshift) * fDuration);
}

void startTest(tHwtest* ps)
{
    ps->iCurrentLsp = 0;
    // Latched once, so a duration changed in the tab during a test affects the next test and
    // cannot shift the row offsets of this one.
    ps->iNumFramesPerLspInTest = TovixAlgCoreHwtestFramesForDuration(ps, TovixAlgCoreFieldLoad(&ps->fDuration));
    // measure adds to these values frame by frame, so they have to start at zero.
    for (int l = 0; l < ps->iNumLsp; ++l)
        TovixPalSet1DFloatToZero(ps->ppfMeanPowerLspMic[l], ps->iNumMic);
    // evaluate sets states to 1 but does not clear them; without this a channel that worked in an
    // earlier test would still be reported as working.
    std::memset(ps->pbMicState, 0, static_cast<size_t>(ps->iNumMic) * sizeof(T_BOOL));
    std::memset(ps->pbLspState, 0, static_cast<size_t>(ps->iNumLsp) * sizeof(T_BOOL));
    // Samples of an earlier, longer test must not enter this one's correlation.
    for (int l = 0; l < ps->iNumLsp; ++l)
    {
        TovixPalSet1DFloatToZero(ps->ppfReferenceNoiseLspOut[l], recordLength(ps));
        for (int m = 0; m < ps->iNumMic; ++m)
            TovixPalSet1DFloatToZero(ps->pppfLspMicIn[l][m], recordLength(ps));
    }
    TovixAlgCoreMessage("Start of the hardware test module...", TOVIX_MESSAGE_DEBUG);
}

// Handles one frame of one loudspeaker. The caller guarantees iCounter < L * F, which keeps both
// iCurrentLsp and the row offset in range.
void measure(tHwtest* ps, T_FLOAT** ppfMicIn, T_FLOAT** ppfLspOut, int iCounter)
{
    const int R = ps->iFrameshift;
    const int F = ps->iNumFramesPerLspInTest;
    const int l = ps->iCurrentLsp;
    // All outputs are silenced first, so that only loudspeaker l is heard in this frame.
    for (int i = 0; i < ps->iNumLsp; ++i)
        TovixPalSet1DFloatToZero(ppfLspOut[i], R);
    TovixPalSet1DFloatToRandomUniform(R, ppfLspOut[l], TovixAlgCoreFieldLoad(&ps->fGain));
    // Position of this frame inside the row of the current loudspeaker: with F = 4 and R = 256,
    // counter 6 is frame 2 of loudspeaker 1 and starts at sample 512.
    const int iOffset = (iCounter % F) * R;
    // Dividing each frame's energy by all R * F samples makes the sum over F frames the mean power
    // of the whole recording.
    const double dNorm = 1.0 / (static_cast<double>(R) * F);
    for (int m = 0; m < ps->iNumMic; ++m)
    {
        double dSum = 0.0;
        for (int n = 0; n < R; ++n)
            dSum += static_cast<double>(ppfMicIn[m][n]) * ppfMicIn[m][n];
        ps->ppfMeanPowerLspMic[l][m] += static_cast<T_FLOAT>(dSum * dNorm);
        TovixPalCopy1DFloat(ppfMicIn[m], ps->pppfLspMicIn[l][m] + iOffset, R);
    }
    // The reference is stored at the same offset as the recordings, so the lag of the correlation
    // peak is the delay between them.
    TovixPalCopy1DFloat(ppfLspOut[l], ps->ppfReferenceNoiseLspOut[l] + iOffset, R);
    // Moves on after the last frame of a row. The second condition holds the index at the last
    // loudspeaker, so it stays valid after the final measuring frame.
    if (iCounter % F >= F - 1 && ps->iCurrentLsp < ps->iNumLsp - 1)
        ps->iCurrentLsp++;
}

// The evaluation job: correlations, states, delays and distances.
void evaluate(void* pvModule, int)
{
    tHwtest* ps = static_cast<tHwtest*>(pvModule);
    // The loudest pair is found first because the working threshold is relative to it.
    T_FLOAT fMaxPower = 0.0f;
    for (int l = 0; l < ps->iNumLsp; ++l)
        for (int m = 0; m < ps->iNumMic; ++m)
            fMaxPower = ps->ppfMeanPowerLspMic[l][m] > fMaxPower ? ps->ppfMeanPowerLspMic[l][m] : fMaxPower;
    const T_FLOAT fThreshold = TovixAlgCoreFieldLoad(&ps->fThreshold);
    const int iMaxLag = ps->psCrossCorrelation->iMaxLag;
    // The search covers the lags symmetrically around zero lag, which may be fewer entries than
    // the row holds.
    const int iEntries = 2 * TovixAlgCoreCommonCrosscorrelationZeroLagIndex(ps->psCrossCorrelation) + 1;
    const double dSamplePeriod = 1.0 / ps->fSampleRate;
    // Read once, so that all pairs of a test use the same latency; a missing pointer counts as
    // unknown, like a negative value.
    const T_FLOAT fLatencyMs = ps->pfIoLatencyMs != nullptr ? TovixAlgCoreFieldLoad(ps->pfIoLatencyMs) : -1.0f;
    for (int l = 0; l < ps->iNumLsp; ++l)
    {
        for (int m = 0; m < ps->iNumMic; ++m)
        {
            T_FLOAT* pfResult = ps->pppfResult[l][m];
            TovixAlgCoreCommonCrosscorrelationProcess(ps->psCrossCorrelation, ps->ppfReferenceNoiseLspOut[l],
                                                      ps->pppfLspMicIn[l][m], pfResult);
            int iMax = 0;
            // The strict comparison keeps the lowest index when several entries share the maximum.
            for (int i = 1; i < iEntries; ++i)
                if (pfResult[i] > pfResult[iMax])
                    iMax = i;
            ps->ppfCrossCorrelationMaxLspMic[l][m] = pfResult[iMax];
            ps->pppfCrossCorrelationMaxIndexLspMic[l][m][0] = static_cast<T_FLOAT>(iMax);
            const double dPower = ps->ppfMeanPowerLspMic[l][m];
            // With a maximum of 0.2 and a threshold of 0.01 a pair needs a power of 0.002. The
            // absolute floor is needed when everything is silent: the relative limit is then 0,
            // which a power of 0 would reach. One good pair is enough to mark both its microphone
            // and its loudspeaker.
            if (dPower >= static_cast<double>(fMaxPower * fThreshold) && dPower >= 1e-9)
            {
                ps->pbMicState[m] = 1;
                ps->pbLspState[l] = 1;
            }
            // A silent recording (or a silent loudspeaker row) has no
            // correlation at all: its pair has no delay and no distance.
            if (!(pfResult[iMax] > 0.0f))
            {
                ps->ppfRuntimeLspMic[l][m] = -1.0f;
                ps->ppfDistanceLspMic[l][m] = -1.0f;
                continue;
            }
            // Entry i holds the lag i - iMaxLag + 1; a recording delayed by D
            // samples peaks at lag -D.
            const int iDelay = std::abs(iMaxLag - iMax - 1);
            // This time still contains the input-output latency; only the distance below has it
            // removed.
            ps->ppfRuntimeLspMic[l][m] = static_cast<T_FLOAT>(iDelay * dSamplePeriod);
            if (fLatencyMs >= 0.0f)
            {
                const double dLatency = static_cast<double>(fLatencyMs) * 1e-3 * ps->fSampleRate;  // samples
                // At 48000 Hz, a latency of 10 ms is 480 samples; a delay of 620 leaves 140
                // samples, or about 2.92 ms and 1.0 m. Taking the magnitude keeps a measured
                // distance apart from the marker -1.
                ps->ppfDistanceLspMic[l][m] =
                    static_cast<T_FLOAT>(std::fabs(iDelay - dLatency) * dSamplePeriod * TOVIX_HWTEST_SPEED_OF_SOUND);
            }
            else
                ps->ppfDistanceLspMic[l][m] = -1.0f;
        }
    }
}

// Evaluation frames: the loudspeakers are silent; the first one submits the
// job, the one that finds it done ends the test.
void evaluationFrame(tHwtest* ps, T_FLOAT** ppfLspOut)
{
    for (int i = 0; i < ps->iNumLsp; ++i)
        TovixPalSet1DFloatToZero(ppfLspOut[i], ps->iFrameshift);
    if (!ps->bEvaluating)
    {
        // Set before the job is submitted, so later frames wait for this job and do not submit
        // another.
        ps->bEvaluating = 1;
        ps->sEvaluationJob = TovixAlgCoreJobmanAddJob(evaluate, ps, 0, false);
    }
    // Checked in the submitting frame too, so a job that has already run ends the test at once.
    if (!TovixAlgCoreJobmanIsDone(ps->sEvaluationJob))
        return;
    ps->bEvaluating = 0;
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    // Ending the test is the last step: until then the counter is not negative, and Process keeps
    // coming back here to silence the outputs and poll the job.
    TovixAlgCoreFieldStore(&ps->iFrameCounter, -1);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreHwtestGetType()
{
    return &kType;
}

// The upper limit protects the record rows, and the lower one keeps the modulo by F in measure
// from dividing by zero.
T_INT TovixAlgCoreHwtestFramesForDuration(const tTovixAlgCoreHwtest* ps, T_FLOAT fDuration)
{
    const T_INT iFrames = framesFor(ps->fSampleRate, ps->iFrameshift, fDuration);
    if (iFrames < 1)
        return 1;
    return iFrames > ps->iNumFramesPerLspMax ? ps->iNumFramesPerLspMax : iFrames;
}

void TovixAlgCoreHwtestSetDuration(tTovixAlgCoreHwtest* ps, T_FLOAT fDuration)
{
    // The negated comparison also catches NaN, which becomes the minimum duration.
    if (!(fDuration >= kMinDuration))
        fDuration = kMinDuration;
    if (fDuration > TOVIX_HWTEST_MAX_DURATION)
        fDuration = TOVIX_HWTEST_MAX_DURATION;
    TovixAlgCoreFieldStore(&ps->fDuration, fDuration);
    TovixAlgCoreFieldStore(&ps->iNumFramesPerLsp, TovixAlgCoreHwtestFramesForDuration(ps, fDuration));
}

tTovixAlgCoreHwtest* TovixAlgCoreHwtestInit(tTovixAlgCoreMemManagement* psMemParent,
                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumMic, T_INT iNumLsp,
                                            T_INT, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize)
{
    // The sample rate test is negated so that NaN is refused as well. Channel counts of zero are
    // accepted.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMic < 0 || iNumLsp < 0)
    {
        TovixAlgCoreMessage("Hardware test: invalid frameshift, sample rate or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tHwtest* ps = TovixAlgCoreModuleCreate<tHwtest>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumBins = iFftSize / 2 + 1;
    ps->iNumLsp = iNumLsp;
    ps->iNumMic = iNumMic;
    ps->iFrameCounter = -1;
    ps->fDuration = 0.64f;
    // Must precede the FramesForDuration call, which limits its result to this value, and
    // recordLength, which sizes the rows.
    ps->iNumFramesPerLspMax = framesFor(fSampleRate, iFrameshift, TOVIX_HWTEST_MAX_DURATION);
    if (ps->iNumFramesPerLspMax < 1)
        ps->iNumFramesPerLspMax = 1;
    ps->iNumFramesPerLsp = TovixAlgCoreHwtestFramesForDuration(ps, ps->fDuration);
    ps->iNumFramesPerLspInTest = ps->iNumFramesPerLsp;
    ps->fGain = 0.75f;
    ps->fThreshold = 0.01f;
    ps->psCrossCorrelation =
        TovixAlgCoreCommonCrosscorrelationInit(ps->psMemManagement, ps->psProfiler, recordLength(ps),
                                               TOVIX_CROSSCORR_NORM_ENERGY, -1, iFrameshift, fSampleRate);
    // The lag count comes from the correlation object, so that object has to exist before the
    // result arrays are allocated.
    if (ps->psCrossCorrelation != nullptr)
        ps->iNumLags = 2 * ps->psCrossCorrelation->iMaxLag + 1;
    if (ps->psCrossCorrelation == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // Free copes with a half-built module, so both failures share this path.
        TovixAlgCoreHwtestFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreHwtestProcess(tTovixAlgCoreHwtest* ps, T_FLOAT** ppfMicIn, T_FLOAT** ppfLspOut)
{
    // Loaded once, so the whole frame acts on one value even if the tab stores a new one
    // meanwhile.
    const int iCounter = TovixAlgCoreFieldLoad(&ps->iFrameCounter);
    if (iCounter < 0)
        return;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // A submitted evaluation is always taken back before anything else.
    if (ps->bEvaluating)
    {
        // A restart requested during the evaluation must not reach startTest, which would clear
        // the rows the job is reading.
        evaluationFrame(ps, ppfLspOut);
        return;
    }
    if (iCounter == 0)
        startTest(ps);
    // With 2 loudspeakers and F = 40, counters 0 to 79 measure and 80 evaluates. startTest has to
    // come first because it sets F. Without loudspeakers the test goes straight to the evaluation.
    if (iCounter < ps->iNumLsp * ps->iNumFramesPerLspInTest)
    {
        measure(ps, ppfMicIn, ppfLspOut, iCounter);
        TovixAlgCoreFieldStore(&ps->iFrameCounter, iCounter + 1);
    }
    else
        evaluationFrame(ps, ppfLspOut);
}

int TovixAlgCoreHwtestFree(tTovixAlgCoreHwtest* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    // The job reads and writes the module's arrays and its correlation object, so it must have
    // ended before either is freed.
    if (ps->bEvaluating)
        TovixAlgCoreJobmanWait(ps->sEvaluationJob);
    if (ps->psCrossCorrelation != nullptr)
    {
        TovixAlgCoreCommonCrosscorrelationFree(ps->psCrossCorrelation);
        ps->psCrossCorrelation = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
