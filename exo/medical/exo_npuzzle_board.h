#ifndef TOVIX_EXO_MEDICAL_EXO_NPUZZLE_BOARD_H
#define TOVIX_EXO_MEDICAL_EXO_NPUZZLE_BOARD_H
// The sliding puzzle of the n-puzzle game window: a picture cut into rows x
// columns pieces (3 x 3, 3 x 4, 4 x 3 or 4 x 4), the last cell empty while a
// game runs.  Start scrambles the picture by random legal moves (never the
// piece moved just before) until no piece is home; then pieces next to the
// gap move by click or by the four move slots (the voice controller), each
// marked with the vowel that moves it.  A move animates the piece into the
// gap; input waits for the animation.  GUI thread only.
//
// Which piece sits in which cell is kept in maiCell (slot ids, row x 5 +
// column): the layout only shows it.

#include <QGroupBox>
#include <QImage>
#include <QPoint>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

#include "core/runtime/types.h"

class QButtonGroup;
class QGridLayout;
class QPaintEvent;
class QResizeEvent;

// Registers T_INT, T_BOOL and T_FLOAT for the game's signals (queued
// connections and signal spies); once is enough, more is harmless.
void exoNpuzzleRegisterTypes();

// The picture shown until the user picks one (where the program's own
// example picture is not built in).
QImage exoNpuzzleBuiltInPicture();

class TovixExoNpuzzleTile : public QPushButton
{
    Q_OBJECT
public:
    explicit TovixExoNpuzzleTile(QWidget* pParent = nullptr);

    void setHomePosition(QPoint home);  // home and current position
    void setPosition(QPoint position);
    QPoint getPosition() const { return position; }
    QPoint getHomePosition() const { return homePosition; }
    bool isInCorrectPosition() const { return bInCorrectPosition != 0; }
    void setHint(const QString& sText, Qt::Alignment alignment);
    void showHint();
    void hideHint();
    bool hintShown() const { return bShowHint != 0; }
    QString hintText() const { return sHint; }
    Qt::Alignment hintAlignment() const { return hintAlign; }
    // iDurationMs 0: the piece is put at the end at once and the end of the
    // move is announced before this returns.
    void startMoveAnimation(int iDurationMs, const QRect& start, const QRect& end);
    // A piece is exactly its part of the picture.
    QSize sizeHint() const override { return iconSize(); }
    QSize minimumSizeHint() const override { return iconSize(); }

    QPropertyAnimation animation;
    QPoint homePosition;
    QPoint position;
    T_BOOL bWasInCorrectPosition = 1;
    T_BOOL bInCorrectPosition = 1;
    T_BOOL bShowHint = 0;
    QString sHint;
    Qt::Alignment hintAlign = Qt::AlignCenter;

signals:
    void animationFinished(TovixExoNpuzzleTile* tile, int iRow, int iColumn);
    void enteredCorrectPosition();
    void leftCorrectPosition();

public slots:
    void emitAnimationFinished();
    void emitPositionChange();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};

class TovixExoNpuzzleBoard : public QGroupBox
{
    Q_OBJECT
public:
    explicit TovixExoNpuzzleBoard(const QString& sTitle = QString(), QWidget* pParent = nullptr);

    // Seeds the next scramble (instead of the mouse position).
    void setScrambleSeed(std::uint32_t uSeed);
    // Moves without animation (the end of a move is handled at once).
    void setInstantMoves(bool bInstant) { mbInstantMoves = bInstant; }

    int tileAt(int iRow, int iColumn) const { return maiCell[iRow][iColumn]; }
    TovixExoNpuzzleTile* tile(int iId) const { return tiles[static_cast<size_t>(iId)]; }
    bool isScrambling() const { return bScrambling != 0; }
    bool inputEnabled() const { return mbInputEnabled; }
    bool gameRunning() const { return mbGameRunning; }

    const int iMargin = 15;
    int iNumberOfRows = 3;
    int iNumberOfColumns = 3;
    int iNumberOfTiles = 8;
    static constexpr int iMaxDimension = 5;
    static constexpr int iNoTile = 25;
    int iTilesInCorrectPosition = 8;
    int iLastMovedTile = iNoTile;
    int iTileToTheRight = iNoTile;
    int iTileToTheLeft = iNoTile;
    int iTileUpwards = iNoTile;
    int iTileDownwards = iNoTile;
    int iAnimationDuration = 500;
    int iEmptyTile = 12;
    QPoint emptyPosition;  // (row, column) as (x, y)
    QRect emptyRect;
    int iNumberOfMoves = 0;
    T_BOOL bScrambling = 0;
    QImage image;
    QImage scaledImage;
    QGridLayout* pGrid = nullptr;
    QButtonGroup* pButtons = nullptr;
    std::vector<TovixExoNpuzzleTile*> tiles;
    std::vector<TovixExoNpuzzleTile*> movableTiles;

signals:
    void imageLoaded();
    void difficultySelected();
    void tileMovableToTheRight(T_BOOL bValue);
    void tileMovableToTheLeft(T_BOOL bValue);
    void tileMovableUpwards(T_BOOL bValue);
    void tileMovableDownwards(T_BOOL bValue);
    void movingTile(T_INT iNumberOfMoves);
    void gameOver(T_INT iNumberOfMoves);

public slots:
    void loadImage(QString sImageFileName);
    void setPuzzleSize(T_INT iRows, T_INT iColumns);
    void startGame();
    void stopGame();
    void moveTileToTheRight();
    void moveTileToTheLeft();
    void moveTileUpwards();
    void moveTileDownwards();

private slots:
    void setupBoard();
    void setIconsOfTiles();
    void addTileToGrid(TovixExoNpuzzleTile* tile, int iRow, int iColumn);
    void identifyMovableTiles();
    void initializeScrambling();
    void scramblePuzzle();
    void moveTile(int iTileId);
    void deinitializeScrambling();
    void enableUserInput();
    void disableUserInput();
    void enableInputHints();
    void disableInputHints();
    void incrementTilesInCorrectPositions();
    void decrementTilesInCorrectPositions();
    void resizeImage();
    void resizeEmptyTile();
    void onAnimationFinished(TovixExoNpuzzleTile* tile, int iRow, int iColumn);

public:
    static int getIndexOfTile(int iRow, int iColumn) { return iColumn + iRow * iMaxDimension; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void enterInputState();
    void enterMovingState();
    void stopStateMachine();
    void emitMovability(bool bRight, bool bLeft, bool bUp, bool bDown);

    int maiCell[iMaxDimension][iMaxDimension];
    std::mt19937 mRandom;
    bool mbSeedSet = false;
    bool mbInstantMoves = false;
    bool mbMachineRunning = false;  // the input / moving state machine
    bool mbMoving = false;          // movingState
    bool mbInputEnabled = false;
    bool mbGameRunning = false;
    bool mbInScramble = false;      // scramblePuzzle on the stack
    bool mbScrambleAgain = false;   // a move ended while it was
};

#endif
