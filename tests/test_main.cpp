#include "app/main/sanitizer_defaults.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Widgets, Qwt and QPainter work without an X server on the offscreen
    // platform; test discovery runs without a display too.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Estimated FFT plans: every test case is a process of its own, and
    // measuring each length anew would dominate the suite's time (the FFT
    // tests measure on purpose).  Also inherited by the program the lifecycle
    // tests start.  A value set outside wins.
    setenv("TOVIX_FFT_PLANNING", "estimate", 0);
    // The web engine runs without a display on the software renderer, and
    // as root (the CI runner) only without its sandbox; it shares OpenGL
    // contexts, which must be asked for before the application object.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
