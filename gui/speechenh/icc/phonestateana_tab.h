#ifndef TOVIX_GUI_SPEECHENH_ICC_PHONESTATEANA_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_PHONESTATEANA_TAB_H
// "State analysis" page of the phone state detection: minimum and hold
// times of talkers and of spatial noise (bound to the frame counts) and the
// current scenario.  GUI thread; the module must outlive the tab.

#include "app/widgets/tovix_widget.h"

class QLabel;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana;

class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);

    QLabel* scenarioLabel() const { return m_pLabel; }
    // 0 minimum voice, 1 hold voice, 2 minimum noise, 3 hold noise.
    TovixGuiSpinBox* spinBox(int i) const { return m_apSpinBoxes[i]; }

public slots:
    void handleUpdateRequest(QString qModulePath);
    void startProcessing();

private:
    void showScenario();

    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* m_ps;  // not owned
    QLabel* m_pLabel;
    TovixGuiSpinBox* m_apSpinBoxes[4];
};

#endif
