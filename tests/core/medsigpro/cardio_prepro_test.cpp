// Cardio pre-processing: the cascades against scipy's Butterworth sections,
// the closed-form magnitude of the bilinear Butterworth low-pass, the stage
// switches and the offset removal, all driven from "medsigpro_cardio.ini".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "core/medsigpro/cardio_prepro.h"
#include "medsigpro_fixture.h"

namespace
{

typedef tTovixAlgCoreCardioPrepro tPrepro;

const double kPi = 3.14159265358979323846;

// Runs whole frames of rows through the module; the output rows.
Rows runFrames(tPrepro* ps, const Rows& in)
{
    const int C = int(in.data.size());
    const int n = int(in.data[0].size());
    Rows out(C, n);
    Rows fin(C, kF), fout(C, kF);
    for (int s = 0; s + kF <= n; s += kF)
    {
        for (int c = 0; c < C; ++c)
            for (int j = 0; j < kF; ++j)
                fin.data[c][j] = in.data[c][s + j];
        TovixAlgCoreCardioPreproProcess(ps, fin.rows(), fout.rows());
        for (int c = 0; c < C; ++c)
            for (int j = 0; j < kF; ++j)
                out.data[c][s + j] = fout.data[c][j];
    }
    return out;
}

// Gain of a settled sine of frequency f (rms over the last second).
double sineGain(tPrepro* ps, double f)
{
    const int n = 20 * int(kFs) / kF * kF;
    Rows in(1, n);
    for (int t = 0; t < n; ++t)
        in.data[0][t] = float(std::sin(2.0 * kPi * f * t / kFs));
    TovixAlgCoreCardioPreproReset(ps);
    const Rows out = runFrames(ps, in);
    double dIn = 0.0, dOut = 0.0;
    for (int t = n - int(kFs); t < n; ++t)
    {
        dIn += double(in.data[0][t]) * in.data[0][t];
        dOut += double(out.data[0][t]) * out.data[0][t];
    }
    return std::sqrt(dOut / dIn);
}

// |H(f)|^2 of an order-n bilinear Butterworth (prewarped at fc).
double butterworthLowpassDb(double f, double fc, int n)
{
    const double r = std::tan(kPi * f / kFs) / std::tan(kPi * fc / kFs);
    return -10.0 * std::log10(1.0 + std::pow(r, 2.0 * n));
}

}  // namespace

// With the offset removal switched off the two cascades equal
// scipy.signal.sosfilt with butter(2N, fc) high-pass then low-pass in double
// precision, for the defaults and for a configured band.  Tolerance: single
// precision cannot reach 1e-5 of the rms here.  scipy's own float32 sosfilt
// is 9.4e-4 away at 2 Hz / 1 kHz, and even a double recursion stays 4e-4
// away once the coefficients are rounded to float32, as the cascade's tables
// hold them (the script prints that floor too).  So the module must stay
// within 1.5 times scipy's float32 figure.
TEST_F(CardioTest, PreproCascadesEqualScipyButterworthSections)
{
    struct Case
    {
        const char* pcIni;
        int iHpOrder;
        double dHp;
        int iLpOrder;
        double dLp;
    };
    const Case cases[] = {
        {"PreprobDetrendingEnabled = false\n", 8, 2.0, 8, 30.0},
        {"PreprobDetrendingEnabled = false\nPreproiNumHighpassBiquads = 2\nPreprofCutoffHighpass = 0.5\n"
         "PreproiNumLowpassBiquads = 3\nPreprofCutoffLowpass = 40\n",
         4, 0.5, 6, 40.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeCardioIni(c.pcIni);
        tPrepro* ps = TovixAlgCoreCardioPreproInit(psRoot, psRootProfiler, kF, kFs, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_FALSE(ps->bDetrendingEnabled);
        EXPECT_EQ(ps->psDetrending, nullptr);
        const int n = 10 * int(kFs) / kF * kF;
        Rows in(2, n);
        std::mt19937 gen(7);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        for (int t = 0; t < n; ++t)
        {
            in.data[0][t] = noise(gen) + 0.5f;
            in.data[1][t] = float(std::sin(2.0 * kPi * 10.0 * t / kFs) + 0.3 * std::sin(2.0 * kPi * 0.2 * t / kFs) +
                                  0.1 * std::sin(2.0 * kPi * 50.0 * t / kFs));
        }
        const Rows out = runFrames(ps, in);
        const std::string file = m_folder + "prepro.f32";
        FILE* pf = std::fopen(file.c_str(), "wb");
        ASSERT_NE(pf, nullptr);
        for (const Rows* p : {static_cast<const Rows*>(&in), &out})
            for (const auto& row : p->data)
                std::fwrite(row.data(), sizeof(float), row.size(), pf);
        std::fclose(pf);
        char pcArgs[512];
        std::snprintf(pcArgs, sizeof(pcArgs), "%s 2 %d %g %d %g %d %g", file.c_str(), n, double(kFs), c.iHpOrder,
                      c.dHp, c.iLpOrder, c.dLp);
        const std::string result = runReference("prepro_ref.py", pcArgs);
        ASSERT_FALSE(result.empty());
        double dOurs = 1.0, dSingle = 0.0, dCoefficients = 0.0;
        ASSERT_EQ(std::sscanf(result.c_str(), "%lf %lf %lf", &dOurs, &dSingle, &dCoefficients), 3) << result;
        std::printf("largest difference to scipy's sections, relative to the rms: %.3e (scipy in float32: %.3e; "
                    "double recursion, float32 coefficients: %.3e)\n",
                    dOurs, dSingle, dCoefficients);
        EXPECT_LT(dOurs, 1.5 * dSingle) << result;
        EXPECT_EQ(TovixAlgCoreCardioPreproFree(ps), 0);
    }
}

// Default cascades: 50 Hz mains lies at the closed-form magnitude of the
// 8th-order bilinear Butterworth at 30 Hz, pre-warped with tan (-35.87 dB at
// 1 kHz; the analogue prototype's (50/30)^16 would give -35.50 dB), 10 Hz passes
// within 0.1 dB, a 0.2 Hz drift is removed below -100 dB.  (The offset
// removal is left out: its mean steps once per frame, and the steps of a
// drifting mean lie in the pass band.)
TEST_F(CardioTest, PreproDefaultBandFollowsTheButterworthMagnitude)
{
    writeCardioIni("PreprobDetrendingEnabled = false\n");
    tPrepro* ps = TovixAlgCoreCardioPreproInit(psRoot, psRootProfiler, kF, kFs, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_TRUE(ps->bHighpassBiquadsEnabled && ps->bLowpassBiquadsEnabled);
    EXPECT_EQ(ps->iNumHighpassBiquads, 4);
    EXPECT_EQ(ps->fCutoffLowpass, 30.0f);
    const double d50 = 20.0 * std::log10(sineGain(ps, 50.0));
    std::printf("|H(50 Hz)| = %.2f dB (closed form %.2f dB)\n", d50, butterworthLowpassDb(50.0, 30.0, 8));
    EXPECT_NEAR(d50, butterworthLowpassDb(50.0, 30.0, 8), 0.05);
    EXPECT_NEAR(20.0 * std::log10(sineGain(ps, 10.0)), 0.0, 0.1);
    EXPECT_LT(20.0 * std::log10(sineGain(ps, 0.2)), -100.0);
    EXPECT_EQ(TovixAlgCoreCardioPreproFree(ps), 0);
}

// Every stage left out (at init) or paused (bActive of the child): the
// output is the input, sample for sample.
TEST_F(CardioTest, PreproWithoutStagesPassesTheInput)
{
    const char* const texts[] = {
        "PreprobDetrendingEnabled = 0\nPreprobHighpassBiquadsEnabled = 0\nPreprobLowpassBiquadsEnabled = 0\n", ""};
    for (const char* pcText : texts)
    {
        SCOPED_TRACE(pcText);
        writeCardioIni(pcText);
        tPrepro* ps = TovixAlgCoreCardioPreproInit(psRoot, psRootProfiler, kF, kFs, 3);
        ASSERT_NE(ps, nullptr);
        if (ps->psDetrending != nullptr)
        {
            ps->psDetrending->bActive = 0;
            ps->psHighpassBiquads->bActive = 0;
            ps->psLowpassBiquads->bActive = 0;
        }
        Rows in(3, 4 * kF);
        for (int c = 0; c < 3; ++c)
            for (int t = 0; t < 4 * kF; ++t)
                in.data[c][t] = float(c + 1) * std::sin(0.01f * float(t * (c + 2))) + 0.25f;
        const Rows out = runFrames(ps, in);
        EXPECT_EQ(out.data, in.data);
        EXPECT_EQ(TovixAlgCoreCardioPreproFree(ps), 0);
    }
}

// With only the offset removal, a constant is gone once the averaging
// length (1 s here) has passed.
TEST_F(CardioTest, PreproOffsetRemovalTakesAConstantAway)
{
    writeCardioIni("PreprobHighpassBiquadsEnabled = 0\nPreprobLowpassBiquadsEnabled = 0\nDetrendinglength = 1.024\n");
    tPrepro* ps = TovixAlgCoreCardioPreproInit(psRoot, psRootProfiler, kF, kFs, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->psDetrending->iNumFrames, 16);
    Rows in(1, 20 * kF);
    for (float& x : in.data[0])
        x = 3.0f;
    const Rows out = runFrames(ps, in);
    EXPECT_GT(out.data[0][0], 2.0f);
    for (int t = 16 * kF; t < 20 * kF; ++t)
        ASSERT_NEAR(out.data[0][t], 0.0f, 1e-6f) << t;
    EXPECT_EQ(TovixAlgCoreCardioPreproFree(ps), 0);
}

// A tab edit of a running cascade (new low-pass cutoff, designed and
// published by the cascade's own functions) takes effect from the next
// frame: a 20 Hz sine passes the 30 Hz low-pass and is attenuated by the
// 10 Hz one as the closed form says.
TEST_F(CardioTest, PreproCascadeEditTakesEffectAtTheNextFrame)
{
    writeCardioIni("PreprobDetrendingEnabled = false\nPreprobHighpassBiquadsEnabled = false\n");
    tPrepro* ps = TovixAlgCoreCardioPreproInit(psRoot, psRootProfiler, kF, kFs, 1);
    ASSERT_NE(ps, nullptr);
    const double d30 = 20.0 * std::log10(sineGain(ps, 20.0));
    ASSERT_EQ(TovixAlgCoreCommonBiquadDesignLowpass(ps->psLowpassBiquads, 10.0f, kFs), 0);
    const double d10 = 20.0 * std::log10(sineGain(ps, 20.0));
    EXPECT_NEAR(d30, butterworthLowpassDb(20.0, 30.0, 8), 0.05);
    EXPECT_NEAR(d10, butterworthLowpassDb(20.0, 10.0, 8), 0.05);
    EXPECT_EQ(ps->fCutoffLowpass, 30.0f) << "the module keeps the value read at init";
    EXPECT_EQ(TovixAlgCoreCardioPreproFree(ps), 0);
}
