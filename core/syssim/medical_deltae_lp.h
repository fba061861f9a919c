#ifndef TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_LP_H
#define TOVIX_CORE_SYSSIM_MEDICAL_DELTAE_LP_H
// Lowpass of the delta-E sensor model: the elasticity modulus of a delta-E
// sensor cannot follow fast field changes, which acts like an analog
// first-order lowpass.  Per sensor a digital first-order lowpass built on a
// first-order allpass, in double precision:
//   H(z) = (1 + c) / 2 * (1 + z^-1) / (1 + c z^-1),  c = (tan(pi fc/fs) - 1) / (tan(pi fc/fs) + 1)
// DC passes with gain 1, the Nyquist frequency is removed, -3 dB at fFc.
//
// File "syssim_medical_mesim_deltae_lp.ini", keys behind the module key:
// "bActive", "fFc" (Hz).  The cut-off is kept inside (0, 0.45 fs): outside,
// |c| >= 1 and the recursion diverges.
//
// The tab changes the cut-off with TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc
// (fFc stored, then the request bCalcCoeff raised with release order); the
// processing thread takes the request (acquire) at the top of its next
// frame and recomputes the coefficient from the new fFc.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimMedicalMesimDeltaeLp
{
    T_BOOL bActive;  // default false
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    double dCoeff;       // allpass coefficient c
    T_FLOAT fGain;       // output factor, 0.5
    T_FLOAT fFc;         // cut-off in Hz, default 10
    T_FLOAT fFcNorm;     // cut-off used / fSampleRate
    double* pdXh;        // [iNumChannels] allpass state, kept across reset
    T_BOOL bCalcCoeff;   // request: recompute dCoeff before the next frame
    double** ppdLpIn;    // [iNumChannels][iFrameshift] copy of the last input
    double** ppdLpOut;   // [iNumChannels][iFrameshift] copy of the last output
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSyssimMedicalMesimDeltaeLp;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeLpGetType();

tTovixAlgCoreSyssimMedicalMesimDeltaeLp* TovixAlgCoreSyssimMedicalMesimDeltaeLpInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
// ppdIn and ppdOut: [iNumChannels][iFrameshift] of the caller (may be the same).
void TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps, double** ppdIn,
                                                   double** ppdOut);
int TovixAlgCoreSyssimMedicalMesimDeltaeLpReset(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps);
int TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps);
// Recomputes fFcNorm and dCoeff from fFc (clamped into range) and fSampleRate.
void TovixAlgCoreSyssimMedicalMesimDeltaeLpCalcCoeff(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps);
// From another thread (the tab): stores the cut-off, then raises the request.
void TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps, T_FLOAT fFc);
// The cut-off the coefficient is computed from: fFc kept inside (0, 0.45 fs).
T_FLOAT TovixAlgCoreSyssimMedicalMesimDeltaeLpUsableFc(T_FLOAT fFc, T_FLOAT fSampleRate);

#endif
