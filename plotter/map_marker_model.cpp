/*
 * A flat list of map positions for QML, oldest first, that drops its first marker to make room and
 * announces each change to attached views.
 */
#include "plotter/map_marker_model.h"

TovixMapMarkerModel::TovixMapMarkerModel(int iLimit, QObject* pParent) : QAbstractListModel(pParent), m_iLimit(iLimit)
{
}

TovixMapMarkerModel::~TovixMapMarkerModel() = default;

int TovixMapMarkerModel::rowCount(const QModelIndex&) const
{
    return m_markers.size();
}

QVariant TovixMapMarkerModel::data(const QModelIndex& index, int role) const
{
    if (role != PositionRole || index.row() < 0 || index.row() >= m_markers.size())
        return QVariant();
    return QVariant::fromValue(m_markers[index.row()]);
}

QHash<int, QByteArray> TovixMapMarkerModel::roleNames() const
{
    return {{PositionRole, QByteArrayLiteral("position")}};
}

void TovixMapMarkerModel::addMarker(const QGeoCoordinate& coordinate)
{
    // Tested before appending, so iLimit + 1 markers stay: with 10 the twelfth drops the first,
    // with 0 each new one replaces the last.
    if (m_markers.size() > m_iLimit)
    {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_markers.removeFirst();
        endRemoveRows();
    }
    // Read after the removal, so a full list of 11 inserts at row 10.
    const int iRow = m_markers.size();
    beginInsertRows(QModelIndex(), iRow, iRow);
    m_markers.append(coordinate);
    endInsertRows();
}

void TovixMapMarkerModel::removeAllMarkers()
{
    while (!m_markers.isEmpty())
    {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_markers.removeFirst();
        endRemoveRows();
    }
}
