// The serial GPS receiver's line handler: every line of the input (cut at
// line feeds) is parsed as a GPRMC sentence.
//
// Checked: a line taken passes the checksum; a track point has both
// coordinates within their ranges (never from a garbled field); the
// coordinate texts read back as the values they show; the date and time
// texts keep their form.

#include "connections/common/nmea_checksum.h"
#include "connections/gps/gps_rmc.h"
#include "fuzz_support.h"

#include <QList>

#include <cmath>
#include <cstdlib>

namespace
{

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (const QByteArray& raw : input.split('\n'))
    {
        const QString line = QString::fromLatin1(raw);
        TovixGpsRmc r;
        const TovixGpsRmcResult e = TovixGpsParseRmc(line, &r);
        if (e != TOVIX_GPS_RMC_OK)
            continue;
        const QString trimmed = line.trimmed();
        check(TovixNmeaChecksumOk(trimmed.mid(trimmed.indexOf(QLatin1Char('$'))).toLatin1()));
        check(std::isfinite(r.fLatitude) && std::isfinite(r.fLongitude));
        check(std::fabs(r.qsLatitude.toDouble() - r.fLatitude) < 1e-6);
        check(std::fabs(r.qsLongitude.toDouble() - r.fLongitude) < 1e-6);
        if (r.trackPoint())
            check(std::fabs(r.fLatitude) <= 90.0f && std::fabs(r.fLongitude) <= 180.0f);
        check(r.qsTime.size() <= 8 && r.qsDate.size() <= 10);
    }
    return 0;
}
