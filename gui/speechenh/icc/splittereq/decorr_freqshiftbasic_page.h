#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_FREQSHIFTBASIC_PAGE_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_FREQSHIFTBASIC_PAGE_H
// "Frequency shifting" page of the basic frequency shift: the bypass, per
// loudspeaker the modulation frequency and per shifting band the centre,
// amplitude and upper limit, and a plot of four chosen staircases (centres
// or amplitudes over frequency).  Every value is one word, stored relaxed
// with its derived step, so the processing takes it at its next frame.  GUI
// thread only.

#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "gui/speechenh/icc/splittereq/decorr_curve_control.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class TovixGuiCheckBox;
class TovixStaticPlotVector;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic;

// One loudspeaker and shifting band (band 0 also holds the loudspeaker's
// modulation frequency).
class WidgetPhasemodControlBasic : public QWidget
{
    Q_OBJECT
public:
    WidgetPhasemodControlBasic(TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic* pPage,
                               tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, int iLoudspeaker,
                               int iBand, int iListPosition, QGridLayout* pGrid);

    // Null but for band 0.
    QDoubleSpinBox* frequencyBox() const { return m_pFrequency; }
    // Centre, amplitude (Hz), limit.
    QDoubleSpinBox* box(int i) const { return m_apBoxes[i]; }

signals:
    void updatePlot();

public slots:
    void readSpinBoxPMCenter(double dValue);
    void readSpinBoxPMAmp(double dValue);
    void readSpinBoxPMLimit(double dValue);
    void readSpinBoxPMFrequency(double dValue);

private:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic* m_pPage;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* m_ps;  // not owned
    int m_iLoudspeaker;
    int m_iBand;
    int m_iListPosition;
    QDoubleSpinBox* m_pFrequency = nullptr;
    QDoubleSpinBox* m_apBoxes[3] = {};
};

// One curve of the plot: a loudspeaker's centres or amplitudes per band.
class WidgetPlotControlBasic : public WidgetDecorrCurveControl
{
    Q_OBJECT
public:
    WidgetPlotControlBasic(TovixStaticPlotVector* pPlot, int iCurve,
                           tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, QGridLayout* pGrid, int iRow);

public slots:
    void updatePlot();

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* m_ps;  // not owned
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic : public TovixWidget
{
    Q_OBJECT
public:
    static constexpr int kNumCurves = 4;

    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic(
        tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, TovixWidget* pParentTovixWidget,
        QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic() override;

    TovixGuiCheckBox* bypassBox() const { return m_pBypass; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    QGroupBox* phaseModulationGroup() const { return m_pPmGroup; }
    QGroupBox* plotControlGroup() const { return m_pPlotGroup; }
    const QList<WidgetPlotControlBasic*>& plotRows() const { return m_plotRows; }
    // Loudspeaker by loudspeaker, band by band.
    const QList<WidgetPhasemodControlBasic*>& bandRows() const { return m_bandRows; }

public slots:
    void updateAllPlotCurves();

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* m_ps;  // not owned
    TovixGuiCheckBox* m_pBypass = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
    QGroupBox* m_pPmGroup = nullptr;
    QGroupBox* m_pPlotGroup = nullptr;
    QList<WidgetPlotControlBasic*> m_plotRows;
    QList<WidgetPhasemodControlBasic*> m_bandRows;
};

#endif
