/*
 * Compares the scalar, frame, decibel, complex and geometry helpers with hand-worked numbers or
 * with the same formula in double precision. Tables drive the scalar and conversion tests, and the
 * conversion tests also feed a result back through its inverse. Tolerances follow from float
 * rounding, while saturated values, infinities and exactly representable results are compared for
 * equality. The complex test reuses one result variable and one pair of operands from step to
 * step, so its order matters.
 */
#include "core/runtime/maths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

const float kInf = std::numeric_limits<float>::infinity();
// Used as an input only: NaN is unequal to itself, so it could not serve as an expected value with
// EXPECT_EQ.
const float kNan = std::numeric_limits<float>::quiet_NaN();

} // namespace

// Nearest integer with halves away from zero, and the truncating and ceiling
// conversions.  Values beyond the int range (a configuration value "inf"
// reaches them) saturate; NaN gives 0.
TEST(MathsScalar, IntegerConversionsTable)
{
    struct Case
    {
        float x;
        int round;
        int truncate;
        int ceil;
    };
    // For -2.5 the three columns differ in direction: -3 away from zero, -2 towards zero, -2
    // upwards. For 8388609 a naive x + 0.5 is a tie between two floats and lands on 8388610.
    const Case cases[] = {
        {2.5f, 3, 2, 3},
        {-2.5f, -3, -2, -2},
        {0.49f, 0, 0, 1},
        {-0.49f, 0, 0, 0},
        {-1.5f, -2, -1, -1},
        {0.0f, 0, 0, 0},
        {-0.0f, 0, 0, 0},
        // The largest float below 0.5: adding 0.5 in float precision gives 1.
        {std::nextafter(0.5f, 0.0f), 0, 0, 1},
        {-std::nextafter(0.5f, 0.0f), 0, 0, 0},
        // Odd integers above 2^23: x + 0.5 is not a float and rounded to even.
        {8388609.0f, 8388609, 8388609, 8388609},
        {-8388609.0f, -8388609, -8388609, -8388609},
        {16777215.0f, 16777215, 16777215, 16777215},
        {3e9f, INT_MAX, INT_MAX, INT_MAX},
        {-3e9f, INT_MIN, INT_MIN, INT_MIN},
        {kInf, INT_MAX, INT_MAX, INT_MAX},
        {-kInf, INT_MIN, INT_MIN, INT_MIN},
        {kNan, 0, 0, 0},
    };
    // Converting an out-of-range float or NaN to int is undefined in C++, so the last rows hold
    // only if the functions test the range before they cast.
    for (const Case& c : cases)
    {
        EXPECT_EQ(TovixAlgCoreMathRound(c.x), c.round) << c.x;
        EXPECT_EQ(TovixAlgCoreMathFloatToInt(c.x), c.truncate) << c.x;
        EXPECT_EQ(TovixAlgCoreMathCeil(c.x), c.ceil) << c.x;
    }
}

TEST(MathsScalar, IntegerHelpersAvoidUndefinedCases)
{
    EXPECT_EQ(TovixAlgCoreMathModulo(7, 3), 1);
    // The remainder takes the sign of the dividend, as with the % operator: -7 = -2 * 3 - 1.
    EXPECT_EQ(TovixAlgCoreMathModulo(-7, 3), -1);
    EXPECT_EQ(TovixAlgCoreMathModulo(7, -3), 1);
    EXPECT_EQ(TovixAlgCoreMathModulo(7, 0), 0);
    // INT_MIN / -1 doesn't fit an int, which makes the plain % undefined here even though the
    // remainder is mathematically 0.
    EXPECT_EQ(TovixAlgCoreMathModulo(INT_MIN, -1), 0);
    EXPECT_EQ(TovixAlgCoreMathAbsInt(-5), 5);
    // The positive counterpart of INT_MIN is one above INT_MAX, so the result saturates.
    EXPECT_EQ(TovixAlgCoreMathAbsInt(INT_MIN), INT_MAX);
}

// Every wrapper against the double-precision library function.  The float
// wrappers round once (or twice: argument and result), so 4 ulp is ample.
TEST(MathsScalar, WrappersMatchDoubleReference)
{
    struct Case
    {
        const char* name;
        float (*f)(float);
        // The table uses lambdas because they pick the double overload of each library function;
        // without a capture they convert to a plain function pointer.
        double (*ref)(double);
        float x;
    };
    const Case cases[] = {
        {"abs", TovixAlgCoreMathAbs, [](double x) { return std::fabs(x); }, -3.25f},
        {"acos", TovixAlgCoreMathAcos, [](double x) { return std::acos(x); }, 0.3f},
        {"cos", TovixAlgCoreMathCos, [](double x) { return std::cos(x); }, 1.2f},
        {"exp", TovixAlgCoreMathExp, [](double x) { return std::exp(x); }, 2.5f},
        {"ln", TovixAlgCoreMathLn, [](double x) { return std::log(x); }, 7.5f},
        {"log10", TovixAlgCoreMathLog10, [](double x) { return std::log10(x); }, 0.02f},
        {"log2", TovixAlgCoreMathLog2, [](double x) { return std::log2(x); }, 48000.0f},
        {"pow10", TovixAlgCoreMathPow10, [](double x) { return std::pow(10.0, x); }, -0.3f},
        {"pow2", TovixAlgCoreMathPow2, [](double x) { return std::exp2(x); }, 10.5f},
        {"sin", TovixAlgCoreMathSin, [](double x) { return std::sin(x); }, -0.7f},
        {"sqrt", TovixAlgCoreMathSqrt, [](double x) { return std::sqrt(x); }, 2.0f},
        {"square", TovixAlgCoreMathSquare, [](double x) { return x * x; }, -1.5f},
        {"tan", TovixAlgCoreMathTan, [](double x) { return std::tan(x); }, 0.4f},
    };
    for (const Case& c : cases)
    {
        // Widening the float argument gives the reference exactly the same input, 0.3f and not
        // 0.3, so the difference measures the wrapper alone.
        const double expected = c.ref(static_cast<double>(c.x));
        // The tolerance scales with the result: log2 of 48000 is about 15.55 and may be off by
        // about 7.4e-6. A case with an expected value of 0 would have no tolerance at all.
        EXPECT_NEAR(c.f(c.x), expected, 4.0 * std::numeric_limits<float>::epsilon() * std::fabs(expected)) << c.name;
    }
    // The first argument is y: (1, -1) lies in the second quadrant and gives 3/4 pi, while swapped
    // arguments would give -pi/4.
    EXPECT_FLOAT_EQ(TovixAlgCoreMathAtan2(1.0f, -1.0f), static_cast<float>(std::atan2(1.0, -1.0)));
    EXPECT_FLOAT_EQ(TovixAlgCoreMathFmod(-7.5f, 2.0f), -1.5f);
    EXPECT_FLOAT_EQ(TovixAlgCoreMathPow(2.0f, 0.5f), std::sqrt(2.0f));
    EXPECT_EQ(TovixAlgCoreMathMax(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(TovixAlgCoreMathMin(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(TovixAlgCoreMathLog10(0.0f), -kInf);
}

TEST(MathsFrames, MillisecondsAndFramesTable)
{
    struct Case
    {
        float ms;
        float fs;
        int F;
        int frames;
    };
    // 500 ms at 44100 is 22050, and divided by 64 that is 344.53, rounded to 345. Negative times
    // mirror the positive ones, and a huge time saturates.
    const Case cases[] = {
        {10.0f, 48000.0f, 1, 480},
        {10.0f, 44100.0f, 64, 7}, // 6.890625
        {-10.0f, 44100.0f, 64, -7},
        {500.0f, 44100.0f, 64, 345},
        {0.0f, 44100.0f, 64, 0},
        {1e30f, 44100.0f, 64, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TovixAlgCoreMathMsToFrames(c.ms, c.fs, c.F), c.frames) << c.ms << " " << c.fs << " " << c.F;

    // About 10.1587 ms. The round trip below works because the way back rounds to the nearest
    // count, which absorbs a float error far smaller than half a frame.
    EXPECT_NEAR(TovixAlgCoreMathFramesToMs(7, 44100.0f, 64), 7.0 * 1000.0 / 44100.0 * 64.0, 1e-4);
    // Frames -> ms -> frames is the identity for counts well inside the float range.
    for (int frames : {0, 1, 7, 689, 100000})
        EXPECT_EQ(TovixAlgCoreMathMsToFrames(TovixAlgCoreMathFramesToMs(frames, 44100.0f, 64), 44100.0f, 64), frames);
}

// The two dB/s conversion pairs are each other's inverse; the reference is
// the closed form in double precision.  Tolerance: a few float roundings of
// a value near 1 (relative 1e-6) and, for the smoothing constant, the
// cancellation in 1 - a (absolute 1e-7 on a, scaled to dB/s by fs / F).
TEST(MathsFrames, DecibelPerSecondPairsAreInverse)
{
    struct Case
    {
        float value; // dB/s
        float fs;
        int F;
    };
    const Case cases[] = {
        {6.0f, 1.0f, 1},       {-6.0f, 1.0f, 1},      {20.0f, 44100.0f, 64}, {-3.0f, 48000.0f, 128},
        {100.0f, 16000.0f, 32}, {0.5f, 44100.0f, 256}, {0.0f, 44100.0f, 64},
    };
    for (const Case& c : cases)
    {
        // The power of ten for one step: 20 dB/s at 44100 with F = 64 gives 1 * 64 / 44100 =
        // 0.001451, hence a factor of about 1.003347 and a smoothing of about 0.003336.
        const double exponent = static_cast<double>(c.value) / 20.0 * c.F / c.fs;
        const float factor = TovixAlgCoreMathDbPerSecondToFactor(c.value, c.fs, c.F);
        EXPECT_NEAR(factor, std::pow(10.0, exponent), 1e-6 * std::pow(10.0, exponent)) << c.value;
        // A small error in the factor is magnified by 20 / ln(10) * fs / F on the way back. At
        // 44100 and 64 that is about 5985, so 2e-7 becomes about 0.0012 dB/s.
        EXPECT_NEAR(TovixAlgCoreMathFactorToDbPerSecond(factor, c.fs, c.F), c.value,
                    1e-5 + 2e-7 * 20.0 / std::log(10.0) * c.fs / c.F)
            << c.value;

        const float smoothing = TovixAlgCoreMathDbPerSecondToSmoothing(c.value, c.fs, c.F);
        EXPECT_NEAR(smoothing, 1.0 - std::pow(10.0, -exponent), 2e-7) << c.value;
        // The inverse takes the logarithm of 1 - smoothing, so the same error weighs more as the
        // smoothing nears 1. That explains the extra divisor in the tolerance.
        EXPECT_NEAR(TovixAlgCoreMathSmoothingToDbPerSecond(smoothing, c.fs, c.F), c.value,
                    1e-5 + 2e-7 * 20.0 / std::log(10.0) * c.fs / c.F / (1.0 - smoothing))
            << c.value;
    }
    // With fs and F both 1 the conversion reduces to 10^(6 / 20) = 1.99526, a fixed check
    // independent of the formula above.
    EXPECT_NEAR(TovixAlgCoreMathDbPerSecondToFactor(6.0f, 1.0f, 1), 1.99526, 1e-5);
    EXPECT_NEAR(TovixAlgCoreMathFactorToDbPerSecond(1.99526f, 1.0f, 1), 6.0, 1e-4);
    // A muted gain (-inf dB) and its way back.
    EXPECT_EQ(TovixAlgCoreMathDbPerSecondToFactor(-kInf, 1.0f, 1), 0.0f);
    EXPECT_EQ(TovixAlgCoreMathFactorToDbPerSecond(0.0f, 1.0f, 1), -kInf);
    EXPECT_EQ(TovixAlgCoreMathDbPerSecondToSmoothing(kInf, 44100.0f, 64), 1.0f);
    // A smoothing of 1 leaves log10(0), so the way back is infinite. Equality is used because a
    // tolerance has no meaning between infinities.
    EXPECT_EQ(TovixAlgCoreMathSmoothingToDbPerSecond(1.0f, 44100.0f, 64), kInf);
    // Decibels here follow the amplitude convention: 20 * log10(0.5) = -6.0206.
    EXPECT_NEAR(TovixAlgCoreMathDbToLinear(-6.0206f), 0.5, 1e-6);
    EXPECT_NEAR(TovixAlgCoreMathLinearToDb(0.5f), -6.0206, 1e-4);
}

TEST(MathsComplex, OperationsMatchDoubleReference)
{
    const tTovixAlgCoreComplex a{1.5f, -2.0f};
    const tTovixAlgCoreComplex b{-0.5f, 3.0f};
    tTovixAlgCoreComplex r{};

    // (1.5 - 2i) * (-0.5 + 3i) = 5.25 + 5.5i.
    TovixAlgCoreMathComplexMult(&a, &b, &r);
    EXPECT_FLOAT_EQ(r.re, 1.5f * -0.5f - (-2.0f * 3.0f));
    EXPECT_FLOAT_EQ(r.im, -2.0f * -0.5f + 1.5f * 3.0f);
    tTovixAlgCoreComplex inPlace = a;
    TovixAlgCoreMathComplexMultAssign(&inPlace, &b);
    EXPECT_EQ(inPlace.re, r.re);
    EXPECT_EQ(inPlace.im, r.im);
    // Aliased destination: the result must not feed into its own second part.
    inPlace = a;
    // The square is -1.75 - 6i. Storing the real part before computing the imaginary one would use
    // -1.75 in place of 1.5 and give 7.
    TovixAlgCoreMathComplexMult(&inPlace, &inPlace, &inPlace);
    EXPECT_FLOAT_EQ(inPlace.re, 1.5f * 1.5f - 4.0f);
    EXPECT_FLOAT_EQ(inPlace.im, 2.0f * 1.5f * -2.0f);

    // The second operand is the conjugated one: the result is -6.75 - 3.5i, and conjugating the
    // first instead would flip the imaginary sign.
    TovixAlgCoreMathComplexMultConj(&a, &b, &r);
    EXPECT_FLOAT_EQ(r.re, 1.5f * -0.5f + (-2.0f * 3.0f));
    EXPECT_FLOAT_EQ(r.im, -2.0f * -0.5f - 1.5f * 3.0f);

    TovixAlgCoreMathComplexDiv(&a, &b, &r);
    const double den = 0.25 + 9.0;
    EXPECT_NEAR(r.re, (1.5 * -0.5 + -2.0 * 3.0) / den, 1e-6);
    EXPECT_NEAR(r.im, (-2.0 * -0.5 - 1.5 * 3.0) / den, 1e-6);
    const tTovixAlgCoreComplex zero{0.0f, 0.0f};
    // Division by complex zero yields 0 in both parts. The variable still holds the nonzero
    // quotient from before, so the zeros must have been written by this call.
    TovixAlgCoreMathComplexDiv(&a, &zero, &r);
    EXPECT_EQ(r.re, 0.0f);
    EXPECT_EQ(r.im, 0.0f);

    TovixAlgCoreMathComplexDivByReal(&a, 0.25f, &r);
    EXPECT_FLOAT_EQ(r.re, 6.0f);
    EXPECT_FLOAT_EQ(r.im, -8.0f);
    // For a zero real divisor just finiteness is required, and no particular value is fixed.
    TovixAlgCoreMathComplexDivByReal(&a, 0.0f, &r);
    EXPECT_TRUE(std::isfinite(r.re) && std::isfinite(r.im));

    EXPECT_FLOAT_EQ(TovixAlgCoreMathComplexAbs({3.0f, -4.0f}), 5.0f);
    EXPECT_FLOAT_EQ(TovixAlgCoreMathComplexAbsSquared({3.0f, -4.0f}), 25.0f);
    EXPECT_FLOAT_EQ(TovixAlgCoreMathComplexL1Norm({3.0f, -4.0f}), 7.0f);
    // For this input the approximation equals the L1 norm, 3 + 4 = 7, well above the true
    // magnitude of 5.
    EXPECT_FLOAT_EQ(TovixAlgCoreMathComplexAbsApprox({3.0f, -4.0f}), 7.0f);

    // Scaling works in place, so it gets a copy; the unchanged operand is needed again below.
    tTovixAlgCoreComplex c = a;
    TovixAlgCoreMathComplexScale(&c, 2.0f);
    EXPECT_EQ(c.re, 3.0f);
    EXPECT_EQ(c.im, -4.0f);
    TovixAlgCoreMathComplexScaleToDest(-1.0f, &a, &r);
    EXPECT_EQ(r.re, -1.5f);
    EXPECT_EQ(r.im, 2.0f);
    tTovixAlgCoreComplex acc{1.0f, 1.0f};
    const float s = 2.0f;
    // Adds the scaled operand to what is already there: 1 + 2 * 1.5 = 4 and 1 + 2 * -2 = -3.
    TovixAlgCoreMathComplexMultAccScalar(&s, &a, &acc);
    EXPECT_EQ(acc.re, 4.0f);
    EXPECT_EQ(acc.im, -3.0f);
}

TEST(MathsGeometry, DistanceAndSpherical)
{
    tTovixAlgCorePosition3D origin{};
    // At the origin z / distance would be 0 / 0, so the angles need a defined result, and that is
    // 0.
    TovixAlgCoreMathPosition3DToSpherical(&origin);
    EXPECT_EQ(origin.fDistance, 0.0f);
    EXPECT_EQ(origin.fAzimuth, 0.0f);
    EXPECT_EQ(origin.fPolarAngle, 0.0f);

    // The distance is sqrt(1 + 1 + 2) = 2 and z / distance is 0.7071, so both angles come to 45
    // degrees. The trailing zeros are the spherical fields, which the call fills in place.
    tTovixAlgCorePosition3D p{1.0f, 1.0f, std::sqrt(2.0f), 0, 0, 0};
    TovixAlgCoreMathPosition3DToSpherical(&p);
    EXPECT_FLOAT_EQ(p.fDistance, 2.0f);
    EXPECT_FLOAT_EQ(p.fAzimuth, static_cast<float>(M_PI / 4));
    EXPECT_FLOAT_EQ(p.fPolarAngle, static_cast<float>(M_PI / 4));

    const tTovixAlgCorePosition3D q{4.0f, 5.0f, 2.0f + std::sqrt(2.0f), 0, 0, 0};
    // The point converted above is used again, so this also relies on the conversion leaving its
    // Cartesian coordinates intact: 9 + 16 + 4 = 29.
    EXPECT_FLOAT_EQ(TovixAlgCoreMathDistance3D(&p, &q), std::sqrt(29.0f)); // (3, 4, 2)
}
