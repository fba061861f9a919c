/*
 * Turns seat indices into row and position, and builds and releases the ragged per-seat tables.
 * Each table is a block of row pointers plus one block per row, so the allocating helpers make the
 * pointer block first and the releasing ones give it back last. The counts passed to a release
 * must equal those of the allocation, because the block sizes are derived from them again. An
 * allocation that fails midway hands the partial table to its own release helper.
 */
#include "core/speechenh/icc/splittereq/seatmap.h"

T_INT TovixAlgCoreSpeechenhIccSeatTotal(T_INT iNumRows, const T_INT* piSeatsPerRow)
{
    T_INT n = 0;
    // A negative count adds nothing: counts 2, -1 and 3 give 5.
    for (T_INT r = 0; r < iNumRows; ++r)
        n += piSeatsPerRow[r] > 0 ? piSeatsPerRow[r] : 0;
    return n;
}

bool TovixAlgCoreSpeechenhIccSeatCountsValid(T_INT iNumRows, const T_INT* piSeatsPerRow)
{
    // A null table is accepted only together with zero rows.
    if (iNumRows < 0 || (iNumRows > 0 && piSeatsPerRow == nullptr))
        return false;
    for (T_INT r = 0; r < iNumRows; ++r)
        if (piSeatsPerRow[r] < 0)
            return false;
    return true;
}

int TovixAlgCoreSpeechenhIccAllocSeatSpectra(tTovixAlgCoreComplex**** pppp, T_INT iNumRows, const T_INT* piSeatsPerRow,
                                             T_INT K, const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    *pppp = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(pppp), iNumRows, sizeof(void*), pcName, psMem) != 0)
        return 1;
    for (T_INT r = 0; r < iNumRows; ++r)
    {
        if (TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&(*pppp)[r]), piSeatsPerRow[r], K,
                                      sizeof(tTovixAlgCoreComplex), pcName, psMem) != 0)
        {
            // Rows not reached yet must read as null here, since the release skips them by that
            // test.
            TovixAlgCoreSpeechenhIccFreeSeatSpectra(pppp, iNumRows, piSeatsPerRow, K, psMem);
            return 1;
        }
    }
    return 0;
}

void TovixAlgCoreSpeechenhIccFreeSeatSpectra(tTovixAlgCoreComplex**** pppp, T_INT iNumRows,
                                             const T_INT* piSeatsPerRow, T_INT K, tTovixAlgCoreMemManagement* psMem)
{
    if (*pppp == nullptr)
        return;
    // Rows go before the pointer block, which holds the only pointers to them.
    for (T_INT r = iNumRows - 1; r >= 0; --r)
        if ((*pppp)[r] != nullptr)
            TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&(*pppp)[r]), piSeatsPerRow[r], K,
                                     sizeof(tTovixAlgCoreComplex), psMem);
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(pppp), iNumRows, sizeof(void*), psMem);
}

int TovixAlgCoreSpeechenhIccAllocSeatFloats(T_FLOAT*** ppp, T_INT iNumRows, const T_INT* piSeatsPerRow,
                                            T_FLOAT fValue, const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    *ppp = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(ppp), iNumRows, sizeof(void*), pcName, psMem) != 0)
        return 1;
    for (T_INT r = 0; r < iNumRows; ++r)
    {
        if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&(*ppp)[r]), piSeatsPerRow[r], sizeof(T_FLOAT), pcName,
                                      psMem) != 0)
        {
            TovixAlgCoreSpeechenhIccFreeSeatFloats(ppp, iNumRows, piSeatsPerRow, psMem);
            return 1;
        }
        for (T_INT i = 0; i < piSeatsPerRow[r]; ++i)
            (*ppp)[r][i] = fValue;
    }
    return 0;
}

void TovixAlgCoreSpeechenhIccFreeSeatFloats(T_FLOAT*** ppp, T_INT iNumRows, const T_INT* piSeatsPerRow,
                                            tTovixAlgCoreMemManagement* psMem)
{
    // Lets a caller release a table that was never made.
    if (*ppp == nullptr)
        return;
    for (T_INT r = iNumRows - 1; r >= 0; --r)
        if ((*ppp)[r] != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&(*ppp)[r]), piSeatsPerRow[r], sizeof(T_FLOAT), psMem);
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(ppp), iNumRows, sizeof(void*), psMem);
}

bool TovixAlgCoreSpeechenhIccSeatAt(T_INT iNumRows, const T_INT* piSeatsPerRow, T_INT i, T_INT* piRow, T_INT* piPos)
{
    const T_INT n = TovixAlgCoreSpeechenhIccSeatTotal(iNumRows, piSeatsPerRow);
    if (n <= 0 || i < 0)
        return false;
    // The wrapped index falls into one of the rows: with counts 2, 0 and 3, i = 8 becomes 3, row 0
    // takes off 2, the empty row 1 takes off nothing, and row 2 returns position 1.
    i %= n;
    for (T_INT r = 0; r < iNumRows; ++r)
    {
        const T_INT m = piSeatsPerRow[r] > 0 ? piSeatsPerRow[r] : 0;
        if (i < m)
        {
            *piRow = r;
            *piPos = i;
            return true;
        }
        i -= m;
    }
    return false;
}
