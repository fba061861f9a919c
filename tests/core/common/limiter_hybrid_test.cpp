#include "core/common/limiter_hybrid.h"
#include "core/common/limiter_hybrid_keys.h"

#include <cmath>
#include <limits>

#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace
{

// Message clock of the rate limits, moved by the tests (never 0).
int64_t g_iMessageNs = 1;
int64_t messageClock()
{
    return g_iMessageNs;
}

class LimiterHybridTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        g_iMessageNs = 1;
        TovixAlgCoreMessageSetClock(&messageClock);
    }
    void TearDown() override
    {
        TovixAlgCoreMessageSetClock(nullptr);
        FilterTest::TearDown();
    }

    // Runs the rows through a limiter of frameshift N (the row length must
    // be a multiple of N); returns the limiter for inspection.
    tTovixAlgCoreCommonLimiterHybrid* run(std::vector<std::vector<float>>& rows, int N, float fs, float fSoftDb,
                                          float fHardDb)
    {
        const int iChannels = int(rows.size());
        tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(psRoot, N, iChannels, fs);
        if (ps == nullptr)
            return nullptr;
        ps->fSoftThreshold = fSoftDb;
        ps->fHardThreshold = fHardDb;
        TovixAlgCoreCommonLimiterHybridUpdateThresholds(ps);
        std::vector<float*> frame(iChannels);
        for (size_t k = 0; k + N <= rows[0].size(); k += N)
        {
            for (int c = 0; c < iChannels; ++c)
                frame[c] = rows[c].data() + k;
            TovixAlgCoreCommonLimiterHybridProcess(ps, frame.data());
        }
        return ps;
    }
};

}  // namespace

// Coefficients and linear thresholds: exponents in single precision, raised
// in double precision (values given to 7 decimals).
TEST_F(LimiterHybridTest, CoefficientsAndThresholds)
{
    struct Case
    {
        float fs;
        double dAttack, dRelease;
    };
    const Case cases[] = {{44100.0f, 0.0991582, 0.0026072}, {48000.0f, 0.0914824, 0.0023956}};
    for (const Case& c : cases)
    {
        tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(psRoot, 64, 2, c.fs);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 1);
        EXPECT_FLOAT_EQ(ps->fAttack, 40000.0f);
        EXPECT_FLOAT_EQ(ps->fRelease, 1000.0f);
        EXPECT_NEAR(ps->fAttackCoeff, c.dAttack, 1e-7);
        EXPECT_NEAR(ps->fReleaseCoeff, c.dRelease, 1e-7);
        EXPECT_NEAR(ps->fSoftThresholdLin, 0.6309574, 1e-7);
        EXPECT_NEAR(ps->fHardThresholdLin, 0.9885531, 1e-7);
        EXPECT_EQ(ps->pfShortTermMag[0], 0.0f);
        EXPECT_EQ(TovixAlgCoreCommonLimiterHybridFree(ps), 0);
    }
}

// The output against a float32 numpy model of the per-sample recursion
// (abs 1e-6: the same float operations in the same order), for frames of
// 48 samples and sample by sample, with bursts above and below the soft
// threshold, level drops and non-finite samples in channel 1.
TEST_F(LimiterHybridTest, MatchesTheFloat32ModelWhateverTheFrameSize)
{
    const int iLen = 4800;
    const float fs = 48000.0f;
    std::vector<std::vector<float>> x(2, std::vector<float>(iLen));
    const std::vector<float> r = noise(2 * iLen, 11);
    for (int n = 0; n < iLen; ++n)
    {
        const float fAmp = n < 1200 ? 2.0f : (n < 2400 ? 0.3f : (n < 3600 ? 1.2f : 0.05f));
        x[0][n] = fAmp * std::sin(2.0f * 3.14159265f * 440.0f * float(n) / fs);
        x[1][n] = 1.5f * r[n];
    }
    x[1][100] = std::numeric_limits<float>::quiet_NaN();
    x[1][2000] = std::numeric_limits<float>::infinity();
    x[1][2001] = -std::numeric_limits<float>::infinity();
    std::vector<double> input;
    for (const auto& row : x)
        input.insert(input.end(), row.begin(), row.end());
    for (const auto& th : {std::make_pair(4.0f, 0.1f), std::make_pair(10.0f, 3.0f)})
    {
        SCOPED_TRACE(::testing::Message() << "soft " << th.first << " hard " << th.second);
        const std::vector<double> ref = runReferenceScript(
            "dynamics_ref.py", "hybrid", input, {fs, th.first, th.second, 2.0, double(iLen)});
        ASSERT_EQ(ref.size(), size_t(2 * iLen + 2));
        for (int N : {48, 1})
        {
            std::vector<std::vector<float>> y = x;
            MessageCapture cap;
            tTovixAlgCoreCommonLimiterHybrid* ps = run(y, N, fs, th.first, th.second);
            ASSERT_NE(ps, nullptr);
            for (int c = 0; c < 2; ++c)
            {
                for (int n = 0; n < iLen; ++n)
                    ASSERT_NEAR(y[c][n], ref[c * iLen + n], 1e-6) << "N " << N << " c " << c << " n " << n;
                EXPECT_NEAR(ps->pfShortTermMag[c], ref[2 * iLen + c], 1e-6);
            }
            // One report of each kind (the clock stands still).
            EXPECT_EQ(cap.count("Limiter: detected undefined number", 2), 1);
            EXPECT_EQ(cap.count("Limiter: detected infinite number", 2), 1);
            TovixAlgCoreCommonLimiterHybridFree(ps);
        }
    }
}

// Laws of the default limiter at 44.1 kHz: a constant full-scale input
// settles at the soft threshold (-4 dB); no output exceeds the hard
// threshold; after a drop the envelope follows g + (e0 - g)(1 - c)^n.
TEST_F(LimiterHybridTest, SettlesAtTheSoftThresholdAndNeverExceedsTheHardOne)
{
    const float fs = 44100.0f;
    std::vector<std::vector<float>> y(1, std::vector<float>(4410, 1.0f));
    tTovixAlgCoreCommonLimiterHybrid* ps = run(y, 63, fs, 4.0f, 0.1f);
    ASSERT_NE(ps, nullptr);
    EXPECT_NEAR(y[0].back(), 0.631, 1e-3);
    TovixAlgCoreCommonLimiterHybridFree(ps);

    std::vector<std::vector<float>> z(2, std::vector<float>(44100));
    const std::vector<float> r = noise(2 * 44100, 5);
    for (int n = 0; n < 44100; ++n)
    {
        z[0][n] = 10.0f * r[n] * (n % 1000 < 10 ? 1.0f : 0.01f);  // sudden peaks after quiet
        z[1][n] = 3.0f * r[44100 + n];
    }
    ps = run(z, 441, fs, 4.0f, 0.1f);
    ASSERT_NE(ps, nullptr);
    // 0.98855 to five decimals; the bound is the linear hard threshold.
    EXPECT_NEAR(ps->fHardThresholdLin, 0.98855, 1e-5);
    for (const auto& row : z)
        for (float v : row)
            ASSERT_LE(std::fabs(v), ps->fHardThresholdLin);
    TovixAlgCoreCommonLimiterHybridFree(ps);

    // Drop from 1.0 to 0.01: e0 is the envelope after the loud part.
    std::vector<std::vector<float>> w(1, std::vector<float>(2 * 4410, 1.0f));
    std::fill(w[0].begin() + 4410, w[0].end(), 0.01f);
    ps = TovixAlgCoreCommonLimiterHybridInit(psRoot, 4410, 1, fs);
    ASSERT_NE(ps, nullptr);
    float* pf = w[0].data();
    TovixAlgCoreCommonLimiterHybridProcess(ps, &pf);
    const double e0 = ps->pfShortTermMag[0];
    const double g = 0.01 + 1e-10, c = ps->fReleaseCoeff;
    for (int n : {1, 10, 100, 1000, 4410})
    {
        tTovixAlgCoreCommonLimiterHybrid* psCopy = TovixAlgCoreCommonLimiterHybridInit(psRoot, n, 1, fs);
        psCopy->pfShortTermMag[0] = float(e0);
        float* pfQuiet = w[0].data() + 4410;
        std::vector<float> quiet(pfQuiet, pfQuiet + n);
        float* pq = quiet.data();
        TovixAlgCoreCommonLimiterHybridProcess(psCopy, &pq);
        EXPECT_NEAR(psCopy->pfShortTermMag[0], g + (e0 - g) * std::pow(1.0 - c, n), 1e-5) << "n " << n;
        TovixAlgCoreCommonLimiterHybridFree(psCopy);
    }
    TovixAlgCoreCommonLimiterHybridFree(ps);
}

// Frames of NaN and Inf leave finite, bounded samples; the envelope stays
// usable, so a loud signal afterwards is limited softly again; the reports
// are rate-limited (one per second with the count of the ones held back).
TEST_F(LimiterHybridTest, NonFiniteFramesStayBoundedAndAreReportedSparingly)
{
    const int N = 32;
    tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(psRoot, N, 2, 48000.0f);
    ASSERT_NE(ps, nullptr);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    Frames f(2, N);
    MessageCapture cap;
    for (int k = 0; k < 100; ++k)
    {
        for (int n = 0; n < N; ++n)
        {
            f.data[0][n] = (n + k) % 3 == 0 ? kNaN : ((n + k) % 3 == 1 ? kInf : -kInf);
            f.data[1][n] = n % 2 == 0 ? kNaN : 5.0f;
        }
        TovixAlgCoreCommonLimiterHybridProcess(ps, f.ptr());
        for (const auto& row : f.data)
            for (float v : row)
            {
                ASSERT_TRUE(std::isfinite(v));
                ASSERT_LE(std::fabs(v), ps->fHardThresholdLin);
            }
    }
    EXPECT_TRUE(std::isfinite(ps->pfShortTermMag[0]));
    EXPECT_TRUE(std::isfinite(ps->pfShortTermMag[1]));
    EXPECT_EQ(cap.count("Limiter: detected undefined number", 2), 1);
    EXPECT_EQ(cap.count("Limiter: detected infinite number", 2), 1);
    g_iMessageNs += 1000000000;
    f.data[1][0] = kNaN;
    TovixAlgCoreCommonLimiterHybridProcess(ps, f.ptr());
    EXPECT_EQ(cap.count("Limiter: detected undefined number", 2), 2);
    EXPECT_TRUE(cap.contains("Limiter: detected undefined number (99 similar messages suppressed)", 2)) << cap.dump();

    // A steady loud sine afterwards comes out near the soft threshold (0.631).
    TovixAlgCoreCommonLimiterHybridReset(ps);
    float fPeak = 0.0f;
    for (int k = 0; k < 300; ++k)
    {
        for (int n = 0; n < N; ++n)
        {
            const float v = 3.0f * std::sin(2.0f * 3.14159265f * 200.0f * float(k * N + n) / 48000.0f);
            f.data[0][n] = v;
            f.data[1][n] = v;
        }
        TovixAlgCoreCommonLimiterHybridProcess(ps, f.ptr());
        for (int n = 0; k >= 200 && n < N; ++n)
            fPeak = std::max(fPeak, std::fabs(f.data[0][n]));
    }
    // Without soft gain only the hard clip (0.98855) would be left.
    EXPECT_LT(fPeak, 0.8f);
    EXPECT_GT(fPeak, 0.5f);
    TovixAlgCoreCommonLimiterHybridFree(ps);
}

// An owner's keys for a limiter it built itself: the owner's name for the
// limiter inside the threshold keys, its switch after "Active", and the two
// ways a missing key is filled (the owner's default kept, or one working
// value from 0 dB that a missing hard key repeats).
TEST_F(LimiterHybridTest, OwnerKeysFillMissingThresholdsAsTheOwnerChose)
{
    struct Case
    {
        const char* text;
        const char* pcSwitch;
        const char* pcName;
        int iMissing;
        T_BOOL bActive;
        float fSoft, fHard;  // dB
    };
    const Case cases[] = {
        {"ActiveLimiterPhone = 0\nSoftlimiterPhoneThreshold = 6\nHardlimiterPhoneThreshold = 2\n", "LimiterPhone",
         "Phone", TOVIX_LIMITER_HYBRID_MISSING_KEEPS, 0, 6.0f, 2.0f},
        {"SoftlimiterThreshold = 6\n", "PostprocLimiter", "", TOVIX_LIMITER_HYBRID_MISSING_KEEPS, 1, 6.0f, 0.1f},
        {"SoftlimiterThreshold = 6\n", "PostprocLimiter", "", TOVIX_LIMITER_HYBRID_MISSING_REPEATS_SOFT, 1, 6.0f,
         6.0f},
        {"ActivePostprocLimiter = 0\nHardlimiterThreshold = 3\n", "PostprocLimiter", "",
         TOVIX_LIMITER_HYBRID_MISSING_REPEATS_SOFT, 0, 0.0f, 3.0f},
        // Another owner's keys are not read.
        {"SoftlimiterThreshold = 6\nActivePostprocLimiter = 0\n", "LimiterRecognizer", "Recognizer",
         TOVIX_LIMITER_HYBRID_MISSING_KEEPS, 1, 4.0f, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tTovixAlgCoreCommonLimiterHybrid* ps = TovixAlgCoreCommonLimiterHybridInit(psRoot, 16, 2, 48000.0f);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreConfig* psConfig = loadConfigText(c.text);
        ASSERT_NE(psConfig, nullptr);
        TovixAlgCoreCommonLimiterHybridReadOwnerKeys(ps, psConfig, c.pcSwitch, c.pcName, c.iMissing);
        TovixAlgCoreConfigFree(psConfig);
        EXPECT_EQ(ps->bActive, c.bActive);
        EXPECT_FLOAT_EQ(ps->fSoftThreshold, c.fSoft);
        EXPECT_FLOAT_EQ(ps->fHardThreshold, c.fHard);
        EXPECT_NEAR(ps->fSoftThresholdLin, std::pow(10.0, -c.fSoft / 20.0), 1e-6);
        EXPECT_NEAR(ps->fHardThresholdLin, std::pow(10.0, -c.fHard / 20.0), 1e-6);
        EXPECT_EQ(TovixAlgCoreCommonLimiterHybridFree(ps), 0);
    }
}
