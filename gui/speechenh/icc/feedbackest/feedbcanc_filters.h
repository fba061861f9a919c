#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_FILTERS_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_FILTERS_H

// "Adaptation" and "Convolution" pages of the feedback-cancellation tab: which
// loudspeaker-microphone filters adapt and which are applied, the divergence
// detection with its reactions, the step-size normalisation, and the filter
// lengths.  Controls write the canceller's struct directly; building a page
// writes nothing.  GUI thread only.

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QLabel;
class QSpinBox;
class TovixCheckBoxMatrix;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhIccFeedbcanc;

class TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation(tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation() override;

    // For tests.
    TovixCheckBoxMatrix* activationMatrix() const { return m_pMatrix; }
    QComboBox* resetErrorModeBox() const { return m_pResetErrorMode; }
    QSpinBox* noiseDurationBox() const { return m_pNoiseDuration; }
    QLabel* noiseDurationLabel() const { return m_pNoiseDurationLabel; }
    TovixGuiSpinBox* subbandExtensionBox() const { return m_pSbbExtension; }

public slots:
    void readComboBoxDivDetResetErrorMode(int iIndex);
    void readSpinBoxDecorrNoiseInjDur(int iValue);

private:
    void showNoiseDuration(int iFrames);

    tTovixAlgCoreSpeechenhIccFeedbcanc* m_psFeedbcanc;  // not owned
    TovixCheckBoxMatrix* m_pMatrix = nullptr;
    QComboBox* m_pResetErrorMode = nullptr;
    QSpinBox* m_pNoiseDuration = nullptr;
    QLabel* m_pNoiseDurationLabel = nullptr;
    TovixGuiSpinBox* m_pSbbExtension = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution(tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution() override;

    // For tests.
    TovixCheckBoxMatrix* activationMatrix() const { return m_pMatrix; }
    QLabel* subsamplingLabel() const { return m_pSubsampling; }
    QLabel* minimumLengthLabel() const { return m_pMinimum; }
    QLabel* maximumLengthLabel() const { return m_pMaximum; }

private:
    tTovixAlgCoreSpeechenhIccFeedbcanc* m_psFeedbcanc;  // not owned
    TovixCheckBoxMatrix* m_pMatrix = nullptr;
    QLabel* m_pSubsampling = nullptr;
    QLabel* m_pMinimum = nullptr;
    QLabel* m_pMaximum = nullptr;
};

#endif
