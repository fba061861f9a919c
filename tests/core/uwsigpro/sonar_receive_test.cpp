// The sonar's receive chain module by module, against references that do
// not share its code:
// - the analysis and synthesis filterbanks: the window's closed form, and
//   an analysis and synthesis pair returning noise delayed by one frame
//   (delay and SNR measured by numpy);
// - the receive beamformer: plane waves of white noise from the numpy scene
//   model (tests/core/uwsigpro/sonar_scene.py) on linear and circular
//   arrays give the beam powers of numpy's delay-and-sum within 1e-4 of the
//   frame's largest power, the maximum at the beam nearest the arrival
//   direction, exact zeros outside the band;
// - the correlator: the magnitude frames equal the numpy model of the
//   ring-slot sums within 1e-4 of their maximum, and the plain correlation
//   once every partition is complete; copies that fill every partition,
//   several signals and spreads: every output frame equals the correlation
//   summed directly in double; a pulse delayed by D samples peaks at
//   the frame and sample D + R gives (the pair's delay) +-1; limited
//   correlation: gapless sectors as a table of cases, and row 0 made of the
//   sector owners' frames of an unlimited run;
// - the multichannel correlation: the Doppler factors and their spreads
//   (also in descending order);
// - the chain inside the sonar's ping cycle: the scene's echo lands in the
//   detector input at its range cell (latency calibrated at 20 m), beam and
//   Doppler spread; 30 random targets at 0 dB per hydrophone are localised
//   within a cell, an angular step and the right spread (at least 90 %);
//   a child that cannot be built fails the init and frees everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/correlator.h"
#include "core/uwsigpro/sonar/filterbanks.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace sonar_receive
{

const int R = 64;
const int N = 128;
const int K = 65;
const float kFs = 44100.0f;

template <typename T>
void writeRaw(const std::string& path, const std::vector<T>& values)
{
    writeFileBytes(path, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)));
}

// Complex rows with the T** view.
struct ComplexRows
{
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> rows;
    ComplexRows(int n, int k) : data(size_t(n), std::vector<tTovixAlgCoreComplex>(size_t(k))), rows(size_t(n))
    {
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = data[size_t(i)].data();
    }
    tTovixAlgCoreComplex** ptr() { return rows.data(); }
};

// A Hann-tapered chirp from f0 to f1 Hz over n samples.
std::vector<float> chirp(int n, double f0, double f1)
{
    std::vector<float> x(static_cast<size_t>(n));
    const double T = n / double(kFs);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / double(kFs);
        const double phase = 2.0 * M_PI * (f0 * t + 0.5 * (f1 - f0) / T * t * t);
        const double taper = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / n);
        x[size_t(i)] = float(taper * std::sin(phase));
    }
    return x;
}

class SonarReceiveTest : public CoreRootTest
{
protected:
    std::string script() const { return readFileBytes(TOVIX_TEST_SOURCE_DIR "/sonar_scene.py"); }
    std::string py(const std::string& args) { return runPythonScript(script(), m_folder + "sonar_scene.py", args); }
};

TEST_F(SonarReceiveTest, SqrtHannWindowClosedForm)
{
    // w[i] = sqrt((cos(2 pi (i + 1) / 129 - pi) + 1) / 2) times R over the
    // sum of their squares; that sum is N/2 + 1/2 = 64.5, so the squares of
    // the scaled window sum to 64^2 / 64.5 (as the common filterbanks scale
    // their windows).
    std::vector<float> w(N);
    TovixAlgCoreSonarSqrtHannWindow(w.data(), N, R);
    double raw = 0.0, energy = 0.0;
    for (int i = 0; i < N; ++i)
    {
        raw += (std::cos(2.0 * M_PI * (i + 1) / (N + 1) - M_PI) + 1.0) / 2.0;
        energy += double(w[size_t(i)]) * w[size_t(i)];
    }
    EXPECT_NEAR(raw, 64.5, 1e-9);
    EXPECT_NEAR(energy, 64.0 * 64.0 / 64.5, 1e-4);
    for (int i = 0; i < N; ++i)
    {
        EXPECT_NEAR(w[size_t(i)], 64.0 / 64.5 * std::sqrt((std::cos(2.0 * M_PI * (i + 1) / (N + 1) - M_PI) + 1.0) / 2.0),
                    1e-6)
            << i;
        EXPECT_EQ(w[size_t(i)], w[size_t(N - 1 - i)]) << i;
    }
}

// Noise through the sonar's analysis filterbank and its synthesis
// filterbank comes back one frame later.
TEST_F(SonarReceiveTest, AnalysisAndSynthesisReturnTheInputOneFrameLater)
{
    const int C = 2, frames = 200;
    MessageCapture messages;
    tTovixAlgCoreSonarPreprocFilterbank* psAna =
        TovixAlgCoreSonarPreprocFilterbankInit(psRoot, psRootProfiler, R, kFs, N, C);
    tTovixAlgCoreSonarSynthesisFilterbank* psSyn =
        TovixAlgCoreSonarSynthesisFilterbankInit(psRoot, psRootProfiler, C, N, R, kFs);
    ASSERT_NE(psAna, nullptr);
    ASSERT_NE(psSyn, nullptr);
    EXPECT_TRUE(messages.contains("Initialization of the analysis filterbank for sonar was successful", 0));
    EXPECT_EQ(psAna->iNumBins, K);
    std::mt19937 gen(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<std::vector<float>> in(C), out(C);
    TestRows<float> frameIn(C, R), frameOut(C, R);
    ComplexRows spectra(C, K);
    for (int t = 0; t < frames; ++t)
    {
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < R; ++n)
            {
                frameIn.data[size_t(c)][size_t(n)] = noise(gen);
                in[size_t(c)].push_back(frameIn.data[size_t(c)][size_t(n)]);
            }
        TovixAlgCoreSonarPreprocFilterbankProcess(psAna, frameIn.ptr(), spectra.ptr());
        TovixAlgCoreSonarSynthesisFilterbankProcess(psSyn, spectra.ptr(), frameOut.ptr());
        for (int c = 0; c < C; ++c)
            out[size_t(c)].insert(out[size_t(c)].end(), frameOut.data[size_t(c)].begin(),
                                  frameOut.data[size_t(c)].end());
    }
    for (int c = 0; c < C; ++c)
    {
        writeRaw(m_folder + "in.f32", in[size_t(c)]);
        writeRaw(m_folder + "out.f32", out[size_t(c)]);
        std::istringstream result(py("fbsnr " + m_folder + "in.f32 " + m_folder + "out.f32 64"));
        int delay = -1;
        double snr = 0.0;
        ASSERT_TRUE(result >> delay >> snr);
        std::printf("channel %d: delay %d samples, SNR %.1f dB\n", c, delay, snr);
        EXPECT_EQ(delay, R);
        // The two square-root Hann windows of span N + 1 overlap-add to 1
        // within about pi / (2 (N + 1)): some 40 dB.
        EXPECT_GT(snr, 35.0);
    }
    EXPECT_EQ(TovixAlgCoreSonarPreprocFilterbankFree(psAna), 0);
    EXPECT_EQ(TovixAlgCoreSonarSynthesisFilterbankFree(psSyn), 0);
}

TEST_F(SonarReceiveTest, PlaneWaveBeamPowersEqualNumpyDelayAndSum)
{
    struct Case
    {
        const char* name;
        const char* array;    // the scene's array
        const char* config;   // the setup's keys ("" none: linear, 0.03 m)
        float spacing;        // m, or the radius
        int elements;
        float theta;          // degrees
        int window;
        int nearestBeam;
    };
    const Case cases[] = {
        {"linear, rectangular, +10 degrees", "ula", "", 0.03f, 16, 10.0f, 0, 35},
        {"linear, Hann, -23.3 degrees", "ula", "", 0.03f, 16, -23.3f, 1, 18},
        {"linear, Blackman, +50.6 degrees", "ula", "", 0.03f, 8, 50.6f, 3, 55},
        {"circular, rectangular, +37.4 degrees", "circ", "RxBfArrayType = 1\nRxBfCaRadius = 0.05\n", 0.05f, 12,
         37.4f, 0, 49},
    };
    const int B = 61, frames = 12, k0 = 5, k1 = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreConfig* psList = nullptr;
        if (c.config[0] != 0)
        {
            writeConfigFile("array.ini", c.config);
            psList = TovixAlgCoreConfigLoad("array.ini");
            ASSERT_NE(psList, nullptr);
        }
        tTovixAlgCoreUwsigproCommonArray* psArray = TovixAlgCoreUwsigproCommonArrayParamsInit(
            psRoot, psRootProfiler, psList, "RxBf", "Receive Array Setup", R, kFs, B, c.elements);
        TovixAlgCoreConfigFree(psList);
        ASSERT_NE(psArray, nullptr);
        tTovixAlgCoreSonarPreprocFilterbank* psAna =
            TovixAlgCoreSonarPreprocFilterbankInit(psRoot, psRootProfiler, R, kFs, N, c.elements);
        tTovixAlgCoreSonarReceiveBeamformer* psBf = TovixAlgCoreSonarReceiveBeamformerInit(
            psRoot, psRootProfiler, psArray, c.elements, 1500.0f, 2.0f, B, K, N, R, kFs, k0, k1, 120.0f, c.window);
        ASSERT_NE(psAna, nullptr);
        ASSERT_NE(psBf, nullptr);
        std::ostringstream args;
        args << "planewave " << m_folder << " " << c.elements << " " << R << " " << kFs << " " << frames << " "
             << c.array << " " << c.spacing << " " << c.theta << " " << c.window << " " << B << " 2 1500 " << k0
             << " " << k1 << " 11";
        py(args.str());
        const std::vector<float> hyd = readRawValues<float>(m_folder + "hyd.f32");
        const std::vector<double> power = readRawValues<double>(m_folder + "power.f64");
        ASSERT_EQ(hyd.size(), size_t(frames * c.elements * R));
        ASSERT_EQ(power.size(), size_t(frames * B));
        TestRows<float> in(c.elements, R);
        ComplexRows spectra(c.elements, K), beams(B, K);
        std::vector<float> mine(B);
        double worst = 0.0;
        for (int t = 0; t < frames; ++t)
        {
            for (int e = 0; e < c.elements; ++e)
                for (int n = 0; n < R; ++n)
                    in.data[size_t(e)][size_t(n)] = hyd[size_t((t * c.elements + e) * R + n)];
            TovixAlgCoreSonarPreprocFilterbankProcess(psAna, in.ptr(), spectra.ptr());
            TovixAlgCoreSonarReceiveBeamformerProcess(psBf, mine.data(), spectra.ptr(), beams.ptr());
            const double* ref = &power[size_t(t * B)];
            const double peak = *std::max_element(ref, ref + B);
            for (int b = 0; b < B; ++b)
            {
                worst = std::max(worst, std::fabs(mine[size_t(b)] - ref[b]) / peak);
                ASSERT_NEAR(mine[size_t(b)], ref[b], 1e-4 * peak) << "frame " << t << ", beam " << b;
            }
            if (t >= 2)  // the history is full
            {
                EXPECT_EQ(std::max_element(mine.begin(), mine.end()) - mine.begin(), c.nearestBeam) << "frame " << t;
            }
            for (int b = 0; b < B; ++b)
                for (int k = 0; k < K; ++k)
                    if (k < k0 || k > k1)
                    {
                        ASSERT_EQ(beams.data[size_t(b)][size_t(k)].re, 0.0f);
                        ASSERT_EQ(beams.data[size_t(b)][size_t(k)].im, 0.0f);
                    }
        }
        std::printf("%s: largest difference %.3g of the frame's largest power\n", c.name, worst);
        EXPECT_EQ(TovixAlgCoreSonarReceiveBeamformerFree(psBf), 0);
        EXPECT_EQ(TovixAlgCoreSonarPreprocFilterbankFree(psAna), 0);
        EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(psArray), 0);
    }
}

TEST_F(SonarReceiveTest, BeamformerEdgeCases)
{
    // One hydrophone, rectangular window: every beam is that hydrophone's band.
    tTovixAlgCoreUwsigproCommonArray* psArray = TovixAlgCoreUwsigproCommonArrayParamsInit(
        psRoot, psRootProfiler, nullptr, "RxBf", "Receive Array Setup", R, kFs, 61, 1);
    ASSERT_NE(psArray, nullptr);
    tTovixAlgCoreSonarReceiveBeamformer* psBf = TovixAlgCoreSonarReceiveBeamformerInit(
        psRoot, psRootProfiler, psArray, 1, 1500.0f, 2.0f, 61, K, N, R, kFs, 5, 64, 120.0f, 0);
    ASSERT_NE(psBf, nullptr);
    ComplexRows hyd(1, K), beams(61, K);
    for (int k = 0; k < K; ++k)
        hyd.data[0][size_t(k)] = {float(k), -0.5f * float(k)};
    std::vector<float> power(61);
    TovixAlgCoreSonarReceiveBeamformerProcess(psBf, power.data(), hyd.ptr(), beams.ptr());
    double band = 0.0;
    for (int k = 5; k <= 64; ++k)
        band += 1.25 * k * k;
    for (int b = 0; b < 61; ++b)
    {
        EXPECT_NEAR(power[size_t(b)], band / 65.0, 1e-6 * band);
        for (int k = 5; k <= 64; ++k)
        {
            EXPECT_NEAR(beams.data[size_t(b)][size_t(k)].re, float(k), 1e-4f);
            EXPECT_NEAR(beams.data[size_t(b)][size_t(k)].im, -0.5f * float(k), 1e-4f);
        }
    }
    EXPECT_EQ(TovixAlgCoreSonarReceiveBeamformerFree(psBf), 0);
    // A band that reaches past the spectrum is refused.
    EXPECT_EQ(TovixAlgCoreSonarReceiveBeamformerInit(psRoot, psRootProfiler, psArray, 1, 1500.0f, 2.0f, 61, K, N, R,
                                                     kFs, 5, 65, 120.0f, 0),
              nullptr);
    EXPECT_EQ(TovixAlgCoreUwsigproCommonArrayParamsFree(psArray), 0);
}

// Drives one correlator with beam spectra made from time signals by the
// sonar's analysis filterbank and a copy fed frame by frame as the
// multichannel correlation feeds it (frames 1 .. P + 1, a zero frame at
// P + 2).
struct CorrelatorRun
{
    tTovixAlgCoreSonarCorrelation* ps = nullptr;
    tTovixAlgCoreSonarPreprocFilterbank* psAna = nullptr;
    int B = 0, S = 1, signals = 1, P = 0;
    std::vector<std::vector<std::vector<float>>> out;  // [frames][signal * spreads * beams][R]
    std::vector<std::vector<float>> beamFrames;        // beam 0's frames as the correlator saw them
    std::vector<std::vector<float>> beamSignals;       // [beams][frames * R] every beam as the correlator saw it
};

void runCorrelator(CorrelatorRun& run, const std::vector<std::vector<float>>& beamSignals,
                   const std::vector<std::vector<float>>& copies, int frames, const int* piSteer, int iSteerCount,
                   int iType, float fWidth)
{
    tTovixAlgCoreSonarCorrelation* ps = run.ps;
    const int B = run.B, S = run.S, I = run.signals, P = run.P;
    TestRows<float> in(B, R);
    ComplexRows spectra(B, K);
    // [signals][spreads][2][R] copies' frames, counts.
    std::vector<std::vector<float>> frameStore(size_t(I * S * 2), std::vector<float>(R));
    std::vector<float*> l2(static_cast<size_t>(I * S * 2));
    std::vector<float**> l1(static_cast<size_t>(I * S));
    std::vector<float***> l0(static_cast<size_t>(I));
    for (size_t j = 0; j < l2.size(); ++j)
        l2[j] = frameStore[j].data();
    for (int i = 0; i < I; ++i)
    {
        for (int s = 0; s < S; ++s)
            l1[size_t(i * S + s)] = &l2[size_t((i * S + s) * 2)];
        l0[size_t(i)] = &l1[size_t(i * S)];
    }
    TestRows<T_INT> count(I, S, 0), fresh(I, S, 0);
    std::vector<std::vector<float>> outStore(size_t(I * S * B), std::vector<float>(R, -1.0f));
    std::vector<float*> o2(static_cast<size_t>(I * S * B));
    std::vector<float**> o1(static_cast<size_t>(I * S));
    std::vector<float***> o0(static_cast<size_t>(I));
    for (size_t j = 0; j < o2.size(); ++j)
        o2[j] = outStore[j].data();
    for (int i = 0; i < I; ++i)
    {
        for (int s = 0; s < S; ++s)
            o1[size_t(i * S + s)] = &o2[size_t((i * S + s) * B)];
        o0[size_t(i)] = &o1[size_t(i * S)];
    }
    const T_INT steerCount = iSteerCount;
    for (int d = 0; d < frames; ++d)
    {
        for (int b = 0; b < B; ++b)
            for (int n = 0; n < R; ++n)
                in.data[size_t(b)][size_t(n)] = beamSignals[size_t(b)][size_t(d * R + n)];
        TovixAlgCoreSonarPreprocFilterbankProcess(run.psAna, in.ptr(), spectra.ptr());
        for (int i = 0; i < I; ++i)
            for (int s = 0; s < S; ++s)
            {
                fresh.data[size_t(i)][size_t(s)] = 0;
                if (d >= 1 && d <= P + 2)
                {
                    const std::vector<float>& copy = copies[size_t(i * S + s)];
                    for (int n = 0; n < R; ++n)
                    {
                        const size_t at = size_t((d - 1) * R + n);
                        frameStore[size_t((i * S + s) * 2)][size_t(n)] =
                            d <= P + 1 && at < copy.size() ? copy[at] : 0.0f;
                    }
                    fresh.data[size_t(i)][size_t(s)] = 1;
                    ++count.data[size_t(i)][size_t(s)];
                }
            }
        TovixAlgCoreSonarCorrelationProcess(ps, l0.data(), count.ptr(), fresh.ptr(), spectra.ptr(), d, o0.data(),
                                            &steerCount, piSteer, 2.0f, 2.0f, iType, 0, 1.0f, fWidth);
        run.out.push_back(outStore);
        run.beamFrames.emplace_back(ps->ppfBeamTimedom[0], ps->ppfBeamTimedom[0] + R);
        run.beamSignals.resize(size_t(B));
        for (int b = 0; b < B; ++b)
            run.beamSignals[size_t(b)].insert(run.beamSignals[size_t(b)].end(), ps->ppfBeamTimedom[b],
                                              ps->ppfBeamTimedom[b] + R);
    }
}

class SonarCorrelatorTest : public SonarReceiveTest
{
protected:
    CorrelatorRun make(int B, int signals, int P, int k0, int k1, bool limited, bool gapless, bool prevent)
    {
        CorrelatorRun run;
        run.B = B;
        run.signals = signals;
        run.P = P;
        run.ps = TovixAlgCoreSonarCorrelationInit(psRoot, psRootProfiler, R, kFs, N, B, 460 * R, k0, k1, P, signals,
                                                  1, 2, limited, gapless, prevent);
        run.psAna = TovixAlgCoreSonarPreprocFilterbankInit(psRoot, psRootProfiler, R, kFs, N, B);
        EXPECT_NE(run.ps, nullptr);
        EXPECT_NE(run.psAna, nullptr);
        return run;
    }
    void release(CorrelatorRun& run)
    {
        EXPECT_EQ(TovixAlgCoreSonarCorrelationFree(run.ps), 0);
        EXPECT_EQ(TovixAlgCoreSonarPreprocFilterbankFree(run.psAna), 0);
    }
};

TEST_F(SonarCorrelatorTest, PartitionsAndRingForATenFramePulse)
{
    CorrelatorRun run = make(2, 1, 10, 5, 64, false, true, false);
    ASSERT_NE(run.ps, nullptr);
    EXPECT_EQ(run.ps->iNumPartitions, 12);
    EXPECT_EQ(run.ps->iOverlap, 64);
    EXPECT_EQ(run.ps->iFramesPerFft, 2);
    release(run);
}

// The magnitude frames against the numpy ring model (every frame) and the
// plain correlation (from frame M on), for the full spectrum and a band.
TEST_F(SonarCorrelatorTest, MagnitudesEqualTheNumpyRingModel)
{
    struct Case
    {
        const char* name;
        int k0, k1;
        bool direct;  // the band is the whole spectrum: the plain correlation holds
    };
    const Case cases[] = {{"whole spectrum", 0, 64, true}, {"band 5 .. 60", 5, 60, false}};
    const int P = 6, frames = 40, D = 700;
    const std::vector<float> pulse = chirp(P * R, 3000.0, 15000.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CorrelatorRun run = make(2, 1, P, c.k0, c.k1, false, true, false);
        ASSERT_NE(run.ps, nullptr);
        std::mt19937 gen(3);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        std::vector<std::vector<float>> beams(2, std::vector<float>(size_t(frames * R)));
        for (int b = 0; b < 2; ++b)
            for (int n = 0; n < frames * R; ++n)
            {
                const int at = n - D - 300 * b;
                beams[size_t(b)][size_t(n)] =
                    noise(gen) + (at >= 0 && at < int(pulse.size()) ? pulse[size_t(at)] : 0.0f);
            }
        runCorrelator(run, beams, {pulse}, frames, nullptr, 0, 1, 0.0f);
        // The model's inputs: beam 0 as the correlator saw it, the copy's
        // frame of each window frame (NaN: none).
        std::vector<float> beamFrames, refFrames;
        for (int d = 0; d < frames; ++d)
        {
            beamFrames.insert(beamFrames.end(), run.beamFrames[size_t(d)].begin(), run.beamFrames[size_t(d)].end());
            for (int n = 0; n < R; ++n)
            {
                const size_t at = size_t((d - 1) * R + n);
                refFrames.push_back(d < 1 || d > P + 2 ? NAN : (d <= P + 1 && at < pulse.size() ? pulse[at] : 0.0f));
            }
        }
        writeRaw(m_folder + "beam.f32", beamFrames);
        writeRaw(m_folder + "ref.f32", refFrames);
        const int M = P + 2;
        std::ostringstream args;
        args << "ring " << m_folder << " " << R << " " << M << " " << c.k0 << " " << c.k1 << " " << frames;
        py(args.str());
        const std::vector<double> model = readRawValues<double>(m_folder + "corr.f64");
        const std::vector<double> direct = readRawValues<double>(m_folder + "direct.f64");
        ASSERT_EQ(model.size(), size_t(frames * R));
        const double peak = *std::max_element(model.begin(), model.end());
        ASSERT_GT(peak, 1.0);
        double worst = 0.0, worstDirect = 0.0;
        for (int d = 0; d < frames; ++d)
            for (int m = 0; m < R; ++m)
            {
                const double mine = run.out[size_t(d)][0][size_t(m)];
                worst = std::max(worst, std::fabs(mine - model[size_t(d * R + m)]) / peak);
                ASSERT_NEAR(mine, model[size_t(d * R + m)], 1e-4 * peak) << "frame " << d << ", sample " << m;
                if (c.direct && d >= M)
                {
                    worstDirect = std::max(worstDirect, std::fabs(mine - direct[size_t(d * R + m)]) / peak);
                    ASSERT_NEAR(mine, direct[size_t(d * R + m)], 1e-4 * peak) << "frame " << d << ", sample " << m;
                }
            }
        std::printf("%s: largest difference %.3g (ring model), %.3g (plain correlation) of the peak %.1f\n", c.name,
                    worst, worstDirect, peak);
        release(run);
    }
}

// A pulse D samples late peaks at lag D + R (the filterbank pair's delay):
// frame floor(lag / R) + M - 1, sample lag mod R.
TEST_F(SonarCorrelatorTest, DelayedPulsePeaksAtTheExpectedFrameAndSample)
{
    const int P = 7, frames = 60, M = P + 2;
    const std::vector<float> pulse = chirp(P * R, 2000.0, 20000.0);
    for (int D : {0, 333, 1000, 1777, 2500})
    {
        SCOPED_TRACE(D);
        CorrelatorRun run = make(1, 1, P, 5, 64, false, true, false);
        ASSERT_NE(run.ps, nullptr);
        std::vector<std::vector<float>> beams(1, std::vector<float>(size_t(frames * R)));
        for (int n = 0; n < frames * R; ++n)
        {
            const int at = n - D;
            beams[0][size_t(n)] = at >= 0 && at < int(pulse.size()) ? pulse[size_t(at)] : 0.0f;
        }
        runCorrelator(run, beams, {pulse}, frames, nullptr, 0, 1, 0.0f);
        int bestFrame = -1, bestSample = -1;
        float best = -1.0f;
        for (int d = 0; d < frames; ++d)
            for (int m = 0; m < R; ++m)
                if (run.out[size_t(d)][0][size_t(m)] > best)
                {
                    best = run.out[size_t(d)][0][size_t(m)];
                    bestFrame = d;
                    bestSample = m;
                }
        const int lag = D + R;
        const int found = (bestFrame - M + 1) * R + bestSample;
        std::printf("pulse %d samples late: peak in frame %d, sample %d (expected frame %d, sample %d)\n", D,
                    bestFrame, bestSample, lag / R + M - 1, lag % R);
        EXPECT_NEAR(found, lag, 1) << "frame " << bestFrame << ", sample " << bestSample;
        release(run);
    }
}

// Every partition counts: copies that fill all P + 1 frames the
// multichannel correlation hands over (a stretched copy runs into the frame
// after the pulse), several signals and spreads, pulses of 1 to 10 frames.
// From frame M on every output frame of every signal, spread and beam equals
// the plain correlation of the beam with its copy, summed directly in double
// (lag (T - M + 1) R + m), within 1e-4 of the case's peak.
TEST_F(SonarCorrelatorTest, EveryPartitionEntersTheDirectCorrelation)
{
    struct Case
    {
        const char* name;
        int P, signals, spreads;
        int delay;  // samples of the echo in beam 0 (beam 1: 300 later)
    };
    const Case cases[] = {
        {"one-frame pulse", 1, 1, 1, 200},
        {"four frames, 2 signals x 3 spreads", 4, 2, 3, 650},
        {"seven frames, 1 signal x 2 spreads", 7, 1, 2, 1000},
        {"ten frames, 3 signals", 10, 3, 1, 77},
    };
    const int B = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int M = c.P + 2, frames = 3 * M + 20, C = c.signals * c.spreads;
        CorrelatorRun run;
        run.B = B;
        run.S = c.spreads;
        run.signals = c.signals;
        run.P = c.P;
        run.ps = TovixAlgCoreSonarCorrelationInit(psRoot, psRootProfiler, R, kFs, N, B, 460 * R, 0, K - 1, c.P,
                                                  c.signals, c.spreads, 2, 0, 1, 0);
        run.psAna = TovixAlgCoreSonarPreprocFilterbankInit(psRoot, psRootProfiler, R, kFs, N, B);
        ASSERT_NE(run.ps, nullptr);
        ASSERT_NE(run.psAna, nullptr);
        // Copy j: a chirp over all P + 1 frames, its own band.
        std::vector<std::vector<float>> copies;
        for (int j = 0; j < C; ++j)
            copies.push_back(chirp((c.P + 1) * R, 2000.0 + 1500.0 * j, 9000.0 + 2000.0 * j));
        std::mt19937 gen(11);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        std::vector<std::vector<float>> beams(size_t(B), std::vector<float>(size_t(frames * R)));
        for (int b = 0; b < B; ++b)
            for (int n = 0; n < frames * R; ++n)
            {
                float v = noise(gen);
                for (int j = 0; j < C; ++j)
                {
                    const int at = n - c.delay - 300 * b - 40 * j;
                    v += at >= 0 && at < int(copies[size_t(j)].size()) ? copies[size_t(j)][size_t(at)] : 0.0f;
                }
                beams[size_t(b)][size_t(n)] = v;
            }
        runCorrelator(run, beams, copies, frames, nullptr, 0, 1, 0.0f);
        ASSERT_EQ(run.beamSignals.size(), size_t(B));
        // The copy as the correlator received it: frames 1 .. P + 1, then
        // the zero frame.
        const int L = (c.P + 2) * R;
        for (int j = 0; j < C; ++j)
        {
            std::vector<double> ref(size_t(L), 0.0);
            for (size_t n = 0; n < copies[size_t(j)].size(); ++n)
                ref[n] = copies[size_t(j)][n];
            for (int b = 0; b < B; ++b)
            {
                const std::vector<float>& x = run.beamSignals[size_t(b)];
                std::vector<double> want(size_t(frames * R), 0.0);
                double peak = 0.0;
                for (int T = M; T < frames; ++T)
                    for (int m = 0; m < R; ++m)
                    {
                        const long lag = long(T - M + 1) * R + m;
                        double acc = 0.0;
                        for (int n = 0; n < L; ++n)
                        {
                            const long at = lag + n;
                            if (at >= 0 && at < long(x.size()))
                                acc += double(x[size_t(at)]) * ref[size_t(n)];
                        }
                        want[size_t(T * R + m)] = std::fabs(acc);
                        peak = std::max(peak, std::fabs(acc));
                    }
                ASSERT_GT(peak, 1.0) << "copy " << j << ", beam " << b;
                double worst = 0.0;
                for (int T = M; T < frames; ++T)
                    for (int m = 0; m < R; ++m)
                        worst = std::max(worst, std::fabs(double(run.out[size_t(T)][size_t(j * B + b)][size_t(m)]) -
                                                          want[size_t(T * R + m)]));
                EXPECT_LE(worst, 1e-4 * peak) << "copy " << j << ", beam " << b << ", peak " << peak;
            }
        }
        release(run);
    }
}

// The profiler tree: the correlation's node holds its five stage nodes in
// order, each measured when its stage runs (the zeroing in a window's first
// call, the partitions while the copies can still arrive, the other three
// in every call); they go with the module.
TEST_F(SonarCorrelatorTest, ProfilerNodesOfTheStages)
{
    const int P = 7, M = P + 2, frames = 20;
    CorrelatorRun run = make(3, 1, P, 5, 64, false, true, false);
    ASSERT_NE(run.ps, nullptr);
    const struct
    {
        const char* pcName;
        const char* pcDescription;
        int iCalls;
    } asStages[] = {{"One", "Buff to zero", 1},
                    {"Two", "Tranf. inc. sig", frames},
                    {"Three", "Transf siggen sig", M + 1},
                    {"4", "Multiply", frames},
                    {"Five", "Output signal", frames}};
    std::vector<std::vector<float>> beams(3, std::vector<float>(size_t(frames * R), 0.25f));
    runCorrelator(run, beams, {chirp(P * R, 2000.0, 20000.0)}, frames, nullptr, 0, 1, 0.0f);
    const tTovixAlgCoreProfiler* p = TovixAlgCoreProfilerGetNext(run.ps->psProfiler);
    for (const auto& stage : asStages)
    {
        SCOPED_TRACE(stage.pcName);
        // In stage order, ahead of the synthesis filterbank's node.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->psParent, run.ps->psProfiler);
        EXPECT_STREQ(TovixAlgCoreProfilerGetName(p), stage.pcName);
        EXPECT_STREQ(TovixAlgCoreProfilerGetDescription(p), stage.pcDescription);
        EXPECT_EQ(p->iCallCount, stage.iCalls);
        p = TovixAlgCoreProfilerGetNext(p);
    }
    EXPECT_EQ(run.ps->psProfiler->iCallCount, frames);
    release(run);
    for (const tTovixAlgCoreProfiler* q = psRootProfiler; q != nullptr; q = TovixAlgCoreProfilerGetNext(q))
        for (const auto& stage : asStages)
            EXPECT_STRNE(TovixAlgCoreProfilerGetDescription(q), stage.pcDescription);
}

TEST_F(SonarCorrelatorTest, RanksAndSectors)
{
    T_INT rank[4], signalOfRank[4];
    const T_INT steer[4] = {30, 10, 30, 5};
    TovixAlgCoreSonarCorrelationRank(steer, rank, signalOfRank, 4);
    EXPECT_EQ(std::vector<int>(rank, rank + 4), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_EQ(std::vector<int>(signalOfRank, signalOfRank + 4), (std::vector<int>{3, 1, 0, 2}));

    struct Case
    {
        const char* name;
        bool limited, gapless, prevent;
        int type;
        float width;
        std::vector<int> steer;
        std::vector<std::pair<int, int>> ranges;
    };
    const Case cases[] = {
        {"no limited correlation", false, true, true, 1, 20.0f, {10, 30, 50}, {{0, 60}, {0, 60}, {0, 60}}},
        {"omnidirectional", true, true, true, 3, 20.0f, {10, 30, 50}, {{0, 60}, {0, 60}, {0, 60}}},
        {"plain sectors", true, false, false, 1, 20.0f, {10, 30, 50}, {{5, 15}, {25, 35}, {45, 55}}},
        {"gapless, no overlap", true, true, true, 1, 20.0f, {10, 30, 50}, {{0, 20}, {21, 40}, {41, 60}}},
        {"gapless, no overlap, out of order", true, true, true, 0, 20.0f, {50, 10, 30}, {{41, 60}, {0, 20}, {21, 40}}},
        {"gapless, widened to the plain sectors", true, true, false, 1, 60.0f, {10, 30, 50},
         {{-5, 25}, {15, 45}, {35, 65}}},
        {"gapless, equal directions", true, true, true, 1, 20.0f, {30, 30, 50}, {{0, 30}, {30, 40}, {41, 60}}},
    };
    CorrelatorRun run = make(61, 3, 5, 5, 64, false, false, false);
    ASSERT_NE(run.ps, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        run.ps->bLimitedCorr = c.limited;
        run.ps->bGaplessBeams = c.gapless;
        run.ps->bPreventOverlapping = c.prevent;
        T_INT r[3], sr[3];
        TovixAlgCoreSonarCorrelationRank(c.steer.data(), r, sr, 3);
        for (int i = 0; i < 3; ++i)
        {
            T_INT lo = 0, hi = 0;
            TovixAlgCoreSonarCorrelationBeamRange(run.ps, i, i, c.steer.data(), 3, r, sr, 2.0f, 2.0f, c.type, c.width,
                                                  &lo, &hi);
            EXPECT_EQ(lo, c.ranges[size_t(i)].first) << "signal " << i;
            EXPECT_EQ(hi, c.ranges[size_t(i)].second) << "signal " << i;
        }
    }
    release(run);
}

// Limited correlation with gapless, non-overlapping sectors: row 0 holds,
// beam by beam, the frame of the signal whose sector it lies in (the
// unlimited run's), written once; with overlapping sectors the sum; beams
// outside every sector read zeros; in pseudo-omni mode each signal serves
// every third beam area.
TEST_F(SonarCorrelatorTest, LimitedCorrelationRowZeroFromTheSectorOwners)
{
    const int B = 61, P = 4, frames = 24;
    std::vector<std::vector<float>> copies;
    copies.push_back(chirp(P * R, 3000.0, 9000.0));
    copies.push_back(chirp(P * R, 9000.0, 15000.0));
    copies.push_back(chirp(P * R, 15000.0, 21000.0));
    std::mt19937 gen(5);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<std::vector<float>> beams(size_t(B), std::vector<float>(size_t(frames * R)));
    for (auto& beam : beams)
        for (float& v : beam)
            v = noise(gen);
    const T_INT steer[3] = {10, 30, 50};
    CorrelatorRun all = make(B, 3, P, 5, 64, false, true, true);
    ASSERT_NE(all.ps, nullptr);
    runCorrelator(all, beams, copies, frames, steer, 3, 1, 20.0f);
    struct Case
    {
        const char* name;
        bool gapless, prevent;
        int type;
        std::vector<T_INT> steer;  // the active steering table
        // signals correlated on beam b
        std::vector<int> (*owners)(int b);
    };
    const Case cases[] = {
        {"gapless, no overlap", true, true, 1, {10, 30, 50},
         [](int b) { return std::vector<int>{b <= 20 ? 0 : (b <= 40 ? 1 : 2)}; }},
        {"plain sectors", false, false, 1, {10, 30, 50},
         [](int b) {
             std::vector<int> v;
             for (int i = 0; i < 3; ++i)
                 if (b >= 5 + 20 * i && b <= 15 + 20 * i)
                     v.push_back(i);
             return v;
         }},
        // Six beam areas of 10 beams; signal i serves areas i and i + 3.
        {"pseudo-omni, six areas", true, true, 2, {5, 15, 25, 35, 45, 55},
         [](int b) { return b < 60 ? std::vector<int>{(b / 10) % 3} : std::vector<int>{}; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CorrelatorRun lim = make(B, 3, P, 5, 64, true, c.gapless, c.prevent);
        ASSERT_NE(lim.ps, nullptr);
        runCorrelator(lim, beams, copies, frames, c.steer.data(), int(c.steer.size()), c.type, 20.0f);
        for (int d = 0; d < frames; ++d)
            for (int b = 0; b < B; ++b)
            {
                const std::vector<int> owners = c.owners(b);
                for (int m = 0; m < R; ++m)
                {
                    double want = 0.0;
                    for (int i : owners)
                        want += all.out[size_t(d)][size_t(i * B + b)][size_t(m)];
                    ASSERT_NEAR(lim.out[size_t(d)][size_t(b)][size_t(m)], want, 1e-5 * (1.0 + want))
                        << "frame " << d << ", beam " << b << ", sample " << m;
                }
            }
        release(lim);
    }
    release(all);
}

TEST_F(SonarReceiveTest, DopplerFactorsAndSpreads)
{
    writeConfigFile("sonar.ini", "MchCorrMaxTargetSpeed = 10\nMchCorrMinTargetSpeed = -10\nMchCorrNumberSpreads = 3\n");
    tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, R, kFs, 4, 2, 0.0f);
    ASSERT_NE(ps, nullptr);
    // c = 1500, own speed 0: eta(10) = 1490 / 1510.
    EXPECT_NEAR(TovixAlgCoreSonarSpeedToDopplerFactor(ps, 10.0f), 0.98675, 5e-6);
    // 0.98675 is eta to five digits: 5e-6 in eta is 4 mm/s.
    EXPECT_NEAR(TovixAlgCoreSonarDopplerFactorToSpeed(ps, 0.98675f), 10.0, 5e-3);
    EXPECT_NEAR(TovixAlgCoreSonarDopplerFactorToSpeed(ps, TovixAlgCoreSonarSpeedToDopplerFactor(ps, 10.0f)), 10.0,
                1e-4);
    // The closing speed gives the smaller factor: the spreads descend.
    ASSERT_NE(ps->psMchCorr, nullptr);
    const tTovixAlgCoreCommonInterpolation* psInterp = ps->psMchCorr->psInterpolation;
    EXPECT_EQ(psInterp->iNumSpreads, 3);
    EXPECT_NEAR(psInterp->pfSpreads[0], 1510.0 / 1490.0, 1e-6);
    EXPECT_NEAR(psInterp->pfSpreads[2], 1490.0 / 1510.0, 1e-6);
    EXPECT_EQ(ps->psMchCorr->iMaxStretchedFrames, 2);
    EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);

    struct Case
    {
        float fMax, fMin;
        int spreads;
        float first;
        int maxFrames;
    };
    const Case cases[] = {{1.0f, 1.0f, 1, 1.0f, 2}, {1.02f, 0.98f, 5, 0.98f, 2}, {0.98f, 0.97f, 1, 0.97f, 2},
                          {2.5f, 1.0f, 2, 1.0f, 3}};
    for (const Case& c : cases)
    {
        tTovixAlgCoreSonarMultichannelCorrelation* psMch = TovixAlgCoreSonarMultichannelCorrelationInit(
            psRoot, psRootProfiler, R, kFs, N, 3, c.spreads, c.fMax, c.fMin, 100, 16, 460 * R, 5, 64, 7, 1, 0, 1, 0);
        ASSERT_NE(psMch, nullptr) << c.fMax;
        EXPECT_EQ(psMch->psInterpolation->pfSpreads[0], c.first);
        EXPECT_EQ(psMch->iMaxStretchedFrames, c.maxFrames);
        EXPECT_EQ(TovixAlgCoreSonarMultichannelCorrelationFree(psMch), 0);
    }
}

// Largest value of the detector input after one detection window.
struct Peak
{
    int spread = -1, cell = -1, beam = -1;
};

// One ping of the sonar (configured by the fixture's "sonar.ini") with the
// given reference pulse and hydrophone frames [frames][H][R].
Peak pingSonar(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, const std::vector<float>& pulse,
               const std::vector<float>& hyd, int H, int frames)
{
    Peak peak;
    EXPECT_EQ(hyd.size(), size_t(frames * H * R));
    if (hyd.size() != size_t(frames * H * R))
        return peak;
    tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psProfiler, R, kFs, H, 8, 0.0f);
    EXPECT_NE(ps, nullptr);
    if (ps == nullptr)
        return peak;
    EXPECT_EQ(ps->iNumBeams, 61);
    EXPECT_EQ(ps->iPulseFrames, 7);
    EXPECT_EQ(ps->iDetectionFrames, frames);
    TestRows<float> in(H, R), out(8, R);
    for (int c = 0; c < frames; ++c)
    {
        // What the signal generation would have left in the previous frame
        // (no hardware delay).
        for (int n = 0; n < R; ++n)
        {
            const int at = (c - 1) * R + n;
            ps->ppfGenSignTimeFrame[0][n] = at >= 0 && at < int(pulse.size()) ? pulse[size_t(at)] : 0.0f;
        }
        for (int e = 0; e < H; ++e)
            for (int n = 0; n < R; ++n)
                in.data[size_t(e)][size_t(n)] = hyd[size_t((c * H + e) * R + n)];
        TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
    }
    float best = -1.0f;
    for (int s = 0; s < ps->iNumberSpreads; ++s)
        for (int r = 0; r < ps->iNumRangeCells; ++r)
            for (int b = 0; b < ps->iNumBeams; ++b)
                if (ps->ppppfDetectorInputData[0][s][r][b] > best)
                {
                    best = ps->ppppfDetectorInputData[0][s][r][b];
                    peak = {s, r, b};
                }
    EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    return peak;
}

// Receive chain only: the signal generation is off and the test leaves the
// reference pulse where it would.
const char kReceiveChainIni[] =
    "EnableMainControlUnit = false\nEnableTracking = false\nEnableSignalGeneration = false\n"
    "EnableDetection = false\nEnableOutputNormalization = false\nRxBfUlaInterStaveDistance = 0.03\n";

// The whole receive chain inside the sonar's ping cycle: the numpy scene's
// echo of one target (16 hydrophones 3 cm apart, a 15 kHz tone of seven
// frames, three Doppler spreads for -5 .. 5 m/s) summed into the range
// cells of the detector input.  The chain's latency is calibrated with a
// target at 20 m; a target at 120 m, +10 degrees, closing at 5 m/s then
// has its largest cell 100 m further (5880 samples, 202.8 cells of 29) +-1,
// in beam 35 (+10 degrees) and in the spread of eta(5 m/s).
TEST_F(SonarReceiveTest, EchoToDetectorInputAtItsCellBeamAndSpread)
{
    writeConfigFile("sonar.ini", std::string(kReceiveChainIni) +
                                     "MchCorrNumberSpreads = 3\nMchCorrMaxTargetSpeed = 5\nMchCorrMinTargetSpeed = -5\n");
    const int H = 16, frames = 460;
    const auto ping = [&](float range, float theta, float speed) {
        std::ostringstream args;
        args << "echo " << m_folder << " " << H << " " << R << " " << kFs << " " << frames << " 0.03 " << range << " "
             << theta << " " << speed << " 1500 15000 7 0.01 21";
        py(args.str());
        return pingSonar(psRoot, psRootProfiler, readRawValues<float>(m_folder + "pulse.f32"),
                         readRawValues<float>(m_folder + "hyd.f32"), H, frames);
    };
    const Peak near = ping(20.0f, 10.0f, 0.0f);
    const Peak far = ping(120.0f, 10.0f, 5.0f);
    std::printf("20 m: cell %d, beam %d, spread %d; 120 m closing at 5 m/s: cell %d, beam %d, spread %d\n", near.cell,
                near.beam, near.spread, far.cell, far.beam, far.spread);
    EXPECT_EQ(near.spread, 1);
    EXPECT_EQ(near.beam, 35);
    EXPECT_NEAR(far.cell, near.cell + 5880.0 / 29.0, 1.5);
    EXPECT_EQ(far.beam, 35);
    EXPECT_EQ(far.spread, 2);  // the factors descend: eta(-5), about 1, eta(5)
}

// Localisation of random targets (20 .. 480 m, -55 .. 55 degrees, -8 .. 8
// m/s; 0 dB per hydrophone against the echo's tone) by the receive chain
// with five spreads for -8 .. 8 m/s: range error in cells against the
// latency calibrated at 20 m, direction error in degrees, the share in the
// spread nearest the target's Doppler factor, printed; at least 90 % must lie
// within a cell and an angular step and in the right spread (30 targets
// keep the test short; the seed is fixed).
TEST_F(SonarReceiveTest, LocalisationOfRandomTargets)
{
    writeConfigFile("sonar.ini", std::string(kReceiveChainIni) +
                                     "MchCorrNumberSpreads = 5\nMchCorrMaxTargetSpeed = 8\nMchCorrMinTargetSpeed = -8\n");
    const int H = 16, frames = 460, count = 30;
    std::ostringstream calib;
    calib << "echo " << m_folder << " " << H << " " << R << " " << kFs << " " << frames << " 0.03 20 0 0 1500 15000 7 "
          << "0.01 3";
    py(calib.str());
    const Peak near = pingSonar(psRoot, psRootProfiler, readRawValues<float>(m_folder + "pulse.f32"),
                                readRawValues<float>(m_folder + "hyd.f32"), H, frames);
    ASSERT_EQ(near.beam, 30);
    std::ostringstream args;
    args << "echoes " << m_folder << " " << count << " " << H << " " << R << " " << kFs << " " << frames
         << " 0.03 1500 15000 7 0.707 17";
    py(args.str());
    const std::vector<float> pulse = readRawValues<float>(m_folder + "pulse.f32");
    std::istringstream truth(readFileBytes(m_folder + "truth.txt"));
    const double c = 1500.0;
    const auto eta = [c](double v) { return (c - v) / (c + v); };
    double sumRange = 0.0, sumAzimuth = 0.0;
    int rightSpread = 0, within = 0;
    for (int k = 0; k < count; ++k)
    {
        double range = 0.0, theta = 0.0, speed = 0.0;
        ASSERT_TRUE(truth >> range >> theta >> speed);
        const Peak p = pingSonar(psRoot, psRootProfiler, pulse,
                                 readRawValues<float>(m_folder + "hyd_" + std::to_string(k) + ".f32"), H, frames);
        const double rangeError = p.cell - (near.cell + 2.0 * (range - 20.0) / c * kFs / 29.0);
        const double azimuthError = (p.beam - 30) * 2.0 - theta;
        int nearest = 0;
        for (int s = 1; s < 5; ++s)
        {
            const double f = eta(-8.0) + (eta(8.0) - eta(-8.0)) * s / 4.0;
            const double f0 = eta(-8.0) + (eta(8.0) - eta(-8.0)) * nearest / 4.0;
            if (std::fabs(f - eta(speed)) < std::fabs(f0 - eta(speed)))
                nearest = s;
        }
        sumRange += rangeError * rangeError;
        sumAzimuth += azimuthError * azimuthError;
        rightSpread += p.spread == nearest ? 1 : 0;
        within += std::fabs(rangeError) <= 1.5 && std::fabs(azimuthError) <= 2.0 ? 1 : 0;
    }
    std::printf("%d random targets: range error %.2f cells rms, direction error %.2f degrees rms, right spread "
                "%d of %d, within a cell and a beam step %d of %d\n",
                count, std::sqrt(sumRange / count), std::sqrt(sumAzimuth / count), rightSpread, count, within, count);
    EXPECT_GE(rightSpread, count * 9 / 10);
    EXPECT_GE(within, count * 9 / 10);
}

// A child of the receive chain that cannot be built fails the sonar's init
// with its messages, and everything made before it is freed.
TEST_F(SonarReceiveTest, FailedChildFailsTheInitAndFreesEverything)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        {"interpolation of one tap", "MchCorrNumSuperimposedSI = 1\n",
         {"Interpolation inititialization failed!", "Multichannel correlator module inititialization failed!",
          "Detector module initialization failed!"}},
        {"correlation larger than its cap",
         "MaximumNumberProcessedSignals = 16\nNumberProcessedSignals = 16\nMchCorrNumberSpreads = 64\n"
         "SigGenMaximumPulseLength = 1\nSigGenPulseLength = 1\n"
         // A narrow fan keeps the detector's buffers within their own cap.
         "RxBfFanWidth = 20\n",
         {"complex values, at most 33554432 are possible", "Correlator inititialization failed!",
          "Multichannel correlator module inititialization failed!"}},
        {"receive array in three dimensions", "RxBfDimensions = 3\n",
         {"Multichannel bf inititialization failed!", "Detector module initialization failed!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeConfigFile("sonar.ini", c.text);
        const int iRootBytes = psRoot->iOwnBytes;
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCoreSonarInit(psRoot, psRootProfiler, R, kFs, 4, 2, 0.0f), nullptr);
        for (const char* pcMessage : c.messages)
            EXPECT_TRUE(messages.contains(pcMessage, 3)) << pcMessage << "\n" << messages.dump();
        EXPECT_EQ(TovixAlgCoreMemmanGetNext(psRoot), nullptr) << "a context was left";
        EXPECT_EQ(psRoot->iOwnBytes, iRootBytes);
    }
}

}  // namespace sonar_receive
