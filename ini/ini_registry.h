#ifndef TOVIX_INI_INI_REGISTRY_H
#define TOVIX_INI_INI_REGISTRY_H

// Process-wide list of the objects that write configuration files, in
// registration order.  Every configuration owner registers itself once in
// its constructor; the INI tab walks the list and frees it when it goes.
// The registry owns its nodes, never the objects.  No lock: registrations
// and readers are on the start-up job before the GUI runs, or on the GUI
// thread.

#include <QByteArray>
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

// Writes the bytes with the platform's line ends; the file is replaced only
// when everything was written.  An owner-only file gets mode 0600 before any
// byte is in it.  False when the file could not be written.
bool writeIniTextFile(const QString& qPath, const QByteArray& bytes, bool bOwnerOnly = false);
// Writes the entry's text, freshly generated, as "<folder>/<its file name>"
// (every line end a single line feed on the way).  A registered name that
// is not a bare file name would land outside the folder and is not written.
// False when nothing was written; *pqPath (if given) gets the path tried.
bool saveIniFileInFolder(const IniFileListEntry* entry, const QString& qFolder, QString* pqPath = nullptr);
// Every registered file into the folder, as the INI tab's "save all" does;
// each one that cannot be written is reported at level 3 with its path.
// The number of files that could not be written.
int saveAllIniFilesInFolder(const QString& qFolder);
// Counts every key that a registered writer writes now as known to the
// report of keys no reader asks for (TovixAlgCoreConfigReportUnread): a key
// the program writes itself is no misspelling of the user's.
void markRegisteredKeysKnown();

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
