#ifndef TOVIX_CORE_COMMON_FILTERBANK_SYNTHESIS_H
#define TOVIX_CORE_COMMON_FILTERBANK_SYNTHESIS_H

// Synthesis filterbank: per frame and channel an inverse real FFT (divided
// by N) of N/2 + 1 bins, a synthesis window over the last L samples of the
// transform and overlap-add in a ring of L samples; R samples leave per
// frame.  An analysis and synthesis pair delays the signal by L - R
// samples.  Options mirror the analysis filterbank: a de-emphasis cascade
// after the overlap-add, low-delay windows (L = N/2 with N = 4R or 8R), and
// the expansion of frequency-decimated spectra (linear interpolation between
// the transmitted bins, random complex factors on the dropped ones); in demo
// mode full spectra are decimated here first.
//
// An all-zero spectrum gives an output frame of uniform noise of amplitude
// 1e-10 and leaves the ring untouched.

#include "core/common/biquad.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Length of the low-delay synthesis prototypes.
enum { TOVIX_FB_LOW_DELAY_SYNTHESIS_LENGTH = 512 };

typedef struct tTovixAlgCoreCommonFilterbankSynthesis
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;             // N
    T_INT iFrameshift;          // R
    T_FLOAT fSampleRate;        // Hz
    T_INT iNumChannels;
    T_INT iWindowLength;        // L, a multiple of R, <= N
    T_INT iWindowOffset;        // N - L
    T_INT iNumOlaBlocks;        // L / R
    T_INT iOlaIndex;            // current block of the ring
    T_INT** ppiOLAAddresses;    // [3][blocks]: read position, previous block, samples to the ring end
    T_INT iNumBiquads;          // sections of the de-emphasis cascade
    T_FLOAT* pfWindow;          // [L]
    T_FLOAT** ppfBuffer;        // [channels][L] overlap-add rings, 64-byte aligned starts in ppfBufferBlock
    T_FLOAT* pfIfftVector;      // [N] 64-byte aligned start in pfIfftVectorBlock
    T_BOOL bFbDecEnabled;       // input spectra are decimated (a tab may clear and set it between frames)
    T_BOOL bDemoMode;           // decimate full input spectra here first (likewise)
    T_FLOAT fMainCutoffFreq;    // Hz
    T_FLOAT fDecFactor;
    // p + q entries of a decimated spectrum; the tabs call them the
    // decimated subbands (one value under both names).
    union
    {
        T_INT iDecGridSize;
        T_INT iNumDecSubbands;
    };
    T_INT iNumFullResBins;      // p
    T_INT iNumNeighboringBins;  // n
    T_INT iNumDecBins;          // q
    T_INT iNumCenterBins;
    T_INT* piDecGrid;           // [iDecGridSize]
    T_INT* piInterpGrid;        // [N/2 + 1] 0 ... N/2
    T_INT* piCenterBinsPos;     // [iNumCenterBins] entry of each centre
    T_INT* piCenterBinsGrid;    // [iNumCenterBins] bin of each centre
    tTovixAlgCoreComplex* pcInputMeanedWithNB;   // [iNumCenterBins]
    tTovixAlgCoreComplex* pcInterpResultBuffer;  // [N/2 + 1]
    tTovixAlgCoreComplex* pcComplexNoise;        // [N/2 + 1]
    T_FLOAT fNoiseGainRe;            // amplitude of the random factors, real part (tab-written)
    T_FLOAT fNoiseGainIm;            // amplitude of the random factors, imaginary part (tab-written)
    tTovixAlgCorePalFft* psFft;
    tTovixAlgCoreCommonBiquad* psDeEmphasis;
    // Allocation behind pfIfftVector (N + TOVIX_FB_ALIGN_PAD floats): on a
    // 64-byte boundary the inverse FFT writes the transform there directly.
    T_FLOAT* pfIfftVectorBlock;
    // [L] pfWindow / N when N is a power of two (else null): the inverse
    // transform then runs unscaled and its 1/N rides on the window, exactly
    // (a power-of-two factor), saving one pass over the transform.  64-byte
    // aligned start in pfWindowScaledBlock.
    T_FLOAT* pfWindowScaled;
    // Allocations behind pfWindowScaled ([L + TOVIX_FB_ALIGN_PAD]) and the
    // rows of ppfBuffer ([channels][L + TOVIX_FB_ALIGN_PAD]): the overlap-add
    // loop reads whole cache lines of window and ring.
    T_FLOAT* pfWindowScaledBlock;
    T_FLOAT** ppfBufferBlock;
} tTovixAlgCoreCommonFilterbankSynthesis;

// Key, arrays and parameters of the synthesis filterbank: the decimation
// keys (TovixAlgCoreCommonFilterbankDecimationTable) as bare keys, whatever
// the prefix; its de-emphasis is a cascade of its own under
// "<prefix>DeEmphase".
const tTovixAlgCoreModuleType* TovixAlgCoreCommonFilterbankSynthesisGetType();

// Null on failure.  Without a parent profiler record the filterbank and its
// de-emphasis get none and stamp nothing.
tTovixAlgCoreCommonFilterbankSynthesis* TovixAlgCoreCommonFilterbankSynthesisInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, const char* pcOverrideKey, const char* pcSuffix,
    T_BOOL bLowDelay, T_INT iFftSize, T_INT iWindowLength, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumChannels, T_INT iNumBiquads);
// ppcSpectrum [channels][N/2 + 1] (rewritten with the expanded spectrum when
// decimating), ppfOutput [channels][R], written.
void TovixAlgCoreCommonFilterbankSynthesisProcess(tTovixAlgCoreCommonFilterbankSynthesis* psFb,
                                                  tTovixAlgCoreComplex** ppcSpectrum, T_FLOAT** ppfOutput);
// One channel's frame apart from process, for an owner that runs its
// channels as jobs of its own (one job per channel at a time, frames in
// order).  The owner takes the ring's block position of each frame from
// NextBlock (which advances the block as process does) on its own thread,
// and passes it with the channel's full spectrum (not decimated); psFft
// (length N, no other call at the same time), pfIfft (N floats, 64-byte
// aligned) and psRng (the generator of a silent spectrum's output) are the
// caller's.  Gives what process gives the channel, apart from that noise;
// no decimation, no de-emphasis (the owner applies it to whole frames), no
// profiler stamp.
T_INT TovixAlgCoreCommonFilterbankSynthesisNextBlock(tTovixAlgCoreCommonFilterbankSynthesis* psFb);
void TovixAlgCoreCommonFilterbankSynthesisProcessChannel(const tTovixAlgCoreCommonFilterbankSynthesis* psFb,
                                                         T_INT iChannel, T_INT iBlock,
                                                         const tTovixAlgCoreComplex* pcSpectrum,
                                                         tTovixAlgCorePalFft* psFft, T_FLOAT* pfIfft,
                                                         struct tTovixPalRng* psRng, T_FLOAT* pfOutput);
int TovixAlgCoreCommonFilterbankSynthesisReset(tTovixAlgCoreCommonFilterbankSynthesis* psFb);
int TovixAlgCoreCommonFilterbankSynthesisFree(tTovixAlgCoreCommonFilterbankSynthesis* psFb);

// The decimation grid plus the entry positions and bins of its centres.
void TovixAlgCoreCommonFilterbankCalcDecGridCenters(T_INT* piDecGrid, T_INT* piCenterBinsPos, T_INT* piCenterBinsGrid,
                                                    T_INT iNumFullResBins, T_INT iNumDecBins,
                                                    T_INT iNumNeighboringBins, T_INT iNumCenterBins, T_INT iFftSize,
                                                    T_FLOAT fMainCutoffFreq, T_FLOAT fSampleRate);
// Fill the first 512 floats with the 8x and the 4x synthesis prototype.
void TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow8(T_FLOAT* pfWindow);
void TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow4(T_FLOAT* pfWindow);

#endif
