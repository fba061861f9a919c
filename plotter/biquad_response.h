#ifndef TOVIX_PLOTTER_BIQUAD_RESPONSE_H
#define TOVIX_PLOTTER_BIQUAD_RESPONSE_H

// Response of one second-order section at one normalised angular frequency,
// as the static plots evaluate it (double precision):
//   H(w) = (b0 + b1 e^-jw + b2 e^-j2w) / (1 + s a1 e^-jw + s a2 e^-j2w)
// with s = +1 for cascades that subtract their denominator terms (the biquad
// cascade) and s = -1 for those that add them (the sample-rate converters).
// The quotient is formed as B conj(D) / (|D|^2 + 1e-20) and the magnitude as
// sqrt(|H|^2 + 1e-20), so a zero on the unit circle gives a floor of -200 dB
// instead of a logarithm of 0.  The phase lies in (-pi, pi].

#include <cmath>

struct TovixSectionResponse
{
    double dMagnitude;
    double dPhase;  // radians
};

inline TovixSectionResponse tovixSectionResponse(double b0, double b1, double b2, double a1, double a2,
                                                 double dDenominatorSign, double dOmega)
{
    const double c1 = std::cos(dOmega), s1 = -std::sin(dOmega);
    const double c2 = std::cos(2.0 * dOmega), s2 = -std::sin(2.0 * dOmega);
    const double dBr = b0 + b1 * c1 + b2 * c2;
    const double dBi = b1 * s1 + b2 * s2;
    const double dDr = 1.0 + dDenominatorSign * (a1 * c1 + a2 * c2);
    const double dDi = dDenominatorSign * (a1 * s1 + a2 * s2);
    const double dNorm = dDr * dDr + dDi * dDi + 1e-20;
    const double dRe = (dBr * dDr + dBi * dDi) / dNorm;
    const double dIm = (dBi * dDr - dBr * dDi) / dNorm;
    TovixSectionResponse r;
    r.dMagnitude = std::sqrt(dRe * dRe + dIm * dIm + 1e-20);
    if (dRe == 0.0 && dIm == 0.0)
        r.dPhase = 0.0;  // no phase at an exact zero (atan would give NaN)
    else
    {
        r.dPhase = std::atan(dIm / dRe);
        if (dRe < 0.0)
            r.dPhase += dIm > 0.0 ? M_PI : -M_PI;
    }
    return r;
}

// Level in dB of a section's magnitude, taken of the single-precision value
// as the plots show it.
inline double tovixSectionLevel(double dMagnitude)
{
    return 20.0 * std::log10(static_cast<float>(dMagnitude));
}

#endif
