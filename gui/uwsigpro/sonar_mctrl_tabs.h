#ifndef TOVIX_GUI_UWSIGPRO_SONAR_MCTRL_TABS_H
#define TOVIX_GUI_UWSIGPRO_SONAR_MCTRL_TABS_H
// The main control unit page of the sonar tab and its sub-pages: the unit's
// block diagram ("Main"), the extraction with its prediction, mode offset
// and reduction pages, the decision (mode, area of interest, threshold) and
// the read-only parameter adjustment summary.  Which pages exist is fixed
// by the unit's enable flags at construction.  Every control writes its
// field of the sonar struct at once with a shared-field store; nothing is
// re-read after construction (the unit's update requests are taken and
// dropped).  GUI thread; the sonar and its unit must outlive the pages.

#include <QList>
#include <QString>

#include "core/runtime/types.h"
#include "gui/uwsigpro/sonar_tab_support.h"

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
struct tTovixAlgCoreSonar;

namespace sonar_mctrl
{

// Cells of an area-of-interest extent: the extent over the map's cell size,
// halves away from zero.  A cell size that is not above 0 counts as one
// cell (with a level-2 warning); the count never exceeds the map's
// iMapCells in size (iMapCells <= 0: no limit).  The sign of the extent is
// kept.
T_INT cellsOfExtent(T_FLOAT fExtent, T_FLOAT fResolution, T_INT iMapCells);

// The names the parameter adjustment summary shows for codes (windows:
// TabAlgStructTovixSonarReceiveBf::windowName).
QString beamformerModeName(int iType);
QString signalTypeName(int iType);

}  // namespace sonar_mctrl

// "Decision": decision mode, area of interest in range, azimuth and
// elevation (with their cell counts) and the threshold of the search area.
class TabAlgStructTovixMainCtrlDecision : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgStructTovixMainCtrlDecision(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent = nullptr);

    QButtonGroup* modeGroup() const { return qModeGroup; }
    QDoubleSpinBox* rangeBox() const { return qRangeOfInterestSpinBox; }
    QDoubleSpinBox* azimuthBox() const { return qAzimuthOfInterestSpinBox; }
    QDoubleSpinBox* elevationBox() const { return qElevationOfInterestSpinBox; }
    QDoubleSpinBox* thresholdBox() const { return qThresholdSpinBox; }

private:
    void applyMode(int iId);
    void areaChanged(int iDimension, double v);

    bool bConstructed = false;
    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    QButtonGroup* qModeGroup = nullptr;
    QDoubleSpinBox* qRangeOfInterestSpinBox = nullptr;
    QDoubleSpinBox* qAzimuthOfInterestSpinBox = nullptr;
    QDoubleSpinBox* qElevationOfInterestSpinBox = nullptr;
    QDoubleSpinBox* qThresholdSpinBox = nullptr;
};

// "Prediction": the prediction map's weighting.
class TabAlgStructTovixMainCtrlExtractionPrediction : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgStructTovixMainCtrlExtractionPrediction(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                                  QWidget* pParent = nullptr);
    QDoubleSpinBox* weightingBox() const { return qWeighting; }

private:
    bool bConstructed = false;
    tTovixAlgCoreUwsigpro* psUwsigpro;
    QDoubleSpinBox* qWeighting = nullptr;
};

// "Mode offset": weighting, extraction mode (0 to 5) and deviation.
class TabAlgStructTovixMainCtrlExtractionModeOffset : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgStructTovixMainCtrlExtractionModeOffset(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                                  QWidget* pParent = nullptr);
    QDoubleSpinBox* weightingBox() const { return qWeighting; }
    QDoubleSpinBox* deviationBox() const { return qDeviation; }
    QButtonGroup* modeGroup() const { return qModeGroup; }

private:
    bool bConstructed = false;
    tTovixAlgCoreUwsigpro* psUwsigpro;
    QDoubleSpinBox* qWeighting = nullptr;
    QDoubleSpinBox* qDeviation = nullptr;
    QButtonGroup* qModeGroup = nullptr;
};

// "Reduction": weighting, reduction mode (manual 0, automatic 1), error
// covariance and volume weighting.
class TabAlgStructTovixMainCtrlExtractionReduction : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgStructTovixMainCtrlExtractionReduction(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                                 QWidget* pParent = nullptr);
    QDoubleSpinBox* weightingBox() const { return qWeighting; }
    QDoubleSpinBox* errorCovarianceBox() const { return qErrorCovarianceSpinBox; }
    QDoubleSpinBox* volumeWeightingBox() const { return qVolumeWeightingSpinBox; }
    QButtonGroup* modeGroup() const { return qModeGroup; }

private:
    void applyMode(int iId);

    bool bConstructed = false;
    tTovixAlgCoreUwsigpro* psUwsigpro;
    QDoubleSpinBox* qWeighting = nullptr;
    QDoubleSpinBox* qErrorCovarianceSpinBox = nullptr;
    QDoubleSpinBox* qVolumeWeightingSpinBox = nullptr;
    QButtonGroup* qModeGroup = nullptr;
};

// "Extraction": diagram of the three partial maps and their pages.
class TabAlgStructTovixMainCtrlExtraction : public TovixSonarStagePage
{
    Q_OBJECT
public:
    // psUwsigpro's sonar, its unit and the unit's extraction must exist.
    TabAlgStructTovixMainCtrlExtraction(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent = nullptr);
    TabAlgStructTovixMainCtrlExtractionPrediction* predictionTab() const { return qPredictionTab; }
    TabAlgStructTovixMainCtrlExtractionModeOffset* modeOffsetTab() const { return qModeOffsetTab; }
    TabAlgStructTovixMainCtrlExtractionReduction* reductionTab() const { return qReductionTab; }

private:
    void buildMainPage();

    TabAlgStructTovixMainCtrlExtractionPrediction* qPredictionTab = nullptr;
    TabAlgStructTovixMainCtrlExtractionModeOffset* qModeOffsetTab = nullptr;
    TabAlgStructTovixMainCtrlExtractionReduction* qReductionTab = nullptr;
};

// "Parameter adjustment": the summary of the receive and transmit
// beamformers, the correlator, the signal generator and the cognitive mode,
// composed once at construction.
class TabAlgStructTovixMainCtrlParameterAdjustment : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgStructTovixMainCtrlParameterAdjustment(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                                 QWidget* pParent = nullptr);

    const QList<QLabel*>& signalTypeLabels() const { return qSignalTypeLabels; }
    const QList<QLabel*>& centerFrequencyLabels() const { return qCenterFrequencyLabels; }
    const QList<QLabel*>& bandwidthLabels() const { return qBandwidthLabels; }
    QLabel* activeModeLabel() const { return qActiveModeLabel; }
    QComboBox* cognitiveModeComboBox() const { return qCognitiveModeComboBox; }

private:
    bool bConstructed = false;
    tTovixAlgCoreUwsigpro* psUwsigpro;
    QList<QLabel*> qSignalTypeLabels;
    QList<QLabel*> qCenterFrequencyLabels;
    QList<QLabel*> qBandwidthLabels;
    QLabel* qActiveModeLabel = nullptr;
    QComboBox* qCognitiveModeComboBox = nullptr;
};

// "Main control unit": the unit's diagram and its three pages.
class TabAlgStructTovixSonarMainCtrl : public TovixSonarStagePage
{
    Q_OBJECT
public:
    // psUwsigpro's sonar and its unit must exist.
    TabAlgStructTovixSonarMainCtrl(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                   QWidget* pParent = nullptr);
    // The unit's requests re-read nothing here.
    void handleUpdateRequest(const QString& qModulePath);

    TabAlgStructTovixMainCtrlExtraction* extractionTab() const { return qExtractionTab; }
    TabAlgStructTovixMainCtrlDecision* decisionTab() const { return qDecisionTab; }
    TabAlgStructTovixMainCtrlParameterAdjustment* parameterAdjustmentTab() const { return qParameterAdjustmentTab; }

private:
    void buildMainPage();

    TabAlgStructTovixMainCtrlExtraction* qExtractionTab = nullptr;
    TabAlgStructTovixMainCtrlDecision* qDecisionTab = nullptr;
    TabAlgStructTovixMainCtrlParameterAdjustment* qParameterAdjustmentTab = nullptr;
};

#endif
