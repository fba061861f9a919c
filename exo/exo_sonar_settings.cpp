/*
 * Maps the fields of the two sonar window records to ini keys, fills the records from a parsed
 * list and writes them back as text. Static parameter tables drive both directions: one table
 * template for the fields both records treat alike, plus one table for each record's own keys.
 * Reading resets the record and then applies both tables under the record's prefix. Writing hands
 * the same tables and prefix to an IniParamWriter and picks entries by the address of a field,
 * singly or as a run of neighbours. The order of entries in a table therefore decides what a run
 * writes. A separate helper turns a frame rate into a timer period.
 */
#include "exo/exo_sonar_settings.h"

#include <QDir>

#include "core/runtime/globals.h"
#include "exo/exo_color_text.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

namespace
{
// Section headers and the DesiredFps line take the three-blank indent; the lines below the plot
// headers take six.
const QString kIndent3 = QStringLiteral("   ");
const QString kIndent6 = QStringLiteral("      ");
// Each prefix serves both the read function and the text function of its record, so the two must
// go on using the same constant, or saved lines would no longer be found under the prefix that is
// read.
const char* const kPrefixOperator = "SonarOperator";
const char* const kPrefixSimulator = "SonarSimulator";
}  // namespace

// Only joins the path: QDir::filePath() neither creates the folder nor checks that it exists. The
// configuration path is taken as UTF-8, the folder name as Latin-1, so pcName should stay plain
// ASCII.
QString exoDefaultMapFolder(const char* pcName)
{
    return QDir(QString::fromUtf8(TovixAlgCoreGetConfigPath())).filePath(QString::fromLatin1(pcName));
}

// These two defaults depend on the configuration path, so they are set here and not in the header.
// The path is asked for at each construction, also for the temporary record the read functions
// assign from; a record built earlier keeps the folders it got then.
TovixExoSonarCommonSettings::TovixExoSonarCommonSettings()
    : MapOfflineDirectory(exoDefaultMapFolder("TovixMapOffline")),
      MapCacheDirectory(exoDefaultMapFolder("TovixMapTileCache"))
{
}

namespace
{
// The settings both records hold, with the same keys and lines.
template <class T>
const tTovixAlgCoreParamTable* commonTable()
{
    // Entry order matters, because appendRun() writes everything between two entries. A setting
    // inserted between MapOfflineDirectory and MapTileHost, for example, appears in the map block
    // of both files' sections without further code, while one added at the end needs a writing
    // call of its own or a moved run end. Each T gets its own static array, built once at the
    // first call. Colours and strings need the custom entries with their own parse and format
    // functions.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, VerticalPos, "VerticalPos"),
        TOVIX_PARAM(T, VerticalNeg, "VerticalNeg"),
        TOVIX_PARAM(T, HorizontalPos, "HorizontalPos"),
        TOVIX_PARAM(T, HorizontalNeg, "HorizontalNeg"),
        TOVIX_PARAM(T, DesiredFps, "DesiredFps").column(59),
        TOVIX_PARAM(T, GlobalPPIAutoIntensityScale, "GlobalPPIAutoIntensityScale").written("Global PPI Auto Intensity Scale").column(59),
        TOVIX_PARAM(T, GlobalPPIIntensityTotalMin, "GlobalPPIIntensityTotalMin").written("Global PPI Intensity Total Min").column(59),
        TOVIX_PARAM(T, GlobalPPIIntensityTotalMax, "GlobalPPIIntensityTotalMax").written("Global PPI Intensity Total Max").column(59),
        TOVIX_PARAM(T, GlobalPPIInitialIntensityMin, "GlobalPPIInitialIntensityMin").written("Global PPI Initial Intensity Min").column(59),
        TOVIX_PARAM(T, GlobalPPIInitialIntensityMax, "GlobalPPIInitialIntensityMax").written("Global PPI Initial Intensity Max").column(59),
        TOVIX_PARAM(T, GlobalPPIGridLineWidth, "GlobalPPIGridLineWidth").written("Global PPI Grid Line Width").column(59),
        TOVIX_PARAM_CUSTOM(T, MapOfflineDirectory, "MapOfflineDirectory", iniParseQString, iniFormatQString).written("Map Offline Directory").column(59),
        TOVIX_PARAM_CUSTOM(T, MapCacheDirectory, "MapCacheDirectory", iniParseQString, iniFormatQString).written("Map Cache Directory").column(59),
        TOVIX_PARAM(T, MapCacheSize, "MapCacheSize").written("Map Cache Size").column(59).comment("\t\t %Number of tiles in the cache"),
        TOVIX_PARAM(T, UseHighDpiMaps, "MapUseHighDpiMaps").written("Map Use High Dpi Maps").column(59).alias("UseHighDpiMaps").comment("\t\t %Use higher resolution if available"),
        TOVIX_PARAM(T, MapTypeIndex, "MapTypeIndex").written("Map Type Index").column(59).comment("\t\t %Change of Maptype is not possible yet"),
        TOVIX_PARAM(T, UseOfflineMaps, "MapUseOfflineMaps").written("Map Use Offline Maps").column(59).alias("UseOfflineMaps").comment("\t\t %Use tiles from directory. There may be problems for too large directories because of the plugin "),
        TOVIX_PARAM(T, CopyTilesForStart, "MapCopyTilesForStart").written("Map Copy Tiles For Start").column(59).alias("CopyTilesForStart").comment("\t\t %Copy tiles to cache for faster start if offline maps"),
        TOVIX_PARAM_CUSTOM(T, MapTileHost, "MapTileHost", iniParseQString, iniFormatQString).written("Map Tile Host").column(59).comment("\t\t %File or loopback address only; empty: the offline directory"),
        TOVIX_PARAM(T, TrackingPPIShowTargetMarker, "TrackingPPIShowTargetMarker").written("Tracking PPI Show Target Marker").column(59),
        TOVIX_PARAM(T, PPISimMarkersEnabled, "PPISimMarkersEnabled").written("PPI Sim Markers Enabled").column(59),
        TOVIX_PARAM(T, PPISimLabelsEnabled, "PPISimLabelsEnabled").written("PPI Sim Labels Enabled").column(59),
        TOVIX_PARAM(T, PPISimLabelsBoxEnabled, "PPISimLabelsBoxEnabled").written("PPI Sim Labels Box Enabled").column(59),
        TOVIX_PARAM(T, PPISimHeadingEnabled, "PPISimHeadingEnabled").written("PPI Sim Heading Enabled").column(59),
        TOVIX_PARAM(T, PPISimTargetPathsEnabled, "PPISimTargetPathsEnabled").written("PPI Sim Target Paths Enabled").column(59),
        TOVIX_PARAM_CUSTOM(T, PPISimLabelsTextColor, "PPISimLabelsTextColor", iniParseColor, iniFormatColor).bare().written("PPI Sim Labels Text Color").column(59),
        TOVIX_PARAM_CUSTOM(T, PPISimLabelsBoxColor, "PPISimLabelsBoxColor", iniParseColor, iniFormatColor).bare().written("PPI Sim Labels Box Color").column(59),
        TOVIX_PARAM_CUSTOM(T, PPISimLabelBackgroundColor, "PPISimLabelBackgroundColor", iniParseColor, iniFormatColor).bare().written("PPI Sim Label Background Color").column(59),
        TOVIX_PARAM_CUSTOM(T, PPISimHeadingVelColor, "PPISimHeadingVelColor", iniParseColor, iniFormatColor).bare().written("PPI Sim Heading Vel Color").column(59),
        TOVIX_PARAM_CUSTOM(T, PPISimHeadingLongColor, "PPISimHeadingLongColor", iniParseColor, iniFormatColor).bare().written("PPI Sim Heading Long Color").column(59),
        TOVIX_PARAM_CUSTOM(T, PPISimTargetPathsColor, "PPISimTargetPathsColor", iniParseColor, iniFormatColor).bare().written("PPI Sim Target Paths Color").column(59),
        TOVIX_PARAM(T, PPISimMarkersHeigth, "PPISimMarkersHeigth").written("PPI Sim Markers Heigth").column(59),
        TOVIX_PARAM(T, PPISimMarkersWidth, "PPISimMarkersWidth").written("PPI Sim Markers Width").column(59),
        TOVIX_PARAM(T, PPISimLabelsBoxWidth, "PPISimLabelsBoxWidth").written("PPI Sim Labels Box Width").column(59),
        TOVIX_PARAM(T, PPISimHeadingVelWidth, "PPISimHeadingVelWidth").written("PPI Sim Heading Vel Width").column(59),
        TOVIX_PARAM(T, PPISimHeadingLongWidth, "PPISimHeadingLongWidth").written("PPI Sim Heading Long Width").column(59),
        TOVIX_PARAM(T, PPISimTargetPathsWidth, "PPISimTargetPathsWidth").written("PPI Sim Target Paths Width").column(59),
        TOVIX_PARAM(T, PPIGeneralAxisLeftEnabled, "PPIGeneralAxisLeftEnabled").written("PPI General Axis Left Enabled").column(59),
        TOVIX_PARAM(T, PPIGeneralAxisRightEnabled, "PPIGeneralAxisRightEnabled").written("PPI General Axis Right Enabled").column(59),
        TOVIX_PARAM(T, PPIGeneralAxisTopEnabled, "PPIGeneralAxisTopEnabled").written("PPI General Axis Top Enabled").column(59),
        TOVIX_PARAM(T, PPIGeneralTransparencyinpercent, "PPIGeneralTransparencyinpercent").written("PPI General Transparency in percent").column(59),
        TOVIX_PARAM(T, PPIGeneralLatitude, "PPIGeneralLatitude").written("PPI General Latitude").column(59),
        TOVIX_PARAM(T, PPIGeneralLongitude, "PPIGeneralLongitude").written("PPI General Longitude").column(59),
        TOVIX_PARAM(T, PPIGeneralMapZoomLevel, "PPIGeneralMapZoomLevel").written("PPI General MapZoomLevel").column(59),
    };
    // Static like the array it refers to, so the returned pointer stays valid for the rest of the
    // program and callers must not free it.
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Sonar window settings", kParams);
    return &kTable;
}

// The lines of the settings from pvFirst to pvLast of one table, in the
// table's order (a block of the file lists its settings as the table does).
void appendRun(QString& text, const IniParamWriter& w, const void* pvOwner, const QString& indent,
               const void* pvFirst, const void* pvLast)
{
    // Both ends must be fields of the same table, since the loop compares their entry pointers,
    // and that order means something only within one array. For GlobalPPIAutoIntensityScale to
    // GlobalPPIGridLineWidth it visits six neighbouring entries, both ends included. If either
    // lookup gives null, or the last entry lies before the first, nothing is appended.
    const tTovixAlgCoreParam* p = w.entry(pvFirst);
    const tTovixAlgCoreParam* psLast = w.entry(pvLast);
    // pfField turns an entry back into the address of that field inside pvOwner, which is how
    // appendLine() is told what to write. So pvOwner must be the very record the writer was built
    // for. The const_cast only meets the accessor's parameter type.
    for (; p != nullptr && psLast != nullptr && p <= psLast; ++p)
        w.appendLine(text, indent, p->pfField(const_cast<void*>(pvOwner)));
}

// Blocks of lines both records write.
template <class T>
void appendGlobalAndMap(QString& text, const IniParamWriter& w, const T& s)
{
    // T is the concrete record, so &s passed on as an untyped pointer is the address of the type
    // the table was made for. Passing the common base type instead would lose that match.
    text += kIndent6 + QStringLiteral("% --- Global\r\n");
    appendRun(text, w, &s, kIndent6, &s.GlobalPPIAutoIntensityScale, &s.GlobalPPIGridLineWidth);
    text += QStringLiteral("\r\n");
    // Writes eight entries, from MapOfflineDirectory to MapTileHost. They follow
    // GlobalPPIGridLineWidth directly in the table, but are a run of their own so that a blank
    // line can stand between the two groups.
    appendRun(text, w, &s, kIndent6, &s.MapOfflineDirectory, &s.MapTileHost);
    text += QStringLiteral("\r\n");
}

// Both runs come from the common table. There the simulation entries stand before the axis
// entries, yet the text puts the general block first; this works because each run looks up its own
// ends, so only the order within a run has to match the table.
template <class T>
void appendSinglePlot(QString& text, const IniParamWriter& w, const T& s)
{
    text += kIndent6 + QStringLiteral("% --- Single PPI plot\r\n");
    text += kIndent6 + QStringLiteral("% --- General parameters\r\n");
    // Seven entries: three axis switches, the transparency, latitude, longitude and the zoom
    // level.
    appendRun(text, w, &s, kIndent6, &s.PPIGeneralAxisLeftEnabled, &s.PPIGeneralMapZoomLevel);
    text += QStringLiteral("\r\n");
    text += kIndent6 + QStringLiteral("% --- Simulation specific parameters\r\n");
    // Seventeen entries: five switches, six colours and six sizes, in that order.
    appendRun(text, w, &s, kIndent6, &s.PPISimMarkersEnabled, &s.PPISimTargetPathsWidth);
    text += QStringLiteral("\r\n");
}
}  // namespace

// The argument is unnamed and never read; its type alone selects the overload, so callers can pass
// whichever record pointer they have and get the table instance that fits it.
const tTovixAlgCoreParamTable* exoSonarCommonTable(const TovixExoSonarSettings*)
{
    return commonTable<TovixExoSonarSettings>();
}

// A second instance of the template with its own static array. The entries are built for this
// record type, so the two tables must not be swapped although their keys are the same.
const tTovixAlgCoreParamTable* exoSonarCommonTable(const TovixExoSonarSimulatorSettings*)
{
    return commonTable<TovixExoSonarSimulatorSettings>();
}

const tTovixAlgCoreParamTable* exoSonarSettingsTable()
{
    typedef TovixExoSonarSettings T;
    // The three PPI detection marker fields belong to the common record but are listed in each
    // record's own table, because the column differs: 56 here, 59 for the simulator. Next to the
    // MultiPPI marker entries they also form one run of six. The Multi PPI simulation, Multi PPI
    // axis and Predictor entries are written as runs too, so keep each group together and its
    // first and last entry in place.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, TrackingMultiPPIShowTargetMarker, "TrackingMultiPPIShowTargetMarker").written("Tracking MultiPPI Show Target Marker").column(59),
        TOVIX_PARAM(T, PPIEnableDetMarkers, "PPIShowDetectionMarker").written("PPI Show Detection Marker").column(56).alias("PPIEnableDetMarkers"),
        TOVIX_PARAM(T, PPIDetMarkersHeigth, "PPIDetectionMarkersHeigth").written("PPI Detection Markers Heigth").column(56).alias("PPIDetMarkersHeigth"),
        TOVIX_PARAM(T, PPIDetMarkersWidth, "PPIDetectionMarkersWidth").written("PPI Detection Markers Width").column(56).alias("PPIDetMarkersWidth"),
        TOVIX_PARAM(T, MultiPPIEnableDetMarkers, "MultiPPIShowDetectionMarker").written("MultiPPI Show Detection Marker").column(56).alias("MultiPPIEnableDetMarkers"),
        TOVIX_PARAM(T, MultiPPIDetMarkersHeigth, "MultiPPIDetectionMarkersHeigth").written("MultiPPI Detection Markers Heigth").column(56).alias("MultiPPIDetMarkersHeigth"),
        TOVIX_PARAM(T, MultiPPIDetMarkersWidth, "MultiPPIDetectionMarkersWidth").written("MultiPPI Detection Markers Width").column(56).alias("MultiPPIDetMarkersWidth"),
        TOVIX_PARAM(T, MultiPPISimMarkersEnabled, "MultiPPISimMarkersEnabled").written("Multi PPI Sim Markers Enabled").column(59),
        TOVIX_PARAM(T, MultiPPISimLabelsEnabled, "MultiPPISimLabelsEnabled").written("Multi PPI Sim Labels Enabled").column(59),
        TOVIX_PARAM(T, MultiPPISimLabelsBoxEnabled, "MultiPPISimLabelsBoxEnabled").written("Multi PPI Sim Labels Box Enabled").column(59),
        TOVIX_PARAM(T, MultiPPISimHeadingEnabled, "MultiPPISimHeadingEnabled").written("Multi PPI Sim Heading Enabled").column(59),
        TOVIX_PARAM(T, MultiPPISimTargetPathsEnabled, "MultiPPISimTargetPathsEnabled").written("Multi PPI Sim Target Paths Enabled").column(59),
        TOVIX_PARAM_CUSTOM(T, MultiPPISimLabelsTextColor, "MultiPPISimLabelsTextColor", iniParseColor, iniFormatColor).bare().written("Multi PPI Sim Labels Text Color").column(59),
        TOVIX_PARAM_CUSTOM(T, MultiPPISimLabelsBoxColor, "MultiPPISimLabelsBoxColor", iniParseColor, iniFormatColor).bare().written("Multi PPI Sim Labels Box Color").column(59),
        TOVIX_PARAM_CUSTOM(T, MultiPPISimLabelBackgroundColor, "MultiPPISimLabelBackgroundColor", iniParseColor, iniFormatColor).bare().written("Multi PPI Sim Label Background Color").column(59),
        TOVIX_PARAM_CUSTOM(T, MultiPPISimHeadingVelColor, "MultiPPISimHeadingVelColor", iniParseColor, iniFormatColor).bare().written("Multi PPI Sim Heading Vel Color").column(59),
        TOVIX_PARAM_CUSTOM(T, MultiPPISimHeadingLongColor, "MultiPPISimHeadingLongColor", iniParseColor, iniFormatColor).bare().written("Multi PPI Sim Heading Long Color").column(59),
        TOVIX_PARAM_CUSTOM(T, MultiPPISimTargetPathsColor, "MultiPPISimTargetPathsColor", iniParseColor, iniFormatColor).bare().written("Multi PPI Sim Target Paths Color").column(59),
        TOVIX_PARAM(T, MultiPPISimMarkersHeigth, "MultiPPISimMarkersHeigth").written("Multi PPI Sim Markers Heigth").column(59),
        TOVIX_PARAM(T, MultiPPISimMarkersWidth, "MultiPPISimMarkersWidth").written("Multi PPI Sim Markers Width").column(59),
        TOVIX_PARAM(T, MultiPPISimLabelsBoxWidth, "MultiPPISimLabelsBoxWidth").written("Multi PPI Sim Labels Box Width").column(59),
        TOVIX_PARAM(T, MultiPPISimHeadingVelWidth, "MultiPPISimHeadingVelWidth").written("Multi PPI Sim Heading Vel Width").column(59),
        TOVIX_PARAM(T, MultiPPISimHeadingLongWidth, "MultiPPISimHeadingLongWidth").written("Multi PPI Sim Heading Long Width").column(59),
        TOVIX_PARAM(T, MultiPPISimTargetPathsWidth, "MultiPPISimTargetPathsWidth").written("Multi PPI Sim Target Paths Width").column(59),
        TOVIX_PARAM(T, MultiPPIGeneralAxisLeftEnabled, "MultiPPIGeneralAxisLeftEnabled").written("Multi PPI General Axis Left Enabled").column(59),
        TOVIX_PARAM(T, MultiPPIGeneralAxisRightEnabled, "MultiPPIGeneralAxisRightEnabled").written("Multi PPI General Axis Right Enabled").column(59),
        TOVIX_PARAM(T, MultiPPIGeneralAxisTopEnabled, "MultiPPIGeneralAxisTopEnabled").written("Multi PPI General Axis Top Enabled").column(59),
        TOVIX_PARAM(T, PredictorLatitude, "PredictorLatitude").written("Predictor Latitude").column(59),
        TOVIX_PARAM(T, PredictorLongitude, "PredictorLongitude").written("Predictor Longitude").column(59),
        TOVIX_PARAM(T, PredictorMapZoomLevel, "PredictorMapZoomLevel").written("Predictor MapZoomLevel").column(59),
        TOVIX_PARAM(T, PredictorRangeStart, "PredictorRangeStart").written("Predictor Range Start").column(59),
        TOVIX_PARAM(T, PredictorRangeStop, "PredictorRangeStop").written("Predictor Range Stop").column(59),
        TOVIX_PARAM(T, PredictorRangeMaximum, "PredictorRangeMaximum").written("Predictor Range Maximum").column(59),
        TOVIX_PARAM(T, PredictorAzimuthStart, "PredictorAzimuthStart").written("Predictor Azimuth Start").column(59),
        TOVIX_PARAM(T, PredictorAzimuthStop, "PredictorAzimuthStop").written("Predictor Azimuth Stop").column(59),
        TOVIX_PARAM(T, PredictorNumberRangeLines, "PredictorNumberRangeLines").written("Predictor Number Range Lines").column(59),
        TOVIX_PARAM(T, PredictorNumberSegments, "PredictorNumberSegments").written("Predictor Number Segments").column(59),
        TOVIX_PARAM(T, PredictorGridLineWidth, "PredictorGridLineWidth").written("Predictor Grid Line Width").column(59),
        TOVIX_PARAM(T, PredictorTimeDisplayContacts, "PredictorTimeDisplayContacts").written("Predictor Time Display Contacts").column(59),
        TOVIX_PARAM(T, PredictorBearing, "PredictorBearing").written("Predictor Bearing").column(59),
        TOVIX_PARAM(T, PredictorTimeDisplayTimeStamps, "PredictorTimeDisplayTimeStamps").written("Predictor Time Display TimeStamps").column(59).alias("fPredictorTimeDisplayTimeStamps"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Sonar operator window settings", kParams);
    return &kTable;
}

// Holds just the three detection marker entries; the simulator's iFurtherWidth and bShowMap have
// no key and so no entry.
const tTovixAlgCoreParamTable* exoSonarSimulatorSettingsTable()
{
    typedef TovixExoSonarSimulatorSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, PPIEnableDetMarkers, "PPIShowDetectionMarker").written("PPI Show Detection Marker").column(59).alias("PPIEnableDetMarkers"),
        TOVIX_PARAM(T, PPIDetMarkersHeigth, "PPIDetectionMarkersHeigth").written("PPI Detection Markers Heigth").column(59).alias("PPIDetMarkersHeigth"),
        TOVIX_PARAM(T, PPIDetMarkersWidth, "PPIDetectionMarkersWidth").written("PPI Detection Markers Width").column(59).alias("PPIDetMarkersWidth"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Sonar simulator window settings", kParams);
    return &kTable;
}

// The record is first overwritten with defaults, so a key absent from the list gives the default
// and not the value from an earlier read. This also resets fields without a key, such as
// dMapRotation and startTilesCopied. The assignment happens in place, so addresses of fields held
// elsewhere stay valid. ps must not be null.
void exoReadSonarSettings(TovixExoSonarSettings* ps, const tTovixAlgCoreConfig* psList)
{
    *ps = TovixExoSonarSettings();
    // The two tables have no field in common, so neither read overwrites what the other one found.
    TovixAlgCoreParamTableRead(exoSonarCommonTable(ps), ps, kPrefixOperator, psList, 1, 1.0f);
    TovixAlgCoreParamTableRead(exoSonarSettingsTable(), ps, kPrefixOperator, psList, 1, 1.0f);
}

// Works like the operator's reader, but under the simulator prefix and with the simulator's own
// table; bShowMap falls back to false at each call.
void exoReadSonarSimulatorSettings(TovixExoSonarSimulatorSettings* ps, const tTovixAlgCoreConfig* psList)
{
    *ps = TovixExoSonarSimulatorSettings();
    TovixAlgCoreParamTableRead(exoSonarCommonTable(ps), ps, kPrefixSimulator, psList, 1, 1.0f);
    TovixAlgCoreParamTableRead(exoSonarSimulatorSettingsTable(), ps, kPrefixSimulator, psList, 1, 1.0f);
}

// Builds the text in file order, which differs from table order. Fields are named by their address
// inside s, so the writer receives &s together with both tables and can find an entry whichever
// table holds it.
QString exoSonarSettingsText(const TovixExoSonarSettings& s)
{
    const IniParamWriter w({exoSonarCommonTable(&s), exoSonarSettingsTable()}, &s,
                           QString::fromLatin1(kPrefixOperator));
    QString text = iniSectionHeader(kIndent3, QStringLiteral("Sonar operator global parameters"));
    // DesiredFps stands alone in the global section, above the plot section, so it is written as a
    // single line and not as part of a run.
    w.appendLine(text, kIndent3, &s.DesiredFps);
    text += iniSectionHeader(kIndent3, QStringLiteral("Sonar operator PPI plots parameters"));
    appendGlobalAndMap(text, w, s);
    text += kIndent6 + QStringLiteral("% --- Tracking specific parameters\r\n");
    // Two single lines, because the first field is in the common table and the second in the
    // operator's own; a run cannot cross from one table to the other.
    w.appendLine(text, kIndent6, &s.TrackingPPIShowTargetMarker);
    w.appendLine(text, kIndent6, &s.TrackingMultiPPIShowTargetMarker);
    text += QStringLiteral("\r\n");
    text += kIndent6 + QStringLiteral("% --- Detection specific parameters\r\n");
    // Six entries: the switch, height and width of the single plot's markers, then the same three
    // for the multi plots.
    appendRun(text, w, &s, kIndent6, &s.PPIEnableDetMarkers, &s.MultiPPIDetMarkersWidth);
    text += QStringLiteral("\r\n");
    appendSinglePlot(text, w, s);
    text += kIndent6 + QStringLiteral("% --- Multi PPI plot\r\n");
    text += kIndent6 + QStringLiteral("% --- General parameters\r\n");
    // Only the three axis switches; unlike the single plot, the multi plots have no transparency
    // or map position entries here.
    appendRun(text, w, &s, kIndent6, &s.MultiPPIGeneralAxisLeftEnabled, &s.MultiPPIGeneralAxisTopEnabled);
    text += QStringLiteral("\r\n");
    text += kIndent6 + QStringLiteral("% --- Simulation specific parameters\r\n");
    // Seventeen entries that mirror the single plot's simulation block with the MultiPPI fields.
    appendRun(text, w, &s, kIndent6, &s.MultiPPISimMarkersEnabled, &s.MultiPPISimTargetPathsWidth);
    text += QStringLiteral("\r\n");
    text += kIndent6 + QStringLiteral("% --- Predictor plot\r\n");
    // Fourteen entries up to the end of the table. An entry added after
    // PredictorTimeDisplayTimeStamps would be read but not written until this run end is moved.
    appendRun(text, w, &s, kIndent6, &s.PredictorLatitude, &s.PredictorTimeDisplayTimeStamps);
    text += QStringLiteral("\r\n");
    return text;
}

// Shares the global, map and single plot blocks with the operator text, under the simulator
// prefix. The multi plot and predictor blocks are absent because this record has no such fields.
QString exoSonarSimulatorSettingsText(const TovixExoSonarSimulatorSettings& s)
{
    const IniParamWriter w({exoSonarCommonTable(&s), exoSonarSimulatorSettingsTable()}, &s,
                           QString::fromLatin1(kPrefixSimulator));
    QString text = iniSectionHeader(kIndent3, QStringLiteral("Sonar simulator global parameters"));
    w.appendLine(text, kIndent3, &s.DesiredFps);
    text += iniSectionHeader(kIndent3, QStringLiteral("Sonar simulator PPI plots parameters"));
    appendGlobalAndMap(text, w, s);
    text += kIndent6 + QStringLiteral("% --- Tracking specific parameters\r\n");
    w.appendLine(text, kIndent6, &s.TrackingPPIShowTargetMarker);
    text += QStringLiteral("\r\n");
    text += kIndent6 + QStringLiteral("% --- Detection specific parameters\r\n");
    // Three entries, the whole of the simulator's own table.
    appendRun(text, w, &s, kIndent6, &s.PPIEnableDetMarkers, &s.PPIDetMarkersWidth);
    text += QStringLiteral("\r\n");
    appendSinglePlot(text, w, s);
    return text;
}

// Clamps the rate first and divides afterwards, so a rate of zero or below cannot cause a division
// by zero or a negative period. The result lies between 8 and 1000 ms.
int exoSonarOperatorIntervalMs(int iDesiredFps, bool* pbClamped)
{
    int iFps = iDesiredFps;
    if (iFps < 1)
        iFps = 1;
    if (iFps > 120)
        iFps = 120;
    // Written in both cases, so a caller's flag left true by an earlier call goes back to false
    // for a rate within range.
    if (pbClamped != nullptr)
        *pbClamped = iFps != iDesiredFps;
    // The cast drops the fraction: 60 gives 16.67 and returns 16, 120 gives 8.33 and returns 8. A
    // rate of 0 is raised to 1 and returns 1000, with the flag set; 500 is lowered to 120 and
    // returns 8.
    return static_cast<int>(static_cast<float>(1000.0 / static_cast<double>(iFps)));
}
