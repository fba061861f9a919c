#ifndef TOVIX_GUI_COMMON_DISTMEAS_H
#define TOVIX_GUI_COMMON_DISTMEAS_H
// Application side of an embedded distance measurement: the parameter object
// with the module's part of "parksigpro.ini" (the "DISTMEAS" keys).  GUI
// thread only; the module must outlive it.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QGroupBox;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixPlotterCategory;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonDistmeas;

// Tab: algorithm switches and weights (editing one weight sets the other to
// 1 minus it), the band-pass with its response plot, and the basic noise
// estimation's rates, all written into the running module.  Rows of a part
// the module was built without (no band-pass) are left out.
class TabAlgoStructureTovixCommonDistmeas : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonDistmeas(tTovixAlgCoreCommonDistmeas* psDistmeas, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent);
    TovixGuiSpinBox* levelWeightBox() const { return m_pLevelWeight; }
    TovixGuiSpinBox* gpsWeightBox() const { return m_pGpsWeight; }
    TovixGuiSpinBox* cutoffLowBox() const { return m_pCutoffLow; }
    TovixGuiSpinBox* cutoffHighBox() const { return m_pCutoffHigh; }
    QDoubleSpinBox* incrementBox() const { return m_pInc; }
    QDoubleSpinBox* decrementBox() const { return m_pDec; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void onDeltaDecChanged(double dValue);
    void onDeltaIncChanged(double dValue);
    void updateCutoffSettings();
    void updateGPSWeight(double dValue);
    void updateLevelWeight(double dValue);

private:
    tTovixAlgCoreCommonDistmeas* m_psDistmeas;  // not owned
    TovixGuiSpinBox* m_pLevelWeight = nullptr;
    TovixGuiSpinBox* m_pGpsWeight = nullptr;
    TovixGuiSpinBox* m_pCutoffLow = nullptr;
    TovixGuiSpinBox* m_pCutoffHigh = nullptr;
    QDoubleSpinBox* m_pInc = nullptr;
    QDoubleSpinBox* m_pDec = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
};

class TovixAlgstructCommonDistmeas
{
public:
    explicit TovixAlgstructCommonDistmeas(tTovixAlgCoreCommonDistmeas* psDistmeas) : m_psDistmeas(psDistmeas) {}
    // Also registers the module's signals (the first two in the noise
    // estimation's context) and builds the seven scenarios under pParent
    // (which owns them); a failed registration ends it before any scenario.
    TovixAlgstructCommonDistmeas(tTovixAlgCoreCommonDistmeas* psDistmeas, TovixPlotterCategory* pParent);
    int scenarioCount() const { return m_iScenarios; }
    tTovixAlgCoreCommonDistmeas* distmeas() const { return m_psDistmeas; }
    // Every "DISTMEAS" key in sections with comment lines, numbers with six
    // significant digits, lines ended by CR LF; the noise estimation's rates
    // as "DISTMEASNoiseestBasic" keys.
    QString generateIniText() const;

private:
    tTovixAlgCoreCommonDistmeas* m_psDistmeas;  // not owned
    int m_iScenarios = 0;
};

#endif
