#ifndef TOVIX_EXO_EXO_MAP_TILES_H
#define TOVIX_EXO_EXO_MAP_TILES_H
// Start tiles of the sonar windows' street maps: the tiles around the sonar
// position, copied from the offline tile folder into the map plugin's tile
// cache before the map is first shown, so that the map has them at once, and
// taken out again when the window closes.
//
// The cache is the user's: a tile it already holds is set aside in
// "<offline>/Temp" first and put back at the end.  Each tile keeps a record
// of what was done to it, and the clean-up undoes exactly that: it removes
// only tiles it placed and restores only its own backups.  A cache tile whose
// backup could not be made stays where it is (and no offline tile replaces
// it).  Only regular files are read or removed, symbolic links are never
// followed, and no copy overwrites a file.  GUI thread.

#include <QString>
#include <QStringList>

#include <vector>

// The tile grid around a position at a map zoom level.
struct TovixExoMapTileArea
{
    int iZoomField = 0;  // the zoom of the tile names (the level truncated)
    int iGridSize = 1;   // tiles per row and column at that zoom, 2^iZoomField
    int iX0 = 0;         // the tile holding the position
    int iY0 = 0;
    int iNx = 0;  // half the extent in tiles: plot width / 512 and height / 512
    int iNy = 0;
};

enum
{
    // Zoom levels beyond this are clamped (the map goes no further).
    TOVIX_EXO_MAP_TILE_MAX_ZOOM = 20,
    // Plot sides beyond this (pixels) are refused.
    TOVIX_EXO_MAP_TILE_MAX_PLOT_SIDE = 16384
};
// Latitudes beyond this are clamped: the web-map square ends there,
// atan(sinh(pi)) = 85.0511287798... degrees.
constexpr double kExoMapTileMaxLatitude = 85.0511287798066;

// The area for zoom level dZoom (clamped to 0 ... 20), the position (latitude
// clamped to +-kExoMapTileMaxLatitude, longitude wrapped into -180 ... 180)
// and a plot of iWidth x iHeight pixels.  The centre tile lies in
// 0 ... 2^zoom - 1 (longitude 180 is the last column, not one beyond).  False, *ps untouched, when a value is not
// finite or a side is negative or beyond TOVIX_EXO_MAP_TILE_MAX_PLOT_SIDE.
bool exoMapTileArea(double dZoom, double dLatitude, double dLongitude, int iWidth, int iHeight,
                    TovixExoMapTileArea* ps);

// The cache file name of one tile, as the map plugin names it:
// "osm_100-<h|l>-<map type>-<zoom>-<x>-<y>.png".
QString exoMapTileName(bool bHighDpi, int iMapType, int iZoom, int iX, int iY);

// The (2 nx + 2) x (2 ny + 2) names of the area, column by column: x from
// x0 - nx - 1 to x0 + nx, and within each column y from y0 - ny - 1 to y0 + ny.
QStringList exoMapTileNames(const TovixExoMapTileArea& s, bool bHighDpi, int iMapType);

// A plain tile name as exoMapTileName makes it (no folder part).
bool exoIsMapTileName(const QString& name);

// Copies a regular file to a path that does not exist yet; never follows a
// link, never blocks on a special file, never overwrites.  A partly written
// copy is removed.  False when nothing was copied.
bool exoCopyRegularFileNew(const QString& source, const QString& target);
// The file exists and is a regular file, not a link.
bool exoIsPlainFile(const QString& path);

struct TovixExoStartTile
{
    QString qName;
    bool bBackedUp = false;  // the cache's own tile went to "<offline>/Temp"
    bool bPlaced = false;    // the offline tile was copied into the cache
};

struct TovixExoStartTiles
{
    QString qCacheDir;
    QString qOfflineDir;
    std::vector<TovixExoStartTile> records;
    // Names refused (not a tile name) and tiles left alone after a failure
    // in the last set-up: a cache entry that is no regular file or could not
    // be backed up, an offline tile that could not be copied.
    int iFailed = 0;
};

// Fills the cache (folder cacheDir) with the named tiles of offlineDir and
// records every step in *ps (which is reset first).  Names that are not tile
// names are refused and not recorded.  Creates
// "<offlineDir>/Temp" when it is missing.  Returns the number of tiles placed.
int exoStartTilesSetUp(TovixExoStartTiles* ps, const QStringList& names, const QString& cacheDir,
                       const QString& offlineDir);

// Undoes what *ps records, then empties the records.  A backup that cannot go
// back (the cache holds a file of that name that was not placed here) stays
// in "Temp".
void exoStartTilesRemove(TovixExoStartTiles* ps);

// The address a street map's custom type loads its tiles from: the
// configured address when it is a file address (absolute path, no host) or
// an http(s) address of this machine's loopback (localhost, 127.0.0.0/8,
// ::1); else folderAddress, with *pbRefused (may be null) set for a
// configured address that was not empty.  Nothing is fetched from outside.
QString exoMapTileHostAddress(const QString& configured, const QString& folderAddress, bool* pbRefused);

#endif
