// Noise generation of the sonar simulation: the four densities in closed
// form; each source alone through the synthesis against its density (Welch
// PSD ratios, scipy); the Bessel coherence against scipy's J1; the measured
// coherence of two hydrophones against the coherence that the mixing as
// built (v + M v) gives; one hydrophone mixed to twice its spectrum; the
// window warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/noise_gen.h"
#include "core/syssim/sonar/system.h"
#include "sonar_channel_fixture.h"

namespace core_syssim_sonar_noise_gen_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarNoiseGen tGen;

const float kFs = 48000.0f;
const int kShift = 512;
const int kFft = 1024;
const int kBins = kFft / 2 + 1;
const double kPi = 3.14159265358979323846;

double nlShipping(double f, double s)
{
    return 40 + 20 * (s - 0.5) + 26 * std::log10(f + 1e-10) - 60 * std::log10(f + 0.03);
}
double nlWind(double f, double w)
{
    return 50 + 7.5 * std::sqrt(w) + 20 * std::log10(f) - 40 * std::log10(f + 0.4);
}
double nlTurbulence(double f)
{
    return 17 - 30 * std::log10(f + 1e-10);
}
double nlThermal(double f)
{
    return -15 + 20 * std::log10(f + 1e-10);
}

class NoiseGenTest : public SonarChannelTest
{
protected:
    void TearDown() override
    {
        release();
        SonarChannelTest::TearDown();
    }
    void release()
    {
        EXPECT_EQ(TovixAlgCoreSyssimSonarNoiseGenFree(psGen), 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(psSys), 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(psEnv), 0);
        TovixAlgCoreConfigFree(psList);
        psGen = nullptr;
        psSys = nullptr;
        psEnv = nullptr;
        psList = nullptr;
    }
    // Hydrophone h at (100 + d * h, 100, 50).
    void make(int iHyd, double d, const std::string& extra, int iShift = kShift)
    {
        std::string text = extra;
        char pc[160];
        for (int h = 0; h < iHyd; ++h)
        {
            std::snprintf(pc, sizeof(pc), "SonarSimSysHyd%dPosX[m] = %.6f\nSonarSimSysHyd%dPosY[m] = 100\n"
                                          "SonarSimSysHyd%dPosZ[m] = 50\n",
                          h, 100.0 + d * h, h, h);
            text += pc;
        }
        psList = loadConfig(text);
        psEnv = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, psList, "Env", "Environment", "SonarSim",
                                                       iShift, kFs, kFft);
        ASSERT_NE(psEnv, nullptr);
        psSys = TovixAlgCoreSyssimSonarSystemInit(psRoot, psRootProfiler, psList, "Sys", "System", "SonarSim", iShift,
                                                  kFs, kFft, iHyd, 1, psEnv->pfEnvSize);
        ASSERT_NE(psSys, nullptr);
        psGen = TovixAlgCoreSyssimSonarNoiseGenInit(psRoot, psRootProfiler, psList, "NoiseGen", "Noise generation",
                                                    "SonarSim", iShift, kFs, kFft, iHyd, 10, 200, psEnv, psSys);
        ASSERT_NE(psGen, nullptr);
        TovixPalRngSeed(&psGen->sRng, 4711);
    }
    // Only the sources whose bit is set in iMask (1 shipping, 2 thermal,
    // 4 turbulence, 8 wind).
    void only(int iMask, bool bSpatial)
    {
        psGen->bShippingnoiseEnabled = (iMask & 1) != 0;
        psGen->bThermalnoiseEnabled = (iMask & 2) != 0;
        psGen->bTurbulencenoiseEnabled = (iMask & 4) != 0;
        psGen->bWindnoiseEnabled = (iMask & 8) != 0;
        psGen->bSpatialCorrelationEnabled = bSpatial ? 1 : 0;
    }
    std::vector<std::vector<float>> run(int iFrames)
    {
        const int H = psGen->iNumHydrophones, M = psGen->iFrameshift;
        std::vector<std::vector<float>> out(static_cast<size_t>(H));
        std::vector<float> frame(static_cast<size_t>(H * M));
        std::vector<float*> rows;
        for (int h = 0; h < H; ++h)
            rows.push_back(&frame[static_cast<size_t>(h * M)]);
        for (int f = 0; f < iFrames; ++f)
        {
            std::fill(frame.begin(), frame.end(), 0.0f);
            TovixAlgCoreSyssimSonarNoiseGenProcess(psGen, rows.data());
            for (int h = 0; h < H; ++h)
                out[static_cast<size_t>(h)].insert(out[static_cast<size_t>(h)].end(), rows[h], rows[h] + M);
        }
        return out;
    }
    std::string python(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/noise_ref.py");
        return runPythonScript(script, m_folder + "noise_ref.py", args);
    }
    void writeF32(const std::string& name, const std::vector<float>& v)
    {
        writeFileBytes(m_folder + name, std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float)));
    }

    tTovixAlgCoreConfig* psList = nullptr;
    tTovixAlgCoreSyssimSonarEnvironment* psEnv = nullptr;
    tTovixAlgCoreSyssimSonarSystem* psSys = nullptr;
    tGen* psGen = nullptr;
};

// The densities as stored, against NL(f) in double precision (0.001 dB), at
// shipping activities 0, 0.5 and 1 (the activity term 20 (s - 0.5) is 0 at
// 0.5 only) and wind speeds 0, 6 and 20 m/s: shipping at activity 0.5 gives
// 48.72 dB at 0.5 kHz and 39.23 dB at 1 kHz, 10 dB less at activity 0 and
// 10 dB more at 1; wind has an explicit 0 at bin 0, turbulence 10^5.35.
TEST_F(NoiseGenTest, DensitiesFollowTheirLevels)
{
    struct Case
    {
        double dActivity, dWind, dShipAt500Hz;
    };
    const Case cases[] = {{0.5, 6.0, 48.72}, {0.0, 0.0, 38.72}, {1.0, 20.0, 58.72}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("activity " + std::to_string(c.dActivity) + ", wind " + std::to_string(c.dWind));
        make(1, 0.0,
             "SonarSimEnvCurrentShippingActivity = " + std::to_string(c.dActivity) +
                 "\nSonarSimEnvCurrentWindSpeed[m/s] = " + std::to_string(c.dWind) + "\n");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(psGen->iNumBins, kBins);
        const double df = kFs / kFft / 1000.0;
        for (int k = 1; k < kBins; ++k)
        {
            const double f = k * df;
            ASSERT_NEAR(20 * std::log10(psGen->psShippingnoise->pfNoiseMsd[k]), nlShipping(f, c.dActivity), 1e-3)
                << k;
            ASSERT_NEAR(20 * std::log10(psGen->psWindnoise->pfNoiseMsd[k]), nlWind(f, c.dWind), 1e-3) << k;
            ASSERT_NEAR(20 * std::log10(psGen->psTurbulencenoise->pfNoiseMsd[k]), nlTurbulence(f), 1e-3) << k;
            ASSERT_NEAR(20 * std::log10(psGen->psThermalnoise->pfNoiseMsd[k]), nlThermal(f), 1e-3) << k;
        }
        EXPECT_NEAR(nlShipping(0.5, c.dActivity), c.dShipAt500Hz, 0.005);
        EXPECT_NEAR(nlShipping(1.0, c.dActivity), c.dShipAt500Hz - 9.49, 0.005);
        EXPECT_EQ(psGen->psWindnoise->pfNoiseMsd[0], 0.0f);
        EXPECT_FLOAT_EQ(psGen->psTurbulencenoise->pfNoiseMsd[0], std::pow(10.0f, 5.35f));
        EXPECT_TRUE(std::isfinite(psGen->psShippingnoise->pfNoiseMsd[0]));
        EXPECT_TRUE(std::isfinite(psGen->psThermalnoise->pfNoiseMsd[0]));
        release();
    }
}

// Each source alone, spatial correlation off: the Welch PSD of the frames
// (scipy, 1024 points) at 0.5 .. 20 kHz relative to 2 kHz follows the
// level differences of its density within +-1 dB (five bins averaged).
TEST_F(NoiseGenTest, WelchSpectraFollowEachDensity)
{
    const std::vector<double> kFreqs = {0.5, 1.0, 4.0, 8.0, 16.0};
    // The turbulence density holds 10^5.35 at bin 0, some 80 dB above its
    // level at 0.5 kHz: the leakage of that bin through the synthesis and
    // the Welch windows covers the first kilohertz, so it is compared from
    // 3 kHz up.
    const std::vector<double> kTurbulenceFreqs = {3.0, 4.0, 8.0, 16.0, 20.0};
    const double kRef = 2.0;
    for (int iSource = 0; iSource < 4; ++iSource)
    {
        SCOPED_TRACE(iSource);
        make(2, 0.1, "SonarSimEnvCurrentShippingActivity = 0.7\nSonarSimEnvCurrentWindSpeed[m/s] = 4\n");
        ASSERT_FALSE(HasFatalFailure());
        only(1 << iSource, false);
        const std::vector<std::vector<float>> out = run(400);
        writeF32("x.f32", out[1]);
        ASSERT_EQ(python("psd " + m_folder + " 48000 1024"), "ok\n");
        const std::vector<double> psd = readRawValues<double>(m_folder + "psd.f64");
        ASSERT_EQ(psd.size(), size_t(kBins));
        auto level = [&](double fk) {
            const int k = static_cast<int>(std::lround(fk * 1000.0 / (kFs / kFft)));
            double s = 0.0, m = 0.0;
            for (int j = k - 2; j <= k + 2; ++j)
            {
                s += psd[size_t(j)];
                const double f = j * kFs / kFft / 1000.0;
                const double nl = iSource == 0 ? nlShipping(f, 0.7)
                                  : iSource == 1 ? nlThermal(f)
                                  : iSource == 2 ? nlTurbulence(f)
                                                 : nlWind(f, 4.0);
                m += std::pow(10.0, nl / 10.0);
            }
            return std::make_pair(10 * std::log10(s), 10 * std::log10(m));
        };
        const auto ref = level(kRef);
        double worst = 0.0;
        for (double f : iSource == 2 ? kTurbulenceFreqs : kFreqs)
        {
            const auto l = level(f);
            const double err = (l.first - ref.first) - (l.second - ref.second);
            worst = std::max(worst, std::fabs(err));
            EXPECT_LE(std::fabs(err), 1.0) << f << " kHz";
        }
        std::printf("source %d: largest PSD-shape error %.2f dB\n", iSource, worst);
        release();
    }
}

// pfBesselVector (x = omega / c at 1 m, up to x = 100 here): within 1e-6 of
// the formula it approximates in double precision, and against scipy's
// 2 J1(x) / x within the approximation's own error: 2e-6 below x = 2.4,
// 0.023 in [2.4, 5), 5.6e-3 in [5, 10), 1.85e-3 in [10, 30) (1.83e-3 just
// above x = 10).
TEST_F(NoiseGenTest, BesselVectorAgainstScipy)
{
    make(2, 0.1, "");
    ASSERT_FALSE(HasFatalFailure());
    const tTovixAlgCoreSyssimSonarSpatialCorrelation* psCorr = psGen->psSpatialCorrelation;
    ASSERT_NE(psCorr, nullptr);
    const double c = psEnv->fSpeedOfSound;
    std::vector<double> x(static_cast<size_t>(kBins));
    for (int i = 0; i < kBins; ++i)
        x[size_t(i)] = double(float(psCorr->fFrequencyResolution * 6.2831853f * float(i))) / c;
    writeFileBytes(m_folder + "x.f64", std::string(reinterpret_cast<const char*>(x.data()), x.size() * 8));
    ASSERT_EQ(python("bessel " + m_folder), "ok\n");
    const std::vector<double> j = readRawValues<double>(m_folder + "j.f64");
    ASSERT_EQ(j.size(), x.size());
    int iChecked = 0;
    for (int i = 0; i < kBins; ++i)
    {
        const double xi = x[size_t(i)];
        const double v = psCorr->pfBesselVector[i];
        double approx = 1.0;
        if (xi > 0 && xi < 2.4)
            approx = (2 / xi) * (std::sin(xi) + std::sin(xi / 2) + std::sqrt(3.0) * std::sin(std::sqrt(3.0) * xi / 2)) / 6;
        else if (xi >= 2.4)
            approx = (2 / xi) * std::sqrt(2 / (kPi * xi)) * std::cos(xi - 2.3561945);
        ASSERT_NEAR(v, approx, 1e-6) << "x " << xi;
        const double bound = xi < 2.4 ? 2e-6 : xi < 5 ? 0.023 : xi < 10 ? 5.6e-3 : xi < 30 ? 1.85e-3 : 1.0;
        ASSERT_NEAR(v, j[size_t(i)], bound) << "x " << xi;
        iChecked += xi < 30 ? 1 : 0;
    }
    EXPECT_GT(iChecked, 100);
    // The sinc vector at 1 m.
    for (int i = 0; i < kBins; ++i)
    {
        const double xi = x[size_t(i)];
        ASSERT_NEAR(psCorr->pfSincVector[i], xi > 0 ? std::sin(xi) / xi : 1.0, 2e-6) << i;
    }
}

// Two hydrophones 0.05 m apart, one part at a time (turbulence: isotropic,
// wind: directional): the magnitude-squared coherence of the frames (scipy,
// 1024 points, 400 frames) against the coherence of (I + M)(I + M)^T, the
// mixing as built, within 0.06 over groups of 8 bins from 3 kHz up (below,
// the leakage of the turbulence's huge bin 0 dominates the isotropic part).
TEST_F(NoiseGenTest, CoherenceFollowsTheMixingAsBuilt)
{
    const double d = 0.05;
    for (int iPart = 0; iPart < 2; ++iPart)
    {
        SCOPED_TRACE(iPart);
        make(2, d, "");
        ASSERT_FALSE(HasFatalFailure());
        only(iPart == 0 ? 4 : 8, true);
        const std::vector<std::vector<float>> out = run(400);
        writeF32("a.f32", out[0]);
        writeF32("b.f32", out[1]);
        char args[160];
        std::snprintf(args, sizeof(args), " 48000 1024 1024 %.6f %.6f %s", d, double(psEnv->fSpeedOfSound),
                      iPart == 0 ? "iso" : "dir");
        ASSERT_EQ(python("coh " + m_folder + args), "ok\n");
        const std::vector<double> coh = readRawValues<double>(m_folder + "coh.f64");
        const std::vector<double> model = readRawValues<double>(m_folder + "model.f64");
        const std::vector<double> target = readRawValues<double>(m_folder + "target.f64");
        ASSERT_EQ(coh.size(), size_t(kBins));
        ASSERT_EQ(model.size(), size_t(kBins));
        double worst = 0.0, worstTarget = 0.0;
        for (int k0 = 64; k0 + 8 <= kBins - 8; k0 += 8)
        {
            double sc = 0.0, sm = 0.0, st = 0.0;
            for (int k = k0; k < k0 + 8; ++k)
            {
                sc += coh[size_t(k)];
                sm += model[size_t(k)];
                st += target[size_t(k)];
            }
            worst = std::max(worst, std::fabs(sc - sm) / 8);
            worstTarget = std::max(worstTarget, std::fabs(sc - st) / 8);
            EXPECT_NEAR(sc / 8, sm / 8, 0.06) << "bins " << k0;
        }
        std::printf("%s: coherence error %.3f against the mixing as built, %.3f against the target\n",
                    iPart == 0 ? "isotropic" : "directional", worst, worstTarget);
        release();
    }
}

// One hydrophone: its 1 x 1 matrices are 1 after the normalisation, so the
// mixed spectrum is twice the input: with the same random numbers the frames
// with the spatial correlation on are twice those with it off (thermal noise
// is not mixed, so it stays off here).
TEST_F(NoiseGenTest, OneHydrophoneIsMixedToTwice)
{
    make(1, 0.0, "");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FLOAT_EQ(psGen->psSpatialCorrelation->pppfIsotropicMixingMatrix[3][0][0], 1.0f);
    EXPECT_FLOAT_EQ(psGen->psSpatialCorrelation->pppDirectionalMixingMatrix[0][0][0], 1.0f);
    only(1 | 4 | 8, false);
    TovixPalRngSeed(&psGen->sRng, 99);
    const std::vector<std::vector<float>> off = run(4);
    EXPECT_EQ(TovixAlgCoreSyssimSonarNoiseGenReset(psGen), 0);
    only(1 | 4 | 8, true);
    TovixPalRngSeed(&psGen->sRng, 99);
    const std::vector<std::vector<float>> on = run(4);
    double peak = 0.0;
    for (float v : off[0])
        peak = std::max(peak, double(std::fabs(v)));
    ASSERT_GT(peak, 0.0);
    for (size_t i = 0; i < off[0].size(); ++i)
        ASSERT_NEAR(on[0][i], 2.0f * off[0][i], 1e-5 * peak) << i;
}

// FFT length twice the frameshift: the Hann synthesis window, no warning;
// another frameshift: the warning and the filterbank's own window.  Two
// hydrophones at the same place still factorise.
TEST_F(NoiseGenTest, WindowWarningAndCoincidentHydrophones)
{
    {
        MessageCapture messages;
        make(2, 0.0, "");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(messages.count("FFT-Order of Noise Generation Module", 2), 0);
        EXPECT_NEAR(psGen->psFbSyn->pfWindow[kFft / 2 - 1], 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(psGen->psSpatialCorrelation->ppfDistanceMatrix[0][1], 0.0f);
        const std::vector<std::vector<float>> out = run(3);
        for (const auto& row : out)
            for (float v : row)
                ASSERT_TRUE(std::isfinite(v));
    }
    release();
    MessageCapture messages;
    make(2, 0.2, "", 256);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(messages.count("FFT-Order of Noise Generation Module is not double the size of the Frameshift.", 2), 1);
}

}  // namespace

}  // namespace core_syssim_sonar_noise_gen_test
