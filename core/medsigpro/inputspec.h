#ifndef TOVIX_CORE_MEDSIGPRO_INPUTSPEC_H
#define TOVIX_CORE_MEDSIGPRO_INPUTSPEC_H
// Input spectrum analyser: noise spectral density of selected raw ME inputs
// around chosen centre bins, at the input rate and with fine resolution.
// Each analysis takes one input channel through a long analysis filterbank
// with the 7-term flat-top window HFT144D (its history is a ring: a frame
// writes its samples over the oldest ones instead of moving the whole
// history) and extracts around each of its centre bins a band of nb bins as
// a one-sided PSD per Hz, |X|^2 * 2 / (S2 * fs), smoothed over time; a
// smoothed value that is not above 0 (or not a number) becomes 1e-15.  The
// results are for the tab and the plots only.
//
// Keys (file "medsigpro_mesigpro.ini", behind the module key "Inputspec"):
// "bActive", "iNumFft" (1..16), "iNumChAFft" (1..16), "iFftOrder" (a power
// of two, 16 .. 1048576), "fFrequencyAna" (Hz), "fSmoothingConstant" (0..1),
// "piChannelSelectionFft%d", "ppiCenterBinFft%dSub%d", "AnaFBbActive".
// The band width nb = ceil(fFrequencyAna / fs * N) is kept within 1 .. N/2
// (so that the replacement centre N/4 always holds a whole band).
//
// Transforms on the job pool: every frame stages, per analysis, its input
// samples with the values the frame reads from the tab (smoothing constant,
// the filterbank's switch, the centre bins) in a ring of kInputspecJobSlots
// frames, and submits the analysis's job unless it still runs.  The job
// takes every staged frame in order and does for it what the frame would do
// inline: the filterbank step of its channel (in a work row and FFT
// of its own), the band copy, the PSD and the smoothing, into the same
// buffers.  So the spectra are those the inline frame would give, only
// later: the job of frame n has finished by the top of frame n + 1 unless
// the pool is short of processors, and the analyses run side by side.  The
// frame never waits.  A job that finds more than kInputspecJobMaxBehind
// frames waiting transforms only the newest (the others' samples enter the
// history, their band updates are left out); when kInputspecJobSlots frames
// wait, a frame is not staged at all (counted in iDroppedFrames, with a
// rate-limited warning).  Without a published pool the job runs inside the
// frame.  A silent history's spectrum is tiny noise from a generator of
// the analysis (the filterbank's own process draws it from the process-wide
// one).
//
// Threads: init, process, reset and free on the processing thread.  The
// buffers of analysis f belong to its job while it runs; reset and free
// wait for it (TovixAlgCoreMagsigenhInputspecFinishJobs).  The tab and the
// plots read the results unlocked, as they read every module's.
#include <atomic>
#include <cstdint>

#include "core/common/filterbank_analysis.h"
#include "core/pal/random_fast.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    kInputspecJobSlots = 32,     // frames staged per analysis at most
    kInputspecJobMaxBehind = 4   // frames a job transforms each when it finds them waiting
};

// One analysis's job: the frames staged for it and what its transform works
// in.  The two frame counters wrap at 2^32.
typedef struct tTovixAlgCoreMagsigenhInputspecJob
{
    tTovixAlgCoreJob sJob;             // the last submitted (processing thread)
    T_BOOL bPending;                   // sJob may still run
    std::atomic<uint32_t> uStaged;     // frames staged (stored by the processing thread)
    std::atomic<uint32_t> uDone;       // frames transformed (stored by the job)
    T_INT iHistoryStart;               // ring position of the oldest history sample
    tTovixPalRng sRng;                 // silent and decimated spectra
    tTovixAlgCorePalFft* psFft;        // length N, this analysis's only
    T_FLOAT* pfWindowed;               // [N], 64-byte aligned start in pfWindowedBlock
    T_FLOAT* pfWindowedBlock;          // [N + TOVIX_FB_ALIGN_PAD]
    tTovixAlgCoreComplex* pcFull;      // [N], full spectrum with the filterbank's decimation only
    T_INT iSkippedTransforms;          // frames of a job that had fallen behind, since init (the job)
} tTovixAlgCoreMagsigenhInputspecJob;

typedef struct tTovixAlgCoreMagsigenhInputspec
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannelsIn;
    T_INT iFftOrder;              // FFT length
    T_INT iNumBins;               // N/2 + 1
    T_INT iNumFft;                // analyses
    T_INT iNumChAFft;             // centre bins per analysis
    T_FLOAT fFrequencyAna;        // Hz, band width
    T_INT iNumBinsBand;           // nb
    T_INT* piChannelSelection;    // [iNumFft]
    T_INT** ppiCenterBin;         // [iNumFft][iNumChAFft]
    T_FLOAT fSmoothingConstant;   // weight of the new value
    T_INT iReference;             // from the ME top's generator, no effect
    T_FLOAT fWindowSum;           // S1
    T_FLOAT fWindowSumSquares;    // S2
    T_FLOAT fEnbwHz;
    T_FLOAT fEnbwBins;
    T_FLOAT** ppfToAna;                      // [iNumFft][frameshift]
    tTovixAlgCoreComplex** ppcSpec;          // [iNumFft][bins]
    T_FLOAT*** pppfSpecCurrent;              // [iNumFft][iNumChAFft][nb]
    T_FLOAT*** pppfSpecSmoothed;             // [iNumFft][iNumChAFft][nb]
    tTovixAlgCoreComplex*** pppcSpecCurrent; // [iNumFft][iNumChAFft][nb]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonFilterbankAnalysis* psFbAna;
    // The jobs (see above).
    tTovixAlgCoreMagsigenhInputspecJob* psJobs;  // [iNumFft]
    T_FLOAT** ppfJobInput;                       // [iNumFft][slots x frameshift]
    T_FLOAT** ppfJobSmoothing;                   // [iNumFft][slots] smoothing constant of the frame
    T_BOOL** ppbJobFbActive;                     // [iNumFft][slots] the filterbank's switch in the frame
    T_INT** ppiJobCenterBin;                     // [iNumFft][slots x iNumChAFft] centre bins of the frame
    T_INT iDroppedFrames;                        // frames a job fell too far behind for, since init
    tTovixAlgCoreMessageLimiter sDropLimiter;
} tTovixAlgCoreMagsigenhInputspec;

const tTovixAlgCoreModuleType* TovixAlgCoreMagsigenhInputspecGetType();

tTovixAlgCoreMagsigenhInputspec* TovixAlgCoreMagsigenhInputspecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const char* pcKey, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                                                    T_INT iReference);
// ppfIn [iNumChannelsIn][frameshift].
void TovixAlgCoreMagsigenhInputspecProcess(tTovixAlgCoreMagsigenhInputspec* ps, T_FLOAT** ppfIn);
// Waits for the running jobs and transforms what is still staged: afterwards
// the results are those of every frame processed so far (processing thread,
// or any thread while no frame runs).
void TovixAlgCoreMagsigenhInputspecFinishJobs(tTovixAlgCoreMagsigenhInputspec* ps);
// Resets the filterbank's history (the smoothed spectra stay) and drops
// frames staged but not yet transformed; returns 0.
int TovixAlgCoreMagsigenhInputspecReset(tTovixAlgCoreMagsigenhInputspec* ps);
int TovixAlgCoreMagsigenhInputspecFree(tTovixAlgCoreMagsigenhInputspec* ps);

#endif
