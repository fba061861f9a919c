#include "plotter/gps_gauges.h"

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
    pDial->setOrigin(90.0);
    pDial->setScaleArc(30.0, 330.0);
    pDial->setScale(0.0, 40.0);
    pDial->setNeedle(new QwtDialSimpleNeedle(eNeedle, true, Qt::red, Qt::black));
    pDial->setValue(0.0);
}

QString gpsSpeedText(float fSpeed)
{
    if (!(fSpeed <= 99.99f))
        return QStringLiteral("HIGH");
    return QString::number(double(fSpeed), 'f', 2);
}
