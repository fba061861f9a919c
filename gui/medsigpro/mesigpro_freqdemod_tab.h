#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_FREQDEMOD_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_FREQDEMOD_TAB_H
// Tab of the ME signal processing's frequency demodulation: the number of
// bins copied (with their width in Hz), the first bin copied and the request
// for a new phase reference.  The controls store their fields through the
// shared-field stores; the module reads them once per frame and clears the
// request when it has taken the new reference, so two clicks before a frame
// are one request.

#include "app/widgets/tovix_widget.h"

class QLabel;
class QPushButton;
class QScrollArea;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation;

class TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation(
        tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* psFreqdemod, TovixWidget* pParentTovixWidget,
        QWidget* pParent);

    TovixGuiSpinBox* maxFreqBox() const { return m_pMaxFreq; }
    TovixGuiSpinBox* firstBinBox() const { return m_pFirstBin; }
    QLabel* maxFreqLabel() const { return m_pMaxFreqLabel; }
    QPushButton* resetButton() const { return m_pReset; }

public slots:
    void valueChangedMaxFreq();
    void resetPhaseOffset();

private:
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixGuiSpinBox* m_pMaxFreq = nullptr;
    TovixGuiSpinBox* m_pFirstBin = nullptr;
    QLabel* m_pMaxFreqLabel = nullptr;
    QPushButton* m_pReset = nullptr;
};

#endif
