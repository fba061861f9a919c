#ifndef TOVIX_INI_INI_PARAM_PADDED_H
#define TOVIX_INI_INI_PARAM_PADDED_H
// A key line whose "=" stands a fixed number of blanks after the key, for
// writers whose layout aligns the values of one block under a prefix of
// varying length (so no fixed column fits): key, the blanks, "= ", the value
// (the entry's own text where none is given) and the entry's comment.

#include <QString>

#include "ini/ini_param_text.h"

inline QString iniPaddedLine(const IniParamWriter& w, const QString& indent, const void* pvElement, int blanks,
                             const QString& valueText = QString())
{
    return w.paddedLine(indent, pvElement, blanks, valueText.isNull() ? nullptr : &valueText);
}

#endif
