#include "core/ctc/transqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "ctc_fixture.h"

namespace
{

using TransqualTest = CtcTest;

// Magnitude in dB of the cascade's sections at f, evaluated in double.
double cascadeDb(const tTovixAlgCoreCommonBiquad* psBiquad, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / psBiquad->fSampleRate);
    std::complex<double> h = 1.0;
    for (int k = 0; k < psBiquad->iNumBiquads; ++k)
    {
        const float* b = psBiquad->ppfBiquadNumerator[k];
        const float* a = psBiquad->ppfBiquadDenominator[k];
        h *= (double(b[0]) + double(b[1]) * z1 + double(b[2]) * z1 * z1) /
             (1.0 + double(a[0]) * z1 + double(a[1]) * z1 * z1);
    }
    return 20.0 * std::log10(std::abs(h));
}

// Telephone and wide-band against scipy's Butterworth low-pass of order 12
// times its high-pass of order 12 (the same band-pass by another route):
// within 0.01 dB wherever the reference is above -60 dB.  The coefficients
// are float: their rounding moves the response by far less than that.
TEST_F(TransqualTest, TelephoneAndWideBandMatchTheScipyReference)
{
    struct Case
    {
        int iQuality;
        double dLow, dHigh;
    };
    const Case cases[] = {{TOVIX_CTC_QUALITY_TELEPHONE, 300.0, 3400.0}, {TOVIX_CTC_QUALITY_WIDEBAND, 50.0, 7000.0}};
    const double fs = 44100.0;
    std::vector<double> freqs;
    for (double f = 10.0; f < 22000.0; f *= 1.01)
        freqs.push_back(f);
    for (const Case& c : cases)
    {
        tTovixAlgCoreCtcTransqual* ps = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, 64, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreCtcTransqualDesign(ps, c.iQuality), 0);
        EXPECT_EQ(TovixAlgCoreCtcTransqualCurrentQuality(ps), c.iQuality);
        const std::vector<double> ref = referenceBandpassDb(fs, c.dLow, c.dHigh, 12, freqs);
        ASSERT_EQ(ref.size(), freqs.size()) << "reference script failed";
        int iCompared = 0;
        for (size_t i = 0; i < freqs.size(); ++i)
        {
            if (ref[i] < -60.0)
                continue;
            ++iCompared;
            EXPECT_NEAR(cascadeDb(ps->psBiquad, freqs[i]), ref[i], 0.01) << freqs[i] << " Hz";
        }
        EXPECT_GT(iCompared, 100);
        EXPECT_EQ(TovixAlgCoreCtcTransqualFree(ps), 0);
    }
}

// A tone through the running stage comes out with the gain the design
// gives at its frequency (after the transient), and the ultra wide-band
// choice passes every sample unchanged.
TEST_F(TransqualTest, TheStageFiltersWithTheDesignItIsGiven)
{
    const int R = 64;
    tTovixAlgCoreCtcTransqual* ps = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, R, 44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreCtcTransqualCurrentQuality(ps), TOVIX_CTC_QUALITY_ULTRA_WIDEBAND);
    ASSERT_EQ(TovixAlgCoreCtcTransqualDesign(ps, TOVIX_CTC_QUALITY_TELEPHONE), 0);
    const double f = 200.0;
    const double dGain = std::pow(10.0, cascadeDb(ps->psBiquad, f) / 20.0);
    const std::vector<double> x = sineWave(f, 44100.0, R * 2000);
    TestRows<float> in(2, R), out(2, R);
    double dPeak = 0.0;
    for (int m = 0; m < 2000; ++m)
    {
        for (int n = 0; n < R; ++n)
            in.data[0][n] = in.data[1][n] = static_cast<float>(x[static_cast<size_t>(m * R + n)]);
        TovixAlgCoreCtcTransqualProcess(ps, in.ptr(), out.ptr());
        if (m < 1000)
            continue;
        for (int n = 0; n < R; ++n)
        {
            // Steady state: the peak of the filtered tone.
            EXPECT_EQ(out.data[0][n], out.data[1][n]);
            dPeak = std::max(dPeak, std::fabs(static_cast<double>(out.data[0][n])));
        }
    }
    EXPECT_NEAR(dPeak, dGain, 0.01 * dGain + 1e-4);

    ASSERT_EQ(TovixAlgCoreCtcTransqualDesign(ps, TOVIX_CTC_QUALITY_ULTRA_WIDEBAND), 0);
    EXPECT_EQ(TovixAlgCoreCtcTransqualReset(ps), 0);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int m = 0; m < 3; ++m)
    {
        for (int n = 0; n < R; ++n)
            in.data[0][n] = in.data[1][n] = dist(gen);
        TovixAlgCoreCtcTransqualProcess(ps, in.ptr(), out.ptr());
        EXPECT_EQ(out.data, in.data);
    }
    EXPECT_EQ(TovixAlgCoreCtcTransqualFree(ps), 0);
}

// Inactive in its file: the cascade exists all the same (identity), so the
// tab can design it and switching the stage on filters with the design.
TEST_F(TransqualTest, AnInactiveStageStillHasItsIdentityCascade)
{
    writeConfig("transqual.ini", "TransqualActive = false\n");
    tTovixAlgCoreCtcTransqual* ps = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, 64, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    ASSERT_NE(ps->psBiquad, nullptr);
    EXPECT_EQ(ps->psBiquad->iNumBiquads, 12);
    EXPECT_EQ(TovixAlgCoreCtcTransqualCurrentQuality(ps), TOVIX_CTC_QUALITY_ULTRA_WIDEBAND);
    EXPECT_EQ(TovixAlgCoreCtcTransqualDesign(ps, TOVIX_CTC_QUALITY_WIDEBAND), 0);
    EXPECT_EQ(TovixAlgCoreCtcTransqualCurrentQuality(ps), TOVIX_CTC_QUALITY_WIDEBAND);
    EXPECT_EQ(TovixAlgCoreCtcTransqualFree(ps), 0);
}

// At 8 kHz the wide-band edge of 7000 Hz lies above fs/2: refused, the
// cascade keeps the telephone design.
TEST_F(TransqualTest, AWideBandDesignAboveHalfTheSampleRateIsRefused)
{
    tTovixAlgCoreCtcTransqual* ps = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, 64, 8000.0f, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreCtcTransqualDesign(ps, TOVIX_CTC_QUALITY_TELEPHONE), 0);
    EXPECT_EQ(TovixAlgCoreCtcTransqualDesign(ps, TOVIX_CTC_QUALITY_WIDEBAND), 1);
    EXPECT_EQ(TovixAlgCoreCtcTransqualCurrentQuality(ps), TOVIX_CTC_QUALITY_TELEPHONE);
    EXPECT_EQ(TovixAlgCoreCtcTransqualFree(ps), 0);
}

// A packaged peer: sox's windowed-sinc band-pass 300-3400 Hz on white noise
// has its -3 dB edges within 50 Hz of ours (a plausibility check of the
// telephone band, both measured the same way from Welch spectra).  sox puts
// its -6 dB points at the given edges with a default transition band so wide
// that its -3 dB points move 85 Hz into the band; a 100 Hz transition band,
// the order of the Butterworth edges', makes the two band-passes comparable.
TEST_F(TransqualTest, TelephoneEdgesAgreeWithSoxWithin50Hz)
{
    std::string version;
    if (runCommand("sox --version >/dev/null 2>&1", &version) != 0)
        GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";
    const int R = 64, M = 2000;
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<double> noise(static_cast<size_t>(R * M)), ours(noise.size());
    tTovixAlgCoreCtcTransqual* ps = TovixAlgCoreCtcTransqualInit(psRoot, psRootProfiler, R, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreCtcTransqualDesign(ps, TOVIX_CTC_QUALITY_TELEPHONE), 0);
    TestRows<float> in(1, R), out(1, R);
    for (int m = 0; m < M; ++m)
    {
        for (int n = 0; n < R; ++n)
            noise[static_cast<size_t>(m * R + n)] = in.data[0][n] = dist(gen);
        TovixAlgCoreCtcTransqualProcess(ps, in.ptr(), out.ptr());
        for (int n = 0; n < R; ++n)
            ours[static_cast<size_t>(m * R + n)] = out.data[0][n];
    }
    EXPECT_EQ(TovixAlgCoreCtcTransqualFree(ps), 0);

    const std::string raw = writeTempDoubles(noise, "sox_in");
    const std::string soxOut = raw + ".sox";
    std::string printed;
    ASSERT_EQ(runCommand("sox -t f64 -r 44100 -c 1 " + raw + " -t f64 " + soxOut + " sinc -t 100 300-3400", &printed), 0);
    std::vector<double> sox = readDoubles(soxOut);
    std::remove(raw.c_str());
    std::remove(soxOut.c_str());
    ASSERT_GT(sox.size(), noise.size() / 2);
    sox.resize(std::min(sox.size(), noise.size()));
    std::vector<double> noiseForSox(noise.begin(), noise.begin() + static_cast<long>(sox.size()));

    double dOurLow = 0, dOurHigh = 0, dSoxLow = 0, dSoxHigh = 0;
    ASSERT_TRUE(transferEdges(noise, ours, 44100.0, &dOurLow, &dOurHigh));
    ASSERT_TRUE(transferEdges(noiseForSox, sox, 44100.0, &dSoxLow, &dSoxHigh));
    std::printf("-3 dB edges: ours %.1f / %.1f Hz, sox %.1f / %.1f Hz\n", dOurLow, dOurHigh, dSoxLow, dSoxHigh);
    EXPECT_NEAR(dOurLow, 300.0, 50.0);
    EXPECT_NEAR(dOurHigh, 3400.0, 50.0);
    EXPECT_NEAR(dSoxLow, dOurLow, 50.0);
    EXPECT_NEAR(dSoxHigh, dOurHigh, 50.0);
}

}  // namespace
