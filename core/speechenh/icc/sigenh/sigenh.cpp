/*
 * Builds and runs one enhancement pipeline per frame, with child modules doing the signal work and
 * this code deciding which exist, which run and in what order. Init reads the switches, settles
 * dependencies between them and creates the enabled children. Process then passes the microphone
 * spectra through the noise estimation and localisation, lets each seat write its output, lets
 * external talkers replace seats, and finally derives the voice flags from the finished outputs.
 * Those flags and sTalkerActivity carry over to the next frame, so the seats always work with
 * activity that is one frame old.
 */
#include "core/speechenh/icc/sigenh/sigenh.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenh tTop;

// The width is 0 when there are no rows or when no row has a talker, so it is raised to one before
// it sizes a table.
#define TOP_W TovixAlgCoreAtLeastOne(ps->iMaxSeatsPerRow)
#define TOP_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
// These tables serve only the seat chains. Init allocates them when bEnabledCombPost is set, and
// Process and Reset touch them only under the same switch.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_OF_POINTERS(tTop, pppsCombpf, ps->iNumRows, TOP_W),
    TOVIX_MODULE_ARRAY(tTop, sTalkerActivity.pppiVoiceActiveSbb, ps->iNumRows, TOP_W, TOP_K),
    TOVIX_MODULE_ARRAY(tTop, sTalkerActivity.ppiVoiceActive, ps->iNumRows, TOP_W),
    TOVIX_MODULE_ARRAY(tTop, sTalkerActivity.piNumActiveTalkersSbb, TOP_K),
};
// Which sub-modules init builds; written with the blanks that align the
// section's values.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tTop, bActive, "ActiveSigenh").byDefault(1).written("Active Sigenh"),
    TOVIX_PARAM(tTop, bEnabledNoiseest, "EnabledSigenhNoiseest")
        .byDefault(1)
        .written("Enabled Sigenh Noiseest     "),
    TOVIX_PARAM(tTop, bEnabledLocAdv, "EnabledSigenhLocAdv").byDefault(0).written("Enabled Sigenh Loc Adv      "),
    TOVIX_PARAM(tTop, bEnabledCombPost, "EnabledSigenhCombPost")
        .byDefault(1)
        .written("Enabled Sigenh Comb Post    "),
    TOVIX_PARAM(tTop, bEnabledTalkerSigSel, "EnabledSigenhTalkerSigSel")
        .byDefault(1)
        .written("Enabled Sigenh Talker SigSel"),
    TOVIX_PARAM(tTop, bEnabledVad, "EnabledSigenhVAD").byDefault(1).written("Enabled Sigenh VAD          "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC signal enhancement", kSettings);
// A 2-D array `member` of the child `child` (no elements while the child is
// absent), rows and columns as for TOVIX_PARAM_MATRIX.
#define TOP_CHILD_MATRIX(child, member, key, rows, columns)                                        \
    TovixAlgCoreParamEntry(                                                                        \
        tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(tTop, child->member), TOVIX_PARAM_MATRIX>( \
            key, #child "->" #member, TOVIX_PARAM_CHILD_FIELD_FN(tTop, child, member),             \
            TOVIX_PARAM_COUNT_FN(tTop, rows), TOVIX_PARAM_COUNT_FN(tTop, columns), 0))
// The talker selection's switch and maps (keys without a prefix), each
// seat's signal (-2: the seat's own, or external talker input 0) and
// channel; init checks the maps (its own message).
const tTovixAlgCoreParam kTalkerSigSel[] = {
    TOVIX_PARAM_CHILD(tTop, psTalkerSigSel, bActive, "ActiveTalkerSigSel").byDefault(1).written("Active Talker SigSel"),
    TOP_CHILD_MATRIX(psTalkerSigSel, ppiSignalMapping, "SigenhTalkerSigSelRow%dPos%dInMapSignal", ps->iNumRows,
                     ps->piNumTalkersPerRow[row])
        .byDefault(-2)
        .min(-2)
        .max(0)
        .ownerChecks()
        .written("Sigenh Talker SigSel Row %d Pos %d InMap Signal"),
    TOP_CHILD_MATRIX(psTalkerSigSel, ppiChannelMapping, "SigenhTalkerSigSelRow%dPos%dInMapChannel", ps->iNumRows,
                     ps->piNumTalkersPerRow[row])
        .byDefault(0)
        .min(0)
        .ownerChecks()
        .written("Sigenh Talker SigSel Row %d Pos %d InMap Channel"),
};
#undef TOP_CHILD_MATRIX
// This table is kept apart from kSettingsTable because its fields live in psTalkerSigSel. Init can
// read it only after that child has been created, whereas kSettingsTable must be read first to
// know whether to create it.
const tTovixAlgCoreParamTable kTalkerSigSelTable = TOVIX_PARAM_TABLE("ICC talker signal selection", kTalkerSigSel);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kTalkerSigSelTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tTop, "Sigenh", "Signal enhancement",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// Releases the children in the reverse order of their creation in init and clears each pointer. It
// also works on a half-built module, because a child that was never made is still null and is
// skipped. An error from the talker selection ends the function at that point.
int freeChildren(tTop* ps)
{
    if (ps->psVad != nullptr)
        TovixAlgCoreSpeechenhIccSigenhVadFree(ps->psVad);
    ps->psVad = nullptr;
    int iResult = 0;
    if (ps->psTalkerSigSel != nullptr)
        iResult = TovixAlgCoreCommonSigselFree(ps->psTalkerSigSel);
    ps->psTalkerSigSel = nullptr;
    if (iResult != 0)
        return iResult;
    // The table pointer is tested because init can fail before the per-seat tables exist. The loop
    // bounds come from the caller's piNumTalkersPerRow, so that array must still be valid when the
    // module is freed.
    for (int r = 0; ps->pppsCombpf != nullptr && r < ps->iNumRows; ++r)
        for (int s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
            if (ps->pppsCombpf[r][s] != nullptr)
            {
                TovixAlgCoreSpeechenhIccSigenhCombpfFree(ps->pppsCombpf[r][s]);
                ps->pppsCombpf[r][s] = nullptr;
            }
    if (ps->psLocadv != nullptr)
        TovixAlgCoreSpeechenhIccSigenhLocadvFree(ps->psLocadv);
    ps->psLocadv = nullptr;
    if (ps->psNoiseest != nullptr)
        TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
    ps->psNoiseest = nullptr;
    return 0;
}

// Common exit for every failure after the module has been created: gives the message, releases
// what has been built so far and returns null for init to pass on. A null pcMessage adds no
// message of its own.
tTop* fail(tTop* ps, const char* pcMessage)
{
    ps->sTalkerActivity.bVadActive = 0;
    if (pcMessage != nullptr)
        TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_ERROR);
    freeChildren(ps);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhGetType()
{
    return &kType;
}

// Works in a fixed order: check the arguments, create the module, read the switches, correct
// combinations that cannot work, then build the children. The corrections have to come before the
// first child, since each later block looks only at the final bEnabled value. It returns null on
// failure, with everything built up to then released through fail.
tTovixAlgCoreSpeechenhIccSigenh* TovixAlgCoreSpeechenhIccSigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumSubbands, T_INT iNumMicInternal, T_INT iNumRows, T_INT iNumExternalTalker,
    const T_INT* piNumTalkersPerRow, const T_INT* piNumListenersPerRow, T_INT** ppiActMicPerTalkerGlobal)
{
    TovixAlgCoreMessage("Initialization of the ICC signal enhancement module...", TOVIX_MESSAGE_DEBUG);
    // At least one microphone is required because Process takes the seat number modulo
    // iNumMicInternal. Zero rows are accepted, and piNumTalkersPerRow may then be null because no
    // loop over the rows runs.
    if (iNumSubbands < 1 || iNumMicInternal < 1 || iNumRows < 0 || iNumExternalTalker < 0 ||
        (iNumRows > 0 && piNumTalkersPerRow == nullptr))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "ICC signal enhancement: %d subbands, %d microphones, %d rows and %d external talkers "
                             "cannot be used.",
                             int(iNumSubbands), int(iNumMicInternal), int(iNumRows), int(iNumExternalTalker));
        return nullptr;
    }
    // A row with zero talkers is allowed and simply has no seats. A negative count gives null
    // without a message, and as nothing has been created yet there is nothing to release.
    for (int r = 0; r < iNumRows; ++r)
        if (piNumTalkersPerRow[r] < 0)
            return nullptr;
    tTop* ps = TovixAlgCoreModuleCreate<tTop>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMicInternal = iNumMicInternal;
    ps->iNumRows = iNumRows;
    ps->iNumExternalTalker = iNumExternalTalker;
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    ps->piNumListenersPerRow = piNumListenersPerRow;
    ps->ppiActMicPerTalkerGlobal = ppiActMicPerTalkerGlobal;
    // Finds the widest row, which TOP_W uses as the table width, so this must be done before
    // TovixAlgCoreModuleAllocArrays. Rows of 2, 3 and 1 talkers give a width of 3. The search
    // relies on the field being zero after creation.
    for (int r = 0; r < iNumRows; ++r)
        if (piNumTalkersPerRow[r] > ps->iMaxSeatsPerRow)
            ps->iMaxSeatsPerRow = piNumTalkersPerRow[r];
    ps->sTalkerActivity.bVoiceActivityDetected = 0;
    ps->iRowSelected = ps->iPosSelected = 0;
    // The defaults go in first and the configuration is read over them. Swapping the two calls
    // would undo what the configuration has set.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // With no external talker even the fallback channel 0 would be out of range, so the selection
    // is switched off before its child would be built.
    if (iNumExternalTalker == 0 && ps->bEnabledTalkerSigSel)
    {
        TovixAlgCoreMessage("Number of external talker input is 0. Talker signal selection disabled.",
                            TOVIX_MESSAGE_WARNING);
        ps->bEnabledTalkerSigSel = 0;
    }
    // The seats read the noise estimation's magnitudes; nothing else gives them.
    if (ps->bEnabledCombPost && !ps->bEnabledNoiseest)
    {
        TovixAlgCoreMessage("Noise estimation (signal enhancement ICC) disabled, but the combiner and postfilter "
                            "needs it. Noise estimation enabled.",
                            TOVIX_MESSAGE_WARNING);
        // Set before the test that follows, so that the estimation is created in this same pass.
        // Process dereferences psNoiseest for each running seat without a null check and depends
        // on this.
        ps->bEnabledNoiseest = 1;
    }
    if (ps->bEnabledNoiseest)
    {
        ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig, "Sigenh",
                                                        fSampleRate, iNumSubbands, iFrameshift, iNumMicInternal, 1, 1,
                                                        0, 0, 1);
        if (ps->psNoiseest == nullptr)
            return fail(ps, "Initialization of the noise estimation (signal enhancement ICC) module has not been "
                            "successful");
        TovixAlgCoreMessage("Initialization of the noise estimation (signal enhancement ICC) module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledLocAdv)
    {
        ps->psLocadv = TovixAlgCoreSpeechenhIccSigenhLocadvInit(psConfig, ps->psMemManagement, ps->psProfiler,
                                                                iFftOrder, iNumSubbands, fSampleRate, iFrameshift,
                                                                iNumMicInternal);
        if (ps->psLocadv == nullptr)
            return fail(ps, "Initialization of the advanced localization (signal enhancement ICC) module has not been "
                            "successful");
        TovixAlgCoreMessage("Initialization of the advanced localization (signal enhancement ICC) module has been "
                            "successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledCombPost)
    {
        // The tables must exist before the seat loop stores its first pointer. If the seat chains
        // are disabled they stay unallocated, and Process uses its plain copy branch instead.
        if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
            return fail(ps, nullptr);
        for (int r = 0; r < iNumRows; ++r)
            for (int s = 0; s < piNumTalkersPerRow[r]; ++s)
            {
                // Each seat gets its own chain and is told its row and position. When one fails,
                // the seats made before it are found through pppsCombpf and released by fail.
                ps->pppsCombpf[r][s] = TovixAlgCoreSpeechenhIccSigenhCombpfInit(
                    psConfig, ps->psMemManagement, ps->psProfiler, iFftOrder, iNumSubbands, fSampleRate, iFrameshift,
                    iNumMicInternal, iNumRows, piNumTalkersPerRow, r, s);
                if (ps->pppsCombpf[r][s] == nullptr)
                    return fail(ps, "Initialization of the combiner and postfilter (signal enhancement ICC) module "
                                    "has not been successful");
            }
        TovixAlgCoreMessage("Initialization of the combiner and postfilter (signal enhancement ICC) module has been "
                            "successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledTalkerSigSel)
    {
        // The selection has one input signal, the external talkers, and iNumExternalTalker is
        // passed by address as the one-element list of channel counts. The address is that of the
        // module's own field, so it stays valid for as long as the child lives.
        ps->psTalkerSigSel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                          "ICCPSigenhTalkerSigSel", "Talker signal selection",
                                                          iFrameshift, fSampleRate, iNumSubbands, 1,
                                                          &ps->iNumExternalTalker, iNumRows, piNumTalkersPerRow);
        if (ps->psTalkerSigSel == nullptr)
            return fail(ps, nullptr);
        // Every seat keeps its enhanced spectrum unless a key maps it (also
        // without a list: the selection's own order would put zeros and
        // external talkers over the seats).
        tTovixAlgCoreCommonSigsel* psSel = ps->psTalkerSigSel;
        // This fill must come before the table is read, otherwise it would wipe out the mappings
        // the configuration gives.
        for (int r = 0; r < iNumRows; ++r)
            for (int s = 0; s < piNumTalkersPerRow[r]; ++s)
            {
                psSel->ppiSignalMapping[r][s] = -2;
                psSel->ppiChannelMapping[r][s] = 0;
            }
        TovixAlgCoreParamTableRead(&kTalkerSigSelTable, ps, "", psConfig, iFrameshift, fSampleRate);
        // Checks every seat's pair after the read and hands it to the selection, including seats
        // that no key mentions. Signal and channel are corrected independently: with two external
        // talkers, signal 0 and channel 2 become signal 0 and channel 0, while signal 1 becomes -2
        // and keeps its channel.
        for (int r = 0; r < iNumRows; ++r)
            for (int s = 0; s < piNumTalkersPerRow[r]; ++s)
            {
                T_INT iSignal = psSel->ppiSignalMapping[r][s];
                if (iSignal < -2 || iSignal > 0)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Sigenh Talker Sigsel Signal Out In Mapping %d for Row %d and Pos %d is "
                                         "not available. Set to -2. ",
                                         int(iSignal), r, s);
                    iSignal = -2;
                }
                T_INT iChannel = psSel->ppiChannelMapping[r][s];
                if (iChannel < 0 || iChannel >= iNumExternalTalker)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Sigenh Talker Sigsel Channel Out In Mapping %d for Row %d and Pos %d is "
                                         "not available. Set to 0. ",
                                         int(iChannel), r, s);
                    iChannel = 0;
                }
                // The corrected values are local variables, so this call is what carries them into
                // the selection. Without it a rejected mapping would remain in force.
                TovixAlgCoreCommonSigselSetSelection(psSel, r, s, iSignal, iChannel);
            }
    }
    if (ps->bEnabledVad)
    {
        ps->psVad = TovixAlgCoreSpeechenhIccSigenhVadInit(psConfig, ps->psMemManagement, ps->psProfiler, iFftOrder,
                                                          iNumSubbands, fSampleRate, iFrameshift, iNumRows,
                                                          piNumTalkersPerRow);
        if (ps->psVad == nullptr)
            return fail(ps, "Initialization of the voice activity detection (signal enhancement ICC) module has not "
                            "been successful");
        TovixAlgCoreMessage("Initialization of the voice activity detection (signal enhancement ICC) module has been "
                            "successful",
                            TOVIX_MESSAGE_DEBUG);
        // This is only the starting value. Process loads the child's switch again in each frame in
        // which the seat chains run.
        ps->sTalkerActivity.bVadActive = ps->psVad->bActive;
    }
    else
        ps->sTalkerActivity.bVadActive = 0;
    return ps;
}

// The order of the stages matters: the seats need this frame's noise estimates, the selection
// overwrites finished seat outputs, and the voice detection has to judge what is finally sent on.
// ppbVoiceActive is both input and output, so the caller must pass the same flags again in the
// next frame.
void TovixAlgCoreSpeechenhIccSigenhProcess(tTovixAlgCoreSpeechenhIccSigenh* ps,
                                           tTovixAlgCoreComplex** ppcMic, T_FLOAT** ppfResFeedback,
                                           T_FLOAT** ppfResEcho, tTovixAlgCoreComplex** ppcExtTalk,
                                           tTovixAlgCoreComplex*** pppcOut, T_BOOL** ppbVoiceActive)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands, R = ps->iNumRows, iMics = ps->iNumMicInternal;
    tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker = &ps->sTalkerActivity;
    // Exactly one of the two calls is made per frame. When the switch is off, the estimation still
    // gets its BeginFrame call, because running seats go on reading its magnitude tables. The
    // bEnabled flag is tested first since the child pointer is null when the child was not built.
    if (ps->bEnabledNoiseest && TovixAlgCoreFieldLoad(&ps->psNoiseest->bActive))
        TovixAlgCoreCommonNoiseestProcess(ps->psNoiseest, ppcMic);
    else if (ps->bEnabledNoiseest)
        TovixAlgCoreCommonNoiseestBeginFrame(ps->psNoiseest);
    if (ps->bEnabledLocAdv && TovixAlgCoreFieldLoad(&ps->psLocadv->bActive))
        TovixAlgCoreSpeechenhIccSigenhLocadvProcess(ps->psLocadv, ppcMic);
    int n = 0;
    if (ps->bEnabledCombPost)
    {
        if (ps->bEnabledVad)
            psTalker->bVadActive = TovixAlgCoreFieldLoad(&ps->psVad->bActive);
        // The active seats are counted before any seat runs, so each chain sees the same total.
        // Flags of 1 and 0 in the first row and 1 in the second give 2.
        int iActive = 0;
        for (int r = 0; r < R; ++r)
            for (int s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
                iActive += ppbVoiceActive[r][s] ? 1 : 0;
        psTalker->iNumActiveTalkers = iActive;
        T_INT* piCount = psTalker->piNumActiveTalkersSbb;
        for (int r = 0; r < R; ++r)
            for (int s = 0; s < ps->piNumTalkersPerRow[r]; ++s, ++n)
            {
                tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat = ps->pppsCombpf[r][s];
                T_INT* piSeat = psTalker->pppiVoiceActiveSbb[r][s];
                // piNumActiveTalkersSbb holds, per bin, the sum of all seats' pppiVoiceActiveSbb
                // values. The seat's old values are taken out here and its new ones are added
                // after it has run, so during its own processing the count covers only the other
                // seats. With old values of 1, 0 and 1 in a bin, the first seat sees 1. Skipping
                // either half would make the count drift from frame to frame.
                for (int k = 0; k < K; ++k)
                    piCount[k] -= piSeat[k];
                if (TovixAlgCoreFieldLoad(&psSeat->bActive))
                {
                    TovixAlgCoreSpeechenhIccSigenhCombpfProcess(psSeat, psTalker, ppcMic, ppfResEcho, ppfResFeedback,
                                                                ps->psNoiseest->ppfSmoothedMag,
                                                                ps->psNoiseest->ppfNoiseEstMag, ppbVoiceActive[r][s],
                                                                pppcOut[r][s]);
                }
                else
                {
                    // A seat that does not run does not adapt: it counts zero.
                    TovixPalSet1DIntToZero(piSeat, K);
                    psTalker->ppiVoiceActive[r][s] = 0;
                    // The seat still needs an output, so it gets an unprocessed microphone. With 3
                    // microphones and 4 seats, the seats 0 to 3 receive microphones 0, 1, 2 and 0.
                    // The counter n advances for running seats too, so a seat's microphone does
                    // not depend on which others are switched off.
                    TovixPalCopy1DComplex(ppcMic[n % iMics], pppcOut[r][s], K);
                }
                // Done for both branches. A seat that was switched off has just been zeroed, so it
                // adds nothing and its earlier contribution is gone from the count.
                for (int k = 0; k < K; ++k)
                    piCount[k] += piSeat[k];
            }
    }
    else
    {
        for (int r = 0; r < R; ++r)
            for (int s = 0; s < ps->piNumTalkersPerRow[r]; ++s, ++n)
                TovixPalCopy1DComplex(ppcMic[n % iMics], pppcOut[r][s], K);
    }
    // Works in place on the seat outputs, after all seats have written them. A seat mapped to -2
    // keeps its enhanced spectrum, and one mapped to signal 0 gets the chosen external channel.
    if (ps->bEnabledTalkerSigSel && TovixAlgCoreFieldLoad(&ps->psTalkerSigSel->bActive))
    {
        tTovixAlgCoreComplex** pppcIn[1] = {ppcExtTalk};
        TovixAlgCoreCommonSigselProcessComplex(ps->psTalkerSigSel, pppcIn, pppcOut);
    }
    if (ps->bEnabledVad && TovixAlgCoreFieldLoad(&ps->psVad->bActive))
    {
        // Runs on the outputs after the selection, so a seat that carries an external talker is
        // judged by that talker's signal. The flags written here are the ones the seats read in
        // the next frame.
        TovixAlgCoreSpeechenhIccSigenhVadProcess(ps->psVad, pppcOut, ppbVoiceActive);
        psTalker->bVoiceActivityDetected = ps->psVad->bVoiceActivityDetected;
    }
    else
    {
        // Without a running detection every seat counts as active, so the chains are not held back
        // by flags that nobody updates. The overall detection result is nevertheless reported as
        // 0.
        for (int r = 0; r < R; ++r)
            TovixPalSet1DBoolToValue(ppbVoiceActive[r], ps->piNumTalkersPerRow[r], 1);
        psTalker->bVoiceActivityDetected = 0;
    }
}

// Resets the children that were built, in processing order. An error from the noise estimation or
// the localisation is returned at once, and the children after it then keep their state.
int TovixAlgCoreSpeechenhIccSigenhReset(tTovixAlgCoreSpeechenhIccSigenh* ps)
{
    int r = 0;
    if (ps->bEnabledNoiseest && (r = TovixAlgCoreCommonNoiseestReset(ps->psNoiseest)) != 0)
        return r;
    if (ps->bEnabledLocAdv && (r = TovixAlgCoreSpeechenhIccSigenhLocadvReset(ps->psLocadv)) != 0)
        return r;
    if (ps->bEnabledCombPost)
    {
        int iLast = 0;
        for (int row = 0; row < ps->iNumRows; ++row)
            for (int s = 0; s < ps->piNumTalkersPerRow[row]; ++s)
                iLast = TovixAlgCoreSpeechenhIccSigenhCombpfReset(ps->pppsCombpf[row][s]);
        if (iLast != 0)
            return iLast;
    }
    if (ps->bEnabledVad)
        return TovixAlgCoreSpeechenhIccSigenhVadReset(ps->psVad);
    return 0;
}

// Accepts null and returns 0 for it. The children go first because they were created with this
// module's memory management and profiler, which must still exist while they are released.
int TovixAlgCoreSpeechenhIccSigenhFree(tTovixAlgCoreSpeechenhIccSigenh* ps)
{
    if (ps == nullptr)
        return 0;
    freeChildren(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
