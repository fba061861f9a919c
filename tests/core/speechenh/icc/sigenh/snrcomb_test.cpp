// SNR-based combination: a float64 model over 3,000 frames of a three-
// microphone seat (snrcomb_ref.py), the closed-form switching time, the
// hysteresis, the fixed method and the comfort flags.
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

#include "core/runtime/module.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/snrcomb.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_snrcomb_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb tSnr;

const float kFs = 16000.0f;
// A hop of 64 samples at 16 kHz makes a frame 4 ms, or 250 frames per second; the frame counts
// expected further down rest on this. 129 is 256 / 2 + 1, the bins of a real spectrum.
const int kN = 256, kR = 64, kK = 129;

// Each test builds its own module with make() and releases it with the module's Free, whose return
// value of 0 is part of what is checked. The fixture keeps no pointer to the module, so a test
// that ends early at an ASSERT skips that Free.
class SnrcombTest : public SigenhTest
{
protected:
    // An empty text gives a null configuration, so the module comes up with its defaults. The
    // configuration is freed before the module is handed out, so nothing in a test may count on it
    // still existing. The result can be null; callers assert on it first.
    tSnr* make(const std::string& text, int M)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tSnr* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombInit(psConfig, psRoot, psRootProfiler, kN, kK,
                                                                         kFs, kR, M, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Inputs and outputs of one seat frame.
struct SnrFrame
{
    // Everything except the spectra is given an explicit zero or false, so a test fills in only
    // the inputs it is about. Buffers keep their contents between frames: inputs written once are
    // fed again on each run().
    explicit SnrFrame(int M)
        : mic(M, kK), out(1, kK), S(M, kK, 0.0f), N(M, kK, 0.0f), Fb(M, kK, 0.0f), echo(M, kK, 0.0f),
          instat(M, kK, 0.0f), shortFlags(M, kK, T_BOOL(0)), longFlags(static_cast<size_t>(M), T_BOOL(0)),
          outInstat(kK), outFeedback(kK), outEcho(kK), comfort(static_cast<size_t>(kK), T_BOOL(0))
    {
    }
    // The inputs go in as row pointers, one row per microphone, while the output is a single
    // spectrum, hence rows[0]. The last four arguments are written by the module, one value per
    // bin.
    void run(tSnr* ps, bool bVoice)
    {
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombProcess(
            ps, nullptr, bVoice ? 1 : 0, mic.ptr(), out.rows[0], S.ptr(), N.ptr(), shortFlags.ptr(),
            longFlags.data(), Fb.ptr(), echo.ptr(), instat.ptr(), outInstat.data(), outFeedback.data(),
            outEcho.data(), comfort.data());
    }
    CxRows mic, out;
    Rows<float> S, N, Fb, echo, instat;
    Rows<T_BOOL> shortFlags;
    // One flag for a whole microphone, unlike shortFlags, which has one per microphone and bin.
    std::vector<T_BOOL> longFlags;
    std::vector<float> outInstat, outFeedback, outEcho;
    std::vector<T_BOOL> comfort;
};

// Flattens the matrix row by row into one line: value (r, c) is number r x cols + c after the
// name. The reader needs M and K from the header to split it again.
void writeRow(std::ostream& os, const char* name, float** ppf, int rows, int cols)
{
    os << name;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            os << ' ' << ppf[r][c];
    os << '\n';
}

// The module runs first and everything it read and decided is dumped to a text file; the script
// then replays the frames from that file and prints its deviations as name and value pairs, which
// are judged at the end.
TEST_F(SnrcombTest, FollowsTheFloat64ModelOverThreeThousandFrames)
{
    const int M = 3;
    tSnr* ps = make("Combpf Row0 Pos0 Miccomb Snrcomb Weight Melband2 = 0.5\n"
                    "Combpf Row0 Pos0 Miccomb Snrcomb Overest Noise in dB = 1\n",
                    M);
    ASSERT_NE(ps, nullptr);
    const int L = ps->iNumMelBands;
    const std::string path = m_folder + "snrcomb.txt";
    std::ofstream os(path);
    // Nine significant digits are enough to bring a float32 back exactly, so the model computes
    // from the very inputs the module had.
    os.precision(9);
    // Header lines are "P name value" for scalars and "A name values" for arrays. The values are
    // read from the initialised module, not repeated from the configuration text, so this test
    // covers the processing of frames and not the derivation of the parameters.
    os << "P M " << M << "\nP K " << kK << "\nP L " << L << "\nP fActMinSnr " << ps->fActMinSnr
       << "\nP fActThresholdBands " << ps->fActThresholdBands << "\nP fQualityMinSnr " << ps->fQualityMinSnr
       << "\nP fQualityMaxSnr " << ps->fQualityMaxSnr << "\nP fScoreSmoothing " << ps->fScoreSmoothing
       << "\nP fInstatPenalty " << ps->fInstatPenalty << "\nP fHysteresisFactor " << ps->fHysteresisFactor
       << "\nP nr_active " << int(ps->psNoisered->bActive) << "\nP o1 " << ps->psNoisered->fOverest1 << "\nP o2 "
       << ps->psNoisered->fOverest2 << "\nP floor " << ps->psNoisered->pfSpectralFloor[0] << "\nP t1 "
       << int(ps->psNoisered->bTerm1) << "\nP t2 " << int(ps->psNoisered->bTerm2) << "\nP start "
       << ps->iComfortNoiseStartFrames << "\nP method " << ps->iMethod << "\nP active0 " << ps->iActiveMicPerTalker
       << "\n";
    // The module's mel weights as a dense [L][K] matrix.
    os << "A mel";
    for (int b = 0; b < L; ++b)
    {
        std::vector<double> row(kK, 0.0);
        // The module stores only the span of each band, and the last entry of that span is left
        // out here. A length of 5 at edge 10 fills bins 10 to 13; the other bins of the row stay
        // 0.
        for (int i = 0; i < ps->psMelfb->piMelBandLengths[b] - 1; ++i)
            row[static_cast<size_t>(ps->psMelfb->piMelBandEdges[b] + i)] = ps->psMelfb->ppfMelFilters[b][i];
        for (double w : row)
            os << ' ' << w;
    }
    os << "\nA weights";
    for (int b = 0; b < L; ++b)
        os << ' ' << ps->pfFeatureWeights[b];
    os << '\n';

    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombReset(ps), 0);
    // The frame counter lives outside the module, so resetting the module does not restart it.
    // Without this call the count would carry on from earlier tests in the same process, and the
    // comfort flags depend on it.
    TovixAlgCoreResetFrameCounter();
    std::mt19937 rng(62u);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::normal_distribution<float> g(0.0f, 1.0f);
    const float kSnrDb[3] = {5.0f, 10.0f, 15.0f};
    SnrFrame fr(M);
    for (int f = 0; f < 3000; ++f)
    {
        // Voice follows a cycle of 450 frames: 300 with voice (1.2 s), then 150 without (0.6 s).
        const bool bVoice = (f / 150) % 3 != 2;
        for (int m = 0; m < M; ++m)
        {
            // The long flag is set in a stretch with voice: 1800 / 150 = 12 and 12 % 3 = 0, and
            // likewise block 13 gives 1. In a pause it would coincide with frames in which the
            // scores are not meant to move.
            fr.longFlags[m] = m == 1 && f >= 1800 && f < 2100;
            for (int k = 0; k < kK; ++k)
            {
                const float n = 0.01f * (1.0f + 0.1f * u(rng));
                // A level fluctuation with a standard deviation of 1 dB. With voice, microphone 1
                // at 10 dB has S of about 0.01 x 3.16 = 0.032; without voice S stays around N.
                const float fluct = std::pow(10.0f, g(rng) / 20.0f);
                fr.N.data[m][k] = n;
                fr.S.data[m][k] = n * fluct * (bVoice ? std::pow(10.0f, kSnrDb[m] / 20.0f) : 1.0f);
                fr.Fb.data[m][k] = 0.001f * u(rng);
                fr.echo.data[m][k] = u(rng);
                fr.instat.data[m][k] = u(rng);
                // About 19 of the 387 flags are set per frame. All three microphones are hit in
                // the same bin with probability 0.05^3, which still happens some 48 times in
                // 387,000 bins, so that case is exercised too.
                fr.shortFlags.data[m][k] = u(rng) < 0.05f;
                // Independent random values make the microphones differ in each bin, which the
                // search for the source below relies on.
                fr.mic.data[m][k] = {g(rng), g(rng)};
            }
        }
        const int iCounter = TovixAlgCoreAdvanceFrameCounter();
        fr.run(ps, bVoice);
        os << "F " << iCounter << ' ' << (bVoice ? 1 : 0) << '\n';
        writeRow(os, "S", fr.S.ptr(), M, kK);
        writeRow(os, "N", fr.N.ptr(), M, kK);
        writeRow(os, "Fb", fr.Fb.ptr(), M, kK);
        os << "short";
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < kK; ++k)
                os << ' ' << int(fr.shortFlags.data[m][k]);
        os << "\nlong";
        for (int m = 0; m < M; ++m)
            os << ' ' << int(fr.longFlags[m]);
        os << "\nscore";
        for (int m = 0; m < M; ++m)
            os << ' ' << ps->pfQualityScore[m];
        os << "\nactive " << ps->iActiveMicPerTalker << "\nsource";
        for (int k = 0; k < kK; ++k)
        {
            // The source microphone is the one whose bin the output holds, and
            // its magnitudes go with it.
            int iSource = -1;
            // Exact comparison works because the chosen bin is passed on unscaled. If a gain were
            // applied, no microphone would match, iSource would stay -1, and the assertion after
            // the loop would stop the test before it is used as an index.
            for (int m = 0; m < M; ++m)
                if (fr.out.data[0][k].re == fr.mic.data[m][k].re && fr.out.data[0][k].im == fr.mic.data[m][k].im)
                    iSource = m;
            ASSERT_GE(iSource, 0);
            ASSERT_EQ(fr.outEcho[k], fr.echo.data[iSource][k]);
            ASSERT_EQ(fr.outInstat[k], fr.instat.data[iSource][k]);
            ASSERT_EQ(fr.outFeedback[k], fr.Fb.data[iSource][k]);
            os << ' ' << iSource;
        }
        os << "\ncomfort";
        for (int k = 0; k < kK; ++k)
            os << ' ' << int(fr.comfort[k]);
        os << '\n';
    }
    // Closing flushes the stream; the script would otherwise read a file cut off at the last full
    // buffer.
    os.close();
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/snrcomb_ref.py " + path, &output), 0) << output;
    std::printf("%s", output.c_str());
    std::istringstream is(output);
    std::string name;
    double value = 0.0;
    int iChecked = 0;
    // Reading stops at the first token that does not fit the pattern, so empty or garbled output
    // would pass without a single check. The count of five after the loop rules that out.
    while (is >> name >> value)
    {
        if (name == "frames")
            EXPECT_EQ(value, 3000.0);
        else if (name == "score_dev")
            // The model keeps the scores as the module stores them (float32
            // sums of steps); with equal decisions they agree to rounding.
            EXPECT_LE(value, 1e-4) << output;
        else
            EXPECT_EQ(value, 0.0) << name << "\n" << output;
        ++iChecked;
    }
    EXPECT_EQ(iChecked, 5) << output;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(ps), 0);
}

// Constant magnitudes, mel noise reduction off: standard microphone 0 at
// 5 dB, microphone 1 at 15 dB in every band; steps of 2 dB/s = 0.008 dB per
// frame from 0, clamps [0.01, 20], hysteresis 3 dB (0.5012).  Score 1 climbs
// 0.01 + 0.008 (n - 1); score 0 reaches 5.002 at frame 625 and then swings
// between 4.994 (even frames) and 5.002; the first frame with
// score 0 < 0.5012 score 1 is frame 1,246.
TEST_F(SnrcombTest, SwitchesAfterTheClosedFormNumberOfVoiceFrames)
{
    tSnr* ps = make("Active Combpf Row0 Pos0 Miccomb Snrcomb Noise Feedback Supp = false\n", 2);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombReset(ps);
    SnrFrame fr(2);
    // The inputs stay constant, so they are filled once. As magnitudes, 5 dB over 0.01 is 0.0178
    // and 15 dB is 0.0562.
    for (int k = 0; k < kK; ++k)
        for (int m = 0; m < 2; ++m)
        {
            fr.N.data[m][k] = 0.01f;
            fr.S.data[m][k] = 0.01f * std::pow(10.0f, (m == 0 ? 5.0f : 15.0f) / 20.0f);
        }
    int iSwitch = -1;
    // The loop ends at the first switch; if none comes, iSwitch stays -1 and fails the range
    // check.
    for (int n = 1; n <= 3000 && iSwitch < 0; ++n)
    {
        fr.run(ps, true);
        if (ps->iActiveMicPerTalker == 1)
            iSwitch = n;
    }
    // At frame 1,246 score 1 is 9.97 and the limit 0.5012 x 9.97 = 4.997, just above the 4.994 of
    // score 0; at 1,244 the limit is 4.989, still below it. Since score 0 is low only on even
    // frames, rounding that misses one chance moves the switch by two frames, which the tolerance
    // of 3 allows.
    EXPECT_NEAR(iSwitch, 1246, 3);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(ps), 0);
}

TEST_F(SnrcombTest, HysteresisKeepsOrSwitches)
{
    // With the factor 0.5012 a score of 19 sets the limit at 9.52: an active score of 10 stays
    // above it and 9 falls below. In the last case the active microphone is already the better
    // one.
    const struct
    {
        float active, other;
        int expected;
    } cases[] = {{10.0f, 19.0f, 0}, {9.0f, 19.0f, 1}, {19.0f, 10.0f, 0}};
    for (const auto& c : cases)
    {
        // A new module per case, so that each starts with microphone 0 active, whatever the case
        // before chose.
        tSnr* ps = make("", 2);
        ASSERT_NE(ps, nullptr);
        ps->pfQualityScore[0] = c.active;
        ps->pfQualityScore[1] = c.other;
        SnrFrame fr(2);
        fr.run(ps, false);  // no voice: the scores stay
        EXPECT_EQ(ps->iActiveMicPerTalker, c.expected) << c.active << " " << c.other;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(ps), 0);
    }
}

TEST_F(SnrcombTest, FixedMethodPassesTheStandardMicrophoneAndComfortFlagsWaitHalfASecond)
{
    // The microphone number counts from 0: 2 is the third and last of the three.
    tSnr* ps = make("Combpf Row0 Pos0 Miccomb Snrcomb Method = 0\nCombpf Row0 Pos0 Miccomb Snrcomb Standard Microphone "
                    "= 2\n",
                    3);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iComfortNoiseStartFrames, 125);
    SnrFrame fr(3);
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < kK; ++k)
        {
            // The real part names the microphone as index + 1, so an output of 3 means the
            // standard microphone, 2.
            fr.mic.data[m][k] = {float(m + 1), 0.0f};
            fr.shortFlags.data[m][k] = k == 10 || (k == 20 && m == 2);
        }
    TovixAlgCoreResetFrameCounter();
    // The counter is advanced before each frame, so frame n sees count n. The flag is still 0 at n
    // = 125 and first 1 at n = 126; 130 frames cover both sides of the limit.
    for (int n = 1; n <= 130; ++n)
    {
        TovixAlgCoreAdvanceFrameCounter();
        fr.run(ps, true);
        EXPECT_EQ(fr.out.data[0][0].re, 3.0f);
        // Every microphone hit in subband 10: the standard one stays.
        EXPECT_EQ(fr.out.data[0][10].re, 3.0f);
        // Only the standard microphone hit in subband 20: the best other one.
        EXPECT_NE(fr.out.data[0][20].re, 3.0f);
        EXPECT_EQ(fr.comfort[10], n > 125 ? 1 : 0) << n;
        // Bin 0 has no short flag on any microphone, so it needs no comfort noise even once the
        // waiting time is over.
        EXPECT_EQ(fr.comfort[0], 0);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(ps), 0);
}

// A second thread sets mel-band weights (every band, then a commit, as the
// tab does) while frames run.  Each frame must use one whole committed set,
// the sets in the order they were committed; the sets alternate in sign, so
// that the scores follow the set in use.  A sequential run committing the
// same set before each frame gives the same scores and output.
TEST_F(SnrcombTest, EveryFrameTakesOneWholeCommittedSetOfWeights)
{
    const int M = 2, kSets = 200, kMinFrames = 300;
    // Set 0 is 1.00390625, set 1 is -1.0078125 and set 199 is -1.78125. Multiples of 1/256 are
    // exact in float, so the sets can be told apart by equality, and none of them is 1.0.
    auto weightOf = [](int i) { return (i % 2 == 0 ? 1.0f : -1.0f) * (1.0f + float(i + 1) / 256.0f); };
    // The input depends on nothing but f, so the sequential run can rebuild it. The real part
    // tells the microphones apart; their SNRs are 40 dB and 43.5 dB.
    auto frame = [](tSnr* ps, SnrFrame& fr, int f) {
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < kK; ++k)
            {
                fr.mic.data[m][k] = {0.1f * float(m + 1), 0.001f * float(k + f % 7)};
                fr.S.data[m][k] = 1.0f + 0.5f * float(m);
                fr.N.data[m][k] = 0.01f;
            }
        fr.run(ps, true);
    };
    tSnr* ps = make("", M);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombReset(ps), 0);
    const int L = ps->iNumMelBands;
    SnrFrame fr(M);
    std::vector<float> used;
    std::vector<std::vector<float>> scores;
    std::vector<std::vector<tTovixAlgCoreComplex>> outputs;
    runFramesWhileCommitting(
        kSets, kMinFrames,
        [&](int i) {
            // The bands are stored one at a time, so the array holds a mix of two sets for a
            // while. The commit hands over the finished set; a frame reading this array directly
            // could catch the mix.
            for (int b = 0; b < L; ++b)
                TovixAlgCoreFieldStore(&ps->pfFeatureWeights[b], weightOf(i));
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombCommitFeatureWeights(ps), 0);
        },
        [&](int f) {
            frame(ps, fr, f);
            // Read between frames on the thread that runs them, this is the set the last frame
            // worked with; a newer one is taken up by a later frame.
            const T_FLOAT* pfInUse = TovixAlgCoreFrameSwapCurrent(&ps->sWeightsSwap)->pfValues;
            used.push_back(pfInUse[0]);
            for (int b = 1; b < L; ++b)
                EXPECT_EQ(pfInUse[b], used.back()) << "frame " << f << ", band " << b;
            // Scores and output are copied because the next frame overwrites them.
            scores.emplace_back(ps->pfQualityScore, ps->pfQualityScore + M);
            outputs.push_back(fr.out.data[0]);
        });
    // Frames before the first commit run with the initial weight 1.0, which weightOf() does not
    // produce, so they are distinguishable from committed sets.
    expectCommittedSetsInOrder(used, 1.0f, kSets, weightOf);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(ps), 0);

    tSnr* psSeq = make("", M);
    ASSERT_NE(psSeq, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombReset(psSeq), 0);
    // Replays the recorded sets on a new module, including the initial 1.0. No second thread runs
    // now, so plain stores do. The comparisons are exact: same input, same weights and same order
    // of operations must give the same bits.
    for (size_t f = 0; f < used.size(); ++f)
    {
        for (int b = 0; b < L; ++b)
            psSeq->pfFeatureWeights[b] = used[f];
        ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombCommitFeatureWeights(psSeq), 0);
        frame(psSeq, fr, int(f));
        for (int m = 0; m < M; ++m)
            ASSERT_EQ(psSeq->pfQualityScore[m], scores[f][m]) << "frame " << f << ", microphone " << m;
        for (int k = 0; k < kK; ++k)
        {
            ASSERT_EQ(fr.out.data[0][k].re, outputs[f][k].re) << "frame " << f << ", subband " << k;
            ASSERT_EQ(fr.out.data[0][k].im, outputs[f][k].im) << "frame " << f << ", subband " << k;
        }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(psSeq), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_snrcomb_test
