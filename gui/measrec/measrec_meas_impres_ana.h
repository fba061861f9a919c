#ifndef TOVIX_GUI_MEASREC_MEASREC_MEAS_IMPRES_ANA_H
#define TOVIX_GUI_MEASREC_MEASREC_MEAS_IMPRES_ANA_H

// Analysis tab of the impulse-response measurement: the matrix of reached
// errors over all pairs and, for up to three chosen pairs, their impulse
// responses, frequency responses or the evolution of microphone and error
// power.  It reads the module's results (never writes the module), and only
// after the impulse-response tab has told it that the measurement ended and
// its files are written.  The combo boxes list the pairs of the last
// measurement as the module fixed them at its start (piNumIrPerLsp,
// piPairLsp, piPairMic), so their indexes are the result rows and the
// responses within a row.  GUI thread only.

#include <QList>
#include <QWidget>
#include <vector>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMeasrecMeasImpres;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class TabAlgoStructureTovixMeasrecMeasImpres;
class TabAlgoStructureTovixMeasrecMeasImpresAna;
class TovixStaticPlotMatrix;
class TovixStaticPlotVector;

// One selection row: "On", an offset, a loudspeaker and a microphone.
class IRSelection : public QWidget
{
    Q_OBJECT
public:
    IRSelection(QGridLayout* pGrid, int iIndex, TabAlgoStructureTovixMeasrecMeasImpresAna* pTab,
                tTovixAlgCoreMeasrecMeasImpres* psImpres);

    QCheckBox* onBox() const { return m_pOn; }
    QDoubleSpinBox* offsetBox() const { return m_pOffset; }
    QComboBox* speakerBox() const { return m_pLsp; }
    QComboBox* micBox() const { return m_pMic; }

public slots:
    void updateComboBoxMic();
    void updatePlot();
    bool getPlotActive();
    float getOffset();
    int getSpeaker();
    int getMic();
    // Loudspeaker and microphone over all of them (iNumLsp / iNumMic when
    // the combo index names no measured pair).
    int getRealIdxSpeaker();
    int getRealIdxMic();

private:
    int m_iIndex;
    TabAlgoStructureTovixMeasrecMeasImpresAna* m_pTab;
    tTovixAlgCoreMeasrecMeasImpres* m_ps;
    QCheckBox* m_pOn;
    QDoubleSpinBox* m_pOffset;
    QComboBox* m_pLsp;
    QComboBox* m_pMic;
};

class TabAlgoStructureTovixMeasrecMeasImpresAna : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMeasrecMeasImpresAna(tTovixAlgCoreMeasrecMeasImpres* psImpres,
                                              TabAlgoStructureTovixMeasrecMeasImpres* pImpresTab,
                                              TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    IRSelection* selection(int i) const { return m_rows[i]; }
    QLabel* noDataLabel() const { return m_pNoData; }
    QGroupBox* controlGroup() const { return m_pControl; }
    QGroupBox* selectionGroup() const { return m_pSelectionGroup; }
    // 0 impulse response, 1 frequency response, 2 error evolution, 3 error matrix.
    QRadioButton* modeButton(int iMode) const { return m_pModes[iMode]; }
    QComboBox* axisBox() const { return m_pAxis; }
    TovixStaticPlotVector* curvePlot() const { return m_pCurves; }
    TovixStaticPlotMatrix* matrixPlot() const { return m_pMatrix; }
    float yMin() const { return m_fYMin; }
    float yMax() const { return m_fYMax; }
    float pMin() const { return m_fPMin; }
    float pMax() const { return m_fPMax; }
    // True when the module holds results of a finished measurement.
    bool hasResults() const;

public slots:
    void updateComboBoxesLsp();
    void updatePlot(int iCurve, int iLsp, int iMic, float fOffset, bool bPlotActive);
    void updateAllPlots();
    void updateAfterNewMeasurement();
    void updateAxisMode();
    int getPlotMode();

private:
    tTovixAlgCoreMeasrecMeasImpres* m_ps;
    QList<IRSelection*> m_rows;
    float m_fYMin = -0.1f, m_fYMax = 0.1f;
    float m_fFMin = -80.0f, m_fFMax = 10.0f;
    float m_fPMin = -60.0f, m_fPMax = 0.0f;
    // The reached errors of the last measurement, copied when it ended: the
    // matrix plot reads its matrix at every repaint, and the module's own
    // matrix is written again by the next measurement.
    std::vector<float> m_finalError;
    std::vector<float*> m_finalErrorRows;
    QLabel* m_pNoData;
    QGroupBox* m_pControl;
    QGroupBox* m_pSelectionGroup;
    QRadioButton* m_pModes[4];
    QComboBox* m_pAxis;
    TovixStaticPlotVector* m_pCurves;
    TovixStaticPlotMatrix* m_pMatrix;
};

#endif
