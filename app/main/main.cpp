// Program entry: toolkit set-up, then the main object, which lives until the
// process ends, and the event loop.  Only the shut-down ends the loop; the
// main object then gives the exit status.

#include "app/main/tovix_main.h"

// The program shows web pages, runs on an X server, shows 3-D views and
// plays and records through Qt Multimedia: those libraries' sanitizer rules
// join.
#define TOVIX_SANITIZE_WEB_ENGINE
#define TOVIX_SANITIZE_WEB_PAGES
#define TOVIX_SANITIZE_X_DISPLAY
#define TOVIX_SANITIZE_3D_VIEW
#define TOVIX_SANITIZE_MEDIA
#define TOVIX_SANITIZE_MAP_MARKERS
#include "app/main/sanitizer_defaults.h"
#include "app/main/termination_signals.h"
#include "app/window/gui_pc.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>
#include <QThread>

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

namespace
{

// Whether an X server answers at $DISPLAY.  Asked through the X client
// library the toolkit's own X platform loads, so that a display the toolkit
// could use counts as reachable; true when that library is missing (the
// toolkit then reports for itself).
bool xDisplayReachable()
{
    void* pvLib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (pvLib == nullptr)
        return true;
    typedef void* (*ConnectFn)(const char*, int*);
    typedef int (*HasErrorFn)(void*);
    typedef void (*DisconnectFn)(void*);
    const auto pfConnect = reinterpret_cast<ConnectFn>(dlsym(pvLib, "xcb_connect"));
    const auto pfHasError = reinterpret_cast<HasErrorFn>(dlsym(pvLib, "xcb_connection_has_error"));
    const auto pfDisconnect = reinterpret_cast<DisconnectFn>(dlsym(pvLib, "xcb_disconnect"));
    bool bReachable = true;
    if (pfConnect && pfHasError && pfDisconnect)
    {
        // A failed connection is an object too, to be given back.
        void* pvConnection = pfConnect(nullptr, nullptr);
        bReachable = pfHasError(pvConnection) == 0;
        pfDisconnect(pvConnection);
    }
    dlclose(pvLib);
    return bReachable;
}

}  // namespace

int main(int argc, char** argv)
{
    // On a machine without a display (a server, a CI runner) the program runs
    // on the offscreen platform instead of failing to start: headless
    // configurations need no window, and one that asks for windows still runs.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The same for a display that is named but not there (a stale DISPLAY of
    // a closed session, a forwarded X connection that has gone): the toolkit
    // would abort.
    const char* pcDisplay = std::getenv("DISPLAY");
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("WAYLAND_DISPLAY") && pcDisplay && !xDisplayReachable())
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "No X server answers at the display \"%s\" (DISPLAY): the program runs on the "
                             "offscreen platform, without windows on a screen.",
                             pcDisplay);
    }
    // The web views of the main window render through Qt Quick, which has no
    // OpenGL on the offscreen platform: its software renderer takes over.
    const char* pcPlatform = std::getenv("QT_QPA_PLATFORM");
    if (pcPlatform && std::strcmp(pcPlatform, "offscreen") == 0)
        setenv("QT_QUICK_BACKEND", "software", 0);
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The web views (about, information, news pages) share OpenGL contexts.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("plastique")))
        QApplication::setStyle(style);
    QApplication app(argc, argv);
    // The profiler tab names the thread of each measurement.
    TovixAlgCoreProfilerSetThreadIdentity([]() -> void* { return QThread::currentThread(); });

    QFile styleSheet(QStringLiteral(":res/basic.qss"));
    if (styleSheet.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    QApplication::setQuitOnLastWindowClosed(false);

    installPcMainWindow();
    TovixMain* pMain = new TovixMain(argc, argv);  // never deleted
    // Ctrl-C and SIGTERM shut the program down as Exit does.
    TovixTerminationSignals signalHandling;
    QObject::connect(&signalHandling, &TovixTerminationSignals::received, pMain, &TovixMain::onTerminationSignal);
    return pMain->exitStatus(app.exec());
}
