// The top of exo.ini as the extra-window settings tab reads it: the
// full-screen and start-up switches, the default window by its module
// name, the switch of every window kind, the style file, and the keys of
// each switched-on kind's record (video player, web page, level meter, ICC,
// Parkinson, n-puzzle, localisation; the sonar windows' records have their
// own target).  Each input is exo.ini; the records are read as the tab reads
// them, written key by key, read back into fresh records and written again.
//
// Checked: the default window is a known kind, the level meter's refresh
// rate as used is 1..120 per second, and the written keys read back to the
// same text unless a line of them is longer than the reader keeps; no input
// leaves memory of the memory manager behind.

#include "core/runtime/config.h"
#include "exo/exo_displays.h"
#include "exo/exo_settings.h"
#include "fuzz_qt.h"
#include "fuzz_support.h"
#include "ini/ini_param_text.h"
#include "module_rig.h"

#include <QString>

#include <string>

// The window factories of the program are not built here: no kind has one.
extern const TovixExoDisplayFactory kTovixExoDisplayFactories[] = {{-1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                    nullptr, nullptr}};
extern const int iTovixExoNumDisplayFactories = 0;

namespace
{

struct Records
{
    TovixExoMainSettings main;
    TovixExoVideoSettings video;
    TovixExoWebpageSettings webpage;
    TovixExoLevelMeterSettings levelMeter;
    TovixExoIccSettings icc;
    TovixExoParkinsonValue parkinson;
    TovixExoParkinsonValue gps;
    TovixExoNpuzzleSettings npuzzle;
    TovixExoLocalizationSettings localization;
};

struct Part
{
    int iKind;  // -1: always
    const tTovixAlgCoreParamTable* psTable;
    void* pvRecord;
    const char* pcPrefix;
};

// Which record each switch reads, in the order the tab reads them.
int parts(Records& r, Part* ps)
{
    const Part list[] = {{-1, exoMainSettingsTable(), &r.main, ""},
                         {TOVIX_EXO_KIND_VIDEO, exoVideoSettingsTable(), &r.video, "VidPlay"},
                         {TOVIX_EXO_KIND_WEBPAGE, exoWebpageSettingsTable(), &r.webpage, "Webpage"},
                         {TOVIX_EXO_KIND_LEVELMETER, exoLevelMeterSettingsTable(), &r.levelMeter, "LevelMeter"},
                         {TOVIX_EXO_KIND_ICC, exoIccSettingsTable(), &r.icc, "ICC"},
                         {TOVIX_EXO_KIND_PARKINSON, exoParkinsonTable(), &r.parkinson, "Parkinson"},
                         {TOVIX_EXO_KIND_GPS, exoParkinsonTable(), &r.gps, "Parkinson"},
                         {TOVIX_EXO_KIND_NPUZZLE, exoNpuzzleSettingsTable(), &r.npuzzle, "Npuzzle"},
                         {TOVIX_EXO_KIND_LOCALIZATION, exoLocalizationSettingsTable(), &r.localization, "MeLocalization"}};
    const int n = int(sizeof list / sizeof list[0]);
    for (int i = 0; i < n; ++i)
        ps[i] = list[i];
    return n;
}

// Reads exo.ini into fresh records and writes what was read.
QString readAndWrite()
{
    Records r;
    Part list[16];
    const int n = parts(r, list);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
    if (psList != nullptr)
    {
        for (int i = 0; i < n; ++i)
            if (list[i].iKind < 0 || r.main.abEnabled[list[i].iKind])
                TovixAlgCoreParamTableRead(list[i].psTable, list[i].pvRecord, list[i].pcPrefix, psList, 1, 1.0f);
        TovixAlgCoreConfigFree(psList);
    }
    tovixfuzz::require(exoKind(r.main.iDefaultModule) != nullptr, "the default window is a known kind");
    const int iFps = exoLevelMeterFps(r.levelMeter);
    tovixfuzz::require(iFps >= 1 && iFps <= 120, "the level meter's rate is 1..120");
    QString text;
    for (int i = 0; i < n; ++i)
        if (list[i].iKind < 0 || r.main.abEnabled[list[i].iKind])
            text += iniParamLines(list[i].psTable, list[i].pvRecord, QString::fromLatin1(list[i].pcPrefix), 40);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::requireRoundTrip("exo.ini", data, size, readAndWrite);
    return 0;
}
