// Delay compensation and fixed beamformer of a seat: the applied delays of
// the delay correction, the sign convention against a lagging microphone,
// phase terms against double precision, refused keys, the microphone
// selection before the talker was heard alone, and the SNR gains of equal
// and SNR weights against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_miccomb_beam_test {

namespace
{

// Drives the delay compensation and the fixed beamformer with synthetic spectra of 129 bins and
// compares their outputs and inner state with values worked out in the test. The fixture sets the
// used flags, builds a module from a short configuration text and hands it to the test, which runs
// frames and frees it. Spectra, delay estimates and flags are owned by the test and passed as row
// pointers for each frame. The modules keep state between frames, so the order and number of
// frames matter, as with a delay reference that moves in frame 2 or weights that need thousands of
// frames to settle.
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay tDelay;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf tFixedbf;

const float kFs = 16000.0f;
const int kN = 256, kR = 64, kK = 129;

class MiccombBeamTest : public SigenhTest
{
protected:
    // An empty text passes a null configuration, so the module starts with its defaults. The
    // configuration is freed as soon as Init returns, before the first frame runs; the returned
    // module belongs to the test.
    tDelay* makeDelay(const std::string& text, int M)
    {
        // Must come before Init, which gets a pointer to the flags and expects M of them.
        setUsed(M);
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tDelay* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayInit(psConfig, psRoot, psRootProfiler, kN, kK,
                                                                         kFs, kR, M, 0, 0, m_used.ptr());
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Works like makeDelay but also counts the used microphones for Init. M / 2 is index 1 for
    // three microphones, and microphone 1 is the one expected at the output when every microphone
    // is instationary.
    tFixedbf* makeFixedbf(const std::string& text, int M)
    {
        setUsed(M);
        int U = 0;
        for (int m = 0; m < M; ++m)
            U += m_used.data[0][m] ? 1 : 0;
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tFixedbf* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfInit(
            psConfig, psRoot, psRootProfiler, kN, kK, kFs, kR, M, U, m_used.ptr(), M / 2, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Rebuilds the flags only when their count differs from M. A test can therefore preset a row
    // of M flags before it calls a maker; a preset of another length is replaced by M used
    // microphones.
    void setUsed(int M)
    {
        if (static_cast<int>(m_used.data[0].size()) != M)
            m_used = Rows<T_BOOL>(1, M, T_BOOL(1));
    }
    // Starts with one row and no columns, so the first maker call marks all microphones as used
    // unless the test has set the flags itself.
    Rows<T_BOOL> m_used{1, 0};
};

// Delay estimates in the pair triangle of three microphones.
struct Triangle
{
    // Row i holds the pairs of microphone i with the later ones, and pair (i, j) sits in column j
    // - i - 1. Pair (1, 2) is thus at [1][0], while [1][1] belongs to no pair and stays 0.
    Triangle(float d01, float d02, float d12) : rows(2, 2, 0.0f)
    {
        rows.data[0][0] = d01;
        rows.data[0][1] = d02;
        rows.data[1][0] = d12;
    }
    Rows<float> rows;
};

// The estimates 2, 4 and 2 agree with each other (2 + 2 = 4). Frame 1 still refers to microphone 0
// and applies 0, 2, 4. The middle of that spread is 2, the delay of microphone 1, which becomes
// the reference, so frame 2 applies -2, 0, 2. With the correction off, both frames keep 0, 2, 4.
TEST_F(MiccombBeamTest, DelayCorrectionMovesTheReferenceToTheMiddleOfTheSpread)
{
    struct Case
    {
        std::string text;
        float expected[2][3];  // applied delays in frames 1 and 2
        // Reference microphone expected after the second frame.
        int ref;
    } cases[] = {
        {"", {{0, 2, 4}, {-2, 0, 2}}, 1},
        {"Active Combpf Row0 Pos0 Miccomb Delay Corr = 0\n", {{0, 2, 4}, {0, 2, 4}}, 0},
    };
    for (const Case& c : cases)
    {
        tDelay* ps = makeDelay(c.text, 3);
        ASSERT_NE(ps, nullptr);
        Triangle t(2.0f, 4.0f, 2.0f);
        CxRows in(3, kK), out(3, kK);
        for (int f = 0; f < 2; ++f)
        {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayProcess(ps, in.ptr(), t.rows.ptr(), out.ptr());
            // Exact comparison works because these small whole numbers and their differences have
            // no rounding in float.
            for (int m = 0; m < 3; ++m)
                EXPECT_EQ(ps->pfDelayMic[m], c.expected[f][m]) << c.text << " frame " << f << " mic " << m;
        }
        EXPECT_EQ(ps->iDelayRefMic, c.ref);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(ps), 0);
    }
}

// Microphone 1 lags microphone 0 by d samples; the localisation stores -d
// for the pair, and the compensation advances microphone 1 onto microphone 0.
TEST_F(MiccombBeamTest, AStoredNegativeDelayAdvancesTheLaggingMicrophone)
{
    // With the correction off the reference stays at microphone 0 for all three delays, although
    // they run through one module. That is why its output can be compared with its input exactly.
    tDelay* ps = makeDelay("Active Combpf Row0 Pos0 Miccomb Delay Corr = 0\n", 2);
    ASSERT_NE(ps, nullptr);
    std::mt19937 rng(7u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    // A whole, a fractional and a negative delay; with the negative one microphone 1 leads instead
    // of lagging.
    for (float d : {1.0f, 2.5f, -3.25f})
    {
        CxRows in(2, kK), out(2, kK);
        Rows<float> est(1, 1, -d);
        double maxErr = 0.0;
        for (int k = 0; k < kK; ++k)
        {
            const std::complex<double> x(g(rng), g(rng));
            // A lag of d samples turns bin k by -2 pi k d / N. The module applies the same formula
            // to the stored -d, so the two phases cancel and microphone 1 should equal microphone
            // 0.
            const std::complex<double> lag = x * std::polar(1.0, -2.0 * M_PI * k * d / kN);
            in.data[0][k] = {float(x.real()), float(x.imag())};
            in.data[1][k] = {float(lag.real()), float(lag.imag())};
        }
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayProcess(ps, in.ptr(), est.ptr(), out.ptr());
        for (int k = 0; k < kK; ++k)
        {
            EXPECT_EQ(out.data[0][k].re, in.data[0][k].re);
            const std::complex<double> a(out.data[1][k].re, out.data[1][k].im);
            const std::complex<double> b(in.data[0][k].re, in.data[0][k].im);
            // The error is relative to the bin's magnitude; the floor of 1e-3 keeps a random bin
            // close to zero from inflating the ratio.
            maxErr = std::max(maxErr, std::abs(a - b) / std::max(1e-3, std::abs(b)));
        }
        // Float phase: the argument d * (-2 pi k / N) reaches 4 pi * 3.25 and
        // carries about 2 ulp of it (2.5e-6 rad), plus the rounding of the
        // inputs' own phase shift.
        EXPECT_LE(maxErr, 1e-5) << d;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(ps), 0);
}

TEST_F(MiccombBeamTest, PhaseTermsFollowTheDoublePrecisionExponential)
{
    tDelay* ps = makeDelay("Active Combpf Row0 Pos0 Miccomb Delay Corr = 0\n", 3);
    ASSERT_NE(ps, nullptr);
    // The first row gives microphones 1 and 2 their delays against microphone 0, and 1.3 + 1.3 =
    // 2.6 keeps the third pair consistent.
    Triangle t(1.3f, 2.6f, 1.3f);
    CxRows in(3, kK), out(3, kK);
    // With an input of 1 + 0i in each bin the output is the phase term itself.
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < kK; ++k)
            in.data[m][k] = {1.0f, 0.0f};
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayProcess(ps, in.ptr(), t.rows.ptr(), out.ptr());
    // The float literals are widened to double, so the reference uses the same rounded delays as
    // the module and the error holds only the module's own phase arithmetic.
    const double d[3] = {0.0, 1.3f, 2.6f};
    double maxErr = 0.0;
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < kK; ++k)
        {
            const std::complex<double> ref = std::polar(1.0, -2.0 * M_PI * k * d[m] / kN);
            maxErr = std::max(maxErr, std::abs(std::complex<double>(out.data[m][k].re, out.data[m][k].im) - ref));
        }
    // Argument up to 2 pi * 128 * 2.6 / 256 = 8.2 rad in float: 2 ulp = 1.9e-6.
    EXPECT_LE(maxErr, 2e-6);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(ps), 0);
}

TEST_F(MiccombBeamTest, AnUnusedFirstMicrophonePassesAndTheNextRowGivesTheDelays)
{
    // Set before makeDelay: the row already has three flags, so setUsed leaves it alone and
    // microphone 0 stays unused.
    m_used = Rows<T_BOOL>(1, 3, T_BOOL(1));
    m_used.data[0][0] = 0;
    tDelay* ps = makeDelay("Active Combpf Row0 Pos0 Miccomb Delay Corr = 0\n", 3);
    ASSERT_NE(ps, nullptr);
    // 7 and 9 belong to pairs with the unused microphone 0 and must not show up in any applied
    // delay. Microphone 1 becomes the zero point, and pair (1, 2) gives microphone 2 its delay of
    // 3.
    Triangle t(7.0f, 9.0f, 3.0f);
    CxRows in(3, kK), out(3, kK);
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < kK; ++k)
            in.data[m][k] = {float(m + 1), float(k)};
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayProcess(ps, in.ptr(), t.rows.ptr(), out.ptr());
    EXPECT_EQ(ps->pfDelayMic[0], 0.0f);
    EXPECT_EQ(ps->pfDelayMic[1], 0.0f);
    EXPECT_EQ(ps->pfDelayMic[2], 3.0f);
    // The unused microphone is expected at the output bit for bit, without a phase term.
    for (int k = 0; k < kK; ++k)
    {
        EXPECT_EQ(out.data[0][k].re, in.data[0][k].re);
        EXPECT_EQ(out.data[0][k].im, in.data[0][k].im);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(ps), 0);
}

TEST_F(MiccombBeamTest, RefusedKeysAreReplacedWithTheirWarnings)
{
    // Has to exist before the modules are created, because the warnings come from their Init
    // calls.
    MessageCapture messages;
    tDelay* psDelay = makeDelay("Combpf Row0 Pos0 Miccomb Delay Corr Threshold = 1.5\n", 3);
    ASSERT_NE(psDelay, nullptr);
    EXPECT_EQ(psDelay->fDelayCorrThreshold, 0.0f);
    EXPECT_TRUE(messages.contains("Delay compensation Delay correction 1.500000 is not available. Set to 0. ", 2))
        << messages.dump();
    // The counter-example: 0.75 is accepted and stored as given, so the replacement by 0 above is
    // tied to the value 1.5 and not to the key.
    tDelay* psDelay2 = makeDelay("Combpf Row0 Pos0 Miccomb Delay Corr Threshold = 0.75\n", 3);
    ASSERT_NE(psDelay2, nullptr);
    EXPECT_EQ(psDelay2->fDelayCorrThreshold, 0.75f);
    // One value above and one below the weight types 0 and 1 that these tests use. The message
    // prints the number as a float, hence the added .000000.
    for (int v : {5, -1})
    {
        tFixedbf* ps = makeFixedbf("Combpf Row0 Pos0 Miccomb Fixedbf Weight Type = " + std::to_string(v) + "\n", 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iWeightType, 0);
        EXPECT_TRUE(messages.contains("Fixed Bf weight type " + std::to_string(v) +
                                          ".000000 is not available. Set to 0 (Inv mic weight). ",
                                      2))
            << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(ps), 0);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(psDelay2), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(psDelay), 0);
}

// Inputs and outputs of one fixed-beamformer frame.
struct BfFrame
{
    // The defaults describe a plain talker frame: magnitudes and noise at 1, no feedback or echo,
    // no instationary microphone, and one talker who has been detected. With them the first run
    // already starts the beamforming; tests change only what they need.
    explicit BfFrame(int M)
        : X(M, kK), out(1, kK), A(M, kK, 1.0f), N(M, kK, 1.0f), fb(M, kK, 0.0f), echo(M, kK, 0.0f),
          instat(M, kK, 0.0f), shortFlags(M, kK, T_BOOL(0)), longFlags(static_cast<size_t>(M), T_BOOL(0)),
          outInstat(kK), outFb(kK), outEcho(kK), comfort(static_cast<size_t>(kK), T_BOOL(0))
    {
        talker.bVoiceActivityDetected = 1;
        talker.iNumActiveTalkers = 1;
    }
    // Derives the count of stationary microphones and its inverse from longFlags on each call, so
    // a test only edits the flags. Flags 1, 0, 1 give n = 1 and an inverse of 1; with all flags
    // set the inverse is passed as 0 instead of dividing by zero. The count covers all M
    // microphones, which fits because the beamformer tests mark all of them as used.
    void run(tFixedbf* ps, bool bVoice)
    {
        int n = 0;
        for (size_t m = 0; m < longFlags.size(); ++m)
            n += longFlags[m] ? 0 : 1;
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfProcess(
            ps, &talker, X.ptr(), A.ptr(), N.ptr(), longFlags.data(), out.rows[0], fb.ptr(), echo.ptr(),
            instat.ptr(), outInstat.data(), outFb.data(), outEcho.data(), bVoice ? 1 : 0, shortFlags.ptr(),
            comfort.data(), n, n > 0 ? 1.0f / float(n) : 0.0f);
    }
    tTovixAlgCoreSpeechenhIccSigenhTalkerActivity talker{};
    CxRows X, out;
    Rows<float> A, N, fb, echo, instat;
    Rows<T_BOOL> shortFlags;
    std::vector<T_BOOL> longFlags;
    std::vector<float> outInstat, outFb, outEcho;
    std::vector<T_BOOL> comfort;
};

TEST_F(MiccombBeamTest, BeforeTheTalkerWasHeardAloneTheBestMicrophoneIsSelected)
{
    tFixedbf* ps = makeFixedbf("", 3);
    ASSERT_NE(ps, nullptr);
    BfFrame fr(3);
    // The frames are run as voice frames, but the talker has not been detected, which holds the
    // module in its selection phase.
    fr.talker.bVoiceActivityDetected = 0;
    // Broadband SNRs 1, 4 and 4.05: microphone 2 is not 2 % better than 1.
    const float snr[3] = {1.0f, 4.0f, 4.05f};
    std::mt19937 rng(3u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (int f = 0; f < 3000; ++f)
    {
        for (int m = 0; m < 3; ++m)
            for (int k = 0; k < kK; ++k)
            {
                // The noise magnitude stays at 1, so A squared over N squared is the wanted SNR.
                // 4.05 / 4 = 1.0125 stays below the 2 % margin, and microphone 1 is kept.
                fr.A.data[m][k] = std::sqrt(snr[m]);
                fr.X.data[m][k] = {g(rng), g(rng)};
                // Echo and short flags label the microphones: the echo value is the index, and
                // each bin carries the short flag of exactly one microphone.
                fr.echo.data[m][k] = float(m);
                fr.shortFlags.data[m][k] = (k % 3) == m;
            }
        fr.run(ps, true);
        EXPECT_FALSE(ps->bBeamformingStarted);
    }
    for (int k = 0; k < kK; ++k)
    {
        // The selected spectrum is a plain copy of the last frame's input, hence the exact
        // comparison. Echo 1 and the flags of bins with k % 3 = 1 show that the side signals come
        // from the same microphone.
        ASSERT_EQ(fr.out.data[0][k].re, fr.X.data[1][k].re);
        ASSERT_EQ(fr.out.data[0][k].im, fr.X.data[1][k].im);
        ASSERT_EQ(fr.outEcho[k], 1.0f);
        ASSERT_EQ(fr.comfort[k], T_BOOL((k % 3) == 1));
    }
    // Heard alone once: the sum starts and stays.
    fr.talker.bVoiceActivityDetected = 1;
    fr.run(ps, true);
    EXPECT_TRUE(ps->bBeamformingStarted);
    fr.talker.iNumActiveTalkers = 2;
    fr.run(ps, true);
    EXPECT_TRUE(ps->bBeamformingStarted);
    // The sum draws on all three microphones, and in each bin one of them has its short flag set.
    // The comfort flag is therefore set everywhere, where the selection had set it in every third
    // bin only.
    for (int k = 0; k < kK; ++k)
        EXPECT_EQ(fr.comfort[k], T_BOOL(1));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfReset(ps), 0);
    EXPECT_FALSE(ps->bBeamformingStarted);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(ps), 0);
}

TEST_F(MiccombBeamTest, EqualWeightsWithTwoMicrophonesInstationaryPassTheThird)
{
    tFixedbf* ps = makeFixedbf("", 3);
    ASSERT_NE(ps, nullptr);
    BfFrame fr(3);
    // Only microphone 1 is stationary, so n = 1 and its weight is 1. Its real part is m + 1 = 2
    // and its imaginary part -k, which the output must repeat exactly.
    fr.longFlags = {1, 0, 1};
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < kK; ++k)
            fr.X.data[m][k] = {float(m + 1), float(-k)};
    fr.run(ps, true);
    // Checked first because a module still in its selection phase could give the same output
    // without using the equal weights.
    ASSERT_TRUE(ps->bBeamformingStarted);
    for (int k = 0; k < kK; ++k)
    {
        EXPECT_EQ(fr.out.data[0][k].re, 2.0f);
        EXPECT_EQ(fr.out.data[0][k].im, float(-k));
    }
    // Every microphone instationary (n = 0): microphone r, finite.
    fr.longFlags = {1, 1, 1};
    fr.run(ps, true);
    for (int k = 0; k < kK; ++k)
        EXPECT_EQ(fr.out.data[0][k].re, 2.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(ps), 0);
}

// A coherent unit-power source on three aligned microphones with
// independent complex noise of powers sigma2[m]; the module runs the source
// and the noise separately (it is linear in X) with the same magnitudes.
// Returns the SNR gain in dB over the best microphone.
double measureGain(tFixedbf* ps, const float sigma2[3], int iFrames)
{
    BfFrame sig(3), noise(3);
    std::mt19937 rng(11u);
    // A variance of 0.5 for each of the real and imaginary parts gives a complex value of power 1.
    std::normal_distribution<float> g(0.0f, std::sqrt(0.5f));
    double ps_out = 0.0, pn_out = 0.0;
    for (int f = 0; f < iFrames; ++f)
    {
        const bool bVoice = f % 4 != 0;  // every fourth frame a noise frame
        for (int k = 0; k < kK; ++k)
        {
            const tTovixAlgCoreComplex s = {g(rng), g(rng)};
            for (int m = 0; m < 3; ++m)
            {
                const float sd = std::sqrt(sigma2[m]);
                sig.X.data[m][k] = s;
                noise.X.data[m][k] = {sd * g(rng), sd * g(rng)};
                for (BfFrame* p : {&sig, &noise})
                {
                    // These are the expected magnitudes, not those of the drawn samples: source
                    // and noise powers add, so a noise power of 4 gives sqrt(5) in a voice frame
                    // and 2 in a noise frame.
                    p->A.data[m][k] = std::sqrt((bVoice ? 1.0f : 0.0f) + sigma2[m]);
                    p->N.data[m][k] = sd;
                }
            }
        }
        // Both runs go through one module, so its state advances twice per frame. Equal magnitudes
        // and flags in both keep the weights for source and noise in step.
        sig.run(ps, bVoice);
        noise.run(ps, bVoice);
        // The first half is left out while the weights settle, and noise frames do not count
        // towards the gain.
        if (f >= iFrames / 2 && bVoice)
            for (int k = 0; k < kK; ++k)
            {
                ps_out += double(sig.out.data[0][k].re) * sig.out.data[0][k].re +
                          double(sig.out.data[0][k].im) * sig.out.data[0][k].im;
                pn_out += double(noise.out.data[0][k].re) * noise.out.data[0][k].re +
                          double(noise.out.data[0][k].im) * noise.out.data[0][k].im;
            }
    }
    // The source has power 1 at each microphone, so the best single SNR is 1 over the smallest
    // noise power.
    const float fBest = std::min(sigma2[0], std::min(sigma2[1], sigma2[2]));
    return 10.0 * std::log10((ps_out / pn_out) / (1.0 / fBest));
}

TEST_F(MiccombBeamTest, EqualWeightsGainTenLogThreeOnWhiteNoise)
{
    tFixedbf* ps = makeFixedbf("", 3);
    ASSERT_NE(ps, nullptr);
    const float sigma2[3] = {1.0f, 1.0f, 1.0f};
    // 1,000 frames of 129 bins: the noise power estimate has a relative
    // standard deviation of 1/sqrt(375 * 129) = 0.5 % (0.02 dB).
    const double dGain = measureGain(ps, sigma2, 2000);
    std::printf("white-noise gain %.3f dB\n", dGain);
    // Three aligned copies add to a source power of 9 and a noise power of 3, so the SNR triples:
    // about 4.77 dB.
    EXPECT_NEAR(dGain, 10.0 * std::log10(3.0), 0.3);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(ps), 0);
}

TEST_F(MiccombBeamTest, SnrWeightsLieBetweenEqualWeightsAndTheOptimum)
{
    tFixedbf* ps = makeFixedbf("Combpf Row0 Pos0 Miccomb Fixedbf Weight Type = 1\n", 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iWeightType, 1);
    const float sigma2[3] = {1.0f, 2.0f, 4.0f};
    // The SNR weights settle with 0.001 per talker frame: 12,000 frames
    // (9,000 talker frames) leave e^-9 of the start.
    const double dGain = measureGain(ps, sigma2, 12000);
    // Equal weights: SNR 9 / (1 + 2 + 4) against 1 / 1; optimum (maximum
    // ratio): sum of 1 / sigma2 = 1.75 against 1.
    const double dEqual = 10.0 * std::log10(9.0 / 7.0), dOpt = 10.0 * std::log10(1.75);
    std::printf("SNR-weight gain %.3f dB (equal %.3f, optimum %.3f)\n", dGain, dEqual, dOpt);
    // The limits are about 1.09 dB for equal weights and 2.43 dB for the optimum.
    EXPECT_GE(dGain, dEqual - 0.3);
    EXPECT_LE(dGain, dOpt + 0.05);  // 0.05 dB: the estimate's spread
    // Several talkers: neither gains nor SNR weights move.
    std::vector<float> before(ps->pfFixedbfSnr[0], ps->pfFixedbfSnr[0] + kK);
    BfFrame fr(3);
    fr.talker.iNumActiveTalkers = 2;
    // With noise 1 this means a power ratio of 10,000 in bin 0 of microphone 0, which would
    // visibly move the stored SNR if it were updated with two talkers.
    fr.A.data[0][0] = 100.0f;
    fr.run(ps, true);
    EXPECT_EQ(std::vector<float>(ps->pfFixedbfSnr[0], ps->pfFixedbfSnr[0] + kK), before);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(ps), 0);
}

TEST_F(MiccombBeamTest, SilentMicrophonesGiveFiniteWeights)
{
    tFixedbf* ps = makeFixedbf("Combpf Row0 Pos0 Miccomb Fixedbf Weight Type = 1\n", 3);
    ASSERT_NE(ps, nullptr);
    BfFrame fr(3);
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < kK; ++k)
        {
            // Zero magnitude over zero noise would be 0 / 0 in a plain ratio. The input spectrum
            // stays non-zero so that a weight that is not finite reaches the output.
            fr.A.data[m][k] = 0.0f;
            fr.N.data[m][k] = 0.0f;
            fr.X.data[m][k] = {1.0f, 1.0f};
        }
    // A voice, a noise and another voice frame: the last output is formed after both kinds of
    // frame have seen the zeros.
    fr.run(ps, true);
    fr.run(ps, false);
    fr.run(ps, true);
    for (int k = 0; k < kK; ++k)
    {
        EXPECT_TRUE(std::isfinite(fr.out.data[0][k].re));
        EXPECT_TRUE(std::isfinite(ps->ppfCalibFilter[0][k]));
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(ps), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_miccomb_beam_test
