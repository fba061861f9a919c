#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_CONTROL_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_CONTROL_H

// "Stepsize control" page of the feedback-cancellation tab: delay
// estimation, step-size control and the coupling-factor estimation (the
// standard or the test module, whichever the canceller created).  Controls
// write the canceller's structs directly; a value edited in dB, dB/s or
// frames is written together with its derived factor.  Plain controls get
// their values before they are connected, so building the page writes
// nothing.  Window changes of the test module go through its mailbox
// (their energy sums are redone at the start of the next frame).  GUI
// thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TovixSpinBoxMatrix;
struct tTovixAlgCoreSpeechenhIccFeedbcanc;
struct tTovixAlgCoreSpeechenhIccCombCanc;
struct tTovixAlgCoreSpeechenhIccCouplfac;
struct tTovixAlgCoreSpeechenhIccCouplfacTest;

// "Correct" and "Set" of a fixed-overestimation matrix (also used by the
// combined canceller's control page): every entry of ppfOverestimation
// [iMics][iLsps] multiplied by, or set to, 10^(dDb / 20); each matrix cell
// re-reads its entry and the decibel box returns to 0.
void tovixFeedbcancCorrectOverestimation(float** ppfOverestimation, int iMics, int iLsps, QDoubleSpinBox* pDbBox,
                                         TovixSpinBoxMatrix* pMatrix, bool bSet);

class TabAlgoStructureTovixSpeechEnhIccFeedbcancControl : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccFeedbcancControl(tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccFeedbcancControl() override;

protected:
    // The combined canceller's twin: standard coupling-factor content only,
    // with a voice-activity threshold row.
    TabAlgoStructureTovixSpeechEnhIccFeedbcancControl(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);

public:

    tTovixAlgCoreSpeechenhIccCouplfac* couplfac() const { return m_psCouplfac; }
    tTovixAlgCoreSpeechenhIccCouplfacTest* couplfacTest() const { return m_psCouplfacTest; }

    // Widgets, for tests (null where the content was not built).
    QGroupBox* delayGroup() const { return m_pDelayGroup; }
    QGroupBox* stepsizeGroup() const { return m_pStepsizeGroup; }
    QGroupBox* couplfacGroup() const { return m_pCouplfacGroup; }
    QGroupBox* testStuffGroup() const { return m_pTestStuffGroup; }
    QDoubleSpinBox* delaySmoothBox() const { return m_pDelaySmooth; }
    QDoubleSpinBox* delayDecayBox() const { return m_pDelayDecay; }
    QDoubleSpinBox* dbBox() const { return m_pDbBox; }
    QPushButton* correctButton() const { return m_pCorrect; }
    QPushButton* setButton() const { return m_pSet; }
    TovixSpinBoxMatrix* overestimationMatrix() const { return m_pOverestMatrix; }
    QSpinBox* timePreBox() const { return m_pTimePre; }
    QSpinBox* timePostBox() const { return m_pTimePost; }
    QSpinBox* converterBox() const { return m_pConverter; }
    QDoubleSpinBox* detThresholdBox() const { return m_pDetThreshold; }
    QDoubleSpinBox* cfIncBox() const { return m_pCfInc; }
    QDoubleSpinBox* cfDecBox() const { return m_pCfDec; }
    QComboBox* combinationBox() const { return m_pCombination; }
    QLabel* timePreLabel() const { return m_pTimePreLabel; }
    QLabel* timePostLabel() const { return m_pTimePostLabel; }
    QLabel* converterLabel() const { return m_pConverterLabel; }
    TovixSpinBoxMatrix* acousticMatrix() const { return m_pAcousticMatrix; }

public slots:
    void readSpinBoxDelayestSmooth(double dValue);
    void readSpinBoxDelayestDecay(double dValue);
    void activateDelayEstimation(bool bAct);
    void activateCouplfacEstimation(bool bAct);
    void activateSetpsizeControl(bool bAct);
    void readSpinBoxTimePre(int iValue);
    void readSpinBoxTimePost(int iValue);
    void readSpinBoxFdbDelayCfSysdelayConverter(int iValue);
    void readSpinBoxDetThreshold(double dValue);
    void readSpinBoxCfInc(double dValue);
    void readSpinBoxCfDec(double dValue);
    void readComboBoxCfCombinationMode(int iValue);
    void updateLabelsSysdelayAcoustic();
    void readButtonCorrectAll();
    void readButtonSetAll();

private:
    template <typename T>
    void build(T* ps);
    template <typename T>
    QGroupBox* buildDelayGroup(T* ps);
    template <typename T>
    QGroupBox* buildStepsizeGroup(T* ps);
    template <typename T>
    void buildStandardContent(T* ps, QGroupBox* pGroup);
    // The test coupling-factor content and its "Test stuff" group (the
    // feedback canceller only).
    void buildTestPart(tTovixAlgCoreSpeechenhIccFeedbcanc* ps, QGridLayout* pGrid, int* piColumn);
    void buildTestPart(tTovixAlgCoreSpeechenhIccCombCanc*, QGridLayout*, int*) {}
    void buildTestContent(QGroupBox* pGroup);
    QGroupBox* buildTestStuffGroup(tTovixAlgCoreSpeechenhIccFeedbcanc* ps);
    void postWindows(int iTimePre, int iTimePost);

    // Fields of the canceller the slots write (not owned).
    T_BOOL* m_pbActiveDelayEstimation = nullptr;
    T_BOOL* m_pbActiveStepsizeComp = nullptr;
    T_BOOL* m_pbActiveCouplingFactors = nullptr;
    T_FLOAT* m_pfSmoothDelayIndBperSecond = nullptr;
    T_FLOAT* m_pfSmoothingConstDelay = nullptr;
    T_FLOAT* m_pfDecayConstantIndB = nullptr;
    T_FLOAT* m_pfDecayConstant = nullptr;
    T_INT* m_piDelayEstNumSubbandsPerFrame = nullptr;
    T_FLOAT m_fSampleRate = 0.0f;
    T_INT m_iFrameshift = 0;
    tTovixAlgCoreSpeechenhIccCouplfac* m_psCouplfac = nullptr;      // not owned
    tTovixAlgCoreSpeechenhIccCouplfacTest* m_psCouplfacTest = nullptr;  // not owned
    // Window lengths last asked for (the module takes them at frame start).
    int m_iTimePreAsked = 0;
    int m_iTimePostAsked = 0;
    QGroupBox* m_pDelayGroup = nullptr;
    QGroupBox* m_pStepsizeGroup = nullptr;
    QGroupBox* m_pCouplfacGroup = nullptr;
    QGroupBox* m_pTestStuffGroup = nullptr;
    QDoubleSpinBox* m_pDelaySmooth = nullptr;
    QDoubleSpinBox* m_pDelayDecay = nullptr;
    QDoubleSpinBox* m_pDbBox = nullptr;
    QPushButton* m_pCorrect = nullptr;
    QPushButton* m_pSet = nullptr;
    TovixSpinBoxMatrix* m_pOverestMatrix = nullptr;
    QSpinBox* m_pTimePre = nullptr;
    QSpinBox* m_pTimePost = nullptr;
    QSpinBox* m_pConverter = nullptr;
    QDoubleSpinBox* m_pDetThreshold = nullptr;
    QDoubleSpinBox* m_pCfInc = nullptr;
    QDoubleSpinBox* m_pCfDec = nullptr;
    QComboBox* m_pCombination = nullptr;
    QLabel* m_pTimePreLabel = nullptr;
    QLabel* m_pTimePostLabel = nullptr;
    QLabel* m_pConverterLabel = nullptr;
    TovixSpinBoxMatrix* m_pAcousticMatrix = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccCombCancControl : public TabAlgoStructureTovixSpeechEnhIccFeedbcancControl
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccCombCancControl(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
        : TabAlgoStructureTovixSpeechEnhIccFeedbcancControl(psCombCanc, pParentTovixWidget, pParent)
    {
    }
};

#endif
