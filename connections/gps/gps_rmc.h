#ifndef TOVIX_CONNECTIONS_GPS_GPS_RMC_H
#define TOVIX_CONNECTIONS_GPS_GPS_RMC_H

// One GPRMC sentence of a GPS receiver into the texts the GPS page shows and
// a GPX track point writes.
//
// Date "20yy-mm-dd", time "hh:mm:ss" (fraction dropped), latitude and
// longitude in degrees with 10 decimals, speed in km/h with 2 decimals (all
// without units).  Coordinates in single precision: degrees, plus whole
// minutes / 60, plus the minutes' decimals / 60 / 10^decimals, for any
// number of decimals (four decimals give exactly what the receivers' usual
// "ddmm.mmmm" gives).  A coordinate is valid when its hemisphere is exactly
// "N"/"S" ("E"/"W") and it lies within +-90 (+-180); an empty coordinate is
// not valid and shows 0.
//
// A line is taken only when it contains "GPRMC", its checksum is right and
// its numbers are numbers: a sentence with a bad or missing checksum, or
// with a coordinate, speed, time or date field that does not have the
// form of one (minutes of 60 or more, letters, a sign), is refused whole,
// so no garbled point at 0, 0 is ever written.

#include <QString>

enum TovixGpsRmcResult
{
    TOVIX_GPS_RMC_OK = 0,
    TOVIX_GPS_RMC_NOT_RMC,        // no "GPRMC" in the line: ignored
    TOVIX_GPS_RMC_BAD_CHECKSUM,   // refused
    TOVIX_GPS_RMC_GARBLED         // refused
};

struct TovixGpsRmc
{
    QString qsDate;
    QString qsTime;
    QString qsLatitude;
    QString qsLongitude;
    QString qsSpeed;
    QString qsStatus;  // field 2: "A" valid, "V" void
    QString qsCourse;  // field 8, as sent
    float fLatitude = 0.0f;
    float fLongitude = 0.0f;
    bool bLatitudeValid = false;
    bool bLongitudeValid = false;
    // A track point is written for this sentence.
    bool trackPoint() const { return qsStatus != QLatin1String("V") && bLatitudeValid && bLongitudeValid; }
};

TovixGpsRmcResult TovixGpsParseRmc(const QString& line, TovixGpsRmc* psRmc);

#endif
