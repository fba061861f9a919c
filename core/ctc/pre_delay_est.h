#ifndef TOVIX_CORE_CTC_PRE_DELAY_EST_H
#define TOVIX_CORE_CTC_PRE_DELAY_EST_H
// Delay estimation of the CTC pre combiner: every phone input channel carries
// the same narrow reference band (B bins from bin s0 of its analysis
// spectrum).  Per frame the band of every channel is taken out, optionally
// whitened (unit magnitude per bin) and rotated by a running phasor, and kept
// in a ring of M frames; the cross-spectra between channel 0 and each other
// channel are averaged recursively for every frame lag -(M-1) .. M-1.  Every
// iCCEstRepetitionInFrames frames a snapshot of the averages is turned into
// one cross-correlation function of L = (2M-1) H + N samples by inverse real
// FFTs of length N and overlap-add (one lag frame per processed frame, so
// the work is spread); its largest magnitude, refined by a parabola, gives
// the delay of the channel against channel 0 in ms.
//
// Sizes: N = 2^ceil(log2(2B - 2)) (the correlation transform), H = N / 4,
// correlation rate fs / (iFftOrder / N), M = round(fDelayMax * rate / 1000 /
// H).  Init refuses (level 3, null) a band under 3 bins, a band outside the
// spectra, an analysis FFT shorter than N, a ring under one frame and a
// repetition under one frame; a repetition shorter than 2M - 1 frames is
// warned about (every estimate would be restarted before it completes).
//
// Threads: the tab writes bPrewhitening, bPhaseNormalization and
// fMemoryEmphasisOldDB while processing runs; process reads each once per
// frame.  The tab reads pfDelayGUI (one float per channel).
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst
{
    T_BOOL bActive;  // key "bDelayEstActive", default 1
    T_INT iFrameshift;
    T_INT iFftOrder;          // FFT length of the analysis filterbank
    T_INT iNumChannelsIn;     // C, channel 0 is the reference
    T_FLOAT fSampleRate;      // Hz
    T_INT iFrameCount;        // frames towards the next estimate
    T_INT iCCFftOrder;        // N
    T_INT iCCHop;             // H = N / 4
    T_FLOAT fSampleRateCC;    // Hz of the correlation axis
    T_FLOAT fMemoryFactor;    // alpha of the current frame
    T_INT iNumMemFrames;      // M
    T_INT iWriteIdx;          // ring slot of the current frame, 0 .. M-1
    T_INT iBRefSig;           // B, bins
    T_INT iBSubChannel;       // bins (stored only)
    T_FLOAT fCCEstRepetitionInSec;
    T_INT iCCEstRepetitionInFrames;
    T_FLOAT* pfLagAxis;       // [L] lag of every correlation sample, ms
    T_FLOAT* pfWindow;        // [N] synthesis window of the overlap-add
    T_INT iFftType;           // 1: real transform
    T_FLOAT fDelayMaxInMilliSec;
    T_FLOAT fMemoryEmphasisOldDB;  // dB per second, negative
    T_BOOL bPrewhitening;          // every band bin normalised to unit magnitude
    T_BOOL bPhaseNormalization;    // band bins 1 .. B-1 turned by the running phasor
    tTovixAlgCoreComplex cPhasorStep;  // e^(j 2 pi s0 / iFftOrder)
    T_INT iRefSigStartBin;             // s0
    tTovixAlgCoreComplex** ppcMasterSigMemory;   // [M][N/2+1] channel 0, conjugated
    tTovixAlgCoreComplex*** pppcSubSigMemory;    // [C-1][M][N/2+1]
    tTovixAlgCoreComplex*** pppcCCMemory;        // [C-1][2M-1][N/2+1] averaged cross-spectra
    tTovixAlgCoreComplex*** pppcCCMemoryCopy;    // [C-1][2M-1][N/2+1] snapshot of a running estimate
    tTovixAlgCoreComplex* pcDummy;               // [N/2+1] scratch cross-spectrum
    tTovixAlgCoreComplex cPhasor;                // running phasor, unit magnitude
    T_FLOAT** ppfCCTemp;      // [1][N] one inverse-transformed lag frame
    T_FLOAT** ppfCCFull;      // [C-1][L] cross-correlation per sub channel (plotted as "ppfCCFull")
    T_FLOAT* pfAbs;           // [N/2+1]
    T_FLOAT* pfCCShifted;     // [N] shifted and windowed lag frame
    T_FLOAT* pfDelayGUI;      // [C-1] last estimate per sub channel, ms
    T_INT* piStartDelayEst;   // [C-1] 1: an estimate starts with the next frame
    T_INT* piCount;           // [C-1] lag frames added + 1; 2M when idle
    T_FLOAT* pfInterpIn;      // [3] samples around the peak
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCorePalFft* psFft;  // real, length N
    T_INT iNumSubChannels;       // C - 1 (at least 0)
    T_INT iCCLength;             // L
} tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionDelayEstGetType();

tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* TovixAlgCoreCtcPreCombDelayCorrectionDelayEstInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreProfiler* psProfilerParent,
    tTovixAlgCoreMemManagement* psMemParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumChannelsIn, T_INT iBRefSig, T_INT iBSubChannel, T_FLOAT fMemoryEmphasisOldDB,
    T_FLOAT fCCEstRepetitionInSec, T_FLOAT fDelayMaxInMilliSec, T_INT iRefSigStartBin);
// ppcIn [C][iFftOrder/2+1] analysis spectra; pfDelays [C] in ms, written
// only when an estimate completes (element 0 becomes 0).
void TovixAlgCoreCtcPreCombDelayCorrectionDelayEstProcess(tTovixAlgCoreComplex** ppcIn, T_FLOAT* pfDelays,
                                                          tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps);
int TovixAlgCoreCtcPreCombDelayCorrectionDelayEstReset(tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps);
int TovixAlgCoreCtcPreCombDelayCorrectionDelayEstFree(tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps);

#endif
