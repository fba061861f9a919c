/*
 * Builds one complex spectrum per auxiliary loudspeaker and frame: random noise shaped by the
 * magnitude of the reference microphones, combined with an ambience signal.
 * TovixAlgCoreAmbsimSiggenProcess drives the chain: the noise generator fills ppcNoise, the
 * subband gain stage scales it into ppcSubgain, and the signal selection takes ppcSubgain and the
 * ambience and writes the output. Each stage is a child module that may be missing or switched
 * off; silence then replaces its result, or the ambience passes straight through. Settings come
 * from the static tables, which must be read before the arrays are allocated because one of them
 * sets an array dimension. Between frames the signal path keeps the state of the random generator
 * and of the time smoothing.
 */
#include "core/ambsim/siggen.h"

#include <cmath>
#include <cstdio>

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimSiggen tSiggen;
typedef tTovixAlgCoreAmbsimSiggenNoisegen tNoisegen;
typedef tTovixAlgCoreAmbsimSiggenSubgain tSubgain;

// ------------------------------------------------------------ tables

const tTovixAlgCoreParam kSiggenSettings[] = {
    TOVIX_PARAM(tSiggen, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSiggen, bNoisegenEnabled, "bNoisegenEnabled").byDefault(1),
    TOVIX_PARAM(tSiggen, bSubgainEnabled, "bSubgainEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kSiggenTable = TOVIX_PARAM_TABLE("Signal generation settings", kSiggenSettings);
const tTovixAlgCoreParamTable* const kSiggenTables[] = {&kSiggenTable};
// Written for the file's reader only: the selection follows the noise
// generation.
const tTovixAlgCoreParam kSiggenShown[] = {
    TOVIX_PARAM(tSiggen, bSignalselEnabled, "bSinalselEnabled"),
};
// Left out of kSiggenTables and never read in Init, which derives bSignalselEnabled from
// bNoisegenEnabled. The table leaves through TovixAlgCoreAmbsimSiggenShownTable.
const tTovixAlgCoreParamTable kSiggenShownTable = TOVIX_PARAM_TABLE("Signal generation, written only", kSiggenShown);

// The dimensions are expressions over ps, so iNumAuxLspOut must be stored before
// TovixAlgCoreModuleAllocArrays runs. With no loudspeakers one row is still allocated, and Reset
// has to use the same row count.
const tTovixAlgCoreModuleArray kSiggenArrays[] = {
    TOVIX_MODULE_ARRAY(tSiggen, ppcNoise, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSiggen, ppcSubgain, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iNumBins),
};
const tTovixAlgCoreModuleType kSiggenType = TOVIX_MODULE_TYPE(
    tSiggen, "Siggen", "Signal analysis and generation", TOVIX_MODULE_PROFILER_UNDER_PARENT, kSiggenArrays,
    TOVIX_MODULE_COUNT(kSiggenArrays), kSiggenTables, TOVIX_MODULE_COUNT(kSiggenTables));

// The generator's own process function does not test bActive. TovixAlgCoreAmbsimSiggenProcess does
// so before the call and clears the noise array itself when the flag is zero.
const tTovixAlgCoreParam kNoisegenSettings[] = {
    TOVIX_PARAM(tNoisegen, bActive, "bActive").byDefault(1),
};
const tTovixAlgCoreParamTable kNoisegenTable = TOVIX_PARAM_TABLE("Noise generation settings", kNoisegenSettings);
const tTovixAlgCoreParamTable* const kNoisegenTables[] = {&kNoisegenTable};
// The null array list means that the generator owns no spectra; it writes into the array handed in
// by its caller.
const tTovixAlgCoreModuleType kNoisegenType =
    TOVIX_MODULE_TYPE(tNoisegen, "Noisegen", "Noise generation", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kNoisegenTables, TOVIX_MODULE_COUNT(kNoisegenTables));

// The two integer switches and the cluster count are checked by the module
// after reading (its own messages).
const tTovixAlgCoreParam kSubgainSettings[] = {
    TOVIX_PARAM(tSubgain, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSubgain, bRefTimeSmoothEnabled, "bRefTimeSmoothEnabled").byDefault(0),
    TOVIX_PARAM(tSubgain, fSmoothingBetaTime, "fSmoothingBetaTime").byDefault(0.5).range(0.0, 1.0),
    TOVIX_PARAM(tSubgain, iTimeSmoothingOrder, "iTimeSmoothingOrder").byDefault(2).range(1, 2).ownerChecks(),
    TOVIX_PARAM(tSubgain, iTimeSmoothingLinOrLog, "iTimeSmoothingLinOrLog").byDefault(0).range(0, 1).ownerChecks(),
    TOVIX_PARAM(tSubgain, bRefFreqSmoothEnabled, "bRefFreqSmoothEnabled").byDefault(0),
    TOVIX_PARAM(tSubgain, fSmoothingBetaFreqLower, "fSmoothingBetaFreqLower").byDefault(0.1).range(0.0, 1.0),
    TOVIX_PARAM(tSubgain, fSmoothingBetaFreqUpper, "fSmoothingBetaFreqUpper").byDefault(0.9).range(0.0, 1.0),
    TOVIX_PARAM(tSubgain, iNumCluster, "iNumCluster").byDefault(1).range(1, 64).ownerChecks().shape(),
};
const tTovixAlgCoreParamTable kSubgainTable = TOVIX_PARAM_TABLE("Subband gain control settings", kSubgainSettings);
const tTovixAlgCoreParamTable* const kSubgainTables[] = {&kSubgainTable};

// ppfRefAbs has one row per reference microphone, the other four have one per cluster. iNumCluster
// must therefore have its final value before the allocation and must not change afterwards.
const tTovixAlgCoreModuleArray kSubgainArrays[] = {
    TOVIX_MODULE_ARRAY(tSubgain, ppfRefAbs, TovixAlgCoreAtLeastOne(ps->iNumAuxMicIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSubgain, pfRefAver, ps->iNumCluster, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSubgain, ppfRefTimeSmoothFirst, ps->iNumCluster, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSubgain, ppfRefTimeSmoothSecond, ps->iNumCluster, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSubgain, ppfRefFreqSmooth, ps->iNumCluster, ps->iNumBins),
};
const tTovixAlgCoreModuleType kSubgainType = TOVIX_MODULE_TYPE(
    tSubgain, "Subgain", "Subband gain control", TOVIX_MODULE_PROFILER_UNDER_PARENT, kSubgainArrays,
    TOVIX_MODULE_COUNT(kSubgainArrays), kSubgainTables, TOVIX_MODULE_COUNT(kSubgainTables));

// A channel count of zero is accepted, a negative one is not. The init functions call this before
// they create anything, so a refusal needs no cleanup. The noise generator has a single count and
// passes 0 for the other.
bool siggenSizesValid(T_INT iFrameshift, T_INT iFftSize, T_INT iNumA, T_INT iNumB)
{
    return iFrameshift > 0 && iFftSize >= 2 && iNumA >= 0 && iNumB >= 0;
}

// Cluster count after the checks: at least 1 (with a warning), at most
// the references, then at most the loudspeakers, and never below 1.
T_INT checkedClusterCount(T_INT iNumCluster, T_INT iNumAuxMicIn, T_INT iNumAuxLspOut)
{
    if (iNumCluster < 1)
    {
        TovixAlgCoreMessage("The number of clusters must be at least 1! Set number of clusters to 1.",
                            TOVIX_MESSAGE_WARNING);
        iNumCluster = 1;
    }
    // With 64 clusters asked for, 4 references and 2 loudspeakers, the count falls to 4 here and
    // to 2 in the next test, so there are never more clusters than channels to share among them.
    if (iNumCluster > iNumAuxMicIn)
        iNumCluster = iNumAuxMicIn;
    if (iNumCluster > iNumAuxLspOut)
        iNumCluster = iNumAuxLspOut;
    // With no references or no loudspeakers the limits above give 0. Raising it to 1 keeps the
    // cluster arrays from having zero rows; the process function copes with a cluster that has no
    // members.
    return iNumCluster < 1 ? 1 : iNumCluster;
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimSiggenShownTable()
{
    return &kSiggenShownTable;
}

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSiggenGetType()
{
    return &kSiggenType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSiggenNoisegenGetType()
{
    return &kNoisegenType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimSiggenSubgainGetType()
{
    return &kSubgainType;
}

// ------------------------------------------------------------ noise generator

tTovixAlgCoreAmbsimSiggenNoisegen* TovixAlgCoreAmbsimSiggenNoisegenInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcKey, const char* pcLongName, const char* pcPrefix,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumAuxLspOut)
{
    (void)pcLongName;
    if (!siggenSizesValid(iFrameshift, iFftSize, iNumAuxLspOut, 0))
        return nullptr;
    tNoisegen* ps = TovixAlgCoreAmbsimSpectralCreate<tNoisegen>(&kNoisegenType, psMemParent, psProfilerParent,
                                                                iFrameshift, fSampleRate, iFftSize, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    // The generator is seeded here and not in Reset, so the random sequence runs on across a
    // reset.
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    TovixAlgCoreAmbsimJoinPrefix(acPrefix, pcPrefix, pcKey);
    TovixAlgCoreParamTableRead(&kNoisegenTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreAmbsimSiggenNoisegenProcess(tTovixAlgCoreAmbsimSiggenNoisegen* ps, tTovixAlgCoreComplex** ppcNoise)
{
    // Both sizes are converted before the division, since an integer quotient would lose the
    // fraction: 512 / 200 must give 2.56 and an amplitude of 1.6, not the root of 2. For 512 and
    // 128 the amplitude is 2.
    const T_FLOAT fAmplitude =
        std::sqrt(static_cast<T_FLOAT>(ps->iFftSize) / static_cast<T_FLOAT>(ps->iFrameshift));
    // The loudspeakers draw one after the other from the same generator, so each channel continues
    // the sequence where the previous one stopped instead of repeating it.
    for (int k = 0; k < ps->iNumAuxLspOut; ++k)
        TovixPalRngSet1DComplexToRandomSpectrum(&ps->sRng, ppcNoise[k], ps->iNumBins, fAmplitude, fAmplitude);
}

// There is no signal history to clear, and the random state is kept on purpose of continuity: the
// next frame simply draws further values.
int TovixAlgCoreAmbsimSiggenNoisegenReset(tTovixAlgCoreAmbsimSiggenNoisegen* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreAmbsimSiggenNoisegenFree(tTovixAlgCoreAmbsimSiggenNoisegen* ps)
{
    // Null is a normal case here: the parent's free function passes it when the generator was
    // disabled or could not be made. The test must come first because the next statement reads ps.
    if (ps == nullptr)
        return 0;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kNoisegenType, ps);
}

// ------------------------------------------------------------ subband gain control

void TovixAlgCoreAmbsimSiggenSubgainReadConfig(tTovixAlgCoreAmbsimSiggenSubgain* ps, const tTovixAlgCoreConfig* psList,
                                               const char* pcPrefix)
{
    // Without a list the present values stay. During Init these are the table defaults and the
    // cluster count already checked there.
    if (psList == nullptr)
        return;
    // The table read below overwrites iNumCluster, so the old count is kept for the case where the
    // arrays already exist.
    const T_INT iClusterBefore = ps->iNumCluster;
    TovixAlgCoreParamTableRead(&kSubgainTable, ps, pcPrefix, psList, ps->iFrameshift, ps->fSampleRate);
    // The table marks these two keys as checked by the owner, so their check has to follow the
    // read directly.
    TovixAlgCoreAmbsimCheckSmoothingKeys(&ps->iTimeSmoothingOrder, &ps->iTimeSmoothingLinOrLog);
    // A non-null pfRefAver shows that the cluster arrays are allocated. If they were made for 2
    // clusters and the list now asks for 4, the count goes back to 2; otherwise the process
    // function would index rows 2 and 3, which do not exist.
    if (ps->pfRefAver != nullptr)
        ps->iNumCluster = iClusterBefore;  // the arrays are sized by it
    else
        ps->iNumCluster = checkedClusterCount(ps->iNumCluster, ps->iNumAuxMicIn, ps->iNumAuxLspOut);
}

tTovixAlgCoreAmbsimSiggenSubgain* TovixAlgCoreAmbsimSiggenSubgainInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcKey, const char* pcLongName, const char* pcPrefix,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumAuxMicIn, T_INT iNumAuxLspOut)
{
    (void)pcLongName;
    TovixAlgCoreMessage("Init: Algcore.Ambsim.Siggen.Subgain", TOVIX_MESSAGE_DEBUG);
    if (!siggenSizesValid(iFrameshift, iFftSize, iNumAuxMicIn, iNumAuxLspOut))
        return nullptr;
    tSubgain* ps = TovixAlgCoreAmbsimSpectralCreate<tSubgain>(&kSubgainType, psMemParent, psProfilerParent, iFrameshift,
                                                              fSampleRate, iFftSize, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAuxMicIn = iNumAuxMicIn;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    // Defaults go in first because ReadConfig returns at once for a null list and would leave the
    // settings without values.
    TovixAlgCoreParamTableSetDefaults(&kSubgainTable, ps, iFrameshift, fSampleRate);
    // Checked here as well as in ReadConfig, so that the default count also respects the channel
    // numbers when there is no list.
    ps->iNumCluster = checkedClusterCount(ps->iNumCluster, iNumAuxMicIn, iNumAuxLspOut);
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    TovixAlgCoreAmbsimJoinPrefix(acPrefix, pcPrefix, pcKey);
    TovixAlgCoreAmbsimSiggenSubgainReadConfig(ps, psList, acPrefix);
    // Comes last because the row counts depend on the cluster count that ReadConfig settles. On
    // failure the half-built module is released and the caller gets null.
    if (TovixAlgCoreModuleAllocArrays(&kSubgainType, ps) != 0)
    {
        TovixAlgCoreAmbsimSiggenSubgainFree(ps);
        return nullptr;
    }
    return ps;
}

// For each cluster the mean reference magnitude passes through an optional dB conversion, two time
// smoothing stages and one smoothing stage over the bins. The result is the real gain per bin for
// the noise of the loudspeakers in the same cluster. A stage that is switched off copies its
// input, so the later stages can read their usual array.
void TovixAlgCoreAmbsimSiggenSubgainProcess(tTovixAlgCoreAmbsimSiggenSubgain* ps, tTovixAlgCoreComplex** ppcRef,
                                            tTovixAlgCoreComplex** ppcNoise, tTovixAlgCoreComplex** ppcOut)
{
    const int B = ps->iNumBins;
    const int C = ps->iNumCluster;
    // Loaded once per call, so that the conversion to dB and the one back agree and the clusters
    // of a frame share the same time smoothing, even if a setting changes meanwhile.
    const bool bLog = TovixAlgCoreFieldLoad(&ps->iTimeSmoothingLinOrLog) == 1;
    const bool bTime = TovixAlgCoreFieldLoad(&ps->bRefTimeSmoothEnabled) != 0;
    const T_INT iOrder = TovixAlgCoreFieldLoad(&ps->iTimeSmoothingOrder);
    // The setting is a beta, while the smoother is given 1 - beta: 0.9 in the configuration
    // becomes a coefficient of about 0.1.
    const T_FLOAT fA = 1.0f - TovixAlgCoreFieldLoad(&ps->fSmoothingBetaTime);
    // Only the magnitude of the references is used; their phase is dropped and the output takes
    // its phase from the noise.
    for (int i = 0; i < ps->iNumAuxMicIn; ++i)
        for (int k = 0; k < B; ++k)
            ps->ppfRefAbs[i][k] = std::sqrt(ppcRef[i][k].re * ppcRef[i][k].re + ppcRef[i][k].im * ppcRef[i][k].im);
    for (int c = 0; c < C; ++c)
    {
        int iFirst = 0, iCount = 0;
        TovixAlgCoreAmbsimGroup(ps->iNumAuxMicIn, C, c, &iFirst, &iCount);
        T_FLOAT* pfAver = ps->pfRefAver[c];
        TovixPalSet1DFloatToZero(pfAver, B);
        for (int i = iFirst; i < iFirst + iCount; ++i)
            for (int k = 0; k < B; ++k)
                pfAver[k] += ps->ppfRefAbs[i][k];
        // A cluster without references gets a scale of 0 instead of a division by zero, and its
        // average stays 0.
        const T_FLOAT fScale = iCount > 0 ? 1.0f / static_cast<T_FLOAT>(iCount) : 0.0f;
        for (int k = 0; k < B; ++k)
        {
            pfAver[k] *= fScale;
            // The mean is taken over linear magnitudes and converted afterwards: 1 and 3 average
            // to 2, which is about 6.02 dB. The floor keeps log10 away from zero for silent bins.
            if (bLog)
                pfAver[k] = 20.0f * std::log10(pfAver[k] > kTovixAmbsimLogFloor ? pfAver[k] : kTovixAmbsimLogFloor);
        }
        T_FLOAT* pfFirst = ps->ppfRefTimeSmoothFirst[c];
        T_FLOAT* pfSecond = ps->ppfRefTimeSmoothSecond[c];
        // pfFirst is both the output and the memory of the recursion, kept per cluster from frame
        // to frame. The plain copy keeps it current while smoothing is off, so switching it on
        // later continues from the latest spectrum and not from an old one.
        if (bTime && iOrder >= 1)
            TovixPalSmoothRecursive1DFloat(pfAver, pfFirst, B, fA);
        else
            TovixPalCopy1DFloat(pfAver, pfFirst, B);
        // Order 2 smooths the output of the first stage once more; order 1 just hands it on.
        if (bTime && iOrder == 2)
            TovixPalSmoothRecursive1DFloat(pfFirst, pfSecond, B, fA);
        else
            TovixPalCopy1DFloat(pfFirst, pfSecond, B);
        T_FLOAT* pfEnv = ps->ppfRefFreqSmooth[c];
        // Smoothing runs over the bins here, with one coefficient for the lower end and one for
        // the upper. The default betas 0.1 and 0.9 are passed as 0.9 and 0.1.
        if (TovixAlgCoreFieldLoad(&ps->bRefFreqSmoothEnabled))
            TovixPalSmoothForwardBackwardRamped1DFloat(pfSecond, pfEnv, B,
                                                       1.0f - TovixAlgCoreFieldLoad(&ps->fSmoothingBetaFreqLower),
                                                       1.0f - TovixAlgCoreFieldLoad(&ps->fSmoothingBetaFreqUpper));
        else
            TovixPalCopy1DFloat(pfSecond, pfEnv, B);
        // The gain must be linear before it multiplies the noise: 6.02 dB becomes about 2 again.
        // Only pfEnv is converted; the two time smoothing arrays stay in dB for the next frame.
        if (bLog)
            for (int k = 0; k < B; ++k)
                pfEnv[k] = std::pow(10.0f, pfEnv[k] / 20.0f);
        // iFirst and iCount now describe loudspeakers instead of references. The same cluster
        // number links the two groups, so the loudspeakers of a cluster share one envelope but
        // keep their own noise.
        TovixAlgCoreAmbsimGroup(ps->iNumAuxLspOut, C, c, &iFirst, &iCount);
        for (int l = iFirst; l < iFirst + iCount; ++l)
            for (int k = 0; k < B; ++k)
            {
                // Scaling both parts by the same real gain leaves the phase of the noise
                // unchanged: 0.5 - 0.5i with a gain of 2 gives 1 - 1i.
                ppcOut[l][k].re = ppcNoise[l][k].re * pfEnv[k];
                ppcOut[l][k].im = ppcNoise[l][k].im * pfEnv[k];
            }
    }
}

// The two time smoothing arrays matter most here, as they carry over between frames. The row
// counts must stay the same as in kSubgainArrays.
int TovixAlgCoreAmbsimSiggenSubgainReset(tTovixAlgCoreAmbsimSiggenSubgain* ps)
{
    TovixPalSet2DFloatToZero(ps->ppfRefAbs, TovixAlgCoreAtLeastOne(ps->iNumAuxMicIn), ps->iNumBins);
    TovixPalSet2DFloatToZero(ps->pfRefAver, ps->iNumCluster, ps->iNumBins);
    TovixPalSet2DFloatToZero(ps->ppfRefTimeSmoothFirst, ps->iNumCluster, ps->iNumBins);
    TovixPalSet2DFloatToZero(ps->ppfRefTimeSmoothSecond, ps->iNumCluster, ps->iNumBins);
    TovixPalSet2DFloatToZero(ps->ppfRefFreqSmooth, ps->iNumCluster, ps->iNumBins);
    return 0;
}

int TovixAlgCoreAmbsimSiggenSubgainFree(tTovixAlgCoreAmbsimSiggenSubgain* ps)
{
    return TovixAlgCoreModuleDestroy(&kSubgainType, ps);
}

// ------------------------------------------------------------ signal generation

tTovixAlgCoreAmbsimSiggen* TovixAlgCoreAmbsimSiggenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                        const char* pcLongName, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                        T_INT iNumAuxLspOut, T_INT iNumAuxMicIn)
{
    (void)pcLongName;
    TovixAlgCoreMessage("Initialize signal generation...", TOVIX_MESSAGE_DEBUG);
    if (!siggenSizesValid(iFrameshift, iFftSize, iNumAuxLspOut, iNumAuxMicIn))
        return nullptr;
    tSiggen* ps = TovixAlgCoreAmbsimSpectralCreate<tSiggen>(&kSiggenType, psMemParent, psProfilerParent, iFrameshift,
                                                            fSampleRate, iFftSize, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    ps->iNumAuxMicIn = iNumAuxMicIn;
    TovixAlgCoreParamTableSetDefaults(&kSiggenTable, ps, iFrameshift, fSampleRate);
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    TovixAlgCoreAmbsimJoinPrefix(acPrefix, pcPrefix, pcKey);
    TovixAlgCoreParamTableRead(&kSiggenTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
    // The selection exists just to combine generated noise with the ambience. Without the noise
    // generator none is made, and the process function passes the ambience through, even if the
    // gain stage is enabled.
    ps->bSignalselEnabled = ps->bNoisegenEnabled;
    // A failing child sets this flag, which skips the remaining children and leads to the single
    // cleanup point below.
    bool bFailed = false;
    if (ps->bNoisegenEnabled)
    {
        // The child gets this module's memory management, profiler and joined prefix, so its keys
        // are looked up below those of its parent.
        ps->psNoisegen = TovixAlgCoreAmbsimSiggenNoisegenInit(ps->psMemManagement, ps->psProfiler, psList, "Noisegen",
                                                             "Noise generation", acPrefix, iFrameshift, fSampleRate,
                                                             iFftSize, iNumAuxLspOut);
        if (ps->psNoisegen == nullptr)
        {
            TovixAlgCoreMessage("Initialization of noise generation failed.", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    if (!bFailed && ps->bSubgainEnabled)
    {
        ps->psSubgain = TovixAlgCoreAmbsimSiggenSubgainInit(ps->psMemManagement, ps->psProfiler, psList, "Subgain",
                                                           "Subband gain control", acPrefix, iFrameshift, fSampleRate,
                                                           iFftSize, iNumAuxMicIn, iNumAuxLspOut);
        if (ps->psSubgain == nullptr)
        {
            TovixAlgCoreMessage("Initialization of subband gain calibration failed.", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
    }
    if (!bFailed && ps->bSignalselEnabled)
    {
        // Two input groups and one output group, each with one channel per loudspeaker. Number and
        // order must match apIn and apOut in the process function.
        const T_INT aiIn[2] = {iNumAuxLspOut, iNumAuxLspOut};
        const T_INT aiOut[1] = {iNumAuxLspOut};
        ps->psSignalsel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, "SignalselSiggen",
                                                       "Signal selection Siggen", iFrameshift, fSampleRate,
                                                       ps->iNumBins, 2, aiIn, 1, aiOut);
        if (ps->psSignalsel == nullptr)
        {
            TovixAlgCoreMessage("Initialization of signal selection for Signal generation failed!",
                                TOVIX_MESSAGE_ERROR);
            ps->bSignalselEnabled = 0;
            bFailed = true;
        }
    }
    // The allocation is not tried once a child has failed. The free function accepts children that
    // were never made, so it can clean up from any of these stages.
    if (bFailed || TovixAlgCoreModuleAllocArrays(&kSiggenType, ps) != 0)
    {
        TovixAlgCoreAmbsimSiggenFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreAmbsimSiggenProcess(tTovixAlgCoreAmbsimSiggen* ps, tTovixAlgCoreComplex** ppcAmb,
                                     tTovixAlgCoreComplex** ppcRef, tTovixAlgCoreComplex** ppcOut)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int L = ps->iNumAuxLspOut;
    const int B = ps->iNumBins;
    // The flag is loaded anew for each frame, so the generator can be switched while running.
    // Clearing ppcNoise keeps the gain stage from reusing the noise of an earlier frame.
    if (ps->psNoisegen != nullptr && TovixAlgCoreFieldLoad(&ps->psNoisegen->bActive))
        TovixAlgCoreAmbsimSiggenNoisegenProcess(ps->psNoisegen, ps->ppcNoise);
    else
        TovixPalSet2DComplexToZero(ps->ppcNoise, L, B);
    // A missing or inactive gain stage gives silence, not unscaled noise, so the selection then
    // receives zeros as its first input.
    if (ps->psSubgain != nullptr && TovixAlgCoreFieldLoad(&ps->psSubgain->bActive))
        TovixAlgCoreAmbsimSiggenSubgainProcess(ps->psSubgain, ppcRef, ps->ppcNoise, ps->ppcSubgain);
    else
        TovixPalSet2DComplexToZero(ps->ppcSubgain, L, B);
    if (ps->psSignalsel != nullptr && TovixAlgCoreFieldLoad(&ps->psSignalsel->bActive))
    {
        // Input 0 is the generated signal and input 1 the ambience, in the order set up by aiIn in
        // Init.
        tTovixAlgCoreComplex** apIn[2] = {ps->ppcSubgain, ppcAmb};
        tTovixAlgCoreComplex** apOut[1] = {ppcOut};
        TovixAlgCoreCommonSigselProcessComplex(ps->psSignalsel, apIn, apOut);
    }
    else if (ppcOut != ppcAmb)
    {
        // Reached without an active selection. If the caller passes the same array as input and
        // output, the ambience is already in place and the copy is skipped.
        TovixPalCopy2DComplex(ppcAmb, ppcOut, L, B);
    }
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimSiggenReset(tTovixAlgCoreAmbsimSiggen* ps)
{
    // ppcNoise needs no clearing, because each process call refills or zeroes it before it is
    // read.
    TovixPalSet2DComplexToZero(ps->ppcSubgain, TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), ps->iNumBins);
    if (ps->bSubgainEnabled && ps->psSubgain != nullptr)
        TovixAlgCoreAmbsimSiggenSubgainReset(ps->psSubgain);
    return 0;
}

int TovixAlgCoreAmbsimSiggenFree(tTovixAlgCoreAmbsimSiggen* ps)
{
    if (ps == nullptr)
        return 0;
    // Children go before the parent, whose memory management they were created under. Each pointer
    // is cleared after its free call, whatever the result, so it cannot be used again.
    int iError = TovixAlgCoreAmbsimSiggenNoisegenFree(ps->psNoisegen);
    ps->psNoisegen = nullptr;
    // The first error stops the sequence: later children are not freed and the first error code is
    // kept for the caller.
    if (iError == 0)
    {
        iError = TovixAlgCoreAmbsimSiggenSubgainFree(ps->psSubgain);
        ps->psSubgain = nullptr;
    }
    if (iError == 0)
    {
        iError = TovixAlgCoreCommonSigselFree(ps->psSignalsel);
        ps->psSignalsel = nullptr;
    }
    if (iError != 0)
    {
        // After a child error the module is not destroyed in the normal way but handed to the
        // abandon function, and the caller receives the child's error code.
        TovixAlgCoreModuleAbandon(&kSiggenType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kSiggenType, ps);
}
