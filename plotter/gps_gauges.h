#ifndef TOVIX_PLOTTER_GPS_GAUGES_H
#define TOVIX_PLOTTER_GPS_GAUGES_H
// The compass and the speed gauges of the GPS views: one look for both.

#include <QString>

#include <qwt_dial_needle.h>

class QLCDNumber;
class QObject;
class QwtCompass;
class QwtDial;
struct tTovixAlgCoreUwsigproGps;

// Read-only, 16 thorns in 2 levels, a white and red magnet needle, at 0.
void gpsStyleCompass(QwtCompass* pCompass);
// Read-only, scale 0 to 40 km/h on the arc from 30 to 330 degrees, a red
// needle of the style with a black knob, at 0.
void gpsStyleSpeedDial(QwtDial* pDial, QwtDialSimpleNeedle::Style eNeedle);
// The speed read-out: 2 decimals up to 99.99 km/h, else "HIGH".
QString gpsSpeedText(float fSpeed);

// A GPS view's position, kept from one display tick to the next.
struct TovixGpsTrack
{
    float fLatitude = 0.0f, fLongitude = 0.0f;          // degrees, current filtered position
    float fLatitudePrev = 0.0f, fLongitudePrev = 0.0f;  // of the tick before
};

// One display tick of a GPS view: the filtered position (the previous one
// kept), markers and trail on the map ("mainMap", may be null), the speed on
// the read-out (its text also into *pSpeedText) and the dial, and the course
// on the compass when the position moved.  False, nothing changed, without
// the module or its filter.
bool gpsViewTick(const tTovixAlgCoreUwsigproGps* psGps, QObject* pMap, QLCDNumber* pLcd, QwtDial* pDial,
                 QwtCompass* pCompass, TovixGpsTrack* psTrack, QString* pSpeedText);

#endif
