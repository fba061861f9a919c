/*
 * Ties the fields of the extra windows' settings records to their text keys, with one parameter
 * table per record. Each table function returns a pointer to a function-local static, made on the
 * first call and valid until the program ends, so callers don't free it. The tables are built from
 * the record types, not from objects: the caller has to pair a table with a record of the matching
 * type. QString fields go through iniParseQString and iniFormatQString, while the default module
 * has its own pair of functions here that turns a module name into a kind number and back. A
 * record field without an entry is not covered by its table.
 */
#include "exo/exo_settings.h"

#include <QByteArray>

#include <cstring>

#include "ini/ini_read.h"

namespace
{
// The default module by its name; another text leaves the field alone.
int parseModule(void* pvField, const char* pcText)
{
    // A negative kind means that no module has this name. The check comes before the write, so an
    // unknown name keeps the default or the value set earlier. pvField must point to an int, as
    // iDefaultModule is.
    const int iKind = exoKindOfModuleName(QString::fromUtf8(pcText));
    if (iKind < 0)
        return -1;
    *static_cast<int*>(pvField) = iKind;
    return 0;
}

// The reverse of parseModule: writes the module name for the kind number in the field. A number
// without a kind gives the name of kind 4, so the text is still a module name that can be looked
// up again.
void formatModule(const void* pvField, char* pcText, int iSize)
{
    const TovixExoKind* psKind = exoKind(*static_cast<const int*>(pvField));
    const QByteArray name = QByteArray(psKind != nullptr ? psKind->pcModuleName : exoKind(4)->pcModuleName);
    // Leaves room for the terminating zero and cuts longer names. With iSize 8, a name of 10 bytes
    // is cut to 7 and the zero goes to pcText[7]. iSize must be at least 1, as 0 would make n -1.
    const int n = name.size() < iSize - 1 ? name.size() : iSize - 1;
    std::memcpy(pcText, name.constData(), static_cast<size_t>(n));
    pcText[n] = '\0';
}
}  // namespace

const tTovixAlgCoreParamTable* exoMainSettingsTable()
{
    typedef TovixExoMainSettings T;
    // The index into abEnabled is the kind number, so each key has to stay with its index: 12 is
    // the n-puzzle window, for example. Entries with written() carry a second spelling of the key,
    // such as "MedInt Enabled" beside "MedIntEnabled". iDefaultModule is an int but appears as a
    // name, hence its custom functions.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, LaunchFullScreenActive, "LaunchFullScreenActive").written("LaunchFullScreen Active").column(29),
        TOVIX_PARAM(T, OpenDefaultModuleOnStartup, "OpenDefaultModuleOnStartup").column(29),
        TOVIX_PARAM_CUSTOM(T, iDefaultModule, "DefaultModule", parseModule, formatModule).bare().column(29),
        TOVIX_PARAM(T, abEnabled[0], "MedIntEnabled").written("MedInt Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[1], "MedInt3DEnabled").written("MedInt3D Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[2], "VidPlayEnabled").written("VidPlay Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[3], "WebpageEnabled").written("Webpage Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[4], "LevelMeterEnabled").written("LevelMeter Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[5], "ICCEnabled").written("ICC Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[6], "SonarOperatorEnabled").written("SonarOperator Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[7], "SonarSimulatorEnabled").written("SonarSimulator Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[8], "ParkinsonEnabled").written("Parkinson Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[9], "MeEnabled").written("Me Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[10], "MeLocalizationEnabled").written("MeLocalization Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[11], "CardioEnabled").written("Cardio Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[12], "NpuzzleEnabled").written("Npuzzle Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[13], "GpsEnabled").written("Gps Enabled").column(25),
        TOVIX_PARAM(T, abEnabled[14], "TremorEnabled").written("Tremor Enabled").column(25),
        TOVIX_PARAM_CUSTOM(T, pcLayoutFileName, "pcLayoutFileName", iniParseQString, iniFormatQString).column(24),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Extra window settings", kParams);
    return &kTable;
}

// Only the file name is a setting. The player, the segment, the duration, the pending command and
// the ambience pointer in the same record belong to the running program and have no key.
const tTovixAlgCoreParamTable* exoVideoSettingsTable()
{
    typedef TovixExoVideoSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, Vidfile, "Vidfile", iniParseQString, iniFormatQString).column(27),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Video player window settings", kParams);
    return &kTable;
}

// Covers the whole record. AllowedHosts passes through as one text; splitting it into hosts is not
// done here.
const tTovixAlgCoreParamTable* exoWebpageSettingsTable()
{
    typedef TovixExoWebpageSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, ShowControls, "ShowControls").column(34),
        TOVIX_PARAM_CUSTOM(T, StartPage, "StartPage", iniParseQString, iniFormatQString).column(34),
        TOVIX_PARAM_CUSTOM(T, AllowedHosts, "AllowedHosts", iniParseQString, iniFormatQString).column(34),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Web page window settings", kParams);
    return &kTable;
}

// DesiredFps is kept as entered, even outside the usable range; exoLevelMeterFps limits it when it
// is used.
const tTovixAlgCoreParamTable* exoLevelMeterSettingsTable()
{
    typedef TovixExoLevelMeterSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, DesiredFps, "DesiredFps").column(34),
        TOVIX_PARAM(T, LevelFloor, "LevelFloor").column(34),
        TOVIX_PARAM(T, MaxCpuLoad, "MaxCpuLoad").column(34),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Level meter window settings", kParams);
    return &kTable;
}

// The gain correction and its two limits are independent entries, so the table itself doesn't hold
// the value between them. ShowControls of this record has no key here.
const tTovixAlgCoreParamTable* exoIccSettingsTable()
{
    typedef TovixExoIccSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, MuteIcc, "MuteIcc").column(22),
        TOVIX_PARAM(T, PostprocGainCorrection, "PostprocGainCorrection").column(35),
        TOVIX_PARAM(T, PostprocGainCorrectionMin, "PostprocGainCorrectionMin").column(35),
        TOVIX_PARAM(T, PostprocGainCorrectionMax, "PostprocGainCorrectionMax").column(35),
        TOVIX_PARAM(T, ActiveDisturbanceRed, "ActiveDisturbanceRed").column(39),
        TOVIX_PARAM(T, ActiveFeedbackRed, "ActiveFeedbackRed").column(39),
        TOVIX_PARAM(T, ActiveFeedbackRedCancellation, "ActiveFeedbackRedCancellation").column(39),
        TOVIX_PARAM(T, ActiveFeedbackRedPostfilter, "ActiveFeedbackRedPostfilter").column(39),
        TOVIX_PARAM(T, ActiveEchoRed, "ActiveEchoRed").column(39),
        TOVIX_PARAM(T, ActiveEchoRedCancellation, "ActiveEchoRedCancellation").column(39),
        TOVIX_PARAM(T, ActiveEchoRedPostfilter, "ActiveEchoRedPostfilter").column(39),
        TOVIX_PARAM(T, ActiveNoiseRed, "ActiveNoiseRed").column(39),
        TOVIX_PARAM(T, ActiveNoiseRedStationary, "ActiveNoiseRedStationary").column(39),
        TOVIX_PARAM(T, ActiveNoiseRedInstationary, "ActiveNoiseRedInstationary").column(39),
        TOVIX_PARAM(T, ActiveNoiseRedInterference, "ActiveNoiseRedInterference").column(39),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("ICC window settings", kParams);
    return &kTable;
}

const tTovixAlgCoreParamTable* exoParkinsonTable()
{
    typedef TovixExoParkinsonValue T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, dummy, "dummy"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Parkinson value", kParams);
    return &kTable;
}

// fPreference has no entry, so an edited value is not kept through this table; only the address
// is.
const tTovixAlgCoreParamTable* exoNpuzzleSettingsTable()
{
    typedef TovixExoNpuzzleSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, sWebAddress, "sWebAddress", iniParseQString, iniFormatQString).column(38),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("N-puzzle window settings", kParams);
    return &kTable;
}

// pWindow must stay out of the table: it points to a live window and means nothing in another run.
// iDesiredFps has no key either.
const tTovixAlgCoreParamTable* exoLocalizationSettingsTable()
{
    typedef TovixExoLocalizationSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, q3DObjPath, "q3DObjPath", iniParseQString, iniFormatQString).column(38),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Localization window settings", kParams);
    return &kTable;
}

// Limits the rate without changing the record: 0 and negative values give 1, 30 stays 30 and 500
// gives 120. The result is never 0, so a caller can divide by it to get an interval.
int exoLevelMeterFps(const TovixExoLevelMeterSettings& s)
{
    return s.DesiredFps < 1 ? 1 : (s.DesiredFps > 120 ? 120 : s.DesiredFps);
}
