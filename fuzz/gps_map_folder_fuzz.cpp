// The GPS map views' folder from the configured map folder text (outside
// input from "gps_asynch.ini"): the input fills the 256-byte field (cut or
// padded with zero bytes) and goes through the filter and the folder look-up
// against an application folder of the target's own, which holds a few
// folders (and one beside it, "../outside", that no input may reach).
//
// Checked: no input crashes, hangs or reads outside the field; the folder is
// the fallback or an existing folder below the application folder, absolute,
// ending with "/", holding no '.', ':', '\' or '-' below it; the
// filtered text holds only ASCII letters, digits, white space, '^', '/' and
// '_'.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "plotter/gps_map_folder.h"

namespace
{

struct Folders
{
    QTemporaryDir root;
    QString app;
    Folders()
    {
        if (!root.isValid())
            std::abort();
        app = root.path() + QStringLiteral("/app");
        QDir(root.path()).mkpath(QStringLiteral("outside"));
        for (const char* pc : {"app/tiles/kiel", "app/C/maps", "app/etc", "app/a b", "app/x^y_z"})
            QDir(root.path()).mkpath(QString::fromLatin1(pc));
    }
};

const QString kFallback = QStringLiteral("/fallback/ToVIX/offline_tiles/");

void require(bool b)
{
    if (!b)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folders folders;
    char acField[256] = {};
    // (The replay of an empty file hands over no buffer at all.)
    if (size > 0)
        std::memcpy(acField, data, size < sizeof(acField) ? size : sizeof(acField));

    const QString filtered = gpsMapFolderFilter(acField, int(sizeof(acField)));
    for (const QChar c : filtered)
    {
        const ushort u = c.unicode();
        require((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ||
                (u >= '\t' && u <= '\r') || u == '^' || u == '/' || u == '_');
    }

    const QString folder = gpsMapFolderText(acField, int(sizeof(acField)), folders.app, kFallback);
    if (folder == kFallback)
        return 0;
    const QString app = QDir(folders.app).absolutePath();
    require(folder.endsWith(QLatin1Char('/')));
    require(folder.startsWith(app + QLatin1Char('/')));
    const QString below = folder.mid(app.size());
    require(!below.contains(QLatin1Char('.')) && !below.contains(QLatin1Char(':')) &&
            !below.contains(QLatin1Char('\\')) && !below.contains(QLatin1Char('-')));
    require(QFileInfo(folder).isDir());
    // Never the folder beside the application folder.
    require(!QFileInfo(folder).canonicalFilePath().startsWith(QDir(folders.root.path()).canonicalPath() +
                                                               QStringLiteral("/outside")));
    return 0;
}
