// Tremor spectra and signal test: the smoothed dB spectra of the feature
// extraction against a numpy model of the analysis filterbank, the power
// test's decisions against a numpy ratio model, the kept band's length and
// FFT length rules, the combiner's truth table and the signal test's
// switches.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/medsigpro/neuro/tremor_analysis_featureextraction.h"
#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"
#include "tremor_fixture.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisFeatureextraction tFeat;
typedef tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest tPower;
typedef tTovixAlgCoreNeuroTremorAnalysisSignaltest tSig;


// Channel c: a tremor sine at 3 + 2c Hz of amplitude 2 over white noise of
// 0.3, in the second half of the record noise alone (every third channel
// keeps an offset of 1 and a drift).
std::vector<float> tremorSignal(int C, int N, float fs, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(C) * N);
    for (int c = 0; c < C; ++c)
        for (int n = 0; n < N; ++n)
        {
            const double t = n / double(fs);
            double v = 0.3 * noise(gen);
            if (n < N / 2)
                v += 2.0 * std::sin(2.0 * M_PI * (3.0 + 2.0 * c) * t + c);
            if (c % 3 == 2)
                v += 1.0 + 0.05 * t;
            x[c * N + n] = static_cast<float>(v);
        }
    return x;
}

}  // namespace

// The feature extraction's smoothed dB spectra and the power test's ratios
// and decisions, frame by frame, against the numpy model.  Cases: 500 Hz
// with frames of 64 (65 bins, 5 kept), 1378 Hz with frames of 43 and an
// FFT of 256 from the file (129 bins, 4 kept), 1378 Hz with 16 and 512.
// dB within 1e-3 dB (float32 FFT and smoothing carry about 1e-5 dB here),
// ratios within 1e-5, no wrong decision away from the threshold.
TEST_F(TremorTest, SpectraAndPowerTestMatchNumpyModel)
{
    struct Case
    {
        float fs;
        int F;
        int iFft;  // 0: the default
        int iBins;
        int iKept;
    } cases[] = {{500.0f, 64, 0, 65, 5}, {1378.125f, 43, 256, 129, 4}, {1378.125f, 16, 512, 257, 7}};
    const int A = 2, E = 2, C = A + E;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.fs << " Hz, frames of " << k.F);
        writeTremorIni(k.iFft > 0 ? "iFftOrder = " + std::to_string(k.iFft) + "\r\n" : std::string());
        tFeat* psFeat = TovixAlgCoreNeuroTremorAnalysisFeatureextractionInit(psRoot, psRootProfiler, k.F, k.fs, A, E);
        tPower* psPower =
            TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestInit(psRoot, psRootProfiler, k.F, k.fs, A, E);
        ASSERT_NE(psFeat, nullptr);
        ASSERT_NE(psPower, nullptr);
        EXPECT_EQ(psFeat->iNumBins, k.iBins);
        EXPECT_EQ(psFeat->iNumShortenedBins, k.iKept);
        EXPECT_EQ(psPower->iNumBins, k.iBins);
        EXPECT_EQ(psPower->iNumShortenedBins, k.iKept);
        const int T = 200, N = T * k.F;
        const std::vector<float> x = tremorSignal(C, N, k.fs, 11);
        std::vector<float> db, ratio, decision;
        FrameRows acc(A, k.F), emg(E, k.F);
        std::vector<int> piResult(C, -1);
        for (int t = 0; t < T; ++t)
        {
            for (int n = 0; n < k.F; ++n)
            {
                for (int c = 0; c < A; ++c)
                    acc.data[c][n] = x[c * N + t * k.F + n];
                for (int c = 0; c < E; ++c)
                    emg.data[c][n] = x[(A + c) * N + t * k.F + n];
            }
            TovixAlgCoreNeuroTremorAnalysisFeatureextractionProcess(psFeat, acc.rows(), emg.rows());
            TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestProcess(psPower, acc.rows(), emg.rows(), piResult.data());
            for (int c = 0; c < C; ++c)
            {
                const float* pfDb = c < A ? psFeat->ppfSmoothedLogPsdAcc[c] : psFeat->ppfSmoothedLogPsdEmg[c - A];
                const float* pfShort =
                    c < A ? psFeat->ppfSmoothedLogShortenedPsdAcc[c] : psFeat->ppfSmoothedLogShortenedPsdEmg[c - A];
                db.insert(db.end(), pfDb, pfDb + k.iBins);
                for (int b = 0; b < k.iKept; ++b)
                    ASSERT_EQ(pfShort[b], pfDb[b]);
                ratio.push_back(c < A ? psPower->pfRatioAcc[c] : psPower->pfRatioEmg[c - A]);
                decision.push_back(float(piResult[c]));
            }
        }
        const std::vector<double> r = python(
            kTremorSpectraModelScript, " " + writeSamples("x.f32", x) + " " + writeSamples("db.f32", db) + " " +
                              writeSamples("ratio.f32", ratio) + " " + std::to_string(C) + " " + std::to_string(k.F) +
                              " " + std::to_string(psFeat->iFftOrder) + numbersText(std::vector<double>{k.fs, 0.9}) +
                              " " + writeSamples("decision.f32", decision));
        ASSERT_EQ(r.size(), 4u);
        EXPECT_LT(r[0], 1e-3) << "dB";
        EXPECT_EQ(r[1], 0.0) << "wrong decisions";
        EXPECT_LT(r[2], 3.0) << "frames at the threshold";
        EXPECT_LT(r[3], 1e-5) << "ratio";
        RecordProperty("db_error_" + std::to_string(k.F), std::to_string(r[0]));
        RecordProperty("ratio_error_" + std::to_string(k.F), std::to_string(r[3]));
        // The sines pass in the first half, the noise fails in the second.
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFeatureextractionFree(psFeat), 0);
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree(psPower), 0);
    }
}

// The power test's decisions on clear inputs and at the threshold itself:
// a 5 Hz sine passes on every channel, white noise fails, a silent channel
// fails (the filterbank's replacement noise gives a ratio of about kept /
// bins); a ratio equal to the threshold fails (strict), one just below it
// passes; a threshold of 1 fails everything, 0 passes everything.
TEST_F(TremorTest, PowerTestDecisions)
{
    const float fs = 500.0f;
    const int F = 64, A = 1, E = 2;
    struct Input
    {
        const char* pcName;
        int iKind;  // 0 sine 5 Hz, 1 white noise, 2 silence
        int iExpected;
    } inputs[] = {{"5 Hz sine", 0, 1}, {"white noise", 1, 0}, {"silence", 2, 0}};
    for (const Input& in : inputs)
    {
        SCOPED_TRACE(in.pcName);
        tPower* ps = TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestInit(psRoot, psRootProfiler, F, fs, A, E);
        ASSERT_NE(ps, nullptr);
        std::mt19937 gen(5);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        FrameRows acc(A, F), emg(E, F);
        std::vector<int> piResult(A + E, -1);
        for (int t = 0; t < 20; ++t)
        {
            for (int n = 0; n < F; ++n)
            {
                const float v = in.iKind == 0 ? std::sin(2.0f * float(M_PI) * 5.0f * (t * F + n) / fs)
                                : in.iKind == 1 ? noise(gen)
                                                : 0.0f;
                acc.data[0][n] = v;
                emg.data[0][n] = v;
                emg.data[1][n] = 0.5f * v;
            }
            TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestProcess(ps, acc.rows(), emg.rows(), piResult.data());
            for (int c = 0; t >= 2 && c < A + E; ++c)
                ASSERT_EQ(piResult[c], in.iExpected) << "frame " << t << " channel " << c;
        }
        if (in.iKind == 2)
        {
            EXPECT_NEAR(ps->pfRatioAcc[0], 5.0 / 65.0, 0.05);
        }
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree(ps), 0);
    }

    // The threshold itself: the ratio of frame 5 of a noisy tremor, then the
    // same frames again with the threshold set to exactly that ratio.
    const std::vector<float> x = tremorSignal(1, 10 * F, fs, 3);
    auto run = [&](float fThreshold, float* pfRatio) {
        tPower* ps = TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestInit(psRoot, psRootProfiler, F, fs, 1, 0);
        ps->fPowerThreshold = fThreshold;
        FrameRows acc(1, F), emg(0, F);
        int iResult = -1;
        for (int t = 0; t <= 5; ++t)
        {
            for (int n = 0; n < F; ++n)
                acc.data[0][n] = x[t * F + n];
            TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestProcess(ps, acc.rows(), emg.rows(), &iResult);
        }
        *pfRatio = ps->pfRatioAcc[0];
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree(ps), 0);
        return iResult;
    };
    float fRatio = 0.0f, fAgain = 0.0f;
    run(0.9f, &fRatio);
    ASSERT_GT(fRatio, 0.0f);
    ASSERT_LT(fRatio, 1.0f);
    EXPECT_EQ(run(fRatio, &fAgain), 0) << "equal to the threshold";
    EXPECT_EQ(fAgain, fRatio);
    EXPECT_EQ(run(std::nextafter(fRatio, 0.0f), &fAgain), 1) << "just above the threshold";
    EXPECT_EQ(run(1.0f, &fAgain), 0);
    EXPECT_EQ(run(0.0f, &fAgain), 1);
}

// FFT length and kept band: the shared key sets both modules; an odd
// length, one below the frameshift or above 65536 falls back to two frames
// with a warning; a bin spacing above 20 Hz keeps the DC bin alone, with a
// warning.
TEST_F(TremorTest, FftLengthAndKeptBandRules)
{
    struct Case
    {
        const char* pcIni;
        float fs;
        int F;
        int iFft, iKept;
        int iWarnings;  // per module
    } cases[] = {
        {"", 500.0f, 64, 128, 5, 0},
        {"iFftOrder = 129\r\n", 500.0f, 64, 128, 5, 1},
        {"iFftOrder = 32\r\n", 500.0f, 64, 128, 5, 1},
        {"iFftOrder = 131072\r\n", 500.0f, 64, 128, 5, 1},
        {"iFftOrder = -4\r\n", 500.0f, 64, 128, 5, 1},
        {"iFftOrder = 64\r\n", 1378.125f, 16, 64, 1, 1},
        {"", 44100.0f, 64, 128, 1, 1},
        {"iFftOrder = 4096\r\n", 44100.0f, 64, 4096, 2, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.pcIni << " " << k.fs << " " << k.F);
        writeTremorIni(k.pcIni);
        MessageCapture messages;
        tFeat* psFeat = TovixAlgCoreNeuroTremorAnalysisFeatureextractionInit(psRoot, psRootProfiler, k.F, k.fs, 1, 1);
        tPower* psPower = TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestInit(psRoot, psRootProfiler, k.F, k.fs, 1, 1);
        ASSERT_NE(psFeat, nullptr);
        ASSERT_NE(psPower, nullptr);
        EXPECT_EQ(psFeat->iFftOrder, k.iFft);
        EXPECT_EQ(psPower->iFftOrder, k.iFft);
        EXPECT_EQ(psFeat->iNumShortenedBins, k.iKept);
        EXPECT_EQ(psPower->iNumShortenedBins, k.iKept);
        EXPECT_EQ(messages.count("Feature extraction:", 2), k.iWarnings) << messages.dump();
        EXPECT_EQ(messages.count("Power test:", 2), k.iWarnings) << messages.dump();
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFeatureextractionFree(psFeat), 0);
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree(psPower), 0);
    }
}

// The combiner's eight rows (zero, KS, power) on eight channels: only
// 1, 1, 1 passes; a combination type other than 0 leaves the result alone.
TEST_F(TremorTest, CombinerTruthTable)
{
    tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* ps =
        TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerInit(psRoot, psRootProfiler, 16, 500.0f, 3, 5);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iCombinationType, 0);
    int piZero[8], piKs[8], piPower[8], piOut[8];
    for (int row = 0; row < 8; ++row)
    {
        piZero[row] = (row >> 2) & 1;
        piKs[row] = (row >> 1) & 1;
        piPower[row] = row & 1;
        piOut[row] = -1;
    }
    TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerProcess(ps, piZero, piKs, piPower, piOut);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(piOut[row], row == 7 ? 1 : 0) << "row " << row;
    ps->iCombinationType = 1;
    for (int row = 0; row < 8; ++row)
        piOut[row] = 5;
    TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerProcess(ps, piZero, piKs, piPower, piOut);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(piOut[row], 5);
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerFree(ps), 0);
}

// The signal test's switches from the file: with every test and the
// combiner on, the result equals the power test's; a test switched off
// leaves its vector at 0 and the combined result 0; the combiner off
// leaves the caller's vector alone.
TEST_F(TremorTest, SignalTestSwitches)
{
    struct Case
    {
        const char* pcIni;
        bool bFollowsPower;  // else every entry expected
        int iExpected;
    } cases[] = {
        {"bZerotestEnabled = true\r\nbKStestEnabled = true\r\nbPowertestEnabled = true\r\nbCombinerEnabled = true\r\n",
         true, 0},
        {"bKStestEnabled = true\r\nbPowertestEnabled = true\r\nbCombinerEnabled = true\r\n", false, 0},
        {"bZerotestEnabled = true\r\nbPowertestEnabled = true\r\nbCombinerEnabled = true\r\n", false, 0},
        {"bZerotestEnabled = true\r\nbKStestEnabled = true\r\nbCombinerEnabled = true\r\n", false, 0},
        {"bZerotestEnabled = true\r\nbKStestEnabled = true\r\nbPowertestEnabled = true\r\n", false, -1},
    };
    const float fs = 500.0f;
    const int F = 64, A = 2, E = 1;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pcIni);
        writeTremorIni(k.pcIni);
        MessageCapture messages;
        tSig* ps = TovixAlgCoreNeuroTremorAnalysisSignaltestInit(psRoot, psRootProfiler, F, fs, A, E);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psZerotest != nullptr, ps->bZerotestEnabled != 0);
        EXPECT_EQ(ps->psPowertest != nullptr, ps->bPowertestEnabled != 0);
        EXPECT_EQ(messages.count("initialization successful.", 0),
                  ps->bZerotestEnabled + ps->bKStestEnabled + ps->bPowertestEnabled + ps->bCombinerEnabled);
        FrameRows acc(A, F), emg(E, F);
        std::vector<int> piResult(A + E, -1);
        for (int t = 0; t < 10; ++t)
        {
            for (int n = 0; n < F; ++n)
            {
                acc.data[0][n] = std::sin(2.0f * float(M_PI) * 4.0f * (t * F + n) / fs);  // passes
                acc.data[1][n] = (n % 2) ? 1.0f : -1.0f;                                // Nyquist: fails
                emg.data[0][n] = 1.0f + 0.1f * std::sin(2.0f * float(M_PI) * 3.0f * (t * F + n) / fs);
            }
            TovixAlgCoreNeuroTremorAnalysisSignaltestProcess(ps, acc.rows(), emg.rows(), piResult.data());
        }
        for (int c = 0; c < A + E; ++c)
        {
            if (k.bFollowsPower)
            {
                EXPECT_EQ(piResult[c], ps->piPowertestOut[c]) << c;
                EXPECT_EQ(piResult[c], c == 1 ? 0 : 1) << c;
            }
            else
            {
                EXPECT_EQ(piResult[c], k.iExpected) << c;
            }
        }
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisSignaltestFree(ps), 0);
    }
}
