/*
 * Turns ME and SPP channels into spectra, runs them through a chain of optional frequency-domain
 * stages and synthesises the ME outputs. middle() is that chain, shared by two ways of running:
 * processInline() does the whole frame in the caller's thread, while processPooled() hands the
 * transforms to worker jobs and keeps the chain in the caller's thread. Pooled frames pass through
 * rings of slots, driven by the counters uAnaStaged, uSynStaged and uEmitted, and each job
 * publishes its progress in uDone. Init picks the way once. Workers use the same object, so Reset
 * and Free wait for them first.
 */
#include "core/medsigpro/mesigpro_sigpro.h"

#include <cmath>
#include <cstdio>

#include "core/medsigpro/medsigpro_child.h"
#include "core/pal/fft.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigpro tSp;

const char kFileName[] = "medsigpro_mesigpro.ini";
const char kKey[] = "Sigpro";

// The two counts are checked by the init (their own messages); the default
// of the start-up frames depends on the rate and is set by the init.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSp, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tSp, bCombinerControlEnabled, "bCombinerControlEnabled").byDefault(1),
    TOVIX_PARAM(tSp, bCombinerFreqEnabled, "bCombinerFreqEnabled").byDefault(1),
    TOVIX_PARAM(tSp, bPostEqMeEnabled, "bPostEqMeEnabled").byDefault(0),
    TOVIX_PARAM(tSp, bNoiseReductionEnabled, "bNoiseReductionEnabled").byDefault(0),
    TOVIX_PARAM(tSp, bDemodulationEnabled, "bDemodulationEnabled").byDefault(0),
    TOVIX_PARAM(tSp, bSubbandSelectionEnabled, "bSubbandSelectionEnabled").byDefault(1),
    TOVIX_PARAM(tSp, iNumSubbandsOut, "iNumSubbandsOut").byDefault(100).range(1, 1 << 20).ownerChecks(),
    TOVIX_PARAM(tSp, iNumFramesStartUp, "iNumFramesStartUp").range(1, 1 << 24).ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME frequency-domain processing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// At least one row, so that the row tables have a valid size with zero channels too. The macros
// need a variable ps at the place where they expand.
#define ME_ROWS TovixAlgCoreAtLeastOne(ps->iNumMe)
// Also used for the reference rows, which fits because Init sets iNumRef equal to iNumSpp.
#define SPP_ROWS TovixAlgCoreAtLeastOne(ps->iNumSpp)
// The job rings keep the slots of all channels in one flat list of rows: s * A + k for inputs and
// spectra, with A = iNumMe + iNumSpp, and s * iNumMe + c for subbands and outputs. Example: with 4
// ME and 2 SPP channels, analysis 3 of slot 2 uses row 15, and psJobs has 2 * 4 + 2 = 10 entries.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeIn, ME_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeOut, ME_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeInSub, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeOutSub, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecMeCombinedOutSub, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecSpp, SPP_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecRef, SPP_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecSignalRef, ME_ROWS, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecRefSub, SPP_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppcSpecSignalRefSub, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY(tSp, ppfCorrelations, ME_ROWS, ME_ROWS),
    TOVIX_MODULE_ARRAY(tSp, pppfNoiseCorrelation, ME_ROWS, ME_ROWS, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY_MANAGED(tSp, psJobs, 2 * ps->iNumMe + ps->iNumSpp),
    TOVIX_MODULE_ARRAY_MANAGED(tSp, ppfJobIn, kSigproJobSlots * (ps->iNumMe + ps->iNumSpp), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSp, ppcJobSpec, kSigproJobSlots * (ps->iNumMe + ps->iNumSpp), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tSp, ppbJobAnaActive, kSigproJobSlots, 2),
    TOVIX_MODULE_ARRAY_MANAGED(tSp, ppcJobSub, kSigproJobSlots * ps->iNumMe, ps->iNumSubbandsOut),
    TOVIX_MODULE_ARRAY_MANAGED(tSp, piJobBlock, kSigproJobSlots),
    TOVIX_MODULE_ARRAY_MANAGED(tSp, ppfJobOut, kSigproJobSlots * ps->iNumMe, ps->iFrameshift),
};
// Allocated by makeJobParts() when the transforms are pooled, and not for an inline instance. The
// names must match the entries in kArrays.
const char* const kJobArrays[] = {"psJobs",    "ppfJobIn",   "ppcJobSpec", "ppbJobAnaActive",
                                  "ppcJobSub", "piJobBlock", "ppfJobOut"};
#undef ME_ROWS
#undef SPP_ROWS

// The post equaliser's own switch, read under the equaliser's name.
const tTovixAlgCoreParam kPostEqSettings[] = {
    TOVIX_PARAM(tTovixAlgCoreCommonFdEqualizer, bActive, "bActive"),
};
const tTovixAlgCoreParamTable kPostEqTable = TOVIX_PARAM_TABLE("ME post equaliser switch", kPostEqSettings);
// Filled with the FFT size, so an FFT of 512 reads the keys of SigproPostMe512.
const char kPostEqNameFormat[] = "SigproPostMe%d";

const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSp, "Sigpro", "Frequency domain processing module", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Creates the children in their order; false after the first failure
// (its switch cleared, none after it created).
bool createChildren(tSp* ps, const tTovixAlgCoreConfig* psList)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int R = ps->iFrameshift, N = ps->iFftSize, K = ps->iNumSubbandsOut;
    const T_FLOAT fs = ps->fSampleRate;
    if (ps->bFilterbanks)
    {
        ps->psAnaFbMe = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProf, psList, "", "AnaFBMe",
                                                                 "Analysis Filterbank ME", ps->bLowDelay, N, R, fs,
                                                                 ps->iNumMe, ps->iNumPreEmphasis);
        if (ps->psAnaFbMe == nullptr)
            return false;
        // Set after the init, so the filterbank starts switched on whatever its init left there.
        ps->psAnaFbMe->bActive = 1;
        ps->psAnaFbSpp = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProf, psList, "", "AnaFBSpp",
                                                                  "Analysis Filterbank Spp", ps->bLowDelay, N, R, fs,
                                                                  ps->iNumSpp, ps->iNumPreEmphasis);
        if (ps->psAnaFbSpp == nullptr)
            return false;
        ps->psAnaFbSpp->bActive = 1;
        ps->psSynFbMe = TovixAlgCoreCommonFilterbankSynthesisInit(psMem, psProf, psList, "", "SynFBMe",
                                                                  "Synthesis Filterbank ME", ps->bLowDelay, N,
                                                                  ps->iSynWindowLength, R, fs, ps->iNumMe,
                                                                  ps->iNumPreEmphasis);
        if (ps->psSynFbMe == nullptr)
            return false;
        ps->psSynFbMe->bActive = 1;
        // Energy of the analysis window, the sum of its squared samples, added up in double to
        // keep rounding small over long windows. The noise reduction below takes it, so the
        // filterbanks have to come first.
        double dPower = 0.0;
        for (int i = 0; i < N; ++i)
            dPower += double(ps->psAnaFbMe->pfWindow[i]) * ps->psAnaFbMe->pfWindow[i];
        ps->fWindowPower = static_cast<T_FLOAT>(dPower);
    }
    if (ps->bNoiseSignalSelection)
    {
        // One input group, the SPP spectra, and two output groups: the references and the signal
        // references. The apcSigsel tables filled in Init follow this order.
        const T_INT piIn[1] = {ps->iNumSpp};
        const T_INT piOut[2] = {ps->iNumRef, ps->iNumMe};
        ps->psSigsel = TovixAlgCoreCommonSigselInit(psMem, psProf, psList, "SigproSigsel", "Signal selection noise",
                                                    R, fs, ps->iNumBins, 1, piIn, 2, piOut);
        // The one child whose failure does not stop the init: with the switch cleared, middle()
        // supplies zero references instead.
        if (ps->psSigsel == nullptr)
            ps->bNoiseSignalSelection = 0;
    }
    if (ps->bSubbandSelectionEnabled)
    {
        ps->psSubselMe = TovixAlgCoreMedsigproMesigproSigproSubselInit(psMem, psProf, R, fs, ps->iNumMe, ps->iNumBins,
                                                                       K, N, "Subband selection (ME)",
                                                                       "SigproSubselMe", ps->iNumFramesStartUp);
        // Each of these inits runs only if the one before it succeeded, and a failure is passed
        // down as null, so the test of the last pointer covers all three.
        ps->psSubselRef = ps->psSubselMe == nullptr
                              ? nullptr
                              : TovixAlgCoreMedsigproMesigproSigproSubselInit(
                                    psMem, psProf, R, fs, ps->iNumRef, ps->iNumBins, K, N, "Subband selection (Ref)",
                                    "SigproSubselRef", ps->iNumFramesStartUp);
        ps->psSubselSignalRef = ps->psSubselRef == nullptr
                                    ? nullptr
                                    : TovixAlgCoreMedsigproMesigproSigproSubselInit(
                                          psMem, psProf, R, fs, ps->iNumMe, ps->iNumBins, K, N,
                                          "Subband selection (Signal Ref)", "SigproSubselSignalRef",
                                          ps->iNumFramesStartUp);
        if (ps->psSubselSignalRef == nullptr)
        {
            ps->bSubbandSelectionEnabled = 0;
            return false;
        }
    }
    if (ps->bPostEqMeEnabled)
    {
        char acName[TOVIX_TEXT_SIZE];
        std::snprintf(acName, sizeof(acName), kPostEqNameFormat, int(N));
        ps->psPostEqMe = TovixAlgCoreCommonFdEqualizerInit(psList, psMem, R, fs, ps->iNumMe, K, N, acName);
        if (ps->psPostEqMe == nullptr)
            return false;
        // Read straight into the equaliser's own bActive, which middle() depends on when it
        // decides whether to run it.
        TovixAlgCoreParamTableRead(&kPostEqTable, ps->psPostEqMe, acName, psList, R, fs);
    }
    if (ps->bNoiseReductionEnabled)
    {
        ps->psNoisered = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(psMem, psProf, "SigproNoisered", R, fs,
                                                                         ps->iNumMe, ps->iNumRef, K, N,
                                                                         ps->fWindowPower);
        if (ps->psNoisered == nullptr)
        {
            ps->bNoiseReductionEnabled = 0;
            return false;
        }
    }
    if (ps->bDemodulationEnabled)
    {
        ps->psFreqdemod = TovixAlgCoreMedsigproMesigproSigproFreqdemodulationInit(psMem, psProf, R, fs, N, K,
                                                                                  ps->iNumMe, ps->iNumFramesStartUp);
        if (ps->psFreqdemod == nullptr)
        {
            ps->bDemodulationEnabled = 0;
            return false;
        }
    }
    if (ps->bCombinerFreqEnabled)
    {
        // As many outputs as inputs, so the synthesis gets one row per ME channel whether the
        // combiner runs or not.
        ps->psCombiner = TovixAlgCoreCommonCombinerInit(psMem, psProf, psList, "SigproCombiner", "Combiner", R, fs,
                                                        ps->iNumMe, ps->iNumMe, K);
        if (ps->psCombiner == nullptr)
        {
            ps->bCombinerFreqEnabled = 0;
            return false;
        }
    }
    if (ps->bCombinerControlEnabled)
    {
        // Created after the combiner but run before it: middle() passes it the correlation arrays
        // that the combiner takes next.
        ps->psCombcon = TovixAlgCoreMedsigproMesigproSigproCombconInit(psMem, psProf, "SigproCombcon", R, fs,
                                                                       ps->iNumMe, K, N, ps->iNumFramesStartUp);
        if (ps->psCombcon == nullptr)
        {
            ps->bCombinerControlEnabled = 0;
            return false;
        }
    }
    return true;
}

// The first K bins of every row.
void copyLowest(tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut, int iRows, int K)
{
    // K must not exceed the length of the rows on either side; Init limits iNumSubbandsOut to the
    // number of bins for this.
    for (int r = 0; r < iRows; ++r)
        for (int k = 0; k < K; ++k)
            ppcOut[r][k] = ppcIn[r][k];
}


typedef tTovixAlgCoreMedsigproMesigproSigproJob tJob;

// The transforms go to the pool when one is published, the FFT is long
// enough for the hand-over to pay, and the filterbanks need nothing that
// only their whole-frame process does (frequency decimation).
bool poolable(const tSp* ps)
{
    // Evaluated left to right, so the filterbanks are looked at only when bFilterbanks says they
    // were created. Init asks once and keeps the answer in bPooled.
    return tovixJobPool() != nullptr && ps->bFilterbanks && ps->iNumMe > 0 && ps->iFftSize >= kSigproPoolMinFft &&
           !ps->psAnaFbMe->bFbDecEnabled && !ps->psAnaFbSpp->bFbDecEnabled && ps->psSynFbMe->piDecGrid == nullptr;
}

// Also the index of the first synthesis job: jobs 0 .. A - 1 analyse, jobs A .. A + iNumMe - 1
// synthesise. With 4 ME and 2 SPP channels, job 6 synthesises ME channel 0.
int numAnalyses(const tSp* ps)
{
    return ps->iNumMe + ps->iNumSpp;
}

// The job rings, and every job's work row and FFT; 0 or 1.
int makeJobParts(tSp* ps)
{
    // A return of 1 halfway leaves some jobs without parts; Init then calls Free, where
    // freeJobParts() skips the null pointers.
    for (const char* pcName : kJobArrays)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0)
            return 1;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int N = ps->iFftSize, A = numAnalyses(ps);
    for (int k = 0; k < A + ps->iNumMe; ++k)
    {
        tJob* j = &ps->psJobs[k];
        // Each job gets its own random state, work row and FFT, so that jobs on different workers
        // share no scratch data.
        TovixPalRngSeed(&j->sRng, TovixPalRngNextSeed());
        // Only the synthesis jobs (k >= A) need a spectrum of their own, to widen the subbands to
        // all bins; the analyses write straight into the ring.
        if (TovixAlgCoreMemmanAlloc1D(&j->pfWorkBlock, N + TOVIX_FB_ALIGN_PAD, sizeof(T_FLOAT), "pfWorkBlock", psMem) !=
                0 ||
            (k >= A && TovixAlgCoreMemmanAlloc1D(&j->pcSpectrum, ps->iNumBins, sizeof(tTovixAlgCoreComplex),
                                                 "pcSpectrum", psMem) != 0))
            return 1;
        // The aligned pointer lies inside pfWorkBlock, hence the padding in its length. The block
        // pointer is the one to release.
        j->pfWork = TovixAlgCoreCommonFilterbankAlign64(j->pfWorkBlock);
        j->psFft = TovixAlgCorePalFftInit(psMem, N, TOVIX_PAL_FFT_REAL);
        if (j->psFft == nullptr)
            return 1;
    }
    return 0;
}

// Undoes makeJobParts(). No job may be running, and the channel counts and sizes must still be
// those of the allocation, since they give the number of jobs and the lengths passed to the
// release. An inline instance has no psJobs and returns at once.
void freeJobParts(tSp* ps)
{
    if (ps->psJobs == nullptr)
        return;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    for (int k = 0; k < numAnalyses(ps) + ps->iNumMe; ++k)
    {
        tJob* j = &ps->psJobs[k];
        if (j->psFft != nullptr)
            TovixAlgCorePalFftFree(j->psFft);
        j->psFft = nullptr;
        if (j->pfWorkBlock != nullptr)
            TovixAlgCoreMemmanFree1D(&j->pfWorkBlock, ps->iFftSize + TOVIX_FB_ALIGN_PAD, sizeof(T_FLOAT), psMem);
        if (j->pcSpectrum != nullptr)
            TovixAlgCoreMemmanFree1D(&j->pcSpectrum, ps->iNumBins, sizeof(tTovixAlgCoreComplex), psMem);
        j->pfWork = nullptr;
    }
}

// Every frame staged for analysis k (ME channels first, then SPP) and not
// yet transformed, in order.  A filterbank switched off in a frame leaves
// the channel's history as it was (the middle then keeps the previous
// spectrum).
void runAnalysis(void* pv, int k)
{
    tSp* ps = static_cast<tSp*>(pv);
    tJob* j = &ps->psJobs[k];
    const int A = numAnalyses(ps), R = ps->iFrameshift, N = ps->iFftSize;
    const bool bMe = k < ps->iNumMe;
    const tTovixAlgCoreCommonFilterbankAnalysis* psFb = bMe ? ps->psAnaFbMe : ps->psAnaFbSpp;
    // The SPP jobs follow the ME jobs, so the filterbank's own channel number is the job index
    // less iNumMe: with 4 ME channels, job 5 is SPP channel 1.
    const int c = bMe ? k : k - ps->iNumMe;
    // Relaxed is enough for uDone, because submitJobs() keeps a single job per index in flight and
    // no one else advances the count. The acquire on the staged count pairs with the release in
    // stageInput() and makes the copied samples and flags visible here.
    uint32_t u = j->uDone.load(std::memory_order_relaxed);
    const uint32_t uStaged = ps->uAnaStaged.load(std::memory_order_acquire);
    // Testing with != and not < lets the loop carry on when the counters pass 2^32 and start again
    // at 0.
    for (; u != uStaged; ++u)
    {
        const int s = int(u % uint32_t(kSigproJobSlots));
        // The flag was stored with the frame, so a switch changed since then does not affect
        // frames already staged.
        if (ps->ppbJobAnaActive[s][bMe ? 0 : 1])
        {
            TovixAlgCoreCommonFilterbankAnalysisProcessChannel(psFb, c, j->iHistoryStart, ps->ppfJobIn[s * A + k], 1,
                                                               j->psFft, j->pfWork, nullptr, &j->sRng,
                                                               ps->ppcJobSpec[s * A + k]);
            // Example with N = 512 and R = 128: the start goes 0, 128, 256, 384 and back to 0.
            j->iHistoryStart = (j->iHistoryStart + R) % N;
        }
        // Counted for a skipped frame too, otherwise jobsDone() would hold that frame back for
        // good. The release makes the spectrum visible to the thread that reads the count.
        j->uDone.store(u + 1, std::memory_order_release);
    }
}

// Every frame staged for the synthesis of ME channel c, in order: the
// channel's subbands as the lowest bins of a spectrum that is zero above.
void runSynthesis(void* pv, int c)
{
    tSp* ps = static_cast<tSp*>(pv);
    tJob* j = &ps->psJobs[numAnalyses(ps) + c];
    const int I = ps->iNumMe, K = ps->iNumSubbandsOut, R = ps->iFrameshift;
    uint32_t u = j->uDone.load(std::memory_order_relaxed);
    // Pairs with the release in middleStep(), after which the subbands and the block number of the
    // slot can be read.
    const uint32_t uStaged = ps->uSynStaged.load(std::memory_order_acquire);
    for (; u != uStaged; ++u)
    {
        const int s = int(u % uint32_t(kSigproJobSlots));
        T_FLOAT* pfOut = ps->ppfJobOut[s * I + c];
        // A negative block marks a frame whose synthesis was switched off: zeros go out and the
        // filterbank is not called.
        const int b = ps->piJobBlock[s];
        if (b < 0)
            TovixPalSet1DFloatToZero(pfOut, R);
        else
        {
            TovixPalCopy1DComplex(ps->ppcJobSub[s * I + c], j->pcSpectrum, K);
            TovixAlgCoreCommonFilterbankSynthesisProcessChannel(ps->psSynFbMe, c, b, j->pcSpectrum, j->psFft,
                                                                j->pfWork, &j->sRng, pfOut);
        }
        // emit() takes the slot once the counts of all ME channels have passed this frame.
        j->uDone.store(u + 1, std::memory_order_release);
    }
}

// Jobs k0 .. k1 - 1 that do not run get a new one (which takes every frame
// staged so far).  Without a pool the job runs here and now.
void submitJobs(tSp* ps, int k0, int k1, int iOffset, TovixJobFunction pfRun)
{
    // One job per index at a time keeps a channel's frames in order and its history free of
    // concurrent writers. A job still running may have read the staged count before the newest
    // frame came; that frame then waits for the next call.
    for (int k = k0; k < k1; ++k)
    {
        tJob* j = &ps->psJobs[k];
        if (!j->bPending || TovixAlgCoreJobmanIsDone(j->sJob))
        {
            // iOffset turns the job index into the function's argument: with A = 6, synthesis job
            // 8 is called with channel 2.
            j->sJob = TovixAlgCoreJobmanAddJob(pfRun, ps, k - iOffset, false);
            j->bPending = 1;
        }
    }
}

// True when jobs k0 .. k1 - 1 have finished frame u.
bool jobsDone(const tSp* ps, int k0, int k1, uint32_t u)
{
    // A form of uDone > u that survives the wrap of the counters. For u = 5 a count of 6 gives 0,
    // finished; a count of 5 gives 0xFFFFFFFF, in the upper half, so not yet. An empty range
    // counts as finished.
    for (int k = k0; k < k1; ++k)
        if (ps->psJobs[k].uDone.load(std::memory_order_acquire) - u - 1 >= 0x80000000u)
            return false;
    return true;
}

// Blocks until the submitted jobs have ended. A frame staged after its job read the count can
// still be untransformed then, which is why Reset runs the analyses once more itself.
void waitForJobs(tSp* ps)
{
    if (ps->psJobs == nullptr)
        return;
    for (int k = 0; k < numAnalyses(ps) + ps->iNumMe; ++k)
    {
        tJob* j = &ps->psJobs[k];
        if (j->bPending)
            TovixAlgCoreJobmanWait(j->sJob);
        // With flag and handle cleared, the next submitJobs() starts a fresh job instead of asking
        // about an old one.
        j->bPending = 0;
        j->sJob = tTovixAlgCoreJob{nullptr, 0};
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreMedsigproMesigproSigproPostEqTable()
{
    return &kPostEqTable;
}

// The order of steps matters: settings first, then the FFT size and the counts derived from it,
// then the children and arrays sized by those counts, and last the job parts, which depend on the
// filterbanks. Returns null on failure, after releasing what was built.
tTovixAlgCoreMedsigproMesigproSigpro* TovixAlgCoreMedsigproMesigproSigproInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumSpp, T_INT iFftSize, T_INT iNumBins)
{
    (void)iNumBins;
    tSp* ps = nullptr;
    if (iFrameshift >= 1 && fSampleRate > 0.0f && iNumMe >= 0 && iNumSpp >= 0 && iFftSize >= 1)
        ps = TovixAlgCoreModuleCreate<tSp>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_sigpro module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iNumMe = iNumMe;
    ps->iNumSpp = iNumSpp;
    ps->iNumRef = iNumSpp;
    // These two switches have no entry in the settings table, so the file cannot turn them off.
    ps->bFilterbanks = 1;
    ps->bNoiseSignalSelection = 1;
    ps->iFftSize = iFftSize;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // Two seconds of frames, for example 750 at 48000 Hz with a frameshift of 128. Set after the
    // table's defaults and before the read, so that a value in the file replaces it.
    ps->iNumFramesStartUp = static_cast<T_INT>(std::lround(2.0 * fSampleRate / iFrameshift));
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, kKey, psList, iFrameshift, fSampleRate);

    // The analysis history holds iFftSize samples and moves on by one frame at a time, so a frame
    // must fit into it.
    if (ps->iFftSize < iFrameshift)
    {
        TovixAlgCoreMessage("Increased fft order to frameshift size!", TOVIX_MESSAGE_WARNING);
        ps->iFftSize = iFrameshift;
    }
    // The bins follow the FFT size in use, not the caller's count.
    ps->iNumBins = ps->iFftSize / 2 + 1;
    ps->iSynWindowLength = ps->iFftSize;
    // Keeps K within 1 .. bins, which copyLowest() and the subband rows rely on. Example: an FFT
    // of 512 has 257 bins and leaves the default of 100 alone; an FFT of 128 has 65, so 100
    // becomes 65 with a warning.
    if (ps->iNumSubbandsOut < 1)
        ps->iNumSubbandsOut = ps->iNumBins;
    else if (ps->iNumSubbandsOut > ps->iNumBins)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %siNumSubbandsOut = %d is above the %d bins, using %d.",
                             kFileName, kKey, int(ps->iNumSubbandsOut), int(ps->iNumBins), int(ps->iNumBins));
        ps->iNumSubbandsOut = ps->iNumBins;
    }
    if (ps->iNumFramesStartUp < 1)
        ps->iNumFramesStartUp = 1;

    // The && skips the arrays after a failed child, while the settings list is released on both
    // paths.
    bool bOk = createChildren(ps, psList) && TovixAlgCoreModuleAllocArrays(&kType, ps) == 0;
    TovixAlgCoreConfigFree(psList);
    // Has to follow createChildren(), since poolable() inspects the filterbanks.
    if (bOk && poolable(ps))
    {
        ps->bPooled = 1;
        bOk = makeJobParts(ps) == 0;
        if (bOk)
            TovixPalSet2DComplexToZero(ps->ppcSpecMeOut, ps->iNumMe, ps->iNumBins);
    }
    if (!bOk)
    {
        TovixAlgCoreMessage("Initialization of the template module failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreMedsigproMesigproSigproFree(ps);
        return nullptr;
    }
    // Fixed pointer tables for the signal selection, used in each frame. They hold the row tables
    // allocated above, so those must stay where they are while the instance lives.
    ps->apcSigselIn[0] = ps->ppcSpecSpp;
    ps->apcSigselOut[0] = ps->ppcSpecRef;
    ps->apcSigselOut[1] = ps->ppcSpecSignalRef;
    // Ones are also what middle() writes while the combiner control is off.
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumMe); ++i)
        for (int l = 0; l < TovixAlgCoreAtLeastOne(ps->iNumMe); ++l)
            ps->ppfCorrelations[i][l] = 1.0f;
    TovixAlgCoreMessage("Initialization of the template module successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

namespace
{

// Noise selection to combiner on the spectra in ppcSpecMeIn / ppcSpecSpp,
// with the frame counter; the combined subbands end in
// ppcSpecMeCombinedOutSub.
void middle(tSp* ps)
{
    const int I = ps->iNumMe, B = ps->iNumBins, K = ps->iNumSubbandsOut;
    // Taken before this frame is counted, so the children see 0 in the first frame after a reset.
    const int n = ps->iFrameCounter;
    if (TovixMedsigproChildRuns(&ps->bNoiseSignalSelection, ps->psSigsel))
        TovixAlgCoreCommonSigselProcessComplex(ps->psSigsel, ps->apcSigselIn, ps->apcSigselOut);
    else
    {
        // The reference subbands below are formed in either case, so the spectra are cleared and
        // do not keep the content of an earlier frame.
        TovixPalSet2DComplexToZero(ps->ppcSpecRef, ps->iNumRef, B);
        TovixPalSet2DComplexToZero(ps->ppcSpecSignalRef, I, B);
    }

    // The common switch is read once, so the three selections of a frame see the same value; each
    // one's own bActive can still turn it off alone. On either path K subbands per channel come
    // out, so the later stages need not know which one ran.
    const bool bSubsel = TovixAlgCoreFieldLoad(&ps->bSubbandSelectionEnabled) != 0;
    if (bSubsel && ps->psSubselMe != nullptr && TovixAlgCoreFieldLoad(&ps->psSubselMe->bActive))
        TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps->psSubselMe, ps->ppcSpecMeIn, ps->ppcSpecMeInSub, n);
    else
        copyLowest(ps->ppcSpecMeIn, ps->ppcSpecMeInSub, I, K);
    if (bSubsel && ps->psSubselRef != nullptr && TovixAlgCoreFieldLoad(&ps->psSubselRef->bActive))
        TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps->psSubselRef, ps->ppcSpecRef, ps->ppcSpecRefSub, n);
    else
        copyLowest(ps->ppcSpecRef, ps->ppcSpecRefSub, ps->iNumRef, K);
    if (bSubsel && ps->psSubselSignalRef != nullptr && TovixAlgCoreFieldLoad(&ps->psSubselSignalRef->bActive))
        TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps->psSubselSignalRef, ps->ppcSpecSignalRef,
                                                         ps->ppcSpecSignalRefSub, n);
    else
        copyLowest(ps->ppcSpecSignalRef, ps->ppcSpecSignalRefSub, I, K);

    // Noise reduction and equaliser are given no output array of their own. Their effect has to
    // land in ppcSpecMeInSub, which the demodulation, or the copy in its place, carries over to
    // ppcSpecMeOutSub.
    if (TovixMedsigproChildRuns(&ps->bNoiseReductionEnabled, ps->psNoisered))
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps->psNoisered, ps->ppcSpecMeInSub, ps->ppcSpecRefSub,
                                                           ps->ppcSpecSignalRefSub);
    if (TovixMedsigproChildRuns(&ps->bPostEqMeEnabled, ps->psPostEqMe))
        TovixAlgCoreCommonFdEqualizerProcess(ps->psPostEqMe, ps->ppcSpecMeInSub);

    if (TovixMedsigproChildRuns(&ps->bDemodulationEnabled, ps->psFreqdemod))
        TovixAlgCoreMedsigproMesigproSigproFreqdemodulationProcess(ps->psFreqdemod, ps->ppcSpecMeInSub,
                                                                   ps->ppcSpecMeOutSub, n);
    else
        copyLowest(ps->ppcSpecMeInSub, ps->ppcSpecMeOutSub, I, K);

    // With the control off the matrix is set to ones in each frame, because it may still hold
    // values of the control or the zeros of a reset. pppfNoiseCorrelation is not written in that
    // case and keeps its last content.
    if (TovixMedsigproChildRuns(&ps->bCombinerControlEnabled, ps->psCombcon))
        TovixAlgCoreMedsigproMesigproSigproCombconProcess(ps->psCombcon, ps->ppcSpecMeOutSub, ps->ppfCorrelations,
                                                          ps->pppfNoiseCorrelation, n);
    else
        for (int i = 0; i < I; ++i)
            for (int l = 0; l < I; ++l)
                ps->ppfCorrelations[i][l] = 1.0f;

    // Both branches leave the result in the same array, so the inline and the pooled way can pick
    // it up without knowing whether the combiner ran.
    if (TovixMedsigproChildRuns(&ps->bCombinerFreqEnabled, ps->psCombiner))
        TovixAlgCoreCommonCombinerProcess(ps->psCombiner, ps->ppcSpecMeOutSub, ps->ppcSpecMeCombinedOutSub,
                                          ps->ppfCorrelations, ps->pppfNoiseCorrelation);
    else
        copyLowest(ps->ppcSpecMeOutSub, ps->ppcSpecMeCombinedOutSub, I, K);
}

void countFrame(tSp* ps)
{
    // Stops at 2^30 instead of overflowing; at 375 frames per second that is reached after about
    // 33 days.
    if (ps->iFrameCounter < (1 << 30))
        ps->iFrameCounter++;
}

void processInline(tSp* ps, T_FLOAT** ppfMe, T_FLOAT** ppfSpp, T_FLOAT** ppfOut)
{
    const int I = ps->iNumMe, J = ps->iNumSpp, B = ps->iNumBins, K = ps->iNumSubbandsOut;
    if (ps->bFilterbanks)
    {
        // A filterbank that is switched off leaves the last spectra in place, and middle() works
        // on those.
        if (I > 0 && TovixAlgCoreFieldLoad(&ps->psAnaFbMe->bActive))
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFbMe, ppfMe, ps->ppcSpecMeIn);
        if (J > 0 && TovixAlgCoreFieldLoad(&ps->psAnaFbSpp->bActive))
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFbSpp, ppfSpp, ps->ppcSpecSpp);
    }
    middle(ps);
    // copyLowest() fills just the first K bins, so the bins above them are cleared before the
    // synthesis reads the whole row.
    TovixPalSet2DComplexToZero(ps->ppcSpecMeOut, I, B);
    copyLowest(ps->ppcSpecMeCombinedOutSub, ps->ppcSpecMeOut, I, K);
    if (ps->bFilterbanks && I > 0 && TovixAlgCoreFieldLoad(&ps->psSynFbMe->bActive))
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFbMe, ps->ppcSpecMeOut, ppfOut);
    countFrame(ps);
}

// Stages the frame's input for the analyses, or counts it left out.
void stageInput(tSp* ps, T_FLOAT** ppfMe, T_FLOAT** ppfSpp)
{
    const int I = ps->iNumMe, J = ps->iNumSpp, R = ps->iFrameshift, A = I + J;
    const uint32_t uIn = ps->uAnaStaged.load(std::memory_order_relaxed);
    // A slot stays occupied until middleStep() has taken its spectra, so the distance to
    // uSynStaged is the number in use. When the ring is full the new frame is left out and not an
    // older one, whose slot a worker may be using.
    if (uIn - ps->uSynStaged.load(std::memory_order_relaxed) >= uint32_t(kSigproJobSlots))
    {
        ++ps->iDroppedFrames;
        TovixAlgCoreMessageLimited(&ps->sDropLimiter,
                                   "ME signal processing: the transforms fall behind, frames are left out.",
                                   TOVIX_MESSAGE_WARNING);
        return;
    }
    const int s = int(uIn % uint32_t(kSigproJobSlots));
    // Each switch is read once and stored with the slot, so that the copies here, the jobs and
    // takeSpectra() agree about this frame.
    const T_BOOL bMe = I > 0 && TovixAlgCoreFieldLoad(&ps->psAnaFbMe->bActive);
    const T_BOOL bSpp = J > 0 && TovixAlgCoreFieldLoad(&ps->psAnaFbSpp->bActive);
    // The pre-emphasis filters the caller's rows in place, as inline.
    if (bMe && TovixAlgCoreFieldLoad(&ps->psAnaFbMe->psPreEmphasis->bActive))
        TovixAlgCoreCommonBiquadProcess(ps->psAnaFbMe->psPreEmphasis, ppfMe);
    if (bSpp && TovixAlgCoreFieldLoad(&ps->psAnaFbSpp->psPreEmphasis->bActive))
        TovixAlgCoreCommonBiquadProcess(ps->psAnaFbSpp->psPreEmphasis, ppfSpp);
    ps->ppbJobAnaActive[s][0] = bMe;
    ps->ppbJobAnaActive[s][1] = bSpp;
    // Rows of a switched-off filterbank are not copied; the 0 in its flag keeps the job from
    // reading the old samples in them.
    for (int i = 0; i < I && bMe; ++i)
        TovixPalCopy1DFloat(ppfMe[i], ps->ppfJobIn[s * A + i], R);
    for (int j = 0; j < J && bSpp; ++j)
        TovixPalCopy1DFloat(ppfSpp[j], ps->ppfJobIn[s * A + I + j], R);
    // The release has to come last: a worker that sees the new count also sees the samples and
    // flags written above.
    ps->uAnaStaged.store(uIn + 1, std::memory_order_release);
}

// The spectra of slot s into the stage's own (where the frame's analyses ran).
void takeSpectra(tSp* ps, int s)
{
    // The flags are those stored at staging, so a row without a new spectrum keeps the one of the
    // previous frame, just as inline.
    const int I = ps->iNumMe, J = ps->iNumSpp, A = I + J, B = ps->iNumBins;
    if (ps->ppbJobAnaActive[s][0])
        for (int i = 0; i < I; ++i)
            TovixPalCopy1DComplex(ps->ppcJobSpec[s * A + i], ps->ppcSpecMeIn[i], B);
    if (ps->ppbJobAnaActive[s][1])
        for (int j = 0; j < J; ++j)
            TovixPalCopy1DComplex(ps->ppcJobSpec[s * A + I + j], ps->ppcSpecSpp[j], B);
}

// The middle of the oldest analysed frame, its spectra handed over first;
// false when there is none (or no slot for its synthesis).  It runs before
// the frame stages its own input, so on time the middle of frame n runs in
// frame n + 1 (and reads the tab's fields then), whatever the workers' speed.
bool middleStep(tSp* ps)
{
    const int I = ps->iNumMe, A = numAnalyses(ps), K = ps->iNumSubbandsOut;
    // Relaxed, because this thread alone advances the staged counts; the workers' results arrive
    // through the acquire inside jobsDone().
    const uint32_t u = ps->uSynStaged.load(std::memory_order_relaxed);
    // Stops for one of three reasons: no staged frame is left, the synthesis ring is full because
    // its outputs were not yet emitted, or an analysis of frame u is still to come.
    if (u == ps->uAnaStaged.load(std::memory_order_relaxed) || u - ps->uEmitted >= uint32_t(kSigproJobSlots) ||
        !jobsDone(ps, 0, A, u))
        return false;
    const int s = int(u % uint32_t(kSigproJobSlots));
    takeSpectra(ps, s);
    middle(ps);
    // Above the subbands ppcSpecMeOut stays zero (init and reset clear it).
    copyLowest(ps->ppcSpecMeCombinedOutSub, ps->ppcSpecMeOut, I, K);
    // Copied into the ring because the next middle() overwrites ppcSpecMeCombinedOutSub while a
    // worker may still be synthesising this frame.
    for (int i = 0; i < I; ++i)
        TovixPalCopy1DComplex(ps->ppcSpecMeCombinedOutSub[i], ps->ppcJobSub[s * I + i], K);
    // The block number is drawn here, in frame order and once for all channels, since the jobs of
    // the channels advance independently of each other.
    ps->piJobBlock[s] = TovixAlgCoreFieldLoad(&ps->psSynFbMe->bActive)
                            ? TovixAlgCoreCommonFilterbankSynthesisNextBlock(ps->psSynFbMe)
                            : -1;
    countFrame(ps);
    // One step with two effects: it gives the analysis slot back to stageInput() and hands the
    // subbands to runSynthesis().
    ps->uSynStaged.store(u + 1, std::memory_order_release);
    return true;
}

// The oldest synthesised frame staged before this frame (uSynBefore), or
// zeros: late, and counted, after the first kSigproJobDelay frames since
// init or reset.  A synthesis staged in this very frame waits for the next
// one even when it is done already, so that on time the delay is always
// kSigproJobDelay frames.
void emit(tSp* ps, T_FLOAT** ppfOut, uint32_t uSynBefore)
{
    const int I = ps->iNumMe, R = ps->iFrameshift;
    const uint32_t u = ps->uEmitted;
    // u equal to uSynBefore means that earlier calls left nothing to send; the jobs are then not
    // asked.
    if (u != uSynBefore && jobsDone(ps, numAnalyses(ps), numAnalyses(ps) + I, u))
    {
        const int s = int(u % uint32_t(kSigproJobSlots));
        for (int i = 0; i < I; ++i)
            TovixPalCopy1DFloat(ps->ppfJobOut[s * I + i], ppfOut[i], R);
        // A biquad carries state from frame to frame, so it runs here in output order and not in
        // the channel jobs. It is skipped for a frame whose synthesis was off.
        if (ps->piJobBlock[s] >= 0 && TovixAlgCoreFieldLoad(&ps->psSynFbMe->psDeEmphasis->bActive))
            TovixAlgCoreCommonBiquadProcess(ps->psSynFbMe->psDeEmphasis, ppfOut);
        // Gives the synthesis slot back to middleStep().
        ps->uEmitted = u + 1;
        return;
    }
    // uEmitted stays where it is: the late frame is not lost but goes out in a later call, and
    // those behind it move back by one frame as well.
    TovixPalSet2DFloatToZero(ppfOut, I, R);
    if (ps->uFramesSinceReset >= uint32_t(kSigproJobDelay))
    {
        ++ps->iLateFrames;
        TovixAlgCoreMessageLimited(&ps->sLateLimiter,
                                   "ME signal processing: the transforms are late, a frame of zeros is sent.",
                                   TOVIX_MESSAGE_WARNING);
    }
}

// On time, frame 0 is staged for analysis in call 0, passes middle() and is staged for synthesis
// in call 1, and leaves in call 2. Each call sends exactly one frame, synthesised or zero.
void processPooled(tSp* ps, T_FLOAT** ppfMe, T_FLOAT** ppfSpp, T_FLOAT** ppfOut)
{
    const int A = numAnalyses(ps), I = ps->iNumMe;
    // Taken before the middle steps, so that emit() can tell the syntheses staged by earlier calls
    // from those of this one.
    const uint32_t uSynBefore = ps->uSynStaged.load(std::memory_order_relaxed);
    // After a hold-up several frames can be worked off in one call; kSigproJobCatchUp limits the
    // extra time this takes.
    for (int k = 0; k < kSigproJobCatchUp && middleStep(ps); ++k)
    {
    }
    // The middle steps above have freed their slots by now, so a ring that was full can take the
    // new frame.
    stageInput(ps, ppfMe, ppfSpp);
    submitJobs(ps, 0, A, 0, &runAnalysis);
    submitJobs(ps, A, A + I, A, &runSynthesis);
    emit(ps, ppfOut, uSynBefore);
    ++ps->uFramesSinceReset;
}

}  // namespace

void TovixAlgCoreMedsigproMesigproSigproProcess(tTovixAlgCoreMedsigproMesigproSigpro* ps, T_FLOAT** ppfMe,
                                                T_FLOAT** ppfSpp, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // emit() writes ppfOut on both of its paths, so the pooled way needs no clearing here.
    if (ps->bPooled)
    {
        processPooled(ps, ppfMe, ppfSpp, ppfOut);
        return;
    }
    // With the synthesis switched off nothing else writes ppfOut, and the caller gets silence.
    TovixPalSet2DFloatToZero(ppfOut, ps->iNumMe, ps->iFrameshift);
    processInline(ps, ppfMe, ppfSpp, ppfOut);
}

// After the return no worker uses the instance until a process call submits jobs again. Staged
// frames stay in the rings.
void TovixAlgCoreMedsigproMesigproSigproWaitForJobs(tTovixAlgCoreMedsigproMesigproSigpro* ps)
{
    if (ps != nullptr)
        waitForJobs(ps);
}

// Must not run alongside the process call: both move the ring counters, and the wait below covers
// the workers only.
int TovixAlgCoreMedsigproMesigproSigproReset(tTovixAlgCoreMedsigproMesigproSigpro* ps)
{
    const int I = TovixAlgCoreAtLeastOne(ps->iNumMe), B = ps->iNumBins, K = ps->iNumSubbandsOut;
    if (ps->bPooled)
    {
        // The frames staged but not yet through the middle go through it
        // now (their outputs are dropped), so that every child the reset
        // leaves as it is has seen the same frames as inline; the histories
        // start again from silence (any ring position is right for it).
        waitForJobs(ps);
        // With the workers stopped the analyses can run in this thread. Each one picks up at its
        // own uDone and does nothing if it is up to date.
        for (int k = 0; k < numAnalyses(ps); ++k)
            runAnalysis(ps, k);
        // Goes from the first frame without a middle to the last staged one. Nothing is handed to
        // the synthesis and no block number is drawn.
        for (uint32_t u = ps->uSynStaged.load(std::memory_order_relaxed);
             u != ps->uAnaStaged.load(std::memory_order_relaxed); ++u)
        {
            const int s = int(u % uint32_t(kSigproJobSlots));
            takeSpectra(ps, s);
            middle(ps);
            countFrame(ps);
        }

        // The ring counters and uDone go back to 0 together. A job works from its uDone up to the
        // staged count, so a leftover value would send it through nearly the whole 32-bit range.
        // Relaxed is enough, as no job is running.
        ps->uAnaStaged.store(0, std::memory_order_relaxed);
        ps->uSynStaged.store(0, std::memory_order_relaxed);
        for (int k = 0; k < numAnalyses(ps) + ps->iNumMe; ++k)
        {
            ps->psJobs[k].uDone.store(0, std::memory_order_relaxed);
            ps->psJobs[k].iHistoryStart = 0;
        }
        ps->uEmitted = 0;
        ps->uFramesSinceReset = 0;
    }
    TovixPalSet2DComplexToZero(ps->ppcSpecMeIn, I, B);
    // Cleared over all bins, which restores the zeros above K that the pooled way relies on.
    TovixPalSet2DComplexToZero(ps->ppcSpecMeOut, I, B);
    TovixPalSet2DComplexToZero(ps->ppcSpecMeInSub, I, K);
    TovixPalSet2DComplexToZero(ps->ppcSpecMeOutSub, I, K);
    // These zeros do not reach the combiner while the control is off, because middle() puts ones
    // back before it runs.
    TovixPalSet2DFloatToZero(ps->ppfCorrelations, I, I);
    for (int i = 0; i < I; ++i)
        TovixPalSet2DFloatToZero(ps->pppfNoiseCorrelation[i], I, K);
    ps->iFrameCounter = 0;
    // The first failing reset ends the chain and its code is returned; the children after it keep
    // their state. The signal selection, the subband selections and the equaliser are not reset
    // here.
    int iResult = 0;
    if (ps->bFilterbanks)
    {
        iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFbMe);
        if (iResult == 0)
            iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFbSpp);
        if (iResult == 0)
            iResult = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psSynFbMe);
    }
    // This child and the three below exist only if their switch was on at init, hence the null
    // tests.
    if (iResult == 0 && ps->psFreqdemod != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproSigproFreqdemodulationReset(ps->psFreqdemod);
    if (iResult == 0 && ps->psNoisered != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproSigproNoiseredReset(ps->psNoisered);
    if (iResult == 0 && ps->psCombiner != nullptr)
        iResult = TovixAlgCoreCommonCombinerReset(ps->psCombiner);
    if (iResult == 0 && ps->psCombcon != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproSigproCombconReset(ps->psCombcon);
    return iResult;
}

int TovixAlgCoreMedsigproMesigproSigproFree(tTovixAlgCoreMedsigproMesigproSigpro* ps)
{
    if (ps == nullptr)
        return 0;
    // Has to come first: a running job uses the filterbanks, its own FFT and the ring rows, which
    // are released below.
    waitForJobs(ps);
    // Done while psJobs still exists, since it holds the pointers to the parts.
    freeJobParts(ps);
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    // Init also comes here after a failure, so children may be null. iResult is handed through all
    // the releases and on to the final step.
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psAnaFbMe, TovixAlgCoreCommonFilterbankAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psAnaFbSpp, TovixAlgCoreCommonFilterbankAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSynFbMe, TovixAlgCoreCommonFilterbankSynthesisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psPostEqMe, TovixAlgCoreCommonFdEqualizerFree);
    TovixMedsigproFreeChild(&iResult, &ps->psFreqdemod, TovixAlgCoreMedsigproMesigproSigproFreqdemodulationFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSubselMe, TovixAlgCoreMedsigproMesigproSigproSubselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSubselRef, TovixAlgCoreMedsigproMesigproSigproSubselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSubselSignalRef, TovixAlgCoreMedsigproMesigproSigproSubselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psNoisered, TovixAlgCoreMedsigproMesigproSigproNoiseredFree);
    TovixMedsigproFreeChild(&iResult, &ps->psCombiner, TovixAlgCoreCommonCombinerFree);
    TovixMedsigproFreeChild(&iResult, &ps->psCombcon, TovixAlgCoreMedsigproMesigproSigproCombconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigsel, TovixAlgCoreCommonSigselFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
