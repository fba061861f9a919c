/*
 * Runs the cardio chain frame by frame: preprocessing fills ppfPreproMedical from the input, and
 * the feature extraction and the report then work from those shared rows. Init builds the children
 * in the same order, each only if its switch was read as set, and a child that fails is switched
 * off while the module lives on. The report depends on the feature extraction being built first,
 * because it is given the RR histogram found there. Process and Reset follow a child pointer only
 * when its switch is set.
 */
#include "core/medsigpro/cardio_sigpro.h"

#include "core/medsigpro/cardio_ini.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCardioSigpro tSigpro;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSigpro, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tSigpro, bPreprocessingEnabled, "bPreprocessingEnabled").byDefault(0),
    TOVIX_PARAM(tSigpro, bFeatureextractionEnabled, "bFeatureextractionEnabled").byDefault(0),
    TOVIX_PARAM(tSigpro, bReportEnabled, "bReportEnabled").byDefault(0),
};
// All four switches default to 0, so without entries in the configuration no child is built.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Cardiology signal processing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSigpro, ppfPreproMedical, TovixAlgCoreAtLeastOne(ps->iNumMedIn), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSigpro, "CardSigPro", "Cardiology signal processing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// A child that could not be created: its switch is cleared.
void childResult(T_BOOL* pbSwitch, T_BOOL* pbChildActive, const char* pcFailed, const char* pcSuccessful)
{
    if (pbChildActive == nullptr)
    {
        *pbSwitch = 0;
        TovixAlgCoreMessage(pcFailed, TOVIX_MESSAGE_ERROR);
        return;
    }
    TovixAlgCoreMessage(pcSuccessful, TOVIX_MESSAGE_DEBUG);
    TovixAlgCoreFieldStore(pbChildActive, static_cast<T_BOOL>(1));
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioSigproGetType()
{
    return &kType;
}

tTovixAlgCoreCardioSigpro* TovixAlgCoreCardioSigproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumMedIn, T_INT iNumMedOut)
{
    TovixAlgCoreMessage("Initialization of the medical signal processing module...", TOVIX_MESSAGE_DEBUG);
    // Written as a negated comparison so that a NaN sample rate is refused as well. Zero medical
    // inputs are allowed, and the size of ppfPreproMedical goes through TovixAlgCoreAtLeastOne for
    // that case. iNumMedOut is stored unchecked.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMedIn < 0)
        return nullptr;
    tSigpro* ps = TovixAlgCoreModuleCreate<tSigpro>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMedIn = iNumMedIn;
    ps->iNumMedOut = iNumMedOut;
    // Both channel counts equal the number of inputs, so the children are set up for as many ECG
    // as ME channels.
    ps->iNumEcgChannelsIn = iNumMedIn;
    ps->iNumMeChannelsIn = iNumMedIn;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixCardioIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);
    // Can be released before the children are built, since none of them is handed this list.
    TovixAlgCoreConfigFree(psList);

    // No child exists at this point, so Free has only the module itself to release.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCardioSigproFree(ps);
        return nullptr;
    }
    if (ps->bPreprocessingEnabled)
    {
        ps->psPrepro = TovixAlgCoreCardioPreproInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                    iNumMedIn);
        // The conditional is needed because the address of bActive must not be formed from a null
        // child pointer.
        childResult(&ps->bPreprocessingEnabled, ps->psPrepro != nullptr ? &ps->psPrepro->bActive : nullptr,
                    "Cardio signal processing inititialization failed!",
                    "Cardio signal processing inititialization successful.");
    }
    if (ps->bFeatureextractionEnabled)
    {
        char pcChildKey[256];
        // The child's key is the module's own key with a suffix: a key "Ab" would give
        // "AbFeatExt". Keys below it build on this one, so changing the suffix changes which
        // configuration entries are found.
        TovixAlgCoreFormatString(pcChildKey, sizeof(pcChildKey), "%sFeatExt", pcKey);
        ps->psFeatureextraction = TovixAlgCoreCardioFeatureextractionInit(
            ps->psMemManagement, ps->psProfiler, pcChildKey, iFrameshift, fSampleRate, ps->iNumMeChannelsIn,
            ps->iNumEcgChannelsIn);
        childResult(&ps->bFeatureextractionEnabled,
                    ps->psFeatureextraction != nullptr ? &ps->psFeatureextraction->bActive : nullptr,
                    "Cardio Featureextraction inititialization failed!",
                    "Cardio Featureextraction inititialization successful.");
    }
    if (ps->bReportEnabled)
    {
        // Stays null when the feature extraction, its R-wave analysis or the RR histogram is
        // absent; the report is created all the same and is told so by the null. The histogram
        // still belongs to the R-wave analysis, which frees it.
        tTovixAlgCoreCommonHistogram* psRrHistogram = nullptr;
        if (ps->psFeatureextraction != nullptr && ps->psFeatureextraction->bRwaveanalysis &&
            ps->psFeatureextraction->psRwaveanalysis != nullptr)
            psRrHistogram = ps->psFeatureextraction->psRwaveanalysis->psRrHistogram;
        ps->psReport = TovixAlgCoreCardioReportInit(ps->psMemManagement, ps->psProfiler, psRrHistogram, iFrameshift,
                                                    fSampleRate, ps->iNumEcgChannelsIn, ps->iNumMeChannelsIn);
        childResult(&ps->bReportEnabled, ps->psReport != nullptr ? &ps->psReport->bActive : nullptr,
                    "Cardio report inititialization failed!", "Cardio report inititialization successful.");
    }
    return ps;
}

// The order of the three calls carries the data: ppfMedIn reaches the later stages only through
// the preprocessing. When that is off or paused, they run on whatever ppfPreproMedical already
// holds.
void TovixAlgCoreCardioSigproProcess(tTovixAlgCoreCardioSigpro* ps, T_FLOAT** ppfMedIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bPreprocessingEnabled && TovixAlgCoreFieldLoad(&ps->psPrepro->bActive))
        TovixAlgCoreCardioPreproProcess(ps->psPrepro, ppfMedIn, ps->ppfPreproMedical);
    // The same rows are passed for both row arguments, so the report below gets them as they stand
    // after this call.
    if (ps->bFeatureextractionEnabled && TovixAlgCoreFieldLoad(&ps->psFeatureextraction->bActive))
        TovixAlgCoreCardioFeatureextractionProcess(ps->psFeatureextraction, ps->ppfPreproMedical,
                                                   ps->ppfPreproMedical);
    if (ps->bReportEnabled && TovixAlgCoreFieldLoad(&ps->psReport->bActive))
        TovixAlgCoreCardioReportProcess(ps->psReport, ps->ppfPreproMedical);
}

// Tests the switches but not bActive, so a paused child is reset too and does not resume with its
// earlier state. The children's results are not looked at.
int TovixAlgCoreCardioSigproReset(tTovixAlgCoreCardioSigpro* ps)
{
    if (ps->bFeatureextractionEnabled)
        TovixAlgCoreCardioFeatureextractionReset(ps->psFeatureextraction);
    if (ps->bPreprocessingEnabled)
        TovixAlgCoreCardioPreproReset(ps->psPrepro);
    if (ps->bReportEnabled)
        TovixAlgCoreCardioReportReset(ps->psReport);
    return 0;
}

int TovixAlgCoreCardioSigproFree(tTovixAlgCoreCardioSigpro* ps)
{
    if (ps == nullptr)
        return 0;
    // Children are freed whatever their switches say now (a failed child is
    // null and frees as 0).  The report goes first, so that its writer job
    // has ended whatever the other children's results are.
    TovixAlgCoreCardioReportFree(ps->psReport);
    ps->psReport = nullptr;
    // Only this result and the next decide how the module ends; the report's is not looked at. A
    // failure here leaves the feature extraction unfreed.
    int iResult = TovixAlgCoreCardioPreproFree(ps->psPrepro);
    ps->psPrepro = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCardioFeatureextractionFree(ps->psFeatureextraction);
        ps->psFeatureextraction = nullptr;
    }
    if (iResult != 0)
    {
        // With a child that did not free cleanly the module is abandoned instead of destroyed, and
        // the caller gets the child's result.
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
