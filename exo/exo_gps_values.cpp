// Values of the GPS map window.

#include "exo/exo_gps_values.h"

#include "exo/exo_route.h"
#include "plotter/gps_gauges.h"

#include <cmath>

QString exoGpsSpeedText(float fSpeed)
{
    return gpsSpeedText(fSpeed);
}

// Builds a quaternion from half angles: degrees times pi / 360 is half the angle in radians. Roll
// is taken relative to 90 and yaw is negated.
TovixExoGpsRotation exoGpsRotation(float fRoll, float fPitch, float fYaw)
{
    const double a = (double(fRoll) - 90.0) * M_PI / 360.0;
    const double b = double(fPitch) * M_PI / 360.0;
    const double c = -double(fYaw) * M_PI / 360.0;
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cc = std::cos(c), sc = std::sin(c);
    const double w = cb * ca * cc + sb * sa * sc;
    const double qx = sa * cb * cc - sb * ca * sc;
    const double qy = sa * cb * sc + sb * ca * cc;
    const double qz = cb * ca * sc - sb * sa * cc;
    // Rounding may put |w| a hair above 1 for a rotation by 0.
    const double wClamped = w > 1.0 ? 1.0 : (w < -1.0 ? -1.0 : w);
    // Swaps the axes for the scene and doubles acos(w) back to degrees. Roll 90, pitch 0, yaw 90
    // gives w = 0.7071, axis (0, -0.7071, 0) and angle 90.
    return TovixExoGpsRotation{qx, qz, -qy, std::acos(wClamped) * 360.0 / M_PI};
}

QString exoGpsLogLine(float fLatitude, float fLongitude, float fSpeed, float fHeading, int64_t iSeconds)
{
    // Six significant digits, not decimals: 54.338712 is written as 54.3387, and 110.338712 keeps
    // one decimal less.
    return QStringLiteral(";%1; %2;%3;%4;%5\n")
        .arg(QString::number(double(fLatitude), 'g', 6), QString::number(double(fLongitude), 'g', 6),
             QString::number(double(fSpeed), 'g', 6), QString::number(double(fHeading), 'g', 6),
             QString::number(static_cast<qlonglong>(iSeconds)));
}

int exoGpsLogAppend(const QString& path, const QString& line, QString* pError)
{
    return exoWriteBytes(path, line.toUtf8(), true, "GPS position log", pError);
}
