#include "io/io_nmea.h"

#include "connections/common/nmea_checksum.h"

#include "core/runtime/shared_field.h"

#include <QList>

namespace
{

// Field k of a comma-separated sentence (field 0 is the tag); empty when
// the sentence has fewer fields.  The last field ends at the "*".
QByteArray field(const QList<QByteArray>& fields, int k)
{
    return k < fields.size() ? fields[k] : QByteArray();
}

bool toFloat(const QByteArray& text, float* pf)
{
    bool ok = false;
    const double d = text.toDouble(&ok);  // locale-independent, a dot as separator
    if (ok)
        *pf = static_cast<float>(d);
    return ok;
}

bool toInt(const QByteArray& text, int* pi)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        *pi = v;
    return ok;
}

// Stores a parsed float into a field the core reads concurrently.
void storeFloat(float* pf, const QByteArray& text)
{
    float f;
    if (toFloat(text, &f))
        TovixAlgCoreFieldStore(pf, f);
}

void storeInt(int* pi, const QByteArray& text)
{
    int v;
    if (toInt(text, &v))
        TovixAlgCoreFieldStore(pi, v);
}

// The sentence body from "$" to "*" (both excluded), split at commas.
QList<QByteArray> splitSentence(const QByteArray& line)
{
    const int iStar = line.lastIndexOf('*');
    return line.mid(1, iStar - 1).split(',');
}

// ddmm.mmmm (iDegreeDigits = 2) or dddmm.mmmm (3): degrees.
bool coordinate(const QByteArray& text, int iDegreeDigits, float* pf)
{
    if (text.size() <= iDegreeDigits)
        return false;
    int iDegrees;
    float fMinutes;
    if (!toInt(text.left(iDegreeDigits), &iDegrees) || !toFloat(text.mid(iDegreeDigits), &fMinutes))
        return false;
    *pf = static_cast<float>(iDegrees + static_cast<double>(fMinutes) / 60.0);
    return true;
}

void parseRmc(const QList<QByteArray>& f, IOGpsAsyncRmcData* p)
{
    // Time hhmmss[.s...]: the seconds are everything after hhmm, however
    // many decimals the receiver sends.
    const QByteArray time = field(f, 1);
    if (time.size() >= 4)
    {
        storeInt(&p->iHours, time.left(2));
        storeInt(&p->iMinutes, time.mid(2, 2));
        storeFloat(&p->fSeconds, time.mid(4));
    }
    const QByteArray lat = field(f, 3);
    float fLat = -1.0f;
    if (lat.isEmpty())
        TovixAlgCoreFieldStore(&p->fLatitude, -1.0f);
    else if (coordinate(lat, 2, &fLat))
        TovixAlgCoreFieldStore(&p->fLatitude, field(f, 4) == "S" ? -fLat : fLat);
    const QByteArray lon = field(f, 5);
    float fLon = -1.0f;
    if (lon.isEmpty())
        TovixAlgCoreFieldStore(&p->fLongitude, -1.0f);
    else if (coordinate(lon, 3, &fLon))
        TovixAlgCoreFieldStore(&p->fLongitude, field(f, 6) == "W" ? -fLon : fLon);
    bool ok = false;
    const double dKnots = field(f, 7).toDouble(&ok);
    if (ok)
        TovixAlgCoreFieldStore(&p->fSpeed, static_cast<float>(dKnots * 1.852));
    const QByteArray date = field(f, 9);
    if (date.size() >= 6)
    {
        storeInt(&p->iDay, date.left(2));
        storeInt(&p->iMonth, date.mid(2, 2));
        storeInt(&p->iYear, date.mid(4, 2));
    }
}

} // namespace

bool ioNmeaChecksumOk(const QByteArray& line)
{
    return TovixNmeaChecksumOk(line);
}

IONmeaSentence ioNmeaParseLine(const QByteArray& line, IOGpsAsyncRmcData* psRmc, IOGpsAsyncSensorData* psSensors)
{
    if (!ioNmeaChecksumOk(line))
        return IO_NMEA_BAD_CHECKSUM;
    const char* const tags[] = {"PZELA", "PZELM", "PZELG", "GPRMC"};
    const IONmeaSentence kinds[] = {IO_NMEA_PZELA, IO_NMEA_PZELM, IO_NMEA_PZELG, IO_NMEA_GPRMC};
    // The kind is the address field: the text from "$" to the first field
    // separator (or the checksum); a tag inside a data field means nothing.
    int iAddressEnd = line.indexOf(',');
    const int iStar = line.lastIndexOf('*');
    if (iAddressEnd < 0 || iAddressEnd > iStar)
        iAddressEnd = iStar;
    const QByteArray address = line.mid(1, iAddressEnd - 1);
    IONmeaSentence e = IO_NMEA_NONE;
    for (int k = 0; k < 4 && e == IO_NMEA_NONE; k++)
        if (address == tags[k])
            e = kinds[k];
    if (e == IO_NMEA_NONE)
        return e;
    const QList<QByteArray> f = splitSentence(line);
    IOGpsAsyncSensorData* s = psSensors;
    switch (e)
    {
    case IO_NMEA_PZELA:
        storeFloat(&s->fAccelerationX, field(f, 1));
        storeFloat(&s->fAccelerationY, field(f, 2));
        storeFloat(&s->fAccelerationZ, field(f, 3));
        {
            int iFlag;
            if (toInt(field(f, 4), &iFlag))
                TovixAlgCoreFieldStore(&s->bAccelerationFlag, iFlag != 0 ? 1 : 0);
        }
        storeInt(&s->iTimeSinceLastUpdate, field(f, 5));
        break;
    case IO_NMEA_PZELM:
        storeFloat(&s->fMagneticFieldX, field(f, 1));
        storeFloat(&s->fMagneticFieldY, field(f, 2));
        storeFloat(&s->fMagneticFieldZ, field(f, 3));
        storeInt(&s->iTimeSinceLastUpdate, field(f, 4));
        break;
    case IO_NMEA_PZELG:
        storeFloat(&s->fRotationX, field(f, 1));
        storeFloat(&s->fRotationY, field(f, 2));
        storeFloat(&s->fRotationZ, field(f, 3));
        storeInt(&s->iTimeSinceLastUpdate, field(f, 4));
        break;
    case IO_NMEA_GPRMC:
        parseRmc(f, psRmc);
        break;
    default:
        break;
    }
    return e;
}
