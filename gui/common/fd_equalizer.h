#ifndef TOVIX_GUI_COMMON_FD_EQUALIZER_H
#define TOVIX_GUI_COMMON_FD_EQUALIZER_H
// Tab of the frequency-domain equaliser: global and per-channel switches of
// the magnitude and the phase (delay) equaliser, and a plot of up to four
// selectable curves (a channel's magnitude in dB or its group delay in ms).
// The check boxes write the module's switches directly from the GUI thread;
// the processing thread reads them on its next frame.  The plot shows the
// responses as they are when a curve row redraws.
#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonFdEqualizer;

class FdEqualizerWidgetActivationControl : public QWidget
{
    Q_OBJECT
public:
    FdEqualizerWidgetActivationControl(QGridLayout* pGrid, int iChannel, tTovixAlgCoreCommonFdEqualizer* psEq);
    QCheckBox* magnitudeBox() const { return m_pMagnitude; }
    QCheckBox* delayBox() const { return m_pDelay; }

public slots:
    void readCheckBoxMagnitudeEQ(bool bOn);
    void readCheckBoxPhaseEQ(bool bOn);
    void enableCheckBoxMagnitudeEQ(bool bEnable);
    void enableCheckBoxPhaseEQ(bool bEnable);

private:
    tTovixAlgCoreCommonFdEqualizer* m_psEq;  // not owned
    int m_iChannel;
    QLabel* m_pLabel = nullptr;
    QCheckBox* m_pMagnitude = nullptr;
    QCheckBox* m_pDelay = nullptr;
};

class FdEqualizerWidgetCurveControl : public QWidget
{
    Q_OBJECT
public:
    FdEqualizerWidgetCurveControl(QGridLayout* pGrid, TovixStaticPlotVector* pPlot, int iCurve, int iNumCurves,
                                  tTovixAlgCoreCommonFdEqualizer* psEq);
    QCheckBox* checkBox() const { return m_pCheck; }
    QComboBox* comboBox() const { return m_pCombo; }

public slots:
    void updatePlot();

private:
    tTovixAlgCoreCommonFdEqualizer* m_psEq;  // not owned
    TovixStaticPlotVector* m_pPlot;
    int m_iCurve;
    int m_iNumCurves;
    QCheckBox* m_pCheck = nullptr;
    QComboBox* m_pCombo = nullptr;
};

class TabAlgoStructureTovixCommonFdEqualizer : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonFdEqualizer(TovixWidget* pParentTovixWidget, tTovixAlgCoreCommonFdEqualizer* psEq,
                                           QWidget* pParent);
    ~TabAlgoStructureTovixCommonFdEqualizer() override;
    QCheckBox* magnitudeBox() const { return m_pMagnitude; }
    QCheckBox* delayBox() const { return m_pDelay; }
    QRadioButton* logarithmicButton() const { return m_pLog; }
    QRadioButton* linearButton() const { return m_pLinear; }
    const QList<FdEqualizerWidgetActivationControl*>& activationRows() const { return m_rows; }
    const QList<FdEqualizerWidgetCurveControl*>& curveRows() const { return m_curves; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updateAxisMode();
    void readCheckBoxMagnitudeEQGlobal(bool bOn);
    void readCheckBoxPhaseEQGlobal(bool bOn);

private:
    tTovixAlgCoreCommonFdEqualizer* m_psEq;  // not owned
    int m_iNumCurves = 4;
    QCheckBox* m_pMagnitude = nullptr;
    QCheckBox* m_pDelay = nullptr;
    QRadioButton* m_pLog = nullptr;
    QRadioButton* m_pLinear = nullptr;
    QList<FdEqualizerWidgetActivationControl*> m_rows;
    QList<FdEqualizerWidgetCurveControl*> m_curves;
    TovixStaticPlotVector* m_pPlot = nullptr;
};

#endif
