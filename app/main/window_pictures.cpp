#include "app/main/window_pictures.h"

#include "core/runtime/message.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QSet>
#include <QWidget>

namespace
{

// Letters, digits, '-' and '_' only, so that no window's name can lead the
// file out of its folder.
QString safeFileStem(const QString& text)
{
    QString stem;
    for (const QChar c : text)
        stem += (c.isLetterOrNumber() && c.unicode() < 128) || c == '-' || c == '_' ? c : QChar('_');
    return stem.isEmpty() ? QStringLiteral("window") : stem.left(80);
}

}  // namespace

QString windowPicturesFolder() { return qEnvironmentVariable("TOVIX_WINDOW_PICTURES"); }

int saveWindowPictures(const QString& folderPath)
{
    if (folderPath.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    QDir folder(folderPath);
    if (!folder.exists() && !QDir().mkpath(folderPath))
    {
        const QByteArray text = ("Window pictures: cannot make folder " + folderPath).toUtf8();
        TovixAlgCoreMessage(text.constData(), TOVIX_MESSAGE_WARNING);
        return 0;
    }
    int iSaved = 0;
    QSet<QString> used;
    for (QWidget* pWindow : QApplication::topLevelWidgets())
    {
        if (!pWindow->isVisible() || pWindow->width() < 2 || pWindow->height() < 2)
            continue;
        QString stem = safeFileStem(pWindow->objectName().isEmpty() ? QString(pWindow->metaObject()->className())
                                                                     : pWindow->objectName());
        const QString base = stem;
        for (int k = 2; used.contains(stem); k++)
            stem = base + "_" + QString::number(k);
        used.insert(stem);
        const QString path = folder.filePath(stem + ".png");
        if (pWindow->grab().save(path, "PNG"))
        {
            iSaved++;
            const QByteArray text = ("Window picture saved: " + path).toUtf8();
            TovixAlgCoreMessage(text.constData(), TOVIX_MESSAGE_INFO);
        }
        else
        {
            const QByteArray text = ("Window pictures: cannot write " + path).toUtf8();
            TovixAlgCoreMessage(text.constData(), TOVIX_MESSAGE_WARNING);
        }
    }
    return iSaved;
}
