/*
 * Converts colours to and from their text in exo.ini, with one name table serving both directions.
 * The parse and format functions wrap the two conversions for parameter tables, which hand over
 * untyped field pointers and C strings.
 */
#include "exo/exo_color_text.h"

#include <QByteArray>

#include <cstring>

namespace
{
struct NamedColour
{
    Qt::GlobalColor eColour;
    const char* pcName;
};

const NamedColour kNamedColours[] = {
    {Qt::white, "white"},         {Qt::black, "black"},           {Qt::cyan, "cyan"},
    {Qt::darkCyan, "darkCyan"},   {Qt::red, "red"},               {Qt::darkRed, "darkRed"},
    {Qt::yellow, "yellow"},       {Qt::darkYellow, "darkYellow"}, {Qt::magenta, "magenta"},
    {Qt::darkMagenta, "darkMagenta"}, {Qt::green, "green"},       {Qt::darkGreen, "darkGreen"},
    {Qt::blue, "blue"},           {Qt::darkBlue, "darkBlue"},     {Qt::gray, "gray"},
    {Qt::darkGray, "darkGray"},   {Qt::lightGray, "lightGray"},
};

// Compares 8-bit components including alpha, so a half-transparent red gets no name and is written
// in hex. An invalid first colour matches nothing.
bool sameRgba(const QColor& a, const QColor& b)
{
    return a.isValid() && a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue() &&
           a.alpha() == b.alpha();
}
}  // namespace

QString iniColorText(const QColor& colour)
{
    for (const NamedColour& named : kNamedColours)
        if (sameRgba(colour, QColor(named.eColour)))
            return QString::fromLatin1(named.pcName);
    return colour.name(QColor::HexArgb) + QStringLiteral("   % Note: Colors in argb");
}

QColor iniColorFromText(const QString& text)
{
    const QString lower = text.toLower();
    for (const NamedColour& named : kNamedColours)
        if (lower == QString::fromLatin1(named.pcName).toLower())
            return QColor(named.eColour);
    // The length is checked in bytes, after the table names have been tried: "#ff0000" has 7 and
    // goes to the parser, while "#f00" has 4 and gives the invalid colour.
    const QByteArray bytes = text.toLocal8Bit();
    if (bytes.size() != 7 && bytes.size() != 9)
        return QColor();
    QColor colour;
    colour.setNamedColor(QString::fromLocal8Bit(bytes));
    return colour;
}

// Reports 0 for unreadable text too; the field then holds the invalid colour.
int iniParseColor(void* pvField, const char* pcText)
{
    *static_cast<QColor*>(pvField) = iniColorFromText(QString::fromUtf8(pcText));
    return 0;
}

void iniFormatColor(const void* pvField, char* pcText, int iSize)
{
    if (pcText == nullptr || iSize < 1)
        return;
    const QByteArray text = iniColorText(*static_cast<const QColor*>(pvField)).toLatin1();
    // One byte stays reserved for the terminator, so longer text is cut: "white" into a buffer of
    // 4 becomes "whi".
    const int n = text.size() < iSize - 1 ? text.size() : iSize - 1;
    std::memcpy(pcText, text.constData(), static_cast<size_t>(n));
    pcText[n] = '\0';
}
