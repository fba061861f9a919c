#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_COMBCON_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_COMBCON_TAB_H
// Tab of the ME signal processing's combiner control: the band of noise
// subbands with its limits in Hz, the background-based switch, the
// background increase and the two smoothing constants in dB/s and the
// switching threshold in dB.  The controls store their fields through the
// shared-field stores; the module reads them once per frame.  The two
// limits are independent (the module keeps the band inside the subbands and
// the first not above the last).

#include "app/widgets/tovix_widget.h"

class QLabel;
class QScrollArea;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproSigproCombcon;

class TabAlgoStructureTovixMedsigproMesigproSigproCombcon : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigproCombcon(tTovixAlgCoreMedsigproMesigproSigproCombcon* psCombcon,
                                                        TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixGuiSpinBox* firstSubbandBox() const { return m_pFirst; }
    TovixGuiSpinBox* lastSubbandBox() const { return m_pLast; }
    QLabel* firstSubbandLabel() const { return m_pFirstLabel; }
    QLabel* lastSubbandLabel() const { return m_pLastLabel; }
    TovixGuiCheckBox* backgroundBox() const { return m_pBackground; }
    // 0 increase factor, 1 smoothing, 2 fast smoothing, 3 threshold.
    TovixGuiSpinBox* floatBox(int i) const { return i >= 0 && i < 4 ? m_apFloat[i] : nullptr; }

public slots:
    void updateLowerLimit();
    void updateUpperLimit();

private:
    tTovixAlgCoreMedsigproMesigproSigproCombcon* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixGuiSpinBox* m_pFirst = nullptr;
    TovixGuiSpinBox* m_pLast = nullptr;
    QLabel* m_pFirstLabel = nullptr;
    QLabel* m_pLastLabel = nullptr;
    TovixGuiCheckBox* m_pBackground = nullptr;
    TovixGuiSpinBox* m_apFloat[4] = {nullptr, nullptr, nullptr, nullptr};
};

#endif
