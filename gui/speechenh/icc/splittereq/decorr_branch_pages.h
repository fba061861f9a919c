#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_BRANCH_PAGES_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_BRANCH_PAGES_H
// Pages of three decorrelation branches: the voice activity and noise
// estimation (the basic estimator's time constants and the minimum SNR),
// the noise generation (masking type and its four levels in dB) and the
// nonlinear processing (no parameters).  Bound controls write their field
// on change and re-read it on refresh; the masking-type combo shows the
// value of construction time.  GUI thread only.

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QGroupBox;
class QMouseEvent;
class TabAlgoStructureTovixCommonNoiseestBasic;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin;

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseest(
        tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* psVad, TovixWidget* pParentTovixWidget,
        QWidget* pParent);

    // The estimator's own page (kept hidden; its time-constant group is
    // placed on this page) and that group.
    TabAlgoStructureTovixCommonNoiseestBasic* estimatorPage() const { return m_pEstimator; }
    QGroupBox* timeConstantGroup() const { return m_pTimeConst; }
    TovixGuiSpinBox* minimumSnrBox() const { return m_pMinimumSnr; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* m_psVad;  // not owned
    TabAlgoStructureTovixCommonNoiseestBasic* m_pEstimator = nullptr;
    QGroupBox* m_pTimeConst = nullptr;
    TovixGuiSpinBox* m_pMinimumSnr = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen(
        tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* psNoisegen, TovixWidget* pParentTovixWidget,
        QWidget* pParent);

    QComboBox* maskingTypeBox() const { return m_pMaskingType; }
    // Fixed level, signal, background noise, perceptual entropy.
    TovixGuiSpinBox* levelBox(int i) const { return m_apLevels[i]; }

public slots:
    void readSpinBoxMaksingType(int iIdx);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* m_psNoisegen;  // not owned
    QComboBox* m_pMaskingType = nullptr;
    TovixGuiSpinBox* m_apLevels[4] = {};
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNonlin : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNonlin(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* psNonlin,
                                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

public slots:
    // The branch has no parameters: a double click does nothing.
    void mouseDoubleClickEvent(QMouseEvent* pmEvent) override;

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* m_psNonlin;  // not owned
};

#endif
