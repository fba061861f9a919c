#ifndef TOVIX_INI_APP_DATA_FOLDER_H
#define TOVIX_INI_APP_DATA_FOLDER_H
// The user's application-data folder, where ToVIX keeps its configuration
// folder ("<folder>/ToVIX/config/"), planner wisdom and exports: APPDATA when
// set, else XDG_CONFIG_HOME, else "<home>/.config".  Never a folder below
// "/" because a variable is unset (a home of "/" or none falls back to the
// temporary folder).
#include <QString>

QString tovixApplicationDataFolder();

#endif
