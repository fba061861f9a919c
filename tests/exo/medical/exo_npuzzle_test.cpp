// The n-puzzle game window: found through the switch chain (any switch off:
// a message page, no controller, no recorder), opened through the host as
// kind 12 with its three pages, the host's hooks, Exit, its preferences
// page, the layout at 1280 x 960 and its review picture; and a seeded game
// solved by voice: the held vowels of a shortest path computed here move
// the pieces through the controller, and the solution ends the game.
#include "exo/medical/exo_npuzzle.h"
#include "exo/medical/npuzzle_window_chain.h"

#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "exo/exo_displays.h"
#include "exo/exo_geometry.h"
#include "exo/exo_host.h"
#include "exo/exo_settings.h"
#include "exo/exo_window.h"
#include "exo/medical/exo_npuzzle_board.h"
#include "exo/medical/exo_npuzzle_control.h"
#include "exo/medical/exo_npuzzle_panels.h"
#include "exo/medical/exo_npuzzle_recorder.h"
#include "app/tabs/chooser_fixture.h"
#include "layout_checks.h"
#include "npuzzle_solver.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Stands in for the desktop with one fixed 1920 x 1080 screen at the origin, so the host is placed
// the same way whatever monitors the test machine has. The 1280 x 960 window checked later fits
// inside it.
class NpuzzleWindowScreens : public TovixExoScreenProvider
{
public:
    QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
    int primaryScreen() const override { return 0; }
};

// The request receiver is installed as a plain function pointer and cannot carry a fixture
// pointer, so the captured texts live at file scope. The lock guards the list wherever it is
// touched: the capture, the clearing in SetUp and the copy in requests().
std::mutex gNpuzzleWindowRequestsLock;
std::vector<std::string> gNpuzzleWindowRequests;

void captureNpuzzleWindowRequest(const char* pcText)
{
    std::lock_guard<std::mutex> lock(gNpuzzleWindowRequestsLock);
    gNpuzzleWindowRequests.push_back(pcText);
}

// Reports a successful start without opening any audio device, so the recorder page can be built
// and run on a machine with no microphone.
class NoRecording : public TovixExoNpuzzleRecorderDevice
{
public:
    bool start(const QString&, int, QString*) override { return true; }
    void stop() override {}
};

// Shared setup for the window tests: it collects the GUI requests, supplies a frame counter that
// the tests advance by hand and swaps the recorder device for the silent one.
class NpuzzleWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(gNpuzzleWindowRequestsLock);
            // The list outlives a single test, so it is emptied before the receiver goes in.
            // Otherwise the exact comparison in the Exit check could see requests from an earlier
            // test.
            gNpuzzleWindowRequests.clear();
        }
        TovixAlgCoreSetGuiRequestReceiver(&captureNpuzzleWindowRequest);
    }
    void TearDown() override { TovixAlgCoreSetGuiRequestReceiver(nullptr); }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(gNpuzzleWindowRequestsLock);
        // Returns a copy made under the lock, so the caller can compare it without holding the
        // lock.
        return gNpuzzleWindowRequests;
    }
    TovixExoNpuzzle::Options options()
    {
        TovixExoNpuzzle::Options o;
        // The lambda reads the fixture's iFrame through this, so a window must not outlive the
        // fixture. The windows here are locals of the test bodies and end earlier.
        o.frameCounter = [this] { return iFrame; };
        o.recorderDevice = [] { return std::unique_ptr<TovixExoNpuzzleRecorderDevice>(new NoRecording()); };
        return o;
    }
    QTemporaryDir dir;
    // Built from dir.path(), so dir has to stay declared above it: members are initialised in
    // declaration order and destroyed in reverse.
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    NpuzzleWindowScreens screens;
    int iFrame = 0;
};

// Turns the board into the row-by-row list the solver takes: each entry is the home cell of the
// tile lying there, and -1 marks the gap.
std::vector<int> npuzzleWindowCells(const TovixExoNpuzzleBoard& board)
{
    std::vector<int> cells;
    for (int iRow = 0; iRow < board.iNumberOfRows; ++iRow)
        for (int iColumn = 0; iColumn < board.iNumberOfColumns; ++iColumn)
        {
            const int iId = board.tileAt(iRow, iColumn);
            // A tile id is its home row times 5 plus its home column, with the 5 fixed for any
            // board size. On a 3 x 3 board id 7 is row 1, column 2, which becomes 1 * 3 + 2 = 5.
            cells.push_back(iId == TovixExoNpuzzleBoard::iNoTile ? -1 : iId / 5 * board.iNumberOfColumns + iId % 5);
        }
    return cells;
}
}  // namespace

TEST_F(NpuzzleWindow, AnySwitchOffShowsAMessagePage)
{
    // Each case breaks one link of the switch chain. The lambdas capture nothing, which is what
    // lets them convert to the plain function pointer.
    struct Case
    {
        const char* pcName;
        void (*pfBreak)(NpuzzleWindowChain*);
    } const cases[] = {
        {"medical family", [](NpuzzleWindowChain* p) { p->core.sMainParams.bMedsigproEnabled = 0; }},
        {"logopedics", [](NpuzzleWindowChain* p) { p->med.bLogoEnabled = 0; }},
        {"Parkinson", [](NpuzzleWindowChain* p) { p->logo.bParkinsonEnabled = 0; }},
        {"speech therapy", [](NpuzzleWindowChain* p) { p->park.bSpeechTherapyEnabled = 0; }},
        {"n-puzzle", [](NpuzzleWindowChain* p) { p->therapy.bNPuzzleEnabled = 0; }},
        {"no n-puzzle record", [](NpuzzleWindowChain* p) { p->therapy.psNpuzzle = nullptr; }},
        {"no vowel recognition", [](NpuzzleWindowChain* p) { p->npuzzle.psVowelRecognition = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        // A fresh chain for each case, so the breaks do not add up and a failure points at the one
        // link named in the trace.
        NpuzzleWindowChain chain;
        c.pfBreak(&chain);
        TovixExoNpuzzleSettings settings;
        TovixExoNpuzzle window(&chain.core, &settings, nullptr, options());
        EXPECT_FALSE(window.mbModulePresent);
        EXPECT_EQ(window.mpControl, nullptr);
        EXPECT_EQ(window.mpRecorder, nullptr);
        EXPECT_EQ(window.mpBoard, nullptr);
        ASSERT_NE(window.mpMessagePage, nullptr);
        EXPECT_TRUE(window.mpMessagePage->text().contains("n-puzzle module"));
        // The hooks have nothing to reach.
        window.onProcessingStarted();
        window.onProcessingStopped();
    }
    EXPECT_EQ(exoNpuzzleFindModule(nullptr), nullptr);
}

TEST_F(NpuzzleWindow, OpensThroughTheHostAsKindTwelve)
{
    NpuzzleWindowChain chain;
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_NPUZZLE);
    ASSERT_NE(psFactory, nullptr);
    TovixExoNpuzzleSettings settings;
    // Starts away from 0, so the later check that the apply hook sets 0 cannot pass by accident.
    settings.fPreference = -35.0f;
    TovixExo host(nullptr, TOVIX_EXO_KIND_NPUZZLE, false, &chain.core, &settings, QString(), &screens);
    auto* pWindow = qobject_cast<TovixExoNpuzzle*>(host.display());
    ASSERT_NE(pWindow, nullptr);
    // Compares addresses, not contents: the window has to work on the records in the chain,
    // because that is where vowel data is written while it runs.
    EXPECT_EQ(pWindow->mpsNpuzzle, &chain.npuzzle);
    EXPECT_EQ(pWindow->mpsVowelRecognition, &chain.vowels);
    QStringList titles;
    for (int i = 0; i < pWindow->mpTabs->count(); ++i)
        titles << pWindow->mpTabs->tabText(i);
    EXPECT_EQ(titles.join('|').toStdString(), "Puzzle|Recorder|Webpage");
    // No address: no web view, nothing fetched.
    EXPECT_EQ(pWindow->mpWebView, nullptr);

    // Start hook: the move count back to 0; the apply hook sets the value 0.
    pWindow->mpStatistics->setNumberOfMoves(12);
    psFactory->pfStarted(pWindow);
    EXPECT_EQ(pWindow->mpStatistics->pMoves->text(), "0");
    EXPECT_TRUE(pWindow->mpRecorder->bProcessingRunning);
    psFactory->pfStopped(pWindow);
    EXPECT_FALSE(pWindow->mpRecorder->bProcessingRunning);
    psFactory->pfSettings(pWindow);
    EXPECT_EQ(settings.fPreference, 0.0f);

    // Exit ends the program, not only the window.
    pWindow->mpMenu->pExit->click();
    // Comparing the whole list also fails on a second request or on any other request sent before
    // it.
    EXPECT_EQ(requests(), std::vector<std::string>{"Tovix.System.Exit"});

    QSignalSpy fullscreen(pWindow, &TovixExoNpuzzle::toggleFullscreen);
    QTest::mouseDClick(pWindow, Qt::LeftButton);
    EXPECT_EQ(fullscreen.count(), 1);

    pWindow->resize(1280, 960);
    pWindow->show();
    // The scroll area covers the whole window.
    EXPECT_EQ(pWindow->mpScrollArea->geometry(), QRect(0, 0, 1280, 960));
    const QStringList faults = layoutFaultsAt(pWindow, 1280, 960);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    // The picture at the size checked (the host keeps the display at its
    // window's size).
    host.window()->resize(1280, 960);
    pWindow->resize(1280, 960);
    // Lets the pending resize and layout events run before the picture is taken.
    QCoreApplication::processEvents();
    pWindow->grab().save(reviewPicture(QStringLiteral("exo_npuzzle_window.png")));
    pWindow->mpTabs->setCurrentIndex(1);
    pWindow->grab().save(reviewPicture(QStringLiteral("exo_npuzzle_recorder.png")));
}

TEST_F(NpuzzleWindow, PreferencesPage)
{
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_NPUZZLE);
    ASSERT_NE(psFactory->pfPreferences, nullptr);
    EXPECT_STREQ(psFactory->pcPreferencesTitle, "Parkinson game");
    TovixExoNpuzzleSettings settings;
    // The page has no parent, so the unique_ptr owns it. It is declared after settings and
    // therefore destroyed first, which matters because the page keeps a pointer into settings.
    std::unique_ptr<QWidget> pPage(psFactory->pfPreferences(&settings, nullptr));
    auto* pTab = qobject_cast<TabTovixExoNpuzzle*>(pPage.get());
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->mpfPreference, &settings.fPreference);
    EXPECT_TRUE(QFile::exists(":/res/gui_pc_exo_parkinson_game_overview.html"));
    auto* pBox = pTab->findChild<QGroupBox*>();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->title(), "Parkinson preferences");
    EXPECT_EQ(pBox->minimumHeight(), 200);
    EXPECT_EQ(pBox->maximumWidth(), 300);
    auto* pSpin = pTab->findChild<QDoubleSpinBox*>();
    ASSERT_NE(pSpin, nullptr);
    EXPECT_EQ(pSpin->minimum(), -150.0);
    EXPECT_EQ(pSpin->maximum(), 0.0);
    EXPECT_EQ(pSpin->singleStep(), 5.0);
    QSignalSpy changed(pTab, SIGNAL(paramsChanged()));
    pSpin->setValue(-45.0);
    // The spin box writes straight through the pointer checked above. Exact comparison is fine
    // since -45 has an exact float value.
    EXPECT_EQ(settings.fPreference, -45.0f);
    EXPECT_GE(changed.count(), 1);
    pTab->resize(600, 400);
    pTab->show();
    const QStringList faults = layoutFaultsAt(pTab, 600, 400);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    pTab->grab().save(reviewPicture(QStringLiteral("exo_npuzzle_preferences.png")));
}

// The rest of the window's wiring: the menu's picture and difficulty reach
// the board, the menu's Stop ends a game half-way (held vowels move nothing
// after it), and every tick of the move controller reaches the volume meter
// (level window and level) and the statistics (energy, recognised and
// active vowel).
TEST_F(NpuzzleWindow, MenuAndMetersAreWired)
{
    NpuzzleWindowChain chain;
    TovixExoNpuzzleSettings settings;
    TovixExoNpuzzle window(&chain.core, &settings, nullptr, options());
    ASSERT_TRUE(window.mbModulePresent);
    // One flat colour, so the centre pixel stays the same even if the board scales or crops the
    // picture.
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString sPicture = dir.filePath(QStringLiteral("green.png"));
    ASSERT_TRUE(picture.save(sPicture));
    {
        ScopedChooser chooser;
        chooser.answer = sPicture;
        window.mpMenu->pImage->click();
    }
    ASSERT_FALSE(window.mpBoard->image.isNull());
    EXPECT_EQ(window.mpBoard->image.pixel(window.mpBoard->image.width() / 2, window.mpBoard->image.height() / 2),
              QColor(Qt::darkGreen).rgb());
    struct Size
    {
        int iButton, iRows, iColumns;
    };
    // The two non-square sizes would expose swapped rows and columns. The 3 x 3 size comes last,
    // so the game started below is played on that board.
    for (const Size& size : {Size{3, 4, 4}, Size{1, 3, 4}, Size{2, 4, 3}, Size{0, 3, 3}})
    {
        window.mpMenu->apDifficulty[size.iButton]->click();
        EXPECT_EQ(window.mpBoard->iNumberOfRows, size.iRows) << size.iButton;
        EXPECT_EQ(window.mpBoard->iNumberOfColumns, size.iColumns) << size.iButton;
    }

    window.mpBoard->setInstantMoves(true);
    window.mpBoard->setScrambleSeed(7);
    window.mpMenu->pStart->click();
    ASSERT_TRUE(window.mpBoard->gameRunning());
    // One tick with a valid vowel at 100 dB.
    const int iMovable = window.mpControl->bTileMovableToTheLeft ? 0 : window.mpControl->bTileMovableToTheRight ? 1
                         : window.mpControl->bTileMovableDownwards ? 2 : 3;
    // The index of the recognised vowel is also the direction of the move: 0 left, 1 right, 2
    // down. Taking a direction the controller reports as movable gives the tick a vowel that can
    // act.
    chain.vowels.iRecognizedVowel = iMovable;
    chain.vowels.bVowelValid = 1;
    // One tick adds 100 to the energy. 100 / 58,570.3 is about 1.7 thousandths, and the whole
    // number shown is 1.
    chain.vowels.fSignalLevelInDb = 100.0f;
    ++iFrame;
    window.mpControl->processVowelRecognitionData();
    EXPECT_EQ(window.mpVolume->fLowerVolumeThreshold, 50.0f);
    EXPECT_EQ(window.mpVolume->fUpperVolumeThreshold, 120.0f);
    EXPECT_EQ(window.mpVolume->fActualVolume, 100.0f);
    const QString sVowel = QString(QChar("AIOU"[iMovable]));
    EXPECT_EQ(window.mpStatistics->pRecognizedVowel->text(), sVowel);
    EXPECT_EQ(window.mpStatistics->pActiveVowel->text(), sVowel);
    // 100 of the threshold 58,570.3, in thousandths.
    EXPECT_EQ(window.mpStatistics->pEnergy->value(), 1);

    window.mpMenu->pStop->click();
    EXPECT_FALSE(window.mpBoard->gameRunning());
    EXPECT_TRUE(window.mpMenu->pStart->isEnabled());
    // The vowel is still set as valid from the tick above. 1200 ticks are more than twice the 586
    // one move needs, so a game still running would have moved a piece.
    for (int i = 0; i < 1200; ++i)
    {
        ++iFrame;
        window.mpControl->processVowelRecognitionData();
    }
    EXPECT_EQ(window.mpBoard->iNumberOfMoves, 0);
    EXPECT_EQ(window.mpStatistics->pMoves->text(), "0");
}

// A seeded 3 x 3 game solved by voice: each vowel of the shortest path is
// held at 100 dB until its move comes (586 frames each); the solution shows
// the congratulation once with the path length, stops the game, counts one
// solved puzzle and enables Start again.
TEST_F(NpuzzleWindow, NpuzzleSolveByVoice)
{
    NpuzzleWindowChain chain;
    TovixExoNpuzzleSettings settings;
    TovixExoNpuzzle window(&chain.core, &settings, nullptr, options());
    ASSERT_TRUE(window.mbModulePresent);
    std::vector<QString> shown;
    // Replaces the message display before the game starts, so the congratulation lands in a list
    // that can be counted.
    window.showMessage = [&shown](const QString& sText) { shown.push_back(sText); };
    window.mpBoard->setInstantMoves(true);
    window.mpBoard->setScrambleSeed(20261217);
    window.mpMenu->pStart->click();
    ASSERT_TRUE(window.mpBoard->inputEnabled());
    EXPECT_FALSE(window.mpMenu->pStart->isEnabled());
    EXPECT_EQ(window.mpStatistics->pMoves->text(), "0");

    // The size is passed as 3 x 3 because no difficulty is chosen here; it has to match the
    // board's default.
    const std::string sPath = npuzzleSolveByBfs(npuzzleWindowCells(*window.mpBoard), 3, 3);
    // An empty path would skip the loop below and leave the voice control untested.
    ASSERT_FALSE(sPath.empty());
    const std::string sVowels = "AIOU";
    int iMoves = 0;
    for (char cVowel : sPath)
    {
        chain.vowels.iRecognizedVowel = static_cast<T_INT>(sVowels.find(cVowel));
        chain.vowels.bVowelValid = 1;
        chain.vowels.fSignalLevelInDb = 100.0f;
        int iFrames = 0;
        // The limit of 2000 ticks ends the wait if the move never comes, so the test fails at the
        // assertion instead of hanging.
        while (window.mpBoard->iNumberOfMoves == iMoves && iFrames < 2000)
        {
            ++iFrame;
            ++iFrames;
            window.mpControl->processVowelRecognitionData();
        }
        ++iMoves;
        // Stops at the first missing move, because the rest of the path holds only for the
        // position this move should have produced.
        ASSERT_EQ(window.mpBoard->iNumberOfMoves, iMoves) << cVowel;
        // After 585 ticks the energy is 58,500, still below the threshold of 58,570.3; tick 586
        // brings it to 58,600 and the move comes.
        EXPECT_EQ(iFrames, 586) << "move " << iMoves;
        // A pause between the vowels: the energy is gone before the next.
        chain.vowels.bVowelValid = 0;
        // The controller has to see one tick without a valid vowel. Energy left over would make
        // the next move come earlier than 586 ticks.
        ++iFrame;
        window.mpControl->processVowelRecognitionData();
    }
    const int iN = static_cast<int>(sPath.size());
    // Asserted before shown[0] is read. It also covers the pause tick that ran after the solving
    // move, which must not repeat the message.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].toStdString(),
              "Congratulations! \nYou solved this puzzle in " + std::to_string(iN) + " moves.");
    EXPECT_EQ(window.mpStatistics->pSolved->text(), "1");
    EXPECT_EQ(window.mpStatistics->pMoves->text(), QString::number(iN));
    EXPECT_TRUE(window.mpMenu->pStart->isEnabled());
    EXPECT_FALSE(window.mpMenu->pStop->isEnabled());
    EXPECT_FALSE(window.mpBoard->gameRunning());
    // Held vowels after the solution move nothing.
    chain.vowels.bVowelValid = 1;
    for (int i = 0; i < 1200; ++i)
    {
        ++iFrame;
        window.mpControl->processVowelRecognitionData();
    }
    EXPECT_EQ(window.mpBoard->iNumberOfMoves, iN);
    EXPECT_EQ(shown.size(), 1u);
}
