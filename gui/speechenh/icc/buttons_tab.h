#ifndef TOVIX_GUI_SPEECHENH_ICC_BUTTONS_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_BUTTONS_TAB_H
// Hardware buttons of the ICC: the tab with the five simulated buttons
// (on/off, volume up and down, fade in and out), which act through the same
// SAL paths as the real buttons, and the module's parameters; and the
// module's section of "speechenh_icc.ini".  The ICC tab and the ICC
// parameter object use them when the buttons exist.  GUI thread; the core
// struct must outlive the tab.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSpeechenhIccHwbuttons;
class QPushButton;
class TovixGuiCheckBox;
class TovixGuiSpinBox;

// Section header, the settings, the GPIO root, the button mapping comment
// and per button its pin number and name; lines end with CR LF.
QString writeIccHwbuttonsIniSection(const tTovixAlgCoreSpeechenhIccHwbuttons* ps);

class TabAlgoStructureTovixSpeechEnhIccHwbuttons : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccHwbuttons(tTovixAlgCoreSpeechenhIccHwbuttons* psHwbuttons,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    // 0 on/off, 1 "Vol +", 2 "Vol -", 3 fade in, 4 fade out.
    QPushButton* button(int i) const { return m_apButtons[i]; }
    TovixGuiCheckBox* activeBox() const { return m_pActive; }

public slots:
    void slotOnOff();
    void slotVolUp();
    void slotVolDown();
    void slotFadeIn();
    void slotFadeOut();

private:
    tTovixAlgCoreSpeechenhIccHwbuttons* m_ps;  // not owned
    QPushButton* m_apButtons[5] = {};
    TovixGuiCheckBox* m_pActive = nullptr;
};

#endif
