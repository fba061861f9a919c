#include "ini/ini_registry.h"

#include "core/runtime/config.h"

#include "core/runtime/message.h"
#include "core/runtime/types.h"
#include "ini/config_ini.h"

#include <QByteArray>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <cstring>
#include <functional>

namespace {

IniFileListEntry* iniFileListHead = nullptr;
IniFileListEntry* iniFileListTail = nullptr;

// "\" separates folders as well as "/" (names written on other systems).
QString slashForm(const QString& name)
{
    QString result = name;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// Common folder of count names, given one by one by nameAt.
void commonPath(const std::function<const char*(int)>& nameAt, int count, char* pcOut)
{
    if (!pcOut)
        return;
    pcOut[0] = '\0';
    if (count <= 0)
        return;
    const QString first = slashForm(QString::fromUtf8(nameAt(0) ? nameAt(0) : ""));
    QString result;
    for (int i = 0;; ++i)
    {
        const QString component = first.section(QLatin1Char('/'), i, i);
        bool stop = false;
        for (int k = 0; k < count && !stop; ++k)
        {
            const char* name = nameAt(k);
            const QString own = slashForm(QString::fromUtf8(name ? name : ""));
            const QString ownComponent = own.section(QLatin1Char('/'), i, i);
            // The last component is the file itself (also without an
            // extension) and never part of the folder.
            stop = ownComponent.contains(QLatin1Char('.')) || ownComponent != component ||
                   (ownComponent.isEmpty() && i > 1) || own.count(QLatin1Char('/')) <= i;
        }
        if (stop)
            break;
        result += component + QLatin1Char('/');
    }
    // Paths are kept in UTF-8.  A common path that does not fit is left out:
    // every name then stays whole, which is always correct.
    const QByteArray bytes = result.toUtf8();
    if (bytes.size() < TOVIX_TEXT_SIZE)
        std::memcpy(pcOut, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
}

} // namespace

void registerIniFile(TovixAlgstructConfigIni* object, const QString& displayName, const QString& iniFileName,
                     bool bOwnerOnly)
{
    IniFileListEntry* entry = new IniFileListEntry{displayName, object, nullptr, iniFileName, bOwnerOnly};
    if (iniFileListTail)
        iniFileListTail->next = entry;
    else
        iniFileListHead = entry;
    iniFileListTail = entry;
}

void unregisterIniFile(const TovixAlgstructConfigIni* object)
{
    IniFileListEntry* previous = nullptr;
    IniFileListEntry* entry = iniFileListHead;
    while (entry)
    {
        IniFileListEntry* next = entry->next;
        if (entry->object == object)
        {
            if (previous)
                previous->next = next;
            else
                iniFileListHead = next;
            if (iniFileListTail == entry)
                iniFileListTail = previous;
            delete entry;
        }
        else
            previous = entry;
        entry = next;
    }
}

IniFileListEntry* getIniFileList()
{
    return iniFileListHead;
}

QString getIniFileName(const IniFileListEntry* entry)
{
    return entry ? entry->iniFileName : QString();
}

QString getIniFileText(const IniFileListEntry* entry)
{
    return (entry && entry->object) ? entry->object->generateIniText() : QString();
}

void freeIniFileList()
{
    IniFileListEntry* entry = iniFileListHead;
    while (entry)
    {
        IniFileListEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    iniFileListHead = nullptr;
    iniFileListTail = nullptr;
}

bool writeIniTextFile(const QString& qPath, const QByteArray& bytes, bool bOwnerOnly)
{
    QSaveFile file(qPath);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    if (bOwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size())
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool saveIniFileInFolder(const IniFileListEntry* entry, const QString& qFolder, QString* pqPath)
{
    const QString qName = getIniFileName(entry);
    const QString qPath = qFolder + QStringLiteral("/") + qName;
    if (pqPath)
        *pqPath = qPath;
    if (!entry)
        return false;
    // Registered names are bare file names; anything else would write
    // outside the chosen folder.
    if (qName.isEmpty() || QFileInfo(qName).fileName() != qName || qName.contains(QLatin1Char('\\')) ||
        qName == QLatin1String(".") || qName == QLatin1String(".."))
        return false;
    QString qText = getIniFileText(entry);
    qText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    qText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return writeIniTextFile(qPath, qText.toUtf8(), entry->bOwnerOnly);
}

int saveAllIniFilesInFolder(const QString& qFolder)
{
    int iFailed = 0;
    for (const IniFileListEntry* entry = iniFileListHead; entry; entry = entry->next)
    {
        QString qPath;
        if (saveIniFileInFolder(entry, qFolder, &qPath))
            continue;
        ++iFailed;
        const QString qText = QStringLiteral("Ini file \"") + qPath +
                              QStringLiteral("\" could not be saved. Please check write-permissions for this directory.");
        TovixAlgCoreMessage(qText.toUtf8().constData(), TOVIX_MESSAGE_ERROR);
    }
    return iFailed;
}

void markRegisteredKeysKnown()
{
    for (const IniFileListEntry* entry = iniFileListHead; entry; entry = entry->next)
    {
        const QByteArray name = getIniFileName(entry).toUtf8();
        const QByteArray text = getIniFileText(entry).toUtf8();
        TovixAlgCoreConfigMarkWrittenKeys(name.constData(), text.constData());
    }
}

void getCommonPath(const char* const* ppcNames, char* pcOut, int n)
{
    if (!ppcNames)
        n = 0;
    commonPath([&](int k) { return ppcNames[k]; }, n, pcOut);
}

void getCommonPath2D(const char* const* const* pppcNames, char* pcOut, int rows, int columns)
{
    if (!pppcNames || rows <= 0 || columns <= 0 || rows > INT_MAX / columns)
    {
        commonPath([](int) { return ""; }, 0, pcOut);
        return;
    }
    commonPath([&](int k) { return pppcNames[k / columns][k % columns]; }, rows * columns, pcOut);
}

QString getRelativePath(const QString& fileName, const QString& commonPath)
{
    // Only the leading common path goes: the same text further in belongs
    // to the name ("/a/x/a/y.fir" under "/a/" is "x/a/y.fir").
    QString result = slashForm(fileName);
    const QString common = slashForm(commonPath);
    if (!common.isEmpty() && result.startsWith(common, Qt::CaseSensitive))
        result.remove(0, common.size());
    return result;
}
