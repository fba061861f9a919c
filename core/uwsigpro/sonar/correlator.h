#ifndef TOVIX_CORE_UWSIGPRO_SONAR_CORRELATOR_H
#define TOVIX_CORE_UWSIGPRO_SONAR_CORRELATOR_H
// Frequency-domain correlator of the sonar ("Correlation"): a uniformly
// partitioned overlap-save cross-correlation of every receive beam with
// every Doppler-stretched copy of every sent signal; per call and signal,
// spread and beam one frame of |correlation|.
//
// The beam spectra go back to frames through a synthesis filterbank
// ("Correlation result", square-root Hann, delay R); each beam's last N = 2R
// samples are transformed (X_b(t)).  Partition p of a copy is the conjugate
// spectrum of its frame p - 1 zero-padded to N (partition 0 is zero); the
// partitions are built while the copies arrive, M = N/R + pulse frames of
// them.  At frame T the sum
//   sum over p = 0 .. M - 1 of Ref[p] X_b(T - (M - 1) + p)
// is formed per signal, spread and beam, p in ascending order (the first
// term multiplied, the others added), from the last M beam spectra of the
// window (a history of M slots, frame t in slot t mod M) and, for each term,
// the partition as it stood in the term's frame (zero before it was built):
// term by term the sum a ring of M - 1 partial sums per signal, spread and
// beam would collect, but without the ring.  Its inverse transform's first R
// samples are the correlation at lags (T - M + 1) R + m, m = 0 .. R - 1, of
// the beam (counted from the window's first frame) with the copy.  Only the
// bins iLowerBin .. iUpperBin are multiplied.
//
// Limited correlation (orthogonal signals into different directions): each
// signal is correlated only on the beams of its sector and all signals
// share output row 0; with gapless beams the sectors of neighbouring
// steering directions meet half-way (TovixAlgCoreSonarCorrelationRank
// orders them), with PreventOverlapping they do not overlap.  A signal's
// sum on a beam of its sector takes the beam's spectra of all M frames,
// also of frames in which the sector was elsewhere (a steering change
// within the last M frames): a ring would have missed those terms and kept
// the stale sums of the sector's old beams.
//
// Everything, also the per-call scratch (magnitude frame, written-flags,
// ranks), is allocated at init; Process allocates, locks and logs nothing.
#include "core/common/filterbank_synthesis.h"
#include "core/pal/fft.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Complex values of the sums, partitions and beam history at most
// (256 MB); more is refused at init.
enum { TOVIX_SONAR_CORRELATION_MAX_VALUES = 1 << 25 };

typedef struct tTovixAlgCoreSonarCorrelation
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // The stages of a call, below psProfiler: "One" the new window's
    // zeroing, "Two" the beams' transforms, "Three" the copies' partitions,
    // "4" the sums of every signal, spread and beam, "Five" their read-out.
    tTovixAlgCoreProfiler* apsStageProfilers[5];
    tTovixAlgCoreCommonFilterbankSynthesis* psSynthesis;  // "Correlation result"
    tTovixAlgCorePalFft* psFft;          // real, N
    T_FLOAT fSampleRate;
    T_INT iFrameshift, iFftSize, iNumBins;
    T_INT iNumBeams, iNumSpreads, iNumSignals, iMaxStretchedFrames;
    T_INT iDetectionSamples, iDetectionFrames;
    T_INT iPulseFrames;
    T_INT iLowerBin, iUpperBin, iNumBandBins;
    T_INT iOverlap, iFramesPerFft;
    T_INT iNumPartitions;                // M
    T_BOOL bLimitedCorr, bGaplessBeams, bPreventOverlapping;
    tTovixAlgCoreComplex**** ppppcRefBuff;        // [signals][spreads][M][bins] conjugate partition spectra
    T_INT*** pppiRefFrame;               // [signals][spreads][M] window frame the partition was built in, -1 not yet
    // The sums read band rows split into real and imaginary parts: row
    // [0, iBandStride) the real parts of bins iLowerBin .., row
    // [iBandStride, 2 iBandStride) the imaginary parts; the lanes past the
    // band stay zero.
    T_INT iBandStride;                   // iNumBandBins rounded up to a multiple of 8
    T_FLOAT*** pppfRefSplit;             // [signals * spreads][M][2 iBandStride] the partitions' band
    // The beams' band spectra of the window's last M frames: frame t in
    // slot t mod M, piHistoryFrame[slot] = t (-1: none since the window
    // began).
    T_FLOAT*** pppfBfHistory;            // [M][beams][2 iBandStride]
    T_INT* piHistoryFrame;               // [M]
    T_FLOAT* pfZeroPartition;            // [2 iBandStride] zeros: a partition not built yet
    T_FLOAT* pfSumSplit;                 // [2 iBandStride] one sum, split
    T_INT* piTermPart;                   // [M] partition of each term of a sum, -1 zeros
    T_INT* piTermSlot;                   // [M] history slot of each term of a sum
    // [signals * spreads][beams][bins] the sums of this call (band bins;
    // the others stay zero).
    tTovixAlgCoreComplex*** pppcSums;
    T_FLOAT** ppfBeamTimedom;            // [beams][R]
    T_FLOAT** ppfBfAnalyBuf;             // [beams][N] newest last
    tTovixAlgCoreComplex** ppcBfSignal;  // [beams][bins] this call's spectra
    T_FLOAT*** pppfSiggenAnalyBuf;       // [signals][spreads][N] last two frames of each copy
    T_FLOAT* pfSiggenAnalyBufWind;       // [N] zero-padded partition
    tTovixAlgCoreComplex* pcSiggenSignal;  // [bins]
    T_FLOAT* pfIfftBuff;                 // [N] on a 64-byte boundary within pfIfftBlock (the FFT writes it directly)
    T_FLOAT* pfIfftBlock;                // [N + TOVIX_FB_ALIGN_PAD]
    T_FLOAT* pfAbsOut;                   // [R] magnitude frame of one signal
    T_BOOL** ppbLocOutWriteIndicatorMatrix;  // [spreads][beams] output row 0 written in this call
    T_INT* piLocElPos;                   // [signals] rank of each signal
    T_INT* piLocAscPos;                  // [signals] signal of each rank
} tTovixAlgCoreSonarCorrelation;

tTovixAlgCoreSonarCorrelation* TovixAlgCoreSonarCorrelationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBeams, T_INT iDetectionSamples, T_INT iLowerBin, T_INT iUpperBin,
    T_INT iPulseFrames, T_INT iNumSignals, T_INT iNumSpreads, T_INT iMaxStretchedFrames, T_BOOL bLimitedCorr,
    T_BOOL bGaplessBeams, T_BOOL bPreventOverlapping);
// ppppfStretched [signals][spreads][frames][R] the copies' frames of this
// call, ppiFrameCount [signals][spreads] frames since the window opened,
// ppiNewFrames [signals][spreads] frames of this call; ppcBeams
// [beams][bins]; d the window frame; ppppfOut [signals][spreads][beams][R]
// (row 0 only with limited correlation).  Steering: the active count and
// table (indices on the transmit grid), resolutions in degrees, the
// transmit beamformer type, normalisation flag and value, the sector width
// w in degrees.
void TovixAlgCoreSonarCorrelationProcess(tTovixAlgCoreSonarCorrelation* ps, T_FLOAT**** ppppfStretched,
                                         T_INT** ppiFrameCount, T_INT** ppiNewFrames, tTovixAlgCoreComplex** ppcBeams,
                                         T_INT d, T_FLOAT**** ppppfOut, const T_INT* piActiveSteerCount,
                                         const T_INT* piActiveSteerDir, T_FLOAT fRxResolution, T_FLOAT fTxResolution,
                                         T_INT iBeamformerType, T_BOOL bNormalize, T_FLOAT fNormalizeValue,
                                         T_FLOAT fAngularWidth);
// Zeroes the copies' and beams' blocks and forgets the beam history.  0.
int TovixAlgCoreSonarCorrelationReset(tTovixAlgCoreSonarCorrelation* ps);
int TovixAlgCoreSonarCorrelationFree(tTovixAlgCoreSonarCorrelation* ps);
// piRank[i] = signals with a smaller steering index (equal indices: the
// later signal ranks higher); piSignalOfRank[piRank[i]] = i.
void TovixAlgCoreSonarCorrelationRank(const T_INT* piSteer, T_INT* piRank, T_INT* piSignalOfRank, T_INT iCount);
// Beams [*piLo, *piHi] signal i correlates on (empty when lo > hi), as
// Process computes them; ranks from TovixAlgCoreSonarCorrelationRank.
void TovixAlgCoreSonarCorrelationBeamRange(const tTovixAlgCoreSonarCorrelation* ps, T_INT i, T_INT iArea,
                                           const T_INT* piActiveSteerDir, T_INT iSteerCount, const T_INT* piRank,
                                           const T_INT* piSignalOfRank, T_FLOAT fRxResolution,
                                           T_FLOAT fTxResolution, T_INT iBeamformerType, T_FLOAT fAngularWidth,
                                           T_INT* piLo, T_INT* piHi);

#endif
