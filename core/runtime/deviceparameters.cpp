// Device parameters from device_parameters.ini.

#include "core/runtime/deviceparameters.h"

#include <atomic>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"

namespace
{

// An init stores the struct here as its last step with release order, and the getter loads it with
// acquire order, so a thread that sees the pointer also sees the filled arrays. A later successful
// init replaces the pointer but does not free the earlier struct.
std::atomic<tTovixAlgCoreDeviceparameters*> g_psDeviceparameters{nullptr};

const char* const kFileName = "device_parameters.ini";

typedef tTovixAlgCoreDeviceparameters tDevparams;

int minInt(int a, int b)
{
    return a < b ? a : b;
}

// A count outside 0..TOVIX_DEVPARAMS_MAX_COUNT is refused: the count keeps
// its value.
bool checkCount(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    // Both ends are accepted: 0 and 1024 pass, while -1 and 1025 go on to the warning.
    if (dValue >= 0.0 && dValue <= TOVIX_DEVPARAMS_MAX_COUNT)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %d is out of range (0..%d), keeping %d.", pcFile, pcKey,
                         static_cast<int>(dValue), static_cast<int>(TOVIX_DEVPARAMS_MAX_COUNT),
                         static_cast<int>(dKeep));
    return false;
}

#define TOVIX_DEVPARAMS_COUNT(field, key) \
    TOVIX_PARAM(tDevparams, field, key).range(0, TOVIX_DEVPARAMS_MAX_COUNT).shape().ownerChecks(checkCount)

// Counts, read before anything is allocated.  The loudspeaker inputs are the
// standard loudspeakers' records, so iNumLspIn sets the standard loudspeaker
// count (read later, it wins over iNumStdLsp); the loudspeaker-input count
// keeps the core's value.
const tTovixAlgCoreParam kCountParams[] = {
    TOVIX_DEVPARAMS_COUNT(iNumStdMic, "iNumStdMic"),
    TOVIX_DEVPARAMS_COUNT(iNumAuxMic, "iNumAuxMic"),
    TOVIX_DEVPARAMS_COUNT(iNumMicOut, "iNumMicOut"),
    TOVIX_DEVPARAMS_COUNT(iNumStdLsp, "iNumStdLsp"),
    TOVIX_DEVPARAMS_COUNT(iNumAuxLsp, "iNumAuxLsp"),
    TOVIX_DEVPARAMS_COUNT(iNumStdLsp, "iNumLspIn"),
    TOVIX_DEVPARAMS_COUNT(iNumRows, "iNumRows").byDefault(1).written("iNum Rows"),
    TOVIX_DEVPARAMS_COUNT(iNumSeats, "iNumSeats").byDefault(2).written("iNum Seats"),
};
#undef TOVIX_DEVPARAMS_COUNT

// Seats of each row: a missing key is an empty row; the reader bounds the
// counts itself (see readRows).
const tTovixAlgCoreParam kRowParams[] = {
    TOVIX_PARAM_ARRAY(tDevparams, piNumSeatsPerRow, "iNumSeatsInRow%d", ps->iNumRows)
        .range(0, TOVIX_DEVPARAMS_MAX_COUNT).shape().ownerChecks().byDefault(0).written("iNum SeatsInRow %d"),
};

// Seats, row after row (positions in mm, directions in radians); the file
// aligns the values of a seat's five keys.
#define TOVIX_DEVPARAMS_SEAT(member, key) \
    TOVIX_PARAM_PACKED_MEMBER(tDevparams, psSeat, member, key, ps->iNumRows, ps->piNumSeatsPerRow[row])
// The two numbers in a key pick a record by counting through the rows: with rows of 2 and 3 seats,
// row 1 seat 0 is psSeat[2]. The table can therefore be read only after the seats per row are
// filled in and their sum has been checked against iNumSeats.
const tTovixAlgCoreParam kSeatParams[] = {
    TOVIX_DEVPARAMS_SEAT(fX, "fSeatRow%dPos%dPosX").unit("mm").written("fSeatRow%dPos%dPosX   "),
    TOVIX_DEVPARAMS_SEAT(fY, "fSeatRow%dPos%dPosY").unit("mm").written("fSeatRow%dPos%dPosY   "),
    TOVIX_DEVPARAMS_SEAT(fZ, "fSeatRow%dPos%dPosZ").unit("mm").written("fSeatRow%dPos%dPosZ   "),
    TOVIX_DEVPARAMS_SEAT(fDirAzimuth, "fSeatRow%dPos%dDirAzim").unit("rad"),
    TOVIX_DEVPARAMS_SEAT(fDirElevation, "fSeatRow%dPos%dDirElev").unit("rad"),
};
#undef TOVIX_DEVPARAMS_SEAT

// Positions in mm.  Microphone outputs and loudspeaker inputs share the
// standard records (read later, their keys win): never more of them than
// there are standard ones.
#define TOVIX_DEVPARAMS_POSITIONS(field, stem, count)                                             \
    TOVIX_PARAM_ARRAY_MEMBER(tDevparams, field, fX, stem "%dPosX", count).unit("mm"),           \
        TOVIX_PARAM_ARRAY_MEMBER(tDevparams, field, fY, stem "%dPosY", count).unit("mm"),       \
        TOVIX_PARAM_ARRAY_MEMBER(tDevparams, field, fZ, stem "%dPosZ", count).unit("mm")
// The minInt bounds keep the shared keys inside the standard records. With 4 standard microphones
// and iNumMicOut 6, output positions 0 to 3 are read; index 4 would land on the first auxiliary
// microphone.
const tTovixAlgCoreParam kPositionParams[] = {
    TOVIX_DEVPARAMS_POSITIONS(psStdMic, "fStdMic", ps->iNumStdMic),
    TOVIX_DEVPARAMS_POSITIONS(psAuxMic, "fAuxMic", ps->iNumAuxMic),
    TOVIX_DEVPARAMS_POSITIONS(psMicOut, "fStdMicOut", minInt(ps->iNumMicOut, ps->iNumStdMic)),
    TOVIX_DEVPARAMS_POSITIONS(psStdLsp, "fStdLsp", ps->iNumStdLsp),
    TOVIX_DEVPARAMS_POSITIONS(psAuxLsp, "fAuxLsp", ps->iNumAuxLsp),
    TOVIX_DEVPARAMS_POSITIONS(psLspIn, "fStdLspIn", minInt(ps->iNumLspIn, ps->iNumStdLsp)),
};
#undef TOVIX_DEVPARAMS_POSITIONS

const tTovixAlgCoreParamTable kCountTable = TOVIX_PARAM_TABLE("Device counts", kCountParams);
const tTovixAlgCoreParamTable kRowTable = TOVIX_PARAM_TABLE("Device seats per row", kRowParams);
const tTovixAlgCoreParamTable kSeatTable = TOVIX_PARAM_TABLE("Device seats", kSeatParams);
const tTovixAlgCoreParamTable kPositionTable = TOVIX_PARAM_TABLE("Device positions", kPositionParams);
// Same order as the reads in init. It matters because the later tables take their lengths from the
// earlier ones: the rows from the counts, the seats from the rows.
const tTovixAlgCoreParamTable* const kTables[] = {&kCountTable, &kRowTable, &kSeatTable, &kPositionTable};

// Seats per row from the file: a negative count is an empty row, one above
// the limit more than any iNumSeats (refused by the caller).  The sum.
int readRows(tDevparams* ps, const tTovixAlgCoreConfig* psList)
{
    // Defaults go in before the read, so a row without a key holds 0 when the loop below adds it
    // up.
    TovixAlgCoreParamTableSetDefaults(&kRowTable, ps);
    TovixAlgCoreParamTableRead(&kRowTable, ps, "", psList, 1, 1.0f);
    int iSum = 0;
    for (int j = 0; j < ps->iNumRows; j++)
    {
        // A reference, so the bounded count is written back and the seat loops in init work with
        // it as well.
        T_INT& iCount = ps->piNumSeatsPerRow[j];
        if (iCount < 0)
            iCount = 0;
        // A row of 5000 becomes 1025, which alone exceeds the largest possible iNumSeats of 1024
        // and so makes init fail instead of silently shortening the row.
        if (iCount > TOVIX_DEVPARAMS_MAX_COUNT)
            iCount = TOVIX_DEVPARAMS_MAX_COUNT + 1;
        // At most 1024 rows of at most 1025 seats give 1049600, so the sum cannot overflow an int.
        iSum += iCount;
    }
    return iSum;
}

// Bounds the counts passed in by the caller without a message: -3 becomes 0 and 2000 becomes 1024.
// The sums of three counts in init thus stay at 3072 or below.
int clampCount(T_INT i)
{
    if (i < 0)
        return 0;
    return i > TOVIX_DEVPARAMS_MAX_COUNT ? TOVIX_DEVPARAMS_MAX_COUNT : i;
}

}  // namespace

// The returned array has static storage and no null entry at its end, so a caller that walks it
// needs the count. piNumTables may be null.
const tTovixAlgCoreParamTable* const* TovixAlgCoreDeviceparametersGetTables(int* piNumTables)
{
    if (piNumTables != nullptr)
        *piNumTables = static_cast<int>(sizeof(kTables) / sizeof(kTables[0]));
    return kTables;
}

// The pointer is only lent: nothing counts its users, so no thread may still be using it when the
// struct is freed.
tTovixAlgCoreDeviceparameters* TovixAlgCoreGetDeviceparameters()
{
    return g_psDeviceparameters.load(std::memory_order_acquire);
}

// The arguments are the counts that apply where the file gives none. The work runs in stages
// because each one sizes the next: context, counts, arrays, rows, then seats and positions. From
// the first allocation on, a failure is only noted in iResult, and one exit near the end releases
// what exists. Only a complete struct is published.
tTovixAlgCoreDeviceparameters* TovixAlgCoreDeviceparametersInit(tTovixAlgCoreMemManagement* psParentMem,
                                                                T_INT iNumStdMic, T_INT iNumAuxMic, T_INT iNumStdLsp,
                                                                T_INT iNumAuxLsp, T_INT iNumLspIn, T_INT iNumMicOut)
{
    TovixAlgCoreMessage("Initialization of the device parameters...", TOVIX_MESSAGE_DEBUG);

    tTovixAlgCoreDeviceparameters* ps = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreModuleInit(&ps, &psMem, psParentMem, nullptr, nullptr,
                               static_cast<int>(sizeof(tTovixAlgCoreDeviceparameters)), "Deviceparameters",
                               "Device parameters", 1, 1.0f) != 0 ||
        ps == nullptr)
        return nullptr;

    // Stored first, because TovixAlgCoreDeviceparametersFree takes the context from here, on the
    // failure path too.
    ps->psMemManagement = psMem;
    ps->iNumStdMic = clampCount(iNumStdMic);
    ps->iNumAuxMic = clampCount(iNumAuxMic);
    ps->iNumMicOut = clampCount(iNumMicOut);
    ps->iNumStdLsp = clampCount(iNumStdLsp);
    ps->iNumAuxLsp = clampCount(iNumAuxLsp);
    ps->iNumLspIn = clampCount(iNumLspIn);
    // Has to come before the file is read, otherwise the defaults would overwrite what the file
    // says.
    TovixAlgCoreParamTableSetDefaults(&kCountTable, ps);  // one row, two seats

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kCountTable, ps, "", psList, 1, 1.0f);

    // The outputs are counted although they share the standard records. The extra records keep
    // psMicOut[0..iNumMicOut-1] inside the array even when iNumMicOut is larger than iNumStdMic.
    ps->iNumAllMic = ps->iNumStdMic + ps->iNumAuxMic + ps->iNumMicOut;
    ps->iNumAllLsp = ps->iNumStdLsp + ps->iNumAuxLsp + ps->iNumLspIn;

    // Collects the results of the allocations. A failed one does not stop the next, and the exit
    // below frees those that succeeded.
    int iResult = 0;
    if (ps->iNumRows > 0)
        iResult |= TovixAlgCoreMemmanAlloc1D(&ps->piNumSeatsPerRow, ps->iNumRows, sizeof(T_INT), "piNumSeatsPerRow", psMem);
    if (ps->iNumSeats > 0)
        iResult |= TovixAlgCoreMemmanAlloc1D(&ps->psSeat, ps->iNumSeats, sizeof(tTovixAlgCoreSeat), "psSeat", psMem);
    // A count of 0 also misses this branch but is no error, which is why the else branch tests the
    // count again before it reports a failure.
    if (ps->iNumAllMic > 0 &&
        TovixAlgCoreMemmanAlloc1D(&ps->psAllMic, ps->iNumAllMic, sizeof(tTovixAlgCorePosition3D), "psAllMic", psMem) == 0)
    {
        // With 4 standard, 2 auxiliary and 4 output microphones, psAllMic has 10 records: psStdMic
        // and psMicOut both start at 0 and psAuxMic starts at 4.
        ps->psStdMic = ps->iNumStdMic > 0 ? ps->psAllMic : nullptr;
        ps->psAuxMic = ps->iNumAuxMic > 0 ? ps->psAllMic + ps->iNumStdMic : nullptr;
        ps->psMicOut = ps->iNumMicOut > 0 ? ps->psAllMic : nullptr;
    }
    else if (ps->iNumAllMic > 0)
        iResult = -1;
    if (ps->iNumAllLsp > 0 &&
        TovixAlgCoreMemmanAlloc1D(&ps->psAllLsp, ps->iNumAllLsp, sizeof(tTovixAlgCorePosition3D), "psAllLsp", psMem) == 0)
    {
        ps->psStdLsp = ps->iNumStdLsp > 0 ? ps->psAllLsp : nullptr;
        // Only the standard records lie before the auxiliary ones: with 2 standard and 8 auxiliary
        // loudspeakers these are records 2 to 9.
        ps->psAuxLsp = ps->iNumAuxLsp > 0 ? ps->psAllLsp + ps->iNumStdLsp : nullptr;
        ps->psLspIn = ps->iNumLspIn > 0 ? ps->psAllLsp : nullptr;
    }
    else if (ps->iNumAllLsp > 0)
        iResult = -1;

    if (iResult == 0 && psList != nullptr)
    {
        const int iSum = readRows(ps, psList);
        // More seats than iNumSeats would run past psSeat in the loops below. Fewer are accepted:
        // with iNumSeats 5 and two rows of 2, psSeat[4] is left as allocated.
        if (iSum > ps->iNumSeats)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: the rows hold %d seats, but iNumSeats is %d.", kFileName,
                                 iSum, static_cast<int>(ps->iNumSeats));
            iResult = -1;
        }
        else
        {
            // s runs on across the rows while k restarts in each: with rows of 2 and 3, psSeat[2]
            // gets row 1, index 0.
            int s = 0;
            for (int j = 0; j < ps->iNumRows; j++)
            {
                for (int k = 0; k < ps->piNumSeatsPerRow[j]; k++, s++)
                {
                    ps->psSeat[s].iRow = j;
                    ps->psSeat[s].iIndexInRow = k;
                }
            }
            TovixAlgCoreParamTableRead(&kSeatTable, ps, "", psList, 1, 1.0f);
            // Must precede the conversion below, which works on the auxiliary positions read here.
            TovixAlgCoreParamTableRead(&kPositionTable, ps, "", psList, 1, 1.0f);
            // The auxiliary loudspeakers are also wanted as angles.
            for (int i = 0; i < ps->iNumAuxLsp; i++)
                TovixAlgCoreMathPosition3DToSpherical(&ps->psAuxLsp[i]);
        }
    }
    else if (iResult == 0 && ps->iNumRows > 0)
    {
        // Without a file every seat sits in the first row; positions stay 0.
        ps->piNumSeatsPerRow[0] = ps->iNumSeats;
        // With the default of two seats this gives row 0 with indices 0 and 1. With no seats the
        // loop does not run and psSeat is not touched.
        for (int s = 0; s < ps->iNumSeats; s++)
        {
            ps->psSeat[s].iRow = 0;
            ps->psSeat[s].iIndexInRow = s;
        }
    }

    // Released before the result is checked, so that success and failure share this one call.
    TovixAlgCoreConfigFree(psList);
    if (iResult != 0)
    {
        // This struct was never published, so the free leaves the process-wide pointer of an
        // earlier init in place.
        TovixAlgCoreDeviceparametersFree(ps);
        return nullptr;
    }
    g_psDeviceparameters.store(ps, std::memory_order_release);
    return ps;
}

int TovixAlgCoreDeviceparametersFree(tTovixAlgCoreDeviceparameters* ps)
{
    if (ps == nullptr)
        return 0;
    // The exchange clears the process-wide pointer only if it still names this struct, so freeing
    // an older struct does not withdraw a newer one. On a mismatch it writes the current pointer
    // into psExpected, hence the copy: ps is still needed below.
    tTovixAlgCoreDeviceparameters* psExpected = ps;
    g_psDeviceparameters.compare_exchange_strong(psExpected, nullptr);

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The frees are given the same counts and sizes as the allocations, so the count fields must
    // not change after init.
    if (ps->piNumSeatsPerRow != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->piNumSeatsPerRow, ps->iNumRows, sizeof(T_INT), psMem);
    if (ps->psSeat != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->psSeat, ps->iNumSeats, sizeof(tTovixAlgCoreSeat), psMem);
    // One free covers the whole array; psStdMic, psAuxMic and psMicOut only point into it.
    if (ps->psAllMic != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->psAllMic, ps->iNumAllMic, sizeof(tTovixAlgCorePosition3D), psMem);
    if (ps->psAllLsp != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->psAllLsp, ps->iNumAllLsp, sizeof(tTovixAlgCorePosition3D), psMem);
    // The size given here must be the size allocated at init.
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tTovixAlgCoreDeviceparameters)), psMem, nullptr);
}
