// The array setup, its delay and steering functions, the propagation
// formulas and the window generator: element positions, shadowing, delays
// and steering factors against their closed forms (float32 arithmetic on
// values below 1: within 1e-6), the absorption, reflection and surface
// formulas against closed forms evaluated here in double precision, and the
// windows against scipy.signal.windows (sym=True) within 1e-6.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/common/propagation.h"
#include "core/uwsigpro/common/window.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

// Checks the sonar array helpers against values worked out in the test or by a Python script. The
// array tests build an array from configuration text, compare its geometry and shadowing, then
// pass its element positions to the delay function and those delays to the steering function. The
// propagation tests call pure formulas with no fixture and recompute the expected values in double
// precision. The window tests check small cases by hand first and then compare three shapes with
// the script's output, read in the same order as its arguments were written.
const double kArrayTestPi = 3.14159265358979323846;

class UwArrayTest : public CoreRootTest
{
protected:
    // Writes text to sonar.ini and builds the array from it; empty text skips the file and passes
    // a null list, which selects the built-in defaults. The list is freed before the return, so
    // tests can only look at what the array holds itself. The result may be null, and a non-null
    // one must be released with ParamsFree by the caller.
    tTovixAlgCoreUwsigproCommonArray* make(const std::string& text, int iBeams, int iElements)
    {
        tTovixAlgCoreConfig* psList = nullptr;
        if (!text.empty())
        {
            writeConfigFile("sonar.ini", text);
            psList = TovixAlgCoreConfigLoad("sonar.ini");
            EXPECT_NE(psList, nullptr);
        }
        tTovixAlgCoreUwsigproCommonArray* ps = TovixAlgCoreUwsigproCommonArrayParamsInit(
            psRoot, psRootProfiler, psList, "RxBf", "Receive Array Setup", 64, 44100.0f, iBeams, iElements);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
};

TEST_F(UwArrayTest, PositionsOfLinearAndCircularArrays)
{
    struct Case
    {
        const char* name;
        std::string text;
        int iElements;
        std::vector<float> x, y;
    };
    const double r = 0.29;
    std::vector<float> cx, cy;
    // Eight elements share the full circle in steps of 360 / 8 = 45 degrees, so the last sits at
    // 315 and does not fall on the first.
    for (int i = 0; i < 8; ++i)
    {
        cx.push_back(float(r * std::cos(i * kArrayTestPi / 4.0)));
        cy.push_back(float(r * std::sin(i * kArrayTestPi / 4.0)));
    }
    // Linear elements lie symmetrically about the centre: with 4 elements and 0.03 m spacing the
    // first is at -1.5 * 0.03 = -0.045. The direction (0, 2) is scaled to unit length, so the
    // spacing stays 0.1 and is not doubled. In the last case the step is extent / N, 180 / 2 = 90
    // degrees, which puts the second element at (0, 1).
    const Case cases[] = {
        {"no configuration: 0.03 m along x", "", 4, {-0.045f, -0.015f, 0.015f, 0.045f}, {0, 0, 0, 0}},
        {"configuration without spacing: 0.3 m", "RxBfShadowingActive = 1\n", 4, {-0.45f, -0.15f, 0.15f, 0.45f},
         {0, 0, 0, 0}},
        {"axis along y, centre moved", "RxBfUlaDirectionX = 0\nRxBfUlaDirectionY = 2\nRxBfCenterX = 1\n"
                                       "RxBfUlaInterStaveDistance = 0.1\n",
         3, {1, 1, 1}, {-0.1f, 0.0f, 0.1f}},
        {"circular, 8 elements over 360 degrees", "RxBfArrayType = 1\n", 8, cx, cy},
        {"circular, older extent key", "RxBfArrayType = 1\nRxBfCa Angular Extend = 180\nRxBfCaRadius = 1\n", 2,
         {1.0f, float(std::cos(kArrayTestPi / 2.0))}, {0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreUwsigproCommonArray* ps = make(c.text, 0, c.iElements);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->Params.iNumDimensions, 2);
        for (int i = 0; i < c.iElements; ++i)
        {
            EXPECT_NEAR(ps->Params.ppfElementPositions[0][i], c.x[size_t(i)], 1e-6) << i;
            EXPECT_NEAR(ps->Params.ppfElementPositions[1][i], c.y[size_t(i)], 1e-6) << i;
        }
        EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(ps), 0);
    }
}

// Separates the fault that ends the setup (an unsupported type gives null) from those that are
// reported and replaced by a usable value. Each block has its own capture, so a message from one
// case cannot satisfy the next.
TEST_F(UwArrayTest, ConfigurationFaults)
{
    {
        MessageCapture messages;
        EXPECT_EQ(make("RxBfArrayType = 2\n", 0, 4), nullptr);
        EXPECT_TRUE(messages.contains("Array type not supported!", 3));
    }
    {
        MessageCapture messages;
        tTovixAlgCoreUwsigproCommonArray* ps = make("RxBfDimensions = 9\n", 0, 4);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains("Number of dimensions not supported currently set to range - one to three", 3));
        // The 9 is limited to 3, so a third position row exists and holds zero for the linear
        // array.
        EXPECT_EQ(ps->Params.iNumDimensions, 3);
        EXPECT_NEAR(ps->Params.ppfElementPositions[0][0], -0.45f, 1e-6);
        EXPECT_EQ(ps->Params.ppfElementPositions[2][0], 0.0f);
        EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(ps), 0);
    }
    {
        MessageCapture messages;
        // With no y given the axis is the zero vector, which cannot be scaled to unit length. The
        // setup falls back to the x axis: element 1 of 2 is at 0.5 * 0.3 = 0.15.
        tTovixAlgCoreUwsigproCommonArray* ps = make("RxBfUlaDirectionX = 0\n", 0, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains("no length", 2));
        EXPECT_NEAR(ps->Params.ppfElementPositions[0][1], 0.15f, 1e-6);
        EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(ps), 0);
    }
}

TEST_F(UwArrayTest, CircularShadowing)
{
    tTovixAlgCoreUwsigproCommonArray* ps = make("RxBfArrayType = 1\nRxBfShadowingAngularExtend = 90\n", 0, 8);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreUwsigproCommonDetermineElementShadowing(ps, 3, 45.0f), 0);
    // The rows fit beams at -45, 0 and 45 degrees and a 90-degree sector that includes its upper
    // edge but not its lower. Beam 1 covers -45 to 45, so it keeps the elements at 0 and 45
    // degrees and drops element 7 at 315.
    const std::vector<std::vector<float>> want = {
        {1, 0, 0, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0, 0}};
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(std::vector<float>(ps->Params.ppfElementShadowing[b], ps->Params.ppfElementShadowing[b] + 8),
                  want[size_t(b)])
            << b;
    // Built again (a second beamformer init) without a leak.
    ASSERT_EQ(TovixAlgCoreUwsigproCommonDetermineElementShadowing(ps, 2, 45.0f), 0);
    // The array was made with 0 beams, so the count comes from the latest shadowing call, which
    // replaces the earlier 3.
    EXPECT_EQ(ps->Params.iNumBeams, 2);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(ps), 0);

    // A linear array without configuration has no shadowed elements: each weight is 1 in all five
    // beams.
    tTovixAlgCoreUwsigproCommonArray* psLin = make("", 0, 4);
    ASSERT_EQ(TovixAlgCoreUwsigproCommonDetermineElementShadowing(psLin, 5, 2.0f), 0);
    for (int b = 0; b < 5; ++b)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(psLin->Params.ppfElementShadowing[b][j], 1.0f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(psLin), 0);
}

TEST_F(UwArrayTest, DelaysAndSteeringFactors)
{
    tTovixAlgCoreUwsigproCommonArray* ps = make("", 61, 4);
    ASSERT_NE(ps, nullptr);
    const int B = 61, N = 4, L = 128;
    const float fs = 44100.0f, c = 1500.0f;
    TestRows<float> delays(B, N);
    ASSERT_EQ(TovixAlgCoreUwsigproCommonArrayAuxFuncCalcDelays(ps->psMemManagement, ps->Params.ppfElementPositions, B,
                                                              N, 2, 2.0f, fs, c, delays.ptr()),
              0);
    for (int b = 0; b < B; ++b)
    {
        // The expected delay is the path difference x * sin(phi) turned into samples by fs / c =
        // 29.4. For beam 60 (60 degrees) and element 3 (0.045 m) that is 0.045 * 0.866 * 29.4,
        // about 1.146 samples.
        const double phi = (-60.0 + 2.0 * b) * kArrayTestPi / 180.0;  // beams from -60 to +60 degrees
        for (int j = 0; j < N; ++j)
        {
            const double want = ps->Params.ppfElementPositions[0][j] * std::sin(phi) * fs / c;
            // The tolerance is 2e-6 m expressed in samples, about 5.9e-5.
            EXPECT_NEAR(delays.data[size_t(b)][size_t(j)], want, 2e-6 * fs / c) << b << " " << j;
        }
    }
    for (int j = 0; j < N; ++j)
        EXPECT_NEAR(delays.data[30][size_t(j)], 0.0f, 1e-6);  // broadside
    // Three dimensions are refused here with 1, although the array setup accepts them; the
    // steering function below reports its refusal with -1 instead.
    EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayAuxFuncCalcDelays(ps->psMemManagement, ps->Params.ppfElementPositions, B,
                                                              N, 3, 2.0f, fs, c, delays.ptr()),
              1);

    // Prefilled with 7 so that a write outside the requested bins shows up. The 65 entries are
    // bins 0 to L / 2 for L = 128.
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> table(
        size_t(B), std::vector<std::vector<tTovixAlgCoreComplex>>(size_t(N),
                                                                  std::vector<tTovixAlgCoreComplex>(65, {7.0f, 7.0f})));
    std::vector<std::vector<tTovixAlgCoreComplex*>> rows(static_cast<size_t>(B));
    std::vector<tTovixAlgCoreComplex**> planes(static_cast<size_t>(B));
    for (int b = 0; b < B; ++b)
    {
        for (int j = 0; j < N; ++j)
            rows[size_t(b)].push_back(table[size_t(b)][size_t(j)].data());
        // The pointer is taken only after the row is filled, because a later push_back could move
        // the storage and leave it dangling.
        planes[size_t(b)] = rows[size_t(b)].data();
    }
    EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayAuxFuncCalcSteeringVectors(2, B, N, 5, 64, L, delays.ptr(), planes.data()),
              -1);
    ASSERT_EQ(TovixAlgCoreUwsigproCommonArrayAuxFuncCalcSteeringVectors(1, B, N, 5, 64, L, delays.ptr(), planes.data()),
              0);
    // Samples seven of the 61 beams: 0, 10 and so on up to 60.
    for (int b = 0; b < B; b += 10)
        for (int j = 0; j < N; ++j)
        {
            EXPECT_EQ(table[size_t(b)][size_t(j)][4].re, 7.0f);  // outside the bins: untouched
            for (int k = 5; k <= 64; ++k)
            {
                // A delay of d samples turns bin k by -2 pi k d / L. A zero delay gives 1, and one
                // sample at bin 64 gives a half turn, -1.
                const double arg = -2.0 * kArrayTestPi * k * delays.data[size_t(b)][size_t(j)] / L;
                EXPECT_NEAR(table[size_t(b)][size_t(j)][size_t(k)].re, std::cos(arg), 1e-6);
                EXPECT_NEAR(table[size_t(b)][size_t(j)][size_t(k)].im, std::sin(arg), 1e-6);
            }
        }

    // Weighted spectrum: a multiply-accumulate on the bins given.
    std::vector<tTovixAlgCoreComplex> spec(65, {2.0f, 1.0f});
    // The product is added to what elements already holds, so 1 + j becomes 3 - 0.5j in bins 5 to
    // 64. The values are exact in binary, which is why equality can be tested.
    TestRows<tTovixAlgCoreComplex> weights(N, 65, {0.5f, -1.0f}), elements(N, 65, {1.0f, 1.0f});
    TovixAlgCoreUwsigproCommonArrayAuxFuncAddWeightedSpectrum(spec.data(), weights.ptr(), elements.ptr(), N, 5, 64);
    EXPECT_EQ(elements.data[0][4].re, 1.0f);
    EXPECT_EQ(elements.data[3][64].re, 1.0f + 2.0f * 0.5f + 1.0f);  // (2 + j)(0.5 - j) = 2 - 1.5j
    EXPECT_EQ(elements.data[3][64].im, 1.0f - 1.5f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(ps), 0);
}

TEST(UwPropagation, ClosedForms)
{
    // Thorp at 0 Hz over 1 km: 10^(-0.0033 / 10).
    EXPECT_NEAR(TovixAlgCoreUwsigproCommonSeaWaterAbsorption(1000.0f, 0, 44100.0f, 128), std::pow(10.0, -0.00033),
                1e-6);
    EXPECT_NEAR(TovixAlgCoreUwsigproCommonSeaWaterAbsorption(1000.0f, 0, 44100.0f, 128), 0.99924, 1e-5);
    // 10 kHz over 2 km.
    {
        // Here f is in kHz and a in dB per km. Bin 32 of 128 at 40 kHz is 10 kHz, where a is about
        // 1.19; over 2 km that is 2.38 dB, a factor of about 0.578. The division by 10 makes it a
        // power ratio.
        const double f = 10.0, f2 = f * f;
        const double a = 0.11 * f2 / (1 + f2) + 0.0033 + 44 * f2 / (4100 + f2) + 0.0003 * f2;
        EXPECT_NEAR(TovixAlgCoreUwsigproCommonSeaWaterAbsorption(2000.0f, 32, 40000.0f, 128),
                    std::pow(10.0, -a * 2.0 / 10.0), 1e-6);
    }
    // Sand at normal incidence.
    const tTovixAlgCoreComplex sand = TovixAlgCoreUwsigproCommonBottomReflection(float(kArrayTestPi / 2), 2);
    // At normal incidence the cosine is 0 and the sine 1, so the reflection reduces to (m - n) /
    // (m + n) with m = 1.9 and n = sqrt(0.82644624), about 0.909.
    EXPECT_NEAR(sand.re, (1.9 - std::sqrt(0.82644624)) / (1.9 + std::sqrt(0.82644624)), 1e-6);
    EXPECT_NEAR(sand.re, 0.3528, 1e-4);
    EXPECT_EQ(sand.im, 0.0f);
    // Clay at grazing incidence: 0/0 as a formula, the grazing limit -1.
    const tTovixAlgCoreComplex clay = TovixAlgCoreUwsigproCommonBottomReflection(0.0f, 0);
    EXPECT_EQ(clay.re, -1.0f);
    EXPECT_EQ(clay.im, 0.0f);
    // Basalt at 30 degrees: total reflection, |R| = 1, phase -2 atan(sqrt(cos^2 - n^2) / (m sin)) = -62.4 degrees.
    const tTovixAlgCoreComplex basalt = TovixAlgCoreUwsigproCommonBottomReflection(float(kArrayTestPi / 6), 7);
    // Total reflection occurs because cos^2 = 0.75 exceeds n^2 = 0.0816, so the root turns
    // imaginary and only the phase changes. With x = 1.35 and s about 0.818, the phase is -2
    // atan(0.606).
    const double x = 2.7 * 0.5, s = std::sqrt(0.75 - 0.08163265);
    EXPECT_NEAR(std::hypot(basalt.re, basalt.im), 1.0, 1e-6);
    EXPECT_NEAR(std::atan2(basalt.im, basalt.re), -2.0 * std::atan(s / x), 1e-5);
    EXPECT_NEAR(std::atan2(basalt.im, basalt.re) * 180.0 / kArrayTestPi, -62.4, 0.05);
    // Calcareous ooze and unknown types reflect fully.
    for (int t : {8, 9, -1})
    {
        const tTovixAlgCoreComplex r = TovixAlgCoreUwsigproCommonBottomReflection(0.3f, t);
        EXPECT_EQ(r.re, 1.0f);
        EXPECT_EQ(r.im, 0.0f);
    }
}

// The last argument selects the surface model; the same angle, wind and frequency are used for
// each, apart from the changes made to h and to the angle below.
TEST(UwPropagation, SurfaceModels)
{
    const float fs = 40000.0f, c = 1500.0f, w = 8.0f, sigma = 0.05f, h = 0.0002f;
    const int L = 128, k = 32;  // 10 kHz
    const double f = 10000.0, th = 0.2;
    // Roughness parameter of model 0: about 0.832 here, so the expected reflection is
    // -exp(-0.346), about -0.707.
    const double g = 4 * kArrayTestPi * f * sigma * std::sin(th) / c;
    EXPECT_NEAR(TovixAlgCoreUwsigproCommonSurfaceReflection(float(th), w, sigma, h, c, k, fs, L, 0),
                -std::exp(-0.5 * g * g), 1e-6);
    // Model 1 returns exactly 1, and so does the unknown number 17.
    EXPECT_EQ(TovixAlgCoreUwsigproCommonSurfaceReflection(float(th), w, sigma, h, c, k, fs, L, 1), 1.0f);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonSurfaceReflection(float(th), w, sigma, h, c, k, fs, L, 17), 1.0f);
    // Schulkin-Marsh both sides of x = 4.2691.
    EXPECT_NEAR(TovixAlgCoreUwsigproCommonSurfaceReflection(float(th), w, sigma, h, c, k, fs, L, 2),
                -1.0 - 4.0 / 17.1396, 1e-5);
    // Here x is f * h with f in Hz. The call above has 10000 * 0.0002 = 2, below the limit; h =
    // 0.001 gives 10, above it, and a loss of 1.59 * sqrt(10), about 5.03 dB.
    EXPECT_NEAR(TovixAlgCoreUwsigproCommonSurfaceReflection(float(th), w, sigma, 0.001f, c, k, fs, L, 2),
                -std::pow(10.0, -1.59 * std::sqrt(10.0) / 10.0), 1e-5);
    // Beckmann-Spizzichino, and its limit at normal incidence (theta' = 0).
    const double a = 500.0 / (2.6 * w + 3.0);
    const double q = 1.16e-5 * f * w * w;
    const double gg = 0.3 + 0.7 / (1.0 + 0.01 * q * q);
    const double tp = double(float(kArrayTestPi / 2.0 - th));
    const double want = std::sqrt(1 - std::sin(tp) + std::exp(-a * tp * tp / 4) * std::sin(tp) / (tp * std::sqrt(kArrayTestPi * a))) - gg;
    EXPECT_NEAR(TovixAlgCoreUwsigproCommonSurfaceReflection(float(th), w, sigma, h, c, k, fs, L, 3), want, 1e-5);
    // As theta' goes to 0, sin(theta') / theta' is 0 / 0 but tends to 1, so the result must be
    // finite and near sqrt(1 + 1 / sqrt(pi a)) - gg, about 0.31.
    const float fNormal = TovixAlgCoreUwsigproCommonSurfaceReflection(float(kArrayTestPi / 2), w, sigma, h, c, k, fs, L, 3);
    EXPECT_TRUE(std::isfinite(fNormal));
    EXPECT_NEAR(fNormal, std::sqrt(1.0 + 1.0 / std::sqrt(kArrayTestPi * a)) - gg, 1e-3);
}

// Adds nothing to the base fixture; the window test needs its m_folder for the Python script.
class UwWindowTest : public CoreRootTest
{
};

TEST_F(UwWindowTest, ClosedFormsAndScipy)
{
    std::vector<float> w(5, -3.0f);
    TovixAlgCoreUwsigproCommonCalcWindow(w.data(), 0, 4, 1);
    EXPECT_EQ(std::vector<float>(w.begin(), w.begin() + 4), std::vector<float>(4, 0.25f));
    // Without normalising, the peak stays 1: 0.5 * (1 - cos(2 pi i / 4)) gives 0, 0.5, 1, 0.5, 0.
    TovixAlgCoreUwsigproCommonCalcWindow(w.data(), 1, 5, 0);
    const float hann5[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(w[size_t(i)], hann5[i], 1e-7);
    TovixAlgCoreUwsigproCommonCalcWindow(w.data(), 2, 5, 1);
    double sum = 0.0;
    for (float v : w)
        sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-6);
    // One element: weight 1 for every shape (no division by N - 1 = 0).
    for (int t = 0; t < 4; ++t)
        for (T_BOOL bNorm : {T_BOOL(0), T_BOOL(1)})
        {
            float one = -3.0f;
            TovixAlgCoreUwsigproCommonCalcWindow(&one, t, 1, bNorm);
            EXPECT_EQ(one, 1.0f) << t;
        }
    // Unknown type: untouched.
    std::vector<float> keep(4, -3.0f);
    TovixAlgCoreUwsigproCommonCalcWindow(keep.data(), 4, 4, 1);
    EXPECT_EQ(keep, std::vector<float>(4, -3.0f));

    const int sizes[] = {2, 3, 4, 5, 8, 16, 61, 64};
    std::ostringstream args;
    // Writes 24 type and size pairs. The script must answer with one line per pair in this order,
    // because the reading loops below match lines to pairs by position alone.
    for (int t = 1; t <= 3; ++t)
        for (int n : sizes)
            args << t << " " << n << " ";
    const std::string out =
        runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/window_ref.py"), m_folder + "window_ref.py", args.str());
    std::istringstream lines(out);
    double worst = 0.0;
    for (int t = 1; t <= 3; ++t)
        for (int n : sizes)
        {
            std::string line;
            // A missing line ends the test and prints the whole script output, which helps when
            // Python failed rather than the window.
            ASSERT_TRUE(std::getline(lines, line)) << out;
            std::istringstream values(line);
            std::vector<float> mine(static_cast<size_t>(n));
            TovixAlgCoreUwsigproCommonCalcWindow(mine.data(), t, n, 0);
            for (int i = 0; i < n; ++i)
            {
                double ref = 0.0;
                ASSERT_TRUE(values >> ref);
                worst = std::max(worst, std::fabs(ref - mine[size_t(i)]));
                EXPECT_NEAR(mine[size_t(i)], ref, 1e-6) << "type " << t << ", N " << n << ", i " << i;
            }
        }
    // For information only; passing or failing is decided by the 1e-6 check on each element.
    std::printf("largest difference to scipy.signal.windows: %.3g\n", worst);
}

}  // namespace
