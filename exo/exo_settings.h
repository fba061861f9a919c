#ifndef TOVIX_EXO_EXO_SETTINGS_H
#define TOVIX_EXO_EXO_SETTINGS_H
// Settings of the extra-window settings tab (the top of exo.ini) and the
// settings records of the window kinds it keeps, each with its keys.  The
// records of the sonar windows are in exo_sonar_settings.h.

#include <QString>

class QObject;

#include <cstdint>
#include <memory>

class QMediaPlayer;

#include "core/runtime/param_table.h"
#include "exo/exo_displays.h"

struct TovixExoMainSettings
{
    bool abEnabled[TOVIX_EXO_NUM_KINDS] = {false, false, false, true, true, false, false, false,
                                           false, false, false, false, false, false, false};
    bool LaunchFullScreenActive = true;
    bool OpenDefaultModuleOnStartup = true;
    int iDefaultModule = TOVIX_EXO_KIND_LEVELMETER;
    QString pcLayoutFileName;
};

struct tTovixAlgCoreAmbsimVidplay;

// The record the video player window and its tab share.  The player is made
// on first use and outlives every window.
struct TovixExoVideoSettings
{
    QString Vidfile;
    std::shared_ptr<QMediaPlayer> pPlayer;
    float fSegmentLength = 0.0f;  // seconds
    float fSegmentStart = 0.0f;   // seconds
    int64_t iDurationMs = 0;
    int iCommand = -1;            // pending command of the window, -1: none
    // The ambience simulation's video control while a window shows the
    // video (set by the window from the core record), else null.
    tTovixAlgCoreAmbsimVidplay* psVidplay = nullptr;
};

// The web page window's compiled-in start page.
inline constexpr char kExoWebpageDefaultStartPage[] = ":/res/exo_webpage_start.html";

struct TovixExoWebpageSettings
{
    bool ShowControls = true;
    // The start page: a local path (relative ones in the configuration
    // folder), ":/res/..." or an address; by default the compiled-in page.
    QString StartPage = QString::fromLatin1(kExoWebpageDefaultStartPage);
    // Outside hosts the view may reach (blanks, commas or semicolons between
    // them); empty: none.
    QString AllowedHosts;
};

struct TovixExoLevelMeterSettings
{
    float LevelFloor = -80.0f;
    float MaxCpuLoad = 100.0f;
    int DesiredFps = 30;
};

struct TovixExoIccSettings
{
    bool ShowControls = false;
    bool MuteIcc = true;
    float PostprocGainCorrection = 0.0f;
    float PostprocGainCorrectionMax = 10.0f;
    float PostprocGainCorrectionMin = -10.0f;
    bool ActiveDisturbanceRed = true;
    bool ActiveFeedbackRed = true;
    bool ActiveFeedbackRedCancellation = true;
    bool ActiveFeedbackRedPostfilter = true;
    bool ActiveEchoRed = true;
    bool ActiveEchoRedCancellation = true;
    bool ActiveEchoRedPostfilter = true;
    bool ActiveNoiseRed = true;
    bool ActiveNoiseRedStationary = true;
    bool ActiveNoiseRedInstationary = true;
    bool ActiveNoiseRedInterference = true;
};

struct TovixExoParkinsonValue
{
    float dummy = 0.0f;
};

// The n-puzzle game window (kind 12): the value its preferences page edits
// (set back to 0 by the window when the settings are applied) and the
// address of its "Webpage" page, empty for none (nothing is fetched).
struct TovixExoNpuzzleSettings
{
    float fPreference = 0.0f;
    QString sWebAddress;
};

struct TovixExoLocalizationSettings
{
    QString q3DObjPath;
    int iDesiredFps = 30;
    // The open localisation window, written by the window once it is built
    // and cleared when it goes (not a setting).
    QObject* pWindow = nullptr;
};

// Tables: the top-level keys (no prefix) and one table per record, read
// with the prefixes below.
const tTovixAlgCoreParamTable* exoMainSettingsTable();
const tTovixAlgCoreParamTable* exoVideoSettingsTable();       // "VidPlay"
const tTovixAlgCoreParamTable* exoWebpageSettingsTable();     // "Webpage"
const tTovixAlgCoreParamTable* exoLevelMeterSettingsTable();  // "LevelMeter"
const tTovixAlgCoreParamTable* exoIccSettingsTable();         // "ICC"
const tTovixAlgCoreParamTable* exoParkinsonTable();           // "Parkinson", a float
const tTovixAlgCoreParamTable* exoLocalizationSettingsTable();  // "MeLocalization"
const tTovixAlgCoreParamTable* exoNpuzzleSettingsTable();       // "Npuzzle"

// The level meter's refresh rate as used: 1..120 per second.
int exoLevelMeterFps(const TovixExoLevelMeterSettings& s);

#endif
