#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Widgets, Qwt and QPainter work without an X server on the offscreen
    // platform; test discovery runs without a display too.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

// Under the sanitizer build: the offscreen platform plugin keeps its screen
// objects until process exit.  Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QScreen::QScreen\n"
           // fontconfig data cached by the text renderer behind PNG figures
           "leak:libfontconfig.so\n";
}
