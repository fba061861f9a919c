/*
 * Turns the talker spectra of one frame into loudspeaker spectra by running a chain of optional
 * stages, and builds the seat maps that steer them. Init reads the switches, drops stages whose
 * prerequisites are off, builds the listener and talker maps and the gain arrays, and then creates
 * the sub-modules. Process hands pppcFseqcombOutSpec from the talker stage to the splitter, whose
 * output ppcSplitterEqLspInternal is equalised and de-essed in place before the decorrelation or a
 * plain copy fills the outputs. The gain control and the splitter receive pointers to the maps
 * owned here, so the maps must be complete before those two are created and must outlive them.
 * Every failure in Init after the module is created goes through one release path that copes with
 * partly built state.
 */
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

// The sub-modules' enable keys, "Enabled" and the sub-module, written
// "Enabled sub-module".
#define SE_ENABLE(field, name) TOVIX_PARAM(tSe, field, "Enabled" name).written("Enabled " name).column(30).shape()
// These switches decide whether Init creates a sub-module at all, while the activity switches
// further down only bypass one that exists. Init may clear three of the fields again after reading
// them, so a 1 in the configuration does not guarantee that the stage exists.
const tTovixAlgCoreParam kEnables[] = {
    SE_ENABLE(bEnabledFreqshiftEqComb, "FreqshiftEqComb").byDefault(1),
    SE_ENABLE(bEnabledNoiseDepGainControl, "NoiseDepGainControl").byDefault(1),
    SE_ENABLE(bEnabledSplitter, "Splitter").byDefault(1),
    SE_ENABLE(bEnabledFreqEqualizer, "FreqEqualizer").byDefault(1),
    SE_ENABLE(bEnabledDeEsserFd, "DeEsserFd").byDefault(0),
    SE_ENABLE(bEnabledDecorrelation, "Decorrelation").byDefault(0),
};
#undef SE_ENABLE
const tTovixAlgCoreParamTable kEnablesTable = TOVIX_PARAM_TABLE("Splitter and equalizer sub-modules", kEnables);

// The neighbours' switches the stages depend on.
const tTovixAlgCoreParam kNeighbours[] = {
    TOVIX_PARAM(tSe, bEnabledMagnitudeEq, "EnabledMagnitudeEq").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledPhaseEq, "EnabledPhaseEq").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledSigenh, "EnabledSigenh").byDefault(1).shape(),
    TOVIX_PARAM(tSe, bEnabledSigenhNoiseest, "EnabledSigenhNoiseest").byDefault(1).shape(),
};
// Init reads these before it creates any stage. They are not switches of this module: they only
// tell which of its stages have the inputs they depend on.
const tTovixAlgCoreParamTable kNeighboursTable =
    TOVIX_PARAM_TABLE("Splitter and equalizer prerequisites", kNeighbours);

// Each sub-module's activity switch, an entry of one element while the
// sub-module exists (none without it): "ActiveSplitterEq" and the
// sub-module, written "Active SplitterEq sub-module".
#define SE_ACTIVE(module, name) \
    TOVIX_PARAM_ARRAY_MEMBER(tSe, module, bActive, "ActiveSplitterEq" name, 1).written("Active SplitterEq " name)
// The entries live inside the sub-modules, reached through their pointers, so an entry can be read
// only after its sub-module has been created. Process also loads bActive of the equaliser and the
// de-esser, but these have no entry in this table.
const tTovixAlgCoreParam kActive[] = {
    SE_ACTIVE(psFseqcomb, "Fseqcomb").byDefault(1),
    SE_ACTIVE(psNdgc, "NoiseDepGainControl").byDefault(1),
    SE_ACTIVE(psSplitter, "AdaptiveSplitter").byDefault(1),
    SE_ACTIVE(psDecorr, "Decorrelation").byDefault(1),
};
#undef SE_ACTIVE
const tTovixAlgCoreParamTable kActiveTable = TOVIX_PARAM_TABLE("Splitter and equalizer activity", kActive);
enum
{
    // These values index kActive directly, so they must follow the order of its entries. Inserting
    // an entry in the middle without renumbering would make readActive set the switch of another
    // sub-module.
    kActiveFseqcomb = 0,
    kActiveNdgc = 1,
    kActiveSplitter = 2,
    kActiveDecorr = 3
};

// The seat maps' counts, per seat (checked by the module with its own
// messages once read).
const tTovixAlgCoreParam kSeatCounts[] = {
    TOVIX_PARAM_PACKED_MEMBER(tSe, psListenerSeats, iNumLsps, "ListenerRow%dPos%dNumLoudspeakers", ps->iNumRows,
                              ps->piNumListenersPerRow[row])
        .range(0, 64).ownerChecks().shape().written("Listener Row%d Pos%d NumLoudspeakers"),
    TOVIX_PARAM_PACKED_MEMBER(tSe, psTalkerSeats, iNumListeners, "TalkerRow%dPos%dNumListeners", ps->iNumRows,
                              ps->piNumTalkersPerRow[row])
        .range(0, 64).ownerChecks().shape().written("Talker Row%d Pos%d NumListeners"),
};
// One read fills the counts of both maps. The limits that depend on the configuration, the number
// of loudspeakers and the number of listener seats, are applied later by checkedCount while each
// map is built.
const tTovixAlgCoreParamTable kSeatCountsTable = TOVIX_PARAM_TABLE("Seat map counts", kSeatCounts);

// The lists of the seat in the view, under the seat's prefix.
const tTovixAlgCoreParam kListenerSlots[] = {
    TOVIX_PARAM_ARRAY(tSe, sView.piLsps, "%pLoudspeaker%d", ps->sView.iNumLsps)
        .range(0, 63)
        .ownerChecks()
        .written("%p Loudspeaker%d"),
};
// The array and its length both come from sView, so a seat must be selected before this table is
// read. With an empty view the length is 0 and there is nothing to read.
const tTovixAlgCoreParamTable kListenerSlotsTable =
    TOVIX_PARAM_TABLE("Loudspeakers of a listener seat", kListenerSlots);
const tTovixAlgCoreParam kTalkerListeners[] = {
    TOVIX_PARAM_ARRAY(tSe, sView.piListenerRow, "%pListener%dRow", ps->sView.iNumListeners)
        .range(0, 63).ownerChecks().written("%p Listener %d Row"),
    TOVIX_PARAM_ARRAY(tSe, sView.piListenerPos, "%pListener%dPos", ps->sView.iNumListeners)
        .range(0, 63).ownerChecks().written("%p Listener %d Pos"),
};
// Row and position of an entry are read as two parallel lists with one common length. While the
// map is being built, sView points to scratch lists here; after a later seat selection it points
// to the lists of the record itself.
const tTovixAlgCoreParamTable kTalkerListenersTable =
    TOVIX_PARAM_TABLE("Listeners of a talker seat", kTalkerListeners);

const tTovixAlgCoreParamTable* const kTables[] = {&kEnablesTable,    &kNeighboursTable,    &kActiveTable,
                                                  &kSeatCountsTable, &kListenerSlotsTable, &kTalkerListenersTable};

// The sizes are expressions on ps, evaluated when the arrays are allocated, so Init has to store
// all counts and the per-row pointers first. The seat blocks hold at least one record even when
// there are no seats, and the two arrays of row pointers only point into those blocks.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSe, piCyclicTalkerRow, ps->iNumLspOut),
    TOVIX_MODULE_ARRAY(tSe, piCyclicTalkerPos, ps->iNumLspOut),
    TOVIX_MODULE_ARRAY(tSe, pfAverageNdgcGainInDb, 1),
    TOVIX_MODULE_ARRAY(tSe, ppcSplitterEqLspInternal, ps->iNumLspOut, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tSe, ppsLspsForListener, ps->iNumRows),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tSe, ppsListenersForTalker, ps->iNumRows),
    TOVIX_MODULE_ARRAY(
        tSe, psListenerSeats,
        TovixAlgCoreAtLeastOne(TovixAlgCoreSpeechenhIccSeatTotal(ps->iNumRows, ps->piNumListenersPerRow))),
    TOVIX_MODULE_ARRAY(tSe, psTalkerSeats,
                       TovixAlgCoreAtLeastOne(TovixAlgCoreSpeechenhIccSeatTotal(ps->iNumRows, ps->piNumTalkersPerRow))),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSe, "Splittereq", "Splitter and equalizer", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// One sub-module's activity switch, read once the sub-module exists.
void readActive(const tSe* ps, int iEntry, const tTovixAlgCoreConfig* psConfig)
{
    // The value is written into the sub-module itself through the pointer in ps, so that pointer
    // must not be null. Init therefore calls this only after checking the result of the creation.
    TovixAlgCoreParamRead(&kActive[iEntry], const_cast<tSe*>(ps), "", psConfig, ps->iFrameshift, ps->fSampleRate);
}

// ------------------------------------------------------------ release

void freeSubmodules(tSe* ps)
{
    // Sub-modules go before the maps because the gain control and the splitter were given pointers
    // to them. Each one is tested for null, since Init may stop halfway or leave a disabled stage
    // uncreated.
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
    // Clearing the pointers keeps a second pass from releasing the same sub-module twice.
    ps->psDecorr = nullptr;
    ps->psFreqEq = nullptr;
    ps->psSplitter = nullptr;
    ps->psNdgc = nullptr;
    ps->psFseqcomb = nullptr;
    ps->psDeEsserFd = nullptr;
}

// Frees from the inside out: the slot arrays of each listener, then the row of pointers that held
// them, then the outer array. The sizes are taken from the listener map, so this must run while
// the seat records still exist and their slot counts are the ones used for the allocation.
void freeNdgcGains(tSe* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (ps->ppppfNdgcGain == nullptr)
        return;
    for (T_INT r = ps->iNumRows - 1; r >= 0; --r)
    {
        T_FLOAT*** pppfRow = ps->ppppfNdgcGain[r];
        // A missing row means that buildNdgcGains stopped before it. A null entry within a row is
        // also normal, because listeners without slots get no array.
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

// Releases only the lists inside the records; the block of records belongs to the module arrays.
// Walking the flat block instead of the row pointers means this also works when Init failed before
// pointRows had run.
void freeTalkerMap(tSe* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (ps->psTalkerSeats == nullptr)
        return;
    for (T_INT n = TovixAlgCoreSpeechenhIccSeatTotal(ps->iNumRows, ps->piNumTalkersPerRow) - 1; n >= 0; --n)
    {
        tTalkerRec* psRec = &ps->psTalkerSeats[n];
        // The two lists are tested separately because the allocation may have succeeded for the
        // rows and failed for the positions. Both were requested with the count now stored in the
        // record.
        if (psRec->piListenerPos != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psRec->piListenerPos), psRec->iNumListeners,
                                     sizeof(T_INT), psMem);
        if (psRec->piListenerRow != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psRec->piListenerRow), psRec->iNumListeners,
                                     sizeof(T_INT), psMem);
    }
}

// Like the talker map, this frees the list of each record and leaves the block itself alone.
// Records that were never reached have a null list and are skipped, whatever count was read for
// them.
void freeListenerMap(tSe* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (ps->psListenerSeats == nullptr)
        return;
    for (T_INT n = TovixAlgCoreSpeechenhIccSeatTotal(ps->iNumRows, ps->piNumListenersPerRow) - 1; n >= 0; --n)
    {
        tLspRec* psRec = &ps->psListenerSeats[n];
        if (psRec->piLsps != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&psRec->piLsps), psRec->iNumLsps, sizeof(T_INT), psMem);
    }
}

// The order matters: first the users of the maps, then the gains that take their sizes from the
// listener map, then the lists and spectra. The module itself is destroyed last because every
// earlier step still reads counts, pointers and the memory management from ps.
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

// Lets Init release everything and return null in a single statement. ps must not be used
// afterwards.
tSe* fail(tSe* ps)
{
    releaseAll(ps);
    return nullptr;
}

// ------------------------------------------------------------ seat maps

// Row pointers into a block of records, row after row.
template <typename R>
void pointRows(R** ppsRows, R* psBlock, T_INT iNumRows, const T_INT* piSeatsPerRow)
{
    // With 2, 0 and 3 seats per row the pointers go to records 0, 2 and 2. A row without seats
    // thus shares its address with the next row, or points just past the used records, so a row
    // may only be indexed below its own seat count.
    T_INT n = 0;
    for (T_INT r = 0; r < iNumRows; ++r)
    {
        ppsRows[r] = &psBlock[n];
        n += piSeatsPerRow[r];
    }
}

// A seat map's count as read, within 0 .. iMax; pcWhat, pcSeat and
// pcOfWhat name it in the warnings.
T_INT checkedCount(T_INT iRead, T_INT iMax, const char* pcWhat, const char* pcSeat, const char* pcOfWhat, T_INT r,
                   T_INT p)
{
    // With a limit of 4, a read value of 6 becomes 4, -2 becomes 1, and 0 stays 0, because a seat
    // with an empty list is allowed.
    if (iRead > iMax)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Number of %s for %s (Row=%d, Pos=%d) exceeds the number of %s. Set to %d.", pcWhat,
                             pcSeat, r, p, pcOfWhat, iMax);
        return iMax;
    }
    if (iRead < 0)
    {
        // The replacement for a negative count is one entry, but it must not exceed the limit
        // either: with a limit of 0 the result is 0.
        const T_INT iUsed = iMax < 1 ? iMax : 1;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Number of %s for %s (Row=%d, Pos=%d) is negative (%d). Set to %d.",
                             pcWhat, pcSeat, r, p, iRead, iUsed);
        return iUsed;
    }
    return iRead;
}

// Both maps' counts: one per seat where the file has none, never more than
// there can be.
void readSeatCounts(tSe* ps, const tTovixAlgCoreConfig* psConfig)
{
    const T_INT iLsp = ps->iNumLspOut;
    const T_INT L = TovixAlgCoreSpeechenhIccSeatTotal(ps->iNumRows, ps->piNumListenersPerRow);
    const T_INT iTalkers = TovixAlgCoreSpeechenhIccSeatTotal(ps->iNumRows, ps->piNumTalkersPerRow);
    // These defaults depend on the configuration, so they are set here by hand before the table is
    // read. They are 1, or 0 when there is no loudspeaker or no listener seat to refer to.
    for (T_INT n = 0; n < L; ++n)
        ps->psListenerSeats[n].iNumLsps = iLsp < 1 ? iLsp : 1;
    for (T_INT n = 0; n < iTalkers; ++n)
        ps->psTalkerSeats[n].iNumListeners = L < 1 ? L : 1;
    TovixAlgCoreParamTableRead(&kSeatCountsTable, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
}

// Builds the slot list of every listener seat in three steps: correct the count, fill in default
// loudspeakers, then read the configuration over them and repair what is out of range. Afterwards
// every stored index lies within 0 .. iNumLspOut - 1, so it can be used as an array index without
// another test. Returns false when an allocation fails; lists built so far stay attached to their
// records for the release.
bool buildListenerMap(tSe* ps, const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_INT iLsp = ps->iNumLspOut;
    pointRows(ps->ppsLspsForListener, ps->psListenerSeats, ps->iNumRows, ps->piNumListenersPerRow);
    T_INT n = 0;  // running slot counter over all listeners
    char pcPrefix[96];
    bool bOk = true;
    for (T_INT r = 0; bOk && r < ps->iNumRows; ++r)
    {
        for (T_INT p = 0; p < ps->piNumListenersPerRow[r]; ++p)
        {
            tLspRec* psRec = &ps->ppsLspsForListener[r][p];
            const T_INT iNum =
                checkedCount(psRec->iNumLsps, iLsp, "loudspeakers", "listener", "loudspeakers inputs", r, p);
            // The corrected count must be stored before the seat is selected, because the view
            // copies it from the record and the table read takes its length from there.
            psRec->iNumLsps = iNum;
            if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psRec->piLsps), iNum, sizeof(T_INT), "piLsps",
                                          psMem) != 0)
            {
                // The count goes back to 0 so that it agrees with the list that could not be
                // allocated.
                psRec->iNumLsps = 0;
                bOk = false;
                break;
            }
            // By default the slots take the outputs in turn over all seats.
            const T_INT n0 = n;
            // With 4 loudspeakers and two listeners of 3 slots each, the first gets 0, 1, 2 and
            // the second 3, 0, 1. The modulo cannot divide by zero: the count is capped at iLsp,
            // so the loop body runs only when there is at least one loudspeaker.
            for (T_INT s = 0; s < iNum; ++s)
                psRec->piLsps[s] = n++ % iLsp;
            TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(ps, false, r, p, false, pcPrefix, sizeof pcPrefix);
            TovixAlgCoreParamTableRead(&kListenerSlotsTable, ps, pcPrefix, psConfig, ps->iFrameshift,
                                       ps->fSampleRate);
            for (T_INT s = 0; s < iNum; ++s)
            {
                // Too large an index is clamped to the last loudspeaker, while a negative one
                // falls back to the slot's default. With 4 loudspeakers, a 9 becomes 3, and a -1
                // in slot 1 of a listener whose slots began at n0 = 3 becomes (3 + 1) % 4 = 0.
                const T_INT iRead = psRec->piLsps[s];
                T_INT iIndex = iRead;
                if (iRead > iLsp - 1)
                    iIndex = iLsp - 1;
                else if (iRead < 0)
                    iIndex = (n0 + s) % iLsp;
                if (iIndex != iRead)
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Loudspeakers output %d for listener (Row=%d, Pos=%d, Mic=%d) does not "
                                         "exist. Set to %d.",
                                         iRead, r, p, s, iIndex);
                psRec->piLsps[s] = iIndex;
            }
        }
    }
    // The view still refers to the last seat that was read; clearing it leaves no seat selected.
    ps->sView = tTovixAlgCoreSpeechenhIccSplitterEqSeatView{};
    return bOk;
}

// Builds the listener list of every talker seat. Entries are read into scratch lists, corrected
// and compacted there, and only then copied into lists of the exact final length, because an entry
// may have to be dropped. Afterwards each (row, position) pair names an existing listener seat.
// Duplicate pairs are kept as they are.
bool buildTalkerMap(tSe* ps, const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_INT iRows = ps->iNumRows;
    const T_INT L = TovixAlgCoreSpeechenhIccSeatTotal(iRows, ps->piNumListenersPerRow);
    pointRows(ps->ppsListenersForTalker, ps->psTalkerSeats, iRows, ps->piNumTalkersPerRow);
    // Entries as read and corrected, before the dropped ones leave the list.
    T_INT* piRows = nullptr;
    T_INT* piPos = nullptr;
    // checkedCount limits each talker's count to L, so one pair of lists of this size serves all
    // talkers. The lower bound of one keeps the request from being empty when there are no
    // listener seats.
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
    char pcPrefix[96];
    for (T_INT r = 0; bOk && r < iRows; ++r)
    {
        for (T_INT t = 0; bOk && t < ps->piNumTalkersPerRow[r]; ++t)
        {
            tTalkerRec* psRec = &ps->ppsListenersForTalker[r][t];
            // The capped count stays local for now, since the number of entries that survive is
            // known only after the checks below.
            const T_INT iNum = checkedCount(psRec->iNumListeners, L, "listeners", "talker", "listeners", r, t);
            // The entries go to the scratch lists first (row 0, position 0
            // where the file has none).
            for (T_INT l = 0; l < iNum; ++l)
                piRows[l] = piPos[l] = 0;
            TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(ps, true, r, t, false, pcPrefix, sizeof pcPrefix);
            // The selection has just filled the view from the record, whose lists are not
            // allocated yet and whose count is still the one read from the configuration. All
            // three fields are therefore redirected to the scratch lists and the capped count
            // before the table is read.
            ps->sView.piListenerRow = piRows;
            ps->sView.piListenerPos = piPos;
            ps->sView.iNumListeners = iNum;
            TovixAlgCoreParamTableRead(&kTalkerListenersTable, ps, pcPrefix, psConfig, ps->iFrameshift,
                                       ps->fSampleRate);
            T_INT iKept = 0;
            for (T_INT l = 0; l < iNum; ++l)
            {
                T_INT iRow = piRows[l], iPos = piPos[l];
                // The row must be corrected before anything else, since it indexes
                // piNumListenersPerRow just below. There is at least one row here, because the
                // talker being processed sits in one.
                if (iRow < 0 || iRow > iRows - 1)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Row number of listener %d for talker (Row=%d, Pos=%d) not available. Set to %d",
                                         l, r, t, iRows - 1);
                    iRow = iRows - 1;
                }
                const T_INT iInRow = ps->piNumListenersPerRow[iRow];
                // No position can be valid in an empty row, so the entry is dropped instead of
                // being moved to a listener in another row. This also applies to the default entry
                // when row 0 has no listeners.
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
                // Compacting in place is possible because iKept never runs ahead of l. With 2 rows
                // holding 0 and 3 listeners, the entries (5, 0), (0, 0) and (1, 7) become (1, 0),
                // dropped and (1, 2), which leaves two entries.
                piRows[iKept] = iRow;
                piPos[iKept] = iPos;
                ++iKept;
            }
            // From here on the count describes the lists about to be allocated, so the release
            // passes the right size even if only the first of the two succeeds.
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
    // The view still points to the scratch lists, which are freed next, so it has to be cleared
    // here. The loops leave by break on failure and reach this point too, so the scratch lists are
    // released in both cases.
    ps->sView = tTovixAlgCoreSpeechenhIccSplitterEqSeatView{};
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&piPos), iScratch, sizeof(T_INT), psMem);
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&piRows), iScratch, sizeof(T_INT), psMem);
    return bOk;
}

// Allocates the gains as [row][listener][slot][subband]. The slot dimension comes from the
// listener map, so buildListenerMap must have corrected the counts first. A false return may leave
// part of the structure allocated; freeNdgcGains takes it down by skipping null entries.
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
            // A listener without slots keeps a null entry, which both the release and
            // setNdgcGainsToUnity test for.
            if (iSlots < 1)
                continue;
            if (TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&ps->ppppfNdgcGain[r][p]), iSlots, ps->iNumSubbands,
                                          sizeof(T_FLOAT), "ppppfNdgcGain", psMem) != 0)
                return false;
        }
    }
    return true;
}

// A gain of 1.0 in every subband leaves the signal unchanged. The splitter is given these gains
// even when the noise dependent gain control is off, so they need this neutral value from the
// start.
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

// Points sView at the lists of one seat, so that the parameter tables for a single seat can read
// or write them, and builds the key prefix of that seat. Returns 0, or -1 when the seat does not
// exist. The view refers to the lists of the map and does not copy them, so a change made through
// it changes the map.
int TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(tTovixAlgCoreSpeechenhIccSplitterEq* ps, bool bTalker, int iRow,
                                                 int iPos, bool bWritten, char* pcPrefix, int iSize)
{
    tTovixAlgCoreSpeechenhIccSplitterEqSeatView* psView = &ps->sView;
    // The chosen half of the view is emptied before the range check, so after a failed selection
    // the tables find a length of 0 and not the previous seat. The other half is left as it was.
    if (bTalker)
    {
        psView->piListenerRow = psView->piListenerPos = nullptr;
        psView->iNumListeners = 0;
    }
    else
    {
        psView->piLsps = nullptr;
        psView->iNumLsps = 0;
    }
    const T_INT* piSeats = bTalker ? ps->piNumTalkersPerRow : ps->piNumListenersPerRow;
    // The row is tested before it is used to look up the number of seats, so the order of these
    // conditions matters. On failure pcPrefix is not written.
    if (iRow < 0 || iRow >= ps->iNumRows || iPos < 0 || iPos >= piSeats[iRow])
        return -1;
    if (bTalker)
    {
        tTalkerRec* psRec = &ps->ppsListenersForTalker[iRow][iPos];
        ps->sView.piListenerRow = psRec->piListenerRow;
        ps->sView.piListenerPos = psRec->piListenerPos;
        ps->sView.iNumListeners = psRec->iNumListeners;
    }
    else
    {
        tLspRec* psRec = &ps->ppsLspsForListener[iRow][iPos];
        ps->sView.piLsps = psRec->piLsps;
        ps->sView.iNumLsps = psRec->iNumLsps;
    }
    // For the talker seat in row 1, position 0, the key form is "TalkerRow1Pos0" and the written
    // form is "Talker Row1 Pos0". A caller that needs only the view may pass null for the prefix.
    if (pcPrefix != nullptr)
    {
        if (bWritten)
            TovixAlgCoreFormatString(pcPrefix, iSize, "%s Row%d Pos%d", bTalker ? "Talker" : "Listener", iRow, iPos);
        else
            TovixAlgCoreFormatString(pcPrefix, iSize, "%sRow%dPos%d", bTalker ? "Talker" : "Listener", iRow, iPos);
    }
    return 0;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqGetType()
{
    return &kType;
}

// Returns a module that is ready for Process, or null. A single enabled sub-module that cannot be
// created makes the whole call fail. The two per-row arrays are kept as pointers and are read
// again in Process and during the release, so the caller must keep them alive and unchanged as
// long as the module exists.
tTovixAlgCoreSpeechenhIccSplitterEq* TovixAlgCoreSpeechenhIccSplitterEqInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumSubbands, T_INT iNumMicInternal, T_INT iNumLspOut, T_INT iNumRows, const T_INT* piNumTalkersPerRow,
    const T_INT* piNumListenersPerRow, T_INT iNumRefMusic)
{
    TovixAlgCoreMessage("Initialization of the ICC equalizer module...", TOVIX_MESSAGE_DEBUG);
    // Negative dimensions are refused before anything is allocated, so a plain return is enough
    // here. Zero rows, loudspeakers or subbands pass this check.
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
    tSe* ps = TovixAlgCoreSpeechenhIccSplitterEqCreate<tSe>(&kType, psMemParent, psProfilerParent, iFftOrder,
                                                            iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    // From here on ps carries the dimensions. The size expressions of the arrays and parameter
    // tables read them from ps, and so does the release, so they come before the first step that
    // can fail.
    ps->iNumMicInternal = iNumMicInternal;
    ps->iNumRefMusic = iNumRefMusic;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumRows = iNumRows;
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    ps->piNumListenersPerRow = piNumListenersPerRow;

    TovixAlgCoreParamTableSetDefaults(&kEnablesTable, ps);
    TovixAlgCoreParamTableRead(&kEnablesTable, ps, "", psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableSetDefaults(&kNeighboursTable, ps);
    TovixAlgCoreParamTableRead(&kNeighboursTable, ps, "", psConfig, iFrameshift, fSampleRate);
    const T_BOOL bMagnitudeEq = ps->bEnabledMagnitudeEq;
    const T_BOOL bPhaseEq = ps->bEnabledPhaseEq;
    const T_BOOL bSigenh = ps->bEnabledSigenh;
    const T_BOOL bNoiseest = ps->bEnabledSigenhNoiseest;

    // Clearing the field is all it takes to remove a stage, since the creation further down tests
    // the same field. The stage needs both neighbours, so switching off either the signal
    // enhancement or its noise estimation is enough to drop it.
    if (ps->bEnabledNoiseDepGainControl && (!bSigenh || !bNoiseest))
    {
        ps->bEnabledNoiseDepGainControl = 0;
        TovixAlgCoreMessage("ICC NDGC cannot work without the noise estimation of ICC signal enhancement. NDGC "
                            "deactivated.",
                            TOVIX_MESSAGE_WARNING);
    }
    // The splitter has the same requirement as the gain control. When it is dropped, Process takes
    // its other branch and copies one talker to each loudspeaker.
    if (ps->bEnabledSplitter && (!bSigenh || !bNoiseest))
    {
        ps->bEnabledSplitter = 0;
        TovixAlgCoreMessage("ICC splitter cannot work without the noise estimation of ICC signal enhancement. "
                            "Splitter deactivated.",
                            TOVIX_MESSAGE_WARNING);
    }
    // Unlike the two stages above, the equaliser is dropped only when both of its parts are off;
    // either the magnitude or the phase part alone keeps it.
    if (ps->bEnabledFreqEqualizer && !bMagnitudeEq && !bPhaseEq)
    {
        ps->bEnabledFreqEqualizer = 0;
        TovixAlgCoreMessage("ICC frequency domain magnitude and phase EQ disabled. Disabled entire frequency domain "
                            "EQ module.",
                            TOVIX_MESSAGE_WARNING);
    }

    if (TovixAlgCoreSpeechenhIccAllocSeatSpectra(&ps->pppcFseqcombOutSpec, iNumRows, piNumTalkersPerRow, iNumSubbands,
                                                 "pppcFseqcombOutSpec", ps->psMemManagement) != 0 ||
        TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    // The arrays had to exist first, because the counts are read straight into the seat records.
    // The gains come after the listener map, which fixes their slot counts.
    readSeatCounts(ps, psConfig);
    if (!buildListenerMap(ps, psConfig) ||
        !buildTalkerMap(ps, psConfig) || !buildNdgcGains(ps))
        return fail(ps);
    setNdgcGainsToUnity(ps);
    // Precomputes which talker each loudspeaker plays when the splitter does not run, so Process
    // needs no seat search per frame. A row of -1 marks a loudspeaker for which no talker seat was
    // found.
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
    // The stages below share one pattern: create the sub-module, read its activity switch if there
    // is one in kActive, then log the outcome. The switch is read before the outcome is checked,
    // which is why it needs its own null test.
    if (ps->bEnabledFreqshiftEqComb)
    {
        ps->psFseqcomb = TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(psConfig, psMem, psProf, iNumRows,
                                                                       piNumTalkersPerRow, iFftOrder, iNumSubbands,
                                                                       fSampleRate, iFrameshift);
        if (ps->psFseqcomb != nullptr)
            readActive(ps, kActiveFseqcomb, psConfig);
        if (!created(ps->psFseqcomb, "frequency shift equalizer combination"))
            return fail(ps);
    }
    if (ps->bEnabledNoiseDepGainControl)
    {
        // The gain control keeps working on the listener map built above, whose slot counts also
        // give the shape of the gain arrays that it fills in Process.
        ps->psNdgc = TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(psConfig, psMem, psProf, ps->ppsLspsForListener,
                                                               iNumMicInternal, iFftOrder, iNumSubbands, fSampleRate,
                                                               iFrameshift, iNumRows, piNumListenersPerRow,
                                                               iNumRefMusic);
        if (ps->psNdgc != nullptr)
            readActive(ps, kActiveNdgc, psConfig);
        if (!created(ps->psNdgc, "noise dependent gain control"))
            return fail(ps);
    }
    if (ps->bEnabledSplitter)
    {
        // Both maps are handed over after their indices have been corrected, together with the
        // same seat counts they were built from.
        ps->psSplitter = TovixAlgCoreSpeechenhIccSplitterEqSplitterInit(
            psConfig, psMem, psProf, ps->ppsLspsForListener, ps->ppsListenersForTalker, iNumSubbands, fSampleRate,
            iFrameshift, iNumLspOut, iNumRows, piNumTalkersPerRow, piNumListenersPerRow);
        if (ps->psSplitter != nullptr)
            readActive(ps, kActiveSplitter, psConfig);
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
            readActive(ps, kActiveDecorr, psConfig);
        if (!created(ps->psDecorr, "loudspeaker signal decorrelation"))
            return fail(ps);
    }
    // The frequency domain stages that were disabled or dropped simply have null pointers at this
    // point, and Process and Reset treat that as a normal state.
    return ps;
}

// Processes one frame. Each stage runs only if it exists and is active, and where a later stage
// depends on its output, a substitute fills the same buffer. Later stages therefore never need to
// know which earlier ones ran.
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
    // Taking each switch once into a local keeps the frame consistent: a change made at run time
    // takes effect at the next frame and cannot flip a decision halfway through this one.
    const bool bNdgc = ps->psNdgc != nullptr && TovixAlgCoreFieldLoad(&ps->psNdgc->bActive) != 0;
    const bool bSplitter = ps->psSplitter != nullptr && TovixAlgCoreFieldLoad(&ps->psSplitter->bActive) != 0;
    const bool bFreqEq = ps->psFreqEq != nullptr && TovixAlgCoreFieldLoad(&ps->psFreqEq->bActive) != 0;
    const bool bDeEsser = ps->psDeEsserFd != nullptr && TovixAlgCoreFieldLoad(&ps->psDeEsserFd->bActive) != 0;
    const bool bDecorr = ps->psDecorr != nullptr && TovixAlgCoreFieldLoad(&ps->psDecorr->bActive) != 0;

    // Without this stage the talker spectra are copied unchanged, because both the splitter and
    // its substitute read pppcFseqcombOutSpec and not the input.
    if (bFseqcomb)
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(ps->psFseqcomb, pppcTalkerSigEnhSpec,
                                                          ps->pppcFseqcombOutSpec);
    else
        for (T_INT r = 0; r < ps->iNumRows; ++r)
            for (T_INT t = 0; t < ps->piNumTalkersPerRow[r]; ++t)
                TovixPalCopy1DComplex(pppcTalkerSigEnhSpec[r][t], ps->pppcFseqcombOutSpec[r][t], K);

    // There is no other branch: if this stage does not run, the gains keep their present contents,
    // which are 1.0 after Init or Reset until the stage first writes them.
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
            // The row is tested before it is used as an index. A loudspeaker without a talker is
            // set to zero so that it does not repeat the spectrum of an earlier frame.
            if (ps->piCyclicTalkerRow[k] >= 0)
                TovixPalCopy1DComplex(ps->pppcFseqcombOutSpec[ps->piCyclicTalkerRow[k]][ps->piCyclicTalkerPos[k]],
                                      ps->ppcSplitterEqLspInternal[k], K);
            else
                TovixPalSet1DComplexToZero(ps->ppcSplitterEqLspInternal[k], K);
        }

    // The equaliser and the de-esser take the loudspeaker spectra as their only signal argument
    // and work on them in place, so skipping either needs no copy.
    if (bFreqEq)
        TovixAlgCoreSpeechenhIccSplitterEqFreqeqProcess(ps->psFreqEq, ps->ppcSplitterEqLspInternal);
    if (bDeEsser)
        TovixAlgCoreCommonDeEsserFdProcess(ps->psDeEsserFd, ps->ppcSplitterEqLspInternal);

    // The decorrelation is given both output arrays. Without it the loudspeaker spectra are copied
    // to the output, and the second output is set to zero so that the caller does not pick up
    // values from an earlier frame.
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

// Brings the signal state back to its starting point without rebuilding anything: the maps, the
// fallback talkers and the enable fields are not touched here. Sub-modules that exist are reset
// even if they are currently inactive, so they start afresh when switched on again.
int TovixAlgCoreSpeechenhIccSplitterEqReset(tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    for (T_INT k = 0; k < ps->iNumLspOut; ++k)
        TovixPalSet1DComplexToZero(ps->ppcSplitterEqLspInternal[k], ps->iNumSubbands);
    // The gains return to 1.0, as after Init, so that gains from before the reset do not act on
    // the next frames when the gain control is inactive.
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
    // Null is accepted and counts as success, so a caller can pass on the result of a failed Init.
    // Otherwise ps is invalid after this call.
    if (ps == nullptr)
        return 0;
    return releaseAll(ps);
}
