#ifndef TOVIX_APP_MAIN_SANITIZER_DEFAULTS_H
#define TOVIX_APP_MAIN_SANITIZER_DEFAULTS_H

// Default suppressions of the sanitizer builds, for the libraries we link but
// did not build with the sanitizers.  Include this header in exactly one
// source file of each program (the program entry, the fuzz replays' entry;
// every test program compiles a source of its own that includes it,
// tovix_sanitizer_rules in cmake/TovixTargets.cmake).
// Nothing of ours is suppressed.
//
// The rules of a library only some programs load join only where one of
// these is defined before the header is included:
//   TOVIX_SANITIZE_WEB_ENGINE  the program makes web views (Qt WebEngine),
//                              which start the engine's threads;
//   TOVIX_SANITIZE_WEB_PAGES   it loads pages into them and waits for them;
//   TOVIX_SANITIZE_X_DISPLAY   it runs on an X server (Qt's xcb platform) and
//                              draws OpenGL there through Mesa's software
//                              driver;
//   TOVIX_SANITIZE_3D_VIEW     it shows a Qt3D view;
//   TOVIX_SANITIZE_MEDIA       it plays or records through Qt Multimedia,
//                              which runs GStreamer;
//   TOVIX_SANITIZE_MAP_MARKERS it shows the GPS tab's map, whose markers are
//                              images on the street map (Qt Quick's
//                              software scene graph).
// The rules of the page loads hide string races of ours too (below): a
// program with them holds only tests of web pages and of the tabs that show
// them, never a test of a processing chain or of our threads.

// LeakSanitizer: the offscreen platform plugin keeps its screen objects until
// process exit; fontconfig caches font data behind the text of PNG figures;
// on an X server the xcb platform's D-Bus connection (accessibility, input
// methods) keeps its buffers to the end of the process too.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QScreen::QScreen\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           // JACK's client library keeps a block of 16 KiB for each client
           // GStreamer's JACK source opened (the puzzle recorder's platform
           // recorder on a JACK server) to the end of the process.
           "leak:libjack.so\n"
           // Qt Location's street-map plugin: tile replies still in flight
           // when a map goes away lose their owner, the tile fetcher; the
           // reply, its tile and its connections stay.
           "leak:libqtgeoservices_osm.so\n"
           "leak:QGeoTiledMapReply::QGeoTiledMapReply\n"
           "leak:QGeoTileSpec::QGeoTileSpec\n"
#ifdef TOVIX_SANITIZE_WEB_ENGINE
           // The web engine leaves its browser-side objects, and the device
           // monitor it starts through libudev, to the end of the process.
           "leak:libQt5WebEngineCore.so\n"
           "leak:libudev.so\n"
#endif
#ifdef TOVIX_SANITIZE_MAP_MARKERS
           // The two marker images of a shown map (Qt Location's map items
           // on Qt Quick's software scene graph): their textures, the
           // converted pictures behind them and their weak references stay
           // after the view, its items and its window are gone, also when
           // the deferred deletes have run.  Qt's libraries have no frame
           // pointers, so their allocations end at these functions; a
           // picture of ours that leaks is still reported through its owner.
           "leak:QImageData::create\n"
           "leak:QPlatformIntegration::createPlatformPixmap\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:libQt5Quick.so\n"
#endif
#ifdef TOVIX_SANITIZE_X_DISPLAY
           // The OpenGL context's buffers in Mesa's software driver (kept
           // loaded below, so that its frames have a name).
           "leak:swrast_dri.so\n"
#endif
#ifdef TOVIX_SANITIZE_3D_VIEW
           // Qt3D's teardown leaves its aspect engine's services and its
           // renderer's objects.  What hangs off these goes with them.
           "leak:libQt53DCore.so\n"
           "leak:libQt53DRender.so\n"
           "leak:libQt53DExtras.so\n"
           "leak:libQt53DInput.so\n"
           "leak:libopenglrenderer.so\n"
#endif
        ;
}

#if defined(TOVIX_SANITIZE_X_DISPLAY) && defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
// Mesa's software driver, which draws OpenGL on the Xvfb displays, is
// unloaded with the last OpenGL context, before the leak check: its
// allocations would then have no module name for the rule above.  Held open
// here, it stays to the end of the process.
namespace
{
[[maybe_unused]] void* const g_pvMesaSoftwareDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
#endif

// ThreadSanitizer: only races wholly inside libraries we do not build.
// "called_from_lib" drops the memory accesses that the library's own calls of
// intercepted functions (strlen, strcmp, memcpy, malloc) make; its plain
// loads and stores are not seen anyway, as it is not instrumented.  Every
// access of our own code stays checked.  Where the sanitizer cannot see Qt's
// synchronisation (a contended QMutex, QWaitCondition, QThread::wait), our
// side uses standard mutexes and joined threads, which it does see.
//
// The "called_from_lib" rules for Qt's libraries were checked: run without
// the rules of this header (only glibc's tzset rule below), the reports of
// the I/O, connections and lifecycle programs all sit inside Qt's own
// synchronisation (a QWaitCondition destroyed against its wakeAll, ordered
// by futexes the sanitizer does not see), PulseAudio or the web engine.
extern "C" const char* __tsan_default_suppressions()
{
    return
        // Qt's own allocations and copies: a queued call's event is made by
        // the posting thread and deleted by the receiving one, handed over
        // under a lock inside Qt.
        "called_from_lib:libQt5Core.so\n"
        // Qt Gui's own worker threads (started inside Qt while pictures and
        // fonts are loaded for a window) free what the GUI thread allocated
        // inside Qt Gui, again handed over under Qt's own locks.
        "called_from_lib:libQt5Gui.so\n"
        // Qt's network access runs HTTP on a thread of its own and hands the
        // reply's buffers over under its own locks; its network-configuration
        // manager watches D-Bus on another.
        "called_from_lib:libQt5Network.so\n"
        "called_from_lib:libQt5DBus.so\n"
        // The QML engine compiles and loads a view's types on its type
        // loader thread and hands them to the GUI thread, which frees them,
        // under Qt's own locks (the street map views of the sonar windows).
        "called_from_lib:libQt5Qml.so\n"
        // A file dialog's file-system model gathers file information on a
        // thread of Qt Widgets and hands it to the GUI thread under its own
        // locks.
        "called_from_lib:libQt5Widgets.so\n"
        // glibc's time-zone set-up (localtime_r, mktime) guards its cache with
        // an internal lock the sanitizer does not intercept.
        "race:tzset_internal\n"
        // fontconfig, started by pango on glib worker threads while PLplot
        // draws a figure with text, shares its caches between those threads.
        // Pango is loaded and unloaded again at run time (PLplot's cairo
        // driver, ALSA's plugins through libavcodec while a sound card
        // opens), and the sanitizer ends a program whose "called_from_lib"
        // library goes: its rules name races through it instead (it calls
        // nothing of ours), and its unlocks of fontconfig's mutexes, whose
        // locks inside fontconfig the sanitizer does not see.
        "called_from_lib:libfontconfig.so\n"
        "called_from_lib:libglib-2.0.so\n"
        "race:libpangoft2-1.0.so\n"
        "mutex:libpangoft2-1.0.so\n"
        // PulseAudio's client library, which ALSA's pulse plugin loads while
        // the sound-card library lists the devices: its mainloop thread locks
        // a mutex that the opening thread allocated and handed over through
        // the library's own atomics.  It calls nothing of ours.
        "race:libpulsecommon-*.so\n"
        // glibc frees a finished thread's TLS block on whichever thread later
        // trims its cache of thread stacks; the hand-over of the finished
        // thread's stack is inside glibc, unseen by the sanitizer.
        "race:_dl_deallocate_tls\n"
#ifdef TOVIX_SANITIZE_X_DISPLAY
        // Mesa's software rasteriser (OpenGL under Xvfb) destroys its worker
        // queue's mutex and condition while its own worker thread leaves
        // them.  It calls nothing of ours.
        "race:swrast_dri.so\n"
        // The xcb platform's reader thread allocates each X event inside
        // libxcb and hands it to the GUI thread through Qt's locked event
        // queue; the GUI thread frees it inside Qt's xcb plugin.  Neither
        // library calls anything of ours on the reader thread.
        "race:libxcb.so\n"
        "race:libQt5XcbQpa.so\n"
#endif
#ifdef TOVIX_SANITIZE_3D_VIEW
        // The 3-D view's libraries: Qt3D's aspect jobs allocate, copy and
        // free on its thread pool under its own locks, and its scene loader
        // builds the loaded decoration's nodes (buffers, geometry, materials)
        // on a worker and hands them to the GUI thread, which deletes them
        // when the decoration changes.  Our code's accesses stay checked.
        "called_from_lib:libQt53DCore.so\n"
        "called_from_lib:libQt53DRender.so\n"
        "called_from_lib:libQt53DExtras.so\n"
        // Qt3D's OpenGL renderer and the scene-import plugin with the mesh
        // importer it uses are loaded at run time and run only on Qt3D's own
        // threads; they call nothing of ours.
        "race:libopenglrenderer.so\n"
        "race:libassimpsceneimport.so\n"
        "race:libassimp.so\n"
#endif
#ifdef TOVIX_SANITIZE_MEDIA
        // GStreamer, which Qt Multimedia runs for the video player and the
        // puzzle recorder, with its plugins (demuxers, decoders, the JACK
        // source) and the Ogg and Theora libraries they load: its streaming
        // threads hand buffers, caps and element state to each other, and
        // to the GUI thread that tears a pipeline down, under GLib's and
        // GObject's locks and GStreamer's own atomics, and take those locks
        // in orders of their own.  The pipelines are GStreamer's own
        // elements: nothing of ours runs on their threads (Qt Multimedia
        // hands its signals to the GUI thread, the video goes to a
        // QVideoWidget).
        "race:libgstreamer-1.0.so\n"
        "race:libgstbase-1.0.so\n"
        "race:libgstvideo-1.0.so\n"
        "race:libgstaudio-1.0.so\n"
        "race:/gstreamer-1.0/\n"
        "race:libgobject-2.0.so\n"
        "race:libogg.so\n"
        "race:libtheoradec.so\n"
        "deadlock:libgstreamer-1.0.so\n"
        "deadlock:libgstvideo-1.0.so\n"
        "deadlock:libgstaudio-1.0.so\n"
        "deadlock:/gstreamer-1.0/\n"
        "deadlock:libgobject-2.0.so\n"
#endif
#ifdef TOVIX_SANITIZE_WEB_ENGINE
        // The web engine runs its browser process on threads of its own
        // (device monitor, network, tasks), with its own synchronisation on
        // top of libevent and libudev, from the first web view on, and
        // copies its strings between them through libstdc++ (a race with an
        // engine frame in its stacks).  The last rule also hides a race of
        // ours whose stack passes through the engine (a request
        // interceptor, a page's overrides): programs without web views go
        // without it.
        "called_from_lib:libQt5WebEngineCore.so\n"
        "called_from_lib:libevent-2.1.so\n"
        "called_from_lib:libudev.so\n"
        "race:libQt5WebEngineCore.so\n"
        // A worker thread that the engine starts for its first page ends
        // without being joined before the program exits.
        "thread:libQt5WebEngineCore.so\n"
#endif
#ifdef TOVIX_SANITIZE_WEB_PAGES
        // The engine is built without frame pointers: where it copies and
        // compares its strings through libstdc++ while it loads pages, the
        // stacks stop at the string's function, and the engine's frames are
        // missing.  These three would hide a race on any std::string of ours
        // as well: they are the reason the programs with them hold tests of
        // web pages only.
        "race:std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::_M_assign\n"
        "race:std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::_M_mutate\n"
        "race:std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::compare\n"
#endif
        ;
}

#endif
