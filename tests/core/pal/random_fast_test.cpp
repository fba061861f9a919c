// The module generator: reproducible for a seed, different between seeds
// and streams, uniform in its ranges with the moments of a uniform law.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/pal/pal_primitives.h"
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
    // different lanes: their correlation is 0 within 5 / sqrt(n) * 1/3.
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

namespace
{
// An independent model of the generator: splitmix64 seeding, xoshiro128+
// steps, one stream of single draws and eight lanes for the fills, each
// lane's state as four words of its own.
uint64_t modelSplitmix(uint64_t* pu)
{
    uint64_t z = (*pu += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct ModelState
{
    uint32_t w[4];
    uint32_t next()
    {
        const uint32_t r = w[0] + w[3];
        const uint32_t t = w[1] << 9;
        w[2] ^= w[0];
        w[3] ^= w[1];
        w[1] ^= w[2];
        w[0] ^= w[3];
        w[2] ^= t;
        w[3] = (w[3] << 11) | (w[3] >> 21);
        return r;
    }
};

struct Model
{
    ModelState single;
    ModelState lane[8];

    explicit Model(uint64_t uSeed)
    {
        uint64_t u = uSeed;
        const auto seed = [&u](ModelState* p) {
            const uint64_t a = modelSplitmix(&u), b = modelSplitmix(&u);
            *p = ModelState{{uint32_t(a), uint32_t(a >> 32), uint32_t(b), uint32_t(b >> 32)}};
            if ((p->w[0] | p->w[1] | p->w[2] | p->w[3]) == 0u)
                p->w[0] = 1u;
        };
        seed(&single);
        for (auto& l : lane)
            seed(&l);
    }

    // The 2 K floats of a K-bin fill before scaling: float f is the next
    // draw of lane f mod 8 (top 24 bits, signed, over 2^23); every lane steps
    // ceil(2 K / 8) times.
    std::vector<float> draws(int K)
    {
        const int iSteps = (2 * K + 7) / 8;
        std::vector<float> v(size_t(8 * iSteps));
        for (int i = 0; i < iSteps; ++i)
            for (int j = 0; j < 8; ++j)
                v[size_t(8 * i + j)] = std::ldexp(float(int32_t(lane[j].next()) >> 8), -23);
        v.resize(size_t(2 * K));
        return v;
    }

    std::vector<tTovixAlgCoreComplex> tinyNoise(int K)
    {
        const std::vector<float> d = draws(K);
        std::vector<tTovixAlgCoreComplex> c(static_cast<size_t>(K));
        for (int k = 0; k < K; ++k)
            c[size_t(k)] = {d[size_t(2 * k)] * 1e-10f, d[size_t(2 * k + 1)] * 1e-10f};
        return c;
    }

    std::vector<tTovixAlgCoreComplex> randomSpectrum(int K, float fA, float fB)
    {
        const float fSqrt3 = 1.7320508f, fHalf = 0.70710677f;
        const std::vector<float> d = draws(K);
        std::vector<tTovixAlgCoreComplex> c(static_cast<size_t>(K));
        for (int k = 0; k < K; ++k)
        {
            if (k == 0 || k == K - 1)
                c[size_t(k)] = {d[size_t(2 * k)] * (fSqrt3 * fA), 0.0f};
            else
                c[size_t(k)] = {d[size_t(2 * k)] * (fSqrt3 * fA * fHalf), d[size_t(2 * k + 1)] * (fSqrt3 * fB * fHalf)};
        }
        return c;
    }

    void expectStateOf(const tTovixPalRng& r, const std::string& what) const
    {
        for (int w = 0; w < 4; ++w)
        {
            EXPECT_EQ(r.s[w], single.w[w]) << what;
            for (int j = 0; j < 8; ++j)
                EXPECT_EQ(r.l[w][j], lane[j].w[w]) << what << " lane " << j;
        }
    }
};

const int kCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 63, 64, 65, 129, 257, 1000};

// Runs f once under every instruction set this processor has, the best last.
template <typename F>
void underEveryIsa(F f)
{
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int iIsa = TOVIX_PAL_ISA_PLAIN; iIsa <= iBest; ++iIsa)
    {
        SCOPED_TRACE("isa " + std::to_string(iIsa));
        ASSERT_EQ(TovixPalLimitIsa(iIsa), iIsa);
        f(iIsa);
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
}

void expectBits(const std::vector<tTovixAlgCoreComplex>& got, const std::vector<tTovixAlgCoreComplex>& want,
                const std::string& what)
{
    ASSERT_GE(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(got[i].re, want[i].re) << what << " bin " << i;
        EXPECT_EQ(got[i].im, want[i].im) << what << " bin " << i;
    }
}
}  // namespace

TEST(RandomFast, SeedingAndFillsFollowTheLaneLayout)
{
    // Each fill against the model, from a fresh seed, under every
    // instruction set: the values to the bit, the bins past the count left
    // alone, and every lane's state where the model's is (the draws past the
    // fill's end are taken and dropped).
    underEveryIsa([](int) {
        for (int n : kCounts)
        {
            const std::string what = "count " + std::to_string(n);
            tTovixPalRng r;
            TovixPalRngSeed(&r, 1000u + unsigned(n));
            Model m(1000u + unsigned(n));
            m.expectStateOf(r, what + " seeded");

            std::vector<tTovixAlgCoreComplex> v(size_t(n) + 1, tTovixAlgCoreComplex{7.0f, 7.0f});
            TovixPalRngSet1DComplexToTinyNoise(&r, v.data(), n);
            expectBits(v, m.tinyNoise(n), what + " tiny noise");
            EXPECT_EQ(v[size_t(n)].re, 7.0f) << what;
            EXPECT_EQ(v[size_t(n)].im, 7.0f) << what;
            m.expectStateOf(r, what + " after tiny noise");

            const float fA = 0.25f, fB = 3.0f;
            TovixPalRngSet1DComplexToRandomSpectrum(&r, v.data(), n, fA, fB);
            expectBits(v, m.randomSpectrum(n, fA, fB), what + " random spectrum");
            EXPECT_EQ(v[size_t(n)].re, 7.0f) << what;
            m.expectStateOf(r, what + " after random spectrum");

            // Single draws come from their own stream, untouched by fills.
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(TovixPalRngNext(&r), m.single.next()) << what;
        }
    });
}

TEST(RandomFast, FillsContinueAcrossCallsAndRowsAsTheModelDoes)
{
    // Fills of changing counts one after another, and a matrix fill (each
    // row a fill of its own), follow the model's lanes from call to call.
    underEveryIsa([](int) {
        tTovixPalRng r;
        TovixPalRngSeed(&r, 99);
        Model m(99);
        int iCall = 0;
        for (int n : {5, 3, 64, 1, 257, 0, 9, 2})
        {
            const std::string what = "call " + std::to_string(iCall++) + " count " + std::to_string(n);
            std::vector<tTovixAlgCoreComplex> v(static_cast<size_t>(n));
            if (iCall % 2 == 0)
            {
                TovixPalRngSet1DComplexToTinyNoise(&r, v.data(), n);
                expectBits(v, m.tinyNoise(n), what);
            }
            else
            {
                TovixPalRngSet1DComplexToRandomSpectrum(&r, v.data(), n, 1.0f, 0.5f);
                expectBits(v, m.randomSpectrum(n, 1.0f, 0.5f), what);
            }
            m.expectStateOf(r, what);
        }
        const int iRows = 3, K = 13;
        std::vector<std::vector<tTovixAlgCoreComplex>> rows(iRows, std::vector<tTovixAlgCoreComplex>(K));
        std::vector<tTovixAlgCoreComplex*> pp;
        for (auto& row : rows)
            pp.push_back(row.data());
        TovixPalRngSet2DComplexToTinyNoise(&r, pp.data(), iRows, K);
        for (int i = 0; i < iRows; ++i)
            expectBits(rows[size_t(i)], m.tinyNoise(K), "row " + std::to_string(i));
        m.expectStateOf(r, "after the rows");
    });
}

TEST(RandomFast, PlainAndVectorFillsAgreeBitForBit)
{
    // The same fills under the plain loop and under the widest set, outputs
    // and states compared as bytes.
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    if (iBest < TOVIX_PAL_ISA_AVX2)
        GTEST_SKIP() << "no AVX2 on this processor";
    const auto run = [](int iIsa, int n, tTovixPalRng* pr) {
        TovixPalLimitIsa(iIsa);
        std::vector<tTovixAlgCoreComplex> v(size_t(2 * n + 1), tTovixAlgCoreComplex{-3.0f, -3.0f});
        TovixPalRngSet1DComplexToTinyNoise(pr, v.data(), n);
        TovixPalRngSet1DComplexToRandomSpectrum(pr, v.data() + n, n, 0.125f, 2.0f);
        return v;
    };
    for (int n : kCounts)
    {
        tTovixPalRng a, b;
        TovixPalRngSeed(&a, 5u * unsigned(n) + 1u);
        b = a;
        for (int iRound = 0; iRound < 3; ++iRound)
        {
            const std::vector<tTovixAlgCoreComplex> p = run(TOVIX_PAL_ISA_PLAIN, n, &a);
            const std::vector<tTovixAlgCoreComplex> q = run(TOVIX_PAL_ISA_AVX2, n, &b);
            EXPECT_EQ(std::memcmp(p.data(), q.data(), p.size() * sizeof p[0]), 0) << n << ' ' << iRound;
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << n << ' ' << iRound;
        }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
}
