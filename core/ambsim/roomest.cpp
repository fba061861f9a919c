/*
 * Measures the paths from each loudspeaker except the subs to every microphone by playing noise on
 * one loudspeaker at a time while an NLMS filter adapts to the microphone spectra. Reset starts a
 * run; Process then generates the noise, adapts and moves on to the next loudspeaker after a fixed
 * number of frames. After the last one Process stops adapting and hands the filters to a job,
 * which derives the mapping and frame delay matrices, raises bResultsReady and calls the done
 * callback. Reset and Free wait for that job before they touch what it uses.
 */
#include "core/ambsim/roomest.h"

#include <cmath>
#include <cstring>

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimRoomest tRoomest;

const T_FLOAT kNlmsStepSize = 0.1f;
// Replaces a configured fStepSize of 1 or more. The warning text in checkKeys and the table's
// default repeat this value, so change them together.
const T_FLOAT kStepSizeFallback = 0.3f;

// Filter length and step size are checked by the module after reading
// (with their own warnings).  The upper limits keep the arrays and the
// frame count within reach whatever a file gives (2 s of impulse response,
// 10 minutes per loudspeaker).
const tTovixAlgCoreParam kRoomestSettings[] = {
    TOVIX_PARAM(tRoomest, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tRoomest, bNlmsEnabled, "bNlmsEnabled").byDefault(1),
    TOVIX_PARAM(tRoomest, fNlmsFilterLengthMs, "fNlmsFilterLength[ms]").byDefault(50.0).unit("ms").max(2000.0),
    TOVIX_PARAM(tRoomest, fStepSize, "fStepSize").byDefault(0.3).ownerChecks(),
    TOVIX_PARAM(tRoomest, fNlmsTimeS, "fNlmsTime[s]").byDefault(5.0).unit("s").range(0.0, 600.0),
    TOVIX_PARAM(tRoomest, fNoiseGain, "fNoisegenGaindB").db().byDefault(-30.0).unit("dB").range(-200.0, 20.0),
    TOVIX_PARAM(tRoomest, eMappingSwitch, "eMappingSwitch").byDefault(0),
};
const tTovixAlgCoreParamTable kRoomestTable = TOVIX_PARAM_TABLE("Room estimation settings", kRoomestSettings);
const tTovixAlgCoreParamTable* const kRoomestTables[] = {&kRoomestTable};

// Number of loudspeakers that get measured: with iNumLsp 6 and iNumSub 1 it is 5, and rows 0 to 4
// are used. It can be 0, which the callers have to allow for.
int measured(const tRoomest* ps)
{
    return ps->iNumLsp - ps->iNumSub;
}

// The sizes are evaluated when the arrays are allocated, so the channel counts and iNumPartitions
// must be set by then. Dimensions that may be 0 are raised to one, which lets Reset touch row 0
// even without a microphone or a measured loudspeaker.
const tTovixAlgCoreModuleArray kRoomestArrays[] = {
    TOVIX_MODULE_ARRAY(tRoomest, pfSquaredNormSubbands, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tRoomest, pfSquaredNormFiltertabs, ps->iNumPartitions),
    TOVIX_MODULE_ARRAY(tRoomest, pfSummedSquaredNormSubbands, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tRoomest, ppppcTempFilterMatrixRearranged, TovixAlgCoreAtLeastOne(ps->iNumMic),
                       TovixAlgCoreAtLeastOne(measured(ps)), ps->iNumBins, ps->iNumPartitions),
    TOVIX_MODULE_ARRAY(tRoomest, pppiFrameDelayMatrix, TovixAlgCoreAtLeastOne(measured(ps)),
                       TovixAlgCoreAtLeastOne(ps->iNumMic), 2),
    TOVIX_MODULE_ARRAY(tRoomest, pppfMappingMatrix, TovixAlgCoreAtLeastOne(measured(ps)),
                       TovixAlgCoreAtLeastOne(ps->iNumMic), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tRoomest, ppppfAbsFilterMatrix, TovixAlgCoreAtLeastOne(ps->iNumMic),
                       TovixAlgCoreAtLeastOne(measured(ps)), ps->iNumBins, ps->iNumPartitions),
    TOVIX_MODULE_ARRAY(tRoomest, pfRandNoise, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tRoomest, pfOutBufferTime, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tRoomest, pfWindow, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tRoomest, pfBufferTimeWindowed, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tRoomest, ppcOutBufferSpec, TovixAlgCoreAtLeastOne(measured(ps)), ps->iNumBins),
};
const tTovixAlgCoreModuleType kRoomestType =
    TOVIX_MODULE_TYPE(tRoomest, "Roomest", "Room estimation", TOVIX_MODULE_PROFILER_UNDER_PARENT, kRoomestArrays,
                      TOVIX_MODULE_COUNT(kRoomestArrays), kRoomestTables, TOVIX_MODULE_COUNT(kRoomestTables));

void checkKeys(tRoomest* ps)
{
    // The shortest accepted response is two FFT lengths and a shorter one is replaced by three.
    // With FFT size 512 at 16000 Hz the limit is 64 ms, so the default of 50 ms is raised to about
    // 96 ms, with a warning.
    const T_FLOAT fMinMs = 2.0f * static_cast<T_FLOAT>(ps->iFftSize) / ps->fSampleRate * 1000.0f;
    if (ps->fNlmsFilterLengthMs < fMinMs)
    {
        ps->fNlmsFilterLengthMs = 3.0f * static_cast<T_FLOAT>(ps->iFftSize) / ps->fSampleRate * 1000.0f;
        TovixAlgCoreMessage("Roomest: Impulse response length is too small for the chosen fft order and frameshift.",
                            TOVIX_MESSAGE_WARNING);
    }
    if (ps->fStepSize >= 1.0f)
    {
        ps->fStepSize = kStepSizeFallback;
        TovixAlgCoreMessage("Roomest: Step size is to big! It is set to 0.3.", TOVIX_MESSAGE_WARNING);
    }
}

// Frames of noise per loudspeaker, rounded down: 16000 Hz, frameshift 128 and 5 s give 125 * 5 =
// 625. A time of 0 s gives 0, and Process then moves on at every call.
T_INT framesPerLsp(const tRoomest* ps)
{
    return static_cast<T_INT>(ps->fSampleRate / static_cast<T_FLOAT>(ps->iFrameshift) * ps->fNlmsTimeS);
}

// Only the loudspeaker being measured adapts.
void adaptOnly(tRoomest* ps, int iLsp)
{
    // Without an NLMS there is nothing to switch. An iLsp of -1 matches no loudspeaker and so
    // stops all adaptation.
    if (ps->psNlms == nullptr)
        return;
    for (int i = 0; i < measured(ps); ++i)
        TovixAlgCoreCommonNlmsSetInputActive(ps->psNlms, i, i == iLsp ? 1 : 0);
}

// bResultPending stays set after the job has finished and is cleared only here. Once it is
// cleared, a further call waits for nothing, so Reset followed by Free is fine.
void waitForResults(tRoomest* ps)
{
    if (ps->bResultPending)
        TovixAlgCoreJobmanWait(ps->sResultJob);
    ps->sResultJob = tTovixAlgCoreJob{nullptr, 0};
    ps->bResultPending = 0;
}

// Arg-max over the partitions of the energy in bins [iFrom, iTo) of one
// path (the first strictly larger value wins; 0 when all are 0).
int strongestPartition(tRoomest* ps, int m, int i, int iFrom, int iTo)
{
    const int P = ps->iNumPartitions;
    for (int p = 0; p < P; ++p)
    {
        T_FLOAT fSum = 0.0f;
        for (int b = iFrom; b < iTo; ++b)
            fSum += ps->ppppfAbsFilterMatrix[m][i][b][p];
        // pfSquaredNormFiltertabs is scratch space shared by all calls, so two searches on the
        // same module must not run at once.
        ps->pfSquaredNormFiltertabs[p] = fSum;
    }
    int iBest = 0;
    T_FLOAT fBest = 0.0f;
    for (int p = 0; p < P; ++p)
        if (ps->pfSquaredNormFiltertabs[p] > fBest)
        {
            fBest = ps->pfSquaredNormFiltertabs[p];
            iBest = p;
        }
    return iBest;
}

// Turns the squared filter magnitudes into weights [loudspeaker][microphone][bin].
// ppppfAbsFilterMatrix must be filled first. The matrix initially takes the energy summed over the
// partitions, which the chosen mode then reshapes in place; a mode other than 0, 1 or 2 leaves
// these raw energies.
void formMapping(tRoomest* ps)
{
    const int L = measured(ps), M = ps->iNumMic, B = ps->iNumBins, P = ps->iNumPartitions;
    for (int i = 0; i < L; ++i)
        for (int m = 0; m < M; ++m)
            for (int b = 0; b < B; ++b)
            {
                T_FLOAT fSum = 0.0f;
                for (int p = 0; p < P; ++p)
                    fSum += ps->ppppfAbsFilterMatrix[m][i][b][p];
                ps->pppfMappingMatrix[i][m][b] = fSum;
            }
    switch (ps->eMappingSwitch)
    {
    // Mode 0 discards the energies, so the mapping is all zeros.
    case 0:
        for (int i = 0; i < L; ++i)
            TovixPalSet2DFloatToZero(ps->pppfMappingMatrix[i], M, B);
        break;
    // Mode 1 gives each loudspeaker and bin to its strongest microphone: energies 2, 5, 5 become
    // 0, 1, 0, since a tie goes to the lower index.
    case 1:
        for (int i = 0; i < L; ++i)
            for (int b = 0; b < B; ++b)
            {
                // Stays -1 when no microphone has energy in this bin; no index then matches and
                // the whole bin becomes 0.
                int iBest = -1;
                T_FLOAT fBest = 0.0f;
                for (int m = 0; m < M; ++m)
                    if (ps->pppfMappingMatrix[i][m][b] > fBest)
                    {
                        fBest = ps->pppfMappingMatrix[i][m][b];
                        iBest = m;
                    }
                for (int m = 0; m < M; ++m)
                    ps->pppfMappingMatrix[i][m][b] = m == iBest ? 1.0f : 0.0f;
            }
        break;
    // Mode 2 shares each microphone's bin among the loudspeakers so that the weights sum to 1:
    // energies 3 and 1 become 0.75 and 0.25.
    case 2:
        // A bin no loudspeaker reaches stays 0 (no division by 0).
        for (int m = 0; m < M; ++m)
            for (int b = 0; b < B; ++b)
            {
                T_FLOAT fSum = 0.0f;
                for (int i = 0; i < L; ++i)
                    fSum += ps->pppfMappingMatrix[i][m][b];
                if (fSum > 0.0f)
                    for (int i = 0; i < L; ++i)
                        ps->pppfMappingMatrix[i][m][b] /= fSum;
            }
        break;
    default:
        break;
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimRoomestGetType()
{
    return &kRoomestType;
}

// Number of filter partitions, one per frame, that together with the FFT length span the response.
// 100 ms at 16000 Hz with frameshift 128 is 12.5 frames, cut to 12; with FFT size 512 that gives 1
// + 12 - 4 = 9. A short response can give 0 or less (10 ms gives -2), which Init refuses.
T_INT TovixAlgCoreAmbsimRoomestPartitions(T_FLOAT fLengthMs, T_FLOAT fSampleRate, T_INT iFrameshift,
                                          T_INT iFftSize)
{
    const double dFrames = double(fLengthMs) * double(fSampleRate) / 1000.0 / double(iFrameshift);
    return 1 + static_cast<T_INT>(dFrames) - iFftSize / iFrameshift;
}

tTovixAlgCoreAmbsimRoomest* TovixAlgCoreAmbsimRoomestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                          const char* pcDescription, const char* pcPrefix,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                          T_INT iNumMic, T_INT iNumLsp, T_INT iNumSub)
{
    (void)pcDescription;
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    tRoomest* ps = TovixAlgCoreAmbsimCalibModuleCreate<tRoomest>(&kRoomestType, &kRoomestTable, psMemParent,
                                                                 psProfilerParent, pcKey, pcPrefix, acPrefix,
                                                                 iFrameshift, fSampleRate, iFftSize, iNumMic, iNumLsp,
                                                                 iNumSub);
    if (ps == nullptr)
        return nullptr;
    // Without a configuration list the strongest-microphone mapping is used. With a list the value
    // returns to 0, the table's default, before the keys are read.
    ps->eMappingSwitch = 1;
    ps->iNumLsp = iNumLsp;
    ps->iNumSub = iNumSub;
    ps->iNumMic = iNumMic;
    // The band split starts at the end of the spectrum: the lower band holds all bins and the
    // upper band is empty, so its delay search returns 0.
    ps->iBandSplitBin = ps->iNumBins;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    if (psList != nullptr)
    {
        ps->eMappingSwitch = 0;
        TovixAlgCoreParamTableRead(&kRoomestTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
        checkKeys(ps);
    }
    // Frame count and partitions depend on the configured times, so they are derived only after
    // the keys have been read and corrected.
    ps->iFramesPerLsp = framesPerLsp(ps);
    ps->iNumPartitions = TovixAlgCoreAmbsimRoomestPartitions(ps->fNlmsFilterLengthMs, fSampleRate, iFrameshift,
                                                            iFftSize);
    bool bMade = ps->iNumPartitions >= 1;
    if (bMade && ps->bNlmsEnabled)
    {
        ps->psNlms = TovixAlgCoreCommonNlmsInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                iFftSize, ps->iNumBins, measured(ps), iNumMic, ps->iNumPartitions, 1);
        if (ps->psNlms == nullptr)
        {
            TovixAlgCoreMessage("Room estimation: Could not initialize NLMS wrapper.", TOVIX_MESSAGE_ERROR);
            bMade = false;
        }
        else
        {
            TovixAlgCoreCommonNlmsSetStepSize(ps->psNlms, kNlmsStepSize);
            // No loudspeaker adapts after Init; Reset switches on the first one.
            adaptOnly(ps, -1);
        }
    }
    if (bMade)
    {
        // The arrays come last because several are sized by iNumPartitions. On any failure Free
        // takes down whatever has been made so far.
        ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, iFftSize, TOVIX_PAL_FFT_REAL);
        bMade = ps->psFft != nullptr && TovixAlgCoreModuleAllocArrays(&kRoomestType, ps) == 0;
    }
    if (!bMade)
    {
        TovixAlgCoreAmbsimRoomestFree(ps);
        return nullptr;
    }
    const int N = iFftSize;
    for (int i = 0; i < N; ++i)
    {
        // Hann window without zero end points: for N = 4 the values are about 0.35, 0.90, 0.90,
        // 0.35. With a frameshift of half the FFT size the square root is used instead.
        const double w = 0.5 * (1.0 + std::cos(2.0 * M_PI * (i + 1) / (N + 1) - M_PI));
        ps->pfWindow[i] = static_cast<T_FLOAT>(N == 2 * iFrameshift ? std::sqrt(w) : w);
    }
    return ps;
}

// Must not be called for a module whose arrays are not allocated. Writes only the measured
// loudspeakers' rows of ppcLsp; rows from measured() upwards are left to the caller.
void TovixAlgCoreAmbsimRoomestProcess(tTovixAlgCoreAmbsimRoomest* ps, tTovixAlgCoreComplex** ppcMic,
                                      tTovixAlgCoreComplex** ppcLsp)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int L = measured(ps), B = ps->iNumBins, N = ps->iFftSize, F = ps->iFrameshift;
    // Fills the rows before any early return, so the output is defined even when the run is over.
    // The active loudspeaker's row is overwritten at the end.
    TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ppcLsp, L, B);
    if (ps->bDone || L < 1)
    {
        TovixAlgCoreProfilerStop(ps->psProfiler);
        return;
    }
    // Adapts before new noise is made, so the reference paired with the current microphone frame
    // is the spectrum sent out by the previous call.
    if (ps->bNlmsEnabled && ps->psNlms != nullptr)
        TovixAlgCoreCommonNlmsProcessAndAdapt(ps->psNlms, ps->ppcOutBufferSpec, ppcMic);
    ps->iFrameCounter += 1;
    if (ps->iFrameCounter >= ps->iFramesPerLsp)
    {
        // The finished loudspeaker's reference must go silent, since its row is not written again
        // in this run and would otherwise keep feeding its last spectrum to the filter.
        TovixPalSet1DComplexToZero(ps->ppcOutBufferSpec[ps->iCurrentLsp], B);
        ps->iCurrentLsp += 1;
        ps->iFrameCounter = 0;
        if (ps->iCurrentLsp >= L)
        {
            ps->iCurrentLsp = 0;
            // Adaptation stops and bDone is set before the job is queued. Later calls return
            // early, so the filters stay still while the job reads them.
            adaptOnly(ps, -1);
            TovixAlgCoreFieldStore(&ps->bActive, 0);
            ps->bDone = 1;
            ps->sResultJob = TovixAlgCoreJobmanAddJob(&TovixAlgCoreAmbsimRoomestComputeResults, ps, 0, false);
            ps->bResultPending = 1;
            TovixAlgCoreProfilerStop(ps->psProfiler);
            return;
        }
        adaptOnly(ps, ps->iCurrentLsp);
    }
    const T_FLOAT fGain = ps->fNoiseGain;
    for (int n = 0; n < F; ++n)
        ps->pfRandNoise[n] = TovixPalRngSymmetric(&ps->sRng) * fGain;
    // Slides the time buffer by one frame; the ranges can overlap, hence memmove. With N = 512 and
    // F = 128 the newest 384 samples move to the front and the new 128 go in from index 384.
    std::memmove(ps->pfOutBufferTime, ps->pfOutBufferTime + F, sizeof(T_FLOAT) * static_cast<size_t>(N - F));
    TovixPalCopy1DFloat(ps->pfRandNoise, ps->pfOutBufferTime + N - F, F);
    for (int n = 0; n < N; ++n)
        ps->pfBufferTimeWindowed[n] = ps->pfOutBufferTime[n] * ps->pfWindow[n];
    TovixAlgCorePalFftForwardReal(ps->psFft, ps->pfBufferTimeWindowed, ps->ppcOutBufferSpec[ps->iCurrentLsp]);
    // The row in ppcOutBufferSpec is kept as well as copied out, because the next call needs it as
    // the NLMS reference.
    TovixPalCopy1DComplex(ps->ppcOutBufferSpec[ps->iCurrentLsp], ppcLsp[ps->iCurrentLsp], B);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

// Job body, started by Process after the last loudspeaker. Without an NLMS it leaves the matrices
// alone, yet still raises the flag and calls the callback, so a waiting listener is always told.
void TovixAlgCoreAmbsimRoomestComputeResults(void* pvRoomest, int iArgument)
{
    tRoomest* ps = static_cast<tRoomest*>(pvRoomest);
    const int L = measured(ps), M = ps->iNumMic, B = ps->iNumBins, P = ps->iNumPartitions;
    if (ps->psNlms != nullptr)
    {
        TovixAlgCoreCommonNlmsComputeImpulseResponses(ps->psNlms);
        // Borrowed from the NLMS, which owns the memory; the pointer is not released here and must
        // not be used after the NLMS is freed.
        ps->pppfImpulseResponse = ps->psNlms->pppfImpulseResponse;
        tTovixAlgCoreComplex**** H = ps->psNlms->ppppcFilterMatrix;
        for (int m = 0; m < M; ++m)
            for (int i = 0; i < L; ++i)
                for (int p = 0; p < P; ++p)
                    for (int b = 0; b < B; ++b)
                    {
                        const tTovixAlgCoreComplex h = H[m][i][p][b];
                        // Stores the squared magnitude, without a root: 3 + 4i gives 25. Partition
                        // and bin change places so that the partitions of one bin lie together, as
                        // formMapping sums them.
                        ps->ppppfAbsFilterMatrix[m][i][b][p] = h.re * h.re + h.im * h.im;
                        ps->ppppcTempFilterMatrixRearranged[m][i][b][p] = h;
                    }
        formMapping(ps);
        const int iFramesPerFft = ps->iFftSize / ps->iFrameshift;
        for (int i = 0; i < L; ++i)
            for (int m = 0; m < M; ++m)
            {
                // Without subs one delay over the full spectrum is enough, and slot 1 keeps the 0
                // from Reset. With subs, slot 0 is for the bins below iBandSplitBin and slot 1 for
                // the rest.
                if (ps->iNumSub == 0)
                {
                    const int a = strongestPartition(ps, m, i, 0, B);
                    ps->pppiFrameDelayMatrix[i][m][0] = a < iFramesPerFft ? a : a - iFramesPerFft;
                }
                else
                {
                    ps->pppiFrameDelayMatrix[i][m][0] = strongestPartition(ps, m, i, 0, ps->iBandSplitBin);
                    ps->pppiFrameDelayMatrix[i][m][1] = strongestPartition(ps, m, i, ps->iBandSplitBin, B);
                }
            }
    }
    // Raised only after the matrices are complete, so a reader that sees the flag finds finished
    // results.
    TovixAlgCoreFlagStore(&ps->bResultsReady, 1);
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    // Runs inside the job, so the callback must not call Reset or Free: both wait for this same
    // job to end.
    if (ps->pfDoneCallback != nullptr)
        ps->pfDoneCallback(ps->pvDoneData, iArgument);
}

int TovixAlgCoreAmbsimRoomestReset(tTovixAlgCoreAmbsimRoomest* ps)
{
    // Has to come first, because the job writes the delay matrix and reads the filters that are
    // cleared below.
    waitForResults(ps);
    const int L = measured(ps), M = ps->iNumMic, B = ps->iNumBins, P = ps->iNumPartitions;
    for (int i = 0; i < TovixAlgCoreAtLeastOne(L); ++i)
        for (int m = 0; m < TovixAlgCoreAtLeastOne(M); ++m)
            ps->pppiFrameDelayMatrix[i][m][0] = ps->pppiFrameDelayMatrix[i][m][1] = 0;
    TovixPalSet1DFloatToZero(ps->pfSquaredNormSubbands, B);
    TovixPalSet1DFloatToZero(ps->pfSquaredNormFiltertabs, P);
    TovixPalSet1DFloatToZero(ps->pfSummedSquaredNormSubbands, B);
    TovixPalSet2DComplexToZero(ps->ppcOutBufferSpec, TovixAlgCoreAtLeastOne(L), B);
    for (int m = 0; m < TovixAlgCoreAtLeastOne(M); ++m)
        for (int i = 0; i < TovixAlgCoreAtLeastOne(L); ++i)
            for (int b = 0; b < B; ++b)
                TovixPalSet1DComplexToZero(ps->ppppcTempFilterMatrixRearranged[m][i][b], P);
    ps->iFrameCounter = 0;
    ps->iCurrentLsp = 0;
    // Withdraws the old results. The delays are already 0 here, whereas the mapping matrix keeps
    // its values until the next job rewrites it.
    TovixAlgCoreFlagStore(&ps->bResultsReady, 0);
    if (ps->bNlmsEnabled && ps->psNlms != nullptr)
    {
        TovixAlgCoreCommonNlmsReset(ps->psNlms);
        TovixAlgCoreCommonNlmsResetFilters(ps->psNlms);
        // Only a module with an NLMS is armed for a new run; adaptation then begins with
        // loudspeaker 0, matching iCurrentLsp.
        ps->bDone = 0;
        adaptOnly(ps, 0);
    }
    return 0;
}

int TovixAlgCoreAmbsimRoomestFree(tTovixAlgCoreAmbsimRoomest* ps)
{
    if (ps == nullptr)
        return 0;
    // The job works on the NLMS and the module's arrays, so neither may go while it is pending.
    waitForResults(ps);
    int iError = 0;
    if (ps->psNlms != nullptr)
    {
        iError = TovixAlgCoreCommonNlmsFree(ps->psNlms);
        ps->psNlms = nullptr;
    }
    // Stops at the first error: if the NLMS cannot be freed, the FFT is left alone and the module
    // is abandoned, not destroyed.
    if (iError == 0 && ps->psFft != nullptr)
    {
        iError = TovixAlgCorePalFftFree(ps->psFft);
        ps->psFft = nullptr;
    }
    if (iError != 0)
    {
        TovixAlgCoreModuleAbandon(&kRoomestType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kRoomestType, ps);
}

// Stores two separate fields without a lock, and the job reads both. Set them before a run can
// end; a null callback means no call.
void TovixAlgCoreAmbsimRoomestSetDoneCallback(tTovixAlgCoreAmbsimRoomest* ps,
                                              TovixAlgCoreAmbsimRoomestDoneCallback pfCallback, void* pvData)
{
    ps->pfDoneCallback = pfCallback;
    ps->pvDoneData = pvData;
}

// Hands out the module's own array [loudspeaker][microphone][bin], not a copy. The job rewrites it
// on each run, so read it once bResultsReady is set and not after Free.
T_FLOAT*** TovixAlgCoreAmbsimRoomestGetMappingMatrix(tTovixAlgCoreAmbsimRoomest* ps)
{
    return ps->pppfMappingMatrix;
}

// Also the live array, [loudspeaker][microphone][2], counted in frames. Reset sets it to zero, so
// a caller that needs the delays across a new run has to copy them.
T_INT*** TovixAlgCoreAmbsimRoomestGetFrameDelayMatrix(tTovixAlgCoreAmbsimRoomest* ps)
{
    return ps->pppiFrameDelayMatrix;
}
