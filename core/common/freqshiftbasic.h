#ifndef TOVIX_CORE_COMMON_FREQSHIFTBASIC_H
#define TOVIX_CORE_COMMON_FREQSHIFTBASIC_H
// Basic frequency shift of short-time spectra (an analysis filterbank's
// output, N/2 + 1 bins): every channel is split into shifting bands, and each
// band moves its bins by a whole number of bins (shift * N / fs, rounded) and
// multiplies them by a phasor that advances by 2 pi shift R / fs per frame,
// so that the band comes out moved by the shift in Hz.  Bins moved outside the
// spectrum and bins above the last band are dropped; output bins that receive
// nothing hold white noise of amplitude 1e-7.
//
// Keys (each under the owner's prefix): "FreqShiftNumPMShiftSubbands" (bands
// per channel, 1 .. bins), "FreqShiftPMShiftCenterChan%dPMSbb%d" (shift of a
// band in Hz, negative shifts down) and "FreqShiftPMShiftFreqLimitChan%dPMSbb%d"
// (upper limit of a band in Hz, at most bins * fs / (N + 2)).  All settings
// are read at init; the frequency shift tab may then change a band's shift,
// edges and phasors one word at a time while processing runs (the process
// reads each word once per frame and keeps every bin inside the spectrum
// whatever mix it sees).  The phasors keep turning; the tab restarts a
// band's phasor when it changes the band's shift.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonFreqshiftbasic
{
    T_BOOL bActive;                          // set at init; owners consult it
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;                          // N
    T_INT iNumBins;                          // bins per spectrum (N/2 + 1)
    T_FLOAT fSampleRate;                     // Hz
    T_FLOAT fMaxFreq;                        // bins * fs / (N + 2), upper limit of the bands (Hz)
    T_INT iFrameshift;                       // R
    T_FLOAT fBinsPerHz;                      // N / fs
    T_FLOAT fFramePeriod;                    // R / fs, seconds per frame
    T_INT iNumChannels;
    T_BOOL bBypass;                          // 0 at init; the tab's bypass switch: output = input
    T_INT iNumPMShiftSubbands;               // shifting bands per channel
    T_FLOAT fModTermTolerance;               // 2e-4: allowed deviation of a phasor's magnitude from 1
    T_FLOAT fModTermMax;                     // 1 + tolerance
    T_FLOAT fModTermMin;                     // 1 - tolerance
    T_FLOAT** ppfPMShiftFreqLimit;           // [channels][bands] upper limit of each band, Hz
    T_INT** ppiPMShiftFreqLimitSbb;          // [channels][bands + 1] band edges in bins (0, then exclusive ends)
    T_FLOAT** ppfPMShiftCenter;              // [channels][bands] shift of each band, Hz
    T_INT** ppiIntegerShift;                 // [channels][bands] shift in whole bins
    tTovixAlgCoreComplex** ppcModTerm;       // [channels][bands] phasor of each band
    tTovixAlgCoreComplex** ppccModTermUpdate;  // [channels][bands] phasor increment per frame
} tTovixAlgCoreCommonFreqshiftbasic;

// Key "Freqshiftbasic", long name "Basic frequency shift"; its parameter
// tables: the band count, then the shifts and limits of every band.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonFreqshiftbasicGetType();

// Null when the sizes are not usable (FFT size, bins, sample rate or
// frameshift not positive, negative channels) or an allocation fails.
// Out-of-range band counts, limits and shifts are replaced with a warning.
tTovixAlgCoreCommonFreqshiftbasic* TovixAlgCoreCommonFreqshiftbasicInit(const tTovixAlgCoreConfig* psConfig,
                                                                        const char* pcPrefix,
                                                                        tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iNumChannels, T_INT iFftSize,
                                                                        T_INT iNumBins, T_FLOAT fSampleRate,
                                                                        T_INT iFrameshift);
// ppcIn, ppcOut [channels][bins]; they must not be the same rows.
void TovixAlgCoreCommonFreqshiftbasicProcess(tTovixAlgCoreCommonFreqshiftbasic* psShift, tTovixAlgCoreComplex** ppcIn,
                                             tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreCommonFreqshiftbasicFree(tTovixAlgCoreCommonFreqshiftbasic* psShift);

#endif
