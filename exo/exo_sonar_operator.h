#ifndef TOVIX_EXO_EXO_SONAR_OPERATOR_H
#define TOVIX_EXO_EXO_SONAR_OPERATOR_H
// The sonar operator's extra window (kind 6): a column of global controls
// (processing start and stop, the transmit beamformer's type, resolution and
// steering, the receive beamformer's dials, always disabled, and the main
// control unit's cognitive mode) and six pages, enabled from the sonar's
// switches as they were when the window opened.
//
// The window works on the running sonar's fields (relaxed atomics, read by
// the processing thread on its next frame) and registers with the sonar top
// tab found through the sonar's pTabSonar, which keeps the transmit
// beamformer tab's type buttons in step with the window's.  It opens only
// while the underwater family, its sonar and the sonar top tab exist
// (exoSonarOperatorRefusal).  GUI thread.

#include <QWidget>

#include <memory>

#include <qwt_point_polar.h>

#include "core/uwsigpro/sonar/contacts.h"
#include "exo/exo_map_tiles.h"
#include "exo/exo_ppi_controls.h"
#include "exo/exo_ppi_map.h"
#include "exo/exo_sonar_map.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/plot_polar_spectrogram.h"

struct tTovixAlgCore;
struct tTovixAlgCoreSonar;
struct TovixExoSonarSettings;
class QCheckBox;
class QComboBox;
class QDial;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
struct tTovixAlgCoreSyssimSonarChannelSim;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimerEvent;
class MarkerModel;
class TovixTabWidget;
class TovixPlotPolarSpectrogram;
class TovixPlotPolarSpectrogramColorMapScale;
class TovixPredPlot2DWidget;
class TovixDecisionPlotWidget;
struct TovixDecisionDisplayCopy;
class QButtonGroup;
namespace QtDataVisualization
{
class Q3DSurface;
}
class TovixSonarDisplaySnapshot;

// Whether this display can give the decision plot an OpenGL context.
bool exoSonarOperatorOpenGlAvailable();

// Why the window cannot open on this core, or null when it can.
const char* exoSonarOperatorRefusal(const tTovixAlgCore* psCore);

class TovixExoSonarOperator : public QWidget
{
    Q_OBJECT
public:
    enum
    {
        iNumPages = 6
    };
    // psCore must pass exoSonarOperatorRefusal.
    TovixExoSonarOperator(tTovixAlgCore* psAlgCore, TovixExoSonarSettings* psSettings, QWidget* parent);
    ~TovixExoSonarOperator() override;

    void onProcessingStarted();
    void onProcessingStopped();
    void applySettings();

    // One refresh tick, as the timer runs it.
    void refreshTick();
    int timerId() const { return iTimerId; }
    int timerIntervalMs() const { return iTimerIntervalMs; }
    int ticks() const { return iTicks; }
    int settingsApplied() const { return iSettingsApplied; }
    // The PPI plots (null while their page is not built) and the copy of
    // the sonar's result they show.
    TovixPlotPolarSpectrogram* ppiPlot() const { return qPpiPlot; }
    TovixPlotPolarSpectrogram* multiPpiPlot(int i) const { return qMultiPpiPlot[i]; }
    TovixPlotPolarSpectrogramColorMapScale* ppiColorMapScale() const { return qPpiColorMapScale; }
    TovixPlotPolarSpectrogramColorMapScale* multiPpiColorMapScale(int i) const { return pqMultiPpiColorMapScale[i]; }
    const TovixSonarDisplaySnapshot* displayCopy() const { return pDisplayCopy.get(); }
    // The predictor's bird's-eye view (null while its page is not built).
    TovixPredPlot2DWidget* predPlot2D() const { return qPredPlot2D; }
    // The predictor page's street map under the view (null until "Show
    // map" is first checked, or when the map view did not load).
    const TovixExoSonarMapView& predictor2DMap() const { return sPredictor2DMap; }
    // The predictor page's controls (null while the page is not built).
    QCheckBox* predictor2DShowMapCheckBox() const { return qPredictor2DShowMapCheckBox; }
    QDoubleSpinBox* minRangeSpinBox() const { return qMinRangeSpinBox; }
    QDoubleSpinBox* maxRangeSpinBox() const { return qMaxRangeSpinBox; }
    QDoubleSpinBox* minAzimuthSpinBox() const { return qMinAzimuthSpinBox; }
    QDoubleSpinBox* maxAzimuthSpinBox() const { return qMaxAzimuthSpinBox; }
    QDoubleSpinBox* bearingSpinBox() const { return qBearingSpinBox; }
    QDoubleSpinBox* timeDisplayContactsSpinBox() const { return qTimeDisplayContactsSpinBox; }
    QDoubleSpinBox* timeStampIntervalSpinBox() const { return qTimeStampIntervalSpinBox; }
    // The track and point panels, in order: track id, first and last
    // contact time, status; point id, time, probability, x, y, z.
    enum
    {
        iNumInfoLabels = 10
    };
    QLabel* infoLabel(int i) const { return pqInfoLabels[i]; }
    // The decision page: the plot (null without OpenGL and until the unit
    // has published its first decision set), the label shown without
    // OpenGL, and its controls (null while the page is not built).
    TovixDecisionPlotWidget* decisionPlot() const { return qDecisionPlot; }
    const TovixDecisionDisplayCopy* decisionCopy() const { return pDecisionCopy.get(); }
    QLabel* decisionNoOpenGlLabel() const { return qDecisionNoOpenGlLabel; }
    QButtonGroup* decisionModelGroup() const { return qDecisionModelGroup; }
    // "No selection", "Item", "Row Slice", "Column Slice".
    QRadioButton* decisionSelectionButton(int i) const { return pqDecisionSelection[i]; }
    QComboBox* decisionThemeComboBox() const { return qDecisionThemeComboBox; }
    QPushButton* decisionGradientButton(int i) const { return pqDecisionGradient[i]; }
    QCheckBox* decisionViewAboveCheckBox() const { return qDecisionViewAboveCheckBox; }
    QPushButton* decisionSaveButton() const { return qDecisionSaveButton; }
    // The tracker page's controls (null while the page is not built).
    QComboBox* scaleGridComboBox() const { return qScaleGridComboBox; }
    QCheckBox* predictionVisibleCheckBox() const { return qPredictionVisibleCheckBox; }
    QPushButton* clearSceneButton() const { return qClearSceneButton; }
    QLineEdit* confirmedTracksEdit() const { return qConfirmedTracksEdit; }
    QLineEdit* activeTracksEdit() const { return qActiveTracksEdit; }

    TovixTabWidget* pages() const { return qTabWidget; }
    QGroupBox* logoBox() const { return qLogoBox; }
    static constexpr int kLogoWidth = 120;  // the logo's width in pixels
    QGroupBox* globalSettingsBox() const { return qGlobalBox; }
    const TovixSonarSimScene& simScene() const { return sSimScene; }
    QLabel* trackerNote() const { return qTrackerNote; }
    QPushButton* startButton() const { return qStartButton; }
    QPushButton* stopButton() const { return qStopButton; }
    QComboBox* txSignalComboBox() const { return qTxSignalComboBox; }
    QDial* txAngleResDial() const { return qTxAngleResDial; }
    QDial* txSteerDirDial() const { return qTxSteerDirDial; }
    QLabel* txAngleResLabel() const { return qTxAngleResLabel; }
    QLabel* txSteerDirLabel() const { return qTxSteerDirLabel; }
    // In type order: notch, steered, pseudo-omnidirectional, omnidirectional.
    QRadioButton* typeButton(int iType) const { return pqTypeButtons[iType]; }
    QCheckBox* cognitiveModeCheckBox() const { return qCognitiveModeCheckBox; }
    QWidget* rxGroup() const { return qRxGroup; }
    // The PPI pages' overlay and transparency controls and the multiple
    // PPI page's slots (null while their page is not built).
    QCheckBox* targetMarkerCheckBox() const { return qTargetMarkerCheckBox; }
    QCheckBox* detMarkerCheckBox() const { return qDetMarkerCheckBox; }
    QCheckBox* multiPpiTargetMarkerCheckBox() const { return qMultiPpiTargetMarkerCheckBox; }
    QCheckBox* multiPpiDetMarkerCheckBox() const { return qMultiPpiDetMarkerCheckBox; }
    QSlider* transparencySlider() const { return qTransparencySlider; }
    // The intensity controls of the PPI page (false) or the multiple PPI
    // page (true).
    const TovixExoSonarIntensityControls& intensityControls(bool bMultiPpiCase) const
    {
        return bMultiPpiCase ? sMultiPpiIntensity : sPpiIntensity;
    }
    QGroupBox* multiPpiGroupBox(int i) const { return pqMultiPpiGroupBox[i]; }
    QComboBox* activeSpreadComboBox() const { return qActiveSpreadComboBox; }
    // The simulated targets' switches of the PPI page (false) or the
    // multiple PPI page (true), in order: marker, label, label box, heading,
    // paths (null without simulation).
    enum
    {
        iNumSimSwitches = 5
    };
    QCheckBox* simCheckBox(bool bMultiPpiCase, int i) const { return pqSimCheckBoxes[bMultiPpiCase ? 1 : 0][i]; }
    QComboBox* multiPpiSpreadComboBox(int i) const { return pqMultiPpiSpreadComboBox[i]; }
    // The data selection and the minimum clamp of the PPI page (false) or
    // the multiple PPI page (true); null without the detection's CFAR.
    QComboBox* dataToPlotComboBox(bool bMultiPpiCase) const
    {
        return bMultiPpiCase ? qMultiPpiDataToPlotComboBox : qDataToPlotComboBox;
    }
    QCheckBox* setMinValueCheckBox(bool bMultiPpiCase) const
    {
        return bMultiPpiCase ? qMultiPpiSetMinValueCheckBox : qSetMinValueCheckBox;
    }
    QLabel* multiPpiDisabledLabel(int i) const { return pqMultiPpiDisabledLabel[i]; }
    // The PPI page's map controls (null while the page is not built; the
    // rotation of the recorded-ping reader only while the reader is active).
    QCheckBox* showMapCheckBox() const { return qShowMapCheckBox; }
    QDoubleSpinBox* rotateMapSpinBox() const { return qRotateMapSpinBox; }
    QDoubleSpinBox* pelmaronRotationSpinBox() const { return qPelmaronRotationSpinBox; }
    QPushButton* removeMarkersButton() const { return qRemoveMarkersButton; }
    QPushButton* topHalfViewButton() const { return qTopHalfViewButton; }
    QPushButton* multiPpiTopHalfViewButton() const { return qMultiPpiTopHalfViewButton; }
    MarkerModel* markerModel() const { return qMarkerModel; }
    // The street map under the PPI plot (built when "Show map" is first
    // checked).  useMapView replaces it, before the first showing, by
    // another view (the tests record the calls on a map of their own).
    const TovixExoSonarMapView& ppiMap() const { return sPpiMap.view(); }
    void useMapView(const TovixExoSonarMapView& sView);
    // The start tiles this window placed in the tile cache.
    const TovixExoStartTiles& startTiles() const { return sPpiMap.startTiles(); }
    // The sonar position the map is centred on, in degrees: the recorded-ping
    // reader's reference while it is active with a file open, else the
    // settings' position.
    void sonarPosition(double* pdLat, double* pdLon) const;

signals:
    void toggleFullscreen();
    void signalTxbfAngleResChanged(int iValue);
    void signalTxbfSteerDirChanged(int iValue);
    void signalTxbfSteerTypeChanged(int iBfType);
    void signalTxbfActiveSignalChanged(int iIndex);

public slots:
    void startTovixProcessing();
    void stopTovixProcessing();
    void setNewTxbfAngleRes(int iValue);
    void updateTxbfAngleResWidgets(int iValue);
    void updateTxbfSteerDirWidgets();
    void setNewTxbfSteerDir(int iValue);
    void setNewTxBfMode();
    void setNewRxbfFanwidth(int iValue);
    void updateRxbfWidgets();
    void setNewCognitiveFlag(int iValue);
    void updateTxbfType(int tBfType);
    void updateTxbfSteerDirWidgetsFromGui(int iValue);
    void updateTxbfAngleResWidgetsFromGui(int iValue);
    void updateTxbfTypeFromGui(int tBfType);
    void updateTxbfActiveSignalWidgetsFromGui(int iIndex);
    void emitSignalTxbfAngleResChanged(int iValue);
    void emitSignalTxbfSteerDirChanged();
    void emitSignalTxbfSteerTypeChanged(int iBfType);
    void emitSignalTxbfActiveSignalChanged(int iIndex);
    void clearWholeScene();
    void updatePredVisibility(int iState);
    void updatePredictor2DRangeAzimuth();
    void showMapPredictor2D(int iValue);
    void setTargetMarketEnabled(int iValue);
    void setDetMarkersEnabled(int iValue);
    void setMultiPpiTargetMarketEnabled(int iValue);
    void setMultiPpiDetMarkersEnabled(int iValue);
    void updateVisibilityMultiPpiGroupboxContent(int iIndex, bool bChecked);
    void updateAutoIntensityscalingState(int iState, bool bMultiPpiCase);
    // The detection's display mode from the PPI page's selection, the CFAR's
    // display curve on for "Modified squared input data [dB]", titles and
    // scaling for linear or dB data.
    void plottedDataChanged();
    void chooseSameDataForTabs(int iCurrentIndex, QComboBox* mToChangeComboBox);
    // Shows spread (or combined frame) iIndex in the plot; indices outside
    // the display copy's frames are ignored.
    void selectSpreadOf(TovixPlotPolarSpectrogram* pPlot, int iIndex);
    // The map under the PPI plot: shown or hidden; aligned with the plot
    // after a pan (h, v pixels) or zoom; the plots' magnification limited
    // and the multiple PPI plots kept at one zoom; markers where the
    // operator picks in the plot.
    void showMap(int iValue, TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget);
    void updateMapCenter(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget, int iHorizontalOffset,
                         int iVerticalOffset);
    void limitZoom(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget);
    void syncZoom(TovixPlotPolarSpectrogram** qPlots, int iIndex, int iNPpi, double* dFactors,
                  QwtPointPolar* qPositions);
    void setMarkerOnMap(const QwtPointPolar& pos);
    void removeMarkersFromMap();
    // The offline tiles around the sonar into the tile cache, and out again.
    void setStartTilesForOfflineMaps(TovixPlotPolarSpectrogram* qPlot);
    void deleteStartTilesForOfflineMaps();
    void updateinformationPointAndTrack(tTovixAlgCoreSonarTrackSnapshotList sList,
                                        tTovixAlgCoreSonarTrackSnapshotContact sContact);

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    void buildGlobalColumn(QWidget* pInner, class QVBoxLayout* pLeft);
    void buildPages(class QVBoxLayout* pRight);
    TovixPlotPolarSpectrogram* makePpiPlot(bool bMulti);
    void buildPredictorControls(QGroupBox* pSpecific);
    void buildPredictor2DMap();
    void buildTrackerControls(QGroupBox* pSpecific);
    void buildDecisionPlot(class QGridLayout* pPlotGrid, QGroupBox* pPlotBox);
    void buildDecisionControls(QGroupBox* pSpecific);
    // The unit's latest decision set into the copy; the plot is made with
    // the first set and redrawn with every new one.
    void refreshDecision();
    void makeDecisionPlot();
    // The graph's selection mode from the checked "Selection Mode" button.
    void applyDecisionSelection();
    void applyDecisionTheme();
    void applyDecisionGradient();
    void buildPpiControls(QGroupBox* pSpecific);
    void buildMultiPpiControls(QGroupBox* pSpecific);
    int buildIntensityControls(class QGridLayout* pGrid, QWidget* pParent, int iRow, bool bMultiPpiCase);
    void enableDisableIntensityWidgets(bool bEnableState, bool bMultiPpiCase);
    // "Data to plot:" and "Set min. value to plot:" from row iRow on (only
    // with the detection's CFAR).  Returns the next free row.
    int buildDataToPlotRows(class QGridLayout* pGrid, QWidget* pParent, int iRow, bool bMultiPpiCase);
    void connectDataToPlot();
    // Titles, captions and the plots' min-follows-max for linear (index 0)
    // or dB data.
    void applyDataScaleTexts(int iIndex);
    int buildSimulationControls(class QGridLayout* pGrid, QWidget* pParent, int iRow, bool bMultiPpiCase);
    void connectControls();
    // The resolution the steering dial snaps to (1 when the module's is
    // below 1, with one warning per window).
    float txResolution();
    // piSteerDir[i], or null (with a warning) when the array is missing or
    // i is not a processed signal.
    int* steerEntry(int i);
    void enableTxControlsForStoredType();
    int storedType() const;
    void registerWithSonarTab(bool bConnect);

    TovixExoSonarSettings* psSettings;
    tTovixAlgCoreSonar* psSonar = nullptr;
    tTovixAlgCore* psAlgCore;
    bool bSigGenEnabled = false;
    bool bRxBfEnabled = false;
    bool bTrackingEnabled = false;
    bool bPpiEnabled = false;
    bool bMainCtrlUnitEnabled = false;
    bool bMultiPpiEnabled = true;
    bool bSonarSimulationActive = false;
    bool bPredictor2DEnabled = false;
    bool bPredictor3DEnabled = false;
    bool bDecisionPlotEnabled = false;
    int iNumSpreads = 0;
    int iTimerId = 0;
    int iTimerIntervalMs = 1000;
    int iTicks = 0;
    int iSettingsApplied = 0;
    bool bResolutionWarned = false;
    bool bRegistered = false;

    TovixTabWidget* qTabWidget = nullptr;
    QGroupBox* qLogoBox = nullptr;  // the maker's logo atop the left column
    QGroupBox* qGlobalBox = nullptr;  // "Global settings:"
    QLabel* qTrackerNote = nullptr;  // the Tracker page's text (that page draws nothing)
    QPushButton* qStartButton = nullptr;
    QPushButton* qStopButton = nullptr;
    QComboBox* qTxSignalComboBox = nullptr;
    QDial* qTxAngleResDial = nullptr;
    QLabel* qTxAngleResLabel = nullptr;
    QDial* qTxSteerDirDial = nullptr;
    QLabel* qTxSteerDirLabel = nullptr;
    QRadioButton* pqTypeButtons[4] = {};
    QWidget* qRxGroup = nullptr;
    QDial* qRxAngleResDial = nullptr;
    QDial* qRxFanwidthDial = nullptr;
    QLabel* qRxFanwidthLabel = nullptr;
    QCheckBox* qCognitiveModeCheckBox = nullptr;
    enum
    {
        iNumMultiPpi = 4
    };
    std::unique_ptr<TovixSonarDisplaySnapshot> pDisplayCopy;
    // With the sonar simulation's channel simulation: its hydrophones and
    // targets for the plan position indicators' simulation markers,
    // refilled at every refresh (null and empty without it).
    const tTovixAlgCoreSyssimSonarChannelSim* psSimChannel = nullptr;
    TovixSonarSimScene sSimScene;
    TovixPlotPolarSpectrogram* qPpiPlot = nullptr;
    TovixPlotPolarSpectrogramColorMapScale* qPpiColorMapScale = nullptr;
    TovixPlotPolarSpectrogram* qMultiPpiPlot[iNumMultiPpi] = {};
    TovixPlotPolarSpectrogramColorMapScale* pqMultiPpiColorMapScale[iNumMultiPpi] = {};
    TovixPredPlot2DWidget* qPredPlot2D = nullptr;
    TovixExoSonarMapView sPredictor2DMap;
    class QGridLayout* qPredictorGrid = nullptr;
    bool bPredictor2DMapTried = false;
    QCheckBox* qPredictor2DShowMapCheckBox = nullptr;
    QDoubleSpinBox* qMinRangeSpinBox = nullptr;
    QDoubleSpinBox* qMaxRangeSpinBox = nullptr;
    QDoubleSpinBox* qMinAzimuthSpinBox = nullptr;
    QDoubleSpinBox* qMaxAzimuthSpinBox = nullptr;
    QDoubleSpinBox* qBearingSpinBox = nullptr;
    QDoubleSpinBox* qTimeDisplayContactsSpinBox = nullptr;
    QDoubleSpinBox* qTimeStampIntervalSpinBox = nullptr;
    QLabel* pqInfoLabels[iNumInfoLabels] = {};
    std::unique_ptr<TovixDecisionDisplayCopy> pDecisionCopy;
    QtDataVisualization::Q3DSurface* qDecisionSurface = nullptr;  // owned by the plot once it exists
    QWidget* qDecisionContainer = nullptr;
    TovixDecisionPlotWidget* qDecisionPlot = nullptr;
    QLabel* qDecisionNoOpenGlLabel = nullptr;
    QButtonGroup* qDecisionModelGroup = nullptr;
    QRadioButton* pqDecisionSelection[4] = {};
    QComboBox* qDecisionThemeComboBox = nullptr;
    QPushButton* pqDecisionGradient[2] = {};
    QCheckBox* qDecisionViewAboveCheckBox = nullptr;
    int iDecisionGradient = 0;  // the gradient button last pressed
    QPushButton* qDecisionSaveButton = nullptr;
    QComboBox* qScaleGridComboBox = nullptr;
    QCheckBox* qPredictionVisibleCheckBox = nullptr;
    QPushButton* qClearSceneButton = nullptr;
    QLineEdit* qConfirmedTracksEdit = nullptr;
    QLineEdit* qActiveTracksEdit = nullptr;
    QCheckBox* qTargetMarkerCheckBox = nullptr;
    QCheckBox* qDetMarkerCheckBox = nullptr;
    QSlider* qTransparencySlider = nullptr;
    TovixExoSonarIntensityControls sPpiIntensity;
    QComboBox* qActiveSpreadComboBox = nullptr;
    QCheckBox* pqSimCheckBoxes[2][iNumSimSwitches] = {};
    QComboBox* pqMultiPpiSpreadComboBox[iNumMultiPpi] = {};
    TovixExoSonarIntensityControls sMultiPpiIntensity;
    QComboBox* qDataToPlotComboBox = nullptr;
    QCheckBox* qSetMinValueCheckBox = nullptr;
    QComboBox* qMultiPpiDataToPlotComboBox = nullptr;
    QCheckBox* qMultiPpiSetMinValueCheckBox = nullptr;
    QCheckBox* qMultiPpiTargetMarkerCheckBox = nullptr;
    QCheckBox* qMultiPpiDetMarkerCheckBox = nullptr;
    QGroupBox* pqMultiPpiGroupBox[iNumMultiPpi] = {};
    QLabel* pqMultiPpiDisabledLabel[iNumMultiPpi] = {};
    // The PPI page's map.
    int buildMapControls(class QGridLayout* pGrid, QWidget* pParent, int iRow);
    void connectMapControls();
    // Rotation of the map and of the recorded-ping reader from the spin
    // boxes, then the map aligned.
    void applyMapRotation();
    TovixExoPpiMap sPpiMap{psAlgCore, psSettings, "Sonar operator"};
    MarkerModel* qMarkerModel = nullptr;
    QGridLayout* qPpiGridLayout = nullptr;
    QCheckBox* qShowMapCheckBox = nullptr;
    QDoubleSpinBox* qRotateMapSpinBox = nullptr;
    QDoubleSpinBox* qPelmaronRotationSpinBox = nullptr;
    QPushButton* qRemoveMarkersButton = nullptr;
    QPushButton* qTopHalfViewButton = nullptr;
    QPushButton* qMultiPpiTopHalfViewButton = nullptr;
    double dZoomFactorOld[iNumMultiPpi] = {1.0, 1.0, 1.0, 1.0};
    QwtPointPolar qZoomPosOld[iNumMultiPpi];
};

#endif
