// Channel simulation of the sonar simulation (simple mode): placement into
// the overlap-save engine's blocks against an ideal band-limited delay
// (numpy), the one-frame lag with a target that moves, paths that are
// dropped or guarded, refused set-ups; and the whole chain through the top
// at 250 kHz (a chirp through both hardware sides, one target, noise).
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/jobs.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "core/uwsigpro/common/propagation.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/system.h"
#include "core/syssim/sonar/target.h"
#include "blockable_pool.h"
#include "sonar_channel_fixture.h"

namespace core_syssim_sonar_channel_sim_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarChannelSim tChan;

const float kFs = 250000.0f;
const int kShift = 512;
const int kFft = 1024;
const int kFirst = 168;  // the default band at 250 kHz
const int kLast = 406;
// The signals of the tests lie inside the band with a margin: 50-90 kHz.
const double kF0 = 50000.0;
const double kF1 = 90000.0;
const float kSensor[3] = {50.0f, 50.0f, 30.0f};

// Sea-water absorption (amplitude factor as the propagation functions
// define it) over l metres at bin k.
double thorp(double l, int k, double fs, int n)
{
    const double f = k * fs / n / 1000.0;
    const double f2 = f * f;
    const double a = 0.11 * f2 / (1 + f2) + 44 * f2 / (4100 + f2) + 0.0003 * f2 + 0.0033;
    return std::pow(10.0, -a * l / 1000.0 / 10.0);
}

// A 100 x 100 x 50 m isovelocity box without targets, a projector and a
// hydrophone 70 m apart at 20 m and 28 m depth, and only the direct tracer,
// with a polar fan wide enough for the surface and bottom bounces.
const char* const kDirectTracerOnly =
    "SonarSimEnvEnvironmentalSizeX[m] = 100\nSonarSimEnvEnvironmentalSizeY[m] = 100\n"
    "SonarSimEnvEnvironmentalSizeZ[m] = 50\nSonarSimEnvSoundProfileType = 0\nSonarSimEnvNumberOfTargets = 0\n"
    // The Rayleigh roughness factor (model 0): the default model's factor
    // of a few per cent would leave the surface paths below the leakage
    // of the strong ones.
    "SonarSimEnvSurfacemodelType = 0\n"
    "SonarSimSysProj0PosX[m] = 20\nSonarSimSysProj0PosY[m] = 35\nSonarSimSysProj0PosZ[m] = 20\n"
    "SonarSimSysHyd0PosX[m] = 85\nSonarSimSysHyd0PosY[m] = 60\nSonarSimSysHyd0PosZ[m] = 28\n"
    "SonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
    "SonarSimChanRespRayTracingtransmittertotargetEnabled = 0\n"
    "SonarSimChanRespRayTracingtargettoreceiverEnabled = 0\n"
    "SonarSimChanRespRayTracTrTRMinimuminitialpolarangle[deg] = -44\n"
    "SonarSimChanRespRayTracTrTRMaximuminitialpolarangle[deg] = 44\n"
    "SonarSimChanRespRayTracTrTRPolaranglestepsize[deg] = 1\n"
    "SonarSimChanRespRayTracTrTROrderazimuth = 2\n"
    "SonarSimChanRespRayTracTrTRMaxnumberofazimutheigenrays = 40\n"
    "SonarSimChanRespRayTracTrTRMaxnumberofpolareigenrays = 120\n"
    "SonarSimChanRespRayTracTrTREnableRayTracesPlot = 0\n";

class ChannelSimTest : public SonarChannelTest
{
protected:
    void TearDown() override
    {
        release();
        SonarChannelTest::TearDown();
    }
    void release()
    {
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimFree(psChan), 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarSystemFree(psSys), 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(psEnv), 0);
        TovixAlgCoreConfigFree(psList);
        psChan = nullptr;
        psSys = nullptr;
        psEnv = nullptr;
        psList = nullptr;
    }
    // A 200 x 150 x 80 m box (unless extra says otherwise), one projector
    // and one hydrophone at kSensor, one target.
    // fBoxAfter > 0: the environment's size is set to that cube after the
    // environment was made (below what the environment itself accepts).
    tChan* make(const std::string& extra, float fs = kFs, int iShift = kShift, int iFft = kFft, int iFirst = kFirst,
                int iLast = kLast, float fBoxAfter = 0.0f)
    {
        std::string text = "SonarSimEnvEnvironmentalSizeX[m] = 200\nSonarSimEnvEnvironmentalSizeY[m] = 150\n"
                           "SonarSimEnvEnvironmentalSizeZ[m] = 80\nSonarSimEnvNumberOfTargets = 1\n"
                           "SonarSimSysProj0PosX[m] = 50\nSonarSimSysProj0PosY[m] = 50\nSonarSimSysProj0PosZ[m] = 30\n"
                           "SonarSimSysHyd0PosX[m] = 50\nSonarSimSysHyd0PosY[m] = 50\nSonarSimSysHyd0PosZ[m] = 30\n";
        psList = loadConfig(extra + text);
        psEnv = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, psList, "Env", "Environment", "SonarSim",
                                                       iShift, fs, iFft);
        if (psEnv == nullptr)
            return nullptr;
        psSys = TovixAlgCoreSyssimSonarSystemInit(psRoot, psRootProfiler, psList, "Sys", "System", "SonarSim", iShift, fs,
                                                  iFft, 1, 1, psEnv->pfEnvSize);
        if (psSys == nullptr)
            return nullptr;
        if (fBoxAfter > 0.0f)
            psEnv->pfEnvSize[0] = psEnv->pfEnvSize[1] = psEnv->pfEnvSize[2] = fBoxAfter;
        psChan = TovixAlgCoreSyssimSonarChannelSimInit(psRoot, psRootProfiler, psList, "ChanResp", "Channel response",
                                                       "SonarSim", iShift, fs, iFft, iFirst, iLast, iLast - iFirst + 1,
                                                       1, 1, psEnv, psSys);
        return psChan;
    }
    // Puts the target r metres east of the sensors and recomputes.
    void placeTarget(double r)
    {
        T_FLOAT* pf = psEnv->ppsTargets[0]->pfCurrPos;
        pf[0] = static_cast<T_FLOAT>(kSensor[0] + r);
        pf[1] = kSensor[1];
        pf[2] = kSensor[2];
        TovixAlgCoreSyssimSonarChannelSimComputeResponses(psChan);
    }
    // Path length as the module computes it (float positions).
    double pathLength() const
    {
        const T_FLOAT* pf = psEnv->ppsTargets[0]->pfCurrPos;
        const double dx = double(pf[0] - kSensor[0]), dy = double(pf[1] - kSensor[1]), dz = double(pf[2] - kSensor[2]);
        return 2.0 * std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Frames of x through the channel; pfBefore(frame) runs before each.
    template <typename Before>
    std::vector<float> run(const std::vector<float>& x, Before pfBefore)
    {
        std::vector<float> y;
        std::vector<float> in(kShift), out(kShift);
        float* pIn = in.data();
        float* pOut = out.data();
        for (size_t f = 0; f + kShift <= x.size(); f += kShift)
        {
            pfBefore(static_cast<int>(f / kShift));
            std::copy_n(&x[f], kShift, in.begin());
            TovixAlgCoreSyssimSonarChannelSimProcess(psChan, &pOut, &pIn, nullptr);
            y.insert(y.end(), out.begin(), out.end());
        }
        return y;
    }
    std::vector<float> run(const std::vector<float>& x)
    {
        return run(x, [](int) {});
    }
    std::string python(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/channel_ref.py");
        return runPythonScript(script, m_folder + "channel_ref.py", args);
    }
    std::vector<float> bandNoise(int n, int seed)
    {
        char args[160];
        std::snprintf(args, sizeof(args), " %d %.3f %.6f %.6f %d", n, double(kFs), kF0, kF1, seed);
        EXPECT_EQ(python("noise " + m_folder + args), "ok\n");
        return readRawValues<float>(m_folder + "x.f32");
    }
    void writeY(const std::vector<float>& y)
    {
        writeFileBytes(m_folder + "y.f32", std::string(reinterpret_cast<const char*>(y.data()), y.size() * sizeof(float)));
    }
    // A unit click at sample 0 through the channel for iFrames frames: the
    // magnitude of the output's analytic signal (numpy).
    std::vector<double> clickEnvelope(int iFrames)
    {
        std::vector<float> x(size_t(iFrames * kShift), 0.0f);
        x[0] = 1.0f;
        writeY(run(x));
        EXPECT_EQ(python("envelope " + m_folder), "ok\n");
        return readRawValues<double>(m_folder + "env.f64");
    }

    tTovixAlgCoreConfig* psList = nullptr;
    tTovixAlgCoreSyssimSonarEnvironment* psEnv = nullptr;
    tTovixAlgCoreSyssimSonarSystem* psSys = nullptr;
    tChan* psChan = nullptr;
};

// A target at the distance of a delay d (monostatic, 2r = d c / fs), noise
// of 50-90 kHz through the channel: against numpy's ideal band-limited delay the
// SNR reaches 40 dB for an integer delay, 30 dB for d = 20 M + 100.37 (the
// 0.02-sample quantisation) and 25 dB for a path 0.5 samples before the
// frame's end; the delay of the correlation peak lies within 0.05 samples of
// l / c * fs and the gain within 0.3 dB of alpha(l) / l.
TEST_F(ChannelSimTest, PlacementMatchesAnIdealBandLimitedDelay)
{
    ASSERT_NE(make(""), nullptr);
    EXPECT_EQ(psChan->iNumBlocksPerFft, 2);
    EXPECT_EQ(psChan->iNumDiracDelays, 25601);
    EXPECT_EQ(psChan->iCenterBin, 287);
    const std::vector<float> x = bandNoise(70 * kShift, 5);
    ASSERT_EQ(x.size(), size_t(70 * kShift));
    struct Case
    {
        double d, minSnr;
    };
    const Case cases[] = {{20.0 * kShift + 100.0, 40.0}, {20.0 * kShift + 100.37, 30.0}, {20.0 * kShift + 511.5, 25.0}};
    const double c = psEnv->fSpeedOfSound;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.d);
        placeTarget(k.d * c / kFs / 2.0);
        const double l = pathLength();
        const double d = l / c * kFs;
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimReset(psChan), 0);
        TovixAlgCoreSyssimSonarChannelSimComputeResponses(psChan);
        writeY(run(x));
        char args[160];
        std::snprintf(args, sizeof(args), " %.3f %.6f %.6f %.6f %d", double(kFs), kF0, kF1, d, 30 * kShift);
        double snr = 0, delay = 0, gain = 0;
        ASSERT_EQ(std::sscanf(python("eval " + m_folder + args).c_str(), "%lf %lf %lf", &snr, &delay, &gain), 3);
        const double expected = thorp(l, 287, kFs, kFft) / l;
        std::printf("d = %.2f: SNR %.1f dB, delay %.4f (expected %.4f), gain %.3f dB off\n", k.d, snr, delay, d,
                    20 * std::log10(gain / expected));
        EXPECT_GE(snr, k.minSnr);
        EXPECT_NEAR(delay, d, 0.05);
        EXPECT_NEAR(20 * std::log10(gain / expected), 0.0, 0.3);
    }
}

// The channel lags the geometry by one frame: the target jumps before frame
// K, yet frame K still sounds as with the old position and the frames after
// it as with the new one (each compared with a run at rest there).
TEST_F(ChannelSimTest, ResponsesLagTheGeometryByOneFrame)
{
    ASSERT_NE(make(""), nullptr);
    const std::vector<float> x = bandNoise(40 * kShift, 9);
    const double c = psEnv->fSpeedOfSound;
    const double rA = (8.0 * kShift + 200.0) * c / kFs / 2.0;
    const double rB = rA + 40.0 * c / kFs / 2.0;  // 40 samples later
    const int K = 20;
    auto atRest = [&](double r) {
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimReset(psChan), 0);
        placeTarget(r);
        return run(x);
    };
    const std::vector<float> yA = atRest(rA);
    const std::vector<float> yB = atRest(rB);
    EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimReset(psChan), 0);
    placeTarget(rA);
    const std::vector<float> yMoving = run(x, [&](int f) {
        if (f == K)
        {
            T_FLOAT* pf = psEnv->ppsTargets[0]->pfCurrPos;
            pf[0] = static_cast<T_FLOAT>(kSensor[0] + rB);
        }
    });
    double peak = 0.0;
    for (float v : yA)
        peak = std::max(peak, double(std::fabs(v)));
    ASSERT_GT(peak, 0.0);
    auto frameDiff = [&](const std::vector<float>& a, const std::vector<float>& b, int f) {
        double m = 0.0;
        for (int n = f * kShift; n < (f + 1) * kShift; ++n)
            m = std::max(m, double(std::fabs(a[size_t(n)] - b[size_t(n)])));
        return m / peak;
    };
    for (int f = 0; f <= K; ++f)
        EXPECT_LE(frameDiff(yMoving, yA, f), 1e-5) << "frame " << f;
    for (int f = K + 1; f < 40; ++f)
        EXPECT_LE(frameDiff(yMoving, yB, f), 1e-5) << "frame " << f;
    // The two positions sound differently in those frames.
    EXPECT_GT(frameDiff(yA, yB, K + 1), 0.1);
}

// Paths that are not placed: no target (the simple mode has no direct
// path), a target beyond the response length, a target position that is
// not finite: the hydrophone stays silent and no value that is not finite
// reaches the blocks.
TEST_F(ChannelSimTest, SilentCasesAndGuards)
{
    ASSERT_NE(make(""), nullptr);
    const std::vector<float> x = bandNoise(8 * kShift, 3);
    struct Case
    {
        const char* pcName;
        int iTargets;
        double x;
    };
    const double dFar = 1.0 + psChan->iNumBlocks * double(kShift) * psEnv->fSpeedOfSound / kFs / 2.0;
    const Case cases[] = {{"no target", 0, 10.0}, {"beyond L", 1, dFar}, {"NaN", 1, std::nan("")}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pcName);
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimReset(psChan), 0);
        psEnv->iNumberOfTargets = k.iTargets;
        placeTarget(k.x);
        const std::vector<float> y = run(x);
        for (float v : y)
            ASSERT_EQ(v, 0.0f);
        for (int b = 0; b < psChan->iNumBlocks; ++b)
        {
            EXPECT_EQ(psChan->pppbNonSparseIndicatorFilter[0][0][b], 0) << b;
            for (int k2 = 0; k2 < psChan->iNumBins; ++k2)
                ASSERT_TRUE(std::isfinite(psChan->ppppcFilter[0][0][b][k2].re));
        }
    }
    psEnv->iNumberOfTargets = 1;
}

// Set-ups refused at init (null, with a message): an FFT length that is
// not twice the frameshift, a box too small for one block, an engine whose
// blocks cannot be filled; the two warnings of the mode rule (both leave
// the simple mode without tracers).
TEST_F(ChannelSimTest, RefusedSetUpsAndModeWarnings)
{
    struct Case
    {
        const char* pcName;
        std::string extra;
        float fs;
        int iShift, iFft, iFirst, iLast;
        bool bMade;
        const char* pcMessage;
        int iLevel;
        float fBoxAfter;
    };
    const Case cases[] = {
        {"FftFourFrames", "", kFs, 256, kFft, kFirst, kLast, false, "is not twice the frameshift", 2, 0.0f},
        {"BoxBelowOneBlock", "", 48000.0f, kShift, kFft, 10, 100, false, "leaves no block", 3, 1.0f},
        {"FirEngine", "SonarSimChanRespConvConvFirEnabled = 1\nSonarSimChanRespConveActiveConvType = 3\n", kFs, kShift,
         kFft, kFirst, kLast, false, "Just Ola and Ols for matrix convolution are usable in sonar system simulation!", 3, 0.0f},
        {"BothModes", "", kFs, kShift, kFft, kFirst, kLast, true,
         "Simple and complex simulation are enabled! Use the simple simulation.", 2, 0.0f},
        {"NeitherMode",
         "SonarSimChanRespSimpleChannelSimulationEnabled = 0\nSonarSimChanRespRayTracingtransmittertotargetEnabled = 0\n"
         "SonarSimChanRespRayTracingtargettoreceiverEnabled = 0\nSonarSimChanRespRayTracingtransmittertoreceiverEnabled = 0\n",
         kFs, kShift, kFft, kFirst, kLast, true, "Simple and complex simulation are deactivated! Use the simple simulation.",
         2, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        MessageCapture messages;
        tChan* ps = make(c.extra, c.fs, c.iShift, c.iFft, c.iFirst, c.iLast, c.fBoxAfter);
        EXPECT_EQ(ps != nullptr, c.bMade) << messages.dump();
        EXPECT_EQ(messages.count(c.pcMessage, c.iLevel), 1) << messages.dump();
        if (ps != nullptr)
        {
            EXPECT_EQ(ps->bSimpleChannelSimulationEnabled, 1);
            EXPECT_EQ(ps->bRayTracingTrTTEnabled + ps->bRayTracingTTREnabled + ps->bRayTracingTrTREnabled, 0);
            EXPECT_EQ(ps->psRayTracTrTR, nullptr);
        }
        release();
    }
}

// The whole chain through the top at 250 kHz: a Hann-weighted 50-90 kHz
// chirp at the projector, dry-to-wet hardware, the simple channel with one
// target at rest, the four noise sources, wet-to-dry hardware.  The echo
// arrives at (R1 + R2) / c * fs plus the two filterbank latencies (2 (N - M)
// samples) within 0.05 samples, and its level is within 0.5 dB of
// 10^(Gt/20) Vt S_tx alpha / l S_rx 10^(Gr/20) / Vr.
TEST_F(ChannelSimTest, EndToEndEchoThroughTheTop)
{
    const std::string text =
        "SonarSimWavereaderEnabled = 0\nSonarSimNoisegenerationEnabled = 1\n"
        "SonarSimEnvEnvironmentalSizeX[m] = 200\nSonarSimEnvEnvironmentalSizeY[m] = 150\n"
        "SonarSimEnvEnvironmentalSizeZ[m] = 80\nSonarSimEnvNumberOfTargets = 1\n"
        "SonarSimEnvTarget0Wp0PosX[m] = 110\nSonarSimEnvTarget0Wp0PosY[m] = 80\nSonarSimEnvTarget0Wp0PosZ[m] = 40\n"
        "SonarSimEnvTarget0Wp0Vel[m/s] = 0\n"
        "SonarSimSysProj0PosX[m] = 50\nSonarSimSysProj0PosY[m] = 50\nSonarSimSysProj0PosZ[m] = 30\n"
        "SonarSimSysHyd0PosX[m] = 56\nSonarSimSysHyd0PosY[m] = 47\nSonarSimSysHyd0PosZ[m] = 33\n"
        "SonarSimHardwareSimDryToWetDryToWetCurrentGain[dB] = 3\n"
        "SonarSimHardwareSimDryToWetDryToWetCurrentpeakvoltage[V] = 12\n"
        "SonarSimHardwareSimWetToDryWetToDryCurrentGain[dB] = 40\n"
        "SonarSimHardwareSimWetToDryWetToDryCurrentpeakvoltage[V] = 2.5\n";
    psList = loadConfig(text);
    tTovixAlgCoreSyssimSonar* ps =
        TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim", "Sonar system simulation", kShift, kFft,
                                    kFs, 1, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psNoiseGen, nullptr);
    EXPECT_EQ(ps->iFirstBin, kFirst);
    EXPECT_EQ(ps->iLastBin, kLast);
    EXPECT_EQ(TovixAlgCoreSyssimSonarReset(ps), 0);
    const int iFrames = 80;
    char args[160];
    std::snprintf(args, sizeof(args), " %d 2048 %.3f 50000 90000", iFrames * kShift, double(kFs));
    ASSERT_EQ(python("chirp " + m_folder + args), "ok\n");
    const std::vector<float> x = readRawValues<float>(m_folder + "x.f32");
    ASSERT_EQ(x.size(), size_t(iFrames * kShift));
    const T_FLOAT pfTarget[3] = {ps->psEnvironment->ppsTargets[0]->pfCurrPos[0],
                                 ps->psEnvironment->ppsTargets[0]->pfCurrPos[1],
                                 ps->psEnvironment->ppsTargets[0]->pfCurrPos[2]};
    std::vector<float> y;
    std::vector<float> in(kShift), out(kShift);
    float* pIn = in.data();
    float* pOut = out.data();
    for (int f = 0; f < iFrames; ++f)
    {
        std::copy_n(&x[size_t(f * kShift)], kShift, in.begin());
        TovixAlgCoreSyssimSonarProcess(ps, &pOut, &pIn);
        y.insert(y.end(), out.begin(), out.end());
    }
    // The target stayed where it was.
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(ps->psEnvironment->ppsTargets[0]->pfCurrPos[a], pfTarget[a]);
    auto dist = [&](const T_FLOAT* p) {
        double s = 0.0;
        for (int a = 0; a < 3; ++a)
            s += (double(p[a]) - double(pfTarget[a])) * (double(p[a]) - double(pfTarget[a]));
        return std::sqrt(s);
    };
    const double l = dist(ps->psSystem->ppfTxArrayPos[0]) + dist(ps->psSystem->ppfRxArrayPos[0]);
    const double c = ps->psEnvironment->fSpeedOfSound;
    const double d = l / c * kFs + 2.0 * (kFft - kShift);
    const double expected = std::pow(10.0, 3.0 / 20) * 12.0 * double(ps->psSystem->ppfTransmittingSensitivityLin[0][287]) *
                            thorp(l, 287, kFs, kFft) / l * double(ps->psSystem->ppfReceivingSensitivityLin[0][287]) *
                            std::pow(10.0, 40.0 / 20) / 2.5;
    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
    writeY(y);
    std::snprintf(args, sizeof(args), " %.3f %.6f %.6f %.6f %d", double(kFs), kFirst * double(kFs) / kFft,
                  kLast * double(kFs) / kFft, d, 0);
    double snr = 0, delay = 0, gain = 0;
    ASSERT_EQ(std::sscanf(python("eval " + m_folder + args).c_str(), "%lf %lf %lf", &snr, &delay, &gain), 3);
    std::printf("echo: delay %.4f (expected %.4f), level %.3f dB off, SNR %.1f dB\n", delay, d,
                20 * std::log10(gain / expected), snr);
    EXPECT_NEAR(delay, d, 0.05);
    EXPECT_NEAR(20 * std::log10(gain / expected), 0.0, 0.5);
}

// Ray-traced channel, only the projector-to-hydrophone tracer, in a
// 100 x 100 x 50 m isovelocity box: a click at the projector reaches the
// hydrophone along each eigenray at its image-source time (+-1 sample) with
// the amplitude g alpha |R_b| |s| |C_w| of the image path (1 dB), for the
// paths with at most one wall and one surface or bottom reflection that
// arrive clear of the others.
TEST_F(ChannelSimTest, RayTracedClickArrivesAtTheImageTimes)
{
    ASSERT_NE(make(kDirectTracerOnly), nullptr);
    ASSERT_NE(psChan->psRayTracTrTR, nullptr);
    EXPECT_EQ(psChan->psRayTracTTR, nullptr);
    EXPECT_EQ(psChan->bSimpleChannelSimulationEnabled, 0);
    const tTovixAlgCoreSyssimSonarRayTracing* psRay = psChan->psRayTracTrTR;
    const int iFound = psRay->ppiNumPolarEigenAngles[0][0];
    ASSERT_GT(iFound, 5);
    // The image paths.
    const T_FLOAT* S = psSys->ppfTxArrayPos[0];
    const T_FLOAT* E = psSys->ppfRxArrayPos[0];
    const double c = psEnv->fSpeedOfSound;
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/raytrace_ref.py");
        char args[256];
        std::snprintf(args, sizeof(args), " 100 100 50 %.6f %.6f %.6f %.6f %.6f %.6f %.6f", c, double(S[0]),
                      double(S[1]), double(S[2]), double(E[0]), double(E[1]), double(E[2]));
        ASSERT_EQ(runPythonScript(script, m_folder + "raytrace_ref.py", "images " + m_folder + args), "ok\n");
    }
    struct Image
    {
        int counts[6];
        double time, length, g, theta, gv, gx, gy;
    };
    std::vector<Image> model;
    {
        std::ifstream in(m_folder + "paths.txt");
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream ss(line);
            Image p;
            for (int& k : p.counts)
                ss >> k;
            ss >> p.time >> p.length >> p.g >> p.theta >> p.gv >> p.gx >> p.gy;
            if (ss)
                model.push_back(p);
        }
    }
    ASSERT_FALSE(model.empty());
    const std::vector<double> env = clickEnvelope(70);
    ASSERT_EQ(env.size(), size_t(70 * kShift));
    // Envelope of a unit path: 2 K / N with K band bins.
    const double dUnit = 2.0 * psChan->iNumBandBins / kFft;
    const double kLag = 0.0;  // the click enters at sample 0, no filterbank here
    int iChecked = 0;
    for (int l = 0; l < iFound; ++l)
    {
        const T_FLOAT* r = psRay->ppppfPolarEigenAnglesHistory[0][0][l];
        int counts[6];
        for (int k = 0; k < 6; ++k)
            counts[k] = static_cast<int>(r[3 + k]);
        if (counts[0] + counts[1] > 1 || counts[2] + counts[3] + counts[4] + counts[5] > 1)
            continue;
        // The image of these counts nearest in time (walls met in another
        // order give other images with the same counts).
        const Image* p = nullptr;
        for (const Image& m : model)
            if (std::equal(counts, counts + 6, m.counts) &&
                (p == nullptr || std::fabs(m.time - r[1]) < std::fabs(p->time - r[1])))
                p = &m;
        ASSERT_NE(p, nullptr);
        const double d = p->time * kFs + kLag;
        if (d + 3 >= double(env.size()))
            continue;
        // Clear of every other image arrival by 25 samples.
        bool bClear = true;
        for (const Image& m : model)
            if (&m != p && std::fabs(m.time * kFs - p->time * kFs) < 25.0)
                bClear = false;
        if (!bClear)
            continue;
        const int i0 = static_cast<int>(std::lround(d));
        int iPeak = i0 - 3;
        for (int i = i0 - 3; i <= i0 + 3; ++i)
            if (env[size_t(i)] > env[size_t(iPeak)])
                iPeak = i;
        // Expected amplitude from the image path's own angles.
        const double alpha = thorp(p->length, psChan->iCenterBin, kFs, kFft);
        double dBottom = 1.0, dSurface = 1.0, dWalls = 1.0;
        if (counts[0] > 0)
        {
            const tTovixAlgCoreComplex cR =
                TovixAlgCoreUwsigproCommonBottomReflection(float(p->gv * 3.14159265358979 / 180.0), psEnv->iBottomType);
            dBottom = std::hypot(double(cR.re), double(cR.im));
        }
        if (counts[1] > 0)
            dSurface = std::fabs(TovixAlgCoreUwsigproCommonSurfaceReflection(
                float(p->gv * 3.14159265358979 / 180.0), psEnv->fCurrentWindSpeed, psEnv->fSurfaceRoughnessRms,
                psEnv->fSurfaceRoughnessMeanAbs, 1500.0f, psChan->iCenterBin, kFs, kFft, psEnv->iSurfacemodelType));
        const tTovixAlgCoreComplex acWall[4] = {psEnv->cReflectionCoeffEast, psEnv->cReflectionCoeffWest,
                                                psEnv->cReflectionCoeffNorth, psEnv->cReflectionCoeffSouth};
        for (int w = 0; w < 4; ++w)
            if (counts[2 + w] > 0)
                dWalls *= std::hypot(double(acWall[w].re), double(acWall[w].im));
        const double expected = p->g * alpha * dBottom * dSurface * dWalls;
        const double measured = env[size_t(iPeak)] / dUnit;
        SCOPED_TRACE(std::to_string(counts[0]) + std::to_string(counts[1]) + std::to_string(counts[2]) +
                     std::to_string(counts[3]) + std::to_string(counts[4]) + std::to_string(counts[5]));
        EXPECT_LE(std::abs(iPeak - i0), 1) << "arrival at " << iPeak << ", image time " << d;
        EXPECT_NEAR(20 * std::log10(measured / expected), 0.0, 1.0);
        ++iChecked;
    }
    std::printf("ray-traced click: %d eigenrays, %d arrivals checked\n", iFound, iChecked);
    EXPECT_GE(iChecked, 5);
}

// Ray-traced target echo, only the two target tracers, a target at rest
// 30 m east of the projector and the hydrophone (same place, 30 m deep in a
// 200 x 150 x 80 m isovelocity box): a click comes back along the straight
// out-and-back path at l / c (+-1 sample), l = 60 m, with the amplitude of a
// spherical wave over the whole path, alpha(l) / l (1 dB); the first
// boundary echo arrives some 6,000 samples later.
TEST_F(ChannelSimTest, RayTracedTargetEchoHasTheSpreadingOfTheWholePath)
{
    ASSERT_NE(make("SonarSimEnvSoundProfileType = 0\nSonarSimEnvTarget0Wp0PosX[m] = 80\n"
                   "SonarSimEnvTarget0Wp0PosY[m] = 50\nSonarSimEnvTarget0Wp0PosZ[m] = 30\n"
                   "SonarSimEnvTarget0Wp0Vel[m/s] = 0\n"
                   "SonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
                   "SonarSimChanRespRayTracingtransmittertoreceiverEnabled = 0\n"),
              nullptr);
    ASSERT_NE(psChan->psRayTracTrTT, nullptr);
    ASSERT_NE(psChan->psRayTracTTR, nullptr);
    const T_FLOAT* pfT = psEnv->ppsTargets[0]->pfCurrPos;
    ASSERT_NEAR(pfT[0], 80.0f, 1e-4f);
    const double l = 60.0;
    const double d = l / psEnv->fSpeedOfSound * kFs;
    const int iFrames = int(d / kShift) + 4;
    const std::vector<double> env = clickEnvelope(iFrames);
    ASSERT_EQ(env.size(), size_t(iFrames * kShift));
    size_t iPeak = 0;
    for (size_t i = 0; i < env.size(); ++i)
        if (env[i] > env[iPeak])
            iPeak = i;
    const double dUnit = 2.0 * psChan->iNumBandBins / kFft;
    const double expected = thorp(l, psChan->iCenterBin, kFs, kFft) / l;
    const double measured = env[iPeak] / dUnit;
    std::printf("ray-traced target echo: peak %.6g at %zu, expected %.6g at %.2f\n", measured, iPeak, expected, d);
    EXPECT_NEAR(double(iPeak), d, 1.0);
    EXPECT_NEAR(20 * std::log10(measured / expected), 0.0, 1.0);
}

// "RayTracingFrameInterval" k: the tracers run in every k-th response
// computation (init's included), the paths are placed in every one.
TEST_F(ChannelSimTest, TracersRunEveryKthFrame)
{
    ASSERT_NE(make("SonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
                   "SonarSimChanRespRayTracingtransmittertotargetEnabled = 0\n"
                   "SonarSimChanRespRayTracingtargettoreceiverEnabled = 0\n"
                   "SonarSimChanRespRayTracingFrameInterval = 3\nSonarSimEnvSoundProfileType = 0\n"
                   "SonarSimSysHyd0PosX[m] = 120\n"),
              nullptr);
    ASSERT_NE(psChan->psRayTracTrTR, nullptr);
    EXPECT_EQ(psChan->iRayTracingFrameInterval, 3);
    const uint32_t uAfterInit = psChan->psRayTracTrTR->uTraceSequence.load();
    EXPECT_EQ(uAfterInit, 2u);  // one run at init, two counts per swap
    int iPlacedFrames = 0;
    for (int f = 0; f < 6; ++f)
    {
        TovixAlgCoreSyssimSonarChannelSimComputeResponses(psChan);
        bool bAny = false;
        for (int b = 0; b < psChan->iNumBlocks; ++b)
            bAny = bAny || psChan->pppbNonSparseIndicatorFilter[0][0][b] != 0;
        iPlacedFrames += bAny ? 1 : 0;
    }
    EXPECT_EQ(psChan->psRayTracTrTR->uTraceSequence.load(), uAfterInit + 4u);
    EXPECT_EQ(iPlacedFrames, 6);
}


typedef std::vector<tTovixAlgCoreSyssimSonarChannelPath> PathSet;

// The front path set of pair (0, 0).
PathSet frontSet(const tChan* ps)
{
    const tTovixAlgCoreSyssimSonarChannelPath* p = ps->apsPaths[ps->iPathSlot];
    return PathSet(p, p + ps->apiNumPaths[ps->iPathSlot][0]);
}

bool sameBits(const PathSet& a, const PathSet& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(tTovixAlgCoreSyssimSonarChannelPath)) == 0);
}

// The ray-traced channel with all three tracers in an isovelocity box.
const char* const kAllTracers = "SonarSimChanRespSimpleChannelSimulationEnabled = 0\nSonarSimEnvSoundProfileType = 0\n";

class ChannelJobTest : public ChannelSimTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimFree(psInline), 0);
        psInline = nullptr;
        ChannelSimTest::TearDown();
    }
    // A second channel on the same environment and system that traces
    // inline (ComputeResponses).
    tChan* makeInline()
    {
        psInline = TovixAlgCoreSyssimSonarChannelSimInit(psRoot, psRootProfiler, psList, "ChanResp", "Channel response",
                                                         "SonarSim", kShift, kFs, kFft, kFirst, kLast,
                                                         kLast - kFirst + 1, 1, 1, psEnv, psSys);
        return psInline;
    }
    void moveTarget(double x, double y)
    {
        T_FLOAT* pf = psEnv->ppsTargets[0]->pfCurrPos;
        pf[0] = static_cast<T_FLOAT>(x);
        pf[1] = static_cast<T_FLOAT>(y);
        pf[2] = kSensor[2];  // level with the sensors: inside the default polar fan
    }
    void frame()
    {
        std::vector<float> in(kShift, 0.0f), out(kShift);
        float* pIn = in.data();
        float* pOut = out.data();
        TovixAlgCoreSyssimSonarChannelSimProcess(psChan, &pOut, &pIn, nullptr);
    }
    tChan* psInline = nullptr;
};

// With a pool the set the job traced equals the inline trace of the same
// geometry bit for bit, and so do the block spectra placed from it.
TEST_F(ChannelJobTest, JobTraceEqualsTheInlineTraceBitForBit)
{
    ASSERT_NE(make(kAllTracers), nullptr);
    ASSERT_NE(makeInline(), nullptr);
    BlockablePool pool;
    const double adTargets[][2] = {{80.0, 50.0}, {125.5, 90.25}, {61.0, 20.0}};
    for (const auto& xy : adTargets)
    {
        moveTarget(xy[0], xy[1]);
        frame();
        EXPECT_EQ(psChan->bJobPending, 1);  // taken over by a later frame only
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimFinishJob(psChan), 0);
        EXPECT_EQ(psChan->bJobPending, 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimComputeResponses(psInline), 0);
        const PathSet sJob = frontSet(psChan), sInline = frontSet(psInline);
        // Target paths (both sides) and direct paths.
        EXPECT_GT(sInline.size(), 4u);
        EXPECT_TRUE(sameBits(sJob, sInline)) << sJob.size() << " paths against " << sInline.size();
        // The next frame places the job's set (and traces the same geometry
        // again); the inline channel places its own.
        frame();
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimComputeResponses(psInline), 0);
        int iFlagged = 0;
        for (int b = 0; b < psChan->iNumBlocks; ++b)
        {
            const T_BOOL bJob = psChan->pppbNonSparseIndicatorFilter[0][0][b];
            ASSERT_EQ(bJob, psInline->pppbNonSparseIndicatorFilter[0][0][b]) << "block " << b;
            if (!bJob)
                continue;
            ++iFlagged;
            EXPECT_EQ(std::memcmp(psChan->ppppcFilter[0][0][b] + kFirst, psInline->ppppcFilter[0][0][b] + kFirst,
                                  sizeof(tTovixAlgCoreComplex) * size_t(kLast - kFirst + 1)),
                      0)
                << "block " << b;
        }
        EXPECT_GT(iFlagged, 0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimFinishJob(psChan), 0);
    }
}

// A target moving 0.4 m per frame: every frame places the set traced from
// the geometry of an earlier frame (lag >= 1 frame), equal bit for bit to
// the inline trace of that frame's geometry.  While the worker is blocked
// the frames run on, placing the last finished set; once the job is done
// the lag is one frame again.
TEST_F(ChannelJobTest, PlacedPathsFollowAMovingTargetWithinTheLag)
{
    ASSERT_NE(make(kAllTracers), nullptr);
    ASSERT_NE(makeInline(), nullptr);
    BlockablePool pool;
    std::vector<PathSet> asHistory(1, frontSet(psInline));  // init traced frame 0
    ASSERT_EQ(psChan->iFrameCount, 1);
    const int iFrames = 40, iCloseAt = 10, iOpenAt = 20;
    int iLastPlaced = 0;
    for (int f = 1; f <= iFrames; ++f)
    {
        if (f == iCloseAt)
            pool.close();
        if (f == iOpenAt)
            pool.open();
        moveTarget(70.0 + 0.4 * f, 62.0);
        ASSERT_EQ(psInline->iFrameCount, f);
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimComputeResponses(psInline), 0);
        asHistory.push_back(frontSet(psInline));
        frame();
        const int iPlaced = psChan->iPlacedFrame;
        SCOPED_TRACE("frame " + std::to_string(f) + ", placed " + std::to_string(iPlaced));
        EXPECT_LE(iPlaced, f - 1);
        EXPECT_GE(iPlaced, iLastPlaced);
        if (f >= iCloseAt && f < iOpenAt)
        {
            EXPECT_LT(iPlaced, iCloseAt);
        }
        ASSERT_LT(size_t(iPlaced), asHistory.size());
        EXPECT_TRUE(sameBits(frontSet(psChan), asHistory[size_t(iPlaced)]));
        iLastPlaced = iPlaced;
    }
    // The sets follow the target: each holds its straight echo, at
    // 2 R / c of that frame's geometry (half a sample).
    for (int f = 1; f <= iFrames; ++f)
    {
        const double dx = 20.0 + 0.4 * f, dy = 12.0, dz = 0.0;
        const double dExpected = 2.0 * std::sqrt(dx * dx + dy * dy + dz * dz) / psEnv->fSpeedOfSound * kFs;
        double dNearest = 1e9;
        for (const tTovixAlgCoreSyssimSonarChannelPath& sPath : asHistory[size_t(f)])
            if (std::fabs(sPath.fDelay - dExpected) < std::fabs(dNearest - dExpected))
                dNearest = sPath.fDelay;
        EXPECT_NEAR(dNearest, dExpected, 0.5) << "frame " << f;
    }
    // With the job of the frame before finished, a frame places that
    // frame's geometry (the first round may still finish an older job).
    for (int f = iFrames + 1; f <= iFrames + 2; ++f)
    {
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimFinishJob(psChan), 0);
        moveTarget(95.0 + f, 62.0);
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimComputeResponses(psInline), 0);
        asHistory.push_back(frontSet(psInline));
        frame();
    }
    EXPECT_EQ(psChan->iPlacedFrame, iFrames + 1);
    EXPECT_TRUE(sameBits(frontSet(psChan), asHistory[size_t(iFrames) + 1]));
    // Reset waits for the job and keeps the placed set whole.
    EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimReset(psChan), 0);
    EXPECT_EQ(psChan->bJobPending, 0);
    EXPECT_TRUE(sameBits(frontSet(psChan), asHistory[size_t(iFrames) + 2]));
}


// With the moving sea surface on, whose depths the frames rewrite, the
// tracing still runs as a job: the submitting frame copies the grid, and the
// frames that run while the job waits move the waves on (and move the
// surface paths: an inline trace of the later grid differs).  The job's set
// equals, bit for bit, the inline trace of the submitting frame's grid.
TEST_F(ChannelJobTest, MovingSurfaceTracesOnTheJobAgainstTheSubmittingFramesGrid)
{
    ASSERT_NE(make(std::string(kDirectTracerOnly) + "SonarSimEnvSurfaceenabled = 1\n"), nullptr);
    ASSERT_NE(makeInline(), nullptr);
    ASSERT_NE(psEnv->bSurfaceenabled, 0);
    BlockablePool pool;
    for (int f = 0; f < 5; ++f)
        TovixAlgCoreSyssimSonarEnvironmentProcess(psEnv);
    ASSERT_EQ(psEnv->sFrame.bSurface, 1);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimComputeResponses(psInline), 0);
        const PathSet sSubmitted = frontSet(psInline);
        pool.close();
        frame();
        ASSERT_EQ(psChan->bJobPending, 1);
        for (int f = 0; f < 3; ++f)
            TovixAlgCoreSyssimSonarEnvironmentProcess(psEnv);
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimComputeResponses(psInline), 0);
        const PathSet sLater = frontSet(psInline);
        EXPECT_FALSE(sameBits(sLater, sSubmitted));
        pool.open();
        EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimFinishJob(psChan), 0);
        EXPECT_GT(sSubmitted.size(), 4u);
        EXPECT_TRUE(sameBits(frontSet(psChan), sSubmitted))
            << frontSet(psChan).size() << " paths against " << sSubmitted.size();
    }
}

// A job submitted while the surface is off: when the GUI switches the
// surface on while the job still waits, the frames take the switch and
// write surface grids; the job keeps the surface it was submitted with (off,
// depth 0) for its whole run: its set equals the inline trace of the same
// geometry with the surface off, bit for bit, and it never reads a grid
// being written (clean under the thread sanitizer).
TEST_F(ChannelJobTest, SurfaceSwitchedOnDuringAJobLeavesTheJobsSurfaceOff)
{
    ASSERT_NE(make(kDirectTracerOnly), nullptr);
    ASSERT_NE(makeInline(), nullptr);
    ASSERT_EQ(psEnv->sFrame.bSurface, 0);
    BlockablePool pool;
    EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimComputeResponses(psInline), 0);
    const PathSet sFlat = frontSet(psInline);
    pool.close();
    frame();
    ASSERT_EQ(psChan->bJobPending, 1);
    // The switch, and frames that take it and move the waves.
    TovixAlgCoreFieldStore(&psEnv->bSurfaceenabled, 1);
    TovixAlgCoreSyssimSonarEnvironmentProcess(psEnv);
    ASSERT_EQ(psEnv->sFrame.bSurface, 1);
    pool.open();
    for (int f = 0; f < 3; ++f)
        TovixAlgCoreSyssimSonarEnvironmentProcess(psEnv);
    EXPECT_EQ(TovixAlgCoreSyssimSonarChannelSimFinishJob(psChan), 0);
    EXPECT_GT(sFlat.size(), 4u);
    EXPECT_TRUE(sameBits(frontSet(psChan), sFlat)) << frontSet(psChan).size() << " paths against " << sFlat.size();
}

// The ray-traced channel end to end through the top (hardware on both
// sides, the target tracers, a target at rest level with the sensors): a
// click leaves the hydrophone output strongest at the straight echo,
// (R1 + R2) / c * fs plus the two filterbank latencies (+-3 samples), and
// the run with the tracing on a pool job gives the inline run's output
// within 1e-6 of the peak (the geometry stands still, so every set placed
// is the same).
TEST_F(ChannelSimTest, RayTracedEchoThroughTheTopOnAPool)
{
    const std::string text =
        "SonarSimWavereaderEnabled = 0\nSonarSimNoisegenerationEnabled = 0\n"
        "SonarSimEnvEnvironmentalSizeX[m] = 200\nSonarSimEnvEnvironmentalSizeY[m] = 150\n"
        "SonarSimEnvEnvironmentalSizeZ[m] = 80\nSonarSimEnvNumberOfTargets = 1\nSonarSimEnvSoundProfileType = 0\n"
        "SonarSimEnvTarget0Wp0PosX[m] = 110\nSonarSimEnvTarget0Wp0PosY[m] = 80\nSonarSimEnvTarget0Wp0PosZ[m] = 30\n"
        "SonarSimEnvTarget0Wp0Vel[m/s] = 0\n"
        "SonarSimSysProj0PosX[m] = 50\nSonarSimSysProj0PosY[m] = 50\nSonarSimSysProj0PosZ[m] = 30\n"
        "SonarSimSysHyd0PosX[m] = 56\nSonarSimSysHyd0PosY[m] = 47\nSonarSimSysHyd0PosZ[m] = 30\n"
        "SonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
        "SonarSimChanRespRayTracingtransmittertoreceiverEnabled = 0\n";
    psList = loadConfig(text);
    const int iFrames = 56;
    double dExpected = 0.0;
    bool bJobRan = false;
    auto runTop = [&](bool bOnPool) {
        std::unique_ptr<BlockablePool> pool(bOnPool ? new BlockablePool : nullptr);
        tTovixAlgCoreSyssimSonar* ps = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim",
                                                                   "Sonar system simulation", kShift, kFft, kFs, 1, 1);
        std::vector<float> y;
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return y;
        EXPECT_NE(ps->psChannelSim, nullptr);
        EXPECT_EQ(TovixAlgCoreSyssimSonarReset(ps), 0);
        std::vector<float> in(kShift, 0.0f), out(kShift);
        float* pIn = in.data();
        float* pOut = out.data();
        for (int f = 0; f < iFrames; ++f)
        {
            in[0] = f == 0 ? 1.0f : 0.0f;
            TovixAlgCoreSyssimSonarProcess(ps, &pOut, &pIn);
            y.insert(y.end(), out.begin(), out.end());
        }
        if (bOnPool)
            bJobRan = ps->psChannelSim->sJob.psRecord != nullptr;
        const T_FLOAT* pfT = ps->psEnvironment->ppsTargets[0]->pfCurrPos;
        auto dist = [&](const T_FLOAT* p) {
            double d2 = 0.0;
            for (int a = 0; a < 3; ++a)
                d2 += (double(p[a]) - double(pfT[a])) * (double(p[a]) - double(pfT[a]));
            return std::sqrt(d2);
        };
        const double l = dist(ps->psSystem->ppfTxArrayPos[0]) + dist(ps->psSystem->ppfRxArrayPos[0]);
        dExpected = l / ps->psEnvironment->fSpeedOfSound * kFs + 2.0 * (kFft - kShift);
        EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
        return y;
    };
    const std::vector<float> yInline = runTop(false);
    const std::vector<float> yPool = runTop(true);
    EXPECT_TRUE(bJobRan);
    ASSERT_EQ(yInline.size(), size_t(iFrames * kShift));
    ASSERT_EQ(yPool.size(), yInline.size());
    double dPeak = 0.0, dDiff = 0.0;
    for (size_t i = 0; i < yInline.size(); ++i)
    {
        dPeak = std::max(dPeak, std::fabs(double(yInline[i])));
        dDiff = std::max(dDiff, std::fabs(double(yPool[i]) - double(yInline[i])));
    }
    std::printf("ray-traced echo through the top: pool against inline, largest difference %.3g of a peak %.3g\n",
                dDiff, dPeak);
    // Two instances of the top round differently in their transforms (in
    // the last bits, about 1e-9 of the peak here); the placed paths
    // themselves are equal bit for bit (see the job tests above).
    EXPECT_LE(dDiff, 1e-6 * dPeak);
    size_t iPeak = 0;
    for (size_t i = 0; i < yInline.size(); ++i)
        if (std::fabs(yInline[i]) > std::fabs(yInline[iPeak]))
            iPeak = i;
    EXPECT_GT(std::fabs(yInline[iPeak]), 0.0f);
    std::printf("ray-traced echo peak at %zu, straight echo expected at %.2f\n", iPeak, dExpected);
    EXPECT_NEAR(double(iPeak), dExpected, 3.0);
}

}  // namespace

}  // namespace core_syssim_sonar_channel_sim_test
