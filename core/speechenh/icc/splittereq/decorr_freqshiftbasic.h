#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_FREQSHIFTBASIC_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_FREQSHIFTBASIC_H
// Basic frequency shift of the decorrelation.  Each loudspeaker's spectrum
// is cut into iNumPMShiftSubbands bands (edges ceil((N + 2) * limit / fs));
// every band moves by centre + amplitude * cos(modulation angle) Hz: the
// whole-subband part d = shift * N / fs rounded half away from zero, and a
// phase a = index * sin(angle) + running phase of the centre.  Output bins
// that no band reaches hold white noise of amplitude 1e-7.  The loudspeakers
// start their modulation at different angles (360 / L * i degrees).
//
// All phases (pfModAngle, ppfPMFactor) are kept in [0, 2 pi), wrapped both
// ways, also when a step exceeds 2 pi (negative centres, high modulation
// frequencies), so they never lose precision over long runs.
//
// Keys (no prefix): "FreqShiftNumPMShiftSubbands", "FreqShiftPMShiftFreqLsp%d"
// (Hz), "FreqShiftPMInitialPhaseLsp%d" (degrees), "FreqShiftPMShiftCenterLsp%dPMSbb%d"
// (Hz), "FreqShiftPMShiftAmpLsp%dPMSbb%d" (Hz, stored as index = Hz /
// modulation frequency), "FreqShiftPMShiftFreqLimitLsp%dPMSbb%d" (Hz).
// The file's start angles and amplitudes stay in pfModInitialPhase and
// ppfPMShiftAmpHz, so that a configuration written back holds what was
// configured, not the running angles; whoever changes an amplitude updates
// both ppfPMShiftAmpHz and ppfPMShiftAmp.
//
// Threads: the tab writes bBypass and the band parameters while processing
// runs (single relaxed stores; a frame may see a band half updated).
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_FLOAT fBandwidth;   // Hz, K * fs / (N + 2)
    T_INT iFrameshift;
    T_FLOAT fBinsPerHz;   // N / fs
    T_FLOAT fFramePeriod; // R / fs
    T_INT iNumLoudspeakers;
    T_BOOL bBypass;
    T_INT iNumPMShiftSubbands;
    T_FLOAT** ppfPMShiftFreqLimit;   // [lsp][band] Hz
    T_INT** ppiPMShiftFreqLimitSbb;  // [lsp][band + 1] subband edges
    T_FLOAT* pfModFreq;              // [lsp] Hz
    T_FLOAT* pfModInitialPhase;      // [lsp] configured start angle, degrees
    T_FLOAT* pfModAngleUpdate;       // [lsp] rad per frame
    T_FLOAT* pfModAngle;             // [lsp] rad in [0, 2 pi)
    T_FLOAT** ppfPMShiftCenter;      // [lsp][band] Hz
    T_FLOAT** ppfPMShiftAmp;         // [lsp][band] modulation index
    T_FLOAT** ppfPMShiftAmpHz;       // [lsp][band] configured amplitude, Hz (index * pfModFreq)
    T_FLOAT** ppfPMFactor;           // [lsp][band] rad in [0, 2 pi)
    T_FLOAT** ppfPMFactorUpdate;     // [lsp][band] rad per frame
    tTovixPalRng sRng;               // noise of the unreached bins
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic;

// Key "Freqshiftbasic", long name "Basic frequency shift".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicGetType();

tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift);
// Spectra [lsp][subbands]; the input is only read.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicProcess(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, tTovixAlgCoreComplex** ppcIn,
    tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps);

// A phase brought into [0, 2 pi) (2 pi as the float 6.2831855), whatever
// its sign or size.
T_FLOAT TovixAlgCoreSpeechenhIccSplitterEqDecorrWrapPhase(T_FLOAT fPhase);

#endif
