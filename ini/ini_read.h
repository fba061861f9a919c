#ifndef TOVIX_INI_INI_READ_H
#define TOVIX_INI_INI_READ_H

// Reading one key of a loaded INI list (empty prefix) into a field of a
// Qt-side settings object.  An absent key, or one whose value the reader
// refuses, leaves the field unchanged; the result says whether it was set.

#include <QString>

struct tTovixAlgCoreConfig;

bool iniReadBool(const char* pcKey, bool& rbValue, const tTovixAlgCoreConfig* psList);
bool iniReadInt(const char* pcKey, int& riValue, const tTovixAlgCoreConfig* psList);
bool iniReadFloat(const char* pcKey, float& rfValue, const tTovixAlgCoreConfig* psList);
// Text of up to 255 characters, taken as UTF-8.
bool iniReadText(const char* pcKey, QString& rqValue, const tTovixAlgCoreConfig* psList);

#endif
