#include "core/common/siggen_colorednoisegen.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

class ColoredNoisegenTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonSiggenColoredNoisegen* make(const std::string& text, int F, float fs, int C)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        tTovixAlgCoreCommonSiggenColoredNoisegen* ps = TovixAlgCoreCommonSiggenColoredNoisegenInit(
            psRoot, psRootProfiler, psConfig, "Cn", "Colored noise test", F, fs, C);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

namespace
{

// Supporting points of channel c as INI lines under the key "Cn".
std::string points(int c, const std::vector<std::pair<double, double>>& p)
{
    std::string s;
    for (size_t j = 0; j < p.size(); ++j)
    {
        s += "Cn" + std::to_string(c) + "ppfSuppointsFreq" + std::to_string(j) + " = " + std::to_string(p[j].first) +
             "\n";
        s += "Cn" + std::to_string(c) + "ppfSuppointsVdB" + std::to_string(j) + " = " + std::to_string(p[j].second) +
             "\n";
    }
    return s;
}

bool allFinite(const float* pf, int n)
{
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(pf[k]))
            return false;
    return true;
}

}  // namespace

// Flat 0 dB from 0 Hz to fs/2 gives the unit impulse (the design's float
// FFT and recursion leave at most 1e-6), so the output is the white noise
// itself, uniform in [-1, 1).
TEST_F(ColoredNoisegenTest, FlatPointsGiveTheUnitImpulse)
{
    const std::string text = "CnbActive = 1\nCnpbActive0 = 1\nCniNumSuppoints = 3\n" +
                              points(0, {{0.0, 0.0}, {4000.0, 0.0}, {8000.0, 0.0}});
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = make(text, 64, 16000.0f, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFilterLength, 500);
    EXPECT_EQ(ps->iFftOrderSupPoints, 65536);
    EXPECT_NEAR(ps->ppfLpc[0][0], 1.0f, 1e-6f);
    for (int k = 1; k < ps->iFilterLength; ++k)
        ASSERT_NEAR(ps->ppfLpc[0][k], 0.0f, 1e-6f) << k;
    Frames out(1, 64);
    for (int f = 0; f < 20; ++f)
    {
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
        for (int k = 0; k < 64; ++k)
        {
            ASSERT_NEAR(out.data[0][size_t(k)], ps->ppfWhiteNoise[0][k], 1e-5f);
            ASSERT_GE(ps->ppfWhiteNoise[0][k], -1.0f);
            ASSERT_LT(ps->ppfWhiteNoise[0][k], 1.0f);
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
}

// A shaped target, 0 dB up to 1 kHz and -20 dB from 4 kHz (fs 16 kHz): the
// Welch density of 2^20 output samples (scipy, Hann, 4096 per segment,
// about 500 averaged segments: a spread of 0.2 dB per bin) lies within
// +-1 dB of target / 3 (the white noise has power 1/3), away from the knees.
TEST_F(ColoredNoisegenTest, ShapedTargetMatchesItsWelchDensity)
{
    const float fs = 16000.0f;
    const std::string text = "CnbActive = 1\nCnpbActive0 = 1\nCniNumSuppoints = 4\n" +
                             points(0, {{0.0, 0.0}, {1000.0, 0.0}, {4000.0, -20.0}, {8000.0, -20.0}});
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = make(text, 64, fs, 1);
    ASSERT_NE(ps, nullptr);
    TovixPalSetRandomUniformState(12345u);
    const int K = 1 << 20;
    std::vector<double> y;
    y.reserve(size_t(K));
    Frames out(1, 64);
    for (int f = 0; f < K / 64; ++f)
    {
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
        y.insert(y.end(), out.data[0].begin(), out.data[0].end());
    }
    const std::vector<double> ref = runReferenceScript("siggen_ref.py", "welch", y, {double(fs), 4096.0});
    ASSERT_EQ(ref.size(), size_t(2 * 2049));
    double dWorst = 0.0;
    for (int b = 0; b < 2049; ++b)
    {
        const double f = ref[size_t(2049 + b)];
        const bool bNearKnee = std::abs(f - 1000.0) < 150.0 || std::abs(f - 4000.0) < 150.0 || f < 50.0 || f > 7950.0;
        if (bNearKnee)
            continue;
        const double dTarget = f <= 1000.0 ? 0.0 : (f >= 4000.0 ? -20.0 : -20.0 * (f - 1000.0) / 3000.0);
        // One-sided density of white noise of power s: 2 s / fs.
        const double dMeasured = 10.0 * std::log10(ref[size_t(b)] * fs / 2.0 * 3.0);
        dWorst = std::max(dWorst, std::abs(dMeasured - dTarget));
    }
    std::printf("coloured noise: worst deviation from the target density %.2f dB\n", dWorst);
    EXPECT_LE(dWorst, 1.0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
}

// The single-precision design against scipy.linalg.solve_toeplitz in float64
// on the same autocorrelation: magnitude responses within +-0.3 dB on the
// design grid (4 kHz span, 0 ... -30 dB target, 200 taps).
TEST_F(ColoredNoisegenTest, DesignMatchesScipyToeplitzSolution)
{
    const std::string text = "CniFilterLength = 200\nCniNumSuppoints = 4\n" +
                             points(0, {{0.0, 0.0}, {1000.0, 0.0}, {3000.0, -30.0}, {8000.0, -30.0}});
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = make(text, 64, 16000.0f, 1);
    ASSERT_NE(ps, nullptr);
    const int L = ps->iFilterLength;
    const std::vector<double> acf(ps->ppfAcf[0], ps->ppfAcf[0] + L + 1);
    const std::vector<double> ref = runReferenceScript("siggen_ref.py", "lpc", acf, {double(L)});
    ASSERT_EQ(ref.size(), size_t(L));
    double dWorst = 0.0;
    for (int k = 0; k < 4096; k += 16)
    {
        std::complex<double> h = 0.0, r = 0.0;
        for (int j = 0; j < L; ++j)
        {
            const std::complex<double> e = std::polar(1.0, -6.283185307179586 * j * k / 8192.0);
            h += double(ps->ppfLpc[0][j]) * e;
            r += ref[size_t(j)] * e;
        }
        dWorst = std::max(dWorst, std::abs(20.0 * std::log10(std::abs(h) / std::abs(r))));
    }
    std::printf("coloured noise design: worst deviation from the float64 Toeplitz solution %.3g dB\n", dWorst);
    EXPECT_LE(dWorst, 0.3);
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
}

// Points the design cannot take as they are get a defined filter, never a
// NaN: the default points (all at 0 Hz, 0 dB), points out of order (sorted),
// equal frequencies (the last counts), non-finite values (left out), no
// usable point at all (the unit impulse, with a warning), levels beyond
// [-300, 250] dB (bounded).  Each case is compared with the filter designed
// from the points it stands for.
TEST_F(ColoredNoisegenTest, DegeneratePointsGiveDefinedFilters)
{
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    struct tCase
    {
        const char* pcName;
        std::vector<std::pair<double, double>> given, meant;
        bool bWarning;
    };
    const tCase cases[] = {
        {"default points", {}, {{0.0, 0.0}}, false},
        {"out of order", {{4000.0, -20.0}, {0.0, 0.0}, {8000.0, -20.0}, {1000.0, 0.0}},
         {{0.0, 0.0}, {1000.0, 0.0}, {4000.0, -20.0}, {8000.0, -20.0}}, false},
        {"equal frequencies", {{0.0, 0.0}, {2000.0, 5.0}, {2000.0, -10.0}, {8000.0, -10.0}},
         {{0.0, 0.0}, {2000.0, -10.0}, {8000.0, -10.0}, {8000.0, -10.0}}, false},
        {"not finite", {{0.0, 0.0}, {dNaN, 10.0}, {3000.0, -6.0}, {8000.0, dNaN}},
         {{0.0, 0.0}, {3000.0, -6.0}, {3000.0, -6.0}, {3000.0, -6.0}}, false},
        {"nothing usable", {{dNaN, 0.0}, {dNaN, 0.0}}, {{0.0, 0.0}}, true},
        {"not reaching the ends",
         {{2000.0, -3.0}, {6000.0, -12.0}},
         {{0.0, -3.0}, {2000.0, -3.0}, {6000.0, -12.0}, {8000.0, -12.0}},
         false},
    };
    // The points are written into the module (as the tab does) and the
    // channel redesigned; NaN cannot come through an INI file.
    const std::string head = "CnbActive = 1\nCnpbActive0 = 1\nCniFftOrderSupPoints = 4096\nCniFilterLength = 64\n";
    const auto design = [&](const std::vector<std::pair<double, double>>& p, int P) {
        tTovixAlgCoreCommonSiggenColoredNoisegen* ps =
            make(head + "CniNumSuppoints = " + std::to_string(P) + "\n", 64, 16000.0f, 1);
        if (ps == nullptr)
            return ps;
        for (size_t j = 0; j < p.size(); ++j)
        {
            ps->ppfSupPointsFreq[0][j] = float(p[j].first);
            ps->ppfSupPointsVdB[0][j] = float(p[j].second);
        }
        TovixAlgCoreCommonSiggenColoredNoisegenUpdateFilter(ps, 0);
        return ps;
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        MessageCapture capture;
        tTovixAlgCoreCommonSiggenColoredNoisegen* ps = design(c.given, c.given.empty() ? 8 : int(c.given.size()));
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(capture.contains("no usable supporting point", TOVIX_MESSAGE_WARNING), c.bWarning)
            << capture.dump();
        ASSERT_TRUE(allFinite(ps->ppfLpc[0], ps->iFilterLength));
        tTovixAlgCoreCommonSiggenColoredNoisegen* psMeant = design(c.meant, int(c.meant.size()));
        ASSERT_NE(psMeant, nullptr);
        for (int k = 0; k < ps->iFilterLength; ++k)
            ASSERT_NEAR(ps->ppfLpc[0][k], psMeant->ppfLpc[0][k], 1e-5f * (1.0f + std::abs(psMeant->ppfLpc[0][k])))
                << k;
        Frames out(1, 64);
        for (int f = 0; f < 10; ++f)
        {
            TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
            ASSERT_TRUE(allFinite(out.data[0].data(), 64));
        }
        EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(psMeant), 0);
        EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
    }
}

// Sizes: an FFT order of 1000 becomes 1024; a filter length that does not
// fit below the FFT order is cut to N - 1 with a warning (the recursion
// would otherwise do nothing and leave a stale filter); the design stays
// finite.
TEST_F(ColoredNoisegenTest, SizesAreMadeUsable)
{
    struct tCase
    {
        const char* pcText;
        int iN, iL;
        bool bWarning;
    };
    const tCase cases[] = {
        {"CniFftOrderSupPoints = 1000\n", 1024, 500, false},
        {"CniFftOrderSupPoints = 1024\nCniFilterLength = 2000\n", 1024, 1023, true},
        {"CniFftOrderSupPoints = 256\nCniFilterLength = 256\n", 256, 255, true},
        {"CniFftOrderSupPoints = 0\nCniFilterLength = 0\n", 4, 1, true},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pcText);
        MessageCapture capture;
        tTovixAlgCoreCommonSiggenColoredNoisegen* ps =
            make(std::string("CniNumSuppoints = 2\n") + c.pcText + points(0, {{0.0, 0.0}, {8000.0, -30.0}}), 64,
                 16000.0f, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iFftOrderSupPoints, c.iN);
        EXPECT_EQ(ps->iFilterLength, c.iL);
        EXPECT_EQ(capture.contains("filter length", TOVIX_MESSAGE_WARNING), c.bWarning) << capture.dump();
        EXPECT_TRUE(allFinite(ps->ppfLpc[0], ps->iFilterLength));
        EXPECT_GT(ps->pfErrorPower[0], 0.0f);
        EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
    }
}

// A channel switched off feeds zeros into its filter: its output dies away
// within the filter length, while the other channel keeps running.  A
// redesign from new points replaces only that channel's filter and clears
// its request.
TEST_F(ColoredNoisegenTest, ChannelsSwitchAndRedesign)
{
    const std::string text = "CnpbActive0 = 1\nCnpbActive1 = 1\nCniFilterLength = 100\nCniNumSuppoints = 2\n" +
                             points(0, {{0.0, 0.0}, {8000.0, -30.0}}) + points(1, {{0.0, -30.0}, {8000.0, 0.0}});
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = make(text, 32, 16000.0f, 2);
    ASSERT_NE(ps, nullptr);
    Frames out(2, 32);
    for (int f = 0; f < 10; ++f)
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
    ps->pbActive[0] = 0;
    for (int f = 0; f < 4; ++f)  // 128 samples >= 100 taps
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
    for (int f = 0; f < 3; ++f)
    {
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(out.data[0][size_t(k)], 0.0f);
    }
    double dPower = 0.0;
    for (float v : out.data[1])
        dPower += double(v) * v;
    EXPECT_GT(dPower, 0.0);

    const std::vector<float> keep(ps->ppfLpc[1], ps->ppfLpc[1] + 100);
    ps->ppfSupPointsVdB[0][1] = 0.0f;  // channel 0 becomes flat
    ps->pbUpdateNecessary[0] = 1;
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenServeUpdates(ps), 0);
    EXPECT_EQ(ps->pbUpdateNecessary[0], 0);
    EXPECT_NEAR(ps->ppfLpc[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(ps->ppfLpc[0][1], 0.0f, 1e-5f);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(ps->ppfLpc[1][k], keep[size_t(k)]);
    // The convolution runs the new filter: channel 0 is its white noise again.
    ps->pbActive[0] = 1;
    for (int f = 0; f < 5; ++f)
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(out.data[0][size_t(k)], ps->ppfWhiteNoise[0][k], 1e-4f);
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
}

// The spectrum of a frame shift that is no power of two: the frame
// zero-padded to 64 samples, against a direct DFT in double (float FFT:
// relative 1e-5 of the frame's energy).
TEST_F(ColoredNoisegenTest, SpectrumOfAFrameThatIsNoPowerOfTwo)
{
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps =
        make("CnpbActive0 = 1\nCnbShowColoredNoiseSpec = 1\nCniFilterLength = 16\nCniFftOrderSupPoints = 256\n", 48,
             16000.0f, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFftLengthSpectrum, 64);
    Frames out(1, 48);
    TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
    TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.ptr());
    double dEnergy = 0.0;
    for (float v : out.data[0])
        dEnergy += double(v) * v;
    for (int b = 0; b <= 32; ++b)
    {
        std::complex<double> s = 0.0;
        for (int k = 0; k < 48; ++k)
            s += double(out.data[0][size_t(k)]) * std::polar(1.0, -6.283185307179586 * b * k / 64.0);
        const tTovixAlgCoreComplex c = ps->ppcColoredNoiseSpec[0][b];
        EXPECT_NEAR(c.re, s.real(), 1e-5 * (1.0 + dEnergy)) << b;
        EXPECT_NEAR(c.im, s.imag(), 1e-5 * (1.0 + dEnergy)) << b;
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
}

// Points from "colored_noise_suppoints.ini" in the configuration folder: a
// file with other point and channel counts gives both warnings, the module
// keeps its own counts, and the points it has are taken (frequencies
// without prefix, levels under the module's key).
TEST_F(ColoredNoisegenTest, PointsFromTheSupportingPointFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    writeFileBytes(dir.path().toStdString() + "/colored_noise_suppoints.ini",
                   "iNumSuppoints = 3\r\niNumChannels = 4\r\n"
                   "Channel1ppfSuppointsFreq0 = 0\r\nChannel1ppfSuppointsFreq1 = 8000\r\n"
                   "Cn1ppfSuppointsVdB0 = 0\r\nCn1ppfSuppointsVdB1 = 0\r\n");
    MessageCapture capture;
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps =
        make("CniNumSuppoints = 2\nCnpbLoadDataFromFile1 = 1\nCniFftOrderSupPoints = 1024\nCniFilterLength = 32\n" +
                 points(0, {{0.0, 0.0}, {8000.0, -40.0}}) + points(1, {{0.0, -40.0}, {8000.0, -40.0}}),
             32, 16000.0f, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Number of loaded supporting points is different from length of initialized "
                                 "variables!",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_TRUE(capture.contains("Number of loaded channels is different from ToVIX initialized number of channels!",
                                 TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(ps->iNumSuppoints, 2);
    EXPECT_EQ(ps->iNumChannels, 2);
    EXPECT_EQ(ps->ppfSupPointsFreq[1][1], 8000.0f);
    EXPECT_EQ(ps->ppfSupPointsVdB[1][1], 0.0f);
    EXPECT_EQ(ps->ppfSupPointsVdB[0][1], -40.0f);
    EXPECT_NEAR(ps->ppfLpc[1][0], 1.0f, 1e-5f);
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
}
