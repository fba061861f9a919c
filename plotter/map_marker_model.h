#ifndef TOVIX_PLOTTER_MAP_MARKER_MODEL_H
#define TOVIX_PLOTTER_MAP_MARKER_MODEL_H
// Marker layers of the QML map views: list models of map positions with the
// one role "position" (Qt::UserRole + 1).  A model keeps the newest markers
// only: addMarker drops the oldest entry while the list holds more than the
// model's limit, so a model keeps limit + 1 markers.  removeAllMarkers
// empties the list one row at a time (one notice per marker, none when the
// list is already empty).  GUI thread.
//
// The GPS map uses MarkerModelPri (1 marker) and MarkerModelPost (11); the
// sonar operator's map MarkerModel (51).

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
    Q_INVOKABLE void removeAllMarkers();

protected:
    // iLimit: the list is trimmed before an append while it holds more.
    TovixMapMarkerModel(int iLimit, QObject* pParent);

private:
    const int m_iLimit;
    QList<QGeoCoordinate> m_markers;
};

// Markers the operator sets on the sonar operator's PPI map.
class MarkerModel final : public TovixMapMarkerModel
{
    Q_OBJECT
public:
    enum
    {
        iKeptMarkers = 51
    };
    explicit MarkerModel(QObject* pParent = nullptr) : TovixMapMarkerModel(iKeptMarkers - 1, pParent) {}
};

#endif
