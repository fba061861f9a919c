#ifndef TOVIX_GUI_UWSIGPRO_SONAR_TXBF_TAB_H
#define TOVIX_GUI_UWSIGPRO_SONAR_TXBF_TAB_H
// "Transmit Beamformer": fan width, angular resolution, beamformer type and
// the steering direction of each transmit signal, written straight into the
// sonar and its transmit beamformer.  While the sonar operator window is
// open the tab and the window keep the beamformer type in step (a click on
// either side is passed on once; the receiving side checks its button from
// code, which emits no click, so nothing comes back), and the window picks
// the signal whose steering the dial edits.
//
// The fan width and the resolution become beam tables only when the sonar
// is reset at the start of processing, so they are locked while it runs;
// type and steering stay editable.  GUI thread; the core fields are shared
// fields the processing thread reads per frame.

#include <QList>
#include <QMetaObject>
#include <QObject>

#include "core/uwsigpro/sonar/tx_beamformer.h"
#include "gui/uwsigpro/sonar_tab_support.h"

class QDial;
class QLabel;
class QRadioButton;
class QSpinBox;
struct tTovixAlgCoreSonar;
struct tTovixAlgCoreSonarTransmitBeamformer;

// Snapping of the steering dials: sonar_txbf in core/uwsigpro/sonar/tx_beamformer.h.

class TabAlgStructTovixSonarTransmitBf : public TovixSonarStagePage
{
    Q_OBJECT
public:
    // psUwsigpro's sonar and its transmit beamformer must exist and outlive
    // the tab.  The signal generation tab passes 0, 180, 1, 1 and 20.
    TabAlgStructTovixSonarTransmitBf(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent, int iFanWidthMin, int iFanWidthMax, float fAngleResStep,
                                     float fAngleResMin, float fAngleResMax);

    void startProcessing() override;
    void stopProcessing() override;
    // The operator window (any object with the signals
    // signalTxbfSteerTypeChanged(int) and signalTxbfActiveSignalChanged(int)
    // and the slot updateTxbfTypeFromGui(int)); null connects nothing.
    void connectExoSonarOperator(QWidget* pWindow) override;
    void disconnectExoSonarOperator() override;

    QSpinBox* fanwidthBox() const { return qFanwidthSpinBox; }
    QDial* angleResDial() const { return qAngleResDial; }
    QDial* steerDirDial() const { return qSteerDirDial; }
    QLabel* angleResLabel() const { return qAngleResLabel; }
    QLabel* steerDirLabel() const { return qSteerDirLabel; }
    QLabel* activeSignalLabel() const { return qActiveSignalLabel; }
    // In type order: notch, steered, pseudo-omnidirectional, omnidirectional.
    QRadioButton* typeButton(int iType) const { return pqTypeButtons[iType]; }
    int activeSignal() const { return iActiveSignal; }
    int operatorConnections() const { return qOperatorConnections.size(); }

private slots:
    void slotSetNewFanwidth(int value);
    void slotSetNewAngleRes(int value);
    void slotSetNewSteerDir(int iValue);
    void slotSetNewTxBfMode();
    void slotUpdateSteerDirWidgets();
    void slotUpdateAngleResWidgets(int iValue);
    void slotUpdateAngleResWidgetsFromExo(int iValue);
    void slotUpdateSteerDirWidgetsFromExo(int iValue);
    void slotUpdateBfTypeFromExo(int iBfType);
    void slotUpdateActiveSignalWidgetsFromExo(int iIndex);

private:
    tTovixAlgCoreSonar* sonar() const;
    tTovixAlgCoreSonarTransmitBeamformer* txbf() const;
    // The beamformer's resolution, 1 (with one warning per tab) when it is
    // below 1.
    float resolution();
    // The steering entry of signal i, or null (with a warning) when the
    // array is missing or i is not a processed signal.
    int* steerEntry(int i, bool bWarn);
    void enableDialsForStoredType();

    QObject* qExoSonarOperator = nullptr;
    QList<QMetaObject::Connection> qOperatorConnections;
    int iActiveSignal = 0;
    bool bResolutionWarned = false;
    QSpinBox* qFanwidthSpinBox = nullptr;
    QLabel* qActiveSignalLabel = nullptr;
    QDial* qAngleResDial = nullptr;
    QLabel* qAngleResLabel = nullptr;
    QDial* qSteerDirDial = nullptr;
    QLabel* qSteerDirLabel = nullptr;
    QRadioButton* pqTypeButtons[4] = {};
};

#endif
