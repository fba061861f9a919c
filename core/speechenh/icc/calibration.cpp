/*
 * Matches the noise levels of microphones that share a reference group, by steering one gain
 * factor per microphone and subband. Init reads the settings, repairs them and allocates; Process
 * then runs once per frame: it updates the noise estimate, determines which microphones are
 * usable, averages the noise per group and moves the factors one step towards that average. The
 * factors live in the shared results record that the caller passes in, so that record must outlive
 * the module: Process writes to it and Free releases arrays in it.
 */
#include "core/speechenh/icc/calibration.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/preproc.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccCalibration tCal;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCal, fIncDec, "PreprocCalibrationIncDec").written("Preproc Calibration IncDec").column(40).byDefault(10).unit("dB/s"),
    TOVIX_PARAM(tCal, fMaxCalibration, "PreprocCalibrationMaxCalibration").written("Preproc Calibration MaxCalibration").byDefault(10).unit("dB"),
    TOVIX_PARAM(tCal, iNumReferenceGroups, "PreProcCalibrationNumReferenceGroups").written("PreProc Calibration NumReferenceGroups").byDefault(1).shape().ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC microphone calibration", kSettings);
// Kept apart from the first table because its length is iNumMics and its target array exists only
// after the allocation, which in turn needs the group count from the first table.
const tTovixAlgCoreParam kGroups[] = {
    TOVIX_PARAM_ARRAY(tCal, piRefGroupForMic, "PreProcCalibrationGroupMicrophone%d", ps->iNumMics)
        .written("PreProc Calibration GroupMicrophone%d").byDefault(0).ownerChecks(),
};
const tTovixAlgCoreParamTable kGroupsTable = TOVIX_PARAM_TABLE("ICC calibration groups", kGroups);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kGroupsTable};

// These sizes never drop below one, so zero microphones still give a valid allocation. They expand
// to uses of a local ps, and Free must pass the same values that Init allocated with.
#define CAL_M TovixAlgCoreAtLeastOne(ps->iNumMics)
#define CAL_G TovixAlgCoreAtLeastOne(ps->iNumReferenceGroups)
#define CAL_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCal, piRefGroupForMic, CAL_M),
    TOVIX_MODULE_ARRAY(tCal, pfNumMicInGrpDiv, CAL_G),
    TOVIX_MODULE_ARRAY(tCal, pfNumMicInGrp, CAL_G),
    TOVIX_MODULE_ARRAY(tCal, pfNumMicInGrpDivOld, CAL_G),
    TOVIX_MODULE_ARRAY(tCal, pfNumMicInGrpOld, CAL_G),
    TOVIX_MODULE_ARRAY(tCal, ppfMeanRefGrp, CAL_G, CAL_K),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCal, "Calibration", "Microphone calibration", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Needs the factor array in the results record, so Init calls it last; Reset uses it to return to
// unity gain.
void fillFactors(tCal* ps)
{
    // A zero factor would never move under the multiplicative update: the
    // factors start at unity gain.
    for (int j = 0; j < ps->iNumMics; ++j)
        for (int k = 0; k < ps->iNumSubbands; ++k)
            ps->psResults->ppfCalibrationFactor[j][k] = 1.0f;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCalibrationGetType()
{
    return &kType;
}

// Returns null on bad arguments or any failed allocation. The order is fixed: the scalar settings
// and their repair come first because they size the arrays, then the group assignments, then the
// arrays placed in psResults.
tTovixAlgCoreSpeechenhIccCalibration* TovixAlgCoreSpeechenhIccCalibrationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreSpeechenhIccSiganaResults* psResults, T_INT iNumMicInternal,
    T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumSubbands, T_BOOL bEnabledSignalAnaMic)
{
    if (psResults == nullptr || iNumMicInternal < 0 || iNumSubbands < 1)
        return nullptr;
    tCal* ps = TovixAlgCoreModuleCreate<tCal>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMics = iNumMicInternal;
    ps->bSignalAnaMicEnabled = bEnabledSignalAnaMic;
    ps->psResults = psResults;
    // Defaults go in before the configuration is read, so a null psConfig still leaves usable
    // settings.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (ps->iNumReferenceGroups < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ICC PreProc Calibration: %d reference groups are not possible. Set to 1.",
                             ps->iNumReferenceGroups);
        ps->iNumReferenceGroups = 1;
    }
    // With zero microphones this limit is skipped, since it would lower the group count to 0 and
    // undo the minimum of 1 set above.
    if (ps->iNumReferenceGroups > ps->iNumMics && ps->iNumMics > 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ICC PreProc Calibration: %d reference groups for %d microphones. Set to %d.",
                             ps->iNumReferenceGroups, ps->iNumMics, ps->iNumMics);
        ps->iNumReferenceGroups = ps->iNumMics;
    }
    // The rate in dB/s becomes a multiplier per frame. At 10 dB/s, 16000 Hz and a frame shift of
    // 256, a frame lasts 16 ms, so the step is 0.16 dB, a factor of about 1.0186.
    ps->fIncFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fIncDec, fSampleRate, iFrameshift);
    ps->fDecFactor = TovixAlgCoreMathDbPerSecondToFactor(-ps->fIncDec, fSampleRate, iFrameshift);
    // The limits are symmetric in dB: a maximum of 10 dB gives about 0.316 and 3.162.
    ps->fMinFactor = TovixAlgCoreMathDbToLinear(-ps->fMaxCalibration);
    ps->fMaxFactor = TovixAlgCoreMathDbToLinear(ps->fMaxCalibration);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccCalibrationFree(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(&kGroupsTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kGroupsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    for (int j = 0; j < ps->iNumMics; ++j)
    {
        const T_INT g = ps->piRefGroupForMic[j];
        // The group number is used as an array index from here on, so it must lie in 0 .. groups -
        // 1. With 3 groups, an entry of 5 becomes 2 and an entry of -2 becomes 0.
        if (g >= ps->iNumReferenceGroups || g < 0)
        {
            const int iUsed = g < 0 ? 0 : ps->iNumReferenceGroups - 1;
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "ICC PreProc Calibration: Microphone %d assigned to reference group %d, but there are "
                                 "only %d groups. Reset to group %d",
                                 j, g, ps->iNumReferenceGroups, iUsed);
            ps->piRefGroupForMic[j] = iUsed;
        }
    }
    for (int j = 0; j < ps->iNumMics; ++j)
        ps->pfNumMicInGrp[ps->piRefGroupForMic[j]] += 1.0f;
    for (int g = 0; g < ps->iNumReferenceGroups; ++g)
    {
        // A group without microphones gets 0 instead of a division by zero, which makes its mean 0
        // later on.
        ps->pfNumMicInGrpDiv[g] = ps->pfNumMicInGrp[g] > 0.0f ? 1.0f / ps->pfNumMicInGrp[g] : 0.0f;
        // The configured counts are saved because Process lowers the working ones while
        // microphones are unavailable.
        ps->pfNumMicInGrpOld[g] = ps->pfNumMicInGrp[g];
        ps->pfNumMicInGrpDivOld[g] = ps->pfNumMicInGrpDiv[g];
    }
    int iError = 0;
    if (!bEnabledSignalAnaMic)
    {
        iError |= TovixAlgCoreMemmanAlloc1D(&psResults->pbChannelAvailable, CAL_M, sizeof(T_BOOL),
                                            "pbChannelAvailable", ps->psMemManagement);
        if (iError == 0)
        {
            // Set only after the allocation succeeded, as Free releases pbChannelAvailable on the
            // strength of this flag.
            ps->bOwnsAvailable = 1;
            for (int j = 0; j < ps->iNumMics; ++j)
                psResults->pbChannelAvailable[j] = 1;
        }
        TovixAlgCoreMessage("Microphone signal analysis disabled. Microphone calibration will assume that all "
                            "microphones are ok.",
                            TOVIX_MESSAGE_WARNING);
    }
    if (iError == 0)
        iError |= TovixAlgCoreMemmanAlloc2D(&psResults->ppfCalibrationFactor, CAL_M, CAL_K, sizeof(T_FLOAT),
                                            "ppfCalibrationFactor", ps->psMemManagement);
    if (iError == 0)
    {
        ps->psNoiseest = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate,
                                                             iNumSubbands, iFrameshift, CAL_M);
        iError |= ps->psNoiseest == nullptr ? 1 : 0;
    }
    if (iError != 0)
    {
        TovixAlgCoreSpeechenhIccCalibrationFree(ps);
        return nullptr;
    }
    fillFactors(ps);
    return ps;
}

// The mean is taken over the raw noise levels, not the calibrated ones, so the factors do not feed
// back into their own target.
void TovixAlgCoreSpeechenhIccCalibrationProcess(tTovixAlgCoreSpeechenhIccCalibration* ps,
                                                tTovixAlgCoreComplex** ppcMicInSpec,
                                                const tTovixAlgCoreSpeechenhIccPreproc* psPreproc)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumMics;
    const int K = ps->iNumSubbands;
    tTovixAlgCoreSpeechenhIccSiganaResults* r = ps->psResults;
    TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseest, ppcMicInSpec);
    T_FLOAT** N = ps->psNoiseest->ppfNoiseEstMag;

    // Availability: the microphone analysis's diagnosis when it runs, else
    // every microphone.  The analysis covers the first microphone inputs;
    // internal channels beyond them count as available.
    const tTovixAlgCoreSpeechenhIccSigana* psAna = psPreproc != nullptr ? psPreproc->psSiganaMic : nullptr;
    const bool bDiagnosis = ps->bSignalAnaMicEnabled && psAna != nullptr && TovixAlgCoreFieldLoad(&psAna->bActive) &&
                            psAna->bEnabledDiagnosis && TovixAlgCoreFieldLoad(&psAna->bActiveDiagnosis);
    const int iAnalysed = psAna != nullptr ? psAna->iNumChannels : 0;
    // If the flags belong to the microphone analysis, writing stops at the channels it covers:
    // with 6 internal microphones and 4 analysed ones, flags 0 to 3 are set and 4 and 5 are not
    // touched.
    if (!bDiagnosis)
        for (int j = 0; j < (ps->bOwnsAvailable ? M : (iAnalysed < M ? iAnalysed : M)); ++j)
            r->pbChannelAvailable[j] = 1;
    auto available = [&](int j) { return j >= iAnalysed && !ps->bOwnsAvailable ? true : r->pbChannelAvailable[j] != 0; };

    for (int g = 0; g < ps->iNumReferenceGroups; ++g)
        ps->pfNumMicInGrp[g] = ps->pfNumMicInGrpOld[g];
    // Start from the configured count and take off the unusable microphones. A group of 4 with one
    // unavailable is left with 3 and a divisor of 1/3.
    for (int j = 0; j < M; ++j)
        if (!available(j))
            ps->pfNumMicInGrp[ps->piRefGroupForMic[j]] -= 1.0f;
    for (int g = 0; g < ps->iNumReferenceGroups; ++g)
        ps->pfNumMicInGrpDiv[g] = ps->pfNumMicInGrp[g] > 0.0f ? 1.0f / ps->pfNumMicInGrp[g] : 0.0f;

    TovixPalSet2DFloatToZero(ps->ppfMeanRefGrp, ps->iNumReferenceGroups, K);
    // The mean array first serves as a sum over the usable microphones; the loop after this one
    // scales it.
    for (int j = 0; j < M; ++j)
        if (available(j))
        {
            T_FLOAT* pfMean = ps->ppfMeanRefGrp[ps->piRefGroupForMic[j]];
            for (int k = 0; k < K; ++k)
                pfMean[k] += N[j][k];
        }
    for (int g = 0; g < ps->iNumReferenceGroups; ++g)
        for (int k = 0; k < K; ++k)
            ps->ppfMeanRefGrp[g][k] *= ps->pfNumMicInGrpDiv[g];
    const T_FLOAT fInc = TovixAlgCoreFieldLoad(&ps->fIncFactor);
    const T_FLOAT fDec = TovixAlgCoreFieldLoad(&ps->fDecFactor);
    const T_FLOAT fMin = TovixAlgCoreFieldLoad(&ps->fMinFactor);
    const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxFactor);
    for (int j = 0; j < M; ++j)
    {
        // An unavailable microphone keeps its last factor, so it resumes from there once it is
        // usable again.
        if (!available(j))
            continue;
        const T_FLOAT* pfMean = ps->ppfMeanRefGrp[ps->piRefGroupForMic[j]];
        T_FLOAT* F = r->ppfCalibrationFactor[j];
        for (int k = 0; k < K; ++k)
        {
            // Example: with a level of 2, a group mean of 1 and a factor of 1, the target 2
            // exceeds the mean and the factor falls frame by frame until it hovers near 0.5. A
            // microphone alone in its group is its own mean, so its factor heads for 1.
            const T_FLOAT fTarget = F[k] * N[j][k];
            T_FLOAT f = F[k];
            if (pfMean[k] > fTarget)
                f *= fInc;
            else if (pfMean[k] < fTarget)
                f *= fDec;
            F[k] = f < fMin ? fMin : (f > fMax ? fMax : f);
        }
    }
    // Outside Process the working arrays show the configured counts again.
    for (int g = 0; g < ps->iNumReferenceGroups; ++g)
    {
        ps->pfNumMicInGrp[g] = ps->pfNumMicInGrpOld[g];
        ps->pfNumMicInGrpDiv[g] = ps->pfNumMicInGrpDivOld[g];
    }
}

// The factors and means are reset even if the noise estimator reports an error, which is passed on
// afterwards.
int TovixAlgCoreSpeechenhIccCalibrationReset(tTovixAlgCoreSpeechenhIccCalibration* ps)
{
    const int iResult = TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseest);
    fillFactors(ps);
    TovixPalSet2DFloatToZero(ps->ppfMeanRefGrp, ps->iNumReferenceGroups, ps->iNumSubbands);
    return iResult;
}

// Also used by Init on a half-built module, hence the checks on the individual parts. If the noise
// estimator cannot be freed, its error is returned and the module stays alive.
int TovixAlgCoreSpeechenhIccCalibrationFree(tTovixAlgCoreSpeechenhIccCalibration* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psNoiseest != nullptr)
    {
        const int iResult = TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseest);
        if (iResult != 0)
            return iResult;
    }
    // Both arrays came from this module's memory manager, so they are released before the module
    // is destroyed; the record itself belongs to the caller.
    tTovixAlgCoreSpeechenhIccSiganaResults* r = ps->psResults;
    if (r->ppfCalibrationFactor != nullptr)
        TovixAlgCoreMemmanFree2D(&r->ppfCalibrationFactor, CAL_M, CAL_K, sizeof(T_FLOAT), ps->psMemManagement);
    if (ps->bOwnsAvailable)
        TovixAlgCoreMemmanFree1D(&r->pbChannelAvailable, CAL_M, sizeof(T_BOOL), ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
