#ifndef TOVIX_EXO_SONARSIMULATOR_EXO_START_TILES_H
#define TOVIX_EXO_SONARSIMULATOR_EXO_START_TILES_H
// Offline map tiles copied into the map's tile cache around the start
// position before the map is first shown, and the cache put back when the
// window closes.  A tile is a PNG named "osm_100-" + "l" or "h" (high DPI) +
// "-" + map type + "-" + zoom + "-" + x + "-" + y + ".png" (the map plugin's
// offline naming).
//
// The cache belongs to the user: a cache tile is moved aside into
// <offline>/Temp only once its backup copy exists, only regular files with
// the computed names are touched, and every failure is reported at level 2.
// GUI thread.
#include <QString>
#include <QStringList>

// Web-Mercator tile index at zoom level iZoom of a position: latitude
// clamped to +-85.0511 degrees, zoom to 0 ... 20, longitude to +-180 degrees;
// x and y lie in 0 ... 2^iZoom - 1.
void exoStartTileIndex(double dLatitudeDeg, double dLongitudeDeg, int iZoom, int* piX, int* piY);

QString exoStartTileName(bool bHighDpi, int iMapType, int iZoom, int iX, int iY);

// The tiles around the start position that a plot of iWidth x iHeight
// pixels shows at zoom level dZoom (its integer part; a level that is not a
// number gives none): w = iWidth / 512, h = iHeight / 512 (a plot of no size
// counts as 0 x 0), (2w + 2) x (2h + 2) names, x offsets -w - 1 ... w outside,
// y offsets -h - 1 ... h inside.
QStringList exoStartTileNames(double dLatitudeDeg, double dLongitudeDeg, double dZoom, int iWidth, int iHeight,
                              bool bHighDpi, int iMapType);

struct TovixExoStartTileCounts
{
    int iCopied = 0;    // offline tiles copied into the cache
    int iBackedUp = 0;  // cache tiles moved into <offline>/Temp
    int iFailed = 0;    // tiles left alone after a failure (reported)
};

// For every name: a cache tile of that name is copied to <offline>/Temp
// (created when missing) and only then deleted from the cache; then the
// offline tile, when there is one, is copied into the cache.
TovixExoStartTileCounts exoCopyStartTiles(const QString& offlineDir, const QString& cacheDir,
                                          const QStringList& names);
// Puts the cache back: every copied tile is deleted from the cache and the
// backup, when there is one, copied back and deleted.
TovixExoStartTileCounts exoRestoreStartTiles(const QString& offlineDir, const QString& cacheDir,
                                             const QStringList& names);

#endif
