// Route texts of the GPS map window: coordinates, distances and CSV files.

#include "exo/exo_route.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace
{

// The positioning module's mean earth radius in metres.
const double kRouteEarthRadius = 6371007.2;
// No coordinate the map or a person writes comes near this; longer texts are
// not valid and never reach the pattern (bounded matching time).
const int kRouteCoordMaxLength = 64;

// Built once, on the first call, and shared by reference afterwards. The anchors make the whole
// text count, so trailing words fail. The seconds need two characters because two classes each
// take at least one: 05" matches, 5" does not.
const QRegularExpression& routeDmsPattern()
{
    // Degrees, any characters (the degree sign), blanks, minutes with
    // apostrophes, blanks, seconds of at least two characters, backslashes
    // or double quotes, then blanks and hemisphere letters.
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?:[\\d]+.+[\\s]+[\\d]+[']+[\\s]+[\\d]+[\\.\\d]+[\\\\\"]+[\\sNESW]*)\\z"));
    return pattern;
}

double routeNumberOrZero(const QString& text)
{
    bool bOk = false;
    const double d = text.toDouble(&bOk);
    return (bOk && std::isfinite(d)) ? d : 0.0;
}

// The apostrophe belongs to the set although no formula starts with it: a cell that already begins
// with one gets a second on export, and the import, which strips exactly one, restores the cell
// unchanged.
bool routeFormulaLeading(const QString& cell)
{
    if (cell.isEmpty())
        return false;
    const QChar c = cell.at(0);
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r' || c == '\'';
}

QString routeQuoted(const QString& cell)
{
    QString text = routeFormulaLeading(cell) ? QStringLiteral("'") + cell : cell;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// Inverse of the guard in routeQuoted: '-43.5 becomes -43.5 again, while 'tis in a file written
// elsewhere keeps its apostrophe, since "t" needs no guard.
QString routeUnprotected(const QString& field)
{
    if (field.size() >= 2 && field.at(0) == '\'' && routeFormulaLeading(field.mid(1)))
        return field.mid(1);
    return field;
}

void routeTakeRecord(QStringList& fields, QVector<TovixExoRouteRow>& rows)
{
    // Padding makes the indices 0 to 4 below valid for short records; fields past the fifth are
    // ignored.
    while (fields.size() < 5)
        fields.append(QString());
    // Must come before the validity test: a southern latitude is exported as '-43.5, which is no
    // number until the guard is gone.
    for (int i = 0; i < fields.size(); ++i)
        fields[i] = routeUnprotected(fields[i]);
    if (exoRouteCoordIsValid(fields[1]) && exoRouteCoordIsValid(fields[2]))
        rows.append(TovixExoRouteRow{fields[0], fields[1], fields[2], fields[3], fields[4]});
    fields.clear();
}

}  // namespace

bool exoRouteCoordIsValid(const QString& text)
{
    if (text.isEmpty() || text.size() > kRouteCoordMaxLength)
        return false;
    bool bOk = false;
    const double d = text.toDouble(&bOk);
    // A text that parses as a number is decided here, so an infinite one is rejected without
    // trying the pattern.
    if (bOk)
        return std::isfinite(d);
    return routeDmsPattern().match(text).hasMatch();
}

double exoRouteCoordToDegrees(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    // A plain number such as "43.35" has one part and ends here.
    if (parts.size() <= 2)
        return routeNumberOrZero(text);
    const double dDegrees = routeNumberOrZero(parts[0].left(parts[0].size() - 1));
    const double dMinutes = routeNumberOrZero(parts[1].left(parts[1].size() - 1));
    const double dSeconds = routeNumberOrZero(parts[2].left(parts[2].size() - 1));
    // For 43° 21' 0.0" N this gives 43 + 21/60 + 0/3600 = 43.35; the same text ending in W returns
    // -43.35.
    double dValue = dDegrees + dMinutes / 60.0 + dSeconds / 3600.0;
    // The hemisphere: the last letter after the seconds' closing mark.
    const int iMark = qMax(text.lastIndexOf(QLatin1Char('"')), text.lastIndexOf(QLatin1Char('\\')));
    // With neither mark in the text iMark is -1, and the whole text is searched for the letter.
    const QString hemisphere = text.mid(iMark + 1).trimmed();
    if (hemisphere.endsWith(QLatin1Char('S')) || hemisphere.endsWith(QLatin1Char('W')))
        dValue = -dValue;
    return dValue;
}

// Haversine formula: a is the squared half chord on the unit sphere. One degree of latitude along
// a meridian gives about 111195 m.
double exoRouteDistance(double dLat1, double dLon1, double dLat2, double dLon2)
{
    const double dRad = M_PI / 180.0;
    const double dHalfLat = 0.5 * (dLat2 - dLat1) * dRad;
    const double dHalfLon = 0.5 * (dLon2 - dLon1) * dRad;
    const double a = std::sin(dHalfLat) * std::sin(dHalfLat) +
                     std::cos(dLat1 * dRad) * std::cos(dLat2 * dRad) * std::sin(dHalfLon) * std::sin(dHalfLon);
    // Rounding can push a just outside 0 ... 1, for instance at antipodal points, and a square
    // root below would then be NaN.
    const double dClamped = a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a);
    return 2.0 * kRouteEarthRadius * std::atan2(std::sqrt(dClamped), std::sqrt(1.0 - dClamped));
}

QString exoRouteDistanceText(const QString& lat1, const QString& lon1, const QString& lat2, const QString& lon2)
{
    const double d = exoRouteDistance(exoRouteCoordToDegrees(lat1), exoRouteCoordToDegrees(lon1),
                                      exoRouteCoordToDegrees(lat2), exoRouteCoordToDegrees(lon2));
    // Six significant digits turn to exponent form from a million metres on: ten degrees of
    // latitude read "1.11195e+06".
    return QString::number(d, 'g', 6);
}

QString exoRouteCsvLine(const TovixExoRouteRow& row)
{
    QString line;
    // The ';' after the last cell makes the reader see a sixth, empty field, which routeTakeRecord
    // ignores.
    for (const QString* pCell : {&row.number, &row.latitude, &row.longitude, &row.distance, &row.description})
        line += routeQuoted(*pCell) + QLatin1Char(';');
    return line + QLatin1Char('\n');
}

// One pass over the characters with a single state, inside or outside quotes. Separators and line
// ends inside quotes are plain text, so a description may span several lines.
QVector<TovixExoRouteRow> exoRouteCsvRows(const QString& text)
{
    QVector<TovixExoRouteRow> rows;
    QStringList fields;
    QString field;
    bool bQuoted = false;     // inside a quoted field
    // Set once the record holds any character or separator, which tells a record of empty fields
    // from a blank line.
    bool bAnyInRecord = false;
    const int n = text.size();
    for (int i = 0; i < n; ++i)
    {
        const QChar c = text.at(i);
        if (bQuoted)
        {
            // Looks one character ahead: a doubled quote stands for one literal quote and is
            // consumed whole, a single one closes the field.
            if (c == '"' && i + 1 < n && text.at(i + 1) == '"')
            {
                field += c;
                ++i;
            }
            else if (c == '"')
                bQuoted = false;
            else
                field += c;
            continue;
        }
        // A quote opens a quoted field only while the field is empty; later in a bare field it is
        // an ordinary character, so an unquoted 43° 21' 0.0" N survives.
        if (c == '"' && field.isEmpty())
        {
            bQuoted = true;
            bAnyInRecord = true;
        }
        else if (c == ';')
        {
            fields.append(field);
            field.clear();
            bAnyInRecord = true;
        }
        else if (c == '\n' || c == '\r')
        {
            // Blank lines add nothing. With "\r\n" the '\r' closes the record and the '\n' finds
            // it empty.
            if (bAnyInRecord || !field.isEmpty())
            {
                fields.append(field);
                routeTakeRecord(fields, rows);
            }
            field.clear();
            fields.clear();
            bAnyInRecord = false;
        }
        else
        {
            field += c;
            bAnyInRecord = true;
        }
    }
    // The last record may lack a line end.
    if (bAnyInRecord || !field.isEmpty())
    {
        fields.append(field);
        routeTakeRecord(fields, rows);
    }
    return rows;
}

int exoWriteBytes(const QString& path, const QByteArray& bytes, bool bAppend, const char* pcWhat, QString* pError)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | (bAppend ? QIODevice::Append : QIODevice::Truncate)))
    {
        if (pError)
            *pError = QStringLiteral("%1: cannot open \"%2\": %3").arg(QLatin1String(pcWhat), path, file.errorString());
        return -1;
    }
    // QFile buffers, so write() can report the full size before the data reaches the system;
    // flush() brings such an error out here.
    const bool bWritten = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // The error is asked for after close(), so a failure while closing counts too.
    if (!bWritten || file.error() != QFileDevice::NoError)
    {
        if (pError)
            *pError = QStringLiteral("%1: cannot write \"%2\": %3").arg(QLatin1String(pcWhat), path, file.errorString());
        return -1;
    }
    return 0;
}

int exoRouteCsvWrite(const QString& path, const QVector<TovixExoRouteRow>& rows, QString* pError)
{
    // All lines are encoded before the file is opened; no rows give an empty file and success.
    QByteArray bytes;
    for (const TovixExoRouteRow& row : rows)
        bytes += exoRouteCsvLine(row).toUtf8();
    return exoWriteBytes(path, bytes, false, "Route export", pError);
}

int exoRouteCsvRead(const QString& path, QVector<TovixExoRouteRow>* pRows, QString* pError)
{
    // Cleared before opening, so a failed import leaves no rows of an earlier one. pRows must not
    // be null, whereas pError may be.
    pRows->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        if (pError)
            *pError = QStringLiteral("Route import: cannot open \"%1\": %2").arg(path, file.errorString());
        return -1;
    }
    *pRows = exoRouteCsvRows(QString::fromUtf8(file.readAll()));
    return 0;
}
