#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_SEAT_MEL_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_SEAT_MEL_H
// Mel filterbank of a seat module (K bins, B bands, upper frequency K/N fs)
// whose band count comes from the file.  A band that no bin reaches would
// read 0, a level of -inf dB and a zero norm, so a count is accepted only
// when every band has weight (and 1 <= B <= K/2); otherwise the warning
// (format with the read count, row, position and the replacement) is given
// and the largest count up to min(10, K/2) whose bands all have weight is
// used.  Init only.
#include "core/common/mel_filterbank.h"
#include "core/runtime/memman.h"
#include "core/runtime/types.h"

// Null when the filterbank cannot be made; *piBands holds the count used.
tTovixAlgCoreCommonMelFilterbank* TovixSigenhSeatMelInit(tTovixAlgCoreMemManagement* psMem, T_INT iNumSubbands,
                                                         T_INT iFftSize, T_FLOAT fSampleRate, T_INT* piBands,
                                                         const char* pcWarning, T_INT iRow, T_INT iPos);
// Frees *ppsMel (null accepted) and clears it; 0, or the filterbank's error
// (the pointer then stays, so that the owner's free fails as a whole).
int TovixSigenhSeatMelFree(tTovixAlgCoreCommonMelFilterbank** ppsMel);

#endif
