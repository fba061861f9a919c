#ifndef TOVIX_CORE_SPEECHENH_ICC_OUTMIXER_H
#define TOVIX_CORE_SPEECHENH_ICC_OUTMIXER_H
// Output mixer of the ICC's additional outputs: every output spectrum is the
// sum of up to iNumMixerInputs selected ICC spectra times the output's gain.
// Input types: 0 microphone input, 1 echo- and feedback-cancelled
// microphone, 2 enhanced talker [row][position], 3 uncorrelated loudspeaker;
// types 0, 1 and 3 take the row of the microphone number in mode 0 and of
// the loudspeaker number in any other mode.  A number that does not fit the
// source (only a hand-edited file can give one) contributes nothing.
//
// Selection keys per output and input (no prefix; kind word, number within
// the kind, input): "AddOutActive%s%dIn%d", "AddOutSignal%s%dIn%d",
// "AddOutSelectionMode%s%dIn%d", "AddOutSelectionMicNumber%s%dIn%d",
// "AddOutSelectionTalkerRow%s%dIn%d", "AddOutSelectionTalkerPos%s%dIn%d",
// "AddOutSelectionLspNumber%s%dIn%d", declared in the module's selection
// table (TOVIX_ADDOUT_SELECTION_TABLE); values outside their range are
// replaced with 0 and a warning.
#include "core/runtime/config.h"
#include "core/speechenh/icc/addout.h"

// Reads and checks the selection of input j of output n (init).
void TovixAlgCoreSpeechenhIccAddoutputMixerReadSelection(tTovixAlgCoreSpeechenhIccAddoutput* ps,
                                                         const tTovixAlgCoreConfig* psConfig, T_INT n, T_INT j);
// One group (bPhone: the phone outputs, else the recognizer outputs) into
// ppcOut [outputs of the group][>= iNumSubbands]; only the first
// iNumSubbands columns are written.
void TovixAlgCoreSpeechenhIccAddoutputMixerProcess(tTovixAlgCoreSpeechenhIccAddoutput* ps, T_BOOL bPhone,
                                                   tTovixAlgCoreComplex** ppcMicInSpec,
                                                   tTovixAlgCoreComplex** ppcMicFeedbackCancSpec,
                                                   tTovixAlgCoreComplex*** pppcTalkerSigEnhSpec,
                                                   tTovixAlgCoreComplex** ppcLspOutUncorrSpec,
                                                   tTovixAlgCoreComplex** ppcOut);

#endif
