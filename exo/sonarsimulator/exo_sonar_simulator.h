#ifndef TOVIX_EXO_SONARSIMULATOR_EXO_SONAR_SIMULATOR_H
#define TOVIX_EXO_SONARSIMULATOR_EXO_SONAR_SIMULATOR_H
// The sonar simulator window (extra window kind 7): steers the running
// underwater channel simulation.  Start and Stop post the system requests;
// the left column holds the environment (wind, shipping, wave scaling), the
// six reflecting boundaries and the sensor display switches; page 1 holds
// one editor tab per target and a "+" tab that adds a target; page 3 holds
// the plan position indicator over a street map (the operator window's plot,
// map helper and controls), drawn on the refresh timer from a copy of the
// sonar's published result and of the simulated targets.  Every control
// writes the live environment struct on the GUI thread: scalars as whole
// stores (shared_field.h), target additions and removals through the
// environment's queue, which the processing side applies at a frame start.
//
// The boundary switches are kept in step with the environment tab of the
// main window (reached through the environment's pEnvironmentTab), and the
// environment's parameter object follows the target list.
//
// The window needs the system simulation with its sonar simulation,
// environment and channel simulation, and the environment's tab and
// parameter object; exoSonarSimulatorRefusal() names what is missing.  A
// missing sonar module of the underwater family counts as a switched-off
// family.
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/runtime/types.h"
#include "exo/exo_map_tiles.h"
#include "exo/exo_ppi_controls.h"
#include "exo/exo_ppi_map.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/plot_polar_spectrogram.h"

struct tTovixAlgCore;
struct tTovixAlgCoreSonar;
struct tTovixAlgCoreSyssimSonarChannelSim;
struct tTovixAlgCoreSyssimSonarEnvironment;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMouseEvent;
class QPushButton;
class QSlider;
class QTimerEvent;
class QwtCompass;
class TovixTabWidget;
class TovixTargetControlPanel;
class AlgstructSyssimSonarChanFreqRespSurfaceGraph;
class MarkerModel;
class TovixSonarDisplaySnapshot;

// Why the window cannot be opened on this core, or null when it can.
const char* exoSonarSimulatorRefusal(const tTovixAlgCore* psCore);

class TovixExoSonarSimulator : public QWidget
{
    Q_OBJECT
public:
    // Modal refusals go through this notifier (a message box by default).
    typedef std::function<void(QWidget* pParent, const QString& text)> Notifier;
    static void setNotifier(Notifier notifier);

    // The core must pass exoSonarSimulatorRefusal().
    TovixExoSonarSimulator(tTovixAlgCore* psCore, TovixExoSonarSimulatorSettings* psSettings, QWidget* pParent);
    ~TovixExoSonarSimulator() override;

    void onProcessingStarted();
    void onProcessingStopped();
    void applySettings();

    int timerIntervalMs() const { return iTimerIntervalMs; }
    bool refreshRunning() const { return iTimerId != 0; }
    int timerId() const { return iTimerId; }
    int numberOfSpreads() const { return iNumberOfSpreads; }
    QPushButton* startButton() const { return qStartButton; }
    QPushButton* stopButton() const { return qStopButton; }
    enum Boundary
    {
        Surface,
        Bottom,
        NorthWall,
        SouthWall,
        EastWall,
        WestWall,
        BoundaryCount
    };
    QCheckBox* boundaryBox(int iBoundary) const { return aqBoundaries[iBoundary]; }
    QCheckBox* hydrophonesBox() const { return qHydrophones; }
    QCheckBox* projectorsBox() const { return qProjectors; }
    QwtCompass* windCompass() const { return qCompass; }
    QSlider* windSpeedSlider() const { return qWindSlider; }
    QSlider* shippingSlider() const { return qShippingSlider; }
    QSlider* scalingSlider() const { return qScalingSlider; }
    QLabel* windSpeedLabel() const { return qWindLabel; }
    QLabel* shippingLabel() const { return qShippingLabel; }
    QLabel* scalingLabel() const { return qScalingLabel; }
    TovixTabWidget* pageTabs() const { return qPages; }
    TovixTabWidget* targetTabs() const { return qTargetTabs; }
    const QList<TovixTargetControlPanel*>& targetPanels() const { return qPanels; }
    // The scene of page 1, then the three of page 2 (none without OpenGL).
    const QList<AlgstructSyssimSonarChanFreqRespSurfaceGraph*>& scenes() const { return qScenes; }

    // Page 3: the plan position indicator over the street map (null while
    // the page is not built), the copy of the sonar's result it shows (null
    // without the sonar processing) and the simulated sea beside it.
    TovixPlotPolarSpectrogram* ppiPlot() const { return qPpiPlot; }
    TovixPlotPolarSpectrogramColorMapScale* ppiColorMapScale() const { return qPpiColorMapScale; }
    const TovixSonarDisplaySnapshot* displayCopy() const { return pDisplayCopy.get(); }
    const TovixSonarSimScene& simScene() const { return sSimScene; }
    // One refresh tick, as the timer runs it.
    void refreshTick();
    int ticks() const { return iTicks; }
    // Its "Specific controls" (null where the sonar processing is missing).
    QGroupBox* specificControls() const { return qSpecificControls; }
    QComboBox* spreadComboBox() const { return qSpreadComboBox; }
    const TovixExoSonarIntensityControls& intensityControls() const { return sIntensity; }
    QComboBox* dataToPlotComboBox() const { return qDataToPlotComboBox; }
    QCheckBox* setMinValueCheckBox() const { return qSetMinValueCheckBox; }
    QCheckBox* trackingMarkerCheckBox() const { return qTrackingMarkerCheckBox; }
    QCheckBox* detMarkerCheckBox() const { return qDetMarkerCheckBox; }
    QDoubleSpinBox* pelmaronRotationSpinBox() const { return qPelmaronRotationSpinBox; }
    // Marker, label, label box, heading, paths.
    QCheckBox* simCheckBox(int i) const { return pqSimCheckBoxes[i]; }
    QCheckBox* showMapCheckBox() const { return qShowMapCheckBox; }
    QDoubleSpinBox* rotateMapSpinBox() const { return qRotateMapSpinBox; }
    QPushButton* removeMarkersButton() const { return qRemoveMarkersButton; }
    QSlider* transparencySlider() const { return qTransparencySlider; }
    QPushButton* topHalfViewButton() const { return qTopHalfViewButton; }
    MarkerModel* markerModel() const { return qMarkerModel; }
    // The street map under the plot (built when "Show map" is first
    // checked).  useMapView puts another view in its place before the first
    // showing.
    const TovixExoSonarMapView& ppiMap() const { return sPpiMap.view(); }
    void useMapView(const TovixExoSonarMapView& sView) { sPpiMap.useView(sView); }

signals:
    void toggleFullscreen();
    void signalSurfaceStatusChanged(bool bEnabled);
    void signalBottomStatusChanged(bool bEnabled);
    void signalNorthWallStatusChanged(bool bEnabled);
    void signalSouthWallStatusChanged(bool bEnabled);
    void signalEastWallStatusChanged(bool bEnabled);
    void signalWestWallStatusChanged(bool bEnabled);
    void signalWindSpeedChanged(float iSpeed);
    void signalShippingActivityChanged(float iShAckt);
    void signalTargetsChanged();

public slots:
    void startTovixProcessing();
    void stopTovixProcessing();
    void updateSurface(bool bEnabled);
    void updateBottom(bool bEnabled);
    void updateNorthWall(bool bEnabled);
    void updateSouthWall(bool bEnabled);
    void updateEastWall(bool bEnabled);
    void updateWestWall(bool bEnabled);
    void updateHydrophones(bool bEnabled);
    void updateProjectors(bool bEnabled);
    void setWindDirection(double dDeg);
    void setWindSpeed(int iSpeed);
    void setShippingActivity(int iActivity);
    void setScalingFactor(int iValue);
    void updateWindSpeedWidgets(int iSpeed);
    void updateShippingActivityWidgets(int iActivity);
    void updateScalingFactorWidgets(int iValue);
    void updateTarType();
    void updateSelectedTab(int iIndex);
    void updateSignalSurfaceStatusWidgetsFromGui(bool bEnabled);
    void updateSignalBottomStatusWidgetsFromGui(bool bEnabled);
    void updateSignalNorthWallStatusWidgetsFromGui(bool bEnabled);
    void updateSignalSouthWallStatusWidgetsFromGui(bool bEnabled);
    void updateSignalEastWallStatusWidgetsFromGui(bool bEnabled);
    void updateSignalWestWallStatusWidgetsFromGui(bool bEnabled);
    void emitSignalWindSpeedChanged(int iValue);
    void emitSignalShippingActivityStatusChanged(int iValue);
    void emitSignalSurfaceStatusChanged(bool bEnabled);
    void emitSignalBottomStatusChanged(bool bEnabled);
    void emitSignalNorthWallStatusChanged(bool bEnabled);
    void emitSignalSouthWallStatusChanged(bool bEnabled);
    void emitSignalEastWallStatusChanged(bool bEnabled);
    void emitSignalWestWallStatusChanged(bool bEnabled);
    void emitSignalTargetsChanged();

    // The map under the plot: shown or hidden (built and its cache set up
    // the first time); aligned after a pan of the plot (h, v pixels), a zoom
    // or a new rotation; the plot's magnification held at the record's
    // smallest zoom factor.
    void updateMapCenter(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget, int iHorizontalOffset,
                         int iVerticalOffset);
    void limitZoom(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget);
    void showMap(int iValue, TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget);
    // Offline map tiles around the start position into the map's tile cache
    // (the plot's size and scale choose them), and the cache put back; the
    // window puts it back when it closes.
    void setStartTilesForOfflineMaps(TovixPlotPolarSpectrogram* qPlot);
    void deleteStartTilesForOfflineMaps();
    // The manual intensity widgets usable or not (a multiple-plot call does
    // nothing: this window has one plot).
    void enableDisableIntensityWidgets(bool bEnableState, bool bMultiPpiCase);
    void updateAutoIntensityscalingState(int iState, bool bMultiPpiCase);

private slots:
    void createNewTarget(int iIndex);
    void removeTarget(int iIndex);

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    QWidget* buildLeftColumn();
    QGroupBox* buildEnvironmentControl();
    QGroupBox* buildGeometricalControl();
    QGroupBox* buildSystemControl();
    void buildPages();
    void buildTargetTabs(QGroupBox* pGroup);
    void addTargetPanel(int iPosition, int iTitleNumber);
    void retitleTargetTabs();
    void setGeometryEditable(bool bEditable);
    void startRefreshTimer();
    void linkEnvironmentObjects(bool bLink);
    AlgstructSyssimSonarChanFreqRespSurfaceGraph* addScene(QWidget* pBox, int iView);
    void buildPpiPage(QWidget* pPage);
    void buildPpiPlot(QGridLayout* pGrid);
    void buildSpecificControls(QGroupBox* pGroup);
    void connectPpiControls();
    // The simulated targets and hydrophones, copied from the environment's
    // list of the GUI thread.
    void fillSimScene();

    TovixExoSonarSimulatorSettings* psSettings;  // not owned
    tTovixAlgCore* psAlgCore;  // not owned
    TovixExoPpiMap sPpiMap{psAlgCore, psSettings, "Sonar simulator"};
    tTovixAlgCoreSyssimSonarChannelSim* psChanSim;
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment;  // through the channel simulation
    tTovixAlgCoreSyssimSonarEnvironment* psLinkedEnvironment;  // null unless its tab and object are linked
    QObject* pEnvironmentTab = nullptr;
    bool bPage1 = false, bPage2 = false, bPage3 = false;
    bool bSonarProcessing = false;
    tTovixAlgCoreSonar* psSonar = nullptr;
    int iNumberOfSpreads = 0;
    float fTimerIntervalMs = 1000.0f;
    int iTimerIntervalMs = 1000;
    int iTimerId = 0;
    int iInitialTargets = 0;
    bool bLinked = false;
    bool bBuilding = true;
    bool bProcessing = false;  // between onProcessingStarted and onProcessingStopped

    QPushButton* qStartButton = nullptr;
    QPushButton* qStopButton = nullptr;
    QwtCompass* qCompass = nullptr;
    QSlider* qWindSlider = nullptr;
    QSlider* qShippingSlider = nullptr;
    QSlider* qScalingSlider = nullptr;
    QLabel* qWindLabel = nullptr;
    QLabel* qShippingLabel = nullptr;
    QLabel* qScalingLabel = nullptr;
    QCheckBox* aqBoundaries[BoundaryCount] = {};
    QCheckBox* qHydrophones = nullptr;
    QCheckBox* qProjectors = nullptr;
    TovixTabWidget* qPages = nullptr;
    TovixTabWidget* qTargetTabs = nullptr;
    QList<TovixTargetControlPanel*> qPanels;
    QList<AlgstructSyssimSonarChanFreqRespSurfaceGraph*> qScenes;  // owned
    AlgstructSyssimSonarChanFreqRespSurfaceGraph* pMainScene = nullptr;  // page 1's, in qScenes

    // Page 3.
    std::unique_ptr<TovixSonarDisplaySnapshot> pDisplayCopy;
    // The empty picture without the sonar processing: 2 x 2 x 2 zeros.
    std::vector<float> afEmptyValues;
    std::vector<float*> apfEmptyRows;
    std::vector<float**> appfEmptyFrames;
    TovixSonarSimScene sSimScene;
    MarkerModel* qMarkerModel = nullptr;
    TovixPlotPolarSpectrogram* qPpiPlot = nullptr;  // owned
    TovixPlotPolarSpectrogramColorMapScale* qPpiColorMapScale = nullptr;  // owned
    QGridLayout* qPpiGrid = nullptr;
    QGroupBox* qSpecificControls = nullptr;
    QComboBox* qSpreadComboBox = nullptr;
    TovixExoSonarIntensityControls sIntensity;
    QComboBox* qDataToPlotComboBox = nullptr;
    QCheckBox* qSetMinValueCheckBox = nullptr;
    QCheckBox* qTrackingMarkerCheckBox = nullptr;
    QCheckBox* qDetMarkerCheckBox = nullptr;
    QDoubleSpinBox* qPelmaronRotationSpinBox = nullptr;
    QCheckBox* pqSimCheckBoxes[5] = {};
    QCheckBox* qShowMapCheckBox = nullptr;
    QDoubleSpinBox* qRotateMapSpinBox = nullptr;
    QPushButton* qRemoveMarkersButton = nullptr;
    QSlider* qTransparencySlider = nullptr;
    QPushButton* qTopHalfViewButton = nullptr;
    int iTicks = 0;
};

#endif
