// Band-pass sample-rate conversion of the localisation: the decimation
// factor chosen by band-pass sampling, the guards of an empty band, and the
// output against scipy's Butterworth sections followed by plain decimation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "core/medsigpro/loc_bpsrc.h"
#include "loc_fixture.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocBpsrc tBpsrc;

const char kUnsupported[] = "Downsample factor not supported! Bandpass SRC will be disabled!";

}  // namespace

// The factor cases: low-pass 50 Hz at 1 kHz divides frameshift 100 by 10
// and 64 by 8 (10 and 9 do not divide 64); the band 200 .. 240 Hz samples
// at 100 Hz (n = 6 finds nothing, n = 5 gives [96, 100]); an empty band
// keeps the rate with the message; the defaults (upper edge 0.45 fs) keep
// the rate and log no warning at all.
TEST_F(LocalizationTest, BpsrcChoosesTheFactorByBandpassSampling)
{
    struct Case
    {
        int F;
        const char* pcIni;
        int D;
        bool bUnsupported;
    };
    const Case cases[] = {
        {100, "BPSRCfCutoffLow = 0\nBPSRCfCutoffHigh = 50\n", 10, false},
        {64, "BPSRCfCutoffLow = 0\nBPSRCfCutoffHigh = 50\n", 8, false},
        {100, "BPSRCfCutoffLow = 200\nBPSRCfCutoffHigh = 240\n", 10, false},
        {100, "BPSRCfCutoffLow = 240\nBPSRCfCutoffHigh = 240\n", 1, true},
        {100, "BPSRCfCutoffLow = 300\nBPSRCfCutoffHigh = 240\n", 1, true},
        {100, "", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeLocIni(c.pcIni);
        MessageCapture messages;
        tBpsrc* ps = TovixAlgCoreMedsigproLocBpsrcInit(psRoot, psRootProfiler, c.F, 1000.0f, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iDownsampleFactor, c.D);
        EXPECT_EQ(ps->iFrameshiftOut, c.F / c.D);
        EXPECT_FLOAT_EQ(ps->fSampleRateOut, 1000.0f / c.D);
        EXPECT_EQ(messages.count(kUnsupported, 2), c.bUnsupported ? 1 : 0) << messages.dump();
        if (c.pcIni[0] == '\0')
        {
            EXPECT_FLOAT_EQ(ps->fCutoffHigh, 450.0f);
            EXPECT_EQ(messages.count("", 2) + messages.count("", 3), 0) << messages.dump();
        }
        EXPECT_EQ(TovixAlgCoreMedsigproLocBpsrcFree(ps), 0);
    }
}

// Low-pass (D 10) and band-pass (D 10) conversions of noise equal
// scipy.signal.sosfilt(butter(...))[::D] in double precision.  Tolerance
// 1e-5 of the rms, or 1.5 times scipy's own float32 figure where single
// precision cannot reach that.  The plot's denominator copy holds -a1, -a2.
TEST_F(LocalizationTest, BpsrcOutputEqualsScipySectionsDecimated)
{
    struct Case
    {
        const char* pcIni;
        double fL, fH;
        int iSections;  // of each Butterworth half
    };
    const Case cases[] = {
        {"BPSRCfCutoffLow = 0\nBPSRCfCutoffHigh = 50\n", 0.0, 50.0, 4},
        {"BPSRCfCutoffLow = 200\nBPSRCfCutoffHigh = 240\nBPSRCiNumBiquads = 4\n", 200.0, 240.0, 2},
    };
    const int F = 100, C = 2, frames = 40, D = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeLocIni(c.pcIni);
        tBpsrc* ps = TovixAlgCoreMedsigproLocBpsrcInit(psRoot, psRootProfiler, F, 1000.0f, C);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->iDownsampleFactor, D);
        for (int k = 0; k < ps->iNumBiquads; ++k)
            EXPECT_EQ(ps->ppfFilterDenominator[k][0], -ps->psBiquad->ppfBiquadDenominator[k][0]);
        std::mt19937 gen(11);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        TestRows<float> in(C, F * frames), frame(C, F), out(C, F / D), all(C, F / D * frames);
        for (auto& row : in.data)
            for (float& x : row)
                x = noise(gen);
        for (int f = 0; f < frames; ++f)
        {
            for (int ch = 0; ch < C; ++ch)
                for (int j = 0; j < F; ++j)
                    frame.data[ch][j] = in.data[ch][f * F + j];
            TovixAlgCoreMedsigproLocBpsrcProcess(ps, frame.ptr(), out.ptr());
            for (int ch = 0; ch < C; ++ch)
                for (int j = 0; j < F / D; ++j)
                    all.data[ch][f * F / D + j] = out.data[ch][j];
        }
        std::string data;
        for (auto& row : in.data)
            appendFloats(&data, row.data(), int(row.size()));
        for (auto& row : all.data)
            appendFloats(&data, row.data(), int(row.size()));
        writeFileBytes(dataPath("bpsrc.bin"), data);
        char pcArgs[512];
        std::snprintf(pcArgs, sizeof(pcArgs), "%s %d %d 1000 %d %g %g %d", dataPath("bpsrc.bin").c_str(), C,
                      F * frames, c.iSections, c.fL, c.fH, D);
        const std::vector<double> result = numbersOf(runReference("loc_bpsrc_ref.py", pcArgs));
        ASSERT_EQ(result.size(), 2u);
        std::printf("module %.3e, scipy float32 %.3e\n", result[0], result[1]);
        EXPECT_LT(result[0], std::max(1e-5, 1.5 * result[1]));
        EXPECT_EQ(TovixAlgCoreMedsigproLocBpsrcFree(ps), 0);
    }
}

// Reset clears the cascade's memories: the same frame after a reset gives
// the output of a fresh converter.
TEST_F(LocalizationTest, BpsrcResetRestartsTheCascade)
{
    writeLocIni("BPSRCfCutoffHigh = 50\n");
    tBpsrc* ps = TovixAlgCoreMedsigproLocBpsrcInit(psRoot, psRootProfiler, 100, 1000.0f, 1);
    ASSERT_NE(ps, nullptr);
    TestRows<float> in(1, 100, 1.0f), first(1, 10), again(1, 10);
    TovixAlgCoreMedsigproLocBpsrcProcess(ps, in.ptr(), first.ptr());
    TovixAlgCoreMedsigproLocBpsrcProcess(ps, in.ptr(), again.ptr());
    EXPECT_NE(first.data, again.data);
    EXPECT_EQ(TovixAlgCoreMedsigproLocBpsrcReset(ps), 0);
    TovixAlgCoreMedsigproLocBpsrcProcess(ps, in.ptr(), again.ptr());
    EXPECT_EQ(first.data, again.data);
    EXPECT_EQ(TovixAlgCoreMedsigproLocBpsrcFree(ps), 0);
}
