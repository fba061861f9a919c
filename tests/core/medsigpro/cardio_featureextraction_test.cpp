// Feature extraction end to end: a 10-minute, 13-row synthetic recording (an
// ECG row and 12 MCG rows of a known beat template times a gain plus white
// noise) through the pre-processing and the feature extraction, as the
// cardiology container runs them; and the wiring edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_prepro.h"
#include "medsigpro_fixture.h"

namespace
{

typedef tTovixAlgCoreCardioFeatureextraction tFe;

class CardioFeatExt : public CardioTest
{
};

const int kRows = 13;  // rows 0 .. 11 MCG, row 12 ECG

double mcgShape(double t)
{
    return std::exp(-0.5 * (t / 0.012) * (t / 0.012)) - 0.4 * std::exp(-0.5 * ((t - 0.03) / 0.015) * ((t - 0.03) / 0.015)) +
           0.25 * std::exp(-0.5 * ((t - 0.28) / 0.05) * ((t - 0.28) / 0.05));
}

struct Pipeline
{
    tTovixAlgCoreCardioPrepro* psPrepro = nullptr;
    tFe* psFe = nullptr;
};

Pipeline createPipeline(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler)
{
    Pipeline p;
    p.psPrepro = TovixAlgCoreCardioPreproInit(psRoot, psProfiler, kF, kFs, kRows);
    p.psFe = TovixAlgCoreCardioFeatureextractionInit(psRoot, psProfiler, "CardSigProFeatExt", kF, kFs, kRows, kRows);
    return p;
}

// Runs the recording; the marker positions.
std::vector<int> runPipeline(Pipeline& p, const std::vector<std::vector<float>>& rows)
{
    TovixAlgCoreCardioPreproReset(p.psPrepro);
    TovixAlgCoreCardioFeatureextractionReset(p.psFe);
    Rows in(kRows, kF), pre(kRows, kF);
    std::vector<int> markers;
    const int n = int(rows[0].size());
    for (int s = 0; s + kF <= n; s += kF)
    {
        for (int r = 0; r < kRows; ++r)
            std::copy(rows[r].begin() + s, rows[r].begin() + s + kF, in.data[r].begin());
        TovixAlgCoreCardioPreproProcess(p.psPrepro, in.rows(), pre.rows());
        TovixAlgCoreCardioFeatureextractionProcess(p.psFe, pre.rows(), pre.rows());
        for (int j = 0; j < kF; ++j)
            if (p.psFe->ppfEcgrwavdetRWaveOut[0][j] == 1.0f)
                markers.push_back(s + j);
    }
    return markers;
}

void freePipeline(Pipeline& p)
{
    EXPECT_EQ(TovixAlgCoreCardioFeatureextractionFree(p.psFe), 0);
    EXPECT_EQ(TovixAlgCoreCardioPreproFree(p.psPrepro), 0);
}

}  // namespace

// 10 minutes at 1 kHz / 64: every beat is marked at one common lag (no
// false marker), the RR durations of the R-wave analysis match the true ones
// within 2 samples for at least 99 % of the beats, the HRV measures equal
// the numpy model of the extraction at the end, and the averaged MCG holds
// the noise the averaging of N beats leaves: the difference between the
// averages of the noisy and of the noise-free recording (same ECG, so the
// same beats) is sigma_f / sqrt(N) within 15 %, sigma_f the noise after the
// pre-processing.
TEST_F(CardioFeatExt, SyntheticRecording)
{
    writeCardioIni("CardSigProFeatExtRwaveSigselSelectChannel0_0 = 12\n");
    SyntheticEcgSpec spec;
    spec.dSeconds = 600.0;
    const SyntheticEcg ecg = makeSyntheticEcg(spec);
    const int n = int(ecg.samples.size()) / kF * kF;
    const float fSigma = 0.3f;
    std::vector<std::vector<float>> clean(kRows, std::vector<float>(n, 0.0f));
    clean[12].assign(ecg.samples.begin(), ecg.samples.begin() + n);
    for (int r : ecg.rPeaks)
        for (int t = std::max(0, r - 100); t < std::min(n, r + 450); ++t)
            for (int i = 0; i < 12; ++i)
                clean[i][t] += float((0.5 + 0.1 * i) * mcgShape((t - r) / 1000.0));
    std::vector<std::vector<float>> noisy = clean;
    std::vector<std::vector<float>> noiseOnly(kRows, std::vector<float>(n, 0.0f));
    std::mt19937 gen(5);
    std::normal_distribution<float> noise(0.0f, fSigma);
    for (int i = 0; i < 12; ++i)
        for (int t = 0; t < n; ++t)
        {
            noiseOnly[i][t] = noise(gen);
            noisy[i][t] += noiseOnly[i][t];
        }

    Pipeline p = createPipeline(psRoot, psRootProfiler);
    ASSERT_NE(p.psPrepro, nullptr);
    ASSERT_NE(p.psFe, nullptr);
    ASSERT_NE(p.psFe->psRwavdet, nullptr);
    ASSERT_NE(p.psFe->psAveraging, nullptr);
    ASSERT_NE(p.psFe->psRwaveanalysis, nullptr);
    EXPECT_EQ(p.psFe->iAveragedBufferLength, 1536);
    // The HRV extraction is paused while the beats arrive; its first active
    // frame computes every window.
    p.psFe->psRwaveanalysis->psParameterExtraction->bActive = 0;
    const std::vector<int> markers = runPipeline(p, noisy);
    const int A = p.psFe->iAveragedBufferLength;
    const int N = p.psFe->psAveraging->iNumAveraged;
    std::vector<std::vector<float>> avgNoisy(12);
    for (int i = 0; i < 12; ++i)
        avgNoisy[i].assign(p.psFe->ppfAveragedBuffer[i], p.psFe->ppfAveragedBuffer[i] + A);

    // Markers against the true beats: one common lag, every beat, nothing else.
    std::vector<int> lags;
    for (size_t k = 0; k < markers.size(); ++k)
    {
        const auto it = std::upper_bound(ecg.rPeaks.begin(), ecg.rPeaks.end(), markers[k] - 400);
        ASSERT_NE(it, ecg.rPeaks.begin());
        lags.push_back(markers[k] - *(it - 1));
    }
    std::vector<int> sorted = lags;
    std::sort(sorted.begin(), sorted.end());
    const int iLag = sorted[sorted.size() / 2];
    const int iScored = int(std::count_if(ecg.rPeaks.begin(), ecg.rPeaks.end(),
                                          [&](int r) { return r + iLag + 5 < n; }));
    int iFound = 0, iJitter = 0;
    for (int lag : lags)
    {
        iFound += std::abs(lag - iLag) <= 5 ? 1 : 0;
        iJitter = std::max(iJitter, std::abs(lag - iLag));
    }
    std::printf("Se %d/%d, PPV %d/%zu, lag %d samples, jitter %d samples\n", iFound, iScored, iFound,
                markers.size(), iLag, iJitter);
    EXPECT_EQ(iFound, iScored);
    EXPECT_EQ(int(markers.size()), iFound);

    // RR of the analysis against the true RR (samples strictly between).
    const tTovixAlgCoreCommonHistogram* psRr = p.psFe->psRwaveanalysis->psRrHistogram;
    const int iStored = psRr->piNumValues[0];
    ASSERT_EQ(iStored, int(markers.size()) - 1);
    int iWithin = 0;
    for (int k = 0; k < iStored; ++k)
    {
        const auto it = std::upper_bound(ecg.rPeaks.begin(), ecg.rPeaks.end(), markers[k + 1] - iLag + 5);
        const int iTrue = *(it - 1) - *(it - 2) - 1;
        iWithin += std::abs(int(std::lround(psRr->ppfBuffer[0][k] * kFs)) - iTrue) <= 2 ? 1 : 0;
    }
    std::printf("RR within 2 samples: %d of %d\n", iWithin, iStored);
    EXPECT_GE(iWithin, iStored * 99 / 100);

    // HRV against the model, at the end.
    tTovixAlgCoreCardioParameterExtraction* pe = p.psFe->psRwaveanalysis->psParameterExtraction;
    pe->bActive = 1;
    TovixAlgCoreCardioRwaveanalysisProcess(p.psFe->psRwaveanalysis, p.psFe->ppfEcgrwavdetRWaveOut);
    std::ostringstream text;
    text.precision(9);
    const int L = psRr->iLengthBuffer, K = psRr->iNumIntervalsHist;
    text << L << " " << K << " " << psRr->piPointBuffer[0] << " " << iStored << " " << pe->iInterLength << "\n";
    for (int i = 0; i < L; ++i)
        text << psRr->ppfBuffer[0][i] << " ";
    text << "\n";
    for (int k = 0; k < K; ++k)
    {
        for (int b = 0; b < psRr->iNumBins; ++b)
            text << psRr->ppfHist[0][k][b] << " ";
        text << "\n";
    }
    writeFileBytes(m_folder + "ring.txt", text.str());
    std::istringstream model(runReference("hrv_ref.py", m_folder + "ring.txt"));
    for (int k = 0; k < K; ++k)
    {
        double sdnn, sdsd, nn50, pnn50, tri, lf, hf;
        ASSERT_TRUE(bool(model >> sdnn >> sdsd >> nn50 >> pnn50 >> tri >> lf >> hf));
        EXPECT_NEAR(pe->ppfSDNN[0][k], sdnn, 1e-3 * std::max(1.0, sdnn)) << k;
        EXPECT_NEAR(pe->ppfSDSD[0][k], sdsd, 1e-3 * std::max(1.0, sdsd)) << k;
        EXPECT_EQ(pe->ppfNN50[0][k], nn50) << k;
        EXPECT_NEAR(pe->ppfLF[0][k], lf, 1e-3 * std::max(1.0, lf)) << k;
        EXPECT_NEAR(pe->ppfHF[0][k], hf, 1e-3 * std::max(1.0, hf)) << k;
    }
    std::printf("HRV of the newest 750 beats: SDNN %.2f ms, SDSD %.2f ms, LF %.1f %%, HF %.1f %%\n",
                pe->ppfSDNN[0][K - 1], pe->ppfSDSD[0][K - 1], pe->ppfLF[0][K - 1], pe->ppfHF[0][K - 1]);

    // The same recording without MCG noise: the same beats are averaged.
    pe->bActive = 0;
    const std::vector<int> markersClean = runPipeline(p, clean);
    ASSERT_EQ(markersClean, markers);
    ASSERT_EQ(p.psFe->psAveraging->iNumAveraged, N);
    // Noise after the pre-processing.
    Rows in(kRows, kF), pre(kRows, kF);
    TovixAlgCoreCardioPreproReset(p.psPrepro);
    double dNoise = 0.0;
    int iNoise = 0;
    for (int s = 0; s + kF <= n; s += kF)
    {
        for (int r = 0; r < kRows; ++r)
            std::copy(noiseOnly[r].begin() + s, noiseOnly[r].begin() + s + kF, in.data[r].begin());
        TovixAlgCoreCardioPreproProcess(p.psPrepro, in.rows(), pre.rows());
        if (s >= 10000)
            for (int j = 0; j < kF; ++j, ++iNoise)
                dNoise += double(pre.data[0][j]) * pre.data[0][j];
    }
    const double dSigmaF = std::sqrt(dNoise / iNoise);
    // Pooled over the 12 channels (the filtered noise is band-limited, so
    // one channel's window holds few independent values).
    const int c = A / 2;
    double dPooled = 0.0;
    int iPooled = 0;
    for (int i = 0; i < 12; ++i)
        for (int j = c - 700; j <= c + 700; ++j, ++iPooled)
        {
            const double d = avgNoisy[i][j] - p.psFe->ppfAveragedBuffer[i][j];
            dPooled += d * d;
        }
    const double dRatio = std::sqrt(dPooled / iPooled) / (dSigmaF / std::sqrt(double(N)));
    std::printf("N = %d beats averaged, residual noise / (sigma_f / sqrt N) = %.3f\n", N, dRatio);
    EXPECT_GE(N, 100);
    EXPECT_NEAR(dRatio, 1.0, 0.15);
    freePipeline(p);
}

// Wiring: with both selections switched off and one ECG input channel the
// ECG still reaches the detection (the smaller channel count is copied),
// the ME rows above the input count stay zero.
TEST_F(CardioFeatExt, SelectionsOffCopyTheSmallerChannelCount)
{
    writeCardioIni("FeatExtbEcgsigselEnabled = 0\nFeatExtbMeSigselEnabled = 0\n");
    tFe* ps = TovixAlgCoreCardioFeatureextractionInit(psRoot, psRootProfiler, "FeatExt", kF, kFs, 3, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psMeSigsel, nullptr);
    Rows me(3, kF), ecgIn(1, kF);
    for (int j = 0; j < kF; ++j)
    {
        ecgIn.data[0][j] = 0.5f + j;
        for (int i = 0; i < 3; ++i)
            me.data[i][j] = float(i + 1);
    }
    TovixAlgCoreCardioFeatureextractionProcess(ps, me.rows(), ecgIn.rows());
    EXPECT_EQ(ps->ppfEcgRows[0][5], 5.5f);
    EXPECT_EQ(ps->ppfMePreproOut[2][0], 3.0f);
    EXPECT_EQ(ps->ppfMePreproOut[3][0], 0.0f);
    EXPECT_EQ(ps->ppfMePreproOut[11][0], 0.0f);
    EXPECT_EQ(TovixAlgCoreCardioFeatureextractionFree(ps), 0);

}

// 200,000 frames of digital silence through the feature extraction (type-2 averaging on a channel): every buffer a later
// stage or the display reads stays finite.
TEST_F(CardioFeatExt, DigitalSilenceStaysFinite)
{
    writeCardioIni("CardSigProFeatExtMcgaveragingpeAveragedTypeMeChOut0 = 2\n");
    Pipeline p = createPipeline(psRoot, psRootProfiler);
    ASSERT_NE(p.psFe, nullptr);
    Rows in(kRows, kF), pre(kRows, kF);
    // The pre-processing of silence is silence (checked on the first
    // frames); the feature extraction then gets the zeros directly.
    for (int f = 0; f < 200000; ++f)
    {
        if (f < 100)
        {
            TovixAlgCoreCardioPreproProcess(p.psPrepro, in.rows(), pre.rows());
            for (int r = 0; r < kRows; ++r)
                ASSERT_EQ(pre.data[r], in.data[r]);
        }
        TovixAlgCoreCardioFeatureextractionProcess(p.psFe, in.rows(), in.rows());
    }
    const tTovixAlgCoreCardioAveraging* psAvg = p.psFe->psAveraging;
    const tTovixAlgCoreCardioRwaveanalysis* psRa = p.psFe->psRwaveanalysis;
    const tTovixAlgCoreCardioParameterExtraction* pe = psRa->psParameterExtraction;
    auto finiteRow = [](const float* pf, int n) {
        for (int j = 0; j < n; ++j)
            if (!std::isfinite(pf[j]))
                return false;
        return true;
    };
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_TRUE(finiteRow(p.psFe->ppfAveragedBuffer[i], p.psFe->iAveragedBufferLength)) << i;
        EXPECT_TRUE(finiteRow(psAvg->ppfTimeEqualizedAverageBufferMe[i], psAvg->iTimeEqualizedBufferSize)) << i;
    }
    EXPECT_TRUE(finiteRow(psRa->pfCurrentBPM, 1));
    EXPECT_TRUE(finiteRow(psRa->psRrHistogram->ppfBuffer[0], psRa->iLengthBuffer));
    EXPECT_TRUE(finiteRow(psRa->psBpmHistogram->ppfBuffer[0], psRa->iLengthBuffer));
    for (int k = 0; k < psRa->iNumIntervalsHist; ++k)
    {
        const float v[] = {pe->ppfSDNN[0][k], pe->ppfSDSD[0][k], pe->ppfpNN50[0][k], pe->ppfHRVTriangIndex[0][k],
                           pe->ppfLF[0][k], pe->ppfHF[0][k]};
        EXPECT_TRUE(finiteRow(v, 6)) << k;
    }
    freePipeline(p);
}
