#ifndef TOVIX_EXO_EXO_VIDEO_PLAYER_H
#define TOVIX_EXO_EXO_VIDEO_PLAYER_H
// The video player window of the extra window and its preferences tab.  One
// video plays muted and looping; it is driven by the tab or by the ambience
// simulation's video control, whose shared word also carries the window's
// state back.  Both sides write a command into the shared record; the host
// calls updateParams(), which executes it once and clears it, so that a later
// settings change does not replay it.  GUI thread only.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTimer;
class QVideoWidget;
class TovixExoWindow;
struct TovixExoVideoSettings;
struct tTovixAlgCore;
struct tTovixAlgCoreAmbsim;

// Commands of the window (the record's iCommand).
enum TovixExoVideoCommand
{
    TOVIX_EXO_VIDEO_OPEN = 0,
    TOVIX_EXO_VIDEO_PLAY = 1,
    TOVIX_EXO_VIDEO_STOP = 3,
    TOVIX_EXO_VIDEO_HIDE = 4,
    TOVIX_EXO_VIDEO_ERROR = 5
};

// The record's player, made on first use.
QMediaPlayer* exoVideoPlayerOf(TovixExoVideoSettings* psSettings);

class TovixExoVideoPlayer : public QWidget
{
    Q_OBJECT
public:
    TovixExoVideoPlayer(tTovixAlgCore* psCore, TovixExoVideoSettings* psSettings, bool* pbFullscreen,
                        QWidget* pParent);
    ~TovixExoVideoPlayer() override;

    void onProcessingStarted();
    void onProcessingStopped();

    QStackedWidget* stack() const { return m_pStack; }
    QVideoWidget* videoOutput() const { return m_pVideo; }
    bool isPictureHidden() const { return m_bPictureHidden; }
    const QString& currentFile() const { return m_currentFile; }
    // The file an open asks for when the ambience side did not name one
    // (the dialog's answer; tests set it instead of the dialog).
    void setChosenFile(const QString& name) { m_chosenFile = name; m_bChosenGiven = true; }
    QMediaPlaylist* playlist() { return &m_playlist; }

signals:
    void toggleFullscreen();

public slots:
    T_INT openFile();
    T_INT play();
    T_INT seek();
    void stop();
    void repeat();
    void updateParams();
    void handleError();
    void hidescreen();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void writeState(int iWord);
    int latencyMs() const;
    int offsetNow() const;

    TovixExoVideoSettings* m_psSettings;
    QString m_currentFile;
    QString m_chosenFile;
    bool m_bChosenGiven = false;
    float m_fRemainingRepeatMs = 0.0f;
    tTovixAlgCoreAmbsim* m_psAmbsim;
    QMediaPlayer* m_pPlayer;
    QMediaPlaylist m_playlist;
    QVideoWidget* m_pVideo;
    QTimer* m_pSeekTimer;
    QTimer* m_pRepeatTimer;
    QStackedWidget* m_pStack;
    QLabel* m_pPaused;
    int m_iOffset = 0;
    bool m_bPictureHidden = false;  // hidescreen() hid the video output
    bool* m_pbFullscreen;
};

class TabTovixExoVideoPlayer : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoVideoPlayer(TovixExoVideoSettings* psSettings, TovixWidget* pParentTovixWidget,
                           QWidget* pParent = nullptr);

    QPushButton* openButton() const { return m_pOpen; }
    QPushButton* playButton() const { return m_pPlay; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* hideButton() const { return m_pHide; }
    QLabel* timeLabel() const { return m_pTime; }
    QSlider* slider() const { return m_pSlider; }

    // The rest of a "Tovix.Exo.Videoplayer" request: the ambience side's word.
    Q_INVOKABLE void handleUpdateRequest(const QString& rest);

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged();
    void slotButtonOpenPressed();
    void slotButtonPlayPressed();
    void slotButtonStopPressed();
    void slotButtonHidePressed();
    void slotError();
    void positionChanged(qlonglong position);
    void durationChanged(qlonglong duration);
    void updatetime(qlonglong currentInfo);
    void mediaStateChanged(QMediaPlayer::State state);
    void setPosition(int position);

private:
    void command(int iCommand);

    TovixExoVideoSettings* m_psSettings;
    qlonglong m_iTotalSeconds = 0;
    float m_fSegmentLength = 0.0f;
    QPushButton* m_pOpen;
    QPushButton* m_pPlay;
    QPushButton* m_pStop;
    QPushButton* m_pHide;
    QLabel* m_pTime;
    QSlider* m_pSlider;
};

#endif
