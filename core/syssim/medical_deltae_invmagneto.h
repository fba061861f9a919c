#ifndef TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_INVMAGNETO_H
#define TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_INVMAGNETO_H
// Inverse magnetostriction curve of the delta-E sensor model: the lowpassed
// flux density B (T) becomes, sample by sample and sensor by sensor, the
// momentary resonance frequency (Hz) through a Newton polynomial of degree
// n over the nodes x_0 < ... < x_n,
//   p(x) = c_0 + c_1 (x - x_0) + ... + c_n (x - x_0)...(x - x_{n-1}),
// the input being clamped to [x_0, x_n] (the clamped value is written back
// into the caller's input).
//
// Curves come from (a) the built-in five-point curve, (b) per-sensor Newton
// coefficients in "syssim_medical_mesim_deltae_invmagneto.ini" (in dB with
// a sign flag), or (c) with bLoadMagnetostriction the measured curves of a
// curve file (default "inv_magnetostriction.ini", keys without prefix,
// sensors and points counted from 1), sampled at n + 1 nodes and turned
// into Newton coefficients by divided differences.  A curve file is outside
// input: a relative name must stay inside the configuration folder, its
// axes must have equal lengths between max(2, n + 1) and 10^5 points, a
// non-zero iPreFactor and strictly ascending finite nodes; otherwise an
// error names the fault and every sensor keeps the built-in curve (degree 4,
// operation point 7372 Hz).  Sensors the file does not describe repeat the
// described ones in turn.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/medical_curve_file.h"

enum
{
    TOVIX_DELTAE_INVMAGNETO_BUILTIN_ORDER = 4,
    TOVIX_DELTAE_INVMAGNETO_MAX_ORDER = TOVIX_SYSSIM_CURVE_MAX_ORDER,
    TOVIX_DELTAE_INVMAGNETO_MAX_POINTS = TOVIX_SYSSIM_CURVE_MAX_POINTS,
    TOVIX_DELTAE_INVMAGNETO_PATH_SIZE = TOVIX_SYSSIM_CURVE_PATH_SIZE
};

typedef struct tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_BOOL bLoadMagnetostriction;      // curves from the curve file
    T_FLOAT* pfReadIn;                 // [iReadInLength] one axis of one curve while reading
    T_FLOAT** ppfMagnetostrictionX;    // [R][n+1] nodes in T (float copy)
    double** ppdMagnetostrictionX;     // [R][n+1] nodes used in evaluation
    T_FLOAT** ppfMagnetostrictionY;    // [R][n+1] curve values at the nodes (only with a curve file)
    double* pdOperationPointTesla;     // [R]
    double* pdOperationPointFreq;      // [R] Hz
    T_INT* piOperationPointBIdx;       // [R] kept for the writer
    T_INT iPreFactor;
    T_INT iNumSensor;
    T_FLOAT fThresholdBias;            // default 0.0025, kept for the writer
    T_INT iMagnetostrictionLengthX;
    T_INT iMagnetostrictionLengthY;
    T_INT iPolynomialOrder;            // degree n
    T_FLOAT** pfPolynomialCoeff;       // [R][n+1] float copy (curve values after a curve file)
    double** ppdNewtonCoeff;           // [R][n+1] c_0..c_n
    T_BOOL** ppbNewtonCoeffPositive;   // [R][n+1]
    double** ppdInvmagnetoIn;          // [R][iFrameshift] last input (before clamping)
    double** ppdInvmagnetoOut;         // [R][iFrameshift] last output
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // Curve-file name as configured (written back unchanged).  The curve
    // file is read node by node (only the n + 1 sampled points of each
    // axis), so pfReadIn stays null and iReadInLength 0.
    char pcFileMagnetostriction[TOVIX_DELTAE_INVMAGNETO_PATH_SIZE];
    T_INT iReadInLength;
} tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoGetType();

tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps,
                                                           double** ppdIn, double** ppdOut);
int TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoReset(tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps);
int TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps);

// Checks a curve file (already loaded) for R sensors and degree n without
// keeping anything: 0 when usable, else -1 with the reason (level 3).  The
// reader of the file and its fuzz target share it.
struct tTovixAlgCoreConfig;
int TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoCheckCurveFile(const tTovixAlgCoreConfig* psFile, int iNumChannels,
                                                                 int iOrder, const char* pcFileName);

#endif
