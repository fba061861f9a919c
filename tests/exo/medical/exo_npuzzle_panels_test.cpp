// The game's menu, statistics and volume meter: Start and Stop toggle the
// menu, difficulty 4 x 3 means four rows and three columns, "Open Image"
// through the chooser (cancelled before any picture: Start stays off), the
// statistics' texts and counters, the meter's colours in a grab() at the
// gradient's stops, its clamping and its coalesced repaints.
#include "exo/medical/exo_npuzzle_panels.h"

#include "app/widgets/file_chooser.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <cstdlib>

TEST(NpuzzleMenu, StartStopDifficultyAndPicture)
{
    TovixExoNpuzzleMenu menu("Menu", nullptr, 15);
    EXPECT_TRUE(menu.pStart->isEnabled());
    EXPECT_FALSE(menu.pStop->isEnabled());
    EXPECT_EQ(menu.pStart->size(), QSize(100, 60));
    EXPECT_GE(menu.minimumSizeHint().height(), 400);
    EXPECT_TRUE(menu.apDifficulty[0]->isChecked());

    QSignalSpy difficulty(&menu, &TovixExoNpuzzleMenu::difficultySelected);
    struct Case
    {
        int iId, iRows, iColumns;
    };
    for (const Case c : {Case{0, 3, 3}, Case{1, 3, 4}, Case{2, 4, 3}, Case{3, 4, 4}})
    {
        menu.apDifficulty[c.iId]->click();
        ASSERT_EQ(difficulty.count(), 1) << c.iId;
        EXPECT_EQ(difficulty.at(0).at(0).value<T_INT>(), c.iRows) << c.iId;
        EXPECT_EQ(difficulty.at(0).at(1).value<T_INT>(), c.iColumns) << c.iId;
        EXPECT_TRUE(menu.apDifficulty[c.iId]->isChecked());
        difficulty.clear();
    }

    QSignalSpy start(&menu, &TovixExoNpuzzleMenu::startButtonClicked);
    QSignalSpy stop(&menu, &TovixExoNpuzzleMenu::stopButtonClicked);
    menu.pStart->click();
    EXPECT_EQ(start.count(), 1);
    EXPECT_FALSE(menu.pStart->isEnabled());
    EXPECT_FALSE(menu.pImage->isEnabled());
    EXPECT_FALSE(menu.pDifficulty->isEnabled());
    EXPECT_FALSE(menu.apDifficulty[1]->isEnabled());
    EXPECT_TRUE(menu.pStop->isEnabled());
    menu.pStop->click();
    EXPECT_EQ(stop.count(), 1);
    EXPECT_TRUE(menu.pStart->isEnabled());
    EXPECT_TRUE(menu.pDifficulty->isEnabled());
    EXPECT_FALSE(menu.pStop->isEnabled());

    QSignalSpy exit(&menu, &TovixExoNpuzzleMenu::exitButtonClicked);
    menu.pExit->click();
    EXPECT_EQ(exit.count(), 1);

    // "Open Image": cancelled before any picture, Start goes off; a picture
    // turns it on, is announced and its folder is where the next one starts.
    std::vector<TovixChoiceRequest> requests;
    QString sAnswer;
    setTovixChooser(
        [&](const TovixChoiceRequest& request)
        {
            requests.push_back(request);
            return sAnswer;
        });
    QSignalSpy picture(&menu, &TovixExoNpuzzleMenu::imageFileSelected);
    menu.pImage->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Open Image");
    EXPECT_EQ(requests[0].filter, "Image Files (*.png *.jpg *.bmp)");
    EXPECT_EQ(requests[0].kind, TovixChoiceKind::OpenFile);
    EXPECT_FALSE(menu.pStart->isEnabled());
    EXPECT_EQ(picture.count(), 0);
    sAnswer = "/tmp/pictures/cat.png";
    menu.pImage->click();
    ASSERT_EQ(picture.count(), 1);
    EXPECT_EQ(picture.at(0).at(0).toString(), sAnswer);
    EXPECT_TRUE(menu.pStart->isEnabled());
    sAnswer.clear();
    menu.pImage->click();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].start, "/tmp/pictures");
    EXPECT_TRUE(menu.pStart->isEnabled());
    setTovixChooser(TovixChooser());
}

TEST(NpuzzleStatistics, TextsAndCounters)
{
    TovixExoNpuzzleStatistics statistics("Statistics");
    EXPECT_EQ(statistics.font.family(), "Arial");
    EXPECT_EQ(statistics.font.pointSize(), 12);
    EXPECT_EQ(statistics.pRecognizedVowel->text(), " ");
    EXPECT_EQ(statistics.pActiveVowel->text(), " ");
    EXPECT_EQ(statistics.pMoves->text(), "0");
    EXPECT_EQ(statistics.pEnergy->maximum(), 1000);
    statistics.setActualEnergy(640);
    statistics.setNumberOfMoves(37);
    statistics.setRecognizedVowel("U");
    statistics.setActiveVowel("O");
    statistics.setNumberOfSolvedPuzzles(4);
    statistics.incrementNumberOfSolvedPuzzles();
    EXPECT_EQ(statistics.pEnergy->value(), 640);
    EXPECT_EQ(statistics.pMoves->text(), "37");
    EXPECT_EQ(statistics.pRecognizedVowel->text(), "U");
    EXPECT_EQ(statistics.pActiveVowel->text(), "O");
    EXPECT_EQ(statistics.pSolved->text(), "5");
    EXPECT_EQ(statistics.iNumberOfSolvedPuzzles, 5);
    statistics.setMaximumEnergy(2000);
    EXPECT_EQ(statistics.pEnergy->maximum(), 2000);
}

// Level window 50 to 120 dB on a 0 to 120 scale: red up to 0.417, yellow at
// 0.5, green from 0.583 to 0.70, yellow at 0.9, red at 1.0.  Colours within
// 16 per channel (a pixel's offset from the stop on the steepest ramp).
TEST(NpuzzleVolume, GradientColoursInAGrab)
{
    TovixExoNpuzzleVolume volume("Volume");
    volume.resize(498, 60);
    volume.setLowerVolumeThreshold(50.f);
    volume.setUpperVolumeThreshold(130.f);  // clamped to 120
    EXPECT_EQ(volume.fUpperVolumeThreshold, 120.f);
    volume.setActualVolume(0.f);
    const QImage picture = volume.grab().toImage();
    const QRect bar = volume.barRect();
    // The bar leaves the group box's title line free (it covered the
    // title's lower half at a 13 px offset).
    EXPECT_GE(bar.top(), volume.fontMetrics().height());
    EXPECT_EQ(bar.left(), 9);
    EXPECT_EQ(bar.width(), 498 - 18);
    EXPECT_EQ(bar.bottom(), 60 - 10);
    struct Stop
    {
        double dFraction;
        QColor colour;
    };
    for (const Stop& stop : {Stop{0.417, Qt::red}, Stop{0.5, Qt::yellow}, Stop{0.583, Qt::green},
                             Stop{0.70, Qt::green}, Stop{0.9, Qt::yellow}, Stop{1.0, Qt::red}})
    {
        const int iX = std::min(bar.left() + static_cast<int>(stop.dFraction * bar.width()), bar.right() - 2);
        const QColor seen = picture.pixelColor(iX, bar.center().y());
        EXPECT_LE(std::abs(seen.red() - stop.colour.red()), 16) << stop.dFraction;
        EXPECT_LE(std::abs(seen.green() - stop.colour.green()), 16) << stop.dFraction;
        EXPECT_LE(std::abs(seen.blue() - stop.colour.blue()), 16) << stop.dFraction;
    }
    // The marker: black at the level, here 0 (left end).
    EXPECT_EQ(picture.pixelColor(bar.left() + 1, bar.center().y()), QColor(Qt::black));

    // A level above the scale puts the marker at the right end.
    volume.setActualVolume(130.f);
    EXPECT_EQ(volume.fActualVolume, 120.f);
    const QImage high = volume.grab().toImage();
    EXPECT_EQ(high.pixelColor(bar.right() - 1, bar.center().y()), QColor(Qt::black));
    EXPECT_NE(high.pixelColor(bar.left() + 1, bar.center().y()), QColor(Qt::black));
}

// Levels every frame ask the toolkit for one repaint per 34 ms at most.
TEST(NpuzzleVolume, RepaintsAreCoalesced)
{
    TovixExoNpuzzleVolume volume("Volume");
    const int iBefore = volume.iRepaintRequests;
    for (int i = 0; i < 100; ++i)
        volume.setActualVolume(static_cast<float>(i));
    EXPECT_EQ(volume.iRepaintRequests - iBefore, 1);
    EXPECT_TRUE(volume.bRepaintPending);
    EXPECT_EQ(volume.repaintTimer.interval(), 34);
    // The interval's end brings the last level in one more repaint.
    QSignalSpy done(&volume.repaintTimer, &QTimer::timeout);
    ASSERT_TRUE(done.wait(1000));
    EXPECT_EQ(volume.iRepaintRequests - iBefore, 2);
    EXPECT_FALSE(volume.bRepaintPending);
    EXPECT_EQ(volume.fActualVolume, 99.f);
    // The thresholds repaint nothing.
    volume.setLowerVolumeThreshold(30.f);
    EXPECT_EQ(volume.iRepaintRequests - iBefore, 2);
}
