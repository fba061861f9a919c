// The archive of the multi-sensor analysis: entries stamped with the time
// and stretched to 1080 x 720, "Remove all", and "Save all" through the
// injected chooser: numbered PNGs read back, never overwritten (a new
// subfolder), each failed file reported.

#include "exo/medical/exo_me_msa_results_storage.h"

#include "app/widgets/file_chooser.h"
#include "core/runtime/message.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace
{
// A test steers the archive through two members: the clock hands out now and the chooser hands out
// answer at the moment they are called, so assigning either one before a call is enough. The
// requests are kept in order for checking.
class ExoMeMsaStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        storage.setClock([this] { return now; });
        setTovixChooser([this](const TovixChoiceRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    // The chooser is set through a free function and would outlive the fixture, while its lambda
    // captures this; an empty chooser takes its place before the fixture is destroyed.
    void TearDown() override { setTovixChooser(TovixChooser()); }

    // Finds a button by its exact caption, null when there is none. The tests click the result
    // directly, so the captions passed in have to match the widget's letter for letter.
    QPushButton* button(const QString& text)
    {
        for (QPushButton* p : storage.findChildren<QPushButton*>())
            if (p->text() == text)
                return p;
        return nullptr;
    }
    static QPixmap filled(int w, int h, Qt::GlobalColor c)
    {
        QPixmap p(w, h);
        // A new QPixmap has undefined content until it is filled.
        p.fill(c);
        return p;
    }

    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(10, 11, 12));
    QString answer;
    std::vector<TovixChoiceRequest> requests;
    // Declared last and so destroyed first, while the time its clock lambda reads still exists.
    TovixExoMeMsaResultsStorage storage;
};

TEST_F(ExoMeMsaStorageTest, EntriesAreStampedStretchedAndRemoved)
{
    // None of the three sources has the 3:2 shape of 1080 x 720 (they are 3:1, 1:8 and 1:1), so
    // the size check below would fail if scaling kept the aspect ratio.
    storage.addStorageItem(filled(300, 100, Qt::red));
    // 10:11:12.400 still reads 10:11:12, so two entries may carry the same time and both stay in
    // the list.
    now = now.addMSecs(400);  // the same second
    storage.addStorageItem(filled(50, 400, Qt::blue));
    now = QDateTime(QDate(2026, 12, 17), QTime(23, 59, 1));
    storage.addStorageItem(filled(1, 1, Qt::green));
    ASSERT_EQ(storage.itemCount(), 3);
    const char* times[] = {"Time: 10:11:12", "Time: 10:11:12", "Time: 23:59:01"};
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(storage.item(i)->timeText().toStdString(), times[i]);
        const QImage shown = storage.item(i)->picture().toImage();
        EXPECT_EQ(shown.size(), QSize(1080, 720));
        // Solid sources keep their colour under scaling, so the centre pixel tells which source an
        // entry holds and that the order of adding is kept.
        EXPECT_EQ(shown.pixel(540, 360), colours[i]);
    }
    button(QStringLiteral("Remove all"))->click();
    EXPECT_EQ(storage.itemCount(), 0);
    EXPECT_EQ(storage.item(0), nullptr);

    // Without a horizontal scroll bar an entry needs about 1300 pixels.
    storage.addStorageItem(filled(300, 100, Qt::red));
    const QStringList faults = layoutFaultsAt(&storage, 1400, 900);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    const QString review = reviewPicture(QStringLiteral("exo_me_msa_archive.png"));
    if (!review.isEmpty())
        storage.grab().save(review);
}

TEST_F(ExoMeMsaStorageTest, SaveAllWritesNumberedPicturesAndNeverOverwrites)
{
    // Cancelled, and an empty list: nothing written.
    answer.clear();
    // The chooser is asked even though the list is empty, and an empty answer counts as
    // cancelling.
    button(QStringLiteral("Save all"))->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, TovixChoiceKind::Folder);
    EXPECT_EQ(requests[0].title, QStringLiteral("Open directory"));
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    EXPECT_EQ(requests[0].start, pictures.isEmpty() ? QDir::homePath() : pictures.first());
    answer = dir.path();
    storage.saveAllItems();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    storage.addStorageItem(filled(300, 100, Qt::red));
    storage.addStorageItem(filled(300, 100, Qt::blue));
    // The files are compared with the entries' widget sizes below, so the window is shown and laid
    // out first to settle those sizes.
    storage.resize(1400, 900);
    storage.show();
    storage.layout()->activate();
    QCoreApplication::processEvents();
    storage.saveAllItems();
    EXPECT_EQ(storage.lastSaveFolder(), dir.path());
    for (int i = 0; i < 2; ++i)
    {
        const QImage back(dir.filePath(QString::number(i) + QStringLiteral(".png")));
        ASSERT_FALSE(back.isNull()) << i;
        EXPECT_EQ(back.size(), storage.item(i)->size());
        // The stored picture is one solid colour, so a second colour in the file has to come from
        // the rest of the entry.
        EXPECT_GT(colourCount(back), 1);
    }
    const std::string first = readFileBytes(dir.filePath(QStringLiteral("0.png")).toStdString());

    // Saved again with a third entry: a time-named subfolder gets all three,
    // the earlier pictures stay as they were.
    storage.addStorageItem(filled(300, 100, Qt::green));
    MessageCapture messages;
    storage.saveAllItems();
    const QString sub = dir.filePath(QStringLiteral("2026-12-17_10-11-12"));
    EXPECT_EQ(storage.lastSaveFolder(), sub);
    EXPECT_TRUE(messages.contains("already holds numbered pictures", TOVIX_MESSAGE_INFO)) << messages.dump();
    EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("0.png")).toStdString()), first);
    // The number 2 was free in the chosen folder, yet the third picture does not go there: one
    // save keeps its pictures together.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("2.png"))));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(QImage(sub + QStringLiteral("/") + QString::number(i) + QStringLiteral(".png")).isNull()) << i;
    // The same second once more: a second subfolder beside the first.
    storage.saveAllItems();
    // The clock has not moved, so the time-based name is taken and gets the suffix _1.
    EXPECT_EQ(storage.lastSaveFolder(), sub + QStringLiteral("_1"));
}

TEST_F(ExoMeMsaStorageTest, FailuresAreReportedAsWarnings)
{
    // Two entries tell the failures apart: a missing folder gives one warning for the whole save,
    // an unwritable one gives a warning per file.
    storage.addStorageItem(filled(30, 10, Qt::red));
    storage.addStorageItem(filled(30, 10, Qt::blue));
    struct Case
    {
        QString folder;
        const char* fragment;
        int iCount;
    };
    // /proc takes no new files, also not from an administrator.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing")), "does not exist; nothing was saved", 1},
        {QStringLiteral("/proc"), "could not be written", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder.toStdString());
        answer = c.folder;
        MessageCapture messages;
        storage.saveAllItems();
        EXPECT_EQ(messages.count(c.fragment, TOVIX_MESSAGE_WARNING), c.iCount) << messages.dump();
        EXPECT_TRUE(storage.lastSaveFolder().isEmpty());
    }
}
}  // namespace
