/*
 * Builds the game window's side panels and translates between widget events and the game's
 * signals. The menu switches its own buttons between a ready and a running state and reports
 * clicks, the chosen picture file and the puzzle size as signals. The statistics panel writes
 * incoming values into a bar and labels. The volume meter clamps incoming levels to its scale,
 * stores them and paints them later, with a single-shot timer limiting how often a new level leads
 * to a repaint.
 */
#include "exo/medical/exo_npuzzle_panels.h"

#include "app/widgets/file_chooser.h"
#include "exo/medical/exo_npuzzle_board.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// A button shows its picture; where the picture is missing, its text.
void setNpuzzlePicture(QAbstractButton* pButton, const QString& sPicture, const QString& sText, QSize iconSize)
{
    // A pixmap that cannot be loaded is null, so a missing resource leaves a usable button with a
    // caption instead of an empty one.
    const QPixmap pixmap(sPicture);
    if (pixmap.isNull())
    {
        pButton->setText(sText);
        return;
    }
    pButton->setIcon(QIcon(pixmap));
    pButton->setIconSize(iconSize);
}
}  // namespace

// ---------------------------------------------------------------- menu

TovixExoNpuzzleMenu::TovixExoNpuzzleMenu(const QString& sTitle, QWidget* pParent, int iMenuSpacing)
    : QGroupBox(sTitle, pParent), iSpacing(iMenuSpacing), sImageFolder(QDir::homePath())
{
    exoNpuzzleRegisterTypes();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setAlignment(Qt::AlignHCenter);
    pLayout->setSpacing(iSpacing);
    const QSize buttonSize(iButtonWidth, iButtonHeight);

    pStart = new QPushButton(this);
    setNpuzzlePicture(pStart, ":/res/puzzle_start.gif", "Start", buttonSize);
    pStart->setFixedSize(buttonSize);
    pLayout->addWidget(pStart, 0, Qt::AlignHCenter);

    pStop = new QPushButton(this);
    setNpuzzlePicture(pStop, ":/res/puzzle_stop.gif", "Stop", buttonSize);
    pStop->setFixedSize(buttonSize);
    // Matches the ready state of setReady(): Stop is enabled only while the other controls are
    // off.
    pStop->setEnabled(false);
    pLayout->addWidget(pStop, 0, Qt::AlignHCenter);

    pImage = new QPushButton(this);
    setNpuzzlePicture(pImage, ":/res/puzzle_load.gif", "Picture", buttonSize);
    pImage->setFixedSize(buttonSize);
    pLayout->addWidget(pImage, 0, Qt::AlignHCenter | Qt::AlignTop);

    pDifficulty = new QGroupBox("Difficulty", this);
    pDifficulty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* pDifficultyLayout = new QVBoxLayout(pDifficulty);
    pDifficultyLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    difficultyButtons.setExclusive(true);
    struct Level
    {
        const char* pcPicture;
        const char* pcText;
        int iHeight;
    };
    // The position in this table becomes the button id, the index in apDifficulty and the case in
    // selectDifficulty(), so the order must change in all of them together. apDifficulty has four
    // slots; a fifth level needs a larger array.
    const Level aLevels[4] = {{":/res/puzzle_3x3.gif", "3 x 3", 80},
                              {":/res/puzzle_3x4.gif", "3 x 4", 80},
                              {":/res/puzzle_4x3.gif", "4 x 3", 100},
                              {":/res/puzzle_4x4.gif", "4 x 4", 100}};
    for (const Level& level : aLevels)
    {
        auto* pButton = new QToolButton(pDifficulty);
        pButton->setCheckable(true);
        setNpuzzlePicture(pButton, level.pcPicture, level.pcText, QSize(100, level.iHeight));
        pButton->setFixedSize(100, level.iHeight);
        difficultyButtons.addButton(pButton, iNextButtonId);
        apDifficulty[iNextButtonId] = pButton;
        ++iNextButtonId;
        pDifficultyLayout->addWidget(pButton, 0, Qt::AlignHCenter | Qt::AlignTop);
    }
    // Checking a button from code does not emit idClicked, so no difficultySelected is sent here.
    // The receiver has to start at 3 x 3 by itself, as the board's default rows and columns do.
    apDifficulty[0]->setChecked(true);
    pLayout->addWidget(pDifficulty);

    pExit = new QPushButton(this);
    setNpuzzlePicture(pExit, ":/res/puzzle_exit.gif", "Exit", buttonSize);
    pExit->setFixedSize(buttonSize);
    // The only item with a stretch factor: its cell takes up spare height, and the bottom
    // alignment keeps Exit at the lower edge.
    pLayout->addWidget(pExit, 1, Qt::AlignHCenter | Qt::AlignBottom);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    connect(pStart, &QPushButton::clicked, this, &TovixExoNpuzzleMenu::startProcessing);
    // Slots run in the order they were connected, so the menu is back in its ready state before
    // stopButtonClicked goes out.
    connect(pStop, &QPushButton::clicked, this, &TovixExoNpuzzleMenu::stopProcessing);
    connect(pStop, &QPushButton::clicked, this, &TovixExoNpuzzleMenu::emitStopButtonClicked);
    connect(pImage, &QPushButton::clicked, this, &TovixExoNpuzzleMenu::selectImage);
    connect(&difficultyButtons, &QButtonGroup::idClicked, this, &TovixExoNpuzzleMenu::selectDifficulty);
    connect(pExit, &QPushButton::clicked, this, &TovixExoNpuzzleMenu::shutdownTovix);
}

QSize TovixExoNpuzzleMenu::minimumSizeHint() const
{
    const QSize hint = QGroupBox::minimumSizeHint();
    return QSize(hint.width(), std::max(400, hint.height()));
}

// Start, picture and difficulty are locked together while Stop is enabled, so neither picture nor
// size can be changed from the menu during a game.
void TovixExoNpuzzleMenu::setReady(bool bReady)
{
    pStart->setEnabled(bReady);
    pImage->setEnabled(bReady);
    pDifficulty->setEnabled(bReady);
    pStop->setEnabled(!bReady);
}

void TovixExoNpuzzleMenu::startProcessing()
{
    setReady(false);
    emit startButtonClicked();
}

// Resets the buttons without emitting anything; stopButtonClicked has its own slot. The menu can
// therefore be made ready again without asking for another stop.
void TovixExoNpuzzleMenu::stopProcessing() { setReady(true); }

void TovixExoNpuzzleMenu::emitStopButtonClicked() { emit stopButtonClicked(); }

void TovixExoNpuzzleMenu::selectImage()
{
    const QString sFile =
        tovixChooseOpenFile(this, "Open Image", sImageFolder, "Image Files (*.png *.jpg *.bmp)");
    // An empty name keeps the folder and the current picture. Before the first successful choice
    // it also disables Start, which a later choice enables again.
    if (sFile.isEmpty())
    {
        if (bNoImageChosen)
            pStart->setEnabled(false);
        return;
    }
    // The next dialog opens in the folder of the last chosen file; the first one opens in the home
    // directory.
    sImageFolder = QFileInfo(sFile).absolutePath();
    bNoImageChosen = 0;
    emit imageFileSelected(sFile);
    pStart->setEnabled(true);
}

// Rows come first: id 1 sends 3 rows and 4 columns, id 2 the reverse. Id 0 has no case of its own
// and reaches 3 x 3 through default.
void TovixExoNpuzzleMenu::selectDifficulty(int iButtonId)
{
    switch (iButtonId)
    {
    case 1: emit difficultySelected(3, 4); break;
    case 2: emit difficultySelected(4, 3); break;
    case 3: emit difficultySelected(4, 4); break;
    default: emit difficultySelected(3, 3); break;
    }
}

void TovixExoNpuzzleMenu::shutdownTovix() { emit exitButtonClicked(); }

void TovixExoNpuzzleMenu::resizeEvent(QResizeEvent* pEvent)
{
    QGroupBox::resizeEvent(pEvent);
    for (QPushButton* pButton : {pStart, pStop, pExit})
        pButton->setFixedSize(iButtonWidth, iButtonHeight);
}

// ---------------------------------------------------------------- statistics

TovixExoNpuzzleStatistics::TovixExoNpuzzleStatistics(const QString& sTitle, QWidget* pParent)
    : QGroupBox(sTitle, pParent), font("Arial", 12)
{
    exoNpuzzleRegisterTypes();
    auto* pGrid = new QGridLayout(this);
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // Creates a label, places it in the grid and returns it, so that value labels can be kept in
    // members while plain captions are dropped. The panel is the parent and owns them all.
    auto label = [this, pGrid, align](const QString& sText, int iRow, int iColumn)
    {
        auto* pLabel = new QLabel(sText, this);
        pLabel->setFont(font);
        pGrid->addWidget(pLabel, iRow, iColumn, align);
        return pLabel;
    };
    pEnergyLabel = label("Energy", 0, 0);
    pEnergy = new QProgressBar(this);
    // The range fits the controller's iActualEnergy, which is 1000 at the threshold.
    pEnergy->setRange(0, 1000);
    pEnergy->setValue(0);
    pEnergy->setFont(font);
    // The bar fills columns 1 to 3 (a bar sized from those cells in every
    // resize could only grow: it is part of them).
    pGrid->addWidget(pEnergy, 0, 1, 1, 3);
    label("Recognised vowel", 1, 0);
    pRecognizedVowel = label(" ", 1, 1);
    label("Active command", 1, 2);
    pActiveVowel = label(" ", 1, 3);
    label("Number of moves", 2, 0);
    pMoves = label("0", 2, 1);
    label("Number of solved puzzles", 2, 2);
    pSolved = label("0", 2, 3);
    pGrid->setColumnStretch(1, 1);
    pGrid->setColumnStretch(3, 1);
}

void TovixExoNpuzzleStatistics::setMinimumEnergy(T_INT iEnergy) { pEnergy->setMinimum(iEnergy); }
void TovixExoNpuzzleStatistics::setMaximumEnergy(T_INT iEnergy) { pEnergy->setMaximum(iEnergy); }
// QProgressBar ignores a value outside its range and keeps the old one, so the minimum and maximum
// must be set before a value that needs them.
void TovixExoNpuzzleStatistics::setActualEnergy(T_INT iEnergy) { pEnergy->setValue(iEnergy); }
void TovixExoNpuzzleStatistics::setNumberOfMoves(T_INT iNumber) { pMoves->setText(QString::number(iNumber)); }

void TovixExoNpuzzleStatistics::setNumberOfSolvedPuzzles(T_INT iNumber)
{
    // The count is kept as a number beside the label, because incrementNumberOfSolvedPuzzles()
    // continues from it.
    iNumberOfSolvedPuzzles = iNumber;
    pSolved->setText(QString::number(iNumber));
}

void TovixExoNpuzzleStatistics::incrementNumberOfSolvedPuzzles()
{
    setNumberOfSolvedPuzzles(iNumberOfSolvedPuzzles + 1);
}

void TovixExoNpuzzleStatistics::setActiveVowel(QString vowel) { pActiveVowel->setText(vowel); }
void TovixExoNpuzzleStatistics::setRecognizedVowel(QString vowel) { pRecognizedVowel->setText(vowel); }

void TovixExoNpuzzleStatistics::resizeEvent(QResizeEvent* pEvent) { QGroupBox::resizeEvent(pEvent); }

// ---------------------------------------------------------------- volume

TovixExoNpuzzleVolume::TovixExoNpuzzleVolume(const QString& sTitle, QWidget* pParent) : QGroupBox(sTitle, pParent)
{
    exoNpuzzleRegisterTypes();
    setMinimumHeight(50);
    repaintTimer.setSingleShot(true);
    repaintTimer.setTimerType(Qt::PreciseTimer);
    repaintTimer.setInterval(iRepaintIntervalMs);
    // Paints the newest level once the interval is over, then starts another interval. With no
    // level waiting the timer stays stopped, so an idle meter causes no wake-ups.
    connect(&repaintTimer, &QTimer::timeout, this,
            [this]
            {
                if (bRepaintPending)
                {
                    bRepaintPending = false;
                    ++iRepaintRequests;
                    update();
                    repaintTimer.start();
                }
            });
}

// Stored levels stay within 0 to 120, so 130 becomes 120 and the marker cannot leave the bar by
// more than its own overhang.
T_FLOAT TovixExoNpuzzleVolume::clampToScale(T_FLOAT fValue) const
{
    return std::min(fScaleMaximum, std::max(fScaleMinimum, fValue));
}

// The thresholds ask for no repaint; they show with the next one. The controller emits them before
// the volume, so all three values of a tick are painted together.
void TovixExoNpuzzleVolume::setLowerVolumeThreshold(T_FLOAT fThreshold) { fLowerVolumeThreshold = clampToScale(fThreshold); }
void TovixExoNpuzzleVolume::setUpperVolumeThreshold(T_FLOAT fThreshold) { fUpperVolumeThreshold = clampToScale(fThreshold); }

void TovixExoNpuzzleVolume::setActualVolume(T_FLOAT fVolume)
{
    fActualVolume = clampToScale(fVolume);
    requestRepaint();
}

// The first level is painted at once and later ones within the interval are merged. Levels at 0,
// 10 and 20 ms give one repaint at 0 and one at about 34 ms, which shows the level from 20 ms.
void TovixExoNpuzzleVolume::requestRepaint()
{
    if (repaintTimer.isActive())
    {
        bRepaintPending = true;
        return;
    }
    ++iRepaintRequests;
    update();
    repaintTimer.start();
}

// Below the group box's title line, whatever the font.
QRect TovixExoNpuzzleVolume::barRect() const { return rect().adjusted(9, fontMetrics().height() + 3, -9, -9); }

// No minimum is subtracted, which holds because the scale begins at 0: 60 dB gives 60 / 120 = 0.5.
T_FLOAT TovixExoNpuzzleVolume::scaleFraction(T_FLOAT fLevel) const
{
    return fLevel / (fScaleMaximum - fScaleMinimum);
}

void TovixExoNpuzzleVolume::paintEvent(QPaintEvent* pEvent)
{
    QGroupBox::paintEvent(pEvent);
    const QRect bar = barRect();
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    // QRect::right() is left + width - 1, so the added 1 makes the gradient span the full width.
    // Equal y values make it purely horizontal.
    QLinearGradient gradient(bar.left(), 0, bar.right() + 1, 0);
    const T_FLOAT fLower = scaleFraction(fLowerVolumeThreshold);
    const T_FLOAT fUpper = scaleFraction(fUpperVolumeThreshold);
    // Red outside the level window, green in its middle, yellow between. With 40 and 100 dB the
    // lower side has red to 0.33, yellow at 0.4 and green from 0.47; the upper side has green to
    // 0.58, yellow at 0.75 and red from 0.83.
    const struct
    {
        T_FLOAT fAt;
        QColor colour;
    } aStops[] = {{0.f, Qt::red},           {fLower, Qt::red},           {1.2f * fLower, Qt::yellow},
                  {1.4f * fLower, Qt::green}, {0.7f * fUpper, Qt::green}, {0.9f * fUpper, Qt::yellow},
                  {fUpper, Qt::red},         {1.f, Qt::red}};
    for (const auto& stop : aStops)
        if (stop.fAt >= 0.f && stop.fAt <= 1.f)
            gradient.setColorAt(stop.fAt, stop.colour);
    QPainter painter(this);
    painter.fillRect(bar, gradient);
    painter.setPen(QPen(Qt::gray, 1));
    // A 1 pixel outline reaches one pixel beyond the given width and height, so the rectangle is
    // reduced to stay on the bar.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    // The marker is 6 pixels wide around the level and stands out 2 pixels above and 3 below the
    // bar. For a bar 200 wide starting at 9, 60 dB gives 109 and the marker covers 106 to 111.
    const int iMarker = bar.left() + static_cast<int>(bar.width() * scaleFraction(fActualVolume));
    painter.fillRect(QRect(iMarker - 3, bar.top() - 2, 6, bar.height() + 5), Qt::black);
}
