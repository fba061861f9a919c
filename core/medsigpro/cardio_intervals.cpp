/*
 * Turns histogram copies and extracted heart-rate figures into what a plot needs: interval sizes,
 * point coordinates, bar edges and scales, axis limits and label text. The functions keep no state
 * of their own; results go to the return value or to memory the caller owns. Both point builders
 * read the ring through TovixCardioNewest, so their points run from the newest value back in time.
 * The limit functions refine values that the caller carries from call to call, with 0 meaning not
 * set yet, so the caller has to clear them before each new round.
 */
#include "core/medsigpro/cardio_intervals.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/runtime/shared_field.h"

// Sum of the counts of interval k (channel 0, every bin).
static double TovixCardioIntervalSum(const tTovixAlgCoreCommonHistogram* ps, T_INT k)
{
    // k is not checked here; both callers reject an interval outside the histogram first.
    const T_FLOAT* pfCounts = ps->ppfHist[0][k];
    double dSum = 0.0;
    for (T_INT b = 0; b < ps->iNumBins; b++)
        dSum += pfCounts[b];
    return dSum;
}

T_INT TovixCardioIntervalLength(const tTovixAlgCoreCommonHistogram* ps, T_INT k)
{
    const T_INT K = ps->iNumIntervalsHist;
    if (k < 0 || k >= K)
        return 0;
    // The product is widened so that it cannot overflow T_INT, and it is formed before the
    // division so that the last interval is exactly L: L = 100 and K = 3 give 33, 66 and 100.
    return (T_INT)(((long long)(k + 1) * ps->iLengthBuffer) / K);
}

T_INT TovixCardioIntervalFull(const tTovixAlgCoreCommonHistogram* ps, T_INT k)
{
    const T_INT K = ps->iNumIntervalsHist;
    if (k < 0 || k >= K)
        return 0;
    // Here the division comes first, unlike in TovixCardioIntervalLength: L = 100 and K = 3 ask
    // for 33, 66 and 99 counts. These are the window sizes W that extract() uses for its figures.
    return TovixCardioIntervalSum(ps, k) >= (double)(ps->iLengthBuffer / K) * (double)(k + 1) ? 1 : 0;
}

T_INT TovixCardioIntervalHue(T_INT k, T_INT iNumIntervals, T_INT iSpan)
{
    if (iNumIntervals <= 1)
        return 120;
    // The step is a whole number, so K = 4 with a span of 240 gives the hues 120, 200, 280 and
    // 360.
    return k * (iSpan / (iNumIntervals - 1)) + 120;
}

T_FLOAT TovixCardioNewest(const tTovixAlgCoreCommonHistogram* ps, T_INT j)
{
    const T_INT L = ps->iLengthBuffer;
    // piPointBuffer holds the position after the newest value. The remainder keeps the sign of a
    // negative operand, so one added L is enough: L = 5, position 2 and j = 3 give -2, which
    // becomes entry 3.
    T_INT i = (ps->piPointBuffer[0] - 1 - j) % L;
    if (i < 0)
        i += L;
    return ps->ppfBuffer[0][i];
}

T_INT TovixCardioPoincarePoints(const tTovixAlgCoreCommonHistogram* ps, T_INT iCount, T_DOUBLE* pdX, T_DOUBLE* pdY)
{
    // More than L values would go round the ring again and repeat the newest ones.
    if (iCount > ps->iLengthBuffer)
        iCount = ps->iLengthBuffer;
    if (iCount < 2)
        return 0;
    // The older value of one point is the newer value of the next, so it is carried over and each
    // entry is read once: 0.80, 0.82, 0.79 give (0.80, 0.82) and (0.82, 0.79).
    T_FLOAT fNext = TovixCardioNewest(ps, 0);
    for (T_INT j = 0; j < iCount - 1; j++)
    {
        const T_FLOAT fOlder = TovixCardioNewest(ps, j + 1);
        pdX[j] = fNext;
        pdY[j] = fOlder;
        fNext = fOlder;
    }
    return iCount - 1;
}

T_INT TovixCardioTachogramUnit(T_FLOAT fMostNegative)
{
    if (fMostNegative >= -300.0f)
        return TOVIX_CARDIO_SECONDS;
    if (fMostNegative > -7200.0f)
        return TOVIX_CARDIO_MINUTES;
    return TOVIX_CARDIO_HOURS;
}

T_FLOAT TovixCardioTachogramFactor(T_INT iUnit)
{
    if (iUnit == TOVIX_CARDIO_MINUTES)
        return 1.0f / 60.0f;
    if (iUnit == TOVIX_CARDIO_HOURS)
        return 1.0f / 3600.0f;
    return 1.0f;
}

T_FLOAT TovixCardioTachogramPoints(const tTovixAlgCoreCommonHistogram* psRR,
                                   const tTovixAlgCoreCommonHistogram* psShown, T_INT iCount, T_DOUBLE* pdX,
                                   T_DOUBLE* pdY)
{
    // The count is held to the shorter of both rings, because each point takes one entry from
    // either.
    if (iCount > psRR->iLengthBuffer)
        iCount = psRR->iLengthBuffer;
    if (iCount > psShown->iLengthBuffer)
        iCount = psShown->iLengthBuffer;
    T_FLOAT fTime = 0.0f;
    for (T_INT j = 0; j < iCount; j++)
    {
        // The time is written before the duration is added, which puts the newest value at 0.
        // Durations of 0.8, 0.9 and 1.0 s, newest first, give 0, -0.8 and -1.7; the oldest
        // duration does not enter the axis.
        pdX[j] = -fTime;
        pdY[j] = TovixCardioNewest(psShown, j);
        fTime += TovixCardioNewest(psRR, j);
    }
    return iCount > 0 ? (T_FLOAT)pdX[iCount - 1] : 0.0f;
}

T_INT TovixCardioCoordinateColumns(const tTovixAlgCoreCommonHistogram* psRR,
                                   const tTovixAlgCoreCommonHistogram* psBPM)
{
    return psRR->iNumBins > psBPM->iNumBins ? psRR->iNumBins : psBPM->iNumBins;
}

T_DOUBLE TovixCardioBarScale(const tTovixAlgCoreCommonHistogram* ps, T_INT k, T_INT bDensity)
{
    // Counts mode is settled before k is looked at, so it yields 1 even for an interval that does
    // not exist.
    if (!bDensity)
        return 1.0;
    if (k < 0 || k >= ps->iNumIntervalsHist)
        return 0.0;
    const double dSum = TovixCardioIntervalSum(ps, k);
    if (dSum <= 0.0 || ps->fBinRes <= 0.0f)
        return 0.0;
    // With this factor the bar areas of the interval add up to 1: 200 counts in bins of 0.01 give
    // 0.5, so a bin of 20 counts is drawn 10 high.
    return 1.0 / (dSum * (double)ps->fBinRes);
}

void TovixCardioBarEdges(const tTovixAlgCoreCommonHistogram* ps, T_INT b, T_DOUBLE* pdLower, T_DOUBLE* pdUpper)
{
    *pdLower = (double)TovixAlgCoreCommonHistogramEdge(ps, b - 1);
    *pdUpper = (double)TovixAlgCoreCommonHistogramEdge(ps, b);
}

// The order has to follow the measure enum, since the titles are indexed by it and the search
// returns the index as the measure.
static const char* const kapcCardioMeasureTitles[TOVIX_CARDIO_NUM_MEASURES] = {
    "SDNN in milliseconds", "pNN50 in percent", "SDSD in milliseconds", "NN50",
    "HRV Triangular Index", "LF in percent",    "HF in percent",        "LF/HF"};

const char* TovixCardioMeasureTitle(T_INT iMeasure)
{
    if (iMeasure < 0 || iMeasure >= TOVIX_CARDIO_NUM_MEASURES)
        return nullptr;
    return kapcCardioMeasureTitles[iMeasure];
}

T_INT TovixCardioMeasureOfTitle(const char* pcTitle)
{
    if (pcTitle == nullptr)
        return -1;
    for (T_INT m = 0; m < TOVIX_CARDIO_NUM_MEASURES; m++)
        if (std::strcmp(pcTitle, kapcCardioMeasureTitles[m]) == 0)
            return m;
    return -1;
}

static void TovixCardioDash(char* pcText, T_INT iSize)
{
    // The dash needs two bytes with its terminator; a buffer of one byte gets the empty text.
    if (iSize >= 2)
        std::snprintf(pcText, (size_t)iSize, "-");
    else if (iSize == 1)
        pcText[0] = 0;
}

T_INT TovixCardioMeasureText(const tTovixAlgCoreCardioParameterExtraction* ps, T_INT iNumIntervals, T_INT iMeasure,
                             T_INT k, T_INT bFull, char* pcText, T_INT iSize)
{
    if (pcText == nullptr || iSize <= 0)
        return -1;
    if (ps == nullptr || k < 0 || k >= iNumIntervals || iMeasure < 0 || iMeasure >= TOVIX_CARDIO_NUM_MEASURES)
    {
        TovixCardioDash(pcText, iSize);
        return -1;
    }
    double dValue = 0.0;
    // The figures are loaded through the field helper because extract() may store new ones while a
    // window formats its text.
    switch (iMeasure)
    {
    case TOVIX_CARDIO_SDNN: dValue = TovixAlgCoreFieldLoad(&ps->ppfSDNN[0][k]); break;
    case TOVIX_CARDIO_PNN50: dValue = TovixAlgCoreFieldLoad(&ps->ppfpNN50[0][k]); break;
    case TOVIX_CARDIO_SDSD: dValue = TovixAlgCoreFieldLoad(&ps->ppfSDSD[0][k]); break;
    case TOVIX_CARDIO_NN50: dValue = TovixAlgCoreFieldLoad(&ps->ppfNN50[0][k]); break;
    case TOVIX_CARDIO_TRIANG: dValue = TovixAlgCoreFieldLoad(&ps->ppfHRVTriangIndex[0][k]); break;
    case TOVIX_CARDIO_LF: dValue = bFull ? TovixAlgCoreFieldLoad(&ps->ppfLF[0][k]) : 0.0; break;
    case TOVIX_CARDIO_HF: dValue = bFull ? TovixAlgCoreFieldLoad(&ps->ppfHF[0][k]) : 0.0; break;
    default:
        // The range check above leaves only LF/HF for this branch. HF is loaded again for the
        // division; should it have become 0 since the test, the result is not finite and the check
        // below still shows the dash.
        if (!bFull)
            dValue = 0.0;
        else if (TovixAlgCoreFieldLoad(&ps->ppfHF[0][k]) == 0.0f)
        {
            TovixCardioDash(pcText, iSize);
            return 0;
        }
        else
            dValue = (double)TovixAlgCoreFieldLoad(&ps->ppfLF[0][k]) / (double)TovixAlgCoreFieldLoad(&ps->ppfHF[0][k]);
        break;
    }
    if (!std::isfinite(dValue))
    {
        TovixCardioDash(pcText, iSize);
        return 0;
    }
    std::snprintf(pcText, (size_t)iSize, "%.*f", iMeasure == TOVIX_CARDIO_SDNN ? 1 : 2, dValue);
    return 0;
}

void TovixCardioHistLimits(const tTovixAlgCoreCommonHistogram* ps, T_INT k, T_INT bReference, T_FLOAT* pfLower,
                           T_FLOAT* pfUpper)
{
    if (k < 0 || k >= ps->iNumIntervalsHist)
        return;
    const T_FLOAT* pfCounts = ps->ppfHist[0][k];
    const T_INT Nb = ps->iNumBins;
    // 0 stands for a limit not taken yet. An interval without counts leaves the lower limit at 0,
    // so the next smaller interval can still set it.
    if (*pfUpper == 0.0f)
        *pfUpper = ps->fBinMax;
    // The limits follow the bars (TovixCardioBarEdges): bin b is drawn on
    // [edge b-1, edge b).
    if (*pfLower == 0.0f)
        for (T_INT b = 0; b < Nb; b++)
            if (pfCounts[b] > 0.0f)
            {
                *pfLower = TovixAlgCoreCommonHistogramEdge(ps, b - 1) - 5.0f * ps->fBinRes;
                break;
            }
    // Only an upper limit still at fBinMax is tightened; one that was moved before stays as it is.
    if (!bReference || *pfUpper != ps->fBinMax)
        return;
    for (T_INT b = Nb - 1; b >= 0; b--)
        if (pfCounts[b] > 0.0f)
        {
            *pfUpper = TovixAlgCoreCommonHistogramEdge(ps, b) + 5.0f * ps->fBinRes;
            break;
        }
}

// One axis of TovixCardioPointLimits.
static void TovixCardioAxisLimits(const T_DOUBLE* pd, T_INT iCount, T_INT bReference, T_DOUBLE dMargin,
                                  T_DOUBLE* pdMin, T_DOUBLE* pdMax)
{
    for (T_INT j = 0; j < iCount; j++)
    {
        // The test for 0 lets the first value in even when it is negative and would never exceed
        // the starting 0.
        if (pd[j] > *pdMax || *pdMax == 0.0)
            *pdMax = pd[j];
        if (bReference && (pd[j] < *pdMin || *pdMin == 0.0))
            *pdMin = pd[j];
    }
    // The minimum is lowered only when it stays at or above 0: with a margin of 0.1, 0.5 becomes
    // 0.4 while 0.05 is kept.
    if (*pdMin >= dMargin)
        *pdMin -= dMargin;
    *pdMax += dMargin;
}

void TovixCardioPointLimits(const T_DOUBLE* pdX, const T_DOUBLE* pdY, T_INT iCount, T_INT bReference,
                            T_DOUBLE dMargin, T_DOUBLE* pdLimits)
{
    if (pdX != nullptr)
        TovixCardioAxisLimits(pdX, iCount, bReference, dMargin, &pdLimits[0], &pdLimits[2]);
    TovixCardioAxisLimits(pdY, iCount, bReference, dMargin, &pdLimits[1], &pdLimits[3]);
}
