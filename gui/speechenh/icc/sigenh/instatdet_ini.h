#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_INSTATDET_INI_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_INSTATDET_INI_H
// Instationarity-detection part of the signal-enhancement section of
// speechenh_icc.ini, written from the live structs of every seat whose
// detection is enabled, key by key (all seats of a key together).
//
// Two departures from a plain print of the fields, so that a saved file
// reads back to the same detection: the detection's own switch is written
// ("ActiveSigenhCombpfRow%dPos%dInstatdet"), so one saved off stays off;
// and the comfort-noise extension is written as the smallest whole Hz that
// the reader turns back into the same number of bins (a truncated Hz value
// would lose a bin on every save).  Reads only; GUI thread, while
// processing may run.

#include <QString>

#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhIccSigenhCombpf;

QString writeInstatdetIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                 const T_INT* piNumTalkersPerRow, QString indent);

// Whole Hz written for a comfort-noise extension of iBins bins (sample rate
// fs, FFT length N): the smallest h with floor(N h / fs) = iBins.
int instatdetExtensionHz(int iBins, T_FLOAT fSampleRate, int iFftSize);

#endif
