#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_FREQSHIFT_PAGE_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_FREQSHIFT_PAGE_H
// "Frequency shifting" page of the extended frequency shift: the processing
// mode, per loudspeaker the shift characteristic, the phase-modulation bands
// and the frequency-selective characteristic, and a plot of four chosen
// curves.  Each characteristic slot recomputes the loudspeaker's curves in
// the struct (the builder's copy) and commits them, so the next frame uses
// the whole new curve; band values are single relaxed stores.  The page
// shows the struct as it was built and as its own controls change it.  GUI
// thread only.

#include <QList>
#include <QStringList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "gui/speechenh/icc/splittereq/decorr_curve_control.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QResizeEvent;
class QScrollArea;
class TovixStaticPlotVector;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift;

// The row both characteristics of a loudspeaker share: label, shape combo
// box and four boxes (maximum, slope, inflection point, quantisation) in the
// page's grid; a change recomputes the loudspeaker's curves, commits them
// and redraws the plot.
class WidgetCharacteristicControl : public QWidget
{
public:
    QComboBox* shapeBox() const { return m_pShape; }
    // Maximum, slope, inflection point, quantisation.
    QDoubleSpinBox* box(int i) const { return m_apBoxes[i]; }

protected:
    WidgetCharacteristicControl(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps,
                                TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift* pPage, int iLoudspeaker);
    // Puts the label, the shape box (its items, the current one) and the four
    // boxes (made by the caller, taken over) into row iRow of the grid.
    void placeRow(QGridLayout* pGrid, int iRow, const QStringList& qShapes, int iShape,
                  QDoubleSpinBox* const apBoxes[4]);
    void recompute();

    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* m_ps;  // not owned
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift* m_pPage;
    int m_iLoudspeaker;
    QComboBox* m_pShape = nullptr;
    QDoubleSpinBox* m_apBoxes[4] = {};
};

// One loudspeaker's shift characteristic.
class WidgetFreqShiftControl : public WidgetCharacteristicControl
{
    Q_OBJECT
public:
    WidgetFreqShiftControl(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps,
                           TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift* pPage, int iLoudspeaker,
                           QGridLayout* pGrid, int iRow);

public slots:
    void readComboBoxFreqShiftFunc(int iIndex);
    void readSpinBoxFreqShiftMax(double dValue);
    void readSpinBoxFreqShiftSlope(double dValue);
    void readSpinBoxFreqShiftMid(double dValue);
    void readSpinBoxFreqShiftQuant(double dValue);

private:
    void showBoxesOfShape();
};

// One loudspeaker's frequency-selective phase-modulation characteristic.
class WidgetFreqSelPhasemodControl : public WidgetCharacteristicControl
{
    Q_OBJECT
public:
    WidgetFreqSelPhasemodControl(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps,
                                 TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift* pPage, int iLoudspeaker,
                                 QGridLayout* pGrid, int iRow);

public slots:
    void readComboBoxFreqSelPhasemodFunc(int iIndex);
    void readSpinBoxFreqSelPhasemodMax(double dValue);
    void readSpinBoxFreqSelPhasemodSlope(double dValue);
    void readSpinBoxFreqSelPhasemodMid(double dValue);
    void readSpinBoxFreqSelPhasemodQuant(double dValue);

private:
    void showBoxesOfShape();
};

// One loudspeaker and phase-modulation band.
class WidgetPhasemodControl : public QWidget
{
    Q_OBJECT
public:
    WidgetPhasemodControl(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps,
                          TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift* pPage, int iLoudspeaker,
                          int iBand, int iListPosition, QGridLayout* pGrid);

    // Centre, amplitude (Hz), band limit.
    QDoubleSpinBox* box(int i) const { return m_apBoxes[i]; }

public slots:
    void readSpinBoxPMCenter(double dValue);
    void readSpinBoxPMAmp(double dValue);
    void readSpinBoxPMLimit(double dValue);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* m_ps;  // not owned
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift* m_pPage;
    int m_iLoudspeaker;
    int m_iBand;
    int m_iListPosition;
    QDoubleSpinBox* m_apBoxes[3] = {};
};

// One curve of the plot: a loudspeaker's desired or applied characteristic.
class WidgetPlotControl : public WidgetDecorrCurveControl
{
    Q_OBJECT
public:
    WidgetPlotControl(TovixStaticPlotVector* pPlot, int iCurve,
                      tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps, QGridLayout* pGrid, int iRow);

public slots:
    void updatePlot();

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* m_ps;  // not owned
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift : public TovixWidget
{
    Q_OBJECT
public:
    enum Group
    {
        GroupFreqShift,
        GroupPhaseMod,
        GroupFreqSelPhaseMod,
        GroupPlotControl,
        NumGroups
    };
    static constexpr int kNumCurves = 4;

    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift() override;

    QComboBox* modeBox() const { return m_pMode; }
    QGroupBox* group(int iGroup) const { return m_apGroups[iGroup]; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    const QList<WidgetPlotControl*>& plotRows() const { return m_plotRows; }
    const QList<WidgetPhasemodControl*>& pmRows() const { return m_pmRows; }
    const QList<WidgetFreqShiftControl*>& shiftRows() const { return m_shiftRows; }
    const QList<WidgetFreqSelPhasemodControl*>& freqSelRows() const { return m_freqSelRows; }

    // Redraws the four curves.
    void updateAllPlotCurves();

public slots:
    void readComboBoxPFCTypeSelection(int iIndex);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void applyMode(int iMode);
    // The controls' scroll area is 1050 pixels wide where the page has room
    // for that beside the plot, narrower (down to 600) where it has not.
    void fitControlsWidth();

    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* m_ps;  // not owned
    QScrollArea* m_pControls = nullptr;
    QComboBox* m_pMode = nullptr;
    QGroupBox* m_apGroups[NumGroups] = {};
    TovixStaticPlotVector* m_pPlot = nullptr;
    QList<WidgetPlotControl*> m_plotRows;
    QList<WidgetPhasemodControl*> m_pmRows;
    QList<WidgetFreqShiftControl*> m_shiftRows;
    QList<WidgetFreqSelPhasemodControl*> m_freqSelRows;
};

#endif
