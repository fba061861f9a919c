#include "core/pal/levinson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST(LevinsonDurbin, ExampleOfAnArOneSequence)
{
    const float r[4] = {1, 0.5f, 0.25f, 0.125f};
    float c[3] = {9, 9, 9}, scratch[3];
    float e = 0;
    EXPECT_EQ(TovixPalLevinsonDurbin1DFloat(r, 4, c, scratch, 3, &e), 2);
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(e, 0.75f);
    EXPECT_EQ(c[2], 9.0f);  // beyond the computed coefficients nothing is written
    // The error power is optional.
    EXPECT_EQ(TovixPalLevinsonDurbin1DFloat(r, 4, c, scratch, 3, nullptr), 2);
}

TEST(LevinsonDurbin, ShortSequencesAndOrderOne)
{
    const float r[4] = {2, 0.5f, 0.25f, 0.125f};
    float c[4] = {9, 9, 9, 9}, scratch[4];
    float e = -1;
    EXPECT_EQ(TovixPalLevinsonDurbin1DFloat(r, 3, c, scratch, 3, &e), 0);
    EXPECT_EQ(e, -1.0f);  // untouched when L <= P
    EXPECT_EQ(TovixPalLevinsonDurbin1DFloat(r, 4, c, scratch, 4, &e), 0);
    EXPECT_EQ(e, -1.0f);
    EXPECT_EQ(TovixPalLevinsonDurbin1DFloat(r, 4, c, scratch, 1, &e), 0);
    EXPECT_EQ(e, 2.0f);  // P = 1: no coefficient, E = r[0]
    EXPECT_EQ(c[0], 9.0f);
}

TEST(LevinsonDurbin, SolvesTheNormalEquationsOfAnArProcess)
{
    // Autocorrelation of a long AR(3) realisation; the coefficients must
    // solve the Toeplitz normal equations R c = r[1..3] (checked in double),
    // and the error power must equal r[0] - c . r[1..3].
    const double a[3] = {0.9, -0.5, 0.2};
    std::mt19937 gen(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    const int n = 20000;
    std::vector<double> x(n, 0.0);
    for (int m = 3; m < n; m++)
        x[m] = a[0] * x[m - 1] + a[1] * x[m - 2] + a[2] * x[m - 3] + noise(gen);
    float r[5];
    for (int lag = 0; lag < 5; lag++)
    {
        double s = 0.0;
        for (int m = lag; m < n; m++)
            s += x[m] * x[m - lag];
        r[lag] = static_cast<float>(s / n);
    }
    float c[4], scratch[4], e = 0;
    ASSERT_EQ(TovixPalLevinsonDurbin1DFloat(r, 5, c, scratch, 4, &e), 3);
    for (int i = 0; i < 3; i++)
    {
        double s = 0.0;
        for (int k = 0; k < 3; k++)
            s += double(r[std::abs(i - k)]) * c[k];
        EXPECT_NEAR(s, r[i + 1], 1e-5 * r[0]);
    }
    EXPECT_NEAR(e, r[0] - (c[0] * r[1] + c[1] * r[2] + c[2] * r[3]), 1e-4 * r[0]);
    // A long realisation recovers the generating coefficients roughly.
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(c[k], a[k], 0.05);
}

TEST(LevinsonDurbin, StopsBeforeAnUnstableOrUndefinedStep)
{
    // |r[1]| > r[0] is no autocorrelation: the first reflection coefficient
    // exceeds 1, nothing is computed, E stays r[0].
    const float bad[4] = {1, 2, 0, 0};
    float c[3] = {9, 9, 9}, scratch[3], e = 0;
    EXPECT_EQ(TovixPalLevinsonDurbin1DFloat(bad, 4, c, scratch, 3, &e), 0);
    EXPECT_EQ(e, 1.0f);
    EXPECT_EQ(c[0], 9.0f);

    // A silent frame (all zero) would divide 0 by 0: stop, never NaN.
    const float silent[4] = {0, 0, 0, 0};
    EXPECT_EQ(TovixPalLevinsonDurbin1DFloat(silent, 4, c, scratch, 3, &e), 0);
    EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(c[0], 9.0f);

    // A pure sinusoid makes the second step singular (E = 0 after step 1
    // with |kappa| = 1): the first coefficient stays valid and finite.
    const float sine[4] = {1, 1, 1, 1};
    EXPECT_EQ(TovixPalLevinsonDurbin1DFloat(sine, 4, c, scratch, 3, &e), 1);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(e, 0.0f);
}
