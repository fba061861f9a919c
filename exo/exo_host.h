#ifndef TOVIX_EXO_EXO_HOST_H
#define TOVIX_EXO_EXO_HOST_H
// Host of the one extra window: builds the top-level window and the display
// of the chosen kind in it, keeps the display sized to the window, switches
// fullscreen, keeps the window's place in "window_settings_exo.cfg" and
// passes processing start, stop and settings changes to the display.
//
// The file holds the frame's position and the content's size, and the
// window is placed back by its frame, so a close and reopen does not move
// it.  A window the user closed is deleted once its close event is done.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "exo/exo_window.h"

class QWidget;
struct tTovixAlgCore;
struct TovixExoKind;
struct TovixExoDisplayFactory;

class TovixExo : public QObject
{
    Q_OBJECT
public:
    // pvSettings: the kind's settings record (kept by the settings tab);
    // layoutFileName: style sheet file, empty for the built-in sheet;
    // pScreens: where the screens are (null: the system's).
    TovixExo(QObject* pParent, int iKind, bool bFullscreen, tTovixAlgCore* psCore, void* pvSettings,
             const QString& layoutFileName, const TovixExoScreenProvider* pScreens = nullptr);
    ~TovixExo() override;

    void toggleVisible();
    void hideWindow();
    int kind() const { return m_iKind; }
    bool isFullscreen() const { return m_bFullscreen; }
    bool isShown() const { return m_bShown; }
    TovixExoWindow* window() const { return m_pWindow; }
    QWidget* display() const { return m_pDisplay; }
    QRect windowedGeometry() const { return m_windowedGeometry; }

    void onProcessingStarted();
    void onProcessingStopped();
    void applySettings();

    // The window's built-in style sheet (used when no layout file opens).
    static QString builtInStyleSheet();

public slots:
    void toggleFullscreen();
    void resizeExoWidgets();
    void exoWindowClosed(int iXPos, int iYPos);

signals:
    void deleteExo();
    void fullScreenToggled(bool bFullScreen);

private:
    void saveWindowSettings(int iXPos, int iYPos);
    void deleteDisplay();
    void placeWindowed(const QRect& r);
    QRect screenOfWindow() const;
    // The kind's display was asked for and refused to be built.
    bool displayRefused() const;

    QPointer<TovixExoWindow> m_pWindow;
    QPointer<QWidget> m_pDisplay;
    tTovixAlgCore* m_psCore;
    const TovixExoKind* m_psKind;                // null for numbers outside the table
    const TovixExoDisplayFactory* m_psFactory;   // null while the kind has no display
    TovixExoScreenProvider m_systemScreens;
    const TovixExoScreenProvider* m_pScreens;
    int m_iKind;
    bool m_bShown = false;
    bool m_bFullscreen;
    bool m_bClosedByUser = false;
    bool m_bSettingsGiven = false;
    QRect m_windowedGeometry;  // frame position, content size
    QRect m_record;            // what the geometry file holds
};

#endif
