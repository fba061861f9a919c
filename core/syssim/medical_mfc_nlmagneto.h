#ifndef TOVIX_CORE_SYSSIM_MEDICAL_MFC_NLMAGNETO_H
#define TOVIX_CORE_SYSSIM_MEDICAL_MFC_NLMAGNETO_H
// Nonlinear magnetostriction of the MFC sensor model: the flux density B (T)
// becomes, sample by sample and sensor by sensor, the sensor's deflection
// through a Newton polynomial of degree n over the nodes x_0 < ... < x_n,
//   p(x) = c_0 + c_1 (x - x_0) + ... + c_n (x - x_0)...(x - x_{n-1}),
// the input being clamped to [x_0, x_n] (the clamped value is written back
// into the caller's input).
//
// Curves come from (a) the built-in twelve-node curve (degree 11, every
// sensor), (b) per-sensor coefficients and nodes in
// "syssim_medical_mesim_mfc_nlmagneto.ini" (magnitudes in dB with a sign
// flag), or (c) with bLoadMagnetostriction the measured curves of a curve
// file (default "magnetostriction.ini", keys without prefix, sensors and
// points from 1) sampled at n + 1 nodes (n = iPolynomialOrder of the module
// file, 1 .. 32) and turned into Newton coefficients by divided differences.
// A curve file is outside input and checked as the other sensor models'
// curve files are (medical_curve_file.h); a fault, a missing file or a file
// describing no sensor leaves every sensor on the built-in curve of degree 11.
// Without a curve file the degree is always 11.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_curve_file.h"

enum
{
    TOVIX_MFC_NLMAGNETO_BUILTIN_ORDER = 11
};

typedef struct tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL bLoadMagnetostriction;     // curves from the curve file
    T_FLOAT* pfReadIn;                // stays null: the curve file is read node by node
    T_FLOAT** ppfMagnetostrictionX;   // [R][n+1] nodes in T
    double** ppdMagnetostrictionX;    // [R][n+1] nodes used in evaluation
    T_FLOAT** ppfMagnetostrictionY;   // [R][n+1] curve values at the nodes (curve file only)
    T_INT iPreFactor;
    T_INT iNumSensor;
    T_INT iMagnetostrictionLengthX;
    T_INT iMagnetostrictionLengthY;
    T_INT iPolynomialOrder;           // degree n, 11 without a curve
    T_FLOAT** ppfNewtonCoeff;         // [R][n+1] coefficients (curve values after a curve file)
    double** ppdNewtonCoeff;          // [R][n+1] c_0..c_n used in evaluation
    T_BOOL** ppbNewtonCoeffPositive;  // [R][n+1]
    double** ppdNlmagnetoIn;          // [R][iFrameshift] last input (before clamping)
    double** ppdNlmagnetoOut;         // [R][iFrameshift] last output
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // Curve-file name as configured, written back unchanged.
    char pcFileMagnetostriction[TOVIX_SYSSIM_CURVE_PATH_SIZE];
} tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoGetType();

tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
// ppdIn is clamped in place; ppdOut receives p(x).
void TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoProcess(tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps, double** ppdIn,
                                                       double** ppdOut);
int TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoReset(tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps);
int TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps);

#endif
