/*
 * Averages heart beats of the ME and ECG rows around R peaks that arrive as markers in a row of
 * their own. Each frame enters a history ring, and a marker is handled when it lies half a ring
 * behind the newest sample, so that signal exists on both sides of it. The window around it goes
 * into sum rows, from which averageChannel forms the ME averages, on request weighted by a
 * short-term power taken from two further delay lines. With time equalisation on, the beat also
 * enters a record with a fixed beat distance. The plain averages are written between two serial
 * steps, so another thread can detect a torn copy.
 */
#include "core/medsigpro/cardio_averaging.h"

#include <cmath>

#include "core/medsigpro/cardio_ini.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{
// One step of the beat serial: odd on the way into a write of the averaged
// beats, even on the way out (release, so a reader that sees the even value
// sees the beat).
void cardioAveragingBeatSerialStep(tTovixAlgCoreCardioAveraging* ps)
{
    // Load and store are separate operations, not one atomic increment, so the scheme holds only
    // while a single thread at a time steps the serial.
    const int iNext = __atomic_load_n(&ps->iBeatSerial, __ATOMIC_RELAXED) + 1;
    if (iNext & 1)
    {
        // The fence after the odd value keeps the beat stores that follow from becoming visible
        // ahead of it: a reader that picked up a new sample then also finds a changed serial.
        __atomic_store_n(&ps->iBeatSerial, iNext, __ATOMIC_RELAXED);
        __atomic_thread_fence(__ATOMIC_RELEASE);
    }
    else
        __atomic_store_n(&ps->iBeatSerial, iNext, __ATOMIC_RELEASE);
}

// Zeroes averaged-beat rows with the same relaxed atomic stores as the
// averaging (a copy may be reading them).
void cardioAveragingZeroBeats(float** ppfRows, int iRows, int iLength)
{
    for (int i = 0; i < iRows; ++i)
        for (int j = 0; j < iLength; ++j)
            TovixAlgCoreFieldStore(&ppfRows[i][j], 0.0f);
}
}  // namespace

namespace
{

typedef tTovixAlgCoreCardioAveraging tAvg;

// Lengths are limited so that no configuration can ask for buffers of
// minutes of 13 channels; the desired distance and the beat count are
// checked by the init (time equalisation off when they give no record).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAvg, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tAvg, bTimeEqualizedEnable, "bTimeEqualizedEnable").byDefault(1),
    TOVIX_PARAM(tAvg, bTimeEqualizedActive, "bTimeEqualizedActive").byDefault(1),
    TOVIX_PARAM(tAvg, fDesiredRWaveDistanceInSec, "fDesiredRWaveDistanceInSec").byDefault(0.5).range(0.0, 5.0).unit("s"),
    TOVIX_PARAM(tAvg, iTimeEqualizedMaxNumRWaves, "iTimeEqualizedMaxNumRWaves").byDefault(3).range(0, 20),
    TOVIX_PARAM(tAvg, fPreDelayPowerShortBufferSizeInSec, "fPreDelayPowerShortBufferSizeInSec")
        .byDefault(0.5)
        .range(0.001, 30.0)
        .unit("s"),
    TOVIX_PARAM(tAvg, fDelayBufferSizeInSec, "fDelayBufferSizeInSec").byDefault(5.0).range(0.01, 30.0).unit("s"),
    TOVIX_PARAM(tAvg, iNumRWavesToIgnore, "iNumRWavesToIgnore").byDefault(10),
    TOVIX_PARAM(tAvg, fAverageBufferCopyRadiusInSec, "fAverageBufferCopyRadiusInSec")
        .byDefault(2.5)
        .range(0.0, 12.0)
        .unit("s"),
    TOVIX_PARAM(tAvg, fTimeEqualizedBufferCopyRadiusInSec, "fTimeEqualizedBufferCopyRadiusInSec")
        .byDefault(0.2)
        .range(0.0, 12.0)
        .unit("s"),
    TOVIX_PARAM_ARRAY(tAvg, peAveragedType, "peAveragedTypeMeChOut%d", ps->iNumMeChannels).byDefault(0).range(0, 2)
        .written("peAveragedTypeMe     ChOut%2d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME averaging settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Input rows are the ME channels, then the ECG rows, then one R wave marker row per ECG row. The
// averaged rows leave the markers out, so in the history ring row iNumMeChannels + iNumEcgChannels
// is the first marker row.
#define ROWS_IN (ps->iNumMeChannels + 2 * ps->iNumEcgChannels)
#define ROWS_AV (ps->iNumMeChannels + ps->iNumEcgChannels)
// The sizes are expressions over fields of ps, so init must set the channel counts and lengths
// before it allocates. TovixAlgCoreAtLeastOne keeps a row when there are no ME channels, which
// init accepts. ppfPreDelayPowerShortBufferMePower holds one value per channel in spite of its
// prefix.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAvg, peAveragedType, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY(tAvg, peAveragedTypeOfFrame, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY(tAvg, ppfModuleIn, ROWS_IN, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAvg, ppfPreDelayPowerShortIn, ROWS_IN, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAvg, pfPreDelayPowerShortBufferMeMean, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY(tAvg, ppfPreDelayPowerShortBufferMePower, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY(tAvg, ppfDelayIn, 2 * ROWS_AV, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tAvg, ppfTimeEqualizedBuffer, ROWS_AV, ps->iTimeEqualizedBufferSize),
    TOVIX_MODULE_ARRAY(tAvg, ppfSumBuffer, ROWS_AV, ps->iAveragedBufferLength),
    TOVIX_MODULE_ARRAY_MANAGED(tAvg, ppfTimeEqualizedSumBuffer, ROWS_AV, ps->iTimeEqualizedBufferSize),
    TOVIX_MODULE_ARRAY(tAvg, ppfAverageBufferMe, TovixAlgCoreAtLeastOne(ps->iNumMeChannels),
                       ps->iAveragedBufferLength),
    TOVIX_MODULE_ARRAY(tAvg, pfRPeakImpact, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY(tAvg, ppfAverageBufferEcg, ps->iNumEcgChannels, ps->iAveragedBufferLength),
    TOVIX_MODULE_ARRAY(tAvg, pfSumPower, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY_MANAGED(tAvg, ppfTimeEqualizedAverageBufferMe, TovixAlgCoreAtLeastOne(ps->iNumMeChannels),
                               ps->iTimeEqualizedBufferSize),
    TOVIX_MODULE_ARRAY_MANAGED(tAvg, pfTimeEqualizedRPeakImpact, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY_MANAGED(tAvg, ppfTimeEqualizedAverageBufferEcg, ps->iNumEcgChannels,
                               ps->iTimeEqualizedBufferSize),
    TOVIX_MODULE_ARRAY_MANAGED(tAvg, pfTimeEqualizedSumPower, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY(tAvg, pdPowerSum, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
    TOVIX_MODULE_ARRAY(tAvg, pdPowerSumSq, TovixAlgCoreAtLeastOne(ps->iNumMeChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAvg, "Mcgaveraging", "ME averaging", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Init allocates these by name, and only while time equalisation is enabled, so process and reset
// may touch them only under bTimeEqualizedEnable. The strings must match the field names in
// kArrays.
const char* const kTimeEqualizedArrays[] = {"ppfTimeEqualizedBuffer",          "ppfTimeEqualizedSumBuffer",
                                            "ppfTimeEqualizedAverageBufferMe", "pfTimeEqualizedRPeakImpact",
                                            "ppfTimeEqualizedAverageBufferEcg", "pfTimeEqualizedSumPower"};

// Brings a ring position into 0 .. n - 1. The remainder of a negative number is negative in C++,
// hence the correction: wrap(-3, 10) gives -3, then 7. n must be positive.
inline int wrap(int i, int n)
{
    i %= n;
    return i < 0 ? i + n : i;
}

// Rounds a length up to whole frames, because the delay rings are written frame by frame: 500
// samples at F = 64 become 8 frames, 512 samples.
int framesUp(double dSamples, int F)
{
    return int(std::ceil(dSamples / F)) * F;
}

// Exact sums of the power window (ring positions 0 .. P - 1 of the power
// delay line) of every ME channel.
void sumPowerWindow(tAvg* ps)
{
    // Process calls this each time the ring's write index is at slot 0. It replaces the running
    // sums, so the rounding errors that addPowerSlot leaves behind cannot build up over more than
    // one turn of the ring.
    const int P = ps->iPreDelayPowerShortBufferSize;
    for (int i = 0; i < ps->iNumMeChannels; ++i)
    {
        const float* pf = ps->psDelayPreDelayPowerShort->ppfRingBuffer[i];
        double s = 0.0, q = 0.0;
        for (int n = 0; n < P; ++n)
        {
            s += pf[n];
            q += double(pf[n]) * pf[n];
        }
        ps->pdPowerSum[i] = s;
        ps->pdPowerSumSq[i] = q;
    }
}

// Adds (sign +1) or removes (-1) ring slot k of the power delay line from
// the running sums, when the slot lies inside the window.
void addPowerSlot(tAvg* ps, int k, double dSign)
{
    const int F = ps->iFrameshift;
    // The ring can have slots beyond the window. They are never part of the sums, so they are
    // neither added nor removed.
    if (k * F >= ps->iPreDelayPowerShortBufferSize)
        return;
    for (int i = 0; i < ps->iNumMeChannels; ++i)
    {
        const float* pf = ps->psDelayPreDelayPowerShort->ppfRingBuffer[i] + k * F;
        double s = 0.0, q = 0.0;
        for (int n = 0; n < F; ++n)
        {
            // The sums are kept in double because they are updated by adding and subtracting,
            // where float would lose small differences next to a large total.
            s += pf[n];
            q += double(pf[n]) * pf[n];
        }
        ps->pdPowerSum[i] += dSign * s;
        ps->pdPowerSumSq[i] += dSign * q;
    }
}

// The three averaging types of one ME channel, for the sum row pfSum of the
// beat just added.  N beats so far.
void averageChannel(int iType, float fPower, int N, float* pfSum, float* pfAvg, float* pfSumPower, float* pfImpact,
                    int iLength)
{
    switch (iType)
    {
    // Plain mean: pfSum keeps accumulating over all beats and must not be cleared here, and the
    // average is formed anew from it each time.
    case 0:
    {
        const float f = 1.0f / float(N);
        for (int j = 0; j < iLength; ++j)
            TovixAlgCoreFieldStore(&pfAvg[j], pfSum[j] * f);
        *pfImpact = 1.0f;
        break;
    }
    // Recursive mean: pfSum holds just the newest beat and is cleared after use. The fourth beat
    // gives 0.75 times the old average plus 0.25 times the beat.
    case 1:
    {
        const float fOld = float(N - 1) / float(N), fNew = 1.0f / float(N);
        for (int j = 0; j < iLength; ++j)
        {
            TovixAlgCoreFieldStore(&pfAvg[j], pfAvg[j] * fOld + pfSum[j] * fNew);
            pfSum[j] = 0.0f;
        }
        *pfImpact = 1.0f;
        break;
    }
    // Mean weighted by inverse power, so noisy beats count less. With powers 4 and then 1 the
    // weights are 0.25 and 1: the second beat sees a total of 1.25, keeps 0.2 of the old average
    // and takes 0.8 of the new beat.
    case 2:
    {
        // A channel without short-term power has no weight: the beat is
        // skipped for it (an infinite weight would make the average NaN).
        if (!(fPower > 0.0f) || !std::isfinite(fPower))
        {
            // The sum row is cleared although the beat is not used, otherwise it would be mixed
            // into the next beat. The average itself stays as it was.
            TovixPalSet1DFloatToZero(pfSum, iLength);
            *pfImpact = 0.0f;
            break;
        }
        const float w = 1.0f / fPower;
        *pfSumPower += w;
        const float fOld = (*pfSumPower - w) / *pfSumPower, fNew = w / *pfSumPower;
        for (int j = 0; j < iLength; ++j)
        {
            TovixAlgCoreFieldStore(&pfAvg[j], pfAvg[j] * fOld + pfSum[j] * fNew);
            pfSum[j] = 0.0f;
        }
        *pfImpact = fNew * float(N);
        // The impact compares the weight of this beat with that of an equal-weight mean, where it
        // would be 1 / N. In the example above it is 0.8 * 2 = 1.6, so the beat counts more than
        // average.
        break;
    }
    default:
        break;
    }
}

// Time equalisation of the used beat at ring position e.
void timeEqualize(tAvg* ps, int e, float fRadiusInSec)
{
    // R is the length of the history ring, D the fixed distance between R peaks in the record, and
    // T = D * iMax the length of the record, which is itself used as a ring.
    const int R = ps->iDelayBufferSize;
    const int D = ps->iDesiredRWaveDistance;
    const int T = ps->iTimeEqualizedBufferSize;
    const int iMax = ps->iTimeEqualizedMaxNumRWaves;
    const int iRows = ps->iNumMeChannels + ps->iNumEcgChannels;
    const float fs = ps->fSampleRate;
    T_FLOAT** ppfRing = ps->psDelaySignalMemory->ppfRingBuffer;

    int& Wp = ps->iTimeEqualizedWritePos;
    int& n = ps->iTimeEqualizedNumRWaves;
    // T is a whole multiple of D, so the R peaks keep landing on the same iMax positions and
    // successive records can be summed. With D = 500 and iMax = 3, Wp runs 5, 505, 1005 and back
    // to 5.
    if (n >= iMax)
        Wp = wrap(Wp + D, T);
    // The beat itself, unstretched, its R peak at D/2 + Wp.
    int rT = int(fRadiusInSec * fs);
    rT = rT < 0 ? 0 : rT;
    const int b = wrap(D / 2 - rT + Wp, T);
    const int f = wrap(D / 2 + rT + Wp, T);
    const int u0 = wrap(e - rT, R), u1 = wrap(e + rT, R);
    // Equal ends mean an empty window, which the do loop would not notice, since it copies one
    // sample before it tests.
    if (u0 != u1)
        for (int k = 0; k < iRows; ++k)
        {
            int g = b, u = u0;
            do
            {
                ps->ppfTimeEqualizedBuffer[k][g++] = ppfRing[k][u];
                u = u + 1 < R ? u + 1 : 0;
            } while (g < T && g != f && u != u1);
        }
    // Keeps the counter bounded without dropping below iMax, so the record stays marked as filled.
    // For iMax = 3 it runs 4, 5, 6 and then returns to 3.
    if (++n > 2 * iMax)
        n = iMax;

    // The gap between the previous beat's window and this one's, resampled.
    const int g1 = wrap(D / 2 - rT + Wp, T);
    int g0;
    if (n == 1)
        g0 = Wp;
    else if (n < iMax)
        g0 = (n - 1) * D + Wp + rT + D / 2;
    else
        g0 = rT + D / 2 - D + Wp;
    g0 = wrap(g0, T);
    // The source gap starts where the window of the previous R peak ended. For the first beat, or
    // without a known predecessor, it starts half a beat distance before this one.
    const int s0 = wrap((n == 1 || ps->iLastRPeakIndex < 0) ? e - D / 2 : ps->iLastRPeakIndex + rT, R);
    const int s1 = wrap(e - rT + 1, R);
    // Number of source samples from s0 to s1, taken across the end of the ring when s1 does not
    // lie after s0.
    const int c = s0 < s1 ? s1 - s0 : R - s0 + s1;
    float q = 1.0f;
    // q is the number of source samples per record sample. A source gap of 600 samples that has to
    // fill 300 positions gives q = 2, so the gap is compressed; values below 1 stretch it. The
    // division by fs turns it into a time step.
    if (ps->iLastRPeakIndex >= 0 && g0 != g1)
        q = float(c) / float(g0 < g1 ? g1 - g0 : T - g0 + g1);
    q /= fs;
    for (int k = 0; k < iRows; ++k)
    {
        const float* x = ppfRing[k];
        float* pfOut = ps->ppfTimeEqualizedBuffer[k];
        // Source time unwrapped: position s0 + m at (s0 + m) / fs.
        double t = double(s0) / fs;
        int g = g0;
        int iWritten = 0;
        for (int m = 0; m < c && g != g1; ++m)
        {
            const int u = wrap(s0 + m, R), u2 = wrap(s0 + m + 1, R);
            const double tu = double(s0 + m) / fs, tu2 = double(s0 + m + 1) / fs;
            // Writes every record sample whose time falls before the end of the present source
            // interval, interpolated linearly between its two ends. At a step of half a sample an
            // interval yields two outputs, at a step of two samples every second interval yields
            // none. The iWritten limit stops a row from being filled more than once around.
            while (tu2 > t && g != g1 && iWritten < T)
            {
                pfOut[g] = float((x[u2] - x[u]) * fs * (t - tu) + x[u]);
                g = g + 1 < T ? g + 1 : 0;
                t += q;
                ++iWritten;
            }
        }
    }

    // Records are summed only once iMax beats have been entered. From then on each beat completes
    // a record, and these are counted apart from the plain averages, because N here is the number
    // of records.
    if (n >= iMax)
    {
        for (int k = 0; k < iRows; ++k)
            for (int j = 0; j < T; ++j)
                ps->ppfTimeEqualizedSumBuffer[k][j] += ps->ppfTimeEqualizedBuffer[k][j];
        const int N = ++ps->iTimeEqualizedNumAveraged;
        for (int i = 0; i < ps->iNumMeChannels; ++i)
            averageChannel(ps->peAveragedTypeOfFrame[i], ps->ppfPreDelayPowerShortBufferMePower[i], N,
                           ps->ppfTimeEqualizedSumBuffer[i], ps->ppfTimeEqualizedAverageBufferMe[i],
                           &ps->pfTimeEqualizedSumPower[i], &ps->pfTimeEqualizedRPeakImpact[i], T);
        // The ECG rows always use the plain mean, so their sum rows keep accumulating and are
        // cleared by reset alone.
        for (int k = 0; k < ps->iNumEcgChannels; ++k)
            for (int j = 0; j < T; ++j)
                ps->ppfTimeEqualizedAverageBufferEcg[k][j] =
                    ps->ppfTimeEqualizedSumBuffer[ps->iNumMeChannels + k][j] * (1.0f / float(N));
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioAveragingGetType()
{
    return &kType;
}

tTovixAlgCoreCardioAveraging* TovixAlgCoreCardioAveragingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const char* pcKey, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumMeChannels,
                                                              T_INT iNumEcgChannels)
{
    TovixAlgCoreMessage("Initialization of the ME averaging module...", TOVIX_MESSAGE_DEBUG);
    // The negated comparison also rejects a sample rate that is not a number.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMeChannels < 0 || iNumEcgChannels < 1)
        return nullptr;
    tAvg* ps = TovixAlgCoreModuleCreate<tAvg>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMeChannels = iNumMeChannels;
    ps->iNumEcgChannels = iNumEcgChannels;
    ps->iLastRPeakIndex = -1;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // This array comes first because the settings table reads the per-channel averaging types into
    // it. The other arrays have to wait until the settings have fixed their sizes.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "peAveragedType") != 0)
    {
        TovixAlgCoreCardioAveragingFree(ps);
        return nullptr;
    }
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixCardioIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), psList,
                               iFrameshift, fSampleRate);
    if (iNumEcgChannels != 1)
    {
        TovixAlgCoreMessage("Number of ECG channels must equal 1!", TOVIX_MESSAGE_ERROR);
        ps->bActive = 0;
    }
    float fPowerLength = ps->fPreDelayPowerShortBufferSizeInSec;
    // Compared before the delay buffer may be enlarged below, and corrected in a local variable
    // only, so the configured field keeps its value.
    if (ps->fPreDelayPowerShortBufferSizeInSec > ps->fDelayBufferSizeInSec)
    {
        TovixAlgCoreMessage("Power buffer too big. Set to half of averaged buffer.", TOVIX_MESSAGE_ERROR);
        fPowerLength = 0.5f * ps->fDelayBufferSizeInSec;
    }
    // The ring must hold the copy radius on both sides of the beat. The defaults just pass, 2 *
    // 2.5 s against 5 s; a radius of 3 s would raise the buffer to 6.6 s.
    if (2.0f * ps->fAverageBufferCopyRadiusInSec > ps->fDelayBufferSizeInSec)
    {
        TovixAlgCoreMessage("Delay buffer too small. Readjust size!", TOVIX_MESSAGE_WARNING);
        ps->fDelayBufferSizeInSec = 2.2f * ps->fAverageBufferCopyRadiusInSec;
    }
    const int F = iFrameshift;
    const double fs = fSampleRate;
    ps->iPreDelayPowerShortBufferSize = framesUp(fs * fPowerLength, F);
    if (ps->iPreDelayPowerShortBufferSize < F)
        ps->iPreDelayPowerShortBufferSize = F;
    const int H = framesUp(fs * ps->fDelayBufferSizeInSec, F) < F ? F : framesUp(fs * ps->fDelayBufferSizeInSec, F);
    // At 1000 Hz the defaults give a distance of 500 samples and a record of 3 * 500 = 1500. The
    // plain average takes the same duration, rounded up to frames: 1536 samples at F = 64. It
    // depends on these two settings even when time equalisation is off.
    ps->iDesiredRWaveDistance = TovixAlgCoreMathCeil(fSampleRate * ps->fDesiredRWaveDistanceInSec);
    ps->iTimeEqualizedBufferSize = ps->iDesiredRWaveDistance * ps->iTimeEqualizedMaxNumRWaves;
    ps->fTimeEqualizedBufferSizeInSec = float(ps->iTimeEqualizedMaxNumRWaves) * ps->fDesiredRWaveDistanceInSec;
    ps->fAverageBufferSizeInSec = ps->fTimeEqualizedBufferSizeInSec;
    ps->iAveragedBufferLength = framesUp(fs * ps->fAverageBufferSizeInSec, F);
    // D or T of 0 leave no record to write (and nothing to wrap into).
    if (ps->iDesiredRWaveDistance <= 0 || ps->iTimeEqualizedBufferSize <= 0)
    {
        if (ps->bTimeEqualizedEnable)
            TovixAlgCoreMessage("ME averaging: desired R wave distance or number of R waves not positive. Time "
                                "equalization switched off.",
                                TOVIX_MESSAGE_WARNING);
        // The flag is cleared before the arrays are allocated and before reset runs, since both
        // depend on it and wrap must not be called with a length of 0.
        ps->bTimeEqualizedEnable = 0;
        ps->iTimeEqualizedBufferSize = 0;
    }
    if (ps->iAveragedBufferLength < F)
        ps->iAveragedBufferLength = F;

    int iResult = 0;
    const int iRowsIn = iNumMeChannels + 2 * iNumEcgChannels;
    ps->psDelayPreDelayPowerShort =
        TovixAlgCoreCommonDelayInit(ps->psMemManagement, F, fSampleRate, iRowsIn, ps->iPreDelayPowerShortBufferSize);
    ps->fPreDelayPowerShortDefaultDelayInMs = fPowerLength * 1000.0f;
    if (ps->psDelayPreDelayPowerShort != nullptr)
        TovixAlgCoreCommonDelaySetParameters(ps->psDelayPreDelayPowerShort, psList,
                                             ps->fPreDelayPowerShortDefaultDelayInMs, "MeaveragingPreDelayPowerShort");
    ps->psDelaySignalMemory =
        TovixAlgCoreCommonDelayInit(ps->psMemManagement, F, fSampleRate, 2 * (iNumMeChannels + iNumEcgChannels), H);
    // The ring holds one frame more than the requested delay. This value must equal the true row
    // length of the signal memory, as all history positions are wrapped with it.
    ps->iDelayBufferSize = H + F;
    // A delay of G samples puts the middle of the power window half a ring back, where process
    // looks for the beat. With R = 5120 and P = 512, G is 2304, and 2304 + 256 = 2560 = R / 2.
    const int G = (ps->iDelayBufferSize - ps->iPreDelayPowerShortBufferSize) / 2;
    if (G < 0)
    {
        TovixAlgCoreMessage("Increase buffer length!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }
    else
    {
        ps->psDelayAlign = TovixAlgCoreCommonDelayInit(ps->psMemManagement, F, fSampleRate, iRowsIn, G);
        ps->fDelayAlignDefaultDelayInMs = 1000.0f * float(int(G / fs));
        if (ps->psDelayAlign != nullptr)
            TovixAlgCoreCommonDelaySetParameters(ps->psDelayAlign, psList, ps->fDelayAlignDefaultDelayInMs,
                                                 "MeaveragingDelayAlign");
    }
    // Freed only here because the delay lines above still read their own keys from the list.
    TovixAlgCoreConfigFree(psList);
    if (iResult != 0 || ps->psDelayPreDelayPowerShort == nullptr || ps->psDelaySignalMemory == nullptr ||
        ps->psDelayAlign == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCardioAveragingFree(ps);
        return nullptr;
    }
    if (ps->bTimeEqualizedEnable)
        for (const char* pcName : kTimeEqualizedArrays)
            if (TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0)
            {
                TovixAlgCoreCardioAveragingFree(ps);
                return nullptr;
            }
    // Process relies on the values set here, such as the start position in the equalised record,
    // so no frame may be processed before this.
    TovixAlgCoreCardioAveragingReset(ps);
    return ps;
}

void TovixAlgCoreCardioAveragingProcess(tTovixAlgCoreCardioAveraging* ps, T_FLOAT** ppfMe, T_FLOAT** ppfEcg,
                                        T_FLOAT** ppfRWave, T_FLOAT** ppfAveragedOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // A requested reset is carried out by the processing thread itself, at the start of a frame,
    // so it cannot cut into a running average.
    if (TovixAlgCoreFieldLoad(&ps->bReset))
        TovixAlgCoreCardioAveragingReset(ps);
    const int F = ps->iFrameshift;
    const int ME = ps->iNumMeChannels, EC = ps->iNumEcgChannels;
    const int A = ps->iAveragedBufferLength;
    const int R = ps->iDelayBufferSize;
    const float fs = ps->fSampleRate;
    const bool bTimeEqualize = ps->bTimeEqualizedEnable && TovixAlgCoreFieldLoad(&ps->bTimeEqualizedActive);

    // Radius guards (posted: no lock, no allocation here).
    // The tab's words are read once here for the whole frame (a write while
    // the frame runs counts from the next frame); a clamped radius is
    // stored back for the tab to show.
    float fTimeEqualizedRadius = TovixAlgCoreFieldLoad(&ps->fTimeEqualizedBufferCopyRadiusInSec);
    // The windows of neighbouring beats must not touch, or no gap would remain to resample. For a
    // distance of 0.5 s a radius of 0.3 s is cut to 0.238 s; at 1000 Hz that leaves 500 - 2 * 238
    // = 24 samples between them.
    if (bTimeEqualize && fTimeEqualizedRadius >= 0.5f * ps->fDesiredRWaveDistanceInSec)
    {
        TovixAlgCoreMessagePost("Time equalized copy radius has to be smaller than the desired R wave distance!",
                                TOVIX_MESSAGE_WARNING);
        fTimeEqualizedRadius = ps->fDesiredRWaveDistanceInSec / 2.1f;
        TovixAlgCoreFieldStore(&ps->fTimeEqualizedBufferCopyRadiusInSec, fTimeEqualizedRadius);
    }
    float fAverageRadius = TovixAlgCoreFieldLoad(&ps->fAverageBufferCopyRadiusInSec);
    // With the default settings this applies on the first frame: the average lasts 1.5 s, so the
    // radius of 2.5 s is cut to 0.75 s.
    if (fAverageRadius > 0.5f * ps->fAverageBufferSizeInSec)
    {
        TovixAlgCoreMessagePost("Average copy radius has to be smaller than the desired R wave distance!",
                                TOVIX_MESSAGE_WARNING);
        fAverageRadius = 0.5f * ps->fAverageBufferSizeInSec;
        TovixAlgCoreFieldStore(&ps->fAverageBufferCopyRadiusInSec, fAverageRadius);
    }
    const int iNumRWavesToIgnore = TovixAlgCoreFieldLoad(&ps->iNumRWavesToIgnore);
    // Both the plain and the equalised average of a beat use this copy, so they cannot differ in
    // type when the setting changes during the frame.
    for (int i = 0; i < ME; ++i)
        ps->peAveragedTypeOfFrame[i] = TovixAlgCoreFieldLoad(&ps->peAveragedType[i]);

    for (int i = 0; i < ME; ++i)
        TovixPalCopy1DFloat(ppfMe[i], ps->ppfModuleIn[i], F);
    for (int k = 0; k < EC; ++k)
    {
        TovixPalCopy1DFloat(ppfEcg[k], ps->ppfModuleIn[ME + k], F);
        TovixPalCopy1DFloat(ppfRWave[k], ps->ppfModuleIn[ME + EC + k], F);
    }

    // Short-term power over the window of the power delay line.
    TovixPalCopy2DFloat(ps->ppfModuleIn, ps->ppfPreDelayPowerShortIn, ME + 2 * EC, F);
    if (TovixAlgCoreFieldLoad(&ps->psDelayAlign->bActive))
        TovixAlgCoreCommonDelayProcess(ps->psDelayAlign, ps->ppfPreDelayPowerShortIn);
    if (TovixAlgCoreFieldLoad(&ps->psDelayPreDelayPowerShort->bActive))
    {
        // The slot index is taken before the delay line runs. The old content of that slot has to
        // leave the sums before it is overwritten, and the new content is added afterwards.
        const int k = ps->psDelayPreDelayPowerShort->iWriteFrameIndex;
        addPowerSlot(ps, k, -1.0);
        TovixAlgCoreCommonDelayProcess(ps->psDelayPreDelayPowerShort, ps->ppfPreDelayPowerShortIn);
        if (k == 0)
            sumPowerWindow(ps);
        else
            addPowerSlot(ps, k, 1.0);
    }
    const double dInvP = 1.0 / ps->iPreDelayPowerShortBufferSize;
    for (int i = 0; i < ME; ++i)
    {
        const double m = ps->pdPowerSum[i] * dInvP;
        // Mean of the squares minus the square of the mean, so a constant offset does not count as
        // power: the values 1 and 3 give 5 - 4 = 1. Rounding can push the result slightly below
        // zero, hence the limit below.
        const double v = ps->pdPowerSumSq[i] * dInvP - m * m;
        ps->pfPreDelayPowerShortBufferMeMean[i] = float(m);
        ps->ppfPreDelayPowerShortBufferMePower[i] = v > 0.0 ? float(v) : 0.0f;
    }

    // History.
    TovixPalCopy2DFloat(ps->ppfModuleIn, ps->ppfDelayIn, ME + 2 * EC, F);
    if (TovixAlgCoreFieldLoad(&ps->psDelaySignalMemory->bActive))
        TovixAlgCoreCommonDelayProcess(ps->psDelaySignalMemory, ps->ppfDelayIn);
    TovixPalCopy2DFloat(ps->ppfModuleIn, ps->ppfDelayIn, ME + 2 * EC, F);

    // One R wave half a ring behind the newest sample.
    T_FLOAT** ppfRing = ps->psDelaySignalMemory->ppfRingBuffer;
    float* M = ppfRing[ME + EC];
    // W is the position after the newest frame. The searched span S .. E is F samples long and
    // moves on by F with every frame, so each marker comes up once. With R = 5120, F = 64 and W =
    // 640, it is 3136 .. 3200.
    const int W = ps->psDelaySignalMemory->iWriteFrameIndex * F;
    const int S = wrap(W - R / 2 - F, R);
    const int E = wrap(W - R / 2, R);
    // Previous R peak: the first taken beat from S on, once around the ring
    // (two straight runs, S .. R - 1 and 0 .. S - 1).
    int iPrev = -1;
    for (int u = S; u < R && iPrev < 0; ++u)
        iPrev = M[u] < 0.0f ? u : -1;
    for (int u = 0; u < S && iPrev < 0; ++u)
        iPrev = M[u] < 0.0f ? u : -1;
    if (iPrev >= 0)
    {
        // The position stays valid for later frames, as timeEqualize needs it when the next beat
        // arrives. The marker is cleared so that it is not taken for the previous peak again.
        ps->iLastRPeakIndex = iPrev;
        M[iPrev] = 0.0f;
    }
    int e = -1;
    // At most one beat is taken per frame, the first positive marker in the span.
    for (int u = S; u != E; u = u + 1 < R ? u + 1 : 0)
        if (M[u] > 0.0f)
        {
            e = u;
            break;
        }
    if (e >= 0)
    {
        // The first iNumRWavesToIgnore beats are counted but not averaged. They are still marked
        // as taken, so the first used beat already has a predecessor.
        const bool bUse = ps->iNumRWavesIgnored >= iNumRWavesToIgnore;
        if (!bUse)
            ++ps->iNumRWavesIgnored;
        // A negative value marks a beat as taken. The next frame finds it in the search above,
        // stores its position and sets it back to zero.
        M[e] = -1.0f;
        if (bUse)
        {
            int r = int(fs * fAverageRadius);
            // Limits the window of 2 * r + 1 samples so that it fits around the centre A / 2. For
            // A = 1536, r is at most 767 and the samples run from 1 to 1535.
            r = r < 0 ? 0 : (r > (A - 1) / 2 ? (A - 1) / 2 : r);
            const int c = A / 2;
            // Equal ends occur for r = 0, where the single sample at the peak is added, or when
            // the window meets itself around the ring, where nothing is added.
            if (wrap(e - r, R) != wrap(e + r, R) || r == 0)
                for (int k = 0; k < ME + EC; ++k)
                {
                    float* pfSum = ps->ppfSumBuffer[k] + c - r;
                    const float* pfHist = ppfRing[k];
                    for (int j = 0, u = wrap(e - r, R); j <= 2 * r; ++j, u = u + 1 < R ? u + 1 : 0)
                        pfSum[j] += pfHist[u];
                }
            // The count is read by displays on other threads.
            const int N = ps->iNumAveraged + 1;
            TovixAlgCoreFieldStore(&ps->iNumAveraged, N);
            cardioAveragingBeatSerialStep(ps);
            for (int i = 0; i < ME; ++i)
                averageChannel(ps->peAveragedTypeOfFrame[i],
                               ps->ppfPreDelayPowerShortBufferMePower[i], N, ps->ppfSumBuffer[i],
                               ps->ppfAverageBufferMe[i], &ps->pfSumPower[i], &ps->pfRPeakImpact[i], A);
            for (int k = 0; k < EC; ++k)
                for (int j = 0; j < A; ++j)
                    TovixAlgCoreFieldStore(&ps->ppfAverageBufferEcg[k][j],
                                           ps->ppfSumBuffer[ME + k][j] * (1.0f / float(N)));
            cardioAveragingBeatSerialStep(ps);
            if (bTimeEqualize)
                timeEqualize(ps, e, fTimeEqualizedRadius);
        }
    }
    // Written in every frame, also without a new beat. The output rows must hold
    // iAveragedBufferLength samples, not a frame.
    for (int i = 0; i < ME; ++i)
        TovixPalCopy1DFloat(ps->ppfAverageBufferMe[i], ppfAveragedOut[i], A);
}

int TovixAlgCoreCardioAveragingCopyBeat(const tTovixAlgCoreCardioAveraging* ps, int bEcg, int iRow, float* pfOut,
                                        int iLength)
{
    // At most iAveragedBufferLength samples can be copied; a longer request is refused as a whole,
    // not shortened.
    if (ps == nullptr || pfOut == nullptr || iLength < 0 || iLength > ps->iAveragedBufferLength || iRow < 0 ||
        iRow >= (bEcg ? ps->iNumEcgChannels : ps->iNumMeChannels))
        return 0;
    float* const* ppfRows = bEcg ? ps->ppfAverageBufferEcg : ps->ppfAverageBufferMe;
    if (ppfRows == nullptr || ppfRows[iRow] == nullptr)
        return 0;
    const int iBefore = __atomic_load_n(&ps->iBeatSerial, __ATOMIC_ACQUIRE);
    // An odd serial means a write is in progress, so copying is not even started. The function
    // does not wait; the caller has to try again.
    if (iBefore & 1)
        return 0;
    // Relaxed atomic loads: the processing thread may be storing the row;
    // the serial tells afterwards whether the copy is whole.
    const float* pfRow = ppfRows[iRow];
    for (int j = 0; j < iLength; ++j)
        pfOut[j] = TovixAlgCoreFieldLoad(&pfRow[j]);
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    // On a result of 0 from here pfOut has already been overwritten, possibly with parts of two
    // averages, and must not be used.
    return __atomic_load_n(&ps->iBeatSerial, __ATOMIC_RELAXED) == iBefore ? 1 : 0;
}

int TovixAlgCoreCardioAveragingReset(tTovixAlgCoreCardioAveraging* ps)
{
    const int ME = ps->iNumMeChannels, EC = ps->iNumEcgChannels, F = ps->iFrameshift;
    const int A = ps->iAveragedBufferLength, T = ps->iTimeEqualizedBufferSize;
    ps->iNumRWavesIgnored = 0;
    TovixAlgCoreFieldStore(&ps->iNumAveraged, 0);
    ps->iTimeEqualizedNumRWaves = 0;
    ps->iTimeEqualizedNumAveraged = 0;
    // An odd iTimeEqualizedMaxNumRWaves starts at 5, an even one half a record later: with D = 500
    // and two R waves, T is 1000 and the start is 505. The wrap keeps the start inside very short
    // records.
    ps->iTimeEqualizedWritePos =
        ps->bTimeEqualizedEnable ? wrap(((ps->iTimeEqualizedMaxNumRWaves + 1) % 2) * T / 2 + 5, T) : 0;
    TovixPalSet2DFloatToZero(ps->ppfModuleIn, ME + 2 * EC, F);
    TovixPalSet2DFloatToZero(ps->ppfPreDelayPowerShortIn, ME + 2 * EC, F);
    TovixPalSet1DFloatToZero(ps->pfPreDelayPowerShortBufferMeMean, ME);
    TovixPalSet1DFloatToZero(ps->ppfPreDelayPowerShortBufferMePower, ME);
    // The running sums describe the content of the power delay line, so they have to be cleared
    // together with the reset of that line below.
    TovixPalSet1DDoubleToZero(ps->pdPowerSum, ME);
    TovixPalSet1DDoubleToZero(ps->pdPowerSumSq, ME);
    TovixPalSet2DFloatToZero(ps->ppfDelayIn, 2 * (ME + EC), F);
    TovixPalSet2DFloatToZero(ps->ppfSumBuffer, ME + EC, A);
    // The averages are cleared inside their own pair of serial steps, so that a reader cannot take
    // a half-cleared row for a whole beat.
    cardioAveragingBeatSerialStep(ps);
    cardioAveragingZeroBeats(ps->ppfAverageBufferMe, ME, A);
    cardioAveragingZeroBeats(ps->ppfAverageBufferEcg, EC, A);
    cardioAveragingBeatSerialStep(ps);
    TovixPalSet1DFloatToZero(ps->pfSumPower, ME);
    TovixPalSet1DFloatToZero(ps->pfRPeakImpact, ME);
    if (ps->bTimeEqualizedEnable)
    {
        TovixPalSet2DFloatToZero(ps->ppfTimeEqualizedBuffer, ME + EC, T);
        TovixPalSet2DFloatToZero(ps->ppfTimeEqualizedSumBuffer, ME + EC, T);
        TovixPalSet2DFloatToZero(ps->ppfTimeEqualizedAverageBufferMe, ME, T);
        TovixPalSet2DFloatToZero(ps->ppfTimeEqualizedAverageBufferEcg, EC, T);
        TovixPalSet1DFloatToZero(ps->pfTimeEqualizedSumPower, ME);
        TovixPalSet1DFloatToZero(ps->pfTimeEqualizedRPeakImpact, ME);
    }
    TovixAlgCoreCommonDelayReset(ps->psDelayPreDelayPowerShort);
    TovixAlgCoreCommonDelayReset(ps->psDelayAlign);
    TovixAlgCoreCommonDelayReset(ps->psDelaySignalMemory);
    // Cleared so that the next frame does not start with another reset.
    TovixAlgCoreFieldStore(&ps->bReset, 0);
    return 0;
}

int TovixAlgCoreCardioAveragingFree(tTovixAlgCoreCardioAveraging* ps)
{
    // Null is accepted and counts as success. Init also calls this function on a partly built
    // module when one of its own steps fails.
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = TovixAlgCoreCommonDelayFree(ps->psDelayPreDelayPowerShort);
    ps->psDelayPreDelayPowerShort = nullptr;
    // The first delay line that fails to free ends the chain, and the later ones are not tried.
    // The module is then abandoned instead of destroyed, and the error code is returned.
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonDelayFree(ps->psDelayAlign);
        ps->psDelayAlign = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonDelayFree(ps->psDelaySignalMemory);
        ps->psDelaySignalMemory = nullptr;
    }
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
