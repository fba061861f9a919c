// Voice activity detection: default bands and thresholds in closed form, a
// float64 model over 3,000 frames of three seats with crosstalk
// (vad_ref.py), and manual mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/speechenh/icc/sigenh/vad.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_vad_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhVad tVad;

const float kFs = 16000.0f;
// Bins are 16000 / 256 = 62.5 Hz apart and a frame lasts 4 ms.
const int kN = 256, kR = 64, kK = 129;

// Unlike the module, which each test frees itself, the seat counts belong to the fixture and last
// as long as the test.
class VadTest : public SigenhTest
{
protected:
    // The vector holds the number of seats in each row, so {2, 1} means three seats in two rows. A
    // null configuration, from an empty text, selects the defaults.
    tVad* make(const std::string& text, const std::vector<int>& seats)
    {
        m_seats = seats;
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tVad* ps = TovixAlgCoreSpeechenhIccSigenhVadInit(psConfig, psRoot, psRootProfiler, kN, kK, kFs, kR,
                                                         static_cast<int>(seats.size()), m_seats.data());
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Init is given a pointer into this vector, so it must outlive the call to make(), whose
    // argument is often a temporary. A further make() overwrites it; free the earlier module
    // first.
    std::vector<int> m_seats;
};

// fs 16 kHz, N 256, K 129: fmax 8 kHz; bands 0 .. 8000 e^-3, .. e^-2,
// .. e^-1 Hz give bins 0..5, 6..16, 17..46.
TEST_F(VadTest, DefaultBandsAndThresholds)
{
    tVad* ps = make("", {2, 2});
    ASSERT_NE(ps, nullptr);
    // Ends are exclusive: bins 0..5 are {0, 6}. The first edge is 8000 e^-3 = 398 Hz, or 6.4 bins,
    // giving 6; the next two come to 17.3 and 47.1 bins. The bands are thus 6, 11 and 30 bins
    // wide.
    const int expected[3][2] = {{0, 6}, {6, 17}, {17, 47}};
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ(ps->ppiFreqAccCutoffs[b][0], expected[b][0]) << b;
        EXPECT_EQ(ps->ppiFreqAccCutoffs[b][1], expected[b][1]) << b;
        EXPECT_FLOAT_EQ(ps->pfAccInvBandwidth[b], 1.0f / float(expected[b][1] - expected[b][0]));
    }
    EXPECT_EQ(ps->iVadThreshold, 6);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhVadFree(ps), 0);
    // The expected values equal half of bands times seats, rounded down: 3 x 2 / 2 = 3 for {2},
    // and 3 x 3 / 2 = 4 for {3}.
    const struct
    {
        std::vector<int> seats;
        int threshold;
    } cases[] = {{{2}, 3}, {{1}, 1}, {{2, 2}, 6}, {{3}, 4}};
    for (const auto& c : cases)
    {
        ps = make("", c.seats);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iVadThreshold, c.threshold);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhVadFree(ps), 0);
    }
}

TEST_F(VadTest, FollowsTheFloat64ModelOverThreeThousandFrames)
{
    const std::vector<int> seats = {2, 1};
    tVad* ps = make("VAD Minimum SIR = 5\n", seats);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhVadReset(ps), 0);
    const int S = 3, B = ps->iNumAccumulationBands;
    const std::string path = m_folder + "vad.txt";
    std::ofstream os(path);
    os.precision(9);
    // The file has room for one set of noise estimator constants, and those of the first estimator
    // are written.
    tTovixAlgCoreCommonNoiseestBasic* psB = ps->ppsNoiseEst[0];
    // The seat layout in this header is literal text and has to change together with the vector
    // above.
    os << "P B " << B << "\nP a " << psB->fSmoothingFactor << "\nP inc " << psB->fIncreaseFactor << "\nP dec "
       << psB->fDecreaseFactor << "\nP snr " << ps->fMinimumSNRLin << "\nP sir " << ps->fMinimumSIRLin << "\nP nmin "
       << ps->fNormMinLin << "\nP nmax " << ps->fNormMaxLin << "\nP threshold " << ps->iVadThreshold
       << "\nA seats 2 1\nA first";
    for (int b = 0; b < B; ++b)
        os << ' ' << ps->ppiFreqAccCutoffs[b][0];
    os << "\nA end";
    for (int b = 0; b < B; ++b)
        os << ' ' << ps->ppiFreqAccCutoffs[b][1];
    // The flags before the first frame are part of the model's input, because a frame without a
    // talker keeps the previous decision.
    os << "\nA flags0 0 0 0\n";
    SeatBuffers buf(seats, kK);
    std::mt19937 rng(130u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    int iDetected = 0, piAlone[3] = {0, 0, 0};
    const float kNoise[3] = {0.01f, 0.02f, 0.005f};
    for (int f = 0; f < 3000; ++f)
    {
        // Talkers 0, 1, 2 in turn for 0.8 s each, a pause after each (3: nobody).
        const int iSegment = (f / 200) % 6;
        const int iTalker = iSegment % 2 == 0 ? iSegment / 2 : 3;
        std::vector<tTovixAlgCoreComplex> speech(kK);
        // Speech fills bins 0 to 59, which covers the three default bands (up to bin 46); above
        // that there is only noise.
        for (int k = 0; k < kK; ++k)
            speech[k] = k < 60 ? tTovixAlgCoreComplex{0.3f * g(rng), 0.3f * g(rng)} : tTovixAlgCoreComplex{0, 0};
        os << "F\nX";
        for (int n = 0; n < S; ++n)
        {
            // Maps the running seat number to row and place: 0 to (0, 0), 1 to (0, 1), 2 to (1,
            // 0).
            const int r = n < 2 ? 0 : 1, s = n < 2 ? n : 0;
            // All seats get the same speech spectrum, scaled. The talker's lead of 10 dB lies
            // above the 5 dB set as minimum SIR, so a decision for one seat is possible.
            const float fGain = iTalker == 3 ? 0.0f : (iTalker == n ? 1.0f : 0.316f);  // -10 dB crosstalk
            for (int k = 0; k < kK; ++k)
            {
                tTovixAlgCoreComplex& c = buf.seats[r].data[s][k];
                c = {kNoise[n] * g(rng) + fGain * speech[k].re, kNoise[n] * g(rng) + fGain * speech[k].im};
                // What is written is |re| + |im|, the magnitude the band sums are built from,
                // rather than the complex value.
                os << ' ' << (std::fabs(c.re) + std::fabs(c.im));
            }
        }
        TovixAlgCoreSpeechenhIccSigenhVadProcess(ps, buf.out(), buf.flags());
        os << "\nscore " << ps->ppiVoiceActivityScore[0][0] << ' ' << ps->ppiVoiceActivityScore[0][1] << ' '
           << ps->ppiVoiceActivityScore[1][0] << "\nflags " << int(buf.flags()[0][0]) << ' ' << int(buf.flags()[0][1])
           << ' ' << int(buf.flags()[1][0]) << "\ndetected " << int(ps->bVoiceActivityDetected) << '\n';
        iDetected += ps->bVoiceActivityDetected;
        // One bit per seat, so the comparison holds only if the talker's flag is set and both
        // others are clear: talker 2 alone gives 4.
        const int iFlags = buf.flags()[0][0] + 2 * buf.flags()[0][1] + 4 * buf.flags()[1][0];
        if (iTalker < 3 && iFlags == 1 << iTalker)
            ++piAlone[iTalker];
    }
    // The scene exercises the decisions: each talker is found alone.
    EXPECT_GT(iDetected, 0);
    for (int n = 0; n < 3; ++n)
        EXPECT_GT(piAlone[n], 0) << n;
    os.close();
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/vad_ref.py " + path, &output), 0) << output;
    std::printf("%s", output.c_str());
    std::istringstream is(output);
    std::string name;
    int value = 0, iChecked = 0;
    // The script prints the number of frames and counts that must be 0. Four names are required
    // below, so missing output fails as well.
    while (is >> name >> value)
    {
        EXPECT_EQ(value, name == "frames" ? 3000 : 0) << name << "\n" << output;
        ++iChecked;
    }
    EXPECT_EQ(iChecked, 4) << output;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhVadFree(ps), 0);
}

TEST_F(VadTest, ManualModeLeavesTheFlagsAndNoTalkerKeepsTheLastDecision)
{
    const std::vector<int> seats = {2};
    tVad* ps = make("", seats);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhVadReset(ps), 0);
    SeatBuffers buf(seats, kK);
    // Both seats get a flat, real spectrum, so a0 and a1 are directly their magnitudes in each
    // bin.
    auto frame = [&](float a0, float a1) {
        for (int k = 0; k < kK; ++k)
        {
            buf.seats[0].data[0][k] = {a0, 0.0f};
            buf.seats[0].data[1][k] = {a1, 0.0f};
        }
        TovixAlgCoreSpeechenhIccSigenhVadProcess(ps, buf.out(), buf.flags());
    };
    // 1.6 s of quiet at equal level. The speech that follows is then 60 dB above the settled floor
    // on seat 0 alone.
    for (int f = 0; f < 400; ++f)
        frame(1e-3f, 1e-3f);  // noise floors settle
    for (int f = 0; f < 50; ++f)
        frame(1.0f, 1e-3f);  // seat 0 talks
    EXPECT_EQ(buf.flags()[0][0], 1);
    EXPECT_EQ(buf.flags()[0][1], 0);
    for (int f = 0; f < 5; ++f)
        frame(1e-3f, 1e-3f);  // pause: the decision holds
    EXPECT_EQ(buf.flags()[0][0], 1);
    // Seat 0 talks again while the flag of seat 1 is set by hand. An automatic decision would
    // clear that flag, as it was 0 after the same input above; the score must still be computed.
    ps->bManualVad = 1;
    buf.flags()[0][1] = 1;
    frame(1.0f, 1e-3f);
    EXPECT_GT(ps->ppiVoiceActivityScore[0][0], 0);
    EXPECT_EQ(buf.flags()[0][1], 1);  // the tab's choice stays
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhVadFree(ps), 0);
}

// Band edges as a tab may leave them while a frame runs (past the spectrum,
// first above end, negative, a torn pair): the band sums read only bins
// inside 0 .. K.  Each seat spectrum is followed by guard bins of 1e30 that
// any read past K would add in.
TEST_F(VadTest, BandEdgesOutsideTheSpectrumAreClampedWhenRead)
{
    const std::vector<int> seats = {2};
    tVad* ps = make("", seats);
    ASSERT_NE(ps, nullptr);
    const int kGuard = 8;
    std::vector<std::vector<tTovixAlgCoreComplex>> spectra(2, std::vector<tTovixAlgCoreComplex>(kK + kGuard));
    // Each bin contributes |re| + |im| = 1.0 or 0.5, powers of two that add up without rounding.
    // The opposite signs matter: a sum without absolute values would be 0.
    const float amplitude[2] = {0.5f, 0.25f};
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < kK + kGuard; ++k)
            spectra[s][k] = k < kK ? tTovixAlgCoreComplex{amplitude[s], -amplitude[s]}
                                   : tTovixAlgCoreComplex{1e30f, 1e30f};
    // The pointer tables are built by hand because these spectra are longer than K.
    tTovixAlgCoreComplex* row[2] = {spectra[0].data(), spectra[1].data()};
    tTovixAlgCoreComplex** rows[1] = {row};
    T_BOOL flagRow[2] = {0, 0};
    T_BOOL* flags[1] = {flagRow};
    // Saved before the edges change. Writing the edges directly leaves the stored inverse
    // bandwidths as they were, so the sums are still scaled by 1/6, 1/11 and 1/30.
    const float inv[3] = {ps->pfAccInvBandwidth[0], ps->pfAccInvBandwidth[1], ps->pfAccInvBandwidth[2]};
    // (first, end) as written, and the bins the sum must cover.
    const int edges[3][2] = {{-3, 4}, {20, 10}, {120, kK + 11}};
    // {-3, 4} leaves bins 0..3, so 4; {20, 10} is empty, so 0; {120, 140} ends at K and leaves
    // bins 120..128, so 9.
    const int covered[3] = {4, 0, kK - 120};
    for (int b = 0; b < 3; ++b)
    {
        ps->ppiFreqAccCutoffs[b][0] = edges[b][0];
        ps->ppiFreqAccCutoffs[b][1] = edges[b][1];
    }
    TovixAlgCoreSpeechenhIccSigenhVadProcess(ps, rows, flags);
    for (int s = 0; s < 2; ++s)
        for (int b = 0; b < 3; ++b)
        {
            // |re| + |im| per bin, summed in float: exact for these sizes.
            const float expected = float(covered[b]) * 2.0f * amplitude[s] * inv[b];
            EXPECT_FLOAT_EQ(ps->pppfTalkerSigAcc[0][s][b], expected) << s << " " << b;
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhVadFree(ps), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_vad_test
