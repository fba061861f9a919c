// The tile host of the sonar windows' street map, as exo.ini gives it: any
// text gives either the tile folder's address or a file address without a
// host or an http(s) address of the loopback, so the map never fetches
// from another machine.

#include "exo/exo_map_tiles.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = QStringLiteral("file:///config/TovixMapOffline/");
    const QString configured = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    bool bRefused = false;
    const QString address = exoMapTileHostAddress(configured, folder, &bRefused);
    if (address == folder)
        return 0;
    if (bRefused)
        std::abort();
    const QUrl url(address, QUrl::StrictMode);
    const QString host = url.host();
    const bool bFile = url.scheme() == QLatin1String("file") && host.isEmpty();
    const bool bLoopback = (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
                           (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                            host == QLatin1String("::1") || host.startsWith(QLatin1String("127.")));
    if (!url.isValid() || !(bFile || bLoopback))
        std::abort();
    return 0;
}
