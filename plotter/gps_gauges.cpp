/*
 * Gives the gauges of a GPS view their look and feeds them on each display tick. gpsViewTick asks
 * for the filtered position first and stops there without one; otherwise it shifts the track,
 * moves the map markers and sets read-out, dial and compass from the module. The caller keeps the
 * track between ticks, as the compass depends on it.
 */
#include "plotter/gps_gauges.h"

#include "plotter/gps_map_calls.h"

#include "core/uwsigpro/gps.h"

#include <QLCDNumber>

#include <qwt_compass.h>
#include <qwt_compass_rose.h>
#include <qwt_dial.h>
#include <qwt_dial_needle.h>

void gpsStyleCompass(QwtCompass* pCompass)
{
    pCompass->setReadOnly(true);
    pCompass->setRose(new QwtSimpleCompassRose(16, 2));
    pCompass->setNeedle(new QwtCompassMagnetNeedle(QwtCompassMagnetNeedle::TriangleStyle, Qt::white, Qt::red));
    pCompass->setValue(0.0);
}

void gpsStyleSpeedDial(QwtDial* pDial, QwtDialSimpleNeedle::Style eNeedle)
{
    pDial->setReadOnly(true);
    // The origin puts the arc's zero at the bottom, so the 300 degree arc leaves its gap there;
    // one km/h is 7.5 degrees.
    pDial->setOrigin(90.0);
    pDial->setScaleArc(30.0, 330.0);
    pDial->setScale(0.0, 40.0);
    pDial->setNeedle(new QwtDialSimpleNeedle(eNeedle, true, Qt::red, Qt::black));
    pDial->setValue(0.0);
}

QString gpsSpeedText(float fSpeed)
{
    // Negated so that NaN also gives "HIGH".
    if (!(fSpeed <= 99.99f))
        return QStringLiteral("HIGH");
    return QString::number(double(fSpeed), 'f', 2);
}

bool gpsViewTick(const tTovixAlgCoreUwsigproGps* psGps, QObject* pMap, QLCDNumber* pLcd, QwtDial* pDial,
                 QwtCompass* pCompass, TovixGpsTrack* psTrack, QString* pSpeedText)
{
    float fLat = 0.0f, fLon = 0.0f;
    if (!gpsFilteredPosition(psGps, &fLat, &fLon))
        return false;
    // Shifted before the new position is stored, else the comparison below would find no move.
    psTrack->fLatitudePrev = psTrack->fLatitude;
    psTrack->fLongitudePrev = psTrack->fLongitude;
    psTrack->fLatitude = fLat;
    psTrack->fLongitude = fLon;

    gpsMapShowPosition(pMap, fLat, fLon, psGps->bFixValid, int(psGps->iPlotPathLength));

    const float fSpeed = psGps->fSpeed;
    *pSpeedText = gpsSpeedText(fSpeed);
    pLcd->display(*pSpeedText);
    pDial->setValue(fSpeed);

    // A NaN compares unequal, so it counts as a move.
    if (psTrack->fLatitude != psTrack->fLatitudePrev || psTrack->fLongitude != psTrack->fLongitudePrev)
        pCompass->setValue(psGps->fCourse);
    return true;
}
