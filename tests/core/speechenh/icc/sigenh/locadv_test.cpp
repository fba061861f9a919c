// Advanced localisation: the delay estimation against a float64 model
// (locadv_ref.py gcc) for PHAT and PHAT-MX, the closed-form frame at which
// the histogram test first passes, the lag limits per pair, the file checks,
// the position fit from exact path differences against
// scipy.optimize.least_squares (locadv_ref.py fit), and a scene of 20 talker
// positions at 30 and 10 dB SNR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/speechenh/icc/sigenh/locadv.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_locadv_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhLocadv tLocadv;

const int kN = 256, kR = 64, kK = 129;

class LocadvTest : public SigenhTest
{
protected:
    tLocadv* make(const std::string& text, int iMics = 8, float fs = 16000.0f, int N = kN, int K = kK)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tLocadv* ps = TovixAlgCoreSpeechenhIccSigenhLocadvInit(psConfig, psRoot, psRootProfiler, N, K, fs, kR, iMics);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

std::map<std::string, double> parse(const std::string& output)
{
    std::map<std::string, double> values;
    std::istringstream is(output);
    std::string name;
    double value = 0.0;
    while (is >> name >> value)
        values[name] = value;
    return values;
}

// A white source at (x, y) of an array's plane reaching its microphones
// with the exact fractional delays r_m / c fs (a phase per bin) and 1/r
// gains (relative to 0.3 m), plus independent noise at fSnrDb below the
// source.
struct Scene
{
    explicit Scene(unsigned seed) : rng(seed) {}
    void fill(tLocadv* ps, CxRows& X, int a, double x, double y, double fSnrDb)
    {
        const int M = ps->iNumMicsPerArray, K = ps->iNumSubbands, N = ps->iGccLength;
        const double fs = ps->fSampleRate, c = ps->fLocSoundVelocity;
        const double sigma = std::pow(10.0, -fSnrDb / 20.0);
        std::vector<std::complex<double>> s(static_cast<size_t>(K));
        for (auto& v : s)
            v = {g(rng), g(rng)};
        for (int m = 0; m < M; ++m)
        {
            const double r = std::hypot(x - ps->ppfLocadvMicPos[0][m], y - ps->ppfLocadvMicPos[1][m]);
            const double tau = r / c * fs;
            for (int k = 0; k < K; ++k)
            {
                const std::complex<double> v = s[static_cast<size_t>(k)] * std::polar(0.3 / r, -2.0 * M_PI * k * tau / N);
                X.data[static_cast<size_t>(a * M + m)][static_cast<size_t>(k)] = {
                    static_cast<float>(v.real() + sigma * g(rng)), static_cast<float>(v.imag() + sigma * g(rng))};
            }
        }
    }
    // True tau of pair (j, k) in samples: positive when j is farther.
    static double tau(tLocadv* ps, double x, double y, int j, int k)
    {
        auto r = [&](int m) { return std::hypot(x - ps->ppfLocadvMicPos[0][m], y - ps->ppfLocadvMicPos[1][m]); };
        return (r(j) - r(k)) / ps->fLocSoundVelocity * ps->fSampleRate;
    }
    std::mt19937 rng;
    std::normal_distribution<double> g{0.0, 1.0};
};

TEST_F(LocadvTest, DelaysFollowTheFloat64ModelForPhatAndPhatMx)
{
    for (const char* text : {"", "Locadv Gcc Weight Type = 1\n"})
    {
        tLocadv* ps = make(text);
        ASSERT_NE(ps, nullptr);
        const int A = ps->iArrayNumber, M = ps->iNumMicsPerArray, P = ps->iNumMicPairs;
        ASSERT_EQ(A, 2);
        {
            std::ofstream os(m_folder + "params.txt");
            os.precision(10);
            os << "A " << A << "\nM " << M << "\nK " << kK << "\nN " << ps->iGccLength << "\nD "
               << ps->iMaxDiscreteDelay << "\nbeta " << ps->fCpsdSmoothFactor << "\ngamma "
               << ps->fReliabilityTest2SmoothFactor << "\nalpha " << ps->fCrossMixtureWeightFactor << "\nT "
               << ps->iReliabilityTest1PeakIndexLimit << "\nt1 " << ps->fReliabilityTest1ThresholdFactor << "\nt2 "
               << ps->fReliabilityTest2Threshold << "\ntype " << ps->iGccWeightType << '\n';
        }
        std::ofstream in(m_folder + "in.f32", std::ios::binary), out(m_folder + "out.f32", std::ios::binary);
        CxRows X(A * M, kK);
        Scene scene(3u);
        const double kPos[5][2] = {{0.1, 0.3}, {-0.1, 0.2}, {0.3, 0.45}, {0.05, 0.15}, {0.2, 0.25}};
        for (int n = 0; n < 500; ++n)
        {
            for (int a = 0; a < A; ++a)
            {
                const double* p = kPos[(n / 100 + a) % 5];
                scene.fill(ps, X, a, p[0], p[1], 20.0);
            }
            for (int i = 0; i < A * M; ++i)
                in.write(reinterpret_cast<const char*>(X.data[static_cast<size_t>(i)].data()),
                         sizeof(tTovixAlgCoreComplex) * kK);
            TovixAlgCoreSpeechenhIccSigenhLocadvProcess(ps, X.ptr());
            for (int a = 0; a < A; ++a)
                for (int j = 0; j + 1 < M; ++j)
                    for (int l = 0; l < M - 1 - j; ++l)
                    {
                        const float v[2] = {float(ps->pppiLocadvDelayFound[a][j][l]),
                                            ps->pppfLocadvDelays[a][j][l] * ps->fSampleRate / ps->fLocSoundVelocity};
                        out.write(reinterpret_cast<const char*>(v), sizeof(v));
                    }
        }
        (void)P;
        in.close();
        out.close();
        std::string output;
        ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/locadv_ref.py gcc " + m_folder, &output), 0)
            << output;
        std::printf("%s%s", text, output.c_str());
        auto v = parse(output);
        EXPECT_EQ(v["frames"], 500.0);
        EXPECT_EQ(v["found_mismatch"], 0.0) << output;
        EXPECT_GT(v["found"], 2000.0) << output;
        // A parabola through float32 GCC values of order 1/N: a few 1e-6
        // samples.
        EXPECT_LE(v["tau_dev"], 1e-4) << output;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps), 0);
    }
}

// gamma = 1 - 10^(-500/20 R/fs); the histogram starts at 1e-15 and must
// exceed 0.9: 1 - (1 - gamma)^n > 0.9 first for n = 10 at 16 kHz
// ((1 - gamma)^10 = 0.1, passed by float rounding of the 1e-15 start) and
// n = 28 at 44.1 kHz.
TEST_F(LocadvTest, HistogramTestFirstPassesAtTheClosedFormFrame)
{
    const struct
    {
        float fs;
        int frame;
    } cases[] = {{16000.0f, 10}, {44100.0f, 28}};
    for (const auto& c : cases)
    {
        tLocadv* ps = make("", 8, c.fs);
        ASSERT_NE(ps, nullptr);
        CxRows X(8, kK);
        Scene scene(9u);
        int iFirst = -1;
        for (int n = 1; n <= 60 && iFirst < 0; ++n)
        {
            // One-sample delays between neighbours, every frame the same lag.
            for (int m = 0; m < 8; ++m)
                for (int k = 0; k < kK; ++k)
                {
                    const double ph = -2.0 * M_PI * k * (m % 4) / kN;
                    X.data[m][k] = {float(std::cos(ph)), float(std::sin(ph))};
                }
            TovixAlgCoreSpeechenhIccSigenhLocadvProcess(ps, X.ptr());
            if (ps->pppiLocadvDelayFound[0][0][0])
                iFirst = n;
        }
        EXPECT_EQ(iFirst, c.frame) << c.fs;
        EXPECT_NEAR(ps->pppfLocadvDelays[0][0][0] * c.fs / 343.0f, -1.0f, 1e-3f) << c.fs;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps), 0);
    }
}

// Lags allowed per pair: (l + 1) D, i.e. 3, 6, 9, 3, 6, 3 for the pairs
// (0,1), (0,2), (0,3), (1,2), (1,3), (2,3).  Neighbour delays of 2.2
// samples lie inside every pair's range, 3.5 outside every one.
TEST_F(LocadvTest, EachPairSearchesItsOwnLagRange)
{
    const struct
    {
        double step;
        int found;
    } cases[] = {{2.2, 6}, {-2.2, 6}, {3.5, 0}};
    for (const auto& c : cases)
    {
        tLocadv* ps = make("");
        ASSERT_NE(ps, nullptr);
        CxRows X(8, kK);
        std::mt19937 rng(1u);
        std::normal_distribution<double> g(0.0, 1.0);
        for (int n = 0; n < 40; ++n)
        {
            for (int k = 0; k < kK; ++k)
            {
                const std::complex<double> s(g(rng), g(rng));
                for (int m = 0; m < 8; ++m)
                {
                    const std::complex<double> v = s * std::polar(1.0, -2.0 * M_PI * k * c.step * (m % 4) / kN);
                    X.data[m][k] = {float(v.real()), float(v.imag())};
                }
            }
            TovixAlgCoreSpeechenhIccSigenhLocadvProcess(ps, X.ptr());
        }
        EXPECT_EQ(ps->piLocadvDelayCount[0], c.found) << c.step;
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 3 - j; ++l)
                if (ps->pppiLocadvDelayFound[0][j][l])
                {
                    EXPECT_NEAR(ps->pppfLocadvDelays[0][j][l] * 16000.0f / 343.0f, -c.step * (l + 1), 0.3)
                        << c.step << " pair " << j << "," << j + 1 + l;
                }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps), 0);
    }
}

TEST_F(LocadvTest, FileValuesAreCheckedAgainstWhatTheyIndex)
{
    const struct
    {
        const char* text;
        int mics;
        int A, M, D, type, peak, lock;
        float c;
        const char* warning;
        int warnings;
    } cases[] = {
        {"", 8, 2, 4, 3, 0, 1, 0, 343.0f, nullptr, 0},
        {"Locadv Array Number = 3\n", 12, 3, 4, 3, 1, 1, 0, 343.0f, "PHAT cross mixture weight type is not available", 1},
        {"Locadv Gcc Weight Type = 2\n", 8, 2, 4, 3, 0, 1, 0, 343.0f, "weight type 2 is not available", 1},
        {"Locadv Array Number = 3\nLocadv Gcc Weight Type = 2\n", 12, 3, 4, 3, 1, 1, 0, 343.0f, "weight", 2},
        {"Locadv Number Of Microphones Per Array = 3\n", 8, 2, 3, 3, 0, 1, 0, 343.0f, nullptr, 0},
        {"Locadv Number Of Microphones Per Array = 5\n", 8, 2, 4, 3, 0, 1, 0, 343.0f,
         "number of microphones per array 5 is not available. Set to 4.", 1},
        {"Locadv Number Of Microphones Per Array = 100000\n", 6, 2, 3, 3, 0, 1, 0, 343.0f,
         "number of microphones per array 100000 is not available. Set to 3.", 1},
        {"Locadv Max Discrete Delay = 42\n", 8, 2, 4, 42, 0, 1, 0, 343.0f, nullptr, 0},
        {"Locadv Max Discrete Delay = 43\n", 8, 2, 4, 3, 0, 1, 0, 343.0f,
         "maximum discrete delay 43 is not available. Set to 3.", 1},
        {"Locadv Reliability Test1 Peak Index Limit = 118\n", 8, 2, 4, 3, 0, 118, 0, 343.0f, nullptr, 0},
        {"Locadv Reliability Test1 Peak Index Limit = 119\n", 8, 2, 4, 3, 0, 1, 0, 343.0f,
         "peak index limit 119 is not available. Set to 1.", 1},
        {"Locadv Loc Delay Lock Counter Value = 11\n", 8, 2, 4, 3, 0, 1, 0, 343.0f,
         "delay locking counter value 11 is not available. Set to 0.", 1},
        {"Locadv Loc Sound Velocity = 0\n", 8, 2, 4, 3, 0, 1, 0, 343.0f, "sound velocity 0.000000 is not available", 1},
    };
    for (const auto& c : cases)
    {
        MessageCapture messages;
        tLocadv* ps = make(c.text, c.mics);
        ASSERT_NE(ps, nullptr) << c.text;
        EXPECT_EQ(ps->iArrayNumber, c.A) << c.text;
        EXPECT_EQ(ps->iNumMicsPerArray, c.M) << c.text;
        EXPECT_EQ(ps->iNumMicPairs, c.M * (c.M - 1) / 2) << c.text;
        EXPECT_EQ(ps->iMaxDiscreteDelay, c.D) << c.text;
        EXPECT_EQ(ps->iGccWeightType, c.type) << c.text;
        EXPECT_EQ(ps->iReliabilityTest1PeakIndexLimit, c.peak) << c.text;
        EXPECT_EQ(ps->iLocDelayLockCounterValue, c.lock) << c.text;
        EXPECT_EQ(ps->fLocSoundVelocity, c.c) << c.text;
        EXPECT_EQ(messages.count("Advanced Localization", 2), c.warnings) << c.text << messages.dump();
        if (c.warning != nullptr)
        {
            EXPECT_GE(messages.count(c.warning, 2), 1) << c.text << messages.dump();
        }
        for (int j = 0; j < c.M && j < 4; ++j)
            EXPECT_FLOAT_EQ(ps->ppfLocadvMicPos[0][j], 0.05f * j) << c.text;
        // Frames of noise with the largest lags: no read outside the GCC
        // (ASan) and finite delays.
        CxRows X(c.mics, kK);
        std::mt19937 rng(4u);
        std::normal_distribution<float> g(0.0f, 1.0f);
        for (int n = 0; n < 20; ++n)
        {
            for (auto& row : X.data)
                for (auto& v : row)
                    v = {g(rng), g(rng)};
            TovixAlgCoreSpeechenhIccSigenhLocadvProcess(ps, X.ptr());
        }
        for (int a = 0; a < ps->iArrayNumber; ++a)
            for (int j = 0; j + 1 < ps->iNumMicsPerArray; ++j)
                for (int l = 0; l < ps->iNumMicsPerArray - 1 - j; ++l)
                    EXPECT_TRUE(std::isfinite(ps->pppfLocadvDelays[a][j][l]));
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps), 0);
    }
}

// Exact path differences of a source inside array 0's box, lagging off, a
// search that ends once a step is below 0.5 mm (the default 1 cm ends it a
// few millimetres early): the accepted position lies within 1 mm of the
// source after at most 10 frames and within 1 mm of
// scipy.optimize.least_squares on the same conic residuals (started 2 cm
// away; the residuals depend on y only through y^2 and on the sign of the
// path differences not at all, so a far start may find another branch); the
// expected delays equal the geometric ones at the accepted position within
// 1e-3 samples.  On x = 0.075 (the middle of the default line) the pairs
// (0,3) and (1,2) expect 0.
TEST_F(LocadvTest, PositionFromExactPathDifferences)
{
    const double kPos[][2] = {{0.075, 0.3}, {0.2, 0.25}, {-0.1, 0.35}, {0.3, 0.45}, {0.0, 0.15}};
    for (const auto& pos : kPos)
    {
        tLocadv* ps = make("Locadv Loc Position Smooth Enabled = false\nLocadv Loc Maximum Spatial Iteration Step = "
                           "0.0005\n");
        ASSERT_NE(ps, nullptr);
        const int M = ps->iNumMicsPerArray;
        ps->piLocadvDelayCount[0] = 0;
        for (int j = 0; j + 1 < M; ++j)
            for (int l = 0; l < M - 1 - j; ++l)
            {
                ps->pppfLocadvDelays[0][j][l] =
                    float(Scene::tau(ps, pos[0], pos[1], j, j + 1 + l) / ps->fSampleRate * ps->fLocSoundVelocity);
                ps->pppiLocadvDelayFound[0][j][l] = 1;
                ps->piLocadvDelayCount[0] += 1;
            }
        ps->piLocadvDelayCount[1] = 0;
        int iFrames = 0;
        for (int n = 1; n <= 10 && iFrames == 0; ++n)
        {
            TovixAlgCoreSpeechenhIccSigenhLocadvEstimatePositions(ps);
            if (ps->ppfLocadvActualPos[0][0] != ps->ppfLocadvIniPos[0][0] ||
                ps->ppfLocadvActualPos[0][1] != ps->ppfLocadvIniPos[0][1])
                iFrames = n;
        }
        ASSERT_GT(iFrames, 0) << pos[0] << " " << pos[1];
        const double x = ps->ppfLocadvActualPos[0][0], y = ps->ppfLocadvActualPos[0][1];
        EXPECT_LE(std::hypot(x - pos[0], y - pos[1]), 1e-3) << pos[0] << " " << pos[1] << " frames " << iFrames;
        {
            std::ofstream os(m_folder + "fit.txt");
            os.precision(10);
            os << "mics";
            for (int m = 0; m < M; ++m)
                os << ' ' << ps->ppfLocadvMicPos[0][m] << ' ' << ps->ppfLocadvMicPos[1][m];
            os << "\nstart " << x + 0.02 << ' ' << y - 0.02 << '\n';
            for (int j = 0; j + 1 < M; ++j)
                for (int l = 0; l < M - 1 - j; ++l)
                    os << "d " << j << ' ' << j + 1 + l << ' ' << ps->pppfLocadvDelays[0][j][l] << '\n';
        }
        std::string output;
        ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/locadv_ref.py fit " + m_folder, &output), 0)
            << output;
        auto v = parse(output);
        EXPECT_LE(std::hypot(x - v["x"], y - v["y"]), 1e-3) << output;
        for (int j = 0; j + 1 < M; ++j)
            for (int l = 0; l < M - 1 - j; ++l)
                EXPECT_NEAR(ps->ppfLocadvDelaysOut[0][j][l], Scene::tau(ps, x, y, j, j + 1 + l), 1e-3);
        if (pos[0] == 0.075)
        {
            EXPECT_NEAR(ps->ppfLocadvDelaysOut[0][0][2], 0.0, 1e-3);
            EXPECT_NEAR(ps->ppfLocadvDelaysOut[0][1][0], 0.0, 1e-3);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps), 0);
    }
}

// The search's states with exact path differences: a search that never
// converges (step threshold 0) locks the delays after its first step (lock
// value 0) and is abandoned after the 11th step (maximum 10), so the 12th
// frame starts a new one; a source outside the box converges but is not
// accepted.
TEST_F(LocadvTest, SearchLocksAbandonsAndRejectsAsCounted)
{
    auto setDelays = [](tLocadv* ps, double x, double y) {
        ps->piLocadvDelayCount[0] = 0;
        ps->piLocadvDelayCount[1] = 0;
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 3 - j; ++l)
            {
                ps->pppfLocadvDelays[0][j][l] =
                    float(Scene::tau(ps, x, y, j, j + 1 + l) / ps->fSampleRate * ps->fLocSoundVelocity);
                ps->pppiLocadvDelayFound[0][j][l] = 1;
                ps->piLocadvDelayCount[0] += 1;
            }
    };
    {
        tLocadv* ps = make("Locadv Loc Maximum Spatial Iteration Step = 0\n");
        ASSERT_NE(ps, nullptr);
        setDelays(ps, 0.1, 0.3);
        const struct
        {
            int frame, counter;
            bool active, fresh;
        } expected[] = {{1, 1, true, false}, {2, 2, true, false}, {10, 10, true, false}, {11, 0, false, true},
                        {12, 1, true, false}};
        int e = 0;
        for (int n = 1; n <= 12; ++n)
        {
            TovixAlgCoreSpeechenhIccSigenhLocadvEstimatePositions(ps);
            if (expected[e].frame == n)
            {
                EXPECT_EQ(ps->piLocadvCounter[0], expected[e].counter) << n;
                EXPECT_EQ(ps->pbLocadvIterActive[0] != 0, expected[e].active) << n;
                EXPECT_EQ(ps->pbLocadvGetNewDelays[0] != 0, expected[e].fresh) << n;
                ++e;
            }
        }
        EXPECT_EQ(e, 5);
        EXPECT_EQ(ps->ppfLocadvActualPos[0][0], ps->ppfLocadvIniPos[0][0]);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps), 0);
    }
    {
        tLocadv* ps = make("Locadv Loc Position Smooth Enabled = false\n");
        ASSERT_NE(ps, nullptr);
        setDelays(ps, 0.1, 0.6);  // y max of array 0 is 0.5
        int iConverged = 0;
        for (int n = 1; n <= 20; ++n)
        {
            const bool bWasActive = ps->pbLocadvIterActive[0] != 0 || ps->pbLocadvGetNewDelays[0] != 0;
            TovixAlgCoreSpeechenhIccSigenhLocadvEstimatePositions(ps);
            iConverged += bWasActive && !ps->pbLocadvIterActive[0] && ps->piLocadvCounter[0] == 0 &&
                          std::hypot(ps->ppfLocadvPosVectors[0][0] - 0.1, ps->ppfLocadvPosVectors[0][1] - 0.6) < 0.01;
        }
        EXPECT_GT(iConverged, 0);
        EXPECT_EQ(ps->ppfLocadvActualPos[0][0], ps->ppfLocadvIniPos[0][0]);
        EXPECT_EQ(ps->ppfLocadvActualPos[0][1], ps->ppfLocadvIniPos[0][1]);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps), 0);
    }
}

// Two default arrays, a white talker at 20 positions inside array 0's box,
// 150 frames per position from a reset, at 30 and 10 dB SNR.  Printed: the
// median and 90th-percentile error of the final accepted position, the
// fraction of frames that accepted a position, and the error of every
// trusted delay.  Checked at 30 dB: the delays within 0.3 samples (90th
// percentile), and the search itself: where a position was accepted it lies
// (median over the positions) within 5 mm of scipy.optimize.least_squares,
// started at the true position, on the conic residuals of the mean trusted
// path differences of the last 50 frames (a search ends once a step is
// below 1 cm, some 1 mm from the minimum; single positions may settle on
// another minimum of the same residuals).  The distance to the
// true position is bounded by the delays: the parabola through three GCC
// values of a fractional-delay peak is biased by up to about 0.1 sample,
// and with a 15 cm array at 10 to 50 cm that alone moves the least-squares
// position by several centimetres (printed as the reference's error).
TEST_F(LocadvTest, SceneOfTwentyPositions)
{
    std::vector<std::pair<double, double>> positions;
    for (double x : {-0.15, 0.0, 0.1, 0.2, 0.35})
        for (double y : {0.15, 0.25, 0.35, 0.45})
            positions.push_back({x, y});
    for (double snr : {30.0, 10.0})
    {
        tLocadv* ps = make("");
        ASSERT_NE(ps, nullptr);
        const int M = ps->iNumMicsPerArray;
        CxRows X(8, kK);
        Scene scene(12u);
        std::vector<double> errors, tauErrors;
        std::vector<std::pair<double, double>> found;
        std::vector<bool> accepted;
        long lAccepted = 0, lFrames = 0;
        std::ofstream os(m_folder + "fit.txt");
        os.precision(10);
        os << "mics";
        for (int m = 0; m < M; ++m)
            os << ' ' << ps->ppfLocadvMicPos[0][m] << ' ' << ps->ppfLocadvMicPos[1][m];
        os << '\n';
        for (const auto& p : positions)
        {
            TovixAlgCoreSpeechenhIccSigenhLocadvReset(ps);
            std::vector<double> sum(6, 0.0);
            std::vector<int> count(6, 0);
            for (int n = 0; n < 150; ++n)
            {
                scene.fill(ps, X, 0, p.first, p.second, snr);
                scene.fill(ps, X, 1, p.first, p.second, snr);
                const float x0 = ps->ppfLocadvActualPos[0][0], y0 = ps->ppfLocadvActualPos[0][1];
                TovixAlgCoreSpeechenhIccSigenhLocadvProcess(ps, X.ptr());
                ++lFrames;
                lAccepted += ps->ppfLocadvActualPos[0][0] != x0 || ps->ppfLocadvActualPos[0][1] != y0;
                for (int j = 0, q = 0; j < 3; ++j)
                    for (int l = 0; l < 3 - j; ++l, ++q)
                        if (ps->pppiLocadvDelayFound[0][j][l])
                        {
                            tauErrors.push_back(std::fabs(ps->pppfLocadvDelays[0][j][l] * ps->fSampleRate /
                                                              ps->fLocSoundVelocity -
                                                          Scene::tau(ps, p.first, p.second, j, j + 1 + l)));
                            if (n >= 100)
                            {
                                sum[static_cast<size_t>(q)] += ps->pppfLocadvDelays[0][j][l];
                                ++count[static_cast<size_t>(q)];
                            }
                        }
            }
            os << "start " << p.first << ' ' << p.second << '\n';
            for (int j = 0, q = 0; j < 3; ++j)
                for (int l = 0; l < 3 - j; ++l, ++q)
                    if (count[static_cast<size_t>(q)] > 0)
                        os << "d " << j << ' ' << j + 1 + l << ' '
                           << sum[static_cast<size_t>(q)] / count[static_cast<size_t>(q)] << '\n';
            found.push_back({ps->ppfLocadvActualPos[0][0], ps->ppfLocadvActualPos[0][1]});
            accepted.push_back(ps->ppfLocadvActualPos[0][0] != ps->ppfLocadvIniPos[0][0] ||
                               ps->ppfLocadvActualPos[0][1] != ps->ppfLocadvIniPos[0][1]);
            errors.push_back(std::hypot(found.back().first - p.first, found.back().second - p.second));
        }
        os.close();
        std::string output;
        ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/locadv_ref.py fit " + m_folder, &output), 0)
            << output;
        std::istringstream is(output);
        std::vector<double> refErrors, searchErrors;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            std::string name;
            double x = 0.0, y = 0.0;
            is >> name >> x >> name >> y;
            refErrors.push_back(std::hypot(x - positions[i].first, y - positions[i].second));
            if (accepted[i])
                searchErrors.push_back(std::hypot(x - found[i].first, y - found[i].second));
        }
        auto quantile = [](std::vector<double> v, double q) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 1e9 : v[static_cast<size_t>(q * (v.size() - 1))];
        };
        const double tau90 = quantile(tauErrors, 0.9);
        std::printf("SNR %.0f dB: position error median %.4f m, 90th %.4f m (reference fit of the mean delays: median "
                    "%.4f m); accepted in %.3f of the frames, %zu of 20 positions; search against the reference: "
                    "median %.4f m, largest %.4f m; delay error median %.4f, 90th %.4f samples (%zu trusted)\n",
                    snr, quantile(errors, 0.5), quantile(errors, 0.9), quantile(refErrors, 0.5),
                    double(lAccepted) / double(lFrames), searchErrors.size(), quantile(searchErrors, 0.5),
                    quantile(searchErrors, 1.0), quantile(tauErrors, 0.5), tau90, tauErrors.size());
        if (snr == 30.0)
        {
            EXPECT_LE(tau90, 0.3);
            EXPECT_GE(searchErrors.size(), 10u);
            EXPECT_LE(quantile(searchErrors, 0.5), 0.005);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps), 0);
    }
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_locadv_test
