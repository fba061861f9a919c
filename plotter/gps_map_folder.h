#ifndef TOVIX_PLOTTER_GPS_MAP_FOLDER_H
#define TOVIX_PLOTTER_GPS_MAP_FOLDER_H
// Folder of the offline map tiles the GPS map views read, from the GPS
// module's configured text ("gps_asynch.ini", outside input).  Qt Core only,
// so the fuzz target builds it alone.

#include <QString>

// The configured bytes (all iSize of them, decoded as UTF-8) with every
// character removed that is not an ASCII letter, a decimal digit, ASCII
// white space, '^', '/' or '_': dots, colons, hyphens and backslashes go,
// so no text can climb out of the application folder ("..", a drive).
QString gpsMapFolderFilter(const char* pcConfigured, int iSize);

// The folder named by the filtered text below the application folder, as an
// absolute path ending with "/", when it exists; else the fallback (a folder
// below the user's data folder, never one at the file-system root).
QString gpsMapFolderText(const char* pcConfigured, int iSize, const QString& qApplicationDir,
                         const QString& qFallback);

// The tile folder of the map views: as gpsMapFolderText, but a configured
// text that names no folder (empty, blanks or only "/") is unset and gives
// the fallback, so the map never reads tiles from the application folder
// itself (nor, where the two are one, from the working folder).
QString gpsMapTileFolder(const char* pcConfigured, int iSize, const QString& qApplicationDir,
                         const QString& qFallback);

// "<data folder>/ToVIX/offline_tiles/" (tovixApplicationDataFolder()).
QString gpsMapFolderFallback();

#endif
