#ifndef TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_INI_LINES_H
#define TOVIX_GUI_MEDSIGPRO_MEDSIGPRO_INI_LINES_H
// Comment lines of the medical family's root files ("medsigpro.ini",
// "opm_enhancement.ini"): rules of "%" and dashes and the three-line
// banners around a title; every line ends with CR LF.

#include <QString>

#include "ini/ini_line_break.h"

// indent, "%" and n dashes.
inline QString medsigproRule(const QString& indent, int n)
{
    return indent + QStringLiteral("%") + QString(n, QLatin1Char('-')) + kCrLf;
}

// A rule of 113 dashes, indent and the title, the rule again.
inline QString medsigproBanner(const QString& indent, const QString& title)
{
    return medsigproRule(indent, 113) + indent + title + kCrLf + medsigproRule(indent, 113);
}

// The activation comment of a module: a rule of 110 dashes, the comment,
// the rule again.
inline QString medsigproActivationComment(const QString& indent)
{
    return medsigproRule(indent, 110) + indent + QStringLiteral("% Activation at program startup ('true' or 'false') ") +
           kCrLf + medsigproRule(indent, 110);
}

#endif
