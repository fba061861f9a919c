#include "core/pal/direct_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

// Power at output i computed in double precision from the definition.
std::vector<double> referencePower(const std::vector<float>& x, int n)
{
    const int count = static_cast<int>(x.size());
    const double pi = 3.14159265358979323846;
    std::vector<double> p(n);
    for (int i = 0; i < n; i++)
    {
        double c = 0.0, s = 0.0;
        for (int j = 0; j < count; j++)
        {
            const double angle = pi * double(i) * double(j) / count;
            c += x[j] * std::cos(angle);
            s += x[j] * std::sin(angle);
        }
        const double g = 1.0 / (2.0 * pi * count);
        p[i] = (c * g) * (c * g) + (s * g) * (s * g);
    }
    return p;
}

}  // namespace

TEST(DirectSpectrum, ConstantFrame)
{
    std::vector<float> x(64, 1.0f);
    std::vector<float> out(64);
    TovixPalGetDftSpectrum1DFloat(x.data(), out.data(), 1, 64, 64);
    EXPECT_NEAR(out[0], 1.0 / (4.0 * M_PI * M_PI), 1e-7);  // (count g)^2 = 0.02533
    // Even outputs fall on the zeros of a constant's spectrum over 2 * count.
    for (int i = 2; i < 64; i += 2)
        EXPECT_NEAR(out[i], 0.0, 1e-12) << i;
    // Magnitude output: sqrt(P + 1e-15).
    TovixPalGetDftSpectrum1DFloat(x.data(), out.data(), 0, 64, 64);
    EXPECT_NEAR(out[0], 1.0 / (2.0 * M_PI), 1e-7);
    EXPECT_NEAR(out[2], std::sqrt(1e-15), 1e-9);
}

TEST(DirectSpectrum, AgreesWithDoublePrecisionDft)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int count : {1, 7, 64, 1000, 2048})
    {
        SCOPED_TRACE(count);
        std::vector<float> x(count);
        for (float& v : x)
            v = dist(gen);
        const int n = count + 3;  // a few outputs beyond half the sample rate
        std::vector<float> out(n);
        TovixPalGetDftSpectrum1DFloat(x.data(), out.data(), 1, count, n);
        const std::vector<double> ref = referencePower(x, n);
        // Relative to the largest power: float sums of count terms with
        // exactly reduced phases stay near sqrt(count) * eps in amplitude.
        double peak = 0.0;
        for (double p : ref)
            peak = std::max(peak, p);
        for (int i = 0; i < n; i++)
            EXPECT_NEAR(out[i], ref[i], 1e-5 * peak) << i;
    }
}

TEST(DirectSpectrum, EmptyFrameIsSilentNotNan)
{
    float out[3] = {9, 9, 9};
    TovixPalGetDftSpectrum1DFloat(nullptr, out, 1, 0, 3);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}
