#include "exo/medical/exo_npuzzle_board.h"

#include <QButtonGroup>
#include <QCursor>
#include <QEasingCurve>
#include <QFont>
#include <QGridLayout>
#include <QIcon>
#include <QMetaType>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QResizeEvent>

#include <algorithm>
#include <cstdlib>

void exoNpuzzleRegisterTypes()
{
    qRegisterMetaType<T_INT>("T_INT");
    qRegisterMetaType<T_BOOL>("T_BOOL");
    qRegisterMetaType<T_FLOAT>("T_FLOAT");
}

QImage exoNpuzzleBuiltInPicture()
{
    // Colour ramps crossing each other under rings around the centre: every
    // piece of every cut looks different.
    QImage picture(480, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(60 + x * 180 / 480, 90 + y * 140 / 480, 200 - (x + y) * 120 / 960));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 170), 14));
    for (int iRadius = 40; iRadius < 340; iRadius += 60)
        painter.drawEllipse(QPoint(240, 240), iRadius, iRadius);
    return picture;
}

// ---------------------------------------------------------------- tile

TovixExoNpuzzleTile::TovixExoNpuzzleTile(QWidget* pParent) : QPushButton(pParent), animation(this, "geometry")
{
    animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&animation, &QPropertyAnimation::finished, this, &TovixExoNpuzzleTile::emitPositionChange);
    connect(&animation, &QPropertyAnimation::finished, this, &TovixExoNpuzzleTile::emitAnimationFinished);
}

void TovixExoNpuzzleTile::setHomePosition(QPoint home)
{
    homePosition = home;
    position = home;
    bWasInCorrectPosition = 1;
    bInCorrectPosition = 1;
}

void TovixExoNpuzzleTile::setPosition(QPoint newPosition)
{
    bWasInCorrectPosition = bInCorrectPosition;
    position = newPosition;
    bInCorrectPosition = (position == homePosition) ? 1 : 0;
}

void TovixExoNpuzzleTile::setHint(const QString& sText, Qt::Alignment alignment)
{
    sHint = sText;
    hintAlign = alignment;
}

void TovixExoNpuzzleTile::showHint()
{
    bShowHint = 1;
    update();
}

void TovixExoNpuzzleTile::hideHint()
{
    bShowHint = 0;
    update();
}

void TovixExoNpuzzleTile::startMoveAnimation(int iDurationMs, const QRect& start, const QRect& end)
{
    animation.stop();
    if (iDurationMs <= 0)
    {
        setGeometry(end);
        emitPositionChange();
        emitAnimationFinished();
        return;
    }
    animation.setDuration(iDurationMs);
    animation.setStartValue(start);
    animation.setEndValue(end);
    animation.start();
}

void TovixExoNpuzzleTile::emitAnimationFinished() { emit animationFinished(this, position.x(), position.y()); }

void TovixExoNpuzzleTile::emitPositionChange()
{
    if (bWasInCorrectPosition && !bInCorrectPosition)
        emit leftCorrectPosition();
    else if (!bWasInCorrectPosition && bInCorrectPosition)
        emit enteredCorrectPosition();
    // A change is announced once.
    bWasInCorrectPosition = bInCorrectPosition;
}

void TovixExoNpuzzleTile::paintEvent(QPaintEvent* pEvent)
{
    QPushButton::paintEvent(pEvent);
    if (!bShowHint)
        return;
    const int iCellW = width() / 3;
    const int iCellH = height() / 3;
    int iX = (width() - iCellW) / 2;
    int iY = (height() - iCellH) / 2;
    if (hintAlign & Qt::AlignLeft)
        iX = 0;
    else if (hintAlign & Qt::AlignRight)
        iX = width() - iCellW;
    if (hintAlign & Qt::AlignTop)
        iY = 0;
    else if (hintAlign & Qt::AlignBottom)
        iY = height() - iCellH;
    const QRect cell(iX, iY, iCellW, iCellH);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font("Arial");
    font.setPointSize(std::max(1, std::min(height() / 6, width() / 6)));
    font.setWeight(81);
    painter.setFont(font);
    QRadialGradient gradient(cell.center(), std::max(1, std::min(cell.height() / 2, cell.width() / 2)));
    gradient.setColorAt(0.0, Qt::white);
    gradient.setColorAt(0.6, Qt::white);
    gradient.setColorAt(1.0, Qt::transparent);
    painter.fillRect(cell, gradient);
    painter.setPen(QColor(43, 49, 129));
    painter.drawText(cell, Qt::AlignCenter, sHint);
}

// ---------------------------------------------------------------- board

TovixExoNpuzzleBoard::TovixExoNpuzzleBoard(const QString& sTitle, QWidget* pParent) : QGroupBox(sTitle, pParent)
{
    exoNpuzzleRegisterTypes();
    pGrid = new QGridLayout(this);
    pGrid->setSpacing(0);
    pButtons = new QButtonGroup(this);
    connect(pButtons, &QButtonGroup::idClicked, this,
            [this](int iId)
            {
                if (mbInputEnabled)
                    moveTile(iId);
            });
    setPuzzleSize(3, 3);
    tiles.resize(iMaxDimension * iMaxDimension + 1, nullptr);
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i] = new TovixExoNpuzzleTile(this);
    tiles[iNoTile]->hide();
    for (int iRow = 0; iRow < iMaxDimension; ++iRow)
        for (int iColumn = 0; iColumn < iMaxDimension; ++iColumn)
        {
            const int iId = getIndexOfTile(iRow, iColumn);
            TovixExoNpuzzleTile* pTile = tiles[static_cast<size_t>(iId)];
            pButtons->addButton(pTile, iId);
            pTile->hide();
            pTile->setHomePosition(QPoint(iRow, iColumn));
            addTileToGrid(pTile, iRow, iColumn);
            connect(pTile, &TovixExoNpuzzleTile::enteredCorrectPosition, this,
                    &TovixExoNpuzzleBoard::incrementTilesInCorrectPositions);
            connect(pTile, &TovixExoNpuzzleTile::leftCorrectPosition, this,
                    &TovixExoNpuzzleBoard::decrementTilesInCorrectPositions);
            connect(pTile, &TovixExoNpuzzleTile::animationFinished, this, &TovixExoNpuzzleBoard::onAnimationFinished);
        }
    connect(this, &TovixExoNpuzzleBoard::imageLoaded, this, &TovixExoNpuzzleBoard::setupBoard);
    connect(this, &TovixExoNpuzzleBoard::difficultySelected, this, &TovixExoNpuzzleBoard::setupBoard);
    if (!image.load(":/res/puzzle_example.jpg"))
        image = exoNpuzzleBuiltInPicture();
    resizeImage();
    emit imageLoaded();
}

void TovixExoNpuzzleBoard::setScrambleSeed(std::uint32_t uSeed)
{
    mRandom.seed(uSeed);
    mbSeedSet = true;
}

void TovixExoNpuzzleBoard::addTileToGrid(TovixExoNpuzzleTile* tile, int iRow, int iColumn)
{
    Qt::Alignment alignment = (iRow == 0) ? Qt::AlignBottom : Qt::AlignTop;
    alignment |= (iColumn == 0) ? Qt::AlignRight : Qt::AlignLeft;
    pGrid->removeWidget(tile);
    pGrid->addWidget(tile, iRow, iColumn, alignment);
    maiCell[iRow][iColumn] = tiles.empty() ? iNoTile : static_cast<int>(std::find(tiles.begin(), tiles.end(), tile) -
                                                                          tiles.begin());
}

void TovixExoNpuzzleBoard::setPuzzleSize(T_INT iRows, T_INT iColumns)
{
    if (iRows < 1 || iColumns < 1 || iRows > iMaxDimension || iColumns > iMaxDimension)
        return;
    if (iNumberOfRows - 1 > 0)
        pGrid->setRowStretch(iNumberOfRows - 1, 0);
    if (iNumberOfColumns - 1 > 0)
        pGrid->setColumnStretch(iNumberOfColumns - 1, 0);
    pGrid->setRowStretch(0, 1);
    pGrid->setColumnStretch(0, 1);
    pGrid->setRowStretch(iRows - 1, 1);
    pGrid->setColumnStretch(iColumns - 1, 1);
    iNumberOfRows = iRows;
    iNumberOfColumns = iColumns;
    iNumberOfTiles = iRows * iColumns - 1;
    if (!scaledImage.isNull())
        emit difficultySelected();
}

void TovixExoNpuzzleBoard::resizeImage()
{
    scaledImage = image;
    if (!scaledImage.isNull())
    {
        const int iWidth = std::max(1, width() - 2 * iMargin);
        const int iHeight = std::max(1, height() - 2 * iMargin);
        if (scaledImage.width() > iWidth)
            scaledImage = scaledImage.scaledToWidth(iWidth, Qt::FastTransformation);
        if (scaledImage.height() > iHeight)
            scaledImage = scaledImage.scaledToHeight(iHeight, Qt::FastTransformation);
    }
    setIconsOfTiles();
}

void TovixExoNpuzzleBoard::setIconsOfTiles()
{
    if (tiles.empty())
        return;
    const int iWidth = scaledImage.width() / iNumberOfColumns;
    const int iHeight = scaledImage.height() / iNumberOfRows;
    for (int iRow = 0; iRow < iNumberOfRows; ++iRow)
        for (int iColumn = 0; iColumn < iNumberOfColumns; ++iColumn)
        {
            TovixExoNpuzzleTile* pTile = tiles[static_cast<size_t>(getIndexOfTile(iRow, iColumn))];
            if (iWidth > 0 && iHeight > 0)
                pTile->setIcon(QIcon(QPixmap::fromImage(scaledImage.copy(iColumn * iWidth, iRow * iHeight, iWidth,
                                                                         iHeight))));
            else
                pTile->setIcon(QIcon());
            pTile->setIconSize(QSize(iWidth, iHeight));
            pTile->setFixedSize(iWidth, iHeight);
        }
}

void TovixExoNpuzzleBoard::setupBoard()
{
    setIconsOfTiles();
    for (int iRow = 0; iRow < iMaxDimension; ++iRow)
        for (int iColumn = 0; iColumn < iMaxDimension; ++iColumn)
        {
            TovixExoNpuzzleTile* pTile = tiles[static_cast<size_t>(getIndexOfTile(iRow, iColumn))];
            pTile->animation.stop();
            pTile->setHomePosition(QPoint(iRow, iColumn));
            pTile->hideHint();
            addTileToGrid(pTile, iRow, iColumn);
            pTile->setVisible(iRow < iNumberOfRows && iColumn < iNumberOfColumns);
        }
}

void TovixExoNpuzzleBoard::startGame()
{
    setupBoard();
    iTilesInCorrectPosition = iNumberOfTiles;
    iLastMovedTile = iNoTile;
    iNumberOfMoves = 0;
    iEmptyTile = getIndexOfTile(iNumberOfRows - 1, iNumberOfColumns - 1);
    emptyPosition = QPoint(iNumberOfRows - 1, iNumberOfColumns - 1);
    TovixExoNpuzzleTile* pEmpty = tiles[static_cast<size_t>(iEmptyTile)];
    emptyRect = pEmpty->geometry();
    pEmpty->hide();
    pGrid->removeWidget(pEmpty);
    maiCell[emptyPosition.x()][emptyPosition.y()] = iNoTile;
    mbGameRunning = true;
    initializeScrambling();
    scramblePuzzle();
}

void TovixExoNpuzzleBoard::initializeScrambling()
{
    identifyMovableTiles();
    bScrambling = 1;
    iAnimationDuration = 25;
    if (!mbSeedSet)
    {
        const QPoint cursor = QCursor::pos();
        mRandom.seed(static_cast<std::uint32_t>(cursor.y() ^ cursor.x()));
    }
}

void TovixExoNpuzzleBoard::scramblePuzzle()
{
    if (!bScrambling)
        return;
    // With instant moves the end of a move arrives while the move is made:
    // the loop below takes the next step instead of a nested call.
    if (mbInScramble)
    {
        mbScrambleAgain = true;
        return;
    }
    mbInScramble = true;
    do
    {
        mbScrambleAgain = false;
        if (iTilesInCorrectPosition > 0)
        {
            std::vector<TovixExoNpuzzleTile*> candidates;
            for (TovixExoNpuzzleTile* pTile : movableTiles)
                if (iLastMovedTile == iNoTile || pTile != tiles[static_cast<size_t>(iLastMovedTile)])
                    candidates.push_back(pTile);
            if (candidates.empty())
                break;
            TovixExoNpuzzleTile* pPick = candidates[mRandom() % candidates.size()];
            iLastMovedTile = static_cast<int>(std::find(tiles.begin(), tiles.end(), pPick) - tiles.begin());
            movableTiles = candidates;
            moveTile(iLastMovedTile);
        }
        else
        {
            deinitializeScrambling();
            enterInputState();
            break;
        }
    } while (mbScrambleAgain && bScrambling);
    mbInScramble = false;
}

void TovixExoNpuzzleBoard::deinitializeScrambling()
{
    bScrambling = 0;
    iNumberOfMoves = 0;
    iAnimationDuration = 500;
    identifyMovableTiles();
}

void TovixExoNpuzzleBoard::emitMovability(bool bRight, bool bLeft, bool bUp, bool bDown)
{
    emit tileMovableToTheRight(bRight ? 1 : 0);
    emit tileMovableToTheLeft(bLeft ? 1 : 0);
    emit tileMovableUpwards(bUp ? 1 : 0);
    emit tileMovableDownwards(bDown ? 1 : 0);
}

void TovixExoNpuzzleBoard::identifyMovableTiles()
{
    movableTiles.clear();
    const int iRow = emptyPosition.x();
    const int iColumn = emptyPosition.y();
    iTileDownwards = iTileUpwards = iTileToTheRight = iTileToTheLeft = iNoTile;
    auto take = [this](int iId, const char* pcHint, Qt::Alignment alignment) -> int
    {
        if (iId == iNoTile)
            return iNoTile;
        TovixExoNpuzzleTile* pTile = tiles[static_cast<size_t>(iId)];
        pTile->setHint(pcHint, alignment);
        movableTiles.push_back(pTile);
        return iId;
    };
    if (iRow >= 1)
        iTileDownwards = take(maiCell[iRow - 1][iColumn], "O", Qt::AlignBottom | Qt::AlignHCenter);
    emit tileMovableDownwards(iTileDownwards != iNoTile ? 1 : 0);
    if (iRow < iNumberOfRows - 1)
        iTileUpwards = take(maiCell[iRow + 1][iColumn], "U", Qt::AlignTop | Qt::AlignHCenter);
    emit tileMovableUpwards(iTileUpwards != iNoTile ? 1 : 0);
    if (iColumn >= 1)
        iTileToTheRight = take(maiCell[iRow][iColumn - 1], "I", Qt::AlignRight | Qt::AlignVCenter);
    emit tileMovableToTheRight(iTileToTheRight != iNoTile ? 1 : 0);
    if (iColumn < iNumberOfColumns - 1)
        iTileToTheLeft = take(maiCell[iRow][iColumn + 1], "A", Qt::AlignLeft | Qt::AlignVCenter);
    emit tileMovableToTheLeft(iTileToTheLeft != iNoTile ? 1 : 0);
}

void TovixExoNpuzzleBoard::moveTile(int iTileId)
{
    if (iTileId < 0 || iTileId >= iNoTile)
        return;
    // Pieces move while scrambling or, during a game, in the input state.
    if (!bScrambling && !(mbMachineRunning && !mbMoving))
        return;
    TovixExoNpuzzleTile* pTile = tiles[static_cast<size_t>(iTileId)];
    const QPoint from = pTile->getPosition();
    if (std::abs(from.x() - emptyPosition.x()) + std::abs(from.y() - emptyPosition.y()) != 1)
        return;
    ++iNumberOfMoves;
    pGrid->removeWidget(pTile);
    if (pTile->size() != emptyRect.size())
        resizeEmptyTile();
    const QRect start = pTile->geometry();
    const QRect end = emptyRect;
    const QPoint to = emptyPosition;
    maiCell[to.x()][to.y()] = iTileId;
    maiCell[from.x()][from.y()] = iNoTile;
    emptyPosition = from;
    emptyRect = start;
    pTile->setPosition(to);
    if (!bScrambling)
    {
        emit movingTile(iNumberOfMoves);
        enterMovingState();
    }
    pTile->startMoveAnimation(mbInstantMoves ? 0 : iAnimationDuration, start, end);
}

void TovixExoNpuzzleBoard::resizeEmptyTile()
{
    if (movableTiles.empty())
        return;
    const TovixExoNpuzzleTile* pTile = movableTiles.front();
    const QRect geometry = pTile->geometry();
    const int iDRow = emptyPosition.x() - pTile->getPosition().x();
    const int iDColumn = emptyPosition.y() - pTile->getPosition().y();
    emptyRect = geometry.translated(iDColumn * geometry.width(), iDRow * geometry.height());
}

void TovixExoNpuzzleBoard::onAnimationFinished(TovixExoNpuzzleTile* tile, int iRow, int iColumn)
{
    addTileToGrid(tile, iRow, iColumn);
    // After the solution (or Stop) nothing is movable any more.
    if (!mbGameRunning)
        return;
    identifyMovableTiles();
    if (bScrambling)
        scramblePuzzle();
    else if (mbMachineRunning && mbMoving)
        enterInputState();
}

void TovixExoNpuzzleBoard::enterInputState()
{
    mbMachineRunning = true;
    mbMoving = false;
    enableUserInput();
    enableInputHints();
}

void TovixExoNpuzzleBoard::enterMovingState()
{
    if (!mbMachineRunning)
        return;
    mbMoving = true;
    disableUserInput();
    disableInputHints();
}

void TovixExoNpuzzleBoard::stopStateMachine()
{
    mbMachineRunning = false;
    mbMoving = false;
}

void TovixExoNpuzzleBoard::enableUserInput() { mbInputEnabled = true; }

void TovixExoNpuzzleBoard::disableUserInput()
{
    mbInputEnabled = false;
    emitMovability(false, false, false, false);
}

void TovixExoNpuzzleBoard::enableInputHints()
{
    for (TovixExoNpuzzleTile* pTile : movableTiles)
        pTile->showHint();
}

void TovixExoNpuzzleBoard::disableInputHints()
{
    for (TovixExoNpuzzleTile* pTile : tiles)
        pTile->hideHint();
}

void TovixExoNpuzzleBoard::incrementTilesInCorrectPositions()
{
    ++iTilesInCorrectPosition;
    if (bScrambling || !mbGameRunning || iTilesInCorrectPosition != iNumberOfTiles)
        return;
    stopStateMachine();
    mbGameRunning = false;
    mbInputEnabled = false;
    emitMovability(false, false, false, false);
    disableInputHints();
    TovixExoNpuzzleTile* pEmpty = tiles[static_cast<size_t>(iEmptyTile)];
    addTileToGrid(pEmpty, iNumberOfRows - 1, iNumberOfColumns - 1);
    pEmpty->show();
    emit gameOver(iNumberOfMoves);
}

void TovixExoNpuzzleBoard::decrementTilesInCorrectPositions() { --iTilesInCorrectPosition; }

void TovixExoNpuzzleBoard::stopGame()
{
    if (bScrambling)
        deinitializeScrambling();
    stopStateMachine();
    mbGameRunning = false;
    mbInputEnabled = false;
    emitMovability(false, false, false, false);
    disableInputHints();
    setupBoard();
}

void TovixExoNpuzzleBoard::moveTileToTheRight()
{
    if (iTileToTheRight != iNoTile)
        moveTile(iTileToTheRight);
}

void TovixExoNpuzzleBoard::moveTileToTheLeft()
{
    if (iTileToTheLeft != iNoTile)
        moveTile(iTileToTheLeft);
}

void TovixExoNpuzzleBoard::moveTileUpwards()
{
    if (iTileUpwards != iNoTile)
        moveTile(iTileUpwards);
}

void TovixExoNpuzzleBoard::moveTileDownwards()
{
    if (iTileDownwards != iNoTile)
        moveTile(iTileDownwards);
}

void TovixExoNpuzzleBoard::loadImage(QString sImageFileName)
{
    if (!image.load(sImageFileName))
        image = QImage();
    resizeImage();
    emit imageLoaded();
}

void TovixExoNpuzzleBoard::resizeEvent(QResizeEvent* pEvent)
{
    QGroupBox::resizeEvent(pEvent);
    if (!image.isNull())
        resizeImage();
    if (!tiles.empty() && tiles[static_cast<size_t>(iEmptyTile)]->isHidden() && mbGameRunning)
        resizeEmptyTile();
}
