#ifndef TOVIX_EXO_EXO_DISPLAYS_H
#define TOVIX_EXO_EXO_DISPLAYS_H
// The window kinds of the extra window and the displays built for them.
//
// Every kind has a fixed row (radio label, window title, how the host treats
// its display).  A display joins by the factory of its row; a kind whose
// display is not built into the program has none, and the settings tab
// offers it disabled.

#include <QString>

class QWidget;
class TovixWidget;
class TovixExoWindow;
struct tTovixAlgCore;

enum
{
    TOVIX_EXO_NUM_KINDS = 15,
    TOVIX_EXO_KIND_VIDEO = 2,
    TOVIX_EXO_KIND_WEBPAGE = 3,
    TOVIX_EXO_KIND_LEVELMETER = 4,
    TOVIX_EXO_KIND_ICC = 5,
    TOVIX_EXO_KIND_SONAR_OPERATOR = 6,
    TOVIX_EXO_KIND_SONAR_SIMULATOR = 7,
    TOVIX_EXO_KIND_PARKINSON = 8,
    TOVIX_EXO_KIND_ME = 9,
    TOVIX_EXO_KIND_LOCALIZATION = 10,
    TOVIX_EXO_KIND_CARDIO = 11,
    TOVIX_EXO_KIND_NPUZZLE = 12,
    TOVIX_EXO_KIND_GPS = 13,
    TOVIX_EXO_KIND_TREMOR = 14
};

// A display of the host window.  Built with the core record, its settings
// record (kept by the settings tab), the address of the host's fullscreen
// flag and the host window as parent.  Its signal toggleFullscreen() asks the
// host to switch the mode.
typedef QWidget* (*TovixExoDisplayCreateFn)(tTovixAlgCore* psCore, void* pvSettings, bool* pbFullscreen,
                                            TovixExoWindow* pWindow);
typedef void (*TovixExoDisplayCallFn)(QWidget* pDisplay);
// The kind's preferences tab, built with its settings record; its signal
// paramsChanged() tells the settings tab that a setting changed.
typedef QWidget* (*TovixExoPreferencesCreateFn)(void* pvSettings, TovixWidget* pParentTovixWidget);

struct TovixExoDisplayFactory
{
    int iKind;
    TovixExoDisplayCreateFn pfCreate;
    TovixExoDisplayCallFn pfStarted;   // processing started, or null
    TovixExoDisplayCallFn pfStopped;   // processing stopped, or null
    TovixExoDisplayCallFn pfSettings;  // settings changed, or null
    TovixExoDisplayCallFn pfResized;   // after the display followed the window, or null
    const char* pcPreferencesTitle;    // title of the preferences tab
    TovixExoPreferencesCreateFn pfPreferences;  // or null: no preferences tab
};

struct TovixExoKind
{
    const char* pcRadioLabel;  // "Level meter"
    const char* pcTitle;       // window title ("" for none)
    const char* pcModuleName;  // name of the default module in exo.ini ("LevelMeter")
    bool bFollowsSize;         // the display is resized with the window
    bool bDeletedByHost;       // the host deletes the display (else it dies with the window)
    bool bSizeSaved;           // width and height of the display go into the geometry file
    int iMinWidth, iMinHeight; // smallest window
};

// Row of a kind (0..14), or null for any other number.
const TovixExoKind* exoKind(int iKind);
// The display factory of a kind, or null while its display is not built in.
const TovixExoDisplayFactory* exoDisplayFactory(int iKind);
// Kind of a default-module name, or -1.
int exoKindOfModuleName(const QString& name);

#endif
