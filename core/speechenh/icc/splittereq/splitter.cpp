/*
 * Mixes talker spectra into listener-seat spectra and those into loudspeaker spectra, once per
 * frame. Init reads the switches, allocates the per-seat buffers, precomputes the fallback routes
 * and creates loss control last. Process then runs in a fixed order: attenuations, attenuated
 * talker copies, distribution I (talkers to seats), distribution II (seats to loudspeakers,
 * weighted with the NDGC gains), each stage reading the buffer the previous one wrote. Either
 * distribution can be switched off, and its fallback route then feeds the next stage. The seat
 * counts and the two routing maps are borrowed from the caller and have to outlive the module.
 */
#include "core/speechenh/icc/splittereq/splitter.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_lanes.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqSplitter tSp;

// All switches default to on. A distribution runs only when both its Enabled and its Active switch
// are nonzero; loss control has only the Enabled one here, because its bActive lives in its own
// module.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSp, bEnabledLossControl, "EnabledLossControl")
        .written("Enabled LossControl")
        .column(33)
        .byDefault(1)
        .shape(),
    TOVIX_PARAM(tSp, bEnabledMapTalkerToListener, "EnabledMapTalkerToListener")
        .written("Enabled MapTalkerToListener")
        .column(33)
        .byDefault(1)
        .shape(),
    TOVIX_PARAM(tSp, bEnabledMapListenerSpeaker, "EnabledMapListenerSpeaker")
        .written("Enabled MapListenerSpeaker")
        .column(33)
        .byDefault(1)
        .shape(),
    TOVIX_PARAM(tSp, bActiveMapTalkerToListener, "ActiveMapTalkerToListener")
        .written("Active MapTalkerToListener")
        .byDefault(1),
    TOVIX_PARAM(tSp, bActiveMapListenerSpeaker, "ActiveMapListenerSpeaker")
        .written("Active MapListenerSpeaker")
        .byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Adaptive splitter settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Evaluated against ps, so iNumRows, piNumListenersPerRow and iNumLspOut have to be set before the
// arrays are allocated and must not change while they exist.
#define SP_L TovixAlgCoreSpeechenhIccSeatTotal(ps->iNumRows, ps->piNumListenersPerRow)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSp, piFallbackTalkerRow, SP_L),
    TOVIX_MODULE_ARRAY(tSp, piFallbackTalkerPos, SP_L),
    TOVIX_MODULE_ARRAY(tSp, piFallbackListenerRow, ps->iNumLspOut),
    TOVIX_MODULE_ARRAY(tSp, piFallbackListenerPos, ps->iNumLspOut),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSp, "Splitter", "Adaptive splitter", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Covers the ragged tables, which kArrays does not list. Also runs after an Init that stopped
// halfway: the helpers return at once for a table that is still null.
void releaseOwn(tSp* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    TovixAlgCoreSpeechenhIccFreeSeatSpectra(&ps->pppcSplitterInSpecAtt, ps->iNumRows, ps->piNumTalkersPerRow,
                                            ps->iNumSubbands, psMem);
    TovixAlgCoreSpeechenhIccFreeSeatSpectra(&ps->pppcListenerSpec, ps->iNumRows, ps->piNumListenersPerRow,
                                            ps->iNumSubbands, psMem);
    TovixAlgCoreSpeechenhIccFreeSeatFloats(&ps->ppfLossControlAtt, ps->iNumRows, ps->piNumTalkersPerRow, psMem);
}

// Gives Init a single exit for failures after creation; always returns null so that the caller can
// return its result directly.
tSp* fail(tSp* ps)
{
    TovixAlgCoreSpeechenhIccSplitterEqSplitterFree(ps);
    return nullptr;
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqSplitterGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqSplitter* TovixAlgCoreSpeechenhIccSplitterEqSplitterInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener,
    tTovixAlgCoreSpeechenhIccListenersForTalker** ppsListenersForTalker, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumLspOut, T_INT iNumRows, const T_INT* piNumTalkersPerRow,
    const T_INT* piNumListenersPerRow)
{
    TovixAlgCoreMessage("Initialization of the ICC Adaptive Splitter module...", TOVIX_MESSAGE_DEBUG);
    // Checked before anything is created, so a plain return leaves nothing to release. Zero
    // subbands, outputs, rows or seats all pass.
    if (iNumSubbands < 0 || iNumLspOut < 0 || !TovixAlgCoreSpeechenhIccSeatCountsValid(iNumRows, piNumTalkersPerRow) ||
        !TovixAlgCoreSpeechenhIccSeatCountsValid(iNumRows, piNumListenersPerRow))
        return nullptr;
    tSp* ps = TovixAlgCoreModuleCreate<tSp>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumRows = iNumRows;
    // Only the pointers are kept. Process and the release helpers read the counts again later, so
    // the tables must stay unchanged for as long as the module lives.
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    ps->piNumListenersPerRow = piNumListenersPerRow;
    ps->ppsLspsForListener = ppsLspsForListener;
    ps->ppsListenersForTalker = ppsListenersForTalker;
    // Defaults go in before the file is read, since setting them afterwards would overwrite what
    // was read.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The chain stops at the first failure. Attenuations start at 1, which leaves a talker's level
    // unchanged.
    if (TovixAlgCoreSpeechenhIccAllocSeatSpectra(&ps->pppcSplitterInSpecAtt, iNumRows, piNumTalkersPerRow,
                                                 iNumSubbands, "pppcSplitterInSpecAtt", psMem) != 0 ||
        TovixAlgCoreSpeechenhIccAllocSeatFloats(&ps->ppfLossControlAtt, iNumRows, piNumTalkersPerRow, 1.0f,
                                                "ppfLossControlAtt", psMem) != 0 ||
        TovixAlgCoreSpeechenhIccAllocSeatSpectra(&ps->pppcListenerSpec, iNumRows, piNumListenersPerRow, iNumSubbands,
                                                 "pppcListenerSpec", psMem) != 0 ||
        TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);

    // Fallback I: listener position p of every row takes talker seat p in
    // seat order (wrapping over the rows that have talkers).
    int l = 0;
    for (T_INT r = 0; r < iNumRows; ++r)
    {
        // l counts listener seats across all rows while p restarts in each row. With talkers 2 and
        // 1 and listeners 2 and 3, row 0 gets talker seats (0,0) and (0,1), and row 1 gets (0,0),
        // (0,1) and (1,0).
        for (T_INT p = 0; p < piNumListenersPerRow[r]; ++p, ++l)
        {
            T_INT iRow = -1, iPos = -1;
            // Without any talker seat both entries are -1, which Process takes as "add nothing".
            if (!TovixAlgCoreSpeechenhIccSeatAt(iNumRows, piNumTalkersPerRow, p, &iRow, &iPos))
                iRow = iPos = -1;
            ps->piFallbackTalkerRow[l] = iRow;
            ps->piFallbackTalkerPos[l] = iPos;
        }
    }
    // Fallback II: loudspeaker k takes listener seat k in seat order.
    for (T_INT k = 0; k < iNumLspOut; ++k)
    {
        T_INT iRow = -1, iPos = -1;
        // Outputs beyond the last seat start over: with listeners 1 and 2, outputs 0 to 3 take
        // (0,0), (1,0), (1,1) and (0,0). Without listener seats the entry is -1 and the output
        // stays silent on this route.
        if (!TovixAlgCoreSpeechenhIccSeatAt(iNumRows, piNumListenersPerRow, k, &iRow, &iPos))
            iRow = iPos = -1;
        ps->piFallbackListenerRow[k] = iRow;
        ps->piFallbackListenerPos[k] = iPos;
    }

    if (ps->bEnabledLossControl)
    {
        // Loss control gets this module's memory context and profiler as parents, so it is created
        // after them and freed before them.
        ps->psLosscontrol = TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolInit(
            psConfig, ps->psMemManagement, ps->psProfiler, fSampleRate, iFrameshift, iNumRows, piNumTalkersPerRow);
        if (ps->psLosscontrol == nullptr)
            return fail(ps);
    }
    return ps;
}

namespace
{
// Listener seat (lr, lp) of distribution I: 0 plus the attenuated spectrum of
// every talker that lists the seat, added in the order of the talkers and
// of their lists (a talker listing the seat twice counts twice).  Up to
// kMaxSources sources are summed eight floats at a time with the sum kept in
// a register, so the seat is written once instead of once per talker; the
// additions per float are the same and in the same order.
const int kMaxSources = 64;
TOVIX_PAL_LANES_INLINE void sumListener(const tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps, T_INT lr, T_INT lp,
                                        tTovixAlgCoreComplex* pcListener)
{
    const T_INT K = ps->iNumSubbands;
    const float* apSrc[kMaxSources];
    int n = 0;
    bool bAll = true;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT t = 0; t < ps->piNumTalkersPerRow[r]; ++t)
        {
            const tTovixAlgCoreSpeechenhIccListenersForTalker* psT = &ps->ppsListenersForTalker[r][t];
            for (T_INT e = 0; e < psT->iNumListeners; ++e)
            {
                // The row and position must both match. There is no break after a hit, which is
                // what makes a repeated entry count again.
                if (psT->piListenerRow[e] != lr || psT->piListenerPos[e] != lp)
                    continue;
                // The 65th match no longer fits and only clears the flag; the list collected so
                // far is then not used at all.
                if (n < kMaxSources)
                    apSrc[n++] = reinterpret_cast<const float*>(ps->pppcSplitterInSpecAtt[r][t]);
                else
                    bAll = false;
            }
        }
    if (!bAll)
    {
        // More sources than the list holds: one pass per source.
        TovixPalSet1DComplexToZero(pcListener, K);
        // Visits the sources in the same order as the search above, so both paths add them in the
        // same sequence.
        for (T_INT r = 0; r < ps->iNumRows; ++r)
            for (T_INT t = 0; t < ps->piNumTalkersPerRow[r]; ++t)
            {
                const tTovixAlgCoreSpeechenhIccListenersForTalker* psT = &ps->ppsListenersForTalker[r][t];
                for (T_INT e = 0; e < psT->iNumListeners; ++e)
                    if (psT->piListenerRow[e] == lr && psT->piListenerPos[e] == lp)
                        TovixPalAdd1DComplexTo1DComplex(ps->pppcSplitterInSpecAtt[r][t], pcListener, K);
            }
        return;
    }
    // Each complex value is handled as two neighbouring floats, so K subbands make 2K floats and
    // real and imaginary parts are summed alike.
    float* y = reinterpret_cast<float*>(pcListener);
    const T_INT iFloats = 2 * K;
    T_INT i = 0;
    // Only full groups are taken here: K = 5 gives 10 floats, of which this loop writes 0 to 7 and
    // the next one 8 and 9. With n = 0 the sum stays 0, so a seat no talker lists is still
    // overwritten with silence.
    for (; i + kLanes <= iFloats; i += kLanes)
    {
        tLanes acc = TOVIX_LANES_SPLAT(0.0f);
        for (int j = 0; j < n; ++j)
            acc += TOVIX_LANES_LOAD(apSrc[j] + i);
        TOVIX_LANES_STORE(y + i, acc);
    }
    for (; i < iFloats; ++i)
    {
        float acc = 0.0f;
        for (int j = 0; j < n; ++j)
            acc += apSrc[j][i];
        y[i] = acc;
    }
}

// Every listener seat, compiled for every x86-64 and for AVX2 (pal_lanes.h).
TOVIX_PAL_LANES_INLINE void sumListeners(const tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps)
{
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            sumListener(ps, r, p, ps->pppcListenerSpec[r][p]);
}

void sumListenersPlain(const tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps)
{
    sumListeners(ps);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
// The same inlined body built with AVX2 instructions. A processor without them would fault here,
// so the call has to stay behind the instruction-set test in Process.
TOVIX_PAL_LANES_AVX2_FN void sumListenersAvx2(const tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps)
{
    sumListeners(ps);
}
#endif
}  // namespace

// ppbVoiceActive and pfExtraAttInDb only go to loss control, and ppppfNdgcGain is read only while
// distribution II is on. The talker spectra stay unmodified because the attenuation is applied to
// the module's own copy, while ppcLspSpec is written from scratch.
void TovixAlgCoreSpeechenhIccSplitterEqSplitterProcess(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps,
                                                       T_BOOL** ppbVoiceActive, T_FLOAT**** ppppfNdgcGain,
                                                       const T_FLOAT* pfExtraAttInDb,
                                                       tTovixAlgCoreComplex*** pppcTalkerSpec,
                                                       tTovixAlgCoreComplex** ppcLspSpec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    const T_INT R = ps->iNumRows;
    const T_INT* piTalkers = ps->piNumTalkersPerRow;
    const T_INT* piListeners = ps->piNumListenersPerRow;

    // Switches of this frame, each read once.
    const bool bLoss = ps->psLosscontrol != nullptr && TovixAlgCoreFieldLoad(&ps->psLosscontrol->bActive) != 0;
    const bool bMapI =
        ps->bEnabledMapTalkerToListener != 0 && TovixAlgCoreFieldLoad(&ps->bActiveMapTalkerToListener) != 0;
    const bool bMapII =
        ps->bEnabledMapListenerSpeaker != 0 && TovixAlgCoreFieldLoad(&ps->bActiveMapListenerSpeaker) != 0;

    // With distribution I each listener seat is written whole below.
    if (!bMapI)
        for (T_INT r = 0; r < R; ++r)
            for (T_INT p = 0; p < piListeners[r]; ++p)
                TovixPalSet1DComplexToZero(ps->pppcListenerSpec[r][p], K);
    // Both routes to the loudspeakers only add, and several seats may share an output, so each
    // output has to start at zero.
    for (T_INT k = 0; k < ps->iNumLspOut; ++k)
        TovixPalSet1DComplexToZero(ppcLspSpec[k], K);

    if (bLoss)
    {
        // Exactly one row with two talkers takes the dedicated two-talker routine; two rows with
        // one talker each take the general one.
        if (R == 1 && piTalkers[0] == 2)
            TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolProcessTwoTalkers(ps->psLosscontrol, ppbVoiceActive,
                                                                                  pfExtraAttInDb,
                                                                                  ps->ppfLossControlAtt);
        else
            TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolProcess(ps->psLosscontrol, ppbVoiceActive,
                                                                         pfExtraAttInDb, ps->ppfLossControlAtt);
    }
    else
    {
        // Replaces factors left from an earlier frame, so the table reads 1 while loss control is
        // off.
        for (T_INT r = 0; r < R; ++r)
            TovixPalSet1DFloatToValue(ps->ppfLossControlAtt[r], piTalkers[r], 1.0f);
    }

    // Loss control and distribution I.
    for (T_INT r = 0; r < R; ++r)
    {
        for (T_INT t = 0; t < piTalkers[r]; ++t)
        {
            tTovixAlgCoreComplex* pcAtt = ps->pppcSplitterInSpecAtt[r][t];
            if (bLoss)
                TovixPalMult1DComplexWithScalarToDest(pppcTalkerSpec[r][t], pcAtt, ps->ppfLossControlAtt[r][t], K);
            else
                TovixPalCopy1DComplex(pppcTalkerSpec[r][t], pcAtt, K);
        }
    }
    if (bMapI)
    {
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
        // Chosen at run time. Without an AVX2 build the preprocessor drops this test and the plain
        // call stands alone.
        if (TovixPalLanesIsa() == TOVIX_PAL_LANES_AVX2)
            sumListenersAvx2(ps);
        else
#endif
            sumListenersPlain(ps);
    }
    if (!bMapI)
    {
        // l has to run in the same seat order as in Init and advance for seats without a talker
        // too, or later seats would read another seat's route.
        int l = 0;
        for (T_INT r = 0; r < R; ++r)
            for (T_INT p = 0; p < piListeners[r]; ++p, ++l)
                if (ps->piFallbackTalkerRow[l] >= 0)
                    TovixPalAdd1DComplexTo1DComplex(
                        ps->pppcSplitterInSpecAtt[ps->piFallbackTalkerRow[l]][ps->piFallbackTalkerPos[l]],
                        ps->pppcListenerSpec[r][p], K);
    }

    // Distribution II.
    if (bMapII)
    {
        for (T_INT r = 0; r < R; ++r)
        {
            for (T_INT p = 0; p < piListeners[r]; ++p)
            {
                const tTovixAlgCoreSpeechenhIccLspsForListener* psL = &ps->ppsLspsForListener[r][p];
                // Slot s picks both the gain curve and, through piLsps, the output. A seat with
                // two slots adds its spectrum to two outputs with separate gains; one without
                // slots is not heard on this route.
                for (T_INT s = 0; s < psL->iNumLsps; ++s)
                    TovixPalMultAcc1DComplexWith1DFloat(ps->pppcListenerSpec[r][p], ppppfNdgcGain[r][p][s],
                                                        ppcLspSpec[psL->piLsps[s]], K);
            }
        }
    }
    else
    {
        // This route applies no NDGC gains: each output receives one seat's spectrum as it is.
        for (T_INT k = 0; k < ps->iNumLspOut; ++k)
            if (ps->piFallbackListenerRow[k] >= 0)
                TovixPalAdd1DComplexTo1DComplex(
                    ps->pppcListenerSpec[ps->piFallbackListenerRow[k]][ps->piFallbackListenerPos[k]], ppcLspSpec[k],
                    K);
    }
}

int TovixAlgCoreSpeechenhIccSplitterEqSplitterReset(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps)
{
    // Process rebuilds the seat and loudspeaker spectra in each frame, so only loss control needs
    // a reset here.
    if (ps->psLosscontrol != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolReset(ps->psLosscontrol);
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqSplitterFree(tTovixAlgCoreSpeechenhIccSplitterEqSplitter* ps)
{
    // Null is accepted and counts as success.
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // Loss control goes first because it was created under this module's memory context, which the
    // destroy call below ends. The pointer is still null when Init failed earlier or loss control
    // is disabled.
    if (ps->psLosscontrol != nullptr)
    {
        iResult = TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(ps->psLosscontrol);
        ps->psLosscontrol = nullptr;
    }
    if (iResult == 0)
        releaseOwn(ps);
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iDeinit;
}
