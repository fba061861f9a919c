// Blocks of the delta-E sensor model in double precision: the lowpass
// against scipy's lfilter and its closed-form response, its cut-off kept in
// range and changed from another thread; the charge amplifier's gain from
// the feedback capacity and its fallbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/common/biquad.h"
#include "core/common/mixmatrix.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/medical_deltae.h"
#include "core/syssim/medical_deltae_amp.h"
#include "core/syssim/medical_deltae_invmagneto.h"
#include "core/syssim/medical_deltae_lp.h"
#include "core/syssim/medical_deltae_mechres.h"
#include "core/syssim/medical_deltae_res.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace core_syssim_medical_deltae_test {

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimDeltaeLp tLp;
typedef tTovixAlgCoreSyssimMedicalMesimDeltaeAmp tAmp;
typedef tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto tInv;
typedef tTovixAlgCoreSyssimMedicalMesimDeltaeRes tRes;
typedef tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes tMr;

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

std::string resKey()
{
    return std::string(kKey) + "Res";
}

std::string invKey()
{
    return std::string(kKey) + "Invmagneto";
}

std::string rawBytes(const std::vector<double>& v)
{
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
}

// Rows of doubles with row pointers, as the model hands them over.
struct Frame
{
    Frame(int iRows, int iCols, double dValue = 0.0) : values(static_cast<size_t>(iRows) * iCols, dValue), rows(iRows)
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

    tRes* initRes(int F, float fs, const std::vector<double>& op)
    {
        return TovixAlgCoreSyssimMedicalMesimDeltaeResInit(psRoot, psRootProfiler, resKey().c_str(), F, fs,
                                                           static_cast<int>(op.size()), op.data());
    }

    // Runs K frames of x (S rows of F K samples) with the frequencies f
    // through the resonance; returns the filtered input (before the
    // attenuation) and checks the output is that times the attenuation.
    std::vector<double> runRes(tRes* ps, const std::vector<double>& x, const std::vector<double>& f, int K)
    {
        const int S = ps->iNumChannels, F = ps->iFrameshift, N = F * K;
        std::vector<double> y(x.size());
        Frame in(S, F), freq(S, F), out(S, F);
        for (int k = 0; k < K; ++k)
        {
            for (int i = 0; i < S; ++i)
                for (int t = 0; t < F; ++t)
                {
                    in.rows[i][t] = x[static_cast<size_t>(i) * N + k * F + t];
                    freq.rows[i][t] = f[static_cast<size_t>(i) * N + k * F + t];
                }
            TovixAlgCoreSyssimMedicalMesimDeltaeResProcess(ps, in.p(), freq.p(), out.p());
            for (int i = 0; i < S; ++i)
                for (int t = 0; t < F; ++t)
                {
                    y[static_cast<size_t>(i) * N + k * F + t] = in.rows[i][t];
                    EXPECT_EQ(out.rows[i][t], in.rows[i][t] * ps->pdAttenuation[i]);
                    EXPECT_EQ(ps->ppdResOut[i][t], out.rows[i][t]);
                    EXPECT_EQ(ps->ppdFreqIn[i][t], freq.rows[i][t]);
                }
        }
        return y;
    }

    void writeResParameters(const tRes* ps)
    {
        std::vector<double> par;
        for (int i = 0; i < ps->iNumChannels; ++i)
            for (int j = 0; j < 2; ++j)
                par.insert(par.end(), {ps->ppdAlpha[i][j], ps->ppdGamma[i][j], ps->ppdResFrequency[i][j],
                                       ps->pdOperationPointFreq[i]});
        writeFileBytes(m_folder + "par.f64", rawBytes(par));
    }

    tInv* initInv(int F, int R)
    {
        return TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoInit(psRoot, psRootProfiler, invKey().c_str(), F, kFs, R);
    }

    // Every sensor on the built-in curve: degree 4, its nodes, 7372 Hz.
    void expectBuiltin(const tInv* ps, double dOperationPointFreq = 7372.0)
    {
        ASSERT_EQ(ps->iPolynomialOrder, 4);
        for (int i = 0; i < ps->iNumChannels; ++i)
        {
            EXPECT_FLOAT_EQ(ps->ppfMagnetostrictionX[i][0], -0.0014f);
            EXPECT_FLOAT_EQ(ps->ppfMagnetostrictionX[i][4], 0.0014f);
            EXPECT_NEAR(ps->pdOperationPointFreq[i], dOperationPointFreq, 0.01);
            EXPECT_LT(ps->ppdNewtonCoeff[i][3], 0.0);
        }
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
                          {"nan", 10.0f},         {"19845", 19845.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcValue);
        writeConfigFile("syssim_medical_mesim_deltae_lp.ini", lpKey() + "fFc = " + c.pcValue + "\n");
        MessageCapture messages;
        const int F = 512;
        tLp* ps = initLp(F, 1);
        ASSERT_NE(ps, nullptr);
        // "nan" is no number: the reader refuses it and the default stays.
        const bool bNoNumber = std::string(c.pcValue) == "nan";
        const bool bInRange = std::string(c.pcValue) == "19845" || bNoNumber;
        EXPECT_EQ(messages.count("lies outside", TOVIX_MESSAGE_WARNING), bInRange ? 0 : 1);
        EXPECT_EQ(messages.count("Could not parse number!", TOVIX_MESSAGE_ERROR), bNoNumber ? 1 : 0);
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
    // At least one frame, also when a loaded machine lets the tab's thread
    // finish first.
    do
    {
        TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps, io.p(), io.p());
        ++lFrames;
    } while (!bDone.load());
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

// -------------------------------------------- inverse magnetostriction

TEST_F(DeltaeBlocksTest, BuiltinCurveValuesAndClamping)
{
    const int F = 7;
    tInv* ps = initInv(F, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    // Operation point from the curve at -0.6 mT, not the stored 7372.
    expectBuiltin(ps, 7372.0917);
    EXPECT_EQ(ps->piOperationPointBIdx[1], 9);
    EXPECT_NEAR(ps->pdOperationPointTesla[1], -0.0006, 1e-15);
    Frame in(2, F), out(2, F);
    const double pdB[F] = {-0.0014, 0.0014, -0.0007, 0.0007, 0.0, 0.01, -1.0};
    const double pdF[F] = {7355.80, 7355.80, 7366.65, 7366.65, 7390.95, 7355.80, 7355.80};
    for (int i = 0; i < 2; ++i)
        for (int t = 0; t < F; ++t)
            in.rows[i][t] = pdB[t];
    in.rows[1][6] = std::nan("");
    TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoProcess(ps, in.p(), out.p());
    for (int t = 0; t < F - 1; ++t)
        EXPECT_NEAR(out.rows[0][t], pdF[t], 0.01) << t;  // the values to two decimals
    // Clamped into the nodes, and visible in the caller's input.
    EXPECT_EQ(in.rows[0][5], static_cast<double>(0.0014f));
    EXPECT_EQ(in.rows[0][6], static_cast<double>(-0.0014f));
    EXPECT_EQ(ps->ppdInvmagnetoIn[0][5], 0.01);
    // A NaN field takes the lowest node instead of poisoning the chain.
    EXPECT_EQ(in.rows[1][6], static_cast<double>(-0.0014f));
    EXPECT_TRUE(std::isfinite(out.rows[1][6]));
    EXPECT_EQ(ps->ppdInvmagnetoOut[1][2], out.rows[1][2]);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(ps), 0);
}

// Horner steps against numpy's expanded Newton form over the whole range.
TEST_F(DeltaeBlocksTest, CurveAgainstNumpyNewtonForm)
{
    const int N = 401;
    tInv* ps = initInv(N, 1);
    ASSERT_NE(ps, nullptr);
    std::vector<double> nodes(ps->ppdMagnetostrictionX[0], ps->ppdMagnetostrictionX[0] + 5);
    std::vector<double> coeffs(ps->ppdNewtonCoeff[0], ps->ppdNewtonCoeff[0] + 5);
    Frame in(1, N), out(1, N);
    std::vector<double> x(N);
    for (int t = 0; t < N; ++t)
        x[t] = in.rows[0][t] = -0.0014 + 0.0028 * t / (N - 1.0);
    x[0] = in.rows[0][0] = nodes[0];
    x[N - 1] = in.rows[0][N - 1] = nodes[4];
    TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoProcess(ps, in.p(), out.p());
    writeFileBytes(m_folder + "nodes.f64", rawBytes(nodes));
    writeFileBytes(m_folder + "coeffs.f64", rawBytes(coeffs));
    writeFileBytes(m_folder + "x.f64", rawBytes(x));
    ASSERT_EQ(python("newton " + m_folder + " 4"), "ok\n");
    const std::vector<double> ref = readRawValues<double>(m_folder + "y.f64");
    ASSERT_EQ(ref.size(), static_cast<size_t>(N));
    // Terms up to |c_4| (2.8e-3)^4 ~ 1.3e3 cancel to ~7.4e3: a few ulps of
    // 1e4 each, far below 1e-9 relative.
    for (int t = 0; t < N; ++t)
        EXPECT_NEAR(out.rows[0][t], ref[t], 1e-9 * std::fabs(ref[t])) << t;
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(ps), 0);
}

// Per-sensor coefficients of the module file: dB magnitudes with signs,
// nodes; the configured operation-point frequency is replaced by p(B).
TEST_F(DeltaeBlocksTest, SensorCoefficientsFromTheModuleFile)
{
    const std::string k = invKey();
    std::string ini = k + "bActive = 1\n" + k + "iPolynomialOrder = 7\n";  // ignored without a curve file
    ini += k + "1OperationPointB = 0.0005\n" + k + "1OperationPointFreq = 1\n" + k + "1OperationPointBIdx = 3\n";
    // Sensor 1: the line 7000 + 1e6 (x - x_0) over [0, 0.002].
    const char* apcNodes[5] = {"0", "0.0005", "0.001", "0.0015", "0.002"};
    for (int j = 0; j < 5; ++j)
    {
        const std::string js = std::to_string(j);
        ini += k + "1fMagnetostrictionX" + js + " = " + apcNodes[j] + "\n";
        ini += k + "1fNewtonCoefficient" + js + " = " + (j == 0 ? "76.9020" : j == 1 ? "120" : "-1000") + "\n";
        ini += k + "1bNewtonCoefficientPositive" + js + " = " + (j == 1 ? "false" : "true") + "\n";
    }
    // Sensor 2: nodes out of order: refused, built-in curve.
    ini += k + "2fMagnetostrictionX1 = -0.0015\n";
    writeConfigFile("syssim_medical_mesim_deltae_invmagneto.ini", ini);
    MessageCapture messages;
    tInv* ps = initInv(4, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iPolynomialOrder, 4);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(messages.count("sensor 2: nodes not strictly ascending", TOVIX_MESSAGE_ERROR), 1);
    const double c0 = static_cast<float>(std::pow(10.0f, 76.9020f / 20.0f));
    const double c1 = -static_cast<double>(std::pow(10.0f, 120.0f / 20.0f));
    EXPECT_DOUBLE_EQ(ps->ppdNewtonCoeff[1][0], c0);
    EXPECT_DOUBLE_EQ(ps->ppdNewtonCoeff[1][1], c1);
    EXPECT_EQ(ps->ppbNewtonCoeffPositive[1][1], 0);
    EXPECT_EQ(ps->piOperationPointBIdx[1], 3);
    // 10^(-50) as float is 0: the higher terms vanish.
    EXPECT_NEAR(ps->pdOperationPointFreq[1], c0 + c1 * 0.0005, 1e-6);
    EXPECT_NEAR(ps->pdOperationPointFreq[0], 7372.0917, 1e-3);
    EXPECT_NEAR(ps->pdOperationPointFreq[2], 7372.0917, 1e-3);
    EXPECT_FLOAT_EQ(ps->ppfMagnetostrictionX[2][1], -0.0007f);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(ps), 0);
}

std::string curveSettings(const std::string& name, int n)
{
    const std::string k = invKey();
    return k + "bActive = 1\n" + k + "bLoadMagnetostriction = 1\n" + k + "iPolynomialOrder = " + std::to_string(n) +
           "\n" + (name.empty() ? std::string() : k + "pcFileMagnetostriction = " + name + "\n");
}

// A measured curve against scipy's barycentric interpolation through the
// same sampled nodes; 2 file sensors over 4 rows repeat 1, 2, 1, 2.
TEST_F(DeltaeBlocksTest, MeasuredCurveAgainstBarycentricInterpolation)
{
    const int L = 100, n = 4;
    ASSERT_EQ(python("curve " + m_folder + " " + std::to_string(L) + " " + std::to_string(n) + " 1000 2"), "ok\n");
    writeConfigFile("syssim_medical_mesim_deltae_invmagneto.ini", curveSettings("", n));
    MessageCapture messages;
    const std::vector<double> xq = readRawValues<double>(m_folder + "xq.f64");
    const int M = static_cast<int>(xq.size());
    tInv* ps = initInv(M, 4);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 0);
    EXPECT_EQ(ps->iPolynomialOrder, n);
    EXPECT_EQ(ps->iNumSensor, 2);
    EXPECT_EQ(ps->iPreFactor, 1000);
    EXPECT_FLOAT_EQ(ps->fThresholdBias, 0.003f);
    // Nodes: points 0, 25, 50, 75 and 99 of the axis.
    const double dStep = 0.004 / (L - 1);
    const int piPoint[5] = {0, 25, 50, 75, 99};
    for (int k = 0; k <= n; ++k)
        EXPECT_NEAR(ps->ppfMagnetostrictionX[0][k], -0.002 + dStep * piPoint[k], 1e-8) << k;
    Frame in(4, M), out(4, M);
    for (int i = 0; i < 4; ++i)
        for (int t = 0; t < M; ++t)
            in.rows[i][t] = xq[t];
    TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoProcess(ps, in.p(), out.p());
    for (int s = 1; s <= 2; ++s)
    {
        const std::vector<double> ref = readRawValues<double>(m_folder + "bary" + std::to_string(s) + ".f64");
        ASSERT_EQ(ref.size(), xq.size());
        for (int t = 0; t < M; ++t)
        {
            // Both interpolate the same n + 1 points; the two forms differ by
            // rounding of divided differences of size up to |f| / h^n.
            EXPECT_NEAR(out.rows[s - 1][t], ref[t], 1e-7 * std::fabs(ref[t])) << s << " " << t;
            EXPECT_EQ(out.rows[s + 1][t], out.rows[s - 1][t]);
        }
        EXPECT_EQ(ps->pdOperationPointFreq[s + 1], ps->pdOperationPointFreq[s - 1]);
        EXPECT_EQ(ps->piOperationPointBIdx[s + 1], 10 + s);
    }
    EXPECT_NE(out.rows[0][M / 2], out.rows[1][M / 2]);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(ps), 0);
}

TEST_F(DeltaeBlocksTest, MissingCurveFilesKeepTheBuiltinCurve)
{
    writeConfigFile("syssim_medical_mesim_deltae_invmagneto.ini", curveSettings("elsewhere.ini", 6));
    MessageCapture messages;
    tInv* ps = initInv(4, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("Change path in 'syssim_medical_mesim_deltae_invmagneto.ini' for "
                             "'inv_magnetostriction.ini'. Started ToVIX with default values! ",
                             TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_EQ(messages.count("Want to load curves for ME Sim, but no data available!", TOVIX_MESSAGE_ERROR), 1);
    EXPECT_EQ(messages.count("inv_magnetostriction.ini couldn't be found", TOVIX_MESSAGE_WARNING), 1);
    expectBuiltin(ps);  // 7372 Hz as stored
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(ps), 0);
}

// Curve files are outside input: each fault gives its message and every
// sensor keeps the built-in curve (sanitizer build: no invalid access).
TEST_F(DeltaeBlocksTest, HostileCurveFilesGiveTheirMessages)
{
    ASSERT_EQ(python("hostile " + m_folder), "ok\n");
    struct Case
    {
        std::string settings;
        const char* pcMessage;
    };
    const Case cases[] = {
        {curveSettings("hostile0.ini", 4), "Axes of loaded magnetostriction curve have to be of same length"},
        {curveSettings("hostile1.ini", 4), "iPreFactor missing or 0"},
        {curveSettings("hostile2.ini", 4), "iPreFactor missing or 0"},
        {curveSettings("hostile3.ini", 4), "curve length 1 outside 5 .. 100000"},
        {curveSettings("hostile4.ini", 4), "curve length 1000000 outside"},
        {curveSettings("hostile5.ini", 4), "not strictly ascending"},
        {curveSettings("hostile6.ini", 4), "not strictly ascending"},
        {curveSettings("hostile7.ini", 4), "sensor 2: curve length 0 outside"},
        {curveSettings("hostile8.ini", 4), "curve length -5 outside"},
        {curveSettings("hostile9.ini", 4), "not strictly ascending or not finite"},
        {curveSettings("hostile0.ini", -1), "iPolynomialOrder = -1 outside 0 .. 32"},
        {curveSettings("hostile0.ini", 1000), "iPolynomialOrder = 1000 outside"},
        {curveSettings("../inv_magnetostriction.ini", 4), "leaves the configuration folder"},
        {curveSettings("a/../../x.ini", 4), "leaves the configuration folder"},
        {curveSettings(std::string(240, 'n') + ".ini", 4), "is too long"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcMessage);
        writeConfigFile("syssim_medical_mesim_deltae_invmagneto.ini", c.settings);
        MessageCapture messages;
        tInv* ps = initInv(8, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(messages.count(c.pcMessage, TOVIX_MESSAGE_ERROR), 1);
        expectBuiltin(ps);
        Frame in(3, 8), out(3, 8);
        TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoProcess(ps, in.p(), out.p());
        EXPECT_NEAR(out.rows[2][0], 7390.95, 0.01);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(ps), 0);
    }
    // Not text at all: nothing described, the built-in curve without a fault.
    writeConfigFile("syssim_medical_mesim_deltae_invmagneto.ini", curveSettings("hostile10.ini", 4));
    tInv* ps = initInv(8, 3);
    ASSERT_NE(ps, nullptr);
    expectBuiltin(ps);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(ps), 0);
}

// --------------------------------------------------------- resonance

TEST_F(DeltaeBlocksTest, ResonanceDefaultsAndCoefficients)
{
    const float fs = 48000.0f;
    tRes* ps = initRes(16, fs, {7372.0, 7380.0});
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->iNumPeakFilters, 2);
    EXPECT_FLOAT_EQ(ps->pfBandwidth[1], 7.0f);
    EXPECT_FLOAT_EQ(ps->ppfResFrequency[1][0], 7370.0f);
    EXPECT_FLOAT_EQ(ps->ppfResFrequency[1][1], 7375.0f);
    EXPECT_NEAR(ps->pdAttenuation[0], 2.2e-6, 0.01e-6);
    const double t = std::tan(M_PI * 7.0 / fs);
    const double V = std::pow(10.0, 7.0 / 20.0);
    EXPECT_NEAR(ps->ppdGamma[0][0], (V - 1.0) / 2.0, 1e-6);
    EXPECT_NEAR(ps->ppdGamma[0][1], (1.0 / V - 1.0) / 2.0, 1e-6);
    EXPECT_NEAR(ps->ppdAlpha[0][0], (t - 1.0) / (t + 1.0), 1e-6);
    EXPECT_NEAR(ps->ppdAlpha[0][1], (t - 1.0 / V) / (t + 1.0 / V), 1e-6);
    EXPECT_NEAR(ps->ppdBeta[0][0], -std::cos(2.0 * M_PI * 7370.0 / fs) * (1.0 - ps->ppdAlpha[0][0]), 1e-6);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeResFree(ps), 0);
}

// Fixed resonance frequency: the cascade is time invariant and equals
// lfilter of the closed-form biquads; a varying one equals a direct numpy
// loop.  Sensor 0 sits at its operation point, sensor 1 10 Hz above, sensor 2
// has its bandpass switched off (0 dB: skipped).
TEST_F(DeltaeBlocksTest, ResonanceAgainstLfilterAndNumpyLoop)
{
    const float fs = 48000.0f;
    const int F = 96, K = 10, S = 3, N = F * K;
    const std::string r = resKey();
    writeConfigFile("syssim_medical_mesim_deltae_res.ini",
                    r + "bActive = 1\n" + r + "2fGaindBBp = 0\n" + r + "1fBandwidth = 20\n" + r +
                        "1fAttenuation = -20\n");
    for (int fixed = 1; fixed >= 0; --fixed)
    {
        SCOPED_TRACE(fixed);
        tRes* ps = initRes(F, fs, {7372.0, 7372.0, 7400.0});
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 1);
        EXPECT_NEAR(ps->pdAttenuation[1], 0.1, 1e-7);
        EXPECT_EQ(ps->ppdGamma[2][0], 0.0);
        std::mt19937 gen(182);
        std::normal_distribution<double> dist(0.0, 1.0);
        std::vector<double> x(static_cast<size_t>(S) * N), f(x.size());
        for (size_t n = 0; n < x.size(); ++n)
            x[n] = dist(gen);
        for (int i = 0; i < S; ++i)
            for (int n = 0; n < N; ++n)
                f[static_cast<size_t>(i) * N + n] =
                    fixed ? 7372.0 + 10.0 * i : 7372.0 + 40.0 * std::sin(2.0 * M_PI * 5.0 * n / fs + i);
        const std::vector<double> y = runRes(ps, x, f, K);
        writeResParameters(ps);
        writeFileBytes(m_folder + "x.f64", rawBytes(x));
        writeFileBytes(m_folder + "f.f64", rawBytes(f));
        ASSERT_EQ(python("res " + m_folder + " 3 48000 " + std::to_string(fixed)), "ok\n");
        const std::vector<double> ref = readRawValues<double>(m_folder + "y.f64");
        ASSERT_EQ(ref.size(), y.size());
        double dMax = 0.0, dPeak = 0.0;
        for (size_t n = 0; n < y.size(); ++n)
        {
            dMax = std::max(dMax, std::fabs(y[n] - ref[n]));
            dPeak = std::max(dPeak, std::fabs(ref[n]));
        }
        // Poles 7 Hz from the unit circle ring for ~1e4 samples; rounding of
        // a few ulps per step stays far below 1e-10 of the output's size.
        EXPECT_LT(dMax, 1e-10 * dPeak) << dMax << " " << dPeak;
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeResFree(ps), 0);
    }
}

// The centre at the momentary frequency: a tone at 7370 Hz passes the
// bandpass at its peak while the resonance sits at the operation point, and
// far less once the resonance (and both centres) moved 10 Hz up.
TEST_F(DeltaeBlocksTest, ResonanceCentresFollowTheResonanceFrequency)
{
    const float fs = 48000.0f;
    const int F = 480, K = 100;
    auto gainAt = [&](double dFreq) {
        tRes* ps = initRes(F, fs, {7372.0});
        Frame in(1, F), freq(1, F), out(1, F);
        double dIn = 0.0, dOut = 0.0;
        for (int k = 0; k < K; ++k)
        {
            for (int t = 0; t < F; ++t)
            {
                in.rows[0][t] = std::sin(2.0 * M_PI * 7370.0 * (k * F + t) / fs);
                freq.rows[0][t] = dFreq;
            }
            const std::vector<double> x(in.rows[0], in.rows[0] + F);
            TovixAlgCoreSyssimMedicalMesimDeltaeResProcess(ps, in.p(), freq.p(), out.p());
            if (k >= K / 2)
                for (int t = 0; t < F; ++t)
                {
                    dIn += x[t] * x[t];
                    dOut += in.rows[0][t] * in.rows[0][t];
                }
        }
        TovixAlgCoreSyssimMedicalMesimDeltaeResFree(ps);
        return 10.0 * std::log10(dOut / dIn);
    };
    const double dAtOp = gainAt(7372.0);
    const double dMoved = gainAt(7382.0);
    // At 7370 Hz: +7 dB of the bandpass and the bandreject's skirt 5 Hz away.
    EXPECT_GT(dAtOp, 3.0);
    EXPECT_LT(dMoved, dAtOp - 2.0);
}

TEST_F(DeltaeBlocksTest, ResonanceCurveFileRepeatsSensorsAndKeepsBadOnesOut)
{
    std::ostringstream o;
    o << "iNumSensor = 2\niLengthMeasCurves = 3\n";
    for (int s = 1; s <= 2; ++s)
    {
        o << "fSensor" << s << "ResFrequencyBp = " << 7360 + s << "\n";
        o << "fSensor" << s << "ResFrequencyBr = " << 7365 + s << "\n";
        o << "fSensor" << s << "Bandwidth = " << 5 + s << "\n";
        o << "fSensor" << s << "GaindBBp = " << 6 + s << "\n";
        o << "fSensor" << s << "GaindBBr = " << -6 - s << "\n";
        o << "fSensor" << s << "Attenuation = " << 1e-6 * s << "\n";
        for (int m = 1; m <= 3; ++m)
            o << "fSensor" << s << "Frequency" << m << " = " << 7300 + 10 * m + s << "\n"
              << "fSensor" << s << "Conductance" << m << " = " << 1e-6 * m * s << "\n"
              << "fSensor" << s << "Phase" << m << " = " << 10 * m + s << "\n";
    }
    writeConfigFile("my_resonance.ini", o.str());
    const std::string r = resKey();
    writeConfigFile("syssim_medical_mesim_deltae_res.ini",
                    r + "bLoadResonanceCurve = 1\n" + r + "pcFileResonance = my_resonance.ini\n");
    tRes* ps = initRes(8, 48000.0f, {7372.0, 7372.0, 7372.0, 7372.0, 7372.0});
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->pcFileResonance, "my_resonance.ini");
    EXPECT_EQ(ps->iNumSensor, 2);
    EXPECT_EQ(ps->iLengthMeasCurves, 3);
    const int piFrom[5] = {1, 2, 1, 2, 1};
    for (int c = 0; c < 5; ++c)
    {
        const int s = piFrom[c];
        EXPECT_FLOAT_EQ(ps->ppfResFrequency[c][0], 7360.0f + s) << c;
        EXPECT_FLOAT_EQ(ps->ppfResFrequency[c][1], 7365.0f + s) << c;
        EXPECT_FLOAT_EQ(ps->pfBandwidth[c], 5.0f + s);
        EXPECT_FLOAT_EQ(ps->ppfGaindB[c][1], -6.0f - s);
        EXPECT_FLOAT_EQ(ps->pfAttenuation[c], 1e-6f * s);  // linear in this file
        EXPECT_FLOAT_EQ(ps->ppfMeasPhase[c][2], 30.0f + s);
        EXPECT_FLOAT_EQ(ps->ppfMeasFrequency[c][0], 7310.0f + s);
    }
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeResFree(ps), 0);

    // Hostile values: each gives its message; the model stays usable.
    struct Case
    {
        std::string file;
        const char* pcMessage;
    };
    const Case cases[] = {
        {"iNumSensor = 1\niLengthMeasCurves = 1000000\n", "iLengthMeasCurves = 1000000 outside 2 .. 100000"},
        {"iNumSensor = 1\niLengthMeasCurves = -3\n", "iLengthMeasCurves = -3 outside"},
        {"iNumSensor = 1\nfSensor1Bandwidth = 0\n", "bandwidth 0 Hz outside (0, 21600) Hz"},
        {"iNumSensor = 1\nfSensor1Bandwidth = 30000\n", "bandwidth 30000 Hz outside"},
        {"iNumSensor = 1\nfSensor1GaindBBp = 1e30\n", "values not finite"},
        {"iNumSensor = 99999999\n", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcMessage);
        writeConfigFile("my_resonance.ini", c.file);
        MessageCapture messages;
        tRes* psBad = initRes(8, 48000.0f, {7372.0, 7372.0});
        ASSERT_NE(psBad, nullptr);
        if (*c.pcMessage != '\0')
        {
            EXPECT_EQ(messages.count(c.pcMessage, TOVIX_MESSAGE_ERROR), 1);
        }
        EXPECT_LE(psBad->iNumSensor, 2);
        EXPECT_FLOAT_EQ(psBad->pfBandwidth[0], 7.0f);
        Frame in(2, 8, 1.0), freq(2, 8), out(2, 8);
        for (int t = 0; t < 8; ++t)
            freq.rows[0][t] = freq.rows[1][t] = 7372.0;
        TovixAlgCoreSyssimMedicalMesimDeltaeResProcess(psBad, in.p(), freq.p(), out.p());
        EXPECT_TRUE(std::isfinite(out.rows[1][7]));
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeResFree(psBad), 0);
    }
    writeConfigFile("syssim_medical_mesim_deltae_res.ini",
                    r + "bLoadResonanceCurve = 1\n" + r + "pcFileResonance = ../resonance.ini\n");
    MessageCapture messages;
    ps = initRes(8, 48000.0f, {7372.0});
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("leaves the configuration folder", TOVIX_MESSAGE_ERROR), 1);
    EXPECT_EQ(messages.count("resonance.ini couldn't be found", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeResFree(ps), 0);
}

// ------------------------------------------------ mechanical resonance

// Retuned per sample against a float64 loop of the textbook peak filter;
// the block keeps its coefficients in single precision (as the common
// equaliser), which bounds the agreement to about 1e-5.
TEST_F(DeltaeBlocksTest, MechanicalResonanceAgainstNumpyLoop)
{
    const float fs = 48000.0f;
    const int F = 64, K = 20, S = 2, N = F * K;
    const std::string k = std::string(kKey) + "MechRes";
    writeConfigFile("syssim_medical_mesim_deltae_mres.ini",
                    k + "bActive = 1\n" + k + "1fBandwidth = 30\n" + k + "1fGaindB = -6\n");
    const std::vector<double> op = {7372.0, 7390.0};
    tMr* ps = TovixAlgCoreSyssimMedicalMesimDeltaeMechResInit(psRoot, psRootProfiler, k.c_str(), F, fs, S, op.data());
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_FLOAT_EQ(ps->pfBandwidth[0], 7.0f);
    EXPECT_FLOAT_EQ(ps->pfGaindB[0], 2.0f);
    EXPECT_FLOAT_EQ(ps->pfGaindB[1], -6.0f);
    EXPECT_FLOAT_EQ(ps->pfResFrequency[1], 7390.0f);
    std::mt19937 gen(181);
    std::normal_distribution<double> dist(0.0, 1.0);
    std::vector<double> x(static_cast<size_t>(S) * N), f(x.size()), y(x.size());
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = dist(gen);
    for (int i = 0; i < S; ++i)
        for (int n = 0; n < N; ++n)
            f[static_cast<size_t>(i) * N + n] = op[i] + 30.0 * std::sin(2.0 * M_PI * 3.0 * n / fs);
    Frame io(S, F), freq(S, F);
    for (int kf = 0; kf < K; ++kf)
    {
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < F; ++t)
            {
                io.rows[i][t] = x[static_cast<size_t>(i) * N + kf * F + t];
                freq.rows[i][t] = f[static_cast<size_t>(i) * N + kf * F + t];
            }
        TovixAlgCoreSyssimMedicalMesimDeltaeMechResProcess(ps, io.p(), freq.p(), io.p());  // in place
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < F; ++t)
            {
                y[static_cast<size_t>(i) * N + kf * F + t] = io.rows[i][t];
                EXPECT_EQ(ps->ppdMechResIn[i][t], x[static_cast<size_t>(i) * N + kf * F + t]);
                EXPECT_EQ(ps->ppdMechResOut[i][t], io.rows[i][t]);
            }
    }
    const std::vector<double> par = {7.0, 2.0, 30.0, -6.0};
    writeFileBytes(m_folder + "par.f64", rawBytes(par));
    writeFileBytes(m_folder + "x.f64", rawBytes(x));
    writeFileBytes(m_folder + "f.f64", rawBytes(f));
    ASSERT_EQ(python("mres " + m_folder + " 2 48000"), "ok\n");
    const std::vector<double> ref = readRawValues<double>(m_folder + "y.f64");
    ASSERT_EQ(ref.size(), y.size());
    double dMax = 0.0;
    for (size_t n = 0; n < y.size(); ++n)
        dMax = std::max(dMax, std::fabs(y[n] - ref[n]));
    EXPECT_LT(dMax, 1e-5) << dMax;
    EXPECT_GT(dMax, 0.0);  // the coefficients are single precision indeed
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeMechResFree(ps), 0);
}

// Without its file the block is inactive and has no filter: switched on
// anyway it passes its input; so does a gain of 0 dB or the equaliser off.
TEST_F(DeltaeBlocksTest, MechanicalResonancePassesThroughWithoutFilter)
{
    const std::string k = std::string(kKey) + "MechRes";
    const std::string files[] = {"", k + "0fGaindB = 0\n", "Active" + k + "Equalizer = false\n",
                                 k + "0fBandwidth = -1\n" + k + "0fGaindB = 0\n"};
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        if (!file.empty())
            writeConfigFile("syssim_medical_mesim_deltae_mres.ini", file);
        MessageCapture messages;
        const double op = 7372.0;
        tMr* ps = TovixAlgCoreSyssimMedicalMesimDeltaeMechResInit(psRoot, psRootProfiler, k.c_str(), 8, 48000.0f, 1,
                                                                  &op);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 0);
        EXPECT_EQ(ps->bHasFilter, file.empty() ? 0 : 1);
        EXPECT_EQ(messages.count("bandwidth -1 Hz outside", TOVIX_MESSAGE_ERROR),
                  file.find("-1") != std::string::npos ? 1 : 0);
        ps->bActive = 1;
        Frame in(1, 8), freq(1, 8, 7372.0), out(1, 8);
        for (int t = 0; t < 8; ++t)
            in.rows[0][t] = t * 0.5 - 1.0;
        TovixAlgCoreSyssimMedicalMesimDeltaeMechResProcess(ps, in.p(), freq.p(), out.p());
        // An unusable bandwidth keeps both defaults (7 Hz, 2 dB): filtered.
        const bool bDefaults = file.find("-1") != std::string::npos;
        EXPECT_FLOAT_EQ(ps->pfBandwidth[0], 7.0f);
        for (int t = 0; t < 8; ++t)
            if (!bDefaults)
            {
                EXPECT_EQ(out.rows[0][t], in.rows[0][t]);
            }
        EXPECT_EQ(bDefaults, out.rows[0][7] != in.rows[0][7]);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeMechResFree(ps), 0);
    }
}

// ------------------------------------------------------ the whole model

typedef tTovixAlgCoreSyssimMedicalMesimDeltae tDe;

// Every block and generator off: out = electric input + coupled electric
// noise; both coupled arrays leave with the electric input; the field has
// no effect.
TEST_F(DeltaeBlocksTest, ModelWithEveryBlockOffPassesTheExcitation)
{
    const int F = 16, S = 2;
    for (int iFile = 0; iFile < 2; ++iFile)
    {
        if (iFile == 1)
            writeConfigFile("syssim_medical_mesim_deltae.ini", std::string(kKey) + "bActive = 1\n");
        tDe* ps = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, psRootProfiler, kKey, F, kFs, S);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, iFile);
        EXPECT_EQ(ps->psLp, nullptr);
        EXPECT_EQ(ps->pdOp[1], 0.0);
        Frame elec(S, F), magn(S, F, 0.001), out(S, F), cel(S, F), cmech(S, F);
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < F; ++t)
            {
                elec.rows[i][t] = std::sin(0.3 * t + i);
                cel.rows[i][t] = 0.25 * i - 0.01 * t;
                cmech.rows[i][t] = 5.0;
            }
        const Frame celIn = cel;
        TovixAlgCoreSyssimMedicalMesimDeltaeProcess(ps, elec.p(), magn.p(), out.p(), cel.p(), cmech.p());
        for (int i = 0; i < S; ++i)
            for (int t = 0; t < F; ++t)
            {
                EXPECT_EQ(out.rows[i][t], elec.rows[i][t] + celIn.values[static_cast<size_t>(i) * F + t]);
                EXPECT_EQ(cel.rows[i][t], elec.rows[i][t]);
                EXPECT_EQ(cmech.rows[i][t], elec.rows[i][t]);
                EXPECT_EQ(magn.rows[i][t], 0.001);
            }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps), 0);
    }
}

std::string modelIni(const std::string& extra)
{
    const std::string d = kKey;
    std::string ini;
    for (const char* pc : {"bActive", "bLpEnabled", "bInvmagnetoEnabled", "bResEnabled", "bMechResEnabled",
                           "bAmpEnabled"})
        ini += d + pc + " = 1\n";
    return ini + extra;
}

// The three noise generators' settings for the model's file: each draws one
// uniform noise channel per sensor through its default band-pass cascade,
// mixed to its own sensor at the given gain and, for a cross term, channel 0
// also to the last sensor.
std::string generatorsIni(int S, const double (&adGainDb)[3])
{
    const char* const apcNames[3] = {"SiggenNoiseMag", "SiggenNoiseElectronic", "SiggenNoiseAmp"};
    std::string ini;
    for (int g = 0; g < 3; ++g)
    {
        const std::string p = std::string(kKey) + apcNames[g];
        ini += std::string(kKey) + "b" + apcNames[g] + "Enabled = 1\n";
        for (const char* pc : {"Waveread", "Sinegen", "Dcgen", "Triggen", "Chirpgen", "ColoredNoise"})
            ini += p + "iNumChannels" + pc + " = 0\n";
        ini += p + "iNumChannelsNoise = " + std::to_string(S) + "\n" + p + "bNoiseActive = 1\n";
        for (int i = 0; i < S; ++i)
        {
            const std::string m = p + "MixmatrixIn" + std::to_string(i) + "Out" + std::to_string(i);
            ini += m + "Active = 1\n" + m + "Gain = " + str(adGainDb[g]) + "\n";
        }
        const std::string m = p + "MixmatrixIn0Out" + std::to_string(S - 1);
        ini += m + "Active = 1\n" + m + "Gain = " + str(adGainDb[g] - 6.0) + "\n";
    }
    return ini;
}

// Four sensors, 2 s at 8 kHz, every block on, coupled noise handed in fresh
// each frame as the ME simulation does, first with the noise generators off,
// then with them on, drawing from the shared uniform generator seeded here:
// the output equals a float64 numpy model of the chain, which draws the same
// noise from its model of the generator (random_ref.py, bit for bit) and
// filters it with the generators' band-pass sections in float64.  Each
// generator's rows, taken every frame, lie within 2e-6 of their peak: they
// filter in float32, eight sections of five products and sums, about 40
// roundings of 6e-8 (measured 2.4e-7 .. 3.7e-7).  The output lies within
// 1e-6 of its peak (measured 5.5e-8 off and on): the chain runs in double
// but for the float32 coefficients it takes as the blocks form them, and
// the generators' float32 noise sits 40 dB and more below the excitation;
// left out of the model, the electronic noise would miss by 1.5e-2 and
// the magnetic noise (-100 dB, in tesla) by 3.7e-5.
TEST_F(DeltaeBlocksTest, DeltaESensorModelEndToEnd)
{
    const float fs = 8000.0f;
    const int F = 80, S = 4, K = 200, N = F * K;
    const uint32_t uSeed = 20261216u;
    const double adGainDb[3] = {-100.0, -40.0, -46.0};  // magnetic (T), electronic, amplifier
    const std::string d = kKey;
    for (bool bGenerators : {false, true})
    {
        SCOPED_TRACE(bGenerators ? "generators on" : "generators off");
        writeConfigFile("syssim_medical_mesim_deltae.ini", modelIni(bGenerators ? generatorsIni(S, adGainDb) : ""));
        writeConfigFile("syssim_medical_mesim_deltae_lp.ini", d + "LpbActive = 1\n" + d + "LpfFc = 40\n");
        writeConfigFile("syssim_medical_mesim_deltae_invmagneto.ini", d + "InvmagnetobActive = 1\n");
        writeConfigFile("syssim_medical_mesim_deltae_res.ini",
                        d + "ResbActive = 1\n" + d + "Res0fAttenuation = 0\n" + d + "Res1fAttenuation = 0\n" + d +
                            "Res2fAttenuation = 0\n" + d + "Res3fAttenuation = 0\n");
        writeConfigFile("syssim_medical_mesim_deltae_mres.ini",
                        d + "MechResbActive = 1\n" + d + "MechRes2fGaindB = -3\n");
        writeConfigFile("syssim_medical_mesim_deltae_amp.ini",
                        d + "AmpbActive = 1\n" + d + "AmpiAmplifierMode = 1\n" + d + "AmpfAmplifierGain = 2\n");
        tDe* ps = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, psRootProfiler, kKey, F, fs, S);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psMechRes, nullptr);
        EXPECT_NEAR(ps->pdOp[3], 7372.0917, 1e-3);
        // The generators in the order the model runs them each frame.
        tTovixAlgCoreCommonSiggen* const apsGen[3] = {ps->psSiggenNoiseMag, ps->psSiggenNoiseElectronic,
                                                      ps->psSiggenNoiseAmp};
        T_FLOAT** const appfGenRows[3] = {ps->ppfLpIn, ps->ppfResIn, ps->ppfDeltaeOut};
        for (tTovixAlgCoreCommonSiggen* psGen : apsGen)
            ASSERT_EQ(psGen != nullptr, bGenerators);
        std::mt19937 gen(140);
        std::normal_distribution<double> dist(0.0, 1.0);
        const size_t uN = static_cast<size_t>(S) * N;
        std::vector<double> elec(uN), magn(uN), cel(uN), cmech(uN), out(uN);
        std::vector<double> noise(bGenerators ? 3 * uN : 0);  // [generator][sensor][N] as the model reads it
        for (int i = 0; i < S; ++i)
            for (int n = 0; n < N; ++n)
            {
                const size_t u = static_cast<size_t>(i) * N + n;
                // Excitation near the resonance (aliased to 628 Hz at 8 kHz), a
                // bias with a slow field swinging the resonance across its curve.
                elec[u] = std::sin(2.0 * M_PI * 7372.0 * n / fs + i);
                magn[u] = -0.0006 + 0.001 * std::sin(2.0 * M_PI * 2.0 * n / fs + i) + 1e-5 * dist(gen);
                cel[u] = 0.01 * dist(gen);
                cmech[u] = 0.1 * dist(gen);
            }
        const uint32_t uShared = TovixPalGetRandomUniformState();
        TovixPalSetRandomUniformState(uSeed);
        Frame fe(S, F), fm(S, F), fo(S, F), fcel(S, F), fcm(S, F);
        for (int k = 0; k < K; ++k)
        {
            for (int i = 0; i < S; ++i)
                for (int t = 0; t < F; ++t)
                {
                    const size_t u = static_cast<size_t>(i) * N + k * F + t;
                    fe.rows[i][t] = elec[u];
                    fm.rows[i][t] = magn[u];
                    fcel.rows[i][t] = cel[u];
                    fcm.rows[i][t] = cmech[u];
                }
            TovixAlgCoreSyssimMedicalMesimDeltaeProcess(ps, fe.p(), fm.p(), fo.p(), fcel.p(), fcm.p());
            for (int i = 0; i < S; ++i)
                for (int t = 0; t < F; ++t)
                {
                    out[static_cast<size_t>(i) * N + k * F + t] = fo.rows[i][t];
                    // The generators' float rows of this frame, as added.
                    for (int g = 0; bGenerators && g < 3; ++g)
                        noise[(static_cast<size_t>(g) * S + i) * N + k * F + t] = appfGenRows[g][i][t];
                }
        }
        TovixPalSetRandomUniformState(uShared);
        std::vector<double> inv, res, att, mres, gens;
        for (int i = 0; i < S; ++i)
        {
            inv.insert(inv.end(), ps->psInvmagneto->ppdMagnetostrictionX[i],
                       ps->psInvmagneto->ppdMagnetostrictionX[i] + 5);
            inv.insert(inv.end(), ps->psInvmagneto->ppdNewtonCoeff[i], ps->psInvmagneto->ppdNewtonCoeff[i] + 5);
            for (int j = 0; j < 2; ++j)
                res.insert(res.end(), {ps->psRes->ppdAlpha[i][j], ps->psRes->ppdGamma[i][j],
                                       ps->psRes->ppdResFrequency[i][j], ps->psRes->pdOperationPointFreq[i]});
            att.push_back(ps->psRes->pdAttenuation[i]);
            mres.push_back(ps->psMechRes->pfPeakAlpha[i]);
            mres.push_back(ps->psMechRes->pfPeakGain[i]);
        }
        // Per generator: each noise channel's sections (b0 b1 b2 a1 a2), then
        // the mixing factors [channel][sensor] (0 where inactive).
        int iSections = -1;
        for (int g = 0; bGenerators && g < 3; ++g)
        {
            const tTovixAlgCoreCommonSiggen* psGen = apsGen[g];
            ASSERT_EQ(psGen->iNumChannelsNoise, S);
            ASSERT_EQ(psGen->iNumChannelsMixIn, S);
            for (int i = 0; i < S; ++i)
            {
                const tTovixAlgCoreCommonBiquad* psBq = psGen->ppsNoise[i];
                iSections = psBq->iNumBiquads;
                for (int b = 0; b < iSections; ++b)
                {
                    gens.insert(gens.end(), psBq->ppfBiquadNumerator[b], psBq->ppfBiquadNumerator[b] + 3);
                    gens.insert(gens.end(), psBq->ppfBiquadDenominator[b], psBq->ppfBiquadDenominator[b] + 2);
                }
            }
            for (int i = 0; i < S; ++i)
                for (int j = 0; j < S; ++j)
                    gens.push_back(psGen->psMixmatrix->ppbActivationMatrix[i][j] ? psGen->psMixmatrix->ppfGainMatrix[i][j]
                                                                                 : 0.0);
        }
        EXPECT_EQ(att[0], 1.0);
        writeFileBytes(m_folder + "elec.f64", rawBytes(elec));
        writeFileBytes(m_folder + "magn.f64", rawBytes(magn));
        writeFileBytes(m_folder + "cel.f64", rawBytes(cel));
        writeFileBytes(m_folder + "cmech.f64", rawBytes(cmech));
        writeFileBytes(m_folder + "lp.f64", rawBytes({ps->psLp->dCoeff}));
        writeFileBytes(m_folder + "inv.f64", rawBytes(inv));
        writeFileBytes(m_folder + "res.f64", rawBytes(res));
        writeFileBytes(m_folder + "att.f64", rawBytes(att));
        writeFileBytes(m_folder + "mres.f64", rawBytes(mres));
        writeFileBytes(m_folder + "amp.f64", rawBytes({static_cast<double>(ps->psAmp->fAmplifierGain)}));
        writeFileBytes(m_folder + "gens.f64", rawBytes(gens));
        writeFileBytes(m_folder + "random_ref.py", readFileBytes(TOVIX_TEST_SOURCE_DIR "/../pal/random_ref.py"));
        const std::string args = "model " + m_folder + " 4 8000 80" +
                                 (bGenerators ? " " + std::to_string(uSeed) + " " + std::to_string(iSections) : "");
        ASSERT_EQ(python(args), "ok\n");
        const std::vector<double> ref = readRawValues<double>(m_folder + "out.f64");
        ASSERT_EQ(ref.size(), out.size());
        double dMax = 0.0, dPeak = 0.0;
        for (size_t u = 0; u < uN; ++u)
        {
            dMax = std::max(dMax, std::fabs(out[u] - ref[u]));
            dPeak = std::max(dPeak, std::fabs(ref[u]));
        }
        EXPECT_LT(dMax, 1e-6 * dPeak) << dMax << " of " << dPeak;
        std::printf("model output within %.3g of its peak %.4g\n", dMax / dPeak, dPeak);
        if (bGenerators)
        {
            // Each generator's rows against the model's noise (non-zero:
            // the generators did run).
            const std::vector<double> want = readRawValues<double>(m_folder + "noise.f64");
            ASSERT_EQ(want.size(), noise.size());
            for (int g = 0; g < 3; ++g)
            {
                double dErr = 0.0, dRowPeak = 0.0;
                for (size_t u = g * uN; u < (g + 1) * uN; ++u)
                {
                    dErr = std::max(dErr, std::fabs(noise[u] - want[u]));
                    dRowPeak = std::max(dRowPeak, std::fabs(want[u]));
                }
                EXPECT_GT(dRowPeak, 0.0);
                EXPECT_LT(dErr, 2e-6 * dRowPeak) << "generator " << g << ": " << dErr << " of " << dRowPeak;
                std::printf("generator %d: rows within %.3g of their peak %.4g\n", g, dErr / dRowPeak, dRowPeak);
            }
        }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps), 0);
    }
}

// The field sensitivity: a static bias B0 plus a small field dB with the
// excitation at the operation point, the noise generators off.  The
// carrier's envelope then swings by
//   |d/dB |H_Bp(f_op; f(B)) H_Br(f_op; f(B))|| * |H_lp(f_field)| * dB * att * G
// with f(B) the inverse magnetostriction curve (its Newton form evaluated
// here) and the peak filters' responses from their closed form.  This is a
// quasi-static figure: it holds while the field moves slowly against the
// resonance's own settling, 1/(pi * bandwidth) (45 ms at the default 7 Hz),
// so the field runs at 0.25 .. 1 Hz here (a 10 Hz field under the default
// 7 Hz wide resonance is itself smoothed by the resonance and swings the
// envelope less).  Measured by projecting whole field periods of the output
// onto the carrier and its two field sidebands (exactly orthogonal over a
// whole second at 44.1 kHz); the field line of the envelope is then
// |u z+ + conj(u z-)| with u the carrier's unit phasor, which separates the
// envelope from the phase the moving resonance also swings.  Within 2 %
// (measured: within 0.4 %); the carrier itself within 1e-3.
TEST_F(DeltaeBlocksTest, DeltaESensorModelFieldSensitivity)
{
    struct Case
    {
        double dBias;       // T
        double dBandwidth;  // Hz, 0: the default
        double dFieldHz;
        int iSeconds;  // measured, a whole number of field periods
        double dBpHz, dBrHz;  // centres at the operation point, 0: the defaults
    };
    const Case cases[] = {
        {-0.0006, 0.0, 0.25, 4, 0.0, 0.0}, {-0.0010, 0.0, 0.5, 2, 0.0, 0.0}, {0.0005, 0.0, 0.25, 4, 0.0, 0.0},
        {-0.0006, 20.0, 1.0, 1, 0.0, 0.0}, {-0.0006, 20.0, 1.0, 1, 7365.0, 7380.0},
    };
    const int F = 100, S = 1, iFs = 44100;
    const double fs = iFs, dField = 1e-6, dGain = 2.0, dAttdB = -6.0;
    const std::string d = kKey;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(str(c.dBias) + " T, " + str(c.dBandwidth) + " Hz wide, field at " + str(c.dFieldHz) + " Hz");
        const double dFieldHz = c.dFieldHz;
        const int K = (1 + c.iSeconds) * iFs / F, K0 = iFs / F;
        std::string res = d + "ResbActive = 1\n" + d + "Res0fAttenuation = " + str(dAttdB) + "\n";
        if (c.dBandwidth > 0.0)
            res += d + "Res0fBandwidth = " + str(c.dBandwidth) + "\n";
        if (c.dBpHz > 0.0)
            res += d + "Res0fResFrequencyBp = " + str(c.dBpHz) + "\n" + d + "Res0fResFrequencyBr = " + str(c.dBrHz) +
                   "\n";
        writeConfigFile("syssim_medical_mesim_deltae.ini", modelIni(""));
        writeConfigFile("syssim_medical_mesim_deltae_lp.ini", d + "LpbActive = 1\n" + d + "LpfFc = 10\n");
        writeConfigFile("syssim_medical_mesim_deltae_invmagneto.ini", d + "InvmagnetobActive = 1\n");
        writeConfigFile("syssim_medical_mesim_deltae_res.ini", res);
        writeConfigFile("syssim_medical_mesim_deltae_mres.ini", d + "MechResbActive = 1\n");
        writeConfigFile("syssim_medical_mesim_deltae_amp.ini", d + "AmpbActive = 1\n" + d +
                                                                   "AmpiAmplifierMode = 1\n" + d +
                                                                   "AmpfAmplifierGain = " + str(dGain) + "\n");
        tDe* ps = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, psRootProfiler, kKey, F, static_cast<float>(fs), S);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psRes, nullptr);
        ASSERT_NE(ps->psInvmagneto, nullptr);
        ASSERT_EQ(ps->psSiggenNoiseMag, nullptr);
        ASSERT_EQ(ps->psSiggenNoiseElectronic, nullptr);
        ASSERT_EQ(ps->psSiggenNoiseAmp, nullptr);
        const double dOp = ps->pdOp[0];
        const tRes* psRes = ps->psRes;
        const tInv* psInv = ps->psInvmagneto;
        const int n = psInv->iPolynomialOrder;
        // f(B): the Newton form through the curve's nodes.
        auto curve = [&](double b) {
            double dValue = psInv->ppdNewtonCoeff[0][n];
            for (int j = n - 1; j >= 0; --j)
                dValue = psInv->ppdNewtonCoeff[0][j] + (b - psInv->ppdMagnetostrictionX[0][j]) * dValue;
            return dValue;
        };
        // |H_Bp H_Br| at the excitation for the momentary resonance f.
        const double w = 2.0 * M_PI * dOp / fs;
        const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
        auto response = [&](double f) {
            std::complex<double> h = 1.0;
            for (int j = 0; j < 2; ++j)
            {
                const double a = psRes->ppdAlpha[0][j], g = psRes->ppdGamma[0][j];
                const double b = -std::cos(2.0 * M_PI * (f - dOp + psRes->ppfResFrequency[0][j]) / fs) * (1.0 - a);
                const std::complex<double> A = (-a + b * z1 + z2) / (1.0 + b * z1 - a * z2);
                h *= 1.0 + g * (1.0 - A);
            }
            return std::abs(h);
        };
        const double dAtt = std::pow(10.0, dAttdB / 20.0);
        ASSERT_NEAR(psRes->pdAttenuation[0], dAtt, 1e-6);
        const double cLp = ps->psLp->dCoeff, wf = 2.0 * M_PI * dFieldHz / fs;
        const std::complex<double> zf = std::polar(1.0, -wf);
        const double dLp = std::abs(0.5 * (1.0 + cLp) * (1.0 + zf) / (1.0 + cLp * zf));
        const double h = 1e-7;
        const double dSlope =
            (response(curve(c.dBias + h)) - response(curve(c.dBias - h))) / (2.0 * h) * psRes->pdAttenuation[0];
        const double dExpected = std::fabs(dSlope) * dLp * dField * dGain;
        const double dCarrier = response(curve(c.dBias)) * psRes->pdAttenuation[0] * dGain;

        Frame fe(S, F), fm(S, F), fo(S, F), fcel(S, F), fcm(S, F);
        std::complex<double> az[3] = {};
        for (int k = 0; k < K; ++k)
        {
            for (int t = 0; t < F; ++t)
            {
                const double dn = k * F + t;
                fe.rows[0][t] = std::sin(2.0 * M_PI * dOp * dn / fs);
                fm.rows[0][t] = c.dBias + dField * std::sin(2.0 * M_PI * dFieldHz * dn / fs);
                fcel.rows[0][t] = 0.0;
                fcm.rows[0][t] = 0.0;
            }
            TovixAlgCoreSyssimMedicalMesimDeltaeProcess(ps, fe.p(), fm.p(), fo.p(), fcel.p(), fcm.p());
            if (k < K0)
                continue;
            for (int t = 0; t < F; ++t)
            {
                const double dn = (k - K0) * F + t;
                for (int q = 0; q < 3; ++q)
                    az[q] += fo.rows[0][t] * std::polar(2.0 / (fs * c.iSeconds), -2.0 * M_PI * (dOp + (q - 1) * dFieldHz) * dn / fs);
            }
        }
        const std::complex<double> u = std::conj(az[1]) / std::abs(az[1]);
        const double dMeasured = std::abs(u * az[2] + std::conj(u * az[0]));
        EXPECT_NEAR(std::abs(az[1]), dCarrier, 1e-3 * dCarrier);
        EXPECT_GT(dExpected, 0.0);
        EXPECT_NEAR(dMeasured / dField, dExpected / dField, 0.02 * dExpected / dField)
            << "measured " << dMeasured / dField << " closed form " << dExpected / dField << " per T";
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps), 0);
    }
}

}  // namespace

}  // namespace core_syssim_medical_deltae_test
