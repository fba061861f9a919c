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

TEST(RandomFast, FillsTakeTheRealPartsFromTheFirstStreamAndTheImaginaryPartsFromTheSecond)
{
    // The fills against single draws from a copy of the state: the noise
    // fill takes stream s for every real part and stream t for every
    // imaginary part; the random spectrum takes its first (real) bin from s
    // and its last (real) bin from t.  Each value is one draw's top 24 bits
    // times 2^-23 times the part's factor: equal to the bit.  Both states
    // must end where the draws end.  Counts around the register width.
    const float fSqrt3 = 1.7320508f, fHalf = 0.70710677f;
    for (int n : {0, 1, 2, 3, 4, 5, 8, 9, 257})
    {
        tTovixPalRng r, want;
        TovixPalRngSeed(&r, 1000u + unsigned(n));
        want = r;
        std::vector<tTovixAlgCoreComplex> v(size_t(n) + 1, tTovixAlgCoreComplex{7.0f, 7.0f});
        TovixPalRngSet1DComplexToTinyNoise(&r, v.data(), n);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(v[size_t(i)].re, TovixPalRngSymmetricOf(want.s) * 1e-10f) << n << ' ' << i;
            EXPECT_EQ(v[size_t(i)].im, TovixPalRngSymmetricOf(want.t) * 1e-10f) << n << ' ' << i;
        }
        EXPECT_EQ(v[size_t(n)].re, 7.0f) << n;
        for (int w = 0; w < 4; ++w)
        {
            EXPECT_EQ(r.s[w], want.s[w]) << n;
            EXPECT_EQ(r.t[w], want.t[w]) << n;
        }

        const float fA = 0.25f, fB = 3.0f;
        TovixPalRngSet1DComplexToRandomSpectrum(&r, v.data(), n, fA, fB);
        for (int i = 0; i < n; ++i)
        {
            float re, im;
            if (i == 0)
            {
                re = TovixPalRngSymmetricOf(want.s) * (fSqrt3 * fA);
                im = 0.0f;
            }
            else if (i == n - 1)
            {
                re = TovixPalRngSymmetricOf(want.t) * (fSqrt3 * fA);
                im = 0.0f;
            }
            else
            {
                re = TovixPalRngSymmetricOf(want.s) * (fSqrt3 * fA * fHalf);
                im = TovixPalRngSymmetricOf(want.t) * (fSqrt3 * fB * fHalf);
            }
            EXPECT_EQ(v[size_t(i)].re, re) << n << ' ' << i;
            EXPECT_EQ(v[size_t(i)].im, im) << n << ' ' << i;
        }
        EXPECT_EQ(v[size_t(n)].re, 7.0f) << n;
        for (int w = 0; w < 4; ++w)
        {
            EXPECT_EQ(r.s[w], want.s[w]) << n;
            EXPECT_EQ(r.t[w], want.t[w]) << n;
        }
    }
}
