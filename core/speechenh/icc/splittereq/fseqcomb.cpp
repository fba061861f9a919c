/*
 * Runs two child stages in series over each talker's spectrum and substitutes a neutral result for
 * a child that is missing or switched off. The first child writes filtered spectra, a filter and
 * peak marks into arrays owned here; the second reads these together with the input and writes the
 * output. Because the arrays are filled on either path of the first stage, the second can run
 * whether or not the first did.
 */
#include "core/speechenh/icc/splittereq/fseqcomb.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/fseqcomb_rows.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb tFs;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFs, bEnabledAeqc, "EnabledFseqcombAeqc")
        .written("Enabled  Fseqcomb Aeqc")
        .column(32)
        .byDefault(1)
        .shape(),
    TOVIX_PARAM(tFs, bEnabledEqbfs, "EnabledFseqcombEqbfs")
        .written("Enabled  Fseqcomb Eqbfs")
        .column(32)
        .byDefault(1)
        .shape(),
};
const tTovixAlgCoreParamTable kSettingsTable =
    TOVIX_PARAM_TABLE("Frequency shift equalizer combination settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// The array list is empty because the number of talkers can differ from row to row; the three seat
// arrays are allocated in init and released in destroy with helpers that take the per-row table.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFs, "Fseqcomb", "Frequency shift equalizer combination", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

// Serves Free and each init that fails after the struct exists, so it must cope with arrays and
// children that were not created yet. The seat arrays need the row table and the memory manager,
// so they go before the module itself.
int destroy(tFs* ps)
{
    if (ps == nullptr)
        return 0;
    const T_INT R = ps->iNumRows, K = ps->iNumSubbands;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    TovixAlgCoreSpeechenhIccFreeSeatRows(&ps->pppcTalkerSignalFiltered, R, ps->piNumTalkersPerRow, K, psMem);
    TovixAlgCoreSpeechenhIccFreeSeatRows(&ps->pppbPeakDec, R, ps->piNumTalkersPerRow, K, psMem);
    TovixAlgCoreSpeechenhIccFreeSeatRows(&ps->pppfEqFilter, R, ps->piNumTalkersPerRow, K, psMem);
    // A child that cannot be freed is reclaimed by the context teardown
    // (with its leak report).
    if (ps->psEqbfs == nullptr || TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(ps->psEqbfs) == 0)
    {
        // The shift child is released first; the control child follows only if there was no shift
        // child or its release returned 0.
        if (ps->psAeqc != nullptr)
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps->psAeqc);
    }
    ps->psEqbfs = nullptr;
    ps->psAeqc = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

void setFilterToOne(tFs* ps, T_INT r)
{
    for (T_INT s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
        TovixPalSet1DFloatToValue(ps->pppfEqFilter[r][s], ps->iNumSubbands, 1.0f);
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC freqshift eq combination module...", TOVIX_MESSAGE_DEBUG);
    tFs* ps = TovixAlgCoreSpeechenhIccSplitterEqFseqcombCreate<tFs>(&kType, psMemParent, psProfilerParent, iNumRows,
        piNumTalkersPerRow, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    const T_INT K = iNumSubbands;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The evaluation stops at the first allocation that fails, and destroy then cleans up. G
    // starts at 1 because the control derives each frame's filter from the previous G; a start at
    // 0 would begin with heavy attenuation that is recovered only gradually.
    if (TovixAlgCoreSpeechenhIccAllocSeatRows(&ps->pppfEqFilter, iNumRows, piNumTalkersPerRow, K, 1.0f,
                                              "pppfEqFilter", psMem) != 0 ||
        TovixAlgCoreSpeechenhIccAllocSeatRows(&ps->pppbPeakDec, iNumRows, piNumTalkersPerRow, K, T_BOOL(0),
                                              "pppbPeakDec", psMem) != 0 ||
        TovixAlgCoreSpeechenhIccAllocSeatRows(&ps->pppcTalkerSignalFiltered, iNumRows, piNumTalkersPerRow, K,
                                              tTovixAlgCoreComplex{0.0f, 0.0f}, "pppcTalkerSignalFiltered",
                                              psMem) != 0)
    {
        destroy(ps);
        return nullptr;
    }
    if (ps->bEnabledAeqc)
    {
        ps->psAeqc = TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcInit(psConfig, psMem, ps->psProfiler, iNumRows,
                                                                        piNumTalkersPerRow, iFftOrder, K,
                                                                        fSampleRate, iFrameshift);
        if (ps->psAeqc == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the automatic equalizer control module has not been successful",
                                TOVIX_MESSAGE_ERROR);
            destroy(ps);
            return nullptr;
        }
        TovixAlgCoreMessage("Initialization of the automatic equalizer control module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledEqbfs)
    {
        ps->psEqbfs = TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsInit(psConfig, psMem, ps->psProfiler, iNumRows,
                                                                          piNumTalkersPerRow, iFftOrder, K,
                                                                          fSampleRate, iFrameshift);
        if (ps->psEqbfs == nullptr)
        {
            TovixAlgCoreMessage(
                "Initialization of the equalizer based frequency shift module has not been successful",
                TOVIX_MESSAGE_ERROR);
            destroy(ps);
            return nullptr;
        }
        TovixAlgCoreMessage("Initialization of the equalizer based frequency shift module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps,
                                                       tTovixAlgCoreComplex*** pppcIn,
                                                       tTovixAlgCoreComplex*** pppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    // The pointer test comes first because the switch lives inside the child. The switch is loaded
    // once per frame, so a change during the frame cannot split it between the two paths.
    if (ps->psAeqc != nullptr && TovixAlgCoreFieldLoad(&ps->psAeqc->bActive) != 0)
    {
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcProcess(ps->psAeqc, pppcIn, ps->pppcTalkerSignalFiltered,
                                                              ps->pppfEqFilter, ps->pppbPeakDec);
    }
    else
    {
        for (T_INT r = 0; r < ps->iNumRows; ++r)
        {
            for (T_INT s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
            {
                // The marks must be cleared, or the shift stage would see the peaks of the last
                // frame in which the control ran.
                TovixPalSet1DBoolToValue(ps->pppbPeakDec[r][s], K, 0);
                TovixPalCopy1DComplex(pppcIn[r][s], ps->pppcTalkerSignalFiltered[r][s], K);
            }
            // Writing 1 on each bypassed frame also drops old notches: when the control is
            // switched on again, its recovery 1 - (1 - G) c starts from G = 1 and gives 1,
            // whatever c is.
            setFilterToOne(ps, r);
        }
    }
    if (ps->psEqbfs != nullptr && TovixAlgCoreFieldLoad(&ps->psEqbfs->bActive) != 0)
    {
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsProcess(ps->psEqbfs, pppcIn, ps->pppcTalkerSignalFiltered,
                                                               pppcOut, ps->pppfEqFilter, ps->pppbPeakDec);
    }
    else
    {
        // Without the shift stage the filtered spectra are the result. With the control bypassed
        // as well they are copies of the input, so the output equals pppcIn.
        for (T_INT r = 0; r < ps->iNumRows; ++r)
            for (T_INT s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
                TovixPalCopy1DComplex(ps->pppcTalkerSignalFiltered[r][s], pppcOut[r][s], K);
    }
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps)
{
    // The control's reset restores only its smoothed magnitudes, so G has to be set back here. Y
    // and the peak marks need no reset, since each processed frame overwrites them before they are
    // read.
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        setFilterToOne(ps, r);
    if (ps->psAeqc != nullptr)
    {
        // An error here ends the reset before the shift child is reached.
        const int i = TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcReset(ps->psAeqc);
        if (i != 0)
            return i;
    }
    if (ps->psEqbfs != nullptr)
        return TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsReset(ps->psEqbfs);
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps)
{
    return destroy(ps);
}
