#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_SNRCOMB_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_SNRCOMB_TAB_H
// Page of the SNR-based combiner of the seat shown (the top's iRowSelected /
// iPosSelected at construction): switching mode and microphone, bin
// replacement, voice-activity thresholds, the mel-band noise and feedback
// reduction, the quality measure and the feature weights.  Values are read
// at construction (before the controls are connected); each slot writes the
// value and its derived form into the running structs.  And the page of the
// residual interference estimation, which has no controls.  GUI thread only.

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QRadioButton;
class QHBoxLayout;
class TovixGuiSpinBox;
class TovixStaticPlotVector;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb;

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);

    enum Box
    {
        kActMinSnr = 0,
        kActThreshold,
        kOverestNoise,
        kOverestFeedback,
        kSpectralFloor,
        kQualityMin,
        kQualityMax,
        kScoreSmoothing,
        kInstatPenalty,
        kHysteresis,
        kWeight,
        kNumBoxes
    };
    QDoubleSpinBox* spinBox(int i) const { return m_apBoxes[i]; }
    QRadioButton* manualButton() const { return m_pManual; }
    QRadioButton* automaticButton() const { return m_pAutomatic; }
    QComboBox* micSelection() const { return m_pMicSelection; }
    QCheckBox* binReplacementBox() const { return m_pBinReplacement; }
    QGroupBox* noiseFeedbackGroup() const { return m_pNoiseFeedback; }
    QComboBox* weightSelection() const { return m_pWeightSelection; }
    TovixGuiSpinBox* comfortNoiseScoreBox() const { return m_pComfortNoiseScore; }
    // The mel filterbank's filters: even bands on curve 0, odd on curve 1
    // (null without a filterbank).
    TovixStaticPlotVector* melPlot() const { return m_pMelPlot; }

public slots:
    void readRadioButtonSCModeAuto();
    void readRadioButtonSCModeManual();
    void readCheckBoxBinReplacement(int iAct);
    void readMicSelection(int iSel);
    void enableComboBoxSelectMic(bool bEnable);
    void readCheckBoxNoiseFeedbackRed(bool bAct);
    void readCheckBoxNoiseRed(int iAct);
    void readCheckBoxFeedbackRed(int iAct);
    void readSpinBoxSpectralFloor(double dValue);
    void readSpinBoxOverestNoise(double dValue);
    void readSpinBoxOverestFeedback(double dValue);
    void readSpinBoxActivityMinSNR(double dValue);
    void readSpinBoxActivityThresholdSNR(double dValue);
    void readSpinBoxQualityMinSNR(double dValue);
    void readSpinBoxQualityMaxSNR(double dValue);
    void readSpinBoxScoreSmoothing(double dValue);
    void readSpinBoxInstatPenalty(double dValue);
    void readSpinBoxHysteresisSNR(double dValue);
    void readComboBoxWeightSelection(int iIndex);
    void readSpinBoxWeight(double dValue);

private:
    void createMelPlot(QHBoxLayout* pOuter);
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* m_ps;  // not owned
    QRadioButton* m_pManual = nullptr;
    QRadioButton* m_pAutomatic = nullptr;
    QComboBox* m_pMicSelection = nullptr;
    QCheckBox* m_pBinReplacement = nullptr;
    TovixGuiSpinBox* m_pComfortNoiseScore = nullptr;
    QGroupBox* m_pNoiseFeedback = nullptr;
    QComboBox* m_pWeightSelection = nullptr;
    TovixStaticPlotVector* m_pMelPlot = nullptr;
    std::vector<T_FLOAT> m_even, m_odd;  // filter weights per bin
    QDoubleSpinBox* m_apBoxes[kNumBoxes] = {};
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombResinterfest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombResinterfest(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent);

public slots:
    // The page holds no plot: a double-click does nothing.
    void mouseDoubleClickEvent(QMouseEvent* pmEvent) override;
};

#endif
