#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULTS_STORAGE_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULTS_STORAGE_H
// The "Archive" tab of the multi-sensor analysis: every "Save" of a results
// view arrives here as a picture, listed with the time of day it came, in
// memory only.  "Remove all" empties the list; "Save all" writes the entries
// as "0.png", "1.png" ... into a folder the user chooses (the dialog starts
// in the user's pictures folder).  Numbered pictures already in that folder
// are never overwritten: the entries then go into a new subfolder named by
// the time, and the message says where.  Every file that cannot be written
// is reported as a warning.  GUI thread only.

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// One snapshot of the archive: "Time: hh:mm:ss" beside the picture stretched
// to 1080 x 720.
class StorageItem : public QWidget
{
    Q_OBJECT
public:
    StorageItem(const QPixmap& qImage, const QDateTime& qTime, QWidget* pParent = nullptr);
    QString timeText() const;
    QPixmap picture() const;

private:
    QLabel* mpTime;
    QLabel* mpPicture;
};

class TovixExoMeMsaResultsStorage : public QWidget
{
    Q_OBJECT
public:
    explicit TovixExoMeMsaResultsStorage(QWidget* pParent = nullptr);

    int itemCount() const;
    StorageItem* item(int i) const;
    // The time the entries are stamped with (a test sets its own clock).
    void setClock(std::function<QDateTime()> clock);
    // Folder the last "Save all" wrote into ("" when it wrote nothing).
    QString lastSaveFolder() const { return mqLastSaveFolder; }

public slots:
    void addStorageItem(QPixmap qImage);
    void removeAllItems();
    void saveAllItems();

private:
    QPushButton* mpRemoveAll;
    QPushButton* mpSaveAll;
    QScrollArea* mpScrollArea;
    QWidget* mpInner;
    QVBoxLayout* mpList;
    std::function<QDateTime()> mClock;
    QString mqLastSaveFolder;
};

#endif
