#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SUBSEL_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SUBSEL_TAB_H
// Page of one subband selection of the ME signal processing: per channel
// the carrier bin (with its frequency) and the sideband.  The controls
// store their fields through the shared-field stores; the module reads them
// once per frame.  Choosing the lower sideband moves an offset below the
// band width up to it (the lower sideband takes the bins ending at the
// offset).

#include <QList>

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QScrollArea;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproSigproSubsel;

// One channel's row.  Building it writes nothing.
class TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel(tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubsel,
                                                              int iChannel, TovixWidget* pParentTovixWidget,
                                                              QWidget* pParent);

    TovixGuiSpinBox* binBox() const { return m_pBin; }
    QLabel* frequencyLabel() const { return m_pFrequency; }
    QComboBox* sidebandBox() const { return m_pSideband; }

public slots:
    void valueChangedFreqBin();
    void sidebandSelection();

private:
    tTovixAlgCoreMedsigproMesigproSigproSubsel* m_ps;  // not owned
    int m_iChannel;
    TovixGuiSpinBox* m_pBin = nullptr;
    QLabel* m_pFrequency = nullptr;
    QComboBox* m_pSideband = nullptr;
};

class TabAlgoStructureTovixMedsigproMesigproSigproSubsel : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigproSubsel(tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubsel,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);

    QGroupBox* group() const { return m_pGroup; }
    const QList<TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel*>& channels() const { return m_channels; }

private:
    tTovixAlgCoreMedsigproMesigproSigproSubsel* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QList<TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel*> m_channels;
};

#endif
