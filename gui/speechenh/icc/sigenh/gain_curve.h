#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_GAIN_CURVE_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_GAIN_CURVE_H
// Static gain characteristics of the noise-reduction pages: the gains a
// recursive Wiener rule G = max(floor, 1 - beta / (g SNR)) gives over an
// SNR grid of n points from 0 dB in steps of 20 / n dB, where g is the last
// gain but at least 0.5.  Rising, the SNR walks up from g = 0.5; falling, it
// walks down from g = 1, which shows the rule's hysteresis.  With bPlain the
// rule is the plain Wiener characteristic G = max(floor, 1 - beta / SNR).

#include "core/runtime/types.h"

enum tSigenhGainCurve
{
    kSigenhGainRising = 0,
    kSigenhGainFalling,
    kSigenhGainPlain
};

void sigenhGainCurve(T_FLOAT fBeta, T_FLOAT fFloor, tSigenhGainCurve eKind, T_FLOAT* pfGain, int n);

#endif
