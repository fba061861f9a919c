#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_INI_KEYS_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_INI_KEYS_H
// Helpers of the ME chain's writers of "medsigpro_mesigpro.ini" and their
// plot registrations.

#include <QString>

#include "ini/ini_param_text.h"

// The indent of the chain's key lines.
inline QString mesigproIndent()
{
    return QStringLiteral("    ");
}

// Plot kind of a frequency-domain scenario.
constexpr int kMesigproPlotFrequency = 2;

// indent, the module key, one blank, the key padded with blanks to
// iKeyWidth characters (at least one blank), "= ", the value (the entry's
// own where none is given), CR LF.
inline QString mesigproKeyLine(const IniParamWriter& w, const QString& moduleKey, const void* pv, int iKeyWidth,
                               const QString* pValue = nullptr)
{
    const int iBlanks = iKeyWidth - int(w.key(pv).size() - moduleKey.size() - 1);
    return w.paddedLine(mesigproIndent(), pv, iBlanks > 0 ? iBlanks : 1, pValue);
}

#endif
