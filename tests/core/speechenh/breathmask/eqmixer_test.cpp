// Breathing-mask mixer: default routing, the keys of every output role and
// input group, the sums against a double-precision reference, switched-off
// outputs, and matrix edits that reach the processing side whole at a frame
// boundary.
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "breathmask_fixture.h"
#include "core/runtime/config.h"
#include "core/speechenh/breathmask/eqmixer.h"

namespace core_speechenh_breathmask_eqmixer_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
typedef tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer tMix;

// Bitwise equality of two spectra (rows of complex values).
bool sameBits(const std::vector<Cx>& a, const std::vector<Cx>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Cx)) == 0;
}
bool sameBits(const std::vector<std::vector<Cx>>& a, const std::vector<std::vector<Cx>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i]))
            return false;
    return true;
}

// The gain the mixer stores for g dB: g / 20 in single precision, the power
// in double precision.
float dbToGain(float fDb)
{
    return float(std::pow(10.0, double(fDb / 20.0f)));
}

class BreathmaskMixerTest : public SpeechenhTest
{
protected:
    // Mixer with M microphones, R radio downlinks, T TTS inputs, L
    // loudspeakers and U radio uplinks; with ini text it reads that file.
    tMix* make(int M, int R, int T, int L, int U, const char* pcIni = nullptr, int K = 9)
    {
        tTovixAlgCoreConfig* psConfig = nullptr;
        if (pcIni != nullptr)
        {
            writeConfigFile("speechenh_breathmask.ini", pcIni);
            psConfig = TovixAlgCoreConfigLoad("speechenh_breathmask.ini");
        }
        ps = TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInit(psRoot, psRootProfiler, psConfig, 128, 22050.0f, L, R,
                                                              T, M, U, K, 256);
        TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
        {
            mic.reset(new TestRows<Cx>(std::max(M, 1), K));
            radio.reset(new TestRows<Cx>(std::max(R, 1), K));
            tts.reset(new TestRows<Cx>(std::max(T, 1), K));
            lsp.reset(new TestRows<Cx>(std::max(L, 1), K, Cx{5.0f, 5.0f}));
            up.reset(new TestRows<Cx>(std::max(U, 1), K, Cx{5.0f, 5.0f}));
            std::mt19937 rng(7);
            std::uniform_real_distribution<float> u(-1.0f, 1.0f);
            for (auto* rows : {mic.get(), radio.get(), tts.get()})
                for (auto& row : rows->data)
                    for (Cx& c : row)
                        c = Cx{u(rng), u(rng)};
        }
        return ps;
    }
    void process()
    {
        TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerProcess(ps, mic->ptr(), lsp->ptr(), up->ptr(), radio->ptr(),
                                                            tts->ptr());
    }
    const Cx* input(int j) const
    {
        T_INT g = 0, i = 0;
        TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInput(ps, j, &g, &i);
        return (g == 0 ? mic : g == 1 ? radio : tts)->data[size_t(i)].data();
    }
    const Cx* output(int i) const
    {
        return i < ps->iNumLspOut ? lsp->data[size_t(i)].data() : up->data[size_t(i - ps->iNumLspOut)].data();
    }
    // Every output against sum_j [on] g_ji x_j in double precision; a float
    // sum of n terms of magnitude <= |g| sqrt(2) is within n * 2^-23 * that.
    void expectSums()
    {
        for (int i = 0; i < ps->iNumOut; ++i)
            for (int k = 0; k < ps->iNumBins; ++k)
            {
                double re = 0.0, im = 0.0, bound = 0.0;
                for (int j = 0; j < ps->iNumIn; ++j)
                    if (ps->pbOutActive[i] && ps->ppbInToOutActive[j][i])
                    {
                        const double g = ps->ppfInToOutGain[j][i];
                        re += g * input(j)[k].re;
                        im += g * input(j)[k].im;
                        bound += std::fabs(g) * 2.0;
                    }
                const double tol = 1e-6 * (bound + 1e-30);
                ASSERT_NEAR(output(i)[k].re, re, tol) << "output " << i << " bin " << k;
                ASSERT_NEAR(output(i)[k].im, im, tol) << "output " << i << " bin " << k;
            }
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerFree(ps), 0);
        SpeechenhTest::TearDown();
    }
    tMix* ps = nullptr;
    std::unique_ptr<TestRows<Cx>> mic, radio, tts, lsp, up;
};

// Without a configuration: every output on, 0 dB, radio r to output r, TTS
// t to outputs t and R + t, no microphone.
struct DefaultCase
{
    int M, R, T, L, U;
    // Routed pairs as (input j, output i).
    std::vector<std::pair<int, int>> routed;
};

TEST_F(BreathmaskMixerTest, DefaultRoutingFollowsTheClosedRule)
{
    const DefaultCase cases[] = {
        // 1 mic, 1 radio, 1 TTS, 2 loudspeakers, 1 uplink: mask gets radio and
        // TTS, ear gets TTS, the uplink nothing.
        {1, 1, 1, 2, 1, {{1, 0}, {2, 0}, {2, 1}}},
        {2, 2, 1, 3, 2, {{2, 0}, {3, 1}, {4, 0}, {4, 2}}},
        {0, 0, 2, 1, 2, {{0, 0}, {1, 1}}},
    };
    for (const DefaultCase& c : cases)
    {
        ASSERT_NE(make(c.M, c.R, c.T, c.L, c.U), nullptr);
        EXPECT_EQ(ps->bActive, 1);
        for (int i = 0; i < ps->iNumOut; ++i)
        {
            EXPECT_EQ(ps->pbOutActive[i], 1);
            for (int j = 0; j < ps->iNumIn; ++j)
            {
                bool bExpected = false;
                for (const auto& p : c.routed)
                    bExpected = bExpected || (p.first == j && p.second == i);
                EXPECT_EQ(ps->ppbInToOutActive[j][i] != 0, bExpected) << "in " << j << " out " << i;
                EXPECT_EQ(ps->ppfInToOutGain[j][i], 1.0f);
            }
        }
        process();
        expectSums();
        TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerFree(ps);
        ps = nullptr;
    }
}

// Keys of every output role and input group, as the file gives them: 2 mics,
// 1 radio, 1 TTS, 3 loudspeakers (mask, ear, further), 2 uplinks.
TEST_F(BreathmaskMixerTest, KeysReachTheirMatrixElements)
{
    ASSERT_NE(make(3, 1, 1, 3, 2,
                   "SigenhMixerActive = false\r\n"
                   "GainEarLspMicIn2 = -6\r\nActiveEarLspMicIn2 = true\r\n"
                   "GainEarLspRadioDown0 = 3.5\r\n"
                   "ActiveMaskLspMicIn0 = true\r\nGainMaskLspMicIn0 = -12.25\r\n"
                   "ActiveLspOut2TtsIn0 = true\r\nGainLspOut2TtsIn0 = 1\r\n"
                   "ActiveRadioUp1TtsIn0 = true\r\nGainRadioUp1TtsIn0 = -3\r\n"
                   "ActiveRadioUp0MicIn1 = true\r\nGainRadioUp0MicIn1 = 40\r\n"
                   "ActiveRadioUp0RadioDown0 = true\r\n"
                   "ActiveEarLsp1 = false\r\nActiveLspOut2 = true\r\nActiveRadioUp1 = true\r\n"),
              nullptr);
    EXPECT_EQ(ps->bActive, 0);
    struct Pair
    {
        int j, i;
        bool bOn;
        float fDb;
    };
    // Inputs: mics 0..2, radio 3, TTS 4.  Outputs: mask 0, ear 1, lsp 2, up 3, 4.
    const Pair pairs[] = {{2, 1, true, -6.0f},  {3, 1, false, 3.5f}, {0, 0, true, -12.25f}, {4, 2, true, 1.0f},
                          {4, 4, true, -3.0f},  {1, 3, true, 40.0f}, {3, 3, true, 0.0f},     {3, 0, true, 0.0f},
                          {4, 0, true, 0.0f},  {4, 1, true, 0.0f}};
    for (const Pair& p : pairs)
    {
        EXPECT_EQ(ps->ppbInToOutActive[p.j][p.i] != 0, p.bOn) << p.j << " " << p.i;
        EXPECT_EQ(ps->ppfInToOutGain[p.j][p.i], dbToGain(p.fDb)) << p.j << " " << p.i;
    }
    EXPECT_NEAR(ps->ppfInToOutGain[2][1], 0.501, 5e-4);
    EXPECT_EQ(ps->pbOutActive[1], 0);
    EXPECT_EQ(ps->pbOutActive[0] + ps->pbOutActive[2] + ps->pbOutActive[3] + ps->pbOutActive[4], 4);
    process();
    expectSums();
    // The ear loudspeaker is off: zero although inputs are routed to it.
    for (int k = 0; k < ps->iNumBins; ++k)
        ASSERT_TRUE(lsp->data[1][size_t(k)].re == 0.0f && lsp->data[1][size_t(k)].im == 0.0f);
    // TTS 0 routed to radio uplink 1 lands there (alone) at -3 dB.
    for (int k = 0; k < ps->iNumBins; ++k)
        ASSERT_EQ(up->data[1][size_t(k)].re, dbToGain(-3.0f) * tts->data[0][size_t(k)].re);
}

// The key forms themselves, for the writer and the tab.
TEST_F(BreathmaskMixerTest, KeyNamesOfEachRole)
{
    ASSERT_NE(make(1, 12, 1, 12, 11), nullptr);
    char ac[256];
    const struct
    {
        int j, i;
        const char* pcKey;
    } pairs[] = {{0, 0, "GainMaskLspMicIn0"},    {1, 1, "GainEarLspRadioDown0"}, {12, 11, "GainLspOut11RadioDown11"},
                 {13, 12, "GainRadioUp0TtsIn0"}, {5, 22, "GainRadioUp10RadioDown4"}};
    for (const auto& p : pairs)
    {
        ASSERT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerPairKey(ps, "Gain", p.j, p.i, ac, 256), 0);
        EXPECT_STREQ(ac, p.pcKey);
    }
    const char* const outs[] = {"ActiveMaskLsp0", "ActiveEarLsp1", "ActiveLspOut2"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerOutKey(ps, i, ac, 256), 0);
        EXPECT_STREQ(ac, outs[i]);
    }
    ASSERT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerOutKey(ps, 15, ac, 256), 0);
    EXPECT_STREQ(ac, "ActiveRadioUp3");
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerPairKey(ps, "Gain", 5, 22, ac, 10), -1);
}

// Edits of the builder's view change nothing until they are committed; the
// frame after the commit mixes with the new matrix.
TEST_F(BreathmaskMixerTest, EditsTakeEffectAtTheFrameAfterTheCommit)
{
    ASSERT_NE(make(2, 1, 1, 2, 1), nullptr);
    process();
    expectSums();
    const std::vector<std::vector<Cx>> before = lsp->data;
    ps->ppbInToOutActive[1][0] = 1;
    ps->ppfInToOutGain[1][0] = 0.25f;
    ps->pbOutActive[1] = 0;
    process();
    EXPECT_TRUE(sameBits(lsp->data, before));
    ASSERT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerCommit(ps), 0);
    process();
    expectSums();
    EXPECT_FALSE(sameBits(lsp->data, before));
    for (const Cx& c : lsp->data[1])
        ASSERT_TRUE(c.re == 0.0f && c.im == 0.0f);
}

// A second thread commits 10^4 whole matrices (every gain of edit n equal to
// 1 + n / 1024, all pairs routed) while frames run.  Every input is 1, so a
// frame that mixed with one whole matrix has every output bin equal to
// iNumIn times one of those gains; a torn matrix would mix two of them.
TEST_F(BreathmaskMixerTest, MatrixEditsFromAnotherThreadArriveWhole)
{
    ASSERT_NE(make(2, 2, 1, 3, 2), nullptr);
    for (auto* rows : {mic.get(), radio.get(), tts.get()})
        for (auto& row : rows->data)
            for (Cx& c : row)
                c = Cx{1.0f, 0.0f};
    for (int j = 0; j < ps->iNumIn; ++j)
        for (int i = 0; i < ps->iNumOut; ++i)
            ps->ppbInToOutActive[j][i] = 1;
    ASSERT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerCommit(ps), 0);
    const int N = 10000;
    std::atomic<int> edits{0};
    std::thread editor([&] {
        for (int n = 1; n <= N; ++n)
        {
            const float g = 1.0f + float(n) / 1024.0f;
            for (int j = 0; j < ps->iNumIn; ++j)
                for (int i = 0; i < ps->iNumOut; ++i)
                {
                    ps->ppbInToOutActive[j][i] = 1;
                    ps->ppfInToOutGain[j][i] = g;
                }
            while (TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerCommit(ps) != 0)
            {
            }
            edits.store(n, std::memory_order_release);
        }
    });
    long frames = 0;
    int iLastSeen = 0;
    bool bTorn = false;
    // Runs until the editor is done and the last matrix has been used.
    while (!bTorn)
    {
        const int iDone = edits.load(std::memory_order_acquire);
        process();
        ++frames;
        const float v = lsp->data[0][0].re;
        for (int i = 0; i < ps->iNumOut && !bTorn; ++i)
            for (int k = 0; k < ps->iNumBins; ++k)
                if (output(i)[k].re != v)
                    bTorn = true;
        if (iDone == N && v == float(ps->iNumIn) * (1.0f + float(N) / 1024.0f))
        {
            iLastSeen = N;
            break;
        }
    }
    editor.join();
    EXPECT_FALSE(bTorn) << "after " << frames << " frames";
    EXPECT_EQ(iLastSeen, N);
    // Every gain of the last edit, whole.
    process();
    expectSums();
}

// Counts that cannot make a mixer give null (the owner then fails).
TEST_F(BreathmaskMixerTest, InvalidCountsFailTheInit)
{
    EXPECT_EQ(make(-1, 1, 1, 2, 1), nullptr);
    EXPECT_EQ(make(1, 1, 1, 2, 1, nullptr, 0), nullptr);
    EXPECT_EQ(make(5000, 0, 0, 2, 1), nullptr);
}

}  // namespace

}  // namespace core_speechenh_breathmask_eqmixer_test
