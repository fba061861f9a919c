/*
 * Takes one frame of ME and ECG input through channel selection, R-wave detection, beat averaging
 * and R-wave analysis, each step reading buffers the earlier ones filled. Init creates the enabled
 * children first and the buffers last, because one buffer takes its length from the averaging. The
 * presence switches decide which child pointers are set, so Process and Reset test a child's
 * switch before they touch its pointer. Reset and Free walk the children in signal order and stop
 * at the first nonzero result.
 */
#include "core/medsigpro/cardio_featureextraction.h"

#include "core/medsigpro/cardio_ini.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCardioFeatureextraction tFe;

// Fixed widths of the internal signal path; the channel counts passed to init describe only the
// input side and may differ.
const int kNumMeChannels = 12;
const int kNumEcgChannels = 1;

// Each switch defaults to 1, so a configuration without these keys builds the full chain. Init
// reads them before it creates any child and clears one again when that child fails.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFe, bEcgrwavdetEnabled, "bEcgrwavdetEnabled").byDefault(1),
    TOVIX_PARAM(tFe, bMeaveragingEnabled, "bMeaveragingEnabled").byDefault(1),
    TOVIX_PARAM(tFe, bRwaveanalysis, "bRwaveanalysis").byDefault(1),
    TOVIX_PARAM(tFe, bEcgsigselEnabled, "bEcgsigselEnabled").byDefault(1),
    TOVIX_PARAM(tFe, bMeSigselEnabled, "bMeSigselEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Feature extraction settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The dimensions are expressions on ps, evaluated only when the arrays are allocated. Every count
// used here, iAveragedBufferLength included, must therefore be final before that call.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFe, ppfSamplerateIn, ps->iNumMeChannels + ps->iNumEcgChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tFe, ppfMePreproOut, ps->iNumMeChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tFe, ppfEcgrwavdetEcgOut, ps->iNumEcgChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tFe, ppfEcgrwavdetRWaveOut, ps->iNumEcgChannels, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tFe, ppfAveragedBuffer, ps->iNumMeChannels, TovixAlgCoreAtLeastOne(ps->iAveragedBufferLength)),
};
// The same descriptor goes to create, array allocation, array release, abandon and destroy, so
// these calls agree on the layout of the module.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFe, "FeatExt", "Feature extraction", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// A child that could not be created: its switch is cleared and said so.
int childFailed(T_BOOL* pbSwitch, const char* pcName)
{
    *pbSwitch = 0;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Feature extraction: initialization of the %s failed!", pcName);
    // Nonzero so that the call site can store it in iResult, which closes the conditions of all
    // later creation steps.
    return -1;
}

// Limits the plain copies made when a selection is off or paused. With 8 incoming ME channels and
// 12 rows, 8 rows are copied and rows 8 to 11 keep their earlier contents; with 20 incoming, the
// last 8 are dropped.
int minInt(int a, int b)
{
    return a < b ? a : b;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioFeatureextractionGetType()
{
    return &kType;
}

tTovixAlgCoreCardioFeatureextraction* TovixAlgCoreCardioFeatureextractionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMeChannelsIn, T_INT iNumEcgChannelsIn)
{
    TovixAlgCoreMessage("Initialization of the feature extraction module...", TOVIX_MESSAGE_DEBUG);
    tFe* ps = nullptr;
    // Bad arguments and a failed creation share one error path, since ps stays null in both cases.
    // Zero input channels are accepted, a zero frameshift is not, and a NaN sample rate fails the
    // comparison.
    if (iFrameshift >= 1 && fSampleRate > 0.0f && iNumMeChannelsIn >= 0 && iNumEcgChannelsIn >= 0)
        ps = TovixAlgCoreModuleCreate<tFe>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of feature extraction module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iNumEcgChannels = kNumEcgChannels;
    ps->iNumMeChannels = kNumMeChannels;
    ps->iNumEcgChannelsIn = iNumEcgChannelsIn;
    ps->iNumMeChannelsIn = iNumMeChannelsIn;
    // Stays 0 unless the averaging is created, so the dependent array then gets its size from
    // TovixAlgCoreAtLeastOne(0).
    ps->iAveragedBufferLength = 0;
    // Defaults go in before the read, so a key absent from the configuration leaves a defined
    // value.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    const char* K = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixCardioIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, K, psList, iFrameshift, fSampleRate);

    // One scratch buffer for all child keys, rewritten before each use. With K equal to "X_", the
    // ME selection gets "X_MeSigsel".
    char pcChild[256];
    int iResult = 0;
    if (ps->bMeSigselEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sMeSigsel", K);
        const T_INT piIn[1] = {iNumMeChannelsIn};
        const T_INT piOut[1] = {kNumMeChannels};
        ps->psMeSigsel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, pcChild,
                                                      "Signal analysis MCG signal selection", iFrameshift,
                                                      fSampleRate, iFrameshift, 1, piIn, 1, piOut);
        if (ps->psMeSigsel == nullptr)
            iResult = childFailed(&ps->bMeSigselEnabled, "ME signal selection");
    }
    if (iResult == 0 && ps->bEcgsigselEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sRwaveSigsel", K);
        // Two input groups, ECG first and ME second, so the R-wave channel can also be taken from
        // an ME channel. Process must fill apppfEcgSelIn in this same order.
        const T_INT piIn[2] = {iNumEcgChannelsIn, iNumMeChannelsIn};
        const T_INT piOut[1] = {kNumEcgChannels};
        ps->psRwaveSigsel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, pcChild,
                                                         "R wave signal selection", iFrameshift, fSampleRate,
                                                         iFrameshift, 2, piIn, 1, piOut);
        if (ps->psRwaveSigsel == nullptr)
            iResult = childFailed(&ps->bEcgsigselEnabled, "R wave signal selection");
    }
    // Both selections borrow this list during their init. The call stands outside the iResult
    // conditions so that the list is also released after a failed selection.
    TovixAlgCoreConfigFree(psList);
    if (iResult == 0 && ps->bEcgrwavdetEnabled)
    {
        ps->psRwavdet = TovixAlgCoreCardioRwavdetInit(ps->psMemManagement, ps->psProfiler, K, iFrameshift,
                                                      fSampleRate, kNumEcgChannels);
        if (ps->psRwavdet == nullptr)
            iResult = childFailed(&ps->bEcgrwavdetEnabled, "R wave detection");
    }
    if (iResult == 0 && ps->bMeaveragingEnabled)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sMcgaveraging", K);
        ps->psAveraging = TovixAlgCoreCardioAveragingInit(ps->psMemManagement, ps->psProfiler, pcChild, iFrameshift,
                                                          fSampleRate, kNumMeChannels, kNumEcgChannels);
        if (ps->psAveraging == nullptr)
            iResult = childFailed(&ps->bMeaveragingEnabled, "ME averaging");
        else
            ps->iAveragedBufferLength = ps->psAveraging->iAveragedBufferLength;
    }
    if (iResult == 0 && ps->bRwaveanalysis)
    {
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%srwavealysis", K);
        ps->psRwaveanalysis = TovixAlgCoreCardioRwaveanalysisInit(ps->psMemManagement, ps->psProfiler, pcChild,
                                                                  iFrameshift, fSampleRate, kNumEcgChannels);
        if (ps->psRwaveanalysis == nullptr)
            iResult = childFailed(&ps->bRwaveanalysis, "R wave analysis");
    }
    // Allocation has to follow the averaging init, which supplies the length of ppfAveragedBuffer.
    // A failure here or in a child releases whatever was built so far.
    if (iResult != 0 || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCardioFeatureextractionFree(ps);
        return nullptr;
    }
    // Both views point into the row table of ppfSamplerateIn, rows 0 to 11 for ME and row 12 for
    // ECG. They own nothing and become invalid once the arrays are freed.
    ps->ppfMeRows = ps->ppfSamplerateIn;
    ps->ppfEcgRows = ps->ppfSamplerateIn + kNumMeChannels;
    // The output tables stay constant for the module's life, unlike the input tables, which follow
    // the caller's pointers each frame.
    ps->apppfMeSelOut[0] = ps->ppfMeRows;
    ps->apppfEcgSelOut[0] = ps->ppfEcgRows;
    return ps;
}

void TovixAlgCoreCardioFeatureextractionProcess(tTovixAlgCoreCardioFeatureextraction* ps, T_FLOAT** ppfMeIn,
                                                T_FLOAT** ppfEcgIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int ME = ps->iNumMeChannels, EC = ps->iNumEcgChannels;
    // The switch comes first because the pointer may be unset when it is 0; short-circuit
    // evaluation then prevents the access to bActive.
    if (ps->bMeSigselEnabled && TovixAlgCoreFieldLoad(&ps->psMeSigsel->bActive))
    {
        ps->apppfMeSelIn[0] = ppfMeIn;
        TovixAlgCoreCommonSigselProcess(ps->psMeSigsel, ps->apppfMeSelIn, ps->apppfMeSelOut);
    }
    else
        TovixPalCopy2DFloat(ppfMeIn, ps->ppfMeRows, minInt(ps->iNumMeChannelsIn, ME), F);
    if (ps->bEcgsigselEnabled && TovixAlgCoreFieldLoad(&ps->psRwaveSigsel->bActive))
    {
        ps->apppfEcgSelIn[0] = ppfEcgIn;
        ps->apppfEcgSelIn[1] = ppfMeIn;
        TovixAlgCoreCommonSigselProcess(ps->psRwaveSigsel, ps->apppfEcgSelIn, ps->apppfEcgSelOut);
    }
    else
        TovixPalCopy2DFloat(ppfEcgIn, ps->ppfEcgRows, minInt(ps->iNumEcgChannelsIn, EC), F);
    // Refreshed every frame before the detection, so the averaging has the current ECG row even
    // when the detection does not run.
    TovixPalCopy2DFloat(ps->ppfEcgRows, ps->ppfEcgrwavdetEcgOut, EC, F);
    TovixPalCopy2DFloat(ps->ppfMeRows, ps->ppfMePreproOut, ME, F);
    if (ps->bEcgrwavdetEnabled && TovixAlgCoreFieldLoad(&ps->psRwavdet->bActive))
        TovixAlgCoreCardioRwavdetProcess(ps->psRwavdet, ps->ppfEcgrwavdetEcgOut, ps->ppfEcgrwavdetRWaveOut);
    if (ps->bMeaveragingEnabled && TovixAlgCoreFieldLoad(&ps->psAveraging->bActive))
        TovixAlgCoreCardioAveragingProcess(ps->psAveraging, ps->ppfMePreproOut, ps->ppfEcgrwavdetEcgOut,
                                           ps->ppfEcgrwavdetRWaveOut, ps->ppfAveragedBuffer);
    if (ps->bRwaveanalysis && TovixAlgCoreFieldLoad(&ps->psRwaveanalysis->bActive))
        TovixAlgCoreCardioRwaveanalysisProcess(ps->psRwaveanalysis, ps->ppfEcgrwavdetRWaveOut);
}

int TovixAlgCoreCardioFeatureextractionReset(tTovixAlgCoreCardioFeatureextraction* ps)
{
    const int F = ps->iFrameshift;
    const int ME = ps->iNumMeChannels, EC = ps->iNumEcgChannels;
    TovixPalSet2DFloatToZero(ps->ppfSamplerateIn, ME + EC, F);
    TovixPalSet2DFloatToZero(ps->ppfMePreproOut, ME, F);
    TovixPalSet2DFloatToZero(ps->ppfEcgrwavdetEcgOut, EC, F);
    TovixPalSet2DFloatToZero(ps->ppfEcgrwavdetRWaveOut, EC, F);
    // The length must be the same expression as in kArrays, or the clearing would not match the
    // allocated rows.
    TovixPalSet2DFloatToZero(ps->ppfAveragedBuffer, ME, TovixAlgCoreAtLeastOne(ps->iAveragedBufferLength));
    int iResult = 0;
    // Tests only the presence switch, not bActive, so a paused child is reset as well and does not
    // resume with old state.
    if (ps->bEcgrwavdetEnabled)
        iResult = TovixAlgCoreCardioRwavdetReset(ps->psRwavdet);
    if (iResult == 0 && ps->bMeaveragingEnabled)
        iResult = TovixAlgCoreCardioAveragingReset(ps->psAveraging);
    if (iResult == 0 && ps->bRwaveanalysis)
        iResult = TovixAlgCoreCardioRwaveanalysisReset(ps->psRwaveanalysis);
    return iResult;
}

int TovixAlgCoreCardioFeatureextractionFree(tTovixAlgCoreCardioFeatureextraction* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = TovixAlgCoreCommonSigselFree(ps->psMeSigsel);
    ps->psMeSigsel = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonSigselFree(ps->psRwaveSigsel);
        ps->psRwaveSigsel = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCardioRwavdetFree(ps->psRwavdet);
        ps->psRwavdet = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCardioAveragingFree(ps->psAveraging);
        ps->psAveraging = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCardioRwaveanalysisFree(ps->psRwaveanalysis);
        ps->psRwaveanalysis = nullptr;
    }
    // After a failed child release the module is abandoned instead of destroyed, and the caller
    // receives the child's result code.
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
