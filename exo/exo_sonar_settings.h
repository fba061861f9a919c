#ifndef TOVIX_EXO_EXO_SONAR_SETTINGS_H
#define TOVIX_EXO_EXO_SONAR_SETTINGS_H
// Settings of the sonar operator and sonar simulator windows, kept by the
// extra-window settings tab and changed in place by the preferences tabs and
// the displays.  Filled from exo.ini ("SonarOperator ..." and
// "SonarSimulator ...") and written back into its text.
//
// A few settings were once written under another key than the one read; the
// reader takes both spellings, so a saved file keeps them.

#include <QColor>
#include <QString>
#include <QStringList>

#include "core/runtime/param_table.h"

struct tTovixAlgCoreConfig;

// What the records of both sonar windows hold alike.
struct TovixExoSonarCommonSettings
{
    float VerticalPos{300.0f};
    float VerticalNeg{300.0f};
    float HorizontalPos{300.0f};
    float HorizontalNeg{300.0f};
    int DesiredFps{1};
    bool GlobalPPIAutoIntensityScale{true};
    int GlobalPPIIntensityTotalMin{0};
    int GlobalPPIIntensityTotalMax{100000};
    int GlobalPPIInitialIntensityMin{0};
    float GlobalPPIInitialIntensityMax{25000.0f};
    double dSmallestZoomFactor{0.01};  // smallest zoom factor of the plan position indicator plot (no key)
    float GlobalPPIGridLineWidth{1.0f};
    QString MapOfflineDirectory;
    QString MapCacheDirectory;
    double MapCacheSize{1000.0};
    bool UseHighDpiMaps{false};
    int MapTypeIndex{1};
    bool UseOfflineMaps{false};
    bool CopyTilesForStart{true};
    QString MapTileHost;  // where the map's custom type loads tiles: a file or loopback address; empty: the tile folder
    bool bStartTilesCopied{false};  // start tiles copied (no key): set when map tiles were copied into the cache for a faster start, cleared when they are deleted again
    QStringList startTilesCopied;  // copied start tiles (no key): the tile files copied for the start, deleted again by the display
    bool TrackingPPIShowTargetMarker{false};
    bool PPIEnableDetMarkers{false};
    int PPIDetMarkersHeigth{10};
    int PPIDetMarkersWidth{10};
    bool PPISimMarkersEnabled{true};
    bool PPISimLabelsEnabled{true};
    bool PPISimLabelsBoxEnabled{true};
    bool PPISimHeadingEnabled{true};
    bool PPISimTargetPathsEnabled{true};
    QColor PPISimLabelsTextColor{QColor(Qt::black)};
    QColor PPISimLabelsBoxColor{QColor(Qt::red)};
    QColor PPISimLabelBackgroundColor{QColor(255, 255, 255, 200)};
    QColor PPISimHeadingVelColor{QColor(Qt::red)};
    QColor PPISimHeadingLongColor{QColor(197, 198, 198)};
    QColor PPISimTargetPathsColor{QColor(0, 191, 255)};
    int PPISimMarkersHeigth{50};
    int PPISimMarkersWidth{50};
    int PPISimLabelsBoxWidth{1};
    int PPISimHeadingVelWidth{4};
    int PPISimHeadingLongWidth{1};
    int PPISimTargetPathsWidth{2};
    bool PPIGeneralAxisLeftEnabled{false};
    bool PPIGeneralAxisRightEnabled{true};
    bool PPIGeneralAxisTopEnabled{false};
    float PPIGeneralTransparencyinpercent{0.0f};
    double PPIGeneralLatitude{43.323293};
    double PPIGeneralLongitude{5.122765};
    double dMapRotation{0.0};  // map rotation in degrees (no key)
    double dMapRotationApplied{0.0};  // map rotation already applied to the map (no key)
    double PPIGeneralMapZoomLevel{13.0};

    TovixExoSonarCommonSettings();
};

struct TovixExoSonarSettings : TovixExoSonarCommonSettings
{
    int iFurtherSingleWidth{2};  // further width of the single plot (no key), handed to the plot with the widths above
    bool TrackingMultiPPIShowTargetMarker{false};
    bool MultiPPIEnableDetMarkers{false};
    int MultiPPIDetMarkersHeigth{10};
    int MultiPPIDetMarkersWidth{10};
    bool MultiPPISimMarkersEnabled{true};
    bool MultiPPISimLabelsEnabled{true};
    bool MultiPPISimLabelsBoxEnabled{true};
    bool MultiPPISimHeadingEnabled{true};
    bool MultiPPISimTargetPathsEnabled{true};
    QColor MultiPPISimLabelsTextColor{QColor(Qt::black)};
    QColor MultiPPISimLabelsBoxColor{QColor(Qt::red)};
    QColor MultiPPISimLabelBackgroundColor{QColor(255, 255, 255, 200)};
    QColor MultiPPISimHeadingVelColor{QColor(Qt::red)};
    QColor MultiPPISimHeadingLongColor{QColor(197, 198, 198)};
    QColor MultiPPISimTargetPathsColor{QColor(0, 191, 255)};
    int MultiPPISimMarkersHeigth{50};
    int MultiPPISimMarkersWidth{50};
    int MultiPPISimLabelsBoxWidth{1};
    int MultiPPISimHeadingVelWidth{4};
    int MultiPPISimHeadingLongWidth{1};
    int MultiPPISimTargetPathsWidth{2};
    int iFurtherMultiWidth{2};  // further width of the multi plots (no key)
    bool MultiPPIGeneralAxisLeftEnabled{false};
    bool MultiPPIGeneralAxisRightEnabled{true};
    bool MultiPPIGeneralAxisTopEnabled{false};
    double PredictorLatitude{43.323293};
    double PredictorLongitude{5.122765};
    double PredictorMapZoomLevel{13.0};
    int PredictorRangeStart{0};
    int PredictorRangeStop{600};
    int PredictorRangeMaximum{600};
    int PredictorAzimuthStart{-180};
    int PredictorAzimuthStop{180};
    int PredictorNumberRangeLines{12};
    int PredictorNumberSegments{16};
    float PredictorGridLineWidth{1.0f};
    float PredictorTimeDisplayContacts{-30.0f};
    float PredictorBearing{0.0f};
    float PredictorTimeDisplayTimeStamps{-10.0f};
};

struct TovixExoSonarSimulatorSettings : TovixExoSonarCommonSettings
{
    int iFurtherWidth{2};  // further width of the plot (no key), handed to the plot with the widths above
    bool bShowMap{false};  // show map (no key): initial state of the display's "Show map" check box
};


// The keys both records have (one table per record type), and each record's
// own keys.
const tTovixAlgCoreParamTable* exoSonarCommonTable(const TovixExoSonarSettings*);
const tTovixAlgCoreParamTable* exoSonarCommonTable(const TovixExoSonarSimulatorSettings*);
const tTovixAlgCoreParamTable* exoSonarSettingsTable();
const tTovixAlgCoreParamTable* exoSonarSimulatorSettingsTable();

// Defaults, then every key the list holds (null list: defaults only).
// Refresh period in ms of a sonar window for a desired frame rate; rates
// outside 1 ... 120 are clamped (*pbClamped set, may be null).  Always
// finite and positive.
int exoSonarOperatorIntervalMs(int iDesiredFps, bool* pbClamped);
void exoReadSonarSettings(TovixExoSonarSettings* ps, const tTovixAlgCoreConfig* psList);
void exoReadSonarSimulatorSettings(TovixExoSonarSimulatorSettings* ps, const tTovixAlgCoreConfig* psList);

// The exo.ini sections of the two records (CR LF line ends).
QString exoSonarSettingsText(const TovixExoSonarSettings& s);
QString exoSonarSimulatorSettingsText(const TovixExoSonarSimulatorSettings& s);

// Where a map folder lies by default: below the configuration folder.
QString exoDefaultMapFolder(const char* pcName);

#endif
