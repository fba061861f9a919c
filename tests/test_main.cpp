#ifdef TOVIX_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <gtest/gtest.h>

#include <cstdlib>

#include <QThread>

#include "core/runtime/profiler.h"
#include "crash_report.h"

// Entry of every test program.  Compiled twice: with TOVIX_TEST_GUI for the
// programs that build widgets (a QApplication on the offscreen platform), and
// without it for the core's programs (a QCoreApplication, no Qt Widgets).
int main(int argc, char** argv)
{
    // Estimated FFT plans: every test case is a process of its own, and
    // measuring each length anew would dominate the suite's time (the FFT
    // tests measure on purpose).  Also inherited by the program the lifecycle
    // tests start.  A value set outside wins.
    setenv("TOVIX_FFT_PLANNING", "estimate", 0);
    // The numpy and scipy references the tests start run their BLAS on one
    // thread: with a thread per core on a busy machine its workers spin
    // against each other, and numpy.convolve of a one-second response took
    // minutes instead of two seconds.  A value set outside wins.
    setenv("OPENBLAS_NUM_THREADS", "1", 0);
#ifdef TOVIX_TEST_GUI
    // Widgets, Qwt and QPainter work without an X server on the offscreen
    // platform; test discovery runs without a display too.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The web engine runs without a display on the software renderer, and
    // as root (the CI runner) only without its sandbox; it shares OpenGL
    // contexts, which must be asked for before the application object.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    tovixTestInstallCrashReportFromEnvironment(argv[0]);
    QApplication app(argc, argv);
#else
    ::testing::InitGoogleTest(&argc, argv);
    tovixTestInstallCrashReportFromEnvironment(argv[0]);
    QCoreApplication app(argc, argv);
#endif
    // Measurements name their thread as the program does.
    TovixAlgCoreProfilerSetThreadIdentity([]() -> void* { return QThread::currentThread(); });
    return RUN_ALL_TESTS();
}
