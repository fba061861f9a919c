// The module generator: reproducible for a seed, different between seeds
// and streams, uniform in its ranges with the moments of a uniform law.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/pal/random_fast.h"

TEST(RandomFast, ASeedGivesOneSequenceAndSeedsDiffer)
{
    tTovixPalRng a, b, c;
    TovixPalRngSeed(&a, 42);
    TovixPalRngSeed(&b, 42);
    TovixPalRngSeed(&c, 43);
    int iSame = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const uint32_t x = TovixPalRngNext(&a);
        EXPECT_EQ(x, TovixPalRngNext(&b));
        iSame += x == TovixPalRngNext(&c);
    }
    EXPECT_LE(iSame, 1);
    EXPECT_NE(TovixPalRngNextSeed(), TovixPalRngNextSeed());
    // A zero seed still gives a working state.
    TovixPalRngSeed(&a, 0);
    EXPECT_NE(TovixPalRngNext(&a) | TovixPalRngNext(&a), 0u);
}

TEST(RandomFast, FillsHaveTheirRangesAndMoments)
{
    tTovixPalRng r;
    TovixPalRngSeed(&r, 7);
    const int n = 200000;
    std::vector<tTovixAlgCoreComplex> v(n);
    TovixPalRngSet1DComplexToTinyNoise(&r, v.data(), n);
    double m = 0.0, q = 0.0, c = 0.0;
    for (const auto& x : v)
    {
        ASSERT_GE(x.re, -1e-10f);
        ASSERT_LT(x.re, 1e-10f);
        ASSERT_GE(x.im, -1e-10f);
        ASSERT_LT(x.im, 1e-10f);
        m += x.re * 1e10;
        q += (x.re * 1e10) * (x.re * 1e10);
        c += (x.re * 1e10) * (x.im * 1e10);
    }
    // Uniform on [-1, 1): mean 0, variance 1/3; standard errors 1.3e-3 and
    // 6.7e-4 over n values, checked at 5 sigma.  The two parts come from
    // different streams: their correlation is 0 within 5 / sqrt(n) * 1/3.
    EXPECT_NEAR(m / n, 0.0, 0.0065);
    EXPECT_NEAR(q / n, 1.0 / 3.0, 0.0034);
    EXPECT_NEAR(c / n, 0.0, 5.0 / std::sqrt(double(n)) / 3.0);

    // Random spectrum: power fA^2 per bin, real edge bins.
    const int K = 9, F = 40000;
    std::vector<tTovixAlgCoreComplex> s(K);
    std::vector<double> p(K, 0.0);
    for (int f = 0; f < F; ++f)
    {
        TovixPalRngSet1DComplexToRandomSpectrum(&r, s.data(), K, 0.5f, 0.5f);
        for (int k = 0; k < K; ++k)
            p[k] += s[k].re * s[k].re + s[k].im * s[k].im;
        ASSERT_EQ(s[0].im, 0.0f);
        ASSERT_EQ(s[K - 1].im, 0.0f);
    }
    // Relative standard error at most 0.89 / sqrt(F) = 0.45 %; 2.5 % is above 5 sigma.
    for (int k = 0; k < K; ++k)
        EXPECT_NEAR(p[k] / F, 0.25, 0.25 * 0.025) << k;
}
