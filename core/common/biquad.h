#ifndef TOVIX_CORE_COMMON_BIQUAD_H
#define TOVIX_CORE_COMMON_BIQUAD_H
// Biquad cascade: every active channel of a frame is filtered in place by a
// chain of second-order sections in direct form I,
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2],
// section 0 first.  Coefficients are set directly (configuration keys, the
// owner, the tab) or designed as Butterworth lowpass, highpass or bandpass
// filters (bilinear transform with prewarping); types 5 to 8 load fixed pre-
// and de-emphasis sections.
//
// Threads.  The editing tables ppfBiquadNumerator / ppfBiquadDenominator and
// iNumBiquads belong to the builder side (owner init, GUI tab, section
// writer): the processing thread never reads them.  Every function below that
// changes coefficients or the section count ends by publishing a snapshot of
// the tables (TovixAlgCoreCommonBiquadCommit); the processing thread takes the
// snapshot over at the top of its next frame, keeping its filter histories
// unless the section count was set (TovixAlgCoreCommonBiquadSetNumBiquads).  A caller that writes the tables
// directly calls TovixAlgCoreCommonBiquadCommit when its edit is complete, so
// a frame never sees a half-written section.  Builders must not run
// concurrently with each other.
#include <atomic>

#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Filter types (iFilterType).
enum
{
    TOVIX_BIQUAD_CUSTOM = 0,
    TOVIX_BIQUAD_LOWPASS = 1,
    TOVIX_BIQUAD_HIGHPASS = 2,
    TOVIX_BIQUAD_BANDPASS = 3,
    TOVIX_BIQUAD_OWNER = 4,
    TOVIX_BIQUAD_PREEMPHASIS = 5,
    TOVIX_BIQUAD_DEEMPHASIS = 6,
    TOVIX_BIQUAD_PREEMPHASIS_44K = 7,
    TOVIX_BIQUAD_DEEMPHASIS_44K = 8
};

// Snapshot used by the processing thread: coefficients and the per-channel
// section histories that belong to them.
typedef struct tTovixAlgCoreCommonBiquadSet
{
    T_INT iNumBiquads;        // sections N (0 allowed)
    T_INT iAllocBiquads;      // max(N, 1), the allocated rows
    T_INT iNumChannels;
    T_FLOAT** ppfNumerator;   // [N][3] b0, b1, b2
    T_FLOAT** ppfDenominator; // [N][2] a1, a2
    T_FLOAT*** pppfMemInput;  // [channels][N][2] x[-1], x[-2]
    T_FLOAT*** pppfMemOutput; // [channels][N][2] y[-1], y[-2]
    unsigned int uHistoryGeneration;  // section-count changes before this set was built
} tTovixAlgCoreCommonBiquadSet;

typedef struct tTovixAlgCoreCommonBiquad
{
    T_BOOL bActive;                          // owners process only while set (plain, GUI-written)
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;                     // Hz
    T_INT iNumChannels;
    std::atomic<T_BOOL> bProcessing;         // true while Process runs
    T_INT iFilterType;
    T_FLOAT fCutoff;                         // Hz; lower cutoff of the bandpass
    T_FLOAT fCutoffHigh;                     // Hz; upper cutoff of the bandpass
    T_INT iNumBiquads;                       // sections of the editing tables
    T_BOOL* pbChannelActive;                 // [channels] (plain, GUI-written)
    T_FLOAT** ppfBiquadNumerator;            // [N][3] editing table
    T_FLOAT** ppfBiquadDenominator;          // [N][2] editing table
    T_FLOAT* pfTempBiquadIn;                 // [iFrameshift] work buffer
    T_FLOAT* pfTempBiquadOut;                // [iFrameshift] work buffer
    // Builder / processing exchange of coefficient sets.
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonBiquadSet> sSwap;
    std::atomic<T_BOOL> bResetPending;       // histories are cleared at the next frame
    T_INT iAllocBiquads;                     // rows of the editing tables, max(N, 1)
    // Builder side: counts SetNumBiquads calls.  A set built after another
    // call than the set before it starts from zero histories, whatever its
    // section count.
    unsigned int uHistoryGeneration;
} tTovixAlgCoreCommonBiquad;

// Key, arrays and parameter sets of the cascade: the settings ("Active" + p,
// "NumBiquads", "FilterType", "Cutoff", "CutoffHigh"), the channel switches
// ("Channel%dActive") and the section coefficients ("Biquad%d" + "b0" ...
// "a2"), each with the owner's key prefix p.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonBiquadGetType();

// Most sections of one cascade (even, so that a bandpass rounded up to an
// even count stays within it): a file's count above it is reset to it with a
// warning, TovixAlgCoreCommonBiquadSetNumBiquads limits its count to it and
// TovixAlgCoreCommonBiquadDesignSections refuses more.
#define TOVIX_BIQUAD_MAX_SECTIONS 256

// The cascade gets a profiler record only under a parent record
// (psProfilerParent null: psProfiler stays null and nothing is stamped).
tTovixAlgCoreCommonBiquad* TovixAlgCoreCommonBiquadInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels,
                                                        T_INT iNumBiquads, T_INT iFilterType, T_FLOAT fCutoff,
                                                        T_FLOAT fCutoffHigh);
// ppfFrames [iNumChannels][iFrameshift], filtered in place.  Does not look at
// bActive.  A cascade of 0 sections (in the set taken over at this frame)
// leaves the frames alone and stamps no profiler measurement.
void TovixAlgCoreCommonBiquadProcess(tTovixAlgCoreCommonBiquad* psBiquad, T_FLOAT** ppfFrames);
// True when a process call now would do nothing at all: no set is waiting to
// be taken over and the set in use has no sections.  An owner may skip the
// call then (filterbanks with an empty emphasis do, every frame); the first
// call after a publish takes the new set over as usual.  A reset asked for
// meanwhile stays pending until then, and a set without sections has no
// histories it could clear.  Processing thread only (it reads the set in
// use).
inline bool TovixAlgCoreCommonBiquadIsIdle(const tTovixAlgCoreCommonBiquad* psBiquad)
{
    if (TovixAlgCoreFrameSwapHasPending(&psBiquad->sSwap))
        return false;
    const tTovixAlgCoreCommonBiquadSet* psSet = TovixAlgCoreFrameSwapCurrent(&psBiquad->sSwap);
    return psSet == nullptr || psSet->iNumBiquads <= 0;
}
// Clears the histories (at the next frame boundary).  0.
int TovixAlgCoreCommonBiquadReset(tTovixAlgCoreCommonBiquad* psBiquad);
int TovixAlgCoreCommonBiquadFree(tTovixAlgCoreCommonBiquad* psBiquad);
// Stores the type and loads or designs its coefficients.  Always 0.
int TovixAlgCoreCommonBiquadSetFilterType(tTovixAlgCoreCommonBiquad* psBiquad, const tTovixAlgCoreConfig* psConfig,
                                          const char* pcPrefix, T_INT iFilterType);
// New editing tables of n identity sections; type and cutoffs stay.  The
// histories start from zero, also when n is the present count.
void TovixAlgCoreCommonBiquadSetNumBiquads(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iNumBiquads);
// A Butterworth lowpass or highpass (iFilterType) of n sections in one
// step: new tables when n differs (histories then start from zero), the
// design, one publication, so no frame sees the tables between the two.  1
// when rejected (nothing changed), else 0.
int TovixAlgCoreCommonBiquadDesignSections(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iNumBiquads, T_INT iFilterType,
                                          T_FLOAT fCutoff, T_FLOAT fSampleRate);
// 1 when the section does not exist (nothing changed), else 0.
int TovixAlgCoreCommonBiquadSetCoefficients(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iSection, T_FLOAT fB0,
                                            T_FLOAT fB1, T_FLOAT fB2, T_FLOAT fA1, T_FLOAT fA2);
// Reads the five keys "<prefix>Biquad<i>" + b0 ... a2 of one section; a
// missing key keeps its value.
void TovixAlgCoreCommonBiquadReadCoefficients(tTovixAlgCoreCommonBiquad* psBiquad, const tTovixAlgCoreConfig* psConfig,
                                              const char* pcPrefix, T_INT iSection);
// Butterworth designs; 1 when rejected (nothing changed), else 0.  Cutoffs
// must lie strictly between 0 and fs/2.
int TovixAlgCoreCommonBiquadDesignLowpass(tTovixAlgCoreCommonBiquad* psBiquad, T_FLOAT fCutoff, T_FLOAT fSampleRate);
int TovixAlgCoreCommonBiquadDesignHighpass(tTovixAlgCoreCommonBiquad* psBiquad, T_FLOAT fCutoff, T_FLOAT fSampleRate);
int TovixAlgCoreCommonBiquadDesignBandpass(tTovixAlgCoreCommonBiquad* psBiquad, T_FLOAT fCutoffLow,
                                           T_FLOAT fCutoffHigh, T_FLOAT fSampleRate);
// Publishes the editing tables to the processing thread (next frame).  0, or
// 1 when the snapshot could not be allocated (the processing thread keeps the
// coefficients it has).
int TovixAlgCoreCommonBiquadCommit(tTovixAlgCoreCommonBiquad* psBiquad);

// Processing thread only, between process calls (for example an owner that
// recomputes its coefficients every frame inside its own process): writes
// section iSection straight into the set the processing thread filters with.
// No allocation, lock, wait or message.  A set a builder published and the
// processing thread has not taken yet is taken over first (as at the top of
// a frame), so these coefficients are not overwritten by an older edit.  The
// editing tables are left alone: a later builder-side commit replaces these
// coefficients.  1 when the set in use has no such section, else 0.
int TovixAlgCoreCommonBiquadSetCoefficientsInProcess(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iSection, T_FLOAT fB0,
                                                     T_FLOAT fB1, T_FLOAT fB2, T_FLOAT fA1, T_FLOAT fA2);

#endif
