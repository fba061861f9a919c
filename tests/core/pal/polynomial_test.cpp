#include "core/pal/polynomial.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NewtonPolynomial, ExampleCoefficientsAndValue)
{
    const double t[3] = {0, 1, 2};
    double c[3] = {1, 3, 7};
    TovixPalNewtonDividedDifferences1DDouble(t, c, 2);
    EXPECT_DOUBLE_EQ(c[0], 1.0);
    EXPECT_DOUBLE_EQ(c[1], 2.0);
    EXPECT_DOUBLE_EQ(c[2], 1.0);
    double v = 0.0;
    TovixPalNewtonPolynomialEval1DDouble(t, c, 3.0, &v, 2);
    EXPECT_DOUBLE_EQ(v, 13.0);
}

TEST(NewtonPolynomial, ReproducesACubicThroughUnevenNodes)
{
    // A cubic is determined by four nodes; the Newton form reproduces it
    // everywhere up to rounding of a few double operations.
    auto cubic = [](double x) { return 0.5 * x * x * x - 2.0 * x * x + x - 3.0; };
    const double t[4] = {-1.5, 0.25, 2.0, 3.75};
    double c[4];
    for (int k = 0; k < 4; k++)
        c[k] = cubic(t[k]);
    TovixPalNewtonDividedDifferences1DDouble(t, c, 3);
    EXPECT_NEAR(c[3], 0.5, 1e-12);  // leading divided difference = leading coefficient
    for (double p = -3.0; p <= 5.0; p += 0.37)
    {
        double v = 0.0;
        TovixPalNewtonPolynomialEval1DDouble(t, c, p, &v, 3);
        EXPECT_NEAR(v, cubic(p), 1e-12 * (1.0 + std::fabs(cubic(p))));
    }
    // Degree 0: the constant.
    double c0[1] = {4.5};
    TovixPalNewtonDividedDifferences1DDouble(t, c0, 0);
    double v = 0.0;
    TovixPalNewtonPolynomialEval1DDouble(t, c0, 100.0, &v, 0);
    EXPECT_EQ(v, 4.5);
}
