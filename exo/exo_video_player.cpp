// The video player window and its preferences tab.

#include "exo/exo_video_player.h"

#include "exo/exo_settings.h"
#include "exo/exo_video_values.h"

#include "core/ambsim/ambsim.h"
#include "core/ambsim/vidplay.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

// The window and the tab both come here, so whichever is built first makes the player and the
// other shares it. The record keeps ownership; callers must not delete the pointer.
QMediaPlayer* exoVideoPlayerOf(TovixExoVideoSettings* psSettings)
{
    if (!psSettings->pPlayer)
        psSettings->pPlayer = std::make_shared<QMediaPlayer>(nullptr, QMediaPlayer::VideoSurface);
    return psSettings->pPlayer.get();
}

TovixExoVideoPlayer::TovixExoVideoPlayer(tTovixAlgCore* psCore, TovixExoVideoSettings* psSettings,
                                         bool* pbFullscreen, QWidget* pParent)
    : QWidget(pParent), m_psSettings(psSettings),
      m_psAmbsim(psCore != nullptr ? psCore->psAmbsim : nullptr), m_pPlayer(exoVideoPlayerOf(psSettings)),
      m_pbFullscreen(pbFullscreen)
{
    // Publishes the video control to the tab through the record. Without an ambience simulation it
    // stays null, and then writeState() writes nothing and the tab ignores requests.
    m_psSettings->psVidplay = m_psAmbsim != nullptr ? m_psAmbsim->psVidplay : nullptr;

    m_pVideo = new QVideoWidget(this);
    m_pVideo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pPaused = new QLabel(this);
    const QPixmap paused(QStringLiteral(":/res/tovix_video_playback_paused.gif"));
    if (paused.isNull())
        m_pPaused->setText(tr("Paused"));
    else
        m_pPaused->setPixmap(paused);
    m_pPaused->setAlignment(Qt::AlignCenter);
    m_pPaused->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pStack = new QStackedWidget(this);
    m_pStack->addWidget(m_pPaused);
    m_pStack->addWidget(m_pVideo);
    // Page 0 is the paused picture and page 1 the video: play() switches to 1 and stop() back to
    // 0.
    m_pStack->setCurrentIndex(0);
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pStack);

    m_pPlayer->setVideoOutput(m_pVideo);
    m_pPlayer->setMuted(true);

    // Starts the file again at its end, also when no repeat timer runs because there is no loop
    // length.
    m_playlist.setPlaybackMode(QMediaPlaylist::Loop);
    if (m_psSettings->Vidfile.isEmpty())
        writeState(TOVIX_VIDPLAY_ERROR);
    else
    {
        m_playlist.addMedia(QUrl::fromLocalFile(m_psSettings->Vidfile));
        m_pPlayer->setPlaylist(&m_playlist);
        m_currentFile = m_psSettings->Vidfile;
        writeState(TOVIX_VIDPLAY_READY);
    }
    TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_PAGE);

    m_pSeekTimer = new QTimer(this);
    // Qt's default coarse timers may be off by 5 percent, which is 500 ms on a 10 s loop; precise
    // ones aim at the millisecond.
    m_pSeekTimer->setTimerType(Qt::PreciseTimer);
    m_pRepeatTimer = new QTimer(this);
    m_pRepeatTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pSeekTimer, &QTimer::timeout, this, &TovixExoVideoPlayer::seek);
    connect(m_pRepeatTimer, &QTimer::timeout, this, &TovixExoVideoPlayer::repeat);
}

TovixExoVideoPlayer::~TovixExoVideoPlayer()
{
    // The player outlives the window: it must not keep our output or playlist.
    m_pPlayer->stop();
    m_pPlayer->setVideoOutput(static_cast<QVideoWidget*>(nullptr));
    m_pPlayer->setPlaylist(nullptr);
    // From here on the tab finds no video control and drops requests, as there is no window left
    // to carry them out.
    m_psSettings->psVidplay = nullptr;
}

void TovixExoVideoPlayer::writeState(int iWord)
{
    if (m_psSettings->psVidplay != nullptr)
        TovixAlgCoreFieldStore(&m_psSettings->psVidplay->iVideoPlayerState, iWord);
}

// Starts the video with the processing only when there is no ambience simulation. The state test
// matters because play() is a toggle and would pause a video that already plays.
void TovixExoVideoPlayer::onProcessingStarted()
{
    if (m_psAmbsim == nullptr && m_pPlayer->state() != QMediaPlayer::PlayingState)
        play();
}

void TovixExoVideoPlayer::onProcessingStopped()
{
    stop();
}

// Takes the file name from the record when the ambience side asked for the open (the tab has put
// it there), otherwise from setChosenFile() or the dialog. Returns 0 when a file was set and -1
// when the name is empty.
T_INT TovixExoVideoPlayer::openFile()
{
    const tTovixAlgCoreAmbsimVidplay* psVid = m_psSettings->psVidplay;
    QString name;
    if (psVid != nullptr && TovixAlgCoreFieldLoad(&psVid->iVideoPlayerState) == TOVIX_VIDPLAY_OPEN_FILE)
        name = m_psSettings->Vidfile;
    else
    {
        if (!m_bChosenGiven)
            m_chosenFile = QFileDialog::getOpenFileName(this, tr("Open Video"), QDir::homePath());
        // A name given by setChosenFile() serves one open; the next one shows the dialog again.
        m_bChosenGiven = false;
        name = m_chosenFile;
    }
    // Set before the test, so a cancelled dialog leaves no current file and play() then only
    // reports that. The playlist and the record's file name keep their old values.
    m_currentFile = name;
    if (m_currentFile.isEmpty())
    {
        TovixAlgCoreMessage("Video player: No video file specified.", 2);
        writeState(TOVIX_VIDPLAY_ERROR);
        TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_PAGE);
        return -1;
    }
    // The old entry goes before the new one is added; otherwise loop mode would play both files in
    // turn.
    m_playlist.removeMedia(0);
    m_playlist.addMedia(QUrl::fromLocalFile(m_currentFile));
    m_pPlayer->setPlaylist(&m_playlist);
    m_psSettings->Vidfile = m_currentFile;
    writeState(TOVIX_VIDPLAY_READY);
    TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_PAGE);
    return 0;
}

// Works as a toggle: it pauses a playing video, resumes a paused one and starts a stopped one. The
// video page is shown in each case, so a paused video keeps its picture on screen.
T_INT TovixExoVideoPlayer::play()
{
    m_pStack->setCurrentIndex(1);
    if (m_currentFile.isEmpty())
        TovixAlgCoreMessage("Video player: No video file specified.", 2);
    else
    {
        switch (m_pPlayer->state())
        {
        case QMediaPlayer::PlayingState:
            m_pPlayer->pause();
            // Must be read before the timer is stopped, as a stopped timer reports -1. Pausing
            // 4000 ms into a 10000 ms loop keeps 6000, and resuming starts the timer with that. If
            // no repeat was running, the -1 keeps the resume from starting one.
            m_fRemainingRepeatMs = float(m_pRepeatTimer->remainingTime());
            m_pRepeatTimer->stop();
            writeState(TOVIX_VIDPLAY_WAITING);
            break;
        case QMediaPlayer::PausedState:
            m_pPlayer->play();
            if (m_fRemainingRepeatMs >= 0.0f)
                m_pRepeatTimer->start(int(m_fRemainingRepeatMs));
            writeState(TOVIX_VIDPLAY_RUNNING);
            break;
        case QMediaPlayer::StoppedState:
            m_pPlayer->play();
            // Only a video control gives a segment to jump to: seek() follows once, 1000 ms after
            // the start. Without one the file plays from its beginning.
            if (m_psSettings->psVidplay != nullptr)
            {
                writeState(TOVIX_VIDPLAY_RUNNING);
                m_pSeekTimer->setSingleShot(true);
                m_pSeekTimer->start(1000);
            }
            break;
        }
    }
    TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_PAGE);
    return 0;
}

// The time by which the FFT length exceeds the frame shift, cut to whole milliseconds: (1024 -
// 256) / 44100 s gives 17. The rate test also prevents a division by zero.
int TovixExoVideoPlayer::latencyMs() const
{
    const tTovixAlgCoreAmbsimVidplay* psVid = m_psSettings->psVidplay;
    if (psVid == nullptr || m_psAmbsim == nullptr || psVid->fSampleRate <= 0.0f)
        return 0;
    return int(float(m_psAmbsim->iFftSize - psVid->iFrameshift) / psVid->fSampleRate * 1000.0f);
}

// The ambience position less the latency, in milliseconds: 250 - 17 = 233. It is negative while
// the position is smaller than the latency.
int TovixExoVideoPlayer::offsetNow() const
{
    const tTovixAlgCoreAmbsimVidplay* psVid = m_psSettings->psVidplay;
    const int iPosition = psVid != nullptr ? TovixAlgCoreFieldLoad(&psVid->iPositionMs) : 0;
    return iPosition - latencyMs();
}

// Moves the video to the segment start plus the current offset and starts the repeat timer.
// Duration and segment come from the record, where the tab's durationChanged() puts them, so that
// must have run for the current file.
T_INT TovixExoVideoPlayer::seek()
{
    m_pSeekTimer->stop();
    m_iOffset = offsetNow();
    TovixExoVideoSegment segment{m_psSettings->fSegmentLength, m_psSettings->fSegmentStart};
    if (exoVideoSegmentFits(m_psSettings->iDurationMs, segment))
    {
        // The segment start is in seconds and the offset in milliseconds: 12.5 s and 233 ms give
        // position 12733.
        m_pPlayer->setPosition(qint64(segment.fStart * 1000.0f) + m_iOffset);
        const tTovixAlgCoreAmbsimVidplay* psVid = m_psSettings->psVidplay;
        const int iLoop = psVid != nullptr ? TovixAlgCoreFieldLoad(&psVid->iLengthMs) : 0;
        if (iLoop > 0)
            m_pRepeatTimer->start(iLoop);
        return 0;
    }
    m_pPlayer->stop();
    TovixAlgCoreMessage("Video player: Seeking out of range.", 3);
    return -1;
}

// Jumps back to the segment start at the end of each loop. The offset is taken anew each time, so
// a drift between video and ambience does not add up over the loops.
void TovixExoVideoPlayer::repeat()
{
    m_iOffset = offsetNow();
    m_pPlayer->setPosition(qint64(m_psSettings->fSegmentStart * 1000.0f) + m_iOffset);
    const tTovixAlgCoreAmbsimVidplay* psVid = m_psSettings->psVidplay;
    const int iLoop = psVid != nullptr ? TovixAlgCoreFieldLoad(&psVid->iLengthMs) : 0;
    // Sets the full loop length again, because after a pause the timer was running with only the
    // remaining time.
    if (iLoop > 0)
        m_pRepeatTimer->start(iLoop);
}

void TovixExoVideoPlayer::stop()
{
    m_pPlayer->stop();
    // Both timers must end with the playback, or a pending seek or repeat would still move the
    // position of the stopped player.
    m_pSeekTimer->stop();
    m_pRepeatTimer->stop();
    m_bPictureHidden = false;
    // Comes before the page change, so that the stack has the last word on which page is visible.
    // With the flag cleared as well, the next play shows the picture.
    m_pVideo->setVisible(true);
    m_pStack->setCurrentIndex(0);
    writeState(TOVIX_VIDPLAY_READY);
    TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_PAGE);
}

void TovixExoVideoPlayer::updateParams()
{
    // The command runs once: clearing it keeps a later settings change from
    // replaying it (a replayed play would pause the video).
    const int iCommand = m_psSettings->iCommand;
    // Cleared before the command runs, not after: the file dialog in openFile() has its own event
    // loop, and an update arriving meanwhile must find -1 here. A command set meanwhile is not
    // wiped either.
    m_psSettings->iCommand = -1;
    switch (iCommand)
    {
    case TOVIX_EXO_VIDEO_OPEN: openFile(); break;
    case TOVIX_EXO_VIDEO_PLAY: play(); break;
    case TOVIX_EXO_VIDEO_STOP: stop(); break;
    case TOVIX_EXO_VIDEO_HIDE: hidescreen(); break;
    case TOVIX_EXO_VIDEO_ERROR: handleError(); break;
    default: break;
    }
}

void TovixExoVideoPlayer::handleError()
{
    char pcText[256];
    // The Latin-1 copy of the text is a temporary that lives until the end of this statement, so
    // its pointer may be used here but not kept.
    TovixAlgCoreFormatString(pcText, int(sizeof(pcText)), "Video Player: %s",
                             m_pPlayer->errorString().toLatin1().constData());
    TovixAlgCoreMessage(pcText, 3);
    // Takes the failing entry out, so that loop mode does not try it again. The index is -1 when
    // there is no current entry.
    if (m_playlist.currentIndex() >= 0)
        m_playlist.removeMedia(m_playlist.currentIndex());
}

// Toggles the picture only; the player and its timers run on. Showing it again reports the running
// state, while hiding leaves the state word as it is.
void TovixExoVideoPlayer::hidescreen()
{
    // The flag, not the widget's own state: the stack hides and shows its
    // pages too, and a window not yet shown has every child hidden.
    m_bPictureHidden = !m_bPictureHidden;
    m_pVideo->setVisible(!m_bPictureHidden);
    if (!m_bPictureHidden)
        writeState(TOVIX_VIDPLAY_RUNNING);
    TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_PAGE);
}

void TovixExoVideoPlayer::mouseDoubleClickEvent(QMouseEvent*)
{
    emit toggleFullscreen();
}

// Connects the controls to the shared player itself, not to the window, so time, slider and icons
// follow playback even when the player was started elsewhere.
TabTovixExoVideoPlayer::TabTovixExoVideoPlayer(TovixExoVideoSettings* psSettings, TovixWidget* pParentTovixWidget,
                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_videoplayer_overview.html")),
      m_psSettings(psSettings)
{
    QVBoxLayout* pOuter = new QVBoxLayout(this);
    pOuter->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QGroupBox* pGroup = new QGroupBox(tr("Video player preferences"), this);
    pGroup->setMaximumSize(700, 80);
    pOuter->addWidget(pGroup);
    QHBoxLayout* pRow = new QHBoxLayout(pGroup);
    m_pOpen = new QPushButton(tr("Open..."), pGroup);
    m_pPlay = new QPushButton(pGroup);
    m_pPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_pStop = new QPushButton(pGroup);
    m_pStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_pHide = new QPushButton(tr("Hide Video"), pGroup);
    m_pHide->setEnabled(false);
    m_pTime = new QLabel(pGroup);
    m_pSlider = new QSlider(Qt::Horizontal, pGroup);
    // The slider cannot be moved until durationChanged() sets the real range.
    m_pSlider->setRange(0, 0);
    for (QWidget* p : {static_cast<QWidget*>(m_pOpen), static_cast<QWidget*>(m_pPlay),
                       static_cast<QWidget*>(m_pStop), static_cast<QWidget*>(m_pHide),
                       static_cast<QWidget*>(m_pTime), static_cast<QWidget*>(m_pSlider)})
        pRow->addWidget(p);

    QMediaPlayer* pPlayer = exoVideoPlayerOf(psSettings);
    connect(pPlayer, &QMediaPlayer::stateChanged, this, &TabTovixExoVideoPlayer::mediaStateChanged);
    connect(pPlayer, &QMediaPlayer::positionChanged, this,
            [this](qint64 iPosition) { positionChanged(qlonglong(iPosition)); });
    connect(pPlayer, &QMediaPlayer::durationChanged, this,
            [this](qint64 iDuration) { durationChanged(qlonglong(iDuration)); });
    // The name error is both a getter and a signal in QMediaPlayer, so the overload has to be
    // chosen.
    connect(pPlayer, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            &TabTovixExoVideoPlayer::slotError);
    // sliderMoved comes only from the user's dragging. valueChanged would also answer
    // positionChanged() and send each playback step back to the player as a seek.
    connect(m_pSlider, &QSlider::sliderMoved, this, &TabTovixExoVideoPlayer::setPosition);
    connect(m_pOpen, &QPushButton::clicked, this, &TabTovixExoVideoPlayer::slotButtonOpenPressed);
    connect(m_pPlay, &QPushButton::clicked, this, &TabTovixExoVideoPlayer::slotButtonPlayPressed);
    connect(m_pStop, &QPushButton::clicked, this, &TabTovixExoVideoPlayer::slotButtonStopPressed);
    connect(m_pHide, &QPushButton::clicked, this, &TabTovixExoVideoPlayer::slotButtonHidePressed);
}

void TabTovixExoVideoPlayer::command(int iCommand)
{
    // The command must be in the record before the signal goes out, because a directly connected
    // receiver reads it during the emit.
    m_psSettings->iCommand = iCommand;
    emit paramsChanged();
}

// The request text is not used; the shared word tells what is wanted. States the window itself
// writes, such as ready or running, match no case, so its own reports do not come back as
// commands.
void TabTovixExoVideoPlayer::handleUpdateRequest(const QString&)
{
    tTovixAlgCoreAmbsimVidplay* psVid = m_psSettings->psVidplay;
    if (psVid == nullptr)
        return;
    switch (TovixAlgCoreFieldLoad(&psVid->iVideoPlayerState))
    {
    case TOVIX_VIDPLAY_OPEN_FILE:
        // The length is bounded by the buffer size, so a name that fills the buffer without a
        // terminating zero is not read past its end. The name has to be stored before the command,
        // since openFile() takes it from the record.
        m_psSettings->Vidfile = QString::fromLocal8Bit(psVid->pcFileName,
                                                       int(qstrnlen(psVid->pcFileName, TOVIX_VIDPLAY_NAME_SIZE)));
        command(TOVIX_EXO_VIDEO_OPEN);
        break;
    case TOVIX_VIDPLAY_START: command(TOVIX_EXO_VIDEO_PLAY); break;
    case TOVIX_VIDPLAY_STOP: command(TOVIX_EXO_VIDEO_STOP); break;
    case TOVIX_VIDPLAY_HIDE: command(TOVIX_EXO_VIDEO_HIDE); break;
    default: break;
    }
}

void TabTovixExoVideoPlayer::slotParamsChanged() { emit paramsChanged(); }
void TabTovixExoVideoPlayer::slotButtonOpenPressed() { command(TOVIX_EXO_VIDEO_OPEN); }
void TabTovixExoVideoPlayer::slotButtonPlayPressed() { command(TOVIX_EXO_VIDEO_PLAY); }
void TabTovixExoVideoPlayer::slotButtonStopPressed() { command(TOVIX_EXO_VIDEO_STOP); }
void TabTovixExoVideoPlayer::slotError() { command(TOVIX_EXO_VIDEO_ERROR); }

void TabTovixExoVideoPlayer::slotButtonHidePressed()
{
    m_psSettings->iCommand = TOVIX_EXO_VIDEO_HIDE;
    // The label names what the next press does, so it changes with each press. mediaStateChanged()
    // sets it back on a stop, just as stop() shows the picture again.
    m_pHide->setText(m_pHide->text() == tr("Show Video") ? tr("Hide Video") : tr("Show Video"));
    emit paramsChanged();
}

void TabTovixExoVideoPlayer::positionChanged(qlonglong position)
{
    m_pSlider->setValue(int(position));
    // The label counts whole seconds: 65400 ms is shown as 65 s.
    updatetime(position / 1000);
}

void TabTovixExoVideoPlayer::setPosition(int position)
{
    // Goes straight to the player without a command, so the state word and the repeat timer are
    // not touched.
    exoVideoPlayerOf(m_psSettings)->setPosition(position);
}

// Runs when the player reports the length of a file, and prepares what seek() needs: the duration
// and, if there is a video control, the segment between its positions A and B. Without one the
// segment values stay as they were.
void TabTovixExoVideoPlayer::durationChanged(qlonglong duration)
{
    m_psSettings->iDurationMs = duration;
    m_iTotalSeconds = duration / 1000;
    if (const tTovixAlgCoreAmbsimVidplay* psVid = m_psSettings->psVidplay)
    {
        const TovixExoVideoSegment segment = exoVideoSegment(duration, psVid->iPosAinSeconds, psVid->iPosBinSeconds);
        m_fSegmentLength = segment.fLength;
        m_psSettings->fSegmentLength = segment.fLength;
        m_psSettings->fSegmentStart = segment.fStart;
    }
    // As an int the range holds about 24.8 days of milliseconds.
    m_pSlider->setRange(0, int(duration));
}

void TabTovixExoVideoPlayer::updatetime(qlonglong currentInfo)
{
    m_pTime->setText(exoVideoTimeLabel(currentInfo, m_iTotalSeconds));
}

// Follows the player's real state, whoever changed it. The icon shows what a press would do, as
// play() is a toggle, and hiding is offered only while the video plays.
void TabTovixExoVideoPlayer::mediaStateChanged(QMediaPlayer::State state)
{
    switch (state)
    {
    case QMediaPlayer::StoppedState:
        m_pPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        m_pHide->setText(tr("Hide Video"));
        m_pHide->setEnabled(false);
        break;
    case QMediaPlayer::PlayingState:
        m_pPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
        m_pHide->setEnabled(true);
        break;
    case QMediaPlayer::PausedState:
        m_pPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        m_pHide->setEnabled(false);
        break;
    }
}
