/*
 * Carries each frame of medical channels through four stages: an input selection fills the row
 * groups, the ME chain and the OPM enhancement work on them, and an output selection mixes their
 * results into the caller's two output blocks. The stages share the row arrays held in the module,
 * so each one reads what the previous one left there. Init settles switches and channel counts
 * first, then builds the children, and allocates the arrays last because their sizes depend on
 * both. Process replaces an inactive input selection, chain or enhancement by a plain copy or by
 * zeros, while an inactive output selection has no replacement. Free also serves as the cleanup
 * for an Init that stopped halfway.
 */
#include "core/medsigpro/sigenh.h"

#include "core/medsigpro/opmenhancement.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproSigenh tSe;

const char kFileName[] = "medsigpro.ini";

// The two selection switches default to the final "bMesigproEnabled"
// (set before the table is read); the counts are clamped by the init.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSe, bMesigproEnabled, "bMesigproEnabled").byDefault(0),
    TOVIX_PARAM(tSe, bMesigproSignalselInputEnabled, "bMesigproSignalselInputEnabled").byDefault(0),
    TOVIX_PARAM(tSe, bMesigproSignalselOutputEnabled, "bMesigproSignalselOutputEnabled").byDefault(0),
    TOVIX_PARAM(tSe, bOpmEnhancementEnabled, "bOpmEnhancementEnabled").byDefault(0),
    TOVIX_PARAM(tSe, iNumberOfOpmEnhancementInputChannels, "iNumberOfOpmEnhancementInputChannels")
        .byDefault(4)
        .range(0, 64)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM(tSe, iNumberOfMedicalInputChannelsFromOpmEnhancement,
                "iNumberOfMedicalInputChannelsFromOpmEnhancement")
        .byDefault(1)
        .range(0, 64)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM(tSe, iNumberOfMedicalOutputChannelsFromOpmEnhancement,
                "iNumberOfMedicalOutputChannelsFromOpmEnhancement")
        .byDefault(6)
        .range(0, 64)
        .ownerChecks()
        .shape(),
};
// Init reads this table twice: first through a copy cut down to its first entry, then as a whole.
// Entry 0 must therefore remain "bMesigproEnabled".
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Medical signal enhancement settings", kSettings);
// The ME chain's activation, read once the chain is built (its own init
// gives the default).
const tTovixAlgCoreParam kChainSettings[] = {
    TOVIX_PARAM_CHILD(tSe, psMesigpro, bActive, "bMegSigProActive"),
};
// The entry reaches through psMesigpro into the child, so Init reads this table only after the
// chain has been created.
const tTovixAlgCoreParamTable kChainTable = TOVIX_PARAM_TABLE("Medical signal enhancement, ME chain", kChainSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChainTable};

// The row counts are expressions on ps, so every count must be final before the arrays are
// allocated. A group may have 0 channels, for example all chain groups when the chain is disabled;
// the at-least-one wrapper covers that case. The views ppfMeIn, ppfSppIn, ppfModIn, ppfMeOut and
// ppfModOut are not listed because they own no memory.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSe, ppfAllSelectedToMeg, TovixAlgCoreAtLeastOne(ps->iNumMe + ps->iNumSppIn + ps->iNumModIn),
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSe, ppfAllOutputMeg, TovixAlgCoreAtLeastOne(ps->iNumMeOut + ps->iNumModOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSe, ppfOpmEnhancementInputSignal,
                       TovixAlgCoreAtLeastOne(ps->iNumberOfOpmEnhancementInputChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSe, ppfMedicalInputSignalFromOpmEnhancement,
                       TovixAlgCoreAtLeastOne(ps->iNumberOfMedicalInputChannelsFromOpmEnhancement), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSe, ppfMedicalOutputSignalFromOpmEnhancement,
                       TovixAlgCoreAtLeastOne(ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSe, "Sigenh", "Signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The upper bound is applied before the lower one, so the result is 0 even if iMax is negative.
// Examples: (4, 2) gives 2, (-3, 8) gives 0 and (5, -1) gives 0.
int clampCount(int n, int iMax)
{
    if (n > iMax)
        n = iMax;
    return n < 0 ? 0 : n;
}

int minOf(int a, int b)
{
    return a < b ? a : b;
}

// Common exit for a child that could not be built: it reports the text, releases both the
// configuration list and the half-built module, and returns null so that the caller can return the
// result directly. Neither ps nor psList may be used afterwards, and it fits only while Init still
// holds the list.
tSe* failInit(tSe* ps, tTovixAlgCoreConfig* psList, const char* pcText)
{
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreMedsigproSigenhFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproSigenhGetType()
{
    return &kType;
}

// The order of the steps matters: the switches decide which children exist, the chain delivers the
// channel counts, the selections are sized from those counts, and the arrays and their views come
// last. A failure at any stage releases what has been built so far and returns null.
tTovixAlgCoreMedsigproSigenh* TovixAlgCoreMedsigproSigenhInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              T_INT iFrameshift, T_FLOAT fSampleRate,
                                                              T_INT iNumMedIn, T_INT iNumMedOut)
{
    TovixAlgCoreMessage("Initialization of the medical signal processing module...", TOVIX_MESSAGE_DEBUG);
    // Checked before anything is created, so this exit has nothing to release.
    if (iFrameshift < 1)
        return nullptr;
    tSe* ps = TovixAlgCoreModuleCreate<tSe>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Negative channel counts are treated as 0, which the clamping and the row copies below build
    // on.
    ps->iNumMedIn = iNumMedIn > 0 ? iNumMedIn : 0;
    ps->iNumMedOut = iNumMedOut > 0 ? iNumMedOut : 0;

    // The list stays loaded until the children are built, because both selections read their own
    // keys from it.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // The other switches depend on the final value of this one, so it is read alone through a
    // table copy holding a single entry.
    const tTovixAlgCoreParam* psSwitch = &kSettings[0];  // "bMesigproEnabled", read first
    tTovixAlgCoreParamTable sSwitchTable = kSettingsTable;
    sSwitchTable.psParams = psSwitch;
    sSwitchTable.iNumParams = 1;
    TovixAlgCoreParamTableRead(&sSwitchTable, ps, "", psList, iFrameshift, fSampleRate);
    // The chain takes its channels from the medical inputs; with none of them it is switched off
    // with a warning and Init carries on.
    if (ps->iNumMedIn <= 0 && ps->bMesigproEnabled)
    {
        TovixAlgCoreMessage("ME signal processing has been disabled! Too few input channels.",
                            TOVIX_MESSAGE_WARNING);
        ps->bMesigproEnabled = 0;
    }
    const T_BOOL bMesigpro = ps->bMesigproEnabled;
    // These values replace the table defaults of 0 before the full read. With "bMesigproEnabled"
    // at 1 and no selection keys in the file, both selections are therefore built; a key in the
    // file can still switch either of them separately.
    ps->bMesigproSignalselInputEnabled = bMesigpro;
    ps->bMesigproSignalselOutputEnabled = bMesigpro;
    // This read covers "bMesigproEnabled" once more and can bring back a 1 from the file after the
    // switch was forced to 0, which is why the decided value is kept in bMesigpro and restored
    // afterwards.
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    ps->bMesigproEnabled = bMesigpro;  // the check above holds
    // The OPM input count has to be clamped first because it is the limit for the medical count
    // that follows. With 2 medical inputs and the defaults 4 and 1, the counts become 2 and 1;
    // with no medical input both become 0. The output count has its own limit and does not depend
    // on the inputs.
    ps->iNumberOfOpmEnhancementInputChannels = clampCount(ps->iNumberOfOpmEnhancementInputChannels, ps->iNumMedIn);
    ps->iNumberOfMedicalInputChannelsFromOpmEnhancement =
        clampCount(ps->iNumberOfMedicalInputChannelsFromOpmEnhancement, ps->iNumberOfOpmEnhancementInputChannels);
    ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement =
        clampCount(ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement, TOVIX_MESIGPRO_MAX_CHANNELS);

    if (ps->bMesigproEnabled)
    {
        ps->psMesigpro = TovixAlgCoreMedsigproMesigproInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                           fSampleRate, ps->iNumMedIn, ps->iNumMedIn, ps->iNumMedIn,
                                                           ps->iNumMedOut);
        if (ps->psMesigpro == nullptr)
        {
            ps->bMesigproEnabled = 0;
            ps->bMesigproSignalselInputEnabled = 0;
            ps->bMesigproSignalselOutputEnabled = 0;
            ps->bOpmEnhancementEnabled = 0;
            return failInit(ps, psList, "ME signal processing inititialization failed!");
        }
        // Read after the chain's init so that a value in the file overrides the one the init has
        // set.
        TovixAlgCoreParamTableRead(&kChainTable, ps, "", psList, iFrameshift, fSampleRate);
        // The chain decides its own channel counts, and they are copied here because the
        // selections, the arrays and the views below are all sized from them. The ME output count
        // is the same as the ME input count.
        ps->iNumMe = ps->psMesigpro->iNumMe;
        ps->iNumModIn = ps->psMesigpro->iNumModIn;
        ps->iNumSppIn = ps->psMesigpro->iNumSppIn;
        ps->iNumMeOut = ps->psMesigpro->iNumMe;
        ps->iNumModOut = ps->psMesigpro->iNumModOut;
        TovixAlgCoreMessage("ME signal processing inititialization successful.", TOVIX_MESSAGE_DEBUG);
    }

    // The selection has its own switch and can exist without the chain. The three chain groups
    // then have 0 channels and only the OPM group receives rows.
    if (ps->bMesigproSignalselInputEnabled)
    {
        const T_INT piIn[1] = {ps->iNumMedIn};
        // The group order ME, SPP, modulation, OPM must match the order of apppfSelMid, since the
        // selection knows the groups only by position.
        const T_INT piOut[4] = {ps->iNumMe, ps->iNumSppIn, ps->iNumModIn, ps->iNumberOfOpmEnhancementInputChannels};
        ps->psSigselInput = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList,
                                                         "MesigproSignalSelInput", "MEG signal processing input",
                                                         iFrameshift, fSampleRate, iFrameshift, 1, piIn, 4, piOut);
        if (ps->psSigselInput == nullptr)
        {
            ps->bMesigproSignalselInputEnabled = 0;
            ps->bMesigproSignalselOutputEnabled = 0;
            ps->bOpmEnhancementEnabled = 0;
            return failInit(ps, psList, "Medical signal processing: MEG input signal selection init failed!");
        }
    }
    if (ps->bMesigproSignalselOutputEnabled)
    {
        // The four source groups must stay in the order of apppfSelIn, and the two target groups
        // in the order of apppfOut in Process.
        const T_INT piIn[4] = {ps->iNumMeOut, ps->iNumModOut, ps->iNumberOfMedicalInputChannelsFromOpmEnhancement,
                               ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement};
        const T_INT piOut[2] = {ps->iNumMedIn, ps->iNumMedOut};
        ps->psSigselOutput = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList,
                                                          "MesigproSignalSelOutput", "MEG signal processing output",
                                                          iFrameshift, fSampleRate, iFrameshift, 4, piIn, 2, piOut);
        if (ps->psSigselOutput == nullptr)
        {
            ps->bMesigproSignalselOutputEnabled = 0;
            ps->bOpmEnhancementEnabled = 0;
            return failInit(ps, psList, "Medical signal processing: MEG output signal selection init failed!");
        }
    }
    // The enhancement gets the clamped counts, so its medical channels never exceed its input
    // channels. It is not handed psList, unlike the selections.
    if (ps->bOpmEnhancementEnabled)
    {
        ps->psOpmenhancement = TovixAlgCoreMedsigproOpmenhancementInit(
            ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, ps->iNumberOfOpmEnhancementInputChannels,
            ps->iNumberOfMedicalInputChannelsFromOpmEnhancement, ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement);
        if (ps->psOpmenhancement == nullptr)
        {
            ps->bOpmEnhancementEnabled = 0;
            return failInit(ps, psList, "Medical signal processing: OPM Enhancement init failed!");
        }
    }

    // No further reads follow. From here on a failure must release the module alone, so the next
    // exit does not go through failInit.
    TovixAlgCoreConfigFree(psList);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMedsigproSigenhFree(ps);
        return nullptr;
    }
    // The views are row offsets into the shared arrays. With 4 ME, 2 SPP and 3 modulation inputs,
    // ME has rows 0 to 3, SPP rows 4 and 5, and modulation rows 6 to 8. They have to be set after
    // the allocation and become invalid when the arrays are freed.
    ps->ppfMeIn = ps->ppfAllSelectedToMeg;
    ps->ppfSppIn = ps->ppfAllSelectedToMeg + ps->iNumMe;
    ps->ppfModIn = ps->ppfAllSelectedToMeg + ps->iNumMe + ps->iNumSppIn;
    ps->ppfMeOut = ps->ppfAllOutputMeg;
    ps->ppfModOut = ps->ppfAllOutputMeg + ps->iNumMeOut;
    ps->apppfSelMid[0] = ps->ppfMeIn;
    ps->apppfSelMid[1] = ps->ppfSppIn;
    ps->apppfSelMid[2] = ps->ppfModIn;
    ps->apppfSelMid[3] = ps->ppfOpmEnhancementInputSignal;
    ps->apppfSelIn[0] = ps->ppfMeOut;
    ps->apppfSelIn[1] = ps->ppfModOut;
    ps->apppfSelIn[2] = ps->ppfMedicalInputSignalFromOpmEnhancement;
    ps->apppfSelIn[3] = ps->ppfMedicalOutputSignalFromOpmEnhancement;
    return ps;
}

// Handles one frame of iFrameshift samples per row. The input groups must be filled before the
// chain and the enhancement run, and both must have written their rows before the output selection
// collects them.
void TovixAlgCoreMedsigproSigenhProcess(tTovixAlgCoreMedsigproSigenh* ps, T_FLOAT** ppfMedIn, T_FLOAT** ppfMedInEnh,
                                        T_FLOAT** ppfSigenhOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int iOpmIn = ps->iNumberOfOpmEnhancementInputChannels;
    const int iOpmMedIn = ps->iNumberOfMedicalInputChannelsFromOpmEnhancement;

    // The selection can be missing, if it was disabled at init, or present but inactive; both
    // cases take the direct copy below. Its bActive is loaded anew for each frame.
    if (ps->psSigselInput != nullptr && TovixAlgCoreFieldLoad(&ps->psSigselInput->bActive))
    {
        T_FLOAT** apppfIn[1] = {ppfMedIn};
        TovixAlgCoreCommonSigselProcess(ps->psSigselInput, apppfIn, ps->apppfSelMid);
    }
    else
    {
        // The same first input channels feed every group.
        TovixPalCopy2DFloat(ppfMedIn, ps->ppfMeIn, minOf(ps->iNumMedIn, ps->iNumMe), F);
        // With 8 medical inputs, 4 ME rows and 2 SPP rows, the SPP rows receive channels 0 and 1,
        // which are also in ME rows 0 and 1. If a group has more rows than there are inputs, the
        // surplus rows are not written.
        TovixPalCopy2DFloat(ppfMedIn, ps->ppfSppIn, minOf(ps->iNumMedIn, ps->iNumSppIn), F);
        TovixPalCopy2DFloat(ppfMedIn, ps->ppfModIn, minOf(ps->iNumMedIn, ps->iNumModIn), F);
        // Needs no minimum because Init has limited this count to the number of medical inputs.
        TovixPalCopy2DFloat(ppfMedIn, ps->ppfOpmEnhancementInputSignal, iOpmIn, F);
    }

    // When the chain does not run, its output rows are cleared in every frame, so the output
    // selection does not pick up results of an earlier one. ME and modulation outputs lie one
    // after the other in a single array, so one call covers both.
    if (TovixMedsigproChildRuns(&ps->bMesigproEnabled, ps->psMesigpro))
        TovixAlgCoreMedsigproMesigproProcess(ps->psMesigpro, ps->ppfMeIn, ps->ppfModIn, ps->ppfSppIn, ps->ppfMeOut,
                                             ps->ppfModOut);
    else
        TovixPalSet2DFloatToZero(ps->ppfAllOutputMeg, ps->iNumMeOut + ps->iNumModOut, F);

    if (TovixMedsigproChildRuns(&ps->bOpmEnhancementEnabled, ps->psOpmenhancement))
    {
        TovixAlgCoreMedsigproOpmenhancementProcess(ps->psOpmenhancement, ps->ppfOpmEnhancementInputSignal,
                                                   ps->ppfMedicalInputSignalFromOpmEnhancement,
                                                   ps->ppfMedicalOutputSignalFromOpmEnhancement);
    }
    else
    {
        // Its first input rows pass as its medical inputs and as the first of
        // its medical outputs (the further outputs keep their zeros).
        TovixPalCopy2DFloat(ps->ppfOpmEnhancementInputSignal, ps->ppfMedicalInputSignalFromOpmEnhancement, iOpmMedIn,
                            F);
        // The two counts are set independently, so the smaller one limits the copy. With 1 medical
        // channel and 6 outputs only row 0 is written; with 3 and 2, rows 0 and 1 are.
        TovixPalCopy2DFloat(ps->ppfOpmEnhancementInputSignal, ps->ppfMedicalOutputSignalFromOpmEnhancement,
                            minOf(iOpmMedIn, ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement), F);
    }

    if (ps->psSigselOutput != nullptr && TovixAlgCoreFieldLoad(&ps->psSigselOutput->bActive))
    {
        // Position 0 takes the enhanced medical inputs and position 1 the enhancement's outputs,
        // as in the piOut counts given to the selection at init.
        T_FLOAT** apppfOut[2] = {ppfMedInEnh, ppfSigenhOut};
        TovixAlgCoreCommonSigselProcess(ps->psSigselOutput, ps->apppfSelIn, apppfOut);
    }
}

// Resets the enabled children first and stops at the first nonzero result, which is returned
// unchanged. In that case the module's own rows are not cleared.
int TovixAlgCoreMedsigproSigenhReset(tTovixAlgCoreMedsigproSigenh* ps)
{
    if (ps->psMesigpro != nullptr && ps->bMesigproEnabled)
    {
        const int iResult = TovixAlgCoreMedsigproMesigproReset(ps->psMesigpro);
        if (iResult != 0)
            return iResult;
    }
    if (ps->psOpmenhancement != nullptr && ps->bOpmEnhancementEnabled)
    {
        const int iResult = TovixAlgCoreMedsigproOpmenhancementReset(ps->psOpmenhancement);
        if (iResult != 0)
            return iResult;
    }
    const int F = ps->iFrameshift;
    // Clearing the shared arrays also clears the views, since these point to the same rows.
    TovixPalSet2DFloatToZero(ps->ppfAllSelectedToMeg, ps->iNumMe + ps->iNumSppIn + ps->iNumModIn, F);
    TovixPalSet2DFloatToZero(ps->ppfAllOutputMeg, ps->iNumMeOut + ps->iNumModOut, F);
    TovixPalSet2DFloatToZero(ps->ppfOpmEnhancementInputSignal, ps->iNumberOfOpmEnhancementInputChannels, F);
    TovixPalSet2DFloatToZero(ps->ppfMedicalInputSignalFromOpmEnhancement,
                             ps->iNumberOfMedicalInputChannelsFromOpmEnhancement, F);
    // Process relies on these zeros while the enhancement is bypassed, because it then writes only
    // the first of these rows.
    TovixPalSet2DFloatToZero(ps->ppfMedicalOutputSignalFromOpmEnhancement,
                             ps->iNumberOfMedicalOutputChannelsFromOpmEnhancement, F);
    return 0;
}

// Accepts null and also a module that Init has only partly built, where some children do not exist
// yet.
int TovixAlgCoreMedsigproSigenhFree(tTovixAlgCoreMedsigproSigenh* ps)
{
    if (ps == nullptr)
        return 0;
    // The arrays are described relative to ps, so they go before the final step that finishes the
    // module itself.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    // The result is handed from child to child without an early return, so a failing child does
    // not keep the later ones from being freed.
    TovixMedsigproFreeChild(&iResult, &ps->psSigselInput, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselOutput, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psMesigpro, TovixAlgCoreMedsigproMesigproFree);
    TovixMedsigproFreeChild(&iResult, &ps->psOpmenhancement, TovixAlgCoreMedsigproOpmenhancementFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
