#ifndef TOVIX_GUI_COMMON_FREQSHIFT_H
#define TOVIX_GUI_COMMON_FREQSHIFT_H
// Tab of the basic frequency shift (core/common/freqshiftbasic.h): per
// channel and shifting band a shift and an upper limit in Hz, edited while
// the module runs, and a plot of the shift over frequency for up to four
// channels.  Every edit recomputes the band's derived words (whole-bin
// shift, bin edge, phase step and restarted phasor) and stores them one word
// at a time; the processing thread reads each word once per frame.  The tab
// reads the module's sizes once and never re-reads the shifts and limits.
// GUI thread; the module must outlive the tab.

#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class TovixGuiCheckBox;
class TovixStaticPlotVector;
class TabAlgoStructureTovixCommonFrequencyshift;
struct tTovixAlgCoreCommonFreqshiftbasic;

// Shift and limit spin boxes of one channel and band, placed in the tab's
// "Phase modulation" grid.
class WidgetPhasemodControlBasic2 : public QWidget
{
    Q_OBJECT
public:
    WidgetPhasemodControlBasic2(TabAlgoStructureTovixCommonFrequencyshift* pTab, QGridLayout* pGrid, int iChannel,
                                int iSubband, int iListIndex, tTovixAlgCoreCommonFreqshiftbasic* psShift);

    QDoubleSpinBox* shiftBox() const { return m_pShift; }
    QDoubleSpinBox* limitBox() const { return m_pLimit; }

signals:
    void updatePlot();

public slots:
    void readSpinBoxPMCenter(double dShiftHz);
    void readSpinBoxPMLimit(double dLimitHz);

private:
    TabAlgoStructureTovixCommonFrequencyshift* m_pTab;
    tTovixAlgCoreCommonFreqshiftbasic* m_psShift;  // not owned
    int m_iChannel;
    int m_iSubband;
    int m_iListIndex;
    QDoubleSpinBox* m_pShift = nullptr;
    QDoubleSpinBox* m_pLimit = nullptr;
};

// One curve of the plot: its check box and channel choice.
class WidgetPlotControlBasic2 : public QWidget
{
    Q_OBJECT
public:
    WidgetPlotControlBasic2(QGridLayout* pGrid, TovixStaticPlotVector* pPlot, int iCurve, int iNumCurves,
                            tTovixAlgCoreCommonFreqshiftbasic* psShift);

    QCheckBox* curveCheck() const { return m_pCheck; }
    QComboBox* channelBox() const { return m_pChannel; }

public slots:
    void updatePlot();

private:
    tTovixAlgCoreCommonFreqshiftbasic* m_psShift;  // not owned
    TovixStaticPlotVector* m_pPlot;
    int m_iCurve;
    QCheckBox* m_pCheck = nullptr;
    QComboBox* m_pChannel = nullptr;
};

class TabAlgoStructureTovixCommonFrequencyshift : public TovixWidget
{
    Q_OBJECT
public:
    // Info page "qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_freqshift_basic.html".
    TabAlgoStructureTovixCommonFrequencyshift(tTovixAlgCoreCommonFreqshiftbasic* psShift,
                                              TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixCommonFrequencyshift() override;

    // Index ch x S + s.
    WidgetPhasemodControlBasic2* phaseControl(int iIndex) const { return m_phaseControls.value(iIndex); }
    int phaseControlCount() const { return m_phaseControls.size(); }
    WidgetPlotControlBasic2* plotControl(int iCurve) const { return m_plotControls.value(iCurve); }
    int numCurves() const { return m_iNumCurves; }
    TovixGuiCheckBox* bypassCheck() const { return m_pBypass; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updateAllPlotCurves();

private:
    tTovixAlgCoreCommonFreqshiftbasic* m_psShift;  // not owned
    int m_iNumCurves;
    QList<WidgetPhasemodControlBasic2*> m_phaseControls;
    QList<WidgetPlotControlBasic2*> m_plotControls;
    TovixGuiCheckBox* m_pBypass = nullptr;
    QGroupBox* m_pPhaseGroup = nullptr;
    QGroupBox* m_pPlotGroup = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
};

#endif
