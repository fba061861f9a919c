#ifndef TOVIX_APP_WIDGETS_FILE_CHOOSER_H
#define TOVIX_APP_WIDGETS_FILE_CHOOSER_H

// The one way a file or a folder is chosen.  Every open, save and folder
// dialog of the application goes through tovixChoose: by default it shows
// the toolkit's dialog, and a program without a user (a test, a scripted
// run) installs its own chooser that answers without any dialog.  An empty
// answer means the user cancelled; callers then change nothing.  GUI thread
// only.

#include <QString>

#include <functional>

class QWidget;

enum class TovixChoiceKind
{
    OpenFile,  // an existing file to read
    SaveFile,  // a file name to write (the dialog asks before overwriting)
    Folder     // an existing folder (folders only)
};

struct TovixChoiceRequest
{
    TovixChoiceKind kind;
    QWidget* parent;  // may be null
    QString title;    // window title, e.g. "Save as..."
    QString start;    // proposed file or start folder; may be empty
    QString filter;   // "Html files (*.html);;All files (*.*)"; empty for folders
};

// Answers a request with a path, or with an empty text for "cancelled".
using TovixChooser = std::function<QString(const TovixChoiceRequest&)>;

// Installs the chooser every later request goes to; an empty function
// restores the dialogs.
void setTovixChooser(TovixChooser chooser);

// The chosen path ("" when cancelled).
QString tovixChoose(const TovixChoiceRequest& request);
QString tovixChooseOpenFile(QWidget* parent, const QString& title, const QString& start, const QString& filter);
QString tovixChooseSaveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter);
QString tovixChooseFolder(QWidget* parent, const QString& title, const QString& start);

#endif
