/*
 * Routes each open, save and folder request through one replaceable chooser. The three convenience
 * functions only fill in a request; tovixChoose passes it to the installed function or, when that
 * is empty, to the matching Qt dialog. The chooser is shared by the whole program, so setting it
 * affects later requests from anywhere.
 */
#include "app/widgets/file_chooser.h"

#include <QFileDialog>

namespace
{
TovixChooser& installedChooser()
{
    static TovixChooser chooser;
    return chooser;
}

QString showDialog(const TovixChoiceRequest& r)
{
    switch (r.kind)
    {
    case TovixChoiceKind::OpenFile:
        return QFileDialog::getOpenFileName(r.parent, r.title, r.start, r.filter);
    case TovixChoiceKind::SaveFile:
        return QFileDialog::getSaveFileName(r.parent, r.title, r.start, r.filter);
    case TovixChoiceKind::Folder:
        return QFileDialog::getExistingDirectory(r.parent, r.title, r.start, QFileDialog::ShowDirsOnly);
    }
    // Reached only for a kind outside the three enumerators; the caller then sees the same empty
    // text as for a cancelled dialog.
    return QString();
}
} // namespace

void setTovixChooser(TovixChooser chooser)
{
    installedChooser() = std::move(chooser);
}

QString tovixChoose(const TovixChoiceRequest& request)
{
    const TovixChooser& chooser = installedChooser();
    // The stored function itself runs here, not a copy, so a chooser must not install another one
    // while it is answering.
    return chooser ? chooser(request) : showDialog(request);
}

QString tovixChooseOpenFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return tovixChoose({TovixChoiceKind::OpenFile, parent, title, start, filter});
}

QString tovixChooseSaveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return tovixChoose({TovixChoiceKind::SaveFile, parent, title, start, filter});
}

QString tovixChooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    return tovixChoose({TovixChoiceKind::Folder, parent, title, start, QString()});
}
