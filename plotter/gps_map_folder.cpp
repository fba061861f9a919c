/*
 * Finds the offline tile folder from configured text, which is reduced to a small character set
 * before it touches a path. gpsMapTileFolder sorts out texts that name nothing and passes the rest
 * to gpsMapFolderText, which accepts only an existing folder.
 */
#include "plotter/gps_map_folder.h"

#include <QDir>
#include <QFileInfo>

#include "ini/app_data_folder.h"

namespace
{

// Tests single UTF-16 units; both halves of a surrogate pair fail, so such a character vanishes
// whole.
bool kept(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    switch (u)
    {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '^':
    case '/':
    case '_':
        return true;
    default:
        return false;
    }
}

}  // namespace

QString gpsMapFolderFilter(const char* pcConfigured, int iSize)
{
    // Qt would take -1 as "measure up to the terminator", so negative sizes become 0.
    const QString decoded = QString::fromUtf8(pcConfigured, iSize < 0 ? 0 : iSize);
    QString text;
    text.reserve(decoded.size());
    for (const QChar c : decoded)
        if (kept(c))
            text += c;
    return text;
}

QString gpsMapFolderText(const char* pcConfigured, int iSize, const QString& qApplicationDir,
                         const QString& qFallback)
{
    // Joined with a separator: "maps" names "<application folder>/maps", never
    // a sibling "<application folder>maps".
    const QDir dir(qApplicationDir + QLatin1Char('/') + gpsMapFolderFilter(pcConfigured, iSize));
    if (!QFileInfo(dir.path()).isDir())
        return qFallback;
    // absolutePath() has no trailing slash, so "maps" and "maps/" both end in exactly one.
    return dir.absolutePath() + QLatin1Char('/');
}

QString gpsMapTileFolder(const char* pcConfigured, int iSize, const QString& qApplicationDir,
                         const QString& qFallback)
{
    // Stripped only for this test: "/ /" leaves a blank and gives the fallback.
    QString named = gpsMapFolderFilter(pcConfigured, iSize);
    named.remove(QLatin1Char('/'));
    if (named.trimmed().isEmpty())
        return qFallback;
    return gpsMapFolderText(pcConfigured, iSize, qApplicationDir, qFallback);
}

QString gpsMapFolderFallback()
{
    return tovixApplicationDataFolder() + QStringLiteral("/ToVIX/offline_tiles/");
}
