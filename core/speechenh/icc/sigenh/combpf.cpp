/*
 * Runs the signal enhancement of one seat: from the internal microphones' spectra and their echo,
 * feedback, smoothed and noise magnitudes it makes one output spectrum per frame. Init reads the
 * seat's keys, sizes the tables from them and creates the children, each with its own enable
 * switch. Process then passes the frame through channel selection, instationarity detection,
 * localisation, head orientation, microphone combination and postfilter; each stage writes into
 * tables owned by the seat, which the next stage reads. A stage that is switched off is replaced
 * by a plain copy, by zeros or by its last values, so the later stages find filled tables. A
 * change of combination type is posted through an atomic field and takes effect at the start of
 * the next Process or Reset.
 */
#include "core/speechenh/icc/sigenh/combpf.h"

#include <cstdio>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/create_child.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSeat;

// These sizes are expanded where a record pointer named ps is in scope, so the fields they use
// must be set before the arrays are allocated. The added one is the main array, which has index 0
// in front of the reference arrays.
#define SEAT_A (ps->iNumRefArray + 1)
// The width is that of the widest array, so the tables are rectangular. With 3 main microphones
// and reference arrays of 2 and 4, each array gets 4 rows, and the last row of the main array and
// the last two of the first reference array stay unused.
#define SEAT_W TovixAlgCoreAtLeastOne(ps->iMaxMicPerArray)
#define SEAT_M TovixAlgCoreAtLeastOne(ps->iMicPerTalker)
#define SEAT_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
// Init allocates piNumMicPerRefArray by name ahead of the others, because its contents decide the
// width of the tables below. ppfIccDelayEst is a triangle with one entry per microphone pair: 3
// microphones give rows of 2 and 1, so 3 pairs. With a single microphone the lower bound of one
// still leaves one row with one entry.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tSeat, piNumMicPerRefArray, SEAT_A),
    TOVIX_MODULE_ARRAY_ROWS(tSeat, ppfIccDelayEst, TovixAlgCoreAtLeastOne(ps->iMicPerTalker - 1),
                            TovixAlgCoreAtLeastOne(ps->iMicPerTalker - 1 - row)),
    TOVIX_MODULE_ARRAY(tSeat, ppppcMicSignalselOut, SEAT_A, SEAT_W, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pppcMicHeadOriEstSignalselOut, SEAT_A, SEAT_W, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pbInstatNoiseLongTerm, SEAT_M),
    TOVIX_MODULE_ARRAY(tSeat, ppbInstatNoiseShortTerm, SEAT_M, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pbComfortNoiseInjectionTalker, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pfInstatSpecMagTalker, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pfResidualFeedbackEstMagTalker, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pfResidualEchoEstMagTalker, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, ppfInstatNoiseSpec, SEAT_M, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pfHeadOriEstOutAngels, 2),
    TOVIX_MODULE_ARRAY(tSeat, pppfResEchoSignalselOut, SEAT_A, SEAT_W, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pppfResFeedbackSignalselOut, SEAT_A, SEAT_W, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pppfSmoothedMagSignalselOut, SEAT_A, SEAT_W, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pppfHeadOriEstSmoothedMagSignalselOut, SEAT_A, SEAT_W, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pppfNoiseEstMagSignalselOut, SEAT_A, SEAT_W, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pppfHeadOriEstNoiseEstMagSignalselOut, SEAT_A, SEAT_W, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pcMiccombOut, SEAT_K),
    TOVIX_MODULE_ARRAY(tSeat, pfMiccombResinterfestOut, SEAT_K),
};
// The seat's sub-module switches and microphone count, under the seat's
// prefix "CombpfRow<r>Pos<p>"; written with the blanks that align the
// section's values.  Init checks the count against the microphones there
// are (its own message).
const tTovixAlgCoreParam kSettings[] = {
    // One switch for every seat, its key without the seat's prefix.
    TOVIX_PARAM(tSeat, bActive, "ActiveSigenhCombPost").byDefault(1).unprefixed(),
    TOVIX_PARAM(tSeat, bEnabledInstatdet, "EnabledSigenh%pInstatdet")
        .byDefault(1)
        .written("Enabled Sigenh %p Instatdet          "),
    TOVIX_PARAM(tSeat, bEnabledMiccomb, "EnabledSigenh%pMiccomb")
        .byDefault(1)
        .written("Enabled Sigenh %p Miccomb            "),
    TOVIX_PARAM(tSeat, bEnabledLoc, "EnabledSigenh%pLoc").byDefault(1).written("Enabled Sigenh %p Loc                "),
    TOVIX_PARAM(tSeat, bEnabledPost, "EnabledSigenh%pPost").byDefault(1).written("Enabled Sigenh %p Post               "),
    TOVIX_PARAM(tSeat, bEnabledSigSel, "EnabledSigenh%pSigSel")
        .byDefault(1)
        .written("Enabled Sigenh %p SigSel             "),
    TOVIX_PARAM(tSeat, bEnabledHeadOriEstSigSel, "EnabledSigenh%pHeadOriEstSigSel")
        .byDefault(1)
        .written("Enabled Sigenh %p HeadOriEstSigSel   "),
    TOVIX_PARAM(tSeat, bEnabledHeadOriEst, "EnabledSigenh%pHeadOriEst")
        .byDefault(1)
        .written("Enabled Sigenh %p HeadOriEst         "),
    TOVIX_PARAM(tSeat, iMicPerTalker, "Sigenh%pMicPerTalker")
        .byDefault(3)
        .min(1)
        .shape()
        .ownerChecks()
        .written("Sigenh %p Mic Per Talker"),
    TOVIX_PARAM(tSeat, iNumRefArray, "Sigenh%pNumRefArray")
        .byDefault(0)
        .min(0)
        .shape()
        .ownerChecks()
        .written("Sigenh %p Num Ref Array "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Combiner and postfilter seat", kSettings);
// The microphones of each reference array (init checks them, its own
// message; a missing key counts as 0).
const tTovixAlgCoreParam kRefArrays[] = {
    TOVIX_PARAM_ARRAY(tSeat, piMicPerRefArrayKeyed, "Sigenh%pMicPerRefArray%d", ps->iNumRefArray)
        .min(1)
        .shape()
        .ownerChecks()
        .written("Sigenh %p Mic Per Ref Array %d"),
};
// Row r of this table lands in piNumMicPerRefArray[r + 1], since piMicPerRefArrayKeyed points one
// entry past the main array's count.
const tTovixAlgCoreParamTable kRefArraysTable = TOVIX_PARAM_TABLE("Combiner and postfilter reference arrays",
                                                                  kRefArrays);
// A selection's channel maps under the seat's prefix, the main array's
// outputs, then those of each reference array, and its switch.  Init checks
// the maps against the microphones there are (its own message).
#define SEAT_SELECTION(sel, refs, name)                                                                      \
    TOVIX_PARAM_CHILD_ARRAY(tSeat, sel, ppiChannelMapping[0], "%p" name "MainOut%dInMap", ps->iMicPerTalker) \
        .min(0)                                                                                              \
        .ownerChecks()                                                                                       \
        .written("%p " name " Main Out %d In Map"),                                                          \
        TOVIX_PARAM_MATRIX(tSeat, refs, "%p" name "RefArray%dOut%dInMap", ps->iNumRefArray,                  \
                           ps->piNumMicPerRefArray[row + 1])                                                 \
            .min(0)                                                                                          \
            .ownerChecks()                                                                                   \
            .written("%p " name " Ref Array %d Out %d In Map")
// The main array's map is reached through the selection itself, the reference maps through the
// seat's alias ppiSigSelRefMapKeyed, which starts at array 1. That is why the column count of
// matrix row r is taken from piNumMicPerRefArray[r + 1]. The table can be read once the selection
// exists and the alias is set.
const tTovixAlgCoreParam kSigSel[] = {
    SEAT_SELECTION(psSigSel, ppiSigSelRefMapKeyed, "Sigsel"),
    TOVIX_PARAM_CHILD(tSeat, psSigSel, bActive, "ActiveSigenh%pSigSel").byDefault(1),
};
const tTovixAlgCoreParamTable kSigSelTable = TOVIX_PARAM_TABLE("Combiner and postfilter signal selection", kSigSel);
// Same layout with keys of its own, so head orientation can look at other microphones than the
// combination does.
const tTovixAlgCoreParam kHeadOriEstSigSel[] = {
    SEAT_SELECTION(psHeadOriEstSigSel, ppiHeadOriEstSigSelRefMapKeyed, "HeadOriEstSigsel"),
    TOVIX_PARAM_CHILD(tSeat, psHeadOriEstSigSel, bActive, "ActiveSigenh%pHeadOriEstSigSel").byDefault(1),
};
#undef SEAT_SELECTION
const tTovixAlgCoreParamTable kHeadOriEstSigSelTable =
    TOVIX_PARAM_TABLE("Combiner and postfilter head orientation signal selection", kHeadOriEstSigSel);
// The postfilter's switch as the seat reads it after the postfilter's own
// (this key wins).
const tTovixAlgCoreParam kPostSwitch[] = {
    TOVIX_PARAM_CHILD(tSeat, psPost, bActive, "ActiveSigenh%pPost").byDefault(1),
};
const tTovixAlgCoreParamTable kPostSwitchTable = TOVIX_PARAM_TABLE("Combiner and postfilter postfilter switch",
                                                                   kPostSwitch);
// Init reads these tables one by one and not in a single pass, since each needs something made
// after the one before: the settings give the number of reference arrays, the array counts give
// the sizes of the selections, and the last three write into children that must exist by then.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kRefArraysTable, &kSigSelTable,
                                                  &kHeadOriEstSigSelTable, &kPostSwitchTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSeat, "Combpf", "Combiner and postfilter", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Children in the order of the Free: postfilter, microphone combination,
// localisation, head orientation estimation, instationarity detection,
// head-orientation selection; the first failure skips the rest.  The
// microphone selection goes last whatever happened.
int freeChildren(tSeat* ps)
{
    // Holds the first non-zero result; from then on the macro's condition is false for the
    // remaining children. A child that was never created is null and is passed over, which lets
    // Init use this function on a half-built seat.
    int iResult = 0;
#define FREE_CHILD(field, fn)                 \
    if (iResult == 0 && ps->field != nullptr) \
    {                                         \
        iResult = fn(ps->field);              \
        ps->field = nullptr;                  \
    }
    FREE_CHILD(psPost, TovixAlgCoreSpeechenhIccSigenhCombpfPostFree)
    FREE_CHILD(psMiccomb, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree)
    FREE_CHILD(psLoc, TovixAlgCoreSpeechenhIccSigenhCombpfLocFree)
    FREE_CHILD(psHeadOriEst, TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree)
    FREE_CHILD(psInstatdet, TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree)
    FREE_CHILD(psHeadOriEstSigSel, TovixAlgCoreCommonSigselFree)
#undef FREE_CHILD
    if (ps->psSigSel != nullptr)
        TovixAlgCoreCommonSigselFree(ps->psSigSel);
    ps->psSigSel = nullptr;
    // The alias points into the map of the selection just freed, so it has to go with it.
    ps->ppiSigSelRefMapKeyed = nullptr;
    // The head-orientation selection may still be there when an earlier child failed to free; its
    // alias is then still valid and is kept.
    if (ps->psHeadOriEstSigSel == nullptr)
        ps->ppiHeadOriEstSigSelRefMapKeyed = nullptr;
    return iResult;
}

// Common exit of Init for failures after the record exists. The children go first, because they
// were created with the seat's own memory management and profiler, which the destroy call takes
// down with the seat. It returns null so that Init can leave with a single return statement.
tSeat* fail(tSeat* ps)
{
    ps->iMiccombType = 0;
    freeChildren(ps);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

// Channel maps of a selection: every output takes input signal 0 (the
// microphones); with a list, each output's channel from its key (missing:
// min(e, mics - 1) silently; bad: the same with a warning, the main array's
// outputs first).  Without a list the selection's own order stays, outputs
// beyond the microphones take 0.  The table also holds the switch.
void setChannelMaps(tSeat* ps, tTovixAlgCoreCommonSigsel* psSel, const tTovixAlgCoreParamTable* psTable,
                    const char* pcSeat, const tTovixAlgCoreConfig* psConfig, const char* pcMainWarning,
                    const char* pcRefWarning)
{
    // The replacement for output e is min(e, mics - 1): with 4 microphones output 2 gets channel 2
    // and output 5 gets channel 3. Init refuses fewer than one microphone, so the result can't be
    // negative.
    const int iMics = ps->iNumMicInternal;
    auto replacement = [iMics](int e) { return T_INT(e < iMics - 1 ? e : iMics - 1); };
    for (int a = 0; a <= ps->iNumRefArray; ++a)
        for (int e = 0; e < ps->piNumMicPerRefArray[a]; ++e)
        {
            // A reference, so this first pass writes the starting values straight into the
            // selection's map, where the table read below overwrites those that have a key.
            // Without a configuration, a negative signal mapping marks an output for which the
            // selection found no input.
            T_INT& iChannel = psSel->ppiChannelMapping[a][e];
            if (psConfig != nullptr)
                iChannel = replacement(e);
            else if (psSel->ppiSignalMapping[a][e] < 0)
                iChannel = 0;
        }
    // Has to come after the prefill, or the replacement values would overwrite what the keys said.
    TovixAlgCoreParamTableRead(psTable, ps, pcSeat, psConfig, ps->iFrameshift, ps->fSampleRate);
    for (int a = 0; a <= ps->iNumRefArray; ++a)
        for (int e = 0; e < ps->piNumMicPerRefArray[a]; ++e)
        {
            // The second pass works on a copy, because the value may still be out of range. With 4
            // microphones, a key that gives channel 7 for output 2 leads to a warning and to
            // channel 2.
            T_INT iChannel = psSel->ppiChannelMapping[a][e];
            if (psConfig != nullptr && (iChannel < 0 || iChannel >= iMics))
            {
                // The two formats come from the caller and differ in their arguments: the
                // reference text also takes the array number, between output and row. A changed
                // text in Init must keep this order and count of integers.
                if (a == 0)
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcMainWarning, int(iChannel), e, int(ps->iRow),
                                         int(ps->iPos), int(replacement(e)));
                else
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcRefWarning, int(iChannel), e, a, int(ps->iRow),
                                         int(ps->iPos), int(replacement(e)));
                iChannel = replacement(e);
            }
            // Called for valid channels too, since it sets signal and channel together; an output
            // that had a negative signal mapping becomes usable this way.
            TovixAlgCoreCommonSigselSetSelection(psSel, a, e, 0, iChannel);
        }
}

// Fallback selection: reference arrays tiny noise and zero magnitudes; main
// microphone e takes microphone iSeatIndex * M + e while it exists.
void fallbackSelection(tSeat* ps, tTovixAlgCoreComplex*** pppcSpec, T_FLOAT*** const* pppfTables, int iNumTables,
                       tTovixAlgCoreComplex** ppcMic, T_FLOAT** const* pppfIn)
{
    // The tables and the inputs are two parallel lists: input t is copied to table t, so both must
    // be given in the same order. A magnitude table has the layout [array][microphone][subband],
    // an input [microphone][subband].
    const int K = ps->iNumSubbands, M = ps->iMicPerTalker;
    for (int a = 1; a <= ps->iNumRefArray; ++a)
    {
        TovixPalSet2DComplexToTinyNoise(pppcSpec[a], ps->piNumMicPerRefArray[a], K);
        for (int t = 0; t < iNumTables; ++t)
            TovixPalSet2DFloatToZero(pppfTables[t][a], ps->piNumMicPerRefArray[a], K);
    }
    for (int e = 0; e < M; ++e)
    {
        // Assumes that the microphones are numbered seat after seat with this seat's count for
        // each of them. Seat 1 with 3 microphones takes 3, 4 and 5; if there are just 5 internal
        // microphones, index 5 doesn't exist and the third output gets the tiny noise below.
        const int i = ps->iSeatIndex * M + e;
        if (i < ps->iNumMicInternal)
        {
            // The spectrum and its magnitudes come from the same microphone i, so row e means the
            // same microphone in each table.
            TovixPalCopy1DComplex(ppcMic[i], pppcSpec[0][e], K);
            for (int t = 0; t < iNumTables; ++t)
                TovixPalCopy1DFloat(pppfIn[t][i], pppfTables[t][0][e], K);
        }
        else
        {
            TovixPalSet1DComplexToTinyNoise(pppcSpec[0][e], K);
            for (int t = 0; t < iNumTables; ++t)
                TovixPalSet1DFloatToZero(pppfTables[t][0][e], K);
        }
    }
}

// Clears the voice activity of this seat, per subband and overall, and leaves the entries of other
// rows and positions alone. Process calls it when no combiner runs for the frame. A missing record
// or missing tables are accepted.
void clearTalkerEntries(const tSeat* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker)
{
    if (psTalker == nullptr || psTalker->pppiVoiceActiveSbb == nullptr || psTalker->ppiVoiceActive == nullptr)
        return;
    TovixPalSet1DIntToZero(psTalker->pppiVoiceActiveSbb[ps->iRow][ps->iPos], ps->iNumSubbands);
    psTalker->ppiVoiceActive[ps->iRow][ps->iPos] = 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfGetType()
{
    return &kType;
}

// Builds the seat in an order set by its sizes: settings, microphones per array, tables,
// selections, then the processing children. A null psConfig is allowed and leaves the defaults.
// piNumTalkersPerRow must cover the rows before iRow. The result is null on failure, with what was
// built so far released by fail.
tTovixAlgCoreSpeechenhIccSigenhCombpf* TovixAlgCoreSpeechenhIccSigenhCombpfInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumMicInternal, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iRow, T_INT iPos)
{
    char pcSeat[64];
    // The prefix replaces the %p in the keys of the parameter tables, so each seat reads its own
    // section of settings; the suffix tells the seats apart in the module's name.
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    char pcSuffix[64];
    std::snprintf(pcSuffix, sizeof(pcSuffix), "row%d pos%d", int(iRow), int(iPos));
    TovixAlgCoreMessage("Initialization of the ICC combiner and postfilter module...", TOVIX_MESSAGE_DEBUG);
    // Tested before anything is created, so a plain return is enough here and after a failed
    // create; from then on the exits go through fail.
    if (iNumSubbands < 1 || iNumMicInternal < 1)
        return nullptr;
    tSeat* ps = static_cast<tSeat*>(TovixAlgCoreModuleCreate(&kType, psMemParent, psProfilerParent, iFrameshift,
                                                             fSampleRate, pcSeat, pcSuffix));
    if (ps == nullptr)
        return nullptr;
    // The array sizes and the messages read these fields from the record, so they are filled in
    // before the tables and arrays are touched.
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMicInternal = iNumMicInternal;
    ps->iRow = iRow;
    ps->iPos = iPos;
    // Minus one means that no type change is waiting. Zero would not do, since it is a valid type
    // and the first frame would switch to it.
    ps->iMiccombTypePending = -1;
    // Set even when a configuration follows, so a seat without one still has its 3 microphones and
    // no reference array.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // Place in the seat sequence, row by row.
    ps->iSeatIndex = iPos;
    // Adds the talkers of the rows in front. With 2 talkers in row 0, the seat at row 1, position
    // 2 gets index 2 + 2 = 4. The fallback selection uses this index to find the seat's
    // microphones.
    for (int r = 0; r < iRow && r < iNumRows; ++r)
        ps->iSeatIndex += piNumTalkersPerRow[r];
    if (psConfig != nullptr)
    {
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
        const T_INT iM = ps->iMicPerTalker;
        if (iM < 1 || iM > iNumMicInternal)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Combpf Mic per talker %d for Row %d and Pos %d is not available. Set to 3. ", int(iM),
                                 int(iRow), int(iPos));
            ps->iMicPerTalker = 3;
        }
        const T_INT iRefs = ps->iNumRefArray;
        // Each reference array holds at least one microphone: more arrays
        // than microphones only repeat them (and would size huge tables).
        if (iRefs < 0 || iRefs > iNumMicInternal)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Combpf Num Ref Array %d for Row %d and Pos %d is not available. Set to 1. ",
                                 int(iRefs), int(iRow), int(iPos));
            ps->iNumRefArray = 1;
        }
    }
    // Possible only now that iNumRefArray is final, and needed before the other arrays, whose
    // width depends on the counts stored here.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "piNumMicPerRefArray") != 0)
        return fail(ps);
    ps->piNumMicPerRefArray[0] = ps->iMicPerTalker;
    ps->iMaxMicPerArray = ps->iMicPerTalker;
    // Skips the main array, so that row 0 of the keyed table is reference array 1.
    ps->piMicPerRefArrayKeyed = ps->piNumMicPerRefArray + 1;
    for (int a = 1; a <= ps->iNumRefArray; ++a)
    {
        // Zero is outside the accepted range, so a missing key ends in the same warning and the
        // same single microphone as a bad one.
        ps->piNumMicPerRefArray[a] = 0;
        // Reads the row of this array alone; the row index counts from 0 while a counts from 1.
        TovixAlgCoreParamTableReadRow(&kRefArraysTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate, a - 1);
        T_INT iValue = ps->piNumMicPerRefArray[a];
        if (psConfig != nullptr && (iValue < 1 || iValue > iNumMicInternal))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Combpf Mic per reference Array %d for Row %d and Pos %d is not available. Set to 1. ",
                                 int(iValue), int(iRow), int(iPos));
            iValue = 1;
        }
        if (psConfig == nullptr)
            iValue = 1;
        ps->piNumMicPerRefArray[a] = iValue;
        // Starts from the main array's count, so the maximum covers each array: 3 for the main
        // array with references of 2 and 4 gives 3, then 4.
        if (iValue > ps->iMaxMicPerArray)
            ps->iMaxMicPerArray = iValue;
    }
    // The last size, the widest array, is known at this point; a later change of a count would no
    // longer fit the tables.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    const int iNumArrays = ps->iNumRefArray + 1;
    // The children get the seat's own memory management and profiler as parents, not those passed
    // to Init.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int M = ps->iMicPerTalker;
    const int K = iNumSubbands;

    if (ps->bEnabledSigSel)
    {
        // One input signal, whose channel count is passed by address as a list of one, and one
        // output signal per array with the counts in piNumMicPerRefArray. Both are fields of the
        // seat that the rest of the code relies on as well.
        ps->psSigSel = TovixAlgCoreCommonSigselInit(psMem, psProf, psConfig, "CombpfSigSel", "Combpf signal selection",
                                                    iFrameshift, fSampleRate, K, 1, &ps->iNumMicInternal, iNumArrays,
                                                    ps->piNumMicPerRefArray);
        if (ps->psSigSel == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the signal selection (combiner postfilter ICC) module has not been "
                                "successful",
                                TOVIX_MESSAGE_ERROR);
            return fail(ps);
        }
        // Must be set before setChannelMaps, whose table read stores the reference maps through
        // this pointer.
        ps->ppiSigSelRefMapKeyed = ps->psSigSel->ppiChannelMapping + 1;
        setChannelMaps(ps, ps->psSigSel, &kSigSelTable, pcSeat, psConfig,
                       "Combpf Sigsel Main Out In Mapping %d for Output %d, Row %d and Pos %d is not available. Set "
                       "to %d. ",
                       "Combpf Sigsel Out In Mapping %d for Output %d of Reference Array %d, Row %d and Pos %d is not "
                       "available. Set to %d. ");
        TovixAlgCoreMessage("Initialization of the signal selection (combiner postfilter ICC) module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledHeadOriEstSigSel)
    {
        ps->psHeadOriEstSigSel = TovixAlgCoreCommonSigselInit(
            psMem, psProf, psConfig, "CombpfHeadOriEstSigSel", "Combpf head orientation estimation signal selection",
            iFrameshift, fSampleRate, K, 1, &ps->iNumMicInternal, iNumArrays, ps->piNumMicPerRefArray);
        if (ps->psHeadOriEstSigSel == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the head orientation estimation signal selection (combiner "
                                "postfilter ICC) module has not been successful",
                                TOVIX_MESSAGE_ERROR);
            return fail(ps);
        }
        ps->ppiHeadOriEstSigSelRefMapKeyed = ps->psHeadOriEstSigSel->ppiChannelMapping + 1;
        setChannelMaps(ps, ps->psHeadOriEstSigSel, &kHeadOriEstSigSelTable, pcSeat, psConfig,
                       "Combpf HeadOriEstSigsel Main Out In Mapping %d for Output %d, Row %d and Pos %d is not "
                       "available. Set to %d. ",
                       "Combpf HeadOriEstSigsel Out In Mapping %d for Output %d of Reference Array %d, Row %d and Pos "
                       "%d is not available. Set to %d. ");
        TovixAlgCoreMessage("Initialization of the head orientation estimation signal selection (combiner postfilter "
                            "ICC) module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
// The creation call is wrapped in a lambda, so the helper decides from the flag whether it runs at
// all. A false result makes Init itself return, which is why this is a macro and not a function.
#define CREATE_CHILD(flag, field, call, okText, failText)                                      \
    if (!TovixSigenhCreateChild(ps->flag, &ps->field, [&] { return call; }, okText, failText)) \
        return fail(ps);
    // The order matters at the end of the chain: the postfilter takes the combination type that
    // the microphone combiner chose, so the combiner has to be created before it.
    CREATE_CHILD(bEnabledInstatdet, psInstatdet,
                 TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetInit(psMem, psProf, psConfig, iFrameshift, fSampleRate,
                                                                   iFftOrder, K, M, iRow, iPos),
                 "Initialization of the instationary noise detection (signal enhancement ICC) module has been "
                 "successful",
                 "Initialization of the instationary noise detection (signal enhancement ICC) module has not been "
                 "successful")
    CREATE_CHILD(bEnabledLoc, psLoc,
                 TovixAlgCoreSpeechenhIccSigenhCombpfLocInit(psConfig, psMem, psProf, iFftOrder, K, fSampleRate,
                                                             iFrameshift, M, iRow, iPos),
                 "Initialization of the localization (signal enhancement ICC) module has been successful",
                 "Initialization of the localization (signal enhancement ICC) module has not been successful")
    for (int i = 0; i < M - 1; ++i)
        TovixPalSet1DFloatToZero(ps->ppfIccDelayEst[i], M - 1 - i);
    CREATE_CHILD(bEnabledHeadOriEst, psHeadOriEst,
                 TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestInit(psMem, psProf, psConfig, iFrameshift,
                                                                            fSampleRate, iFftOrder, K, M, iRow, iPos),
                 "Initialization of the head orientation estimation (signal enhancement ICC) module has been "
                 "successful",
                 "Initialization of the head orientation estimation (signal enhancement ICC) module has not been "
                 "successful")
    CREATE_CHILD(bEnabledMiccomb, psMiccomb,
                 TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInit(psConfig, psMem, psProf, iFftOrder, K, fSampleRate,
                                                                 iFrameshift, M, iNumRows, piNumTalkersPerRow, iRow,
                                                                 iPos),
                 "Initialization of the microphone combiner (signal enhancement ICC) module has been successful",
                 "Initialization of the microphone combiner (signal enhancement ICC) module has not been successful")
    ps->iMiccombType = ps->psMiccomb != nullptr ? ps->psMiccomb->iMiccombType : 0;
    // A postfilter that cannot be made fails the seat like every other child.
    CREATE_CHILD(bEnabledPost, psPost,
                 TovixAlgCoreSpeechenhIccSigenhCombpfPostInit(psConfig, psMem, psProf, iFftOrder, K, fSampleRate,
                                                              iFrameshift, M, ps->iMiccombType, iRow, iPos),
                 "Initialization of the postfilter (combiner postfilter ICC) module has been successful",
                 "Initialization of the postfilter (combiner postfilter ICC) module has not been successful")
#undef CREATE_CHILD
    // The children read their own switches; the postfilter's has a second
    // key, read here.
    TovixAlgCoreParamTableRead(&kPostSwitchTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    return ps;
}

// Handles one frame; the input tables are indexed [internal microphone][subband] and pcOut takes
// iNumSubbands values. psTalker is read for localisation and handed to the combiner, so it must be
// given when either of them runs; just the path without a combiner accepts null.
void TovixAlgCoreSpeechenhIccSigenhCombpfProcess(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps,
                                                 tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
                                                 tTovixAlgCoreComplex** ppcMic, T_FLOAT** ppfResEcho,
                                                 T_FLOAT** ppfResFeedback, T_FLOAT** ppfSmoothedMag,
                                                 T_FLOAT** ppfNoiseEstMag, T_BOOL bVoiceActive,
                                                 tTovixAlgCoreComplex* pcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Done first, so that a requested type applies from the start of a frame and the stages don't
    // work with different types within it.
    TovixAlgCoreSpeechenhIccSigenhCombpfApplyPendingType(ps);
    const int K = ps->iNumSubbands, M = ps->iMicPerTalker;
    // The selection expects a list of signals, each with its channels; the microphones are the
    // single entry.
    tTovixAlgCoreComplex** pppcIn[1] = {ppcMic};
    // The enable flag is tested first because the selection exists only when it was set at Init.
    // bActive can differ from frame to frame and is loaded atomically. The same pair of tests
    // guards the other children below.
    if (ps->bEnabledSigSel && TovixAlgCoreFieldLoad(&ps->psSigSel->bActive))
    {
        T_FLOAT** pppfEcho[1] = {ppfResEcho};
        T_FLOAT** pppfSmoothed[1] = {ppfSmoothedMag};
        T_FLOAT** pppfNoise[1] = {ppfNoiseEstMag};
        T_FLOAT** pppfFeedback[1] = {ppfResFeedback};
        // The five calls use the same channel map, so row e of the spectra, echo, smoothed, noise
        // and feedback tables belongs to one microphone.
        TovixAlgCoreCommonSigselProcessComplex(ps->psSigSel, pppcIn, ps->ppppcMicSignalselOut);
        TovixAlgCoreCommonSigselProcess(ps->psSigSel, pppfEcho, ps->pppfResEchoSignalselOut);
        TovixAlgCoreCommonSigselProcess(ps->psSigSel, pppfSmoothed, ps->pppfSmoothedMagSignalselOut);
        TovixAlgCoreCommonSigselProcess(ps->psSigSel, pppfNoise, ps->pppfNoiseEstMagSignalselOut);
        TovixAlgCoreCommonSigselProcess(ps->psSigSel, pppfFeedback, ps->pppfResFeedbackSignalselOut);
    }
    else
    {
        // The order here must match that of ppIn below: echo, feedback, smoothed magnitude, noise.
        T_FLOAT*** const pppTables[4] = {ps->pppfResEchoSignalselOut, ps->pppfResFeedbackSignalselOut,
                                         ps->pppfSmoothedMagSignalselOut, ps->pppfNoiseEstMagSignalselOut};
        T_FLOAT** const ppIn[4] = {ppfResEcho, ppfResFeedback, ppfSmoothedMag, ppfNoiseEstMag};
        fallbackSelection(ps, ps->ppppcMicSignalselOut, pppTables, 4, ppcMic, ppIn);
    }
    // Head orientation needs spectra, smoothed and noise magnitudes; echo and feedback are not
    // selected for it.
    if (ps->bEnabledHeadOriEstSigSel && TovixAlgCoreFieldLoad(&ps->psHeadOriEstSigSel->bActive))
    {
        T_FLOAT** pppfSmoothed[1] = {ppfSmoothedMag};
        T_FLOAT** pppfNoise[1] = {ppfNoiseEstMag};
        TovixAlgCoreCommonSigselProcessComplex(ps->psHeadOriEstSigSel, pppcIn, ps->pppcMicHeadOriEstSignalselOut);
        TovixAlgCoreCommonSigselProcess(ps->psHeadOriEstSigSel, pppfSmoothed, ps->pppfHeadOriEstSmoothedMagSignalselOut);
        TovixAlgCoreCommonSigselProcess(ps->psHeadOriEstSigSel, pppfNoise, ps->pppfHeadOriEstNoiseEstMagSignalselOut);
    }
    else
    {
        T_FLOAT*** const pppTables[2] = {ps->pppfHeadOriEstSmoothedMagSignalselOut,
                                         ps->pppfHeadOriEstNoiseEstMagSignalselOut};
        T_FLOAT** const ppIn[2] = {ppfSmoothedMag, ppfNoiseEstMag};
        fallbackSelection(ps, ps->pppcMicHeadOriEstSignalselOut, pppTables, 2, ppcMic, ppIn);
    }
    // Index 0 is the main array. The stages below work on its rows; the reference arrays are
    // selected but not passed on here.
    tTovixAlgCoreComplex** ppcMain = ps->ppppcMicSignalselOut[0];
    T_FLOAT** ppfMainNoise = ps->pppfNoiseEstMagSignalselOut[0];
    T_FLOAT** ppfMainFeedback = ps->pppfResFeedbackSignalselOut[0];
    T_FLOAT** ppfMainEcho = ps->pppfResEchoSignalselOut[0];
    T_FLOAT** ppfMainSmoothed = ps->pppfSmoothedMagSignalselOut[0];
    if (ps->bEnabledInstatdet && TovixAlgCoreFieldLoad(&ps->psInstatdet->bActive))
        TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetProcess(ps->psInstatdet, ppcMain, ppfMainNoise, ppfMainFeedback,
                                                             ps->ppfInstatNoiseSpec, ps->ppbInstatNoiseShortTerm,
                                                             ps->pbInstatNoiseLongTerm);
    else
    {
        // Cleared in each such frame, because the combiner, or the copy that replaces it, reads
        // these tables and would otherwise see the detection of an earlier frame.
        TovixPalSet1DBoolToValue(ps->pbInstatNoiseLongTerm, M, 0);
        TovixPalSet2DFloatToZero(ps->ppfInstatNoiseSpec, M, K);
        TovixPalSet2DBoolToValue(ps->ppbInstatNoiseShortTerm, M, K, 0);
    }
    // Loaded once, after a pending change was applied.
    const int iType = TovixAlgCoreFieldLoad(&ps->iMiccombType);
    // Type 0 combines by SNR and skips the localisation. Whenever this step is skipped,
    // ppfIccDelayEst keeps its last delays, or the zeros from Init if it never ran, and the
    // combiner still receives them.
    if (ps->bEnabledLoc && TovixAlgCoreFieldLoad(&ps->psLoc->bActive) && iType > 0)
        TovixAlgCoreSpeechenhIccSigenhCombpfLocProcess(ps->psLoc, ppcMain, bVoiceActive, psTalker->iNumActiveTalkers,
                                                       psTalker->bVoiceActivityDetected, ps->pbInstatNoiseLongTerm,
                                                       ps->ppfIccDelayEst);
    // Runs while there is voice; in pauses pfHeadOriEstOutAngels keeps the last result.
    if (ps->bEnabledHeadOriEst && TovixAlgCoreFieldLoad(&ps->psHeadOriEst->bActive) && bVoiceActive)
        TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestProcess(
            ps->psHeadOriEst, ps->pppcMicHeadOriEstSignalselOut[0], ps->pppfHeadOriEstSmoothedMagSignalselOut[0],
            ps->pppfHeadOriEstNoiseEstMagSignalselOut[0], ps->pfHeadOriEstOutAngels);
    if (ps->bEnabledMiccomb && TovixAlgCoreFieldLoad(&ps->psMiccomb->bActive))
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombProcess(
            ps->psMiccomb, psTalker, ppcMain, bVoiceActive, ps->pbInstatNoiseLongTerm, ppfMainSmoothed, ppfMainNoise,
            ps->ppbInstatNoiseShortTerm, ps->pbComfortNoiseInjectionTalker, ps->ppfInstatNoiseSpec, ppfMainFeedback,
            ppfMainEcho, ps->pfInstatSpecMagTalker, ps->pfResidualFeedbackEstMagTalker, ps->pfResidualEchoEstMagTalker,
            ps->ppfIccDelayEst, ps->pfMiccombResinterfestOut, ps->pcMiccombOut);
    else
    {
        // Without a combiner the middle microphone stands for the seat: index 1 of 3, index 2 of
        // 4, index 0 of 1, so it is within the array for any count from 1 up.
        const int c = M / 2;
        TovixPalCopy1DComplex(ppcMain[c], ps->pcMiccombOut, K);
        // The estimates are taken from the same microphone as the spectrum, so the postfilter gets
        // values that belong together. No combination took place, hence no residual interference.
        TovixPalCopy1DFloat(ps->ppfInstatNoiseSpec[c], ps->pfInstatSpecMagTalker, K);
        TovixPalCopy1DFloat(ppfMainFeedback[c], ps->pfResidualFeedbackEstMagTalker, K);
        TovixPalCopy1DFloat(ppfMainEcho[c], ps->pfResidualEchoEstMagTalker, K);
        TovixPalSet1DFloatToZero(ps->pfMiccombResinterfestOut, K);
        TovixPalCopy1DBool(ps->ppbInstatNoiseShortTerm[c], ps->pbComfortNoiseInjectionTalker, K);
        clearTalkerEntries(ps, psTalker);
    }
    // With the postfilter off, the combined spectrum goes to pcOut unchanged and the estimates
    // gathered above are not used.
    if (ps->bEnabledPost && TovixAlgCoreFieldLoad(&ps->psPost->bActive))
        TovixAlgCoreSpeechenhIccSigenhCombpfPostProcess(ps->psPost, ps->pcMiccombOut, ps->pfMiccombResinterfestOut,
                                                        ps->pfResidualEchoEstMagTalker,
                                                        ps->pfResidualFeedbackEstMagTalker, ps->pfInstatSpecMagTalker,
                                                        pcOut, ps->pbComfortNoiseInjectionTalker);
    else
        TovixPalCopy1DComplex(ps->pcMiccombOut, pcOut, K);
}

// Posts a type change without touching the running state, so it can be called from another thread
// than the one that processes. Values outside 0 to 3 are ignored without a message. A second
// request before the next frame replaces the first.
void TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps, T_INT iType)
{
    if (iType < 0 || iType > 3)
        return;
    __atomic_store_n(&ps->iMiccombTypePending, iType, __ATOMIC_RELEASE);
}

// Gives the type that the seat is going to use: the waiting one if there is one, else the current
// one. A caller thus sees its own request at once, before a frame has applied it.
T_INT TovixAlgCoreSpeechenhIccSigenhCombpfNextType(const tTovixAlgCoreSpeechenhIccSigenhCombpf* ps)
{
    // Read once into a local, since the processing side may take the request between the test and
    // the return; a second load could then give -1.
    const T_INT iPending = __atomic_load_n(&ps->iMiccombTypePending, __ATOMIC_ACQUIRE);
    return iPending >= 0 ? iPending : TovixAlgCoreFieldLoad(&ps->iMiccombType);
}

// Moves a waiting type into the seat and its children. The type is stored in several records, so a
// new child with its own copy has to be added here. Process and Reset call it first, which keeps
// the change between frames.
void TovixAlgCoreSpeechenhIccSigenhCombpfApplyPendingType(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps)
{
    // Every frame calls this: a plain load finds the usual "nothing pending"
    // without a read-modify-write.
    if (__atomic_load_n(&ps->iMiccombTypePending, __ATOMIC_RELAXED) < 0)
        return;
    // Takes the request and marks the field empty in one step. With a separate load and store, a
    // request that arrives in between would be overwritten by -1 and lost. The result is negative
    // if another call took the request after the check above.
    const T_INT t = __atomic_exchange_n(&ps->iMiccombTypePending, T_INT(-1), __ATOMIC_ACQ_REL);
    if (t < 0)
        return;
    // The stores stay relaxed atomics: tabs and writers read these fields on
    // the GUI thread.
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = ps->bEnabledMiccomb ? ps->psMiccomb : nullptr;
    // Without a combiner its part is passed over, yet the seat and the postfilter still get the
    // new type.
    if (M != nullptr)
    {
        // The detection made under the old type is dropped before the new type is stored.
        if (M->bEnabledAdaptc && M->psAdaptc != nullptr)
            TovixAlgCoreFieldStore(&M->psAdaptc->bTalkerDetected, T_BOOL(0));
        TovixAlgCoreFieldStore(&M->iMiccombType, t);
        if (M->bEnabledBlock && M->psBlock != nullptr)
            TovixAlgCoreFieldStore(&M->psBlock->iMiccombType, t);
        // SNR-based combination (type 0) leaves the blocking counts alone.
        if (M->bEnabledInterfc && M->psInterfc != nullptr)
        {
            // For types from 1 up the number of blocking signals follows from the type and the
            // number of blocking outputs, so it is derived again with each change.
            TovixAlgCoreFieldStore(&M->psInterfc->iMiccombType, t);
            if (t >= 1)
                TovixAlgCoreFieldStore(&M->psInterfc->iNumBlockSignals,
                                       TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcNumSignals(
                                           M->psInterfc->iNumBlockOut, t));
        }
        if (M->bEnabledResinterfest && M->psResinterfest != nullptr)
        {
            // From type 1 up a setter handles the change as a whole; type 0 stores just the type
            // and leaves the rest of that record as it was.
            if (t >= 1)
                TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestSetType(M->psResinterfest, t);
            else
                TovixAlgCoreFieldStore(&M->psResinterfest->iMiccombType, t);
        }
    }
    // This copy is what Process tests for the localisation and what NextType returns when nothing
    // is waiting.
    TovixAlgCoreFieldStore(&ps->iMiccombType, t);
    if (ps->bEnabledPost && ps->psPost != nullptr)
        TovixAlgCoreSpeechenhIccSigenhCombpfPostSetType(ps->psPost, t);
}

// Resets the children that were enabled at Init, whether or not they are active now, so one that
// is switched on later starts fresh. A waiting type is applied first, so the children are reset
// under the type they will run with. The first non-zero result is returned at once and the
// children after it are not reset. The selections have no reset call here.
int TovixAlgCoreSpeechenhIccSigenhCombpfReset(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps)
{
    TovixAlgCoreSpeechenhIccSigenhCombpfApplyPendingType(ps);
    int r = 0;
    if (ps->bEnabledInstatdet && (r = TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetReset(ps->psInstatdet)) != 0)
        return r;
    if (ps->bEnabledLoc && (r = TovixAlgCoreSpeechenhIccSigenhCombpfLocReset(ps->psLoc)) != 0)
        return r;
    if (ps->bEnabledHeadOriEst &&
        (r = TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestReset(ps->psHeadOriEst)) != 0)
        return r;
    if (ps->bEnabledMiccomb && (r = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombReset(ps->psMiccomb)) != 0)
        return r;
    if (ps->bEnabledPost && (r = TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(ps->psPost)) != 0)
        return r;
    return 0;
}

// Null is accepted and counts as success. The children are released before the record, whose
// memory management they were created with; the return value is that of the final destroy call.
int TovixAlgCoreSpeechenhIccSigenhCombpfFree(tTovixAlgCoreSpeechenhIccSigenhCombpf* ps)
{
    if (ps == nullptr)
        return 0;
    freeChildren(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
