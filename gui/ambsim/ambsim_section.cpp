#include "gui/ambsim/ambsim_section.h"

#include <algorithm>

#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "ini/ini_param_text.h"

QString ambsimSectionPrefix(const QString& keyPrefix, tTovixAlgCoreMemManagement* psMem)
{
    QString prefix = keyPrefix;
    if (!prefix.isEmpty())
        prefix += QLatin1Char(' ');
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    if (pcKey != nullptr)
        prefix += QString::fromUtf8(pcKey);
    return prefix;
}

QString ambsimKeyLine(const IniParamWriter& w, const QString& indent, const QString& prefix, const void* pvField,
                      int iWidth, const QString& value)
{
    const int iPrefix = prefix.isEmpty() ? 0 : prefix.length() + 1;
    const int iBlanks = std::max(1, iWidth - (w.key(pvField).length() - iPrefix));
    return value.isNull() ? w.paddedLine(indent, pvField, iBlanks) : w.paddedLine(indent, pvField, iBlanks, &value);
}

QString ambsimExactValueText(const IniParamWriter& w, const void* pvField, float fSampleRate, int iFrameshift)
{
    const tTovixAlgCoreParam* p = w.entry(pvField);
    if (p == nullptr)
        return QString();
    const float fStored = *static_cast<const float*>(pvField);
    const double dFile = TovixAlgCoreParamStoredToFile(p, fStored, iFrameshift, fSampleRate);
    QString text;
    for (int iDigits = 6; iDigits <= 9; ++iDigits)
    {
        text = QString::number(dFile, 'g', iDigits);
        if (static_cast<float>(TovixAlgCoreParamFileToStored(p, text.toDouble(), iFrameshift, fSampleRate)) == fStored)
            break;
    }
    return text;
}
