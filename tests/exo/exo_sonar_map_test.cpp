// Where the sonar windows' street map loads its tiles from: a configured
// tile host only when it is a file address or this machine's loopback,
// else the tile folder.

#include "exo/exo_sonar_map.h"
#include "exo/exo_sonar_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "test_support.h"

namespace
{

TEST(ExoSonarMapTileHost, FileAndLoopbackAddressesOnlyElseTheTileFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    TovixExoSonarSimulatorSettings s;
    s.UseOfflineMaps = true;
    s.MapOfflineDirectory = dir.filePath("offline");
    const QString folder = QUrl::fromLocalFile(QFileInfo(s.MapOfflineDirectory).absoluteFilePath() + "/").toString();
    ASSERT_TRUE(folder.startsWith("file:///"));
    const struct
    {
        const char* pcHost;
        bool bTaken;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"file:///srv/tiles/", true},
        {"http://127.0.0.1:8080/tiles/", true},
        {"http://127.3.4.5/", true},
        {"http://localhost/tiles/", true},
        {"https://[::1]:8443/", true},
        {"http://tile.example.org/", false},
        {"https://10.0.0.5/", false},
        {"http://127.0.0.1.example.org/", false},
        {"ftp://127.0.0.1/", false},
        {"file://server/share/", false},
        {"tiles/", false},
        {"http://[::1", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcHost);
        s.MapTileHost = QString::fromLatin1(c.pcHost);
        EXPECT_EQ(exoSonarMapTileHost(s), c.bTaken ? QUrl(s.MapTileHost.trimmed()).toString() : folder);
    }
    // Offline maps off: the default folder below the configuration folder.
    s.UseOfflineMaps = false;
    s.MapTileHost.clear();
    EXPECT_EQ(exoSonarMapTileHost(s),
              QUrl::fromLocalFile(QDir(dir.path()).filePath("TovixMapOffline") + "/").toString());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("C:")));
}

}  // namespace
