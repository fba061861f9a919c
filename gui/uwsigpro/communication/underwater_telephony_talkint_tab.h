#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_TALKINT_TAB_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_TALKINT_TAB_H
// The talk intention's page in the analog telephony tab: the three modes
// (push to talk, voice detection, permanently on), the push-to-talk button,
// one lamp per microphone channel showing whether it transmits, and the two
// voice-detection thresholds.  GUI thread; every control writes its field
// of the talk intention with TovixAlgCoreFieldStore while frames run, and
// the lamps read the talk flags the frames write.  A lamp's style sheet is
// set only when its flag has changed since it was last shown.

#include <QList>
#include <QMetaObject>
#include <QTimer>
#include <QVector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QScrollArea;
class QSpinBox;
class TovixGuiPushButton;
struct tTovixAlgCoreUnderwaterTelephonyTalkInt;

class TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt : public TovixWidget
{
    Q_OBJECT
public:
    // psTalkInt must outlive the tab.
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt(tTovixAlgCoreUnderwaterTelephonyTalkInt* psTalkInt,
                                                              TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt() override;

    QCheckBox* pushToTalkBox() const { return m_pPushToTalkBox; }
    QCheckBox* voiceDetectionBox() const { return m_pVoiceBox; }
    QCheckBox* permanentBox() const { return m_pPermanentBox; }
    QPushButton* pushToTalkButton() const;
    const QList<QPushButton*>& lamps() const { return m_lamps; }
    QDoubleSpinBox* thresholdBox() const { return m_pThresholdBox; }
    QSpinBox* subbandsBox() const { return m_pSubbandsBox; }
    QTimer* lampTimer() { return &m_timer; }
    // How often a lamp's style sheet has been set since construction.
    int lampStyleChanges() const { return m_iLampStyleChanges; }

private slots:
    void changePushToTalkState(T_BOOL bButtonPressedState);
    void checkBoxPtTStateChanged(T_INT iState);
    void checkBoxVADStateChanged(T_INT iState);
    void checkBoxPermanentOnStateChanged(T_INT iState);
    void readSpinbox1(double dValue);
    void readSpinbox2(int iValue);
    void changeColor();

private:
    tTovixAlgCoreUnderwaterTelephonyTalkInt* m_psTalkInt;  // not owned
    QList<QMetaObject::Connection> m_connections;
    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pContent = nullptr;
    QCheckBox* m_pPushToTalkBox = nullptr;
    QCheckBox* m_pVoiceBox = nullptr;
    QCheckBox* m_pPermanentBox = nullptr;
    TovixGuiPushButton* m_pPushToTalkButton = nullptr;
    QList<QPushButton*> m_lamps;
    QVector<int> m_lampShown;  // per lamp: -1 not yet styled, else the flag it shows
    QTimer m_timer;
    QDoubleSpinBox* m_pThresholdBox = nullptr;
    QSpinBox* m_pSubbandsBox = nullptr;
    int m_iLampStyleChanges = 0;
};

#endif
