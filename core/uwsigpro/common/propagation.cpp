/*
 * Computes how sound is weakened by sea water and reflected at the bottom and the surface. The
 * absorption and the surface models first turn an FFT bin into a frequency; the bottom reflection
 * does not depend on frequency and maps a bottom type and angle to the two arguments of the
 * general fluid-interface formula. No state is kept between calls.
 */
#include "core/uwsigpro/common/propagation.h"

#include <cmath>

#include "core/runtime/maths.h"

namespace
{

const double kPi = 3.14159265358979323846;

// Density ratio m (bottom to water) and n^2 (water's to bottom's sound
// speed, squared) of the bottom types 0 .. 7.
const T_FLOAT kDensityRatio[] = {1.5f, 1.7f, 1.9f, 2.0f, 2.1f, 2.2f, 2.4f, 2.7f};
// Indexed by bottom type in parallel with the density table. The type count is taken from the
// density table alone, so both must grow together.
const T_FLOAT kSpeedRatioSquared[] = {1.0f,        0.9070295f, 0.82644624f, 0.6944444f,
                                      0.59171593f, 0.390625f,  0.25f,       0.08163265f};
const int kNumBottomTypes = int(sizeof(kDensityRatio) / sizeof(kDensityRatio[0]));

// Bin k in Hz: k = 100 of 1000 at 48000 Hz gives 4800. The division is done in double, as an
// integer one would give 0 for each bin below the length; a length of 0 yields 0 Hz.
double frequency(T_INT k, T_FLOAT fSampleRate, T_INT iFftLength)
{
    return iFftLength != 0 ? double(k) / double(iFftLength) * fSampleRate : 0.0;
}

}  // namespace

T_FLOAT TovixAlgCoreUwsigproCommonSeaWaterAbsorption(T_FLOAT fDistance, T_INT k, T_FLOAT fSampleRate,
                                                     T_INT iFftLength)
{
    const double f = frequency(k, fSampleRate, iFftLength) / 1000.0;  // kHz
    const double f2 = f * f;
    // The coefficients expect kHz. At 10 kHz the terms are about 0.109 + 0.0033 + 1.048 + 0.03 =
    // 1.19 dB/km; at 0 Hz only the constant 0.0033 remains.
    const double alpha = 0.11 * f2 / (1.0 + f2) + 0.0033 + 44.0 * f2 / (4100.0 + f2) + 0.0003 * f2;  // dB/km
    return T_FLOAT(std::pow(10.0, -alpha * (double(fDistance) / 1000.0) / 10.0));
}

tTovixAlgCoreComplex TovixAlgCoreUwsigproCommonFluidReflectionCoefficient(T_FLOAT x, T_FLOAT y)
{
    tTovixAlgCoreComplex r;
    if (y >= 0.0f)
    {
        const T_FLOAT s = std::sqrt(y);
        const T_FLOAT den = x + s;
        r.re = den != 0.0f ? (x - s) / den : -1.0f;
        r.im = 0.0f;
        return r;
    }
    // Here s is above 0, so the divisor cannot vanish even for x = 0. Numerator and divisor are
    // conjugates, which leaves a pure phase shift: x = 1, y = -1 gives -j.
    const T_FLOAT s = std::sqrt(-y);
    const tTovixAlgCoreComplex a = {x, -s};
    const tTovixAlgCoreComplex b = {x, s};
    TovixAlgCoreMathComplexDiv(&a, &b, &r);
    return r;
}

tTovixAlgCoreComplex TovixAlgCoreUwsigproCommonBottomReflection(T_FLOAT fGrazingAngle, int eBottomType)
{
    if (eBottomType < 0 || eBottomType >= kNumBottomTypes)
        return tTovixAlgCoreComplex{1.0f, 0.0f};
    const T_FLOAT c = std::cos(fGrazingAngle);
    const T_FLOAT x = kDensityRatio[eBottomType] * std::sin(fGrazingAngle);
    // y turns negative once cos^2 of the grazing angle exceeds the table value, for type 2 below
    // about 24.6 degrees, and reflection is then total. At vertical incidence the same type gives
    // x = 1.9, sqrt(y) = 0.909 and a coefficient of about 0.35.
    const T_FLOAT y = kSpeedRatioSquared[eBottomType] - c * c;
    return TovixAlgCoreUwsigproCommonFluidReflectionCoefficient(x, y);
}

// The models read different arguments: Rayleigh uses the angle, fSigma and the sound speed,
// Schulkin-Marsh the mean roughness, Beckmann-Spizzichino the angle and the wind speed; all three
// use the frequency.
T_FLOAT TovixAlgCoreUwsigproCommonSurfaceReflection(T_FLOAT fGrazingAngle, T_FLOAT fWindSpeed, T_FLOAT fSigma,
                                                    T_FLOAT fMeanRoughness, T_FLOAT fSoundSpeed, T_INT k,
                                                    T_FLOAT fSampleRate, T_INT iFftLength, int eModel)
{
    const double f = frequency(k, fSampleRate, iFftLength);
    switch (eModel)
    {
    case TOVIX_UWSIGPRO_SURFACE_RAYLEIGH:
    {
        // A smooth surface (fSigma = 0) gives g = 0 and a factor of -1, a full reflection with
        // inverted sign. With 1000 Hz, 0.1 m, a sine of 0.5 and 1500 m/s, g is about 0.419 and the
        // factor about -0.916.
        const double g = 4.0 * kPi * f * fSigma * std::sin(double(fGrazingAngle)) / fSoundSpeed;
        return T_FLOAT(-std::exp(-0.5 * g * g));
    }
    case TOVIX_UWSIGPRO_SURFACE_SCHULKIN_MARSH:
    {
        const double x = f * fMeanRoughness;
        if (x < 4.2691)
            return T_FLOAT(-1.0 - x * x / 17.1396);
        return T_FLOAT(-std::pow(10.0, -1.59 * std::sqrt(x) / 10.0));
    }
    case TOVIX_UWSIGPRO_SURFACE_BECKMANN_SPIZZICHINO:
    {
        // The angle from the vertical: a grazing angle of 0 becomes pi/2, and vertical incidence
        // becomes about 0.
        const T_FLOAT thetaP = T_FLOAT(kPi / 2.0 - double(fGrazingAngle));
        const double a = 500.0 / (2.6 * fWindSpeed + 3.0);
        const double q = 1.16e-5 * f * double(fWindSpeed) * fWindSpeed;
        const double g = 0.3 + 0.7 / (1.0 + 0.01 * q * q);
        const double s = std::sin(double(thetaP));
        // sin(t) / t tends to 1 at normal incidence (t = 0).
        const double sinc = thetaP != 0.0f ? s / thetaP : 1.0;
        const double v = 1.0 - s + std::exp(-a * double(thetaP) * thetaP / 4.0) * sinc / std::sqrt(kPi * a);
        return T_FLOAT(std::sqrt(v) - g);
    }
    default:
        return 1.0f;
    }
}
