#ifndef TOVIX_CORE_COMMON_NLMS_H
#define TOVIX_CORE_COMMON_NLMS_H
// Partitioned frequency-domain NLMS filter matrix on short-time spectra.
//
// Every output o is the sum over the inputs i of the input spectra filtered
// by a partitioned adaptive filter, one complex coefficient per bin and
// partition:
//   y_o[k] = sum_i sum_p X_i[t - p][k] conj(W_oi[p][k]),
// with X_i[t - p] the input spectrum p frames ago.  ProcessAndAdapt also
// forms the error e_o = d_o - y_o against a desired spectrum and adapts every
// active path by the normalised LMS rule
//   W_oi[p][k] += X_i[t - p][k] conj(e_o[k]) mu_o[k] / Q_o[k],
//   Q_o[k] = sum_i (|X_i[t]|^2 + ... + |X_i[t - L + 1]|^2)   (L partitions),
// where bins whose input power Q is below 1e-5 are not adapted.  The window
// power is kept as a running sum (one update per path and bin and frame)
// and recomputed exactly once per pass through the history, so that float
// rounding cannot accumulate over hours of loud and quiet input.
//
// The module never transforms signals; owners hand spectra in (their own
// filterbanks).  With impulse-response output it can convert its filters
// into time-domain impulse responses (ComputeImpulseResponses, offline).
// The update and partition-accumulation routines are shared with owners that
// keep their own buffers (the echo and feedback cancellers).
//
// Step sizes start at 0 (no adaptation until the owner sets them).  Every
// function here runs on the owner's thread (the processing thread for
// Process and ProcessAndAdapt); nothing in Process or ProcessAndAdapt
// allocates, locks or logs.  The per-bin loops run on the vector layer's
// SIMD kernels: the partitions of a path (and the paths of an output) are
// summed in registers, so each output bin is loaded and stored once per
// frame.
#include "core/pal/fft.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonNlms
{
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;                   // N, samples per frame
    T_FLOAT fSampleRate;                 // Hz
    T_INT iNumInputs;                    // I
    T_INT iNumOutputs;                   // O
    T_INT iFftSize;                      // F, for the impulse responses
    T_INT iNumBins;                      // K
    T_INT iNumFilterPartitions;          // P, partitions of every filter
    T_INT iNumSignalPartitions;          // S = P, spectra kept per input
    T_INT** ppiFilterlength;             // [O][I] partitions used per path (1 .. P; P at init)
    T_INT* piCurrentIndex;               // [I] slot of the newest spectrum in each history
    T_INT* piSignalLength;               // [I] history length per input (S)
    T_BOOL** ppbActive;                  // [O][I] path switch for filtering and adaptation (1 at init)
    T_INT iImpulseResponseOutput;        // 1: impulse responses can be computed
    T_INT iImpulseResponseLength;        // P N + F
    T_FLOAT* pfWindowAna;                // [F] analysis window (impulse-response output only)
    tTovixAlgCoreComplex* pcInBufferSpec;   // [K] spectrum of a windowed impulse (impulse-response output only)
    tTovixAlgCoreComplex* pcInBufferSpec2;  // [K] that spectrum through one partition (impulse-response output only)
    tTovixAlgCoreComplex*** pppcInputSignalMatrix;  // [I][S][K] circular history of input spectra
    tTovixAlgCoreComplex**** ppppcFilterMatrix;     // [O][I][P][K] the adaptive filters
    tTovixAlgCoreComplex** ppcFilteredSignalMatrix; // [O][K] last filtered output
    tTovixAlgCoreComplex** ppcErrorSignalMatrix;    // [O][K] last error
    T_FLOAT** ppfStepSizeMatrix;         // [O][K] step sizes (0 at init)
    T_FLOAT*** pppfInputSignalNorm;      // [O][I][K] power of the newest L spectra of each path
    tTovixAlgCoreComplex* pcTempInputWeighting;  // [K] work buffer of the update
    T_FLOAT* pfTempErrorWeighting;       // [K] work buffer of the update
    T_FLOAT*** pppfImpulseResponse;      // [O][I][P N + F] (impulse-response output only)
    T_FLOAT* pfBufferTimeWindowed;       // [F] (impulse-response output only)
    tTovixAlgCorePalFft* psFft;          // real FFT of length F (impulse-response output only)
} tTovixAlgCoreCommonNlms;

// Key "Nlms", long name "NLMS filter matrix"; no parameters of its own.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNlmsGetType();

// Null (with "Initialization of the nlms module failed!") when a size is
// not usable, the FFT or an array cannot be created.  With impulse-response
// output the bins must be F/2 + 1.
tTovixAlgCoreCommonNlms* TovixAlgCoreCommonNlmsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                    T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBins,
                                                    T_INT iNumInputs, T_INT iNumOutputs, T_INT iNumPartitions,
                                                    T_INT iImpulseResponseOutput);
// One frame of filtering only: ppcIn [I][K] enters the histories, ppcOut
// [O][K] receives the filtered sums.  The histories advance as in
// ProcessAndAdapt.
void TovixAlgCoreCommonNlmsProcess(tTovixAlgCoreCommonNlms* psNlms, tTovixAlgCoreComplex** ppcIn,
                                   tTovixAlgCoreComplex** ppcOut);
// One frame of filtering and adaptation against ppcDesired [O][K]; the
// results are in ppcFilteredSignalMatrix and ppcErrorSignalMatrix.
void TovixAlgCoreCommonNlmsProcessAndAdapt(tTovixAlgCoreCommonNlms* psNlms, tTovixAlgCoreComplex** ppcIn,
                                           tTovixAlgCoreComplex** ppcDesired);

// The update on any buffers: for every output o, Q = sum over the inputs of
// the norms, thresholded at 1e-5 and inverted, times the step sizes, then
// every active path (o, i) adds X_i[h] conj(e_o) Q to its partitions p =
// 0 .. L - 1, h running from the input's current index down by iStride
// (wrapping by the input's history length).  ppbActive null: every path.
// pcWork and pfWork [K] are scratch.
void TovixAlgCoreCommonNlmsUpdateFilters(tTovixAlgCoreComplex*** pppcHistory, tTovixAlgCoreComplex**** ppppcFilters,
                                         tTovixAlgCoreComplex** ppcError, T_FLOAT** ppfStepSizes, T_INT iNumInputs,
                                         T_INT iNumOutputs, T_INT iNumBins, T_FLOAT*** pppfNorms,
                                         T_INT** ppiFilterLengths, const T_INT* piCurrentIndex,
                                         const T_INT* piHistoryLengths, tTovixAlgCoreComplex* pcWork,
                                         T_FLOAT* pfWork, T_BOOL** ppbActive, T_INT iStride);
// UpdateFilters with pppcHistory and ppfStepSizes, then UpdateFilters with
// pppcHistory2 and ppfStepSizes2 on the filters the first left, in one walk
// over the filters (the same results).  pcWork2 [K] is further scratch;
// pcWork and pfWork end as after the second update.
void TovixAlgCoreCommonNlmsUpdateFiltersPair(tTovixAlgCoreComplex*** pppcHistory,
                                             tTovixAlgCoreComplex*** pppcHistory2,
                                             tTovixAlgCoreComplex**** ppppcFilters, tTovixAlgCoreComplex** ppcError,
                                             T_FLOAT** ppfStepSizes, T_FLOAT** ppfStepSizes2, T_INT iNumInputs,
                                             T_INT iNumOutputs, T_INT iNumBins, T_FLOAT*** pppfNorms,
                                             T_INT** ppiFilterLengths, const T_INT* piCurrentIndex,
                                             const T_INT* piHistoryLengths, tTovixAlgCoreComplex* pcWork,
                                             tTovixAlgCoreComplex* pcWork2, T_FLOAT* pfWork, T_BOOL** ppbActive,
                                             T_INT iStride);
// The same with one newest index for every input and history length =
// partitions = filter length.
void TovixAlgCoreCommonNlmsUpdate(tTovixAlgCoreComplex*** pppcHistory, tTovixAlgCoreComplex**** ppppcFilters,
                                  tTovixAlgCoreComplex** ppcError, T_FLOAT** ppfStepSizes, T_INT iNumInputs,
                                  T_INT iNumOutputs, T_INT iNumBins, T_FLOAT*** pppfNorms, T_INT iNewestIndex,
                                  T_INT iNumPartitions, tTovixAlgCoreComplex* pcWork, T_FLOAT* pfWork,
                                  T_BOOL** ppbActive);
// As TovixAlgCoreCommonNlmsUpdate, partition p of input i adapted with
// ppfPartitionWeights[i][p] times the step: filter += w * (x * g), g the
// weighted error of the output (its norms are the caller's, normally the
// reference power weighted with the same w).
void TovixAlgCoreCommonNlmsUpdatePartitionWeighted(tTovixAlgCoreComplex*** pppcHistory,
                                                   tTovixAlgCoreComplex**** ppppcFilters,
                                                   tTovixAlgCoreComplex** ppcError, T_FLOAT** ppfStepSizes,
                                                   T_INT iNumInputs, T_INT iNumOutputs, T_INT iNumBins,
                                                   T_FLOAT*** pppfNorms, T_INT iNewestIndex, T_INT iNumPartitions,
                                                   tTovixAlgCoreComplex* pcWork, T_FLOAT* pfWork,
                                                   T_BOOL** ppbActive, T_FLOAT** ppfPartitionWeights);
// The same for filters on a bin subset: filter bin k belongs to history and
// norm bin piBins[k]; the power threshold is 1e-10 and every path adapts.
// pcWork2 [K] is accepted as scratch and not needed.
void TovixAlgCoreCommonNlmsUpdateWeighted(tTovixAlgCoreComplex*** pppcHistory, tTovixAlgCoreComplex**** ppppcFilters,
                                          tTovixAlgCoreComplex** ppcError, T_FLOAT** ppfStepSizes, T_INT iNumInputs,
                                          T_INT iNumOutputs, T_INT iNumBins, T_FLOAT*** pppfNorms,
                                          T_INT iNewestIndex, T_INT iNumPartitions, tTovixAlgCoreComplex* pcWork,
                                          T_FLOAT* pfWork, tTovixAlgCoreComplex* pcWork2, const T_INT* piBins);

// Clears the histories, the norms and the impulse responses (the filters,
// the current indexes and the last outputs stay).  0.
int TovixAlgCoreCommonNlmsReset(tTovixAlgCoreCommonNlms* psNlms);
// Clears the filters.  0.
int TovixAlgCoreCommonNlmsResetFilters(tTovixAlgCoreCommonNlms* psNlms);
// Every path of the input; an input out of range changes nothing.
void TovixAlgCoreCommonNlmsSetInputActive(tTovixAlgCoreCommonNlms* psNlms, T_INT iInput, T_BOOL bActive);
// Every step size of every output and bin.
void TovixAlgCoreCommonNlmsSetStepSize(tTovixAlgCoreCommonNlms* psNlms, T_FLOAT fStepSize);
// Impulse responses of every path from the filters (impulse-response output
// only; otherwise nothing).  Offline: not for the processing thread.
void TovixAlgCoreCommonNlmsComputeImpulseResponses(tTovixAlgCoreCommonNlms* psNlms);
int TovixAlgCoreCommonNlmsFree(tTovixAlgCoreCommonNlms* psNlms);

// Partition accumulation: acc[k] += history[h][k'] conj(filters[p][k]), k'
// = piBins[k] with a bin table, else k.
// From the newest index down: p = 0, 1, ... while newest - p >= 0 and p <
// count (h = newest - p).  Returns the partitions done.
int TovixAlgCoreCommonConvAccumulatePartitions(tTovixAlgCoreComplex** ppcHistory, tTovixAlgCoreComplex** ppcFilters,
                                               tTovixAlgCoreComplex* pcAcc, T_INT iNewestIndex, T_INT iCount,
                                               T_INT iNumBins, const T_INT* piBins);
// The rest after a wrap: p = first .. count - 1 with h running down from
// iLastIndex (the history length - 1).
void TovixAlgCoreCommonConvAccumulatePartitionsWrap(tTovixAlgCoreComplex** ppcHistory,
                                                    tTovixAlgCoreComplex** ppcFilters, tTovixAlgCoreComplex* pcAcc,
                                                    T_INT iLastIndex, T_INT iCount, T_INT iFirstPartition,
                                                    T_INT iNumBins, const T_INT* piBins);
// Strided: h runs from the newest index down by the stride while h >= 0,
// then on from h + history length, until count partitions are done.
void TovixAlgCoreCommonConvAccumulatePartitionsStep(tTovixAlgCoreComplex** ppcHistory,
                                                    tTovixAlgCoreComplex** ppcFilters, tTovixAlgCoreComplex* pcAcc,
                                                    T_INT iNewestIndex, T_INT iHistoryLength, T_INT iCount,
                                                    T_INT iNumBins, T_INT iStride, const T_INT* piBins);

#endif
