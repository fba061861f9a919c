// The MFC sensor model in double precision: the charge amplifier's gain from
// the capacitances, the nonlinear magnetostriction against numpy (built-in
// curve, module-file coefficients, measured curves, hostile curve files), the
// mechanical resonance against scipy's freqz and its curve file, and the
// whole chain with its bypasses and against a float64 numpy model.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/syssim/medical_mfc.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace core_syssim_medical_mfc_test {

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimMfc tMfc;
typedef tTovixAlgCoreSyssimMedicalMesimMfcAmp tAmp;
typedef tTovixAlgCoreSyssimMedicalMesimMfcRes tRes;
typedef tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto tNl;

const float kFs = 44100.0f;
const std::string kKey = "SimMedicalSenSimMeSimMfc";
const std::string kAmp = kKey + "Amp";
const std::string kRes = kKey + "Res";
const std::string kNl = kKey + "Nlmagneto";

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

std::string bytes(const std::vector<double>& v)
{
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
}

std::string str(double d)
{
    std::ostringstream o;
    o.precision(17);
    o << d;
    return o.str();
}

std::string nlSettings(const std::string& name, int n)
{
    return kNl + "bActive = 1\n" + kNl + "bLoadMagnetostriction = 1\n" + kNl + "iPolynomialOrder = " +
           std::to_string(n) + "\n" + (name.empty() ? std::string() : kNl + "pcFileMagnetostriction = " + name + "\n");
}

class MfcTest : public CoreRootTest
{
protected:
    std::string python(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/medical_mfc_ref.py");
        return runPythonScript(script, m_folder + "medical_mfc_ref.py", args);
    }

    tAmp* initAmp(int F, int R)
    {
        return TovixAlgCoreSyssimMedicalMesimMfcAmpInit(psRoot, psRootProfiler, kAmp.c_str(), F, kFs, R);
    }
    tRes* initRes(int F, int R, float fs = kFs)
    {
        return TovixAlgCoreSyssimMedicalMesimMfcResInit(psRoot, psRootProfiler, kRes.c_str(), F, fs, R);
    }
    tNl* initNl(int F, int R)
    {
        return TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoInit(psRoot, psRootProfiler, kNl.c_str(), F, kFs, R);
    }
    tMfc* initMfc(int F, int R, float fs = kFs)
    {
        return TovixAlgCoreSyssimMedicalMesimMfcInit(psRoot, psRootProfiler, kKey.c_str(), F, fs, R);
    }

    // Every sensor on the built-in curve: degree 11 over +-2.5 mT.
    static void expectBuiltin(const tNl* ps)
    {
        ASSERT_EQ(ps->iPolynomialOrder, 11);
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            EXPECT_FLOAT_EQ(ps->ppfMagnetostrictionX[c][0], -0.0025f);
            EXPECT_FLOAT_EQ(ps->ppfMagnetostrictionX[c][11], 0.0025f);
            EXPECT_FLOAT_EQ(ps->ppfNewtonCoeff[c][11], std::pow(10.0f, 544.082f / 20.0f));
            EXPECT_EQ(ps->ppbNewtonCoeffPositive[c][0], 0);
        }
    }

    // p(x) of sensor c through the block (the input clamped in place).
    static double eval(tNl* ps, int c, double x, double* pdClamped = nullptr)
    {
        Frame in(ps->iNumChannels, ps->iFrameshift, x), out(ps->iNumChannels, ps->iFrameshift);
        TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoProcess(ps, in.p(), out.p());
        if (pdClamped != nullptr)
            *pdClamped = in.rows[c][0];
        return out.rows[c][0];
    }
};

// ------------------------------------------------------------ amplifier

TEST_F(MfcTest, AmplifierGainFromTheCapacitancesOrConstant)
{
    // C_ME / C_f = 10^((206.0206 - 183.3243) / 20), from the float capacities.
    const float fDefault = std::pow(10.0f, -183.3243f / 20.0f) / std::pow(10.0f, -206.0206f / 20.0f);
    struct Case
    {
        const char* pcFile;  // null: no file
        float fGain;
    };
    const std::string k = kAmp;
    const std::string mode1 = k + "iAmplifierMode = 1\n";
    const std::string mode2 = k + "iAmplifierMode = 2\n";
    const std::string same = k + "fSensorCapacity = -150\n" + k + "fAmplifierCapacity = -150\n";
    const std::string mode1Gain = mode1 + k + "fAmplifierGain = 250000\n";
    const std::string mode7 = k + "iAmplifierMode = 7\n" + k + "fSensorCapacity = -200\n";
    const Case cases[] = {{nullptr, fDefault},
                          {mode2.c_str(), fDefault},
                          {mode1.c_str(), 10000.0f},
                          {mode1Gain.c_str(), 250000.0f},
                          {same.c_str(), 1.0f},
                          {mode7.c_str(), std::pow(10.0f, -200.0f / 20.0f) / std::pow(10.0f, -206.0206f / 20.0f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcFile != nullptr ? c.pcFile : "no file");
        if (c.pcFile != nullptr)
            writeConfigFile("syssim_medical_mesim_mfc_amp.ini", c.pcFile);
        tAmp* ps = initAmp(8, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 0);
        EXPECT_FLOAT_EQ(ps->fAmplifierGain, c.fGain);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcAmpFree(ps), 0);
    }
    EXPECT_NEAR(fDefault, 13.640, 5e-4);
    std::printf("default gain C_ME / C_f = %.7g\n", fDefault);
}

TEST_F(MfcTest, AmplifierScalesInPlaceAndTakesANewGainNextFrame)
{
    tAmp* ps = initAmp(4, 2);
    ASSERT_NE(ps, nullptr);
    Frame io(2, 4);
    for (int t = 0; t < 4; ++t)
    {
        io.rows[0][t] = 0.1 * t - 0.2;
        io.rows[1][t] = 1e-3 * t;
    }
    const std::vector<double> x = io.values;
    const double g = ps->fAmplifierGain;
    TovixAlgCoreSyssimMedicalMesimMfcAmpProcess(ps, io.p(), io.p());
    for (int i = 0; i < 2; ++i)
        for (int t = 0; t < 4; ++t)
        {
            EXPECT_EQ(io.rows[i][t], g * x[static_cast<size_t>(i * 4 + t)]);
            EXPECT_EQ(ps->ppdAmpIn[i][t], x[static_cast<size_t>(i * 4 + t)]);
            EXPECT_EQ(ps->ppdAmpOut[i][t], io.rows[i][t]);
        }
    ps->fAmplifierGain = 2.5f;
    TovixAlgCoreSyssimMedicalMesimMfcAmpProcess(ps, io.p(), io.p());
    EXPECT_EQ(io.rows[0][0], 2.5 * g * x[0]);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcAmpReset(ps), 0);
    EXPECT_EQ(ps->ppdAmpOut[0][0], 0.0);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcAmpFree(ps), 0);
}

// -------------------------------------------- nonlinear magnetostriction

// The built-in curve against the expanded Newton sum in numpy (same float32
// coefficients and nodes): within 1e-9 relative.  The values at 0 and at
// the clamps are printed and checked against the figures of the curve.
TEST_F(MfcTest, BuiltinCurveAgainstNumpyAndClamping)
{
    tNl* ps = initNl(1, 3);
    ASSERT_NE(ps, nullptr);
    expectBuiltin(ps);
    std::vector<double> x;
    for (int k = 0; k <= 200; ++k)
        x.push_back(-0.0025 + 0.005 * k / 200.0);
    x[100] = 0.0;
    writeFileBytes(m_folder + "x.f64", bytes(x));
    ASSERT_EQ(python("builtin " + m_folder), "ok\n");
    const std::vector<double> ref = readRawValues<double>(m_folder + "y.f64");
    const std::vector<double> refDouble = readRawValues<double>(m_folder + "yd.f64");
    ASSERT_EQ(ref.size(), x.size());
    // Relative to the curve's range (it crosses zero between the clamps).
    double dWorst = 0.0, dScale = 0.0;
    for (size_t k = 0; k < x.size(); ++k)
    {
        dWorst = std::max(dWorst, std::fabs(eval(ps, 2, x[k]) - ref[k]));
        dScale = std::max(dScale, std::fabs(ref[k]));
    }
    std::printf("built-in curve against exact evaluation: %.3g of its range\n", dWorst / dScale);
    EXPECT_LT(dWorst, 1e-9 * dScale);
    double dLo = 0.0, dHi = 0.0;
    const double p0 = eval(ps, 0, 0.0);
    const double pLo = eval(ps, 1, -0.0031, &dLo);
    const double pHi = eval(ps, 1, 0.004, &dHi);
    EXPECT_EQ(dLo, static_cast<double>(-0.0025f));
    EXPECT_EQ(dHi, static_cast<double>(0.0025f));
    EXPECT_EQ(pLo, eval(ps, 1, static_cast<double>(-0.0025f)));
    EXPECT_EQ(pHi, eval(ps, 1, static_cast<double>(0.0025f)));
    EXPECT_NEAR(p0, -0.032938, 5e-7);
    EXPECT_NEAR(pLo, -0.000402, 5e-7);
    // The upper end depends on the rounding of the coefficients (up to
    // 10^27): single precision as the curve is defined gives 1.872e-4, the
    // same curve with double coefficients 1.844e-4.
    EXPECT_NEAR(pHi, 0.0001872, 5e-8);
    std::printf("p(0) = %.7g, p(-2.5 mT) = %.7g, p(+2.5 mT) = %.7g (double coefficients: %.7g, %.7g, %.7g)\n", p0, pLo,
                pHi, refDouble[100], refDouble[0], refDouble[200]);
    // A NaN field takes the lower node.
    EXPECT_EQ(eval(ps, 0, std::nan("")), pLo);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(ps), 0);
}

// Coefficients of the module file: magnitude (dB) and sign separately, so
// either key alone keeps the other's default; nodes per sensor; an order in
// the file is ignored without a curve file.
TEST_F(MfcTest, ModuleFileCoefficientsAndSigns)
{
    const std::string k = kNl;
    writeConfigFile("syssim_medical_mesim_mfc_nlmagneto.ini",
                    k + "bActive = 1\n" + k + "iPolynomialOrder = 5\n" + k + "0bNewtonCoefficientPositive0 = true\n" +
                        k + "1fNewtonCoefficient0 = -40\n" + k + "1fMagnetostrictionX11 = 0.003\n" + k +
                        "2fNewtonCoefficient3 = 100\n" + k + "2bNewtonCoefficientPositive3 = 1\n");
    tNl* ps = initNl(1, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->iPolynomialOrder, 11);
    const float fC0 = std::pow(10.0f, -67.9189f / 20.0f);
    EXPECT_FLOAT_EQ(ps->ppfNewtonCoeff[0][0], fC0);                           // sign only
    EXPECT_FLOAT_EQ(ps->ppfNewtonCoeff[1][0], -std::pow(10.0f, -2.0f));       // magnitude only
    EXPECT_FLOAT_EQ(ps->ppfNewtonCoeff[2][3], std::pow(10.0f, 100.0f / 20.0f));
    EXPECT_FLOAT_EQ(ps->ppfMagnetostrictionX[1][11], 0.003f);
    EXPECT_FLOAT_EQ(ps->ppfMagnetostrictionX[0][11], 0.0025f);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i <= 11; ++i)
        {
            EXPECT_EQ(ps->ppdNewtonCoeff[c][i], static_cast<double>(ps->ppfNewtonCoeff[c][i]));
            EXPECT_EQ(ps->ppdMagnetostrictionX[c][i], static_cast<double>(ps->ppfMagnetostrictionX[c][i]));
        }
    // p(x0) = c0.
    EXPECT_DOUBLE_EQ(eval(ps, 0, -0.0025), static_cast<double>(fC0));
    double dClamped = 0.0;
    eval(ps, 1, 0.0029, &dClamped);
    EXPECT_EQ(dClamped, 0.0029);  // sensor 1 reaches 3 mT
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(ps), 0);
}

// Measured curves: 23 points for order 11 take the points 0, 2, ..., 20 and
// 22; the polynomial equals scipy's barycentric interpolation through the
// same nodes; 2 described sensors over 5 repeat 1, 2, 1, 2, 1.
TEST_F(MfcTest, MeasuredCurveNodesAndInterpolation)
{
    struct Case
    {
        int L, n;
        std::vector<int> picked;
    };
    const Case cases[] = {{23, 11, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}}, {400, 6, {}}, {7, 6, {0, 1, 2, 3, 4, 5, 6}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.L);
        ASSERT_EQ(python("curve " + m_folder + " " + std::to_string(c.L) + " " + std::to_string(c.n) + " 1000 2"),
                  "ok\n");
        writeConfigFile("syssim_medical_mesim_mfc_nlmagneto.ini", nlSettings("", c.n));
        MessageCapture messages;
        tNl* ps = initNl(1, 5);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 0);
        EXPECT_EQ(ps->iPolynomialOrder, c.n);
        EXPECT_EQ(ps->iNumSensor, 2);
        EXPECT_EQ(ps->iPreFactor, 1000);
        EXPECT_EQ(ps->pfReadIn, nullptr);
        const std::vector<int> idx = readRawValues<int>(m_folder + "idx1.i32");
        if (!c.picked.empty())
        {
            EXPECT_EQ(idx, c.picked);
        }
        // Node k of sensor 1 is point idx[k] of the evenly spaced axis.
        for (int k = 0; k <= c.n; ++k)
            EXPECT_NEAR(ps->ppfMagnetostrictionX[0][k], -0.0025 + 0.005 * idx[static_cast<size_t>(k)] / (c.L - 1),
                        1e-9);
        const std::vector<double> xq = readRawValues<double>(m_folder + "xq.f64");
        for (int s = 1; s <= 2; ++s)
        {
            const std::vector<double> ref = readRawValues<double>(m_folder + "bary" + std::to_string(s) + ".f64");
            double dScale = 0.0, dWorst = 0.0;
            for (double r : ref)
                dScale = std::max(dScale, std::fabs(r));
            for (size_t q = 0; q < xq.size(); ++q)
                for (int row = s - 1; row < 5; row += 2)
                    dWorst = std::max(dWorst, std::fabs(eval(ps, row, xq[q]) - ref[q]));
            // Same interpolant, two algorithms in double: the Newton form's
            // rounding grows with the order; 1e-9 of the curve's range.
            EXPECT_LT(dWorst, 1e-9 * dScale) << "sensor " << s;
        }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(ps), 0);
    }
}

// Curve files are outside input: each fault gives its message and every
// sensor keeps the built-in curve of degree 11, whatever order was asked
// for (sanitizer build: no invalid access; an order below 11 no longer
// writes the 12 built-in entries past its rows).
TEST_F(MfcTest, HostileCurveFilesKeepTheBuiltinCurve)
{
    ASSERT_EQ(python("hostile " + m_folder), "ok\n");
    struct Case
    {
        std::string settings;
        const char* pcMessage;
        int iLevel;
    };
    const Case cases[] = {
        {nlSettings("hostile0.ini", 11),
         "Axes of loaded magnetostriction curve have to be of same length, see magnetostriction.ini",
         TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile1.ini", 11), "iPreFactor missing or 0", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile2.ini", 4), "iPreFactor missing or 0", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile3.ini", 11), "curve length 5 outside 12 .. 100000", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile4.ini", 11), "curve length 1000000 outside", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile5.ini", 11), "not strictly ascending", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile6.ini", 11), "not strictly ascending", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile7.ini", 3), "sensor 2: curve length 0 outside", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile8.ini", 11), "curve length -5 outside", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile9.ini", 11), "not strictly ascending or not finite", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile10.ini", 11), "sensor 2: flux nodes not strictly ascending", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile11.ini", 11), "curve values not finite", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile0.ini", 0), "iPolynomialOrder = 0 outside 1 .. 32", TOVIX_MESSAGE_ERROR},
        {nlSettings("hostile0.ini", 1000), "iPolynomialOrder = 1000 outside", TOVIX_MESSAGE_ERROR},
        {nlSettings("../magnetostriction.ini", 11), "leaves the configuration folder", TOVIX_MESSAGE_ERROR},
        {nlSettings(std::string(240, 'n') + ".ini", 11), "is too long", TOVIX_MESSAGE_ERROR},
        {nlSettings("elsewhere.ini", 5),
         "Change path in 'syssim_medical_mesim_mfc_nlmagneto.ini' for 'magnetostriction.ini'. Started ToVIX with "
         "default values! ",
         TOVIX_MESSAGE_WARNING},
        {nlSettings("elsewhere.ini", 5), "Want to load curves for ME Sim, but no data available!", TOVIX_MESSAGE_ERROR},
        {nlSettings("elsewhere.ini", 5), "magnetostriction.ini couldn't be found", TOVIX_MESSAGE_WARNING},
        {nlSettings("hostile12.ini", 4), nullptr, 0},  // no text: nothing described, no fault
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcMessage != nullptr ? c.pcMessage : "no text");
        writeConfigFile("syssim_medical_mesim_mfc_nlmagneto.ini", c.settings);
        MessageCapture messages;
        tNl* ps = initNl(8, 3);
        ASSERT_NE(ps, nullptr);
        if (c.pcMessage != nullptr)
        {
            EXPECT_EQ(messages.count(c.pcMessage, c.iLevel), 1) << messages.dump();
        }
        else
        {
            EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 0) << messages.dump();
        }
        expectBuiltin(ps);
        EXPECT_NEAR(eval(ps, 2, 0.0), -0.032938, 5e-7);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(ps), 0);
    }
}

// ------------------------------------------------ mechanical resonance

// The block's impulse response, transformed on a grid around and far from
// the resonance, against scipy's freqz of the closed-form biquad times the
// attenuation: magnitude within 0.1 %, phase within 0.5 degrees.  A 1 kHz
// sine leaves it at 10^(10/20) * 0.0024 = 0.0075895.
TEST_F(MfcTest, ResonanceAgainstFreqzAndSteadyStateGain)
{
    const int F = 512, K = 128, N = F * K;  // 1.49 s, the response has decayed below 1e-12
    tRes* ps = initRes(F, 2);
    ASSERT_NE(ps, nullptr);
    ps->bActive = 1;
    EXPECT_FLOAT_EQ(ps->pfResFrequency[1], 1000.0f);
    EXPECT_FLOAT_EQ(ps->pfBandwidth[1], 30.0f);
    EXPECT_FLOAT_EQ(ps->pfGaindB[1], 10.0f);
    EXPECT_FLOAT_EQ(ps->pfAttenuation[1], 0.0024f);
    EXPECT_EQ(ps->iNumPeakFilters, 1);
    std::vector<double> h(N), y(N);
    Frame io(2, F);
    for (int k = 0; k < K; ++k)
    {
        for (int t = 0; t < F; ++t)
        {
            const int n = k * F + t;
            io.rows[0][t] = n == 0 ? 1.0 : 0.0;
            io.rows[1][t] = std::sin(2.0 * M_PI * 1000.0 * n / kFs);
        }
        TovixAlgCoreSyssimMedicalMesimMfcResProcess(ps, io.p(), io.p());
        for (int t = 0; t < F; ++t)
        {
            h[static_cast<size_t>(k * F + t)] = io.rows[0][t];
            y[static_cast<size_t>(k * F + t)] = io.rows[1][t];
            ASSERT_EQ(ps->ppdResOut[1][t], io.rows[1][t]);
        }
    }
    std::vector<double> grid = {10.0, 200.0, 700.0, 900.0, 950.0, 980.0, 990.0, 995.0, 1000.0, 1005.0,
                                1010.0, 1020.0, 1050.0, 1100.0, 1500.0, 5000.0, 15000.0, 22000.0};
    writeFileBytes(m_folder + "h.f64", bytes(std::vector<double>(h.begin(), h.begin() + 32768)));
    writeFileBytes(m_folder + "grid.f64", bytes(grid));
    std::istringstream result(python("freqz " + m_folder + " 44100 1000 30 10 0.0024"));
    double dMag = 1.0, dPhase = 180.0;
    result >> dMag >> dPhase;
    std::printf("impulse response against freqz: magnitude %.3g relative, phase %.3g degrees\n", dMag, dPhase);
    EXPECT_LT(dMag, 1e-3);
    EXPECT_LT(dPhase, 0.5);
    // Amplitude over the last 200 periods (8820 samples) by projection on
    // sin and cos.
    const int M = 8820;
    double dS = 0.0, dC = 0.0;
    for (int n = N - M; n < N; ++n)
    {
        dS += y[static_cast<size_t>(n)] * std::sin(2.0 * M_PI * 1000.0 * n / kFs);
        dC += y[static_cast<size_t>(n)] * std::cos(2.0 * M_PI * 1000.0 * n / kFs);
    }
    const double dGain = 2.0 * std::hypot(dS, dC) / M;
    std::printf("steady-state gain at 1 kHz: %.8g\n", dGain);
    // Whole periods: no leakage; the transient has decayed below 1e-12; the
    // float coefficients move the peak by about 1 mHz of its 30 Hz width.
    EXPECT_NEAR(dGain, 0.0075895, 0.0075895 * 1e-5);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcResFree(ps), 0);
}

// Without a filter (0 dB, or the equaliser switched off in the file) the
// output is the input times the attenuation, exactly.
TEST_F(MfcTest, ResonanceWithoutFilterOnlyAttenuates)
{
    const std::string zeroGain = kRes + "0fGaindB = 0\n" + kRes + "0fAttenuation = 0.5\n";
    const std::string eqOff = "Active" + kRes + "Equalizer = false\n" + kRes + "0fAttenuation = 0.5\n";
    for (const std::string& file : {zeroGain, eqOff})
    {
        SCOPED_TRACE(file);
        writeConfigFile("syssim_medical_mesim_mfc_res.ini", file);
        tRes* ps = initRes(16, 1);
        ASSERT_NE(ps, nullptr);
        Frame in(1, 16), out(1, 16);
        for (int k = 0; k < 3; ++k)
        {
            for (int t = 0; t < 16; ++t)
                in.rows[0][t] = std::cos(0.7 * (k * 16 + t)) + 0.1;
            TovixAlgCoreSyssimMedicalMesimMfcResProcess(ps, in.p(), out.p());
            for (int t = 0; t < 16; ++t)
            {
                ASSERT_EQ(out.rows[0][t], in.rows[0][t] * static_cast<double>(0.5f));
                ASSERT_EQ(ps->ppdResIn[0][t], in.rows[0][t]);
            }
        }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcResFree(ps), 0);
    }
}

// extra comes first: the reader keeps the first of repeated keys.
std::string resCurveFile(int iNumSensor, int L, const std::string& extra = std::string())
{
    std::string s = extra + (iNumSensor >= 0 ? "iNumSensor = " + std::to_string(iNumSensor) + "\n" : std::string()) +
                    "iLengthMeasCurves = " + std::to_string(L) + "\n";
    for (int k = 1; k <= 3; ++k)
    {
        const std::string p = "fSensor" + std::to_string(k);
        s += p + "ResFrequency = " + std::to_string(900 + 50 * k) + "\n" + p + "Bandwidth = " + std::to_string(20 + k) +
             "\n" + p + "GaindB = " + std::to_string(5 + k) + "\n" + p + "Attenuation = 0.00" + std::to_string(k) +
             "\n";
        for (int m = 1; m <= L && m <= 50; ++m)
            s += p + "Frequency" + std::to_string(m) + " = " + std::to_string(800 + 10 * m) + "\n" + p + "U_ME" +
                 std::to_string(m) + " = " + std::to_string(k * 0.001 * m) + "\n" + p + "Phi" + std::to_string(m) +
                 " = " + std::to_string(-k * m) + "\n";
    }
    return s;
}

// The curve file: parameters and measured curves per described sensor, the
// described sensors repeated over the others, counts and lengths bounded,
// unusable measured frequencies dropped, the module file's own sensor keys
// ignored.
TEST_F(MfcTest, ResonanceCurveFile)
{
    struct Case
    {
        std::string curve;
        int R;
        std::vector<int> sensorOfRow;  // file sensor (from 1) of each row, 0 = defaults
        int iLength;
        const char* pcError;
    };
    const Case cases[] = {
        {resCurveFile(1, 20), 3, {1, 1, 1}, 20, nullptr},
        {resCurveFile(2, 20), 5, {1, 2, 1, 2, 1}, 20, nullptr},
        {resCurveFile(5, 20), 3, {1, 2, 3}, 20, nullptr},
        {resCurveFile(-1, 20), 2, {0, 0}, 0, nullptr},
        {resCurveFile(2, 1), 2, {1, 2}, 0, "iLengthMeasCurves = 1 outside 2 .. 100000"},
        {resCurveFile(2, 200000), 2, {1, 2}, 0, "iLengthMeasCurves = 200000 outside"},
        {resCurveFile(2, 60), 2, {1, 2}, 0, "measured frequencies not strictly ascending"},
        {resCurveFile(1, 20, "fSensor1Bandwidth = 0\n"), 2, {0, 0}, 20, "bandwidth 0 Hz outside"},
        {resCurveFile(1, 20, "fSensor1Frequency1 = 5\n"), 2, {1, 1}, 0, "measured frequencies not strictly ascending"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcError != nullptr ? c.pcError : c.curve.substr(0, 30));
        writeConfigFile("mech_resonance.ini", c.curve);
        writeConfigFile("syssim_medical_mesim_mfc_res.ini",
                        kRes + "bLoadResonanceCurve = 1\n" + kRes + "0fResFrequency = 3000\n");
        MessageCapture messages;
        tRes* ps = initRes(8, c.R);
        ASSERT_NE(ps, nullptr);
        if (c.pcError != nullptr)
        {
            EXPECT_GE(messages.count(c.pcError, TOVIX_MESSAGE_ERROR), 1) << messages.dump();
        }
        else
        {
            EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 0) << messages.dump();
        }
        EXPECT_EQ(ps->iLengthMeasCurves, c.iLength);
        EXPECT_EQ(ps->ppfMeasFrequency != nullptr, c.iLength > 0);
        for (int i = 0; i < c.R; ++i)
        {
            const int s = c.sensorOfRow[static_cast<size_t>(i)];
            EXPECT_FLOAT_EQ(ps->pfResFrequency[i], s > 0 ? 900.0f + 50.0f * s : 1000.0f) << i;
            EXPECT_FLOAT_EQ(ps->pfBandwidth[i], s > 0 ? 20.0f + s : 30.0f) << i;
            EXPECT_FLOAT_EQ(ps->pfGaindB[i], s > 0 ? 5.0f + s : 10.0f) << i;
            EXPECT_FLOAT_EQ(ps->pfAttenuation[i], s > 0 ? 0.001f * s : 0.0024f) << i;
            if (c.iLength > 0)
            {
                // A sensor that keeps the default parameters keeps its curves.
                const int m = s > 0 ? s : 1 + i % 1;
                EXPECT_FLOAT_EQ(ps->ppfMeasFrequency[i][c.iLength - 1], 800.0f + 10.0f * c.iLength);
                EXPECT_FLOAT_EQ(ps->ppfMeasVoltage[i][1], 0.002f * m);
                EXPECT_FLOAT_EQ(ps->ppfMeasPhase[i][1], -2.0f * m);
            }
        }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcResFree(ps), 0);
    }
}

// ------------------------------------------------------------ the model

struct ModelIo
{
    ModelIo(int R, int F) : b(R, F), out(R, F), elec(R, F), mech(R, F) {}
    void fill(int k)
    {
        for (size_t n = 0; n < b.values.size(); ++n)
        {
            b.values[n] = 1e-3 * std::sin(0.1 * (n + 7 * k));
            elec.values[n] = 0.25 * std::cos(0.3 * n + k);
            mech.values[n] = 1e-4 * std::sin(0.05 * n - k);
        }
    }
    Frame b, out, elec, mech;
};

// Bypasses: everything off gives B + n_mech + n_elec; the amplifier alone
// g (B + n_mech) + n_elec exactly; a block that exists but is switched off
// passes its input; the coupled-noise rows leave with the resonance output
// and the amplifier output; a model without a file is inactive.
TEST_F(MfcTest, ModelBypassesAndCoupledNoise)
{
    const int R = 3, F = 16;
    {
        tMfc* ps = initMfc(F, R);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 0);
        EXPECT_EQ(ps->psAmp, nullptr);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcFree(ps), 0);
    }
    struct Case
    {
        const char* pcName;
        bool bAmp, bRes, bNl;  // enabled
        bool bAmpOn;           // amplifier's bActive
    };
    const Case cases[] = {{"all off", false, false, false, false},
                          {"amplifier only", true, false, false, true},
                          {"blocks enabled, switched off", true, true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeConfigFile("syssim_medical_mesim_mfc.ini", kKey + "bActive = 1\n" + kKey + "bAmpEnabled = " +
                                                            (c.bAmp ? "1" : "0") + "\n" + kKey + "bResEnabled = " +
                                                            (c.bRes ? "1" : "0") + "\n" + kKey +
                                                            "bNlmagnetoEnabled = " + (c.bNl ? "1" : "0") + "\n");
        writeConfigFile("syssim_medical_mesim_mfc_amp.ini", kAmp + "bActive = " + (c.bAmpOn ? "1" : "0") + "\n");
        tMfc* ps = initMfc(F, R);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psAmp != nullptr, c.bAmp);
        EXPECT_EQ(ps->psRes != nullptr, c.bRes);
        EXPECT_EQ(ps->psNlmagneto != nullptr, c.bNl);
        const double g = c.bAmpOn ? static_cast<double>(ps->psAmp->fAmplifierGain) : 1.0;
        ModelIo io(R, F);
        for (int k = 0; k < 3; ++k)
        {
            io.fill(k);
            const std::vector<double> b = io.b.values, elec = io.elec.values, mech = io.mech.values;
            TovixAlgCoreSyssimMedicalMesimMfcProcess(ps, io.b.p(), io.out.p(), io.elec.p(), io.mech.p());
            for (size_t n = 0; n < b.size(); ++n)
            {
                const double dSensor = b[n] + mech[n];
                ASSERT_EQ(io.b.values[n], b[n]);
                ASSERT_EQ(io.out.values[n], g * dSensor + elec[n]) << n;
                ASSERT_EQ(io.mech.values[n], dSensor);
                ASSERT_EQ(io.elec.values[n], g * dSensor);
            }
        }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcFree(ps), 0);
    }
}

// Every block on, 4 sensors, 1 s of a 10 Hz field plus a carrier at the
// resonance - 10 Hz: the curve mixes them into the resonance, and the
// output's sidebands at 980 and 1000 Hz over the second half equal the
// float64 numpy model within 1e-6 relative.  The carrier itself lies on the
// filter's slope, 10 Hz from the centre, where the single-precision
// coefficients and memories of the equaliser show: within 2e-5.
TEST_F(MfcTest, ModelSidebandsAgainstNumpy)
{
    const int R = 4, F = 441, K = 100, N = F * K;
    writeConfigFile("syssim_medical_mesim_mfc.ini", kKey + "bActive = 1\n" + kKey + "bAmpEnabled = 1\n" + kKey +
                                                        "bResEnabled = 1\n" + kKey + "bNlmagnetoEnabled = 1\n");
    writeConfigFile("syssim_medical_mesim_mfc_amp.ini", kAmp + "bActive = 1\n");
    writeConfigFile("syssim_medical_mesim_mfc_res.ini", kRes + "bActive = 1\n");
    writeConfigFile("syssim_medical_mesim_mfc_nlmagneto.ini", kNl + "bActive = 1\n");
    tMfc* ps = initMfc(F, R);
    ASSERT_NE(ps, nullptr);
    std::vector<double> b(static_cast<size_t>(R) * N), y(b.size());
    for (int i = 0; i < R; ++i)
        for (int n = 0; n < N; ++n)
            b[static_cast<size_t>(i) * N + n] = (0.8 + 0.1 * i) * 1e-3 * std::sin(2.0 * M_PI * 10.0 * n / kFs) +
                                                1e-3 * std::sin(2.0 * M_PI * 990.0 * n / kFs + i);
    ModelIo io(R, F);
    for (int k = 0; k < K; ++k)
    {
        for (int i = 0; i < R; ++i)
            for (int t = 0; t < F; ++t)
            {
                io.b.rows[i][t] = b[static_cast<size_t>(i) * N + k * F + t];
                io.elec.rows[i][t] = 0.0;
                io.mech.rows[i][t] = 0.0;
            }
        TovixAlgCoreSyssimMedicalMesimMfcProcess(ps, io.b.p(), io.out.p(), io.elec.p(), io.mech.p());
        for (int i = 0; i < R; ++i)
            for (int t = 0; t < F; ++t)
                y[static_cast<size_t>(i) * N + k * F + t] = io.out.rows[i][t];
    }
    writeFileBytes(m_folder + "b.f64", bytes(b));
    writeFileBytes(m_folder + "y.f64", bytes(y));
    std::istringstream result(python("model " + m_folder + " 4 44100 " + str(ps->psAmp->fAmplifierGain)));
    double dWorst = 1.0, dCarrier = 1.0, dGot = 0.0, dRef = 0.0;
    result >> dWorst >> dCarrier >> dGot >> dRef;
    std::printf("sidebands against numpy: %.3g relative, carrier %.3g (1000 Hz: %.9g against %.9g)\n", dWorst,
                dCarrier, dGot, dRef);
    EXPECT_LT(dWorst, 1e-6);
    EXPECT_LT(dCarrier, 2e-5);
    EXPECT_GT(dRef, 0.0);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcReset(ps), 0);
    for (int i = 0; i < R; ++i)
        EXPECT_EQ(ps->ppdAmpOutMfc[i][F - 1], 0.0);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcFree(ps), 0);
}

}  // namespace

}  // namespace core_syssim_medical_mfc_test
