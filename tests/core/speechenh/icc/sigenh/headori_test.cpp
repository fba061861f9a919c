// Head orientation estimation of a seat: the feature front end against a
// float64 model (headori_ref.py), the zero angles, and, through the seat,
// features that do not move while the seat's talker is silent.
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

#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/headori.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_headori_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest tHead;

const float kFs = 16000.0f;
// kK is kN / 2 + 1 = 129, the bins of a real 256-point spectrum. Both the calls under test and the
// buffers of these tests are sized by it, so the two have to change together.
const int kN = 256, kR = 64, kK = 129;

// Adds nothing of its own: psRoot, psRootProfiler, m_folder and load() come from SigenhTest, and
// the derivation only gives these tests their own suite name.
class HeadoriTest : public SigenhTest
{
};

// Each frame's input and the resulting features go to raw files, the parameters to a text file;
// the Python model then recomputes the features from these and prints its largest deviation.
TEST_F(HeadoriTest, FeaturesFollowTheFloat64ModelAndTheAnglesStayZero)
{
    const int M = 2;
    tTovixAlgCoreConfig* psConfig = load("Combpf Row0 Pos0 Head Ori Est Num Mel Bands = 12\n");
    tHead* ps = TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestInit(psRoot, psRootProfiler, psConfig, kR, kFs,
                                                                           kN, kK, M, 0, 0);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    const int B = ps->iNumMelBands;
    ASSERT_EQ(B, 12);
    {
        // The inner block ends the life of this stream, so the text is on disk before the model is
        // started.
        std::ofstream os(m_folder + "params.txt");
        os.precision(10);
        // The model gets a single floor, that of subband 0, so the comparison holds only while all
        // subbands share one value.
        os << "M " << M << "\nK " << kK << "\nB " << B << "\nalpha " << ps->fMagSmoothing << "\noverest "
           << ps->psNoisered->fOverestNoiseLin << "\nfloor " << ps->psNoisered->pfSpectralFloor[0] << "\nmel";
        for (int b = 0; b < B; ++b)
        {
            // Spreads the stored weights of a band over a full row of kK numbers. An edge of 5 and
            // a length of 4 fill bins 5, 6 and 7; the other bins stay 0.
            std::vector<double> row(static_cast<size_t>(kK), 0.0);
            for (int i = 0; i < ps->psMelfb->piMelBandLengths[b] - 1; ++i)
                row[static_cast<size_t>(ps->psMelfb->piMelBandEdges[b] + i)] = ps->psMelfb->ppfMelFilters[b][i];
            for (double w : row)
                os << ' ' << w;
        }
        os << '\n';
    }
    // Headerless float32 records that the model has to read with the same layout. An input frame
    // is the flag, then X, Sm and Nn for both microphones: 1 + 516 + 258 + 258 = 1033 values. An
    // output frame is 2 * 12 = 24 values.
    std::ofstream in(m_folder + "in.f32", std::ios::binary), out(m_folder + "out.f32", std::ios::binary);
    CxRows X(M, kK);
    Rows<float> Sm(M, kK), Nn(M, kK);
    std::mt19937 rng(21u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::uniform_real_distribution<float> u(0.5f, 1.5f);
    bool bAnglesZero = true;
    for (int n = 0; n < 600; ++n)
    {
        // The noise reduction is switched off for a while: the enhanced
        // spectra keep their last contents.
        ps->psNoisered->bActive = !(n >= 250 && n < 320);
        // Blocks of 50 frames alternate between level 1 and 0.05, some 26 dB apart. The inactive
        // frames 250 to 319 include the step up at frame 300, so features that wrongly followed
        // the input there would stand out.
        const float fLevel = (n / 50) % 2 == 0 ? 1.0f : 0.05f;
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < kK; ++k)
            {
                X.data[m][k] = {fLevel * g(rng), fLevel * g(rng)};
                Nn.data[m][k] = 0.1f * u(rng);
                // At least as large as the magnitude of X, as |re| + |im| is never below it. In
                // the quiet blocks it comes near the noise estimate of 0.05 to 0.15, so the
                // reduction works over a wide range of gains.
                Sm.data[m][k] = std::fabs(X.data[m][k].re) + std::fabs(X.data[m][k].im) + 0.05f * u(rng);
            }
        const float fOn = ps->psNoisered->bActive ? 1.0f : 0.0f;
        in.write(reinterpret_cast<const char*>(&fOn), sizeof(float));
        for (int m = 0; m < M; ++m)
            in.write(reinterpret_cast<const char*>(X.data[m].data()), sizeof(tTovixAlgCoreComplex) * kK);
        for (int m = 0; m < M; ++m)
            in.write(reinterpret_cast<const char*>(Sm.data[m].data()), sizeof(float) * kK);
        for (int m = 0; m < M; ++m)
            in.write(reinterpret_cast<const char*>(Nn.data[m].data()), sizeof(float) * kK);
        // Starts from values other than 0, so that zeros afterwards prove that the call wrote both
        // angles.
        float angles[2] = {7.0f, -3.0f};
        TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestProcess(ps, X.ptr(), Sm.ptr(), Nn.ptr(), angles);
        bAnglesZero = bAnglesZero && angles[0] == 0.0f && angles[1] == 0.0f;
        for (int m = 0; m < M; ++m)
            out.write(reinterpret_cast<const char*>(ps->ppfMicMelEnhSmoothedMagdB[m]), sizeof(float) * B);
    }
    // Closing flushes the buffered tail of both files; without it the model could find the last
    // frames cut off.
    in.close();
    out.close();
    EXPECT_TRUE(bAnglesZero);
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/headori_ref.py " + m_folder, &output), 0)
        << output;
    std::printf("%s", output.c_str());
    std::istringstream is(output);
    std::string name;
    // These starting values fail both checks below, so output that ends early cannot pass.
    double frames = 0.0, dev = 1.0;
    is >> name >> frames >> name >> dev;
    EXPECT_EQ(frames, 600.0);
    // Features of some 0 .. -30 dB from float32 magnitudes smoothed at a
    // weight of 0.13: relative errors of a few 1e-7, i.e. some 1e-5 dB.
    EXPECT_LE(dev, 1e-3) << output;
    // After 600 frames with input in every bin this array holds nothing but 0, so enhanced
    // magnitudes cannot be read from it.
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < kK; ++k)
            EXPECT_EQ(ps->ppfMicEnhMag[m][k], 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(ps), 0);
}

// Through the seat (selection, instationarity detection and head
// orientation only): frames whose voice flag is false leave the features
// as they were, frames with the flag move them; the angles stay 0.
TEST_F(HeadoriTest, SeatRunsItOnlyWhileItsTalkerSpeaks)
{
    tTovixAlgCoreConfig* psConfig = load("Enabled Sigenh Combpf Row0 Pos0 Miccomb = false\n"
                                         "Enabled Sigenh Combpf Row0 Pos0 Post = false\n"
                                         "Enabled Sigenh Combpf Row0 Pos0 Loc = false\n");
    const T_INT seats[1] = {1};
    const int M = 2;
    tTovixAlgCoreSpeechenhIccSigenhCombpf* ps = TovixAlgCoreSpeechenhIccSigenhCombpfInit(
        psConfig, psRoot, psRootProfiler, kN, kK, kFs, kR, M, 1, seats, 0, 0);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psHeadOriEst, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfReset(ps), 0);
    tTovixAlgCoreSpeechenhIccSigenhTalkerActivity talker{};
    CxRows X(M, kK), out(1, kK);
    Rows<float> echo(M, kK, 0.0f), fb(M, kK, 0.0f), sm(M, kK, 1.0f), nn(M, kK, 0.1f);
    std::mt19937 rng(2u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    const int B = ps->psHeadOriEst->iNumMelBands;
    // Flat copy of the features, microphone by microphone: band b of microphone m is at m * B + b.
    std::vector<float> before(static_cast<size_t>(M * B));
    int iMoved = 0, iStill = 0;
    for (int n = 0; n < 200; ++n)
    {
        // Blocks of 20 frames, beginning with voice: 0 to 19 speak, 20 to 39 are silent. The 200
        // frames therefore hold 100 of each kind.
        const bool bVoice = (n / 20) % 2 == 0;
        // The spectra are drawn anew in silent frames too, so features that stand still do so
        // because of the flag and not because the input repeats.
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < kK; ++k)
                X.data[m][k] = {g(rng), g(rng)};
        // Has to be taken before the call, which updates the features in place.
        for (int m = 0; m < M; ++m)
            for (int b = 0; b < B; ++b)
                before[static_cast<size_t>(m * B + b)] = ps->psHeadOriEst->ppfMicMelEnhSmoothedMagdB[m][b];
        TovixAlgCoreSpeechenhIccSigenhCombpfProcess(ps, &talker, X.ptr(), echo.ptr(), fb.ptr(), sm.ptr(), nn.ptr(),
                                                    bVoice ? 1 : 0, out.rows[0]);
        // Exact comparison: features that are left alone keep their very bits, and one changed
        // band of one microphone is enough to count the frame as moved.
        bool bSame = true;
        for (int m = 0; m < M; ++m)
            for (int b = 0; b < B; ++b)
                bSame = bSame && before[static_cast<size_t>(m * B + b)] ==
                                     ps->psHeadOriEst->ppfMicMelEnhSmoothedMagdB[m][b];
        if (bVoice)
            iMoved += !bSame;
        else
            iStill += bSame;
        EXPECT_EQ(ps->pfHeadOriEstOutAngels[0], 0.0f);
        EXPECT_EQ(ps->pfHeadOriEstOutAngels[1], 0.0f);
    }
    // Both counts must be complete, so a single frame that behaves wrongly fails the test.
    EXPECT_EQ(iMoved, 100);
    EXPECT_EQ(iStill, 100);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfFree(ps), 0);
}

// A band count that leaves a band without bins (64 of 129 bins) or none at
// all is replaced; the features stay finite.
TEST_F(HeadoriTest, BandCountsWithoutBinsAreReplaced)
{
    // Bins lie 16000 / 256 = 62.5 Hz apart and mel bands are narrowest at low frequencies, so 64
    // bands would leave some low ones between two bins. 30 bands still fit and are kept.
    const struct
    {
        const char* text;
        int bands;
    } cases[] = {{"Combpf Row0 Pos0 Head Ori Est Num Mel Bands = 64\n", 10},
                 {"Combpf Row0 Pos0 Head Ori Est Num Mel Bands = -1\n", 10},
                 {"Combpf Row0 Pos0 Head Ori Est Num Mel Bands = 30\n", 30}};
    for (const auto& c : cases)
    {
        MessageCapture messages;
        tTovixAlgCoreConfig* psConfig = load(c.text);
        tHead* ps = TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestInit(psRoot, psRootProfiler, psConfig, kR,
                                                                               kFs, kN, kK, 1, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumMelBands, c.bands) << c.text;
        // The expected warning is inferred from the resulting count of 10. That works because no
        // case asks for 10 itself; such a case would need its own expectation.
        EXPECT_EQ(messages.count("Num Mel Bands", 2), c.bands == 10 ? 1 : 0) << c.text;
        CxRows X(1, kK);
        Rows<float> Sm(1, kK, 1.0f), Nn(1, kK, 0.1f);
        float angles[2] = {0.0f, 0.0f};
        for (int k = 0; k < kK; ++k)
            X.data[0][k] = {1.0f, 0.5f};
        TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestProcess(ps, X.ptr(), Sm.ptr(), Nn.ptr(), angles);
        // A band without bins would sum to 0, whose logarithm is not finite.
        for (int b = 0; b < ps->iNumMelBands; ++b)
            EXPECT_TRUE(std::isfinite(ps->ppfMicMelEnhSmoothedMagdB[0][b])) << c.text << " band " << b;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(ps), 0);
    }
}

// A second thread sets spectral floors (every subband, then a commit, as the
// tab does) while frames run.  The input lies far below its noise estimate,
// so every gain of the noise reduction is the floor of its subband: each
// frame's gains show the floor set it used, which must be one whole set, the
// sets in the order they were committed.  A sequential run committing the
// same set before each frame gives the same features.
TEST_F(HeadoriTest, EveryFrameTakesOneWholeCommittedSpectralFloor)
{
    const int M = 2, kSets = 200, kMinFrames = 300;
    // Falls strictly with i, so a gain identifies its set. In amplitude dB the floor is -(2 * i +
    // 1) / 4: i = 0 gives about 0.972 or -0.25 dB, i = 100 about 0.0031 or -50.25 dB.
    auto floorOf = [](int i) { return static_cast<T_FLOAT>(std::pow(10.0, -(2 * i + 1) / 80.0)); };
    auto make = [this]() {
        tTovixAlgCoreConfig* psConfig = load("");
        tHead* ps = TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestInit(psRoot, psRootProfiler, psConfig, kR,
                                                                               kFs, kN, kK, M, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        // The gains have to come from an active noise reduction, whatever the configuration says;
        // a failed Init is passed on as null for the caller to assert.
        if (ps != nullptr)
            ps->psNoisered->bActive = 1;
        return ps;
    };
    CxRows X(M, kK);
    Rows<float> Sm(M, kK, 1e-3f), Nn(M, kK, 1.0f);
    // The input depends only on the frame number, microphone and bin, with no random source, so
    // the sequential run can repeat frame f exactly.
    auto frame = [&](tHead* ps, int f) {
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < kK; ++k)
                X.data[m][k] = {0.25f + 0.001f * float(k), -0.5f + 0.0001f * float(f + m)};
        float angles[2] = {0.0f, 0.0f};
        TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestProcess(ps, X.ptr(), Sm.ptr(), Nn.ptr(), angles);
    };
    tHead* ps = make();
    ASSERT_NE(ps, nullptr);
    const int B = ps->iNumMelBands;
    // Read before the second thread starts, since that thread overwrites the array; frames that
    // run before the first commit show this value.
    const T_FLOAT fInitial = ps->psNoisered->pfSpectralFloor[0];
    std::vector<std::vector<float>> features;
    std::vector<T_FLOAT> used;
    runFramesWhileCommitting(
        kSets, kMinFrames,
        [&](int i) {
            // Frames run in another thread meanwhile, hence the store function instead of the
            // plain assignment of the sequential run. The commit comes only after all kK subbands
            // are written, as it hands over the set as a whole.
            for (int k = 0; k < kK; ++k)
                TovixAlgCoreFieldStore(&ps->psNoisered->pfSpectralFloor[k], floorOf(i));
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestCommitSpectralFloor(ps), 0);
        },
        [&](int f) {
            frame(ps, f);
            // One gain stands for the frame's set. The loop below holds all other subbands and
            // microphones against it, so a mixture of two sets shows as a mismatch.
            used.push_back(ps->psNoisered->ppfAttFactor[0][0]);
            for (int m = 0; m < M; ++m)
            {
                for (int k = 0; k < kK; ++k)
                    EXPECT_EQ(ps->psNoisered->ppfAttFactor[m][k], used.back()) << "frame " << f << ", subband " << k;
                // Copied, because the next frame overwrites the row. There is one entry per
                // microphone, so frame f and microphone m are at f * M + m: frame 3, microphone 1
                // is entry 7.
                features.emplace_back(ps->ppfMicMelEnhSmoothedMagdB[m], ps->ppfMicMelEnhSmoothedMagdB[m] + B);
            }
        });
    expectCommittedSetsInOrder(used, fInitial, kSets, floorOf);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(ps), 0);

    // A fresh object is needed because the features are smoothed over frames and must start from
    // the same state as in the threaded run.
    tHead* psSeq = make();
    ASSERT_NE(psSeq, nullptr);
    for (size_t f = 0; f < used.size(); ++f)
    {
        // Frames that shared a set in the threaded run commit the same values again here, so the
        // comparison also relies on a repeated commit changing nothing.
        for (int k = 0; k < kK; ++k)
            psSeq->psNoisered->pfSpectralFloor[k] = used[f];
        ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestCommitSpectralFloor(psSeq), 0);
        frame(psSeq, int(f));
        // Smoothing carries a deviation into later frames, so the test stops at the first one,
        // which names the frame where the runs part.
        for (int m = 0; m < M; ++m)
            for (int b = 0; b < B; ++b)
                ASSERT_EQ(psSeq->ppfMicMelEnhSmoothedMagdB[m][b], features[f * M + m][b])
                    << "frame " << f << ", microphone " << m << ", band " << b;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(psSeq), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_headori_test
