/*
 * Assembles the puzzle game's page and wires its parts together with Qt signals. The page first
 * looks up the n-puzzle module in the core; without it, a text page replaces the game and the
 * remaining methods have to cope with the missing widgets. With it, the menu starts and stops the
 * board and the board control, the board reports which moves are possible, and the control sends
 * move requests back while feeding the volume and statistics displays. Start and stop of the
 * core's processing arrive separately and mainly concern the recorder. A small preferences tab
 * edits one float through a pointer it does not own.
 */
#include "exo/medical/exo_npuzzle.h"

#include "app/tabs/local_web_view.h"
#include "app/widgets/bound_controls.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "exo/exo_settings.h"
#include "exo/exo_web_policy.h"
#include "exo/exo_webpage.h"
#include "exo/medical/exo_npuzzle_board.h"
#include "exo/medical/exo_npuzzle_control.h"
#include "exo/medical/exo_npuzzle_panels.h"
#include "exo/medical/exo_npuzzle_recorder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

// Walks from the core through medical processing, logopedics, the Parkinson chain and speech
// therapy to the puzzle. At each level both the enable flag and the pointer are tested before the
// next step, so a switched-off level ends the search even if its data exists. The last pointer is
// returned untested, so a caller must expect null there too.
tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* exoNpuzzleFindModule(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return nullptr;
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bLogoEnabled || psMed->pvLogo == nullptr)
        return nullptr;
    // pvLogo is untyped; the cast relies on it pointing to a tTovixAlgCoreLogo.
    const auto* psLogo = static_cast<const tTovixAlgCoreLogo*>(psMed->pvLogo);
    if (!psLogo->bParkinsonEnabled || psLogo->psParksigpro == nullptr)
        return nullptr;
    const tTovixAlgCoreLogoPark* psPark = psLogo->psParksigpro;
    if (!psPark->bSpeechTherapyEnabled || psPark->psSpeechTherapy == nullptr)
        return nullptr;
    const tTovixAlgCoreLogoParkSpeechtherapy* psTherapy = psPark->psSpeechTherapy;
    if (!psTherapy->bNPuzzleEnabled)
        return nullptr;
    return psTherapy->psNpuzzle;
}

// Builds either the message page or the full game, depending on the module found at this moment;
// enabling the module later does not change an existing page. psSettings may be null, but
// otherwise must outlive this widget, because mpfPreference points into it.
TovixExoNpuzzle::TovixExoNpuzzle(tTovixAlgCore* psCore, TovixExoNpuzzleSettings* psSettings, QWidget* pParent,
                                 const Options& options)
    : QWidget(pParent),
      mpsCore(psCore),
      mpSettings(psSettings),
      mpfPreference(psSettings != nullptr ? &psSettings->fPreference : nullptr)
{
    exoNpuzzleRegisterTypes();
    // The message goes through a replaceable callable, so the modal box can be swapped for
    // something that does not wait for a click.
    showMessage = [this](const QString& sText) { QMessageBox::information(this, windowTitle(), sText); };
    mpsNpuzzle = exoNpuzzleFindModule(psCore);
    mpsVowelRecognition = mpsNpuzzle != nullptr ? mpsNpuzzle->psVowelRecognition : nullptr;
    // A puzzle module without vowel recognition counts as absent, since the board control is built
    // on the recognition.
    mbModulePresent = (mpsNpuzzle != nullptr && mpsVowelRecognition != nullptr) ? 1 : 0;

    mpScrollArea = new QScrollArea(this);
    mpScrollArea->setWidgetResizable(true);
    mpScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mpScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* pContent = new QWidget(mpScrollArea);
    mpGrid = new QGridLayout(pContent);
    mpScrollArea->setWidget(pContent);
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(mpScrollArea);

    // None of the game widgets or connections below exist after this return. Methods that touch
    // them must test mbModulePresent or the pointer first.
    if (!mbModulePresent)
    {
        mpMessagePage = new QLabel(
            "The puzzle game needs the n-puzzle module with its vowel recognition: switch on the medical signal "
            "processing, the logopedics, the Parkinson chain, its speech therapy and the n-puzzle.",
            pContent);
        mpMessagePage->setWordWrap(true);
        mpMessagePage->setAlignment(Qt::AlignCenter);
        mpGrid->addWidget(mpMessagePage, 0, 0);
        return;
    }
    mpGrid->setColumnStretch(1, 1);
    mpLogo = new QGroupBox("ZEL", pContent);
    auto* pLogoLayout = new QVBoxLayout(mpLogo);
    auto* pLogo = new QLabel(mpLogo);
    QPixmap logo(":/res/zel_logo_only_blue.gif");
    // The GIF can only be read if Qt's GIF plug-in is available, so the PNG serves as fallback; if
    // both fail, the label stays empty.
    if (logo.isNull())
        logo = QPixmap(":/res/zel_logo_only_blue.png");
    if (!logo.isNull())
        pLogo->setPixmap(logo.scaledToWidth(120, Qt::SmoothTransformation));
    pLogoLayout->addWidget(pLogo);
    mpLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The factory in the options is optional; without one the recorder is handed a null device.
    mpMenu = new TovixExoNpuzzleMenu("Menu", pContent, miSpacing);
    std::unique_ptr<TovixExoNpuzzleRecorderDevice> device =
        options.recorderDevice ? options.recorderDevice() : std::unique_ptr<TovixExoNpuzzleRecorderDevice>();
    // The running state is read from the core here, because a page opened during processing has
    // missed the onProcessingStarted() call. Later changes arrive through setProcessingRunning().
    mpRecorder = new TovixExoNpuzzleAudiorecorder("", pContent, miSpacing, mpsNpuzzle, std::move(device),
                                                  psCore != nullptr && psCore->bRun.load());
    mpBoard = new TovixExoNpuzzleBoard("", pContent);
    mpControl = new TovixExoNpuzzleBoardcontrol(this, mpsVowelRecognition, options.frameCounter);
    mpVolume = new TovixExoNpuzzleVolume("Volume", pContent);
    mpStatistics = new TovixExoNpuzzleStatistics("Statistics", pContent);
    mpTabs = new QTabWidget(pContent);
    mpTabs->addTab(mpBoard, "Puzzle");
    mpTabs->addTab(mpRecorder, "Recorder");
    // mpTabs must already exist here, since buildWebPage() uses it as the parent of its box.
    mpTabs->addTab(buildWebPage(), "Webpage");

    // Left the logo above the menu, right the pages above the meter and the
    // statistics (the pages take the height left): two columns, so that
    // the minimum heights of each column add up.
    auto* pLeft = new QWidget(pContent);
    auto* pLeftLayout = new QVBoxLayout(pLeft);
    pLeftLayout->setContentsMargins(0, 0, 0, 0);
    pLeftLayout->addWidget(mpLogo);
    pLeftLayout->addWidget(mpMenu, 1);
    auto* pRight = new QWidget(pContent);
    auto* pRightLayout = new QVBoxLayout(pRight);
    pRightLayout->setContentsMargins(0, 0, 0, 0);
    pRightLayout->addWidget(mpTabs, 1);
    pRightLayout->addWidget(mpVolume);
    pRightLayout->addWidget(mpStatistics);
    mpGrid->addWidget(pLeft, 0, 0);
    mpGrid->addWidget(pRight, 0, 1);

    // Directly connected slots run in the order they were connected. A start therefore resets the
    // move count first, then starts the board, then the control; moving these lines changes that
    // sequence.
    connect(mpMenu, &TovixExoNpuzzleMenu::startButtonClicked, this, &TovixExoNpuzzle::startProcessing);
    connect(mpMenu, &TovixExoNpuzzleMenu::startButtonClicked, mpBoard, &TovixExoNpuzzleBoard::startGame);
    connect(mpMenu, &TovixExoNpuzzleMenu::startButtonClicked, mpControl, &TovixExoNpuzzleBoardcontrol::startProcessing);
    // On a stop the control is connected ahead of the board, so with direct connections it is told
    // to stop generating moves before the game itself ends.
    connect(mpMenu, &TovixExoNpuzzleMenu::stopButtonClicked, this, &TovixExoNpuzzle::stopProcessing);
    connect(mpMenu, &TovixExoNpuzzleMenu::stopButtonClicked, mpControl, &TovixExoNpuzzleBoardcontrol::stopProcessing);
    connect(mpMenu, &TovixExoNpuzzleMenu::stopButtonClicked, mpBoard, &TovixExoNpuzzleBoard::stopGame);
    connect(mpMenu, &TovixExoNpuzzleMenu::imageFileSelected, mpBoard, &TovixExoNpuzzleBoard::loadImage);
    connect(mpMenu, &TovixExoNpuzzleMenu::difficultySelected, mpBoard, &TovixExoNpuzzleBoard::setPuzzleSize);
    connect(mpMenu, &TovixExoNpuzzleMenu::exitButtonClicked, this, &TovixExoNpuzzle::shutdownTovix);

    // First half of the loop between board and control: the board tells the control for each of
    // the four directions about a movable tile. The second half, further down, carries the
    // control's move requests back to the board.
    connect(mpBoard, &TovixExoNpuzzleBoard::tileMovableToTheRight, mpControl,
            &TovixExoNpuzzleBoardcontrol::setTileMovableToTheRight);
    connect(mpBoard, &TovixExoNpuzzleBoard::tileMovableToTheLeft, mpControl,
            &TovixExoNpuzzleBoardcontrol::setTileMovableToTheLeft);
    connect(mpBoard, &TovixExoNpuzzleBoard::tileMovableUpwards, mpControl,
            &TovixExoNpuzzleBoardcontrol::setTileMovableUpwards);
    connect(mpBoard, &TovixExoNpuzzleBoard::tileMovableDownwards, mpControl,
            &TovixExoNpuzzleBoardcontrol::setTileMovableDownwards);
    connect(mpBoard, &TovixExoNpuzzleBoard::movingTile, mpStatistics, &TovixExoNpuzzleStatistics::setNumberOfMoves);
    // The end of a game stops the same parts as the menu's stop button, except that the board,
    // which raised the signal, is left out and the menu is told instead.
    connect(mpBoard, &TovixExoNpuzzleBoard::gameOver, this, &TovixExoNpuzzle::stopProcessing);
    connect(mpBoard, &TovixExoNpuzzleBoard::gameOver, mpControl, &TovixExoNpuzzleBoardcontrol::stopProcessing);
    connect(mpBoard, &TovixExoNpuzzleBoard::gameOver, mpMenu, &TovixExoNpuzzleMenu::stopProcessing);
    connect(mpBoard, &TovixExoNpuzzleBoard::gameOver, mpStatistics,
            &TovixExoNpuzzleStatistics::incrementNumberOfSolvedPuzzles);
    // Connected last on purpose of order: the default message box is modal and holds up the signal
    // until it is closed, by which time control, menu and statistics have already been updated.
    connect(mpBoard, &TovixExoNpuzzleBoard::gameOver, this, &TovixExoNpuzzle::showMessageBox);

    connect(mpControl, &TovixExoNpuzzleBoardcontrol::moveTileToTheRight, mpBoard,
            &TovixExoNpuzzleBoard::moveTileToTheRight);
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::moveTileToTheLeft, mpBoard,
            &TovixExoNpuzzleBoard::moveTileToTheLeft);
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::moveTileUpwards, mpBoard, &TovixExoNpuzzleBoard::moveTileUpwards);
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::moveTileDownwards, mpBoard,
            &TovixExoNpuzzleBoard::moveTileDownwards);
    // These connections run one way, from the control to the displays; nothing shown there feeds
    // back into the game.
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::updateLowerVolumeThreshold, mpVolume,
            &TovixExoNpuzzleVolume::setLowerVolumeThreshold);
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::updateUpperVolumeThreshold, mpVolume,
            &TovixExoNpuzzleVolume::setUpperVolumeThreshold);
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::updateActualVolume, mpVolume,
            &TovixExoNpuzzleVolume::setActualVolume);
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::updateActualEnergy, mpStatistics,
            &TovixExoNpuzzleStatistics::setActualEnergy);
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::updateActiveVowel, mpStatistics,
            &TovixExoNpuzzleStatistics::setActiveVowel);
    connect(mpControl, &TovixExoNpuzzleBoardcontrol::updateRecognizedVowel, mpStatistics,
            &TovixExoNpuzzleStatistics::setRecognizedVowel);
}

TovixExoNpuzzle::~TovixExoNpuzzle() = default;

// Makes the content of the third tab. Missing settings and an address of blanks only are treated
// alike: a label takes the place of the browser and mpWebView is not set.
QWidget* TovixExoNpuzzle::buildWebPage()
{
    auto* pBox = new QGroupBox(mpTabs);
    auto* pLayout = new QVBoxLayout(pBox);
    const QString sAddress = mpSettings != nullptr ? mpSettings->sWebAddress.trimmed() : QString();
    if (sAddress.isEmpty())
    {
        auto* pLabel = new QLabel("No web page is set for the game.", pBox);
        pLabel->setAlignment(Qt::AlignCenter);
        pLayout->addWidget(pLabel);
        return pBox;
    }
    // A profile of its own under the web page window's rule for every
    // request, plug-ins off; the one outside host allowed is that of the
    // address the user set for the game.  The view takes its page down
    // before the profile.
    QWebEngineView* pView = tovixRuledWebView(
        pBox, new TovixExoWebInterceptor(exoWebHostList(QUrl::fromUserInput(sAddress).host())));
    pView->setZoomFactor(1.0);
    pView->load(QUrl::fromUserInput(sAddress));
    pLayout->addWidget(pView);
    mpWebView = pView;
    return pBox;
}

// Resets the move count and tells the recorder; it does not start a game, which is left to the
// menu's start button.
void TovixExoNpuzzle::onProcessingStarted()
{
    startProcessing();
    if (mpRecorder != nullptr)
        mpRecorder->setProcessingRunning(true);
}

// Only the recorder is informed. A game in progress and its move count stay as they are.
void TovixExoNpuzzle::onProcessingStopped()
{
    if (mpRecorder != nullptr)
        mpRecorder->setProcessingRunning(false);
}

// Reached both from the menu and from onProcessingStarted(), the latter also on a page without the
// module, where mpStatistics was not created.
void TovixExoNpuzzle::startProcessing()
{
    if (mbModulePresent)
        mpStatistics->setNumberOfMoves(0);
}

// Writes 0 straight into the settings object; with no settings there is no target and the call
// does nothing.
void TovixExoNpuzzle::updateParameters()
{
    if (mpfPreference != nullptr)
        *mpfPreference = 0.0f;
}

// Asks for the program's exit by a named message to the GUI instead of closing this widget.
void TovixExoNpuzzle::shutdownTovix() { TovixAlgCoreNotifyGui("Tovix.System.Exit"); }

// The count comes with the board's gameOver signal and is not read back from the statistics panel.
void TovixExoNpuzzle::showMessageBox(T_INT iNumberOfMoves)
{
    showMessage("Congratulations! \nYou solved this puzzle in " + QString::number(iNumberOfMoves) + " moves.");
}

void TovixExoNpuzzle::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    QWidget::mouseDoubleClickEvent(pEvent);
}

// The scroll area is given the full widget rectangle, the same one the outer layout with its zero
// margins assigns.
void TovixExoNpuzzle::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (mbModulePresent)
        mpScrollArea->setGeometry(0, 0, width(), height());
}

// pfPreference is kept and also handed to the spin box, so the float must stay valid as long as
// the tab exists.
TabTovixExoNpuzzle::TabTovixExoNpuzzle(float* pfPreference, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_parkinson_game_overview.html")),
      mpfPreference(pfPreference)
{
    auto* pLayout = new QHBoxLayout(this);
    auto* pBox = new QGroupBox(tr("Parkinson preferences"), this);
    pBox->setMinimumHeight(200);
    pBox->setFixedWidth(300);
    auto* pBoxLayout = new QVBoxLayout(pBox);
    auto* pSpin = new TovixGuiSpinBox(mpfPreference, TOVIX_SCALE_FLOAT, 1, 1.0f, -150.0f, 0.0f, 5.0f);
    pSpin->setParent(pBox);
    pBoxLayout->addWidget(pSpin);
    pBoxLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // valueChanged is overloaded in Qt 5, so the double variant is picked explicitly; without that
    // the connect would be ambiguous.
    connect(pSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabTovixExoNpuzzle::slotParamsChanged);
    pLayout->addWidget(pBox, 0, Qt::AlignLeft | Qt::AlignTop);
    pLayout->addStretch(1);
}
