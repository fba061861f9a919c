// The sonar end to end: it sends its own pulses (signal generation, transmit
// beamformer, output normalisation, synthesis filterbank) and hears their
// echoes through the receive chain (analysis filterbank, receive
// beamformer, Doppler-stretched correlation) into the detector input.
//
// Method: the sonar's output does not depend on what it hears, so a first
// run with silent hydrophones records the projector frames; the numpy scene
// (sonar_scene.py "txecho") turns them into the hydrophone frames of a point
// target (far field of the projectors toward the target, delay and Doppler
// compression of a closing target, the hydrophones' path differences, white
// noise); a second run with those frames gives the same projector frames
// and the detector-input maps, read by a detection stage of the test.  The
// chain's latency is calibrated with a still target at 20 m; a target at
// 120 m, +10 degrees, closing at 5 m/s then lands at the cell its delay
// predicts +-1, in beam 35 +-1 and in the spread nearest eta(5 m/s); the
// localisation of 50 random targets is printed.  The sonar's detection and
// tracking job finds several targets as contacts at their cells and beams;
// the contacts it tracks carry their pings' times, and the main control
// unit's predictions step with them and follow a target; recorded pings of
// the ping reader keep an echo at its cell over 20 pings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/jobs.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace sonar_chain
{

const int R = 64;
const float kFs = 44100.0f;
const int kHydrophones = 16;
const int kProjectors = 8;

template <typename T>
void writeRaw(const std::string& path, const std::vector<T>& values)
{
    writeFileBytes(path, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)));
}

// Largest value of one ping's detector input.
struct Peak
{
    int spread = -1, cell = -1, beam = -1;
    float value = 0.0f;
};

// Detection stage of the test: the largest cell of every ping's detector
// input, in ping order; the display map as the built-in stage without
// detection makes it; no contacts.
struct MapPeaks
{
    std::mutex mutex;
    std::vector<Peak> peaks;

    static void stage(void* pv, tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarJobParams* psParams, T_FLOAT*** pppf)
    {
        MapPeaks* self = static_cast<MapPeaks*>(pv);
        Peak peak;
        for (int s = 0; s < psParams->iNumberSpreads; ++s)
            for (int r = 0; r < psParams->iNumRangeCells; ++r)
                for (int b = 0; b < psParams->iNumBeams; ++b)
                    if (pppf[s][r][b] > peak.value)
                        peak = {s, r, b, pppf[s][r][b]};
        for (int s = 0; s < psParams->iNumberSpreads; ++s)
            for (int r = 0; r < psParams->iNumRangeCells; ++r)
                for (int b = 0; b < psParams->iNumBeams; ++b)
                    ps->pppfDetectorInputDataToPlot[s][r][b] = pppf[s][r][b];
        ps->iNumContacts = 0;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->peaks.push_back(peak);
    }
};

// A point target of the scenes.
struct Target
{
    double range, theta, speed;  // m at the first ping, degrees, m/s closing
};

// One run of the sonar over whole pings.
struct ChainRun
{
    int pingFrames = 0;
    std::vector<float> proj;        // [frames][projectors][R]
    std::vector<float> projPeak;    // per ping, largest |projector sample|
    std::vector<Peak> peaks;        // per ping
    std::vector<double> spreads;    // Doppler factors of the spreads
    float desired = 0.0f;           // NormOutDesiredMaxAmplitude
    float etaPlus5 = 0.0f;          // eta(5 m/s)
    int steer = -1;                 // steering row of signal 0
};

// The detection and tracking scenes: the sent frames (silent hydrophones),
// the calibration run with a still target at 20 m, the hydrophone frames of
// the targets and their echoes' delays per ping.
struct TrackingScene
{
    ChainRun sent, cal;
    std::vector<double> calDelay;
    std::vector<float> hyd;
    std::vector<std::vector<double>> delays;  // [target][ping]
};

// Element positions [2][n] (x, then y) of an array setup.
std::vector<double> positions(const tTovixAlgCoreUwsigproCommonArray* psArray)
{
    const tTovixAlgCoreUwsigproCommonArrayParams& p = psArray->Params;
    std::vector<double> xy(size_t(2 * p.iNumElements), 0.0);
    for (int d = 0; d < std::min(2, int(p.iNumDimensions)); ++d)
        for (int e = 0; e < p.iNumElements; ++e)
            xy[size_t(d * p.iNumElements + e)] = p.ppfElementPositions[d][e];
    return xy;
}

class SonarChainTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        setTovixJobPool(nullptr);
        m_pool.reset();
        CoreRootTest::TearDown();
    }
    std::string py(const std::string& args)
    {
        return runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/sonar_scene.py"), m_folder + "sonar_scene.py",
                               args);
    }
    // Runs `pings` pings of the sonar of "sonar.ini" with the hydrophone
    // frames hyd [frames][H][R] (empty: silent); writes the element
    // positions for the scene.
    void run(const std::vector<float>& hyd, int pings, ChainRun& out)
    {
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, R, kFs, kHydrophones, kProjectors, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psSignalGeneration, nullptr);
        ASSERT_NE(ps->psMchCorr, nullptr);
        MapPeaks peaks;
        TovixAlgCoreSonarSetDetectionStage(ps, MapPeaks::stage, &peaks);
        out.pingFrames = int(std::lround(double(ps->fPingInterval) * kFs / R));
        out.desired = ps->fDesiredMaxAmplitude;
        out.etaPlus5 = TovixAlgCoreSonarSpeedToDopplerFactor(ps, 5.0f);
        out.steer = ps->piActiveSteerDir[0];
        out.spreads.clear();
        for (int s = 0; s < ps->iNumberSpreads; ++s)
            out.spreads.push_back(ps->psMchCorr->psInterpolation->pfSpreads[s]);
        writeRaw(m_folder + "txpos.f64", positions(ps->psTxArray));
        writeRaw(m_folder + "rxpos.f64", positions(ps->psRxArray));
        const int frames = pings * out.pingFrames;
        if (!hyd.empty() && hyd.size() != size_t(frames * kHydrophones * R))
        {
            ADD_FAILURE() << "hydrophone frames of " << hyd.size() << " values";
            EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
            return;
        }
        out.proj.assign(size_t(frames * kProjectors * R), 0.0f);
        out.projPeak.assign(size_t(pings), 0.0f);
        TestRows<float> in(kHydrophones, R), o(kProjectors, R);
        for (int c = 0; c < frames; ++c)
        {
            for (int e = 0; e < kHydrophones; ++e)
                for (int n = 0; n < R; ++n)
                    in.data[size_t(e)][size_t(n)] = hyd.empty() ? 0.0f : hyd[size_t((c * kHydrophones + e) * R + n)];
            TovixAlgCoreSonarProcess(ps, in.ptr(), o.ptr());
            for (int p = 0; p < kProjectors; ++p)
                for (int n = 0; n < R; ++n)
                {
                    const float v = o.data[size_t(p)][size_t(n)];
                    out.proj[size_t((c * kProjectors + p) * R + n)] = v;
                    float& peak = out.projPeak[size_t(c / out.pingFrames)];
                    peak = std::max(peak, std::fabs(v));
                }
        }
        TovixAlgCoreSonarWaitForDetection(ps);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        out.peaks = peaks.peaks;
        EXPECT_EQ(int(out.peaks.size()), pings);
    }
    // The echo of one target of the sent frames: the hydrophone frames and
    // the echo's delay per ping (samples from the ping's start).
    std::vector<double> echo(const ChainRun& sent, double range, double theta, double speed, double gain,
                             double noise, int seed, std::vector<float>& hyd)
    {
        writeRaw(m_folder + "proj.f32", sent.proj);
        std::ostringstream args;
        args << "txecho " << m_folder << " " << kFs << " " << R << " 1500 " << range << " " << theta << " " << speed
             << " " << sent.pingFrames << " " << gain << " " << noise << " " << seed;
        std::istringstream text(py(args.str()));
        std::vector<double> delays;
        double d = 0.0;
        while (text >> d)
            delays.push_back(d);
        hyd = readRawValues<float>(m_folder + "hyd.f32");
        return delays;
    }
    // The scene of the detection and tracking tests ("sonar.ini" is written):
    // the sent frames, the calibration at 20 m and the targets' echoes
    // summed, the noise with the first.
    void trackingScene(const std::vector<Target>& targets, int pings, const std::string& ini, TrackingScene& out)
    {
        writeConfigFile("sonar.ini", ini);
        run({}, pings, out.sent);
        ASSERT_FALSE(HasFatalFailure());
        std::vector<float> hyd;
        out.calDelay = echo(out.sent, 20.0, 0.0, 0.0, 0.125, 0.01, 3, hyd);
        hyd.resize(size_t(out.sent.pingFrames * kHydrophones * R));  // the first ping's
        run(hyd, 1, out.cal);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(out.cal.peaks.size(), 1u);
        ASSERT_EQ(out.cal.peaks[0].beam, 15);
        out.hyd.clear();
        out.delays.clear();
        for (size_t t = 0; t < targets.size(); ++t)
        {
            out.delays.push_back(echo(out.sent, targets[t].range, targets[t].theta, targets[t].speed, 0.125,
                                      t == 0 ? 0.1 : 0.0, 11 + int(t), hyd));
            ASSERT_EQ(out.delays.back().size(), size_t(pings));
            if (out.hyd.empty())
                out.hyd = hyd;
            else
                for (size_t i = 0; i < out.hyd.size(); ++i)
                    out.hyd[i] += hyd[i];
        }
    }
    std::unique_ptr<TovixJobPool> m_pool;
};

// Ping k of the hydrophone frames hyd [frames][H][R] through the sonar.
void processPing(tTovixAlgCoreSonar* ps, const std::vector<float>& hyd, int pingFrames, int k)
{
    TestRows<float> in(kHydrophones, R), out(kProjectors, R);
    for (int f = 0; f < pingFrames; ++f)
    {
        const int c = k * pingFrames + f;
        for (int e = 0; e < kHydrophones; ++e)
            for (int n = 0; n < R; ++n)
                in.data[size_t(e)][size_t(n)] = hyd[size_t((c * kHydrophones + e) * R + n)];
        TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
    }
}

// One CW pulse of 15 kHz (7 frames) steered to +10 degrees by 8 projectors
// 3 cm apart, 16 hydrophones 3 cm apart, three Doppler spreads for -5 .. 5
// m/s; pings of 0.3 s covering 200 m keep the run short.
const char kChainIni[] =
    "EnableMainControlUnit = false\nEnableTracking = false\n"
    "RxBfUlaInterStaveDistance = 0.03\nTxBfUlaInterStaveDistance = 0.03\n"
    "SigGenSignal0Type = 1\nSigGenSignal0Frequency = 15000\nTxBfSteeringDirectionSignal0 = 10\n"
    "DetDetectionRange = 200\nDetMinimumTimeBetweenPings = 0.3\n"
    "MchCorrNumberSpreads = 3\nMchCorrMaxTargetSpeed = 5\nMchCorrMinTargetSpeed = -5\n";

// "sonar.ini" of the detection and tracking scenes: a CW pulse of 2 ms (an
// echo some 3 cells long) steered to 0 degrees, a fan of 31 beams, the CFAR
// at P_fa 1e-4 with 4 guard cells along range and 2 along azimuth, the
// tracking on.
std::string trackingIni()
{
    std::string ini = kChainIni;
    ini.replace(ini.find("EnableTracking = false"), 22, "EnableTracking = true");
    ini.replace(ini.find("TxBfSteeringDirectionSignal0 = 10"), 33, "TxBfSteeringDirectionSignal0 = 0");
    return ini + "SigGenPulseLength = 0.002\nSigGenMaximumPulseLength = 0.002\nRxBfFanWidth = 60\n"
                 "DetCfarFalseAlarmRate = 0.0001\nDetNumGuardCellsRange = 4\nDetNumGuardCellsAzimuth = 2\n";
}

// The projector frames of two runs: the same, whatever the hydrophones heard
// (the sonar's output peaks at 1).
void expectSameFrames(const std::vector<float>& a, const std::vector<float>& b)
{
    ASSERT_EQ(a.size(), b.size());
    double worst = 0.0;
    int first = -1;
    for (size_t i = 0; i < a.size(); ++i)
    {
        worst = std::max(worst, double(std::fabs(a[i] - b[i])));
        if (first < 0 && a[i] != b[i])
            first = int(i / (kProjectors * R));
    }
    // They agree to the last bit but for a leak of some 5e-11 (-200 dB of
    // the pulse) in the frames after the receive blanking.
    EXPECT_LT(worst, 1e-9) << "first differing frame " << first;
}

int nearestSpread(const std::vector<double>& spreads, double eta)
{
    int best = 0;
    for (int s = 1; s < int(spreads.size()); ++s)
        if (std::fabs(spreads[size_t(s)] - eta) < std::fabs(spreads[size_t(best)] - eta))
            best = s;
    return best;
}

TEST_F(SonarChainTest, SonarChainEchoToMap)
{
    writeConfigFile("sonar.ini", kChainIni);
    const int pings = 3;
    ChainRun sent;
    run({}, pings, sent);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(sent.steer, 35);
    // The first ping's pulse sets the gain; from the second on its peak is
    // the desired amplitude within 10 %.
    for (int k = 0; k < pings; ++k)
    {
        std::printf("ping %d: projector peak %.4f (desired %.4f)\n", k, sent.projPeak[size_t(k)], sent.desired);
        EXPECT_GT(sent.projPeak[size_t(k)], 0.0f);
        if (k >= 1)
        {
            EXPECT_NEAR(sent.projPeak[size_t(k)], sent.desired, 0.1f * sent.desired) << "ping " << k;
        }
    }
    const int cellSamples = 29;  // 1 m at 44.1 kHz and 1500 m/s
    // Calibration: a still target at 20 m in the same direction.
    std::vector<float> hyd;
    const std::vector<double> calDelay = echo(sent, 20.0, 10.0, 0.0, 0.125, 0.01, 3, hyd);
    ChainRun cal;
    run(hyd, pings, cal);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(calDelay.size(), size_t(pings));
    expectSameFrames(cal.proj, sent.proj);
    // The target: 120 m, +10 degrees, closing at 5 m/s.
    const std::vector<double> delay = echo(sent, 120.0, 10.0, 5.0, 0.125, 0.01, 5, hyd);
    ChainRun target;
    run(hyd, pings, target);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(delay.size(), size_t(pings));
    expectSameFrames(target.proj, sent.proj);
    const int wantSpread = nearestSpread(sent.spreads, sent.etaPlus5);
    EXPECT_EQ(wantSpread, 2);  // the factors descend: eta(-5), 1, eta(5)
    for (int k = 0; k < pings; ++k)
    {
        const Peak& c = cal.peaks[size_t(k)];
        const Peak& p = target.peaks[size_t(k)];
        const double predicted = c.cell + (delay[size_t(k)] - calDelay[size_t(k)]) / cellSamples;
        std::printf("ping %d: 20 m at cell %d beam %d spread %d; 120 m closing (delay %.1f samples) at cell %d "
                    "(predicted %.2f) beam %d spread %d\n",
                    k, c.cell, c.beam, c.spread, delay[size_t(k)], p.cell, predicted, p.beam, p.spread);
        EXPECT_EQ(c.beam, 35) << "ping " << k;
        EXPECT_EQ(c.spread, 1) << "ping " << k;
        EXPECT_LE(std::fabs(p.cell - std::round(predicted)), 1.0) << "ping " << k;
        EXPECT_LE(std::abs(p.beam - 35), 1) << "ping " << k;
        EXPECT_EQ(p.spread, wantSpread) << "ping " << k;
    }
}

// Localisation of 50 random targets (20 .. 180 m, -55 .. 55 degrees, -5 ..
// 5 m/s; one ping each, white noise of 0.1 against an echo of about 1 per
// hydrophone): range error in cells against the cell the delay predicts
// (latency calibrated at 20 m), direction error in degrees, the share in
// the spread nearest the target's Doppler factor.  Printed, not gated (the
// seed is fixed).
TEST_F(SonarChainTest, LocalisationOfRandomTargetsPrinted)
{
    writeConfigFile("sonar.ini", kChainIni);
    const int count = 50;
    ChainRun sent;
    run({}, 1, sent);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<float> hyd;
    const std::vector<double> calDelay = echo(sent, 20.0, 0.0, 0.0, 0.125, 0.01, 3, hyd);
    ChainRun cal;
    run(hyd, 1, cal);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(cal.peaks.size(), 1u);
    ASSERT_EQ(cal.peaks[0].beam, 30);
    writeRaw(m_folder + "proj.f32", sent.proj);
    std::ostringstream args;
    args << "txechoes " << m_folder << " " << kFs << " " << R << " 1500 " << sent.pingFrames << " 0.125 0.1 17 "
         << count << " 20 180 55 5";
    py(args.str());
    std::istringstream truth(readFileBytes(m_folder + "truth.txt"));
    const double c = 1500.0;
    double sumRange = 0.0, sumAzimuth = 0.0, worstRange = 0.0, worstAzimuth = 0.0;
    int rightSpread = 0, within = 0;
    for (int k = 0; k < count; ++k)
    {
        double range = 0.0, theta = 0.0, speed = 0.0, delay = 0.0;
        ASSERT_TRUE(truth >> range >> theta >> speed >> delay);
        ChainRun one;
        run(readRawValues<float>(m_folder + "hyd_" + std::to_string(k) + ".f32"), 1, one);
        ASSERT_FALSE(HasFatalFailure());
        const Peak& p = one.peaks[0];
        const double rangeError = p.cell - (cal.peaks[0].cell + (delay - calDelay[0]) / 29.0);
        const double azimuthError = (p.beam - 30) * 2.0 - theta;
        const double eta = (c - speed) / (c + speed);
        sumRange += rangeError * rangeError;
        sumAzimuth += azimuthError * azimuthError;
        worstRange = std::max(worstRange, std::fabs(rangeError));
        worstAzimuth = std::max(worstAzimuth, std::fabs(azimuthError));
        rightSpread += p.spread == nearestSpread(sent.spreads, eta) ? 1 : 0;
        within += std::fabs(rangeError) <= 1.5 && std::fabs(azimuthError) <= 2.0 ? 1 : 0;
    }
    std::printf("%d random targets: range error %.2f cells rms (largest %.2f), direction error %.2f degrees rms "
                "(largest %.2f), right spread %d of %d, within a cell and a beam step %d of %d\n",
                count, std::sqrt(sumRange / count), worstRange, std::sqrt(sumAzimuth / count), worstAzimuth,
                rightSpread, count, within, count);
}

// ------------------------------------------------ detection and tracking

// The sonar's own detection and tracking job over the chain: three targets
// (white noise 0.1 per hydrophone against echoes of about 1) in pings of
// 0.3 s, a CW pulse of 2 ms (an echo some 3 cells long), a fan of 31 beams.
// The CFAR (P_fa 1e-4, 4 guard cells along range, 2 along azimuth) and the
// connected-component contacts run in the job, inline and in a pool of two
// workers, for the spatial VI CFAR and the monoparametric temporal CFAR.
// After the CFAR's learning pings each target is a contact within one cell
// of the cell its delay predicts (latency calibrated at 20 m) and one beam
// of its direction in at least 80 % of the pings; the contacts' range
// counts half a round-trip cell.  The pool's jobs give the inline jobs'
// contacts.
TEST_F(SonarChainTest, SonarDetectAndTrackJob)
{
    // Inside the transmit beam (8 projectors steered to 0 degrees).
    const std::vector<Target> targets = {{60.0, -8.0, 3.0}, {100.0, 6.0, -4.0}, {150.0, 0.0, 2.0}};
    const int kTargets = 3, pings = 12;
    const std::string ini = trackingIni();
    TrackingScene scene;
    trackingScene(targets, pings, ini, scene);
    ASSERT_FALSE(HasFatalFailure());
    const ChainRun& sent = scene.sent;
    const ChainRun& cal = scene.cal;
    const std::vector<double>& calDelay = scene.calDelay;
    const std::vector<std::vector<double>>& delays = scene.delays;
    const double halfCell = 0.5 * 29.0 * 1500.0 / kFs;  // m of range per round-trip cell
    for (int type : {0, 1})
    {
        SCOPED_TRACE("CFAR type " + std::to_string(type));
        writeConfigFile("sonar.ini", ini + "DetCfarType = " + std::to_string(type) + "\n");
        std::vector<std::vector<std::pair<float, float>>> inlineContacts;  // per ping
        for (int iPool = 0; iPool < 2; ++iPool)
        {
            SCOPED_TRACE(iPool ? "pool of 2" : "no pool");
            if (iPool)
            {
                m_pool.reset(createJobPool(2, 16));
                setTovixJobPool(m_pool.get());
            }
            tTovixAlgCoreSonar* ps =
                TovixAlgCoreSonarInit(psRoot, psRootProfiler, R, kFs, kHydrophones, kProjectors, 0.0f);
            ASSERT_NE(ps, nullptr);
            if (ps->psDetection == nullptr || ps->psTracking == nullptr || ps->iNumRangeCells != 407 ||
                ps->iNumBeams != 31)
            {
                ADD_FAILURE() << "detection, tracking, 407 range cells or 31 beams missing";
                EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
                return;
            }
            std::vector<std::vector<bool>> hit(size_t(pings), std::vector<bool>(kTargets, false));
            std::vector<int> count(size_t(pings), 0);
            int tracks = 0;
            for (int k = 0; k < pings; ++k)
            {
                processPing(ps, scene.hyd, sent.pingFrames, k);
                TovixAlgCoreSonarWaitForDetection(ps);
                const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
                ASSERT_NE(psSet, nullptr);
                EXPECT_EQ(psSet->iPingNumber, k + 1);
                count[size_t(k)] = psSet->iNumContacts;
                {
                    for (int t = 0; t < kTargets; ++t)
                    {
                        const double cell = cal.peaks[0].cell + (delays[size_t(t)][size_t(k)] - calDelay[0]) / 29.0;
                        const double beam = (targets[t].theta + 30.0) / 2.0;
                        bool bFound = false;
                        for (int i = 0; i < psSet->iNumContacts && !bFound; ++i)
                        {
                            const tTovixAlgCoreSonarContactData& d = psSet->psContactData[i];
                            bFound = std::fabs(d.fRange / halfCell - std::round(cell)) <= 1.01 &&
                                     std::fabs((d.fAzimuth + 30.0) / 2.0 - beam) <= 1.01;
                        }
                        hit[size_t(k)][size_t(t)] = bFound;
                    }
                }
                tracks = psSet->iNumTracks;
                std::vector<std::pair<float, float>> mine;
                for (int i = 0; i < psSet->iNumContacts; ++i)
                    mine.emplace_back(psSet->psContactData[i].fRange, psSet->psContactData[i].fAzimuth);
                if (iPool == 0)
                    inlineContacts.push_back(mine);
                else
                    EXPECT_EQ(mine, inlineContacts[size_t(k)]) << "ping " << k;
                TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
            }
            // The temporal CFAR's learning pings, known after the first.
            const int learning = type == 0 ? 0 : int(ps->psDetection->psCfar->iNumLearningPings);
            int found[kTargets] = {0, 0, 0};
            int evaluated = 0, contacts = 0;
            for (int k = learning; k < pings; ++k)
            {
                ++evaluated;
                contacts += count[size_t(k)];
                for (int t = 0; t < kTargets; ++t)
                    found[t] += hit[size_t(k)][size_t(t)] ? 1 : 0;
            }
            std::printf("CFAR type %d, %s: %d learning pings, %d evaluated, %.1f contacts per ping, targets found in "
                        "%d, %d, %d pings; %d track lists after the last ping\n",
                        type, iPool ? "pool of 2" : "no pool", learning, evaluated,
                        double(contacts) / std::max(evaluated, 1), found[0], found[1], found[2], tracks);
            EXPECT_GE(evaluated, 3);
            for (int t = 0; t < kTargets; ++t)
                EXPECT_GE(found[t] * 5, evaluated * 4) << "target " << t;
            EXPECT_EQ(ps->iDroppedPings, 0);
            EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        }
        setTovixJobPool(nullptr);
        m_pool.reset();
    }
}

// ------------------------------------------ time stamps of tracked contacts

// One MCU filter step for mctrl_ref.py: the track, whether its prediction is
// new, T, the measured position; then the unit's state and covariance.
void logStep(std::string* pLog, int iTrackId, bool bNew, double T, const tTovixAlgCoreSonarTrackSnapshotContact& n,
             const tTovixAlgCoreSonarMainCtrlPredList* pl)
{
    const double kRad = 3.14159265358979323846 / 180.0;
    const double r = n.fRange, az = n.fAzimuth * kRad, el = n.fElevation * kRad;
    char ac[200];
    std::snprintf(ac, sizeof(ac), "kstep %d %d %.17g %.9g %.9g %.9g\nkgot %d", iTrackId, bNew ? 1 : 0, T,
                  double(float(r * std::sin(el) * std::cos(az))), double(float(r * std::sin(el) * std::sin(az))),
                  double(float(r * std::cos(el))), iTrackId);
    *pLog += ac;
    for (int i = 0; i < 9; ++i)
    {
        std::snprintf(ac, sizeof(ac), " %.9g", double(pl->pfStateEstX[i]));
        *pLog += ac;
    }
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
        {
            std::snprintf(ac, sizeof(ac), " %.9g", double(pl->ppfCovMatP[i][j]));
            *pLog += ac;
        }
    *pLog += "\n";
}

// Real detections only (no simulated tracks) through the sonar's job with
// the main control unit in cognitive mode, inline: one target closing at
// 4 m/s (CFAR at P_fa 1e-8: its contact alone, nearly every ping), and the
// three targets of the scene above at P_fa 1e-4 (clutter contacts, and
// lists that take two contacts of one ping, as the track initialisation
// deals them out).  The pings come pingFrames * R / fs apart (known here).
// Every contact the tracker appends carries its ping's time for its list:
// one interval for the ping the list was made in, one more per ping since;
// so a list's stamps never run back and contacts of later pings are later
// by whole intervals.  The unit steps every track with a new contact once
// per ping, none refused, over the pings since the contact its state
// stands at: its steps, replayed by mctrl_ref.py with T from the ping
// schedule and z from the contact, agree within 1e-4 (single-precision
// 9 x 9 products over 16 steps, as in the unit's own test).  The single
// target's prediction follows it (a prediction without filter steps would
// stay at its first position): its range falls in every ping, by at least
// 3/4 of the target's way over the run.
TEST_F(SonarChainTest, TrackedContactsCarryTheirPingTimes)
{
    struct Case
    {
        const char* pcName;
        std::vector<Target> targets;
        const char* pcFalseAlarmRate;
    };
    const Case cases[] = {
        {"one target closing at 4 m/s", {{120.0, 0.0, 4.0}}, "1e-8"},
        {"three targets in noise", {{60.0, -8.0, 3.0}, {100.0, 6.0, -4.0}, {150.0, 0.0, 2.0}}, "0.0001"},
    };
    const int pings = 16;
    const double halfCell = 0.5 * 29.0 * 1500.0 / kFs;  // m of range per round-trip cell
    std::string log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        std::string ini = trackingIni();
        ini.replace(ini.find("EnableMainControlUnit = false"), 29, "EnableMainControlUnit = true");
        ini.replace(ini.find("DetCfarFalseAlarmRate = 0.0001"), 30,
                    std::string("DetCfarFalseAlarmRate = ") + c.pcFalseAlarmRate);
        ini += "MctrlUnitEnableCognitiveMode = true\n";
        TrackingScene scene;
        trackingScene(c.targets, pings, ini, scene);
        ASSERT_FALSE(HasFatalFailure());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, R, kFs, kHydrophones, kProjectors, 0.0f);
        ASSERT_NE(ps, nullptr);
        if (ps->psTracking == nullptr || ps->psMctrlUnit == nullptr)
        {
            ADD_FAILURE() << "tracking or main control unit missing";
            EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
            return;
        }
        tTovixAlgCoreSonarMainCtrlPrediction* pp = ps->psMctrlUnit->psExtraction->psPrediction;
        const double interval = double(scene.sent.pingFrames) * R / kFs;
        EXPECT_NEAR(ps->fPingInterval, interval, 1e-6);
        std::map<int, int> made;     // track id -> ping its list was made in
        std::map<int, int> newest;   // track id -> its newest contact's number
        std::map<int, int> stateAt;  // track id -> ping of the contact its prediction stands at
        int steps = 0, laterPings = 0, samePing = 0;
        std::vector<double> followed, target;  // the single target's predicted and true range per ping
        for (int k = 0; k < pings; ++k)
        {
            SCOPED_TRACE("ping " + std::to_string(k));
            processPing(ps, scene.hyd, scene.sent.pingFrames, k);
            TovixAlgCoreSonarWaitForDetection(ps);
            const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
            ASSERT_NE(psSet, nullptr);
            for (int t = 0; t < psSet->iNumTracks; ++t)
            {
                const tTovixAlgCoreSonarTrackSnapshotList& L = psSet->psTracks[t];
                if (L.iNumContacts < 1)
                    continue;
                const tTovixAlgCoreSonarTrackSnapshotContact* pc = &psSet->psTrackContacts[L.iFirstContact];
                const bool bNew = made.count(L.iTrackId) == 0;
                if (bNew)
                    made[L.iTrackId] = k;
                for (int i = 1; i < L.iNumContacts; ++i)
                {
                    const double apart = (pc[i].fTimeStamp - pc[i - 1].fTimeStamp) / interval;
                    EXPECT_GE(apart, 0.0) << "track " << L.iTrackId << " contact " << pc[i].iContactNumber;
                    EXPECT_NEAR(apart, std::round(apart), 1e-3) << "track " << L.iTrackId;
                }
                const tTovixAlgCoreSonarTrackSnapshotContact& n = pc[L.iNumContacts - 1];
                if (!bNew && newest[L.iTrackId] == n.iContactNumber)
                    continue;  // nothing appended in this ping: no step
                // Appended in this ping: stamped with its time for the list.
                EXPECT_NEAR(n.fTimeStamp, (k - made[L.iTrackId] + 1) * interval, 1e-5) << "track " << L.iTrackId;
                for (int i = L.iNumContacts - 1; i > 0 && pc[i].iContactNumber > newest[L.iTrackId]; --i)
                    ++(pc[i].fTimeStamp > pc[i - 1].fTimeStamp ? laterPings : samePing);
                newest[L.iTrackId] = n.iContactNumber;
                // The unit's step: over the pings since its state's contact.
                const double T = bNew ? interval : (k - stateAt[L.iTrackId]) * interval;
                stateAt[L.iTrackId] = k;
                const tTovixAlgCoreSonarMainCtrlPredList* pl =
                    TovixAlgCoreSonarMainCtrlPredictionFindList(pp, L.iTrackId);
                ASSERT_NE(pl, nullptr) << "track " << L.iTrackId;
                logStep(&log, L.iTrackId, bNew, T, n, pl);
                ++steps;
                if (c.targets.size() == 1 && t == 0)
                {
                    followed.push_back(std::hypot(pl->pfStateEstX[0], pl->pfStateEstX[1]));
                    const double cell =
                        scene.cal.peaks[0].cell + (scene.delays[0][size_t(k)] - scene.calDelay[0]) / 29.0;
                    target.push_back(cell * halfCell);
                }
            }
            TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
        }
        std::printf("%s: %d tracks, %d filter steps (%d refused); appended contacts later than their predecessor: "
                    "%d, of the same ping: %d\n",
                    c.pcName, int(made.size()), steps, int(pp->iRefusedSteps), laterPings, samePing);
        EXPECT_EQ(pp->iRefusedSteps, 0);
        EXPECT_EQ(ps->iDroppedPings, 0);
        EXPECT_GT(laterPings, 0);
        if (c.targets.size() == 1)
        {
            ASSERT_EQ(followed.size(), size_t(pings));
            for (int k = 0; k < pings; ++k)
            {
                std::printf("ping %2d: target at %.2f m, its prediction at %.2f m\n", k, target[size_t(k)],
                            followed[size_t(k)]);
                if (k > 0)
                {
                    EXPECT_LT(followed[size_t(k)], followed[size_t(k - 1)]) << "ping " << k;
                }
            }
            EXPECT_GT(followed[0] - followed.back(), 0.75 * (target[0] - target.back()));
        }
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
    const std::string path = m_folder + "mctrl.log";
    writeFileBytes(path, log);
    const std::string result = runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/mctrl_ref.py"),
                                               m_folder + "mctrl_ref.py", TOVIX_TEST_SOURCE_DIR " " + path);
    double dMap = 1.0, dFilter = 1.0;
    int iDecision = -1;
    ASSERT_EQ(std::sscanf(result.c_str(), "%lf %lf %d", &dMap, &dFilter, &iDecision), 3) << result;
    std::printf("the unit's filter steps against the numpy model: %.3g relative\n", dFilter);
    EXPECT_LT(dFilter, 1e-4);
}

// ------------------------------------------------------- recorded pings

// Recorded pings drive the sonar through the underwater top at 240 kHz and
// 64 samples per frame: four files (Python writer) of 8 hydrophones and
// 3200 samples at 60 kHz, each a broadside echo (a Hann envelope of 2 ms,
// 20 ms into the ping, at the reader's centre frequency of 30 kHz) in
// complex noise; the reader plays them in turn, so its ping is 3200 / 60000
// s = 200 sonar frames, the sonar's ping interval.  The sonar sends a CW
// pulse of 30 kHz and 2 ms and correlates with it.  Over 20 pings the echo
// stays at the cell of the first ping +-1 (a ping one frame too long or a
// lost block would move it by a cell per ping) in the broadside beam.
TEST_F(SonarChainTest, RecordedPingsKeepTheEchoAtItsCell)
{
    const std::string folder = m_folder + "pelmaron/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/pelmaron_tone.py"), m_folder + "pelmaron_tone.py",
                    "echo " + folder + " 4 8 3200 60000 0.02 0.002 8000 300 7");
    writeConfigFile("pelmaron.ini", "NumberofHydrophons = 8\nSamplesperHydrophonPing = 3200\nCurentSamplerate = 60000\n"
                                    "DesiredSamplerate = 240000\nCentreFrequency = 30000\n");
    writeConfigFile("uwsigpro.ini", "SonarSignalProcessingActive = true\nbSonarEnabled = true\nbSonarActive = true\n"
                                    "bPelmaronEnabled = true\niFrameshiftTargetDetect = 64\n"
                                    "fSampleRateTargetDetect = 240000\n");
    writeConfigFile("sonar.ini", "EnableMainControlUnit = false\nEnableTracking = false\n"
                                 "RxBfUlaInterStaveDistance = 0.02\nSigGenSignal0Type = 1\n"
                                 "SigGenSignal0Frequency = 30000\nSigGenPulseLength = 0.002\n"
                                 "SigGenMaximumPulseLength = 0.002\nDetDetectionRange = 30\n"
                                 "MchCorrNumberSpreads = 1\nMchCorrMaxTargetSpeed = 0\nMchCorrMinTargetSpeed = 0\n");
    const int F = 64, H = 8, pings = 20;
    tTovixAlgCoreUwsigpro* ps = TovixAlgCoreUwsigproInit(psRoot, psRootProfiler, F, 240000.0f, H, H, 1, 2);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonar* psSonar = ps->psSonar;
    if (psSonar == nullptr || ps->psPelmaron == nullptr)
    {
        ADD_FAILURE() << "no sonar or no ping reader";
        EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
        return;
    }
    MapPeaks peaks;
    TovixAlgCoreSonarSetDetectionStage(psSonar, MapPeaks::stage, &peaks);
    TestRows<float> hyd(H, F, 0.5f), mic(1, F), proj(H, F), lsp(2, F);
    // The reader sets the sonar's ping interval in the first frame.
    TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
    const int pingFrames = int(std::lround(double(psSonar->fPingInterval) * 240000.0 / F));
    std::printf("ping of %d frames (%d between pings, %d detection frames, cells of %d samples, %d reader blocks)\n",
                pingFrames, psSonar->iFramesBetweenPings, psSonar->iDetectionFrames, psSonar->iRangeCellSamples,
                ps->psPelmaron->iFramesPerPing);
    EXPECT_EQ(pingFrames, 200);
    for (int n = 1; n < pings * pingFrames; ++n)
        TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
    TovixAlgCoreSonarWaitForDetection(psSonar);
    EXPECT_EQ(psSonar->iDroppedPings, 0);
    EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
    ASSERT_EQ(int(peaks.peaks.size()), pings);
    // 20 ms into the ping: 4800 samples, 75 cells of 64 samples, plus the
    // reader's and the chain's latency.
    const int first = peaks.peaks[0].cell;
    std::string cells;
    for (int k = 0; k < pings; ++k)
    {
        const Peak& p = peaks.peaks[size_t(k)];
        cells += " " + std::to_string(p.cell) + "/" + std::to_string(p.beam);
        EXPECT_LE(std::abs(p.cell - first), 1) << "ping " << k;
        EXPECT_EQ(p.beam, 30) << "ping " << k;
    }
    std::printf("cell/beam per ping:%s\n", cells.c_str());
    EXPECT_GE(first, 75);
}

}  // namespace sonar_chain
