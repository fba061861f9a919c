// A stand-in for the QML street map of the sonar windows: it records every
// call a window makes, rounded (calls) and with every digit (exact), so that
// tests can compare what two windows or two runs ask of the map.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// Stands in for the QML street map: records every call the window makes.
class RecordingMap : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    QStringList exact;  // the same calls with every digit
    static QString num(const QVariant& v) { return QString::number(v.toDouble(), 'f', 6); }
    static QString all(const QVariant& v) { return QString::number(v.toDouble(), 'g', 17); }
    Q_INVOKABLE void recenter(const QVariant& lat, const QVariant& lon, const QVariant& zoom)
    {
        calls << QStringLiteral("recenter %1 %2 %3").arg(num(lat), num(lon), num(zoom));
        exact << QStringLiteral("recenter %1 %2 %3").arg(all(lat), all(lon), all(zoom));
    }
    Q_INVOKABLE void bearingOfMap(const QVariant& b)
    {
        calls << QStringLiteral("bearingOfMap %1").arg(num(b));
        exact << QStringLiteral("bearingOfMap %1").arg(all(b));
    }
    Q_INVOKABLE void panMap(const QVariant& dx, const QVariant& dy, const QVariant& zoom)
    {
        calls << QStringLiteral("panMap %1 %2 %3").arg(dx.toInt()).arg(dy.toInt()).arg(num(zoom));
        exact << QStringLiteral("panMap %1 %2 %3").arg(dx.toInt()).arg(dy.toInt()).arg(all(zoom));
    }
    Q_INVOKABLE void showMap(const QVariant& on) { calls << QStringLiteral("showMap %1").arg(on.toBool()); }
};
