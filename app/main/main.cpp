// Program entry: toolkit set-up, then the main object, which lives until the
// process ends, and the event loop.  Only the shut-down ends the loop.

#include "app/main/tovix_main.h"

#include "app/main/sanitizer_defaults.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

#include <cstdlib>

int main(int argc, char** argv)
{
    // On a machine without a display (a server, a CI runner) the program runs
    // on the offscreen platform instead of failing to start: headless
    // configurations need no window, and one that asks for windows still runs.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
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

    new TovixMain(argc, argv);  // never deleted
    return app.exec();
}
