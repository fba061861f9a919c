#include "core/common/gain_delay.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "core/pal/pal_primitives.h"
#include "core/runtime/shared_field.h"
#include "filter_fixture.h"
#include "test_support.h"

class GainDelayTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonGainDelay* make(const char* pcText, const char* pcNodeKey = "", const char* pcDescription = "",
                                       const char* pcPrefix = "", int iFrameshift = 64, float fs = 48000.0f,
                                       int iChannels = 2, bool bProfiled = true)
    {
        tTovixAlgCoreConfig* psConfig = pcText != nullptr ? loadConfigText(pcText) : nullptr;
        tTovixAlgCoreCommonGainDelay* ps =
            TovixAlgCoreCommonGainDelayInit(psRoot, bProfiled ? psRootProfiler : nullptr, psConfig, pcNodeKey,
                                            pcDescription, pcPrefix, iFrameshift, fs, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

TEST_F(GainDelayTest, WithoutConfigurationEverythingIsNeutral)
{
    tTovixAlgCoreCommonGainDelay* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->bGainEnabled, 1);
    EXPECT_EQ(ps->bDelayEnabled, 1);
    EXPECT_EQ(ps->bInversionEnabled, 0);
    EXPECT_EQ(ps->pbInversionActive, nullptr);
    EXPECT_FLOAT_EQ(ps->fMaxDelayInMs, 40.0f);
    ASSERT_NE(ps->psGain, nullptr);
    ASSERT_NE(ps->psDelay, nullptr);
    // 40 ms at 48 kHz: 1920 samples, 30 frames of 64.
    EXPECT_EQ(ps->psDelay->iMaxDelay, 1920);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(ps->psGain->pfGains[c], 1.0f);
        EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[c], 0);
    }
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Gaindelay");
    EXPECT_NE(ps->psProfiler, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(ps), 0);
}

// Switches and sizes from the keys, read under prefix + node key.
TEST_F(GainDelayTest, KeysSetTheSwitchesUnderPrefixAndNodeKey)
{
    struct Case
    {
        const char* text;
        bool bGain, bDelay, bInversion, bActive;
        float fMaxMs;
        int iCapacity;  // delay line samples, -1: no delay line
        int iInverted;  // channels flagged, bit mask
    };
    const Case cases[] = {
        {"SimGainDelayLspDelayEnabled = false\n", true, false, false, true, 40.0f, -1, 0},
        {"Sim GainDelayLsp GainEnabled = false\n", false, true, false, true, 40.0f, 1920, 0},
        {"SimGainDelayLspActive = false\n", true, true, false, false, 40.0f, 1920, 0},
        {"SimGainDelayLspInversionEnabled = true\nSimGainDelayLspInversionActive1 = true\n", true, true, true, true,
         40.0f, 1920, 2},
        // Flags are read only when inversion is enabled.
        {"SimGainDelayLspInversionActive1 = true\n", true, true, false, true, 40.0f, 1920, 0},
        // Capacity truncated to samples, raised to whole frames.
        {"SimGainDelayLspMaxDelayInMs = 10.01\n", true, true, false, true, 10.01f, 512, 0},
        // Keys of another node are not this module's.
        {"SimGainDelayNoiseActive = false\nGainDelayLspActive = false\n", true, true, false, true, 40.0f, 1920, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tTovixAlgCoreCommonGainDelay* ps = make(c.text, "GainDelayLsp", "Loudspeaker", "Sim");
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bGainEnabled != 0, c.bGain);
        EXPECT_EQ(ps->bDelayEnabled != 0, c.bDelay);
        EXPECT_EQ(ps->bInversionEnabled != 0, c.bInversion);
        EXPECT_EQ(ps->bActive != 0, c.bActive);
        EXPECT_FLOAT_EQ(ps->fMaxDelayInMs, c.fMaxMs);
        if (c.iCapacity < 0)
            EXPECT_EQ(ps->psDelay, nullptr);
        else
        {
            ASSERT_NE(ps->psDelay, nullptr);
            EXPECT_EQ(ps->psDelay->iMaxDelay, c.iCapacity);
            // The delay line reads the module's switch as its own.
            EXPECT_EQ(ps->psDelay->bActive != 0, c.bActive);
        }
        EXPECT_EQ(ps->pbInversionActive != nullptr, c.bInversion);
        for (int ch = 0; c.bInversion && ch < 2; ++ch)
            EXPECT_EQ(ps->pbInversionActive[ch] != 0, ((c.iInverted >> ch) & 1) != 0);
        EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "GainDelayLsp");
        EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(ps), 0);
    }
}

// Without a node key the keys are read under the module key "Gaindelay",
// which is also what the section text writes.
// Output of channel c at sample n: s_c g_c x_c[n - d_c], with d_c a whole
// number of samples int(ms fs / 1000), g_c = 10^(dB/20) and s_c = -1 for
// inverted channels; the product is the float product, so the comparison is
// exact.  "GainEnabled" false still applies the gains.
TEST_F(GainDelayTest, DelaysAreExactShiftsThenGainThenInversion)
{
    const int N = 48, F = 12;
    const float fs = 16000.0f;
    const char* pcText =
        "GaindelayGainEnabled = false\nGaindelayInversionEnabled = true\nGaindelayInversionActive1 = true\n"
        "GaindelayMaxDelayInMs = 20\nGaindelayGain0 = -6\nGaindelayGain1 = 3.5\nGaindelayDelay0 = 2.5\n"
        "GaindelayDelay1 = 7.99\n";
    tTovixAlgCoreCommonGainDelay* ps = make(pcText, "", "", "", N, fs, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[0], 40);
    EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[1], 127);  // 127.84 truncated
    EXPECT_NEAR(ps->psGain->pfGains[0], std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR(ps->psGain->pfGains[1], std::pow(10.0, 3.5 / 20.0), 1e-6 * 1.5);
    const int pd[2] = {40, 127};
    const float ps_[2] = {1.0f, -1.0f};
    const std::vector<float> x = noise(2 * N * F, 3);
    TovixAlgCoreCommonGainDelayReset(ps);
    Frames f(2, N);
    for (int k = 0; k < F; ++k)
    {
        for (int c = 0; c < 2; ++c)
            std::copy(x.begin() + c * N * F + k * N, x.begin() + c * N * F + (k + 1) * N, f.data[c].begin());
        TovixAlgCoreCommonGainDelayProcess(ps, f.ptr());
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < N; ++j)
            {
                const int n = k * N + j - pd[c];
                const float fIn = n >= 0 ? x[c * N * F + n] : 0.0f;
                ASSERT_EQ(f.data[c][j], ps_[c] * (fIn * ps->psGain->pfGains[c])) << "c " << c << " n " << k * N + j;
            }
    }
    // Reset clears the history: the next frame starts from silence.
    TovixAlgCoreCommonGainDelayReset(ps);
    for (int c = 0; c < 2; ++c)
        std::fill(f.data[c].begin(), f.data[c].end(), 1.0f);
    TovixAlgCoreCommonGainDelayProcess(ps, f.ptr());
    EXPECT_EQ(f.data[0][0], 0.0f);
    EXPECT_EQ(f.data[1][N - 1], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(ps), 0);
}

// Without the delay line, process only scales and reset has nothing to do.
TEST_F(GainDelayTest, WithoutDelayLineOnlyTheGainRuns)
{
    tTovixAlgCoreCommonGainDelay* ps = make("GaindelayDelayEnabled = false\nGaindelayGain0 = 20\nGaindelayDelay0 = 5\n", "", "", "", 8, 8000.0f, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psDelay, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonGainDelayReset(ps), 0);
    Frames f(1, 8);
    for (int n = 0; n < 8; ++n)
        f.data[0][n] = 0.01f * float(n + 1);
    TovixAlgCoreCommonGainDelayProcess(ps, f.ptr());
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(f.data[0][n], (0.01f * float(n + 1)) * ps->psGain->pfGains[0]);
    EXPECT_NEAR(ps->psGain->pfGains[0], 10.0, 1e-5);
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(ps), 0);
}

// A delay beyond the capacity is limited to it with a warning, so the line
// never reads outside its ring; a capacity beyond ten minutes is refused.
TEST_F(GainDelayTest, OutOfRangeDelaysAndCapacitiesAreLimited)
{
    MessageCapture cap;
    tTovixAlgCoreCommonGainDelay* ps = make("GaindelayDelay0 = 50\nGaindelayDelay1 = -1\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[0], 1920);
    EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[1], 0);
    EXPECT_EQ(cap.count("Limited to", 2), 2);
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(ps), 0);

    ps = make("GaindelayMaxDelayInMs = 1e12\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->fMaxDelayInMs, 40.0f);
    EXPECT_TRUE(cap.contains("MaxDelayInMs", 2)) << cap.dump();
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(ps), 0);
}

// Gains, delays (samples and ms) and inversion flags stored from another
// thread while frames run (as the page stores them) give the output of the
// same stores made between frames on one thread.
TEST_F(GainDelayTest, EditsWhileProcessingMatchASequentialRun)
{
    const int L = 32, iFrames = 200;
    const std::vector<float> x = noise(2 * L * iFrames, 47);
    auto scheduleFor = [&](tTovixAlgCoreCommonGainDelay* ps) {
        EditSchedule e;
        e.iChannels = 2;
        e.iLength = L;
        e.iFrames = iFrames;
        e.fill = framesFrom(x, 2, L);
        e.process = [ps](float** ppf) { TovixAlgCoreCommonGainDelayProcess(ps, ppf); };
        e.during = [](int) {};
        e.between = [ps](int f) {
            const int c = f % 2;
            switch (f % 6)
            {
            case 1: TovixAlgCoreFieldStore(&ps->psGain->pfGains[c], 0.1f * float(f % 17)); break;
            case 3:
                TovixAlgCoreFieldStore(&ps->psDelay->piChannelSpecDelayInSamples[c], (f * 7) % 300);
                TovixAlgCoreFieldStore(&ps->psDelay->pfChannelSpecDelayInMs[c], float((f * 7) % 300) / 16.0f);
                break;
            case 5: TovixAlgCoreFieldStore(&ps->pbInversionActive[c], T_BOOL(ps->pbInversionActive[c] ? 0 : 1)); break;
            default: break;
            }
        };
        return e;
    };
    const char* pcText = "GaindelayInversionEnabled = true\nGaindelayMaxDelayInMs = 20\n";
    tTovixAlgCoreCommonGainDelay* psSequential = make(pcText, "", "", "", L, 16000.0f, 2);
    tTovixAlgCoreCommonGainDelay* psThreaded = make(pcText, "", "", "", L, 16000.0f, 2);
    ASSERT_NE(psSequential, nullptr);
    ASSERT_NE(psThreaded, nullptr);
    EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(psSequential), 0);
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(psThreaded), 0);
}

// Frames of 40 blocks of uniform noise through every combination the module
// runs in (delay line with or without gain, inversion on some channels,
// delay line or gain switched off, delays of 0, within a frame, across the
// ring's end and beyond the capacity, gains of 0 and below 0), one to eight
// channels at frame lengths that leave vector remainders, on every
// instruction set, with the owner's profiling on and off (a module without a
// record takes its shortest way through process): the digests recorded from
// the three passes (delay line, gain, inversion) one after another.
TEST_F(GainDelayTest, FramesKeepTheirRecordedBitsOnEveryInstructionSet)
{
    struct Case
    {
        const char* text;
        int N, iChannels;
        bool bDelayOn, bGainOn;
        uint64_t uDigest;
    };
    const char* const pcInvert =
        "GaindelayInversionEnabled = true\nGaindelayInversionActive0 = true\nGaindelayInversionActive2 = true\n";
    const Case kCases[] = {{"", 64, 1, true, true, 0x10cb9dc2cd8e092full},
                           {"", 64, 2, true, true, 0xadf4d2633ba60510ull},
                           {"", 64, 8, true, true, 0xb30478e3ca4f5b8dull},
                           {pcInvert, 37, 3, true, true, 0x8879371e266b748eull},
                           {pcInvert, 16, 5, false, true, 0x10d2aec63ed0d4b7ull},
                           {pcInvert, 16, 5, true, false, 0xcbb53e6baaa6e604ull},
                           {"GaindelayDelayEnabled = false\n", 21, 2, true, true, 0xc9a6134ba2acb4bfull},
                           {"GaindelayMaxDelayInMs = 1\n", 7, 4, true, true, 0x257f33b8a3594003ull}};
    for (int iIsa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_SSE2, TOVIX_PAL_ISA_AVX2})
    {
        const int iInForce = TovixPalLimitIsa(iIsa);
        for (const Case& t : kCases)
            for (bool bProfiled : {true, false})
            {
                tTovixAlgCoreCommonGainDelay* ps = make(t.text, "", "", "", t.N, 16000.0f, t.iChannels, bProfiled);
                ASSERT_NE(ps, nullptr);
                EXPECT_EQ(ps->psProfiler != nullptr, bProfiled);
                std::mt19937 rng(9u);
                std::uniform_real_distribution<float> u(-1.0f, 1.0f);
                for (int c = 0; c < t.iChannels; ++c)
                {
                    ps->psGain->pfGains[c] = c % 3 == 1 ? 0.0f : 1.7f * u(rng);
                    if (ps->psDelay != nullptr)
                        ps->psDelay->piChannelSpecDelayInSamples[c] = (c * 53 + 5 * (c % 2)) % (ps->psDelay->iMaxDelay + 9);
                }
                if (ps->psDelay != nullptr)
                    ps->psDelay->bActive = t.bDelayOn;
                ps->psGain->bActive = t.bGainOn;
                Frames f(t.iChannels, t.N);
                Fnv d;
                for (int n = 0; n < 40; ++n)
                {
                    for (auto& row : f.data)
                        for (float& v : row)
                            v = (n % 5 == 2) ? 0.0f : u(rng);
                    TovixAlgCoreCommonGainDelayProcess(ps, f.ptr());
                    for (const auto& row : f.data)
                        d.add(row.data(), row.size() * sizeof(float));
                }
                EXPECT_EQ(d.h, t.uDigest) << "set " << iInForce << ", N " << t.N << ", channels " << t.iChannels
                                          << ", delay " << t.bDelayOn << ", gain " << t.bGainOn << ", profiled "
                                          << bProfiled << ": 0x" << std::hex << d.h;
                EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(ps), 0);
            }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
}
