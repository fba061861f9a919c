// The uniform and normal generators against a plain reference of their
// formulas (bit for bit), fixed first values, and statistics; a pair of
// its own repeats the shared sequences.

#include "core/pal/random.h"
#include "pal_fixture.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reference: the generators written out directly from their definitions.
struct ReferenceGenerators
{
    uint32_t x = 1;
    uint32_t jsr = 3492292;
    uint32_t kn[128];
    float wn[128], fn[128];
    int32_t hz = 0;
    uint32_t iz = 0;

    ReferenceGenerators()
    {
        const float m1 = 2147483648.0f, vn = 0.0099125635f;
        float dn = 3.4426198f, tn = dn;
        const float q = vn / std::exp(-5.9258156f);
        kn[0] = static_cast<uint32_t>((dn / q) * m1);
        kn[1] = 0;
        wn[0] = q / m1;
        wn[127] = 1.6030948e-9f;
        fn[0] = 1.0f;
        fn[127] = std::exp(-5.9258156f);
        for (int i = 126; i >= 1; i--)
        {
            dn = std::sqrt(-2.0f * std::log(vn / dn + std::exp(-0.5f * dn * dn)));
            kn[i + 1] = static_cast<uint32_t>((dn / tn) * m1);
            tn = dn;
            fn[i] = std::exp(-0.5f * dn * dn);
            wn[i] = dn / m1;
        }
    }
    uint32_t step() { return x = 2147001325u * x + 715136305u; }
    uint32_t shr3()
    {
        const uint32_t jz = jsr;
        jsr ^= jsr << 13;
        jsr ^= jsr >> 17;
        jsr ^= jsr << 5;
        return jz + jsr;
    }
    float uni() { return static_cast<float>(0.5 + static_cast<int32_t>(shr3()) * 2.328306e-10); }
    bool fast()
    {
        hz = static_cast<int32_t>(shr3());
        iz = static_cast<uint32_t>(hz) & 127;
        const uint32_t mag = hz < 0 ? 0u - static_cast<uint32_t>(hz) : static_cast<uint32_t>(hz);
        return mag < kn[iz];
    }
    float gaussian(bool* tail = nullptr)
    {
        if (fast())
            return hz * wn[iz];
        for (;;)
        {
            float xx = hz * wn[iz];
            if (iz == 0)
            {
                if (tail)
                    *tail = true;
                float y;
                do
                {
                    xx = static_cast<float>(-std::log(static_cast<double>(uni())) * 0.2904764);
                    y = static_cast<float>(-std::log(static_cast<double>(uni())));
                } while (y + y < xx * xx);
                return hz > 0 ? 3.44262f + xx : -3.44262f - xx;
            }
            const double u = uni();
            if (fn[iz] + u * (static_cast<double>(fn[iz - 1]) - fn[iz]) < std::exp(-0.5 * double(xx) * xx))
                return xx;
            if (fast())
                return hz * wn[iz];
        }
    }
};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(Random, UniformFirstValuesAndFills)
{
    TovixPalSetRandomUniformState(1);
    EXPECT_FLOAT_EQ(TovixPalGetRandomUniform(), 2862137630.0f / 4294967296.0f);
    EXPECT_EQ(TovixPalGetRandomUniformState(), 2862137630u);
    EXPECT_NEAR(TovixPalGetRandomUniform(), 0.3283844f, 1e-7f);
    EXPECT_EQ(TovixPalGetRandomUniformState(), 1410400247u);

    TovixPalSetRandomUniformState(1);
    float one[1];
    TovixPalSet1DFloatToRandomUniform(1, one, 1.0f);
    EXPECT_NEAR(one[0], 2862137630.0 / 2147483648.0 - 1.0, 1e-7);

    // A fill leaves the state where the same number of single steps would.
    ReferenceGenerators ref;
    ref.x = 99;
    TovixPalSetRandomUniformState(99);
    Row<float> f(257);
    TovixPalSet1DFloatToRandomUniform(257, f.p(), 0.5f);
    for (int k = 0; k < 257; k++)
        ASSERT_TRUE(sameBits(f[k], (static_cast<float>(ref.step()) * 4.656612873077393e-10f - 1.0f) * 0.5f)) << k;
    EXPECT_EQ(TovixPalGetRandomUniformState(), ref.x);

    Row<Cx> c(64);
    TovixPalSet1DComplexToRandomUniform(64, c.p(), 2.0f, 3.0f);
    for (int k = 0; k < 64; k++)
    {
        ASSERT_TRUE(sameBits(c[k].re, (static_cast<float>(ref.step()) * 4.656612873077393e-10f - 1.0f) * 2.0f));
        ASSERT_TRUE(sameBits(c[k].im, (static_cast<float>(ref.step()) * 4.656612873077393e-10f - 1.0f) * 3.0f));
        ASSERT_GE(c[k].re, -2.0f);
        ASSERT_LT(c[k].im, 3.0f);
    }
    const uint32_t before = TovixPalGetRandomUniformState();
    TovixPalSet1DFloatToRandomUniform(0, f.p(), 1.0f);
    TovixPalSet1DComplexToRandomUniform(-4, c.p(), 1.0f, 1.0f);
    EXPECT_EQ(TovixPalGetRandomUniformState(), before);

    // Every unit value stays below 1, also for the states near 2^32 that
    // round up to 2^32 as float: start from the predecessor of each.
    uint32_t inverse = 2147001325u;  // multiplier's inverse mod 2^32 by Newton steps
    for (int i = 0; i < 5; i++)
        inverse *= 2u - 2147001325u * inverse;
    for (uint32_t target = 4294967295u - 300; target != 0; target++)
    {
        TovixPalSetRandomUniformState(inverse * (target - 715136305u));
        const float u = TovixPalGetRandomUniform();
        ASSERT_EQ(TovixPalGetRandomUniformState(), target);
        ASSERT_LT(u, 1.0f);
        ASSERT_GT(u, 0.9999999f);
    }
}

TEST(Random, SpectrumLayoutAndSteps)
{
    const float k = 8.06549e-10f, root3 = 1.7320508f, half = 0.70710677f;
    ReferenceGenerators ref;
    ref.x = 5;
    TovixPalSetRandomUniformState(5);
    Cx spec[3];
    TovixPalSet1DComplexToRandomSpectrum(spec, 3, 2.0f, 4.0f);
    EXPECT_TRUE(sameBits(spec[0].re, (static_cast<float>(ref.step()) * k - root3) * 2.0f));
    EXPECT_EQ(spec[0].im, 0.0f);
    EXPECT_TRUE(sameBits(spec[1].re, (static_cast<float>(ref.step()) * k - root3) * 2.0f * half));
    EXPECT_TRUE(sameBits(spec[1].im, (static_cast<float>(ref.step()) * k - root3) * 4.0f * half));
    EXPECT_TRUE(sameBits(spec[2].re, (static_cast<float>(ref.step()) * k - root3) * 2.0f));
    EXPECT_EQ(spec[2].im, 0.0f);
    EXPECT_EQ(TovixPalGetRandomUniformState(), ref.x) << "three bins use four steps";

    Cx single[1];
    TovixPalSet1DComplexToRandomSpectrum(single, 1, 1.0f, 1.0f);
    ref.step();
    EXPECT_TRUE(sameBits(single[0].re, static_cast<float>(ref.step()) * k - root3)) << "count 1: second value wins";
    EXPECT_EQ(single[0].im, 0.0f);
    const uint32_t before = TovixPalGetRandomUniformState();
    TovixPalSet1DComplexToRandomSpectrum(single, 0, 1.0f, 1.0f);
    EXPECT_EQ(TovixPalGetRandomUniformState(), before);

    // Power per bin a^2 on average.
    const int bins = 513;
    std::vector<Cx> s(bins);
    double power = 0;
    const int rounds = 200;
    for (int r = 0; r < rounds; r++)
    {
        TovixPalSet1DComplexToRandomSpectrum(s.data(), bins, 0.5f, 0.5f);
        for (int b = 1; b < bins - 1; b++)
            power += double(s[b].re) * s[b].re + double(s[b].im) * s[b].im;
    }
    power /= rounds * (bins - 2);
    // mean of 2*200*511 squared unit-variance uniforms times 0.125: relative
    // standard error sqrt(0.8 / 204400) = 0.002
    EXPECT_NEAR(power, 0.25, 0.25 * 0.01);
}

TEST(Random, GaussianBitExactAgainstReference)
{
    TovixPalInitRandomGaussian(3492292);
    TovixPalInitRandomGaussian(17);  // later calls do nothing
    for (uint32_t seed : {3492292u, 1u, 123456789u})
    {
        ReferenceGenerators ref;
        ref.jsr = seed;
        TovixPalSetRandomGaussianState(seed);
        bool sawTail = false;
        for (int i = 0; i < 200000; i++)
        {
            bool tail = false;
            const float want = ref.gaussian(&tail);
            const float got = TovixPalGetRandomGaussian();
            ASSERT_TRUE(sameBits(got, want)) << "draw " << i << ": " << got << " vs " << want;
            if (std::fabs(got) > 3.44262f)
            {
                ASSERT_TRUE(tail) << "values beyond r come from the tail only";
            }
            sawTail = sawTail || tail;
        }
        EXPECT_TRUE(sawTail);
        EXPECT_EQ(TovixPalGetRandomGaussianState(), ref.jsr);
    }
}

TEST(Random, GaussianMomentsAndSeedZero)
{
    TovixPalSetRandomGaussianState(3492292);
    const int n = 1000000;
    double sum = 0, sumSq = 0;
    for (int i = 0; i < n; i++)
    {
        const double g = TovixPalGetRandomGaussian();
        sum += g;
        sumSq += g * g;
    }
    const double mean = sum / n;
    const double var = sumSq / n - mean * mean;
    // 5 sigma: sigma(mean) = 0.001, sigma(var) = sqrt(2/n) = 0.0014
    EXPECT_LT(std::fabs(mean), 0.005);
    EXPECT_LT(std::fabs(var - 1.0), 0.007);

    // State 0 would lock the shift register at 0 (all draws 0): it means the default seed.
    TovixPalSetRandomGaussianState(0);
    EXPECT_EQ(TovixPalGetRandomGaussianState(), 3492292u);
}

// A generator pair of its own repeats the shared generators' sequences from
// the same states, bit for bit (against the plain reference), leaves the
// shared states alone, and draws the same on two threads at once as on one
// (the thread sanitizer build runs this too: the tables are built once).
TEST(Random, OwnStateRepeatsTheSharedSequences)
{
    const uint32_t uSharedUniform = TovixPalGetRandomUniformState();
    const uint32_t uSharedGaussian = TovixPalGetRandomGaussianState();
    tTovixPalRandomState s;
    TovixPalRandomStateSeed(&s, TOVIX_PAL_RANDOM_UNIFORM_START, 0);
    EXPECT_EQ(s.uShift, uint32_t(TOVIX_PAL_RANDOM_GAUSSIAN_START)) << "0 gives the default seed";
    for (uint32_t seed : {3492292u, 1u, 987654321u})
    {
        ReferenceGenerators ref;
        ref.jsr = seed;
        ref.x = seed * 7u;
        TovixPalRandomStateSeed(&s, seed * 7u, seed);
        bool sawTail = false;
        for (int i = 0; i < 200000; i++)
        {
            bool tail = false;
            ASSERT_TRUE(sameBits(TovixPalRandomStateGaussian(&s), ref.gaussian(&tail))) << "draw " << i;
            sawTail = sawTail || tail;
            const uint32_t x = ref.step();
            const float want = static_cast<float>(x) * 2.3283064365386963e-10f;
            ASSERT_TRUE(sameBits(TovixPalRandomStateUniform(&s), want < 1.0f ? want : 0.99999994f)) << "draw " << i;
        }
        EXPECT_TRUE(sawTail);
        EXPECT_EQ(s.uShift, ref.jsr);
        EXPECT_EQ(s.uUniform, ref.x);
    }
    EXPECT_EQ(TovixPalGetRandomUniformState(), uSharedUniform);
    EXPECT_EQ(TovixPalGetRandomGaussianState(), uSharedGaussian);

    // The shared generators from the same states give the same values.
    TovixPalRandomStateSeed(&s, 4242u, 31337u);
    TovixPalSetRandomUniformState(4242u);
    TovixPalSetRandomGaussianState(31337u);
    for (int i = 0; i < 1000; i++)
    {
        ASSERT_TRUE(sameBits(TovixPalRandomStateGaussian(&s), TovixPalGetRandomGaussian())) << i;
        ASSERT_TRUE(sameBits(TovixPalRandomStateUniform(&s), TovixPalGetRandomUniform())) << i;
    }
    TovixPalSetRandomUniformState(uSharedUniform);
    TovixPalSetRandomGaussianState(uSharedGaussian);

    // Two owners on two threads.
    auto draws = [](std::vector<float>* pv) {
        tTovixPalRandomState own;
        TovixPalRandomStateSeed(&own, 99u, 12345u);
        for (int i = 0; i < 50000; i++)
        {
            pv->push_back(TovixPalRandomStateGaussian(&own));
            pv->push_back(TovixPalRandomStateUniform(&own));
        }
    };
    std::vector<float> one, a, b;
    draws(&one);
    std::thread ta(draws, &a), tb(draws, &b);
    ta.join();
    tb.join();
    EXPECT_TRUE(std::memcmp(one.data(), a.data(), one.size() * sizeof(float)) == 0 && a.size() == one.size());
    EXPECT_TRUE(std::memcmp(one.data(), b.data(), one.size() * sizeof(float)) == 0 && b.size() == one.size());
}

// The generators' Python model (random_ref.py, which the references of
// modules drawing noise import) repeats them: 100,000 normal draws from two
// shift-register states, with the slow path and the tail taken, and 10,000
// uniform values of each kind, all bit for bit (the model's tables round
// exp and log of a float from double; should a C library ever round one
// entry differently, the draws would differ in the last place, and this
// test would say so), the shift register ending in the same state.
TEST(Random, PythonModelRepeatsTheGenerators)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/random_ref.py");
    ASSERT_FALSE(script.empty());
    const int n = 100000;
    for (uint32_t seed : {3492292u, 2718281828u})
    {
        SCOPED_TRACE(seed);
        tTovixPalRandomState s;
        TovixPalRandomStateSeed(&s, 1u, seed);
        std::vector<float> got(n);
        for (float& v : got)
            v = TovixPalRandomStateGaussian(&s);
        const std::string out =
            runPythonScript(script, folder + "/random_ref.py", "gauss " + folder + " " + std::to_string(seed) + " " +
                                                                    std::to_string(n));
        long long iSlow = -1, iTail = -1, iState = -1;
        ASSERT_EQ(std::sscanf(out.c_str(), "%lld %lld %lld", &iSlow, &iTail, &iState), 3) << out;
        const std::vector<float> want = readRawValues<float>(folder + "/gauss.f32");
        ASSERT_EQ(want.size(), got.size());
        int iDiffer = 0;
        for (int i = 0; i < n; ++i)
            if (!sameBits(got[i], want[i]) && iDiffer++ < 5)
                ADD_FAILURE() << "draw " << i << ": " << got[i] << " vs " << want[i];
        EXPECT_EQ(iDiffer, 0);
        EXPECT_GT(iSlow, 1000);  // about 1.2 % of the draws
        EXPECT_GT(iTail, 0);
        EXPECT_EQ(uint64_t(iState), uint64_t(s.uShift));
    }

    const uint32_t uShared = TovixPalGetRandomUniformState();
    const int m = 10000;
    tTovixPalRandomState s;
    TovixPalRandomStateSeed(&s, 4049u, 0u);
    std::vector<float> unit(m), sym(m);
    for (float& v : unit)
        v = TovixPalRandomStateUniform(&s);
    TovixPalSetRandomUniformState(s.uUniform);
    TovixPalSet1DFloatToRandomUniform(m, sym.data(), 1.7334033f);  // the signal generator's noise
    TovixPalSetRandomUniformState(uShared);
    ASSERT_EQ(runPythonScript(script, folder + "/random_ref.py", "uniform " + folder + " 4049 " + std::to_string(m)),
              "ok\n");
    const std::vector<float> wantUnit = readRawValues<float>(folder + "/unit.f32");
    const std::vector<float> wantSym = readRawValues<float>(folder + "/sym.f32");
    ASSERT_EQ(wantUnit.size(), size_t(m));
    ASSERT_EQ(wantSym.size(), size_t(m));
    EXPECT_EQ(std::memcmp(unit.data(), wantUnit.data(), m * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(sym.data(), wantSym.data(), m * sizeof(float)), 0);
}
