#include "core/common/siggen_chirpgen.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_siggen_chirpgen_test {

class ChirpgenTest : public FilterTest
{
protected:
    // One channel, switched on, amplitude 1.
    tTovixAlgCoreCommonSiggenChirpgen* make(int N, float fs, int iMode, float f0, float f1, float T, int n = 1)
    {
        tTovixAlgCoreCommonSiggenChirpgen* ps =
            TovixAlgCoreCommonSiggenChirpgenInit(psRoot, psRootProfiler, nullptr, "Chirp", "", N, fs, n);
        if (ps == nullptr)
            return nullptr;
        ps->bActive = 1;
        for (int c = 0; c < n; ++c)
        {
            ps->pbActive[c] = 1;
            ps->pfAmplitude[c] = 1.0f;
            ps->piMode[c] = iMode;
            ps->pfFrequencyStart[c] = f0;
            ps->pfFrequencyStop[c] = f1;
            ps->pfRiseTime[c] = T;
        }
        TovixAlgCoreCommonSiggenChirpgenReset(ps);
        return ps;
    }
};

namespace
{

const double kTwoPi = 6.283185307179586;

std::vector<float> run(tTovixAlgCoreCommonSiggenChirpgen* ps, int iSamples, int iChannel = 0)
{
    const int N = ps->iFrameshift;
    Frames out(ps->iNumChannels, N);
    std::vector<float> y;
    for (int k = 0; k < iSamples; k += N)
    {
        TovixAlgCoreCommonSiggenChirpgenProcess(ps, nullptr, out.ptr());
        for (int j = 0; j < N && k + j < iSamples; ++j)
            y.push_back(out.data[size_t(iChannel)][size_t(j)]);
    }
    return y;
}

// Times of the upward zero crossings (linear interpolation), in samples.
std::vector<double> upwardCrossings(const std::vector<double>& y)
{
    std::vector<double> t;
    for (size_t k = 1; k < y.size(); ++k)
        if (y[k - 1] < 0.0 && y[k] >= 0.0)
            t.push_back(double(k - 1) + y[k - 1] / (y[k - 1] - y[k]));
    return t;
}

}  // namespace

// Linear sweep 100 Hz -> 1100 Hz in 1 s at 44.1 kHz.  The phase after sample
// n is f0 2pi/fs + 2pi f0 (n+1)/fs + pi s (n+1)^2/fs (s the step per sample),
// which is scipy.signal.chirp's linear phase at t = (n+1)/fs plus the start
// phase.  Bound: each sample rounds the float phase (half an ulp below 8,
// 2.4e-7) and its increment (2 roundings of a value below 1, 1.2e-7): 3.6e-7
// per sample over 44100 samples, 0.016.  The sweep ends within 0.5 % of
// T fs samples (the offset is accumulated in float) and 1100 Hz is held.
TEST_F(ChirpgenTest, LinearSweepMatchesTheClosedFormAndScipy)
{
    const float fs = 44100.0f;
    const int N = 64, K = 44100;
    tTovixAlgCoreCommonSiggenChirpgen* ps = make(N, fs, TOVIX_CHIRP_LINEAR, 100.0f, 1100.0f, 1.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->pfFrequencyStep[0], 1000.0f / 44100.0f);
    const double s = ps->pfFrequencyStep[0];
    const double phi0 = 100.0 * kTwoPi / 44100.0;
    const std::vector<float> y = run(ps, K - 300);
    const std::vector<double> ref =
        runReferenceScript("siggen_ref.py", "chirp", {}, {44100.0, 100.0, 1.0, 1100.0, 0.0, double(K - 300),
                                                          (phi0 - kTwoPi / 4.0) * 180.0 / (kTwoPi / 2.0)});
    ASSERT_EQ(ref.size(), y.size());
    const double dBound = 3.6e-7 * K;
    double dClosed = 0.0, dScipy = 0.0;
    for (size_t n = 0; n < y.size(); ++n)
    {
        const double m = double(n + 1);
        const double dPhase = phi0 + kTwoPi * 100.0 * m / 44100.0 + kTwoPi / 2.0 * s * m * m / 44100.0;
        dClosed = std::max(dClosed, std::abs(double(y[n]) - std::sin(dPhase)));
        dScipy = std::max(dScipy, std::abs(double(y[n]) - ref[n]));
    }
    std::printf("linear chirp: max deviation %.3g from the closed form, %.3g from scipy (bound %.3g)\n", dClosed,
                dScipy, dBound);
    EXPECT_LE(dClosed, dBound);
    // scipy's phase uses the exact step (1000/44100), ours the float step.
    EXPECT_LE(dScipy, dBound + kTwoPi / 2.0 * std::abs(s - 1000.0 / 44100.0) * double(K) * K / 44100.0);

    // The end of the sweep, then the stop frequency held.
    const int iEnd = [&] {
        Frames out(1, N);
        for (int n = K - 300 + (K - 300) % N; n < 2 * K; n += N)
        {
            if (ps->pfFrequencyAct[0] >= 1000.0f)
                return n;
            TovixAlgCoreCommonSiggenChirpgenProcess(ps, nullptr, out.ptr());
        }
        return -1;
    }();
    EXPECT_NEAR(iEnd, K, 0.005 * K + N);
    const std::vector<float> tail = run(ps, 4410);
    std::vector<double> d(tail.begin(), tail.end());
    const std::vector<double> t = upwardCrossings(d);
    ASSERT_GT(t.size(), 10u);
    const double dFreq = (t.size() - 1) / (t.back() - t.front()) * 44100.0;
    EXPECT_NEAR(dFreq, 1100.0, 0.1);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
}

// Logarithmic sweep 100 Hz -> 4000 Hz in 0.5 s: the angular frequency after
// n samples is 2 pi f0/fs a^n with a = (f1/f0)^(1/(T fs)) (n float
// products: relative error up to n 1.2e-7 plus the float factor's own error
// n |a_f - a| / a), and the frequency measured between zero crossings
// follows scipy.signal.chirp(method='logarithmic') within 0.5 %.
TEST_F(ChirpgenTest, LogarithmicSweepFollowsScipy)
{
    const float fs = 44100.0f;
    const int N = 64, K = 22050;
    tTovixAlgCoreCommonSiggenChirpgen* ps = make(N, fs, TOVIX_CHIRP_LOGARITHMIC, 100.0f, 4000.0f, 0.5f);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->piMode[0], TOVIX_CHIRP_LOGARITHMIC);
    const double a = std::pow(40.0, 1.0 / K);
    const double af = ps->pfExponent[0];
    Frames out(1, N);
    std::vector<double> y;
    for (int n = N; n <= K - N; n += N)
    {
        TovixAlgCoreCommonSiggenChirpgenProcess(ps, nullptr, out.ptr());
        y.insert(y.end(), out.data[0].begin(), out.data[0].end());
        const double dExpect = kTwoPi * 100.0 / 44100.0 * std::pow(a, n);
        const double dRel = n * (1.2e-7 + std::abs(af - a) / a) + 1.2e-7;
        ASSERT_NEAR(ps->pfAngularFrequencyAct[0], dExpect, dRel * dExpect) << n;
    }
    const double phi0 = 100.0 * kTwoPi / 44100.0;
    const std::vector<double> ref = runReferenceScript(
        "siggen_ref.py", "chirp", {},
        {44100.0, 100.0, 0.5, 4000.0, 1.0, double(y.size()), (phi0 - kTwoPi / 4.0) * 180.0 / (kTwoPi / 2.0)});
    ASSERT_EQ(ref.size(), y.size());
    const std::vector<double> tOurs = upwardCrossings(y), tScipy = upwardCrossings(ref);
    ASSERT_GT(tOurs.size(), 100u);
    ASSERT_GT(tScipy.size(), 100u);
    // Local frequency of each of our periods against scipy's at the same time.
    size_t j = 1;
    double dWorst = 0.0;
    for (size_t i = 1; i < tOurs.size(); ++i)
    {
        const double tMid = 0.5 * (tOurs[i] + tOurs[i - 1]);
        while (j + 1 < tScipy.size() && 0.5 * (tScipy[j] + tScipy[j - 1]) < tMid)
            ++j;
        if (j < 2 || j + 1 >= tScipy.size())
            continue;
        const double m0 = 0.5 * (tScipy[j - 1] + tScipy[j - 2]), m1 = 0.5 * (tScipy[j] + tScipy[j - 1]);
        const double f0 = 1.0 / (tScipy[j - 1] - tScipy[j - 2]), f1 = 1.0 / (tScipy[j] - tScipy[j - 1]);
        const double fRef = f0 + (f1 - f0) * (tMid - m0) / (m1 - m0);
        const double fOurs = 1.0 / (tOurs[i] - tOurs[i - 1]);
        dWorst = std::max(dWorst, std::abs(fOurs / fRef - 1.0));
    }
    std::printf("logarithmic chirp: worst relative frequency deviation from scipy %.3g\n", dWorst);
    EXPECT_LE(dWorst, 0.005);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
}

// Linear recursive mode: sample n is sin(theta0 (n+1) + D (n+1)(n+2)/2)
// with the rotations' own angles (theta0 = atan2 of the first inner state,
// D of the table).  Over 2048 samples the float rotations drift by at most
// a few 1e-3 (each inner step rounds by about 1e-7 in angle, summed into
// the outer phase: n^2 / 2 x 1e-7 = 0.2 at worst; 0.02 taken from the
// random walk n^1.5 1e-7 x 2); over 10^6 samples the outer amplitude stays
// within [0.9999, 1.0001] at every frame end (the increment's rotation is
// normalised once per frame, otherwise its drift outgrows the correction).
TEST_F(ChirpgenTest, LinearRecursiveSweepRotatesAndKeepsItsAmplitude)
{
    const float fs = 44100.0f;
    tTovixAlgCoreCommonSiggenChirpgen* ps = make(64, fs, TOVIX_CHIRP_LINEAR_RECURSIVE, 100.0f, 5000.0f, 30.0f);
    ASSERT_NE(ps, nullptr);
    const double theta0 = std::atan2(double(ps->pfSinInnerStates[0]), double(ps->pfCosInnerStates[0]));
    const double D = std::atan2(double(ps->pfSinTable[0]), double(ps->pfCosTable[0]));
    const std::vector<float> y = run(ps, 2048);
    double dDev = 0.0;
    for (size_t n = 0; n < y.size(); ++n)
    {
        const double m = double(n);
        dDev = std::max(dDev, std::abs(double(y[n]) - std::sin(theta0 * (m + 1) + D * m * (m + 1) / 2.0)));
    }
    std::printf("linear recursive chirp: max deviation over 2048 samples %.3g\n", dDev);
    EXPECT_LE(dDev, 0.02);
    Frames out(1, 64);
    for (int f = 0; f < 1000000 / 64; ++f)
    {
        TovixAlgCoreCommonSiggenChirpgenProcess(ps, nullptr, out.ptr());
        const float so = ps->pfSinOuterStates[0], co = ps->pfCosOuterStates[0];
        // The correction acts only outside the window, so one frame can
        // carry the power past it by its 64 roundings (64 x 2.4e-7).
        ASSERT_GE(so * so + co * co, 0.9999f - 1.6e-5f) << f;
        ASSERT_LE(so * so + co * co, 1.0001f + 1.6e-5f) << f;
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
}

// A rise time of 0 gives the stop frequency from the first sample in every
// mode (a sine of 1000 Hz counted from the zero crossings).
TEST_F(ChirpgenTest, RiseTimeZeroHoldsTheStopFrequencyAtOnce)
{
    for (int iMode = 0; iMode < 3; ++iMode)
    {
        SCOPED_TRACE(iMode);
        tTovixAlgCoreCommonSiggenChirpgen* ps = make(64, 48000.0f, iMode, 200.0f, 1000.0f, 0.0f);
        ASSERT_NE(ps, nullptr);
        const std::vector<float> y = run(ps, 4800);
        const std::vector<double> d(y.begin(), y.end());
        const double dPhase0 = iMode == TOVIX_CHIRP_LINEAR_RECURSIVE ? 0.0 : 200.0 * kTwoPi / 48000.0;
        // Per sample one rounding of the float phase or rotation (2.5e-7).
        for (size_t n = 0; n < d.size(); ++n)
            ASSERT_NEAR(d[n], std::sin(dPhase0 + (n + 1) * kTwoPi * 1000.0 / 48000.0), (n + 1) * 2.5e-7 + 1e-6)
                << n;
        EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
    }
}

// Logarithmic corner cases: a start of 0 becomes 0.001 Hz; 1000 -> 1005 Hz
// over 1 s falls back to linear with one warning; a stop at or below 0 Hz
// has no logarithmic factor and falls back too (no NaN reaches the output).
TEST_F(ChirpgenTest, LogarithmicCornerCases)
{
    {
        tTovixAlgCoreCommonSiggenChirpgen* ps = make(64, 44100.0f, TOVIX_CHIRP_LOGARITHMIC, 0.0f, 1000.0f, 1.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->pfFrequencyStart[0], 0.001f);
        EXPECT_EQ(ps->piMode[0], TOVIX_CHIRP_LOGARITHMIC);
        EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
    }
    struct tCase
    {
        const char* pcName;
        float f0, f1;
    };
    const tCase cases[] = {
        {"1000 to 1005 Hz", 1000.0f, 1005.0f}, {"stop 0", 1000.0f, 0.0f}, {"negative stop", 500.0f, -200.0f}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        MessageCapture capture;
        tTovixAlgCoreCommonSiggenChirpgen* ps = make(64, 44100.0f, TOVIX_CHIRP_LOGARITHMIC, c.f0, c.f1, 1.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->piMode[0], TOVIX_CHIRP_LINEAR);
        EXPECT_EQ(capture.count("Fallback to linear chirp", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        for (float v : run(ps, 44100 + 640))
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_EQ(capture.count("Fallback to linear chirp"), 1);
        EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
    }
}

// Silent channels: off or amplitude 0 (linear and logarithmic modes), and a
// downward sweep once it reaches 0 Hz.
TEST_F(ChirpgenTest, SilentChannels)
{
    for (int iMode = 0; iMode < 2; ++iMode)
    {
        tTovixAlgCoreCommonSiggenChirpgen* ps = make(64, 44100.0f, iMode, 100.0f, 1000.0f, 1.0f, 2);
        ASSERT_NE(ps, nullptr);
        ps->pbActive[0] = 0;
        ps->pfAmplitude[1] = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (float v : run(ps, 640, c))
                ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
    }
    tTovixAlgCoreCommonSiggenChirpgen* ps = make(64, 44100.0f, TOVIX_CHIRP_LINEAR, 1000.0f, 0.0f, 0.1f);
    ASSERT_NE(ps, nullptr);
    run(ps, 4410 + 128);
    for (float v : run(ps, 640))
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
}

// Start and stop changed in one step restart the channel in two consecutive
// frames (one comparison fires per frame); a mode change through bReset and
// an outside reset restart everything, and the outside reset ends every
// drive.  A driven channel is switched on with the driven values and reports
// its frequency and phase.
TEST_F(ChirpgenTest, RestartsAndOutsideControl)
{
    tTovixAlgCoreCommonSiggenChirpgen* ps = make(64, 44100.0f, TOVIX_CHIRP_LINEAR, 100.0f, 1100.0f, 1.0f, 2);
    ASSERT_NE(ps, nullptr);
    run(ps, 640);
    EXPECT_EQ(ps->piCounter[0], 640);
    ps->pfFrequencyStart[0] = 200.0f;
    ps->pfFrequencyStop[0] = 2000.0f;
    run(ps, 64);
    EXPECT_EQ(ps->piCounter[0], 64);
    run(ps, 64);
    EXPECT_EQ(ps->piCounter[0], 64);
    run(ps, 64);
    EXPECT_EQ(ps->piCounter[0], 128);

    tTovixAlgCoreCommonSiggenChirpgenExternalControl* psControl =
        TovixAlgCoreCommonSiggenChirpgenInitExternalControl(ps);
    ASSERT_NE(psControl, nullptr);
    ps->pbActive[1] = 0;
    psControl->pbActive[1] = 1;
    psControl->pfAmplitude[1] = 0.5f;
    psControl->pfFrequencyStart[1] = 300.0f;
    psControl->pfFrequencyStop[1] = 300.0f;
    psControl->pfRiseTime[1] = 0.0f;
    Frames out(2, 64);
    TovixAlgCoreCommonSiggenChirpgenProcess(ps, psControl, out.ptr());
    TovixAlgCoreCommonSiggenChirpgenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(ps->pbActive[1], 1);
    EXPECT_EQ(ps->pfAmplitude[1], 0.5f);
    EXPECT_FLOAT_EQ(psControl->pfFrequencyAct[1], 300.0f);
    EXPECT_EQ(psControl->pfPhaseAct[1], ps->pfPhaseState[1]);
    float fPeak = 0.0f;
    for (float v : out.data[1])
        fPeak = std::max(fPeak, std::abs(v));
    EXPECT_LE(fPeak, 0.5f);
    EXPECT_GT(fPeak, 0.45f);
    psControl->bReset = 1;
    TovixAlgCoreCommonSiggenChirpgenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(psControl->pbActive[1], 0);
    EXPECT_EQ(psControl->bReset, 0);
    EXPECT_EQ(ps->piCounter[0], 64);
    ps->bReset = 1;
    TovixAlgCoreCommonSiggenChirpgenProcess(ps, nullptr, out.ptr());
    EXPECT_EQ(ps->bReset, 0);
    EXPECT_EQ(ps->piCounter[0], 64);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenDeactivateExternalControl(psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFreeExternalControl(ps, psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
}

// Rise times outside the tab's range (negative) and non-finite settings
// never put a NaN or an infinity into the output.
TEST_F(ChirpgenTest, OddSettingsStayFinite)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct tCase
    {
        const char* pcName;
        float f0, f1, T;
    };
    const float fInf = std::numeric_limits<float>::infinity();
    const tCase cases[] = {{"negative rise time", 100.0f, 1000.0f, -1.0f},
                           {"NaN stop", 100.0f, fNaN, 1.0f},
                           {"infinite start", fInf, 1000.0f, 1.0f},
                           {"infinite stop", 100.0f, fInf, 0.1f},
                           {"overflowing step", 1e30f, -3e38f, 1e-30f}};
    for (const tCase& c : cases)
        for (int iMode = 0; iMode < 3; ++iMode)
        {
            SCOPED_TRACE(std::string(c.pcName) + " mode " + std::to_string(iMode));
            tTovixAlgCoreCommonSiggenChirpgen* ps = make(64, 44100.0f, iMode, c.f0, c.f1, c.T);
            ASSERT_NE(ps, nullptr);
            for (float v : run(ps, 44100 + 640))
                ASSERT_TRUE(std::isfinite(v));
            EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(ps), 0);
        }
}

// Settings the tab writes while processing runs (relaxed stores, as the
// bound controls and the mode box make them) reach the processing thread at
// a frame boundary: the output equals, bit for bit, a sequential run with
// the same edits before the same frames.
TEST_F(ChirpgenTest, TabEditsFromAnotherThreadMatchASequentialRun)
{
    const int L = 32, iFrames = 300;
    auto scheduleFor = [&](tTovixAlgCoreCommonSiggenChirpgen* ps) {
        EditSchedule e;
        e.iChannels = 3;
        e.iLength = L;
        e.iFrames = iFrames;
        e.fill = [](int, float**) {};
        e.process = [ps](float** ppf) { TovixAlgCoreCommonSiggenChirpgenProcess(ps, nullptr, ppf); };
        e.during = [](int) {};
        e.between = [ps](int f) {
            const int c = f % 3;
            switch (f % 10)
            {
            case 0: TovixAlgCoreFieldStore(&ps->pfFrequencyStart[c], 100.0f + float(f)); break;
            case 2: TovixAlgCoreFieldStore(&ps->pfFrequencyStop[c], 3000.0f - float(f)); break;
            case 4: TovixAlgCoreFieldStore(&ps->pfRiseTime[c], 0.01f * float(1 + f % 5)); break;
            case 5: TovixAlgCoreFieldStore(&ps->pfAmplitude[c], 0.25f * float(1 + f % 3)); break;
            case 7:
                TovixAlgCoreFieldStore(&ps->piMode[c], (f / 10) % 3);
                TovixAlgCoreFieldStore(&ps->bReset, T_BOOL(1));
                break;
            case 9: TovixAlgCoreFieldStore(&ps->pbActive[c], T_BOOL(f % 20 != 9)); break;
            default: break;
            }
        };
        return e;
    };
    tTovixAlgCoreCommonSiggenChirpgen* psSequential = make(L, 16000.0f, TOVIX_CHIRP_LINEAR, 100.0f, 3000.0f, 0.05f, 3);
    tTovixAlgCoreCommonSiggenChirpgen* psThreaded = make(L, 16000.0f, TOVIX_CHIRP_LINEAR, 100.0f, 3000.0f, 0.05f, 3);
    ASSERT_NE(psSequential, nullptr);
    ASSERT_NE(psThreaded, nullptr);
    EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(psThreaded), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(psSequential), 0);
}

}  // namespace core_common_siggen_chirpgen_test
