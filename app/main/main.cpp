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
#include "app/main/sanitizer_defaults.h"
#include "app/main/termination_signals.h"
#include "app/window/gui_pc.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // On a machine without a display (a server, a CI runner) the program runs
    // on the offscreen platform instead of failing to start: headless
    // configurations need no window, and one that asks for windows still runs.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
