/*
 * Works out which map tiles surround a start position, swaps offline copies of them into a tile
 * cache and later undoes the swap. exoStartTileNames() turns position, zoom and plot size into
 * file names; the same list goes first to exoCopyStartTiles() and afterwards to
 * exoRestoreStartTiles(). Between these two calls the Temp folder below the offline folder holds
 * the displaced cache tiles. A failure with one tile is counted and the loop goes on with the
 * next.
 */
#include "exo/sonarsimulator/exo_start_tiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

#include "core/runtime/message.h"

namespace
{
// At this latitude the Mercator logarithm reaches about pi, the edge of the square map; towards
// the pole it grows without bound.
const double kdMaxMercatorLatitude = 85.0511;
const int kiMaxTileZoom = 20;
const int kiTilePixels = 512;

// Accepts digits only for the indices, so a name with a folder separator or a negative index
// fails. At zoom 0 a neighbour at column -1 is such a name.
bool isTileName(const QString& name)
{
    static const QRegularExpression tile(QStringLiteral("^osm_100-[lh]-\\d+-\\d+-\\d+-\\d+\\.png$"));
    return tile.match(name).hasMatch();
}

// Missing, or a regular file (not a link, folder or device).
bool isPlainOrMissing(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && !info.isSymLink());
}

bool isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isSymLink();
}

void reportTile(const char* pcWhat, const QString& path)
{
    TovixAlgCoreMessagef(2, "Sonar simulator map tiles: %s %s.", pcWhat, path.toLocal8Bit().constData());
}
}  // namespace

void exoStartTileIndex(double dLatitudeDeg, double dLongitudeDeg, int iZoom, int* piX, int* piY)
{
    // Non-finite input is replaced before clamping, because fmin() and fmax() ignore a NaN operand
    // and would turn it into the upper limit instead of 0.
    if (!std::isfinite(dLatitudeDeg))
        dLatitudeDeg = 0.0;
    if (!std::isfinite(dLongitudeDeg))
        dLongitudeDeg = 0.0;
    const double dLat = std::fmax(-kdMaxMercatorLatitude, std::fmin(kdMaxMercatorLatitude, dLatitudeDeg));
    const double dLon = std::fmax(-180.0, std::fmin(180.0, dLongitudeDeg));
    const int iZ = iZoom < 0 ? 0 : (iZoom > kiMaxTileZoom ? kiMaxTileZoom : iZoom);
    // The tile count in single precision, tangent and cosine too, the
    // logarithm in double precision, as the map plugin's tile names are made.
    const float fN = std::pow(2.0f, static_cast<float>(iZ));
    const float fPhi = static_cast<float>(dLat / 180.0 * M_PI);
    const long lMax = static_cast<long>(fN) - 1;
    long lX = static_cast<long>(fN * static_cast<float>((dLon / 180.0) + 1.0) * 0.5f);
    const double dMerc = std::log(static_cast<double>(std::tan(fPhi) + 1.0f / std::cos(fPhi)));
    long lY = static_cast<long>(static_cast<double>(fN) * (1.0 - dMerc / M_PI) * 0.5);
    // The clamp catches the far edges: at zoom 2, longitude 180 gives 4 * 2 * 0.5 = 4, which
    // becomes column 3. Latitude 0 and longitude 0 at zoom 1 give tile (1, 1).
    lX = lX < 0 ? 0 : (lX > lMax ? lMax : lX);
    lY = lY < 0 ? 0 : (lY > lMax ? lMax : lY);
    *piX = static_cast<int>(lX);
    *piY = static_cast<int>(lY);
}

// The result must keep matching the pattern in isTileName(). Low resolution, type 1, zoom 3,
// column 4 and row 5 give osm_100-l-1-3-4-5.png.
QString exoStartTileName(bool bHighDpi, int iMapType, int iZoom, int iX, int iY)
{
    return QStringLiteral("osm_100-%1-%2-%3-%4-%5.png")
        .arg(bHighDpi ? QStringLiteral("h") : QStringLiteral("l"))
        .arg(iMapType)
        .arg(iZoom)
        .arg(iX)
        .arg(iY);
}

QStringList exoStartTileNames(double dLatitudeDeg, double dLongitudeDeg, double dZoom, int iWidth, int iHeight,
                              bool bHighDpi, int iMapType)
{
    QStringList names;
    if (!std::isfinite(dZoom))
        return names;
    // Rounds down and limits before the cast, since casting an out-of-range double to int is
    // undefined; 12.7 becomes 12.
    const int iZoom = static_cast<int>(std::fmax(0.0, std::fmin(static_cast<double>(kiMaxTileZoom), std::floor(dZoom))));
    int iX0 = 0, iY0 = 0;
    exoStartTileIndex(dLatitudeDeg, dLongitudeDeg, iZoom, &iX0, &iY0);
    const int w = iWidth > 0 ? iWidth / kiTilePixels : 0;
    const int h = iHeight > 0 ? iHeight / kiTilePixels : 0;
    // The range has one more tile on the low side. A plot of 1024 x 600 gives w = 2 and h = 1,
    // hence 6 columns by 4 rows, 24 names; an empty plot still gives 2 x 2.
    for (int i = -w - 1; i <= w; ++i)
        for (int j = -h - 1; j <= h; ++j)
            names << exoStartTileName(bHighDpi, iMapType, iZoom, iX0 + i, iY0 + j);
    return names;
}

TovixExoStartTileCounts exoCopyStartTiles(const QString& offlineDir, const QString& cacheDir, const QStringList& names)
{
    TovixExoStartTileCounts counts;
    const QString backupDir = offlineDir + QStringLiteral("/Temp");
    if (!QDir().mkpath(backupDir))
    {
        reportTile("cannot create the backup folder", backupDir);
        counts.iFailed = names.size();
        return counts;
    }
    for (const QString& name : names)
    {
        if (!isTileName(name))
        {
            ++counts.iFailed;
            continue;
        }
        const QString cacheFile = cacheDir + QLatin1Char('/') + name;
        const QString offlineFile = offlineDir + QLatin1Char('/') + name;
        const QString backupFile = backupDir + QLatin1Char('/') + name;
        // Both paths are checked before either is changed, so a refused tile leaves cache and
        // backup as they were.
        if (!isPlainOrMissing(cacheFile) || !isPlainOrMissing(backupFile))
        {
            reportTile("not a regular file, left alone:", cacheFile);
            ++counts.iFailed;
            continue;
        }
        if (QFileInfo::exists(cacheFile))
        {
            // An older backup of the same tile is kept: the cache tile is
            // then only replaced when the backup already holds a copy.
            if (!QFileInfo::exists(backupFile) && !QFile::copy(cacheFile, backupFile))
            {
                reportTile("cannot back up the cache tile", cacheFile);
                ++counts.iFailed;
                continue;
            }
            // QFile::copy() does not overwrite, so the old tile has to go first, and only once a
            // backup exists.
            if (!QFile::remove(cacheFile))
            {
                reportTile("cannot remove the cache tile", cacheFile);
                ++counts.iFailed;
                continue;
            }
            ++counts.iBackedUp;
        }
        // Without an offline file the cache place stays empty, and neither iCopied nor iFailed is
        // raised.
        if (isPlainFile(offlineFile))
        {
            if (QFile::copy(offlineFile, cacheFile))
                ++counts.iCopied;
            else
            {
                reportTile("cannot copy the offline tile", offlineFile);
                ++counts.iFailed;
            }
        }
    }
    return counts;
}

// Here iCopied counts start tiles removed from the cache and iBackedUp counts tiles put back. A
// cache tile is removed even when it has no backup, so pass only names given to
// exoCopyStartTiles().
TovixExoStartTileCounts exoRestoreStartTiles(const QString& offlineDir, const QString& cacheDir,
                                             const QStringList& names)
{
    TovixExoStartTileCounts counts;
    const QString backupDir = offlineDir + QStringLiteral("/Temp");
    for (const QString& name : names)
    {
        if (!isTileName(name))
        {
            ++counts.iFailed;
            continue;
        }
        const QString cacheFile = cacheDir + QLatin1Char('/') + name;
        const QString backupFile = backupDir + QLatin1Char('/') + name;
        if (isPlainFile(cacheFile))
        {
            if (QFile::remove(cacheFile))
                ++counts.iCopied;
            else
            {
                reportTile("cannot remove the start tile", cacheFile);
                ++counts.iFailed;
                continue;
            }
        }
        if (isPlainFile(backupFile))
        {
            // The backup is deleted only after the copy succeeded; after a failed copy it stays
            // for another attempt.
            if (QFile::copy(backupFile, cacheFile) && QFile::remove(backupFile))
                ++counts.iBackedUp;
            else
            {
                reportTile("cannot put back the cache tile", backupFile);
                ++counts.iFailed;
            }
        }
    }
    return counts;
}
