/*
 * Locates one talker position per microphone array, in metres, from the arrival-time differences
 * between that array's microphones. In each frame every pair gets a smoothed cross-spectrum, a
 * weighted inverse FFT and a peak search, and reliability tests decide whether its delay is
 * trusted. Trusted delays, stored as path differences, feed a least-squares search for x and y
 * that advances one Gauss-Newton step per frame, so a search can outlast the frame that started
 * it. A search that converges inside the array's limits may update the accepted position and the
 * expected delays derived from it. Counters and flags per array carry the search from frame to
 * frame.
 */
#include "core/speechenh/icc/sigenh/locadv.h"

#include <cmath>

#include "core/pal/matrix.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhLocadv tLocadv;

// Floor of the magnitudes that the weights divide by, and also the reset value of the smoothed
// cross-spectra and of the lag history, so a silent bin gives a large but finite weight.
const T_FLOAT kTiny = 1.0e-15f;

// Shorthands for the array sizes below, undefined again after the table. The pair tables are LQ by
// LQ: entry l of row j stands for the pair (j, j+1+l), so entries with l >= M-1-j are unused.
// Tables of length LP hold the same pairs in one flat row, ordered by j and then by l.
#define LA ps->iArrayNumber
#define LM ps->iNumMicsPerArray
#define LQ (ps->iNumMicsPerArray - 1)
#define LP ps->iNumMicPairs
#define LK ps->iNumSubbands
#define LN ps->iGccLength
// The sizes follow from the settings, which therefore have to be final before the arrays are
// allocated. ppcLocadvCpsdWeight takes the larger of N/2 + 1 and the subband count, because the
// weighting writes one value per subband while the inverse real FFT reads N/2 + 1 bins. The lag
// history is sized for the widest pair: with 4 microphones and a discrete delay of 3 that is 2*3*3
// + 1 = 19 entries.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tLocadv, ppcLocadvSigsel, LA, LM, LK),
    TOVIX_MODULE_ARRAY(tLocadv, pcLocadvCPSDTemp, LK),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvPsdTemp, LA, LK),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvWeightFunc, LA, LK),
    TOVIX_MODULE_ARRAY(tLocadv, ppcLocadvCpsdWeight, LA, (LN / 2 + 1 > LK ? LN / 2 + 1 : LK)),
    TOVIX_MODULE_ARRAY(tLocadv, ppppcLocadvCpsdSmoothedTemp, LA, LQ, LQ, LK),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvGcc, LA, LN),
    TOVIX_MODULE_ARRAY(tLocadv, ppppfLocadvGccSmoothedTemp, LA, LQ, LQ, 2 * LQ * ps->iMaxDiscreteDelay + 1),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvCoefficients, 3),
    TOVIX_MODULE_ARRAY(tLocadv, pppfLocadvDelays, LA, LQ, LQ),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvDelaysOut, LA, LQ, LQ),
    TOVIX_MODULE_ARRAY(tLocadv, piLocadvDelayCount, LA),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvMicPos, 2, LM),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvPMl, 2, LP),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvPMj, 2, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvXm, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvYm, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvXp, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvYp, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvZm, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvZp, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvEVec, LP),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvNEMat, 2, LP),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvFactMat, 6, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvDelayVector, LP),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvPosVectors, LA, 2),
    TOVIX_MODULE_ARRAY(tLocadv, pppiLocadvDelayFound, LA, LQ, LQ),
    TOVIX_MODULE_ARRAY(tLocadv, piLocadvDelayFoundVec, LP),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvPInvert, LP, 2),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvSmoothPos, LA, 2),
    TOVIX_MODULE_ARRAY(tLocadv, piLocadvCounter, LA),
    TOVIX_MODULE_ARRAY(tLocadv, pbLocadvGetNewDelays, LA),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvIniPos, LA, 2),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvPosLimits, LA, 4),
    TOVIX_MODULE_ARRAY(tLocadv, ppfLocadvActualPos, LA, 2),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadvBuffer, LP),
    TOVIX_MODULE_ARRAY(tLocadv, pfLocadItstep, 2),
    TOVIX_MODULE_ARRAY(tLocadv, pbLocadvIterActive, LA),
    TOVIX_MODULE_ARRAY(tLocadv, ppfPseudInvBuffer, 2, 2),
};
#undef LA
#undef LM
#undef LQ
#undef LP
#undef LK
#undef LN
// Read all, then checked in this order with init's own messages (the bounds
// depend on the FFT length, the microphones and keys read before).  The
// counts and the delay size the arrays.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tLocadv, bActive, "ActiveSigenhLocadv").byDefault(1).written("Active Sigenh Locadv"),
    TOVIX_PARAM(tLocadv, iArrayNumber, "LocadvArrayNumber")
        .byDefault(2)
        .range(1, 10)
        .ownerChecks()
        .shape()
        .written("Locadv Array Number"),
    TOVIX_PARAM(tLocadv, iNumMicsPerArray, "LocadvNumberOfMicrophonesPerArray")
        .byDefault(4)
        .range(2, 64)
        .ownerChecks()
        .shape()
        .written("Locadv Number Of Microphones Per Array"),
    TOVIX_PARAM(tLocadv, fCpsdSmoothConstantdBSec, "LocadvCpsdSmoothConstantdBSec")
        .byDefault(500.0)
        .min(0.0)
        .ownerChecks()
        .unit("dB/s")
        .written("Locadv Cpsd Smooth Constant dB Sec"),
    TOVIX_PARAM(tLocadv, iMaxDiscreteDelay, "LocadvMaxDiscreteDelay")
        .byDefault(3)
        .min(0)
        .ownerChecks()
        .shape()
        .written("Locadv Max Discrete Delay"),
    TOVIX_PARAM(tLocadv, iGccWeightType, "LocadvGccWeightType")
        .byDefault(0)
        .range(0, 1)
        .ownerChecks()
        .written("Locadv Gcc Weight Type"),
    TOVIX_PARAM(tLocadv, fCrossMixtureWeightFactor, "LocadvCrossMixtureWeightFactor")
        .byDefault(0.2)
        .min(0.0)
        .ownerChecks()
        .written("Locadv Cross Mixture Weight Factor"),
    TOVIX_PARAM(tLocadv, iReliabilityTest1PeakIndexLimit, "LocadvReliabilityTest1PeakIndexLimit")
        .byDefault(1)
        .min(0)
        .ownerChecks()
        .written("Locadv Reliability Test 1 Peak Index Limit"),
    TOVIX_PARAM(tLocadv, fReliabilityTest1ThresholdFactor, "LocadvReliabilityTest1ThresholdFactor")
        .byDefault(75.0)
        .range(0.0, 1024.0)
        .ownerChecks()
        .written("Locadv Reliability Test 1 Threshold Factor"),
    TOVIX_PARAM(tLocadv, fReliabilityTest2SmoothConstantdBSec, "LocadvReliabilityTest2SmoothConstantdBSec")
        .byDefault(500.0)
        .min(0.0)
        .ownerChecks()
        .unit("dB/s")
        .written("Locadv Reliability Test 2 Smooth Constant dB Sec"),
    TOVIX_PARAM(tLocadv, fReliabilityTest2Threshold, "LocadvReliabilityTest2Threshold")
        .byDefault(0.9)
        .range(0.0, 0.999)
        .ownerChecks()
        .written("Locadv Reliability Test 2 Threshold"),
    TOVIX_PARAM(tLocadv, fLocSoundVelocity, "LocadvLocSoundVelocity")
        .byDefault(343.0)
        .range(1e-3, 1e6)
        .ownerChecks()
        .unit("m/s")
        .written("Locadv Loc Sound Velocity"),
    TOVIX_PARAM(tLocadv, fLocMaximumSpatialIterationStep, "LocadvLocMaximumSpatialIterationStep")
        .byDefault(0.01)
        .min(0.0)
        .ownerChecks()
        .unit("m")
        .written("Locadv Loc Maximum Spatial Iteration Step"),
    TOVIX_PARAM(tLocadv, iLocMaximumIterations, "LocadvLocMaximumIterations")
        .byDefault(10)
        .min(0)
        .ownerChecks()
        .written("Locadv Loc Maximum Iterations"),
    TOVIX_PARAM(tLocadv, iLocDelayLockCounterValue, "LocadvLocDelayLockCounterValue")
        .byDefault(0)
        .min(0)
        .ownerChecks()
        .written("Locadv Loc Delay Lock Counter Value"),
    TOVIX_PARAM(tLocadv, fLocPositionSmoothConstantdBPerSecond, "LocadvLocPositionSmoothConstantdBPerSecond")
        .byDefault(500.0)
        .min(0.0)
        .ownerChecks()
        .unit("dB/s")
        .written("Locadv Loc Position Smooth Constant dB Per Second"),
    TOVIX_PARAM(tLocadv, fLocMaximumPositionVariance, "LocadvLocMaximumPositionVariance")
        .byDefault(0.02)
        .min(0.0)
        .ownerChecks()
        .unit("m")
        .written("Locadv Loc Maximum Position Variance"),
    TOVIX_PARAM(tLocadv, bLocPositionSmoothEnabled, "LocadvLocPositionSmoothEnabled")
        .byDefault(1)
        .written("Locadv Loc Position Smooth Enabled"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Advanced localization", kSettings);
// Positions in m: x and y of the microphones, x and y of each array's
// initial position, the limits x max, x min, y max, y min of each array (the
// keys name the coordinate first).
const tTovixAlgCoreParam kPositions[] = {
    TOVIX_PARAM_MATRIX(tLocadv, ppfLocadvMicPos, "Locadv%dPositionMicrophone%d", 2, ps->iNumMicsPerArray)
        .unit("m")
        .written("Locadv %d Position Microphone %d"),
    TOVIX_PARAM_MATRIX(tLocadv, ppfLocadvIniPos, "Locadv%dInitialPositionArray%d", ps->iArrayNumber, 2)
        .columnFirst()
        .unit("m")
        .written("Locadv %d Initial Position Array %d"),
    TOVIX_PARAM_MATRIX(tLocadv, ppfLocadvPosLimits, "Locadv%dLimitArray%d", ps->iArrayNumber, 4)
        .columnFirst()
        .unit("m")
        .written("Locadv %d Limit Array %d"),
};
// Separate from the settings because these values live in allocated arrays whose sizes the
// settings decide: Init reads the settings, allocates, and then reads this table.
const tTovixAlgCoreParamTable kPositionsTable = TOVIX_PARAM_TABLE("Advanced localization positions", kPositions);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kPositionsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tLocadv, "Locadv", "Advanced localization", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

void warnInt(const char* pcFormat, int iValue, int iSet)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcFormat, iValue, iSet);
}
void warnFloat(const char* pcFormat, T_FLOAT fValue)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcFormat, double(fValue));
}

// The scalar keys, then their checks in the order of the key list (the
// microphone count only when the file gives it).
void readScalars(tLocadv* ps, const tTovixAlgCoreConfig* psConfig, int N, int iNumMicInternal)
{
    // Remembers whether the microphone count came from the configuration, since a default count is
    // not checked against the microphones present.
    bool bMicsRead = false;
    for (int k = 0; k < kSettingsTable.iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &kSettings[k];
        const bool bRead = TovixAlgCoreParamRead(p, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate) == 0;
        // The count is recognised by the address of its field, so this does not depend on its
        // place in the table.
        if (TovixAlgCoreParamElement(p, ps, 0, 0) == &ps->iNumMicsPerArray)
            bMicsRead = bRead;
    }
    // Has to be settled first: the next check divides by the array number.
    if (ps->iArrayNumber < 1 || ps->iArrayNumber > 10)
    {
        warnInt("Advanced Localization array number %d is not available. Set to %d.", ps->iArrayNumber, 2);
        ps->iArrayNumber = 2;
    }
    // The microphones of an array must exist: at most the microphones per
    // array (a huge count would also overflow the pair count).
    const int iPerArray = iNumMicInternal / ps->iArrayNumber;
    // The limit does not go below 2, as an array needs one pair and the span M - 1 is a divisor
    // further down. With 8 microphones and 2 arrays the limit is 4; with 3 microphones and 2
    // arrays it is 2 rather than 1.
    const int iMaxMics = iPerArray > 2 ? iPerArray : 2;
    if (bMicsRead && (ps->iNumMicsPerArray < 2 || ps->iNumMicsPerArray > iMaxMics))
    {
        const int iSet = 4 < iMaxMics ? 4 : iMaxMics;
        warnInt("Advanced Localization number of microphones per array %d is not available. Set to %d.", ps->iNumMicsPerArray,
                iSet);
        ps->iNumMicsPerArray = iSet;
    }
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // replaced as well. The other floating-point checks here use the same form.
    if (!(ps->fCpsdSmoothConstantdBSec >= 0.0f))
    {
        warnFloat("Advanced Localization Cpsd smoothing in dB %f is not available. Set to 500.", ps->fCpsdSmoothConstantdBSec);
        ps->fCpsdSmoothConstantdBSec = 500.0f;
    }
    // Every searched lag, up to (M - 1) D, must lie inside the N-point GCC:
    // (M - 1) D < N/2.
    const int iSpan = ps->iNumMicsPerArray - 1;
    // With N = 512 and 4 microphones this gives 255 / 3 = 85, so the outermost pair searches at
    // most 255 lags to either side and positive and negative lags do not meet in the circular GCC.
    // N is at least 4 here, so the result is not negative.
    const int iMaxDelay = (N / 2 - 1) / iSpan;
    if (ps->iMaxDiscreteDelay < 0 || ps->iMaxDiscreteDelay > iMaxDelay)
    {
        const int iSet = 3 <= iMaxDelay ? 3 : (iMaxDelay > 0 ? iMaxDelay : 0);
        warnInt("Advanced Localization maximum discrete delay %d is not available. Set to %d.", ps->iMaxDiscreteDelay, iSet);
        ps->iMaxDiscreteDelay = iSet;
    }
    if (ps->iGccWeightType != 0 && ps->iGccWeightType != 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Advanced Localization weight type %d is not available. Set to 0 (PHAT cross mixture "
                             "weighting).",
                             int(ps->iGccWeightType));
        ps->iGccWeightType = 0;
    }
    // Cross mixture weighting uses the magnitudes of the one other array, so it needs exactly two.
    // This comes after the range check because that check turns an unknown type into 0.
    if (ps->iGccWeightType == 0 && ps->iArrayNumber != 2)
    {
        TovixAlgCoreMessage("Advanced Localization PHAT cross mixture weight type is not available. Set to 1 (PHAT "
                            "weighting)",
                            TOVIX_MESSAGE_WARNING);
        ps->iGccWeightType = 1;
    }
    if (!(ps->fCrossMixtureWeightFactor >= 0.0f))
    {
        warnFloat("Advanced Localization cross mixture weight factor %f is not available. Set to 0.2.", ps->fCrossMixtureWeightFactor);
        ps->fCrossMixtureWeightFactor = 0.2f;
    }
    // Largest half-width of the energy window that keeps it short of lag N/2 even around an
    // outermost peak: for N = 512, span 3 and delay 3 it is 256 - 9 - 1 = 246.
    const int iMaxPeak = N / 2 - iSpan * ps->iMaxDiscreteDelay - 1;
    if (ps->iReliabilityTest1PeakIndexLimit < 0 || ps->iReliabilityTest1PeakIndexLimit > iMaxPeak)
    {
        warnInt("Advanced Localization reliability test 1 peak index limit %d is not available. Set to %d.",
                ps->iReliabilityTest1PeakIndexLimit, 1);
        ps->iReliabilityTest1PeakIndexLimit = 1;
    }
    if (!(ps->fReliabilityTest1ThresholdFactor >= 0.0f && ps->fReliabilityTest1ThresholdFactor <= 4.0f * static_cast<T_FLOAT>(N)))
    {
        warnFloat("Advanced Localization reliability test 1 threshold factor %f is not available. Set to 75.", ps->fReliabilityTest1ThresholdFactor);
        ps->fReliabilityTest1ThresholdFactor = 75.0f;
    }
    if (!(ps->fReliabilityTest2SmoothConstantdBSec >= 0.0f))
    {
        warnFloat("Advanced Localization reliability test 2 Gcc smoothing in dB %f is not available. Set to 500.",
                  ps->fReliabilityTest2SmoothConstantdBSec);
        ps->fReliabilityTest2SmoothConstantdBSec = 500.0f;
    }
    if (!(ps->fReliabilityTest2Threshold >= 0.0f && ps->fReliabilityTest2Threshold < 1.0f))
    {
        warnFloat("Advanced Localization reliability test 2 threshold %f is not available. Set to 0.9.", ps->fReliabilityTest2Threshold);
        ps->fReliabilityTest2Threshold = 0.9f;
    }
    // A velocity of 0 would make every expected delay infinite.
    if (!(ps->fLocSoundVelocity > 0.0f) || !std::isfinite(ps->fLocSoundVelocity))
    {
        warnFloat("Advanced Localization sound velocity %f is not available. Set to 343.", ps->fLocSoundVelocity);
        ps->fLocSoundVelocity = 343.0f;
    }
    if (!(ps->fLocMaximumSpatialIterationStep >= 0.0f))
    {
        warnFloat("Advanced Localization spatial iteration threshold %f is not available. Set to 0.01.", ps->fLocMaximumSpatialIterationStep);
        ps->fLocMaximumSpatialIterationStep = 0.01f;
    }
    if (ps->iLocMaximumIterations < 0)
    {
        warnInt("Advanced Localization maximum iterations counter value %d is not available. Set to %d.", ps->iLocMaximumIterations,
                10);
        ps->iLocMaximumIterations = 10;
    }
    // The step counter starts again once it passes the maximum number of iterations, so a larger
    // lock value could not take effect.
    if (ps->iLocDelayLockCounterValue < 0 || ps->iLocDelayLockCounterValue > ps->iLocMaximumIterations)
    {
        warnInt("Advanced Localization delay locking counter value %d is not available. Set to %d.", ps->iLocDelayLockCounterValue, 0);
        ps->iLocDelayLockCounterValue = 0;
    }
    if (!(ps->fLocPositionSmoothConstantdBPerSecond >= 0.0f))
    {
        warnFloat("Advanced Localization position smoothing in dB %f is not available. Set to 500.", ps->fLocPositionSmoothConstantdBPerSecond);
        ps->fLocPositionSmoothConstantdBPerSecond = 500.0f;
    }
    if (!(ps->fLocMaximumPositionVariance >= 0.0f))
    {
        warnFloat("Advanced Localization maximum position variance %f is not available. Set to 0.02.", ps->fLocMaximumPositionVariance);
        ps->fLocMaximumPositionVariance = 0.02f;
    }
}

// Prepares the parts of each pair's position equation that depend on geometry alone. A path
// difference d = r_j - r_k, squared twice to remove the roots, gives d^4 - 2 d^2 (r_j^2 + r_k^2) +
// (r_j^2 - r_k^2)^2 = 0, a second-degree polynomial in x and y. It must run after the microphone
// positions are read and before the first search, and its pair order must match the one in
// startSearch.
void pairConstants(tLocadv* ps)
{
    const int M = ps->iNumMicsPerArray;
    T_FLOAT** p = ps->ppfLocadvMicPos;
    // Squared spacing of the first two microphones; startSearch takes this one value as the
    // spacing of whichever adjacent pair it starts from.
    ps->fMicDistanceSquared = (p[0][1] - p[0][0]) * (p[0][1] - p[0][0]) + (p[1][1] - p[1][0]) * (p[1][1] - p[1][0]);
    int q = 0;
    for (int j = 0; j + 1 < M; ++j)
        for (int k = j + 1; k < M; ++k, ++q)
        {
            const T_FLOAT xj = p[0][j], yj = p[1][j], xk = p[0][k], yk = p[1][k];
            const T_FLOAT Xm = xj - xk, Ym = yj - yk;
            // The part of r_j^2 - r_k^2 that does not depend on the talker; the full difference is
            // z - 2 x Xm - 2 y Ym. Squaring that gives the products stored below.
            const T_FLOAT z = xj * xj + yj * yj - xk * xk - yk * yk;
            ps->pfLocadvXm[q] = Xm;
            ps->pfLocadvYm[q] = Ym;
            ps->pfLocadvXp[q] = xj + xk;
            ps->pfLocadvYp[q] = yj + yk;
            ps->pfLocadvZp[q] = xj * xj + yj * yj + xk * xk + yk * yk;
            ps->pfLocadvZm[q] = z * z;
            ps->ppfLocadvPMj[0][q] = z * Xm;
            ps->ppfLocadvPMj[1][q] = z * Ym;
            ps->ppfLocadvPMl[0][q] = Xm * Xm;
            ps->ppfLocadvPMl[1][q] = Ym * Ym;
            // The factor of x*y contains no delay, so it is set once here while startSearch fills
            // the other five rows. It is 0 for a pair parallel to either axis.
            ps->ppfLocadvFactMat[1][q] = 8.0f * Xm * Ym;
        }
}

T_FLOAT dist(T_FLOAT x, T_FLOAT y, T_FLOAT px, T_FLOAT py)
{
    return std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
}

// Expected delay of every pair at the accepted position of array m.
void expectedDelays(tLocadv* ps, int m)
{
    const int M = ps->iNumMicsPerArray;
    T_FLOAT** p = ps->ppfLocadvMicPos;
    const T_FLOAT x = ps->ppfLocadvActualPos[m][0], y = ps->ppfLocadvActualPos[m][1];
    // Turns metres into samples, about 46.6 samples per metre at 16 kHz and 343 m/s. A talker 0.05
    // m nearer to the first microphone of a pair gives about -2.3 samples. These outputs are in
    // samples, whereas pppfLocadvDelays holds metres.
    const T_FLOAT fScale = ps->fSampleRate / ps->fLocSoundVelocity;
    for (int k = 0; k + 1 < M; ++k)
        for (int l = 0; l < M - 1 - k; ++l)
            ps->ppfLocadvDelaysOut[m][k][l] =
                (dist(x, y, p[0][k], p[1][k]) - dist(x, y, p[0][k + 1 + l], p[1][k + 1 + l])) * fScale;
}

// Stage 1 for one pair of every array.
void estimatePair(tLocadv* ps, int j, int l)
{
    const int A = ps->iArrayNumber, K = ps->iNumSubbands, N = ps->iGccLength;
    const int D = ps->iMaxDiscreteDelay;
    // The search range grows with the distance between the microphone indices: with D = 3,
    // neighbours search lags -3 to 3 and the pair (0, 3) searches -9 to 9.
    const int Lmax = (l + 1) * D;
    // Each setting is loaded once per call, so all arrays handled in this call work with the same
    // values.
    const T_FLOAT fBeta = TovixAlgCoreFieldLoad(&ps->fCpsdSmoothFactor);
    const T_FLOAT fGamma = TovixAlgCoreFieldLoad(&ps->fReliabilityTest2SmoothFactor);
    const T_FLOAT fAlpha = TovixAlgCoreFieldLoad(&ps->fCrossMixtureWeightFactor);
    // The test for two arrays is repeated here because the weight type is loaded afresh, and 1 - m
    // below is a valid index only for two arrays.
    const bool bMix = TovixAlgCoreFieldLoad(&ps->iGccWeightType) == 0 && A == 2;
    const T_FLOAT fT1 = TovixAlgCoreFieldLoad(&ps->fReliabilityTest1ThresholdFactor);
    const T_FLOAT fT2 = TovixAlgCoreFieldLoad(&ps->fReliabilityTest2Threshold);
    int T = TovixAlgCoreFieldLoad(&ps->iReliabilityTest1PeakIndexLimit);
    // Keeps the window of 2T + 1 lags shorter than N, so no sample is counted twice and one wrap
    // of the index is enough.
    T = T < 0 ? 0 : T > N / 2 - 1 ? N / 2 - 1 : T;
    // Magnitudes of all arrays are finished before any weight is formed, since with cross mixture
    // the weights of array 0 need this frame's magnitudes of array 1.
    for (int m = 0; m < A; ++m)
    {
        tTovixAlgCoreComplex* S = ps->ppppcLocadvCpsdSmoothedTemp[m][j][l];
        // S = (1 - beta) S + beta X_j conj(X_k)
        TovixPalSmoothCrossSpectrum1DComplex(ps->ppcLocadvSigsel[m][j], ps->ppcLocadvSigsel[m][j + 1 + l], S, K,
                                             1.0f - fBeta);
        TovixPal1DComplexMagnitudeToDest(S, ps->ppfLocadvPsdTemp[m], K);
    }
    // Weights from the magnitudes floored at 1e-15 (the floor is applied
    // here, in the one pass over the bins; the stored magnitudes are the
    // unfloored ones).
    for (int m = 0; m < A; ++m)
    {
        T_FLOAT* __restrict W = ps->ppfLocadvWeightFunc[m];
        const T_FLOAT* __restrict P0 = ps->ppfLocadvPsdTemp[m];
        if (bMix)
        {
            const T_FLOAT* __restrict P1 = ps->ppfLocadvPsdTemp[1 - m];
            for (int k = 0; k < K; ++k)
            {
                const T_FLOAT p0 = P0[k] > kTiny ? P0[k] : kTiny;
                const T_FLOAT p1 = P1[k] > kTiny ? P1[k] : kTiny;
                // Bins in which the other array is louder count less. With a factor of 0.2,
                // magnitudes 1 here and 10 there give a weight of 1/3, against 1 for plain PHAT.
                W[k] = 1.0f / (p0 + fAlpha * p1);
            }
        }
        else
            for (int k = 0; k < K; ++k)
                W[k] = 1.0f / (P0[k] > kTiny ? P0[k] : kTiny);
        TovixPalMult1DComplexWith1DFloatToDest(W, ps->ppppcLocadvCpsdSmoothedTemp[m][j][l], ps->ppcLocadvCpsdWeight[m],
                                               K);
    }
    for (int m = 0; m < A; ++m)
    {
        T_FLOAT* G = ps->ppfLocadvGcc[m];
        TovixAlgCorePalFftInverseReal(ps->psFft, ps->ppcLocadvCpsdWeight[m], G);
        // Negative lags sit at the end of the circular GCC, so the search starts at lag -Lmax,
        // index N - Lmax. For Lmax = 0 that index would be N, one past the end, hence the separate
        // case. On equal values the most negative lag is kept.
        int q = Lmax > 0 ? N - Lmax : 0;
        T_FLOAT fBest = G[q];
        for (int L = -Lmax + 1; L <= Lmax; ++L)
        {
            const int i = L >= 0 ? L : N + L;
            if (G[i] > fBest)
            {
                fBest = G[i];
                q = i;
            }
        }
        // Turns the index back into a signed lag: with N = 512 and Lmax = 9, index 505 becomes -7
        // and index 5 stays 5. This is unambiguous because Lmax is below N/2.
        const int iLag = q < N - Lmax ? q : q - N;
        const T_FLOAT E = TovixPalGetSumOfSquares1DFloat(G, N);
        T_FLOAT Ep = 0.0f;
        for (int u = q - T; u <= q + T; ++u)
        {
            const int i = u < 0 ? u + N : u > N - 1 ? u - N : u;
            Ep += G[i] * G[i];
        }
        // First test: the energy around the peak relative to the rest must exceed a threshold that
        // grows with the mean energy of the GCC. With E = 1, N = 512 and a factor of 75 the
        // threshold is about 0.146, so the window must hold roughly 13% of the energy. A GCC of
        // zeros gives 0/0, and the comparison with NaN rejects it.
        bool bTrusted = Ep / (E - Ep) > (E / static_cast<T_FLOAT>(N)) * fT1;
        // Second test: the same lag has to win repeatedly. Each lag keeps a score between 0 and 1
        // that rises when it is the peak and decays when another lag is. With a factor of 0.5 a
        // new lag scores about 0.5, 0.75, 0.875 and 0.9375, so it passes a threshold of 0.9 in the
        // fourth frame. Frames that fail the first test leave the scores untouched.
        if (bTrusted)
        {
            // Entries decay geometrically while their lag is not seen; they
            // are held at the reset value 1e-15 instead of sinking into
            // subnormal numbers (slow where the processing thread does not
            // flush them), far below any threshold in [0, 1).
            T_FLOAT* H = ps->ppppfLocadvGccSmoothedTemp[m][j][l];
            const int v = iLag + Lmax;
            // Taken before the loop, which also decays the winning entry; the raised score is
            // written back afterwards.
            const T_FLOAT fPeak = H[v] + fGamma * (1.0f - H[v]);
            for (int u = 0; u <= 2 * Lmax; ++u)
            {
                const T_FLOAT h = H[u] - fGamma * H[u];
                H[u] = h > kTiny ? h : kTiny;
            }
            H[v] = fPeak;
            bTrusted = H[v] > fT2;
        }
        if (bTrusted)
        {
            T_FLOAT* y = ps->pfLocadvCoefficients;
            // The neighbours are read with a circular index, so they exist even when the peak lies
            // at index 0, at N - 1 or at the edge of the search range.
            y[0] = G[q - 1 < 0 ? q - 1 + N : q - 1];
            y[1] = G[q];
            y[2] = G[q + 1 > N - 1 ? q + 1 - N : q + 1];
            // Vertex of the parabola through the three points, as an offset from the peak lag. For
            // values 0.6, 1.0 and 0.8 the offset is -0.2 / -1.2, about 0.17, towards the higher
            // neighbour.
            const T_FLOAT fTau = static_cast<T_FLOAT>(iLag) + (y[0] - y[2]) / (2.0f * y[0] - 4.0f * y[1] + 2.0f * y[2]);
            // At the edge of the search range the outer neighbour can be higher than the peak,
            // which throws the vertex far off; such a result is dropped. Three equal values give
            // NaN, which fails both comparisons.
            bTrusted = fTau >= static_cast<T_FLOAT>(-Lmax) && fTau <= static_cast<T_FLOAT>(Lmax);
            if (bTrusted)
            {
                // Stored as a path difference in metres, the unit of the position equations: a lag
                // of 2 samples at 16 kHz and 343 m/s becomes about 0.043 m. It is positive when
                // the talker is nearer to the second microphone of the pair.
                ps->pppfLocadvDelays[m][j][l] = fTau / ps->fSampleRate * ps->fLocSoundVelocity;
                ps->pppiLocadvDelayFound[m][j][l] = 1;
                ps->piLocadvDelayCount[m] += 1;
            }
        }
        if (!bTrusted)
        {
            // The flag carries the rejection, as a delay of 0 is also a valid result for a talker
            // at equal distance from both microphones.
            ps->pppfLocadvDelays[m][j][l] = 0.0f;
            ps->pppiLocadvDelayFound[m][j][l] = 0;
        }
    }
}

// Starts a search of array m from the trusted delays of this frame.
void startSearch(tLocadv* ps, int m)
{
    const int M = ps->iNumMicsPerArray;
    ps->pbLocadvIterActive[m] = 1;
    T_FLOAT* d = ps->pfLocadvDelayVector;
    int q = 0;
    for (int j = 0; j + 1 < M; ++j)
        for (int l = 0; l < M - 1 - j; ++l, ++q)
        {
            d[q] = ps->pppfLocadvDelays[m][j][l];
            // Becomes the pair's weight in each step of this search: 0 removes an untrusted pair
            // from both the error and the gradient.
            ps->piLocadvDelayFoundVec[q] = ps->pppiLocadvDelayFound[m][j][l] ? 1.0f : 0.0f;
        }
    T_FLOAT** F = ps->ppfLocadvFactMat;
    for (int p = 0; p < ps->iNumMicPairs; ++p)
    {
        const T_FLOAT d2 = d[p] * d[p];
        // Overwritten with its square, which is what the equations need. The sign is lost here, so
        // each equation also holds for the mirrored delay, and the starting point steers the
        // search to the right solution. The start estimate below therefore reads the signed delays
        // from the pair table again.
        d[p] = d2;
        F[0][p] = 4.0f * (ps->ppfLocadvPMl[0][p] - d2);
        F[2][p] = 4.0f * (ps->ppfLocadvPMl[1][p] - d2);
        F[3][p] = 4.0f * (d2 * ps->pfLocadvXp[p] - ps->ppfLocadvPMj[0][p]);
        F[4][p] = 4.0f * (d2 * ps->pfLocadvYp[p] - ps->ppfLocadvPMj[1][p]);
        F[5][p] = d2 * d2 - 2.0f * d2 * ps->pfLocadvZp[p] + ps->pfLocadvZm[p];
    }
    // Far-field start on the line y = y0 from the first trusted adjacent
    // pair; without one (possible from five microphones on), or when the
    // estimate is not usable, from the last accepted position.
    T_FLOAT** pos = ps->ppfLocadvMicPos;
    const T_FLOAT* pfLim = ps->ppfLocadvPosLimits[m];
    const T_FLOAT y0 = ps->ppfLocadvIniPos[m][1];
    bool bStarted = false;
    for (int i = 0; i + 1 < M && !bStarted; ++i)
    {
        if (!ps->pppiLocadvDelayFound[m][i][0])
            continue;
        const T_FLOAT dd = ps->pppfLocadvDelays[m][i][0];
        // A path difference longer than the microphone spacing makes the root NaN; x is then not
        // finite and the start falls back to the last accepted position.
        const T_FLOAT s = std::sqrt(ps->fMicDistanceSquared - dd * dd);
        const T_FLOAT dx = pos[0][i + 1] - pos[0][i], dy = pos[1][i + 1] - pos[1][i];
        const T_FLOAT mx = 0.5f * (pos[0][i] + pos[0][i + 1]), my = 0.5f * (pos[1][i] + pos[1][i + 1]);
        // Intersects the direction of arrival, taken from the middle of the pair, with the line y
        // = y0. For microphones at x = 0 and 0.05, y0 = 0.4 and dd = 0.03, s is 0.04 and x = 0.4 *
        // 0.75 + 0.025 = 0.325; with dd = 0 it is 0.025, straight ahead of the pair.
        const T_FLOAT x = (y0 - my) * (dx * dd - dy * s) / (dd * dy + dx * s) + mx;
        if (std::isfinite(x) && x >= pfLim[1] && x <= pfLim[0])
        {
            ps->ppfLocadvPosVectors[m][0] = x;
            ps->ppfLocadvPosVectors[m][1] = y0;
            bStarted = true;
        }
        // The first trusted adjacent pair decides: when its estimate is rejected, later pairs are
        // not tried.
        break;
    }
    if (!bStarted)
    {
        ps->ppfLocadvPosVectors[m][0] = ps->ppfLocadvActualPos[m][0];
        ps->ppfLocadvPosVectors[m][1] = ps->ppfLocadvActualPos[m][1];
    }
}

// One Gauss-Newton step of array m.
void step(tLocadv* ps, int m)
{
    const int P = ps->iNumMicPairs;
    T_FLOAT** F = ps->ppfLocadvFactMat;
    T_FLOAT x = ps->ppfLocadvPosVectors[m][0], y = ps->ppfLocadvPosVectors[m][1];
    for (int p = 0; p < P; ++p)
    {
        const T_FLOAT w = ps->piLocadvDelayFoundVec[p];
        // The residual of each pair's equation at the current point; the two rows below are its
        // derivatives by x and by y.
        ps->pfLocadvEVec[p] =
            w * (F[0][p] * x * x + F[1][p] * x * y + F[2][p] * y * y + F[3][p] * x + F[4][p] * y + F[5][p]);
        ps->ppfLocadvNEMat[0][p] = w * (2.0f * F[0][p] * x + F[1][p] * y + F[3][p]);
        ps->ppfLocadvNEMat[1][p] = w * (F[1][p] * x + 2.0f * F[2][p] * y + F[4][p]);
    }
    // A rank-deficient gradient gives no step; it is not taken as
    // convergence.
    const bool bRank =
        TovixPalPseudoInverse2DFloat(ps->ppfLocadvNEMat, ps->ppfPseudInvBuffer, ps->ppfLocadvPInvert, 2, P) == 0;
    bool bConverged = false;
    if (bRank)
    {
        // The gradient is stored as 2 rows by P columns, so its pseudo-inverse has to be
        // transposed to map the P residuals onto the two coordinates. The result overwrites the
        // gradient, which the next step computes anew.
        TovixPalTranspose2DFloat(ps->ppfLocadvPInvert, ps->ppfLocadvNEMat, 2, P);
        TovixPalMatrixVectorMult2DFloatToDest(ps->ppfLocadvNEMat, ps->pfLocadvEVec, ps->pfLocadItstep, 2, P);
        x -= ps->pfLocadItstep[0];
        y -= ps->pfLocadItstep[1];
        ps->ppfLocadvPosVectors[m][0] = x;
        ps->ppfLocadvPosVectors[m][1] = y;
        ps->fItStepNorm =
            std::sqrt(ps->pfLocadItstep[0] * ps->pfLocadItstep[0] + ps->pfLocadItstep[1] * ps->pfLocadItstep[1]);
        // The comparison is strict, so a threshold of 0 is not met by any step and the search runs
        // to its iteration limit. A NaN step compares false and likewise does not count as
        // convergence.
        bConverged = TovixAlgCoreFieldLoad(&ps->fLocMaximumSpatialIterationStep) > ps->fItStepNorm;
    }
    if (bConverged)
    {
        ps->pbLocadvIterActive[m] = 0;
        const T_FLOAT* pfLim = ps->ppfLocadvPosLimits[m];
        // A result outside the limits ends the search but leaves the smoothed and the accepted
        // position as they were.
        if (x >= pfLim[1] && x <= pfLim[0] && y >= pfLim[3] && y <= pfLim[2])
        {
            if (TovixAlgCoreFieldLoad(&ps->bLocPositionSmoothEnabled))
            {
                const T_FLOAT fLambda = TovixAlgCoreFieldLoad(&ps->fLocPositionSmoothFactor);
                T_FLOAT* S = ps->ppfLocadvSmoothPos[m];
                // The smoothed point moves first and is then compared with the new result, so a
                // jump is accepted only once smoothing has caught up. With a factor of 0.5 and a
                // result 0.06 m away, the point ends 0.03 m off, above the default 0.02, and the
                // old position stays; the same result from the next search leaves 0.015 m and is
                // accepted.
                S[0] += fLambda * (x - S[0]);
                S[1] += fLambda * (y - S[1]);
                ps->fPosDeviation = dist(S[0], S[1], x, y);
                if (ps->fPosDeviation <= TovixAlgCoreFieldLoad(&ps->fLocMaximumPositionVariance))
                {
                    ps->ppfLocadvActualPos[m][0] = S[0];
                    ps->ppfLocadvActualPos[m][1] = S[1];
                    expectedDelays(ps, m);
                }
            }
            else
            {
                // The expected delays follow the accepted position here too.
                ps->ppfLocadvActualPos[m][0] = x;
                ps->ppfLocadvActualPos[m][1] = y;
                expectedDelays(ps, m);
            }
        }
        ps->piLocadvCounter[m] = 0;
        // Lets the next frame with enough trusted delays start a new search.
        ps->pbLocadvGetNewDelays[m] = 1;
        return;
    }
    // Counts unfinished steps, including those without a usable gradient. A restart with fresh
    // delays does not clear it, so the limit below spans such restarts.
    ps->piLocadvCounter[m] += 1;
    // Up to the lock value, each frame with enough trusted delays restarts the search; beyond it
    // the current delays are kept so the iteration can settle. With 0 they are locked after the
    // first unfinished step, with 2 after the third.
    if (ps->piLocadvCounter[m] > TovixAlgCoreFieldLoad(&ps->iLocDelayLockCounterValue))
        ps->pbLocadvGetNewDelays[m] = 0;
    // Gives up and leaves the accepted position alone. With a limit of 10 this happens at the
    // eleventh unfinished step. It has to follow the lock above, since it releases that lock
    // again.
    if (ps->piLocadvCounter[m] > TovixAlgCoreFieldLoad(&ps->iLocMaximumIterations))
    {
        ps->pbLocadvIterActive[m] = 0;
        ps->pbLocadvGetNewDelays[m] = 1;
        ps->piLocadvCounter[m] = 0;
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhLocadvGetType()
{
    return &kType;
}

tLocadv* TovixAlgCoreSpeechenhIccSigenhLocadvInit(const tTovixAlgCoreConfig* psConfig,
                                                  tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                  T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
                                                  T_INT iFrameshift, T_INT iNumMicInternal)
{
    TovixAlgCoreMessage("Initialization of the ICC Advanced localization module...", TOVIX_MESSAGE_DEBUG);
    // An FFT length of at least 4 keeps N/2 - 1 positive for the lag limits, and the negated
    // comparison also refuses a NaN sample rate.
    if (iFftOrder < 4 || iNumSubbands < 1 || iFrameshift < 1 || iNumMicInternal < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tLocadv* ps = TovixAlgCoreModuleCreate<tLocadv>(&kType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    // The GCC is as long as the subband FFT, so one lag is one sample and the delays need no
    // rescaling.
    ps->iGccLength = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMicInternal = iNumMicInternal;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    readScalars(ps, psConfig, iFftOrder, iNumMicInternal);
    // Sizes the flat pair tables, so it follows the final microphone count and precedes the
    // allocation: 4 microphones give 6 pairs.
    ps->iNumMicPairs = ps->iNumMicsPerArray * (ps->iNumMicsPerArray - 1) / 2;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    const int A = ps->iArrayNumber, M = ps->iNumMicsPerArray;
    const T_FLOAT kX[4] = {0.0f, 0.05f, 0.1f, 0.15f};
    // Built-in geometry, a row with 5 cm spacing, is written before the position table is read so
    // that configured values replace it. Both loops stop at the size of the constant tables, as
    // the settings allow more microphones and arrays.
    for (int j = 0; j < M && j < 4; ++j)
        ps->ppfLocadvMicPos[0][j] = kX[j];
    const T_FLOAT kIni[2][2] = {{-0.4f, 0.4f}, {0.4f, 0.4f}};
    const T_FLOAT kLim[2][4] = {{0.4f, -0.2f, 0.5f, 0.1f}, {0.35f, -0.25f, 0.5f, 0.1f}};
    for (int a = 0; a < A && a < 2; ++a)
    {
        ps->ppfLocadvIniPos[a][0] = kIni[a][0];
        ps->ppfLocadvIniPos[a][1] = kIni[a][1];
        for (int k = 0; k < 4; ++k)
            ps->ppfLocadvPosLimits[a][k] = kLim[a][k];
    }
    TovixAlgCoreParamTableRead(&kPositionsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    pairConstants(ps);
    // Converts the settings per second into the weight a new value gets in one frame, which is why
    // sample rate and frame shift are needed.
    ps->fCpsdSmoothFactor = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fCpsdSmoothConstantdBSec, fSampleRate, iFrameshift);
    ps->fReliabilityTest2SmoothFactor =
        TovixAlgCoreMathDbPerSecondToSmoothing(ps->fReliabilityTest2SmoothConstantdBSec, fSampleRate, iFrameshift);
    // A factor of 1 makes the smoothed point equal to the newest result, so its deviation is 0.
    ps->fLocPositionSmoothFactor =
        ps->bLocPositionSmoothEnabled
            ? TovixAlgCoreMathDbPerSecondToSmoothing(ps->fLocPositionSmoothConstantdBPerSecond, fSampleRate, iFrameshift)
            : 1.0f;
    ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, ps->iGccLength, TOVIX_PAL_FFT_REAL);
    if (ps->psFft == nullptr)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Comes last because it copies the initial positions, which have to be read by then.
    TovixAlgCoreSpeechenhIccSigenhLocadvReset(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccSigenhLocadvProcess(tLocadv* ps, tTovixAlgCoreComplex** ppcMic)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int A = ps->iArrayNumber, M = ps->iNumMicsPerArray, K = ps->iNumSubbands;
    // estimatePair only increments these counts, so they have to start from zero in every frame.
    TovixPalSet1DIntToZero(ps->piLocadvDelayCount, A);
    // Input channels are dealt out array by array: with 4 per array, channel 5 is microphone 1 of
    // array 1. When fewer channels exist than the arrays hold, the remaining spectra keep the
    // zeros set by Reset.
    const int iMics = ps->iNumMicInternal < A * M ? ps->iNumMicInternal : A * M;
    for (int i = 0; i < iMics; ++i)
        TovixPalCopy1DComplex(ppcMic[i], ps->ppcLocadvSigsel[i / M][i % M], K);
    for (int j = 0; j + 1 < M; ++j)
        for (int l = 0; l < M - 1 - j; ++l)
            estimatePair(ps, j, l);
    TovixAlgCoreSpeechenhIccSigenhLocadvEstimatePositions(ps);
}

void TovixAlgCoreSpeechenhIccSigenhLocadvEstimatePositions(tLocadv* ps)
{
    for (int m = 0; m < ps->iArrayNumber; ++m)
    {
        // A search starts from at least four trusted pairs. Three microphones form just three
        // pairs, so arrays with fewer than four microphones do not get here. A search that is
        // still running is replaced by the fresh delays unless they are locked.
        if (ps->pbLocadvGetNewDelays[m] && ps->piLocadvDelayCount[m] > 3)
            startSearch(ps, m);
        // Runs in the same frame as the start, so a new search takes its first step at once;
        // without a new start, a running search continues with its stored factors.
        if (ps->pbLocadvIterActive[m])
            step(ps, m);
    }
}

// Returns the running state to its starting point and keeps the settings, the geometry and the
// FFT. The per-pair delays and flags are left alone because estimatePair rewrites them for every
// pair in each frame.
int TovixAlgCoreSpeechenhIccSigenhLocadvReset(tLocadv* ps)
{
    const int A = ps->iArrayNumber, M = ps->iNumMicsPerArray, K = ps->iNumSubbands;
    const int D = ps->iMaxDiscreteDelay;
    const tTovixAlgCoreComplex cStart = {kTiny, kTiny};
    for (int a = 0; a < A; ++a)
    {
        for (int i = 0; i < M; ++i)
            TovixPalSet1DComplexToZero(ps->ppcLocadvSigsel[a][i], K);
        for (int j = 0; j + 1 < M; ++j)
            for (int l = 0; l < M - 1 - j; ++l)
            {
                TovixPalSet1DComplexToComplex(ps->ppppcLocadvCpsdSmoothedTemp[a][j][l], cStart, K);
                // Covers exactly the lags this pair searches; the rest of the row is not used.
                TovixPalSet1DFloatToValue(ps->ppppfLocadvGccSmoothedTemp[a][j][l], 2 * (l + 1) * D + 1, kTiny);
            }
        for (int c = 0; c < 2; ++c)
        {
            ps->ppfLocadvSmoothPos[a][c] = ps->ppfLocadvIniPos[a][c];
            ps->ppfLocadvActualPos[a][c] = ps->ppfLocadvIniPos[a][c];
        }
        // Must be set, otherwise no search could start after the reset.
        ps->pbLocadvGetNewDelays[a] = 1;
        ps->piLocadvCounter[a] = 0;
        ps->pbLocadvIterActive[a] = 0;
    }
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhLocadvFree(tLocadv* ps)
{
    if (ps == nullptr)
        return 0;
    // The FFT is not among the module's arrays and is released separately, before the structure
    // that holds its pointer. If that fails, the error is returned with the module still intact,
    // so the caller can try again.
    if (ps->psFft != nullptr)
    {
        const int r = TovixAlgCorePalFftFree(ps->psFft);
        if (r != 0)
            return r;
        ps->psFft = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
