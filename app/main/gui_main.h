#ifndef TOVIX_APP_MAIN_GUI_MAIN_H
#define TOVIX_APP_MAIN_GUI_MAIN_H

// The GUI controller: one per process, on the GUI thread.  A 100 ms timer
// advances its state machine and drains the request queue.
//
// States: 0 idle, 1 show splash, 2 splash/idle, 3 build main GUI, 4 running
// (requests are handled), 5 tear down main GUI, 6 quit.
//
// Request queue: dotted requests posted from any thread (TovixAlgCoreNotifyGui)
// are handled first in, first out.  Refresh requests (module paths) are
// coalesced while pending and bounded to 10; a refresh that finds the queue
// full is dropped with a rate-limited warning.  "Tovix.System.*" requests are
// never dropped for lack of room; a system request equal to the newest
// pending one collapses into it.  Without a controller, system requests go
// to the main object by a queued call and other requests are dropped.
//
// The PC main window is created through a factory (the window module
// installs it); the controller talks to it through its slots
// handleGuiUpdateRequest(QString), onProcessingStarted(),
// onProcessingStopped(), disableProcessingButtons() and updateAllPlots(), and
// calls fadeIn(int), launchDefaultExo() and hideExo() where the window has
// them.

#include <QHash>
#include <QList>
#include <QObject>
#include <QObjectList>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

struct tTovixAlgCore;
class IOManager;

class TovixGuiPcSplash;
class TovixGuiSettings;
class TovixGuiTouch;
class TovixMain;

// Receiver of every posted request (installed by the main object).
void queueSystemRequest(const char* pcRequest);

// True when windows reach a screen: not on the offscreen (or minimal)
// platform, where nobody can see or close them.
bool tovixDisplayAvailable();

// Autoscale factor of a screen: min(h / 1080, w / 1920) * dpi / 110 * ratio *
// adjust, never below 1.
double computeAutoscaleFactor(double width, double height, double logicalDpi, double pixelRatio, double adjust);

class TovixGuiMain : public QObject
{
    Q_OBJECT

public:
    TovixGuiMain(TovixMain* pMain, bool bMultithreading, QObject* parent = nullptr);
    ~TovixGuiMain() override;

    // Any thread.  A non-null core record is stored before the state is
    // published, so the GUI thread's step for that state sees it.
    void requestState(int state, bool immediate, tTovixAlgCore* psCore);
    int state() const { return m_state.load(std::memory_order_acquire); }

    // One timer tick: state step, then drain the queue.
    void tick() { runTick(true); }

    void processingStarted();
    void processingStopped();
    void disableProcessingControls();

    IOManager* ioManager() const;
    tTovixAlgCore* coreRecord() const { return m_psCore.load(std::memory_order_acquire); }
    TovixGuiSettings* settings() const { return m_pSettings; }
    bool haltOnErrorsAtShutdown() const;
    // True when the shut-down shows the splash window (messages readable,
    // closing it ends the program).
    bool shutdownSplashShown() const;
    // True when the start-up shows the splash window (closing it ends the
    // program, also after a failed start-up).
    bool startupSplashShown() const;
    TovixGuiPcSplash* splash() const { return m_pSplash; }
    TovixGuiTouch* touchWindow() const { return m_pTouch; }
    QObject* mainWindow() const { return m_pMainWindow.data(); }

    // Fonts and indicators of the widgets in the list (and their children)
    // are scaled once; the splash uses the cube root of the factor.
    void scaleWidgetFonts(const QObjectList& objects, bool splash);
    QObjectList collectWidgets(int state) const;
    void autoscale();

    // Factory of the PC main window (null: layout 0 builds no window).
    using MainWindowFactory = std::function<QWidget*(TovixGuiMain*)>;
    static void setMainWindowFactory(MainWindowFactory factory);

    // Receiver of "System" requests (the part after "Tovix.System."); the
    // main object unless replaced (tools and tests).
    void setSystemRequestHandler(std::function<void(const QString&)> handler) { m_systemHandler = std::move(handler); }

    // Queue contents, oldest first (tests and diagnostics); clearing also
    // lets the next dropped request be reported at once.
    static QStringList pendingRequests();
    static void clearRequests();

public slots:
    void updatePlot() { emit updateAllPlots(); }

signals:
    void updateAllPlots();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void runTick(bool drain);
    void runStateStep();
    void handleRequest(const QString& request);
    void createSplash();
    void buildMainGui();
    void deinitMainGui();
    void quitGui();
    int layout() const;

    TovixMain* m_pMain;
    bool m_bMultithreading;
    // Widgets whose fonts were scaled, by address; a widget that went and
    // left its address to a new one counts as not scaled.
    QHash<QWidget*, QPointer<QWidget>> m_scaledWidgets;
    QPointer<QWidget> m_pMainWindow;
    TovixGuiPcSplash* m_pSplash = nullptr;
    TovixGuiTouch* m_pTouch = nullptr;
    std::atomic<tTovixAlgCore*> m_psCore{nullptr}; // set by the start-up job, read by the GUI thread
    TovixGuiSettings* m_pSettings = nullptr;
    std::atomic<int> m_state{0};
    std::mutex m_stateMutex; // held by a state step or a state request
    int m_timerId = 0;
    std::function<void(const QString&)> m_systemHandler;
};

// The one controller (null without GUI).
TovixGuiMain* guiControllerInstance();

#endif
