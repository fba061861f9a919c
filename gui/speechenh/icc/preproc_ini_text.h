#ifndef TOVIX_GUI_SPEECHENH_ICC_PREPROC_INI_TEXT_H
#define TOVIX_GUI_SPEECHENH_ICC_PREPROC_INI_TEXT_H

// Text building blocks of the ICC pre-processing section: every line ends with CR LF;
// rules are "%" and dashes after the block's indent, 114 characters in all.

#include <QString>

namespace tovix_preproc_ini
{

inline QString line(const QString& qText)
{
    return qText + QStringLiteral("\r\n");
}

inline QString blank()
{
    return QStringLiteral("\r\n");
}

// The rule of an indent of iIndent blanks (114 characters), or one with
// iDashes dashes when given.
inline QString rule(int iIndent, int iDashes = -1)
{
    if (iDashes < 0)
        iDashes = 113 - iIndent;
    return QString(iIndent, QLatin1Char(' ')) + QLatin1Char('%') + QString(iDashes, QLatin1Char('-'));
}

inline QString heading(int iIndent, const QString& qComment)
{
    return line(rule(iIndent)) + line(qComment) + line(rule(iIndent));
}

inline QString subHeading(const QString& qComment)
{
    return blank() + heading(6, qComment);
}

inline QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

inline QString f2(double x)
{
    return QString::number(x, 'f', 2);
}

// Right-justified to iWidth, never cut.
inline QString r(const QString& qText, int iWidth)
{
    return qText.rightJustified(iWidth, QLatin1Char(' '));
}

inline QString r(int i, int iWidth)
{
    return r(QString::number(i), iWidth);
}

}  // namespace tovix_preproc_ini

#endif
