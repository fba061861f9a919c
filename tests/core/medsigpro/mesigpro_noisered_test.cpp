// ME noise reduction: the suppression's gain table, and the cancellation's
// delay, convergence against a static coupling (the reduction against the
// bound that the signal sets), frozen filters, the instability fallback and
// silent references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/mesigpro_noisered.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"

namespace mesigpro_noisered_tests
{

typedef tTovixAlgCoreComplex tCx;
typedef std::complex<double> cd;
typedef tTovixAlgCoreMedsigproMesigproSigproNoisered tNr;

struct CRows
{
    CRows(int iRows, int iCols) : data(iRows, std::vector<tCx>(iCols, tCx{0.0f, 0.0f})), ptr(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            ptr[r] = data[r].data();
    }
    tCx** rows() { return ptr.data(); }
    std::vector<std::vector<tCx>> data;
    std::vector<tCx*> ptr;
};

class NoiseredTest : public CoreRootTest
{
protected:
    // Runs the float64 model: command, folder, numbers.
    std::vector<double> model(const std::string& command, const std::vector<double>& in, const std::string& numbers)
    {
        writeFileBytes(m_folder + "in.bin",
                       std::string(reinterpret_cast<const char*>(in.data()), in.size() * sizeof(double)));
        const std::string script =
            readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "mesigpro_sigpro_ref.py");
        const std::string printed =
            runPythonScript(script, m_folder + "mesigpro_sigpro_ref.py", command + " " + m_folder + " " + numbers);
        EXPECT_NE(printed.find("ok"), std::string::npos) << printed;
        return readRawValues<double>(m_folder + "out.bin");
    }
};

// Gain g' = max(0.1, 1 - 2 b^2 / (max(0.5, g) a^2 + 1e-10)) with a the
// magnitude of the cancellation result, b the residual noise and g the
// previous gain; the subband is multiplied by g'.
TEST_F(NoiseredTest, SuppressionGainTable)
{
    struct Case
    {
        float a, b, gPrev, gWant;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f},        // no noise: 1
        {0.0f, 0.0f, 0.0f, 1.0f},        // silence: 1
        {1.0f, 0.5f, 0.0f, 0.1f},        // b = 0.5 a, previous gain <= 0.5: the floor
        {1.0f, 0.5f, 0.4f, 0.1f},
        {1.0f, 0.2f, 0.0f, 0.84f},       // 1 - 0.08 / 0.5
        {1.0f, 0.2f, 0.9f, 1.0f - 0.08f / 0.9f},
        {2.0f, 3.0f, 1.0f, 0.1f},        // negative: the floor
    };
    const int K = int(sizeof(cases) / sizeof(cases[0]));
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* ps =
        TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppInit(psRoot, psRootProfiler, "SuppTest", 64, 1000.0f, 1,
                                                                 K, 256);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->bActive);
    TestRows<float> mag(1, K), noise(1, K);
    CRows me(1, K);
    for (int k = 0; k < K; ++k)
    {
        mag.data[0][k] = cases[k].a;
        noise.data[0][k] = cases[k].b;
        ps->ppfAttFactor[0][k] = cases[k].gPrev;
        me.data[0][k] = tCx{2.0f, -1.0f};
    }
    TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppProcess(ps, me.rows(), noise.ptr(), mag.ptr());
    for (int k = 0; k < K; ++k)
    {
        EXPECT_NEAR(ps->ppfAttFactor[0][k], cases[k].gWant, 1e-6) << k;
        EXPECT_NEAR(me.data[0][k].re, 2.0f * cases[k].gWant, 1e-6) << k;
        EXPECT_NEAR(me.data[0][k].im, -cases[k].gWant, 1e-6) << k;
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredNoisesuppFree(ps), 0);
}

// Silent references at order 16: the output is the ME subbands of 8 frames
// ago in every frame, and the filters stay zero.
TEST_F(NoiseredTest, CancellationLagsByHalfTheOrderAndSilentReferencesLeaveTheFilters)
{
    writeConfigFile("medsigpro_mesigpro.ini", "NrTestbActive = 1\nNrTestbCanEnabled = 1\nNrTestCanbActive = 1\n"
                                              "NrTestCaniSubbandsCarrier = 0\n");
    const int K = 8, I = 2, J = 1;
    tNr* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(psRoot, psRootProfiler, "NrTest", 64, 1000.0f, I, J,
                                                              K, 256, 96.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psNoisecan, nullptr);
    EXPECT_EQ(ps->psNoisecan->iFilterOrder, 16);
    EXPECT_EQ(ps->psNoisecan->iDelayLength, 9);
    std::vector<CRows> history;
    CRows ref(J, K), sig(I, K);
    for (int n = 0; n < 60; ++n)
    {
        CRows me(I, K);
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
                me.data[i][k] = tCx{float(n + 1), float(i * 100 + k)};
        history.push_back(me);
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, me.rows(), ref.rows(), sig.rows());
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
            {
                const tCx want = n >= 8 ? history[n - 8].data[i][k] : tCx{0.0f, 0.0f};
                ASSERT_EQ(me.data[i][k].re, want.re) << n;
                ASSERT_EQ(me.data[i][k].im, want.im) << n;
            }
    }
    for (int i = 0; i < I; ++i)
        for (int l = 0; l < 16; ++l)
            for (int k = 0; k < K; ++k)
            {
                ASSERT_EQ(ps->psNoisecan->ppppcW[i][0][l][k].re, 0.0f);
                ASSERT_EQ(ps->psNoisecan->ppppcW[i][0][l][k].im, 0.0f);
            }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredFree(ps), 0);
}

// K = 64, L = 16, one reference with a static coupling h (per subband, the
// reference 8 frames before the delayed ME subband: inside the filter), the
// signal 39.6 dB under the coupled noise, fixed step 0.5: after 2,500
// frames the reduction of the coupled noise is within 3.5 dB of the 39.6 dB
// bound that the signal sets, and within 0.5 dB of the float64 model's on
// the same frames.  Then pbNoAdaption freezes the filters (the
// output still subtracts), and with the coupling's sign flipped and the
// instability check on (tolerance 1.5: the result is about twice the input)
// every subband whose result reaches 1.5 times the input outputs the delayed
// input and shrinks its filter by the forgetting factor 0.9 (until the
// shrunk filter brings the result under the tolerance, after about 6
// frames).
TEST_F(NoiseredTest, CancellationConvergesFreezesAndFallsBack)
{
    writeConfigFile("medsigpro_mesigpro.ini", "NrTestbActive = 1\nNrTestbCanEnabled = 1\nNrTestCanbActive = 1\n"
                                              "NrTestCaniSubbandsCarrier = 0\nNrTestCanfMaxStepsize = 0.5\n"
                                              "NrTestCanpbInstabilityCheck0 = 0\nNrTestCanpfInstabilityTolerance0 = 1.5\n");
    const int K = 64, I = 1, J = 1, T = 2500;
    tNr* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(psRoot, psRootProfiler, "NrTest", 64, 1000.0f, I, J,
                                                              K, 256, 96.0f);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* psCan = ps->psNoisecan;
    ASSERT_NE(psCan, nullptr);
    std::mt19937 rng(21);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<cd> h(K);
    for (int k = 0; k < K; ++k)
        h[k] = std::polar(0.5 + 0.05 * k, 0.37 * k);
    const double dSignal = std::pow(10.0, -39.6 / 20.0);
    // Frames of (coupled noise, signal) to compare the output with.
    std::vector<std::vector<cd>> noise, signal;
    CRows ref(J, K), sig(I, K);
    double dSign = 1.0;
    std::vector<double> meIn, refIn;  // the first T frames, for the model
    auto frame = [&](CRows& me) {
        std::vector<cd> x(K), nz(K), s(K);
        for (int k = 0; k < K; ++k)
        {
            x[k] = cd(g(rng), g(rng)) / std::sqrt(2.0);
            ref.data[0][k] = tCx{float(x[k].real()), float(x[k].imag())};
            nz[k] = dSign * h[k] * x[k];
            s[k] = dSignal * std::abs(h[k]) * cd(g(rng), g(rng)) / std::sqrt(2.0);
            const cd d = nz[k] + s[k];
            me.data[0][k] = tCx{float(d.real()), float(d.imag())};
        }
        if (int(noise.size()) < T)
            for (int k = 0; k < K; ++k)
            {
                meIn.push_back(me.data[0][k].re);
                meIn.push_back(me.data[0][k].im);
                refIn.push_back(ref.data[0][k].re);
                refIn.push_back(ref.data[0][k].im);
            }
        noise.push_back(nz);
        signal.push_back(s);
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, me.rows(), ref.rows(), sig.rows());
    };
    // The reduction: coupled noise against the whole output (at most the
    // 39.6 dB bound), and against the output less the signal (the noise
    // left by the filters alone).
    double dNoise = 0.0, dResidual = 0.0, dOut = 0.0;
    for (int n = 0; n < T; ++n)
    {
        CRows me(I, K);
        frame(me);
        if (n >= T - 200)
            for (int k = 0; k < K; ++k)
            {
                const cd o(me.data[0][k].re, me.data[0][k].im);
                dNoise += std::norm(noise[n - 8][k]);
                dResidual += std::norm(o - signal[n - 8][k]);
                dOut += std::norm(o);
            }
    }
    const double dReduction = 10.0 * std::log10(dNoise / dOut);
    RecordProperty("noise_reduction_db", std::to_string(dReduction));
    RecordProperty("residual_below_noise_db", std::to_string(10.0 * std::log10(dNoise / dResidual)));
    EXPECT_GE(dReduction, 39.6 - 3.5);
    EXPECT_GE(10.0 * std::log10(dNoise / dResidual), 39.6 - 3.5);
    // The float64 model on the same frames reaches the same reduction
    // within 0.5 dB.
    {
        std::vector<double> in(meIn);
        in.insert(in.end(), refIn.begin(), refIn.end());
        const std::vector<double> out =
            model("cancel", in, std::to_string(T) + " 1 1 " + std::to_string(K) + " 16 0 4 0.5");
        ASSERT_EQ(out.size(), size_t(2 * T * K));
        double dModelOut = 0.0;
        for (int n = T - 200; n < T; ++n)
            for (int k = 0; k < K; ++k)
                dModelOut += std::norm(cd(out[size_t(2 * (n * K + k))], out[size_t(2 * (n * K + k) + 1)]));
        const double dModel = 10.0 * std::log10(dNoise / dModelOut);
        RecordProperty("model_noise_reduction_db", std::to_string(dModel));
        EXPECT_NEAR(dReduction, dModel, 0.5);
    }

    // Frozen: the filters keep their coefficients, the output still cancels.
    TovixAlgCoreFieldStore(&psCan->pbNoAdaption[0], 1);
    const std::vector<tCx> w0(psCan->ppppcW[0][0][8], psCan->ppppcW[0][0][8] + K);
    dNoise = dResidual = 0.0;
    for (int n = T; n < T + 50; ++n)
    {
        CRows me(I, K);
        frame(me);
        for (int k = 0; k < K; ++k)
        {
            dNoise += std::norm(noise[n - 8][k]);
            dResidual += std::norm(cd(me.data[0][k].re, me.data[0][k].im) - signal[n - 8][k]);
        }
    }
    for (int k = 0; k < K; ++k)
    {
        EXPECT_EQ(psCan->ppppcW[0][0][8][k].re, w0[k].re);
        EXPECT_EQ(psCan->ppppcW[0][0][8][k].im, w0[k].im);
    }
    EXPECT_GE(10.0 * std::log10(dNoise / dResidual), 39.6 - 3.5);

    // Flipped coupling with the check on: the result is about twice the input.
    TovixAlgCoreFieldStore(&psCan->pbInstabilityCheck[0], 1);
    dSign = -1.0;
    std::vector<CRows> inputs;
    int iFallbacks = 0;
    for (int n = T + 50; n < T + 80; ++n)
    {
        CRows me(I, K);
        std::vector<tCx> wBefore(psCan->ppppcW[0][0][8], psCan->ppppcW[0][0][8] + K);
        frame(me);
        if (n < T + 60)
            continue;  // the flipped frames reach the delayed input after 8 frames
        for (int k = 0; k < K; ++k)
        {
            const cd want = noise[n - 8][k] + signal[n - 8][k];
            if (psCan->ppiInstaCheckActive[0][k])
            {
                ++iFallbacks;
                EXPECT_NEAR(me.data[0][k].re, want.real(), 1e-5);
                EXPECT_NEAR(me.data[0][k].im, want.imag(), 1e-5);
                EXPECT_FLOAT_EQ(psCan->ppppcW[0][0][8][k].re, wBefore[k].re * 0.9f);
                EXPECT_FLOAT_EQ(psCan->ppppcW[0][0][8][k].im, wBefore[k].im * 0.9f);
            }
            else
            {
                EXPECT_EQ(psCan->ppppcW[0][0][8][k].re, wBefore[k].re);
            }
        }
    }
    RecordProperty("instability_fallbacks", std::to_string(iFallbacks));
    EXPECT_GE(iFallbacks, 3 * K);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredFree(ps), 0);
}

// Out-of-range order and carrier subbands from the file are clamped with a
// warning naming the value used (an order below 2 would give no partition).
TEST_F(NoiseredTest, CancellationClampsOrderAndCarrierSubbands)
{
    struct Case
    {
        const char* pcIni;
        int iOrder, iCarrier;
        const char* pcWarning;
    };
    const Case cases[] = {
        {"NrTestCaniFilterOrder = 0\n", 2, 3, "iFilterOrder = 0 is out of range (2..4096), using 2."},
        {"NrTestCaniFilterOrder = -5\nNrTestCaniSubbandsCarrier = 99\n", 2, 10,
         "iSubbandsCarrier = 99 is out of range (0..10), using 10."},
        {"NrTestCaniSubbandsCarrier = -1\n", 16, 0, "iSubbandsCarrier = -1 is out of range (0..10), using 0."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeConfigFile("medsigpro_mesigpro.ini",
                        std::string("NrTestbActive = 1\nNrTestbCanEnabled = 1\nNrTestCanbActive = 1\n"
                                    "NrTestbSuppEnabled = 1\nNrTestbControlEnabled = 1\n") + c.pcIni);
        MessageCapture capture;
        tNr* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(psRoot, psRootProfiler, "NrTest", 64, 1000.0f, 2,
                                                                  2, 10, 256, 96.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psNoisecan->iFilterOrder, c.iOrder);
        EXPECT_EQ(ps->psNoisecan->iSubbandsCarrier, c.iCarrier);
        EXPECT_TRUE(capture.contains(c.pcWarning, TOVIX_MESSAGE_WARNING)) << capture.dump();
        // The control runs beside the clamped cancellation.
        EXPECT_TRUE(ps->bControlEnabled);
        EXPECT_NE(ps->psControl, nullptr);
        CRows me(2, 10), ref(2, 10), sig(2, 10);
        for (int n = 0; n < 30; ++n)
        {
            for (int k = 0; k < 10; ++k)
            {
                me.data[0][k] = tCx{float(k), 1.0f};
                ref.data[1][k] = tCx{1.0f, float(n % 3)};
            }
            TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, me.rows(), ref.rows(), sig.rows());
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredReset(ps), 0);
        EXPECT_EQ(ps->pppfWeightFilterOutput[1][1][9], 1.0f);
        EXPECT_EQ(ps->pppfStepsize[1][1][9], 0.0f);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredFree(ps), 0);
    }
}

// Two ME channels, two references with different couplings plus ME noise,
// order 8, step 0.5, 3 carrier subbands: the output over 300 frames agrees
// with the float64 model of the cancellation within 1e-4 of the frame's
// largest output value (float rounding through the recursion).
TEST_F(NoiseredTest, CancellationMatchesTheFloat64Model)
{
    writeConfigFile("medsigpro_mesigpro.ini", "NrTestbActive = 1\nNrTestbCanEnabled = 1\nNrTestCanbActive = 1\n"
                                              "NrTestCaniFilterOrder = 8\nNrTestCanfMaxStepsize = 0.5\n");
    const int T = 300, I = 2, J = 2, K = 16, L = 8;
    tNr* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(psRoot, psRootProfiler, "NrTest", 64, 1000.0f, I, J,
                                                              K, 256, 96.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psNoisecan, nullptr);
    std::mt19937 rng(8);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<double> meIn, refIn, got;
    CRows sig(I, K);
    std::vector<CRows> refs;
    for (int n = 0; n < T; ++n)
    {
        CRows me(I, K), ref(J, K);
        for (int j = 0; j < J; ++j)
            for (int k = 0; k < K; ++k)
                ref.data[j][k] = tCx{g(rng), g(rng)};
        refs.push_back(ref);
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
            {
                // Reference 0 of 3 frames ago and reference 1 of this frame.
                const tCx& a = refs[n >= 3 ? n - 3 : 0].data[0][k];
                const tCx& b = ref.data[1][k];
                me.data[i][k] = tCx{0.8f * a.re - 0.3f * b.im * float(i + 1) + 0.01f * g(rng),
                                    0.8f * a.im + 0.3f * b.re * float(i + 1) + 0.01f * g(rng)};
            }
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
            {
                meIn.push_back(me.data[i][k].re);
                meIn.push_back(me.data[i][k].im);
            }
        for (int j = 0; j < J; ++j)
            for (int k = 0; k < K; ++k)
            {
                refIn.push_back(ref.data[j][k].re);
                refIn.push_back(ref.data[j][k].im);
            }
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, me.rows(), ref.rows(), sig.rows());
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
            {
                got.push_back(me.data[i][k].re);
                got.push_back(me.data[i][k].im);
            }
    }
    std::vector<double> in(meIn);
    in.insert(in.end(), refIn.begin(), refIn.end());
    const std::vector<double> ref =
        model("cancel", in, std::to_string(T) + " " + std::to_string(I) + " " + std::to_string(J) + " " +
                                std::to_string(K) + " " + std::to_string(L) + " 3 4 0.5");
    ASSERT_EQ(ref.size(), got.size());
    const size_t iPer = size_t(2 * I * K);
    double dWorst = 0.0;
    int iBad = 0;
    for (int n = 0; n < T && iBad < 10; ++n)
    {
        double dScale = 0.0;
        for (size_t j = 0; j < iPer; ++j)
            dScale = std::max(dScale, std::fabs(ref[n * iPer + j]));
        for (size_t j = 0; j < iPer; ++j)
        {
            // Silent frames (the delay's first frames) must be silent.
            const double dErr = std::fabs(got[n * iPer + j] - ref[n * iPer + j]) / (dScale > 0.0 ? dScale : 1.0);
            dWorst = std::max(dWorst, dErr);
            if (dErr > 1e-4)
                ++iBad;
            EXPECT_LE(dErr, 1e-4) << n << " " << j;
        }
    }
    RecordProperty("worst_relative_error", std::to_string(dWorst));
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredFree(ps), 0);
}

}  // namespace mesigpro_noisered_tests
