/*
 * Decides for each accelerometer and EMG channel whether its signal is usable, as a row of 0 and 1
 * with the accelerometer channels first. The signal test owns up to four children: two tests that
 * pass every channel, a power test that compares the share of power in the tremor band with a
 * threshold, and a combiner that joins the three rows. Init makes just the children whose switch
 * the configuration sets. Process runs the tests into the parent's own rows and the combiner last,
 * and it is the combiner alone that writes the caller's result.
 */
#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"

#include <cmath>

#include "core/medsigpro/medsigpro_child.h"
#include "core/medsigpro/neuro/tremor_analysis_child.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/medsigpro/neuro/tremor_analysis_psd.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisSignaltest tSig;
// One struct serves both the zero test and the KS test; what tells the two apart is the module
// type they are created and destroyed with.
typedef tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest tPassAll;
typedef tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner tComb;
typedef tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest tPower;

// ------------------------------------------------------------ tables

const tTovixAlgCoreParam kSigSettings[] = {
    TOVIX_PARAM(tSig, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tSig, bZerotestEnabled, "bZerotestEnabled").byDefault(0),
    TOVIX_PARAM(tSig, bKStestEnabled, "bKStestEnabled").byDefault(0),
    TOVIX_PARAM(tSig, bPowertestEnabled, "bPowertestEnabled").byDefault(0),
    TOVIX_PARAM(tSig, bCombinerEnabled, "bCombinerEnabled").byDefault(0),
};
// With every switch defaulting to 0, an absent configuration file leaves the parent without
// children, and Process then writes no result.
const tTovixAlgCoreParamTable kSigTable = TOVIX_PARAM_TABLE("Tremor signal test", kSigSettings);
const tTovixAlgCoreParamTable* const kSigTables[] = {&kSigTable};
// One result row per test, each with a slot for every accelerometer channel followed by every EMG
// channel. They live in the parent so that the combiner can read them after the tests have run.
const tTovixAlgCoreModuleArray kSigArrays[] = {
    TOVIX_MODULE_ARRAY(tSig, piZerotestOut, TovixAlgCoreAtLeastOne(ps->iNumAccChannels + ps->iNumEmgChannels)),
    TOVIX_MODULE_ARRAY(tSig, piKstestOut, TovixAlgCoreAtLeastOne(ps->iNumAccChannels + ps->iNumEmgChannels)),
    TOVIX_MODULE_ARRAY(tSig, piPowertestOut, TovixAlgCoreAtLeastOne(ps->iNumAccChannels + ps->iNumEmgChannels)),
};
const tTovixAlgCoreModuleType kSigType =
    TOVIX_MODULE_TYPE(tSig, "Sigtest", "Signal test", TOVIX_MODULE_PROFILER_ALWAYS, kSigArrays,
                      TOVIX_MODULE_COUNT(kSigArrays), kSigTables, TOVIX_MODULE_COUNT(kSigTables));

const tTovixAlgCoreParam kPassAllSettings[] = {
    TOVIX_PARAM(tPassAll, bActive, "bActive").byDefault(0),
};
// Shared by the zero test and the KS test, so a setting added here reaches both.
const tTovixAlgCoreParamTable kPassAllTable = TOVIX_PARAM_TABLE("Tremor pass-all test", kPassAllSettings);
const tTovixAlgCoreParamTable* const kPassAllTables[] = {&kPassAllTable};
const tTovixAlgCoreModuleType kZeroType =
    TOVIX_MODULE_TYPE(tPassAll, "Zerotest", "Zero test", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kPassAllTables,
                      TOVIX_MODULE_COUNT(kPassAllTables));
// Differs from kZeroType in its key and names only; the settings tables are the same, and neither
// type has arrays.
const tTovixAlgCoreModuleType kKsType =
    TOVIX_MODULE_TYPE(tPassAll, "KStest", "Kolomogorv-Smirnov test", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                      kPassAllTables, TOVIX_MODULE_COUNT(kPassAllTables));

const tTovixAlgCoreParam kCombSettings[] = {
    TOVIX_PARAM(tComb, bActive, "bActive").byDefault(0),
};
// iCombinationType is not in this table, so the configuration file cannot change it.
const tTovixAlgCoreParamTable kCombTable = TOVIX_PARAM_TABLE("Tremor combiner", kCombSettings);
const tTovixAlgCoreParamTable* const kCombTables[] = {&kCombTable};
const tTovixAlgCoreModuleType kCombType = TOVIX_MODULE_TYPE(tComb, "Comb", "Combiner", TOVIX_MODULE_PROFILER_ALWAYS,
                                                            nullptr, 0, kCombTables, TOVIX_MODULE_COUNT(kCombTables));

const tTovixAlgCoreParam kPowerSettings[] = {
    TOVIX_PARAM(tPower, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tPower, iFftOrder, "iFftOrder").flags(TOVIX_PARAM_SHAPE),
};
// fPowerThreshold is left out of the table, so the file cannot set it; Init assigns it. iFftOrder
// is listed without a default, because its default depends on the frameshift.
const tTovixAlgCoreParamTable kPowerTable = TOVIX_PARAM_TABLE("Tremor power test", kPowerSettings);
const tTovixAlgCoreParamTable* const kPowerTables[] = {&kPowerTable};
#define TREMOR_ROWS(n) TovixAlgCoreAtLeastOne(ps->n)
// The sizes depend on the channel counts, iFftOrder and the two bin counts, so Init must finish
// all of them before allocating. The spectrum rows take the full FFT length, the power rows only
// iNumBins.
const tTovixAlgCoreModuleArray kPowerArrays[] = {
    TOVIX_MODULE_ARRAY(tPower, ppcInEmg, TREMOR_ROWS(iNumEmgChannels), ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tPower, ppfInputPsdEmg, TREMOR_ROWS(iNumEmgChannels), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tPower, ppfShortenedPsdEmg, TREMOR_ROWS(iNumEmgChannels), ps->iNumShortenedBins),
    TOVIX_MODULE_ARRAY(tPower, ppcInAcc, TREMOR_ROWS(iNumAccChannels), ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tPower, ppfInputPsdAcc, TREMOR_ROWS(iNumAccChannels), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tPower, ppfShortenedPsdAcc, TREMOR_ROWS(iNumAccChannels), ps->iNumShortenedBins),
    TOVIX_MODULE_ARRAY(tPower, pfIntegralPsdEmg, TREMOR_ROWS(iNumEmgChannels)),
    TOVIX_MODULE_ARRAY(tPower, pfIntegralShortenedPsdEmg, TREMOR_ROWS(iNumEmgChannels)),
    TOVIX_MODULE_ARRAY(tPower, pfIntegralPsdAcc, TREMOR_ROWS(iNumAccChannels)),
    TOVIX_MODULE_ARRAY(tPower, pfIntegralShortenedPsdAcc, TREMOR_ROWS(iNumAccChannels)),
    TOVIX_MODULE_ARRAY(tPower, pfRatioEmg, TREMOR_ROWS(iNumEmgChannels)),
    TOVIX_MODULE_ARRAY(tPower, pfRatioAcc, TREMOR_ROWS(iNumAccChannels)),
};
#undef TREMOR_ROWS
const tTovixAlgCoreModuleType kPowerType =
    TOVIX_MODULE_TYPE(tPower, "Pwrtest", "Power test", TOVIX_MODULE_PROFILER_ALWAYS, kPowerArrays,
                      TOVIX_MODULE_COUNT(kPowerArrays), kPowerTables, TOVIX_MODULE_COUNT(kPowerTables));

// The shared gate of every init here. A NaN sample rate fails the comparison and is refused, and
// so is a count above the limit, but 0 channels in one or both groups pass.
bool countsUsable(T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iAcc, T_INT iEmg)
{
    return iFrameshift >= 1 && fSampleRate > 0.0f && iAcc >= 0 && iAcc <= kTovixTremorMaxChannels && iEmg >= 0 &&
           iEmg <= kTovixTremorMaxChannels;
}

// Creates a module of the family, stores the counts and reads its table;
// the configuration list stays with the caller (null: nothing read).
template <typename T>
T* create(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
          const tTovixAlgCoreConfig* psList, tTovixAlgCoreMemManagement* psMemParent,
          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iAcc, T_INT iEmg)
{
    if (!countsUsable(iFrameshift, fSampleRate, iAcc, iEmg))
        return nullptr;
    TovixAlgCoreMessage(kTovixTremorAnalysisInitMessage, TOVIX_MESSAGE_DEBUG);
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAccChannels = iAcc;
    ps->iNumEmgChannels = iEmg;
    // Defaults come first so that a key missing from the file leaves a defined value behind; in
    // the other order they would overwrite what was read.
    TovixAlgCoreParamTableSetDefaults(psTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(psTable, ps, "", psList, iFrameshift, fSampleRate);
    return ps;
}

// Wraps create for modules that need the configuration for their own table only: the list is
// loaded, read and released within this call. The power test cannot use it, because its
// filterbanks need the list after the table has been read.
template <typename T>
T* createLoading(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
                 tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                 T_FLOAT fSampleRate, T_INT iAcc, T_INT iEmg)
{
    // create makes the same check, but doing it here first avoids loading the file for arguments
    // that are refused anyway.
    if (!countsUsable(iFrameshift, fSampleRate, iAcc, iEmg))
        return nullptr;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixTremorAnalysisIniFile);
    T* ps = create<T>(psType, psTable, psList, psMemParent, psProfilerParent, iFrameshift, fSampleRate, iAcc, iEmg);
    // Released whether or not the module was made, since create leaves the list with its caller.
    TovixAlgCoreConfigFree(psList);
    return ps;
}

// The KS test shares the zero test's struct under its own type.
int freeKstest(tPassAll* ps)
{
    return TovixAlgCoreModuleDestroy(&kKsType, ps);
}

// Sums of one group: full band and kept band, then the ratio; a full sum
// that is not positive and finite gives ratio 0 (the channel fails).
void ratios(const tPower* ps, T_FLOAT** ppfPsd, T_FLOAT** ppfShort, T_FLOAT* pfFull, T_FLOAT* pfBand,
            T_FLOAT* pfRatio, int C)
{
    const int K = ps->iNumBins, S = ps->iNumShortenedBins;
    for (int c = 0; c < C; ++c)
    {
        TovixPalCopy1DFloat(ppfPsd[c], ppfShort[c], S);
        // Summed in double, so that many small bins next to a large one are not lost to rounding;
        // the totals are narrowed to T_FLOAT only at the end.
        double dFull = 0.0, dBand = 0.0;
        for (int k = 0; k < K; ++k)
            dFull += ppfPsd[c][k];
        for (int k = 0; k < S; ++k)
            dBand += ppfShort[c][k];
        pfFull[c] = static_cast<T_FLOAT>(dFull);
        pfBand[c] = static_cast<T_FLOAT>(dBand);
        // Divides in place, so pfBand ends up with the same quotient as pfRatio. Sums of 20 over
        // the full band and 19 over the kept band give 0.95. An all-zero spectrum gives 0 instead
        // of 0 / 0, and a NaN or infinite full sum also ends as 0.
        pfBand[c] = (pfFull[c] > 0.0f && std::isfinite(pfFull[c])) ? pfBand[c] / pfFull[c] : 0.0f;
        pfRatio[c] = pfBand[c];
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisSignaltestGetType()
{
    return &kSigType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisSignaltestSettings()
{
    return &kSigTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestSettings()
{
    return &kPowerTable;
}

// ------------------------------------------------------------ power test

tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels)
{
    // Does by hand what createLoading does for the other modules, because the FFT length has to be
    // set between the defaults and the read, and the list has to outlive the read.
    if (!countsUsable(iFrameshift, fSampleRate, iNumAccChannels, iNumEmgChannels))
        return nullptr;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixTremorAnalysisIniFile);
    // The FFT length defaults to two frames; the file may set it.
    tPower* ps = TovixAlgCoreModuleCreate<tPower>(&kPowerType, psMemParent, psProfilerParent, iFrameshift,
                                                  fSampleRate);
    // From here on failures are collected in iResult rather than returned at once, so that every
    // path reaches the release of the list below.
    int iResult = ps == nullptr ? 1 : 0;
    if (iResult == 0)
    {
        TovixAlgCoreMessage(kTovixTremorAnalysisInitMessage, TOVIX_MESSAGE_DEBUG);
        ps->iNumAccChannels = iNumAccChannels;
        ps->iNumEmgChannels = iNumEmgChannels;
        TovixAlgCoreParamTableSetDefaults(&kPowerTable, ps, iFrameshift, fSampleRate);
        // Placed between the defaults and the read: earlier it could be overwritten by the
        // defaults, later it would discard the value from the file.
        ps->iFftOrder = 2 * iFrameshift;
        ps->fPowerThreshold = 0.9f;
        TovixAlgCoreParamTableRead(&kPowerTable, ps, "", psList, iFrameshift, fSampleRate);
        // The value read is checked before anything is derived from it. With a frameshift of 64
        // and no key in the file, the length is 128 and iNumBins is 65; at 1000 Hz the kept band
        // is then 3 bins.
        ps->iFftOrder = TovixAlgCoreNeuroTremorFftOrder(ps->iFftOrder, iFrameshift, "Power test");
        ps->iNumBins = ps->iFftOrder / 2 + 1;
        ps->iNumShortenedBins =
            TovixAlgCoreNeuroTremorShortenedLength(ps->iNumBins, fSampleRate, ps->iFftOrder, "Power test");
        // The buffers come before the filterbanks, and a failed allocation skips the filterbanks
        // altogether.
        iResult = TovixAlgCoreModuleAllocArrays(&kPowerType, ps);
        if (iResult == 0)
            iResult = TovixAlgCoreNeuroTremorFilterbanksInit(ps->psMemManagement, ps->psProfiler, psList,
                                                            ps->iFftOrder, iFrameshift, fSampleRate, iNumEmgChannels,
                                                            iNumAccChannels, &ps->psFilterbankEmg,
                                                            &ps->psFilterbankAcc);
    }
    TovixAlgCoreConfigFree(psList);
    if (iResult != 0)
    {
        // ps is null here when the module itself could not be created, which the free function
        // accepts. Otherwise it releases whatever had been made up to the failure.
        TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestProcess(tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* ps,
                                                               T_FLOAT** ppfAcc, T_FLOAT** ppfEmg, T_INT* piResult)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int A = ps->iNumAccChannels, E = ps->iNumEmgChannels;
    // For a group without channels this returns at once, and the loops below do not run for it
    // either.
    TovixAlgCoreNeuroTremorPowerSpectrum(ps->psFilterbankEmg, ppfEmg, ps->ppcInEmg, ps->ppfInputPsdEmg, E,
                                         ps->iNumBins);
    TovixAlgCoreNeuroTremorPowerSpectrum(ps->psFilterbankAcc, ppfAcc, ps->ppcInAcc, ps->ppfInputPsdAcc, A,
                                         ps->iNumBins);
    // Needs the power rows filled just above. They are left unchanged, so the spectra of this
    // frame can still be handed to the feature extraction afterwards.
    ratios(ps, ps->ppfInputPsdEmg, ps->ppfShortenedPsdEmg, ps->pfIntegralPsdEmg, ps->pfIntegralShortenedPsdEmg,
           ps->pfRatioEmg, E);
    ratios(ps, ps->ppfInputPsdAcc, ps->ppfShortenedPsdAcc, ps->pfIntegralPsdAcc, ps->pfIntegralShortenedPsdAcc,
           ps->pfRatioAcc, A);
    // Loaded once per frame, so that all channels of the frame are judged by the same threshold
    // even if the field is changed meanwhile.
    const T_FLOAT fThreshold = TovixAlgCoreFieldLoad(&ps->fPowerThreshold);
    // The comparison is strict: with the threshold at 0.9, a ratio of 0.95 passes and one of
    // exactly 0.9 fails. A channel whose ratio was forced to 0 fails as well.
    for (int i = 0; i < A; ++i)
        piResult[i] = ps->pfRatioAcc[i] > fThreshold ? 1 : 0;
    // EMG results follow the accelerometer results: with 2 accelerometer and 3 EMG channels, EMG
    // channel 0 goes to index 2 and the row has 5 entries.
    for (int j = 0; j < E; ++j)
        piResult[A + j] = ps->pfRatioEmg[j] > fThreshold ? 1 : 0;
}

int TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree(tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* ps)
{
    // Needed by the failure path of Init, which calls this even when no module was created.
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kPowerType, ps);
    const int iResult = TovixAlgCoreNeuroTremorFilterbanksFree(&ps->psFilterbankEmg, &ps->psFilterbankAcc);
    // The outcome of freeing the filterbanks is handed on, so it takes part in the final result.
    return TovixMedsigproFinishFree(&kPowerType, ps, iResult);
}

// ------------------------------------------------------------ pass-all tests and combiner

tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest* TovixAlgCoreNeuroTremorAnalysisSignaltestZerotestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels)
{
    return createLoading<tPassAll>(&kZeroType, &kPassAllTable, psMemParent, psProfilerParent, iFrameshift,
                                   fSampleRate, iNumAccChannels, iNumEmgChannels);
}

tTovixAlgCoreNeuroTremorAnalysisSignaltestKstest* TovixAlgCoreNeuroTremorAnalysisSignaltestKstestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels)
{
    // Creates the zero test's struct but registers it as kKsType; its release has to name the same
    // type, which freeKstest does.
    return createLoading<tPassAll>(&kKsType, &kPassAllTable, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                   iNumAccChannels, iNumEmgChannels);
}

tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels)
{
    return createLoading<tComb>(&kCombType, &kCombTable, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                iNumAccChannels, iNumEmgChannels);
}

// Serves both the zero test and the KS test. The samples are not looked at: each channel gets 1,
// so in the combiner these two tests never reject a channel once they have run.
void TovixAlgCoreNeuroTremorAnalysisSignaltestPassAll(tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest* ps,
                                                      T_FLOAT** /*ppfAcc*/, T_FLOAT** /*ppfEmg*/, T_INT* piResult)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int n = ps->iNumAccChannels + ps->iNumEmgChannels;
    for (int i = 0; i < n; ++i)
        piResult[i] = 1;
}

void TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerProcess(tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* ps,
                                                              const T_INT* piZero, const T_INT* piKs,
                                                              const T_INT* piPower, T_INT* piResult)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Any combination type other than 0 leaves piResult as the caller passed it.
    if (TovixAlgCoreFieldLoad(&ps->iCombinationType) != 0)
        return;
    const int n = ps->iNumAccChannels + ps->iNumEmgChannels;
    // A logical AND per channel that accepts exactly 1 as a pass: 1, 1, 0 gives 0. A test that did
    // not run this frame has not refreshed its row, and the values already there are what is
    // compared.
    for (int i = 0; i < n; ++i)
        piResult[i] = (piZero[i] == 1 && piKs[i] == 1 && piPower[i] == 1) ? 1 : 0;
}

int TovixAlgCoreNeuroTremorAnalysisSignaltestZerotestFree(tTovixAlgCoreNeuroTremorAnalysisSignaltestZerotest* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kZeroType, ps);
}

int TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerFree(tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* ps)
{
    return TovixAlgCoreModuleDestroy(&kCombType, ps);
}

// ------------------------------------------------------------ signal test

tTovixAlgCoreNeuroTremorAnalysisSignaltest* TovixAlgCoreNeuroTremorAnalysisSignaltestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels)
{
    // The switches are read inside this call, so the checks below already see the values from the
    // file.
    tSig* ps = createLoading<tSig>(&kSigType, &kSigTable, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                   iNumAccChannels, iNumEmgChannels);
    if (ps == nullptr)
        return nullptr;
    // Turns false at the first child that cannot be made, and the remaining ones are then not
    // tried. Children get the parent's memory context and profiler. A child whose switch is off at
    // this point is never made, so turning the switch on later does not start it.
    bool bMade = true;
    // The pointer is stored in ps as part of the argument, before the check, so the free function
    // finds every child made so far if a later one fails.
    if (ps->bZerotestEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psZerotest = TovixAlgCoreNeuroTremorAnalysisSignaltestZerotestInit(
                                                     ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                     iNumAccChannels, iNumEmgChannels),
                                                 "Zero test");
    if (bMade && ps->bKStestEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psKstest = TovixAlgCoreNeuroTremorAnalysisSignaltestKstestInit(
                                                     ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                     iNumAccChannels, iNumEmgChannels),
                                                 "KS test");
    // This child loads the configuration file again for itself, as the other children do, and
    // reads its keys without a prefix; "bActive" is therefore the same key for parent and
    // children.
    if (bMade && ps->bPowertestEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psPowertest = TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestInit(
                                                     ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                     iNumAccChannels, iNumEmgChannels),
                                                 "Power test");
    if (bMade && ps->bCombinerEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psCombiner = TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerInit(
                                                     ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                     iNumAccChannels, iNumEmgChannels),
                                                 "Combiner");
    int iResult = bMade ? 0 : -1;
    // Allocated only when all requested children exist; the rows depend on the channel counts
    // alone.
    if (iResult == 0 && TovixAlgCoreModuleAllocArrays(&kSigType, ps) != 0)
        iResult = -1;
    if (iResult != 0)
    {
        // Frees the parent together with the children made before the failure, so the caller has
        // nothing to release after a null result.
        TovixAlgCoreNeuroTremorAnalysisSignaltestFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreNeuroTremorAnalysisSignaltestProcess(tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps,
                                                      T_FLOAT** ppfAcc, T_FLOAT** ppfEmg, T_INT* piResult)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // A test runs when it was made, its switch is on and its bActive set.
    if (TovixMedsigproChildRuns(&ps->bZerotestEnabled, ps->psZerotest))
        TovixAlgCoreNeuroTremorAnalysisSignaltestPassAll(ps->psZerotest, ppfAcc, ppfEmg, ps->piZerotestOut);
    // Runs the same function as the zero test; only the module and the output row differ.
    if (TovixMedsigproChildRuns(&ps->bKStestEnabled, ps->psKstest))
        TovixAlgCoreNeuroTremorAnalysisSignaltestPassAll(ps->psKstest, ppfAcc, ppfEmg, ps->piKstestOut);
    if (TovixMedsigproChildRuns(&ps->bPowertestEnabled, ps->psPowertest))
        TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestProcess(ps->psPowertest, ppfAcc, ppfEmg, ps->piPowertestOut);
    // Has to come last, since it reads the rows the tests have just written. When it does not run,
    // piResult keeps its previous content, whatever the tests found.
    if (TovixMedsigproChildRuns(&ps->bCombinerEnabled, ps->psCombiner))
        TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerProcess(ps->psCombiner, ps->piZerotestOut, ps->piKstestOut,
                                                                 ps->piPowertestOut, piResult);
}

// Reports success without touching the module: the result rows and the power test's filterbanks
// stay as they are.
int TovixAlgCoreNeuroTremorAnalysisSignaltestReset(tTovixAlgCoreNeuroTremorAnalysisSignaltest* /*ps*/)
{
    return 0;
}

int TovixAlgCoreNeuroTremorAnalysisSignaltestFree(tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps)
{
    if (ps == nullptr)
        return 0;
    // Releases the parent's own rows first, then the children, then the module itself, which owns
    // the memory context the children were created in.
    TovixAlgCoreModuleFreeArrays(&kSigType, ps);
    // Passed by address through each child's release and then to the final step, so that a failure
    // on the way can reach the caller.
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psZerotest, TovixAlgCoreNeuroTremorAnalysisSignaltestZerotestFree);
    TovixMedsigproFreeChild(&iResult, &ps->psKstest, freeKstest);
    TovixMedsigproFreeChild(&iResult, &ps->psPowertest, TovixAlgCoreNeuroTremorAnalysisSignaltestPowertestFree);
    TovixMedsigproFreeChild(&iResult, &ps->psCombiner, TovixAlgCoreNeuroTremorAnalysisSignaltestCombinerFree);
    return TovixMedsigproFinishFree(&kSigType, ps, iResult);
}
