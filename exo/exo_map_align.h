#ifndef TOVIX_EXO_EXO_MAP_ALIGN_H
#define TOVIX_EXO_EXO_MAP_ALIGN_H
// Arithmetic that keeps a street map under a polar sonar plot, shared by the
// sonar windows: where a point picked in the plot lies on the map.

// Metres per degree of latitude of the map markers' flat-earth step.
constexpr double kExoMapMetresPerDegree = 111120.0;

// The map position of a plot point at dRadius metres and azimuth dAzimuth
// (radians; the plot's beams are centred on azimuth pi) from the sonar at
// (dLat0, dLon0) degrees, with the map rotated by dMapRotation degrees: the
// bearing dMapRotation - (azimuth - pi), clockwise from north, and dRadius /
// 111120 degrees along it, the longitude step widened by 1 / cos(latitude).
// False, nothing written, for values that are not finite or a sonar
// latitude of 89.9 degrees or more.
bool exoMapMarkerPosition(double dLat0, double dLon0, double dMapRotation, double dRadius, double dAzimuth,
                          double* pdLat, double* pdLon);

// The map centre that puts the position (dLat0, dLon0) degrees at the
// widget pixel (centre - (dDx, dDy)) of a web map at zoom level dZoom (256
// pixels per tile) turned to dBearing degrees (the compass direction of the
// widget's up): the point under the pixel centre + (dDx, dDy) when the
// position is at the centre.  Fractions of a pixel are kept, unlike a pan.
// False, nothing written, for values that are not finite or a latitude
// beyond 85.06 degrees.
bool exoMapCentreForOffset(double dLat0, double dLon0, double dDx, double dDy, double dBearing, double dZoom,
                           double* pdLat, double* pdLon);

#endif
