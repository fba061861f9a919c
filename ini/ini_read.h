#ifndef TOVIX_INI_INI_READ_H
#define TOVIX_INI_INI_READ_H

// Qt-side fields in parameter tables (core/runtime/param_table.h): the
// custom storage of a QString field,
//
//   TOVIX_PARAM_CUSTOM(TovixGuiSettings, qName, "qName", iniParseQString, iniFormatQString)
//
// so that a settings object of the application is read by the table reader
// and written through iniParamValueText like any core record.

// The file's text (up to 255 bytes) taken as UTF-8.  Always 0.
int iniParseQString(void* pvField, const char* pcText);
// The text as UTF-8, cut at a character boundary when it does not fit.
void iniFormatQString(const void* pvField, char* pcText, int iSize);

#endif
