/*
 * Turns one seat's microphone spectra into a single output spectrum per frame, together with
 * matching noise, feedback, echo and residual-interference estimates. Init reads the size of the
 * microphone tables, then the settings, derives which combination types the enabled sub-modules
 * can run, and builds those sub-modules. Process picks a path by type: 0 is SNR-based combination,
 * 1 is delay compensation and fixed beamforming, and 2 and 3 add blocking, adaptation control and
 * interference cancellation behind the beamformer. Intermediate spectra travel between the stages
 * in buffers owned by the module, so the stage order matters. SetType switches the type later
 * through shared-field stores that Process loads once per frame.
 */
#include "core/speechenh/icc/sigenh/miccomb.h"

#include <cstdio>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/create_child.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb tMic;

// Both macros expect a variable named ps in scope and give at least 1, so a table dimension built
// from them cannot be zero.
#define MIC_M TovixAlgCoreAtLeastOne(ps->iMicPerTalker)
#define MIC_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
// The dimensions come from fields of ps, so a field has to hold its final value before the array
// that uses it is allocated. The fixed blocking output has U - 1 rows and the final blocking
// output U, where U is the number of microphones used. With U = 1 the fixed one would have no
// rows, and the lower bound gives it one.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tMic, ppbMiccombMicsUsed, ps->iNumComb, MIC_M),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, piNumBlockOut, ps->iNumComb),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, ppcMiccombDelayOut, MIC_M, MIC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, ppcMiccombCalibOut, MIC_M, MIC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, ppcMiccombBlockOut, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed), MIC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, ppcMiccombFixedBlockOut, TovixAlgCoreAtLeastOne(ps->iNumFixedBlockOut), MIC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, pcMiccombFixedbfOut, MIC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, pcMiccombResInterfOut, MIC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, pbMiccombNoiseOnlySbb, MIC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, pbAdaptBlockSbb, MIC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tMic, pbAdaptInterfcSbb, MIC_K),
};
// The tables' count 1 .. TOVIX_SIGENH_MAX_NUM_COMB; anything else is 1,
// with the module's own warning naming the seat of the key.
bool checkNumComb(const tTovixAlgCoreParam*, const char*, const char* pcKey, double dValue, double)
{
    // The cast drops the fraction before the range test: 0.9 is tested as 0 and refused, 1.9 is
    // tested as 1 and passes.
    const T_INT i = static_cast<T_INT>(dValue);
    if (i >= 1 && i <= TOVIX_SIGENH_MAX_NUM_COMB)
        return true;
    // The key carries its seat, so CombpfMiccombRow2Pos1NumComb yields row 2 and position 1. A key
    // of another form leaves both at 0, and the warning is still printed.
    int iRow = 0, iPos = 0;
    std::sscanf(pcKey, "CombpfMiccombRow%dPos%d", &iRow, &iPos);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "Combpf Miccomb Num Comb %d for Row %d and Pos %d is not available. Set to 1. ", int(i), iRow,
                         iPos);
    return false;
}

// The count of the microphone tables, under the prefix "Row<r>Pos<p>"; read
// before the tables are sized.
const tTovixAlgCoreParam kCount[] = {
    TOVIX_PARAM(tMic, iNumComb, "CombpfMiccomb%pNumComb")
        .byDefault(1)
        .range(1, TOVIX_SIGENH_MAX_NUM_COMB)
        .shape()
        .ownerChecks(checkNumComb)
        .written("Combpf Miccomb %p Num Comb"),
};
// Under the seat's prefix "CombpfRow<r>Pos<p>".  The type is checked by init
// against the enabled sub-modules and the microphones used by table 0.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMic, bActive, "ActiveSigenh%pMiccomb").byDefault(1),
    TOVIX_PARAM(tMic, bEnabledDelay, "Enabled%pMiccombDelay").byDefault(1).written("Enabled %p Miccomb Delay       "),
    TOVIX_PARAM(tMic, bEnabledCalib, "Enabled%pMiccombCalib").byDefault(1).written("Enabled %p Miccomb Calib       "),
    TOVIX_PARAM(tMic, bEnabledAdaptc, "Enabled%pMiccombAdaptc")
        .byDefault(1)
        .written("Enabled %p Miccomb Adaptc      "),
    TOVIX_PARAM(tMic, bEnabledBlock, "Enabled%pMiccombBlock").byDefault(1).written("Enabled %p Miccomb Block       "),
    TOVIX_PARAM(tMic, bEnabledFixedbf, "Enabled%pMiccombFixedbf")
        .byDefault(1)
        .written("Enabled %p Miccomb Fixedbf     "),
    TOVIX_PARAM(tMic, bEnabledInterfc, "Enabled%pMiccombInterfc")
        .byDefault(1)
        .written("Enabled %p Miccomb Interfc     "),
    TOVIX_PARAM(tMic, bEnabledResinterfest, "Enabled%pMiccombResinterfest")
        .byDefault(1)
        .written("Enabled %p Miccomb Resinterfest"),
    TOVIX_PARAM(tMic, bEnabledSnrcomb, "Enabled%pMiccombSnrcomb")
        .byDefault(1)
        .written("Enabled %p Miccomb Snrcomb     "),
    TOVIX_PARAM(tMic, iMiccombType, "%pMiccombType").byDefault(0).range(0, 3).ownerChecks().written("%p Miccomb Type"),
    TOVIX_PARAM_MATRIX(tMic, ppbMiccombMicsUsed, "%pMiccombMicsUsedArray%dMic%d", ps->iNumComb, ps->iMicPerTalker)
        .byDefault(1)
        .written("%p Miccomb Mics Used Array %d Mic %d"),
};
const tTovixAlgCoreParamTable kCountTable = TOVIX_PARAM_TABLE("Miccomb number of microphone tables", kCount);
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Miccomb settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kCountTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMic, "Combpf miccomb", "Combpf microphone combiner", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));
// Buffers that Init allocates by name once the number of used microphones is known. Every string
// must match a field listed in kArrays. The two arrays sized by iNumComb are left out because Init
// needs them earlier, while it is still reading settings.
const char* const kBuffers[] = {"ppcMiccombDelayOut",    "ppcMiccombCalibOut",    "ppcMiccombBlockOut",
                                "ppcMiccombFixedBlockOut", "pcMiccombFixedbfOut",  "pcMiccombResInterfOut",
                                "pbMiccombNoiseOnlySbb", "pbAdaptBlockSbb",       "pbAdaptInterfcSbb"};

// Frees the sub-modules that exist and returns the first nonzero result, or 0. Null pointers are
// skipped, which lets a half-built module come through here. A pointer is cleared even when its
// free reports an error, so a later call does not free the same object twice.
int freeSubmodules(tMic* ps)
{
    int iResult = 0;
    // The first failure skips the remaining sub-modules.
#define FREE_SUB(field, fn)                           \
    if (iResult == 0 && ps->field != nullptr)         \
    {                                                 \
        iResult = fn(ps->field);                      \
        ps->field = nullptr;                          \
    }
    // Apart from the SNR combination, which goes first, the sub-modules are released in the
    // reverse of the order in which Init creates them.
    FREE_SUB(psSnrcomb, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree)
    FREE_SUB(psResinterfest, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestFree)
    FREE_SUB(psInterfc, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree)
    FREE_SUB(psBlock, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree)
    FREE_SUB(psFixedbf, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree)
    FREE_SUB(psAdaptc, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree)
    FREE_SUB(psCalib, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree)
    FREE_SUB(psDelay, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree)
#undef FREE_SUB
    return iResult;
}

// Returns a null pointer so that Init can leave with a single return statement at any point after
// the module exists.
tMic* fail(tMic* ps)
{
    // A failed init releases what it built: sub-modules that exist, buffers
    // and the module.
    freeSubmodules(ps);
    // The sub-modules were created with this module's memory manager and profiler as their
    // parents, so the module itself has to go last.
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

// The seat's entries of the talker-activity record when its adaptation
// control does not run in a frame.
void clearTalkerEntries(const tMic* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker)
{
    // The record is optional, and so are its two tables; if one of them is absent nothing is
    // written.
    if (psTalker == nullptr || psTalker->pppiVoiceActiveSbb == nullptr || psTalker->ppiVoiceActive == nullptr)
        return;
    // The per-subband flags and the overall flag are cleared together, so the seat does not keep
    // showing activity from an earlier frame. Entries of other seats are left alone.
    TovixPalSet1DIntToZero(psTalker->pppiVoiceActiveSbb[ps->iRow][ps->iPos], ps->iNumSubbands);
    psTalker->ppiVoiceActive[ps->iRow][ps->iPos] = 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombGetType()
{
    return &kType;
}

// Decides from the enable flags and the number U of used microphones whether a type can run, and
// returns that type or the fallback. It touches no module state, and each output pointer may be
// null. For example, type 2 with U = 1, no SNR combination and everything else enabled gives
// possible = true, accepted = false and a return value of 1. When nothing is possible the return
// value is still 1, so a caller has to look at pbPossible as well.
T_INT TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCheckType(T_INT iType, T_BOOL bEnabledSnrcomb, T_BOOL bEnabledDelay,
                                                           T_BOOL bEnabledFixedbf, T_BOOL bEnabledAdaptc,
                                                           T_BOOL bEnabledBlock, T_BOOL bEnabledInterfc,
                                                           T_INT U, T_INT* piFallback, T_BOOL* pbPossible,
                                                           T_BOOL* pbAccepted)
{
    const bool bFixed = bEnabledFixedbf && bEnabledDelay && U >= 1;
    // Blocking yields U - 1 signals from U microphones, so the cancelling types need at least two;
    // with one there would be no interference reference left.
    const bool bGsc = bFixed && bEnabledAdaptc && bEnabledBlock && bEnabledInterfc && U >= 2;
    const T_INT iFallback = bEnabledSnrcomb ? 0 : 1;
    if (piFallback != nullptr)
        *piFallback = iFallback;
    if (pbPossible != nullptr)
        *pbPossible = bEnabledSnrcomb || bFixed;
    // A type outside 0 to 3 matches no branch and stays unaccepted. Type 0 is also accepted
    // without the SNR combination if the fixed beamformer is available; Process then passes the
    // reference microphone through.
    bool bAccepted = false;
    if (iType == 0)
        bAccepted = bEnabledSnrcomb || bFixed || bGsc;
    else if (iType == 1)
        bAccepted = bFixed;
    else if (iType == 2 || iType == 3)
        bAccepted = bGsc;
    if (pbAccepted != nullptr)
        *pbAccepted = bAccepted;
    return bAccepted ? iType : iFallback;
}

// Builds the module in a fixed order: table count, microphone tables, settings, derived counts,
// type, buffers, sub-modules. Each step sizes or configures the next, so moving one up would make
// it work with unset fields. Returns null on failure, after releasing whatever had been built.
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iMicPerTalker, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC microphone combination module...", TOVIX_MESSAGE_DEBUG);
    // Nothing has been created at this point, so a plain return is enough; after the module
    // exists, errors go through fail.
    if (iMicPerTalker < 1 || iNumSubbands < 1)
        return nullptr;
    tMic* ps = TovixSigenhCreateSeatModule<tMic>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                 iFftOrder, iNumSubbands, iMicPerTalker);
    if (ps == nullptr)
        return nullptr;
    ps->iRow = iRow;
    ps->iPos = iPos;
    char pcSeat[64], pcRowPos[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    // Two prefixes are needed because the count and the settings use different key forms. For row
    // 1, position 0 the count is read from CombpfMiccombRow1Pos0NumComb, while a setting is read
    // from EnabledCombpfRow1Pos0MiccombDelay.
    std::snprintf(pcRowPos, sizeof(pcRowPos), "Row%dPos%d", int(iRow), int(iPos));
    // The tables' count: table 0 is needed, and the count sizes [count][M].
    TovixAlgCoreParamTableSetDefaults(&kCountTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kCountTable, ps, pcRowPos, psConfig, iFrameshift, fSampleRate);
    // The settings table writes into the microphone matrix, so the matrix must be allocated
    // between the two reads: after iNumComb is known and before the settings are filled in.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppbMiccombMicsUsed") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, ps, "piNumBlockOut") != 0)
        return fail(ps);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    const T_INT iType = ps->iMiccombType;
    const T_INT iNumComb = ps->iNumComb;
    int U = 0;
    // Only table 0 decides the count. With four microphones and flags 1, 0, 1, 1 in table 0, U is
    // 3, whatever further tables contain.
    for (int m = 0; m < iMicPerTalker; ++m)
        U += ps->ppbMiccombMicsUsed[0][m] ? 1 : 0;
    ps->iNumMicsUsed = U;
    // Every table gets the count of table 0; the array is handed on to the blocking, cancelling
    // and residual-interference sub-modules.
    for (int c = 0; c < iNumComb; ++c)
        ps->piNumBlockOut[c] = U;
    ps->iNumFixedBlockOut = U - 1;
    // These two flags repeat the conditions of CheckType and are kept for Process and SetType,
    // which test them instead of the individual enables. A change to the conditions has to be made
    // in both places.
    ps->bFixedbfPossible = ps->bEnabledFixedbf && ps->bEnabledDelay && U >= 1;
    ps->bGscPossible = ps->bFixedbfPossible && ps->bEnabledAdaptc && ps->bEnabledBlock && ps->bEnabledInterfc && U >= 2;
    // Integer division picks a middle microphone and stays below the microphone count: 1 gives 0,
    // 3 gives 1, 4 gives 2. Process copies this microphone whenever a combining stage does not
    // run.
    ps->iRefMic = iMicPerTalker / 2;

    T_INT iFallback = 0;
    T_BOOL bPossible = 0;
    T_BOOL bAccepted = 0;
    const T_INT iAccepted = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCheckType(
        iType, ps->bEnabledSnrcomb, ps->bEnabledDelay, ps->bEnabledFixedbf, ps->bEnabledAdaptc, ps->bEnabledBlock,
        ps->bEnabledInterfc, U, &iFallback, &bPossible, &bAccepted);
    // An impossible configuration is never an accepted one, so it logs this error and the warning
    // below before Init gives up. A possible but unaccepted type logs the warning alone and
    // carries on with the fallback.
    if (!bPossible)
        TovixAlgCoreMessage("ICC signal enhancement: microphone combination not possible. Not enough submodules "
                            "enabled.",
                            TOVIX_MESSAGE_ERROR);
    if (!bAccepted)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Microphone combination type %d is not available. Set to %d. ",
                             int(iType), int(iFallback));
    ps->iMiccombType = iAccepted;
    if (!bPossible)
        return fail(ps);
    for (const char* pc : kBuffers)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
            return fail(ps);

    const int K = iNumSubbands, M = iMicPerTalker;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
// The init call sits inside a lambda, so it is not evaluated here but left to
// TovixSigenhCreateChild, which also receives the enable flag. A false result leaves Init through
// fail, which releases the sub-modules created before.
#define CREATE_SUB(flag, field, call, okText, failText)                                        \
    if (!TovixSigenhCreateChild(ps->flag, &ps->field, [&] { return call; }, okText, failText)) \
        return fail(ps);
    // Creation comes after the type check, so the blocking, cancelling and residual-interference
    // sub-modules start with the accepted type and not with the configured one.
    CREATE_SUB(bEnabledSnrcomb, psSnrcomb,
               TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombInit(psConfig, psMem, psProf, iFftOrder, K,
                                                                      fSampleRate, iFrameshift, M, iRow, iPos),
               "Microphone combiner Snr combination init successful.",
               "Microphone combiner Snr combination init failed!")
    CREATE_SUB(bEnabledDelay, psDelay,
               TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayInit(psConfig, psMem, psProf, iFftOrder, K,
                                                                    fSampleRate, iFrameshift, M, iRow, iPos,
                                                                    ps->ppbMiccombMicsUsed),
               "Microphone combiner Delay Compensation init successful.",
               "Microphone combiner Delay Compensation init failed!")
    CREATE_SUB(bEnabledCalib, psCalib,
               TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibInit(psConfig, psMem, psProf, iFftOrder, K,
                                                                    fSampleRate, iFrameshift, M, U,
                                                                    ps->ppbMiccombMicsUsed, iRow, iPos),
               "Microphone combiner Calibration init successful.", "Microphone combiner Calibration init failed!")
    CREATE_SUB(bEnabledAdaptc, psAdaptc,
               TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcInit(psConfig, psMem, psProf, iFftOrder, K,
                                                                     fSampleRate, iFrameshift, U - 1, iNumRows,
                                                                     piNumTalkersPerRow, iRow, iPos),
               "Microphone combiner adaptation control init successful.",
               "Microphone combiner adaptation control init failed!")
    CREATE_SUB(bEnabledFixedbf, psFixedbf,
               TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfInit(psConfig, psMem, psProf, iFftOrder, K,
                                                                      fSampleRate, iFrameshift, M, U,
                                                                      ps->ppbMiccombMicsUsed, ps->iRefMic, iRow,
                                                                      iPos),
               "Microphone combiner Fixed Beamformer init successful.",
               "Microphone combiner Fixed Beamformer init failed!")
    CREATE_SUB(bEnabledBlock, psBlock,
               TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockInit(psConfig, psMem, psProf, iFftOrder, K,
                                                                    fSampleRate, iFrameshift, ps->piNumBlockOut,
                                                                    U - 1, ps->iMiccombType, iRow, iPos),
               "Microphone combiner Blocking Matrix init successful.",
               "Microphone combiner Blocking Matrix init failed!")
    CREATE_SUB(bEnabledInterfc, psInterfc,
               TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcInit(psConfig, psMem, psProf, iFftOrder, K,
                                                                      fSampleRate, iFrameshift, ps->piNumBlockOut,
                                                                      U - 1, ps->iMiccombType, iRow, iPos),
               "Microphone combiner Interference cancellation init successful.",
               "Microphone combiner Interference cancellation init failed!")
    CREATE_SUB(bEnabledResinterfest, psResinterfest,
               TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestInit(psConfig, psMem, psProf, iFftOrder, K,
                                                                           fSampleRate, iFrameshift,
                                                                           ps->iMiccombType, ps->piNumBlockOut),
               "Microphone combiner Residual interference estimation init successful.",
               "Microphone combiner Residual interference estimation init failed!")
#undef CREATE_SUB
    return ps;
}

// Changes the type of a running module. Unlike Init, it does not replace a type that cannot run:
// it returns -1 and leaves everything as it was. On success it returns 0.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSetType(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps, T_INT iType)
{
    const bool bAllowed = (iType == 0 && (ps->bEnabledSnrcomb || ps->bFixedbfPossible)) ||
                          (iType == 1 && ps->bFixedbfPossible) || ((iType == 2 || iType == 3) && ps->bGscPossible);
    if (!bAllowed)
        return -1;
    if (ps->psBlock != nullptr)
        TovixAlgCoreFieldStore(&ps->psBlock->iMiccombType, iType);
    if (ps->psInterfc != nullptr)
    {
        TovixAlgCoreFieldStore(&ps->psInterfc->iMiccombType, iType);
        // The number of blocking signals depends on the type and is recomputed for types 1 to 3.
        // For type 0 the old number stays, since that path does not reach the canceller; the next
        // switch to a higher type sets it again.
        if (iType >= 1)
            TovixAlgCoreFieldStore(&ps->psInterfc->iNumBlockSignals,
                                   TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcNumSignals(
                                       ps->psInterfc->iNumBlockOut, iType));
    }
    if (ps->psResinterfest != nullptr && iType >= 1)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestSetType(ps->psResinterfest, iType);
    // A talker detected under the previous type is forgotten, so the adaptation control starts the
    // new type without that decision.
    if (ps->psAdaptc != nullptr)
        TovixAlgCoreFieldStore(&ps->psAdaptc->bTalkerDetected, T_BOOL(0));
    // Process branches on this field, so it is written after the sub-modules have been given the
    // new type.
    TovixAlgCoreFieldStore(&ps->iMiccombType, iType);
    return 0;
}

// Processes one frame. Each stage has a substitute for when it is disabled or switched off, either
// a copy of its input or zeros, so later stages and the caller do not read spectra left from an
// earlier frame. The type in use is worked out afresh per frame and is not written back.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
    tTovixAlgCoreComplex** ppcMic, T_BOOL bVoiceActive, const T_BOOL* pbLong, T_FLOAT** ppfSmoothedMag,
    T_FLOAT** ppfNoiseEstMag, T_BOOL** ppbShort, T_BOOL* pbComfort, T_FLOAT** ppfInstatNoiseSpec,
    T_FLOAT** ppfResFeedback, T_FLOAT** ppfResEcho, T_FLOAT* pfInstatOut, T_FLOAT* pfFeedbackOut, T_FLOAT* pfEchoOut,
    T_FLOAT** ppfIccDelayEst, T_FLOAT* pfResinterfestOut, tTovixAlgCoreComplex* pcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands, M = ps->iMicPerTalker, r = ps->iRefMic;
    // Counts the microphones that table 0 uses and that are not flagged in pbLong. With four used
    // and one flagged, n is 3 and fInvN is 1/3. With n = 0 the factor is 0 instead of a division
    // by zero, and the beamformer and calibration that would take it are skipped.
    int n = 0;
    for (int m = 0; m < M; ++m)
        if (ps->ppbMiccombMicsUsed[0][m] && !pbLong[m])
            ++n;
    const T_FLOAT fInvN = n > 0 ? 1.0f / static_cast<T_FLOAT>(n) : 0.0f;
    // A type written from outside that the sub-modules cannot run falls back
    // as init would have.
    int iType = TovixAlgCoreFieldLoad(&ps->iMiccombType);
    // The two tests form a chain and depend on their order: type 3 without the cancelling stages
    // becomes 1, and if the beamformer is missing too, the second test takes it on to 0. Any other
    // nonzero value that gets past both runs as type 1, because the later branch singles out only
    // 2 and 3.
    if ((iType == 2 || iType == 3) && !ps->bGscPossible)
        iType = 1;
    if (iType != 0 && !ps->bFixedbfPossible)
        iType = 0;
    // Reads a T_BOOL from the very start of the sub-module structure, so the run-time on/off flag
    // has to remain the first member of every type passed here. The enable flag and null pointer
    // are tested first, which keeps the read from touching a sub-module that was not created.
    auto active = [](const T_BOOL bEnabled, const void* pv) {
        return bEnabled && pv != nullptr && TovixAlgCoreFieldLoad(static_cast<const T_BOOL*>(pv)) != 0;
    };
    bool bAdaptcRan = false;
    if (iType == 0)
    {
        if (active(ps->bEnabledSnrcomb, ps->psSnrcomb))
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombProcess(
                ps->psSnrcomb, psTalker, bVoiceActive, ppcMic, pcOut, ppfSmoothedMag, ppfNoiseEstMag, ppbShort, pbLong,
                ppfResFeedback, ppfResEcho, ppfInstatNoiseSpec, pfInstatOut, pfFeedbackOut, pfEchoOut, pbComfort);
        else
        {
            // The signal and its feedback, echo and noise estimates are taken from the same
            // microphone, so that the estimates still describe the spectrum handed out.
            TovixPalCopy1DComplex(ppcMic[r], pcOut, K);
            TovixPalCopy1DFloat(ppfResFeedback[r], pfFeedbackOut, K);
            TovixPalCopy1DFloat(ppfResEcho[r], pfEchoOut, K);
            TovixPalCopy1DFloat(ppfInstatNoiseSpec[r], pfInstatOut, K);
        }
        TovixPalSet1DFloatToZero(pfResinterfestOut, K);
    }
    else
    {
        if (active(ps->bEnabledDelay, ps->psDelay))
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayProcess(ps->psDelay, ppcMic, ppfIccDelayEst,
                                                                    ps->ppcMiccombDelayOut);
        else
            TovixPalCopy2DComplex(ppcMic, ps->ppcMiccombDelayOut, M, K);
        // Every used microphone long-term instationary (n = 0): there is no
        // microphone to average, so microphone r passes through.
        if (n > 0 && active(ps->bEnabledFixedbf, ps->psFixedbf))
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfProcess(
                ps->psFixedbf, psTalker, ps->ppcMiccombDelayOut, ppfSmoothedMag, ppfNoiseEstMag, pbLong,
                ps->pcMiccombFixedbfOut, ppfResFeedback, ppfResEcho, ppfInstatNoiseSpec, pfInstatOut, pfFeedbackOut,
                pfEchoOut, bVoiceActive, ppbShort, pbComfort, n, fInvN);
        else
        {
            // The signal comes from the delay stage's output, which is a plain copy of the input
            // if that stage is off. The three estimates come directly from the inputs.
            TovixPalCopy1DComplex(ps->ppcMiccombDelayOut[r], ps->pcMiccombFixedbfOut, K);
            TovixPalCopy1DFloat(ppfResFeedback[r], pfFeedbackOut, K);
            TovixPalCopy1DFloat(ppfResEcho[r], pfEchoOut, K);
            TovixPalCopy1DFloat(ppfInstatNoiseSpec[r], pfInstatOut, K);
        }
        // Type 1 ends here: the beamformer output is the result, and since nothing estimates
        // residual interference, that output is zero.
        if (iType != 2 && iType != 3)
        {
            TovixPalSet1DFloatToZero(pfResinterfestOut, K);
            TovixPalCopy1DComplex(ps->pcMiccombFixedbfOut, pcOut, K);
        }
        else
        {
            // Only types 2 and 3 get here, and the fallback above has made sure of bGscPossible,
            // so U is at least 2 and both U - 1 rows and row index U - 1 are valid.
            const int U = ps->iNumMicsUsed;
            if (n > 0 && active(ps->bEnabledCalib, ps->psCalib))
                TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibProcess(ps->psCalib, bVoiceActive, fInvN, pbLong,
                                                                        ps->ppcMiccombDelayOut,
                                                                        ps->ppcMiccombCalibOut);
            else
                TovixPalCopy2DComplex(ps->ppcMiccombDelayOut, ps->ppcMiccombCalibOut, M, K);
            // The state is read once and used for both the fixed and the adaptive blocking step,
            // so switching the sub-module during a frame cannot split the pair.
            const bool bBlock = active(ps->bEnabledBlock, ps->psBlock);
            if (bBlock)
                TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessFixed(ps->psBlock, pbLong,
                                                                             ps->ppcMiccombCalibOut,
                                                                             ps->ppcMiccombFixedBlockOut);
            else
                TovixPalSet2DComplexToZero(ps->ppcMiccombFixedBlockOut, U - 1, K);
            // The control compares the beamformer output with the fixed blocking signals, so it
            // must follow both. It must also precede adaptive blocking and cancellation, which
            // take its decisions in this same frame.
            if (active(ps->bEnabledAdaptc, ps->psAdaptc))
            {
                TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcProcess(
                    ps->psAdaptc, psTalker, ps->pbMiccombNoiseOnlySbb, pbLong, ps->pcMiccombFixedbfOut,
                    ps->ppcMiccombFixedBlockOut, ps->pbAdaptBlockSbb, ps->pbAdaptInterfcSbb);
                ps->bAdaptBlock = ps->psAdaptc->bAdaptBlock;
                ps->bAdaptInterfc = ps->psAdaptc->bAdaptInterfc;
                bAdaptcRan = true;
            }
            else
            {
                // Without the control nothing decides when adapting is appropriate, so both
                // adaptation flags are cleared. The noise-only flags are cleared too because the
                // residual-interference estimator reads them further down.
                ps->bAdaptBlock = ps->bAdaptInterfc = 0;
                TovixPalSet1DBoolToValue(ps->pbMiccombNoiseOnlySbb, K, 0);
            }
            // Type 3 replaces the fixed blocking signals by adaptive ones formed from the
            // calibrated microphones and the beamformer output. Type 2, or type 3 with blocking
            // off, keeps the fixed signals.
            if (bBlock && iType == 3)
                TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(
                    ps->psBlock, ps->bAdaptBlock, pbLong, ps->ppcMiccombCalibOut, ps->pcMiccombFixedbfOut,
                    ps->ppcMiccombBlockOut);
            else
            {
                // The interference canceller of type 3 reads U blocking rows:
                // the row the fixed matrix does not have is zero, not stale.
                TovixPalCopy2DComplex(ps->ppcMiccombFixedBlockOut, ps->ppcMiccombBlockOut, U - 1, K);
                // With U = 3, rows 0 and 1 hold the copied fixed signals and row 2 is the one
                // cleared.
                TovixPalSet1DComplexToZero(ps->ppcMiccombBlockOut[U - 1], K);
            }
            if (active(ps->bEnabledInterfc, ps->psInterfc))
                TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcProcess(
                    ps->psInterfc, ps->bAdaptInterfc, pbLong, ps->pcMiccombFixedbfOut, ps->ppcMiccombBlockOut, pcOut,
                    ps->pcMiccombResInterfOut, ps->pbAdaptInterfcSbb);
            else
            {
                // With the canceller off the beamformer output becomes the result. The residual
                // buffer is cleared because the estimator that follows still takes it as input.
                TovixPalCopy1DComplex(ps->pcMiccombFixedbfOut, pcOut, K);
                TovixPalSet1DComplexToZero(ps->pcMiccombResInterfOut, K);
            }
            if (active(ps->bEnabledResinterfest, ps->psResinterfest))
                TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestProcess(
                    ps->psResinterfest, pbLong, ps->pbMiccombNoiseOnlySbb, ps->pcMiccombResInterfOut,
                    ps->ppcMiccombBlockOut, ps->pcMiccombFixedbfOut, pfResinterfestOut);
            else
                TovixPalSet1DFloatToZero(pfResinterfestOut, K);
        }
    }
    // Reached by types 0 and 1, and by 2 and 3 when the control was off. It stands at the end,
    // after the sub-modules that are handed the same record have run.
    if (!bAdaptcRan)
        clearTalkerEntries(ps, psTalker);
}

// Goes by the enable flags and not by the run-time on/off state, so a sub-module that is currently
// switched off is reset as well. The type, the settings and the module's own buffers are kept, and
// the result is 0 whatever the sub-modules return.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps)
{
    if (ps->bEnabledDelay)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayReset(ps->psDelay);
    if (ps->bEnabledFixedbf)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfReset(ps->psFixedbf);
    if (ps->bEnabledAdaptc)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcReset(ps->psAdaptc);
    if (ps->bEnabledBlock)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockReset(ps->psBlock);
    if (ps->bEnabledSnrcomb)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombReset(ps->psSnrcomb);
    if (ps->bEnabledInterfc)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcReset(ps->psInterfc);
    if (ps->bEnabledResinterfest)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestReset(ps->psResinterfest);
    return 0;
}

// Accepts null and returns 0 for it. The module is destroyed even when freeing a sub-module
// failed, and in that case the sub-module's error is the one reported.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* ps)
{
    if (ps == nullptr)
        return 0;
    const int iSub = freeSubmodules(ps);
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iSub != 0 ? iSub : iDeinit;
}
