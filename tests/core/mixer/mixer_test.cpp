#include "core/mixer/mixer.h"

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/message.h"
#include "utility_fixture.h"

namespace
{

class MixerTest : public UtilityModuleTest
{
protected:
    // Counts: audio, speech enhancement, sonar loudspeaker, sonar projector
    // inputs; projector, loudspeaker, reference outputs.
    tTovixAlgCoreMixer* create(int A, int S, int L, int P, int iProj, int iLsp, int iRef, bool bSpeechenh = true,
                               bool bUw = true)
    {
        return TovixAlgCoreMixerInit(psRoot, psRootProfiler, kF, 44100.0f, A, S, L, P, iProj, iLsp, iRef, 1,
                                     bSpeechenh ? 1 : 0, bUw ? 1 : 0);
    }

    // The set of routed (input, output) pairs.
    static std::set<std::pair<int, int>> routes(const tTovixAlgCoreMixer* ps)
    {
        std::set<std::pair<int, int>> s;
        for (int j = 0; j < ps->iNumIn; ++j)
            for (int i = 0; i < ps->iNumOut; ++i)
                if (ps->ppbInToOutActive[j][i])
                    s.insert({j, i});
        return s;
    }

    static constexpr int kF = 64;
};

// Input rows of one group, filled with uniform values in [-0.5, 0.5).
TestRows<float> randomRows(int iRows, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    TestRows<float> rows(iRows > 0 ? iRows : 1, 64);
    for (auto& r : rows.data)
        for (float& v : r)
            v = u(rng);
    return rows;
}

}  // namespace

// The outputs equal G^T X over the active routes of the active outputs,
// against a double-precision loop over the same matrix.  The float
// accumulation of n products of at most 1 * 0.5 errs by less than
// (n + 1) 2^-24 times the sum of |g x|, below 1e-6 here.
TEST_F(MixerTest, OutputsAreTheRoutingMatrixProduct)
{
    writeConfig("mixer.ini", "iNumSiggenIn = 2\n");
    tTovixAlgCoreMixer* ps = create(2, 2, 2, 1, 2, 3, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumIn, 9);
    ASSERT_EQ(ps->iNumOut, 6);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> gain(0.0f, 1.0f);
    std::bernoulli_distribution on(0.6);
    for (int j = 0; j < ps->iNumIn; ++j)
        for (int i = 0; i < ps->iNumOut; ++i)
        {
            ps->ppbInToOutActive[j][i] = on(rng) ? 1 : 0;
            ps->ppfInToOutGain[j][i] = gain(rng);
        }
    ps->pbOutActive[4] = 0;  // projector 0 off, routes to it stay set

    TestRows<float> audio = randomRows(2, rng), speech = randomRows(2, rng), sonarLsp = randomRows(2, rng),
                    sonarProj = randomRows(1, rng);
    TestRows<float> lsp(3, kF, 9.0f), proj(2, kF, 9.0f), ref(1, kF, 9.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        TovixAlgCoreMixerProcess(ps, audio.ptr(), speech.ptr(), sonarLsp.ptr(), sonarProj.ptr(), lsp.ptr(),
                                 proj.ptr(), ref.ptr());
        // Every input row in input order, the generator's from the mixer itself.
        std::vector<const float*> in = {audio.rows[0], audio.rows[1], speech.rows[0], speech.rows[1],
                                        sonarLsp.rows[0], sonarLsp.rows[1], sonarProj.rows[0], ps->ppfSiggen[0],
                                        ps->ppfSiggen[1]};
        std::vector<float*> out = {lsp.rows[0], lsp.rows[1], lsp.rows[2], ref.rows[0], proj.rows[0], proj.rows[1]};
        double dMaxError = 0.0;
        for (int i = 0; i < 6; ++i)
            for (int n = 0; n < kF; ++n)
            {
                double dRef = 0.0, dAbs = 0.0;
                int iTerms = 0;
                for (int j = 0; j < 9 && ps->pbOutActive[i]; ++j)
                    if (ps->ppbInToOutActive[j][i])
                    {
                        dRef += double(ps->ppfInToOutGain[j][i]) * in[size_t(j)][n];
                        dAbs += std::fabs(double(ps->ppfInToOutGain[j][i]) * in[size_t(j)][n]);
                        ++iTerms;
                    }
                const double dError = std::fabs(out[size_t(i)][n] - dRef);
                ASSERT_LE(dError, (iTerms + 1) * std::ldexp(1.0, -24) * dAbs) << "output " << i << " sample " << n;
                dMaxError = std::max(dMaxError, dError);
            }
        EXPECT_LE(dMaxError, 1e-6);
        for (int n = 0; n < kF; ++n)
            ASSERT_EQ(proj.data[0][size_t(n)], 0.0f);
        // New inputs for the next frame; the outputs are cleared by process.
        audio = randomRows(2, rng);
    }
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}

// Without route keys each group reaches only outputs of its own kind: speech
// enhancement and sonar loudspeaker channel k loudspeaker k, sonar projector
// channel k projector k; no group reaches a reference output.
TEST_F(MixerTest, DefaultRoutesStayWithinEachGroupsOwnOutputs)
{
    struct Case
    {
        int A, S, L, P, iProj, iLsp, iRef;
        bool bSpeechenh;
        std::set<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        // Four loudspeaker outputs: sonar channel 0 (input 4) goes to loudspeaker 0 only.
        {2, 2, 2, 0, 0, 4, 0, true, {{2, 0}, {3, 1}, {4, 0}, {5, 1}}},
        // Two loudspeakers and two references: nothing reaches a reference.
        {2, 2, 2, 1, 2, 2, 2, true, {{2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 4}}},
        // More speech channels than loudspeakers: the third has no default route.
        {0, 3, 0, 0, 0, 2, 3, true, {{0, 0}, {1, 1}}},
        // Speech enhancement off: the sonar channels start at input A.
        {1, 2, 1, 1, 1, 1, 1, false, {{1, 0}, {2, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("A " + std::to_string(c.A) + " S " + std::to_string(c.S) + " L " + std::to_string(c.L));
        tTovixAlgCoreMixer* ps = create(c.A, c.S, c.L, c.P, c.iProj, c.iLsp, c.iRef, c.bSpeechenh);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(routes(ps), c.expected);
        for (int j = 0; j < ps->iNumIn; ++j)
            for (int i = 0; i < ps->iNumOut; ++i)
                EXPECT_EQ(ps->ppfInToOutGain[j][i], 1.0f);
        for (int i = 0; i < ps->iNumOut; ++i)
            EXPECT_EQ(ps->pbOutActive[i], 1);
        EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
    }
}

// mixer.ini keys: output switches, pair switches and gains in dB with the
// numbers within kind and group, the generator switch and its rows.
TEST_F(MixerTest, ReadsItsKeysFromMixerIni)
{
    writeConfig("mixer.ini",
                "bMixerActive = false\n"
                "bSiggenEnabled = false\n"
                "iNumSiggenIn = 1\n"
                "ActiveOutRef0 = false\n"
                "ActiveOutLsp1InSonarLsp0 = true\n"
                "ActiveOutLsp0InSonarLsp0 = false\n"
                "GainOutLsp1InSonarLsp0 = -6.0206\n"
                "ActiveOutProj0InAudio1 = true\n"
                "GainOutProj0InAudio1 = 6\n"
                "ActiveOutRef0InSiggen0 = true\n"
                "GainOutRef0InSiggen0 = -1e+30\n");
    MessageCapture capture;
    // Speech enhancement off: its count is ignored and the sonar channels keep
    // their own numbers.
    tTovixAlgCoreMixer* ps = create(2, 5, 1, 0, 1, 2, 1, false);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);  // always starts active
    EXPECT_EQ(ps->bSiggenEnabled, 0);
    EXPECT_EQ(ps->psSiggen, nullptr);
    EXPECT_EQ(ps->iNumSpeechenhIn, 0);
    ASSERT_EQ(ps->iNumIn, 4);   // audio 0, 1; sonar loudspeaker 0; generator 0
    ASSERT_EQ(ps->iNumOut, 4);  // lsp 0, 1; ref 0; proj 0
    EXPECT_EQ(ps->pbOutActive[2], 0);
    EXPECT_EQ(ps->ppbInToOutActive[2][1], 1);
    EXPECT_EQ(ps->ppbInToOutActive[2][0], 0);
    EXPECT_NEAR(ps->ppfInToOutGain[2][1], 0.5f, 1e-6f);
    EXPECT_EQ(ps->ppbInToOutActive[1][3], 1);
    EXPECT_NEAR(ps->ppfInToOutGain[1][3], 1.9952623f, 1e-6f);
    EXPECT_EQ(ps->ppbInToOutActive[3][2], 1);
    EXPECT_EQ(ps->ppfInToOutGain[3][2], 0.0f);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();

    // The generator rows exist and carry silence.
    TestRows<float> audio(2, kF, 0.25f), sonar(1, kF, 1.0f), lsp(2, kF, 3.0f), proj(1, kF, 3.0f), ref(1, kF, 3.0f);
    TovixAlgCoreMixerProcess(ps, audio.ptr(), nullptr, sonar.ptr(), nullptr, lsp.ptr(), proj.ptr(), ref.ptr());
    for (int n = 0; n < kF; ++n)
    {
        EXPECT_EQ(lsp.data[0][size_t(n)], 0.0f);
        EXPECT_NEAR(lsp.data[1][size_t(n)], 0.5f, 1e-6f);
        EXPECT_EQ(ref.data[0][size_t(n)], 0.0f);  // switched off
        EXPECT_NEAR(proj.data[0][size_t(n)], 0.25f * 1.9952623f, 1e-6f);
    }
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}

// Bad values: a negative generator count is clamped with the generic
// warning, a gain that is not a number or above 120 dB keeps 0 dB with a
// warning naming the key; too many channels in a group refuse the mixer.
TEST_F(MixerTest, BadValuesAreReplacedWithAMessage)
{
    writeConfig("mixer.ini", "iNumSiggenIn = -3\nGainOutLsp0InSpeechenh0 = nan\nGainOutLsp1InSpeechenh0 = 1e39\n"
                             "GainOutLsp2InSpeechenh0 = 120\n");
    MessageCapture capture;
    tTovixAlgCoreMixer* ps = create(0, 1, 0, 0, 0, 3, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumSiggenIn, 0);
    EXPECT_TRUE(capture.contains("iNumSiggenIn", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_EQ(ps->ppfInToOutGain[0][0], 1.0f);
    EXPECT_TRUE(capture.contains("GainOutLsp0InSpeechenh0", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_EQ(ps->ppfInToOutGain[0][1], 1.0f);
    EXPECT_TRUE(capture.contains("GainOutLsp1InSpeechenh0", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_NEAR(ps->ppfInToOutGain[0][2], 1e6f, 1.0f);
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);

    EXPECT_EQ(create(65, 0, 0, 0, 0, 1, 0), nullptr);
    EXPECT_TRUE(capture.contains("at most 64", TOVIX_MESSAGE_ERROR));
}

// With the generator: its rows are its output (here its sine channel), reset
// clears only them, and a generator switched off gives silence.
TEST_F(MixerTest, GeneratorRowsFollowTheGeneratorAndResetClearsThem)
{
    writeConfig("mixer.ini",
                "iNumSiggenIn = 1\n"
                "ActiveOutLsp0InSiggen0 = true\n"
                "Siggen iNumChannelsSinegen = 1\n"
                "Siggen iNumChannelsWaveread = 0\nSiggen iNumChannelsNoise = 0\nSiggen iNumChannelsDcgen = 0\n"
                "Siggen iNumChannelsTriggen = 0\nSiggen iNumChannelsChirpgen = 0\n"
                "Siggen iNumChannelsColoredNoise = 0\n"
                "SiggenSingen pfFreq0 = 1000\nSiggenSingen pfAmplitude0 = 0.5\n");
    tTovixAlgCoreMixer* ps = create(0, 0, 0, 0, 0, 1, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSiggen, nullptr);
    ASSERT_EQ(ps->psSiggen->iNumChannelsSinegen, 1);
    // Route the generator's sine to its output 0 through its own matrix.
    ASSERT_NE(ps->psSiggen->psMixmatrix, nullptr);
    ps->psSiggen->psMixmatrix->ppbActivationMatrix[0][0] = 1;
    TestRows<float> lsp(1, kF, 0.0f);
    bool bNonZero = false;
    for (int frame = 0; frame < 4; ++frame)
    {
        TovixAlgCoreMixerProcess(ps, nullptr, nullptr, nullptr, nullptr, lsp.ptr(), nullptr, nullptr);
        for (int n = 0; n < kF; ++n)
        {
            EXPECT_EQ(lsp.data[0][size_t(n)], ps->ppfSiggen[0][n]);
            bNonZero = bNonZero || ps->ppfSiggen[0][n] != 0.0f;
        }
    }
    EXPECT_TRUE(bNonZero);
    EXPECT_EQ(TovixAlgCoreMixerReset(ps), 0);
    for (int n = 0; n < kF; ++n)
        EXPECT_EQ(ps->ppfSiggen[0][n], 0.0f);
    EXPECT_EQ(ps->ppbInToOutActive[0][0], 1);
    ps->psSiggen->bActive = 0;
    TovixAlgCoreMixerProcess(ps, nullptr, nullptr, nullptr, nullptr, lsp.ptr(), nullptr, nullptr);
    for (int n = 0; n < kF; ++n)
        EXPECT_EQ(lsp.data[0][size_t(n)], 0.0f);
    EXPECT_EQ(TovixAlgCoreMixerFree(ps), 0);
}
