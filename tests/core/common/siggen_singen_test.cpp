#include "core/common/siggen_singen.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_siggen_singen_test {

class SingenTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonSiggenSingen* make(int N, float fs, int n)
    {
        return TovixAlgCoreCommonSiggenSingenInit(psRoot, psRootProfiler, nullptr, "Sine", "", N, fs, n);
    }
};

namespace
{

const double kTwoPi = 6.283185307179586;

// Runs the generator for iSamples samples and returns channel iChannel.
std::vector<float> run(tTovixAlgCoreCommonSiggenSingen* ps, int iSamples, int iChannel = 0)
{
    const int N = ps->iFrameshift;
    Frames out(ps->iNumChannels, N);
    std::vector<float> y;
    y.reserve(static_cast<size_t>(iSamples));
    for (int k = 0; k < iSamples; k += N)
    {
        TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.ptr());
        for (int j = 0; j < N && k + j < iSamples; ++j)
            y.push_back(out.data[static_cast<size_t>(iChannel)][static_cast<size_t>(j)]);
    }
    return y;
}

// Largest deviation of y[k] from sin(phi + (k + 1) w).
double maxDeviation(const std::vector<float>& y, double w, double phi, size_t iFrom = 0)
{
    double dMax = 0.0;
    for (size_t k = iFrom; k < y.size(); ++k)
        dMax = std::max(dMax, std::abs(double(y[k]) - std::sin(phi + double(k + 1) * w)));
    return dMax;
}

}  // namespace

// With the defaults (0 Hz, not FFT based) every channel is silent.
TEST_F(SingenTest, DefaultsAreSilent)
{
    tTovixAlgCoreCommonSiggenSingen* ps = make(64, 44100.0f, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->piFftOrder[2], 1024);
    EXPECT_EQ(ps->pfAmplitude[1], 1.0f);
    EXPECT_EQ(ps->iFramesPerGuiUpdate, 344);
    for (int c = 0; c < 3; ++c)
        for (float v : run(ps, 256, c))
            ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
}

// Each mode against sin(phi + k w) over 10^4 samples (1000 Hz at 48 kHz,
// phase 90 deg, frames of 64), first sample sin(w + pi/2).  Bounds from the
// arithmetic, per sample k:
//  - accumulator: the phase runs in double; each sample's phase is rounded
//    to float once, and so is its sum with the channel's phase (half an ulp
//    below 8 and below 16: 2.4e-7 + 4.8e-7), plus sinf (1.2e-7): 1e-6 at
//    every sample, also after 10^6 samples;
//  - sample recursion: the float rotation turns by atan2(s, c) of the
//    rounded sine and cosine (|dw| k, computed), and each step rounds by
//    about 2 ulps of 1 (2.4e-7) in angle;
//  - frame-based: the first frame from the sample recursion (64 steps), then
//    one float rotation by N w per frame (its angle error computed, plus
//    2.4e-7 per frame).
TEST_F(SingenTest, ModesFollowTheClosedForm)
{
    const float fs = 48000.0f;
    const int N = 64, K = 10000;
    const double w = kTwoPi * 1000.0 / 48000.0, phi = kTwoPi / 4.0;
    for (int iMode = 0; iMode < 3; ++iMode)
    {
        SCOPED_TRACE(iMode);
        tTovixAlgCoreCommonSiggenSingen* ps = make(N, fs, 1);
        ASSERT_NE(ps, nullptr);
        ps->pfFreq[0] = 1000.0f;
        ps->pfPhase[0] = 90.0f;
        ps->bRecursionEnabled = iMode > 0;
        ps->bFramebasedEnabled = iMode == 2;
        TovixAlgCoreCommonSiggenSingenReset(ps);
        const std::vector<float> y = run(ps, K);
        double dBound = 0.0;
        if (iMode == 0)
        {
            dBound = 1e-6;
            EXPECT_NEAR(y[0], std::sin(float(w + phi)), 1e-7);
        }
        else
        {
            const double wRot = std::atan2(double(std::sin(float(w))), double(std::cos(float(w))));
            if (iMode == 1)
            {
                dBound = K * (std::abs(wRot - w) + 2.4e-7) + 1e-6;
            }
            else
            {
                const double v = double(N) * w;
                const double vRot = std::atan2(double(std::sin(float(v))), double(std::cos(float(v))));
                dBound = N * (std::abs(wRot - w) + 2.4e-7) +
                         (K / N + 1) * (std::abs(std::remainder(vRot - v, kTwoPi)) + 2.4e-7) + 1e-6;
            }
        }
        // The frame-based mode outputs the prepared frame turned by N w.
        const double dDev = maxDeviation(y, w, iMode == 2 ? phi + (N - 1) * w : phi);
        std::printf("mode %d: max deviation over %d samples %.3g (bound %.3g)\n", iMode, K, dDev, dBound);
        EXPECT_LE(dDev, dBound);
        if (iMode == 0)
        {
            // The same bound after 10^6 samples: nothing accumulates.
            const std::vector<float> yLong = run(ps, 1000000 - K);
            double dLong = 0.0;
            for (size_t k = 0; k < yLong.size(); ++k)
                dLong = std::max(dLong, std::abs(double(yLong[k]) - std::sin(phi + double(K + k + 1) * w)));
            std::printf("mode 0: max deviation over samples 10^4 ... 10^6 %.3g\n", dLong);
            EXPECT_LE(dLong, dBound);
        }
        EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
    }
}

// The frame-based recursion starts one frame ahead: its first output frame
// is the rotation of the prepared frame (sin(phi + k w), k = 0 ... N-1) by
// N w.
TEST_F(SingenTest, FrameBasedRecursionAdvancesWholeFrames)
{
    tTovixAlgCoreCommonSiggenSingen* ps = make(16, 16000.0f, 1);
    ASSERT_NE(ps, nullptr);
    ps->pfFreq[0] = 500.0f;
    ps->bRecursionEnabled = 1;
    ps->bFramebasedEnabled = 1;
    TovixAlgCoreCommonSiggenSingenReset(ps);
    const std::vector<float> y = run(ps, 32);
    const double w = kTwoPi * 500.0 / 16000.0;
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(y[size_t(k)], std::sin((k + 16) * w), 2e-6) << k;
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
}

// Bin 16 of 1024 at 44.1 kHz: exactly 16 periods per 1024 samples, so the
// DFT of 1024 samples has no leakage beyond the float noise floor (<= -70
// dBc in every other bin), in each of the three modes.
TEST_F(SingenTest, FftBasedChannelIsPeriodicInItsFft)
{
    for (int iMode = 0; iMode < 3; ++iMode)
    {
        SCOPED_TRACE(iMode);
        tTovixAlgCoreCommonSiggenSingen* ps = make(64, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
        ps->pbFftBase[0] = 1;
        ps->piFreqBin[0] = 16;
        ps->bRecursionEnabled = iMode > 0;
        ps->bFramebasedEnabled = iMode == 2;
        TovixAlgCoreCommonSiggenSingenReset(ps);
        float r = 0.0f;
        EXPECT_TRUE(TovixAlgCoreCommonSiggenSingenCycles(ps, 0, &r));
        EXPECT_NEAR(r * 44100.0f, 689.0625f, 1e-3f);
        // A later stretch, after the state has run for a while.
        const std::vector<float> y = run(ps, 1024 * 40);
        std::vector<std::complex<double>> X(512);
        double dPeak = 0.0, dWorst = 0.0;
        for (int b = 0; b < 512; ++b)
        {
            std::complex<double> s = 0.0;
            for (int k = 0; k < 1024; ++k)
                s += double(y[size_t(39 * 1024 + k)]) * std::polar(1.0, -kTwoPi * b * k / 1024.0);
            if (b == 16)
                dPeak = std::abs(s);
            else
                dWorst = std::max(dWorst, std::abs(s));
        }
        const double dDbc = 20.0 * std::log10(dWorst / dPeak);
        std::printf("mode %d: worst leakage %.1f dBc\n", iMode, dDbc);
        EXPECT_LE(dDbc, -70.0);
        EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
    }
}

// Sample recursion over 10^7 samples: x^2 + y^2 at every frame end stays in
// the window [0.999, 1.0001] (the correction restores it), so no output
// sample exceeds sqrt(1.0001).  About 30 ms of arithmetic.
TEST_F(SingenTest, SampleRecursionKeepsItsAmplitudeOverTenMillionSamples)
{
    const int N = 64;
    tTovixAlgCoreCommonSiggenSingen* ps = make(N, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    ps->pfFreq[0] = 1234.5f;
    ps->bRecursionEnabled = 1;
    TovixAlgCoreCommonSiggenSingenReset(ps);
    Frames out(1, N);
    float fMin = 2.0f, fMax = 0.0f, fPeak = 0.0f;
    for (int f = 0; f < 10000000 / N; ++f)
    {
        TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.ptr());
        const float x = ps->pppfState[0][0][0], y = ps->pppfState[0][1][0];
        fMin = std::min(fMin, x * x + y * y);
        fMax = std::max(fMax, x * x + y * y);
        for (float v : out.data[0])
            fPeak = std::max(fPeak, std::abs(v));
    }
    EXPECT_GE(fMin, 0.999f);
    EXPECT_LE(fMax, 1.0001f);
    EXPECT_LE(fPeak, std::sqrt(1.0001f) + 1e-6f);
    EXPECT_GE(fPeak, 0.999f);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
}

// Two channels at the same frequency with 0 and 90 degrees share one phase
// counter: a sine and a cosine in a fixed relation, sin^2 + cos^2 = 1 at
// every sample.  A channel whose frequency changed after the search uses
// its own counter (the old partner's frequency is not taken over).
TEST_F(SingenTest, SharedOscillatorsKeepExactRelativePhases)
{
    tTovixAlgCoreCommonSiggenSingen* ps = make(64, 48000.0f, 3);
    ASSERT_NE(ps, nullptr);
    for (int c = 0; c < 3; ++c)
        ps->pfFreq[c] = 700.0f;
    ps->pfPhase[1] = 90.0f;
    TovixAlgCoreCommonSiggenSingenReset(ps);
    Frames out(3, 64);
    for (int f = 0; f < 50; ++f)
    {
        TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.ptr());
        for (int k = 0; k < 64; ++k)
        {
            const double s = out.data[0][size_t(k)], c = out.data[1][size_t(k)];
            ASSERT_NEAR(s * s + c * c, 1.0, 1e-6);
        }
    }
    EXPECT_EQ(ps->piOscIdx[1], 0);
    EXPECT_EQ(ps->piOscIdx[2], 0);
    // Channel 2 moves to 1400 Hz between searches: it runs at 1400 Hz at once.
    ps->pfFreq[2] = 1400.0f;
    TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.ptr());
    const float fStart = ps->ppfCounter[2][0];
    for (int k = 1; k < 64; ++k)
    {
        double dExpect = double(fStart) + k * kTwoPi * 1400.0 / 48000.0;
        while (dExpect > kTwoPi)
            dExpect -= kTwoPi;
        EXPECT_NEAR(out.data[2][size_t(k)], std::sin(dExpect), 1e-4) << k;
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
}

// Outside control: a driven FFT-based channel asked for 1000 Hz with order
// 1024 at 44.1 kHz gets the nearest bin 23; an undriven channel reports its
// own values back; a reset request ends every drive.
TEST_F(SingenTest, OutsideControlDrivesAndReportsChannels)
{
    tTovixAlgCoreCommonSiggenSingen* ps = make(64, 44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCommonSiggenSingenExternalControl* psControl = TovixAlgCoreCommonSiggenSingenInitExternalControl(ps);
    ASSERT_NE(psControl, nullptr);
    EXPECT_EQ(psControl->iNumChannels, 2);
    ps->pbFftBase[0] = 1;
    ps->pfFreq[1] = 440.0f;
    ps->pfAmplitude[1] = 0.5f;
    ps->pfPhase[1] = 30.0f;
    psControl->pbActive[0] = 1;
    psControl->pfFrequency[0] = 1000.0f;
    psControl->pfAmplitude[0] = 0.25f;
    psControl->pfPhase[0] = 10.0f;
    psControl->pbActive[1] = 2;  // not 1: not driven
    Frames out(2, 64);
    TovixAlgCoreCommonSiggenSingenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(ps->piFreqBin[0], 23);
    EXPECT_EQ(ps->pfAmplitude[0], 0.25f);
    EXPECT_EQ(ps->pfPhase[0], 10.0f);
    EXPECT_EQ(ps->pbExtConActive[0], 1);
    EXPECT_EQ(ps->pbExtConActive[1], 0);
    EXPECT_EQ(psControl->pfFrequency[1], 440.0f);
    EXPECT_EQ(psControl->pfAmplitude[1], 0.5f);
    EXPECT_EQ(psControl->pfPhase[1], 30.0f);
    float fPeak = 0.0f;
    for (float v : out.data[0])
        fPeak = std::max(fPeak, std::abs(v));
    EXPECT_LE(fPeak, 0.25f);
    EXPECT_GT(fPeak, 0.2f);
    ps->bReset = 1;
    TovixAlgCoreCommonSiggenSingenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(psControl->pbActive[0], 0);
    EXPECT_EQ(psControl->pbActive[1], 0);
    EXPECT_EQ(ps->bReset, 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFreeExternalControl(ps, psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenDeactivateExternalControl(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
}

// Recursion mode: a new frequency in Hz waits for the next oscillator update
// (Reset); a new bin restarts every channel at once.
TEST_F(SingenTest, RecursionTakesNewSettingsAtOscillatorUpdates)
{
    tTovixAlgCoreCommonSiggenSingen* ps = make(32, 32000.0f, 2);
    ASSERT_NE(ps, nullptr);
    ps->bRecursionEnabled = 1;
    ps->pfFreq[0] = 1000.0f;
    ps->pbFftBase[1] = 1;
    ps->piFreqBin[1] = 8;
    TovixAlgCoreCommonSiggenSingenReset(ps);
    Frames out(2, 32);
    TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.ptr());
    ps->pfFreq[0] = 2000.0f;
    TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.ptr());
    // Still 1000 Hz: sample k of frame 2 is sin((32 + k + 1) w1).
    const double w1 = kTwoPi / 32.0;
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(out.data[0][size_t(k)], std::sin((33 + k) * w1), 1e-5);
    ps->piFreqBin[1] = 16;
    TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.ptr());
    // The restart happens when the frame reaches channel 1, so channel 0
    // starts at 2000 Hz from phase 0 in the next frame.
    TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.ptr());
    const double w2 = kTwoPi * 2000.0 / 32000.0;
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(out.data[0][size_t(k)], std::sin((k + 1) * w2), 1e-5);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
}

// Settings that would divide by zero or carry no number give silent
// channels in every mode: an FFT order of 0 or below, a NaN or infinite
// frequency, an infinite amplitude or phase.  A refresh request goes out every 344 frames at 44.1 kHz / 64.
TEST_F(SingenTest, InvalidSettingsGiveSilence)
{
    const float fInf = std::numeric_limits<float>::infinity();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct tCase
    {
        const char* pcName;
        bool bFft;
        int iBin, iOrder;
        float fFreq, fAmplitude, fPhase;
    };
    const tCase cases[] = {
        {"order 0", true, 5, 0, 0.0f, 1.0f, 0.0f},
        {"negative order", true, 5, -1024, 0.0f, 1.0f, 0.0f},
        {"NaN frequency", false, 0, 1024, fNaN, 1.0f, 0.0f},
        {"infinite frequency", false, 0, 1024, fInf, 1.0f, 0.0f},
        {"infinite amplitude", false, 0, 1024, 1000.0f, fInf, 0.0f},
        {"infinite phase", false, 0, 1024, 1000.0f, 1.0f, -fInf},
    };
    for (const tCase& c : cases)
        for (int iMode = 0; iMode < 3; ++iMode)
        {
            SCOPED_TRACE(std::string(c.pcName) + " mode " + std::to_string(iMode));
            tTovixAlgCoreCommonSiggenSingen* ps = make(64, 44100.0f, 1);
            ASSERT_NE(ps, nullptr);
            ps->pbFftBase[0] = c.bFft;
            ps->piFreqBin[0] = c.iBin;
            ps->piFftOrder[0] = c.iOrder;
            ps->pfFreq[0] = c.fFreq;
            ps->pfAmplitude[0] = c.fAmplitude;
            ps->pfPhase[0] = c.fPhase;
            ps->bRecursionEnabled = iMode > 0;
            ps->bFramebasedEnabled = iMode == 2;
            TovixAlgCoreCommonSiggenSingenReset(ps);
            for (float v : run(ps, 640))
                ASSERT_EQ(v, 0.0f);
            EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
        }
}

// Settings the tab writes while processing runs (relaxed stores, as the
// bound controls make them) reach the processing thread at a frame
// boundary: the output equals, bit for bit, a sequential run with the same
// edits before the same frames.  Frequencies, bins, amplitudes, phases,
// the mode switches and the reset request.
TEST_F(SingenTest, TabEditsFromAnotherThreadMatchASequentialRun)
{
    const int L = 32, iFrames = 300;
    auto scheduleFor = [&](tTovixAlgCoreCommonSiggenSingen* ps) {
        EditSchedule e;
        e.iChannels = 2;
        e.iLength = L;
        e.iFrames = iFrames;
        e.fill = [](int, float**) {};
        e.process = [ps](float** ppf) { TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, ppf); };
        e.during = [](int) {};
        e.between = [ps](int f) {
            switch (f % 12)
            {
            case 0: TovixAlgCoreFieldStore(&ps->pfFreq[0], 300.0f + float(f)); break;
            case 2: TovixAlgCoreFieldStore(&ps->piFreqBin[1], 3 + f % 7); break;
            case 4: TovixAlgCoreFieldStore(&ps->pfAmplitude[f % 2], 0.5f + 0.01f * float(f % 9)); break;
            case 5: TovixAlgCoreFieldStore(&ps->pfPhase[0], float(f % 360)); break;
            case 7: TovixAlgCoreFieldStore(&ps->bRecursionEnabled, T_BOOL((f / 12) % 2)); break;
            case 9: TovixAlgCoreFieldStore(&ps->bFramebasedEnabled, T_BOOL((f / 24) % 2)); break;
            case 11: TovixAlgCoreFieldStore(&ps->bReset, T_BOOL(1)); break;
            default: break;
            }
        };
        return e;
    };
    tTovixAlgCoreCommonSiggenSingen* psSequential = make(L, 16000.0f, 2);
    tTovixAlgCoreCommonSiggenSingen* psThreaded = make(L, 16000.0f, 2);
    ASSERT_NE(psSequential, nullptr);
    ASSERT_NE(psThreaded, nullptr);
    for (tTovixAlgCoreCommonSiggenSingen* ps : {psSequential, psThreaded})
    {
        ps->pfFreq[0] = 250.0f;
        ps->pbFftBase[1] = 1;
        ps->piFreqBin[1] = 5;
        TovixAlgCoreCommonSiggenSingenReset(ps);
    }
    EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(psThreaded), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(psSequential), 0);
}

}  // namespace core_common_siggen_singen_test
