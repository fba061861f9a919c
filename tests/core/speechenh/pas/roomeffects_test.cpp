// Public-address room effects: the geometry's delays against the closed
// form, the split into frames and samples, the talker selection, and every
// loudspeaker row against a double-precision model of ring and phase.
#include "pas_fixture.h"

#include <cmath>
#include <complex>
#include <random>
#include <set>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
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

// ------------------------------------------------ level through the chain

namespace
{

const int kN = 256, kF = 64;
const float kFs = 16000.0f;

// The path of a loudspeaker row: analysis filterbank of six microphones, the
// room effects, synthesis filterbank of eight loudspeakers (the chain of the
// public-address system without its enhancement).
struct RoomChain
{
    RoomChain(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, bool bLowDelay)
        : spec(8, kN / 2 + 1), mics(6, kF), lsps(8, kF)
    {
        ana = TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, psProfiler, nullptr, "", "", "", bLowDelay, kN, kF, kFs,
                                                       6, 0);
        syn = TovixAlgCoreCommonFilterbankSynthesisInit(psRoot, psProfiler, nullptr, "", "", "", bLowDelay, kN,
                                                        bLowDelay ? kN / 2 : kN, kF, kFs, 8, 0);
        room = TovixAlgCoreSpeechenhPasRoomEffectsInit(psProfiler, psRoot, 8, 6, kF, kN, kFs);
    }
    ~RoomChain()
    {
        if (room != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhPasRoomEffectsFree(room), 0);
        }
        if (syn != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisFree(syn), 0);
        }
        if (ana != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(ana), 0);
        }
    }
    bool ok() const { return ana != nullptr && syn != nullptr && room != nullptr; }
    int match()
    {
        return TovixAlgCoreSpeechenhPasRoomEffectsMatchFilterbanks(room, ana->pfWindow, ana->iFftSize, syn->pfWindow,
                                                                   syn->iWindowLength);
    }
    // The source on microphone r + 1, half of it on microphone r, faint
    // noise on the others: the room effects take position r and delay
    // microphone r + 1.  Returns the eight loudspeaker signals.
    std::vector<std::vector<float>> run(const std::vector<float>& source, int r)
    {
        std::mt19937 rng(5);
        std::normal_distribution<float> g(0.0f, 1.0f);
        std::vector<std::vector<float>> out(8);
        for (size_t f = 0; f + kF <= source.size(); f += kF)
        {
            for (int m = 0; m < 6; ++m)
                for (int n = 0; n < kF; ++n)
                {
                    const float x = source[f + size_t(n)];
                    mics.data[size_t(m)][size_t(n)] = m == r + 1 ? x : m == r ? 0.5f * x : 1e-3f * g(rng);
                }
            TovixAlgCoreCommonFilterbankAnalysisProcess(ana, mics.ptr(), spec.ptr());
            TovixAlgCoreSpeechenhPasRoomEffectsProcess(room, spec.ptr(), spec.ptr());
            TovixAlgCoreCommonFilterbankSynthesisProcess(syn, spec.ptr(), lsps.ptr());
            for (int j = 0; j < 8; ++j)
                out[size_t(j)].insert(out[size_t(j)].end(), lsps.data[size_t(j)].begin(), lsps.data[size_t(j)].end());
        }
        EXPECT_EQ(room->iTalkerPosition, r);
        return out;
    }
    tTovixAlgCoreCommonFilterbankAnalysis* ana = nullptr;
    tTovixAlgCoreCommonFilterbankSynthesis* syn = nullptr;
    tTovixAlgCoreSpeechenhPasRoomEffects* room = nullptr;
    TestRows<Cx> spec;
    TestRows<T_FLOAT> mics, lsps;
};

double powerOf(const std::vector<float>& x, size_t iFrom, size_t iTo)
{
    double d = 0.0;
    for (size_t n = iFrom; n < iTo; ++n)
        d += double(x[n]) * double(x[n]);
    return d / double(iTo - iFrom);
}

struct LevelCase
{
    const char* pcSignal;
    bool bLowDelay;
    double dTolDb;
};

class PasRoomLevelTest : public SpeechenhTest, public ::testing::WithParamInterface<LevelCase>
{
};

std::vector<float> testSignal(const std::string& name, size_t iLength)
{
    std::vector<float> x(iLength);
    std::mt19937 rng(23);
    std::normal_distribution<float> g(0.0f, 0.1f);
    double dHz = 0.0;
    if (name == "tone 1000 Hz")
        dHz = 1000.0;  // on a bin (16 of 256)
    else if (name == "tone 1234.5 Hz")
        dHz = 1234.5;  // between bins
    else if (name == "tone 300 Hz")
        dHz = 300.0;
    for (size_t n = 0; n < iLength; ++n)
        x[n] = dHz > 0.0 ? static_cast<float>(0.1 * std::sin(2.0 * M_PI * dHz * double(n) / double(kFs))) : g(rng);
    return x;
}

}  // namespace

// Every talker position and loudspeaker (32 delays, 13 remainders from -31
// to +30 samples, that is -0.48 to +0.47 frames): the level of the delayed
// loudspeaker signal equals the level of the undelayed source (the chain
// reconstructs it exactly without delay) within 0.1 dB for white noise (the
// power estimate over 2 s; the wrapped part of a shifted frame) and 0.2 dB
// for tones on and between bins (a tone meets the shift's frame-rate gain
// ripple at its own phases).  Measured: within 0.03 dB.  Without the level
// match the low-delay chain is off by -6.9 dB (remainder -31) to +2.9 dB
// (+30), the standard windows by up to -0.8 dB.
TEST_P(PasRoomLevelTest, SubFrameDelaysKeepTheLevel)
{
    const LevelCase& c = GetParam();
    const std::vector<float> x = testSignal(c.pcSignal, size_t(kFs) * 2 + 20 * kF);
    const size_t iFrom = 20 * kF, iTo = x.size() - 2 * kF;
    const double dIn = powerOf(x, iFrom - 2 * kF, iTo - 2 * kF);
    std::set<int> seen;
    for (int r = 0; r < 4; ++r)
    {
        RoomChain chain(psRoot, psRootProfiler, c.bLowDelay);
        ASSERT_TRUE(chain.ok());
        ASSERT_EQ(chain.match(), 0);
        const std::vector<std::vector<float>> y = chain.run(x, r);
        for (int j = 0; j < 8; ++j)
        {
            seen.insert(chain.room->ppiDelaySamplesOf[r][j]);
            const double dDb = 10.0 * std::log10(powerOf(y[size_t(j)], iFrom, iTo) / dIn);
            EXPECT_NEAR(dDb, 0.0, c.dTolDb) << c.pcSignal << ", position " << r << ", loudspeaker " << j
                                            << ", remainder " << chain.room->ppiDelaySamplesOf[r][j] << " samples";
        }
    }
    EXPECT_GE(seen.size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Table, PasRoomLevelTest,
                         ::testing::Values(LevelCase{"white noise", true, 0.1}, LevelCase{"white noise", false, 0.1},
                                           LevelCase{"tone 1000 Hz", true, 0.2}, LevelCase{"tone 1234.5 Hz", true, 0.2},
                                           LevelCase{"tone 300 Hz", true, 0.2}, LevelCase{"tone 1234.5 Hz", false, 0.2}));

// The delayed signal against a direct computation in double of what the
// module specifies, in the time domain: each analysis frame (window x the
// last N samples) taken D frames late, shifted circularly by the remainder
// d, scaled by the level factor sqrt(P(0)/P(d)) computed here from the
// windows, windowed by the synthesis window and overlap-added; aligned by
// the chain's own latency (the undelayed chain reproduces its input at that
// lag).  Within 1e-4 of the signal's RMS (float transforms of 256 points).
TEST_F(SpeechenhTest, RoomDelayedSignalFollowsTheDirectComputation)
{
    const std::vector<float> x = testSignal("white noise", 200 * kF);
    RoomChain chain(psRoot, psRootProfiler, true);
    ASSERT_TRUE(chain.ok());
    ASSERT_EQ(chain.match(), 0);
    const int r = 0;
    const std::vector<std::vector<float>> y = chain.run(x, r);
    const float* wa = chain.ana->pfWindow;
    const float* ws = chain.syn->pfWindow;
    const int L = chain.syn->iWindowLength, off = kN - L;
    // The undelayed sum of window products (the same for every output phase).
    double dK0 = 0.0;
    for (int p = off; p < kN; p += kF)
        dK0 += double(ws[p - off]) * double(wa[p]);
    // Frame t holds x[tF + F - N ...] (oldest first); its synthesis position
    // p lands at tF + p - (N - L), so the undelayed chain lags by
    // N - F - (N - L) samples.
    const auto at = [&](long n) { return n >= 0 && n < long(x.size()) ? double(x[size_t(n)]) : 0.0; };
    for (int j = 0; j < 8; ++j)
    {
        const int D = chain.room->ppiDelayFramesOf[r][j], d = chain.room->ppiDelaySamplesOf[r][j];
        double dRms = 0.0, dErr = 0.0;
        for (long t = 20; t < long(x.size()) / kF; ++t)
        {
            // Output frame t, sample n.
            for (int n = 0; n < kF; ++n)
            {
                double z = 0.0;
                // Synthesis position p = off + n + kF of frame t - k.
                for (int k = 0; k < L / kF; ++k)
                {
                    const int p = off + n + k * kF;
                    const long tf = t - k;
                    const int q = ((p - d) % kN + kN) % kN;
                    // Frame tf - D: its oldest sample is (tf - D) F + F - N.
                    z += double(ws[p - off]) * double(wa[q]) * at((tf - D) * kF + kF - kN + q);
                }
                z *= double(chain.room->ppfDelayGainOf[r][j]) / dK0;
                const double e = double(y[size_t(j)][size_t(t * kF + n)]) - z;
                dErr += e * e;
                dRms += z * z;
            }
        }
        EXPECT_LT(std::sqrt(dErr / dRms), 1e-4) << "loudspeaker " << j << ", D " << D << ", d " << d;
        const double dRatio = TovixAlgCoreSpeechenhPasRoomEffectsShiftPowerRatio(wa, kN, ws, L, kF, d);
        EXPECT_NEAR(chain.room->ppfDelayGainOf[r][j], 1.0 / std::sqrt(dRatio), 1e-6);
    }
}

}  // namespace core_speechenh_pas_roomeffects_test
