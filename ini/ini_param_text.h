#ifndef TOVIX_INI_INI_PARAM_TEXT_H
#define TOVIX_INI_INI_PARAM_TEXT_H
// Writer side of the parameter tables (core/runtime/param_table.h): the text
// of each value exactly as the INI text functions write it, so a writer keeps
// its own layout, comments and order and takes each value from the table:
//
//   text += iniKeyPadding("iNumAudioIn", 24) + iniParamValueText(&table, "iNumAudioIn", p);
//
// Booleans "true"/"false", integers in decimal, floats and doubles 'g' with
// six digits, texts between quotes (as they are where the entry is bare),
// dB, seconds and dB/s with their unit comment.  A complex value gives
// "re im" of its two keys through iniParamLines only.

#include <QString>

#include "core/runtime/param_table.h"

// Element (iRow, iCol) of the entry (scalars: 0, 0).
QString iniParamValueText(const tTovixAlgCoreParam* psParam, const void* pvOwner, int iRow = 0, int iCol = 0,
                          float fSampleRate = 0.0f, int iFrameshift = 0);
// The entry with this key pattern; an unknown key gives an empty text and a
// level-3 message (a writer naming a key its table lacks is a bug).
QString iniParamValueText(const tTovixAlgCoreParamTable* psTable, const char* pcKey, const void* pvOwner,
                          int iRow = 0, int iCol = 0, float fSampleRate = 0.0f, int iFrameshift = 0);
// The value of a numeric entry (in the file's unit) in fixed-point notation
// with the given decimals, right-justified to the width (iniFixedText), for
// writers whose layout fixes the digits; other entries as above.
QString iniParamFixedText(const tTovixAlgCoreParamTable* psTable, const char* pcKey, const void* pvOwner, int width,
                          int decimals, int iRow = 0, int iCol = 0, float fSampleRate = 0.0f, int iFrameshift = 0);
// Key of element (iRow, iCol) as writers write it: the prefix, one blank and
// the key ("Icc bActive"; the reader removes the blank), or the prefix where
// the pattern places it.
QString iniParamKeyText(const tTovixAlgCoreParam* psParam, const QString& prefix, int iRow = 0, int iCol = 0);
// Every key line of the table in table order, each "key<padding>= value"
// with the value at column c; a complex value takes two lines (".re", ".im").
QString iniParamLines(const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const QString& prefix,
                      int column, float fSampleRate = 0.0f, int iFrameshift = 0);

#endif
