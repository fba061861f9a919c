#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_INSTATDET_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_INSTATDET_TAB_H
// "Instat. detection" page of the combiner-and-postfilter tab: reference
// generation (smoothing, offset compensation), instationary noise magnitude
// estimation (difference threshold, comfort-noise settings), detection
// (threshold and score) and wind-noise detection of the seat in the top's
// iRowSelected / iPosSelected.  Each control shows the struct's value at
// construction (set before its signal is connected, so building writes
// nothing); its slot writes the value and then its derived form.
//
// Beyond the plain stores: lowering the maximum offset correction clamps the
// offsets at once; the two wind-range boxes limit each other, and the bins
// of the range are formed by the detection's own rule, which keeps them
// inside the seat's K bins with low <= high.  GUI thread only.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QDoubleSpinBox;
class TovixGuiCheckableGroupBox;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet;

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);

    // The spin boxes in the order of the slots below.
    enum Box
    {
        kWindPsdSmooth = 0,
        kWindPsdNormSpeech,
        kWindLowHz,
        kWindHighHz,
        kWindThreshold,
        kWindWeight,
        kTimeConstSmooth,
        kOffsetVadMinSnr,
        kOffsetVadMinSfr,
        kOffsetVadAct,
        kOffsetChange,
        kOffsetMaxCorr,
        kThresDiff,
        kComfortExtension,
        kThresComfortNoise,
        kThresDet,
        kScoreThreshold,
        kScoreInc,
        kScoreDec,
        kNumBoxes
    };
    QDoubleSpinBox* box(int i) const { return m_apBoxes[i]; }
    QCheckBox* offsetCompBox() const { return m_pOffsetComp; }
    TovixGuiCheckableGroupBox* windGroup() const { return m_pWindGroup; }
    T_FLOAT scoreRateFactor() const { return m_fScoreRateFactor; }

public slots:
    void readSpinBoxWindEstPsdSmoothdBs(double x);
    void readSpinBoxPsdNormSpeechthreshold(double x);
    void readSpinBoxWindNoiseDetectRangeLowHz(double x);
    void readSpinBoxWindNoiseDetectRangeHighHz(double x);
    void readSpinBoxWindDetectThreshold(double x);
    void readSpinBoxWindNoiseEstWeight(double x);
    void readSpinBoxTimeConstSmooth(double x);
    void readCheckBoxOffsetComp(int iState);
    void readSpinBoxOffsetCompVadMinSnr(double x);
    void readSpinBoxOffsetCompVadMinSfr(double x);
    void readSpinBoxOffsetCompVadActThreshold(double x);
    void readSpinBoxOffsetCompChange(double x);
    void readSpinBoxOffsetCompMaxCorr(double x);
    void readSpinBoxThresDiffLog(double x);
    void readSpinBoxNeighboringMelbands(double x);
    void readSpinBoxThresComfortNoise(double x);
    void readSpinBoxThresDet(double x);
    void readSpinBoxScoreThreshold(double x);
    void readSpinBoxScoreInc(double x);
    void readSpinBoxScoreDec(double x);
    // The spin boxes are not re-read from the struct (the wind group box
    // follows its flag through the refresh of bound controls).
    void handleUpdateRequest(QString qModulePath);

private:
    tTovixAlgCoreSpeechenhIccSigenh* m_psSigenh;                // not owned
    int m_iRow, m_iPos;
    tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* m_psInstat;  // not owned
    T_FLOAT m_fScoreRateFactor;
    QDoubleSpinBox* m_apBoxes[kNumBoxes] = {};
    QCheckBox* m_pOffsetComp = nullptr;
    TovixGuiCheckableGroupBox* m_pWindGroup = nullptr;
};

#endif
