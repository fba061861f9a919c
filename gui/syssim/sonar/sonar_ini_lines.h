#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_INI_LINES_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_INI_LINES_H
// Line pieces the sonar simulation's section writers share: the line end,
// the key prefix a child extends with its module key, a key line whose "="
// stands at a common column, and the activation block.
#include <QString>

#include <cstring>

#include "core/runtime/memman.h"
#include "core/runtime/types.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

const QString kSonarStep = QStringLiteral("   ");

inline QString sonarEol()
{
    return iniLineBreaks(1);
}

inline QString sonarModuleKey(const tTovixAlgCoreMemManagement* psMem)
{
    const char* pc = psMem != nullptr ? TovixAlgCoreMemmanGetModuleKey(psMem) : nullptr;
    return QString::fromLatin1(pc != nullptr ? pc : "");
}

// The parent's prefix, a blank when it is not empty, the key.
inline QString sonarJoinedPrefix(const QString& prefix, const QString& key)
{
    return prefix.isEmpty() ? key : prefix + QStringLiteral(" ") + key;
}

inline QString sonarExtendedPrefix(const QString& prefix, const tTovixAlgCoreMemManagement* psMem)
{
    return sonarJoinedPrefix(prefix, sonarModuleKey(psMem));
}

// A key line whose "=" stands where a key written with iWidth characters
// would put it (one blank at least).
inline QString sonarAlignedLine(const IniParamWriter& w, const QString& indent, const void* pv, int iWidth,
                                const QString& value)
{
    const tTovixAlgCoreParam* p = w.entry(pv);
    const int iLength = static_cast<int>(std::strlen(p->pcWritten != nullptr ? p->pcWritten : p->pcKey));
    return w.paddedLine(indent, pv, iWidth - iLength + 1 > 0 ? iWidth - iLength + 1 : 1, &value);
}

// "% --- Module activation" and the switch's line.
inline QString sonarActivation(const IniParamWriter& w, const QString& indent, const T_BOOL* pbActive)
{
    const QString active = iniBoolText(*pbActive != 0);
    return indent + QStringLiteral("% --- Module activation") + sonarEol() + w.paddedLine(indent, pbActive, 0, &active);
}

#endif
