// Public-address room effects: the geometry's delays against the closed
// form, the split into frames and samples, the talker selection, and every
// loudspeaker row against a double-precision model of ring and phase.
#include "pas_fixture.h"

#include <cmath>
#include <complex>
#include <random>

#include "core/speechenh/pas/roomeffects.h"

namespace core_speechenh_pas_roomeffects_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
typedef std::complex<double> Cd;

const double kDist[4] = {0.0, 3.75, 6.25, 9.375};

double geometricDelay(int r, int j)
{
    const double dx = std::fabs(kDist[j % 4] - kDist[r]);
    const double d = j < 4 ? 6.25 : 8.125;
    return std::sqrt(d * d + dx * dx) / 343.2;
}

struct RoomDriver
{
    RoomDriver(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, int iMics, int F, int N,
               float fs)
        : rows(8, N / 2 + 1)
    {
        ps = TovixAlgCoreSpeechenhPasRoomEffectsInit(psProfiler, psRoot, 8, iMics, F, N, fs);
    }
    ~RoomDriver()
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhPasRoomEffectsFree(ps), 0);
        }
    }
    void process() { TovixAlgCoreSpeechenhPasRoomEffectsProcess(ps, rows.ptr(), rows.ptr()); }
    tTovixAlgCoreSpeechenhPasRoomEffects* ps = nullptr;
    TestRows<Cx> rows;
};

}  // namespace

// Delays sqrt(6.25^2 + dx^2)/343.2 (first row) and sqrt(8.125^2 + dx^2)/343.2
// (second row); within 1e-6 relative (float32 square root and division).
TEST_F(SpeechenhTest, RoomDelaysFollowTheGeometry)
{
    RoomDriver d(psRoot, psRootProfiler, 2, 64, 256, 16000.0f);
    ASSERT_NE(d.ps, nullptr);
    EXPECT_EQ(d.ps->iNumHistoryFrames, 25);
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR(d.ps->ppfDelayMat[r][j], geometricDelay(r, j), 1e-6 * geometricDelay(r, j)) << r << j;
    // Position 0 to loudspeaker 0 at 16 kHz / 64: 4.553 frames, that is 5
    // frames and -29 samples (291 samples).
    EXPECT_EQ(d.ps->ppiDelayFramesOf[0][0], 5);
    EXPECT_EQ(d.ps->ppiDelaySamplesOf[0][0], -29);
    // The largest delay stays inside the 0.1 s history.
    EXPECT_LT(geometricDelay(0, 7), 0.1);
}

// The phase terms made at init equal exp(-i 2 pi k d / N) for the
// remainder d of every position and loudspeaker (float32 cos/sin of angles
// up to pi * 32: within 2e-5).
TEST_F(SpeechenhTest, RoomPhaseTermsArePrecomputedForEveryPositionAndLoudspeaker)
{
    const int N = 256, F = 64;
    const float fs = 16000.0f;
    RoomDriver d(psRoot, psRootProfiler, 2, F, N, fs);
    ASSERT_NE(d.ps, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 8; ++j)
        {
            const double frames = geometricDelay(r, j) * fs / F;
            const long D = std::lround(frames);
            const long s = std::lround((frames - double(D)) * F);
            EXPECT_EQ(d.ps->ppiDelayFramesOf[r][j], D);
            EXPECT_EQ(d.ps->ppiDelaySamplesOf[r][j], s);
            for (int k = 0; k <= N / 2; ++k)
            {
                const Cd e = std::exp(Cd(0.0, -2.0 * M_PI * double(k) * double(s) / N));
                EXPECT_NEAR(d.ps->pppcDelayTerms[r][j][k].re, e.real(), 2e-5);
                EXPECT_NEAR(d.ps->pppcDelayTerms[r][j][k].im, e.imag(), 2e-5);
            }
        }
}

struct SelectionCase
{
    int iMics;
    std::vector<float> gains;  // per microphone
    int iPosition;
};

class PasRoomSelectionTest : public SpeechenhTest, public ::testing::WithParamInterface<SelectionCase>
{
};

// The position is the smaller index of the two loudest microphones (capped
// at 3); with two microphones always 3.  Equal (zero) powers go to the last
// microphones.
TEST_P(PasRoomSelectionTest, TalkerPositionComesFromTheMicrophonePowers)
{
    const SelectionCase& c = GetParam();
    RoomDriver d(psRoot, psRootProfiler, c.iMics, 64, 256, 16000.0f);
    ASSERT_NE(d.ps, nullptr);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int f = 0; f < 50; ++f)
    {
        for (int m = 0; m < c.iMics; ++m)
            for (Cx& x : d.rows.data[size_t(m)])
                x = Cx{c.gains[size_t(m)] * u(rng), c.gains[size_t(m)] * u(rng)};
        d.process();
    }
    EXPECT_EQ(d.ps->iTalkerPosition, c.iPosition);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(d.ps->piDelayFrames[j], d.ps->ppiDelayFramesOf[c.iPosition][j]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasRoomSelectionTest,
    ::testing::Values(SelectionCase{6, {0, 0, 0, 0, 0, 0}, 3}, SelectionCase{2, {0, 0}, 3},
                      SelectionCase{2, {1, 0.1f}, 3}, SelectionCase{6, {0.1f, 1, 2, 0.1f, 0.1f, 0.1f}, 1},
                      SelectionCase{6, {2, 0.1f, 0.1f, 0.1f, 0.1f, 1}, 0},
                      SelectionCase{6, {0.1f, 0.1f, 0.1f, 0.1f, 1, 2}, 3}));

// Every loudspeaker row is the loudest microphone's spectrum of D frames
// ago times the phase of the remaining samples (a double model of the ring),
// also across a reset, which keeps the history.
TEST_F(SpeechenhTest, RoomOutputsAreTheDelayedLoudestMicrophone)
{
    const int N = 256, B = N / 2 + 1, F = 64;
    const float fs = 16000.0f;
    RoomDriver d(psRoot, psRootProfiler, 6, F, N, fs);
    ASSERT_NE(d.ps, nullptr);
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<std::vector<Cx>> history;  // spectra of microphone 2, the loudest
    const float gains[6] = {0.1f, 0.5f, 2.0f, 0.1f, 0.1f, 0.1f};
    for (int f = 0; f < 60; ++f)
    {
        for (int m = 0; m < 6; ++m)
            for (Cx& x : d.rows.data[size_t(m)])
                x = Cx{gains[m] * u(rng), gains[m] * u(rng)};
        history.push_back(d.rows.data[2]);
        if (f == 40)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhPasRoomEffectsReset(d.ps), 0);
        }
        d.process();
        if (f < 30)
            continue;
        ASSERT_EQ(d.ps->iTalkerPosition, 1);
        for (int j = 0; j < 8; ++j)
        {
            const double frames = geometricDelay(1, j) * fs / F;
            const long D = std::lround(frames);
            const long s = std::lround((frames - double(D)) * F);
            const std::vector<Cx>& x = history[size_t(f - D)];
            for (int k = 0; k < B; ++k)
            {
                const Cd y = Cd(x[size_t(k)].re, x[size_t(k)].im) *
                             std::exp(Cd(0.0, -2.0 * M_PI * double(k) * double(s) / N));
                EXPECT_NEAR(d.rows.data[size_t(j)][size_t(k)].re, y.real(), 1e-4) << f << " " << j << " " << k;
                EXPECT_NEAR(d.rows.data[size_t(j)][size_t(k)].im, y.imag(), 1e-4);
            }
        }
    }
}

TEST_F(SpeechenhTest, RoomEffectsRefuseOtherThanEightLoudspeakers)
{
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreSpeechenhPasRoomEffectsInit(psRootProfiler, psRoot, 6, 2, 64, 256, 16000.0f), nullptr);
    EXPECT_TRUE(messages.contains("Number of loudspeakers is not correct!", 2));
    EXPECT_EQ(TovixAlgCoreSpeechenhPasRoomEffectsInit(psRootProfiler, psRoot, 8, 4, 64, 256, 16000.0f), nullptr);
    EXPECT_TRUE(messages.contains("Number of microphones is not correct!", 2));
}

}  // namespace core_speechenh_pas_roomeffects_test
