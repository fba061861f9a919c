// The start tiles of the sonar windows' street maps: the tile arithmetic
// against pyproj's Web Mercator, the names, and the set-up and clean-up on
// real folders, which must leave the user's cache exactly as it was.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "exo/exo_map_tiles.h"
#include "tests/test_support.h"

namespace
{
struct TileRefPoint
{
    double dLat, dLon;
    int iZoom;
};

// pyproj's tile and the point's distance to a tile border, per point.
std::vector<std::array<double, 3>> pyprojTiles(const std::vector<TileRefPoint>& points, const std::string& work)
{
    const std::string in = work + "/points.txt";
    {
        std::ofstream f(in);
        f.precision(17);
        for (const TileRefPoint& p : points)
            f << p.dLat << " " << p.dLon << " " << p.iZoom << "\n";
    }
    std::string out;
    runCommand("/usr/bin/python3 " + std::string(TOVIX_TEST_SOURCE_DIR) + "/map_tiles_ref.py < " + in, &out);
    std::istringstream s(out);
    std::vector<std::array<double, 3>> r;
    for (double x, y, m; s >> x >> y >> m;)
        r.push_back({x, y, m});
    return r;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Every file below the folder (relative name -> sha256), links by target.
QMap<QString, QByteArray> folderDigest(const QString& dir)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString rel = QDir(dir).relativeFilePath(path);
        if (info.isSymLink())
        {
            m[rel] = "link:" + info.symLinkTarget().toUtf8();
            continue;
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        m[rel] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return m;
}
}  // namespace

// Random points and integer zooms: the centre tile is pyproj's
// floor((X + pi R) / (2 pi R / 2^z)) exactly, for points at least 1e-6 tile
// from a border.
TEST(ExoMapTiles, CentreTileEqualsPyprojsWebMercatorTile)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    std::mt19937 rng(135);
    std::uniform_real_distribution<double> lat(-85.0, 85.0), lon(-179.999, 179.999);
    std::uniform_int_distribution<int> zoom(0, 20);
    std::vector<TileRefPoint> points;
    for (int i = 0; i < 400; ++i)
        points.push_back({lat(rng), lon(rng), zoom(rng)});
    points.push_back({0.0, 0.0, 13});
    points.push_back({43.323293, 5.122765, 15});
    points.push_back({-33.86, 151.21, 20});
    const auto ref = pyprojTiles(points, work.path().toStdString());
    ASSERT_EQ(ref.size(), points.size());
    int iCompared = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (ref[i][2] < 1e-6)
            continue;
        TovixExoMapTileArea s;
        ASSERT_TRUE(exoMapTileArea(points[i].iZoom + 0.4, points[i].dLat, points[i].dLon, 100, 100, &s));
        EXPECT_EQ(s.iZoomField, points[i].iZoom);
        EXPECT_EQ(s.iGridSize, 1 << points[i].iZoom);
        EXPECT_EQ(s.iX0, int(ref[i][0])) << points[i].dLat << " " << points[i].dLon << " z " << points[i].iZoom;
        EXPECT_EQ(s.iY0, int(ref[i][1])) << points[i].dLat << " " << points[i].dLon << " z " << points[i].iZoom;
        ++iCompared;
    }
    std::printf("tile indices compared with pyproj: %d of %zu points\n", iCompared, points.size());
    EXPECT_GT(iCompared, 390);
}

// The name list: its size from the plot, its order, the zoom field and the
// resolution letter.
TEST(ExoMapTiles, NamesFollowThePlotSizeTheZoomFieldAndTheResolution)
{
    TovixExoMapTileArea s;
    ASSERT_TRUE(exoMapTileArea(13.4, 0.0, 0.0, 1000, 600, &s));
    EXPECT_EQ(s.iGridSize, 8192);
    EXPECT_EQ(s.iX0, 4096);
    EXPECT_EQ(s.iY0, 4096);
    EXPECT_EQ(s.iZoomField, 13);
    EXPECT_EQ(s.iNx, 1);
    EXPECT_EQ(s.iNy, 1);
    const QStringList names = exoMapTileNames(s, false, 1);
    ASSERT_EQ(names.size(), 16);
    EXPECT_EQ(names.first(), "osm_100-l-1-13-4094-4094.png");
    EXPECT_EQ(names[1], "osm_100-l-1-13-4094-4095.png");  // column by column
    EXPECT_EQ(names[4], "osm_100-l-1-13-4095-4094.png");
    EXPECT_EQ(names.last(), "osm_100-l-1-13-4097-4097.png");

    ASSERT_TRUE(exoMapTileArea(13.4, 0.0, 0.0, 511, 300, &s));
    EXPECT_EQ(exoMapTileNames(s, false, 1),
              QStringList({"osm_100-l-1-13-4095-4095.png", "osm_100-l-1-13-4095-4096.png",
                           "osm_100-l-1-13-4096-4095.png", "osm_100-l-1-13-4096-4096.png"}));
    ASSERT_TRUE(exoMapTileArea(13.4, 0.0, 0.0, 1000, 600, &s));
    for (const QString& n : exoMapTileNames(s, true, 3))
        EXPECT_TRUE(n.startsWith("osm_100-h-3-13-")) << n.toStdString();
    EXPECT_EQ(exoMapTileName(false, 1, 2, -1, 4), "osm_100-l-1-2--1-4.png");
}

// Degenerate input never reaches a file name: non-finite values and bad
// plot sizes are refused, latitude and zoom are clamped, longitude wraps.
TEST(ExoMapTiles, DegenerateInputIsRefusedOrClamped)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    TovixExoMapTileArea s;
    s.iX0 = -7;
    const struct
    {
        double z, lat, lon;
        int w, h;
    } refused[] = {{nan, 0, 0, 10, 10},  {inf, 0, 0, 10, 10},      {13, nan, 0, 10, 10},     {13, 0, -inf, 10, 10},
                   {13, 0, 0, -1, 10},   {13, 0, 0, 10, -5},       {13, 0, 0, 16385, 10},    {13, 0, 0, 10, 1 << 30}};
    for (const auto& c : refused)
    {
        EXPECT_FALSE(exoMapTileArea(c.z, c.lat, c.lon, c.w, c.h, &s));
        EXPECT_EQ(s.iX0, -7);
    }
    ASSERT_TRUE(exoMapTileArea(35.0, 90.0, 0.0, 0, 0, &s));
    EXPECT_EQ(s.iZoomField, 20);
    EXPECT_GE(s.iY0, 0);  // 85.05 degrees: the top rows, not an infinite index
    EXPECT_LT(s.iY0, 64);
    ASSERT_TRUE(exoMapTileArea(-3.0, -90.0, 0.0, 0, 0, &s));
    EXPECT_EQ(s.iZoomField, 0);
    EXPECT_EQ(s.iY0, 0);
    TovixExoMapTileArea w;
    ASSERT_TRUE(exoMapTileArea(10.0, 10.0, 5.0 + 720.0, 0, 0, &w));
    ASSERT_TRUE(exoMapTileArea(10.0, 10.0, 5.0, 0, 0, &s));
    EXPECT_EQ(w.iX0, s.iX0);
}

// offline_tiles_roundtrip: a cache holding a foreign tile of the start area,
// an unrelated file and a tile link, a stale backup in "Temp"; after the
// set-up the offline tiles are in the cache, and after the clean-up the cache
// is byte-identical to before, with and without "Temp" at the start.
TEST(ExoMapTiles, OfflineTilesRoundTripLeavesTheCacheAsItWas)
{
    for (bool bTempExists : {true, false})
    {
        SCOPED_TRACE(bTempExists ? "Temp exists" : "Temp missing");
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString cache = root.path() + "/cache", offline = root.path() + "/offline";
        ASSERT_TRUE(QDir().mkpath(cache));
        ASSERT_TRUE(QDir().mkpath(offline));
        if (bTempExists)
        {
            ASSERT_TRUE(QDir().mkpath(offline + "/Temp"));
        }
        TovixExoMapTileArea s;
        ASSERT_TRUE(exoMapTileArea(13.4, 0.0, 0.0, 1000, 600, &s));
        const QStringList names = exoMapTileNames(s, false, 1);
        for (const QString& n : names)
            writeFile(offline + "/" + n, "offline tile " + n.toUtf8());
        // The user's own tile of the area, one with a stale backup, an
        // unrelated file and a link the set-up must not follow.
        writeFile(cache + "/" + names[0], "user tile 0");
        writeFile(cache + "/" + names[5], "user tile 5");
        writeFile(cache + "/notes.txt", "not a tile");
        writeFile(root.path() + "/elsewhere.png", "outside the cache");
        ASSERT_EQ(::symlink((root.path() + "/elsewhere.png").toUtf8().constData(),
                            (cache + "/" + names[7]).toUtf8().constData()),
                  0);
        if (bTempExists)
            writeFile(offline + "/Temp/" + names[5], "stale backup 5");
        const auto cacheBefore = folderDigest(cache);
        const auto offlineBefore = folderDigest(offline);

        TovixExoStartTiles t;
        const int iPlaced = exoStartTilesSetUp(&t, names, cache, offline);
        ASSERT_EQ(t.records.size(), size_t(names.size()));
        // Placed: all but the tile whose backup exists already and the link.
        const int iExpected = bTempExists ? 14 : 15;
        EXPECT_EQ(iPlaced, iExpected);
        EXPECT_TRUE(t.records[0].bBackedUp && t.records[0].bPlaced);
        EXPECT_EQ(t.records[5].bBackedUp, !bTempExists);
        EXPECT_FALSE(t.records[7].bBackedUp || t.records[7].bPlaced);
        QFile c0(cache + "/" + names[0]);
        ASSERT_TRUE(c0.open(QIODevice::ReadOnly));
        EXPECT_EQ(c0.readAll(), "offline tile " + names[0].toUtf8());
        QFile b0(offline + "/Temp/" + names[0]);
        ASSERT_TRUE(b0.open(QIODevice::ReadOnly));
        EXPECT_EQ(b0.readAll(), "user tile 0");
        if (bTempExists)
        {
            QFile c5(cache + "/" + names[5]);  // its backup failed: it stays
            ASSERT_TRUE(c5.open(QIODevice::ReadOnly));
            EXPECT_EQ(c5.readAll(), "user tile 5");
        }
        QFile outside(root.path() + "/elsewhere.png");
        ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
        EXPECT_EQ(outside.readAll(), "outside the cache");

        exoStartTilesRemove(&t);
        EXPECT_TRUE(t.records.empty());
        EXPECT_EQ(folderDigest(cache), cacheBefore);
        auto offlineAfter = folderDigest(offline);
        EXPECT_EQ(offlineAfter, offlineBefore);  // Temp holds only the stale backup again
    }
}

// A special file in the offline folder is neither read nor waited on, and a
// copy never replaces an existing file.
TEST(ExoMapTiles, CopiesTakeRegularFilesOnlyAndNeverOverwrite)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString fifo = root.path() + "/fifo.png";
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    EXPECT_FALSE(exoIsPlainFile(fifo));
    EXPECT_FALSE(exoCopyRegularFileNew(fifo, root.path() + "/copy.png"));
    EXPECT_FALSE(QFile::exists(root.path() + "/copy.png"));
    writeFile(root.path() + "/a.png", "a");
    writeFile(root.path() + "/b.png", "b");
    EXPECT_FALSE(exoCopyRegularFileNew(root.path() + "/a.png", root.path() + "/b.png"));
    QFile b(root.path() + "/b.png");
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "b");
    EXPECT_TRUE(exoCopyRegularFileNew(root.path() + "/a.png", root.path() + "/c.png"));
    EXPECT_FALSE(exoCopyRegularFileNew(root.path() + "/missing.png", root.path() + "/d.png"));

    // The set-up places nothing over a fifo in the cache and keeps it.
    const QString cache = root.path() + "/cache", offline = root.path() + "/offline";
    QDir().mkpath(cache);
    QDir().mkpath(offline);
    const QString name = exoMapTileName(false, 1, 3, 1, 1);
    ASSERT_EQ(::mkfifo((cache + "/" + name).toUtf8().constData(), 0600), 0);
    writeFile(offline + "/" + name, "tile");
    TovixExoStartTiles t;
    EXPECT_EQ(exoStartTilesSetUp(&t, {name}, cache, offline), 0);
    exoStartTilesRemove(&t);
    struct stat st;
    ASSERT_EQ(::lstat((cache + "/" + name).toUtf8().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
