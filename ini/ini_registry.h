#ifndef TOVIX_INI_INI_REGISTRY_H
#define TOVIX_INI_INI_REGISTRY_H

// Process-wide list of the objects that write configuration files, in
// registration order.  Every configuration owner registers itself once in
// its constructor; the INI tab walks the list and frees it when it goes.
// The registry owns its nodes, never the objects.  No lock: registrations
// and readers are on the start-up job before the GUI runs, or on the GUI
// thread.

#include <QString>

class TovixAlgstructConfigIni;

struct IniFileListEntry
{
    QString displayName;             // shown in the INI tab's list
    TovixAlgstructConfigIni* object; // not owned
    IniFileListEntry* next;          // null at the end
    QString iniFileName;             // bare file name, e.g. "parameters.ini"
    // The file may name devices and peers of this machine: saved readable
    // and writable by its owner only (mode 0600).
    bool bOwnerOnly;
};

void registerIniFile(TovixAlgstructConfigIni* object, const QString& displayName, const QString& iniFileName,
                     bool bOwnerOnly = false);
// Removes every entry of the object (an object that is deleted before the
// registry is freed unregisters itself).
void unregisterIniFile(const TovixAlgstructConfigIni* object);
IniFileListEntry* getIniFileList();
QString getIniFileName(const IniFileListEntry* entry);
// The object's generateIniText (empty for a node without object).
QString getIniFileText(const IniFileListEntry* entry);
// Deletes every node (not the objects); the registry is empty afterwards.
void freeIniFileList();

// Longest common folder of n file names, in "/" form and ending in "/"
// ("" when there is none or it would not fit); pcOut holds 256 bytes.  A
// component with a '.' is taken for a file name and ends the common part;
// a name's last component (its file) never belongs to it.
void getCommonPath(const char* const* ppcNames, char* pcOut, int n);
// The same over every name of a table of rows (row by row, column by column).
void getCommonPath2D(const char* const* const* pppcNames, char* pcOut, int rows, int columns);
// The name in "/" form without the leading common path (a name that does
// not start with it stays whole).
QString getRelativePath(const QString& fileName, const QString& commonPath);

#endif
