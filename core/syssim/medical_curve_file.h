#ifndef TOVIX_CORE_SYSSIM_MEDICAL_CURVE_FILE_H
#define TOVIX_CORE_SYSSIM_MEDICAL_CURVE_FILE_H
// Measured-curve files of the sensor models ("inv_magnetostriction.ini",
// "magnetostriction.ini", "resonance.ini", "mech_resonance.ini"): INI texts
// produced outside the system, keys without prefix, sensors and points
// counted from 1.  Everything here is shared by the models that read them.
//
// Names, taken from a module file: a relative name is read from the
// configuration folder and must stay inside it (a ".." component is
// refused); an absolute name is the user's choice.  A name that does not fit
// a path, or whose line may have been cut by the reader (255 bytes), is
// refused too.
#include "core/runtime/config.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_SYSSIM_CURVE_MAX_ORDER = 32,       // a Newton form above this is useless in double
    TOVIX_SYSSIM_CURVE_MAX_POINTS = 100000,  // points of one measured axis or curve
    TOVIX_SYSSIM_CURVE_PATH_SIZE = 256
};

// True when pcName may be opened; otherwise an error naming the module file
// pcModuleFile and the reason.  pcKey is the full key the name was read
// with (module key and key name), for the line-length check.
bool TovixAlgCoreSyssimCurveFileNameUsable(const char* pcName, const char* pcKey, const char* pcModuleFile);

// Opens the configured curve file; when it is refused or does not open, says
// so (level 2, "Change path in '<module file>' for '<default>'. Started ToVIX
// with default values! ") and opens the default name; when that fails too,
// "Want to load curves for ME Sim, but no data available!" (level 3) and
// "<default> couldn't be found" (level 2).  Null or the loaded file.  The
// name was read with the key pcPrefix + pcKeyName (module key and key name).
tTovixAlgCoreConfig* TovixAlgCoreSyssimCurveFileOpen(const char* pcConfigured, const char* pcPrefix,
                                                      const char* pcKeyName, const char* pcModuleFile,
                                                      const char* pcDefaultName);

// --- magnetostriction curves ("iNumSensor", "iPreFactor",
// "iSensor<s>MagnetostrictionLengthY/X", "fSensor<s>MagnetostrictionY/X<m>")

// 0-based point of an axis of iLength points that node k of n + 1 takes:
// trunc(k * h) with h = iLength / n in single precision; node n takes the
// last point.
int TovixAlgCoreSyssimCurveNodePoint(int k, int n, int iLength);

// Node values of one axis ("X" or "Y") of sensor s (from 1): the n + 1
// sampled points divided by iPreFactor (single precision); a missing point
// reads 0.  Only the sampled points are read, so no axis-sized buffer exists.
void TovixAlgCoreSyssimCurveReadAxisNodes(const tTovixAlgCoreConfig* psFile, int s, const char* pcAxis, int iLength,
                                          int n, int iPreFactor, T_FLOAT* pfNodes);

// True when the iCount values are finite and strictly ascending.
bool TovixAlgCoreSyssimCurveAscending(const T_FLOAT* pf, int iCount);

// "iSensor<s>..." of sensor s, iDefault when missing.
int TovixAlgCoreSyssimCurveSensorInt(const tTovixAlgCoreConfig* psFile, const char* pcFormat, int s, T_INT iDefault);

// Checks a loaded magnetostriction curve file for iNumChannels sensors and a
// polynomial of degree iOrder (0 .. TOVIX_SYSSIM_CURVE_MAX_ORDER, checked by
// the caller) without
// keeping anything: 0 when usable (also when it describes no sensor), else
// -1 after one error (level 3) naming pcFileName and the fault: axes of
// different lengths (the message names pcDefaultName), lengths outside
// max(2, n + 1) .. 10^5, iPreFactor missing or 0, picked X nodes not
// strictly ascending or values not finite.  pcExtraKey, when not null, is a
// per-sensor double ("fSensor%dOperationPointB") that must be finite.
int TovixAlgCoreSyssimCurveCheckMagnetostriction(const tTovixAlgCoreConfig* psFile, int iNumChannels, int iOrder,
                                                 const char* pcFileName, const char* pcDefaultName,
                                                 const char* pcExtraKey);

// One frame of a Newton curve over R sensors: each input sample is clamped
// to [x_0, x_n] of its sensor (a NaN to x_0) and written back, the output is
// p(x) in double.  ppdInCopy / ppdOutCopy receive the input before clamping
// and the output.
void TovixAlgCoreSyssimCurveProcess(double** ppdIn, double** ppdOut, double* const* ppdNodes,
                                    double* const* ppdCoefficients, int n, int R, int F, double** ppdInCopy,
                                    double** ppdOutCopy);

// The counts at the top of a checked magnetostriction curve file: the
// sensors it describes (0 .. iNumChannels) and "iPreFactor" (left as it is
// when missing).
void TovixAlgCoreSyssimCurveReadCounts(const tTovixAlgCoreConfig* psFile, int iNumChannels, T_INT* piNumSensor,
                                       T_INT* piPreFactor);

// "fSensor<s>..." of sensor s into *pf; a missing key leaves it.
void TovixAlgCoreSyssimCurveSensorFloat(const tTovixAlgCoreConfig* psFile, const char* pcFormat, int s, T_FLOAT* pf);

// --- measured resonance curves ("iNumSensor", "iLengthMeasCurves")

// The three measured curves ([R][iLength]) of the rows from iNumSensor on
// repeat the described rows in turn (row c takes row c - iNumSensor).
void TovixAlgCoreSyssimCurveRepeatMeasured(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, int iNumSensor, int R,
                                           int iLength);

// Sensors described (0 .. iNumChannels; larger counts are reduced without a
// message) and points per measured curve: 0 without sensors, and 0 with an
// error naming pcFileName when the file's length lies outside 2 .. 10^5.
void TovixAlgCoreSyssimCurveMeasuredSize(const tTovixAlgCoreConfig* psFile, int iNumChannels, const char* pcFileName,
                                         T_INT* piNumSensor, T_INT* piLength);

#endif
