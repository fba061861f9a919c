// The puzzle board: the pieces next to the gap and their vowels at every
// size, the seeded scramble's rules over 1,000 seeds, moves by the four move
// slots and by click (and the ones that must do nothing), the solution, and
// Stop during scrambling.
#include "exo/medical/exo_npuzzle_board.h"

#include "npuzzle_solver.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace
{
// Cell contents as the solver takes them: home index row x columns + column.
std::vector<int> boardCells(const TovixExoNpuzzleBoard& board)
{
    std::vector<int> cells;
    for (int iRow = 0; iRow < board.iNumberOfRows; ++iRow)
        for (int iColumn = 0; iColumn < board.iNumberOfColumns; ++iColumn)
        {
            const int iId = board.tileAt(iRow, iColumn);
            if (iId == TovixExoNpuzzleBoard::iNoTile)
                cells.push_back(-1);
            else
                cells.push_back(iId / 5 * board.iNumberOfColumns + iId % 5);
        }
    return cells;
}

void playVowel(TovixExoNpuzzleBoard& board, char cVowel)
{
    switch (cVowel)
    {
    case 'A': board.moveTileToTheLeft(); break;
    case 'I': board.moveTileToTheRight(); break;
    case 'O': board.moveTileDownwards(); break;
    default: board.moveTileUpwards(); break;
    }
}

QString writePicture(const QTemporaryDir& dir)
{
    QImage picture(240, 240, QImage::Format_RGB32);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            picture.setPixel(x, y, qRgb(x, y, 128));
    const QString sPath = dir.filePath("picture.png");
    picture.save(sPath);
    return sPath;
}
}  // namespace

// From the empty last cell only the piece above it (vowel "O", moves down)
// and the piece left of it ("I", moves right) can move, at every size.
TEST(NpuzzleBoard, PiecesNextToTheGapAtEverySize)
{
    struct Case
    {
        int iRows, iColumns;
    };
    for (const Case c : {Case{3, 3}, Case{3, 4}, Case{4, 3}, Case{4, 4}})
    {
        SCOPED_TRACE(std::to_string(c.iRows) + "x" + std::to_string(c.iColumns));
        TovixExoNpuzzleBoard board;
        board.setPuzzleSize(c.iRows, c.iColumns);
        board.setScrambleSeed(7);
        QSignalSpy down(&board, &TovixExoNpuzzleBoard::tileMovableDownwards);
        QSignalSpy up(&board, &TovixExoNpuzzleBoard::tileMovableUpwards);
        QSignalSpy right(&board, &TovixExoNpuzzleBoard::tileMovableToTheRight);
        QSignalSpy left(&board, &TovixExoNpuzzleBoard::tileMovableToTheLeft);
        // Animated moves: the first scramble step is still on its way when
        // startGame returns, so the first look at the gap is what it saw.
        board.startGame();
        const int iAbove = TovixExoNpuzzleBoard::getIndexOfTile(c.iRows - 2, c.iColumns - 1);
        const int iLeft = TovixExoNpuzzleBoard::getIndexOfTile(c.iRows - 1, c.iColumns - 2);
        EXPECT_EQ(board.iEmptyTile, TovixExoNpuzzleBoard::getIndexOfTile(c.iRows - 1, c.iColumns - 1));
        EXPECT_EQ(board.iTileDownwards, iAbove);
        EXPECT_EQ(board.iTileToTheRight, iLeft);
        EXPECT_EQ(board.iTileUpwards, TovixExoNpuzzleBoard::iNoTile);
        EXPECT_EQ(board.iTileToTheLeft, TovixExoNpuzzleBoard::iNoTile);
        EXPECT_EQ(board.tile(iAbove)->hintText(), "O");
        EXPECT_EQ(board.tile(iAbove)->hintAlignment(), Qt::AlignBottom | Qt::AlignHCenter);
        EXPECT_EQ(board.tile(iLeft)->hintText(), "I");
        EXPECT_EQ(board.tile(iLeft)->hintAlignment(), Qt::AlignRight | Qt::AlignVCenter);
        ASSERT_GE(down.count(), 1);
        EXPECT_EQ(down.at(0).at(0).value<T_BOOL>(), 1);
        EXPECT_EQ(right.at(0).at(0).value<T_BOOL>(), 1);
        EXPECT_EQ(up.at(0).at(0).value<T_BOOL>(), 0);
        EXPECT_EQ(left.at(0).at(0).value<T_BOOL>(), 0);
        EXPECT_TRUE(board.isScrambling());
        board.stopGame();
    }
}

// Over 1,000 seeds: no piece moves twice in a row, the scramble ends with no
// piece home, the move count is 0 and input is open; the cells and the
// pieces' positions agree.
TEST(NpuzzleBoard, ScrambleRulesOverAThousandSeeds)
{
    TovixExoNpuzzleBoard board;
    board.setInstantMoves(true);
    std::vector<int> moved;  // the moved pieces' ids, in order
    for (int i = 0; i < 25; ++i)
        QObject::connect(board.tile(i), &TovixExoNpuzzleTile::animationFinished,
                         [&moved, i](TovixExoNpuzzleTile*, int, int) { moved.push_back(i); });
    QSignalSpy moves(&board, &TovixExoNpuzzleBoard::movingTile);
    int iLongest = 0;
    for (std::uint32_t uSeed = 0; uSeed < 1000; ++uSeed)
    {
        board.setScrambleSeed(uSeed);
        moved.clear();
        board.startGame();
        ASSERT_FALSE(board.isScrambling()) << uSeed;
        // Eight pieces leave home: at least eight moves.
        ASSERT_GE(moved.size(), 8u) << uSeed;
        iLongest = std::max(iLongest, static_cast<int>(moved.size()));
        for (size_t k = 1; k < moved.size(); ++k)
            ASSERT_NE(moved[k], moved[k - 1]) << "seed " << uSeed << " step " << k;
        EXPECT_EQ(board.iTilesInCorrectPosition, 0) << uSeed;
        EXPECT_EQ(board.iNumberOfMoves, 0) << uSeed;
        EXPECT_TRUE(board.inputEnabled()) << uSeed;
        for (int iRow = 0; iRow < 3; ++iRow)
            for (int iColumn = 0; iColumn < 3; ++iColumn)
            {
                const int iId = board.tileAt(iRow, iColumn);
                if (iId == TovixExoNpuzzleBoard::iNoTile)
                    continue;
                EXPECT_EQ(board.tile(iId)->getPosition(), QPoint(iRow, iColumn)) << uSeed;
                EXPECT_NE(board.tile(iId)->getHomePosition(), QPoint(iRow, iColumn)) << uSeed;
            }
        board.stopGame();
    }
    EXPECT_EQ(moves.count(), 0);
    EXPECT_GT(iLongest, 8);
}

// The same rules at the other sizes (50 seeds each).
TEST(NpuzzleBoard, ScrambleNeverMovesOnePieceTwiceInARow)
{
    for (const auto& size : {std::pair<int, int>{3, 3}, {3, 4}, {4, 3}, {4, 4}})
    {
        TovixExoNpuzzleBoard board;
        board.setInstantMoves(true);
        board.setPuzzleSize(size.first, size.second);
        std::vector<int> ids;
        for (int i = 0; i < 25; ++i)
            QObject::connect(board.tile(i), &TovixExoNpuzzleTile::animationFinished,
                             [&ids](TovixExoNpuzzleTile* pTile, int, int)
                             { ids.push_back(pTile->getHomePosition().x() * 5 + pTile->getHomePosition().y()); });
        for (std::uint32_t uSeed = 0; uSeed < 50; ++uSeed)
        {
            ids.clear();
            board.setScrambleSeed(uSeed);
            board.startGame();
            for (size_t k = 1; k < ids.size(); ++k)
                ASSERT_NE(ids[k], ids[k - 1]) << size.first << "x" << size.second << " seed " << uSeed;
            EXPECT_EQ(board.iTilesInCorrectPosition, 0);
            board.stopGame();
        }
    }
}

// Moves: a direction without a piece does nothing; a click on a piece away
// from the gap does nothing; a click next to it moves it and counts.  The
// solution by the shortest path ends the game with the player's move count,
// shows the missing piece and closes input.
TEST(NpuzzleBoard, MovesAndSolution)
{
    QTemporaryDir dir;
    TovixExoNpuzzleBoard board;
    board.resize(300, 300);
    board.loadImage(writePicture(dir));
    board.setInstantMoves(true);
    board.setScrambleSeed(42);
    board.startGame();
    QSignalSpy moves(&board, &TovixExoNpuzzleBoard::movingTile);
    QSignalSpy over(&board, &TovixExoNpuzzleBoard::gameOver);

    // A piece not next to the gap ignores its click.
    const QPoint gap = board.emptyPosition;
    int iFar = TovixExoNpuzzleBoard::iNoTile;
    for (int iRow = 0; iRow < 3 && iFar == TovixExoNpuzzleBoard::iNoTile; ++iRow)
        for (int iColumn = 0; iColumn < 3; ++iColumn)
            if (std::abs(iRow - gap.x()) + std::abs(iColumn - gap.y()) == 2)
            {
                iFar = board.tileAt(iRow, iColumn);
                break;
            }
    ASSERT_NE(iFar, TovixExoNpuzzleBoard::iNoTile);
    board.tile(iFar)->click();
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(board.emptyPosition, gap);

    // A direction without a piece: from a gap in column 2 nothing moves left.
    for (int k = 0; k < 3 && board.emptyPosition.y() != 2; ++k)
        board.moveTileToTheLeft();
    const int iBefore = moves.count();
    ASSERT_EQ(board.emptyPosition.y(), 2);
    board.moveTileToTheLeft();
    EXPECT_EQ(moves.count(), iBefore);

    // A click next to the gap moves the piece.
    const int iNext = board.iTileDownwards != TovixExoNpuzzleBoard::iNoTile ? board.iTileDownwards : board.iTileUpwards;
    board.tile(iNext)->click();
    EXPECT_EQ(moves.count(), iBefore + 1);
    EXPECT_EQ(moves.last().at(0).value<T_INT>(), board.iNumberOfMoves);

    const int iDone = board.iNumberOfMoves;
    const std::string sPath = npuzzleSolveByBfs(boardCells(board), 3, 3);
    ASSERT_FALSE(sPath.empty());
    for (char cVowel : sPath)
    {
        ASSERT_TRUE(board.inputEnabled());
        playVowel(board, cVowel);
    }
    ASSERT_EQ(over.count(), 1);
    EXPECT_EQ(over.at(0).at(0).value<T_INT>(), iDone + static_cast<int>(sPath.size()));
    EXPECT_FALSE(board.inputEnabled());
    EXPECT_FALSE(board.tile(board.iEmptyTile)->isHidden());
    for (int i = 0; i < 25; ++i)
        EXPECT_FALSE(board.tile(i)->hintShown()) << i;
    // Nothing moves after the solution.
    board.moveTileDownwards();
    board.moveTileToTheRight();
    EXPECT_EQ(moves.count(), iDone + static_cast<int>(sPath.size()));
}

// Stop while the scramble runs (animated): the scramble ends, every piece is
// home and shown, nothing is movable.
TEST(NpuzzleBoard, StopDuringScrambling)
{
    TovixExoNpuzzleBoard board;
    board.setScrambleSeed(3);
    board.startGame();
    ASSERT_TRUE(board.isScrambling());
    QSignalSpy right(&board, &TovixExoNpuzzleBoard::tileMovableToTheRight);
    board.stopGame();
    EXPECT_FALSE(board.isScrambling());
    EXPECT_FALSE(board.inputEnabled());
    ASSERT_GE(right.count(), 1);
    EXPECT_EQ(right.last().at(0).value<T_BOOL>(), 0);
    for (int iRow = 0; iRow < 3; ++iRow)
        for (int iColumn = 0; iColumn < 3; ++iColumn)
        {
            const int iId = TovixExoNpuzzleBoard::getIndexOfTile(iRow, iColumn);
            EXPECT_EQ(board.tileAt(iRow, iColumn), iId);
            EXPECT_TRUE(board.tile(iId)->isInCorrectPosition());
            EXPECT_FALSE(board.tile(iId)->isHidden());
        }
    EXPECT_TRUE(board.tile(TovixExoNpuzzleBoard::getIndexOfTile(3, 3))->isHidden());
}
