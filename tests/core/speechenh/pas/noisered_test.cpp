// Public-address noise reduction against the per-bin closed form in double
// precision: a = 1 - 10^(o/10) N^2/M^2, factor max(a, 10^(-f/20)).
// Tolerance 1e-5 relative (float32 arithmetic of a few operations).
#include "pas_fixture.h"

#include <cmath>
#include <random>

#include "core/speechenh/pas/noisered.h"

namespace core_speechenh_pas_noisered_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

// Holds the inputs and outputs for M channels of K bins. M and K must stay declared before the
// rows, because members are initialised in declaration order and the rows take their sizes from
// them.
struct NrRun
{
    int M = 2, K = 33;
    Rows smoothed{M, K}, noise{M, K};
    TestRows<Cx> in{M, K}, out{M, K};
    void fill(unsigned seed)
    {
        std::mt19937 rng(seed);
        // Magnitudes start at 0.01, so random bins never divide by zero; the test sets its zero
        // bins itself. Subtracting 1 below gives the spectrum both signs.
        std::uniform_real_distribution<float> u(0.01f, 2.0f);
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
            {
                smoothed.data[size_t(i)][size_t(k)] = u(rng);
                noise.data[size_t(i)][size_t(k)] = u(rng);
                in.data[size_t(i)][size_t(k)] = Cx{u(rng) - 1.0f, u(rng) - 1.0f};
            }
    }
};

}  // namespace

TEST_F(SpeechenhTest, NoiseReductionMatchesTheClosedFormPerBin)
{
    // Both values differ from the defaults of 1.5 dB and 9 dB, so the checks fail if the file is
    // not read.
    writeConfigFile("speechenh_pas.ini", iniLines({"OverestNoisedB = 2.5", "SpectralFloordB = 12"}));
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_pas.ini");
    ASSERT_NE(psConfig, nullptr);
    NrRun r;
    tTovixAlgCoreSpeechenhPasNoiseRed* ps =
        TovixAlgCoreSpeechenhPasNoiseRedInit(psRoot, psRootProfiler, psConfig, 64, 16000.0f, r.K, r.M);
    // Freed before the first frame, so processing must not depend on the configuration object.
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    // The overestimate scales a power ratio, hence the division by 10: 10^0.25 = 1.778. The floor
    // scales an amplitude, hence 20: 10^-0.6 = 0.251.
    const double o = std::pow(10.0, 2.5 / 10.0), fl = std::pow(10.0, -12.0 / 20.0);
    EXPECT_NEAR(ps->fOverestNoise, o, 1e-6 * o);
    EXPECT_NEAR(ps->fSpectralFloor, fl, 1e-6);
    // Every frame has new random data but is compared with its own values only, so any carry-over
    // between frames would show.
    for (unsigned f = 0; f < 3; ++f)
    {
        r.fill(f + 1);
        // Guarded bins: N = 0 (factor 1), M = 0 with N > 0 (the floor).
        r.noise.data[0][0] = 0.0f;
        r.smoothed.data[0][1] = 0.0f;
        // Both zero: the noise test comes first, so the factor is 1 and not the floor.
        r.noise.data[1][2] = 0.0f;
        r.smoothed.data[1][2] = 0.0f;
        TovixAlgCoreSpeechenhPasNoiseRedProcess(ps, r.in.ptr(), r.out.ptr(), r.smoothed.ptr(), r.noise.ptr());
        for (int i = 0; i < r.M; ++i)
            for (int k = 0; k < r.K; ++k)
            {
                const double N = r.noise.data[size_t(i)][size_t(k)], M = r.smoothed.data[size_t(i)][size_t(k)];
                // -1e300 stands in for minus infinity, so the floor is chosen. The unlimited
                // factor is not compared for such a bin, only required to be finite.
                double a = N == 0.0 ? 1.0 : (M == 0.0 ? -1e300 : 1.0 - o * N * N / (M * M));
                const double g = a > fl ? a : fl;
                ASSERT_TRUE(std::isfinite(ps->ppfAttFactorUnlim[i][k]));
                EXPECT_NEAR(ps->ppfAttFactor[i][k], g, 1e-5 * std::fabs(g)) << i << " " << k;
                if (M != 0.0)
                {
                    // Relative for large negative factors, absolute near zero, where a relative
                    // bound would be too tight.
                    EXPECT_NEAR(ps->ppfAttFactorUnlim[i][k], a, 1e-5 * std::max(1.0, std::fabs(a)));
                }
                // The comfort noise never triggers: the output is the input
                // times the factor.
                const Cx x = r.in.data[size_t(i)][size_t(k)];
                EXPECT_NEAR(r.out.data[size_t(i)][size_t(k)].re, x.re * g, 1e-5 * std::fabs(x.re) + 1e-12);
                EXPECT_NEAR(r.out.data[size_t(i)][size_t(k)].im, x.im * g, 1e-5 * std::fabs(x.im) + 1e-12);
            }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasNoiseRedFree(ps), 0);
}

// N = M with the defaults (1.5 dB, 9 dB): a = 1 - 10^0.15 < 0, so the
// factor is the floor 10^(-9/20) = 0.354813 and the unlimited factor shows
// 1 - 1.412538 = -0.412538.
TEST_F(SpeechenhTest, NoiseEqualToTheMagnitudeGivesTheFloor)
{
    NrRun r;
    tTovixAlgCoreSpeechenhPasNoiseRed* ps =
        TovixAlgCoreSpeechenhPasNoiseRedInit(psRoot, psRootProfiler, nullptr, 64, 16000.0f, r.K, r.M);
    ASSERT_NE(ps, nullptr);
    r.fill(7);
    // Copying the magnitudes makes N^2/M^2 exactly 1 in each bin, whatever the random values are.
    r.noise.data = r.smoothed.data;
    TovixAlgCoreSpeechenhPasNoiseRedProcess(ps, r.in.ptr(), r.out.ptr(), r.smoothed.ptr(), r.noise.ptr());
    for (int i = 0; i < r.M; ++i)
        for (int k = 0; k < r.K; ++k)
        {
            EXPECT_NEAR(ps->ppfAttFactor[i][k], 0.354813, 1e-6);
            EXPECT_NEAR(ps->ppfAttFactorUnlim[i][k], -0.412538, 1e-6);
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasNoiseRedReset(ps), 0);
    // The frame above left 0.354813 in this bin, so 1 shows that the reset rewrote it.
    EXPECT_EQ(ps->ppfAttFactor[1][3], 1.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhPasNoiseRedFree(ps), 0);
}

}  // namespace core_speechenh_pas_noisered_test
