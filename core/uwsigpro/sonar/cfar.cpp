/*
 * Turns a map of range cells by beams into a ratio map and a detection map, dividing the square of
 * a cell by a threshold that comes from neighbouring cells, from earlier pings, or from both.
 * TovixAlgCoreSonarCfarBegin copies the settings of the ping into sLastPing and keeps the caller's
 * map pointers. TovixAlgCoreSonarCfarStep then does one bounded chunk per call until it returns
 * false, while TovixAlgCoreSonarCfarProcess does the whole ping in one call. The phases run in a
 * fixed order and hand their results on through arrays in the module struct: squares first, then
 * thresholds, then ratios and marks. The temporal means and the ping count are the state that
 * lives on from ping to ping.
 */
#include "core/uwsigpro/sonar/cfar.h"

#include <algorithm>
#include <cmath>

#include "core/pal/pal_lanes.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSonarCfar tCfar;

// Value of an output cell that gets no threshold in a ping, such as a range edge in type 0 or a
// cell still in the learning time.
const T_FLOAT kTinyOutput = 1e-15f;
// Stands in for the square of an exact zero, so that a mean seeded from such a cell is not zero.
const T_FLOAT kTinySquare = 1e-12f;
// The two fallbacks are returned by searchMultiplier when no entry of the candidate grid falls
// below the requested rate.
const T_FLOAT kTemporalFallback = 8.5887f;
const T_FLOAT kOsFallback = 12.4694f;
const int kCandidates = TOVIX_SONAR_CFAR_NUM_CANDIDATES;

// Rows are chosen by iBiFalseAlarmIdx, columns by iBiForgettingIdx. Init copies the table into the
// module array, and temporalRows reads that copy. The defaults set by Init, row 0 and column 1,
// give 8.0.
const float kBiParam[3][4] = {{7.0f, 8.0f, 9.25f, 14.5f}, {10.25f, 11.8f, 15.4f, 24.0f}, {13.75f, 15.8f, 21.0f, 37.0f}};

int longestLine(const tCfar* ps)
{
    // The scratch rows hold a range line in one phase and an azimuth line in another, so they need
    // the longer of the two lengths.
    return int(std::max(ps->iNumRangeCells, ps->iNumBeams));
}

// The size expressions read fields of ps, so Init has to set the cell counts, iHelpLength and
// iMaxTrainingsCellsPerWindow before it allocates the arrays.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCfar, ppfThresholdMultiplierBiParam, 3, 4),
    TOVIX_MODULE_ARRAY(tCfar, ppfSquaredInputData, int(ps->iNumRangeCells), int(ps->iNumBeams)),
    TOVIX_MODULE_ARRAY(tCfar, pfHelp, TovixAlgCoreAtLeastOne(int(ps->iHelpLength))),
    TOVIX_MODULE_ARRAY(tCfar, ppfLeadSumRange, int(ps->iNumRangeCells), int(ps->iNumBeams)),
    TOVIX_MODULE_ARRAY(tCfar, ppfLeadSumAzimuth, int(ps->iNumRangeCells), int(ps->iNumBeams)),
    // Scratch: row 0 a range or azimuth line of X, row 1 its thresholds.
    TOVIX_MODULE_ARRAY(tCfar, ppfHelp1, 2, longestLine(ps)),
    TOVIX_MODULE_ARRAY(tCfar, ppfHelp2, 2, longestLine(ps)),
    TOVIX_MODULE_ARRAY(tCfar, ppfMeanTempCfar, int(ps->iNumRangeCells), int(ps->iNumBeams)),
    TOVIX_MODULE_ARRAY(tCfar, ppfMeanVarCfar, int(ps->iNumRangeCells), int(ps->iNumBeams)),
    TOVIX_MODULE_ARRAY(tCfar, ppfMonoTempThresh, int(ps->iNumRangeCells), int(ps->iNumBeams)),
    TOVIX_MODULE_ARRAY(tCfar, ppfFusionThresh, int(ps->iNumRangeCells), int(ps->iNumBeams)),
    TOVIX_MODULE_ARRAY(tCfar, pfSortList, TovixAlgCoreAtLeastOne(int(2 * ps->iMaxTrainingsCellsPerWindow))),
    TOVIX_MODULE_ARRAY(tCfar, ppfOsThreshRange, int(ps->iNumRangeCells), int(ps->iNumBeams)),
    TOVIX_MODULE_ARRAY(tCfar, pfThresholdMultiplierSet, kCandidates),
    TOVIX_MODULE_ARRAY(tCfar, pfFalseAlarmTable, kCandidates),
};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tCfar, "CFAR_detection", "CFAR detection",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// n rounded half away from zero.
uint32_t windowOf(uint32_t iTrainingsCells)
{
    // An odd total gains a cell: 5 gives 2.5, which rounds to 3, so the two windows together hold
    // 6 cells.
    return uint32_t(std::lround(double(iTrainingsCells) * 0.5));
}

// G_r such that G_r + n < N_r / 2 where n allows it.
uint32_t clampGuard(uint32_t G, uint32_t n, uint32_t Nr)
{
    // The sum is taken in 64 bits because G and n can come from outside and could wrap in 32 bits,
    // making a huge guard look small.
    if (2 * (uint64_t(G) + n) < Nr)
        return G;
    // The test on Nr keeps Nr - 1 from wrapping when there are no cells.
    const uint32_t iHalf = Nr > 0 ? (Nr - 1) / 2 : 0;
    // With Nr = 100, n = 20 and G = 40 the half is 49, so the guard becomes 29, and 2 * (29 + 20)
    // = 98 is below 100. With n = 60 no guard can help, so G comes back unchanged and hasWindow
    // then refuses the window.
    return n <= iHalf ? iHalf - n : G;
}

// True when at least one cell has n training cells beyond G guard cells on both sides. The phases
// that write spatial thresholds and the outputs that read them use this same test, which keeps
// unwritten thresholds from being read. It also rules out n = 0, by which viLine would divide.
bool hasWindow(uint32_t G, uint32_t n, uint32_t N)
{
    return n > 0 && 2 * (uint64_t(G) + n) < N;
}

void caMultipliers(tCfar* ps, uint32_t n, T_FLOAT fPfa)
{
    // An empty window would divide by zero in the exponents. The old multipliers and
    // iCaMultiplierWindow stay as they are.
    if (n == 0)
        return;
    const double P = double(fPfa);
    // Multiplier for a mean over N exponentially distributed cells, N * (P^(-1/N) - 1), first with
    // both windows and then with one. For n = 16 and P = 1e-4 this gives about 10.67 for 32 cells
    // and 12.45 for 16: fewer cells make a less certain mean and need a larger factor.
    ps->afViParams[0] = T_FLOAT(2.0 * n * (std::pow(P, -1.0 / (2.0 * n)) - 1.0));
    ps->afViParams[1] = T_FLOAT(double(n) * (std::pow(P, -1.0 / double(n)) - 1.0));
    // Remembers which window the multipliers belong to, so that requests can renew them after a
    // window change even when no request was raised.
    ps->iCaMultiplierWindow = n;
}

// Search over the candidate grid for the multiplier whose false-alarm
// probability (falling with the multiplier) crosses fPfa.
template <typename Prob>
T_FLOAT searchMultiplier(tCfar* ps, T_FLOAT fPfa, T_FLOAT fFallback, Prob prob)
{
    // Both tables belong to the module and are overwritten by every search, so the arrays must be
    // allocated before the first call.
    T_FLOAT* pfAlpha = ps->pfThresholdMultiplierSet;
    T_FLOAT* pfP = ps->pfFalseAlarmTable;
    T_FLOAT fAlpha = 0.1f;
    for (int i = 0; i < kCandidates; ++i)
    {
        // The grid starts at 0.1 and grows by 0.05 per entry, summed up in T_FLOAT.
        if (i > 0)
            fAlpha = fAlpha + 0.05f;
        pfAlpha[i] = fAlpha;
        pfP[i] = T_FLOAT(prob(double(fAlpha)));
    }
    // Stops at the first entry below the requested rate and interpolates linearly from its
    // predecessor. If the probability falls from 0.02 at 5.00 to 0.01 at 5.05, a rate of 0.015
    // gives 5.025.
    for (int i = 1; i < kCandidates; ++i)
        if (fPfa > pfP[i])
            return pfAlpha[i - 1] + (pfAlpha[i] - pfAlpha[i - 1]) * (fPfa - pfP[i - 1]) / (pfP[i] - pfP[i - 1]);
    return fFallback;
}

// One line of the variability-index CFAR (range or azimuth): thresholds of
// the interior cells G + n <= i < N - G - n into pfT.  Window sums run along
// the line and are re-accumulated every n steps.
// KVI, KMR: the thresholds of this ping.
void viLine(tCfar* ps, const T_FLOAT* x, int N, int G, int n, T_FLOAT* pfT, bool bRange, double KVI, double KMR)
{
    const double a2n = ps->afViParams[0], an = ps->afViParams[1];
    double SA = 0, QA = 0, SB = 0, QB = 0;
    int iSteps = 0;
    for (int i = G + n; i < N - G - n; ++i)
    {
        // Sliding the sums by adding and subtracting gathers rounding errors, so they are built
        // afresh at the first cell and again after n cells. The cost of a fresh sum is thus spread
        // over n cells.
        if (i == G + n || iSteps == n)
        {
            SA = QA = SB = QB = 0;
            // With G = 2 and n = 4 the first cell is i = 6. The window before it covers cells 0 to
            // 3 and the one after it cells 9 to 12.
            for (int m = i - G - n; m <= i - G - 1; ++m)
            {
                SA += x[m];
                QA += double(x[m]) * x[m];
            }
            for (int m = i + G + 1; m <= i + G + n; ++m)
            {
                SB += x[m];
                QB += double(x[m]) * x[m];
            }
            iSteps = 0;
        }
        else
        {
            // Each window takes in one cell and drops one. Moving to i = 7 with G = 2 and n = 4,
            // the first window gains cell 4 and loses cell 0, the second gains cell 13 and loses
            // cell 9.
            const double xa = x[i - G - 1], xal = x[i - G - n - 1];
            const double xb = x[i + G + n], xbl = x[i + G];
            SA += xa - xal;
            QA += xa * xa - xal * xal;
            SB += xb - xbl;
            QB += xb * xb - xbl * xbl;
            // Rounding can leave a difference slightly below zero although squares are summed. A
            // negative sum would upset the tests on SA and SB and the signs of the ratios below.
            SA = std::max(SA, 0.0);
            QA = std::max(QA, 0.0);
            SB = std::max(SB, 0.0);
            QB = std::max(QB, 0.0);
        }
        ++iSteps;
        // The index is n times the sum of squares over the squared sum: 1 for equal cells, larger
        // for uneven ones. For n = 4, cells 1, 1, 1, 1 give 4 * 4 / 16 = 1, and cells 0, 0, 0, 4
        // give 4 * 16 / 16 = 4. An empty sum gives 0 and so counts as even.
        const double VIA = SA > 0 ? n * QA / (SA * SA) : 0.0;
        const double VIB = SB > 0 ? n * QB / (SB * SB) : 0.0;
        const double MR = SB > 0 ? SA / SB : HUGE_VAL;
        // The negated form is true for a NaN as well, which a plain <= would not be. viRangeBeams
        // uses the same form, and the two must agree.
        const bool bA = !(VIA > KVI), bB = !(VIB > KVI);
        const bool bSame = !(MR > KMR || MR < 1.0 / KMR);
        double mu, alpha = an;
        // Two even windows with similar means are averaged together and take the multiplier for 2n
        // cells; the other cases rest on a single window and take the one for n. Even windows with
        // different means use the larger mean, a single even window is used alone, and two uneven
        // ones use the smaller mean. With n = 4, SA = 8, SB = 40 and KMR = 2 the ratio 0.2 is
        // below 0.5, so mu is 10.
        if (bA && bB && bSame)
        {
            mu = (SA + SB) / (2.0 * n);
            alpha = a2n;
        }
        else if (bA && bB)
            mu = std::max(SA, SB) / n;
        else if (bA)
            mu = SA / n;
        else if (bB)
            mu = SB / n;
        else
            mu = std::min(SA, SB) / n;
        pfT[i] = T_FLOAT(alpha * mu);
        // These fields are overwritten at every cell, so after a line they describe its last
        // interior cell. The azimuth branch leaves afViParams[4] to [6] as the range phase set
        // them.
        if (bRange)
        {
            ps->afViParams[4] = T_FLOAT(VIA);
            ps->afViParams[5] = T_FLOAT(VIB);
            ps->afViParams[6] = T_FLOAT(MR);
            ps->bRangeLeadNonVariable = bA;
            ps->bRangeLagNonVariable = bB;
            ps->bRangeSameMeans = bSame;
            ps->iRangeMultiplierIdx = alpha == a2n ? 0 : 1;
        }
        else
        {
            ps->bAzimuthLeadNonVariable = bA;
            ps->bAzimuthLagNonVariable = bB;
            ps->bAzimuthSameMeans = bSame;
            ps->iAzimuthMultiplierIdx = alpha == a2n ? 0 : 1;
        }
    }
}

// Beams side by side: the variability-index CFAR along range of the beams
// b .. b + lanes - 1 of X [range][beam] at once, each lane doing exactly the
// operations of viLine on its beam (in double, in the same order, the
// branches as choices), so the thresholds are the same to the bit.  Writes
// the thresholds of the range interior into ppfT [range][beam]; the
// diagnostic fields of the last cell are left to viLine (the last beam
// always goes through it).  Two lanes for every x86-64, four with AVX2
// (which brings no fused multiply-add).
typedef double tBeams2 __attribute__((vector_size(16)));
typedef double tBeams4 __attribute__((vector_size(32)));

template <typename V>
TOVIX_PAL_LANES_INLINE void loadBeams(V& v, const T_FLOAT* p)
{
    // The lane count follows from the vector type, so p must have that many values from the first
    // beam on.
    for (unsigned l = 0; l < sizeof(V) / sizeof(double); ++l)
        v[l] = double(p[l]);
}

template <typename V>
TOVIX_PAL_LANES_INLINE void viRangeBeams(const tCfar* ps, T_FLOAT* const* X, int b, int Nr, int G, int n,
                                         T_FLOAT** ppfT, double KVI, double KMR)
{
    const int iLanes = int(sizeof(V) / sizeof(double));
    const V zero = V{} + 0.0;
    const V a2n = zero + double(ps->afViParams[0]), an = zero + double(ps->afViParams[1]);
    const V huge = zero + HUGE_VAL;
    const double dN = double(n), d2N = 2.0 * n, dInvKmr = 1.0 / KMR;
    V SA = zero, QA = zero, SB = zero, QB = zero;
    int iSteps = 0;
    for (int i = G + n; i < Nr - G - n; ++i)
    {
        if (i == G + n || iSteps == n)
        {
            SA = QA = SB = QB = zero;
            for (int m = i - G - n; m <= i - G - 1; ++m)
            {
                V x;
                loadBeams(x, X[m] + b);
                SA += x;
                QA += x * x;
            }
            for (int m = i + G + 1; m <= i + G + n; ++m)
            {
                V x;
                loadBeams(x, X[m] + b);
                SB += x;
                QB += x * x;
            }
            iSteps = 0;
        }
        else
        {
            V xa, xal, xb, xbl;
            loadBeams(xa, X[i - G - 1] + b);
            loadBeams(xal, X[i - G - n - 1] + b);
            loadBeams(xb, X[i + G + n] + b);
            loadBeams(xbl, X[i + G] + b);
            SA += xa - xal;
            QA += xa * xa - xal * xal;
            SB += xb - xbl;
            QB += xb * xb - xbl * xbl;
            // Written as std::max compares, so a lane takes the same value as viLine, also for a
            // NaN.
            SA = SA < zero ? zero : SA;
            QA = QA < zero ? zero : QA;
            SB = SB < zero ? zero : SB;
            QB = QB < zero ? zero : QB;
        }
        ++iSteps;
        // The division is done in every lane, also where the sum is zero. The choice then drops
        // that lane's result and takes zero instead.
        const V VIA = SA > zero ? dN * QA / (SA * SA) : zero;
        const V VIB = SB > zero ? dN * QB / (SB * SB) : zero;
        const V MR = SB > zero ? SA / SB : huge;
        // A vector comparison gives all bits set or none in a lane, so the bitwise complement
        // plays the part of the logical not in viLine.
        const auto bA = ~(VIA > KVI), bB = ~(VIB > KVI);
        const auto bSame = ~((MR > KMR) | (MR < dInvKmr));
        const auto bAll = bA & bB & bSame;
        const V muBoth = (SA + SB) / d2N;
        // Operand order follows std::max here and std::min for muMin, so that ties and NaN pick
        // the same operand as in viLine.
        const V muMax = (SA < SB ? SB : SA) / dN;
        const V muA = SA / dN, muB = SB / dN;
        const V muMin = (SB < SA ? SB : SA) / dN;
        // All candidates are computed, and the nested choice repeats the order of the if chain in
        // viLine. Changing the order in one place alone would break the bit equality.
        const V mu = bAll ? muBoth : (bA & bB) ? muMax : bA ? muA : bB ? muB : muMin;
        const V T = (bAll ? a2n : an) * mu;
        T_FLOAT* pfT = ppfT[i] + b;
        // Narrowed to T_FLOAT at the very end, as viLine does when it stores a threshold.
        for (int l = 0; l < iLanes; ++l)
            pfT[l] = T_FLOAT(T[l]);
    }
}

// A plain function around the template, so that viRange can choose the lane width through one
// pointer type.
void viRangeBeamsPlain(const tCfar* ps, T_FLOAT* const* X, int b, int Nr, int G, int n, T_FLOAT** ppfT, double KVI,
                       double KMR)
{
    viRangeBeams<tBeams2>(ps, X, b, Nr, G, n, ppfT, KVI, KMR);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
TOVIX_PAL_LANES_AVX2_FN void viRangeBeamsAvx2(const tCfar* ps, T_FLOAT* const* X, int b, int Nr, int G, int n,
                                              T_FLOAT** ppfT, double KVI, double KMR)
{
    viRangeBeams<tBeams4>(ps, X, b, Nr, G, n, ppfT, KVI, KMR);
}
#endif

// The range thresholds of the beams from bFrom into ppfLeadSumRange, up to
// about bStop (whole lane groups; the beams after the last group go through
// viLine); returns the first beam not done (Nb when all are).  Chunks that
// follow each other give the groups and the order of one call over all beams.
int viRange(tCfar* ps, int Nr, int Nb, int G, int n, double KVI, double KMR, int bFrom, int bStop)
{
    T_FLOAT** X = ps->ppfSquaredInputData;
    int iLanes = 2;
    void (*pfBeams)(const tCfar*, T_FLOAT* const*, int, int, int, int, T_FLOAT**, double, double) = viRangeBeamsPlain;
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
    // Asked at run time, so a build that contains the AVX2 function still uses two lanes on a
    // processor without it.
    if (TovixPalLanesIsa() >= TOVIX_PAL_LANES_AVX2)
    {
        iLanes = 4;
        pfBeams = viRangeBeamsAvx2;
    }
#endif
    int b = bFrom;
    // The strict comparison leaves at least one beam for viLine, which sets the diagnostic fields.
    // With four lanes and 8 beams, beams 0 to 3 go as a group and 4 to 7 one by one; with 9 beams
    // there are two groups and beam 8 is left.
    for (; b + iLanes < Nb && b < bStop; b += iLanes)
        pfBeams(ps, X, b, Nr, G, n, ps->ppfLeadSumRange, KVI, KMR);
    // Another whole group is still possible, so the caller continues here with its next chunk.
    // Otherwise the few beams left are finished in this call, even beyond bStop.
    if (b + iLanes < Nb)
        return b;
    // The same two scratch rows serve the azimuth and ordered-statistic phases. This works because
    // the phases run one after another and keep nothing in the rows between chunks.
    T_FLOAT* pfLine = ps->ppfHelp1[0];
    T_FLOAT* pfT = ps->ppfHelp1[1];
    for (; b < Nb; ++b)
    {
        // X is stored by range row, so a beam has to be gathered into one contiguous line before
        // viLine can run along it.
        for (int j = 0; j < Nr; ++j)
            pfLine[j] = X[j][b];
        viLine(ps, pfLine, Nr, G, n, pfT, true, KVI, KMR);
        for (int j = G + n; j < Nr - G - n; ++j)
            ps->ppfLeadSumRange[j][b] = pfT[j];
    }
    return Nb;
}

// beta and the forgetting index as the ping read them.
void learning(tCfar* ps, int iType, T_FLOAT beta, uint32_t k)
{
    // A smaller beta means a longer memory and so a longer learning time: beta = 0.1 gives 5 *
    // 7.499 = 37.49, rounded to 37 pings. Types 0 and 5 leave the count untouched.
    if (iType == 1 || iType == 3)
        ps->iNumLearningPings = uint32_t(std::lround(5.0 * std::pow(double(beta), -0.875)));
    else if (iType == 2 || iType == 4)
    {
        ps->iNumLearningPings = k == 0 ? 45 : k == 1 ? 25 : k == 2 ? 15 : 10;
    }
}

}  // namespace

T_FLOAT TovixAlgCoreSonarCfarCalcTemporalMultiplier(tTovixAlgCoreSonarCfar* ps, T_FLOAT fFalseAlarmRate,
                                                    T_FLOAT fForgettingFactor)
{
    const double beta = fForgettingFactor;
    // The probability is the product of 1 / (1 + alpha * beta * (1 - beta)^m) over m, with q
    // holding the power. It is the chance that an exponentially distributed cell exceeds alpha
    // times its recursive mean. For beta = 1 it shrinks to 1 / (1 + alpha). For beta = 0 it stays
    // 1 for every alpha, so a rate up to 1 ends in the fallback.
    return searchMultiplier(ps, fFalseAlarmRate, kTemporalFallback, [beta](double alpha) {
        double P = 1.0, q = 1.0;
        for (int m = 0; m < 10000; ++m)
        {
            const double f = 1.0 + alpha * beta * q;
            if (f == 1.0)
                break;  // every later factor is 1 as well
            P /= f;
            q *= 1.0 - beta;
        }
        return P;
    });
}

T_FLOAT TovixAlgCoreSonarCfarCalcOsMultiplier(tTovixAlgCoreSonarCfar* ps, T_FLOAT fFalseAlarmRate, T_INT iOrder)
{
    const double N = 2.0 * TovixAlgCoreFieldLoad(&ps->iNumTrainingsCellsPerWindow);
    const double k = iOrder;
    // An order outside 1 to N has no probability formula and would take lgamma to its poles.
    // osBeams clamps such an order into range and uses it with this fallback multiplier.
    if (k < 1 || k > N)
        return kOsFallback;
    // The binomial coefficient is kept as a logarithm, because the factorials would overflow for
    // large windows.
    const double lC = std::lgamma(N + 1) - std::lgamma(k + 1) - std::lgamma(N - k + 1);
    return searchMultiplier(ps, fFalseAlarmRate, kOsFallback, [=](double a) {
        // Probability that a cell exceeds a times the k-th smallest of N exponentially distributed
        // cells, summed as logarithms and raised at the end. For N = 2 and k = 1 it reduces to 2 /
        // (a + 2), so a = 2 gives 0.5.
        return std::exp(std::log(k) + lC + std::lgamma(k) + std::lgamma(a + N - k + 1) - std::lgamma(a + N + 1));
    });
}

T_FLOAT TovixAlgCoreSonarCfarDisplayValue(const tTovixAlgCoreSonarCfar* ps, T_FLOAT fX, uint32_t j, T_BOOL bClip)
{
    // The factor is 10 and not 20 because fX is already a square. Zero or less has no logarithm
    // and is put at the lower end.
    const T_FLOAT v = fX > 0 ? 10.0f * std::log10(fX) : ps->fDispMin;
    // Extra slope that grows with range. With the values from Init it starts at 0.001 in row 0 and
    // would reach 1 at row iNumRangeCells, since fDispLambda is the map length divided by
    // ln(1000).
    const T_FLOAT d =
        ps->fDispLambda > 0 ? ps->fDispE0 * std::exp(T_FLOAT(j) * ps->fRangeCellLength / ps->fDispLambda) : ps->fDispE0;
    if (v <= ps->fDispMin)
        return bClip ? ps->fDispMin : v + ps->fDispOffset0;
    if (v <= ps->fDisp1)
        return ps->fDispSlope1 * v + ps->fDispOffset1;
    // g is chosen so that the steep segment meets the first one at fDisp1. With the values from
    // Init both give -45 at -30: 0.5 * -30 - 30 on one side, and the d terms cancel on the other.
    const T_FLOAT g = (ps->fDispSlope1 - ps->fDispSlope2 - d) * ps->fDisp1 + ps->fDispOffset1;
    if (v <= ps->fDisp2)
        return (ps->fDispSlope2 + d) * v + g;
    // Above fDisp2 the slope is 1, and the constant makes the line join the segment before it at
    // fDisp2.
    return v + (ps->fDispSlope2 + d - 1.0f) * ps->fDisp2 + g;
}

tTovixAlgCoreSonarCfar* TovixAlgCoreSonarCfarInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, T_INT iNumRangeCells, T_INT iNumBeams,
                                                  T_INT iNumTrainingsCells, T_INT iNumGuardCellsRange,
                                                  T_INT iNumGuardCellsAzimuth, T_INT iCfarOsOrder, T_INT iCfarType,
                                                  T_FLOAT fFalseAlarmRate, T_FLOAT fVariabilityThreshold,
                                                  T_FLOAT fMeanRatioThreshold, T_FLOAT fForgettingFactorDbPerS,
                                                  T_FLOAT fRangeCellLength)
{
    TovixAlgCoreMessage("Initialization of the CFAR detection module...", 0);
    // Checked before anything is created, so this exit has nothing to release.
    if (iNumRangeCells < 1 || iNumBeams < 1 || iNumTrainingsCells < 0 || iNumGuardCellsRange < 0 ||
        iNumGuardCellsAzimuth < 0 || fSampleRate <= 0.0f || iCfarType < 0 || iCfarType > 5)
    {
        TovixAlgCoreMessage("CFAR: invalid map size, window or type.", 3);
        return nullptr;
    }
    const uint32_t Nr = uint32_t(iNumRangeCells);
    const uint32_t n = windowOf(uint32_t(iNumTrainingsCells));
    uint32_t G = uint32_t(iNumGuardCellsRange);
    // The guard along range is shrunk to fit. The guard along azimuth is kept as given, and a
    // window too wide for the beams just drops the azimuth part of the fusions.
    const uint32_t Gc = clampGuard(G, n, Nr);
    if (Gc != G)
    {
        TovixAlgCoreMessagef(2,
                             "CFAR: %u guard cells along range leave no room for %u training cells per window in "
                             "%u range cells; %u guard cells used.",
                             G, n, Nr, Gc);
        G = Gc;
    }
    // Type 5 has no other source for a threshold, so a window that cannot fit is refused here. The
    // other types accept it, and phaseApplies then skips the range phase.
    if (iCfarType == 5 && !hasWindow(G, n, Nr))
    {
        TovixAlgCoreMessagef(3, "CFAR: the ordered-statistic window of %u training cells does not fit %u range cells.",
                             2 * n, Nr);
        return nullptr;
    }
    tCfar* ps = TovixAlgCoreModuleCreate<tCfar>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->fRangeCellLength = fRangeCellLength;
    ps->iNumRangeCells = Nr;
    ps->iNumBeams = uint32_t(iNumBeams);
    ps->iNumTrainingsCells = uint32_t(iNumTrainingsCells);
    ps->iNumTrainingsCellsPerWindow = n;
    ps->iHelpLength = n;
    ps->iNumGuardCellsRange = G;
    ps->iNumGuardCellsAzimuth = uint32_t(iNumGuardCellsAzimuth);
    // The largest window that fits with no guard cells. pfSortList is sized from it and not from
    // the current n, so the window can grow later without a new allocation.
    ps->iMaxTrainingsCellsPerWindow = Nr > 0 ? (Nr - 1) / 2 : 0;
    ps->afViParams[2] = fVariabilityThreshold;
    ps->afViParams[3] = fMeanRatioThreshold;
    ps->iCfarOsOrder = iCfarOsOrder;
    ps->iCfarType = iCfarType;
    ps->fCfarFalseAlarmRate = fFalseAlarmRate;
    ps->fCfarForgettingFactor = fForgettingFactorDbPerS;
    // Converts the rate to the factor for one ping, which lasts iNumRangeCells / fSampleRate. For
    // a rate of -20, 1000 cells and a sample rate of 2000 the exponent is -0.5 and the factor
    // about 0.316, the weight of the new ping in temporalRows.
    ps->fForgettingFactor = T_FLOAT(std::pow(10.0, double(fForgettingFactorDbPerS) / 20.0 * Nr / fSampleRate));
    ps->fStartupForgettingFactor = 1.0f;
    ps->iNumStartupPings = 5;
    ps->iPingCount = 0;
    ps->fFusionWeight = 0.4f;
    // Raised so that the first Begin claims it and requests computes iNumLearningPings, which Init
    // itself does not set.
    ps->bRecalcLearning = 1;
    ps->iBiFalseAlarmIdx = 0;
    ps->iBiForgettingIdx = 1;
    ps->bClipDisplay = 1;
    ps->bMakeDisplayData = 0;
    ps->fDispMin = -60.0f;
    ps->fDisp1 = -30.0f;
    ps->fDisp2 = -10.0f;
    ps->fDispSlope1 = 0.5f;
    ps->fDispSlope2 = 5.0f;
    // Makes the display curve pass through fDispMin at fDispMin: 0.5 * -60 - 30 = -60. The next
    // offset comes out as 0, so values below that point keep their level when they are not
    // clipped.
    ps->fDispOffset1 = (1.0f - ps->fDispSlope1) * ps->fDispMin;
    ps->fDispOffset0 = (ps->fDispSlope1 - 1.0f) * ps->fDispMin + ps->fDispOffset1;
    ps->fDispE0 = 0.001f;
    ps->fDispLambda = T_FLOAT(double(Nr) * fRangeCellLength / std::log(1.0 / 0.001));
    caMultipliers(ps, n, fFalseAlarmRate);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // Destroys the module that was already created, so a failed allocation leaves the caller
        // nothing to free.
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            ps->ppfThresholdMultiplierBiParam[r][c] = kBiParam[r][c];
    // These two searches write into module arrays and therefore come after the allocation.
    // caMultipliers touches plain fields and could run before it.
    ps->fTempMultiplier = TovixAlgCoreSonarCfarCalcTemporalMultiplier(ps, fFalseAlarmRate, ps->fForgettingFactor);
    ps->fOsMultiplier = TovixAlgCoreSonarCfarCalcOsMultiplier(ps, fFalseAlarmRate, iCfarOsOrder);
    ps->iUsedGuardCellsRange = G;
    ps->iUsedTrainingsCellsPerWindow = n;
    ps->iLastCfarType = iCfarType;
    return ps;
}

namespace
{

// Phases of one ping, in their order; each goes over rows or beams in
// chunks, so that a step of the ping does a bounded part of it.
enum
{
    // The values double as the running order, since stepOnce moves on by adding one. Requests must
    // come before the phases that use the multipliers, and all threshold phases before the
    // outputs.
    kPhaseSquares,   // cleared outputs, squared input (rows)
    kPhaseRequests,  // multipliers the tab asked for (once)
    kPhaseViRange,   // VI along range (beams)
    kPhaseViAzimuth, // VI along azimuth for the fusions (rows)
    kPhaseTemporal,  // recursive means (rows)
    kPhaseOs,        // ordered statistic (beams)
    kPhaseOutputs,   // outputs and the spatial detections (rows)
    kPhaseDisplay,   // display curve (rows)
    kPhaseDone
};

// Bits of iStepRequests, joined with OR so that one ping can carry several. The first four mirror
// flags raised outside, while kTypeChanged is set by Begin itself.
enum
{
    kRequestCa = 1,
    kRequestOs = 2,
    kRequestTemp = 4,
    kRequestLearning = 8,
    kTypeChanged = 16
};

// Cells of one step: the window sums cost about 15 ns a cell, a square or an
// output a few.
const int kHeavyCellsPerStep = 4096;
const int kLightCellsPerStep = 16384;

int rowsPerStep(const tCfar* ps, int iCells)
{
    // With 256 beams a budget of 4096 cells gives 16 rows. The lower bound of one row keeps the
    // ping moving when a single row exceeds the budget.
    return std::max(1, iCells / std::max(1, int(ps->iNumBeams)));
}

int beamsPerStep(const tCfar* ps, int iCells)
{
    // Rounded down to a multiple of four, so chunks start on a lane group for both two and four
    // lanes. With 300 range cells, 4096 / 300 = 13 becomes 12 beams.
    return std::max(4, iCells / std::max(1, int(ps->iNumRangeCells)) / 4 * 4);
}

bool phaseApplies(const tCfar* ps, int iPhase)
{
    const tTovixAlgCoreSonarCfarPingSettings& p = ps->sLastPing;
    const int iType = p.iType;
    // Both tests use the copied settings of the ping, so the answer cannot change between two
    // chunks.
    const bool bRange = hasWindow(p.iGuardCellsRange, p.iTrainingsCellsPerWindow, ps->iNumRangeCells);
    const bool bAzimuth = hasWindow(p.iGuardCellsAzimuth, p.iTrainingsCellsPerWindow, ps->iNumBeams);
    switch (iPhase)
    {
    case kPhaseViRange:
        return (iType == 0 || iType == 3 || iType == 4) && bRange;
    case kPhaseViAzimuth:
        return (iType == 3 || iType == 4) && bAzimuth;
    case kPhaseTemporal:
        return iType >= 1 && iType <= 4;
    case kPhaseOs:
        return iType == 5;
    case kPhaseDisplay:
        // Valid only once the display phase has been entered, because enterPhase sets this field
        // at that moment.
        return ps->bStepDisplay != 0;
    default:
        return true;
    }
}

// Rows [j, jEnd) of the squares.
void squaresRows(tCfar* ps, int j, int jEnd)
{
    const int Nb = int(ps->iNumBeams);
    T_FLOAT** X = ps->ppfSquaredInputData;
    for (; j < jEnd; ++j)
    {
        // The output row is filled before the input row is read, so the two maps must not share
        // memory. Later phases overwrite the cells that get a threshold.
        std::fill(ps->ppfStepOutput[j], ps->ppfStepOutput[j] + Nb, kTinyOutput);
        const T_FLOAT* pfIn = ps->ppfStepInput[j];
        for (int b = 0; b < Nb; ++b)
        {
            const T_FLOAT v = pfIn[b];
            X[j][b] = v == 0.0f ? kTinySquare : v * v;
        }
    }
}

void requests(tCfar* ps)
{
    const tTovixAlgCoreSonarCfarPingSettings& p = ps->sLastPing;
    const int r = ps->iStepRequests;
    // The window may change without a request, and multipliers for another cell count would miss
    // the requested false-alarm rate.
    if ((r & kRequestCa) != 0 || p.iTrainingsCellsPerWindow != ps->iCaMultiplierWindow)
        caMultipliers(ps, p.iTrainingsCellsPerWindow, p.fFalseAlarmRate);
    if ((r & kRequestOs) != 0)
        ps->fOsMultiplier = TovixAlgCoreSonarCfarCalcOsMultiplier(ps, p.fFalseAlarmRate, p.iOsOrder);
    if ((r & kRequestTemp) != 0)
        ps->fTempMultiplier = TovixAlgCoreSonarCfarCalcTemporalMultiplier(ps, p.fFalseAlarmRate, p.fForgettingFactor);
    // A type change counts too, because types 1 and 3 derive the learning time from beta while
    // types 2 and 4 take it from the index.
    if ((r & (kRequestLearning | kTypeChanged)) != 0)
        learning(ps, p.iType, p.fForgettingFactor, p.iBiForgettingIdx);
}

void viAzimuthRows(tCfar* ps, int j, int jEnd)
{
    const tTovixAlgCoreSonarCfarPingSettings& p = ps->sLastPing;
    const int Nb = int(ps->iNumBeams), Ga = int(p.iGuardCellsAzimuth), n = int(p.iTrainingsCellsPerWindow);
    T_FLOAT* pfT = ps->ppfHelp1[1];
    for (; j < jEnd; ++j)
    {
        // A row of X already runs along the beams, so it is passed on directly, without the copy
        // that the range direction needs.
        viLine(ps, ps->ppfSquaredInputData[j], Nb, Ga, n, pfT, false, double(p.fVariabilityThreshold),
               double(p.fMeanRatioThreshold));
        // Edge beams are not written and keep old values. outputRows leaves them out by the same
        // bounds.
        for (int b = Ga + n; b < Nb - Ga - n; ++b)
            ps->ppfLeadSumAzimuth[j][b] = pfT[b];
    }
}

// Rows [j, jEnd) of the temporal means; the ping count moves on after the
// last row (bLast).
void temporalRows(tCfar* ps, int j, int jEnd, bool bLast)
{
    const tTovixAlgCoreSonarCfarPingSettings& p = ps->sLastPing;
    const int Nb = int(ps->iNumBeams);
    T_FLOAT** X = ps->ppfSquaredInputData;
    T_FLOAT** mu = ps->ppfMeanTempCfar;
    T_FLOAT** var = ps->ppfMeanVarCfar;
    const T_FLOAT beta = p.fForgettingFactor;
    const bool bBi = p.iType == 2 || p.iType == 4;
    // Taken when the phase was entered. The last chunk changes iPingCount, and all chunks of a
    // ping have to follow the same branch.
    const uint32_t kPing = ps->iStepPingCount;
    const uint32_t L = ps->iNumLearningPings;
    // The first ping seeds the mean with its own squares and sets the variance to zero,
    // overwriting whatever an earlier run left there.
    if (kPing == 0)
    {
        for (; j < jEnd; ++j)
            for (int b = 0; b < Nb; ++b)
            {
                mu[j][b] = X[j][b];
                var[j][b] = 0.0f;
            }
        if (bLast)
            ps->iPingCount = 1;
    }
    else if (kPing < ps->iNumStartupPings || kPing < L)
    {
        T_FLOAT bk = beta;
        if (kPing < ps->iNumStartupPings)
        {
            // Early pings weigh more, so the seed from the first ping fades quickly. With beta =
            // 0.1 and 5 startup pings the weight is 0.82 in ping 1 and 0.28 in ping 4; from ping 5
            // on it is beta.
            bk = 1.0f - (1.0f - beta) * T_FLOAT(kPing) / T_FLOAT(ps->iNumStartupPings);
            ps->fStartupForgettingFactor = bk;
        }
        for (; j < jEnd; ++j)
            for (int b = 0; b < Nb; ++b)
            {
                const T_FLOAT x = X[j][b], m = mu[j][b];
                // The deviation is measured from the mean before this ping, held in m.
                if (bBi)
                    var[j][b] = (1.0f - bk) * var[j][b] + bk * (x - m) * (x - m);
                mu[j][b] = (1.0f - bk) * m + bk * x;
            }
        if (bLast)
            ps->iPingCount = kPing + 1;
    }
    else
    {
        // The count moves from L to L + 1 in the last chunk and is then left alone, so it does not
        // grow without end. outputRows compares it with L, and thus uses the temporal thresholds
        // from the ping that first wrote them.
        if (kPing == L && bLast)
            ps->iPingCount = L + 1;
        // The indices come from outside, so they are limited to the last row and column of the 3
        // by 4 table.
        const uint32_t iRow = std::min<uint32_t>(p.iBiFalseAlarmIdx, 2);
        const uint32_t iCol = std::min<uint32_t>(p.iBiForgettingIdx, 3);
        const T_FLOAT aT = ps->fTempMultiplier;
        const T_FLOAT aB = ps->ppfThresholdMultiplierBiParam[iRow][iCol];
        // Types 3 and 4 are not marked here, since their decision rests on the fused threshold in
        // outputRows.
        const bool bMark = p.iType == 1 || p.iType == 2;
        for (; j < jEnd; ++j)
            for (int b = 0; b < Nb; ++b)
            {
                const T_FLOAT x = X[j][b], m = mu[j][b];
                // With a mean of 2, a variance of 4 and a factor of 8 the two-parameter threshold
                // is 2 + 8 * 2 = 18. The one-parameter form just scales the mean.
                const T_FLOAT T = bBi ? m + aB * std::sqrt(var[j][b]) : aT * m;
                ps->ppfMonoTempThresh[j][b] = T;
                // A cell above its threshold does not enter the mean or the variance. Otherwise a
                // lasting echo would raise its own threshold until it vanished.
                if (x > T)
                {
                    // The detection map is indexed beam first, unlike the input and output maps.
                    if (bMark)
                        ps->ppbStepDetection[b][j] = 1;
                }
                else
                {
                    if (bBi)
                        var[j][b] = (1.0f - beta) * var[j][b] + beta * (x - m) * (x - m);
                    mu[j][b] = (1.0f - beta) * m + beta * x;
                }
            }
    }
}

// Beams [b, bEnd) of the ordered statistic.
void osBeams(tCfar* ps, int b, int bEnd)
{
    const tTovixAlgCoreSonarCfarPingSettings& p = ps->sLastPing;
    const uint32_t n = p.iTrainingsCellsPerWindow, G = p.iGuardCellsRange;
    // The limit on n also keeps the 2n collected cells within pfSortList.
    const bool bOsFits = hasWindow(G, n, ps->iNumRangeCells) && n <= ps->iMaxTrainingsCellsPerWindow;
    if (!bOsFits)
    {
        // Reported once and then kept quiet until Reset clears the flag, because this branch would
        // otherwise post a message in every chunk. The outputs stay at their fill value.
        if (ps->bOsRefusedReported == 0)
        {
            ps->bOsRefusedReported = 1;
            TovixAlgCoreMessagePost("CFAR: the ordered-statistic window does not fit the map; nothing detected.", 2);
        }
        return;
    }
    const int Nr = int(ps->iNumRangeCells);
    T_FLOAT** X = ps->ppfSquaredInputData;
    T_FLOAT* pfLine = ps->ppfHelp1[0];
    const int N2 = int(2 * n);
    // Keeps the position used by nth_element inside the list of 2n cells.
    const int kk = std::min(std::max(int(p.iOsOrder), 1), N2);
    T_FLOAT* pfList = ps->pfSortList;
    const T_FLOAT aOS = ps->fOsMultiplier;
    for (; b < bEnd; ++b)
    {
        for (int j = 0; j < Nr; ++j)
            pfLine[j] = X[j][b];
        for (int j = 0; j < Nr; ++j)
        {
            // a and c count the cells available after and before the guard. What one side lacks is
            // taken from the other, so the list always holds 2n cells. With Nr = 100, G = 2 and n
            // = 8, cell 95 has 2 cells after it and takes 14 before it, cells 79 to 92. hasWindow
            // ensures that the longer side stays on the line.
            const int a = std::max(0, std::min(int(n), Nr - 1 - j - int(G)));
            const int c = std::max(0, std::min(int(n), j - int(G)));
            int iAfter = a, iBefore = c;
            if (a < int(n))
                iBefore = N2 - a;
            else if (c < int(n))
                iAfter = N2 - c;
            int m = 0;
            for (int i = j - int(G) - iBefore; i <= j - int(G) - 1; ++i)
                pfList[m++] = pfLine[i];
            for (int i = j + int(G) + 1; i <= j + int(G) + iAfter; ++i)
                pfList[m++] = pfLine[i];
            // Puts the kk-th smallest value in its place without a full sort. The list is left in
            // a changed order, which does no harm because it is refilled for the next cell.
            std::nth_element(pfList, pfList + (kk - 1), pfList + N2);
            const T_FLOAT T = pfList[kk - 1] * aOS;
            ps->ppfOsThreshRange[j][b] = T;
            ps->ppfStepOutput[j][b] = pfLine[j] / T;
            if (pfLine[j] > T)
                ps->ppbStepDetection[b][j] = 1;
        }
    }
}

// Rows [j, jEnd) of the outputs (and the fusions' detections).
void outputRows(tCfar* ps, int j, int jEnd)
{
    const tTovixAlgCoreSonarCfarPingSettings& p = ps->sLastPing;
    const int Nr = int(ps->iNumRangeCells), Nb = int(ps->iNumBeams);
    const uint32_t n = p.iTrainingsCellsPerWindow, G = p.iGuardCellsRange, Ga = p.iGuardCellsAzimuth;
    const int iType = p.iType;
    const T_FLOAT w = p.fFusionWeight;
    const bool bRange = hasWindow(G, n, ps->iNumRangeCells);
    const bool bAzimuth = hasWindow(Ga, n, ps->iNumBeams);
    const int j0 = int(G + n), j1 = Nr - int(G + n);  // range interior [j0, j1)
    const int b0 = int(Ga + n), b1 = Nb - int(Ga + n);
    T_FLOAT** X = ps->ppfSquaredInputData;
    T_FLOAT** ppfOutput = ps->ppfStepOutput;
    T_BOOL** ppbDetection = ps->ppbStepDetection;
    // Read after the temporal phase has moved the count on, so it already covers the current ping.
    const bool bLearnt = ps->iPingCount > ps->iNumLearningPings;
    // The rows of the chunk are cut to the range interior. Rows outside keep the small fill value
    // and no detection.
    if (iType == 0 && bRange)
        for (int jj = std::max(j, j0); jj < std::min(jEnd, j1); ++jj)
            for (int b = 0; b < Nb; ++b)
            {
                const T_FLOAT T = ps->ppfLeadSumRange[jj][b];
                ppfOutput[jj][b] = X[jj][b] / T;
                if (X[jj][b] > T)
                    ppbDetection[b][jj] = 1;
            }
    // Writes ratios alone, as temporalRows has already marked the detections of these types
    // against the thresholds that held before its update.
    if ((iType == 1 || iType == 2) && bLearnt)
        for (int jj = j; jj < jEnd; ++jj)
            for (int b = 0; b < Nb; ++b)
                ppfOutput[jj][b] = X[jj][b] / ps->ppfMonoTempThresh[jj][b];
    if (iType == 3 || iType == 4)
        for (int jj = j; jj < jEnd; ++jj)
        {
            const bool bInR = bRange && jj >= j0 && jj < j1;
            for (int b = 0; b < Nb; ++b)
            {
                const bool bInA = bAzimuth && b >= b0 && b < b1;
                T_FLOAT T;
                // While the means are still learning, the fusions rely on the spatial thresholds.
                // A cell outside both interiors then has no threshold and is skipped.
                if (!bLearnt)
                {
                    if (bInR && bInA)
                        T = 0.5f * ps->ppfLeadSumRange[jj][b] + 0.5f * ps->ppfLeadSumAzimuth[jj][b];
                    else if (bInR)
                        T = ps->ppfLeadSumRange[jj][b];
                    else if (bInA)
                        T = ps->ppfLeadSumAzimuth[jj][b];
                    else
                        continue;
                }
                else
                {
                    const T_FLOAT TT = ps->ppfMonoTempThresh[jj][b];
                    // The temporal part weighs w and the spatial part 1 - w, split evenly between
                    // the directions. With w = 0.4 the shares are 0.4, 0.3 and 0.3; at an edge the
                    // remaining direction takes the whole 0.6.
                    if (bInR && bInA)
                        T = w * TT + (1.0f - w) * 0.5f * ps->ppfLeadSumRange[jj][b] +
                            (1.0f - w) * 0.5f * ps->ppfLeadSumAzimuth[jj][b];
                    else if (bInR)
                        T = (1.0f - w) * ps->ppfLeadSumRange[jj][b] + w * TT;
                    else if (bInA)
                        T = (1.0f - w) * ps->ppfLeadSumAzimuth[jj][b] + w * TT;
                    else
                        T = TT;
                    ps->ppfFusionThresh[jj][b] = T;
                }
                ppfOutput[jj][b] = X[jj][b] / T;
                if (X[jj][b] > T)
                    ppbDetection[b][jj] = 1;
            }
        }
}

void displayRows(tCfar* ps, int j, int jEnd)
{
    // The squares stay unchanged after the first phase, so the display can be built from them at
    // the end of the ping.
    const int Nb = int(ps->iNumBeams);
    for (; j < jEnd; ++j)
        for (int b = 0; b < Nb; ++b)
            ps->ppfStepDisplay[j][b] =
                TovixAlgCoreSonarCfarDisplayValue(ps, ps->ppfSquaredInputData[j][b], uint32_t(j), ps->bStepClip);
}

// Enters phase iPhase (what it reads once at its start).
void enterPhase(tCfar* ps, int iPhase)
{
    ps->iStepPhase = iPhase;
    ps->iStepCursor = 0;
    if (iPhase == kPhaseTemporal)
        ps->iStepPingCount = ps->iPingCount;
    if (iPhase == kPhaseDisplay)
    {
        // Read on entering the phase, so a display switched on while the ping runs can still be
        // served. A null display map turns it off.
        ps->bStepDisplay = TovixAlgCoreFieldLoad(&ps->bMakeDisplayData) != 0 && ps->ppfStepDisplay != nullptr;
        ps->bStepClip = TovixAlgCoreFieldLoad(&ps->bClipDisplay);
    }
}

// One chunk of the current phase; true while the ping has more.
bool stepOnce(tCfar* ps)
{
    while (ps->iStepPhase < kPhaseDone && !phaseApplies(ps, ps->iStepPhase))
        enterPhase(ps, ps->iStepPhase + 1);
    // A call after the end of the ping changes nothing and returns false.
    if (ps->iStepPhase >= kPhaseDone)
        return false;
    const tTovixAlgCoreSonarCfarPingSettings& p = ps->sLastPing;
    const int Nr = int(ps->iNumRangeCells), Nb = int(ps->iNumBeams);
    const int j = ps->iStepCursor;
    int iNext = Nr;  // rows: the phase ends at Nr
    bool bEnd = false;
    switch (ps->iStepPhase)
    {
    case kPhaseSquares:
        iNext = std::min(Nr, j + rowsPerStep(ps, kLightCellsPerStep));
        squaresRows(ps, j, iNext);
        break;
    case kPhaseRequests:
        requests(ps);
        // Marks the phase as finished after a single call, since the requests are not split into
        // chunks.
        iNext = Nr;
        break;
    case kPhaseViRange:
        iNext = viRange(ps, Nr, Nb, int(p.iGuardCellsRange), int(p.iTrainingsCellsPerWindow),
                        double(p.fVariabilityThreshold), double(p.fMeanRatioThreshold), j,
                        j + beamsPerStep(ps, kHeavyCellsPerStep));
        bEnd = iNext >= Nb;
        break;
    case kPhaseViAzimuth:
        iNext = std::min(Nr, j + rowsPerStep(ps, kHeavyCellsPerStep));
        viAzimuthRows(ps, j, iNext);
        break;
    case kPhaseTemporal:
        iNext = std::min(Nr, j + rowsPerStep(ps, kHeavyCellsPerStep));
        temporalRows(ps, j, iNext, iNext >= Nr);
        break;
    case kPhaseOs:
    {
        // With 256 range cells this gives 4096 / 1024 = 4 beams in a step, and never less than
        // one.
        iNext = std::min(Nb, j + std::max(1, kHeavyCellsPerStep / (4 * std::max(1, Nr))));
        osBeams(ps, j, iNext);
        bEnd = iNext >= Nb;
        break;
    }
    case kPhaseOutputs:
        iNext = std::min(Nr, j + rowsPerStep(ps, kLightCellsPerStep));
        outputRows(ps, j, iNext);
        break;
    case kPhaseDisplay:
        iNext = std::min(Nr, j + rowsPerStep(ps, kHeavyCellsPerStep));
        displayRows(ps, j, iNext);
        break;
    default:
        break;
    }
    // Beam phases count beams, so they end at Nb and not at Nr. On a map with 100 range cells and
    // 300 beams, a test against Nr would end them after a third of the beams.
    const bool bBeams = ps->iStepPhase == kPhaseViRange || ps->iStepPhase == kPhaseOs;
    if (bBeams ? bEnd : iNext >= Nr)
        enterPhase(ps, ps->iStepPhase + 1);
    else
        ps->iStepCursor = iNext;
    // Skips the phases that do not apply right away, so the call that does the last real work
    // already returns false and no empty extra step is needed.
    while (ps->iStepPhase < kPhaseDone && !phaseApplies(ps, ps->iStepPhase))
        enterPhase(ps, ps->iStepPhase + 1);
    return ps->iStepPhase < kPhaseDone;
}

}  // namespace

// Prepares a ping without computing thresholds. The maps are kept as pointers, so they must stay
// valid until the last step has returned false; ppfDisplay may be null when no display is wanted.
void TovixAlgCoreSonarCfarBegin(tTovixAlgCoreSonarCfar* ps, const T_FLOAT* const* ppfInput, T_FLOAT** ppfOutput,
                                T_BOOL** ppbDetection, T_FLOAT** ppfDisplay)
{
    // The requests first, then the values they belong to: the tab writes a
    // value before it raises its request, so a request taken here is served
    // with the value it was raised for (or a newer one).
    int iRequests = 0;
    iRequests |= TovixAlgCoreFlagClaim(&ps->bRecalcCaMultipliers, 1, 0) ? kRequestCa : 0;
    iRequests |= TovixAlgCoreFlagClaim(&ps->bRecalcOsMultiplier, 1, 0) ? kRequestOs : 0;
    iRequests |= TovixAlgCoreFlagClaim(&ps->bRecalcTempMultiplier, 1, 0) ? kRequestTemp : 0;
    iRequests |= TovixAlgCoreFlagClaim(&ps->bRecalcLearning, 1, 0) ? kRequestLearning : 0;

    // The tab's values, once for this ping.
    const int iType = TovixAlgCoreFieldLoad(&ps->iCfarType);
    // The types keep different statistics, so a change restarts the learning from the first ping.
    if (iType != ps->iLastCfarType)
    {
        ps->iLastCfarType = iType;
        ps->iPingCount = 0;
        iRequests |= kTypeChanged;
    }
    ps->iStepRequests = iRequests;
    const T_FLOAT fPfa = TovixAlgCoreFieldLoad(&ps->fCfarFalseAlarmRate);
    const uint32_t n = TovixAlgCoreFieldLoad(&ps->iNumTrainingsCellsPerWindow);
    // Clamped again for this ping, because the window or the guard may have changed since Init.
    const uint32_t G = clampGuard(TovixAlgCoreFieldLoad(&ps->iNumGuardCellsRange), n, ps->iNumRangeCells);
    const uint32_t Ga = TovixAlgCoreFieldLoad(&ps->iNumGuardCellsAzimuth);
    ps->iUsedGuardCellsRange = G;
    ps->iUsedTrainingsCellsPerWindow = n;
    const T_FLOAT beta = TovixAlgCoreFieldLoad(&ps->fForgettingFactor);
    const T_FLOAT w = TovixAlgCoreFieldLoad(&ps->fFusionWeight);
    const T_FLOAT fKvi = TovixAlgCoreFieldLoad(&ps->afViParams[2]);
    const T_FLOAT fKmr = TovixAlgCoreFieldLoad(&ps->afViParams[3]);
    const T_INT k = TovixAlgCoreFieldLoad(&ps->iCfarOsOrder);
    const uint32_t iBiFalseAlarm = TovixAlgCoreFieldLoad(&ps->iBiFalseAlarmIdx);
    const uint32_t iBiForgetting = TovixAlgCoreFieldLoad(&ps->iBiForgettingIdx);
    // The window, type, weights and thresholds in this copy stay fixed while the ping runs, so a
    // change between two steps waits for the next ping. The list is positional and must follow the
    // member order of the struct.
    ps->sLastPing = {iType, fPfa, n, G, Ga, beta, w, fKvi, fKmr, k, iBiFalseAlarm, iBiForgetting};

    ps->ppfStepInput = ppfInput;
    ps->ppfStepOutput = ppfOutput;
    ps->ppbStepDetection = ppbDetection;
    ps->ppfStepDisplay = ppfDisplay;
    ps->bStepDisplay = 0;
    const int Nr = int(ps->iNumRangeCells), Nb = int(ps->iNumBeams);
    // Detections are cleared completely here, since later phases only ever set marks.
    for (int b = 0; b < Nb; ++b)
        std::fill(ppbDetection[b], ppbDetection[b] + Nr, T_BOOL(0));
    enterPhase(ps, kPhaseSquares);
}

// Needs a Begin first. The caller repeats it until it returns false, and the results are complete
// at that point.
bool TovixAlgCoreSonarCfarStep(tTovixAlgCoreSonarCfar* ps)
{
    // One measurement a ping: the steps' times add up (paused in between).
    if (ps->iStepCursor == 0 && ps->iStepPhase == kPhaseSquares)
        TovixAlgCoreProfilerStart(ps->psProfiler);
    else
        TovixAlgCoreProfilerResume(ps->psProfiler);
    const bool bMore = stepOnce(ps);
    if (bMore)
        TovixAlgCoreProfilerPause(ps->psProfiler);
    else
        TovixAlgCoreProfilerStop(ps->psProfiler);
    return bMore;
}

void TovixAlgCoreSonarCfarProcess(tTovixAlgCoreSonarCfar* ps, const T_FLOAT* const* ppfInput, T_FLOAT** ppfOutput,
                                  T_BOOL** ppbDetection, T_FLOAT** ppfDisplay)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixAlgCoreSonarCfarBegin(ps, ppfInput, ppfOutput, ppbDetection, ppfDisplay);
    // Uses stepOnce rather than the public step, because the scope above already measures the
    // whole ping.
    while (stepOnce(ps))
    {
    }
}

int TovixAlgCoreSonarCfarReset(tTovixAlgCoreSonarCfar* ps)
{
    // Setting the count to zero is enough to forget the past: the next temporal phase overwrites
    // the means and variances, so the arrays need no clearing. The refusal message can also appear
    // again.
    ps->iPingCount = 0;
    ps->bOsRefusedReported = 0;
    return 0;
}

int TovixAlgCoreSonarCfarFree(tTovixAlgCoreSonarCfar* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
