#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_FILTERS_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_FILTERS_H

// "Adaptation" and "Convolution" pages of the feedback-cancellation tab: which
// loudspeaker-microphone filters adapt and which are applied, the divergence
// detection with its reactions, the step-size normalisation, and the filter
// lengths.  Controls write the canceller's struct directly; building a page
// writes nothing.  GUI thread only.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QComboBox;
class QLabel;
class QSpinBox;
class TovixCheckBoxMatrix;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhIccFeedbcanc;
struct tTovixAlgCoreSpeechenhIccCombCanc;

class TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation(tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation() override;

protected:
    // The combined canceller's twin: its "Test" group holds the ICC and
    // external adaptation switches instead of the normalisation choice.
    TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent);

public:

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
    template <typename T>
    void build(T* ps);
    void showNoiseDuration(int iFrames);

    // Fields of the canceller the slots write (not owned).
    T_INT* m_piResetErrorMode = nullptr;
    T_INT* m_piNoiseInjDur = nullptr;
    float m_fSampleRate = 0.0f;
    int m_iFrameshift = 0;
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

protected:
    // The combined canceller's twin: no subsampling row; frame counts of
    // its partitions.
    TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);

public:

    // For tests.
    TovixCheckBoxMatrix* activationMatrix() const { return m_pMatrix; }
    QLabel* subsamplingLabel() const { return m_pSubsampling; }  // null on the combined twin
    QLabel* minimumLengthLabel() const { return m_pMinimum; }
    QLabel* maximumLengthLabel() const { return m_pMaximum; }

private:
    template <typename T>
    void build(T* ps, const T_INT* const* ppiFrames, bool bSubsamplingRow);

    TovixCheckBoxMatrix* m_pMatrix = nullptr;
    QLabel* m_pSubsampling = nullptr;
    QLabel* m_pMinimum = nullptr;
    QLabel* m_pMaximum = nullptr;
};

// The pages of the combined canceller.
class TabAlgoStructureTovixSpeechEnhIccCombCancAdaptation : public TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccCombCancAdaptation(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                        TovixWidget* pParentTovixWidget, QWidget* pParent)
        : TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation(psCombCanc, pParentTovixWidget, pParent)
    {
    }
};

class TabAlgoStructureTovixSpeechEnhIccCombCancConvolution
    : public TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccCombCancConvolution(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent)
        : TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution(psCombCanc, pParentTovixWidget, pParent)
    {
    }
};

#endif
