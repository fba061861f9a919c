/*
 * Leads a patient through a tremor recording and shows the signals, following a state number that
 * the core's tremor analysis advances. The window does not step the sequence itself: a timer polls
 * iSequenceState, and timerEvent turns the state into a picture, video, prompt and progress value.
 * In the other direction, the buttons send Tovix.System notices and leave start, pause and stop
 * requests that the core takes up with its frames. onProcessingStarted and onProcessingStopped
 * switch the polling on and off. Without a tremor module no control is built, so the slots that
 * use one test mpTremor first.
 */
#include "exo/medical/exo_tremor.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <algorithm>

#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "ini/ini_text.h"
#include "exo/medical/exo_me.h"
#include "plotter/plotter_gui.h"

namespace
{

// Stands in when there are no settings and when the set rate is zero or negative.
const int kTremorDefaultRefreshRate = 30;
const char* const kTremorRestPicture = ":/res/tremor/rest_position.png";
const char* const kTremorHoldPicture = ":/res/tremor/hold_position.png";
const char* const kTremorWeightPicture = ":/res/tremor/holdweight_position.png";
const char* const kTremorVideos[2] = {"qrc:///res/tremor/rotation_out_to_in.divx.avi",
                                      "qrc:///res/tremor/rotation_in_to_out.divx.avi"};

// The three prompts follow the kind of state: P1 asks for the pictured position (states 0, 1, 3,
// 5), P2 asks to hold it while recording (2, 4, 6), P3 asks to correct it (7, 8).
QString tremorPromptP1()
{
    return QStringLiteral("Bitte nehmen Sie die oben gezeigte Position ein.");
}

QString tremorPromptP2()
{
    return QStringLiteral("Bitte halten Sie die Position waehrend der Aufnahme.");
}

QString tremorPromptP3()
{
    return QStringLiteral("Bitte korrigieren Sie die Position.");
}

// The style removes the frame, so the 110 by 110 icon is all that shows of the button; pParent
// owns it.
QPushButton* tremorButton(const char* pcIcon, QWidget* pParent)
{
    QPushButton* p = new QPushButton(pParent);
    p->setIcon(QIcon(QString::fromLatin1(pcIcon)));
    p->setIconSize(QSize(110, 110));
    p->setStyleSheet(QStringLiteral("border:none"));
    return p;
}

}  // namespace

// The pictures live in this library: a static library's resources are
// registered by hand (outside any namespace).
static void initTremorResources()
{
    Q_INIT_RESOURCE(exo_tremor);
}

// Walks core, medical family, neurology and tremor analysis, and tests both switch and pointer
// before each step down. The last pointer is returned as it is, so it can be null even with every
// switch on.
tTovixAlgCoreNeuroTremorAnalysis* exoTremorFindModule(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return nullptr;
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bNeuroEnabled || psMed->pvNeuro == nullptr)
        return nullptr;
    const tTovixAlgCoreNeuro* psNeuro = static_cast<const tTovixAlgCoreNeuro*>(psMed->pvNeuro);
    if (!psNeuro->bNeuroTremorAnalysisEnabled)
        return nullptr;
    return psNeuro->psTremorAnalysis;
}

// Repeats the tests of exoTremorFindModule in the same order and names the first one that fails,
// so the user is told one switch at a time, outermost first. The two must change together:
// whenever the module is not found, this text must not be empty.
QString exoTremorGap(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return QStringLiteral("parameters.ini: bMedsigproEnabled = true");
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bNeuroEnabled || psMed->pvNeuro == nullptr)
        return QStringLiteral("medsigpro.ini: bNeuroEnabled = true");
    const tTovixAlgCoreNeuro* psNeuro = static_cast<const tTovixAlgCoreNeuro*>(psMed->pvNeuro);
    if (!psNeuro->bNeuroTremorAnalysisEnabled || psNeuro->psTremorAnalysis == nullptr)
        return QStringLiteral("medsigpro_neuro.ini: bNeuroTremorAnalysisEnabled = true");
    return QString();
}

// Built once, on the first call. The order is a contract: buildMedicalView and savePlotterFiles
// both use the position in this list as the index into mapPlotters, so reordering it would pair
// plots with other files.
const QStringList& TovixExoTremor::plotterFileNames()
{
    static const QStringList names = [] {
        QStringList list;
        // The position is 6 * domain + 2 * signal + side. For example 6 * 1 + 2 * 1 + 1 = 9 is
        // plotter_freq_emg_flex_right_liveview.ini.
        for (const char* pcDomain : {"time", "freq"})
            for (const char* pcSignal : {"acc", "emg_flex", "emg_ext"})
                for (const char* pcSide : {"left", "right"})
                    list << QStringLiteral("plotter_%1_%2_%3_liveview.ini")
                                .arg(QLatin1String(pcDomain), QLatin1String(pcSignal), QLatin1String(pcSide));
        return list;
    }();
    return names;
}

TovixExoTremor::TovixExoTremor(tTovixAlgCore* psCore, TovixExoTremorSettings* psSettings, QWidget* pParent)
    : QWidget(pParent), mpCore(psCore), mpSettings(psSettings)
{
    // Has to run before the first picture or icon from this resource file is loaded; a repeated
    // call by a second window does no harm.
    initTremorResources();
    int iRate = psSettings != nullptr ? psSettings->miRefreshRate : kTremorDefaultRefreshRate;
    // Zero would divide by zero below and a negative rate would give a negative interval, so both
    // are reported and replaced.
    if (iRate <= 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Tremor window: refresh rate %d refused; %d per second used.",
                             iRate, kTremorDefaultRefreshRate);
        iRate = kTremorDefaultRefreshRate;
    }
    mfRefreshIntervalMs = static_cast<float>(500.0 / iRate);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mpTremor = exoTremorFindModule(psCore);
    if (mpTremor == nullptr)
    {
        // Empty for its whole life; it says what feeds it.
        exoShowMissingData(this,
                           QStringLiteral("The tremor window leads a tremor examination and shows its signals: the "
                                          "tremor analysis of the neurology in the medical family."),
                           exoTremorGap(psCore));
        return;
    }

    buildControls();
    // An empty window has already returned above, so the settings only ever get a pointer to a
    // window whose controls exist.
    if (mpSettings != nullptr)
        mpSettings->mpWindow = this;
}

// The plot settings are saved in the destructor body because the child widgets are still alive
// here; QWidget deletes them afterwards. mpTremor serves only as the sign that plotters were
// built.
TovixExoTremor::~TovixExoTremor()
{
    if (mpTremor != nullptr)
        savePlotterFiles();
    // The pointer is cleared only while it still names this window, so a later window on the same
    // settings stays registered.
    if (mpSettings != nullptr && mpSettings->mpWindow == this)
        mpSettings->mpWindow = nullptr;
}

void TovixExoTremor::buildControls()
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    // Left column: the logo and the global controls.
    QVBoxLayout* pLeft = new QVBoxLayout();
    pLeft->setContentsMargins(0, 0, 0, 0);
    pLeft->setSpacing(6);
    pLayout->addLayout(pLeft);
    QGroupBox* pLogoBox = new QGroupBox(QStringLiteral("ZEL"), this);
    pLogoBox->setMinimumWidth(10);
    QVBoxLayout* pLogoLayout = new QVBoxLayout(pLogoBox);
    QLabel* pLogo = new QLabel(pLogoBox);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.gif")));
    pLogo->setAlignment(Qt::AlignCenter);
    pLogoLayout->addWidget(pLogo);
    pLeft->addWidget(pLogoBox);
    QGroupBox* pControls = new QGroupBox(QStringLiteral("Global controls"), this);
    // The size hint is asked for after the logo is in its box, so the column follows the logo but
    // is at least 140 wide: a hint of 100 gives 140, a hint of 180 stays 180. The logo box then
    // takes the same width.
    pControls->setFixedWidth(std::max(pLogoBox->sizeHint().width(), 140));
    pControls->setMinimumHeight(400);
    pControls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QVBoxLayout* pButtons = new QVBoxLayout(pControls);
    mpStart = tremorButton(":/res/start_button.gif", pControls);
    mpPause = tremorButton(":/res/tremor/pause_button.gif", pControls);
    mpStop = tremorButton(":/res/stop_button.gif", pControls);
    mpExit = tremorButton(":/res/exit_button.gif", pControls);
    for (QPushButton* p : {mpStart, mpPause, mpStop})
        pButtons->addWidget(p, 0, Qt::AlignTop | Qt::AlignHCenter);
    pButtons->addItem(new QSpacerItem(20, 200, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pButtons->addWidget(mpExit, 0, Qt::AlignBottom | Qt::AlignHCenter);
    pLeft->addWidget(pControls, 1);
    pLogoBox->setFixedWidth(pControls->width());
    setButtons(true, false, false);
    connect(mpStart, &QPushButton::clicked, this, &TovixExoTremor::startTovixProcessing);
    connect(mpPause, &QPushButton::clicked, this, &TovixExoTremor::pauseProcessing);
    connect(mpStop, &QPushButton::clicked, this, &TovixExoTremor::stopTovixProcessing);
    connect(mpExit, &QPushButton::clicked, this, &TovixExoTremor::shutdownTovix);

    // Right column: the two views.
    mpTabs = new TovixTabWidget(nullptr);
    mpTabs->setMovable(false);
    // Adding the tab widget to this window's layout also makes it a child of the window, which
    // then owns it.
    pLayout->addWidget(mpTabs, 1);
    QWidget* pPatient = new QWidget(mpTabs);
    QWidget* pMedical = new QWidget(mpTabs);
    mpTabs->addTab(pPatient, QStringLiteral("Patient view"));
    mpTabs->addTab(pMedical, QStringLiteral("Medical view"));
    mpTabs->setTabEnabled(0, mbPatientView);
    mpTabs->setTabEnabled(1, mbMedicalView);
    buildPatientView(pPatient);
    buildMedicalView(pMedical);
    // If the analysis is already active when the window is built, polling begins at once instead
    // of waiting for onProcessingStarted.
    if (TovixAlgCoreFieldLoad(&mpTremor->bActive))
        startRefreshTimer();
}

// Builds the task area as one grid column. The picture and both videos share row 1, the progress
// bar and the status text share row 3, and timerEvent decides what is visible.
void TovixExoTremor::buildPatientView(QWidget* pPage)
{
    QVBoxLayout* pPageLayout = new QVBoxLayout(pPage);
    QGroupBox* pTask = new QGroupBox(QStringLiteral("Task"), pPage);
    pTask->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pPageLayout->addWidget(pTask);
    QGridLayout* pGrid = new QGridLayout(pTask);
    mpPicture = new QLabel(pTask);
    mpPicture->setAlignment(Qt::AlignCenter);
    // The label must not take its size from its pixmap. showPicture scales the pixmap to the
    // label, so with a normal policy a large picture would set the minimum size and keep the
    // window from shrinking again.
    mpPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    mpPicture->setMinimumSize(1, 1);
    pGrid->addWidget(mpPicture, 1, 0);
    for (int i = 0; i < 2; ++i)
    {
        mapPlayer[i] = new QMediaPlayer(this, QMediaPlayer::VideoSurface);
        mapPlaylist[i] = new QMediaPlaylist(mapPlayer[i]);
        mapPlaylist[i]->addMedia(QUrl(QString::fromLatin1(kTremorVideos[i])));
        // The loop keeps the demonstration running for as long as the sequence stays in the
        // correction state.
        mapPlaylist[i]->setPlaybackMode(QMediaPlaylist::Loop);
        mapPlayer[i]->setPlaylist(mapPlaylist[i]);
        mapPlayer[i]->setNotifyInterval(20);
        mapVideo[i] = new QVideoWidget(pTask);
        mapVideo[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        mapPlayer[i]->setVideoOutput(mapVideo[i]);
        pGrid->addWidget(mapVideo[i], 1, 0);
        mapVideo[i]->hide();
    }
    mpPrompt = new QLabel(pTask);
    mpPrompt->setFrameStyle(QFrame::NoFrame);
    mpPrompt->setContentsMargins(0, 5, 0, 5);
    mpPrompt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mpPrompt->setAlignment(Qt::AlignCenter);
    mpPrompt->setWordWrap(true);
    pGrid->addWidget(mpPrompt, 2, 0);
    mpProgress = new QProgressBar(pTask);
    // The maximum is the recording time less half a second, cut to an integer: 10 s gives 9.5 and
    // then 9. The bar is thus full once the elapsed time, also cut, reaches 9, and Qt ignores a
    // later value of 10.
    mpProgress->setMinimum(0);
    // Read once: whole seconds of the recording.
    mpProgress->setMaximum(static_cast<int>(TovixAlgCoreFieldLoad(&mpTremor->fRecordingTime) - 0.5f));
    mpProgress->setValue(0);
    mpProgress->setTextVisible(false);
    mpProgress->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(mpProgress, 3, 0);
    mpProgress->hide();
    mpStatus = new QLabel(pTask);
    mpStatus->setFont(QFont(QStringLiteral("Arial"), 15));
    // Added after the bar in the same cell, so the text lies on top of it; that is why the bar
    // shows no text of its own.
    pGrid->addWidget(mpStatus, 3, 0, Qt::AlignCenter);
    pGrid->setRowStretch(1, 43);
    pGrid->setRowStretch(2, 15);
    pGrid->setRowStretch(3, 3);
}

// Builds two domain pages, each with six live plots above a row of analysis boxes. Plots 0 to 5
// belong to the time domain, 6 to 11 to the frequency domain.
void TovixExoTremor::buildMedicalView(QWidget* pPage)
{
    QVBoxLayout* pPageLayout = new QVBoxLayout(pPage);
    TovixTabWidget* pDomains = new TovixTabWidget(nullptr);
    pDomains->setMovable(false);
    pPageLayout->addWidget(pDomains);
    const char* const apcTitles[2] = {"Time Domain", "Frequency Domain"};
    const char* const apcAnalysis[2][4] = {{"Intensity", "Regularity", "Relation to Rest Position", "Asymmetry"},
                                           {"Tremor Frequency", "Peak Power", "TSI", "Bandwidth"}};
    const QStringList& files = plotterFileNames();
    for (int d = 0; d < 2; ++d)
    {
        QWidget* pDomain = new QWidget(pDomains);
        pDomains->addTab(pDomain, QString::fromLatin1(apcTitles[d]));
        pDomains->setTabEnabled(d, d == 0 ? mbPatientView : mbMedicalView);
        QGridLayout* pGrid = new QGridLayout(pDomain);
        QGroupBox* pLive = new QGroupBox(QStringLiteral("Live View"), pDomain);
        QGridLayout* pPlots = new QGridLayout(pLive);
        for (int k = 0; k < 6; ++k)
        {
            TovixPlotterGui* pPlot = new TovixPlotterGui(files[6 * d + k]);
            pPlot->setParent(pLive);
            // Signals run down the rows and sides across the columns: k = 3 lands in row 1, column
            // 1, the right-hand plot of the second signal.
            pPlots->addWidget(pPlot, k / 2, k % 2);
            mapPlotters[6 * d + k] = pPlot;
            if (d == 0)
            {
                // Only the time domain plots get an error label. It shares the plot's cell, is
                // added later and so lies above it, and starts hidden.
                QLabel* pError = new QLabel(QStringLiteral("Fehlermeldung"), pLive);
                pError->setStyleSheet(QStringLiteral("color: rgb(255,0,0)"));
                pError->setContentsMargins(150, 0, 0, 30);
                pPlots->addWidget(pError, k / 2, k % 2);
                pError->hide();
                mapErrorLabels[k] = pError;
            }
        }
        pGrid->addWidget(pLive, 0, 0);
        QGroupBox* pAnalysis = new QGroupBox(QStringLiteral("Analysis"), pDomain);
        QHBoxLayout* pBoxes = new QHBoxLayout(pAnalysis);
        for (const char* pcTitle : apcAnalysis[d])
        {
            QGroupBox* pBox = new QGroupBox(QString::fromLatin1(pcTitle), pAnalysis);
            pBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            pBoxes->addWidget(pBox);
        }
        pGrid->addWidget(pAnalysis, 1, 0);
        pGrid->setRowStretch(0, 4);
        pGrid->setRowStretch(1, 1);
    }
}

// Writes the current settings of each existing plotter to its file and returns true only if all
// writes succeed. The file name is appended directly to the folder, so the configured path has to
// end with a separator.
bool TovixExoTremor::savePlotterFiles() const
{
    const QString folder = QString::fromUtf8(TovixAlgCoreGetConfigPath());
    bool bAll = true;
    // The write stands left of the && on purpose: with bAll first, one failed file would stop all
    // later ones from being written.
    for (int i = 0; i < 12; ++i)
        if (mapPlotters[i] != nullptr)
            bAll = writeIniFile(folder + plotterFileNames()[i], mapPlotters[i]->settingsIniText()) && bAll;
    return bAll;
}

void TovixExoTremor::startRefreshTimer()
{
    // One timer at a time, whatever the order of starts and stops.
    if (miTimerId != 0)
        killTimer(miTimerId);
    // An id of 0 means that no timer runs, which is also what startTimer returns when it fails.
    miTimerId = startTimer(static_cast<int>(mfRefreshIntervalMs), Qt::CoarseTimer);
}

// Loads and scales the picture anew on each call, so it follows the label's size after a resize by
// the next tick. A resource that cannot be loaded gives a null pixmap, which is set unscaled and
// leaves the label blank.
void TovixExoTremor::showPicture(const QString& resource)
{
    mqPicture = resource;
    const QPixmap picture(resource);
    mpPicture->setPixmap(picture.isNull() ? picture
                                          : picture.scaled(mpPicture->size(), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
}

void TovixExoTremor::setPrompt(const QString& text)
{
    QFont font(QStringLiteral("Times"), 15);
    font.setBold(true);
    mpPrompt->setFont(font);
    mpPrompt->setText(text);
}

void TovixExoTremor::clearStatus()
{
    mpStatus->clear();
    mpProgress->setValue(0);
}

// Shows the video over the picture at the picture's size. The timer calls this on each tick of
// states 7 and 8, so play is called only when the player is not already playing.
void TovixExoTremor::showCorrectionVideo(int i)
{
    mapVideo[i]->resize(mpPicture->size());
    mapVideo[i]->show();
    if (mapPlayer[i]->state() != QMediaPlayer::PlayingState)
        mapPlayer[i]->play();
}

// Unlike the plain hide in timerEvent, this also stops the players, so the next correction video
// begins from its start.
void TovixExoTremor::hideVideos()
{
    for (int i = 0; i < 2; ++i)
    {
        mapVideo[i]->hide();
        mapPlayer[i]->stop();
    }
}

// Exit is left out, so it stays usable in every state.
void TovixExoTremor::setButtons(bool bStart, bool bPause, bool bStop)
{
    mpStart->setEnabled(bStart);
    mpPause->setEnabled(bPause);
    mpStop->setEnabled(bStop);
}

// Each tick applies the whole display for the current state instead of only the change. A state
// passed between two ticks therefore costs nothing, but every call in the switch must bear being
// repeated.
void TovixExoTremor::timerEvent(QTimerEvent* pEvent)
{
    // Timers of other owners go to the base class, and so does everything in an empty window.
    if (mpTremor == nullptr || pEvent->timerId() != miTimerId)
    {
        QWidget::timerEvent(pEvent);
        return;
    }
    if (mapPlotters[0] != nullptr)
        mapPlotters[0]->update();
    tTovixAlgCoreNeuroTremorAnalysis* ps = mpTremor;
    // Seconds spent in the current state: a sequence time of 12.5 and a state start of 9.0 give
    // 3.5, and the bar gets 3.
    const float fElapsed = TovixAlgCoreFieldLoad(&ps->fSequenceTime) - TovixAlgCoreFieldLoad(&ps->fStateStartTime);
    const int iProgress = static_cast<int>(fElapsed);
    switch (TovixAlgCoreFieldLoad(&ps->iSequenceState))
    {
    case 0:
        clearStatus();
        showPicture(QString::fromLatin1(kTremorRestPicture));
        mpProgress->show();
        mpPrompt->setFrameStyle(QFrame::Box);
        setPrompt(tremorPromptP1());
        break;
    case 1:
        showPicture(QString::fromLatin1(kTremorRestPicture));
        mpPicture->show();
        mpProgress->show();
        mpPrompt->show();
        mpPrompt->setFrameStyle(QFrame::Box);
        setPrompt(tremorPromptP1());
        break;
    // No picture is set here: the one from the preceding instruction stays up during the
    // recording.
    case 2:
        mpStatus->setText(QStringLiteral("Recording..."));
        setPrompt(tremorPromptP2());
        mpProgress->setValue(iProgress);
        break;
    case 3:
    case 5:
        clearStatus();
        setPrompt(tremorPromptP1());
        mpPicture->show();
        showPicture(QString::fromLatin1(TovixAlgCoreFieldLoad(&ps->iSequenceState) == 3 ? kTremorHoldPicture
                                                                                         : kTremorWeightPicture));
        break;
    // A correction video may still cover the picture, so both are hidden before recording goes on;
    // their players run on until hideVideos stops them.
    case 4:
    case 6:
        mpPicture->show();
        for (QVideoWidget* p : mapVideo)
            p->hide();
        setPrompt(tremorPromptP2());
        showPicture(QString::fromLatin1(TovixAlgCoreFieldLoad(&ps->iSequenceState) == 4 ? kTremorHoldPicture
                                                                                         : kTremorWeightPicture));
        mpStatus->setText(QStringLiteral("Recording..."));
        mpProgress->setValue(iProgress);
        break;
    case 7:
        setPrompt(tremorPromptP3());
        showCorrectionVideo(0);
        break;
    case 8:
        setPrompt(tremorPromptP3());
        showCorrectionVideo(1);
        break;
    // Countdown before a recording resumes. iReturnState tells which instruction the sequence goes
    // back to and so which picture to show; for a value other than 3 or 5 the present picture
    // stays.
    case 9:
    {
        mpPicture->show();
        for (QVideoWidget* p : mapVideo)
            p->hide();
        const int iReturn = TovixAlgCoreFieldLoad(&ps->iReturnState);
        if (iReturn == 3)
            showPicture(QString::fromLatin1(kTremorHoldPicture));
        else if (iReturn == 5)
            showPicture(QString::fromLatin1(kTremorWeightPicture));
        // The longest time is tested first. Elapsed 0.4 s shows 3, 1.0 s shows 2 and 2.0 s shows
        // 1; exactly 0.5 still shows 3 and exactly 1.5 still shows 2.
        const char* pcCount = fElapsed > 1.5f ? "1" : fElapsed > 0.5f ? "2" : "3";
        setPrompt(QStringLiteral("Aufnahme startet in: ") + QLatin1String(pcCount));
        break;
    }
    // The sequence has ended: status and bar are cleared and only Start is offered. The timer
    // keeps ticking until onProcessingStopped.
    case 10:
        clearStatus();
        setButtons(true, false, false);
        break;
    default:
        break;
    }
}

void TovixExoTremor::onProcessingStarted()
{
    if (mpTremor == nullptr)
        return;
    startRefreshTimer();
    // Restarts the six time domain plots only; indices 6 to 11 are left as they are.
    for (int i = 0; i < 6; ++i)
        mapPlotters[i]->restartPlot();
    // The frame boundary clears iPaused and times the current state afresh.
    TovixAlgCoreNeuroTremorAnalysisRequest(mpTremor, TOVIX_TREMOR_REQUEST_START);
    setButtons(false, true, true);
}

// Ends the polling, so the last display stays. The id is reset because startRefreshTimer would
// otherwise try to kill a timer that is already gone.
void TovixExoTremor::onProcessingStopped()
{
    if (miTimerId != 0)
        killTimer(miTimerId);
    miTimerId = 0;
}

// Only sends the notice. Timer, plots, start request and buttons follow in onProcessingStarted, so
// the window does not show a running examination before processing has started.
void TovixExoTremor::startTovixProcessing()
{
    if (mpTremor != nullptr)
        TovixAlgCoreNotifyGui("Tovix.System.Start");
}

void TovixExoTremor::pauseProcessing()
{
    if (mpTremor == nullptr)
        return;
    // Read before the request, because the request moves the sequence back and the tidying below
    // depends on the state that was interrupted.
    const int iState = TovixAlgCoreFieldLoad(&mpTremor->iSequenceState);
    // The next frame moves the sequence back to the instruction of the
    // interrupted posture (and sets iPaused); a frame still running now
    // cannot undo that.
    TovixAlgCoreNeuroTremorAnalysisRequest(mpTremor, TOVIX_TREMOR_REQUEST_PAUSE);
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    // States 2, 4 and 6 are recordings, whose text and bar would otherwise stay up during the
    // pause; states 7 and 8 have a video to take away instead.
    if (iState == 2 || iState == 4 || iState == 6)
        clearStatus();
    if (iState == 7 || iState == 8)
    {
        hideVideos();
        mpPicture->show();
    }
    // Stop remains enabled, so a paused examination can be either resumed or given up.
    setButtons(true, false, true);
}

void TovixExoTremor::stopTovixProcessing()
{
    if (mpTremor == nullptr)
        return;
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    // The next frame clears the sequence; the one after starts a new
    // examination once processing is started again.
    TovixAlgCoreNeuroTremorAnalysisRequest(mpTremor, TOVIX_TREMOR_REQUEST_STOP);
    // Done whatever the state was, so the next examination begins with the picture in view and no
    // video over it. The bar stays hidden until state 0 or 1 shows it again.
    hideVideos();
    for (QWidget* p : {static_cast<QWidget*>(mpPicture), static_cast<QWidget*>(mpPrompt),
                       static_cast<QWidget*>(mpStatus)})
        p->show();
    mpProgress->hide();
    setButtons(true, false, false);
}

void TovixExoTremor::resetTovixProcessing()
{
    if (mpTremor != nullptr)
        TovixAlgCoreNotifyGui("Tovix.System.Reset");
}

// Asks for the exit by notice only; the window does not close itself here.
void TovixExoTremor::shutdownTovix()
{
    if (mpTremor != nullptr)
        TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

// The window does not change its own size: it emits the signal, leaves the switch to whoever is
// connected, and then lets the base class handle the event.
void TovixExoTremor::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    QWidget::mouseDoubleClickEvent(pEvent);
}

TabTovixExoTremor::TabTovixExoTremor(TovixExoTremorSettings* psSettings, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_levelmeter_overview.html")),
      mpSettings(psSettings)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QGroupBox* pBox = new QGroupBox(tr("Tremor preferences"), this);
    pBox->setMinimumHeight(200);
    pBox->setFixedWidth(300);
    QGridLayout* pGrid = new QGridLayout(pBox);
    pGrid->addWidget(new QLabel(QStringLiteral("DUMMY:"), pBox), 0, 0);
    pGrid->addWidget(new QLabel(QStringLiteral("DUMMY2:"), pBox), 1, 0);
    pGrid->addWidget(new QLabel(QStringLiteral("DUMMY3"), pBox), 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("DUMMY4"), pBox), 1, 1);
    // This spacer and the one after the box take up the spare room, so the box keeps its width of
    // 300 at the top left.
    pGrid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    pLayout->addWidget(pBox, 0, Qt::AlignLeft | Qt::AlignTop);
    pLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}
