#include "core/medsigpro/cardio_intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/common/histogram.h"
#include "medsigpro_fixture.h"

namespace
{

// 2,100 beats: RR = 0.8 s + 0.05 sin(2 pi 0.25 t) + noise, t the beat time.
std::vector<float> cardioIntervalBeats(int n)
{
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<float> rr(static_cast<size_t>(n));
    double t = 0.0;
    for (int i = 0; i < n; i++)
    {
        const double d = 0.8 + 0.05 * std::sin(2.0 * M_PI * 0.25 * t) + noise(gen);
        rr[size_t(i)] = float(d);
        t += d;
    }
    return rr;
}

struct CardioHists
{
    tTovixAlgCoreCommonHistogram* psRR = nullptr;
    tTovixAlgCoreCommonHistogram* psBPM = nullptr;
};

CardioHists makeCardioHists(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf, int K, int bpmBins)
{
    CardioHists h;
    h.psRR = TovixAlgCoreCommonHistogramInit(psRoot, psProf, nullptr, "", "", 64, 1000.0f, 1, "RR duration in seconds",
                                             K, 2000, 10, 2.0f, 0.25f, 0.0125f);
    const float fBpmRes = 210.0f / float(bpmBins);
    h.psBPM = TovixAlgCoreCommonHistogramInit(psRoot, psProf, nullptr, "", "", 64, 1000.0f, 1, "Beats per minutes", K,
                                              2000, 10, 240.0f, 30.0f, fBpmRes);
    return h;
}

void feedCardioHists(const CardioHists& h, const std::vector<float>& rr)
{
    const unsigned char bNew = 1;
    for (float d : rr)
    {
        const float fBpm = 60.0f / d;
        TovixAlgCoreCommonHistogramProcess(h.psRR, &d, &bNew);
        TovixAlgCoreCommonHistogramProcess(h.psBPM, &fBpm, &bNew);
    }
}

}  // namespace

// The defaults with 2,100 beats: every interval full, N_k = 250 ... 2000,
// hues 120, 154, ..., 358 (240 div 7 = 34); Poincare points pair each value
// with the one before it; tachogram times are the negated sums of the newer
// RR durations, summed in single precision: equal to a float sum in beat
// order, and within 2000 half-ulps at 2048 s (0.125 s) of a double sum; the
// heart-rate curve still takes its times from the RR ring.
TEST_F(CardioTest, IntervalsOverSyntheticBeats)
{
    const int K = 8;
    const CardioHists h = makeCardioHists(psRoot, psRootProfiler, K, 140);
    ASSERT_NE(h.psRR, nullptr);
    ASSERT_NE(h.psBPM, nullptr);
    EXPECT_EQ(TovixCardioIntervalFull(h.psRR, 0), 0);  // empty at start-up
    const std::vector<float> rr = cardioIntervalBeats(2100);
    feedCardioHists(h, rr);

    for (int k = 0; k < K; k++)
    {
        EXPECT_EQ(TovixCardioIntervalLength(h.psRR, k), 250 * (k + 1)) << k;
        EXPECT_EQ(TovixCardioIntervalFull(h.psRR, k), 1) << k;
        EXPECT_EQ(TovixCardioIntervalHue(k, K, 240), 120 + 34 * k) << k;
    }
    EXPECT_EQ(TovixCardioIntervalHue(7, K, 240), 358);
    EXPECT_EQ(TovixCardioIntervalHue(7, K, 239), 120 + 7 * 34);
    EXPECT_EQ(TovixCardioIntervalLength(h.psRR, K), 0);

    const int N = 2000;
    std::vector<double> x(N), y(N);
    ASSERT_EQ(TovixCardioPoincarePoints(h.psRR, N, x.data(), y.data()), N - 1);
    const size_t last = rr.size() - 1;
    for (int j = 0; j < N - 1; j++)
    {
        ASSERT_EQ(x[size_t(j)], double(rr[last - size_t(j)])) << j;
        ASSERT_EQ(y[size_t(j)], double(rr[last - size_t(j) - 1])) << j;
    }

    const float T = TovixCardioTachogramPoints(h.psRR, h.psBPM, N, x.data(), y.data());
    double dSum = 0.0;
    float fSum = 0.0f;
    for (int j = 0; j < N; j++)
    {
        ASSERT_EQ(x[size_t(j)], -double(fSum)) << j;
        ASSERT_NEAR(x[size_t(j)], -dSum, 0.125) << j;
        fSum += rr[last - size_t(j)];
        ASSERT_FLOAT_EQ(float(y[size_t(j)]), 60.0f / rr[last - size_t(j)]) << j;
        dSum += rr[last - size_t(j)];
    }
    EXPECT_FLOAT_EQ(T, float(x[N - 1]));
    // 2000 beats of ~0.8 s span about 1600 s: minutes.
    EXPECT_EQ(TovixCardioTachogramUnit(T), TOVIX_CARDIO_MINUTES);
    EXPECT_EQ(TovixCardioPoincarePoints(h.psRR, 1, x.data(), y.data()), 0);

    TovixAlgCoreCommonHistogramFree(h.psBPM);
    TovixAlgCoreCommonHistogramFree(h.psRR);
}

// Unit switches at -300 s and -7200 s, and the factors.
TEST_F(CardioTest, TachogramUnitSwitches)
{
    const struct
    {
        float fT;
        int iUnit;
    } cases[] = {{0.0f, TOVIX_CARDIO_SECONDS},        {-300.0f, TOVIX_CARDIO_SECONDS},
                 {-300.01f, TOVIX_CARDIO_MINUTES},    {-7199.9f, TOVIX_CARDIO_MINUTES},
                 {-7200.0f, TOVIX_CARDIO_HOURS},      {-1e6f, TOVIX_CARDIO_HOURS}};
    for (const auto& c : cases)
        EXPECT_EQ(TovixCardioTachogramUnit(c.fT), c.iUnit) << c.fT;
    EXPECT_EQ(TovixCardioTachogramFactor(TOVIX_CARDIO_SECONDS), 1.0f);
    EXPECT_EQ(TovixCardioTachogramFactor(TOVIX_CARDIO_MINUTES), 1.0f / 60.0f);
    EXPECT_EQ(TovixCardioTachogramFactor(TOVIX_CARDIO_HOURS), 1.0f / 3600.0f);
}

// K = 1 gives hue 120 and a single interval of all L values; equal RR values
// fill it; a BPM histogram with more bins than the RR one sizes the
// coordinate columns.
TEST_F(CardioTest, SingleIntervalAndWiderBpmHistogram)
{
    const CardioHists h = makeCardioHists(psRoot, psRootProfiler, 1, 280);
    ASSERT_NE(h.psRR, nullptr);
    ASSERT_NE(h.psBPM, nullptr);
    EXPECT_EQ(TovixCardioIntervalHue(0, 1, 240), 120);
    EXPECT_EQ(TovixCardioIntervalHue(0, 1, 239), 120);
    EXPECT_EQ(TovixCardioIntervalLength(h.psRR, 0), 2000);
    feedCardioHists(h, std::vector<float>(2000, 0.75f));
    EXPECT_EQ(TovixCardioIntervalFull(h.psRR, 0), 1);
    EXPECT_EQ(TovixCardioCoordinateColumns(h.psRR, h.psBPM), h.psBPM->iNumBins);
    EXPECT_GT(h.psBPM->iNumBins, h.psRR->iNumBins);
    std::vector<double> x(2000), y(2000);
    EXPECT_EQ(TovixCardioPoincarePoints(h.psRR, 2000, x.data(), y.data()), 1999);
    EXPECT_EQ(x[0], 0.75);
    EXPECT_EQ(y[1998], 0.75);
    TovixAlgCoreCommonHistogramFree(h.psBPM);
    TovixAlgCoreCommonHistogramFree(h.psRR);
}

// Measure texts over a table: decimals per measure, LF/HF only for full
// intervals, HF = 0 and non-finite values read "-", titles map back exactly.
TEST_F(CardioTest, MeasureTexts)
{
    const int K = 2;
    float afSDNN[K] = {52.347f, 0.0f}, afPNN50[K] = {12.3456f, 0.0f}, afSDSD[K] = {33.333f, 0.0f},
          afNN50[K] = {17.0f, 0.0f}, afTri[K] = {9.5f, NAN}, afLF[K] = {60.0f, 40.0f}, afHF[K] = {40.0f, 0.0f};
    float* apSDNN[1] = {afSDNN};
    float* apPNN50[1] = {afPNN50};
    float* apSDSD[1] = {afSDSD};
    float* apNN50[1] = {afNN50};
    float* apTri[1] = {afTri};
    float* apLF[1] = {afLF};
    float* apHF[1] = {afHF};
    tTovixAlgCoreCardioParameterExtraction s{};
    s.ppfSDNN = apSDNN;
    s.ppfpNN50 = apPNN50;
    s.ppfSDSD = apSDSD;
    s.ppfNN50 = apNN50;
    s.ppfHRVTriangIndex = apTri;
    s.ppfLF = apLF;
    s.ppfHF = apHF;
    const struct
    {
        int iMeasure, k, bFull;
        const char* pcText;
    } cases[] = {
        {TOVIX_CARDIO_SDNN, 0, 1, "52.3"},  {TOVIX_CARDIO_PNN50, 0, 1, "12.35"}, {TOVIX_CARDIO_SDSD, 0, 1, "33.33"},
        {TOVIX_CARDIO_NN50, 0, 1, "17.00"}, {TOVIX_CARDIO_TRIANG, 0, 1, "9.50"}, {TOVIX_CARDIO_TRIANG, 1, 1, "-"},
        {TOVIX_CARDIO_LF, 0, 1, "60.00"},   {TOVIX_CARDIO_LF, 0, 0, "0.00"},    {TOVIX_CARDIO_HF, 0, 0, "0.00"},
        {TOVIX_CARDIO_LFHF, 0, 1, "1.50"},  {TOVIX_CARDIO_LFHF, 0, 0, "0.00"},  {TOVIX_CARDIO_LFHF, 1, 1, "-"},
    };
    char acText[32];
    for (const auto& c : cases)
    {
        EXPECT_EQ(TovixCardioMeasureText(&s, K, c.iMeasure, c.k, c.bFull, acText, int(sizeof(acText))), 0)
            << c.iMeasure;
        EXPECT_STREQ(acText, c.pcText) << c.iMeasure << " " << c.k << " " << c.bFull;
    }
    EXPECT_EQ(TovixCardioMeasureText(&s, K, TOVIX_CARDIO_SDNN, K, 1, acText, int(sizeof(acText))), -1);
    EXPECT_STREQ(acText, "-");
    EXPECT_EQ(TovixCardioMeasureText(&s, K, TOVIX_CARDIO_NUM_MEASURES, 0, 1, acText, int(sizeof(acText))), -1);
    for (int m = 0; m < TOVIX_CARDIO_NUM_MEASURES; m++)
        EXPECT_EQ(TovixCardioMeasureOfTitle(TovixCardioMeasureTitle(m)), m);
    EXPECT_STREQ(TovixCardioMeasureTitle(TOVIX_CARDIO_LFHF), "LF/HF");
    EXPECT_EQ(TovixCardioMeasureOfTitle("SDNN in milliseconds "), -1);
    EXPECT_EQ(TovixCardioMeasureOfTitle(nullptr), -1);
}

// Bar heights: counts as they are, density integrating to 1 over the bins,
// and flat bars (no division by zero) while an interval holds no value.
TEST_F(CardioTest, BarScaleCountsDensityAndEmpty)
{
    const CardioHists h = makeCardioHists(psRoot, psRootProfiler, 8, 140);
    ASSERT_NE(h.psRR, nullptr);
    ASSERT_NE(h.psBPM, nullptr);
    EXPECT_EQ(TovixCardioBarScale(h.psRR, 0, 0), 1.0);
    EXPECT_EQ(TovixCardioBarScale(h.psRR, 0, 1), 0.0);
    feedCardioHists(h, cardioIntervalBeats(600));
    for (int k = 0; k < 2; k++)
    {
        const double dScale = TovixCardioBarScale(h.psRR, k, 1);
        double dArea = 0.0;
        for (int b = 0; b < h.psRR->iNumBins; b++)
            dArea += h.psRR->ppfHist[0][k][b] * dScale * h.psRR->fBinRes;
        EXPECT_NEAR(dArea, 1.0, 1e-9) << k;
    }
    EXPECT_EQ(TovixCardioBarScale(h.psRR, 8, 1), 0.0);
    TovixAlgCoreCommonHistogramFree(h.psBPM);
    TovixAlgCoreCommonHistogramFree(h.psRR);
}

// Bars sit on their values: every value the RR histogram counts lands in the
// bin whose bar holds it (lower edge included, upper excluded, exactly, as
// the bars use the histogram's own edges); values below fBinMin go to bin 0,
// drawn one width below fBinMin; values from the top bin's edge up are not
// counted.  A table of edge cases plus 1,900 uniform values over 0 ... 2.1 s
// (fewer than the ring's 2,000, so no value leaves the interval).
TEST_F(CardioTest, BarsSitOnTheirValues)
{
    const CardioHists h = makeCardioHists(psRoot, psRootProfiler, 1, 140);
    ASSERT_NE(h.psRR, nullptr);
    ASSERT_NE(h.psBPM, nullptr);
    const tTovixAlgCoreCommonHistogram* ps = h.psRR;
    const int Nb = ps->iNumBins;
    const float fMin = ps->fBinMin, fRes = ps->fBinRes;
    double dLo = 0.0, dHi = 0.0;
    TovixCardioBarEdges(ps, 0, &dLo, &dHi);
    EXPECT_EQ(dHi, double(fMin));
    EXPECT_NEAR(dHi - dLo, fRes, 1e-7);
    TovixCardioBarEdges(ps, 1, &dLo, &dHi);
    EXPECT_EQ(dLo, double(fMin));

    std::vector<float> values = {0.0f,
                                 0.1f,
                                 std::nextafter(fMin, 0.0f),
                                 fMin,
                                 fMin + 0.5f * fRes,
                                 TovixAlgCoreCommonHistogramEdge(ps, 1),
                                 std::nextafter(TovixAlgCoreCommonHistogramEdge(ps, 1), 0.0f),
                                 0.8f,
                                 1.0f,
                                 std::nextafter(TovixAlgCoreCommonHistogramEdge(ps, Nb - 1), 0.0f),
                                 TovixAlgCoreCommonHistogramEdge(ps, Nb - 1),
                                 2.0f,
                                 2.05f};
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> uni(0.0f, 2.1f);
    for (int i = 0; i < 1900; i++)
        values.push_back(uni(gen));
    ASSERT_LE(values.size(), size_t(ps->iLengthBuffer));

    std::vector<float> before(static_cast<size_t>(Nb));
    int iCounted = 0, iBelow = 0;
    const unsigned char bNew = 1;
    for (float v : values)
    {
        for (int b = 0; b < Nb; b++)
            before[size_t(b)] = ps->ppfHist[0][0][b];
        TovixAlgCoreCommonHistogramProcess(h.psRR, &v, &bNew);
        int iBin = -1;
        for (int b = 0; b < Nb; b++)
            if (ps->ppfHist[0][0][b] != before[size_t(b)])
            {
                EXPECT_EQ(iBin, -1) << v;
                EXPECT_EQ(ps->ppfHist[0][0][b], before[size_t(b)] + 1.0f) << v;
                iBin = b;
            }
        if (iBin < 0)
        {
            EXPECT_GE(v, TovixAlgCoreCommonHistogramEdge(ps, Nb - 1)) << v;
            continue;
        }
        iCounted++;
        iBelow += iBin == 0;
        TovixCardioBarEdges(ps, iBin, &dLo, &dHi);
        if (iBin > 0)
            EXPECT_LE(dLo, double(v)) << v << " bin " << iBin;
        else
            EXPECT_LT(double(v), double(fMin)) << v;
        EXPECT_LT(double(v), dHi) << v << " bin " << iBin;
    }
    EXPECT_GT(iCounted, 1600);
    EXPECT_GT(iBelow, 150);
    TovixAlgCoreCommonHistogramFree(h.psBPM);
    TovixAlgCoreCommonHistogramFree(h.psRR);
}

// Histogram zoom: five bin widths below the lowest occupied bar's lower edge
// and above the highest occupied bar's upper edge of the reference interval
// (fBinMax = fBinMin + Nb fBinRes here, so both follow from the bin index;
// float arithmetic over values ~2: 1e-5).  A smaller interval only lowers the
// lower limit while it is still 0; an empty reference keeps fBinMax.
TEST_F(CardioTest, HistogramZoomLimits)
{
    const CardioHists h = makeCardioHists(psRoot, psRootProfiler, 2, 140);
    ASSERT_NE(h.psRR, nullptr);
    ASSERT_NE(h.psBPM, nullptr);
    float fLower = 0.0f, fUpper = 0.0f;
    TovixCardioHistLimits(h.psRR, 1, 1, &fLower, &fUpper);
    EXPECT_EQ(fLower, 0.0f);
    EXPECT_EQ(fUpper, h.psRR->fBinMax);

    std::vector<float> rr(1000, 1.2f);
    for (size_t i = 0; i < rr.size(); i += 2)
        rr[i] = 0.6f;  // the older half spreads wider than the newest 1000
    rr.insert(rr.begin(), 1000, 0.9f);
    feedCardioHists(h, rr);
    const float fRes = h.psRR->fBinRes, fMin = h.psRR->fBinMin;
    // The bar of the bin counting v spans [fBinMin + (i-1) fBinRes, fBinMin + i fBinRes).
    auto barLower = [&](float v) { return fMin + float(TovixAlgCoreCommonHistogramBinOf(h.psRR, v) - 1) * fRes; };
    EXPECT_LE(barLower(0.6f), 0.6f);
    EXPECT_GT(barLower(1.2f) + fRes, 1.2f);
    fLower = fUpper = 0.0f;
    TovixCardioHistLimits(h.psRR, 1, 1, &fLower, &fUpper);
    EXPECT_NEAR(fLower, barLower(0.6f) - 5 * fRes, 1e-5);
    EXPECT_NEAR(fUpper, barLower(1.2f) + 6 * fRes, 1e-5);
    TovixCardioHistLimits(h.psRR, 0, 0, &fLower, &fUpper);  // limits already set
    EXPECT_NEAR(fLower, barLower(0.6f) - 5 * fRes, 1e-5);
    EXPECT_NEAR(fUpper, barLower(1.2f) + 6 * fRes, 1e-5);
    TovixAlgCoreCommonHistogramFree(h.psBPM);
    TovixAlgCoreCommonHistogramFree(h.psRR);
}

// Poincare limits: the minima come from the reference interval only, the
// maxima from every checked one, and each checked interval adds one margin
// (the minima drop only while they are at least the margin); without x the
// x limits stay untouched.
TEST_F(CardioTest, PointLimitsMargins)
{
    const double g = 5 * 0.0125;
    const double adRefX[] = {0.7, 0.9, 0.8}, adRefY[] = {0.9, 0.8, 0.7};
    const double adSmallX[] = {1.5, 0.2}, adSmallY[] = {0.2, 1.6};
    double ad[4] = {0, 0, 0, 0};
    TovixCardioPointLimits(adRefX, adRefY, 3, 1, g, ad);
    EXPECT_NEAR(ad[0], 0.7 - g, 1e-12);
    EXPECT_NEAR(ad[1], 0.7 - g, 1e-12);
    EXPECT_NEAR(ad[2], 0.9 + g, 1e-12);
    EXPECT_NEAR(ad[3], 0.9 + g, 1e-12);
    TovixCardioPointLimits(adSmallX, adSmallY, 2, 0, g, ad);
    EXPECT_NEAR(ad[0], 0.7 - 2 * g, 1e-12);
    EXPECT_NEAR(ad[1], 0.7 - 2 * g, 1e-12);
    EXPECT_NEAR(ad[2], 1.5 + g, 1e-12);
    EXPECT_NEAR(ad[3], 1.6 + g, 1e-12);

    double adSmall[4] = {0, 0, 0, 0};
    const double adLow[] = {0.03, 0.5};
    TovixCardioPointLimits(nullptr, adLow, 2, 1, g, adSmall);
    EXPECT_EQ(adSmall[0], 0.0);
    EXPECT_EQ(adSmall[2], 0.0);
    EXPECT_EQ(adSmall[1], 0.03);  // below one margin: kept
    EXPECT_NEAR(adSmall[3], 0.5 + g, 1e-12);
}
