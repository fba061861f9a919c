/*
 * Converts between offsets on a polar plot or map widget and geographic positions in degrees. One
 * function takes a flat-earth step and the other goes through Web Mercator metres; both check
 * their inputs before any arithmetic.
 */
#include "exo/exo_map_align.h"

#include <cmath>

bool exoMapMarkerPosition(double dLat0, double dLon0, double dMapRotation, double dRadius, double dAzimuth,
                          double* pdLat, double* pdLon)
{
    if (!std::isfinite(dLat0) || !std::isfinite(dLon0) || !std::isfinite(dMapRotation) || !std::isfinite(dRadius) ||
        !std::isfinite(dAzimuth) || std::fabs(dLat0) >= 89.9)
        return false;
    // With rotation 0, azimuth pi gives bearing 0 (north) and azimuth pi/2 gives +pi/2 (east).
    const double dBearing = dMapRotation / 180.0 * M_PI - (dAzimuth - M_PI);
    const double d = dRadius / kExoMapMetresPerDegree;
    *pdLat = dLat0 + std::cos(dBearing) * d;
    *pdLon = dLon0 + std::sin(dBearing) * d / std::cos(dLat0 * M_PI / 180.0);
    return true;
}

bool exoMapCentreForOffset(double dLat0, double dLon0, double dDx, double dDy, double dBearing, double dZoom,
                           double* pdLat, double* pdLon)
{
    if (!std::isfinite(dLat0) || !std::isfinite(dLon0) || !std::isfinite(dDx) || !std::isfinite(dDy) ||
        !std::isfinite(dBearing) || !std::isfinite(dZoom) || std::fabs(dLat0) > 85.06)
        return false;
    const double R = 6378137.0;  // the web map's sphere
    const double dMetresPerPixel = 2.0 * M_PI * R / (256.0 * std::pow(2.0, dZoom));
    const double b = dBearing * M_PI / 180.0;
    // Widget y grows downwards, hence the minus on dDy in the north part. At bearing 90, dDx = 10
    // gives 10 pixels of south.
    const double dEast = (dDx * std::cos(b) - dDy * std::sin(b)) * dMetresPerPixel;
    const double dNorth = (-dDx * std::sin(b) - dDy * std::cos(b)) * dMetresPerPixel;
    const double X = R * dLon0 * M_PI / 180.0 + dEast;
    const double Y = R * std::log(std::tan(M_PI / 4.0 + dLat0 * M_PI / 360.0)) + dNorth;
    *pdLat = (2.0 * std::atan(std::exp(Y / R)) - M_PI / 2.0) * 180.0 / M_PI;
    *pdLon = X / R * 180.0 / M_PI;
    // Finite input can still overflow, and the outputs are then already written.
    return std::isfinite(*pdLat) && std::isfinite(*pdLon);
}
