#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGPRO_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGPRO_H
// Frequency-domain processing of the ME chain ("Sigpro"): the pre-processed
// ME and SPP frames are transformed by analysis filterbanks, the noise
// references are selected from the SPP spectra, the subbands around each
// carrier are shifted to base band, frequency-demodulated, weighted by the
// combiner under its control, and the combined base-band subbands are
// re-synthesised as the lowest bins of the ME output frames (a low-pass
// signal at the processing rate).
//
// Keys behind "Sigpro" in "medsigpro_mesigpro.ini": "bActive" (default off),
// "bCombinerControlEnabled", "bCombinerFreqEnabled", "bPostEqMeEnabled",
// "bNoiseReductionEnabled", "bDemodulationEnabled",
// "bSubbandSelectionEnabled", "iNumSubbandsOut", "iNumFramesStartUp".
// Children read their own keys: "SigproSigsel", "SigproSubselMe",
// "SigproSubselRef", "SigproSubselSignalRef", "SigproFreqdemodulation",
// "SigproCombiner", "SigproCombcon", "SigproNoisered"; the filterbanks read theirs without
// prefix.
//
// The post equaliser (with "bPostEqMeEnabled") is the common frequency-domain
// equaliser on the base-band subbands of the ME channels, named
// "SigproPostMe" followed by the FFT size in use (e.g. "SigproPostMe1024"):
// its keys and parameter files carry that name (fd_equalizer.h), and it
// reads its switch "bActive" under that name ("SigproPostMe1024bActive";
// without the key it stays on, as the equaliser starts).  It is not reset
// with the stage (its phase history runs on).
//
// The bin count follows the final FFT size (the FFT is raised to the
// frameshift when smaller); iNumSubbandsOut is limited to the bins.  Stage
// switches are read once per frame (a tab may write them while frames run).
//
// Long transforms on the job pool (bPooled): when a job pool is published at
// init, the FFT size is at least kSigproPoolMinFft and the filterbanks are
// plain (no frequency decimation), the per-channel analyses and syntheses
// run as pool jobs, one job per channel at a time, each taking its frames in
// order.  A frame first runs the middle of the chain (noise selection to
// combiner, with the fields the tab writes as they are now) for the oldest
// frame staged before it whose analyses have finished, copying that frame's
// spectra into ppcSpecMeIn / ppcSpecSpp first, and stages its combined
// subbands for the syntheses; then it stages its own ME and SPP samples
// (after the analyses' pre-emphasis, as inline) with the filterbanks'
// switches in a ring of kSigproJobSlots frames, submits the jobs, and emits
// the oldest frame synthesised from a stage of an earlier frame.  So on time
// the middle of frame n runs in frame n + 1 and the output of frame n is the
// inline output of frame n - kSigproJobDelay, bit for bit apart from the
// tiny noise that silent histories and silent spectra give (each job draws
// it from a generator of its own); the first kSigproJobDelay frames after
// init and reset are zeros.  The frame never waits: a frame whose output is
// not ready emits zeros (counted in iLateFrames, rate-limited warning) and
// the delay grows by that frame until the next reset; the middle catches up
// at most kSigproJobCatchUp frames per frame; a frame whose input finds no
// free slot is left out (iDroppedFrames, rate-limited warning).  Reset takes
// the frames still staged through the middle first (their outputs are
// dropped), so that the children it does not reset have seen every frame.
// Without a pool at init the stage runs inline as always (no delay); a pool
// withdrawn later makes the jobs run at once inside the frame (same results,
// same delay).
//
// Threads: process, reset and free on the processing thread.  The job rings
// and the filterbanks' histories and overlap-add rings belong to the jobs
// while they run; reset and free wait for them.  Every buffer the tab and
// the plots read (spectra, subbands, correlations) is written on the
// processing thread.
#include <atomic>
#include <cstdint>

#include "core/common/combiner.h"
#include "core/common/fd_equalizer.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/mesigpro_combctrl.h"
#include "core/medsigpro/mesigpro_freqdemod.h"
#include "core/medsigpro/mesigpro_noisered.h"
#include "core/medsigpro/mesigpro_subsel.h"
#include "core/pal/random_fast.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    kSigproJobSlots = 8,       // frames in flight at most (staged, transformed, synthesised, not yet emitted)
    kSigproJobDelay = 2,       // frames from a frame's input to its output on the pool
    kSigproJobCatchUp = 2,     // middle steps per frame at most
    kSigproPoolMinFft = 4096   // smallest FFT size whose transforms go to the pool
};

// One channel's job (an analysis or a synthesis): its frames are taken in
// order, uDone counts those finished (wraps at 2^32).
typedef struct tTovixAlgCoreMedsigproMesigproSigproJob
{
    tTovixAlgCoreJob sJob;             // the last submitted (processing thread)
    T_BOOL bPending;                   // sJob may still run
    std::atomic<uint32_t> uDone;       // stored by the job
    T_INT iHistoryStart;               // analyses: ring position of the oldest history sample
    tTovixPalRng sRng;                 // silent histories and spectra
    tTovixAlgCorePalFft* psFft;        // length N, this job's only
    T_FLOAT* pfWork;                   // [N] windowed history / inverse transform, 64-byte aligned in pfWorkBlock
    T_FLOAT* pfWorkBlock;              // [N + TOVIX_FB_ALIGN_PAD]
    tTovixAlgCoreComplex* pcSpectrum;  // syntheses: [bins] the full spectrum, zero above the subbands
} tTovixAlgCoreMedsigproMesigproSigproJob;

typedef struct tTovixAlgCoreMedsigproMesigproSigpro
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bDemodulationEnabled;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMe;
    T_INT iNumSpp;
    T_INT iNumRef;              // equal to iNumSpp
    T_BOOL bFilterbanks;        // always set
    T_INT iFftSize;
    T_INT iNumBins;             // iFftSize / 2 + 1
    T_INT iNumPreEmphasis;      // 0
    T_BOOL bLowDelay;           // off
    T_INT iSynWindowLength;     // iFftSize
    T_BOOL bNoiseSignalSelection;
    T_BOOL bNoiseReductionEnabled;
    T_BOOL bSubbandSelectionEnabled;
    T_INT iNumSubbandsOut;      // K, 1..bins
    T_BOOL bPostEqMeEnabled;
    T_BOOL bCombinerFreqEnabled;
    T_BOOL bCombinerControlEnabled;
    T_INT iNumFramesStartUp;
    T_FLOAT fWindowPower;       // sum of the squared analysis window
    tTovixAlgCoreComplex** ppcSpecMeIn;       // [ME][bins]
    tTovixAlgCoreComplex** ppcSpecMeOut;      // [ME][bins]
    tTovixAlgCoreComplex** ppcSpecMeInSub;    // [ME][K]
    tTovixAlgCoreComplex** ppcSpecMeOutSub;   // [ME][K]
    tTovixAlgCoreComplex** ppcSpecMeCombinedOutSub;  // [ME][K]
    tTovixAlgCoreComplex** ppcSpecSpp;        // [Spp][bins]
    tTovixAlgCoreComplex** ppcSpecRef;        // [Ref][bins]
    tTovixAlgCoreComplex** ppcSpecSignalRef;  // [ME][bins]
    tTovixAlgCoreComplex** ppcSpecRefSub;     // [Ref][K]
    tTovixAlgCoreComplex** ppcSpecSignalRefSub;  // [ME][K]
    T_FLOAT** ppfCorrelations;                // [ME][ME]
    T_FLOAT*** pppfNoiseCorrelation;          // [ME][ME][K]
    tTovixAlgCoreComplex** apcSigselIn[1];    // the selection's input signal (the SPP spectra)
    tTovixAlgCoreComplex** apcSigselOut[2];   // its outputs (references, signal references)
    T_INT iFrameCounter;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFbMe;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFbMe;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFbSpp;
    tTovixAlgCoreCommonFdEqualizer* psPostEqMe;  // with bPostEqMeEnabled
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* psFreqdemod;
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubselMe;
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubselRef;
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubselSignalRef;
    tTovixAlgCoreCommonCombiner* psCombiner;
    tTovixAlgCoreMedsigproMesigproSigproCombcon* psCombcon;
    tTovixAlgCoreCommonSigsel* psSigsel;
    tTovixAlgCoreMedsigproMesigproSigproNoisered* psNoisered;
    // Transforms on the pool (see above); rows of the rings are slot x
    // channels + channel.  Counters wrap at 2^32.
    T_BOOL bPooled;
    tTovixAlgCoreMedsigproMesigproSigproJob* psJobs;  // [ME + Spp analyses, then ME syntheses]
    std::atomic<uint32_t> uAnaStaged;     // frames staged for the analyses (processing thread)
    std::atomic<uint32_t> uSynStaged;     // frames through the middle, staged for the syntheses
    uint32_t uEmitted;                    // synthesised frames emitted
    uint32_t uFramesSinceReset;
    T_FLOAT** ppfJobIn;                   // [slots x (ME + Spp)][R] staged input
    tTovixAlgCoreComplex** ppcJobSpec;    // [slots x (ME + Spp)][bins] the analyses' spectra
    T_BOOL** ppbJobAnaActive;             // [slots][2] the ME and SPP analyses' switches of the frame
    tTovixAlgCoreComplex** ppcJobSub;     // [slots x ME][K] combined subbands for the syntheses
    T_INT* piJobBlock;                    // [slots] ring block of the synthesis, -1: synthesis off
    T_FLOAT** ppfJobOut;                  // [slots x ME][R] synthesised frames
    T_INT iLateFrames;                    // frames emitted as zeros because a job was late, since init
    T_INT iDroppedFrames;                 // frames whose input found no slot, since init
    tTovixAlgCoreMessageLimiter sLateLimiter;
    tTovixAlgCoreMessageLimiter sDropLimiter;
} tTovixAlgCoreMedsigproMesigproSigpro;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproGetType();
// The post equaliser's own switch, read under the equaliser's name
// ("SigproPostMe" and the FFT size), for writers.
const tTovixAlgCoreParamTable* TovixAlgCoreMedsigproMesigproSigproPostEqTable();

// Null on failure.  iNumBins is accepted for the caller's sake; the bins are
// derived from the FFT size actually used.
tTovixAlgCoreMedsigproMesigproSigpro* TovixAlgCoreMedsigproMesigproSigproInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumSpp, T_INT iFftSize, T_INT iNumBins);
// ppfMe [ME][R], ppfSpp [Spp][R], ppfOut [ME][R] (written).
void TovixAlgCoreMedsigproMesigproSigproProcess(tTovixAlgCoreMedsigproMesigproSigpro* ps, T_FLOAT** ppfMe,
                                                T_FLOAT** ppfSpp, T_FLOAT** ppfOut);
// Waits for the running jobs (reset and free do it themselves).
void TovixAlgCoreMedsigproMesigproSigproWaitForJobs(tTovixAlgCoreMedsigproMesigproSigpro* ps);
int TovixAlgCoreMedsigproMesigproSigproReset(tTovixAlgCoreMedsigproMesigproSigpro* ps);
int TovixAlgCoreMedsigproMesigproSigproFree(tTovixAlgCoreMedsigproMesigproSigpro* ps);

#endif
