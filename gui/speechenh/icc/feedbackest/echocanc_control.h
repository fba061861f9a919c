#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_CONTROL_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_CONTROL_H

// Sub-tabs of the echo canceller's "Stepsize control" tab: coupling factors
// estimation, delay estimation (read only), enclosure dislocation detection
// and step-size computation.  Every page reads the canceller only while it
// is built.  The coupling groups and the remote-VAD boxes are connected
// before they get their values, so building the page hands what they show
// (held to their range, two decimals) back to the canceller; the other
// boxes get their values first and building writes nothing.  A scalar edit
// is stored with its derived factor (TovixAlgCoreFieldStore); a write of
// more than one element (a coupling vector, a row of step sizes, an "Apply
// now" reaction, a frame count with its threshold) is posted to the
// canceller's mailbox and taken at the start of the next frame; a newer
// value for the same vector replaces one still waiting there, so edits made
// while processing is stopped are kept, the last one per vector.  GUI
// thread only.

#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
struct tTovixAlgCoreSpeechenhIccEchocanc;

// Conversions of the pages (single precision, on the value taken from the
// box): gain per frame of x dB/s, amplitude of x dB, smoothing of x dB.
T_FLOAT tovixEchocancRateFactor(double x, const tTovixAlgCoreSpeechenhIccEchocanc* ps);
T_FLOAT tovixEchocancLevelFactor(double x);
T_FLOAT tovixEchocancSmoothingFactor(double x);

class IccECCouplingControlparam : public QWidget
{
    Q_OBJECT
public:
    // iRef is ignored for kind 1 (error coupling).
    IccECCouplingControlparam(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iKind, int iMic, int iRef, int iRow,
                              QWidget* pParent);
    QCheckBox* checkBox() const { return m_pCheck; }
    QDoubleSpinBox* spinBox() const { return m_pSpin; }
    int mic() const { return m_iMic; }
    int ref() const { return m_iRef; }
    // Posts the filter's coupling vector at the level factor of dDb.
    void writeVector(double dDb) const;

public slots:
    void checkBoxClickedIndividual();
    void valuechangedSpinBoxIndividual(double dValue);

private:
    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    int m_iKind;
    int m_iMic;
    int m_iRef;
    int m_iRow;
    QCheckBox* m_pCheck;
    QDoubleSpinBox* m_pSpin;
};

class IccECCouplingControlParamMain : public QWidget
{
    Q_OBJECT
public:
    IccECCouplingControlParamMain(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iKind, QWidget* pParent);
    QGroupBox* group() const { return m_pGroup; }
    QComboBox* modeBox() const { return m_pMode; }
    QCheckBox* onBox() const { return m_pOn; }
    QDoubleSpinBox* mainBox() const { return m_pMain; }
    QDoubleSpinBox* fallingBox() const { return m_pFalling; }
    QLabel* mainLabel() const { return m_pMainLabel; }
    QLabel* fallingLabel() const { return m_pFallingLabel; }
    const QList<IccECCouplingControlparam*>& rows() const { return m_rows; }

public slots:
    void changedComboBoxUpdateMethod(int iIndex);
    void valuechangedSpinBoxRisingOrConstant();
    void valuechangedSpinBoxFalling();
    void checkedCheckBoxLspandMic(bool bOn);

private:
    void writeRising();
    void writeFalling();
    void writeConstant();

    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    int m_iKind;
    double m_dParked = -40.0;
    QGroupBox* m_pGroup;
    QComboBox* m_pMode;
    QCheckBox* m_pOn;
    QDoubleSpinBox* m_pMain;
    QDoubleSpinBox* m_pFalling;
    QLabel* m_pMainLabel;
    QLabel* m_pFallingLabel;
    QList<IccECCouplingControlparam*> m_rows;  // children of this object
};

class TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent);
    IccECCouplingControlParamMain* group(int iKind) const { return m_apGroups[iKind]; }
    QDoubleSpinBox* radBox(int i) const { return m_apRad[i]; }
    QDoubleSpinBox* localVadBox(int i) const { return m_apLocal[i]; }

public slots:
    void valuechangedSpinBoxRadMinSNRindB(double x);
    void valuechangedSpinBoxRadMinActiveSubbandsInPercent(double x);
    void valuechangedLocalVADMaxDistance(double x);
    void valuechangedLocalVADNoiseEstConstantIndB(double x);
    void valuechangedLocalVADEchoOverEstNoSpeechIndBB(double x);
    void valuechangedLocalVADEchoOverEstPartialIndB(double x);
    void valuechangedLocalVADEchoOverEstFullIndB(double x);
    void valuechangedLocalVADSmoothConstDeltaIndB(double x);
    void valuechangedLocalVADSmoothConstWtIndB(double x);

private:
    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    IccECCouplingControlParamMain* m_apGroups[2] = {};
    QDoubleSpinBox* m_apRad[2] = {};
    QDoubleSpinBox* m_apLocal[7] = {};
};

class TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    QLabel* valueLabel(int iRow) const { return m_apValues[iRow]; }

private:
    QLabel* m_apValues[3] = {};
};

class IccECEnclosureDislocation : public QWidget
{
    Q_OBJECT
public:
    enum
    {
        KIND_SOFT = 0,
        KIND_HARD = 1,
        KIND_DIVERGENCE = 2
    };
    IccECEnclosureDislocation(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iKind, QWidget* pParent);
    QGroupBox* group() const { return m_pGroup; }
    QCheckBox* activeBox() const { return m_pActive; }
    QDoubleSpinBox* ratioBox() const { return m_pRatio; }
    QDoubleSpinBox* incrementBox() const { return m_pIncrement; }
    QDoubleSpinBox* framesBox() const { return m_pFrames; }
    QDoubleSpinBox* thresholdBox() const { return m_pThreshold; }
    QDoubleSpinBox* reactionBox() const { return m_pReaction; }
    QDoubleSpinBox* micBox() const { return m_pMic; }
    QComboBox* filterBox() const { return m_pFilter; }
    QPushButton* applyButton() const { return m_pApply; }
    int selectedMic() const { return m_iMic; }

public slots:
    void mSpinBoxConstantRatioValueChanged(double x);
    void mSpinBoxIncrementValueChanged(double x);
    void mSpinBoxThresholdValueChanged(double x);
    void mSpinBoxReactionValueChanged(double x);
    void mSpinBoxReactionMicValueChanged(double x);
    void mComboBoxReactnowValueChanged(int iEntry);
    void mPushButtonReactnowClicked();
    void mCheckBoxActiveToggled(bool bOn);
    void mSpinBoxNumFramesValueChanged(double x);

private:
    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    int m_iKind;
    int m_iMic = 0;
    QGroupBox* m_pGroup;
    QCheckBox* m_pActive;
    QDoubleSpinBox* m_pRatio;
    QDoubleSpinBox* m_pIncrement;
    QDoubleSpinBox* m_pFrames;
    QDoubleSpinBox* m_pThreshold;
    QDoubleSpinBox* m_pReaction;
    QDoubleSpinBox* m_pMic;
    QComboBox* m_pFilter;
    QPushButton* m_pApply;
};

class TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                              TovixWidget* pParentTovixWidget, QWidget* pParent);
    IccECEnclosureDislocation* group(int iKind) const { return m_apGroups[iKind]; }

private:
    IccECEnclosureDislocation* m_apGroups[3] = {};
};

class IccECStepsizeControl : public QWidget
{
    Q_OBJECT
public:
    IccECStepsizeControl(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iMic, int iRef, int iNumber, QWidget* pParent);
    QGroupBox* group() const { return m_pGroup; }
    QComboBox* methodBox() const { return m_pMethod; }
    QDoubleSpinBox* valueBox() const { return m_pValue; }
    QLabel* valueLabel() const { return m_pValueLabel; }

public slots:
    void changedComboBoxUpdateMethod(int iIndex);
    void valuechangedStepsize(double x);

private:
    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    int m_iMic;
    int m_iRef;
    int m_iNumber;
    QGroupBox* m_pGroup;
    QComboBox* m_pMethod;
    QDoubleSpinBox* m_pValue;
    QLabel* m_pValueLabel;
};

class TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent);
    const QList<IccECStepsizeControl*>& groups() const { return m_groups; }

private:
    QList<IccECStepsizeControl*> m_groups;
};

#endif
