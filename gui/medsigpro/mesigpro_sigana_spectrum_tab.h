#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_SPECTRUM_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_SPECTRUM_TAB_H
// Tab of the ME signal analysis's spectrum analyser: the smoothing over
// time, the band width with its ENBW and NENBW, per channel the centre bin
// with its frequency, and the settings of the limit-of-detection estimate.
// Rows follow the channel count at construction.

#include <QList>

#include "app/widgets/tovix_widget.h"

class QLabel;
class QScrollArea;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproSiganaSpec;

class TabAlgoStructureTovixMedsigproMesigproSiganaSpec : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSiganaSpec(tTovixAlgCoreMedsigproMesigproSiganaSpec* psSpec,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);

    const QList<TovixGuiSpinBox*>& centreBinBoxes() const { return m_centreBins; }
    const QList<QLabel*>& frequencyLabels() const { return m_frequencies; }
    QLabel* bandLabel() const { return m_pBand; }
    QLabel* enbwLabel() const { return m_pEnbw; }
    QLabel* nenbwLabel() const { return m_pNenbw; }
    // 0: smoothing over time; 1..6: the LOD estimation's boxes in their rows.
    TovixGuiSpinBox* box(int i) const { return i >= 0 && i < 7 ? m_apBoxes[i] : nullptr; }

public slots:
    void valueChangedFreqBin();

private:
    tTovixAlgCoreMedsigproMesigproSiganaSpec* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixGuiSpinBox* m_apBoxes[7] = {};
    QLabel* m_pBand = nullptr;
    QLabel* m_pEnbw = nullptr;
    QLabel* m_pNenbw = nullptr;
    QList<TovixGuiSpinBox*> m_centreBins;
    QList<QLabel*> m_frequencies;
};

#endif
