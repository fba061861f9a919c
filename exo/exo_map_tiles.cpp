/*
 * Works out which web-map tiles surround a position, names them, and swaps offline copies into a
 * tile cache for a while. The area feeds the name list, and the name list feeds the set-up, which
 * leaves one record per accepted name for the removal to work from. The same TovixExoStartTiles
 * must therefore go to set-up first and to removal afterwards, since it also holds the two
 * folders. The file helpers underneath refuse links and existing targets, which is what lets the
 * records be trusted during the undo. A separate function chooses the address that tiles are
 * loaded from.
 */
#include "exo/exo_map_tiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool exoMapTileArea(double dZoom, double dLatitude, double dLongitude, int iWidth, int iHeight,
                    TovixExoMapTileArea* ps)
{
    if (ps == nullptr || !std::isfinite(dZoom) || !std::isfinite(dLatitude) || !std::isfinite(dLongitude) ||
        iWidth < 0 || iHeight < 0 || iWidth > TOVIX_EXO_MAP_TILE_MAX_PLOT_SIDE ||
        iHeight > TOVIX_EXO_MAP_TILE_MAX_PLOT_SIDE)
        return false;
    const double dZ = std::min(std::max(dZoom, 0.0), double(TOVIX_EXO_MAP_TILE_MAX_ZOOM));
    const double dLat = std::min(std::max(dLatitude, -kExoMapTileMaxLatitude), kExoMapTileMaxLatitude);
    // fmod keeps the sign and leaves a value within one turn, so a single correction is enough:
    // 190 becomes -170 and -190 becomes 170.
    double dLon = std::fmod(dLongitude, 360.0);
    if (dLon > 180.0)
        dLon -= 360.0;
    else if (dLon < -180.0)
        dLon += 360.0;
    TovixExoMapTileArea s;
    s.iZoomField = int(dZ);
    s.iGridSize = 1 << s.iZoomField;
    const double n = double(s.iGridSize);
    // The web-map tile indices, in double precision throughout: single
    // precision moves tiles near a border at the higher zoom levels.
    const double phi = dLat * M_PI / 180.0;
    s.iX0 = int(n * (dLon / 180.0 + 1.0) * 0.5);
    // Rows count from the north edge: at zoom 1 the equator gives 2 * 1 * 0.5 = 1, the southern
    // row.
    s.iY0 = int(std::floor(n * (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / M_PI) * 0.5));
    // Longitude 180 yields exactly n, and rounding at the latitude limits can land just outside
    // the grid, so both indices are pulled back into it.
    s.iX0 = std::min(std::max(s.iX0, 0), s.iGridSize - 1);
    s.iY0 = std::min(std::max(s.iY0, 0), s.iGridSize - 1);
    // Integer division rounds down: a width of 1100 gives 2, which exoMapTileNames turns into six
    // columns, x0 - 3 to x0 + 2.
    s.iNx = iWidth / 512;
    s.iNy = iHeight / 512;
    *ps = s;
    return true;
}

QString exoMapTileName(bool bHighDpi, int iMapType, int iZoom, int iX, int iY)
{
    return QStringLiteral("osm_100-%1-%2-%3-%4-%5.png")
        .arg(bHighDpi ? QLatin1Char('h') : QLatin1Char('l'))
        .arg(iMapType)
        .arg(iZoom)
        .arg(iX)
        .arg(iY);
}

QStringList exoMapTileNames(const TovixExoMapTileArea& s, bool bHighDpi, int iMapType)
{
    QStringList names;
    // The indices are not wrapped or clamped here, so near the edge of the grid a name can carry a
    // negative x or y.
    for (int i = -s.iNx - 1; i <= s.iNx; ++i)
        for (int j = -s.iNy - 1; j <= s.iNy; ++j)
            names.append(exoMapTileName(bHighDpi, iMapType, s.iZoomField, s.iX0 + i, s.iY0 + j));
    return names;
}

bool exoIsMapTileName(const QString& name)
{
    // The optional second hyphen admits a negative index, as in "osm_100-l-0-1--1-0.png" for x =
    // -1. Digits and hyphens only also means no slash can get into the paths built from the name.
    static const QRegularExpression tile(QStringLiteral("^osm_100-[lh]-\\d+-\\d+--?\\d+--?\\d+\\.png$"));
    return tile.match(name).hasMatch();
}

bool exoIsPlainFile(const QString& path)
{
    // lstat looks at the entry itself, so a link to a regular file does not count as one.
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when something (file, link, folder) has that name.
static bool exoMapTilePathTaken(const QString& path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool exoCopyRegularFileNew(const QString& source, const QString& target)
{
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps it from waiting on a pipe
    // without a writer.
    const int iIn = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (iIn < 0)
        return false;
    struct stat st;
    // The type is tested on the open descriptor, so the file that was checked is the one that is
    // read.
    if (fstat(iIn, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(iIn);
        return false;
    }
    const QByteArray targetName = QFile::encodeName(target);
    // O_EXCL makes creation fail when the name exists. Past this point the target is a file
    // created here, which is why the failure path may unlink it.
    const int iOut = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (iOut < 0)
    {
        ::close(iIn);
        return false;
    }
    bool bOk = true;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(iIn, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            bOk = false;
            break;
        }
        ssize_t iDone = 0;
        while (iDone < n)
        {
            // A write may take fewer bytes than asked, so the rest is sent again from iDone.
            const ssize_t w = ::write(iOut, buffer + iDone, size_t(n - iDone));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
            {
                bOk = false;
                break;
            }
            iDone += w;
        }
        if (!bOk)
            break;
    }
    ::close(iIn);
    // Some file systems report a failed write only at close, so this result counts towards success
    // too.
    if (::close(iOut) != 0)
        bOk = false;
    if (!bOk)
        ::unlink(targetName.constData());
    return bOk;
}

static bool exoMapTileRemovePlain(const QString& path)
{
    return exoIsPlainFile(path) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

int exoStartTilesSetUp(TovixExoStartTiles* ps, const QStringList& names, const QString& cacheDir,
                       const QString& offlineDir)
{
    ps->qCacheDir = cacheDir;
    ps->qOfflineDir = offlineDir;
    ps->records.clear();
    ps->iFailed = 0;
    const QString tempDir = offlineDir + QStringLiteral("/Temp");
    QDir().mkpath(tempDir);
    int iPlaced = 0;
    for (const QString& name : names)
    {
        if (!exoIsMapTileName(name))
        {
            ++ps->iFailed;
            continue;
        }
        TovixExoStartTile r;
        r.qName = name;
        const QString cache = cacheDir + QLatin1Char('/') + name;
        const QString offline = offlineDir + QLatin1Char('/') + name;
        const QString backup = tempDir + QLatin1Char('/') + name;
        // A dangling link counts as taken as well; it then fails the plain-file test below and is
        // left in place.
        if (exoMapTilePathTaken(cache))
        {
            // Set aside only a plain tile whose backup is complete; a stale
            // backup of the same name is never overwritten.
            if (!exoIsPlainFile(cache) || !exoCopyRegularFileNew(cache, backup))
            {
                ++ps->iFailed;
                ps->records.push_back(r);
                continue;
            }
            // The original goes only after its copy is complete. If it cannot be removed, the new
            // backup is dropped again, because a leftover would make the next set-up refuse this
            // name.
            if (::unlink(QFile::encodeName(cache).constData()) != 0)
            {
                ::unlink(QFile::encodeName(backup).constData());
                ++ps->iFailed;
                ps->records.push_back(r);
                continue;
            }
            r.bBackedUp = true;
        }
        // Without an offline tile the cache name stays empty until removal, but the record still
        // has bBackedUp set, so the user's tile comes back.
        if (exoIsPlainFile(offline))
        {
            if (exoCopyRegularFileNew(offline, cache))
            {
                r.bPlaced = true;
                ++iPlaced;
            }
            else
                ++ps->iFailed;
        }
        ps->records.push_back(r);
    }
    return iPlaced;
}

void exoStartTilesRemove(TovixExoStartTiles* ps)
{
    const QString tempDir = ps->qOfflineDir + QStringLiteral("/Temp");
    for (const TovixExoStartTile& r : ps->records)
    {
        const QString cache = ps->qCacheDir + QLatin1Char('/') + r.qName;
        const QString backup = tempDir + QLatin1Char('/') + r.qName;
        // The placed tile has to go first, since the restore below needs the name to be free.
        if (r.bPlaced)
            exoMapTileRemovePlain(cache);
        // The backup is deleted only after it has been copied back in full; on failure it remains
        // the user's one copy.
        if (r.bBackedUp && !exoMapTilePathTaken(cache) && exoCopyRegularFileNew(backup, cache))
            exoMapTileRemovePlain(backup);
    }
    ps->records.clear();
}

namespace
{
// localhost, ::1 or a dotted IPv4 address of 127.0.0.0/8 (QUrl has given
// the host its normal form).
bool exoIsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts)
    {
        bool bOk = false;
        const int iValue = part.toInt(&bOk, 10);
        if (!bOk || part.isEmpty() || part.size() > 3 || iValue < 0 || iValue > 255 ||
            part.startsWith(QLatin1Char('+')))
            return false;
    }
    return parts[0] == QLatin1String("127");
}
}  // namespace

QString exoMapTileHostAddress(const QString& configured, const QString& folderAddress, bool* pbRefused)
{
    if (pbRefused != nullptr)
        *pbRefused = false;
    const QString text = configured.trimmed();
    if (text.isEmpty())
        return folderAddress;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (url.isValid() && scheme == QLatin1String("file") && url.host().isEmpty() &&
        QDir::isAbsolutePath(url.toLocalFile()))
        return url.toString();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        exoIsLoopbackHost(url.host()))
        return url.toString();
    if (pbRefused != nullptr)
        *pbRefused = true;
    return folderAddress;
}
