// Frequency-domain delay: phase factors against the closed form, the ring of
// whole frames, the refusals in their order, switched-off channels, and the
// delay of white noise end to end through the analysis and synthesis
// filterbanks (cross-correlation peak from numpy).

#include "core/common/freqdelay.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/pal/pal_primitives.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_freqdelay_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
const double kPi = 3.14159265358979323846;

class FreqdelayTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonFreqdelay* make(int R, int K, float fs, int N, int iChannels, float fMaxMs)
    {
        return TovixAlgCoreCommonFreqdelayInit(psRoot, psRootProfiler, R, K, fs, N, iChannels, fMaxMs);
    }
};

Cx ramp(int t, int c, int k)
{
    return Cx{float(t + 1) + 0.01f * float(k), float(c) - 0.5f * float(k)};
}

}  // namespace

// Whole frames and phase factors of a table of delays, against the closed
// form exp(-j 2 pi k rho / N) (double) within 1e-6 for every bin.
TEST_F(FreqdelayTest, PhaseFactorsMatchTheClosedForm)
{
    const int R = 64, N = 256, K = N / 2 + 1;
    const float fs = 16000.0f;
    tTovixAlgCoreCommonFreqdelay* ps = make(R, K, fs, N, 2, 40.0f);
    ASSERT_NE(ps, nullptr);
    // M = trunc(40 ms * 16 kHz / 64 + 0.5) + 1 = 11 frames.
    EXPECT_EQ(ps->iMaxDelayInFrames, 11);
    struct Case
    {
        float ms;
        int frames;
        double rho;  // samples
    };
    const Case cases[] = {
        {10.0f, 3, -32.0},       // 160 samples: 3 frames minus 32 samples
        {0.0f, 0, 0.0},          // the current spectrum, factor 1
        {2.0f, 1, -32.0},        // 32 samples: half a frame rounds to the next frame
        {1.9375f, 0, 31.0},      // 31 samples stay in the frame
        {3.3f, 1, 52.8 - 64.0},  // fractional samples
        {37.0f, 9, 592.0 - 576.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ms);
        const double d = double(c.ms) * fs / 1000.0;
        const int iFrames = int(std::trunc(d / R + 0.5));
        const double rho = d - R * iFrames;
        ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 1, 0, c.ms), 0);
        for (int k = 0; k < K; ++k)
            ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 1, k, c.ms), 0);
        EXPECT_EQ(ps->ppiDelayInFrames[1][7], iFrames);
        EXPECT_EQ(iFrames, c.frames);
        EXPECT_NEAR(rho, c.rho, 1e-5);  // the delay is a float in ms
        for (int k = 0; k < K; ++k)
        {
            const std::complex<double> want = std::polar(1.0, -2.0 * kPi * k * rho / N);
            EXPECT_NEAR(ps->ppcPhaseFactors[1][k].re, want.real(), 1e-6) << "bin " << k;
            EXPECT_NEAR(ps->ppcPhaseFactors[1][k].im, want.imag(), 1e-6) << "bin " << k;
            EXPECT_EQ(ps->ppfDelayInMs[1][k], c.ms);
        }
    }
    // The edge case in words: 10 ms is 3 frames, and bin k turns by
    // exp(+j 2 pi k 32 / 256).
    ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 0, 5, 10.0f), 0);
    EXPECT_EQ(ps->ppiDelayInFrames[0][5], 3);
    EXPECT_NEAR(ps->ppcPhaseFactors[0][5].re, std::cos(2.0 * kPi * 5 * 32 / 256), 1e-6);
    EXPECT_NEAR(ps->ppcPhaseFactors[0][5].im, std::sin(2.0 * kPi * 5 * 32 / 256), 1e-6);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelayFree(ps), 0);
}

// Refusals in their order, each leaving everything as it was: a delay of
// (M - 0.5) R samples or more and a negative one (-10, before the index
// checks), then the channel (-11), then the subband (-12).
TEST_F(FreqdelayTest, RefusalsComeInTheirOrderAndChangeNothing)
{
    const int R = 64, N = 256, K = 129;
    tTovixAlgCoreCommonFreqdelay* ps = make(R, K, 16000.0f, N, 2, 10.0f);
    ASSERT_NE(ps, nullptr);
    const int M = ps->iMaxDelayInFrames;  // trunc(2.5 + 0.5) + 1 = 4
    ASSERT_EQ(M, 4);
    const float fLimitMs = float((M - 0.5) * R * 1000.0 / 16000.0);  // 14 ms
    ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 0, 3, 5.0f), 0);
    const Cx before = ps->ppcPhaseFactors[0][3];
    struct Case
    {
        int channel, subband;
        float ms;
        int result;
    };
    const Case cases[] = {
        {0, 3, fLimitMs, TOVIX_FREQDELAY_ERR_DELAY},
        {0, 3, 100.0f, TOVIX_FREQDELAY_ERR_DELAY},
        {0, 3, -0.001f, TOVIX_FREQDELAY_ERR_DELAY},
        {7, 300, -1.0f, TOVIX_FREQDELAY_ERR_DELAY},
        {0, 3, std::nanf(""), TOVIX_FREQDELAY_ERR_DELAY},
        {2, 3, 1.0f, TOVIX_FREQDELAY_ERR_CHANNEL},
        {-1, 300, 1.0f, TOVIX_FREQDELAY_ERR_CHANNEL},
        {0, 129, 1.0f, TOVIX_FREQDELAY_ERR_SUBBAND},
        {0, -1, 1.0f, TOVIX_FREQDELAY_ERR_SUBBAND},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, c.channel, c.subband, c.ms), c.result) << c.ms;
        EXPECT_EQ(ps->ppfDelayInMs[0][3], 5.0f);
        EXPECT_EQ(ps->ppiDelayInFrames[0][3], 1);
        EXPECT_EQ(ps->ppcPhaseFactors[0][3].re, before.re);
    }
    // Just below the limit is accepted: 3 frames.
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 0, 3, fLimitMs - 0.01f), 0);
    EXPECT_EQ(ps->ppiDelayInFrames[0][3], 3);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelayFree(ps), 0);

    MessageCapture capture;
    EXPECT_EQ(make(R, K, 16000.0f, N, 2, -1.0f), nullptr);
    EXPECT_EQ(make(0, K, 16000.0f, N, 2, 1.0f), nullptr);
    EXPECT_EQ(make(R, K, 16000.0f, N, 2, std::numeric_limits<float>::infinity()), nullptr);
    EXPECT_EQ(capture.count("Frequency-domain delay: invalid", TOVIX_MESSAGE_ERROR), 3);
}

// Frames through the ring: each subband comes out its whole frames later,
// times its phase factor; 0 ms gives the current spectrum unchanged; a
// switched-off channel passes undelayed; the output may be the input.
TEST_F(FreqdelayTest, SpectraLeaveTheRingTheirFramesLater)
{
    const int R = 32, N = 64, K = 33, C = 3;
    const float fs = 8000.0f;
    tTovixAlgCoreCommonFreqdelay* ps = make(R, K, fs, N, C, 20.0f);
    ASSERT_NE(ps, nullptr);
    // Channel 0: 0 ms everywhere.  Channel 1: subband k delayed by k % 5
    // frames exactly (no remainder) except subband 4, with a remainder.
    // Channel 2: delayed but switched off.
    for (int k = 0; k < K; ++k)
    {
        ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 1, k, float(k % 5) * R * 1000.0f / fs), 0);
        ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 2, k, 8.0f), 0);
    }
    ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 1, 4, 17.5f), 0);  // 140 samples: 4 frames + 12
    ps->pbChannelActive[2] = 0;
    SpectraRows in(C, K);
    std::vector<SpectraRows> inputs;
    for (int t = 0; t < 12; ++t)
    {
        for (int c = 0; c < C; ++c)
            for (int k = 0; k < K; ++k)
                in.data[c][k] = ramp(t, c, k);
        inputs.push_back(in);
        SpectraRows out = in;
        TovixAlgCoreCommonFreqdelayProcess(ps, out.ptr(), out.ptr());  // in place
        for (int k = 0; k < K; ++k)
        {
            EXPECT_EQ(out.data[0][k].re, in.data[0][k].re);
            EXPECT_EQ(out.data[0][k].im, in.data[0][k].im);
            EXPECT_EQ(out.data[2][k].re, in.data[2][k].re);
            const int iFrames = k == 4 ? 4 : k % 5;
            const std::complex<double> x =
                t >= iFrames ? std::complex<double>(inputs[size_t(t - iFrames)].data[1][k].re,
                                                    inputs[size_t(t - iFrames)].data[1][k].im)
                             : 0.0;
            const double rho = k == 4 ? 12.0 : 0.0;
            const std::complex<double> want = x * std::polar(1.0, -2.0 * kPi * k * rho / N);
            EXPECT_NEAR(out.data[1][k].re, want.real(), 2e-5 * (1.0 + std::abs(want))) << "t " << t << " k " << k;
            EXPECT_NEAR(out.data[1][k].im, want.imag(), 2e-5 * (1.0 + std::abs(want))) << "t " << t << " k " << k;
        }
    }
    // Reset clears the ring: delayed subbands start from silence again.
    EXPECT_EQ(TovixAlgCoreCommonFreqdelayReset(ps), 0);
    SpectraRows out(C, K);
    TovixAlgCoreCommonFreqdelayProcess(ps, in.ptr(), out.ptr());
    EXPECT_EQ(out.data[1][3].re, 0.0f);
    EXPECT_EQ(out.data[1][0].re, in.data[1][0].re);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelayFree(ps), 0);
}

// White noise through analysis, delay and synthesis (Hann, N = 4R): the
// cross-correlation peak of output and input lies at the filterbanks' own
// delay plus the requested delay, within one sample, for whole, half-frame
// and fractional delays.
TEST_F(FreqdelayTest, WhiteNoiseEndToEndIsDelayedByTheRequestedDelay)
{
    const int N = 256, R = 64, K = N / 2 + 1;
    const float fs = 16000.0f;
    const int iFrames = 400;
    const std::vector<float> x = noise(iFrames * R, 2024);
    const double pdDelays[] = {0.0, 10.0, 2.0, 3.3, 7.77, 21.06};
    std::vector<double> io(x.begin(), x.end());
    for (double dMs : pdDelays)
    {
        tTovixAlgCoreCommonFilterbankAnalysis* psAna =
            TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, nullptr, nullptr, "", "", "", 0, N, R, fs, 1, 0);
        tTovixAlgCoreCommonFilterbankSynthesis* psSyn =
            TovixAlgCoreCommonFilterbankSynthesisInit(psRoot, nullptr, nullptr, "", "", "", 0, N, N, R, fs, 1, 0);
        tTovixAlgCoreCommonFreqdelay* ps = make(R, K, fs, N, 1, 30.0f);
        ASSERT_TRUE(psAna != nullptr && psSyn != nullptr && ps != nullptr);
        for (int k = 0; k < K; ++k)
            ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, 0, k, float(dMs)), 0);
        Frames frame(1, R);
        SpectraRows spec(1, K);
        for (int t = 0; t < iFrames; ++t)
        {
            for (int i = 0; i < R; ++i)
                frame.data[0][i] = x[size_t(t * R + i)];
            TovixAlgCoreCommonFilterbankAnalysisProcess(psAna, frame.ptr(), spec.ptr());
            TovixAlgCoreCommonFreqdelayProcess(ps, spec.ptr(), spec.ptr());
            TovixAlgCoreCommonFilterbankSynthesisProcess(psSyn, spec.ptr(), frame.ptr());
            io.insert(io.end(), frame.data[0].begin(), frame.data[0].end());
        }
        TovixAlgCoreCommonFreqdelayFree(ps);
        TovixAlgCoreCommonFilterbankSynthesisFree(psSyn);
        TovixAlgCoreCommonFilterbankAnalysisFree(psAna);
    }
    const std::vector<double> lag =
        runReferenceScript("subband_ref.py", "lag", io, {double(x.size()), double(x.size())});
    ASSERT_EQ(lag.size(), 2 * (sizeof(pdDelays) / sizeof(pdDelays[0])));
    // Analysis and synthesis alone delay by N - R samples.
    const double dBase = lag[1];
    EXPECT_NEAR(dBase, N - R, 0.25);
    for (size_t n = 0; n < sizeof(pdDelays) / sizeof(pdDelays[0]); ++n)
    {
        const double dSamples = pdDelays[n] * fs / 1000.0;
        std::printf("[          ] %6.2f ms = %6.2f samples: peak at %.2f samples behind the filterbanks' delay\n",
                    pdDelays[n], dSamples, lag[2 * n + 1] - dBase);
        EXPECT_NEAR(lag[2 * n + 1] - dBase, dSamples, 1.0) << pdDelays[n] << " ms";
    }
}

// Delays that change from bin to bin in runs of every length (1 to 40 bins,
// whole frames 0 to 5, each run with its own remainder), 257 bins and 3
// channels, in place and out of place, under every instruction set: each
// output bin is the stored spectrum of its frame times its phase factor,
// with the product's own rounding (re = xr pr - xi pi, im = xi pr + xr pi),
// equal to the bit.
TEST_F(FreqdelayTest, EveryBinIsItsDelayedValueTimesItsPhaseFactorToTheBit)
{
    const int R = 64, N = 512, K = 257, C = 3, T = 16;
    const float fs = 16000.0f;
    tTovixAlgCoreCommonFreqdelay* ps = make(R, K, fs, N, C, 30.0f);
    ASSERT_NE(ps, nullptr);
    std::vector<std::vector<int>> frames(C, std::vector<int>(K));
    for (int c = 0; c < C; ++c)
    {
        int k = 0, iRun = 0;
        while (k < K)
        {
            const int iLen = 1 + (iRun * 7 + c * 3) % 40;
            const int iFrames = (iRun + c) % 6;
            // Remainders of -1.5 to 1.5 samples (not negative without a whole frame).
            const float fRest = 0.37f * float(iFrames > 0 ? iRun % 9 - 4 : iRun % 5);
            const float fMs = (float(iFrames * R) + fRest) * 1000.0f / fs;
            for (int e = k; e < K && e < k + iLen; ++e)
            {
                ASSERT_EQ(TovixAlgCoreCommonFreqdelaySetDelay(ps, c, e, fMs), 0);
                ASSERT_EQ(ps->ppiDelayInFrames[c][e], iFrames) << c << ' ' << e;
                frames[size_t(c)][size_t(e)] = iFrames;
            }
            k += iLen;
            ++iRun;
        }
    }
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int iIsa = TOVIX_PAL_ISA_PLAIN; iIsa <= iBest; ++iIsa)
    {
        SCOPED_TRACE("isa " + std::to_string(iIsa));
        ASSERT_EQ(TovixPalLimitIsa(iIsa), iIsa);
        EXPECT_EQ(TovixAlgCoreCommonFreqdelayReset(ps), 0);
        std::vector<SpectraRows> inputs;
        for (int t = 0; t < T; ++t)
        {
            SpectraRows in(C, K);
            for (int c = 0; c < C; ++c)
                for (int k = 0; k < K; ++k)
                    in.data[c][k] = Cx{std::sin(0.1f * float(t * K + k) + float(c)), 0.5f - 0.003f * float(k + t)};
            inputs.push_back(in);
            SpectraRows out(C, K);
            if (t % 2 == 0)
                TovixAlgCoreCommonFreqdelayProcess(ps, in.ptr(), out.ptr());
            else
            {
                out = in;
                TovixAlgCoreCommonFreqdelayProcess(ps, out.ptr(), out.ptr());
            }
            for (int c = 0; c < C; ++c)
                for (int k = 0; k < K; ++k)
                {
                    const int d = frames[size_t(c)][size_t(k)];
                    const Cx x = t >= d ? inputs[size_t(t - d)].data[c][k] : Cx{0.0f, 0.0f};
                    const Cx p = ps->ppcPhaseFactors[c][k];
                    const float re = x.re * p.re - x.im * p.im;
                    const float im = x.im * p.re + x.re * p.im;
                    ASSERT_EQ(out.data[c][k].re, re) << "t " << t << " c " << c << " k " << k;
                    ASSERT_EQ(out.data[c][k].im, im) << "t " << t << " c " << c << " k " << k;
                }
        }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelayFree(ps), 0);
}

}  // namespace core_common_freqdelay_test
