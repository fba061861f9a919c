#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_INTERVALS_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_INTERVALS_H
// Interval scheme shared by the heart-rate panels of the cardio window.
// Interval k (0 ... K-1) of a histogram is made of the newest
// N_k = ((k+1) L) div K values of its ring (channel 0).  A window hands the
// helpers the copy of a histogram the frames published
// (tTovixAlgCoreCommonHistogramShownScope) and loads the figures of the
// parameter extraction one word at a time; the helpers never allocate: the
// callers hand in preallocated coordinate rows.
#include "core/common/histogram.h"
#include "core/medsigpro/cardio_parameterextraction.h"
#include "core/runtime/types.h"

// N_k; 0 for k outside 0 ... K-1.
T_INT TovixCardioIntervalLength(const tTovixAlgCoreCommonHistogram* ps, T_INT k);
// 1 when the counts of interval k (channel 0, every bin) sum to at least
// (L div K)(k+1).
T_INT TovixCardioIntervalFull(const tTovixAlgCoreCommonHistogram* ps, T_INT k);
// Hue of interval k: k (iSpan div (K-1)) + 120; with K = 1 the single
// interval gets 120 (no division by zero).  iSpan is 240 (239 for the
// measure displays).
T_INT TovixCardioIntervalHue(T_INT k, T_INT iNumIntervals, T_INT iSpan);
// The j-th newest value of the ring of channel 0 (j = 0 the newest).
T_FLOAT TovixCardioNewest(const tTovixAlgCoreCommonHistogram* ps, T_INT j);
// Poincare points of the newest iCount values: point j is (value j, value
// j+1).  Writes iCount-1 points (0 when iCount < 2) and returns their number.
T_INT TovixCardioPoincarePoints(const tTovixAlgCoreCommonHistogram* ps, T_INT iCount, T_DOUBLE* pdX, T_DOUBLE* pdY);

// Units of the tachogram's time axis.
enum
{
    TOVIX_CARDIO_SECONDS = 0,
    TOVIX_CARDIO_MINUTES = 1,
    TOVIX_CARDIO_HOURS = 2
};
// Unit for the most negative time T (s): T >= -300 seconds, -7200 < T < -300
// minutes, T <= -7200 hours.
T_INT TovixCardioTachogramUnit(T_FLOAT fMostNegative);
// Factor from seconds to the unit (single precision as the axis uses it).
T_FLOAT TovixCardioTachogramFactor(T_INT iUnit);
// Tachogram of the newest iCount values of psShown: y_j the j-th newest
// value, x_j = -(sum of the j newest RR durations of psRR) in seconds, summed
// in single precision.  Returns the most negative time (0 for no points);
// pdX and pdY hold iCount entries.
T_FLOAT TovixCardioTachogramPoints(const tTovixAlgCoreCommonHistogram* psRR,
                                   const tTovixAlgCoreCommonHistogram* psShown, T_INT iCount, T_DOUBLE* pdX,
                                   T_DOUBLE* pdY);
// Columns a coordinate array needs to hold the bins of both histograms.
T_INT TovixCardioCoordinateColumns(const tTovixAlgCoreCommonHistogram* psRR,
                                   const tTovixAlgCoreCommonHistogram* psBPM);

// Factor that turns the counts of interval k into bar heights: 1 in counts
// mode, 1 / (S fBinRes) in density mode with S the sum of the interval's
// counts; 0 while the interval holds no value (S = 0), so the bars stay flat
// instead of dividing by zero.
T_DOUBLE TovixCardioBarScale(const tTovixAlgCoreCommonHistogram* ps, T_INT k, T_INT bDensity);

// Edges of the bar of bin b.  The histogram counts a value v in the first bin
// whose edge fBinMin + b fBinRes lies above v, so bin b >= 1 holds
// [fBinMin + (b-1) fBinRes, fBinMin + b fBinRes) and its bar is drawn there,
// on its values; bin 0 (everything below fBinMin) gets the bin width just
// below fBinMin.  The edges use the histogram's own single-precision edge
// arithmetic, so every counted value lies inside its bar.
void TovixCardioBarEdges(const tTovixAlgCoreCommonHistogram* ps, T_INT b, T_DOUBLE* pdLower, T_DOUBLE* pdUpper);

// Zoom of the histogram plot, called for the checked intervals from the
// largest down with the limits starting at 0: the upper limit starts at
// fBinMax; while the lower limit is 0 the lowest occupied bin of interval k
// sets it five bin widths below the lower edge of that bin's bar, and for the
// reference (largest checked) interval the highest occupied bin sets the
// upper limit five bin widths above the upper edge of its bar (bars as
// TovixCardioBarEdges places them).
void TovixCardioHistLimits(const tTovixAlgCoreCommonHistogram* ps, T_INT k, T_INT bReference, T_FLOAT* pfLower,
                           T_FLOAT* pfUpper);

// Running limits of the Poincare and tachogram plots ([0] x-min, [1] y-min,
// [2] x-max, [3] y-max; 0 = not taken yet), called for every checked interval
// from the largest down with its points: the maxima follow every checked
// interval, the minima the reference (largest) one only; then the minima drop
// by fMargin when they are at least fMargin and the maxima grow by fMargin.
// pdX may be null (the tachogram limits only its y axis).
void TovixCardioPointLimits(const T_DOUBLE* pdX, const T_DOUBLE* pdY, T_INT iCount, T_INT bReference,
                            T_DOUBLE dMargin, T_DOUBLE* pdLimits);

// Measures of the measure displays, chosen by their titles.
enum
{
    TOVIX_CARDIO_SDNN = 0,
    TOVIX_CARDIO_PNN50,
    TOVIX_CARDIO_SDSD,
    TOVIX_CARDIO_NN50,
    TOVIX_CARDIO_TRIANG,
    TOVIX_CARDIO_LF,
    TOVIX_CARDIO_HF,
    TOVIX_CARDIO_LFHF,
    TOVIX_CARDIO_NUM_MEASURES
};
// Title of measure m ("SDNN in milliseconds", ...), null outside the range.
const char* TovixCardioMeasureTitle(T_INT iMeasure);
// Measure whose title equals pcTitle exactly; -1 for none.
T_INT TovixCardioMeasureOfTitle(const char* pcTitle);
// Text of measure m of channel 0, interval k, in fixed point with the
// measure's decimals (SDNN 1, the others 2).  LF, HF and LF/HF count only
// while the interval is full (bFull), else they are 0.  LF/HF with HF = 0
// and a value that is not finite read "-".  Returns 0, or -1 for a bad
// measure or interval (the text is then "-").
T_INT TovixCardioMeasureText(const tTovixAlgCoreCardioParameterExtraction* ps, T_INT iNumIntervals, T_INT iMeasure,
                             T_INT k, T_INT bFull, char* pcText, T_INT iSize);

#endif
