#include "ini/ini_read.h"
#include "ini/ini_text.h"

#include <QByteArray>
#include <QString>

#include <cstring>

int iniParseQString(void* pvField, const char* pcText)
{
    // A carriage return inside the line could not be written back: the
    // field keeps its value (the table's reader warns).
    const QString text = QString::fromUtf8(pcText);
    if (!iniTextKeepable(text))
        return -1;
    *static_cast<QString*>(pvField) = text;
    return 0;
}

void iniFormatQString(const void* pvField, char* pcText, int iSize)
{
    if (pcText == nullptr || iSize < 1)
        return;
    const QByteArray text = static_cast<const QString*>(pvField)->toUtf8();
    int n = text.size() < iSize - 1 ? text.size() : iSize - 1;
    // Never half a character: back up over continuation bytes (10xxxxxx).
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u)
            --n;
    std::memcpy(pcText, text.constData(), static_cast<size_t>(n));
    pcText[n] = '\0';
}
