#include "core/medsigpro/inputspec.h"

#include <cmath>

#include "core/medsigpro/medsigpro_child.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/pal_window.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMagsigenhInputspec tInputspec;

const char kFileName[] = "medsigpro_mesigpro.ini";
const T_FLOAT kFloor = 1e-15f;
const int kMaxAnalyses = 16;
const int kMaxBands = 16;

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// The FFT length must be a power of two (it sizes everything).
bool checkFftOrder(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    if (isPowerOfTwo(int(dValue)) && dValue >= 16.0 && dValue <= 1048576.0 && dValue == std::floor(dValue))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %g is not a power of two within 16..1048576, using %g.",
                         pcFile, pcKey, dValue, dKeep);
    return false;
}

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tInputspec, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tInputspec, iNumFft, "iNumFft").byDefault(1).range(1, kMaxAnalyses).clamp().shape(),
    TOVIX_PARAM(tInputspec, iNumChAFft, "iNumChAFft").byDefault(3).range(1, kMaxBands).clamp().shape(),
    TOVIX_PARAM(tInputspec, iFftOrder, "iFftOrder").byDefault(262144).range(16, 1048576).ownerChecks(checkFftOrder).shape(),
    TOVIX_PARAM(tInputspec, fFrequencyAna, "fFrequencyAna").byDefault(300).range(0, 1e9).ownerChecks().unit("Hz").shape(),
    TOVIX_PARAM(tInputspec, fSmoothingConstant, "fSmoothingConstant").byDefault(0.9).range(0, 1).clamp(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Input spectrum analyser settings", kSettings);
// Per analysis, read and checked once the counts are known.
const tTovixAlgCoreParam kSelection[] = {
    TOVIX_PARAM_ARRAY(tInputspec, piChannelSelection, "piChannelSelectionFft%d", ps->iNumFft).range(0, 1 << 20).ownerChecks()
        .written("piChannelSelection  Fft %d"),
    TOVIX_PARAM_MATRIX(tInputspec, ppiCenterBin, "ppiCenterBinFft%dSub%d", ps->iNumFft, ps->iNumChAFft)
        .range(0, 1 << 20).ownerChecks().written("ppiCenterBin  Fft %d Sub %d"),
    TOVIX_PARAM_CHILD(tInputspec, psFbAna, bActive, "AnaFBbActive").byDefault(1),
};
const tTovixAlgCoreParamTable kSelectionTable = TOVIX_PARAM_TABLE("Input spectrum analyser selection", kSelection);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kSelectionTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tInputspec, piChannelSelection, ps->iNumFft),
    TOVIX_MODULE_ARRAY(tInputspec, ppiCenterBin, ps->iNumFft, ps->iNumChAFft),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, ppfToAna, ps->iNumFft, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, ppcSpec, ps->iNumFft, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, pppfSpecCurrent, ps->iNumFft, ps->iNumChAFft, ps->iNumBinsBand),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, pppfSpecSmoothed, ps->iNumFft, ps->iNumChAFft, ps->iNumBinsBand),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, pppcSpecCurrent, ps->iNumFft, ps->iNumChAFft, ps->iNumBinsBand),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, psJobs, ps->iNumFft),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, ppfJobInput, ps->iNumFft, kInputspecJobSlots * ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, ppfJobSmoothing, ps->iNumFft, kInputspecJobSlots),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, ppbJobFbActive, ps->iNumFft, kInputspecJobSlots),
    TOVIX_MODULE_ARRAY_MANAGED(tInputspec, ppiJobCenterBin, ps->iNumFft, kInputspecJobSlots * ps->iNumChAFft),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tInputspec, "Inputspec", "Input spectrum analyzer", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

typedef tTovixAlgCoreMagsigenhInputspecJob tJob;

// The work rows and the FFT of every analysis's job; 0 or 1.
int makeJobParts(tInputspec* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int N = ps->iFftOrder;
    for (int f = 0; f < ps->iNumFft; ++f)
    {
        tJob* j = &ps->psJobs[f];
        TovixPalRngSeed(&j->sRng, TovixPalRngNextSeed());
        if (TovixAlgCoreMemmanAlloc1D(&j->pfWindowedBlock, N + TOVIX_FB_ALIGN_PAD, sizeof(T_FLOAT), "pfWindowedBlock",
                                      psMem) != 0 ||
            (ps->psFbAna->bFbDecEnabled &&
             TovixAlgCoreMemmanAlloc1D(&j->pcFull, N, sizeof(tTovixAlgCoreComplex), "pcFull", psMem) != 0))
            return 1;
        j->pfWindowed = TovixAlgCoreCommonFilterbankAlign64(j->pfWindowedBlock);
        j->psFft = TovixAlgCorePalFftInit(psMem, N, TOVIX_PAL_FFT_REAL);
        if (j->psFft == nullptr)
            return 1;
    }
    return 0;
}

void freeJobParts(tInputspec* ps)
{
    if (ps->psJobs == nullptr)
        return;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    for (int f = 0; f < ps->iNumFft; ++f)
    {
        tJob* j = &ps->psJobs[f];
        if (j->psFft != nullptr)
            TovixAlgCorePalFftFree(j->psFft);
        j->psFft = nullptr;
        if (j->pfWindowedBlock != nullptr)
            TovixAlgCoreMemmanFree1D(&j->pfWindowedBlock, ps->iFftOrder + TOVIX_FB_ALIGN_PAD, sizeof(T_FLOAT), psMem);
        if (j->pcFull != nullptr)
            TovixAlgCoreMemmanFree1D(&j->pcFull, ps->iFftOrder, sizeof(tTovixAlgCoreComplex), psMem);
        j->pfWindowed = nullptr;
    }
}

// Band copy, PSD and smoothing of analysis f for one frame.
void bandsOf(tInputspec* ps, int f, T_FLOAT a, const T_INT* piCenterBin)
{
    const int nb = ps->iNumBinsBand;
    const T_FLOAT fScale = 2.0f / (ps->fWindowSumSquares * ps->fSampleRate);
    for (int b = 0; b < ps->iNumChAFft; ++b)
    {
        const tTovixAlgCoreComplex* pc = ps->ppcSpec[f] + (piCenterBin[b] - nb / 2);
        tTovixAlgCoreComplex* pcCur = ps->pppcSpecCurrent[f][b];
        T_FLOAT* pfCur = ps->pppfSpecCurrent[f][b];
        T_FLOAT* pfSm = ps->pppfSpecSmoothed[f][b];
        for (int k = 0; k < nb; ++k)
        {
            pcCur[k] = pc[k];
            pfCur[k] = (pc[k].re * pc[k].re + pc[k].im * pc[k].im) * fScale;
            const T_FLOAT v = pfSm[k] + a * (pfCur[k] - pfSm[k]);
            pfSm[k] = v > 0.0f ? v : kFloor;
        }
    }
}

// Every frame staged for analysis f and not yet taken, in order.  A job
// that finds more than kInputspecJobMaxBehind frames waiting has fallen
// behind (the pool is short of processors): it puts the samples of all but
// the newest frame into the history without transforming them, so that the
// history stays whole and the spectra catch up at once (those frames' band
// updates and smoothing steps are left out; counted in iSkippedTransforms).
// Runs as the analysis's job, or on a thread that knows no job of f runs.
void runAnalysis(void* pvInputspec, int f)
{
    tInputspec* ps = static_cast<tInputspec*>(pvInputspec);
    tJob* j = &ps->psJobs[f];
    const int F = ps->iFrameshift, N = ps->iFftOrder;
    uint32_t u = j->uDone.load(std::memory_order_relaxed);
    const uint32_t uStaged = j->uStaged.load(std::memory_order_acquire);
    const bool bBehind = uStaged - u > uint32_t(kInputspecJobMaxBehind);
    for (; u != uStaged; ++u)
    {
        const int s = int(u % uint32_t(kInputspecJobSlots));
        const bool bTransform = !bBehind || u + 1 == uStaged;
        // A filterbank switched off leaves the spectrum as it was (zeros
        // from the start) and its history untouched.
        if (ps->ppbJobFbActive[f][s])
        {
            TovixAlgCoreCommonFilterbankAnalysisProcessChannel(ps->psFbAna, f, j->iHistoryStart,
                                                               ps->ppfJobInput[f] + s * F, bTransform, j->psFft,
                                                               j->pfWindowed, j->pcFull, &j->sRng, ps->ppcSpec[f]);
            j->iHistoryStart = (j->iHistoryStart + F) % N;
        }
        if (bTransform)
            bandsOf(ps, f, ps->ppfJobSmoothing[f][s], ps->ppiJobCenterBin[f] + s * ps->iNumChAFft);
        else
            j->iSkippedTransforms++;
        j->uDone.store(u + 1, std::memory_order_release);
    }
}

// Waits for the job of every analysis (reset, free and whoever needs the
// results of every frame so far).
void waitForJobs(tInputspec* ps)
{
    for (int f = 0; f < ps->iNumFft; ++f)
    {
        tJob* j = &ps->psJobs[f];
        if (j->bPending)
            TovixAlgCoreJobmanWait(j->sJob);
        j->bPending = 0;
        j->sJob = tTovixAlgCoreJob{nullptr, 0};
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMagsigenhInputspecGetType()
{
    return &kType;
}

tTovixAlgCoreMagsigenhInputspec* TovixAlgCoreMagsigenhInputspecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const char* pcKey, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                                                    T_INT iReference)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannelsIn < 0)
        return nullptr;
    if (pcKey == nullptr || pcKey[0] == '\0')
        pcKey = "Inputspec";
    tInputspec* ps = TovixAlgCoreModuleCreate<tInputspec>(&kType, psMemParent, psProfilerParent, iFrameshift,
                                                          fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iReference = iReference;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);
    const int N = ps->iFftOrder;
    ps->iNumBins = N / 2 + 1;
    // nb must leave room for a whole band around N/4 (the replacement
    // centre): 1 .. N/2 bins.
    const double dNb = std::ceil(double(ps->fFrequencyAna) / fSampleRate * N);
    int nb = std::isfinite(dNb) && dNb >= 1.0 ? (dNb > N / 2 ? N / 2 : int(dNb)) : 1;
    if (!(std::isfinite(dNb) && dNb >= 1.0 && dNb <= N / 2))
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: %sfFrequencyAna = %g Hz gives a band of %g bins outside 1..%d, using %d bins.",
                             kFileName, pcKey, double(ps->fFrequencyAna), dNb, N / 2, nb);
    ps->iNumBinsBand = nb;

    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    if (!bFailed)
    {
        const int iQuarter = int(N * 0.25);
        for (int f = 0; f < ps->iNumFft; ++f)
        {
            ps->piChannelSelection[f] = 0;
            for (int a = 0; a < ps->iNumChAFft; ++a)
                ps->ppiCenterBin[f][a] = iQuarter;
        }
        TovixAlgCoreParamRead(&kSelection[0], ps, pcKey, psList, iFrameshift, fSampleRate);
        TovixAlgCoreParamRead(&kSelection[1], ps, pcKey, psList, iFrameshift, fSampleRate);
        for (int f = 0; f < ps->iNumFft; ++f)
        {
            if (ps->piChannelSelection[f] < 0 || ps->piChannelSelection[f] >= iNumChannelsIn)
                ps->piChannelSelection[f] = 0;
            for (int a = 0; a < ps->iNumChAFft; ++a)
            {
                const int c = ps->ppiCenterBin[f][a];
                if (c < nb / 2 || c > ps->iNumBins - nb / 2 || c - nb / 2 + nb > ps->iNumBins)
                    ps->ppiCenterBin[f][a] = iQuarter;
            }
        }
        ps->psFbAna = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, psList, "",
                                                               "InputSpecAnaFB", "Input spec analysis filterbank", 0, N,
                                                               iFrameshift, fSampleRate, ps->iNumFft, 0);
        bFailed = ps->psFbAna == nullptr;
    }
    if (!bFailed)
    {
        ps->psFbAna->bActive = 1;
        TovixAlgCoreParamRead(&kSelection[2], ps, pcKey, psList, iFrameshift, fSampleRate);
        TovixPalSet1DFloatToFlatTopWindow(ps->psFbAna->pfWindow, N);
        double s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < N; ++i)
        {
            s1 += ps->psFbAna->pfWindow[i];
            s2 += double(ps->psFbAna->pfWindow[i]) * ps->psFbAna->pfWindow[i];
        }
        ps->fWindowSum = T_FLOAT(s1);
        ps->fWindowSumSquares = T_FLOAT(s2);
        ps->fEnbwHz = T_FLOAT(s2 * fSampleRate / (s1 * s1));
        ps->fEnbwBins = T_FLOAT(N * s2 / (s1 * s1));
        for (const char* pcName : {"ppfToAna", "ppcSpec", "pppfSpecCurrent", "pppfSpecSmoothed", "pppcSpecCurrent",
                                   "psJobs", "ppfJobInput", "ppfJobSmoothing", "ppbJobFbActive", "ppiJobCenterBin"})
            bFailed = bFailed || TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0;
        bFailed = bFailed || makeJobParts(ps) != 0;
    }
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        TovixAlgCoreMagsigenhInputspecFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMagsigenhInputspecProcess(tTovixAlgCoreMagsigenhInputspec* ps, T_FLOAT** ppfIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift, B = ps->iNumChAFft;
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingConstant);
    const T_BOOL bFbActive = TovixAlgCoreFieldLoad(&ps->psFbAna->bActive);
    for (int f = 0; f < ps->iNumFft; ++f)
    {
        if (ps->iNumChannelsIn > 0)
            TovixPalCopy1DFloat(ppfIn[TovixAlgCoreFieldLoad(&ps->piChannelSelection[f])], ps->ppfToAna[f], F);
        else
            TovixPalSet1DFloatToZero(ps->ppfToAna[f], F);
        tJob* j = &ps->psJobs[f];
        const uint32_t uStaged = j->uStaged.load(std::memory_order_relaxed);
        if (uStaged - j->uDone.load(std::memory_order_acquire) < uint32_t(kInputspecJobSlots))
        {
            const int s = int(uStaged % uint32_t(kInputspecJobSlots));
            TovixPalCopy1DFloat(ps->ppfToAna[f], ps->ppfJobInput[f] + s * F, F);
            ps->ppfJobSmoothing[f][s] = a;
            ps->ppbJobFbActive[f][s] = bFbActive;
            for (int b = 0; b < B; ++b)
                ps->ppiJobCenterBin[f][s * B + b] = TovixAlgCoreFieldLoad(&ps->ppiCenterBin[f][b]);
            j->uStaged.store(uStaged + 1, std::memory_order_release);
        }
        else
        {
            ++ps->iDroppedFrames;
            TovixAlgCoreMessageLimited(&ps->sDropLimiter,
                                       "Input spectrum analyzer: the transforms fall behind, frames are left out.",
                                       TOVIX_MESSAGE_WARNING);
        }
        // Without a pool the job runs here and now.
        if (!j->bPending || TovixAlgCoreJobmanIsDone(j->sJob))
        {
            j->sJob = TovixAlgCoreJobmanAddJob(&runAnalysis, ps, f, false);
            j->bPending = 1;
        }
    }
}

void TovixAlgCoreMagsigenhInputspecFinishJobs(tTovixAlgCoreMagsigenhInputspec* ps)
{
    if (ps == nullptr || ps->psJobs == nullptr)
        return;
    waitForJobs(ps);
    for (int f = 0; f < ps->iNumFft; ++f)
        runAnalysis(ps, f);
}

int TovixAlgCoreMagsigenhInputspecReset(tTovixAlgCoreMagsigenhInputspec* ps)
{
    waitForJobs(ps);
    for (int f = 0; f < ps->iNumFft; ++f)
    {
        tJob* j = &ps->psJobs[f];
        j->uDone.store(j->uStaged.load(std::memory_order_relaxed), std::memory_order_relaxed);
        j->iHistoryStart = 0;
    }
    return TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAna) != 0 ? 1 : 0;
}

int TovixAlgCoreMagsigenhInputspecFree(tTovixAlgCoreMagsigenhInputspec* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psJobs != nullptr)
        waitForJobs(ps);
    freeJobParts(ps);
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psFbAna, TovixAlgCoreCommonFilterbankAnalysisFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
