#include "exo/exo_map_align.h"

#include <cmath>

bool exoMapMarkerPosition(double dLat0, double dLon0, double dMapRotation, double dRadius, double dAzimuth,
                          double* pdLat, double* pdLon)
{
    if (!std::isfinite(dLat0) || !std::isfinite(dLon0) || !std::isfinite(dMapRotation) || !std::isfinite(dRadius) ||
        !std::isfinite(dAzimuth) || std::fabs(dLat0) >= 89.9)
        return false;
    const double dBearing = dMapRotation / 180.0 * M_PI - (dAzimuth - M_PI);
    const double d = dRadius / kExoMapMetresPerDegree;
    *pdLat = dLat0 + std::cos(dBearing) * d;
    *pdLon = dLon0 + std::sin(dBearing) * d / std::cos(dLat0 * M_PI / 180.0);
    return true;
}
