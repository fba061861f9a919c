#ifndef TOVIX_INI_INI_ACTIVE_LINE_H
#define TOVIX_INI_INI_ACTIVE_LINE_H
// The switch that opens a module's section, as the caller of the section's
// writer asks for it: mode "noactive" writes none, an empty mode the
// switch's own key line, any other mode that text as the key
// ("<mode> = true"); a blank line follows the switch.

#include <QLatin1String>
#include <QString>

#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"

inline QString iniActiveModeLines(const IniParamWriter& w, const QString& indent, const QString& mode,
                                  const void* pvActive)
{
    if (mode == QLatin1String("noactive"))
        return QString();
    if (mode.isEmpty())
        return w.line(indent, pvActive) + kCrLf;
    return indent + mode + QStringLiteral(" = ") + w.value(pvActive) + kCrLf + kCrLf;
}

#endif
