/*
 * Analyses microphone frames for pitch and weighted level, and separately measures the length of a
 * vowel in a finished recording. Init reads the switches from the configuration, creates the
 * enabled sub-modules and then allocates the arrays whose sizes it has derived. For each frame,
 * Process stores the input and shifts the pitch history, then lets the task code decide which
 * stages run: the filterbank feeds magnitudes to the A-weighting module, while pitch is taken from
 * the history alone. The sub-modules are switched through their bActive flags, which are accessed
 * as shared fields. The vowel scan uses none of this state and works on a record supplied by its
 * caller.
 */
#include "core/medsigpro/logo/parksigana.h"

#include "core/common/filterbank_analysis.h"
#include "core/common/pitchest.h"
#include "core/common/spectralwgt.h"
#include "core/medsigpro/logo/park_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#include <cmath>
#include <cstring>

namespace
{

typedef tTovixAlgCoreLogoParkSigana tSigana;
typedef tTovixAlgCoreLogoParkSiganaAweight tAweight;

// Mean power below this is taken as this: a silent frame gives -128 dB.
const T_FLOAT kPowerFloor = 1e-20f;
// Lowest pitch the estimation must reach, Hz.
const T_FLOAT kLowestPitch = 80.0f;

// All three stages are on by default. Init loads these defaults before it reads the configuration,
// and that order must stay, or the defaults would overwrite what was read.
const tTovixAlgCoreParam kSiganaKeys[] = {
    TOVIX_PARAM(tSigana, bPitchEstimationEnabled, "bPitchEstimationEnabled").byDefault(1),
    TOVIX_PARAM(tSigana, bFbanaEnabled, "bFbanaEnabled").byDefault(1),
    TOVIX_PARAM(tSigana, bAWeightingEnabled, "bAWeightingEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kSiganaTable = TOVIX_PARAM_TABLE("Parkinson signal analysis", kSiganaKeys);
const tTovixAlgCoreParamTable* const kSiganaTables[] = {&kSiganaTable};

const tTovixAlgCoreParam kAweightKeys[] = {
    TOVIX_PARAM(tAweight, bSpectralWeightingEnabled, "bSpectralWeightingEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kAweightTable = TOVIX_PARAM_TABLE("A-weighting", kAweightKeys);
const tTovixAlgCoreParamTable* const kAweightTables[] = {&kAweightTable};

// The dimensions come from the module's own fields, so Init has to set channel count, bin count,
// frame length and history length before it calls TovixAlgCoreModuleAllocArrays.
const tTovixAlgCoreModuleArray kSiganaArrays[] = {
    TOVIX_MODULE_ARRAY(tSigana, ppcFbOut, ps->iNumChannels, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSigana, pfPitchOut, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tSigana, ppfMagSpectraInput, ps->iNumChannels, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSigana, pfAweightOutMean, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tSigana, ppfMicIn, ps->iNumChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSigana, ppfPitchHistory, ps->iNumChannels, ps->iPitchHistory),
};
const tTovixAlgCoreModuleType kSiganaType =
    TOVIX_MODULE_TYPE(tSigana, "Sigana", "Signal analysis", TOVIX_MODULE_PROFILER_ALWAYS, kSiganaArrays,
                      TOVIX_MODULE_COUNT(kSiganaArrays), kSiganaTables, TOVIX_MODULE_COUNT(kSiganaTables));

// The weighting module keeps its own level and input arrays, apart from those of the analysis
// module that owns it.
const tTovixAlgCoreModuleArray kAweightArrays[] = {
    TOVIX_MODULE_ARRAY(tAweight, pfAweightOutMean, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tAweight, ppfMicIn, ps->iNumChannels, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kAweightType =
    TOVIX_MODULE_TYPE(tAweight, "Aweight", "A-weighting", TOVIX_MODULE_PROFILER_ALWAYS, kAweightArrays,
                      TOVIX_MODULE_COUNT(kAweightArrays), kAweightTables, TOVIX_MODULE_COUNT(kAweightTables));

// Smallest power of two not below n: 441 gives 512, 512 stays 512, and anything up to 1 gives 1. n
// may be at most 2^30, the largest power of two a 32-bit int holds.
int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// The pointer is touched only if bExists is true, so callers may pass null for a stage that was
// switched off and has no sub-module.
void setActive(T_BOOL* pbActive, bool bExists, T_BOOL bValue)
{
    if (bExists)
        TovixAlgCoreFieldStore(pbActive, bValue);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkSiganaGetType()
{
    return &kSiganaType;
}
const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkSiganaAweightGetType()
{
    return &kAweightType;
}

// ------------------------------------------------------------- A-weighting

tTovixAlgCoreLogoParkSiganaAweight* TovixAlgCoreLogoParkSiganaAweightInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                          T_INT iNumChannels, T_INT iNumBins)
{
    // Writing the rate test as !(x > 0) also rejects NaN, which x <= 0 would let through. Process
    // later divides by both the rate and the bin count.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 1 || iNumBins < 2)
        return nullptr;
    tAweight* ps =
        TovixAlgCoreModuleCreate<tAweight>(&kAweightType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The module starts inactive; the analysis module that creates it sets the flag once this
    // function has succeeded.
    ps->bActive = 0;
    ps->iNumChannels = iNumChannels;
    ps->iNumBins = iNumBins;
    TovixAlgCoreParamTableSetDefaults(&kAweightTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixParkIniFile);
    TovixAlgCoreParamTableRead(&kAweightTable, ps, "AWEIGHT", psList, iFrameshift, fSampleRate);
    bool bFailed = false;
    if (ps->bSpectralWeightingEnabled)
    {
        // The spectral weighting reads its own keys from the same list, so the list must not be
        // freed before this call.
        ps->psSpectralwgt = TovixAlgCoreCommonSpectralwgtInit(ps->psMemManagement, ps->psProfiler, psList, iFrameshift,
                                                              iNumChannels, fSampleRate, iNumBins, "");
        if (ps->psSpectralwgt == nullptr)
        {
            TovixAlgCoreMessage("Parkinson: Spectral weighting could not be initialized.", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
        else
            ps->psSpectralwgt->bActive = 1;
    }
    TovixAlgCoreConfigFree(psList);
    if (bFailed || TovixAlgCoreModuleAllocArrays(&kAweightType, ps) != 0)
    {
        TovixAlgCoreLogoParkSiganaAweightFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreLogoParkSiganaAweightProcess(tTovixAlgCoreLogoParkSiganaAweight* ps, T_FLOAT** ppfIn,
                                              T_FLOAT** ppfSpectra, T_FLOAT* pfLevel)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumBins;
    // Weighting acts on magnitudes and must therefore come before the squaring below. With
    // weighting switched off the level is still computed, from the unweighted spectrum.
    if (ps->psSpectralwgt != nullptr)
        TovixAlgCoreCommonSpectralwgtProcess(ps->psSpectralwgt, ppfSpectra);
    const double dInvRate = 1.0 / double(ps->fSampleRate);
    for (int c = 0; c < ps->iNumChannels; c++)
    {
        T_FLOAT* pfBins = ppfSpectra[c];
        double dSum = 0.0;
        for (int k = 0; k < K; k++)
        {
            // The squares replace the magnitudes, so after the call ppfSpectra holds power. The
            // caller has to refill it for each frame, or the values would be squared again.
            pfBins[k] *= pfBins[k];
            dSum += pfBins[k];
        }
        T_FLOAT fPower = static_cast<T_FLOAT>(dSum / K * dInvRate);
        // The negated comparison also catches NaN, which then becomes the floor instead of
        // reaching the logarithm.
        if (!(fPower > kPowerFloor))
            fPower = kPowerFloor;
        // If the mean square per bin equals the sample rate, fPower is 1 and the level is 72 dB;
        // ten times that power gives 82 dB.
        ps->pfAweightOutMean[c] = 10.0f * TovixAlgCoreMathLog10(fPower) + 72.0f;
        pfLevel[c] = ps->pfAweightOutMean[c];
    }
    // This copy plays no part in the level computed above.
    TovixPalCopy2DFloat(ppfIn, ps->ppfMicIn, ps->iNumChannels, ps->iFrameshift);
}

int TovixAlgCoreLogoParkSiganaAweightFree(tTovixAlgCoreLogoParkSiganaAweight* ps)
{
    if (ps == nullptr)
        return 0;
    // The sub-module was created with this module's memory management, so it goes first. If that
    // fails, the module is abandoned instead of destroyed and the error code is passed on.
    const int iResult = TovixAlgCoreCommonSpectralwgtFree(ps->psSpectralwgt);
    ps->psSpectralwgt = nullptr;
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kAweightType, ps);
        return iResult;
    }
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kAweightType, ps);
}

// ------------------------------------------------------------ the analysis

tTovixAlgCoreLogoParkSigana* TovixAlgCoreLogoParkSiganaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                            T_INT iNumChannels)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 1)
        return nullptr;
    tSigana* ps =
        TovixAlgCoreModuleCreate<tSigana>(&kSiganaType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSiganaTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixParkIniFile);
    TovixAlgCoreParamTableRead(&kSiganaTable, ps, "SIGANA", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // A frame of 441 samples gives an FFT of 512 points and 257 bins.
    ps->iFftSize = nextPowerOfTwo(iFrameshift);
    ps->iNumBins = ps->iFftSize / 2 + 1;
    // Lags up to fs / 80 need more than that many samples.
    const int iLagNeeded = static_cast<int>(std::ceil(fSampleRate / kLowestPitch));
    // At 44.1 kHz the longest lag is ceil(551.25) = 552 samples, so a frame of 441 gets a history
    // of 1024. A frame longer than the lag sets the history itself: 600 samples give 600. Either
    // way the history is never shorter than a frame, which the shift in Process relies on.
    ps->iPitchHistory = iFrameshift > iLagNeeded ? iFrameshift : nextPowerOfTwo(iLagNeeded + 1);

    // After the first failure no further stage is created; one shared exit below frees what
    // exists.
    bool bFailed = false;
    if (ps->bFbanaEnabled)
    {
        ps->psFbAna = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "",
                                                               "FbAna", "Parkinson FbAna", 0, ps->iFftSize,
                                                               iFrameshift, fSampleRate, iNumChannels, 0);
        if (ps->psFbAna == nullptr)
        {
            TovixAlgCoreMessage("Parkinson: Analysis filterbank could not be initialized.", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
        else
            ps->psFbAna->bActive = 1;
    }
    if (!bFailed && ps->bAWeightingEnabled)
    {
        ps->psAweight = TovixAlgCoreLogoParkSiganaAweightInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                              fSampleRate, iNumChannels, ps->iNumBins);
        if (ps->psAweight == nullptr)
        {
            TovixAlgCoreMessage("Parkinson: A weighting could not be initialized.", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
        else
            ps->psAweight->bActive = 1;
    }
    if (!bFailed && ps->bPitchEstimationEnabled)
    {
        // The estimator is created with the history length rather than the frame length, because
        // Process hands it the whole history.
        ps->psPitchest = TovixAlgCoreCommonPitchestInit(ps->psMemManagement, ps->psProfiler, ps->iPitchHistory,
                                                        fSampleRate, iNumChannels);
        if (ps->psPitchest == nullptr)
        {
            TovixAlgCoreMessage("Parkinson: Pitch estimation could not be initialized.", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
        else
            ps->psPitchest->bActive = 1;
    }
    if (bFailed || TovixAlgCoreModuleAllocArrays(&kSiganaType, ps) != 0)
    {
        TovixAlgCoreLogoParkSiganaFree(ps);
        return nullptr;
    }
    // -1 means no pitch. It is what Process reports when pitch estimation is switched off, since
    // nothing else then writes this array.
    for (int c = 0; c < iNumChannels; c++)
        ps->pfPitchOut[c] = -1.0f;
    return ps;
}

void TovixAlgCoreLogoParkSiganaProcess(tTovixAlgCoreLogoParkSigana* ps, T_FLOAT** ppfIn, T_FLOAT* pfAnaResults,
                                       T_INT iTaskCode)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    const int H = ps->iPitchHistory;
    TovixPalCopy2DFloat(ppfIn, ps->ppfMicIn, C, F);
    // The pitch history moves on every frame, whatever the task, so that a
    // task's first frames see the speech before them.
    for (int c = 0; c < C; c++)
    {
        T_FLOAT* pfHist = ps->ppfPitchHistory[c];
        // With H = 1024 and F = 441, the newest 583 samples move to the front and the new frame
        // fills the places from 583 on. Source and target overlap, hence memmove and not memcpy;
        // with H equal to F nothing moves.
        std::memmove(pfHist, pfHist + F, sizeof(T_FLOAT) * size_t(H - F));
        std::memcpy(pfHist + H - F, ps->ppfMicIn[c], sizeof(T_FLOAT) * size_t(F));
    }
    const bool bSpeaking = iTaskCode >= 2 && iTaskCode <= 4;
    // For any other code the results and the active flags stay untouched, though the history above
    // has already taken in the frame.
    if (iTaskCode < 1 || iTaskCode > 5)
        return;
    // The address of a flag is formed only for an enabled stage, as the sub-module pointer must
    // not be followed otherwise. Pitch and filterbank run for all five tasks, the weighting only
    // for the speaking ones.
    setActive(ps->bPitchEstimationEnabled ? &ps->psPitchest->bActive : nullptr, ps->bPitchEstimationEnabled, 1);
    setActive(ps->bFbanaEnabled ? &ps->psFbAna->bActive : nullptr, ps->bFbanaEnabled, 1);
    setActive(ps->bAWeightingEnabled ? &ps->psAweight->bActive : nullptr, ps->bAWeightingEnabled,
              bSpeaking ? 1 : 0);

    // Records that ppcFbOut was computed from this very frame; without it the magnitudes could be
    // formed from an older spectrum.
    bool bSpectrum = false;
    if (ps->bFbanaEnabled && TovixAlgCoreFieldLoad(&ps->psFbAna->bActive))
    {
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAna, ps->ppfMicIn, ps->ppcFbOut);
        bSpectrum = true;
    }
    if (bSpeaking && bSpectrum)
    {
        for (int c = 0; c < C; c++)
            for (int k = 0; k < ps->iNumBins; k++)
                ps->ppfMagSpectraInput[c][k] = std::fabs(ps->ppcFbOut[c][k].re) + std::fabs(ps->ppcFbOut[c][k].im);
        if (ps->bAWeightingEnabled && TovixAlgCoreFieldLoad(&ps->psAweight->bActive))
            TovixAlgCoreLogoParkSiganaAweightProcess(ps->psAweight, ps->ppfMicIn, ps->ppfMagSpectraInput,
                                                     ps->pfAweightOutMean);
    }
    if (ps->bPitchEstimationEnabled && TovixAlgCoreFieldLoad(&ps->psPitchest->bActive))
        TovixAlgCoreCommonPitchestProcess(ps->psPitchest, ps->ppfPitchHistory, ps->pfPitchOut);

    // Only the first channel is reported, however many are processed.
    pfAnaResults[0] = ps->pfPitchOut[0];
    pfAnaResults[1] = bSpeaking ? ps->pfAweightOutMean[0] : -1.0f;
    // In task 1 the third value is left alone, because that slot belongs to the vowel duration.
    if (iTaskCode != 1)
        pfAnaResults[2] = -1.0f;
}

// Clears what carries over from earlier frames in the history and the filterbank. The last pitch
// and level stay in their arrays until a later frame computes them anew.
int TovixAlgCoreLogoParkSiganaReset(tTovixAlgCoreLogoParkSigana* ps)
{
    for (int c = 0; c < ps->iNumChannels; c++)
        std::memset(ps->ppfPitchHistory[c], 0, sizeof(T_FLOAT) * size_t(ps->iPitchHistory));
    if (ps->bFbanaEnabled && ps->psFbAna != nullptr)
        return TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAna);
    return 0;
}

// Frees the sub-modules one after another and stops at the first that reports an error; those
// after it are then not freed. The module itself is destroyed only when all three have returned 0,
// and is otherwise abandoned with that error as the result. Init also uses this to clean up after
// a partial start.
int TovixAlgCoreLogoParkSiganaFree(tTovixAlgCoreLogoParkSigana* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psFbAna);
    ps->psFbAna = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreLogoParkSiganaAweightFree(ps->psAweight);
        ps->psAweight = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonPitchestFree(ps->psPitchest);
        ps->psPitchest = nullptr;
    }
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kSiganaType, ps);
        return iResult;
    }
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kSiganaType, ps);
}

// ------------------------------------------------------------ vowel duration

T_INT TovixAlgCoreLogoParkVowelDurationBlockLength(T_FLOAT fSampleRate, T_FLOAT fBlockLengthMs)
{
    // 22050 Hz and 10 ms give 220.5, rounded up to 221. The lower limit of 1 matters because the
    // scan divides by this length.
    const int n = static_cast<int>(std::ceil(double(fSampleRate) * double(fBlockLengthMs) / 1000.0));
    return n > 0 ? n : 1;
}

// First reduces the recording to one maximum per block, then looks in that envelope for the first
// loud block and the first quiet one after it. Both ends are placed at the sample where the block
// has its maximum, not at the block border.
T_FLOAT TovixAlgCoreLogoParkVowelDurationScan(tTovixAlgCoreLogoParkVowelDuration* ps)
{
    const int N = TovixAlgCoreLogoParkVowelDurationBlockLength(ps->fSampleRate, ps->fOffanaBlockLengthMs);
    const int iSamples = ps->iNumSamples > 0 ? ps->iNumSamples : 0;
    // Rounds up, so a partly filled last block counts: 1000 samples in blocks of 441 give 3. No
    // samples give 0 blocks and the result -1.
    int B = (iSamples + N - 1) / N;
    // Keeps the writes inside the two tables; samples beyond the last block that fits are ignored.
    if (B > ps->iMaxBlocks)
        B = ps->iMaxBlocks;
    ps->iStart = -1;
    ps->iEnd = -1;
    // Block maxima; samples past the end of the recording count as zero.
    T_FLOAT fLargest = 0.0f;
    for (int b = 0; b < B; b++)
    {
        const int iFirst = b * N;
        const int iLast = iFirst + N < iSamples ? iFirst + N : iSamples;
        // Because of the rounding above, each block holds at least one recorded sample, so this
        // read stays within the recording. Of several equal maxima the first is kept.
        T_FLOAT fMax = ps->pfSignal[iFirst];
        int iMax = iFirst;
        for (int n = iFirst + 1; n < iLast; n++)
            if (ps->pfSignal[n] > fMax)
            {
                fMax = ps->pfSignal[n];
                iMax = n;
            }
        // In a short last block with only negative samples, the assumed zeros win. The index is
        // then iLast, one past the last recorded sample.
        if (iLast - iFirst < N && fMax < 0.0f)
        {
            fMax = 0.0f;
            iMax = iLast;
        }
        ps->pfTimeEnvelope[b] = fMax;
        ps->piTimeEnvelopeIndex[b] = iMax;
        // The first block always sets the value, so a recording that stays below zero ends with a
        // negative maximum and is turned away by the check below.
        if (b == 0 || fMax > fLargest)
            fLargest = fMax;
    }
    T_FLOAT fResult = -1.0f;
    // Without a positive maximum, a silent recording would have a threshold of 0 and its first
    // block would count as the onset.
    if (B > 0 && fLargest > 0.0f)
    {
        // Block maxima of 0.1, 0.6, 0.9, 0.5 and 0.2 give a threshold of 0.3, so the onset is in
        // block 1 and the offset in block 4. With the maxima at samples 600 and 1900 and 44.1 kHz,
        // the duration is 1300 / 44100 = 0.029 s.
        const T_FLOAT fThreshold = fLargest * 0.33333334f;
        int b = 0;
        // The block with the largest maximum always passes this test, so b is a valid index after
        // the loop.
        while (b < B && !(ps->pfTimeEnvelope[b] >= fThreshold))
            b++;
        ps->iStart = ps->piTimeEnvelopeIndex[b];
        // One block at or below the threshold is enough to end the vowel; louder blocks after it
        // are not considered.
        for (b = b + 1; b < B; b++)
            if (ps->pfTimeEnvelope[b] <= fThreshold)
            {
                ps->iEnd = ps->piTimeEnvelopeIndex[b];
                break;
            }
        // If the signal stays loud to the end of the recording there is no offset: the result is
        // -1, although iStart keeps the onset found.
        if (ps->iEnd >= 0)
            fResult = static_cast<T_FLOAT>(ps->iEnd - ps->iStart) / ps->fSampleRate;
    }
    // The recording reads the result while frames run.
    if (ps->pfResult != nullptr)
        TovixAlgCoreFieldStore(ps->pfResult, fResult);
    return fResult;
}

void TovixAlgCoreLogoParkVowelDurationJob(void* pvScan, int)
{
    // The record behind the pointer has to stay valid until the job has run. A negative return can
    // only mean that no duration was found, since the offset lies in a later block than the onset.
    tTovixAlgCoreLogoParkVowelDuration* ps = static_cast<tTovixAlgCoreLogoParkVowelDuration*>(pvScan);
    // Posted: without a pool the job runs inside the frame.
    if (TovixAlgCoreLogoParkVowelDurationScan(ps) < 0.0f)
        TovixAlgCoreMessagePost("Parkinson: no vowel onset or offset found in the recording; duration -1.",
                            TOVIX_MESSAGE_INFO);
}
