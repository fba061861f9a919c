#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_INI_TEXT_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_INI_TEXT_H
// The splitter and equaliser's part of "speechenh_icc.ini", built from the
// live module structs on every call:
//   A  the module's switches (no indent)
//   B  frequency-shift equaliser combination (3 blanks), its automatic
//      equaliser control and equaliser-based shift (6 blanks)
//   C  noise-dependent gain control: seat microphones, counts, the noise
//      estimation's own section, band limits (Hz), rates (dB/s), every point
//      of every characteristic (9 blanks) and the music-dependent part
//   D  adaptive splitter: loss control and both seat maps (without the
//      splitter, the seat maps alone: the module reads them all the same)
//   E  frequency-domain equaliser
//   F  de-esser (its own section writer)
//   G  decorrelation and its branches; the mixer's sub-blocks at 9 blanks
// Each block only when its sub-module exists.  Every line ends with CR LF;
// headings are rule lines of 113 - indent dashes around "% " + title.
//
// Every key is written under the blank-free form its reader takes, with the
// value in the key's unit: linear factors as 20 log10 (0 gives "-inf",
// which reads back; nothing is ever written as "nan"), per-frame rates as
// dB/s, band limits in Hz as configured.  Beyond the classic layout the text
// carries the decorrelation's "EnabledDecorrelationFrequencyShiftExtended"
// switch and, with the extended frequency shift, all of that branch's keys,
// and the seat maps whatever the splitter's switches, so that a save loses
// no setting; the basic shift's start phases are the configured ones, not
// the running modulation angles.  Values the reader refuses at 0 but that are
// too small for two decimals (a one-frame phase history, NDGC rates,
// modulation frequencies) are written as 0.01, so that a save and a load
// keep them in force; an equaliser built without either part (it does
// nothing) is written as switched off.
//
// Keys, their written spellings and value columns come from the modules'
// parameter tables (IniParamWriter); the seat maps' lists are written seat by
// seat through the module's seat view, on a copy of the module.
//
// Reads the structs without a lock and changes nothing; call it while the
// module exists and no init or free runs.
#include <QString>

struct tTovixAlgCoreSpeechenhIccSplitterEq;
class TovixAlgstructCommonNoiseest;
class TovixAlgstructCommonDeEsserFd;

// pNdgcNoiseest writes the NDGC's noise-estimation section (null: the
// heading stays, the section is left out); pDeEsser writes block F (null:
// no block F).
QString tovixSplittereqIniText(const tTovixAlgCoreSpeechenhIccSplitterEq* ps,
                               const TovixAlgstructCommonNoiseest* pNdgcNoiseest,
                               const TovixAlgstructCommonDeEsserFd* pDeEsser);

// The blocks on their own (empty when the sub-module does not exist).
QString tovixSplittereqIniBlockA(const tTovixAlgCoreSpeechenhIccSplitterEq* ps);
QString tovixSplittereqIniBlockB(const tTovixAlgCoreSpeechenhIccSplitterEq* ps);
QString tovixSplittereqIniBlockC(const tTovixAlgCoreSpeechenhIccSplitterEq* ps,
                                 const TovixAlgstructCommonNoiseest* pNdgcNoiseest);
QString tovixSplittereqIniBlockD(const tTovixAlgCoreSpeechenhIccSplitterEq* ps);
QString tovixSplittereqIniBlockE(const tTovixAlgCoreSpeechenhIccSplitterEq* ps);
QString tovixSplittereqIniBlockG(const tTovixAlgCoreSpeechenhIccSplitterEq* ps);

#endif
