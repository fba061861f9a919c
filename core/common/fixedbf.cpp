/*
 * Forms beams from microphone spectra: each microphone is turned in phase so that sound from the
 * beam's steering point lines up, then weighted and summed. Init computes the window weights once,
 * and they stay fixed while the module lives. The phase factors come from the geometry and exist
 * twice, as the builder's working table and as published copies that reach Process through a frame
 * swap. A position setter changes one coordinate, recomputes the beams it affects and commits a
 * new copy, which Process picks up at the start of a later frame. Without microphones or bins
 * there are no tables, and Process then writes zeros.
 */
#include "core/common/fixedbf.h"

#include <cmath>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Marks that the AVX2 loop below is compiled in. Its functions carry a target attribute, so the
// rest of the file needs no AVX2 flags, and Process decides at run time whether to call it.
#define TOVIX_FIXEDBF_X86 1
#endif

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_primitives.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonFixedbf tBf;
typedef tTovixAlgCoreCommonFixedbfSteering tSteering;

const double kPi = 3.14159265358979323846;
// Side-lobe levels above this give ratios beyond double precision.
const int kMaxSideLobeLevel = 1000;
// Positions as far as the tab lets them go (m).
const double kMaxPosition = 1000.0;

// Init replaces values outside these ranges itself, with a warning, before the weights are
// computed.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tBf, iWindow, "FixedbfWindow").byDefault(0).range(0, 4).ownerChecks().written("Fixedbf Window"),
    TOVIX_PARAM(tBf, iSideLobeLevel, "FixedbfSideLobeLevel").byDefault(10).range(0, kMaxSideLobeLevel).ownerChecks()
        .unit("dB")
        .written("Fixedbf Side Lobe Level"),
};
// Defaults depend on the microphone index; init sets them before reading.
const tTovixAlgCoreParam kGeometry[] = {
    TOVIX_PARAM_MATRIX(tBf, ppfSenPos, "FixedbfSenPosArray%dSen%dCoordinate%d", ps->iNumArrays,
                       3 * ps->piNumSensors[row])
        .tuples(3)
        .range(-kMaxPosition, kMaxPosition)
        .ownerChecks()
        .unit("m"),
    TOVIX_PARAM_MATRIX(tBf, ppfSignalSourcePos, "FixedbfSignalSourcePosArray%dBeam%dCoordinate%d", ps->iNumArrays,
                       3 * ps->piNumBeams[row])
        .tuples(3)
        .range(-kMaxPosition, kMaxPosition)
        .ownerChecks()
        .unit("m"),
};
// The geometry table writes into the position arrays, whose row lengths depend on the counts of
// each array, so it is read later than the settings.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Fixed beamformer settings", kSettings);
const tTovixAlgCoreParamTable kGeometryTable = TOVIX_PARAM_TABLE("Fixed beamformer geometry", kGeometry);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kGeometryTable};

// Geometry, weights and steering exist only with microphones and bins.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tBf, piNumSensors, TovixAlgCoreAtLeastOne(ps->iNumArrays)),
    TOVIX_MODULE_ARRAY(tBf, piNumBeams, TovixAlgCoreAtLeastOne(ps->iNumArrays)),
    TOVIX_MODULE_ARRAY_MANAGED(tBf, ppfSenPos, TovixAlgCoreAtLeastOne(ps->iNumArrays),
                               3 * TovixAlgCoreAtLeastOne(ps->iMaxNumSensors)),
    TOVIX_MODULE_ARRAY_MANAGED(tBf, ppfSignalSourcePos, TovixAlgCoreAtLeastOne(ps->iNumArrays),
                               3 * TovixAlgCoreAtLeastOne(ps->iMaxNumBeams)),
    TOVIX_MODULE_ARRAY_MANAGED(tBf, pppfCoefficients, TovixAlgCoreAtLeastOne(ps->iNumArrays),
                               TovixAlgCoreAtLeastOne(ps->iMaxNumSensors), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tBf, ppppcDelay, TovixAlgCoreAtLeastOne(ps->iNumArrays),
                               TovixAlgCoreAtLeastOne(ps->iMaxNumBeams), TovixAlgCoreAtLeastOne(ps->iMaxNumSensors),
                               ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tBf, ppppcDelayOut, TovixAlgCoreAtLeastOne(ps->iNumArrays),
                               TovixAlgCoreAtLeastOne(ps->iMaxNumBeams), TovixAlgCoreAtLeastOne(ps->iMaxNumSensors),
                               ps->iNumBins),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tBf, "Beamform fixedbf", "Fixed beamformer", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Init allocates the delay table only when both the microphone and the bin count are nonzero.
// After a successful Init it therefore stands for positions, weights and the steered scratch table
// as well.
bool hasTables(const tBf* ps)
{
    return ps->ppppcDelay != nullptr;
}

// ------------------------------------------------------------ windows

// Dolph-Chebyshev polynomial of degree n.
double chebyshev(int n, double x)
{
    // The cosine form holds for -1 .. 1 only. The other form is cosh(n acosh(x)) and needs x above
    // 1; windowWeights meets this, since its argument is x0 times the cosine of an angle below 90
    // degrees.
    if (std::fabs(x) <= 1.0)
        return std::cos(n * std::acos(x));
    return std::cosh(n * std::log(x + std::sqrt(x - 1.0) * std::sqrt(x + 1.0)));
}

// Weights of M microphones before scaling.
void windowWeights(int iWindow, int iSideLobeLevel, int M, double* pdW)
{
    // One microphone: weight 1 under every window (the cosine windows would
    // divide by M - 1 = 0).
    if (M < 2)
    {
        for (int m = 0; m < M; ++m)
            pdW[m] = 1.0;
        return;
    }
    // Number of gaps between the microphones, which is also the degree of the polynomial used
    // further down.
    const double L = M - 1;
    for (int m = 0; m < M; ++m)
    {
        switch (iWindow)
        {
        case TOVIX_FIXEDBF_HANN:
            // The m + 1 and M + 1 keep the outer microphones from getting weight 0: three
            // microphones give 0.5, 1, 0.5, where a window over M - 1 would give 0, 1, 0.
            pdW[m] = 0.5 - 0.5 * std::cos(2.0 * kPi * (m + 1) / (M + 1));
            break;
        case TOVIX_FIXEDBF_HAMMING:
            // The ends get 0.08 and not 0, so two microphones still have a sum to divide by and
            // end up at 0.5 each.
            pdW[m] = 0.54 - 0.46 * std::cos(2.0 * kPi * m / L);
            break;
        case TOVIX_FIXEDBF_BLACKMAN_HARRIS:
            // The ends come to 0.00006, small but not zero, so here too the sum of two microphones
            // can be divided by.
            pdW[m] = 0.35875 - 0.48829 * std::cos(2.0 * kPi * m / L) + 0.14128 * std::cos(4.0 * kPi * m / L) -
                     0.01168 * std::cos(6.0 * kPi * m / L);
            break;
        // Uniform weights. They also remain in place for Dolph-Chebyshev with two microphones,
        // which the check below leaves out; with three or more they are overwritten.
        default:
            pdW[m] = 1.0 / M;
            break;
        }
    }
    if (iWindow != TOVIX_FIXEDBF_CHEBYSHEV || M < 3)
        return;
    // Side-lobe level as an amplitude ratio: 20 dB gives 10, and 0 dB gives 1.
    const double r = std::pow(10.0, iSideLobeLevel / 20.0);
    // Chosen so that the polynomial of degree M - 1 has the value r at x0. The logarithm is
    // acosh(r) written out; r is at least 1 because the level is not negative, so the root is
    // real.
    const double x0 = std::cosh(std::log(r + std::sqrt(r - 1.0) * std::sqrt(r + 1.0)) / L);
    const double v = L / 2.0;
    // The terms q and M - q are equal, so only half of them are summed and each is doubled: 2
    // terms for M = 5, 1 for M = 4.
    const int iTerms = static_cast<int>(std::floor(v));
    // The window is symmetric, so each value is written at both ends. The middle is written twice,
    // with the same value for odd M; for M = 4, m = 1 and m = 2 both fill places 1 and 2.
    for (int m = 0; m <= M / 2; ++m)
    {
        // Starts with the term for q = 0, which is r itself. For M = 3 and 20 dB, x0 squared is
        // 5.5 and the term for q = 1 is 1.75, so the weights are 10 - 1.75 = 8.25, 10 + 3.5 = 13.5
        // and 8.25, or 0.275, 0.45 and 0.275 after scaling.
        double s = r;
        for (int q = 1; q <= iTerms; ++q)
            s += 2.0 * chebyshev(M - 1, x0 * std::cos(q * kPi / M)) * std::cos(2.0 * kPi * q * (m - v) / M);
        pdW[m] = s;
        pdW[M - 1 - m] = s;
    }
}

// The weights of every array, scaled to sum 1, in every bin.  The unscaled
// weights are kept in double (a Dolph-Chebyshev ratio of a high side-lobe
// level passes float's range) in a work block of the module's context.  0,
// or -1 when the work block cannot be allocated.
int computeWeights(tBf* ps)
{
    // One block long enough for the largest array serves all arrays in turn. The same length has
    // to be passed again when it is freed.
    const int iLen = TovixAlgCoreAtLeastOne(ps->iMaxNumSensors);
    double* pdW = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(&pdW, iLen, int(sizeof(double)), "pdWindowWeights", ps->psMemManagement) != 0)
        return -1;
    for (int a = 0; a < ps->iNumArrays; ++a)
    {
        const int M = ps->piNumSensors[a];
        windowWeights(ps->iWindow, ps->iSideLobeLevel, M, pdW);
        double dSum = 0.0;
        for (int m = 0; m < M; ++m)
            dSum += pdW[m];
        // Sum 1 means that a signal lined up in phase at all microphones passes with gain 1. The
        // division happens in double, before the narrowing to float. An array without microphones
        // skips this loop, so its sum of 0 is never divided by.
        for (int m = 0; m < M; ++m)
            TovixPalSet1DFloatToValue(ps->pppfCoefficients[a][m], ps->iNumBins, static_cast<T_FLOAT>(pdW[m] / dSum));
    }
    TovixAlgCoreMemmanFree1D(&pdW, iLen, int(sizeof(double)), ps->psMemManagement);
    return 0;
}

// ---------------------------------------------------------- steering sets

const tTovixAlgCoreModuleArray kSteeringArrays[] = {
    TOVIX_MODULE_ARRAY(tSteering, ppppcDelay, ps->piShape[0], ps->piShape[1], ps->piShape[2], ps->piShape[3]),
};
// The sizes come from piShape in the record itself, so a set can be freed without looking at the
// counts of the module.
const tTovixAlgCoreRecordType kSteeringType = TOVIX_RECORD_TYPE(tSteering, "psFixedbfSteering", kSteeringArrays);

void freeSteering(tBf* ps, tSteering* psSet)
{
    TovixAlgCoreRecordFree(&kSteeringType, &psSet, ps->psMemManagement);
}

// Fills the builder's table only; Process sees the new factors after the next Commit. Points are
// stored as triples, so beam 2 starts at place 6.
void steerBeam(tBf* ps, int a, int b)
{
    TovixAlgCoreCommonFixedbfCalcDelay(ps->ppfSenPos[a], ps->piNumSensors[a], &ps->ppfSignalSourcePos[a][3 * b],
                                       ps->fSampleRate, ps->fSpeedOfSound, ps->ppppcDelay[a][b], ps->iFftSize,
                                       ps->iNumBins);
}

// Takes over a published set; the steering set in use.
tSteering* takeOver(tBf* ps)
{
    // The replaced set goes back through the swap and is freed by a later Commit, because this
    // runs in Process. The result is null as long as nothing has been published.
    tSteering* psOld = nullptr;
    tSteering* psSet = TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psOld);
    if (psOld != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sSwap, psOld);
    return psSet;
}

void zeroOutputs(tBf* ps, tTovixAlgCoreComplex*** pppcOut)
{
    // Accepts a missing output table, since this also runs for modules set up without bins.
    if (pppcOut == nullptr || ps->iNumBins <= 0)
        return;
    for (int a = 0; a < ps->iNumArrays; ++a)
        for (int b = 0; b < ps->piNumBeams[a]; ++b)
            TovixPalSet1DComplexToZero(pppcOut[a][b], ps->iNumBins);
}

#if defined(TOVIX_FIXEDBF_X86)
// One beam in one pass over the bins: for every four bins the steered
// spectra S_m = X_m D_m are stored (the scratch table keeps them) and
// weighted into a sum that stays in a register across the microphones, so
// the beam is written once instead of being read and written per
// microphone.  Each value is rounded as in the vector layer's two calls
// (product, then acc + S w with acc starting at +0, microphones in order),
// and there is no fused multiply-add: the bits are those of the other sets.
__attribute__((target("avx2"))) inline __m256 steeredProduct(__m256 x, __m256 d)
{
    // (xr dr - xi di, xi dr + xr di) per bin.
    const __m256 p = _mm256_mul_ps(x, _mm256_moveldup_ps(d));
    // Swaps the real and imaginary part of each x and multiplies by the imaginary part of d,
    // giving xi di and xr di.
    const __m256 q = _mm256_mul_ps(_mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1)), _mm256_movehdup_ps(d));
    // Subtracts in the even lanes, the real parts, and adds in the odd ones, the imaginary parts.
    return _mm256_addsub_ps(p, q);
}

// K may have any value: with 129 bins the vector loop covers 0 .. 127 and the scalar loop bin 128.
// The loads treat a complex value as re directly followed by im, so the struct must keep that
// layout without padding. With M = 0 the beam becomes zero.
__attribute__((target("avx2"))) void steerAndSumAvx2(tTovixAlgCoreComplex* const* ppcX,
                                                     tTovixAlgCoreComplex* const* ppcD, T_FLOAT* const* ppfW,
                                                     tTovixAlgCoreComplex* const* ppcS, int M,
                                                     tTovixAlgCoreComplex* pcY, int K)
{
    // Each bin's weight in both parts of its complex value.
    const __m256i vPairs = _mm256_set_epi32(3, 3, 2, 2, 1, 1, 0, 0);
    int k = 0;
    for (; k + 8 <= K; k += 8)
    {
        // acc0 sums bins k .. k + 3 and acc1 bins k + 4 .. k + 7.
        __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
        for (int m = 0; m < M; ++m)
        {
            float* pfX = &ppcX[m][k].re;
            float* pfD = &ppcD[m][k].re;
            float* pfS = &ppcS[m][k].re;
            const float* pfW = ppfW[m] + k;
            const __m256 s0 = steeredProduct(_mm256_loadu_ps(pfX), _mm256_loadu_ps(pfD));
            const __m256 s1 = steeredProduct(_mm256_loadu_ps(pfX + 8), _mm256_loadu_ps(pfD + 8));
            _mm256_storeu_ps(pfS, s0);
            _mm256_storeu_ps(pfS + 8, s1);
            // Turns the weights w0 .. w3 into w0 w0 w1 w1 w2 w2 w3 w3. The cast leaves the upper
            // half undefined, which does no harm because the indices reach only places 0 .. 3.
            const __m256 w0 = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_loadu_ps(pfW)), vPairs);
            const __m256 w1 = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_loadu_ps(pfW + 4)), vPairs);
            acc0 = _mm256_add_ps(acc0, _mm256_mul_ps(s0, w0));
            acc1 = _mm256_add_ps(acc1, _mm256_mul_ps(s1, w1));
        }
        _mm256_storeu_ps(&pcY[k].re, acc0);
        _mm256_storeu_ps(&pcY[k].re + 8, acc1);
    }
    for (; k < K; ++k)
    {
        T_FLOAT fRe = 0.0f, fIm = 0.0f;
        for (int m = 0; m < M; ++m)
        {
            const tTovixAlgCoreComplex x = ppcX[m][k], d = ppcD[m][k];
            // Same products and same order of operands as in steeredProduct, so a bin's value does
            // not depend on which loop it falls into.
            const tTovixAlgCoreComplex sv = {x.re * d.re - x.im * d.im, x.im * d.re + x.re * d.im};
            ppcS[m][k] = sv;
            fRe = fRe + sv.re * ppfW[m][k];
            fIm = fIm + sv.im * ppfW[m][k];
        }
        pcY[k].re = fRe;
        pcY[k].im = fIm;
    }
}
#endif

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFixedbfGetType()
{
    return &kType;
}

void TovixAlgCoreCommonFixedbfCalcDelay(const T_FLOAT* pfSenPos, T_INT iNumSensors, const T_FLOAT* pfSourcePos,
                                        T_FLOAT fSampleRate, T_FLOAT fSpeedOfSound, tTovixAlgCoreComplex** ppcDelay,
                                        T_INT iFftSize, T_INT iNumBins)
{
    // Also keeps the mean below from dividing by zero.
    if (iNumSensors <= 0)
        return;
    double pdCentre[3] = {0.0, 0.0, 0.0};
    for (int m = 0; m < iNumSensors; ++m)
        for (int i = 0; i < 3; ++i)
            pdCentre[i] += pfSenPos[3 * m + i];
    // The reference point is the mean of the microphone positions, so moving one microphone shifts
    // the phase of all the others.
    for (int i = 0; i < 3; ++i)
        pdCentre[i] /= iNumSensors;
    // True distance to a point, not a direction, so near sources get the curvature of their wave
    // front.
    auto distance = [pfSourcePos](const double* pd) {
        const double dx = pfSourcePos[0] - pd[0], dy = pfSourcePos[1] - pd[1], dz = pfSourcePos[2] - pd[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    const double d0 = distance(pdCentre);
    // Phase per bin of each microphone: its lead on the centre, in radians.
    const double dBinRate = 2.0 * kPi * double(fSampleRate) / iFftSize / fSpeedOfSound;
    for (int m = 0; m < iNumSensors; ++m)
    {
        const double pdPos[3] = {pfSenPos[3 * m], pfSenPos[3 * m + 1], pfSenPos[3 * m + 2]};
        // A microphone nearer to the source than the centre hears it early and gets a negative
        // step, which delays it. At 0.1 m nearer and the rate 0.5775 the step is -0.05775, so bin
        // 10 is turned by -0.5775 rad.
        const double dStep = -dBinRate * (d0 - distance(pdPos));
        tTovixAlgCoreComplex* pc = ppcDelay[m];
        for (int k = 0; k < iNumBins; ++k)
        {
            // Multiplied afresh for each bin, so no rounding error builds up towards the high
            // bins. Bin 0 gets the factor 1, and all factors have magnitude 1: differences in
            // level between microphones are not evened out.
            const double phi = dStep * k;
            pc[k].re = static_cast<T_FLOAT>(std::cos(phi));
            pc[k].im = static_cast<T_FLOAT>(std::sin(phi));
        }
    }
}

int TovixAlgCoreCommonFixedbfCommit(tTovixAlgCoreCommonFixedbf* ps)
{
    if (ps == nullptr || !hasTables(ps))
        return 1;
    // Frees what Process has given back before the memory for a new set is requested.
    freeSteering(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    tSteering* psSet = TovixAlgCoreRecordCreate<tSteering>(&kSteeringType, ps->psMemManagement, [&](tSteering* p) {
        // The same sizes as the builder's delay table, so the indices below fit both. They must be
        // set here, before the record's array is allocated.
        p->piShape[0] = TovixAlgCoreAtLeastOne(ps->iNumArrays);
        p->piShape[1] = TovixAlgCoreAtLeastOne(ps->iMaxNumBeams);
        p->piShape[2] = TovixAlgCoreAtLeastOne(ps->iMaxNumSensors);
        p->piShape[3] = ps->iNumBins;
    });
    // Nothing has been handed over yet, so Process keeps the set it has.
    if (psSet == nullptr)
        return 1;
    // A full copy, so the builder can go on changing its table while Process reads the set. Places
    // beyond an array's own counts are not copied, and Process does not read them.
    for (int a = 0; a < ps->iNumArrays; ++a)
        for (int b = 0; b < ps->piNumBeams[a]; ++b)
            for (int m = 0; m < ps->piNumSensors[a]; ++m)
                TovixPalCopy1DComplex(ps->ppppcDelay[a][b][m], psSet->ppppcDelay[a][b][m], ps->iNumBins);
    TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeSteering);
    return 0;
}

// Recomputes all beams from the stored positions but does not publish them; a Commit has to
// follow.
void TovixAlgCoreCommonFixedbfUpdateSteering(tTovixAlgCoreCommonFixedbf* ps)
{
    if (ps == nullptr || !hasTables(ps))
        return;
    for (int a = 0; a < ps->iNumArrays; ++a)
        for (int b = 0; b < ps->piNumBeams[a]; ++b)
            steerBeam(ps, a, b);
}

int TovixAlgCoreCommonFixedbfSetSensorPosition(tTovixAlgCoreCommonFixedbf* ps, T_INT iArray, T_INT iSensor,
                                               T_INT iCoordinate, T_FLOAT fValue)
{
    // Infinite and NaN values are refused before anything is stored, because one of them would
    // spoil the centre and with it every beam of the array.
    if (ps == nullptr || !hasTables(ps) || iArray < 0 || iArray >= ps->iNumArrays || iSensor < 0 ||
        iSensor >= ps->piNumSensors[iArray] || iCoordinate < 0 || iCoordinate > 2 || !std::isfinite(fValue))
        return -1;
    // Coordinates lie in triples: microphone 2, coordinate 1 is place 7.
    ps->ppfSenPos[iArray][3 * iSensor + iCoordinate] = fValue;
    // The array centre moves with any microphone: every beam of the array.
    for (int b = 0; b < ps->piNumBeams[iArray]; ++b)
        steerBeam(ps, iArray, b);
    // If publishing fails, the new position and factors stay in the builder's tables and the next
    // successful Commit carries them along.
    return TovixAlgCoreCommonFixedbfCommit(ps) == 0 ? 0 : -1;
}

int TovixAlgCoreCommonFixedbfSetSourcePosition(tTovixAlgCoreCommonFixedbf* ps, T_INT iArray, T_INT iBeam,
                                               T_INT iCoordinate, T_FLOAT fValue)
{
    if (ps == nullptr || !hasTables(ps) || iArray < 0 || iArray >= ps->iNumArrays || iBeam < 0 ||
        iBeam >= ps->piNumBeams[iArray] || iCoordinate < 0 || iCoordinate > 2 || !std::isfinite(fValue))
        return -1;
    ps->ppfSignalSourcePos[iArray][3 * iBeam + iCoordinate] = fValue;
    // A steering point does not enter the array centre, so the other beams keep their factors.
    steerBeam(ps, iArray, iBeam);
    return TovixAlgCoreCommonFixedbfCommit(ps) == 0 ? 0 : -1;
}

tTovixAlgCoreCommonFixedbf* TovixAlgCoreCommonFixedbfInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                          T_FLOAT fSpeedOfSound, T_INT iNumBins, T_INT iFftSize,
                                                          T_INT iNumMics, T_INT iNumArrays,
                                                          const T_INT* piNumSensors, T_INT iNumOutputs,
                                                          const T_INT* piNumBeams)
{
    TovixAlgCoreMessage("Initialization of fixed beamformer...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // With 0 arrays the two count lists may be null. The loop stops at the first negative count.
    bool bCounts = iNumArrays >= 0 && (iNumArrays == 0 || (piNumSensors != nullptr && piNumBeams != nullptr));
    for (int a = 0; bCounts && a < iNumArrays; ++a)
        bCounts = piNumSensors[a] >= 0 && piNumBeams[a] >= 0;
    // The negated comparisons also refuse NaN, which a test for <= 0 would let through.
    if (!bCounts || iFrameshift < 1 || !(fSampleRate > 0.0f) || !(fSpeedOfSound > 0.0f) || iNumBins < 0 ||
        iFftSize < 1 || iNumMics < 0)
    {
        TovixAlgCoreMessage("Fixed beamformer: invalid sizes, counts, sample rate or speed of sound.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tBf* ps = TovixAlgCoreModuleCreate<tBf>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumBins = iNumBins;
    ps->iFftSize = iFftSize;
    ps->fSpeedOfSound = fSpeedOfSound;
    ps->iNumMics = iNumMics;
    ps->iNumOutputs = iNumOutputs;
    ps->iNumArrays = iNumArrays;
    // The swap starts empty and valid, so the failure path at the end can destroy the module from
    // here on.
    TovixAlgCoreFrameSwapInstall(&ps->sSwap, static_cast<tSteering*>(nullptr));
    // Allocates the count lists. The arrays marked as managed follow by name, because their sizes
    // need the largest counts found in the loop below.
    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    for (int a = 0; !bFailed && a < iNumArrays; ++a)
    {
        ps->piNumSensors[a] = piNumSensors[a];
        ps->piNumBeams[a] = piNumBeams[a];
        // The first array with the largest count wins.
        if (piNumSensors[a] > ps->iMaxNumSensors)
        {
            ps->iMaxNumSensors = piNumSensors[a];
            ps->iArrayMaxSensors = a;
        }
        if (piNumBeams[a] > ps->iMaxNumBeams)
        {
            ps->iMaxNumBeams = piNumBeams[a];
            ps->iArrayMaxBeams = a;
        }
    }
    // Without microphones or bins the module is still created, but it only writes silence.
    const bool bTables = iNumMics != 0 && iNumBins != 0;
    if (!bFailed && bTables)
    {
        // The positions come before the other tables, since defaults and file values must be in
        // place before anything is computed from them.
        bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, "ppfSenPos") != 0 ||
                  TovixAlgCoreModuleAllocArray(&kType, ps, "ppfSignalSourcePos") != 0;
        for (int a = 0; !bFailed && a < iNumArrays; ++a)
        {
            // Default is a line along the third coordinate with 5 cm spacing: microphone 3 sits at
            // 0.15 m.
            for (int m = 0; m < ps->piNumSensors[a]; ++m)
                ps->ppfSenPos[a][3 * m + 2] = 0.05f * static_cast<T_FLOAT>(m);
            // Each beam first points at 0.5 m on the same axis, until the geometry table is read.
            for (int b = 0; b < ps->piNumBeams[a]; ++b)
                ps->ppfSignalSourcePos[a][3 * b + 2] = 0.5f;
        }
    }
    if (!bFailed)
    {
        TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
        // Checked before computeWeights, whose switch would quietly treat an unknown window as
        // uniform.
        if (ps->iWindow < TOVIX_FIXEDBF_UNIFORM || ps->iWindow > TOVIX_FIXEDBF_CHEBYSHEV)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Fixedbf Window %d is not available. Set to 0. ",
                                 int(ps->iWindow));
            ps->iWindow = TOVIX_FIXEDBF_UNIFORM;
        }
        if (ps->iSideLobeLevel < 0 || ps->iSideLobeLevel > kMaxSideLobeLevel)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Fixedbf Side Lobe Level %d is not available. Set to 10. ",
                                 int(ps->iSideLobeLevel));
            ps->iSideLobeLevel = 10;
        }
        TovixAlgCoreParamTableRead(&kGeometryTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    }
    if (!bFailed && bTables)
    {
        // Positions that are not finite would make every factor NaN.
        for (int a = 0; a < iNumArrays; ++a)
        {
            // i runs over single coordinates, so i / 3 is the microphone: place 7 belongs to
            // microphone 2.
            for (int i = 0; i < 3 * ps->piNumSensors[a]; ++i)
                if (!std::isfinite(ps->ppfSenPos[a][i]))
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Fixedbf position of microphone %d of array %d is not finite. Set to 0. ",
                                         i / 3, a);
                    ps->ppfSenPos[a][i] = 0.0f;
                }
            for (int i = 0; i < 3 * ps->piNumBeams[a]; ++i)
                if (!std::isfinite(ps->ppfSignalSourcePos[a][i]))
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Fixedbf steering point of beam %d of array %d is not finite. Set to 0. ",
                                         i / 3, a);
                    ps->ppfSignalSourcePos[a][i] = 0.0f;
                }
        }
        bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, "pppfCoefficients") != 0 ||
                  TovixAlgCoreModuleAllocArray(&kType, ps, "ppppcDelay") != 0 ||
                  TovixAlgCoreModuleAllocArray(&kType, ps, "ppppcDelayOut") != 0;
        if (!bFailed)
        {
            // Commit copies the factors, so the steering has to be computed first. If the weights
            // failed, the short-circuit skips publishing.
            bFailed = computeWeights(ps) != 0;
            TovixAlgCoreCommonFixedbfUpdateSteering(ps);
            bFailed = bFailed || TovixAlgCoreCommonFixedbfCommit(ps) != 0;
            takeOver(ps);  // processing has not started: install the set now
        }
    }
    // Single exit for all failures after creation; it also releases a set that has already been
    // published.
    if (bFailed)
    {
        TovixAlgCoreMessage("Initialization of fixed beamformer failed.", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreModuleDestroy(&kType, ps, &tBf::sSwap, freeSteering);
        return nullptr;
    }
    return ps;
}

// Input and output rows must be separate: each beam reads all microphones of its array, and a row
// overwritten by one beam would be wrong for the next.
void TovixAlgCoreCommonFixedbfProcess(tTovixAlgCoreCommonFixedbf* ps, tTovixAlgCoreComplex*** pppcIn,
                                      tTovixAlgCoreComplex*** pppcOut)
{
    // While inactive the outputs are left untouched, and a newly published set waits in the swap
    // until processing is active again.
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
        return;
    // Taken once per frame, so all beams are steered by the same geometry.
    tSteering* psSet = hasTables(ps) ? takeOver(ps) : nullptr;
    if (psSet == nullptr)
    {
        zeroOutputs(ps, pppcOut);
        return;
    }
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int K = ps->iNumBins;
#if defined(TOVIX_FIXEDBF_X86)
    // Asked once per frame rather than for each beam.
    const bool bAvx2 = TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
#endif
    for (int a = 0; a < ps->iNumArrays; ++a)
    {
        const int M = ps->piNumSensors[a];
        for (int b = 0; b < ps->piNumBeams[a]; ++b)
        {
            tTovixAlgCoreComplex* pcY = pppcOut[a][b];
            tTovixAlgCoreComplex** ppcSteered = ps->ppppcDelayOut[a][b];
#if defined(TOVIX_FIXEDBF_X86)
            if (bAvx2)
            {
                steerAndSumAvx2(pppcIn[a], psSet->ppppcDelay[a][b], ps->pppfCoefficients[a], ppcSteered, M, pcY, K);
                continue;
            }
#endif
            // The beam is summed up in place, so it has to start at zero; an array without
            // microphones leaves it there.
            TovixPalSet1DComplexToZero(pcY, K);
            for (int m = 0; m < M; ++m)
            {
                // The steered spectrum is kept unweighted in the scratch table, and the weight
                // enters only when it is added to the beam.
                TovixPalMult1DComplexWith1DComplexToDest(pppcIn[a][m], psSet->ppppcDelay[a][b][m], ppcSteered[m], K);
                TovixPalMultAcc1DComplexWith1DFloat(ppcSteered[m], ps->pppfCoefficients[a][m], pcY, K);
            }
        }
    }
}

int TovixAlgCoreCommonFixedbfFree(tTovixAlgCoreCommonFixedbf* ps)
{
    TovixAlgCoreMessage("Deinitialization of the fixed beamformer module...", TOVIX_MESSAGE_DEBUG);
    // Passes the swap and freeSteering along so that published sets go with the module; Process
    // must not run any more.
    return TovixAlgCoreModuleDestroy(&kType, ps, &tBf::sSwap, freeSteering);
}
