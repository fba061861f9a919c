/*
 * Keeps a scrollable list of pictures in memory and writes them out as numbered PNG files on
 * request. Each incoming pixmap becomes a widget stamped by the clock and appended to one vertical
 * layout. That layout is the only record of the entries: counting, lookup, removal and saving all
 * go through it, and an entry's position in it is its file number. Saving settles the target
 * folder first, then renders the entry widgets one after another, so a failure in the first stage
 * leaves the disk untouched.
 */
#include "exo/medical/exo_me_msa_results_storage.h"

#include "app/widgets/file_chooser.h"
#include "core/runtime/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QSize>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStringList>
#include <QVBoxLayout>

// The picture is resampled once, here, and the pixmap at its incoming size is not kept. The box
// height of 800 leaves 80 pixels around the 720 pixel picture for frame and margins.
StorageItem::StorageItem(const QPixmap& qImage, const QDateTime& qTime, QWidget* pParent) : QWidget(pParent)
{
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pBox = new QGroupBox(QString(), this);
    pBox->setFixedHeight(800);
    pOuter->addWidget(pBox);
    QGridLayout* pGrid = new QGridLayout(pBox);
    mpTime = new QLabel(QStringLiteral("Time: ") + qTime.toString(QStringLiteral("hh:mm:ss")), pBox);
    pGrid->addWidget(mpTime, 0, 0);
    // The expanding spacer under the label takes the spare height of the left column, which holds
    // the time at the top beside the picture spanning both rows.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    mpPicture = new QLabel(pBox);
    // The aspect ratio is given up so that entries come out equally large: a 540 x 540 snapshot is
    // stretched by 2 in width but only by 1.33 in height.
    mpPicture->setPixmap(qImage.scaled(1080, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pGrid->addWidget(mpPicture, 0, 1, 2, 1);
}

QString StorageItem::timeText() const
{
    return mpTime->text();
}

// Returns the stretched 1080 x 720 version, not the pixmap that was handed to the constructor.
QPixmap StorageItem::picture() const
{
    return mpPicture->pixmap(Qt::ReturnByValue);
}

TovixExoMeMsaResultsStorage::TovixExoMeMsaResultsStorage(QWidget* pParent)
    : QWidget(pParent), mClock([] { return QDateTime::currentDateTime(); })
{
    QGridLayout* pGrid = new QGridLayout(this);

    QGroupBox* pControl = new QGroupBox(QStringLiteral("Control"), this);
    QHBoxLayout* pControlRow = new QHBoxLayout(pControl);
    mpRemoveAll = new QPushButton(QStringLiteral("Remove all"), pControl);
    mpSaveAll = new QPushButton(QStringLiteral("Save all"), pControl);
    pControlRow->addWidget(mpRemoveAll);
    pControlRow->addWidget(mpSaveAll);
    pControlRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pGrid->addWidget(pControl, 0, 0);

    QGroupBox* pStorage = new QGroupBox(QStringLiteral("Storage"), this);
    QHBoxLayout* pStorageRow = new QHBoxLayout(pStorage);
    mpScrollArea = new QScrollArea(pStorage);
    mpScrollArea->setMaximumHeight(2000);
    mpScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mpScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With a resizable widget the inner list follows the viewport's width within its limits of 600
    // and 2000. The horizontal scroll bar is off, so in a viewport narrower than 600 the right
    // edge is cut off.
    mpScrollArea->setWidgetResizable(true);
    mpInner = new QWidget(mpScrollArea);
    mpInner->setMinimumWidth(600);
    mpInner->setMaximumWidth(2000);
    mpList = new QVBoxLayout(mpInner);
    mpScrollArea->setWidget(mpInner);
    pStorageRow->addWidget(mpScrollArea);
    pGrid->addWidget(pStorage, 1, 0);
    pGrid->setRowStretch(0, 5);
    pGrid->setRowStretch(1, 95);

    connect(mpRemoveAll, &QPushButton::clicked, this, &TovixExoMeMsaResultsStorage::removeAllItems);
    connect(mpSaveAll, &QPushButton::clicked, this, &TovixExoMeMsaResultsStorage::saveAllItems);
}

int TovixExoMeMsaResultsStorage::itemCount() const
{
    return mpList->count();
}

// An index outside the list gives null, because itemAt() returns null there.
StorageItem* TovixExoMeMsaResultsStorage::item(int i) const
{
    QLayoutItem* pItem = mpList->itemAt(i);
    return pItem ? qobject_cast<StorageItem*>(pItem->widget()) : nullptr;
}

// An empty function is ignored and the previous clock stays, since calling an empty std::function
// would throw at the next snapshot or save.
void TovixExoMeMsaResultsStorage::setClock(std::function<QDateTime()> clock)
{
    if (clock)
        mClock = std::move(clock);
}

void TovixExoMeMsaResultsStorage::addStorageItem(QPixmap qImage)
{
    mpList->addWidget(new StorageItem(qImage, mClock(), mpInner));
}

// takeAt() only detaches the layout item; the widget would live on as a child of mpInner and stay
// visible, so both are deleted. The widget has to be fetched before its item is gone.
void TovixExoMeMsaResultsStorage::removeAllItems()
{
    while (QLayoutItem* pItem = mpList->takeAt(0))
    {
        delete pItem->widget();
        delete pItem;
    }
}

namespace
{
// Whether the folder already holds a picture the list would write.
bool exoMsaStorageNameTaken(const QDir& dir, int iCount)
{
    // Only the names about to be written count: with 3 entries, "0.png" to "2.png" are looked for
    // and an existing "3.png" does not matter.
    for (int i = 0; i < iCount; ++i)
        if (QFileInfo::exists(dir.filePath(QString::number(i) + QStringLiteral(".png"))))
            return true;
    return false;
}
}  // namespace

void TovixExoMeMsaResultsStorage::saveAllItems()
{
    // Cleared before anything can return, so a cancelled or failed save does not leave the folder
    // of an earlier one behind.
    mqLastSaveFolder.clear();
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    const QString qStart = pictures.isEmpty() ? QDir::homePath() : pictures.first();
    const QString qChosen = tovixChooseFolder(this, QStringLiteral("Open directory"), qStart);
    if (qChosen.isEmpty())
        return;  // cancelled
    if (!QFileInfo(qChosen).isDir())
    {
        TovixAlgCoreMessage(QStringLiteral("Archive: the folder \"%1\" does not exist; nothing was saved.")
                                .arg(qChosen)
                                .toUtf8()
                                .constData(),
                            TOVIX_MESSAGE_WARNING);
        return;
    }
    const int n = itemCount();
    if (n == 0)
        return;

    QDir dir(qChosen);
    if (exoMsaStorageNameTaken(dir, n))
    {
        // Keep the earlier pictures: a fresh subfolder named by the time.
        const QString qStamp = mClock().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
        QString qSub = qStamp;
        // If the stamp is taken, suffixes "_1" to "_999" are tried in turn; two saves within the
        // same second therefore get separate folders.
        for (int k = 1; dir.exists(qSub) && k < 1000; ++k)
            qSub = qStamp + QStringLiteral("_") + QString::number(k);
        // The loop can also end because the suffixes ran out, hence the second existence test
        // before the folder is made.
        if (dir.exists(qSub) || !dir.mkdir(qSub))
        {
            TovixAlgCoreMessage(QStringLiteral("Archive: \"%1\" already holds numbered pictures and the subfolder "
                                               "\"%2\" could not be made; nothing was saved.")
                                    .arg(qChosen, qSub)
                                    .toUtf8()
                                    .constData(),
                                TOVIX_MESSAGE_WARNING);
            return;
        }
        // From here on dir means the subfolder, so the file names built below land there.
        dir.cd(qSub);
        TovixAlgCoreMessage(QStringLiteral("Archive: \"%1\" already holds numbered pictures; the archive is saved "
                                           "in \"%2\".")
                                .arg(qChosen, dir.path())
                                .toUtf8()
                                .constData(),
                            TOVIX_MESSAGE_INFO);
    }

    int iWritten = 0;
    for (int i = 0; i < n; ++i)
    {
        StorageItem* pItem = item(i);
        const QString qName = dir.filePath(QString::number(i) + QStringLiteral(".png"));
        // An archive never shown has not been laid out: its entries then
        // take the size they ask for.
        const QSize qSize = pItem->testAttribute(Qt::WA_Resized) ? pItem->size() : pItem->sizeHint();
        // The whole entry is drawn, time label included, so the file is larger than the bare
        // picture.
        QPixmap qPicture(qSize);
        pItem->render(&qPicture);
        QFile file(qName);
        // A failed entry is reported and the loop goes on. File numbers follow the list position,
        // so if entry 1 of 3 fails, "0.png" and "2.png" remain.
        if (!file.open(QIODevice::WriteOnly) || !qPicture.save(&file, "PNG"))
            TovixAlgCoreMessage(QStringLiteral("Archive: the picture \"%1\" could not be written.")
                                    .arg(qName)
                                    .toUtf8()
                                    .constData(),
                                TOVIX_MESSAGE_WARNING);
        else
            ++iWritten;
    }
    // One written file is enough to record the folder, even if others failed.
    if (iWritten > 0)
        mqLastSaveFolder = dir.path();
}
