#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_RESIDUAL_FEEDBACK_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_RESIDUAL_FEEDBACK_H

// Application side of the residual feedback estimation: its tab ("Magnitude
// estimation feedback") and its plot registration.
//
// The tab shows the parameter corrections, the adaptive estimation's
// settings and the mixing of fixed and adaptive parameters, and plots, for
// up to three loudspeaker-microphone paths, the coupling factor or the
// reverberation time over frequency or one subband response with its fitted
// line.  Scalars are stored into the module (with their derived values);
// whole-table changes (fixed T60 and pre-delay corrections, the number of
// line-fitting points, "Reset") are posted to the module's mailbox and take
// effect at the start of the next frame.  Building the tab writes nothing.
// Pre-delay steps and labels use the duration of one subsampled frame.
// GUI thread only; the module must outlive the tab.

#include <QHBoxLayout>
#include <QString>
#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TovixGuiSpinBox;
class TovixPlotterCategory;
class TovixStaticPlotVector;
struct tTovixAlgCoreSpeechenhIccResidualFeedback;

// Shared state of the tab's plot rows.
struct tResidualFeedbackPlotData
{
    tTovixAlgCoreSpeechenhIccResidualFeedback* psModule = nullptr;
    TovixStaticPlotVector* pPlot = nullptr;
    float fFrameMs = 0.0f;  // one subsampled frame
    int iDataLength = 0;    // D, the longest response (0 without estimation)
    // max(K, D, most line-fitting points): a line fit writes its points into
    // the line-fit buffer, the line-fit view shows D lags.
    std::vector<float> lineFit;
    std::vector<float> t60;  // K
};

// One plot row: curves 2i (data) and 2i + 1 (the fitted line).
class ResidualFeedbackPlotControl : public QHBoxLayout
{
    Q_OBJECT
public:
    ResidualFeedbackPlotControl(tResidualFeedbackPlotData* psData, int iCurve);
    void updateLabelPredelay();
    // 0 coupling factor, 1 T60, 2 line-fit.
    void plotCurve(int iKind);
    // T60 in ms of every subband's decay constant into the shared buffer.
    void decayToT60(const float* pfDecay);
    // The pre-delay of the selected path and kind, in frames.
    float selectedPredelay() const;

    QCheckBox* checkBox() const { return m_pCheck; }
    QComboBox* loudspeakerBox() const { return m_pLsp; }
    QComboBox* microphoneBox() const { return m_pMic; }
    QComboBox* kindBox() const { return m_pKind; }
    QLabel* predelayLabel() const { return m_pPredelay; }
    QSpinBox* subbandBox() const { return m_pSubband; }
    QLabel* subbandLabel() const { return m_pSubbandLabel; }
    // The line fit of the last line-fit view: intercept and slope (log10 per
    // subsampled frame) and its start frame.
    float fitIntercept() const { return m_afFit[0]; }
    float fitSlope() const { return m_afFit[1]; }
    int fitStart() const { return m_iFitStart; }

signals:
    void requesetPlotUpdate();

public slots:
    void updateLabelSubband();

private:
    tResidualFeedbackPlotData* m_psData;  // the tab's
    int m_iCurve;
    QCheckBox* m_pCheck = nullptr;
    QComboBox* m_pLsp = nullptr;
    QComboBox* m_pMic = nullptr;
    QComboBox* m_pKind = nullptr;
    QLabel* m_pPredelay = nullptr;
    QSpinBox* m_pSubband = nullptr;
    QLabel* m_pSubbandLabel = nullptr;
    float m_afFit[2] = {0.0f, 0.0f};
    int m_iFitStart = 0;
};

class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback(
        tTovixAlgCoreSpeechenhIccResidualFeedback* psModule, TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback() override;

    // Widgets, for tests (null where the module has no estimation).
    QDoubleSpinBox* fixedPredelayBox() const { return m_pFixedPredelay; }
    QDoubleSpinBox* adaptPredelayBox() const { return m_pAdaptPredelay; }
    QDoubleSpinBox* fixedT60AddBox() const { return m_pFixedT60Add; }
    QDoubleSpinBox* fixedT60MulBox() const { return m_pFixedT60Mul; }
    QGroupBox* adaptiveGroup() const { return m_pAdaptiveGroup; }
    QGroupBox* mixingGroup() const { return m_pMixingGroup; }
    QDoubleSpinBox* freqSmoothBox() const { return m_pFreqSmooth; }
    QDoubleSpinBox* peakSearchBox() const { return m_pPeakSearch; }
    QDoubleSpinBox* dataLengthBox() const { return m_pDataLength; }
    TovixGuiSpinBox* weightBox(int i) const { return m_apWeight[i]; }
    QLabel* adaptiveWeightLabel(int i) const { return m_apAdaptWeight[i]; }
    QPushButton* resetAllButton() const { return m_pResetAll; }
    QPushButton* updatePlotButton() const { return m_pUpdatePlot; }
    QComboBox* modelBox() const { return m_pModel; }
    ResidualFeedbackPlotControl* plotRow(int i) const { return m_apRows[i]; }
    TovixStaticPlotVector* plot() const { return m_sData.pPlot; }
    float frameMs() const { return m_sData.fFrameMs; }
    int dataLength() const { return m_sData.iDataLength; }
    int plotBufferSize() const { return static_cast<int>(m_sData.lineFit.size()); }

public slots:
    void readOverestimateFixedT60();
    void readOverestimateFixedPredelay(double dValue);
    void readOverestimateAdaptPredelay(double dValue);
    void readCheckBoxActiveParameterEstimation(bool bAct);
    void readSpinBoxFreqSmooth(double dValue);
    void readSpinBoxPeakSearchRange(double dValue);
    void readSpinBoxDataLength(double dValue);
    void readPushButtonResetPredelay();
    void readPushButtonResetCouplfac();
    void readPushButtonResetDecconst();
    void readSpinBoxWeightFixedPredelay(double dValue);
    void readSpinBoxWeightFixedCouplfac(double dValue);
    void readSpinBoxWeightFixedDecconst(double dValue);
    void updatePlot();

private:
    QGroupBox* buildOverestimationGroup(bool bEst);
    QGroupBox* buildAdaptiveGroup();
    QGroupBox* buildMixingGroup();
    QGroupBox* buildPlotControlGroup(bool bEst);
    void post(int iResult, const char* pcWhat);
    void weightChanged(int i, double dValue);

    tTovixAlgCoreSpeechenhIccResidualFeedback* m_psModule;  // not owned
    tResidualFeedbackPlotData m_sData;
    float m_fMaxFrequency = 0.0f;
    QDoubleSpinBox* m_pFixedPredelay = nullptr;
    QDoubleSpinBox* m_pAdaptPredelay = nullptr;
    QDoubleSpinBox* m_pFixedT60Add = nullptr;
    QDoubleSpinBox* m_pFixedT60Mul = nullptr;
    QGroupBox* m_pAdaptiveGroup = nullptr;
    QGroupBox* m_pMixingGroup = nullptr;
    QDoubleSpinBox* m_pFreqSmooth = nullptr;
    QDoubleSpinBox* m_pPeakSearch = nullptr;
    QDoubleSpinBox* m_pDataLength = nullptr;
    TovixGuiSpinBox* m_apWeight[3] = {nullptr, nullptr, nullptr};
    QLabel* m_apAdaptWeight[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_pResetAll = nullptr;
    QPushButton* m_pUpdatePlot = nullptr;
    QComboBox* m_pModel = nullptr;
    ResidualFeedbackPlotControl* m_apRows[3] = {nullptr, nullptr, nullptr};
};

// Plot registration: category "Residual feedback estimation" under the
// parent with the module's tables (and, with estimation, its smoothed
// responses) and four scenarios; the first failed registration ends it
// before any scenario.
class TovixAlgstructSpeechenhIccResidualFeedback
{
public:
    TovixAlgstructSpeechenhIccResidualFeedback(tTovixAlgCoreSpeechenhIccResidualFeedback* psModule,
                                               TovixPlotterCategory* pParent);
    tTovixAlgCoreSpeechenhIccResidualFeedback* module() const { return m_psModule; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    bool isComplete() const { return m_bComplete; }

private:
    tTovixAlgCoreSpeechenhIccResidualFeedback* m_psModule;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    bool m_bComplete = false;
};

#endif
