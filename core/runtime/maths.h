#ifndef TOVIX_CORE_RUNTIME_MATHS_H
#define TOVIX_CORE_RUNTIME_MATHS_H

// Scalar and complex maths of the core, in single precision, with one set of
// conventions for rounding (halves away from zero), decibels and the
// conversion between times, frames and per-frame constants.
//
// Sample rates fs are floats in Hz, frame shifts F ints (samples per frame).
// A smoothing constant a is the weight of the new value in the per-frame
// smoother y += a (x - y); its dB-per-second form says how fast it forgets.

#include "core/runtime/types.h"

typedef struct tTovixAlgCorePosition3D
{
    T_FLOAT fX;
    T_FLOAT fY;
    T_FLOAT fZ;
    T_FLOAT fDistance;   // from the origin
    T_FLOAT fAzimuth;    // radians
    T_FLOAT fPolarAngle; // radians
} tTovixAlgCorePosition3D;

T_FLOAT TovixAlgCoreMathAbs(T_FLOAT x);
T_INT TovixAlgCoreMathAbsInt(T_INT x);
T_FLOAT TovixAlgCoreMathAcos(T_FLOAT x);
T_FLOAT TovixAlgCoreMathAtan2(T_FLOAT y, T_FLOAT x);
T_INT TovixAlgCoreMathCeil(T_FLOAT x);
T_FLOAT TovixAlgCoreMathCos(T_FLOAT x);
T_FLOAT TovixAlgCoreMathExp(T_FLOAT x);
T_INT TovixAlgCoreMathFloatToInt(T_FLOAT x);
T_FLOAT TovixAlgCoreMathFmod(T_FLOAT a, T_FLOAT b);
T_FLOAT TovixAlgCoreMathLn(T_FLOAT x);
T_FLOAT TovixAlgCoreMathLog10(T_FLOAT x);
T_FLOAT TovixAlgCoreMathLog2(T_FLOAT x);
T_FLOAT TovixAlgCoreMathMax(T_FLOAT a, T_FLOAT b);
T_FLOAT TovixAlgCoreMathMin(T_FLOAT a, T_FLOAT b);
T_INT TovixAlgCoreMathModulo(T_INT a, T_INT b);
T_FLOAT TovixAlgCoreMathPow(T_FLOAT base, T_FLOAT exponent);
T_FLOAT TovixAlgCoreMathPow10(T_FLOAT x);
T_FLOAT TovixAlgCoreMathPow2(T_FLOAT x);
T_INT TovixAlgCoreMathRound(T_FLOAT x);
T_FLOAT TovixAlgCoreMathSin(T_FLOAT x);
T_FLOAT TovixAlgCoreMathSqrt(T_FLOAT x);
T_FLOAT TovixAlgCoreMathSquare(T_FLOAT x);
T_FLOAT TovixAlgCoreMathTan(T_FLOAT x);

T_FLOAT TovixAlgCoreMathComplexAbs(tTovixAlgCoreComplex c);
T_FLOAT TovixAlgCoreMathComplexAbsSquared(tTovixAlgCoreComplex c);
T_FLOAT TovixAlgCoreMathComplexL1Norm(tTovixAlgCoreComplex c);
T_FLOAT TovixAlgCoreMathComplexAbsApprox(tTovixAlgCoreComplex c);
void TovixAlgCoreMathComplexMult(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* dst);
void TovixAlgCoreMathComplexMultAssign(tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b);
void TovixAlgCoreMathComplexMultConj(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* dst);
// dst = a * conj(b) / (|b|^2 + 1e-10): finite (zero) for b = 0.
void TovixAlgCoreMathComplexDiv(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, tTovixAlgCoreComplex* dst);
void TovixAlgCoreMathComplexDivByReal(const tTovixAlgCoreComplex* a, T_FLOAT d, tTovixAlgCoreComplex* dst);
void TovixAlgCoreMathComplexScale(tTovixAlgCoreComplex* c, T_FLOAT s);
void TovixAlgCoreMathComplexScaleToDest(T_FLOAT s, const tTovixAlgCoreComplex* c, tTovixAlgCoreComplex* dst);
void TovixAlgCoreMathComplexMultAccScalar(const T_FLOAT* s, const tTovixAlgCoreComplex* c, tTovixAlgCoreComplex* acc);

T_FLOAT TovixAlgCoreMathDistance3D(const tTovixAlgCorePosition3D* a, const tTovixAlgCorePosition3D* b);
void TovixAlgCoreMathPosition3DToSpherical(tTovixAlgCorePosition3D* p);

T_FLOAT TovixAlgCoreMathFramesToMs(T_INT iCount, T_FLOAT fs, T_INT F);
T_INT TovixAlgCoreMathMsToFrames(T_FLOAT t, T_FLOAT fs, T_INT F);
T_FLOAT TovixAlgCoreMathFactorToDbPerSecond(T_FLOAT a, T_FLOAT fs, T_INT F);
T_FLOAT TovixAlgCoreMathDbPerSecondToFactor(T_FLOAT d, T_FLOAT fs, T_INT F);
T_FLOAT TovixAlgCoreMathSmoothingToDbPerSecond(T_FLOAT a, T_FLOAT fs, T_INT F);
T_FLOAT TovixAlgCoreMathDbPerSecondToSmoothing(T_FLOAT d, T_FLOAT fs, T_INT F);

// Linear amplitude of x dB and back (the one dB conversion of the program).
T_FLOAT TovixAlgCoreMathDbToLinear(T_FLOAT fDb);
T_FLOAT TovixAlgCoreMathLinearToDb(T_FLOAT fLinear);

#endif
