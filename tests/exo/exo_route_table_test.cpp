// The page "Path" of the GPS map window, offscreen: table edits, row
// buttons, map clicks and CSV export/import, with the calls the map receives.

#include "exo/exo_route_table.h"

#include "layout_checks.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTemporaryDir>

namespace
{

// Drives a TovixExoRouteTable and checks after each step that its cells and the map's list of
// points tell the same path. The recording map logs the calls it gets and also applies them to a
// list of its own, so a wrong index or an extra call shows up as a wrong point. The tests act
// through cell edits, editRow, updatePath and the CSV calls, then read back through routeCell and
// rows(). The last table row is an empty entry row, so the table counts one row more than the path
// has points.
struct RouteMapCall
{
    QVariant first, second;
    int iIndex;
};

// The map's side of the path: the calls it receives, and its points.
class RouteRecordingMap : public TovixExoRouteMap
{
public:
    void alterCoord(const QVariant& first, const QVariant& second, int iIndex) override
    {
        calls.append({first, second, iIndex});
        if (first.toString() == QLatin1String("remove"))
            points.removeAt(iIndex);
        else if (first.toString() == QLatin1String("add"))
            points.insert(iIndex, QPointF(0, 0));
        else if (iIndex < 0)
            points.append(QPointF(first.toDouble(), second.toDouble()));
        else
            points[iIndex] = QPointF(first.toDouble(), second.toDouble());
    }
    void resetCustomPath() override
    {
        // Resets are counted apart from calls, so calls.back() stays the last alterCoord even
        // after a reset.
        ++iResets;
        points.clear();
    }
    QVector<RouteMapCall> calls;
    QVector<QPointF> points;
    int iResets = 0;
};

// Columns as the tests use them: 0 number, 1 latitude, 2 longitude, 3 distance, 4 description, 5
// delete, 6 add above. A cell without an item reads as a null string, which compares equal to an
// empty one.
QString routeCell(const TovixExoRouteTable& t, int r, int c)
{
    const QTableWidgetItem* p = t.table()->item(r, c);
    return p ? p->text() : QString();
}

void routeType(TovixExoRouteTable& t, int r, int c, const QString& text)
{
    QTableWidgetItem* p = t.table()->item(r, c);
    if (!p)
    {
        // The item has to be in the table before its text is set, since an unattached item has no
        // table to notify. The table then owns it.
        p = new QTableWidgetItem;
        t.table()->setItem(r, c, p);
    }
    p->setText(text);  // emits cellChanged as an edit does
}

TEST(ExoRouteTable, TypingIntoTheEntryRowAppendsAPoint)
{
    TovixExoRouteTable t;
    RouteRecordingMap map;
    t.setMap(&map);
    EXPECT_EQ(t.table()->rowCount(), 1);
    EXPECT_EQ(t.statusText(), QStringLiteral("Status: Displaying"));

    // A latitude alone turns the entry row into a point; the longitude and distance become "0" and
    // a new entry row numbered 2 follows.
    routeType(t, 0, 1, QStringLiteral("43.35"));
    ASSERT_EQ(t.table()->rowCount(), 2);
    EXPECT_EQ(routeCell(t, 0, 2), QStringLiteral("0"));
    EXPECT_EQ(routeCell(t, 0, 3), QStringLiteral("0"));
    EXPECT_EQ(routeCell(t, 0, 5), QStringLiteral("delete row"));
    EXPECT_EQ(routeCell(t, 0, 6), QStringLiteral("add row above"));
    EXPECT_EQ(routeCell(t, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(routeCell(t, 1, 1), QString());
    // Exactly one call: the cells the table fills in itself must not reach the map as further
    // edits.
    ASSERT_EQ(map.calls.size(), 1);
    EXPECT_EQ(map.calls[0].iIndex, -1);
    EXPECT_EQ(map.points, QVector<QPointF>({QPointF(43.35, 0)}));

    // Editing the row: its text converted, nonsense replaced by "0".
    routeType(t, 0, 2, QStringLiteral("5.1615"));
    EXPECT_EQ(map.points, QVector<QPointF>({QPointF(43.35, 5.1615)}));
    // Row 1 is the entry row by now. 43 degrees 21 minutes south is -(43 + 21 / 60) = -43.35.
    routeType(t, 1, 1, QString::fromUtf8("43\xc2\xb0 21' 0.0\" S"));
    routeType(t, 1, 2, QStringLiteral("north"));
    EXPECT_EQ(routeCell(t, 1, 2), QStringLiteral("0"));
    ASSERT_EQ(map.points.size(), 2);
    EXPECT_DOUBLE_EQ(map.points[1].x(), -43.35);
    EXPECT_EQ(map.points[1].y(), 0.0);
    // A distance is measured from the row above and shown with six significant digits, so the
    // texts are compared.
    EXPECT_EQ(routeCell(t, 1, 3), QString::number(exoRouteDistance(43.35, 5.1615, -43.35, 0), 'g', 6));
    EXPECT_EQ(t.table()->rowCount(), 3);
}

TEST(ExoRouteTable, RowButtonsKeepNumbersDistancesAndPathInStep)
{
    TovixExoRouteTable t;
    RouteRecordingMap map;
    t.setMap(&map);
    t.updatePath(QString::fromUtf8("43\xc2\xb0 21' 0.0\" N, 5\xc2\xb0 9' 41.4\" E, 0m,"
                                   "43\xc2\xb0 22' 0.0\" N, 5\xc2\xb0 10' 0.0\" E, 0m,"
                                   "43\xc2\xb0 23' 0.0\" S, 5\xc2\xb0 11' 0.0\" W, 0m"));
    // The points are set by hand because updatePath sends the map no calls, as the check for empty
    // calls below confirms. Without them the later "remove" would index an empty list.
    map.points = {QPointF(43.35, 5.1615), QPointF(43 + 22 / 60.0, 5 + 10 / 60.0),
                  QPointF(-(43 + 23 / 60.0), -(5 + 11 / 60.0))};
    ASSERT_EQ(t.table()->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(routeCell(t, r, 0), QString::number(r + 1));
        EXPECT_EQ(routeCell(t, r, 4), QString());
    }
    EXPECT_EQ(routeCell(t, 0, 1), QString::fromUtf8("43\xc2\xb0 21' 0.0\" N"));
    EXPECT_EQ(routeCell(t, 0, 2), QString::fromUtf8("5\xc2\xb0 9' 41.4\" E"));
    EXPECT_EQ(routeCell(t, 2, 2), QString::fromUtf8("5\xc2\xb0 11' 0.0\" W"));
    EXPECT_EQ(routeCell(t, 2, 3), QString::number(exoRouteDistance(map.points[1].x(), map.points[1].y(),
                                                                    map.points[2].x(), map.points[2].y()), 'g', 6));

    // The entry row's buttons do nothing.
    t.editRow(3, 5);
    t.editRow(3, 6);
    EXPECT_EQ(t.table()->rowCount(), 4);
    EXPECT_TRUE(map.calls.isEmpty());

    t.editRow(0, 5);  // remove row 0: the former row 1 becomes row 0
    ASSERT_EQ(t.table()->rowCount(), 3);
    EXPECT_EQ(routeCell(t, 0, 0), QStringLiteral("1"));
    // The new first row has no row above it, so its distance falls back to 0.
    EXPECT_EQ(routeCell(t, 0, 3), QStringLiteral("0"));
    EXPECT_EQ(routeCell(t, 2, 0), QStringLiteral("3"));
    EXPECT_EQ(map.calls.back().first.toString(), QStringLiteral("remove"));
    EXPECT_FALSE(map.calls.back().second.isValid());
    EXPECT_EQ(map.points.size(), 2);

    // The insertion changes two distances: that of the new row and that of the row below it, now
    // measured from (0, 0).
    t.editRow(1, 6);  // a row (0, 0) above row 1
    ASSERT_EQ(t.table()->rowCount(), 4);
    EXPECT_EQ(routeCell(t, 1, 1), QStringLiteral("0"));
    EXPECT_EQ(routeCell(t, 1, 3),
              QString::number(exoRouteDistance(map.points[0].x(), map.points[0].y(), 0, 0), 'g', 6));
    EXPECT_EQ(routeCell(t, 2, 3), QString::number(exoRouteDistance(0, 0, map.points[2].x(), map.points[2].y()), 'g', 6));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(routeCell(t, r, 0), QString::number(r + 1));
    EXPECT_EQ(map.points.size(), 3);

    t.clearTable();
    EXPECT_EQ(t.table()->rowCount(), 1);
    // Clearing arrives as a single reset, not as one "remove" per row.
    EXPECT_EQ(map.iResets, 1);
    EXPECT_TRUE(map.points.isEmpty());

    // Without the map nothing resets and edits reach nobody.
    t.setMap(nullptr);
    routeType(t, 0, 1, QStringLiteral("1"));
    t.resetCustomPath();
    EXPECT_EQ(t.table()->rowCount(), 2);
}

TEST(ExoRouteTable, ExportThenImportAppendAndOverwrite)
{
    TovixExoRouteTable t;
    RouteRecordingMap map;
    t.setMap(&map);
    t.resize(900, 400);
    routeType(t, 0, 1, QStringLiteral("43.35"));
    routeType(t, 0, 2, QStringLiteral("5.1615"));
    // Separator, quotes and line break in one cell would each split the record if the export did
    // not quote them.
    routeType(t, 0, 4, QStringLiteral("Start; \"here\"\n=1+1"));
    routeType(t, 1, 1, QString::fromUtf8("43\xc2\xb0 21' 0.0\" S"));
    // The export puts a "'" before a leading minus; the import has to take it off again for the
    // texts to match.
    routeType(t, 1, 2, QStringLiteral("-5.1615"));
    const QVector<TovixExoRouteRow> before = t.rows();
    ASSERT_EQ(before.size(), 2);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("path_export.csv"));
    QString error;
    ASSERT_EQ(t.exportTableTo(path, &error), 0) << error.toStdString();
    EXPECT_EQ(t.statusText(), QStringLiteral("Status: Displaying"));

    ASSERT_EQ(t.importTableFrom(path, TovixExoRouteTable::ImportAppend, &error), 0);
    // Two old rows, two imported ones and the entry row.
    ASSERT_EQ(t.table()->rowCount(), 5);
    EXPECT_EQ(routeCell(t, 4, 0), QStringLiteral("5"));
    const QVector<TovixExoRouteRow> appended = t.rows();
    for (int r = 0; r < 2; ++r)
    {
        EXPECT_EQ(appended[r + 2].latitude, before[r].latitude);
        EXPECT_EQ(appended[r + 2].longitude, before[r].longitude);
        // For r = 0 the imported row keeps the distance from the file, although another row now
        // stands above it.
        EXPECT_EQ(appended[r + 2].distance, before[r].distance);
        EXPECT_EQ(appended[r + 2].description, before[r].description);
    }
    ASSERT_EQ(map.points.size(), 4);
    EXPECT_DOUBLE_EQ(map.points[3].x(), -43.35);
    EXPECT_DOUBLE_EQ(map.points[3].y(), -5.1615);

    ASSERT_EQ(t.importTableFrom(path, TovixExoRouteTable::ImportOverwrite, &error), 0);
    // The only reset so far comes from overwriting; appending made none.
    EXPECT_EQ(map.iResets, 1);
    EXPECT_EQ(map.points.size(), 2);
    ASSERT_EQ(t.table()->rowCount(), 3);
    EXPECT_EQ(t.rows()[1].description, before[1].description);
    EXPECT_EQ(t.rows()[0].description, before[0].description);

    // A file that cannot be written or read is named and changes nothing.
    const QString bad = dir.filePath(QStringLiteral("missing/x.csv"));
    // The folder "missing" does not exist, so opening the file fails for writing and for reading
    // alike.
    EXPECT_EQ(t.exportTableTo(bad, &error), -1);
    EXPECT_TRUE(error.contains(bad));
    EXPECT_EQ(t.statusText(), QStringLiteral("Status: Displaying"));
    EXPECT_EQ(t.importTableFrom(bad, TovixExoRouteTable::ImportAppend, &error), -1);
    EXPECT_EQ(t.table()->rowCount(), 3);

    // Checked last, so that the layout and the picture cover a table with rows in it.
    EXPECT_TRUE(layoutFaultsAt(&t, 900, 400).isEmpty()) << layoutFaultsAt(&t, 900, 400).join('\n').toStdString();
    EXPECT_TRUE(t.grab().save(reviewPicture(QStringLiteral("exo_route_table.png"))));
}

}  // namespace
