#include "core/common/deesser.h"

#include <cmath>
#include <string>
#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_deesser_test {

namespace
{

const double kPi = 3.14159265358979323846;
const int kF = 96;  // 6500 Hz and 1000 Hz run whole cycles per frame at 48 kHz
const float kFs = 48000.0f;

class DeEsserTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonDeEsser* make(const std::string& ini, int channels, float fs = kFs)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonDeEsser* ps =
            TovixAlgCoreCommonDeEsserInit(psRoot, psRootProfiler, psConfig, "De", kF, fs, channels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

float tone(double amplitude, double hz, long n)
{
    return float(amplitude * std::sin(2.0 * kPi * hz * double(n) / kFs + 0.2));
}

}  // namespace

// Tones in and out of the sibilant bands, on a female and a male channel:
// once filters and side chain have settled (instant attack), the whole frame
// is scaled by -(1 - 1/3)(Lbp + 30) dB plus the make-up gain, Lbp being the
// tone's power plus the band-pass response at its frequency (scipy's
// Butterworth design of the same band).  0.05 dB: the band signal's frame
// power after 100 frames is steady to far better than that.
TEST_F(DeEsserTest, ReducesToneByTheReferenceGain)
{
    struct Case
    {
        double hz;
        int channel;  // 0 female (6 to 8 kHz), 1 male (5 to 7 kHz)
        double amplitude;
    };
    const Case cases[] = {{6500, 0, 0.5}, {6500, 1, 0.5}, {1000, 0, 0.5}, {5250, 1, 0.3}, {5250, 0, 0.3},
                          {7500, 0, 0.8}};
    std::vector<double> freqs;
    for (const Case& k : cases)
        freqs.push_back(k.hz);
    const std::vector<double> hFemale = runReference("butter", freqs, {6.0, 2.0, kFs, 6000.0, 8000.0});
    const std::vector<double> hMale = runReference("butter", freqs, {6.0, 2.0, kFs, 5000.0, 7000.0});
    ASSERT_EQ(hFemale.size(), freqs.size());
    ASSERT_EQ(hMale.size(), freqs.size());
    for (size_t i = 0; i < freqs.size(); ++i)
    {
        const Case& k = cases[i];
        SCOPED_TRACE(::testing::Message() << k.hz << " Hz channel " << k.channel);
        tTovixAlgCoreCommonDeEsser* ps =
            make("De MaleChannel1 = true\nDe CompressorAttackChannel0 = 0\nDe CompressorAttackChannel1 = 0\n"
                 "De CompressorMakeupGainChannel0 = 2\nDe CompressorMakeupGainChannel1 = 2\n",
                 2);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreCommonDeEsserReset(ps), 0);
        const double h = k.channel == 1 ? hMale[i] : hFemale[i];
        const double L = 10.0 * std::log10(k.amplitude * k.amplitude / 2.0) + h;
        const double g = (L > -30.0 ? -(2.0 / 3.0) * (L + 30.0) : 0.0) + 2.0;
        Frames f(2, kF);
        for (int fr = 0; fr < 100; ++fr)
        {
            for (int n = 0; n < kF; ++n)
                f.data[size_t(k.channel)][size_t(n)] = tone(k.amplitude, k.hz, long(fr) * kF + n);
            TovixAlgCoreCommonDeEsserProcess(ps, f.ptr());
        }
        for (int n = 0; n < kF; n += 7)
        {
            const float x = tone(k.amplitude, k.hz, 99L * kF + n);
            if (std::fabs(x) > 0.05f)
            {
                EXPECT_NEAR(20.0 * std::log10(f.data[size_t(k.channel)][size_t(n)] / x), g, 0.05) << n;
            }
        }
        EXPECT_EQ(ps->ppfOutput[size_t(k.channel)][5], f.data[size_t(k.channel)][5]);
        TovixAlgCoreCommonDeEsserFree(ps);
    }
}

// Every channel keeps its own filter memories: a two-channel de-esser gives
// each channel what a one-channel de-esser gives it alone (same band, same
// settings), for different signals in the two channels.
TEST_F(DeEsserTest, ChannelsDoNotShareFilterMemories)
{
    tTovixAlgCoreCommonDeEsser* psTwo = make("", 2);
    tTovixAlgCoreCommonDeEsser* psOne[2] = {make("", 1), make("", 1)};
    ASSERT_NE(psTwo, nullptr);
    ASSERT_NE(psOne[0], nullptr);
    ASSERT_NE(psOne[1], nullptr);
    TovixAlgCoreCommonDeEsserReset(psTwo);
    TovixAlgCoreCommonDeEsserReset(psOne[0]);
    TovixAlgCoreCommonDeEsserReset(psOne[1]);
    const std::vector<float> x0 = noise(kF * 30, 3), x1 = noise(kF * 30, 4);
    Frames two(2, kF), a(1, kF), b(1, kF);
    for (int fr = 0; fr < 30; ++fr)
    {
        for (int n = 0; n < kF; ++n)
        {
            // channel 0 loud, channel 1 quiet: a shared memory would carry
            // channel 0's band energy into channel 1's side chain
            two.data[0][size_t(n)] = a.data[0][size_t(n)] = x0[size_t(fr * kF + n)];
            two.data[1][size_t(n)] = b.data[0][size_t(n)] = 0.01f * x1[size_t(fr * kF + n)];
        }
        TovixAlgCoreCommonDeEsserProcess(psTwo, two.ptr());
        TovixAlgCoreCommonDeEsserProcess(psOne[0], a.ptr());
        TovixAlgCoreCommonDeEsserProcess(psOne[1], b.ptr());
        for (int n = 0; n < kF; ++n)
        {
            ASSERT_EQ(two.data[0][size_t(n)], a.data[0][size_t(n)]) << fr;
            ASSERT_EQ(two.data[1][size_t(n)], b.data[0][size_t(n)]) << fr;
        }
        ASSERT_EQ(psTwo->psCompressor->pfSideChaindB[1], psOne[1]->psCompressor->pfSideChaindB[0]);
    }
    TovixAlgCoreCommonDeEsserFree(psTwo);
    TovixAlgCoreCommonDeEsserFree(psOne[0]);
    TovixAlgCoreCommonDeEsserFree(psOne[1]);
}

// Keys: defaults, the band keys, the compressor's keys under prefix +
// "Compressor", the section count shared with the cascades, and the
// cascade's own check of a band edge at 16 kHz.
TEST_F(DeEsserTest, ReadsItsKeysAndPassesThemOn)
{
    {
        MessageCapture cap;
        tTovixAlgCoreCommonDeEsser* ps = make("", 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(cap.contains("Initialization of common audio effects de-esser...", 0));
        EXPECT_EQ(ps->iNumBiquads, 6);
        EXPECT_EQ(ps->pbMale[0], 0);
        EXPECT_EQ(ps->pbMale[1], 0);
        EXPECT_EQ(ps->psBiquadFemale->iNumBiquads, 6);
        EXPECT_FLOAT_EQ(ps->psBiquadFemale->fCutoff, 6000.0f);
        EXPECT_FLOAT_EQ(ps->psBiquadFemale->fCutoffHigh, 8000.0f);
        EXPECT_FLOAT_EQ(ps->psBiquadMale->fCutoff, 5000.0f);
        EXPECT_FLOAT_EQ(ps->psBiquadMale->fCutoffHigh, 7000.0f);
        TovixAlgCoreCommonDeEsserFree(ps);
    }
    {
        tTovixAlgCoreCommonDeEsser* ps =
            make("De Active = false\nDe NumBiquads = 4\nDe CutoffMaleLow = 4000\nDe CutoffFemaleHigh = 9000\n"
                 "De MaleChannel0 = true\nDe CompressorAttackChannel0 = 0\nDe Compressor Active = false\n",
                 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActive, 0);
        EXPECT_EQ(ps->iNumBiquads, 4);
        EXPECT_EQ(ps->psBiquadMale->iNumBiquads, 4);
        EXPECT_FLOAT_EQ(ps->psBiquadMale->fCutoff, 4000.0f);
        EXPECT_FLOAT_EQ(ps->psBiquadFemale->fCutoffHigh, 9000.0f);
        EXPECT_EQ(ps->pbMale[0], 1);
        EXPECT_EQ(ps->pbMale[1], 0);
        EXPECT_TRUE(std::isinf(ps->psCompressor->pfAttack[0]));
        EXPECT_EQ(ps->psCompressor->bActive, 0);
        TovixAlgCoreCommonDeEsserFree(ps);
    }
    {
        MessageCapture cap;
        tTovixAlgCoreCommonDeEsser* ps = make("", 1, 16000.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_NEAR(ps->psBiquadFemale->fCutoffHigh, 7840.0f, 0.01f);
        EXPECT_GE(cap.count("", 2), 1) << cap.dump();
        TovixAlgCoreCommonDeEsserFree(ps);
    }
}

// Switching a channel to the male band takes effect on the next frame: a
// 5250 Hz tone (inside the male band, below the female one) is then reduced
// much more.
TEST_F(DeEsserTest, SwitchingTheBandTakesEffectNextFrame)
{
    tTovixAlgCoreCommonDeEsser* ps = make("De CompressorAttackChannel0 = 0\n", 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonDeEsserReset(ps);
    Frames f(1, kF);
    float fFemale = 0.0f;
    for (int fr = 0; fr < 60; ++fr)
    {
        if (fr == 40)
        {
            fFemale = ps->psCompressor->pfReduction[0];
            ps->pbMale[0] = 1;  // as the tab writes it
        }
        for (int n = 0; n < kF; ++n)
            f.data[0][size_t(n)] = tone(0.5, 5250.0, long(fr) * kF + n);
        TovixAlgCoreCommonDeEsserProcess(ps, f.ptr());
        if (fr == 40)
        {
            EXPECT_LT(20.0 * std::log10(ps->psCompressor->pfReduction[0] / fFemale), -3.0);
        }
    }
    TovixAlgCoreCommonDeEsserFree(ps);
}

}  // namespace core_common_deesser_test
