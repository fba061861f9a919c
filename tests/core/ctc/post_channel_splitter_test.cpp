#include "core/ctc/post_channel_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/ctc/post.h"
#include "core/runtime/message.h"
#include "ctc_fixture.h"

namespace core_ctc_post_channel_splitter_test {

namespace
{

const double kFs = 44100.0;
const int kR = 64;
const int kN = 256;
const int kBins = kN / 2 + 1;

// Only the splitter on: the other stages cannot mask what it does.
const std::string kSplitterOnly =
    "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
    "bGainEnabled = false\n";

tTovixAlgCoreComplex value(int c, int k)
{
    return tTovixAlgCoreComplex{static_cast<float>(c * 1000 + k + 1), static_cast<float>(-(c * 1000 + k) - 0.5)};
}

class ChannelSplitterTest : public CtcTest
{
protected:
    // Runs M frames of x through a 1 -> iOut CTC post and returns every
    // output channel (the first iSkip frames left out).
    std::vector<std::vector<double>> run(const std::string& file, const std::vector<double>& x, int iOut, int iSkip)
    {
        writeConfig("ctc_post.ini", file);
        std::vector<std::vector<double>> y(static_cast<size_t>(iOut));
        tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, kR, static_cast<float>(kFs), 1, iOut);
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return y;
        TestRows<float> in(1, kR), out(iOut, kR);
        const int M = static_cast<int>(x.size()) / kR;
        for (int m = 0; m < M; ++m)
        {
            for (int n = 0; n < kR; ++n)
                in.data[0][n] = static_cast<float>(x[static_cast<size_t>(m * kR + n)]);
            TovixAlgCoreCtcPostProcess(ps, in.ptr(), out.ptr());
            if (m < iSkip)
                continue;
            for (int c = 0; c < iOut; ++c)
                y[static_cast<size_t>(c)].insert(y[static_cast<size_t>(c)].end(), out.data[c].begin(),
                                                 out.data[c].end());
        }
        EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
        return y;
    }
};

// The layout at 44.1 kHz, N = 256, R = 64 with the default bands (500 and
// 3500 Hz): 3 reference bins from bin 6, sub-channels of 20 bins.  Output 0
// holds input bins 0..19 (bin 20 silent), output 1 input bin 20 (real part)
// as DC and bins 21..40 as 1..20; both carry input bins 6..8 at 6..8; bins
// 21..128 are zero.  Sub-channel 1 moves down 20 bins: 20 R / N = 5 whole
// turns, so its rotation is exactly 1 in every frame.
TEST_F(ChannelSplitterTest, PhoneSplitterMapsTheDefaultLayout)
{
    tTovixAlgCoreCtcPostPhoneChannelSplitter* ps = TovixAlgCoreCtcPostPhoneChannelSplitterInit(
        nullptr, psRoot, psRootProfiler, kN, kR, 1, 2, 2, static_cast<float>(kFs), 500.0f, 3500.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iBRefSig, 3);
    EXPECT_EQ(ps->iBSubChannel, 20);
    EXPECT_EQ(ps->iRefSigStartBin, 6);
    EXPECT_EQ(ps->bLayoutValid, 1);
    TestRows<tTovixAlgCoreComplex> in(1, kBins), out(2, kBins, tTovixAlgCoreComplex{7.0f, 7.0f});
    for (int k = 0; k < kBins; ++k)
        in.data[0][k] = value(0, k);
    for (int m = 0; m < 3; ++m)
    {
        TovixAlgCoreCtcPostPhoneChannelSplitterProcess(ps, in.ptr(), out.ptr());
        for (int k = 0; k < kBins; ++k)
        {
            const tTovixAlgCoreComplex want0 = k < 20 ? value(0, k) : tTovixAlgCoreComplex{0.0f, 0.0f};
            tTovixAlgCoreComplex want1{0.0f, 0.0f};
            if (k == 0)
                want1 = tTovixAlgCoreComplex{value(0, 20).re, 0.0f};
            else if (k >= 6 && k <= 8)
                want1 = value(0, k);
            else if (k <= 20)
                want1 = value(0, 20 + k);
            EXPECT_EQ(out.data[0][k].re, want0.re) << "frame " << m << " bin " << k;
            EXPECT_EQ(out.data[0][k].im, want0.im) << "frame " << m << " bin " << k;
            EXPECT_EQ(out.data[1][k].re, want1.re) << "frame " << m << " bin " << k;
            EXPECT_EQ(out.data[1][k].im, want1.im) << "frame " << m << " bin " << k;
        }
    }
    EXPECT_EQ(TovixAlgCoreCtcPostPhoneChannelSplitterFree(ps), 0);
}

// Ground truth through the whole chain: a 5219 Hz tone (bin 30.3) leaves on
// sub-channel 1 at 1774 Hz (bin 10.3) with its amplitude and phase coherent
// across frames: a least-squares sinusoid (numpy) fits it to 1 +- 0.01 with
// 60 dB or more of SNR, and sub-channel 0 keeps only leakage.  With a second
// tone at bin 10 (1722.66 Hz) and no reference band (which would copy that
// tone's skirt into sub-channel 1) each sub-channel carries its own tone.
TEST_F(ChannelSplitterTest, TonesOnTheSubChannelsArriveMovedDownAndCoherent)
{
    struct Case
    {
        const char* pcExtra;
        std::vector<double> inputs;   // Hz, amplitude 1 each
        std::vector<double> outputs;  // Hz per sub-channel, 0: silent
    };
    const double dBin = kFs / kN;
    const Case cases[] = {
        {"", {5219.0}, {0.0, 5219.0 - 20.0 * dBin}},
        {"fBRefSig = 0\n", {10.0 * dBin, 5219.0}, {10.0 * dBin, 5219.0 - 20.0 * dBin}},
    };
    for (const Case& c : cases)
    {
        std::vector<double> x(static_cast<size_t>(kR * 700), 0.0);
        for (double f : c.inputs)
        {
            const std::vector<double> t = sineWave(f, kFs, kR * 700);
            for (size_t n = 0; n < x.size(); ++n)
                x[n] += t[n];
        }
        const auto y = run(kSplitterOnly + c.pcExtra, x, 2, 20);
        ASSERT_EQ(y.size(), 2u);
        for (size_t o = 0; o < 2; ++o)
        {
            if (c.outputs[o] == 0.0)
            {
                double dPower = 0;
                for (double v : y[o])
                    dPower += v * v;
                EXPECT_LT(10.0 * std::log10(dPower / y[o].size() / 0.5), -60.0) << "sub-channel " << o;
                continue;
            }
            double dAmp = 0, dSnr = 0;
            ASSERT_TRUE(fitSinusoid(y[o], c.outputs[o], kFs, &dAmp, &dSnr));
            std::printf("%zu tone(s), sub-channel %zu: amplitude %.5f, SNR %.1f dB\n", c.inputs.size(), o, dAmp,
                        dSnr);
            EXPECT_NEAR(dAmp, 1.0, 0.01) << "sub-channel " << o;
            EXPECT_GE(dSnr, 60.0) << "sub-channel " << o;
        }
    }
}

// A chunk of 20 bins moved 9 bins down (bins 24..43 to 15..34): a tone at bin
// 33.3 arrives at bin 24.3 with amplitude 1 +- 0.01 and 60 dB SNR; the
// output without chunks is silent (but for the synthesis filterbank's
// tiny-noise floor: an empty
// spectrum gives noise of amplitude 1e-10).
TEST_F(ChannelSplitterTest, AChunkMovedNineBinsDownKeepsAToneCoherent)
{
    const double dBin = kFs / kN;
    char pcChunk[512];
    std::snprintf(pcChunk, sizeof pcChunk,
                  "bChSplitterEnabled = false\nbChunkBasedSplitterEnabled = true\nbChunkPhoneChannelSplitterActive = "
                  "true\niNumOfChunk = 1\niChunk0ChIn = 0\niChunk0ChOut = 1\nfChunk0StartFreqIn = %.10g\n"
                  "fChunk0StartFreqOut = %.10g\nfChunk0Len = %.10g\nfChunk0Gain = 1\nfChunk0CompFactor = 1\n",
                  24 * dBin, 15 * dBin, 20 * dBin);
    const std::vector<double> x = sineWave(33.3 * dBin, kFs, kR * 700);
    const auto y = run(kSplitterOnly + pcChunk, x, 2, 20);
    ASSERT_EQ(y.size(), 2u);
    double dAmp = 0, dSnr = 0;
    ASSERT_TRUE(fitSinusoid(y[1], 24.3 * dBin, kFs, &dAmp, &dSnr));
    std::printf("chunk: amplitude %.5f, SNR %.1f dB\n", dAmp, dSnr);
    EXPECT_NEAR(dAmp, 1.0, 0.01);
    EXPECT_GE(dSnr, 60.0);
    for (double v : y[0])
        ASSERT_LT(std::fabs(v), 1e-9);
}

// The chunk splitter on spectra: gain, placement and accumulation; a
// reference chunk replaces what came before it in its band; bins no chunk
// covers are zero.  The moves here are whole turns per frame (8 R / N = 2),
// so the rotation is exactly 1.
TEST_F(ChannelSplitterTest, ChunksAddPlaceAndReplace)
{
    auto chunk = [](int iIn, int iOut, int iLen, float fGain, bool bRef) {
        tTovixAlgCoreCtcChunk s{};
        s.iChIn = 0;
        s.iChOut = 1;
        s.iStartBinIn = iIn;
        s.iStartBinOut = iOut;
        s.iLenBins = iLen;
        s.fGain = fGain;
        s.fCompFactor = 1.0f;
        s.bRef = bRef ? 1 : 0;
        return s;
    };
    struct Case
    {
        std::vector<tTovixAlgCoreCtcChunk> chunks;
        // Expected output 1 at bin k from input 0.
        std::function<tTovixAlgCoreComplex(int)> want;
    };
    auto scaled = [](int k, float g) { return tTovixAlgCoreComplex{value(0, k).re * g, value(0, k).im * g}; };
    const std::vector<Case> cases = {
        {{chunk(10, 2, 5, 2.0f, false)},
         [&](int k) { return k >= 2 && k <= 6 ? scaled(k + 8, 2.0f) : tTovixAlgCoreComplex{0, 0}; }},
        {{chunk(10, 2, 5, 1.0f, false), chunk(18, 2, 5, 1.0f, false)},
         [&](int k) {
             if (k < 2 || k > 6)
                 return tTovixAlgCoreComplex{0, 0};
             return tTovixAlgCoreComplex{value(0, k + 8).re + value(0, k + 16).re,
                                         value(0, k + 8).im + value(0, k + 16).im};
         }},
        {{chunk(10, 2, 5, 1.0f, false), chunk(18, 2, 5, 3.0f, true)},
         [&](int k) { return k >= 2 && k <= 6 ? scaled(k + 16, 3.0f) : tTovixAlgCoreComplex{0, 0}; }},
        {{}, [](int) { return tTovixAlgCoreComplex{0, 0}; }},
    };
    for (const Case& c : cases)
    {
        std::vector<tTovixAlgCoreCtcChunk> table = c.chunks;
        std::vector<tTovixAlgCoreCtcChunk*> ptrs;
        for (auto& s : table)
            ptrs.push_back(&s);
        tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps = TovixAlgCoreCtcPostChunkBasedPhoneSplitterInit(
            nullptr, psRoot, psRootProfiler, kN, kR, 1, 2, static_cast<float>(kFs), static_cast<int>(ptrs.size()),
            ptrs.empty() ? nullptr : ptrs.data());
        ASSERT_NE(ps, nullptr);
        TestRows<tTovixAlgCoreComplex> in(1, kBins), out(2, kBins, tTovixAlgCoreComplex{7.0f, 7.0f});
        for (int k = 0; k < kBins; ++k)
            in.data[0][k] = value(0, k);
        for (int m = 0; m < 2; ++m)
        {
            TovixAlgCoreCtcPostChunkBasedPhoneSplitterProcess(in.ptr(), out.ptr(), ps,
                                                              ptrs.empty() ? nullptr : ptrs.data());
            for (int k = 0; k < kBins; ++k)
            {
                EXPECT_EQ(out.data[0][k].re, 0.0f);
                EXPECT_EQ(out.data[0][k].im, 0.0f);
                EXPECT_EQ(out.data[1][k].re, c.want(k).re) << "chunks " << table.size() << " bin " << k;
                EXPECT_EQ(out.data[1][k].im, c.want(k).im) << "chunks " << table.size() << " bin " << k;
            }
        }
        EXPECT_EQ(TovixAlgCoreCtcPostChunkBasedPhoneSplitterFree(ps), 0);
    }
}

// A move whose rotation is no simple fraction of a turn (1 bin at R = 48,
// N = 256: -2 pi 3/16 per frame): over 200,000 frames (about 3.6 min of
// signal) the rotated band keeps its magnitude to float precision, and its
// phase matches the closed form exp(-j 2 pi D R m / N) of frame m (in double,
// reduced modulo N exactly).  A float modulator left unrenormalised wanders
// by 1.1e-5 in magnitude over this run (numpy float32 model), ten times the
// bound below.
TEST_F(ChannelSplitterTest, RotationsStayOnTheUnitCircleOverLongRuns)
{
    const int R = 48, M = 200000;
    tTovixAlgCoreCtcChunk s{};
    s.iChIn = 0;
    s.iChOut = 0;
    s.iStartBinIn = 11;
    s.iStartBinOut = 10;
    s.iLenBins = 1;
    s.fGain = 1.0f;
    s.fCompFactor = 1.0f;
    tTovixAlgCoreCtcChunk* ptrs[1] = {&s};
    tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps = TovixAlgCoreCtcPostChunkBasedPhoneSplitterInit(
        nullptr, psRoot, psRootProfiler, kN, R, 1, 1, static_cast<float>(kFs), 1, ptrs);
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> in(1, kBins), out(1, kBins);
    in.data[0][11] = tTovixAlgCoreComplex{1.0f, 0.0f};
    double dWorstMag = 0.0, dWorstPhase = 0.0;
    for (int m = 1; m <= M; ++m)
    {
        TovixAlgCoreCtcPostChunkBasedPhoneSplitterProcess(in.ptr(), out.ptr(), ps, ptrs);
        const tTovixAlgCoreComplex y = out.data[0][10];
        dWorstMag = std::max(dWorstMag, std::fabs(std::hypot(double(y.re), double(y.im)) - 1.0));
        const double dTurns = double((static_cast<long long>(m) * R) % kN) / kN;
        const double dWant = -2.0 * M_PI * dTurns;
        double dErr = std::atan2(double(y.im), double(y.re)) - dWant;
        dErr = std::remainder(dErr, 2.0 * M_PI);
        dWorstPhase = std::max(dWorstPhase, std::fabs(dErr));
    }
    std::printf("worst magnitude error %.3g, worst phase error %.3g rad\n", dWorstMag, dWorstPhase);
    EXPECT_LT(dWorstMag, 1e-6);
    // The phase is a running product: its error grows at most by the
    // rounding of one product per frame (about 6e-8 rad), so 200,000 frames
    // stay below 0.02 rad.
    EXPECT_LT(dWorstPhase, 0.02);
    EXPECT_EQ(TovixAlgCoreCtcPostChunkBasedPhoneSplitterFree(ps), 0);
}

// Chunks from a crafted file whose channels or bands lie outside the spectra
// are reported one by one and left out; the valid one still runs (the
// sanitizer build shows that nothing is read or written outside the rows).
TEST_F(ChannelSplitterTest, InvalidChunksAreDroppedWithWarnings)
{
    const std::string file = kSplitterOnly +
                             "bChSplitterEnabled = false\nbChunkBasedSplitterEnabled = true\n"
                             "bChunkPhoneChannelSplitterActive = true\niNumOfChunk = 6\n"
                             "iChunk0ChIn = 3\nfChunk0Len = 1000\nfChunk0Gain = 1\n"
                             "iChunk1ChOut = 9\nfChunk1Len = 1000\nfChunk1Gain = 1\n"
                             "fChunk2StartFreqIn = 21000\nfChunk2Len = 5000\nfChunk2Gain = 1\n"
                             "fChunk3StartFreqOut = -3000\nfChunk3Len = 1000\nfChunk3Gain = 1\n"
                             "fChunk4Len = -500\nfChunk4Gain = 1\n"
                             "iChunk5ChOut = 1\nfChunk5StartFreqIn = 1000\nfChunk5Len = 2000\nfChunk5Gain = 1\n"
                             "fChunk5CompFactor = 2\n";
    MessageCapture capture;
    const auto y = run(file, sineWave(1500.0, kFs, kR * 40), 2, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(capture.contains("chunk " + std::to_string(i) + " ", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_FALSE(capture.contains("chunk 5 ", -1)) << capture.dump();
    ASSERT_EQ(y.size(), 2u);
    double dPower1 = 0;
    for (double v : y[1])
    {
        ASSERT_TRUE(std::isfinite(v));
        dPower1 += v * v;
    }
    EXPECT_GT(dPower1, 0.0) << "the valid chunk writes output 1";
}

}  // namespace

}  // namespace core_ctc_post_channel_splitter_test
