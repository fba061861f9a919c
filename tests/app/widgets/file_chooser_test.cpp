// The one chooser of files and folders: an installed chooser answers every
// kind of request; without one the toolkit's dialog asks.

#include "app/widgets/file_chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The answers are checked on return, but the requests are recorded and compared only at the end,
// once the chooser is gone.
TEST(FileChooser, AnInstalledChooserAnswersEveryKind)
{
    std::vector<TovixChoiceRequest> seen;
    setTovixChooser([&](const TovixChoiceRequest& r) {
        seen.push_back(r);
        // An empty string means cancelled. The other kinds echo the title, so "Open" coming back
        // as "/chosen/Open" proves that the request reached this chooser.
        return r.kind == TovixChoiceKind::Folder ? QString() : QStringLiteral("/chosen/") + r.title;
    });
    QWidget parent;
    EXPECT_EQ(tovixChooseOpenFile(&parent, "Open", "/start", "A (*.a)"), "/chosen/Open");
    EXPECT_EQ(tovixChooseSaveFile(nullptr, "Save", "/start/name.b", "B (*.b)"), "/chosen/Save");
    EXPECT_EQ(tovixChooseFolder(nullptr, "Folder", "/start/"), "");  // cancelled
    // The chooser holds a reference to the local list, so it must be removed before the test ends.
    // It goes before the assertion below, which would leave the function on failure.
    setTovixChooser(nullptr);

    // ASSERT stops here on a wrong count, since the lines below index three entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, TovixChoiceKind::OpenFile);
    EXPECT_EQ(seen[0].parent, &parent);
    EXPECT_EQ(seen[0].start, "/start");
    EXPECT_EQ(seen[0].filter, "A (*.a)");
    EXPECT_EQ(seen[1].kind, TovixChoiceKind::SaveFile);
    EXPECT_EQ(seen[1].start, "/start/name.b");
    EXPECT_EQ(seen[2].kind, TovixChoiceKind::Folder);
    EXPECT_TRUE(seen[2].filter.isEmpty());
}

// Without a chooser each request shows a dialog with its title; closing it
// is a cancel.
TEST(FileChooser, WithoutAChooserADialogAsks)
{
    // The setting outlives a test, so it is cleared rather than assumed empty.
    setTovixChooser(nullptr);
    struct Case
    {
        TovixChoiceKind kind;
        QString title;
        QFileDialog::AcceptMode accept;
        bool foldersOnly;
    };
    const Case cases[] = {{TovixChoiceKind::OpenFile, "Load file...", QFileDialog::AcceptOpen, false},
                          {TovixChoiceKind::SaveFile, "Save link", QFileDialog::AcceptSave, false},
                          {TovixChoiceKind::Folder, "Select directory", QFileDialog::AcceptOpen, true}};
    for (const Case& c : cases)
    {
        QString seenTitle;
        QFileDialog::AcceptMode seenAccept = QFileDialog::AcceptOpen;
        bool seenFoldersOnly = false;
        // The lambda has a name because it queues itself again every 5 ms until the modal dialog
        // is up.
        std::function<void()> closeWhenOpen = [&] {
            QFileDialog* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!pDialog)
            {
                QTimer::singleShot(5, closeWhenOpen);
                return;
            }
            seenTitle = pDialog->windowTitle();
            seenAccept = pDialog->acceptMode();
            seenFoldersOnly = pDialog->testOption(QFileDialog::ShowDirsOnly);
            pDialog->reject();
        };
        // Queued before the blocking call below: the timer fires only once the dialog runs its
        // event loop.
        QTimer::singleShot(0, closeWhenOpen);
        EXPECT_EQ(tovixChoose({c.kind, nullptr, c.title, QString(), QString()}), "");
        EXPECT_EQ(seenTitle, c.title);
        EXPECT_EQ(seenAccept, c.accept);
        EXPECT_EQ(seenFoldersOnly, c.foldersOnly);
    }
}
