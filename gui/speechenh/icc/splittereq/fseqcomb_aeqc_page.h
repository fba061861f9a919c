#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_AEQC_PAGE_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_AEQC_PAGE_H
// Parameter page of the automatic equaliser control: fourteen spin boxes in
// five groups.  Each slot stores its dB/Hz/dB-per-second value in the core
// struct and commits, so that the value and everything derived from it reach
// the processing thread together at the next frame.  GUI thread only.
#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QGridLayout;
struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc;

class TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* psAeqc,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);

    // The spin boxes in the order of the page's rows (for tests).
    enum Box
    {
        SmoothConstSlowUp,
        SmoothConstSlowDown,
        MaSize,
        PeakThresholdLow,
        PeakThresholdHigh,
        SmoothedNormFilterFactor,
        SmoothConstFast,
        PeakThresholdFast,
        FilterSmoothConst,
        NotchWidth,
        MaxNotchAtt,
        NotchDepthLow,
        NotchDepthHigh,
        NotchDepthFast,
        NumBoxes
    };
    QDoubleSpinBox* spinBox(Box e) const { return m_apBoxes[e]; }

public slots:
    void readSpinBoxSmoothConstSlowUpdBs(double dValue);
    void readSpinBoxSmoothConstSlowDowndBs(double dValue);
    void readSpinBoxMaSizeHz(double dValue);
    void readSpinBoxPeakThresholdLow(double dValue);
    void readSpinBoxPeakThresholdHigh(double dValue);
    void readSpinBoxSmoothedNormFilterFactor(double dValue);
    void readSpinBoxSmoothConstFastdBs(double dValue);
    void readSpinBoxPeakThresholdFast(double dValue);
    void readSpinBoxFilterSmoothConstdBs(double dValue);
    void readSpinBoxNotchWidthHz(double dValue);
    void readSpinBoxMaxNotchAtt(double dValue);
    void readSpinBoxNotchDepthLow(double dValue);
    void readSpinBoxNotchDepthHigh(double dValue);
    void readSpinBoxNotchDepthFast(double dValue);

private:
    QDoubleSpinBox* addRow(QGridLayout* pGrid, int iRow, const QString& qLabel, double dStep, double dMin,
                           double dMax, int iDecimals, double dValue);
    void store(float* pfField, double dValue);

    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* m_psAeqc;  // not owned
    QDoubleSpinBox* m_apBoxes[NumBoxes] = {};
};

#endif
