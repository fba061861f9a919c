#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_SEATMAP_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_SEATMAP_H
// ICC seat model shared by the splitter and equaliser and its sub-modules.
//
// Seats are addressed by row and by position within the row, both from 0;
// every row has talker seats (piNumTalkersPerRow) and listener seats
// (piNumListenersPerRow), both tables owned by the ICC frame.  Seat order
// is row 0 position 0, row 0 position 1, ..., then row 1 and so on.
//
// Per-seat arrays are ragged: a row table with one block per row sized by
// that row's seat count.  The helpers below allocate and release them in a
// memory context (every block under the caller's Hungarian name).
#include "core/runtime/memman.h"
#include "core/runtime/types.h"

// Loudspeakers of one listener seat.
typedef struct tTovixAlgCoreSpeechenhIccLspsForListener
{
    T_INT iNumLsps;  // loudspeaker slots, 0 .. iNumLspOut
    T_INT* piLsps;   // [iNumLsps] output index of each slot, 0 .. iNumLspOut-1
} tTovixAlgCoreSpeechenhIccLspsForListener;

// Listener seats that hear one talker seat.
typedef struct tTovixAlgCoreSpeechenhIccListenersForTalker
{
    T_INT iNumListeners;   // entries, 0 .. total listener seats
    T_INT* piListenerRow;  // [iNumListeners] row of each listener seat
    T_INT* piListenerPos;  // [iNumListeners] position within that row (always a seat of the row)
} tTovixAlgCoreSpeechenhIccListenersForTalker;

// Sum of the seat counts of all rows (0 for no rows).
T_INT TovixAlgCoreSpeechenhIccSeatTotal(T_INT iNumRows, const T_INT* piSeatsPerRow);
// True when every row count is at least 0.
bool TovixAlgCoreSpeechenhIccSeatCountsValid(T_INT iNumRows, const T_INT* piSeatsPerRow);

// [rows][seats of the row][K] complex, zeroed.  0, or 1 (what was made is
// released again, *pppp null).
int TovixAlgCoreSpeechenhIccAllocSeatSpectra(tTovixAlgCoreComplex**** pppp, T_INT iNumRows, const T_INT* piSeatsPerRow,
                                             T_INT K, const char* pcName, tTovixAlgCoreMemManagement* psMem);
void TovixAlgCoreSpeechenhIccFreeSeatSpectra(tTovixAlgCoreComplex**** pppp, T_INT iNumRows,
                                             const T_INT* piSeatsPerRow, T_INT K, tTovixAlgCoreMemManagement* psMem);
// [rows][seats of the row] float, each set to fValue.
int TovixAlgCoreSpeechenhIccAllocSeatFloats(T_FLOAT*** ppp, T_INT iNumRows, const T_INT* piSeatsPerRow,
                                            T_FLOAT fValue, const char* pcName, tTovixAlgCoreMemManagement* psMem);
void TovixAlgCoreSpeechenhIccFreeSeatFloats(T_FLOAT*** ppp, T_INT iNumRows, const T_INT* piSeatsPerRow,
                                            tTovixAlgCoreMemManagement* psMem);

// Seat of index i in seat order over the rows that have seats (i taken
// modulo the total); false when no row has a seat.
bool TovixAlgCoreSpeechenhIccSeatAt(T_INT iNumRows, const T_INT* piSeatsPerRow, T_INT i, T_INT* piRow,
                                    T_INT* piPos);

#endif
