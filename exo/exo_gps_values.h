#ifndef TOVIX_EXO_EXO_GPS_VALUES_H
#define TOVIX_EXO_EXO_GPS_VALUES_H
// What the GPS map window makes of the GPS module's values: the speed
// read-out, the attitude as the 3-D scene's rotation, and the position log.

#include <QString>

#include <cstdint>

// The LCD text: the speed with 2 decimals up to 99.99 km/h, else "HIGH".
QString exoGpsSpeedText(float fSpeed);

// The "rootscene" rotation: axis (unnormalised) and angle in degrees, from
// roll, pitch and yaw in degrees (the model lies with roll 90 level).
struct TovixExoGpsRotation
{
    double x, y, z, dAngle;
};
TovixExoGpsRotation exoGpsRotation(float fRoll, float fPitch, float fYaw);

// One line of the position log: ";" latitude "; " longitude ";" speed ";"
// heading ";" seconds since 1970 UTC, "\n" (floats 'g' with 6 digits).
QString exoGpsLogLine(float fLatitude, float fLongitude, float fSpeed, float fHeading, int64_t iSeconds);
// Appends the line to the file: 0, or -1 with a message naming the file.
int exoGpsLogAppend(const QString& path, const QString& line, QString* pError);

#endif
