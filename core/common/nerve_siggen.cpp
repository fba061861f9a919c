/*
 * Computes a fixed waveform table at compile time and plays it, scaled, into the output channels
 * once a trigger sample is found. The points in kPoints pass through buildResponse into kResponse,
 * a single read-only table that every instance points to. Process runs once per frame as a small
 * state machine: bTriggered says whether a response is running and iSampleIndex how far it has
 * got, and both carry over between calls. Init has to come first, as it sets the idle state and
 * the settings that Process reads.
 */
#include "core/common/nerve_siggen.h"

#include <array>
#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNerveSiggen tNerve;

// The response: a shape-preserving (monotone) cubic through measured
// points of a compound action potential, sample index and value: silence up
// to sample 12, a slow foot, the positive lobe (peak 1 at sample 140), the
// zero crossing at 220, the negative lobe (minimum at 260) and the slow
// negative tail.  The monotone cubic keeps the points' extremes, so the peak
// stays exactly 1 and nothing overshoots between the points.
struct tPoint
{
    double x, y;
};
// The x values must rise strictly, because buildResponse divides by the distance between
// neighbours. The last x equals the last table index, 1919; if it were smaller, the final segment
// would be extrapolated.
constexpr tPoint kPoints[] = {
    {0, 0.0},        {12, 0.0},       {60, 0.0006},    {100, 0.0028},  {120, 0.827},   {140, 1.0},
    {160, 0.926},    {200, 0.365},    {220, 0.0},      {240, -0.551},  {260, -0.784},  {280, -0.600},
    {320, -0.185},   {400, -0.103},   {560, -0.054},   {800, -0.016},  {1000, -0.0046}, {1100, -0.0025},
    {1919, 0.0},
};
constexpr int kNumPoints = static_cast<int>(sizeof(kPoints) / sizeof(kPoints[0]));

constexpr std::array<float, TOVIX_NERVE_RESPONSE_LENGTH> buildResponse()
{
    double pdSlope[kNumPoints] = {};
    double pdDelta[kNumPoints - 1] = {};
    for (int k = 0; k + 1 < kNumPoints; ++k)
        pdDelta[k] = (kPoints[k + 1].y - kPoints[k].y) / (kPoints[k + 1].x - kPoints[k].x);
    pdSlope[0] = pdDelta[0];
    pdSlope[kNumPoints - 1] = pdDelta[kNumPoints - 2];
    for (int k = 1; k + 1 < kNumPoints; ++k)
    {
        const double d0 = pdDelta[k - 1], d1 = pdDelta[k];
        // Skipping keeps the zero from the initialisation and keeps a zero secant out of the
        // divisions below. At sample 140 the secants are positive before and negative after, so
        // the peak gets slope 0.
        if (d0 * d1 <= 0.0)
            continue;  // an extreme or a flat stretch: zero slope
        const double h0 = kPoints[k].x - kPoints[k - 1].x, h1 = kPoints[k + 1].x - kPoints[k].x;
        // Weighted harmonic mean of the two secants, which leans towards the flatter one. At
        // sample 160, h0 = 20 and h1 = 40 give weights 100 and 80, and the secants -0.0037 and
        // -0.014025 give a slope of about -0.0055.
        const double w0 = 2.0 * h1 + h0, w1 = h1 + 2.0 * h0;
        pdSlope[k] = (w0 + w1) / (w0 / d0 + w1 / d1);
    }
    std::array<float, TOVIX_NERVE_RESPONSE_LENGTH> a{};
    int k = 0;
    for (int n = 0; n < TOVIX_NERVE_RESPONSE_LENGTH; ++n)
    {
        // k is never set back, which relies on n ascending. A sample lying on a point stays in the
        // segment that ends there (n = 140 has t = 1), and the first condition holds k at the last
        // segment.
        while (k + 2 < kNumPoints && n > kPoints[k + 1].x)
            ++k;
        const double h = kPoints[k + 1].x - kPoints[k].x;
        const double t = (n - kPoints[k].x) / h;
        const double t2 = t * t, t3 = t2 * t;
        // Cubic Hermite form: end values plus end slopes scaled by h. For n = 130, t = 0.5: the
        // values 0.827 and 1 contribute 0.9135, the slope at 120 adds about 0.036, the slope at
        // 140 nothing.
        const double v = (2 * t3 - 3 * t2 + 1) * kPoints[k].y + (t3 - 2 * t2 + t) * h * pdSlope[k] +
                         (-2 * t3 + 3 * t2) * kPoints[k + 1].y + (t3 - t2) * h * pdSlope[k + 1];
        a[static_cast<size_t>(n)] = static_cast<float>(v);
    }
    return a;
}

constexpr std::array<float, TOVIX_NERVE_RESPONSE_LENGTH> kResponse = buildResponse();

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNerve, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tNerve, fAmplitude, "fAmplitude").byDefault(1.0).range(0, 1000000).ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Nerve signal generator settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNerve, "Nervesiggen", "Nervesignalgenerator", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNerveSiggenGetType()
{
    return &kType;
}

const T_FLOAT* TovixAlgCoreCommonNerveSiggenResponse()
{
    return kResponse.data();
}

tTovixAlgCoreCommonNerveSiggen* TovixAlgCoreCommonNerveSiggenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  const char* pcModuleKey, const char* pcCaller,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of Nerve signal generator module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 0 || iNumChannels < 0)
        return nullptr;
    tNerve* ps = TovixAlgCoreModuleCreate<tNerve>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                  pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iSampleIndex = 0;
    ps->iResponseLength = TOVIX_NERVE_RESPONSE_LENGTH;
    ps->bTriggered = 0;
    ps->pfResponse = kResponse.data();
    // Defaults go in before the read, so that configured values are written over them and not the
    // reverse.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), psConfig,
                               iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreCommonNerveSiggenProcess(tTovixAlgCoreCommonNerveSiggen* ps, T_FLOAT** ppfTrigger, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    if (!ps->bTriggered)
        for (int i = 0; i < N; ++i)
            if (ppfTrigger[0][i] > 4.0f)
            {
                ps->bTriggered = 1;
                break;
            }
    // bTriggered is cleared here, not when the last sample goes out. With N = 480 four frames play
    // the table, the fifth skips the scan above and resets, and the sixth can trigger again.
    if (ps->iSampleIndex >= ps->iResponseLength || !ps->bTriggered)
    {
        ps->iSampleIndex = 0;
        ps->bTriggered = 0;
        for (int c = 0; c < ps->iNumChannels; ++c)
            TovixPalSet1DFloatToZero(ppfOut[c], N);
    }
    else
    {
        // A scale without a number (infinite, from a file) gives zeros.
        T_FLOAT fAmplitude = TovixAlgCoreFieldLoad(&ps->fAmplitude);
        if (!std::isfinite(fAmplitude))
            fAmplitude = 0.0f;
        const int iStart = ps->iSampleIndex;
        // Positive for N > 0, since this branch requires an index below the length. With N = 512
        // the fourth frame starts at 1536, copies 384 samples and zeroes 128.
        const int iCount = N < ps->iResponseLength - iStart ? N : ps->iResponseLength - iStart;
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            for (int i = 0; i < iCount; ++i)
                ppfOut[c][i] = ps->pfResponse[iStart + i] * fAmplitude;
            TovixPalSet1DFloatToZero(ppfOut[c] + iCount, N - iCount);
        }
        // Moved only after the channel loop, so all channels play the same stretch.
        ps->iSampleIndex = iStart + iCount;
    }
}

int TovixAlgCoreCommonNerveSiggenFree(tTovixAlgCoreCommonNerveSiggen* ps)
{
    if (ps == nullptr)
        return 0;
    // Needs the context held in ps, so it must precede the destruction.
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
