// ME post-processing: the cascades against sosfilt of their own sections,
// the stage switches and the detrending's message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/mesigpro_postpro.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"
#include "mesigpro_test_support.h"

namespace mesigpro_postpro_tests
{

typedef tTovixAlgCoreMedsigproMesigproPostpro tPostpro;

class MesigproPostproTest : public CoreRootTest
{
protected:
    // Passes on the fixture's root and profiler. The switches are already in effect in the
    // returned module, so a test that needs its own settings must write the config file before
    // calling this.
    tPostpro* init(int F, float fs, int iChannels)
    {
        return TovixAlgCoreMedsigproMesigproPostproInit(psRoot, psRootProfiler, F, fs, iChannels);
    }
};

// Default band (4 sections each, 2 Hz high-pass, 30 Hz low-pass) at 250 Hz on
// a slow 0.5 Hz wave, a 10 Hz tone, 50 Hz mains and noise: within 1e-5 of
// sosfilt (float rounding; a large offset that the high-pass removes would
// leave more rounding relative to what passes).
TEST_F(MesigproPostproTest, CascadesAgreeWithSosfiltOfTheirSections)
{
    writeConfigFile("medsigpro_mesigpro.ini", "PostprobActive = 1\nPostprobGainAndDelayEnabled = 0\n");
    const int F = 25;
    const float fs = 250.0f;
    tPostpro* ps = init(F, fs, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->bActive);
    ASSERT_NE(ps->psHighpass, nullptr);
    ASSERT_NE(ps->psLowpass, nullptr);
    EXPECT_EQ(ps->psHighpass->iNumBiquads, 4);
    EXPECT_EQ(ps->psLowpass->iNumBiquads, 4);
    // 400 frames of 25 samples make 10000 samples, 40 s at 250 Hz, so the 0.5 Hz wave runs through
    // 20 periods.
    const int iFrames = 400, n = iFrames * F;
    std::vector<double> x(n), y(n);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.1);
    Rows in(1, F), out(1, F);
    for (int f = 0; f < iFrames; ++f)
    {
        for (int k = 0; k < F; ++k)
        {
            // The index counts on across frames, so the sines have no jump at a frame boundary.
            const int i = f * F + k;
            const double t = i / double(fs);
            // The sum is rounded to float before it is stored as double. The reference then
            // filters exactly the samples the module was given, and input rounding does not count
            // as a filter difference.
            x[i] = float(0.05 * std::sin(2 * M_PI * 0.5 * t) + std::sin(2 * M_PI * 10 * t) + 0.2 * std::sin(2 * M_PI * 50 * t) + noise(rng));
            in.data[0][k] = float(x[i]);
        }
        TovixAlgCoreMedsigproMesigproPostproProcess(ps, in.rows(), out.rows());
        for (int k = 0; k < F; ++k)
            y[f * F + k] = out.data[0][k];
    }
    // The coefficients come from the module itself, so the comparison covers how the cascades run
    // and not how they were designed.
    std::vector<double> hp = mesigproSectionsOf(ps->psHighpass), lp = mesigproSectionsOf(ps->psLowpass);
    const std::string file = m_folder + "postpro.bin";
    std::FILE* pf = std::fopen(file.c_str(), "wb");
    ASSERT_NE(pf, nullptr);
    // The blocks follow one another as raw doubles without a header. Their order and the counts
    // passed in the argument string must match what the reference reads.
    for (const auto* v : {&x, &y, &hp, &lp})
        std::fwrite(v->data(), sizeof(double), v->size(), pf);
    // Closing writes out the buffered data, so this has to come before the reference opens the
    // file.
    std::fclose(pf);
    char pcArgs[512];
    std::snprintf(pcArgs, sizeof(pcArgs), "postpro %s %d 4 4 0", file.c_str(), n);
    const std::string result = runMesigproReference(m_folder, pcArgs);
    double d = 1.0;
    ASSERT_EQ(std::sscanf(result.c_str(), "%lf", &d), 1) << result;
    std::printf("relative rms to sosfilt: %.2e\n", d);
    EXPECT_LT(d, 1e-5);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproPostproFree(ps), 0);
}

// Without "bActive" the module starts off; every stage off passes the
// input; detrending logs its success once.
TEST_F(MesigproPostproTest, SwitchesAndDetrendingMessage)
{
    {
        // This test has written no config file yet, so the checks below see the defaults.
        tPostpro* ps = init(32, 500.0f, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_FALSE(ps->bActive);
        EXPECT_EQ(ps->fCutoffHighpass, 2.0f);
        EXPECT_EQ(ps->fCutoffLowpass, 30.0f);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproPostproFree(ps), 0);
    }
    {
        writeConfigFile("medsigpro_mesigpro.ini",
                        "PostprobActive = 1\nPostprobGainAndDelayEnabled = 0\nPostprobHighpassBiquadsEnabled = 0\n"
                        "PostprobLowpassBiquadsEnabled = 0\n");
        tPostpro* ps = init(32, 500.0f, 2);
        ASSERT_NE(ps, nullptr);
        Rows in(2, 32), out(2, 32);
        for (int k = 0; k < 32; ++k)
        {
            // The two channels carry different signals, so swapped or mixed rows would show up in
            // the comparison.
            in.data[0][k] = float(k) - 3.5f;
            in.data[1][k] = std::sin(float(k));
        }
        TovixAlgCoreMedsigproMesigproPostproProcess(ps, in.rows(), out.rows());
        // Exact equality is meant: with the stages off the samples must come through bit for bit,
        // without any filter rounding.
        EXPECT_EQ(out.data, in.data);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproPostproFree(ps), 0);
    }
    {
        writeConfigFile("medsigpro_mesigpro.ini", "PostprobActive = 1\nPostprobDetrendingEnabled = 1\n");
        // The capture has to exist before the init, because the message is logged while the module
        // is being set up.
        MessageCapture capture;
        tPostpro* ps = init(32, 500.0f, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(capture.count("Detrending (ME) inititialization successful.", TOVIX_MESSAGE_DEBUG), 1);
        EXPECT_NE(ps->psOffsetRemoval, nullptr);
        // Resets the module while the offset removal exists, so that stage is present in both the
        // reset and the free.
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproPostproReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproPostproFree(ps), 0);
    }
}

}  // namespace mesigpro_postpro_tests
