#ifndef TOVIX_GUI_MEDSIGPRO_CARDIO_FEATEXT_TAB_H
#define TOVIX_GUI_MEDSIGPRO_CARDIO_FEATEXT_TAB_H
// Tabs of the cardio feature extraction: its block diagram with a page per
// present child (ME and R-wave selections, R-wave detection, averaging,
// R-wave analysis); the R-wave analysis with its two histograms and the HRV
// page (per-window switches, the numbers of channel 0, the spectra); the
// averaging parameters with the averaging types and Reset.  Every control
// writes one word of the module struct (relaxed atomic store), which the
// module reads once per frame; Reset raises bReset, served at the next
// frame.  Refresh paths go down by module key: feature extraction -> R-wave
// analysis -> its histograms or the HRV page.  GUI thread; the structs must
// outlive the tabs.

#include <QComboBox>
#include <QVector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCardioFeatureextraction;
struct tTovixAlgCoreCardioRwaveanalysis;
struct tTovixAlgCoreCardioParameterExtraction;
struct tTovixAlgCoreCardioAveraging;
class QCheckBox;
class QGroupBox;
class QLCDNumber;
class QPushButton;
class QwtPlot;
class QwtPlotCurve;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonHistogram;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixRwavdet;
class TovixGuiCheckBox;
class TovixGuiSpinBox;

// One averaging type of the averaging struct.
class TabAlgoStructureTovixAveragingComboBox : public QComboBox
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAveragingComboBox(T_INT* peAveragedType, QWidget* pParent);

public slots:
    void handleType(int iIndex);

private:
    T_INT* m_peType;  // not owned
};

class TabAlgoStructureTovixAveraging : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAveraging(tTovixAlgCoreCardioAveraging* psAveraging, TovixWidget* pParentTovixWidget,
                                   QWidget* pParent);
    QGroupBox* group() const { return m_pGroup; }
    // Delay buffer, R waves to ignore, copy radius, short-term power, copy
    // radius of the time equalisation, in the page's order.
    const QVector<TovixGuiSpinBox*>& spinBoxes() const { return m_spinBoxes; }
    TovixGuiCheckBox* timeEqualizedBox() const { return m_pTimeEqualized; }
    const QVector<TabAlgoStructureTovixAveragingComboBox*>& typeBoxes() const { return m_typeBoxes; }
    QPushButton* resetButton() const { return m_pReset; }

public slots:
    void setReset();

private:
    tTovixAlgCoreCardioAveraging* m_ps;  // not owned
    QGroupBox* m_pGroup = nullptr;
    QVector<TovixGuiSpinBox*> m_spinBoxes;
    TovixGuiCheckBox* m_pTimeEqualized = nullptr;
    QVector<TabAlgoStructureTovixAveragingComboBox*> m_typeBoxes;
    QPushButton* m_pReset = nullptr;
};

class TabAlgoStructureTovixCardioParameterExtraction : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCardioParameterExtraction(tTovixAlgCoreCardioParameterExtraction* psExtraction,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
    void handleUpdateRequest(const QString& qPath);

    const QVector<QCheckBox*>& windowBoxes() const { return m_windowBoxes; }
    QLCDNumber* bpmDisplay() const { return m_pBpm; }
    // Display of measure m (0 SDNN, 1 pNN50, 2 NN50, 3 SDSD, 4 triangular
    // index, 5 LF, 6 HF, 7 LF/HF) for window k.
    QLCDNumber* display(int m, int k) const { return m_displays[m][k]; }
    const QVector<QGroupBox*>& groups() const { return m_groups; }
    QwtPlot* plot() const { return m_pPlot; }
    const QVector<QwtPlotCurve*>& curves() const { return m_curves; }
    // Colour of window k.
    QColor windowColour(int k) const;
    int refreshCount() const { return m_iRefreshes; }

public slots:
    void updateParameterExtraction();

private:
    tTovixAlgCoreCardioParameterExtraction* m_ps;  // not owned
    QVector<QCheckBox*> m_windowBoxes;
    QLCDNumber* m_pBpm = nullptr;
    QVector<QVector<QLCDNumber*>> m_displays;  // [8][K]
    QVector<QGroupBox*> m_groups;              // the nine number groups
    QwtPlot* m_pPlot = nullptr;
    QVector<QwtPlotCurve*> m_curves;  // owned by the plot while attached, else here
    int m_iRefreshes = 0;

public:
    ~TabAlgoStructureTovixCardioParameterExtraction() override;
};

class TabAlgoStructureTovixRwaveanalysis : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixRwaveanalysis(tTovixAlgCoreCardioRwaveanalysis* psAnalysis, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent);
    void handleUpdateRequest(const QString& qPath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonHistogram* rrHistogramPage() const { return m_pRrHistogram; }
    TabAlgoStructureTovixCommonHistogram* bpmHistogramPage() const { return m_pBpmHistogram; }
    TabAlgoStructureTovixCardioParameterExtraction* extractionPage() const { return m_pExtraction; }

private:
    void buildOverview();

    tTovixAlgCoreCardioRwaveanalysis* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonHistogram* m_pRrHistogram = nullptr;
    TabAlgoStructureTovixCommonHistogram* m_pBpmHistogram = nullptr;
    TabAlgoStructureTovixCardioParameterExtraction* m_pExtraction = nullptr;
};

class TabAlgoStructureCardioFeatureextraction : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureCardioFeatureextraction(tTovixAlgCoreCardioFeatureextraction* psFeature,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);
    void handleUpdateRequest(const QString& qPath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonSigsel* meSigselPage() const { return m_pMeSigsel; }
    TabAlgoStructureTovixCommonSigsel* rwaveSigselPage() const { return m_pRwaveSigsel; }
    TabAlgoStructureTovixRwavdet* rwavdetPage() const { return m_pRwavdet; }
    TabAlgoStructureTovixAveraging* averagingPage() const { return m_pAveraging; }
    TabAlgoStructureTovixRwaveanalysis* analysisPage() const { return m_pAnalysis; }

private:
    void buildOverview();

    tTovixAlgCoreCardioFeatureextraction* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pMeSigsel = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pRwaveSigsel = nullptr;
    TabAlgoStructureTovixRwavdet* m_pRwavdet = nullptr;
    TabAlgoStructureTovixAveraging* m_pAveraging = nullptr;
    TabAlgoStructureTovixRwaveanalysis* m_pAnalysis = nullptr;
};

#endif
