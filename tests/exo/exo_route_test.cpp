// Route texts of the GPS map window: coordinate texts, distances and the
// route's CSV file.

#include "exo/exo_route.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace
{

struct RouteCoordCase
{
    const char* pcText;
    bool bValid;
    double dDegrees;
};

// Valid texts with their degrees; invalid texts still convert (the table
// replaces them by "0" before they are used).
TEST(ExoRouteCoord, ValidityAndDegrees)
{
    const RouteCoordCase cases[] = {
        {"43\xc2\xb0 21' 0.0\" N", true, 43.35},
        {"43\xc2\xb0 21' 0.0\" S", true, -43.35},
        {"5\xc2\xb0 9' 41.4\" E", true, 5.1615},
        {"5\xc2\xb0 9' 41.4\" W", true, -5.1615},
        {"43\xc2\xb0 21' 0.0\\\"", true, 43.35},  // the map's escaped form, no letter
        {"5.1615", true, 5.1615},
        {"-43.35", true, -43.35},
        {"0", true, 0.0},
        {"1e2", true, 100.0},
        {"", false, 0.0},
        {"abc", false, 0.0},
        {"43\xc2\xb0 21' 0.0\" X", false, 43.35},
        {"43 21 0", false, 0.0},  // three parts, each loses its last digit: "4", "2", ""
        {"nan", false, 0.0},
        {"inf", false, 0.0},
    };
    for (const RouteCoordCase& c : cases)
    {
        const QString text = QString::fromUtf8(c.pcText);
        EXPECT_EQ(exoRouteCoordIsValid(text), c.bValid) << c.pcText;
        if (c.bValid)
        {
            EXPECT_NEAR(exoRouteCoordToDegrees(text), c.dDegrees, 1e-12) << c.pcText;
        }
    }
    EXPECT_NEAR(exoRouteCoordToDegrees(QStringLiteral("43 21 0")), 4.0 + 2.0 / 60.0, 1e-12);
    // The hemisphere sign also where blanks other than single spaces shift
    // the parts (the validity accepts tabs between the numbers).
    const QString north = QString::fromUtf8("43\xc2\xb0\t1' 5.0\" N");
    const QString south = QString::fromUtf8("43\xc2\xb0\t1' 5.0\" S");
    ASSERT_TRUE(exoRouteCoordIsValid(north));
    ASSERT_TRUE(exoRouteCoordIsValid(south));
    EXPECT_NE(exoRouteCoordToDegrees(north), 0.0);
    EXPECT_EQ(exoRouteCoordToDegrees(south), -exoRouteCoordToDegrees(north));
    // A very long text is refused without running the pattern over it.
    EXPECT_FALSE(exoRouteCoordIsValid(QString(100000, QLatin1Char('1')) + QStringLiteral("\xb0 1' 1.0\" N")));
}

struct RouteDistanceCase
{
    double dLat1, dLon1, dLat2, dLon2, dMetres;
};

// Reference: numpy haversine on the mean radius 6371008.8 m; the window's
// sphere differs from it by 0.25 ppm, the gate is 0.5 %.
TEST(ExoRouteDistance, AgreesWithAHaversineReference)
{
    const RouteDistanceCase cases[] = {
        {43.35, 5.1615, 43.36, 5.17, 1307.184154},
        {0, 0, 0, 1, 111195.080234},
        {-33.8688, 151.2093, 51.5074, -0.1278, 16993956.932817},
        {89.9, 0, -89.9, 180, 20015114.442036},
        {54.3233, 10.1228, 54.324, 10.13, 473.360697},
        {10, 179.5, 10, -179.5, 109505.735199},
        {-43.35, -5.1615, 43.35, 5.1615, 9695222.564854},
    };
    double dWorst = 0.0;
    for (const RouteDistanceCase& c : cases)
    {
        const double d = exoRouteDistance(c.dLat1, c.dLon1, c.dLat2, c.dLon2);
        const double dRel = std::fabs(d - c.dMetres) / c.dMetres;
        EXPECT_LT(dRel, 0.005) << c.dLat1 << ", " << c.dLon1 << " to " << c.dLat2 << ", " << c.dLon2;
        dWorst = std::max(dWorst, dRel);
        EXPECT_DOUBLE_EQ(exoRouteDistance(c.dLat2, c.dLon2, c.dLat1, c.dLon1), d);
    }
    RecordProperty("worst_relative_error_ppm", QString::number(dWorst * 1e6, 'g', 3).toStdString());
    EXPECT_EQ(exoRouteDistance(12.5, -7.25, 12.5, -7.25), 0.0);
    // A southern text keeps its sign: the DMS and the decimal forms agree.
    EXPECT_EQ(exoRouteDistanceText(QString::fromUtf8("43\xc2\xb0 21' 0.0\" S"), QStringLiteral("5.1615"),
                                   QStringLiteral("43.35"), QStringLiteral("5.1615")),
              QString::number(exoRouteDistance(-43.35, 5.1615, 43.35, 5.1615), 'g', 6));
}

TEST(ExoRouteCsv, LineQuotesAndProtectsCells)
{
    EXPECT_EQ(exoRouteCsvLine({"1", "43.35", "5.1615", "0", "Start"}),
              QStringLiteral("\"1\";\"43.35\";\"5.1615\";\"0\";\"Start\";\n"));
    EXPECT_EQ(exoRouteCsvLine({"2", "-43.35", "5", "1e+06", "=SUM(A1);\"x\"\nnext"}),
              QStringLiteral("\"2\";\"'-43.35\";\"5\";\"1e+06\";\"'=SUM(A1);\"\"x\"\"\nnext\";\n"));
}

// The file an earlier exporter wrote (bare fields) still reads; lines
// without two valid coordinates are skipped, short lines give empty fields.
TEST(ExoRouteCsv, BareLinesAndInvalidLines)
{
    const QVector<TovixExoRouteRow> rows = exoRouteCsvRows(QString::fromUtf8(
        "1;43.35;5.1615;0;Start;\n"
        "2;north;5;0;bad latitude;\n"
        "\n"
        "3;43\xc2\xb0 21' 0.0\" S;5.17\r\n"
        "garbage\n"
        "4;1;2;3;no line end"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].description, QStringLiteral("Start"));
    EXPECT_EQ(rows[1].latitude, QString::fromUtf8("43\xc2\xb0 21' 0.0\" S"));
    EXPECT_EQ(rows[1].distance, QString());
    EXPECT_EQ(rows[1].description, QString());
    EXPECT_EQ(rows[2].number, QStringLiteral("4"));
    EXPECT_EQ(rows[2].description, QStringLiteral("no line end"));
}

// Export then import gives the same rows, hostile descriptions included, and
// Python's csv module reads the file as the same cells (less the "'" that
// protects formula-leading cells).
TEST(ExoRouteCsv, ExportImportRoundTrip)
{
    QVector<TovixExoRouteRow> rows;
    const char* const apcDescriptions[] = {"Start", "semi;colon", "quote \" inside", "line\nbreak\r\nand more",
                                           "=cmd|' /C calc'!A0", "+1", "-2", "@SUM(1)", "'quoted", "",
                                           "Umlaut \xc3\xa4 and tab\tinside"};
    const char* const apcLatitudes[] = {"43.35", "43\xc2\xb0 21' 0.0\" S", "-12.5", "0"};
    const char* const apcLongitudes[] = {"5.1615", "5\xc2\xb0 9' 41.4\" W", "179.999", "-0.5"};
    int i = 0;
    for (const char* pcDescription : apcDescriptions)
    {
        TovixExoRouteRow row;
        row.number = QString::number(i + 1);
        row.latitude = QString::fromUtf8(apcLatitudes[i % 4]);
        row.longitude = QString::fromUtf8(apcLongitudes[(i + 1) % 4]);
        row.distance = i == 0 ? QStringLiteral("0")
                              : exoRouteDistanceText(rows[i - 1].latitude, rows[i - 1].longitude, row.latitude,
                                                     row.longitude);
        row.description = QString::fromUtf8(pcDescription);
        rows.append(row);
        ++i;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("path_export.csv"));
    QString error;
    ASSERT_EQ(exoRouteCsvWrite(path, rows, &error), 0) << error.toStdString();
    QVector<TovixExoRouteRow> back;
    ASSERT_EQ(exoRouteCsvRead(path, &back, &error), 0) << error.toStdString();
    ASSERT_EQ(back.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
    {
        EXPECT_EQ(back[r].number, rows[r].number);
        EXPECT_EQ(back[r].latitude, rows[r].latitude);
        EXPECT_EQ(back[r].longitude, rows[r].longitude);
        EXPECT_EQ(back[r].distance, rows[r].distance);
        EXPECT_EQ(back[r].description, rows[r].description) << r;
        if (r > 0)
        {
            EXPECT_EQ(exoRouteDistanceText(back[r - 1].latitude, back[r - 1].longitude, back[r].latitude,
                                           back[r].longitude),
                      back[r].distance);
        }
    }

    // Python reads the same records: six fields (the last empty), the
    // description as written after the protecting "'".
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),delimiter=';'))\n"
                                 "assert all(len(r)==6 and r[5]=='' for r in rows)\n"
                                 "sys.stdout.write('\\x1e'.join(r[4] for r in rows))\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(-1));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList descriptions = QString::fromUtf8(python.readAllStandardOutput()).split(QChar(0x1e));
    ASSERT_EQ(descriptions.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
    {
        const QString& d = rows[r].description;
        const bool bProtected = !d.isEmpty() && QStringLiteral("=+-@'\t\r").contains(d.at(0));
        EXPECT_EQ(descriptions[r], bProtected ? QStringLiteral("'") + d : d) << r;
    }
}

// Failed writes and reads are reported with the file name.
TEST(ExoRouteCsv, FailuresNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/route.csv"));
    QString error;
    EXPECT_EQ(exoRouteCsvWrite(missing, {{"1", "1", "2", "0", "x"}}, &error), -1);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    error.clear();
    QVector<TovixExoRouteRow> rows{{"1", "1", "2", "0", "x"}};
    EXPECT_EQ(exoRouteCsvRead(missing, &rows, &error), -1);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_TRUE(rows.isEmpty());
    if (QFile::exists(QStringLiteral("/dev/full")))
    {
        error.clear();
        EXPECT_EQ(exoRouteCsvWrite(QStringLiteral("/dev/full"), {{"1", "1", "2", "0", "x"}}, &error), -1);
        EXPECT_TRUE(error.contains(QStringLiteral("/dev/full"))) << error.toStdString();
    }
}

}  // namespace
