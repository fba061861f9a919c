// The sonar operator's marker model: the newest 51 markers in the order they
// were set, and emptying it one notice per marker.
#include <gtest/gtest.h>

#include <QGeoCoordinate>
#include <QSignalSpy>

#include "plotter/map_marker_model.h"

namespace
{

QGeoCoordinate markerNo(int n)
{
    return QGeoCoordinate(43.0 + 0.001 * n, 5.0 - 0.001 * n);
}

TEST(SonarMarkerModel, KeepsTheNewest51InOrderAndEmptiesOneNoticePerMarker)
{
    // Markers added, rows kept, first kept marker (numbered from 1).
    const struct
    {
        int iAdds, iRows, iFirst;
    } aCases[] = {{0, 0, 1}, {1, 1, 1}, {51, 51, 1}, {52, 51, 2}, {60, 51, 10}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.iAdds);
        MarkerModel model;
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        for (int n = 1; n <= c.iAdds; ++n)
            QMetaObject::invokeMethod(&model, "addMarker", Q_ARG(QGeoCoordinate, markerNo(n)));
        ASSERT_EQ(model.rowCount(), c.iRows);
        EXPECT_EQ(inserted.size(), c.iAdds);
        EXPECT_EQ(removed.size(), c.iAdds - c.iRows);
        for (int r = 0; r < c.iRows; ++r)
        {
            const QVariant v = model.data(model.index(r), Qt::UserRole + 1);
            ASSERT_TRUE(v.canConvert<QGeoCoordinate>());
            EXPECT_EQ(v.value<QGeoCoordinate>(), markerNo(c.iFirst + r)) << r;
        }
        EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, QByteArrayLiteral("position")}}));

        // "Remove all": one removal of row 0 per marker; none on an empty list.
        removed.clear();
        QMetaObject::invokeMethod(&model, "removeAllMarkers");
        EXPECT_EQ(model.rowCount(), 0);
        ASSERT_EQ(removed.size(), c.iRows);
        for (const QList<QVariant>& r : removed)
        {
            EXPECT_EQ(r.value(1).toInt(), 0);
            EXPECT_EQ(r.value(2).toInt(), 0);
        }
        removed.clear();
        model.removeAllMarkers();
        EXPECT_EQ(removed.size(), 0);
        // The list is usable again after emptying.
        model.addMarker(markerNo(99));
        EXPECT_EQ(model.data(model.index(0), Qt::UserRole + 1).value<QGeoCoordinate>(), markerNo(99));
    }
}

}  // namespace
