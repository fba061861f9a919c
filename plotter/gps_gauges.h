#ifndef TOVIX_PLOTTER_GPS_GAUGES_H
#define TOVIX_PLOTTER_GPS_GAUGES_H
// The compass and the speed gauges of the GPS views: one look for both.

#include <QString>

#include <qwt_dial_needle.h>

class QwtCompass;
class QwtDial;

// Read-only, 16 thorns in 2 levels, a white and red magnet needle, at 0.
void gpsStyleCompass(QwtCompass* pCompass);
// Read-only, scale 0 to 40 km/h on the arc from 30 to 330 degrees, a red
// needle of the style with a black knob, at 0.
void gpsStyleSpeedDial(QwtDial* pDial, QwtDialSimpleNeedle::Style eNeedle);
// The speed read-out: 2 decimals up to 99.99 km/h, else "HIGH".
QString gpsSpeedText(float fSpeed);

#endif
