// Blocks of the delta-E sensor model in double precision: the lowpass
// against scipy's lfilter and its closed-form response, its cut-off kept in
// range and changed from another thread; the charge amplifier's gain from
// the feedback capacity and its fallbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/medical_deltae_amp.h"
#include "core/syssim/medical_deltae_lp.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace core_syssim_medical_deltae_test {

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimDeltaeLp tLp;
typedef tTovixAlgCoreSyssimMedicalMesimDeltaeAmp tAmp;

const float kFs = 44100.0f;
const char* const kKey = "SimMedicalSenSimMeSimDeltae";

std::string lpKey()
{
    return std::string(kKey) + "Lp";
}

std::string ampKey()
{
    return std::string(kKey) + "Amp";
}

// Rows of doubles with row pointers, as the model hands them over.
struct Frame
{
    Frame(int iRows, int iCols) : values(static_cast<size_t>(iRows) * iCols), rows(iRows)
    {
        for (int i = 0; i < iRows; ++i)
            rows[i] = values.data() + static_cast<size_t>(i) * iCols;
    }
    std::vector<double> values;
    std::vector<double*> rows;
    double** p() { return rows.data(); }
};

std::string str(double d)
{
    std::ostringstream o;
    o.precision(17);
    o << d;
    return o.str();
}

class DeltaeBlocksTest : public CoreRootTest
{
protected:
    std::string python(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/medical_deltae_ref.py");
        return runPythonScript(script, m_folder + "medical_deltae_ref.py", args);
    }

    tLp* initLp(int F, int S)
    {
        return TovixAlgCoreSyssimMedicalMesimDeltaeLpInit(psRoot, psRootProfiler, lpKey().c_str(), F, kFs, S);
    }

    tAmp* initAmp(int F, const std::vector<double>& op)
    {
        return TovixAlgCoreSyssimMedicalMesimDeltaeAmpInit(psRoot, psRootProfiler, ampKey().c_str(), F, kFs,
                                                           static_cast<int>(op.size()), op.data());
    }
};

// ------------------------------------------------------------- lowpass

TEST_F(DeltaeBlocksTest, LowpassCoefficientAndCutoffGain)
{
    tLp* ps = initLp(16, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_FLOAT_EQ(ps->fFc, 10.0f);
    EXPECT_FLOAT_EQ(ps->fGain, 0.5f);
    // tan in single precision: c to about 1e-7 of -0.998576.
    EXPECT_NEAR(ps->dCoeff, -0.998576, 1e-6);
    const std::string gain = python("lpgain " + str(ps->dCoeff) + " " + str(ps->fFcNorm));
    // The -3 dB point of the lowpass: 10 log10(1/2) = -3.0103 dB.  The
    // coefficient comes from single precision: t - 1 carries an error of
    // about 6e-8 against 1 + c = 1.4e-3, a relative 4e-5 of the gain's
    // distance from 1, about 1e-4 dB here.
    EXPECT_NEAR(std::stod(gain), -3.0103, 2e-4) << gain;
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(ps), 0);
}

TEST_F(DeltaeBlocksTest, LowpassEqualsLfilterAcrossFrames)
{
    writeConfigFile("syssim_medical_mesim_deltae_lp.ini", lpKey() + "bActive = 1\n" + lpKey() + "fFc = 250\n");
    const int F = 64, S = 3, K = 12, N = F * K;
    tLp* ps = initLp(F, S);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_FLOAT_EQ(ps->fFc, 250.0f);
    std::mt19937 gen(131);
    std::normal_distribution<double> dist(0.0, 1.0);
    std::vector<double> x(static_cast<size_t>(S) * N), y(x.size());
    for (double& d : x)
        d = dist(gen);
    Frame in(S, F), out(S, F);
    for (int k = 0; k < K; ++k)
    {
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < F; ++t)
                in.rows[i][t] = x[static_cast<size_t>(i) * N + k * F + t];
        TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, in.p(), out.p());
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < F; ++t)
            {
                y[static_cast<size_t>(i) * N + k * F + t] = out.rows[i][t];
                EXPECT_EQ(ps->ppdLpIn[i][t], in.rows[i][t]);
                EXPECT_EQ(ps->ppdLpOut[i][t], out.rows[i][t]);
            }
    }
    writeFileBytes(m_folder + "x.f64", std::string(reinterpret_cast<const char*>(x.data()), x.size() * 8));
    ASSERT_EQ(python("lp " + m_folder + " " + str(ps->dCoeff) + " " + std::to_string(S)), "ok\n");
    const std::vector<double> ref = readRawValues<double>(m_folder + "y.f64");
    ASSERT_EQ(ref.size(), y.size());
    double dMax = 0.0;
    for (size_t n = 0; n < y.size(); ++n)
        dMax = std::max(dMax, std::fabs(y[n] - ref[n]));
    // Same recursion in double, another arrangement: a few ulps of |y| ~ 3.
    EXPECT_LT(dMax, 1e-12);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(ps), 0);
}

TEST_F(DeltaeBlocksTest, LowpassPassesDcRemovesNyquistAndWorksInPlace)
{
    writeConfigFile("syssim_medical_mesim_deltae_lp.ini", lpKey() + "fFc = 2000\n");
    const int F = 256;
    tLp* ps = initLp(F, 2);
    ASSERT_NE(ps, nullptr);
    Frame io(2, F);
    for (int k = 0; k < 20; ++k)
    {
        for (int t = 0; t < F; ++t)
        {
            io.rows[0][t] = 0.75;
            io.rows[1][t] = (t % 2 == 0) ? 1.0 : -1.0;
        }
        TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, io.p(), io.p());
    }
    for (int t = 0; t < F; ++t)
    {
        EXPECT_NEAR(io.rows[0][t], 0.75, 1e-12);
        EXPECT_NEAR(io.rows[1][t], 0.0, 1e-12);
    }
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(ps), 0);
}

// A new cut-off acts from the next frame on and continues the filter state;
// a reset leaves that state alone too.
TEST_F(DeltaeBlocksTest, LowpassCutoffChangeAndResetKeepTheState)
{
    const int F = 32;
    tLp* ps = initLp(F, 1);
    ASSERT_NE(ps, nullptr);
    const double c10 = ps->dCoeff;
    Frame in(1, F), out(1, F);
    double xh = 0.0;
    auto reference = [&](double c, double x) {
        const double xhNew = x - c * xh;
        const double a = c * xhNew + xh;
        xh = xhNew;
        return 0.5 * (x + a);
    };
    for (int t = 0; t < F; ++t)
        in.rows[0][t] = std::sin(0.01 * t) + 0.1 * t;
    TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, in.p(), out.p());
    for (int t = 0; t < F; ++t)
        EXPECT_DOUBLE_EQ(out.rows[0][t], reference(c10, in.rows[0][t]));

    TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc(ps, 15.0f);
    EXPECT_EQ(ps->dCoeff, c10);  // nothing before the next frame
    const double dState = ps->pdXh[0];
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeLpReset(ps), 0);
    EXPECT_EQ(ps->pdXh[0], dState);
    EXPECT_EQ(ps->ppdLpOut[0][F - 1], 0.0);
    TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, in.p(), out.p());
    EXPECT_EQ(ps->bCalcCoeff, 0);
    const float t15 = std::tan(static_cast<float>(M_PI) * (15.0f / kFs));
    const double c15 = static_cast<double>((t15 - 1.0f) / (t15 + 1.0f));
    EXPECT_EQ(ps->dCoeff, c15);
    for (int t = 0; t < F; ++t)
        EXPECT_DOUBLE_EQ(out.rows[0][t], reference(c15, in.rows[0][t]));
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(ps), 0);
}

// A cut-off at or above half the sample rate made |c| >= 1 and the
// recursion diverge; zero or negative made c <= -1.  Kept inside (0, 0.45 fs)
// with a warning naming the value used.
TEST_F(DeltaeBlocksTest, LowpassCutoffOutOfRangeIsClampedWithAWarning)
{
    struct Case
    {
        const char* pcValue;
        float fUsed;
    };
    const Case cases[] = {{"25000", 0.45f * kFs}, {"22050", 0.45f * kFs}, {"0", 0.001f}, {"-5", 0.001f},
                          {"nan", 0.001f},        {"19845", 19845.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcValue);
        writeConfigFile("syssim_medical_mesim_deltae_lp.ini", lpKey() + "fFc = " + c.pcValue + "\n");
        MessageCapture messages;
        const int F = 512;
        tLp* ps = initLp(F, 1);
        ASSERT_NE(ps, nullptr);
        const bool bInRange = std::string(c.pcValue) == "19845";
        EXPECT_EQ(messages.count("lies outside", TOVIX_MESSAGE_WARNING), bInRange ? 0 : 1);
        EXPECT_FLOAT_EQ(ps->fFc, c.fUsed);
        EXPECT_LT(std::fabs(ps->dCoeff), 1.0);
        Frame io(1, F);
        for (int k = 0; k < 50; ++k)
        {
            for (int t = 0; t < F; ++t)
                io.rows[0][t] = (t % 3) - 1.0;
            TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, io.p(), io.p());
        }
        for (int t = 0; t < F; ++t)
            ASSERT_LT(std::fabs(io.rows[0][t]), 2.0);
        // From the tab: no message on the processing thread, the same bounds.
        TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc(ps, 1e9f);
        TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, io.p(), io.p());
        EXPECT_LT(std::fabs(ps->dCoeff), 1.0);
        EXPECT_FLOAT_EQ(ps->fFcNorm, 0.45f);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(ps), 0);
    }
}

// The tab's thread changes the cut-off 10^4 times while frames run; the
// last change is never lost (thread sanitizer build: no race reported).
TEST_F(DeltaeBlocksTest, LowpassCutoffChangedFromAnotherThread)
{
    const int F = 8;
    tLp* ps = initLp(F, 2);
    ASSERT_NE(ps, nullptr);
    std::atomic<bool> bDone(false);
    std::thread tab([&] {
        for (int n = 0; n < 10000; ++n)
            TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc(ps, 3.0f + static_cast<float>(n % 18));
        TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc(ps, 15.0f);
        bDone.store(true);
    });
    Frame io(2, F);
    long lFrames = 0;
    while (!bDone.load())
    {
        TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, io.p(), io.p());
        ++lFrames;
    }
    tab.join();
    TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, io.p(), io.p());
    const float t15 = std::tan(static_cast<float>(M_PI) * (15.0f / kFs));
    EXPECT_EQ(ps->dCoeff, static_cast<double>((t15 - 1.0f) / (t15 + 1.0f)));
    EXPECT_GT(lFrames, 0);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(ps), 0);
}

// ------------------------------------------------------------ amplifier

TEST_F(DeltaeBlocksTest, AmplifierGainFromCapacityAtTheOperationPoint)
{
    // No file: mode 2, 50 pF, the built-in curve's operation point.
    const int F = 16;
    tAmp* ps = initAmp(F, {7372.0});
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->iAmplifierMode, 2);
    EXPECT_NEAR(ps->fAmplifierCapacity, 5.0e-11, 1e-15);
    EXPECT_NEAR(ps->fAmplifierGain, 4.3178e5, 0.5e1);
    EXPECT_FLOAT_EQ(ps->pfOperationPointFreq[0], 7372.0f);
    Frame in(1, F), out(1, F);
    for (int t = 0; t < F; ++t)
        in.rows[0][t] = 1e-6 * (t - 7);
    TovixAlgCoreSyssimMedicalMesimDeltaeAmpProcess(ps, in.p(), out.p());
    for (int t = 0; t < F; ++t)
    {
        EXPECT_EQ(out.rows[0][t], static_cast<double>(ps->fAmplifierGain) * in.rows[0][t]);
        EXPECT_EQ(ps->ppdAmpIn[0][t], in.rows[0][t]);
        EXPECT_EQ(ps->ppdAmpOut[0][t], out.rows[0][t]);
    }
    // A gain from the tab applies from the next frame.
    TovixAlgCoreFieldStore(&ps->fAmplifierGain, 2.0f);
    TovixAlgCoreSyssimMedicalMesimDeltaeAmpProcess(ps, in.p(), out.p());
    EXPECT_EQ(out.rows[0][3], 2.0 * in.rows[0][3]);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeAmpReset(ps), 0);
    EXPECT_EQ(ps->ppdAmpOut[0][3], 0.0);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeAmpFree(ps), 0);
}

TEST_F(DeltaeBlocksTest, AmplifierModesAndFallbacks)
{
    struct Case
    {
        std::string file;
        std::vector<double> op;
        float fGain;       // expected gain
        int iWarnings;     // expected warnings
        bool bOpFilled;
    };
    const std::string k = ampKey();
    const auto g = [](double f, double c) { return static_cast<float>(1.0 / (static_cast<double>(static_cast<float>(f)) * 2.0 * M_PI * c)); };
    const double c50 = static_cast<double>(static_cast<float>(std::pow(10.0, -206.0206 / 20.0)));
    const double c100 = static_cast<double>(static_cast<float>(std::pow(10.0, -200.0 / 20.0)));
    const Case cases[] = {
        // Mode 1 keeps the configured gain, no operation points stored.
        {k + "iAmplifierMode = 1\n" + k + "fAmplifierGain = 1234\n", {7372.0, 7400.0}, 1234.0f, 0, false},
        // The last sensor's frequency decides.
        {k + "fAmplifierCapacity = -200\n", {7000.0, 8000.0}, g(8000.0, c100), 0, true},
        // Only bActive in the file: 50 pF.
        {k + "bActive = 1\n", {7500.0}, g(7500.0, c50), 0, true},
        // No operation point (no curve block): the configured gain stays.
        {k + "fAmplifierGain = 777\n", {0.0}, 777.0f, 1, true},
        // A capacity that underflows to 0 F: the configured gain stays.
        {k + "fAmplifierCapacity = -2000\n", {7372.0}, 10000.0f, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        writeConfigFile("syssim_medical_mesim_deltae_amp.ini", c.file);
        MessageCapture messages;
        tAmp* ps = initAmp(4, c.op);
        ASSERT_NE(ps, nullptr);
        EXPECT_NEAR(ps->fAmplifierGain, c.fGain, 1e-6 * c.fGain);
        EXPECT_EQ(messages.count("keeping", TOVIX_MESSAGE_WARNING), c.iWarnings);
        EXPECT_EQ(ps->pfOperationPointFreq[c.op.size() - 1], c.bOpFilled ? static_cast<float>(c.op.back()) : 0.0f);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeAmpFree(ps), 0);
    }
}

}  // namespace

}  // namespace core_syssim_medical_deltae_test
