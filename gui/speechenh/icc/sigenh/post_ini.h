#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_POST_INI_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_POST_INI_H
// Postfilter part of the signal-enhancement section of speechenh_icc.ini,
// written from the live seat structs: activation, the noise-estimation
// selector and the parameters of its basic and advanced robust schemes, and
// the noise-reduction switches, floor and overestimation tables (both rows,
// in dB).  Values keep two decimals where that reads back to the same
// value, and get the digits they need otherwise (an initialisation time of
// 0.046 s is written "0.046", not "0.05").  Seats whose postfilter is not
// enabled contribute nothing.  Reads
// only; GUI thread, while processing may run.

#include <QString>

#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhIccSigenhCombpf;

QString writeCombpfPostIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                  const T_INT* piNumTalkersPerRow, QString indent);

#endif
