#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_TDANA_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_TDANA_TAB_H
// Tab of the ME signal analysis's time-domain analysis: smoothing and
// target amplitude, per channel the time and spectrum channel the tuning
// uses and the delay it measured, and "Set EQ", which asks the module for
// one tuning at its next frame (clicks before that frame are one request).
// The delay labels follow the module's refresh requests.

#include <QList>

#include "app/widgets/tovix_widget.h"

class QLabel;
class QPushButton;
class QScrollArea;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproSiganaTdana;

class TabAlgoStructureTovixMedsigproMesigproSiganaTdana : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSiganaTdana(tTovixAlgCoreMedsigproMesigproSiganaTdana* psTdana,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);

    // The path after the module's key: the delay labels are refreshed.
    void handleUpdateRequest(const QString& qModulePath);

    TovixGuiSpinBox* smoothingBox() const { return m_pSmoothing; }
    TovixGuiSpinBox* targetBox() const { return m_pTarget; }
    const QList<TovixGuiSpinBox*>& channelBoxes() const { return m_channels; }
    const QList<TovixGuiSpinBox*>& spectrumChannelBoxes() const { return m_specChannels; }
    const QList<QLabel*>& delayLabels() const { return m_delays; }
    QPushButton* setButton() const { return m_pSet; }

public slots:
    void handleSet();

private:
    tTovixAlgCoreMedsigproMesigproSiganaTdana* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixGuiSpinBox* m_pSmoothing = nullptr;
    TovixGuiSpinBox* m_pTarget = nullptr;
    QList<TovixGuiSpinBox*> m_channels;
    QList<TovixGuiSpinBox*> m_specChannels;
    QList<QLabel*> m_delays;
    QPushButton* m_pSet = nullptr;
};

#endif
