/*
 * Builds the extra window with the display of the chosen kind and puts it back at its stored
 * place. After construction, toggleVisible and toggleFullscreen drive it, along with the window's
 * resize and close signals. Window and display both receive the address of m_bFullscreen, so the
 * mode has one owner. The geometry is written when the user closes the window, or by the
 * destructor if the window is still there and windowed. Processing and settings changes reach the
 * display through factory hooks that may be null.
 */
#include "exo/exo_host.h"

#include <QFile>
#include <QTextStream>

#include "exo/exo_displays.h"

TovixExo::TovixExo(QObject* pParent, int iKind, bool bFullscreen, tTovixAlgCore* psCore, void* pvSettings,
                   const QString& layoutFileName, const TovixExoScreenProvider* pScreens)
    : QObject(pParent),
      m_psCore(psCore),
      m_psKind(exoKind(iKind)),
      m_psFactory(exoDisplayFactory(iKind)),
      m_pScreens(pScreens != nullptr ? pScreens : &m_systemScreens),
      m_iKind(iKind),
      m_bFullscreen(bFullscreen)
{
    m_pWindow = new TovixExoWindow(&m_bFullscreen);

    const QVector<QRect> screens = m_pScreens->screenRects();
    const int iPrimary = m_pScreens->primaryScreen();
    // A missing or unusable file gives the default rectangle.
    TovixExoGeometryRecord stored{-1, -1, 0, 0};
    exoReadGeometryFile(&stored);
    m_record = exoCheckedGeometry(stored, screens, iPrimary);

    m_windowedGeometry = m_record;
    if (m_bFullscreen && !screens.isEmpty())
        m_pWindow->setGeometry(screens[exoChooseScreen(screens, iPrimary)]);
    else
        placeWindowed(m_record);
    m_pWindow->setWindowFlags(Qt::Window);
    m_pWindow->setMinimumSize(1, 1);

    if (m_psKind != nullptr && m_iKind > 1)
    {
        m_pWindow->setWindowTitle(tr(m_psKind->pcTitle));
        // Every display but the GPS one needs its settings record.
        m_bSettingsGiven = pvSettings != nullptr;
        if (m_psFactory != nullptr && (pvSettings != nullptr || m_iKind == 13))
        {
            m_pDisplay = m_psFactory->pfCreate(m_psCore, pvSettings, &m_bFullscreen, m_pWindow);
            // The display is held as a plain QWidget, so its signal has to be found by name at run
            // time. Renaming the signal in a display would still compile but break this link.
            if (m_pDisplay != nullptr)
                connect(m_pDisplay, SIGNAL(toggleFullscreen()), this, SLOT(toggleFullscreen()));
            if (m_pDisplay != nullptr && m_iKind == TOVIX_EXO_KIND_VIDEO)
                m_pDisplay->resize(m_pWindow->size());
        }
        m_pWindow->setMinimumSize(m_psKind->iMinWidth, m_psKind->iMinHeight);
    }

    connect(m_pWindow, &TovixExoWindow::exoWindowResized, this, &TovixExo::resizeExoWidgets);
    connect(m_pWindow, &TovixExoWindow::exoWindowClosed, this, &TovixExo::exoWindowClosed);

    QFile layout(layoutFileName);
    if (!layoutFileName.isEmpty() && layout.open(QIODevice::ReadOnly | QIODevice::Text))
        m_pWindow->setStyleSheet(QTextStream(&layout).readAll());
    else
        m_pWindow->setStyleSheet(builtInStyleSheet());

    // A display that refused to be built (it said why) leaves nothing to show.
    if (displayRefused())
        return;
    // Shown in the mode asked for, with the display sized to it.
    toggleFullscreen();
    // The second call restores the requested mode: a true flag goes to false and back to true.
    // m_bShown stays false throughout, so the first toggleVisible shows the window instead of
    // hiding it.
    toggleFullscreen();
}

TovixExo::~TovixExo()
{
    // exoWindowClosed has already saved the geometry and scheduled the window for deletion.
    if (m_bClosedByUser)
        return;
    if (m_pWindow != nullptr && !m_bFullscreen)
        saveWindowSettings(m_pWindow->x(), m_pWindow->y());
    deleteDisplay();
    delete m_pWindow.data();
}

QString TovixExo::builtInStyleSheet()
{
    return QStringLiteral(
        "QGroupBox { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #B7CBD8, stop: 1 #EFEFEF);"
        " border: 2px solid gray; border-radius: 5px; font-weight: bold; margin-top: 2ex; }"
        " QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 2ex; padding: 0 3px; }"
        " QPushButton, QLabel, QCheckBox, QTableWidget, QTabBar { font-weight: bold; }");
}

// move() places the frame and resize() sets the content, matching the pos() and size() that were
// saved. With a 30 pixel title bar, setGeometry() would put the frame 30 pixels higher on each
// reopen.
void TovixExo::placeWindowed(const QRect& r)
{
    // By the frame, as the position was saved.
    m_pWindow->move(r.topLeft());
    m_pWindow->resize(r.size());
}

QRect TovixExo::screenOfWindow() const
{
    const QVector<QRect> screens = m_pScreens->screenRects();
    const QPoint centre = m_pWindow->geometry().center();
    for (const QRect& r : screens)
        if (r.contains(centre))
            return r;
    return screens.isEmpty() ? m_pWindow->geometry() : screens[exoChooseScreen(screens, m_pScreens->primaryScreen())];
}

void TovixExo::toggleVisible()
{
    if (m_iKind == 1 || m_pWindow == nullptr)
        return;
    // A display that refused to be built (it said why) leaves nothing to show.
    if (!m_bShown && displayRefused())
        return;
    if (m_bShown)
    {
        m_pWindow->hide();
        m_bShown = false;
        return;
    }
    m_bShown = true;
    if (m_bFullscreen)
        m_pWindow->showFullScreen();
    else
        m_pWindow->showNormal();
}

// Without a settings record no display was attempted, so that case does not count as refused and
// the empty window may be shown.
bool TovixExo::displayRefused() const
{
    return m_bSettingsGiven && m_psFactory != nullptr && m_pDisplay == nullptr && m_iKind != 13;
}

void TovixExo::hideWindow()
{
    if (m_pWindow != nullptr)
        m_pWindow->hide();
}

void TovixExo::toggleFullscreen()
{
    if (m_pWindow == nullptr)
        return;
    if (m_bFullscreen)
    {
        m_bFullscreen = false;
        // setWindowFlags() hides a visible window, so a show call has to follow it.
        m_pWindow->setWindowFlags(Qt::Window);
        m_pWindow->showNormal();
        placeWindowed(m_windowedGeometry);
        resizeExoWidgets();
    }
    else
    {
        m_bFullscreen = true;
        // Taken before the window is stretched over the screen, otherwise the way back would lead
        // to the screen's rectangle.
        m_windowedGeometry = QRect(m_pWindow->pos(), m_pWindow->size());
        m_pWindow->setGeometry(screenOfWindow());
        resizeExoWidgets();
        m_pWindow->setWindowFlags(Qt::Window);
        m_pWindow->showFullScreen();
    }
    emit fullScreenToggled(m_bFullscreen);
}

void TovixExo::resizeExoWidgets()
{
    if (m_pDisplay == nullptr || m_pWindow == nullptr || m_psKind == nullptr || !m_psKind->bFollowsSize)
        return;
    m_pDisplay->resize(m_pWindow->size());
    if (m_psFactory->pfResized != nullptr)
        m_psFactory->pfResized(m_pDisplay);
}

// In fullscreen the passed position is ignored and the last windowed place is written. For a kind
// without bSizeSaved the old size stays: a record of 800x600 at 100,50 closed at 300,80 becomes
// 800x600 at 300,80.
void TovixExo::saveWindowSettings(int iXPos, int iYPos)
{
    if (m_bFullscreen)
        m_record = m_windowedGeometry;
    else
    {
        m_record.moveTo(iXPos, iYPos);
        if (m_psKind != nullptr && m_psKind->bSizeSaved && m_pDisplay != nullptr)
            m_record.setSize(m_pDisplay->size());
    }
    exoWriteGeometryFile(m_record);
}

// A display without bDeletedByHost is left to the window.
void TovixExo::deleteDisplay()
{
    if (m_psKind != nullptr && m_psKind->bDeletedByHost)
        delete m_pDisplay.data();
}

void TovixExo::exoWindowClosed(int iXPos, int iYPos)
{
    saveWindowSettings(iXPos, iYPos);
    deleteDisplay();
    m_bClosedByUser = true;
    // The window (with a display it keeps) goes once its close is done.
    if (m_pWindow != nullptr)
        m_pWindow->deleteLater();
    // Last statement on purpose: a receiver may delete this host.
    emit deleteExo();
}

// A display exists only if a factory made it, so testing m_pDisplay also covers m_psFactory.
void TovixExo::onProcessingStarted()
{
    if (m_pDisplay != nullptr && m_psFactory->pfStarted != nullptr)
        m_psFactory->pfStarted(m_pDisplay);
}

void TovixExo::onProcessingStopped()
{
    if (m_pDisplay != nullptr && m_psFactory->pfStopped != nullptr)
        m_psFactory->pfStopped(m_pDisplay);
}

void TovixExo::applySettings()
{
    if (m_pDisplay != nullptr && m_psFactory->pfSettings != nullptr)
        m_psFactory->pfSettings(m_pDisplay);
}
