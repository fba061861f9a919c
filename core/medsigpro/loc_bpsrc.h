#ifndef TOVIX_CORE_MEDSIGPRO_LOC_BPSRC_H
#define TOVIX_CORE_MEDSIGPRO_LOC_BPSRC_H
// Band-pass sample-rate conversion of the localisation: every channel passes
// a Butterworth biquad cascade (band-pass fCutoffLow .. fCutoffHigh when the
// lower edge is above 0, else a low-pass at fCutoffHigh) and keeps every
// D-th sample, the first of each group.  D is chosen once at init by
// band-pass sampling so that the band does not alias, and divides the
// frameshift:
//   n = trunc(fH / (fH - fL)); while n >= 2, output rates fs / D in
//   [2 fH / n, 2 fL / (n - 1)] are tried (D rising), then n falls;
//   at n = 1 the largest D <= fs / (2 fH) that divides the frameshift.
// A band that is empty (fH <= fL) or leaves no factor keeps the rate (D = 1)
// with "Downsample factor not supported! Bandpass SRC will be disabled!";
// the signals are still filtered.
//
// Configuration "localization.ini", keys behind the prefix "BPSRC":
// "fCutoffHigh" (Hz, default 0.45 fs), "fCutoffLow" (Hz, default 0),
// "iNumBiquads" (sections, default 4; a band-pass takes an even count, half
// low-pass, half high-pass).  The cascade checks its own cutoffs.
//
// Threads.  The tab edits the cascade's sections through the cascade's own
// functions (published for the next frame); ppfFilterDenominator is the
// plot's copy of the feedback coefficients taken at init.
#include "core/common/biquad.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocBpsrc
{
    T_BOOL bActive;                  // set at init; the owner converts whatever it says
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;             // input rate, Hz
    T_INT iFrameshift;               // input frameshift
    T_INT iNumChannels;
    T_INT iNumBiquads;               // sections of the cascade
    T_INT iDownsampleFactor;         // D
    T_INT iFrameshiftOut;            // iFrameshift / D
    T_FLOAT fSampleRateOut;          // fSampleRate / D
    T_FLOAT fCutoffHigh;             // Hz
    T_FLOAT fCutoffLow;              // Hz
    T_FLOAT** ppfFilterDenominator;  // [iNumBiquads][2] -a1, -a2 of every section, at init
    T_FLOAT** ppfBPInOut;            // [iNumChannels][iFrameshift] filtered frame
    tTovixAlgCoreCommonBiquad* psBiquad;
} tTovixAlgCoreMedsigproLocBpsrc;

// Key "BPSRC"; parameter set: the two edges and the section count.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocBpsrcGetType();

// The decimation factor of the rule above (fs, frameshift F, edges fL and
// fH in Hz); 0 when the band is not supported.
T_INT TovixAlgCoreMedsigproLocBpsrcFactor(T_FLOAT fSampleRate, T_INT iFrameshift, T_FLOAT fCutoffLow,
                                          T_FLOAT fCutoffHigh);

tTovixAlgCoreMedsigproLocBpsrc* TovixAlgCoreMedsigproLocBpsrcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumChannels);
// ppfIn [iNumChannels][iFrameshift] -> ppfOut [iNumChannels][iFrameshiftOut].
void TovixAlgCoreMedsigproLocBpsrcProcess(tTovixAlgCoreMedsigproLocBpsrc* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
// Clears the cascade's memories; its result.
int TovixAlgCoreMedsigproLocBpsrcReset(tTovixAlgCoreMedsigproLocBpsrc* ps);
int TovixAlgCoreMedsigproLocBpsrcFree(tTovixAlgCoreMedsigproLocBpsrc* ps);

#endif
