#ifndef TOVIX_GUI_UWSIGPRO_SONAR_DETECTION_TAB_H
#define TOVIX_GUI_UWSIGPRO_SONAR_DETECTION_TAB_H
// "Detection" page of the sonar tab: a block diagram ("Main") of the CFAR
// and the contact generation, and the pages of both; and the CFAR page.
//
// The CFAR page shows the parameters of the chosen CFAR type enabled and the
// others disabled, and writes every change at once into the CFAR module and
// into the sonar's parameter copies (so that a saved "sonar.ini" keeps it).
// A value the core derives more from (threshold multipliers, the number of
// learning pings) is written first and its request flag raised after it;
// the core takes the flag at its next ping and recomputes.  The window sizes
// are bounded by the maps the module was made for: 2 (G_r + n) + 1 <= N_r,
// 2 (G_a + n) + 1 <= N_b where room is left, and the ordered-statistic order
// k <= 2 n, all kept up to date as n and the guard cells change.
//
// The forgetting factor is shown in dB/s or as the linear factor per ping;
// switching the display writes nothing.  An entry in the linear display
// stores that factor and its dB/s value.
//
// GUI thread; the fields are written as shared fields while the detection
// job runs.

#include "app/widgets/tovix_widget.h"
#include "gui/uwsigpro/sonar_tab_support.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class TabAlgStructTovixSonarContGen;
class TabAlgoStructureCommonOverviewGui;
struct tTovixAlgCoreSonarCfar;
struct tTovixAlgCoreSonar;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixSonarCfar : public TovixWidget
{
    Q_OBJECT
public:
    // The twelve controls the type enables or disables, in this order
    // (the type box is not among them).
    enum Control
    {
        kFalseAlarmRate,
        kFalseAlarmRateSet,
        kFusionWeight,
        kTrainingCells,
        kGuardCellsRange,
        kGuardCellsAzimuth,
        kVariabilityThreshold,
        kMeanRatioThreshold,
        kOsOrder,
        kDbsDisplay,
        kForgettingFactor,
        kForgettingFactorSet,
        kNumControls
    };

    // psUwsigpro's sonar, its detection and the CFAR module must exist and
    // outlive the tab.
    TabAlgStructTovixSonarCfar(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Processing start: every control disabled.  Stop: the type box enabled
    // and the others as the stored type wants them.
    void startProcessing();
    void stopProcessing();

    // Enabled set of a type (0..5; any other value as 5).
    static bool controlEnabled(int iType, int iControl);

    QComboBox* typeBox() const { return qTypeBox; }
    QLabel* typeLabel() const { return qTypeLabel; }
    QWidget* control(int iControl) const { return pqControls[iControl]; }
    QLabel* label(int iControl) const { return pqLabels[iControl]; }
    QDoubleSpinBox* falseAlarmRateBox() const { return qFalseAlarmRate; }
    QComboBox* falseAlarmRateSetBox() const { return qFalseAlarmRateSet; }
    QDoubleSpinBox* fusionWeightBox() const { return qFusionWeight; }
    QSpinBox* trainingCellsBox() const { return qTrainingCells; }
    QSpinBox* guardCellsRangeBox() const { return qGuardCellsRange; }
    QSpinBox* guardCellsAzimuthBox() const { return qGuardCellsAzimuth; }
    QDoubleSpinBox* variabilityThresholdBox() const { return qVariabilityThreshold; }
    QDoubleSpinBox* meanRatioThresholdBox() const { return qMeanRatioThreshold; }
    QSpinBox* osOrderBox() const { return qOsOrder; }
    QCheckBox* dbsDisplayBox() const { return qDbsDisplay; }
    QDoubleSpinBox* forgettingFactorBox() const { return qForgettingFactor; }
    QComboBox* forgettingFactorSetBox() const { return qForgettingFactorSet; }

public slots:
    void falseAlarmRateChanged(double x);
    void fusionWeightChanged(double x);
    void numTrainingCellsPerWinChanged(int n);
    void numGuardCellsChangedRange(int n);
    void numGuardCellsChangedAzimuth(int n);
    // x in dB/s while the dB/s display is chosen, otherwise the linear factor.
    void forgettingFactorChanged(double x);
    void biForgettingFactorChanged();
    void biFalseAlarmRateChanged();
    void cfarTypeChanged();
    void variabilityIndexThreshChanged(double x);
    void meanRatioThreshChanged(double x);
    void EnableDbsDisplayingChanged(int iState);
    void OsOrderChanged(int n);

private:
    tTovixAlgCoreSonarCfar* cfar() const;
    tTovixAlgCoreSonar* sonar() const;
    void applyEnabling(int iType);
    // Ranges of the window boxes from the maps and the current n and G.
    void updateWindowBounds();
    // Texts and value of the forgetting-factor boxes for the display mode
    // (signals blocked: nothing is written).
    void showForgettingFactor(bool bDbs);

    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    bool bConstructed = false;
    bool bDbsDisplay = true;
    QComboBox* qTypeBox = nullptr;
    QLabel* qTypeLabel = nullptr;
    QDoubleSpinBox* qFalseAlarmRate = nullptr;
    QComboBox* qFalseAlarmRateSet = nullptr;
    QDoubleSpinBox* qFusionWeight = nullptr;
    QSpinBox* qTrainingCells = nullptr;
    QSpinBox* qGuardCellsRange = nullptr;
    QSpinBox* qGuardCellsAzimuth = nullptr;
    QDoubleSpinBox* qVariabilityThreshold = nullptr;
    QDoubleSpinBox* qMeanRatioThreshold = nullptr;
    QSpinBox* qOsOrder = nullptr;
    QCheckBox* qDbsDisplay = nullptr;
    QDoubleSpinBox* qForgettingFactor = nullptr;
    QComboBox* qForgettingFactorSet = nullptr;
    QWidget* pqControls[kNumControls] = {};
    QLabel* pqLabels[kNumControls] = {};
};

class TabAlgStructTovixSonarDetection : public TovixSonarStagePage
{
    Q_OBJECT
public:
    // psUwsigpro's sonar and its detection must exist and outlive the tab.
    TabAlgStructTovixSonarDetection(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent);

    // Passed to the CFAR page while its module exists and runs.
    void startProcessing() override;
    void stopProcessing() override;

    // Null when not built.
    TabAlgStructTovixSonarCfar* cfarTab() const { return qCfarTab; }
    TabAlgStructTovixSonarContGen* contGenTab() const { return qContGenTab; }

private:
    void buildMainPage();

    TabAlgStructTovixSonarContGen* qContGenTab = nullptr;
    TabAlgStructTovixSonarCfar* qCfarTab = nullptr;
};

#endif
