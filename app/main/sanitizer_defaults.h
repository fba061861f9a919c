#ifndef TOVIX_APP_MAIN_SANITIZER_DEFAULTS_H
#define TOVIX_APP_MAIN_SANITIZER_DEFAULTS_H

// Default suppressions of the sanitizer builds, for the libraries we link but
// did not build with the sanitizers.  Include this header in exactly one
// source file of each program (the program entry, the shared test entry).
// Nothing of ours is suppressed.

// LeakSanitizer: the offscreen platform plugin keeps its screen objects until
// process exit; fontconfig caches font data behind the text of PNG figures.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QScreen::QScreen\n"
           "leak:libfontconfig.so\n";
}

// ThreadSanitizer: Qt, glib, fontconfig and glibc's time-zone set-up
// synchronise internally in ways the sanitizer cannot see from outside.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt5Core.so\n"
           "race:libQt5Gui.so\n"
           "race:libQt5Widgets.so\n"
           "race:libglib-2.0.so\n"
           "race:libfontconfig.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "mutex:libpangoft2-1.0.so\n"
           "race:libcairo.so\n"
           "race:tzset_internal\n"
           "called_from_lib:libQt5Core.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libfontconfig.so\n";
}

#endif
