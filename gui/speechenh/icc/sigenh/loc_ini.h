#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_LOC_INI_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_LOC_INI_H
// Localisation part of the signal-enhancement section of speechenh_icc.ini,
// written from the live seat structs of every seat whose localisation is
// enabled: its active flag, the processing band, the pair map and the GCC,
// delay and direction parameters.  Two-decimal values that would not read
// back to themselves get the digits they need.  Reads only; GUI thread,
// while processing may run.

#include <QString>

#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhIccSigenhCombpf;

QString writeCombpfLocIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                 const T_INT* piNumTalkersPerRow, QString indent);

#endif
