#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FREQEQ_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FREQEQ_TAB_H
// "Equalizer" page of the splitter-and-equaliser tab: global and
// per-loudspeaker switches of the magnitude and the phase equaliser, and a
// plot of up to four of the fixed curves (a loudspeaker's gain in dB or its
// group delay in ms over frequency).  The controls read the core values once
// when they are built; the curves are redrawn from the core arrays whenever
// a curve control changes.  GUI thread only; the switches are single bytes
// of the core structs written while processing runs (read once per frame).
#include <QString>
#include <QWidget>

#include <vector>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QLabel;
class TovixStaticPlotVector;
struct tTovixAlgCoreSpeechenhIccSplitterEqFreqeq;

// One loudspeaker's row of switches; its label and boxes sit in the tab's grid.
class WidgetActivationControl : public QWidget
{
    Q_OBJECT
public:
    WidgetActivationControl(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps, int iLoudspeaker, QWidget* pParent);
    QLabel* label() const { return m_pLabel; }
    QCheckBox* magnitudeBox() const { return m_pMagnitude; }
    QCheckBox* delayBox() const { return m_pDelay; }

public slots:
    void readCheckBoxMagnitudeEQ(bool b);
    void readCheckBoxPhaseEQ(bool b);
    void enableCheckBoxMagnitudeEQ(bool b);
    void enableCheckBoxPhaseEQ(bool b);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* m_ps;  // not owned
    int m_iLoudspeaker;
    QLabel* m_pLabel;
    QCheckBox* m_pMagnitude;
    QCheckBox* m_pDelay;
};

// One curve of the plot: a check box "Curve c" and the choice of what it shows.
class WidgetCurveControl : public QWidget
{
    Q_OBJECT
public:
    WidgetCurveControl(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps, TovixStaticPlotVector* pPlot, int iCurve,
                       int iNumCurves, QWidget* pParent);
    QCheckBox* checkBox() const { return m_pCheck; }
    QComboBox* comboBox() const { return m_pCombo; }

public slots:
    void updatePlot();

private:
    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* m_ps;  // not owned
    TovixStaticPlotVector* m_pPlot;
    int m_iCurve;
    int m_iNumCurves;
    QCheckBox* m_pCheck;
    QComboBox* m_pCombo;
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixStaticPlotVector* plot() const { return m_pPlot; }
    QCheckBox* magnitudeBox() const { return m_pMagnitude; }
    QCheckBox* delayBox() const { return m_pDelay; }
    QRadioButton* logAxisButton() const { return m_pLog; }
    QRadioButton* linearAxisButton() const { return m_pLinear; }
    const std::vector<WidgetActivationControl*>& activationControls() const { return m_activation; }
    const std::vector<WidgetCurveControl*>& curveControls() const { return m_curves; }

public slots:
    void updateAxisMode();
    void readCheckBoxMagnitudeEQGlobal(bool b);
    void readCheckBoxPhaseEQGlobal(bool b);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* m_ps;  // not owned
    const int m_iNumCurves = 4;
    TovixStaticPlotVector* m_pPlot = nullptr;
    QCheckBox* m_pMagnitude = nullptr;
    QCheckBox* m_pDelay = nullptr;
    QRadioButton* m_pLog = nullptr;
    QRadioButton* m_pLinear = nullptr;
    std::vector<WidgetActivationControl*> m_activation;
    std::vector<WidgetCurveControl*> m_curves;
};

#endif
