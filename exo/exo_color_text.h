#ifndef TOVIX_EXO_EXO_COLOR_TEXT_H
#define TOVIX_EXO_EXO_COLOR_TEXT_H
// Colours in exo.ini: seventeen of the toolkit's predefined colours by name,
// every other colour as "#aarrggbb" followed by a note (the reader cuts the
// line at the '%', so the colour reads back as the eight-digit form).

#include <QColor>
#include <QString>

QString iniColorText(const QColor& colour);
// A table name in any case, else a text of exactly 7 or 9 bytes through the
// toolkit's colour-name parser ("#rrggbb", "#aarrggbb", named colours of that
// length); anything else gives the invalid colour.
QColor iniColorFromText(const QString& text);

// Custom storage of a QColor field in a parameter table.
int iniParseColor(void* pvField, const char* pcText);
void iniFormatColor(const void* pvField, char* pcText, int iSize);

#endif
