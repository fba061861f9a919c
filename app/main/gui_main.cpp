#include "app/main/gui_main.h"

#include "app/main/gui_settings.h"
#include "app/main/splash.h"
#include "app/main/tovix_main.h"
#include "app/main/window_pictures.h"
#include "app/tabs/message_tab.h"
#include "app/widgets/bound_controls.h"
#include "core/top/algcore.h"
#include "core/runtime/message.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMetaObject>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

std::atomic<TovixGuiMain*> g_controller{nullptr};

// Guards the queue below; posted from any thread.  A standard mutex, whose
// hand-over the thread sanitizer sees (a contended QMutex waits inside Qt).
std::mutex requestMutex;

struct RequestQueue
{
    std::deque<QString> entries;  // oldest first
    int refreshCount = 0;         // entries that are not system requests
};
RequestQueue g_queue;

const int kRefreshCapacity = 10;
// System requests come from users and jobs, not per frame; this bound only
// keeps a runaway poster from growing memory without end.
const int kSystemCapacity = 256;

tTovixAlgCoreMessageLimiter g_dropLimiter{0, 0, 1000};

TovixGuiMain::MainWindowFactory& mainWindowFactory()
{
    static TovixGuiMain::MainWindowFactory factory;
    return factory;
}

// The main window's optional steps (fade-in, the default extra window and
// hiding it again) are slots of the window module's window; a window that
// offers none of them is left alone.
void callWindowSlot(QObject* pWindow, const char* pcSignature, const char* pcName,
                    QGenericArgument argument = QGenericArgument(nullptr))
{
    if (!pWindow || pWindow->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(pcSignature)) < 0)
        return;
    QMetaObject::invokeMethod(pWindow, pcName, Qt::DirectConnection, argument);
}

bool isSystemRequest(const QString& request)
{
    return firstNameSection(remainingNameSections(request)) == QLatin1String("System");
}

void guiMessage(const char* text, int level) { TovixAlgCoreMessage(text, level); }

// Sections of a dotted path that two paths share from their start.
int sharedSections(const QStringList& a, const QStringList& b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// A full queue takes a module refresh into the pending refresh of the same
// family that shares most of its path: that entry becomes the path both
// share, whose refresh reaches both modules' pages (many generators of one
// family post in the same frame).  Caller holds requestMutex.  False when no
// pending refresh of the family is there.
bool coalesceRefresh(const QString& request)
{
    // "Tovix.Algcore.<family>" at the least: a refresh, never a command.
    const int kFamilySections = 3;
    const QStringList sections = request.split('.');
    if (sections.size() < kFamilySections || sections[1] != QLatin1String("Algcore"))
        return false;
    int iBest = -1, iShared = kFamilySections - 1;
    for (int i = 0; i < static_cast<int>(g_queue.entries.size()); ++i)
    {
        const QString& pending = g_queue.entries[static_cast<size_t>(i)];
        if (isSystemRequest(pending))
            continue;
        const int n = sharedSections(sections, pending.split('.'));
        if (n > iShared)
        {
            iShared = n;
            iBest = i;
        }
    }
    if (iBest < 0)
        return false;
    const QString shared = sections.mid(0, iShared).join('.');
    QString& entry = g_queue.entries[static_cast<size_t>(iBest)];
    if (entry == shared)
        return true;  // that refresh covers this one already
    for (const QString& pending : g_queue.entries)
        if (pending == shared)
        {
            // The shared path is pending on its own: this entry goes.
            g_queue.entries.erase(g_queue.entries.begin() + iBest);
            --g_queue.refreshCount;
            return true;
        }
    entry = shared;
    return true;
}

// Makes room in a full queue: the pending refreshes of each family become
// one, the path they all share, in the place of the family's oldest.  Caller
// holds requestMutex.  True when room was made.
bool compactRefreshes()
{
    bool bMerged = false;
    for (size_t i = 0; i < g_queue.entries.size(); ++i)
    {
        const QString& first = g_queue.entries[i];
        QStringList shared = first.split('.');
        if (isSystemRequest(first) || shared.size() < 3 || shared[1] != QLatin1String("Algcore"))
            continue;
        for (size_t j = i + 1; j < g_queue.entries.size();)
        {
            const QStringList other = g_queue.entries[j].split('.');
            if (isSystemRequest(g_queue.entries[j]) || sharedSections(shared, other) < 3)
            {
                ++j;
                continue;
            }
            shared = shared.mid(0, sharedSections(shared, other));
            g_queue.entries.erase(g_queue.entries.begin() + static_cast<std::ptrdiff_t>(j));
            --g_queue.refreshCount;
            bMerged = true;
        }
        g_queue.entries[i] = shared.join('.');
    }
    return bMerged;
}

} // namespace

TovixGuiMain* guiControllerInstance() { return g_controller.load(std::memory_order_acquire); }

bool tovixDisplayAvailable()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

double computeAutoscaleFactor(double width, double height, double logicalDpi, double pixelRatio, double adjust)
{
    double s = std::min(height / 1080.0, width / 1920.0) * logicalDpi / 110.0;
    s = pixelRatio * s;
    s = adjust * s;
    return std::max(1.0, s);
}

// ------------------------------------------------------------------ queue

void queueSystemRequest(const char* pcRequest)
{
    if (!pcRequest)
        return;
    const QString request = QString::fromUtf8(pcRequest);
    const bool system = isSystemRequest(request);
    std::lock_guard<std::mutex> lock(requestMutex);
    if (!guiControllerInstance())
    {
        // No GUI: system requests still reach the main object, on its thread.
        // The handler takes the queue's lock once before it runs, as the
        // controller's queue does: what the posting thread did before it
        // posted (a device set up by the start-up job, the end of its file)
        // is then ordered before the handler by a lock of ours, not only by
        // Qt's event queue.
        TovixMain* pMain = tovixMainInstance();
        if (system && pMain)
        {
            const QString command = remainingNameSections(remainingNameSections(request));
            QMetaObject::invokeMethod(
                pMain,
                [pMain, command] {
                    {
                        std::lock_guard<std::mutex> handOver(requestMutex);
                    }
                    pMain->handleSystemRequest(command);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (system)
    {
        if (!g_queue.entries.empty() && g_queue.entries.back() == request)
            return;
        if (static_cast<int>(g_queue.entries.size()) - g_queue.refreshCount >= kSystemCapacity)
        {
            TovixAlgCoreMessageLimited(&g_dropLimiter, "GUI request queue full: system request dropped.",
                                       TOVIX_MESSAGE_WARNING);
            return;
        }
        g_queue.entries.push_back(request);
        return;
    }
    for (const QString& pending : g_queue.entries)
        if (pending == request)
            return;  // already pending: one refresh covers both
    if (g_queue.refreshCount >= kRefreshCapacity && coalesceRefresh(request))
        return;
    if (g_queue.refreshCount >= kRefreshCapacity && !compactRefreshes())
    {
        TovixAlgCoreMessageLimited(&g_dropLimiter, "GUI request queue full: refresh request dropped.",
                                   TOVIX_MESSAGE_WARNING);
        return;
    }
    g_queue.entries.push_back(request);
    ++g_queue.refreshCount;
}

QStringList TovixGuiMain::pendingRequests()
{
    std::lock_guard<std::mutex> lock(requestMutex);
    QStringList list;
    for (const QString& s : g_queue.entries)
        list << s;
    return list;
}

void TovixGuiMain::clearRequests()
{
    std::lock_guard<std::mutex> lock(requestMutex);
    g_queue.entries.clear();
    g_queue.refreshCount = 0;
    // An empty queue starts afresh: the next drop is reported at once.
    g_dropLimiter = tTovixAlgCoreMessageLimiter{0, 0, 1000};
}

// ------------------------------------------------------------- controller

TovixGuiMain::TovixGuiMain(TovixMain* pMain, bool bMultithreading, QObject* parent)
    : QObject(parent), m_pMain(pMain), m_bMultithreading(bMultithreading)
{
    m_pSettings = new TovixGuiSettings();
    if (tovixGuiLayout.isAutoscaleEnabled())
        autoscale();
    clearRequests();
    g_controller.store(this, std::memory_order_release);
    m_timerId = startTimer(100, Qt::CoarseTimer);
}

TovixGuiMain::~TovixGuiMain()
{
    if (m_timerId)
        killTimer(m_timerId);
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        g_controller.store(nullptr, std::memory_order_release);
        g_queue.entries.clear();
        g_queue.refreshCount = 0;
    }
    delete m_pMainWindow.data();
    delete m_pTouch;
    delete m_pSplash;
    delete m_pSettings;  // clears the layout metrics' valid flag
}

void TovixGuiMain::setMainWindowFactory(MainWindowFactory factory) { mainWindowFactory() = std::move(factory); }

int TovixGuiMain::layout() const { return m_pSettings->iLayout; }

void TovixGuiMain::requestState(int state, bool immediate, tTovixAlgCore* psCore)
{
    // The core record first: the GUI thread may run the step for the new
    // state as soon as the state is stored.
    if (psCore)
        m_psCore.store(psCore, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_state.store(state, std::memory_order_release);
    }
    if (immediate)
        runTick(false);
}

void TovixGuiMain::timerEvent(QTimerEvent* event)
{
    if (event && event->timerId() != m_timerId)
    {
        QObject::timerEvent(event);
        return;
    }
    runTick(event != nullptr);
}

void TovixGuiMain::runTick(bool drain)
{
    if (!m_stateMutex.try_lock())
        return;  // a state step or a state request is in progress
    runStateStep();
    m_stateMutex.unlock();
    if (!drain)
        return;
    for (;;)
    {
        // Running: every request.  A start-up that ended early leaves the
        // GUI at the splash; system requests are still handled, so the
        // program can be ended.
        const int s = state();
        const bool running = s == 4;
        const bool failedStartup = s == 2 && m_pMain && m_pMain->startupFailed() &&
                                   m_pMain->applicationState() == TOVIX_APP_STARTING;
        if (!running && !failedStartup)
            return;
        QString request;
        {
            std::lock_guard<std::mutex> lock(requestMutex);
            if (g_queue.entries.empty())
                return;
            request = g_queue.entries.front();
            g_queue.entries.pop_front();
            if (!isSystemRequest(request))
                --g_queue.refreshCount;
        }
        handleRequest(request);
    }
}

void TovixGuiMain::runStateStep()
{
    switch (state())
    {
    case 1:
        createSplash();
        scrollCurrentMessageTabToBottom();
        scaleWidgetFonts(collectWidgets(1), true);
        m_state.store(2, std::memory_order_release);
        break;
    case 3:
        if (!m_pSplash)
            createSplash();
        guiMessage("Starting GUI...", TOVIX_MESSAGE_INFO);
        refreshCurrentMessageTab();
        buildMainGui();
        // Here, before the init job starts processing: the writers read
        // what the windows and the frames change.
        if (m_pMain)
            m_pMain->writeIniTextsBeforeProcessing();
        guiMessage("ToVIX initialized.", TOVIX_MESSAGE_INFO);
        scrollCurrentMessageTabToBottom();
        scaleWidgetFonts(collectWidgets(3), false);
        m_state.store(4, std::memory_order_release);
        break;
    case 5:
        deinitMainGui();
        m_state.store(2, std::memory_order_release);
        break;
    case 6:
        if (m_pMainWindow || m_pTouch)
            deinitMainGui();
        quitGui();
        m_state.store(0, std::memory_order_release);
        break;
    default:
        break;
    }
}

void TovixGuiMain::handleRequest(const QString& request)
{
    const QString rest = remainingNameSections(request);
    if (firstNameSection(rest) == QLatin1String("System"))
    {
        if (m_systemHandler)
            m_systemHandler(remainingNameSections(rest));
        else if (m_pMain)
            m_pMain->handleSystemRequest(remainingNameSections(rest));
        return;
    }
    if (m_pMainWindow)
        QMetaObject::invokeMethod(m_pMainWindow.data(), "handleGuiUpdateRequest", Qt::DirectConnection,
                                  Q_ARG(QString, rest));
}

// ----------------------------------------------------------------- windows

void TovixGuiMain::createSplash()
{
    if (layout() == 1 || layout() == 2 || !m_pSettings->bSplashScreenEnabled || m_pSplash)
        return;
    m_pSplash = new TovixGuiPcSplash();
    if (m_pSettings->bSplashScreenStartupActive)
        m_pSplash->showSplash(false);
}

void TovixGuiMain::buildMainGui()
{
    if (layout() == 1)
    {
        m_pTouch = new TovixGuiTouch(this);
        m_pTouch->show();
    }
    else if (layout() != 2)
    {
        if (mainWindowFactory())
            m_pMainWindow = mainWindowFactory()(this);
        if (m_pMainWindow)
        {
            connect(this, SIGNAL(updateAllPlots()), m_pMainWindow.data(), SLOT(updateAllPlots()));
            if (m_pSettings->bFadeInEnabled)
                callWindowSlot(m_pMainWindow.data(), "fadeIn(int)", "fadeIn",
                               Q_ARG(int, m_pSettings->iFadeInDuration));
            if (m_pSettings->bHideMainWindow)
                m_pMainWindow->hide();
            else
                m_pMainWindow->show();
            callWindowSlot(m_pMainWindow.data(), "launchDefaultExo()", "launchDefaultExo");
        }
        // Without a main window (no window module in this program) the splash
        // stays as the program's window: it shows the messages, and closing
        // it ends the program.
        if (m_pSplash && m_pMainWindow && m_pSettings->bSplashScreenEnabled &&
            m_pSettings->bSplashScreenStartupActive)
            m_pSplash->hideSplash();
    }
    const tTovixAlgCore* psCore = coreRecord();
    if (psCore && psCore->iInitResult == 0 && psCore->bRun.load() && m_pMainWindow)
        processingStarted();
}

void TovixGuiMain::deinitMainGui()
{
    guiMessage("Deinitialize GUI...", TOVIX_MESSAGE_INFO);
    // The windows as they stand at the end of the run, before the shut-down
    // splash covers them or anything is hidden.
    if (!windowPicturesFolder().isEmpty())
        saveWindowPictures(windowPicturesFolder());
    if (layout() == 1)
    {
        if (m_pTouch)
        {
            m_pTouch->hide();
            delete m_pTouch;
            m_pTouch = nullptr;
        }
    }
    else if (layout() != 2)
    {
        if (m_pSplash && m_pSettings->bSplashScreenEnabled && m_pSettings->bSplashScreenShutdownActive)
            m_pSplash->showSplash(true);
        if (m_pMainWindow)
        {
            callWindowSlot(m_pMainWindow.data(), "hideExo()", "hideExo");
            m_pMainWindow->hide();
            delete m_pMainWindow.data();
        }
        deinitFlagContainer();
    }
    guiMessage("GUI deinitialized.", TOVIX_MESSAGE_DEBUG);
    scrollCurrentMessageTabToBottom();
}

void TovixGuiMain::quitGui()
{
    if (layout() != 1 && layout() != 2 && m_pSettings->bSplashScreenEnabled && m_pSplash)
    {
        if (m_pSettings->bSplashScreenShutdownActive)
            m_pSplash->hideSplash();
        delete m_pSplash;
        m_pSplash = nullptr;
    }
    QCoreApplication::quit();
}

bool TovixGuiMain::haltOnErrorsAtShutdown() const { return m_pSettings->bSplashScreenShutdownHaltOnErrors; }

bool TovixGuiMain::shutdownSplashShown() const
{
    return layout() != 1 && layout() != 2 && m_pSplash && m_pSettings->bSplashScreenEnabled &&
           m_pSettings->bSplashScreenShutdownActive;
}

bool TovixGuiMain::startupSplashShown() const
{
    return layout() != 1 && layout() != 2 && m_pSettings->bSplashScreenEnabled &&
           m_pSettings->bSplashScreenStartupActive;
}

IOManager* TovixGuiMain::ioManager() const { return m_pMain ? m_pMain->ioManager() : nullptr; }

void TovixGuiMain::processingStarted()
{
    if (m_pMainWindow)
        QMetaObject::invokeMethod(m_pMainWindow.data(), "onProcessingStarted", Qt::DirectConnection);
}

void TovixGuiMain::processingStopped()
{
    // Also called from the shut-down job; the main window is gone by then.
    if (m_pMainWindow && QThread::currentThread() == thread())
        QMetaObject::invokeMethod(m_pMainWindow.data(), "onProcessingStopped", Qt::DirectConnection);
}

void TovixGuiMain::disableProcessingControls()
{
    if (m_pMainWindow)
        QMetaObject::invokeMethod(m_pMainWindow.data(), "disableProcessingButtons", Qt::DirectConnection);
}

// ----------------------------------------------------------------- scaling

void TovixGuiMain::autoscale()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect g = screen->geometry();
    const double s = computeAutoscaleFactor(g.width(), g.height(), screen->logicalDotsPerInch(),
                                            screen->devicePixelRatio(), tovixGuiLayout.autoscaleAdjust());
    m_pSettings->dAutoscaleFactor = s;
    tovixGuiLayout.setScaleFactorX(static_cast<float>(s));
    tovixGuiLayout.setScaleFactorY(static_cast<float>(s));
    tovixGuiLayout.setZoomFactorInfoTab(static_cast<float>(s));
}

QObjectList TovixGuiMain::collectWidgets(int state) const
{
    if (state == 1 && m_pSplash)
        return m_pSplash->children();
    if (state == 3 && m_pMainWindow)
    {
        QObjectList list;
        if (QMetaObject::invokeMethod(m_pMainWindow.data(), "childObjects", Qt::DirectConnection,
                                      Q_RETURN_ARG(QObjectList, list)))
            return list;
        return m_pMainWindow->children();
    }
    return QObjectList();
}

void TovixGuiMain::scaleWidgetFonts(const QObjectList& objects, bool splash)
{
    double f = m_pSettings->dAutoscaleFactor;
    if (splash)
        f = std::cbrt(f);
    // Depth first through the children, without recursion: a main window
    // with every family on holds tens of thousands of widgets.
    QObjectList pending = objects;
    while (!pending.isEmpty())
    {
        QWidget* widget = qobject_cast<QWidget*>(pending.takeLast());
        if (!widget)
            continue;
        const auto seen = m_scaledWidgets.constFind(widget);
        if (seen != m_scaledWidgets.constEnd() && !seen.value().isNull())
            continue;
        m_scaledWidgets.insert(widget, QPointer<QWidget>(widget));
        QFont font = widget->font();
        if (font.pointSizeF() > 0 && f != 1.0)
        {
            font.setPointSizeF(font.pointSizeF() * f);
            widget->setFont(font);
        }
        const QString n = QString::number(std::floor(f * 15.0), 'g', 6);
        if (qobject_cast<QCheckBox*>(widget))
            widget->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: ") + n + "px; height: " + n + "px;}");
        else if (qobject_cast<QRadioButton*>(widget))
            widget->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: ") + n + "px; height: " + n +
                                  "px;}");
        const QObjectList& children = widget->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
    // Widgets that went leave null entries; drop them so the table stays small.
    for (auto it = m_scaledWidgets.begin(); it != m_scaledWidgets.end();)
        it = it.value().isNull() ? m_scaledWidgets.erase(it) : std::next(it);
}
