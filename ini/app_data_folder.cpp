/*
 * Reads the environment anew at each call and creates no folder; a variable's value is returned
 * unchanged, the home or temporary folder gets "/.config" appended.
 */
#include "ini/app_data_folder.h"

#include <QDir>

QString tovixApplicationDataFolder()
{
    const QString qAppData = qEnvironmentVariable("APPDATA");
    if (!qAppData.isEmpty())
        return qAppData;
    const QString qXdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!qXdg.isEmpty())
        return qXdg;
    QString qHome = QDir::homePath();
    if (qHome.isEmpty() || qHome == QLatin1String("/"))
        qHome = QDir::tempPath();
    return qHome + QStringLiteral("/.config");
}
