#include "connections/gps/gps_rmc.h"

#include "connections/common/nmea_checksum.h"

#include <QStringList>

namespace
{

bool gpsAllDigits(const QString& s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// "ddmm[.m...]" (iDegreeDigits 2) or "dddmm[.m...]" (3) into degrees; an
// empty field gives 0 and true (no coordinate), a malformed one false.
bool gpsCoordinate(const QString& text, int iDegreeDigits, float* pfValue)
{
    *pfValue = 0.0f;
    if (text.isEmpty())
        return true;
    const int iDot = text.indexOf(QLatin1Char('.'));
    const QString whole = iDot < 0 ? text : text.left(iDot);
    const QString decimals = iDot < 0 ? QString() : text.mid(iDot + 1);
    if (whole.size() != iDegreeDigits + 2 || !gpsAllDigits(whole) || !gpsAllDigits(decimals) ||
        (iDot >= 0 && decimals.isEmpty()))
        return false;
    const int iDegrees = whole.left(iDegreeDigits).toInt();
    const int iMinutes = whole.mid(iDegreeDigits, 2).toInt();
    if (iMinutes >= 60)
        return false;
    if (decimals.size() == 4)
    {
        // The receivers' usual form, computed as it always was (the texts
        // of recorded tracks stay the same).
        const float fFraction = static_cast<float>(decimals.toInt());
        *pfValue = static_cast<float>(iDegrees) + static_cast<float>(iMinutes) / 60.0f + fFraction / 60.0f / 10000.0f;
        return true;
    }
    // Any other number of decimals: exact in double, rounded once, so that
    // the position stays within half a float step (under 1 m).
    const double dMinutes = iMinutes + (decimals.isEmpty() ? 0.0 : (QStringLiteral("0.") + decimals).toDouble());
    *pfValue = static_cast<float>(iDegrees + dMinutes / 60.0);
    return true;
}

// An unsigned decimal number or empty.
bool gpsNumberOrEmpty(const QString& text)
{
    if (text.isEmpty())
        return true;
    const int iDot = text.indexOf(QLatin1Char('.'));
    const QString whole = iDot < 0 ? text : text.left(iDot);
    const QString decimals = iDot < 0 ? QString() : text.mid(iDot + 1);
    return !whole.isEmpty() && gpsAllDigits(whole) && gpsAllDigits(decimals);
}

QString gpsField(const QStringList& f, int k)
{
    return k < f.size() ? f[k] : QString();
}

}  // namespace

TovixGpsRmcResult TovixGpsParseRmc(const QString& lineIn, TovixGpsRmc* psRmc)
{
    if (!lineIn.contains(QLatin1String("GPRMC")))
        return TOVIX_GPS_RMC_NOT_RMC;
    QString line = lineIn.trimmed();
    // Whatever stands before the "$" (line noise) is not part of it.
    const int iStart = line.indexOf(QLatin1Char('$'));
    if (iStart > 0)
        line = line.mid(iStart);
    if (!TovixNmeaChecksumOk(line.toLatin1()))
        return TOVIX_GPS_RMC_BAD_CHECKSUM;
    const QStringList f = line.left(line.lastIndexOf(QLatin1Char('*'))).split(QLatin1Char(','));

    const QString time = gpsField(f, 1);
    const QString date = gpsField(f, 9);
    const QString lat = gpsField(f, 3);
    const QString lon = gpsField(f, 5);
    const QString speed = gpsField(f, 7);
    float fLat = 0.0f;
    float fLon = 0.0f;
    if (!gpsCoordinate(lat, 2, &fLat) || !gpsCoordinate(lon, 3, &fLon) || !gpsNumberOrEmpty(speed) ||
        !gpsNumberOrEmpty(time) || (!date.isEmpty() && (date.size() != 6 || !gpsAllDigits(date))))
        return TOVIX_GPS_RMC_GARBLED;

    psRmc->qsDate = QStringLiteral("20") + date.right(2) + QLatin1Char('-') + date.mid(2, 2) + QLatin1Char('-') +
                    date.left(2);
    psRmc->qsTime = time.left(2) + QLatin1Char(':') + time.mid(2, 2) + QLatin1Char(':') + time.mid(4, 2);
    const QString ns = gpsField(f, 4);
    const QString ew = gpsField(f, 6);
    if (ns == QLatin1String("S"))
        fLat = -fLat;
    if (ew == QLatin1String("W"))
        fLon = -fLon;
    psRmc->fLatitude = fLat;
    psRmc->fLongitude = fLon;
    psRmc->bLatitudeValid =
        !lat.isEmpty() && (ns == QLatin1String("N") || ns == QLatin1String("S")) && fLat >= -90.0f && fLat <= 90.0f;
    psRmc->bLongitudeValid =
        !lon.isEmpty() && (ew == QLatin1String("E") || ew == QLatin1String("W")) && fLon >= -180.0f && fLon <= 180.0f;
    psRmc->qsLatitude = QString::number(static_cast<double>(fLat), 'f', 10);
    psRmc->qsLongitude = QString::number(static_cast<double>(fLon), 'f', 10);
    const float fKnots = speed.toFloat();
    const float fKmh = static_cast<float>(static_cast<double>(fKnots) * 1.852);
    psRmc->qsSpeed = QString::number(static_cast<double>(fKmh), 'f', 2);
    psRmc->qsStatus = gpsField(f, 2);
    psRmc->qsCourse = gpsField(f, 8);
    return TOVIX_GPS_RMC_OK;
}
