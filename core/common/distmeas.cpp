/*
 * Estimates how far a sound source is from the closest microphone of an array, one frame at a
 * time. Process copies and optionally band-passes the input, decides from mean magnitudes and a
 * noise estimate whether speech is present, and updates smoothed cross-correlations between the
 * channels. The lags of the correlation peaks name the closest and farthest microphone and feed
 * two range estimates, one from the level ratio and one from multilateration, which are mixed into
 * the output. InitWith has to derive the largest lag from the microphone positions before the work
 * arrays are allocated. Correlations, sample ring, smoothed levels and the caller's last distance
 * carry state from frame to frame.
 */
#include "core/common/distmeas.h"

#include <cmath>
#include <cstring>

#include "core/common/biquad.h"
#include "core/common/noiseest.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/pal/pal.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Says only that the AVX2 kernels can be compiled; whether they run is decided at run time from
// TovixPalGetIsa.
#define TOVIX_DISTMEAS_AVX2 1
#endif

namespace
{

typedef tTovixAlgCoreCommonDistmeas tDist;

// Key prefix for the three tables here, also handed on to the noise estimation.
const char* const kPrefix = "DISTMEAS";

// Kept in a table of its own because iNumDim sizes ppfPosition and so must be known before the
// positions can be allocated and read. InitWith refuses values other than 3, as distance3 and the
// cross products work on exactly three components.
const tTovixAlgCoreParam kDimParams[] = {
    TOVIX_PARAM(tDist, iNumDim, "iNumDim").byDefault(3).range(3, 3).ownerChecks().shape(),
};
// Coordinates in metres, one row per channel. They can be read only once ppfPosition exists, and
// the largest spacing among them fixes iMaxLag.
const tTovixAlgCoreParam kPositionParams[] = {
    TOVIX_PARAM_MATRIX(tDist, ppfPosition, "ppfPosition%d%d", ps->iNumChannels, ps->iNumDim)
        .range(-10, 10)
        .unit("m")
        .written("ppfPosition %d %d"),
};
// In the order init reads them.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDist, fDistToClosestMicMin, "fDistToClosestMicMin").byDefault(0.1).unit("m"),
    TOVIX_PARAM(tDist, fDistToClosestMicMax, "fDistToClosestMicMax").byDefault(0.8).unit("m"),
    TOVIX_PARAM(tDist, bBandpassFilterEnabled, "bBandpassFilterEnabled").byDefault(1),
    TOVIX_PARAM(tDist, fBiquadBandpassCutoffLow, "fBiquadBandpassCutoffLow").byDefault(200.0).unit("Hz"),
    TOVIX_PARAM(tDist, fBiquadBandpassCutoffHigh, "fBiquadBandpassCutoffHigh").byDefault(10000.0).unit("Hz"),
    TOVIX_PARAM(tDist, bNoiseestimationEnabled, "bNoiseestimationEnabled").byDefault(1).range(1, 1).ownerChecks(),
    TOVIX_PARAM(tDist, fProportionSignalToNoise, "fProportionSignalToNoise").byDefault(5.0),
    TOVIX_PARAM(tDist, fSmCorrDuringActivitydBperSecond, "fSmCorrDuringActivitydBperSecond").byDefault(0.3).unit("dB/s"),
    TOVIX_PARAM(tDist, fDecreaseCorrDuringNoActivitydBperSecond, "fDecreaseCorrDuringNoActivitydBperSecond")
        .byDefault(1.5)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, fSmCorrArgMaxLagBeginningdBperSecond, "fSmCorrArgMaxLagBeginningdBperSecond")
        .byDefault(158.0)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, fSmCorrArgMaxLagProgressdBperSecond, "fSmCorrArgMaxLagProgressdBperSecond")
        .byDefault(7.5)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, fSmPowerDuringActivityBeginningdBperSecond, "fSmPowerDuringActivityBeginningdBperSecond")
        .byDefault(158.0)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, fSmPowerDuringActivityProgressdBperSecond, "fSmPowerDuringActivityProgressdBperSecond")
        .byDefault(3.0)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, bGpsAlgorithmEnabled, "bGpsAlgorithmEnabled").byDefault(1),
    TOVIX_PARAM(tDist, bLevelAlgorithmEnabled, "bLevelAlgorithmEnabled").byDefault(1),
    TOVIX_PARAM(tDist, fWeightingGpsAlgorithm, "fWeightingGpsAlgorithm").byDefault(0.0),
    TOVIX_PARAM(tDist, fWeightingLevelAlgorithm, "fWeightingLevelAlgorithm").byDefault(1.0),
    TOVIX_PARAM(tDist, fMinimalPowerProportionClosestToFarestMic, "fMinimalPowerProportionClosestToFarestMic")
        .byDefault(1.15),
    TOVIX_PARAM(tDist, fMaximalDetectableDistanceValue, "fMaximalDetectableDistanceValue").byDefault(0.6).unit("m"),
    TOVIX_PARAM(tDist, fSmDistanceValueLevelAlgorithmBeginningdBperSecond,
                "fSmDistanceValueLevelAlgorithmBeginningdBperSecond")
        .byDefault(70.0)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, fSmDistanceValueLevelAlgorithmProgressdBperSecond,
                "fSmDistanceValueLevelAlgorithmProgressdBperSecond")
        .byDefault(15.0)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, fSmDistanceValueGpsAlgorithmBeginningdBperSecond,
                "fSmDistanceValueGpsAlgorithmBeginningdBperSecond")
        .byDefault(60.0)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, fSmDistanceValueGpsAlgorithmProgressdBperSecond,
                "fSmDistanceValueGpsAlgorithmProgressdBperSecond")
        .byDefault(10.0)
        .unit("dB/s"),
    TOVIX_PARAM(tDist, fCounterMaxSecSinceStart, "fCounterMaxSecSinceStart").byDefault(0.0).unit("s"),
    TOVIX_PARAM(tDist, fCounterMaxSecActivitySinceStart, "fCounterMaxSecActivitySinceStart").byDefault(0.0).unit("s"),
};
// Three tables instead of one, since InitWith reads them at different stages: dimension, then
// positions, then the remaining settings.
const tTovixAlgCoreParamTable kDimTable = TOVIX_PARAM_TABLE("Distance measurement dimension", kDimParams);
const tTovixAlgCoreParamTable kPositionTable = TOVIX_PARAM_TABLE("Distance measurement positions", kPositionParams);
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Distance measurement", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kDimTable, &kPositionTable, &kSettingsTable};

// Lags run from -iMaxLag to +iMaxLag, with lag 0 at index iMaxLag. An iMaxLag of 7 gives 15
// entries, and lag 0 sits at index 7.
T_INT lags(const tDist* ps)
{
    return 2 * ps->iMaxLag + 1;
}
// Number of microphones besides the closest one, held at one or more so that the arrays sized by
// it are not empty.
T_INT others(const tDist* ps)
{
    return TovixAlgCoreAtLeastOne(ps->iNumChannels - 1);
}
// Lags of the correlation update are processed in vectors of 8.
const T_INT kLanes = 8;
// Rounds the lag count up to whole vectors of 8: 15 lags take 16 entries, 17 take 24. pfCorrRow
// needs this room because the kernels write full vectors.
T_INT paddedLags(const tDist* ps)
{
    return (lags(ps) + kLanes - 1) / kLanes * kLanes;
}
// The frame plus the 2 * iMaxLag samples before it, plus one vector of slack. The kernels load
// whole vectors, so the padding lanes reach past the last real lag: with a frame of 64 and iMaxLag
// 7 the highest entry loaded is 63 + 15 = 78, while samples end at entry 77.
T_INT historyLength(const tDist* ps)
{
    return ps->iFrameshift + 2 * ps->iMaxLag + kLanes;
}

// The sizes are expressions on the module's fields, so iNumChannels, iNumDim, iFrameshift and
// iMaxLag must be final before allocation. Changing iMaxLag later would make the loops in Process
// run past the lag arrays.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tDist, ppfPosition, ps->iNumChannels, ps->iNumDim),
    TOVIX_MODULE_ARRAY(tDist, ppfInputFiltered, ps->iNumChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDist, ppfInAbs, ps->iNumChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDist, ppfMeanAbs, ps->iNumChannels, 1),
    TOVIX_MODULE_ARRAY(tDist, pfPowerDuringActivity, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tDist, pppfCorr, ps->iNumChannels, ps->iNumChannels, lags(ps)),
    TOVIX_MODULE_ARRAY(tDist, ppfCorrArgMaxLag, ps->iNumChannels, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tDist, pppfCorrNorm, ps->iNumChannels, ps->iNumChannels, lags(ps)),
    TOVIX_MODULE_ARRAY(tDist, pppfCorrMax, ps->iNumChannels, ps->iNumChannels, lags(ps)),
    TOVIX_MODULE_ARRAY(tDist, ppfCorrMem, ps->iNumChannels, lags(ps)),
    TOVIX_MODULE_ARRAY(tDist, pfDistance, others(ps)),
    TOVIX_MODULE_ARRAY(tDist, ppfUnitVector, others(ps), ps->iNumDim),
    TOVIX_MODULE_ARRAY(tDist, pfMaxAcfLag, others(ps)),
    TOVIX_MODULE_ARRAY(tDist, pfTimeDiff, others(ps)),
    TOVIX_MODULE_ARRAY(tDist, pfPathDiff, others(ps)),
    TOVIX_MODULE_ARRAY(tDist, ppfHistory, ps->iNumChannels, historyLength(ps)),
    TOVIX_MODULE_ARRAY(tDist, pfCorrRow, paddedLags(ps)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tDist, "Distmeas", "Distance measurement", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Smoothed correlation of one pair over a frame, for 8 V lags:
// pfC[i] += (pfG[i - n] * pfRef[-n] - pfC[i]) * a for n = 0 ... N - 1 in
// turn, each lag kept in a register for the whole frame.  The same
// operations in the same order as one sample at a time.
template <int V>
void updateLagsPlain(T_FLOAT* __restrict pfC, const T_FLOAT* pfG, const T_FLOAT* pfRef, T_INT N, T_FLOAT a)
{
    // Working on a local copy lets the compiler keep the lags in registers; they are stored back
    // once, after the last sample.
    T_FLOAT c[kLanes * V];
    for (int i = 0; i < kLanes * V; i++)
        c[i] = pfC[i];
    // n = 0 is the oldest sample of the frame. The history is stored newest first, so stepping the
    // pointers back moves forward in time, and the recursion depends on that order.
    for (T_INT n = 0; n < N; n++)
    {
        const T_FLOAT r = pfRef[-n];
        // The window slides together with the reference sample, so lane i keeps the same lag for
        // the whole frame.
        const T_FLOAT* g = pfG - n;
        for (int i = 0; i < kLanes * V; i++)
            c[i] += (g[i] * r - c[i]) * a;
    }
    for (int i = 0; i < kLanes * V; i++)
        pfC[i] = c[i];
}

#if defined(TOVIX_DISTMEAS_AVX2)
// The same with AVX2 registers (multiplies and adds, no fused forms).
template <int V>
__attribute__((target("avx2"))) void updateLagsAvx2(T_FLOAT* __restrict pfC, const T_FLOAT* pfG,
                                                    const T_FLOAT* pfRef, T_INT N, T_FLOAT a)
{
    // Callers must have checked that the processor has AVX2 before entering here; the target
    // attribute only permits the instructions.
    __m256 c[V];
    for (int v = 0; v < V; v++)
        c[v] = _mm256_loadu_ps(pfC + kLanes * v);
    const __m256 va = _mm256_set1_ps(a);
    for (T_INT n = 0; n < N; n++)
    {
        const __m256 r = _mm256_broadcast_ss(pfRef - n);
        const T_FLOAT* g = pfG - n;
        // The window pointer moves by one sample per step, which rules out aligned loads.
        // Multiply, subtract, multiply, add follows the plain version's order, so both round
        // alike.
        for (int v = 0; v < V; v++)
            c[v] = _mm256_add_ps(
                c[v], _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_loadu_ps(g + kLanes * v), r), c[v]), va));
    }
    for (int v = 0; v < V; v++)
        _mm256_storeu_ps(pfC + kLanes * v, c[v]);
}
#endif

// Common signature of the plain and the AVX2 kernels, so that one call site can use either.
typedef void (*tUpdateLags)(T_FLOAT*, const T_FLOAT*, const T_FLOAT*, T_INT, T_FLOAT);

// Up to this many vectors of lags stay in registers at once: enough
// independent chains to hide the latency of an update.
const int kMaxVectors = 6;

// Picks the kernel for V vectors of 8 lags. V must lie in 1 .. kMaxVectors because it indexes the
// tables without a check; the chunk split in updateCorrelations guarantees that.
tUpdateLags updateLagsFor(int V, bool bAvx2)
{
#if defined(TOVIX_DISTMEAS_AVX2)
    static const tUpdateLags kAvx2[kMaxVectors] = {updateLagsAvx2<1>, updateLagsAvx2<2>, updateLagsAvx2<3>,
                                                   updateLagsAvx2<4>, updateLagsAvx2<5>, updateLagsAvx2<6>};
    if (bAvx2)
        return kAvx2[V - 1];
#else
    (void)bAvx2;
#endif
    static const tUpdateLags kPlain[kMaxVectors] = {updateLagsPlain<1>, updateLagsPlain<2>, updateLagsPlain<3>,
                                                    updateLagsPlain<4>, updateLagsPlain<5>, updateLagsPlain<6>};
    return kPlain[V - 1];
}

// The correlation update of an active frame.  Channel j delayed by l at
// sample n of the frame is history entry N - 1 - n + l (0 <= l <= 2L), and
// the reference (channel m delayed by L) entry N - 1 - n + L.  Afterwards
// the ring holds the last 2L + 1 samples as if written one at a time.
void updateCorrelations(tDist* ps, T_FLOAT a)
{
    const T_INT M = ps->iNumChannels, N = ps->iFrameshift, L = ps->iMaxLag, W = 2 * L + 1;
    // Ring slot of the newest sample from the last update. It is needed twice: to unroll the ring
    // below, and to work out the new end slot.
    const T_INT idx0 = ps->iCorrMemIndex;
    for (T_INT j = 0; j < M; j++)
    {
        const T_FLOAT* pfX = ps->ppfInputFiltered[j];
        const T_FLOAT* pfRing = ps->ppfCorrMem[j];
        T_FLOAT* pfH = ps->ppfHistory[j];
        // Turns the frame round so that entry 0 is its newest sample; with four samples, entry 0
        // is pfX[3] and entry 3 is pfX[0].
        for (T_INT s = 0; s < N; s++)
            pfH[s] = pfX[N - 1 - s];
        // The 2L samples before the frame, newest first: ring slots idx0
        // down to 0, then W - 1 downwards.
        T_INT k = 0;
        // With L = 2 the ring has 5 slots. For idx0 = 2 this loop takes slots 2, 1, 0 and the next
        // one slot 4. Slot 3, the oldest sample, is left out because only 2L = 4 are needed.
        for (T_INT r = idx0; r >= 0 && k < 2 * L; r--, k++)
            pfH[N + k] = pfRing[r];
        for (T_INT r = W - 1; k < 2 * L; r--, k++)
            pfH[N + k] = pfRing[r];
    }
    const bool bAvx2 = TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
    // Lags are grouped into vectors, and the vectors into chunks a kernel can take. 99 lags need
    // 13 vectors, which makes 3 chunks.
    const T_INT iVectors = (W + kLanes - 1) / kLanes;
    const T_INT iChunks = (iVectors + kMaxVectors - 1) / kMaxVectors;
    T_FLOAT* pfRow = ps->pfCorrRow;
    // Only pairs with m >= j are updated; the other half of the matrix would hold the same peaks
    // with the opposite lag. The histories of both channels must be complete by now, hence the
    // separate loop above.
    for (T_INT j = 0; j < M; j++)
        for (T_INT m = j; m < M; m++)
        {
            T_FLOAT* pfCorr = ps->pppfCorr[j][m];
            std::memcpy(pfRow, pfCorr, sizeof(T_FLOAT) * static_cast<size_t>(W));
            // The padding lanes go through the same arithmetic as real lags, so they start from a
            // defined value. Their results are dropped when W entries are copied back.
            std::memset(pfRow + W, 0, sizeof(T_FLOAT) * static_cast<size_t>(iVectors * kLanes - W));
            // Entry N - 1 is the oldest sample of the frame and stands for lag index 0; the kernel
            // adds the lag and subtracts n.
            const T_FLOAT* pfG = ps->ppfHistory[j] + N - 1;
            // The reference is delayed by L, so that lag index L compares samples of the same
            // instant and lags of both signs fit into indices 0 .. 2L.
            const T_FLOAT* pfRef = ps->ppfHistory[m] + N - 1 + L;
            T_INT o = 0;
            for (T_INT c = 0; c < iChunks; c++)
            {
                // Spreads the remainder over the first chunks instead of leaving one short chunk:
                // 13 vectors in 3 chunks become 5, 4 and 4. No chunk exceeds kMaxVectors and none
                // is empty.
                const T_INT V = iVectors / iChunks + (c < iVectors % iChunks ? 1 : 0);
                updateLagsFor(V, bAvx2)(pfRow + kLanes * o, pfG + kLanes * o, pfRef, N, a);
                o += V;
            }
            std::memcpy(pfCorr, pfRow, sizeof(T_FLOAT) * static_cast<size_t>(W));
        }
    // The ring: slot idxEnd - k gets the sample k back (history entry k).
    const T_INT idxEnd = (idx0 + N) % W;
    // Done only after the histories have been built, since they read the old ring. With W = 15,
    // idx0 = 3 and N = 64 the new end slot is 67 % 15 = 7.
    for (T_INT j = 0; j < M; j++)
    {
        T_FLOAT* pfRing = ps->ppfCorrMem[j];
        const T_FLOAT* pfH = ps->ppfHistory[j];
        T_INT k = 0;
        // In that example slots 7 down to 0 take samples 0 to 7 back, and the next loop fills
        // slots 14 down to 8 with samples 8 to 14. For frames shorter than the ring, the older
        // part comes from the history's copy of the old ring.
        for (T_INT r = idxEnd; r >= 0; r--, k++)
            pfRing[r] = pfH[k];
        for (T_INT r = W - 1; r > idxEnd; r--, k++)
            pfRing[r] = pfH[k];
    }
    ps->iCorrMemIndex = idxEnd;
}

// Turns a rate in dB per second into the weight of a first-order smoother stepped once per N
// samples. 158 dB/s with 160 samples at 16 kHz is 1.58 dB per step, so the weight is 1 -
// 10^(-0.079), about 0.166. A rate of 0 gives weight 0, which freezes the smoothed value.
T_FLOAT perFrame(T_FLOAT fDbPerSecond, T_INT N, T_FLOAT fs)
{
    return 1.0f - std::pow(10.0f, -fDbPerSecond / 20.0f * static_cast<T_FLOAT>(N) / fs);
}

T_FLOAT distance3(const T_FLOAT* a, const T_FLOAT* b)
{
    const T_FLOAT dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// c must not be the same array as a or b, since its first element is written before the inputs
// have been fully read.
void cross(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Longest travel time between two microphones, in samples: 0.16 m at 16 kHz is 0.16 / 343.2 *
// 16000 = 7.46 before rounding. The lag arrays are sized by the result, so this belongs before
// their allocation. A result of 0 is handled in InitWith.
void computeMaxLag(tDist* ps)
{
    ps->iMaxLag = TovixAlgCoreMathRound(ps->fMaxMicDistance / ps->fSpeedOfSound * ps->fSampleRate);
}

// Range of the source from the closest microphone by multilateration with
// the next three microphones; NaN when the geometry has no solution.
T_FLOAT multilaterate(const tDist* ps)
{
    // The closest microphone is the origin, the others lie at D * u, and the source at r * w with
    // |w| = 1. A path difference d means |r * w - D * u| = r + d, which squares to D^2 - d^2 = 2r
    // (D (w . u) + d).
    double a[3], e[3], u[3][3];
    for (int k = 0; k < 3; k++)
    {
        const double D = ps->pfDistance[k], d = ps->pfPathDiff[k];
        // Dividing that equation by q gives 1 / (2r) = a (w . u) + e for the three microphones.
        // The left side is the same in all three, so subtracting pairs removes r. If |d| equals D,
        // q is 0 and the division does not give finite values.
        const double q = D * D - d * d;
        a[k] = D / q;
        e[k] = d / q;
        for (int c = 0; c < 3; c++)
            u[k][c] = ps->ppfUnitVector[k][c];
    }
    // The two differences are planes A0 . w = B0 and A1 . w = B1, and the direction w lies on the
    // line where they meet.
    double A0[3], A1[3];
    for (int c = 0; c < 3; c++)
    {
        A0[c] = a[0] * u[0][c] - a[1] * u[1][c];
        A1[c] = a[1] * u[1][c] - a[2] * u[2][c];
    }
    const double B0 = e[1] - e[0], B1 = e[2] - e[1];
    double n[3], V[3], nxV[3];
    // n runs along the line of intersection, and (n x V) / n2 is the point of that line nearest to
    // the origin.
    cross(A0, A1, n);
    for (int c = 0; c < 3; c++)
        V[c] = B1 * A0[c] - B0 * A1[c];
    const double n2 = dot(n, n);
    // Of the two roots take the one of the array's orientation (header): a
    // mirrored array flips n while the geometry mirrors, so the same sign
    // would give it the mirror root.
    double u1xu2[3];
    cross(u[1], u[2], u1xu2);
    const double dSign = dot(u[0], u1xu2) < 0.0 ? -1.0 : 1.0;
    // Distance to walk along n until w has length 1. When the line misses the unit sphere the
    // root's argument is negative, and the NaN passes through to the caller, which tests for it.
    const double S = dSign * std::sqrt(n2 - dot(V, V));
    cross(n, V, nxV);
    double w[3];
    for (int c = 0; c < 3; c++)
        w[c] = (nxV[c] + S * n[c]) / n2;
    // With w known, the squared equation is solved for r per microphone. Exact input would give
    // the same value three times; the mean evens out errors in the measured lags.
    double r = 0.0;
    for (int k = 0; k < 3; k++)
    {
        const double D = ps->pfDistance[k], d = ps->pfPathDiff[k];
        r += 0.5 * (D * D - d * d) / (D * dot(w, u[k]) + d);
    }
    // The sign is dropped, so the range is not negative even when the solution lies on the
    // opposite side of w.
    return static_cast<T_FLOAT>(std::fabs(r / 3.0));
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonDistmeasGetType()
{
    return &kType;
}

// Process reads only these derived weights, not the dB/s fields. After a change to one of those
// fields, this must run again before the change takes effect.
void TovixAlgCoreCommonDistmeasUpdateConstants(tTovixAlgCoreCommonDistmeas* ps)
{
    const T_INT N = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    ps->fSmCorrDuringActivity = perFrame(ps->fSmCorrDuringActivitydBperSecond, N, fs);
    ps->fDecreaseCorrDuringNoActivity = perFrame(ps->fDecreaseCorrDuringNoActivitydBperSecond, N, fs);
    ps->fSmCorrArgMaxLagBeginning = perFrame(ps->fSmCorrArgMaxLagBeginningdBperSecond, N, fs);
    ps->fSmCorrArgMaxLagProgress = perFrame(ps->fSmCorrArgMaxLagProgressdBperSecond, N, fs);
    ps->fSmPowerDuringActivityBeginning = perFrame(ps->fSmPowerDuringActivityBeginningdBperSecond, N, fs);
    ps->fSmPowerDuringActivityProgress = perFrame(ps->fSmPowerDuringActivityProgressdBperSecond, N, fs);
    ps->fSmDistanceValueLevelAlgorithmBeginning = perFrame(ps->fSmDistanceValueLevelAlgorithmBeginningdBperSecond, N, fs);
    ps->fSmDistanceValueLevelAlgorithmProgress = perFrame(ps->fSmDistanceValueLevelAlgorithmProgressdBperSecond, N, fs);
    ps->fSmDistanceValueGpsAlgorithmBeginning = perFrame(ps->fSmDistanceValueGpsAlgorithmBeginningdBperSecond, N, fs);
    ps->fSmDistanceValueGpsAlgorithmProgress = perFrame(ps->fSmDistanceValueGpsAlgorithmProgressdBperSecond, N, fs);
}

// Wrapper around InitWith that reads the configuration from the ini file. A failed load is not an
// error here: InitWith accepts a null configuration and keeps the defaults.
tTovixAlgCoreCommonDistmeas* TovixAlgCoreCommonDistmeasInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                            T_INT iNumChannels)
{
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("parksigpro.ini");
    tTovixAlgCoreCommonDistmeas* ps =
        TovixAlgCoreCommonDistmeasInitWith(psMemParent, psProfilerParent, psConfig, iFrameshift, fSampleRate, iNumChannels);
    // The configuration lives only for the duration of InitWith, so nothing set up there may keep
    // a pointer into it.
    if (psConfig != nullptr)
        TovixAlgCoreConfigFree(psConfig);
    return ps;
}

// Builds the module in stages that depend on each other: defaults and dimension, positions,
// largest lag, settings, smoothing weights, filter and noise estimation, and finally the remaining
// arrays. The caller owns the result and releases it with TovixAlgCoreCommonDistmeasFree; on
// failure what was made is freed and nullptr returned.
tTovixAlgCoreCommonDistmeas* TovixAlgCoreCommonDistmeasInitWith(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                T_INT iNumChannels)
{
    // Written as a negated comparison so that a NaN sample rate is refused too. Both values are
    // used as divisors later on.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Distance measurement: frameshift %d at %g Hz cannot be used.",
                             iFrameshift, static_cast<double>(fSampleRate));
        return nullptr;
    }
    tDist* ps = TovixAlgCoreModuleCreate<tDist>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Starts switched off; Process does not test this flag itself.
    ps->bActive = 0;
    ps->iNumChannels = iNumChannels;
    ps->fSpeedOfSound = 343.2f;
    ps->fLastDistance = 0.5f;
    // Defaults go in before anything is read, so a null configuration still leaves usable
    // settings.
    TovixAlgCoreParamTableSetDefaults(&kDimTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kDimTable, ps, kPrefix, psConfig, iFrameshift, fSampleRate);

    // Checks that decide whether anything can be sized.
    if (iNumChannels < 2)
    {
        TovixAlgCoreMessage("Distance measurement: Function not implemented for less than 2 microphones.",
                            TOVIX_MESSAGE_ERROR);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    if (ps->iNumDim != 3)
    {
        TovixAlgCoreMessage("Distance measurement: Function not implemented for dimension other than 3D.",
                            TOVIX_MESSAGE_ERROR);
        ps->iNumDim = 3;  // the arrays sized by it are not allocated
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Only the positions are allocated at this point, because the other sizes depend on the lag
    // range derived from them.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppfPosition") != 0)
    {
        TovixAlgCoreCommonDistmeasFree(ps);
        return nullptr;
    }
    // Starting geometry: a straight line along the first axis with 0.1 m spacing, which puts
    // channel 3 at 0.3 m. The table read below can replace it.
    for (T_INT i = 0; i < iNumChannels; i++)
        ps->ppfPosition[i][0] = 0.1f * static_cast<T_FLOAT>(i);
    if (psConfig != nullptr)
    {
        TovixAlgCoreParamTableRead(&kPositionTable, ps, kPrefix, psConfig, iFrameshift, fSampleRate);
        for (T_INT i = 0; i < iNumChannels; i++)
            for (T_INT j = i + 1; j < iNumChannels; j++)
            {
                // The widest pair bounds the lag a sound can show between two channels. Four
                // microphones in a line at 0.1 m spacing give 0.3 m, which is just under 14
                // samples at 16 kHz.
                const T_FLOAT d = distance3(ps->ppfPosition[i], ps->ppfPosition[j]);
                if (d > ps->fMaxMicDistance)
                    ps->fMaxMicDistance = d;
            }
        computeMaxLag(ps);
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, kPrefix, psConfig, iFrameshift, fSampleRate);
    }
    TovixAlgCoreCommonDistmeasUpdateConstants(ps);

    // Collects the verdict instead of returning at once, so that several setting errors are
    // reported in a single run.
    bool bFail = false;
    if (iNumChannels < 4 && ps->bGpsAlgorithmEnabled)
        TovixAlgCoreMessage(
            "Distance measurement: GPS algorithm not implemented for less than 4 mics, level algorithm is used.",
            TOVIX_MESSAGE_INFO);
    // Tested while the GPS switch still has its configured value. With fewer than 4 microphones
    // and only GPS selected this check passes, and the level algorithm is switched on further
    // down.
    if (!ps->bGpsAlgorithmEnabled && !ps->bLevelAlgorithmEnabled)
    {
        TovixAlgCoreMessage("Distance measurement: No algorithm is selected", TOVIX_MESSAGE_ERROR);
        bFail = true;
    }
    // Speech activity is decided on the noise estimate; without it the
    // frame would read estimates that do not exist.
    if (!ps->bNoiseestimationEnabled)
    {
        TovixAlgCoreMessage("Distance measurement: DISTMEAS bNoiseestimationEnabled = false cannot be used: speech "
                            "activity is decided with the noise estimation.",
                            TOVIX_MESSAGE_ERROR);
        bFail = true;
    }
    // Without a lag range there would be a single correlation entry and no delay to measure. The
    // substitute spacing does not describe the real geometry, so multilateration is ruled out and
    // only the level estimate goes on.
    if (ps->iMaxLag == 0)
    {
        TovixAlgCoreMessage("Distance measurement: The algorithms are not working for a maximal Lag difference of 0.\n"
                            "Default maximal Lag in meters of 0.16 m is used and the Gps algorithm is disabled",
                            TOVIX_MESSAGE_WARNING);
        ps->fMaxMicDistance = 0.16f;
        computeMaxLag(ps);
        ps->bGpsAlgorithmEnabled = 0;
    }
    // Multilateration needs three microphones besides the closest one.
    if (iNumChannels < 4 && ps->bGpsAlgorithmEnabled)
    {
        ps->bGpsAlgorithmEnabled = 0;
        ps->bLevelAlgorithmEnabled = 1;
    }
    if (bFail)
    {
        TovixAlgCoreCommonDistmeasFree(ps);
        return nullptr;
    }

    // The filter exists only if it was enabled at init. Process tests the pointer, so turning the
    // switch on later has no effect, while turning it off does.
    if (ps->bBandpassFilterEnabled)
    {
        ps->psBandpass = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, "", iFrameshift,
                                                      fSampleRate, iNumChannels, 4, 3, ps->fBiquadBandpassCutoffLow,
                                                      ps->fBiquadBandpassCutoffHigh);
        if (ps->psBandpass == nullptr)
        {
            TovixAlgCoreMessage("Distance measurement: Bandpass filter could not get initialized.", TOVIX_MESSAGE_ERROR);
            TovixAlgCoreCommonDistmeasFree(ps);
            return nullptr;
        }
        // Process skips a filter whose own flag is off, so it has to be set here; the same goes
        // for the noise estimation below.
        ps->psBandpass->bActive = 1;
    }
    ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig, kPrefix,
                                                    fSampleRate, 1, iFrameshift, iNumChannels, 1, 1, 0, 0, 0);
    if (ps->psNoiseest == nullptr)
    {
        TovixAlgCoreMessage("Distance measurement: Noise estimation could not get initialized.", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreCommonDistmeasFree(ps);
        return nullptr;
    }
    ps->psNoiseest->bActive = 1;
    // Comes last, when iMaxLag can no longer change.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonDistmeasFree(ps);
        return nullptr;
    }
    return ps;
}

// pfDistance is input and output: its old value is the fallback and the smoothing base of the GPS
// estimate, so the caller must pass the same variable again with the last result in it. The
// samples in ppfInput are only read. M channels of N samples are expected.
void TovixAlgCoreCommonDistmeasProcess(tTovixAlgCoreCommonDistmeas* ps, T_FLOAT** ppfInput, T_FLOAT* pfDistance,
                                       T_INT* piClosestMic)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT M = ps->iNumChannels;
    const T_INT N = ps->iFrameshift;
    const T_INT L = ps->iMaxLag;
    const T_INT iLags = 2 * L + 1;
    const T_FLOAT fs = ps->fSampleRate;
    // Switches and weights a tab may change: read once for the frame.
    const T_BOOL bBandpass = TovixAlgCoreFieldLoad(&ps->bBandpassFilterEnabled);
    // Switches and weights are copied once, so a change made during the frame cannot leave its
    // steps working with different values.
    const T_BOOL bNoiseest = TovixAlgCoreFieldLoad(&ps->bNoiseestimationEnabled);
    const T_BOOL bLevel = TovixAlgCoreFieldLoad(&ps->bLevelAlgorithmEnabled);
    const T_BOOL bGps = TovixAlgCoreFieldLoad(&ps->bGpsAlgorithmEnabled);
    const T_FLOAT fWeightLevel = TovixAlgCoreFieldLoad(&ps->fWeightingLevelAlgorithm);
    const T_FLOAT fWeightGps = TovixAlgCoreFieldLoad(&ps->fWeightingGpsAlgorithm);

    // The band-pass works in place, so it is given a copy and the caller's samples stay as they
    // were.
    for (T_INT i = 0; i < M; i++)
        std::memcpy(ps->ppfInputFiltered[i], ppfInput[i], sizeof(T_FLOAT) * static_cast<size_t>(N));
    if (bBandpass && ps->psBandpass != nullptr && ps->psBandpass->bActive)
        TovixAlgCoreCommonBiquadProcess(ps->psBandpass, ps->ppfInputFiltered);
    // The mean magnitude of a channel serves twice: as input to the noise estimation and as the
    // level for the distance from the level ratio.
    for (T_INT i = 0; i < M; i++)
    {
        T_FLOAT fSum = 0.0f;
        for (T_INT n = 0; n < N; n++)
        {
            ps->ppfInAbs[i][n] = std::fabs(ps->ppfInputFiltered[i][n]);
            fSum += ps->ppfInAbs[i][n];
        }
        ps->ppfMeanAbs[i][0] = fSum / static_cast<T_FLOAT>(N);
    }
    if (bNoiseest && ps->psNoiseest != nullptr && ps->psNoiseest->bActive)
        TovixAlgCoreCommonNoiseestProcessMagnitude(ps->psNoiseest, ps->ppfMeanAbs);

    // One channel above the threshold is enough. With a proportion of 5 and a noise estimate of
    // 0.01, a smoothed magnitude of 0.06 counts as speech. Without an estimate the frame counts as
    // inactive.
    bool bAct = false;
    if (ps->psNoiseest != nullptr && ps->psNoiseest->ppfSmoothedMag != nullptr)
        for (T_INT i = 0; i < M; i++)
            if (ps->psNoiseest->ppfSmoothedMag[i][0] >
                ps->fProportionSignalToNoise * ps->psNoiseest->ppfNoiseEstMag[i][0])
                bAct = true;
    ps->bSpeechAct = bAct ? 1 : 0;
    // Counts seconds of speech, not of run time, and stops at the limit. With a limit of 1 s and
    // 10 ms frames that takes about 100 active frames.
    if (bAct && ps->fCounterSecActivitySinceStart < ps->fCounterMaxSecActivitySinceStart)
        ps->fCounterSecActivitySinceStart += static_cast<T_FLOAT>(N) / fs;
    // While this is true the "Beginning" weights apply, afterwards the "Progress" ones. The
    // default limit of 0 makes it false from the first frame.
    const bool bCounting = ps->fCounterMaxSecActivitySinceStart > ps->fCounterSecActivitySinceStart;

    // Correlations: entry l pairs channel j delayed by l with channel m
    // delayed by L, so lag l - L > 0 means m hears the sound later.
    if (bAct)
        updateCorrelations(ps, ps->fSmCorrDuringActivity);
    else
    {
        // Fades the correlations in pauses. The factor is the same for all lags, so the peaks keep
        // their place and the last direction stays in effect until new speech outweighs it.
        const T_FLOAT g = 1.0f - ps->fDecreaseCorrDuringNoActivity;
        for (T_INT j = 0; j < M; j++)
            for (T_INT m = 0; m < M; m++)
                for (T_INT l = 0; l < iLags; l++)
                    ps->pppfCorr[j][m][l] *= g;
    }
    // Normalises by the two channels' own correlations at lag 0, which sits at index L. The small
    // constant keeps the division defined while the correlations are still zero. The peak search
    // below uses the unscaled values, since a common factor does not move a maximum.
    for (T_INT i = 0; i < M; i++)
        for (T_INT j = i; j < M; j++)
        {
            const T_FLOAT fScale =
                1.0f / (std::sqrt(ps->pppfCorr[i][i][L] * ps->pppfCorr[j][j][L]) + 1e-10f);
            for (T_INT l = 0; l < iLags; l++)
                ps->pppfCorrNorm[i][j][l] = ps->pppfCorr[i][j][l] * fScale;
        }

    // Lags of the maxima, smoothed; the largest positive one names the
    // closest and the farthest microphone.
    const T_FLOAT fAlpha = bCounting ? ps->fSmCorrArgMaxLagBeginning : ps->fSmCorrArgMaxLagProgress;
    // Because fBest starts at 0, both indices stay at channel 0 when no smoothed lag is positive.
    T_INT iClosest = 0, iFarest = 0;
    T_FLOAT fBest = 0.0f;
    for (T_INT i = 0; i < M; i++)
        for (T_INT j = i; j < M; j++)
        {
            const T_FLOAT* pfCorr = ps->pppfCorr[i][j];
            T_INT k = 0;
            // The strict comparison keeps the lowest index among equal values.
            for (T_INT l = 1; l < iLags; l++)
                if (pfCorr[l] > pfCorr[k])
                    k = l;
            // Marks the peak with a single 1 in a row of zeros.
            std::memset(ps->pppfCorrMax[i][j], 0, sizeof(T_FLOAT) * static_cast<size_t>(iLags));
            ps->pppfCorrMax[i][j][k] = 1.0f;
            T_FLOAT& fLag = ps->ppfCorrArgMaxLag[i][j];
            // fLag refers to the matrix element, so this smooths the stored lag in place. With L =
            // 7 and a peak at index 10 the target is 3 samples; starting from 0 with weight 0.166,
            // the first step gives about 0.5. The result is a fraction of a sample, finer than the
            // correlation grid.
            fLag += (static_cast<T_FLOAT>(k - L) - fLag) * fAlpha;
            // A positive lag means j hears the sound after i, so i is nearer. The largest lag of
            // all pairs wins.
            if (fLag > fBest)
            {
                iClosest = i;
                iFarest = j;
                fBest = fLag;
            }
            // Fills the lower half by symmetry, since correlations exist only for j >= i. The GPS
            // step reads rows of this matrix for whichever microphone is closest and so needs both
            // halves. A negative lag for (i, j) makes j the nearer one, which the next test
            // covers.
            ps->ppfCorrArgMaxLag[j][i] = -ps->ppfCorrArgMaxLag[i][j];
            if (ps->ppfCorrArgMaxLag[j][i] > fBest)
            {
                iClosest = j;
                iFarest = i;
                fBest = ps->ppfCorrArgMaxLag[j][i];
            }
            *piClosestMic = iClosest;
        }
    ps->iIndexClosestMic = iClosest;
    ps->iIndexFarestMic = iFarest;
    ps->fAveragedArgMaxCorr = fBest;

    // Levels are taken only during speech; in pauses they would drift towards the background noise
    // and the ratio would lose its meaning. The last estimate is kept meanwhile.
    if (bAct && bLevel == 1)
    {
        const T_FLOAT b = bCounting ? ps->fSmPowerDuringActivityBeginning : ps->fSmPowerDuringActivityProgress;
        // Despite the name, this is a smoothed mean magnitude, not a squared quantity. The formula
        // below relies on that, as amplitude falls with 1 / r.
        for (T_INT i = 0; i < M; i++)
            ps->pfPowerDuringActivity[i] += (ps->ppfMeanAbs[i][0] - ps->pfPowerDuringActivity[i]) * b;
        ps->fPathDiffInMeters = fBest / fs * ps->fSpeedOfSound;
        const T_FLOAT p = ps->pfPowerDuringActivity[iClosest];
        const T_FLOAT q = ps->pfPowerDuringActivity[iFarest];
        // With amplitude falling as 1 / r, p * r = q * (r + diff), hence r = q * diff / (p - q).
        // Levels 1.5 and 1.0 with a path difference of 0.075 m give 0.15 m. The minimal ratio
        // keeps p - q away from 0; below it the levels are too alike and the maximal value is
        // used.
        const T_FLOAT fRaw = p > q * ps->fMinimalPowerProportionClosestToFarestMic
                                 ? q * ps->fPathDiffInMeters / (p - q)
                                 : ps->fMaximalDetectableDistanceValue;
        const T_FLOAT c = bCounting ? ps->fSmDistanceValueLevelAlgorithmBeginning
                                    : ps->fSmDistanceValueLevelAlgorithmProgress;
        ps->fEstDistMetBasic += (fRaw - ps->fEstDistMetBasic) * c;
    }

    // 0 stands for no solution. It is replaced by the last distance further down, provided that
    // fDistToClosestMicMin is above 0.
    T_FLOAT b = 0.0f;
    ps->fLastDistance = *pfDistance;
    // The channel count is tested again because the switch can be changed after init, while
    // multilaterate reads three entries from arrays that hold M - 1.
    if (bAct && bGps == 1 && M >= 4)
    {
        const T_INT c = iClosest;
        for (T_INT n = 1; n < M; n++)
        {
            // Goes round the array starting after the closest microphone: for c = 2 and M = 4 the
            // order is 3, 0, 1. The first three entries are the ones multilaterate uses.
            const T_INT m = (c + n) % M;
            const T_FLOAT D = distance3(ps->ppfPosition[m], ps->ppfPosition[c]);
            ps->pfDistance[n - 1] = D;
            for (T_INT d = 0; d < 3; d++)
                ps->ppfUnitVector[n - 1][d] = (ps->ppfPosition[m][d] - ps->ppfPosition[c][d]) / D;
            // Row c holds how much later m hears the sound than c, so the path difference is the
            // distance to m minus the distance to c, the sign multilaterate expects.
            ps->pfMaxAcfLag[n - 1] = ps->ppfCorrArgMaxLag[c][m];
            ps->pfTimeDiff[n - 1] = ps->pfMaxAcfLag[n - 1] / fs;
            ps->pfPathDiff[n - 1] = ps->pfTimeDiff[n - 1] * ps->fSpeedOfSound;
        }
        // A path difference cannot exceed the spacing of the microphones; a larger one comes from
        // a wrong peak, and the solver is not called. Only the three values it would read are
        // checked.
        bool bInRange = true;
        for (T_INT k = 0; k < 3; k++)
            if (std::fabs(ps->pfPathDiff[k]) > ps->fMaxMicDistance)
                bInRange = false;
        if (bInRange)
            b = multilaterate(ps);
    }
    // NaN needs its own test, since it compares false against both limits. In these cases the
    // estimate holds the last distance instead of jumping.
    if (b < ps->fDistToClosestMicMin || b > ps->fDistToClosestMicMax || !bAct || std::isnan(b))
        b = ps->fLastDistance;
    const T_FLOAT e = bCounting ? ps->fSmDistanceValueGpsAlgorithmBeginning : ps->fSmDistanceValueGpsAlgorithmProgress;
    // Smooths from the distance passed in by the caller, not from the previous GPS estimate. With
    // a last distance of 0.5, a new value of 0.3 and weight 0.1 the result is 0.48; a held value
    // leaves it unchanged.
    ps->fEstDistMetGps = (1.0f - e) * ps->fLastDistance + e * b;
    // A single enabled algorithm is taken as it is, without its weight. Otherwise the weights
    // apply and are not normalised, so they should add up to 1 to keep the result in metres: 0.7 *
    // 0.4 + 0.3 * 0.6 = 0.46. The defaults 1 and 0 pass the level estimate through.
    if (bLevel == 1 && bGps == 0)
        *pfDistance = ps->fEstDistMetBasic;
    else if (bGps == 1 && bLevel == 0)
        *pfDistance = ps->fEstDistMetGps;
    else
        *pfDistance = fWeightLevel * ps->fEstDistMetBasic + fWeightGps * ps->fEstDistMetGps;
}

// Clears the signal state but keeps settings, positions and smoothing weights. The ring index may
// stay where it is: in a ring of zeros any slot can serve as the newest. Must not run at the same
// time as Process, as both write the same arrays.
int TovixAlgCoreCommonDistmeasReset(tTovixAlgCoreCommonDistmeas* ps)
{
    const T_INT M = ps->iNumChannels, N = ps->iFrameshift, iLags = 2 * ps->iMaxLag + 1;
    ps->fCounterSecActivitySinceStart = 0.0f;
    // Starts the level estimate from the far end, the same value used when the levels do not tell
    // the microphones apart.
    ps->fEstDistMetBasic = ps->fMaximalDetectableDistanceValue;
    if (ps->bBandpassFilterEnabled && ps->psBandpass != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psBandpass);
    for (T_INT i = 0; i < M; i++)
    {
        std::memset(ps->ppfInputFiltered[i], 0, sizeof(T_FLOAT) * static_cast<size_t>(N));
        std::memset(ps->ppfCorrMem[i], 0, sizeof(T_FLOAT) * static_cast<size_t>(iLags));
        std::memset(ps->ppfCorrArgMaxLag[i], 0, sizeof(T_FLOAT) * static_cast<size_t>(M));
        ps->pfPowerDuringActivity[i] = 0.0f;
        for (T_INT j = 0; j < M; j++)
        {
            std::memset(ps->pppfCorr[i][j], 0, sizeof(T_FLOAT) * static_cast<size_t>(iLags));
            std::memset(ps->pppfCorrNorm[i][j], 0, sizeof(T_FLOAT) * static_cast<size_t>(iLags));
            std::memset(ps->pppfCorrMax[i][j], 0, sizeof(T_FLOAT) * static_cast<size_t>(iLags));
        }
    }
    // These arrays have one entry per microphone other than the closest, so the bound is M - 1.
    for (T_INT k = 0; k < M - 1; k++)
    {
        ps->pfDistance[k] = 0.0f;
        ps->pfTimeDiff[k] = 0.0f;
        ps->pfPathDiff[k] = 0.0f;
        std::memset(ps->ppfUnitVector[k], 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iNumDim));
    }
    int iResult = 0;
    // The return value is that of the noise estimation's reset, or 0 when it is not reset.
    if (ps->bNoiseestimationEnabled && ps->psNoiseest != nullptr)
        iResult = TovixAlgCoreCommonNoiseestReset(ps->psNoiseest);
    return iResult;
}

// Accepts null, and is also the way out for InitWith on a half-built module, where filter and
// noise estimation may not have been made yet.
int TovixAlgCoreCommonDistmeasFree(tTovixAlgCoreCommonDistmeas* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // The children were created on this module's memory management, so they have to go before it
    // does.
    TovixAlgCoreModuleFreeChild(&iResult, &ps->psBandpass, TovixAlgCoreCommonBiquadFree);
    TovixAlgCoreModuleFreeChild(&iResult, &ps->psNoiseest, TovixAlgCoreCommonNoiseestFree);
    // If a child could not be freed the module itself is left in place and the error is returned.
    if (iResult != 0)
        return iResult;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
