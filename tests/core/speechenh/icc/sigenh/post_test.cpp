// Postfilter: the five-term gain, the comfort noise of flagged subbands and
// against residual echo against a model with the reproduced generator
// (post_ref.py) over 3,000 frames; the row of overestimations per combiner
// type; the steady-state gain on stationary noise; switches.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/common/noiseest_basic.h"
#include "core/pal/random.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/post.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_post_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfPost tPost;

const float kFs = 16000.0f;
// The number of subbands follows from the transform length: 256 / 2 + 1 = 129. Changing kN means
// changing kK with it.
const int kN = 256, kR = 64, kK = 129;

class PostTest : public SigenhTest
{
protected:
    // An empty text passes a null configuration, so the postfilter comes up with its defaults. The
    // configuration is freed before the return, which means its values have to be taken over
    // during the initialisation. The caller owns the result and frees it. The closing 0, 0 go with
    // the Row0 Pos0 in the keys of the texts.
    tPost* make(const std::string& text, int iType)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tPost* ps = TovixAlgCoreSpeechenhIccSigenhCombpfPostInit(psConfig, psRoot, psRootProfiler, kN, kK, kFs, kR, 3,
                                                                 iType, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Owns the buffers of one frame and can be reused from frame to frame. The flags go both ways: the
// caller marks subbands to be replaced, and the processing adds the ones it replaced itself. A
// caller therefore has to set them again before each run, or old marks would carry over.
struct PostFrame
{
    PostFrame() : in(kK), out(kK), interf(kK), echo(kK), feedback(kK), instat(kK), flags(kK, 0) {}
    void run(tPost* ps)
    {
        TovixAlgCoreSpeechenhIccSigenhCombpfPostProcess(ps, in.data(), interf.data(), echo.data(), feedback.data(),
                                                        instat.data(), out.data(), flags.data());
    }
    std::vector<tTovixAlgCoreComplex> in, out;
    std::vector<float> interf, echo, feedback, instat;
    std::vector<T_BOOL> flags;
};

// The module and the Python model get the same parameters, inputs and random seed. Both the inputs
// and the module's results go into one text file; the script recomputes the frames and prints the
// largest deviations, which are judged at the end.
TEST_F(PostTest, FollowsTheModelOverThreeThousandFrames)
{
    // The residual interference term is off by default, so it is switched on here to have all five
    // terms in the sum. The lower overestimations keep the terms from driving every gain to the
    // floor; -10 dB becomes a factor of 0.1 and -5 dB about 0.316.
    tPost* ps = make("Active Combpf Row0 Pos0 Post Noisered Res Interf Supp = true\n"
                     "Combpf Row0 Pos0 Post Noisered Overest Noise2 In dB Snrcomb = -10\n"
                     "Combpf Row0 Pos0 Post Noisered Overest Noise3 In dB Snrcomb = -5\n"
                     "Combpf Row0 Pos0 Post Noisered Overest Noise4 In dB Snrcomb = -10\n"
                     "Combpf Row0 Pos0 Post Noisered Overest Noise5 In dB Snrcomb = -10\n",
                     0);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(ps), 0);
    const tTovixAlgCoreCommonNoisered5Terms* psN = ps->psNoisered;
    const tTovixAlgCoreCommonNoiseestBasic* psB = ps->psNoiseest->psBasic;
    ASSERT_NE(psB, nullptr);
    const uint32_t uSeed = 20261214u;
    const std::string path = m_folder + "post.txt";
    std::ofstream os(path);
    // Nine significant digits are enough to bring a float32 back exactly from text, so the model
    // starts from the same numbers and the tolerances below only have to cover arithmetic.
    os.precision(9);
    // The parameters are read from the module instead of being repeated here, so the model works
    // with the rounded float values actually in use. One floor is passed on, that of subband 0, so
    // this run relies on the same floor in every subband.
    os << "P K " << kK << "\nP a " << psB->fSmoothingFactor << "\nP inc " << psB->fIncreaseFactor << "\nP dec "
       << psB->fDecreaseFactor << "\nP o1 " << psN->fOverestNoise1Lin << "\nP o2 " << psN->fOverestNoise2Lin << "\nP o3 "
       << psN->fOverest3 << "\nP o4 " << psN->fOverest4 << "\nP o5 " << psN->fOverest5 << "\nP t1 " << int(psN->bStatNoiseSupp)
       << "\nP t2 " << int(psN->bInstatNoiseSupp) << "\nP t3 " << int(psN->bEchoSupp) << "\nP t4 " << int(psN->bTerm4)
       << "\nP t5 " << int(psN->bResInterfSupp) << "\nP floor " << psN->pfSpectralFloor[0] << "\nP comfort "
       << int(psN->bComfortNoise) << "\nP seed " << uSeed << '\n';
    std::mt19937 rng(119u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    PostFrame fr;
    // Set after the initialisation and directly before the first frame, so the first comfort noise
    // draw matches the first draw of the model. An additional draw in between would shift the
    // whole sequence. The input signals come from a separate generator and do not disturb it.
    TovixPalSetRandomUniformState(uSeed);
    for (int f = 0; f < 3000; ++f)
    {
        // Speech fills the first 100 of every 300 frames, and only the subbands below 64, so each
        // frame also has subbands with noise alone. The pauses let the noise estimate fall again.
        const bool bSpeech = (f / 100) % 3 == 0;
        // The echo burst spans frames 1000 to 1299. The first 200 of them have no speech, and the
        // last 100 (1200 / 100 = 12, divisible by 3) do, so both situations are covered.
        const bool bEcho = f >= 1000 && f < 1300;
        os << "F\nx";
        for (int k = 0; k < kK; ++k)
        {
            const float s = bSpeech && k < 64 ? 0.5f : 0.0f;
            fr.in[k] = {0.05f * g(rng) + s * g(rng), 0.05f * g(rng) + s * g(rng)};
            // In the burst the echo of subbands 10 to 19 is about ten times the background noise,
            // enough for the echo to dominate; elsewhere it is negligible.
            fr.echo[k] = bEcho && k >= 10 && k < 20 ? 0.5f : 0.001f * u(rng);
            fr.feedback[k] = 0.01f * u(rng);
            fr.instat[k] = 0.02f * u(rng);
            fr.interf[k] = 0.02f * u(rng);
            // Marks about 2 percent of the subbands at random, and sets each one afresh, since the
            // previous run has written to this buffer.
            fr.flags[k] = u(rng) < 0.02f;
            os << ' ' << fr.in[k].re << ' ' << fr.in[k].im;
        }
        auto row = [&](const char* name, const std::vector<float>& v) {
            os << '\n' << name;
            for (float x : v)
                os << ' ' << x;
        };
        row("instat", fr.instat);
        row("echo", fr.echo);
        row("feedback", fr.feedback);
        row("interf", fr.interf);
        // The marks have to be written out before the run, which overwrites them; afterwards they
        // are written again as flags_out.
        os << "\nflags_in";
        for (T_BOOL b : fr.flags)
            os << ' ' << int(b);
        fr.run(ps);
        os << "\ngain";
        for (int k = 0; k < kK; ++k)
            os << ' ' << psN->ppfAttFactor[0][k];
        os << "\nout";
        for (int k = 0; k < kK; ++k)
            os << ' ' << fr.out[k].re << ' ' << fr.out[k].im;
        os << "\nflags_out";
        for (T_BOOL b : fr.flags)
            os << ' ' << int(b);
        os << '\n';
    }
    // Closing flushes the stream; otherwise the script could read a file whose last frames are
    // still in the buffer.
    os.close();
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/post_ref.py " + path, &output), 0) << output;
    std::printf("%s", output.c_str());
    std::istringstream is(output);
    std::string name;
    double value = 0.0;
    int iChecked = 0;
    // The script answers with pairs of a name and a number. Reading stops at the first thing that
    // is not such a pair.
    while (is >> name >> value)
    {
        if (name == "frames")
            EXPECT_EQ(value, 3000.0);
        else if (name == "gain_dev")
            EXPECT_LE(value, 1e-6) << output;  // float32 rule on equal states
        else if (name == "out_dev")
            EXPECT_LE(value, 1e-6) << output;
        else if (name == "noise_dev")
            EXPECT_LE(value, 1e-7) << output;  // one float32 product of exact draws
        else if (name == "flag_mismatch")
            EXPECT_EQ(value, 0.0) << output;
        else if (name == "noise_bins")
        {
            // The burst covers at most 300 * 10 = 3000 subbands, and the random marks add about
            // 0.02 * 3000 * 129 = 7740. More than 3000 therefore cannot come from the burst alone,
            // and the noise comparison is known to have had something to compare.
            EXPECT_GT(value, 3000.0) << output;  // flagged and echo subbands were replaced
        }
        ++iChecked;
    }
    // Guards against an answer that is empty or cut short, for which the loop would pass without
    // having checked anything.
    EXPECT_EQ(iChecked, 6) << output;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(ps), 0);
}

// Everything except the combiner type is left at its default, so a difference between the cases
// comes from the type alone.
TEST_F(PostTest, CombinerTypeChoosesTheRowOfOverestimations)
{
    const struct
    {
        // The table is in dB and the module holds linear power factors, 10^(dB / 10): 1.5 dB is
        // about 1.41, -20 dB is 0.01 and 0 dB is 1.
        int type;
        float dB[5];
    } cases[] = {{0, {1.5f, 0.0f, 0.0f, 0.0f, 0.0f}},
                 {1, {1.5f, -20.0f, -20.0f, -20.0f, 0.0f}},
                 {2, {1.5f, -20.0f, -20.0f, -20.0f, 0.0f}},
                 {3, {1.5f, -20.0f, -20.0f, -20.0f, 0.0f}}};
    for (const auto& c : cases)
    {
        tPost* ps = make("", c.type);
        ASSERT_NE(ps, nullptr);
        // Collected in the order of the five terms, because the fields do not share one naming
        // pattern and could not be looped over directly.
        const float got[5] = {ps->psNoisered->fOverestNoise1Lin, ps->psNoisered->fOverestNoise2Lin, ps->psNoisered->fOverest3,
                              ps->psNoisered->fOverest4, ps->psNoisered->fOverest5};
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(got[k], std::pow(10.0, c.dB[k] / 10.0), 1e-6) << c.type << " " << k;
        // Residual interference off, the four other terms on.
        EXPECT_EQ(ps->psNoisered->bResInterfSupp, 0);
        EXPECT_TRUE(ps->psNoisered->bStatNoiseSupp && ps->psNoisered->bInstatNoiseSupp && ps->psNoisered->bEchoSupp &&
                    ps->psNoisered->bTerm4);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(ps), 0);
    }
}

// Stationary white noise alone: the estimate settles on the smoothed
// magnitude, the stationary term then exceeds X^2 (1.41 N^2 / 0.5), and the
// gain rests on the floor 10^(-9/20): -9 dB.
TEST_F(PostTest, StationaryNoiseIsAttenuatedByTheFloor)
{
    tPost* ps = make("", 0);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(ps);
    PostFrame fr;
    std::mt19937 rng(9u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    double dSumDb = 0.0;
    int iCount = 0;
    for (int f = 0; f < 4000; ++f)
    {
        for (int k = 0; k < kK; ++k)
        {
            // Real and imaginary part are drawn independently with a constant spread, so the noise
            // has the same level in each subband and frame.
            fr.in[k] = {0.1f * g(rng), 0.1f * g(rng)};
            fr.flags[k] = 0;
        }
        fr.run(ps);
        // The first 2000 frames are left out while the estimate moves from its reset value to the
        // noise level. The rest gives 2000 * 129 = 258,000 gains, averaged in dB.
        if (f >= 2000)
            for (int k = 0; k < kK; ++k, ++iCount)
                dSumDb += 20.0 * std::log10(double(ps->psNoisered->ppfAttFactor[0][k]));
    }
    // The floor is an amplitude factor, 10^(-9 / 20) or about 0.355, hence the 20 in the logarithm
    // above. The tolerance leaves room for a few gains that rise above the floor and lift the mean
    // slightly.
    EXPECT_NEAR(dSumDb / iCount, -9.0, 0.1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(ps), 0);
}

TEST_F(PostTest, SwitchesAndFloor)
{
    // One configuration or switch with the two things expected of it: whether all gains are
    // exactly 1, and whether the subband with strong echo is replaced by comfort noise.
    struct Case
    {
        const char* text;
        // Called after the reset and before the first frame, for switches set on the running
        // module instead of in the configuration. The lambdas capture nothing, which is what lets
        // them convert to a plain function pointer.
        void (*setUp)(tPost*);
        bool bGainsOne;
        bool bEchoReplaced;
    } cases[] = {
        {"Combpf Row0 Pos0 Post Noisered Spectral Floor In dB = 0\n", [](tPost*) {}, true, true},
        {"Active Combpf Row0 Pos0 Post Noisered = false\n", [](tPost*) {}, true, true},
        {"Active Combpf Row0 Pos0 Post Noisered Echo Supp = false\n", [](tPost*) {}, false, false},
        {"", [](tPost* p) { p->psNoiseest->bActive = 0; }, false, true},
    };
    // A floor of 0 dB is a factor of 1, so no gain can fall below it, yet the echo subband is
    // still replaced. The same holds with the noise reduction off. Turning off only the echo term
    // reverses both results. With the estimator off, the estimate stays at its reset value and
    // still attenuates.
    for (const Case& c : cases)
    {
        tPost* ps = make(c.text, 0);
        ASSERT_NE(ps, nullptr) << c.text;
        TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(ps);
        c.setUp(ps);
        PostFrame fr;
        for (int f = 0; f < 50; ++f)
        {
            for (int k = 0; k < kK; ++k)
            {
                // A magnitude of about 0.014, well under the estimate of 0.1 after a reset, so the
                // gains drop below 1 wherever attenuation is on.
                fr.in[k] = {0.01f, 0.01f};
                // Only subband 5 has echo, and far more than input. Subband 6 beside it has none
                // and shows that the replacement does not spread.
                fr.echo[k] = k == 5 ? 10.0f : 0.0f;
                // Cleared for every frame, so the marks checked after the loop come from the last
                // frame alone.
                fr.flags[k] = 0;
            }
            fr.run(ps);
        }
        bool bOne = true;
        // An exact comparison: the expected gain is 1 itself, not a value close to it.
        for (int k = 0; k < kK; ++k)
            bOne = bOne && ps->psNoisered->ppfAttFactor[0][k] == 1.0f;
        EXPECT_EQ(bOne, c.bGainsOne) << c.text;
        EXPECT_EQ(fr.flags[5] != 0, c.bEchoReplaced) << c.text;
        EXPECT_EQ(fr.flags[6], 0) << c.text;
        // The first two cases expect gains of 1 and the last is excluded by its setUp, so this
        // runs for the third case only. There it shows that the gain reaches the output and is not
        // merely computed.
        if (!c.bGainsOne && c.setUp != cases[3].setUp)
        {
            EXPECT_NE(fr.out[50].re, 0.01f) << c.text;
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(ps), 0);
    }
    // After a reset the estimate is 0.1 everywhere and the gains are 1.
    tPost* ps = make("", 0);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(ps);
    EXPECT_EQ(ps->psNoiseest->ppfNoiseEstMag[0][77], 0.1f);
    EXPECT_EQ(ps->psNoisered->ppfAttFactor[0][77], 1.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(ps), 0);
}

// A second thread sets spectral floors (every subband, then a commit, as the
// tab does) while frames run.  The input is far below the noise estimate, so
// every gain is the floor of its subband: each frame's gains show the floor
// set it used, which must be one whole set, the sets in the order they were
// committed.  A sequential run committing the same set before each frame
// gives the same output.
TEST_F(PostTest, EveryFrameTakesOneWholeCommittedSpectralFloor)
{
    // The frames run at least 300 times while 200 sets are committed, so that commits fall between
    // and during frames.
    const int kSets = 200, kMinFrames = 300;
    // Gives each set its own value, falling from about 0.97 for i = 0 to about 0.00001 for i =
    // 199. The exponents are odd multiples of 1/80, while the default floor of -9 dB is 36/80, so
    // no set can be mistaken for the initial one.
    auto floorOf = [](int i) { return static_cast<T_FLOAT>(std::pow(10.0, -(2 * i + 1) / 80.0)); };
    // With the estimator off the noise estimate stays at 0.1 from the reset. Without comfort noise
    // no random draws reach the output, which the exact comparison with the second run depends on.
    auto prepare = [](tPost* ps) {
        ps->psNoiseest->bActive = 0;
        ps->psNoisered->bComfortNoise = 0;
        TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(ps);
    };
    auto frame = [](tPost* ps, PostFrame& fr, int f) {
        for (int k = 0; k < kK; ++k)
        {
            // Written by hand because the inactive estimator does not update it. Its square, 1e-6,
            // is tiny beside the stationary term of about 1.41 * 0.01, so the gain rests on the
            // floor even for the lowest set.
            ps->psNoiseest->ppfSmoothedMag[0][k] = 1e-3f;
            // The real part depends on the subband and the imaginary part on the frame, so
            // comparing the wrong frame or subband would show.
            fr.in[k] = {0.25f + 0.001f * float(k), -0.5f + 0.0001f * float(f)};
        }
        fr.run(ps);
    };
    tPost* ps = make("", 0);
    ASSERT_NE(ps, nullptr);
    prepare(ps);
    // Read before the second thread starts; frames that run before the first commit use this
    // value.
    const T_FLOAT fInitial = ps->psNoisered->pfSpectralFloor[0];
    std::vector<std::vector<tTovixAlgCoreComplex>> outputs;
    std::vector<T_FLOAT> used;
    PostFrame fr;
    runFramesWhileCommitting(
        kSets, kMinFrames,
        [&](int i) {
            // The floors are stored one by one through the shared field access, since a frame may
            // be running. They count only from the commit, which makes the whole row available at
            // once.
            for (int k = 0; k < kK; ++k)
                TovixAlgCoreFieldStore(&ps->psNoisered->pfSpectralFloor[k], floorOf(i));
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostCommitSpectralFloor(ps), 0);
        },
        [&](int f) {
            frame(ps, fr, f);
            // One entry per frame in both lists, so index f in the second run finds the output and
            // the floor of the same frame.
            outputs.push_back(fr.out);
            used.push_back(ps->psNoisered->ppfAttFactor[0][0]);
            // A frame that picked up a half-written row would show two different gains; comparing
            // with subband 0 finds that.
            for (int k = 1; k < kK; ++k)
                EXPECT_EQ(ps->psNoisered->ppfAttFactor[0][k], used.back()) << "frame " << f << ", subband " << k;
        });
    expectCommittedSetsInOrder(used, fInitial, kSets, floorOf);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(ps), 0);

    // A fresh module replays the frames without a second thread. Before each frame it commits the
    // floor which that frame was seen to use, so the timing of the first run no longer matters.
    tPost* psSeq = make("", 0);
    ASSERT_NE(psSeq, nullptr);
    prepare(psSeq);
    for (size_t f = 0; f < used.size(); ++f)
    {
        // Plain assignments are enough here, because no other thread touches this module.
        for (int k = 0; k < kK; ++k)
            psSeq->psNoisered->pfSpectralFloor[k] = used[f];
        ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostCommitSpectralFloor(psSeq), 0);
        frame(psSeq, fr, int(f));
        for (int k = 0; k < kK; ++k)
        {
            // Exact equality, since both runs do the same arithmetic on the same input. An
            // assertion stops at the first difference instead of repeating it for each subband and
            // frame that follows.
            ASSERT_EQ(fr.out[k].re, outputs[f][k].re) << "frame " << f << ", subband " << k;
            ASSERT_EQ(fr.out[k].im, outputs[f][k].im) << "frame " << f << ", subband " << k;
        }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(psSeq), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_post_test
