/*
 * Computes scalar, complex, 3D-position and unit-conversion results in stateless functions that
 * keep nothing between calls. Float results that become integers all pass through one saturating
 * helper, so ceiling, rounding and frame counts share its handling of NaN and overflow. Complex
 * results go to caller-supplied storage. The rate conversions come in inverse pairs that need the
 * same fs and F both ways.
 */
#include "core/runtime/maths.h"

#include <climits>
#include <cmath>

namespace {

// Float-to-int conversion without undefined behaviour: values beyond the int
// range (also infinities from a configuration value "inf") saturate, NaN
// gives 0.
T_INT saturateToInt(double x)
{
    // NaN has to be caught first: it fails both range comparisons and would reach the cast, which
    // is undefined for it.
    if (std::isnan(x))
        return 0;
    // The cast truncates towards zero, so the limits are the first whole values outside int:
    // -2147483648.5 still passes and gives INT_MIN.
    if (x >= 2147483648.0)
        return INT_MAX;
    if (x <= -2147483649.0)
        return INT_MIN;
    return static_cast<T_INT>(x);
}

} // namespace

T_FLOAT TovixAlgCoreMathAbs(T_FLOAT x) { return std::fabs(x); }
// -INT_MIN does not fit an int, so that one input gives INT_MAX.
T_INT TovixAlgCoreMathAbsInt(T_INT x) { return x == INT_MIN ? INT_MAX : (x < 0 ? -x : x); }
T_FLOAT TovixAlgCoreMathAcos(T_FLOAT x) { return std::acos(x); }
T_FLOAT TovixAlgCoreMathAtan2(T_FLOAT y, T_FLOAT x) { return std::atan2(y, x); }
T_INT TovixAlgCoreMathCeil(T_FLOAT x) { return saturateToInt(std::ceil(static_cast<double>(x))); }
T_FLOAT TovixAlgCoreMathCos(T_FLOAT x) { return std::cos(x); }
T_FLOAT TovixAlgCoreMathExp(T_FLOAT x) { return std::exp(x); }
T_INT TovixAlgCoreMathFloatToInt(T_FLOAT x) { return saturateToInt(static_cast<double>(x)); }
T_FLOAT TovixAlgCoreMathFmod(T_FLOAT a, T_FLOAT b) { return std::fmod(a, b); }
T_FLOAT TovixAlgCoreMathLn(T_FLOAT x) { return std::log(x); }
T_FLOAT TovixAlgCoreMathLog10(T_FLOAT x) { return std::log10(x); }
T_FLOAT TovixAlgCoreMathLog2(T_FLOAT x) { return static_cast<T_FLOAT>(static_cast<double>(std::log(x)) * 1.442695041); }
// A NaN in either argument makes the comparison false and b is returned: NaN in a is dropped, NaN
// in b comes through. The minimum behaves the same way.
T_FLOAT TovixAlgCoreMathMax(T_FLOAT a, T_FLOAT b) { return a > b ? a : b; }
T_FLOAT TovixAlgCoreMathMin(T_FLOAT a, T_FLOAT b) { return a < b ? a : b; }
T_INT TovixAlgCoreMathModulo(T_INT a, T_INT b)
{
    // b = 0 and INT_MIN % -1 are undefined in C++; both give 0.
    return (b == 0 || b == -1) ? 0 : a % b;
}
T_FLOAT TovixAlgCoreMathPow(T_FLOAT base, T_FLOAT exponent) { return std::pow(base, exponent); }
T_FLOAT TovixAlgCoreMathPow10(T_FLOAT x) { return std::pow(10.0f, x); }
T_FLOAT TovixAlgCoreMathPow2(T_FLOAT x) { return std::exp2(x); }
T_FLOAT TovixAlgCoreMathSin(T_FLOAT x) { return std::sin(x); }
T_FLOAT TovixAlgCoreMathSqrt(T_FLOAT x) { return std::sqrt(x); }
T_FLOAT TovixAlgCoreMathSquare(T_FLOAT x) { return x * x; }
T_FLOAT TovixAlgCoreMathTan(T_FLOAT x) { return std::tan(x); }

T_INT TovixAlgCoreMathRound(T_FLOAT x)
{
    // The half is added in double precision: in float, 0.49999997 + 0.5
    // rounds up to 1 and 8388609 + 0.5 to 8388610.
    const double shifted = x > 0 ? static_cast<double>(x) + 0.5 : static_cast<double>(x) - 0.5;
    // Truncation completes the rounding: 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives
    // -3. Zero takes the minus branch, and -0.5 truncates to 0.
    return saturateToInt(shifted);
}

T_FLOAT TovixAlgCoreMathComplexAbs(tTovixAlgCoreComplex c) { return std::sqrt(c.re * c.re + c.im * c.im); }
T_FLOAT TovixAlgCoreMathComplexAbsSquared(tTovixAlgCoreComplex c) { return c.re * c.re + c.im * c.im; }
T_FLOAT TovixAlgCoreMathComplexL1Norm(tTovixAlgCoreComplex c) { return std::fabs(c.re) + std::fabs(c.im); }
// Needs no square root but overestimates, by a factor of up to sqrt(2): 3+4i gives 7 instead of 5.
T_FLOAT TovixAlgCoreMathComplexAbsApprox(tTovixAlgCoreComplex c) { return TovixAlgCoreMathComplexL1Norm(c); }

void TovixAlgCoreMathComplexMult(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* dst)
{
    // Both parts are computed before either is written, so dst may be a or b; the assigning form
    // below depends on this.
    const T_FLOAT re = a->re * b->re - a->im * b->im;
    const T_FLOAT im = a->im * b->re + a->re * b->im;
    dst->re = re;
    dst->im = im;
}

void TovixAlgCoreMathComplexMultAssign(tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b)
{
    TovixAlgCoreMathComplexMult(a, b, a);
}

void TovixAlgCoreMathComplexMultConj(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* dst)
{
    // The conjugate is on b: (1+2i) with (3+4i) gives 11+2i, and swapping the operands flips the
    // sign of the imaginary part.
    const T_FLOAT re = a->re * b->re + a->im * b->im;
    const T_FLOAT im = a->im * b->re - a->re * b->im;
    dst->re = re;
    dst->im = im;
}

void TovixAlgCoreMathComplexDiv(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* dst)
{
    // The small term is lost in rounding when |b|^2 is near 1, but at |b|^2 = 1e-10 it halves the
    // quotient.
    const T_FLOAT denominator = static_cast<T_FLOAT>(static_cast<double>(b->re * b->re) + 1e-10 +
                                                     static_cast<double>(b->im * b->im));
    const T_FLOAT r = 1.0f / denominator;
    const T_FLOAT re = (a->re * b->re + a->im * b->im) * r;
    const T_FLOAT im = (a->im * b->re - a->re * b->im) * r;
    dst->re = re;
    dst->im = im;
}

void TovixAlgCoreMathComplexDivByReal(const tTovixAlgCoreComplex* a, T_FLOAT d, tTovixAlgCoreComplex* dst)
{
    // Unlike the complex division, d = 0 does not give zero here: a is scaled by about 1e10.
    const T_FLOAT r = 1.0f / static_cast<T_FLOAT>(static_cast<double>(d) + 1e-10);
    dst->re = a->re * r;
    dst->im = a->im * r;
}

void TovixAlgCoreMathComplexScale(tTovixAlgCoreComplex* c, T_FLOAT s)
{
    c->re *= s;
    c->im *= s;
}

void TovixAlgCoreMathComplexScaleToDest(T_FLOAT s, const tTovixAlgCoreComplex* c, tTovixAlgCoreComplex* dst)
{
    dst->re = s * c->re;
    dst->im = s * c->im;
}

void TovixAlgCoreMathComplexMultAccScalar(const T_FLOAT* s, const tTovixAlgCoreComplex* c, tTovixAlgCoreComplex* acc)
{
    // Adds to what acc already holds, so the caller sets its starting value.
    acc->re += *s * c->re;
    acc->im += *s * c->im;
}

T_FLOAT TovixAlgCoreMathDistance3D(const tTovixAlgCorePosition3D* a, const tTovixAlgCorePosition3D* b)
{
    const T_FLOAT dx = a->fX - b->fX;
    const T_FLOAT dy = a->fY - b->fY;
    const T_FLOAT dz = a->fZ - b->fZ;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void TovixAlgCoreMathPosition3DToSpherical(tTovixAlgCorePosition3D* p)
{
    p->fDistance = std::sqrt(p->fX * p->fX + p->fY * p->fY + p->fZ * p->fZ);
    // At the origin the polar angle would be acos(0/0), a NaN, so both angles are set to 0.
    if (p->fDistance == 0.0f)
    {
        p->fAzimuth = 0.0f;
        p->fPolarAngle = 0.0f;
        return;
    }
    // Azimuth runs from the x axis towards y, the polar angle from the positive z axis: (0, 1, 0)
    // gives pi/2 for both.
    p->fAzimuth = std::atan2(p->fY, p->fX);
    p->fPolarAngle = std::acos(p->fZ / p->fDistance);
}

T_FLOAT TovixAlgCoreMathFramesToMs(T_INT iCount, T_FLOAT fs, T_INT F)
{
    return static_cast<T_FLOAT>(iCount) * 1000.0f / fs * static_cast<T_FLOAT>(F);
}

T_INT TovixAlgCoreMathMsToFrames(T_FLOAT t, T_FLOAT fs, T_INT F)
{
    const T_FLOAT frames = t * 0.001f * fs / static_cast<T_FLOAT>(F);
    // Same rounding as above: 26 ms at fs = 16000 and F = 160 is 2.6 frames, giving 3, which
    // converts back to 30 ms.
    const double shifted = frames > 0 ? static_cast<double>(frames) + 0.5 : static_cast<double>(frames) - 0.5;
    return saturateToInt(shifted);
}

T_FLOAT TovixAlgCoreMathFactorToDbPerSecond(T_FLOAT a, T_FLOAT fs, T_INT F)
{
    // fs / F is the number of frames per second: a factor of 0.5 per frame is about -6.02 dB, at
    // 100 frames per second -602 dB per second.
    return 20.0f * std::log10(a) * fs / static_cast<T_FLOAT>(F);
}

T_FLOAT TovixAlgCoreMathDbPerSecondToFactor(T_FLOAT d, T_FLOAT fs, T_INT F)
{
    return std::pow(10.0f, d / 20.0f * static_cast<T_FLOAT>(F) / fs);
}

T_FLOAT TovixAlgCoreMathSmoothingToDbPerSecond(T_FLOAT a, T_FLOAT fs, T_INT F)
{
    // The old value keeps the weight 1 - a per frame, and the minus sign makes forgetting a
    // positive rate: a = 0.1 at 100 frames per second gives about 91.5. a = 1 gives infinity,
    // which the inverse turns back into 1.
    return -20.0f * std::log10(1.0f - a) * fs / static_cast<T_FLOAT>(F);
}

T_FLOAT TovixAlgCoreMathDbPerSecondToSmoothing(T_FLOAT d, T_FLOAT fs, T_INT F)
{
    return 1.0f - std::pow(10.0f, -d / 20.0f * static_cast<T_FLOAT>(F) / fs);
}

T_FLOAT TovixAlgCoreMathDbToLinear(T_FLOAT fDb)
{
    return std::pow(10.0f, fDb / 20.0f);
}

T_FLOAT TovixAlgCoreMathLinearToDb(T_FLOAT fLinear)
{
    // There is no floor: 0 gives minus infinity, which converts back to 0, and a negative input
    // gives NaN.
    return 20.0f * std::log10(fLinear);
}
