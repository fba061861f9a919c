#ifndef TOVIX_GUI_SPEECHENH_ICC_FCTEST_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_FCTEST_TAB_H
// "Feedback cancelation test" page of the ICC tab: the test's status, the
// buttons that start and stop the measurement of a reference and the
// comparison with it, the measurement settings, the ranges and modes of the
// error measures, and the magnitude-squared coherence (MSC) channels with
// their two source spectra each.
//
// State changes: the page and the processing thread both write the test's
// state.  Every change the page makes is a compare-exchange from the states
// it is meant for (a measurement start from 0, 3 or 4; "Stop" of the
// measurement only from 2; a comparison start only from 0; its stop only
// from 4), so a move the core made in between is never overwritten.  While
// a measurement runs, the noise-level and step-size boxes also change the
// noise generator's fixed level and the canceller's fixed step size at once;
// that write holds the state at an intermediate value the core leaves alone,
// so that the restore at the end of the measurement cannot run during it.
// MSC sources are pointer stores the processing side loads once per frame.
//
// Processing start and stop come from the ICC tab.  Stopping processing
// while a measurement runs ends it at once (no frame follows): the reference
// is taken and the settings the measurement overrode are written back, so
// the ICC never restarts in measurement configuration.
//
// GUI thread only; the test struct and the ICC must outlive the page.

#include <QComboBox>
#include <QList>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhIcc;
struct tTovixAlgCoreSpeechenhIccFctest;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TovixGuiCheckBox;
class TovixGuiSpinBox;

// Source signal of one MSC channel: item data = type x 1000 + channel, types
// 0 to 5 the loudspeaker spectra (output, uncorrelated part, before
// decorrelation, after the frequency shift, after the non-linearity, the
// noise injection signal) and 6 the internal microphones.
class ComboBoxMscSource : public QComboBox
{
    Q_OBJECT
public:
    ComboBoxMscSource(int iMscChannel, int iMscSource, const tTovixAlgCoreSpeechenhIcc* psIcc,
                      QWidget* pParent = nullptr);
    int mscChannel() const { return m_iMscChannel; }
    int mscSource() const { return m_iMscSource; }

signals:
    void setMscSource(int iMscChannel, int iMscSource, int iSignalType, int iSignalChannel);

public slots:
    void mscSourceChanged(int iIdx);

private:
    int m_iMscChannel;
    int m_iMscSource;
};

class TabAlgoStructureTovixSpeechEnhIccFcTest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccFcTest(tTovixAlgCoreSpeechenhIccFctest* psFctest,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

    bool processingRunning() const { return m_bRunning; }
    QLabel* statusLabel() const { return m_pStatus; }
    QLabel* referenceLabel() const { return m_pReference; }
    QPushButton* startMeasureButton() const { return m_pStartMeasure; }
    QPushButton* stopMeasureButton() const { return m_pStopMeasure; }
    QPushButton* startTestButton() const { return m_pStartTest; }
    QPushButton* stopTestButton() const { return m_pStopTest; }
    TovixGuiSpinBox* noiseGainBox() const { return m_pNoiseGain; }
    TovixGuiSpinBox* stepSizeBox() const { return m_pStepSize; }
    TovixGuiSpinBox* lagMinBox() const { return m_pLagMin; }
    TovixGuiSpinBox* lagMaxBox() const { return m_pLagMax; }
    TovixGuiSpinBox* subbandMinBox() const { return m_pSbbMin; }
    TovixGuiSpinBox* subbandMaxBox() const { return m_pSbbMax; }
    QLabel* lagMinUnit() const { return m_pLagMinUnit; }
    QLabel* lagMaxUnit() const { return m_pLagMaxUnit; }
    QLabel* subbandMinUnit() const { return m_pSbbMinUnit; }
    QLabel* subbandMaxUnit() const { return m_pSbbMaxUnit; }
    QComboBox* errorModeBox() const { return m_pErrorMode; }
    QComboBox* accRespModeBox() const { return m_pAccRespMode; }
    QGroupBox* mscGroup() const { return m_pMscGroup; }
    QDoubleSpinBox* mscTimeConstantBox() const { return m_pMscTime; }
    QLabel* mscTimeConstantLabel() const { return m_pMscTimeLabel; }
    const QList<ComboBoxMscSource*>& mscSources(int iSource) const { return iSource == 0 ? m_src0 : m_src1; }

public slots:
    void pushButtonStartMeasureClicked();
    void pushButtonStopMeasureClicked();
    void pushButtonStartTestClicked();
    void pushButtonStopTestClicked();
    void pushButtonResetFreqRespClicked();
    void spinBoxNoiseGainChanged(double dValue);
    void spinBoxStepSizeChanged(double dValue);
    void spinBoxLagMinChanged(double dValue);
    void spinBoxLagMaxChanged(double dValue);
    void spinBoxSbbMinChanged(double dValue);
    void spinBoxSbbMaxChanged(double dValue);
    void readComboboxComputationModeError(int iIndex);
    void readComboboxComputationModeAccResp(int iIndex);
    void mscCompActivated(bool bAct);
    void spinBoxMscTimeConstChanged(double dValue);
    void setMscSource(int iMscChannel, int iMscSource, int iSignalType, int iSignalChannel);
    void updateStatus();
    void startProcessing();
    void stopProcessing();

private:
    QGroupBox* buildMeasurementGroup();
    QGroupBox* buildComparisonGroup();
    QGroupBox* buildMscGroup();

    tTovixAlgCoreSpeechenhIccFctest* m_ps;  // not owned
    bool m_bRunning = false;
    double m_dMsPerLag = 0.0;
    double m_dHzPerSubband = 0.0;
    QLabel* m_pStatus = nullptr;
    QLabel* m_pReference = nullptr;
    QPushButton* m_pStartMeasure = nullptr;
    QPushButton* m_pStopMeasure = nullptr;
    QPushButton* m_pStartTest = nullptr;
    QPushButton* m_pStopTest = nullptr;
    TovixGuiSpinBox* m_pNoiseGain = nullptr;
    TovixGuiSpinBox* m_pStepSize = nullptr;
    TovixGuiSpinBox* m_pLagMin = nullptr;
    TovixGuiSpinBox* m_pLagMax = nullptr;
    TovixGuiSpinBox* m_pSbbMin = nullptr;
    TovixGuiSpinBox* m_pSbbMax = nullptr;
    QLabel* m_pLagMinUnit = nullptr;
    QLabel* m_pLagMaxUnit = nullptr;
    QLabel* m_pSbbMinUnit = nullptr;
    QLabel* m_pSbbMaxUnit = nullptr;
    QComboBox* m_pErrorMode = nullptr;
    QComboBox* m_pAccRespMode = nullptr;
    QGroupBox* m_pMscGroup = nullptr;
    QDoubleSpinBox* m_pMscTime = nullptr;
    QLabel* m_pMscTimeLabel = nullptr;
    QList<ComboBoxMscSource*> m_src0;
    QList<ComboBoxMscSource*> m_src1;
};

#endif
