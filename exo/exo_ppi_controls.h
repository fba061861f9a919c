#ifndef TOVIX_EXO_EXO_PPI_CONTROLS_H
#define TOVIX_EXO_EXO_PPI_CONTROLS_H
// Controls of a plan position indicator page that both sonar windows build
// alike in their "Specific controls" groups: the manual intensity sliders
// with their bounds, the tracking and contact marker switches, the
// simulated targets' switches, the data selection of the detection and the
// colour transparency.  Each builder fills grid rows from iRow on (every
// row spanning the four columns unless said otherwise) and returns the next
// free row.  GUI thread.

#include <QString>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QObject;
class QSlider;
class QWidget;
class TovixPlotPolarSpectrogram;
class TovixPlotPolarSpectrogramColorMapScale;
struct tTovixAlgCoreSonar;
struct tTovixAlgCoreSonarCfar;
struct tTovixAlgCoreSonarDetection;
struct TovixExoSonarCommonSettings;

// The plot's overlays, axes and automatic scaling from the settings' PPI
// fields, in the order the plot takes them; iPathStyle is the target
// paths' pen style (2: dashed).
void exoPpiConfigurePlot(TovixPlotPolarSpectrogram* pPlot, const TovixExoSonarCommonSettings& s, int iPathStyle);

// The manual and automatic intensity controls of one PPI page: the caption,
// slider and bound widgets of the minimum and of the maximum.
struct TovixExoSonarIntensityControls
{
    QCheckBox* qAutoCheckBox = nullptr;
    QLabel* qMinLabel = nullptr;
    QSlider* qMinSlider = nullptr;
    QLineEdit* qMinMinEdit = nullptr;  // the minimum slider's lower bound
    QLabel* qMinMaxLabel = nullptr;    // the minimum slider's upper bound
    QLabel* qMaxLabel = nullptr;
    QSlider* qMaxSlider = nullptr;
    QLabel* qMaxMinLabel = nullptr;    // the maximum slider's lower bound
    QLineEdit* qMaxMaxEdit = nullptr;  // the maximum slider's upper bound
};

// "Auto intensity scaling" (checked when bAuto), the minimum's caption,
// slider (settings' total minimum to iMinSliderMax, at the initial
// minimum), its lower-bound edit and upper-bound label, a spacer, then the
// maximum's caption, slider (total minimum + 1 to total maximum, at the
// initial maximum rounded up), its lower-bound label and upper-bound edit
// and a spacer.  The sliders set the n plots' colour interval and move each
// other's bounds; the edits set the sliders' outer bounds.  The automatic
// switch is left to the caller to connect.
int exoPpiBuildIntensityControls(QGridLayout* pGrid, QWidget* pParent, int iRow, const TovixExoSonarCommonSettings& s,
                                 int iMinSliderMax, bool bAuto, const QString& minCaption, const QString& maxCaption,
                                 TovixExoSonarIntensityControls* pC, TovixPlotPolarSpectrogram** pPlots,
                                 TovixPlotPolarSpectrogramColorMapScale** pBars, int n);

// The eight manual widgets enabled or disabled; when enabled, the bounds
// widened to the data's range iMin ... iMax and the sliders set to it (the
// minimum to 0 when below -500).
void exoPpiEnableIntensityControls(const TovixExoSonarIntensityControls& c, bool bEnable, int iMin, int iMax);

// "Target markers (Tracking):" and "Contact markers (Detection):", each a
// caption over an "enable Marker" check box.
int exoPpiAddMarkerRows(QGridLayout* pGrid, QWidget* pParent, int iRow, QCheckBox** pqTarget, QCheckBox** pqDet,
                        bool bTargetOn, bool bDetOn);

// "Target markers (Simulation):" and the five switches (marker, label,
// label box, heading, paths) with the texts given, each writing its
// setting and the n plots; the marker switch also enables the other four.
int exoPpiBuildSimSwitches(QGridLayout* pGrid, QWidget* pParent, int iRow, QObject* pContext,
                           bool* const apbSetting[5], const char* const apcText[5], QCheckBox** pqBoxes,
                           TovixPlotPolarSpectrogram** pPlots, int n);

// The detection's CFAR module while the sonar has both, else null.
tTovixAlgCoreSonarCfar* exoSonarCfar(tTovixAlgCoreSonar* psSonar);
// The detection's data selection as a combo box index, 0 ... 3.
int exoSonarDataIndex(const tTovixAlgCoreSonarDetection* psDetection);

// With the detection's CFAR: "Data to plot:", its combo box at the
// detection's selection and "Set min. value to plot:" at the CFAR's clamp,
// enabled only for the modified squared input data.  Nothing without it
// (*ppCombo, *ppSetMin left null).
int exoPpiBuildDataToPlotRows(QGridLayout* pGrid, QWidget* pParent, int iRow, tTovixAlgCoreSonar* psSonar,
                              QComboBox** ppCombo, QCheckBox** ppSetMin);

// A spacer, "Active spread:", the spread combo box (one item per Doppler
// spread, retitled with its velocity, then "Combined") and a spacer in rows
// 0 to 3.  Returns 4.
int exoPpiBuildSpreadRows(QGridLayout* pGrid, QWidget* pParent, const tTovixAlgCoreSonar* psSonar, int iSpreads,
                          QComboBox** ppCombo);

// A caption over a spin box of degrees (dMin ... dMax, at dValue, suffix
// "°"); returns the box.
QDoubleSpinBox* exoPpiAddDegreesRows(QGridLayout* pGrid, QWidget* pParent, int iRow, const QString& caption,
                                     double dMin, double dMax, double dValue);

// "Pelmaron rotation:" with the recorded-ping reader's compass (0 ... 360)
// while the reader runs; nothing otherwise (*ppBox left null).
int exoPpiBuildPingReaderRotation(QGridLayout* pGrid, QWidget* pParent, int iRow, struct tTovixAlgCore* psCore,
                                  QDoubleSpinBox** ppBox);

// "Transparency:" and its slider 0 ... 255: the plot's colours get alpha
// 255 - value, the settings keep it in percent.  Starts at the settings'
// transparency, which reaches the plot through the slider.
QSlider* exoPpiBuildTransparency(QGridLayout* pGrid, QWidget* pParent, int iRow, QObject* pContext,
                                 TovixPlotPolarSpectrogram* pPlot, TovixExoSonarCommonSettings* ps);

#endif
