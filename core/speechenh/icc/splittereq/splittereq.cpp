#include "core/speechenh/icc/splittereq/splittereq.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEq tSe;
typedef tTovixAlgCoreSpeechenhIccLspsForListener tLspRec;
typedef tTovixAlgCoreSpeechenhIccListenersForTalker tTalkerRec;

const tTovixAlgCoreParam kEnables[] = {
    TOVIX_PARAM(tSe, bEnabledFreqshiftEqComb, "EnabledFreqshiftEqComb").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledNoiseDepGainControl, "EnabledNoiseDepGainControl").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledSplitter, "EnabledSplitter").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledFreqEqualizer, "EnabledFreqEqualizer").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledDeEsserFd, "EnabledDeEsserFd").byDefault(0).shape(),
    TOVIX_PARAM(tSe, bEnabledDecorrelation, "EnabledDecorrelation").byDefault(0).shape(),
};
const tTovixAlgCoreParamTable kEnablesTable = TOVIX_PARAM_TABLE("Splitter and equalizer sub-modules", kEnables);
const tTovixAlgCoreParamTable* const kTables[] = {&kEnablesTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSe, piCyclicTalkerRow, ps->iNumLspOut),
    TOVIX_MODULE_ARRAY(tSe, piCyclicTalkerPos, ps->iNumLspOut),
    TOVIX_MODULE_ARRAY(tSe, pfAverageNdgcGainInDb, 1),
    TOVIX_MODULE_ARRAY(tSe, ppcSplitterEqLspInternal, ps->iNumLspOut, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSe, "Splittereq", "Splitter and equalizer", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

T_BOOL readFlag(const tTovixAlgCoreConfig* psConfig, const char* pcKey, T_BOOL bDefault)
{
    T_BOOL b = bDefault;
    if (psConfig != nullptr)
        TovixAlgCoreConfigGetBool("", pcKey, &b, psConfig);
    return b;
}

// An int key: true with the value in *pi when present.
bool readInt(const tTovixAlgCoreConfig* psConfig, const char* pcKey, T_INT* pi)
{
    return psConfig != nullptr && TovixAlgCoreConfigGetInt("", pcKey, pi, psConfig) == 0;
}

// ------------------------------------------------------------ release

void freeSubmodules(tSe* ps)
{
    if (ps->psDecorr != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps->psDecorr);
    if (ps->psFreqEq != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(ps->psFreqEq);
    if (ps->psSplitter != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqSplitterFree(ps->psSplitter);
    if (ps->psNdgc != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps->psNdgc);
    if (ps->psFseqcomb != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps->psFseqcomb);
    if (ps->psDeEsserFd != nullptr)
        TovixAlgCoreCommonDeEsserFdFree(ps->psDeEsserFd);
    ps->psDecorr = nullptr;
    ps->psFreqEq = nullptr;
    ps->psSplitter = nullptr;
    ps->psNdgc = nullptr;
    ps->psFseqcomb = nullptr;
    ps->psDeEsserFd = nullptr;
}

void freeNdgcGains(tSe* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (ps->ppppfNdgcGain == nullptr)
        return;
    for (T_INT r = ps->iNumRows - 1; r >= 0; --r)
    {
        T_FLOAT*** pppfRow = ps->ppppfNdgcGain[r];
        if (pppfRow == nullptr)
            continue;
        for (T_INT p = ps->piNumListenersPerRow[r] - 1; p >= 0; --p)
            if (pppfRow[p] != nullptr)
                TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&pppfRow[p]), ps->ppsLspsForListener[r][p].iNumLsps,
                                         ps->iNumSubbands, sizeof(T_FLOAT), psMem);
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->ppppfNdgcGain[r]), ps->piNumListenersPerRow[r],
                                 sizeof(void*), psMem);
    }
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->ppppfNdgcGain), ps->iNumRows, sizeof(void*), psMem);
}

void freeTalkerMap(tSe* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (ps->ppsListenersForTalker == nullptr)
        return;
    for (T_INT r = ps->iNumRows - 1; r >= 0; --r)
    {
        tTalkerRec* psRow = ps->ppsListenersForTalker[r];
        if (psRow == nullptr)
            continue;
        for (T_INT t = ps->piNumTalkersPerRow[r] - 1; t >= 0; --t)
        {
            if (psRow[t].piListenerPos != nullptr)
                TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psRow[t].piListenerPos), psRow[t].iNumListeners,
                                         sizeof(T_INT), psMem);
            if (psRow[t].piListenerRow != nullptr)
                TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psRow[t].piListenerRow), psRow[t].iNumListeners,
                                         sizeof(T_INT), psMem);
        }
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->ppsListenersForTalker[r]), ps->piNumTalkersPerRow[r],
                                 sizeof(tTalkerRec), psMem);
    }
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->ppsListenersForTalker), ps->iNumRows, sizeof(void*),
                             psMem);
}

void freeListenerMap(tSe* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (ps->ppsLspsForListener == nullptr)
        return;
    for (T_INT r = ps->iNumRows - 1; r >= 0; --r)
    {
        tLspRec* psRow = ps->ppsLspsForListener[r];
        if (psRow == nullptr)
            continue;
        for (T_INT p = ps->piNumListenersPerRow[r] - 1; p >= 0; --p)
            if (psRow[p].piLsps != nullptr)
                TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psRow[p].piLsps), psRow[p].iNumLsps, sizeof(T_INT),
                                         psMem);
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->ppsLspsForListener[r]), ps->piNumListenersPerRow[r],
                                 sizeof(tLspRec), psMem);
    }
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->ppsLspsForListener), ps->iNumRows, sizeof(void*), psMem);
}

int releaseAll(tSe* ps)
{
    freeSubmodules(ps);
    freeNdgcGains(ps);
    freeTalkerMap(ps);
    freeListenerMap(ps);
    TovixAlgCoreSpeechenhIccFreeSeatSpectra(&ps->pppcFseqcombOutSpec, ps->iNumRows, ps->piNumTalkersPerRow,
                                            ps->iNumSubbands, ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

tSe* fail(tSe* ps)
{
    releaseAll(ps);
    return nullptr;
}

// ------------------------------------------------------------ seat maps

bool buildListenerMap(tSe* ps, const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_INT iLsp = ps->iNumLspOut;
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->ppsLspsForListener), ps->iNumRows, sizeof(void*),
                                  "ppsLspsForListener", psMem) != 0)
        return false;
    T_INT n = 0;  // running slot counter over all listeners
    char pcKey[96];
    for (T_INT r = 0; r < ps->iNumRows; ++r)
    {
        if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->ppsLspsForListener[r]), ps->piNumListenersPerRow[r],
                                      sizeof(tLspRec), "ppsLspsForListener", psMem) != 0)
            return false;
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
        {
            tLspRec* psRec = &ps->ppsLspsForListener[r][p];
            T_INT iNum = 1;
            TovixAlgCoreFormatString(pcKey, sizeof pcKey, "ListenerRow%dPos%dNumLoudspeakers", r, p);
            T_INT iRead = 0;
            if (readInt(psConfig, pcKey, &iRead))
            {
                if (iRead > iLsp)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Number of loudspeakers for listener (Row=%d, Pos=%d) exceeds the number of "
                                         "loudspeakers inputs. Set to %d.",
                                         r, p, iLsp);
                    iNum = iLsp;
                }
                else if (iRead < 0)
                {
                    iNum = iLsp < 1 ? iLsp : 1;
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Number of loudspeakers for listener (Row=%d, Pos=%d) is negative (%d). Set "
                                         "to %d.",
                                         r, p, iRead, iNum);
                }
                else
                    iNum = iRead;
            }
            else if (iNum > iLsp)
                iNum = iLsp;  // no loudspeaker at all: no slot
            psRec->iNumLsps = iNum;
            if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRec->piLsps), iNum, sizeof(T_INT), "piLsps",
                                          psMem) != 0)
            {
                psRec->iNumLsps = 0;
                return false;
            }
            for (T_INT s = 0; s < iNum; ++s)
            {
                const T_INT iDefault = n % iLsp;
                ++n;
                T_INT iIndex = iDefault;
                TovixAlgCoreFormatString(pcKey, sizeof pcKey, "ListenerRow%dPos%dLoudspeaker%d", r, p, s);
                if (readInt(psConfig, pcKey, &iRead))
                {
                    iIndex = iRead;
                    if (iRead > iLsp - 1)
                        iIndex = iLsp - 1;
                    else if (iRead < 0)
                        iIndex = iDefault;
                    if (iIndex != iRead)
                        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                             "Loudspeakers output %d for listener (Row=%d, Pos=%d, Mic=%d) does not "
                                             "exist. Set to %d.",
                                             iRead, r, p, s, iIndex);
                }
                psRec->piLsps[s] = iIndex;
            }
        }
    }
    return true;
}

bool buildTalkerMap(tSe* ps, const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_INT iRows = ps->iNumRows;
    const T_INT L = TovixAlgCoreSpeechenhIccSeatTotal(iRows, ps->piNumListenersPerRow);
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->ppsListenersForTalker), iRows, sizeof(void*),
                                  "ppsListenersForTalker", psMem) != 0)
        return false;
    // Entries as read and corrected, before the dropped ones leave the list.
    T_INT* piRows = nullptr;
    T_INT* piPos = nullptr;
    const T_INT iScratch = TovixAlgCoreAtLeastOne(L);
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&piRows), iScratch, sizeof(T_INT), "piScratchRows",
                                  psMem) != 0 ||
        TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&piPos), iScratch, sizeof(T_INT), "piScratchPos", psMem) !=
            0)
    {
        if (piRows != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&piRows), iScratch, sizeof(T_INT), psMem);
        return false;
    }
    bool bOk = true;
    char pcKey[96];
    for (T_INT r = 0; bOk && r < iRows; ++r)
    {
        if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->ppsListenersForTalker[r]),
                                      ps->piNumTalkersPerRow[r], sizeof(tTalkerRec), "ppsListenersForTalker",
                                      psMem) != 0)
        {
            bOk = false;
            break;
        }
        for (T_INT t = 0; bOk && t < ps->piNumTalkersPerRow[r]; ++t)
        {
            T_INT iNum = 1;
            T_INT iRead = 0;
            TovixAlgCoreFormatString(pcKey, sizeof pcKey, "TalkerRow%dPos%dNumListeners", r, t);
            if (readInt(psConfig, pcKey, &iRead))
            {
                if (iRead > L)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Number of listeners for talker (Row=%d, Pos=%d) exceeds the number of "
                                         "listeners. Set to %d.",
                                         r, t, L);
                    iNum = L;
                }
                else if (iRead < 0)
                {
                    iNum = L < 1 ? L : 1;
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Number of listeners for talker (Row=%d, Pos=%d) is negative (%d). Set to %d.",
                                         r, t, iRead, iNum);
                }
                else
                    iNum = iRead;
            }
            else if (iNum > L)
                iNum = L;
            T_INT iKept = 0;
            for (T_INT l = 0; l < iNum; ++l)
            {
                T_INT iRow = 0, iPos = 0;
                TovixAlgCoreFormatString(pcKey, sizeof pcKey, "TalkerRow%dPos%dListener%dRow", r, t, l);
                readInt(psConfig, pcKey, &iRow);
                TovixAlgCoreFormatString(pcKey, sizeof pcKey, "TalkerRow%dPos%dListener%dPos", r, t, l);
                readInt(psConfig, pcKey, &iPos);
                if (iRow < 0 || iRow > iRows - 1)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Row number of listener %d for talker (Row=%d, Pos=%d) not available. Set to %d",
                                         l, r, t, iRows - 1);
                    iRow = iRows - 1;
                }
                const T_INT iInRow = ps->piNumListenersPerRow[iRow];
                if (iInRow < 1)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Listener %d for talker (Row=%d, Pos=%d): row %d has no listener seats. "
                                         "Entry dropped.",
                                         l, r, t, iRow);
                    continue;
                }
                if (iPos < 0 || iPos > iInRow - 1)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Position number of listener %d for talker (Row=%d, Pos=%d) not available. "
                                         "Set to %d.",
                                         l, r, t, iInRow - 1);
                    iPos = iInRow - 1;
                }
                piRows[iKept] = iRow;
                piPos[iKept] = iPos;
                ++iKept;
            }
            tTalkerRec* psRec = &ps->ppsListenersForTalker[r][t];
            psRec->iNumListeners = iKept;
            if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRec->piListenerRow), iKept, sizeof(T_INT),
                                          "piListenerRow", psMem) != 0 ||
                TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRec->piListenerPos), iKept, sizeof(T_INT),
                                          "piListenerPos", psMem) != 0)
            {
                bOk = false;
                break;
            }
            for (T_INT l = 0; l < iKept; ++l)
            {
                psRec->piListenerRow[l] = piRows[l];
                psRec->piListenerPos[l] = piPos[l];
            }
        }
    }
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&piPos), iScratch, sizeof(T_INT), psMem);
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&piRows), iScratch, sizeof(T_INT), psMem);
    return bOk;
}

bool buildNdgcGains(tSe* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->ppppfNdgcGain), ps->iNumRows, sizeof(void*),
                                  "ppppfNdgcGain", psMem) != 0)
        return false;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
    {
        if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->ppppfNdgcGain[r]), ps->piNumListenersPerRow[r],
                                      sizeof(void*), "ppppfNdgcGain", psMem) != 0)
            return false;
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
        {
            const T_INT iSlots = ps->ppsLspsForListener[r][p].iNumLsps;
            if (iSlots < 1)
                continue;
            if (TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&ps->ppppfNdgcGain[r][p]), iSlots, ps->iNumSubbands,
                                          sizeof(T_FLOAT), "ppppfNdgcGain", psMem) != 0)
                return false;
        }
    }
    return true;
}

void setNdgcGainsToUnity(tSe* ps)
{
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            if (ps->ppppfNdgcGain[r][p] != nullptr)
                for (T_INT s = 0; s < ps->ppsLspsForListener[r][p].iNumLsps; ++s)
                    TovixPalSet1DFloatToValue(ps->ppppfNdgcGain[r][p][s], ps->iNumSubbands, 1.0f);
}

// Logs the outcome of one sub-module's creation; false when it failed.
bool created(const void* pv, const char* pcWhat)
{
    TovixAlgCoreMessagef(pv != nullptr ? TOVIX_MESSAGE_DEBUG : TOVIX_MESSAGE_ERROR,
                         "Initialization of the %s module has %sbeen successful", pcWhat, pv != nullptr ? "" : "not ");
    return pv != nullptr;
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEq* TovixAlgCoreSpeechenhIccSplitterEqInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumSubbands, T_INT iNumMicInternal, T_INT iNumLspOut, T_INT iNumRows, const T_INT* piNumTalkersPerRow,
    const T_INT* piNumListenersPerRow, T_INT iNumRefMusic)
{
    TovixAlgCoreMessage("Initialization of the ICC equalizer module...", TOVIX_MESSAGE_DEBUG);
    if (iNumRows < 0 || iNumLspOut < 0 || iNumSubbands < 0 ||
        !TovixAlgCoreSpeechenhIccSeatCountsValid(iNumRows, piNumTalkersPerRow) ||
        !TovixAlgCoreSpeechenhIccSeatCountsValid(iNumRows, piNumListenersPerRow))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Splitter and equalizer: %d seat rows, %d loudspeakers, %d subbands or a negative seat "
                             "count per row cannot be used.",
                             iNumRows, iNumLspOut, iNumSubbands);
        return nullptr;
    }
    tSe* ps = TovixAlgCoreModuleCreate<tSe>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMicInternal = iNumMicInternal;
    ps->iNumRefMusic = iNumRefMusic;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumRows = iNumRows;
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    ps->piNumListenersPerRow = piNumListenersPerRow;

    TovixAlgCoreParamTableSetDefaults(&kEnablesTable, ps);
    TovixAlgCoreParamTableRead(&kEnablesTable, ps, "", psConfig, iFrameshift, fSampleRate);
    const T_BOOL bMagnitudeEq = readFlag(psConfig, "EnabledMagnitudeEq", 1);
    const T_BOOL bPhaseEq = readFlag(psConfig, "EnabledPhaseEq", 1);
    const T_BOOL bSigenh = readFlag(psConfig, "EnabledSigenh", 1);
    const T_BOOL bNoiseest = readFlag(psConfig, "EnabledSigenhNoiseest", 1);

    if (ps->bEnabledNoiseDepGainControl && (!bSigenh || !bNoiseest))
    {
        ps->bEnabledNoiseDepGainControl = 0;
        TovixAlgCoreMessage("ICC NDGC cannot work without the noise estimation of ICC signal enhancement. NDGC "
                            "deactivated.",
                            TOVIX_MESSAGE_WARNING);
    }
    if (ps->bEnabledSplitter && (!bSigenh || !bNoiseest))
    {
        ps->bEnabledSplitter = 0;
        TovixAlgCoreMessage("ICC splitter cannot work without the noise estimation of ICC signal enhancement. "
                            "Splitter deactivated.",
                            TOVIX_MESSAGE_WARNING);
    }
    if (ps->bEnabledFreqEqualizer && !bMagnitudeEq && !bPhaseEq)
    {
        ps->bEnabledFreqEqualizer = 0;
        TovixAlgCoreMessage("ICC frequency domain magnitude and phase EQ disabled. Disabled entire frequency domain "
                            "EQ module.",
                            TOVIX_MESSAGE_WARNING);
    }

    if (TovixAlgCoreSpeechenhIccAllocSeatSpectra(&ps->pppcFseqcombOutSpec, iNumRows, piNumTalkersPerRow, iNumSubbands,
                                                 "pppcFseqcombOutSpec", ps->psMemManagement) != 0 ||
        TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 || !buildListenerMap(ps, psConfig) ||
        !buildTalkerMap(ps, psConfig) || !buildNdgcGains(ps))
        return fail(ps);
    setNdgcGainsToUnity(ps);
    for (T_INT k = 0; k < iNumLspOut; ++k)
    {
        T_INT iRow = -1, iPos = -1;
        if (!TovixAlgCoreSpeechenhIccSeatAt(iNumRows, piNumTalkersPerRow, k, &iRow, &iPos))
            iRow = iPos = -1;
        ps->piCyclicTalkerRow[k] = iRow;
        ps->piCyclicTalkerPos[k] = iPos;
    }

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    if (ps->bEnabledFreqshiftEqComb)
    {
        ps->psFseqcomb = TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(psConfig, psMem, psProf, iNumRows,
                                                                       piNumTalkersPerRow, iFftOrder, iNumSubbands,
                                                                       fSampleRate, iFrameshift);
        if (ps->psFseqcomb != nullptr)
            ps->psFseqcomb->bActive = readFlag(psConfig, "ActiveSplitterEqFseqcomb", ps->psFseqcomb->bActive);
        if (!created(ps->psFseqcomb, "frequency shift equalizer combination"))
            return fail(ps);
    }
    if (ps->bEnabledNoiseDepGainControl)
    {
        ps->psNdgc = TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(psConfig, psMem, psProf, ps->ppsLspsForListener,
                                                               iNumMicInternal, iFftOrder, iNumSubbands, fSampleRate,
                                                               iFrameshift, iNumRows, piNumListenersPerRow,
                                                               iNumRefMusic);
        if (ps->psNdgc != nullptr)
            ps->psNdgc->bActive = readFlag(psConfig, "ActiveSplitterEqNoiseDepGainControl", ps->psNdgc->bActive);
        if (!created(ps->psNdgc, "noise dependent gain control"))
            return fail(ps);
    }
    if (ps->bEnabledSplitter)
    {
        ps->psSplitter = TovixAlgCoreSpeechenhIccSplitterEqSplitterInit(
            psConfig, psMem, psProf, ps->ppsLspsForListener, ps->ppsListenersForTalker, iNumSubbands, fSampleRate,
            iFrameshift, iNumLspOut, iNumRows, piNumTalkersPerRow, piNumListenersPerRow);
        if (ps->psSplitter != nullptr)
            ps->psSplitter->bActive = readFlag(psConfig, "ActiveSplitterEqAdaptiveSplitter", ps->psSplitter->bActive);
        if (!created(ps->psSplitter, "adaptive splitter"))
            return fail(ps);
    }
    if (ps->bEnabledFreqEqualizer)
    {
        ps->psFreqEq = TovixAlgCoreSpeechenhIccSplitterEqFreqeqInit(psConfig, psMem, psProf, iFrameshift, fSampleRate,
                                                                   iNumLspOut, iNumSubbands, iFftOrder);
        if (!created(ps->psFreqEq, "frequency domain equalizer"))
            return fail(ps);
    }
    if (ps->bEnabledDeEsserFd)
    {
        ps->psDeEsserFd = TovixAlgCoreCommonDeEsserFdInit(psMem, psProf, psConfig, "DeEsserFd", iFrameshift,
                                                          fSampleRate, iNumLspOut, iNumSubbands, iFftOrder);
        if (!created(ps->psDeEsserFd, "frequency domain de-esser"))
            return fail(ps);
    }
    if (ps->bEnabledDecorrelation)
    {
        ps->psDecorr = TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(psConfig, psMem, psProf, iNumLspOut, iFftOrder,
                                                                   iNumSubbands, fSampleRate, iFrameshift);
        if (ps->psDecorr != nullptr)
            ps->psDecorr->bActive = readFlag(psConfig, "ActiveSplitterEqDecorrelation", ps->psDecorr->bActive);
        if (!created(ps->psDecorr, "loudspeaker signal decorrelation"))
            return fail(ps);
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqProcess(tTovixAlgCoreSpeechenhIccSplitterEq* ps, T_FLOAT** ppfMicMagnitudes,
                                               T_BOOL** ppbVoiceActive, const T_BOOL* pbDecorrNoiseInjection,
                                               tTovixAlgCoreComplex*** pppcTalkerSigEnhSpec,
                                               tTovixAlgCoreComplex** ppcMusicReference,
                                               tTovixAlgCoreComplex** ppcLspEqSpec,
                                               tTovixAlgCoreComplex** ppcLspOutUncorrSpec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    const T_INT L = ps->iNumLspOut;
    // The sub-modules' switches of this frame, each read once.
    const bool bFseqcomb = ps->psFseqcomb != nullptr && TovixAlgCoreFieldLoad(&ps->psFseqcomb->bActive) != 0;
    const bool bNdgc = ps->psNdgc != nullptr && TovixAlgCoreFieldLoad(&ps->psNdgc->bActive) != 0;
    const bool bSplitter = ps->psSplitter != nullptr && TovixAlgCoreFieldLoad(&ps->psSplitter->bActive) != 0;
    const bool bFreqEq = ps->psFreqEq != nullptr && TovixAlgCoreFieldLoad(&ps->psFreqEq->bActive) != 0;
    const bool bDeEsser = ps->psDeEsserFd != nullptr && TovixAlgCoreFieldLoad(&ps->psDeEsserFd->bActive) != 0;
    const bool bDecorr = ps->psDecorr != nullptr && TovixAlgCoreFieldLoad(&ps->psDecorr->bActive) != 0;

    if (bFseqcomb)
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(ps->psFseqcomb, pppcTalkerSigEnhSpec,
                                                          ps->pppcFseqcombOutSpec);
    else
        for (T_INT r = 0; r < ps->iNumRows; ++r)
            for (T_INT t = 0; t < ps->piNumTalkersPerRow[r]; ++t)
                TovixPalCopy1DComplex(pppcTalkerSigEnhSpec[r][t], ps->pppcFseqcombOutSpec[r][t], K);

    if (bNdgc)
        TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(ps->psNdgc, ppfMicMagnitudes, ppcMusicReference,
                                                      ps->ppppfNdgcGain, ps->pfAverageNdgcGainInDb);

    if (bSplitter)
        TovixAlgCoreSpeechenhIccSplitterEqSplitterProcess(ps->psSplitter, ppbVoiceActive, ps->ppppfNdgcGain,
                                                          ps->pfAverageNdgcGainInDb, ps->pppcFseqcombOutSpec,
                                                          ps->ppcSplitterEqLspInternal);
    else
        for (T_INT k = 0; k < L; ++k)
        {
            if (ps->piCyclicTalkerRow[k] >= 0)
                TovixPalCopy1DComplex(ps->pppcFseqcombOutSpec[ps->piCyclicTalkerRow[k]][ps->piCyclicTalkerPos[k]],
                                      ps->ppcSplitterEqLspInternal[k], K);
            else
                TovixPalSet1DComplexToZero(ps->ppcSplitterEqLspInternal[k], K);
        }

    if (bFreqEq)
        TovixAlgCoreSpeechenhIccSplitterEqFreqeqProcess(ps->psFreqEq, ps->ppcSplitterEqLspInternal);
    if (bDeEsser)
        TovixAlgCoreCommonDeEsserFdProcess(ps->psDeEsserFd, ps->ppcSplitterEqLspInternal);

    if (bDecorr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(ps->psDecorr, ps->ppcSplitterEqLspInternal, ppcLspEqSpec,
                                                        ppcLspOutUncorrSpec, pbDecorrNoiseInjection);
    else
        for (T_INT k = 0; k < L; ++k)
        {
            TovixPalCopy1DComplex(ps->ppcSplitterEqLspInternal[k], ppcLspEqSpec[k], K);
            TovixPalSet1DComplexToZero(ppcLspOutUncorrSpec[k], K);
        }
}

int TovixAlgCoreSpeechenhIccSplitterEqReset(tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    for (T_INT k = 0; k < ps->iNumLspOut; ++k)
        TovixPalSet1DComplexToZero(ps->ppcSplitterEqLspInternal[k], ps->iNumSubbands);
    setNdgcGainsToUnity(ps);
    if (ps->psFseqcomb != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombReset(ps->psFseqcomb);
    if (ps->psNdgc != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqNDGCReset(ps->psNdgc);
    if (ps->psSplitter != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqSplitterReset(ps->psSplitter);
    if (ps->psFreqEq != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqFreqeqReset(ps->psFreqEq);
    if (ps->psDecorr != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrReset(ps->psDecorr);
    if (ps->psDeEsserFd != nullptr)
        TovixAlgCoreCommonDeEsserFdReset(ps->psDeEsserFd);
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqFree(tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    if (ps == nullptr)
        return 0;
    return releaseAll(ps);
}
