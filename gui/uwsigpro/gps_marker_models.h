#ifndef TOVIX_GUI_UWSIGPRO_GPS_MARKER_MODELS_H
#define TOVIX_GUI_UWSIGPRO_GPS_MARKER_MODELS_H
// Marker layers of the GPS map view: list models of map positions with the
// one role "position" (Qt::UserRole + 1), exposed to gps.qml as
// "markerModelPri" and "markerModelPost".  A model keeps the newest markers
// only: addMarker drops the oldest entry while the list holds more than the
// model's limit, so MarkerModelPri keeps 1 marker and MarkerModelPost 11.
// GUI thread.

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>

class TovixMapMarkerModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum
    {
        PositionRole = Qt::UserRole + 1
    };

    ~TovixMapMarkerModel() override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void addMarker(const QGeoCoordinate& coordinate);

protected:
    // iLimit: the list is trimmed before an append while it holds more.
    TovixMapMarkerModel(int iLimit, QObject* pParent);

private:
    const int m_iLimit;
    QList<QGeoCoordinate> m_markers;
};

class MarkerModelPri final : public TovixMapMarkerModel
{
    Q_OBJECT
public:
    explicit MarkerModelPri(QObject* pParent = nullptr) : TovixMapMarkerModel(0, pParent) {}
};

class MarkerModelPost final : public TovixMapMarkerModel
{
    Q_OBJECT
public:
    explicit MarkerModelPost(QObject* pParent = nullptr) : TovixMapMarkerModel(10, pParent) {}
};

#endif
