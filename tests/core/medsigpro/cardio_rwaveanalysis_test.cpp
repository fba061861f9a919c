// R-wave analysis and HRV parameter extraction: the exact integer table of
// RR durations, the HRV measures against a numpy model and closed forms on
// full rings (also below 40 BPM), the refresh rate, driven through
// "medsigpro_cardio.ini".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"

namespace
{

typedef tTovixAlgCoreCardioRwaveanalysis tRa;

const char kRaKey[] = "FeatExtrwavealysis";
const double kPiRa = 3.14159265358979323846;

// Feeds marker frames: value v at each listed sample, 0 elsewhere, for
// iFrames frames.
void feedMarkers(tRa* ps, const std::vector<std::pair<int, float>>& marks, int iFrames)
{
    Rows r(1, kF);
    size_t next = 0;
    for (int f = 0; f < iFrames; ++f)
    {
        for (int j = 0; j < kF; ++j)
        {
            r.data[0][j] = 0.0f;
            if (next < marks.size() && marks[next].first == f * kF + j)
                r.data[0][j] = marks[next++].second;
        }
        TovixAlgCoreCardioRwaveanalysisProcess(ps, r.rows());
    }
}

std::vector<float> ringValues(const tTovixAlgCoreCommonHistogram* psHist)
{
    std::vector<float> v;
    for (int i = 0; i < psHist->piNumValues[0]; ++i)
        v.push_back(psHist->ppfBuffer[0][i]);
    return v;
}

// A beat train of RR durations (s, rounded to whole samples at 1 kHz) as
// marker positions; the first marker only starts the counting.
std::vector<std::pair<int, float>> beatTrain(const std::vector<double>& rr)
{
    std::vector<std::pair<int, float>> marks;
    int pos = 100;
    marks.push_back({pos, 1.0f});
    for (double d : rr)
    {
        pos += int(std::lround(d * 1000.0)) + 1;
        marks.push_back({pos, 1.0f});
    }
    return marks;
}

int framesFor(const std::vector<std::pair<int, float>>& marks)
{
    return marks.back().first / kF + 2;
}

}  // namespace

// RR is the number of samples strictly between two markers; counting starts
// at the first marker after a reset; of two beats in one frame only the
// second enters the histograms; 0.5, 2 and NaN are no beat; a marker right
// after another is no beat (no duration 0, no infinite rate).
TEST_F(CardioTest, RwaveanalysisRrTable)
{
    writeCardioIni("");
    tRa* ps = TovixAlgCoreCardioRwaveanalysisInit(psRoot, psRootProfiler, kRaKey, kF, kFs, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psRrHistogram, nullptr);
    ASSERT_NE(ps->psBpmHistogram, nullptr);
    EXPECT_EQ(ps->psRrHistogram->iNumBins, 140);
    EXPECT_EQ(ps->psBpmHistogram->iNumBins, 140);
    struct Case
    {
        const char* pcName;
        std::vector<std::pair<int, float>> marks;
        std::vector<float> ring;  // RR values (s) entered, in order
        int iLastRr;              // samples
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"first marker only starts", {{10, 1.0f}, {110, 1.0f}}, {0.099f}, 99},
        {"two beats in one frame", {{5, 1.0f}, {20, 1.0f}, {40, 1.0f}, {300, 1.0f}}, {0.019f, 0.259f}, 259},
        {"0.5, 2 and NaN are no beat", {{5, 1.0f}, {30, 0.5f}, {50, 2.0f}, {70, nan}, {100, 1.0f}}, {0.094f}, 94},
        {"consecutive markers are one beat", {{5, 1.0f}, {6, 1.0f}, {100, 1.0f}, {101, 1.0f}, {200, 1.0f}},
         {0.093f, 0.098f}, 98},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        TovixAlgCoreCardioRwaveanalysisReset(ps);
        feedMarkers(ps, c.marks, 8);
        EXPECT_EQ(ringValues(ps->psRrHistogram), c.ring);
        EXPECT_EQ(ps->piCurrentRRDurationInSample[0], c.iLastRr);
        EXPECT_FLOAT_EQ(ps->pfCurrentBPM[0], 60.0f / (float(c.iLastRr) / kFs));
        for (float v : ringValues(ps->psBpmHistogram))
            EXPECT_TRUE(std::isfinite(v) && v > 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreCardioRwaveanalysisFree(ps), 0);
}

// A full ring of 2000 beats, RR = 0.8 + 0.04 sin(2 pi 26/256 t) +
// 0.02 sin(2 pi 64/256 t): every window's measures equal the numpy model
// (1e-3), SDNN of the full ring is the closed form sqrt(a^2/2 + b^2/2) =
// 31.62 ms, LF + HF = 100 and the LF share lies within 5 points of the
// closed form a^2 / (a^2 + b^2) = 80 %.  The same at 35 BPM on a ring of 400
// with one long pause: the tachogram is longer than the Part's buffers were.
TEST_F(CardioTest, RwaveanalysisHrvEqualsTheModel)
{
    struct Case
    {
        const char* pcName;
        const char* pcIni;
        double dMean;
        bool bClosedForm;
        int iBeats;
    };
    const Case cases[] = {
        {"two sines at 75 BPM", "", 0.8, true, 2001},
        {"35 BPM with a pause", "FeatExtrwavealysisiLengthBuffer = 400\n", 60.0 / 35.0, false, 401},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeCardioIni(c.pcIni);
        tRa* ps = TovixAlgCoreCardioRwaveanalysisInit(psRoot, psRootProfiler, kRaKey, kF, kFs, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psParameterExtraction, nullptr);
        TovixAlgCoreCardioRwaveanalysisReset(ps);
        std::vector<double> rr;
        double t = 0.0;
        for (int i = 0; i < c.iBeats; ++i)
        {
            double d = c.dMean + 0.04 * std::sin(2.0 * kPiRa * 26.0 / 256.0 * t) +
                       0.02 * std::sin(2.0 * kPiRa * 64.0 / 256.0 * t);
            if (!c.bClosedForm && i == c.iBeats / 2)
                d = 2.6;
            rr.push_back(d);
            t += d;
        }
        // The extraction is paused while the ring fills (every beat would
        // recompute all windows); its first active frame computes them.
        ps->psParameterExtraction->bActive = 0;
        const auto marks = beatTrain(rr);
        feedMarkers(ps, marks, framesFor(marks));
        ps->psParameterExtraction->bActive = 1;
        feedMarkers(ps, {}, 1);

        const tTovixAlgCoreCommonHistogram* psRr = ps->psRrHistogram;
        const tTovixAlgCoreCardioParameterExtraction* pe = ps->psParameterExtraction;
        const int L = psRr->iLengthBuffer, K = psRr->iNumIntervalsHist;
        ASSERT_EQ(psRr->piNumValues[0], L);
        std::ostringstream text;
        text << L << " " << K << " " << psRr->piPointBuffer[0] << " " << psRr->piNumValues[0] << " "
             << pe->iInterLength << "\n";
        text.precision(9);
        for (int i = 0; i < L; ++i)
            text << psRr->ppfBuffer[0][i] << " ";
        text << "\n";
        for (int k = 0; k < K; ++k)
        {
            for (int b = 0; b < psRr->iNumBins; ++b)
                text << psRr->ppfHist[0][k][b] << " ";
            text << "\n";
        }
        const std::string file = m_folder + "ring.txt";
        writeFileBytes(file, text.str());
        std::istringstream model(runReference("hrv_ref.py", file));
        for (int k = 0; k < K; ++k)
        {
            SCOPED_TRACE(k);
            double sdnn, sdsd, nn50, pnn50, tri, lf, hf;
            ASSERT_TRUE(bool(model >> sdnn >> sdsd >> nn50 >> pnn50 >> tri >> lf >> hf));
            auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-3 * std::max(1.0, std::fabs(b)); };
            EXPECT_PRED2(near, pe->ppfSDNN[0][k], sdnn);
            EXPECT_PRED2(near, pe->ppfSDSD[0][k], sdsd);
            EXPECT_EQ(pe->ppfNN50[0][k], nn50);
            EXPECT_PRED2(near, pe->ppfpNN50[0][k], pnn50);
            EXPECT_PRED2(near, pe->ppfHRVTriangIndex[0][k], tri);
            EXPECT_PRED2(near, pe->ppfLF[0][k], lf);
            EXPECT_PRED2(near, pe->ppfHF[0][k], hf);
            if (lf + hf > 0.0)
            {
                EXPECT_NEAR(pe->ppfLF[0][k] + pe->ppfHF[0][k], 100.0f, 1e-3f);
            }
        }
        std::printf("%s: SDNN %.2f ms, SDSD %.2f ms, pNN50 %.2f %%, LF %.1f %%, HF %.1f %% (full ring)\n", c.pcName,
                    pe->ppfSDNN[0][K - 1], pe->ppfSDSD[0][K - 1], pe->ppfpNN50[0][K - 1], pe->ppfLF[0][K - 1],
                    pe->ppfHF[0][K - 1]);
        if (c.bClosedForm)
        {
            EXPECT_NEAR(pe->ppfSDNN[0][K - 1], std::sqrt(0.04 * 0.04 / 2 + 0.02 * 0.02 / 2) * 1000.0, 0.05);
            EXPECT_NEAR(pe->ppfLF[0][K - 1], 80.0, 5.0);
            EXPECT_EQ(pe->ppfLF[0][0] + pe->ppfHF[0][0], 0.0f) << "window 0 spans less than 256 s";
        }
        for (int k = 0; k < K; ++k)
            EXPECT_TRUE(std::isfinite(pe->ppfLF[0][k]) && std::isfinite(pe->ppfHRVTriangIndex[0][k]));
        EXPECT_EQ(TovixAlgCoreCardioRwaveanalysisFree(ps), 0);
    }
}

// NN50 counts successive differences of at least 50 ms, also of exactly
// 50 ms: beats alternating between two whole sample counts at 1 kHz, on a
// full ring of 400, give in every window either all of its W - 1
// differences or none, by the counts alone (the difference of the counts
// against 50 samples), whatever float32 makes of count / rate.
TEST_F(CardioTest, Nn50CountsDifferencesOfExactly50MsOnWholeSamples)
{
    struct Case
    {
        int iA, iB;  // RR durations in samples, alternating
    };
    const Case cases[] = {{600, 650}, {601, 651}, {599, 649}, {700, 750}, {600, 649}, {650, 600}, {1000, 1049}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.iA) + "/" + std::to_string(c.iB));
        writeCardioIni("FeatExtrwavealysisiLengthBuffer = 400\n");
        tRa* ps = TovixAlgCoreCardioRwaveanalysisInit(psRoot, psRootProfiler, kRaKey, kF, kFs, 1);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreCardioRwaveanalysisReset(ps);
        // RR is the number of samples strictly between two markers.
        std::vector<std::pair<int, float>> marks;
        int pos = 100;
        marks.push_back({pos, 1.0f});
        for (int i = 0; i < 401; ++i)
        {
            pos += (i % 2 ? c.iB : c.iA) + 1;
            marks.push_back({pos, 1.0f});
        }
        ps->psParameterExtraction->bActive = 0;
        feedMarkers(ps, marks, framesFor(marks));
        ps->psParameterExtraction->bActive = 1;
        feedMarkers(ps, {}, 1);
        const tTovixAlgCoreCardioParameterExtraction* pe = ps->psParameterExtraction;
        const int L = ps->psRrHistogram->iLengthBuffer, K = ps->psRrHistogram->iNumIntervalsHist;
        ASSERT_EQ(ps->psRrHistogram->piNumValues[0], L);
        const bool bAll = std::abs(c.iB - c.iA) >= 50;
        for (int k = 0; k < K; ++k)
        {
            const int W = (L / K) * (k + 1);
            EXPECT_EQ(pe->ppfNN50[0][k], bAll ? float(W - 1) : 0.0f) << "window " << k;
            EXPECT_NEAR(pe->ppfpNN50[0][k], bAll ? (W - 1) * 100.0 / W : 0.0, 1e-4) << "window " << k;
        }
        EXPECT_EQ(TovixAlgCoreCardioRwaveanalysisFree(ps), 0);
    }
}

namespace
{
int g_iHrvRequests = 0;
void countHrvRequest(const char* pcPath)
{
    if (std::string(pcPath).find("ParameterExtraction") != std::string::npos)
        ++g_iHrvRequests;
}
}  // namespace

// The extraction's refresh request is posted at most ten times per second
// of signal: 16 frames of 1 kHz / 64 (1.024 s) give 8 posts, 689 frames of
// 44.1 kHz / 64 (one second) give 9.
TEST_F(CardioTest, RwaveanalysisRefreshesAtMostTenTimesPerSecond)
{
    writeCardioIni("");
    struct Case
    {
        float fFs;
        int iFrames;
        int iPosts;
    };
    for (const Case& c : {Case{1000.0f, 16, 8}, Case{44100.0f, 689, 9}})
    {
        tRa* ps = TovixAlgCoreCardioRwaveanalysisInit(psRoot, psRootProfiler, kRaKey, kF, c.fFs, 1);
        ASSERT_NE(ps, nullptr);
        g_iHrvRequests = 0;
        TovixAlgCoreSetGuiRequestReceiver(&countHrvRequest);
        feedMarkers(ps, {}, c.iFrames);
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        EXPECT_EQ(g_iHrvRequests, c.iPosts) << c.fFs;
        EXPECT_EQ(TovixAlgCoreCardioRwaveanalysisFree(ps), 0);
    }
}
