// The start tiles of the sonar simulator's map, made by the shared map-tile
// code: names and Web-Mercator indices (against web_mercator_tiles.py, an
// independent double-precision reference), and the copy into the tile cache
// and its restoration on temporary folders, with a user's cache tile that
// must survive byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "exo/exo_sonar_settings.h"
#include "exo/exo_map_tiles.h"

namespace exo_sonar_simulator_tiles_test
{

namespace
{
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The centre tile at an integer zoom level.
void tileIndex(double dLat, double dLon, int iZoom, int* piX, int* piY)
{
    TovixExoMapTileArea s;
    s.iX0 = s.iY0 = -1;
    EXPECT_TRUE(exoMapTileArea(iZoom, dLat, dLon, 0, 0, &s));
    *piX = s.iX0;
    *piY = s.iY0;
}

// The names the simulator window asks for: a zoom that is not a number gives none.
QStringList tileNames(double dLat, double dLon, double dZoom, int iWidth, int iHeight, bool bHighDpi, int iMapType)
{
    TovixExoMapTileArea s;
    if (!exoMapTileArea(dZoom, dLat, dLon, std::max(iWidth, 0), std::max(iHeight, 0), &s))
        return {};
    return exoMapTileNames(s, bHighDpi, iMapType);
}

// An offline tile folder and a tile cache in a scratch folder of their own.
struct TileFolders
{
    QTemporaryDir scratch;
    QString offline = scratch.filePath(QStringLiteral("offline"));
    QString cache = scratch.filePath(QStringLiteral("cache"));
    bool isValid() const { return scratch.isValid() && QDir().mkpath(offline) && QDir().mkpath(cache); }
};

int backedUp(const TovixExoStartTiles& s)
{
    int n = 0;
    for (const TovixExoStartTile& r : s.records)
        n += r.bBackedUp ? 1 : 0;
    return n;
}
}  // namespace

TEST(ExoSonarSimulatorTiles, EquatorAtZoom13GivesTwentyFourNamesAroundTile4096)
{
    int iX = 0, iY = 0;
    tileIndex(0.0, 0.0, 13, &iX, &iY);
    EXPECT_EQ(iX, 4096);
    EXPECT_EQ(iY, 4096);
    const QStringList names = tileNames(0.0, 0.0, 13.7, 1280, 600, false, 1);
    ASSERT_EQ(names.size(), 24);
    EXPECT_EQ(names.first(), QStringLiteral("osm_100-l-1-13-4093-4094.png"));
    EXPECT_EQ(names[1], QStringLiteral("osm_100-l-1-13-4093-4095.png"));  // columns first
    EXPECT_EQ(names.last(), QStringLiteral("osm_100-l-1-13-4098-4097.png"));
    QStringList unique = names;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_EQ(tileNames(0.0, 0.0, 13.0, 1280, 600, true, 2).first(),
              QStringLiteral("osm_100-h-2-13-4093-4094.png"));
    // A plot of no size still gets the 2 x 2 tiles at the position; a zoom
    // that is not a number none.
    EXPECT_EQ(tileNames(0.0, 0.0, 13.0, 0, -5, false, 1).size(), 4);
    EXPECT_TRUE(tileNames(0.0, 0.0, std::nan(""), 1280, 600, false, 1).isEmpty());
}

TEST(ExoSonarSimulatorTiles, IndicesMatchTheWebMercatorReference)
{
    // Rows printed by web_mercator_tiles.py.
    const struct
    {
        double dLat, dLon;
        int iZoom, iX, iY;
    } cases[] = {
        {0.0, 0.0, 13, 4096, 4096},
        {43.323293, 5.122765, 13, 4212, 3000},
        {54.3233, 10.1228, 15, 17305, 10470},
        {-33.8688, 151.2093, 12, 3768, 2457},
        {60.1699, 24.9384, 10, 582, 296},
        {-70.5, -120.25, 7, 21, 99},
        {51.4779, -0.0015, 17, 65535, 43602},
        {1.0, 1.0, 0, 0, 0},
        {85.0, 179.5, 20, 1047119, 1717},
        // Between 85.05 degrees and the square's edge the top rows still differ.
        {85.0511, 0.0, 20, 524288, 0},
        {85.051, 10.0, 18, 138353, 1},
        // Longitude 180 is the last column, not one beyond the grid.
        {0.0, 180.0, 13, 8191, 4096},
        // Tile counts and angles in single precision put these one row off.
        {-71.509637, 45.625054, 19, 328590, 413625},
        {-75.925209, -137.795389, 20, 122929, 873403},
        {-78.898609, -59.140907, 20, 352027, 913327},
    };
    for (const auto& c : cases)
    {
        int iX = -1, iY = -1;
        tileIndex(c.dLat, c.dLon, c.iZoom, &iX, &iY);
        EXPECT_EQ(iX, c.iX) << c.dLat << " " << c.dLon << " " << c.iZoom;
        EXPECT_EQ(iY, c.iY) << c.dLat << " " << c.dLon << " " << c.iZoom;
    }
}

TEST(ExoSonarSimulatorTiles, PolesAndZoomAreClamped)
{
    int iX = -1, iY = -1;
    tileIndex(90.0, 0.0, 13, &iX, &iY);  // tan(90 degrees) does not reach the arithmetic
    EXPECT_EQ(iY, 0);
    tileIndex(-90.0, 0.0, 13, &iX, &iY);
    EXPECT_EQ(iY, 8191);
    tileIndex(0.0, 0.0, 40, &iX, &iY);  // zoom 20 at most
    EXPECT_EQ(iX, 1 << 19);
    tileIndex(0.0, 0.0, -3, &iX, &iY);
    EXPECT_EQ(iX, 0);
    EXPECT_EQ(iY, 0);
    EXPECT_TRUE(tileNames(0.0, 0.0, 99.0, 512, 512, false, 1).first().startsWith("osm_100-l-1-20-"));
}

TEST(ExoSonarSimulatorTiles, CopyBacksUpTheUsersTileAndRestoreGivesItBackByteForByte)
{
    const TileFolders f;
    ASSERT_TRUE(f.isValid());
    const QString& offline = f.offline;
    const QString& cache = f.cache;
    const QStringList names = tileNames(0.0, 0.0, 13.0, 1280, 600, false, 1);
    for (const QString& name : names)
        ASSERT_TRUE(writeFile(offline + "/" + name, "offline " + name.toLatin1()));
    const QByteArray users("the user's own cache tile");
    const QString kept = cache + "/" + names[5];
    ASSERT_TRUE(writeFile(kept, users));
    const QString unrelated = cache + "/osm_100-l-1-13-1-1.png";
    ASSERT_TRUE(writeFile(unrelated, "unrelated"));

    TovixExoStartTiles in;
    EXPECT_EQ(exoStartTilesSetUp(&in, names, cache, offline), 24);
    EXPECT_EQ(backedUp(in), 1);
    EXPECT_EQ(in.iFailed, 0);
    EXPECT_EQ(readAll(offline + "/Temp/" + names[5]), users);
    EXPECT_EQ(readAll(kept), "offline " + names[5].toLatin1());
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 25);

    exoStartTilesRemove(&in);
    EXPECT_TRUE(in.records.empty());
    QStringList left = QDir(cache).entryList(QDir::Files);
    left.sort();
    QStringList expected{names[5], QStringLiteral("osm_100-l-1-13-1-1.png")};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readAll(kept), users);
    EXPECT_EQ(readAll(unrelated), "unrelated");
    EXPECT_FALSE(QFileInfo::exists(offline + "/Temp/" + names[5]));
    EXPECT_EQ(QDir(offline).entryList(QDir::Files).size(), 24);  // the offline tiles stay
}

TEST(ExoSonarSimulatorTiles, OnlyRegularFilesWithTileNamesAreTouched)
{
    const TileFolders f;
    ASSERT_TRUE(f.isValid());
    const QString tile = exoMapTileName(false, 1, 13, 4096, 4096);
    // A folder in the cache under a tile's name, and a name that leaves the folder.
    ASSERT_TRUE(QDir().mkpath(f.cache + "/" + tile));
    ASSERT_TRUE(writeFile(f.offline + "/" + tile, "offline"));
    ASSERT_TRUE(writeFile(f.scratch.filePath("precious.png"), "precious"));
    const QStringList names{tile, QStringLiteral("../precious.png")};
    TovixExoStartTiles in;
    EXPECT_EQ(exoStartTilesSetUp(&in, names, f.cache, f.offline), 0);
    EXPECT_EQ(in.iFailed, 2);
    EXPECT_EQ(in.records.size(), 1u);  // the refused name is not recorded
    EXPECT_TRUE(QFileInfo(f.cache + "/" + tile).isDir());
    exoStartTilesRemove(&in);
    EXPECT_EQ(readAll(f.scratch.filePath("precious.png")), "precious");
    EXPECT_TRUE(QFileInfo(f.cache + "/" + tile).isDir());

    // A backup folder that cannot be made: nothing is deleted from the cache.
    ASSERT_TRUE(writeFile(f.scratch.filePath("blocked"), "a file where the offline folder would be"));
    ASSERT_TRUE(writeFile(f.cache + "/" + exoMapTileName(false, 1, 13, 1, 1), "keep"));
    TovixExoStartTiles blocked;
    EXPECT_EQ(exoStartTilesSetUp(&blocked, {exoMapTileName(false, 1, 13, 1, 1)}, f.cache, f.scratch.filePath("blocked")),
              0);
    EXPECT_EQ(blocked.iFailed, 1);
    exoStartTilesRemove(&blocked);
    EXPECT_EQ(readAll(f.cache + "/" + exoMapTileName(false, 1, 13, 1, 1)), "keep");
}

TEST(ExoSonarSimulatorTiles, DefaultMapFoldersAreNoDriveLetters)
{
    const TovixExoSonarSimulatorSettings s;
    EXPECT_FALSE(s.MapOfflineDirectory.startsWith("C:"));
    EXPECT_FALSE(s.MapCacheDirectory.startsWith("C:"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("C:")));
}

}  // namespace exo_sonar_simulator_tiles_test
