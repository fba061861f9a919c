// Localisation of a seat: a numpy GCC model over 500 frames (two set-ups),
// delays of a white-noise source against their true values (the sign
// convention, a GCC order below the FFT length, a maximum delay beyond the
// GCC), the gates, the direction sector with delays beyond the microphone
// distance, refused keys and the one-microphone seat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/speechenh/icc/sigenh/loc.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_loc_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfLoc tLoc;

const double kPi = 3.14159265358979;

class LocTest : public SigenhTest
{
protected:
    // An empty text gives Init a null configuration, so the built-in defaults apply. The
    // configuration is freed before the object is returned, so the object must hold nothing that
    // points into it. F is the FFT length with F / 2 + 1 bins, 64 the frame shift, and the two
    // zeros select the Row0 Pos0 that the test keys name. The caller owns the result and ends it
    // with the Free call.
    tLoc* make(const std::string& text, int F, float fs, int M)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tLoc* ps = TovixAlgCoreSpeechenhIccSigenhCombpfLocInit(psConfig, psRoot, psRootProfiler, F, F / 2 + 1, fs, 64,
                                                               M, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Spectra of a white source heard by microphone m with a lag of tau[m]
// samples (a phase exp(-j 2 pi b tau / F) per bin) plus independent noise of
// the relative level fNoise.
struct Scene
{
    // The spectrum holds one row of F / 2 + 1 bins per microphone and is overwritten by each
    // frame. The seed makes a run repeatable, so the tolerances below meet the same data each
    // time.
    Scene(int M, int F, unsigned seed) : X(M, F / 2 + 1), F(F), rng(seed) {}
    // One complex Gaussian value per bin is shared by the microphones and turned by each one's
    // lag, so only the noise differs besides the phase. With F = 256, tau = 2 and b = 64 the angle
    // is -pi and the value changes sign. Lags may be fractional because the shift is made in the
    // phase. tau must not have more entries than X has rows.
    void frame(const std::vector<double>& tau, float fNoise)
    {
        const int K = F / 2 + 1;
        for (int b = 0; b < K; ++b)
        {
            const double sr = g(rng), si = g(rng);
            for (size_t m = 0; m < tau.size(); ++m)
            {
                const double a = -2.0 * kPi * b * tau[m] / F;
                // A braced list is evaluated from left to right, so the noise of the real part is
                // drawn before that of the imaginary part. Changing the order or number of draws
                // changes all the data that follow for a given seed.
                X.data[m][b] = {float(sr * std::cos(a) - si * std::sin(a) + fNoise * g(rng)),
                                float(sr * std::sin(a) + si * std::cos(a) + fNoise * g(rng))};
            }
        }
    }
    CxRows X;
    int F;
    std::mt19937 rng;
    std::normal_distribution<double> g{0.0, 1.0};
};

struct Outputs
{
    // Pair (i, k) with i < k lives at d[i][k - i - 1]. For three microphones (0,1) is [0][0],
    // (0,2) is [0][1] and (1,2) is [1][0], while [1][1] belongs to no pair. The lower limit of 1
    // keeps a cell to point at when M is 1.
    explicit Outputs(int M) : d(std::max(M - 1, 1), std::max(M - 1, 1), 0.0f) {}
    Rows<T_FLOAT> d;
};

TEST_F(LocTest, FollowsTheGccModelOverFiveHundredFrames)
{
    struct Setup
    {
        const char* name;
        std::string text;
        int F;
    } setups[] = {
        // PHAT, a band, the direction check (the talker leaves the sector
        // at frame 250 with a delay beyond the microphone distance).
        {"phat", "Combpf Row0 Pos0 Loc Weight Type = 1\nCombpf Row0 Pos0 Loc Lower Proc Sbb Bound = 3\n"
                 "Combpf Row0 Pos0 Loc Upper Proc Sbb Bound = 100\nCombpf Row0 Pos0 Loc Use Direction Check = 1\n",
         256},
        // GCC order half the FFT length, one pair off, faster smoothing.
        {"half", "Combpf Row0 Pos0 Loc Gcc Fft Order = 128\nCombpf Row0 Pos0 Loc Mic1 Mic2 Map = 0\n"
                 "Combpf Row0 Pos0 Loc Cpsd Smooth dB Sec = 60\n",
         256},
    };
    const int M = 3;
    for (const Setup& s : setups)
    {
        SCOPED_TRACE(s.name);
        tLoc* ps = make(s.text, s.F, 16000.0f, M);
        ASSERT_NE(ps, nullptr);
        const int K = s.F / 2 + 1;
        const std::string stem = m_folder + "loc_" + s.name;
        {
            // The inner block closes the stream at its end, so the parameters are on disk before
            // the model is started. They are read back from the initialised object, not from the
            // key text, so the model works with the values really in use.
            std::ofstream os(stem + ".txt");
            // Nine significant digits are enough to bring any float32 back unchanged from text.
            os.precision(9);
            os << "F " << s.F << "\nK " << K << "\nM " << M << "\nN " << ps->iGccFftOrder << "\nlow "
               << ps->iLowerProcSbbBound << "\nhigh " << ps->iUpperProcSbbBound << "\nalpha " << ps->fCpsdSmooth
               << "\nphat " << ps->iWeightType << "\nmaxdelay " << ps->fMaxDelay << "\nusevad " << int(ps->bUseVad)
               << "\ndircheck " << int(ps->bUseDirectionCheck) << "\ndelaytosine " << ps->fDelayToSine << "\ndirmax "
               << ps->fDirectionMax << "\ndirmin " << ps->fDirectionMin << "\nmap";
            // The pair flags are written in the same triangular order as the delays of each frame
            // record: (0,1), (0,2), (1,2).
            for (int i = 0; i + 1 < M; ++i)
                for (int k = i + 1; k < M; ++k)
                    os << ' ' << int(ps->ppbLocMicMap[i][k - i - 1]);
            os << '\n';
        }
        std::ofstream bin(stem + ".f32", std::ios::binary);
        Scene scene(M, s.F, 17u);
        Outputs out(M);
        std::mt19937 rng(3u);
        // The flags outlive the frame loop, but entries 0 and 2 are set anew in each frame and
        // entry 1 stays 0.
        std::vector<T_BOOL> longFlags(M, 0);
        for (int f = 0; f < 500; ++f)
        {
            // Pair (0,1) stores the negated lag, so it goes from -1.7 to +2.8 samples. At 0.429 of
            // the sine per sample the first is a sine of -0.73, about 47 degrees to one side and
            // inside the default sector of 60 degrees each way. The second gives 1.2, which is
            // clamped to 90 degrees and falls outside.
            const double t1 = f < 250 ? 1.7 : -2.8;
            scene.frame({0.0, t1, -2.4}, 0.3f);
            // Voice is off for the last 30 of every 150 frames (120 to 149, 270 to 299, 420 to
            // 449). The VAD flag drops in one frame of 17, starting with frame 3. The different
            // periods let each gate close alone as well as together with others.
            const T_BOOL bVoice = (f / 30) % 5 != 4, bVad = f % 17 != 3;
            // A second active talker appears at frames 5, 28, 51 and so on. It meets a dropped VAD
            // flag just once in the run, at frame 258.
            const int iActive = f % 23 == 5 ? 2 : 1;
            // Microphone 2 is flagged for frames 120 to 179. The first 30 of these also lack
            // voice, so only the rest show that pair (0,1) goes on while the pairs with microphone
            // 2 are held. Flagging microphone 0 later leaves pair (1,2) as the free one.
            longFlags[2] = f >= 120 && f < 180;
            longFlags[0] = f >= 400 && f < 420;
            TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, scene.X.ptr(), bVoice, iActive, bVad, longFlags.data(),
                                                           out.d.ptr());
            // Each frame becomes one headerless record of floats: three gates, M flags, the
            // spectra, the pair delays and the direction. For M = 3 and K = 129 that is 3 + 3 +
            // 774 + 3 + 1 = 784 values. The reader has no marks to find its place by, so a change
            // of order or count here must be made in the model script too.
            std::vector<float> rec = {float(bVoice), float(iActive), float(bVad)};
            for (int m = 0; m < M; ++m)
                rec.push_back(float(longFlags[m]));
            for (int m = 0; m < M; ++m)
                for (int b = 0; b < K; ++b)
                {
                    rec.push_back(scene.X.data[m][b].re);
                    rec.push_back(scene.X.data[m][b].im);
                }
            // The delays are taken after the call, and out keeps its values between frames, so a
            // held pair is recorded again with its last value. This lets the model check the gates
            // as well as the estimates.
            for (int i = 0; i + 1 < M; ++i)
                for (int k = i + 1; k < M; ++k)
                    rec.push_back(out.d.data[i][k - i - 1]);
            rec.push_back(ps->fDirection);
            bin.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size() * sizeof(float)));
        }
        // Closing flushes the last records; the script would otherwise read a shortened file.
        bin.close();
        std::string output;
        ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/loc_ref.py " + stem, &output), 0) << output;
        std::printf("%s: %s", s.name, output.c_str());
        std::istringstream is(output);
        std::string name;
        double value = 0.0;
        std::map<std::string, double> got;
        // The script prints pairs of a name and a number, and reading stops at the first pair that
        // does not parse. A map lookup of an absent name yields 0.0, which would satisfy an upper
        // limit, so the delay entry is asserted to exist before it is compared.
        while (is >> name >> value)
            got[name] = value;
        ASSERT_EQ(got.count("delay"), 1u) << output;
        // The GCC is the same float32 spectrum transformed in float64 by the
        // model; the parabola vertex moves by about 1e-6 samples.
        EXPECT_LE(got["delay"], 1e-4) << output;
        EXPECT_LE(got["direction"], 1e-4) << output;
        // The model saw updates in both halves of the run.
        EXPECT_GE(got["accepted"], 50.0) << output;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
    }
}

// Microphone m lags microphone 0 by m * tau samples: pair (i, k) stores
// -(k - i) * tau.  A GCC order below the FFT length scales both signs; a
// maximum delay of 44 samples against a 64-point GCC searches +-31 lags.
TEST_F(LocTest, DelaysOfAWhiteSourceMatchTheirTrueValues)
{
    struct Case
    {
        std::string text;
        int F;
        float fs;
        int M;
        // Lag between neighbouring microphones, in samples at rate fs. The fractional values call
        // for interpolation between GCC lags: a whole-sample peak would miss 0.5 by half a sample,
        // more than the 0.3 allowed.
        double tau;
    } cases[] = {
        {"", 256, 16000.0f, 3, -3.3},
        {"", 256, 16000.0f, 3, 0.5},
        {"", 256, 16000.0f, 3, 2.25},
        {"Combpf Row0 Pos0 Loc Gcc Fft Order = 128\n", 256, 16000.0f, 3, 4.0},
        {"Combpf Row0 Pos0 Loc Gcc Fft Order = 128\n", 256, 16000.0f, 3, -4.0},
        {"Combpf Row0 Pos0 Loc Weight Type = 1\n", 256, 16000.0f, 3, 1.4},
        {"", 64, 44100.0f, 2, 20.0},
        {"", 64, 44100.0f, 2, -20.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " F " + std::to_string(c.F) + " tau " + std::to_string(c.tau));
        tLoc* ps = make(c.text, c.F, c.fs, c.M);
        ASSERT_NE(ps, nullptr);
        Scene scene(c.M, c.F, 5u);
        Outputs out(c.M);
        // The lags grow linearly along the array. For tau = -3.3 they are 0, -3.3 and -6.6, so
        // pairs (0,1) and (1,2) must both give 3.3 and pair (0,2) must give 6.6.
        std::vector<double> tau;
        for (int m = 0; m < c.M; ++m)
            tau.push_back(m * c.tau);
        std::vector<T_BOOL> longFlags(c.M, 0);
        for (int f = 0; f < 500; ++f)
        {
            scene.frame(tau, 0.1f);  // 20 dB SNR
            TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, scene.X.ptr(), 1, 1, 1, longFlags.data(), out.d.ptr());
        }
        for (int i = 0; i + 1 < c.M; ++i)
            for (int k = i + 1; k < c.M; ++k)
                EXPECT_NEAR(out.d.data[i][k - i - 1], -(k - i) * c.tau, 0.3) << "pair " << i << ' ' << k;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
    }
}

// Each gate leaves every output as it was; an instationary microphone holds
// only the pairs it belongs to.
TEST_F(LocTest, GatesHoldTheOutputs)
{
    struct Case
    {
        T_BOOL bVoice, bVad;
        // Only a count of 1 lets the update through in these cases; both 0 and 2 hold the outputs.
        int iActive;
        std::vector<T_BOOL> longFlags;
        std::vector<bool> updated;  // pairs (0,1), (0,2), (1,2)
    } cases[] = {
        {1, 1, 1, {0, 0, 0}, {true, true, true}},  {0, 1, 1, {0, 0, 0}, {false, false, false}},
        {1, 0, 1, {0, 0, 0}, {false, false, false}}, {1, 1, 2, {0, 0, 0}, {false, false, false}},
        {1, 1, 0, {0, 0, 0}, {false, false, false}}, {1, 1, 1, {0, 1, 0}, {false, true, false}},
        {1, 1, 1, {0, 0, 1}, {true, false, false}},
    };
    for (const Case& c : cases)
    {
        tLoc* ps = make("", 256, 16000.0f, 3);
        ASSERT_NE(ps, nullptr);
        Scene scene(3, 256, 9u);
        Outputs out(3);
        // The mark lies far beyond the default maximum delay of 1 ms, which is 16 samples here, so
        // no estimate can be mistaken for it. The exact comparison below then shows that a held
        // output was not written at all, rather than rewritten with a similar value.
        const float kMark = 99.0f;
        for (auto& row : out.d.data)
            for (float& v : row)
                v = kMark;
        for (int f = 0; f < 200; ++f)
        {
            scene.frame({0.0, 2.0, 3.0}, 0.1f);
            TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, scene.X.ptr(), c.bVoice, c.iActive, c.bVad,
                                                           c.longFlags.data(), out.d.ptr());
        }
        const float got[3] = {out.d.data[0][0], out.d.data[0][1], out.d.data[1][0]};
        // Lags of 0, 2 and 3 samples give -(2 - 0), -(3 - 0) and -(3 - 2) in the order (0,1),
        // (0,2), (1,2).
        const float want[3] = {-2.0f, -3.0f, -1.0f};
        for (int p = 0; p < 3; ++p)
        {
            if (c.updated[size_t(p)])
                EXPECT_NEAR(got[p], want[p], 0.3) << p;
            else
                EXPECT_EQ(got[p], kMark) << p;
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
    }
    // Without the voice gate every frame counts.
    tLoc* ps = make("Combpf Row0 Pos0 Loc Use Vad = 0\n", 256, 16000.0f, 2);
    ASSERT_NE(ps, nullptr);
    Scene scene(2, 256, 9u);
    Outputs out(2);
    std::vector<T_BOOL> longFlags(2, 0);
    for (int f = 0; f < 200; ++f)
    {
        scene.frame({0.0, -1.5}, 0.1f);
        // Voice, talker count and VAD flag are all given values that held the outputs above, so an
        // update here proves that the key switches off the three of them together. The
        // instationarity flags stay clear and are not part of this check.
        TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, scene.X.ptr(), 0, 3, 0, longFlags.data(), out.d.ptr());
    }
    EXPECT_NEAR(out.d.data[0][0], 1.5f, 0.3);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
}

// The direction of the pair (mic0, mic1) with 5 cm at 16 kHz (0.429 of the
// sine per sample): a delay of 3 samples lies beyond the distance and reads
// as end-fire (pi/2 or 3 pi/2), not NaN.  Sector 30..150 degrees.
TEST_F(LocTest, DirectionSectorAcceptsEndFireDelays)
{
    struct Case
    {
        double tau;       // lag of microphone 1
        bool bAccepted;
        // Directions are kept in 0 to 2 pi, so a negative sine is wrapped: 1.5 samples give a sine
        // of 0.643 and 40 degrees, and the opposite sign gives 320 degrees. The expected value
        // applies to refused cases too, because the direction is still updated when the sector
        // holds back the delay.
        double fDirection;
    } cases[] = {
        {-3.0, true, kPi / 2},        // stores +3: sine 1.29, clamped
        {3.0, false, 3 * kPi / 2},    // stores -3
        {-1.5, true, std::asin(1.5 * 343.0 / 800.0)},
        {1.5, false, 2 * kPi - std::asin(1.5 * 343.0 / 800.0)},
    };
    for (const Case& c : cases)
    {
        tLoc* ps = make("Combpf Row0 Pos0 Loc Use Direction Check = 1\n"
                        "Combpf Row0 Pos0 Loc Desired Beam Direction = 90\n",
                        256, 16000.0f, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_NEAR(ps->fDirectionMin, kPi / 6, 1e-6);
        EXPECT_NEAR(ps->fDirectionMax, 5 * kPi / 6, 1e-6);
        Scene scene(2, 256, 2u);
        Outputs out(2);
        std::vector<T_BOOL> longFlags(2, 0);
        for (int f = 0; f < 300; ++f)
        {
            scene.frame({0.0, c.tau}, 0.1f);
            TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, scene.X.ptr(), 1, 1, 1, longFlags.data(), out.d.ptr());
        }
        ASSERT_TRUE(std::isfinite(ps->fDirection));
        // The 0.06 rad are a tighter limit than the delay tolerance: near 40 degrees they
        // correspond to about 0.1 samples. At end-fire the clamp hides the estimation error, since
        // every delay above about 2.33 samples reads as a sine of 1.
        EXPECT_NEAR(ps->fDirection, c.fDirection, 0.06) << c.tau;
        if (c.bAccepted)
            EXPECT_NEAR(out.d.data[0][0], -c.tau, 0.3) << c.tau;
        else
            EXPECT_EQ(out.d.data[0][0], 0.0f) << c.tau;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
    }
}

// Both limits of the opening angle give equal sector bounds: 360 degrees
// admits every direction, 0 degrees only the desired one.  A source at
// asin(1.5 * 343 / 800) = 0.70 rad (40 degrees off the desired 0) is kept
// out by the closed sector and let in by the full circle.
TEST_F(LocTest, ClosedAndFullSectorsGateTheDelay)
{
    struct Case
    {
        const char* angle;
        bool bAccepted;
    } cases[] = {{"0", false}, {"360", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        tLoc* ps = make(std::string("Combpf Row0 Pos0 Loc Use Direction Check = 1\n"
                                    "Combpf Row0 Pos0 Loc Max Opening Angle = ") +
                            c.angle + "\n",
                        256, 16000.0f, 2);
        ASSERT_NE(ps, nullptr);
        Scene scene(2, 256, 2u);
        Outputs out(2);
        std::vector<T_BOOL> longFlags(2, 0);
        for (int f = 0; f < 300; ++f)
        {
            scene.frame({0.0, -1.5}, 0.1f);
            TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, scene.X.ptr(), 1, 1, 1, longFlags.data(), out.d.ptr());
        }
        // The direction is checked for both angles, so the zero output of the closed sector is
        // known to come from the gate and not from a missing estimate.
        EXPECT_NEAR(ps->fDirection, std::asin(1.5 * 343.0 / 800.0), 0.06);
        if (c.bAccepted)
            EXPECT_NEAR(out.d.data[0][0], 1.5f, 0.3);
        else
            EXPECT_EQ(out.d.data[0][0], 0.0f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
    }
}

// No frame is processed here; the bounds are final after Init. The default opening of 120 degrees
// puts 60 degrees on each side. With a linear array 150 degrees is mirrored to 180 - 150 = 30, and
// an opening of 20 then gives 20 to 40 degrees.
TEST_F(LocTest, SectorsOfTheDesiredDirection)
{
    struct Case
    {
        std::string text;
        // The lower bound may be the larger number. 300 and 60 degrees mean a sector that runs
        // through 0, so code using the bounds must not assume that they are ordered.
        double fMin, fMax;
    } cases[] = {
        {"", 5 * kPi / 3, kPi / 3},  // wraps through 0
        {"Combpf Row0 Pos0 Loc Desired Beam Direction = 180\n", 5 * kPi / 3, kPi / 3},  // mirrored to the front
        {"Combpf Row0 Pos0 Loc Desired Beam Direction = 150\nCombpf Row0 Pos0 Loc Max Opening Angle = 20\n",
         kPi / 6 - kPi / 18, kPi / 6 + kPi / 18},
        {"Combpf Row0 Pos0 Loc Desired Beam Direction = 180\nCombpf Row0 Pos0 Loc Array Dimension = 2\n",
         kPi - kPi / 3, kPi + kPi / 3},  // a planar array tells back from front
    };
    for (const Case& c : cases)
    {
        tLoc* ps = make(c.text, 256, 16000.0f, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_NEAR(ps->fDirectionMin, c.fMin, 1e-5) << c.text;
        EXPECT_NEAR(ps->fDirectionMax, c.fMax, 1e-5) << c.text;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
    }
}

TEST_F(LocTest, RefusedKeysAreReplacedWithWarnings)
{
    struct Case
    {
        // An empty warning marks a text whose keys must raise no complaint.
        std::string text, warning;
        int F, M;
        // Expected state after Init. The upper bound is one past the last bin, so 129 is the full
        // band for F = 256, and equal bounds of 10 are refused as an empty band. The default
        // microphones in use end up distinct and ascending: Mic0 = 2 with Mic2 = 9 becomes 1, 2,
        // 3. With dimension 0 the given Mic1 = 0 is not taken up and the entry stays 1.
        int N, iBins, iLow, iHigh, iDim, mic0, mic1, mic2;
        // A refused value need not fall back to the default: the distance is 0.05 m without a key
        // but 0.16 m after a refused 0. Zero cannot be kept, as the factor from delay to sine has
        // the distance in its denominator.
        float fMaxDelayMs, fDistance;
    } cases[] = {
        {"Combpf Row0 Pos0 Loc Gcc Fft Order = 300\n",
         "Combpf Localization Gcc Fft order 300.000000 for Row 0 and Pos 0 is not available. Set to 512. ", 512, 3,
         512, 257, 0, 257, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Gcc Fft Order = 1024\n",
         "Combpf Localization Gcc Fft order 1024.000000 for Row 0 and Pos 0 is not available. Set to 512. ", 512, 3,
         512, 257, 0, 257, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Gcc Fft Order = 128\n", "", 512, 3, 128, 65, 0, 65, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Lower Proc Sbb Bound = 10\nCombpf Row0 Pos0 Loc Upper Proc Sbb Bound = 10\n",
         "Combpf Localization Upper Proc Sbb Bound 10 for Row 0 and Pos 0 is not available. Set to 129. ", 256, 3, 256,
         129, 10, 129, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Upper Proc Sbb Bound = 130\n",
         "Combpf Localization Upper Proc Sbb Bound 130 for Row 0 and Pos 0 is not available. Set to 129. ", 256, 3, 256,
         129, 0, 129, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Lower Proc Sbb Bound = 129\n",
         "Combpf Localization Lower Proc Sbb Bound 129 for Row 0 and Pos 0 is not available. Set to 0. ", 256, 3, 256,
         129, 0, 129, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Max Delay Ms = 2\n",
         "Combpf Localization Max delay 2.000000 for Row 0 and Pos 0 is not available. Set to 1. ", 256, 3, 256, 129, 0,
         129, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Max Delay Ms = 0.5\n", "", 256, 3, 256, 129, 0, 129, 1, 0, 1, 2, 0.5f, 0.05f},
        {"Combpf Row0 Pos0 Loc Weight Type = 2\n",
         "Combpf Localization weight type 2.000000 for for Row 0 and Pos 0 is not available. Set to 0 (No weighting). ",
         256, 3, 256, 129, 0, 129, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Array Dimension = 3\n",
         "Combpf Localization Array Dimension 3 for Row 0 and Pos 0 is not available. Set to 2. ", 256, 3, 256, 129, 0,
         129, 2, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Array Dimension = -1\n",
         "Combpf Localization Array Dimension -1 for Row 0 and Pos 0 is not available. Set to 1. ", 256, 3, 256, 129, 0,
         129, 1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Array Dimension = 0\nCombpf Row0 Pos0 Loc Default Mic0 = 2\n"
         "Combpf Row0 Pos0 Loc Default Mic1 = 0\n",
         "", 256, 4, 256, 129, 0, 129, 0, 2, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Default Mic0 = 1\nCombpf Row0 Pos0 Loc Default Mic1 = 1\n",
         "Combpf Localization Default Mic 1 for Row 0 and Pos 0 is not available. Set to 2. ", 256, 4, 256, 129, 0, 129,
         1, 1, 2, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Array Dimension = 2\nCombpf Row0 Pos0 Loc Default Mic0 = 2\n"
         "Combpf Row0 Pos0 Loc Default Mic2 = 9\n",
         "Combpf Localization Default Mic 9 for Row 0 and Pos 0 is not available. Set to 3. ", 256, 4, 256, 129, 0, 129,
         2, 1, 2, 3, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Default Mic0 = 3\n",
         "Combpf Localization Default Mic 3 for Row 0 and Pos 0 is not available. Set to 0. ", 256, 4, 256, 129, 0, 129,
         1, 0, 1, 2, 1.0f, 0.05f},
        {"Combpf Row0 Pos0 Loc Mic Distance = 0\n",
         "Combpf Localization Microphone distance 0.000000 for Row 0 and Pos 0 is not available. Set to 0.16. ", 256, 3,
         256, 129, 0, 129, 1, 0, 1, 2, 1.0f, 0.16f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The capture must exist before Init runs, since the warnings are issued there. A new one
        // per case keeps an earlier warning from satisfying a later check.
        MessageCapture messages;
        tLoc* ps = make(c.text, c.F, 16000.0f, c.M);
        ASSERT_NE(ps, nullptr);
        if (!c.warning.empty())
            EXPECT_TRUE(messages.contains(c.warning, 2)) << messages.dump();
        else
            EXPECT_FALSE(messages.contains("is not available")) << messages.dump();
        EXPECT_EQ(ps->iGccFftOrder, c.N);
        EXPECT_EQ(ps->iNumGccBins, c.iBins);
        EXPECT_EQ(ps->iLowerProcSbbBound, c.iLow);
        EXPECT_EQ(ps->iUpperProcSbbBound, c.iHigh);
        EXPECT_EQ(ps->iArrayDimension, c.iDim);
        EXPECT_EQ(ps->piDefaultMic[0], c.mic0);
        EXPECT_EQ(ps->piDefaultMic[1], c.mic1);
        EXPECT_EQ(ps->piDefaultMic[2], c.mic2);
        EXPECT_EQ(ps->fMaxDelayMs, c.fMaxDelayMs);
        EXPECT_NEAR(ps->fMaxDelay, c.fMaxDelayMs * 16.0f, 1e-4);
        EXPECT_EQ(ps->fMicDistance, c.fDistance);
        // For F = 512 and an order of 128 the ratio is 4.
        EXPECT_FLOAT_EQ(ps->fFftSizeRatio, float(c.F) / float(c.N));
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
    }
    // Defaults: 18 dB/s at 16 kHz and R = 64.
    tLoc* ps = make("", 256, 16000.0f, 3);
    ASSERT_NE(ps, nullptr);
    // One frame of 64 samples lasts 4 ms, so 18 dB per second are 0.072 dB per frame. The factor
    // is 1 - 0.99174 = 0.0083, a memory of about 120 frames, which is why the tests above run for
    // hundreds of frames before they compare.
    EXPECT_NEAR(ps->fCpsdSmooth, 1.0 - std::pow(10.0, -18.0 / 20.0 * 64.0 / 16000.0), 1e-7);
    EXPECT_NEAR(ps->fDelayToSine, 343.0 / 800.0, 1e-7);
    EXPECT_EQ(ps->bUseVad, 1);
    EXPECT_EQ(ps->bUseDirectionCheck, 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
}

// One microphone: nothing to pair, process changes nothing; a zero
// cross-spectrum under PHAT stays finite; reset restarts the smoothing.
TEST_F(LocTest, DegenerateSeatsAndSilence)
{
    tLoc* ps = make("", 256, 16000.0f, 1);
    ASSERT_NE(ps, nullptr);
    CxRows X(1, 129, {1.0f, 0.0f});
    // The value 7 is a mark: with no pair to write, it must survive the call exactly.
    Rows<T_FLOAT> d(1, 1, 7.0f);
    T_BOOL bLong = 0;
    TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, X.ptr(), 1, 1, 1, &bLong, d.ptr());
    EXPECT_EQ(d.data[0][0], 7.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);

    ps = make("Combpf Row0 Pos0 Loc Weight Type = 1\n", 256, 16000.0f, 2);
    ASSERT_NE(ps, nullptr);
    CxRows Z(2, 129);
    Rows<T_FLOAT> dz(1, 1, 0.0f);
    std::vector<T_BOOL> longFlags(2, 0);
    // The smoothing loses 0.0036 decades per frame, or 72 decades over this run. Starting from
    // 1.0e-15, the cross-spectrum would sink far below the smallest float32, so the PHAT division
    // meets the tiniest magnitudes it can get. A short run would not reach that range.
    for (int f = 0; f < 20000; ++f)
        TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps, Z.ptr(), 1, 1, 1, longFlags.data(), dz.ptr());
    for (int b = 0; b < 129; ++b)
        ASSERT_TRUE(std::isfinite(ps->pppcLocCpsdWeight[0][0][b].re));
    EXPECT_TRUE(std::isfinite(dz.data[0][0]));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocReset(ps), 0);
    // The smoothed spectrum restarts from a small positive value instead of zero, while the GCC is
    // cleared to zero. After the long silence the old value had decayed, so finding 1.0e-15 shows
    // that the reset really wrote it.
    EXPECT_EQ(ps->pppcLocCpsdSmooth[0][0][5].re, 1.0e-15f);
    EXPECT_EQ(ps->pppfLocGcc[0][0][0], 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(ps), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_loc_test
