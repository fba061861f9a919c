#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_INI_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_INI_H
// Microphone-combination part of the signal-enhancement section of
// speechenh_icc.ini, written from the live seat structs: activity, type and
// sub-module switches of every seat's combination, its microphone-use tables
// (with their count, "Combpf Miccomb Row r Pos p Num Comb"), then one block
// per sub-module that some seat has (SNR-based combination, delay
// compensation, fixed beamformer, calibration, adaptation control, blocking
// matrix, interference cancellation).  Seats whose combination is not
// enabled contribute nothing.  Reads only; GUI thread, while processing may
// run.

#include <QString>

#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhIccSigenhCombpf;

QString writeCombpfMiccombIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                     const T_INT* piNumTalkersPerRow, QString indent);

#endif
