#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_FILTERS_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_FILTERS_H

// "Adaptation", "Convolution" and "Residual echo overest." pages of the echo
// cancellation tab.  The filter pages pick one filter (reference and
// microphone) and switch its per-pair flag; the overestimation page edits the
// local speech detection in dB together with the linear values.  Values are
// set before the connections, so building a page writes nothing.  GUI thread
// only; every write is one whole scalar.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
struct tTovixAlgCoreSpeechenhIccEchocanc;

// Common part of the two filter pages.
class TovixEchocancFilterSwitchPage : public TovixWidget
{
    Q_OBJECT
public:
    QComboBox* refBox() const { return m_pRef; }
    QComboBox* micBox() const { return m_pMic; }
    QCheckBox* onBox() const { return m_pOn; }
    QLabel* textLabel() const { return m_pText; }

public slots:
    void mComboBoxLspCurrentIndexChanged(int iIndex);
    void mComboBoxMicCurrentIndexChanged(int iIndex);
    void mCheckBoxActiveToggled(bool bOn);

protected:
    // bConvolution: the convolution page's layout, texts and flag array.
    TovixEchocancFilterSwitchPage(tTovixAlgCoreSpeechenhIccEchocanc* ps, bool bConvolution,
                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    void showFlag(int iMic, int iRef);
    void refreshLength();

    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    bool m_bConvolution;
    T_BOOL** m_ppbFlags;  // [M][R] of the canceller
    QComboBox* m_pRef = nullptr;
    QComboBox* m_pMic = nullptr;
    QCheckBox* m_pOn = nullptr;
    QLabel* m_pText = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccEchocancAdaptation : public TovixEchocancFilterSwitchPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchocancAdaptation(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                        TovixWidget* pParentTovixWidget, QWidget* pParent)
        : TovixEchocancFilterSwitchPage(ps, false, pParentTovixWidget, pParent)
    {
    }
};

class TabAlgoStructureTovixSpeechEnhIccEchocancConvolution : public TovixEchocancFilterSwitchPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchocancConvolution(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent)
        : TovixEchocancFilterSwitchPage(ps, true, pParentTovixWidget, pParent)
    {
    }
};

class TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent);
    // The ten boxes, group by group, top to bottom.
    QDoubleSpinBox* box(int i) const { return m_apBoxes[i]; }

public slots:
    void mSpinBoxMaxDistChanged(double x);
    void mSpinBoxNoiseestConstChanged(double x);
    void mSpinBoxSmthConstDeltaChanged(double x);
    void mSpinBoxSmthConstWtChanged(double x);
    void mSpinBoxPartialSpeechThrChanged(double x);
    void mSpinBoxFullSpeechThrChanged(double x);
    void mSpinBoxNospeechThrChanged(double x);
    void mSpinBoxPartialSpeechOestChanged(double x);
    void mSpinBoxNospeechOestChanged(double x);
    void mSpinBoxFullSpeechOestChanged(double x);

private:
    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    QDoubleSpinBox* m_apBoxes[10] = {};
};

#endif
