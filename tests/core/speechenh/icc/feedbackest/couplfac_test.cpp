// Standard coupling-factor estimation: fixed factors from real feedback-path
// files in the "parameters" folder of a temporary configuration folder (keys
// with blanks, comment headings, a path without a file, garbage values),
// the two overestimations and the limited variant.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "echocanc_fixture.h"
#include "test_support.h"

namespace
{

// Levels are amplitude levels, hence the division by 20: -20 dB gives 0.1 and -30 dB gives
// 0.0316228, the literal the later tests compare with.
double fromDb(double d)
{
    return std::pow(10.0, d / 20.0);
}

// Each test gets its own temporary configuration folder, so the path files and ini text written by
// one test cannot reach another. Files have to be written before the Init call that is to read
// them.
class CouplfacTest : public EchocancTest
{
protected:
    void SetUp() override
    {
        EchocancTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash matters, because the helpers append "parameters/..." and the ini name
        // directly to this string.
        m_folder = m_dir.path().toStdString() + "/";
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("parameters"));
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        // Released before the base class is torn down and while the folder still exists; m_dir
        // removes the folder only when the fixture object is destroyed.
        m_config.reset();
        EchocancTest::TearDown();
    }
    // A feedback-path file as the measurement tools write it: headings,
    // blanks inside the keys; dB values per subband.
    void writePathFile(int l, int m, const std::vector<double>& db, const std::string& extra = "")
    {
        std::string text = "% Feedback path: loudspeaker " + std::to_string(l) + ", microphone " +
                           std::to_string(m) + "\n%\n% Pre delay\nPre Delay = 5.0\n\n% Coupling factors (dB)\n";
        // The length of db decides which subbands get an entry: four values write keys 0 to 3 and
        // leave the higher subbands to the default. std::to_string keeps six decimals, an error
        // far below the relative tolerance of 1e-6 used in the comparisons.
        for (size_t k = 0; k < db.size(); ++k)
            text += "Coupling Factor " + std::to_string(k) + " = " + std::to_string(db[k]) + "\n";
        text += "\n% Reverberation times (ms)\n";
        for (size_t k = 0; k < db.size(); ++k)
            text += "Reverberation Time " + std::to_string(k) + " = 45.6\n";
        text += extra;
        writeFileBytes(m_folder + "parameters/residual_feedback_lsp" + std::to_string(l) + "_mic" +
                           std::to_string(m) + ".par",
                       text);
    }
    // The configuration is freed before the return, so the tests go on with the returned instance
    // alone and must free it themselves. The size passed to Init follows from K, for example 16
    // for K = 9.
    tTovixAlgCoreSpeechenhIccCouplfac* initFromText(const std::string& text, int K, int M, int L)
    {
        writeFileBytes(m_folder + "speechenh_icc.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        EXPECT_NE(psConfig, nullptr);
        tTovixAlgCoreSpeechenhIccCouplfac* ps = TovixAlgCoreSpeechenhIccCouplfacInit(
            psConfig, psRoot, psRootProfiler, 2 * (K - 1), K, 16000.0f, 64, M, L);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

// Owns M * L rows of K floats and offers them as the float*** indexed [m][l][k] that the process
// functions take. The pointers lead into the object's own vectors, so a copy would still point at
// the source, and the rows must not be resized after construction.
struct Tables
{
    Tables(int M, int L, int K) : rows(M * L), ptrs(M)
    {
        // No expected factor is negative, so an entry that Process fails to write shows up in the
        // comparison.
        for (auto& r : rows)
            r.assign(K, -1.0f);
        for (int m = 0; m < M; ++m)
        {
            ptrs[m].resize(L);
            for (int l = 0; l < L; ++l)
                ptrs[m][l] = rows[m * L + l].data();
        }
        // Taken only after every ptrs[m] has its final size, since a resize could move the
        // storage.
        for (int m = 0; m < M; ++m)
            top.push_back(ptrs[m].data());
    }
    float*** ptr() { return top.data(); }
    std::vector<std::vector<float>> rows;
    std::vector<std::vector<float*>> ptrs;
    std::vector<float**> top;
};

TEST_F(CouplfacTest, FactorsAreFileTimesRatioTimesOverestimation)
{
    const int M = 2, L = 2, K = 9;
    // Paths (l, m): (0, 0) full, (0, 1) full, (1, 1) only subbands 0 .. 3;
    // (1, 0) has no file.
    std::vector<std::vector<double>> db(4);
    // Steps of 1.7 dB per subband and 3.1 dB per path make all levels differ, so a swapped file or
    // subband is noticed. For example, db[1][2] is -36.9 dB.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < K; ++k)
            db[i].push_back(-30.4 - 1.7 * k - 3.1 * i);
    writePathFile(0, 0, db[0]);
    writePathFile(0, 1, db[1]);
    writePathFile(1, 1, std::vector<double>(db[3].begin(), db[3].begin() + 4));
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccCouplfac* ps = initFromText(
        "% coupling factors\n"
        "FC Coupl Fac Cf Init Lsp Mic = -24\n"
        "FC Coupl Fac Overestimation Mic 0 Lsp 0 = 3\n"
        "FC Coupl Fac Overestimation Mic 0 Lsp 1 = -2\n"
        "FC Coupl Fac Overestimation Mic 1 Lsp 0 = 6\n",
        K, M, L);
    ASSERT_NE(ps, nullptr) << messages.dump();
    EXPECT_EQ(messages.count("Parameter file 'residual_feedback_lsp1_mic0.par' could not be opened. Use default "
                             "settings.",
                             TOVIX_MESSAGE_WARNING),
              1)
        << messages.dump();
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
    // Indexed microphone first, unlike the file names, which put the loudspeaker first. Microphone
    // 1 with loudspeaker 1 has no ini entry and is expected to stay at 1.0.
    const double over[2][2] = {{fromDb(3), fromDb(-2)}, {fromDb(6), 1.0}};
    // The -24 dB from the ini text stands in for the whole path without a file and also for
    // subbands 4 to 8 of the path whose file ends early.
    auto expectedFixed = [&](int m, int l, int k) {
        if (l == 1 && m == 0)
            return fromDb(-24);
        if (l == 1 && m == 1)
            return k < 4 ? fromDb(db[3][k]) : fromDb(-24);
        return fromDb(db[l == 0 ? m : 3][k]);
    };
    RealRows ratio(M, K);
    // Varies with microphone and subband and runs from below to above 1 (0.5 to 1.38 for
    // microphone 0), so the product is checked on both sides of unity.
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
            ratio.data[m][k] = 0.5f + 0.37f * m + 0.11f * k;
    Tables out(M, L, K);
    TovixAlgCoreSpeechenhIccCouplfacProcess(ps, out.ptr(), ratio.ptr());
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
            {
                // For m = 0, l = 1, k = 0 this is 0.0630957 * 0.5 * 0.794328, about 0.02506. The
                // tolerance is relative, so small factors are checked as tightly as large ones.
                const double want = expectedFixed(m, l, k) * ratio.data[m][k] * over[m][l];
                EXPECT_NEAR(out.ptrs[m][l][k], want, 1e-6 * want) << m << " " << l << " " << k;
            }
    // Both switches off: the fixed factors.
    ps->bActiveOverestAdaptive = 0;
    ps->bActiveOverestFixed = 0;
    TovixAlgCoreSpeechenhIccCouplfacProcess(ps, out.ptr(), ratio.ptr());
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                EXPECT_NEAR(out.ptrs[m][l][k], expectedFixed(m, l, k), 1e-6 * expectedFixed(m, l, k));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacFree(ps), 0);
}

TEST_F(CouplfacTest, WithoutFilesEveryFactorIsMinusThirtyDecibels)
{
    const int M = 2, L = 3, K = 5;
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccCouplfac* ps = TovixAlgCoreSpeechenhIccCouplfacInit(nullptr, psRoot, psRootProfiler, 8,
                                                                                  K, 16000.0f, 64, M, L);
    ASSERT_NE(ps, nullptr);
    // One warning per loudspeaker-microphone pair, here 6. Without a configuration the default is
    // -30 dB instead of the -24 dB set in the first test.
    EXPECT_EQ(messages.count("could not be opened. Use default settings.", TOVIX_MESSAGE_WARNING), M * L);
    RealRows ratio(M, K);
    for (auto& r : ratio.data)
        for (auto& v : r)
            v = 1.0f;
    Tables out(M, L, K);
    TovixAlgCoreSpeechenhIccCouplfacProcess(ps, out.ptr(), ratio.ptr());
    for (const auto& r : out.rows)
        for (float v : r)
            EXPECT_NEAR(v, 0.0316228, 0.0316228 * 1e-6);

    // The limited variant: a bound of 0 gives 0, a bound above the factor
    // leaves the factor.
    Tables bound(M, L, K);
    // Row i is m * L + l. The alternating pattern gives neighbouring subbands and neighbouring
    // paths different bounds, so a bound applied to the wrong entry is caught.
    for (int i = 0; i < M * L; ++i)
        for (int k = 0; k < K; ++k)
            bound.rows[i][k] = (i + k) % 2 == 0 ? 0.0f : 1.0f;
    TovixAlgCoreSpeechenhIccCouplfacProcessLimited(ps, out.ptr(), bound.ptr(), ratio.ptr());
    for (int i = 0; i < M * L; ++i)
        for (int k = 0; k < K; ++k)
        {
            if ((i + k) % 2 == 0)
                EXPECT_EQ(out.rows[i][k], 0.0f);
            else
                EXPECT_NEAR(out.rows[i][k], 0.0316228, 0.0316228 * 1e-6);
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacFree(ps), 0);
}

// Values that are no level keep the default, with one warning per file;
// -inf dB is a path without coupling.
TEST_F(CouplfacTest, UnusableLevelsKeepTheDefault)
{
    const int K = 6;
    // Subband 0 is valid, 1 to 3 are rejected and counted in the warning, 4 is accepted as zero,
    // and 5 has no entry, so it takes the default without being counted. Keys with and without
    // blanks are mixed on purpose of the lookup: both forms must be found.
    writeFileBytes(m_folder + "parameters/residual_feedback_lsp0_mic0.par",
                   "% broken\nCoupling Factor 0 = -20\nCoupling Factor 1 = abc\nCouplingFactor2 = nan\n"
                   "CouplingFactor3 = 1e30\nCouplingFactor4 = -inf\n\x01\x02 garbage \xff\n");
    MessageCapture messages2;
    tTovixAlgCoreSpeechenhIccCouplfac* ps = initFromText("", K, 1, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages2.count("residual_feedback_lsp0_mic0.par': 3 coupling factors (the first CouplingFactor1)",
                              TOVIX_MESSAGE_WARNING),
              1)
        << messages2.dump();
    // Reads the table inside the instance, before any ratio or overestimation is applied. The
    // pointer is used only until Free.
    const float* pf = ps->pppfCouplingFactorsLspMic[0][0];
    EXPECT_NEAR(pf[0], fromDb(-20), 1e-6 * fromDb(-20));
    for (int k : {1, 2, 3, 5})
        EXPECT_NEAR(pf[k], 0.0316228, 0.0316228 * 1e-6) << k;
    // Compared exactly, because 10 to the power of minus infinity is 0, not merely a small number.
    EXPECT_EQ(pf[4], 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacFree(ps), 0);
}

}  // namespace
