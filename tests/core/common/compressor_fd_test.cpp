#include "core/common/compressor_fd.h"

#include "core/pal/pal_lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

namespace
{

class CompressorFdTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonCompressorFd* make(const std::string& ini, int channels, int subbands)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonCompressorFd* ps = TovixAlgCoreCommonCompressorFdInit(
            psRoot, psRootProfiler, psConfig, "Fd", 128, 16000.0f, channels, subbands);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

// The vectorised level against double precision over magnitudes from 0 to
// 1e6, including powers of two and the edges of the mantissa range: within
// one float rounding of the result (1e-6 relative) plus 2e-6 dB.
TEST(CompressorFdLevels, MatchDoublePrecision)
{
    std::vector<tTovixAlgCoreComplex> x;
    for (double e = -20.0; e <= 6.0; e += 0.01)
        x.push_back({float(std::pow(10.0, e) * 0.6), float(std::pow(10.0, e) * 0.8)});
    for (int k = -40; k <= 20; ++k)
    {
        x.push_back({std::ldexp(1.0f, k), 0.0f});
        x.push_back({0.0f, -std::ldexp(0.70710677f, k)});
        x.push_back({std::ldexp(1.4142135f, k), 0.0f});
    }
    x.push_back({0.0f, 0.0f});
    std::vector<float> level(x.size());
    TovixAlgCoreCommonCompressorFdLevels(x.data(), level.data(), int(x.size()));
    for (size_t k = 0; k < x.size(); ++k)
    {
        const double m = std::hypot(double(x[k].re), double(x[k].im));
        const double ref = 10.0 * std::log10(double(float(m) + 1e-15f));
        ASSERT_NEAR(level[k], ref, 1e-6 * std::fabs(ref) + 2e-6) << m;
    }
}

// The documented level scale and static law: with threshold -30 and ratio 3
// a bin of magnitude 1 (level 0) settles at the factor 10^(-(2/3) 30 / 20) =
// 0.1, a bin of magnitude 0.001 (level -30, not -60) keeps 1.
TEST_F(CompressorFdTest, SettledFactorsOnTheHalfDbScale)
{
    tTovixAlgCoreCommonCompressorFd* ps = make("Fd AttackChannel0 = 0\nFd MakeupGainChannel0 = 6\n", 1, 3);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonCompressorFdReset(ps);
    SpectraRows s(1, 3);
    for (int fr = 0; fr < 3; ++fr)
    {
        s.data[0] = {{0.6f, 0.8f}, {0.0f, 0.001f}, {0.0f, 0.0f}};
        TovixAlgCoreCommonCompressorFdProcess(ps, s.ptr(), s.ptr());
    }
    const double mk = std::pow(10.0, 6.0 / 20.0);
    EXPECT_NEAR(ps->ppfReduction[0][0], 0.1, 1e-6);
    EXPECT_NEAR(ps->ppfReduction[0][1], 1.0, 1e-6);
    EXPECT_NEAR(ps->ppfSideChaindB[0][1], -30.0, 1e-4);
    EXPECT_NEAR(s.data[0][0].im, 0.8 * 0.1 * mk, 1e-6);
    EXPECT_NEAR(s.data[0][1].im, 0.001 * mk, 1e-8);
    TovixAlgCoreCommonCompressorFdFree(ps);
}

// Per-bin factors over many frames of random spectra (levels from -100 to
// +20 on the half scale, finite attack and release, automatic threshold)
// against the float64 closed form of every bin, within 1e-5 relative.
TEST_F(CompressorFdTest, PerBinFactorsMatchTheClosedForm)
{
    const char* const cases[] = {
        "",
        "Fd AttackChannel1 = 10\nFd ReleaseChannel1 = 60\nFd RatioChannel1 = 2.5\nFd ThresholdChannel1 = -20\n",
        "Fd AutoThresholdChannel1 = true\nFd SmoothingdBpsChannel1 = 300\nFd ThresholdOffsetChannel1 = 2\n"
        "Fd AttackChannel1 = 30\nFd MinimumLevel = -50\n",
    };
    const int S = 129, frames = 40, c = 1;
    for (const char* ini : cases)
    {
        tTovixAlgCoreCommonCompressorFd* ps = make(ini, 2, S);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreCommonCompressorFdReset(ps);
        const std::vector<float> n = noise(2 * S * frames, 11);
        const std::vector<float> u = noise(S * frames, 12);
        std::vector<double> in;
        std::vector<tTovixAlgCoreComplex> spec(size_t(S * frames));
        for (int i = 0; i < S * frames; ++i)
        {
            const double mag = std::pow(10.0, (-100.0 + 60.0 * (u[size_t(i)] + 1.0)) / 10.0);
            spec[size_t(i)] = {float(mag * n[size_t(2 * i)]), float(mag * n[size_t(2 * i + 1)])};
            in.push_back(spec[size_t(i)].re);
            in.push_back(spec[size_t(i)].im);
        }
        const std::vector<double> ref = runReferenceScript(
            "compressor_ref.py", "fd", in,
            {double(S), double(frames), ps->pfAttack[c], ps->pfRelease[c], ps->pfRatio[c], ps->ppfThreshold[c][0],
             ps->fMinimumLevel, double(ps->pbAutoThreshold[c]), ps->pfThresholdOffset[c], ps->pfSmooth[c],
             ps->ppfSideChaindB[c][0], ps->ppfAutoThreshold[c][0]});
        ASSERT_EQ(ref.size(), size_t(S * frames));
        SpectraRows s(2, S);
        int iCompressed = 0;
        for (int fr = 0; fr < frames; ++fr)
        {
            std::copy(spec.begin() + S * fr, spec.begin() + S * (fr + 1), s.data[c].begin());
            TovixAlgCoreCommonCompressorFdProcess(ps, s.ptr(), s.ptr());
            for (int b = 0; b < S; ++b)
            {
                const double r = ref[size_t(fr * S + b)];
                iCompressed += r < 0.999;
                ASSERT_NEAR(ps->ppfReduction[c][b], r, 1e-5 * r) << ini << " frame " << fr << " bin " << b;
                const tTovixAlgCoreComplex x = spec[size_t(fr * S + b)];
                ASSERT_NEAR(s.data[c][b].re, x.re * r * ps->pfMakeUpGain[c], 1e-5 * std::fabs(x.re * r) + 1e-30);
            }
        }
        EXPECT_GT(iCompressed, S * frames / 10) << ini;
        TovixAlgCoreCommonCompressorFdFree(ps);
    }
}

// The frame in the plain lanes and in the widest set of this processor on
// the same random spectra (levels from -100 to +20 dB, every channel its own
// settings, a subband count with a tail): reductions, side chains,
// thresholds and outputs the same to the bit every frame.
TEST_F(CompressorFdTest, BothInstructionSetsGiveTheSameBits)
{
    const std::string ini =
        "Fd AttackChannel1 = 10\nFd ReleaseChannel1 = 60\nFd RatioChannel1 = 2.5\nFd ThresholdChannel1 = -20\n"
        "Fd AutoThresholdChannel2 = true\nFd SmoothingdBpsChannel2 = 300\nFd ThresholdOffsetChannel2 = 2\n"
        "Fd AttackChannel2 = 30\nFd MinimumLevel = -50\n";
    const int C = 3, S = 133, frames = 30;
    tTovixAlgCoreCommonCompressorFd* psPlain = make(ini, C, S);
    tTovixAlgCoreCommonCompressorFd* psWide = make(ini, C, S);
    ASSERT_TRUE(psPlain != nullptr && psWide != nullptr);
    const std::vector<float> n = noise(2 * C * S * frames, 21);
    const std::vector<float> u = noise(C * S * frames, 22);
    SpectraRows plain(C, S), wide(C, S);
    size_t i = 0;
    for (int fr = 0; fr < frames; ++fr)
    {
        for (int c = 0; c < C; ++c)
            for (int b = 0; b < S; ++b, ++i)
            {
                const double mag = std::pow(10.0, (-100.0 + 60.0 * (u[i] + 1.0)) / 10.0);
                plain.data[c][b] = wide.data[c][b] = {float(mag * n[2 * i]), float(mag * n[2 * i + 1])};
            }
        EXPECT_EQ(TovixPalLanesLimitIsa(TOVIX_PAL_LANES_PLAIN), TOVIX_PAL_LANES_PLAIN);
        TovixAlgCoreCommonCompressorFdProcess(psPlain, plain.ptr(), plain.ptr());
        TovixPalLanesLimitIsa(TOVIX_PAL_LANES_AVX2);
        TovixAlgCoreCommonCompressorFdProcess(psWide, wide.ptr(), wide.ptr());
        for (int c = 0; c < C; ++c)
        {
            const size_t nf = sizeof(T_FLOAT) * size_t(S);
            EXPECT_EQ(std::memcmp(psPlain->ppfReduction[c], psWide->ppfReduction[c], nf), 0) << fr << " " << c;
            EXPECT_EQ(std::memcmp(psPlain->ppfSideChaindB[c], psWide->ppfSideChaindB[c], nf), 0) << fr << " " << c;
            EXPECT_EQ(std::memcmp(psPlain->ppfThreshold[c], psWide->ppfThreshold[c], nf), 0) << fr << " " << c;
            EXPECT_EQ(std::memcmp(psPlain->ppfAutoThreshold[c], psWide->ppfAutoThreshold[c], nf), 0) << fr << " " << c;
            EXPECT_EQ(std::memcmp(plain.data[c].data(), wide.data[c].data(), 2 * nf), 0) << fr << " " << c;
        }
    }
    TovixAlgCoreCommonCompressorFdFree(psWide);
    TovixAlgCoreCommonCompressorFdFree(psPlain);
}

// Keys: the threshold of channel 1 sets only row 1 (all subbands); a ratio
// below 1 is refused as in the time domain.
TEST_F(CompressorFdTest, ThresholdKeySetsOneRow)
{
    MessageCapture cap;
    tTovixAlgCoreCommonCompressorFd* ps = make("Fd ThresholdChannel1 = -12\nFd RatioChannel0 = 0.5\n", 2, 5);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(cap.contains("Initialization of common compressor...", 0));
    EXPECT_TRUE(cap.contains("out of range", 2));
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(ps->ppfThreshold[0][k], -30.0f);
        EXPECT_EQ(ps->ppfAutoThreshold[0][k], -30.0f);
        EXPECT_EQ(ps->ppfThreshold[1][k], -12.0f);
        EXPECT_EQ(ps->ppfAutoThreshold[1][k], -12.0f);
    }
    EXPECT_FLOAT_EQ(ps->pfRatio[0], 1.0f / 3.0f);
    TovixAlgCoreCommonCompressorFdFree(ps);
}

// An all-zero side chain gives levels of -150; the side chains fall by one
// release step per frame, and once below the thresholds the spectrum passes
// with the make-up gain only.
TEST_F(CompressorFdTest, SilentSideChainFallsByTheReleaseStep)
{
    tTovixAlgCoreCommonCompressorFd* ps = make("", 1, 4);
    ASSERT_NE(ps, nullptr);
    for (int k = 0; k < 4; ++k)
        ps->ppfSideChaindB[0][k] = 0.0f;
    SpectraRows sig(1, 4), side(1, 4);
    float fPrev = 0.0f;
    for (int fr = 0; fr < 60; ++fr)
    {
        sig.data[0].assign(4, tTovixAlgCoreComplex{1.0f, 0.0f});
        TovixAlgCoreCommonCompressorFdProcess(ps, sig.ptr(), side.ptr());
        const float fSide = std::max(fPrev - ps->pfRelease[0], -150.0f);
        ASSERT_NEAR(ps->ppfSideChaindB[0][2], fSide, 1e-3);
        const double g = fSide > -30.0f ? std::pow(10.0, -(2.0 / 3.0) * (fSide + 30.0) / 20.0) : 1.0;
        ASSERT_NEAR(sig.data[0][2].re, g, 1e-5 * g) << fr;
        fPrev = fSide;
    }
    TovixAlgCoreCommonCompressorFdFree(ps);
}
